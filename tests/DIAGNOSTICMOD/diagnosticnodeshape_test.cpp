#include "diagnosticnodeshape.h"

#include "interfacediagnosticmod.h"
#include "readdevicediagnosticinfo.h"
#include "typeproxy.h"

#include "COMMANDMOD/structuretestsupport.h"
#include "DIAGNOSTICMOD/diagnostictreetestsupport.h"
#include "testutil/freshprocess.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

namespace {

namespace ShapeTree = Interface::DiagnosticMod::AttributeComposite;
using Operations::DiagnosticNodeShape;

// Each entry of the node's map as "key=type:text", in the map's order.
std::vector<std::string> shapeEntries(const Core::AttributeCompositePtr &node) {
    std::vector<std::string> entries;
    const Core::AttributeMap *map = node->second.get<Core::AttributeMap>();
    if (map == nullptr)
        return entries;
    for (Core::AttributeMap::const_iterator it = map->begin(); it != map->end(); ++it) {
        const std::type_info &type = it->second.type();
        const char *kind = type == typeid(std::string)    ? "text"
                           : type == typeid(uint64_t)     ? "u64"
                           : type == typeid(uint8_t)      ? "u8"
                           : type == typeid(const char *) ? "pointer"
                           : type == typeid(void)         ? "empty"
                                                          : "other";
        entries.push_back(it->first + "=" + kind + ":" + it->second.text());
    }
    return entries;
}

Core::AttributeCompositePtr shapeParent() {
    return Core::AttributeCompositePtr(
        new Core::AttributeComposite(ShapeTree::ATTR_NAME_STRUCTURE, Core::AttributeValue()));
}

} // namespace

// Keys listed in any order reach their own values; every node is a copy of
// its own, appended to the parent as its last child, or to none.
TEST(DiagnosticNodeShape, MakesNodesOfItsKeysWrittenInPlace) {
    enum { VALUE, NAME, SIZE, META };
    const DiagnosticNodeShape shape(ShapeTree::ATTR_NAME_MEMBER,
                                    {{ShapeTree::ATTR_NAME_VALUE, DiagnosticNodeShape::TEXT},
                                     {ShapeTree::ATTR_NAME_NAME, DiagnosticNodeShape::TEXT},
                                     {ShapeTree::ATTR_NAME_SIZE, DiagnosticNodeShape::NUMBER},
                                     {ShapeTree::ATTR_NAME_META_VALUE, DiagnosticNodeShape::ANY}});
    Core::AttributeCompositePtr parent = shapeParent();
    DiagnosticNodeShape::Node first(shape, parent);
    first.text(VALUE) = "0x01 0x02";
    first.text(NAME) = "bFirst";
    first.number(SIZE) = 2;
    first.value(META) = Core::AttributeValue(uint8_t(7));
    DiagnosticNodeShape::Node second(shape, parent);
    second.text(NAME) = "sSecond";
    second.value(META) = "pointer";
    DiagnosticNodeShape::Node alone(shape, Core::AttributeCompositePtr());

    const std::vector<Core::AttributeCompositePtr> children =
        DiagnosticTreeTest::childrenOf(parent);
    ASSERT_EQ(2u, children.size());
    EXPECT_EQ(first.node().get(), children[0].get());
    EXPECT_EQ(second.node().get(), children[1].get());
    EXPECT_EQ(ShapeTree::ATTR_NAME_MEMBER, first.node()->first);
    EXPECT_EQ(std::vector<std::string>({"ATTR_NAME_META_VALUE=u8:7", "ATTR_NAME_NAME=text:bFirst",
                                        "ATTR_NAME_SIZE=u64:2", "ATTR_NAME_VALUE=text:0x01 0x02"}),
              shapeEntries(first.node()));
    EXPECT_EQ(std::vector<std::string>({"ATTR_NAME_META_VALUE=pointer:pointer",
                                        "ATTR_NAME_NAME=text:sSecond", "ATTR_NAME_SIZE=u64:0",
                                        "ATTR_NAME_VALUE=text:"}),
              shapeEntries(second.node()));
    EXPECT_EQ(std::vector<std::string>({"ATTR_NAME_META_VALUE=empty:", "ATTR_NAME_NAME=text:",
                                        "ATTR_NAME_SIZE=u64:0", "ATTR_NAME_VALUE=text:"}),
              shapeEntries(alone.node()))
        << "a value left alone stays as the shape has it";
    EXPECT_TRUE(DiagnosticTreeTest::childrenOf(alone.node()).empty());
}

