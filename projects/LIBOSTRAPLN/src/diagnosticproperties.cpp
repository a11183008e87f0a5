#include "diagnosticconversion.h"
#include "reportgenerator.h"
#include "reportpresentation.h"

#include "outputstream.h"

// The diagnostic composite tree of a device to report properties: the
// dispatcher that picks a converter by node kind and name, the generic
// converter and the byte-dump converter.
namespace OSTRAPLN_PRIVATE {

namespace {

namespace Keys = DiagnosticKeys;

typedef Common::shared_ptr<Core::AttributeComposite> DiagnosticNode;

std::string diagnosticNodeName(const DiagnosticNode &node) {
    const Core::AttributeMap &attributes = compositeAttributes(*node);
    return attributeText(attributes, Keys::NAME);
}

bool diagnosticNameIn(const std::string &name, const char *const *first, const char *const *last) {
    for (const char *const *it = first; it != last; ++it)
        if (name == *it)
            return true;
    return false;
}

bool diagnosticHasChildOfKind(const DiagnosticNode &node, const std::string &kind) {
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
// incomplete element's missing digits.
std::string diagnosticHexDumpDigits(const std::string &text) {
    Common::OutputStreamToBuffer digits;
    const std::size_t count = text.size() / 5 + 1;
    for (std::size_t i = 0; i < count && 5 * i + 2 < text.size(); ++i) {
        if (i > 0)
            digits.writeText(" ");
        digits.writeText(text.substr(5 * i + 2, 2).c_str());
    }
    return digits.getBuffer();
}

} // namespace

bool CReportGenerator::hasBitPositions(Common::shared_ptr<Core::AttributeComposite> node) {
    return diagnosticHasChildOfKind(node, Keys::BIT_POSITION);
}

bool CReportGenerator::hasIndexedBitPositions(Common::shared_ptr<Core::AttributeComposite> node) {
    for (Core::AttributeCompositeList::iterator it = node->childrenBegin();
         it != node->childrenEnd(); ++it)
        if ((*it)->first == Keys::INDEX && diagnosticHasChildOfKind(*it, Keys::BIT_POSITION))
            return true;
    return false;
}

bool CReportGenerator::isErrorStructure(Common::shared_ptr<Core::AttributeComposite> node) {
    return node->first == Keys::STRUCTURE && node->childrenBegin() != node->childrenEnd() &&
           (*node->childrenBegin())->first == Keys::ERROR_RECORD;
}

void CReportGenerator::convertDiagnosticComposite(Common::shared_ptr<Core::AttributeComposite> node,
                                                  Common::shared_ptr<PropertyComposite> parent) {
    const std::string kind = node->first;
    const std::string name = diagnosticNodeName(node);
    const bool hasChildren = node->childrenBegin() != node->childrenEnd();

    if (kind == Keys::STRUCTURE) {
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
    } else if (kind == Keys::MEMBER && hasChildren) {
        if (hasIndexedBitPositions(node))
            convertIndexedMember(node, parent);
        else if (hasBitPositions(node) || diagnosticNameIn(name, DIAGNOSTIC_INDEXED_VALUE_MEMBERS))
            convertBitFieldMember(node, parent);
        else
            convertCompositeTree(node, parent);
    } else if (kind == Keys::MEMBER) {
        if (diagnosticNameIn(name, DIAGNOSTIC_HEX_DUMP_MEMBERS))
            convertHexDumpMember(node, parent);
        else
            convertCompositeTree(node, parent);
    } else if (kind == Keys::MEMBER_STRUCTURE) {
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
CReportGenerator::convertCompositeTree(Common::shared_ptr<Core::AttributeComposite> node,
                                       Common::shared_ptr<PropertyComposite> parent) {
    Common::shared_ptr<PropertyComposite> composite = convertComposite(node, false);
    Core::AttributeCompositeList::iterator end = node->childrenEnd();
    for (Core::AttributeCompositeList::iterator it = node->childrenBegin(); it != end; ++it) {
        const DiagnosticNode child = *it;
        if (child->first == Keys::INDEX || child->first == Keys::BIT_POSITION)
            continue;
        // A sense code stored after its qualifier is reported before it.
        Core::AttributeCompositeList::iterator next = it;
        ++next;
        if (next != end && diagnosticNodeName(child) == "bQualifier" &&
            diagnosticNodeName(*next) == "bSenseCode") {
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

void CReportGenerator::convertHexDumpMember(Common::shared_ptr<Core::AttributeComposite> node,
                                            Common::shared_ptr<PropertyComposite> parent) {
    const std::string kind = node->first;
    Common::shared_ptr<PropertyComposite> member(
        new PropertyComposite(CKVRPresenter::getDisplayName(kind)));
    const Core::AttributeMap &attributes = compositeAttributes(*node);
    for (Core::AttributeMap::const_iterator it = attributes.begin(); it != attributes.end(); ++it) {
        std::string text = CKVRPresenter::getDisplayValue(it->first, it->second.text(), kind);
        if (it->first == Keys::VALUE && text.size() > 9 && text.compare(0, 2, "0x") == 0)
            text = diagnosticHexDumpDigits(text);
        member->m_attributes[CKVRPresenter::getDisplayName(it->first)] = text;
    }
    parent->AddChild(member);
}

} // namespace OSTRAPLN_PRIVATE
