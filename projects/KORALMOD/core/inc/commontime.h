#ifndef VARDEX_KORALMOD_COMMONTIME_H
#define VARDEX_KORALMOD_COMMONTIME_H

#include <ctime>
#include <string>

#include "convertible.h"

namespace Common {

// A local date and time, read from the installed clock (timeseam.h) when the
// object is made.
// Its text is "YYYY:MM:DD:hh:mm:ss" (colons throughout, the date fields
// included); it stamps device events and controller requests.
class time : public Convertible {
public:
    // Now.
    time();
    // The given calendar time; used where a fixed moment is needed.
    explicit time(std::time_t value);
    ~time() override {}

    // "%04d:%02d:%02d:%02d:%02d:%02d" of year, month, day, hour, minute and
    // second. When the local-time conversion failed the broken-down time is
    // all zero and the text reads 1900:01:00:00:00:00.
    std::string toString() const override;

    // Calendar time in whole seconds.
    std::time_t value;
    // Broken-down local time of value; all zero when the conversion failed.
    struct tm tm;

private:
    void convert();
};

} // namespace Common

#endif
