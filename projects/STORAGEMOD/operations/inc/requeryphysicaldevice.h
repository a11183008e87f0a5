#ifndef VARDEX_STORAGEMOD_REQUERYPHYSICALDEVICE_H
#define VARDEX_STORAGEMOD_REQUERYPHYSICALDEVICE_H

#include "capability.h"
#include "device.h"
#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemavisitors.h"
#include "sharedptr.h"

#include <cstdint>
#include <string>

namespace Interface {
namespace StorageMod {
namespace ArrayController {
// Whether the controller's firmware re-queries one device on request.
extern const char *ATTR_NAME_REQUERY_COMMAND_SUPPORTED;
extern const char *ATTR_VALUE_REQUERY_COMMAND_SUPPORTED_TRUE;
extern const char *ATTR_VALUE_REQUERY_COMMAND_SUPPORTED_FALSE;
} // namespace ArrayController
namespace UnavailableOperationReason {
extern const char *ATTR_VALUE_UNAVAILABLE_REASON_COMMAND_UNSUPPORTED;
} // namespace UnavailableOperationReason
} // namespace StorageMod
} // namespace Interface

namespace Operations {

// Asks the array controller to re-query one of its devices (a physical drive,
// enclosure processor, expander or tape drive, named by its device number),
// or, performed on the controller, all of them: one perform-device-management
// command (0x9A) with detail 1. Reads nothing back, changes nothing in the
// tree. A device without a number is refused with FAILURE (it is never taken
// for the whole controller); a device without a BMIC transport
// PERFORM_NOT_REACHABLE. Available only below an array controller that
// supports the command and is not activating firmware (pending allowed).
// Runs in no pass.
class RequeryPhysicalDevice : public Schema::VisitorArrayController,
                              public Schema::VisitorSEP,
                              public Schema::VisitorExpander,
                              public Schema::VisitorPhysicalDrive,
                              public Schema::VisitorTapeDrive,
                              public Core::DeviceOperation,
                              public Core::CapabilityPublisher {
public:
    enum : uint32_t { DETAIL_REQUERY = 1, WHOLE_CONTROLLER = 0xFFFFFFFFu };

    RequeryPhysicalDevice();
    ~RequeryPhysicalDevice() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::ArrayController &controller) override;
    Core::OperationReturn visit(Schema::SEP &sep) override;
    Core::OperationReturn visit(Schema::Expander &expander) override;
    Core::OperationReturn visit(Schema::PhysicalDrive &drive) override;
    Core::OperationReturn visit(Schema::TapeDrive &tape) override;
    // No argument.
    Common::shared_ptr<Core::Capability>
    pCapabilityImpl(Common::shared_ptr<Core::Device> device) override;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;

    // Sends the command with the specifier through the device's BMIC
    // transport.
    static Core::OperationReturn requery(const Common::shared_ptr<Core::Device> &device,
                                         uint32_t specifier);
};

} // namespace Operations

#endif
