/*
 * Decodes an enclosure's bus reply into the values shown for a storage enclosure: health,
 * location, port and path lists. The functions keep no state; they read fields from the same
 * bounded reply at named offsets. Health is gathered first by healthOf and then reduced to one
 * overall status by statusOf, while the path functions combine bit masks in which bit n stands for
 * path n.
 */
#include "enclosurebusreply.h"

#include "discoverstorageenclosure.h"
#include "replyfieldtext.h"
#include "schemastorageenclosure.h"
#include "stringutils.h"

namespace Operations {
namespace EnclosureBus {

namespace SE = Interface::StorageMod::StorageEnclosure;

uint8_t byteAt(const Common::BoundedReader &reply, size_t offset) {
    // Starting from zero means that a read which stores nothing yields 0, so the flag tests built
    // on this function see the flag as clear.
    uint8_t value = 0;
    reply.u8(offset, value);
    return value;
}

std::string textAt(const Common::BoundedReader &reply, size_t offset, size_t width) {
    return replyFieldText(reply, offset, width);
}

std::string bytesAt(const Common::BoundedReader &reply, size_t offset, size_t width) {
    return replyFieldBytes(reply, offset, width);
}

// The three bytes must be zero together; a single non-zero one is enough for the box to count as
// present.
bool isEmptyBox(const Common::BoundedReader &reply) {
    return byteAt(reply, INQUIRY_VALID) == 0 && byteAt(reply, BAY_COUNT) == 0 &&
           byteAt(reply, EXPANDER_COUNT) == 0;
}

// A valid bit guards each reading, and a field whose bit is clear keeps the value Health starts
// with. With valid 0x09 and alarms 0x08, the fan is OK, power is redundant but degraded, and
// temperature is not set.
Health healthOf(const Common::BoundedReader &reply) {
    const uint8_t alarms = byteAt(reply, ALARM_STATUS);
    const uint8_t temperatures = byteAt(reply, TEMPERATURE_STATUS);
    const uint8_t valid = byteAt(reply, VALID_ALARM_BITS);
    Health health;
    if (valid & 0x01)
        health.fan = (alarms & 0x10)   ? SE::ATTR_VALUE_FAN_STATUS_DEGRADED
                     : (alarms & 0x01) ? SE::ATTR_VALUE_FAN_STATUS_FAILURE
                                       : SE::ATTR_VALUE_FAN_STATUS_OK;
    if ((valid & 0x08) && (alarms & 0x08))
        health.power = SE::ATTR_VALUE_POWER_SUPPLY_STATUS_REDUNDANT_DEGRADED;
    else if (valid & 0x08)
        health.power = SE::ATTR_VALUE_POWER_SUPPLY_STATUS_REDUNDANT;
    else if (byteAt(reply, SEP_DEVICE_TYPE_0) == SEP_NOT_REDUNDANT_POWER)
        health.power = SE::ATTR_VALUE_POWER_SUPPLY_STATUS_NOT_REDUNDANT;
    if (valid & 0x02)
        health.temperature =
            (temperatures & 0x01)   ? SE::ATTR_VALUE_TEMPERATURE_STATUS_WARNING_CONDITION
            : (temperatures & 0x02) ? SE::ATTR_VALUE_TEMPERATURE_STATUS_CRITICAL_CONDITION
                                    : SE::ATTR_VALUE_TEMPERATURE_STATUS_OK;
    return health;
}

// Power plays no part here: a lost redundant supply makes the enclosure degraded, not critical.
bool isCritical(const Health &h) {
    return h.fan == SE::ATTR_VALUE_FAN_STATUS_FAILURE ||
           h.temperature == SE::ATTR_VALUE_TEMPERATURE_STATUS_CRITICAL_CONDITION;
}

bool isDegraded(const Health &h) {
    return h.fan == SE::ATTR_VALUE_FAN_STATUS_DEGRADED ||
           h.power == SE::ATTR_VALUE_POWER_SUPPLY_STATUS_REDUNDANT_DEGRADED ||
           h.temperature == SE::ATTR_VALUE_TEMPERATURE_STATUS_WARNING_CONDITION;
}

// The critical test comes first, so a failed fan together with a temperature warning gives
// critical.
std::string statusOf(const Health &h) {
    if (isCritical(h))
        return SE::ATTR_VALUE_STATUS_CRITICAL;
    if (isDegraded(h))
        return SE::ATTR_VALUE_STATUS_DEGRADED;
    return SE::ATTR_VALUE_STATUS_OK;
}

const char *locationOf(const Common::BoundedReader &reply) {
    uint16_t flags = 0;
    reply.littleEndian16(CONNECTION_FLAGS, flags);
    return (flags & EXTERNAL_BOX) ? SE::ATTR_VALUE_LOCATION_EXTERNAL
                                  : SE::ATTR_VALUE_LOCATION_INTERNAL;
}

// Gives a status only if a redundant path is present or has failed. A failure outranks a cabling
// warning, which in turn outranks OK.
std::string multiDomainStatusOf(const Common::BoundedReader &reply) {
    const uint8_t present = byteAt(reply, REDUNDANT_PATH_PRESENT);
    const uint8_t failure = byteAt(reply, REDUNDANT_PATH_FAILURE);
    if (present == 0 && failure == 0)
        return "";
    uint16_t flags = 0;
    reply.littleEndian16(CONNECTION_FLAGS, flags);
    if (failure != 0)
        return SE::ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE;
    if (flags & CABLING_NOT_RECOMMENDED)
        return SE::ATTR_VALUE_MULTI_DOMAIN_STATUS_CABLING_NOT_RECOMMENDED;
    return SE::ATTR_VALUE_MULTI_DOMAIN_STATUS_OK;
}

namespace {

// The active path as a bit of an 8-bit mask; none for a path number of 8 or more.
uint8_t activePathBit(uint8_t path) { return path < PATHS ? uint8_t(1u << path) : 0; }

// Names sit in slots of 8 bytes, so path 2 starts 16 bytes in. The path must be below PATHS, which
// both callers ensure.
std::string longConnectorName(const Common::BoundedReader &reply, unsigned path) {
    return Common::trim(textAt(reply, LONG_CONNECTOR_NAME + 8 * path, 8));
}

} // namespace

// Prefers the long connector name of the active path and falls back to the two-character port
// field if long names are off, the path number is out of range or the name is blank.
std::string activePortName(const Common::BoundedReader &reply, bool longNames) {
    std::string port;
    const uint8_t activePath = byteAt(reply, ACTIVE_PATH);
    if (longNames && activePath < PATHS)
        port = longConnectorName(reply, activePath);
    if (port.empty())
        port = textAt(reply, PHYSICAL_PORT, 2);
    return port;
}

// Lists the paths with the active ones first. With present 0x03, failure 0x02 and active path 0,
// path 0 is listed as active and OK, followed by path 1 as inactive with a path failure.
Core::AttributeValueList multiDomainPaths(const Common::BoundedReader &reply, bool longNames) {
    const uint8_t present = byteAt(reply, REDUNDANT_PATH_PRESENT);
    const uint8_t failure = byteAt(reply, REDUNDANT_PATH_FAILURE);
    uint8_t active = activePathBit(byteAt(reply, ACTIVE_PATH));
    // The active path is added to the mask, so it is listed even when neither redundancy byte
    // mentions it.
    uint8_t paths = uint8_t(failure | present | active);
    uint32_t fixedLength = 0;
    reply.littleEndian32(FIXED_LENGTH, fixedLength);
    // The connector maps are read only when the fixed part of the reply is long enough to hold
    // them; they add to the masks and clear nothing.
    if (fixedLength > CONNECTOR_MAPS_PRESENT_ABOVE) {
        active |= byteAt(reply, ACTIVE_CONNECTOR_MAP);
        paths |= byteAt(reply, CONNECTOR_MAP);
    }
    Core::AttributeValueList activeList, inactiveList;
    for (unsigned i = 0; i < PATHS; ++i) {
        if ((paths & (1u << i)) == 0)
            continue;
        Core::AttributeMap entry;
        entry[SE::ATTR_NAME_PORT] = Core::AttributeValue(
            longNames ? longConnectorName(reply, i)
                      : Common::trim(textAt(reply, MULTI_PATH_PORT + 2 * i, 2)));
        entry[SE::ATTR_NAME_BOX] =
            Core::AttributeValue(std::to_string(byteAt(reply, MULTI_PATH_BOX + i)));
        entry[SE::ATTR_NAME_MULTI_DOMAIN_STATUS] = Core::AttributeValue(
            (failure & (1u << i)) ? SE::ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE
                                  : SE::ATTR_VALUE_MULTI_DOMAIN_STATUS_OK);
        const bool isActive = (active & (1u << i)) != 0;
        entry[SE::ATTR_NAME_IS_PATH_ACTIVE] = Core::AttributeValue(
            isActive ? SE::ATTR_VALUE_IS_PATH_ACTIVE_TRUE : SE::ATTR_VALUE_IS_PATH_ACTIVE_FALSE);
        (isActive ? activeList : inactiveList).push_back(Core::AttributeValue(entry));
    }
    // Appending the inactive paths afterwards keeps path order within both groups.
    for (Core::AttributeValueList::iterator it = inactiveList.begin(); it != inactiveList.end();
         ++it)
        activeList.push_back(*it);
    return activeList;
}

} // namespace EnclosureBus
} // namespace Operations
