/*
 * Attaches enclosure processors, as SEP devices, to an array controller or to a storage enclosure.
 * An enclosure below a host bus adapter already holds its processor in m_sep, so the visit just
 * publishes its versions and adds it. The other cases meet in discoverSEPs: the controller visit
 * calls it directly, without a list, while the enclosure visit hands it to visitEnclosureBox as
 * the callback. It picks candidates from the physical device map, by listed device number or by
 * reported box index, and addSEP identifies, publishes and attaches a candidate.
 */
#include "discoversep.h"

#include "boundedreader.h"
#include "deviceaddress.h"
#include "devicefinder.h"
#include "discoveryservices.h"
#include "identifiedpathfields.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "owningdevice.h"
#include "schemaphysicaldrive.h"
#include "sharedfilters.h"
#include "storageidentifiers.h"
#include "stringutils.h"

namespace Interface {
namespace StorageMod {
namespace SEP {
INTERFACE_IDENTIFIER(ATTR_NAME_VENDOR_ID);
INTERFACE_IDENTIFIER(ATTR_VALUE_PORT_UNKNOWN);
INTERFACE_IDENTIFIER(ATTR_NAME_ACTIVE_PATH_PORT);
INTERFACE_IDENTIFIER(ATTR_NAME_ACTIVE_PATH_BOX);
} // namespace SEP
} // namespace StorageMod
} // namespace Interface

namespace {

namespace AC = Interface::StorageMod::ArrayController;
namespace SepIds = Interface::StorageMod::SEP;
namespace Status = Interface::KORALMod::OperationReturn;
using Interface::KORALMod::Device::ATTR_NAME_TYPE;

// Sense Bus Parameters: the processors a box lists.
namespace BusParameters {
// Both values are byte offsets into the reply and are handed to visitEnclosureBox. Sixteen
// two-byte numbers from 341 on take up bytes 341 to 372.
const uint32_t SEP_COUNT = 324;          // u8
const uint32_t SEP_DEVICE_NUMBERS = 341; // 16 x u16
} // namespace BusParameters

// The initialiser is positional, so the entries must stay in the order in which Names declares its
// members; two swapped names would still compile and publish values under the wrong attribute.
const IdentifiedPathFields::Names SEP_NAMES = {SepIds::ATTR_NAME_VENDOR_ID,
                                               SepIds::ATTR_NAME_PRODUCT_ID,
                                               SepIds::ATTR_NAME_FIRMWARE_REVISION,
                                               SepIds::ATTR_NAME_PORT,
                                               SepIds::ATTR_VALUE_PORT_UNKNOWN,
                                               SepIds::ATTR_NAME_BOX,
                                               SepIds::ATTR_NAME_WWID,
                                               SepIds::ATTR_NAME_ACTIVE_PATH_PORT,
                                               SepIds::ATTR_NAME_ACTIVE_PATH_BOX};
const IdentifiedPathFields::Layout SEP_LAYOUT = {20, true, false};

using IdentifiedPathFields::isType;
using IdentifiedPathFields::listedHas;

// Every listed number is non-zero and names a processor the system shows.
bool listIsUsable(Interface::SysMod::PhysicalDeviceMap &devices, const uint16_t *listed,
                  uint8_t count) {
    // A count of 0 would pass as usable, which is why discoverSEPs tests the count before it calls
    // this.
    const uint8_t code = Interface::SysMod::Discovery::DEVICE_TYPE_SEP;
    for (uint8_t i = 0; i < count; ++i) {
        // One bad entry turns down the whole list, not just itself: with 5, 0 and 7 listed, the
        // caller falls back to comparing box indexes for all processors.
        if (listed[i] == 0)
            return false;
        bool shown = false;
        // The scan over the shown processors restarts for the next listed number and stops at the
        // first match.
        for (Interface::SysMod::PhysicalDeviceMap::iterator it = devices.begin(code);
             !shown && it != devices.end(code); ++it)
            shown = Interface::SysMod::DeviceAddress::getDeviceNumber(*it) == listed[i];
        if (!shown)
            return false;
    }
    return true;
}

} // namespace

