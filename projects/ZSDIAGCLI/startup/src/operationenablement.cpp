#include "operationenablement.h"

#include "deviceoperationregistration.h"
#include "diagnosticregistration.h"
#include "flashregistration.h"
#include "interfacediagnosticmod.h"
#include "interfacekoralmod.h"
#include "koralinit.h"
#include "schemamodroot.h"
#include "storagedevicetypes.h"
#include "storageoperationnames.h"
#include "storageregistration.h"
#include "structureproxy.h"

namespace {

namespace SM = Interface::StorageMod;
namespace DM = Interface::DiagnosticMod;

bool g_modulesInitialized = false;
bool g_storageRegistered = false;
bool g_diagnosticRegistered = false;
bool g_storageEnabled = false;
bool g_diagnosticEnabled = false;

struct EnableRow {
    const char *type;
    const char *operation;
};

// The row of an operation for the registered type of device class X.
template <typename X> EnableRow row(const char *operation) {
    EnableRow enableRow = {deviceTypeName<X>(), operation};
    return enableRow;
}

void enableRows(const EnableRow *rows, unsigned int count) {
    for (unsigned int i = 0; i < count; ++i)
        EnableOperation(rows[i].type, rows[i].operation);
}

} // namespace

void initializeModules() {
    if (g_modulesInitialized)
        return;
    g_modulesInitialized = true;
    Interface::KORALMod::initialize(false, false);
    registerControllerStructures(false);
    Schema::installStorageModel();
    Interface::FlashMod::registerOperations();
    Interface::FlashMod::registerControllerFirmwareOperation();
}

void registerStorageOperationsOnce() {
    if (g_storageRegistered)
        return;
    g_storageRegistered = true;
    initializeModules();
    SM::registerOperations();
}

void registerDiagnosticOperationsOnce() {
    if (g_diagnosticRegistered)
        return;
    g_diagnosticRegistered = true;
    initializeModules();
    DM::registerOperations();
}

