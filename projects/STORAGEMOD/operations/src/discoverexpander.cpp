/*
 * Adds the SAS expanders of a controller or of one enclosure box as child devices. Both visit
 * methods lead to discoverExpanders, which walks the physical devices of type expander, identifies
 * each candidate through the controller and publishes its fields. A caller chooses the expanders
 * either by a list of device numbers or by a box index. The filter admits array controllers and
 * those enclosures that have a box index.
 */
#include "discoverexpander.h"

#include "boundedreader.h"
#include "devicefinder.h"
#include "discoveryservices.h"
#include "identifiedpathfields.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "owningdevice.h"
#include "schemaphysicaldrive.h"
#include "sharedfilters.h"
#include "stringutils.h"

namespace Interface {
namespace StorageMod {
namespace Expander {
INTERFACE_IDENTIFIER(ATTR_NAME_VENDOR_ID);
INTERFACE_IDENTIFIER(ATTR_NAME_PRODUCT_ID);
INTERFACE_IDENTIFIER(ATTR_NAME_FIRMWARE_REVISION);
INTERFACE_IDENTIFIER(ATTR_NAME_PORT);
INTERFACE_IDENTIFIER(ATTR_VALUE_PORT_UNKNOWN);
INTERFACE_IDENTIFIER(ATTR_NAME_BOX);
INTERFACE_IDENTIFIER(ATTR_NAME_WWID);
INTERFACE_IDENTIFIER(ATTR_NAME_ACTIVE_PATH_PORT);
INTERFACE_IDENTIFIER(ATTR_NAME_ACTIVE_PATH_BOX);
} // namespace Expander
} // namespace StorageMod
} // namespace Interface

namespace {

namespace AC = Interface::StorageMod::ArrayController;
namespace ExpanderIds = Interface::StorageMod::Expander;
namespace Status = Interface::KORALMod::OperationReturn;
using Interface::KORALMod::Device::ATTR_NAME_TYPE;

// Sense Bus Parameters: the expanders a box lists.
namespace ExpanderBusParameters {
const uint32_t EXPANDER_COUNT = 267;          // u8
const uint32_t EXPANDER_DEVICE_NUMBERS = 373; // 16 x u16
} // namespace ExpanderBusParameters

const IdentifiedPathFields::Names EXPANDER_NAMES = {ExpanderIds::ATTR_NAME_VENDOR_ID,
                                                    ExpanderIds::ATTR_NAME_PRODUCT_ID,
                                                    ExpanderIds::ATTR_NAME_FIRMWARE_REVISION,
                                                    ExpanderIds::ATTR_NAME_PORT,
                                                    ExpanderIds::ATTR_VALUE_PORT_UNKNOWN,
                                                    ExpanderIds::ATTR_NAME_BOX,
                                                    ExpanderIds::ATTR_NAME_WWID,
                                                    ExpanderIds::ATTR_NAME_ACTIVE_PATH_PORT,
                                                    ExpanderIds::ATTR_NAME_ACTIVE_PATH_BOX};
const IdentifiedPathFields::Layout EXPANDER_LAYOUT = {52, false, true};

using IdentifiedPathFields::isType;
using IdentifiedPathFields::listedHas;

} // namespace

namespace Operations {

DiscoverExpander::DiscoverExpander()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION) {}

DiscoverExpander::~DiscoverExpander() {}

std::string DiscoverExpander::name() { return AC::OPERATION_DISCOVER_EXPANDERS; }

int DiscoverExpander::type() { return TYPE_DISCOVER; }

Common::shared_ptr<Core::Filter> DiscoverExpander::pFilterImpl() const {
    class DiscoverExpanderFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            // The activation check comes first, and if it already rules the device out, its own
            // reason is returned unchanged.
            Core::FilterReturn result = IdentifiedPathFields::activationVerdict(device);
            if (!result.available)
                return result;
            const bool enclosure =
                isType(*device,
                       Interface::StorageMod::StorageEnclosure::ATTR_VALUE_TYPE_STORAGE_ENCLOSURE);
            // Two cases do not apply: an enclosure without a box index, and a device that is
            // neither an enclosure nor an array controller.
            if ((enclosure && !device->hasAttribute(
                                  Interface::StorageMod::StorageEnclosure::ATTR_NAME_BOX_INDEX)) ||
                (!enclosure && !isType(*device, AC::ATTR_VALUE_TYPE_ARRAY_CONTROLLER)))
                publishUnavailableReason(result, Interface::KORALMod::UnavailableOperationReason::
                                                     ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
            return result;
        }
    };
    return Common::shared_ptr<Core::Filter>(new DiscoverExpanderFilter);
}

