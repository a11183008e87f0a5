#ifndef VARDEX_LIBOSTRAPLN_OSTRAPERSONALITY_H
#define VARDEX_LIBOSTRAPLN_OSTRAPERSONALITY_H

#include "device.h"
#include "sharedptr.h"

#include <string>

// The shared front-end services of device names: the owning-controller
// lookups, and the display-name builders (the report's name of a
// controller, an array, a logical drive, a physical or tape drive, an
// enclosure processor and a storage enclosure). Each reads only attributes
// and parent links, keeps no state and changes nothing. The builders are
// rows of the placeholder list in ostraplnplaceholders.h: until they are
// written each answers the device's type identifier (empty for no device).
namespace OSTRAPERSONALITY {

// The device itself when it carries the controller name, else its nearest
// ancestor that does, else the topmost device of its tree. The device must
// not be null.
Common::shared_ptr<Core::Device> findControllerAncestor(Common::shared_ptr<Core::Device> device);
// True when the owning controller's vendor id, trimmed, is "Norvik" or
// "Varnis" exactly (case-sensitive); false for a null device.
bool isOwnVendorController(Common::shared_ptr<Core::Device> device);

// An array controller or a failed array controller.
std::string getControllerDisplayName(Common::shared_ptr<Core::Device> device);
std::string getArrayDisplayName(Common::shared_ptr<Core::Device> device);
std::string getLogicalDriveDisplayName(Common::shared_ptr<Core::Device> device);
// A physical drive or a tape drive of an array controller.
std::string getPhysicalDriveDisplayName(Common::shared_ptr<Core::Device> device);
std::string getSEPDisplayName(Common::shared_ptr<Core::Device> device);
std::string getStorageEnclosureDisplayName(Common::shared_ptr<Core::Device> device);

} // namespace OSTRAPERSONALITY

#endif
