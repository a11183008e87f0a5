#include "diagnosticconversion.h"
#include "reportgenerator.h"
#include "reportpresentation.h"

#include "interfacekoralmod.h"

#include <cstdio>

// One attribute composite to one report property, and the helpers the
// diagnostic converters share.
namespace OSTRAPLN_PRIVATE {

namespace Keys = DiagnosticKeys;

const Core::AttributeMap &compositeAttributes(const Core::AttributeComposite &node) {
    // The empty map's sentinel is made here, once, so that reading it never
    // allocates.
    static const Core::AttributeMap NONE = [] {
        Core::AttributeMap empty;
        empty.begin();
        return empty;
    }();
    if (const Core::AttributeMap *attributes = node.second.get<Core::AttributeMap>())
        return *attributes;
    return NONE;
}

std::string attributeText(const Core::AttributeMap &attributes, const std::string &name) {
    Core::AttributeMap::const_iterator found = attributes.find(name);
    return found == attributes.end() ? std::string() : found->second.text();
}

std::string characterCount(const std::string &text) {
    char count[24];
    std::snprintf(count, sizeof count, "%lu", static_cast<unsigned long>(text.size()));
    return count;
}

Common::shared_ptr<PropertyComposite>
makePseudoMember(const std::string &id, const std::string &size, const std::string &value) {
    Common::shared_ptr<PropertyComposite> member(
        new PropertyComposite(CKVRPresenter::getDisplayName(Keys::MEMBER)));
    member->m_attributes["id"] = id;
    member->m_attributes["size"] = size;
    member->m_attributes["type"] = "char []";
    member->m_attributes["value"] = value;
    return member;
}

Common::shared_ptr<PropertyComposite> makePseudoMember(const std::string &id,
                                                       const std::string &value) {
    return makePseudoMember(id, characterCount(value), value);
}

Common::pair<std::string, Core::AttributeValue>
CReportGenerator::findCompositeAttribute(Common::shared_ptr<Core::AttributeComposite> composite,
                                         const std::string &name) {
    const Core::AttributeMap &attributes = compositeAttributes(*composite);
    Core::AttributeMap::const_iterator found = attributes.find(name);
    if (found == attributes.end())
        return Common::pair<std::string, Core::AttributeValue>(std::string(),
                                                               Core::AttributeValue(std::string()));
    return Common::pair<std::string, Core::AttributeValue>(name, found->second);
}

Common::shared_ptr<PropertyComposite>
CReportGenerator::convertComposite(Common::shared_ptr<Core::AttributeComposite> composite,
                                   bool withDeviceType) {
    const std::string kind = composite->first;
    Common::shared_ptr<PropertyComposite> property(
        new PropertyComposite(CKVRPresenter::getDisplayName(kind)));
    const std::string statusName = CKVRPresenter::getDisplayName(Keys::STATUS);

    const Core::AttributeMap &attributes = compositeAttributes(*composite);
    std::string memberName;
    std::string offset;
    for (Core::AttributeMap::const_iterator it = attributes.begin(); it != attributes.end(); ++it) {
        const std::string &key = it->first;
        const std::string text = it->second.text();
        if (key == Keys::STATUS) {
            property->m_attributes[statusName] =
                CKVRPresenter::getDisplayValue(Keys::STATUS, text, std::string());
        } else if (withDeviceType && key == Interface::KORALMod::Device::ATTR_NAME_TYPE) {
            property->m_attributes["deviceType"] =
                CKVRPresenter::getDisplayValue(key, text, std::string());
        } else if (key == Keys::META_VALUE) {
            property->m_attributes["metaValue"] =
                CKVRPresenter::getAttributeDisplayValue(*it, m_currentDevice);
        } else if (key == Keys::OFFSET) {
            offset = text;
        } else if (key != Keys::ASSOCIATION) {
            if (key == Keys::NAME)
                memberName = text;
            property->m_attributes[CKVRPresenter::getDisplayName(key)] =
                CKVRPresenter::getDisplayValue(key, text, kind);
        }
    }

    // A member without a meaning of its own gets the one its formatting rule
    // gives, if any.
    if (!memberName.empty() && property->GetAttribute("metaValue").empty()) {
        const std::string formatted =
            formatStructureMemberValue(memberName, property->GetAttribute("value"), offset);
        if (!formatted.empty())
            property->m_attributes["metaValue"] = formatted;
    }

    // A failed command is always critical, whatever status it carries.
    if (kind == Keys::ERROR_RECORD)
        property->m_attributes[statusName] =
            CKVRPresenter::getDisplayValue(Keys::STATUS, "Critical", std::string());
    return property;
}

} // namespace OSTRAPLN_PRIVATE
