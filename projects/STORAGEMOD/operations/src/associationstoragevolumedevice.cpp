#include "associationstoragevolumedevice.h"

#include "associationrules.h"
#include "discoverarray.h"
#include "discoverphysicaldrive.h"
#include "interfacekoralmod.h"
#include "owningdevice.h"
#include "schemalogicaldrive.h"
#include "schemaremotevolume.h"
#include "schemastoragevolume.h"
#include "storageidentifiers.h"
#include "stringutils.h"

namespace {

namespace SM = Interface::StorageMod;
namespace SV = Interface::StorageMod::StorageVolume;
namespace PD = Interface::StorageMod::PhysicalDrive;
namespace AC = Interface::StorageMod::ArrayController;
using Interface::KORALMod::Device::ATTR_NAME_TYPE;

// A drive whose trimmed model contains the volume's model and whose trimmed
// serial number (or VPD page 0x80 serial number) is the volume's; failing
// that, a drive whose WWID is the volume's unique identifier.
bool driveMatches(const Core::Device &volume, const Core::Device &drive,
                  const std::string &identifier) {
    const std::string model = volume.getAttributeAsString(SV::ATTR_NAME_VOLUME_MODEL);
    const std::string serial = volume.getAttributeAsString(SV::ATTR_NAME_VOLUME_SERIAL_NUMBER);
    if (!model.empty() && !serial.empty() && drive.hasAttribute(PD::ATTR_NAME_DRIVE_MODEL) &&
        Common::trim(drive.getAttributeAsString(PD::ATTR_NAME_DRIVE_MODEL)).find(model) !=
            std::string::npos) {
        if (Common::trim(drive.getAttributeAsString(PD::ATTR_NAME_SERIAL_NUMBER)) == serial ||
            Common::trim(drive.getAttributeAsString(PD::ATTR_NAME_VPD80_SERIAL_NUMBER)) == serial)
            return true;
    }
    return sameIdentifier(identifier, drive.getAttributeAsString(PD::ATTR_NAME_WWID));
}

class StorageVolumeLogicalDrivePredicate
    : public Core::DeviceAssociationOperation::AssociationPredicate {
public:
    StorageVolumeLogicalDrivePredicate()
        : AssociationPredicate(SV::ASSOCIATION_STORAGE_VOLUME_DEVICE, LINK_BOTH) {}

    bool matches(Common::shared_ptr<Core::Device> volume,
                 Common::shared_ptr<Core::Device> candidate) override {
        if (volume.isNull() || candidate.isNull())
            return false;
        const std::string type = candidate->getAttributeAsString(ATTR_NAME_TYPE);
        const std::string identifier =
            volume->getAttributeAsString(SV::ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER);
        if (type == SM::LogicalDrive::ATTR_VALUE_TYPE_LOGICAL_DRIVE)
            return sameIdentifier(identifier,
                                  candidate->getAttributeAsString(
                                      SM::LogicalDrive::ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER));
        if (type == PD::ATTR_VALUE_TYPE_PHYSICAL_DRIVE ||
            type == SM::NonZentaArrayPhysicalDrive::ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE)
            return driveMatches(*volume, *candidate, identifier);
        if (type == SM::RemoteVolume::ATTR_VALUE_TYPE_REMOTE_VOLUME)
            return sameIdentifier(identifier,
                                  candidate->getAttributeAsString(
                                      SM::RemoteVolume::ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER));
        return false;
    }
};

} // namespace

namespace Operations {

AssociationStorageVolumeDevice::AssociationStorageVolumeDevice()
    : Core::DeviceAssociationOperation(std::string()) {}

AssociationStorageVolumeDevice::~AssociationStorageVolumeDevice() {}

std::string AssociationStorageVolumeDevice::name() {
    return SV::OPERATION_ASSOCIATION_STORAGE_VOLUME_DEVICE;
}

Core::OperationReturn AssociationStorageVolumeDevice::visit(Core::Device &device) {
    const Core::DevicePtr volume = device.GetSharedThis();
    const Core::DevicePtr owner = findOwningController(volume);
    StorageVolumeLogicalDrivePredicate predicate;
    if (owner.isNull())
        return Core::OperationReturn();
    if (!owner->hasAttributeValue(ATTR_NAME_TYPE, AC::ATTR_VALUE_TYPE_ARRAY_CONTROLLER)) {
        createAssociations(
            volume, predicate,
            SM::NonZentaArrayPhysicalDrive::ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE, owner);
        return Core::OperationReturn();
    }

    // The controller mode, when published, decides; else the HBA mode flag.
    bool hba = owner->hasAttributeValue(AC::ATTR_NAME_HBA_MODE_ENABLED,
                                        AC::ATTR_VALUE_HBA_MODE_ENABLED_TRUE);
    bool mixed = false;
    if (owner->hasAttribute(AC::ATTR_NAME_CONTROLLER_MODE)) {
        hba = owner->hasAttributeValue(AC::ATTR_NAME_CONTROLLER_MODE,
                                       AC::ATTR_VALUE_CONTROLLER_MODE_HBA);
        mixed = owner->hasAttributeValue(AC::ATTR_NAME_CONTROLLER_MODE,
                                         AC::ATTR_VALUE_CONTROLLER_MODE_MIXED);
    }
    int links = 0;
    if (hba || mixed)
        links = createAssociations(volume, predicate, PD::ATTR_VALUE_TYPE_PHYSICAL_DRIVE, owner);
    if (!hba || mixed)
        links = createAssociations(volume, predicate,
                                   SM::LogicalDrive::ATTR_VALUE_TYPE_LOGICAL_DRIVE, owner);
    if (links == 0)
        createAssociations(volume, predicate, SM::RemoteVolume::ATTR_VALUE_TYPE_REMOTE_VOLUME,
                           owner);
    return Core::OperationReturn();
}

} // namespace Operations
