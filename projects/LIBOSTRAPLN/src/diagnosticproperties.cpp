#include "diagnosticconversion.h"
#include "reportgenerator.h"
#include "reportpresentation.h"

#include <cstring>
#include <typeinfo>

// The diagnostic composite tree of a device to report properties: the
// dispatcher that picks a converter by node kind and name, the generic
// converter and the byte-dump converter.
namespace OSTRAPLN_PRIVATE {

namespace {

typedef Common::shared_ptr<Core::AttributeComposite> DiagnosticNode;

// The node's name attribute text, in place when the node holds it as a text.
const std::string &diagnosticNodeName(const DiagnosticNode &node, std::string &scratch) {
    return attributeText(compositeAttributes(*node), diagnosticKeys().name, scratch);
}

// Compared up to the first difference; the length is counted only for a
// name that matches that far (it may hold a NUL of its own).
bool diagnosticNameIn(const std::string &name, const char *const *first, const char *const *last) {
    for (const char *const *it = first; it != last; ++it)
        if (std::strcmp(name.c_str(), *it) == 0 && std::strlen(*it) == name.size())
            return true;
    return false;
}

bool diagnosticHasChildOfKind(const DiagnosticNode &node, const Core::AttributeKey &kind) {
    for (Core::AttributeCompositeList::iterator it = node->childrenBegin();
         it != node->childrenEnd(); ++it)
        if ((*it)->first == kind)
            return true;
    return false;
}

// Members whose index children carry their own value, meta value and device.
const char *const DIAGNOSTIC_INDEXED_VALUE_MEMBERS[] = {"pwPairedDrive", "wExtendedPairedDrive",
                                                        "wDeviceNumber", "wPhysicalDriveEraseState",
                                                        "wLogicalDriveEraseState"};
const char *const DIAGNOSTIC_HEX_DUMP_MEMBERS[] = {"bBuffer", "bNVRAMRawHexDump"};
const char *const DIAGNOSTIC_DRIVE_ERROR_LOGS[] = {"PARALLEL_SCSI_PHYSICAL_DRIVE_ERROR_LOG",
                                                   "SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG"};
const char *const DIAGNOSTIC_INLINED_STRUCTURES[] = {"boxInquiryData", "alarmData"};
const char *const DIAGNOSTIC_PORT_INFO_STRUCTURES[] = {"internalPortInfo", "externalPortInfo",
                                                       "additionalInternalPortInfo",
                                                       "additionalExternalPortInfo"};

template <size_t N> bool diagnosticNameIn(const std::string &name, const char *const (&names)[N]) {
    return diagnosticNameIn(name, names, names + N);
}

// "0x12 0x34 0x56" as "12 34 56": the two digits after each element's "0x",
// one element every 5 characters. Only the characters inside the text are
// read, so a text cut short or ending in a blank loses no more than its
// incomplete element's missing digits; an element's characters end at a NUL.
std::string diagnosticHexDumpDigits(const std::string &text) {
    const std::size_t count = text.size() / 5 + 1;
    // Written in place: two digits and a blank at most per element.
    std::string digits(3 * count, ' ');
    std::size_t length = 0;
    for (std::size_t i = 0; i < count && 5 * i + 2 < text.size(); ++i) {
        if (i > 0)
            digits[length++] = ' ';
        const std::size_t at = 5 * i + 2;
        if (text[at] == '\0')
            continue;
        digits[length++] = text[at];
        if (at + 1 < text.size() && text[at + 1] != '\0')
            digits[length++] = text[at + 1];
    }
    digits.resize(length);
    return digits;
}

enum DiagnosticValueKind {
    DIAGNOSTIC_SCALAR,
    DIAGNOSTIC_MAP,
    DIAGNOSTIC_PAIR,
    DIAGNOSTIC_LIST,
    DIAGNOSTIC_OTHER
};

// The kind of a held type. Within one program a type has one type_info, so
// the addresses are compared first; the full comparison (names) follows only
// when none is the same.
DiagnosticValueKind diagnosticValueKind(const std::type_info &type) {
    struct Known {
        const std::type_info *type;
        DiagnosticValueKind kind;
    };
    static const Known known[] = {{&typeid(std::string), DIAGNOSTIC_SCALAR},
                                  {&typeid(Core::AttributeMap), DIAGNOSTIC_MAP},
                                  {&typeid(unsigned int), DIAGNOSTIC_SCALAR},
                                  {&typeid(unsigned long long), DIAGNOSTIC_SCALAR},
                                  {&typeid(unsigned char), DIAGNOSTIC_SCALAR},
                                  {&typeid(unsigned short), DIAGNOSTIC_SCALAR},
                                  {&typeid(unsigned long), DIAGNOSTIC_SCALAR},
                                  {&typeid(int), DIAGNOSTIC_SCALAR},
                                  {&typeid(double), DIAGNOSTIC_SCALAR},
                                  {&typeid(Core::AttributePair), DIAGNOSTIC_PAIR},
                                  {&typeid(Core::AttributeValueList), DIAGNOSTIC_LIST}};
    for (const Known &entry : known)
        if (&type == entry.type)
            return entry.kind;
    for (const Known &entry : known)
        if (type == *entry.type)
            return entry.kind;
    return DIAGNOSTIC_OTHER;
}

// Whether the value is made of texts and numbers alone (in records, pairs
// and lists): it shares nothing with another thread, and its text is its own.
bool diagnosticPlainValue(const Core::AttributeValue &value) {
    switch (diagnosticValueKind(value.value().type())) {
    case DIAGNOSTIC_SCALAR:
        return true;
    case DIAGNOSTIC_MAP: {
        const Core::AttributeMap &map = *value.get<Core::AttributeMap>();
        for (Core::AttributeMap::const_iterator it = map.begin(); it != map.end(); ++it)
            if (!diagnosticPlainValue(it->second))
                return false;
        return true;
    }
    case DIAGNOSTIC_PAIR:
        return diagnosticPlainValue(value.get<Core::AttributePair>()->second);
    case DIAGNOSTIC_LIST: {
        const Core::AttributeValueList &list = *value.get<Core::AttributeValueList>();
        for (Core::AttributeValueList::const_iterator it = list.begin(); it != list.end(); ++it)
            if (!diagnosticPlainValue(*it))
                return false;
        return true;
    }
    case DIAGNOSTIC_OTHER:
        break;
    }
    return false;
}

bool diagnosticHasAssociation(const DiagnosticNode &node) {
    const Core::AttributeMap &attributes = compositeAttributes(*node);
    return attributes.find(diagnosticKeys().association) != attributes.end();
}

// convertsApart of the node and its subtree.
bool diagnosticConvertsApart(const DiagnosticNode &node) {
    const DiagnosticKeyTexts &keys = diagnosticKeys();
    if (node.useCount() != 1 || !diagnosticPlainValue(node->second))
        return false;
    // A meta value under the association name is shown as the device it
    // names.
    const Core::AttributeMap &attributes = compositeAttributes(*node);
    const Core::AttributeMap::const_iterator meta = attributes.find(keys.metaValue);
    if (meta != attributes.end()) {
        const Core::AttributePair *pair = meta->second.get<Core::AttributePair>();
        if (pair != nullptr && pair->first == keys.association)
            return false;
    }
    // The bit-field and indexed converters name the devices their elements'
    // and bits' associations find.
    const bool hasChildren = node->childrenBegin() != node->childrenEnd();
    if (node->first == keys.member && hasChildren) {
        std::string scratch;
        if (CReportGenerator::hasIndexedBitPositions(node) ||
            CReportGenerator::hasBitPositions(node) ||
            diagnosticNameIn(diagnosticNodeName(node, scratch), DIAGNOSTIC_INDEXED_VALUE_MEMBERS))
            for (Core::AttributeCompositeList::iterator it = node->childrenBegin();
                 it != node->childrenEnd(); ++it) {
                if (diagnosticHasAssociation(*it))
                    return false;
                for (Core::AttributeCompositeList::iterator bit = (*it)->childrenBegin();
                     bit != (*it)->childrenEnd(); ++bit)
                    if (diagnosticHasAssociation(*bit))
                        return false;
            }
    }
    for (Core::AttributeCompositeList::iterator it = node->childrenBegin();
         it != node->childrenEnd(); ++it)
        if (!diagnosticConvertsApart(*it))
            return false;
    return true;
}

} // namespace

bool CReportGenerator::convertsApart(const Common::shared_ptr<Core::AttributeComposite> &tree) {
    return !tree.isNull() && diagnosticConvertsApart(tree);
}

bool CReportGenerator::hasBitPositions(const Common::shared_ptr<Core::AttributeComposite> &node) {
    return diagnosticHasChildOfKind(node, diagnosticKeys().bitPosition);
}

bool CReportGenerator::hasIndexedBitPositions(
    const Common::shared_ptr<Core::AttributeComposite> &node) {
    for (Core::AttributeCompositeList::iterator it = node->childrenBegin();
         it != node->childrenEnd(); ++it)
        if ((*it)->first == diagnosticKeys().index &&
            diagnosticHasChildOfKind(*it, diagnosticKeys().bitPosition))
            return true;
    return false;
}

bool CReportGenerator::isErrorStructure(const Common::shared_ptr<Core::AttributeComposite> &node) {
    return node->first == diagnosticKeys().structure &&
           node->childrenBegin() != node->childrenEnd() &&
           (*node->childrenBegin())->first == diagnosticKeys().errorRecord;
}

void CReportGenerator::convertDiagnosticComposite(
    const Common::shared_ptr<Core::AttributeComposite> &node,
    const Common::shared_ptr<PropertyComposite> &parent) {
    const DiagnosticKeyTexts &keys = diagnosticKeys();
    const Core::AttributeKey &kind = node->first;
    std::string scratch;
    const std::string &name = diagnosticNodeName(node, scratch);
    const bool hasChildren = node->childrenBegin() != node->childrenEnd();

    if (kind == keys.structure) {
        // A failed command is always reported, whatever the structure.
        if (hasChildren && isErrorStructure(node))
            convertCompositeTree(node, parent);
        else if (diagnosticNameIn(name, DIAGNOSTIC_DRIVE_ERROR_LOGS))
            convertDriveErrorLog(node, parent);
        else if (name == "SURFACE_STATUS") {
            if (parent->GetAttribute("deviceType") == "ArrayController")
                convertCompositeTree(node, parent);
        } else if (name != "CREATED_BY_DATA")
            convertCompositeTree(node, parent);
    } else if (kind == keys.member && hasChildren) {
        if (hasIndexedBitPositions(node))
            convertIndexedMember(node, parent);
        else if (hasBitPositions(node) || diagnosticNameIn(name, DIAGNOSTIC_INDEXED_VALUE_MEMBERS))
            convertBitFieldMember(node, parent);
        else
            convertCompositeTree(node, parent);
    } else if (kind == keys.member) {
        if (diagnosticNameIn(name, DIAGNOSTIC_HEX_DUMP_MEMBERS))
            convertHexDumpMember(node, parent);
        else
            convertCompositeTree(node, parent);
    } else if (kind == keys.memberStructure) {
        if (diagnosticNameIn(name, DIAGNOSTIC_INLINED_STRUCTURES))
            inlineFirstInstance(node, parent);
        else if (diagnosticNameIn(name, DIAGNOSTIC_PORT_INFO_STRUCTURES))
            convertPortInfo(node, parent);
        else
            convertCompositeTree(node, parent);
    } else {
        convertCompositeTree(node, parent);
    }
}

Common::shared_ptr<PropertyComposite>
CReportGenerator::convertCompositeTree(const Common::shared_ptr<Core::AttributeComposite> &node,
                                       const Common::shared_ptr<PropertyComposite> &parent) {
    const DiagnosticKeyTexts &keys = diagnosticKeys();
    Common::shared_ptr<PropertyComposite> composite = convertComposite(node, false);
    std::string scratch;
    Core::AttributeCompositeList::iterator end = node->childrenEnd();
    for (Core::AttributeCompositeList::iterator it = node->childrenBegin(); it != end; ++it) {
        const DiagnosticNode &child = *it;
        if (child->first == keys.index || child->first == keys.bitPosition)
            continue;
        // A sense code stored after its qualifier is reported before it.
        Core::AttributeCompositeList::iterator next = it;
        ++next;
        if (next != end && diagnosticNodeName(child, scratch) == "bQualifier" &&
            diagnosticNodeName(*next, scratch) == "bSenseCode") {
            convertCompositeTree(*next, composite);
            convertCompositeTree(child, composite);
            it = next;
            continue;
        }
        convertDiagnosticComposite(child, composite);
    }
    parent->AddChild(composite);
    return composite;
}

void CReportGenerator::convertHexDumpMember(
    const Common::shared_ptr<Core::AttributeComposite> &node,
    const Common::shared_ptr<PropertyComposite> &parent) {
    const Core::AttributeKey &kind = node->first;
    Common::shared_ptr<PropertyComposite> member(
        new PropertyComposite(CKVRPresenter::getDisplayPropertyName(kind)));
    const Core::AttributeMap &attributes = compositeAttributes(*node);
    std::string scratch;
    for (Core::AttributeMap::const_iterator it = attributes.begin(); it != attributes.end(); ++it) {
        std::string text =
            CKVRPresenter::getDisplayValue(it->first, valueText(it->second, scratch), kind);
        if (it->first == diagnosticKeys().value && text.size() > 9 && text.compare(0, 2, "0x") == 0)
            text = diagnosticHexDumpDigits(text);
        member->m_attributes[CKVRPresenter::getDisplayPropertyName(it->first)] = std::move(text);
    }
    parent->AddChild(member);
}

} // namespace OSTRAPLN_PRIVATE
