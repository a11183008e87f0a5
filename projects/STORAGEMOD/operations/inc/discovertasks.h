#ifndef VARDEX_STORAGEMOD_DISCOVERTASKS_H
#define VARDEX_STORAGEMOD_DISCOVERTASKS_H

#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemaarraycontroller.h"
#include "schemavisitors.h"
#include "sharedptr.h"
#include "storageoperationnames.h"

#include <cstdint>
#include <string>

namespace Interface {
namespace StorageMod {
namespace Tasks {
extern const char *ATTR_NAME_TASK_NAME;
extern const char *ATTR_NAME_TASK_TYPE;
extern const char *ATTR_NAME_TASK_STATUS;
} // namespace Tasks
} // namespace StorageMod
} // namespace Interface

namespace Operations {

// Shows an array controller's background surface scan as a task device
// "SurfaceScan" below it, running while the surface delay of the
// controller's Sense Surface Status is not 0, stopped when it is 0.
//
// The task device is added also when the status read fails, then without a
// status; the visit's result carries that command's failure status.
class DiscoverTasks : public Schema::VisitorArrayController, public Core::DeviceOperation {
public:
    static const char *const SURFACE_SCAN; // the task's name

    DiscoverTasks();
    ~DiscoverTasks() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::ArrayController &controller) override;
    std::string name() override;
    int type() override;
    // Unavailable while the controller performs online firmware activation.
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;

    // The status value of a surface delay (all 16 bits count).
    static const char *statusOf(uint16_t surfaceDelay);
};

} // namespace Operations

#endif
