#ifndef VARDEX_STORAGEMOD_IDENTIFIEDPATHFIELDS_H
#define VARDEX_STORAGEMOD_IDENTIFIEDPATHFIELDS_H

#include "storageidentifiers.h"

#include "boundedreader.h"
#include "device.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemastorageenclosure.h"
#include "sharedptr.h"
#include "transport.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Interface {
namespace StorageMod {
namespace ArrayController {
// Published by the controller information read: connector names come from
// the 8-character fields of the replies, and devices may have several paths.
} // namespace ArrayController
namespace StorageEnclosure {
// The enclosure's box index, in decimal, set by the enclosure discovery.
} // namespace StorageEnclosure
} // namespace StorageMod
} // namespace Interface

// What the enclosure processor and expander discoveries read of the Identify
// Physical Drive reply of one device and publish on it: identity, port, box
// and active path. Every field is read through the reader, and the active
// path number the device reports indexes the per-path fields only when it
// names one of the 8 paths.
namespace IdentifiedPathFields {

namespace Offsets {
const uint32_t VENDOR_ID = 12;         // 8 characters
const uint32_t FIRMWARE_REVISION = 92; // 8 characters
const uint32_t PORT = 112;             // 2 characters
const uint32_t BOX_ON_PORT = 114;      // u8
const uint32_t WWID = 142;             // 8 bytes
const uint32_t BOX_INDEX = 1220;       // u8; 255: in no box
const uint32_t PATHS_PRESENT = 1736;   // u8, bit n for path n
const uint32_t ACTIVE_PATH = 1738;     // u8
const uint32_t PATH_PORTS = 1739;      // 8 x 2 characters
const uint32_t PATH_BOXES = 1755;      // 8 x u8
const uint32_t LONG_PATH_PORTS = 1951; // 8 x 8 characters, NUL-padded
const uint32_t PATH_COUNT = 8;
} // namespace Offsets

const uint8_t NO_BOX = 255;

// The attribute names of one device class.
struct Names {
    const char *vendorId;
    const char *productId;
    const char *firmwareRevision;
    const char *port;
    const char *portUnknown; // value for the port text "??"
    const char *box;
    const char *wwid;
    const char *activePathPort;
    const char *activePathBox;
};

// How one device class reads its fields.
struct Layout {
    uint32_t productIdOffset; // 16 characters
    // Vendor, product and firmware revision up to their first NUL (else at
    // their full widths, NULs included).
    bool textsStopAtNul;
    // The long connector name of the active path is trimmed when it becomes
    // the active path port.
    bool trimLongPathPort;
};

// What the controller above says about its replies.
struct ControllerFacts {
    bool longConnectorNames = false; // for the port
    bool multiPath = false;          // active path published at all
    bool pathLongConnectorNames = false;
};

// The width bytes at offset up to the first NUL, as far as the reply reaches.
std::string textUpToNul(const Common::BoundedReader &reply, size_t offset, size_t width);
// The width bytes at offset whatever they hold, as far as the reply reaches.
std::string wholeText(const Common::BoundedReader &reply, size_t offset, size_t width);

// The active path number; false when the reply lacks it or it names no path
// (8 and above).
bool activePath(const Common::BoundedReader &reply, uint8_t &path);

// The device's box index (byte 1220); NO_BOX when the reply lacks it.
uint8_t boxIndex(const Common::BoundedReader &reply);

// The port text: with long names the trimmed long name of the active path;
// when that is empty (or there is no active path), the short name at 112.
std::string portText(const Common::BoundedReader &reply, bool longConnectorNames);

// Publishes the port, box, identity, WWID and (when the controller supports
// several paths and the active path's bit is set) the active path port and
// box onto the device; empty texts are left out.
void publish(Core::Device &device, const Common::BoundedReader &reply, const Names &names,
             const Layout &layout, const ControllerFacts &facts);

// --- steps the two discoveries share -----------------------------------------------

bool isType(const Core::Device &device, const char *type);

// The verdict of online firmware activation (a pending one blocks too) on
// the nearest array controller at or above the device; available without one.
Core::FilterReturn activationVerdict(const Common::shared_ptr<Core::Device> &device);

// Whether one of the first count numbers is the number.
bool listedHas(const uint16_t *listed, uint8_t count, uint16_t number);

// The devices of the visited parent, from the controller's SCSI transport
// and through its BMIC transport: box index, and the count and numbers a box
// listed (count 0 and no numbers for none).
typedef Core::OperationReturn (*Enumeration)(Core::Device &parent, BMICDevice &bmic,
                                             ConcreteSCSIDevice &scsi, uint8_t &boxIndex,
                                             uint8_t listedCount, const uint16_t *listed);

// The visit of an enclosure below an array controller (owner): fails
// without the owner's BMIC and SCSI transports; otherwise asks Sense Bus
// Parameters for the enclosure's box index and runs the enumeration with
// the box's list (the count at countOffset, the 16 numbers at
// numbersOffset), or with none when the command fails. A count above the 16
// entries of the list reads only the list.
Core::OperationReturn visitEnclosureBox(Schema::StorageEnclosure &enclosure,
                                        const Common::shared_ptr<Core::Device> &owner,
                                        uint32_t countOffset, uint32_t numbersOffset,
                                        Enumeration enumerate);

} // namespace IdentifiedPathFields

#endif
