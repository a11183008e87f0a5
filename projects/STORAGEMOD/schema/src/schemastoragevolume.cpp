#include "schemastoragevolume.h"

#include <zlib.h>

#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "owningdevice.h"
#include "schemavisitors.h"
#include "stringutils.h"

namespace Interface {
namespace StorageMod {
namespace StorageVolume {
INTERFACE_IDENTIFIER(ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER);
INTERFACE_IDENTIFIER(ATTR_NAME_VOLUME_MODEL);
INTERFACE_IDENTIFIER(ATTR_NAME_VOLUME_SERIAL_NUMBER);
INTERFACE_IDENTIFIER(ATTR_NAME_DRIVE_ACCESS_NAME);
INTERFACE_IDENTIFIER(ATTR_NAME_VOLUME_BUS_TYPE);
INTERFACE_IDENTIFIER(ATTR_VALUE_VOLUME_BUS_TYPE_SCSI);
INTERFACE_IDENTIFIER(ATTR_VALUE_VOLUME_BUS_TYPE_ATA);
INTERFACE_IDENTIFIER(ATTR_VALUE_VOLUME_BUS_TYPE_NVME);
INTERFACE_IDENTIFIER(ATTR_VALUE_VOLUME_BUS_TYPE_RAID);
INTERFACE_IDENTIFIER(ATTR_VALUE_VOLUME_BUS_TYPE_OTHER);
INTERFACE_IDENTIFIER(ATTR_NAME_VOLUME_IN_USE);
INTERFACE_IDENTIFIER(ATTR_VALUE_VOLUME_IN_USE_TRUE);
INTERFACE_IDENTIFIER(ATTR_VALUE_VOLUME_IN_USE_FALSE);
INTERFACE_IDENTIFIER(ATTR_NAME_USEABLE_BLOCKS);
INTERFACE_IDENTIFIER(ATTR_NAME_USEABLE_BYTES);
INTERFACE_IDENTIFIER(ATTR_NAME_BLOCK_SIZE);
INTERFACE_IDENTIFIER(ATTR_NAME_NATIVE_BLOCK_SIZE);
INTERFACE_IDENTIFIER(ATTR_NAME_CYLINDERS);
INTERFACE_IDENTIFIER(ATTR_NAME_HEADS);
INTERFACE_IDENTIFIER(ATTR_NAME_SECTORS);
INTERFACE_IDENTIFIER(ATTR_NAME_VOLUME_BUS_ID);
INTERFACE_IDENTIFIER(ATTR_NAME_VOLUME_TARGET_ID);
INTERFACE_IDENTIFIER(ATTR_NAME_VOLUME_LUN_ID);
INTERFACE_IDENTIFIER(OPERATION_DISCOVER_DISK_EXTENTS);
INTERFACE_IDENTIFIER(OPERATION_ASSOCIATION_STORAGE_VOLUME_DEVICE);
INTERFACE_IDENTIFIER(ASSOCIATION_STORAGE_VOLUME_DEVICE);
} // namespace StorageVolume
} // namespace StorageMod
} // namespace Interface

namespace Schema {

namespace {

namespace StorageVolumeIds = Interface::StorageMod::StorageVolume;

std::string volumeKey(const std::string &address, const std::string &uniqueIdentifier,
                      const std::string &serialNumber) {
    if (!uniqueIdentifier.empty())
        return uniqueIdentifier;
    // A serial of blanks names no volume: such volumes are told apart by
    // their addresses like those without a serial.
    const std::string serial = Common::trim(serialNumber);
    if (!serial.empty())
        return "VSN_" + serial;
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef *>(address.data()),
                static_cast<uInt>(address.size()));
    return "CHK_" + std::to_string(static_cast<unsigned long>(crc & 0xFFFFFFFFUL));
}

} // namespace

StorageVolume::StorageVolume(const std::string &address, const std::string &uniqueIdentifier,
                             const std::string &model, const std::string &serialNumber)
    : ConcreteSCSIDevice(address), m_key(uniqueIdentifier), m_model(model),
      m_serialNumber(serialNumber) {
    addAttribute(Core::AttributePair(
        Interface::KORALMod::Device::ATTR_NAME_TYPE,
        Core::AttributeValue(StorageVolumeIds::ATTR_VALUE_TYPE_STORAGE_VOLUME)));
    addAttribute(Core::AttributePair(StorageVolumeIds::ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER,
                                     Core::AttributeValue(uniqueIdentifier)));
    addAttribute(
        Core::AttributePair(StorageVolumeIds::ATTR_NAME_VOLUME_MODEL, Core::AttributeValue(model)));
    addAttribute(Core::AttributePair(StorageVolumeIds::ATTR_NAME_VOLUME_SERIAL_NUMBER,
                                     Core::AttributeValue(serialNumber)));
    m_key = volumeKey(address, uniqueIdentifier, serialNumber);
}

StorageVolume::StorageVolume(const StorageVolume &other)
    : Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>,
                               StorageVolume>(other),
      ConcreteSCSIDevice(other), DeviceOperationRegistry<StorageVolume>(), m_key(other.m_key),
      m_model(other.m_model), m_serialNumber(other.m_serialNumber) {}

StorageVolume::~StorageVolume() {}

bool StorageVolume::IsSameDevice(const Core::Device *other) {
    const StorageVolume *volume = dynamic_cast<const StorageVolume *>(other);
    return volume != nullptr && volume->m_key == m_key;
}

std::string StorageVolume::BuildUniqueId() {
    // Without an owning controller the id is the tag and key alone.
    return owningControllerId(GetParent()) + ",SV:" + m_key;
}

Core::OperationReturn StorageVolume::Perform(Core::VisitorDevice *visitor) {
    return performVisit<VisitorStorageVolume>(visitor, *this);
}

} // namespace Schema
