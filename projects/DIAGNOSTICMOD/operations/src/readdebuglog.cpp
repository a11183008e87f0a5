#include "readdebuglog.h"

#include "cachelogcmds.h"
#include "choiceargument.h"
#include "drivesanitize.h"
#include "executecommand.h"
#include "interfacediagnosticmod.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "owningdevice.h"
#include "readarraycontrollerinfo.h"
#include "schemaarraycontroller.h"
#include "sharedfilters.h"
#include "stringutils.h"
#include "transport.h"

#include <cstdint>
#include <new>
#include <string>

namespace Interface {
namespace DiagnosticMod {
namespace ArrayController {
INTERFACE_IDENTIFIER(ATTR_VALUE_LOG_TYPE_VIRTUALIZATION_STATS);
INTERFACE_IDENTIFIER(ATTR_VALUE_CLEAR_LOG_TRUE);
} // namespace ArrayController
} // namespace DiagnosticMod
} // namespace Interface

namespace {

namespace DebugLogIds = Interface::DiagnosticMod::ArrayController;
namespace DebugLogController = Interface::StorageMod::ArrayController;
namespace DebugLogResult = Interface::KORALMod::OperationReturn;

// The firmware families whose controllers keep the debug logs, in the order
// they are compared.
const char *const DEBUG_LOG_FAMILIES[] = {
    DebugLogController::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KARBISTO,
    DebugLogController::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_PASKIVO,
    "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_TULVANE",
    DebugLogController::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_JOSKAR,
    "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_OEM1",
    "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_SEVRANTH",
};

const uint32_t DEBUG_LOG_CLEAR = 2;

bool debugLogFamilyKnown(Core::Device &controller) {
    if (!controller.hasAttribute(DebugLogController::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY))
        return false;
    const std::string family =
        controller.getAttributeAsString(DebugLogController::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY);
    for (const char *known : DEBUG_LOG_FAMILIES)
        if (family == known)
            return true;
    return false;
}

// The log type code of the argument's value on this controller; 0 for a value
// that is unknown or whose support attribute is not true.
uint32_t debugLogTypeCode(const std::string &value, Core::Device &controller) {
    if (value == DebugLogIds::ATTR_VALUE_LOG_TYPE_LAST_CRASH_DUMP)
        return DEBUG_LOG_TYPE_LAST_CRASH_DUMP;
    if (value == DebugLogIds::ATTR_VALUE_LOG_TYPE_PAL_SHIM_LOG)
        return DEBUG_LOG_TYPE_PAL_SHIM_LOG;
    if (value == DebugLogIds::ATTR_VALUE_LOG_TYPE_VIRTUALIZATION_STATS)
        return controller.isAttributeTrue(
                   DebugLogController::ATTR_NAME_SMR_VIRTUALIZATION_SUPPORTED)
                   ? uint32_t(DEBUG_LOG_TYPE_VIRTUALIZATION_STATS)
                   : 0;
    if (value == DebugLogIds::ATTR_VALUE_LOG_TYPE_DEBUG_TOKEN)
        return controller.isAttributeTrue(DebugLogController::ATTR_NAME_DEBUG_TOKEN_SUPPORTED)
                   ? uint32_t(DEBUG_LOG_TYPE_DEBUG_TOKEN)
                   : 0;
    return 0;
}

void publishDebugLogText(Core::OperationReturn &result, const char *name, const std::string &text) {
    result.addAttribute(Core::AttributePair(name, Core::AttributeValue(text)));
}

// The clear argument: under the crash dump and the virtualization statistics.
Common::shared_ptr<Core::Capability> debugLogClearArgument() {
    Common::shared_ptr<Core::Capability> clear =
        Operations::newChoiceArgument(DebugLogIds::ATTR_NAME_CLEAR_LOG);
    Operations::addChoice(*clear, DebugLogIds::ATTR_VALUE_CLEAR_LOG_TRUE, false, false);
    Operations::addChoice(*clear, DebugLogIds::ATTR_VALUE_CLEAR_LOG_FALSE, true, false);
    return clear;
}

void addDebugLogType(Core::Capability &logType, const char *value, bool isDefault, bool withClear) {
    Common::shared_ptr<Core::Capability> instance(
        new CapabilityInstance(Core::AttributeValue(value), isDefault, false));
    if (withClear)
        instance->addCapability(debugLogClearArgument());
    logType.addCapability(instance);
}

class ReadDebugLogFilter : public Core::Filter {
public:
    Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
        Core::FilterReturn verdict;
        if (device.isNull() || !debugLogFamilyKnown(*device)) {
            publishUnavailableReason(verdict, Interface::KORALMod::UnavailableOperationReason::
                                                  ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
            return verdict;
        }
        return FilterOFAStatus(0).apply(device);
    }
};

} // namespace

