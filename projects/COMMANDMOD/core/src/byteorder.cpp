/*
 * Converts fixed-layout controller replies between the little-endian order they arrive in and the
 * order of the host, and reads or writes single values in host order. Tables of offset, width,
 * count and stride describe the multi-byte members of each structure; named layouts bundle the
 * tables, and callers reach them directly, by name or through the full list. convertByteOrder
 * walks such a table, while convertPmsRecord works out its positions from the version stored in
 * the record. A buffer has to be converted before its members are read with readHostOrder. All of
 * this depends on one process-wide host order setting, and on a little-endian host the conversions
 * change nothing.
 */
#include "byteorder.h"

#include "lcngordr.h"

#include <cstring>

namespace {

// Shared by conversions, reads and writes alike. Changing it between converting a buffer and
// reading from it makes the read assemble the bytes in the wrong order.
ConverterHostOrder s_hostOrder = CONVERTER_HOST_DETECTED;

// Brings one value of width bytes at p from little-endian to host order (and
// back: the conversion is its own inverse).
void convertValue(unsigned char *p, size_t width) {
    // On a little-endian host the data already has the right order, so every conversion ends here.
    if (converterHostIsLittleEndian())
        return;
    // Swaps the outer bytes inwards, so 78 56 34 12 becomes 12 34 56 78 after two steps. Working
    // byte by byte also means that p needs no alignment, which the packed structures below do not
    // give.
    for (size_t i = 0; i < width / 2; ++i) {
        unsigned char byte = p[i];
        p[i] = p[width - 1 - i];
        p[width - 1 - i] = byte;
    }
}

// The order of the two tests matters: once offset <= length holds, length - offset can't wrap
// below zero. The sum offset + width is avoided because it could overflow. With length 512, offset
// 510 and width 4, only 2 bytes are left and the answer is false.
bool inside(uint64_t offset, size_t width, size_t length) {
    return offset <= length && width <= length - offset;
}

// count elements of width bytes from offset, stride apart, as far as the buffer goes.
void convertRun(unsigned char *buffer, size_t length, uint64_t offset, size_t width, uint64_t count,
                uint64_t stride) {
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t at = offset + i * stride;
        // An element that is cut off by the end of the buffer stays unswapped as a whole. Later
        // elements lie further out, so the run can stop. With length 0 this returns before buffer
        // is used, which is what lets convertPmsRecord accept a null record.
        if (!inside(at, width, length))
            return;
        convertValue(buffer + at, width);
    }
}

// A 32-bit value of the (converted) buffer in host order; 0 outside the buffer.
uint32_t readHost32(const unsigned char *buffer, size_t length, uint64_t offset) {
    uint64_t value = 0;
    // The 64-bit offset is compared with length before the cast; where size_t has 32 bits, an
    // offset such as 0x100000004 would otherwise be cut to 4 and read the wrong field.
    if (offset > length || !readHostOrder(buffer, length, size_t(offset), 4, value))
        return 0;
    return uint32_t(value);
}

// Each row is offset, width, number of elements and distance between elements; a single value has
// count 1. Offsets are bytes from the start of the structure and often unaligned, such as 45 or
// 49. Bytes that no row covers stay as they arrived, so a multi-byte member missing here would
// remain little-endian on a big-endian host. Rows must not overlap, because a byte range swapped
// twice is back in its old order.
const ByteOrderMember IDENTIFY_CONTROLLER_BYTE_ORDER[] = {
    {1, 4, 1, 4},   // dwConfigurationSignature
    {18, 4, 1, 4},  // dwDrivePresentMap
    {22, 4, 1, 4},  // dwExternalDriveMap
    {26, 4, 1, 4},  // dwBoardID
    {31, 4, 1, 4},  // dwNonDiskMap
    {45, 4, 1, 4},  // dwMaximumBlocks
    {49, 4, 1, 4},  // dwControllerClock
    {102, 2, 1, 2}, // wTaskFlags
    {143, 2, 1, 2}, // wTotalAvailableMemorySize
    {158, 2, 1, 2}, // wMaximumPhysicalDrivesPerLogicalUnit
    {272, 2, 1, 2}, // wHostInitializationCode
    {274, 2, 1, 2}, // wNeskoImageSize
    {280, 2, 1, 2}, // wOptionRomFWBuild
};

// Width must match the member exactly: the two 4-byte rows swapped as pairs of 2-byte values would
// keep their halves in the wrong order.
const ByteOrderMember CONTROLLER_PARAMETERS_MEMBERS[] = {
    {3, 2, 1, 2},   // wParityStripes
    {6, 2, 1, 2},   // wQueueDepth
    {8, 2, 1, 2},   // wElevatorTrend
    {116, 4, 1, 4}, // dwOSSpecific
    {132, 4, 1, 4}, // dwMaxCoalesceDelay
};

