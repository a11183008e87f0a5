/*
 * Turns one feature page of a controller reply into a tree node, driven by a PageLayout table and
 * not by code per page. The entry for the page and subpage is located, its structure is dumped
 * under a new node, and each member the page is long enough to hold is then explained. A member is
 * either a code, which gets a single meaning, or one or more flag sets, which get an entry per
 * bit. Supporting another page therefore means writing a layout and calling decodePage.
 */
#include "featurepagedecoding.h"

#include "attributevalue.h"
#include "boundedreader.h"
#include "diagnosticnodeshape.h"
#include "interfacediagnosticmod.h"
#include "readdevicediagnosticinfo.h"
#include "schemasensefeature.h"
#include "sharedptr.h"

#include <string>
#include <utility>

namespace {

namespace PageTree = Interface::DiagnosticMod::AttributeComposite;
using FeaturePageDecoding::DecodedMember;
using FeaturePageDecoding::KnownBit;

// The entry's header: page code, subpage code, u16 page length at byte 2.
const size_t PAGE_LENGTH = 2;

// Wraps a meaning as a name and value pair, the form in which explainPageCode stores it.
Core::AttributeValue pageMetaValue(const char *metaName, const char *value) {
    return Core::AttributeValue(
        Core::AttributePair(std::string(metaName), Core::AttributeValue(value)));
}

// ATTR_NAME_BIT_POSITION {VALUE: bit, BIT_VALUE: 1 or 0 (int), META_VALUE:
// (metaName, meaning), and for an unknown bit STATUS}.
void appendPageBitEntry(const Core::AttributeCompositePtr &member, Core::AttributeValue &&bit,
                        bool set, const char *metaName, const char *meaning, bool unknown) {
    typedef Operations::DiagnosticNodeShape PageShape;
    // These are indices into the shape's rows below, so both must keep the same order.
    enum { PAGE_BIT, PAGE_BIT_SET, PAGE_BIT_META };
    // Static, so the shape is built on the first call and shared by all later entries.
    static const PageShape shape(PageTree::ATTR_NAME_BIT_POSITION,
                                 {{PageTree::ATTR_NAME_VALUE, PageShape::ANY},
                                  {PageTree::ATTR_NAME_BIT_VALUE, PageShape::ANY},
                                  {PageTree::ATTR_NAME_META_VALUE, PageShape::PAIR}});
    PageShape::Node entry(shape, member);
    entry.value(PAGE_BIT) = std::move(bit);
    entry.value(PAGE_BIT_SET) = Core::AttributeValue(int(set ? 1 : 0));
    entry.setPair(PAGE_BIT_META, metaName, meaning);
    // Added outside the shape because known bits carry no status.
    if (unknown)
        entry.map()[PageTree::ATTR_NAME_STATUS] = PageTree::ATTR_VALUE_STATUS_UNKNOWN_BIT_SET;
}

// The known bits of one flag set, then its set unknown bits, ascending.
void explainPageFlags(const Core::AttributeCompositePtr &member, const DecodedMember &layout,
                      uint32_t flags) {
    for (size_t i = 0; i < layout.knownCount; ++i) {
        const KnownBit &row = layout.known[i];
        // Known bits are shown whether set or clear, which is why each row has two texts.
        const bool set = ((flags >> row.bit) & 1u) != 0;
        appendPageBitEntry(member,
                           layout.knownBitNumberAsWord
                               ? Core::AttributeValue(static_cast<unsigned int>(row.bit))
                               : Core::AttributeValue(static_cast<unsigned char>(row.bit)),
                           set, *layout.metaName, set ? *row.whenSet : *row.whenClear, false);
    }
    // Unknown bits are shown only when set. With an unknown mask of 0xF8 and flags 0x0A, bit 3 is
    // reported here; bit 1 is outside the mask and is left to the known rows.
    for (unsigned int bit = 0; bit < 32; ++bit)
        if (((layout.unknownBits & flags) >> bit) & 1u)
            appendPageBitEntry(member, Core::AttributeValue(static_cast<unsigned char>(bit)), true,
                               PageTree::ATTR_NAME_FLAG, PageTree::ATTR_VALUE_FLAG_UNKNOWN, true);
}

// Starts from the text for other codes, so a code without a row still gets a meaning. The loop
// runs to the end, so the last of two rows with the same code would win.
void explainPageCode(const Core::AttributeCompositePtr &member, const DecodedMember &layout,
                     uint8_t code) {
    const char *value = *layout.otherCode;
    for (size_t i = 0; i < layout.codeCount; ++i)
        if (layout.codes[i].code == code)
            value = *layout.codes[i].value;
    Core::editableAttributeMap(*member)[PageTree::ATTR_NAME_META_VALUE] =
        pageMetaValue(*layout.metaName, value);
}

// One flag set of width bytes at offset, little-endian; false when the page
// does not hold all of it.
bool readPageFlags(const Common::BoundedReader &entry, size_t offset, uint8_t width,
                   uint32_t &flags) {
    // Width 4 is read as a 32-bit value; any other width is read as a single byte.
    if (width == 4)
        return entry.littleEndian32(offset, flags);
    uint8_t byte = 0;
    if (!entry.u8(offset, byte))
        return false;
    flags = byte;
    return true;
}

} // namespace

