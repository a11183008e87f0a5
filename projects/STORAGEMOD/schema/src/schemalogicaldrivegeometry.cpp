/*
 * Works out logical drive geometry: rounded sizes, drives per parity group, data drives per RAID
 * level and the limits that follow from them. Each count comes as a pair: the plain method first
 * lets resolveRaidGeometry fill in missing arguments from the drive itself, then hands over to its
 * For variant, which works on its arguments alone. checkRaidGeometry holds the drive-count rules
 * per level and feeds two decisions: extended addressing, judged from a raw configuration record,
 * and expansion memory, judged from attributes and the owning controller.
 */
#include "schemalogicaldrive.h"

#include "attributevalue.h"
#include "boundedreader.h"
#include "drivemap.h"
#include "interfaceidentifier.h"
#include "owningdevice.h"
#include "schemaarray.h"
#include "schemaarraycontroller.h"
#include "schemalogicaldriverecord.h"
#include "stringutils.h"

#include <cstddef>

namespace Interface {
namespace StorageMod {
namespace LogicalDrive {

// Some of these, such as ATTR_NAME_RAID and ATTR_NAME_DATA_OFFSET, are also read by the pairing
// checks in schemalogicaldriveutils.cpp, which do not define them again.
INTERFACE_IDENTIFIER(ATTR_NAME_RAID);
INTERFACE_IDENTIFIER(ATTR_VALUE_RAID_0);
INTERFACE_IDENTIFIER(ATTR_VALUE_RAID_1);
INTERFACE_IDENTIFIER(ATTR_VALUE_RAID_10);
INTERFACE_IDENTIFIER(ATTR_VALUE_RAID_1E);
INTERFACE_IDENTIFIER(ATTR_VALUE_RAID_1ADM);
INTERFACE_IDENTIFIER(ATTR_VALUE_RAID_10ADM);
INTERFACE_IDENTIFIER(ATTR_VALUE_RAID_4);
INTERFACE_IDENTIFIER(ATTR_VALUE_RAID_5);
INTERFACE_IDENTIFIER(ATTR_VALUE_RAID_50);
INTERFACE_IDENTIFIER(ATTR_VALUE_RAID_51);
INTERFACE_IDENTIFIER(ATTR_VALUE_RAID_6);
INTERFACE_IDENTIFIER(ATTR_VALUE_RAID_60);
INTERFACE_IDENTIFIER(ATTR_VALUE_RAID_61);
INTERFACE_IDENTIFIER(ATTR_NAME_PARITY_GROUP_COUNT);
INTERFACE_IDENTIFIER(ATTR_NAME_STRIPE_SIZE_KB);
INTERFACE_IDENTIFIER(ATTR_NAME_DATA_OFFSET);

} // namespace LogicalDrive
} // namespace StorageMod
} // namespace Interface

namespace {

namespace LogicalDriveIds = Interface::StorageMod::LogicalDrive;
namespace ControllerIds = Interface::StorageMod::ArrayController;
using Common::BoundedReader;

namespace Record = Schema::LogicalDriveRecord;

// Stands in when no controller is found or the controller reports no usable parity stripe size.
const uint16_t DEFAULT_PARITY_STRIPE_SIZE = 512;

bool is(const std::string &raid, const char *level) { return raid == level; }

} // namespace

