/*
 * Checks a tree of reference-counted capability nodes: how they store attributes, what changes
 * when an instance joins a class, and how trees are copied, searched and printed. An instance
 * starts with its value under ATTR_NAME_CAPABILITY_INSTANCE; joining a class moves that value, as
 * text, under the class's argument name, and a child already holding the same value gives way to
 * the newcomer. Value lookups then rely on this merged form. Helpers build fresh nodes on each
 * call, and the tests compare object identity, list order and use counts besides content, because
 * shared ownership is part of the behaviour.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capability.h"
#include "interfacekoralmod.h"

namespace {

namespace Cap = Interface::KORALMod::Capability;
// Several tests assert exact useCount() values on these handles, so a helper that kept an extra
// copy of one would break them.
typedef Common::shared_ptr<Core::Capability> CapPtr;

// The defaults suit tests that care about merging and not about the class's own settings; the
// sample trees override the action.
CapPtr makeClass(const char *argumentName, const char *action = Cap::ATTR_VALUE_ACTION_ABSOLUTE,
                 const char *range = Cap::ATTR_VALUE_INSTANCE_RANGE_CLOSED) {
    return CapPtr(new CapabilityClass(argumentName, Cap::ATTR_VALUE_INSTANCE_TYPE_STRING,
                                      Cap::ATTR_VALUE_CARDINALITY_SINGLE, action, range));
}

// Taking an AttributeValue lets callers pass text or a number. The difference matters until the
// node joins a class, which turns a number into text.
CapPtr makeInstance(const Core::AttributeValue &value, bool isDefault = false,
                    bool isCurrent = false) {
    return CapPtr(new CapabilityInstance(value, isDefault, isCurrent));
}

// Returns raw pointers so that comparing two results compares object identity and order, not
// content. They hold no reference, so the node must keep its children alive while the result is in
// use.
std::vector<Core::Capability *> children(Core::Capability &node) {
    std::vector<Core::Capability *> out;
    for (Core::CapabilityList::iterator it = node.capabilitiesBegin(); it != node.capabilitiesEnd();
         ++it)
        out.push_back(it->get());
    return out;
}

// Keeps the order in which the node iterates, so a comparison with a literal list also checks the
// name order.
std::vector<std::string> attributeNames(const Core::Capability &node) {
    std::vector<std::string> out;
    for (Core::AttributeSource::const_iterator it = node.attributesBegin();
         it != node.attributesEnd(); ++it)
        out.push_back(it->first);
    return out;
}

void setAttribute(const CapPtr &node, const char *name, const Core::AttributeValue &value) {
    node->addAttribute(Core::AttributePair(name, value));
}

// The blink-interval argument: a time with bounds and a default of "0".
CapPtr blinkTree() {
    CapPtr root(new Core::Capability());
    CapPtr blink(new CapabilityClass("ATTR_NAME_BLINK_INTERVAL", Cap::ATTR_VALUE_INSTANCE_TYPE_TIME,
                                     Cap::ATTR_VALUE_CARDINALITY_SINGLE,
                                     Cap::ATTR_VALUE_ACTION_ABSOLUTE,
                                     Cap::ATTR_VALUE_INSTANCE_RANGE_OPEN));
    // Bounds belong to the class node, not to its instances; the text form prints them on the
    // class line.
    setAttribute(blink, "ATTR_NAME_MINIMUM_VALUE", "0");
    setAttribute(blink, "ATTR_NAME_MAXIMUM_VALUE", "86400");
    // Joining the class moves "0" from ATTR_NAME_CAPABILITY_INSTANCE to ATTR_NAME_BLINK_INTERVAL,
    // while the default mark stays on the instance.
    blink->addCapability(makeInstance("0", true));
    root->addCapability(blink);
    return root;
}

// RAID levels, each with its own stripe sizes (described values, no argument).
CapPtr raidTree() {
    CapPtr root(new Core::Capability());
    CapPtr raid = makeClass("ATTR_NAME_RAID_LEVEL", Cap::ATTR_VALUE_ACTION_NONE);
    root->addCapability(raid);
    const char *levels[] = {"ATTR_VALUE_RAID_LEVEL_0", "ATTR_VALUE_RAID_LEVEL_5"};
    // Level 0 is the default level and 128 the default stripe size under both levels. Every pass
    // creates its own stripe class, so the two levels share no nodes, and the deep copy test can
    // count ten.
    for (int i = 0; i < 2; ++i) {
        CapPtr level = makeInstance(levels[i], i == 0);
        CapPtr stripe = makeClass("ATTR_NAME_STRIPE_SIZE", Cap::ATTR_VALUE_ACTION_NONE);
        // The stripe class is attached before it has children. The handle refers to the same
        // object, so sizes added afterwards still show up under the level.
        level->addCapability(stripe);
        stripe->addCapability(makeInstance("64"));
        stripe->addCapability(makeInstance("128", true));
        raid->addCapability(level);
    }
    return root;
}

} // namespace

// A plain node has no attributes, a class has exactly five, and an instance has its value plus one
// mark for each flag that is set. The expected name lists are sorted, so they fail on a wrong
// order as well as on a missing or extra name.
TEST(Capability, NodesCarryTheirTypeAndAttributesInNameOrder) {
    Core::Capability root;
    EXPECT_EQ("ATTR_NAME_CAPABILITY", root.getType());
    EXPECT_EQ(0, root.capabilityCount());
    EXPECT_TRUE(attributeNames(root).empty());

    CapabilityClass cls("ATTR_NAME_BLINK_INTERVAL", "ATTR_VALUE_INSTANCE_TYPE_TIME",
                        "ATTR_VALUE_CARDINALITY_SINGLE", "ATTR_VALUE_ACTION_ABSOLUTE",
                        "ATTR_VALUE_INSTANCE_RANGE_OPEN");
    EXPECT_EQ("ATTR_NAME_CAPABILITY_CLASS", cls.getType());
    const std::vector<std::string> classNames = {
        "ATTR_NAME_ACTION", "ATTR_NAME_ATTRIBUTE_NAME", "ATTR_NAME_CARDINALITY",
        "ATTR_NAME_INSTANCE_RANGE", "ATTR_NAME_INSTANCE_TYPE"};
    EXPECT_EQ(classNames, attributeNames(cls));
    EXPECT_EQ("ATTR_NAME_BLINK_INTERVAL", cls.getAttributeAsString("ATTR_NAME_ATTRIBUTE_NAME"));
    EXPECT_EQ("ATTR_VALUE_INSTANCE_TYPE_TIME", cls.getAttributeAsString("ATTR_NAME_INSTANCE_TYPE"));
    EXPECT_EQ("ATTR_VALUE_CARDINALITY_SINGLE", cls.getAttributeAsString("ATTR_NAME_CARDINALITY"));
    EXPECT_EQ("ATTR_VALUE_ACTION_ABSOLUTE", cls.getAttributeAsString("ATTR_NAME_ACTION"));
    EXPECT_EQ("ATTR_VALUE_INSTANCE_RANGE_OPEN",
              cls.getAttributeAsString("ATTR_NAME_INSTANCE_RANGE"));
    // get<std::string>() gives a null pointer when the value is held as another type, so this
    // shows that the constructor stored its text argument as a std::string.
    EXPECT_TRUE(cls.getAttribute("ATTR_NAME_ACTION").get<std::string>() != nullptr);

    struct Row {
        bool isDefault, isCurrent;
        std::vector<std::string> names;
    } rows[] = {
        {false, false, {"ATTR_NAME_CAPABILITY_INSTANCE"}},
        {true, false, {"ATTR_NAME_CAPABILITY_INSTANCE", "ATTR_NAME_DEFAULT_VALUE"}},
        {false, true, {"ATTR_NAME_CAPABILITY_INSTANCE", "ATTR_NAME_CURRENT_VALUE"}},
        {true,
         true,
         {"ATTR_NAME_CAPABILITY_INSTANCE", "ATTR_NAME_CURRENT_VALUE", "ATTR_NAME_DEFAULT_VALUE"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(::testing::Message()
                     << "default " << row.isDefault << " current " << row.isCurrent);
        CapabilityInstance instance("V", row.isDefault, row.isCurrent);
        EXPECT_EQ("ATTR_NAME_CAPABILITY_INSTANCE", instance.getType());
        // The name list is what tells a missing mark from an empty one: getAttributeAsString
        // returns "" for an absent attribute, so the string checks below could not.
        EXPECT_EQ(row.names, attributeNames(instance));
        EXPECT_EQ("V", instance.getAttributeAsString("ATTR_NAME_CAPABILITY_INSTANCE"));
        EXPECT_EQ(row.isDefault ? "ATTR_VALUE_DEFAULT_VALUE_TRUE" : "",
                  instance.getAttributeAsString("ATTR_NAME_DEFAULT_VALUE"));
        EXPECT_EQ(row.isCurrent ? "ATTR_VALUE_CURRENT_VALUE_TRUE" : "",
                  instance.getAttributeAsString("ATTR_NAME_CURRENT_VALUE"));
    }
}

// The match is on the whole name and is case-sensitive: a trailing blank, lower case and the empty
// name all fail. ATTR_NAME_ATTRIBUTE_NAME and ATTR_NAME_CAPABILITY_INSTANCE must stay outside the
// set, since they carry the content of a class and of an unmerged instance.
TEST(Capability, StructuralNamesAreExactlyTheElevenBookkeepingAttributes) {
    struct Row {
        const char *name;
        bool structural;
    } rows[] = {
        {"ATTR_NAME_ACTION", true},
        {"ATTR_NAME_CURRENT_VALUE", true},
        {"ATTR_NAME_DEFAULT_VALUE", true},
        {"ATTR_NAME_MAXIMUM_VALUE", true},
        {"ATTR_NAME_MINIMUM_VALUE", true},
        {"ATTR_NAME_CARDINALITY", true},
        {"ATTR_NAME_CARDINALITY_MULTIPLE_INCREMENT", true},
        {"ATTR_NAME_CARDINALITY_MULTIPLE_MAXIMUM", true},
        {"ATTR_NAME_CARDINALITY_MULTIPLE_MINIMUM", true},
        {"ATTR_NAME_INSTANCE_TYPE", true},
        {"ATTR_NAME_INSTANCE_RANGE", true},
        {"ATTR_NAME_ATTRIBUTE_NAME", false},
        {"ATTR_NAME_CAPABILITY_INSTANCE", false},
        {"ATTR_NAME_HAS_DEFAULT", false},
        {"ATTR_NAME_ACTION ", false},
        {"attr_name_action", false},
        {"", false},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.structural, Core::Capability::isCapabilityAttribute(row.name))
            << "name '" << row.name << "'";
}

// The list goes from a, to a and b, to b and newA: the old entry with value "A" is dropped and the
// new one appended at the end, not put in its place.
TEST(Capability, AnInstanceJoiningAClassMovesItsValueAndReplacesTheSameValue) {
    CapPtr cls = makeClass("ATTR_NAME_X");
    CapPtr a = makeInstance("A", true), b = makeInstance("B"),
           newA = makeInstance("A", false, true);
    cls->addCapability(a);
    cls->addCapability(b);
    cls->addCapability(newA);

    EXPECT_EQ(std::vector<Core::Capability *>({b.get(), newA.get()}), children(*cls));
    EXPECT_EQ(2, cls->capabilityCount());
    EXPECT_EQ(1u, a.useCount()); // the class let go of the replaced instance
    EXPECT_FALSE(newA->hasAttribute("ATTR_NAME_CAPABILITY_INSTANCE"));
    EXPECT_EQ("A", newA->getAttributeAsString("ATTR_NAME_X"));
    EXPECT_TRUE(newA->getAttribute("ATTR_NAME_X").get<std::string>() != nullptr);
    // The marks are those of the new object.
    EXPECT_FALSE(newA->hasAttribute("ATTR_NAME_DEFAULT_VALUE"));
    EXPECT_TRUE(newA->isAttributeTrue("ATTR_NAME_CURRENT_VALUE"));
    // The default mark was on the replaced instance and is not carried over, so the class has no
    // default left and the lookup yields "".
    EXPECT_EQ("", cls->getDefaultValue("ATTR_NAME_X"));
}

// A number prints as text wherever it stands, but lookup by value compares std::string values.
// Under a plain root the 5 stays numeric and "5" finds nothing; after joining a class it is the
// text "5" and is found.
TEST(Capability, MergingKeepsOnlyTheTextOfANumericValue) {
    CapPtr number = makeInstance(static_cast<unsigned long>(5));
    CapPtr root(new Core::Capability());
    root->addCapability(number); // not a class: no merge
    EXPECT_EQ("Instance: 5\n", root->toString(0));
    EXPECT_TRUE(root->getCapabilityWithValue("5").isNull());
    EXPECT_FALSE(root->hasCapabilityWithValue("5"));

    CapPtr cls = makeClass("ATTR_NAME_COUNT");
    CapPtr merged = makeInstance(static_cast<unsigned long>(5));
    cls->addCapability(merged);
    EXPECT_TRUE(merged->getAttribute("ATTR_NAME_COUNT").get<std::string>() != nullptr);
    EXPECT_TRUE(cls->getCapabilityWithValue("5") == merged);
    EXPECT_TRUE(cls->hasCapabilityWithValue("5"));
}

TEST(Capability, OnlyAClassMergesInstances) {
    // Classes with the same argument name stand side by side under a root.
    CapPtr root(new Core::Capability());
    CapPtr first = makeClass("ATTR_NAME_X"), second = makeClass("ATTR_NAME_X");
    root->addCapability(first);
    root->addCapability(second);
    EXPECT_EQ(2, root->capabilityCount());
    // With two classes of the same argument name, the search returns the one added last; without a
    // match it returns a null handle.
    EXPECT_TRUE(root->findClass("ATTR_NAME_X", false) == second);
    EXPECT_TRUE(root->findClass("ATTR_NAME_Y", false).isNull());

    // Instances under a root or an instance keep their own name, duplicates too.
    CapPtr parent = makeInstance("P");
    CapPtr one = makeInstance("V"), two = makeInstance("V");
    parent->addCapability(one);
    parent->addCapability(two);
    EXPECT_EQ(std::vector<Core::Capability *>({one.get(), two.get()}), children(*parent));
    EXPECT_EQ("V", two->getAttributeAsString("ATTR_NAME_CAPABILITY_INSTANCE"));
    // toString prints the children of the node it is called on, not the node itself, so "P" does
    // not appear.
    EXPECT_EQ("Instance: V\nInstance: V\n", parent->toString(0));
}

// Replacement compares each child's text under the class's argument name with the new value. A
// missing attribute reads as "", so adding an instance with value "" matches the nested class and
// the plain node and drops both, while the child holding "K" stays.
TEST(Capability, AnEmptyValueDropsEveryChildWithoutTheAttribute) {
    CapPtr cls = makeClass("ATTR_NAME_X");
    // Children lacking ATTR_NAME_X read as "": all of them go, not only the first.
    CapPtr nested = makeClass("ATTR_NAME_OTHER");
    CapPtr kept = makeInstance("K");
    cls->addCapability(nested);
    cls->addCapability(kept);
    cls->addCapability(CapPtr(new Core::Capability()));
    CapPtr empty = makeInstance("");
    cls->addCapability(empty);
    EXPECT_EQ(std::vector<Core::Capability *>({kept.get(), empty.get()}), children(*cls));

    // A class without an argument name still merges, under the empty name.
    CapPtr unnamed = makeClass("ATTR_NAME_X");
    // The name has to go before the instance is added, because the merge reads it at that moment.
    // It then reads as "", and the value is filed under that key.
    unnamed->removeAttribute("ATTR_NAME_ATTRIBUTE_NAME");
    CapPtr v = makeInstance("V");
    unnamed->addCapability(v);
    EXPECT_EQ("V", v->getAttributeAsString(""));
    EXPECT_FALSE(v->hasAttribute("ATTR_NAME_CAPABILITY_INSTANCE"));
}

// After the first merge an instance no longer has ATTR_NAME_CAPABILITY_INSTANCE. Adding it again
// must therefore leave its value under ATTR_NAME_X alone and not overwrite it with an empty one;
// the visible effect is that the node moves to the end of the list.
TEST(Capability, ReaddingAMergedInstanceKeepsItsValue) {
    CapPtr cls = makeClass("ATTR_NAME_X");
    CapPtr a = makeInstance("A"), b = makeInstance("B");
    cls->addCapability(a);
    cls->addCapability(b);
    cls->addCapability(a);
    EXPECT_EQ(std::vector<Core::Capability *>({b.get(), a.get()}), children(*cls));
    EXPECT_EQ("A", a->getAttributeAsString("ATTR_NAME_X"));

    // Handing in the class's own entry is safe as well.
    cls->addCapability(*cls->capabilitiesBegin());
    // The node handed in was b, the first entry, so b, a becomes a, b. The merge drops the very
    // entry the argument came from, and the node has to survive that.
    EXPECT_EQ(std::vector<Core::Capability *>({a.get(), b.get()}), children(*cls));
    EXPECT_EQ("B", b->getAttributeAsString("ATTR_NAME_X"));

    cls->addCapability(CapPtr()); // a null node is not added
    EXPECT_EQ(2, cls->capabilityCount());
}

// The root holds cls, the Y class and cls again. Removing twin changes nothing despite its equal
// content; removing cls takes out the first of its two entries and leaves Y, cls.
TEST(Capability, RemoveTakesTheFirstEntryOfTheSameObjectOnly) {
    CapPtr root(new Core::Capability());
    CapPtr cls = makeClass("ATTR_NAME_X"), twin = makeClass("ATTR_NAME_X");
    root->addCapability(cls);
    root->addCapability(makeClass("ATTR_NAME_Y"));
    root->addCapability(cls);

    root->removeCapability(twin); // equal content, other object
    EXPECT_EQ(3, root->capabilityCount());
    root->removeCapability(cls);
    std::vector<Core::Capability *> left = children(*root);
    ASSERT_EQ(2u, left.size());
    EXPECT_EQ("ATTR_NAME_Y", left[0]->getAttributeAsString("ATTR_NAME_ATTRIBUTE_NAME"));
    EXPECT_EQ(cls.get(), left[1]);

    // A removed instance keeps its merged value.
    CapPtr v = makeInstance("V");
    cls->addCapability(v);
    cls->removeCapability(v);
    EXPECT_EQ(0, cls->capabilityCount());
    EXPECT_EQ("V", v->getAttributeAsString("ATTR_NAME_X"));
}

// A copy or an assignment duplicates the node's attributes and its list of handles, so both nodes
// point to the same children. deepCopy also creates new objects for the whole tree below.
TEST(Capability, CopiesShareChildrenAndDeepCopiesDoNot) {
    CapPtr source = raidTree();
    CapPtr raid = *source->capabilitiesBegin();
    const std::string before = source->toString(0);

    {
        Core::Capability copy(*source);
        EXPECT_EQ("ATTR_NAME_CAPABILITY", copy.getType());
        EXPECT_TRUE(*copy.capabilitiesBegin() == raid);
        EXPECT_EQ(3u, raid.useCount()); // source, copy, local
    }
    // The copy's destructor released its handle, leaving the one in the source's list and the
    // local one.
    EXPECT_EQ(2u, raid.useCount());

    Core::Capability assigned;
    assigned.addCapability(makeClass("ATTR_NAME_GONE"));
    assigned.addAttribute(Core::AttributePair("ATTR_NAME_UNUSED", "x"));
    // Assignment replaces the old child and attribute instead of adding to them. The type name
    // comes along too: a plain node assigned from a class reports ATTR_NAME_CAPABILITY_CLASS.
    assigned = *raid;
    EXPECT_FALSE(assigned.hasAttribute("ATTR_NAME_UNUSED"));
    EXPECT_EQ("ATTR_NAME_CAPABILITY_CLASS", assigned.getType());
    EXPECT_EQ("ATTR_NAME_RAID_LEVEL", assigned.getAttributeAsString("ATTR_NAME_ATTRIBUTE_NAME"));
    EXPECT_EQ(children(*raid), children(assigned));
    assigned = assigned; // self-assignment changes nothing
    EXPECT_EQ(2, assigned.capabilityCount());

    CapPtr deep = source->deepCopy();
    EXPECT_EQ(before, deep->toString(0));
    // Walk both trees in step: every node is a new object with the same content.
    std::vector<std::pair<Core::Capability *, Core::Capability *>> pending = {
        {source.get(), deep.get()}};
    int nodes = 0;
    // Each pair taken from the list adds the pairs of its children, so the walk ends once both
    // trees are exhausted.
    while (!pending.empty()) {
        std::pair<Core::Capability *, Core::Capability *> at = pending.back();
        pending.pop_back();
        ++nodes;
        EXPECT_NE(at.first, at.second);
        EXPECT_EQ(at.first->getType(), at.second->getType());
        EXPECT_EQ(attributeNames(*at.first), attributeNames(*at.second));
        std::vector<Core::Capability *> a = children(*at.first), b = children(*at.second);
        // This must be an ASSERT: the loop below indexes b with the size of a, so a shorter b
        // would be read past its end.
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i)
            pending.push_back(std::make_pair(a[i], b[i]));
    }
    EXPECT_EQ(10, nodes); // root, class, 2 levels, 2 stripe classes, 4 sizes

    // Changes to the copy do not reach the source.
    CapPtr deepRaid = *deep->capabilitiesBegin();
    CapPtr deepLevel = *deepRaid->capabilitiesBegin();
    // Both kinds of change are tried, a new child and a removed attribute, at two depths. If the
    // copy shared a child list or a level node with the source, the source's text would differ
    // from before.
    deepRaid->addCapability(makeInstance("ATTR_VALUE_RAID_LEVEL_6"));
    deepLevel->removeAttribute("ATTR_NAME_RAID_LEVEL");
    EXPECT_EQ(before, source->toString(0));
    // The copied class still merges normally.
    EXPECT_EQ(3, deepRaid->capabilityCount());
}

// Inside the block the local handle and the class's list hold the instance. Once root and cls go
// out of scope, the count falls to 1, which also shows that no owning link back to a parent keeps
// the tree alive.
TEST(Capability, ReleasingTheRootFreesTheTree) {
    CapPtr instance = makeInstance("V");
    {
        CapPtr root(new Core::Capability());
        CapPtr cls = makeClass("ATTR_NAME_X");
        cls->addCapability(instance);
        root->addCapability(cls);
        EXPECT_EQ(2u, instance.useCount());
    }
    EXPECT_EQ(1u, instance.useCount());
}

TEST(Capability, TextFormMatchesTheBlinkIntervalExampleByteForByte) {
    CapPtr root = blinkTree();
    // Saved to check that printing nested levels leaves this static value as it found it; a
    // leftover change would shift the output of later calls.
    const uint32_t level = Core::Capability::sm_indentLevel;
    EXPECT_EQ("Class: ATTR_NAME_BLINK_INTERVAL  [MIN: 0 MAX: 86400]\n"
              "   Instance:\t 0 (default)\n",
              root->toString(0));
    EXPECT_EQ(std::string(9, ' ') + "Class: ATTR_NAME_BLINK_INTERVAL  [MIN: 0 MAX: 86400]\n" +
                  std::string(21, ' ') + "Instance:\t 0 (default)\n",
              Core::Capability::toText(root, 3));
    EXPECT_EQ(level, Core::Capability::sm_indentLevel);
    EXPECT_EQ("", Core::Capability::toText(CapPtr(), 3));
    EXPECT_EQ("", Core::Capability().toString(0));
    EXPECT_EQ("", Core::Capability().toString(3));
    // A negative indentation prints like 0.
    EXPECT_EQ(root->toString(0), root->toString(-2));
}

TEST(Capability, NestedLevelsStepByTheIndentationPlusOne) {
    CapPtr root = raidTree();
    const uint32_t level = Core::Capability::sm_indentLevel;
    // The expected pad is 3 * (indentation + depth * (indentation + 1)) blanks. With indentation
    // 3, depths 0 to 3 give 9, 21, 33 and 45; with indentation 0 they give 0, 3, 6 and 9.
    const std::string b9(9, ' '), b21(21, ' '), b33(33, ' '), b45(45, ' ');
    const std::string expected = b9 + "Class: ATTR_NAME_RAID_LEVEL \n" + b21 +
                                 "Instance:\t ATTR_VALUE_RAID_LEVEL_0 (default)\n" + b33 +
                                 "Class: ATTR_NAME_STRIPE_SIZE \n" + b45 + "Instance: 64\n" + b45 +
                                 "Instance:\t 128 (default)\n" + b21 +
                                 "Instance: ATTR_VALUE_RAID_LEVEL_5\n" + b33 +
                                 "Class: ATTR_NAME_STRIPE_SIZE \n" + b45 + "Instance: 64\n" + b45 +
                                 "Instance:\t 128 (default)\n";
    EXPECT_EQ(expected, root->toString(3));
    EXPECT_EQ(level, Core::Capability::sm_indentLevel);

    // Depths 0, 1, 2, 3 with indentation 0.
    const std::string zero = root->toString(0);
    EXPECT_NE(std::string::npos, zero.find("\n         Instance: 64\n"));
    EXPECT_EQ(0u, zero.find("Class: ATTR_NAME_RAID_LEVEL \n   Instance:\t"));

    // The same tree built in another order prints the same.
    CapPtr other(new Core::Capability());
    CapPtr raid = makeClass("ATTR_NAME_RAID_LEVEL", Cap::ATTR_VALUE_ACTION_NONE);
    const char *levels[] = {"ATTR_VALUE_RAID_LEVEL_0", "ATTR_VALUE_RAID_LEVEL_5"};
    // Unlike raidTree, the stripe class is filled first, and the level joins the RAID class before
    // it gets its own child. Merging renames the level's value and leaves later children
    // unaffected, so the text is identical.
    for (int i = 0; i < 2; ++i) {
        CapPtr levelNode = makeInstance(levels[i], i == 0);
        CapPtr stripe = makeClass("ATTR_NAME_STRIPE_SIZE", Cap::ATTR_VALUE_ACTION_NONE);
        stripe->addCapability(makeInstance("64"));
        stripe->addCapability(makeInstance("128", true));
        raid->addCapability(levelNode);
        levelNode->addCapability(stripe);
    }
    other->addCapability(raid);
    EXPECT_EQ(expected, other->toString(3));
}

// Each row gives one node, the indentation and the exact line expected for it, without the
// newline.
TEST(Capability, TextFormLineRules) {
    struct Row {
        const char *what;
        CapPtr node;
        int indentation;
        const char *line;
    };
    std::vector<Row> rows;

    CapPtr spaced = makeInstance("two words", true);
    // The class is a temporary that dies with this statement, but spaced keeps its merged value
    // under ATTR_NAME_X. It still prints as "Instance:", so the label does not depend on the
    // attribute's name.
    makeClass("ATTR_NAME_X")->addCapability(spaced);
    rows.push_back({"tab before the last blank of the value", spaced, 1,
                    "   Instance: two\t words (default)"});

    // Both attributes are structural and print no text. With the default mark set, the line
    // becomes a fixed phrase, and the pad of 6 blanks that indentation 2 would give is left out.
    CapPtr structural(new Core::Capability());
    setAttribute(structural, "ATTR_NAME_DEFAULT_VALUE", "ATTR_VALUE_DEFAULT_VALUE_TRUE");
    setAttribute(structural, "ATTR_NAME_ACTION", "ATTR_VALUE_ACTION_NONE");
    rows.push_back({"default with nothing printed", structural, 2, "default, not text"});

    CapPtr falseMark = makeInstance("V");
    // The mark counts by its value, not by its presence.
    setAttribute(falseMark, "ATTR_NAME_DEFAULT_VALUE", "ATTR_VALUE_DEFAULT_VALUE_FALSE");
    rows.push_back({"a default mark other than TRUE", falseMark, 0, "Instance: V"});

    // One bound is enough to print the bracket, and the missing one is left empty.
    CapPtr maxOnly = makeClass("ATTR_NAME_X");
    setAttribute(maxOnly, "ATTR_NAME_MAXIMUM_VALUE", "10");
    rows.push_back({"maximum only", maxOnly, 0, "Class: ATTR_NAME_X  [MIN:  MAX: 10]"});

    // The bracket brings one leading blank of its own. On a class line it follows the blank that
    // ends the class text, which makes two.
    CapPtr boundsOnly(new Core::Capability());
    setAttribute(boundsOnly, "ATTR_NAME_MINIMUM_VALUE", "1");
    rows.push_back({"bounds without printed text", boundsOnly, 0, " [MIN: 1 MAX: ]"});

    // With indentation 1 the first attribute gets 3 blanks and the second 6. A plain node's
    // attributes are labelled "Unknown:".
    CapPtr two(new Core::Capability());
    setAttribute(two, "ATTR_NAME_A", "x");
    setAttribute(two, "ATTR_NAME_B", "y");
    rows.push_back(
        {"the pad grows per printed attribute", two, 1, "   Unknown: x      Unknown: y"});

    // The current mark prints nothing, yet the node still takes up an empty line.
    CapPtr blank(new Core::Capability());
    setAttribute(blank, "ATTR_NAME_CURRENT_VALUE", "ATTR_VALUE_CURRENT_VALUE_TRUE");
    rows.push_back({"nothing printed", blank, 0, ""});

    for (const Row &row : rows) {
        // A holder is needed because toString starts at the children. It is a plain node, so
        // adding the row's node to it does not merge or rename anything.
        Core::Capability holder;
        holder.addCapability(row.node);
        EXPECT_EQ(std::string(row.line) + "\n", holder.toString(row.indentation)) << row.what;
    }
}

TEST(Capability, LookupsByValueDefaultAndClass) {
    CapPtr root(new Core::Capability());
    CapPtr mode = makeClass("ATTR_NAME_MODE");
    root->addCapability(mode);
    CapPtr on = makeInstance("ATTR_VALUE_MODE_ON", false, true);
    CapPtr off = makeInstance("ATTR_VALUE_MODE_OFF", true);
    mode->addCapability(on);
    mode->addCapability(off);

    EXPECT_EQ("ATTR_VALUE_MODE_OFF", mode->getDefaultValue("ATTR_NAME_MODE"));
    EXPECT_EQ("", mode->getDefaultValue("ATTR_NAME_OTHER"));
    // The default is looked for among direct children. The root's child is the class, which has no
    // mark itself, so the result is "" although a default exists one level down.
    EXPECT_EQ("", root->getDefaultValue("ATTR_NAME_MODE"));
    EXPECT_TRUE(mode->getCapabilityWithValue("ATTR_VALUE_MODE_ON") == on);
    // Any attribute counts, the marks included.
    EXPECT_TRUE(mode->getCapabilityWithValue("ATTR_VALUE_CURRENT_VALUE_TRUE") == on);
    // A prefix of a stored value is no match; the whole text must be equal.
    EXPECT_TRUE(mode->getCapabilityWithValue("ATTR_VALUE_MODE").isNull());

    // The lookup first needs a class with the given argument name and then a child of it with the
    // given value. If either is missing, the handle is null.
    EXPECT_TRUE(root->findInstance("ATTR_NAME_MODE", "ATTR_VALUE_MODE_OFF", false) == off);
    EXPECT_TRUE(root->findInstance("ATTR_NAME_MODE", "ATTR_VALUE_MODE_X", false).isNull());
    EXPECT_TRUE(root->findInstance("ATTR_NAME_NONE", "ATTR_VALUE_MODE_ON", false).isNull());

    // A value held as a pointer is not a std::string value.
    static char text[] = "ATTR_VALUE_MODE_PTR";
    CapPtr pointer(new Core::Capability());
    setAttribute(pointer, "ATTR_NAME_MODE", static_cast<char *>(text));
    mode->addCapability(pointer);
    EXPECT_TRUE(mode->getCapabilityWithValue("ATTR_VALUE_MODE_PTR").isNull());

    ::testing::internal::CaptureStdout();
    CapPtr printed = root->findClass("ATTR_NAME_MODE", true);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(printed == mode);
    // The flag writes the tree to standard output, with indentation 0, before the result is
    // returned. The text already ends in a newline, so the two that follow leave blank lines after
    // it.
    EXPECT_EQ("Caps:\n" + root->toString(0) + "\n\n", out);

    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(root->findInstance("ATTR_NAME_MODE", "ATTR_VALUE_MODE_ON", true) == on);
    // One dump is expected for the whole lookup, with no second one for finding the class on the
    // way to the instance.
    EXPECT_EQ("Caps:\n" + root->toString(0) + "\n\n", ::testing::internal::GetCapturedStdout());
}