// The dump's nodes hold exactly their keys, the sizes and offsets as
// unsigned 64-bit numbers and the texts as owned strings.
TEST(DiagnosticNodeShape, DumpNodesHoldTheirKeysAsTypedValues) {
    TestUtil::inFreshProcess([] {
        Operations::ReadDeviceDiagnosticInfo operation;
        StructureTest::registerTestStructure("SHAPE_ELEMENT", 2, {{"wCode", 0, 2, "SA_WORD"}});
        StructureTest::registerTestStructure("SHAPE_OUTER", 7,
                                             {{"bByte", 0, 1, "SA_BYTE"},
                                              {"Elements", 1, 4, "SHAPE_ELEMENT []"},
                                              {"odd", 5, 2, "ODD_LAYOUT"}});
        const unsigned char bytes[7] = {0x5A, 0x34, 0x12, 0x78, 0x56, 0xAB, 0xCD};
        Core::AttributeCompositePtr node = shapeParent();
        operation.decodeStructure("SHAPE_OUTER", bytes, sizeof(bytes), node,
                                  Common::shared_ptr<Core::Device>());
        EXPECT_EQ(std::vector<std::string>({"ATTR_NAME_SIZE=u64:7"}), shapeEntries(node));
        const std::vector<Core::AttributeCompositePtr> members =
            DiagnosticTreeTest::childrenOf(node);
        ASSERT_EQ(3u, members.size());
        EXPECT_EQ(std::vector<std::string>({"ATTR_NAME_NAME=text:bByte", "ATTR_NAME_OFFSET=u64:0",
                                            "ATTR_NAME_SIZE=u64:1", "ATTR_NAME_TYPE=text:BYTE",
                                            "ATTR_NAME_VALUE=text:0x5A"}),
                  shapeEntries(members[0]));
        EXPECT_EQ(ShapeTree::ATTR_NAME_MEMBER_STRUCTURE, members[1]->first);
        EXPECT_EQ(std::vector<std::string>({"ATTR_NAME_NAME=text:Elements",
                                            "ATTR_NAME_OFFSET=u64:1", "ATTR_NAME_SIZE=u64:4",
                                            "ATTR_NAME_TYPE=text:SHAPE_ELEMENT []"}),
                  shapeEntries(members[1]));
        const std::vector<Core::AttributeCompositePtr> instances =
            DiagnosticTreeTest::childrenOf(members[1]);
        ASSERT_EQ(2u, instances.size());
        EXPECT_EQ(ShapeTree::ATTR_NAME_MEMBER_STRUCTURE_INSTANCE, instances[1]->first);
        EXPECT_EQ(std::vector<std::string>({"ATTR_NAME_OFFSET=u64:2", "ATTR_NAME_SIZE=u64:2"}),
                  shapeEntries(instances[1]));
        const std::vector<Core::AttributeCompositePtr> words =
            DiagnosticTreeTest::childrenOf(instances[1]);
        ASSERT_EQ(1u, words.size());
        EXPECT_EQ("ATTR_NAME_VALUE=text:0x5678", shapeEntries(words[0]).back());
        EXPECT_EQ(std::vector<std::string>({"ATTR_NAME_NAME=text:odd", "ATTR_NAME_OFFSET=u64:5",
                                            "ATTR_NAME_SIZE=u64:2", "ATTR_NAME_TYPE=text:[unknown]",
                                            "ATTR_NAME_VALUE=text:0xAB 0xCD"}),
                  shapeEntries(members[2]));
    });
}
