// The diagnostic composite tree to report properties: the dispatcher, its
// three tests, the generic converter and the byte-dump converter, on
// hand-built trees. Names show as the display lookups give them: structure
// names as words, member names without their type prefix.

#include "reportgenerator.h"

#include "LIBOSTRAPLN/reportwalktestsupport.h"
#include "diagnosticcompositebuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace DiagnosticBuild;
using OSTRAPLN_PRIVATE::CReportGenerator;
using OSTRAPLN_PRIVATE::PropertyComposite;
// One entry stands for one described node, indented two spaces for each level below the parent
// that was handed in, so comparing two lists checks nesting and order along with the properties.
typedef std::vector<std::string> Lines;

// All three predicates run on every node, and each row expects at most one of them to be true, so
// a row also pins the answers that must stay false.
struct NodeTestCase {
    const char *what;
    CompositeNode node;
    bool bits;
    // A single index child with a bit below it is enough: in the case that expects true, the first
    // index node has no bits and the second has one.
    bool indexedBits;
    // True needs a structure node whose first child is an error record. The same record as the
    // second child, or first below a member structure, gives false.
    bool error;
};

TEST(DiagnosticProperties, TestsLookAtTheChildrenKinds) {
    // One bit node hangs in several of these trees at once. That makes no difference to the
    // predicates, while convertsApart further down refuses a tree for it.
    const CompositeNode bit = bitPosition({{"ATTR_NAME_VALUE", "0"}});
    // Depth separates the first two answers. A bit position counts for hasBitPositions as a direct
    // child, even behind a member; for hasIndexedBitPositions it must lie one level lower, with an
    // index node as its parent. A bit below a member child meets neither condition, so both
    // answers stay false there.
    const std::vector<NodeTestCase> cases = {
        {"no children", member("b", "0x00"), false, false, false},
        {"a bit position among members", member("b", "0x01", {member("c", "0x00"), bit}), true,
         false, false},
        {"index nodes without bits", member("b", "0x01", {indexNode({{"ATTR_NAME_VALUE", "0"}})}),
         false, false, false},
        {"an index node with bits",
         member("b", "0x01", {indexNode({{"ATTR_NAME_VALUE", "0"}}), indexNode({}, {bit})}), false,
         true, false},
        {"a bit below a member child is not an index's",
         member("b", "0x01", {member("c", "0x00", {bit})}), false, false, false},
        {"a structure whose first child is an error",
         structure("S", {errorRecord("wCommandStatus", "0x0001"), member("a", "0x00")}), false,
         false, true},
        {"an error that is not first", structure("S", {member("a", "0x00"), errorRecord("b", "1")}),
         false, false, false},
        {"an empty structure", structure("S"), false, false, false},
        {"an error first below a member structure",
         node("ATTR_NAME_MEMBER_STRUCTURE", {}, {errorRecord("b", "1")}), false, false, false},
    };
    CReportGenerator generator;
    for (const NodeTestCase &c : cases) {
        // This line is the same for every row, so the streamed text is what names the failing
        // case. EXPECT lets the remaining predicates and rows run after a mismatch.
        EXPECT_EQ(c.bits, generator.hasBitPositions(c.node)) << c.what;
        EXPECT_EQ(c.indexedBits, generator.hasIndexedBitPositions(c.node)) << c.what;
        EXPECT_EQ(c.error, generator.isErrorStructure(c.node)) << c.what;
    }
}

struct DispatchCase {
    const char *what;
    // The rule for SURFACE_STATUS compares with the short form "ArrayController". The attribute
    // text ATTR_VALUE_TYPE_ARRAY_CONTROLLER counts as another device, and the structure is then
    // left out.
    std::string deviceType;
    CompositeNode node;
    // An empty list means that the dispatcher must add nothing for the node, not that the result
    // goes unchecked.
    Lines expected;
};

// The line that errorRecord("wCommandStatus", "0x0001") turns into, wherever the record stands:
// the name loses its w and the type reads WORD. Cases that nest the record put the indentation in
// front.
const std::string ERROR_LINE =
    "MetaProperty {id=Command Status, statusLevel=Critical, type=WORD, value=0x0001}";

