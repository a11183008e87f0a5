// The array information read: the visit, the per-drive sizes of the data
// drives, the label and the drive tests. The space accounting and the array
// type are in files of their own.
#include "readarrayinfo.h"

#include "devicefinder.h"
#include "discoverarray.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "logicaldriveinforeads.h"
#include "marketingblocks.h"
#include "operationcontext.h"
#include "owningdevice.h"
#include "physicaldriveattributes.h"
#include "schemaarraycontroller.h"
#include "schemaphysicaldrive.h"
#include "storageoperationnames.h"
#include "stringutils.h"

#include <string>

namespace Interface {
namespace StorageMod {
namespace Array {
VARDEX_ARRAY_INFO_IDENTIFIERS(INTERFACE_IDENTIFIER);
const char *const ATTR_NAME_ALIGNMENT_LARGEST_GAP_BLOCKS = "ATTR_NAME_ALIGNMENT_LARGEST_GAP_BLOCKS";
} // namespace Array
} // namespace StorageMod
} // namespace Interface

using namespace LogicalDriveInfoReads;

namespace {

namespace AiIds = Interface::StorageMod::Array;
namespace AiDriveIds = Interface::StorageMod::PhysicalDrive;
namespace AiControllerIds = Interface::StorageMod::ArrayController;

// PHYSICAL_DRIVE_STATUS.
const size_t AI_BLOCK_SIZE = 2;            // wLogicalBlockSize
// All ones in this 4-byte count mean that the real count is in the 8-byte member at offset 122,
// which is read only where the controller supports drives above 2 TiB.
const size_t AI_TOTAL_BLOCKS = 4;          // dwTotalBlocks
const size_t AI_RESERVED_BLOCKS = 8;       // dwReservedBlocks
const size_t AI_FAILURE_REASON = 102;      // bLastFailureReason
const size_t AI_DEVICE_FLAGS = 103;        // bDeviceFlags
const size_t AI_BIG_TOTAL_BLOCKS = 122;    // qwBIGTotalBlockCount
const size_t AI_EXTRA_DEVICE_FLAGS = 1222; // wExtraDeviceFlags
const size_t AI_BLOCK_EXPONENT = 1795;     // bLogicalBlocksPerPhysicalBlockExponent
// A whole value of the failure reason byte, compared for equality. The two constants after it are
// single bits, tested with a mask.
const unsigned AI_HOT_PLUG_TYPE_MIX = 0x25;
const unsigned AI_DRIVE_GOOD = 0x01;
const unsigned AI_DRIVE_ERASING = 0x10;

// Every physical drive of the given drive type below the array's owning
// controller, in search order.
Core::DeviceList aiDrivesOfType(Schema::Array &array, const char *driveType) {
    Core::DeviceList found;
    // Without an owning controller the list stays empty, so the tests built on it come out false.
    const Common::shared_ptr<Core::Device> controller = findOwningController(array.GetSharedThis());
    if (controller.isNull())
        return found;
    Core::DeviceFinder finder(controller);
    finder.addCriterion(Interface::KORALMod::Device::ATTR_NAME_TYPE,
                        Core::AttributeValue(AiDriveIds::ATTR_VALUE_TYPE_PHYSICAL_DRIVE));
    finder.addCriterion(AiDriveIds::ATTR_NAME_DRIVE_TYPE, Core::AttributeValue(driveType));
    finder.find(found, Core::DeviceFinder::DIRECTION_DOWN);
    return found;
}

// The first drive of the type in the map that passes the test.
template <class Test>
bool aiAnyDriveOf(Schema::Array &array, const char *driveType, const DriveMap &map, Test test) {
    // The drive type comes from the device tree and the membership from the array's own map. Both
    // are needed, because the search covers the whole controller and also finds drives of other
    // arrays.
    const Core::DeviceList drives = aiDrivesOfType(array, driveType);
    for (const Common::shared_ptr<Core::Device> &device : drives) {
        Schema::PhysicalDrive *drive = dynamic_cast<Schema::PhysicalDrive *>(device.get());
        // The order matters: the test gets a drive only after the cast has succeeded and the map
        // has confirmed its number.
        if (drive != nullptr && map.isSet(drive->getDeviceNumber()) && test(*drive))
            return true;
    }
    return false;
}

// Starts from 0, so a parse that writes nothing yields 0.
uint64_t aiDecimalOf(const Core::Device &device, const char *name) {
    uint64_t value = 0;
    Common::parseInteger<unsigned long>(value, device.getAttributeAsString(name));
    return value;
}

} // namespace

