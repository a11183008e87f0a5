#ifndef VARDEX_DIAGNOSTICMOD_STATUSDECODING_H
#define VARDEX_DIAGNOSTICMOD_STATUSDECODING_H

// The node builders that the cache configuration, bus parameter and
// physical drive status decoders share. Meanings are pairs (meta name,
// value text); statuses are texts under ATTR_NAME_STATUS. Unlike the
// feature pages, these decoders mark set bits only (unless a row says
// otherwise) and make no unknown-bit entries.

#include "attributecomposite.h"
#include "attributevalue.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace StatusDecoding {

// One flag bit that is explained when set: its meaning and its status (null:
// none), each the address of an identifier.
struct SetBitRow {
    uint8_t bit;
    const char *const *meaning;
    const char *const *status;
};

// How a bit node holds its bit number.
enum BitNumberWidth { BIT_NUMBER_U8, BIT_NUMBER_U16 };

// The pair value (metaName, value).
Core::AttributeValue meaningPair(const char *metaName, const std::string &value);

// Adds ATTR_NAME_META_VALUE (unless metaName is null) and ATTR_NAME_STATUS
// (unless status is null) to a copy of the member's map and stores the copy
// as the member's value; a member without a map ends with the new entries.
void annotateMember(const Core::AttributeCompositePtr &member, const char *metaName,
                    const Core::AttributeValue &value, const char *status);

// An ATTR_NAME_BIT_POSITION node {ATTR_NAME_VALUE: bit, ATTR_NAME_META_VALUE:
// (metaName, meaning), ATTR_NAME_STATUS: status unless null} under member.
void appendMeaningBit(const Core::AttributeCompositePtr &member, const Core::AttributeValue &bit,
                      const char *metaName, const char *meaning, const char *status);

// One node per row whose bit is set in flags, in the rows' order.
void appendSetBits(const Core::AttributeCompositePtr &member, uint32_t flags, const SetBitRow *rows,
                   size_t count, const char *metaName, BitNumberWidth width);
template <size_t N>
void appendSetBits(const Core::AttributeCompositePtr &member, uint32_t flags,
                   const SetBitRow (&rows)[N], const char *metaName,
                   BitNumberWidth width = BIT_NUMBER_U8) {
    appendSetBits(member, flags, rows, N, metaName, width);
}

// An ATTR_NAME_INDEX node {ATTR_NAME_VALUE: index, key: value} under member.
void appendIndexNode(const Core::AttributeCompositePtr &member, const Core::AttributeValue &index,
                     const char *key, const Core::AttributeValue &value);

// An ATTR_NAME_BIT_POSITION node {ATTR_NAME_VALUE: bit (u16),
// ATTR_NAME_ASSOCIATION: association} under member.
void appendAssociatedBit(const Core::AttributeCompositePtr &member, uint16_t bit,
                         const Core::AttributeMap &association);

// An ATTR_NAME_MEMBER node the decoder builds itself, appended to structure:
// {TYPE "BYTE []", SIZE, OFFSET, NAME, VALUE: the count bytes at bytes as
// hexadecimal text}.
Core::AttributeCompositePtr appendByteMember(const Core::AttributeCompositePtr &structure,
                                             const char *name, const Core::AttributeValue &size,
                                             const Core::AttributeValue &offset,
                                             const unsigned char *bytes, uint64_t count);

} // namespace StatusDecoding

#endif
