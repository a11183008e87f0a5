/*
 * Sends log lines to a list of output streams, each registered with a bit mask that selects the
 * messages it receives. The printing calls format into a fixed buffer and pass the text to write,
 * which holds the mutex while it goes through the list. Every entry point that logs first makes a
 * cheap test without the lock, so logging costs little while there is no sink or the log is
 * suspended. A hex dump and a stream adapter build on the same write.
 */
#include "debuglog.h"

#include "checked.h"
#include "list.h"
#include "pair.h"
#include "safec.h"
#include "timeseam.h"

#include <atomic>
#include <cctype>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <string>

namespace Common {

// Defined before the sink list, so that at exit the list (and every stream
// whose last owner is the log) goes first and the mutex after it.
Synchronization::ProcessMutex DebugLogMutex;

namespace {

// The mask, and a shared share in the stream: a registered stream lives at least as long as its
// entry.
typedef pair<int, shared_ptr<OutputStream>> Sink;

list<Sink> sinks;
std::atomic<bool> suspended(false);

// Formatted text may have 2047 characters, one place being kept for the terminator.
const size_t FormatBufferSize = 2048;
const size_t DumpBufferSize = 1024;

// The lock-free test every entry point makes first: suspended, no sentinel
// yet, or no sink.
bool inactive() {
    // Relaxed order is enough, as the flag guards no other data. A thread may still log briefly
    // after another has called suspend.
    if (suspended.load(std::memory_order_relaxed) || !sinks.headAllocated())
        return true;
    return sinks.begin() == sinks.end();
}

void formatAndWrite(int mask, const char *format, va_list arguments) {
    char buffer[FormatBufferSize];
    std::memset(buffer, 0, sizeof(buffer));
    // Comes before the formatting because the library reports a violated constraint to the
    // installed handler.
    ensureConstraintHandler();
    // Overflow and "%n" are refused by the library, which leaves the text empty.
    if (vsprintf_s(buffer, FormatBufferSize, format, arguments) < 0)
        buffer[0] = '\0';
    DebugLog::write(mask, buffer, true, true);
}

} // namespace

// Nothing looks for duplicates: a stream added twice gets a matching text twice.
void DebugLog::addSink(int mask, const shared_ptr<OutputStream> &stream) {
    Synchronization::ScopedMutexLock<Synchronization::ProcessMutex> lock(DebugLogMutex);
    sinks.push_back(Sink(mask, stream));
}

// Releases the log's share in each stream. A stream with no other owner is destroyed here, while
// the mutex is held.
void DebugLog::removeAllSinks() {
    Synchronization::ScopedMutexLock<Synchronization::ProcessMutex> lock(DebugLogMutex);
    sinks.clear();
}

bool DebugLog::isEnabled() { return !inactive(); }

void DebugLog::suspend() { suspended.store(true, std::memory_order_relaxed); }

void DebugLog::resume() { suspended.store(false, std::memory_order_relaxed); }

// The lock is held over the whole walk, so the stamp, text and newline of one message stay
// together in each stream.
void DebugLog::write(int mask, const char *text, bool stamp, bool newline) {
    if (inactive())
        return;
    if (text == nullptr)
        text = "";
    Synchronization::ScopedMutexLock<Synchronization::ProcessMutex> lock(DebugLogMutex);
    // Stays empty when the local time is not available; the line then begins with empty brackets.
    char when[90] = {0};
    if (stamp) {
        struct tm local;
        if (localNow(local))
            strftime(when, sizeof(when), "%Y-%m-%d %H:%M:%S", &local);
    }
    const size_t whenLength = std::strlen(when);
    const size_t textLength = std::strlen(text);
    for (list<Sink>::iterator it = sinks.begin(); it != sinks.end(); ++it) {
        // One common bit is enough: a sink with mask 6 receives messages of mask 2 or 4, but not
        // of mask 1. A message with mask 0 reaches no sink.
        if ((it->first & mask) == 0)
            continue;
        OutputStream *stream = it->second.get();
        if (stream == nullptr)
            continue;
        if (stamp) {
            stream->write("[", 1);
            stream->write(when, whenLength);
            stream->write("] ", 2);
        }
        stream->write(text, textLength);
        if (newline)
            stream->write("\n", 1);
    }
}

void DebugLog::print(const char *format, ...) {
    if (inactive())
        return;
    va_list arguments;
    va_start(arguments, format);
    // Plain prints belong to mask bit 1.
    formatAndWrite(1, format, arguments);
    va_end(arguments);
}

void DebugLog::printMasked(int mask, const char *format, ...) {
    if (inactive())
        return;
    va_list arguments;
    va_start(arguments, format);
    formatAndWrite(mask, format, arguments);
    va_end(arguments);
}

// Writes rows of 16 bytes, each with its offset, the hex values and the characters. The two
// heading lines appear even when there is nothing to dump.
void DebugLog::hexDump(int mask, const void *bytes, int length) {
    if (inactive())
        return;
    write(mask, "      00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 0123456789ABCDEF", true,
          true);
    write(mask, "      ----------------------------------------------------------------", true,
          true);
    if (length <= 0 || bytes == nullptr)
        return;
    static const char padding[] = "                                                ";
    static_assert(sizeof(padding) == 49, "48 spaces after the hex bytes");
    const unsigned char *data = static_cast<const unsigned char *>(bytes);
    char hex[DumpBufferSize] = {0};
    char characters[DumpBufferSize] = {0};
    char line[DumpBufferSize] = {0};
    for (int i = 0; i < length; ++i) {
        char piece[16] = {0};
        // Each row starts with its offset in hex: byte 16 gives 010. A full row takes 6 + 48 + 48
        // + 16 = 118 characters, well within the buffers.
        if (i % 16 == 0) {
            sprintf_s(piece, sizeof(piece), " %03X  ", static_cast<unsigned int>(i));
            checkedStrcat(hex, DumpBufferSize, piece);
        }
        sprintf_s(piece, sizeof(piece), "%02X ", static_cast<unsigned int>(data[i]));
        checkedStrcat(hex, DumpBufferSize, piece);
        // isprint needs a value in the range of unsigned char, which the type of data ensures.
        // Other bytes appear as a dot.
        const char shown[2] = {std::isprint(data[i]) ? static_cast<char>(data[i]) : '.', '\0'};
        checkedStrcat(characters, DumpBufferSize, shown);
        // Also ends the last, shorter row: 20 bytes are written out after i = 15 and after i = 19.
        if ((i + 1) % 16 == 0 || i + 1 == length) {
            checkedStrcat(hex, DumpBufferSize, padding);
            checkedStrcpy(line, DumpBufferSize, hex);
            checkedStrcat(line, DumpBufferSize, characters);
            // Each row is a message of its own, so lines from other threads can come between the
            // rows.
            write(mask, line, true, true);
            std::memset(hex, 0, sizeof(hex));
            std::memset(characters, 0, sizeof(characters));
            std::memset(line, 0, sizeof(line));
        }
    }
}

void OutputStreamToLog::write(const char *bytes, const size_t &length) {
    if (inactive())
        return;
    // The bytes need not be terminated, so they are copied into a string first. Each call becomes
    // one stamped line of mask 1, and text behind a zero byte is left out, as the log measures it
    // with strlen.
    std::string text;
    if (bytes != nullptr)
        text.assign(bytes, length);
    DebugLog::write(1, text.c_str(), true, true);
}

} // namespace Common
