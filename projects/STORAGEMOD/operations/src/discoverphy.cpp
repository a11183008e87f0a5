/*
 * Adds the phys, the physical links of a SAS device, as children of expanders, drives, enclosure
 * processors and tape drives. The four visits share one method, which sends a single Identify
 * Physical Drive command and reads that phy's entry from several parallel arrays in the reply.
 * Link details are published only for a phy with something attached. The filter limits all this to
 * devices below an array controller.
 */
#include "discoverphy.h"

#include "adapterfields.h"
#include "boundedreader.h"
#include "devicefinder.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "schemaarraycontroller.h"
#include "schemaexpander.h"
#include "schemaphy.h"
#include "schemaphysicaldrive.h"
#include "schemasep.h"
#include "schematapedrive.h"
#include "sharedfilters.h"
#include "storageoperationnames.h"

#include <algorithm>

namespace Interface {
namespace StorageMod {
namespace Phy {
INTERFACE_IDENTIFIER(ATTR_NAME_NEGOTIATED_LINK_RATE);
INTERFACE_IDENTIFIER(ATTR_NAME_NEGOTIATED_PHYSICAL_LINK_RATE);
INTERFACE_IDENTIFIER(ATTR_NAME_MAXIMUM_LINK_RATE);
INTERFACE_IDENTIFIER(ATTR_NAME_ATTACHED_DEVICE_TYPE);
INTERFACE_IDENTIFIER(ATTR_NAME_ATTACHED_BMIC_INDEX);
} // namespace Phy
} // namespace StorageMod
} // namespace Interface

namespace {

namespace PhyIds = Interface::StorageMod::Phy;
namespace KM = Interface::KORALMod;

// Members of the Identify Physical Drive reply read here.
namespace Identify {
const size_t DEVICE_TYPE = 120; // u8
const uint8_t DEVICE_TYPE_NVME = 9;
const size_t PHY_COUNT = 194;             // u16
const size_t CONNECTED_DEVICE_TYPE = 196; // u8 per phy
const uint8_t NOTHING_ATTACHED = 0xFF;
// Two bytes per phy, so the entry of phy 3 is at 708 + 2 * 3 = 714. In the one-byte arrays it is
// simply the offset plus 3.
const size_t ATTACHED_DEVICE_INDEX = 708;          // u16 per phy
const size_t NEGOTIATED_LOGICAL_LINK_RATE = 1224;  // u8 per phy
const size_t MAX_LINK_RATE = 2031;                 // u8 per phy
const size_t NEGOTIATED_PHYSICAL_LINK_RATE = 2287; // u8 per phy
} // namespace Identify

const char *const STATUS = "ATTR_NAME_STATUS";
const char *const STATUS_OK = "ATTR_VALUE_STATUS_OK";
const char *const STATUS_NOT_ATTACHED = "ATTR_VALUE_STATUS_DEVICE_NOT_ATTACHED";
const char *const NO_CONTROLLER = "Parent controller not found - probably an HBA.";

// Takes a ready AttributeValue, which lets the attached type and index be stored from their
// numbers; the text attributes go through AdapterFields::publish.
void publishPhyNumber(Core::Device &device, const char *name, const Core::AttributeValue &value) {
    device.addAttribute(Core::AttributePair(name, value));
}

} // namespace

namespace Operations {

DiscoverPhy::DiscoverPhy()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION) {}

DiscoverPhy::~DiscoverPhy() {}

std::string DiscoverPhy::name() {
    return Interface::StorageMod::PhysicalDrive::OPERATION_DISCOVER_PHYS;
}

int DiscoverPhy::type() { return TYPE_DISCOVER; }

Common::shared_ptr<Core::Filter> DiscoverPhy::pFilterImpl() const {
    class WriteDiscoverPhyFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            Core::FilterReturn verdict;
            // Searches upwards from the device for an ancestor of the array controller type.
            // Finding none makes the operation not applicable, as for a drive on a plain host bus
            // adapter.
            Core::DeviceFinder finder(device);
            finder.addCriterion(
                KM::Device::ATTR_NAME_TYPE,
                Core::AttributeValue(
                    Interface::StorageMod::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER));
            if (finder.findFirst(Core::DeviceFinder::DIRECTION_UP).isNull())
                refuseWithComment(
                    verdict,
                    KM::UnavailableOperationReason::ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE,
                    NO_CONTROLLER);
            return verdict;
        }
    };
    return Common::shared_ptr<Core::Filter>(new WriteDiscoverPhyFilter);
}

// The device is passed twice, as in the three visits below: once as the parent that receives the
// phys and once as the transport that carries the command.
Core::OperationReturn DiscoverPhy::visit(Schema::Expander &expander) {
    return discoverPhys(expander, expander, expander.getDeviceNumber());
}

