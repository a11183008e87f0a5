#include "portattributes.h"

#include "discoverarray.h"
#include "interfaceidentifier.h"
#include "replyfieldtext.h"
#include "schemaport.h"
#include "storageidentifiers.h"
#include "stringutils.h"

namespace Interface {
namespace StorageMod {
namespace ArrayController {
INTERFACE_IDENTIFIER(ATTR_NAME_CONNECTOR_MODE_RUNTIME_CHANGE_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_VALUE_CONNECTOR_MODE_RUNTIME_CHANGE_SUPPORTED_TRUE);
} // namespace ArrayController

namespace Port {
INTERFACE_IDENTIFIER(ATTR_NAME_PORT_PHY_RATE_MAX_LIMIT);
INTERFACE_IDENTIFIER(ATTR_VALUE_PORT_PHY_RATE_MAX_LIMIT_1GB);
INTERFACE_IDENTIFIER(ATTR_VALUE_PORT_PHY_RATE_MAX_LIMIT_3GB);
INTERFACE_IDENTIFIER(ATTR_VALUE_PORT_PHY_RATE_MAX_LIMIT_6GB);
INTERFACE_IDENTIFIER(ATTR_VALUE_PORT_PHY_RATE_MAX_LIMIT_12GB);
INTERFACE_IDENTIFIER(ATTR_VALUE_PORT_PHY_RATE_MAX_LIMIT_24GB);
INTERFACE_IDENTIFIER(ATTR_VALUE_PORT_PHY_RATE_MAX_LIMIT_DISABLE);

INTERFACE_IDENTIFIER(ATTR_NAME_MANAGED_CABLE_CONNECTED);
INTERFACE_IDENTIFIER(ATTR_VALUE_MANAGED_CABLE_CONNECTED_TRUE);
INTERFACE_IDENTIFIER(ATTR_VALUE_MANAGED_CABLE_CONNECTED_FALSE);
INTERFACE_IDENTIFIER(ATTR_NAME_MANAGED_CABLE_NON_NORVIK_CABLE_CONNECTED);
INTERFACE_IDENTIFIER(ATTR_VALUE_MANAGED_CABLE_NON_NORVIK_CABLE_CONNECTED_TRUE);
INTERFACE_IDENTIFIER(ATTR_NAME_MANAGED_CABLE_HAS_LINK_FAULTS);
INTERFACE_IDENTIFIER(ATTR_VALUE_MANAGED_CABLE_HAS_LINK_FAULTS_TRUE);
INTERFACE_IDENTIFIER(ATTR_NAME_MANAGED_CABLE_FW_COMMUNICATION_ERROR);
INTERFACE_IDENTIFIER(ATTR_VALUE_MANAGED_CABLE_FW_COMMUNICATION_ERROR_TRUE);
INTERFACE_IDENTIFIER(ATTR_NAME_MANAGED_CABLE_FW_DISABLED);
INTERFACE_IDENTIFIER(ATTR_VALUE_MANAGED_CABLE_FW_DISABLED_TRUE);
INTERFACE_IDENTIFIER(ATTR_NAME_MANAGED_CABLE_LENGTH);
INTERFACE_IDENTIFIER(ATTR_NAME_MANAGED_CABLE_SERIALNO);
INTERFACE_IDENTIFIER(ATTR_NAME_MANAGED_CABLE_PARTNO);
INTERFACE_IDENTIFIER(ATTR_NAME_MANAGED_CABLE_REVISION);

INTERFACE_IDENTIFIER(ATTR_NAME_SAS_ADDRESS);
INTERFACE_IDENTIFIER(ATTR_NAME_PORT_MODE_SUPPORT_BITMAP);
INTERFACE_IDENTIFIER(ATTR_NAME_PORT_HAS_ONE_MODE);
INTERFACE_IDENTIFIER(ATTR_VALUE_PORT_HAS_ONE_MODE_TRUE);
INTERFACE_IDENTIFIER(ATTR_VALUE_PORT_HAS_ONE_MODE_FALSE);
INTERFACE_IDENTIFIER(ATTR_NAME_PORT_MODE_CHANGED);
INTERFACE_IDENTIFIER(ATTR_VALUE_PORT_MODE_CHANGED_TRUE);
INTERFACE_IDENTIFIER(ATTR_VALUE_PORT_MODE_CHANGED_FALSE);
INTERFACE_IDENTIFIER(ATTR_NAME_PORT_IS_BOOT_CONNECTOR);
INTERFACE_IDENTIFIER(ATTR_VALUE_PORT_IS_BOOT_CONNECTOR_TRUE);
INTERFACE_IDENTIFIER(ATTR_VALUE_PORT_IS_BOOT_CONNECTOR_FALSE);
} // namespace Port
} // namespace StorageMod
} // namespace Interface

