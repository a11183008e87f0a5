/*
 * Exercises a tree node that pairs a name and a typed value with an ordered list of
 * reference-counted children. The helpers build small nodes and flatten a node's direct children
 * into their names, so a test can compare order and duplicates in one step. Reference counts serve
 * as the second witness: they show how many lists and values hold a child after it is added,
 * removed, copied or assigned. The last test ties the node to the value type, which can hold a
 * counted pointer to a whole tree.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "attributecomposite.h"

using Core::AttributeComposite;
using Core::AttributeCompositePtr;
using Core::AttributeMap;
using Core::AttributePair;
using Core::AttributeValue;

namespace {

// The value is derived from the name, so node("a") holds "a-value". The new object goes straight
// into the counting pointer, which starts with a count of one.
AttributeCompositePtr node(const std::string &name) {
    return AttributeCompositePtr(new AttributeComposite(name, AttributeValue(name + "-value")));
}

// Goes one level deep only. A child held twice gives its name twice, which is what makes
// duplicates visible to the tests.
std::vector<std::string> childNames(const AttributeComposite &n) {
    std::vector<std::string> out;
    for (Core::AttributeCompositeList::const_iterator it = n.childrenBegin(); it != n.childrenEnd();
         ++it)
        out.push_back((*it)->first);
    return out;
}

typedef std::vector<std::string> Names;

} // namespace

TEST(AttributeComposite, Construction) {
    AttributeComposite empty;
    EXPECT_EQ("", empty.first);
    // A default node holds an empty std::string, not a value without a type.
    EXPECT_TRUE(empty.second.type() == typeid(std::string));
    EXPECT_EQ("", empty.second.text());
    EXPECT_TRUE(empty.childrenBegin() == empty.childrenEnd());
    EXPECT_EQ("", static_cast<const Common::Convertible &>(empty).toString());

    AttributeMap record;
    record.insert(AttributePair("ATTR_NAME_NAME", AttributeValue("IDENTIFY_CONTROLLER")));
    AttributeComposite structure("ATTR_NAME_STRUCTURE", AttributeValue(record));
    EXPECT_EQ("ATTR_NAME_STRUCTURE", structure.first);
    // ASSERT rather than EXPECT: a null result must end the test before the next statement
    // dereferences it.
    ASSERT_NE(nullptr, structure.second.get<AttributeMap>());
    EXPECT_EQ("IDENTIFY_CONTROLLER",
              structure.second.get<AttributeMap>()->find("ATTR_NAME_NAME")->second.text());
    // The record held by the node does not show in this text; the value's own text is read through
    // second.text().
    EXPECT_EQ("", static_cast<const Common::Convertible &>(structure).toString());

    AttributeComposite fromPair(AttributePair("n", AttributeValue(3)));
    EXPECT_EQ("n", fromPair.first);
    EXPECT_EQ("3", fromPair.second.text());

    // The value can be replaced in place.
    structure.second = AttributeValue(7u);
    EXPECT_EQ("7", structure.second.text());
}

// The editable map is the node's own: a change shows in the node; a node
// holding anything else gets an empty map first.
TEST(AttributeComposite, EditableMapIsTheNodesOwn) {
    AttributeMap held;
    held["a"] = AttributeValue(std::string("1"));
    AttributeComposite withMap("n", AttributeValue(held));
    // The call returns a reference into the node's value, so this assignment edits the node itself
    // and "b" joins the "a" already there.
    Core::editableAttributeMap(withMap)["b"] = AttributeValue(std::string("2"));
    const AttributeMap *map = withMap.second.get<AttributeMap>();
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(2u, map->size());
    EXPECT_EQ("2", map->find("b")->second.text());
    // A second call hands out the same map object, so a node that already holds a map does not get
    // a new one.
    EXPECT_EQ(map, &Core::editableAttributeMap(withMap));

    AttributeComposite withText("t", AttributeValue(std::string("text")));
    // The old value "text" is lost here: the map that replaces it holds "k" alone, hence the size
    // of 1 below.
    Core::editableAttributeMap(withText)["k"] = AttributeValue(std::string("v"));
    map = withText.second.get<AttributeMap>();
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(1u, map->size());
    EXPECT_EQ("v", map->find("k")->second.text());
}

TEST(AttributeComposite, ChildrenKeepOrderDuplicatesAndRemoveFirst) {
    AttributeComposite parent("root", AttributeValue());
    AttributeCompositePtr a = node("a"), b = node("b"), c = node("c");
    parent.addComposite(a);
    parent.addComposite(b);
    parent.addComposite(a);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((Names{"a", "b", "a"}), childNames(parent));
    // Three owners: the local pointer a and the two list entries.
    EXPECT_EQ(3u, a.useCount());

    // One call takes out one entry, the earliest: a, b, a becomes b, a, and the count falls from 3
    // to 2.
    parent.removeComposite(a);
    EXPECT_EQ((Names{"b", "a"}), childNames(parent));
    EXPECT_EQ(2u, a.useCount());

    // Removing a node that is not a child, or another node with the same name,
    // changes nothing.
    parent.removeComposite(c);
    parent.removeComposite(node("b"));
    EXPECT_EQ((Names{"b", "a"}), childNames(parent));

    // Through the subscriber interface as the tree builders use it.
    Core::AttributeCompositeSubscriber &subscriber = parent;
    // New children go to the end, so b, a becomes b, a, c, and then a, c once b is taken out.
    subscriber.addComposite(c);
    subscriber.removeComposite(b);
    EXPECT_EQ((Names{"a", "c"}), childNames(parent));
}

TEST(AttributeComposite, ChildrenOutliveTheirParent) {
    AttributeCompositePtr child = node("child");
    child->addComposite(node("grandchild"));
    {
        // The inner scope ends the parent's life. Its share in the child goes with it, taking the
        // count from 2 back to 1, while the child keeps its own children.
        AttributeCompositePtr parent = node("parent");
        parent->addComposite(child);
        EXPECT_EQ(2u, child.useCount());
    }
    EXPECT_EQ(1u, child.useCount());
    EXPECT_EQ((Names{"grandchild"}), childNames(*child));
}

TEST(AttributeComposite, CopiesShareChildren) {
    AttributeComposite original("o", AttributeValue("v"));
    AttributeCompositePtr a = node("a");
    original.addComposite(a);
    // The copy gets a list of its own that points to the same nodes: local pointer, original and
    // copy make 3.
    AttributeComposite copy(original);
    EXPECT_EQ("o", copy.first);
    EXPECT_EQ("v", copy.second.text());
    EXPECT_EQ((Names{"a"}), childNames(copy));
    EXPECT_EQ(3u, a.useCount());

    AttributeComposite assigned("x", AttributeValue());
    // This child must be gone after the assignment, which replaces the list instead of adding to
    // it.
    assigned.addComposite(node("dropped"));
    assigned = original;
    EXPECT_EQ("o", assigned.first);
    EXPECT_EQ((Names{"a"}), childNames(assigned));
    EXPECT_EQ(4u, a.useCount());

    AttributeComposite &alias = assigned;
    // Self-assignment must neither empty the list nor count the children a second time.
    assigned = alias;
    EXPECT_EQ((Names{"a"}), childNames(assigned));
    EXPECT_EQ(4u, a.useCount());
}

TEST(AttributeComposite, TreeValueTextIsAddressAndCount) {
    AttributeCompositePtr root = node("ATTR_NAME_DIAGNOSTIC_DATA");
    root->addComposite(node("ATTR_NAME_STRUCTURE"));
    // The value takes a second share in the tree, which is the 2 after the colon. Address and
    // count are both written in hexadecimal.
    AttributeValue value(root);
    char expected[64];
    std::snprintf(expected, sizeof(expected), "%llx:%lx",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(root.get())), 2ul);
    EXPECT_EQ(expected, value.text());
    EXPECT_NE(std::string::npos, value.text().find(':'));
}
