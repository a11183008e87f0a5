/*
 * Finds tape drives behind an array controller and attaches each one to the controller itself or
 * to the drive cage that holds it. The same routine serves both parents: it first works out which
 * drive numbers belong to enclosures, then walks the sequential-access devices and keeps those
 * that fall on this parent's side. An inquiry confirms the device type, and a second reply
 * supplies location and path data. Both replies are read at fixed offsets through bounds-checked
 * readers, and makeTapeDrive turns them into attributes.
 */
#include "discovertapedrive.h"

#include "boundedreader.h"
#include "controllerinfocmds.h"
#include "deviceaddress.h"
#include "devicefinder.h"
#include "discoverphysicaldrive.h"
#include "discoverports.h"
#include "discoveryservices.h"
#include "drivecmds.h"
#include "executecommand.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "owningdevice.h"
#include "replyfieldtext.h"
#include "schemaphysicaldrive.h"
#include "schematapedrive.h"
#include "sharedfilters.h"
#include "storageidentifiers.h"
#include "stringutils.h"

#include <cstring>

namespace Interface {
namespace StorageMod {

namespace TapeDrive {
INTERFACE_IDENTIFIER(ATTR_NAME_PORT);
INTERFACE_IDENTIFIER(ATTR_VALUE_PORT_UNKNOWN);
INTERFACE_IDENTIFIER(ATTR_NAME_BOX);
INTERFACE_IDENTIFIER(ATTR_VALUE_BOX_UNKNOWN);
INTERFACE_IDENTIFIER(ATTR_NAME_BAY);
INTERFACE_IDENTIFIER(ATTR_VALUE_BAY_UNKNOWN);
INTERFACE_IDENTIFIER(ATTR_NAME_MULTI_DOMAIN_PATHS);
INTERFACE_IDENTIFIER(ATTR_NAME_MULTI_DOMAIN_STATUS);
INTERFACE_IDENTIFIER(ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE);
INTERFACE_IDENTIFIER(ATTR_VALUE_MULTI_DOMAIN_STATUS_OK);
INTERFACE_IDENTIFIER(ATTR_NAME_IS_PATH_ACTIVE);
INTERFACE_IDENTIFIER(ATTR_VALUE_IS_PATH_ACTIVE_TRUE);
INTERFACE_IDENTIFIER(ATTR_VALUE_IS_PATH_ACTIVE_FALSE);
INTERFACE_IDENTIFIER(ATTR_NAME_WWID);
INTERFACE_IDENTIFIER(ATTR_NAME_REVISION_LEVEL);
INTERFACE_IDENTIFIER(ATTR_NAME_TESSALY_PRODUCT_ID);
INTERFACE_IDENTIFIER(ATTR_NAME_TESSALY_VENDOR_ID);
INTERFACE_IDENTIFIER(ATTR_NAME_TESSALY_REVISION_LEVEL);
INTERFACE_IDENTIFIER(ATTR_NAME_SERIAL_NUMBER);
INTERFACE_IDENTIFIER(ATTR_NAME_OBDR_MODE);
INTERFACE_IDENTIFIER(ATTR_VALUE_OBDR_MODE_NOT_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_VALUE_OBDR_MODE_SUPPORTED_DISABLED);
INTERFACE_IDENTIFIER(ATTR_VALUE_OBDR_MODE_SUPPORTED_ENABLED);
INTERFACE_IDENTIFIER(ATTR_VALUE_STATUS_OK_OBDR_MODE);
} // namespace TapeDrive
} // namespace StorageMod
} // namespace Interface

