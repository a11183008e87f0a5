#include "ostracommonservices.h"
#include "ostrapersonality.h"

#include "devicefinder.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "reportpresentation.h"
#include "stringutils.h"

#include <cstdint>
#include <cstdio>

// The report's names of controllers, arrays, logical drives, physical and
// tape drives, enclosure processors, storage enclosures and storage volumes.
namespace OSTRAPERSONALITY {

namespace {

const char *const TYPE = "ATTR_NAME_TYPE";
const char *const TYPE_HBA = "ATTR_VALUE_TYPE_HBA";
const char *const TYPE_PORT = "ATTR_VALUE_TYPE_PORT";
const char *const MARKETING_NAME = "ATTR_NAME_MARKETING_NAME";
const char *const ADAPTER_TYPE = "ATTR_NAME_ADAPTER_TYPE";
const char *const ADAPTER_TYPE_ZENTA_HBA = "ATTR_VALUE_ADAPTER_TYPE_ZENTA_HBA";
const char *const ADAPTER_TYPE_GENERIC = "ATTR_VALUE_ADAPTER_TYPE_GENERIC_ARRAY_CONTROLLER";
const char *const ADAPTER_TYPE_NVME = "ATTR_VALUE_ADAPTER_TYPE_NVME";
const char *const HBA_MIXED_MODE_SUPPORTED = "ATTR_NAME_HBA_MIXED_MODE_SUPPORTED";
const char *const CONTROLLER_MODE = "ATTR_NAME_CONTROLLER_MODE";
const char *const CONTROLLER_MODE_HBA = "ATTR_VALUE_CONTROLLER_MODE_HBA";
const char *const CONTROLLER_MODE_ARRAY = "ATTR_VALUE_CONTROLLER_MODE_ZENTAARRAY";
const char *const HBA_MODE_SUPPORTED = "ATTR_NAME_HBA_MODE_SUPPORTED";
const char *const HBA_MODE_SUPPORTED_TRUE = "ATTR_VALUE_HBA_MODE_SUPPORTED_TRUE";
const char *const SLOT = "ATTR_NAME_SLOT";
const char *const SLOT_UNKNOWN = "ATTR_VALUE_SLOT_UNKNOWN";
const char *const PORT_MODE = "ATTR_NAME_PORT_MODE";
const char *const PORT_MODE_HBA = "ATTR_VALUE_PORT_MODE_HBA";
// The cabinet location, in the order it is written.
const char *const LOCATION_PARTS[] = {"ATTR_NAME_CABINET", "ATTR_NAME_CELL", "ATTR_NAME_IO_CABINET",
                                      "ATTR_NAME_IO_BAY", "ATTR_NAME_IO_CHASSIS"};

const char *const INTERFACE = "ATTR_NAME_INTERFACE";
const char *const ARRAY_TYPE = "ATTR_NAME_ARRAY_TYPE";
const char *const ARRAY_TYPE_CACHE = "ATTR_VALUE_ARRAY_TYPE_CACHE";
const char *const ARRAY_LABEL = "ATTR_NAME_ARRAY_LABEL";
const char *const DRIVE_NUMBER = "ATTR_NAME_DRIVE_NUMBER";
const char *const LOGICAL_DRIVE_TYPE = "ATTR_NAME_LOGICAL_DRIVE_TYPE";
const char *const LOGICAL_DRIVE_TYPE_CACHE = "ATTR_VALUE_LOGICAL_DRIVE_TYPE_CACHE";
const char *const PRIMARY_LUN = "ATTR_NAME_PRIMARY_LUN";

// The interface text of an array; the first matching row wins.
const char *const ARRAY_INTERFACES[][2] = {
    {"ATTR_VALUE_INTERFACE_SAS", "SAS"},
    {"ATTR_VALUE_INTERFACE_SAS_SSD", "SAS SSD"},
    {"ATTR_VALUE_INTERFACE_SATA", "SATA"},
    {"ATTR_VALUE_INTERFACE_SATA_SSD", "SATA SSD"},
    {"ATTR_VALUE_INTERFACE_NVME_HDD", "NVMe HDD"},
    {"ATTR_VALUE_INTERFACE_NVME_SSD", "NVMe SSD"},
    {"ATTR_VALUE_INTERFACE_SAS_4K", "SAS 4Kn"},
    {"ATTR_VALUE_INTERFACE_SAS_SSD_4K", "SAS 4Kn SSD"},
    {"ATTR_VALUE_INTERFACE_SATA_4K", "SATA 4Kn"},
    {"ATTR_VALUE_INTERFACE_SATA_SSD_4K", "SATA 4Kn SSD"},
    {"ATTR_VALUE_INTERFACE_NVME_HDD_4K", "NVMe 4Kn HDD"},
    {"ATTR_VALUE_INTERFACE_NVME_SSD_4K", "NVMe 4Kn SSD"},
};

// The cache brand of a cache array or cache logical drive.
const char *cacheBrand(const Common::shared_ptr<Core::Device> &device) {
    return isOwnVendorController(device) ? "ZentaCache" : "Vorncache 4.0";
}

// A 16-bit drive number read from its text, plus one (65535 wraps to 0).
std::string nextDriveNumber(const Core::Device &device, const char *name) {
    const unsigned short number =
        Common::toInteger<unsigned short>(device.getAttributeAsString(name));
    char text[8];
    std::snprintf(text, sizeof(text), "%u", static_cast<unsigned>((number + 1u) & 0xFFFFu));
    return text;
}

std::string slotText(const std::string &slot) {
    if (slot == SLOT_UNKNOWN)
        return " in Unknown Slot";
    if (slot == "0")
        return " in Embedded Slot";
    return " in slot " + slot;
}

// " (cabinet,cell,I/O cabinet,I/O bay,I/O chassis)" when all five are known.
std::string cabinetLocation(const Core::Device &device) {
    std::string location;
    for (const char *part : LOCATION_PARTS) {
        if (!device.hasAttribute(part))
            return std::string();
        location += (location.empty() ? " (" : ",") + device.getAttributeAsString(part);
    }
    return location + ")";
}

const char *const TYPE_PHYSICAL_DRIVE = "ATTR_VALUE_TYPE_PHYSICAL_DRIVE";
const char *const TYPE_TAPE_DRIVE = "ATTR_VALUE_TYPE_TAPE_DRIVE";
const char *const TYPE_STORAGE_ENCLOSURE = "ATTR_VALUE_TYPE_STORAGE_ENCLOSURE";
const char *const TOTAL_KB = "ATTR_NAME_TOTAL_KB";
const char *const BLOCK_SIZE = "ATTR_NAME_BLOCK_SIZE";
const char *const NATIVE_BLOCK_SIZE = "ATTR_NAME_NATIVE_BLOCK_SIZE";
const char *const DRIVE_FEATURE_SED = "ATTR_NAME_DRIVE_FEATURE_SED";
const char *const MEDIA_TYPE = "ATTR_NAME_MEDIA_TYPE";
const char *const PORT = "ATTR_NAME_PORT";
const char *const BOX = "ATTR_NAME_BOX";
const char *const BAY = "ATTR_NAME_BAY";
const char *const PRODUCT_ID = "ATTR_NAME_PRODUCT_ID";
const char *const VENDOR_ID = "ATTR_NAME_VENDOR_ID";
const char *const SERIAL_NUMBER = "ATTR_NAME_SERIAL_NUMBER";
const char *const LOCATION = "ATTR_NAME_LOCATION";
const char *const LOCATION_INTERNAL = "ATTR_VALUE_LOCATION_INTERNAL";
const char *const VOLUME_UNIQUE_IDENTIFIER = "ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER";
const char *const DRIVE_ACCESS_NAME = "ATTR_NAME_DRIVE_ACCESS_NAME";

// The description parts chosen by one attribute's value: the text of the
// matching row, else the fallback (nothing for most).
struct DescriptionRow {
    const char *value;
    const char *text;
};

const DescriptionRow PROTOCOLS[] = {
    {"ATTR_VALUE_PROTOCOL_SATA", " SATA"},
    {"ATTR_VALUE_PROTOCOL_SAS", " SAS"},
    {"ATTR_VALUE_PROTOCOL_NVME", " NVMe"},
};
const DescriptionRow RECORDINGS[] = {
    {"ATTR_VALUE_SHINGLED_MAGNETIC_RECORDING_SUPPORT_DM", " SMR-DM"},
    {"ATTR_VALUE_SHINGLED_MAGNETIC_RECORDING_SUPPORT_HM", " SMR-HM"},
    {"ATTR_VALUE_SHINGLED_MAGNETIC_RECORDING_SUPPORT_HA", " SMR-HA"},
};
const DescriptionRow MEDIA[] = {
    {"ATTR_VALUE_MEDIA_TYPE_HDD", " HDD"},
    {"ATTR_VALUE_MEDIA_TYPE_SSD", " SSD"},
};

template <size_t N>
std::string describe(const Core::Device &drive, const char *name, const DescriptionRow (&rows)[N],
                     const char *fallback) {
    if (!drive.hasAttribute(name))
        return std::string();
    const std::string value = drive.getAttributeAsString(name);
    for (const DescriptionRow &row : rows)
        if (value == row.value)
            return row.text;
    return fallback;
}

std::string sectorFormat(const Core::Device &drive) {
    if (drive.hasAttributeValue(BLOCK_SIZE, "4096"))
        return " 4Kn";
    if (drive.hasAttributeValue(BLOCK_SIZE, "512") && drive.hasAttribute(NATIVE_BLOCK_SIZE) &&
        !drive.hasAttributeValue(NATIVE_BLOCK_SIZE, "512"))
        return " 512e";
    return std::string();
}

std::string driveDescription(const Core::Device &drive) {
    std::string description = "0 GB";
    if (drive.hasAttribute(TOTAL_KB)) {
        const uint64_t kilobytes =
            Common::toInteger<unsigned long>(drive.getAttributeAsString(TOTAL_KB));
        description = OSTRAPLN_PRIVATE::formatCapacity(kilobytes << 10);
    }
    description += describe(drive, "ATTR_NAME_PROTOCOL", PROTOCOLS, "");
    description += sectorFormat(drive);
    description += describe(drive, "ATTR_NAME_SHINGLED_MAGNETIC_RECORDING_SUPPORT", RECORDINGS, "");
    if (drive.isAttributeTrue(DRIVE_FEATURE_SED))
        description += " SED";
    description += describe(drive, MEDIA_TYPE, MEDIA, " Drive");
    return description;
}

// The text of a location part, the controller's not-reported marker read as
// "Unknown".
std::string locationPart(const Core::Device &drive, const char *name, const char *unknown) {
    const std::string text = drive.getAttributeAsString(name);
    return text == unknown ? "Unknown" : text;
}

// port:box:bay, a box "0" left out; nothing without a box.
std::string driveLocation(const Core::Device &drive) {
    if (!drive.hasAttribute(BOX))
        return std::string();
    std::string location;
    std::string separator;
    if (drive.hasAttribute(PORT)) {
        location += locationPart(drive, PORT, "ATTR_VALUE_PORT_UNKNOWN");
        separator = ":";
    }
    const std::string box = locationPart(drive, BOX, "ATTR_VALUE_BOX_UNKNOWN");
    if (box != "0") {
        location += separator + box;
        separator = ":";
    }
    if (drive.hasAttribute(BAY))
        location += separator + locationPart(drive, BAY, "ATTR_VALUE_BAY_UNKNOWN");
    return location;
}

std::string trimmedOrEmpty(const Core::Device &device, const char *name) {
    return device.hasAttribute(name) ? Common::trim(device.getAttributeAsString(name))
                                     : std::string();
}

std::string textOrEmpty(const Core::Device &device, const char *name) {
    return device.hasAttribute(name) ? device.getAttributeAsString(name) : std::string();
}

} // namespace

bool allPortsInHBAMode(Common::shared_ptr<Core::Device> device) {
    if (device.isNull())
        return true;
    Core::DeviceFinder finder(device);
    finder.addCriterion(TYPE, Core::AttributeValue(TYPE_PORT));
    Core::DeviceList ports;
    finder.find(ports, Core::DeviceFinder::DIRECTION_DOWN);
    for (Core::DeviceList::iterator it = ports.begin(); it != ports.end(); ++it)
        if (!(*it)->hasAttributeValue(PORT_MODE, PORT_MODE_HBA))
            return false;
    return true;
}

std::string getControllerModeText(Common::shared_ptr<Core::Device> device) {
    if (device.isNull())
        return std::string();
    const Common::shared_ptr<Core::Device> owner = findControllerAncestor(device);
    if (device->isAttributeTrue(HBA_MIXED_MODE_SUPPORTED))
        return std::string();
    if (owner->hasAttributeValue(CONTROLLER_MODE, CONTROLLER_MODE_HBA))
        return allPortsInHBAMode(device) ? "HBA Mode" : std::string();
    if (owner->hasAttributeValue(HBA_MODE_SUPPORTED, HBA_MODE_SUPPORTED_TRUE) &&
        device->hasAttributeValue(ADAPTER_TYPE, ADAPTER_TYPE_ZENTA_HBA))
        return device->hasAttributeValue(CONTROLLER_MODE, CONTROLLER_MODE_ARRAY)
                   ? "RAID Mode"
                   : "Unsupported Mode";
    return std::string();
}

std::string getControllerDisplayName(Common::shared_ptr<Core::Device> device) {
    if (device.isNull())
        return std::string();
    if (device->hasAttributeValue(TYPE, TYPE_HBA)) {
        if (device->hasAttributeValue(ADAPTER_TYPE, ADAPTER_TYPE_NVME))
            return OSTRACOMMON::strCommonNVMeContainerName;
        return device->hasAttribute(MARKETING_NAME) ? device->getAttributeAsString(MARKETING_NAME)
                                                    : "Host Bus Adapter";
    }
    const std::string mode = getControllerModeText(device);
    std::string name;
    if (device->hasAttribute(MARKETING_NAME))
        name = device->getAttributeAsString(MARKETING_NAME);
    else if (device->hasAttributeValue(ADAPTER_TYPE, ADAPTER_TYPE_ZENTA_HBA))
        name = "Zenta HBA Controller";
    else if (device->hasAttributeValue(ADAPTER_TYPE, ADAPTER_TYPE_GENERIC))
        name = "Generic Array Controller";
    else
        name = "Zenta RAID Controller";
    if (!mode.empty())
        name += " (" + mode + ")";
    if (device->hasAttribute(SLOT))
        name += slotText(device->getAttributeAsString(SLOT)) + cabinetLocation(*device);
    return name;
}

std::string getArrayDisplayName(Common::shared_ptr<Core::Device> array) {
    if (array.isNull())
        return std::string();
    std::string interfaceText = "Unknown";
    if (array->hasAttribute(INTERFACE)) {
        const std::string value = array->getAttributeAsString(INTERFACE);
        for (const auto &row : ARRAY_INTERFACES)
            if (value == row[0]) {
                interfaceText = row[1];
                break;
            }
    }
    std::string kind = " Array ";
    if (array->hasAttributeValue(ARRAY_TYPE, ARRAY_TYPE_CACHE))
        kind = std::string(" ") + cacheBrand(array) + " Array ";
    return interfaceText + kind + array->getAttributeAsString(ARRAY_LABEL);
}

std::string getLogicalDriveDisplayName(Common::shared_ptr<Core::Device> logicalDrive) {
    if (logicalDrive.isNull())
        return std::string();
    std::string name = "Logical Drive " + nextDriveNumber(*logicalDrive, DRIVE_NUMBER);
    if (logicalDrive->hasAttributeValue(LOGICAL_DRIVE_TYPE, LOGICAL_DRIVE_TYPE_CACHE) &&
        logicalDrive->hasAttribute(PRIMARY_LUN))
        name += std::string(" (") + cacheBrand(logicalDrive) + " for Logical Drive " +
                nextDriveNumber(*logicalDrive, PRIMARY_LUN) + ")";
    return name;
}

std::string getPhysicalDriveDisplayName(Common::shared_ptr<Core::Device> drive) {
    if (drive.isNull())
        return std::string();
    std::string name = "Unknown drive name";
    if (drive->hasAttributeValue(TYPE, TYPE_TAPE_DRIVE))
        name = "Tape Drive ";
    else if (drive->hasAttributeValue(TYPE, TYPE_PHYSICAL_DRIVE))
        name = "Physical Drive (" + driveDescription(*drive) + ") ";
    return name + driveLocation(*drive);
}

std::string getSEPDisplayName(Common::shared_ptr<Core::Device> sep) {
    if (sep.isNull())
        return std::string();
    std::string name = "SEP";
    if (sep->hasAttribute(MARKETING_NAME))
        name = sep->getAttributeAsString(MARKETING_NAME);
    if (name != "SEP")
        return name;
    // A SEP without a parent is named as one outside an enclosure.
    if (sep->HasParent()) {
        const Common::shared_ptr<Core::Device> parent = sep->GetParent();
        if (!parent.isNull() && parent->hasAttributeValue(TYPE, TYPE_STORAGE_ENCLOSURE))
            name = "Enclosure SEP";
    }
    std::string vendor = trimmedOrEmpty(*sep, VENDOR_ID);
    if (sep->hasAttribute(VENDOR_ID))
        vendor += " ";
    return name + " (" + vendor + trimmedOrEmpty(*sep, PRODUCT_ID) + ")";
}

std::string getStorageEnclosureDisplayName(Common::shared_ptr<Core::Device> enclosure) {
    if (enclosure.isNull())
        return std::string();
    std::string base = "Storage Enclosure";
    std::string marketing;
    bool hasMarketing = false;
    if (enclosure->hasAttribute(MARKETING_NAME)) {
        const std::string text = enclosure->getAttributeAsString(MARKETING_NAME);
        if (text != "Storage Enclosure") {
            marketing = text;
            base = text;
            hasMarketing = true;
        }
    }
    if (marketing.empty() && enclosure->hasAttribute(PRODUCT_ID))
        base = enclosure->getAttributeAsString(PRODUCT_ID);
    const bool hasSerial = !textOrEmpty(*enclosure, SERIAL_NUMBER).empty();
    if (enclosure->hasAttributeValue(LOCATION, LOCATION_INTERNAL) && !(hasMarketing && hasSerial))
        base = "Internal Drive Cage";
    const std::string port = textOrEmpty(*enclosure, PORT);
    const std::string box = textOrEmpty(*enclosure, BOX);
    if (!port.empty() && !box.empty())
        return base + " at Port " + port + " : Box " + box;
    if (!port.empty())
        return base + " at Port " + port;
    if (!box.empty())
        return base + " at Box " + box;
    return base;
}

std::string getStorageVolumeDisplayName(Common::shared_ptr<Core::Device> volume) {
    if (volume.isNull())
        return std::string();
    std::string name = textOrEmpty(*volume, VOLUME_UNIQUE_IDENTIFIER);
    if (volume->hasAttribute(DRIVE_ACCESS_NAME))
        name += " " + volume->getAttributeAsString(DRIVE_ACCESS_NAME);
    return name;
}

} // namespace OSTRAPERSONALITY
