/*
 * Parses text as a double, then narrows it to float; text without a leading number gives 0.
 */
#include "stringtofloat.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>

float stringToFloat(const std::string &text) {
    const double value = std::strtod(text.c_str(), nullptr);
    if (std::isfinite(value)) {
        // Casting a finite double beyond float's range is undefined, so 1e39 becomes infinity
        // here.
        if (value > FLT_MAX)
            return std::numeric_limits<float>::infinity();
        if (value < -FLT_MAX)
            return -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}
