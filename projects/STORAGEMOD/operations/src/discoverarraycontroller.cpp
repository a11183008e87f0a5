/*
 * Builds the storage controllers below the root device. visit collects the adapter addresses;
 * discoverControllers sorts them by slot text, splits each into fields and drops those whose name
 * is empty or not allowed. An adapter in state OK is asked to identify itself and becomes an
 * ArrayController; one in another state, or whose identify fails, becomes a FailedArrayController.
 * Both kinds then go through publishIdentity, which combines the address fields, the parsed
 * location and the firmware's reply. The state text must be final before that call, because it
 * decides whether the firmware's slot number may be used.
 */
#include "discoverarraycontroller.h"

#include "controllerstructures.h"

#include "adapterfields.h"
#include "adapternode.h"
#include "boundedreader.h"
#include "controllerinfocmds.h"
#include "deviceaddress.h"
#include "devicenode.h"
#include "discoveryservices.h"
#include "interfaceidentifier.h"
#include "readarraycontrollerinfo.h"
#include "schemaarraycontroller.h"
#include "schemafailedarraycontroller.h"
#include "stringutils.h"
#include "transport.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace Interface {
namespace StorageMod {
namespace ModRoot {} // namespace ModRoot

namespace ArrayController {
INTERFACE_IDENTIFIER(ATTR_NAME_DRIVER_VERSION);
INTERFACE_IDENTIFIER(ATTR_NAME_DRIVER_NAME);
INTERFACE_IDENTIFIER(ATTR_NAME_DRIVER_SUPPORTS_VOSKANE);
INTERFACE_IDENTIFIER(ATTR_VALUE_DRIVER_SUPPORTS_VOSKANE_TRUE);
INTERFACE_IDENTIFIER(ATTR_VALUE_DRIVER_SUPPORTS_VOSKANE_FALSE);
INTERFACE_IDENTIFIER(ATTR_NAME_DRIVER_ENABLES_VOSKANE);
INTERFACE_IDENTIFIER(ATTR_VALUE_DRIVER_ENABLES_VOSKANE_TRUE);
INTERFACE_IDENTIFIER(ATTR_VALUE_DRIVER_ENABLES_VOSKANE_FALSE);
INTERFACE_IDENTIFIER(ATTR_NAME_BUS_TYPE);
INTERFACE_IDENTIFIER(ATTR_VALUE_BUS_TYPE_PCI);
INTERFACE_IDENTIFIER(ATTR_NAME_BLADE_SLOT);
INTERFACE_IDENTIFIER(ATTR_NAME_PCI_DOMAIN);
INTERFACE_IDENTIFIER(ATTR_NAME_PCI_BUS);
INTERFACE_IDENTIFIER(ATTR_NAME_PCI_DEVICE);
INTERFACE_IDENTIFIER(ATTR_NAME_PCI_FUNCTION);
INTERFACE_IDENTIFIER(ATTR_NAME_CABINET);
INTERFACE_IDENTIFIER(ATTR_NAME_CELL);
INTERFACE_IDENTIFIER(ATTR_NAME_IO_CABINET);
INTERFACE_IDENTIFIER(ATTR_NAME_IO_BAY);
INTERFACE_IDENTIFIER(ATTR_NAME_IO_CHASSIS);
INTERFACE_IDENTIFIER(ATTR_NAME_BLADE);
INTERFACE_IDENTIFIER(ATTR_NAME_ROOT_PORT);
INTERFACE_IDENTIFIER(ATTR_NAME_MEZZ_INFO);
INTERFACE_IDENTIFIER(ATTR_NAME_SUBSYSTEM_ID);
INTERFACE_IDENTIFIER(ATTR_NAME_SUBSYSTEM_ID_HEX);
INTERFACE_IDENTIFIER(ATTR_NAME_DEVICE_ID);
INTERFACE_IDENTIFIER(ATTR_NAME_DEVICE_ID_HEX);
INTERFACE_IDENTIFIER(ATTR_NAME_FIRMWARE_VERSION);
INTERFACE_IDENTIFIER(ATTR_NAME_OPTION_ROM_VERSION);
INTERFACE_IDENTIFIER(ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_BELTAK);
INTERFACE_IDENTIFIER(ATTR_VALUE_STATUS_COMMUNICATION_FAILED);
INTERFACE_IDENTIFIER(ATTR_VALUE_STATUS_OFFLINE);
INTERFACE_IDENTIFIER(ATTR_VALUE_STATUS_POWEROFF);
INTERFACE_IDENTIFIER(ATTR_VALUE_STATUS_SYS_PQI_DRIVER_CONFLICT);
INTERFACE_IDENTIFIER(ATTR_VALUE_STATUS_MISSING_NODE);
INTERFACE_IDENTIFIER(ATTR_VALUE_STATUS_LOCKED_UP);
INTERFACE_IDENTIFIER(ATTR_VALUE_STATUS_UNKNOWN);
INTERFACE_IDENTIFIER(ATTR_VALUE_STATUS_ACCESS_DENIED);
} // namespace ArrayController

namespace FailedArrayController {
INTERFACE_IDENTIFIER(ATTR_NAME_FAILED_ARRAY_CONTROLLER_LOCKUP_CODE);
INTERFACE_IDENTIFIER(ATTR_NAME_FAILED_ARRAY_CONTROLLER_DENIED_NODE);
INTERFACE_IDENTIFIER(ATTR_NAME_FAILED_ARRAY_CONTROLLER_DENIED_ERROR);
} // namespace FailedArrayController
} // namespace StorageMod
} // namespace Interface

