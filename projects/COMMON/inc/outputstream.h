#ifndef VARDEX_COMMON_OUTPUTSTREAM_H
#define VARDEX_COMMON_OUTPUTSTREAM_H

#include <cstddef>

namespace Common {

// Abstract byte sink: report files, memory buffers, the console, the debug log.
class OutputStream {
public:
    virtual ~OutputStream() {}
    // Writes exactly length bytes.
    virtual void write(const char *bytes, const size_t &length) = 0;
};

} // namespace Common

#endif