// The member at 211 starts on an odd offset and takes 4 bytes, 211 to 214.
const ByteOrderMember CACHE_CONFIG_STATUS_MEMBERS[] = {
    {0, 4, 1, 4},   // dwCacheDisabledMap
    {4, 2, 1, 2},   // wReadCacheSize
    {6, 2, 1, 2},   // wWriteCacheSize
    {28, 4, 1, 4},  // dwMoreCacheConfigFlags
    {32, 4, 1, 4},  // dwStatus
    {36, 2, 1, 2},  // wCacheDisableCode
    {38, 2, 1, 2},  // wTotalMemorySize
    {40, 2, 1, 2},  // wBatteryCount
    {42, 2, 1, 2},  // wBatteryStatus
    {44, 2, 1, 2},  // wParityReadErrors
    {46, 2, 1, 2},  // wParityWriteErrors
    {208, 2, 1, 2}, // wFailedBatteries
    {211, 4, 1, 4}, // dwCacheFailureMap
    {218, 2, 1, 2}, // wNonBatteryBackedMemorySize
    {222, 2, 1, 2}, // wTotalAvailableMemorySize
};

const ByteOrderMember SENSE_BUS_PARAMETERS_MEMBERS[] = {
    {128, 2, 1, 2}, // wConnectionFlags
};

const ByteOrderMember SENSE_EXPANSION_ABILITY_MEMBERS[] = {
    {0, 4, 1, 4}, // dwSupportFlags
    {4, 4, 1, 4}, // dwExpansionMemorySize
};

const ByteOrderMember MAINTENANCE_OPERATION_MEMBERS[] = {
    {0, 4, 1, 4}, // dwDuration
    {4, 4, 1, 4}, // dwElapsed
};

const ByteOrderMember SURFACE_STATUS_MEMBERS[] = {
    {0, 2, 1, 2},   // wCurrentDrive
    {100, 2, 1, 2}, // wSurfaceDelay
};

const ByteOrderMember MNP_STATUS_MEMBERS[] = {
    {0, 2, 1, 2}, // wCurrentDrive
    {2, 2, 1, 2}, // wTimerRemaining
    {4, 2, 1, 2}, // wMNPDelay
};

// The first 68 bytes and the gap from 190 to 197 have no row and are left as they are. Members
// marked qw are swapped as one 8-byte unit; two 4-byte swaps would leave the high and low halves
// exchanged.
const ByteOrderMember SENSE_MNP_STATISTICS_MEMBERS[] = {
    {68, 4, 1, 4},  // dwReferenceTime
    {72, 8, 1, 8},  // qwSectorsRead
    {80, 4, 1, 4},  // dwReadErrorsHard
    {84, 4, 1, 4},  // dwReadErrorsRetryRecovered
    {88, 8, 1, 8},  // qwReadErrorsECCCorrected
    {96, 8, 1, 8},  // qwSectorsWritten
    {104, 4, 1, 4}, // dwWriteErrorsHard
    {108, 4, 1, 4}, // dwWriteErrorsRetryRecovered
    {112, 8, 1, 8}, // qwSeekCount
    {120, 8, 1, 8}, // qwSeekErrors
    {128, 4, 1, 4}, // dwSpinCycles
    {132, 2, 1, 2}, // wSpinUpTime
    {134, 2, 1, 2}, // wPerformanceTest1
    {136, 2, 1, 2}, // wPerformanceTest2
    {138, 2, 1, 2}, // wPerformanceTest3
    {140, 2, 1, 2}, // wPerformanceTest4
    {142, 4, 1, 4}, // dwReallocationSectors
    {146, 4, 1, 4}, // dwReallocatedSectors
    {150, 2, 1, 2}, // wDRQTimeOuts
    {152, 2, 1, 2}, // wOtherTimeOuts
    {154, 2, 1, 2}, // wDriveRebuildCount
    {156, 2, 1, 2}, // wSpinRetries
    {158, 2, 1, 2}, // wRecoversFailedRead
    {160, 2, 1, 2}, // wRecoversFailedWrite
    {162, 2, 1, 2}, // wFormatErrors
    {164, 2, 1, 2}, // wSelfTestFailures
    {166, 4, 1, 4}, // dwNotReadyFailures
    {170, 4, 1, 4}, // dwRemapAbortFailures
    {174, 4, 1, 4}, // dwIRQDeglitchCount
    {178, 4, 1, 4}, // dwBusFaults
    {182, 4, 1, 4}, // dwHotPlugCount
    {186, 2, 1, 2}, // wTrackRewriteErrors
    {188, 2, 1, 2}, // wWriteErrorsAfterRemap
    {198, 2, 1, 2}, // wMediaFailures
    {200, 2, 1, 2}, // wHardwareErrors
    {202, 2, 1, 2}, // wAbortedCommandFailures
    {204, 2, 1, 2}, // wSpinUpFailures
    {206, 2, 1, 2}, // wBadTargetCount
    {208, 4, 1, 4}, // dwPredictiveFailureErrors
};

// The rows with count 64 step through an array of 20-byte entries, one row for each member of the
// entry. For dwBlock the elements are at 16, 36, 56 and so on up to 16 + 63 * 20 = 1276. A change
// of the entry size has to be made in the stride of all three rows and in the offset of the member
// that follows the array.
const ByteOrderMember SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG_MEMBERS[] = {
    {1, 2, 1, 2},    // wEntryCount
    {4, 4, 1, 4},    // dwErrorsLogged
    {16, 4, 64, 20}, // PhysicalDriveErrorLogEntries[0..63].dwBlock
    {20, 4, 64, 20}, // PhysicalDriveErrorLogEntries[0..63].dwReferenceTime
    {24, 2, 64, 20}, // PhysicalDriveErrorLogEntries[0..63].wAdditionalInformation
    {1288, 4, 1, 4}, // dwReferenceTime
};

