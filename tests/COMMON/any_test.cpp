#include "any.h"
#include "list.h"
#include "map.h"
#include "pair.h"
#include "sharedptr.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Stands in for an attribute value: one cell, a Convertible with the empty
// text, equal when the cells are equal.
struct Cell : Common::Convertible {
    Common::Any any;
    Cell() : any(std::string()) {}
    template <typename T> explicit Cell(const T &v) : any(v) {}
    bool operator==(const Cell &o) const { return any == o.any; }
};

// Stands in for an operation result: equal in the list sense when the success
// states agree.
struct Outcome : Common::Convertible {
    bool success;
    explicit Outcome(bool s = false) : success(s) {}
};
struct SameSuccess {
    bool operator()(const Outcome &a, const Outcome &b) const { return a.success == b.success; }
};

struct Node {
    int n;
};
struct Command {
    int n;
};

typedef Common::map<std::string, Cell> CellMap;
typedef Common::pair<std::string, Cell> CellPair;
typedef Common::list<Cell> CellList;
typedef Common::list<Outcome> OutcomeList;
typedef Common::shared_ptr<Node> NodePtr;

} // namespace

// The held types of this test join the cell the way other modules' types do.
namespace Common {
template <> struct AnyTraits<CellMap> : AnyConvertibleTraits<CellMap> {};
template <> struct AnyTraits<CellPair> : AnyConvertibleTraits<CellPair> {};
template <> struct AnyTraits<CellList> : AnyListTraits<Cell> {};
template <> struct AnyTraits<OutcomeList> : AnyListTraits<Outcome, SameSuccess> {};
template <> struct AnyTraits<NodePtr> : AnySharedPointerTraits<NodePtr> {};
template <> struct AnyTraits<Command *> : AnyAddressTraits<Command *> {};
} // namespace Common

