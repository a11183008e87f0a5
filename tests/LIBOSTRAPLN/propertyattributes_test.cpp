/*
 * Checks a small container of property attributes that behaves like a map sorted by name, while
 * the names themselves are interned, one shared text for each distinct name. The tests compare its
 * contents, in iteration order, with literal rows or with a std::map given the same settings.
 * Lookups and insertions are made both by plain text and by PropertyName, and the two must agree.
 * Several tests compare addresses rather than texts, since sharing names and moving entries
 * without copying cannot be seen in the texts. The last test repeats the sharing check with
 * several threads.
 */
#include "propertyattributes.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using OSTRAPLN_PRIVATE::internedPropertyName;
using OSTRAPLN_PRIVATE::PropertyAttributes;
using OSTRAPLN_PRIVATE::PropertyName;

namespace {

// Plain copies of the entries in iteration order, so comparing two of them checks order as well as
// content.
typedef std::vector<std::pair<std::string, std::string>> AttributeRows;

// Reads through const_iterator alone, so taking the rows cannot insert or change an entry.
AttributeRows attributeRows(const PropertyAttributes &attributes) {
    AttributeRows out;
    for (PropertyAttributes::const_iterator at = attributes.begin(); at != attributes.end(); ++at)
        out.push_back(std::make_pair(at->first, at->second));
    return out;
}

// std::map orders std::string keys by unsigned byte value, which makes it a fit reference for the
// order expected here.
AttributeRows attributeRows(const std::map<std::string, std::string> &reference) {
    return AttributeRows(reference.begin(), reference.end());
}

} // namespace

// Byte order of the name whatever the order of setting: capitals before small
// letters, a name before its extensions; a second setting overwrites.
TEST(PropertyAttributes, KeepsNamesInByteOrder) {
    PropertyAttributes attributes;
    attributes["value"] = "1";
    attributes["id"] = "Slot 0";
    attributes["marketingName"] = "Zenta P400";
    attributes["idx"] = "x";
    attributes["Zeta"] = "z";
    // An empty name is a valid key and sorts before the others.
    attributes[""] = "empty name";
    // Seven settings but six names: this one replaces the text 1 and adds no entry.
    attributes["value"] = "2";
    const AttributeRows expected = {{"", "empty name"},
                                    {"Zeta", "z"},
                                    {"id", "Slot 0"},
                                    {"idx", "x"},
                                    {"marketingName", "Zenta P400"},
                                    {"value", "2"}};
    EXPECT_EQ(expected, attributeRows(attributes));
    EXPECT_EQ(6u, attributes.size());
}

// Random settings of names drawn from a small set, checked against the
// standard map after each one.
TEST(PropertyAttributes, MatchesAnOrderedMap) {
    // Close neighbours on purpose: i is a prefix of id, v of value, value of valueLong, and Id
    // differs from id in case alone. A comparison that stopped too early would mix them up.
    const std::vector<std::string> names = {"id",
                                            "value",
                                            "metaValue",
                                            "size",
                                            "type",
                                            "status",
                                            "Id",
                                            "i",
                                            "valueLong",
                                            "v",
                                            "a name longer than the short-text buffer"};
    // The seed is fixed and the standard defines this generator's sequence, so a failing round
    // comes back on the next run.
    std::mt19937 random(87);
    for (int round = 0; round < 200; ++round) {
        PropertyAttributes attributes;
        std::map<std::string, std::string> reference;
        // From 0 to 13 settings, so some rounds may leave the container empty, and repeated names
        // exercise overwriting.
        const int settings = static_cast<int>(random() % 14);
        for (int i = 0; i < settings; ++i) {
            const std::string &name = names[random() % names.size()];
            // The letter changes with each setting, so a stale text that survived an overwrite
            // shows up unless both texts are empty. Lengths from 0 to 39 cover short and long
            // strings.
            const std::string text(random() % 40, static_cast<char>('a' + i));
            // Set by text and by interned name in turn: both place alike.
            if (random() % 2 == 0)
                attributes[name] = text;
            else
                attributes[PropertyName(name)] = text;
            reference[name] = text;
            ASSERT_EQ(attributeRows(reference), attributeRows(attributes)) << "round " << round;
        }
        for (const std::string &name : names) {
            PropertyAttributes::iterator found = attributes.find(name);
            // Names that were not drawn are looked up too, and must give end().
            ASSERT_EQ(reference.count(name) != 0, found != attributes.end()) << name;
            EXPECT_TRUE(found == attributes.find(PropertyName(name))) << name;
            if (found != attributes.end()) {
                // Indexing the std::map would insert a missing name and spoil the size comparison
                // below. Here the name is known to be present in both.
                EXPECT_EQ(reference[name], found->second);
            }
        }
        EXPECT_EQ(reference.size(), attributes.size());
    }
}