using AdapterFields::hexValue;
using AdapterFields::publish;
using AdapterFields::publishPciLocation;
using AdapterFields::splitAtColon;
using Interface::SysMod::DeviceAddress;

namespace {

namespace AC = Interface::StorageMod::ArrayController;
namespace FAC = Interface::StorageMod::FailedArrayController;

const char *const UNKNOWN = "UNKNOWN";
const char *const NOT_A_BLADE = "NA";
const char *const STATE_OK = "OK";
const char *const STATE_NO_ANSWER = "FAILED_COMMUNICATION";
const char *const STATE_DENIED = Interface::SysMod::Discovery::STATE_ACCESS_DENIED;
const char *const DEFAULT_MARKETING_NAME = "Zenta Array";

// These limits open the transport before the controller has answered, and they stay in force when
// its identify reply gives a limit of 0.
const uint16_t DEFAULT_MAX_LOGICAL = 32;
const uint16_t DEFAULT_MAX_PHYSICAL = 128;
// replyOf cuts or zero-pads replies to this size and the next one, so code that reads at fixed
// offsets gets a buffer of known length whatever the controller sent.
const size_t IDENTIFY_SIZE = 1024;
const size_t FEATURE_PAGES_SIZE = 512;
// Shorter key texts are padded to this length before the checksum, so another value here would
// change their keys.
const size_t KEY_BUFFER_SIZE = 256;

// Identify-controller members read here.
namespace IC = ControllerStructures::IdentifyController;

// The parts of a location descriptor (field 5).
struct Location {
    std::string kind;
    // While this is still UNKNOWN, publishIdentity falls back to the firmware's slot number.
    std::string slot = UNKNOWN;
    // It has a marker of its own: publishIdentity leaves the blade slot out while this is "NA",
    // and the T form is the one that sets it.
    std::string bladeSlot = NOT_A_BLADE;
    std::string rootPort = UNKNOWN;
    std::string cabinet = UNKNOWN;
    std::string blade = UNKNOWN;
    std::string mezzanine = UNKNOWN;
    std::string cell = UNKNOWN;
    std::string ioCabinet = UNKNOWN;
    std::string ioBay = UNKNOWN;
    std::string ioChassis = UNKNOWN;
    // Kept apart from slot. In the C form slot stays UNKNOWN, so the general slot step in
    // publishIdentity uses the firmware's number, and the C branch then publishes this one.
    std::string cellSlot = UNKNOWN;
};

// "S:slot", "T:bladeSlot:slot", "M:rootPort:slot:cabinet:blade:mezz" or
// "C:cabinet:cell:ioCabinet:ioBay:ioChassis:slot"; any other kind, and
// "UNKNOWN", leaves the defaults.
Location parseLocation(const std::string &descriptor) {
    Location location;
    if (descriptor == UNKNOWN)
        return location;
    std::string rest;
    splitAtColon(descriptor, location.kind, rest);
    // The fields to fill, in the order the descriptor lists them. For another kind the list stays
    // empty and the loop does nothing. "M:1:3:2:4:5" gives root port 1, slot 3, cabinet 2, blade 4
    // and mezzanine 5.
    std::vector<std::string *> parts;
    if (location.kind == "S")
        parts = {&location.slot};
    else if (location.kind == "T")
        parts = {&location.bladeSlot, &location.slot};
    else if (location.kind == "M")
        parts = {&location.rootPort, &location.slot, &location.cabinet, &location.blade,
                 &location.mezzanine};
    else if (location.kind == "C")
        parts = {&location.cabinet, &location.cell,      &location.ioCabinet,
                 &location.ioBay,   &location.ioChassis, &location.cellSlot};
    for (size_t i = 0; i < parts.size(); ++i) {
        // The last field takes the whole remainder without a further split, so extra colons stay
        // in it: "S:3:4" gives the slot "3:4".
        if (i + 1 == parts.size()) {
            *parts[i] = rest;
            break;
        }
        // The remainder goes to a separate string, so that rest is not overwritten while it is the
        // text being split.
        std::string after;
        splitAtColon(rest, *parts[i], after);
        rest = after;
    }
    return location;
}

std::string decimal(uint32_t value) { return std::to_string(value); }

// The failure status of a state text; lockupCode is set for a locked-up
// controller that reports a code of 1 to 8 hexadecimal digits.
std::string failedStatus(const std::string &state, std::string &lockupCode) {
    // Cleared first, so that the caller's string cannot keep an older code when this state carries
    // none.
    lockupCode.clear();
    // This test has to come before the prefix test below: the text also begins with "FAILED" and
    // would otherwise be reported as a lockup.
    if (state == STATE_NO_ANSWER)
        return AC::ATTR_VALUE_STATUS_COMMUNICATION_FAILED;
    if (state == STATE_DENIED)
        return AC::ATTR_VALUE_STATUS_ACCESS_DENIED;
    if (state == "OFFLINE")
        return AC::ATTR_VALUE_STATUS_OFFLINE;
    if (state == "POWEROFF")
        return AC::ATTR_VALUE_STATUS_POWEROFF;
    if (state == "BAD_DRIVER")
        return AC::ATTR_VALUE_STATUS_SYS_PQI_DRIVER_CONFLICT;
    if (state == "MISSING_NODE")
        return AC::ATTR_VALUE_STATUS_MISSING_NODE;
    // A bare "FAILED" counts as locked up, with no code. "FAILED:1A" is 9 characters long, so two
    // digits follow the separator and the code becomes "26", in decimal.
    if (state.size() > 5 && state.compare(0, 6, "FAILED") == 0) {
        // "FAILED", one separator, then the code. A code the parser cannot
        // hold (more than 8 digits) is left out rather than shown as 0.
        if (state.size() > 7 && state.size() - 7 <= 8)
            lockupCode = decimal(hexValue(state.substr(7)));
        return AC::ATTR_VALUE_STATUS_LOCKED_UP;
    }
    return AC::ATTR_VALUE_STATUS_UNKNOWN;
}

// What the identify reply says of one reachable controller.
struct Identity {
    uint16_t maxLogical = DEFAULT_MAX_LOGICAL;
    uint16_t maxPhysical = DEFAULT_MAX_PHYSICAL;
    // A failed controller reaches publishIdentity with these defaults untouched, so its slot shows
    // as UNKNOWN when the descriptor has none either.
    std::string firmwareSlot = UNKNOWN;
    bool shortFormSlot = true;
};

Identity readIdentity(const std::vector<unsigned char> &identify) {
    const Common::BoundedReader data(identify.data(), identify.size());
    Identity identity;
    // All start at 0, which the tests below treat as "not given", so a value missing from the
    // reply does not replace a default limit.
    uint16_t logical = 0, physical = 0, extendedSlot = 0;
    uint8_t slot = 0;
    uint32_t fixedLength = 0;
    data.littleEndian16(IC::MAXIMUM_LOGICAL_DEVICES, logical);
    data.littleEndian16(IC::MAXIMUM_PHYSICAL_DEVICES, physical);
    data.u8(IC::PCI_SLOT, slot);
    data.littleEndian32(IC::FIXED_STRUCTURE_LENGTH, fixedLength);
    data.littleEndian16(IC::EXTENDED_PCI_SLOT, extendedSlot);
    if (logical != 0)
        identity.maxLogical = logical;
    if (physical != 0)
        identity.maxPhysical = physical;
    // The two-byte slot is present only if the structure extends past that field's offset. A fixed
    // length at or below the offset selects the one-byte slot instead. The flag is kept because
    // publishIdentity must know which width the number came from to recognise an invalid one.
    identity.shortFormSlot = fixedLength <= IC::EXTENDED_PCI_SLOT;
    identity.firmwareSlot = decimal(identity.shortFormSlot ? slot : extendedSlot);
    return identity;
}

// The first size bytes of a reply, zero-padded.
std::vector<unsigned char> replyOf(const unsigned char *buffer, size_t length, size_t size) {
    std::vector<unsigned char> reply(size, 0);
    // Without a buffer the result is all zeros. The smaller of the two lengths keeps the copy
    // inside both the source and the result.
    if (buffer != nullptr)
        std::memcpy(reply.data(), buffer, std::min(length, size));
    return reply;
}

// A part of the C form; "UNKNOWN" shows as "-1".
std::string cellPart(const std::string &part) { return part == UNKNOWN ? "-1" : part; }

// The identity attributes of a controller or failed controller, in order.
void publishIdentity(Core::Device &device, const DeviceAddress::Fields &fields,
                     const Location &location, const Identity &identity, bool identified,
                     const std::string &name, const std::string &family) {
    // Support is judged by the first three characters and enablement by the whole text.
    // "YES:ENABLED" gives supported and enabled, "YES" with any other ending gives supported only,
    // and a text without that prefix gives neither. An empty text is valid input for compare at
    // position 0.
    const std::string &voskane = fields[DeviceAddress::fastPathState];
    publish(device, AC::ATTR_NAME_DRIVER_VERSION, fields[DeviceAddress::driverVersion]);
    publish(device, AC::ATTR_NAME_DRIVER_NAME, fields[DeviceAddress::driverName]);
    publish(device, AC::ATTR_NAME_DRIVER_SUPPORTS_VOSKANE,
            voskane.compare(0, 3, "YES") == 0 ? AC::ATTR_VALUE_DRIVER_SUPPORTS_VOSKANE_TRUE
                                              : AC::ATTR_VALUE_DRIVER_SUPPORTS_VOSKANE_FALSE);
    publish(device, AC::ATTR_NAME_DRIVER_ENABLES_VOSKANE,
            voskane == "YES:ENABLED" ? AC::ATTR_VALUE_DRIVER_ENABLES_VOSKANE_TRUE
                                     : AC::ATTR_VALUE_DRIVER_ENABLES_VOSKANE_FALSE);
    publish(device, AC::ATTR_NAME_BUS_TYPE, AC::ATTR_VALUE_BUS_TYPE_PCI);
    if (location.bladeSlot != NOT_A_BLADE)
        publish(device, AC::ATTR_NAME_BLADE_SLOT, location.bladeSlot);

    publishPciLocation(device, fields[DeviceAddress::pciLocation], AC::ATTR_NAME_PCI_DOMAIN,
                       AC::ATTR_NAME_PCI_BUS, AC::ATTR_NAME_PCI_DEVICE, AC::ATTR_NAME_PCI_FUNCTION);

    // The slot: the firmware's own number where the descriptor has none, or
    // for an identified controller in a plain slot when the number is valid
    // in the form the firmware used. A failed controller has no firmware
    // number and keeps the descriptor's.
    const std::string slot = location.slot == UNKNOWN ? identity.firmwareSlot : location.slot;
    // The highest value of the field's width means that there is no slot: 255 for one byte, 65535
    // for two. An identified controller at "S:3" whose firmware reports 5 is therefore published
    // with slot 5, but with slot 3 if the firmware reports 255 in the one-byte form.
    const bool firmwareSlotValid =
        identity.shortFormSlot ? identity.firmwareSlot != "255" : identity.firmwareSlot != "65535";
    if (identified && location.kind == "S" && firmwareSlotValid)
        publish(device, AC::ATTR_NAME_SLOT, identity.firmwareSlot);
    else
        publish(device, AC::ATTR_NAME_SLOT, slot);

    if (location.kind == "C") {
        publish(device, AC::ATTR_NAME_CABINET, cellPart(location.cabinet));
        publish(device, AC::ATTR_NAME_CELL, cellPart(location.cell));
        publish(device, AC::ATTR_NAME_IO_CABINET, cellPart(location.ioCabinet));
        publish(device, AC::ATTR_NAME_IO_BAY, cellPart(location.ioBay));
        publish(device, AC::ATTR_NAME_IO_CHASSIS, cellPart(location.ioChassis));
        publish(device, AC::ATTR_NAME_SLOT, cellPart(location.cellSlot));
    }
    if (location.kind == "M") {
        publish(device, AC::ATTR_NAME_SLOT, slot);
        publish(device, AC::ATTR_NAME_CABINET, location.cabinet);
        publish(device, AC::ATTR_NAME_BLADE, location.blade);
        publish(device, AC::ATTR_NAME_ROOT_PORT, location.rootPort);
        publish(device, AC::ATTR_NAME_MEZZ_INFO, location.mezzanine);
    }

    publish(device, AC::ATTR_NAME_SUBSYSTEM_ID,
            decimal(hexValue(fields[DeviceAddress::pciSubsystemId])));
    publish(device, AC::ATTR_NAME_SUBSYSTEM_ID_HEX, fields[DeviceAddress::pciSubsystemId]);
    publish(device, AC::ATTR_NAME_DEVICE_ID, decimal(hexValue(fields[DeviceAddress::pciDeviceId])));
    publish(device, AC::ATTR_NAME_DEVICE_ID_HEX, fields[DeviceAddress::pciDeviceId]);
    // Depends on the firmware family alone, whatever the form of the descriptor, and comes after
    // the other slot steps.
    if (family == AC::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_BELTAK)
        publish(device, AC::ATTR_NAME_SLOT, "0b");
    publish(device, AC::ATTR_NAME_CONTROLLER_NAME, name);

    // The lookup is handed the device itself, so it is called after the IDs and the controller
    // name have been published on it.
    std::string marketing = Operations::ReadArrayControllerInfo::lookupMarketingName(&device);
    const std::string &databaseName = fields[DeviceAddress::adapterName];
    // The adapter name from the address replaces a missing or generic marketing name, but a
    // specific one is kept. If the address has no adapter name, the lookup's answer stands, even
    // if empty.
    if ((marketing.empty() || marketing == DEFAULT_MARKETING_NAME) && !databaseName.empty())
        marketing = databaseName;
    publish(device, AC::ATTR_NAME_MARKETING_NAME, marketing);
}

} // namespace