// The result depends on the kind of node, its name and its children together. A name can leave a
// structure out or reorder its members, but an error as first child overrides the leaving out, so
// a failed SURFACE_STATUS or CREATED_BY_DATA still reaches the report.
TEST(DiagnosticProperties, DispatcherPicksTheConverterByKindAndName) {
    const CompositeNode bit = bitPosition({{"ATTR_NAME_VALUE", "0"}});
    const CompositeNode error = errorRecord("wCommandStatus", "0x0001");
    // A bit position or an index node that carries just the value 0 gives this row, beneath a
    // MetaStructure without an id. The text is the same for both kinds, so one constant serves all
    // the cases with such instances.
    const std::string defaultStatus = row("Status", "Informational", "13");
    // For a member with instances, size is the length of its value text, not a byte count: "0x01"
    // gives 4, "0x0001" gives 6 and "0x01 0x02 0x03" gives 14. A sense code goes before its
    // qualifier: qualifier 0x01, code 0x02 and other 0x03 come out as ASC 0x02, ASCQ 0x01, Other
    // 0x03. Children outweigh the name: bBuffer with a bit child becomes instances, whereas a
    // childless bNVRAMRawHexDump becomes a dump.
    const std::vector<DispatchCase> cases = {
        {"a structure with its members",
         "Other",
         structure("CONTROLLER_STATUS", {member("bA", "0x01"), member("bB", "0x02")}),
         {"MetaStructure {id=Controller Status}", "  " + memberLine("A", "0x01"),
          "  " + memberLine("B", "0x02")}},
        {"a failed SURFACE_STATUS is reported under any device",
         "Other",
         structure("SURFACE_STATUS", {error, member("bA", "0x01")}),
         {"MetaStructure {id=Surface Status}", "  " + ERROR_LINE, "  " + memberLine("A", "0x01")}},
        {"a failed CREATED_BY_DATA is reported",
         "ArrayController",
         structure("CREATED_BY_DATA", {error}),
         {"MetaStructure {id=Created By Data}", "  " + ERROR_LINE}},
        {"a failed error log is converted generically",
         "Other",
         structure("SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG",
                   {error, member("dwErrorsLogged", "0x00000003")}),
         {"MetaStructure {id=Serial SCSI Physical Drive Error Log}", "  " + ERROR_LINE,
          "  " + memberLine("Errors Logged", "0x00000003", "3")}},
        {"SURFACE_STATUS under an array controller",
         "ArrayController",
         structure("SURFACE_STATUS", {member("bA", "0x01")}),
         {"MetaStructure {id=Surface Status}", "  " + memberLine("A", "0x01")}},
        {"SURFACE_STATUS under another device",
         "ATTR_VALUE_TYPE_ARRAY_CONTROLLER",
         structure("SURFACE_STATUS", {member("bA", "0x01")}),
         {}},
        {"CREATED_BY_DATA",
         "ArrayController",
         structure("CREATED_BY_DATA", {member("a", "0x1")}),
         {}},
        {"a qualifier stored before its sense code",
         "Other",
         structure("SENSE", {member("bQualifier", "0x01"), member("bSenseCode", "0x02"),
                             member("bOther", "0x03")}),
         {"MetaStructure {id=Sense}", "  " + memberLine("ASC", "0x02"),
          "  " + memberLine("ASCQ", "0x01"), "  " + memberLine("Other", "0x03")}},
        {"a sense code before its qualifier keeps the order",
         "Other",
         structure("SENSE", {member("bSenseCode", "0x02"), member("bQualifier", "0x01")}),
         {"MetaStructure {id=Sense}", "  " + memberLine("ASC", "0x02"),
          "  " + memberLine("ASCQ", "0x01")}},
        {"a lone qualifier at the end, an index and a bit child skipped",
         "Other",
         structure("SENSE", {indexNode({}), member("bSenseCode", "0x02"), bit,
                             member("bQualifier", "0x01")}),
         {"MetaStructure {id=Sense}", "  " + memberLine("ASC", "0x02"),
          "  " + memberLine("ASCQ", "0x01")}},
        {"a member with bit positions",
         "Other",
         member("bFlags", "0x01", {bit}),
         {"MetaPropertyStructure {id=Flags, size=4, type=char [], value=0x01}",
          "  MetaStructure {}", "    " + defaultStatus}},
        {"a bBuffer with children goes by the child rules",
         "Other",
         member("bBuffer", "0x01 0x02 0x03", {bit}),
         {"MetaPropertyStructure {id=RIS Hex Dump, size=14, type=char [], value=0x01 0x02 0x03}",
          "  MetaStructure {}", "    " + defaultStatus}},
        {"index children without bits are dropped from a plain member",
         "Other",
         member("wMap", "0x0001", {indexNode({{"ATTR_NAME_VALUE", "0"}})}),
         {memberLine("Map", "0x0001")}},
        {"index children of a device-number member make instances",
         "Other",
         member("wDeviceNumber", "0x0001", {indexNode({{"ATTR_NAME_VALUE", "0"}})}),
         {"MetaPropertyStructure {id=Device Number, size=6, type=char [], value=0x0001}",
          "  MetaStructure {}", "    " + defaultStatus}},
        {"a member with a member child",
         "Other",
         member("bOuter", "0x01", {member("bInner", "0x02")}),
         {memberLine("Outer", "0x01"), "  " + memberLine("Inner", "0x02")}},
        {"a childless bNVRAMRawHexDump is a byte dump",
         "Other",
         member("bNVRAMRawHexDump", "0x01 0x02 0x03"),
         {"MetaProperty {ATTR_NAME_OFFSET=0, id=NVRAM Raw Hex Dump, size=1, type=BYTE, "
          "value=01 02 03}"}},
        {"a member structure with its instances",
         "Other",
         memberStructure("driveInfo", {instance("0", "8", {member("bA", "0x01")}),
                                       instance("8", "8", {member("bA", "0x02")})}),
         {"MetaPropertyStructure {id=Info, size=64, type=STRUCT}", "  MetaStructure {size=8}",
          "    " + memberLine("A", "0x01"), "  MetaStructure {size=8}",
          "    " + memberLine("A", "0x02")}},
        {"an error record alone", "Other", error, {ERROR_LINE}},
    };
    CReportGenerator generator;
    for (const DispatchCase &c : cases) {
        // Whole lists are compared, so an extra, missing or misplaced node fails just as a wrong
        // property does.
        EXPECT_EQ(c.expected, dispatched(generator, c.node, c.deviceType)) << c.what;
    }
}

