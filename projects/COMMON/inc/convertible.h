#ifndef VARDEX_COMMON_CONVERTIBLE_H
#define VARDEX_COMMON_CONVERTIBLE_H

#include <string>

namespace Common {

// Base of every value that has a text form. Only a few classes override
// toString; for the rest the text form is empty.
class Convertible {
public:
    virtual ~Convertible() {}
    virtual std::string toString() const { return std::string(); }
};

} // namespace Common

#endif