namespace {

namespace AC = Interface::StorageMod::ArrayController;
namespace TD = Interface::StorageMod::TapeDrive;
using Interface::KORALMod::Device::ATTR_NAME_TYPE;
using Operations::publishUnlessEmpty;
using Operations::replyFieldText;

// Key under which PhysicalDeviceMap groups tape devices; it equals the SCSI peripheral type for
// sequential access.
const uint8_t TAPE_DRIVE_DEVICE_TYPE = 1;

namespace TapeIdentify {
const uint32_t DRIVES_PER_BUS = 53;   // u8
const uint32_t ENCLOSURE_COUNT = 160; // u8
} // namespace TapeIdentify

// PASS_THROUGH_SPECIAL_INQUIRY.
namespace Inquiry {
// Offsets count from the start of the whole reply. The standard inquiry data begins at byte 14, so
// its own byte n sits at 14 + n: vendor at 8 gives 22, product at 16 gives 30, revision at 32
// gives 46.
const uint32_t STANDARD_TYPE = 14;  // peripheral byte of the standard inquiry
const uint32_t VENDOR_ID = 22;      // 8 characters
const uint32_t PRODUCT_ID = 30;     // 16 characters
const uint32_t REVISION = 46;       // 4 characters
const uint32_t OBDR_MARKER = 58;    // standard inquiry bytes 44-46
const uint32_t DEVICE_TYPE = 280;   // device-information page
const uint32_t SERIAL_NUMBER = 284; // 64 characters
const uint32_t VENDOR_PAGE_VENDOR_ID = 554;
const uint32_t VENDOR_PAGE_PRODUCT_ID = 562;
const uint32_t VENDOR_PAGE_REVISION = 578;
// SCSI peripheral device types. Discovery accepts the first three as tape drives, while CD_DVD
// serves only to tell the OBDR mode.
const uint8_t SEQUENTIAL_ACCESS = 1;
const uint8_t WRITE_ONCE = 4;
const uint8_t OPTICAL_MEMORY = 7;
const uint8_t CD_DVD = 5;
} // namespace Inquiry

// PHYSICAL_DRIVE_STATUS.
namespace Drive {
const uint32_t SHORT_PORT = 112; // 2 characters
const uint32_t BOX = 114;        // u8, 0xFF unknown
const uint32_t BAY = 115;        // u8, 0xFF unknown
const uint32_t WWID = 142;       // first 8 bytes used
const uint32_t PATH_PRESENT = 1736;
const uint32_t PATH_FAILED = 1737;
const uint32_t ACTIVE_PATH = 1738;
// The per-path tables are indexed by path number, 0 to 7, and this one has two characters per
// slot: path 3 reads bytes 1745 and 1746. The table ends at 1755, where the box table starts.
const uint32_t PATH_PORTS = 1739; // 8 x 2 characters
const uint32_t PATH_BOXES = 1755; // 8 x u8
// Eight characters per slot, so path 2 starts at 1951 + 16 = 1967.
const uint32_t LONG_NAMES = 1951; // 8 x 8 characters
const uint32_t PATHS = 8;
const uint8_t UNKNOWN = 0xFF;
} // namespace Drive

bool hasType(const Core::Device &device, const char *type) {
    return device.hasAttributeValue(ATTR_NAME_TYPE, type);
}

std::string tapeDecimal(uint8_t value) { return std::to_string(unsigned(value)); }

// Prefers the long connector name of the active path and falls back to the two-character port. The
// fallback covers a controller without long names, an unreadable or out-of-range active path, and
// a blank name.
std::string portText(const Core::Device &controller, const Common::BoundedReader &drive) {
    std::string port;
    uint8_t path = 0;
    // The range check must come before the offset is computed: an active path of 0xFF would
    // otherwise index far beyond the eight names.
    if (controller.isAttributeTrue(AC::ATTR_NAME_LONG_CONNECTOR_NAMES_SUPPORTED) &&
        drive.u8(Drive::ACTIVE_PATH, path) && path < Drive::PATHS)
        port = Common::trim(replyFieldText(drive, Drive::LONG_NAMES + 8 * path, 8));
    if (port.empty() || port == "  ")
        port = replyFieldText(drive, Drive::SHORT_PORT, 2);
    return port;
}

// One map per present or failed path.
Core::AttributeValueList pathMaps(const Common::BoundedReader &drive) {
    // Present and failed are bit masks with one bit per path, whereas active is a path index. The
    // bay is a single value shared by all the maps; port and box are looked up per path.
    uint8_t present = 0, failed = 0, active = 0, bay = 0;
    drive.u8(Drive::PATH_PRESENT, present);
    drive.u8(Drive::PATH_FAILED, failed);
    drive.u8(Drive::ACTIVE_PATH, active);
    drive.u8(Drive::BAY, bay);
    Core::AttributeValueList paths;
    for (uint32_t i = 0; i < Drive::PATHS; ++i) {
        // A failed path is listed even if it is no longer marked present. With present 0x01 and
        // failed 0x02, two maps result: path 0 as OK and path 1 as a path failure.
        if (((present | failed) & (1u << i)) == 0)
            continue;
        uint8_t box = 0;
        drive.u8(Drive::PATH_BOXES + i, box);
        Core::AttributeMap path;
        path[TD::ATTR_NAME_PORT] =
            Core::AttributeValue(replyFieldText(drive, Drive::PATH_PORTS + 2 * i, 2));
        path[TD::ATTR_NAME_BOX] = Core::AttributeValue(tapeDecimal(box));
        path[TD::ATTR_NAME_BAY] = Core::AttributeValue(tapeDecimal(bay));
        path[TD::ATTR_NAME_MULTI_DOMAIN_STATUS] = Core::AttributeValue(
            (failed & (1u << i)) != 0 ? TD::ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE
                                      : TD::ATTR_VALUE_MULTI_DOMAIN_STATUS_OK);
        path[TD::ATTR_NAME_IS_PATH_ACTIVE] = Core::AttributeValue(
            i == active ? TD::ATTR_VALUE_IS_PATH_ACTIVE_TRUE : TD::ATTR_VALUE_IS_PATH_ACTIVE_FALSE);
        paths.push_back(Core::AttributeValue(path));
    }
    return paths;
}

// Supported needs both a known vendor and the "DR-" marker in the inquiry data; the device type
// then tells whether the mode is switched on.
const char *obdrMode(const Common::BoundedReader &inquiry) {
    const std::string vendor = replyFieldText(inquiry, Inquiry::VENDOR_ID, 8);
    // The vendor names are compared with their trailing blanks, as the field is a fixed eight
    // characters wide. Trimming the text first would make both comparisons fail.
    if ((vendor != "TESSALY " && vendor != "NORVIK  ") ||
        replyFieldText(inquiry, Inquiry::OBDR_MARKER, 3) != "DR-")
        return TD::ATTR_VALUE_OBDR_MODE_NOT_SUPPORTED;
    uint8_t peripheral = 0;
    inquiry.u8(Inquiry::STANDARD_TYPE, peripheral);
    // The low five bits hold the device type and the upper three are a qualifier, so 0x05 and 0x85
    // both count as CD/DVD. A drive presenting itself as CD/DVD has the mode enabled.
    return (peripheral & 0x1F) == Inquiry::CD_DVD ? TD::ATTR_VALUE_OBDR_MODE_SUPPORTED_ENABLED
                                                  : TD::ATTR_VALUE_OBDR_MODE_SUPPORTED_DISABLED;
}

void publishTapeText(Core::Device &device, const char *name, const std::string &text) {
    publishUnlessEmpty(device, name, Core::AttributeValue(text));
}

// The tape drive of the number from the replies.
Core::DevicePtr makeTapeDrive(const std::string &address, uint16_t number,
                              const Core::Device &controller, const Common::BoundedReader &inquiry,
                              const Common::BoundedReader &drive) {
    Core::DevicePtr tape(new Schema::TapeDrive(address, number));
    const std::string port = portText(controller, drive);
    // Two question marks are the reply's way of giving no port, and they are mapped to the unknown
    // value rather than shown as text.
    publishTapeText(*tape, TD::ATTR_NAME_PORT, port == "??" ? TD::ATTR_VALUE_PORT_UNKNOWN : port);
    uint8_t box = 0, bay = 0;
    drive.u8(Drive::BOX, box);
    drive.u8(Drive::BAY, bay);
    // 0xFF means unknown and must be tested before the conversion, or it would be published as box
    // 255. The bay below follows the same rule.
    publishTapeText(*tape, TD::ATTR_NAME_BOX,
                    box == Drive::UNKNOWN ? TD::ATTR_VALUE_BOX_UNKNOWN : tapeDecimal(box));
    publishTapeText(*tape, TD::ATTR_NAME_BAY,
                    bay == Drive::UNKNOWN ? TD::ATTR_VALUE_BAY_UNKNOWN : tapeDecimal(bay));
    // The detailed path list is published only for controllers that support multiple paths. The
    // overall path status further down does not depend on this attribute.
    if (controller.hasAttributeValue(AC::ATTR_NAME_MULTI_PATH_SUPPORTED,
                                     AC::ATTR_VALUE_MULTI_PATH_SUPPORTED_TRUE)) {
        // One path is as much a path as several: a list that holds any is kept.
        const Core::AttributeValueList paths = pathMaps(drive);
        if (paths.size() != 0)
            Core::AttributePublisher::publishAttribute(
                *tape,
                Core::AttributePair(TD::ATTR_NAME_MULTI_DOMAIN_PATHS, Core::AttributeValue(paths)),
                true);
    }
    unsigned char wwid[8] = {0};
    drive.copyOut(Drive::WWID, sizeof(wwid), wwid, sizeof(wwid));
    publishTapeText(*tape, TD::ATTR_NAME_WWID, bytesToHexString(wwid, sizeof(wwid), ""));
    publishTapeText(*tape, "ATTR_NAME_PRODUCT_ID",
                    replyFieldText(inquiry, Inquiry::PRODUCT_ID, 16));
    publishTapeText(*tape, "ATTR_NAME_VENDOR_ID", replyFieldText(inquiry, Inquiry::VENDOR_ID, 8));
    publishTapeText(*tape, TD::ATTR_NAME_REVISION_LEVEL,
                    replyFieldText(inquiry, Inquiry::REVISION, 4));
    publishTapeText(*tape, TD::ATTR_NAME_TESSALY_PRODUCT_ID,
                    replyFieldText(inquiry, Inquiry::VENDOR_PAGE_PRODUCT_ID, 16));
    publishTapeText(*tape, TD::ATTR_NAME_TESSALY_VENDOR_ID,
                    replyFieldText(inquiry, Inquiry::VENDOR_PAGE_VENDOR_ID, 8));
    publishTapeText(*tape, TD::ATTR_NAME_TESSALY_REVISION_LEVEL,
                    replyFieldText(inquiry, Inquiry::VENDOR_PAGE_REVISION, 4));
    publishTapeText(*tape, TD::ATTR_NAME_SERIAL_NUMBER,
                    replyFieldText(inquiry, Inquiry::SERIAL_NUMBER, 64));
    const char *obdr = obdrMode(inquiry);
    publishTapeText(*tape, TD::ATTR_NAME_OBDR_MODE, obdr);
    // The status follows the OBDR mode: an enabled drive gets its own OK value. The values are C
    // strings, so strcmp compares their text where == would compare addresses.
    publishTapeText(*tape, "ATTR_NAME_STATUS",
                    std::strcmp(obdr, TD::ATTR_VALUE_OBDR_MODE_SUPPORTED_ENABLED) == 0
                        ? TD::ATTR_VALUE_STATUS_OK_OBDR_MODE
                        : "ATTR_VALUE_STATUS_OK");
    uint8_t present = 0, failed = 0;
    drive.u8(Drive::PATH_PRESENT, present);
    drive.u8(Drive::PATH_FAILED, failed);
    // With neither mask set there is no path information, and the status attribute is left off.
    // Otherwise one failed path is enough for a failure: present 0x03 with failed 0x02 gives a
    // path failure although path 0 works.
    if ((present | failed) != 0)
        tape->addAttribute(Core::AttributePair(
            TD::ATTR_NAME_MULTI_DOMAIN_STATUS,
            Core::AttributeValue(failed != 0 ? TD::ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE
                                             : TD::ATTR_VALUE_MULTI_DOMAIN_STATUS_OK)));
    return tape;
}

// True when a tape drive of the number already hangs below the controller
// under a parent other than this one: its unique id is taken.
bool heldElsewhere(const Core::DevicePtr &controller, const Core::Device &parent, uint16_t number) {
    // The search covers the whole tree below the controller and matches on both type and device
    // number, so a physical drive with the same number does not count.
    Core::DeviceFinder finder(controller);
    finder.addCriterion(ATTR_NAME_TYPE, Core::AttributeValue(TD::ATTR_VALUE_TYPE_TAPE_DRIVE));
    finder.addCriterion(TD::ATTR_NAME_DEVICE_NUMBER, Core::AttributeValue(std::to_string(number)));
    Core::DeviceList found;
    finder.find(found, Core::DeviceFinder::DIRECTION_DOWN);
    // A match under the given parent itself is ignored; parents are compared by object identity.
    for (Core::DeviceList::iterator it = found.begin(); it != found.end(); ++it)
        if ((*it)->GetParent().get() != &parent)
            return true;
    return false;
}

} // namespace

