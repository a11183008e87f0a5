/*
 * Checks which keys diagnostic tree nodes hold and the exact C++ type behind each value. The
 * helpers turn a node's map into lines such as "ATTR_NAME_SIZE=u64:2", so one comparison covers
 * key, type and text together, and a missing or surplus key fails too. The first two tests build
 * nodes straight from a shape, the third dumps a registered structure from raw bytes, and the last
 * runs a table of decoder helpers, each against a new parent. Expected lists are written in the
 * map's key order, not in the order in which values were set.
 */
#include "diagnosticnodeshape.h"

#include "controllerstructuredecoding.h"
#include "interfacediagnosticmod.h"
#include "readdevicediagnosticinfo.h"
#include "statusdecoding.h"
#include "typeproxy.h"

#include "COMMANDMOD/structuretestsupport.h"
#include "DIAGNOSTICMOD/diagnostictreetestsupport.h"
#include "testutil/freshprocess.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace {

namespace ShapeTree = Interface::DiagnosticMod::AttributeComposite;
using Operations::DiagnosticNodeShape;

// Declared ahead because shapeMapText and shapeValue call each other for maps nested in values.
std::string shapeValue(const Core::AttributeValue &value);

// The entries of a map as "key=value" (shapeValue), in the map's order.
std::string shapeMapText(const Core::AttributeMap &map) {
    // Entries are joined by one space with none in front: a map of two numbers reads "A=u16:1
    // B=u16:2", and an empty map gives an empty text.
    std::string text;
    for (Core::AttributeMap::const_iterator it = map.begin(); it != map.end(); ++it)
        text += (text.empty() ? "" : " ") + it->first + "=" + shapeValue(it->second);
    return text;
}

// A value as "type:text"; a pair as "pair(name=value)", a map as "map{...}".
std::string shapeValue(const Core::AttributeValue &value) {
    // Pairs and maps are taken apart before the type name is chosen, so the types of the values
    // inside them are checked as well.
    if (const Core::AttributePair *pair = value.get<Core::AttributePair>())
        return "pair(" + pair->first + "=" + shapeValue(pair->second) + ")";
    if (const Core::AttributeMap *map = value.get<Core::AttributeMap>())
        return "map{" + shapeMapText(*map) + "}";
    const std::type_info &type = value.type();
    // The type must match exactly, so an owned string ("text") and a static pointer ("pointer")
    // with the same characters give different results. A type not named here becomes "other"
    // rather than being taken for a near one.
    const char *kind = type == typeid(std::string)    ? "text"
                       : type == typeid(uint64_t)     ? "u64"
                       : type == typeid(uint16_t)     ? "u16"
                       : type == typeid(uint8_t)      ? "u8"
                       : type == typeid(int)          ? "int"
                       : type == typeid(const char *) ? "pointer"
                       : type == typeid(void)         ? "empty"
                                                      : "other";
    return std::string(kind) + ":" + value.text();
}

// Each entry of the node's map as "key=type:text", in the map's order.
std::vector<std::string> shapeEntries(const Core::AttributeCompositePtr &node) {
    std::vector<std::string> entries;
    const Core::AttributeMap *map = node->second.get<Core::AttributeMap>();
    // A node whose value is not a map, such as a new shapeParent, gives an empty list instead of
    // failing.
    if (map == nullptr)
        return entries;
    for (Core::AttributeMap::const_iterator it = map->begin(); it != map->end(); ++it)
        entries.push_back(it->first + "=" + shapeValue(it->second));
    return entries;
}

// Makes a parent with an empty value and no children, so whatever a test finds on it later was put
// there by the code under test.
Core::AttributeCompositePtr shapeParent() {
    return Core::AttributeCompositePtr(
        new Core::AttributeComposite(ShapeTree::ATTR_NAME_STRUCTURE, Core::AttributeValue()));
}

} // namespace