Core::OperationReturn DiscoverExpander::visit(Schema::ArrayController &controller) {
    // With no list and NO_BOX as the index, the controller takes just those expanders whose
    // identify data names no box. Those that do name a box are left to the visit of an enclosure.
    uint8_t box = IdentifiedPathFields::NO_BOX;
    return discoverExpanders(controller, controller, controller, box, 0, nullptr);
}

Core::OperationReturn DiscoverExpander::visit(Schema::StorageEnclosure &enclosure) {
    // discoverExpanders is passed as the function to call, so its signature must keep matching
    // what visitEnclosureBox expects. The two offsets say where the reply holds the number of
    // expanders and their device numbers.
    return IdentifiedPathFields::visitEnclosureBox(
        enclosure, findOwningArrayController(enclosure.GetParent()),
        ExpanderBusParameters::EXPANDER_COUNT, ExpanderBusParameters::EXPANDER_DEVICE_NUMBERS,
        discoverExpanders);
}

// The controller visit passes the same object as parent, bmic and scsi. New expanders go to
// parent, identify commands go through bmic, and the device map is read through scsi. boxIndex is
// only compared here, not changed.
Core::OperationReturn DiscoverExpander::discoverExpanders(Core::Device &parent, BMICDevice &bmic,
                                                          ConcreteSCSIDevice &scsi,
                                                          uint8_t &boxIndex, uint8_t listedCount,
                                                          const uint16_t *listed) {
    Core::OperationReturn result(Status::ATTR_VALUE_STATUS_SUCCESS);
    const Core::DevicePtr owner = findOwningArrayController(parent.GetSharedThis());
    const uint8_t code = Interface::SysMod::Discovery::DEVICE_TYPE_EXPANDER;
    Interface::SysMod::PhysicalDeviceMap devices(scsi);
    // Having no expanders is a success, not an error.
    if (devices.count(code) == 0)
        return result;

    // Keeps its default values when no owning controller is found; discovery goes on regardless.
    IdentifiedPathFields::ControllerFacts facts;
    if (!owner.isNull()) {
        facts.longConnectorNames =
            owner->isAttributeTrue(AC::ATTR_NAME_LONG_CONNECTOR_NAMES_SUPPORTED);
        facts.pathLongConnectorNames = facts.longConnectorNames;
        facts.multiPath = owner->hasAttributeValue(AC::ATTR_NAME_MULTI_PATH_SUPPORTED,
                                                   AC::ATTR_VALUE_MULTI_PATH_SUPPORTED_TRUE);
    }
    // A count of 0 or a null list switches to selection by box index, so listed is not read in
    // that case.
    const bool byList = listedCount > 0 && listed != nullptr;
    for (Interface::SysMod::PhysicalDeviceMap::iterator it = devices.begin(code);
         result.isSuccess() && it != devices.end(code); ++it) {
        const Common::shared_ptr<Schema::Expander> expander(new Schema::Expander(*it));
        const uint16_t number = expander->getDeviceNumber();
        // The device number is known without asking the device, so unlisted expanders are dropped
        // before an identify command is spent on them.
        if (byList && !listedHas(listed, listedCount, number))
            continue;
        Common::copy_ptr<unsigned char> bytes;
        // The first failure ends the walk and becomes the result of the operation. Expanders added
        // before it stay with the parent.
        result = Schema::PhysicalDrive::identifyPhysicalDrive(owner, bmic, number, bytes);
        if (!result.isSuccess())
            break;
        const Common::BoundedReader reply(bytes.get(), size_t(bytes.size()));
        // The box index is part of the identify reply, so this test cannot move ahead of the
        // command. It is skipped for a listed expander, whose number has already matched. An
        // expander dropped here is freed with its shared pointer.
        if (!byList && IdentifiedPathFields::boxIndex(reply) != boxIndex)
            continue;
        IdentifiedPathFields::publish(*expander, reply, EXPANDER_NAMES, EXPANDER_LAYOUT, facts);
        // Added after its fields are published, so the parent receives a completed expander.
        parent.AddDevice(expander);
    }
    return result;
}

} // namespace Operations