TEST(DiagnosticProperties, GenericConverterAppendsAndReturnsTheComposite) {
    CReportGenerator generator;
    // Both conversions add to this one node, so the second must leave the result of the first in
    // place.
    Common::shared_ptr<PropertyComposite> device = deviceNode();
    const Common::shared_ptr<PropertyComposite> first =
        generator.convertCompositeTree(structure("A", {member("bA", "0x01")}), device);
    // A structure without children still yields its own node, just with no lines below it.
    const Common::shared_ptr<PropertyComposite> second =
        generator.convertCompositeTree(structure("B"), device);
    Lines expected = {"MetaStructure {id=A}", "  " + memberLine("A", "0x01"),
                      "MetaStructure {id=B}"};
    EXPECT_EQ(expected, describeChildren(*device));
    // Assertions rather than expectations, because the lines below dereference the results and a
    // null one has to end the test here.
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());
    EXPECT_TRUE(first->HasParent());
    OSTRAPLN_PRIVATE::Property::ChildPosition at = device->ChildrenBegin();
    // Addresses are compared, not texts: a returned copy would read the same, yet changes made
    // through it would never reach the device's tree.
    EXPECT_EQ(first.get(), at->get());
    ++at;
    EXPECT_EQ(second.get(), at->get());
}

// A whole device: structures, a member structure nested in an instance, a
// failed structure, and the left-out structures between them.
TEST(DiagnosticProperties, DeviceTreeKeepsTheDecodedOrder) {
    // The root gives no line of its own, as only its children are converted. CREATED_BY_DATA has
    // neither members nor an error here and drops out, while SENSE_CACHE stays although an error
    // record is all it holds.
    const CompositeNode data = node(
        "ATTR_NAME_DIAGNOSTIC_DATA", {{"ATTR_NAME_TYPE", "ATTR_VALUE_TYPE_ARRAY_CONTROLLER"}},
        {structure("ID_CONTROLLER", {member("bA", "0x01")}), structure("CREATED_BY_DATA"),
         structure("SENSE_CONFIG",
                   {memberStructure(
                        "slots",
                        {instance("0", "4",
                                  {member("bB", "0x02"),
                                   memberStructure(
                                       "inner", {instance("0", "2", {member("bC", "0x03")})})})}),
                    member("bD", "0x04")}),
         structure("SENSE_CACHE", {errorRecord("wCommandStatus", "0x0001")})});
    CReportGenerator generator;
    Common::shared_ptr<PropertyComposite> device = deviceNode("ArrayController");
    // Children are handed over one at a time in stored order, each adding below the same device
    // node; that is how the report comes to follow the order of the tree.
    for (Core::AttributeCompositeList::iterator it = data->childrenBegin();
         it != data->childrenEnd(); ++it)
        generator.convertDiagnosticComposite(*it, device);
    // Every level adds two spaces. The member C lies below a structure, a member structure, an
    // instance, the inner member structure and its instance, five levels, hence ten spaces. D
    // returns to two, since it belongs to SENSE_CONFIG and must not land in the last instance.
    const Lines expected = {
        "MetaStructure {id=Id Controller}",
        "  " + memberLine("A", "0x01"),
        "MetaStructure {id=Sense Config}",
        "  MetaPropertyStructure {id=Slots, size=64, type=STRUCT}",
        "    MetaStructure {size=4}",
        "      " + memberLine("B", "0x02"),
        "      MetaPropertyStructure {id=Inner, size=64, type=STRUCT}",
        "        MetaStructure {size=2}",
        "          " + memberLine("C", "0x03"),
        "  " + memberLine("D", "0x04"),
        "MetaStructure {id=Sense Cache}",
        "  " + ERROR_LINE,
    };
    EXPECT_EQ(expected, describeChildren(*device));
}

