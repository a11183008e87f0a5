#ifndef VARDEX_STORAGEMOD_SENDATACOMMAND_H
#define VARDEX_STORAGEMOD_SENDATACOMMAND_H

#include "device.h"
#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "sharedptr.h"

#include <string>

namespace Interface {
namespace StorageMod {
namespace Device {
// Argument: an Interface::SysMod::Command::ATARequest* (caller-owned record).
extern const char *ATTR_NAME_ATA_REQUEST;
// Argument: an ATACommand* (caller-owned command).
extern const char *ATTR_NAME_ATA_COMMAND;
} // namespace Device
namespace UnavailableOperationReason {
extern const char *ATTR_VALUE_UNAVAILABLE_REASON_NOT_AN_ATA_DEVICE;
} // namespace UnavailableOperationReason
} // namespace StorageMod
} // namespace Interface

namespace Operations {

// The ATA pass-through of a SATA drive. With ATTR_NAME_ATA_REQUEST it sends a
// copy of the caller's 80-byte request record (its own time-out) and, after a
// successful send, copies the whole request block back into the record; else
// it runs the ATACommand that ATTR_NAME_ATA_COMMAND points to unchanged.
// Publishes ATTR_NAME_STATUS and ATTR_NAME_ATA_RESULT_REGISTERS; argument
// errors as ARGUMENT_MISSING or ARGUMENT_INVALID; a device without an ATA
// transport: NOT_SUPPORTED. Runs in no pass.
class SendATACommand : public Core::DeviceOperation {
public:
    SendATACommand();
    ~SendATACommand() override;

    Core::OperationReturn visit(Core::Device &device) override;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;
};

} // namespace Operations

#endif
