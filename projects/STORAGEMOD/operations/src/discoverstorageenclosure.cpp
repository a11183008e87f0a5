#include "discoverstorageenclosure.h"

#include "boundedreader.h"
#include "controllerinfocmds.h"
#include "debuglog.h"
#include "devicefinder.h"
#include "discoverhostbusadapter.h"
#include "driveidentification.h"
#include "executecommand.h"
#include "formathexbyte.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "schemasep.h"
#include "scsicmds.h"
#include "sharedfilters.h"
#include "storageidentifiers.h"
#include "stringutils.h"

namespace Interface {
namespace StorageMod {
namespace ArrayController {
INTERFACE_IDENTIFIER(ATTR_NAME_DUAL_DOMAIN_ENABLED);
} // namespace ArrayController

namespace StorageEnclosure {
INTERFACE_IDENTIFIER(ATTR_NAME_LOCATION);
INTERFACE_IDENTIFIER(ATTR_VALUE_LOCATION_INTERNAL);
INTERFACE_IDENTIFIER(ATTR_VALUE_LOCATION_EXTERNAL);
INTERFACE_IDENTIFIER(ATTR_NAME_FAN_STATUS);
INTERFACE_IDENTIFIER(ATTR_VALUE_FAN_STATUS_OK);
INTERFACE_IDENTIFIER(ATTR_VALUE_FAN_STATUS_DEGRADED);
INTERFACE_IDENTIFIER(ATTR_VALUE_FAN_STATUS_FAILURE);
INTERFACE_IDENTIFIER(ATTR_NAME_POWER_SUPPLY_STATUS);
INTERFACE_IDENTIFIER(ATTR_VALUE_POWER_SUPPLY_STATUS_REDUNDANT);
INTERFACE_IDENTIFIER(ATTR_VALUE_POWER_SUPPLY_STATUS_REDUNDANT_DEGRADED);
INTERFACE_IDENTIFIER(ATTR_VALUE_POWER_SUPPLY_STATUS_NOT_REDUNDANT);
INTERFACE_IDENTIFIER(ATTR_NAME_TEMPERATURE_STATUS);
INTERFACE_IDENTIFIER(ATTR_VALUE_TEMPERATURE_STATUS_OK);
INTERFACE_IDENTIFIER(ATTR_VALUE_TEMPERATURE_STATUS_WARNING_CONDITION);
INTERFACE_IDENTIFIER(ATTR_VALUE_TEMPERATURE_STATUS_CRITICAL_CONDITION);
INTERFACE_IDENTIFIER(ATTR_NAME_STATUS);
INTERFACE_IDENTIFIER(ATTR_VALUE_STATUS_OK);
INTERFACE_IDENTIFIER(ATTR_VALUE_STATUS_DEGRADED);
INTERFACE_IDENTIFIER(ATTR_VALUE_STATUS_CRITICAL);
INTERFACE_IDENTIFIER(ATTR_NAME_MULTI_DOMAIN_STATUS);
INTERFACE_IDENTIFIER(ATTR_VALUE_MULTI_DOMAIN_STATUS_OK);
INTERFACE_IDENTIFIER(ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE);
INTERFACE_IDENTIFIER(ATTR_VALUE_MULTI_DOMAIN_STATUS_CABLING_NOT_RECOMMENDED);
INTERFACE_IDENTIFIER(ATTR_NAME_PORT);
INTERFACE_IDENTIFIER(ATTR_NAME_PRODUCT_ID);
INTERFACE_IDENTIFIER(ATTR_NAME_VENDOR_ID);
INTERFACE_IDENTIFIER(ATTR_NAME_FIRMWARE_REVISION);
INTERFACE_IDENTIFIER(ATTR_NAME_MULTI_DOMAIN_PATHS);
INTERFACE_IDENTIFIER(ATTR_NAME_IS_PATH_ACTIVE);
INTERFACE_IDENTIFIER(ATTR_VALUE_IS_PATH_ACTIVE_TRUE);
INTERFACE_IDENTIFIER(ATTR_VALUE_IS_PATH_ACTIVE_FALSE);
} // namespace StorageEnclosure

} // namespace StorageMod
} // namespace Interface

