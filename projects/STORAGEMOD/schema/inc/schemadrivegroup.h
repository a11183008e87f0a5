#ifndef VARDEX_STORAGEMOD_SCHEMADRIVEGROUP_H
#define VARDEX_STORAGEMOD_SCHEMADRIVEGROUP_H

#include <string>

#include "cloneableinherit.h"
#include "devicecomposite.h"
#include "deviceoperationregistry.h"
#include "interfacekoralmod.h"
#include "list.h"
#include "schemavisitors.h"
#include "sharedptr.h"

namespace Schema {

// What the groups of a logical drive (its parity groups and mirror groups)
// share: a child of the logical drive with the numbers of its member physical
// drives. The group number lives only in its number attribute. No command
// transport.
//
// Group is the class itself; Traits names its type value (typeValue()), its
// number attribute (numberName()), the tag of its unique id (tag()) and its
// visitor interface (Visitor).
template <class Group, class Traits>
class DriveGroup : public Common::CloneableInherit<Core::DeviceComposite,
                                                   Common::shared_ptr<Core::Device>, Group>,
                   public DeviceOperationRegistry<Group> {
public:
    typedef Common::list<unsigned short> DriveList;

    ~DriveGroup() override {}

    // The member drives in the order discovery gave them; no lock.
    DriveList &getDataDrives() { return m_dataDrives; }

    // Same type attribute and equal number attribute texts; members play no part.
    bool IsSameDevice(const Core::Device *other) override {
        const char *number = Traits::numberName();
        if (other == nullptr ||
            !other->hasAttributeValue(Interface::KORALMod::Device::ATTR_NAME_TYPE,
                                      Traits::typeValue()))
            return false;
        if (!this->hasAttribute(number) || !other->hasAttribute(number))
            return false;
        return this->getAttributeAsString(number) == other->getAttributeAsString(number);
    }

    // Takes the member list of a rediscovered group of the same class.
    void UpdateFrom(Common::shared_ptr<Core::Device> fresh) override {
        const Group *group = dynamic_cast<const Group *>(fresh.get());
        if (group == nullptr || group == this)
            return;
        m_dataDrives = static_cast<const DriveGroup &>(*group).m_dataDrives;
    }

    // The parent's id, the tag and the number; a detached group has the tag
    // and number alone.
    std::string BuildUniqueId() override {
        Common::shared_ptr<Core::Device> parent = this->GetParent();
        std::string id = parent.isNull() ? std::string() : parent->UniqueId();
        return id + Traits::tag() + this->getAttributeAsString(Traits::numberName());
    }

    Core::OperationReturn Perform(Core::VisitorDevice *visitor) override {
        return performVisit<typename Traits::Visitor>(visitor, static_cast<Group &>(*this));
    }

protected:
    // Publishes the type and the number (decimal text).
    DriveGroup(unsigned char number, const DriveList &dataDrives) : m_dataDrives(dataDrives) {
        this->addAttribute(Core::AttributePair(Interface::KORALMod::Device::ATTR_NAME_TYPE,
                                               Core::AttributeValue(Traits::typeValue())));
        this->addAttribute(Core::AttributePair(Traits::numberName(),
                                               Core::AttributeValue(std::to_string(number))));
    }
    DriveGroup(const DriveGroup &other)
        : Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>, Group>(
              other),
          DeviceOperationRegistry<Group>(), m_dataDrives(other.m_dataDrives) {}

private:
    DriveGroup &operator=(const DriveGroup &) = delete;

    DriveList m_dataDrives;
};

} // namespace Schema

#endif
