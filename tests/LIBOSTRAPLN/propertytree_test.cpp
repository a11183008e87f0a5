#include "demo/reporttrees.h"
#include "propertytree.h"

#include "testutil/freshprocess.h"

#include <gtest/gtest.h>

#include "outputstream.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace PropertyTreeTest;
using OSTRAPLN_PRIVATE::buildTextPath;
using OSTRAPLN_PRIVATE::displayValue;
using OSTRAPLN_PRIVATE::replaceAll;
using OSTRAPLN_PRIVATE::ReplacingOutputStream;

namespace {

// A node of the abstract kind alone: it takes no children.
class PlainProperty : public Property {
public:
    PlainProperty() : Property("MetaProperty") {}
    void Generate(Common::OutputStream &, int, bool, unsigned int) override {}
    void WriteJSONObject(Common::OutputStream &, unsigned int) override {}
    void WriteJSONMetaStructure(Common::OutputStream &, int, unsigned int, std::string) override {}
    void WriteJSONDevice(Common::OutputStream &, int, unsigned int) override {}
    void WriteJSONKey(Common::OutputStream &, std::string) override {}
};

// Answers that it took a child but keeps none, so the child it is made the
// parent of is missing from its list.
class ForgetfulComposite : public PropertyComposite {
public:
    ForgetfulComposite() : PropertyComposite("Device") {}
    bool AppendChild(Common::shared_ptr<Property>) override { return true; }
};

std::vector<std::string> attributeNames(Property &node) {
    std::vector<std::string> names;
    for (OSTRAPLN_PRIVATE::PropertyAttributes::iterator at = node.m_attributes.begin();
         at != node.m_attributes.end(); ++at)
        names.push_back(at->first);
    return names;
}

} // namespace

// Before any report there is no root: the first fetch makes an empty one
// without a name, later fetches return it, and a report's name replaces it
// by a new empty root, releasing the old one.
TEST(PropertyTree, RootIsMadeOnFirstFetchAndReplacedByANamedOne) {
    TestUtil::inFreshProcess([] {
        EXPECT_TRUE(PropertyFactory::sm_pRoot.isNull());
        Common::shared_ptr<PropertyComposite> first = PropertyFactory::GetRoot("");
        ASSERT_FALSE(first.isNull());
        EXPECT_EQ("", first->GetName());
        EXPECT_TRUE(childrenOf(*first).empty());
        EXPECT_EQ(first.get(), PropertyFactory::GetRoot("").get());
        EXPECT_EQ(2u, first.useCount());

        addNode(first, "MetaProperty", {{"id", "KVR Version"}});
        Common::shared_ptr<PropertyComposite> report = PropertyFactory::GetRoot("KVRReport");
        EXPECT_NE(first.get(), report.get());
        EXPECT_EQ("KVRReport", report->GetName());
        EXPECT_TRUE(childrenOf(*report).empty());
        EXPECT_EQ(1u, first.useCount());
        EXPECT_EQ(report.get(), PropertyFactory::GetRoot("").get());
    });
}

// Attributes are listed by name in byte order whatever order they were set
// in: capitals first, a name before its extensions.
TEST(PropertyTree, AttributesAreListedInByteOrderOfTheirNames) {
    struct Case {
        std::vector<std::string> setInOrder;
        std::vector<std::string> listed;
    };
    const std::vector<Case> cases = {
        {{"value", "id", "marketingName"}, {"id", "marketingName", "value"}},
        {{"id", "Zone", "deviceType", "Id"}, {"Id", "Zone", "deviceType", "id"}},
        {{"metaValue", "meta", "met"}, {"met", "meta", "metaValue"}},
        {{"variation", "value"}, {"value", "variation"}},
    };
    for (const Case &c : cases) {
        Common::shared_ptr<PropertyComposite> node(new PropertyComposite("MetaProperty"));
        for (const std::string &name : c.setInOrder)
            node->m_attributes[name] = "x";
        EXPECT_EQ(c.listed, attributeNames(*node)) << c.setInOrder.front();
    }
}