namespace {

namespace AC = Interface::StorageMod::ArrayController;
namespace SE = Interface::StorageMod::StorageEnclosure;
namespace SEPIds = Interface::StorageMod::SEP;
namespace HBA = Interface::StorageMod::HostBusAdapter;
namespace KoralReason = Interface::KORALMod::UnavailableOperationReason;
using Common::BoundedReader;
using Interface::KORALMod::Device::ATTR_NAME_TYPE;
using Interface::SysMod::PhysicalDeviceMap;
using Operations::DriveIdentity::fieldText;

// Identify controller.
const size_t ENCLOSURE_COUNT = 160;
const unsigned MAX_BOX_INDEX = 15;

// Sense bus parameters of one box.
namespace EnclosureBus {
const size_t INQUIRY = 0;
const size_t INQUIRY_VALID = 36;
const size_t PHYSICAL_BOX = 105;
const size_t ALARM_STATUS = 107;
const size_t TEMPERATURE_STATUS = 108;
const size_t VALID_ALARM_BITS = 109;
const size_t CONNECTION_FLAGS = 128; // u16
const size_t PHYSICAL_PORT = 214;    // 2 characters
const size_t BAY_COUNT = 266;
const size_t EXPANDER_COUNT = 267;
const size_t CHASSIS_SERIAL = 268; // read up to 24 characters
const size_t CHASSIS_SERIAL_READ = 24;
const size_t SEP_DEVICE_TYPE_0 = 325;
const size_t REDUNDANT_PATH_PRESENT = 423;
const size_t REDUNDANT_PATH_FAILURE = 424;
const size_t ACTIVE_PATH = 425;
const size_t MULTI_PATH_PORT = 426;      // 8 x 2 characters
const size_t MULTI_PATH_BOX = 442;       // 8 bytes
const size_t FIXED_LENGTH = 482;         // u32
const size_t LONG_CONNECTOR_NAME = 1210; // 8 x 8 characters
const size_t ACTIVE_CONNECTOR_MAP = 1274;
const size_t CONNECTOR_MAP = 1275;
const uint32_t CONNECTOR_MAPS_PRESENT_ABOVE = 1275;
const uint16_t EXTERNAL_BOX = 0x0001;
const uint16_t CABLING_NOT_RECOMMENDED = 0x6000;
const uint8_t SEP_NOT_REDUNDANT_POWER = 3;
const unsigned PATHS = 8;
} // namespace EnclosureBus

const uint32_t ENCLOSURE_INQUIRY_LENGTH = 96;
const uint32_t ENCLOSURE_UNIT_SERIAL_LENGTH = 255;
const uint32_t UNIT_SERIAL_TIMEOUT_SECONDS = 15;
const char *const ADAPTER_PARENT = "0000000000000000";
const uint32_t ENCLOSURE_DRIVE_CODE = 0, ENCLOSURE_EXPANDER_CODE = 5, ENCLOSURE_SEP_CODE = 6;
const uint32_t LOG_CATEGORY = 8;

std::string text(const BoundedReader &reply, size_t offset, size_t width) {
    BoundedReader field;
    if (!reply.sub(offset, width, field))
        return "";
    return fieldText(static_cast<const unsigned char *>(field.data()), field.size());
}

uint8_t byteAt(const BoundedReader &reply, size_t offset) {
    uint8_t value = 0;
    reply.u8(offset, value);
    return value;
}

void publishEnclosureValue(Core::Device &device, const char *name,
                           const Core::AttributeValue &value) {
    Core::AttributePublisher::publishAttribute(device, Core::AttributePair(name, value), false);
}

void publishEnclosureText(Core::Device &device, const char *name, const std::string &value) {
    publishEnclosureValue(device, name, Core::AttributeValue(value));
}

// The health texts of one box.
struct Health {
    std::string fan;
    std::string power;
    std::string temperature;
};

Health healthOf(const BoundedReader &reply) {
    const uint8_t alarms = byteAt(reply, EnclosureBus::ALARM_STATUS);
    const uint8_t temperatures = byteAt(reply, EnclosureBus::TEMPERATURE_STATUS);
    const uint8_t valid = byteAt(reply, EnclosureBus::VALID_ALARM_BITS);
    Health health;
    if (valid & 0x01)
        health.fan = (alarms & 0x10)   ? SE::ATTR_VALUE_FAN_STATUS_DEGRADED
                     : (alarms & 0x01) ? SE::ATTR_VALUE_FAN_STATUS_FAILURE
                                       : SE::ATTR_VALUE_FAN_STATUS_OK;
    if ((valid & 0x08) && (alarms & 0x08))
        health.power = SE::ATTR_VALUE_POWER_SUPPLY_STATUS_REDUNDANT_DEGRADED;
    else if (valid & 0x08)
        health.power = SE::ATTR_VALUE_POWER_SUPPLY_STATUS_REDUNDANT;
    else if (byteAt(reply, EnclosureBus::SEP_DEVICE_TYPE_0) ==
             EnclosureBus::SEP_NOT_REDUNDANT_POWER)
        health.power = SE::ATTR_VALUE_POWER_SUPPLY_STATUS_NOT_REDUNDANT;
    if (valid & 0x02)
        health.temperature =
            (temperatures & 0x01)   ? SE::ATTR_VALUE_TEMPERATURE_STATUS_WARNING_CONDITION
            : (temperatures & 0x02) ? SE::ATTR_VALUE_TEMPERATURE_STATUS_CRITICAL_CONDITION
                                    : SE::ATTR_VALUE_TEMPERATURE_STATUS_OK;
    return health;
}

bool isCritical(const Health &h) {
    return h.fan == SE::ATTR_VALUE_FAN_STATUS_FAILURE ||
           h.temperature == SE::ATTR_VALUE_TEMPERATURE_STATUS_CRITICAL_CONDITION;
}

bool isDegraded(const Health &h) {
    return h.fan == SE::ATTR_VALUE_FAN_STATUS_DEGRADED ||
           h.power == SE::ATTR_VALUE_POWER_SUPPLY_STATUS_REDUNDANT_DEGRADED ||
           h.temperature == SE::ATTR_VALUE_TEMPERATURE_STATUS_WARNING_CONDITION;
}

// The status of a new box: critical before degraded.
std::string statusOf(const Health &h) {
    if (isCritical(h))
        return SE::ATTR_VALUE_STATUS_CRITICAL;
    if (isDegraded(h))
        return SE::ATTR_VALUE_STATUS_DEGRADED;
    return SE::ATTR_VALUE_STATUS_OK;
}

// The active path as a bit of an 8-bit mask; none for a path number of 8 or more.
uint8_t activePathBit(uint8_t path) { return path < EnclosureBus::PATHS ? uint8_t(1u << path) : 0; }

std::string longConnectorName(const BoundedReader &reply, unsigned path) {
    return Common::trim(text(reply, EnclosureBus::LONG_CONNECTOR_NAME + 8 * path, 8));
}

Core::AttributeValueList multiDomainPaths(const BoundedReader &reply, bool longNames) {
    const uint8_t present = byteAt(reply, EnclosureBus::REDUNDANT_PATH_PRESENT);
    const uint8_t failure = byteAt(reply, EnclosureBus::REDUNDANT_PATH_FAILURE);
    uint8_t active = activePathBit(byteAt(reply, EnclosureBus::ACTIVE_PATH));
    uint8_t paths = uint8_t(failure | present | active);
    uint32_t fixedLength = 0;
    reply.littleEndian32(EnclosureBus::FIXED_LENGTH, fixedLength);
    if (fixedLength > EnclosureBus::CONNECTOR_MAPS_PRESENT_ABOVE) {
        active |= byteAt(reply, EnclosureBus::ACTIVE_CONNECTOR_MAP);
        paths |= byteAt(reply, EnclosureBus::CONNECTOR_MAP);
    }
    Core::AttributeValueList activeList, inactiveList;
    for (unsigned i = 0; i < EnclosureBus::PATHS; ++i) {
        if ((paths & (1u << i)) == 0)
            continue;
        Core::AttributeMap entry;
        entry[SE::ATTR_NAME_PORT] = Core::AttributeValue(
            longNames ? longConnectorName(reply, i)
                      : Common::trim(text(reply, EnclosureBus::MULTI_PATH_PORT + 2 * i, 2)));
        entry[Interface::StorageMod::StorageEnclosure::ATTR_NAME_BOX] =
            Core::AttributeValue(std::to_string(byteAt(reply, EnclosureBus::MULTI_PATH_BOX + i)));
        entry[SE::ATTR_NAME_MULTI_DOMAIN_STATUS] = Core::AttributeValue(
            (failure & (1u << i)) ? SE::ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE
                                  : SE::ATTR_VALUE_MULTI_DOMAIN_STATUS_OK);
        const bool isActive = (active & (1u << i)) != 0;
        entry[SE::ATTR_NAME_IS_PATH_ACTIVE] = Core::AttributeValue(
            isActive ? SE::ATTR_VALUE_IS_PATH_ACTIVE_TRUE : SE::ATTR_VALUE_IS_PATH_ACTIVE_FALSE);
        (isActive ? activeList : inactiveList).push_back(Core::AttributeValue(entry));
    }
    for (Core::AttributeValueList::iterator it = inactiveList.begin(); it != inactiveList.end();
         ++it)
        activeList.push_back(*it);
    return activeList;
}

// The enclosure below root whose key stands for the identity, or null.
Schema::StorageEnclosure *findEnclosure(const Core::DevicePtr &root, const std::string &identity) {
    const std::string key = Schema::StorageEnclosure::keyForIdentity(identity);
    Core::DeviceFinder finder(root);
    finder.addCriterion(ATTR_NAME_TYPE,
                        Core::AttributeValue(std::string(SE::ATTR_VALUE_TYPE_STORAGE_ENCLOSURE)));
    Core::DeviceList found;
    finder.find(found, Core::DeviceFinder::DIRECTION_DOWN);
    for (Core::DeviceList::iterator it = found.begin(); it != found.end(); ++it) {
        Schema::StorageEnclosure *enclosure = dynamic_cast<Schema::StorageEnclosure *>(it->get());
        if (enclosure != nullptr && enclosure->getKey() == key)
            return enclosure;
    }
    return nullptr;
}

bool contains(const Common::list<std::string> &list, const std::string &text) {
    for (Common::list<std::string>::const_iterator it = list.begin(); it != list.end(); ++it)
        if (*it == text)
            return true;
    return false;
}

} // namespace

