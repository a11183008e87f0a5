/*
 * Sends an ATA command supplied by the caller to a SATA drive. The filter decides whether the
 * operation is offered for a device, and visit does the sending. The command arrives by pointer in
 * one of two forms: a request record, which is copied into a temporary command and back, or a
 * ready command object, which is executed in place. Both forms end in publishExecuted, which adds
 * the send verdict and the returned registers to the result.
 */
#include "sendatacommand.h"

#include "atacmds.h"
#include "checked.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "owningdevice.h"
#include "passthrough.h"
#include "requestrecords.h"
#include "schemaphysicaldrive.h"
#include "sharedfilters.h"
#include "storageoperationnames.h"
#include "transport.h"

namespace Interface {
namespace StorageMod {
namespace Device {
const char *ATTR_NAME_ATA_REQUEST = "ATTR_NAME_ATA_REQUEST";
const char *ATTR_NAME_ATA_COMMAND = "ATTR_NAME_ATA_COMMAND";
} // namespace Device
namespace UnavailableOperationReason {
const char *ATTR_VALUE_UNAVAILABLE_REASON_NOT_AN_ATA_DEVICE =
    "ATTR_VALUE_UNAVAILABLE_REASON_NOT_AN_ATA_DEVICE";
} // namespace UnavailableOperationReason
} // namespace StorageMod
} // namespace Interface

namespace {

namespace KM = Interface::KORALMod;
namespace SM = Interface::StorageMod;
using Interface::SysMod::Command::ATARequest;

// A command built from a caller's request record; after a successful send it
// copies its whole request block back into that record.
class PrivateATACommand : public ATACommand {
public:
    // Keeps only the pointer. The record belongs to the caller and must outlive the command,
    // because complete writes through it.
    explicit PrivateATACommand(ATARequest *record) : m_record(record) {}
    ~PrivateATACommand() override {}

protected:
    // The whole block is overwritten, inputs included, so the caller finds the request as it was
    // sent together with what came back.
    void complete() override {
        Common::checkedMemcpy(m_record, sizeof(ATARequest), &m_request, sizeof(ATARequest));
    }

private:
    ATARequest *m_record;
};

// The registers are added whether or not the send succeeded, so a caller can examine a command
// that failed.
void publishExecuted(const ATACommand &command, bool sent, Core::OperationReturn &result) {
    PassThrough::publishSendVerdict(sent, result);
    result.addAttribute(Core::AttributePair(KM::OperationReturn::ATTR_NAME_ATA_RESULT_REGISTERS,
                                            Core::AttributeValue(command.returnedRegistersText())));
}

} // namespace

namespace Operations {

SendATACommand::SendATACommand() : Core::DeviceOperation(0) {}

SendATACommand::~SendATACommand() {}

std::string SendATACommand::name() { return SM::Device::OPERATION_SEND_ATA_COMMAND; }

int SendATACommand::type() { return TYPE_READ; }

// Three conditions are tested in turn: an ATA transport that passes the guard, a physical drive
// type, and the SATA protocol. A device that fails one keeps the reason set at that point, as the
// first two return at once.
Common::shared_ptr<Core::Filter> SendATACommand::pFilterImpl() const {
    class SendATACommandFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            Core::FilterReturn verdict = PassThrough::transportFilter<ATADevice>(
                device, PassThrough::GUARD_DOWN, 1,
                SM::UnavailableOperationReason::ATTR_VALUE_UNAVAILABLE_REASON_NOT_AN_ATA_DEVICE);
            if (!verdict.available)
                return verdict;
            // Either of the two drive types is enough; the device is refused only when it has
            // neither.
            if (!device->hasAttributeValue(KM::Device::ATTR_NAME_TYPE,
                                           SM::PhysicalDrive::ATTR_VALUE_TYPE_PHYSICAL_DRIVE) &&
                !device->hasAttributeValue(KM::Device::ATTR_NAME_TYPE,
                                           SM::NonZentaArrayPhysicalDrive::
                                               ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE)) {
                publishUnavailableReason(
                    verdict,
                    KM::UnavailableOperationReason::ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
                return verdict;
            }
            // Having the ATA transport class is not sufficient. The protocol attribute must
            // already have been published on the device, or the operation stays unavailable.
            if (!device->hasAttributeValue(SM::PhysicalDrive::ATTR_NAME_PROTOCOL,
                                           SM::PhysicalDrive::ATTR_VALUE_PROTOCOL_SATA))
                publishUnavailableReason(
                    verdict,
                    KM::UnavailableOperationReason::ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
            return verdict;
        }
    };
    return Common::shared_ptr<Core::Filter>(new SendATACommandFilter);
}

// Reports every failure through the returned result, which starts as success. When both arguments
// are given, the request record is used and the command object is ignored.
Core::OperationReturn SendATACommand::visit(Core::Device &device) {
    Core::OperationReturn result(KM::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
    ATADevice *transport = dynamic_cast<ATADevice *>(&device);
    // Tested again here, since a reference to a plain Device does not guarantee an ATA transport.
    if (transport == nullptr) {
        result = Core::OperationReturn(KM::OperationReturn::ATTR_VALUE_STATUS_NOT_SUPPORTED);
        return result;
    }
    if (hasArgument(SM::Device::ATTR_NAME_ATA_REQUEST)) {
        ATARequest *record =
            PassThrough::pointerArgument<ATARequest>(*this, SM::Device::ATTR_NAME_ATA_REQUEST);
        // The argument is present but yields no usable pointer, which is reported as invalid and
        // not as missing.
        if (record == nullptr) {
            publishArgumentError(KM::OperationReturn::ATTR_VALUE_STATUS_ARGUMENT_INVALID,
                                 SM::Device::ATTR_NAME_ATA_REQUEST, result);
            return result;
        }
        PrivateATACommand command(record);
        // The command works on its own copy, so the caller's record changes only when complete
        // runs.
        Common::checkedMemcpy(command.request(), sizeof(ATARequest), record, sizeof(ATARequest));
        // The caller's time-out is the one sent (execute writes the command's
        // own into the request block), and so the one copied back.
        command.setTimeout(record->timeout);
        // The command is passed by reference and execute runs before the function body, so the
        // registers read there are those of this send.
        publishExecuted(command, command.execute(*transport), result);
        return result;
    }
    if (!hasArgument(SM::Device::ATTR_NAME_ATA_COMMAND)) {
        publishArgumentError(KM::OperationReturn::ATTR_VALUE_STATUS_ARGUMENT_MISSING,
                             SM::Device::ATTR_NAME_ATA_COMMAND, result);
        return result;
    }
    ATACommand *command =
        PassThrough::pointerArgument<ATACommand>(*this, SM::Device::ATTR_NAME_ATA_COMMAND);
    if (command == nullptr) {
        publishArgumentError(KM::OperationReturn::ATTR_VALUE_STATUS_ARGUMENT_INVALID,
                             SM::Device::ATTR_NAME_ATA_COMMAND, result);
        return result;
    }
    // The caller's object is used directly: results stay in it, and it is neither copied nor
    // deleted here.
    publishExecuted(*command, command->execute(*transport), result);
    return result;
}

} // namespace Operations
