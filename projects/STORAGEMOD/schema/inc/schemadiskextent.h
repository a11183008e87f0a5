#ifndef VARDEX_STORAGEMOD_SCHEMADISKEXTENT_H
#define VARDEX_STORAGEMOD_SCHEMADISKEXTENT_H

#include <cstdint>
#include <string>

#include "cloneableinherit.h"
#include "devicecomposite.h"
#include "deviceoperationregistry.h"
#include "interfacestoragemod.h"

namespace Interface {
namespace StorageMod {
namespace DiskExtent {
extern const char *ATTR_NAME_DISK_EXTENT_NUMBER;
extern const char *ATTR_NAME_DISK_EXTENT_OFFSET;
extern const char *ATTR_NAME_DISK_EXTENT_SIZE;
extern const char *ATTR_NAME_DISK_EXTENT_NAME;
extern const char *ATTR_NAME_DISK_EXTENT_MOUNT_POINT;
extern const char *ATTR_NAME_DISK_EXTENT_WINDOWS_DYNAMIC_DISK;
extern const char *ATTR_VALUE_DISK_EXTENT_WINDOWS_DYNAMIC_DISK_TRUE;
extern const char *ATTR_VALUE_DISK_EXTENT_WINDOWS_DYNAMIC_DISK_FALSE;
extern const char *ATTR_NAME_DISK_EXTENT_GUID;
extern const char *ATTR_NAME_DISK_EXTENT_TYPE_GUID;
} // namespace DiskExtent
} // namespace StorageMod
} // namespace Interface

namespace Schema {

// One extent (partition) of a storage volume. Everything it knows is in its
// attributes; it is recognised again by its extent number. Nothing is ever
// sent to it.
class DiskExtent : public Common::CloneableInherit<Core::DeviceComposite,
                                                   Common::shared_ptr<Core::Device>, DiskExtent>,
                   public DeviceOperationRegistry<DiskExtent> {
public:
    // Offset and size are published as given, in the caller's unit.
    DiskExtent(const uint32_t &number, const uint64_t &offset, const uint64_t &size,
               const std::string &mountPoint, const std::string &name, bool dynamicDisk);
    DiskExtent(const DiskExtent &other);
    ~DiskExtent() override;

    bool IsSameDevice(const Core::Device *other) override;
    std::string BuildUniqueId() override;
    Core::OperationReturn Perform(Core::VisitorDevice *visitor) override;

private:
    DiskExtent &operator=(const DiskExtent &) = delete;
};

} // namespace Schema

#endif
