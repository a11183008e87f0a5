#ifndef VARDEX_STORAGEMOD_SCHEMASLOT_H
#define VARDEX_STORAGEMOD_SCHEMASLOT_H

#include <string>

#include "cloneableinherit.h"
#include "devicecomposite.h"
#include "deviceoperationregistry.h"
#include "operationreturn.h"
#include "schemavisitors.h"
#include "sharedptr.h"
#include "transport.h"

namespace Interface {
namespace StorageMod {
namespace Slot {
// What the slot discovery publishes from a system slot record.
extern const char *ATTR_NAME_SLOT_DESIGNATION;
extern const char *ATTR_NAME_SLOT_IN_USE;
extern const char *ATTR_NAME_SLOT_TYPE;
extern const char *ATTR_NAME_SLOT_ID;
extern const char *ATTR_NAME_SLOT_BUS;
extern const char *ATTR_NAME_SLOT_SEGMENT_NUMBER;
extern const char *ATTR_NAME_SLOT_DEVICE_FUNCTION;
} // namespace Slot
} // namespace StorageMod
} // namespace Interface

namespace Schema {

// One expansion slot of the server, keyed by its slot designation text. No
// children. Controller commands sent to it go up to its parent's transport.
class Slot : public Common::CloneableInherit<Core::DeviceComposite,
                                             Common::shared_ptr<Core::Device>, Slot>,
             public BMICForwardDevice,
             public DeviceOperationRegistry<Slot> {
public:
    // Publishes ATTR_NAME_TYPE only.
    explicit Slot(const std::string &key);
    // Same key; the forwarding transport has no state to copy.
    Slot(const Slot &other);
    ~Slot() override;

    std::string getKey() const;

    // "Slot:" + key, whatever server the slot is under.
    std::string BuildUniqueId() override;
    // Another slot with the same key.
    bool IsSameDevice(const Core::Device *other) override;
    Core::OperationReturn Perform(Core::VisitorDevice *visitor) override;

private:
    Slot &operator=(const Slot &) = delete;

    std::string m_key;
};

} // namespace Schema

#endif
