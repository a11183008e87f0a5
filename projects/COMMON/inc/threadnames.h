#ifndef VARDEX_COMMON_THREADNAMES_H
#define VARDEX_COMMON_THREADNAMES_H

// The names the tool's threads give themselves as they start (threads.h),
// one for each kind of thread: what `ps -L` and /proc/<pid>/task/<tid>/comm
// show, and how a test finds a thread of a kind. At most 15 characters each
// (what a thread's name holds).
namespace Common {
namespace ThreadNames {

// A report's walk of the tree (the library's report thread).
inline constexpr char REPORT[] = "vardex-report";
// The report's documents, written beside the walk.
inline constexpr char DOCUMENTS[] = "vardex-docs";
// A document's deflating, beside its writer.
inline constexpr char DEFLATE[] = "vardex-deflate";
// A rendered archive member's deflating, beside its rendering.
inline constexpr char MEMBER[] = "vardex-member";
// A controller's console, polled for the library's console capture.
inline constexpr char CONSOLE[] = "vardex-console";
// A controller's console events, polled for the command layer.
inline constexpr char CONSOLE_EVENTS[] = "vardex-events";
// A device's change events, polled for its subscribers.
inline constexpr char EVENT_POLLER[] = "vardex-poller";
// One enclosure processor's firmware download.
inline constexpr char SEP_FLASH[] = "vardex-sepflash";

static_assert(sizeof REPORT <= 16 && sizeof DOCUMENTS <= 16 && sizeof DEFLATE <= 16 &&
                  sizeof MEMBER <= 16 && sizeof CONSOLE <= 16 && sizeof CONSOLE_EVENTS <= 16 &&
                  sizeof EVENT_POLLER <= 16 && sizeof SEP_FLASH <= 16,
              "a thread's name holds 15 characters");

} // namespace ThreadNames
} // namespace Common

#endif