namespace FeaturePageDecoding {

// Returns true once the page entry is found, even if it is too short for any member; callers may
// use that as a test for the page's presence. On false nothing has been added to parent.
bool decodePage(Operations::ReadDeviceDiagnosticInfo &operation, const unsigned char *reply,
                size_t size, const PageLayout &layout, const Core::AttributeCompositePtr &parent) {
    // The entry as found: its header and its data bytes as far as both its
    // wPageLength and the reply's valid length reach.
    Common::BoundedReader entry;
    if (parent.isNull() || !findFeaturePageEntry(reply, size, layout.page, layout.subPage, entry))
        return false;

    Core::AttributeMap map;
    map[PageTree::ATTR_NAME_NAME] = layout.nodeName;
    Core::AttributeCompositePtr node(
        new Core::AttributeComposite(PageTree::ATTR_NAME_STRUCTURE, Core::AttributeValue(map)));
    parent->addComposite(node);
    // Counts from the start of the entry to the end of the reply, not to the end of the page: an
    // entry at byte 40 of a 256-byte reply gives 216. This relies on entry pointing into reply.
    const uint64_t available = uint64_t(reply + size - entry.data());
    operation.decodeStructure(layout.structure, entry.data(), available, node,
                              Common::shared_ptr<Core::Device>());

    uint16_t pageLength = 0;
    entry.littleEndian16(PAGE_LENGTH, pageLength);
    for (size_t m = 0; m < layout.memberCount; ++m) {
        const DecodedMember &member = layout.members[m];
        // Stops at the first member the page does not reach, so a layout must list its members by
        // rising threshold. A page length of 1 with thresholds 0, 1 and 3 decodes only the first.
        if (pageLength <= member.threshold)
            break;
        // The page length may promise more than the entry holds, so the bytes themselves are
        // checked as well.
        if (!entry.contains(member.offset, member.width))
            continue;
        Core::AttributeCompositePtr memberNode =
            Operations::ReadDeviceDiagnosticInfo::findMember(node, member.name);
        // A code table marks the member as a code; without one it is treated as flags.
        if (member.codes != nullptr) {
            uint8_t code = 0;
            entry.u8(member.offset, code);
            explainPageCode(memberNode, member, code);
            continue;
        }
        // The flag sets lie back to back, width bytes apart; the first one that is cut off ends
        // the member.
        for (size_t i = 0; i < member.count; ++i) {
            uint32_t flags = 0;
            if (!readPageFlags(entry, member.offset + i * member.width, member.width, flags))
                break;
            explainPageFlags(memberNode, member, flags);
        }
    }
    return true;
}

} // namespace FeaturePageDecoding