// Keys listed in any order reach their own values; every node is a copy of
// its own, appended to the parent as its last child, or to none; a key the
// shape lacks goes into the node's own map.
TEST(DiagnosticNodeShape, MakesNodesOfItsKeysWrittenInPlace) {
    // These slot numbers follow the order of the key list below and must change with it. VALUE is
    // slot 0 although its key comes last in the map's order.
    enum { VALUE, NAME, SIZE, META, FLAG };
    const DiagnosticNodeShape shape(ShapeTree::ATTR_NAME_MEMBER,
                                    {{ShapeTree::ATTR_NAME_VALUE, DiagnosticNodeShape::TEXT},
                                     {ShapeTree::ATTR_NAME_NAME, DiagnosticNodeShape::TEXT},
                                     {ShapeTree::ATTR_NAME_SIZE, DiagnosticNodeShape::NUMBER},
                                     {ShapeTree::ATTR_NAME_META_VALUE, DiagnosticNodeShape::ANY},
                                     {ShapeTree::ATTR_NAME_FLAG, DiagnosticNodeShape::PAIR}});
    Core::AttributeCompositePtr parent = shapeParent();
    DiagnosticNodeShape::Node first(shape, parent);
    first.text(VALUE) = "0x01 0x02";
    first.text(NAME) = "bFirst";
    first.number(SIZE) = 2;
    // The slot of kind ANY takes the type of what is assigned: a uint8_t here gives "u8:7", while
    // the literal assigned to the second node gives "pointer:pointer".
    first.value(META) = Core::AttributeValue(uint8_t(7));
    first.setPair(FLAG, "ATTR_NAME_X", "set");
    // STATUS is not among the shape's keys. The second node's expected list has no such entry,
    // which shows that the write reached neither the shape nor a map shared by both nodes.
    first.map()[ShapeTree::ATTR_NAME_STATUS] = "warning";
    DiagnosticNodeShape::Node second(shape, parent);
    second.text(NAME) = "sSecond";
    second.value(META) = "pointer";
    // The null text is cast so that the argument has the type of a character pointer.
    second.setPair(FLAG, "ATTR_NAME_Y", static_cast<const char *>(nullptr));
    // With a null parent the node is still complete and usable; it is just not attached anywhere.
    DiagnosticNodeShape::Node alone(shape, Core::AttributeCompositePtr());

    const std::vector<Core::AttributeCompositePtr> children =
        DiagnosticTreeTest::childrenOf(parent);
    // Three nodes were made but only two had this parent, so the unattached one must not appear.
    ASSERT_EQ(2u, children.size());
    // Comparing addresses shows that the tree holds the very node being written to, so values set
    // after the append are visible in the tree.
    EXPECT_EQ(first.node().get(), children[0].get());
    EXPECT_EQ(second.node().get(), children[1].get());
    EXPECT_EQ(ShapeTree::ATTR_NAME_MEMBER, first.node()->first);
    EXPECT_EQ(std::vector<std::string>({"ATTR_NAME_FLAG=pair(ATTR_NAME_X=text:set)",
                                        "ATTR_NAME_META_VALUE=u8:7", "ATTR_NAME_NAME=text:bFirst",
                                        "ATTR_NAME_SIZE=u64:2", "ATTR_NAME_STATUS=pointer:warning",
                                        "ATTR_NAME_VALUE=text:0x01 0x02"}),
              shapeEntries(first.node()));
    // SIZE and VALUE were not written here, so they show the shape's starting values 0 and empty
    // text, not the 2 and "0x01 0x02" of the first node.
    EXPECT_EQ(std::vector<std::string>({"ATTR_NAME_FLAG=pair(ATTR_NAME_Y=empty:)",
                                        "ATTR_NAME_META_VALUE=pointer:pointer",
                                        "ATTR_NAME_NAME=text:sSecond", "ATTR_NAME_SIZE=u64:0",
                                        "ATTR_NAME_VALUE=text:"}),
              shapeEntries(second.node()))
        << "a pair of no text holds an empty value";
    // An untouched pair holds an empty text, "pair(=text:)", unlike a pair set with a null text,
    // which holds an empty value.
    EXPECT_EQ(std::vector<std::string>({"ATTR_NAME_FLAG=pair(=text:)",
                                        "ATTR_NAME_META_VALUE=empty:", "ATTR_NAME_NAME=text:",
                                        "ATTR_NAME_SIZE=u64:0", "ATTR_NAME_VALUE=text:"}),
              shapeEntries(alone.node()))
        << "a value left alone stays as the shape has it";
    EXPECT_TRUE(DiagnosticTreeTest::childrenOf(alone.node()).empty());
}

