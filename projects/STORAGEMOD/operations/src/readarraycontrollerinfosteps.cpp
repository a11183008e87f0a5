// The steps of the controller information read's main step: the feature-page
// dispatcher, the identify fields and the controller parameters.
#include "drivemap.h"
#include "readarraycontrollerinfo.h"

#include "associationphysicaldrivephysicaldrive.h"
#include "controllerinfocmds.h"
#include "controllerinforeads.h"
#include "controllerstructures.h"
#include "discoverphysicaldrive.h"
#include "executecommand.h"
#include "interfaceidentifier.h"
#include "physicaldriveattributes.h"
#include "schemasensefeature.h"
#include "storageidentifiers.h"
#include "stringutils.h"

namespace Interface {
namespace StorageMod {
namespace ArrayController {
INTERFACE_IDENTIFIER(ATTR_NAME_RAID_01_STRIPE_SIZE);
INTERFACE_IDENTIFIER(ATTR_NAME_DWC_POLICY_SAS_HDD_CONFIGURED);
INTERFACE_IDENTIFIER(ATTR_NAME_DWC_POLICY_SAS_HDD_UNCONFIGURED);
INTERFACE_IDENTIFIER(ATTR_NAME_DWC_POLICY_SAS_HDD_HBA);
INTERFACE_IDENTIFIER(ATTR_NAME_DWC_POLICY_SAS_SSD_CONFIGURED);
INTERFACE_IDENTIFIER(ATTR_NAME_DWC_POLICY_SAS_SSD_UNCONFIGURED);
INTERFACE_IDENTIFIER(ATTR_NAME_DWC_POLICY_SAS_SSD_HBA);
INTERFACE_IDENTIFIER(ATTR_NAME_DWC_POLICY_SATA_HDD_CONFIGURED);
INTERFACE_IDENTIFIER(ATTR_NAME_DWC_POLICY_SATA_HDD_UNCONFIGURED);
INTERFACE_IDENTIFIER(ATTR_NAME_DWC_POLICY_SATA_HDD_HBA);
INTERFACE_IDENTIFIER(ATTR_NAME_DWC_POLICY_SATA_SSD_CONFIGURED);
INTERFACE_IDENTIFIER(ATTR_NAME_DWC_POLICY_SATA_SSD_UNCONFIGURED);
INTERFACE_IDENTIFIER(ATTR_NAME_DWC_POLICY_SATA_SSD_HBA);
INTERFACE_IDENTIFIER(ATTR_NAME_DWC_POLICY_NVME_HDD_CONFIGURED);
INTERFACE_IDENTIFIER(ATTR_NAME_DWC_POLICY_NVME_HDD_UNCONFIGURED);
INTERFACE_IDENTIFIER(ATTR_NAME_DWC_POLICY_NVME_HDD_HBA);
INTERFACE_IDENTIFIER(ATTR_NAME_DWC_POLICY_NVME_SSD_CONFIGURED);
INTERFACE_IDENTIFIER(ATTR_NAME_DWC_POLICY_NVME_SSD_UNCONFIGURED);
INTERFACE_IDENTIFIER(ATTR_NAME_DWC_POLICY_NVME_SSD_HBA);
INTERFACE_IDENTIFIER(ATTR_VALUE_DWC_POLICY_DWC_DEFAULT);
INTERFACE_IDENTIFIER(ATTR_VALUE_DWC_POLICY_DWC_ENABLE);
INTERFACE_IDENTIFIER(ATTR_VALUE_DWC_POLICY_DWC_DISABLE);
INTERFACE_IDENTIFIER(ATTR_NAME_ELEVATOR_SORT);
INTERFACE_IDENTIFIER(ATTR_VALUE_ELEVATOR_SORT_ENABLED);
INTERFACE_IDENTIFIER(ATTR_VALUE_ELEVATOR_SORT_DISABLED);
INTERFACE_IDENTIFIER(ATTR_NAME_EXPANDER_MINIMUM_SCAN_DURATION_SECONDS);
INTERFACE_IDENTIFIER(ATTR_NAME_EXPANDER_SCAN_TIMEOUT_SECONDS);
INTERFACE_IDENTIFIER(ATTR_NAME_PORT_MODE_CHANGED_WITHOUT_USER_INPUT);
INTERFACE_IDENTIFIER(ATTR_NAME_PORT_MODE_CONFLICT_USER_INPUT_REQUIRED);
} // namespace ArrayController
} // namespace StorageMod
} // namespace Interface