namespace Operations {

std::string csmiParentKey(const std::string &address) {
    return formatHexByte(PhysicalDeviceMap::getParentPhyId(address)) +
           PhysicalDeviceMap::getParentSASAddress(address);
}

std::string csmiExpanderKey(const std::string &address) {
    // The expander's own phy identifier: the adapter phy it is reached
    // through, which the devices behind it carry as their parent phy. (Its
    // parent phy identifier is 0 for every expander on the adapter itself,
    // so one on any other adapter phy would match none of its devices.)
    return formatHexByte(PhysicalDeviceMap::getPhyId(address)) +
           PhysicalDeviceMap::getTargetAddress(address);
}

DiscoverStorageEnclosure::DiscoverStorageEnclosure()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION) {}

DiscoverStorageEnclosure::~DiscoverStorageEnclosure() {}

std::string DiscoverStorageEnclosure::name() {
    return Interface::StorageMod::ArrayController::OPERATION_DISCOVER_STORAGE_ENCLOSURES;
}

int DiscoverStorageEnclosure::type() { return TYPE_DISCOVER; }

Common::shared_ptr<Core::Filter> DiscoverStorageEnclosure::pFilterImpl() const {
    // Array controllers whose status is OK and that are not activating
    // firmware, and CSMI host bus adapters.
    class DiscoverStorageEnclosureFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            Core::FilterReturn verdict;
            if (device.get() == nullptr) {
                publishUnavailableReason(verdict,
                                         KoralReason::ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
                return verdict;
            }
            if (device->hasAttributeValue(ATTR_NAME_TYPE, AC::ATTR_VALUE_TYPE_ARRAY_CONTROLLER)) {
                verdict = FilterControllerStatusNoEncryptionLockoutCheck().apply(device);
                if (verdict.available)
                    verdict = FilterOFAStatus(0).apply(device);
                return verdict;
            }
            if (device->hasAttributeValue(ATTR_NAME_TYPE, HBA::ATTR_VALUE_TYPE_HBA) &&
                device->hasAttributeValue(HBA::ATTR_NAME_ADAPTER_TYPE,
                                          HBA::ATTR_VALUE_ADAPTER_TYPE_CSMI_HBA))
                return verdict;
            publishUnavailableReason(verdict,
                                     KoralReason::ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
            return verdict;
        }
    };
    return Common::shared_ptr<Core::Filter>(new DiscoverStorageEnclosureFilter);
}

