/*
 * Creates one child device per storage volume found behind an array controller or host bus
 * adapter. The filter turns away controllers whose drive count is missing or zero, and adapters
 * with no physical drive below them. Both visit overloads hand the device and its SCSI address to
 * discoverVolumes, which asks the discovery services for volume strings and splits each into
 * fields. Attributes are published on the new volume before it is attached to the parent, and
 * sizes whose valid flag is clear are left out.
 */
#include "discoverstoragevolume.h"

#include "adapterfields.h"
#include "deviceaddress.h"
#include "devicefinder.h"
#include "discoveryservices.h"
#include "interfacekoralmod.h"
#include "schemastoragevolume.h"
#include "sharedfilters.h"
#include "storageidentifiers.h"
#include "stringutils.h"

#include <cstring>

namespace {

namespace SV = Interface::StorageMod::StorageVolume;
namespace AC = Interface::StorageMod::ArrayController;
namespace Unavailable = Interface::KORALMod::UnavailableOperationReason;
using Interface::KORALMod::Device::ATTR_NAME_TYPE;
using Interface::SysMod::DeviceAddress;
using Interface::SysMod::Discovery::VolumeSizes;

const char *const NO_CONTROLLER_DRIVES =
    "No physical drives means no possible logical drives or storage volumes";
const char *const NO_ADAPTER_DRIVES = "No physical drives means no possible storage volumes";

// Bits of VolumeSizes::flags, each telling whether the matching geometry field was filled in.
const uint16_t CYLINDERS_VALID = 0x08;
const uint16_t HEADS_VALID = 0x10;
const uint16_t SECTORS_VALID = 0x20;

// Demands every requested bit, not just one of them: with flags 0x18, asking for HEADS_VALID |
// SECTORS_VALID (0x30) leaves 0x10 after the mask, so the answer is false.
bool has(const VolumeSizes &sizes, uint16_t flags) { return (sizes.flags & flags) == flags; }

void publishNumber(Core::Device &volume, const char *name, uint64_t value) {
    AdapterFields::publish(volume, name, std::to_string(value));
}

// Decides by the device's type attribute. A device that is neither an array controller nor a host
// bus adapter leaves with the default verdict.
class DiscoverStorageVolumeFilter : public Core::Filter {
public:
    Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
        Core::FilterReturn verdict;
        if (device.isNull())
            return verdict;
        if (device->hasAttributeValue(ATTR_NAME_TYPE, AC::ATTR_VALUE_TYPE_ARRAY_CONTROLLER)) {
            // The status filter runs first and its refusal is returned unchanged, so the drive
            // count is looked at only on a controller that passed it.
            FilterOFAStatus ofa(0);
            verdict = ofa.apply(device);
            if (!verdict.available)
                return verdict;
            // A missing count is treated like a count of zero: both fall through to the refusal
            // below.
            if (device->hasAttribute(AC::ATTR_NAME_PHYSICAL_DRIVE_COUNT) &&
                Common::toInteger<unsigned short>(
                    device->getAttributeAsString(AC::ATTR_NAME_PHYSICAL_DRIVE_COUNT)) != 0)
                return verdict;
            refuseWithComment(verdict, Unavailable::ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE,
                              NO_CONTROLLER_DRIVES);
        } else if (device->hasAttributeValue(
                       ATTR_NAME_TYPE,
                       Interface::StorageMod::HostBusAdapter::ATTR_VALUE_TYPE_HBA)) {
            // An adapter is judged by its children rather than by a count attribute, so physical
            // drives must already be in the device tree below it when this filter runs.
            Core::DeviceFinder finder(device);
            finder.addCriterion(
                ATTR_NAME_TYPE,
                Core::AttributeValue(Interface::StorageMod::NonZentaArrayPhysicalDrive::
                                         ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE));
            if (finder.findFirst(Core::DeviceFinder::DIRECTION_DOWN).isNull())
                refuseWithComment(verdict,
                                  Unavailable::ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE,
                                  NO_ADAPTER_DRIVES);
        }
        return verdict;
    }
};

} // namespace

namespace Operations {

DiscoverStorageVolume::DiscoverStorageVolume()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION) {}

DiscoverStorageVolume::~DiscoverStorageVolume() {}

std::string DiscoverStorageVolume::name() {
    return Interface::StorageMod::ArrayController::OPERATION_DISCOVER_STORAGE_VOLUMES;
}

int DiscoverStorageVolume::type() { return TYPE_DISCOVER; }

Common::shared_ptr<Core::Filter> DiscoverStorageVolume::pFilterImpl() const {
    return Common::shared_ptr<Core::Filter>(new DiscoverStorageVolumeFilter);
}

// The qualified call selects the ConcreteSCSIDevice version of getAddress, whatever other base
// classes or overrides offer under that name.
Core::OperationReturn DiscoverStorageVolume::visit(Schema::ArrayController &controller) {
    return discoverVolumes(controller, controller.ConcreteSCSIDevice::getAddress());
}

