/*
 * Discovers storage enclosures along two separate paths. For an array controller, the visit asks
 * about one box index after another, and discoverBox creates an enclosure or merges the reply into
 * one already seen; the stale list then tells which earlier enclosures to remove. For a CSMI host
 * bus adapter, the visit sorts the device addresses into maps keyed by parent phy and address.
 * discoverCSMIEnclosure then follows these maps recursively from the adapter's own expanders,
 * making enclosures from the processors that answer.
 */
#include "discoverstorageenclosure.h"

#include "boundedreader.h"
#include "controllerinfocmds.h"
#include "debuglog.h"
#include "devicefinder.h"
#include "discoverhostbusadapter.h"
#include "driveidentification.h"
#include "enclosurebusreply.h"
#include "executecommand.h"
#include "formathexbyte.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "readstorageenclosureinfo.h"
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
using Operations::EnclosureBus::byteAt;
using Operations::EnclosureBus::Health;
using Operations::EnclosureBus::healthOf;
using Operations::EnclosureBus::isCritical;
using Operations::EnclosureBus::isDegraded;
using Operations::EnclosureBus::statusOf;
namespace EnclosureBus = Operations::EnclosureBus;

// Identify controller.
const size_t ENCLOSURE_COUNT = 160;
// The limit is inclusive: indexes 0 to 15 are tried, so a controller gets at most sixteen of these
// queries.
const unsigned MAX_BOX_INDEX = 15;

const uint32_t ENCLOSURE_INQUIRY_LENGTH = 96;
const uint32_t ENCLOSURE_UNIT_SERIAL_LENGTH = 255;
const uint32_t UNIT_SERIAL_TIMEOUT_SECONDS = 15;
// A parent address equal to this text means the device hangs on the adapter itself. The visit uses
// it both to leave out such drives and processors and to choose the expanders where the walk
// starts.
const char *const ADAPTER_PARENT = "0000000000000000";
// Device type codes as the physical device map reports them; addresses with other codes are passed
// over in the CSMI walk.
const uint32_t ENCLOSURE_DRIVE_CODE = 0, ENCLOSURE_EXPANDER_CODE = 5, ENCLOSURE_SEP_CODE = 6;
const uint32_t LOG_CATEGORY = 8;

void publishEnclosureValue(Core::Device &device, const char *name,
                           const Core::AttributeValue &value) {
    Core::AttributePublisher::publishAttribute(device, Core::AttributePair(name, value), false);
}

void publishEnclosureText(Core::Device &device, const char *name, const std::string &value) {
    publishEnclosureValue(device, name, Core::AttributeValue(value));
}