// The three sense values are 266 bytes apart: 8, 274 and 540.
const ByteOrderMember PASS_THROUGH_SPECIAL_INQUIRY_MEMBERS[] = {
    {0, 4, 1, 4},   // dwNumberInquiryCommands
    {8, 4, 1, 4},   // dwInquirySenseInfo
    {274, 4, 1, 4}, // dwDeviceInformationPageSenseInfo
    {540, 4, 1, 4}, // dwVendorInquiryPageSenseInfo
};

// The 8-byte members at 122 and 130 are adjacent but separate values, so each has its own row and
// is reversed within its own 8 bytes.
const ByteOrderMember PHYSICAL_DRIVE_STATUS_MEMBERS[] = {
    {2, 2, 1, 2},    // wLogicalBlockSize
    {4, 4, 1, 4},    // dwTotalBlocks
    {8, 4, 1, 4},    // dwReservedBlocks
    {108, 4, 1, 4},  // dwSpiSpeedRules
    {116, 4, 1, 4},  // dwRPM
    {122, 8, 1, 8},  // qwBIGTotalBlockCount
    {130, 8, 1, 8},  // qwRISStartingLBA
    {138, 4, 1, 4},  // dwRISSize
    {194, 2, 1, 2},  // wPHYCount
    {1796, 2, 1, 2}, // wCurrentQDepthLimit
    {1858, 2, 1, 2}, // wPowerOnHours
    {1860, 2, 1, 2}, // wPercentEnduranceUsed
};

const ByteOrderMember FAIL_PHYSICAL_DRIVE_OPERATION_MEMBERS[] = {
    {0, 2, 1, 2}, // wPhysicalDrive
};

const ByteOrderMember LOGICAL_DRIVE_STATUS_MEMBERS[] = {
    {1, 4, 1, 4},   // dwDriveFailureMap
    {421, 4, 1, 4}, // dwBlocksLeftToRecover
    {490, 4, 1, 4}, // dwReplacementDriveMap
    {494, 4, 1, 4}, // dwActiveSpareMap
    {531, 4, 1, 4}, // dwReplacedMarkedOKMap
    {988, 8, 1, 8}, // qwBigBlocksLeftToRecover
    {996, 2, 1, 2}, // wNeverAccessedLBAZonesMap
    {998, 2, 1, 2}, // wUnwrittenLBAZonesMap
};

// The rows from 6 to 18 belong to the first element of logicalDriveParamTable. Their widths and
// spacing leave single bytes between them, for instance bytes 8 to 10, which need no swap.
const ByteOrderMember IDENTIFY_LOGICAL_DRIVE_MEMBERS[] = {
    {0, 2, 1, 2},  // wBlockSize
    {2, 4, 1, 4},  // dwBlocksOnVolume
    {6, 2, 1, 2},  // logicalDriveParamTable[0].wMaxCylinders
    {11, 2, 1, 2}, // logicalDriveParamTable[0].wPreCompCylinder
    {15, 2, 1, 2}, // logicalDriveParamTable[0].wMaxPhysicalCylinders
    {18, 2, 1, 2}, // logicalDriveParamTable[0].wLandingZone
    {26, 4, 1, 4}, // dwVolumeIdentifier
    {94, 8, 1, 8}, // qwBigBlocksInLogicalDrive
};

// Holds the same parameter table as IDENTIFY_LOGICAL_DRIVE, 24 bytes further on: 6, 11, 15 and 18
// there are 30, 35, 39 and 42 here. A change to one set of rows probably concerns the other too.
const ByteOrderMember LOGICAL_DRIVE_CONFIG_MEMBERS[] = {
    {0, 4, 1, 4},   // dwSignature
    {4, 2, 1, 2},   // wCPCPort
    {8, 2, 1, 2},   // wPhysicalDrives
    {10, 2, 1, 2},  // wAssignedDrives
    {12, 2, 1, 2},  // wFaultToleranceMode
    {14, 2, 1, 2},  // wDrivesConsumedForFaultTolerance
    {16, 8, 1, 8},  // qwBigBlocksInLogicalDrive
    {24, 2, 1, 2},  // wBlockSize
    {30, 2, 1, 2},  // logicalDriveParamTable[0].wMaxCylinders
    {35, 2, 1, 2},  // logicalDriveParamTable[0].wPreCompCylinder
    {39, 2, 1, 2},  // logicalDriveParamTable[0].wMaxPhysicalCylinders
    {42, 2, 1, 2},  // logicalDriveParamTable[0].wLandingZone
    {46, 4, 1, 4},  // dwDriveAssignmentMap
    {50, 2, 1, 2},  // wDistributionBlocks
    {52, 4, 1, 4},  // dwSpareAssignmentMap
    {62, 2, 1, 2},  // wOS
    {66, 4, 1, 4},  // dwDataOffset
    {74, 4, 1, 4},  // dwBlocksOnVolume
    {78, 4, 1, 4},  // dwBlocksPerDrive
    {234, 8, 1, 8}, // qwExtendedOffsetToData
    {242, 8, 1, 8}, // qwExtendedBlocksPerDrive
};