namespace Operations {

DiscoverTapeDrive::DiscoverTapeDrive()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION) {}

DiscoverTapeDrive::~DiscoverTapeDrive() {}

std::string DiscoverTapeDrive::name() { return AC::OPERATION_DISCOVER_TAPE_DRIVES; }

int DiscoverTapeDrive::type() { return TYPE_DISCOVER; }

// Availability rests on the status filter alone. Whether tape drives exist is found out during the
// visit.
Common::shared_ptr<Core::Filter> DiscoverTapeDrive::pFilterImpl() const {
    class DiscoverTapeDriveFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            FilterOFAStatus ofa(0);
            return ofa.apply(device);
        }
    };
    return Common::shared_ptr<Core::Filter>(new DiscoverTapeDriveFilter);
}

// The controller is passed twice because it is both the parent for new devices and the transport
// for commands; a cage fills both roles in the same way.
Core::OperationReturn DiscoverTapeDrive::visit(Schema::ArrayController &controller) {
    return discoverTapeDrives(controller, controller);
}

Core::OperationReturn DiscoverTapeDrive::visit(Schema::DriveCage &cage) {
    return discoverTapeDrives(cage, cage);
}

Core::OperationReturn DiscoverTapeDrive::discoverTapeDrives(Core::Device &parent,
                                                            BMICDevice &transport) {
    Core::OperationReturn result(Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
    // When the parent is a cage, the owning controller is still needed for its feature attributes,
    // for listing the devices and for the duplicate search.
    const Core::DevicePtr owner = findOwningArrayController(parent.GetSharedThis());
    SenseControllerCommand<IdentifyControllerTrait> identifyCommand;
    // The identify reply is needed to sort drive numbers, so a failure here ends discovery with
    // the command's own status and no drive added.
    if (!executeCommandAndPublishStatus(identifyCommand, transport, result) || !result.isSuccess())
        return result;
    Schema::ArrayController *controller = dynamic_cast<Schema::ArrayController *>(owner.get());
    if (controller == nullptr)
        return result;
    const Common::BoundedReader identify(identifyCommand.buffer(), identifyCommand.bufferSize());

    const bool onController = hasType(parent, AC::ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
    const bool onCage =
        hasType(parent, Interface::StorageMod::DriveCage::ATTR_VALUE_TYPE_DRIVE_CAGE);
    // The meaning of this map depends on the parent: for a cage it holds the numbers to accept,
    // for a controller those to leave to the enclosures.
    PhysicalDriveMap numbers(PhysicalDriveMap::lengthFor(transport.getMaxPhysicalDrives()));
    Schema::DriveCage *cage = dynamic_cast<Schema::DriveCage *>(&parent);
    if (onCage && cage != nullptr) {
        uint8_t perBus = 0;
        identify.u8(TapeIdentify::DRIVES_PER_BUS, perBus);
        if (perBus != 0) {
            // Each cage owns a block of 16 numbers. With perBus 32, location bytes 1 and 1 give (1
            // * 2 + 1) * 16 = 48, so the cage takes 48 to 63. The modulo keeps the base at 240 or
            // less, hence the last number at 255 or less.
            const unsigned base =
                ((cage->getLocationByte0() * (perBus / 16u) + cage->getLocationByte1()) * 16u) %
                256u;
            for (unsigned n = base; n < base + 16; ++n)
                numbers.set(n);
        } else {
            // Without a drives-per-bus value the block cannot be computed, so the cage's own drive
            // map decides.
            numbers = cage->getDriveMap();
        }
    } else if (!onCage) {
        uint8_t enclosures = 0;
        identify.u8(TapeIdentify::ENCLOSURE_COUNT, enclosures);
        // Collects the numbers sitting in enclosures, which the controller pass must skip.
        numbers = DiscoverPhysicalDrive::enclosureBusDrives(transport, enclosures);
    }

    Interface::SysMod::PhysicalDeviceMap devices(*controller);
    // No tape devices is a normal outcome and returns success.
    if (devices.count(TAPE_DRIVE_DEVICE_TYPE) == 0)
        return result;
    for (Interface::SysMod::PhysicalDeviceMap::iterator it = devices.begin(TAPE_DRIVE_DEVICE_TYPE);
         it != devices.end(TAPE_DRIVE_DEVICE_TYPE); ++it) {
        const std::string address = *it;
        const uint16_t number = Interface::SysMod::DeviceAddress::getDeviceNumber(address);
        // Controller and cage apply opposite tests, which keeps an enclosure's drive from being
        // claimed by the controller as well. A parent that is neither takes nothing.
        const bool takes = onController ? !numbers.isSet(number) : onCage && numbers.isSet(number);
        if (!takes)
            continue;
        SensePhysicalDriveCommand<PassThroughSpecialInquiryTrait, false> inquiryCommand(number);
        // A failed inquiry drops only this drive. The result is not touched, so the remaining
        // drives are still tried and the operation can succeed.
        if (!inquiryCommand.execute(transport))
            continue;
        const Common::BoundedReader inquiry(inquiryCommand.buffer(), inquiryCommand.bufferSize());
        uint8_t deviceType = 0;
        inquiry.u8(Inquiry::DEVICE_TYPE, deviceType);
        // The top bit is not part of the type: 0x81 becomes 1, sequential access.
        deviceType &= 0x7F;
        if (deviceType != Inquiry::SEQUENTIAL_ACCESS && deviceType != Inquiry::WRITE_ONCE &&
            deviceType != Inquiry::OPTICAL_MEMORY)
            continue;
        // Tested before the drive status is requested, so a number already attached under another
        // parent costs no further command.
        if (heldElsewhere(owner, parent, number))
            continue;
        Common::copy_ptr<unsigned char> reply;
        Schema::PhysicalDrive::identifyPhysicalDrive(transport, number, reply);
        // The reader is limited to the size of the reply actually received, since makeTapeDrive
        // reads at offsets close to 2000.
        const Common::BoundedReader drive(reply.get(), size_t(reply.size()));
        parent.AddDevice(makeTapeDrive(address, number, *controller, inquiry, drive));
    }
    return result;
}

} // namespace Operations