// A lookup by interned name never inserts, finds the entry a copy or an
// assignment holds, and an insertion by it goes in order from any end.
TEST(PropertyAttributes, InternedNamesFindAndPlace) {
    const PropertyName value("value");
    const PropertyName id("id");
    // Addresses are compared, not texts: a PropertyName refers to the one interned string and
    // holds no copy of its own.
    EXPECT_EQ(&internedPropertyName("value"), &value.text());
    EXPECT_EQ(&value.text(), &PropertyName::ofInterned(value.text()).text());
    PropertyAttributes attributes;
    EXPECT_TRUE(attributes.find(value) == attributes.end());
    EXPECT_TRUE(attributes.empty());
    // The insertions go into the empty container, then twice before the first entry, then after
    // the last: value, size, id, zeta.
    attributes[value] = "v";
    attributes[PropertyName("size")] = "s";
    attributes[id] = "i";
    attributes[PropertyName("zeta")] = "z";
    // The name is already present, so this appends to its text, giving v2, and the entry count
    // stays at four.
    attributes[value] += "2";
    EXPECT_EQ((AttributeRows{{"id", "i"}, {"size", "s"}, {"value", "v2"}, {"zeta", "z"}}),
              attributeRows(attributes));
    // The const copy makes the lookups below use the const find.
    const PropertyAttributes copy = attributes;
    ASSERT_TRUE(copy.find(id) != copy.end());
    EXPECT_EQ("i", copy.find(id)->second);
    EXPECT_TRUE(copy.find(PropertyName("valu")) == copy.end());
    EXPECT_EQ(4u, copy.size());
}

// A miss must return end() and leave the size alone, unlike operator[]. The names tried include a
// prefix, valu, and an extension, values, of the one present.
TEST(PropertyAttributes, FindNeverInserts) {
    PropertyAttributes attributes;
    EXPECT_TRUE(attributes.find("id") == attributes.end());
    EXPECT_TRUE(attributes.empty());
    attributes["value"] = "3";
    const PropertyAttributes &constant = attributes;
    EXPECT_TRUE(constant.find("id") == constant.end());
    EXPECT_TRUE(constant.find("valu") == constant.end());
    EXPECT_TRUE(constant.find("values") == constant.end());
    ASSERT_TRUE(constant.find("value") != constant.end());
    EXPECT_EQ("3", constant.find("value")->second);
    EXPECT_EQ(1u, attributes.size());

    // Texts are written through the entries.
    attributes.find("value")->second = "4";
    (*attributes.begin()).second += "5";
    // The text went from 3 to 4 through find and then to 45 through begin, which is the same entry
    // because there is just one.
    EXPECT_EQ("45", attributes["value"]);
    attributes.clear();
    EXPECT_TRUE(attributes.empty());
    EXPECT_TRUE(attributes.begin() == attributes.end());
}