namespace Operations {

// The bottom-up flag belongs to the separate branch at the top of visit(), which handles that pass
// differently from the others.
ReadArrayInfo::ReadArrayInfo()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION | FLAG_BOTTOM_UP) {
}

ReadArrayInfo::~ReadArrayInfo() {}

std::string ReadArrayInfo::name() { return AiIds::OPERATION_READ_ARRAY_INFO; }

int ReadArrayInfo::type() { return TYPE_READ; }

// The order of the calls is fixed: publishPhysicalDriveSizes() leaves its results as attributes on
// the array, and both the space accounting and the spare test read them back from there.
Core::OperationReturn ReadArrayInfo::visit(Schema::Array &array) {
    Core::OperationReturn result;
    const Common::shared_ptr<Core::OperationContext> context = getContext();
    // The bottom-up pass settles only the array type and sends no drive commands from here. A null
    // context is handled like a top-down pass.
    if (!context.isNull() && context->isBottomUp()) {
        publishArrayType(array);
        return result;
    }

    // Both flags are only ever raised by the calls below. Erasing can come from a physical drive
    // or from a logical drive's status, initializing only from a logical drive.
    bool erasing = false;
    bool initializing = false;
    const bool good = publishPhysicalDriveSizes(array, erasing);
    publishArrayLabel(array);
    publishSpaceAccounting(array, !good, erasing, initializing, result);
    const bool sparesOk = areSpareDrivesLargeEnough(array);

    // After a failed logical drive command no new status is published, since gaps and
    // initialization may not have been fully determined.
    if (result.isSuccess()) {
        const char *status = AiIds::ATTR_VALUE_STATUS_OK;
        // The first match wins, so the order is the ranking. An array that is erasing and also has
        // gaps reports the erasing drive, and a small spare shows only when nothing above it
        // applies.
        if (array.getFailedDriveMap().setBitCount() != 0 || !good)
            status = AiIds::ATTR_VALUE_STATUS_HAS_FAILED_PHYSICAL_DRIVE;
        else if (erasing)
            status = AiIds::ATTR_VALUE_STATUS_HAS_ERASING_DRIVE;
        else if (array.isAttributeTrue(AiIds::ATTR_NAME_ARRAY_HAS_GAPS))
            status = AiIds::ATTR_VALUE_STATUS_LOGICAL_DRIVES_NOT_CONTIGUOUS;
        else if (!sparesOk)
            status = AiIds::ATTR_VALUE_STATUS_SPARE_DRIVE_SIZE_TOO_SMALL;
        else if (initializing)
            status = AiIds::ATTR_VALUE_STATUS_HAS_INITIALIZING_LOGICAL_DRIVE;
        publishText(array, AiIds::ATTR_NAME_STATUS, status);
    }

    // This is the owning controller itself, while findArrayController() returns the array
    // controller device found below it. The predictive rebuild flag is published only while that
    // mode is enabled.
    const Common::shared_ptr<Core::Device> owner = findOwningController(array.GetSharedThis());
    if (ldiTextOf(owner, AiControllerIds::ATTR_NAME_PREDICTIVE_SPARE_REBUILD) ==
        AiControllerIds::ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_ENABLED)
        publishFlag(array, AiIds::ATTR_NAME_HAS_FAILED_DRIVES_FROM_PREDICTIVE_SPARE_REBUILD,
                    hasFailedDriveFromPredictiveSpareRebuild(array));
    publishFlag(array, AiIds::ATTR_NAME_ARRAY_ON_BOOT_CONNECTOR, isOnBootConnector(array));
    return result;
}

