// The controller's operating parameters (CONTROLLER_PARAMETERS, 0x64) in the
// controller's diagnostic data: the dump, then fifteen members in words.
#include "readdevicediagnosticinfo.h"

#include "boundedreader.h"
#include "controllerinfocmds.h"
#include "controllerparametersidentifiers.h"
#include "interfacediagnosticmod.h"
#include "logicaldrivediagnostic.h"
#include "readarraycontrollerinfo.h"
#include "schemaarraycontroller.h"
#include "schemasensefeature.h"

#include <cstdio>
#include <string>

namespace {

namespace ParametersTree = Interface::DiagnosticMod::AttributeComposite;
namespace ParametersDiag = Interface::DiagnosticMod::ArrayController;
namespace ParametersStorage = Interface::StorageMod::ArrayController;
using LogicalDriveDiagnostic::annotateFlagBits;
using LogicalDriveDiagnostic::FlagBit;
using LogicalDriveDiagnostic::replyByte;
using LogicalDriveDiagnostic::replyWord;
using Operations::ReadDeviceDiagnosticInfo;

// The members, by their reply offsets.
enum : size_t {
    PARAMETERS_CONFIGURATION_FLAGS = 5,
    PARAMETERS_ELEVATOR_STATE = 10,
    PARAMETERS_FORCED_TRANSFER_MODE = 12,
    PARAMETERS_FORCED_TRANSFER_WIDTH = 13,
    PARAMETERS_REBUILD_PRIORITY = 14,
    PARAMETERS_EXPAND_PRIORITY = 15,
    PARAMETERS_DRIVE_SLAMMING = 121,
    PARAMETERS_PATH_SELECTION = 122,
    PARAMETERS_DRIVE_CONFIGURATION_FLAGS = 125,
    PARAMETERS_MORE_NVRAM_FLAGS = 200,
    PARAMETERS_CONNECTOR_MODE_FLAGS = 278,
    PARAMETERS_SANITIZE_POLICY = 279,
    PARAMETERS_SPINUP_DURATION = 286,
    PARAMETERS_SCAN_TIMEOUT = 288,
    IDENTIFY_CONFIGURED_LOGICAL_DRIVES = 0,
    IDENTIFY_EXTENDED_LOGICAL_UNIT_COUNT = 154,
};
// Bit 14 of dwMoreNVRAMFlags, and the driver event notification support
// bit of page 0x0E/5 that gates it.
const uint8_t MORE_NVRAM_NOTIFY_DRIVER_BIT = 14;
const uint8_t NOTIFY_DRIVER_SUPPORTED_MASK = 0x02;

// The configured logical drives of the identify reply: byte 0, or the
// extended count when byte 0 is 255. A reply that delivered nothing counts 0.
uint16_t configuredLogicalDrives(const Common::BoundedReader &identify) {
    const uint8_t count = replyByte(identify, IDENTIFY_CONFIGURED_LOGICAL_DRIVES);
    return count == 255 ? replyWord(identify, IDENTIFY_EXTENDED_LOGICAL_UNIT_COUNT) : count;
}

// Whether the controller declares driver event notification: bit 1 of the
// first data byte of page 0x0E/5, within the page's own length.
bool notifiesDriverOnEvent(const unsigned char *pages, size_t size) {
    Common::BoundedReader entry;
    if (!findFeaturePageEntry(pages, size, 0x0E, 0x05, entry))
        return false;
    uint8_t flags = 0;
    return entry.u8(4, flags) && (flags & NOTIFY_DRIVER_SUPPORTED_MASK) != 0;
}

void annotateParameterValue(const Core::AttributeCompositePtr &structure, const char *member,
                            const char *attribute, const std::string &value, const char *severity) {
    ReadDeviceDiagnosticInfo::annotateMemberValue(
        ReadDeviceDiagnosticInfo::findMember(structure, member), attribute,
        Core::AttributeValue(value), severity);
}

std::string decimalText(uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof(text), "%u", unsigned(value));
    return text;
}

} // namespace