namespace Operations {

DiscoverSEP::DiscoverSEP()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION) {}

DiscoverSEP::~DiscoverSEP() {}

std::string DiscoverSEP::name() { return AC::OPERATION_DISCOVER_SEPS; }

int DiscoverSEP::type() { return TYPE_DISCOVER; }

Common::shared_ptr<Core::Filter> DiscoverSEP::pFilterImpl() const {
    class DiscoverSEPFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            Core::FilterReturn result = IdentifiedPathFields::activationVerdict(device);
            // The type test runs whatever the activation test found.
            if (isType(
                    *device,
                    Interface::StorageMod::StorageEnclosure::ATTR_VALUE_TYPE_STORAGE_ENCLOSURE)) {
                // An enclosure qualifies in either of two ways: its parent is a host bus adapter,
                // or it carries a box index. With neither, the visit would have no processor to
                // take over and no box to ask about.
                Core::DevicePtr parent = device->GetParent();
                const bool belowAdapter =
                    !parent.isNull() &&
                    isType(*parent, Interface::StorageMod::HostBusAdapter::ATTR_VALUE_TYPE_HBA);
                if (!belowAdapter &&
                    !device->hasAttribute(
                        Interface::StorageMod::StorageEnclosure::ATTR_NAME_BOX_INDEX))
                    publishUnavailableReason(result,
                                             Interface::KORALMod::UnavailableOperationReason::
                                                 ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
            } else if (!isType(*device, AC::ATTR_VALUE_TYPE_ARRAY_CONTROLLER)) {
                publishUnavailableReason(result, Interface::KORALMod::UnavailableOperationReason::
                                                     ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
            }
            return result;
        }
    };
    return Common::shared_ptr<Core::Filter>(new DiscoverSEPFilter);
}

Core::OperationReturn DiscoverSEP::visit(Schema::ArrayController &controller) {
    // discoverSEPs takes the box index by reference, so the constant needs a local variable. With
    // NO_BOX, the processors that report no box are the ones attached to the controller itself.
    uint8_t box = IdentifiedPathFields::NO_BOX;
    // The controller plays three parts: parent of the new devices, transport for the identify
    // command, and source of the device map. A null list selects the comparison by box index.
    return discoverSEPs(controller, controller, controller, box, 0, nullptr);
}

Core::OperationReturn DiscoverSEP::visit(Schema::StorageEnclosure &enclosure) {
    Core::OperationReturn result(Status::ATTR_VALUE_STATUS_SUCCESS);
    // The search starts at the parent, since the owner is looked for above the enclosure.
    const Core::DevicePtr owner = findOwningController(enclosure.GetParent());

    // Below a host bus adapter the enclosure brought its processor along.
    if (!owner.isNull() &&
        isType(*owner, Interface::StorageMod::HostBusAdapter::ATTR_VALUE_TYPE_HBA)) {
        Core::DevicePtr sep = enclosure.m_sep;
        // An enclosure that brought no processor is not an error; the operation succeeds and adds
        // nothing.
        if (sep.isNull())
            return result;
        publishSubcomponentVersions(sep);
        enclosure.AddDevice(sep);
        return result;
    }

    // The offsets tell the helper where this kind of device is counted and listed in the reply,
    // and discoverSEPs is what it calls for the box.
    return IdentifiedPathFields::visitEnclosureBox(enclosure, owner, BusParameters::SEP_COUNT,
                                                   BusParameters::SEP_DEVICE_NUMBERS, discoverSEPs);
}

