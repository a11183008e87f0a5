#ifndef VARDEX_STORAGEMOD_PLACEHOLDEROPERATIONS_H
#define VARDEX_STORAGEMOD_PLACEHOLDEROPERATIONS_H

#include <cstddef>
#include <string>

#include "deviceoperation.h"
#include "placeholderoperation.h"
#include "sharedptr.h"

// The operations that the storage, diagnostic and firmware-flash registrations
// name but whose work is not written yet: one row each, X(class, operation
// name, kind, pass flags), kind one of READ, WRITE, DISCOVER, ASSOCIATION.
// Each row makes the class Operations::<class>, a PlaceholderOperation (never
// available, never successful) with exactly that name, kind and pass flags,
// so the registrations can name the class now and run in their final order.
//
// When an operation is written, its row is deleted here and its own header
// declares the class under the same name; the registrations name classes,
// never rows, so they only include that header in place of this one. Every
// row ends in a backslash and the list ends in the comment line below the
// last row, so any row can be deleted alone.
//
// The list lives with the storage operations, the lowest module that all
// three registrations build on.
// clang-format off
#define VARDEX_PLACEHOLDER_OPERATIONS(X) \
    /* storage module */ \
    X(WriteAllowedControllerDiscovery, OPERATION_WRITE_ALLOWED_CONTROLLER_DISCOVERY, WRITE, 7) \
    X(ReadOFAStatus, OPERATION_READ_CONTROLLER_OFA_STATUS, DISCOVER, 15) \
    X(ReadPhysicalDriveInfo, OPERATION_READ_PHYSICAL_DRIVE_INFO, READ, 7) \
    X(ReadPortInfo, OPERATION_READ_PORT_INFO, READ, 7) \
    X(ReadStorageEnclosureInfo, OPERATION_READ_STORAGE_ENCLOSURE_INFO, READ, 7) \
    X(ReadArrayInfo, OPERATION_READ_ARRAY_INFO, READ, 15) \
    X(ReadLogicalDriveInfo, OPERATION_READ_LOGICAL_DRIVE_INFO, READ, 15) \
    X(ReadExpandRebuildInfo, OPERATION_READ_EXPAND_REBUILD_INFO, READ, 0) \
    X(ReadExtendedInfo, OPERATION_READ_EXTENDED_INFO, READ, 7) \
    X(ReadArrayControllerBootableStatus, OPERATION_READ_ARRAY_CONTROLLER_BOOTABLE_STATUS, READ, 7) \
    X(ReadDeviceLEDInfo, OPERATION_READ_DEVICE_LED_INFO, WRITE, 7) \
    X(WriteBusRescanType, OPERATION_WRITE_BUS_RESCAN_TYPE, WRITE, 7) \
    X(WriteSetCapabilityMask, OPERATION_WRITE_SET_CAPABILITY_MASK, WRITE, 7) \
    X(WriteCacheSettings, OPERATION_WRITE_CACHE_SETTINGS, WRITE, 7) \
    X(WriteDeviceBlink, OPERATION_WRITE_DEVICE_BLINK, WRITE, 7) \
    X(WriteStorageReenumerate, OPERATION_WRITE_REENUMERATE, WRITE, 7) \
    X(RequeryPhysicalDevice, OPERATION_REQUERY_PHYSICAL_DEVICE, WRITE, 7) \
    X(WriteSCSICommand, OPERATION_WRITE_SCSI_COMMAND, WRITE, 7) \
    X(WriteBMICCommand, OPERATION_WRITE_BMIC_COMMAND, WRITE, 7) \
    X(ReadSCSICommand, OPERATION_READ_SCSI_COMMAND, WRITE, 0) \
    X(ReadBMICCommand, OPERATION_READ_BMIC_COMMAND, WRITE, 0) \
    X(SendSMPCommand, OPERATION_SEND_SMP_COMMAND, READ, 0) \
    /* diagnostic module */ \
    X(ReadDeviceDiagnosticInfo, OPERATION_READ_DEVICE_DIAGNOSTIC_INFO, READ, 0) \
    X(WriteRefreshLogicalDrives, OPERATION_WRITE_REFRESH_LOGICAL_DRIVES, WRITE, 7) \
    X(ReadConfigurationData, OPERATION_READ_CONFIGURATION_DATA, READ, 0) \
    X(ReadArrayControllerManufacturingData, OPERATION_READ_ARRAY_CONTROLLER_MANUFACTURING_DATA, READ, 0) \
    X(ReadPMSData, OPERATION_READ_PMS_DATA, WRITE, 0) \
    X(WriteRescanPhysicalDrives, OPERATION_WRITE_RESCAN_PHYSICAL_DEVICES, WRITE, 7) \
    X(ReadDebugLog, OPERATION_READ_DEBUG_LOG, WRITE, 0) \
    X(ReadLinkErrors, OPERATION_READ_LINK_ERRORS, WRITE, 0) \
    X(WriteRecoverCacheModule, OPERATION_WRITE_RECOVER_CACHE_MODULE, WRITE, 7) \
    X(WriteSetPMSState, OPERATION_WRITE_SET_PMS_STATE, WRITE, 7) \
    X(ReadSSDCacheStats, OPERATION_READ_SSD_CACHE_STATS, WRITE, 0) \
    X(WriteFailPhysicalDrive, OPERATION_WRITE_FAIL_PHYSICAL_DRIVE, WRITE, 7) \
    X(ReadPhysicalDriveExtInfo, OPERATION_READ_PHYSICAL_DRIVE_EXTRA_INFO, WRITE, 7) \
    X(ReadSEPInfo, OPERATION_READ_SEP_INFO, WRITE, 7) \
    /* firmware-flash module */ \
    X(WriteFlashArrayControllerFirmware, OPERATION_WRITE_FLASH_ARRAY_CONTROLLER_FIRMWARE, WRITE, 7) \
    X(WriteFlashNVRAM, OPERATION_WRITE_FLASH_NVRAM, WRITE, 7) \
    X(ReadNVRAM, OPERATION_READ_NVRAM, WRITE, 7) \
    X(WriteFlashFBWC, OPERATION_WRITE_FLASH_FBWC, WRITE, 7) \
    X(WriteFlashSEPFirmware, OPERATION_WRITE_FLASH_SEP_FIRMWARE, WRITE, 7) \
    X(WriteToggleActiveRomImage, OPERATION_WRITE_TOGGLE_ACTIVE_ROM_IMAGE, WRITE, 7) \
    X(WriteSoftResetArrayController, OPERATION_WRITE_SOFT_RESET_ARRAY_CONTROLLER, WRITE, 7) \
    X(WriteBackgroundActivity, OPERATION_WRITE_SET_BACKGROUND_ACTIVITY_STATE, WRITE, 7) \
    X(WriteFlashSESFirmware, OPERATION_WRITE_FLASH_SES_FIRMWARE, WRITE, 7) \
    X(WriteResetSEP, OPERATION_WRITE_RESET_SEP, WRITE, 7) \
    X(WriteFlashDriveZentaCarrier, OPERATION_WRITE_FLASH_DRIVE_ZENTA_CARRIER, WRITE, 7) \
    X(WriteFlashPhysicalDrive, OPERATION_WRITE_FLASH_PHYSICAL_DRIVE, WRITE, 7) \
    X(WriteFlashTapeDrive, OPERATION_WRITE_FLASH_TAPE_DRIVE, WRITE, 7) \
    X(SenseDeferredUpdate, OPERATION_SENSE_DEFERRED_UPDATE_STATUS, READ, 7) \
    X(PhysicalDriveWriteDeferredUpdate, OPERATION_PHYSICAL_DRIVE_WRITE_DEFERRED_UPDATE, WRITE, 7) \
    X(WriteFlashBackplanePIC, OPERATION_WRITE_FLASH_BACKPLANE_PIC, WRITE, 7) \
    /* end of the placeholder list */