TEST(PropertyTree, SecondAssignmentOverwritesAndAbsentNamesAreNotCreated) {
    Common::shared_ptr<PropertyComposite> node =
        makeNode("MetaProperty", {{"value", "0x01"}, {"id", "Status"}, {"value", "0x02"}});
    EXPECT_EQ(std::vector<std::string>({"id", "value"}), attributeNames(*node));
    EXPECT_EQ("0x02", node->GetAttribute("value"));
    EXPECT_EQ("Status", node->GetAttribute("id"));

    // A miss is remembered by the lookup; asking again, and then for a
    // present name, still gives the right texts and adds nothing.
    EXPECT_EQ("", node->GetAttribute("metaValue"));
    EXPECT_EQ("", node->GetAttribute("metaValue"));
    EXPECT_EQ("0x02", node->GetAttribute("value"));
    EXPECT_EQ("", node->GetAttribute("Value"));
    EXPECT_EQ(2u, node->m_attributes.size());
    node->m_attributes["metaValue"] = "OK";
    EXPECT_EQ("OK", node->GetAttribute("metaValue"));
}

// Children come back in the order they were added; one added twice is
// listed twice.
TEST(PropertyTree, ChildrenAreWalkedInInsertionOrder) {
    Common::shared_ptr<PropertyComposite> section(new PropertyComposite("MetaStructure"));
    EXPECT_TRUE(section->ChildrenBegin() == section->ChildrenEnd());

    Common::shared_ptr<PropertyComposite> first = addNode(section, "MetaProperty", {{"id", "A"}});
    Common::shared_ptr<PropertyComposite> second = addNode(section, "MetaProperty", {{"id", "B"}});
    EXPECT_TRUE(section->AddChild(first));
    Common::shared_ptr<PropertyComposite> third = addNode(section, "Errors", {});

    EXPECT_EQ(std::vector<Property *>({first.get(), second.get(), first.get(), third.get()}),
              childrenOf(*section));
    // The section's list holds two references to the first child.
    EXPECT_EQ(3u, first.useCount());
    EXPECT_TRUE(first->HasParent());
    EXPECT_FALSE(section->HasParent());
}

// A plain node takes no child and has none; the child keeps no parent.
TEST(PropertyTree, PlainPropertyTakesNoChildren) {
    PlainProperty plain;
    Common::shared_ptr<Property> child(new PropertyComposite("MetaProperty"));
    EXPECT_FALSE(plain.AppendChild(child));
    EXPECT_TRUE(plain.ChildrenBegin() == plain.ChildrenEnd());
    EXPECT_TRUE(childrenOf(plain).empty());
    EXPECT_EQ(1u, child.useCount());
    EXPECT_FALSE(child->HasParent());
    EXPECT_FALSE(plain.HasParent());
    EXPECT_TRUE(plain.GetParent().isNull());
}

