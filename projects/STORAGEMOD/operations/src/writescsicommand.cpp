#include "writescsicommand.h"

#include "executecommand.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "owningdevice.h"
#include "storageoperationnames.h"
#include "transport.h"

namespace {

namespace KM = Interface::KORALMod;
namespace SM = Interface::StorageMod;
using Interface::SysMod::Command::SCSIRequest;

} // namespace

namespace Operations {

WriteSCSICommand::WriteSCSICommand()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION) {}

WriteSCSICommand::~WriteSCSICommand() {}

std::string WriteSCSICommand::name() { return SM::Device::OPERATION_WRITE_SCSI_COMMAND; }

int WriteSCSICommand::type() { return TYPE_WRITE; }

Common::shared_ptr<Core::Filter> WriteSCSICommand::pFilterImpl() const {
    class WriteSCSICommandFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            return PassThrough::transportFilter<SCSIDevice>(
                device, PassThrough::GUARD_DOWN, 1,
                SM::UnavailableOperationReason::ATTR_VALUE_UNAVAILABLE_REASON_NOT_A_SCSI_DEVICE);
        }
    };
    return Common::shared_ptr<Core::Filter>(new WriteSCSICommandFilter);
}

Core::OperationReturn WriteSCSICommand::visit(Core::Device &device) {
    Core::OperationReturn result(KM::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
    SCSIDevice *transport = dynamic_cast<SCSIDevice *>(&device);
    if (transport == nullptr) {
        result =
            Core::OperationReturn(KM::OperationReturn::ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE);
        return result;
    }
    if (hasArgument(SM::Device::ATTR_NAME_SCSI_REQUEST)) {
        SCSIRequest *record =
            PassThrough::pointerArgument<SCSIRequest>(*this, SM::Device::ATTR_NAME_SCSI_REQUEST);
        if (record == nullptr) {
            publishArgumentError(KM::OperationReturn::ATTR_VALUE_STATUS_ARGUMENT_INVALID,
                                 SM::Device::ATTR_NAME_SCSI_REQUEST, result);
            return result;
        }
        PassThrough::RecordSCSICommand command(record, false);
        executeCommandAndPublishStatus(command, *transport, result);
        return result;
    }
    if (!hasArgument(SM::Device::ATTR_NAME_SCSI_COMMAND)) {
        publishArgumentError(KM::OperationReturn::ATTR_VALUE_STATUS_ARGUMENT_MISSING,
                             SM::Device::ATTR_NAME_SCSI_COMMAND, result);
        return result;
    }
    ScsiCommand *command =
        PassThrough::pointerArgument<ScsiCommand>(*this, SM::Device::ATTR_NAME_SCSI_COMMAND);
    if (command == nullptr) {
        publishArgumentError(KM::OperationReturn::ATTR_VALUE_STATUS_ARGUMENT_INVALID,
                             SM::Device::ATTR_NAME_SCSI_COMMAND, result);
        return result;
    }
    executeCommandAndPublishStatus(*command, *transport, result);
    return result;
}

} // namespace Operations