// --- below an array controller ---------------------------------------------------------

Core::OperationReturn DiscoverStorageEnclosure::visit(Schema::ArrayController &controller) {
    Core::OperationReturn result;
    const Common::shared_ptr<Core::Device> controllerPtr = controller.GetSharedThis();

    DeviceList stale;
    {
        Core::DeviceFinder finder(controllerPtr);
        finder.addCriterion(ATTR_NAME_TYPE, Core::AttributeValue(std::string(
                                                SE::ATTR_VALUE_TYPE_STORAGE_ENCLOSURE)));
        Core::DeviceList found;
        finder.find(found, Core::DeviceFinder::DIRECTION_DOWN);
        for (Core::DeviceList::iterator it = found.begin(); it != found.end(); ++it)
            stale.push_back(*it);
    }

    SenseControllerCommand<IdentifyControllerTrait> identify;
    executeCommandAndPublishStatus(identify, controller, result);
    if (result.isSuccess()) {
        const uint8_t enclosures =
            byteAt(BoundedReader(identify.buffer(), identify.bufferSize()), ENCLOSURE_COUNT);
        KeyList seenKeys;
        BMICDevice &transport = controller;
        unsigned found = 0;
        for (unsigned box = 0; enclosures != 0 && found < enclosures && box <= MAX_BOX_INDEX; ++box)
            if (discoverBox(controller, transport, uint8_t(box), 0, seenKeys, stale, controllerPtr))
                ++found;
    }

    for (DeviceList::iterator it = stale.begin(); it != stale.end(); ++it)
        controller.RemoveDevice(*it);
    return result;
}