// The enclosure below root whose key stands for the identity, or null.
Schema::StorageEnclosure *findEnclosure(const Core::DevicePtr &root, const std::string &identity) {
    // The identity is converted first because an enclosure is compared by its key, and
    // keyForIdentity gives the form that key has.
    const std::string key = Schema::StorageEnclosure::keyForIdentity(identity);
    Core::DeviceFinder finder(root);
    finder.addCriterion(ATTR_NAME_TYPE,
                        Core::AttributeValue(std::string(SE::ATTR_VALUE_TYPE_STORAGE_ENCLOSURE)));
    Core::DeviceList found;
    finder.find(found, Core::DeviceFinder::DIRECTION_DOWN);
    for (Core::DeviceList::iterator it = found.begin(); it != found.end(); ++it) {
        // The search goes by the type attribute, so the cast checks that the object really is of
        // the class before its key is read.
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
    // The phy comes first as two hex digits, then the address: parent phy 3 gives "03" followed by
    // the parent's SAS address. csmiExpanderKey must build the same form, since its result is
    // looked up among keys made here.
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
            // This has to come first, as the tests below dereference the device.
            if (device.get() == nullptr) {
                publishUnavailableReason(verdict,
                                         KoralReason::ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
                return verdict;
            }
            if (device->hasAttributeValue(ATTR_NAME_TYPE, AC::ATTR_VALUE_TYPE_ARRAY_CONTROLLER)) {
                // The activation test is skipped once the status test has failed, so the verdict
                // keeps the reason of the first test that did not pass.
                verdict = FilterControllerStatusNoEncryptionLockoutCheck().apply(device);
                if (verdict.available)
                    verdict = FilterOFAStatus(0).apply(device);
                return verdict;
            }
            // A host bus adapter of another adapter type is turned down with the same reason as an
            // unrelated device.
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

    // Starts out as all enclosures known below the controller. discoverBox takes out those it
    // finds again, and what is left at the end is removed from the tree.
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

    // The reply supplies the number of enclosures to look for, and the status of this command
    // becomes the result of the whole visit.
    SenseControllerCommand<IdentifyControllerTrait> identify;
    executeCommandAndPublishStatus(identify, controller, result);
    if (result.isSuccess()) {
        const uint8_t enclosures =
            byteAt(BoundedReader(identify.buffer(), identify.bufferSize()), ENCLOSURE_COUNT);
        // Holds the keys met in this visit, so that a second reply for the same enclosure is
        // merged rather than added as another device.
        KeyList seenKeys;
        BMICDevice &transport = controller;
        unsigned found = 0;
        // The search stops as soon as the reported number has been found. With a count of 2 and
        // boxes at indexes 0 and 3, it asks for 0, 1, 2 and 3 and then ends. A merged reply counts
        // as found too.
        for (unsigned box = 0; enclosures != 0 && found < enclosures && box <= MAX_BOX_INDEX; ++box)
            if (discoverBox(controller, transport, uint8_t(box), 0, seenKeys, stale, controllerPtr))
                ++found;
    }

    // The removal also runs when the identify command failed; no box was looked at then, so all
    // earlier enclosures go.
    for (DeviceList::iterator it = stale.begin(); it != stale.end(); ++it)
        controller.RemoveDevice(*it);
    return result;
}

bool DiscoverStorageEnclosure::discoverBox(Schema::ArrayController &controller,
                                           BMICDevice &transport, uint8_t boxIndex,
                                           uint8_t selector, KeyList &seenKeys, DeviceList &stale,
                                           const Common::shared_ptr<Core::Device> &controllerPtr) {
    // The selector goes into the second byte and the box index into the lowest: selector 1 with
    // box 3 gives 0x103.
    SenseControllerCommand<SenseBusParametersTrait> bus(uint32_t(selector) << 8 | boxIndex);
    // A failed query is treated as a box that is not there. The caller does not count it and its
    // own status stays unchanged.
    if (!bus.execute(transport))
        return false;
    const BoundedReader reply(bus.buffer(), bus.bufferSize());

    // Product, vendor and revision are the box's inquiry bytes as they are,
    // NULs included.
    const std::string product = EnclosureBus::bytesAt(reply, EnclosureBus::PRODUCT_ID, 16);
    // Decides further down whether product, vendor and revision are published.
    const uint8_t inquiryValid = byteAt(reply, EnclosureBus::INQUIRY_VALID);
    if (EnclosureBus::isEmptyBox(reply))
        return false;

    // The physical box number goes to the constructor, while the index used for the query is
    // published as the box index. The two are separate values and must not be exchanged.
    const uint8_t boxNumber = byteAt(reply, EnclosureBus::PHYSICAL_BOX);
    const std::string serial = EnclosureBus::textAt(reply, EnclosureBus::CHASSIS_SERIAL,
                                                    EnclosureBus::CHASSIS_SERIAL_READ);
    const char *location = EnclosureBus::locationOf(reply);

    // The identity is the trimmed serial number, or the controller's unique id if that is empty,
    // followed by box index and selector. Serial "ABC " at box 2 with selector 0 gives "ABC20".
    // The constructor below still receives the serial untrimmed.
    std::string identity = Common::trim(serial);
    if (identity.empty())
        identity = controller.UniqueId();
    identity += std::to_string(boxIndex) + std::to_string(selector);
    // Not const, because the merge below overwrites its parts with values the known enclosure
    // already has.
    Health health = healthOf(reply);
    // Computed from this reply alone, before any merging. The merge branch falls back on it when
    // the combined health is neither degraded nor critical.
    const std::string status = statusOf(health);
    const Schema::StorageEnclosure::LocationPair location_pair(boxIndex, selector);

    // The key as the enclosure holds it: the same identity always gives it.
    const std::string key = Schema::StorageEnclosure::keyForIdentity(identity);
    if (contains(seenKeys, key)) {
        Schema::StorageEnclosure *known = findEnclosure(controllerPtr, identity);
        // The key was met but its enclosure is not in the tree; the box still counts as found for
        // the caller's loop.
        if (known == nullptr)
            return true;
        // The one enclosure then answers to several pairs of box index and selector.
        known->addLocationPair(location_pair);
        // The fan status published first wins. It is copied into health so that the overall status
        // below is worked out from what the enclosure shows.
        if (known->hasAttribute(SE::ATTR_NAME_FAN_STATUS))
            health.fan = known->getAttributeAsString(SE::ATTR_NAME_FAN_STATUS);
        else
            publishEnclosureText(*known, SE::ATTR_NAME_FAN_STATUS, health.fan);
        // Power follows other rules than fan and temperature. An empty reply removes the
        // attribute, a known value of not redundant gives way to the new one, and any other known
        // value stays and is copied into health.
        if (health.power.empty())
            known->removeAttribute(SE::ATTR_NAME_POWER_SUPPLY_STATUS);
        else if (known->hasAttributeValue(SE::ATTR_NAME_POWER_SUPPLY_STATUS,
                                          SE::ATTR_VALUE_POWER_SUPPLY_STATUS_NOT_REDUNDANT))
            publishEnclosureText(*known, SE::ATTR_NAME_POWER_SUPPLY_STATUS, health.power);
        else if (known->hasAttribute(SE::ATTR_NAME_POWER_SUPPLY_STATUS))
            health.power = known->getAttributeAsString(SE::ATTR_NAME_POWER_SUPPLY_STATUS);
        // Same rule as for the fan: an existing value is kept and used for the overall status, a
        // missing one is filled in from the reply.
        if (known->hasAttribute(SE::ATTR_NAME_TEMPERATURE_STATUS))
            health.temperature = known->getAttributeAsString(SE::ATTR_NAME_TEMPERATURE_STATUS);
        else
            publishEnclosureText(*known, SE::ATTR_NAME_TEMPERATURE_STATUS, health.temperature);
        // Degraded is tested first here.
        publishEnclosureText(*known, SE::ATTR_NAME_STATUS,
                             isDegraded(health)   ? SE::ATTR_VALUE_STATUS_DEGRADED
                             : isCritical(health) ? SE::ATTR_VALUE_STATUS_CRITICAL
                                                  : status);
        // The attribute ends up with the index of the latest reply merged, while the earlier ones
        // remain in the location pairs.
        publishEnclosureValue(*known, SE::ATTR_NAME_BOX_INDEX, Core::AttributeValue(boxIndex));
        return true;
    }
    // Reached just for keys not met before, so the list holds no duplicates.
    seenKeys.push_back(key);

    Schema::StorageEnclosure *enclosure = new Schema::StorageEnclosure(boxNumber, serial, identity);
    // The shared pointer owns the enclosure from here on; the raw pointer remains for calls that
    // need the derived type.
    Common::shared_ptr<Core::Device> enclosurePtr(enclosure);
    enclosure->addLocationPair(location_pair);
    publishEnclosureText(*enclosure, SE::ATTR_NAME_LOCATION, location);
    publishEnclosureText(*enclosure, SE::ATTR_NAME_FAN_STATUS, health.fan);
    publishEnclosureText(*enclosure, SE::ATTR_NAME_POWER_SUPPLY_STATUS, health.power);
    publishEnclosureText(*enclosure, SE::ATTR_NAME_TEMPERATURE_STATUS, health.temperature);
    publishEnclosureText(*enclosure, SE::ATTR_NAME_STATUS, status);

    publishEnclosureText(*enclosure, SE::ATTR_NAME_MULTI_DOMAIN_STATUS,
                         EnclosureBus::multiDomainStatusOf(reply));

    // Both the active port name and the multi-domain paths below depend on this flag, so the two
    // use the same naming.
    const bool longNames = controller.isAttributeTrue(AC::ATTR_NAME_LONG_CONNECTOR_NAMES_SUPPORTED);
    publishEnclosureText(*enclosure, SE::ATTR_NAME_PORT,
                         EnclosureBus::activePortName(reply, longNames));
    publishEnclosureValue(*enclosure, SE::ATTR_NAME_BOX_INDEX, Core::AttributeValue(boxIndex));
    // Without valid inquiry data these three attributes are left off altogether rather than
    // published with meaningless bytes.
    if (inquiryValid != 0) {
        enclosure->addAttribute(
            Core::AttributePair(SE::ATTR_NAME_PRODUCT_ID, Core::AttributeValue(product)));
        enclosure->addAttribute(Core::AttributePair(
            SE::ATTR_NAME_VENDOR_ID,
            Core::AttributeValue(EnclosureBus::bytesAt(reply, EnclosureBus::VENDOR_ID, 8))));
        enclosure->addAttribute(Core::AttributePair(
            SE::ATTR_NAME_FIRMWARE_REVISION,
            Core::AttributeValue(EnclosureBus::bytesAt(reply, EnclosureBus::PRODUCT_REVISION, 4))));
    }
    // The path list is published for controllers with dual domain enabled; other enclosures lack
    // the attribute.
    if (controller.isAttributeTrue(AC::ATTR_NAME_DUAL_DOMAIN_ENABLED))
        publishEnclosureValue(
            *enclosure, SE::ATTR_NAME_MULTI_DOMAIN_PATHS,
            Core::AttributeValue(EnclosureBus::multiDomainPaths(reply, longNames)));
    ReadStorageEnclosureInfo::publishBackplanePicInfo(*enclosure, reply);
    ReadStorageEnclosureInfo::publishMarketingName(enclosurePtr);

    // An enclosure that was known before the visit is crossed off here, which keeps the caller
    // from removing it at the end.
    for (DeviceList::iterator it = stale.begin(); it != stale.end(); ++it)
        if (enclosure->IsSameDevice(it->get())) {
            // Erasing invalidates the iterator, so the loop has to end right after it.
            stale.erase(it);
            break;
        }
    controller.AddDevice(enclosurePtr);
    return true;
}

// --- below a CSMI host bus adapter -----------------------------------------------------

Core::OperationReturn DiscoverStorageEnclosure::visit(Schema::HostBusAdapter &adapter) {
    PhysicalDeviceMap map(adapter);
    // Maps a parent key to the keys of the expanders attached there, whereas members maps a parent
    // key to plain device addresses.
    AddressListMap childExpanders;
    AddressListMap members;
    for (PhysicalDeviceMap::iterator it = map.allBegin(); it != map.allEnd(); ++it) {
        const std::string &address = *it;
        const uint32_t code = PhysicalDeviceMap::getDeviceTypeCode(address);
        const std::string parentSas = PhysicalDeviceMap::getParentSASAddress(address);
        const std::string parentKey = csmiParentKey(address);
        // Expanders are recorded even when their parent is the adapter, as those are the roots of
        // the walk. Drives and processors directly on the adapter are left out, since no expander
        // stands between them.
        if (code == ENCLOSURE_EXPANDER_CODE)
            childExpanders[parentKey].push_back(csmiExpanderKey(address));
        else if (parentSas != ADAPTER_PARENT &&
                 (code == ENCLOSURE_DRIVE_CODE || code == ENCLOSURE_SEP_CODE))
            members[parentKey].push_back(address);
    }

    // Shared by all the walks started below, so an expander reachable from two roots is handled
    // once.
    Common::list<std::string> walked;
    for (AddressListMap::iterator entry = childExpanders.begin(); entry != childExpanders.end();
         ++entry) {
        // The first two characters are the phy, so the address starts at position 2; the length
        // test keeps substr from throwing on a shorter key. Expanders below other expanders are
        // skipped here and reached by the recursion.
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
    // Recorded before the devices and the cascaded expanders are handled, so a loop in the data
    // meets its own entry and stops.
    walked.push_back(expanderKey);

    // Indexing the map creates an empty list for an expander without drives or processors, and the
    // loop below then has nothing to do.
    const Common::list<std::string> devices = members[expanderKey];
    // Drives may come before or after the processor in the list, so they are gathered first and
    // given to the enclosure after the loop.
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
        // Ownership starts before the inquiry is sent, so a processor that does not answer is
        // released by the continue below.
        Common::shared_ptr<Core::Device> sepPtr(sep);
        unsigned char inquiry[ENCLOSURE_INQUIRY_LENGTH] = {};
        SCSIIdentify identify(inquiry, sizeof(inquiry));
        // With lookup and store both off, the inquiry neither takes an earlier answer from the
        // cache nor leaves its own there. The serial number page is read the same way.
        identify.setSkipCacheLookup(true);
        identify.setSkipCacheStore(true);
        // A processor that fails the inquiry yields no enclosure, but the remaining devices of the
        // expander are still looked at.
        if (!identify.execute(*sep))
            continue;
        // In standard inquiry data the product is the 16 bytes from offset 16 and the revision the
        // 4 bytes from offset 32. Trailing blanks are cut here from the revision.
        const std::string firmware = Common::trimRight(fieldText(inquiry + 32, 4));
        const std::string product = fieldText(inquiry + 16, 16);
        // The box is the depth in the cascade: 1 for an expander on the adapter, 2 for one behind
        // that.
        publishEnclosureText(*sep, SEPIds::ATTR_NAME_BOX, std::to_string(depth));
        publishEnclosureText(*sep, SEPIds::ATTR_NAME_PORT,
                             std::to_string(unsigned(PhysicalDeviceMap::getParentPhyId(*it))));
        publishEnclosureText(*sep, SEPIds::ATTR_NAME_WWID, target);
        publishEnclosureText(*sep, SEPIds::ATTR_NAME_FIRMWARE_REVISION, firmware);
        publishEnclosureText(*sep, SEPIds::ATTR_NAME_PRODUCT_ID, product);

        // Stays empty if the serial number page cannot be read, and the enclosure is created all
        // the same.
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

        // The processor's target address serves as the identity, and the depth takes the place of
        // the box number.
        Schema::StorageEnclosure *enclosure =
            new Schema::StorageEnclosure(uint8_t(depth), serial, target);
        // The processor is kept with the enclosure and not attached here; DiscoverSEP takes it
        // from this member and adds it as a child.
        enclosure->m_sep = sepPtr;
        publishEnclosureText(*enclosure, SE::ATTR_NAME_FIRMWARE_REVISION, firmware);
        publishEnclosureText(*enclosure, SE::ATTR_NAME_PRODUCT_ID, product);
        // A later processor of the same expander replaces this one.
        enclosurePtr = Common::shared_ptr<Core::Device>(enclosure);
    }

    // Placed after the loop so that it runs once, for the enclosure that remains.
    if (enclosurePtr.get() != nullptr)
        ReadStorageEnclosureInfo::publishMarketingName(enclosurePtr);

    if (enclosurePtr.get() != nullptr) {
        Schema::StorageEnclosure *enclosure =
            static_cast<Schema::StorageEnclosure *>(enclosurePtr.get());
        // Set before AddDevice, so a newly added enclosure already knows its drives.
        enclosure->m_deviceAddresses = drives;
        // The target address was local to the loop, so the identity is derived again from the
        // address of the processor the enclosure holds.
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

    // Runs even if this expander produced no enclosure, so those further down are still found. The
    // depth grows with each expander passed, not with each enclosure made. The lookup comes first
    // so that indexing adds no empty entry.
    if (childExpanders.find(expanderKey) != childExpanders.end()) {
        const Common::list<std::string> cascaded = childExpanders[expanderKey];
        for (Common::list<std::string>::const_iterator it = cascaded.begin(); it != cascaded.end();
             ++it)
            discoverCSMIEnclosure(adapter, map, *it, members, childExpanders, depth + 1, walked);
    }
}

} // namespace Operations
