#include "associationoperation.h"

#include "deviceassociation.h"
#include "devicefinder.h"
#include "interfacekoralmod.h"

namespace Core {

DeviceAssociationOperation::DeviceAssociationOperation(const std::string &targetType)
    : DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION),
      m_targetType(targetType) {}

DeviceAssociationOperation::~DeviceAssociationOperation() {}

void DeviceAssociationOperation::linkDevices(const std::string &associationName,
                                             const Common::shared_ptr<Device> &holder,
                                             const Common::shared_ptr<Device> &member) {
    if (holder.isNull() || member.isNull())
        return;
    if (holder->HasAssociation(associationName)) {
        Common::shared_ptr<DeviceAssociation> association = holder->GetAssociation(associationName);
        if (association.isNull())
            return;
        for (DeviceList::iterator it = association->devicesBegin(); it != association->devicesEnd();
             ++it)
            if (it->get() == member.get())
                return;
        association->AddDevice(member);
        return;
    }
    Common::shared_ptr<DeviceAssociation> association(new DeviceAssociation(associationName));
    association->AddDevice(member);
    holder->AddAssociation(association);
}

Common::shared_ptr<Device>
DeviceAssociationOperation::moduleRootAbove(const Common::shared_ptr<Device> &device) {
    if (device.isNull())
        return Common::shared_ptr<Device>();
    DeviceFinder finder(device);
    finder.addCriterion(Interface::KORALMod::Device::ATTR_NAME_TYPE,
                        AttributeValue(Interface::KORALMod::ModRoot::ATTR_VALUE_TYPE_MOD_ROOT));
    return finder.findFirst(DeviceFinder::DIRECTION_UP);
}

int DeviceAssociationOperation::createAssociationsIn(Common::shared_ptr<Device> source,
                                                     AssociationPredicate &predicate,
                                                     const std::string &targetType,
                                                     Common::shared_ptr<Device> &scope) {
    if (scope.isNull())
        scope = moduleRootAbove(source);
    if (scope.isNull())
        return 0;

    DeviceFinder finder(scope);
    finder.addCriterion(Interface::KORALMod::Device::ATTR_NAME_TYPE, AttributeValue(targetType));
    DeviceList candidates;
    finder.find(candidates, DeviceFinder::DIRECTION_DOWN);

    int count = 0;
    for (DeviceList::iterator it = candidates.begin(); it != candidates.end(); ++it) {
        if (!predicate.matches(source, *it))
            continue;
        if ((predicate.direction() & AssociationPredicate::LINK_ON_SOURCE) != 0) {
            linkDevices(predicate.associationName(), source, *it);
            ++count;
        }
        if ((predicate.direction() & AssociationPredicate::LINK_ON_CANDIDATE) != 0) {
            linkDevices(predicate.associationName(), *it, source);
            ++count;
        }
    }
    return count;
}

int DeviceAssociationOperation::createAssociations(Common::shared_ptr<Device> source,
                                                   AssociationPredicate &predicate,
                                                   const std::string &targetType,
                                                   Common::shared_ptr<Device> scope) {
    return createAssociationsIn(source, predicate, targetType, scope);
}

int DeviceAssociationOperation::createAssociations(Common::shared_ptr<Device> source,
                                                   AssociationPredicate &predicate,
                                                   Common::shared_ptr<Device> scope) {
    return createAssociationsIn(source, predicate, m_targetType, scope);
}

int DeviceAssociationOperation::createAssociations(Common::shared_ptr<Device> source,
                                                   PredicateList &predicates,
                                                   Common::shared_ptr<Device> &scope) {
    if (scope.isNull())
        scope = moduleRootAbove(source);
    int count = 0;
    for (PredicateList::iterator it = predicates.begin(); it != predicates.end(); ++it) {
        if (*it == nullptr)
            continue;
        Common::shared_ptr<Device> scopeCopy = scope;
        count += createAssociationsIn(source, **it, m_targetType, scopeCopy);
    }
    return count;
}

} // namespace Core
