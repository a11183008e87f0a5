/*
 * Builds the property rows for members whose value is broken down into flags or drive-map
 * elements. Both converters follow one path: createMemberStructureProperty makes the header,
 * addInstanceProperties fills one instance for each flag node, and the finished header is hung
 * under the parent. The indexed form has one more level of nodes and resolves a device for each
 * index through findIndexedDevice. Device lookups depend on m_currentDevice or on the global
 * device tree, so the code asserts that they do not run while convertingApart() holds.
 */
#include "diagnosticconversion.h"
#include "plnglobals.h"
#include "reportgenerator.h"
#include "reportpresentation.h"

#include "interfacediagnosticmod.h"
#include "interfacekoralmod.h"

#include <cassert>

// Members decoded element by element: one "MetaPropertyStructure" per
// member, one "MetaStructure" instance per flag bit or drive-map element,
// each holding pseudo-member rows.
namespace OSTRAPLN_PRIVATE {

namespace {

// The entry's value as a criteria map; empty when it holds anything else.
const Core::AttributeMap &memberCriteria(const Core::AttributeValue &value) {
    // The function returns a reference, so the empty map has to outlive the call; one static map
    // serves every entry that holds no criteria.
    static const Core::AttributeMap NONE = [] {
        Core::AttributeMap empty;
        empty.begin();
        return empty;
    }();
    if (const Core::AttributeMap *criteria = value.get<Core::AttributeMap>())
        return *criteria;
    return NONE;
}

} // namespace

Common::shared_ptr<PropertyComposite> CReportGenerator::createMemberStructureProperty(
    const Common::shared_ptr<Core::AttributeComposite> &node) {
    const DiagnosticKeyTexts &keys = diagnosticKeys();
    const Core::AttributeMap &attributes = compositeAttributes(*node);
    // Declared ahead of the reference because attributeText may return text kept in this string,
    // which must then live as long as the reference is used.
    std::string valueScratch;
    const std::string &value = attributeText(attributes, keys.value, valueScratch);

    Common::shared_ptr<PropertyComposite> header(
        new PropertyComposite(CKVRPresenter::getDisplayPropertyName(keys.memberStructure)));
    std::string nameScratch;
    header->m_attributes[PROPERTY_ID] = CKVRPresenter::getDisplayValue(
        keys.name, attributeText(attributes, keys.name, nameScratch), std::string());
    // The size is counted from the value's text and the type below is a fixed text; neither is
    // read from an attribute of the node.
    header->m_attributes[PROPERTY_SIZE] =
        CKVRPresenter::getDisplayValue(keys.name, characterCount(value), std::string());
    header->m_attributes[PROPERTY_TYPE] = "char []";
    header->m_attributes[PROPERTY_VALUE] =
        CKVRPresenter::getDisplayValue(keys.value, value, std::string());
    return header;
}

// Turns the attributes of one flag or element into rows. The rows follow the map's iteration
// order, not the order of the branches below, and attributes with other keys add nothing.
void CReportGenerator::addInstanceProperties(const Core::AttributeMap &values,
                                             PropertyComposite &instance, bool withDefaultStatus) {
    static const std::string NO_SET;
    static const std::string INFORMATIONAL =
        Interface::DiagnosticMod::AttributeComposite::ATTR_VALUE_STATUS_INFORMATIONAL;
    const DiagnosticKeyTexts &keys = diagnosticKeys();
    std::string positionScratch;
    // Position and bit value are fetched before the loop because the branches need them whatever
    // place their own keys have in the map.
    const std::string &position = attributeText(values, keys.value, positionScratch);
    const Core::AttributeMap::const_iterator bit = values.find(keys.bitValue);
    const bool hasBitValue = bit != values.end();
    std::string bitScratch;
    // Without a bit value this refers to the untouched scratch string, and hasBitValue keeps it
    // from being shown as a row.
    const std::string &bitValue = hasBitValue ? valueText(bit->second, bitScratch) : bitScratch;

    bool statusAdded = false;
    std::string scratch;
    for (Core::AttributeMap::const_iterator it = values.begin(); it != values.end(); ++it) {
        if (it->first == keys.association) {
            instance.AddChild(makePseudoMember("Position", position));
            // The search below is given m_currentDevice, so this branch must not be reached while
            // converting apart. The assert checks that only in builds that keep asserts.
            assert(!convertingApart());
            const std::string device =
                findAssociatedDeviceName(memberCriteria(it->second), m_currentDevice);
            // When no device matches, the position row stays and only the device row is left out.
            if (!device.empty())
                instance.AddChild(makePseudoMember("Device", device));
        } else if (it->first == keys.metaValue) {
            // Null when the entry holds something other than a pair; NO_SET then serves as the set
            // name.
            const Core::AttributePair *meta = it->second.get<Core::AttributePair>();
            const std::string &set = meta != nullptr ? meta->first.str() : NO_SET;
            // A parity group or a device is shown alone; a flag goes with its
            // position and value.
            if (set != keys.association && set != keys.parityGroup) {
                instance.AddChild(makePseudoMember("Position", position));
                if (hasBitValue)
                    instance.AddChild(makePseudoMember("Value", bitValue));
            }
            instance.AddChild(
                makePseudoMember(pairValueText(*it), deviceAttributeDisplayValue(*it)));
        } else if (it->first == keys.status) {
            instance.AddChild(makePseudoMember(
                "Status", CKVRPresenter::getDisplayValue(
                              keys.status, valueText(it->second, scratch), std::string())));
            statusAdded = true;
        }
    }

    // Applies only when the loop met no status attribute. Both converters below pass true, so each
    // instance they build has a Status row, either its own or this informational one.
    if (!statusAdded && withDefaultStatus)
        instance.AddChild(makePseudoMember(
            "Status", "13",
            CKVRPresenter::getDisplayValue(keys.status, INFORMATIONAL, std::string())));
}

// Handles a single level: each child of the node is one flag and becomes one instance.
void CReportGenerator::convertBitFieldMember(
    const Common::shared_ptr<Core::AttributeComposite> &node,
    const Common::shared_ptr<PropertyComposite> &parent) {
    Common::shared_ptr<PropertyComposite> header = createMemberStructureProperty(node);
    for (Core::AttributeCompositeList::iterator it = node->childrenBegin();
         it != node->childrenEnd(); ++it) {
        Common::shared_ptr<PropertyComposite> instance(new PropertyComposite(
            CKVRPresenter::getDisplayPropertyName(diagnosticKeys().memberStructureInstance)));
        addInstanceProperties(compositeAttributes(**it), *instance, true);
        header->AddChild(instance);
    }
    // Attached even when the node has no children, so the member still appears with its name, size
    // and value.
    parent->AddChild(header);
}

// Flattens two levels into one list: the node's children are indexes and their children are bits.
// Three indexes with two bits each give six instances under one header, and an index without bits
// gives none.
void CReportGenerator::convertIndexedMember(
    const Common::shared_ptr<Core::AttributeComposite> &node,
    const Common::shared_ptr<PropertyComposite> &parent) {
    Common::shared_ptr<PropertyComposite> header = createMemberStructureProperty(node);
    for (Core::AttributeCompositeList::iterator index = node->childrenBegin();
         index != node->childrenEnd(); ++index) {
        const Core::AttributeMap &attributes = compositeAttributes(**index);
        const std::string indexText = attributeText(attributes, diagnosticKeys().value);
        std::string deviceName;
        std::string deviceType;
        // Looked up once per index, outside the inner loop, since all bits of an index share the
        // device.
        Common::shared_ptr<Core::Device> device = findIndexedDevice(*index);
        if (!device.isNull()) {
            deviceName = getDeviceDisplayName(device);
            deviceType = device->getAttributeAsString(Interface::KORALMod::Device::ATTR_NAME_TYPE);
        }
        for (Core::AttributeCompositeList::iterator bit = (*index)->childrenBegin();
             bit != (*index)->childrenEnd(); ++bit) {
            Common::shared_ptr<PropertyComposite> instance(new PropertyComposite(
                CKVRPresenter::getDisplayPropertyName(diagnosticKeys().memberStructureInstance)));
            instance->AddChild(makePseudoMember("Index", indexText));
            // The type decides here, not the display name. Without a device both strings stay
            // empty and the row reads "None"; with a typed device the row is present even if its
            // display name is empty.
            instance->AddChild(deviceType.empty() ? makePseudoMember("Device", "4", "None")
                                                  : makePseudoMember("Device", deviceName));
            addInstanceProperties(compositeAttributes(**bit), *instance, true);
            header->AddChild(instance);
        }
    }
    parent->AddChild(header);
}

// Goes through the association attributes until one leads to an acceptable device. A rejected
// match does not end the search; the next association is tried.
Common::shared_ptr<Core::Device>
CReportGenerator::findIndexedDevice(const Common::shared_ptr<Core::AttributeComposite> &node) {
    const Core::AttributeMap &attributes = compositeAttributes(*node);
    for (Core::AttributeMap::const_iterator it = attributes.begin(); it != attributes.end(); ++it) {
        if (it->first != diagnosticKeys().association)
            continue;
        // The search covers the global tree from its root, so it is bound by the same condition as
        // the lookup in addInstanceProperties.
        assert(!convertingApart());
        // An entry that holds no criteria reaches this call as an empty map, and is then sorted
        // out by the type test below.
        Common::shared_ptr<Core::Device> device =
            findFirstBelow(PLNGlobals.m_root, memberCriteria(it->second));
        // Without criteria the root itself is found: that names no device.
        if (!device.isNull() && device->hasAttribute(Interface::KORALMod::Device::ATTR_NAME_TYPE) &&
            device->getAttributeAsString(Interface::KORALMod::Device::ATTR_NAME_TYPE) !=
                Interface::KORALMod::ModRoot::ATTR_VALUE_TYPE_MOD_ROOT)
            return device;
    }
    // A null pointer means that no device was found, and the caller must test for it before use.
    return Common::shared_ptr<Core::Device>();
}

} // namespace OSTRAPLN_PRIVATE