// Orders addresses by the text of their slot field, with UNKNOWN counted as "S:0". The comparison
// is by character, not by number: "S:10" comes before "S:2", and the kinds group as C, M, S, T.
// Equal slots compare false both ways, as a sort predicate requires.
bool slotSortPredicate(std::string first, std::string second) {
    std::string a = DeviceAddress::split(first)[DeviceAddress::slot];
    std::string b = DeviceAddress::split(second)[DeviceAddress::slot];
    if (a == UNKNOWN)
        a = "S:0";
    if (b == UNKNOWN)
        b = "S:0";
    // std::string compares its characters as unsigned bytes.
    return a < b;
}

namespace Operations {

DiscoverArrayController::DiscoverArrayController()
    : DiscoverArrayController(ControllerIdentity::builtInTables()) {}

// Only a pointer to the tables is kept, so tables passed in here must outlive the operation.
DiscoverArrayController::DiscoverArrayController(
    const ControllerIdentity::ControllerIdentityTables &tables)
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION),
      m_tables(&tables) {}

DiscoverArrayController::~DiscoverArrayController() {}

std::string DiscoverArrayController::name() {
    return Interface::StorageMod::ModRoot::OPERATION_DISCOVER_ARRAY_CONTROLLERS;
}

int DiscoverArrayController::type() { return TYPE_DISCOVER; }

