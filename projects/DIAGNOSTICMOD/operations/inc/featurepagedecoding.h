#ifndef VARDEX_DIAGNOSTICMOD_FEATUREPAGEDECODING_H
#define VARDEX_DIAGNOSTICMOD_FEATUREPAGEDECODING_H

// The frame the feature-page decoders of the device-diagnostic read share:
// each decoder is one PageLayout table, and decodePage does the rest.
//
// For the entry of (page, subpage) in the controller's sense feature pages
// reply, decodePage appends to the controller's node one ATTR_NAME_STRUCTURE
// node {ATTR_NAME_NAME: the layout's node name, held as the C string itself},
// dumps the layout's catalogue structure into it from the entry's start
// (decodeStructure, with the bytes the reply holds from there, so nothing
// past the reply is read and a member past its end is not dumped), and then
// explains the decoded members: each is explained when the entry's
// wPageLength is above the member's threshold and the page holds the
// member's bytes; bytes past wPageLength belong to the next entry and are
// never explained. Thresholds rise along a layout, so the first member that
// fails its threshold ends the page.
//
// A flag member gets, under its member node, for each flag set it holds (a
// byte, a little-endian 32-bit number, or each byte of an array in turn):
// one ATTR_NAME_BIT_POSITION entry per known bit, set or clear,
//   {ATTR_NAME_VALUE: the bit number (u8; u32 where the layout says so),
//    ATTR_NAME_BIT_VALUE: 1 or 0 (int),
//    ATTR_NAME_META_VALUE: (meta name, value for the bit's state) as a
//      Core::AttributePair whose value holds the text as std::string},
// then one entry per set bit of its unknown range, ascending, with the bit
// number as u8, BIT_VALUE 1, meta (ATTR_NAME_FLAG, ATTR_VALUE_FLAG_UNKNOWN)
// and ATTR_NAME_STATUS = ATTR_VALUE_STATUS_UNKNOWN_BIT_SET (a C string).
// Bits neither known nor in the range leave no trace. An enumerated member
// gets ATTR_NAME_META_VALUE (meta name, value of its code) in its own map.
// A member the dump lacks is found as a node in no tree (findMember), so
// its entries are dropped and the other members go on.

#include "attributecomposite.h"
#include "readdevicediagnosticinfo.h"

#include <cstddef>
#include <cstdint>

namespace FeaturePageDecoding {

// A bit that has a meaning: its number and the value texts of its states.
struct KnownBit {
    uint8_t bit;
    const char *const *whenSet;
    const char *const *whenClear;
};

// One code of an enumerated member and its value text.
struct EnumeratedCode {
    uint8_t code;
    const char *const *value;
};

// One member a page explains. Offsets count from the entry's start, header
// included; the data offset is offset - 4.
struct DecodedMember {
    const char *name;   // the catalogue member name
    uint16_t offset;    // of the member's first byte
    uint8_t width;      // bytes of one flag set (1 or 4) or of the code (1)
    uint8_t count;      // flag sets in a row: the bytes of an array, else 1
    uint16_t threshold; // explained only when wPageLength is above it
    const char *const *metaName;
    const KnownBit *known; // ascending bit numbers
    size_t knownCount;
    uint32_t unknownBits;        // the unknown range as a mask
    bool knownBitNumberAsWord;   // known entries hold their bit number as u32
    const EnumeratedCode *codes; // an enumerated member: its codes
    size_t codeCount;
    const char *const *otherCode; // the value of every code not listed
};

// A page: its codes, the catalogue structure dumped and the node's name.
struct PageLayout {
    uint8_t page;
    uint8_t subPage;
    const char *structure;
    const char *nodeName;
    const DecodedMember *members;
    size_t memberCount;
};

// A flag member of width bytes (1 or 4) at offset.
template <size_t N>
constexpr DecodedMember flagMember(const char *name, uint16_t offset, uint8_t width,
                                   uint16_t threshold, const char *const *metaName,
                                   const KnownBit (&known)[N], uint32_t unknownBits) {
    return DecodedMember{name, offset,      width, 1,       threshold, metaName, known,
                         N,    unknownBits, false, nullptr, 0,         nullptr};
}
// A flag member without known bits.
constexpr DecodedMember unknownBitsMember(const char *name, uint16_t offset, uint16_t threshold,
                                          uint32_t unknownBits) {
    return DecodedMember{name, offset,      1,     1,       threshold, nullptr, nullptr,
                         0,    unknownBits, false, nullptr, 0,         nullptr};
}
// An array of count flag bytes, each explained by the same table.
template <size_t N>
constexpr DecodedMember flagArrayMember(const char *name, uint16_t offset, uint8_t count,
                                        uint16_t threshold, const char *const *metaName,
                                        const KnownBit (&known)[N], uint32_t unknownBits) {
    return DecodedMember{name, offset,      1,     count,   threshold, metaName, known,
                         N,    unknownBits, false, nullptr, 0,         nullptr};
}
// A 32-bit flag member whose known entries hold their bit number as u32.
template <size_t N>
constexpr DecodedMember wordNumberedFlagMember(const char *name, uint16_t offset,
                                               uint16_t threshold, const char *const *metaName,
                                               const KnownBit (&known)[N], uint32_t unknownBits) {
    return DecodedMember{name, offset,      4,    1,       threshold, metaName, known,
                         N,    unknownBits, true, nullptr, 0,         nullptr};
}
// A byte read as one code.
template <size_t N>
constexpr DecodedMember
enumeratedMember(const char *name, uint16_t offset, uint16_t threshold, const char *const *metaName,
                 const EnumeratedCode (&codes)[N], const char *const *otherCode) {
    return DecodedMember{name, offset, 1,     1,     threshold, metaName, nullptr,
                         0,    0,      false, codes, N,         otherCode};
}

template <size_t N>
constexpr PageLayout pageLayout(uint8_t page, uint8_t subPage, const char *structure,
                                const char *nodeName, const DecodedMember (&members)[N]) {
    return PageLayout{page, subPage, structure, nodeName, members, N};
}

// Runs the frame for layout on the reply (size bytes) under parent; true
// when the reply holds the page (its node was appended).
bool decodePage(Operations::ReadDeviceDiagnosticInfo &operation, const unsigned char *reply,
                size_t size, const PageLayout &layout, const Core::AttributeCompositePtr &parent);

} // namespace FeaturePageDecoding

#endif
