#ifndef VARDEX_STORAGEMOD_DISCOVERARRAY_H
#define VARDEX_STORAGEMOD_DISCOVERARRAY_H

#include "deviceoperation.h"
#include "drivemap.h"
#include "filter.h"
#include "list.h"
#include "map.h"
#include "schemaarray.h"
#include "schemaarraycontroller.h"
#include "schemavisitors.h"
#include "sharedptr.h"
#include "storageoperationnames.h"

#include <cstdint>
#include <string>

namespace Interface {
namespace StorageMod {
// What array discovery and its filter read on the controller.
namespace ArrayController {
extern const char *ATTR_NAME_RAPID_PARITY_INITIALIZATION_SUPPORTED;
extern const char *ATTR_VALUE_RAPID_PARITY_INITIALIZATION_SUPPORTED_TRUE;
extern const char *ATTR_NAME_IO_BYPASS_SUPPORTED;
extern const char *ATTR_VALUE_IO_BYPASS_SUPPORTED_TRUE;
extern const char *ATTR_NAME_HBA_MODE_ENABLED;
extern const char *ATTR_NAME_HBA_MIXED_MODE_SUPPORTED;
extern const char *ATTR_NAME_CONTROLLER_MODE;
extern const char *ATTR_VALUE_CONTROLLER_MODE_HBA;
} // namespace ArrayController

// What the HBA-mode filter reads on the controller's physical drives.
namespace PhysicalDrive {
extern const char *ATTR_NAME_STATUS;
extern const char *ATTR_VALUE_STATUS_FAILED;
extern const char *ATTR_NAME_DRIVE_PORTS_MATCH;
} // namespace PhysicalDrive

namespace UnavailableOperationReason {
extern const char *ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_IN_HBA_MODE;
extern const char *ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_HAS_MISMATCHED_PORTS;
} // namespace UnavailableOperationReason
} // namespace StorageMod
} // namespace Interface

// Unavailable on a controller in HBA mode (now or after the next reboot),
// and on one that supports mixed mode while a physical drive under it that
// has not failed reports mismatched port modes.
class FilterControllerStatusHBAMode : public Core::Filter {
public:
    ~FilterControllerStatusHBAMode() override {}
    Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override;
};

namespace Operations {

// Derives the arrays of an array controller from its logical drives: the
// logical drives whose data drives overlap form one array. Each array gets
// its logical drive map, its data, transient data, spare, active spare and
// failed drive maps, its logical drives with their device addresses, its
// spare rebuild mode and its IO bypass flag. Arrays of an earlier pass
// without logical drives are carried over while the pass has not flagged
// them deleted.
//
// Only reads from the controller: a logical drive that is initialising its
// parity on a controller that does not support it is left out of the arrays,
// never deleted. A failed command ends the visit with that command's status
// and no array.
class DiscoverArray : public Core::DeviceOperation, public Schema::VisitorArrayController {
public:
    // One array under construction.
    struct ArrayInfo {
        LogicalDriveMap logicalDriveMap;
        PhysicalDriveMap dataDriveMap;
        PhysicalDriveMap transientDataDriveMap;
        PhysicalDriveMap spareDriveMap;
        PhysicalDriveMap activeSpareDriveMap;
        PhysicalDriveMap failedDriveMap;
        Common::list<Schema::LogicalDriveEntry> logicalDrives;
        uint32_t spareRebuildMode = 0;
        uint8_t ioBypass = 0;
    };
    typedef Common::list<ArrayInfo> ArrayInfoList;
    // Logical drive number to the entry of its array.
    typedef Common::map<unsigned short, ArrayInfoList::iterator> OwnerMap;

    DiscoverArray();
    ~DiscoverArray() override;

    using Core::DeviceOperation::visit;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;
    Core::OperationReturn visit(Schema::ArrayController &controller) override;

    // Puts info into the list: appended when alwaysAppend is set or when no
    // entry's data drives overlap its own; otherwise merged into the first
    // overlapping entry, which also absorbs every later entry that overlaps
    // info, so that no two entries share a data drive. Owners pointing at an
    // absorbed entry are pointed at the one that absorbed it. Returns the
    // entry that now holds info.
    static ArrayInfoList::iterator mergeArrayInfo(ArrayInfoList &arrays, const ArrayInfo &info,
                                                  bool alwaysAppend, OwnerMap &owners);

    // The valid physical drives at or below the controller, depth first.
    static Common::list<Common::shared_ptr<Core::Device>>
    findControllerPhysicalDrives(const Common::shared_ptr<Core::Device> &controller);
};

} // namespace Operations

#endif