// A drive's tree that converts without the device tree: structures, a
// bit-field member, an element-indexed member, an association that only
// hides its node, and meta values shown with the drive's block size.
CompositeNode apartTree() {
    // Each call builds a new tree, so its nodes have no second holder, which convertsApart would
    // refuse. The member's value 0xB2D05E00 is 3000000000, the same number as in the meta value.
    return node(
        "ATTR_NAME_DIAGNOSTIC_DATA", {{"ATTR_NAME_TYPE", "ATTR_VALUE_TYPE_PHYSICAL_DRIVE"}},
        {structure("ID_PHYSICAL_DRIVE",
                   {member("bA", "0x01"),
                    node("ATTR_NAME_MEMBER", {{"ATTR_NAME_NAME", "dwTotalBlocks"},
                                              {"ATTR_NAME_META_VALUE",
                                               metaValue("ATTR_NAME_TOTAL_BLOCKS", "3000000000")},
                                              {"ATTR_NAME_VALUE", "0xB2D05E00"}}),
                    member("bFlags", "0x01", {bitPosition({{"ATTR_NAME_VALUE", "0"}})}),
                    member("wDeviceNumber", "0x0001", {indexNode({{"ATTR_NAME_VALUE", "0"}})}),
                    indexNode({{"ATTR_NAME_ASSOCIATION", Core::AttributeMap()},
                               {"ATTR_NAME_VALUE", Core::AttributeValue(5u)}})}),
         structure("SENSE_CACHE", {errorRecord("wCommandStatus", "0x0001")})});
}

