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

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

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
    // The arrays under construction in list order, and the logical drives
    // they own. An entry is known by its place, the order in which it was
    // first put in; merges keep the places of the entries they keep. An
    // index from each physical drive to the entries that hold it as a data
    // drive finds the entries a logical drive overlaps, so that a merge costs
    // the logical drive's own maps and the entries it joins, not a walk of
    // every entry found so far; owners follow absorbed entries through the
    // places that absorbed them.
    class ArrayInfoList {
    public:
        // Puts info into the list: appended when alwaysAppend is set or when
        // no entry's data drives overlap its own; otherwise merged into the
        // first overlapping entry, which also absorbs every later entry that
        // overlaps info, so that no two merged entries share a data drive.
        // Owners of an absorbed entry are owned by the one that absorbed it.
        // Returns the place of the entry that now holds info.
        size_t merge(const ArrayInfo &info, bool alwaysAppend);
        // Makes the entry at place the owner of logical drive number (in
        // place of an earlier owner of that number).
        void setOwner(unsigned short number, size_t place);

        // After the last merge: the entries in list order, and each owned
        // logical drive number, ascending, with the entry that now owns it.
        std::vector<ArrayInfo *> entries();
        std::vector<std::pair<unsigned short, ArrayInfo *>> owners();

    private:
        // The place of the entry that holds what was put in at place.
        size_t holderOf(size_t place);
        // Records or forgets the entry at place as a holder of the drives
        // of map.
        void addHolder(size_t place, const DriveMap &map);
        void removeHolder(size_t place, const DriveMap &map);

        // By place; an absorbed entry stays, emptied.
        std::deque<ArrayInfo> m_entries;
        // By place: itself while the entry is in the list, else the place of
        // the entry that absorbed it.
        std::vector<size_t> m_absorbedBy;
        // By physical drive number: the places holding it as a data drive.
        std::vector<std::vector<size_t>> m_holders;
        std::map<unsigned short, size_t> m_owners;
    };

    DiscoverArray();
    ~DiscoverArray() override;

    using Core::DeviceOperation::visit;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;
    Core::OperationReturn visit(Schema::ArrayController &controller) override;

    // The valid physical drives at or below the controller, depth first.
    static Common::list<Common::shared_ptr<Core::Device>>
    findControllerPhysicalDrives(const Common::shared_ptr<Core::Device> &controller);
};

} // namespace Operations

#endif
