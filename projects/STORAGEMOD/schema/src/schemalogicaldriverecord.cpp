/*
 * Gives bounded access to the raw configuration record of a logical drive, with values and drive
 * maps read through the same length-limited view.
 */
#include "schemalogicaldriverecord.h"

#include "byteorder.h"
#include "drivemap.h"
#include "schemalogicaldrive.h"

namespace Schema {
namespace LogicalDriveRecord {

using Common::BoundedReader;

BoundedReader view(const Common::copy_ptr<unsigned char> &config) {
    return BoundedReader(config.get(), size_t(config.size()))
        .prefix(LogicalDrive::CONFIG_RECORD_SIZE);
}

// The value starts at 0, so a read that stores nothing yields 0, which callers cannot tell from a
// stored zero.
uint64_t hostValue(const BoundedReader &record, size_t offset, size_t width) {
    uint64_t value = 0;
    readHostOrder(record.data(), record.size(), offset, width, value);
    return value;
}

// The map takes its layout from the arguments first, then fills itself from the record.
PhysicalDriveMap readDriveMap(const BoundedReader &record, uint16_t maxPhysicalDrives,
                              size_t fixedMap, size_t extendedMapOffset) {
    PhysicalDriveMap map(maxPhysicalDrives, fixedMap, extendedMapOffset);
    map.readFrom(record);
    return map;
}

} // namespace LogicalDriveRecord
} // namespace Schema