// Only a tree whose conversion reads nothing of the device tree converts
// apart: none whose nodes are shared or hold what is not text and numbers,
// nor one where an association names a device (a meta value under the
// association's name, or an element or bit of a bit-field or indexed member).
TEST(DiagnosticProperties, OnlyWhatReadsNoDeviceTreeConvertsApart) {
    const CompositeNode association = node("ATTR_NAME_ASSOCIATION", {});
    // On an element or a bit of a member, this association makes the tree refuse to convert apart.
    // apartTree() has an equally empty association on an index node directly below a structure and
    // still passes, so the place of the node decides.
    const CompositeAttributes associated = {{"ATTR_NAME_VALUE", "0"},
                                            {"ATTR_NAME_ASSOCIATION", Core::AttributeMap()}};
    // This local handle lives on beside the one in the tree, and that second holder alone changes
    // the answer: apartTree() contains an equal member built in place and is accepted.
    const CompositeNode shared = member("bA", "0x01");
    // One number and one text, the two kinds of entry that a value list may hold without keeping
    // the tree from converting apart.
    Core::AttributeValueList plainList;
    plainList.push_back(Core::AttributeValue(1u));
    plainList.push_back(Core::AttributeValue("x"));
    // The trees are built in place, so each has its table row as its holder, except for the nodes
    // `shared` and `association`, which the locals above hold as well.
    const struct {
        const char *what;
        CompositeNode tree;
        bool apart;
    } cases[] = {
        {"the drive's tree", apartTree(), true},
        {"a meta value under the association's name",
         structure("S", {node("ATTR_NAME_MEMBER", {{"ATTR_NAME_NAME", "bOwner"},
                                                   {"ATTR_NAME_META_VALUE",
                                                    metaValue("ATTR_NAME_ASSOCIATION", "x")}})}),
         false},
        {"a bit of a bit-field member with an association",
         structure("S", {member("bFlags", "0x01", {bitPosition(associated)})}), false},
        {"an element of an indexed member with an association",
         structure("S", {member("wDeviceNumber", "0x0001", {indexNode(associated)})}), false},
        {"a bit of an indexed element with an association",
         structure("S",
                   {member("wMap", "0x0001",
                           {indexNode({{"ATTR_NAME_VALUE", "0"}}, {bitPosition(associated)})})}),
         false},
        {"a tree held as a value",
         structure("S", {node("ATTR_NAME_MEMBER",
                              {{"ATTR_NAME_NAME", "bA"},
                               {"ATTR_NAME_VALUE", Core::AttributeValue(association)}})}),
         false},
        {"a value list of texts and numbers",
         structure("S", {node("ATTR_NAME_MEMBER",
                              {{"ATTR_NAME_NAME", "bA"},
                               {"ATTR_NAME_VALUE", Core::AttributeValue(plainList)}})}),
         true},
        {"a node held elsewhere too", structure("S", {shared}), false},
    };
    // Rows are taken by reference, as a copied row would add a second holder to the root of its
    // tree.
    for (const auto &c : cases)
        EXPECT_EQ(c.apart, CReportGenerator::convertsApart(c.tree)) << c.what;
    // An empty handle is answered with false, so a caller may ask without testing for one first.
    EXPECT_FALSE(CReportGenerator::convertsApart(CompositeNode()));
}

// Converted apart with the drive's facts, the tree gives the nodes it gives
// converted for the drive as the current device.
TEST(DiagnosticProperties, ConvertedApartAsForTheCurrentDevice) {
    const Core::DevicePtr root(WalkTest::walkDevice("ATTR_VALUE_TYPE_MOD_ROOT", "R"));
    const WalkTest::WalkDevicePtr drive =
        WalkTest::under(root, WalkTest::walkDevice("ATTR_VALUE_TYPE_PHYSICAL_DRIVE", "R:D"));
    drive->set("ATTR_NAME_BLOCK_SIZE", "4096");
    // One tree goes through both conversions, so the first must leave it as it found it for the
    // two results to agree.
    const CompositeNode tree = apartTree();
    ASSERT_TRUE(CReportGenerator::convertsApart(tree));

    CReportGenerator current;
    // The drive has to be set before the first child is converted, because this path takes the
    // block size and type from the current device.
    current.m_currentDevice = drive;
    Common::shared_ptr<PropertyComposite> expected = deviceNode("PhysicalDrive");
    for (Core::AttributeCompositeList::iterator it = tree->childrenBegin();
         it != tree->childrenEnd(); ++it)
        current.convertDiagnosticComposite(*it, expected);

    // A second generator whose current device is not set here, so the drive's facts can reach the
    // conversion only through the argument of convertApart.
    CReportGenerator apart;
    Common::shared_ptr<PropertyComposite> converted = deviceNode("PhysicalDrive");
    // The whole tree is passed, not child by child as above, and the children's nodes still land
    // directly below the given parent.
    apart.convertApart(tree, converted, OSTRAPLN_PRIVATE::displayDeviceFacts(drive));
    const Lines lines = describeChildren(*converted);
    // Equality alone would also hold if both results lacked the meta value's text, which is why a
    // concrete text is looked for next.
    EXPECT_EQ(describeChildren(*expected), lines);
    // The drive's block size and type made the meta value's text.
    EXPECT_NE(lines.end(), std::find_if(lines.begin(), lines.end(), [](const std::string &line) {
                  // 3000000000 blocks of 4096 bytes are 12,288,000,000,000 bytes, shown as 12.2 TB
                  // with the further decimals cut, not rounded. Blocks of 512 bytes would make
                  // about 1.5 TB, so the text proves that the drive's own block size was used.
                  return line.find("metaValue=12.2 TB") != std::string::npos;
              }));
}

