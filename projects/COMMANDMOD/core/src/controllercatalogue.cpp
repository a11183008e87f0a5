#include "structureproxy.h"

#include <cstddef>

// The controller structure catalogue: every structure the controllers send or
// take, in registration order (a structure's index is its row), with its
// size and its members. Each member list is in ascending offset order with
// the member's name, offset, size and type text as registerMember takes it
// ("SA_BYTE", "SA_WORD []", "char []", the name of a registered structure).
// The lists stand above the table in row order; a row names its list in
// place, so indexes never move.
//
// Bytes that no member covers: IDENTIFY_CONTROLLER byte 115; the feature
// pages (1, 2) byte 5, (2, 1) byte 7, (4, 1) byte 6 and (C, 1) byte 6;
// FARNOSK_LOCAL_NVRAM and GRELLOW_LOCAL_NVRAM bytes 588 to 843.

namespace {

struct CatalogueMember {
    const char *name;
    uint64_t offset;
    uint64_t size;
    const char *type;
};

struct CatalogueStructure {
    const char *name;
    uint64_t size;
    const CatalogueMember *members;
    std::size_t memberCount;
};

#define CATALOGUE_MEMBERS(list) list, sizeof(list) / sizeof(list[0])

// NO_PAYLOAD (512 bytes)
const CatalogueMember NO_PAYLOAD_LAYOUT[] = {
    {"EMPTY", 0, 512, "SA_BYTE []"},
};

// DUMMY_PAYLOAD (512 bytes)
const CatalogueMember DUMMY_PAYLOAD_LAYOUT[] = {
    {"EMPTY", 0, 512, "SA_BYTE []"},
};

// CHAR_PAYLOAD (512 bytes)
const CatalogueMember CHAR_PAYLOAD_LAYOUT[] = {
    {"sDatax", 0, 512, "char []"},
};

// CLP_PASS_THROUGH_BUFFER (4352 bytes)
const CatalogueMember CLP_PASS_THROUGH_BUFFER_LAYOUT[] = {
    {"bCommand", 0, 256, "SA_BYTE []"},
    {"bResponse", 256, 4096, "SA_BYTE []"},
};

// ERASE_STATE (1024 bytes)
const CatalogueMember ERASE_STATE_LAYOUT[] = {
    {"wOffsetToPhysicalDriveEraseState", 0, 4, "SA_DWORD"},
    {"wOffsetToLogicalDriveEraseState", 4, 4, "SA_DWORD"},
    {"wMaximumPhysicalDevicesSupported", 8, 2, "SA_WORD"},
    {"wMaximumLogicalDevicesSupported", 10, 2, "SA_WORD"},
    {"dwTotalStructureLength", 12, 4, "SA_DWORD"},
    {"dwFixedStructureLength", 16, 4, "SA_DWORD"},
    {"bSupportFlags", 20, 1, "SA_BYTE"},
    {"bOptionFlags", 21, 1, "SA_BYTE"},
    {"reserved", 22, 1002, "SA_RESERVED []"},
};

// PHYSICAL_DRIVE_ERROR_LOG_ENTRY (20 bytes)
const CatalogueMember PHYSICAL_DRIVE_ERROR_LOG_ENTRY_LAYOUT[] = {
    {"bErrorType", 0, 1, "SA_BYTE"},
    {"bSCSIOperationCode", 1, 1, "SA_BYTE"},
    {"bSCSIStatus", 2, 1, "SA_BYTE"},
    {"bCAMStatus", 3, 1, "SA_BYTE"},
    {"bSenseKey", 4, 1, "SA_BYTE"},
    {"bQualifier", 5, 1, "SA_BYTE"},
    {"bSenseCode", 6, 1, "SA_BYTE"},
    {"bBlockValid", 7, 1, "SA_BYTE"},
    {"dwBlock", 8, 4, "SA_DWORD"},
    {"dwReferenceTime", 12, 4, "SA_DWORD"},
    {"wAdditionalInformation", 16, 2, "SA_WORD"},
    {"reserved", 18, 2, "SA_RESERVED []"},
};

// PARALLEL_SCSI_PHYSICAL_DRIVE_ERROR_LOG (512 bytes)
const CatalogueMember PARALLEL_SCSI_PHYSICAL_DRIVE_ERROR_LOG_LAYOUT[] = {
    {"bEntrySize", 0, 1, "SA_BYTE"},
    {"wEntryCount", 1, 2, "SA_WORD"},
    {"bNextEntryOffset", 3, 1, "SA_BYTE"},
    {"dwErrorsLogged", 4, 4, "SA_DWORD"},
    {"PhysicalDriveErrorLogEntries", 8, 400, "PHYSICAL_DRIVE_ERROR_LOG_ENTRY []"},
    {"dwReferenceTime", 408, 4, "SA_DWORD"},
    {"reserved", 412, 100, "SA_RESERVED []"},
};

// SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG (1536 bytes)
const CatalogueMember SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG_LAYOUT[] = {
    {"bEntrySize", 0, 1, "SA_BYTE"},
    {"wEntryCount", 1, 2, "SA_WORD"},
    {"bNextEntryOffset", 3, 1, "SA_BYTE"},
    {"dwErrorsLogged", 4, 4, "SA_DWORD"},
    {"PhysicalDriveErrorLogEntries", 8, 1280, "PHYSICAL_DRIVE_ERROR_LOG_ENTRY []"},
    {"dwReferenceTime", 1288, 4, "SA_DWORD"},
    {"reserved", 1292, 244, "SA_RESERVED []"},
};

// SENSE_MNP_STATISTICS (512 bytes)
const CatalogueMember SENSE_MNP_STATISTICS_LAYOUT[] = {
    {"bSerialNumber", 0, 20, "char []"},
    {"bFirmwareRevision", 20, 8, "char []"},
    {"bProductRevision", 28, 40, "char []"},
    {"dwReferenceTime", 68, 4, "SA_DWORD"},
    {"qwSectorsRead", 72, 8, "SA_QWORD"},
    {"dwReadErrorsHard", 80, 4, "SA_DWORD"},
    {"dwReadErrorsRetryRecovered", 84, 4, "SA_DWORD"},
    {"qwReadErrorsECCCorrected", 88, 8, "SA_QWORD"},
    {"qwSectorsWritten", 96, 8, "SA_QWORD"},
    {"dwWriteErrorsHard", 104, 4, "SA_DWORD"},
    {"dwWriteErrorsRetryRecovered", 108, 4, "SA_DWORD"},
    {"qwSeekCount", 112, 8, "SA_QWORD"},
    {"qwSeekErrors", 120, 8, "SA_QWORD"},
    {"dwSpinCycles", 128, 4, "SA_DWORD"},
    {"wSpinUpTime", 132, 2, "SA_WORD"},
    {"wPerformanceTest1", 134, 2, "SA_WORD"},
    {"wPerformanceTest2", 136, 2, "SA_WORD"},
    {"wPerformanceTest3", 138, 2, "SA_WORD"},
    {"wPerformanceTest4", 140, 2, "SA_WORD"},
    {"dwReallocationSectors", 142, 4, "SA_DWORD"},
    {"dwReallocatedSectors", 146, 4, "SA_DWORD"},
    {"wDRQTimeOuts", 150, 2, "SA_WORD"},
    {"wOtherTimeOuts", 152, 2, "SA_WORD"},
    {"wDriveRebuildCount", 154, 2, "SA_WORD"},
    {"wSpinRetries", 156, 2, "SA_WORD"},
    {"wRecoversFailedRead", 158, 2, "SA_WORD"},
    {"wRecoversFailedWrite", 160, 2, "SA_WORD"},
    {"wFormatErrors", 162, 2, "SA_WORD"},
    {"wSelfTestFailures", 164, 2, "SA_WORD"},
    {"dwNotReadyFailures", 166, 4, "SA_DWORD"},
    {"dwRemapAbortFailures", 170, 4, "SA_DWORD"},
    {"dwIRQDeglitchCount", 174, 4, "SA_DWORD"},
    {"dwBusFaults", 178, 4, "SA_DWORD"},
    {"dwHotPlugCount", 182, 4, "SA_DWORD"},
    {"wTrackRewriteErrors", 186, 2, "SA_WORD"},
    {"wWriteErrorsAfterRemap", 188, 2, "SA_WORD"},
    {"bBackgroundFirmwareRevision", 190, 8, "SA_BYTE []"},
    {"wMediaFailures", 198, 2, "SA_WORD"},
    {"wHardwareErrors", 200, 2, "SA_WORD"},
    {"wAbortedCommandFailures", 202, 2, "SA_WORD"},
    {"wSpinUpFailures", 204, 2, "SA_WORD"},
    {"wBadTargetCount", 206, 2, "SA_WORD"},
    {"dwPredictiveFailureErrors", 208, 4, "SA_DWORD"},
    {"reserved", 212, 300, "SA_RESERVED []"},
};

// SENSE_MNP_THRESHOLDS (160 bytes)
const CatalogueMember SENSE_MNP_THRESHOLDS_LAYOUT[] = {
    {"wThresholdFlags", 0, 2, "SA_WORD"},
    {"dwReferenceTime", 2, 4, "SA_DWORD"},
    {"dwReadErrorsHard", 6, 4, "SA_DWORD"},
    {"dwReadErrorsRetryRecovered", 10, 4, "SA_DWORD"},
    {"qwReadErrorsECCCorrected", 14, 8, "SA_QWORD"},
    {"dwWriteErrorsHard", 22, 4, "SA_DWORD"},
    {"dwWriteErrorsRetryRecovered", 26, 4, "SA_DWORD"},
    {"qwSeekErrors", 30, 8, "SA_QWORD"},
    {"dwSpinCycles", 38, 4, "SA_DWORD"},
    {"wSpinUpTime", 42, 2, "SA_WORD"},
    {"wPerformanceTest1", 44, 2, "SA_WORD"},
    {"wPerformanceTest2", 46, 2, "SA_WORD"},
    {"wPerformanceTest3", 48, 2, "SA_WORD"},
    {"wPerformanceTest4", 50, 2, "SA_WORD"},
    {"dwReallocatedSectors", 52, 4, "SA_DWORD"},
    {"wDRQTimeouts", 56, 2, "SA_WORD"},
    {"wOtherTimeOuts", 58, 2, "SA_WORD"},
    {"wDriveRebuildCount", 60, 2, "SA_WORD"},
    {"wSpinRetries", 62, 2, "SA_WORD"},
    {"wRecoversFailedRead", 64, 2, "SA_WORD"},
    {"wRecoversFailedWrite", 66, 2, "SA_WORD"},
    {"wFormatErrors", 68, 2, "SA_WORD"},
    {"wSelfTestFailures", 70, 2, "SA_WORD"},
    {"dwNotReadyFailures", 72, 4, "SA_DWORD"},
    {"dwRemapAbortFailures", 76, 4, "SA_DWORD"},
    {"dwIRQDeglitchCount", 80, 4, "SA_DWORD"},
    {"dwBusFaults", 84, 4, "SA_DWORD"},
    {"dwHotPlugCount", 88, 4, "SA_DWORD"},
    {"wTrackRewriteErrors", 92, 2, "SA_WORD"},
    {"wWriteErrorsAfterRemap", 94, 2, "SA_WORD"},
    {"wMediaFailures", 96, 2, "SA_WORD"},
    {"wHardwareErrors", 98, 2, "SA_WORD"},
    {"wAbortedCommandFailures", 100, 2, "SA_WORD"},
    {"wSpinUpFailures", 102, 2, "SA_WORD"},
    {"wBadTargetCount", 104, 2, "SA_WORD"},
    {"dwMaxPredictiveFailureErrors", 106, 4, "SA_DWORD"},
    {"reserved", 110, 50, "SA_RESERVED []"},
};

// SENSE_MNP_VIOLATIONS (512 bytes)
const CatalogueMember SENSE_MNP_VIOLATIONS_LAYOUT[] = {
    {"pbThresholdViolationFlags", 0, 256, "SA_BYTE []"},
    {"wOffsetToExtendedThresholdViolationFlags", 256, 2, "SA_WORD"},
    {"wMaximumPhysicalDevicesSupported", 258, 2, "SA_WORD"},
    {"dwTotalStructureLength", 260, 4, "SA_DWORD"},
    {"dwFixedStructureLength", 264, 4, "SA_DWORD"},
    {"reserved", 268, 244, "SA_RESERVED []"},
};

// MNP_PARAMETER_CONTROL (128 bytes)
const CatalogueMember MNP_PARAMETER_CONTROL_LAYOUT[] = {
    {"wSerialNumber", 0, 2, "SA_WORD"},
    {"wFirmwareRevision", 2, 2, "SA_WORD"},
    {"wProductRevision", 4, 2, "SA_WORD"},
    {"wReferenceTime", 6, 2, "SA_WORD"},
    {"wSectorsRead", 8, 2, "SA_WORD"},
    {"wReadErrorsHard", 10, 2, "SA_WORD"},
    {"wReadErrorsRetryRecovered", 12, 2, "SA_WORD"},
    {"wReadErrorsECCCorrected", 14, 2, "SA_WORD"},
    {"wSectorsWritten", 16, 2, "SA_WORD"},
    {"wWriteErrorsHard", 18, 2, "SA_WORD"},
    {"wWriteErrorsRetryRecovered", 20, 2, "SA_WORD"},
    {"wSeekCount", 22, 2, "SA_WORD"},
    {"wSeekErrors", 24, 2, "SA_WORD"},
    {"wSpinCycles", 26, 2, "SA_WORD"},
    {"wSpinUpTime", 28, 2, "SA_WORD"},
    {"wPerformanceTest1", 30, 2, "SA_WORD"},
    {"wPerformanceTest2", 32, 2, "SA_WORD"},
    {"wPerformanceTest3", 34, 2, "SA_WORD"},
    {"wPerformanceTest4", 36, 2, "SA_WORD"},
    {"wReallocationSects", 38, 2, "SA_WORD"},
    {"wReallocatedSects", 40, 2, "SA_WORD"},
    {"wDRQTimeouts", 42, 2, "SA_WORD"},
    {"wOtherTimeouts", 44, 2, "SA_WORD"},
    {"wDriveRebuildCount", 46, 2, "SA_WORD"},
    {"wSpinRetries", 48, 2, "SA_WORD"},
    {"wRecoversFailedRead", 50, 2, "SA_WORD"},
    {"wRecoversFailedWrite", 52, 2, "SA_WORD"},
    {"wFormatErrors", 54, 2, "SA_WORD"},
    {"wSelfTestFailures", 56, 2, "SA_WORD"},
    {"wNotReadyFailures", 58, 2, "SA_WORD"},
    {"wRemapAbortFailures", 60, 2, "SA_WORD"},
    {"wIRQDeglitchCount", 62, 2, "SA_WORD"},
    {"wBusFaults", 64, 2, "SA_WORD"},
    {"wHotPlugCount", 66, 2, "SA_WORD"},
    {"wTrackRewriteErrors", 68, 2, "SA_WORD"},
    {"wWriteErrorsAfterRemap", 70, 2, "SA_WORD"},
    {"wBackgroundFirmwareRevision", 72, 2, "SA_WORD"},
    {"wMediaFailures", 74, 2, "SA_WORD"},
    {"wHardwareErrors", 76, 2, "SA_WORD"},
    {"wAbortedCommandFailures", 78, 2, "SA_WORD"},
    {"wSpinUpFailures", 80, 2, "SA_WORD"},
    {"wBadTargetCount", 82, 2, "SA_WORD"},
    {"wPredictiveFailureErrors", 84, 2, "SA_WORD"},
    {"reserved", 86, 42, "SA_RESERVED []"},
};

// MIRROR_DRIVE_PAIR_INFO (1536 bytes)
const CatalogueMember MIRROR_DRIVE_PAIR_INFO_LAYOUT[] = {
    {"pwPairedDrive", 0, 512, "SA_WORD []"},
    {"wOffsetToExtendedPairedDrive", 512, 2, "SA_WORD"},
    {"wMaximumPhysicalDrivesPerLogicalUnit", 514, 2, "SA_WORD"},
    {"dwTotalStructureLength", 516, 4, "SA_DWORD"},
    {"dwFixedStructureLength", 520, 4, "SA_DWORD"},
    {"reserved", 524, 1012, "SA_RESERVED []"},
};

// READ_WRITE_BUFFER (512 bytes)
const CatalogueMember READ_WRITE_BUFFER_LAYOUT[] = {
    {"ARRAY", 0, 512, "SA_BYTE []"},
};

// READ_WRITE_BUFFER_512 (512 bytes)
const CatalogueMember READ_WRITE_BUFFER_512_LAYOUT[] = {
    {"ARRAY", 0, 512, "SA_BYTE []"},
};

// READ_WRITE_BUFFER_4K (4096 bytes)
const CatalogueMember READ_WRITE_BUFFER_4K_LAYOUT[] = {
    {"ARRAY", 0, 4096, "SA_BYTE []"},
};

// COLLECT_BUFFER_PAYLOAD (16384 bytes)
const CatalogueMember COLLECT_BUFFER_PAYLOAD_LAYOUT[] = {
    {"ARRAY", 0, 16384, "SA_BYTE []"},
};

// NVRAM_PASS_THROUGH_PAYLOAD (256 bytes)
const CatalogueMember NVRAM_PASS_THROUGH_PAYLOAD_LAYOUT[] = {
    {"ARRAY", 0, 256, "SA_BYTE []"},
};

// FLASH_FBWC_PAYLOAD (49152 bytes)
const CatalogueMember FLASH_FBWC_PAYLOAD_LAYOUT[] = {
    {"ARRAY", 0, 49152, "SA_BYTE []"},
};

// CLEAR_CONTROLLER_CONFIG (512 bytes)
const CatalogueMember CLEAR_CONTROLLER_CONFIG_LAYOUT[] = {
    {"dwActionBits", 0, 4, "SA_DWORD"},
    {"dwDriveSpecifier", 4, 4, "SA_DWORD"},
    {"reserved1", 8, 504, "SA_RESERVED []"},
};

// DDFF_HEADER (48 bytes)
const CatalogueMember DDFF_HEADER_LAYOUT[] = {
    {"dwSignature", 0, 4, "SA_DWORD"},
    {"dwHeaderSize", 4, 4, "SA_DWORD"},
    {"dwCRC", 8, 4, "SA_DWORD"},
    {"dwStatusOffset", 12, 4, "SA_DWORD"},
    {"dwStatusSize", 16, 4, "SA_DWORD"},
    {"dwStatusCRC", 20, 4, "SA_DWORD"},
    {"dwRequestOffset", 24, 4, "SA_DWORD"},
    {"dwRequestSize", 28, 4, "SA_DWORD"},
    {"dwRequestCRC", 32, 4, "SA_DWORD"},
    {"dwDataOffset", 36, 4, "SA_DWORD"},
    {"dwDataSize", 40, 4, "SA_DWORD"},
    {"dwDataCRC", 44, 4, "SA_DWORD"},
};

// DDFF_STATUS (44 bytes)
const CatalogueMember DDFF_STATUS_LAYOUT[] = {
    {"dwFixedSize", 0, 4, "SA_DWORD"},
    {"dwGlobalStatus", 4, 4, "SA_DWORD"},
    {"dwStatus", 8, 4, "SA_DWORD"},
    {"dwRequestDate", 12, 4, "SA_DWORD"},
    {"dwRequestTime", 16, 4, "SA_DWORD"},
    {"dwUpdateDate", 20, 4, "SA_DWORD"},
    {"dwUpdateTime", 24, 4, "SA_DWORD"},
    {"sOldRomVersion", 28, 4, "char []"},
    {"dwInstructionOffset", 32, 4, "SA_DWORD"},
    {"bScsiTargetId", 36, 1, "SA_BYTE"},
    {"bScsiBus", 37, 1, "SA_BYTE"},
    {"bScsiLun", 38, 1, "SA_BYTE"},
    {"reserved", 39, 1, "SA_RESERVED"},
    {"bCamStatus", 40, 1, "SA_BYTE"},
    {"bSenseKey", 41, 1, "SA_BYTE"},
    {"bASC", 42, 1, "SA_BYTE"},
    {"bASCQ", 43, 1, "SA_BYTE"},
};

// DDFF_REQUEST (112 bytes)
const CatalogueMember DDFF_REQUEST_LAYOUT[] = {
    {"dwFixedSize", 0, 4, "SA_DWORD"},          {"dwFlags", 4, 4, "SA_DWORD"},
    {"sComponentName", 8, 32, "char []"},       {"sComponentVersion", 40, 4, "char []"},
    {"sComponentROMVersion", 44, 4, "char []"}, {"sMinimumEngineVersion", 48, 4, "char []"},
    {"sDeviceVendorId", 52, 8, "char []"},      {"sDeviceProductId", 60, 16, "char []"},
    {"sDeviceFWRevision", 76, 4, "char []"},    {"sDeviceSerialNumber", 80, 20, "char []"},
    {"dwInstructionOff", 100, 4, "SA_DWORD"},   {"dwInstructionCount", 104, 4, "SA_DWORD"},
    {"dwInstructionSize", 108, 4, "SA_DWORD"},
};

// DDFF_CTRL_INST (40 bytes)
const CatalogueMember DDFF_CTRL_INST_LAYOUT[] = {
    {"bTag", 0, 1, "SA_BYTE"},
    {"bTimeout", 1, 1, "SA_BYTE"},
    {"wFlags", 2, 2, "SA_WORD"},
    {"dwReserved004", 4, 4, "SA_DWORD"},
    {"dwDataOffset", 8, 4, "SA_DWORD"},
    {"dwDataLength", 12, 4, "SA_DWORD"},
    {"wRepeatCount", 16, 2, "SA_WORD"},
    {"wRepeatDelay", 18, 2, "SA_WORD"},
    {"bReserved020", 20, 3, "SA_BYTE []"},
    {"bCommandLength", 23, 1, "SA_BYTE"},
    {"bCommand", 24, 1, "SA_BYTE"},
    {"bParameters", 25, 15, "SA_BYTE []"},
};

// DDFF_SCSI_INST (40 bytes)
const CatalogueMember DDFF_SCSI_INST_LAYOUT[] = {
    {"bTag", 0, 1, "SA_BYTE"},          {"bTimeout", 1, 1, "SA_BYTE"},
    {"wFlags", 2, 2, "SA_WORD"},        {"dwSCSIParameterFlags", 4, 4, "SA_DWORD"},
    {"dwDataOffset", 8, 4, "SA_DWORD"}, {"dwDataLength", 12, 4, "SA_DWORD"},
    {"wRepeatCount", 16, 2, "SA_WORD"}, {"wRepeatDelay", 18, 2, "SA_WORD"},
    {"bKey", 20, 1, "SA_BYTE"},         {"bASC", 21, 1, "SA_BYTE"},
    {"bASCQ", 22, 1, "SA_BYTE"},        {"bCDBLength", 23, 1, "SA_BYTE"},
    {"bCDB", 24, 16, "SA_BYTE []"},
};

// MIREL_DDFF_FIXED (204 bytes)
const CatalogueMember MIREL_DDFF_FIXED_LAYOUT[] = {
    {"DDFFHeader", 0, 48, "DDFF_HEADER"},
    {"DDFFStatus", 48, 44, "DDFF_STATUS"},
    {"DDFFRequest", 92, 112, "DDFF_REQUEST"},
};

// MIREL_DDFF_CHUNK (32768 bytes)
const CatalogueMember MIREL_DDFF_CHUNK_LAYOUT[] = {
    {"DDFFChunk", 0, 32768, "SA_BYTE []"},
};

// SENSE_DEFERRED_UPDATE_STATUS (156 bytes)
const CatalogueMember SENSE_DEFERRED_UPDATE_STATUS_LAYOUT[] = {
    {"DDFFStatus", 0, 44, "DDFF_STATUS"},
    {"DDFFREquest", 44, 112, "DDFF_REQUEST"},
};

// FLASH_DRIVE_ZENTA_CARRIER_PAYLOAD (32768 bytes)
const CatalogueMember FLASH_DRIVE_ZENTA_CARRIER_PAYLOAD_LAYOUT[] = {
    {"ARRAY", 0, 32768, "SA_BYTE []"},
};

// INJECT_FAULT (512 bytes)
const CatalogueMember INJECT_FAULT_LAYOUT[] = {
    {"dwTimeToFirstFault", 0, 4, "SA_DWORD"}, {"dwTimeBetweenFaults", 4, 4, "SA_DWORD"},
    {"dwFailureTypes", 8, 4, "SA_DWORD"},     {"dwErrorTypes", 12, 4, "SA_DWORD"},
    {"dwBusMap", 16, 4, "SA_DWORD"},          {"pbDriveMap", 20, 16, "SA_BYTE []"},
    {"reserved", 36, 2, "SA_RESERVED []"},    {"bCAMStatus", 38, 1, "SA_BYTE"},
    {"bSCSIStatus", 39, 1, "SA_BYTE"},        {"bSenseKey", 40, 1, "SA_BYTE"},
    {"bSenseCode", 41, 1, "SA_BYTE"},         {"bSenseCodeQualifier", 42, 1, "SA_BYTE"},
    {"bSenseByte0", 43, 1, "SA_BYTE"},        {"dwSenseDataInfo", 44, 4, "SA_DWORD"},
    {"reserved1", 48, 464, "SA_RESERVED []"},
};

// MARK_BAD_SECTOR (8 bytes)
const CatalogueMember MARK_BAD_SECTOR_LAYOUT[] = {
    {"bDriveNumber", 0, 1, "SA_BYTE"},
    {"bBytesToInvert", 1, 1, "SA_BYTE"},
    {"wStartingByteToInvert", 2, 2, "SA_WORD"},
    {"dwTargetBlock", 4, 4, "SA_DWORD"},
};

// MESSAGE (256 bytes)
const CatalogueMember MESSAGE_LAYOUT[] = {
    {"pMessage", 0, 256, "SA_BYTE []"},
};

// REDUNDANT_CONTROLLER_PARAMETERS (512 bytes)
const CatalogueMember REDUNDANT_CONTROLLER_PARAMETERS_LAYOUT[] = {
    {"bSupportedControllerModes", 0, 1, "SA_BYTE"},
    {"bCurrentControllerMode", 1, 1, "SA_BYTE"},
    {"bControllerStatus", 2, 1, "SA_BYTE"},
    {"bRedundantFailureReason", 3, 1, "SA_BYTE"},
    {"dwRedundantWarningCodes", 4, 4, "SA_DWORD"},
    {"bSlotControlFlags", 8, 1, "SA_BYTE"},
    {"bLinkedIRQ", 9, 1, "SA_BYTE"},
    {"wLinked16bitIOAddress", 10, 2, "SA_WORD"},
    {"dwLinkedMemoryAddress", 12, 4, "SA_DWORD"},
    {"sCurrentControllerIdentifier", 16, 32, "char []"},
    {"sLinkedControllerIdentifier", 48, 32, "char []"},
    {"sCommonControllerIdentifier", 80, 32, "char []"},
    {"bCurrentControllerType", 112, 1, "SA_BYTE"},
    {"bLinkedControllerType", 113, 1, "SA_BYTE"},
    {"wMoreSlotControlFlags", 114, 2, "SA_WORD"},
    {"dwLinked32bitIOAddress", 116, 4, "SA_DWORD"},
    {"pbPhysicalSlots", 120, 2, "SA_BYTE []"},
    {"pbControllerOrder", 122, 2, "SA_BYTE []"},
    {"dwCurrentLunOwnership", 124, 4, "SA_DWORD"},
    {"dwPreferedLunOwnership", 128, 4, "SA_DWORD"},
    {"bMinimumPercentProxiedRequests", 132, 1, "SA_BYTE"},
    {"bMinimumRequestsForImplicitPathChange", 133, 1, "SA_BYTE"},
    {"bMinimumPathOwnershipTimeAfterBoot", 134, 1, "SA_BYTE"},
    {"bMinimumPathOwnershipTimeAfterPathChange", 135, 1, "SA_BYTE"},
    {"wOffsetToExtendedCurrentLunOwnership", 136, 2, "SA_WORD"},
    {"wOffsetToExtendedPreferedLunOwnership", 138, 2, "SA_WORD"},
    {"dwTotalStructureLength", 140, 4, "SA_DWORD"},
    {"wMaximumLogicalDevicesSupported", 144, 2, "SA_WORD"},
    {"dwFixedStructureLength", 146, 4, "SA_DWORD"},
    {"reserved1", 150, 362, "SA_RESERVED []"},
};

// MNP_DELAY (512 bytes)
const CatalogueMember MNP_DELAY_LAYOUT[] = {
    {"wDelay", 0, 2, "SA_WORD"},
    {"reserved", 2, 510, "SA_RESERVED []"},
};

// FLUSH_DISABLE_CACHE (512 bytes)
const CatalogueMember FLUSH_DISABLE_CACHE_LAYOUT[] = {
    {"wDisableFlag", 0, 2, "SA_WORD"},
    {"reserved", 2, 510, "SA_RESERVED []"},
};

// LABEL_LOGICAL_DRIVE (512 bytes)
const CatalogueMember LABEL_LOGICAL_DRIVE_LAYOUT[] = {
    {"dwLogicalDriveIdentifier", 0, 4, "SA_DWORD"},
    {"pbLogicalDriveLabel", 4, 64, "SA_BYTE []"},
    {"reserved", 68, 444, "SA_RESERVED []"},
};

// REORDER_LOGICAL_DRIVES (512 bytes)
const CatalogueMember REORDER_LOGICAL_DRIVES_LAYOUT[] = {
    {"pbUnitNumber", 0, 32, "SA_BYTE []"},
    {"wOffsetToExtendedUnitNumber", 32, 2, "SA_WORD"},
    {"wMaximumLogicalDevicesSupported", 34, 2, "SA_WORD"},
    {"dwTotalStructureLength", 36, 4, "SA_DWORD"},
    {"dwFixedStructureLength", 40, 4, "SA_DWORD"},
    {"reserved", 44, 468, "SA_RESERVED []"},
};

// SURFACE_STATUS (7168 bytes)
const CatalogueMember SURFACE_STATUS_LAYOUT[] = {
    {"wCurrentDrive", 0, 2, "SA_WORD"},
    {"pbCurrentHead", 2, 32, "SA_BYTE []"},
    {"pwCurrentCylinder", 34, 64, "SA_WORD []"},
    {"wTimerRemaining", 98, 2, "SA_WORD"},
    {"wSurfaceDelay", 100, 2, "SA_WORD"},
    {"pdwCurrentBlock", 102, 128, "SA_DWORD []"},
    {"pbSurfaceAnalysisStatus", 230, 8, "SA_BYTE []"},
    {"pdwInconsistentBlock", 238, 32, "SA_DWORD []"},
    {"pdwSurfaceAnalysisPassTime", 270, 128, "SA_DWORD []"},
    {"pdwSurfaceAnalysisPassCount", 398, 128, "SA_DWORD []"},
    {"pwControllerResets", 526, 64, "SA_WORD []"},
    {"pdwBlocksReassigned", 590, 128, "SA_DWORD []"},
    {"pdwBigCurrentBlock", 718, 512, "SA_DWORD []"},
    {"pbBigSurfaceAnalysisStatus", 1230, 32, "SA_BYTE []"},
    {"pdwBigInconsistentBlock", 1262, 128, "SA_DWORD []"},
    {"wCurrentVolume", 1390, 2, "SA_WORD"},
    {"bInitializationPercentageComplete", 1392, 1, "SA_BYTE"},
    {"reserved2", 1393, 1, "SA_RESERVED"},
    {"dwOffsetToExtendedSurfaceAnalysisStatus", 1394, 4, "SA_DWORD"},
    {"dwOffsetToExtendedSurfaceAnalysisPassTime", 1398, 4, "SA_DWORD"},
    {"dwOffsetToExtendedSurfaceAnalysisPassCount", 1402, 4, "SA_DWORD"},
    {"dwOffsetToExtendedControllerResets", 1406, 4, "SA_DWORD"},
    {"dwOffsetToExtendedBlocksReassigned", 1410, 4, "SA_DWORD"},
    {"dwOffsetToExtendedInconsistentBlock", 1414, 4, "SA_DWORD"},
    {"dwOffsetToExtendedCurrentBlock", 1418, 4, "SA_DWORD"},
    {"dwTotalStructureLength", 1422, 4, "SA_DWORD"},
    {"wMaximumLogicalDevicesSupported", 1426, 2, "SA_WORD"},
    {"wMaximumPhysicalDevicesSupported", 1428, 2, "SA_WORD"},
    {"dwFixedStructureLength", 1430, 4, "SA_DWORD"},
    {"dwOffsetToVolumeParityInconsistenciesRepaired", 1434, 4, "SA_DWORD"},
    {"dwOffsetToDriveParityInconsistenciesRepaired", 1438, 4, "SA_DWORD"},
    {"dwOffsetToExtendedInitializationPercentComplete", 1442, 4, "SA_DWORD"},
    {"bMaxParallelScanLimit", 1446, 1, "SA_BYTE"},
    {"bCurrentParallelScanLimit", 1447, 1, "SA_BYTE"},
    {"reserved1", 1448, 5720, "SA_RESERVED []"},
};

// MNP_STATUS (16 bytes)
const CatalogueMember MNP_STATUS_LAYOUT[] = {
    {"wCurrentDrive", 0, 2, "SA_WORD"},   {"wTimerRemaining", 2, 2, "SA_WORD"},
    {"wMNPDelay", 4, 2, "SA_WORD"},       {"wMNPStatus", 6, 2, "SA_WORD"},
    {"reserved", 8, 8, "SA_RESERVED []"},
};

// SURFACE_DELAY (512 bytes)
const CatalogueMember SURFACE_DELAY_LAYOUT[] = {
    {"wDelay", 0, 2, "SA_WORD"},
    {"bParallelScanCount", 2, 1, "SA_BYTE"},
    {"reserved", 3, 509, "SA_RESERVED []"},
};

// IDENTIFY_CONTROLLER (1024 bytes)
const CatalogueMember IDENTIFY_CONTROLLER_LAYOUT[] = {
    {"bConfiguredLogicalDrives", 0, 1, "SA_BYTE"},
    {"dwConfigurationSignature", 1, 4, "SA_DWORD"},
    {"sRAMFirmwareRev", 5, 4, "char []"},
    {"sROMFirmwareRev", 9, 4, "char []"},
    {"bHardwareRevision", 13, 1, "SA_BYTE"},
    {"sBootBlockRevision", 14, 4, "char []"},
    {"dwDrivePresentMap", 18, 4, "SA_DWORD"},
    {"dwExternalDriveMap", 22, 4, "SA_DWORD"},
    {"dwBoardID", 26, 4, "SA_DWORD"},
    {"bSwappedCableFlags", 30, 1, "SA_BYTE"},
    {"dwNonDiskMap", 31, 4, "SA_DWORD"},
    {"bBadHostRAMAddr", 35, 1, "SA_BYTE"},
    {"bCPURev", 36, 1, "SA_BYTE"},
    {"bPDPIRev", 37, 1, "SA_BYTE"},
    {"bEPICRev", 38, 1, "SA_BYTE"},
    {"bWCXCRev", 39, 1, "SA_BYTE"},
    {"cMarketingRevision", 40, 1, "char"},
    {"bControllerFlags", 41, 1, "SA_BYTE"},
    {"bHostFlags", 42, 1, "SA_BYTE"},
    {"bExpandDisableCode", 43, 1, "SA_BYTE"},
    {"bProtocolChipCount", 44, 1, "SA_BYTE"},
    {"dwMaximumBlocks", 45, 4, "SA_DWORD"},
    {"dwControllerClock", 49, 4, "SA_DWORD"},
    {"bDrivesPerBus", 53, 1, "SA_BYTE"},
    {"pbBigDrivePresentMap", 54, 16, "SA_BYTE []"},
    {"pbBigExternalDriveMap", 70, 16, "SA_BYTE []"},
    {"pbBigNonDiskMap", 86, 16, "SA_BYTE []"},
    {"wTaskFlags", 102, 2, "SA_WORD"},
    {"bBussesForICL", 104, 1, "SA_BYTE"},
    {"bSupportedRedundantControllerModes", 105, 1, "SA_BYTE"},
    {"bCurrentRedundantControllerMode", 106, 1, "SA_BYTE"},
    {"bRedundantControllerStatus", 107, 1, "SA_BYTE"},
    {"bRedundantFailureReason", 108, 1, "SA_BYTE"},
    {"bUnsupportedNILEBusses", 109, 1, "SA_BYTE"},
    {"bHostI2CAutorev", 110, 1, "SA_BYTE"},
    {"bCPLDRevision", 111, 1, "SA_BYTE"},
    {"bFibreChipCount", 112, 1, "SA_BYTE"},
    {"bDaughterboardType", 113, 1, "SA_BYTE"},
    {"bMoreSwappedCableFlags", 114, 1, "SA_BYTE"},
    {"bAccessModuleStatus", 116, 1, "SA_BYTE"},
    {"bRAID6Support", 117, 1, "SA_BYTE"},
    {"pbFeaturesSupported", 118, 11, "SA_BYTE []"},
    {"sROMInactiveRev", 129, 4, "char []"},
    {"bActiveROMStatus", 133, 1, "SA_BYTE"},
    {"bPPCtoPCIBridgeStatus", 134, 1, "SA_BYTE"},
    {"dwRedundantServerInfo", 135, 4, "SA_DWORD"},
    {"bPercentWriteCache", 139, 1, "SA_BYTE"},
    {"wDaughterboardSizeInMB", 140, 2, "SA_WORD"},
    {"bCacheBatteryCount", 142, 1, "SA_BYTE"},
    {"wTotalAvailableMemorySize", 143, 2, "SA_WORD"},
    {"bMoreControllerFlags", 145, 1, "SA_BYTE"},
    {"bXBoardHostI2CAutorev", 146, 1, "SA_BYTE"},
    {"bBatteryPICRev", 147, 1, "SA_BYTE"},
    {"sDDFFVersion", 148, 4, "char []"},
    {"wMaximumLogicalDevicesSupported", 152, 2, "SA_WORD"},
    {"wExtendedLogicalUnitCount", 154, 2, "SA_WORD"},
    {"wMaximumPhysicalDevicesSupported", 156, 2, "SA_WORD"},
    {"wMaximumPhysicalDrivesPerLogicalUnit", 158, 2, "SA_WORD"},
    {"bEnclosureCount", 160, 1, "SA_BYTE"},
    {"bExpanderCount", 161, 1, "SA_BYTE"},
    {"wOffsetToExtendedDrivePresentMap", 162, 2, "SA_WORD"},
    {"wOffsetToExtendedExternalDriveMap", 164, 2, "SA_WORD"},
    {"wOffsetToExtendedNonDiskMap", 166, 2, "SA_WORD"},
    {"bInternalPortStatus", 168, 8, "SA_BYTE []"},
    {"bExternalPortStatus", 176, 8, "SA_BYTE []"},
    {"dwYetMoreControllerFlags", 184, 4, "SA_DWORD"},
    {"bLastLockup", 188, 1, "SA_BYTE"},
    {"bPCISlot", 189, 1, "SA_BYTE"},
    {"wFirmwareBuildNumber", 190, 2, "SA_WORD"},
    {"dwMaximumSafeFullStripeSizeMB", 192, 4, "SA_DWORD"},
    {"dwTotalStructureLength", 196, 4, "SA_DWORD"},
    {"sVendorID", 200, 8, "char []"},
    {"sProductID", 208, 16, "char []"},
    {"dwExtendedLastLockup", 224, 4, "SA_DWORD"},
    {"wMaximumRAID01StripeSize", 228, 2, "SA_WORD"},
    {"wMaximumRAID45StripeSize", 230, 2, "SA_WORD"},
    {"wMaximumRAID6StripeSize", 232, 2, "SA_WORD"},
    {"wYetMoreSwappedCableFlags", 234, 2, "SA_WORD"},
    {"bMaximumDevicePaths", 236, 1, "SA_BYTE"},
    {"bPowerUpNVRAMFlags", 237, 1, "SA_BYTE"},
    {"wOffsetToZonedInDriveMap", 238, 2, "SA_WORD"},
    {"dwFixedStructureLength", 240, 4, "SA_DWORD"},
    {"sFirmwareCompileTimeStamp", 244, 24, "char []"},
    {"dwEvenMoreControllerFlags", 268, 4, "SA_DWORD"},
    {"wHostInitializationCode", 272, 2, "SA_WORD"},
    {"wNeskoImageSize", 274, 2, "SA_WORD"},
    {"sOptionRomFWRev", 276, 4, "char []"},
    {"wOptionRomFWBuild", 280, 2, "SA_WORD"},
    {"dwEncryptionStatus", 282, 4, "SA_DWORD"},
    {"dwExtraControllerFlags", 286, 4, "SA_DWORD"},
    {"bPCIEGeneration", 290, 1, "SA_BYTE"},
    {"bPCIEWidth", 291, 1, "SA_BYTE"},
    {"bCurrentControllerMode", 292, 1, "SA_BYTE"},
    {"sPartNumber", 293, 32, "char []"},
    {"sFWTag", 325, 32, "char []"},
    {"dwSimultaneousSpinupCount", 357, 4, "SA_DWORD"},
    {"dwDriveSpinupDelay", 361, 4, "SA_DWORD"},
    {"wPCIDeviceID", 365, 2, "SA_WORD"},
    {"wPCIVendorID", 367, 2, "SA_WORD"},
    {"wPCISSDeviceID", 369, 2, "SA_WORD"},
    {"wPCISSVendorID", 371, 2, "SA_WORD"},
    {"dwPCIMaxLinkRate", 373, 4, "SA_DWORD"},
    {"dwPCIMaxLinkWidth", 377, 4, "SA_DWORD"},
    {"dwMaxHostRequest", 381, 4, "SA_DWORD"},
    {"wMinRAID01StripSize", 385, 2, "SA_WORD"},
    {"wMinParityStripSize", 387, 2, "SA_WORD"},
    {"sFamilyID", 389, 32, "char []"},
    {"sBoardConfigurationHash", 421, 32, "char []"},
    {"wExtendedPCISlot", 453, 2, "SA_WORD"},
    {"sPendingFirmwareVersion", 455, 32, "char []"},
    {"dwPendingFirmwareRevisionAsNumber", 487, 4, "SA_DWORD"},
    {"dwCurrentFirmwareRevisionAsNumber", 491, 4, "SA_DWORD"},
    {"sOptionROMFirmwareRevision", 495, 32, "char []"},
    {"dwRebootReasons", 527, 4, "SA_DWORD"},
    {"reserved1", 531, 493, "SA_RESERVED []"},
};

// CONTROLLER_PARAMETERS (512 bytes)
const CatalogueMember CONTROLLER_PARAMETERS_LAYOUT[] = {
    {"bLEDFlag", 0, 1, "SA_BYTE"},
    {"bCmdListVerification", 1, 1, "SA_BYTE"},
    {"bBackedOutWriteDrives", 2, 1, "SA_BYTE"},
    {"wParityStripes", 3, 2, "SA_WORD"},
    {"bControllerConfigurationFlags", 5, 1, "SA_BYTE"},
    {"wQueueDepth", 6, 2, "SA_WORD"},
    {"wElevatorTrend", 8, 2, "SA_WORD"},
    {"bElevatorState", 10, 1, "SA_BYTE"},
    {"bForceScanComplete", 11, 1, "SA_BYTE"},
    {"bForcedTransferMode", 12, 1, "SA_BYTE"},
    {"bForcedTransferWidth", 13, 1, "SA_BYTE"},
    {"bRebuildPriority", 14, 1, "SA_BYTE"},
    {"bExpandPriority", 15, 1, "SA_BYTE"},
    {"bHostSdbASICFix", 16, 1, "SA_BYTE"},
    {"bPDPIBurstDisabled", 17, 1, "SA_BYTE"},
    {"sSoftwareName", 18, 64, "char []"},
    {"sHardwareName", 82, 32, "char []"},
    {"bBridgeRevision", 114, 1, "SA_BYTE"},
    {"bSnapshotPriority", 115, 1, "SA_BYTE"},
    {"dwOSSpecific", 116, 4, "SA_DWORD"},
    {"bPOSTPromptTimeout", 120, 1, "SA_BYTE"},
    {"bAutomaticDriveSlamming", 121, 1, "SA_BYTE"},
    {"bDevicePathSelectionMethod", 122, 1, "SA_BYTE"},
    {"bNVRAMFlags", 123, 1, "SA_BYTE"},
    {"bCacheNVRAMFlags", 124, 1, "SA_BYTE"},
    {"bDriveConfigurationFlags", 125, 1, "SA_BYTE"},
    {"reserved2", 126, 2, "SA_RESERVED []"},
    {"bOverTemperatureWarning", 128, 1, "SA_BYTE"},
    {"bOverTemperatureShutdown", 129, 1, "SA_BYTE"},
    {"bOverTemperatureConditionCancelled", 130, 1, "SA_BYTE"},
    {"bMaxCoalesceCommands", 131, 1, "SA_BYTE"},
    {"dwMaxCoalesceDelay", 132, 4, "SA_DWORD"},
    {"sNESKOPassword", 136, 4, "char []"},
    {"sAccessID", 140, 16, "char []"},
    {"sPrimaryBootLUN", 156, 16, "SA_BYTE []"},
    {"sSecondaryBootLUN", 172, 16, "SA_BYTE []"},
    {"dwTotalStructureLength", 188, 4, "SA_DWORD"},
    {"wRAMDriveNumber", 192, 2, "SA_WORD"},
    {"wRAMDriveSizeInMiB", 194, 2, "SA_WORD"},
    {"dwMoreConfigFlags", 196, 4, "SA_DWORD"},
    {"dwMoreNVRAMFlags", 200, 4, "SA_DWORD"},
    {"wElevatorLatencySetting", 204, 2, "SA_WORD"},
    {"bSASRequestFairnessQueueingMode", 206, 1, "SA_BYTE"},
    {"bConnectorMode", 207, 16, "SA_BYTE []"},
    {"bNumOSBootableDrives", 223, 1, "SA_BYTE"},
    {"dwBigBlockCacheLineBypassLimit", 224, 4, "SA_DWORD"},
    {"dwRTCCentury", 228, 4, "SA_DWORD"},
    {"dwRTCYear", 232, 4, "SA_DWORD"},
    {"dwRTCMonth", 236, 4, "SA_DWORD"},
    {"dwRTCDay", 240, 4, "SA_DWORD"},
    {"dwRTCHour", 244, 4, "SA_DWORD"},
    {"dwRTCMinute", 248, 4, "SA_DWORD"},
    {"dwRTCSecond", 252, 4, "SA_DWORD"},
    {"bDcacheErrorHandling", 256, 1, "SA_BYTE"},
    {"bIcacheErrorHandling", 257, 1, "SA_BYTE"},
    {"bWriteVerifyStatus", 258, 1, "SA_BYTE"},
    {"bConnectorMaxPhyRateLimit", 259, 16, "SA_BYTE []"},
    {"bPeriodicTimerCount", 275, 1, "SA_BYTE"},
    {"wOffsetToPeriodicTimers", 276, 2, "SA_WORD"},
    {"bConnectorModeFlags", 278, 1, "SA_BYTE"},
    {"bSanitizePolicy", 279, 1, "SA_BYTE"},
    {"bDriveWriteCachePolicy", 280, 6, "SA_BYTE []"},
    {"wExpanderSpinupMinDuration", 286, 2, "SA_WORD"},
    {"wScanDevicesTimeOutPeriod", 288, 2, "SA_WORD"},
    {"bPCIeRelaxedOrderingCurrent", 290, 1, "SA_BYTE"},
    {"bPCIeRelaxedOrderingPending", 291, 1, "SA_BYTE"},
    {"reserved1", 292, 220, "SA_RESERVED []"},
};

// TRANSFER_DATA (5 bytes)
const CatalogueMember TRANSFER_DATA_LAYOUT[] = {
    {"address_high_direction", 0, 1, "SA_BYTE"},
    {"address_low", 1, 2, "SA_WORD"},
    {"transfer_count", 3, 2, "SA_WORD"},
};

// CACHE_CONFIG_STATUS (512 bytes)
const CatalogueMember CACHE_CONFIG_STATUS_LAYOUT[] = {
    {"dwCacheDisabledMap", 0, 4, "SA_DWORD"},
    {"wReadCacheSize", 4, 2, "SA_WORD"},
    {"wWriteCacheSize", 6, 2, "SA_WORD"},
    {"bDisableFlag", 8, 1, "SA_BYTE"},
    {"wOffsetToExtendedCacheDisabledMap", 9, 2, "SA_WORD"},
    {"wOffsetToExtendedCacheFailureMap", 11, 2, "SA_WORD"},
    {"wOffsetToExtendedReadCacheDisabledMap", 13, 2, "SA_WORD"},
    {"bCacheConfigurationFlags", 15, 1, "SA_BYTE"},
    {"dwTotalStructureLength", 16, 4, "SA_DWORD"},
    {"wMaximumLogicalDevicesSupported", 20, 2, "SA_WORD"},
    {"wOffsetToExtendedWriteCacheDisabledMap", 22, 2, "SA_WORD"},
    {"dwFixedStructureLength", 24, 4, "SA_DWORD"},
    {"dwMoreCacheConfigFlags", 28, 4, "SA_DWORD"},
    {"dwStatus", 32, 4, "SA_DWORD"},
    {"wCacheDisableCode", 36, 2, "SA_WORD"},
    {"wTotalMemorySize", 38, 2, "SA_WORD"},
    {"wBatteryCount", 40, 2, "SA_WORD"},
    {"wBatteryStatus", 42, 2, "SA_WORD"},
    {"wParityReadErrors", 44, 2, "SA_WORD"},
    {"wParityWriteErrors", 46, 2, "SA_WORD"},
    {"bErrorLog", 48, 160, "SA_BYTE []"},
    {"wFailedBatteries", 208, 2, "SA_WORD"},
    {"bBoardPresent", 210, 1, "SA_BYTE"},
    {"dwCacheFailureMap", 211, 4, "SA_DWORD"},
    {"bMaxErrorLogEntries", 215, 1, "SA_BYTE"},
    {"bNVRAMLoadStatus", 216, 1, "SA_BYTE"},
    {"bMemorySizeShiftFactor", 217, 1, "SA_BYTE"},
    {"wNonBatteryBackedMemorySize", 218, 2, "SA_WORD"},
    {"bMemoryState", 220, 1, "SA_BYTE"},
    {"bCacheAutoRev", 221, 1, "SA_BYTE"},
    {"wTotalAvailableMemorySize", 222, 2, "SA_WORD"},
    {"bPercentReadCache", 224, 1, "SA_BYTE"},
    {"bPercentWriteCache", 225, 1, "SA_BYTE"},
    {"bDefaultPercentReadCache", 226, 1, "SA_BYTE"},
    {"bDefaultPercentWriteCache", 227, 1, "SA_BYTE"},
    {"wInstalledBatteries", 228, 2, "SA_WORD"},
    {"bCacheSupportFlags", 230, 1, "SA_BYTE"},
    {"reserved2", 231, 1, "SA_BYTE"},
    {"bBackupPowerStatus", 232, 1, "SA_BYTE"},
    {"wTotalNumberOfBackups", 233, 2, "SA_WORD"},
    {"dwLastBackupTime", 235, 4, "SA_DWORD"},
    {"dwLastRestoreTime", 239, 4, "SA_DWORD"},
    {"bGreenBackupProcessorVersionMajor", 243, 1, "SA_BYTE"},
    {"bGreenBackupProcessorVersionMinor", 244, 1, "SA_BYTE"},
    {"wBackupHardwareError", 245, 2, "SA_WORD"},
    {"bGreenBackupFlags", 247, 1, "SA_BYTE"},
    {"bDetailedDorvastenHardwareStatus", 248, 8, "SA_BYTE []"},
    {"bRequiredBackupPowerType", 256, 1, "SA_BYTE"},
    {"dwCacheBackupPowerNeeded", 257, 4, "SA_DWORD"},
    {"dwCacheBackupTimeNeeded", 261, 4, "SA_DWORD"},
    {"reserved1", 265, 247, "SA_RESERVED []"},
};

// LU_CACHE_SENSE (512 bytes)
const CatalogueMember LU_CACHE_SENSE_LAYOUT[] = {
    {"wValidDataLength", 0, 2, "SA_WORD"},
    {"bVersion", 2, 1, "SA_BYTE"},
    {"bCachingAlgorithm", 3, 1, "SA_BYTE"},
    {"bWritePolicy", 4, 1, "SA_BYTE"},
    {"wPrimaryLUN", 5, 2, "SA_WORD"},
    {"dwCacheLineSizeBlocks", 7, 4, "SA_DWORD"},
    {"bMaxWriteCommands", 11, 1, "SA_BYTE"},
    {"bMaxReadCommands", 12, 1, "SA_BYTE"},
    {"bRequestedWritePolicy", 13, 1, "SA_BYTE"},
    {"bWritePolicyReason", 14, 1, "SA_BYTE"},
    {"reserved1", 15, 49, "SA_RESERVED []"},
    {"reserved2", 64, 11, "SA_RESERVED []"},
    {"bWarmDepth", 75, 1, "SA_BYTE"},
    {"reserved3", 76, 436, "SA_BYTE []"},
};

// LU_CACHE_CREATE (512 bytes)
const CatalogueMember LU_CACHE_CREATE_LAYOUT[] = {
    {"wValidDataLength", 0, 2, "SA_WORD"},   {"bVersion", 2, 1, "SA_BYTE"},
    {"bCachingAlgorithm", 3, 1, "SA_BYTE"},  {"bWritePolicy", 4, 1, "SA_BYTE"},
    {"wPrimaryLUN", 5, 2, "SA_WORD"},        {"dwCacheLineSizeBlocks", 7, 4, "SA_DWORD"},
    {"bMaxWriteCommands", 11, 1, "SA_BYTE"}, {"bMaxReadCommands", 12, 1, "SA_BYTE"},
    {"reserved1", 13, 51, "SA_RESERVED []"}, {"reserved2", 64, 11, "SA_RESERVED []"},
    {"bWarmDepth", 75, 1, "SA_BYTE"},        {"reserved3", 76, 436, "SA_BYTE []"},
};

// LU_CACHE_STATS (512 bytes)
const CatalogueMember LU_CACHE_STATS_LAYOUT[] = {
    {"wValidDataLength", 0, 2, "SA_WORD"},
    {"bVersion", 2, 1, "SA_BYTE"},
    {"bCacheState", 3, 1, "SA_BYTE"},
    {"dwDirtyCacheLines", 4, 4, "SA_DWORD"},
    {"qwReadCacheHits", 8, 8, "SA_QWORD"},
    {"qwReadCacheMissDoLoad", 16, 8, "SA_QWORD"},
    {"qwReadCacheMissLoading", 24, 8, "SA_QWORD"},
    {"qwReadCacheMissSkip", 32, 8, "SA_QWORD"},
    {"qwWriteCacheHits", 40, 8, "SA_QWORD"},
    {"qwWriteCacheMissDoLoad", 48, 8, "SA_QWORD"},
    {"qwWriteCacheMissLoading", 56, 8, "SA_QWORD"},
    {"qwWriteCacheMissSkip", 64, 8, "SA_QWORD"},
    {"dwLoadFailures", 72, 4, "SA_DWORD"},
    {"qwReadCacheMissTotal", 76, 8, "SA_QWORD"},
    {"qwWriteCacheMissTotal", 84, 8, "SA_QWORD"},
    {"qwReadCacheMissLocked", 92, 8, "SA_QWORD"},
    {"qwWriteCacheMissLocked", 100, 8, "SA_QWORD"},
    {"dwStartingDirtyCacheLines", 108, 4, "SA_DWORD"},
    {"reserved1", 112, 400, "SA_BYTE []"},
};

// LU_CACHE_RAM_INFO (512 bytes)
const CatalogueMember LU_CACHE_RAM_INFO_LAYOUT[] = {
    {"wValidDataLength", 0, 2, "SA_WORD"},
    {"bVersion", 2, 1, "SA_BYTE"},
    {"dwMemoryUsedForLUCacheBytes", 3, 4, "SA_DWORD"},
    {"dwMemoryAvailableForLUCacheBytes", 7, 4, "SA_DWORD"},
    {"bAlgo0Type", 11, 1, "SA_BYTE"},
    {"bAlgo0BytesPerCacheLine", 12, 1, "SA_BYTE"},
    {"wAlgo0FixedHeaderSizeBytes", 13, 2, "SA_WORD"},
    {"bAlgo0DataVolumesPerCacheVolume", 15, 1, "SA_BYTE"},
    {"bAlgo0MaxCacheVolumeSizeBits", 16, 1, "SA_BYTE"},
    {"bAlgo0MaxDataVolumeSizeBits", 17, 1, "SA_BYTE"},
    {"bAlgo1Type", 18, 1, "SA_BYTE"},
    {"bAlgo1BytesPerCacheLine", 19, 1, "SA_BYTE"},
    {"wAlgo1FixedHeaderSizeBytes", 20, 2, "SA_WORD"},
    {"bAlgo1DataVolumesPerCacheVolume", 22, 1, "SA_BYTE"},
    {"bAlgo1MaxCacheVolumeSizeBits", 23, 1, "SA_BYTE"},
    {"bAlgo1MaxDataVolumeSizeBits", 24, 1, "SA_BYTE"},
    {"bAlgo2Type", 25, 1, "SA_BYTE"},
    {"bAlgo2BytesPerCacheLine", 26, 1, "SA_BYTE"},
    {"wAlgo2FixedHeaderSizeBytes", 27, 2, "SA_WORD"},
    {"bAlgo2DataVolumesPerCacheVolume", 29, 1, "SA_BYTE"},
    {"bAlgo2MaxCacheVolumeSizeBits", 30, 1, "SA_BYTE"},
    {"bAlgo2MaxDataVolumeSizeBits", 31, 1, "SA_BYTE"},
    {"bAlgo3Type", 32, 1, "SA_BYTE"},
    {"bAlgo3BytesPerCacheLine", 33, 1, "SA_BYTE"},
    {"wAlgo3FixedHeaderSizeBytes", 34, 2, "SA_WORD"},
    {"bAlgo3DataVolumesPerCacheVolume", 36, 1, "SA_BYTE"},
    {"bAlgo3MaxCacheVolumeSizeBits", 37, 1, "SA_BYTE"},
    {"bAlgo3MaxDataVolumeSizeBits", 38, 1, "SA_BYTE"},
    {"reserved1", 39, 473, "SA_BYTE []"},
};

// SENSOR_INFO (1516 bytes)
const CatalogueMember SENSOR_INFO_LAYOUT[] = {
    {"dwNumberOfSensors", 0, 4, "SA_DWORD"},
    {"dwVersion", 4, 4, "SA_DWORD"},
    {"dwSizeOfSensorInfoStructure", 8, 4, "SA_DWORD"},
    {"bData", 12, 1504, "SA_BYTE []"},
};

// DRIVE_PARAMETERS (256 bytes)
const CatalogueMember DRIVE_PARAMETERS_LAYOUT[] = {
    {"dwDriveIndex", 0, 4, "SA_DWORD"},
    {"bPhyRate", 4, 1, "SA_BYTE"},
    {"bData", 5, 251, "SA_BYTE []"},
};

// I2C_INFO (256 bytes)
const CatalogueMember I2C_INFO_LAYOUT[] = {
    {"bSlaveAddress", 0, 1, "SA_BYTE"},
    {"bConfiguration", 1, 1, "SA_BYTE"},
    {"wPadding", 2, 2, "SA_WORD"},
    {"bData", 4, 252, "SA_BYTE []"},
};

// MCTP_INFO (256 bytes)
const CatalogueMember MCTP_INFO_LAYOUT[] = {
    {"bEID", 0, 1, "SA_BYTE"},      {"bBus", 1, 1, "SA_BYTE"},       {"bDevice", 2, 1, "SA_BYTE"},
    {"bFunction", 3, 1, "SA_BYTE"}, {"bData", 4, 252, "SA_BYTE []"},
};

// OOB_MESSAGE_INTERFACE (256 bytes)
const CatalogueMember OOB_MESSAGE_INTERFACE_LAYOUT[] = {
    {"bActiveInterface", 0, 1, "SA_BYTE"},     {"bActiveI2CConfig", 1, 1, "SA_BYTE"},
    {"bActiveI2CSlaveAddr", 2, 1, "SA_BYTE"},  {"bActiveReserved", 3, 1, "SA_BYTE"},
    {"bPendingInterface", 4, 1, "SA_BYTE"},    {"bPendingI2CConfig", 5, 1, "SA_BYTE"},
    {"bPendingI2CSlaveAddr", 6, 1, "SA_BYTE"}, {"bPendingReserved", 7, 1, "SA_BYTE"},
    {"bData", 8, 248, "SA_BYTE []"},
};

// ENCRYPTION_SET_MODE (512 bytes)
const CatalogueMember ENCRYPTION_SET_MODE_LAYOUT[] = {
    {"bPassword", 0, 16, "SA_BYTE []"},
    {"dwRole", 16, 4, "SA_DWORD"},
    {"dwAction", 20, 4, "SA_DWORD"},
    {"reserved1", 24, 488, "SA_BYTE []"},
};

// ENCRYPTION_RETURN_TO_FACTORY (512 bytes)
const CatalogueMember ENCRYPTION_RETURN_TO_FACTORY_LAYOUT[] = {
    {"dwAction", 0, 4, "SA_DWORD"},       {"bKEK", 4, 64, "SA_BYTE []"},
    {"bPassword", 68, 16, "SA_BYTE []"},  {"dwRole", 84, 4, "SA_DWORD"},
    {"reserved1", 88, 424, "SA_BYTE []"},
};

// ENCRYPTION_LOCK_FIRMWARE (512 bytes)
const CatalogueMember ENCRYPTION_LOCK_FIRMWARE_LAYOUT[] = {
    {"bPassword", 0, 16, "SA_BYTE []"},
    {"dwRole", 16, 4, "SA_DWORD"},
    {"dwAction", 20, 4, "SA_DWORD"},
    {"reserved1", 24, 488, "SA_BYTE []"},
};

// ENCRYPTION_PASSWORD (512 bytes)
const CatalogueMember ENCRYPTION_PASSWORD_LAYOUT[] = {
    {"dwMyRole", 0, 4, "SA_DWORD"},        {"bMyPassword", 4, 16, "SA_BYTE []"},
    {"dwRoleToChange", 20, 4, "SA_DWORD"}, {"bNewPassword", 24, 16, "SA_BYTE []"},
    {"reserved1", 40, 472, "SA_BYTE []"},
};

// ENCRYPTION_VERIFY_PASSWORD (512 bytes)
const CatalogueMember ENCRYPTION_VERIFY_PASSWORD_LAYOUT[] = {
    {"bPassword", 0, 16, "SA_BYTE []"},
    {"dwRole", 16, 4, "SA_DWORD"},
    {"reserved1", 20, 492, "SA_BYTE []"},
};

// ENCRYPTION_LOCAL_KEK (512 bytes)
const CatalogueMember ENCRYPTION_LOCAL_KEK_LAYOUT[] = {
    {"bPassword", 0, 16, "SA_BYTE []"},
    {"dwRole", 16, 4, "SA_DWORD"},
    {"bLocalKEK", 20, 32, "SA_BYTE []"},
    {"reserved1", 52, 460, "SA_BYTE []"},
};

// ENCRYPTION_IKEK (512 bytes)
const CatalogueMember ENCRYPTION_IKEK_LAYOUT[] = {
    {"bPassword", 0, 16, "SA_BYTE []"},
    {"dwRole", 16, 4, "SA_DWORD"},
    {"bIKEK", 20, 64, "SA_BYTE []"},
    {"reserved1", 84, 428, "SA_BYTE []"},
};

// ENCRYPTION_REKEY (512 bytes)
const CatalogueMember ENCRYPTION_REKEY_LAYOUT[] = {
    {"bPassword", 0, 16, "SA_BYTE []"}, {"dwRole", 16, 4, "SA_DWORD"},
    {"dwKeyType", 20, 4, "SA_DWORD"},   {"dwIndex", 24, 4, "SA_DWORD"},
    {"dwDriveType", 28, 4, "SA_DWORD"}, {"reserved1", 32, 480, "SA_BYTE []"},
};

// ENCRYPTION_PASSWORD_RECOVERY (512 bytes)
const CatalogueMember ENCRYPTION_PASSWORD_RECOVERY_LAYOUT[] = {
    {"bQuestion", 0, 256, "SA_BYTE []"},
    {"reserved1", 256, 256, "SA_BYTE []"},
};

// ENCRYPTION_GET_KEY (512 bytes)
const CatalogueMember ENCRYPTION_GET_KEY_LAYOUT[] = {
    {"bKey", 0, 32, "SA_BYTE []"},
    {"reserved1", 32, 480, "SA_BYTE []"},
};

// ENCRYPTION_GET_SERVER (512 bytes)
const CatalogueMember ENCRYPTION_GET_SERVER_LAYOUT[] = {
    {"bServerName", 0, 64, "SA_BYTE []"},
    {"reserved1", 64, 448, "SA_BYTE []"},
};

// ENCRYPTION_PASSWORD_RECOVERY_PARAMS (512 bytes)
const CatalogueMember ENCRYPTION_PASSWORD_RECOVERY_PARAMS_LAYOUT[] = {
    {"bPassword", 0, 16, "SA_BYTE []"},    {"dwRole", 16, 4, "SA_DWORD"},
    {"bQuestion", 20, 256, "SA_BYTE []"},  {"bAnswer", 276, 64, "SA_BYTE []"},
    {"reserved1", 340, 172, "SA_BYTE []"},
};

// ENCRYPTION_PASSWORD_RECOVERY_PARAMS_CHECK (512 bytes)
const CatalogueMember ENCRYPTION_PASSWORD_RECOVERY_PARAMS_CHECK_LAYOUT[] = {
    {"bAnswer", 0, 64, "SA_BYTE []"},
    {"bNewPassword", 64, 16, "SA_BYTE []"},
    {"reserved1", 80, 432, "SA_BYTE []"},
};

// ENCRYPTION_SERVER_NAME (512 bytes)
const CatalogueMember ENCRYPTION_SERVER_NAME_LAYOUT[] = {
    {"bServerName", 0, 64, "SA_BYTE []"},
    {"reserved1", 64, 448, "SA_BYTE []"},
};

// ENCRYPTION_RESCAN_KEYS (512 bytes)
const CatalogueMember ENCRYPTION_RESCAN_KEYS_LAYOUT[] = {
    {"reserved1", 0, 512, "SA_BYTE []"},
};

// ENCRYPTION_BOOT_PASSWORD (512 bytes)
const CatalogueMember ENCRYPTION_BOOT_PASSWORD_LAYOUT[] = {
    {"bPassword", 0, 16, "SA_BYTE []"},
    {"dwRole", 16, 4, "SA_DWORD"},
    {"bBootPassword", 20, 128, "SA_BYTE []"},
    {"reserved1", 148, 364, "SA_BYTE []"},
};

// ENCRYPTION_UNLOCK_VOLUMES (4096 bytes)
const CatalogueMember ENCRYPTION_UNLOCK_VOLUMES_LAYOUT[] = {
    {"bCount", 0, 1, "SA_BYTE"},
    {"bBootPassword", 1, 3968, "SA_BYTE []"},
    {"reserved1", 3969, 127, "SA_BYTE []"},
};

// ENCRYPTION_FOREIGN_LOCAL_KEY_IMPORT (512 bytes)
const CatalogueMember ENCRYPTION_FOREIGN_LOCAL_KEY_IMPORT_LAYOUT[] = {
    {"bPassword", 0, 16, "SA_BYTE []"},
    {"dwRole", 16, 4, "SA_DWORD"},
    {"bKeyName", 20, 32, "SA_BYTE []"},
    {"reserved1", 52, 460, "SA_BYTE []"},
};

// ENCRYPTION_BOOT_PASSWORD_STATUS (512 bytes)
const CatalogueMember ENCRYPTION_BOOT_PASSWORD_STATUS_LAYOUT[] = {
    {"wStatus", 0, 2, "SA_WORD"},
    {"reserved1", 2, 510, "SA_BYTE []"},
};

// ENCRYPTION_BOOT_STATUS (512 bytes)
const CatalogueMember ENCRYPTION_BOOT_STATUS_LAYOUT[] = {
    {"dwCompleteStatus", 0, 4, "SA_DWORD"},
    {"dwBootStatus", 4, 4, "SA_DWORD"},
    {"reserved1", 8, 504, "SA_BYTE []"},
};

// ENCRYPTION_PASSWORD_STATUS (512 bytes)
const CatalogueMember ENCRYPTION_PASSWORD_STATUS_LAYOUT[] = {
    {"dwNumberOfRoles", 0, 4, "SA_DWORD"},
    {"dwCryptoAttemptsRemaining", 4, 4, "SA_DWORD"},
    {"dwCryptoLockoutSecondsRemaining", 8, 4, "SA_DWORD"},
    {"dwUserAttemptsRemaining", 12, 4, "SA_DWORD"},
    {"dwUserLockoutSecondsRemaining", 16, 4, "SA_DWORD"},
    {"reserved1", 20, 492, "SA_BYTE []"},
};

// ENCRYPTION_KEY_MANAGER_STATUS (512 bytes)
const CatalogueMember ENCRYPTION_KEY_MANAGER_STATUS_LAYOUT[] = {
    {"bRetreivalStatus", 0, 1, "SA_BYTE"},
    {"bConnectionStatus", 1, 1, "SA_BYTE"},
    {"reserved1", 2, 510, "SA_BYTE []"},
};

// ENCRYPTION_IKEK_STATUS (512 bytes)
const CatalogueMember ENCRYPTION_IKEK_STATUS_LAYOUT[] = {
    {"bIkek", 0, 1, "SA_BYTE"},
    {"bIkekReset", 1, 1, "SA_BYTE"},
    {"bControllerKey", 2, 1, "SA_BYTE"},
    {"reserved1", 3, 509, "SA_BYTE []"},
};

// ENCRYPTION_LOCAL_KEK_CACHE_ATTRIBUTES (512 bytes)
const CatalogueMember ENCRYPTION_LOCAL_KEK_CACHE_ATTRIBUTES_LAYOUT[] = {
    {"dwSupportedBits", 0, 4, "SA_DWORD"},       {"wMinRetryAttempts", 4, 2, "SA_WORD"},
    {"wMaxRetryAttempts", 6, 2, "SA_WORD"},      {"wCurrentRetryAttempts", 8, 2, "SA_WORD"},
    {"wMinRetryInterval", 10, 2, "SA_WORD"},     {"wMaxRetryInterval", 12, 2, "SA_WORD"},
    {"wCurrentRetryInterval", 14, 2, "SA_WORD"}, {"dwFlags", 16, 4, "SA_DWORD"},
    {"reserved1", 20, 492, "SA_BYTE []"},
};

// ENCRYPTION_LOCAL_KEK_CACHE (512 bytes)
const CatalogueMember ENCRYPTION_LOCAL_KEK_CACHE_LAYOUT[] = {
    {"bPassword", 0, 16, "SA_BYTE []"},   {"dwRole", 16, 4, "SA_DWORD"},
    {"dwControl", 20, 4, "SA_DWORD"},     {"wRetryAttempts", 24, 2, "SA_WORD"},
    {"wRetryInterval", 26, 2, "SA_WORD"}, {"reserved1", 28, 484, "SA_BYTE []"},
};

// ENCRYPTION_ROLE_SERVICES (512 bytes)
const CatalogueMember ENCRYPTION_ROLE_SERVICES_LAYOUT[] = {
    {"dwRole", 0, 4, "SA_DWORD"},          {"bPassword", 4, 16, "SA_BYTE []"},
    {"dwRoleToModify", 20, 4, "SA_DWORD"}, {"dwNewCaps", 24, 4, "SA_DWORD"},
    {"reserved1", 28, 484, "SA_BYTE []"},
};

// ENCRYPTION_ROLE_SERVICES_RESET (512 bytes)
const CatalogueMember ENCRYPTION_ROLE_SERVICES_RESET_LAYOUT[] = {
    {"dwRole", 0, 4, "SA_DWORD"},
    {"bPassword", 4, 16, "SA_BYTE []"},
    {"reserved1", 20, 492, "SA_BYTE []"},
};

// ENCRYPTION_DRIVE_FEATURES (512 bytes)
const CatalogueMember ENCRYPTION_DRIVE_FEATURES_LAYOUT[] = {
    {"bPassword", 0, 16, "SA_BYTE []"},   {"dwRole", 16, 4, "SA_DWORD"},
    {"wFeature", 20, 2, "SA_WORD"},       {"wOption", 22, 2, "SA_WORD"},
    {"dwDriveNumber", 24, 4, "SA_DWORD"}, {"dwDriveType", 28, 4, "SA_DWORD"},
    {"reserved1", 32, 480, "SA_BYTE []"},
};

// ENCRYPTION_ROLE_ATTRIBUTES (512 bytes)
const CatalogueMember ENCRYPTION_ROLE_ATTRIBUTES_LAYOUT[] = {
    {"dwNumberOfROles", 0, 4, "SA_DWORD"},
    {"bRoleValue0", 4, 1, "SA_BYTE"},
    {"bRoleType0", 5, 15, "SA_BYTE []"},
    {"dwSupportedDetailField0", 20, 4, "SA_DWORD"},
    {"bRoleValue1", 24, 1, "SA_BYTE"},
    {"bRoleType1", 25, 15, "SA_BYTE []"},
    {"dwSupportedDetailField1", 40, 4, "SA_DWORD"},
    {"bRoleValue2", 44, 1, "SA_BYTE"},
    {"bRoleType2", 45, 15, "SA_BYTE []"},
    {"dwSupportedDetailField2", 60, 4, "SA_DWORD"},
    {"bRoleValue3", 64, 1, "SA_BYTE"},
    {"bRoleType3", 65, 15, "SA_BYTE []"},
    {"dwSupportedDetailField3", 80, 4, "SA_DWORD"},
    {"bRoleValue4", 84, 1, "SA_BYTE"},
    {"bRoleType4", 85, 15, "SA_BYTE []"},
    {"dwSupportedDetailField4", 100, 4, "SA_DWORD"},
    {"bRoleValue5", 104, 1, "SA_BYTE"},
    {"bRoleType5", 105, 15, "SA_BYTE []"},
    {"dwSupportedDetailField5", 120, 4, "SA_DWORD"},
    {"bRoleValue6", 124, 1, "SA_BYTE"},
    {"bRoleType6", 125, 15, "SA_BYTE []"},
    {"dwSupportedDetailField6", 140, 4, "SA_DWORD"},
    {"bRoleValue7", 144, 1, "SA_BYTE"},
    {"bRoleType7", 145, 15, "SA_BYTE []"},
    {"dwSupportedDetailField7", 160, 4, "SA_DWORD"},
    {"bRoleValue8", 164, 1, "SA_BYTE"},
    {"bRoleType8", 165, 15, "SA_BYTE []"},
    {"dwSupportedDetailField8", 180, 4, "SA_DWORD"},
    {"bRoleValue9", 184, 1, "SA_BYTE"},
    {"bRoleType9", 185, 15, "SA_BYTE []"},
    {"dwSupportedDetailField9", 200, 4, "SA_DWORD"},
    {"reserved1", 204, 308, "SA_BYTE []"},
};

// ENCRYPTION_AVAILABLE_FEATURES (512 bytes)
const CatalogueMember ENCRYPTION_AVAILABLE_FEATURES_LAYOUT[] = {
    {"bNumberOfFeatures", 0, 1, "SA_BYTE"},
    {"bReserved", 1, 3, "SA_BYTE []"},
    {"dwFeatures", 4, 4, "SA_DWORD"},
    {"reserved1", 8, 504, "SA_BYTE []"},
};

// DRIVE_PARAM_TABLE (16 bytes)
const CatalogueMember DRIVE_PARAM_TABLE_LAYOUT[] = {
    {"wMaxCylinders", 0, 2, "SA_WORD"},         {"bMaxHeads", 2, 1, "SA_BYTE"},
    {"bTranslationSignature", 3, 1, "SA_BYTE"}, {"bPhysSectorsPerTrack", 4, 1, "SA_BYTE"},
    {"wPreCompCylinder", 5, 2, "SA_WORD"},      {"bMaxECCBurst", 7, 1, "SA_BYTE"},
    {"bDriveControl", 8, 1, "SA_BYTE"},         {"wMaxPhysicalCylinders", 9, 2, "SA_WORD"},
    {"bMaxPhysicalHeads", 11, 1, "SA_BYTE"},    {"wLandingZone", 12, 2, "SA_WORD"},
    {"bSectorsPerTrack", 14, 1, "SA_BYTE"},     {"bChecksum", 15, 1, "SA_BYTE"},
};

// LOGICAL_DRIVE_CONFIG (1024 bytes)
const CatalogueMember LOGICAL_DRIVE_CONFIG_LAYOUT[] = {
    {"dwSignature", 0, 4, "SA_DWORD"},
    {"wCPCPort", 4, 2, "SA_WORD"},
    {"bDataDistributionMode", 6, 1, "SA_BYTE"},
    {"bSurfaceAnalysisControl", 7, 1, "SA_BYTE"},
    {"wPhysicalDrives", 8, 2, "SA_WORD"},
    {"wAssignedDrives", 10, 2, "SA_WORD"},
    {"wFaultToleranceMode", 12, 2, "SA_WORD"},
    {"wDrivesConsumedForFaultTolerance", 14, 2, "SA_WORD"},
    {"qwBigBlocksInLogicalDrive", 16, 8, "SA_QWORD"},
    {"wBlockSize", 24, 2, "SA_WORD"},
    {"bMoreUnitFlags", 26, 1, "SA_BYTE"},
    {"reserved1", 27, 1, "SA_RESERVED []"},
    {"bFastParityInitialization", 28, 1, "SA_BYTE"},
    {"bNumberOfParityGroups", 29, 1, "SA_BYTE"},
    {"logicalDriveParamTable", 30, 16, "DRIVE_PARAM_TABLE"},
    {"dwDriveAssignmentMap", 46, 4, "SA_DWORD"},
    {"wDistributionBlocks", 50, 2, "SA_WORD"},
    {"dwSpareAssignmentMap", 52, 4, "SA_DWORD"},
    {"bBreakUpFlags", 56, 1, "SA_BYTE"},
    {"bConfigurationFlags", 57, 1, "SA_BYTE"},
    {"dwOtherVolumeSignature", 58, 4, "SA_DWORD"},
    {"wOS", 62, 2, "SA_WORD"},
    {"bControllerOrder", 64, 1, "SA_BYTE"},
    {"bAdditionalInfo", 65, 1, "SA_BYTE"},
    {"dwDataOffset", 66, 4, "SA_DWORD"},
    {"bBackedOutWriteDrives", 70, 1, "SA_BYTE"},
    {"bParityDistributionMode", 71, 1, "SA_BYTE"},
    {"bParityShiftFactor", 72, 1, "SA_BYTE"},
    {"bBIOSDisableFlag", 73, 1, "SA_BYTE"},
    {"dwBlocksOnVolume", 74, 4, "SA_DWORD"},
    {"dwBlocksPerDrive", 78, 4, "SA_DWORD"},
    {"bOstraScratchPadConfigModMajorVer", 82, 1, "SA_BYTE"},
    {"bOstraScratchPadConfigModMinorVer", 83, 1, "SA_BYTE"},
    {"bOstraScratchPadGUIMajorVer", 84, 1, "SA_BYTE"},
    {"bOstraScratchPadGUIMinorVer", 85, 1, "SA_BYTE"},
    {"bOstraScratchPadGUIOptions", 86, 1, "SA_BYTE"},
    {"bOstraScratchPadLogicalDriveProperty", 87, 1, "SA_BYTE"},
    {"bOstraScratchPadVolumeAlignExponent", 88, 1, "SA_BYTE"},
    {"dwOstraScratchPadBackupTimestamp", 89, 4, "SA_DWORD"},
    {"bScratchPad", 93, 5, "SA_BYTE []"},
    {"pbBigDriveAssignmentMap", 98, 16, "SA_BYTE []"},
    {"pbBigSpareAssignmentMap", 114, 16, "SA_BYTE []"},
    {"bSnapshotSourceVolume", 130, 1, "SA_BYTE"},
    {"bDriveTypeMixFlag", 131, 1, "SA_BYTE"},
    {"reserved2", 132, 96, "SA_RESERVED []"},
    {"bSnapshotResourceVolumeFlag", 228, 1, "SA_BYTE"},
    {"bSnapshotRISCounter", 229, 1, "SA_BYTE"},
    {"wExtendedSnapshotSourceVolume", 230, 2, "SA_WORD"},
    {"wOtherVolumeDriveNumber", 232, 2, "SA_WORD"},
    {"qwExtendedOffsetToData", 234, 8, "SA_QWORD"},
    {"qwExtendedBlocksPerDrive", 242, 8, "SA_QWORD"},
    {"wOffsetToExtendedDriveAssignmentMap", 250, 2, "SA_WORD"},
    {"wOffsetToExtendedSpareAssignmentMap", 252, 2, "SA_WORD"},
    {"wOffsetToExtendedPhysicalDriveOrderList", 254, 2, "SA_WORD"},
    {"dwTotalStructureLength", 256, 4, "SA_DWORD"},
    {"wMaximumPhysicalDevicesSupported", 260, 2, "SA_WORD"},
    {"wMaximumPhysicalDrivesPerLogicalUnit", 262, 2, "SA_WORD"},
    {"dwFixedStructureLength", 264, 4, "SA_DWORD"},
    {"bLUCacheBits", 268, 1, "SA_BYTE"},
    {"bLUCacheState", 269, 1, "SA_BYTE"},
    {"bLUCacheNumberOfPrimaryUnits", 270, 1, "SA_BYTE"},
    {"wLUCacheOtherUnitNumber", 271, 2, "SA_WORD"},
    {"bLUCacheCachingAlgorithm", 273, 1, "SA_BYTE"},
    {"bLUCacheWritePolicy", 274, 1, "SA_BYTE"},
    {"dwCacheLineSizeBlocks", 275, 4, "SA_DWORD"},
    {"bLUMaxWriteCmds", 279, 1, "SA_BYTE"},
    {"bLUMaxReadCmds", 280, 1, "SA_BYTE"},
    {"reserved3", 281, 7, "SA_RESERVED []"},
    {"bLUCacheAlgorithmDetails", 288, 12, "SA_BYTE []"},
    {"reserved5", 300, 724, "SA_RESERVED []"},
};

// IDENTIFY_LOGICAL_DRIVE (512 bytes)
const CatalogueMember IDENTIFY_LOGICAL_DRIVE_LAYOUT[] = {
    {"wBlockSize", 0, 2, "SA_WORD"},
    {"dwBlocksOnVolume", 2, 4, "SA_DWORD"},
    {"logicalDriveParamTable", 6, 16, "DRIVE_PARAM_TABLE"},
    {"bFaultToleranceMode", 22, 1, "SA_BYTE"},
    {"reserved3", 23, 1, "SA_RESERVED"},
    {"bBIOSDisableFlag", 24, 1, "SA_BYTE"},
    {"reserved2", 25, 1, "SA_RESERVED"},
    {"dwVolumeIdentifier", 26, 4, "SA_DWORD"},
    {"sVolumeLabel", 30, 64, "char []"},
    {"qwBigBlocksInLogicalDrive", 94, 8, "SA_QWORD"},
    {"bPage83Identifier", 102, 16, "SA_BYTE []"},
    {"reserved1", 118, 394, "SA_RESERVED []"},
};

// LOGICAL_DRIVE_STATUS (3584 bytes)
const CatalogueMember LOGICAL_DRIVE_STATUS_LAYOUT[] = {
    {"bUnitStatus", 0, 1, "SA_BYTE"},
    {"dwDriveFailureMap", 1, 4, "SA_DWORD"},
    {"wMissingDriveCount", 5, 2, "SA_WORD"},
    {"reserved99", 7, 126, "SA_BYTE []"},
    {"bDriveErrorData", 133, 256, "SA_BYTE []"},
    {"bDRQTimeOutCount", 389, 32, "SA_BYTE []"},
    {"dwBlocksLeftToRecover", 421, 4, "SA_DWORD"},
    {"bDriveRebuilding", 425, 1, "SA_BYTE"},
    {"wRemapCount", 426, 64, "SA_WORD []"},
    {"dwReplacementDriveMap", 490, 4, "SA_DWORD"},
    {"dwActiveSpareMap", 494, 4, "SA_DWORD"},
    {"bSpareStatus", 498, 1, "SA_BYTE"},
    {"bSpareToReplaceMap", 499, 32, "SA_BYTE []"},
    {"dwReplacedMarkedOKMap", 531, 4, "SA_DWORD"},
    {"bMediaExchanged", 535, 1, "SA_BYTE"},
    {"bCacheFailure", 536, 1, "SA_BYTE"},
    {"bExpandFailure", 537, 1, "SA_BYTE"},
    {"bUnitFlags", 538, 1, "SA_BYTE"},
    {"pbBigDriveFailureMap", 539, 16, "SA_BYTE []"},
    {"pwBigRemapCount", 555, 256, "SA_WORD []"},
    {"pbBigReplacementDriveMap", 811, 16, "SA_BYTE []"},
    {"pbBigActiveSpareMap", 827, 16, "SA_BYTE []"},
    {"pbBigSpareToReplaceMap", 843, 128, "SA_BYTE []"},
    {"pbBigReplacedMarkedOKMap", 971, 16, "SA_BYTE []"},
    {"bBigDriveRebuilding", 987, 1, "SA_BYTE"},
    {"qwBigBlocksLeftToRecover", 988, 8, "SA_QWORD"},
    {"wNeverAccessedLBAZonesMap", 996, 2, "SA_WORD"},
    {"wUnwrittenLBAZonesMap", 998, 2, "SA_WORD"},
    {"bSourceResourceVolumeFlag", 1000, 1, "SA_BYTE"},
    {"bReplicaState", 1001, 1, "SA_BYTE"},
    {"wExtendedDriveRebuilding", 1002, 2, "SA_WORD"},
    {"wOffsetToExtendedDriveFailureMap", 1004, 2, "SA_WORD"},
    {"wOffsetToExtendedReplacementDriveMap", 1006, 2, "SA_WORD"},
    {"wOffsetToExtendedActiveSpareMap", 1008, 2, "SA_WORD"},
    {"wOffsetToExtendedReplacedMarkedOKMap", 1010, 2, "SA_WORD"},
    {"wOffsetToExtendedSpareToReplaceMap", 1012, 2, "SA_WORD"},
    {"wOffsetToExtendedRemapCount", 1014, 2, "SA_WORD"},
    {"wOffsetToDriveRebuildPercentage", 1016, 2, "SA_WORD"},
    {"wMaximumPhysicalDevicesSupported", 1018, 2, "SA_WORD"},
    {"dwTotalStructureLength", 1020, 4, "SA_DWORD"},
    {"wOffsetToExtendedRedundantPathFailureMap", 1024, 2, "SA_WORD"},
    {"bEncryptionFlags", 1026, 1, "SA_BYTE"},
    {"bRedundantCablingFlags", 1027, 1, "SA_BYTE"},
    {"pbBigRedundantPathFailureMap", 1028, 16, "SA_BYTE []"},
    {"dwFixedStructureLength", 1044, 4, "SA_DWORD"},
    {"wOffsetToExtendedDriveOfflineMap", 1048, 2, "SA_WORD"},
    {"bSecondaryUnitStatus", 1050, 1, "SA_BYTE"},
    {"bAdditionalEncryptionFlags", 1051, 1, "SA_BYTE"},
    {"dwLogicalDriveStateBitField", 1052, 4, "SA_DWORD"},
    {"reserved1", 1056, 2528, "SA_RESERVED []"},
};

// PHYSICAL_DRIVE_STATUS (3072 bytes)
const CatalogueMember PHYSICAL_DRIVE_STATUS_LAYOUT[] = {
    {"bSCSIBus", 0, 1, "SA_BYTE"},
    {"bSCSIID", 1, 1, "SA_BYTE"},
    {"wLogicalBlockSize", 2, 2, "SA_WORD"},
    {"dwTotalBlocks", 4, 4, "SA_DWORD"},
    {"dwReservedBlocks", 8, 4, "SA_DWORD"},
    {"sDriveModel", 12, 40, "char []"},
    {"sDriveSerialNumber", 52, 40, "char []"},
    {"sDriveFirmwareRevision", 92, 8, "char []"},
    {"bSCSIInquiryBits", 100, 1, "SA_BYTE"},
    {"bDriveStamped", 101, 1, "SA_BYTE"},
    {"bLastFailureReason", 102, 1, "SA_BYTE"},
    {"bDeviceFlags", 103, 1, "SA_BYTE"},
    {"bMoreDeviceFlags", 104, 1, "SA_BYTE"},
    {"bSCSILun", 105, 1, "SA_BYTE"},
    {"bYetMoreDeviceFlags", 106, 1, "SA_BYTE"},
    {"bEvenMoreDeviceFlags", 107, 1, "SA_BYTE"},
    {"dwSpiSpeedRules", 108, 4, "SA_DWORD"},
    {"sPhysicalPort", 112, 2, "char []"},
    {"bPhysicalBox", 114, 1, "SA_BYTE"},
    {"bPhysicalBay", 115, 1, "SA_BYTE"},
    {"dwRPM", 116, 4, "SA_DWORD"},
    {"bDeviceType", 120, 1, "SA_BYTE"},
    {"bSATAVersion", 121, 1, "SA_BYTE"},
    {"qwBIGTotalBlockCount", 122, 8, "SA_QWORD"},
    {"qwRISStartingLBA", 130, 8, "SA_QWORD"},
    {"dwRISSize", 138, 4, "SA_DWORD"},
    {"bWWID", 142, 20, "SA_BYTE []"},
    {"bControllerPHYMap", 162, 32, "SA_BYTE []"},
    {"wPHYCount", 194, 2, "SA_WORD"},
    {"bPHYConnectedDeviceType", 196, 256, "SA_BYTE []"},
    {"bPHYToDriveBayNumber", 452, 256, "SA_BYTE []"},
    {"wPHYToAttachedDeviceIndex", 708, 512, "SA_WORD []"},
    {"bBoxIndex", 1220, 1, "SA_BYTE"},
    {"bVTXSupport", 1221, 1, "SA_BYTE"},
    {"wExtraDeviceFlags", 1222, 2, "SA_WORD"},
    {"bNegotiatedLogicalLinkRate", 1224, 256, "SA_BYTE []"},
    {"bPhyToPhyMap", 1480, 256, "SA_BYTE []"},
    {"bRedundantPathPresentMap", 1736, 1, "SA_BYTE"},
    {"bRedundantPathFailureMap", 1737, 1, "SA_BYTE"},
    {"bActivePathNumber", 1738, 1, "SA_BYTE"},
    {"bMultiPathPort", 1739, 16, "portName []"},
    {"bMultiPathBox", 1755, 8, "SA_BYTE []"},
    {"bMultiLUNDeviceLUNCount", 1763, 1, "SA_BYTE"},
    {"sMinimumGoodFirmwareRevision", 1764, 8, "char []"},
    {"bVendorUniqueInquiryBytes", 1772, 20, "SA_BYTE []"},
    {"bCurrentTemperature", 1792, 1, "SA_BYTE"},
    {"bTemperatureThreshold", 1793, 1, "SA_BYTE"},
    {"bMaximumTemperature", 1794, 1, "SA_BYTE"},
    {"bLogicalBlocksPerPhysicalBlockExponent", 1795, 1, "SA_BYTE"},
    {"wCurrentQDepthLimit", 1796, 2, "SA_WORD"},
    {"pbSwitchName", 1798, 10, "SA_BYTE []"},
    {"wSwitchPort", 1808, 2, "SA_WORD"},
    {"pbAlternatePathsSwitchName", 1810, 40, "SA_BYTE []"},
    {"pbAlternatePathsSwitchPort", 1850, 8, "SA_BYTE []"},
    {"wPowerOnHours", 1858, 2, "SA_WORD"},
    {"wPercentEnduranceUsed", 1860, 2, "SA_WORD"},
    {"bDriveAuthentication", 1862, 1, "SA_BYTE"},
    {"bZentaCarrierAuthentication", 1863, 1, "SA_BYTE"},
    {"bZentaCarrierApplicationVersion", 1864, 1, "SA_BYTE"},
    {"bZentaCarrierBootloaderVersion", 1865, 1, "SA_BYTE"},
    {"bSanitizeEraseSupport", 1866, 1, "SA_BYTE"},
    {"bEncryptionFlags", 1867, 1, "SA_BYTE"},
    {"sEncryptionKeyName", 1868, 64, "char []"},
    {"dwMiscDriveFlags", 1932, 4, "SA_DWORD"},
    {"wDEKIndex", 1936, 2, "SA_WORD"},
    {"wDriveEncryptionFlags", 1938, 2, "SA_WORD"},
    {"wMaxOverwriteTime", 1940, 2, "SA_WORD"},
    {"wMaxBlockEraseTime", 1942, 2, "SA_WORD"},
    {"wMaxCryptoEraseTime", 1944, 2, "SA_WORD"},
    {"bConnectorMode", 1946, 1, "SA_BYTE"},
    {"bConnectorInfo", 1947, 4, "SA_BYTE []"},
    {"bLongConnectorName", 1951, 64, "activeLongPortName []"},
    {"bDeviceUniqueID", 2015, 16, "SA_BYTE []"},
    {"bMaxLinkRate", 2031, 256, "SA_BYTE []"},
    {"bNegotiatedPhysicalLinkRate", 2287, 256, "SA_BYTE []"},
    {"bLongBoxConnectorName", 2543, 8, "SA_BYTE []"},
    {"bActiveConnectorMap", 2551, 1, "SA_BYTE"},
    {"bSanitizePolicy", 2552, 1, "SA_BYTE"},
    {"bConnectorMap", 2553, 1, "SA_BYTE"},
    {"dwDriveFeatureFlags", 2554, 4, "SA_DWORD"},
    {"wDriveUnsupportedReason", 2558, 2, "SA_WORD"},
    {"bLongProductID", 2560, 48, "SA_BYTE []"},
    {"bExtendedDriveDataOEMID", 2608, 1, "SA_BYTE"},
    {"reserved", 2609, 463, "SA_RESERVED []"},
};

// TOTAL_BOARD_POWER (4 bytes)
const CatalogueMember TOTAL_BOARD_POWER_LAYOUT[] = {
    {"dwTotalBoardPower", 0, 4, "SA_DWORD"},
};

// GET_POWER_MODE (17 bytes)
const CatalogueMember GET_POWER_MODE_LAYOUT[] = {
    {"dwPowerModeOperational", 0, 4, "SA_DWORD"}, {"dwPowerModeConfigured", 4, 4, "SA_DWORD"},
    {"dwWarningMap", 8, 4, "SA_DWORD"},           {"dwSurvivalModeThresholds", 12, 4, "SA_DWORD"},
    {"bSelectedSurvivalMode", 16, 1, "SA_BYTE"},
};

// GET_DEFAULT_POWER_MODE (1 bytes)
const CatalogueMember GET_DEFAULT_POWER_MODE_LAYOUT[] = {
    {"bDefaultPowerMode", 0, 1, "SA_BYTE"},
};

// SET_POWER_MODE (4 bytes)
const CatalogueMember SET_POWER_MODE_LAYOUT[] = {
    {"dwPowerMode", 0, 4, "SA_DWORD"},
};

// SET_SURVIVAL_MODE (1 bytes)
const CatalogueMember SET_SURVIVAL_MODE_LAYOUT[] = {
    {"bSurvivalMode", 0, 1, "SA_BYTE"},
};

// MAINTENANCE_OPERATION (512 bytes)
const CatalogueMember MAINTENANCE_OPERATION_LAYOUT[] = {
    {"dwDuration", 0, 4, "SA_DWORD"},
    {"dwElapsed", 4, 4, "SA_DWORD"},
    {"pbMaintenanceFlags", 8, 256, "SA_BYTE []"},
    {"wOffsetToExtendedMaintenanceFlags", 264, 2, "SA_WORD"},
    {"wMaximumPhysicalDevicesSupported", 266, 2, "SA_WORD"},
    {"dwTotalStructureLength", 268, 4, "SA_DWORD"},
    {"dwFixedStructureLength", 272, 4, "SA_DWORD"},
    {"reserved", 276, 236, "SA_RESERVED []"},
};

// FAIL_PHYSICAL_DRIVE_OPERATION (512 bytes)
const CatalogueMember FAIL_PHYSICAL_DRIVE_OPERATION_LAYOUT[] = {
    {"wPhysicalDrive", 0, 2, "SA_WORD"},
    {"reserved", 2, 510, "SA_RESERVED []"},
};

// RESET_SCSI_DEVICE_OPERATION (512 bytes)
const CatalogueMember RESET_SCSI_DEVICE_OPERATION_LAYOUT[] = {
    {"bSCSIBus", 0, 1, "SA_BYTE"},
    {"bSCSIID", 1, 1, "SA_BYTE"},
    {"reserved", 2, 510, "SA_RESERVED []"},
};

// PHYSICAL_PORT_INFO (12 bytes)
const CatalogueMember PHYSICAL_PORT_INFO_LAYOUT[] = {
    {"qwControllerPhyMap", 0, 8, "SA_QWORD"},
    {"sPhysicalPort", 8, 2, "char []"},
    {"reserved", 10, 2, "SA_RESERVED []"},
};

// ADDITIONAL_PHYSICAL_PORT_INFO (32 bytes)
const CatalogueMember ADDITIONAL_PHYSICAL_PORT_INFO_LAYOUT[] = {
    {"bSASAddress", 0, 8, "SA_BYTE []"},     {"bConnectionNumber", 8, 1, "SA_BYTE"},
    {"bConnectionMode", 9, 1, "SA_BYTE"},    {"bConnModeSupport", 10, 1, "SA_BYTE"},
    {"bConnPhyRateLimit", 11, 1, "SA_BYTE"}, {"bConnectorFlags", 12, 1, "SA_BYTE"},
    {"reserved", 13, 19, "SA_RESERVED []"},
};

// MANAGED_CABLE_INFO (40 bytes)
const CatalogueMember MANAGED_CABLE_INFO_LAYOUT[] = {
    {"dwCableState", 0, 4, "SA_DWORD"},       {"bVendorPartNumber", 4, 16, "SA_BYTE []"},
    {"bVendorRevision", 20, 2, "SA_BYTE []"}, {"bVendorSerialNumber", 22, 16, "SA_BYTE []"},
    {"wCableLength", 38, 2, "SA_WORD"},
};

// LONG_CONNECTOR_NAME (8 bytes)
const CatalogueMember LONG_CONNECTOR_NAME_LAYOUT[] = {
    {"bConnectorName", 0, 8, "SA_BYTE []"},
};

// SUBSYSTEM_PARAMETERS (2048 bytes)
const CatalogueMember SUBSYSTEM_PARAMETERS_LAYOUT[] = {
    {"bControllerSlotNumber", 0, 1, "SA_BYTE"},
    {"reserved4", 1, 3, "SA_RESERVED []"},
    {"sChassisSerialNumber", 4, 32, "char []"},
    {"bPortName", 36, 8, "SA_BYTE []"},
    {"sControllerSerialNumber", 44, 32, "char []"},
    {"sCacheSerialNumber", 76, 32, "char []"},
    {"bLinkedPortName", 108, 8, "SA_BYTE []"},
    {"sLinkedControllerSerialNumber", 116, 32, "char []"},
    {"sLinkedCacheSerialNumber", 148, 32, "char []"},
    {"sSystemBoardSerialNumber", 180, 32, "char []"},
    {"sPowerBackplaneSerialNumber", 212, 32, "char []"},
    {"sSCSIDriveBackplaneSerialNumber", 244, 32, "char []"},
    {"sFanModuleSerialNumber", 276, 32, "char []"},
    {"sPowerSupply0SerialNumber", 308, 32, "char []"},
    {"sPowerSupply1SerialNumber", 340, 32, "char []"},
    {"sPowerBayFanModuleSerialNumber", 372, 32, "char []"},
    {"sFibreDaughterBoardSerialNumber", 404, 16, "char []"},
    {"bNodeName", 420, 8, "char []"},
    {"sDriveBackplane1SerialNumber", 428, 32, "char []"},
    {"sFanModule1SerialNumber", 460, 32, "char []"},
    {"bInternalPortCount", 492, 1, "SA_BYTE"},
    {"bExternalPortCount", 493, 1, "SA_BYTE"},
    {"reserved3", 494, 2, "SA_RESERVED []"},
    {"internalPortInfo", 496, 96, "PHYSICAL_PORT_INFO []"},
    {"externalPortInfo", 592, 96, "PHYSICAL_PORT_INFO []"},
    {"sProductID", 688, 16, "char []"},
    {"dwTotalStructureLength", 704, 4, "SA_DWORD"},
    {"additionalInternalPortInfo", 708, 256, "ADDITIONAL_PHYSICAL_PORT_INFO []"},
    {"additionalExternalPortInfo", 964, 256, "ADDITIONAL_PHYSICAL_PORT_INFO []"},
    {"bControllerTemperature", 1220, 1, "SA_BYTE"},
    {"bCacheModuleTemperature", 1221, 1, "SA_BYTE"},
    {"bSupercapTemperature", 1222, 1, "SA_BYTE"},
    {"reserved2", 1223, 1, "SA_RESERVED []"},
    {"sHBAFirmwareRev", 1224, 16, "SA_BYTE []"},
    {"sHBAModeOptionROMRev", 1240, 16, "SA_BYTE []"},
    {"wCacheModuleDataWidth", 1256, 2, "SA_WORD"},
    {"wCacheModuleXferRate", 1258, 2, "SA_WORD"},
    {"managedCableInfo", 1260, 320, "MANAGED_CABLE_INFO []"},
    {"dwCurrentControllerPowermW", 1580, 4, "SA_DWORD"},
    {"longConnectorNameInternal", 1584, 64, "LONG_CONNECTOR_NAME []"},
    {"longConnectorNameExternal", 1648, 64, "LONG_CONNECTOR_NAME []"},
    {"sDriverVersion", 1712, 32, "char []"},
    {"bReserved1", 1744, 304, "SA_RESERVED []"},
};

// BOX_INQUIRY_DATA (36 bytes)
const CatalogueMember BOX_INQUIRY_DATA_LAYOUT[] = {
    {"bPeripheralType", 0, 1, "SA_BYTE"},   {"bRMB", 1, 1, "SA_BYTE"},
    {"bVersions", 2, 1, "SA_BYTE"},         {"bMisc", 3, 1, "SA_BYTE"},
    {"bAdditionalLength", 4, 1, "SA_BYTE"}, {"reserved", 5, 2, "SA_RESERVED []"},
    {"bSupportBits", 7, 1, "SA_BYTE"},      {"sVendorID", 8, 8, "char []"},
    {"sProductID", 16, 16, "char []"},      {"sProductRevision", 32, 4, "char []"},
};

// ALARM_STRUCTURE (21 bytes)
const CatalogueMember ALARM_STRUCTURE_LAYOUT[] = {
    {"bAlarmStatus", 0, 1, "SA_BYTE"},
    {"bTempStatus", 1, 1, "SA_BYTE"},
    {"bValidAlarmBits", 2, 1, "SA_BYTE"},
    {"wAlarmCount", 3, 2, "SA_WORD"},
    {"wSpecificAlarmCounts", 5, 16, "SA_WORD []"},
};

// PRUNDEL_BACKPLANE_INFO (20 bytes)
const CatalogueMember PRUNDEL_BACKPLANE_INFO_LAYOUT[] = {
    {"bApplicationFWVersion", 0, 1, "SA_BYTE"},
    {"bBootloaderFWVersion", 1, 1, "SA_BYTE"},
    {"bType", 2, 1, "SA_BYTE"},
    {"bPICInBootloader", 3, 1, "SA_BYTE"},
    {"sProductString", 4, 16, "char []"},
};

// UBM_BACKPLANE_INFO (72 bytes)
const CatalogueMember UBM_BACKPLANE_INFO_LAYOUT[] = {
    {"bImageVersionMajor", 0, 1, "SA_BYTE"}, {"bImageVersionMinor", 1, 1, "SA_BYTE"},
    {"wPCIVendorID", 2, 2, "SA_WORD"},       {"dwManagerDeviceCode", 4, 4, "SA_DWORD"},
    {"sPartNumber", 8, 32, "SA_BYTE []"},    {"sProductString", 40, 32, "SA_BYTE []"},
};

// SENSE_BUS_PARAMETERS (1536 bytes)
const CatalogueMember SENSE_BUS_PARAMETERS_LAYOUT[] = {
    {"boxInquiryData", 0, 36, "BOX_INQUIRY_DATA"},
    {"bInquiryValid", 36, 1, "SA_BYTE"},
    {"dwInstalledDriveMap", 37, 4, "SA_DWORD"},
    {"wHotPlugCount", 41, 64, "SA_WORD []"},
    {"bPhysicalBox", 105, 1, "SA_BYTE"},
    {"reserved3", 106, 1, "SA_RESERVED"},
    {"alarmData", 107, 21, "ALARM_STRUCTURE"},
    {"wConnectionFlags", 128, 2, "SA_WORD"},
    {"bSCSIDeviceRevision", 130, 1, "SA_BYTE"},
    {"bFanStatus", 131, 1, "SA_BYTE"},
    {"bMoreInquiryData", 132, 64, "SA_BYTE []"},
    {"dwSCSIDeviceType", 196, 4, "SA_DWORD"},
    {"dwBusMap", 200, 4, "SA_DWORD"},
    {"dwInterruptCount", 204, 4, "SA_DWORD"},
    {"dwUltraBusFaults", 208, 4, "SA_DWORD"},
    {"bSCSIInitiatorID", 212, 1, "SA_BYTE"},
    {"bSCSITargetID", 213, 1, "SA_BYTE"},
    {"sPhysicalPort", 214, 2, "char []"},
    {"pbBigInstalledDriveMap", 216, 16, "SA_BYTE []"},
    {"pbBigBusMap", 232, 16, "SA_BYTE []"},
    {"pbBigBoxMap", 248, 16, "SA_BYTE []"},
    {"bInstalledBoxMap", 264, 1, "SA_BYTE"},
    {"bMoreConnectionFlags", 265, 1, "SA_BYTE"},
    {"bBayCount", 266, 1, "SA_BYTE"},
    {"bExpanderCount", 267, 1, "SA_BYTE"},
    {"sChassisSerialNumber", 268, 40, "char []"},
    {"dwFastBusFaults", 308, 4, "SA_DWORD"},
    {"dwUltra2BusFaults", 312, 4, "SA_DWORD"},
    {"dwUltra3BusFaults", 316, 4, "SA_DWORD"},
    {"dwUltra320BusFaults", 320, 4, "SA_DWORD"},
    {"bSEPCount", 324, 1, "SA_BYTE"},
    {"bSEPDeviceTypes", 325, 16, "SA_BYTE []"},
    {"wSEPDeviceNumbers", 341, 32, "SA_WORD []"},
    {"wExpanderDeviceNumbers", 373, 32, "SA_WORD []"},
    {"wOffsetToExtendedInstalledDriveMap", 405, 2, "SA_WORD"},
    {"wOffsetToExtendedBusMap", 407, 2, "SA_WORD"},
    {"wOffsetToExtendedBoxMap", 409, 2, "SA_WORD"},
    {"reserved2", 411, 1, "SA_RESERVED"},
    {"dwTotalStructureLength", 412, 4, "SA_DWORD"},
    {"wOffsetToElementTypeModules", 416, 2, "SA_WORD"},
    {"wMaximumPhysicalDevicesSupported", 418, 2, "SA_WORD"},
    {"bIOModulePresentMap", 420, 1, "SA_BYTE"},
    {"bActiveIOModuleNumber", 421, 1, "SA_BYTE"},
    {"bIOModuleFailureMap", 422, 1, "SA_BYTE"},
    {"bRedundantPathPresentMap", 423, 1, "SA_BYTE"},
    {"bRedundantPathFailureMap", 424, 1, "SA_BYTE"},
    {"bActivePathNumber", 425, 1, "SA_BYTE"},
    {"bMultiPathPort", 426, 16, "portName []"},
    {"bMultiPathBox1", 442, 1, "SA_BYTE"},
    {"bMultiPathBox2", 443, 1, "SA_BYTE"},
    {"bMultiPathBox3", 444, 1, "SA_BYTE"},
    {"bMultiPathBox4", 445, 1, "SA_BYTE"},
    {"bMultiPathBox5", 446, 1, "SA_BYTE"},
    {"bMultiPathBox6", 447, 1, "SA_BYTE"},
    {"bMultiPathBox7", 448, 1, "SA_BYTE"},
    {"bMultiPathBox8", 449, 1, "SA_BYTE"},
    {"pbZonedInEnclosureBayMap", 450, 32, "SA_BYTE []"},
    {"dwFixedStructureLength", 482, 4, "SA_DWORD"},
    {"wBigHotPlugCount", 486, 512, "SA_WORD []"},
    {"pbSwitchName", 998, 10, "SA_BYTE []"},
    {"wSwitchPort", 1008, 2, "SA_WORD"},
    {"pbAlternatePathsSwitchName", 1010, 40, "SA_BYTE []"},
    {"pbAlternatePathsSwitchPort", 1050, 8, "SA_BYTE []"},
    {"dwIOModuleErrorMap", 1058, 4, "SA_DWORD"},
    {"pbExpanderErrorInfo", 1062, 128, "SA_QWORD []"},
    {"prundelBackplaneInfo", 1190, 20, "PRUNDEL_BACKPLANE_INFO"},
    {"bLongConnectorName", 1210, 64, "activeLongPortName []"},
    {"bActiveConnectorMap", 1274, 1, "SA_BYTE"},
    {"bConnectorMap", 1275, 1, "SA_BYTE"},
    {"ubmBackplaneInfo", 1276, 72, "UBM_BACKPLANE_INFO"},
    {"reserved1", 1348, 188, "SA_RESERVED []"},
};

// EXTERNAL_BOX_PARAMETERS (512 bytes)
const CatalogueMember EXTERNAL_BOX_PARAMETERS_LAYOUT[] = {
    {"bFanStatus", 0, 8, "SA_BYTE []"},
    {"bPowerSupplyStatus", 8, 8, "SA_BYTE []"},
    {"bVoltageRegulatorModuleStatus", 16, 8, "SA_BYTE []"},
    {"bTemperatureTripPoint", 24, 1, "SA_BYTE"},
    {"bTemperatureAlarmPoint", 25, 1, "SA_BYTE"},
    {"bTemperatureHysteresis", 26, 1, "SA_BYTE"},
    {"reserved2", 27, 1, "SA_RESERVED"},
    {"wTemperatureSensorStatus", 28, 16, "SA_WORD []"},
    {"boxInquiryData", 44, 36, "BOX_INQUIRY_DATA"},
    {"reserved1", 80, 432, "SA_RESERVED []"},
};

// VOLUME_PROFILE_DATA (1740 bytes)
const CatalogueMember VOLUME_PROFILE_DATA_LAYOUT[] = {
    {"dwDate", 0, 4, "SA_DWORD"},
    {"qwReadRequest", 4, 192, "SA_QWORD []"},
    {"qwWriteRequest", 196, 192, "SA_QWORD []"},
    {"qwBlocksRead", 388, 192, "SA_QWORD []"},
    {"qwBlocksWritten", 580, 192, "SA_QWORD []"},
    {"qwCacheHits", 772, 192, "SA_QWORD []"},
    {"qwFlushRequest", 964, 192, "SA_QWORD []"},
    {"qwPostedWriteByPass", 1156, 192, "SA_QWORD []"},
    {"reserved", 1348, 392, "SA_RESERVED []"},
};

// VOLUME_PROFILE_DATA_TOTAL (24368 bytes)
const CatalogueMember VOLUME_PROFILE_DATA_TOTAL_LAYOUT[] = {
    {"volumeProfileData", 0, 24360, "VOLUME_PROFILE_DATA []"},
    {"dwStartDate", 24360, 4, "SA_DWORD"},
    {"dwStartTime", 24364, 4, "SA_DWORD"},
};

// SENSE_EXPANSION_ABILITY (512 bytes)
const CatalogueMember SENSE_EXPANSION_ABILITY_LAYOUT[] = {
    {"dwSupportFlags", 0, 4, "SA_DWORD"},
    {"dwExpansionMemorySize", 4, 4, "SA_DWORD"},
    {"pbTransformationCapabilityStatus", 8, 32, "SA_BYTE []"},
    {"wOffsetToExtendedTransformationCapabilityStatus", 40, 2, "SA_WORD"},
    {"wMaximumLogicalDevicesSupported", 42, 2, "SA_WORD"},
    {"dwTotalStructureLength", 44, 4, "SA_DWORD"},
    {"dwFixedStructureLength", 48, 4, "SA_DWORD"},
    {"reserved1", 52, 460, "SA_RESERVED []"},
};

// SCSI_STANDARD_INQUIRY_DATA (256 bytes)
const CatalogueMember SCSI_STANDARD_INQUIRY_DATA_LAYOUT[] = {
    {"deviceInfo", 0, 8, "SCSI_DEVICE_INFO"},  {"sVendorID", 8, 8, "char []"},
    {"sProductID", 16, 16, "char []"},         {"sProductRevisionLevel", 32, 4, "char []"},
    {"bVendorSpecific1", 36, 8, "SA_BYTE []"}, {"bVendorSpecific2", 44, 12, "SA_BYTE []"},
    {"reserved", 56, 200, "SA_RESERVED []"},
};

// SCSI_DEVICE_INFORMATION (256 bytes)
const CatalogueMember SCSI_DEVICE_INFORMATION_LAYOUT[] = {
    {"bDeviceType", 0, 1, "SA_BYTE"},    {"bPageCode", 1, 1, "SA_BYTE"},
    {"reserved2", 2, 1, "SA_RESERVED"},  {"bPageLength", 3, 1, "SA_BYTE"},
    {"sSerialNumber", 4, 64, "char []"}, {"reserved1", 68, 188, "SA_RESERVED []"},
};

// SCSI_VENDOR_INQUIRY_DATA (256 bytes)
const CatalogueMember SCSI_VENDOR_INQUIRY_DATA_LAYOUT[] = {
    {"deviceInfo", 0, 8, "SCSI_DEVICE_INFO"}, {"sVendorID", 8, 8, "char []"},
    {"sProductID", 16, 16, "char []"},        {"sProductRevisionLevel", 32, 4, "char []"},
    {"reserved", 36, 220, "SA_RESERVED []"},
};

// PASS_THROUGH_SPECIAL_INQUIRY (802 bytes)
const CatalogueMember PASS_THROUGH_SPECIAL_INQUIRY_LAYOUT[] = {
    {"dwNumberInquiryCommands", 0, 4, "SA_DWORD"},
    {"bInquiryCAMStatus", 4, 1, "SA_BYTE"},
    {"bInquirySCSIStatus", 5, 1, "SA_BYTE"},
    {"bInquirySenseErrorCode", 6, 1, "SA_BYTE"},
    {"bInquirySenseKey", 7, 1, "SA_BYTE"},
    {"dwInquirySenseInfo", 8, 4, "SA_DWORD"},
    {"bInquiryAdditionalSenseCode", 12, 1, "SA_BYTE"},
    {"bInquiryAdditionalSenseCodeQualifier", 13, 1, "SA_BYTE"},
    {"standardInquiryResponse", 14, 256, "SCSI_STANDARD_INQUIRY_DATA"},
    {"bDeviceInformationPageCAMStatus", 270, 1, "SA_BYTE"},
    {"bDeviceInformationPageSCSIStatus", 271, 1, "SA_BYTE"},
    {"bDeviceInformationPageSenseErrorCode", 272, 1, "SA_BYTE"},
    {"bDeviceInformationPageSenseKey", 273, 1, "SA_BYTE"},
    {"dwDeviceInformationPageSenseInfo", 274, 4, "SA_DWORD"},
    {"bDeviceInformationPageAdditionalSenseCode", 278, 1, "SA_BYTE"},
    {"bDeviceInformationPageAdditionalSenseCodeQualifier", 279, 1, "SA_BYTE"},
    {"deviceInformationResponse", 280, 256, "SCSI_DEVICE_INFORMATION"},
    {"bVendorInquiryPageCAMStatus", 536, 1, "SA_BYTE"},
    {"bVendorInquiryPageSCSIStatus", 537, 1, "SA_BYTE"},
    {"bVendorInquiryPageSenseErrorCode", 538, 1, "SA_BYTE"},
    {"bVendorInquiryPageSenseKey", 539, 1, "SA_BYTE"},
    {"dwVendorInquiryPageSenseInfo", 540, 4, "SA_DWORD"},
    {"bVendorInquiryPageAdditionalSenseCode", 544, 1, "SA_BYTE"},
    {"bVendorInquiryPageAdditionalSenseCodeQualifier", 545, 1, "SA_BYTE"},
    {"vendorInquiryResponse", 546, 256, "SCSI_VENDOR_INQUIRY_DATA"},
};

// NOTIFY_ON_EVENT (512 bytes)
const CatalogueMember NOTIFY_ON_EVENT_LAYOUT[] = {
    {"dwRelativeControllerTime", 0, 4, "SA_DWORD"},
    {"wEventClassCode", 4, 2, "SA_WORD"},
    {"wEventSubClassCode", 6, 2, "SA_WORD"},
    {"wEventDetailCode", 8, 2, "SA_WORD"},
    {"bEventSpecificDataFields", 10, 64, "SA_BYTE []"},
    {"sMessage", 74, 80, "char []"},
    {"dwEventTag", 154, 4, "SA_DWORD"},
    {"bEventDay", 158, 1, "SA_BYTE"},
    {"bEventMonth", 159, 1, "SA_BYTE"},
    {"wEventYear", 160, 2, "SA_WORD"},
    {"dwEventSeconds", 162, 4, "SA_DWORD"},
    {"reserved2", 166, 18, "SA_RESERVED []"},
    {"dwSSPFlags", 184, 4, "SA_DWORD"},
    {"reserved1", 188, 324, "SA_RESERVED []"},
};

// LOCAL_NVRAM_ERROR (12 bytes)
const CatalogueMember LOCAL_NVRAM_ERROR_LAYOUT[] = {
    {"wTrapAddressHighOrPostResults", 0, 2, "SA_WORD"},
    {"wLockupReasonOrPostError", 2, 2, "SA_WORD"},
    {"dwRISUpdatesOrPostErrorDetail", 4, 4, "SA_DWORD"},
    {"wFirmwareVersion", 8, 2, "SA_WORD"},
    {"wTrapAddressLow", 10, 2, "SA_WORD"},
};

// FARNOSK_LOCAL_NVRAM (1024 bytes)
const CatalogueMember FARNOSK_LOCAL_NVRAM_LAYOUT[] = {
    {"bReserved2", 0, 1, "SA_RESERVED"},
    {"bGPIOFlag", 1, 1, "SA_BYTE"},
    {"dwBoardID", 2, 4, "SA_DWORD"},
    {"dwGlobalConfigurationSignature", 6, 4, "SA_DWORD"},
    {"dwConfigurationSignature", 10, 128, "SA_DWORD []"},
    {"ErrorLog", 138, 192, "LOCAL_NVRAM_ERROR []"},
    {"bMemoryState", 330, 1, "SA_BYTE"},
    {"bBridgeRevision", 331, 1, "SA_BYTE"},
    {"bNVRAMFlags", 332, 1, "SA_BYTE"},
    {"sCurrentHostSerialNumber", 333, 16, "char []"},
    {"wIncarnationNumber", 349, 2, "SA_WORD"},
    {"sPreviousHostSerialNumber1", 351, 16, "char []"},
    {"sPreviousHostSerialNumber2", 367, 16, "char []"},
    {"sPreviousHostSerialNumber3", 383, 16, "char []"},
    {"sAccessID", 399, 16, "char []"},
    {"bLastLockup", 415, 1, "SA_BYTE"},
    {"bPCISlot", 416, 1, "SA_BYTE"},
    {"dwSASPhySettings", 417, 32, "SA_DWORD []"},
    {"bPhySettingsValid", 449, 1, "SA_BYTE"},
    {"bPhyEnable", 450, 1, "SA_BYTE"},
    {"bCLPFlags", 451, 1, "SA_BYTE"},
    {"bWWIDNumber", 452, 8, "SA_BYTE []"},
    {"dwConfigurationSignature2", 460, 128, "SA_DWORD []"},
    {"reserved1", 844, 178, "SA_RESERVED []"},
    {"wChecksum", 1022, 2, "SA_WORD"},
};

// GRELLOW_LOCAL_NVRAM (8192 bytes)
const CatalogueMember GRELLOW_LOCAL_NVRAM_LAYOUT[] = {
    {"bReserved2", 0, 1, "SA_RESERVED"},
    {"bGPIOFlag", 1, 1, "SA_BYTE"},
    {"dwBoardID", 2, 4, "SA_DWORD"},
    {"dwGlobalConfigurationSignature", 6, 4, "SA_DWORD"},
    {"dwConfigurationSignature1", 10, 128, "SA_DWORD []"},
    {"ErrorLog", 138, 192, "LOCAL_NVRAM_ERROR []"},
    {"bMemoryState", 330, 1, "SA_BYTE"},
    {"bBridgeRevision", 331, 1, "SA_BYTE"},
    {"bNVRAMFlags", 332, 1, "SA_BYTE"},
    {"sCurrentHostSerialNumber", 333, 16, "char []"},
    {"wIncarnationNumber", 349, 2, "SA_WORD"},
    {"sPreviousHostSerialNumber1", 351, 16, "char []"},
    {"sPreviousHostSerialNumber2", 367, 16, "char []"},
    {"sPreviousHostSerialNumber3", 383, 16, "char []"},
    {"sAccessID", 399, 16, "char []"},
    {"bLastLockup", 415, 1, "SA_BYTE"},
    {"bPCISlot", 416, 1, "SA_BYTE"},
    {"dwSASPhySettings", 417, 32, "SA_DWORD []"},
    {"bPhySettingsValid", 449, 1, "SA_BYTE"},
    {"bPhyEnable", 450, 1, "SA_BYTE"},
    {"bCLPFlags", 451, 1, "SA_BYTE"},
    {"bWWIDNumber", 452, 8, "SA_BYTE []"},
    {"dwConfigurationSignature2", 460, 128, "SA_DWORD []"},
    {"reserved2", 844, 178, "SA_RESERVED []"},
    {"wChecksum1", 1022, 2, "SA_WORD"},
    {"reserved1", 1024, 7166, "SA_RESERVED []"},
    {"wChecksum2", 8190, 2, "SA_WORD"},
};

// JOSKAR_LOCAL_NVRAM (4096 bytes)
const CatalogueMember JOSKAR_LOCAL_NVRAM_LAYOUT[] = {
    {"bRawNVRAM", 0, 4096, "SA_BYTE []"},
};

// PMS_RECORD (5464 bytes)
const CatalogueMember PMS_RECORD_LAYOUT[] = {
    {"dwSampleInterval", 0, 4, "SA_DWORD"},
    {"dwStructureVersion", 4, 4, "SA_DWORD"},
    {"dwVolumeMask", 8, 4, "SA_DWORD"},
    {"dwPercentBusy", 12, 4, "SA_DWORD"},
    {"dwCommandListCount", 16, 4, "SA_DWORD"},
    {"dwAvgCommandListLatency", 20, 4, "SA_DWORD"},
    {"dwPercentActive", 24, 4, "SA_DWORD"},
    {"dwLogicalRequestCount", 28, 4, "SA_DWORD"},
    {"dwMaxOutstandingCmdLists", 32, 4, "SA_DWORD"},
    {"dwAvgFreePhysicalRequests", 36, 4, "SA_DWORD"},
    {"dwAvgFreeLogicalRequests", 40, 4, "SA_DWORD"},
    {"dwAvgFreeTotalXbufSectors", 44, 4, "SA_DWORD"},
    {"dwAvgFreeLargestXbufSectors", 48, 4, "SA_DWORD"},
    {"dwAvgFreeProcessorRAM", 52, 4, "SA_DWORD"},
    {"dwAvgLockedStripes", 56, 4, "SA_DWORD"},
    {"dwAvgLockedStripesWaiting", 60, 4, "SA_DWORD"},
    {"dwMaxDMAXferQueueDepth", 64, 4, "SA_DWORD"},
    {"dwPercentTimeWaitingForDMA", 68, 4, "SA_DWORD"},
    {"dwTotalStructureLength", 72, 4, "SA_DWORD"},
    {"wMaxLogicalDrivesSupported", 76, 2, "SA_WORD"},
    {"wMaxPhysicalDrivesSupported", 78, 2, "SA_WORD"},
    {"dwOffsetToVolumeData", 80, 4, "SA_DWORD"},
    {"dwOffsetToPhysicalData", 84, 4, "SA_DWORD"},
    {"dwFixedFieldsLength", 88, 4, "SA_DWORD"},
    {"dwAvgWriteCacheSectorsAvailable", 92, 4, "SA_DWORD"},
    {"dwAvgDirtyCacheLines", 96, 4, "SA_DWORD"},
    {"wSizeOfStructureVolumeData", 100, 2, "SA_WORD"},
    {"wSizeOfStructurePhysicalData", 102, 2, "SA_WORD"},
    {"reserved1", 104, 5360, "SA_RESERVED []"},
};

// PMS_VOLUME_DATA (320 bytes)
const CatalogueMember PMS_VOLUME_DATA_LAYOUT[] = {
    {"dwLogicalWrites", 0, 4, "SA_DWORD"},
    {"dwLogicalReads", 4, 4, "SA_DWORD"},
    {"dwAvgQueueDepth", 8, 4, "SA_DWORD"},
    {"dwCacheHits", 12, 4, "SA_DWORD"},
    {"dwCacheMisses", 16, 4, "SA_DWORD"},
    {"dwReadAheadSectorCount", 20, 4, "SA_DWORD"},
    {"dwSectorsRead", 24, 4, "SA_DWORD"},
    {"dwSectorsWritten", 28, 4, "SA_DWORD"},
    {"dwUnalignedReads", 32, 4, "SA_DWORD"},
    {"dwUnalignedWrites", 36, 4, "SA_DWORD"},
    {"dwNonSeqReads", 40, 4, "SA_DWORD"},
    {"dwNonSeqWrites", 44, 4, "SA_DWORD"},
    {"dwAvgReadLatency", 48, 4, "SA_DWORD"},
    {"dwAvgWriteLatency", 52, 4, "SA_DWORD"},
    {"dwMaxReadRequestLatency", 56, 4, "SA_DWORD"},
    {"dwMaxWriteRequestLatency", 60, 4, "SA_DWORD"},
    {"dwPostedWrites", 64, 4, "SA_DWORD"},
    {"dwFlushWriteRequests", 68, 4, "SA_DWORD"},
    {"dwSectorsFlushed", 72, 4, "SA_DWORD"},
    {"dwVolumeFlags", 76, 4, "SA_DWORD"},
    {"dwFlushReadRequests", 80, 4, "SA_DWORD"},
    {"dwCoalescedRequests", 84, 4, "SA_DWORD"},
    {"reserved1", 88, 8, "SA_RESERVED []"},
    {"dwReadRequestCountsBySize", 96, 48, "SA_DWORD []"},
    {"dwWriteRequestCountsBySize", 144, 48, "SA_DWORD []"},
    {"dwReadRequestCountsByLBAZone", 192, 64, "SA_DWORD []"},
    {"dwWriteRequestCountsByLBAZone", 256, 64, "SA_DWORD []"},
};

// PMS_PHYSICAL_DATA (52 bytes)
const CatalogueMember PMS_PHYSICAL_DATA_LAYOUT[] = {
    {"dwReadRequests", 0, 4, "SA_DWORD"},
    {"dwWriteRequests", 4, 4, "SA_DWORD"},
    {"dwMaxQueueDepth", 8, 4, "SA_DWORD"},
    {"dwAvgRequestLatency", 12, 4, "SA_DWORD"},
    {"dwMaxRequestLatency", 16, 4, "SA_DWORD"},
    {"dwMaxWaitTimeBetweenCompletions", 20, 4, "SA_DWORD"},
    {"dwPhysicalFlags", 24, 4, "SA_DWORD"},
    {"reserved1", 28, 24, "SA_RESERVED []"},
};

// MANUFACTURING_DATA (256 bytes)
const CatalogueMember MANUFACTURING_DATA_LAYOUT[] = {
    {"bRawData", 0, 256, "SA_BYTE []"},
};

// EXTENDED_DRIVE_DATA (26 bytes)
const CatalogueMember EXTENDED_DRIVE_DATA_LAYOUT[] = {
    {"pSKU", 0, 13, "SA_BYTE []"},
    {"pPartNumber", 13, 13, "SA_BYTE []"},
};

// PERFORM_DEVICE_MANAGEMENT_BUFFER (8 bytes)
const CatalogueMember PERFORM_DEVICE_MANAGEMENT_BUFFER_LAYOUT[] = {
    {"dwDetail", 0, 4, "SA_DWORD"},
    {"dwDeviceSpecifier", 4, 4, "SA_DWORD"},
};

// OFA_RESPONSE_DATA (16 bytes)
const CatalogueMember OFA_RESPONSE_DATA_LAYOUT[] = {
    {"bResponseCode", 0, 1, "SA_BYTE"},
    {"bFailureReason", 1, 8, "SA_BYTE []"},
    {"bReserved", 9, 7, "SA_BYTE []"},
};

// OFA_INITIATE_STATUS_DATA (16 bytes)
const CatalogueMember OFA_INITIATE_STATUS_DATA_LAYOUT[] = {
    {"bCurrentStatus", 0, 1, "SA_BYTE"}, {"bPercentComplete", 1, 1, "SA_BYTE"},
    {"wDelayTimeSet", 2, 2, "SA_WORD"},  {"wDelayTimeRemaining", 4, 2, "SA_WORD"},
    {"bReserved", 6, 10, "SA_BYTE []"},
};

// OFA_ABORT_DATA (16 bytes)
const CatalogueMember OFA_ABORT_DATA_LAYOUT[] = {
    {"bResponseCode", 0, 1, "SA_BYTE"},
    {"bFailureReason", 1, 1, "SA_BYTE"},
    {"bReserved", 2, 14, "SA_BYTE []"},
};

// OFA_INITIATE_DATA (16 bytes)
const CatalogueMember OFA_INITIATE_DATA_LAYOUT[] = {
    {"wDelayTimeMinutes", 0, 2, "SA_WORD"},
    {"bReserved", 2, 14, "SA_BYTE []"},
};

// CONNECTOR_STRUCTURE (6 bytes)
const CatalogueMember CONNECTOR_STRUCTURE_LAYOUT[] = {
    {"bDiscoveryProtocol", 0, 1, "SA_BYTE"}, {"bFoundProtocol", 1, 1, "SA_BYTE"},
    {"bLinkWidth", 2, 1, "SA_BYTE"},         {"bSupportsClockRouting", 3, 1, "SA_BYTE"},
    {"bReserved1", 4, 1, "SA_BYTE"},         {"bReserved2", 5, 1, "SA_BYTE"},
};

// BP_DISCOVERY_PROTOCOL_DATA (98 bytes)
const CatalogueMember BP_DISCOVERY_PROTOCOL_DATA_LAYOUT[] = {
    {"bConnectorCount", 0, 1, "SA_BYTE"},
    {"bConnectorStructSize", 1, 1, "SA_BYTE"},
    {"sConnectorStructure", 2, 96, "CONNECTOR_STRUCTURE []"},
};

// SENSE_FEATURE_STARTING_HEADER (4 bytes)
const CatalogueMember SENSE_FEATURE_STARTING_HEADER_LAYOUT[] = {
    {"bRequestedPage", 0, 1, "SA_BYTE"},
    {"bRequestedSubPage", 1, 1, "SA_BYTE"},
    {"wTotalLength", 2, 2, "SA_WORD"},
};

// SENSE_FEATURE_PAGE_HEADER (4 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_HEADER_LAYOUT[] = {
    {"bPageCode", 0, 1, "SA_BYTE"},
    {"bSubPageCode", 1, 1, "SA_BYTE"},
    {"wPageLength", 2, 2, "SA_WORD"},
};

