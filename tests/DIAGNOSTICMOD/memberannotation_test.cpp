/*
 * Checks the ReadDeviceDiagnosticInfo functions that attach meanings to structure and member nodes
 * already in a diagnostic tree. The nodes are built by hand, so no controller or command takes
 * part: a test makes a member or structure, calls an annotating function on it, and reads the
 * result back from the node's children and attribute map. Typed get<T>() reads show which integer
 * width was stored, while text reads show only the rendered value. The key counts asserted on the
 * maps depend on exactly which keys the builders put in.
 */
#include "readdevicediagnosticinfo.h"

#include "interfacediagnosticmod.h"
#include "interfacestoragemod.h"
#include "schemaphysicaldrive.h"

#include "DIAGNOSTICMOD/diagnostictreetestsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace Tree = Interface::DiagnosticMod::AttributeComposite;
using DiagnosticTreeTest::childrenOf;
using DiagnosticTreeTest::entryText;
using Operations::ReadDeviceDiagnosticInfo;

// Stands in for one dumped member. It carries exactly five keys, and the size checks on annotated
// members count from that five, so adding a key here changes those totals.
Core::AttributeCompositePtr annotationMember(const char *name) {
    Core::AttributeMap map;
    map[Tree::ATTR_NAME_TYPE] = Core::AttributeValue(std::string("BYTE"));
    map[Tree::ATTR_NAME_SIZE] = Core::AttributeValue(uint64_t(1));
    map[Tree::ATTR_NAME_OFFSET] = Core::AttributeValue(uint64_t(7));
    map[Tree::ATTR_NAME_NAME] = Core::AttributeValue(std::string(name));
    map[Tree::ATTR_NAME_VALUE] = Core::AttributeValue(std::string("0x5A"));
    return Core::AttributeCompositePtr(
        new Core::AttributeComposite(Tree::ATTR_NAME_MEMBER, Core::AttributeValue(map)));
}

// Two named members, so that a lookup by name has a wrong candidate to pass over and appended
// members have something to come after.
Core::AttributeCompositePtr annotationStructure() {
    Core::AttributeMap map;
    map[Tree::ATTR_NAME_NAME] = Core::AttributeValue(std::string("SOME_STRUCTURE"));
    Core::AttributeCompositePtr node(
        new Core::AttributeComposite(Tree::ATTR_NAME_STRUCTURE, Core::AttributeValue(map)));
    node->addComposite(annotationMember("bFirst"));
    node->addComposite(annotationMember("bSecond"));
    return node;
}

// Yields a shared empty value when the node has no map or lacks the key, so callers can chain
// get<T>() and test one pointer for absent and wrongly typed alike. Otherwise the reference points
// into the node's own map and is good only while that entry exists.
const Core::AttributeValue &annotationEntryOf(const Core::AttributeCompositePtr &node,
                                              const char *key) {
    // Static because the function returns a reference, which would dangle if it named a local.
    static const Core::AttributeValue none;
    const Core::AttributeMap *map = node->second.get<Core::AttributeMap>();
    if (map == nullptr || map->find(key) == map->end())
        return none;
    return map->find(key)->second;
}

std::string annotationMetaText(const Core::AttributeCompositePtr &node) {
    const Core::AttributePair *pair =
        annotationEntryOf(node, Tree::ATTR_NAME_META_VALUE).get<Core::AttributePair>();
    return pair == nullptr ? "<none>" : pair->first + "=" + pair->second.text();
}

// Reads the drive link of a node: an association map with a single entry, keyed by device number
// and holding a u16. The null check is an EXPECT because ASSERT can't be used in a function that
// returns a value, so 0xFFFF is returned instead of dereferencing null.
uint16_t deviceNumberOf(const Core::AttributeCompositePtr &node) {
    const Core::AttributeMap *association =
        annotationEntryOf(node, Tree::ATTR_NAME_ASSOCIATION).get<Core::AttributeMap>();
    EXPECT_NE(nullptr, association);
    if (association == nullptr || association->size() != 1)
        return 0xFFFF;
    const uint16_t *number = association->begin()->second.get<uint16_t>();
    EXPECT_EQ(Interface::StorageMod::PhysicalDrive::ATTR_NAME_DEVICE_NUMBER,
              association->begin()->first);
    return number != nullptr ? *number : 0xFFFF;
}

} // namespace