TEST(PropertyTree, DisplayValueCombinesValueAndMetaValue) {
    struct Case {
        Attributes attributes;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {{}, "empty"},
        {{{"metaValue", "Enabled"}}, "empty"},
        {{{"value", ""}, {"metaValue", "Enabled"}}, "empty"},
        {{{"value", "0x01"}}, "0x01"},
        {{{"value", "0x01"}, {"metaValue", ""}}, "0x01"},
        {{{"value", "0x01"}, {"metaValue", "Enabled"}}, "Enabled (0x01)"},
        {{{"value", "empty"}}, "empty"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.shown, displayValue(makeNode("MetaProperty", c.attributes))) << c.shown;
}

// Titles are built from the node's id (and variation) with the marketing
// names of the named nodes above it in front; nodes without a marketing
// name, the report's root among them, add nothing.
TEST(PropertyTree, TextPathPutsNamedAncestorsInFront) {
    ScopedFactoryRoot scope;
    Common::shared_ptr<PropertyComposite> root = PropertyFactory::GetRoot("KVRReport");
    Common::shared_ptr<PropertyComposite> controller =
        addNode(root, "Device", {{"id", "ZENTA:1"}, {"marketingName", "Zenta P400 in Slot 1"}});
    Common::shared_ptr<PropertyComposite> section =
        addNode(controller, "MetaStructure", {{"id", "Cache"}, {"variation", "Port 2"}});
    Common::shared_ptr<PropertyComposite> plainSection =
        addNode(controller, "MetaStructure", {{"id", "Identify Controller"}});
    Common::shared_ptr<PropertyComposite> unnamed = addNode(plainSection, "MetaProperty", {});
    Common::shared_ptr<PropertyComposite> drive =
        addNode(controller, "Device", {{"id", "ZENTA:1:PD1"}, {"marketingName", "Drive 1I:1:1"}});
    Common::shared_ptr<PropertyComposite> driveSection =
        addNode(drive, "MetaStructure", {{"id", "Drive Info"}});
    Common::shared_ptr<PropertyComposite> errors = addNode(drive, "Errors", {});
    Common::shared_ptr<PropertyComposite> header =
        addNode(root, "MetaProperty", {{"id", "KVR Version"}, {"value", "1"}});

    struct Case {
        Common::shared_ptr<PropertyComposite> node;
        std::string start;
        const char *separator;
        std::string title;
    };
    const std::vector<Case> cases = {
        {section, "", " : ", "Zenta P400 in Slot 1 : Cache (Port 2)"},
        {plainSection, "", " : ", "Zenta P400 in Slot 1 : Identify Controller"},
        {unnamed, "", " : ", "Zenta P400 in Slot 1 : Identify Controller"},
        {driveSection, "", " : ", "Zenta P400 in Slot 1 : Drive 1I:1:1 : Drive Info"},
        {driveSection, "", "/", "Zenta P400 in Slot 1/Drive 1I:1:1/Drive Info"},
        {errors, "Device Error Report", " : ",
         "Zenta P400 in Slot 1 : Drive 1I:1:1 : Device Error Report"},
        {drive, "Device Error Report", " : ",
         "Zenta P400 in Slot 1 : Drive 1I:1:1 : Device Error Report"},
        {drive, "", " : ", "Zenta P400 in Slot 1 : ZENTA:1:PD1"},
        {controller, "", " : ", "ZENTA:1"},
        {header, "", " : ", "KVR Version"},
        {root, "", " : ", ""},
        {root, "Tail", " : ", "Tail"},
    };
    for (const Case &c : cases) {
        std::string path = c.start;
        buildTextPath(c.node, path, c.separator);
        EXPECT_EQ(c.title, path);
    }
}

TEST(PropertyTree, ReplaceAllNeverRescansItsReplacements) {
    struct Case {
        std::string text, find, replacement, result;
    };
    const std::vector<Case> cases = {
        {"R&D & QA", "&", "&amp;", "R&amp;D &amp; QA"},
        {"&amp;", "&", "&amp;", "&amp;amp;"},
        {"aaa", "a", "aa", "aaaaaa"},
        {"aaaa", "aa", "b", "bb"},
        {"aaa", "aa", "b", "ba"},
        {"a-b-c-", "-", "", "abc"},
        {"no match", "&", "&amp;", "no match"},
        {"", "&", "&amp;", ""},
        {"<a>", "<a>", "&lt;a&gt;", "&lt;a&gt;"},
        // An empty search text finds nothing, rather than looping for ever.
        {"abc", "", "x", "abc"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.result, replaceAll(c.text, c.find, c.replacement)) << c.text;
        // The stream gives the same, whatever pieces the text comes in.
        for (size_t piece = 1; piece <= c.text.size() + 1; ++piece) {
            Common::OutputStreamToBuffer out;
            ReplacingOutputStream replacing(out, c.find, c.replacement);
            for (size_t at = 0; at < c.text.size(); at += piece)
                replacing.write(c.text.data() + at, std::min(piece, c.text.size() - at));
            replacing.finish();
            EXPECT_EQ(c.result, out.getBuffer()) << c.text << ", pieces of " << piece;
        }
    }
}

// A child's shared self is its parent's entry, sharing that entry's count;
// a root's is the factory root, whichever node it is.
TEST(PropertyTree, SharedThisAndParentShareTheParentsEntries) {
    ScopedFactoryRoot scope;
    Common::shared_ptr<PropertyComposite> root = PropertyFactory::GetRoot("KVRReport");
    Common::shared_ptr<PropertyComposite> controller = addNode(root, "Device", {{"id", "A1"}});
    Common::shared_ptr<PropertyComposite> section = addNode(controller, "MetaStructure", {});

    EXPECT_EQ(2u, section.useCount());
    {
        Common::shared_ptr<Property> self = section->GetSharedThis();
        EXPECT_EQ(section.get(), self.get());
        EXPECT_EQ(section.countBlock(), self.countBlock());
        EXPECT_EQ(3u, section.useCount());
    }
    EXPECT_EQ(2u, section.useCount());

    Common::shared_ptr<Property> parent = section->GetParent();
    EXPECT_EQ(controller.get(), parent.get());
    EXPECT_EQ(controller.countBlock(), parent.countBlock());
    EXPECT_EQ(root.get(), controller->GetParent().get());
    EXPECT_EQ(root.get(), root->GetSharedThis().get());

    PropertyComposite detached("Device");
    EXPECT_EQ(root.get(), detached.GetSharedThis().get());
    EXPECT_FALSE(detached.HasParent());
}

// A node missing from its parent's list has no shared self; a title built
// from it stops there.
TEST(PropertyTree, NodeMissingFromItsParentsListHasNoSharedSelf) {
    ScopedFactoryRoot scope;
    Common::shared_ptr<PropertyComposite> root = PropertyFactory::GetRoot("KVRReport");
    Common::shared_ptr<ForgetfulComposite> forgetful(new ForgetfulComposite);
    forgetful->m_attributes["marketingName"] = "Zenta P400";
    root->AddChild(forgetful);
    Common::shared_ptr<PropertyComposite> lost = makeNode("Device", {{"marketingName", "Lost"}});
    EXPECT_TRUE(forgetful->AddChild(lost));
    Common::shared_ptr<PropertyComposite> section = addNode(lost, "MetaStructure", {{"id", "S"}});

    EXPECT_TRUE(lost->HasParent());
    EXPECT_TRUE(lost->GetSharedThis().isNull());
    EXPECT_TRUE(childrenOf(*forgetful).empty());
    std::string path;
    buildTextPath(section, path, " : ");
    EXPECT_EQ("S", path);
}

// A child added to a second composite is in both lists and has the second
// as its parent.
TEST(PropertyTree, ChildAddedToTwoCompositesHasTheSecondAsParent) {
    ScopedFactoryRoot scope;
    Common::shared_ptr<PropertyComposite> root = PropertyFactory::GetRoot("KVRReport");
    Common::shared_ptr<PropertyComposite> first =
        addNode(root, "Device", {{"marketingName", "First"}});
    Common::shared_ptr<PropertyComposite> second =
        addNode(root, "Device", {{"marketingName", "Second"}});
    Common::shared_ptr<PropertyComposite> shared = addNode(first, "MetaStructure", {{"id", "S"}});
    EXPECT_TRUE(second->AddChild(shared));

    EXPECT_EQ(std::vector<Property *>({shared.get()}), childrenOf(*first));
    EXPECT_EQ(std::vector<Property *>({shared.get()}), childrenOf(*second));
    EXPECT_EQ(second.get(), shared->GetParent().get());
    std::string path;
    buildTextPath(shared, path, " : ");
    EXPECT_EQ("Second : S", path);
}

// When the composite a child names as its parent goes while the child lives
// on in another list, the child is left without a parent; its title no
// longer reaches into freed memory.
TEST(PropertyTree, ChildOutlivingItsParentHasNoParent) {
    ScopedFactoryRoot scope;
    Common::shared_ptr<PropertyComposite> root = PropertyFactory::GetRoot("KVRReport");
    Common::shared_ptr<PropertyComposite> kept =
        addNode(root, "Device", {{"marketingName", "Kept"}});
    Common::shared_ptr<PropertyComposite> shared = addNode(kept, "MetaStructure", {{"id", "S"}});
    {
        Common::shared_ptr<PropertyComposite> passing =
            makeNode("Device", {{"marketingName", "Passing"}});
        passing->AddChild(shared);
    }
    EXPECT_EQ(std::vector<Property *>({shared.get()}), childrenOf(*kept));
    EXPECT_FALSE(shared->HasParent());
    EXPECT_TRUE(shared->GetParent().isNull());
    std::string path;
    buildTextPath(shared, path, " : ");
    EXPECT_EQ("S", path);
}

// Releasing the root releases every node of its tree; nodes held elsewhere
// stay, without a parent.
TEST(PropertyTree, ReplacingTheRootReleasesItsTree) {
    ScopedFactoryRoot scope;
    Common::shared_ptr<PropertyComposite> controller;
    Common::shared_ptr<PropertyComposite> property;
    {
        Common::shared_ptr<PropertyComposite> root = PropertyFactory::GetRoot("KVRReport");
        controller = addNode(root, "Device", {{"marketingName", "Zenta P400"}});
        Common::shared_ptr<PropertyComposite> section = addNode(controller, "MetaStructure", {});
        property = addNode(section, "MetaProperty", {{"id", "Status"}});
        addNode(section, "MetaProperty", {{"id", "Temperature"}});
    }
    EXPECT_EQ(2u, controller.useCount());
    EXPECT_EQ(2u, property.useCount());

    PropertyFactory::GetRoot("SSDWearGaugeReport");
    EXPECT_EQ(1u, controller.useCount());
    EXPECT_FALSE(controller->HasParent());
    EXPECT_EQ(2u, property.useCount());

    controller = Common::shared_ptr<PropertyComposite>();
    EXPECT_EQ(1u, property.useCount());
    EXPECT_FALSE(property->HasParent());
    EXPECT_EQ("Status", property->GetAttribute("id"));
}
