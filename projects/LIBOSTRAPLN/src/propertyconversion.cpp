#include "diagnosticconversion.h"
#include "propertyrendering.h"
#include "reportgenerator.h"
#include "reportpresentation.h"

#include "interfacekoralmod.h"

#include <charconv>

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

DiagnosticKeyTexts::DiagnosticKeyTexts()
    : structure(Keys::STRUCTURE), member(Keys::MEMBER), memberStructure(Keys::MEMBER_STRUCTURE),
      memberStructureInstance(Keys::MEMBER_STRUCTURE_INSTANCE), index(Keys::INDEX),
      bitPosition(Keys::BIT_POSITION), errorRecord(Keys::ERROR_RECORD), name(Keys::NAME),
      value(Keys::VALUE), offset(Keys::OFFSET), size(Keys::SIZE), status(Keys::STATUS),
      bitValue(Keys::BIT_VALUE), metaValue(Keys::META_VALUE), association(Keys::ASSOCIATION),
      parityGroup(Keys::PARITY_GROUP), deviceType(Interface::KORALMod::Device::ATTR_NAME_TYPE) {}

const DiagnosticKeyTexts &diagnosticKeys() {
    static const DiagnosticKeyTexts keys;
    return keys;
}

std::string attributeText(const Core::AttributeMap &attributes, const Core::AttributeKey &name) {
    Core::AttributeMap::const_iterator found = attributes.find(name);
    return found == attributes.end() ? std::string() : found->second.text();
}

const std::string &valueText(const Core::AttributeValue &value, std::string &scratch) {
    return value.text(scratch);
}

const std::string &attributeText(const Core::AttributeMap &attributes,
                                 const Core::AttributeKey &name, std::string &scratch) {
    Core::AttributeMap::const_iterator found = attributes.find(name);
    if (found != attributes.end())
        return valueText(found->second, scratch);
    scratch.clear();
    return scratch;
}

std::string characterCount(const std::string &text) {
    char count[24];
    const std::to_chars_result end =
        std::to_chars(count, count + sizeof count, static_cast<unsigned long>(text.size()));
    return std::string(count, end.ptr);
}

Common::shared_ptr<PropertyComposite>
makePseudoMember(const std::string &id, const std::string &size, const std::string &value) {
    // The four attributes in their order, copied as a whole and then filled
    // in place: no name is looked up or placed per member.
    static const PropertyAttributes ROWS = [] {
        PropertyAttributes rows;
        rows["id"];
        rows["size"];
        rows["type"] = "char []";
        rows["value"];
        return rows;
    }();
    Common::shared_ptr<PropertyComposite> member(
        new PropertyComposite(CKVRPresenter::getDisplayPropertyName(diagnosticKeys().member)));
    member->m_attributes = ROWS;
    PropertyAttributes::iterator row = member->m_attributes.begin();
    row->second = id;
    (++row)->second = size;
    ++row;
    (++row)->second = value;
    return member;
}

Common::shared_ptr<PropertyComposite> makePseudoMember(const std::string &id,
                                                       const std::string &value) {
    return makePseudoMember(id, characterCount(value), value);
}

Common::pair<std::string, Core::AttributeValue> CReportGenerator::findCompositeAttribute(
    const Common::shared_ptr<Core::AttributeComposite> &composite, const std::string &name) {
    const Core::AttributeMap &attributes = compositeAttributes(*composite);
    Core::AttributeMap::const_iterator found = attributes.find(name);
    if (found == attributes.end())
        return Common::pair<std::string, Core::AttributeValue>(std::string(),
                                                               Core::AttributeValue(std::string()));
    return Common::pair<std::string, Core::AttributeValue>(name, found->second);
}

namespace {

const std::string CONVERSION_NO_TEXT;

// Set while convertApart runs on this thread: the facts of the device it
// converts for, which stand in for the current device.
thread_local const DisplayDeviceFacts *conversionApartFacts = nullptr;

} // namespace

