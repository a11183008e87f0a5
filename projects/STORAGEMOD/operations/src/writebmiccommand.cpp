#include "writebmiccommand.h"

#include "executecommand.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "owningdevice.h"
#include "storageoperationnames.h"
#include "transport.h"

namespace {

namespace KM = Interface::KORALMod;
namespace SM = Interface::StorageMod;
using Interface::SysMod::Command::BMICRequest;

} // namespace

namespace Operations {

Core::FilterReturn controllerCommandFilter(const Common::shared_ptr<Core::Device> &device) {
    return PassThrough::transportFilter<BMICDevice>(
        device, PassThrough::GUARD_UP, 0,
        SM::UnavailableOperationReason::ATTR_VALUE_UNAVAILABLE_REASON_NOT_A_BMIC_DEVICE);
}

WriteBMICCommand::WriteBMICCommand()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION) {}

WriteBMICCommand::~WriteBMICCommand() {}

std::string WriteBMICCommand::name() { return SM::Device::OPERATION_WRITE_BMIC_COMMAND; }

int WriteBMICCommand::type() { return TYPE_WRITE; }

Common::shared_ptr<Core::Filter> WriteBMICCommand::pFilterImpl() const {
    class WriteBMICCommandFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            return controllerCommandFilter(device);
        }
    };
    return Common::shared_ptr<Core::Filter>(new WriteBMICCommandFilter);
}

Core::OperationReturn WriteBMICCommand::visit(Core::Device &device) {
    Core::OperationReturn result(KM::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
    BMICDevice *transport = dynamic_cast<BMICDevice *>(&device);
    if (transport == nullptr) {
        result =
            Core::OperationReturn(KM::OperationReturn::ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE);
        return result;
    }
    if (hasArgument(SM::Device::ATTR_NAME_BMIC_COMMAND)) {
        BmicCommand *command =
            PassThrough::pointerArgument<BmicCommand>(*this, SM::Device::ATTR_NAME_BMIC_COMMAND);
        if (command == nullptr)
            publishArgumentError(KM::OperationReturn::ATTR_VALUE_STATUS_ARGUMENT_INVALID,
                                 SM::Device::ATTR_NAME_BMIC_COMMAND, result);
        else
            executeCommandAndPublishStatus(*command, *transport, result);
        return result;
    }
    if (hasArgument(SM::Device::ATTR_NAME_BMIC_REQUEST)) {
        BMICRequest *record =
            PassThrough::pointerArgument<BMICRequest>(*this, SM::Device::ATTR_NAME_BMIC_REQUEST);
        if (record == nullptr) {
            publishArgumentError(KM::OperationReturn::ATTR_VALUE_STATUS_ARGUMENT_INVALID,
                                 SM::Device::ATTR_NAME_BMIC_REQUEST, result);
            return result;
        }
        PassThrough::RecordBMICCommand command(record);
        executeCommandAndPublishStatus(command, *transport, result);
        return result;
    }
    publishArgumentError(KM::OperationReturn::ATTR_VALUE_STATUS_ARGUMENT_INVALID,
                         SM::Device::ATTR_NAME_BMIC_COMMAND, result);
    return result;
}

} // namespace Operations
