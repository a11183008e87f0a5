/*
 * Attaches physical drives that are not behind an array controller to host bus adapters and
 * storage enclosures. The addresses come from three places: the physical device map for CSMI
 * adapters, the operating system's storage volumes for other adapters, and the enclosure's own
 * address list. In each case a drive object is made first, then identified, and attached only if
 * identification succeeds. The filter turns away adapters that cannot be handled.
 */
#include "discovernonzentaarrayphysicaldrive.h"

#include "deviceaddress.h"
#include "discoverhostbusadapter.h"
#include "discoverstorageenclosure.h"
#include "discoveryservices.h"
#include "driveidentification.h"
#include "interfacekoralmod.h"
#include "owningdevice.h"
#include "schemanonzentaarrayphysicaldrive.h"
#include "set.h"
#include "sharedfilters.h"
#include "stringutils.h"

#include <cctype>

namespace {

namespace HBA = Interface::StorageMod::HostBusAdapter;
namespace KoralReason = Interface::KORALMod::UnavailableOperationReason;
using Interface::SysMod::DeviceAddress;
using Interface::SysMod::PhysicalDeviceMap;

const char *const NOT_SUPPORTED = "ATTR_VALUE_UNAVAILABLE_REASON_NOT_SUPPORTED";
const uint8_t DRIVE_CODE = 0, EXPANDER_CODE = 5, SEP_CODE = 6;

// The cast to unsigned char is required: passing std::toupper a negative char is undefined.
std::string upperCase(std::string text) {
    for (std::string::size_type i = 0; i < text.size(); ++i)
        text[i] = char(std::toupper(static_cast<unsigned char>(text[i])));
    return text;
}

// Takes two addresses because a volume is created with its own address and its adapter's. CSMI and
// enclosure drives pass the same address twice.
Common::shared_ptr<Core::Device> newDrive(const std::string &first, const std::string &second) {
    return Common::shared_ptr<Core::Device>(new Schema::NonZentaArrayPhysicalDrive(first, second));
}

} // namespace

namespace Operations {

DiscoverNonZentaArrayPhysicalDrive::DiscoverNonZentaArrayPhysicalDrive()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION) {}

DiscoverNonZentaArrayPhysicalDrive::~DiscoverNonZentaArrayPhysicalDrive() {}

std::string DiscoverNonZentaArrayPhysicalDrive::name() {
    return Interface::StorageMod::HostBusAdapter::OPERATION_DISCOVER_NON_ZENTAARRAY_PHYSICAL_DRIVES;
}

int DiscoverNonZentaArrayPhysicalDrive::type() { return TYPE_DISCOVER; }

Common::shared_ptr<Core::Filter> DiscoverNonZentaArrayPhysicalDrive::pFilterImpl() const {
    // Refuses the RAID families of other makers and adapters whose PCI
    // identity was not read (tested only where the owner has a marketing name).
    class DiscoverNonZentaArrayPhysicalDriveFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            Core::FilterReturn verdict;
            const Common::shared_ptr<Core::Device> owner = findOwningController(device);
            if (owner.get() == nullptr || !owner->hasAttribute(HBA::ATTR_NAME_MARKETING_NAME))
                return verdict;
            const std::string name =
                upperCase(owner->getAttributeAsString(HBA::ATTR_NAME_MARKETING_NAME));
            // The first match decides, and the words may stand anywhere in the upper-cased name.
            // The name comes from the owning controller, but the ids tested last are those of the
            // filtered device itself; "0" is the decimal text DiscoverHostBusAdapter publishes for
            // an id of zero.
            if (name.find("MEGARAID") != std::string::npos)
                refuseWithComment(verdict, NOT_SUPPORTED,
                                  "KORALAPI doesn't know how to talk to MegaRAID controllers");
            else if (name.find("PERC") != std::string::npos)
                refuseWithComment(verdict, NOT_SUPPORTED,
                                  "KORALAPI doesn't know how to talk to PERC controllers");
            else if (device->hasAttributeValue(HBA::ATTR_NAME_SUBSYSTEM_ID, "0") ||
                     device->hasAttributeValue(HBA::ATTR_NAME_DEVICE_ID, "0"))
                refuseWithComment(verdict, NOT_SUPPORTED, "The HBA was not correctly discovered");
            return verdict;
        }
    };
    return Common::shared_ptr<Core::Filter>(new DiscoverNonZentaArrayPhysicalDriveFilter);
}

