#include "storageregistration.h"

#include "associationarraycontrollerphysicaldrive.h"
#include "associationarrayphysicaldrive.h"
#include "associationmirrorgroupphysicaldrive.h"
#include "associationparitygroupphysicaldrive.h"
#include "associationphysicaldrivephysicaldrive.h"
#include "associationportdevice.h"
#include "associationremotevolumeexternalcontroller.h"
#include "associationstorageenclosureport.h"
#include "associationstoragevolumedevice.h"
#include "commandstatus.h"
#include "discoverarray.h"
#include "discoverarraycontroller.h"
#include "discoverdiskextent.h"
#include "discoverdrivecage.h"
#include "discoverexpander.h"
#include "discoverexternalarraycontroller.h"
#include "discoverhostbusadapter.h"
#include "discoverlogicaldrive.h"
#include "discovermirrorgroup.h"
#include "discovernonzentaarrayphysicaldrive.h"
#include "discoverparitygroup.h"
#include "discoverphy.h"
#include "discoverphysicaldrive.h"
#include "discoverports.h"
#include "discoverremotevolumes.h"
#include "discoversensors.h"
#include "discoversep.h"
#include "discoverserver.h"
#include "discoverslot.h"
#include "discoverstorageenclosure.h"
#include "discoverstoragevolume.h"
#include "discovertapedrive.h"
#include "discovertasks.h"
#include "readarraycontrollerbootablestatus.h"
#include "readarraycontrollerinfo.h"
#include "readarrayinfo.h"
#include "readbmiccommand.h"
#include "readdeviceledinfo.h"
#include "readexpandrebuildinfo.h"
#include "readextendedinfo.h"
#include "readlogicaldriveinfo.h"
#include "readofastatus.h"
#include "readphysicaldriveinfo.h"
#include "readportinfo.h"
#include "readscsicommand.h"
#include "readstorageenclosureinfo.h"
#include "requeryphysicaldevice.h"
#include "sendatacommand.h"
#include "sendsmpcommand.h"
#include "storagedevicetypes.h"
#include "storageoperationnames.h"
#include "writeallowedcontrollerdiscovery.h"
#include "writebmiccommand.h"
#include "writebusrescantype.h"
#include "writecachesettings.h"
#include "writedeviceblink.h"
#include "writescsicommand.h"
#include "writesetcapabilitymask.h"
#include "writestoragereenumerate.h"

