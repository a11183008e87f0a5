#ifndef VARDEX_STORAGEMOD_DRIVELOCATIONHINT_H
#define VARDEX_STORAGEMOD_DRIVELOCATIONHINT_H

#include "device.h"
#include "sharedptr.h"

#include <string>

namespace Interface {
namespace StorageMod {
namespace PhysicalDrive {
// Where the drive sits relative to the server's memory.
extern const char *ATTR_NAME_LOCATION_HINT;
extern const char *ATTR_VALUE_LOCATION_HINT_NONE;
extern const char *ATTR_VALUE_LOCATION_HINT_CLOSEST_TO_MEMORY;
extern const char *ATTR_VALUE_LOCATION_HINT_FARTHEST_FROM_MEMORY;
// The drive's box and bay numbers, decimal texts.
extern const char *ATTR_NAME_BOX;
extern const char *ATTR_NAME_BAY;
} // namespace PhysicalDrive
} // namespace StorageMod
} // namespace Interface

namespace Operations {

// The controller name of the one model whose box 0 bays 6 and 7 are told
// apart by their place next to the memory.
extern const char *const LOCATION_HINT_CONTROLLER_NAME;

// The location hint of a drive of that controller: bay "6" of box "0" is the
// bay farthest from the memory, bay "7" the closest; every other drive, and
// every drive of another controller, has none. Box and bay are compared as
// whole texts. Reads attributes only; sends nothing.
std::string getDriveLocationHint(const Common::shared_ptr<Core::Device> &controller,
                                 const Core::Device &drive);

} // namespace Operations

#endif
