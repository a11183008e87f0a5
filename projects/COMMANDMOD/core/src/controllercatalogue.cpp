#include "structureproxy.h"

#include <cstddef>

// The controller structure catalogue: every structure the controllers send or
// take, in registration order (a structure's index is its row), with its
// size and, for the structures whose layouts are known here, its members.
// Each member list is in ascending offset order with the member's name,
// offset, size and type text as registerMember takes it ("SA_BYTE",
// "SA_WORD []", "char []", the name of a registered structure). A row whose
// layout comes later holds no members yet: its list is added above the
// table and named in the row, in place, so indexes never move.
//
// Bytes that no member covers: IDENTIFY_CONTROLLER byte 115; the feature
// pages (1, 2) byte 5, (2, 1) byte 7, (4, 1) byte 6 and (C, 1) byte 6.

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
#define CATALOGUE_NO_MEMBERS_YET nullptr, 0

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

// MNP_DELAY (512 bytes)
const CatalogueMember MNP_DELAY_LAYOUT[] = {
    {"wDelay", 0, 2, "SA_WORD"},
    {"reserved", 2, 510, "SA_RESERVED []"},
};

// MNP_STATUS (16 bytes)
const CatalogueMember MNP_STATUS_LAYOUT[] = {
    {"wCurrentDrive", 0, 2, "SA_WORD"},   {"wTimerRemaining", 2, 2, "SA_WORD"},
    {"wMNPDelay", 4, 2, "SA_WORD"},       {"wMNPStatus", 6, 2, "SA_WORD"},
    {"reserved", 8, 8, "SA_RESERVED []"},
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
    /*   0 */ {"NO_PAYLOAD", 512, CATALOGUE_NO_MEMBERS_YET},
    /*   1 */ {"DUMMY_PAYLOAD", 512, CATALOGUE_NO_MEMBERS_YET},
    /*   2 */ {"CHAR_PAYLOAD", 512, CATALOGUE_NO_MEMBERS_YET},
    /*   3 */ {"CLP_PASS_THROUGH_BUFFER", 4352, CATALOGUE_NO_MEMBERS_YET},
    /*   4 */ {"ERASE_STATE", 1024, CATALOGUE_NO_MEMBERS_YET},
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
    /*  12 */ {"MIRROR_DRIVE_PAIR_INFO", 1536, CATALOGUE_NO_MEMBERS_YET},
    /*  13 */ {"READ_WRITE_BUFFER", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  14 */ {"READ_WRITE_BUFFER_512", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  15 */ {"READ_WRITE_BUFFER_4K", 4096, CATALOGUE_NO_MEMBERS_YET},
    /*  16 */ {"COLLECT_BUFFER_PAYLOAD", 16384, CATALOGUE_NO_MEMBERS_YET},
    /*  17 */ {"NVRAM_PASS_THROUGH_PAYLOAD", 256, CATALOGUE_NO_MEMBERS_YET},
    /*  18 */ {"FLASH_FBWC_PAYLOAD", 49152, CATALOGUE_NO_MEMBERS_YET},
    /*  19 */ {"CLEAR_CONTROLLER_CONFIG", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  20 */ {"DDFF_HEADER", 48, CATALOGUE_NO_MEMBERS_YET},
    /*  21 */ {"DDFF_STATUS", 44, CATALOGUE_NO_MEMBERS_YET},
    /*  22 */ {"DDFF_REQUEST", 112, CATALOGUE_NO_MEMBERS_YET},
    /*  23 */ {"DDFF_CTRL_INST", 40, CATALOGUE_NO_MEMBERS_YET},
    /*  24 */ {"DDFF_SCSI_INST", 40, CATALOGUE_NO_MEMBERS_YET},
    /*  25 */ {"MIREL_DDFF_FIXED", 204, CATALOGUE_NO_MEMBERS_YET},
    /*  26 */ {"MIREL_DDFF_CHUNK", 32768, CATALOGUE_NO_MEMBERS_YET},
    /*  27 */ {"SENSE_DEFERRED_UPDATE_STATUS", 156, CATALOGUE_NO_MEMBERS_YET},
    /*  28 */ {"FLASH_DRIVE_ZENTA_CARRIER_PAYLOAD", 32768, CATALOGUE_NO_MEMBERS_YET},
    /*  29 */ {"INJECT_FAULT", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  30 */ {"MARK_BAD_SECTOR", 8, CATALOGUE_NO_MEMBERS_YET},
    /*  31 */ {"MESSAGE", 256, CATALOGUE_NO_MEMBERS_YET},
    /*  32 */ {"REDUNDANT_CONTROLLER_PARAMETERS", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  33 */ {"MNP_DELAY", 512, CATALOGUE_MEMBERS(MNP_DELAY_LAYOUT)},
    /*  34 */ {"FLUSH_DISABLE_CACHE", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  35 */ {"LABEL_LOGICAL_DRIVE", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  36 */ {"REORDER_LOGICAL_DRIVES", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  37 */ {"SURFACE_STATUS", 7168, CATALOGUE_NO_MEMBERS_YET},
    /*  38 */ {"MNP_STATUS", 16, CATALOGUE_MEMBERS(MNP_STATUS_LAYOUT)},
    /*  39 */ {"SURFACE_DELAY", 512, CATALOGUE_NO_MEMBERS_YET},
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
    /*  53 */ {"ENCRYPTION_SET_MODE", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  54 */ {"ENCRYPTION_RETURN_TO_FACTORY", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  55 */ {"ENCRYPTION_LOCK_FIRMWARE", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  56 */ {"ENCRYPTION_PASSWORD", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  57 */ {"ENCRYPTION_VERIFY_PASSWORD", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  58 */ {"ENCRYPTION_LOCAL_KEK", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  59 */ {"ENCRYPTION_IKEK", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  60 */ {"ENCRYPTION_REKEY", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  61 */ {"ENCRYPTION_PASSWORD_RECOVERY", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  62 */ {"ENCRYPTION_GET_KEY", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  63 */ {"ENCRYPTION_GET_SERVER", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  64 */ {"ENCRYPTION_PASSWORD_RECOVERY_PARAMS", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  65 */ {"ENCRYPTION_PASSWORD_RECOVERY_PARAMS_CHECK", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  66 */ {"ENCRYPTION_SERVER_NAME", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  67 */ {"ENCRYPTION_RESCAN_KEYS", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  68 */ {"ENCRYPTION_BOOT_PASSWORD", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  69 */ {"ENCRYPTION_UNLOCK_VOLUMES", 4096, CATALOGUE_NO_MEMBERS_YET},
    /*  70 */ {"ENCRYPTION_FOREIGN_LOCAL_KEY_IMPORT", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  71 */ {"ENCRYPTION_BOOT_PASSWORD_STATUS", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  72 */ {"ENCRYPTION_BOOT_STATUS", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  73 */ {"ENCRYPTION_PASSWORD_STATUS", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  74 */ {"ENCRYPTION_KEY_MANAGER_STATUS", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  75 */ {"ENCRYPTION_IKEK_STATUS", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  76 */ {"ENCRYPTION_LOCAL_KEK_CACHE_ATTRIBUTES", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  77 */ {"ENCRYPTION_LOCAL_KEK_CACHE", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  78 */ {"ENCRYPTION_ROLE_SERVICES", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  79 */ {"ENCRYPTION_ROLE_SERVICES_RESET", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  80 */ {"ENCRYPTION_DRIVE_FEATURES", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  81 */ {"ENCRYPTION_ROLE_ATTRIBUTES", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  82 */ {"ENCRYPTION_AVAILABLE_FEATURES", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  83 */ {"DRIVE_PARAM_TABLE", 16, CATALOGUE_MEMBERS(DRIVE_PARAM_TABLE_LAYOUT)},
    /*  84 */ {"LOGICAL_DRIVE_CONFIG", 1024, CATALOGUE_MEMBERS(LOGICAL_DRIVE_CONFIG_LAYOUT)},
    /*  85 */ {"IDENTIFY_LOGICAL_DRIVE", 512, CATALOGUE_MEMBERS(IDENTIFY_LOGICAL_DRIVE_LAYOUT)},
    /*  86 */ {"LOGICAL_DRIVE_STATUS", 3584, CATALOGUE_MEMBERS(LOGICAL_DRIVE_STATUS_LAYOUT)},
    /*  87 */ {"PHYSICAL_DRIVE_STATUS", 3072, CATALOGUE_MEMBERS(PHYSICAL_DRIVE_STATUS_LAYOUT)},
    /*  88 */ {"TOTAL_BOARD_POWER", 4, CATALOGUE_NO_MEMBERS_YET},
    /*  89 */ {"GET_POWER_MODE", 17, CATALOGUE_NO_MEMBERS_YET},
    /*  90 */ {"GET_DEFAULT_POWER_MODE", 1, CATALOGUE_NO_MEMBERS_YET},
    /*  91 */ {"SET_POWER_MODE", 4, CATALOGUE_NO_MEMBERS_YET},
    /*  92 */ {"SET_SURVIVAL_MODE", 1, CATALOGUE_NO_MEMBERS_YET},
    /*  93 */ {"MAINTENANCE_OPERATION", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  94 */ {"FAIL_PHYSICAL_DRIVE_OPERATION", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  95 */ {"RESET_SCSI_DEVICE_OPERATION", 512, CATALOGUE_NO_MEMBERS_YET},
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
    /* 107 */ {"VOLUME_PROFILE_DATA", 1740, CATALOGUE_NO_MEMBERS_YET},
    /* 108 */ {"VOLUME_PROFILE_DATA_TOTAL", 24368, CATALOGUE_NO_MEMBERS_YET},
    /* 109 */ {"SENSE_EXPANSION_ABILITY", 512, CATALOGUE_MEMBERS(SENSE_EXPANSION_ABILITY_LAYOUT)},
    /* 110 */
    {"SCSI_STANDARD_INQUIRY_DATA", 256, CATALOGUE_MEMBERS(SCSI_STANDARD_INQUIRY_DATA_LAYOUT)},
    /* 111 */ {"SCSI_DEVICE_INFORMATION", 256, CATALOGUE_MEMBERS(SCSI_DEVICE_INFORMATION_LAYOUT)},
    /* 112 */
    {"SCSI_VENDOR_INQUIRY_DATA", 256, CATALOGUE_MEMBERS(SCSI_VENDOR_INQUIRY_DATA_LAYOUT)},
    /* 113 */
    {"PASS_THROUGH_SPECIAL_INQUIRY", 802, CATALOGUE_MEMBERS(PASS_THROUGH_SPECIAL_INQUIRY_LAYOUT)},
    /* 114 */ {"NOTIFY_ON_EVENT", 512, CATALOGUE_MEMBERS(NOTIFY_ON_EVENT_LAYOUT)},
    /* 115 */ {"LOCAL_NVRAM_ERROR", 12, CATALOGUE_NO_MEMBERS_YET},
    /* 116 */ {"FARNOSK_LOCAL_NVRAM", 1024, CATALOGUE_NO_MEMBERS_YET},
    /* 117 */ {"GRELLOW_LOCAL_NVRAM", 8192, CATALOGUE_NO_MEMBERS_YET},
    /* 118 */ {"JOSKAR_LOCAL_NVRAM", 4096, CATALOGUE_NO_MEMBERS_YET},
    /* 119 */ {"PMS_RECORD", 5464, CATALOGUE_NO_MEMBERS_YET},
    /* 120 */ {"PMS_VOLUME_DATA", 320, CATALOGUE_NO_MEMBERS_YET},
    /* 121 */ {"PMS_PHYSICAL_DATA", 52, CATALOGUE_NO_MEMBERS_YET},
    /* 122 */ {"MANUFACTURING_DATA", 256, CATALOGUE_NO_MEMBERS_YET},
    /* 123 */ {"EXTENDED_DRIVE_DATA", 26, CATALOGUE_NO_MEMBERS_YET},
    /* 124 */ {"PERFORM_DEVICE_MANAGEMENT_BUFFER", 8, CATALOGUE_NO_MEMBERS_YET},
    /* 125 */ {"OFA_RESPONSE_DATA", 16, CATALOGUE_NO_MEMBERS_YET},
    /* 126 */ {"OFA_INITIATE_STATUS_DATA", 16, CATALOGUE_NO_MEMBERS_YET},
    /* 127 */ {"OFA_ABORT_DATA", 16, CATALOGUE_NO_MEMBERS_YET},
    /* 128 */ {"OFA_INITIATE_DATA", 16, CATALOGUE_NO_MEMBERS_YET},
    /* 129 */ {"CONNECTOR_STRUCTURE", 6, CATALOGUE_NO_MEMBERS_YET},
    /* 130 */ {"BP_DISCOVERY_PROTOCOL_DATA", 98, CATALOGUE_NO_MEMBERS_YET},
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
#undef CATALOGUE_NO_MEMBERS_YET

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