namespace {

namespace AC = Interface::StorageMod::ArrayController;
namespace PortIds = Interface::StorageMod::Port;
using Operations::publishUnlessEmpty;
using Operations::replyFieldText;

// ADDITIONAL_PHYSICAL_PORT_INFO members.
namespace PortRecord {
const uint32_t SAS_ADDRESS = 0; // 8 bytes
const uint32_t SAS_ADDRESS_SIZE = 8;
const uint32_t CONNECTION_NUMBER = 8; // u8
const uint32_t CONNECTION_MODE = 9;   // u8
const uint32_t MODE_SUPPORT = 10;     // u8, one bit per mode
const uint32_t PHY_RATE_LIMIT = 11;   // u8
const uint32_t CONNECTOR_FLAGS = 12;  // u8
const uint8_t BOOT_CONNECTOR = 0x01;
const uint8_t COUNTED_MODE_BITS = 0x7F; // bit 7 is not a mode
} // namespace PortRecord

// MANAGED_CABLE_INFO members.
namespace Cable {
const uint32_t STATE = 0;       // u32
const uint32_t PART_NUMBER = 4; // 16 characters
const uint32_t REVISION = 20;   // 2 characters
const uint32_t SERIAL = 22;     // 16 characters
const uint32_t LENGTH = 38;     // u16
const uint32_t CONNECTED = 0x1;
const uint32_t FOREIGN_CABLE = 0x4;
const uint32_t LINK_FAULTS = 0x8;
const uint32_t FW_COMMUNICATION_ERROR = 0x10000;
const uint32_t FW_DISABLED = 0x20000;
} // namespace Cable

// CONTROLLER_PARAMETERS: the pending mode per connection number.
const uint32_t CONNECTOR_MODE = 207;
const uint32_t CONNECTOR_MODE_ENTRIES = 16;

void publishPortText(Core::Device &port, const char *name, const char *value) {
    publishUnlessEmpty(port, name, Core::AttributeValue(value));
}

unsigned modeIndex(uint8_t code) {
    return code < Schema::Port::MODE_COUNT - 1 ? code : Schema::Port::MODE_COUNT - 1;
}

unsigned setBits(uint8_t byte) {
    unsigned count = 0;
    for (; byte != 0; byte &= uint8_t(byte - 1))
        ++count;
    return count;
}

} // namespace

const char *toPortPhyRateMaxLimitValue(uint8_t code) {
    switch (code) {
    case 8:
        return PortIds::ATTR_VALUE_PORT_PHY_RATE_MAX_LIMIT_1GB;
    case 9:
        return PortIds::ATTR_VALUE_PORT_PHY_RATE_MAX_LIMIT_3GB;
    case 10:
        return PortIds::ATTR_VALUE_PORT_PHY_RATE_MAX_LIMIT_6GB;
    case 11:
        return PortIds::ATTR_VALUE_PORT_PHY_RATE_MAX_LIMIT_12GB;
    case 12:
        return PortIds::ATTR_VALUE_PORT_PHY_RATE_MAX_LIMIT_24GB;
    default:
        return PortIds::ATTR_VALUE_PORT_PHY_RATE_MAX_LIMIT_DISABLE;
    }
}

Common::BoundedReader additionalPortInfo(const Common::BoundedReader &subsystem, bool internal,
                                         unsigned index) {
    Common::BoundedReader record;
    if (index >= SubsystemParameters::PORTS_PER_LOCATION)
        return record;
    const uint32_t array = internal ? SubsystemParameters::ADDITIONAL_INTERNAL_PORT_INFO
                                    : SubsystemParameters::ADDITIONAL_EXTERNAL_PORT_INFO;
    subsystem.sub(array + index * SubsystemParameters::ADDITIONAL_PORT_INFO_SIZE,
                  SubsystemParameters::ADDITIONAL_PORT_INFO_SIZE, record);
    return record;
}

void publishPortPhyRateMaxLimit(Core::Device &port, const Common::BoundedReader &subsystem,
                                bool internal, unsigned index) {
    uint8_t code = 0;
    if (!additionalPortInfo(subsystem, internal, index).u8(PortRecord::PHY_RATE_LIMIT, code))
        return;
    publishPortText(port, PortIds::ATTR_NAME_PORT_PHY_RATE_MAX_LIMIT,
                    toPortPhyRateMaxLimitValue(code));
}

