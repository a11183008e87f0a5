#ifndef VARDEX_STORAGEMOD_SCHEMATASKS_H
#define VARDEX_STORAGEMOD_SCHEMATASKS_H

#include <string>

#include "cloneableinherit.h"
#include "devicecomposite.h"
#include "deviceoperationregistry.h"
#include "interfacestoragemod.h"
#include "sharedptr.h"
#include "transport.h"

namespace Interface {
namespace StorageMod {
namespace Tasks {
extern const char *ATTR_VALUE_TASK_TYPE_SURFACE_SCAN;
extern const char *ATTR_VALUE_TASK_STATUS_RUNNING;
extern const char *ATTR_VALUE_TASK_STATUS_STOPPED;
} // namespace Tasks
} // namespace StorageMod
} // namespace Interface

namespace Schema {

// A background task of an array controller (its surface scan), known by its
// name. Task discovery builds a new one on every pass: an unattached task's
// id is "xxx", which matches no attached task, so the old one is dropped
// after the pass and the new one takes its place.
class Tasks : public Common::CloneableInherit<Core::DeviceComposite,
                                              Common::shared_ptr<Core::Device>, Tasks>,
              public BMICForwardDevice,
              public DeviceOperationRegistry<Tasks> {
public:
    // The controller's address is not kept.
    Tasks(const std::string &deviceAddress, const std::string &taskName);
    Tasks(const Tasks &other);
    ~Tasks() override;

    // "xxx" without a parent; else the owning array controller's id (the
    // parent's when there is none above), ",Task:" and the name.
    std::string BuildUniqueId() override;
    // Another task device with the same unique id.
    bool IsSameDevice(const Core::Device *other) override;
    Core::OperationReturn Perform(Core::VisitorDevice *visitor) override;

    const std::string &getTaskName() const { return m_taskName; }

private:
    std::string m_taskName;
};

} // namespace Schema

#endif