// Placeholders whose class already holds some finished work besides the
// unavailable operation; each is declared in its own header as a
// PlaceholderOperation and listed here for the same checks.
#define VARDEX_PLACEHOLDER_OPERATIONS_DECLARED_APART(X) \
    X(ReadArrayControllerInfo, OPERATION_READ_ARRAY_CONTROLLER_INFO, READ, 15) \
    /* end of the list of placeholders declared apart */
// clang-format on

namespace Operations {

#define VARDEX_DECLARE_PLACEHOLDER(cls, operationName, kind, passFlags)                            \
    class cls : public PlaceholderOperation {                                                      \
    public:                                                                                        \
        cls() : PlaceholderOperation(passFlags) {}                                                 \
        ~cls() override {}                                                                         \
        std::string name() override { return #operationName; }                                     \
        int type() override { return Core::DeviceOperation::TYPE_##kind; }                         \
    };
VARDEX_PLACEHOLDER_OPERATIONS(VARDEX_DECLARE_PLACEHOLDER)
#undef VARDEX_DECLARE_PLACEHOLDER

// One row of the list as data, for the checks that every placeholder keeps
// its class name, operation name, kind and pass flags.
struct PlaceholderRow {
    const char *className;
    const char *operationName;
    int kind;
    int flags;
    // A new object of the row's class.
    Common::shared_ptr<Core::DeviceOperation> (*create)();
};

// The rows in list order.
const PlaceholderRow *placeholderRows();
size_t placeholderRowCount();

} // namespace Operations

#endif
