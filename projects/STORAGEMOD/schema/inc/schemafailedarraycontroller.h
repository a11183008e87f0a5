#ifndef VARDEX_STORAGEMOD_SCHEMAFAILEDARRAYCONTROLLER_H
#define VARDEX_STORAGEMOD_SCHEMAFAILEDARRAYCONTROLLER_H

#include <string>

#include "cloneableinherit.h"
#include "devicecomposite.h"
#include "deviceoperationregistry.h"
#include "sharedptr.h"

namespace Schema {

// An array controller that the system lists but that cannot be used (locked
// up, offline, no device node, ...). Nothing can be sent to it: no transport,
// no children. Keyed by the text the working controller would have had.
class FailedArrayController
    : public Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>,
                                      FailedArrayController>,
      public DeviceOperationRegistry<FailedArrayController> {
public:
    explicit FailedArrayController(const std::string &controllerKey);
    FailedArrayController(const FailedArrayController &other);
    ~FailedArrayController() override;

    // "FAC:" + key.
    std::string BuildUniqueId() override;
    // Another failed controller with the same key.
    bool IsSameDevice(const Core::Device *other) override;
    Core::OperationReturn Perform(Core::VisitorDevice *visitor) override;

    const std::string &getControllerKey() const { return m_controllerKey; }

private:
    std::string m_controllerKey;
};

} // namespace Schema

#endif