// The rows cover bytes 0 to 85 without a gap, 43 values of 2 bytes. Counters that also appear in
// SENSE_MNP_STATISTICS can be wider there, for instance hard read errors with 4 bytes at 80
// against 2 bytes at 10 here, so the tables are not interchangeable.
const ByteOrderMember MNP_PARAMETER_CONTROL_MEMBERS[] = {
    {0, 2, 1, 2},  // wSerialNumber
    {2, 2, 1, 2},  // wFirmwareRevision
    {4, 2, 1, 2},  // wProductRevision
    {6, 2, 1, 2},  // wReferenceTime
    {8, 2, 1, 2},  // wSectorsRead
    {10, 2, 1, 2}, // wReadErrorsHard
    {12, 2, 1, 2}, // wReadErrorsRetryRecovered
    {14, 2, 1, 2}, // wReadErrorsECCCorrected
    {16, 2, 1, 2}, // wSectorsWritten
    {18, 2, 1, 2}, // wWriteErrorsHard
    {20, 2, 1, 2}, // wWriteErrorsRetryRecovered
    {22, 2, 1, 2}, // wSeekCount
    {24, 2, 1, 2}, // wSeekErrors
    {26, 2, 1, 2}, // wSpinCycles
    {28, 2, 1, 2}, // wSpinUpTime
    {30, 2, 1, 2}, // wPerformanceTest1
    {32, 2, 1, 2}, // wPerformanceTest2
    {34, 2, 1, 2}, // wPerformanceTest3
    {36, 2, 1, 2}, // wPerformanceTest4
    {38, 2, 1, 2}, // wReallocationSects
    {40, 2, 1, 2}, // wReallocatedSects
    {42, 2, 1, 2}, // wDRQTimeouts
    {44, 2, 1, 2}, // wOtherTimeouts
    {46, 2, 1, 2}, // wDriveRebuildCount
    {48, 2, 1, 2}, // wSpinRetries
    {50, 2, 1, 2}, // wRecoversFailedRead
    {52, 2, 1, 2}, // wRecoversFailedWrite
    {54, 2, 1, 2}, // wFormatErrors
    {56, 2, 1, 2}, // wSelfTestFailures
    {58, 2, 1, 2}, // wNotReadyFailures
    {60, 2, 1, 2}, // wRemapAbortFailures
    {62, 2, 1, 2}, // wIRQDeglitchCount
    {64, 2, 1, 2}, // wBusFaults
    {66, 2, 1, 2}, // wHotPlugCount
    {68, 2, 1, 2}, // wTrackRewriteErrors
    {70, 2, 1, 2}, // wWriteErrorsAfterRemap
    {72, 2, 1, 2}, // wBackgroundFirmwareRevision
    {74, 2, 1, 2}, // wMediaFailures
    {76, 2, 1, 2}, // wHardwareErrors
    {78, 2, 1, 2}, // wAbortedCommandFailures
    {80, 2, 1, 2}, // wSpinUpFailures
    {82, 2, 1, 2}, // wBadTargetCount
    {84, 2, 1, 2}, // wPredictiveFailureErrors
};

// Resembles SENSE_MNP_STATISTICS in its member names but not in its offsets, and it starts with a
// 2-byte flag word. That word puts the 4-byte and 8-byte members that follow on offsets such as 2,
// 6 and 14.
const ByteOrderMember SENSE_MNP_THRESHOLDS_MEMBERS[] = {
    {0, 2, 1, 2},   // wThresholdFlags
    {2, 4, 1, 4},   // dwReferenceTime
    {6, 4, 1, 4},   // dwReadErrorsHard
    {10, 4, 1, 4},  // dwReadErrorsRetryRecovered
    {14, 8, 1, 8},  // qwReadErrorsECCCorrected
    {22, 4, 1, 4},  // dwWriteErrorsHard
    {26, 4, 1, 4},  // dwWriteErrorsRetryRecovered
    {30, 8, 1, 8},  // qwSeekErrors
    {38, 4, 1, 4},  // dwSpinCycles
    {42, 2, 1, 2},  // wSpinUpTime
    {44, 2, 1, 2},  // wPerformanceTest1
    {46, 2, 1, 2},  // wPerformanceTest2
    {48, 2, 1, 2},  // wPerformanceTest3
    {50, 2, 1, 2},  // wPerformanceTest4
    {52, 4, 1, 4},  // dwReallocatedSectors
    {56, 2, 1, 2},  // wDRQTimeouts
    {58, 2, 1, 2},  // wOtherTimeOuts
    {60, 2, 1, 2},  // wDriveRebuildCount
    {62, 2, 1, 2},  // wSpinRetries
    {64, 2, 1, 2},  // wRecoversFailedRead
    {66, 2, 1, 2},  // wRecoversFailedWrite
    {68, 2, 1, 2},  // wFormatErrors
    {70, 2, 1, 2},  // wSelfTestFailures
    {72, 4, 1, 4},  // dwNotReadyFailures
    {76, 4, 1, 4},  // dwRemapAbortFailures
    {80, 4, 1, 4},  // dwIRQDeglitchCount
    {84, 4, 1, 4},  // dwBusFaults
    {88, 4, 1, 4},  // dwHotPlugCount
    {92, 2, 1, 2},  // wTrackRewriteErrors
    {94, 2, 1, 2},  // wWriteErrorsAfterRemap
    {96, 2, 1, 2},  // wMediaFailures
    {98, 2, 1, 2},  // wHardwareErrors
    {100, 2, 1, 2}, // wAbortedCommandFailures
    {102, 2, 1, 2}, // wSpinUpFailures
    {104, 2, 1, 2}, // wBadTargetCount
    {106, 4, 1, 4}, // dwMaxPredictiveFailureErrors
};

