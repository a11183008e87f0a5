#ifndef VARDEX_STORAGEMOD_ASSOCIATIONSTORAGEVOLUMEDEVICE_H
#define VARDEX_STORAGEMOD_ASSOCIATIONSTORAGEVOLUMEDEVICE_H

#include "associationoperation.h"
#include "operationreturn.h"

#include <string>

namespace Operations {

// Links a storage volume with the logical drive, physical drive, drive behind a non-RAID adapter
// or remote volume behind it, under "ASSOCIATION_STORAGE_VOLUME_DEVICE" on both ends. Which
// candidates are tried follows the owner's mode: on a host bus adapter its drives; on a
// controller in RAID mode its logical drives, in HBA mode its physical drives, in mixed mode
// both, each time falling back to remote volumes when no logical drive (in HBA mode: no drive)
// matched. Logical drives and remote volumes match by an equal unique identifier, drives by model
// and serial number (or VPD page 0x80 serial) or by a WWID equal to the identifier; an empty
// identifier matches nothing. Sends no command; the result is always a success.
class AssociationStorageVolumeDevice : public Core::DeviceAssociationOperation {
public:
    AssociationStorageVolumeDevice();
    ~AssociationStorageVolumeDevice() override;

    std::string name() override;
    Core::OperationReturn visit(Core::Device &device) override;
};

} // namespace Operations

#endif
