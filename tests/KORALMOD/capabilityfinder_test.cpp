/*
 * Checks which nodes a CapabilityFinder picks out of a capability tree by comparing attribute
 * texts, and in which order it reports them. Small helpers build class and instance nodes, and
 * RaidTree links ten nodes into a fixed tree. A finder is built on a start node, given its
 * criteria and then asked for the first match, the matching children, a nested result or a depth
 * search with paths. Results are appended to lists the caller owns, which are turned into vectors
 * so that gtest can compare nodes by identity and paths by text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capability.h"
#include "capabilityfinder.h"
#include "interfacekoralmod.h"

namespace {

namespace Cap = Interface::KORALMod::Capability;
typedef Common::shared_ptr<Core::Capability> CapPtr;

// Type, cardinality and range are fixed, so classes made here differ only in argument name and
// action. Tests that filter on ATTR_NAME_ACTION depend on the absolute default.
CapPtr finderMakeClass(const char *argumentName,
                       const char *action = Cap::ATTR_VALUE_ACTION_ABSOLUTE) {
    return CapPtr(new CapabilityClass(argumentName, Cap::ATTR_VALUE_INSTANCE_TYPE_STRING,
                                      Cap::ATTR_VALUE_CARDINALITY_SINGLE, action,
                                      Cap::ATTR_VALUE_INSTANCE_RANGE_CLOSED));
}

// A free-standing instance holds its value under ATTR_NAME_CAPABILITY_INSTANCE. Once added to a
// class, the value is found under that class's argument name, which is why later criteria ask for
// ATTR_NAME_STRIPE_SIZE.
CapPtr finderMakeInstance(const Core::AttributeValue &value, bool isDefault = false) {
    return CapPtr(new CapabilityInstance(value, isDefault, false));
}

Core::AttributePair criterion(const char *name, const Core::AttributeValue &value) {
    return Core::AttributePair(name, value);
}

// Compares by address, because nodes may carry equal attributes: the two "64" sizes of RaidTree
// differ only in identity and default mark. The raw pointers own nothing, so the tree must outlive
// the vector.
std::vector<Core::Capability *> pointers(Core::CapabilityList &list) {
    std::vector<Core::Capability *> out;
    for (Core::CapabilityList::iterator it = list.begin(); it != list.end(); ++it)
        out.push_back(it->get());
    return out;
}

std::vector<std::string> finderTexts(Common::list<std::string> &list) {
    std::vector<std::string> out;
    for (Common::list<std::string>::iterator it = list.begin(); it != list.end(); ++it)
        out.push_back(*it);
    return out;
}

// Root with RAID levels 0 and 5, each with a stripe-size class of 64 and 128.
struct RaidTree {
    // Each node is kept as a member so that a test can name the exact one it expects. The default
    // size is 128 below level 0 but 64 below level 5, so searches by value and by default mark
    // give different nodes.
    CapPtr root, raid, level0, level5, stripe0, stripe5, size0_64, size0_128, size5_64, size5_128;
    // All three classes get the same action, so one criterion on ATTR_NAME_ACTION matches the RAID
    // class and both stripe classes.
    explicit RaidTree(const char *action = Cap::ATTR_VALUE_ACTION_NONE)
        : root(new Core::Capability()), raid(finderMakeClass("ATTR_NAME_RAID_LEVEL", action)),
          level0(finderMakeInstance("ATTR_VALUE_RAID_LEVEL_0", true)),
          level5(finderMakeInstance("ATTR_VALUE_RAID_LEVEL_5")),
          stripe0(finderMakeClass("ATTR_NAME_STRIPE_SIZE", action)),
          stripe5(finderMakeClass("ATTR_NAME_STRIPE_SIZE", action)),
          size0_64(finderMakeInstance("64")), size0_128(finderMakeInstance("128", true)),
          size5_64(finderMakeInstance("64", true)), size5_128(finderMakeInstance("128")) {
        // Order of adding is the order of children, and the expected vectors repeat it: level 0
        // before level 5, 64 before 128.
        root->addCapability(raid);
        raid->addCapability(level0);
        raid->addCapability(level5);
        level0->addCapability(stripe0);
        level5->addCapability(stripe5);
        stripe0->addCapability(size0_64);
        stripe0->addCapability(size0_128);
        stripe5->addCapability(size5_64);
        stripe5->addCapability(size5_128);
    }
};

// A node whose type text none of the three kinds has.
class OddNode : public Core::Capability {
public:
    // Replacing the type text set by the base class is enough to make the node neither root, class
    // nor instance for the label code.
    OddNode() { m_type = "ATTR_NAME_SOMETHING_ELSE"; }
};

} // namespace

TEST(CapabilityFinder, WithoutCriteriaEveryDirectChildMatches) {
    RaidTree tree;
    Core::CapabilityFinder finder(tree.raid);
    Core::CapabilityList found;
    found.push_back(tree.root); // the list is not cleared
    finder.find(found);
    EXPECT_EQ(
        std::vector<Core::Capability *>({tree.root.get(), tree.level0.get(), tree.level5.get()}),
        pointers(found));
    // The first child in order of adding wins when several match.
    EXPECT_TRUE(finder.findFirst() == tree.level0);

    Core::CapabilityFinder leaf(tree.size0_64);
    EXPECT_TRUE(leaf.findFirst().isNull());
    Core::CapabilityList none;
    leaf.findNested(none);
    EXPECT_TRUE(none.empty());

    // A finder on no node at all finds nothing.
    Core::CapabilityFinder nothing((CapPtr()));
    // The list is still empty from the leaf checks, so one look at it after these calls covers
    // them all.
    nothing.find(none);
    nothing.findNested(none);
    Common::list<std::string> paths;
    nothing.findWithPaths(none, paths);
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(paths.empty());
    EXPECT_TRUE(nothing.findFirst().isNull());
    // A null node does not match even though there are no criteria that could fail.
    EXPECT_FALSE(nothing.matches(CapPtr()));
}

TEST(CapabilityFinder, CriteriaCompareTextsAndMustAllHold) {
    CapPtr node = finderMakeInstance("V", true);
    // Stored as a number, but the rows ask with a text and with an int. Both give "5" and match,
    // while "05" has the same numeric value and does not.
    node->addAttribute(criterion("ATTR_NAME_COUNT", static_cast<unsigned long>(5)));
    // Present with an empty text, to be told apart from an attribute that is absent.
    node->addAttribute(criterion("ATTR_NAME_EMPTY", ""));

    struct Row {
        const char *what;
        std::vector<Core::AttributePair> criteria;
        bool matches;
    } rows[] = {
        {"no criteria", {}, true},
        {"text against a stored number", {criterion("ATTR_NAME_COUNT", "5")}, true},
        {"number against a stored number", {criterion("ATTR_NAME_COUNT", 5)}, true},
        {"another text", {criterion("ATTR_NAME_COUNT", "05")}, false},
        {"absent attribute, empty text", {criterion("ATTR_NAME_ABSENT", "")}, false},
        {"present empty attribute", {criterion("ATTR_NAME_EMPTY", "")}, true},
        {"case matters", {criterion("ATTR_NAME_CAPABILITY_INSTANCE", "v")}, false},
        {"all hold",
         {criterion("ATTR_NAME_CAPABILITY_INSTANCE", "V"),
          criterion("ATTR_NAME_DEFAULT_VALUE", "ATTR_VALUE_DEFAULT_VALUE_TRUE")},
         true},
        {"one fails",
         {criterion("ATTR_NAME_CAPABILITY_INSTANCE", "V"), criterion("ATTR_NAME_COUNT", "6")},
         false},
        {"same name twice keeps the second",
         {criterion("ATTR_NAME_COUNT", "6"), criterion("ATTR_NAME_COUNT", "5")},
         true},
        {"same name twice, second fails",
         {criterion("ATTR_NAME_COUNT", "5"), criterion("ATTR_NAME_COUNT", "6")},
         false},
    };
    // Criteria stay in a finder and are keyed by name, so each row needs its own. Adding COUNT "6"
    // and then "5" leaves only "5", which matches the stored 5; the other way round leaves "6" and
    // fails.
    for (const Row &row : rows) {
        Core::CapabilityFinder finder(node);
        for (const Core::AttributePair &c : row.criteria)
            finder.addCriterion(c);
        EXPECT_EQ(row.matches, finder.matches(node)) << row.what;
    }
}

TEST(CapabilityFinder, FindsTheAcceptedAndTheDefaultInstancesOfAClass) {
    RaidTree tree;
    Core::CapabilityFinder accepted(tree.stripe5);
    accepted.addCriterion(criterion("ATTR_NAME_STRIPE_SIZE", "128"));
    EXPECT_TRUE(accepted.findFirst() == tree.size5_128);

    Core::CapabilityFinder defaults(tree.raid);
    // Level 0 is the only direct child with the mark. The default sizes carry it too, but lie
    // deeper and must not show up.
    defaults.addCriterion(criterion("ATTR_NAME_DEFAULT_VALUE", "ATTR_VALUE_DEFAULT_VALUE_TRUE"));
    Core::CapabilityList found;
    defaults.find(found);
    EXPECT_EQ(std::vector<Core::Capability *>({tree.level0.get()}), pointers(found));

    // Only direct children are searched.
    Core::CapabilityFinder shallow(tree.root);
    // The sizes lie four levels below the root, whose single child is the RAID class.
    shallow.addCriterion(criterion("ATTR_NAME_STRIPE_SIZE", "128"));
    EXPECT_TRUE(shallow.findFirst().isNull());
}

TEST(CapabilityFinder, FindFirstClassKeepsItsCriterionAndReplacesItsValue) {
    CapPtr root(new Core::Capability());
    CapPtr a = finderMakeClass("ATTR_NAME_A"), b = finderMakeClass("ATTR_NAME_B"),
           bRelative = finderMakeClass("ATTR_NAME_B", Cap::ATTR_VALUE_ACTION_RELATIVE);
    // The relative B goes in before the absolute one, so a search by class name alone stops at it
    // and only the extra action criterion reaches b.
    root->addCapability(a);
    root->addCapability(bRelative);
    root->addCapability(b);

    Core::CapabilityFinder finder(root);
    EXPECT_TRUE(finder.findFirstClass("ATTR_NAME_A") == a);
    // Finding B after A on the same finder shows that the class name was replaced: had both names
    // been required, no class could match.
    EXPECT_TRUE(finder.findFirstClass("ATTR_NAME_B") == bRelative);
    EXPECT_TRUE(finder.findFirstClass("ATTR_NAME_C").isNull());

    Core::CapabilityFinder narrowed(root);
    // Both criteria now apply: a fails by name, bRelative by action, and b is left.
    narrowed.addCriterion(criterion("ATTR_NAME_ACTION", "ATTR_VALUE_ACTION_ABSOLUTE"));
    EXPECT_TRUE(narrowed.findFirstClass("ATTR_NAME_B") == b);
    // The class criterion stayed: an unnamed search still looks for B.
    EXPECT_TRUE(narrowed.findFirst() == b);
}

// The class A matches and is reported itself, without a1. The class B does not match, so its
// children b1 and b2 are taken in its place, although neither carries the attribute asked for.
TEST(CapabilityFinder, NestedSearchTakesAllChildrenOfANonMatchingChild) {
    CapPtr root(new Core::Capability());
    CapPtr first = finderMakeClass("ATTR_NAME_A"), second = finderMakeClass("ATTR_NAME_B");
    CapPtr a1 = finderMakeInstance("1"), b1 = finderMakeInstance("1"),
           b2 = finderMakeInstance("2", true);
    first->addCapability(a1);
    second->addCapability(b1);
    second->addCapability(b2);
    CapPtr deeper = finderMakeClass("ATTR_NAME_C"); // below b2: never visited
    b2->addCapability(deeper);
    root->addCapability(first);
    root->addCapability(second);

    Core::CapabilityFinder finder(root);
    finder.addCriterion(criterion("ATTR_NAME_ATTRIBUTE_NAME", "ATTR_NAME_A"));
    Core::CapabilityList found;
    finder.findNested(found);
    EXPECT_EQ(std::vector<Core::Capability *>({first.get(), b1.get(), b2.get()}), pointers(found));
}

TEST(CapabilityFinder, DepthSearchReportsEachMatchWithItsPath) {
    RaidTree tree;
    {
        Core::CapabilityFinder finder(tree.root);
        // Matches lie at the same depth in two branches, so the search must go on to level 5 after
        // its hit below level 0. Entry n of the paths belongs to entry n of the matches.
        finder.addCriterion(criterion("ATTR_NAME_STRIPE_SIZE", "128"));
        Core::CapabilityList found;
        Common::list<std::string> paths;
        finder.findWithPaths(found, paths);
        EXPECT_EQ(std::vector<Core::Capability *>({tree.size0_128.get(), tree.size5_128.get()}),
                  pointers(found));
        // A path joins the labels from the start node down to the match with "|": ROOT for the
        // root, the argument name for a class, the value for an instance.
        EXPECT_EQ(
            std::vector<std::string>(
                {"ROOT|ATTR_NAME_RAID_LEVEL|ATTR_VALUE_RAID_LEVEL_0|ATTR_NAME_STRIPE_SIZE|128",
                 "ROOT|ATTR_NAME_RAID_LEVEL|ATTR_VALUE_RAID_LEVEL_5|ATTR_NAME_STRIPE_SIZE|128"}),
            finderTexts(paths));
    }
    {
        // The children of a match are not searched: both classes below the
        // RAID class would match too.
        Core::CapabilityFinder finder(tree.root);
        finder.addCriterion(criterion("ATTR_NAME_ACTION", "ATTR_VALUE_ACTION_NONE"));
        Core::CapabilityList found;
        Common::list<std::string> paths;
        // Paths are appended like the nodes. Here the lists start with different lengths, so the
        // new path is at index 1 and its node at index 0.
        paths.push_back("earlier");
        finder.findWithPaths(found, paths);
        EXPECT_EQ(std::vector<Core::Capability *>({tree.raid.get()}), pointers(found));
        EXPECT_EQ(std::vector<std::string>({"earlier", "ROOT|ATTR_NAME_RAID_LEVEL"}),
                  finderTexts(paths));
    }
    {
        // Marks are skipped in labels; the prefix replaces the node's own label.
        Core::CapabilityFinder finder(tree.raid);
        // Level 0 carries the mark, so the search stops there and its default size 128 is not
        // reported. Level 5 has no mark, so the search goes down and finds its default size 64.
        finder.addCriterion(criterion("ATTR_NAME_DEFAULT_VALUE", "ATTR_VALUE_DEFAULT_VALUE_TRUE"));
        Core::CapabilityList found;
        Common::list<std::string> paths;
        finder.findWithPaths(found, paths, "OP");
        EXPECT_EQ(std::vector<Core::Capability *>({tree.level0.get(), tree.size5_64.get()}),
                  pointers(found));
        EXPECT_EQ(std::vector<std::string>({"OP|ATTR_VALUE_RAID_LEVEL_0",
                                            "OP|ATTR_VALUE_RAID_LEVEL_5|ATTR_NAME_STRIPE_SIZE|64"}),
                  finderTexts(paths));

        // New lists are needed because the earlier ones still hold the first result, and the check
        // reads the first path.
        Common::list<std::string> ownLabel;
        Core::CapabilityList again;
        // Without a prefix the path starts at the finder's own node, so it begins with the RAID
        // class and not with ROOT.
        finder.findWithPaths(again, ownLabel);
        EXPECT_EQ("ATTR_NAME_RAID_LEVEL|ATTR_VALUE_RAID_LEVEL_0", *ownLabel.begin());
    }
    {
        // A node of no known kind, and an instance holding only marks, have
        // empty labels; a root-type node below another is "ROOT" again.
        CapPtr top(new Core::Capability());
        CapPtr odd(new OddNode());
        odd->addAttribute(criterion("ATTR_NAME_X", "x"));
        CapPtr marks = finderMakeInstance("gone", true);
        // With the value gone only the default mark is left, and marks give no label.
        marks->removeAttribute("ATTR_NAME_CAPABILITY_INSTANCE");
        top->addCapability(odd);
        top->addCapability(marks);
        top->addCapability(CapPtr(new Core::Capability()));
        Core::CapabilityFinder finder(top);
        Core::CapabilityList found;
        Common::list<std::string> paths;
        // With no criteria each child of top matches. The two without a label still get the
        // separator, hence "ROOT|" twice.
        finder.findWithPaths(found, paths);
        EXPECT_EQ(std::vector<std::string>({"ROOT|", "ROOT|", "ROOT|ROOT"}), finderTexts(paths));
        EXPECT_EQ(3u, found.size());
    }
}
