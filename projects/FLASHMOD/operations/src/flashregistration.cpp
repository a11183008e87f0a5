#include "flashregistration.h"

#include "commandstatus.h"
#include "flashplaceholders.h"
#include "interfaceflashmod.h"
#include "readNVRAM.h"
#include "sensePDdeferredupdatestatus.h"
#include "storagedevicetypes.h"
#include "writebackgroundactivity.h"
#include "writeflashFBWCfirmware.h"
#include "writeflasharraycontrollerfirmware.h"
#include "writeflashbackplaneNVRAM.h"
#include "writeflashbackplanePIC.h"
#include "writeflashdrivezentacarrier.h"
#include "writeflashphysicaldrive.h"
#include "writeflashsepfirmware.h"
#include "writeflashsesfirmware.h"
#include "writeflashtapedrive.h"
#include "writephysicaldrivewritedeferredupdate.h"
#include "writeresetsep.h"
#include "writesoftresetarraycontroller.h"
#include "writetoggleactiveromimage.h"

namespace {

bool g_flashErrorStatusRegistered = false;

const bool OFF = false;

// Command status 255 exactly (not the table's any-value 0xFFFF), check
// condition, illegal request, command sequence error, any qualifier.
const uint16_t FLASH_ERROR_COMMAND_STATUS = 0x00FF;

void addFlashErrorStatus() {
    SCSIStatus::addStatusMapping(
        FLASH_ERROR_COMMAND_STATUS, 0x02, 0x05, 0x2C, SCSIStatus::ANY,
        Interface::FlashMod::OperationReturn::ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR);
}

OperationRegistrationRow controllerFirmwareRow() {
    return registrationRow<Schema::ArrayController, Operations::WriteFlashArrayControllerFirmware>(
        OFF);
}

} // namespace

bool registerDeviceFlashErrorStatus() {
    if (g_flashErrorStatusRegistered)
        return false;
    g_flashErrorStatusRegistered = true;
    addFlashErrorStatus();
    return true;
}

namespace Interface {
namespace FlashMod {

void registerOperations() {
    if (!registerDeviceFlashErrorStatus())
        return;

    using namespace Operations;

    // Row 14 repeats row 11; the repeated pair changes nothing.
    const OperationRegistrationRow rows[] = {
        controllerFirmwareRow(),
        registrationRow<Schema::ArrayController, WriteFlashNVRAM>(OFF),
        registrationRow<Schema::ArrayController, ReadNVRAM>(OFF),
        registrationRow<Schema::ArrayController, WriteFlashFBWC>(OFF),
        registrationRow<Schema::ArrayController, WriteFlashSEPFirmware>(OFF),
        registrationRow<Schema::ArrayController, WriteToggleActiveRomImage>(OFF),
        registrationRow<Schema::ArrayController, WriteSoftResetArrayController>(OFF),
        registrationRow<Schema::ArrayController, WriteBackgroundActivity>(OFF),
        registrationRow<Schema::HostBusAdapter, WriteFlashSEPFirmware>(OFF),
        registrationRow<Schema::SEP, WriteFlashSEPFirmware>(OFF),
        registrationRow<Schema::SEP, WriteFlashSESFirmware>(OFF),
        registrationRow<Schema::SEP, WriteResetSEP>(OFF),
        registrationRow<Schema::SEP, WriteBackgroundActivity>(OFF),
        registrationRow<Schema::SEP, WriteFlashSESFirmware>(OFF),
        registrationRow<Schema::PhysicalDrive, WriteFlashDriveZentaCarrier>(OFF),
        registrationRow<Schema::PhysicalDrive, WriteFlashPhysicalDrive>(OFF),
        registrationRow<Schema::TapeDrive, WriteFlashTapeDrive>(OFF),
        registrationRow<Schema::PhysicalDrive, SenseDeferredUpdate>(OFF),
        registrationRow<Schema::PhysicalDrive, PhysicalDriveWriteDeferredUpdate>(OFF),
        registrationRow<Schema::NonZentaArrayPhysicalDrive, WriteFlashPhysicalDrive>(OFF),
        registrationRow<Schema::NonZentaArrayPhysicalDrive, WriteBackgroundActivity>(OFF),
        registrationRow<Schema::StorageEnclosure, WriteFlashBackplanePIC>(OFF),
    };
    registerOperationRows(rows, sizeof(rows) / sizeof(rows[0]));

    // Once more, so that the one flash-error row ends the table.
    addFlashErrorStatus();
}

void registerControllerFirmwareOperation() {
    if (!registerDeviceFlashErrorStatus())
        return;
    OperationRegistrationRow row = controllerFirmwareRow();
    registerOperationRows(&row, 1);
}

} // namespace FlashMod
} // namespace Interface
