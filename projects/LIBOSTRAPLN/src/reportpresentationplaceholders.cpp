#include "reportpresentation.h"

#include "interfacekoralmod.h"

// The presentation and status services listed in ostraplnplaceholders.h.
namespace OSTRAPLN_PRIVATE {

namespace {

// The report's document model is made of these node kinds and attribute
// keys; every other identifier stays as it is.
const char *const NODE_KIND_NAMES[][2] = {
    {"ATTR_NAME_DIAGNOSTIC_DATA", "Device"},
    {"ATTR_NAME_STRUCTURE", "MetaStructure"},
    {"ATTR_NAME_MEMBER_STRUCTURE_INSTANCE", "MetaStructure"},
    {"ATTR_NAME_MEMBER", "MetaProperty"},
    {"ATTR_NAME_ERROR", "MetaProperty"},
    {"ATTR_NAME_MEMBER_STRUCTURE", "MetaPropertyStructure"},
    {"ATTR_NAME_NAME", "id"},
    {"ATTR_NAME_VALUE", "value"},
    {"ATTR_NAME_SIZE", "size"},
    {"ATTR_NAME_TYPE", "type"},
    {"ATTR_NAME_STATUS", "statusLevel"},
    {"ATTR_NAME_VARIATION", "variation"},
    {"ATTR_NAME_PORT", "port"},
};

// The (name, value text) of a pair held by an entry; false for other values.
bool heldPair(const Core::AttributePair &entry, std::string &name, std::string &value) {
    if (const Core::AttributePair *pair = entry.second.get<Core::AttributePair>()) {
        name = pair->first;
        value = pair->second.text();
        return true;
    }
    if (const Common::pair<std::string, std::string> *pair =
            entry.second.get<Common::pair<std::string, std::string>>()) {
        name = pair->first;
        value = pair->second;
        return true;
    }
    return false;
}

} // namespace

std::string CKVRPresenter::getDisplayName(const std::string &identifier) {
    for (const auto &entry : NODE_KIND_NAMES)
        if (identifier == entry[0])
            return entry[1];
    return identifier;
}

std::string CKVRPresenter::getDisplayValue(const std::string &, const std::string &value,
                                           const std::string &) {
    return value;
}

std::string CKVRPresenter::getAttributeDisplayValue(const Core::AttributePair &entry,
                                                    Common::shared_ptr<Core::Device>) {
    std::string name, value;
    return heldPair(entry, name, value) ? value : std::string();
}

std::string pairValueText(const Core::AttributePair &entry) {
    std::string name, value;
    return heldPair(entry, name, value) ? name : std::string();
}

std::string findAssociatedDeviceName(const Core::AttributeMap &, Common::shared_ptr<Core::Device>) {
    return std::string();
}

std::string formatStructureMemberValue(const std::string &, const std::string &,
                                       const std::string &) {
    return std::string();
}

// The device's type identifier stands for its name.
std::string getDeviceDisplayName(Common::shared_ptr<Core::Device> device) {
    if (device.isNull())
        return std::string();
    return device->getAttributeAsString(Interface::KORALMod::Device::ATTR_NAME_TYPE);
}

std::string currentTimeText() { return std::string(); }

void analyzeDeviceStatus(Common::shared_ptr<Core::Device>,
                         Common::map<std::string, std::string> &) {}

} // namespace OSTRAPLN_PRIVATE
