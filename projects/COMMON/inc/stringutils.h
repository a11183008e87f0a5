#ifndef VARDEX_COMMON_STRINGUTILS_H
#define VARDEX_COMMON_STRINGUTILS_H

#include <cstddef>
#include <string>

// Character sets used by the trimming functions. Exported without a namespace.

// White space as isspace tells it in the C locale, or NUL.
bool IsTrimmable(int c);
// The character '0' only.
bool IsZero(int c);

// Byte buffers to upper-case hex digit text and back, used across the
// system for addresses, identifiers and payload dumps. Exported without a
// namespace.

// Each of the count bytes as "%02X" in address order, the separator between
// two bytes only; empty for a null pointer or a count of 0.
std::string bytesToHexString(const unsigned char *data, std::size_t count,
                             const std::string &separator);
// Byte i of the buffer (i below length and below text length / 2) becomes
// the value of the hex pair at 2i; a trailing odd character is ignored,
// bytes past the converted count keep their values, a null buffer does
// nothing.
void hexStringToBytes(const std::string &text, unsigned char *buffer, std::size_t length);

// The cache read/write ratio percentage moved to the nearest multiple of 5
// (same rule as Common::roundToMultipleOf5).
unsigned char nearestMultipleOf5Percent(unsigned char percent);

// Free text helpers. None keeps state or logs; every function returns a new
// text and leaves its arguments alone. Character classes are those of the C
// locale. No function accepts a null C-string or byte pointer.
namespace Common {

// Space, horizontal tab, line feed and carriage return.
bool isLineWhitespace(int c);

std::string trimLeft(const std::string &text);
std::string trimRight(const std::string &text);
std::string trim(const std::string &text);
std::string trimLeadingZeros(const std::string &text);
// The case mapping of the C locale, which the program never leaves: only
// the letters A to Z and a to z change. Inline, without a library call per
// character; the lowering without a branch, so that a loop over a text
// runs on whole words.
inline char asciiLower(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return static_cast<char>(u + ((static_cast<unsigned char>(u - 'A') < 26) << 5));
}
inline char asciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string toLower(const std::string &text);
std::string toUpper(const std::string &text);

// A byte that is not printable ASCII, outside 32 to 126: the control
// characters (NUL, tab, line feed, carriage return, escape ...), DEL and
// every byte above 0x7F.
inline bool isUnprintableByte(char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte < 32 || byte > 126;
}
// The text up to its first unprintable byte: how a text a device supplied
// is shown in the plain-text renderings, so that it can neither end a line
// (and start one of its own), nor send a control or escape sequence to a
// terminal, nor carry bytes of another encoding. A text that begins with
// such a byte becomes empty.
std::string printablePrefix(const std::string &text);
// The same, appended to out.
void appendPrintablePrefix(const std::string &text, std::string &out);

// Decimal text to an unsigned number of T's width: leading white space, one
// optional '+' or '-', then digits up to the first other character. Overflow
// wraps silently and '-' negates in T's width; no digits give 0.
// Instances: unsigned char, unsigned short, unsigned int, unsigned long.
template <typename T> void parseInteger(T &value, const std::string &text);
template <typename T> T toInteger(const std::string &text);

// Value of one hexadecimal digit (either case), -1 for any other character.
int hexDigitValue(char c);

// Every byte of the value, most significant first, as two upper-case hex
// digits. Instances: unsigned char, unsigned short, unsigned int.
template <typename T> std::string toHexString(const T &value);

// Up to 8 hexadecimal digits (no prefix; text read up to its first NUL).
// Returns 0 when complete, 1 for an empty text and 2 for one longer than 8
// characters (both leave *value alone), 4 at a non-hex character (*value then
// holds the value of the digits to its right).
unsigned char hexStringToUInt32(const std::string &text, unsigned int *value);

// Value of at most the last 2, 4, 8 or 16 hex digits of the text, after
// dropping a leading "0x"/"0X" (text longer than 2) or "x"/"X" (longer than
// 1); reading from the right stops at the first non-hex character.
unsigned char hexToUInt8(const std::string &text);
unsigned short hexToUInt16(const std::string &text);
unsigned int hexToUInt32(const std::string &text);
unsigned long hexToUInt64(const std::string &text);
unsigned char hexStringToUInt8(const std::string &text);
// One byte per pair of hex characters; a final odd character is read alone.
std::string hexTextToBytes(const std::string &text);

// The decimal digit and '.' bytes of a buffer, in order; others dropped.
std::string digitsAndDotsToString(const unsigned char *bytes, unsigned short count);
// "a.b.c.d" into four bytes (the low byte of each field is stored even on
// failure); true only when all four fields were read and each fits in a byte.
bool parseDottedQuad(unsigned char *quad, const std::string &text);
std::string dottedQuadToString(const unsigned char *quad);
// The four bytes of the value in memory order.
std::string intToDottedQuad(int value);
// Six bytes as "XX:XX:XX:XX:XX:XX".
std::string macAddressToString(const unsigned char *mac);

// The byte rounded to the nearest multiple of 5 (remainder 1, 2 down; 3, 4 up).
unsigned char roundToMultipleOf5(const unsigned char *value);
// Index of the first entry in [first, last) equal to text, or last - first.
std::size_t indexOfString(const char *const *first, const char *const *last, const char *text);

// 0 when the first n characters of a and b are equal ignoring case, else 1.
// A text shorter than n takes part with all of its characters, so the two
// are then equal only when their lengths match too.
int caseInsensitiveCompare(const std::string &a, const std::string &b, std::size_t n);
bool caseInsensitiveEquals(const std::string &a, const std::string &b);
bool caseInsensitiveEquals(const std::string &a, const char *b);
bool caseInsensitiveNotEquals(const std::string &a, const std::string &b);
bool caseInsensitiveNotEquals(const std::string &a, const char *b);

// First position p, pos <= p <= size - n, where the n needle characters match
// ignoring case; npos when none.
std::size_t caseInsensitiveFind(const std::string &text, const char *needle, std::size_t pos,
                                std::size_t n);
std::size_t caseInsensitiveFind(const std::string &text, const std::string &needle,
                                std::size_t pos = 0);
std::size_t caseInsensitiveFind(const std::string &text, char needle, std::size_t pos = 0);

// Last matching position not above pos (clamped to the text and lowered so
// the needle fits); npos when none.
std::size_t caseInsensitiveRFind(const std::string &text, const char *needle, std::size_t pos,
                                 std::size_t n);
std::size_t caseInsensitiveRFind(const std::string &text, const std::string &needle,
                                 std::size_t pos = std::string::npos);
std::size_t caseInsensitiveRFind(const std::string &text, const char *needle,
                                 std::size_t pos = std::string::npos);
std::size_t caseInsensitiveRFind(const std::string &text, char needle,
                                 std::size_t pos = std::string::npos);

// Case-sensitive std::string::find of a C string.
std::size_t findCString(const std::string &text, const char *needle, std::size_t start);

// a + b. The forms with a C-string operand cut the result at its first NUL.
std::string concatenate(const std::string &a, const std::string &b);
std::string concatenate(const std::string &a, const char *b);
std::string concatenate(const char *a, const std::string &b);
std::string concatenate(const char *a, const char *b);
// text.substr(pos, n) cut at its first NUL; throws std::out_of_range when pos
// is beyond the text.
std::string substring(const std::string &text, std::size_t pos, std::size_t n = std::string::npos);

} // namespace Common

#endif