namespace {

using Common::Any;

std::string printed(const char *format, double v) {
    char buffer[1078];
    std::snprintf(buffer, sizeof(buffer), format, v);
    return buffer;
}

TEST(Any, TextsOfTheBaseTypes) {
    char text[] = "abc";
    char *nullText = nullptr;
    const char *nullConst = nullptr;
    struct Row {
        const char *name;
        Any cell;
        std::string text;
    } rows[] = {
        {"empty", Any(), ""},
        {"string with NUL", Any(std::string("a\0b", 3)), std::string("a\0b", 3)},
        {"int", Any(-5), "-5"},
        {"int min", Any(INT_MIN), "-2147483648"},
        {"int max", Any(INT_MAX), "2147483647"},
        {"int zero", Any(0), "0"},
        {"unsigned char zero", Any(static_cast<unsigned char>(0)), "0"},
        {"unsigned long zero", Any(0ul), "0"},
        {"unsigned long ten", Any(10ul), "10"},
        {"unsigned char", Any(static_cast<unsigned char>(255)), "255"},
        {"unsigned short", Any(static_cast<unsigned short>(65535)), "65535"},
        {"unsigned int", Any(4294967295u), "4294967295"},
        {"unsigned long", Any(18446744073709551615ul), "18446744073709551615"},
        {"unsigned long long zero", Any(0ull), "0"},
        {"unsigned long long", Any(1234567890123ull), "1234567890123"},
        {"unsigned long long max", Any(18446744073709551615ull), "18446744073709551615"},
        {"double", Any(1.5), "1.500000"},
        {"double negative", Any(-0.25), "-0.250000"},
        {"double above 32 bits", Any(4294967296.0), "4294967296.000000"},
        {"double largest", Any(DBL_MAX), printed("%f", DBL_MAX)},
        {"char pointer", Any(text), "abc"},
        {"null char pointer", Any(nullText), ""},
        {"null const char pointer", Any(nullConst), ""},
        {"literal", Any("lit"), "lit"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.text, row.cell.toString()) << row.name;
}

TEST(Any, TypesAreExactAndReadsDoNotConvert) {
    Any empty;
    EXPECT_TRUE(empty.empty());
    EXPECT_TRUE(empty.type() == typeid(void));
    EXPECT_EQ(nullptr, empty.get<int>());

    Any number(5u);
    EXPECT_FALSE(number.empty());
    EXPECT_TRUE(number.type() == typeid(unsigned int));
    ASSERT_NE(nullptr, number.get<unsigned int>());
    EXPECT_EQ(5u, *number.get<unsigned int>());
    EXPECT_EQ(nullptr, number.get<unsigned long>());
    EXPECT_EQ(nullptr, number.get<int>());

    // A literal is held as a pointer to constant text.
    Any literal("x");
    EXPECT_TRUE(literal.type() == typeid(const char *));
}

TEST(Any, EqualityIsTypeStrict) {
    char one[] = "same";
    char two[] = "same";
    double nan = std::nan("");
    Any nanCell(nan);
    struct Row {
        const char *name;
        Any left, right;
        bool equal;
    } rows[] = {
        {"two empty cells", Any(), Any(), false},
        {"empty and empty string", Any(), Any(std::string()), false},
        {"int 5 and unsigned 5", Any(5), Any(5u), false},
        {"equal ints", Any(5), Any(5), true},
        {"equal strings", Any(std::string("ab")), Any(std::string("ab")), true},
        {"string and its prefix", Any(std::string("ab")), Any(std::string("a")), false},
        {"string and char pointer", Any(std::string("same")), Any(one), false},
        {"different buffers, same text", Any(one), Any(two), false},
        {"same pointer", Any(one), Any(one), true},
        {"NaN and its copy", nanCell, Any(nanCell), false},
        {"unsigned long long", Any(7ull), Any(7ull), true},
        {"unsigned long and unsigned long long", Any(7ul), Any(7ull), false},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(row.equal, row.left == row.right) << row.name;
        EXPECT_EQ(!row.equal, row.left != row.right) << row.name;
    }
    EXPECT_EQ("5", Any(5).toString());
    EXPECT_EQ("5", Any(5u).toString());
}

TEST(Any, CopiesAndAssignments) {
    CellMap source;
    source["a"] = Cell(std::string("1"));
    Any cell(source);
    Any copy(cell);
    source["b"] = Cell(std::string("2"));
    cell = source; // the cell's map changes; the copy's does not
    EXPECT_EQ(1u, copy.get<CellMap>()->size());
    EXPECT_EQ(2u, cell.get<CellMap>()->size());

    // Assigning a cell to itself keeps the value and the holder.
    const CellMap *holder = cell.get<CellMap>();
    Any &same = cell;
    cell = same;
    EXPECT_EQ(holder, cell.get<CellMap>());
    EXPECT_EQ(2u, cell.get<CellMap>()->size());

    // A value taken from inside the cell is copied before the old holder goes.
    Any text(std::string("keep me"));
    text = *text.get<std::string>();
    EXPECT_EQ("keep me", text.toString());
    text = cell.get<CellMap>()->find("b")->second.any; // assigning a cell
    EXPECT_EQ("2", text.toString());
    cell = *cell.get<CellMap>(); // a map assigned from its own holder
    EXPECT_EQ(2u, cell.get<CellMap>()->size());

    // An empty source gives an empty cell.
    Any empty;
    copy = empty;
    EXPECT_TRUE(copy.empty());
    Any fromEmpty(empty);
    EXPECT_TRUE(fromEmpty.empty());
}

// A temporary's heap holder is taken over, not cloned: the value keeps its
// address, the source is left empty; a list or map entry made from a
// temporary keeps the value too (a long text its buffer).
TEST(Any, TemporariesAreTakenOverNotCopied) {
    CellMap source;
    source["a"] = Cell(std::string("1"));
    Any cell(source);
    const CellMap *holder = cell.get<CellMap>();
    Any taken(std::move(cell));
    EXPECT_EQ(holder, taken.get<CellMap>());
    EXPECT_TRUE(cell.empty());
    Any assigned;
    assigned = std::move(taken);
    EXPECT_EQ(holder, assigned.get<CellMap>());
    EXPECT_TRUE(taken.empty());
    Any &alias = assigned;
    assigned = std::move(alias); // onto itself: kept
    EXPECT_EQ(holder, assigned.get<CellMap>());

    Common::list<Any> cells;
    Any moved(std::string(40, 'k'));
    const char *text = moved.get<std::string>()->data();
    cells.push_back(std::move(moved));
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(text, cells.begin()->get<std::string>()->data());

    Common::map<std::string, Any> byName;
    byName["z"] = Any(std::string("last"));
    byName["a"] = Any(std::string("first"));
    byName.insert(Common::pair<std::string, Any>("m", Any(std::string("middle"))));
    std::string walk;
    for (Common::map<std::string, Any>::iterator it = byName.begin(); it != byName.end(); ++it)
        walk += it->first + "=" + it->second.toString() + " ";
    EXPECT_EQ("a=first m=middle z=last ", walk);
}

// A temporary value is moved into the new holder: a long text keeps its
// buffer. The held type is the same as for a copy.
TEST(Any, TemporaryValuesAreMovedIntoTheHolder) {
    std::string text(40, 't');
    const char *buffer = text.data();
    Any made(std::move(text));
    ASSERT_TRUE(made.type() == typeid(std::string));
    EXPECT_EQ(buffer, made.get<std::string>()->data());

    std::string other(40, 'o');
    const char *otherBuffer = other.data();
    made = std::move(other);
    EXPECT_EQ(otherBuffer, made.get<std::string>()->data());

    const char *pointer = "pointer";
    Any fromPointer(static_cast<const char *>(pointer));
    EXPECT_TRUE(fromPointer.type() == typeid(const char *));
    Any number;
    number = 7u;
    EXPECT_TRUE(number.type() == typeid(unsigned int));

    // Assigning a value taken out of the cell itself.
    made = std::move(*made.get<std::string>());
    EXPECT_EQ(std::string(40, 'o'), *made.get<std::string>());
}

// Texts, numbers and pointers live in the cell, larger values on the heap;
// both kinds survive copies, moves and assignments between the kinds, and
// cells built in one thread are read, moved and freed in another.
TEST(Any, InlineAndHeapValuesMoveCopyAndCrossThreads) {
    CellMap map;
    map["a"] = Cell(std::string("1"));
    const Any texts[] = {Any(std::string("short")), Any(std::string(64, 'l')), Any(42u),
                         Any(static_cast<const char *>("p")), Any(map)};
    const bool inlined[] = {true, true, true, true, false};
    for (size_t i = 0; i < sizeof texts / sizeof texts[0]; ++i) {
        const Any &original = texts[i];
        EXPECT_EQ(inlined[i], original.holdsInline()) << i;
        Any copy(original);
        EXPECT_TRUE(copy == original || copy.type() == typeid(CellMap)) << i;
        EXPECT_EQ(original.toString(), copy.toString()) << i;
        Any moved(std::move(copy));
        EXPECT_TRUE(copy.empty()) << i;
        EXPECT_EQ(original.toString(), moved.toString()) << i;
        // Over a value of each other kind, by copy and by move.
        for (const Any &other : texts) {
            Any target(other);
            target = moved;
            EXPECT_EQ(original.toString(), target.toString()) << i;
            Any again(other);
            again = std::move(target);
            EXPECT_TRUE(target.empty()) << i;
            EXPECT_EQ(original.toString(), again.toString()) << i;
        }
    }

    std::vector<Any> built(6);
    std::vector<std::string> read(6);
    std::thread maker([&built]() {
        for (size_t i = 0; i < built.size(); ++i)
            built[i] = i % 2 ? Any(std::string(10 + 10 * i, 'x')) : Any(std::to_string(i));
    });
    maker.join();
    std::thread reader([&built, &read]() {
        for (size_t i = 0; i < built.size(); ++i) {
            Any taken(std::move(built[i]));
            read[i] = taken.toString();
        }
    });
    reader.join();
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(i % 2 ? std::string(10 + 10 * i, 'x') : std::to_string(i), read[i]);
        EXPECT_TRUE(built[i].empty());
    }
}

TEST(Any, MapAndPairValues) {
    typedef std::vector<std::pair<std::string, std::string>> Entries;
    struct Row {
        const char *name;
        Entries other;
        bool equal;
    } rows[] = {
        {"same two entries", {{"b", "2"}, {"a", "1"}}, true},
        {"only a", {{"a", "1"}}, false},
        {"b differs", {{"a", "1"}, {"b", "3"}}, false},
    };
    CellMap mine;
    mine["a"] = Cell(std::string("1"));
    mine["b"] = Cell(std::string("2"));
    for (const Row &row : rows) {
        CellMap other;
        for (const auto &e : row.other)
            other[e.first] = Cell(e.second);
        EXPECT_EQ(row.equal, Any(mine) == Any(other)) << row.name;
    }
    EXPECT_EQ("", Any(mine).toString());
    EXPECT_TRUE(Any(CellMap()) == Any(CellMap()));

    // An empty cell inside an entry matches nothing, not even itself.
    CellMap withEmpty;
    withEmpty["a"].any = Any();
    EXPECT_FALSE(Any(withEmpty) == Any(withEmpty));

    Any pair(CellPair("n", Cell(std::string("v"))));
    EXPECT_EQ("", pair.toString());
    EXPECT_TRUE(pair == Any(CellPair("n", Cell(std::string("v")))));
    EXPECT_FALSE(pair == Any(CellPair("m", Cell(std::string("v")))));
    EXPECT_FALSE(pair == Any(CellPair("n", Cell(std::string("w")))));
}

TEST(Any, ListValues) {
    CellList l;
    EXPECT_EQ("", Any(l).toString());
    l.push_back(Cell(1));
    EXPECT_EQ("", Any(l).toString());
    l.push_back(Cell(2));
    l.push_back(Cell(3));
    EXPECT_EQ("  ", Any(l).toString());

    CellList reordered;
    reordered.push_back(Cell(3));
    reordered.push_back(Cell(1));
    reordered.push_back(Cell(2));
    EXPECT_TRUE(Any(l) == Any(reordered));
    reordered.push_back(Cell(4));
    EXPECT_FALSE(Any(l) == Any(reordered));

    // Duplicates are not paired off: success, success matches success, failure
    // (each element of the first has some match in the second), not the reverse.
    OutcomeList twoSuccesses, mixed;
    twoSuccesses.push_back(Outcome(true));
    twoSuccesses.push_back(Outcome(true));
    mixed.push_back(Outcome(true));
    mixed.push_back(Outcome(false));
    EXPECT_TRUE(Any(twoSuccesses) == Any(mixed));
    EXPECT_FALSE(Any(mixed) == Any(twoSuccesses));
    EXPECT_EQ(" ", Any(mixed).toString());
}

TEST(Any, PointerValues) {
    NodePtr node(new Node());
    Any shared(node);
    char expected[255];
    std::snprintf(expected, sizeof(expected), "%llx:%lx",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(node.get())), 2ul);
    EXPECT_EQ(expected, shared.toString()); // node and the cell's own copy
    {
        Any clone(shared);
        NodePtr more(node);
        EXPECT_NE(shared.toString(), std::string(expected));
        EXPECT_TRUE(clone == shared);
    }
    EXPECT_EQ(expected, shared.toString());
    EXPECT_FALSE(shared == Any(NodePtr(new Node())));

    Command command = {0};
    Command other = {0};
    Any address(&command);
    EXPECT_EQ(std::to_string(reinterpret_cast<uintptr_t>(&command)), address.toString());
    EXPECT_TRUE(address == Any(&command));
    EXPECT_FALSE(address == Any(&other));
    EXPECT_EQ("0", Any(static_cast<Command *>(nullptr)).toString());
}

} // namespace
