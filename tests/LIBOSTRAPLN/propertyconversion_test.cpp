// One attribute composite to one report property, with the display names
// and values the presentation gives it and a member's readable value.

#include "reportgenerator.h"

#include "diagnosticcompositebuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

namespace {

using namespace DiagnosticBuild;
using OSTRAPLN_PRIVATE::CReportGenerator;

// The lookup returns a pair by value. The name in it tells success from failure: on a hit it
// repeats the name asked for, on a miss it is empty.
TEST(PropertyConversion, FindCompositeAttributeCopiesTheValueOrGivesTheEmptyPair) {
    CReportGenerator generator;
    const CompositeNode member =
        node("ATTR_NAME_MEMBER", {{"ATTR_NAME_NAME", "wCount"},
                                  {"ATTR_NAME_VALUE", "0x0004"},
                                  {"ATTR_NAME_OFFSET", Core::AttributeValue(12u)}});

    Common::pair<std::string, Core::AttributeValue> found =
        generator.findCompositeAttribute(member, "ATTR_NAME_VALUE");
    EXPECT_EQ("ATTR_NAME_VALUE", found.first);
    EXPECT_EQ("0x0004", found.second.text());
    // The offset is held as an unsigned number and not as text, so the copied value must still
    // give its decimal form, 12.
    found = generator.findCompositeAttribute(member, "ATTR_NAME_OFFSET");
    EXPECT_EQ("ATTR_NAME_OFFSET", found.first);
    EXPECT_EQ("12", found.second.text());

    // Absent, a prefix of a present name, or a node whose value is no map.
    const CompositeNode notAMap(
        new Core::AttributeComposite("ATTR_NAME_MEMBER", Core::AttributeValue("ATTR_NAME_VALUE")));
    // The name must match in full, so ATTR_NAME_VAL does not find ATTR_NAME_VALUE. In the last row
    // the sought name is the node's plain text value, which must not count as an entry.
    const std::vector<std::pair<CompositeNode, std::string>> absent = {
        {member, "ATTR_NAME_SIZE"}, {member, "ATTR_NAME_VAL"}, {notAMap, "ATTR_NAME_VALUE"}};
    for (const auto &lookup : absent) {
        const Common::pair<std::string, Core::AttributeValue> missing =
            generator.findCompositeAttribute(lookup.first, lookup.second);
        EXPECT_EQ("", missing.first) << lookup.second;
        EXPECT_EQ("", missing.second.text()) << lookup.second;
        // The value of a miss holds an empty string rather than nothing at all, so a caller may
        // read it as text without checking first.
        EXPECT_TRUE(missing.second.type() == typeid(std::string)) << lookup.second;
    }
}

// The expected text is the property's name followed by its attributes in braces, in byte order of
// their names. That is why deviceType stands before id and a leftover ATTR_NAME_ name stands
// first.
struct ConvertCase {
    const char *what;
    CompositeNode composite;
    bool withDeviceType;
    std::string expected;
};

// Each row isolates one rule of the conversion from a single composite to a single property.
TEST(PropertyConversion, ConvertCompositeWritesDisplayNamesAndValues) {
    // A readable value can depend on the name and the offset together: 0x1E is 30 and reads 3
    // second(s) at offset 98, but gets no metaValue at offset 4. The offset itself is not written
    // out. For dwRISSize, 0x800 is 2048, and 2048 * 512 bytes make 1 MiB. withDeviceType moves the
    // type from type to deviceType. An error record gets statusLevel Critical even when its own
    // status says informational or its value is no map, whereas other nodes without a map keep
    // just their element name.
    const std::vector<ConvertCase> cases = {
        {"a member: the offset feeds only the member formatting", member("bFlags", "0x01", {}, "8"),
         false, memberLine("Flags", "0x01")},
        {"a member with a readable value", member("dwRISSize", "0x800"), false,
         memberLine("RIS Size", "0x800", "1 MiB")},
        {"a member whose offset picks its rule", member("wTimerRemaining", "0x1E", {}, "98"), false,
         memberLine("Timer Remaining", "0x1e", "3 second(s)")},
        {"the same member at another offset", member("wTimerRemaining", "0x1E", {}, "4"), false,
         memberLine("Timer Remaining", "0x1e")},
        {"a structure",
         node("ATTR_NAME_STRUCTURE",
              {{"ATTR_NAME_NAME", "SURFACE_STATUS"}, {"ATTR_NAME_VARIATION", "2"}}),
         false, "MetaStructure {id=Surface Status, variation=2}"},
        {"the status is written as statusLevel only",
         node("ATTR_NAME_BIT_POSITION",
              {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_WARNING"}, {"ATTR_NAME_VALUE", "3"}}),
         false, "ATTR_NAME_BIT_POSITION {statusLevel=Warning, value=3}"},
        {"the type without withDeviceType",
         node("ATTR_NAME_DIAGNOSTIC_DATA",
              {{"ATTR_NAME_TYPE", "ATTR_VALUE_TYPE_ARRAY_CONTROLLER"}, {"ATTR_NAME_NAME", "ctrl"}}),
         false, "Device {id=Ctrl, type=ArrayController}"},
        {"the type with withDeviceType",
         node("ATTR_NAME_DIAGNOSTIC_DATA",
              {{"ATTR_NAME_TYPE", "ATTR_VALUE_TYPE_ARRAY_CONTROLLER"}, {"ATTR_NAME_NAME", "ctrl"}}),
         true, "Device {deviceType=ArrayController, id=Ctrl}"},
        {"an association never shows",
         node("ATTR_NAME_INDEX",
              {{"ATTR_NAME_ASSOCIATION", Core::AttributeMap()}, {"ATTR_NAME_VALUE", "5"}}),
         false, "ATTR_NAME_INDEX {value=5}"},
        {"a meta value is kept as metaValue",
         node("ATTR_NAME_MEMBER",
              {{"ATTR_NAME_NAME", "bMode"},
               {"ATTR_NAME_META_VALUE", metaValue("ATTR_NAME_MODE", "ATTR_VALUE_MODE_FAST")},
               {"ATTR_NAME_VALUE", "0x02"}}),
         false, "MetaProperty {id=Mode, metaValue=Fast, value=0x02}"},
        {"numbers in decimal, the offset's too",
         node("ATTR_NAME_MEMBER", {{"ATTR_NAME_NAME", "wTimerRemaining"},
                                   {"ATTR_NAME_OFFSET", Core::AttributeValue(98ul)},
                                   {"ATTR_NAME_SIZE", Core::AttributeValue(18446744073709551615ul)},
                                   {"ATTR_NAME_VALUE", "0x1E"}}),
         false,
         "MetaProperty {id=Timer Remaining, metaValue=3 second(s), size=18446744073709551615, "
         "value=0x1e}"},
        {"a zero in decimal",
         node("ATTR_NAME_INDEX", {{"ATTR_NAME_VALUE", Core::AttributeValue(0ul)}}), false,
         "ATTR_NAME_INDEX {value=0}"},
        {"a name without a display name stays",
         node("ATTR_NAME_MEMBER", {{"ATTR_NAME_BIT_VALUE", "1"}, {"ATTR_NAME_NAME", "x"}}), false,
         "MetaProperty {ATTR_NAME_BIT_VALUE=1, id=X}"},
        {"an error record is critical whatever its status",
         node("ATTR_NAME_ERROR", {{"ATTR_NAME_NAME", "wCommandStatus"},
                                  {"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_INFORMATIONAL"},
                                  {"ATTR_NAME_TYPE", "WORD"},
                                  {"ATTR_NAME_VALUE", "0x0002"}}),
         false, "MetaProperty {id=Command Status, statusLevel=Critical, type=WORD, value=0x0002}"},
        {"a node whose value is no map keeps only its name",
         CompositeNode(
             new Core::AttributeComposite("ATTR_NAME_STRUCTURE", Core::AttributeValue(7u))),
         true, "MetaStructure {}"},
        {"an error record whose value is no map is still critical",
         CompositeNode(new Core::AttributeComposite("ATTR_NAME_ERROR", Core::AttributeValue("x"))),
         false, "MetaProperty {statusLevel=Critical}"},
    };
    // One generator converts all the rows in turn, so a result that depended on an earlier
    // conversion would show up as a mismatch.
    CReportGenerator generator;
    for (const ConvertCase &c : cases) {
        Common::shared_ptr<OSTRAPLN_PRIVATE::PropertyComposite> property =
            generator.convertComposite(c.composite, c.withDeviceType);
        // Stops the test on a null result, because the next lines dereference the property.
        ASSERT_FALSE(property.isNull()) << c.what;
        EXPECT_EQ(c.expected, describeNode(*property)) << c.what;
        // The result stands alone, with neither parent nor children: convertComposite handles the
        // one node it is given, and linking properties into a tree is a separate step.
        EXPECT_FALSE(property->HasParent()) << c.what;
        EXPECT_TRUE(property->ChildrenBegin() == property->ChildrenEnd()) << c.what;
    }
}

} // namespace