// Identifies the data drives in ascending number and publishes the figures of the smallest one.
// The first drive that is not good ends the walk, sets the sizes to 0 and makes the result false.
// An array without data drives returns true with a size of 0.
bool ReadArrayInfo::publishPhysicalDriveSizes(Schema::Array &array, bool &erasing) {
    // The flag is only ever published as true below, so an earlier value has to be removed first.
    array.removeAttribute(AiIds::ATTR_NAME_ARRAY_HAS_HOTPLUG_ERROR_DRIVE);
    const Common::shared_ptr<Core::Device> controller = findArrayController(array);
    const bool big =
        ldiTextOf(controller,
                  AiControllerIds::ATTR_NAME_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED) ==
        flagValue(AiControllerIds::ATTR_NAME_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED, true);

    // No data drive at all leaves the minimum unset: it is published as 0.
    bool anyDrive = false;
    // Starts at the largest value so that the first good drive's total replaces it.
    uint64_t minimum = ~uint64_t(0);
    uint32_t ris = 0;
    uint64_t alignment = 0;
    uint16_t blockSize = 0;
    std::string interfaceText;
    std::string smrText;
    bool allGood = true;

    BMICDevice &transport = array;
    const PhysicalDriveMap &data = array.getDataDriveMap();
    // The bit position is the drive number that is sent with the identify command.
    for (unsigned long long d = 0; d < data.count(); ++d) {
        if (!data.isSet(d))
            continue;
        anyDrive = true;
        LdiReply reply;
        const bool identified =
            Schema::PhysicalDrive::identifyPhysicalDrive(transport, uint16_t(d), reply).isSuccess();
        const unsigned flags = unsigned(ldiMember(reply, AI_DEVICE_FLAGS, 1));
        const bool good = identified && (flags & AI_DRIVE_GOOD) != 0;
        // Checked before the good test, so a drive that is not good can still mark the array as
        // erasing.
        if ((ldiMember(reply, AI_EXTRA_DEVICE_FLAGS, 2) & AI_DRIVE_ERASING) != 0)
            erasing = true;
        uint64_t total = ldiMember(reply, AI_TOTAL_BLOCKS, 4);
        if (big && total == 0xFFFFFFFFull)
            total = ldiMember(reply, AI_BIG_TOTAL_BLOCKS, 8);
        const uint16_t logical = uint16_t(ldiMember(reply, AI_BLOCK_SIZE, 2));
        const unsigned reason = unsigned(ldiMember(reply, AI_FAILURE_REASON, 1));
        if (good) {
            // The reserved blocks belong to the same drive as the minimum. With totals of 1000 and
            // 900 and reserves of 10 and 20, the result is 900 and 20. On a tie the earlier
            // drive's reserve stays.
            if (total < minimum) {
                minimum = total;
                ris = uint32_t(ldiMember(reply, AI_RESERVED_BLOCKS, 4));
            }
            if (logical != 0)
                blockSize = logical;
            // Wide enough for any exponent a reply can hold.
            const unsigned exponent = unsigned(ldiMember(reply, AI_BLOCK_EXPONENT, 1));
            // Physical block size in bytes: exponent 3 with 512-byte logical blocks gives 8 * 512
            // = 4096. Below 48 the product of the shift and a 16-bit size fits in 64 bits; larger
            // exponents give 0, which leastCommonMultiple() treats as 1.
            const uint64_t physical = exponent < 48 ? (uint64_t(1) << exponent) * logical : 0;
            const uint64_t multiple = leastCommonMultiple(physical, blockSize);
            if (multiple > alignment)
                alignment = multiple;
        } else {
            // A drive rejected for this reason does not contribute its block size; the size from
            // the drives before it is kept. For other reasons the drive's own size is taken until
            // the scan below finds a better source.
            if (reason == AI_HOT_PLUG_TYPE_MIX)
                publishFlag(array, AiIds::ATTR_NAME_ARRAY_HAS_HOTPLUG_ERROR_DRIVE, true);
            else
                blockSize = logical;
            // One drive that is not good discards the sizes already gathered, so the accounting
            // later sees no usable space.
            minimum = 0;
            ris = 0;
            alignment = logical;
        }
        interfaceText = Schema::PhysicalDrive::toDriveInterfaceValue(reply);
        smrText = Schema::PhysicalDrive::toSMRSupportValue(reply);
        if (good)
            continue;

        allGood = false;
        // Looks from drive 0 upward for the first good data drive and takes the interface, the
        // recording support and, if it is usable, the block size from it, so that these describe a
        // working drive.
        for (unsigned long long e = 0; e < data.count(); ++e) {
            if (!data.isSet(e))
                continue;
            LdiReply other;
            Schema::PhysicalDrive::identifyPhysicalDrive(transport, uint16_t(e), other);
            if ((ldiMember(other, AI_DEVICE_FLAGS, 1) & AI_DRIVE_GOOD) == 0)
                continue;
            smrText = Schema::PhysicalDrive::toSMRSupportValue(other);
            interfaceText = Schema::PhysicalDrive::toDriveInterfaceValue(other);
            const uint16_t otherSize = uint16_t(ldiMember(other, AI_BLOCK_SIZE, 2));
            if (otherSize != 0 && ldiMember(other, AI_FAILURE_REASON, 1) != AI_HOT_PLUG_TYPE_MIX)
                blockSize = otherSize;
            break;
        }
        break;
    }
    if (!anyDrive)
        minimum = 0;

    // The block counts are published as decimal text and parsed again by publishSpaceAccounting()
    // and areSpareDrivesLargeEnough(), so name and format must stay in step with those readers.
    publishText(array, AiIds::ATTR_NAME_TOTAL_BLOCKS_PER_PHYSICAL_DRIVE, std::to_string(minimum));
    // Block sizes below 65536 times a 64-bit count can pass 64 bits only for
    // counts no drive reports; the product wraps as an unsigned value then.
    publishNumber(array, AiIds::ATTR_NAME_TOTAL_KB_PER_PHYSICAL_DRIVE,
                  uint64_t((uint64_t(blockSize) * minimum) >> 10));
    publishText(array, AiIds::ATTR_NAME_RIS_BLOCKS_PER_PHYSICAL_DRIVE, std::to_string(ris));
    // Bytes shifted right by 10 give whole KB, rounded down: 4096 reserved blocks of 512 bytes are
    // 2048 KB.
    publishNumber(array, AiIds::ATTR_NAME_RIS_KB_PER_PHYSICAL_DRIVE,
                  uint64_t((uint64_t(blockSize) * ris) >> 10));
    publishText(array, AiIds::ATTR_NAME_PHYSICAL_DRIVE_BLOCK_SIZE, std::to_string(blockSize));
    publishText(array, AiIds::ATTR_NAME_INTERFACE, interfaceText);
    publishText(array, AiIds::ATTR_NAME_SHINGLED_MAGNETIC_RECORDING_SUPPORT, smrText);
    publishText(array, AiIds::ATTR_NAME_ALIGNMENT_SIZE, std::to_string(alignment));
    return allGood;
}

