// The decoded-bit node the controller feature decoders append to a member.
#include "interfacediagnosticmod.h"
#include "readdevicediagnosticinfo.h"

namespace Operations {

void ReadDeviceDiagnosticInfo::appendBitNode(const Core::AttributeCompositePtr &member,
                                             const Core::AttributeValue &position,
                                             const std::string &metaName,
                                             const std::string &metaValue,
                                             const Core::AttributeMap &extra) {
    namespace BitTree = Interface::DiagnosticMod::AttributeComposite;
    if (member.isNull())
        return;
    Core::AttributeMap map = extra;
    map[BitTree::ATTR_NAME_VALUE] = position;
    map[BitTree::ATTR_NAME_META_VALUE] =
        Core::AttributeValue(Core::AttributePair(metaName, Core::AttributeValue(metaValue)));
    member->addComposite(Core::AttributeCompositePtr(
        new Core::AttributeComposite(BitTree::ATTR_NAME_BIT_POSITION, Core::AttributeValue(map))));
}

} // namespace Operations
