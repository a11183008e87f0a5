#ifndef VARDEX_STORAGEMOD_SCHEMAPARITYGROUP_H
#define VARDEX_STORAGEMOD_SCHEMAPARITYGROUP_H

#include <string>

#include "cloneableinherit.h"
#include "devicecomposite.h"
#include "deviceoperationregistry.h"
#include "interfacestoragemod.h"
#include "list.h"

namespace Interface {
namespace StorageMod {
namespace ParityGroup {
extern const char *ATTR_NAME_PARITY_GROUP_NUMBER;
} // namespace ParityGroup
} // namespace StorageMod
} // namespace Interface

namespace Schema {

// One parity group of a striped-parity logical drive, a child of the
// logical drive, with the numbers of its member physical drives. The group
// number lives only in its number attribute. No command transport.
class ParityGroup : public Common::CloneableInherit<Core::DeviceComposite,
                                                    Common::shared_ptr<Core::Device>, ParityGroup>,
                    public DeviceOperationRegistry<ParityGroup> {
public:
    typedef Common::list<unsigned short> DriveList;

    ParityGroup(const unsigned char &number, const DriveList &dataDrives);
    ParityGroup(const ParityGroup &other);
    ~ParityGroup() override;

    // The member drives in the order discovery gave them; no lock.
    DriveList &getDataDrives() { return m_dataDrives; }

    // Same type attribute and equal number attribute texts; members play no part.
    bool IsSameDevice(const Core::Device *other) override;
    // Takes the member list of a rediscovered group of this class.
    void UpdateFrom(Common::shared_ptr<Core::Device> fresh) override;
    std::string BuildUniqueId() override;
    Core::OperationReturn Perform(Core::VisitorDevice *visitor) override;

private:
    ParityGroup &operator=(const ParityGroup &) = delete;

    DriveList m_dataDrives;
};

} // namespace Schema

#endif