const ByteOrderMember REDUNDANT_CONTROLLER_PARAMETERS_MEMBERS[] = {
    {4, 4, 1, 4},   // dwRedundantWarningCodes
    {10, 2, 1, 2},  // wLinked16bitIOAddress
    {12, 4, 1, 4},  // dwLinkedMemoryAddress
    {116, 4, 1, 4}, // dwLinked32bitIOAddress
};

} // namespace

namespace ByteOrderLayouts {

// The member count comes from sizeof, so a row added to a table is picked up without a change
// here. The number after the name does not bound a conversion: convertByteOrder checks against the
// length its caller passes.
const ByteOrderLayout IDENTIFY_CONTROLLER = {
    "IDENTIFY_CONTROLLER", 1024, IDENTIFY_CONTROLLER_BYTE_ORDER,
    sizeof(IDENTIFY_CONTROLLER_BYTE_ORDER) / sizeof(IDENTIFY_CONTROLLER_BYTE_ORDER[0])};
const ByteOrderLayout CONTROLLER_PARAMETERS = {
    "CONTROLLER_PARAMETERS", 512, CONTROLLER_PARAMETERS_MEMBERS,
    sizeof(CONTROLLER_PARAMETERS_MEMBERS) / sizeof(CONTROLLER_PARAMETERS_MEMBERS[0])};
const ByteOrderLayout CACHE_CONFIG_STATUS = {
    "CACHE_CONFIG_STATUS", 512, CACHE_CONFIG_STATUS_MEMBERS,
    sizeof(CACHE_CONFIG_STATUS_MEMBERS) / sizeof(CACHE_CONFIG_STATUS_MEMBERS[0])};
const ByteOrderLayout SENSE_BUS_PARAMETERS = {
    "SENSE_BUS_PARAMETERS", 1536, SENSE_BUS_PARAMETERS_MEMBERS,
    sizeof(SENSE_BUS_PARAMETERS_MEMBERS) / sizeof(SENSE_BUS_PARAMETERS_MEMBERS[0])};
const ByteOrderLayout SENSE_EXPANSION_ABILITY = {
    "SENSE_EXPANSION_ABILITY", 512, SENSE_EXPANSION_ABILITY_MEMBERS,
    sizeof(SENSE_EXPANSION_ABILITY_MEMBERS) / sizeof(SENSE_EXPANSION_ABILITY_MEMBERS[0])};
const ByteOrderLayout MAINTENANCE_OPERATION = {
    "MAINTENANCE_OPERATION", 512, MAINTENANCE_OPERATION_MEMBERS,
    sizeof(MAINTENANCE_OPERATION_MEMBERS) / sizeof(MAINTENANCE_OPERATION_MEMBERS[0])};
const ByteOrderLayout SURFACE_STATUS = {"SURFACE_STATUS", 7168, SURFACE_STATUS_MEMBERS,
                                        sizeof(SURFACE_STATUS_MEMBERS) /
                                            sizeof(SURFACE_STATUS_MEMBERS[0])};
const ByteOrderLayout MNP_STATUS = {"MNP_STATUS", 16, MNP_STATUS_MEMBERS,
                                    sizeof(MNP_STATUS_MEMBERS) / sizeof(MNP_STATUS_MEMBERS[0])};
const ByteOrderLayout SENSE_MNP_STATISTICS = {
    "SENSE_MNP_STATISTICS", 512, SENSE_MNP_STATISTICS_MEMBERS,
    sizeof(SENSE_MNP_STATISTICS_MEMBERS) / sizeof(SENSE_MNP_STATISTICS_MEMBERS[0])};
const ByteOrderLayout SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG = {
    "SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG", 1536, SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG_MEMBERS,
    sizeof(SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG_MEMBERS) /
        sizeof(SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG_MEMBERS[0])};
const ByteOrderLayout PASS_THROUGH_SPECIAL_INQUIRY = {
    "PASS_THROUGH_SPECIAL_INQUIRY", 802, PASS_THROUGH_SPECIAL_INQUIRY_MEMBERS,
    sizeof(PASS_THROUGH_SPECIAL_INQUIRY_MEMBERS) / sizeof(PASS_THROUGH_SPECIAL_INQUIRY_MEMBERS[0])};
const ByteOrderLayout PHYSICAL_DRIVE_STATUS = {
    "PHYSICAL_DRIVE_STATUS", 3072, PHYSICAL_DRIVE_STATUS_MEMBERS,
    sizeof(PHYSICAL_DRIVE_STATUS_MEMBERS) / sizeof(PHYSICAL_DRIVE_STATUS_MEMBERS[0])};
const ByteOrderLayout FAIL_PHYSICAL_DRIVE_OPERATION = {
    "FAIL_PHYSICAL_DRIVE_OPERATION", 512, FAIL_PHYSICAL_DRIVE_OPERATION_MEMBERS,
    sizeof(FAIL_PHYSICAL_DRIVE_OPERATION_MEMBERS) /
        sizeof(FAIL_PHYSICAL_DRIVE_OPERATION_MEMBERS[0])};
const ByteOrderLayout LOGICAL_DRIVE_STATUS = {
    "LOGICAL_DRIVE_STATUS", 3584, LOGICAL_DRIVE_STATUS_MEMBERS,
    sizeof(LOGICAL_DRIVE_STATUS_MEMBERS) / sizeof(LOGICAL_DRIVE_STATUS_MEMBERS[0])};
const ByteOrderLayout IDENTIFY_LOGICAL_DRIVE = {
    "IDENTIFY_LOGICAL_DRIVE", 512, IDENTIFY_LOGICAL_DRIVE_MEMBERS,
    sizeof(IDENTIFY_LOGICAL_DRIVE_MEMBERS) / sizeof(IDENTIFY_LOGICAL_DRIVE_MEMBERS[0])};
const ByteOrderLayout LOGICAL_DRIVE_CONFIG = {
    "LOGICAL_DRIVE_CONFIG", 1024, LOGICAL_DRIVE_CONFIG_MEMBERS,
    sizeof(LOGICAL_DRIVE_CONFIG_MEMBERS) / sizeof(LOGICAL_DRIVE_CONFIG_MEMBERS[0])};
const ByteOrderLayout MNP_PARAMETER_CONTROL = {
    "MNP_PARAMETER_CONTROL", 128, MNP_PARAMETER_CONTROL_MEMBERS,
    sizeof(MNP_PARAMETER_CONTROL_MEMBERS) / sizeof(MNP_PARAMETER_CONTROL_MEMBERS[0])};
const ByteOrderLayout SENSE_MNP_THRESHOLDS = {
    "SENSE_MNP_THRESHOLDS", 160, SENSE_MNP_THRESHOLDS_MEMBERS,
    sizeof(SENSE_MNP_THRESHOLDS_MEMBERS) / sizeof(SENSE_MNP_THRESHOLDS_MEMBERS[0])};
const ByteOrderLayout REDUNDANT_CONTROLLER_PARAMETERS = {
    "REDUNDANT_CONTROLLER_PARAMETERS", 512, REDUNDANT_CONTROLLER_PARAMETERS_MEMBERS,
    sizeof(REDUNDANT_CONTROLLER_PARAMETERS_MEMBERS) /
        sizeof(REDUNDANT_CONTROLLER_PARAMETERS_MEMBERS[0])};

} // namespace ByteOrderLayouts