namespace Operations {

ReadDebugLog::ReadDebugLog() : Core::DeviceOperation(0) {}

ReadDebugLog::~ReadDebugLog() {}

std::string ReadDebugLog::name() { return DebugLogIds::OPERATION_READ_DEBUG_LOG; }

int ReadDebugLog::type() { return TYPE_WRITE; }

Common::shared_ptr<Core::Filter> ReadDebugLog::pFilterImpl() const {
    return Common::shared_ptr<Core::Filter>(new ReadDebugLogFilter);
}

Common::shared_ptr<Core::Capability>
ReadDebugLog::pCapabilityImpl(Common::shared_ptr<Core::Device> device) {
    Common::shared_ptr<Core::Capability> root(new Core::Capability);
    Common::shared_ptr<Core::Capability> logType =
        newChoiceArgument(DebugLogIds::ATTR_NAME_LOG_TYPE);
    addDebugLogType(*logType, DebugLogIds::ATTR_VALUE_LOG_TYPE_LAST_CRASH_DUMP, true, true);
    addDebugLogType(*logType, DebugLogIds::ATTR_VALUE_LOG_TYPE_PAL_SHIM_LOG, false, false);
    if (!device.isNull() &&
        device->isAttributeTrue(DebugLogController::ATTR_NAME_SMR_VIRTUALIZATION_SUPPORTED))
        addDebugLogType(*logType, DebugLogIds::ATTR_VALUE_LOG_TYPE_VIRTUALIZATION_STATS, false,
                        true);
    if (!device.isNull() &&
        device->isAttributeTrue(DebugLogController::ATTR_NAME_DEBUG_TOKEN_SUPPORTED))
        addDebugLogType(*logType, DebugLogIds::ATTR_VALUE_LOG_TYPE_DEBUG_TOKEN, false, false);
    root->addCapability(logType);
    return root;
}

Core::OperationReturn ReadDebugLog::visit(Schema::ArrayController &device) {
    Core::OperationReturn result(DebugLogResult::ATTR_VALUE_STATUS_SUCCESS);
    if (!hasArgument(DebugLogIds::ATTR_NAME_LOG_TYPE)) {
        publishArgumentError(DebugLogResult::ATTR_VALUE_STATUS_ARGUMENT_MISSING,
                             DebugLogIds::ATTR_NAME_LOG_TYPE, result);
        return result;
    }
    const uint32_t code =
        debugLogTypeCode(getArgumentAsString(DebugLogIds::ATTR_NAME_LOG_TYPE), device);
    if (code == 0) {
        publishArgumentError(DebugLogResult::ATTR_VALUE_STATUS_ARGUMENT_INVALID,
                             DebugLogIds::ATTR_NAME_LOG_TYPE, result);
        return result;
    }

    BMICDevice &transport = device;
    const BmicCommandRunner publishing = [&transport, &result](BmicCommand &command) {
        return executeCommandAndPublishStatus(command, transport, result) && result.isSuccess();
    };
    DebugLogRead read;
    try {
        read = readDebugLog(transport, code, publishing);
    } catch (const std::bad_alloc &) {
        result = Core::OperationReturn(DebugLogResult::ATTR_VALUE_STATUS_FAILURE);
        return result;
    }
    if (!read.complete())
        return result;

    publishDebugLogText(result, DebugLogIds::ATTR_NAME_DEBUG_LOG_SIZE,
                        std::to_string(unsigned(read.log.size())));
    if (read.log.empty())
        return result;
    if (code == DEBUG_LOG_TYPE_DEBUG_TOKEN)
        publishDebugLogText(result, DebugLogIds::ATTR_NAME_DEBUG_TOKEN,
                            bytesToHexString(read.log.data(), read.log.size(), ""));
    else
        publishDebugLogText(result, DebugLogIds::ATTR_NAME_DEBUG_LOG_TEXT,
                            std::string(read.log.begin(), read.log.end()));

    if (hasArgumentValue(DebugLogIds::ATTR_NAME_CLEAR_LOG,
                         DebugLogIds::ATTR_VALUE_CLEAR_LOG_TRUE)) {
        unsigned char reply[DEBUG_LOG_SIZE_QUERY_LENGTH] = {};
        SenseDebugLogInfo clear(code, DEBUG_LOG_CLEAR, 0, reply, sizeof(reply));
        executeCommandAndPublishStatus(clear, transport, result);
    }
    return result;
}

} // namespace Operations
