#ifndef VARDEX_STORAGEMOD_SENDATACOMMAND_H
#define VARDEX_STORAGEMOD_SENDATACOMMAND_H

#include "device.h"
#include "deviceoperation.h"
#include "operationreturn.h"
#include "schemavisitors.h"

#include <string>

namespace Operations {

// The ATA pass-through of a drive: executes the ATACommand that the argument
// "ATTR_NAME_ATA_COMMAND" points to (the caller owns it) on the drive's ATA
// transport and returns SUCCESS or FAILURE with the returned registers
// (ATTR_NAME_ATA_RESULT_REGISTERS). Without the argument: ARGUMENT_MISSING;
// an argument that holds no command pointer: ARGUMENT_INVALID; a device
// without an ATA transport: NOT_SUPPORTED. Runs in no pass.
class SendATACommand : public Schema::VisitorPhysicalDrive,
                       public Schema::VisitorNonZentaArrayPhysicalDrive,
                       public Core::DeviceOperation {
public:
    SendATACommand();
    ~SendATACommand() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::PhysicalDrive &drive) override;
    Core::OperationReturn visit(Schema::NonZentaArrayPhysicalDrive &drive) override;
    std::string name() override;
    int type() override;

    static const char *const ARGUMENT_NAME;

private:
    Core::OperationReturn send(Core::Device &device);
};

} // namespace Operations

#endif
