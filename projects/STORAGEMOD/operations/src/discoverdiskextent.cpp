/*
 * Adds the partitions found on a storage volume to it as DiskExtent devices. The volume's address
 * is the sole input to the lookup, and each record returned becomes one child, in the order of the
 * list. The filter decides beforehand whether the operation is available for a device.
 */
#include "discoverdiskextent.h"

#include "discoveryservices.h"
#include "interfacekoralmod.h"
#include "schemadiskextent.h"
#include "sharedfilters.h"

namespace Operations {

namespace DE = Interface::StorageMod::DiskExtent;

DiscoverDiskExtent::DiscoverDiskExtent()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION) {}

DiscoverDiskExtent::~DiscoverDiskExtent() {}

std::string DiscoverDiskExtent::name() {
    return Interface::StorageMod::StorageVolume::OPERATION_DISCOVER_DISK_EXTENTS;
}

int DiscoverDiskExtent::type() { return TYPE_DISCOVER; }

Common::shared_ptr<Core::Filter> DiscoverDiskExtent::pFilterImpl() const {
    // The owning array controller's activation state; a volume of a host
    // bus adapter has none and stays available.
    return Common::shared_ptr<Core::Filter>(new FilterOFAStatus(0));
}

Core::OperationReturn DiscoverDiskExtent::visit(Schema::StorageVolume &volume) {
    Common::list<Interface::SysMod::Discovery::PartitionInfo> extents =
        Interface::SysMod::getDiskExtents(volume.getAddress());
    for (Common::list<Interface::SysMod::Discovery::PartitionInfo>::iterator it = extents.begin();
         it != extents.end(); ++it) {
        // The numbers, mount points and name go in through the constructor, while the two GUIDs
        // are added as attributes afterwards. The raw pointer is owned once it is wrapped for
        // AddDevice.
        Schema::DiskExtent *extent = new Schema::DiskExtent(it->number, it->offset, it->length,
                                                            it->mountPoints, it->name, it->dynamic);
        // Published as they are, empty texts included.
        extent->addAttribute(
            Core::AttributePair(DE::ATTR_NAME_DISK_EXTENT_GUID, Core::AttributeValue(it->guid)));
        extent->addAttribute(Core::AttributePair(DE::ATTR_NAME_DISK_EXTENT_TYPE_GUID,
                                                 Core::AttributeValue(it->typeGuid)));
        volume.AddDevice(Core::DevicePtr(extent));
    }
    // A volume without extents also ends here, so an empty list counts as success.
    return Core::OperationReturn(Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
}

} // namespace Operations