// Copies are independent of their source; a move takes the entries over.
TEST(PropertyAttributes, CopiesAndMoves) {
    PropertyAttributes original;
    original["id"] = "Slot 1";
    original["value"] = std::string(100, 'v');

    PropertyAttributes copy = original;
    // Changes an existing entry, and the next line inserts between two others, so both kinds of
    // write are shown not to reach the source.
    copy["id"] = "Slot 2";
    copy["metaValue"] = "OK";
    EXPECT_EQ((AttributeRows{{"id", "Slot 1"}, {"value", std::string(100, 'v')}}),
              attributeRows(original));
    EXPECT_EQ(
        (AttributeRows{{"id", "Slot 2"}, {"metaValue", "OK"}, {"value", std::string(100, 'v')}}),
        attributeRows(copy));

    // Starts with an entry the source lacks: assignment must replace the contents and not merge
    // them.
    PropertyAttributes assigned;
    assigned["type"] = "char []";
    assigned = original;
    EXPECT_EQ(attributeRows(original), attributeRows(assigned));
    // Self-assignment must leave the entries as they were, which a version that cleared its target
    // first would not do.
    assigned = assigned;
    EXPECT_EQ(attributeRows(original), attributeRows(assigned));

    // Taken before the move, so that the address can be compared with the one in the new owner.
    const std::string *valueText = &original.find("value")->second;
    PropertyAttributes moved = std::move(original);
    EXPECT_EQ((AttributeRows{{"id", "Slot 1"}, {"value", std::string(100, 'v')}}),
              attributeRows(moved));
    // The entries themselves moved: the long text was not copied.
    EXPECT_EQ(valueText, &moved.find("value")->second);
    // The source stays usable after the move and starts from empty: size is its sole entry.
    original["size"] = "3";
    EXPECT_EQ((AttributeRows{{"size", "3"}}), attributeRows(original));
}

// A name is held once: every node's entry of one name refers to the same text.
TEST(PropertyAttributes, NamesAreHeldOnce) {
    const std::string idText("id");
    const std::string &id = internedPropertyName(idText);
    // The argument is built at run time in another string object, so equal addresses come from
    // interning by content.
    EXPECT_EQ(&id, &internedPropertyName(std::string("i") + "d"));
    EXPECT_NE(&id, &internedPropertyName("Id"));
    EXPECT_EQ("id", id);

    PropertyAttributes first;
    PropertyAttributes second;
    first["id"] = "a";
    second["id"] = "b";
    EXPECT_EQ(&id, &first.begin()->first);
    EXPECT_EQ(&id, &second.begin()->first);
}

// Threads make names and attributes at once: each name still has one copy,
// and attributes made on one thread are read and freed on another.
TEST(PropertyAttributes, ThreadsShareTheNames) {
    const int threads = 6;
    // Both outer vectors get their full length before a thread starts, and each thread writes to
    // its own element, so no lock is needed here.
    std::vector<std::vector<const std::string *>> seen(threads);
    std::vector<std::vector<PropertyAttributes>> made(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t, &seen, &made] {
            // The names repeat every 37 steps and are the same in every thread, so the threads
            // compete to intern the same 37 texts.
            for (int i = 0; i < 300; ++i) {
                PropertyAttributes attributes;
                const std::string name = "threaded name " + std::to_string(i % 37);
                attributes[name] = std::to_string(t);
                attributes["id"] = std::to_string(i);
                // The address stays valid after the attributes are moved away, because the name's
                // text belongs to the interned set and not to the entry.
                seen[t].push_back(&attributes.find(name)->first);
                made[t].push_back(std::move(attributes));
            }
        });
    for (std::thread &worker : workers)
        worker.join();
    // All threads used the names in the same order, so equal lists mean that each name had one
    // address everywhere.
    for (int t = 1; t < threads; ++t)
        EXPECT_EQ(seen[0], seen[t]);

    // Read and released on other threads than those that made them.
    std::vector<std::thread> readers;
    // One counter for each reader, again written without a lock and read after the joins.
    std::vector<int> wrong(threads, 0);
    for (int t = 0; t < threads; ++t)
        readers.emplace_back([t, threads, &made, &wrong] {
            // Reader t takes what worker t + 1 made, and the last reader takes worker 0's, so each
            // list has one taker. The entries are freed on the reader's thread when the lambda
            // ends.
            std::vector<PropertyAttributes> taken = std::move(made[(t + 1) % threads]);
            for (std::size_t i = 0; i < taken.size(); ++i)
                if (taken[i].size() != 2 || taken[i]["id"] != std::to_string(i) ||
                    taken[i].find("threaded name " + std::to_string(i % 37))->second !=
                        std::to_string((t + 1) % threads))
                    ++wrong[t];
        });
    for (std::thread &reader : readers)
        reader.join();
    EXPECT_EQ(std::vector<int>(threads, 0), wrong);
}
