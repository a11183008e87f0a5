#include "typeproxy.h"

#include "stringutils.h"

#include <cstring>

namespace {

const char TYPEPROXY_HEX_DIGITS[] = "0123456789ABCDEF";

// Stores the low width bytes of value at p, least significant first.
void storeLittleEndian(unsigned char *p, std::size_t width, uint64_t value) {
    for (std::size_t i = 0; i < width; ++i)
        p[i] = static_cast<unsigned char>(value >> (8 * i));
}

// One number-format token: "0x" and hexadecimal digits, or a decimal number.
uint64_t tokenValue(const std::string &token) {
    if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X'))
        return Common::hexToUInt64(token);
    unsigned long value = 0;
    Common::parseInteger(value, token);
    return value;
}

bool isTokenBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Replaces out with the number format of the byteLen bytes at data, elements
// of width bytes: the text is sized once and its characters written in place.
void writeHexElements(const unsigned char *data, uint64_t byteLen, std::size_t width,
                      std::string &out) {
    const uint64_t count = byteLen / width;
    if (count == 0) {
        out.clear();
        return;
    }
    const std::size_t elementLength = 2 + 2 * width;
    out.resize(static_cast<std::size_t>(count) * (elementLength + 1) - 1);
    char *at = &out[0];
    for (uint64_t element = 0; element < count; ++element) {
        if (element != 0)
            *at++ = ' ';
        *at++ = '0';
        *at++ = 'x';
        const unsigned char *bytes = data + element * width;
        for (std::size_t i = width; i > 0; --i) {
            *at++ = TYPEPROXY_HEX_DIGITS[bytes[i - 1] >> 4];
            *at++ = TYPEPROXY_HEX_DIGITS[bytes[i - 1] & 0xF];
        }
    }
}

} // namespace

TypeProxy::~TypeProxy() {}

template <typename T, bool LittleEndian>
void NumberArrayTypeProxy<T, LittleEndian>::toString(const unsigned char *data, uint64_t &byteLen,
                                                     std::string &out) {
    writeHexElements(data, byteLen, sizeof(T), out);
}

template <typename T, bool LittleEndian>
void NumberArrayTypeProxy<T, LittleEndian>::fromString(unsigned char *data, uint64_t &byteLen,
                                                       const std::string &text) {
    const std::size_t width = sizeof(T);
    const uint64_t count = byteLen / width;
    std::size_t at = 0;
    for (uint64_t element = 0; element < count; ++element) {
        while (at < text.size() && isTokenBlank(text[at]))
            ++at;
        if (at >= text.size())
            return;
        std::size_t end = at;
        while (end < text.size() && !isTokenBlank(text[end]))
            ++end;
        storeLittleEndian(data + element * width, width, tokenValue(text.substr(at, end - at)));
        at = end;
    }
}

template class NumberArrayTypeProxy<unsigned char, true>;
template class NumberArrayTypeProxy<unsigned short, true>;
template class NumberArrayTypeProxy<unsigned int, true>;
template class NumberArrayTypeProxy<int, true>;
template class NumberArrayTypeProxy<unsigned long long, true>;

StringTypeProxy::~StringTypeProxy() {}

void StringTypeProxy::toString(const unsigned char *data, uint64_t &byteLen, std::string &out) {
    out.assign(reinterpret_cast<const char *>(data), static_cast<std::size_t>(byteLen));
}

void StringTypeProxy::fromString(unsigned char *data, uint64_t &byteLen, const std::string &text) {
    if (byteLen == 0)
        return;
    const std::size_t copied = strnlen(text.c_str(), static_cast<std::size_t>(byteLen) - 1);
    std::memcpy(data, text.data(), copied);
    data[copied] = 0;
}

NullTypeProxy::~NullTypeProxy() {}

void NullTypeProxy::toString(const unsigned char *, uint64_t &, std::string &out) { out.clear(); }

void NullTypeProxy::fromString(unsigned char *data, uint64_t &byteLen, const std::string &) {
    std::memset(data, 0, static_cast<std::size_t>(byteLen));
}

HexTypeProxy::~HexTypeProxy() {}

namespace {

template <typename Proxy> void registerCatalogueTypeProxy(const char *typeName) {
    Common::shared_ptr<TypeProxy> proxy(new Proxy(typeName));
    TypeProxyFactory().registerTypeProxy(proxy);
}

} // namespace

void registerCatalogueTypeProxies() {
    registerCatalogueTypeProxy<NumberTypeProxy<unsigned char, true>>("BYTE");
    registerCatalogueTypeProxy<NumberTypeProxy<unsigned short, true>>("WORD");
    registerCatalogueTypeProxy<NumberTypeProxy<unsigned int, true>>("DWORD");
    registerCatalogueTypeProxy<NumberTypeProxy<unsigned long long, true>>("QWORD");
    registerCatalogueTypeProxy<NumberArrayTypeProxy<unsigned char, true>>("BYTE []");
    registerCatalogueTypeProxy<NumberArrayTypeProxy<unsigned short, true>>("WORD []");
    registerCatalogueTypeProxy<NumberArrayTypeProxy<unsigned int, true>>("DWORD []");
    registerCatalogueTypeProxy<NumberArrayTypeProxy<unsigned long long, true>>("QWORD []");
    registerCatalogueTypeProxy<StringTypeProxy>("char");
    registerCatalogueTypeProxy<StringTypeProxy>("char []");
    registerCatalogueTypeProxy<NullTypeProxy>("RESERVED");
    registerCatalogueTypeProxy<NullTypeProxy>("RESERVED []");
}

template <typename T> std::string numberToHexString(const unsigned char *data, uint64_t &byteLen) {
    std::string text;
    writeHexElements(data, byteLen, sizeof(T), text);
    return text;
}

template std::string numberToHexString<unsigned char>(const unsigned char *, uint64_t &);
template std::string numberToHexString<unsigned short>(const unsigned char *, uint64_t &);
template std::string numberToHexString<unsigned int>(const unsigned char *, uint64_t &);
template std::string numberToHexString<int>(const unsigned char *, uint64_t &);
template std::string numberToHexString<unsigned long long>(const unsigned char *, uint64_t &);

// The value is laid out little-endian first, so the text is the value's
// whatever the host's byte order.
template <typename T> std::string valueToHexString(const T *value) {
    unsigned char bytes[sizeof(T)];
    storeLittleEndian(bytes, sizeof(T), static_cast<uint64_t>(*value));
    uint64_t length = sizeof(T);
    return numberToHexString<T>(bytes, length);
}

template std::string valueToHexString<unsigned char>(const unsigned char *);
template std::string valueToHexString<unsigned short>(const unsigned short *);
template std::string valueToHexString<int>(const int *);

template <typename T> void parseDecimal(T *out, const std::string &text) {
    Common::parseInteger(*out, text);
}

template void parseDecimal<unsigned char>(unsigned char *, const std::string &);