// The result does not reflect single controllers: one that cannot be reached shows up as a
// FailedArrayController node below the root instead.
Core::OperationReturn DiscoverArrayController::visit(Schema::ModRoot &root) {
    ControllerIdentificationTables identification(*m_tables);
    StorageAdapterIterator adapters(identification);
    Common::list<std::string> controllers;
    for (Common::list<std::string>::iterator it = adapters.controllers.begin();
         it != adapters.controllers.end(); ++it)
        controllers.push_back(*it);
    discoverControllers(root, controllers);
    return Core::OperationReturn();
}

void DiscoverArrayController::discoverControllers(Schema::ModRoot &root,
                                                  const Common::list<std::string> &addresses) {
    Common::list<std::string> ordered(addresses);
    // Sorting a copy leaves the caller's list as it was and makes the nodes join the root in slot
    // order.
    ordered.sort(slotSortPredicate);

    for (Common::list<std::string>::iterator it = ordered.begin(); it != ordered.end(); ++it) {
        const std::string &address = *it;
        const DeviceAddress::Fields fields = DeviceAddress::split(address);
        std::string state = fields[DeviceAddress::nodeState];
        // The name lookup takes both IDs as decimal text, while the address carries them in
        // hexadecimal: "0010" becomes "16".
        const std::string subsystemId = decimal(hexValue(fields[DeviceAddress::pciSubsystemId]));
        const std::string deviceId = decimal(hexValue(fields[DeviceAddress::pciDeviceId]));
        const std::string &descriptor = fields[DeviceAddress::slot];
        const Location location = parseLocation(descriptor);
        const std::string key = controllerKey(descriptor, fields[DeviceAddress::pciLocation],
                                              fields[DeviceAddress::adapterId]);

        // An adapter dropped here gets no node at all, not even a failed one. The check comes
        // before any command is sent, so such an adapter is never queried by this loop.
        const std::string name = lookupControllerName(*m_tables, subsystemId, deviceId);
        if (name.empty() || !isControllerDiscoveryAllowed(name))
            continue;

        Identity identity;
        Core::Device *device = nullptr;
        // The node the controller's commands go through, as the record of
        // refused nodes names it.
        const std::string &node = fields[DeviceAddress::nodeName];
        // If the suffix is absent, find returns npos and substr keeps the whole node name.
        const std::string nodePath =
            node.substr(0, node.find(Interface::SysMod::DeviceNode::CSMI_SUFFIX));
        Interface::SysMod::DeniedNode denied;
        if (state == STATE_OK) {
            // The controller's real limits come with the identify reply, so the transport has to
            // start with the defaults.
            ConcreteBMICDevice transport(address, DEFAULT_MAX_LOGICAL, DEFAULT_MAX_PHYSICAL);
            SenseControllerCommand<IdentifyControllerTrait> identify;
            if (identify.execute(transport)) {
                const std::vector<unsigned char> identifyReply =
                    replyOf(identify.buffer(), identify.bufferSize(), IDENTIFY_SIZE);
                const bool pagesSupported =
                    supportsSenseFeaturePages(identifyReply.data(), identifyReply.size());
                // Stays all zeros if the pages are unsupported or the command fails, so
                // setFeatureFlags receives a full-sized buffer in each case. A failed pages
                // command does not make the controller a failed one.
                std::vector<unsigned char> pagesReply(FEATURE_PAGES_SIZE, 0);
                if (pagesSupported) {
                    GetSenseFeaturePages pages;
                    if (pages.execute(transport))
                        pagesReply =
                            replyOf(pages.buffer(), pages.bufferSize(), FEATURE_PAGES_SIZE);
                }
                identity = readIdentity(identifyReply);
                Schema::ArrayController *controller = new Schema::ArrayController(
                    address, identity.maxLogical, identity.maxPhysical, key);
                setFeatureFlags(*controller, identifyReply.data(), identifyReply.size(),
                                pagesReply.data(), pagesReply.size(), pagesSupported);
                device = controller;
            } else {
                // A refused identify is the system's answer, not the
                // controller's.
                state = Interface::SysMod::findDeniedNode(nodePath, denied) ? STATE_DENIED
                                                                            : STATE_NO_ANSWER;
            }
        }
        // Reached with no device either because the address already carried a state other than OK
        // or because identify failed just above.
        if (device == nullptr) {
            device = new Schema::FailedArrayController(key);
            std::string lockupCode;
            publish(*device, AC::ATTR_NAME_STATUS, failedStatus(state, lockupCode));
            publish(*device, FAC::ATTR_NAME_FAILED_ARRAY_CONTROLLER_LOCKUP_CODE, lockupCode);
            // The record is looked up again because a denied state may have come straight from the
            // address, in which case denied has not been filled yet. Without a matching record the
            // status still says access denied, but the node and error are left out.
            if (state == STATE_DENIED && Interface::SysMod::findDeniedNode(nodePath, denied)) {
                publish(*device, FAC::ATTR_NAME_FAILED_ARRAY_CONTROLLER_DENIED_NODE, denied.path);
                publish(*device, FAC::ATTR_NAME_FAILED_ARRAY_CONTROLLER_DENIED_ERROR,
                        denied.errorText());
            }
        }

        publishIdentity(*device, fields, location, identity, state == STATE_OK, name,
                        lookupControllerFirmwareFamily(*m_tables, name));
        // The raw pointer gets its owner here. An early exit added between the allocation and this
        // line would have to free the device itself.
        root.AddDevice(Core::DevicePtr(device));
    }
}

// Derives the key from slot descriptor, PCI address and adapter identity joined by colons, so the
// same adapter in the same place gets the same key on each discovery. A change to any of the three
// parts, or to their order, gives a different text and so normally another key.
std::string DiscoverArrayController::controllerKey(const std::string &descriptor,
                                                   const std::string &pciAddress,
                                                   const std::string &adapterIdentity) {
    const std::string identity =
        Common::trim(descriptor) + ":" + pciAddress + ":" + adapterIdentity;
    // The padding zeros count in the checksum: a text of 30 characters is followed by 226 zero
    // bytes. Texts of 256 characters or more are used whole and are not cut.
    std::vector<unsigned char> text(identity.begin(), identity.end());
    if (text.size() < KEY_BUFFER_SIZE)
        text.resize(KEY_BUFFER_SIZE, 0);
    const uLong crc = ::crc32(0L, text.data(), static_cast<uInt>(text.size()));
    // The checksum has 32 bits, so the key is a decimal number of at most 10 digits.
    return std::to_string(static_cast<unsigned long>(crc));
}

} // namespace Operations
