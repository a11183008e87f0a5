#ifndef VARDEX_STORAGEMOD_PORTATTRIBUTES_H
#define VARDEX_STORAGEMOD_PORTATTRIBUTES_H

#include "storageidentifiers.h"

#include "boundedreader.h"
#include "device.h"

#include <cstdint>

namespace Interface {
namespace StorageMod {
namespace ArrayController {
// Controller features that decide how a port is described.
extern const char *ATTR_NAME_CONNECTOR_MODE_RUNTIME_CHANGE_SUPPORTED;
extern const char *ATTR_VALUE_CONNECTOR_MODE_RUNTIME_CHANGE_SUPPORTED_TRUE;
} // namespace ArrayController

namespace Port {
extern const char *ATTR_NAME_PORT_PHY_RATE_MAX_LIMIT;
extern const char *ATTR_VALUE_PORT_PHY_RATE_MAX_LIMIT_1GB;
extern const char *ATTR_VALUE_PORT_PHY_RATE_MAX_LIMIT_3GB;
extern const char *ATTR_VALUE_PORT_PHY_RATE_MAX_LIMIT_6GB;
extern const char *ATTR_VALUE_PORT_PHY_RATE_MAX_LIMIT_12GB;
extern const char *ATTR_VALUE_PORT_PHY_RATE_MAX_LIMIT_24GB;
extern const char *ATTR_VALUE_PORT_PHY_RATE_MAX_LIMIT_DISABLE;

extern const char *ATTR_NAME_MANAGED_CABLE_CONNECTED;
extern const char *ATTR_VALUE_MANAGED_CABLE_CONNECTED_TRUE;
extern const char *ATTR_VALUE_MANAGED_CABLE_CONNECTED_FALSE;
extern const char *ATTR_NAME_MANAGED_CABLE_NON_NORVIK_CABLE_CONNECTED;
extern const char *ATTR_VALUE_MANAGED_CABLE_NON_NORVIK_CABLE_CONNECTED_TRUE;
extern const char *ATTR_NAME_MANAGED_CABLE_HAS_LINK_FAULTS;
extern const char *ATTR_VALUE_MANAGED_CABLE_HAS_LINK_FAULTS_TRUE;
extern const char *ATTR_NAME_MANAGED_CABLE_FW_COMMUNICATION_ERROR;
extern const char *ATTR_VALUE_MANAGED_CABLE_FW_COMMUNICATION_ERROR_TRUE;
extern const char *ATTR_NAME_MANAGED_CABLE_FW_DISABLED;
extern const char *ATTR_VALUE_MANAGED_CABLE_FW_DISABLED_TRUE;
extern const char *ATTR_NAME_MANAGED_CABLE_LENGTH;
extern const char *ATTR_NAME_MANAGED_CABLE_SERIALNO;
extern const char *ATTR_NAME_MANAGED_CABLE_PARTNO;
extern const char *ATTR_NAME_MANAGED_CABLE_REVISION;

extern const char *ATTR_NAME_SAS_ADDRESS;
extern const char *ATTR_NAME_PORT_MODE_SUPPORT_BITMAP;
extern const char *ATTR_NAME_PORT_HAS_ONE_MODE;
extern const char *ATTR_VALUE_PORT_HAS_ONE_MODE_TRUE;
extern const char *ATTR_VALUE_PORT_HAS_ONE_MODE_FALSE;
extern const char *ATTR_NAME_PORT_MODE_CHANGED;
extern const char *ATTR_VALUE_PORT_MODE_CHANGED_TRUE;
extern const char *ATTR_VALUE_PORT_MODE_CHANGED_FALSE;
extern const char *ATTR_NAME_PORT_IS_BOOT_CONNECTOR;
extern const char *ATTR_VALUE_PORT_IS_BOOT_CONNECTOR_TRUE;
extern const char *ATTR_VALUE_PORT_IS_BOOT_CONNECTOR_FALSE;
} // namespace Port
} // namespace StorageMod
} // namespace Interface

