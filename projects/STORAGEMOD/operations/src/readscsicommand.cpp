#include "readscsicommand.h"

#include "executecommand.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "owningdevice.h"
#include "storageoperationnames.h"
#include "transport.h"

#include <cstdio>
#include <cstring>

namespace Interface {
namespace StorageMod {
namespace Device {
INTERFACE_IDENTIFIER(ATTR_VALUE_OPERATION_FAILURE_REASON_INVALID_SCSI_DEVICE);
} // namespace Device
} // namespace StorageMod
} // namespace Interface

namespace {

namespace KM = Interface::KORALMod;
namespace SM = Interface::StorageMod;
using Interface::SysMod::Command::SCSIRequest;

void publishSenseNumber(Core::OperationReturn &result, const char *name, unsigned value) {
    char text[16];
    std::snprintf(text, sizeof(text), "%u", value);
    result.addAttribute(Core::AttributePair(name, Core::AttributeValue(std::string(text))));
}

// The SCSI status the record's send left, then, after anything but GOOD,
// the sense of a REQUEST SENSE of the device's own (fixed format) in place
// of what the executor published. A failed REQUEST SENSE adds nothing.
void publishStatusAndSense(const ScsiCommand &command, SCSIDevice &transport,
                           Core::OperationReturn &result) {
    const uint8_t status = command.request()->scsiStatus;
    publishSenseNumber(result, KM::OperationReturn::ATTR_NAME_SCSI_STATUS, status);
    if (status == 0)
        return;
    uint8_t sense[Operations::ReadSCSICommand::REQUEST_SENSE_LENGTH];
    std::memset(sense, 0, sizeof(sense));
    SCSIRequestSense requestSense(sense, sizeof(sense));
    if (!requestSense.execute(transport))
        return;
    publishSenseNumber(result, KM::OperationReturn::ATTR_NAME_SCSI_SENSE_KEY, sense[2] & 0x0F);
    publishSenseNumber(result, KM::OperationReturn::ATTR_NAME_SCSI_ASC, sense[12]);
    publishSenseNumber(result, KM::OperationReturn::ATTR_NAME_SCSI_ASCQ, sense[13]);
}

} // namespace

namespace Operations {

ReadSCSICommand::ReadSCSICommand() : Core::DeviceOperation(0) {}

ReadSCSICommand::~ReadSCSICommand() {}

std::string ReadSCSICommand::name() { return SM::Device::OPERATION_READ_SCSI_COMMAND; }

int ReadSCSICommand::type() { return TYPE_WRITE; }

Common::shared_ptr<Core::Filter> ReadSCSICommand::pFilterImpl() const {
    class ReadSCSICommandFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            return PassThrough::transportFilter<SCSIDevice>(
                device, PassThrough::GUARD_DOWN, 1,
                SM::UnavailableOperationReason::ATTR_VALUE_UNAVAILABLE_REASON_NOT_A_SCSI_DEVICE);
        }
    };
    return Common::shared_ptr<Core::Filter>(new ReadSCSICommandFilter);
}

Core::OperationReturn ReadSCSICommand::visit(Core::Device &device) {
    Core::OperationReturn result(KM::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
    SCSIDevice *transport = dynamic_cast<SCSIDevice *>(&device);
    if (transport == nullptr) {
        result = Core::OperationReturn(KM::OperationReturn::ATTR_VALUE_STATUS_FAILURE);
        result.addAttribute(Core::AttributePair(
            KM::OperationReturn::ATTR_NAME_OPERATION_FAILURE_REASON,
            Core::AttributeValue(
                std::string(SM::Device::ATTR_VALUE_OPERATION_FAILURE_REASON_INVALID_SCSI_DEVICE))));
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
        PassThrough::RecordSCSICommand command(record, true);
        executeCommandAndPublishStatus(command, *transport, result);
        publishStatusAndSense(command, *transport, result);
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
