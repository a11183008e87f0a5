/*
 * Represents a disk extent as a device that keeps its data in attributes. The constructor
 * publishes number, offset, size, names and the dynamic disk flag as text, and the comparison and
 * the unique id read the number back from there. The id also depends on the place in the device
 * tree, since it starts with that of the storage volume found above the extent.
 */
#include "schemadiskextent.h"

#include "devicefinder.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "schemavisitors.h"

namespace Interface {
namespace StorageMod {
namespace DiskExtent {
INTERFACE_IDENTIFIER(ATTR_NAME_DISK_EXTENT_NUMBER);
INTERFACE_IDENTIFIER(ATTR_NAME_DISK_EXTENT_OFFSET);
INTERFACE_IDENTIFIER(ATTR_NAME_DISK_EXTENT_SIZE);
INTERFACE_IDENTIFIER(ATTR_NAME_DISK_EXTENT_NAME);
INTERFACE_IDENTIFIER(ATTR_NAME_DISK_EXTENT_MOUNT_POINT);
INTERFACE_IDENTIFIER(ATTR_NAME_DISK_EXTENT_WINDOWS_DYNAMIC_DISK);
INTERFACE_IDENTIFIER(ATTR_VALUE_DISK_EXTENT_WINDOWS_DYNAMIC_DISK_TRUE);
INTERFACE_IDENTIFIER(ATTR_VALUE_DISK_EXTENT_WINDOWS_DYNAMIC_DISK_FALSE);
// The constructor sets neither GUID attribute, so a reader has to allow for an extent without
// them.
INTERFACE_IDENTIFIER(ATTR_NAME_DISK_EXTENT_GUID);
INTERFACE_IDENTIFIER(ATTR_NAME_DISK_EXTENT_TYPE_GUID);
} // namespace DiskExtent
} // namespace StorageMod
} // namespace Interface

namespace Schema {

namespace {

namespace DiskExtentIds = Interface::StorageMod::DiskExtent;
using Interface::KORALMod::Device::ATTR_NAME_TYPE;

void publish(Core::Device &device, const char *name, const std::string &value) {
    device.addAttribute(Core::AttributePair(name, Core::AttributeValue(value)));
}

} // namespace

// The mount point comes before the name and both are strings, so swapped arguments would compile
// without a warning.
DiskExtent::DiskExtent(const uint32_t &number, const uint64_t &offset, const uint64_t &size,
                       const std::string &mountPoint, const std::string &name, bool dynamicDisk) {
    publish(*this, ATTR_NAME_TYPE, DiskExtentIds::ATTR_VALUE_TYPE_DISK_EXTENT);
    // Numbers are stored as decimal text, which is the form that IsSameDevice compares and
    // BuildUniqueId appends.
    publish(*this, DiskExtentIds::ATTR_NAME_DISK_EXTENT_NUMBER, std::to_string(number));
    publish(*this, DiskExtentIds::ATTR_NAME_DISK_EXTENT_OFFSET, std::to_string(offset));
    publish(*this, DiskExtentIds::ATTR_NAME_DISK_EXTENT_SIZE, std::to_string(size));
    publish(*this, DiskExtentIds::ATTR_NAME_DISK_EXTENT_NAME, name);
    publish(*this, DiskExtentIds::ATTR_NAME_DISK_EXTENT_MOUNT_POINT, mountPoint);
    publish(*this, DiskExtentIds::ATTR_NAME_DISK_EXTENT_WINDOWS_DYNAMIC_DISK,
            dynamicDisk ? DiskExtentIds::ATTR_VALUE_DISK_EXTENT_WINDOWS_DYNAMIC_DISK_TRUE
                        : DiskExtentIds::ATTR_VALUE_DISK_EXTENT_WINDOWS_DYNAMIC_DISK_FALSE);
}

// Copies the composite base from other but starts with a fresh operation registry.
DiskExtent::DiskExtent(const DiskExtent &other)
    : Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>, DiskExtent>(
          other),
      DeviceOperationRegistry<DiskExtent>() {}

DiskExtent::~DiskExtent() {}

// Decides by type attribute and extent number, without a cast and without looking at the parent.
// Extents with the same number under different volumes therefore match here, while their unique
// ids tell them apart.
bool DiskExtent::IsSameDevice(const Core::Device *other) {
    if (other == nullptr ||
        !other->hasAttributeValue(ATTR_NAME_TYPE, DiskExtentIds::ATTR_VALUE_TYPE_DISK_EXTENT))
        return false;
    // Both sides must carry a number; otherwise two extents without one could match on equal empty
    // text.
    if (!hasAttribute(DiskExtentIds::ATTR_NAME_DISK_EXTENT_NUMBER) ||
        !other->hasAttribute(DiskExtentIds::ATTR_NAME_DISK_EXTENT_NUMBER))
        return false;
    return getAttributeAsString(DiskExtentIds::ATTR_NAME_DISK_EXTENT_NUMBER) ==
           other->getAttributeAsString(DiskExtentIds::ATTR_NAME_DISK_EXTENT_NUMBER);
}

std::string DiskExtent::BuildUniqueId() {
    // The storage volume above; without one the id is the tag and number alone.
    std::string id;
    Common::shared_ptr<Core::Device> parent = GetParent();
    if (!parent.isNull()) {
        // The search starts at the parent and goes up, so the volume need not be the direct
        // parent.
        Core::DeviceFinder finder(parent);
        finder.addCriterion(
            ATTR_NAME_TYPE,
            Core::AttributeValue(
                Interface::StorageMod::StorageVolume::ATTR_VALUE_TYPE_STORAGE_VOLUME));
        Common::shared_ptr<Core::Device> volume =
            finder.findFirst(Core::DeviceFinder::DIRECTION_UP);
        if (!volume.isNull())
            id = volume->UniqueId();
    }
    // Extent 2 under a volume with id "V" gives "V,DE:2"; with no volume found it is ",DE:2".
    return id + ",DE:" + getAttributeAsString(DiskExtentIds::ATTR_NAME_DISK_EXTENT_NUMBER);
}

Core::OperationReturn DiskExtent::Perform(Core::VisitorDevice *visitor) {
    return performVisit<VisitorDiskExtent>(visitor, *this);
}

} // namespace Schema