void enableStorageOperations() {
    if (g_storageEnabled)
        return;
    g_storageEnabled = true;
    registerStorageOperationsOnce();

    const EnableRow rows[] = {
        row<Schema::ModRoot>(SM::ModRoot::OPERATION_DISCOVER_HOST_BUS_ADAPTERS),
        row<Schema::ModRoot>(SM::ModRoot::OPERATION_DISCOVER_ARRAY_CONTROLLERS),
        row<Schema::ModRoot>(SM::ModRoot::OPERATION_WRITE_ALLOWED_CONTROLLER_DISCOVERY),
        row<Schema::ModRoot>(SM::ModRoot::OPERATION_WRITE_BUS_RESCAN_TYPE),
        row<Schema::ModRoot>(SM::ModRoot::OPERATION_WRITE_SET_CAPABILITY_MASK),
        row<Schema::ModRoot>(SM::ModRoot::OPERATION_WRITE_CACHE_SETTINGS),
        row<Schema::StorageEnclosure>(SM::ArrayController::OPERATION_DISCOVER_SEPS),
        row<Schema::StorageEnclosure>(SM::ArrayController::OPERATION_DISCOVER_EXPANDERS),
        row<Schema::StorageEnclosure>(SM::StorageEnclosure::OPERATION_DISCOVER_DRIVE_CAGES),
        row<Schema::StorageEnclosure>(
            SM::HostBusAdapter::OPERATION_DISCOVER_NON_ZENTAARRAY_PHYSICAL_DRIVES),
        row<Schema::StorageEnclosure>(SM::StorageEnclosure::OPERATION_READ_STORAGE_ENCLOSURE_INFO),
        row<Schema::StorageEnclosure>(SM::ArrayController::OPERATION_WRITE_DEVICE_BLINK),
        row<Schema::DriveCage>(SM::ArrayController::OPERATION_DISCOVER_PHYSICAL_DRIVES),
        row<Schema::DriveCage>(SM::ArrayController::OPERATION_DISCOVER_TAPE_DRIVES),
        row<Schema::DriveCage>(SM::ArrayController::OPERATION_WRITE_DEVICE_BLINK),
        row<Schema::ArrayController>(SM::ArrayController::OPERATION_READ_ARRAY_CONTROLLER_INFO),
        row<Schema::ArrayController>(SM::ArrayController::OPERATION_DISCOVER_SEPS),
        row<Schema::ArrayController>(SM::ArrayController::OPERATION_DISCOVER_EXPANDERS),
        row<Schema::ArrayController>(SM::ArrayController::OPERATION_DISCOVER_STORAGE_ENCLOSURES),
        row<Schema::ArrayController>(SM::ArrayController::OPERATION_DISCOVER_ARRAYS),
        row<Schema::ArrayController>(SM::ArrayController::OPERATION_DISCOVER_PHYSICAL_DRIVES),
        row<Schema::ArrayController>(SM::ArrayController::OPERATION_DISCOVER_TAPE_DRIVES),
        row<Schema::ArrayController>(SM::ArrayController::OPERATION_DISCOVER_STORAGE_VOLUMES),
        row<Schema::ArrayController>(SM::ArrayController::OPERATION_WRITE_DEVICE_BLINK),
        row<Schema::ArrayController>(SM::ArrayController::OPERATION_READ_DEVICE_LED_INFO),
        row<Schema::ArrayController>(SM::ModRoot::OPERATION_WRITE_CACHE_SETTINGS),
        row<Schema::ArrayController>(
            SM::ArrayController::OPERATION_ASSOCIATION_ARRAY_CONTROLLER_PHYSICAL_DRIVE),
        row<Schema::ArrayController>(SM::ArrayController::OPERATION_READ_CONTROLLER_OFA_STATUS),
        row<Schema::ArrayController>(SM::Device::OPERATION_WRITE_BMIC_COMMAND),
        row<Schema::ArrayController>(SM::ArrayController::OPERATION_DISCOVER_PORTS),
        row<Schema::ArrayController>(SM::ArrayController::OPERATION_DISCOVER_SENSORS),
        row<Schema::ArrayController>(SM::Device::OPERATION_READ_SCSI_COMMAND),
        row<Schema::LogicalDrive>(SM::Device::OPERATION_READ_SCSI_COMMAND),
        row<Schema::TapeDrive>(SM::Device::OPERATION_READ_SCSI_COMMAND),
        row<Schema::SEP>(SM::Device::OPERATION_READ_SCSI_COMMAND),
        row<Schema::PhysicalDrive>(SM::Device::OPERATION_READ_SCSI_COMMAND),
        row<Schema::HostBusAdapter>(SM::ArrayController::OPERATION_DISCOVER_STORAGE_ENCLOSURES),
        row<Schema::HostBusAdapter>(SM::ArrayController::OPERATION_DISCOVER_STORAGE_VOLUMES),
        row<Schema::HostBusAdapter>(
            SM::HostBusAdapter::OPERATION_DISCOVER_NON_ZENTAARRAY_PHYSICAL_DRIVES),
        row<Schema::Array>(SM::Array::OPERATION_READ_ARRAY_INFO),
        row<Schema::Array>(SM::Array::OPERATION_DISCOVER_LOGICAL_DRIVES),
        row<Schema::Array>(SM::Array::OPERATION_ASSOCIATION_ARRAY_PHYSICAL_DRIVE),
        row<Schema::Array>(SM::ArrayController::OPERATION_WRITE_DEVICE_BLINK),
        row<Schema::PhysicalDrive>(SM::PhysicalDrive::OPERATION_READ_PHYSICAL_DRIVE_INFO),
        row<Schema::PhysicalDrive>(SM::PhysicalDrive::OPERATION_DISCOVER_PHYS),
        row<Schema::PhysicalDrive>(
            SM::PhysicalDrive::OPERATION_ASSOCIATION_PHYSICAL_DRIVE_PHYSICAL_DRIVE),
        row<Schema::PhysicalDrive>(SM::ArrayController::OPERATION_WRITE_DEVICE_BLINK),
        row<Schema::PhysicalDrive>(SM::Device::OPERATION_WRITE_SCSI_COMMAND),
        row<Schema::PhysicalDrive>(SM::Device::OPERATION_SEND_ATA_COMMAND),
        row<Schema::ArrayController>(SM::ArrayController::OPERATION_DISCOVER_PORTS),
        row<Schema::ArrayController>(SM::ArrayController::OPERATION_DISCOVER_SENSORS),
        row<Schema::TapeDrive>(SM::PhysicalDrive::OPERATION_DISCOVER_PHYS),
        row<Schema::Port>(SM::Port::OPERATION_ASSOCIATION_PORT_DEVICE),
        row<Schema::Port>(SM::Port::OPERATION_READ_PORT_INFO),
        row<Schema::NonZentaArrayPhysicalDrive>(SM::PhysicalDrive::OPERATION_READ_EXTENDED_INFO),
        row<Schema::LogicalDrive>(SM::LogicalDrive::OPERATION_READ_LOGICAL_DRIVE_INFO),
        row<Schema::LogicalDrive>(SM::LogicalDrive::OPERATION_READ_EXPAND_REBUILD_INFO),
        row<Schema::LogicalDrive>(SM::LogicalDrive::OPERATION_DISCOVER_MIRROR_GROUPS),
        row<Schema::LogicalDrive>(SM::LogicalDrive::OPERATION_DISCOVER_PARITY_GROUPS),
        row<Schema::LogicalDrive>(SM::ArrayController::OPERATION_WRITE_DEVICE_BLINK),
        row<Schema::MirrorGroup>(
            SM::MirrorGroup::OPERATION_ASSOCIATION_MIRROR_GROUP_PHYSICAL_DRIVE),
        row<Schema::ParityGroup>(
            SM::ParityGroup::OPERATION_ASSOCIATION_PARITY_GROUP_PHYSICAL_DRIVE),
        row<Schema::StorageVolume>(SM::StorageVolume::OPERATION_ASSOCIATION_STORAGE_VOLUME_DEVICE),
        row<Schema::StorageVolume>(SM::StorageVolume::OPERATION_DISCOVER_DISK_EXTENTS),
    };
    enableRows(rows, sizeof(rows) / sizeof(rows[0]));
}