bool DiscoverStorageEnclosure::discoverBox(Schema::ArrayController &controller,
                                           BMICDevice &transport, uint8_t boxIndex,
                                           uint8_t selector, KeyList &seenKeys, DeviceList &stale,
                                           const Common::shared_ptr<Core::Device> &controllerPtr) {
    SenseControllerCommand<SenseBusParametersTrait> bus(uint32_t(selector) << 8 | boxIndex);
    if (!bus.execute(transport))
        return false;
    const BoundedReader reply(bus.buffer(), bus.bufferSize());

    const std::string product = text(reply, EnclosureBus::INQUIRY + 16, 16);
    const uint8_t inquiryValid = byteAt(reply, EnclosureBus::INQUIRY_VALID);
    if (inquiryValid == 0 && byteAt(reply, EnclosureBus::BAY_COUNT) == 0 &&
        byteAt(reply, EnclosureBus::EXPANDER_COUNT) == 0)
        return false;

    const uint8_t boxNumber = byteAt(reply, EnclosureBus::PHYSICAL_BOX);
    const std::string serial =
        text(reply, EnclosureBus::CHASSIS_SERIAL, EnclosureBus::CHASSIS_SERIAL_READ);
    uint16_t connectionFlags = 0;
    reply.littleEndian16(EnclosureBus::CONNECTION_FLAGS, connectionFlags);
    const char *location = (connectionFlags & EnclosureBus::EXTERNAL_BOX)
                               ? SE::ATTR_VALUE_LOCATION_EXTERNAL
                               : SE::ATTR_VALUE_LOCATION_INTERNAL;

    std::string identity = Common::trim(serial);
    if (identity.empty())
        identity = controller.UniqueId();
    identity += std::to_string(boxIndex) + std::to_string(selector);
    Health health = healthOf(reply);
    const std::string status = statusOf(health);
    const Schema::StorageEnclosure::LocationPair location_pair(boxIndex, selector);

    // The key as the enclosure holds it: the same identity always gives it.
    const std::string key = Schema::StorageEnclosure::keyForIdentity(identity);
    if (contains(seenKeys, key)) {
        Schema::StorageEnclosure *known = findEnclosure(controllerPtr, identity);
        if (known == nullptr)
            return true;
        known->addLocationPair(location_pair);
        if (known->hasAttribute(SE::ATTR_NAME_FAN_STATUS))
            health.fan = known->getAttributeAsString(SE::ATTR_NAME_FAN_STATUS);
        else
            publishEnclosureText(*known, SE::ATTR_NAME_FAN_STATUS, health.fan);
        if (health.power.empty())
            known->removeAttribute(SE::ATTR_NAME_POWER_SUPPLY_STATUS);
        else if (known->hasAttributeValue(SE::ATTR_NAME_POWER_SUPPLY_STATUS,
                                          SE::ATTR_VALUE_POWER_SUPPLY_STATUS_NOT_REDUNDANT))
            publishEnclosureText(*known, SE::ATTR_NAME_POWER_SUPPLY_STATUS, health.power);
        else if (known->hasAttribute(SE::ATTR_NAME_POWER_SUPPLY_STATUS))
            health.power = known->getAttributeAsString(SE::ATTR_NAME_POWER_SUPPLY_STATUS);
        if (known->hasAttribute(SE::ATTR_NAME_TEMPERATURE_STATUS))
            health.temperature = known->getAttributeAsString(SE::ATTR_NAME_TEMPERATURE_STATUS);
        else
            publishEnclosureText(*known, SE::ATTR_NAME_TEMPERATURE_STATUS, health.temperature);
        // Degraded is tested first here.
        publishEnclosureText(*known, SE::ATTR_NAME_STATUS,
                             isDegraded(health)   ? SE::ATTR_VALUE_STATUS_DEGRADED
                             : isCritical(health) ? SE::ATTR_VALUE_STATUS_CRITICAL
                                                  : status);
        publishEnclosureValue(*known, SE::ATTR_NAME_BOX_INDEX, Core::AttributeValue(boxIndex));
        return true;
    }
    seenKeys.push_back(key);

    Schema::StorageEnclosure *enclosure = new Schema::StorageEnclosure(boxNumber, serial, identity);
    Common::shared_ptr<Core::Device> enclosurePtr(enclosure);
    enclosure->addLocationPair(location_pair);
    publishEnclosureText(*enclosure, SE::ATTR_NAME_LOCATION, location);
    publishEnclosureText(*enclosure, SE::ATTR_NAME_FAN_STATUS, health.fan);
    publishEnclosureText(*enclosure, SE::ATTR_NAME_POWER_SUPPLY_STATUS, health.power);
    publishEnclosureText(*enclosure, SE::ATTR_NAME_TEMPERATURE_STATUS, health.temperature);
    publishEnclosureText(*enclosure, SE::ATTR_NAME_STATUS, status);

    const uint8_t pathPresent = byteAt(reply, EnclosureBus::REDUNDANT_PATH_PRESENT);
    const uint8_t pathFailure = byteAt(reply, EnclosureBus::REDUNDANT_PATH_FAILURE);
    if (pathPresent != 0 || pathFailure != 0)
        publishEnclosureText(*enclosure, SE::ATTR_NAME_MULTI_DOMAIN_STATUS,
                             pathFailure != 0 ? SE::ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE
                             : (connectionFlags & EnclosureBus::CABLING_NOT_RECOMMENDED) != 0
                                 ? SE::ATTR_VALUE_MULTI_DOMAIN_STATUS_CABLING_NOT_RECOMMENDED
                                 : SE::ATTR_VALUE_MULTI_DOMAIN_STATUS_OK);

    const bool longNames = controller.isAttributeTrue(AC::ATTR_NAME_LONG_CONNECTOR_NAMES_SUPPORTED);
    std::string port;
    const uint8_t activePath = byteAt(reply, EnclosureBus::ACTIVE_PATH);
    if (longNames && activePath < EnclosureBus::PATHS)
        port = longConnectorName(reply, activePath);
    if (port.empty())
        port = text(reply, EnclosureBus::PHYSICAL_PORT, 2);
    publishEnclosureText(*enclosure, SE::ATTR_NAME_PORT, port);
    publishEnclosureValue(*enclosure, SE::ATTR_NAME_BOX_INDEX, Core::AttributeValue(boxIndex));
    if (inquiryValid != 0) {
        enclosure->addAttribute(
            Core::AttributePair(SE::ATTR_NAME_PRODUCT_ID, Core::AttributeValue(product)));
        enclosure->addAttribute(
            Core::AttributePair(SE::ATTR_NAME_VENDOR_ID,
                                Core::AttributeValue(text(reply, EnclosureBus::INQUIRY + 8, 8))));
        enclosure->addAttribute(
            Core::AttributePair(SE::ATTR_NAME_FIRMWARE_REVISION,
                                Core::AttributeValue(text(reply, EnclosureBus::INQUIRY + 32, 4))));
    }
    if (controller.isAttributeTrue(AC::ATTR_NAME_DUAL_DOMAIN_ENABLED))
        publishEnclosureValue(*enclosure, SE::ATTR_NAME_MULTI_DOMAIN_PATHS,
                              Core::AttributeValue(multiDomainPaths(reply, longNames)));

    for (DeviceList::iterator it = stale.begin(); it != stale.end(); ++it)
        if (enclosure->IsSameDevice(it->get())) {
            stale.erase(it);
            break;
        }
    controller.AddDevice(enclosurePtr);
    return true;
}