// SENSE_FEATURE_PAGE_1_CACHE_SUB_PAGE_1 (5 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_1_CACHE_SUB_PAGE_1_LAYOUT[] = {
    {"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
    {"bFlags", 4, 1, "SA_BYTE"},
};

// SENSE_FEATURE_PAGE_1_CACHE_SUB_PAGE_2_LU_CACHE (24 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_1_CACHE_SUB_PAGE_2_LU_CACHE_LAYOUT[] = {
    {"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
    {"bFlags", 4, 1, "SA_BYTE"},
    {"bLUCacheVersion", 6, 1, "SA_BYTE"},
    {"dwMaxStripSize", 7, 4, "SA_DWORD"},
    {"dwMinStripSize", 11, 4, "SA_DWORD"},
    {"dwMaxStripeSize", 15, 4, "SA_DWORD"},
    {"dwMinStripeSize", 19, 4, "SA_DWORD"},
    {"bSupportedCacheLineSizes", 23, 1, "SA_BYTE"},
};

// SENSE_FEATURE_PAGE_2_RAID_SUB_PAGE_1 (12 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_2_RAID_SUB_PAGE_1_LAYOUT[] = {
    {"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
    {"bFlags", 4, 1, "SA_BYTE"},
    {"bFlags2", 5, 1, "SA_BYTE"},
    {"bFlagsForSpares", 6, 1, "SA_BYTE"},
    {"dwRAIDLevelSupportBitmap", 8, 4, "SA_DWORD"},
};