namespace {

// Lookup by name and the full list see just the layouts entered here. A new layout that is left
// out still works when used directly, but findByteOrderLayout returns null for its name.
const ByteOrderLayout *const ALL_LAYOUTS[] = {
    &ByteOrderLayouts::IDENTIFY_CONTROLLER,
    &ByteOrderLayouts::CONTROLLER_PARAMETERS,
    &ByteOrderLayouts::CACHE_CONFIG_STATUS,
    &ByteOrderLayouts::SENSE_BUS_PARAMETERS,
    &ByteOrderLayouts::SENSE_EXPANSION_ABILITY,
    &ByteOrderLayouts::MAINTENANCE_OPERATION,
    &ByteOrderLayouts::SURFACE_STATUS,
    &ByteOrderLayouts::MNP_STATUS,
    &ByteOrderLayouts::SENSE_MNP_STATISTICS,
    &ByteOrderLayouts::SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG,
    &ByteOrderLayouts::PASS_THROUGH_SPECIAL_INQUIRY,
    &ByteOrderLayouts::PHYSICAL_DRIVE_STATUS,
    &ByteOrderLayouts::FAIL_PHYSICAL_DRIVE_OPERATION,
    &ByteOrderLayouts::LOGICAL_DRIVE_STATUS,
    &ByteOrderLayouts::IDENTIFY_LOGICAL_DRIVE,
    &ByteOrderLayouts::LOGICAL_DRIVE_CONFIG,
    &ByteOrderLayouts::MNP_PARAMETER_CONTROL,
    &ByteOrderLayouts::SENSE_MNP_THRESHOLDS,
    &ByteOrderLayouts::REDUNDANT_CONTROLLER_PARAMETERS,
};

// "PMS_RECORD" header members by the structure version that brings them.
enum : uint32_t {
    // Lies within the first seven values of the record, which are converted whatever the version
    // is; that makes it readable before the version is known.
    PMS_STRUCTURE_VERSION = 4,
    PMS_OFFSET_TO_VOLUME_DATA = 80,
    PMS_OFFSET_TO_PHYSICAL_DATA = 84,
    // Start of the volume entries when the record's own offsets are not used.
    PMS_DEFAULT_VOLUME_DATA = 88,
    // Distance between physical entries in every version; versions differ just in how many leading
    // bytes of the entry are converted.
    PMS_PHYSICAL_ENTRY_SIZE = 52
};

} // namespace