// Values given when a node is made land in their slots as the values written
// afterwards would: texts viewed or taken over whole, numbers as unsigned
// 64-bit; slots past the values given start empty, and a value given for a
// slot of another kind is not used.
TEST(DiagnosticNodeShape, MakesNodesWithTheirFirstValues) {
    enum { VALUE, NAME, SIZE, META };
    const DiagnosticNodeShape shape(ShapeTree::ATTR_NAME_MEMBER,
                                    {{ShapeTree::ATTR_NAME_VALUE, DiagnosticNodeShape::TEXT},
                                     {ShapeTree::ATTR_NAME_NAME, DiagnosticNodeShape::TEXT},
                                     {ShapeTree::ATTR_NAME_SIZE, DiagnosticNodeShape::NUMBER},
                                     {ShapeTree::ATTR_NAME_META_VALUE, DiagnosticNodeShape::ANY}});
    Core::AttributeCompositePtr parent = shapeParent();
    // Forty characters exceed the inline buffer of the usual string implementations, so taking the
    // text over moves a heap buffer.
    std::string taken(40, 'x');
    const std::string name("bNamedLongerThanAnInlineText");
    // The view covers only the first 6 of the name's 28 characters and has no terminator after
    // them, so the slot must go by the view's length to get "bNamed". The last value is a text
    // offered to the slot of kind ANY, which stays empty.
    DiagnosticNodeShape::Node all(
        shape, parent,
        {std::move(taken), std::string_view(name).substr(0, 6), uint64_t(3), "unused"});
    EXPECT_TRUE(taken.empty()) << "the text is taken over";
    // Appending shows that the slot owns a string that can still be changed, although it was
    // filled from a view of a const one.
    all.text(NAME) += "!";
    // One value fills slot 0 only; NAME, SIZE and META keep their starting values.
    DiagnosticNodeShape::Node some(shape, parent, {"0x01"});
    DiagnosticNodeShape::Node none(shape, Core::AttributeCompositePtr(), {});

    const std::vector<Core::AttributeCompositePtr> children =
        DiagnosticTreeTest::childrenOf(parent);
    ASSERT_EQ(2u, children.size());
    EXPECT_EQ(all.node().get(), children[0].get());
    EXPECT_EQ(std::vector<std::string>(
                  {"ATTR_NAME_META_VALUE=empty:", "ATTR_NAME_NAME=text:bNamed!",
                   "ATTR_NAME_SIZE=u64:3", "ATTR_NAME_VALUE=text:" + std::string(40, 'x')}),
              shapeEntries(all.node()));
    EXPECT_EQ(std::vector<std::string>({"ATTR_NAME_META_VALUE=empty:", "ATTR_NAME_NAME=text:",
                                        "ATTR_NAME_SIZE=u64:0", "ATTR_NAME_VALUE=text:0x01"}),
              shapeEntries(some.node()));
    EXPECT_EQ(std::vector<std::string>({"ATTR_NAME_META_VALUE=empty:", "ATTR_NAME_NAME=text:",
                                        "ATTR_NAME_SIZE=u64:0", "ATTR_NAME_VALUE=text:"}),
              shapeEntries(none.node()));
}