// SENSE_FEATURE_PAGE_3_BACKUP_SUB_PAGE_1 (5 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_3_BACKUP_SUB_PAGE_1_LAYOUT[] = {
    {"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
    {"bFlags", 4, 1, "SA_BYTE"},
};

// SENSE_FEATURE_PAGE_4_BACKGROUND_SUB_PAGE_1 (8 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_4_BACKGROUND_SUB_PAGE_1_LAYOUT[] = {
    {"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
    {"bFlags1", 4, 1, "SA_BYTE"},
    {"bMonitoringFlags", 5, 1, "SA_BYTE"},
    {"bFlags2", 7, 1, "SA_BYTE"},
};

// SENSE_FEATURE_PAGE_4_BACKGROUND_SUB_PAGE_2_ERASE (7 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_4_BACKGROUND_SUB_PAGE_2_ERASE_LAYOUT[] = {
    {"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
    {"bWriteEraseSupport", 4, 1, "SA_BYTE"},
    {"bSanitizeEraseSupport", 5, 1, "SA_BYTE"},
    {"bSanitizeLockSupport", 6, 1, "SA_BYTE"},
};

// SENSE_FEATURE_PAGE_5_CONNECTIVITY_SUB_PAGE_1 (8 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_5_CONNECTIVITY_SUB_PAGE_1_LAYOUT[] = {
    {"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
    {"bFlags", 4, 1, "SA_BYTE"},
    {"bFlags2", 5, 1, "SA_BYTE"},
    {"bHighRateLimitDefault", 6, 1, "SA_BYTE"},
    {"bSupportedHighRateBitmap", 7, 1, "SA_BYTE"},
};

