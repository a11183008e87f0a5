#ifndef VARDEX_STORAGEMOD_SCHEMAARRAYCONTROLLER_H
#define VARDEX_STORAGEMOD_SCHEMAARRAYCONTROLLER_H

#include "cloneableinherit.h"
#include "devicecomposite.h"
#include "deviceoperationregistry.h"
#include "interfacestoragemod.h"
#include "sharedptr.h"
#include "transport.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Identifiers of the array controller beside those of the command layer.
namespace Interface {
namespace StorageMod {
namespace ArrayController {
// Cache sizes as decimal texts.
extern const char *ATTR_NAME_CACHE_SIZE_TOTAL;
extern const char *ATTR_NAME_CACHE_SIZE_TOTAL_NON_BBBWC;
// The controller-name identifier of the controller's model.
extern const char *ATTR_NAME_CONTROLLER_NAME;
extern const char *ATTR_NAME_ALL_RAID_RPI_SUPPORTED;
extern const char *ATTR_VALUE_ALL_RAID_RPI_SUPPORTED_TRUE;
extern const char *ATTR_VALUE_ALL_RAID_RPI_SUPPORTED_FALSE;

// Redundancy state of a controller pair, from the identify reply.
extern const char *ATTR_NAME_REDUNDANCY_STATE;
extern const char *ATTR_VALUE_REDUNDANCY_STATE_FAIL_NOT_INSTALLED;
extern const char *ATTR_VALUE_REDUNDANCY_STATE_FAIL_MODEL_MISMATCH;
extern const char *ATTR_VALUE_REDUNDANCY_STATE_FAIL_ICL_NOT_ESTABLISHED;
extern const char *ATTR_VALUE_REDUNDANCY_STATE_FAIL_FIRMWARE_MISMATCH;
extern const char *ATTR_VALUE_REDUNDANCY_STATE_FAIL_CACHE_SIZE_MISMATCH;
extern const char *ATTR_VALUE_REDUNDANCY_STATE_FAIL_CACHE_FAILURE;
extern const char *ATTR_VALUE_REDUNDANCY_STATE_FAIL_DRIVE_DISPARITY;
extern const char *ATTR_VALUE_REDUNDANCY_STATE_FAIL_INVALID_DRIVE_FOR_REDUNDANCY;
extern const char *ATTR_VALUE_REDUNDANCY_STATE_FAIL_EXPANSION_IN_PROGRESS;
extern const char *ATTR_VALUE_REDUNDANCY_STATE_FAIL_UNKNOWN_REASON;

// Controller parameters: rebuild and expand priority.
extern const char *ATTR_NAME_RAPID_REBUILD_SUPPORTED;
extern const char *ATTR_VALUE_RAPID_REBUILD_SUPPORTED_TRUE;
extern const char *ATTR_NAME_REBUILD_PRIORITY;
extern const char *ATTR_VALUE_REBUILD_PRIORITY_LOW;
extern const char *ATTR_VALUE_REBUILD_PRIORITY_MEDIUM;
extern const char *ATTR_VALUE_REBUILD_PRIORITY_HIGH;
extern const char *ATTR_VALUE_REBUILD_PRIORITY_RAPID_LOW;
extern const char *ATTR_VALUE_REBUILD_PRIORITY_RAPID_MEDIUM;
extern const char *ATTR_VALUE_REBUILD_PRIORITY_RAPID_MEDIUM_HIGH;
extern const char *ATTR_VALUE_REBUILD_PRIORITY_RAPID_HIGH;
extern const char *ATTR_NAME_EXPAND_PRIORITY;
extern const char *ATTR_VALUE_EXPAND_PRIORITY_LOW;
extern const char *ATTR_VALUE_EXPAND_PRIORITY_MEDIUM;
extern const char *ATTR_VALUE_EXPAND_PRIORITY_HIGH;

// Whether the modular array family supports a drive (published on the drive).
extern const char *ATTR_NAME_VTX_SUPPORT;
extern const char *ATTR_VALUE_VTX_SUPPORT_DRIVE_SUPPORTED;
extern const char *ATTR_VALUE_VTX_SUPPORT_SINGLE_PORTED_DRIVE_NOT_SUPPORTED;
extern const char *ATTR_VALUE_VTX_SUPPORT_SATA_DRIVE_NOT_SUPPORTED;
extern const char *ATTR_VALUE_VTX_SUPPORT_SMALLER_CAPACITY_DRIVE_NOT_SUPPORTED;
extern const char *ATTR_VALUE_VTX_SUPPORT_UNRECOGNIZED_DRIVE;
extern const char *ATTR_VALUE_VTX_SUPPORT_UNSUPPORTED_CONFIGURATION_DATA_ON_DRIVE;
extern const char *ATTR_VALUE_VTX_SUPPORT_UNSUPPORTED_BLOCK_SIZE;
extern const char *ATTR_VALUE_VTX_SUPPORT_UNSUPPORTED_SMR_DRIVE;
extern const char *ATTR_VALUE_VTX_SUPPORT_UNKNOWN;

// Controller parameters: forced transfer width and mode, path selection.
extern const char *ATTR_NAME_FORCED_TRANSFER_WIDTH;
extern const char *ATTR_VALUE_FORCED_TRANSFER_WIDTH_AUTOMATIC_DETECTION;
extern const char *ATTR_VALUE_FORCED_TRANSFER_WIDTH_NARROW;
extern const char *ATTR_NAME_FORCED_TRANSFER_MODE;
extern const char *ATTR_VALUE_FORCED_TRANSFER_MODE_AUTOMATIC_DETECTION;
extern const char *ATTR_VALUE_FORCED_TRANSFER_MODE_ASYNCHRONOUS;
extern const char *ATTR_VALUE_FORCED_TRANSFER_MODE_ULTRA_SCSI_DISABLE;
extern const char *ATTR_VALUE_FORCED_TRANSFER_MODE_ULTRA_SCSI_ENABLE;
extern const char *ATTR_VALUE_FORCED_TRANSFER_MODE_ULTRA_2_DISABLE;
extern const char *ATTR_VALUE_FORCED_TRANSFER_MODE_ULTRA_2_ENABLE;
extern const char *ATTR_VALUE_FORCED_TRANSFER_MODE_ULTRA_3_DISABLE;
extern const char *ATTR_VALUE_FORCED_TRANSFER_MODE_ULTRA_3_ENABLE;
extern const char *ATTR_VALUE_FORCED_TRANSFER_MODE_ULTRA_320_DISABLE;
extern const char *ATTR_VALUE_FORCED_TRANSFER_MODE_ULTRA_320_ENABLE;
extern const char *ATTR_NAME_DEVICE_PATH_SELECTION_METHOD;
extern const char *ATTR_VALUE_DEVICE_PATH_SELECTION_METHOD_AUTOMATIC;
extern const char *ATTR_VALUE_DEVICE_PATH_SELECTION_METHOD_ACTIVE_STANDBY_SHORTEST_PATH;
extern const char *ATTR_VALUE_DEVICE_PATH_SELECTION_METHOD_ACTIVE_STANDBY_LOAD_BALANCED;
extern const char *ATTR_VALUE_DEVICE_PATH_SELECTION_METHOD_ACTIVE_STANDBY_LONGEST_PATH;
extern const char *ATTR_VALUE_DEVICE_PATH_SELECTION_METHOD_ACTIVE_ACTIVE_LOAD_BALANCED;
extern const char *ATTR_VALUE_DEVICE_PATH_SELECTION_METHOD_UNKNOWN;

// Why the cache is disabled, from the cache configuration status.
extern const char *ATTR_NAME_CACHE_STATE_DISABLE_CODE;
extern const char *ATTR_VALUE_CACHE_STATE_DISABLE_CODE_WRONG_BOARD;
extern const char *ATTR_VALUE_CACHE_STATE_DISABLE_CODE_LOW_BATTERIES;
extern const char *ATTR_VALUE_CACHE_STATE_DISABLE_CODE_BY_COMMAND_0XC2;
extern const char *ATTR_VALUE_CACHE_STATE_DISABLE_CODE_LOW_RESOURCES;
extern const char *ATTR_VALUE_CACHE_STATE_DISABLE_CODE_ACCEL_BOARD_NOT_ATTACHED;
extern const char *ATTR_VALUE_CACHE_STATE_DISABLE_CODE_EXPAND_IN_PROGRESS;
extern const char *ATTR_VALUE_CACHE_STATE_DISABLE_CODE_GB_FW_VERSION_MISMATCH;
extern const char *ATTR_VALUE_CACHE_STATE_DISABLE_CODE_NO_RESPONSE_REQUIRES_REBOOT;
extern const char *ATTR_VALUE_CACHE_STATE_DISABLE_CODE_CACHE_SIZE_MISMATCH_REDUNDANT_ENV;
extern const char *ATTR_VALUE_CACHE_STATE_DISABLE_CODE_CACHE_FAILURE_OTHER_CONTROLLER_ERROR;
extern const char *ATTR_VALUE_CACHE_STATE_DISABLE_CODE_QZV_ENABLER_MISSING;
extern const char *ATTR_VALUE_CACHE_STATE_DISABLE_CODE_DORVASTEN_CAPACITOR_CHARGE_IS_LOW;
extern const char *ATTR_VALUE_CACHE_STATE_DISABLE_CODE_DORVASTEN_FLASH_MEMORY_ERASING;
extern const char *ATTR_VALUE_CACHE_STATE_DISABLE_CODE_FAILURE_CLEARED_REQUIRES_REBOOT;
extern const char *ATTR_VALUE_CACHE_STATE_DISABLE_CODE_UNRECOVERABLE_ECC_READ_ERRORS;
extern const char *ATTR_VALUE_CACHE_STATE_DISABLE_CODE_DATA_NOT_WRITTEN_TO_CACHE;
extern const char *ATTR_VALUE_CACHE_STATE_DISABLE_CODE_SET_CONFIG_ISSUED;
extern const char *ATTR_VALUE_CACHE_STATE_DISABLE_CODE_EXCESSIVE_ECC_ERRORS;
extern const char *ATTR_VALUE_CACHE_STATE_DISABLE_CODE_EXCESSIVE_ECC_ERRORS_AT_POST;
extern const char *ATTR_VALUE_CACHE_STATE_DISABLE_CODE_BATTERY_HOT_REMOVED;
extern const char *ATTR_VALUE_CACHE_STATE_DISABLE_CODE_NOT_ENOUGH_BATTERIES;
extern const char *ATTR_VALUE_CACHE_STATE_DISABLE_CODE_INCOMPATIBLE_CACHE_MODULE_FW;
extern const char *ATTR_VALUE_CACHE_STATE_DISABLE_CODE_WRONG_BACKUP_SOURCE;
extern const char *ATTR_VALUE_CACHE_STATE_DISABLE_CODE_DORVASTEN_CAPACITOR_NOT_ATTACHED;
extern const char *ATTR_VALUE_CACHE_STATE_DISABLE_CODE_DORVASTEN_BACKUP_OPERATION_FAILED;
extern const char *ATTR_VALUE_CACHE_STATE_DISABLE_CODE_DORVASTEN_RESTORE_OPERATION_FAILED;
extern const char *ATTR_VALUE_CACHE_STATE_DISABLE_CODE_DORVASTEN_HARDWARE_FAILURE;
extern const char *ATTR_VALUE_CACHE_STATE_DISABLE_CODE_DORVASTEN_CAPACITOR_CHARGE_FAILED;
extern const char *ATTR_VALUE_CACHE_STATE_DISABLE_CODE_INCOMPATIBLE_CACHE_MODULE;
extern const char *ATTR_VALUE_CACHE_STATE_DISABLE_CODE_CHARGER_FAILED;
extern const char *ATTR_VALUE_CACHE_STATE_DISABLE_CODE_CABLE_TO_BACKUP_SOURCE_ERROR;
extern const char *ATTR_VALUE_CACHE_STATE_DISABLE_CODE_UNKNOWN_OR_DEPRECATED;

// Firmware family of the controller.
extern const char *ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY;
extern const char *ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KARBISTO;

// A controller that is not OK, and why.
extern const char *ATTR_VALUE_STATUS_NOT_OK;
extern const char *ATTR_NAME_CONTROLLER_STATE;
extern const char *ATTR_VALUE_CONTROLLER_STATE_CACHE_PROBLEM;
extern const char *ATTR_VALUE_CONTROLLER_STATE_INCOMPATIBLE_CACHE_MODULE_ATTACHED;
extern const char *ATTR_VALUE_CONTROLLER_STATE_DIRTY_CACHE_NEEDS_FIRMWARE_DOWNGRADE;
extern const char *ATTR_VALUE_CONTROLLER_STATE_UNSUPPORTED_CONTROLLER_MODE;

// Display name and slot of the controller.
extern const char *ATTR_NAME_MARKETING_NAME;
extern const char *ATTR_NAME_SLOT;
// The controller's serial number, and whether it delivers a debug token.
extern const char *ATTR_NAME_CONTROLLER_SERIAL_NUMBER;
extern const char *ATTR_NAME_DEBUG_TOKEN_SUPPORTED;

// Controller names and firmware families of the identification tables.
extern const char *ATTR_VALUE_CONTROLLER_NAME_GENERIC_JOSKAR;
extern const char *ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_JOSKAR;
extern const char *ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_UNKNOWN;

// SSD caching facts of the controller.
extern const char *ATTR_NAME_SSD_CACHING_VERSION;
extern const char *ATTR_NAME_SSD_CACHING_MEMORY_AVAILABLE;
extern const char *ATTR_NAME_SSD_CACHING_MEMORY_USED;
extern const char *ATTR_NAME_SSD_CACHING_256KB_CACHE_LINE_SUPPORTED;
extern const char *ATTR_NAME_SSD_CACHING_128KB_CACHE_LINE_SUPPORTED;

// Features and switches that decide how logical drives are configured,
// compared and deleted.
extern const char *ATTR_NAME_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED;
extern const char *ATTR_VALUE_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED_TRUE;
extern const char *ATTR_NAME_DRIVE_WRITE_CACHE_POLICY_SUPPORT;
extern const char *ATTR_NAME_SSD_CACHING_CONFIG_CACHE_LINE_SUPPORTED;
extern const char *ATTR_NAME_CONTROLLER_SUPPORTS_NVME_CONFIGURATION;
extern const char *ATTR_NAME_4K_RAID_SUPPORTED;
extern const char *ATTR_NAME_ENCRYPTION_SUPPORTED;
extern const char *ATTR_NAME_DRIVE_AND_CARRIER_AUTHENTICATION_SUPPORT;
extern const char *ATTR_NAME_ENCRYPTION_ENABLED;
extern const char *ATTR_VALUE_ENCRYPTION_ENABLED_TRUE;
extern const char *ATTR_NAME_NWAY_MIRRORING_ENABLED;
extern const char *ATTR_VALUE_NWAY_MIRRORING_ENABLED_TRUE;
extern const char *ATTR_NAME_BOOT_VOLUME_SUPPORTED;
extern const char *ATTR_VALUE_BOOT_VOLUME_SUPPORTED_TRUE;
// Stripe size limits of the parity levels (unsigned 16-bit values).
extern const char *ATTR_NAME_RAID_45_STRIPE_SIZE;
extern const char *ATTR_NAME_RAID_6_STRIPE_SIZE;
} // namespace ArrayController
} // namespace StorageMod
} // namespace Interface

