#include "controlleridentification.h"

#include "globalcapabilitymask.h"
#include "readarraycontrollerinfo.h"
#include "stringutils.h"

#include <cctype>

namespace ControllerIdentity {

namespace {

// Firmware families of controller names: the maker's own models below are
// of the KARBISTO family.
const ControllerFamilyRow FAMILY_ROWS[] = {
    {ATTR_VALUE_CONTROLLER_NAME_GENERIC_JOSKAR, ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_JOSKAR},
    {"ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E1", "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KARBISTO"},
    {"ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E2", "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KARBISTO"},
    {"ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E3", "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KARBISTO"},
    {"ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E4", "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KARBISTO"},
    {"ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E5", "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KARBISTO"},
};

// PCI identities of controller names: the maker's own models, subsystem id
// first (vendor id << 16 | device id). The subsystem ids are apart from
// those of the maker's host bus adapters (10F04A01..05,
// discoverhostbusadapter.cpp): a controller whose node does not open is
// listed as a plain adapter, and must not take an adapter's name.
const ControllerNameRow NAME_ROWS[] = {
    {0x10F04B01, 0x10F00A10, "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E1"},
    {0x10F04B02, 0x10F00A10, "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E2"},
    {0x10F04B03, 0x10F00A10, "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E3"},
    {0x10F04B04, 0x10F00A10, "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E4"},
    {0x10F04B05, 0x10F00A10, "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E5"},
};

const ControllerIdentityTables BUILT_IN = {NAME_ROWS, sizeof(NAME_ROWS) / sizeof(NAME_ROWS[0]),
                                           FAMILY_ROWS,
                                           sizeof(FAMILY_ROWS) / sizeof(FAMILY_ROWS[0])};

} // namespace

const ControllerIdentityTables &builtInTables() { return BUILT_IN; }

} // namespace ControllerIdentity

using namespace ControllerIdentity;

namespace {

std::string s_allowedControllerMaskType = ATTR_VALUE_MASK_TYPE_DISABLED;
Common::StringList s_allowedControllerNames(false);

// A decimal text of a 32-bit number: digits only.
bool readIdentityNumber(const std::string &text, uint32_t &value) {
    if (text.empty() || text.size() > 10)
        return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    unsigned long number = Common::toInteger<unsigned long>(text);
    if (number > 0xFFFFFFFFul)
        return false;
    value = uint32_t(number);
    return true;
}

bool isJoskar(const ControllerIdentityTables &tables, const std::string &name) {
    return lookupControllerFirmwareFamily(tables, name) ==
           ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_JOSKAR;
}

} // namespace

std::string lookupControllerName(const std::string &subsystemId, const std::string &deviceId) {
    return lookupControllerName(builtInTables(), subsystemId, deviceId);
}

std::string lookupControllerName(const ControllerIdentityTables &tables,
                                 const std::string &subsystemId, const std::string &deviceId) {
    uint32_t subsystem = 0;
    uint32_t device = 0;
    if (!readIdentityNumber(subsystemId, subsystem) || !readIdentityNumber(deviceId, device))
        return std::string();
    for (size_t i = 0; i < tables.nameCount; ++i) {
        const ControllerNameRow &row = tables.names[i];
        if (row.subsystemId == subsystem && row.deviceId == device && row.name != nullptr)
            return row.name;
    }
    if (Interface::StorageMod::GlobalCapabilityMaskClass::m_EnableGenericControllerSupport)
        return Interface::StorageMod::ArrayController::ATTR_VALUE_CONTROLLER_NAME_GENERIC;
    return std::string();
}

std::string lookupControllerFirmwareFamily(const std::string &name) {
    return lookupControllerFirmwareFamily(builtInTables(), name);
}

std::string lookupControllerFirmwareFamily(const ControllerIdentityTables &tables,
                                           const std::string &name) {
    if (!name.empty()) {
        for (size_t i = 0; i < tables.familyCount; ++i) {
            const ControllerFamilyRow &row = tables.families[i];
            if (row.name != nullptr && row.family != nullptr && name == row.name)
                return row.family;
        }
    }
    return ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_UNKNOWN;
}

bool isControllerDiscoveryAllowed(const std::string &name) {
    if (s_allowedControllerMaskType == ATTR_VALUE_MASK_TYPE_ENABLED)
        return s_allowedControllerNames.contains(name);
    if (s_allowedControllerMaskType == ATTR_VALUE_MASK_TYPE_DISABLED)
        return !s_allowedControllerNames.contains(name);
    return false;
}

void setAllowedControllerDiscovery(const std::string &maskType, const Common::StringList &names) {
    s_allowedControllerMaskType = maskType;
    s_allowedControllerNames.clear();
    s_allowedControllerNames.addAll(names);
}

const std::string &getAllowedControllerMaskType() { return s_allowedControllerMaskType; }

const Common::StringList &getAllowedControllerNames() { return s_allowedControllerNames; }

void resetAllowedControllerDiscovery() {
    setAllowedControllerDiscovery(ATTR_VALUE_MASK_TYPE_DISABLED, Common::StringList(false));
}

bool usesAlternateFamilyTransport(const std::string &name,
                                  Interface::SysMod::Discovery::EnStorageAdapterType type) {
    return usesAlternateFamilyTransport(builtInTables(), name, type);
}

bool usesAlternateFamilyTransport(const ControllerIdentityTables &tables, const std::string &name,
                                  Interface::SysMod::Discovery::EnStorageAdapterType type) {
    return type == Interface::SysMod::Discovery::STORAGE_ADAPTER_SIS && isJoskar(tables, name);
}

bool usesBsgTransport(const std::string &name, const std::string &node) {
    return usesBsgTransport(builtInTables(), name, node);
}

bool usesBsgTransport(const ControllerIdentityTables &tables, const std::string &name,
                      const std::string &node) {
    return node.find("/dev/bsg/") != std::string::npos && !isJoskar(tables, name);
}

// --- the identification object ---------------------------------------------------

ControllerIdentificationTables::ControllerIdentificationTables() : m_tables(builtInTables()) {}

ControllerIdentificationTables::ControllerIdentificationTables(
    const ControllerIdentityTables &tables)
    : m_tables(tables) {}

std::string
ControllerIdentificationTables::lookupControllerName(const std::string &subsystemId,
                                                     const std::string &deviceId) const {
    return ::lookupControllerName(m_tables, subsystemId, deviceId);
}

bool ControllerIdentificationTables::isControllerDiscoveryAllowed(const std::string &name) const {
    return ::isControllerDiscoveryAllowed(name);
}

bool ControllerIdentificationTables::usesAlternateFamilyTransport(
    const std::string &name, Interface::SysMod::Discovery::EnStorageAdapterType type) const {
    return ::usesAlternateFamilyTransport(m_tables, name, type);
}

bool ControllerIdentificationTables::usesBsgTransport(const std::string &name,
                                                      const std::string &node) const {
    return ::usesBsgTransport(m_tables, name, node);
}
