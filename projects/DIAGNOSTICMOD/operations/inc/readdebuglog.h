#ifndef VARDEX_DIAGNOSTICMOD_READDEBUGLOG_H
#define VARDEX_DIAGNOSTICMOD_READDEBUGLOG_H

#include "capability.h"
#include "device.h"
#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemavisitors.h"
#include "sharedptr.h"

#include <string>

namespace Interface {
namespace DiagnosticMod {
namespace ArrayController {
// The two values of OPERATION_READ_DEBUG_LOG that no report path sends.
extern const char *ATTR_VALUE_LOG_TYPE_VIRTUALIZATION_STATS;
extern const char *ATTR_VALUE_CLEAR_LOG_TRUE;
} // namespace ArrayController
} // namespace DiagnosticMod
} // namespace Interface

namespace Operations {

// Reads one of an array controller's service logs with the debug-log
// command (0x77): the last crash dump, the basecode log, the virtualization
// statistics (when ATTR_NAME_SMR_VIRTUALIZATION_SUPPORTED is true) or the
// debug token (when ATTR_NAME_DEBUG_TOKEN_SUPPORTED is true), chosen by
// ATTR_NAME_LOG_TYPE. It asks for the size, reads the log in pieces of at
// most 16384 bytes and publishes ATTR_NAME_DEBUG_LOG_SIZE (the bytes held,
// "%u") with ATTR_NAME_DEBUG_LOG_TEXT (the bytes as read, NULs kept) or, for
// the token, ATTR_NAME_DEBUG_TOKEN (two upper-case hex digits a byte). A log
// longer than MAX_DEBUG_LOG_LENGTH (cachelogcmds.h) is read that far only.
// Only ATTR_NAME_CLEAR_LOG exactly ATTR_VALUE_CLEAR_LOG_TRUE sends the clear,
// after a log of a size above 0 was read whole.
//
// A failed command leaves its status in the result (executecommand.h); a
// failed piece publishes neither size nor log and sends no clear. No pass
// runs it (write kind, pass flags 0). Available on the firmware families
// KARBISTO, PASKIVO, TULVANE, JOSKAR, OEM1 and SEVRANTH while the controller
// performs no firmware activation.
class ReadDebugLog : public Schema::VisitorArrayController,
                     public Core::DeviceOperation,
                     public Core::CapabilityPublisher {
public:
    ReadDebugLog();
    ~ReadDebugLog() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::ArrayController &device) override;
    // ATTR_NAME_LOG_TYPE with the crash dump (default) and the basecode log,
    // then the virtualization statistics and the debug token where the
    // controller supports them; ATTR_NAME_CLEAR_LOG (FALSE the default)
    // below the crash dump and the virtualization statistics.
    Common::shared_ptr<Core::Capability>
    pCapabilityImpl(Common::shared_ptr<Core::Device> device) override;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;
};

} // namespace Operations

#endif