namespace Schema {

// Scales size by multiplier / divisor in steps of granule, trims it to whole cylinders, then
// applies the caps. The order matters: the cylinder trim applies even to unbounded sizes, while
// the caps do not.
void LogicalDrive::roundLogicalDriveSize(bool unbounded, bool bootBoundaryMode, uint64_t size,
                                         uint8_t sectorsPerTrack, uint16_t granule,
                                         uint16_t divisor, uint16_t multiplier,
                                         bool clampToBootBoundary, uint64_t &result) {
    result = size;
    // divisor and granule divide below, so a zero must be caught here; the caller sees a size of
    // 0.
    if (divisor == 0 || granule == 0 || sectorsPerTrack == 0) {
        result = 0;
        return;
    }
    const uint64_t quotient = size / divisor;
    const uint64_t remainder = quotient % granule;
    // Only the part of the quotient that is a whole multiple of granule is multiplied. With size
    // 1000, divisor 3, granule 4 and multiplier 2, the quotient is 333, the remainder 1 and the
    // result 1 + 2 * 332 = 665.
    result = remainder + uint64_t(multiplier) * (quotient - remainder);

    // Whole cylinders of 255 heads below the boot boundary.
    if ((sectorsPerTrack == 32 && result < MAX_BOOT_BOUNDARY_32) ||
        (sectorsPerTrack == 63 && result < MAX_BOOT_BOUNDARY_63)) {
        // A cylinder is 8160 blocks at 32 sectors and 16065 at 63, so a result of 20000 at 63
        // sectors drops to 16065, and one smaller than a cylinder drops to 0.
        const uint64_t cylinder = uint64_t(sectorsPerTrack) * 255;
        result -= result % cylinder;
    }
    if (unbounded)
        return;
    if (result > MAX_LOGICAL_DRIVE_BOUNDARY)
        result = MAX_LOGICAL_DRIVE_BOUNDARY;
    if (!bootBoundaryMode) {
        // Outside boot boundary mode the size is held to what MAX_CYLINDERS cylinders can address,
        // whatever clampToBootBoundary says.
        const uint64_t limit = uint64_t(sectorsPerTrack) * 255 * MAX_CYLINDERS;
        if (result > limit)
            result = limit;
        return;
    }
    uint64_t boundary;
    // Only 32 and 63 sectors per track have a boot boundary; with other values the size keeps just
    // the general cap applied above.
    if (sectorsPerTrack == 32)
        boundary = MAX_BOOT_BOUNDARY_32;
    else if (sectorsPerTrack == 63)
        boundary = MAX_BOOT_BOUNDARY_63;
    else
        return;
    if (result > boundary && clampToBootBoundary)
        result = boundary;
}

// Replaces the "not given" markers in place: 0 for n, an empty raid and 0xFFFF for g. Arguments
// that hold real values are left alone, so a caller can mix planned values with the present ones
// of this drive.
void LogicalDrive::resolveRaidGeometry(uint16_t &n, std::string &raid, uint16_t &g) {
    // The drive count comes from the data drives of the parent array. Without a parent, or with
    // one that is not an Array, n stays 0.
    if (n == 0 && HasParent()) {
        Core::DevicePtr parent = GetParent();
        const Array *array = dynamic_cast<const Array *>(parent.get());
        if (array != nullptr)
            n = uint16_t(array->getDataDriveMap().setBitCount());
    }
    if (raid.empty())
        raid = getAttributeAsString(LogicalDriveIds::ATTR_NAME_RAID);
    // The marker is 0xFFFF rather than 0 because 0 is a meaningful input: it says there are no
    // parity groups and must not be overwritten by the attribute.
    if (g == 0xFFFF) {
        g = 0;
        if (hasAttribute(LogicalDriveIds::ATTR_NAME_PARITY_GROUP_COUNT))
            g = Common::toInteger<unsigned short>(
                getAttributeAsString(LogicalDriveIds::ATTR_NAME_PARITY_GROUP_COUNT));
    }
}

// Gives the drives in one group. Mirrored levels count one copy only, so 8 drives of RAID 10 give
// 4 and 6 drives of RAID 10ADM give 2, whatever g was passed.
uint16_t LogicalDrive::groupDriveCountFor(uint16_t n, const std::string &raid, uint16_t g) {
    if (n != 0 && (is(raid, LogicalDriveIds::ATTR_VALUE_RAID_1) ||
                   is(raid, LogicalDriveIds::ATTR_VALUE_RAID_10))) {
        n = uint16_t(n / 2);
        g = 1;
    } else if (n != 0 && (is(raid, LogicalDriveIds::ATTR_VALUE_RAID_1ADM) ||
                          is(raid, LogicalDriveIds::ATTR_VALUE_RAID_10ADM))) {
        n = uint16_t(n / 3);
        g = 1;
    } else if (is(raid, LogicalDriveIds::ATTR_VALUE_RAID_0)) {
        g = 1;
    }
    // A missing group count gives 0 for RAID 50 and 60, which cannot be split without it, while
    // other levels then count as one group of n drives. For 12 drives of RAID 50 in 3 groups the
    // result is 4.
    if (is(raid, LogicalDriveIds::ATTR_VALUE_RAID_50) ||
        is(raid, LogicalDriveIds::ATTR_VALUE_RAID_60))
        return g == 0 ? 0 : uint16_t(n / g);
    return g == 0 ? n : uint16_t(n / g);
}

uint16_t LogicalDrive::groupDriveCount(uint16_t n, std::string raid, uint16_t g) {
    resolveRaidGeometry(n, raid, g);
    return groupDriveCountFor(n, raid, g);
}

// Applies the plain formula per level without checking that the drive count is allowed. Levels
// that have no branch here, RAID 4, 51 and 61 among them, give 0.
int LogicalDrive::dataDriveCountFor(uint16_t n, const std::string &raid, uint16_t g) {
    const int drives = n;
    const int groups = g;
    if (is(raid, LogicalDriveIds::ATTR_VALUE_RAID_0))
        return drives;
    if (is(raid, LogicalDriveIds::ATTR_VALUE_RAID_1) ||
        is(raid, LogicalDriveIds::ATTR_VALUE_RAID_10))
        return drives / 2;
    if (is(raid, LogicalDriveIds::ATTR_VALUE_RAID_5))
        return drives - 1;
    // The count is per parity group, unlike the total that checkRaidGeometry stores: 8 drives in 2
    // groups give (8 - 2) / 2 = 3 here and 8 - 2 = 6 there. The two cannot be swapped.
    if (is(raid, LogicalDriveIds::ATTR_VALUE_RAID_50) && groups != 0)
        return (drives - groups) / groups;
    if (is(raid, LogicalDriveIds::ATTR_VALUE_RAID_6))
        return drives - 2;
    if (is(raid, LogicalDriveIds::ATTR_VALUE_RAID_60) && groups != 0)
        return (drives - 2 * groups) / groups;
    if (is(raid, LogicalDriveIds::ATTR_VALUE_RAID_1ADM) ||
        is(raid, LogicalDriveIds::ATTR_VALUE_RAID_10ADM))
        return drives / 3;
    return 0;
}

int LogicalDrive::dataDriveCount(uint16_t n, std::string raid, uint16_t g) {
    resolveRaidGeometry(n, raid, g);
    return dataDriveCountFor(n, raid, g);
}

// Returns whether n drives in g groups can form the level, and stores the data drives of the whole
// logical drive. dataDrives is not written on every path, so callers must set it beforehand.
bool LogicalDrive::checkRaidGeometry(const std::string &raid, uint16_t n, uint16_t g,
                                     uint16_t &dataDrives) {
    if (is(raid, LogicalDriveIds::ATTR_VALUE_RAID_61)) {
        // Half the drives mirror the other half, and two drives' worth of the remaining half hold
        // parity: 8 drives give 8 / 2 - 2 = 2.
        dataDrives = uint16_t(n / 2 - 2);
        return n >= 8 && n % 2 == 0;
    }
    if (is(raid, LogicalDriveIds::ATTR_VALUE_RAID_60)) {
        // g >= 2 must be tested before the modulo and the division, since the short circuit keeps
        // a zero group count from dividing. Groups must be equal in size with at least 4 drives,
        // so 8 drives in 2 groups pass and give 8 - 4 = 4 data drives.
        const bool valid = n >= 8 && g >= 2 && n % g == 0 && n / g >= 4;
        if (valid)
            dataDrives = uint16_t(n - 2 * g);
        return valid;
    }
    if (is(raid, LogicalDriveIds::ATTR_VALUE_RAID_6)) {
        dataDrives = uint16_t(n - 2);
        return n >= 4;
    }
    if (is(raid, LogicalDriveIds::ATTR_VALUE_RAID_51)) {
        dataDrives = uint16_t(n / 2 - 1);
        return n >= 6 && n % 2 == 0;
    }
    if (is(raid, LogicalDriveIds::ATTR_VALUE_RAID_50)) {
        // Same order of tests as for RAID 60, with one parity drive per group: 6 drives in 2
        // groups of 3 give 4 data drives.
        const bool valid = n >= 6 && g >= 2 && n % g == 0 && n / g >= 3;
        if (valid)
            dataDrives = uint16_t(n - g);
        return valid;
    }
    if (is(raid, LogicalDriveIds::ATTR_VALUE_RAID_5) ||
        is(raid, LogicalDriveIds::ATTR_VALUE_RAID_4)) {
        dataDrives = uint16_t(n - 1);
        return n >= 3;
    }
    // The level is recognised but not accepted for any drive count, and dataDrives keeps the
    // caller's value.
    if (is(raid, LogicalDriveIds::ATTR_VALUE_RAID_1E))
        return false;
    if (is(raid, LogicalDriveIds::ATTR_VALUE_RAID_10)) {
        dataDrives = uint16_t(n / 2);
        return n >= 4 && n % 2 == 0;
    }
    if (is(raid, LogicalDriveIds::ATTR_VALUE_RAID_10ADM)) {
        dataDrives = uint16_t(n / 3);
        return n >= 6 && n % 3 == 0;
    }
    if (is(raid, LogicalDriveIds::ATTR_VALUE_RAID_1)) {
        dataDrives = uint16_t(n / 2);
        return n == 2;
    }
    if (is(raid, LogicalDriveIds::ATTR_VALUE_RAID_1ADM)) {
        dataDrives = uint16_t(n / 3);
        return n == 3;
    }
    if (is(raid, LogicalDriveIds::ATTR_VALUE_RAID_0)) {
        dataDrives = n;
        return n >= 1;
    }
    return false;
}

// Drops the verdict and returns whatever count was stored. The 0 set here is what comes back for
// unknown levels and for RAID 50 or 60 groups that do not divide properly.
uint16_t LogicalDrive::checkedDataDriveCountFor(uint16_t n, const std::string &raid, uint16_t g) {
    uint16_t dataDrives = 0;
    checkRaidGeometry(raid, n, g, dataDrives);
    return dataDrives;
}

uint16_t LogicalDrive::checkedDataDriveCount(uint16_t n, std::string raid, uint16_t g) {
    resolveRaidGeometry(n, raid, g);
    return checkedDataDriveCountFor(n, raid, g);
}

// Translates the mode bytes of a configuration record into the RAID texts the other methods
// compare against. Combinations it does not know give an empty string.
std::string LogicalDrive::toRaidValue(uint8_t faultTolerance, uint8_t distributionMode,
                                      uint16_t drivesConsumed) {
    // Mode 2: multiple-block-interleave distribution.
    const bool interleaved = distributionMode == 2;
    switch (faultTolerance) {
    case 0:
        return LogicalDriveIds::ATTR_VALUE_RAID_0;
    case 1:
        return LogicalDriveIds::ATTR_VALUE_RAID_4;
    case 2:
        // The same mode covers a pair and larger mirrors; only the number of consumed drives tells
        // them apart.
        return drivesConsumed == 1 ? LogicalDriveIds::ATTR_VALUE_RAID_1
                                   : LogicalDriveIds::ATTR_VALUE_RAID_10;
    case 3:
        return interleaved ? LogicalDriveIds::ATTR_VALUE_RAID_5
                           : LogicalDriveIds::ATTR_VALUE_RAID_50;
    case 4:
        return LogicalDriveIds::ATTR_VALUE_RAID_51;
    case 5:
        return interleaved ? LogicalDriveIds::ATTR_VALUE_RAID_6
                           : LogicalDriveIds::ATTR_VALUE_RAID_60;
    case 6:
        if (!interleaved)
            return std::string();
        return drivesConsumed <= 2 ? LogicalDriveIds::ATTR_VALUE_RAID_1ADM
                                   : LogicalDriveIds::ATTR_VALUE_RAID_10ADM;
    default:
        return std::string();
    }
}

// Decides from the raw record whether its data offset or the blocks used on each drive exceed
// Record::MAX_32_BIT. A geometry that yields no data drives gives false before anything is divided
// by that count.
bool LogicalDrive::needsExtendedAddressing(BMICDevice &transport,
                                           const Common::copy_ptr<unsigned char> &config) {
    const BoundedReader record = Record::view(config);
    auto member = [&record](size_t offset, size_t width) {
        return Record::hostValue(record, offset, width);
    };
    const uint16_t n = uint16_t(readPhysicalDriveMap<StructureMaps::DriveAssignment>(
                                    transport, record.data(), record.size())
                                    .setBitCount());
    const std::string raid = toRaidValue(uint8_t(member(Record::FAULT_TOLERANCE_MODE, 2) & 0xFF),
                                         uint8_t(member(Record::DATA_DISTRIBUTION_MODE, 1)),
                                         uint16_t(member(Record::DRIVES_CONSUMED, 2)));
    uint16_t dataDrives = 0;
    checkRaidGeometry(raid, n, uint16_t(member(Record::PARITY_GROUPS, 1)), dataDrives);
    if (dataDrives == 0)
        return false;

    const uint16_t cylinders = uint16_t(member(Record::MAX_CYLINDERS_FIELD, 2));
    // A cylinder count of 0xFFFF marks a size held in the 8-byte field instead. Otherwise the
    // product stays within 32 bits, as 255 * 255 * 65534 is 4,261,348,350.
    const uint64_t size =
        cylinders == 0xFFFF ? member(Record::BIG_BLOCKS, 8)
                            : uint64_t(uint32_t(member(Record::MAX_HEADS, 1)) *
                                       uint32_t(member(Record::SECTORS_PER_TRACK, 1)) * cylinders);

    // The blocks each drive holds, in whole strips; without a strip size the
    // record is judged by its data offset alone.
    const uint64_t strip = member(Record::DISTRIBUTION_BLOCKS, 2);
    uint64_t extent = 0;
    if (strip != 0) {
        // A row is one strip on every data drive. With a strip of 128 and 3 data drives, 1000
        // blocks hold 7 full strips, so a row is begun and the extent is (2 + 1) * 128 = 384. With
        // 800 blocks the 6 full strips fill 2 rows exactly, and the extent is 256 plus the 32 left
        // over.
        const uint64_t row = strip * dataDrives;
        if ((size / strip) % dataDrives != 0)
            extent = (size / row + 1) * strip;
        else
            extent = strip * (size / row) + size % strip;
    }
    return member(Record::EXTENDED_OFFSET_TO_DATA, 8) > Record::MAX_32_BIT ||
           extent > Record::MAX_32_BIT;
}

uint16_t LogicalDrive::maxParityStripeSize(Common::shared_ptr<Core::Device> device) {
    Core::DevicePtr controller = findOwningArrayController(device);
    if (controller.isNull())
        return DEFAULT_PARITY_STRIPE_SIZE;
    uint16_t largest = 0;
    const char *const names[] = {ControllerIds::ATTR_NAME_RAID_45_STRIPE_SIZE,
                                 ControllerIds::ATTR_NAME_RAID_6_STRIPE_SIZE};
    for (const char *name : names) {
        const Core::AttributeValue value = controller->getAttribute(name);
        // get gives a null pointer when the value is not an unsigned short, and such a value is
        // skipped. The pointer refers into value, so it must not outlive this pass of the loop.
        const unsigned short *size = value.get<unsigned short>();
        if (size != nullptr && *size > largest)
            largest = *size;
    }
    return largest == 0 ? DEFAULT_PARITY_STRIPE_SIZE : largest;
}

// Compares the memory of the owning controller with what the change of geometry needs. Without a
// controller the memory counts as 0, so only a need of 0 fits.
bool LogicalDrive::fitsExpansionMemory(uint16_t n, std::string raid, uint16_t g,
                                       uint64_t newStripeKB) {
    unsigned long current = 0;
    Common::parseInteger<unsigned long>(
        current, getAttributeAsString(LogicalDriveIds::ATTR_NAME_STRIPE_SIZE_KB));

    uint32_t memory = 0;
    Core::DevicePtr owner = findOwningArrayController(GetSharedThis());
    const ArrayController *controller = dynamic_cast<const ArrayController *>(owner.get());
    if (controller != nullptr)
        memory = controller->getExpansionMemorySize();

    uint64_t needed;
    // A new stripe size of 0 means the present one is kept; then one full stripe of the target
    // geometry is enough.
    if (newStripeKB == 0 || newStripeKB == current) {
        needed = uint64_t(current) * checkedDataDriveCount(n, raid, g);
    } else {
        // The three markers make resolveRaidGeometry supply the present geometry. The buffer must
        // hold whole stripes of both layouts: 256 KB on 3 data drives is 768, 512 KB on 4 is 2048,
        // and their least common multiple is 6144.
        const uint64_t before = uint64_t(current) * checkedDataDriveCount(0, std::string(), 0xFFFF);
        const uint64_t after = newStripeKB * checkedDataDriveCount(n, raid, g);
        needed = leastCommonMultiple(before, after);
    }
    return memory >= needed;
}

} // namespace Schema
