/*
 * Exercises a store of named values that keeps its entries in name order, remembers lookups and
 * can pass its entries on to a subscriber. Most tests fill a store, change it and then compare the
 * walked names and texts with the expected lists. Lookups are often made before a change on
 * purpose, because a remembered hit or miss must not survive an add, a removal, a clear or a move.
 * Tables of rows cover the text, true/false and publishing rules, and the last test runs the same
 * checks on a store with many entries.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "attributesource.h"

using Core::AttributeMap;
using Core::AttributePair;
using Core::AttributeSource;
using Core::AttributeValue;
using Core::AttributeValueList;

namespace {

// Walks the entries in stored order, so the result checks both which names are present and where
// they stand.
std::vector<std::string> names(const AttributeSource &s) {
    std::vector<std::string> out;
    for (AttributeSource::const_iterator it = s.attributesBegin(); it != s.attributesEnd(); ++it)
        out.push_back(it->first);
    return out;
}

// Parallel to names(): the text at index i belongs to the name at index i. Types are lost here, so
// the int 7 and the string "7" look alike.
std::vector<std::string> texts(const AttributeSource &s) {
    std::vector<std::string> out;
    for (AttributeSource::const_iterator it = s.attributesBegin(); it != s.attributesEnd(); ++it)
        out.push_back(it->second.text());
    return out;
}

// Records what reaches it, in order.
class AttributeRecordingSubscriber : public Core::AttributeSubscriber {
public:
    // Keeps the name and drops the value, so this records which entries arrive and in what order,
    // not what they hold.
    void addAttribute(const AttributePair &a) override { added.push_back(a.first); }
    void removeAttribute(const std::string &name) override { removed.push_back(name); }
    std::vector<std::string> added, removed;
};

typedef std::vector<std::string> Names;

} // namespace

TEST(AttributeSource, KeepsNameOrder) {
    const struct {
        const char *row;
        Names inserted;
        Names walked;
    } rows[] = {
        {"status names in any order",
         {"ATTR_NAME_STATUS", "ATTR_NAME_OPERATION_FAILURE_REASON_ERRNO",
          "ATTR_NAME_OPERATION_FAILURE_REASON"},
         {"ATTR_NAME_OPERATION_FAILURE_REASON", "ATTR_NAME_OPERATION_FAILURE_REASON_ERRNO",
          "ATTR_NAME_STATUS"}},
        {"a name before its extensions", {"abc", "b", "ab"}, {"ab", "abc", "b"}},
        {"upper case before lower case", {"a", "B", "A", "b"}, {"A", "B", "a", "b"}},
        {"high bytes after ASCII", {"\x80", "z", "A"}, {"A", "z", "\x80"}},
    };
    for (const auto &r : rows) {
        // A new store for each row, so names from an earlier row can't mix into the walk.
        AttributeSource s;
        for (const std::string &n : r.inserted)
            s.addAttribute(AttributePair(n, AttributeValue("v")));
        EXPECT_EQ(r.walked, names(s)) << r.row;
    }
}

TEST(AttributeSource, AddReplacesInPositionAndDestroysTheOldEntry) {
    AttributeSource s;
    s.addAttribute(AttributePair("b", AttributeValue("1")));
    s.addAttribute(AttributePair("a", AttributeValue("2")));
    s.addAttribute(AttributePair("c", AttributeValue("3")));
    // Replaces the string "1" with an int. The entry keeps its place between a and c because the
    // place depends on the name alone.
    s.addAttribute(AttributePair("b", AttributeValue(7)));
    EXPECT_EQ((Names{"a", "b", "c"}), names(s));
    EXPECT_EQ((Names{"2", "7", "3"}), texts(s));
    // The type is checked too, since the text "7" alone would not tell an int from a string.
    EXPECT_TRUE(s.getAttribute("b").type() == typeid(int));
    // Taken after the replacement, so the iterator refers to the entry that is in the store now.
    // That entry is then handed back to addAttribute as its own replacement.
    AttributeSource::iterator now = s.attributesBegin();
    ++now;
    EXPECT_EQ("b", now->first);

    // Handing in an entry of the store itself is safe.
    s.addAttribute(*now);
    EXPECT_EQ((Names{"a", "b", "c"}), names(s));
    EXPECT_EQ((Names{"2", "7", "3"}), texts(s));
}

TEST(AttributeSource, ReadsOfAbsentNamesCreateNothing) {
    AttributeSource s;
    EXPECT_EQ("", s.getAttributeAsString("ATTR_NAME_MISSING"));
    // An absent name reads as a default value, which is an empty std::string. Only hasAttribute
    // can tell it from a stored empty text.
    AttributeValue v = s.getAttribute("ATTR_NAME_MISSING");
    EXPECT_TRUE(v.type() == typeid(std::string));
    EXPECT_EQ("", v.text());
    EXPECT_FALSE(s.hasAttribute("ATTR_NAME_MISSING"));
    // The reads above may be remembered, but they must not leave an entry that a walk would find.
    EXPECT_TRUE(s.attributesBegin() == s.attributesEnd());

    // A remembered miss is replaced by a later add of that name.
    s.addAttribute(AttributePair("ATTR_NAME_MISSING", AttributeValue("now")));
    EXPECT_TRUE(s.hasAttribute("ATTR_NAME_MISSING"));
    EXPECT_EQ("now", s.getAttributeAsString("ATTR_NAME_MISSING"));
}

// The in-place text read gives getAttributeAsString's text for every kind of
// value; only a value not held as a string is made in the scratch text.
TEST(AttributeSource, AttributeTextIsTheStoredValuesText) {
    AttributeSource s;
    s.addAttribute(
        AttributePair("ATTR_NAME_TEXT", AttributeValue("a long text past the short size")));
    s.addAttribute(AttributePair("ATTR_NAME_NUMBER", AttributeValue(42)));
    s.addAttribute(AttributePair("ATTR_NAME_EMPTY", AttributeValue(std::string())));
    AttributeValueList list;
    list.push_back(AttributeValue("x"));
    list.push_back(AttributeValue("y"));
    list.push_back(AttributeValue("z"));
    // Three elements give a text of two blanks, which no stored string holds, so it has to be
    // built in the scratch text.
    s.addAttribute(AttributePair("ATTR_NAME_LIST", AttributeValue(list)));
    const struct {
        const char *name;
        bool inPlace;
    } rows[] = {
        {"ATTR_NAME_TEXT", true},  {"ATTR_NAME_NUMBER", false}, {"ATTR_NAME_EMPTY", true},
        {"ATTR_NAME_LIST", false}, {"ATTR_NAME_MISSING", true},
    };
    for (const auto &row : rows) {
        // A marker text: if it is still there after the call, the scratch was not written to.
        std::string scratch = "left over";
        // The result may refer to the scratch or to text held elsewhere, so the scratch has to
        // live as long as the reference is used.
        const std::string &text = s.getAttributeText(row.name, scratch);
        EXPECT_EQ(s.getAttributeAsString(row.name), text) << row.name;
        // The address tells the two cases apart. A missing name counts as in place: its empty text
        // is not the scratch, which keeps its marker.
        EXPECT_EQ(row.inPlace, &text != &scratch) << row.name;
        if (row.inPlace) {
            EXPECT_EQ("left over", scratch) << row.name;
        }
    }
    EXPECT_FALSE(s.hasAttribute("ATTR_NAME_MISSING"));
}

TEST(AttributeSource, RemoveAndClear) {
    AttributeSource s;
    s.addAttribute(AttributePair("a", AttributeValue("1")));
    s.addAttribute(AttributePair("b", AttributeValue("2")));
    EXPECT_EQ("1", s.getAttributeAsString("a")); // remembered
    s.removeAttribute("x");                      // absent: nothing changes
    EXPECT_EQ((Names{"a", "b"}), names(s));
    EXPECT_EQ("1", s.getAttributeAsString("a"));
    // The value "1" was read just before, so the removal must also drop the remembered lookup;
    // otherwise the reads below would still find it.
    s.removeAttribute("a");
    EXPECT_FALSE(s.hasAttribute("a"));
    EXPECT_EQ("", s.getAttributeAsString("a"));
    EXPECT_EQ((Names{"b"}), names(s));
    s.clearAttributes();
    EXPECT_TRUE(names(s).empty());
    EXPECT_FALSE(s.hasAttribute("b"));
    // The name was just looked up and missed in the cleared store. That miss must not hide the new
    // entry.
    s.addAttribute(AttributePair("b", AttributeValue("3")));
    EXPECT_EQ("3", s.getAttributeAsString("b"));
}

TEST(AttributeSource, TextTests) {
    AttributeSource s;
    s.addAttribute(AttributePair("number", AttributeValue(5)));
    s.addAttribute(AttributePair("text", AttributeValue("5")));
    s.addAttribute(AttributePair("empty", AttributeValue("")));
    s.addAttribute(AttributePair("long", AttributeValue("ATTR_VALUE_LONG_TEXT_A")));
    // The wanted text is compared with the value's text, so the int 5 matches "5" but not "05". A
    // missing name does not match even the empty text, although reading it gives one. The long
    // rows differ from the stored text in the last or first character, or in length.
    const struct {
        const char *name;
        const char *text;
        bool expected;
    } rows[] = {
        {"number", "5", true},
        {"text", "5", true},
        {"text", "5 ", false},
        {"text", "", false},
        {"text", "6", false},
        {"empty", "", true},
        {"missing", "", false},
        {"missing", "5", false},
        {"number", "05", false},
        {"long", "ATTR_VALUE_LONG_TEXT_A", true},
        {"long", "ATTR_VALUE_LONG_TEXT_B", false},
        {"long", "BTTR_VALUE_LONG_TEXT_A", false},
        {"long", "ATTR_VALUE_LONG_TEXT", false},
        {"long", "ATTR_VALUE_LONG_TEXT_AB", false},
    };
    // A literal text, a std::string and a key for the name: the same answers.
    for (const auto &r : rows) {
        EXPECT_EQ(r.expected, s.hasAttributeValue(r.name, r.text)) << r.name << "/" << r.text;
        EXPECT_EQ(r.expected, s.hasAttributeValue(std::string(r.name), std::string(r.text)))
            << r.name << "/" << r.text;
        EXPECT_EQ(r.expected, s.hasAttributeValue(Core::AttributeKey(r.name), r.text))
            << r.name << "/" << r.text;
    }
    // A std::string text is compared whole, past a NUL byte too.
    EXPECT_FALSE(s.hasAttributeValue("text", std::string("5\0", 2)));
    s.addAttribute(AttributePair("nul", AttributeValue(std::string("5\0x", 3))));
    EXPECT_TRUE(s.hasAttributeValue("nul", std::string("5\0x", 3)));
    EXPECT_FALSE(s.hasAttributeValue("nul", std::string("5\0y", 3)));
    // Here the NUL is in the stored value: the literal "5" has one character against three.
    EXPECT_FALSE(s.hasAttributeValue("nul", "5"));
}

// The tail has to start at the length of the name plus one and end the text. The name has 23
// characters, so _TRUE or _FALSE is expected at offset 24, which fits a value that repeats the
// name with VALUE in place of NAME. The stem before the tail is not compared, as the row of X
// characters shows. In ATTR_VALUE_DEFAULT_VALUE_X_TRUE the tail starts at 26 and does not count.
TEST(AttributeSource, TrueFalseTests) {
    const std::string name = "ATTR_NAME_DEFAULT_VALUE";
    const struct {
        const char *row;
        bool present;
        AttributeValue value;
        bool isTrue;
        bool isFalse;
    } rows[] = {
        {"true value", true, AttributeValue("ATTR_VALUE_DEFAULT_VALUE_TRUE"), true, false},
        {"false value", true, AttributeValue("ATTR_VALUE_DEFAULT_VALUE_FALSE"), false, true},
        {"pointer to true text", true,
         [] {
             // Assignment keeps the pointer where construction would copy the text, so this row
             // checks a value that is not held as a std::string.
             AttributeValue v;
             v = "ATTR_VALUE_DEFAULT_VALUE_TRUE";
             return v;
         }(),
         true, false},
        {"empty text", true, AttributeValue(""), false, false},
        {"absent", false, AttributeValue("ATTR_VALUE_DEFAULT_VALUE_TRUE"), false, false},
        {"exactly name length + 1", true, AttributeValue("ATTR_VALUE_DEFAULT_VALUE"), false, false},
        {"shorter than the name", true, AttributeValue("_TRUE"), false, false},
        {"one character too many", true, AttributeValue("ATTR_VALUE_DEFAULT_VALUE_TRUEX"), false,
         false},
        {"other stem, same tail position", true, AttributeValue("XXXXXXXXXXXXXXXXXXXXXXXX_TRUE"),
         true, false},
        {"_TRUE at another position", true, AttributeValue("ATTR_VALUE_DEFAULT_VALUE_X_TRUE"),
         false, false},
        {"short text ending in _TRUE", true, AttributeValue("ATTR_VALUE_X_TRUE"), false, false},
        {"lower case", true, AttributeValue("ATTR_VALUE_DEFAULT_VALUE_true"), false, false},
    };
    for (const auto &r : rows) {
        AttributeSource s;
        // The absent row carries a value that would be true, but it is not stored: a missing name
        // is neither true nor false.
        if (r.present)
            s.addAttribute(AttributePair(name, r.value));
        EXPECT_EQ(r.isTrue, s.isAttributeTrue(name)) << r.row;
        EXPECT_EQ(r.isFalse, s.isAttributeFalse(name)) << r.row;
    }
}

TEST(AttributeSource, ListValueTest) {
    AttributeValueList list;
    list.push_back(AttributeValue("ATTR_VALUE_A"));
    list.push_back(AttributeValue(3));
    AttributeSource s;
    s.addAttribute(AttributePair("list", AttributeValue(list)));
    s.addAttribute(AttributePair("text", AttributeValue("ATTR_VALUE_A")));
    EXPECT_TRUE(s.hasAttributeListValue("list", "ATTR_VALUE_A"));
    EXPECT_FALSE(s.hasAttributeListValue("list", "3")); // the int 3 is not the text "3"
    // A plain value with the wanted text is not treated as a list of one.
    EXPECT_FALSE(s.hasAttributeListValue("text", "ATTR_VALUE_A"));
    EXPECT_FALSE(s.hasAttributeListValue("missing", "ATTR_VALUE_A"));
}

TEST(AttributeSource, CopyAndAssignment) {
    AttributeSource a;
    a.addAttribute(AttributePair("x", AttributeValue("1")));
    a.addAttribute(AttributePair("y", AttributeValue("2")));
    AttributeSource copy(a);
    // Changing the copy must leave the original alone, so the entries are copied and not shared.
    copy.addAttribute(AttributePair("x", AttributeValue("changed")));
    EXPECT_EQ("1", a.getAttributeAsString("x"));

    AttributeSource b;
    b.addAttribute(AttributePair("only-b", AttributeValue("3")));
    // The assignment replaces the whole content: only-b is gone, not merged with x and y.
    b = a;
    EXPECT_EQ((Names{"x", "y"}), names(b));
    EXPECT_EQ((Names{"1", "2"}), texts(b));

    AttributeSource &alias = a;
    // Self-assignment must not clear the entries before they are copied.
    a = alias;
    EXPECT_EQ((Names{"x", "y"}), names(a));
    EXPECT_EQ((Names{"1", "2"}), texts(a));
}

// A store that counts its changes as a device's does.
class CountedSource : public AttributeSource {
public:
    CountedSource() { countChangesInTree(); }
};

// A move takes the entries over and leaves the source empty; a source that
// counts tree changes counts the move as one, the target does not count.
TEST(AttributeSource, MoveTakesTheEntries) {
    CountedSource source;
    source.addAttribute(AttributePair("x", AttributeValue("1")));
    source.addAttribute(AttributePair("y", AttributeValue("2")));
    source.hasAttribute("x"); // remembered
    // Read after the adds and the lookup, so only the move can account for a higher number below.
    unsigned long long before = Core::deviceTreeChanges();
    AttributeSource target(std::move(source));
    // Asks only for a rise, not for a particular step.
    EXPECT_LT(before, Core::deviceTreeChanges());
    EXPECT_EQ((Names{"x", "y"}), names(target));
    EXPECT_TRUE(names(source).empty());
    // The name was looked up before the move. A lookup still remembered here would answer for an
    // entry that the target now holds.
    EXPECT_FALSE(source.hasAttribute("x"));
    EXPECT_EQ("", source.getAttributeAsString("x"));
    // Counting belongs to the object and not to its entries: the target took them from a counting
    // source, yet adding to it leaves the number as it was.
    before = Core::deviceTreeChanges();
    target.addAttribute(AttributePair("z", AttributeValue("3")));
    EXPECT_EQ(before, Core::deviceTreeChanges());

    AttributeSource assigned;
    assigned.addAttribute(AttributePair("only", AttributeValue("0")));
    assigned = std::move(target);
    EXPECT_EQ((Names{"x", "y", "z"}), names(assigned));
    EXPECT_FALSE(assigned.hasAttribute("only"));
    EXPECT_TRUE(names(target).empty());
    AttributeSource &alias = assigned;
    // A move onto itself must keep the entries, although a move normally empties its source.
    assigned = std::move(alias);
    EXPECT_EQ((Names{"1", "2", "3"}), texts(assigned));
}

TEST(AttributeSource, PublishAttributesMerges) {
    AttributeSource source;
    source.addAttribute(AttributePair("b", AttributeValue("new")));
    source.addAttribute(AttributePair("a", AttributeValue("1")));
    AttributeSource target;
    target.addAttribute(AttributePair("b", AttributeValue("old")));
    target.addAttribute(AttributePair("c", AttributeValue("kept")));
    // Each entry is added to the target under the usual add rule: b is replaced, a is new, and c
    // stays because the source has no such name.
    source.publishAttributes(target);
    EXPECT_EQ((Names{"a", "b", "c"}), names(target));
    EXPECT_EQ((Names{"1", "new", "kept"}), texts(target));

    AttributeRecordingSubscriber recorder;
    // The static form takes the receiver first and the source second. The entries arrive in name
    // order, a before b, though b was added first.
    AttributeSource::publishAttributes(recorder, source);
    EXPECT_EQ((Names{"a", "b"}), recorder.added);

    // An empty source changes nothing; a source published into itself neither.
    AttributeSource().publishAttributes(target);
    EXPECT_EQ((Names{"a", "b", "c"}), names(target));
    // Source and target are one store here, so entries are replaced in the very map that is being
    // walked.
    target.publishAttributes(target);
    EXPECT_EQ((Names{"1", "new", "kept"}), texts(target));
}

// Without keepEmpty a value is left out when its text is empty, whatever it holds. A record, a
// pair and a list of one have no text and are skipped, while a list of two has the text of one
// blank and goes through. Zero goes through as "0". With keepEmpty set, each of these rows is
// published.
TEST(AttributePublisher, PublishAttributeKeepEmptyRule) {
    AttributeValueList two;
    two.push_back(AttributeValue());
    two.push_back(AttributeValue());
    AttributeValueList one;
    one.push_back(AttributeValue("x"));
    AttributeMap record;
    record.insert(AttributePair("ATTR_NAME_NAME", AttributeValue("n")));
    const struct {
        const char *row;
        AttributeValue value;
        bool publishedWithoutKeep;
    } rows[] = {
        {"text", AttributeValue("ATTR_VALUE_X"), true},
        {"number zero", AttributeValue(0), true},
        {"empty string", AttributeValue(""), false},
        {"empty value", AttributeValue(static_cast<const char *>(nullptr)), false},
        {"nested record", AttributeValue(record), false},
        {"pair", AttributeValue(AttributePair("n", AttributeValue("v"))), false},
        {"list of one", AttributeValue(one), false},
        {"list of two", AttributeValue(two), true},
    };
    for (const auto &r : rows) {
        for (bool keepEmpty : {false, true}) {
            AttributeSource target;
            // The marker shows the outcome: a skipped publish leaves "earlier" standing, a
            // published value replaces it.
            target.addAttribute(AttributePair("ATTR_NAME_X", AttributeValue("earlier")));
            Core::AttributePublisher::publishAttribute(
                target, AttributePair("ATTR_NAME_X", r.value), keepEmpty);
            const bool published = keepEmpty || r.publishedWithoutKeep;
            EXPECT_EQ(published, target.getAttribute("ATTR_NAME_X").text() != "earlier")
                << r.row << " keepEmpty=" << keepEmpty;
            if (published) {
                // The value must arrive with its own type and not as text, which matters for the
                // rows whose text is empty.
                EXPECT_TRUE(target.getAttribute("ATTR_NAME_X").type() == r.value.type()) << r.row;
            }
        }
    }
}

// A store the size of a device's, looked up and changed by every kind of
// name: a key, a text, a plain string. Its map is indexed after a few long
// walks; the answers and the order are those of the entries all along.
TEST(AttributeSource, ADeviceSizedStoreAnswersEveryKindOfName) {
    AttributeSource s;
    // Inserted from the highest name, 1413, down to 1000. The numbers have four digits throughout,
    // so text order is also number order.
    for (int i = 59; i >= 0; --i) {
        const std::string name = "ATTR_NAME_" + std::to_string(1000 + 7 * i);
        s.addAttribute(AttributePair(name, AttributeValue(std::to_string(i))));
    }
    // The first round finds the full store. The multiples of 3 are removed after it, so the later
    // rounds check that lookups follow the removals, with 40 of the 60 names left.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 60; ++i) {
            const std::string name = "ATTR_NAME_" + std::to_string(1000 + 7 * i);
            const Core::AttributeKey key(name);
            const bool present = round == 0 || i % 3 != 0;
            std::string scratch;
            EXPECT_EQ(present, s.hasAttribute(key)) << name;
            EXPECT_EQ(present, s.hasAttribute(name)) << name;
            EXPECT_EQ(present, s.hasAttribute(name.c_str())) << name;
            EXPECT_EQ(present ? std::to_string(i) : "", s.getAttributeText(key, scratch));
            EXPECT_EQ(present ? std::to_string(i) : "", s.getAttributeText(name.c_str(), scratch));
            EXPECT_EQ(present, s.hasAttributeValue(name, std::to_string(i))) << name;
            // A longer name that begins with a stored one must miss, also when the shorter one has
            // just been found.
            EXPECT_FALSE(s.hasAttribute(name + "_ABSENT"));
        }
        // Removal waits until the lookups of the first round are done, so whatever they left
        // remembered or indexed has to be brought up to date.
        if (round == 0)
            for (int i = 0; i < 60; i += 3)
                s.removeAttribute("ATTR_NAME_" + std::to_string(1000 + 7 * i));
    }
    // Built by counting upwards, which matches the walk because of the equal number of digits.
    Names expected;
    for (int i = 0; i < 60; ++i)
        if (i % 3 != 0)
            expected.push_back("ATTR_NAME_" + std::to_string(1000 + 7 * i));
    EXPECT_EQ(expected, names(s));
    // A copy answers through its own entries.
    AttributeSource copy(s);
    // Emptying the original after the copy was made shows that the copy's lookups do not lead back
    // into it. ATTR_NAME_1007 is i = 1, one of the names that were kept.
    s.clearAttributes();
    EXPECT_TRUE(copy.hasAttribute("ATTR_NAME_1007"));
    EXPECT_FALSE(s.hasAttribute("ATTR_NAME_1007"));
    EXPECT_EQ(expected, names(copy));
}
