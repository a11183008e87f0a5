#ifndef VARDEX_COMMANDMOD_TYPEPROXY_H
#define VARDEX_COMMANDMOD_TYPEPROXY_H

#include "list.h"
#include "sharedptr.h"

#include <cstdint>
#include <string>

// Type proxies: the objects that show the bytes of a controller structure
// member as text, by the member's type text ("DWORD", "BYTE []", "char []",
// "RESERVED"), and read such a text back into the bytes. The structure proxy
// (structureproxy.h) looks a member's proxy up in TypeProxyFactory by the
// member's type text; the device-diagnostic operation registers the twelve
// proxies of the catalogue's member types once per process.
//
// Number format: each element of w bytes (the element type's size) as "0x"
// and its 2w upper-case hexadecimal digits, most significant byte first,
// the element read little-endian as the controller sends it (the bytes are
// never in host order here, so nothing is swapped); elements separated by
// one blank; bytes past the last whole element are not shown.

class TypeProxy {
public:
    explicit TypeProxy(const std::string &typeName) : m_typeName(typeName) {}
    virtual ~TypeProxy();
    // Replaces out with the text of the byteLen bytes at data.
    virtual void toString(const unsigned char *data, uint64_t &byteLen, std::string &out) = 0;
    // Fills the byteLen bytes at data from text.
    virtual void fromString(unsigned char *data, uint64_t &byteLen, const std::string &text) = 0;

    const std::string &typeName() const { return m_typeName; }

private:
    std::string m_typeName;
};

// Numbers of element type T in the number format. fromString reads one
// blank-separated token per element in element order, leading blanks
// skipped: "0x" (either case of the x) and hexadecimal digits (the low 2w
// digits count), or a decimal number (white space, an optional sign, digits;
// wrapping in T's width; no digits read as 0). Elements without a token keep
// their bytes. Every text toString gives reads back to the bytes it came from.
template <typename T, bool LittleEndian> class NumberArrayTypeProxy : public TypeProxy {
public:
    explicit NumberArrayTypeProxy(const std::string &typeName) : TypeProxy(typeName) {}
    ~NumberArrayTypeProxy() override {}
    void toString(const unsigned char *data, uint64_t &byteLen, std::string &out) override;
    void fromString(unsigned char *data, uint64_t &byteLen, const std::string &text) override;
};

// A single number: the same format as the array of the same element type.
template <typename T, bool LittleEndian>
class NumberTypeProxy : public NumberArrayTypeProxy<T, LittleEndian> {
public:
    explicit NumberTypeProxy(const std::string &typeName)
        : NumberArrayTypeProxy<T, LittleEndian>(typeName) {}
    ~NumberTypeProxy() override {}
};

// Characters: every byte as it stands (NUL bytes included, nothing trimmed);
// fromString copies at most byteLen - 1 characters of the text and a NUL.
class StringTypeProxy : public TypeProxy {
public:
    explicit StringTypeProxy(const std::string &typeName) : TypeProxy(typeName) {}
    ~StringTypeProxy() override;
    void toString(const unsigned char *data, uint64_t &byteLen, std::string &out) override;
    void fromString(unsigned char *data, uint64_t &byteLen, const std::string &text) override;
};

// Reserved bytes: the empty text; fromString zero-fills.
class NullTypeProxy : public TypeProxy {
public:
    explicit NullTypeProxy(const std::string &typeName) : TypeProxy(typeName) {}
    ~NullTypeProxy() override;
    void toString(const unsigned char *data, uint64_t &byteLen, std::string &out) override;
    void fromString(unsigned char *data, uint64_t &byteLen, const std::string &text) override;
};

// Bytes one by one, for a member whose type has no proxy; never registered.
class HexTypeProxy : public NumberArrayTypeProxy<unsigned char, true> {
public:
    explicit HexTypeProxy(const std::string &typeName)
        : NumberArrayTypeProxy<unsigned char, true>(typeName) {}
    ~HexTypeProxy() override;
};

// The process-wide registry of proxies, in registration order. Objects hold
// nothing: make one on the stack. No lock: it is filled once, before any
// structure is shown, and only read afterwards.
class TypeProxyFactory {
public:
    // The first registered proxy whose type text equals typeName exactly;
    // a null pointer when there is none.
    Common::shared_ptr<TypeProxy> getTypeProxy(const std::string &typeName);
    // Appends the proxy unless one of the same type text is registered (the
    // first one stays).
    void registerTypeProxy(Common::shared_ptr<TypeProxy> &proxy);

    static Common::list<Common::shared_ptr<TypeProxy>> m_typeProxyList;
};

// Registers, in this order, the proxies of the catalogue's member types:
// "BYTE", "WORD", "DWORD", "QWORD" (NumberTypeProxy), the same four with
// " []" (NumberArrayTypeProxy), "char" and "char []" (StringTypeProxy),
// "RESERVED" and "RESERVED []" (NullTypeProxy). A text registered already
// keeps its proxy.
void registerCatalogueTypeProxies();

// The number format of byteLen bytes with element type T. Instances:
// unsigned char, unsigned short, unsigned int, int, unsigned long long.
template <typename T> std::string numberToHexString(const unsigned char *data, uint64_t &byteLen);
// One value as "0x" and 2 * sizeof(T) digits. Instances: unsigned char,
// unsigned short, int.
template <typename T> std::string valueToHexString(const T *value);
// A signed decimal number into *out, wrapping in T's width: leading white
// space, an optional sign, digits up to the first other character; no
// digits give 0. Instance: unsigned char.
template <typename T> void parseDecimal(T *out, const std::string &text);

#endif