// SENSE_FEATURE_PAGE_6_DRIVE_SUB_PAGE_1 (7 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_6_DRIVE_SUB_PAGE_1_LAYOUT[] = {
    {"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
    {"bFlags1", 4, 1, "SA_BYTE"},
    {"bFlags2", 5, 1, "SA_BYTE"},
    {"bVendorFlags1", 6, 1, "SA_BYTE"},
};

// SENSE_FEATURE_PAGE_7_ENCRYPTION_SUB_PAGE_1 (5 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_7_ENCRYPTION_SUB_PAGE_1_LAYOUT[] = {
    {"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
    {"bFlags1", 4, 1, "SA_BYTE"},
};

// SENSE_FEATURE_PAGE_8_IO_SUB_PAGE_1 (5 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_8_IO_SUB_PAGE_1_LAYOUT[] = {
    {"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
    {"bFlags", 4, 1, "SA_BYTE"},
};

// SENSE_FEATURE_PAGE_8_AIO_SUB_PAGE_2 (14 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_8_AIO_SUB_PAGE_2_LAYOUT[] = {
    {"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
    {"bFWAIOReadSupport", 4, 1, "SA_BYTE"},
    {"bDriverAIOReadSupport", 5, 1, "SA_BYTE"},
    {"bFWAIOWriteSupport", 6, 1, "SA_BYTE"},
    {"bDriverAIOWriteSupport", 7, 1, "SA_BYTE"},
    {"wMaxAIOTransferSizeWithCryptoToSASSata", 8, 2, "SA_WORD"},
    {"wMaxAIOTransferSizeWithCryptoToNVME", 10, 2, "SA_WORD"},
    {"wMaxAIOTransferSizeWithCryptoToRAID550660", 12, 2, "SA_WORD"},
};

