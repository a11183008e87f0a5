/*
 * Registers an in-memory stream as a debug log sink on construction and splits its text into lines
 * on request. Each query reads the whole buffer afresh, so entries logged between two calls show
 * up in the second.
 */
#ifndef VARDEX_TESTS_LOGCAPTURE_H
#define VARDEX_TESTS_LOGCAPTURE_H

#include "debuglog.h"
#include "outputstream.h"
#include "sharedptr.h"

#include <string>
#include <vector>

namespace TestUtil {

// Captures the debug log's entries of a category mask while it lives; lines()
// gives them without their "[YYYY-MM-DD HH:MM:SS] " stamps.
class LogCapture {
public:
    explicit LogCapture(int mask) : m_buffer(new Common::OutputStreamToBuffer()) {
        Common::DebugLog::addSink(mask, Common::shared_ptr<Common::OutputStream>(m_buffer));
    }
    // Drops all sinks, not just this one, so a capture that ends also ends any other still alive.
    ~LogCapture() { Common::DebugLog::removeAllSinks(); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    std::vector<std::string> lines() {
        std::vector<std::string> out;
        std::string text = m_buffer->getBuffer();
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(start, end - start);
            // The stamp is 22 characters: brackets at 0 and 20, 19 between them, then a space.
            // Lines without it, such as an entry's continuation, stay whole.
            if (line.size() >= 22 && line[0] == '[' && line[20] == ']')
                line = line.substr(22);
            out.push_back(line);
            start = end + 1;
        }
        return out;
    }

    bool contains(const std::string &line) {
        for (const std::string &l : lines())
            if (l == line)
                return true;
        return false;
    }

private:
    Common::shared_ptr<Common::OutputStreamToBuffer> m_buffer;
};

} // namespace TestUtil

#endif
