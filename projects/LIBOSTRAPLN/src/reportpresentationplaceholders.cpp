#include "reportpresentation.h"

#include "interfacediagnosticmod.h"
#include "interfacekoralmod.h"
#include "storageidentifiers.h"

// The presentation and status services listed in ostraplnplaceholders.h.
namespace OSTRAPLN_PRIVATE {

namespace {

namespace PresentedTree = Interface::DiagnosticMod::AttributeComposite;

// The report's document model is made of these node kinds and attribute
// keys; every other identifier stays as it is. The identifiers are read at
// lookup time (they are set before main).
struct PresentedNodeKind {
    const char *const *identifier;
    const char *displayName;
};

const PresentedNodeKind NODE_KIND_NAMES[] = {
    {&PresentedTree::ATTR_NAME_DIAGNOSTIC_DATA, "Device"},
    {&PresentedTree::ATTR_NAME_STRUCTURE, "MetaStructure"},
    {&PresentedTree::ATTR_NAME_MEMBER_STRUCTURE_INSTANCE, "MetaStructure"},
    {&PresentedTree::ATTR_NAME_MEMBER, "MetaProperty"},
    {&PresentedTree::ATTR_NAME_ERROR, "MetaProperty"},
    {&PresentedTree::ATTR_NAME_MEMBER_STRUCTURE, "MetaPropertyStructure"},
    {&PresentedTree::ATTR_NAME_NAME, "id"},
    {&PresentedTree::ATTR_NAME_VALUE, "value"},
    {&PresentedTree::ATTR_NAME_SIZE, "size"},
    {&PresentedTree::ATTR_NAME_TYPE, "type"},
    {&PresentedTree::ATTR_NAME_STATUS, "statusLevel"},
    {&PresentedTree::ATTR_NAME_VARIATION, "variation"},
    {&Interface::StorageMod::PhysicalDrive::ATTR_NAME_PORT, "port"},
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
    for (const PresentedNodeKind &entry : NODE_KIND_NAMES)
        if (identifier == *entry.identifier)
            return entry.displayName;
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