// --- below a CSMI host bus adapter -----------------------------------------------------

Core::OperationReturn DiscoverStorageEnclosure::visit(Schema::HostBusAdapter &adapter) {
    PhysicalDeviceMap map(adapter);
    AddressListMap childExpanders;
    AddressListMap members;
    for (PhysicalDeviceMap::iterator it = map.allBegin(); it != map.allEnd(); ++it) {
        const std::string &address = *it;
        const uint32_t code = PhysicalDeviceMap::getDeviceTypeCode(address);
        const std::string parentSas = PhysicalDeviceMap::getParentSASAddress(address);
        const std::string parentKey = csmiParentKey(address);
        if (code == ENCLOSURE_EXPANDER_CODE)
            childExpanders[parentKey].push_back(csmiExpanderKey(address));
        else if (parentSas != ADAPTER_PARENT &&
                 (code == ENCLOSURE_DRIVE_CODE || code == ENCLOSURE_SEP_CODE))
            members[parentKey].push_back(address);
    }

    Common::list<std::string> walked;
    for (AddressListMap::iterator entry = childExpanders.begin(); entry != childExpanders.end();
         ++entry) {
        if (entry->first.size() < 2 || entry->first.substr(2) != ADAPTER_PARENT)
            continue;
        const Common::list<std::string> expanders = entry->second;
        for (Common::list<std::string>::const_iterator it = expanders.begin();
             it != expanders.end(); ++it)
            discoverCSMIEnclosure(adapter, map, *it, members, childExpanders, 1, walked);
    }
    return Core::OperationReturn();
}