// SENSE_FEATURE_PAGE_9_POWER_MANAGEMENT_SUB_PAGE_1 (7 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_9_POWER_MANAGEMENT_SUB_PAGE_1_LAYOUT[] = {
    {"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
    {"bPowerModeSupportBitmap", 4, 1, "SA_BYTE"},
    {"bSurvivalModeFlag", 5, 1, "SA_BYTE"},
    {"bPowerModeSubCommandSupportBitmap", 6, 1, "SA_BYTE"},
};

// SENSE_FEATURE_PAGE_A_SOFTWARE_RAID_SUB_PAGE_1 (5 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_A_SOFTWARE_RAID_SUB_PAGE_1_LAYOUT[] = {
    {"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
    {"bFlags1", 4, 1, "SA_BYTE"},
};

// SENSE_FEATURE_PAGE_B_BALMERIN_SUB_PAGE_1 (5 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_B_BALMERIN_SUB_PAGE_1_LAYOUT[] = {
    {"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
    {"bFlags1", 4, 1, "SA_BYTE"},
};

// SENSE_FEATURE_PAGE_C_MISC_SUB_PAGE_1 (11 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_C_MISC_SUB_PAGE_1_LAYOUT[] = {
    {"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
    {"bFlags1", 4, 1, "SA_BYTE"},
    {"bFlags2", 5, 1, "SA_BYTE"},
    {"bFlags3", 7, 1, "SA_BYTE"},
    {"bConfigurationUtilityKeyBind", 8, 1, "SA_BYTE"},
    {"bCLICommandFlags1", 9, 1, "SA_BYTE"},
    {"bDataRecoveryFlags", 10, 1, "SA_BYTE"},
};

