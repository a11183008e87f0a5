#ifndef VARDEX_FLASHMOD_FIRMWAREDOWNLOAD_H
#define VARDEX_FLASHMOD_FIRMWAREDOWNLOAD_H

// What the drive, tape and SES firmware downloads share: reading their
// numeric arguments, the largest WRITE BUFFER a device's path carries, the
// argument classes of their descriptions, and the order of the commands a
// download mode sends.
//
// The downloads read the caller's image in place (it is never copied), so
// every check that can refuse a request runs before the first command: a
// request is refused whole or sent as asked.

#include "capability.h"
#include "device.h"
#include "deviceoperation.h"
#include "operationreturn.h"
#include "scsicmds.h"
#include "sharedptr.h"

#include <cstddef>
#include <cstdint>

namespace FirmwareDownload {

// The WRITE BUFFER modes (and DOWNLOAD MICROCODE subcommands) every
// download knows by number: the deferred download, its activation, and this
// library's combined value, a deferred download followed, when it
// succeeded, by the activation.
const int DEFERRED_MODE = 0x0E;
const int ACTIVATE_MODE = 0x0F;
const int COMBINED_MODE = 0xEF;

// The largest command of the drivers whose pass-through carries less.
const uint32_t SMALL_PATH_TRANSFER = 0x3F000;
// The largest parameter list length of a WRITE BUFFER.
const uint32_t WRITE_BUFFER_TRANSFER = 0xFFFFFF;

// --- arguments -------------------------------------------------------------------------
//
// Each reader takes the argument's fallback when it is not set (and when it
// refuses the text). A text is read as decimal digits after leading white
// space, up to the first other character. A sign, a value above the
// argument's range, and (where said) a text without digits are
// ATTR_VALUE_STATUS_ARGUMENT_INVALID naming the argument: "271" is no mode,
// never the 15 it would wrap to, and "-1" no size, never the 4 GiB it would
// wrap to.

// A mode, subcommand or buffer id: 0 to 255; a text without digits reads 0.
bool byteArgument(const Core::DeviceOperation &operation, const char *name, uint8_t fallback,
                  uint8_t &value, Core::OperationReturn &result);
// A number from 0 to maximum; a text without digits reads 0.
bool numberArgument(const Core::DeviceOperation &operation, const char *name, uint32_t maximum,
                    uint32_t fallback, uint32_t &value, Core::OperationReturn &result);
// The bytes per command of a download in pieces: at least one, so a text
// without digits is refused too.
bool transferSizeArgument(const Core::DeviceOperation &operation, const char *name,
                          uint32_t fallback, uint32_t &size, Core::OperationReturn &result);

// The caller's image. Both arguments must be set (else
// ATTR_VALUE_STATUS_ARGUMENT_MISSING naming the last one missing; the caller
// checks that first), the address must not be 0 and the size reads as
// numberArgument does.
struct Image {
    unsigned char *data = nullptr;
    uint32_t size = 0;
};
bool imageArguments(const Core::DeviceOperation &operation, const char *addressName,
                    const char *sizeName, Image &image, Core::OperationReturn &result);

// --- argument descriptions ------------------------------------------------------------

// The largest WRITE BUFFER the device's path takes: SMALL_PATH_TRANSFER below
// an array controller (or a failed one) whose driver is "archba.sys" or
// "aacraid", WRITE_BUFFER_TRANSFER otherwise and without one.
uint32_t maxTransferSize(const Common::shared_ptr<Core::Device> &device);

// The open numeric argument of the bytes per command: at most maximum, one
// value, fallback, marked default and current.
Common::shared_ptr<Core::Capability> transferSizeClass(const char *name, uint32_t maximum,
                                                       uint32_t fallback);
// An open numeric argument with one empty value, neither default nor current.
Common::shared_ptr<Core::Capability> emptyValueArgument(const char *name);
// The image arguments so; the size at most maximum.
Common::shared_ptr<Core::Capability> bufferAddressClass();
Common::shared_ptr<Core::Capability> bufferSizeClass(uint32_t maximum);
// The open buffer id argument: at most 255, the value 0 default and current.
Common::shared_ptr<Core::Capability> bufferIdClass(const char *name);
// A closed list of values of one byte.
Common::shared_ptr<Core::Capability> byteListClass(const char *name, const char *instanceType);
Common::shared_ptr<Core::Capability> byteValue(uint8_t value, bool marked = false);

// --- the commands of a mode -------------------------------------------------------------

// How a mode sends the image: not at all (the mode is not accepted), in one
// command, in pieces of the transfer size, or as the combined value.
enum Transfer { NOT_ACCEPTED, WHOLE, PIECES, COMBINED };

struct ModeTransfer {
    int mode;
    Transfer transfer;
};
Transfer transferOf(const ModeTransfer *modes, size_t count, int mode);

// The sending step of one download: builds the command of the mode over the
// data (data null and size 0 for an activation) and executes it, publishing
// a failure into the result (sendCommand below); afterDeferred runs after
// the deferred download of the combined value, before its activation is
// decided.
class Steps {
public:
    virtual ~Steps() {}
    virtual void send(int mode, unsigned char *data, uint32_t size, uint32_t chunk) = 0;
    virtual void afterDeferred() {}
};

// Sends what the transfer asks for: the whole image in one command; its
// pieces (an empty image sends nothing); the combined value's deferred
// download in pieces and, only when the result is still a success, the
// activation without data, after the activation line (none when null) is
// logged. Under the combined value an empty image sends no piece: with
// emptyRefusedAs set it is refused as ATTR_VALUE_STATUS_ARGUMENT_INVALID
// naming that argument, so that no activation follows; with it null the
// activation goes out alone. A mode not accepted is
// ATTR_VALUE_STATUS_ARGUMENT_INVALID without a name.
void sendDownload(Transfer transfer, int mode, const Image &image, uint32_t chunk,
                  const char *emptyRefusedAs, const char *activationLine, Steps &steps,
                  Core::OperationReturn &result);

// Whether the download command can go out while the result is still a
// success. A download the command would refuse without sending anything (a
// piece beyond its fields, or an ATA length that is no whole number of
// blocks) is ATTR_VALUE_STATUS_ARGUMENT_INVALID naming sizeName instead.
bool sendable(const ScsiCommand &command, const char *sizeName, Core::OperationReturn &result);
// sendable, then the command executed on the transport with a failure
// published into the result.
void sendCommand(ScsiCommand &command, SCSIDevice &transport, const char *sizeName,
                 Core::OperationReturn &result);

// The debug-log line of "Flash succeeded" or "Flash failed", by the result.
void logOutcome(const Core::OperationReturn &result);

} // namespace FirmwareDownload

#endif
