// The identifier, connector, port and path steps of the physical drive read,
// decoded from the identify record.
#include "physicaldriveattributes.h"
#include "readphysicaldriveinfo.h"

#include "attributesource.h"
#include "devicefinder.h"
#include "discoverarray.h"
#include "drivelocationhint.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "portattributes.h"
#include "schemaport.h"
#include "storageidentifiers.h"
#include "stringutils.h"

#include <cstdio>
#include <string>

namespace {

namespace AC = Interface::StorageMod::ArrayController;
namespace PD = Interface::StorageMod::PhysicalDrive;
namespace PT = Interface::StorageMod::Port;
using Operations::ReadPhysicalDriveInfo;

// The largest 32-bit value has ten digits, so 16 characters also hold the terminator. Record bytes
// widen to unsigned on the call, so byte 5 becomes the text "5" and not a control character.
std::string connectorDecimal(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof(text), "%u", value);
    return text;
}

// Absence is marked by 0xFF because 0 is a valid connection, box and bay number.
const uint8_t CONNECTOR_NONE = 0xFF;
const uint8_t LOCATION_UNKNOWN = 0xFF;
const size_t SHORT_PORT_WIDTH = 2;
const size_t UNIQUE_ID_SHORT = 8;
const size_t UNIQUE_ID_LONG = 16;

// The drive's port mode text by its mode byte: 0, 1 and 2 are known modes,
// every other byte is unknown.
const char *drivePortMode(uint8_t mode) {
    // The table keeps the addresses of the text pointers, so each text is fetched when the
    // function runs. Bytes above 2 all fall on the last entry: mode 7 reads index 3.
    static const char *const *const MODES[] = {
        &PD::ATTR_VALUE_PORT_MODE_ZENTAARRAY, &PD::ATTR_VALUE_PORT_MODE_HBA,
        &PD::ATTR_VALUE_PORT_MODE_MIXED, &PD::ATTR_VALUE_PORT_MODE_UNKNOWN};
    return *MODES[mode <= 2 ? mode : 3];
}

// Indexed by connector slot, so the order of the entries is the order of the bytes in the record.
const char *const *const CONNECTOR_PHY_ATTRIBUTES[] = {
    &PD::ATTR_NAME_DRIVE_CONNECTOR_PHY0, &PD::ATTR_NAME_DRIVE_CONNECTOR_PHY1,
    &PD::ATTR_NAME_DRIVE_CONNECTOR_PHY2, &PD::ATTR_NAME_DRIVE_CONNECTOR_PHY3};

// Indexed by path number and only four entries long; a loop that uses it must stop before path 4.
const char *const *const PATH_ATTRIBUTES[] = {
    &PD::ATTR_NAME_MULTI_DOMAIN_PATH_0, &PD::ATTR_NAME_MULTI_DOMAIN_PATH_1,
    &PD::ATTR_NAME_MULTI_DOMAIN_PATH_2, &PD::ATTR_NAME_MULTI_DOMAIN_PATH_3};

bool owningControllerTrue(const Operations::PhysicalDriveReadFrame &frame, const char *name) {
    return !frame.controller.isNull() && frame.controller->isAttributeTrue(name);
}

} // namespace

