/*
 * Exercises a value that can hold one of many types and offers a text, a type, typed access and
 * strict equality. The helpers build records and lists for large tables, in which each row states
 * the expected text, type or comparison. A recurring theme is how the value is made: constructing
 * from a C string copies the text, while assigning one keeps the pointer, and that decides both
 * the held type and what equality compares. The other tests cover moves, deep copies, shared trees
 * and self-assignment.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <typeinfo>

#include "attributecomposite.h"
#include "attributevalue.h"
#include "operationreturn.h"

using Core::AttributeMap;
using Core::AttributePair;
using Core::AttributeValue;
using Core::AttributeValueList;

namespace {

// A null argument leaves its entry out, so record("1", nullptr) holds "a" alone.
AttributeMap record(const char *a, const char *b) {
    AttributeMap m;
    if (a != nullptr)
        m.insert(AttributePair("a", AttributeValue(a)));
    if (b != nullptr)
        m.insert(AttributePair("b", AttributeValue(b)));
    return m;
}

// Holds the ints 0 to n - 1; zero gives an empty list.
AttributeValueList valueList(int n) {
    AttributeValueList l;
    for (int i = 0; i < n; ++i)
        l.push_back(AttributeValue(i));
    return l;
}

// One result per character: S is a success and any other letter a failure, so "SF" gives two
// results and "" an empty list.
Core::OperationReturnList results(const char *statuses) {
    Core::OperationReturnList l;
    for (const char *s = statuses; *s != '\0'; ++s)
        l.push_back(Core::OperationReturn(*s == 'S' ? "ATTR_VALUE_STATUS_SUCCESS"
                                                    : "ATTR_VALUE_STATUS_FAILURE"));
    return l;
}

} // namespace

TEST(AttributeValue, TextsByHeldType) {
    char modifiable[] = "drive";
    char *nullText = nullptr;
    // The pointer is made from a number and is never dereferenced; only its address matters, which
    // the value prints in decimal as 4096.
    ATACommand *command = reinterpret_cast<ATACommand *>(static_cast<uintptr_t>(4096));
    // A null const char * gives a value without a type, while a null char * is still held as a
    // pointer; both read as empty text. Doubles print with six decimals. A list shows one blank
    // between neighbouring elements and nothing for the elements, so three give two blanks. The
    // largest unsigned long row needs a platform where that type has 64 bits.
    const struct {
        const char *row;
        AttributeValue value;
        std::string text;
        const std::type_info &type;
    } rows[] = {
        {"default", AttributeValue(), "", typeid(std::string)},
        {"C string", AttributeValue("ATTR_VALUE_X"), "ATTR_VALUE_X", typeid(std::string)},
        {"null C string", AttributeValue(static_cast<const char *>(nullptr)), "", typeid(void)},
        {"std::string", AttributeValue(std::string("abc")), "abc", typeid(std::string)},
        {"char pointer", AttributeValue(&modifiable[0]), "drive", typeid(char *)},
        {"null char pointer", AttributeValue(nullText), "", typeid(char *)},
        {"int", AttributeValue(-5), "-5", typeid(int)},
        {"unsigned char", AttributeValue(static_cast<unsigned char>(255)), "255",
         typeid(unsigned char)},
        {"unsigned short", AttributeValue(static_cast<unsigned short>(65535)), "65535",
         typeid(unsigned short)},
        {"unsigned int", AttributeValue(4294967295u), "4294967295", typeid(unsigned int)},
        {"unsigned long", AttributeValue(18446744073709551615ul), "18446744073709551615",
         typeid(unsigned long)},
        {"unsigned long long 0", AttributeValue(0ull), "0", typeid(unsigned long long)},
        {"unsigned long long max", AttributeValue(std::numeric_limits<unsigned long long>::max()),
         "18446744073709551615", typeid(unsigned long long)},
        {"double 2", AttributeValue(2.0), "2.000000", typeid(double)},
        {"double 1.5", AttributeValue(1.5), "1.500000", typeid(double)},
        {"double 1e20", AttributeValue(1e20), "100000000000000000000.000000", typeid(double)},
        {"record", AttributeValue(record("1", "2")), "", typeid(AttributeMap)},
        {"pair", AttributeValue(AttributePair("n", AttributeValue("v"))), "",
         typeid(AttributePair)},
        {"empty list", AttributeValue(valueList(0)), "", typeid(AttributeValueList)},
        {"list of one", AttributeValue(valueList(1)), "", typeid(AttributeValueList)},
        {"list of three", AttributeValue(valueList(3)), "  ", typeid(AttributeValueList)},
        {"result list of two", AttributeValue(results("SF")), " ",
         typeid(Core::OperationReturnList)},
        {"command pointer", AttributeValue(command), "4096", typeid(ATACommand *)},
        {"Any cell adopted", AttributeValue(Common::Any(7u)), "7", typeid(unsigned int)},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(r.text, r.value.text()) << r.row;
        // type_info objects are compared, not their names; the name only helps to read a failure.
        EXPECT_TRUE(r.value.type() == r.type) << r.row << ": " << r.value.type().name();
        // The object's own Convertible text is always empty.
        EXPECT_EQ("", static_cast<const Common::Convertible &>(r.value).toString()) << r.row;
    }
}

// The held types have to match before the contents are looked at, so the int 5 and the unsigned 5
// differ although both read "5". Pointers compare by address, records and pairs by names and
// values.
TEST(AttributeValue, EqualityIsTypeStrict) {
    // Two arrays with the same letters at different addresses, to separate comparing pointers from
    // comparing texts.
    char first[] = "same";
    char second[] = "same";
    char *p1 = first;
    char *p2 = second;
    const char *c1 = "text";
    ATACommand *cmdA = reinterpret_cast<ATACommand *>(static_cast<uintptr_t>(16));
    ATACommand *cmdB = reinterpret_cast<ATACommand *>(static_cast<uintptr_t>(32));
    const double nan = std::nan("");
    AttributeValue constPointer;
    // Assigned instead of constructed, because the constructor would copy the text into a
    // std::string and the row would test something else.
    constPointer = c1;
    // Result lists compare by success state and not by position: "SF" equals "FS". The rows fit a
    // search of the right list for the state of each left element, so "SS" against "SF" is equal,
    // but "SF" against "SS" is not, as no failure is found there. Swapping the operands can
    // therefore change the answer.
    const struct {
        const char *row;
        AttributeValue a;
        AttributeValue b;
        bool equal;
    } rows[] = {
        {"default and empty C string", AttributeValue(), AttributeValue(""), true},
        {"null C string and default", AttributeValue(static_cast<const char *>(nullptr)),
         AttributeValue(), false},
        {"null C string twice", AttributeValue(static_cast<const char *>(nullptr)),
         AttributeValue(static_cast<const char *>(nullptr)), false},
        {"same texts", AttributeValue("x"), AttributeValue(std::string("x")), true},
        {"different texts", AttributeValue("x"), AttributeValue("xy"), false},
        {"int and unsigned int 5", AttributeValue(5), AttributeValue(5u), false},
        {"int 5 twice", AttributeValue(5), AttributeValue(5), true},
        {"unsigned long and unsigned long long", AttributeValue(5ul), AttributeValue(5ull), false},
        {"char pointer and its text", AttributeValue(p1), AttributeValue("same"), false},
        {"char pointers to equal texts", AttributeValue(p1), AttributeValue(p2), false},
        {"same char pointer", AttributeValue(p1), AttributeValue(p1), true},
        {"const char pointer and string", constPointer, AttributeValue("text"), false},
        {"double NaN", AttributeValue(nan), AttributeValue(nan), false},
        {"double 1.5", AttributeValue(1.5), AttributeValue(1.5), true},
        {"records in other order", AttributeValue(record("1", "2")), AttributeValue([] {
             AttributeMap m;
             m.insert(AttributePair("b", AttributeValue("2")));
             m.insert(AttributePair("a", AttributeValue("1")));
             return m;
         }()),
         true},
        {"record lacking b", AttributeValue(record("1", "2")), AttributeValue(record("1", nullptr)),
         false},
        {"record with other b", AttributeValue(record("1", "2")), AttributeValue(record("1", "3")),
         false},
        {"empty records", AttributeValue(AttributeMap()), AttributeValue(AttributeMap()), true},
        {"pairs equal", AttributeValue(AttributePair("n", AttributeValue(1))),
         AttributeValue(AttributePair("n", AttributeValue(1))), true},
        {"pairs other name", AttributeValue(AttributePair("n", AttributeValue(1))),
         AttributeValue(AttributePair("m", AttributeValue(1))), false},
        {"pairs other value type", AttributeValue(AttributePair("n", AttributeValue(1))),
         AttributeValue(AttributePair("n", AttributeValue(1u))), false},
        {"value lists equal", AttributeValue(valueList(2)), AttributeValue(valueList(2)), true},
        {"value lists of other length", AttributeValue(valueList(2)), AttributeValue(valueList(3)),
         false},
        {"result lists by success state", AttributeValue(results("SF")),
         AttributeValue(results("FS")), true},
        {"two successes against success and failure", AttributeValue(results("SS")),
         AttributeValue(results("SF")), true},
        {"success and failure against two successes", AttributeValue(results("SF")),
         AttributeValue(results("SS")), false},
        {"command pointers same", AttributeValue(cmdA), AttributeValue(cmdA), true},
        {"command pointers differ", AttributeValue(cmdA), AttributeValue(cmdB), false},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(r.equal, r.a == r.b) << r.row;
        // Inequality must be the exact opposite in each row, also where a value is not equal to
        // itself, as with NaN.
        EXPECT_EQ(!r.equal, r.a != r.b) << r.row;
    }
}

TEST(AttributeValue, EmptyValueEqualsNothingNotEvenItself) {
    AttributeValue empty(static_cast<const char *>(nullptr));
    EXPECT_TRUE(empty.empty());
    EXPECT_TRUE(empty.type() == typeid(void));
    EXPECT_EQ("", empty.text());
    // With no held type there is nothing to compare, so even the same object is unequal to itself.
    // Code that looks for such a value has to use empty().
    EXPECT_FALSE(empty == empty);
    AttributeValue copy(empty);
    EXPECT_TRUE(copy.empty());
    EXPECT_FALSE(copy == empty);

    // An empty value inside a record makes that entry match nothing.
    AttributeMap m;
    m.insert(AttributePair("a", empty));
    EXPECT_FALSE(AttributeValue(m) == AttributeValue(m));
}

TEST(AttributeValue, AssignmentKeepsTextPointersConstructionCopiesText) {
    // Static storage matters here: the assigned value keeps only the address, so the characters
    // must live as long as the value is read.
    static const char table[] = "ATTR_VALUE_FROM_TABLE";
    AttributeValue assigned;
    assigned = static_cast<const char *>(table);
    ASSERT_TRUE(assigned.type() == typeid(const char *));
    // The very same address proves that no copy of the text was made.
    EXPECT_EQ(table, *assigned.get<const char *>());
    EXPECT_EQ("ATTR_VALUE_FROM_TABLE", assigned.text());

    AttributeValue literal;
    literal = "ATTR_VALUE_LITERAL";
    // A literal is an array of const char, yet it is held as a pointer, unlike the writable
    // character arrays, which are copied as text.
    EXPECT_TRUE(literal.type() == typeid(const char *));

    AttributeValue constructed(static_cast<const char *>(table));
    EXPECT_TRUE(constructed.type() == typeid(std::string));
    // Both read the same text, but one holds a std::string and the other a pointer, so they are
    // not equal.
    EXPECT_FALSE(constructed == assigned);
    EXPECT_EQ(constructed.text(), assigned.text());
}

// Temporaries are moved in, and are held as the same type as a copy would be.
TEST(AttributeValue, TemporariesAreMovedInAsTheirOwnType) {
    // Forty characters are more than common std::string implementations store inside the object.
    // The text then sits in its own buffer, and a move hands that buffer over with its address
    // unchanged.
    std::string text(40, 't');
    const char *buffer = text.data();
    AttributeValue fromText(std::move(text));
    ASSERT_TRUE(fromText.type() == typeid(std::string));
    EXPECT_EQ(buffer, fromText.get<std::string>()->data());

    char writable[] = "buffer";
    // The cast turns the array into a char pointer. Passing the array itself would copy its text
    // into a std::string.
    AttributeValue fromPointer(static_cast<char *>(writable));
    EXPECT_TRUE(fromPointer.type() == typeid(char *));
    AttributeValue fromNumber(static_cast<unsigned long>(3));
    EXPECT_TRUE(fromNumber.type() == typeid(unsigned long));
    // The cell's content becomes the value's content, so the held type is std::string and not the
    // cell type.
    AttributeValue fromCell(Common::Any(std::string("cell")));
    EXPECT_TRUE(fromCell.type() == typeid(std::string));
    EXPECT_EQ("cell", fromCell.text());

    AttributeMap source = record("1", "2");
    // Copied before the move, because the source can't be relied on to hold its entries
    // afterwards.
    const AttributeMap copy(source);
    AttributeValue fromRecord(std::move(source));
    ASSERT_TRUE(fromRecord.type() == typeid(AttributeMap));
    EXPECT_TRUE(*fromRecord.get<AttributeMap>() == copy);
    EXPECT_EQ("2", fromRecord.get<AttributeMap>()->find("b")->second.text());

    AttributeValue assigned;
    std::string other(40, 'o');
    const char *otherBuffer = other.data();
    // Assigning a temporary must take over the buffer as construction does, instead of copying it.
    assigned = std::move(other);
    EXPECT_EQ(otherBuffer, assigned.get<std::string>()->data());
    assigned = AttributeMap();
    EXPECT_TRUE(assigned.type() == typeid(AttributeMap));
}

TEST(AttributeValue, CharacterBuffersAreCopiedAsText) {
    char buffer[8] = "12";
    AttributeValue constructed(buffer);
    AttributeValue assigned;
    assigned = buffer;
    // Overwritten only after both values were made: they still read "12", so neither refers to the
    // buffer.
    std::strcpy(buffer, "99");
    EXPECT_TRUE(constructed.type() == typeid(std::string));
    EXPECT_TRUE(assigned.type() == typeid(std::string));
    EXPECT_EQ("12", constructed.text());
    EXPECT_EQ("12", assigned.text());

    // A buffer without a terminator is read only within its bounds.
    char unterminated[4] = {'a', 'b', 'c', 'd'};
    // The array's size gives the limit: its four characters are taken and no terminator is looked
    // for.
    EXPECT_EQ("abcd", AttributeValue(unterminated).text());
}

TEST(AttributeValue, CopiesAreDeepAndSelfAssignmentKeepsContent) {
    AttributeValue source(record("1", "2"));
    AttributeValue copy(source);
    AttributeValue assigned;
    assigned = source;
    // Replaces the source after both copies were made. They must still hold two entries, while the
    // source now has only "a" with "9".
    source = record("9", nullptr);
    ASSERT_NE(nullptr, copy.get<AttributeMap>());
    EXPECT_EQ(2u, copy.get<AttributeMap>()->size());
    EXPECT_EQ("2", copy.get<AttributeMap>()->find("b")->second.text());
    EXPECT_TRUE(copy == assigned);
    EXPECT_FALSE(copy == source);

    AttributeValue self(std::string("kept"));
    const AttributeValue &alias = self;
    // The alias makes source and target one object; the text must not be released before it is
    // copied.
    self = alias;
    EXPECT_EQ("kept", self.text());
    EXPECT_TRUE(self.type() == typeid(std::string));
}

TEST(AttributeValue, TypedReadNeedsTheExactType) {
    AttributeValue v(5u);
    // No conversion takes place: 5 would fit an unsigned long or an int, but the value holds an
    // unsigned int, so a request for another type gives null.
    EXPECT_EQ(nullptr, v.get<unsigned long>());
    EXPECT_EQ(nullptr, v.get<int>());
    ASSERT_NE(nullptr, v.get<unsigned int>());
    EXPECT_EQ(5u, *v.get<unsigned int>());
    EXPECT_EQ(nullptr, AttributeValue("x").get<AttributeMap>());
}

TEST(AttributeValue, CompositeValueSharesTheTree) {
    Core::AttributeCompositePtr node(
        new Core::AttributeComposite("ATTR_NAME_DIAGNOSTIC_DATA", AttributeValue()));
    AttributeValue held(node);
    EXPECT_EQ(2u, node.useCount());
    // Copying the value copies the counted pointer and not the tree: node, held and copy make 3.
    AttributeValue copy(held);
    EXPECT_EQ(3u, node.useCount());
    EXPECT_TRUE(copy == held);
    EXPECT_EQ(node.get(), copy.get<Core::AttributeCompositePtr>()->get());

    char expected[64];
    // The count is part of the text, so held reads differently now than before copy was made. The
    // text of such a value is no lasting identifier.
    std::snprintf(expected, sizeof(expected), "%llx:%lx",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(node.get())), 3ul);
    EXPECT_EQ(expected, held.text());

    // Another node with the same content is another value.
    Core::AttributeCompositePtr twin(
        new Core::AttributeComposite("ATTR_NAME_DIAGNOSTIC_DATA", AttributeValue()));
    // Trees compare by the node's address, so the equal name and value of the twin do not help.
    EXPECT_FALSE(AttributeValue(twin) == held);
}

TEST(AttributeValue, SameTextOfDifferentKindsIsNotEqual) {
    const AttributeValue values[] = {
        AttributeValue(5),
        AttributeValue(5u),
        AttributeValue(static_cast<unsigned char>(5)),
        AttributeValue(static_cast<unsigned short>(5)),
        AttributeValue(5ul),
        AttributeValue(5ull),
        AttributeValue("5"),
    };
    const size_t count = sizeof(values) / sizeof(values[0]);
    // Compares each of the seven kinds with each of them, itself included. Only the pairs with i
    // equal to j may match, although the text is "5" throughout.
    for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ("5", values[i].text()) << "kind " << values[i].type().name();
        for (size_t j = 0; j < count; ++j)
            EXPECT_EQ(i == j, values[i] == values[j])
                << values[i].type().name() << " against " << values[j].type().name();
    }
}

TEST(AttributeValue, ListTextIsBlanksWhateverTheElementsHold) {
    AttributeValueList mixed;
    mixed.push_back(AttributeValue("ATTR_VALUE_X"));
    mixed.push_back(AttributeValue(record("1", "2")));
    mixed.push_back(AttributeValue(static_cast<const char *>(nullptr)));
    // Three elements leave two separating blanks. The text, the record and the empty value add
    // nothing of their own.
    EXPECT_EQ("  ", AttributeValue(mixed).text());
    EXPECT_EQ("  ", AttributeValue(results("SFS")).text());
    EXPECT_EQ("", AttributeValue(results("")).text());
    EXPECT_EQ("", AttributeValue(results("F")).text());
}

TEST(AttributeValue, AssignedTextPointersCompareByAddress) {
    // Two separate arrays, so their addresses differ although the characters are the same.
    static const char first[] = "ATTR_VALUE_SAME";
    static const char second[] = "ATTR_VALUE_SAME";
    AttributeValue a, b, c;
    a = static_cast<const char *>(first);
    b = static_cast<const char *>(second);
    c = static_cast<const char *>(first);
    EXPECT_EQ(a.text(), b.text());
    // Equal texts are not enough for held pointers; a and c are equal because both keep the
    // address of first.
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(a == c);

    // A null pointer assigned this way is held: the empty text, but a value.
    AttributeValue null;
    null = static_cast<const char *>(nullptr);
    EXPECT_FALSE(null.empty());
    EXPECT_TRUE(null.type() == typeid(const char *));
    EXPECT_EQ("", null.text());
    // Unlike a value constructed from a null C string, this one has a type and equals itself,
    // since the two null pointers compare equal.
    EXPECT_TRUE(null == null);
}

TEST(AttributeValue, SelfAssignmentKeepsEveryKind) {
    AttributeValue nested(record("1", "2"));
    AttributeValue list(valueList(3));
    AttributeValue nothing(static_cast<const char *>(nullptr));
    // The rows point to the values instead of holding copies, so the loop changes the objects that
    // are checked again after it.
    struct {
        const char *row;
        AttributeValue *value;
        std::string text;
        const std::type_info &type;
    } rows[] = {
        {"record", &nested, "", typeid(AttributeMap)},
        {"list", &list, "  ", typeid(AttributeValueList)},
        {"nothing", &nothing, "", typeid(void)},
    };
    for (auto &r : rows) {
        // A snapshot from before the self-assignment, since the text of a record is empty either
        // way and would not show lost entries.
        const AttributeValue before(*r.value);
        const AttributeValue &alias = *r.value;
        *r.value = alias;
        EXPECT_EQ(r.text, r.value->text()) << r.row;
        EXPECT_TRUE(r.value->type() == r.type) << r.row;
        // A value without a type equals nothing, so comparing it would fail even though it was
        // kept; its type and text are checked above instead.
        if (!before.empty()) {
            EXPECT_TRUE(before == *r.value) << r.row;
        }
    }
    ASSERT_NE(nullptr, nested.get<AttributeMap>());
    // Reads an entry back from the record after the loop, to show that its contents survived and
    // not just its type.
    EXPECT_EQ("2", nested.get<AttributeMap>()->find("b")->second.text());
}
