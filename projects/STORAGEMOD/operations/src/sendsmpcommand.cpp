/*
 * Sends an SMP command supplied by the caller to a SAS expander. The filter offers the operation
 * only for SCSI devices that report themselves as SMP-capable expanders, and visit does the
 * sending. As input it takes either a request record, copied into a temporary command, or a ready
 * command object, executed in place. Both ways report the outcome through publishSendVerdict.
 */
#include "sendsmpcommand.h"

#include "checked.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "owningdevice.h"
#include "schemaexpander.h"
#include "scsicmds.h"
#include "storageoperationnames.h"
#include "transport.h"

namespace {

namespace KM = Interface::KORALMod;
namespace SM = Interface::StorageMod;
using Interface::SysMod::Command::SMPRequest;

// Holds no pointer to the caller's record, so visit has to copy the answer back itself.
class PrivateSMPCommand : public SMPCommand {
public:
    ~PrivateSMPCommand() override {}
};

} // namespace

namespace Operations {

SendSMPCommand::SendSMPCommand() : Core::DeviceOperation(0) {}

SendSMPCommand::~SendSMPCommand() {}

std::string SendSMPCommand::name() { return SM::Device::OPERATION_SEND_SMP_COMMAND; }

int SendSMPCommand::type() { return TYPE_READ; }

Common::shared_ptr<Core::Filter> SendSMPCommand::pFilterImpl() const {
    class SendSMPCommandFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            // The transport test stands also after the guard refused: its
            // reason replaces the guard's (the comment stays).
            Core::FilterReturn verdict =
                PassThrough::activationGuard(device, PassThrough::GUARD_DOWN, 1);
            SCSIDevice *transport =
                device.isNull() ? nullptr : dynamic_cast<SCSIDevice *>(device.get());
            // The order of the tests matters: the null check on transport must come before the
            // call through it.
            if (!verdict.available || transport == nullptr || !transport->isSMPCapableExpander())
                publishUnavailableReason(
                    verdict,
                    KM::UnavailableOperationReason::ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
            return verdict;
        }
    };
    return Common::shared_ptr<Core::Filter>(new SendSMPCommandFilter);
}

// Like the filter, it leaves the caller's objects in the caller's ownership. If both arguments are
// present, the request record is used and the command object is not looked at.
Core::OperationReturn SendSMPCommand::visit(Schema::Expander &expander) {
    Core::OperationReturn result(KM::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
    // An expander converts to its SCSI transport implicitly, so no cast that could fail is needed.
    SCSIDevice &transport = expander;
    if (hasArgument(SM::Device::ATTR_NAME_SMP_REQUEST)) {
        SMPRequest *record =
            PassThrough::pointerArgument<SMPRequest>(*this, SM::Device::ATTR_NAME_SMP_REQUEST);
        // Present but without a usable pointer: invalid, in contrast to the missing argument
        // reported further down.
        if (record == nullptr) {
            publishArgumentError(KM::OperationReturn::ATTR_VALUE_STATUS_ARGUMENT_INVALID,
                                 SM::Device::ATTR_NAME_SMP_REQUEST, result);
            return result;
        }
        PrivateSMPCommand command;
        Common::checkedMemcpy(command.request(), sizeof(SMPRequest), record, sizeof(SMPRequest));
        const bool sent = command.execute(transport);
        // Only these four response header fields go back into the record; its other members keep
        // the caller's values. The copy is made whether or not the send succeeded, so the verdict
        // must be consulted before the fields are trusted.
        const SMPRequest &answered = *command.request();
        record->frameType = answered.frameType;
        record->function = answered.function;
        record->functionResult = answered.functionResult;
        record->responseByte3 = answered.responseByte3;
        PassThrough::publishSendVerdict(sent, result);
        return result;
    }
    if (!hasArgument(SM::Device::ATTR_NAME_SMP_COMMAND)) {
        publishArgumentError(KM::OperationReturn::ATTR_VALUE_STATUS_ARGUMENT_MISSING,
                             SM::Device::ATTR_NAME_SMP_COMMAND, result);
        return result;
    }
    SMPCommand *command =
        PassThrough::pointerArgument<SMPCommand>(*this, SM::Device::ATTR_NAME_SMP_COMMAND);
    if (command == nullptr) {
        publishArgumentError(KM::OperationReturn::ATTR_VALUE_STATUS_ARGUMENT_INVALID,
                             SM::Device::ATTR_NAME_SMP_COMMAND, result);
        return result;
    }
    // The answer stays in the caller's command object, so nothing is copied back.
    PassThrough::publishSendVerdict(command->execute(transport), result);
    return result;
}

} // namespace Operations
