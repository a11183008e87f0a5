#ifndef VARDEX_STORAGEMOD_SCHEMASTORAGEVOLUME_H
#define VARDEX_STORAGEMOD_SCHEMASTORAGEVOLUME_H

#include <string>

#include "cloneableinherit.h"
#include "devicecomposite.h"
#include "deviceoperationregistry.h"
#include "interfacestoragemod.h"
#include "transport.h"

namespace Interface {
namespace StorageMod {
namespace StorageVolume {
extern const char *ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER;
extern const char *ATTR_NAME_VOLUME_MODEL;
extern const char *ATTR_NAME_VOLUME_SERIAL_NUMBER;
extern const char *ATTR_NAME_DRIVE_ACCESS_NAME;
extern const char *ATTR_NAME_VOLUME_BUS_TYPE;
extern const char *ATTR_VALUE_VOLUME_BUS_TYPE_SCSI;
extern const char *ATTR_VALUE_VOLUME_BUS_TYPE_ATA;
extern const char *ATTR_VALUE_VOLUME_BUS_TYPE_NVME;
extern const char *ATTR_VALUE_VOLUME_BUS_TYPE_RAID;
extern const char *ATTR_VALUE_VOLUME_BUS_TYPE_OTHER;
extern const char *ATTR_NAME_VOLUME_IN_USE;
extern const char *ATTR_VALUE_VOLUME_IN_USE_TRUE;
extern const char *ATTR_VALUE_VOLUME_IN_USE_FALSE;
extern const char *ATTR_NAME_USEABLE_BLOCKS;
extern const char *ATTR_NAME_USEABLE_BYTES;
extern const char *ATTR_NAME_BLOCK_SIZE;
extern const char *ATTR_NAME_NATIVE_BLOCK_SIZE;
extern const char *ATTR_NAME_CYLINDERS;
extern const char *ATTR_NAME_HEADS;
extern const char *ATTR_NAME_SECTORS;
extern const char *ATTR_NAME_VOLUME_BUS_ID;
extern const char *ATTR_NAME_VOLUME_TARGET_ID;
extern const char *ATTR_NAME_VOLUME_LUN_ID;
extern const char *OPERATION_DISCOVER_DISK_EXTENTS;
extern const char *OPERATION_ASSOCIATION_STORAGE_VOLUME_DEVICE;
extern const char *ASSOCIATION_STORAGE_VOLUME_DEVICE;
} // namespace StorageVolume
} // namespace StorageMod
} // namespace Interface

namespace Schema {

// An operating-system volume (a block device) reported for a controller or
// adapter; its children are disk extents. The SCSI transport holds the
// volume's address, from which the disk-extent discovery reads the extents.
//
// Key: the unique identifier the system reports; without one, "VSN_" and the
// trimmed serial number; when that is empty too (no serial, or one of blanks
// only), "CHK_" and the CRC-32 of the whole address text. Recognised again by
// an equal key.
class StorageVolume
    : public Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>,
                                      StorageVolume>,
      public ConcreteSCSIDevice,
      public DeviceOperationRegistry<StorageVolume> {
public:
    StorageVolume(const std::string &address, const std::string &uniqueIdentifier,
                  const std::string &model, const std::string &serialNumber);
    StorageVolume(const StorageVolume &other);
    ~StorageVolume() override;

    bool IsSameDevice(const Core::Device *other) override;
    std::string BuildUniqueId() override;
    Core::OperationReturn Perform(Core::VisitorDevice *visitor) override;

private:
    StorageVolume &operator=(const StorageVolume &) = delete;

    std::string m_key;
    std::string m_model;
    std::string m_serialNumber;
};

} // namespace Schema

#endif
