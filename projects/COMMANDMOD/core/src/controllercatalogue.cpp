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

// IDENTIFY_CONTROLLER (1024 bytes)
const CatalogueMember IDENTIFY_CONTROLLER_MEMBERS[] = {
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

// SENSE_FEATURE_STARTING_HEADER (4 bytes)
const CatalogueMember SENSE_FEATURE_STARTING_HEADER_MEMBERS[] = {
    {"bRequestedPage", 0, 1, "SA_BYTE"},
    {"bRequestedSubPage", 1, 1, "SA_BYTE"},
    {"wTotalLength", 2, 2, "SA_WORD"},
};

// SENSE_FEATURE_PAGE_HEADER (4 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_HEADER_MEMBERS[] = {
    {"bPageCode", 0, 1, "SA_BYTE"},
    {"bSubPageCode", 1, 1, "SA_BYTE"},
    {"wPageLength", 2, 2, "SA_WORD"},
};

// SENSE_FEATURE_PAGE_1_CACHE_SUB_PAGE_1 (5 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_1_CACHE_SUB_PAGE_1_MEMBERS[] = {
    {"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
    {"bFlags", 4, 1, "SA_BYTE"},
};

// SENSE_FEATURE_PAGE_1_CACHE_SUB_PAGE_2_LU_CACHE (24 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_1_CACHE_SUB_PAGE_2_LU_CACHE_MEMBERS[] = {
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
const CatalogueMember SENSE_FEATURE_PAGE_2_RAID_SUB_PAGE_1_MEMBERS[] = {
    {"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
    {"bFlags", 4, 1, "SA_BYTE"},
    {"bFlags2", 5, 1, "SA_BYTE"},
    {"bFlagsForSpares", 6, 1, "SA_BYTE"},
    {"dwRAIDLevelSupportBitmap", 8, 4, "SA_DWORD"},
};

// SENSE_FEATURE_PAGE_3_BACKUP_SUB_PAGE_1 (5 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_3_BACKUP_SUB_PAGE_1_MEMBERS[] = {
    {"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
    {"bFlags", 4, 1, "SA_BYTE"},
};

// SENSE_FEATURE_PAGE_4_BACKGROUND_SUB_PAGE_1 (8 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_4_BACKGROUND_SUB_PAGE_1_MEMBERS[] = {
    {"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
    {"bFlags1", 4, 1, "SA_BYTE"},
    {"bMonitoringFlags", 5, 1, "SA_BYTE"},
    {"bFlags2", 7, 1, "SA_BYTE"},
};

// SENSE_FEATURE_PAGE_4_BACKGROUND_SUB_PAGE_2_ERASE (7 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_4_BACKGROUND_SUB_PAGE_2_ERASE_MEMBERS[] = {
    {"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
    {"bWriteEraseSupport", 4, 1, "SA_BYTE"},
    {"bSanitizeEraseSupport", 5, 1, "SA_BYTE"},
    {"bSanitizeLockSupport", 6, 1, "SA_BYTE"},
};

// SENSE_FEATURE_PAGE_5_CONNECTIVITY_SUB_PAGE_1 (8 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_5_CONNECTIVITY_SUB_PAGE_1_MEMBERS[] = {
    {"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
    {"bFlags", 4, 1, "SA_BYTE"},
    {"bFlags2", 5, 1, "SA_BYTE"},
    {"bHighRateLimitDefault", 6, 1, "SA_BYTE"},
    {"bSupportedHighRateBitmap", 7, 1, "SA_BYTE"},
};

// SENSE_FEATURE_PAGE_6_DRIVE_SUB_PAGE_1 (7 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_6_DRIVE_SUB_PAGE_1_MEMBERS[] = {
    {"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
    {"bFlags1", 4, 1, "SA_BYTE"},
    {"bFlags2", 5, 1, "SA_BYTE"},
    {"bVendorFlags1", 6, 1, "SA_BYTE"},
};

// SENSE_FEATURE_PAGE_7_ENCRYPTION_SUB_PAGE_1 (5 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_7_ENCRYPTION_SUB_PAGE_1_MEMBERS[] = {
    {"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
    {"bFlags1", 4, 1, "SA_BYTE"},
};

// SENSE_FEATURE_PAGE_8_IO_SUB_PAGE_1 (5 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_8_IO_SUB_PAGE_1_MEMBERS[] = {
    {"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
    {"bFlags", 4, 1, "SA_BYTE"},
};

// SENSE_FEATURE_PAGE_8_AIO_SUB_PAGE_2 (14 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_8_AIO_SUB_PAGE_2_MEMBERS[] = {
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
const CatalogueMember SENSE_FEATURE_PAGE_9_POWER_MANAGEMENT_SUB_PAGE_1_MEMBERS[] = {
    {"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
    {"bPowerModeSupportBitmap", 4, 1, "SA_BYTE"},
    {"bSurvivalModeFlag", 5, 1, "SA_BYTE"},
    {"bPowerModeSubCommandSupportBitmap", 6, 1, "SA_BYTE"},
};

// SENSE_FEATURE_PAGE_A_SOFTWARE_RAID_SUB_PAGE_1 (5 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_A_SOFTWARE_RAID_SUB_PAGE_1_MEMBERS[] = {
    {"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
    {"bFlags1", 4, 1, "SA_BYTE"},
};

// SENSE_FEATURE_PAGE_B_BALMERIN_SUB_PAGE_1 (5 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_B_BALMERIN_SUB_PAGE_1_MEMBERS[] = {
    {"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
    {"bFlags1", 4, 1, "SA_BYTE"},
};

// SENSE_FEATURE_PAGE_C_MISC_SUB_PAGE_1 (11 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_C_MISC_SUB_PAGE_1_MEMBERS[] = {
    {"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
    {"bFlags1", 4, 1, "SA_BYTE"},
    {"bFlags2", 5, 1, "SA_BYTE"},
    {"bFlags3", 7, 1, "SA_BYTE"},
    {"bConfigurationUtilityKeyBind", 8, 1, "SA_BYTE"},
    {"bCLICommandFlags1", 9, 1, "SA_BYTE"},
    {"bDataRecoveryFlags", 10, 1, "SA_BYTE"},
};

// SENSE_FEATURE_PAGE_D_NVME_SUB_PAGE_1 (8 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_D_NVME_SUB_PAGE_1_MEMBERS[] = {
    {"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
    {"bNVMeFlags", 4, 1, "SA_BYTE"},
    {"bReserved", 5, 1, "SA_BYTE"},
    {"wMaxNVMeStripSize", 6, 2, "SA_WORD"},
};

// SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_2_PERFORM_DEVICE_MGMT (9 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_2_PERFORM_DEVICE_MGMT_MEMBERS[] = {
    {"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
    {"bBMICOpcode", 4, 1, "SA_BYTE"},
    {"dwDetailBitsSupported", 5, 4, "SA_DWORD"},
};

// SENSE_FEATURE (512 bytes)
const CatalogueMember SENSE_FEATURE_MEMBERS[] = {
    {"StartingHeader", 0, 4, "SENSE_FEATURE_STARTING_HEADER"},
    {"Pages", 4, 508, "SA_BYTE []"},
};

// SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_3_OOB_COMMAND (9 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_3_OOB_COMMAND_MEMBERS[] = {
    {"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
    {"bBMICOpcode", 4, 1, "SA_BYTE"},
    {"bSubcommandsSupported", 5, 1, "SA_BYTE"},
    {"bInterfacesEnabled", 6, 1, "SA_BYTE"},
    {"reserved", 7, 2, "SA_BYTE []"},
};

// SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_4_ID_CONTROLLER (8 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_4_ID_CONTROLLER_MEMBERS[] = {
    {"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
    {"bFlags1", 4, 4, "SA_DWORD"},
};

// SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_5_CONTROLLER_PARAMETERS (5 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_5_CONTROLLER_PARAMETERS_MEMBERS[] = {
    {"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
    {"bFlags1", 4, 1, "SA_BYTE"},
};

// SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_6_OFA (7 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_6_OFA_MEMBERS[] = {
    {"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
    {"bBMICOpcode", 4, 1, "SA_BYTE"},
    {"bOFASupport", 5, 1, "SA_BYTE"},
    {"bOFAVersion", 6, 1, "SA_BYTE"},
};

// SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_7_BP_DISCOVERY_PROTOCOL (22 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_7_BP_DISCOVERY_PROTOCOL_MEMBERS[] = {
    {"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
    {"bAllowedProtocols", 4, 16, "SA_BYTE []"},
    {"bSupportedSubCommands", 20, 1, "SA_BYTE"},
    {"bFlags", 21, 1, "SA_BYTE"},
};

// SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_8_MANUFACTURING_DATA (5 bytes)
const CatalogueMember SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_8_MANUFACTURING_DATA_MEMBERS[] = {
    {"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
    {"bOEMID", 4, 1, "SA_BYTE"},
};

const CatalogueStructure CATALOGUE[] = {
    /*   0 */ {"NO_PAYLOAD", 512, CATALOGUE_NO_MEMBERS_YET},
    /*   1 */ {"DUMMY_PAYLOAD", 512, CATALOGUE_NO_MEMBERS_YET},
    /*   2 */ {"CHAR_PAYLOAD", 512, CATALOGUE_NO_MEMBERS_YET},
    /*   3 */ {"CLP_PASS_THROUGH_BUFFER", 4352, CATALOGUE_NO_MEMBERS_YET},
    /*   4 */ {"ERASE_STATE", 1024, CATALOGUE_NO_MEMBERS_YET},
    /*   5 */ {"PHYSICAL_DRIVE_ERROR_LOG_ENTRY", 20, CATALOGUE_NO_MEMBERS_YET},
    /*   6 */ {"PARALLEL_SCSI_PHYSICAL_DRIVE_ERROR_LOG", 512, CATALOGUE_NO_MEMBERS_YET},
    /*   7 */ {"SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG", 1536, CATALOGUE_NO_MEMBERS_YET},
    /*   8 */ {"SENSE_MNP_STATISTICS", 512, CATALOGUE_NO_MEMBERS_YET},
    /*   9 */ {"SENSE_MNP_THRESHOLDS", 160, CATALOGUE_NO_MEMBERS_YET},
    /*  10 */ {"SENSE_MNP_VIOLATIONS", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  11 */ {"MNP_PARAMETER_CONTROL", 128, CATALOGUE_NO_MEMBERS_YET},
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
    /*  33 */ {"MNP_DELAY", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  34 */ {"FLUSH_DISABLE_CACHE", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  35 */ {"LABEL_LOGICAL_DRIVE", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  36 */ {"REORDER_LOGICAL_DRIVES", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  37 */ {"SURFACE_STATUS", 7168, CATALOGUE_NO_MEMBERS_YET},
    /*  38 */ {"MNP_STATUS", 16, CATALOGUE_NO_MEMBERS_YET},
    /*  39 */ {"SURFACE_DELAY", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  40 */ {"IDENTIFY_CONTROLLER", 1024, CATALOGUE_MEMBERS(IDENTIFY_CONTROLLER_MEMBERS)},
    /*  41 */ {"CONTROLLER_PARAMETERS", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  42 */ {"TRANSFER_DATA", 5, CATALOGUE_NO_MEMBERS_YET},
    /*  43 */ {"CACHE_CONFIG_STATUS", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  44 */ {"LU_CACHE_SENSE", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  45 */ {"LU_CACHE_CREATE", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  46 */ {"LU_CACHE_STATS", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  47 */ {"LU_CACHE_RAM_INFO", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  48 */ {"SENSOR_INFO", 1516, CATALOGUE_NO_MEMBERS_YET},
    /*  49 */ {"DRIVE_PARAMETERS", 256, CATALOGUE_NO_MEMBERS_YET},
    /*  50 */ {"I2C_INFO", 256, CATALOGUE_NO_MEMBERS_YET},
    /*  51 */ {"MCTP_INFO", 256, CATALOGUE_NO_MEMBERS_YET},
    /*  52 */ {"OOB_MESSAGE_INTERFACE", 256, CATALOGUE_NO_MEMBERS_YET},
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
    /*  83 */ {"DRIVE_PARAM_TABLE", 16, CATALOGUE_NO_MEMBERS_YET},
    /*  84 */ {"LOGICAL_DRIVE_CONFIG", 1024, CATALOGUE_NO_MEMBERS_YET},
    /*  85 */ {"IDENTIFY_LOGICAL_DRIVE", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  86 */ {"LOGICAL_DRIVE_STATUS", 3584, CATALOGUE_NO_MEMBERS_YET},
    /*  87 */ {"PHYSICAL_DRIVE_STATUS", 3072, CATALOGUE_NO_MEMBERS_YET},
    /*  88 */ {"TOTAL_BOARD_POWER", 4, CATALOGUE_NO_MEMBERS_YET},
    /*  89 */ {"GET_POWER_MODE", 17, CATALOGUE_NO_MEMBERS_YET},
    /*  90 */ {"GET_DEFAULT_POWER_MODE", 1, CATALOGUE_NO_MEMBERS_YET},
    /*  91 */ {"SET_POWER_MODE", 4, CATALOGUE_NO_MEMBERS_YET},
    /*  92 */ {"SET_SURVIVAL_MODE", 1, CATALOGUE_NO_MEMBERS_YET},
    /*  93 */ {"MAINTENANCE_OPERATION", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  94 */ {"FAIL_PHYSICAL_DRIVE_OPERATION", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  95 */ {"RESET_SCSI_DEVICE_OPERATION", 512, CATALOGUE_NO_MEMBERS_YET},
    /*  96 */ {"PHYSICAL_PORT_INFO", 12, CATALOGUE_NO_MEMBERS_YET},
    /*  97 */ {"ADDITIONAL_PHYSICAL_PORT_INFO", 32, CATALOGUE_NO_MEMBERS_YET},
    /*  98 */ {"MANAGED_CABLE_INFO", 40, CATALOGUE_NO_MEMBERS_YET},
    /*  99 */ {"LONG_CONNECTOR_NAME", 8, CATALOGUE_NO_MEMBERS_YET},
    /* 100 */ {"SUBSYSTEM_PARAMETERS", 2048, CATALOGUE_NO_MEMBERS_YET},
    /* 101 */ {"BOX_INQUIRY_DATA", 36, CATALOGUE_NO_MEMBERS_YET},
    /* 102 */ {"ALARM_STRUCTURE", 21, CATALOGUE_NO_MEMBERS_YET},
    /* 103 */ {"PRUNDEL_BACKPLANE_INFO", 20, CATALOGUE_NO_MEMBERS_YET},
    /* 104 */ {"UBM_BACKPLANE_INFO", 72, CATALOGUE_NO_MEMBERS_YET},
    /* 105 */ {"SENSE_BUS_PARAMETERS", 1536, CATALOGUE_NO_MEMBERS_YET},
    /* 106 */ {"EXTERNAL_BOX_PARAMETERS", 512, CATALOGUE_NO_MEMBERS_YET},
    /* 107 */ {"VOLUME_PROFILE_DATA", 1740, CATALOGUE_NO_MEMBERS_YET},
    /* 108 */ {"VOLUME_PROFILE_DATA_TOTAL", 24368, CATALOGUE_NO_MEMBERS_YET},
    /* 109 */ {"SENSE_EXPANSION_ABILITY", 512, CATALOGUE_NO_MEMBERS_YET},
    /* 110 */ {"SCSI_STANDARD_INQUIRY_DATA", 256, CATALOGUE_NO_MEMBERS_YET},
    /* 111 */ {"SCSI_DEVICE_INFORMATION", 256, CATALOGUE_NO_MEMBERS_YET},
    /* 112 */ {"SCSI_VENDOR_INQUIRY_DATA", 256, CATALOGUE_NO_MEMBERS_YET},
    /* 113 */ {"PASS_THROUGH_SPECIAL_INQUIRY", 802, CATALOGUE_NO_MEMBERS_YET},
    /* 114 */ {"NOTIFY_ON_EVENT", 512, CATALOGUE_NO_MEMBERS_YET},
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
    {"SENSE_FEATURE_STARTING_HEADER", 4, CATALOGUE_MEMBERS(SENSE_FEATURE_STARTING_HEADER_MEMBERS)},
    /* 132 */
    {"SENSE_FEATURE_PAGE_HEADER", 4, CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_HEADER_MEMBERS)},
    /* 133 */
    {"SENSE_FEATURE_PAGE_1_CACHE_SUB_PAGE_1", 5,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_1_CACHE_SUB_PAGE_1_MEMBERS)},
    /* 134 */
    {"SENSE_FEATURE_PAGE_1_CACHE_SUB_PAGE_2_LU_CACHE", 24,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_1_CACHE_SUB_PAGE_2_LU_CACHE_MEMBERS)},
    /* 135 */
    {"SENSE_FEATURE_PAGE_2_RAID_SUB_PAGE_1", 12,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_2_RAID_SUB_PAGE_1_MEMBERS)},
    /* 136 */
    {"SENSE_FEATURE_PAGE_3_BACKUP_SUB_PAGE_1", 5,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_3_BACKUP_SUB_PAGE_1_MEMBERS)},
    /* 137 */
    {"SENSE_FEATURE_PAGE_4_BACKGROUND_SUB_PAGE_1", 8,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_4_BACKGROUND_SUB_PAGE_1_MEMBERS)},
    /* 138 */
    {"SENSE_FEATURE_PAGE_4_BACKGROUND_SUB_PAGE_2_ERASE", 7,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_4_BACKGROUND_SUB_PAGE_2_ERASE_MEMBERS)},
    /* 139 */
    {"SENSE_FEATURE_PAGE_5_CONNECTIVITY_SUB_PAGE_1", 8,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_5_CONNECTIVITY_SUB_PAGE_1_MEMBERS)},
    /* 140 */
    {"SENSE_FEATURE_PAGE_6_DRIVE_SUB_PAGE_1", 7,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_6_DRIVE_SUB_PAGE_1_MEMBERS)},
    /* 141 */
    {"SENSE_FEATURE_PAGE_7_ENCRYPTION_SUB_PAGE_1", 5,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_7_ENCRYPTION_SUB_PAGE_1_MEMBERS)},
    /* 142 */
    {"SENSE_FEATURE_PAGE_8_IO_SUB_PAGE_1", 5,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_8_IO_SUB_PAGE_1_MEMBERS)},
    /* 143 */
    {"SENSE_FEATURE_PAGE_8_AIO_SUB_PAGE_2", 14,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_8_AIO_SUB_PAGE_2_MEMBERS)},
    /* 144 */
    {"SENSE_FEATURE_PAGE_9_POWER_MANAGEMENT_SUB_PAGE_1", 7,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_9_POWER_MANAGEMENT_SUB_PAGE_1_MEMBERS)},
    /* 145 */
    {"SENSE_FEATURE_PAGE_A_SOFTWARE_RAID_SUB_PAGE_1", 5,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_A_SOFTWARE_RAID_SUB_PAGE_1_MEMBERS)},
    /* 146 */
    {"SENSE_FEATURE_PAGE_B_BALMERIN_SUB_PAGE_1", 5,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_B_BALMERIN_SUB_PAGE_1_MEMBERS)},
    /* 147 */
    {"SENSE_FEATURE_PAGE_C_MISC_SUB_PAGE_1", 11,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_C_MISC_SUB_PAGE_1_MEMBERS)},
    /* 148 */
    {"SENSE_FEATURE_PAGE_D_NVME_SUB_PAGE_1", 8,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_D_NVME_SUB_PAGE_1_MEMBERS)},
    /* 149 */
    {"SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_2_PERFORM_DEVICE_MGMT", 9,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_2_PERFORM_DEVICE_MGMT_MEMBERS)},
    /* 150 */ {"SENSE_FEATURE", 512, CATALOGUE_MEMBERS(SENSE_FEATURE_MEMBERS)},
    /* 151 */
    {"SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_3_OOB_COMMAND", 9,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_3_OOB_COMMAND_MEMBERS)},
    /* 152 */
    {"SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_4_ID_CONTROLLER", 8,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_4_ID_CONTROLLER_MEMBERS)},
    /* 153 */
    {"SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_5_CONTROLLER_PARAMETERS", 5,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_5_CONTROLLER_PARAMETERS_MEMBERS)},
    /* 154 */
    {"SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_6_OFA", 7,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_6_OFA_MEMBERS)},
    /* 155 */
    {"SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_7_BP_DISCOVERY_PROTOCOL", 22,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_7_BP_DISCOVERY_PROTOCOL_MEMBERS)},
    /* 156 */
    {"SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_8_MANUFACTURING_DATA", 5,
     CATALOGUE_MEMBERS(SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_8_MANUFACTURING_DATA_MEMBERS)},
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
