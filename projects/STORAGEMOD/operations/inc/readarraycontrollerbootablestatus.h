#ifndef VARDEX_STORAGEMOD_READARRAYCONTROLLERBOOTABLESTATUS_H
#define VARDEX_STORAGEMOD_READARRAYCONTROLLERBOOTABLESTATUS_H

#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemaarraycontroller.h"
#include "schemavisitors.h"
#include "sharedptr.h"

#include <string>

namespace Interface {
namespace StorageMod {
namespace ArrayController {
extern const char *ATTR_NAME_IS_BOOT_CONTROLLER;
extern const char *ATTR_VALUE_IS_BOOT_CONTROLLER_TRUE;
extern const char *ATTR_VALUE_IS_BOOT_CONTROLLER_FALSE;
} // namespace ArrayController
} // namespace StorageMod
namespace KORALMod {
namespace UnavailableOperationReason {
// The server's system variables cannot be used (a machine started through
// EFI, or no management agent library).
extern const char *ATTR_VALUE_UNAVAILABLE_REASON_EV_NOT_SUPPORTED;
} // namespace UnavailableOperationReason
} // namespace KORALMod
} // namespace Interface

namespace Operations {

// Whether the server boots from this controller: its slot and subsystem id,
// as discovery published them, against the first boot controller record.
// Sends no command and always succeeds; the answer goes onto the controller.
// Available only where the system variables can be used, and only for a
// controller in a known slot of the server (not in a cabinet).
class ReadArrayControllerBootableStatus : public Schema::VisitorArrayController,
                                          public Core::DeviceOperation {
public:
    ReadArrayControllerBootableStatus();
    ~ReadArrayControllerBootableStatus() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::ArrayController &controller) override;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;

    // The slot number compared with the boot record: a controller of the
    // BELTAK family publishes its slot with one trailing character more.
    static uint8_t bootRecordSlot(const std::string &slotText, const std::string &family);
};

} // namespace Operations

#endif