// SENSE_FEATURE_PAGE_D_NVME_SUB_PAGE_1 (8 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_D_NVME_SUB_PAGE_1_LAYOUT[] = {
    {"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
    {"bNVMeFlags", 4, 1, "SA_BYTE"},
    {"bReserved", 5, 1, "SA_BYTE"},
    {"wMaxNVMeStripSize", 6, 2, "SA_WORD"},
};

// SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_2_PERFORM_DEVICE_MGMT (9 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_2_PERFORM_DEVICE_MGMT_LAYOUT[] = {
    {"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
    {"bBMICOpcode", 4, 1, "SA_BYTE"},
    {"dwDetailBitsSupported", 5, 4, "SA_DWORD"},
};

// SENSE_FEATURE (512 bytes)
const CatalogueMember SENSE_FEATURE_LAYOUT[] = {
    {"StartingHeader", 0, 4, "SENSE_FEATURE_STARTING_HEADER"},
    {"Pages", 4, 508, "SA_BYTE []"},
};

// SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_3_OOB_COMMAND (9 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_3_OOB_COMMAND_LAYOUT[] = {
    {"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
    {"bBMICOpcode", 4, 1, "SA_BYTE"},
    {"bSubcommandsSupported", 5, 1, "SA_BYTE"},
    {"bInterfacesEnabled", 6, 1, "SA_BYTE"},
    {"reserved", 7, 2, "SA_BYTE []"},
};

// SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_4_ID_CONTROLLER (8 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_4_ID_CONTROLLER_LAYOUT[] = {
    {"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
    {"bFlags1", 4, 4, "SA_DWORD"},
};

// SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_5_CONTROLLER_PARAMETERS (5 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_5_CONTROLLER_PARAMETERS_LAYOUT[] = {
    {"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
    {"bFlags1", 4, 1, "SA_BYTE"},
};

// SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_6_OFA (7 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_6_OFA_LAYOUT[] = {
    {"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
    {"bBMICOpcode", 4, 1, "SA_BYTE"},
    {"bOFASupport", 5, 1, "SA_BYTE"},
    {"bOFAVersion", 6, 1, "SA_BYTE"},
};

// SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_7_BP_DISCOVERY_PROTOCOL (22 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_7_BP_DISCOVERY_PROTOCOL_LAYOUT[] = {
    {"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
    {"bAllowedProtocols", 4, 16, "SA_BYTE []"},
    {"bSupportedSubCommands", 20, 1, "SA_BYTE"},
    {"bFlags", 21, 1, "SA_BYTE"},
};

// SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_8_MANUFACTURING_DATA (5 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_8_MANUFACTURING_DATA_LAYOUT[] = {
    {"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
    {"bOEMID", 4, 1, "SA_BYTE"},
};

