#include "executecommand.h"

#include "attributesource.h"
#include "interfacekoralmod.h"
#include "safec.h"

#include <climits>

namespace CommandExecution {

namespace {

namespace Names = Interface::KORALMod::OperationReturn;

void publishText(Core::OperationReturn &result, const char *name, const std::string &text) {
    Core::AttributePublisher::publishAttribute(
        result, Core::AttributePair(std::string(name), Core::AttributeValue(text)), false);
}

void publishNumber(Core::OperationReturn &result, const char *name, uint32_t value,
                   bool asSigned = false) {
    publishText(result, name, statusNumberText(value, asSigned));
}

// The command's own status text when it has one, else the failure text.
std::string statusTextOf(const CommandStatus &command) {
    if (command.hasStatusText()) {
        const char *text = command.getStatusText();
        return text != nullptr ? std::string(text) : std::string();
    }
    return Names::ATTR_VALUE_STATUS_FAILURE;
}

// Publishes the status; an empty text would be dropped and leave the
// earlier success in place, so it becomes the failure text.
bool publishStatus(Core::OperationReturn &result, const std::string &text) {
    const std::string status = text.empty() ? std::string(Names::ATTR_VALUE_STATUS_FAILURE) : text;
    publishText(result, Names::ATTR_NAME_STATUS, status);
    return status == Names::ATTR_VALUE_STATUS_SUCCESS;
}

} // namespace

std::string statusNumberText(uint32_t value, bool asSigned) {
    char text[21] = {};
    if (asSigned) {
        // Two's complement reading of the 32 bits, without an
        // implementation-defined conversion.
        int32_t signedValue = value <= uint32_t(INT32_MAX) ? int32_t(value) : -int32_t(~value) - 1;
        sprintf_s(text, sizeof(text), "%d", signedValue);
    } else {
        sprintf_s(text, sizeof(text), "%u", value);
    }
    return std::string(text);
}

bool publishFailure(const SCSIStatus &command, Core::OperationReturn &result) {
    const uint32_t lowLevel = command.getLowLevelStatus();
    if (lowLevel != 0) {
        publishNumber(result, Names::ATTR_NAME_LOW_LEVEL_STATUS, lowLevel, true);
        return publishStatus(result, statusTextOf(command));
    }
    const uint16_t commandStatus = command.getCommandStatus();
    publishNumber(result, Names::ATTR_NAME_SCSI_COMMAND_STATUS, commandStatus);
    publishNumber(result, Names::ATTR_NAME_SCSI_STATUS, command.getScsiStatus());
    publishNumber(result, Names::ATTR_NAME_SCSI_SENSE_KEY, command.getSenseKey());
    publishNumber(result, Names::ATTR_NAME_SCSI_ASC, command.getASC());
    publishNumber(result, Names::ATTR_NAME_SCSI_ASCQ, command.getASCQ());
    // A failure that reports nothing matches the all-zero success row of the
    // status table; it is still a failure.
    const bool nothingReported = commandStatus == 0 && command.getScsiStatus() == 0 &&
                                 command.getSenseKey() == 0 && command.getASC() == 0 &&
                                 command.getASCQ() == 0;
    if (nothingReported)
        return publishStatus(result, Names::ATTR_VALUE_STATUS_FAILURE);
    return publishStatus(result, statusTextOf(command));
}

bool publishFailure(const CommandStatus &command, Core::OperationReturn &result) {
    const uint32_t lowLevel = command.getLowLevelStatus();
    if (lowLevel != 0) {
        publishNumber(result, Names::ATTR_NAME_LOW_LEVEL_STATUS, lowLevel, true);
    } else {
        publishNumber(result, Names::ATTR_NAME_SCSI_COMMAND_STATUS, command.getCommandStatus());
        publishNumber(result, Names::ATTR_NAME_NVME_COMMAND_STATUS, command.getDeviceStatus());
    }
    return publishStatus(result, statusTextOf(command));
}

} // namespace CommandExecution
