#ifndef VARDEX_KORALMOD_ASSOCIATIONOPERATION_H
#define VARDEX_KORALMOD_ASSOCIATIONOPERATION_H

#include <string>

#include "device.h"
#include "deviceoperation.h"
#include "list.h"
#include "sharedptr.h"

namespace Core {

// Marker base of the operations that make associations.
class DeviceAssociationPublisher {
public:
    virtual ~DeviceAssociationPublisher() {}
};

// Base of the association operations, which the association pass runs: each
// links the visited device (the source) with the devices of a target type
// that belong to it, under the names of its predicates. The worker keeps no
// state between calls; nothing here locks (the pass holds the locks).
//
// A derived operation implements name and visit (it usually overrides
// visit (Core::Device &) and calls createAssociations from there).
class DeviceAssociationOperation : public DeviceOperation, public DeviceAssociationPublisher {
public:
    // The rule of one association: which candidates belong to the source.
    class AssociationPredicate {
    public:
        // Direction bits.
        enum {
            LINK_ON_CANDIDATE = 1, // the candidate's association lists the source
            LINK_ON_SOURCE = 2,    // the source's association lists the candidate
            LINK_BOTH = 3
        };

        AssociationPredicate(const std::string &associationName, int direction)
            : m_associationName(associationName), m_direction(direction) {}
        virtual ~AssociationPredicate() {}
        virtual bool matches(Common::shared_ptr<Device> source,
                             Common::shared_ptr<Device> candidate) = 0;

        const std::string &associationName() const { return m_associationName; }
        int direction() const { return m_direction; }

    protected:
        std::string m_associationName;
        int m_direction;
    };

    typedef Common::list<AssociationPredicate *> PredicateList;

    // Pass flags 7: the association pass runs it.
    explicit DeviceAssociationOperation(const std::string &targetType);
    ~DeviceAssociationOperation() override;

    int type() override { return TYPE_ASSOCIATION; }

    // Makes holder's association of that name list member, once: a member
    // already listed (the same object) is not added again, and a new
    // association is made when the holder has none of that name.
    static void linkDevices(const std::string &associationName,
                            const Common::shared_ptr<Device> &holder,
                            const Common::shared_ptr<Device> &member);

    // The worker. An empty scope is first set to the module root above source
    // (and stays set in the caller's pointer). Every device of targetType in
    // the scope's subtree (the scope and source included, depth first) that
    // the predicate matches with source is linked in the predicate's
    // directions. Returns the links made, one per match and direction (a link
    // already there counts too); 0 when there is no scope.
    int createAssociationsIn(Common::shared_ptr<Device> source, AssociationPredicate &predicate,
                             const std::string &targetType, Common::shared_ptr<Device> &scope);

    // The worker on a copy of the scope: a scope found for an empty one is
    // not handed back.
    int createAssociations(Common::shared_ptr<Device> source, AssociationPredicate &predicate,
                           const std::string &targetType, Common::shared_ptr<Device> scope);
    // The same with this operation's own target type.
    int createAssociations(Common::shared_ptr<Device> source, AssociationPredicate &predicate,
                           Common::shared_ptr<Device> scope);
    // Every predicate in list order with this operation's target type, sharing
    // one scope lookup: an empty scope is set to the module root above source
    // and handed back. The counts are added.
    int createAssociations(Common::shared_ptr<Device> source, PredicateList &predicates,
                           Common::shared_ptr<Device> &scope);

protected:
    std::string m_targetType;

private:
    // The module root above device (the device itself included), or null.
    static Common::shared_ptr<Device> moduleRootAbove(const Common::shared_ptr<Device> &device);
};

} // namespace Core

#endif