// A bit node holds its bit number as u8 (15 for the top bit of a word), the
// meta value as an owned text, and a severity only when one is given.
TEST(MemberAnnotation, BitNodesCarryNumberMetaAndOptionalSeverity) {
    Core::AttributeCompositePtr member = annotationMember("wFlags");
    ReadDeviceDiagnosticInfo::annotateMemberBit(member, 0, "ATTR_NAME_X", "ATTR_VALUE_X_ON",
                                                Tree::ATTR_VALUE_STATUS_WARNING);
    // The builder gives the type as BYTE, yet bit 15 must come back unchanged: the bit number is
    // not held to the declared width.
    ReadDeviceDiagnosticInfo::annotateMemberBit(member, 15, "ATTR_NAME_X", "ATTR_VALUE_X_OFF",
                                                nullptr);
    std::vector<Core::AttributeCompositePtr> bits = childrenOf(member);
    ASSERT_EQ(2u, bits.size());
    // Listed in the order of the two calls, since each annotation is expected to append its node
    // after the earlier ones.
    const struct {
        uint8_t bit;
        const char *meta;
        const char *status;
    } expected[] = {{0, "ATTR_NAME_X=ATTR_VALUE_X_ON", "ATTR_VALUE_STATUS_WARNING"},
                    {15, "ATTR_NAME_X=ATTR_VALUE_X_OFF", "<absent>"}};
    for (size_t i = 0; i < bits.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Tree::ATTR_NAME_BIT_POSITION, bits[i]->first);
        const uint8_t *bit = annotationEntryOf(bits[i], Tree::ATTR_NAME_VALUE).get<uint8_t>();
        // Stops the test before the dereference if the number was stored in any width other than
        // u8.
        ASSERT_NE(nullptr, bit);
        EXPECT_EQ(expected[i].bit, *bit);
        EXPECT_EQ(expected[i].meta, annotationMetaText(bits[i]));
        const Core::AttributePair *pair =
            annotationEntryOf(bits[i], Tree::ATTR_NAME_META_VALUE).get<Core::AttributePair>();
        // The meta value was passed as a string literal; finding a std::string here shows that the
        // node keeps its own text and not the caller's pointer.
        EXPECT_NE(nullptr, pair->second.get<std::string>());
        EXPECT_EQ(expected[i].status, entryText(bits[i], Tree::ATTR_NAME_STATUS));
    }
    // Bit number and meta value only: a null status adds no key at all, not an empty one.
    EXPECT_EQ(2u, bits[1]->second.get<Core::AttributeMap>()->size());
}

// The meaning of a whole value joins the dump's keys, which stay; a second
// annotation replaces the first; a node without a map gets a new one.
TEST(MemberAnnotation, ValueAnnotationKeepsTheDumpKeys) {
    Core::AttributeCompositePtr member = annotationMember("bCode");
    ReadDeviceDiagnosticInfo::annotateMemberValue(member, "ATTR_NAME_CODE",
                                                  Core::AttributeValue("ATTR_VALUE_CODE_ONE"),
                                                  Tree::ATTR_VALUE_STATUS_CRITICAL);
    const Core::AttributeMap *map = member->second.get<Core::AttributeMap>();
    ASSERT_NE(nullptr, map);
    // Five dump keys plus the meta value and the status.
    EXPECT_EQ(7u, map->size());
    EXPECT_EQ("0x5A", entryText(member, Tree::ATTR_NAME_VALUE));
    EXPECT_EQ("7", entryText(member, Tree::ATTR_NAME_OFFSET));
    EXPECT_EQ("ATTR_NAME_CODE=ATTR_VALUE_CODE_ONE", annotationMetaText(member));
    EXPECT_EQ("ATTR_VALUE_STATUS_CRITICAL", entryText(member, Tree::ATTR_NAME_STATUS));
    // A whole-value meaning is stored in the member's own map, unlike bit meanings, which become
    // child nodes.
    EXPECT_TRUE(childrenOf(member).empty());

    // The count stays at 7 because the new meta value takes the place of the old one under the
    // same key, and the null status adds nothing and removes nothing.
    ReadDeviceDiagnosticInfo::annotateMemberValue(member, "ATTR_NAME_CODE",
                                                  Core::AttributeValue(uint8_t(9)), nullptr);
    EXPECT_EQ("ATTR_NAME_CODE=9", annotationMetaText(member));
    EXPECT_EQ(7u, member->second.get<Core::AttributeMap>()->size());

    // A default composite holds no map, so the annotation has to create one; with a null status
    // the meta value is its only key.
    Core::AttributeCompositePtr bare(new Core::AttributeComposite());
    ReadDeviceDiagnosticInfo::annotateMemberValue(bare, "ATTR_NAME_CODE", Core::AttributeValue("V"),
                                                  nullptr);
    EXPECT_EQ("ATTR_NAME_CODE=V", annotationMetaText(bare));
    EXPECT_EQ(1u, bare->second.get<Core::AttributeMap>()->size());
}