Core::OperationReturn DiscoverSEP::discoverSEPs(Core::Device &parent, BMICDevice &bmic,
                                                ConcreteSCSIDevice &scsi, uint8_t &boxIndex,
                                                uint8_t listedCount, const uint16_t *listed) {
    Core::OperationReturn result(Status::ATTR_VALUE_STATUS_SUCCESS);
    const Core::DevicePtr owner = findOwningController(parent.GetSharedThis());
    const uint8_t code = Interface::SysMod::Discovery::DEVICE_TYPE_SEP;
    Interface::SysMod::PhysicalDeviceMap devices(scsi);
    // Without any processor in the map there is nothing to match, so this ends with success before
    // a list is looked at.
    if (devices.count(code) == 0)
        return result;

    // A usable list names the processors of the box: they are attached
    // whatever box index they report, and one that fails is passed over.
    if (listedCount > 0 && listed != nullptr && listIsUsable(devices, listed, listedCount)) {
        // The walk follows the device map rather than the list, so processors are attached in map
        // order. The result of addSEP is dropped, and false switches off its box test.
        for (Interface::SysMod::PhysicalDeviceMap::iterator it = devices.begin(code);
             it != devices.end(code); ++it)
            if (listedHas(listed, listedCount,
                          Interface::SysMod::DeviceAddress::getDeviceNumber(*it)))
                addSEP(parent, owner, bmic, new Schema::SEP(*it, 0, ""), boxIndex, false);
        return result;
    }

    // Otherwise the box index each processor reports decides; the first
    // that cannot be identified ends the walk.
    for (Interface::SysMod::PhysicalDeviceMap::iterator it = devices.begin(code);
         result.isSuccess() && it != devices.end(code); ++it)
        result = addSEP(parent, owner, bmic, new Schema::SEP(*it, 0, ""), boxIndex, true);
    return result;
}

Core::OperationReturn DiscoverSEP::addSEP(Core::Device &parent,
                                          const Common::shared_ptr<Core::Device> &owner,
                                          BMICDevice &bmic, Schema::SEP *sep, uint8_t &boxIndex,
                                          bool checkBox) {
    Core::OperationReturn result(Status::ATTR_VALUE_STATUS_SUCCESS);
    // Ownership is taken before anything can return, so a processor that fails to identify or sits
    // in another box is released on the way out. When all goes well, the parent gets this same
    // shared pointer.
    const Common::shared_ptr<Core::Device> held(sep);
    Common::copy_ptr<unsigned char> bytes;
    result =
        Schema::PhysicalDrive::identifyPhysicalDrive(owner, bmic, sep->getDeviceNumber(), bytes);
    if (!result.isSuccess())
        return result;
    const Common::BoundedReader reply(bytes.get(), size_t(bytes.size()));
    // The box is known only after the identify command, so this test has to follow it. With
    // boxIndex 2, a processor that reports box 3 is left out with a success status.
    if (checkBox && IdentifiedPathFields::boxIndex(reply) != boxIndex)
        return result;

    // The connector name facts come from two places: one flag from the owner, the path flags from
    // an array controller found from the owner downwards. Without an owner the path facts keep
    // their initial values.
    IdentifiedPathFields::ControllerFacts facts;
    facts.longConnectorNames =
        !owner.isNull() && owner->isAttributeTrue(AC::ATTR_NAME_LONG_CONNECTOR_NAMES_SUPPORTED);
    if (!owner.isNull()) {
        Core::DeviceFinder finder(owner);
        finder.addCriterion(ATTR_NAME_TYPE,
                            Core::AttributeValue(AC::ATTR_VALUE_TYPE_ARRAY_CONTROLLER));
        const Core::DevicePtr controller = finder.findFirst(Core::DeviceFinder::DIRECTION_DOWN);
        // An owner with no array controller below it is accepted, and the path facts then stay as
        // they were.
        if (!controller.isNull()) {
            facts.multiPath = controller->isAttributeTrue(AC::ATTR_NAME_MULTI_PATH_SUPPORTED);
            facts.pathLongConnectorNames =
                controller->isAttributeTrue(AC::ATTR_NAME_LONG_CONNECTOR_NAMES_SUPPORTED);
        }
    }
    // Attributes are published before the device joins the tree, so it is already filled in when
    // the parent receives it.
    IdentifiedPathFields::publish(*sep, reply, SEP_NAMES, SEP_LAYOUT, facts);
    publishSubcomponentVersions(held);
    publishMarketingName(*sep);
    parent.AddDevice(held);
    return result;
}

} // namespace Operations