namespace Operations {

// Identify (for the logical-drive count and the feature-page gate), then the
// parameters: a failed parameters command is recorded and ends the decoder.
void ReadDeviceDiagnosticInfo::decodeControllerParameters(Schema::ArrayController &controller,
                                                          BMICDevice &transport,
                                                          Core::AttributeCompositePtr node) {
    const char *const name = "CONTROLLER_PARAMETERS";
    SenseControllerCommand<IdentifyControllerTrait> identify;
    identify.execute(transport);
    const Common::BoundedReader identifyReply(identify.buffer(), identify.bufferSize());
    const uint16_t logicalDrives = configuredLogicalDrives(identifyReply);

    SenseControllerCommand<SenseControllerParametersTrait> parameters;
    if (!parameters.execute(transport)) {
        publishCommandError(parameters, name, node, nullptr);
        return;
    }
    Core::AttributeCompositePtr structure = appendStructureNode(node, name, nullptr);
    decodeStructure(name, parameters.buffer(), parameters.bufferSize(), structure,
                    controller.GetSharedThis());

    bool notifyDriverGate = false;
    if (supportsSenseFeaturePages(identify.buffer(), identify.bufferSize())) {
        GetSenseFeaturePages pages;
        if (pages.execute(transport))
            notifyDriverGate = notifiesDriverOnEvent(pages.buffer(), pages.bufferSize());
    }

    const Common::BoundedReader reply(parameters.buffer(), parameters.bufferSize());
    const char *const informational = ParametersTree::ATTR_VALUE_STATUS_INFORMATIONAL;
    const char *const warning = ParametersTree::ATTR_VALUE_STATUS_WARNING;

    const FlagBit configuration[] = {
        {2,
         ParametersDiag::
             ATTR_VALUE_CONTROLLER_CONFIGURATION_FLAG_INCONSISTENCY_REPAIR_POLICY_ENABLED,
         ParametersDiag::
             ATTR_VALUE_CONTROLLER_CONFIGURATION_FLAG_INCONSISTENCY_REPAIR_POLICY_DISABLED,
         nullptr, nullptr},
        {3,
         ParametersDiag::
             ATTR_VALUE_CONTROLLER_CONFIGURATION_FLAG_DEGRADED_PERFORMANCE_OPTIMIZATION_ENABLED,
         ParametersDiag::
             ATTR_VALUE_CONTROLLER_CONFIGURATION_FLAG_DEGRADED_PERFORMANCE_OPTIMIZATION_DISABLED,
         nullptr, nullptr},
    };
    annotateFlagBits(structure, "bControllerConfigurationFlags",
                     replyByte(reply, PARAMETERS_CONFIGURATION_FLAGS),
                     ParametersDiag::ATTR_NAME_CONTROLLER_CONFIGURATION_FLAG, configuration, 2);

    // Elevator sort shows enabled without logical drives, whatever the byte.
    annotateParameterValue(structure, "bElevatorState", ParametersStorage::ATTR_NAME_ELEVATOR_SORT,
                           logicalDrives == 0 || replyByte(reply, PARAMETERS_ELEVATOR_STATE) == 0
                               ? ParametersStorage::ATTR_VALUE_ELEVATOR_SORT_ENABLED
                               : ParametersStorage::ATTR_VALUE_ELEVATOR_SORT_DISABLED,
                           nullptr);

    const uint8_t mode = replyByte(reply, PARAMETERS_FORCED_TRANSFER_MODE);
    annotateParameterValue(structure, "bForcedTransferMode",
                           ParametersStorage::ATTR_NAME_FORCED_TRANSFER_MODE,
                           Schema::ArrayController::toForcedTransferModeValue(mode),
                           mode == 0 || mode == 2 ? nullptr : informational);
    const uint8_t width = replyByte(reply, PARAMETERS_FORCED_TRANSFER_WIDTH);
    annotateParameterValue(structure, "bForcedTransferWidth",
                           ParametersStorage::ATTR_NAME_FORCED_TRANSFER_WIDTH,
                           Schema::ArrayController::toForcedTransferWidthValue(width),
                           width == 0 ? nullptr : informational);

    const bool rapidRebuild =
        controller.hasAttributeValue(ParametersStorage::ATTR_NAME_RAPID_REBUILD_SUPPORTED,
                                     ParametersStorage::ATTR_VALUE_RAPID_REBUILD_SUPPORTED_TRUE);
    annotateParameterValue(
        structure, "bRebuildPriority", ParametersStorage::ATTR_NAME_REBUILD_PRIORITY,
        Schema::ArrayController::toRebuildPriorityValue(
            rapidRebuild, logicalDrives, replyByte(reply, PARAMETERS_REBUILD_PRIORITY)),
        nullptr);
    annotateParameterValue(structure, "bExpandPriority",
                           ParametersStorage::ATTR_NAME_EXPAND_PRIORITY,
                           Schema::ArrayController::toExpandPriorityValue(
                               logicalDrives, replyByte(reply, PARAMETERS_EXPAND_PRIORITY)),
                           nullptr);

    const FlagBit slamming[] = {{0, ParametersDiag::ATTR_VALUE_AUTOMATIC_DRIVE_SLAMMING_ENABLED,
                                 ParametersDiag::ATTR_VALUE_AUTOMATIC_DRIVE_SLAMMING_DISABLED,
                                 warning, nullptr}};
    annotateFlagBits(structure, "bAutomaticDriveSlamming",
                     replyByte(reply, PARAMETERS_DRIVE_SLAMMING),
                     ParametersDiag::ATTR_NAME_AUTOMATIC_DRIVE_SLAMMING, slamming, 1);

    annotateParameterValue(structure, "bDevicePathSelectionMethod",
                           ParametersStorage::ATTR_NAME_DEVICE_PATH_SELECTION_METHOD,
                           Schema::ArrayController::toDevicePathSelectionMethodValue(
                               replyByte(reply, PARAMETERS_PATH_SELECTION)),
                           nullptr);

    // Bits 2 and 3 set mean the skipping is disabled.
    const FlagBit driveConfiguration[] = {
        {0, ParametersDiag::ATTR_VALUE_DRIVE_CONFIGURATION_FLAG_DRIVE_WRITE_CACHE_ENABLED,
         ParametersDiag::ATTR_VALUE_DRIVE_CONFIGURATION_FLAG_DRIVE_WRITE_CACHE_DISABLED, warning,
         nullptr},
        {1, ParametersDiag::ATTR_VALUE_DRIVE_CONFIGURATION_FLAG_NESKO_POST_PROMPT_DISABLED, nullptr,
         nullptr, nullptr},
        {2,
         ParametersDiag::
             ATTR_VALUE_DRIVE_CONFIGURATION_FLAG_SKIP_NEVER_ACCESSED_REGIONS_DURING_EXPANSION_DISABLED,
         ParametersDiag::
             ATTR_VALUE_DRIVE_CONFIGURATION_FLAG_SKIP_NEVER_ACCESSED_REGIONS_DURING_EXPANSION_ENABLED,
         nullptr, nullptr},
        {3,
         ParametersDiag::
             ATTR_VALUE_DRIVE_CONFIGURATION_FLAG_SKIP_NEVER_ACCESSED_REGIONS_DURING_REBUILD_DISABLED,
         ParametersDiag::
             ATTR_VALUE_DRIVE_CONFIGURATION_FLAG_SKIP_NEVER_ACCESSED_REGIONS_DURING_REBUILD_ENABLED,
         nullptr, nullptr},
        {4,
         ParametersDiag::
             ATTR_VALUE_DRIVE_CONFIGURATION_FLAG_SKIPPING_READ_BUT_NEVER_WRITTEN_REGIONS,
         nullptr, nullptr, nullptr},
        {5,
         ParametersDiag::
             ATTR_VALUE_DRIVE_CONFIGURATION_FLAG_DISABLE_FIRMWARE_ENABLEMENT_OF_DRIVE_WRITE_CACHE,
         nullptr, nullptr, nullptr},
    };
    annotateFlagBits(structure, "bDriveConfigurationFlags",
                     replyByte(reply, PARAMETERS_DRIVE_CONFIGURATION_FLAGS),
                     ParametersDiag::ATTR_NAME_DRIVE_CONFIGURATION_FLAG, driveConfiguration, 6);

    // Looked up first, then gated by the controller's own support statement.
    Core::AttributeCompositePtr moreNvram = findMember(structure, "dwMoreNVRAMFlags");
    if (notifyDriverGate) {
        uint32_t flags = 0;
        reply.littleEndian32(PARAMETERS_MORE_NVRAM_FLAGS, flags);
        annotateMemberBit(
            moreNvram, MORE_NVRAM_NOTIFY_DRIVER_BIT, ParametersDiag::ATTR_NAME_MORE_NVRAM_FLAGS,
            (flags & (1u << MORE_NVRAM_NOTIFY_DRIVER_BIT)) != 0
                ? ParametersDiag::ATTR_VALUE_MORE_NVRAM_FLAGS_NOTIFY_DRIVER_FLAG_ENABLED
                : ParametersDiag::ATTR_VALUE_MORE_NVRAM_FLAGS_NOTIFY_DRIVER_FLAG_DISABLED,
            nullptr);
    }

    const FlagBit connectorModes[] = {
        {0, ParametersDiag::ATTR_VALUE_PORT_MODE_FLAGS_PORT_MODE_CHANGED_WITHOUT_USER_INPUT,
         nullptr, informational, nullptr},
        {1, ParametersDiag::ATTR_VALUE_PORT_MODE_FLAGS_PORT_MODE_CONFLICT_USER_INPUT_REQUIRED,
         nullptr, ParametersTree::ATTR_VALUE_STATUS_CRITICAL, nullptr},
    };
    annotateFlagBits(structure, "bConnectorModeFlags",
                     replyByte(reply, PARAMETERS_CONNECTOR_MODE_FLAGS),
                     ParametersDiag::ATTR_NAME_PORT_MODE_FLAGS, connectorModes, 2);

    // Two flag sets share the byte: the locks in force, then those pending.
    const uint8_t sanitize = replyByte(reply, PARAMETERS_SANITIZE_POLICY);
    const FlagBit locks[] = {
        {0, ParametersDiag::ATTR_VALUE_SANITIZE_LOCK_FREEZE_MODE_ENABLED, nullptr, nullptr,
         nullptr},
        {1, ParametersDiag::ATTR_VALUE_SANITIZE_LOCK_ANTIFREEZE_MODE_ENABLED, nullptr, nullptr,
         nullptr},
    };
    annotateFlagBits(structure, "bSanitizePolicy", sanitize,
                     ParametersDiag::ATTR_NAME_SANITIZE_LOCK, locks, 2);
    const FlagBit pendingLocks[] = {
        {4, ParametersDiag::ATTR_VALUE_PENDING_SANITIZE_LOCK_FREEZE_MODE_PENDING, nullptr, nullptr,
         nullptr},
        {5, ParametersDiag::ATTR_VALUE_PENDING_SANITIZE_LOCK_ANTIFREEZE_MODE_PENDING, nullptr,
         nullptr, nullptr},
    };
    annotateFlagBits(structure, "bSanitizePolicy", sanitize,
                     ParametersDiag::ATTR_NAME_PENDING_SANITIZE_LOCK, pendingLocks, 2);

    annotateDriveWriteCachePolicy(structure, parameters.buffer(), parameters.bufferSize());

    if (!controller.hasAttributeValue(
            ParametersStorage::ATTR_NAME_EXPANDER_MINIMUM_SPINUP_TIME_SUPPORTED,
            flagValue(ParametersStorage::ATTR_NAME_EXPANDER_MINIMUM_SPINUP_TIME_SUPPORTED, true)))
        return;
    annotateParameterValue(structure, "wExpanderSpinupMinDuration",
                           ParametersStorage::ATTR_NAME_EXPANDER_MINIMUM_SCAN_DURATION_SECONDS,
                           decimalText(replyWord(reply, PARAMETERS_SPINUP_DURATION)), nullptr);
    annotateParameterValue(structure, "wScanDevicesTimeOutPeriod",
                           ParametersStorage::ATTR_NAME_EXPANDER_SCAN_TIMEOUT_SECONDS,
                           decimalText(replyWord(reply, PARAMETERS_SCAN_TIMEOUT)), nullptr);
}

} // namespace Operations