// The dump's nodes hold exactly their keys, the sizes and offsets as
// unsigned 64-bit numbers and the texts as owned strings.
TEST(DiagnosticNodeShape, DumpNodesHoldTheirKeysAsTypedValues) {
    TestUtil::inFreshProcess([] {
        Operations::ReadDeviceDiagnosticInfo operation;
        // One element takes 2 bytes, so the 4-byte Elements member below holds two of them.
        StructureTest::registerTestStructure("SHAPE_ELEMENT", 2, {{"wCode", 0, 2, "SA_WORD"}});
        // The members cover the 7 bytes without gaps: 1 at offset 0, 4 at offset 1 and 2 at offset
        // 5. ODD_LAYOUT is not registered in this test, which brings out the dump of an unknown
        // type.
        StructureTest::registerTestStructure("SHAPE_OUTER", 7,
                                             {{"bByte", 0, 1, "SA_BYTE"},
                                              {"Elements", 1, 4, "SHAPE_ELEMENT []"},
                                              {"odd", 5, 2, "ODD_LAYOUT"}});
        const unsigned char bytes[7] = {0x5A, 0x34, 0x12, 0x78, 0x56, 0xAB, 0xCD};
        Core::AttributeCompositePtr node = shapeParent();
        operation.decodeStructure("SHAPE_OUTER", bytes, sizeof(bytes), node,
                                  Common::shared_ptr<Core::Device>());
        // The parent began with an empty value; the dump turns it into a map holding the
        // structure's total size.
        EXPECT_EQ(std::vector<std::string>({"ATTR_NAME_SIZE=u64:7"}), shapeEntries(node));
        const std::vector<Core::AttributeCompositePtr> members =
            DiagnosticTreeTest::childrenOf(node);
        ASSERT_EQ(3u, members.size());
        EXPECT_EQ(std::vector<std::string>({"ATTR_NAME_NAME=text:bByte", "ATTR_NAME_OFFSET=u64:0",
                                            "ATTR_NAME_SIZE=u64:1", "ATTR_NAME_TYPE=text:BYTE",
                                            "ATTR_NAME_VALUE=text:0x5A"}),
                  shapeEntries(members[0]));
        EXPECT_EQ(ShapeTree::ATTR_NAME_MEMBER_STRUCTURE, members[1]->first);
        // An array member has no VALUE entry of its own; its contents are in the instance nodes
        // below it.
        EXPECT_EQ(std::vector<std::string>({"ATTR_NAME_NAME=text:Elements",
                                            "ATTR_NAME_OFFSET=u64:1", "ATTR_NAME_SIZE=u64:4",
                                            "ATTR_NAME_TYPE=text:SHAPE_ELEMENT []"}),
                  shapeEntries(members[1]));
        const std::vector<Core::AttributeCompositePtr> instances =
            DiagnosticTreeTest::childrenOf(members[1]);
        ASSERT_EQ(2u, instances.size());
        EXPECT_EQ(ShapeTree::ATTR_NAME_MEMBER_STRUCTURE_INSTANCE, instances[1]->first);
        // The offset counts from the start of the array, not of the structure: the second element
        // is at 2 within Elements, which is byte 1 + 2 = 3 of the buffer.
        EXPECT_EQ(std::vector<std::string>({"ATTR_NAME_OFFSET=u64:2", "ATTR_NAME_SIZE=u64:2"}),
                  shapeEntries(instances[1]));
        const std::vector<Core::AttributeCompositePtr> words =
            DiagnosticTreeTest::childrenOf(instances[1]);
        ASSERT_EQ(1u, words.size());
        // VALUE sorts last among a member's keys, so back() picks it. Bytes 3 and 4 are 0x78 and
        // 0x56, read low byte first as 0x5678.
        EXPECT_EQ("ATTR_NAME_VALUE=text:0x5678", shapeEntries(words[0]).back());
        // A type that cannot be resolved is reported as "[unknown]" and its bytes are listed in
        // memory order, not joined into a word.
        EXPECT_EQ(std::vector<std::string>({"ATTR_NAME_NAME=text:odd", "ATTR_NAME_OFFSET=u64:5",
                                            "ATTR_NAME_SIZE=u64:2", "ATTR_NAME_TYPE=text:[unknown]",
                                            "ATTR_NAME_VALUE=text:0xAB 0xCD"}),
                  shapeEntries(members[2]));
    });
}

