#ifndef VARDEX_STORAGEMOD_DISCOVERPARITYGROUP_H
#define VARDEX_STORAGEMOD_DISCOVERPARITYGROUP_H

#include "deviceoperation.h"
#include "filter.h"
#include "groupdiscovery.h"
#include "schemalogicaldrive.h"
#include "schemavisitors.h"
#include "sharedptr.h"
#include "storageoperationnames.h"

#include <string>

namespace Operations {

// The parity groups of a RAID 50, 60, 10 or 10ADM logical drive, from the
// controller's mirror drive pair information and the array's data drives:
// for RAID 10 one group per mirror pair, numbered in order of the pairs'
// lower drives; for the others the groups the controller numbers in the low
// byte of each drive's word. Other levels are left alone. A failed pair
// information command is the result. Unavailable while the controller
// performs online firmware activation.
class DiscoverParityGroup : public Schema::VisitorLogicalDrive, public Core::DeviceOperation {
public:
    DiscoverParityGroup();
    ~DiscoverParityGroup() override;

    using Core::DeviceOperation::visit;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;
    Core::OperationReturn visit(Schema::LogicalDrive &drive) override;

    // RAID 10: each data drive not yet taken, with its paired drive after
    // it. False (nothing to make) when a word cannot be read.
    static bool mirrorPairGroups(const GroupDiscovery::PairInfo &info,
                                 GroupDiscovery::GroupMap &groups);
    // The others: each data drive in the group of its word's low byte. False
    // (nothing to make) when a word cannot be read.
    static bool numberedGroups(const GroupDiscovery::PairInfo &info,
                               GroupDiscovery::GroupMap &groups);
};

} // namespace Operations

#endif