// One drive node per set bit below the bound and inside the map, ascending,
// each u16 and linked by device number. The index is wide enough for a
// bound of 65536: the loop ends after drive 65535.
TEST(MemberAnnotation, DriveMapNodesPerSetBit) {
    struct Row {
        const char *what;
        std::vector<unsigned char> map;
        uint32_t bound;
        size_t nodes;
        uint16_t first;
        uint16_t last;
    };
    // Bits count from the low end of each byte: 0x01 in byte 0 is drive 0, and 0x80 in byte 15 is
    // drive 15 * 8 + 7 = 127.
    std::vector<unsigned char> mixed(16, 0);
    mixed[0] = 0x01;
    mixed[15] = 0x80;
    // 8192 bytes give 65536 bits, and the top bit of byte 8191 is drive 65535, the largest number
    // a u16 can hold.
    std::vector<unsigned char> widest(8192, 0);
    widest[0] = 0x01;
    widest[8191] = 0x80;
    // With all bits set, the node count is the smaller of the bound and eight times the map's
    // bytes: a bound of 12 on 16 bytes gives 12, and a bound of 128 on 2 bytes gives 16.
    const Row rows[] = {
        {"all clear", std::vector<unsigned char>(16, 0), 128, 0, 0, 0},
        {"all set", std::vector<unsigned char>(16, 0xFF), 128, 128, 0, 127},
        {"first and last", mixed, 128, 2, 0, 127},
        {"bound below the map", std::vector<unsigned char>(16, 0xFF), 12, 12, 0, 11},
        {"bound past the map", std::vector<unsigned char>(2, 0xFF), 128, 16, 0, 15},
        {"65536 drives", widest, 65536, 2, 0, 65535},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Core::AttributeCompositePtr member = annotationMember("pbMap");
        ReadDeviceDiagnosticInfo::annotateDriveMapMember(member, row.map.data(), row.map.size(),
                                                         row.bound);
        std::vector<Core::AttributeCompositePtr> drives = childrenOf(member);
        ASSERT_EQ(row.nodes, drives.size());
        // front() and back() below need at least one node; for the all-clear row the count check
        // above is the whole test.
        if (drives.empty())
            continue;
        // Strictly less, so a drive listed twice fails as well as one out of order.
        for (size_t i = 1; i < drives.size(); ++i)
            EXPECT_LT(*annotationEntryOf(drives[i - 1], Tree::ATTR_NAME_VALUE).get<uint16_t>(),
                      *annotationEntryOf(drives[i], Tree::ATTR_NAME_VALUE).get<uint16_t>());
        const uint16_t *first =
            annotationEntryOf(drives.front(), Tree::ATTR_NAME_VALUE).get<uint16_t>();
        const uint16_t *last =
            annotationEntryOf(drives.back(), Tree::ATTR_NAME_VALUE).get<uint16_t>();
        ASSERT_NE(nullptr, first);
        ASSERT_NE(nullptr, last);
        EXPECT_EQ(row.first, *first);
        EXPECT_EQ(row.last, *last);
        EXPECT_EQ(row.last, deviceNumberOf(drives.back()));
        EXPECT_EQ(Tree::ATTR_NAME_BIT_POSITION, drives.back()->first);
        // Value and association only: a drive map node gets neither a status nor a meta value.
        EXPECT_EQ(2u, drives.back()->second.get<Core::AttributeMap>()->size());
    }
}