using namespace ControllerInfoReads;

namespace {

namespace StepIds = Interface::StorageMod::ArrayController;
namespace StepIdentify = ControllerStructures::IdentifyController;
typedef Operations::ReadArrayControllerInfo Info;

typedef void (*FeaturePageRoutine)(Schema::ArrayController &, const Reply &, const Reply &, bool);

// The feature-page routines in the order the dispatcher calls them.
const FeaturePageRoutine FEATURE_PAGE_ROUTINES[] = {
    &Info::publishSplitCacheSupport,
    &Info::publishSsdCachingSupport,
    &Info::publishSoftwareRaidFlag,
    &Info::publishRaidFeatureSupport,
    &Info::publishNoBatteryWriteCacheSupport,
    &Info::publishPortFeatureSupport,
    &Info::publishIOBypassSupport,
    &Info::publishPowerModes,
    &Info::publishSmrVirtualizationSupport,
    &Info::publishDriveFeatureSupport,
    &Info::publishEraseAndRebuildSupport,
    &Info::publishMiscFeatureSupport,
    &Info::publishRequerySupport,
    &Info::publishOOBSubcommandSupport,
    &Info::publishRebootReasonsSupport,
    &Info::publishControllerParameterFeatureSupport,
    &Info::publishOFASupport,
    &Info::publishNVMeSupport,
    &Info::publishBPDiscoveryProtocolSupport,
    &Info::publishManufacturingDataFormat,
};

// The drive write cache policies, in the order they are published.
const char *const *const DRIVE_WRITE_CACHE_POLICIES[] = {
    &StepIds::ATTR_NAME_DWC_POLICY_SAS_HDD_CONFIGURED,
    &StepIds::ATTR_NAME_DWC_POLICY_SAS_HDD_UNCONFIGURED,
    &StepIds::ATTR_NAME_DWC_POLICY_SAS_HDD_HBA,
    &StepIds::ATTR_NAME_DWC_POLICY_SAS_SSD_CONFIGURED,
    &StepIds::ATTR_NAME_DWC_POLICY_SAS_SSD_UNCONFIGURED,
    &StepIds::ATTR_NAME_DWC_POLICY_SAS_SSD_HBA,
    &StepIds::ATTR_NAME_DWC_POLICY_SATA_HDD_CONFIGURED,
    &StepIds::ATTR_NAME_DWC_POLICY_SATA_HDD_UNCONFIGURED,
    &StepIds::ATTR_NAME_DWC_POLICY_SATA_HDD_HBA,
    &StepIds::ATTR_NAME_DWC_POLICY_SATA_SSD_CONFIGURED,
    &StepIds::ATTR_NAME_DWC_POLICY_SATA_SSD_UNCONFIGURED,
    &StepIds::ATTR_NAME_DWC_POLICY_SATA_SSD_HBA,
    &StepIds::ATTR_NAME_DWC_POLICY_NVME_HDD_CONFIGURED,
    &StepIds::ATTR_NAME_DWC_POLICY_NVME_HDD_UNCONFIGURED,
    &StepIds::ATTR_NAME_DWC_POLICY_NVME_HDD_HBA,
    &StepIds::ATTR_NAME_DWC_POLICY_NVME_SSD_CONFIGURED,
    &StepIds::ATTR_NAME_DWC_POLICY_NVME_SSD_UNCONFIGURED,
    &StepIds::ATTR_NAME_DWC_POLICY_NVME_SSD_HBA,
};

// IDENTIFY_CONTROLLER: the maximum stripes and the drive-present map (16
// bytes, or the extended map at the offset held at 162).
const size_t STEP_MAXIMUM_RAID01_STRIPE = 228;
const size_t STEP_MAXIMUM_RAID45_STRIPE = 230;
const size_t STEP_MAXIMUM_RAID6_STRIPE = 232;
// dwYetMoreControllerFlags bit 17: the controller reaches devices over more
// than one domain (redundant paths).
const unsigned STEP_MULTI_DOMAIN_SUPPORTED_BIT = 17;

// CONTROLLER_PARAMETERS.
const size_t STEP_PARAMETERS_SIZE = 512;
const size_t STEP_ELEVATOR_STATE = 10;
const size_t STEP_REBUILD_PRIORITY = 14;
const size_t STEP_EXPAND_PRIORITY = 15;
const size_t STEP_PRIMARY_BOOT_LUN = 156;
const size_t STEP_SECONDARY_BOOT_LUN = 172;
const size_t STEP_BOOT_LUN_SIZE = 16;
const size_t STEP_CONNECTOR_MODE_FLAGS = 278;
const size_t STEP_DRIVE_WRITE_CACHE_POLICY = 280;
const size_t STEP_EXPANDER_SPINUP_MIN_DURATION = 286;
const size_t STEP_SCAN_DEVICES_TIMEOUT = 288;

void publishStripeMaximum(Schema::ArrayController &controller, const Reply &identify,
                          const char *name, size_t offset) {
    uint16_t value = 0;
    readerOf(identify).littleEndian16(offset, value);
    publishNumber<unsigned short>(controller, name, value);
}

// A boot volume's 16-byte unique identifier in the form the logical and
// physical drive reads give their identifiers (32 upper-case hexadecimal
// digits), so the boot-target tests compare like with like; an all-zero
// field names no volume.
void publishBootVolume(Schema::ArrayController &controller, const char *name,
                       const Common::BoundedReader &parameters, size_t offset) {
    controller.removeAttribute(name);
    unsigned char id[STEP_BOOT_LUN_SIZE] = {};
    parameters.copyOut(offset, sizeof(id), id, sizeof(id));
    if (std::all_of(id, id + sizeof(id), [](unsigned char byte) { return byte == 0; }))
        return;
    publishText(controller, name, bytesToHexString(id, sizeof(id), ""));
}

} // namespace

