#ifndef VARDEX_STORAGEMOD_SCHEMAPARITYGROUP_H
#define VARDEX_STORAGEMOD_SCHEMAPARITYGROUP_H

#include "interfacestoragemod.h"
#include "schemadrivegroup.h"
#include "schemavisitors.h"

namespace Interface {
namespace StorageMod {
namespace ParityGroup {
extern const char *ATTR_NAME_PARITY_GROUP_NUMBER;
} // namespace ParityGroup
} // namespace StorageMod
} // namespace Interface

namespace Schema {

// What DriveGroup needs to know of a parity group.
struct ParityGroupTraits {
    typedef VisitorParityGroup Visitor;
    static const char *typeValue() {
        return Interface::StorageMod::ParityGroup::ATTR_VALUE_TYPE_PARITY_GROUP;
    }
    static const char *numberName() {
        return Interface::StorageMod::ParityGroup::ATTR_NAME_PARITY_GROUP_NUMBER;
    }
    static const char *tag() { return ",PG:"; }
};

// One parity group of a striped-parity logical drive (see DriveGroup), tagged
// ",PG:" in its unique id.
class ParityGroup : public DriveGroup<ParityGroup, ParityGroupTraits> {
public:
    ParityGroup(const unsigned char &number, const DriveList &dataDrives);
    ParityGroup(const ParityGroup &other);
    ~ParityGroup() override;

private:
    ParityGroup &operator=(const ParityGroup &) = delete;
};

} // namespace Schema

#endif