ByteOrderLayoutList allByteOrderLayouts() {
    return ByteOrderLayoutList{ALL_LAYOUTS, sizeof(ALL_LAYOUTS) / sizeof(ALL_LAYOUTS[0])};
}

// Compares the names one by one, exactly and with regard to case. Returns null for an unknown
// name, so callers have to test the result before they pass it on as a reference.
const ByteOrderLayout *findByteOrderLayout(const std::string &name) {
    for (const ByteOrderLayout *layout : allByteOrderLayouts())
        if (name == layout->name)
            return layout;
    return nullptr;
}

// Swaps in place each listed member that fits in length; members beyond the end of a short buffer
// are skipped, and there is no sign of it to the caller. A second call on the same buffer undoes
// the first on a big-endian host, so each buffer must be converted exactly once per direction.
void convertByteOrder(const ByteOrderLayout &layout, unsigned char *buffer, size_t length,
                      int direction) {
    // Both directions swap the same members the same way.
    (void)direction;
    if (buffer == nullptr)
        return;
    for (size_t i = 0; i < layout.memberCount; ++i) {
        const ByteOrderMember &member = layout.members[i];
        convertRun(buffer, length, member.offset, member.width, member.count, member.stride);
    }
}

// Converts a record of variable layout in place and reports where its entries are. The record must
// still be little-endian: the version is read after its own swap, so on a big-endian host a second
// call would turn it back, read a wrong version and choose wrong sizes. The caller supplies both
// entry counts, and offsetsFlag says whether the offsets in the record may be used.
void convertPmsRecord(unsigned char *record, size_t length, bool offsetsFlag, uint16_t volumeCount,
                      uint16_t physicalCount, uint32_t &volumeEntrySize,
                      uint32_t &physicalEntrySize, uint32_t &volumeFieldsExtent,
                      uint32_t &physicalFieldsExtent, uint32_t &volumeDataOffset,
                      uint32_t &physicalDataOffset) {
    // The starting values hold for versions up to 100: entries of 64 bytes with 32 bytes of
    // counters, and no physical fields. An extent counts the bytes from the start of an entry that
    // hold convertible fields; a size is the distance to the next entry.
    uint32_t volumeSize = 64;
    uint32_t volumeExtent = 32;
    uint32_t physicalExtent = 0;
    uint64_t volumeOffset = PMS_DEFAULT_VOLUME_DATA;
    if (record == nullptr)
        length = 0;

    // dwSampleInterval to dwPercentActive.
    convertRun(record, length, 0, 4, 7, 4);
    // Has to follow the run above, which brings the version to host order. A null or too short
    // record gives version 0, and none of the steps below applies.
    const uint32_t version = readHost32(record, length, PMS_STRUCTURE_VERSION);
    // The steps add up: a record runs through each step below its version, and a later one
    // overrides the sizes of an earlier one. Version 105, for example, ends with volume extent 56,
    // volume size 64 and physical extent 20. The tests must therefore stay in ascending order.
    if (version > 100) {
        convertRun(record, length, 28, 4, 2, 4); // dwLogicalRequestCount, dwMaxOutstandingCmdLists
        volumeExtent = 56;
        physicalExtent = 12;
    }
    if (version > 101)
        convertRun(record, length, 36, 4, 9,
                   4); // dwAvgFreePhysicalRequests .. dwPercentTimeWaitingForDMA
    if (version > 102)
        convertRun(record, length, 72, 4, 1, 4); // dwTotalStructureLength
    if (version > 103)
        physicalExtent = 20;
    // Both conditions are needed: a version 104 record has no offsets to read, even when the
    // caller sets the flag.
    const bool recordOffsets = offsetsFlag && version > 104;
    if (version > 104) {
        convertRun(record, length, 76, 2, 2,
                   2); // wMaxLogicalDrivesSupported, wMaxPhysicalDrivesSupported
        if (offsetsFlag) {
            // Converts the volume and the physical offset together, at 80 and 84. The physical one
            // is read further down and must be in host order by then.
            convertRun(record, length, PMS_OFFSET_TO_VOLUME_DATA, 4, 2, 4);
            volumeOffset = readHost32(record, length, PMS_OFFSET_TO_VOLUME_DATA);
        }
    }
    if (version > 105)
        convertRun(record, length, 88, 4, 1, 4); // dwFixedFieldsLength
    if (version > 106) {
        volumeExtent = 64;
        physicalExtent = 24;
    }
    // From here on entries are longer than their converted part: 96 bytes apart with 84 bytes of
    // counters.
    if (version > 107) {
        volumeSize = 96;
        volumeExtent = 84;
    }
    if (version > 108)
        physicalExtent = 28;
    if (version > 109) {
        convertRun(record, length, 92, 4, 2,
                   4); // dwAvgWriteCacheSectorsAvailable, dwAvgDirtyCacheLines
        convertRun(record, length, 100, 2, 2,
                   2); // wSizeOfStructureVolumeData, wSizeOfStructurePhysicalData
        // Must be settled before the physical offset is computed, as that can depend on the volume
        // size.
        volumeSize = 320;
        volumeExtent = 320;
    }

    // Without recorded offsets the physical entries directly follow the volume entries. Two
    // volumes of a version 110 record give 2 * 320 + 88 = 728. The largest such result, 65535 *
    // 320 + 88 = 20971288, fits in 32 bits.
    const uint64_t physicalOffset = recordOffsets
                                        ? readHost32(record, length, PMS_OFFSET_TO_PHYSICAL_DATA)
                                        : uint64_t(volumeCount) * volumeSize + volumeOffset;

    // The 22 volume counters, then the four request-count arrays, each
    // converted when it starts below the extent.
    struct Array {
        uint32_t offset;
        uint32_t count;
    };
    // Offset within a volume entry and number of 4-byte counts. The arrays follow each other
    // without a gap and end at 256 + 16 * 4 = 320, the size of the largest entry. The other
    // extents are all below 96, so just versions above 109 have them converted.
    const Array arrays[] = {{96, 12}, {144, 12}, {192, 16}, {256, 16}};
    for (uint32_t k = 0; k < volumeCount; ++k) {
        // A record the buffer does not hold whole is not touched at all.
        const uint64_t entry = volumeOffset + uint64_t(k) * volumeSize;
        // Computed in 64 bits, so a large offset from the record can't wrap round and pass the
        // test. Entries lie in ascending order, so after the first that doesn't fit no later one
        // can.
        if (entry + volumeSize > length)
            break;
        // The limit 84 is the last counter's offset, and the extent may end the loop earlier.
        // Extent 32 gives 8 counters, extent 84 gives 21 with the last at 80, and extent 320 gives
        // all 22.
        for (uint32_t offset = 0; offset <= 84 && offset < volumeExtent; offset += 4)
            convertRun(record, length, entry + offset, 4, 1, 4);
        for (const Array &array : arrays)
            if (array.offset < volumeExtent)
                convertRun(record, length, entry + array.offset, 4, array.count, 4);
    }
    for (uint32_t k = 0; k < physicalCount; ++k) {
        const uint64_t entry = physicalOffset + uint64_t(k) * PMS_PHYSICAL_ENTRY_SIZE;
        // The whole 52-byte entry must fit, although at most its first 28 bytes are converted.
        if (entry + PMS_PHYSICAL_ENTRY_SIZE > length)
            break;
        // Extent 0 converts nothing, 12 converts three fields, and 28 all seven, the last at
        // offset 24.
        for (uint32_t offset = 0; offset <= 24 && offset < physicalExtent; offset += 4)
            convertRun(record, length, entry + offset, 4, 1, 4);
    }

    // The results are set on every path, also for a null record, which with two volumes reports
    // sizes 64 and 52, extents 32 and 0, and offsets 88 and 2 * 64 + 88 = 216. They describe the
    // layout and not how many entries were present, so a caller must still check each entry
    // against its buffer.
    volumeEntrySize = volumeSize;
    physicalEntrySize = PMS_PHYSICAL_ENTRY_SIZE;
    volumeFieldsExtent = volumeExtent;
    physicalFieldsExtent = physicalExtent;
    volumeDataOffset = static_cast<uint32_t>(volumeOffset);
    physicalDataOffset =
        physicalOffset > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(physicalOffset);
}