Core::OperationReturn DiscoverStorageVolume::visit(Schema::HostBusAdapter &adapter) {
    return discoverVolumes(adapter, adapter.ConcreteSCSIDevice::getAddress());
}

// Matching is exact and case-sensitive. SCSIPT shares the SCSI value, and an unknown or empty word
// becomes OTHER, so a volume is given a bus type in every case.
const char *DiscoverStorageVolume::busTypeOf(const std::string &word) {
    if (word == "RAID")
        return SV::ATTR_VALUE_VOLUME_BUS_TYPE_RAID;
    if (word == "SCSI" || word == "SCSIPT")
        return SV::ATTR_VALUE_VOLUME_BUS_TYPE_SCSI;
    if (word == "ATA")
        return SV::ATTR_VALUE_VOLUME_BUS_TYPE_ATA;
    if (word == "NVME")
        return SV::ATTR_VALUE_VOLUME_BUS_TYPE_NVME;
    return SV::ATTR_VALUE_VOLUME_BUS_TYPE_OTHER;
}

// Each number depends on its own flag, so a partly filled structure yields a partial set of
// attributes, and one with no flags set publishes nothing.
void DiscoverStorageVolume::publishGeometry(Core::Device &volume, const VolumeSizes &sizes) {
    if (has(sizes, VolumeSizes::BLOCK_SIZE_VALID))
        publishNumber(volume, SV::ATTR_NAME_BLOCK_SIZE, sizes.blockSize);
    if (has(sizes, CYLINDERS_VALID))
        publishNumber(volume, SV::ATTR_NAME_CYLINDERS, sizes.cylinders);
    if (has(sizes, HEADS_VALID))
        publishNumber(volume, SV::ATTR_NAME_HEADS, sizes.heads);
    if (has(sizes, SECTORS_VALID))
        publishNumber(volume, SV::ATTR_NAME_SECTORS, sizes.sectors);
    if (has(sizes, VolumeSizes::BLOCKS_VALID))
        publishNumber(volume, SV::ATTR_NAME_USEABLE_BLOCKS, sizes.blocks);
    if (has(sizes, VolumeSizes::BLOCKS_VALID | VolumeSizes::BLOCK_SIZE_VALID))
        publishNumber(volume, SV::ATTR_NAME_USEABLE_BYTES, sizes.blocks * 512);
    if (has(sizes, VolumeSizes::PHYSICAL_BLOCK_SIZE_VALID))
        publishNumber(volume, SV::ATTR_NAME_NATIVE_BLOCK_SIZE, sizes.physicalBlockSize);
}

Core::OperationReturn DiscoverStorageVolume::discoverVolumes(Core::Device &parent,
                                                             const std::string &address) {
    // An empty list skips the loop, and the operation still reports success with no children
    // added.
    Common::list<std::string> volumes = Interface::SysMod::getStorageVolumes(address);
    for (Common::list<std::string>::iterator it = volumes.begin(); it != volumes.end(); ++it) {
        const DeviceAddress::Fields f = DeviceAddress::split(*it);
        Schema::StorageVolume *volume =
            new Schema::StorageVolume(*it, f[DeviceAddress::uniqueId], f[DeviceAddress::model],
                                      f[DeviceAddress::serialNumber]);
        AdapterFields::publish(*volume, SV::ATTR_NAME_DRIVE_ACCESS_NAME,
                               f[DeviceAddress::accessName]);
        AdapterFields::publish(*volume, SV::ATTR_NAME_VOLUME_BUS_TYPE,
                               busTypeOf(f[DeviceAddress::busType]));
        // Only the exact words YES and NO are translated. With any other text the attribute stays
        // absent, which keeps an unknown state apart from "not in use".
        const std::string &inUse = f[DeviceAddress::inUse];
        if (inUse == "YES")
            AdapterFields::publish(*volume, SV::ATTR_NAME_VOLUME_IN_USE,
                                   SV::ATTR_VALUE_VOLUME_IN_USE_TRUE);
        else if (inUse == "NO")
            AdapterFields::publish(*volume, SV::ATTR_NAME_VOLUME_IN_USE,
                                   SV::ATTR_VALUE_VOLUME_IN_USE_FALSE);
        VolumeSizes sizes;
        // Clearing the structure also clears its flags. The outcome of GetVolumeSizes is not
        // examined here, so this is what keeps publishGeometry from reading leftover stack bytes
        // as valid sizes.
        std::memset(&sizes, 0, sizeof(sizes));
        Interface::SysMod::Discovery::GetVolumeSizes(*it, sizes);
        publishGeometry(*volume, sizes);
        // The smart pointer built here takes over the raw pointer, so the volume must not be
        // deleted in this function.
        parent.AddDevice(Core::DevicePtr(volume));
    }
    return Core::OperationReturn(Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
}

} // namespace Operations
