/*
 * Holds the expected class name, operation name, kind and pass flags of the firmware-flash
 * operations as one constant table. The placeholder test hands it to its check beside the rows
 * that the module's own list macro expands to, so a change to an operation on one side has to be
 * matched on the other.
 */
#ifndef VARDEX_TESTS_FLASHMOD_FLASHOPERATIONFACTS_H
#define VARDEX_TESTS_FLASHMOD_FLASHOPERATIONFACTS_H

// The facts every operation class of the firmware-flash module shows:
// operation name, kind and pass flags (RegistrationTest::OperationFact).
#include "STORAGEMOD/operations/registrationtestsupport.h"

#include <vector>

namespace RegistrationTest {

// The table is a function-local static, built on the first call and shared by later ones, so the
// returned reference stays valid.
inline const std::vector<OperationFact> &flashOperationFacts() {
    using namespace FactNames;
    // An operation that serves several device types stands here once, which makes 16 entries
    // against the 22 registration rows. SenseDeferredUpdate is the one READ; ReadNVRAM counts as a
    // WRITE despite its name.
    static const std::vector<OperationFact> facts = {
        {"WriteFlashArrayControllerFirmware", "OPERATION_WRITE_FLASH_ARRAY_CONTROLLER_FIRMWARE",
         WRITE, TOP_DOWN},
        {"WriteFlashNVRAM", "OPERATION_WRITE_FLASH_NVRAM", WRITE, TOP_DOWN},
        {"ReadNVRAM", "OPERATION_READ_NVRAM", WRITE, TOP_DOWN},
        {"WriteFlashFBWC", "OPERATION_WRITE_FLASH_FBWC", WRITE, TOP_DOWN},
        {"WriteFlashSEPFirmware", "OPERATION_WRITE_FLASH_SEP_FIRMWARE", WRITE, TOP_DOWN},
        {"WriteToggleActiveRomImage", "OPERATION_WRITE_TOGGLE_ACTIVE_ROM_IMAGE", WRITE, TOP_DOWN},
        {"WriteSoftResetArrayController", "OPERATION_WRITE_SOFT_RESET_ARRAY_CONTROLLER", WRITE,
         TOP_DOWN},
        {"WriteBackgroundActivity", "OPERATION_WRITE_SET_BACKGROUND_ACTIVITY_STATE", WRITE,
         TOP_DOWN},
        {"WriteFlashSESFirmware", "OPERATION_WRITE_FLASH_SES_FIRMWARE", WRITE, TOP_DOWN},
        {"WriteResetSEP", "OPERATION_WRITE_RESET_SEP", WRITE, TOP_DOWN},
        {"WriteFlashDriveZentaCarrier", "OPERATION_WRITE_FLASH_DRIVE_ZENTA_CARRIER", WRITE,
         TOP_DOWN},
        {"WriteFlashPhysicalDrive", "OPERATION_WRITE_FLASH_PHYSICAL_DRIVE", WRITE, TOP_DOWN},
        {"WriteFlashTapeDrive", "OPERATION_WRITE_FLASH_TAPE_DRIVE", WRITE, TOP_DOWN},
        {"SenseDeferredUpdate", "OPERATION_SENSE_DEFERRED_UPDATE_STATUS", READ, TOP_DOWN},
        {"PhysicalDriveWriteDeferredUpdate", "OPERATION_PHYSICAL_DRIVE_WRITE_DEFERRED_UPDATE",
         WRITE, TOP_DOWN},
        {"WriteFlashBackplanePIC", "OPERATION_WRITE_FLASH_BACKPLANE_PIC", WRITE, TOP_DOWN},
    };
    return facts;
}

} // namespace RegistrationTest

#endif
