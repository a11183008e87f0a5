#ifndef VARDEX_LIBOSTRAPLN_OSTRAPERSONALITY_H
#define VARDEX_LIBOSTRAPLN_OSTRAPERSONALITY_H

#include "device.h"
#include "sharedptr.h"

#include <string>

// The display-name builders of the shared front-end services: the report's
// name of a controller, an array, a logical drive, a physical or tape drive,
// an enclosure processor and a storage enclosure. Each reads only the
// device's attributes, keeps no state and changes nothing. They are rows of
// the placeholder list in ostraplnplaceholders.h: until they are written
// each answers the device's type identifier (empty for no device).
namespace OSTRAPERSONALITY {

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
