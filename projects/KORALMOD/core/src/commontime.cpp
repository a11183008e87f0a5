#include "commontime.h"

#include "timeseam.h"

#include <cstdio>
#include <cstring>

namespace Common {

time::time() : value(now()) { convert(); }

time::time(std::time_t when) : value(when) { convert(); }

void time::convert() {
    std::memset(&tm, 0, sizeof(tm));
    // Through the clock seam, whose real conversion is reentrant: events are
    // stamped on poller threads.
    struct tm local;
    std::memset(&local, 0, sizeof(local));
    if (localTime(value, local))
        tm = local;
}

std::string time::toString() const {
    char buffer[24] = {0};
    // The year is widened so that a far-future tm_year cannot overflow; for
    // every year that fits an int the text is that of "%04d".
    long long year = static_cast<long long>(tm.tm_year) + 1900;
    int written = std::snprintf(buffer, sizeof(buffer), "%04lld:%02d:%02d:%02d:%02d:%02d", year,
                                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    if (written < 0)
        return std::string();
    return std::string(buffer);
}

} // namespace Common
