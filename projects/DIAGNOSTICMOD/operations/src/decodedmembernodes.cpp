#include "readdevicediagnosticinfo.h"

#include "diagnosticnodeshape.h"

namespace Operations {

Core::AttributeCompositePtr
ReadDeviceDiagnosticInfo::appendMapNode(const Core::AttributeCompositePtr &parent,
                                        const char *nodeName, const Core::AttributeMap &map) {
    Core::AttributeCompositePtr node(
        Common::make_shared<Core::AttributeComposite>(nodeName, Core::AttributeValue(map)));
    parent->addComposite(node);
    return node;
}

void ReadDeviceDiagnosticInfo::addDecodedMember(const Core::AttributeCompositePtr &parent,
                                                const char *type, uint8_t size,
                                                const char *memberName, const std::string &value) {
    DiagnosticNodeShape::Node member(DiagnosticShapes::unplacedMember(), parent);
    member.text(DiagnosticShapes::UNPLACED_TYPE) = type;
    member.value(DiagnosticShapes::UNPLACED_SIZE) = Core::AttributeValue(size);
    member.text(DiagnosticShapes::UNPLACED_NAME) = memberName;
    member.text(DiagnosticShapes::UNPLACED_VALUE) = value;
}

} // namespace Operations
