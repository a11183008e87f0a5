#include "ostracommonservices.h"
#include "ostrapersonality.h"
#include "reportpresentation.h"

#include "devicefinder.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "stringutils.h"

#include <cstddef>

// The report's name of every device: controllers, drives, enclosures,
// logical drives, arrays and enclosure processors through the display-name
// builders, host bus adapters, drive cages, expanders and drives behind
// non-RAID adapters here; and the name of the device an association points
// to.
namespace OSTRACOMMON {

const char *const strCommonNVMeContainerName = "Standard NVM Express Controller";

} // namespace OSTRACOMMON

namespace OSTRAPLN_PRIVATE {

namespace {

namespace NameDeviceIds = Interface::KORALMod::Device;
namespace NameStorage = Interface::StorageMod;

const char *const NAME_ADAPTER_TYPE = "ATTR_NAME_ADAPTER_TYPE";
const char *const NAME_ADAPTER_TYPE_NVME = "ATTR_VALUE_ADAPTER_TYPE_NVME";
const char *const NAME_MARKETING_NAME = "ATTR_NAME_MARKETING_NAME";
const char *const NAME_PORT = "ATTR_NAME_PORT";
const char *const NAME_INTERFACE = "ATTR_NAME_INTERFACE";
const char *const NAME_SERIAL_NUMBER = "ATTR_NAME_SERIAL_NUMBER";
const char *const NAME_TOTAL_BLOCKS = "ATTR_NAME_TOTAL_BLOCKS";
const char *const NAME_BLOCK_SIZE = "ATTR_NAME_BLOCK_SIZE";

// The interface text of a drive behind a non-RAID adapter.
const char *const NAME_DRIVE_INTERFACES[][2] = {
    {"ATTR_VALUE_INTERFACE_SAS", "SAS HDD"},
    {"ATTR_VALUE_INTERFACE_SATA", "SATA HDD"},
    {"ATTR_VALUE_INTERFACE_SAS_SSD", "SAS SSD"},
    {"ATTR_VALUE_INTERFACE_SATA_SSD", "SATA SSD"},
    {"ATTR_VALUE_INTERFACE_NVME_SSD", "NVMe SSD"},
    {"ATTR_VALUE_INTERFACE_NVME_HDD", "NVMe HDD"},
    {"ATTR_VALUE_INTERFACE_SAS_4K", "SAS 4Kn HDD"},
    {"ATTR_VALUE_INTERFACE_SATA_4K", "SATA 4Kn HDD"},
    {"ATTR_VALUE_INTERFACE_SAS_SSD_4K", "SAS 4Kn SSD"},
    {"ATTR_VALUE_INTERFACE_SATA_SSD_4K", "SATA 4Kn SSD"},
    {"ATTR_VALUE_INTERFACE_NVME_SSD_4K", "NVMe 4Kn SSD"},
    {"ATTR_VALUE_INTERFACE_NVME_HDD_4K", "NVMe 4Kn HDD"},
};

std::string nameTypeOf(Core::Device &device) {
    return device.getAttributeAsString(NameDeviceIds::ATTR_NAME_TYPE);
}

std::string nameHostBusAdapter(Core::Device &adapter) {
    if (adapter.getAttributeAsString(NAME_ADAPTER_TYPE) == NAME_ADAPTER_TYPE_NVME)
        return OSTRACOMMON::strCommonNVMeContainerName;
    const std::string marketing = adapter.getAttributeAsString(NAME_MARKETING_NAME);
    return marketing.empty() ? "Host Bus Adapter" : marketing;
}

std::string nameDriveCage(Core::Device &cage) {
    if (!cage.hasAttribute(NAME_PORT))
        return "Drive Cage";
    return "Drive Cage on Port " + cage.getAttributeAsString(NAME_PORT);
}

std::string nameExpander(Core::Device &expander) {
    Common::shared_ptr<Core::Device> parent;
    if (expander.HasParent())
        parent = expander.GetParent();
    const std::string parentType = parent.isNull() ? std::string() : nameTypeOf(*parent);
    if (parentType == NameStorage::StorageEnclosure::ATTR_VALUE_TYPE_STORAGE_ENCLOSURE)
        return "Enclosure Expander";
    if (parentType == NameStorage::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER)
        return "Controller Expander";
    return "Expander";
}

// Capacity, interface and serial number: "300 GB SAS HDD (SN: ...)".
std::string nameNonRaidDrive(Core::Device &drive) {
    std::string interfaceText;
    if (drive.hasAttribute(NAME_INTERFACE)) {
        const std::string value = drive.getAttributeAsString(NAME_INTERFACE);
        for (const auto &row : NAME_DRIVE_INTERFACES)
            if (value == row[0])
                interfaceText = row[1];
    }
    std::string serialText;
    if (drive.hasAttribute(NAME_SERIAL_NUMBER))
        serialText = " (SN: " + Common::trim(drive.getAttributeAsString(NAME_SERIAL_NUMBER)) + ")";
    std::string capacity;
    if (drive.hasAttribute(NAME_TOTAL_BLOCKS)) {
        const uint64_t blockSize =
            drive.hasAttribute(NAME_BLOCK_SIZE)
                ? Common::toInteger<unsigned long>(drive.getAttributeAsString(NAME_BLOCK_SIZE))
                : 512;
        capacity = formatCapacity(blockSize * Common::toInteger<unsigned long>(
                                                  drive.getAttributeAsString(NAME_TOTAL_BLOCKS)));
    }
    return capacity + " " + interfaceText + serialText;
}

} // namespace

bool isControllerOrHBA(Common::shared_ptr<Core::Device> device) {
    if (device.isNull())
        return false;
    const std::string type = nameTypeOf(*device);
    return type == NameStorage::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER ||
           type == NameStorage::HostBusAdapter::ATTR_VALUE_TYPE_HBA;
}

Common::shared_ptr<Core::Device> findEnclosingController(Common::shared_ptr<Core::Device> device) {
    Common::shared_ptr<Core::Device> current = device;
    while (!current.isNull() && !isControllerOrHBA(current) && current->HasParent())
        current = current->GetParent();
    return isControllerOrHBA(current) ? current : device;
}

std::string getDeviceDisplayName(Common::shared_ptr<Core::Device> device) {
    if (device.isNull())
        return std::string();
    const std::string type = nameTypeOf(*device);
    if (type == NameStorage::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER ||
        type == NameStorage::FailedArrayController::ATTR_VALUE_TYPE_FAILED_ARRAY_CONTROLLER)
        return OSTRAPERSONALITY::getControllerDisplayName(device);
    if (type == NameStorage::HostBusAdapter::ATTR_VALUE_TYPE_HBA)
        return nameHostBusAdapter(*device);
    if (type == NameStorage::PhysicalDrive::ATTR_VALUE_TYPE_PHYSICAL_DRIVE ||
        type == NameStorage::TapeDrive::ATTR_VALUE_TYPE_TAPE_DRIVE)
        return OSTRAPERSONALITY::getPhysicalDriveDisplayName(device);
    if (type == NameStorage::StorageEnclosure::ATTR_VALUE_TYPE_STORAGE_ENCLOSURE)
        return OSTRAPERSONALITY::getStorageEnclosureDisplayName(device);
    if (type == NameStorage::DriveCage::ATTR_VALUE_TYPE_DRIVE_CAGE)
        return nameDriveCage(*device);
    if (type == NameStorage::LogicalDrive::ATTR_VALUE_TYPE_LOGICAL_DRIVE)
        return OSTRAPERSONALITY::getLogicalDriveDisplayName(device);
    if (type == NameStorage::Array::ATTR_VALUE_TYPE_ARRAY)
        return OSTRAPERSONALITY::getArrayDisplayName(device);
    if (type == NameStorage::SEP::ATTR_VALUE_TYPE_SEP)
        return OSTRAPERSONALITY::getSEPDisplayName(device);
    if (type == NameStorage::Expander::ATTR_VALUE_TYPE_EXPANDER)
        return nameExpander(*device);
    if (type ==
        NameStorage::NonZentaArrayPhysicalDrive::ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE)
        return nameNonRaidDrive(*device);
    return std::string();
}

std::string findAssociatedDeviceName(const Core::AttributeMap &criteria,
                                     Common::shared_ptr<Core::Device> device) {
    const Common::shared_ptr<Core::Device> start = findEnclosingController(device);
    if (start.isNull())
        return std::string();
    Core::DeviceFinder finder(start);
    for (Core::AttributeMap::const_iterator it = criteria.begin(); it != criteria.end(); ++it)
        finder.addCriterion(*it);
    const Common::shared_ptr<Core::Device> found =
        finder.findFirst(Core::DeviceFinder::DIRECTION_DOWN);
    if (found.isNull() ||
        nameTypeOf(*found) == Interface::KORALMod::ModRoot::ATTR_VALUE_TYPE_MOD_ROOT)
        return std::string();
    return getDeviceDisplayName(found);
}

} // namespace OSTRAPLN_PRIVATE
