#include "associationportdevice.h"

#include "associationrules.h"
#include "boundedreader.h"
#include "copyptr.h"
#include "discoverarray.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "owningdevice.h"
#include "schemaphysicaldrive.h"
#include "storageidentifiers.h"
#include "storageoperationnames.h"
#include "transport.h"

namespace Interface {
namespace StorageMod {
namespace Port {
INTERFACE_IDENTIFIER(ASSOCIATION_PORT_DEVICE);
} // namespace Port
} // namespace StorageMod
} // namespace Interface

namespace {

namespace SM = Interface::StorageMod;
namespace PD = Interface::StorageMod::PhysicalDrive;
using Interface::KORALMod::Device::ATTR_NAME_TYPE;

// The connection numbers of the drive in its Identify Physical Drive reply.
const size_t CONNECTOR_INFO = 1947;
const size_t CONNECTOR_INFO_BYTES = 4;

class PortDevicePredicate : public CommandPredicate {
public:
    PortDevicePredicate(const Common::shared_ptr<Core::Device> &controller, bool mixedModeSupported)
        : CommandPredicate(SM::Port::ASSOCIATION_PORT_DEVICE, LINK_BOTH), m_controller(controller),
          m_mixedModeSupported(mixedModeSupported) {}

    bool matches(Common::shared_ptr<Core::Device> port,
                 Common::shared_ptr<Core::Device> drive) override {
        if (port.isNull() || drive.isNull() ||
            !drive->hasAttributeValue(ATTR_NAME_TYPE, PD::ATTR_VALUE_TYPE_PHYSICAL_DRIVE))
            return false;
        if (!m_mixedModeSupported)
            return drive->hasAttribute(PD::ATTR_NAME_PORT) &&
                   sameIdentifier(drive->getAttributeAsString(PD::ATTR_NAME_PORT),
                                  port->getAttributeAsString(SM::Port::ATTR_NAME_PORT_NAME));

        const Core::AttributeValue value =
            port->getAttribute(SM::Port::ATTR_NAME_PORT_CONNECTION_NUMBER);
        const uint8_t connection = value.get<uint8_t>() != nullptr ? *value.get<uint8_t>() : 0;
        // The drive is addressed by its whole number, so that drives 256 and
        // above are not taken for the drive of the number's low byte.
        const Schema::PhysicalDrive *physical =
            dynamic_cast<const Schema::PhysicalDrive *>(drive.get());
        BMICDevice *transport = dynamic_cast<BMICDevice *>(m_controller.get());
        if (physical == nullptr || transport == nullptr)
            return false;
        Common::copy_ptr<unsigned char> reply;
        // A failed identify leaves a zero-filled reply, which would match
        // connection 0: such a drive matches no port.
        if (!succeeded(Schema::PhysicalDrive::identifyPhysicalDrive(
                m_controller, *transport, physical->getDeviceNumber(), reply)))
            return false;
        Common::BoundedReader connections;
        if (!Common::BoundedReader(reply.get(), size_t(reply.size()))
                 .sub(CONNECTOR_INFO, CONNECTOR_INFO_BYTES, connections))
            return false;
        for (size_t i = 0; i < connections.size(); ++i)
            if (connections.data()[i] == connection)
                return true;
        return false;
    }

private:
    Common::shared_ptr<Core::Device> m_controller;
    bool m_mixedModeSupported;
};

} // namespace

namespace Operations {

AssociationPortDevice::AssociationPortDevice() : Core::DeviceAssociationOperation(std::string()) {}

AssociationPortDevice::~AssociationPortDevice() {}

std::string AssociationPortDevice::name() { return SM::Port::OPERATION_ASSOCIATION_PORT_DEVICE; }

Core::OperationReturn AssociationPortDevice::visit(Core::Device &device) {
    const Core::DevicePtr port = device.GetSharedThis();
    const Core::DevicePtr controller = findOwningArrayController(port);
    if (controller.isNull())
        return Core::OperationReturn();
    PortDevicePredicate predicate(
        controller, controller->hasAttributeValue(
                        SM::ArrayController::ATTR_NAME_HBA_MIXED_MODE_SUPPORTED,
                        SM::ArrayController::ATTR_VALUE_HBA_MIXED_MODE_SUPPORTED_TRUE));
    createAssociations(port, predicate, PD::ATTR_VALUE_TYPE_PHYSICAL_DRIVE, controller);
    return predicate.result();
}

} // namespace Operations
