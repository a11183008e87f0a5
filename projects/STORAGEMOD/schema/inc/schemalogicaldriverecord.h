#ifndef VARDEX_STORAGEMOD_SCHEMALOGICALDRIVERECORD_H
#define VARDEX_STORAGEMOD_SCHEMALOGICALDRIVERECORD_H

#include <cstddef>
#include <cstdint>

#include "boundedreader.h"
#include "copyptr.h"
#include "drivemap.h"

namespace Schema {

// The logical drive configuration record as the geometry and configuration
// routines of Schema::LogicalDrive read and write it: held in host order as
// the sense command leaves it, except for the offsets of the extended maps.
namespace LogicalDriveRecord {

// The members of the record that these routines use.
enum : size_t {
    SIGNATURE = 0,                   // dwSignature
    DATA_DISTRIBUTION_MODE = 6,      // bDataDistributionMode
    ASSIGNED_DRIVES = 10,            // wAssignedDrives
    FAULT_TOLERANCE_MODE = 12,       // wFaultToleranceMode
    DRIVES_CONSUMED = 14,            // wDrivesConsumedForFaultTolerance
    BIG_BLOCKS = 16,                 // qwBigBlocksInLogicalDrive
    BLOCK_SIZE = 24,                 // wBlockSize
    MORE_UNIT_FLAGS = 26,            // bMoreUnitFlags
    FAST_PARITY_INITIALIZATION = 28, // bFastParityInitialization
    PARITY_GROUPS = 29,              // bNumberOfParityGroups
    MAX_CYLINDERS_FIELD = 30,        // logicalDriveParamTable.wMaxCylinders
    MAX_HEADS = 32,                  // logicalDriveParamTable.bMaxHeads
    SECTORS_PER_TRACK = 44,          // logicalDriveParamTable.bSectorsPerTrack
    DISTRIBUTION_BLOCKS = 50,        // wDistributionBlocks
    CONFIGURATION_FLAGS = 57,        // bConfigurationFlags
    DATA_OFFSET = 66,                // dwDataOffset
    BLOCKS_PER_DRIVE = 78,           // dwBlocksPerDrive
    CONFIG_MOD_MAJOR_VERSION = 82,   // bOstraScratchPadConfigModMajorVer
    GUI_MAJOR_VERSION = 84,          // bOstraScratchPadGUIMajorVer
    GUI_MINOR_VERSION = 85,          // bOstraScratchPadGUIMinorVer
    GUI_OPTIONS = 86,                // bOstraScratchPadGUIOptions
    LOGICAL_DRIVE_PROPERTY = 87,     // bOstraScratchPadLogicalDriveProperty
    VOLUME_ALIGN_EXPONENT = 88,      // bOstraScratchPadVolumeAlignExponent
    BIG_DRIVE_MAP = 98,              // pbBigDriveAssignmentMap
    BIG_SPARE_MAP = 114,             // pbBigSpareAssignmentMap
    EXTENDED_OFFSET_TO_DATA = 234,   // qwExtendedOffsetToData
    EXTENDED_BLOCKS_PER_DRIVE = 242, // qwExtendedBlocksPerDrive
    EXTENDED_DRIVE_MAP_OFFSET = 250, // wOffsetToExtendedDriveAssignmentMap
    EXTENDED_SPARE_MAP_OFFSET = 252, // wOffsetToExtendedSpareAssignmentMap
    LU_CACHE_WRITE_POLICY = 274,     // bLUCacheWritePolicy

    // The fixed drive maps: 16 bytes, 128 drives.
    BIG_MAP_LENGTH = 16,
    BIG_MAP_DRIVES = 128,
};

// The largest value of the 32-bit counts; the 64-bit member stands in for it.
const uint64_t MAX_32_BIT = 0xFFFFFFFFull;

// The record as far as its LogicalDrive::CONFIG_RECORD_SIZE bytes reach.
Common::BoundedReader view(const Common::copy_ptr<unsigned char> &config);

// A member of width bytes (1 to 8) in host order; 0 when it does not lie
// inside the record.
uint64_t hostValue(const Common::BoundedReader &record, size_t offset, size_t width);

// One of a record's drive maps, sized for the controller (16 bytes up to 128
// physical drives, (maximum + 7) / 8 above that): the fixed map at fixedMap up
// to 128 physical drives, above that the extended map at the offset held in
// extendedMapOffset (a little-endian member the sense command does not
// convert). An extended map that does not lie inside the record, or an
// offset of 0 (no extended map), reads as empty. The record may be of any
// structure that places its maps so (configuration and status records).
PhysicalDriveMap readDriveMap(const Common::BoundedReader &record, uint16_t maxPhysicalDrives,
                              size_t fixedMap, size_t extendedMapOffset);

} // namespace LogicalDriveRecord
} // namespace Schema

#endif