void DiscoverStorageEnclosure::discoverCSMIEnclosure(Schema::HostBusAdapter &adapter,
                                                     PhysicalDeviceMap &map,
                                                     const std::string &expanderKey,
                                                     AddressListMap &members,
                                                     AddressListMap &childExpanders, unsigned depth,
                                                     Common::list<std::string> &walked) {
    // Device data that leads back to an expander already walked ends there.
    if (contains(walked, expanderKey))
        return;
    walked.push_back(expanderKey);

    const Common::list<std::string> devices = members[expanderKey];
    Common::list<std::string> drives;
    Common::shared_ptr<Core::Device> enclosurePtr;
    for (Common::list<std::string>::const_iterator it = devices.begin(); it != devices.end();
         ++it) {
        const uint32_t code = PhysicalDeviceMap::getDeviceTypeCode(*it);
        if (code == ENCLOSURE_DRIVE_CODE) {
            drives.push_back(*it);
            continue;
        }
        if (code != ENCLOSURE_SEP_CODE)
            continue;
        const std::string target = PhysicalDeviceMap::getTargetAddress(*it);
        Schema::SEP *sep = new Schema::SEP(*it, 1, target);
        Common::shared_ptr<Core::Device> sepPtr(sep);
        unsigned char inquiry[ENCLOSURE_INQUIRY_LENGTH] = {};
        SCSIIdentify identify(inquiry, sizeof(inquiry));
        identify.setSkipCacheLookup(true);
        identify.setSkipCacheStore(true);
        if (!identify.execute(*sep))
            continue;
        const std::string firmware = Common::trimRight(fieldText(inquiry + 32, 4));
        const std::string product = fieldText(inquiry + 16, 16);
        publishEnclosureText(*sep, SEPIds::ATTR_NAME_BOX, std::to_string(depth));
        publishEnclosureText(*sep, SEPIds::ATTR_NAME_PORT,
                             std::to_string(unsigned(PhysicalDeviceMap::getParentPhyId(*it))));
        publishEnclosureText(*sep, SEPIds::ATTR_NAME_WWID, target);
        publishEnclosureText(*sep, SEPIds::ATTR_NAME_FIRMWARE_REVISION, firmware);
        publishEnclosureText(*sep, SEPIds::ATTR_NAME_PRODUCT_ID, product);

        std::string serial;
        unsigned char page[ENCLOSURE_UNIT_SERIAL_LENGTH] = {};
        VPDPage80 unitSerial(page);
        unitSerial.setSkipCacheLookup(true);
        unitSerial.setSkipCacheStore(true);
        unitSerial.setTimeout(UNIT_SERIAL_TIMEOUT_SECONDS);
        if (unitSerial.execute(*sep))
            serial = DriveIdentity::unitSerialNumber(page, sizeof(page));
        Common::DebugLog::printMasked(LOG_CATEGORY, "CSMI Enclosure Found. Index: %d, SN: %s",
                                      int(depth), serial.c_str());

        Schema::StorageEnclosure *enclosure =
            new Schema::StorageEnclosure(uint8_t(depth), serial, target);
        enclosure->m_sep = sepPtr;
        publishEnclosureText(*enclosure, SE::ATTR_NAME_FIRMWARE_REVISION, firmware);
        publishEnclosureText(*enclosure, SE::ATTR_NAME_PRODUCT_ID, product);
        // A later processor of the same expander replaces this one.
        enclosurePtr = Common::shared_ptr<Core::Device>(enclosure);
    }

    if (enclosurePtr.get() != nullptr) {
        Schema::StorageEnclosure *enclosure =
            static_cast<Schema::StorageEnclosure *>(enclosurePtr.get());
        enclosure->m_deviceAddresses = drives;
        const std::string identity = PhysicalDeviceMap::getTargetAddress(
            static_cast<Schema::SEP *>(enclosure->m_sep.get())->ConcreteSCSIDevice::getAddress());
        if (!adapter.AddDevice(enclosurePtr)) {
            // Known already: it keeps its place and takes the drives behind
            // the expander now, also those that appeared since.
            Schema::StorageEnclosure *known = findEnclosure(adapter.GetSharedThis(), identity);
            if (known != nullptr)
                known->m_deviceAddresses = drives;
        }
    }

    if (childExpanders.find(expanderKey) != childExpanders.end()) {
        const Common::list<std::string> cascaded = childExpanders[expanderKey];
        for (Common::list<std::string>::const_iterator it = cascaded.begin(); it != cascaded.end();
             ++it)
            discoverCSMIEnclosure(adapter, map, *it, members, childExpanders, depth + 1, walked);
    }
}

} // namespace Operations