namespace Operations {

uint16_t ReadArrayControllerInfo::logicalDriveCount(const Reply &identify) {
    const Common::BoundedReader data = readerOf(identify);
    uint8_t configured = 0;
    data.u8(StepIdentify::CONFIGURED_LOGICAL_DRIVES, configured);
    if (configured != 0xFF)
        return configured;
    uint16_t extended = 0;
    data.littleEndian16(StepIdentify::EXTENDED_LOGICAL_UNIT_COUNT, extended);
    return extended;
}

void ReadArrayControllerInfo::publishFeaturePageSupport(Schema::ArrayController &controller,
                                                        const Reply &identify,
                                                        const Reply &featurePages,
                                                        bool featurePagesAvailable) {
    for (FeaturePageRoutine routine : FEATURE_PAGE_ROUTINES)
        routine(controller, identify, featurePages, featurePagesAvailable);
}

void ReadArrayControllerInfo::publishIdentifyControllerFields(Schema::ArrayController &controller,
                                                              const Reply &identify,
                                                              const Reply &featurePages,
                                                              bool featurePagesAvailable) {
    publishText(controller, StepIds::ATTR_NAME_LOGICAL_DRIVE_COUNT,
                std::to_string(unsigned(logicalDriveCount(identify))));
    const PhysicalDriveMap present = readPhysicalDriveMap<StructureMaps::DrivePresent>(
        controller, identify.data(), identify.size());
    publishText(controller, StepIds::ATTR_NAME_PHYSICAL_DRIVE_COUNT,
                std::to_string(present.setBitCount()));
    setFeatureFlags(controller, identify.data(), identify.size(), featurePages.data(),
                    featurePages.size(), featurePagesAvailable);
    publishStripeMaximum(controller, identify, StepIds::ATTR_NAME_RAID_01_STRIPE_SIZE,
                         STEP_MAXIMUM_RAID01_STRIPE);
    publishStripeMaximum(controller, identify, StepIds::ATTR_NAME_RAID_45_STRIPE_SIZE,
                         STEP_MAXIMUM_RAID45_STRIPE);
    publishStripeMaximum(controller, identify, StepIds::ATTR_NAME_RAID_6_STRIPE_SIZE,
                         STEP_MAXIMUM_RAID6_STRIPE);
    publishFlag(
        controller, StepIds::ATTR_NAME_MULTI_PATH_SUPPORTED,
        bit32(identify, StepIdentify::YET_MORE_CONTROLLER_FLAGS, STEP_MULTI_DOMAIN_SUPPORTED_BIT));
}

void ReadArrayControllerInfo::publishControllerParameters(Schema::ArrayController &controller,
                                                          const Reply &identify,
                                                          Core::OperationReturn &result) {
    if (!result.isSuccess())
        return;
    SenseControllerCommand<SenseControllerParametersTrait> parameters;
    if (!executeCommandAndPublishStatus(parameters, controller, result) || !result.isSuccess())
        return;
    const Reply reply = replyOf(parameters, STEP_PARAMETERS_SIZE);
    const Common::BoundedReader data = readerOf(reply);

    uint8_t policy[6] = {};
    data.copyOut(STEP_DRIVE_WRITE_CACHE_POLICY, sizeof(policy), policy, sizeof(policy));
    for (const char *const *name : DRIVE_WRITE_CACHE_POLICIES)
        publishText(controller, *name, decodeDriveWriteCachePolicy(*name, policy));
    publishBootVolume(controller, StepIds::ATTR_NAME_BOOT_VOLUME_PRIMARY, data,
                      STEP_PRIMARY_BOOT_LUN);
    publishBootVolume(controller, StepIds::ATTR_NAME_BOOT_VOLUME_SECONDARY, data,
                      STEP_SECONDARY_BOOT_LUN);
    // bConnectorModeFlags: bit 0 the controller changed port modes itself to
    // clear a conflict, bit 1 a conflict waits for the user.
    publishFlag(controller, StepIds::ATTR_NAME_PORT_MODE_CHANGED_WITHOUT_USER_INPUT,
                bit8(data, STEP_CONNECTOR_MODE_FLAGS, 0));
    publishFlag(controller, StepIds::ATTR_NAME_PORT_MODE_CONFLICT_USER_INPUT_REQUIRED,
                bit8(data, STEP_CONNECTOR_MODE_FLAGS, 1));

    const uint16_t logicalDrives = logicalDriveCount(identify);
    uint8_t rebuild = 0, expand = 0;
    data.u8(STEP_REBUILD_PRIORITY, rebuild);
    data.u8(STEP_EXPAND_PRIORITY, expand);
    const bool rapid =
        controller.hasAttributeValue(StepIds::ATTR_NAME_RAPID_REBUILD_SUPPORTED,
                                     StepIds::ATTR_VALUE_RAPID_REBUILD_SUPPORTED_TRUE);
    publishText(controller, StepIds::ATTR_NAME_REBUILD_PRIORITY,
                Schema::ArrayController::toRebuildPriorityValue(rapid, logicalDrives, rebuild));
    if (hasExpansionAbilityInfo(controller))
        publishText(controller, StepIds::ATTR_NAME_EXPAND_PRIORITY,
                    Schema::ArrayController::toExpandPriorityValue(logicalDrives, expand));

    // Elevator sort is on without logical drives and while the state byte
    // is 0.
    uint8_t elevator = 0;
    data.u8(STEP_ELEVATOR_STATE, elevator);
    publishText(controller, StepIds::ATTR_NAME_ELEVATOR_SORT,
                logicalDrives == 0 || elevator == 0 ? StepIds::ATTR_VALUE_ELEVATOR_SORT_ENABLED
                                                    : StepIds::ATTR_VALUE_ELEVATOR_SORT_DISABLED);
    controller.removeAttribute(StepIds::ATTR_NAME_EXPANDER_MINIMUM_SCAN_DURATION_SECONDS);
    controller.removeAttribute(StepIds::ATTR_NAME_EXPANDER_SCAN_TIMEOUT_SECONDS);
    if (!controller.hasAttributeValue(
            StepIds::ATTR_NAME_EXPANDER_MINIMUM_SPINUP_TIME_SUPPORTED,
            flagValue(StepIds::ATTR_NAME_EXPANDER_MINIMUM_SPINUP_TIME_SUPPORTED, true)))
        return;
    uint16_t spinup = 0, timeout = 0;
    data.littleEndian16(STEP_EXPANDER_SPINUP_MIN_DURATION, spinup);
    data.littleEndian16(STEP_SCAN_DEVICES_TIMEOUT, timeout);
    publishText(controller, StepIds::ATTR_NAME_EXPANDER_MINIMUM_SCAN_DURATION_SECONDS,
                std::to_string(unsigned(spinup)));
    publishText(controller, StepIds::ATTR_NAME_EXPANDER_SCAN_TIMEOUT_SECONDS,
                std::to_string(unsigned(timeout)));
}

} // namespace Operations
