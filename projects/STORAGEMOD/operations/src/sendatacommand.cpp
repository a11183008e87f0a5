#include "sendatacommand.h"

#include "atacmds.h"
#include "interfacekoralmod.h"
#include "owningdevice.h"
#include "schemanonzentaarrayphysicaldrive.h"
#include "schemaphysicaldrive.h"
#include "storageoperationnames.h"
#include "transport.h"

namespace {
namespace KM = Interface::KORALMod;
} // namespace

namespace Operations {

const char *const SendATACommand::ARGUMENT_NAME = "ATTR_NAME_ATA_COMMAND";

SendATACommand::SendATACommand() : Core::DeviceOperation(0) {}

SendATACommand::~SendATACommand() {}

std::string SendATACommand::name() {
    return Interface::StorageMod::Device::OPERATION_SEND_ATA_COMMAND;
}

int SendATACommand::type() { return TYPE_READ; }

Core::OperationReturn SendATACommand::visit(Schema::PhysicalDrive &drive) { return send(drive); }

Core::OperationReturn SendATACommand::visit(Schema::NonZentaArrayPhysicalDrive &drive) {
    return send(drive);
}

Core::OperationReturn SendATACommand::send(Core::Device &device) {
    Core::OperationReturn result;
    if (!hasArgument(ARGUMENT_NAME)) {
        publishArgumentError(KM::OperationReturn::ATTR_VALUE_STATUS_ARGUMENT_MISSING, ARGUMENT_NAME,
                             result);
        return result;
    }
    const Core::AttributeValue argument = getArgument(ARGUMENT_NAME);
    ATACommand *const *command = argument.get<ATACommand *>();
    if (command == nullptr || *command == nullptr) {
        publishArgumentError(KM::OperationReturn::ATTR_VALUE_STATUS_ARGUMENT_INVALID, ARGUMENT_NAME,
                             result);
        return result;
    }
    ATADevice *transport = dynamic_cast<ATADevice *>(&device);
    if (transport == nullptr) {
        publishArgumentError(KM::OperationReturn::ATTR_VALUE_STATUS_NOT_SUPPORTED, nullptr, result);
        return result;
    }
    const bool sent = (*command)->execute(*transport);
    result.addAttribute(Core::AttributePair(
        KM::OperationReturn::ATTR_NAME_STATUS,
        Core::AttributeValue(std::string(sent ? KM::OperationReturn::ATTR_VALUE_STATUS_SUCCESS
                                              : KM::OperationReturn::ATTR_VALUE_STATUS_FAILURE))));
    result.addAttribute(
        Core::AttributePair(KM::OperationReturn::ATTR_NAME_ATA_RESULT_REGISTERS,
                            Core::AttributeValue((*command)->returnedRegistersText())));
    return result;
}

} // namespace Operations