void ReadArrayInfo::publishArrayLabel(Schema::Array &array) {
    if (!array.hasAttribute(AiIds::ATTR_NAME_ARRAY_NUMBER))
        return;
    publishText(array, AiIds::ATTR_NAME_ARRAY_LABEL,
                arrayLabelText(Common::toInteger<unsigned short>(
                    array.getAttributeAsString(AiIds::ATTR_NAME_ARRAY_NUMBER))));
}

// True when there is no spare at all. It compares block counts, not bytes, and when the per-drive
// size is 0 no spare can be smaller.
bool ReadArrayInfo::areSpareDrivesLargeEnough(Schema::Array &array) {
    const uint64_t perDrive = aiDecimalOf(array, AiIds::ATTR_NAME_TOTAL_BLOCKS_PER_PHYSICAL_DRIVE);
    return !aiAnyDriveOf(array, AiDriveIds::ATTR_VALUE_DRIVE_TYPE_SPARE, array.getSpareDriveMap(),
                         [perDrive](Schema::PhysicalDrive &drive) {
                             // A spare without a published block count is not held to be too
                             // small.
                             return drive.hasAttribute(AiDriveIds::ATTR_NAME_TOTAL_BLOCKS) &&
                                    aiDecimalOf(drive, AiDriveIds::ATTR_NAME_TOTAL_BLOCKS) <
                                        perDrive;
                         });
}

