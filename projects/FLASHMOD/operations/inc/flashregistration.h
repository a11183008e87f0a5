#ifndef VARDEX_FLASHMOD_FLASHREGISTRATION_H
#define VARDEX_FLASHMOD_FLASHREGISTRATION_H

// Both entry points below share one guard, registerDeviceFlashErrorStatus:
// whichever runs first does its work, the other then does nothing. Main
// thread, before any re-enumeration; no lock.
namespace Interface {
namespace FlashMod {

// Binds the module's 7 device types to their classes' operation lists,
// records its 22 rows (21 distinct pairs), none enabled, and puts the
// flash-error status text at the end of the command status table.
void registerOperations();

// Records the controller firmware row alone (array controller, not
// enabled).
void registerControllerFirmwareOperation();

} // namespace FlashMod
} // namespace Interface

// True on the first call in the process, false on every later one. The first
// call adds the flash-error status text for command status 255 with check
// condition, illegal request and additional sense code 0x2C, whatever the
// qualifier.
bool registerDeviceFlashErrorStatus();

#endif
