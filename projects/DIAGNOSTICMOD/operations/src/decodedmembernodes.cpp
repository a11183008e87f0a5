#include "readdevicediagnosticinfo.h"

#include "interfacediagnosticmod.h"

namespace {

namespace MemberTree = Interface::DiagnosticMod::AttributeComposite;

} // namespace

namespace Operations {

Core::AttributeCompositePtr
ReadDeviceDiagnosticInfo::appendMapNode(const Core::AttributeCompositePtr &parent,
                                        const char *nodeName, const Core::AttributeMap &map) {
    Core::AttributeCompositePtr node(
        new Core::AttributeComposite(nodeName, Core::AttributeValue(map)));
    parent->addComposite(node);
    return node;
}

void ReadDeviceDiagnosticInfo::addDecodedMember(const Core::AttributeCompositePtr &parent,
                                                const char *type, uint8_t size,
                                                const char *memberName, const std::string &value) {
    Core::AttributeMap map;
    map[MemberTree::ATTR_NAME_TYPE] = Core::AttributeValue(std::string(type));
    map[MemberTree::ATTR_NAME_SIZE] = Core::AttributeValue(size);
    map[MemberTree::ATTR_NAME_NAME] = Core::AttributeValue(std::string(memberName));
    map[MemberTree::ATTR_NAME_VALUE] = Core::AttributeValue(value);
    appendMapNode(parent, MemberTree::ATTR_NAME_MEMBER, map);
}

} // namespace Operations
