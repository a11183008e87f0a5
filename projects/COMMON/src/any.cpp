#include "any.h"

#include "safec.h"

#include <cstdint>
#include <cstdio>

namespace Common {

namespace {

// Fits every 64-bit decimal form and its terminator.
const size_t NumberBufferSize = 21;
const size_t DoubleBufferSize = 1078;
const size_t AddressBufferSize = 32;

// Decimal digits written from the end of the buffer backwards, without a
// format, after a '-' when negative: the text "%d", "%u", "%lu" and "%llu"
// give for the value. Zero is "0".
std::string decimalText(unsigned long long magnitude, bool negative) {
    char buffer[NumberBufferSize + 1] = {0};
    size_t at = sizeof(buffer) - 1; // the terminator stays
    do {
        buffer[--at] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0 && at > 1);
    if (negative)
        buffer[--at] = '-';
    return std::string(buffer + at, sizeof(buffer) - 1 - at);
}

std::string unsignedText(unsigned long long value) { return decimalText(value, false); }

} // namespace

std::string AnyTraits<std::string>::toString(const std::string &value) { return value; }
bool AnyTraits<std::string>::equals(const std::string &a, const std::string &b) {
    return a.size() == b.size() && a.compare(b) == 0;
}

std::string AnyTraits<int>::toString(const int &value) {
    // The magnitude is taken in 64 bits, so the most negative int has one too.
    const long long wide = value;
    return decimalText(wide < 0 ? 0ull - static_cast<unsigned long long>(wide)
                                : static_cast<unsigned long long>(wide),
                       wide < 0);
}
bool AnyTraits<int>::equals(const int &a, const int &b) { return a == b; }

std::string AnyTraits<unsigned char>::toString(const unsigned char &value) {
    return unsignedText(value);
}
bool AnyTraits<unsigned char>::equals(const unsigned char &a, const unsigned char &b) {
    return a == b;
}

std::string AnyTraits<unsigned short>::toString(const unsigned short &value) {
    return unsignedText(value);
}
bool AnyTraits<unsigned short>::equals(const unsigned short &a, const unsigned short &b) {
    return a == b;
}

std::string AnyTraits<unsigned int>::toString(const unsigned int &value) {
    return unsignedText(value);
}
bool AnyTraits<unsigned int>::equals(const unsigned int &a, const unsigned int &b) {
    return a == b;
}

std::string AnyTraits<unsigned long>::toString(const unsigned long &value) {
    return unsignedText(value);
}
bool AnyTraits<unsigned long>::equals(const unsigned long &a, const unsigned long &b) {
    return a == b;
}

std::string AnyTraits<unsigned long long>::toString(const unsigned long long &value) {
    return unsignedText(value);
}
bool AnyTraits<unsigned long long>::equals(const unsigned long long &a,
                                           const unsigned long long &b) {
    return a == b;
}

// The C library's bounded snprintf: the Safe C Library's own formatter writes
// large values in an exponent form ("4.294967e+09"), which is not "%f".
std::string AnyTraits<double>::toString(const double &value) {
    char buffer[DoubleBufferSize] = {0};
    std::snprintf(buffer, sizeof(buffer), "%f", value);
    return std::string(buffer);
}
bool AnyTraits<double>::equals(const double &a, const double &b) { return a == b; }

std::string AnyTraits<char *>::toString(char *const &value) {
    return value ? std::string(value) : std::string();
}
bool AnyTraits<char *>::equals(char *const &a, char *const &b) { return a == b; }

std::string AnyTraits<const char *>::toString(const char *const &value) {
    return value ? std::string(value) : std::string();
}
bool AnyTraits<const char *>::equals(const char *const &a, const char *const &b) { return a == b; }

std::string anyAddressText(const void *address) {
    char buffer[AddressBufferSize] = {0};
    sprintf_s(buffer, sizeof(buffer), "%llu",
              static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(address)));
    return std::string(buffer);
}

} // namespace Common