void publishManagedCableInfo(Core::Device &port, const Common::BoundedReader &subsystem,
                             unsigned index) {
    const char *const all[] = {PortIds::ATTR_NAME_MANAGED_CABLE_CONNECTED,
                               PortIds::ATTR_NAME_MANAGED_CABLE_NON_NORVIK_CABLE_CONNECTED,
                               PortIds::ATTR_NAME_MANAGED_CABLE_HAS_LINK_FAULTS,
                               PortIds::ATTR_NAME_MANAGED_CABLE_FW_COMMUNICATION_ERROR,
                               PortIds::ATTR_NAME_MANAGED_CABLE_FW_DISABLED,
                               PortIds::ATTR_NAME_MANAGED_CABLE_LENGTH,
                               PortIds::ATTR_NAME_MANAGED_CABLE_SERIALNO,
                               PortIds::ATTR_NAME_MANAGED_CABLE_PARTNO,
                               PortIds::ATTR_NAME_MANAGED_CABLE_REVISION};
    for (const char *name : all)
        port.removeAttribute(name);

    uint32_t validLength = 0;
    subsystem.littleEndian32(SubsystemParameters::TOTAL_STRUCTURE_LENGTH, validLength);
    if (validLength <= SubsystemParameters::MANAGED_CABLE_INFO ||
        index >= SubsystemParameters::PORTS_PER_LOCATION)
        return;
    Common::BoundedReader cable;
    if (!subsystem.sub(SubsystemParameters::MANAGED_CABLE_INFO +
                           index * SubsystemParameters::MANAGED_CABLE_INFO_SIZE,
                       SubsystemParameters::MANAGED_CABLE_INFO_SIZE, cable))
        return;
    uint32_t state = 0;
    cable.littleEndian32(Cable::STATE, state);
    if ((state & Cable::CONNECTED) == 0) {
        publishPortText(port, PortIds::ATTR_NAME_MANAGED_CABLE_CONNECTED,
                        PortIds::ATTR_VALUE_MANAGED_CABLE_CONNECTED_FALSE);
        return;
    }
    publishPortText(port, PortIds::ATTR_NAME_MANAGED_CABLE_CONNECTED,
                    PortIds::ATTR_VALUE_MANAGED_CABLE_CONNECTED_TRUE);
    const struct {
        uint32_t bit;
        const char *name;
        const char *value;
    } flags[] = {{Cable::FOREIGN_CABLE, PortIds::ATTR_NAME_MANAGED_CABLE_NON_NORVIK_CABLE_CONNECTED,
                  PortIds::ATTR_VALUE_MANAGED_CABLE_NON_NORVIK_CABLE_CONNECTED_TRUE},
                 {Cable::LINK_FAULTS, PortIds::ATTR_NAME_MANAGED_CABLE_HAS_LINK_FAULTS,
                  PortIds::ATTR_VALUE_MANAGED_CABLE_HAS_LINK_FAULTS_TRUE},
                 {Cable::FW_COMMUNICATION_ERROR,
                  PortIds::ATTR_NAME_MANAGED_CABLE_FW_COMMUNICATION_ERROR,
                  PortIds::ATTR_VALUE_MANAGED_CABLE_FW_COMMUNICATION_ERROR_TRUE},
                 {Cable::FW_DISABLED, PortIds::ATTR_NAME_MANAGED_CABLE_FW_DISABLED,
                  PortIds::ATTR_VALUE_MANAGED_CABLE_FW_DISABLED_TRUE}};
    for (const auto &flag : flags)
        if ((state & flag.bit) != 0)
            publishPortText(port, flag.name, flag.value);

    const std::string part = replyFieldText(cable, Cable::PART_NUMBER, 16);
    const std::string revision = replyFieldText(cable, Cable::REVISION, 2);
    const std::string serial = replyFieldText(cable, Cable::SERIAL, 16);
    uint16_t length = 0;
    cable.littleEndian16(Cable::LENGTH, length);
    publishUnlessEmpty(port, PortIds::ATTR_NAME_MANAGED_CABLE_LENGTH,
                       Core::AttributeValue((unsigned short)length));
    publishUnlessEmpty(port, PortIds::ATTR_NAME_MANAGED_CABLE_SERIALNO,
                       Core::AttributeValue(Common::trim(serial)));
    publishUnlessEmpty(port, PortIds::ATTR_NAME_MANAGED_CABLE_REVISION,
                       Core::AttributeValue(Common::trim(revision)));
    publishUnlessEmpty(port, PortIds::ATTR_NAME_MANAGED_CABLE_PARTNO,
                       Core::AttributeValue(Common::trim(part)));
}

