#ifndef VARDEX_COMMON_DEBUGLOG_H
#define VARDEX_COMMON_DEBUGLOG_H

#include "outputstream.h"
#include "sharedptr.h"
#include "synchronization.h"

#include <cstddef>

namespace Common {

// Serialises sink changes and the writing of one entry to all sinks.
extern Synchronization::ProcessMutex DebugLogMutex;

// The system's diagnostic channel: entries tagged with a category mask go to
// every registered sink whose mask shares a bit with it. A facade over
// process-wide state; with no sink every entry point returns before
// formatting or locking.
//
// Category bits: 0x1 general, 0x2 firmware flash, 0x4 re-enumeration,
// 0x8 discovery, 0x10 controller commands, 0x20 SCSI commands and driver
// calls, 0x40 CSMI, 0x100 NVMe, 0x2000 pass-through payload detail.
class DebugLog {
public:
    static void addSink(int mask, const shared_ptr<OutputStream> &stream);
    static void removeAllSinks();
    static bool isEnabled();
    static void suspend();
    static void resume();

    // One entry: "[" stamp "] " when stamp is set, the text, "\n" when newline
    // is set; the stamp is made once, so every sink shows the same time.
    static void write(int mask, const char *text, bool stamp, bool newline);
    // printf-style entry of category 1, formatted into 2048 bytes. A text that
    // does not fit, or a format with "%n", gives an entry with an empty text.
    static void print(const char *format, ...) __attribute__((format(printf, 1, 2)));
    static void printMasked(int mask, const char *format, ...)
        __attribute__((format(printf, 2, 3)));
    // Header, rule and one entry per 16 bytes: offset, hex bytes, characters.
    static void hexDump(int mask, const void *bytes, int length);
};

// Output stream whose bytes become debug-log entries of category 1, taken
// literally (never as a format), each with a stamp and a newline.
class OutputStreamToLog : public OutputStream {
public:
    void write(const char *bytes, const size_t &length) override;
};

} // namespace Common

#endif