// Affects later calls in the whole process; buffers that were converted before keep the order they
// have.
void setConverterHostOrder(ConverterHostOrder order) { s_hostOrder = order; }

bool converterHostIsLittleEndian() {
    switch (s_hostOrder) {
    case CONVERTER_HOST_LITTLE_ENDIAN:
        return true;
    case CONVERTER_HOST_BIG_ENDIAN:
        return false;
    // Covers CONVERTER_HOST_DETECTED, the initial setting, and asks for the real order of the
    // machine.
    default:
        return Common::hostIsLittleEndian();
    }
}

// Returns false and leaves value untouched for a null buffer, a width outside 1 to 8 or a range
// that leaves the buffer. Any width between is accepted, also 3 or 5, and the result is extended
// with zeros and not with the sign.
bool readHostOrder(const unsigned char *buffer, size_t length, size_t offset, size_t width,
                   uint64_t &value) {
    if (buffer == nullptr || width == 0 || width > 8 || !inside(offset, width, length))
        return false;
    const bool little = converterHostIsLittleEndian();
    uint64_t v = 0;
    // Takes the most significant byte first, which is the last one on a little-endian host. The
    // bytes 34 12 give 0x12 and then 0x1234 there, and 0x3412 on a big-endian host.
    for (size_t i = 0; i < width; ++i)
        v = (v << 8) | buffer[little ? offset + width - 1 - i : offset + i];
    value = v;
    return true;
}

// Counterpart of readHostOrder with the same checks; on false nothing has been written. Bits of
// value above the width are dropped without notice: 0x12345 written with width 2 stores 0x2345.
bool writeHostOrder(unsigned char *buffer, size_t length, size_t offset, size_t width,
                    uint64_t value) {
    if (buffer == nullptr || width == 0 || width > 8 || !inside(offset, width, length))
        return false;
    const bool little = converterHostIsLittleEndian();
    // Byte i of the value, counted from the least significant, goes to the front on a
    // little-endian host and to the back otherwise. The limit of 8 on width keeps the shift at 56
    // or less, within the 64 bits of value.
    for (size_t i = 0; i < width; ++i)
        buffer[little ? offset + i : offset + width - 1 - i] =
            static_cast<unsigned char>(value >> (8 * i));
    return true;
}