// The decoders' own nodes hold their values as the types they always had:
// texts as owned strings or as the static pointers given, numbers at their
// widths, pairs, maps.
TEST(DiagnosticNodeShape, DecoderNodesKeepTheirValueTypes) {
    using Operations::ReadDeviceDiagnosticInfo;
    const unsigned char bytes[4] = {0x01, 0x02, 0x03, 0x04};
    const Core::AttributeValue meta(Core::AttributePair("ATTR_NAME_M", Core::AttributeValue("m")));
    // One table row: a label for failure messages, a call that appends one node to the parent it
    // is given, and that node's expected name and entries.
    struct Row {
        const char *what;
        std::function<void(const Core::AttributeCompositePtr &)> build;
        const char *node;
        std::vector<std::string> entries;
    };
    const Row rows[] = {
        {"raw member",
         [&](const Core::AttributeCompositePtr &p) {
             // The stated size 32 and the 4 bytes printed are independent, and the offset keeps
             // the caller's uint8_t type.
             ReadDeviceDiagnosticInfo::addRawMember(p, 32, Core::AttributeValue(uint8_t(4)), "bRaw",
                                                    bytes, 4);
         },
         ShapeTree::ATTR_NAME_MEMBER,
         {"ATTR_NAME_NAME=pointer:bRaw", "ATTR_NAME_OFFSET=u8:4", "ATTR_NAME_SIZE=u64:32",
          "ATTR_NAME_TYPE=pointer:BYTE []", "ATTR_NAME_VALUE=text:0x01 0x02 0x03 0x04"}},
        {"raw words",
         [&](const Core::AttributeCompositePtr &p) {
             // The last argument counts words, not bytes: 2 words use all 4 bytes, and 0x01 0x02
             // becomes 0x0201.
             ReadDeviceDiagnosticInfo::addRawWordMember(p, 4, Core::AttributeValue(uint16_t(9)),
                                                        "wRaw", bytes, 2);
         },
         ShapeTree::ATTR_NAME_MEMBER,
         {"ATTR_NAME_NAME=pointer:wRaw", "ATTR_NAME_OFFSET=u16:9", "ATTR_NAME_SIZE=u64:4",
          "ATTR_NAME_TYPE=pointer:WORD []", "ATTR_NAME_VALUE=text:0x0201 0x0403"}},
        {"decoded member",
         [](const Core::AttributeCompositePtr &p) {
             // No offset is passed, so the node has no OFFSET entry; the size is kept as a single
             // byte.
             ReadDeviceDiagnosticInfo::addDecodedMember(p, "BYTE", 1, "bCode", "0x07");
         },
         ShapeTree::ATTR_NAME_MEMBER,
         {"ATTR_NAME_NAME=text:bCode", "ATTR_NAME_SIZE=u8:1", "ATTR_NAME_TYPE=text:BYTE",
          "ATTR_NAME_VALUE=text:0x07"}},
        {"text member",
         [](const Core::AttributeCompositePtr &p) {
             // The size is derived from the text: "AB" gives 2.
             ReadDeviceDiagnosticInfo::addTextMember(p, "Serial", "AB");
         },
         ShapeTree::ATTR_NAME_MEMBER,
         {"ATTR_NAME_NAME=text:Serial", "ATTR_NAME_SIZE=u64:2", "ATTR_NAME_TYPE=text:char []",
          "ATTR_NAME_VALUE=text:AB"}},
        {"structure with variation",
         [](const Core::AttributeCompositePtr &p) {
             ReadDeviceDiagnosticInfo::appendStructureNode(p, "S", "V");
         },
         ShapeTree::ATTR_NAME_STRUCTURE,
         {"ATTR_NAME_NAME=text:S", "ATTR_NAME_VARIATION=text:V"}},
        {"member bit",
         [](const Core::AttributeCompositePtr &p) {
             // The status stays the static pointer given here, whereas the coded index and meaning
             // bit rows expect an owned text.
             ReadDeviceDiagnosticInfo::annotateMemberBit(p, 3, "ATTR_NAME_A", "on", "critical");
         },
         ShapeTree::ATTR_NAME_BIT_POSITION,
         {"ATTR_NAME_META_VALUE=pair(ATTR_NAME_A=text:on)", "ATTR_NAME_STATUS=pointer:critical",
          "ATTR_NAME_VALUE=u8:3"}},
        {"drive map bit",
         [&](const Core::AttributeCompositePtr &p) {
             // The byte read is 0x02, in which only bit 1 is set, so a single node appears with 1
             // as both its value and its device number.
             ReadDeviceDiagnosticInfo::annotateDriveMapMember(p, bytes + 1, 1, 8);
         },
         ShapeTree::ATTR_NAME_BIT_POSITION,
         {"ATTR_NAME_ASSOCIATION=map{ATTR_NAME_DEVICE_NUMBER=u16:1}", "ATTR_NAME_VALUE=u16:1"}},
        {"coded index",
         [](const Core::AttributeCompositePtr &p) {
             // Index 5 and device number 6 differ on purpose of the check: swapping the two would
             // show up in the entries.
             ControllerStructureDecoding::appendCodedIndexNode(
                 p, 5, ReadDeviceDiagnosticInfo::makeDeviceNumberAssociation(6), "ATTR_NAME_C",
                 "code", "warning");
         },
         ShapeTree::ATTR_NAME_INDEX,
         {"ATTR_NAME_ASSOCIATION=map{ATTR_NAME_DEVICE_NUMBER=u16:6}",
          "ATTR_NAME_META_VALUE=pair(ATTR_NAME_C=text:code)", "ATTR_NAME_STATUS=text:warning",
          "ATTR_NAME_VALUE=u16:5"}},
        {"structure bit",
         [](const Core::AttributeCompositePtr &p) {
             // A null status leaves the STATUS key out altogether instead of storing an empty
             // value.
             ControllerStructureDecoding::appendBitNode(p, 2, "ATTR_NAME_B", "b", nullptr);
         },
         ShapeTree::ATTR_NAME_BIT_POSITION,
         {"ATTR_NAME_META_VALUE=pair(ATTR_NAME_B=text:b)", "ATTR_NAME_VALUE=u8:2"}},
        {"extra member",
         [](const Core::AttributeCompositePtr &p) {
             ControllerStructureDecoding::appendExtraMember(
                 p, "WORD []", 4, Core::AttributeValue(uint16_t(8)), "wExtra", "0x0001");
         },
         ShapeTree::ATTR_NAME_MEMBER,
         {"ATTR_NAME_NAME=text:wExtra", "ATTR_NAME_OFFSET=u16:8", "ATTR_NAME_SIZE=u64:4",
          "ATTR_NAME_TYPE=text:WORD []", "ATTR_NAME_VALUE=text:0x0001"}},
        {"meaning bit",
         [](const Core::AttributeCompositePtr &p) {
             StatusDecoding::appendMeaningBit(p, Core::AttributeValue(uint16_t(12)), "ATTR_NAME_D",
                                              "meaning", "informational");
         },
         ShapeTree::ATTR_NAME_BIT_POSITION,
         {"ATTR_NAME_META_VALUE=pair(ATTR_NAME_D=text:meaning)",
          "ATTR_NAME_STATUS=text:informational", "ATTR_NAME_VALUE=u16:12"}},
        {"status index",
         [&](const Core::AttributeCompositePtr &p) {
             // The caller chooses the key as well as the value, and the pair arrives in the node
             // unchanged.
             StatusDecoding::appendIndexNode(p, Core::AttributeValue(uint8_t(1)),
                                             ShapeTree::ATTR_NAME_META_VALUE, meta);
         },
         ShapeTree::ATTR_NAME_INDEX,
         {"ATTR_NAME_META_VALUE=pair(ATTR_NAME_M=text:m)", "ATTR_NAME_VALUE=u8:1"}},
        {"byte member",
         [&](const Core::AttributeCompositePtr &p) {
             // Size and offset come in as ready values and keep their different widths, u8 and
             // u16; the final 2 is the number of bytes printed.
             StatusDecoding::appendByteMember(p, "bBytes", Core::AttributeValue(uint8_t(2)),
                                              Core::AttributeValue(uint16_t(3)), bytes, 2);
         },
         ShapeTree::ATTR_NAME_MEMBER,
         {"ATTR_NAME_NAME=text:bBytes", "ATTR_NAME_OFFSET=u16:3", "ATTR_NAME_SIZE=u8:2",
          "ATTR_NAME_TYPE=text:BYTE []", "ATTR_NAME_VALUE=text:0x01 0x02"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // A new parent for each row keeps the child count below from including nodes of earlier
        // rows.
        Core::AttributeCompositePtr parent = shapeParent();
        row.build(parent);
        const std::vector<Core::AttributeCompositePtr> children =
            DiagnosticTreeTest::childrenOf(parent);
        // A helper that appends no node or more than one ends the whole test here, so children[0]
        // is read only when it exists.
        ASSERT_EQ(1u, children.size());
        EXPECT_EQ(row.node, children[0]->first);
        EXPECT_EQ(row.entries, shapeEntries(children[0]));
    }
}