void publishPortModeInfo(Core::Device &controller, Core::Device &port,
                         const Common::BoundedReader &record,
                         const Common::BoundedReader &controllerParameters,
                         uint8_t fallbackNumber) {
    if (record.contains(PortRecord::SAS_ADDRESS, PortRecord::SAS_ADDRESS_SIZE))
        publishUnlessEmpty(
            port, PortIds::ATTR_NAME_SAS_ADDRESS,
            Core::AttributeValue(bytesToHexString(record.data() + PortRecord::SAS_ADDRESS,
                                                  PortRecord::SAS_ADDRESS_SIZE, "")));
    if (!controller.isAttributeTrue(AC::ATTR_NAME_HBA_MIXED_MODE_SUPPORTED)) {
        publishUnlessEmpty(port, PortIds::ATTR_NAME_PORT_CONNECTION_NUMBER,
                           Core::AttributeValue((unsigned char)fallbackNumber));
        return;
    }

    uint8_t connection = 0, modeCode = 0, support = 0, flags = 0;
    record.u8(PortRecord::CONNECTION_NUMBER, connection);
    record.u8(PortRecord::CONNECTION_MODE, modeCode);
    record.u8(PortRecord::MODE_SUPPORT, support);
    record.u8(PortRecord::CONNECTOR_FLAGS, flags);
    // The connection number indexes the controller's 16 pending modes; one
    // outside them names no entry.
    uint8_t pendingCode = Schema::Port::MODE_COUNT - 1;
    if (connection < CONNECTOR_MODE_ENTRIES)
        controllerParameters.u8(CONNECTOR_MODE + connection, pendingCode);
    const unsigned mode = modeIndex(modeCode);
    const unsigned pending = modeIndex(pendingCode);

    publishUnlessEmpty(port, PortIds::ATTR_NAME_PORT_CONNECTION_NUMBER,
                       Core::AttributeValue((unsigned char)connection));
    publishPortText(port, PortIds::ATTR_NAME_PORT_MODE, Schema::Port::sMode[mode]);
    if (!controller.isAttributeTrue(AC::ATTR_NAME_CONNECTOR_MODE_RUNTIME_CHANGE_SUPPORTED))
        publishPortText(port, PortIds::ATTR_NAME_PENDING_PORT_MODE,
                        Schema::Port::sPendingMode[pending]);
    publishUnlessEmpty(port, PortIds::ATTR_NAME_PORT_MODE_SUPPORT_BITMAP,
                       Core::AttributeValue((unsigned char)support));
    publishPortText(port, PortIds::ATTR_NAME_PORT_HAS_ONE_MODE,
                    setBits(uint8_t(support & PortRecord::COUNTED_MODE_BITS)) <= 1
                        ? PortIds::ATTR_VALUE_PORT_HAS_ONE_MODE_TRUE
                        : PortIds::ATTR_VALUE_PORT_HAS_ONE_MODE_FALSE);
    publishPortText(port, PortIds::ATTR_NAME_PORT_MODE_CHANGED,
                    mode == pending ? PortIds::ATTR_VALUE_PORT_MODE_CHANGED_FALSE
                                    : PortIds::ATTR_VALUE_PORT_MODE_CHANGED_TRUE);
    publishPortText(port, PortIds::ATTR_NAME_PORT_IS_BOOT_CONNECTOR,
                    (flags & PortRecord::BOOT_CONNECTOR) != 0
                        ? PortIds::ATTR_VALUE_PORT_IS_BOOT_CONNECTOR_TRUE
                        : PortIds::ATTR_VALUE_PORT_IS_BOOT_CONNECTOR_FALSE);
}

void publishPortConnectorInfo(Core::Device &controller, Core::Device &port,
                              const Common::BoundedReader &subsystem,
                              const Common::BoundedReader &controllerParameters, bool internal,
                              unsigned index, uint8_t number, bool rateLimitSupported) {
    if (rateLimitSupported)
        publishPortPhyRateMaxLimit(port, subsystem, internal, index);
    publishPortModeInfo(controller, port, additionalPortInfo(subsystem, internal, index),
                        controllerParameters, number);
    if (!internal)
        publishManagedCableInfo(port, subsystem, index);
}
