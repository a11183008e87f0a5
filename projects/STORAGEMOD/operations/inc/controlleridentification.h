#ifndef VARDEX_STORAGEMOD_CONTROLLERIDENTIFICATION_H
#define VARDEX_STORAGEMOD_CONTROLLERIDENTIFICATION_H

#include "adapterdriverlists.h"
#include "discoveryservices.h"
#include "schemaarraycontroller.h"
#include "schemamodroot.h"
#include "stringlist.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Controller identification: the controller-name identifier of a PCI
// identity, the firmware family of a controller name, the allowed-controller
// setting that discovery honours, and the transport choices that depend on
// the firmware family. Controller names and families are identifier texts
// (each constant holds its own name as text).

namespace ControllerIdentity {

// The identifiers these routines use: the array controller's and the module
// root's own.
using Interface::StorageMod::ArrayController::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_JOSKAR;
using Interface::StorageMod::ArrayController::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_UNKNOWN;
using Interface::StorageMod::ArrayController::ATTR_VALUE_CONTROLLER_NAME_GENERIC_JOSKAR;
using Interface::StorageMod::ModRoot::ATTR_VALUE_MASK_TYPE_DISABLED;
using Interface::StorageMod::ModRoot::ATTR_VALUE_MASK_TYPE_ENABLED;

// One PCI identity: vendor id << 16 | device id of the subsystem and of the function.
struct ControllerNameRow {
    uint32_t subsystemId;
    uint32_t deviceId;
    const char *name;
};

struct ControllerFamilyRow {
    const char *name;
    const char *family;
};

struct ControllerIdentityTables {
    const ControllerNameRow *names;
    size_t nameCount;
    const ControllerFamilyRow *families;
    size_t familyCount;
};

// The compiled-in tables.
const ControllerIdentityTables &builtInTables();

} // namespace ControllerIdentity

// The controller-name identifier of a PCI identity, each argument the decimal
// text of vendor id << 16 | device id (subsystem first). When no row matches:
// the generic controller name while generic controller support is switched on
// (GlobalCapabilityMaskClass::m_EnableGenericControllerSupport), else empty;
// ids that are no such text give the empty name either way.
std::string lookupControllerName(const std::string &subsystemId, const std::string &deviceId);
std::string lookupControllerName(const ControllerIdentity::ControllerIdentityTables &tables,
                                 const std::string &subsystemId, const std::string &deviceId);

// The firmware family of a controller name; the unknown family for a name
// without one, the empty name included.
std::string lookupControllerFirmwareFamily(const std::string &name);
std::string
lookupControllerFirmwareFamily(const ControllerIdentity::ControllerIdentityTables &tables,
                               const std::string &name);

// Allowed-controller setting, process-wide: with mask type ENABLED a name is
// allowed exactly when it is in the set, with DISABLED exactly when it is not,
// with any other mask type never. It starts as DISABLED with an empty set, so
// every controller is allowed until the setting is written.
bool isControllerDiscoveryAllowed(const std::string &name);
// Stores the mask type and replaces the name set.
void setAllowedControllerDiscovery(const std::string &maskType, const Common::StringList &names);
const std::string &getAllowedControllerMaskType();
const Common::StringList &getAllowedControllerNames();
// Back to the starting state (DISABLED, empty set).
void resetAllowedControllerDiscovery();

// A controller of the JOSKAR family under the SIS driver (adapter type 2).
bool usesAlternateFamilyTransport(const std::string &name,
                                  Interface::SysMod::Discovery::EnStorageAdapterType type);
bool usesAlternateFamilyTransport(const ControllerIdentity::ControllerIdentityTables &tables,
                                  const std::string &name,
                                  Interface::SysMod::Discovery::EnStorageAdapterType type);

// A controller outside the JOSKAR family whose node is a bsg node.
bool usesBsgTransport(const std::string &name, const std::string &node);
bool usesBsgTransport(const ControllerIdentity::ControllerIdentityTables &tables,
                      const std::string &name, const std::string &node);

// The identification handed to the adapter discovery services.
class ControllerIdentificationTables : public Interface::SysMod::ControllerIdentification {
public:
    ControllerIdentificationTables();
    explicit ControllerIdentificationTables(
        const ControllerIdentity::ControllerIdentityTables &tables);

    std::string lookupControllerName(const std::string &subsystemId,
                                     const std::string &deviceId) const override;
    bool isControllerDiscoveryAllowed(const std::string &name) const override;
    bool usesAlternateFamilyTransport(
        const std::string &name,
        Interface::SysMod::Discovery::EnStorageAdapterType type) const override;
    bool usesBsgTransport(const std::string &name, const std::string &node) const override;

private:
    const ControllerIdentity::ControllerIdentityTables &m_tables;
};

#endif