Core::OperationReturn DiscoverPhy::visit(Schema::PhysicalDrive &drive) {
    return discoverPhys(drive, drive, drive.getDeviceNumber());
}

Core::OperationReturn DiscoverPhy::visit(Schema::SEP &sep) {
    return discoverPhys(sep, sep, sep.getDeviceNumber());
}

Core::OperationReturn DiscoverPhy::visit(Schema::TapeDrive &tape) {
    return discoverPhys(tape, tape, tape.getDeviceNumber());
}

// Returns the outcome of the identify command. Phys are added only after it succeeded, and a reply
// that ends early still counts as success with the phys read so far.
Core::OperationReturn DiscoverPhy::discoverPhys(Core::Device &device, BMICDevice &transport,
                                                uint16_t deviceNumber) {
    Core::OperationReturn result(KM::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
    Common::copy_ptr<unsigned char> reply;
    const Core::OperationReturn identified =
        Schema::PhysicalDrive::identifyPhysicalDrive(transport, deviceNumber, reply);
    // Copies the command's outcome into the result, so the test that follows judges the command
    // and not the success value set at the start.
    identified.publishAttributes(result);
    if (!result.isSuccess())
        return result;

    // Built on the reply's buffer and size; the buffer stays in scope for the whole walk.
    const Common::BoundedReader identify(reply.get(), size_t(reply.size()));
    uint8_t deviceType = 0;
    uint16_t count = 0;
    identify.u8(Identify::DEVICE_TYPE, deviceType);
    identify.littleEndian16(Identify::PHY_COUNT, count);
    // Passed to the link rate conversions, since the rate codes are interpreted with regard to
    // whether the drive is NVMe.
    const bool nvme = deviceType == Identify::DEVICE_TYPE_NVME;
    // Each per-phy array holds MAX_PHYS entries: a larger count is cut to
    // them, and an entry the reply does not hold ends the walk.
    const uint16_t phys = std::min<uint16_t>(count, MAX_PHYS);
    for (uint16_t p = 0; p < phys; ++p) {
        uint8_t attached = 0, negotiated = 0, maximum = 0, physical = 0;
        uint16_t index = 0;
        // All five values are read before the phy is created, so a reply that ends in the middle
        // never leaves a partly filled phy behind.
        if (!identify.u8(Identify::CONNECTED_DEVICE_TYPE + p, attached) ||
            !identify.littleEndian16(Identify::ATTACHED_DEVICE_INDEX + 2 * size_t(p), index) ||
            !identify.u8(Identify::NEGOTIATED_LOGICAL_LINK_RATE + p, negotiated) ||
            !identify.u8(Identify::MAX_LINK_RATE + p, maximum) ||
            !identify.u8(Identify::NEGOTIATED_PHYSICAL_LINK_RATE + p, physical))
            break;
        Schema::Phy *phy = new Schema::Phy(p);
        // An unused phy is still added, with only its status, so the children also show which
        // links are free.
        if (attached == Identify::NOTHING_ATTACHED) {
            AdapterFields::publish(*phy, STATUS, STATUS_NOT_ATTACHED);
        } else {
            AdapterFields::publish(*phy, STATUS, STATUS_OK);
            // The logical and the physical negotiated rate come from separate arrays and have
            // separate conversions; the two must not be swapped.
            AdapterFields::publish(
                *phy, PhyIds::ATTR_NAME_NEGOTIATED_LINK_RATE,
                Schema::PhysicalDrive::toNegotiatedLinkRateValue(negotiated, nvme));
            AdapterFields::publish(
                *phy, PhyIds::ATTR_NAME_NEGOTIATED_PHYSICAL_LINK_RATE,
                Schema::PhysicalDrive::toNegotiatedPhysicalLinkRateValue(physical, nvme));
            AdapterFields::publish(*phy, PhyIds::ATTR_NAME_MAXIMUM_LINK_RATE,
                                   Schema::PhysicalDrive::toMaximumLinkRateValue(maximum, nvme));
            // The type byte and the index are published as numbers without translation.
            publishPhyNumber(*phy, PhyIds::ATTR_NAME_ATTACHED_DEVICE_TYPE,
                             Core::AttributeValue(attached));
            publishPhyNumber(*phy, PhyIds::ATTR_NAME_ATTACHED_BMIC_INDEX,
                             Core::AttributeValue(index));
        }
        // Ownership passes to the device pointer here, after the attributes are set; nothing
        // between creation and this line leaves the loop.
        device.AddDevice(Core::DevicePtr(phy));
    }
    return result;
}

} // namespace Operations