struct HexDumpCase {
    // A std::string, because two of the values contain NUL bytes, at which a plain C string would
    // end.
    std::string value;
    std::string expected;
};

// The "0x" prefixes go from a dump of three or more elements. Texts cut
// short or ending in a blank are read only inside their characters.
TEST(DiagnosticProperties, HexDumpDropsTheElementPrefixes) {
    // A second blank decides, not a complete third element: "0x12 0x34" stays as it is, but with a
    // blank at its end it becomes "12 34". The texts here that do not begin with 0x keep every
    // character, however many blanks they have. An empty last element adds nothing, whereas an
    // empty first one leaves its blank, as in " 34 56". The explicit length 14 keeps the
    // characters after a NUL in the string.
    const std::vector<HexDumpCase> cases = {
        {"0x12 0x34 0x56 0x78", "12 34 56 78"},
        {"0x12 0x34 0x56", "12 34 56"},
        {"0xab 0xcd 0xef", "ab cd ef"},
        {"0x12 0x34", "0x12 0x34"},
        {"0x12", "0x12"},
        {"", ""},
        {"All Zeroes (64 x [0x00])", "All Zeroes (64 x [0x00])"},
        {"12 34 56 78 9a", "12 34 56 78 9a"},
        // cut short or with a trailing blank: no element is read past the end
        {"0x12 0x34 ", "12 34"},
        {"0x12 0x34 0x", "12 34"},
        {"0x12 0x34 0x5", "12 34 5"},
        {"0x12 0x34 0x56 ", "12 34 56"},
        {"0x12 0x34 0x56 0x", "12 34 56"},
        // an element's digits end at a NUL byte
        {std::string("0x1\0 0x34 0x56", 14), "1 34 56"},
        {std::string("0x\0\0 0x34 0x56", 14), " 34 56"},
    };
    CReportGenerator generator;
    for (const HexDumpCase &c : cases) {
        // A new parent for each value, so that exactly one line is expected every time.
        Common::shared_ptr<PropertyComposite> parent = deviceNode();
        // The converter is called directly, so none of the dispatcher's choices by name or
        // children come into play.
        generator.convertHexDumpMember(member("bBuffer", c.value), parent);
        const Lines lines = describeChildren(*parent);
        // Without this stop, lines[0] would read past the end of an empty list.
        ASSERT_EQ(1u, lines.size()) << c.value;
        // Offset 0, size 1 and type BYTE are the same for every value, the empty one included; the
        // size does not count the dump's elements.
        EXPECT_EQ(
            std::string("MetaProperty {ATTR_NAME_OFFSET=0, id=RIS Hex Dump, size=1, type=BYTE, "
                        "value=") +
                c.expected + "}",
            lines[0])
            << c.value;
    }

    // A member without a value gets none; its children are not looked at.
    Common::shared_ptr<PropertyComposite> parent = deviceNode();
    // No value differs from an empty one: the empty text above still gives offset, size, type and
    // "value=", while here the id is all that remains.
    generator.convertHexDumpMember(
        node("ATTR_NAME_MEMBER", {{"ATTR_NAME_NAME", "bBuffer"}}, {member("x", "0x01")}), parent);
    EXPECT_EQ(Lines({"MetaProperty {id=RIS Hex Dump}"}), describeChildren(*parent));
}

} // namespace