// The adapter type published by DiscoverHostBusAdapter chooses the route, so that operation has to
// run first. Without the attribute an adapter takes the volume route as a non-NVMe one.
Core::OperationReturn DiscoverNonZentaArrayPhysicalDrive::visit(Schema::HostBusAdapter &adapter) {
    Core::OperationReturn result;
    if (adapter.hasAttributeValue(HBA::ATTR_NAME_ADAPTER_TYPE,
                                  HBA::ATTR_VALUE_ADAPTER_TYPE_CSMI_HBA)) {
        discoverCSMIDrives(adapter);
        return result;
    }
    result = discoverVolumeDrives(
        adapter, adapter.ConcreteSCSIDevice::getAddress(),
        adapter.hasAttributeValue(HBA::ATTR_NAME_ADAPTER_TYPE, HBA::ATTR_VALUE_ADAPTER_TYPE_NVME));
    return result;
}

// Needs three passes in this order: collect the expanders, mark those that have an enclosure
// processor (SEP) below them, then take the drives. Drives under a marked expander are left out
// here.
void DiscoverNonZentaArrayPhysicalDrive::discoverCSMIDrives(Schema::HostBusAdapter &adapter) {
    PhysicalDeviceMap map(adapter);
    Common::set<std::string> expanderKeys;
    for (PhysicalDeviceMap::iterator it = map.begin(EXPANDER_CODE); it != map.end(EXPANDER_CODE);
         ++it)
        expanderKeys.insert(csmiExpanderKey(*it));
    Common::set<std::string> enclosureExpanders;
    for (PhysicalDeviceMap::iterator it = map.begin(SEP_CODE); it != map.end(SEP_CODE); ++it) {
        const std::string parent = csmiParentKey(*it);
        // A SEP whose parent is not a listed expander marks nothing, so drives with that same
        // parent are still taken.
        if (expanderKeys.find(parent) != expanderKeys.end())
            enclosureExpanders.insert(parent);
    }
    for (PhysicalDeviceMap::iterator it = map.begin(DRIVE_CODE); it != map.end(DRIVE_CODE); ++it) {
        const std::string parent = csmiParentKey(*it);
        // If expanders A and B are listed and only A has a SEP, a drive below A is skipped while
        // one below B is identified and added.
        if (enclosureExpanders.find(parent) != enclosureExpanders.end())
            continue;
        Common::shared_ptr<Core::Device> drive = newDrive(*it, *it);
        if (identifyScsiDrive(drive, false))
            adapter.AddDevice(drive);
    }
}

// One volume that cannot be identified does not affect the others, and the result is the default
// one either way.
Core::OperationReturn DiscoverNonZentaArrayPhysicalDrive::discoverVolumeDrives(
    Schema::HostBusAdapter &adapter, const std::string &adapterAddress, bool nvme) {
    const Common::list<std::string> volumes = Interface::SysMod::getStorageVolumes(adapterAddress);
    for (Common::list<std::string>::const_iterator it = volumes.begin(); it != volumes.end(); ++it)
        discoverVolumeDrive(adapter, *it, nvme, adapterAddress);
    return Core::OperationReturn();
}

// Chooses the identify method from the bus type in the volume's address. A volume on a bus not
// named here is not attached.
void DiscoverNonZentaArrayPhysicalDrive::discoverVolumeDrive(Schema::HostBusAdapter &adapter,
                                                             const std::string &volumeAddress,
                                                             bool nvme,
                                                             const std::string &adapterAddress) {
    const std::string bus = DeviceAddress::split(volumeAddress)[DeviceAddress::busType];
    Common::shared_ptr<Core::Device> drive = newDrive(volumeAddress, adapterAddress);
    bool attach = false;
    // Volumes of an NVMe adapter come here whatever bus they report, as do NVME volumes of other
    // adapters. The NVMe identify is tried first and the SCSI one only if it fails.
    if (nvme || bus == "NVME") {
        attach = identifyNvmeDrive(adapter.GetSharedThis(), drive, volumeAddress);
        if (!attach)
            attach = identifyScsiDrive(drive, true);
    } else if (bus == "SCSI") {
        attach = identifyScsiDrive(drive, false);
    } else if (bus == "SCSIPT" || bus == "ATA") {
        attach = identifySataDrive(drive);
    }
    // A drive that was not identified is released when the shared pointer goes out of scope.
    if (attach)
        adapter.AddDevice(drive);
}

Core::OperationReturn
DiscoverNonZentaArrayPhysicalDrive::visit(Schema::StorageEnclosure &enclosure) {
    // A copy, so the walk does not depend on what adding a drive does to the enclosure.
    const Common::list<std::string> addresses = enclosure.m_deviceAddresses;
    for (Common::list<std::string>::const_iterator it = addresses.begin(); it != addresses.end();
         ++it) {
        Common::shared_ptr<Core::Device> drive = newDrive(*it, *it);
        if (identifyScsiDrive(drive, false))
            enclosure.AddDevice(drive);
    }
    return Core::OperationReturn();
}

} // namespace Operations