std::string CReportGenerator::deviceAttributeDisplayValue(const Core::AttributePair &attribute) {
    if (conversionApartFacts != nullptr)
        return CKVRPresenter::getAttributeDisplayValue(attribute, *conversionApartFacts);
    return CKVRPresenter::getAttributeDisplayValue(attribute, m_currentDevice);
}

void CReportGenerator::convertApart(const Common::shared_ptr<Core::AttributeComposite> &tree,
                                    const Common::shared_ptr<PropertyComposite> &node,
                                    const DisplayDeviceFacts &facts) {
    struct Scope {
        explicit Scope(const DisplayDeviceFacts &facts) { conversionApartFacts = &facts; }
        ~Scope() { conversionApartFacts = nullptr; }
    } scope(facts);
    for (Core::AttributeCompositeList::iterator child = tree->childrenBegin();
         child != tree->childrenEnd(); ++child)
        convertDiagnosticComposite(*child, node);
}

bool CReportGenerator::convertingApart() { return conversionApartFacts != nullptr; }

Common::shared_ptr<PropertyComposite>
CReportGenerator::convertComposite(const Common::shared_ptr<Core::AttributeComposite> &composite,
                                   bool withDeviceType) {
    const DiagnosticKeyTexts &keys = diagnosticKeys();
    const Core::AttributeKey &kind = composite->first;
    Common::shared_ptr<PropertyComposite> property(
        new PropertyComposite(CKVRPresenter::getDisplayPropertyName(kind)));

    const Core::AttributeMap &attributes = compositeAttributes(*composite);
    // Every attribute but the offset and the association is shown.
    std::size_t shown = 0;
    for (Core::AttributeMap::const_iterator it = attributes.begin(); it != attributes.end(); ++it)
        if (it->first != keys.offset && it->first != keys.association)
            ++shown;
    property->m_attributes.reserve(shown);
    // The name and offset attributes, read once the walk is done.
    const Core::AttributeValue *memberName = nullptr;
    const Core::AttributeValue *offset = nullptr;
    std::string scratch;
    for (Core::AttributeMap::const_iterator it = attributes.begin(); it != attributes.end(); ++it) {
        const Core::AttributeKey &key = it->first;
        if (key == keys.status) {
            property->m_attributes[CKVRPresenter::getDisplayPropertyName(keys.status)] =
                CKVRPresenter::getDisplayValue(keys.status, valueText(it->second, scratch),
                                               std::string());
        } else if (withDeviceType && key == keys.deviceType) {
            property->m_attributes[PROPERTY_DEVICE_TYPE] =
                CKVRPresenter::getDisplayValue(key, valueText(it->second, scratch), std::string());
        } else if (key == keys.metaValue) {
            property->m_attributes[PROPERTY_META_VALUE] = deviceAttributeDisplayValue(*it);
        } else if (key == keys.offset) {
            offset = &it->second;
        } else if (key != keys.association) {
            if (key == keys.name)
                memberName = &it->second;
            property->m_attributes[CKVRPresenter::getDisplayPropertyName(key)] =
                CKVRPresenter::getDisplayValue(key, valueText(it->second, scratch), kind);
        }
    }

    // A member without a meaning of its own gets the one its formatting rule
    // gives, if any.
    const std::string &name =
        memberName != nullptr ? valueText(*memberName, scratch) : CONVERSION_NO_TEXT;
    if (!name.empty() && attributeText(*property, PROPERTY_META_VALUE).empty()) {
        std::string offsetScratch;
        const std::string formatted = formatStructureMemberValue(
            name, attributeText(*property, PROPERTY_VALUE),
            offset != nullptr ? valueText(*offset, offsetScratch) : CONVERSION_NO_TEXT);
        if (!formatted.empty())
            property->m_attributes[PROPERTY_META_VALUE] = formatted;
    }

    // A failed command is always critical, whatever status it carries.
    if (kind == keys.errorRecord)
        property->m_attributes[CKVRPresenter::getDisplayPropertyName(keys.status)] =
            CKVRPresenter::getDisplayValue(keys.status, "Critical", std::string());
    return property;
}

} // namespace OSTRAPLN_PRIVATE