namespace Schema {
class ArrayController;
}

// Sets the controller's cached capability flags from its identify reply and
// its feature-page reply (schemasensefeature.h).
void setFeatureFlags(Schema::ArrayController &controller, const unsigned char *identify,
                     size_t identifySize, const unsigned char *featurePages,
                     size_t featurePagesSize, bool pagesSupported);

// True when the device's type is the array type; false for a null device and
// for one without a type.
bool isLogical(const Common::shared_ptr<Core::Device> &device);

namespace Schema {

// One RAID array controller: the top of a controller's subtree and the
// device that sends controller (BMIC) and SCSI commands for everything below
// it. Both transports are built from the same device address.
//
// Besides the attributes, it caches capability facts that operations read
// many times: written by the flag parser (setFeatureFlags) and the
// controller information read, taken over from a rediscovered twin by
// UpdateFrom. Its arrays always follow all its other children.
class ArrayController
    : public Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>,
                                      ArrayController>,
      public ConcreteBMICDevice,
      public ConcreteSCSIDevice,
      public DeviceOperationRegistry<ArrayController> {
public:
    // Publishes ATTR_NAME_TYPE only. controllerKey is discovery's identity
    // key of the adapter.
    ArrayController(const std::string &address, uint16_t maxLogicalDrives,
                    uint16_t maxPhysicalDrives, const std::string &controllerKey);
    ArrayController(const ArrayController &other) = default;
    ~ArrayController() override;

    // The same class and an equal key, whatever the addresses.
    bool IsSameDevice(const Core::Device *other) override;
    // From a rediscovered twin: empties the attribute map (the core then
    // copies the twin's attributes in) and takes over the cached fields. A
    // null or foreign device, or this device itself, changes nothing.
    void UpdateFrom(Common::shared_ptr<Core::Device> fresh) override;
    // "AC:" + key; independent of the parent.
    std::string BuildUniqueId() override;
    // Arrays at the end; any other child before the first array. Each group
    // keeps insertion order. True.
    bool AppendChild(Common::shared_ptr<Core::Device> child) override;
    // Dispatches to Schema::VisitorArrayController.
    Core::OperationReturn Perform(Core::VisitorDevice *visitor) override;

    bool isParityRaidSupported() const { return m_parityRaidSupported; }
    bool isAdvancedDataMirroringSupported() const { return m_advancedDataMirroringSupported; }
    bool isRaid5Supported() const { return m_raid5Supported; }
    bool isExtendedDriveMapSupported() const { return m_extendedDriveMapSupported; }
    bool isLargeLogicalDriveSupported() const { return m_largeLogicalDriveSupported; }
    bool isSplitMirrorSupported() const { return m_splitMirrorSupported; }
    bool isPowerlessTransformationSupported() const { return m_powerlessTransformationSupported; }
    void setPowerlessTransformationSupported(bool supported) {
        m_powerlessTransformationSupported = supported;
    }
    bool hasExpansionMemory() const { return m_expansionMemorySize != 0; }
    void setExpansionMemorySize(uint32_t size) { m_expansionMemorySize = size; }
    uint32_t getExpansionMemorySize() const { return m_expansionMemorySize; }
    bool isRaidMode() const { return m_raidMode; }

    // ATTR_NAME_ALL_RAID_RPI_SUPPORTED is present and true.
    bool isAllRaidRpiSupported() const;

    // The share of the cache that is backed, in percent rounded down to a
    // multiple of 5; 100 for policy 0, and for policy 2 when the controller's
    // no-battery write cache is enabled. A total cache size of 0 (or absent),
    // or a non-backed size above the total, has no backed share: 0.
    static double backedCachePercent(Common::shared_ptr<Core::Device> controller, uint32_t policy);
    // The controller's model is one of the models with the special
    // out-of-band interface (a model family matched as part of the name, two
    // models matched whole).
    static bool isSpecialOOBModel(Common::shared_ptr<Core::Device> controller);
    // While the controller performs online firmware activation (see
    // sharedfilters.h).
    static bool isOFAActive(const Common::shared_ptr<Core::Device> &controller);
    // Activation is about to start: ATTR_NAME_OFA_STATUS is INITIATE_DELAYING
    // or INITIATE_PENDING. False for a null controller and without a status.
    static bool isOFAInitiatePending(const Common::shared_ptr<Core::Device> &controller);

    // ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY is the KARBISTO family.
    bool isKarbistoFirmwareFamily() const;
    // Marks the controller not OK (ATTR_NAME_STATUS) with the given
    // ATTR_NAME_CONTROLLER_STATE value; a later call replaces both.
    void publishNotOKState(const std::string &state);

    // --- code tables ---------------------------------------------------------------
    //
    // Controller codes turned into attribute values; each builds a fresh
    // text and touches no device.

    // Empty for code 0 (no failure).
    static std::string toRedundancyStateValue(uint8_t code);
    // configuredLogicalDrives 0 gives MEDIUM (RAPID_HIGH with rapid rebuild)
    // whatever the priority byte says.
    static std::string toRebuildPriorityValue(bool rapidRebuildSupported,
                                              uint16_t configuredLogicalDrives, uint8_t priority);
    static std::string toExpandPriorityValue(uint16_t configuredLogicalDrives, uint8_t priority);
    static std::string toVTXSupportValue(uint8_t code);
    static std::string toForcedTransferWidthValue(uint8_t code);
    static std::string toForcedTransferModeValue(uint8_t code);
    static std::string toDevicePathSelectionMethodValue(uint8_t code);
    static std::string toCacheStateDisableCodeValue(uint16_t code);

private:
    friend void ::setFeatureFlags(ArrayController &controller, const unsigned char *identify,
                                  size_t identifySize, const unsigned char *featurePages,
                                  size_t featurePagesSize, bool pagesSupported);

    std::string m_controllerKey;
    bool m_parityRaidSupported;
    bool m_advancedDataMirroringSupported;
    bool m_raid5Supported;
    bool m_extendedDriveMapSupported;
    bool m_largeLogicalDriveSupported;
    bool m_splitMirrorSupported;
    uint32_t m_expansionMemorySize;
    bool m_powerlessTransformationSupported;
    bool m_raidMode;
};

} // namespace Schema

#endif
