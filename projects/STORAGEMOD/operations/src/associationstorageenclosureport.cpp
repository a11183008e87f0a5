#include "associationstorageenclosureport.h"

#include "associationrules.h"
#include "boundedreader.h"
#include "controllerinfocmds.h"
#include "executecommand.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "owningdevice.h"
#include "replyfieldtext.h"
#include "schemastorageenclosure.h"
#include "storageidentifiers.h"
#include "storageoperationnames.h"
#include "stringutils.h"
#include "transport.h"

namespace Interface {
namespace StorageMod {
namespace StorageEnclosure {
INTERFACE_IDENTIFIER(ASSOCIATION_STORAGE_ENCLOSURE_PORT);
} // namespace StorageEnclosure
} // namespace StorageMod
} // namespace Interface

namespace {

namespace SM = Interface::StorageMod;
using Interface::KORALMod::Device::ATTR_NAME_TYPE;

// Members of the Sense Bus Parameters reply read here (byte offsets).
namespace Bus {
const size_t PHYSICAL_PORT = 214; // 2 characters
const size_t PHYSICAL_PORT_WIDTH = 2;
const size_t REDUNDANT_PATH_PRESENT_MAP = 423;
const size_t REDUNDANT_PATH_FAILURE_MAP = 424;
const size_t ACTIVE_PATH_NUMBER = 425;
const size_t FIXED_STRUCTURE_LENGTH = 482; // u32
const size_t LONG_CONNECTOR_NAME = 1210;   // 8 entries of 8 characters
const size_t LONG_CONNECTOR_NAME_WIDTH = 8;
const size_t CONNECTOR_MAP = 1275;
const unsigned CONNECTORS = 8;
} // namespace Bus

class StorageEnclosurePortPredicate : public CommandPredicate {
public:
    StorageEnclosurePortPredicate()
        : CommandPredicate(SM::StorageEnclosure::ASSOCIATION_STORAGE_ENCLOSURE_PORT, LINK_BOTH) {}

    bool matches(Common::shared_ptr<Core::Device> enclosure,
                 Common::shared_ptr<Core::Device> port) override {
        if (enclosure.isNull() || port.isNull() ||
            !enclosure->hasAttributeValue(
                ATTR_NAME_TYPE, SM::StorageEnclosure::ATTR_VALUE_TYPE_STORAGE_ENCLOSURE) ||
            !port->hasAttributeValue(ATTR_NAME_TYPE, SM::Port::ATTR_VALUE_TYPE_PORT))
            return false;
        const std::string portName = port->getAttributeAsString(SM::Port::ATTR_NAME_PORT_NAME);
        const Common::shared_ptr<Core::Device> controller = findOwningController(enclosure);
        ConcreteBMICDevice *transport = dynamic_cast<ConcreteBMICDevice *>(controller.get());
        if (dynamic_cast<Schema::StorageEnclosure *>(enclosure.get()) == nullptr ||
            transport == nullptr)
            return false;
        const uint8_t box = Common::toInteger<unsigned char>(
            enclosure->getAttributeAsString(SM::StorageEnclosure::ATTR_NAME_BOX_INDEX));

        SenseControllerCommand<SenseBusParametersTrait> bus(box);
        Core::OperationReturn status;
        executeCommandAndPublishStatus(bus, *transport, status);
        if (!succeeded(status))
            return false;
        const Common::BoundedReader reply(bus.buffer(), bus.bufferSize());
        uint8_t present = 0, failed = 0, active = 0, connectorMap = 0;
        uint32_t fixedLength = 0;
        reply.u8(Bus::REDUNDANT_PATH_PRESENT_MAP, present);
        reply.u8(Bus::REDUNDANT_PATH_FAILURE_MAP, failed);
        reply.u8(Bus::ACTIVE_PATH_NUMBER, active);
        reply.littleEndian32(Bus::FIXED_STRUCTURE_LENGTH, fixedLength);
        uint32_t mask = present | failed | (1u << (active % 32));
        if (fixedLength > Bus::CONNECTOR_MAP && reply.u8(Bus::CONNECTOR_MAP, connectorMap))
            mask |= connectorMap;

        const bool longNames = controller->isAttributeTrue(
            SM::ArrayController::ATTR_NAME_LONG_CONNECTOR_NAMES_SUPPORTED);
        bool matched = false;
        for (unsigned i = 0; i < Bus::CONNECTORS; ++i) {
            if ((mask & (1u << i)) == 0)
                continue;
            const std::string connector =
                longNames
                    ? Common::trim(Operations::replyFieldText(
                          reply, Bus::LONG_CONNECTOR_NAME + i * Bus::LONG_CONNECTOR_NAME_WIDTH,
                          Bus::LONG_CONNECTOR_NAME_WIDTH))
                    : Operations::replyFieldText(reply, Bus::PHYSICAL_PORT,
                                                 Bus::PHYSICAL_PORT_WIDTH);
            if (sameIdentifier(connector, portName))
                matched = true;
        }
        return matched;
    }
};

} // namespace

namespace Operations {

AssociationStorageEnclosurePort::AssociationStorageEnclosurePort()
    : Core::DeviceAssociationOperation(SM::Port::ATTR_VALUE_TYPE_PORT) {}

AssociationStorageEnclosurePort::~AssociationStorageEnclosurePort() {}

std::string AssociationStorageEnclosurePort::name() {
    return SM::StorageEnclosure::OPERATION_ASSOCIATION_STORAGE_ENCLOSURE_PORT;
}

Core::OperationReturn AssociationStorageEnclosurePort::visit(Core::Device &device) {
    const Core::DevicePtr enclosure = device.GetSharedThis();
    const Core::DevicePtr owner = findOwningController(enclosure);
    StorageEnclosurePortPredicate predicate;
    if (!owner.isNull())
        createAssociations(enclosure, predicate, SM::Port::ATTR_VALUE_TYPE_PORT, owner);
    return predicate.result();
}

} // namespace Operations