// Members of the Sense Subsystem Information reply (SUBSYSTEM_PARAMETERS)
// that describe the controller's connectors, byte offsets. Each location
// (internal, external) has room for PORTS_PER_LOCATION connectors.
namespace SubsystemParameters {
const uint32_t INTERNAL_PORT_COUNT = 492; // u8
const uint32_t EXTERNAL_PORT_COUNT = 493; // u8
const uint32_t INTERNAL_PORT_INFO = 496;  // PHYSICAL_PORT_INFO per connector
const uint32_t EXTERNAL_PORT_INFO = 592;
const uint32_t PORT_INFO_SIZE = 12;
const uint32_t PORT_INFO_SHORT_NAME = 8; // sPhysicalPort, 2 characters
const uint32_t SHORT_NAME_WIDTH = 2;
const uint32_t TOTAL_STRUCTURE_LENGTH = 704;        // u32
const uint32_t ADDITIONAL_INTERNAL_PORT_INFO = 708; // ADDITIONAL_PHYSICAL_PORT_INFO
const uint32_t ADDITIONAL_EXTERNAL_PORT_INFO = 964;
const uint32_t ADDITIONAL_PORT_INFO_SIZE = 32;
const uint32_t MANAGED_CABLE_INFO = 1260; // MANAGED_CABLE_INFO per external connector
const uint32_t MANAGED_CABLE_INFO_SIZE = 40;
const uint32_t LONG_CONNECTOR_NAME_INTERNAL = 1584; // 8 characters per connector
const uint32_t LONG_CONNECTOR_NAME_EXTERNAL = 1648;
const uint32_t LONG_NAME_WIDTH = 8;
const uint32_t PORTS_PER_LOCATION = 8;
} // namespace SubsystemParameters

// Publishers of a port's attributes from the controller's description of
// its connector, shared by port discovery and the port information read.
// They send nothing and read only the replies handed to them; a connector
// index at or above PORTS_PER_LOCATION lies outside the reply's arrays and
// gives nothing.

// The ATTR_NAME_PORT_PHY_RATE_MAX_LIMIT value of a link-rate limit code:
// 8 to 12 the 1, 3, 6, 12 and 24 GB limits, any other code DISABLE.
const char *toPortPhyRateMaxLimitValue(uint8_t code);

// The ADDITIONAL_PHYSICAL_PORT_INFO record of connector index of the
// location; an empty view for an index outside the array or a record the
// reply does not hold whole.
Common::BoundedReader additionalPortInfo(const Common::BoundedReader &subsystem, bool internal,
                                         unsigned index);

// ATTR_NAME_PORT_PHY_RATE_MAX_LIMIT from the connector's record.
void publishPortPhyRateMaxLimit(Core::Device &port, const Common::BoundedReader &subsystem,
                                bool internal, unsigned index);

// The managed-cable attributes of external connector index: every one is
// removed first, so nothing of an earlier cable stays; then, when the reply
// reaches the cable records, the connected flag and, for a connected cable,
// its fault flags, length, serial number, revision and part number.
void publishManagedCableInfo(Core::Device &port, const Common::BoundedReader &subsystem,
                             unsigned index);

// ATTR_NAME_SAS_ADDRESS and the connection number from the connector's
// record; with the controller's HBA mixed mode also the port mode, the
// pending mode (unless modes change at run time), the supported modes and
// the changed and boot-connector flags. Without mixed mode the connection
// number is fallbackNumber. The pending mode is the controller parameters'
// bConnectorMode entry of the connection number; a number outside its 16
// entries reads as the unknown mode.
void publishPortModeInfo(Core::Device &controller, Core::Device &port,
                         const Common::BoundedReader &record,
                         const Common::BoundedReader &controllerParameters, uint8_t fallbackNumber);

// What a controller's records say of one connector: the rate limit (when
// the controller supports limits), the mode and connection number (number
// when mixed mode is off) and, for an external connector, the managed cable.
void publishPortConnectorInfo(Core::Device &controller, Core::Device &port,
                              const Common::BoundedReader &subsystem,
                              const Common::BoundedReader &controllerParameters, bool internal,
                              unsigned index, uint8_t number, bool rateLimitSupported);

#endif
