#ifndef VARDEX_STORAGEMOD_DISCOVERMIRRORGROUP_H
#define VARDEX_STORAGEMOD_DISCOVERMIRRORGROUP_H

#include "deviceoperation.h"
#include "groupdiscovery.h"
#include "schemalogicaldrive.h"
#include "schemavisitors.h"
#include "storageoperationnames.h"

#include <string>

namespace Operations {

// The mirror groups of a RAID 1, 1ADM, 10 or 10ADM logical drive, from the
// controller's mirror drive pair information and the array's data drives:
// two groups (each drive of a pair in its own group) for the two-way levels,
// three for the three-way (ADM) levels. Other levels are left alone. A failed
// pair information command is the result; a reply that cannot be grouped
// gives no group and success.
class DiscoverMirrorGroup : public Schema::VisitorLogicalDrive, public Core::DeviceOperation {
public:
    DiscoverMirrorGroup();
    ~DiscoverMirrorGroup() override;

    using Core::DeviceOperation::visit;
    std::string name() override;
    int type() override;
    Core::OperationReturn visit(Schema::LogicalDrive &drive) override;

    // Two-way: for each data drive (ascending) not already taken as a
    // partner, the drive goes to group 0 and its paired drive to group 1.
    // Groups 0 and 1 are always made. False (nothing to make) when a word
    // cannot be read.
    static bool twoWayGroups(const GroupDiscovery::PairInfo &info,
                             GroupDiscovery::GroupMap &groups);
    // Three-way: each data drive's word is its mirror set number (0 to 95);
    // the sets must be numbered from 0 without gaps and hold three drives
    // each; within a set the lowest index goes to group 2, the highest to
    // group 0. Groups 0, 1 and 2 are always made. False (nothing to make)
    // otherwise, or when a word cannot be read.
    static bool threeWayGroups(const GroupDiscovery::PairInfo &info,
                               GroupDiscovery::GroupMap &groups);
};

} // namespace Operations

#endif