// Raw members: byte or word groups in upper-case hexadecimal, the caller's
// size and offset types kept, appended after what the structure holds.
TEST(MemberAnnotation, RawMembersDumpBytesAndWords) {
    Core::AttributeCompositePtr structure = annotationStructure();
    std::vector<unsigned char> bytes(1024, 0);
    bytes[0] = 0xAB;
    bytes[1] = 0x01;
    Core::AttributeCompositePtr raw = ReadDeviceDiagnosticInfo::addRawMember(
        structure, 1024, Core::AttributeValue(uint8_t(0)), "bRaw", bytes.data(), bytes.size());
    // The last argument counts words, not bytes: 2 makes the function read four bytes of the
    // buffer. The size argument is separate and is stored as given.
    Core::AttributeCompositePtr words = ReadDeviceDiagnosticInfo::addRawWordMember(
        structure, 2, Core::AttributeValue(uint16_t(1536)), "wWords", bytes.data(), 2);
    std::vector<Core::AttributeCompositePtr> children = childrenOf(structure);
    ASSERT_EQ(4u, children.size());
    // Comparing addresses shows that the returned pointer is the very node in the tree, so a
    // caller can go on annotating it.
    EXPECT_EQ(raw.get(), children[2].get());
    EXPECT_EQ(words.get(), children[3].get());

    const std::string text = entryText(raw, Tree::ATTR_NAME_VALUE);
    // 1024 groups of four characters and 1023 single spaces: 4096 + 1023 = 5119, so there is no
    // trailing separator.
    EXPECT_EQ(5119u, text.size());
    EXPECT_EQ("0xAB 0x01 0x00", text.substr(0, 14));
    EXPECT_EQ("BYTE []", entryText(raw, Tree::ATTR_NAME_TYPE));
    EXPECT_EQ("bRaw", entryText(raw, Tree::ATTR_NAME_NAME));
    // Checked through typed reads because the rendered text would be the same for every integer
    // width.
    EXPECT_NE(nullptr, annotationEntryOf(raw, Tree::ATTR_NAME_SIZE).get<uint64_t>());
    EXPECT_NE(nullptr, annotationEntryOf(raw, Tree::ATTR_NAME_OFFSET).get<uint8_t>());
    EXPECT_EQ("bRaw", entryText(ReadDeviceDiagnosticInfo::findMember(structure, "bRaw"),
                                Tree::ATTR_NAME_NAME));

    // Words are read low byte first, so the bytes AB 01 become 0x01AB.
    EXPECT_EQ("0x01AB 0x0000", entryText(words, Tree::ATTR_NAME_VALUE));
    EXPECT_EQ("WORD []", entryText(words, Tree::ATTR_NAME_TYPE));
    EXPECT_EQ("2", entryText(words, Tree::ATTR_NAME_SIZE));
    const uint16_t *offset = annotationEntryOf(words, Tree::ATTR_NAME_OFFSET).get<uint16_t>();
    ASSERT_NE(nullptr, offset);
    EXPECT_EQ(1536, *offset);
}

// An index entry goes under the member found by name, anew for each entry;
// a name the structure lacks keeps the entry out of the tree.
TEST(MemberAnnotation, DriveIndexEntriesFindTheirMember) {
    Core::AttributeCompositePtr structure = annotationStructure();
    // A ready-made pair, passed by pointer as the optional last argument; leaving it out must
    // produce an entry without a meta value.
    const Core::AttributeValue meta(Core::AttributePair(std::string("ATTR_NAME_PARITY_GROUP"),
                                                        Core::AttributeValue(std::string("2"))));
    // Index and drive number differ here (3 and 12), so swapping the two would show up below.
    ReadDeviceDiagnosticInfo::annotateDriveIndexEntry(structure, "bSecond", 3, 12,
                                                      Tree::ATTR_VALUE_STATUS_WARNING);
    ReadDeviceDiagnosticInfo::annotateDriveIndexEntry(structure, "bSecond", 4, 4, nullptr, &meta);
    ReadDeviceDiagnosticInfo::annotateDriveIndexEntry(structure, "bMissing", 5, 5, nullptr);

    std::vector<Core::AttributeCompositePtr> children = childrenOf(structure);
    ASSERT_EQ(2u, children.size());
    // The other member must stay untouched, and the entry for the unknown name must not land on it
    // as a fallback.
    EXPECT_TRUE(childrenOf(children[0]).empty());
    std::vector<Core::AttributeCompositePtr> entries = childrenOf(children[1]);
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ(Tree::ATTR_NAME_INDEX, entries[0]->first);
    EXPECT_EQ(3, *annotationEntryOf(entries[0], Tree::ATTR_NAME_VALUE).get<uint16_t>());
    EXPECT_EQ(12, deviceNumberOf(entries[0]));
    EXPECT_EQ("ATTR_VALUE_STATUS_WARNING", entryText(entries[0], Tree::ATTR_NAME_STATUS));
    EXPECT_EQ("<none>", annotationMetaText(entries[0]));
    EXPECT_EQ(4, deviceNumberOf(entries[1]));
    EXPECT_EQ("ATTR_NAME_PARITY_GROUP=2", annotationMetaText(entries[1]));
    EXPECT_EQ("<absent>", entryText(entries[1], Tree::ATTR_NAME_STATUS));
}
