#ifndef VARDEX_STORAGEMOD_REPLYTEXT_H
#define VARDEX_STORAGEMOD_REPLYTEXT_H

#include "boundedreader.h"

#include <cstddef>
#include <string>

// A fixed-width character member of a controller reply: its characters up to
// the first zero byte, blanks kept. The part of the member that lies outside
// the reply is not read.
inline std::string replyText(const Common::BoundedReader &reply, size_t offset, size_t width) {
    std::string text;
    uint8_t c = 0;
    for (size_t i = 0; i < width && reply.u8(offset + i, c) && c != 0; ++i)
        text.push_back(char(c));
    return text;
}

#endif