void enableDiagnosticOperations() {
    if (g_diagnosticEnabled)
        return;
    g_diagnosticEnabled = true;
    registerDiagnosticOperationsOnce();

    const char *diagnosticInfo = DM::ArrayController::OPERATION_READ_DEVICE_DIAGNOSTIC_INFO;
    const char *extraInfo = DM::PhysicalDrive::OPERATION_READ_PHYSICAL_DRIVE_EXTRA_INFO;

    // Not enabled: the link-error read on array controllers and the
    // diagnostic read on external array controllers.
    const EnableRow rows[] = {
        row<Schema::ArrayController>(diagnosticInfo),
        row<Schema::ArrayController>(DM::ArrayController::OPERATION_READ_CONFIGURATION_DATA),
        row<Schema::ArrayController>(DM::ArrayController::OPERATION_READ_DEBUG_LOG),
        row<Schema::ArrayController>(DM::ArrayController::OPERATION_READ_PMS_DATA),
        row<Schema::ArrayController>(DM::ArrayController::OPERATION_WRITE_SET_PMS_STATE),
        row<Schema::ArrayController>(DM::ArrayController::OPERATION_WRITE_RESCAN_PHYSICAL_DEVICES),
        row<Schema::ArrayController>(DM::ArrayController::OPERATION_WRITE_RECOVER_CACHE_MODULE),
        row<Schema::ArrayController>(
            DM::ArrayController::OPERATION_READ_ARRAY_CONTROLLER_MANUFACTURING_DATA),
        row<Schema::HostBusAdapter>(diagnosticInfo),
        row<Schema::StorageEnclosure>(diagnosticInfo),
        row<Schema::DriveCage>(diagnosticInfo),
        row<Schema::Array>(diagnosticInfo),
        row<Schema::LogicalDrive>(diagnosticInfo),
        row<Schema::LogicalDrive>(DM::LogicalDrive::OPERATION_READ_SSD_CACHE_STATS),
        row<Schema::PhysicalDrive>(diagnosticInfo),
        row<Schema::PhysicalDrive>(extraInfo),
        row<Schema::NonZentaArrayPhysicalDrive>(diagnosticInfo),
        row<Schema::NonZentaArrayPhysicalDrive>(extraInfo),
        row<Schema::TapeDrive>(diagnosticInfo),
        row<Schema::SEP>(diagnosticInfo),
        row<Schema::SEP>(DM::SEP::OPERATION_READ_SEP_INFO),
        row<Schema::Expander>(diagnosticInfo),
        row<Schema::PhysicalDrive>(DM::PhysicalDrive::OPERATION_WRITE_FAIL_PHYSICAL_DRIVE),
        row<Schema::Array>(DM::Array::OPERATION_WRITE_REFRESH_LOGICAL_DRIVES),
    };
    enableRows(rows, sizeof(rows) / sizeof(rows[0]));
}