bool ReadArrayInfo::hasFailedDriveFromPredictiveSpareRebuild(Schema::Array &array) {
    return aiAnyDriveOf(array, AiDriveIds::ATTR_VALUE_DRIVE_TYPE_DATA, array.getDataDriveMap(),
                        [](Schema::PhysicalDrive &drive) {
                            return drive.hasAttributeValue(
                                AiDriveIds::ATTR_NAME_STATUS,
                                AiDriveIds::ATTR_VALUE_STATUS_FAILED_DUE_TO_PSA);
                        });
}

// One data drive on the boot connector is enough; spares are not looked at.
bool ReadArrayInfo::isOnBootConnector(Schema::Array &array) {
    return aiAnyDriveOf(array, AiDriveIds::ATTR_VALUE_DRIVE_TYPE_DATA, array.getDataDriveMap(),
                        [](Schema::PhysicalDrive &drive) {
                            return drive.isAttributeTrue(
                                AiDriveIds::ATTR_NAME_DRIVE_ON_BOOT_CONNECTOR);
                        });
}

// Takes two steps, up to the owning controller and then down to the array controller. A null owner
// is handed back as the result, so callers must expect a null pointer.
Common::shared_ptr<Core::Device> ReadArrayInfo::findArrayController(Schema::Array &array) {
    const Common::shared_ptr<Core::Device> owner = findOwningController(array.GetSharedThis());
    if (owner.isNull())
        return owner;
    Core::DeviceFinder finder(owner);
    finder.addCriterion(Interface::KORALMod::Device::ATTR_NAME_TYPE,
                        Core::AttributeValue(AiControllerIds::ATTR_VALUE_TYPE_ARRAY_CONTROLLER));
    return finder.findFirst(Core::DeviceFinder::DIRECTION_DOWN);
}

// Zero operands count as 1, so an unknown physical size leaves the other operand as the result: 0
// and 512 give 512.
uint64_t ReadArrayInfo::leastCommonMultiple(uint64_t a, uint64_t b) {
    const uint64_t first = a != 0 ? a : 1;
    const uint64_t second = b != 0 ? b : 1;
    uint64_t x = first;
    uint64_t y = second;
    // Euclid: the stepping loop needs as many rounds as the multiple is large.
    while (y != 0) {
        const uint64_t rest = x % y;
        x = y;
        y = rest;
    }
    // Here x is the greatest common divisor. Dividing before multiplying keeps the intermediate
    // value small: 4096 and 512 give 4096 / 512 * 512 = 4096.
    return first / x * second;
}

// Letters count like spreadsheet columns: 0 is A, 25 is Z, 26 is AA, 701 is ZZ and 702 is AAA.
std::string ReadArrayInfo::arrayLabelText(uint16_t number) {
    unsigned n = number;
    std::string label;
    for (;;) {
        // The last letter is produced first, so each further one goes in front.
        label.insert(label.begin(), char('A' + n % 26));
        if (n < 26)
            break;
        // The minus one is needed because A is also a valid leading letter: 26 leaves 26 / 26 - 1
        // = 0, a second A, where plain division would give BA.
        n = n / 26 - 1;
    }
    return label;
}

} // namespace Operations
