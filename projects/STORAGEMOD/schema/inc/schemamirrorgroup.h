#ifndef VARDEX_STORAGEMOD_SCHEMAMIRRORGROUP_H
#define VARDEX_STORAGEMOD_SCHEMAMIRRORGROUP_H

#include "interfacestoragemod.h"
#include "schemadrivegroup.h"
#include "schemavisitors.h"

namespace Interface {
namespace StorageMod {
namespace MirrorGroup {
extern const char *ATTR_NAME_MIRROR_GROUP_NUMBER;
} // namespace MirrorGroup
} // namespace StorageMod
} // namespace Interface

namespace Schema {

// What DriveGroup needs to know of a mirror group.
struct MirrorGroupTraits {
    typedef VisitorMirrorGroup Visitor;
    static const char *typeValue() {
        return Interface::StorageMod::MirrorGroup::ATTR_VALUE_TYPE_MIRROR_GROUP;
    }
    static const char *numberName() {
        return Interface::StorageMod::MirrorGroup::ATTR_NAME_MIRROR_GROUP_NUMBER;
    }
    static const char *tag() { return ",MG:"; }
};

// One mirror group of a mirrored logical drive (see DriveGroup), tagged
// ",MG:" in its unique id.
class MirrorGroup : public DriveGroup<MirrorGroup, MirrorGroupTraits> {
public:
    MirrorGroup(const unsigned char &number, const DriveList &dataDrives);
    MirrorGroup(const MirrorGroup &other);
    ~MirrorGroup() override;

private:
    MirrorGroup &operator=(const MirrorGroup &) = delete;
};

} // namespace Schema

#endif
