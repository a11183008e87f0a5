#ifndef VARDEX_STORAGEMOD_DRIVEROLEASSOCIATION_H
#define VARDEX_STORAGEMOD_DRIVEROLEASSOCIATION_H

#include "associationoperation.h"
#include "device.h"
#include "list.h"
#include "operationreturn.h"
#include "schemaphysicaldrive.h"
#include "sharedptr.h"

#include <string>

// What the drive role associations share: the physical drive as target
// type, the owning controller as search scope, and the member-list rule of
// the parity and mirror groups.
namespace DriveRole {

// Links the source with the physical drives of its owning controller that
// the predicates match, in list order; the result is a success.
Core::OperationReturn associateDrives(Core::DeviceAssociationOperation &operation,
                                      Core::Device &source,
                                      Core::DeviceAssociationOperation::PredicateList &predicates);

// A physical drive whose device number is in the member list of a group of
// class Group (the source).
template <class Group>
class GroupMemberPredicate : public Core::DeviceAssociationOperation::AssociationPredicate {
public:
    explicit GroupMemberPredicate(const std::string &associationName)
        : AssociationPredicate(associationName, LINK_ON_SOURCE) {}
    bool matches(Common::shared_ptr<Core::Device> source,
                 Common::shared_ptr<Core::Device> candidate) override {
        Group *group = dynamic_cast<Group *>(source.get());
        Schema::PhysicalDrive *drive = dynamic_cast<Schema::PhysicalDrive *>(candidate.get());
        if (group == nullptr || drive == nullptr)
            return false;
        const Common::list<unsigned short> &members = group->getDataDrives();
        return Common::find(members.begin(), members.end(), drive->getDeviceNumber()) !=
               members.end();
    }
};

// The association of a group with its member drives, on the group's side only.
template <class Group>
Core::OperationReturn associateGroupMembers(Core::DeviceAssociationOperation &operation,
                                            Core::Device &source,
                                            const std::string &associationName) {
    GroupMemberPredicate<Group> members(associationName);
    Core::DeviceAssociationOperation::PredicateList predicates;
    predicates.push_back(&members);
    return associateDrives(operation, source, predicates);
}

} // namespace DriveRole

#endif