const CatalogueStructure CATALOGUE[] = {
    /*   0 */ {"NO_PAYLOAD", 512, CATALOGUE_MEMBERS(NO_PAYLOAD_LAYOUT)},
    /*   1 */ {"DUMMY_PAYLOAD", 512, CATALOGUE_MEMBERS(DUMMY_PAYLOAD_LAYOUT)},
    /*   2 */ {"CHAR_PAYLOAD", 512, CATALOGUE_MEMBERS(CHAR_PAYLOAD_LAYOUT)},
    /*   3 */ {"CLP_PASS_THROUGH_BUFFER", 4352, CATALOGUE_MEMBERS(CLP_PASS_THROUGH_BUFFER_LAYOUT)},
    /*   4 */ {"ERASE_STATE", 1024, CATALOGUE_MEMBERS(ERASE_STATE_LAYOUT)},
    /*   5 */
    {"PHYSICAL_DRIVE_ERROR_LOG_ENTRY", 20,
     CATALOGUE_MEMBERS(PHYSICAL_DRIVE_ERROR_LOG_ENTRY_LAYOUT)},
    /*   6 */
    {"PARALLEL_SCSI_PHYSICAL_DRIVE_ERROR_LOG", 512,
     CATALOGUE_MEMBERS(PARALLEL_SCSI_PHYSICAL_DRIVE_ERROR_LOG_LAYOUT)},
    /*   7 */
    {"SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG", 1536,
     CATALOGUE_MEMBERS(SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG_LAYOUT)},
    /*   8 */ {"SENSE_MNP_STATISTICS", 512, CATALOGUE_MEMBERS(SENSE_MNP_STATISTICS_LAYOUT)},
    /*   9 */ {"SENSE_MNP_THRESHOLDS", 160, CATALOGUE_MEMBERS(SENSE_MNP_THRESHOLDS_LAYOUT)},
    /*  10 */ {"SENSE_MNP_VIOLATIONS", 512, CATALOGUE_MEMBERS(SENSE_MNP_VIOLATIONS_LAYOUT)},
    /*  11 */ {"MNP_PARAMETER_CONTROL", 128, CATALOGUE_MEMBERS(MNP_PARAMETER_CONTROL_LAYOUT)},
    /*  12 */ {"MIRROR_DRIVE_PAIR_INFO", 1536, CATALOGUE_MEMBERS(MIRROR_DRIVE_PAIR_INFO_LAYOUT)},
    /*  13 */ {"READ_WRITE_BUFFER", 512, CATALOGUE_MEMBERS(READ_WRITE_BUFFER_LAYOUT)},
    /*  14 */ {"READ_WRITE_BUFFER_512", 512, CATALOGUE_MEMBERS(READ_WRITE_BUFFER_512_LAYOUT)},
    /*  15 */ {"READ_WRITE_BUFFER_4K", 4096, CATALOGUE_MEMBERS(READ_WRITE_BUFFER_4K_LAYOUT)},
    /*  16 */ {"COLLECT_BUFFER_PAYLOAD", 16384, CATALOGUE_MEMBERS(COLLECT_BUFFER_PAYLOAD_LAYOUT)},
    /*  17 */
    {"NVRAM_PASS_THROUGH_PAYLOAD", 256, CATALOGUE_MEMBERS(NVRAM_PASS_THROUGH_PAYLOAD_LAYOUT)},
    /*  18 */ {"FLASH_FBWC_PAYLOAD", 49152, CATALOGUE_MEMBERS(FLASH_FBWC_PAYLOAD_LAYOUT)},
    /*  19 */ {"CLEAR_CONTROLLER_CONFIG", 512, CATALOGUE_MEMBERS(CLEAR_CONTROLLER_CONFIG_LAYOUT)},
    /*  20 */ {"DDFF_HEADER", 48, CATALOGUE_MEMBERS(DDFF_HEADER_LAYOUT)},
    /*  21 */ {"DDFF_STATUS", 44, CATALOGUE_MEMBERS(DDFF_STATUS_LAYOUT)},
    /*  22 */ {"DDFF_REQUEST", 112, CATALOGUE_MEMBERS(DDFF_REQUEST_LAYOUT)},
    /*  23 */ {"DDFF_CTRL_INST", 40, CATALOGUE_MEMBERS(DDFF_CTRL_INST_LAYOUT)},
    /*  24 */ {"DDFF_SCSI_INST", 40, CATALOGUE_MEMBERS(DDFF_SCSI_INST_LAYOUT)},
    /*  25 */ {"MIREL_DDFF_FIXED", 204, CATALOGUE_MEMBERS(MIREL_DDFF_FIXED_LAYOUT)},
    /*  26 */ {"MIREL_DDFF_CHUNK", 32768, CATALOGUE_MEMBERS(MIREL_DDFF_CHUNK_LAYOUT)},
    /*  27 */
    {"SENSE_DEFERRED_UPDATE_STATUS", 156, CATALOGUE_MEMBERS(SENSE_DEFERRED_UPDATE_STATUS_LAYOUT)},
    /*  28 */
    {"FLASH_DRIVE_ZENTA_CARRIER_PAYLOAD", 32768,
     CATALOGUE_MEMBERS(FLASH_DRIVE_ZENTA_CARRIER_PAYLOAD_LAYOUT)},
    /*  29 */ {"INJECT_FAULT", 512, CATALOGUE_MEMBERS(INJECT_FAULT_LAYOUT)},
    /*  30 */ {"MARK_BAD_SECTOR", 8, CATALOGUE_MEMBERS(MARK_BAD_SECTOR_LAYOUT)},
    /*  31 */ {"MESSAGE", 256, CATALOGUE_MEMBERS(MESSAGE_LAYOUT)},
    /*  32 */
    {"REDUNDANT_CONTROLLER_PARAMETERS", 512,
     CATALOGUE_MEMBERS(REDUNDANT_CONTROLLER_PARAMETERS_LAYOUT)},
    /*  33 */ {"MNP_DELAY", 512, CATALOGUE_MEMBERS(MNP_DELAY_LAYOUT)},
    /*  34 */ {"FLUSH_DISABLE_CACHE", 512, CATALOGUE_MEMBERS(FLUSH_DISABLE_CACHE_LAYOUT)},
    /*  35 */ {"LABEL_LOGICAL_DRIVE", 512, CATALOGUE_MEMBERS(LABEL_LOGICAL_DRIVE_LAYOUT)},
    /*  36 */ {"REORDER_LOGICAL_DRIVES", 512, CATALOGUE_MEMBERS(REORDER_LOGICAL_DRIVES_LAYOUT)},
    /*  37 */ {"SURFACE_STATUS", 7168, CATALOGUE_MEMBERS(SURFACE_STATUS_LAYOUT)},
    /*  38 */ {"MNP_STATUS", 16, CATALOGUE_MEMBERS(MNP_STATUS_LAYOUT)},
    /*  39 */ {"SURFACE_DELAY", 512, CATALOGUE_MEMBERS(SURFACE_DELAY_LAYOUT)},
    /*  40 */ {"IDENTIFY_CONTROLLER", 1024, CATALOGUE_MEMBERS(IDENTIFY_CONTROLLER_LAYOUT)},
    /*  41 */ {"CONTROLLER_PARAMETERS", 512, CATALOGUE_MEMBERS(CONTROLLER_PARAMETERS_LAYOUT)},
    /*  42 */ {"TRANSFER_DATA", 5, CATALOGUE_MEMBERS(TRANSFER_DATA_LAYOUT)},
    /*  43 */ {"CACHE_CONFIG_STATUS", 512, CATALOGUE_MEMBERS(CACHE_CONFIG_STATUS_LAYOUT)},
    /*  44 */ {"LU_CACHE_SENSE", 512, CATALOGUE_MEMBERS(LU_CACHE_SENSE_LAYOUT)},
    /*  45 */ {"LU_CACHE_CREATE", 512, CATALOGUE_MEMBERS(LU_CACHE_CREATE_LAYOUT)},
    /*  46 */ {"LU_CACHE_STATS", 512, CATALOGUE_MEMBERS(LU_CACHE_STATS_LAYOUT)},
    /*  47 */ {"LU_CACHE_RAM_INFO", 512, CATALOGUE_MEMBERS(LU_CACHE_RAM_INFO_LAYOUT)},
    /*  48 */ {"SENSOR_INFO", 1516, CATALOGUE_MEMBERS(SENSOR_INFO_LAYOUT)},
    /*  49 */ {"DRIVE_PARAMETERS", 256, CATALOGUE_MEMBERS(DRIVE_PARAMETERS_LAYOUT)},
    /*  50 */ {"I2C_INFO", 256, CATALOGUE_MEMBERS(I2C_INFO_LAYOUT)},
    /*  51 */ {"MCTP_INFO", 256, CATALOGUE_MEMBERS(MCTP_INFO_LAYOUT)},
    /*  52 */ {"OOB_MESSAGE_INTERFACE", 256, CATALOGUE_MEMBERS(OOB_MESSAGE_INTERFACE_LAYOUT)},
    /*  53 */ {"ENCRYPTION_SET_MODE", 512, CATALOGUE_MEMBERS(ENCRYPTION_SET_MODE_LAYOUT)},
    /*  54 */
    {"ENCRYPTION_RETURN_TO_FACTORY", 512, CATALOGUE_MEMBERS(ENCRYPTION_RETURN_TO_FACTORY_LAYOUT)},
    /*  55 */ {"ENCRYPTION_LOCK_FIRMWARE", 512, CATALOGUE_MEMBERS(ENCRYPTION_LOCK_FIRMWARE_LAYOUT)},
    /*  56 */ {"ENCRYPTION_PASSWORD", 512, CATALOGUE_MEMBERS(ENCRYPTION_PASSWORD_LAYOUT)},
    /*  57 */
    {"ENCRYPTION_VERIFY_PASSWORD", 512, CATALOGUE_MEMBERS(ENCRYPTION_VERIFY_PASSWORD_LAYOUT)},
    /*  58 */ {"ENCRYPTION_LOCAL_KEK", 512, CATALOGUE_MEMBERS(ENCRYPTION_LOCAL_KEK_LAYOUT)},
    /*  59 */ {"ENCRYPTION_IKEK", 512, CATALOGUE_MEMBERS(ENCRYPTION_IKEK_LAYOUT)},
    /*  60 */ {"ENCRYPTION_REKEY", 512, CATALOGUE_MEMBERS(ENCRYPTION_REKEY_LAYOUT)},
    /*  61 */
    {"ENCRYPTION_PASSWORD_RECOVERY", 512, CATALOGUE_MEMBERS(ENCRYPTION_PASSWORD_RECOVERY_LAYOUT)},
    /*  62 */ {"ENCRYPTION_GET_KEY", 512, CATALOGUE_MEMBERS(ENCRYPTION_GET_KEY_LAYOUT)},
    /*  63 */ {"ENCRYPTION_GET_SERVER", 512, CATALOGUE_MEMBERS(ENCRYPTION_GET_SERVER_LAYOUT)},
    /*  64 */
    {"ENCRYPTION_PASSWORD_RECOVERY_PARAMS", 512,
     CATALOGUE_MEMBERS(ENCRYPTION_PASSWORD_RECOVERY_PARAMS_LAYOUT)},
    /*  65 */
    {"ENCRYPTION_PASSWORD_RECOVERY_PARAMS_CHECK", 512,
     CATALOGUE_MEMBERS(ENCRYPTION_PASSWORD_RECOVERY_PARAMS_CHECK_LAYOUT)},
    /*  66 */ {"ENCRYPTION_SERVER_NAME", 512, CATALOGUE_MEMBERS(ENCRYPTION_SERVER_NAME_LAYOUT)},
    /*  67 */ {"ENCRYPTION_RESCAN_KEYS", 512, CATALOGUE_MEMBERS(ENCRYPTION_RESCAN_KEYS_LAYOUT)},
    /*  68 */ {"ENCRYPTION_BOOT_PASSWORD", 512, CATALOGUE_MEMBERS(ENCRYPTION_BOOT_PASSWORD_LAYOUT)},
    /*  69 */
    {"ENCRYPTION_UNLOCK_VOLUMES", 4096, CATALOGUE_MEMBERS(ENCRYPTION_UNLOCK_VOLUMES_LAYOUT)},
    /*  70 */
    {"ENCRYPTION_FOREIGN_LOCAL_KEY_IMPORT", 512,
     CATALOGUE_MEMBERS(ENCRYPTION_FOREIGN_LOCAL_KEY_IMPORT_LAYOUT)},
    /*  71 */
    {"ENCRYPTION_BOOT_PASSWORD_STATUS", 512,
     CATALOGUE_MEMBERS(ENCRYPTION_BOOT_PASSWORD_STATUS_LAYOUT)},
    /*  72 */ {"ENCRYPTION_BOOT_STATUS", 512, CATALOGUE_MEMBERS(ENCRYPTION_BOOT_STATUS_LAYOUT)},
    /*  73 */
    {"ENCRYPTION_PASSWORD_STATUS", 512, CATALOGUE_MEMBERS(ENCRYPTION_PASSWORD_STATUS_LAYOUT)},
    /*  74 */
    {"ENCRYPTION_KEY_MANAGER_STATUS", 512, CATALOGUE_MEMBERS(ENCRYPTION_KEY_MANAGER_STATUS_LAYOUT)},
    /*  75 */ {"ENCRYPTION_IKEK_STATUS", 512, CATALOGUE_MEMBERS(ENCRYPTION_IKEK_STATUS_LAYOUT)},
    /*  76 */
    {"ENCRYPTION_LOCAL_KEK_CACHE_ATTRIBUTES", 512,
     CATALOGUE_MEMBERS(ENCRYPTION_LOCAL_KEK_CACHE_ATTRIBUTES_LAYOUT)},
    /*  77 */
    {"ENCRYPTION_LOCAL_KEK_CACHE", 512, CATALOGUE_MEMBERS(ENCRYPTION_LOCAL_KEK_CACHE_LAYOUT)},
    /*  78 */ {"ENCRYPTION_ROLE_SERVICES", 512, CATALOGUE_MEMBERS(ENCRYPTION_ROLE_SERVICES_LAYOUT)},
    /*  79 */
    {"ENCRYPTION_ROLE_SERVICES_RESET", 512,
     CATALOGUE_MEMBERS(ENCRYPTION_ROLE_SERVICES_RESET_LAYOUT)},
    /*  80 */
    {"ENCRYPTION_DRIVE_FEATURES", 512, CATALOGUE_MEMBERS(ENCRYPTION_DRIVE_FEATURES_LAYOUT)},
    /*  81 */
    {"ENCRYPTION_ROLE_ATTRIBUTES", 512, CATALOGUE_MEMBERS(ENCRYPTION_ROLE_ATTRIBUTES_LAYOUT)},
    /*  82 */
    {"ENCRYPTION_AVAILABLE_FEATURES", 512, CATALOGUE_MEMBERS(ENCRYPTION_AVAILABLE_FEATURES_LAYOUT)},
    /*  83 */ {"DRIVE_PARAM_TABLE", 16, CATALOGUE_MEMBERS(DRIVE_PARAM_TABLE_LAYOUT)},
    /*  84 */ {"LOGICAL_DRIVE_CONFIG", 1024, CATALOGUE_MEMBERS(LOGICAL_DRIVE_CONFIG_LAYOUT)},
    /*  85 */ {"IDENTIFY_LOGICAL_DRIVE", 512, CATALOGUE_MEMBERS(IDENTIFY_LOGICAL_DRIVE_LAYOUT)},
    /*  86 */ {"LOGICAL_DRIVE_STATUS", 3584, CATALOGUE_MEMBERS(LOGICAL_DRIVE_STATUS_LAYOUT)},
    /*  87 */ {"PHYSICAL_DRIVE_STATUS", 3072, CATALOGUE_MEMBERS(PHYSICAL_DRIVE_STATUS_LAYOUT)},
    /*  88 */ {"TOTAL_BOARD_POWER", 4, CATALOGUE_MEMBERS(TOTAL_BOARD_POWER_LAYOUT)},
    /*  89 */ {"GET_POWER_MODE", 17, CATALOGUE_MEMBERS(GET_POWER_MODE_LAYOUT)},
    /*  90 */ {"GET_DEFAULT_POWER_MODE", 1, CATALOGUE_MEMBERS(GET_DEFAULT_POWER_MODE_LAYOUT)},
    /*  91 */ {"SET_POWER_MODE", 4, CATALOGUE_MEMBERS(SET_POWER_MODE_LAYOUT)},
    /*  92 */ {"SET_SURVIVAL_MODE", 1, CATALOGUE_MEMBERS(SET_SURVIVAL_MODE_LAYOUT)},
    /*  93 */ {"MAINTENANCE_OPERATION", 512, CATALOGUE_MEMBERS(MAINTENANCE_OPERATION_LAYOUT)},
    /*  94 */
    {"FAIL_PHYSICAL_DRIVE_OPERATION", 512, CATALOGUE_MEMBERS(FAIL_PHYSICAL_DRIVE_OPERATION_LAYOUT)},
    /*  95 */
    {"RESET_SCSI_DEVICE_OPERATION", 512, CATALOGUE_MEMBERS(RESET_SCSI_DEVICE_OPERATION_LAYOUT)},
    /*  96 */ {"PHYSICAL_PORT_INFO", 12, CATALOGUE_MEMBERS(PHYSICAL_PORT_INFO_LAYOUT)},
    /*  97 */
    {"ADDITIONAL_PHYSICAL_PORT_INFO", 32, CATALOGUE_MEMBERS(ADDITIONAL_PHYSICAL_PORT_INFO_LAYOUT)},
    /*  98 */ {"MANAGED_CABLE_INFO", 40, CATALOGUE_MEMBERS(MANAGED_CABLE_INFO_LAYOUT)},
    /*  99 */ {"LONG_CONNECTOR_NAME", 8, CATALOGUE_MEMBERS(LONG_CONNECTOR_NAME_LAYOUT)},
    /* 100 */ {"SUBSYSTEM_PARAMETERS", 2048, CATALOGUE_MEMBERS(SUBSYSTEM_PARAMETERS_LAYOUT)},
    /* 101 */ {"BOX_INQUIRY_DATA", 36, CATALOGUE_MEMBERS(BOX_INQUIRY_DATA_LAYOUT)},
    /* 102 */ {"ALARM_STRUCTURE", 21, CATALOGUE_MEMBERS(ALARM_STRUCTURE_LAYOUT)},
    /* 103 */ {"PRUNDEL_BACKPLANE_INFO", 20, CATALOGUE_MEMBERS(PRUNDEL_BACKPLANE_INFO_LAYOUT)},
    /* 104 */ {"UBM_BACKPLANE_INFO", 72, CATALOGUE_MEMBERS(UBM_BACKPLANE_INFO_LAYOUT)},
    /* 105 */ {"SENSE_BUS_PARAMETERS", 1536, CATALOGUE_MEMBERS(SENSE_BUS_PARAMETERS_LAYOUT)},
    /* 106 */ {"EXTERNAL_BOX_PARAMETERS", 512, CATALOGUE_MEMBERS(EXTERNAL_BOX_PARAMETERS_LAYOUT)},
    /* 107 */ {"VOLUME_PROFILE_DATA", 1740, CATALOGUE_MEMBERS(VOLUME_PROFILE_DATA_LAYOUT)},
    /* 108 */
    {"VOLUME_PROFILE_DATA_TOTAL", 24368, CATALOGUE_MEMBERS(VOLUME_PROFILE_DATA_TOTAL_LAYOUT)},
    /* 109 */ {"SENSE_EXPANSION_ABILITY", 512, CATALOGUE_MEMBERS(SENSE_EXPANSION_ABILITY_LAYOUT)},
    /* 110 */
    {"SCSI_STANDARD_INQUIRY_DATA", 256, CATALOGUE_MEMBERS(SCSI_STANDARD_INQUIRY_DATA_LAYOUT)},
    /* 111 */ {"SCSI_DEVICE_INFORMATION", 256, CATALOGUE_MEMBERS(SCSI_DEVICE_INFORMATION_LAYOUT)},
    /* 112 */
    {"SCSI_VENDOR_INQUIRY_DATA", 256, CATALOGUE_MEMBERS(SCSI_VENDOR_INQUIRY_DATA_LAYOUT)},
    /* 113 */
    {"PASS_THROUGH_SPECIAL_INQUIRY", 802, CATALOGUE_MEMBERS(PASS_THROUGH_SPECIAL_INQUIRY_LAYOUT)},
    /* 114 */ {"NOTIFY_ON_EVENT", 512, CATALOGUE_MEMBERS(NOTIFY_ON_EVENT_LAYOUT)},
    /* 115 */ {"LOCAL_NVRAM_ERROR", 12, CATALOGUE_MEMBERS(LOCAL_NVRAM_ERROR_LAYOUT)},
    /* 116 */ {"FARNOSK_LOCAL_NVRAM", 1024, CATALOGUE_MEMBERS(FARNOSK_LOCAL_NVRAM_LAYOUT)},
    /* 117 */ {"GRELLOW_LOCAL_NVRAM", 8192, CATALOGUE_MEMBERS(GRELLOW_LOCAL_NVRAM_LAYOUT)},
    /* 118 */ {"JOSKAR_LOCAL_NVRAM", 4096, CATALOGUE_MEMBERS(JOSKAR_LOCAL_NVRAM_LAYOUT)},
    /* 119 */ {"PMS_RECORD", 5464, CATALOGUE_MEMBERS(PMS_RECORD_LAYOUT)},
    /* 120 */ {"PMS_VOLUME_DATA", 320, CATALOGUE_MEMBERS(PMS_VOLUME_DATA_LAYOUT)},
    /* 121 */ {"PMS_PHYSICAL_DATA", 52, CATALOGUE_MEMBERS(PMS_PHYSICAL_DATA_LAYOUT)},
    /* 122 */ {"MANUFACTURING_DATA", 256, CATALOGUE_MEMBERS(MANUFACTURING_DATA_LAYOUT)},
    /* 123 */ {"EXTENDED_DRIVE_DATA", 26, CATALOGUE_MEMBERS(EXTENDED_DRIVE_DATA_LAYOUT)},
    /* 124 */
    {"PERFORM_DEVICE_MANAGEMENT_BUFFER", 8,
     CATALOGUE_MEMBERS(PERFORM_DEVICE_MANAGEMENT_BUFFER_LAYOUT)},
    /* 125 */ {"OFA_RESPONSE_DATA", 16, CATALOGUE_MEMBERS(OFA_RESPONSE_DATA_LAYOUT)},
    /* 126 */ {"OFA_INITIATE_STATUS_DATA", 16, CATALOGUE_MEMBERS(OFA_INITIATE_STATUS_DATA_LAYOUT)},
    /* 127 */ {"OFA_ABORT_DATA", 16, CATALOGUE_MEMBERS(OFA_ABORT_DATA_LAYOUT)},
    /* 128 */ {"OFA_INITIATE_DATA", 16, CATALOGUE_MEMBERS(OFA_INITIATE_DATA_LAYOUT)},
    /* 129 */ {"CONNECTOR_STRUCTURE", 6, CATALOGUE_MEMBERS(CONNECTOR_STRUCTURE_LAYOUT)},
    /* 130 */
    {"BP_DISCOVERY_PROTOCOL_DATA", 98, CATALOGUE_MEMBERS(BP_DISCOVERY_PROTOCOL_DATA_LAYOUT)},
    /* 131 */
    {"SENSE_FEATURE_STARTING_HEADER", 4, CATALOGUE_MEMBERS(SENSE_FEATURE_STARTING_HEADER_LAYOUT)},
    /* 132 */
    {"SENSE_FEATURE_PAGE_HEADER", 4, CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_HEADER_LAYOUT)},
    /* 133 */
    {"SENSE_FEATURE_PAGE_1_CACHE_SUB_PAGE_1", 5,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_1_CACHE_SUB_PAGE_1_LAYOUT)},
    /* 134 */
    {"SENSE_FEATURE_PAGE_1_CACHE_SUB_PAGE_2_LU_CACHE", 24,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_1_CACHE_SUB_PAGE_2_LU_CACHE_LAYOUT)},
    /* 135 */
    {"SENSE_FEATURE_PAGE_2_RAID_SUB_PAGE_1", 12,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_2_RAID_SUB_PAGE_1_LAYOUT)},
    /* 136 */
    {"SENSE_FEATURE_PAGE_3_BACKUP_SUB_PAGE_1", 5,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_3_BACKUP_SUB_PAGE_1_LAYOUT)},
    /* 137 */
    {"SENSE_FEATURE_PAGE_4_BACKGROUND_SUB_PAGE_1", 8,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_4_BACKGROUND_SUB_PAGE_1_LAYOUT)},
    /* 138 */
    {"SENSE_FEATURE_PAGE_4_BACKGROUND_SUB_PAGE_2_ERASE", 7,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_4_BACKGROUND_SUB_PAGE_2_ERASE_LAYOUT)},
    /* 139 */
    {"SENSE_FEATURE_PAGE_5_CONNECTIVITY_SUB_PAGE_1", 8,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_5_CONNECTIVITY_SUB_PAGE_1_LAYOUT)},
    /* 140 */
    {"SENSE_FEATURE_PAGE_6_DRIVE_SUB_PAGE_1", 7,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_6_DRIVE_SUB_PAGE_1_LAYOUT)},
    /* 141 */
    {"SENSE_FEATURE_PAGE_7_ENCRYPTION_SUB_PAGE_1", 5,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_7_ENCRYPTION_SUB_PAGE_1_LAYOUT)},
    /* 142 */
    {"SENSE_FEATURE_PAGE_8_IO_SUB_PAGE_1", 5,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_8_IO_SUB_PAGE_1_LAYOUT)},
    /* 143 */
    {"SENSE_FEATURE_PAGE_8_AIO_SUB_PAGE_2", 14,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_8_AIO_SUB_PAGE_2_LAYOUT)},
    /* 144 */
    {"SENSE_FEATURE_PAGE_9_POWER_MANAGEMENT_SUB_PAGE_1", 7,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_9_POWER_MANAGEMENT_SUB_PAGE_1_LAYOUT)},
    /* 145 */
    {"SENSE_FEATURE_PAGE_A_SOFTWARE_RAID_SUB_PAGE_1", 5,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_A_SOFTWARE_RAID_SUB_PAGE_1_LAYOUT)},
    /* 146 */
    {"SENSE_FEATURE_PAGE_B_BALMERIN_SUB_PAGE_1", 5,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_B_BALMERIN_SUB_PAGE_1_LAYOUT)},
    /* 147 */
    {"SENSE_FEATURE_PAGE_C_MISC_SUB_PAGE_1", 11,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_C_MISC_SUB_PAGE_1_LAYOUT)},
    /* 148 */
    {"SENSE_FEATURE_PAGE_D_NVME_SUB_PAGE_1", 8,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_D_NVME_SUB_PAGE_1_LAYOUT)},
    /* 149 */
    {"SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_2_PERFORM_DEVICE_MGMT", 9,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_2_PERFORM_DEVICE_MGMT_LAYOUT)},
    /* 150 */ {"SENSE_FEATURE", 512, CATALOGUE_MEMBERS(SENSE_FEATURE_LAYOUT)},
    /* 151 */
    {"SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_3_OOB_COMMAND", 9,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_3_OOB_COMMAND_LAYOUT)},
    /* 152 */
    {"SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_4_ID_CONTROLLER", 8,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_4_ID_CONTROLLER_LAYOUT)},
    /* 153 */
    {"SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_5_CONTROLLER_PARAMETERS", 5,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_5_CONTROLLER_PARAMETERS_LAYOUT)},
    /* 154 */
    {"SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_6_OFA", 7,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_6_OFA_LAYOUT)},
    /* 155 */
    {"SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_7_BP_DISCOVERY_PROTOCOL", 22,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_7_BP_DISCOVERY_PROTOCOL_LAYOUT)},
    /* 156 */
    {"SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_8_MANUFACTURING_DATA", 5,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_8_MANUFACTURING_DATA_LAYOUT)},
};

#undef CATALOGUE_MEMBERS

bool g_structuresRegistered = false;

} // namespace

void registerControllerStructures(const bool &enableProfiling) {
    if (g_structuresRegistered)
        return;
    g_structuresRegistered = true;
    Interface::CommandMod::m_enableProfiling = enableProfiling;
    for (const CatalogueStructure &structure : CATALOGUE) {
        registerStructure(structure.name);
        for (std::size_t i = 0; i < structure.memberCount; ++i) {
            const CatalogueMember &member = structure.members[i];
            registerMember(structure.name, member.name, member.offset, member.size, member.type);
        }
        setStructureSize(structure.name, structure.size);
    }
}