namespace Operations {

// The short id is the first 8 of the same 16 bytes. Each length is tested for zeros by itself, so
// an id with data only in its second half is published in the long form alone. publishBootTarget
// later compares the long form.
void ReadPhysicalDriveInfo::publishUniqueIds(const PhysicalDriveReadFrame &frame) {
    unsigned char id[UNIQUE_ID_LONG] = {0};
    for (size_t i = 0; i < UNIQUE_ID_LONG; ++i)
        id[i] = frame.u8(RECORD_DEVICE_UNIQUE_ID + i);
    const std::string shortId = bytesToHexString(id, UNIQUE_ID_SHORT, "");
    // Each byte gives two hex digits with no separator, so an unfilled short id is exactly 16
    // zeros.
    if (shortId != std::string(2 * UNIQUE_ID_SHORT, '0'))
        frame.publish(PD::ATTR_NAME_DRIVE_UNIQUE_ID, shortId);
    const std::string longId = bytesToHexString(id, UNIQUE_ID_LONG, "");
    if (longId != std::string(2 * UNIQUE_ID_LONG, '0'))
        frame.publish(PD::ATTR_NAME_DRIVE_UNIQUE_ID_LONG, longId);
}

// Compares the drive's own port mode with the ports its connector slots lead to, and derives the
// match flag, the HBA drive type, the boot connector flag and the dual domain flag from that.
// Controllers without mixed mode support get none of these.
void ReadPhysicalDriveInfo::publishConnectorBlock(const PhysicalDriveReadFrame &frame) {
    if (!frame.controllerHas(AC::ATTR_NAME_HBA_MIXED_MODE_SUPPORTED,
                             AC::ATTR_VALUE_HBA_MIXED_MODE_SUPPORTED_TRUE))
        return;
    const uint8_t mode = frame.u8(RECORD_CONNECTOR_MODE);
    const std::string driveMode = drivePortMode(mode);
    frame.publish(PD::ATTR_NAME_PORT_MODE, driveMode);
    // A record the drive did not fill names no connector: connection 0 is a
    // real one.
    if (frame.identified)
        for (size_t slot = 0; slot < CONNECTOR_SLOTS; ++slot)
            frame.publish(*CONNECTOR_PHY_ATTRIBUTES[slot],
                          Core::AttributeValue(frame.u8(RECORD_CONNECTOR_INFO + slot)));

    // The match flag starts true and only a port that is found can clear it, so a drive with no
    // resolvable port is reported as matching.
    bool match = true, anyHba = false, anyPending = false, onBoot = false;
    uint16_t connected = 0;
    for (size_t slot = 0; slot < CONNECTOR_SLOTS; ++slot) {
        const uint8_t connection = frame.u8(RECORD_CONNECTOR_INFO + slot);
        // The port can be looked up only below a known array controller; the else branch still
        // counts the connection when that controller is null, so the dual domain flag does not
        // depend on the lookup.
        if (frame.identified && connection != CONNECTOR_NONE && !frame.arrayController.isNull()) {
            ++connected;
            Core::DeviceFinder finder(frame.arrayController);
            finder.addCriterion(Interface::KORALMod::Device::ATTR_NAME_TYPE,
                                Core::AttributeValue(PT::ATTR_VALUE_TYPE_PORT));
            // The connection number goes in as decimal text, so byte 3 searches for "3".
            finder.addCriterion(PT::ATTR_NAME_PORT_CONNECTION_NUMBER,
                                Core::AttributeValue(connectorDecimal(connection)));
            const Common::shared_ptr<Core::Device> port =
                finder.findFirst(Core::DeviceFinder::DIRECTION_DOWN);
            if (!port.isNull()) {
                const std::string portMode =
                    port->hasAttribute(PT::ATTR_NAME_PORT_MODE)
                        ? port->getAttributeAsString(PT::ATTR_NAME_PORT_MODE)
                        : std::string();
                // An unknown drive mode is never held against the port. With a known mode, a port
                // that has no mode attribute compares as empty text and counts as a mismatch.
                if (mode <= 2 && portMode != driveMode)
                    match = false;
                if (portMode == PT::ATTR_VALUE_PORT_MODE_HBA)
                    anyHba = true;
                if (port->hasAttributeValue(PT::ATTR_NAME_PENDING_PORT_MODE,
                                            PT::ATTR_VALUE_PENDING_PORT_MODE_HBA))
                    anyPending = true;
                if (port->isAttributeTrue(PT::ATTR_NAME_PORT_IS_BOOT_CONNECTOR))
                    onBoot = true;
            }
        } else if (connection != CONNECTOR_NONE && frame.identified) {
            ++connected;
        }
        frame.publishFlag(PD::ATTR_NAME_DRIVE_PORTS_MATCH, match,
                          PD::ATTR_VALUE_DRIVE_PORTS_MATCH_TRUE,
                          PD::ATTR_VALUE_DRIVE_PORTS_MATCH_FALSE);
    }
    // A port already in HBA mode outranks one where the mode is only pending. With neither, the
    // drive type is left as it was.
    if (anyHba)
        frame.publish(PD::ATTR_NAME_DRIVE_TYPE, std::string(PD::ATTR_VALUE_DRIVE_TYPE_HBA_MODE));
    else if (anyPending)
        frame.publish(PD::ATTR_NAME_DRIVE_TYPE,
                      std::string(PD::ATTR_VALUE_DRIVE_TYPE_HBA_MODE_PENDING));
    frame.publishFlag(PD::ATTR_NAME_DRIVE_ON_BOOT_CONNECTOR, onBoot,
                      PD::ATTR_VALUE_DRIVE_ON_BOOT_CONNECTOR_TRUE,
                      PD::ATTR_VALUE_DRIVE_ON_BOOT_CONNECTOR_FALSE);
    // Two used slots are enough: connection bytes 0, 1, 0xFF, 0xFF give a count of 2 and a true
    // flag.
    frame.publishFlag(PD::ATTR_NAME_DRIVE_CONNECTOR_DUAL_DOMAIN, connected >= 2,
                      PD::ATTR_VALUE_DRIVE_CONNECTOR_DUAL_DOMAIN_TRUE,
                      PD::ATTR_VALUE_DRIVE_CONNECTOR_DUAL_DOMAIN_FALSE);
}

// The names lie one after another in fixed-width fields. The path may come straight from the
// record's active path byte, so a number outside the table returns an empty name instead of
// reading other fields.
std::string ReadPhysicalDriveInfo::longConnectorName(const PhysicalDriveReadFrame &frame,
                                                     uint8_t path) {
    if (path >= PATH_COUNT)
        return std::string();
    return frame.text(RECORD_LONG_CONNECTOR_NAME + LONG_NAME_WIDTH * path, LONG_NAME_WIDTH);
}

void ReadPhysicalDriveInfo::publishPortBoxBay(const PhysicalDriveReadFrame &frame) {
    // A failed identify leaves a zero record: box 0 and bay 0 are real places.
    if (!frame.identified)
        return;
    std::string name;
    // The box connector name is preferred over the name of the active path. Only one of them is
    // tried: if the chosen one is blank, the short port name below is used, not the other long
    // name.
    if (owningControllerTrue(frame, AC::ATTR_NAME_LONG_BOX_CONNECTOR_NAME_SUPPORTED))
        name = Common::trim(frame.text(RECORD_LONG_BOX_CONNECTOR_NAME, LONG_NAME_WIDTH));
    else if (owningControllerTrue(frame, AC::ATTR_NAME_LONG_CONNECTOR_NAMES_SUPPORTED))
        name = Common::trim(longConnectorName(frame, frame.u8(RECORD_ACTIVE_PATH)));
    if (name.empty() || name == "  ")
        name = frame.text(RECORD_PHYSICAL_PORT, SHORT_PORT_WIDTH);
    frame.publish(PD::ATTR_NAME_PORT,
                  name == "??" ? std::string(PD::ATTR_VALUE_PORT_UNKNOWN) : name);
    // Box and bay share one rule: 0xFF becomes the unknown text, any other byte its decimal
    // number, 0 included.
    const uint8_t box = frame.u8(RECORD_PHYSICAL_BOX);
    frame.publish(PD::ATTR_NAME_BOX, box == LOCATION_UNKNOWN
                                         ? std::string(PD::ATTR_VALUE_BOX_UNKNOWN)
                                         : connectorDecimal(box));
    const uint8_t bay = frame.u8(RECORD_PHYSICAL_BAY);
    frame.publish(PD::ATTR_NAME_BAY, bay == LOCATION_UNKNOWN
                                         ? std::string(PD::ATTR_VALUE_BAY_UNKNOWN)
                                         : connectorDecimal(bay));
}

// Builds one map per path, plus the active path number, the path count and a short text for each
// of the first paths. The two path bytes are bit maps in which bit n belongs to path n.
void ReadPhysicalDriveInfo::publishMultiPaths(const PhysicalDriveReadFrame &frame) {
    if (frame.foundArrayController.isNull() ||
        !frame.foundArrayController->hasAttributeValue(AC::ATTR_NAME_MULTI_PATH_SUPPORTED,
                                                       AC::ATTR_VALUE_MULTI_PATH_SUPPORTED_TRUE))
        return;
    const uint8_t present = frame.u8(RECORD_PATH_PRESENT_MAP);
    const uint8_t failed = frame.u8(RECORD_PATH_FAILURE_MAP);
    const uint8_t active = frame.u8(RECORD_ACTIVE_PATH);
    // The record has one bay for the drive, so every path shares it; only port and box differ by
    // path.
    const std::string bay = connectorDecimal(frame.u8(RECORD_PHYSICAL_BAY));
    const bool longNames =
        owningControllerTrue(frame, AC::ATTR_NAME_LONG_CONNECTOR_NAMES_SUPPORTED);
    Core::AttributeValueList paths, others;
    uint8_t total = 0;
    for (uint8_t path = 0; path < PATH_COUNT; ++path) {
        // A failed path may no longer be marked present, so either bit is enough. With present
        // 0x01 and failed 0x02, paths 0 and 1 are both listed, the total is 2 and path 1 has the
        // failure status.
        if (((present | failed) & (1u << path)) == 0)
            continue;
        ++total;
        const std::string port =
            Common::trim(longNames ? longConnectorName(frame, path)
                                   : frame.text(RECORD_MULTI_PATH_PORT + SHORT_PORT_WIDTH * path,
                                                SHORT_PORT_WIDTH));
        Core::AttributeMap map;
        map[PD::ATTR_NAME_PORT] = Core::AttributeValue(port);
        map[PD::ATTR_NAME_BOX] =
            Core::AttributeValue(connectorDecimal(frame.u8(RECORD_MULTI_PATH_BOX + path)));
        map[PD::ATTR_NAME_BAY] = Core::AttributeValue(bay);
        map[PD::ATTR_NAME_MULTI_DOMAIN_STATUS] = Core::AttributeValue(
            (failed & (1u << path)) != 0 ? PD::ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE
                                         : PD::ATTR_VALUE_MULTI_DOMAIN_STATUS_OK);
        map[PD::ATTR_NAME_IS_PATH_ACTIVE] =
            Core::AttributeValue(path == active ? PD::ATTR_VALUE_IS_PATH_ACTIVE_TRUE
                                                : PD::ATTR_VALUE_IS_PATH_ACTIVE_FALSE);
        (path == active ? paths : others).push_back(Core::AttributeValue(map));
    }
    // The active path was kept apart so that it comes first; the others follow in path order.
    for (Core::AttributeValueList::iterator it = others.begin(); it != others.end(); ++it)
        paths.push_back(*it);
    // A list of one path has an empty text and is dropped.
    Core::AttributePublisher::publishAttribute(
        frame.drive,
        Core::AttributePair(PD::ATTR_NAME_MULTI_DOMAIN_PATHS, Core::AttributeValue(paths)), false);
    frame.publish(PD::ATTR_NAME_MULTI_DOMAIN_PATH_ACTIVE_PATH, Core::AttributeValue(active));
    frame.publish(PD::ATTR_NAME_MULTI_DOMAIN_PATH_TOTAL_PATHS, Core::AttributeValue(total));
    // Only present paths get a text here, and it uses the two-character port even where long names
    // are supported. Port 1I, box 1 and bay 5 give "1I:1:5". CONNECTOR_SLOTS must not exceed the
    // length of PATH_ATTRIBUTES.
    for (uint8_t path = 0; path < CONNECTOR_SLOTS; ++path)
        if ((present & (1u << path)) != 0)
            frame.publish(
                *PATH_ATTRIBUTES[path],
                frame.text(RECORD_MULTI_PATH_PORT + SHORT_PORT_WIDTH * path, SHORT_PORT_WIDTH) +
                    ":" + connectorDecimal(frame.u8(RECORD_MULTI_PATH_BOX + path)) + ":" + bay);
}

} // namespace Operations
