#include "schemaparitygroup.h"

#include "interfaceidentifier.h"

namespace Interface {
namespace StorageMod {
namespace ParityGroup {
INTERFACE_IDENTIFIER(ATTR_NAME_PARITY_GROUP_NUMBER);
} // namespace ParityGroup
} // namespace StorageMod
} // namespace Interface

namespace Schema {

ParityGroup::ParityGroup(const unsigned char &number, const DriveList &dataDrives)
    : DriveGroup(number, dataDrives) {}

ParityGroup::ParityGroup(const ParityGroup &other) : DriveGroup(other) {}

ParityGroup::~ParityGroup() {}

} // namespace Schema
