#include "writerecovercachemodule.h"

#include "controllercommand.h"
#include "diagnosticoperationsupport.h"
#include "executecommand.h"
#include "interfacediagnosticmod.h"
#include "interfacekoralmod.h"
#include "schemaarraycontroller.h"
#include "sharedfilters.h"

namespace {

const char RECOVER_CACHE_ALLOWED[] = "ATTR_NAME_FIRMWARE_ALLOWS_RECOVER_CACHE_MODULE";
const char RECOVER_CACHE_ALLOWED_TRUE[] = "ATTR_VALUE_FIRMWARE_ALLOWS_RECOVER_CACHE_MODULE_TRUE";

class WriteRecoverCacheModuleFilter : public Core::Filter {
public:
    Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
        Core::FilterReturn verdict = Operations::DiagnosticSupport::ofaVerdict(device, 1);
        if (!verdict.available)
            return verdict;
        if (device.isNull() ||
            !device->hasAttributeValue(RECOVER_CACHE_ALLOWED, RECOVER_CACHE_ALLOWED_TRUE))
            publishUnavailableReason(verdict, Interface::KORALMod::UnavailableOperationReason::
                                                  ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
        return verdict;
    }
};

} // namespace

namespace Operations {

WriteRecoverCacheModule::WriteRecoverCacheModule()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION) {}

WriteRecoverCacheModule::~WriteRecoverCacheModule() {}

std::string WriteRecoverCacheModule::name() {
    return Interface::DiagnosticMod::ArrayController::OPERATION_WRITE_RECOVER_CACHE_MODULE;
}

int WriteRecoverCacheModule::type() { return TYPE_WRITE; }

Common::shared_ptr<Core::Filter> WriteRecoverCacheModule::pFilterImpl() const {
    return Common::shared_ptr<Core::Filter>(new WriteRecoverCacheModuleFilter());
}

Core::OperationReturn WriteRecoverCacheModule::visit(Schema::ArrayController &controller) {
    Core::OperationReturn result(Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
    NoTransferControllerCommand<RecoverCacheModuleTrait> recover;
    executeCommandAndPublishStatus(recover, controller, result);
    return result;
}

} // namespace Operations
