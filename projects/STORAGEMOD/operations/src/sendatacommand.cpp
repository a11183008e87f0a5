#include "sendatacommand.h"

#include "atacmds.h"
#include "checked.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "owningdevice.h"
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
    explicit PrivateATACommand(ATARequest *record) : m_record(record) {}
    ~PrivateATACommand() override {}

protected:
    void complete() override {
        Common::checkedMemcpy(m_record, sizeof(ATARequest), &m_request, sizeof(ATARequest));
    }

private:
    ATARequest *m_record;
};

void publishExecuted(const ATACommand &command, bool sent, Core::OperationReturn &result) {
    result.addAttribute(Core::AttributePair(
        KM::OperationReturn::ATTR_NAME_STATUS,
        Core::AttributeValue(std::string(sent ? KM::OperationReturn::ATTR_VALUE_STATUS_SUCCESS
                                              : KM::OperationReturn::ATTR_VALUE_STATUS_FAILURE))));
    result.addAttribute(Core::AttributePair(KM::OperationReturn::ATTR_NAME_ATA_RESULT_REGISTERS,
                                            Core::AttributeValue(command.returnedRegistersText())));
}

} // namespace

namespace Operations {

SendATACommand::SendATACommand() : Core::DeviceOperation(0) {}

SendATACommand::~SendATACommand() {}

std::string SendATACommand::name() { return SM::Device::OPERATION_SEND_ATA_COMMAND; }

int SendATACommand::type() { return TYPE_READ; }

Common::shared_ptr<Core::Filter> SendATACommand::pFilterImpl() const {
    class SendATACommandFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            Core::FilterReturn verdict;
            // No array controller lies below a drive: the firmware-activation
            // guard only concerns an array controller itself.
            if (!device.isNull() &&
                device->hasAttributeValue(KM::Device::ATTR_NAME_TYPE,
                                          SM::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER))
                verdict = FilterOFAStatus(1).apply(device);
            if (!verdict.available)
                return verdict;
            if (device.isNull() || dynamic_cast<ATADevice *>(device.get()) == nullptr) {
                publishUnavailableReason(verdict,
                                         SM::UnavailableOperationReason::
                                             ATTR_VALUE_UNAVAILABLE_REASON_NOT_AN_ATA_DEVICE);
                return verdict;
            }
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

Core::OperationReturn SendATACommand::visit(Core::Device &device) {
    Core::OperationReturn result(KM::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
    ATADevice *transport = dynamic_cast<ATADevice *>(&device);
    if (transport == nullptr) {
        result = Core::OperationReturn(KM::OperationReturn::ATTR_VALUE_STATUS_NOT_SUPPORTED);
        return result;
    }
    if (hasArgument(SM::Device::ATTR_NAME_ATA_REQUEST)) {
        const Core::AttributeValue argument = getArgument(SM::Device::ATTR_NAME_ATA_REQUEST);
        ATARequest *const *record = argument.get<ATARequest *>();
        if (record == nullptr || *record == nullptr) {
            publishArgumentError(KM::OperationReturn::ATTR_VALUE_STATUS_ARGUMENT_INVALID,
                                 SM::Device::ATTR_NAME_ATA_REQUEST, result);
            return result;
        }
        PrivateATACommand command(*record);
        Common::checkedMemcpy(command.request(), sizeof(ATARequest), *record, sizeof(ATARequest));
        publishExecuted(command, command.execute(*transport), result);
        return result;
    }
    if (!hasArgument(SM::Device::ATTR_NAME_ATA_COMMAND)) {
        publishArgumentError(KM::OperationReturn::ATTR_VALUE_STATUS_ARGUMENT_MISSING,
                             SM::Device::ATTR_NAME_ATA_COMMAND, result);
        return result;
    }
    const Core::AttributeValue argument = getArgument(SM::Device::ATTR_NAME_ATA_COMMAND);
    ATACommand *const *command = argument.get<ATACommand *>();
    if (command == nullptr || *command == nullptr) {
        publishArgumentError(KM::OperationReturn::ATTR_VALUE_STATUS_ARGUMENT_INVALID,
                             SM::Device::ATTR_NAME_ATA_COMMAND, result);
        return result;
    }
    publishExecuted(**command, (*command)->execute(*transport), result);
    return result;
}

} // namespace Operations
