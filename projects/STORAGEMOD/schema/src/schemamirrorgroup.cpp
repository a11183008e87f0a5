/*
 * Defines a drive group that adds only a group number attribute name here; its constructors pass
 * the number, the drives or the source object straight to DriveGroup.
 */
#include "schemamirrorgroup.h"

#include "interfaceidentifier.h"

namespace Interface {
namespace StorageMod {
namespace MirrorGroup {
INTERFACE_IDENTIFIER(ATTR_NAME_MIRROR_GROUP_NUMBER);
} // namespace MirrorGroup
} // namespace StorageMod
} // namespace Interface

namespace Schema {

MirrorGroup::MirrorGroup(const unsigned char &number, const DriveList &dataDrives)
    : DriveGroup(number, dataDrives) {}

MirrorGroup::MirrorGroup(const MirrorGroup &other) : DriveGroup(other) {}

MirrorGroup::~MirrorGroup() {}

} // namespace Schema