namespace Interface {
namespace StorageMod {

namespace {

bool g_registered = false;

const bool ON = true;
const bool OFF = false;

} // namespace

void registerOperations() {
    if (g_registered)
        return;
    g_registered = true;

    using namespace Operations;

    // The order within a type is the order in which the passes run its
    // operations.
    const OperationRegistrationRow rows[] = {
        registrationRow<Schema::ModRoot, DiscoverArrayController>(ON),
        registrationRow<Schema::ModRoot, DiscoverHostBusAdapter>(ON),
        registrationRow<Schema::ModRoot, WriteAllowedControllerDiscovery>(OFF),
        registrationRow<Schema::ModRoot, WriteBusRescanType>(OFF),
        registrationRow<Schema::ModRoot, WriteSetCapabilityMask>(OFF),
        registrationRow<Schema::ModRoot, WriteCacheSettings>(OFF),
        registrationRow<Schema::ModRoot, DiscoverServer>(OFF),

        registrationRow<Schema::Array, ReadArrayInfo>(ON),
        registrationRow<Schema::Array, DiscoverLogicalDrive>(ON),
        registrationRow<Schema::Array, AssociationArrayPhysicalDrive>(ON),
        registrationRow<Schema::Array, WriteDeviceBlink>(OFF),

        registrationRow<Schema::ArrayController, ReadArrayControllerInfo>(ON),
        registrationRow<Schema::ArrayController, ReadArrayControllerBootableStatus>(ON),
        registrationRow<Schema::ArrayController, DiscoverPorts>(ON),
        registrationRow<Schema::ArrayController, DiscoverSensors>(ON),
        registrationRow<Schema::ArrayController, DiscoverTasks>(OFF),
        registrationRow<Schema::ArrayController, DiscoverArray>(ON),
        registrationRow<Schema::ArrayController, DiscoverStorageEnclosure>(ON),
        registrationRow<Schema::ArrayController, DiscoverExpander>(OFF),
        registrationRow<Schema::ArrayController, DiscoverSEP>(OFF),
        registrationRow<Schema::ArrayController, DiscoverPhysicalDrive>(ON),
        registrationRow<Schema::ArrayController, DiscoverTapeDrive>(ON),
        registrationRow<Schema::ArrayController, DiscoverExternalArrayController>(ON),
        registrationRow<Schema::ArrayController, DiscoverRemoteVolumes>(ON),
        registrationRow<Schema::ArrayController, DiscoverStorageVolume>(ON),
        registrationRow<Schema::ArrayController, AssociationArrayControllerPhysicalDrive>(ON),
        registrationRow<Schema::ArrayController, ReadDeviceLEDInfo>(OFF),
        registrationRow<Schema::ArrayController, ReadBMICCommand>(OFF),
        registrationRow<Schema::ArrayController, WriteCacheSettings>(OFF),
        registrationRow<Schema::ArrayController, ReadSCSICommand>(OFF),
        registrationRow<Schema::ArrayController, WriteSCSICommand>(OFF),
        registrationRow<Schema::ArrayController, WriteDeviceBlink>(OFF),
        registrationRow<Schema::ArrayController, WriteBMICCommand>(OFF),
        registrationRow<Schema::ArrayController, WriteStorageReenumerate>(OFF),
        registrationRow<Schema::ArrayController, RequeryPhysicalDevice>(OFF),
        registrationRow<Schema::ArrayController, ReadOFAStatus>(OFF),

        registrationRow<Schema::DriveCage, DiscoverPhysicalDrive>(ON),
        registrationRow<Schema::DriveCage, DiscoverTapeDrive>(ON),
        registrationRow<Schema::DriveCage, WriteDeviceBlink>(OFF),

        registrationRow<Schema::Expander, DiscoverPhy>(OFF),
        registrationRow<Schema::Expander, ReadSCSICommand>(OFF),
        registrationRow<Schema::Expander, WriteSCSICommand>(OFF),
        registrationRow<Schema::Expander, RequeryPhysicalDevice>(OFF),

        registrationRow<Schema::LogicalDrive, ReadLogicalDriveInfo>(ON),
        registrationRow<Schema::LogicalDrive, ReadExpandRebuildInfo>(ON),
        registrationRow<Schema::LogicalDrive, DiscoverMirrorGroup>(ON),
        registrationRow<Schema::LogicalDrive, DiscoverParityGroup>(ON),
        registrationRow<Schema::LogicalDrive, ReadSCSICommand>(OFF),
        registrationRow<Schema::LogicalDrive, WriteSCSICommand>(OFF),
        registrationRow<Schema::LogicalDrive, WriteDeviceBlink>(OFF),

        registrationRow<Schema::MirrorGroup, AssociationMirrorGroupPhysicalDrive>(ON),

        registrationRow<Schema::ParityGroup, AssociationParityGroupPhysicalDrive>(ON),

        registrationRow<Schema::PhysicalDrive, ReadPhysicalDriveInfo>(ON),
        registrationRow<Schema::PhysicalDrive, AssociationPhysicalDrivePhysicalDrive>(ON),
        registrationRow<Schema::PhysicalDrive, DiscoverPhy>(OFF),
        registrationRow<Schema::PhysicalDrive, ReadExtendedInfo>(OFF),
        registrationRow<Schema::PhysicalDrive, WriteDeviceBlink>(OFF),
        registrationRow<Schema::PhysicalDrive, ReadSCSICommand>(OFF),
        registrationRow<Schema::PhysicalDrive, WriteSCSICommand>(OFF),
        registrationRow<Schema::PhysicalDrive, SendATACommand>(OFF),
        registrationRow<Schema::PhysicalDrive, RequeryPhysicalDevice>(OFF),

        registrationRow<Schema::TapeDrive, ReadSCSICommand>(OFF),
        registrationRow<Schema::TapeDrive, WriteSCSICommand>(OFF),
        registrationRow<Schema::TapeDrive, RequeryPhysicalDevice>(OFF),
        registrationRow<Schema::TapeDrive, DiscoverPhy>(OFF),

        registrationRow<Schema::NonZentaArrayPhysicalDrive, ReadExtendedInfo>(ON),
        registrationRow<Schema::NonZentaArrayPhysicalDrive, SendATACommand>(OFF),
        registrationRow<Schema::NonZentaArrayPhysicalDrive, ReadSCSICommand>(OFF),
        registrationRow<Schema::NonZentaArrayPhysicalDrive, WriteSCSICommand>(OFF),

        registrationRow<Schema::Port, AssociationPortDevice>(ON),
        registrationRow<Schema::Port, ReadPortInfo>(ON),

        registrationRow<Schema::SEP, DiscoverPhy>(OFF),
        registrationRow<Schema::SEP, ReadSCSICommand>(OFF),
        registrationRow<Schema::SEP, WriteSCSICommand>(OFF),
        registrationRow<Schema::SEP, RequeryPhysicalDevice>(OFF),

        registrationRow<Schema::Expander, SendSMPCommand>(OFF),

        registrationRow<Schema::StorageEnclosure, DiscoverDriveCage>(ON),
        registrationRow<Schema::StorageEnclosure, DiscoverNonZentaArrayPhysicalDrive>(ON),
        registrationRow<Schema::StorageEnclosure, DiscoverExpander>(OFF),
        registrationRow<Schema::StorageEnclosure, DiscoverSEP>(OFF),
        registrationRow<Schema::StorageEnclosure, ReadStorageEnclosureInfo>(OFF),
        registrationRow<Schema::StorageEnclosure, WriteDeviceBlink>(OFF),
        registrationRow<Schema::StorageEnclosure, AssociationStorageEnclosurePort>(ON),

        registrationRow<Schema::HostBusAdapter, DiscoverStorageEnclosure>(ON),
        registrationRow<Schema::HostBusAdapter, DiscoverNonZentaArrayPhysicalDrive>(ON),
        registrationRow<Schema::HostBusAdapter, DiscoverStorageVolume>(ON),

        registrationRow<Schema::StorageVolume, AssociationStorageVolumeDevice>(ON),
        registrationRow<Schema::StorageVolume, DiscoverDiskExtent>(ON),

        registrationRow<Schema::RemoteVolume, AssociationRemoteVolumeExternalController>(ON),

        registrationRow<Schema::Server, DiscoverSlot>(OFF),
    };
    registerOperationRows(rows, sizeof(rows) / sizeof(rows[0]));

    // Check condition with illegal request, whatever the command status and
    // the qualifier.
    SCSIStatus::addStatusMapping(
        SCSIStatus::ANY_COMMAND_STATUS, 0x02, 0x05, 0x24, SCSIStatus::ANY,
        Interface::StorageMod::OperationReturn::ATTR_VALUE_STATUS_INVALID_FIELD_IN_CDB);
    SCSIStatus::addStatusMapping(
        SCSIStatus::ANY_COMMAND_STATUS, 0x02, 0x05, 0x26, SCSIStatus::ANY,
        Interface::StorageMod::OperationReturn::ATTR_VALUE_STATUS_INVALID_FIELD_IN_PARAMETER_LIST);
}

} // namespace StorageMod
} // namespace Interface
