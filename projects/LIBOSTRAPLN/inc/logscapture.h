#ifndef VARDEX_LIBOSTRAPLN_LOGSCAPTURE_H
#define VARDEX_LIBOSTRAPLN_LOGSCAPTURE_H

#include "device.h"

#include <string>

namespace OSTRAPLN_PRIVATE {

// Identifiers the controller logs are read and named with, each text its
// own name: the debug-log operation's argument and results, and the
// controller's serial number. The modules that publish them do not declare
// them yet.
namespace LogIds {
extern const char *const ATTR_NAME_LOG_TYPE;
extern const char *const ATTR_VALUE_LOG_TYPE_PAL_SHIM_LOG;
extern const char *const ATTR_NAME_DEBUG_LOG_SIZE;
extern const char *const ATTR_NAME_DEBUG_LOG_TEXT;
extern const char *const ATTR_NAME_CONTROLLER_SERIAL_NUMBER;
} // namespace LogIds

// The text with every "/" and "\" turned into "_", and every "." that
// follows a "." too, so that a text taken from a device stays one plain
// name inside an archive or a folder (no separator, no "..").
std::string plainNameText(const std::string &text);

// A controller's part of its log names: "slot_" + its slot text unless the
// slot is absent or unknown, else "sn_" + its serial number when it has one,
// else empty; made plain (plainNameText).
std::string controllerLogTag(Core::Device &controller);

} // namespace OSTRAPLN_PRIVATE

#endif
