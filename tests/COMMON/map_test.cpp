#include "map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// A 25-byte key record like the command cache's: equal when all bytes are
// equal, ordered by the first differing byte as an unsigned value. Counts its
// equality tests so that the lookup memory can be observed.
struct Key25 {
    unsigned char bytes[25];
    static int comparisons;
};
int Key25::comparisons = 0;
static_assert(sizeof(Key25) == 25, "the key record is 25 bytes");

bool operator==(const Key25 &a, const Key25 &b) {
    ++Key25::comparisons;
    return std::memcmp(a.bytes, b.bytes, sizeof(a.bytes)) == 0;
}
bool operator<(const Key25 &a, const Key25 &b) {
    return std::memcmp(a.bytes, b.bytes, sizeof(a.bytes)) < 0;
}

Key25 key(int at, unsigned char value) {
    Key25 k;
    std::memset(k.bytes, 0, sizeof(k.bytes));
    k.bytes[at] = value;
    return k;
}

// A value that counts its default constructions (the sentinel makes one).
struct Counted {
    static int defaults;
    int n;
    Counted() : n(-1) { ++defaults; }
    explicit Counted(int v) : n(v) {}
    bool operator==(const Counted &o) const { return n == o.n; }
};
int Counted::defaults = 0;

// A value that counts its destructions and assignments.
struct Observed {
    static int destroyed;
    static int assigned;
    int n;
    Observed() : n(0) {}
    explicit Observed(int v) : n(v) {}
    Observed(const Observed &o) : n(o.n) {}
    Observed(Observed &&o) noexcept : n(o.n) {}
    Observed &operator=(const Observed &o) {
        ++assigned;
        n = o.n;
        return *this;
    }
    Observed &operator=(Observed &&o) noexcept {
        ++assigned;
        n = o.n;
        return *this;
    }
    ~Observed() { ++destroyed; }
};
int Observed::destroyed = 0;
int Observed::assigned = 0;

typedef Common::map<std::string, std::string> TextMap;

std::string keysOf(TextMap &m) {
    std::string walked;
    for (TextMap::iterator it = m.begin(); it != m.end(); ++it)
        walked += it->first + ",";
    return walked;
}

TEST(Map, WalkRunsInAscendingByteOrder) {
    struct Row {
        const char *name;
        std::vector<std::string> inserted;
        std::string walk;
    } rows[] = {
        {"plain", {"b", "a", "c"}, "a,b,c,"},
        {"prefix first", {"abc", "b", "ab"}, "ab,abc,b,"},
        {"high byte after ASCII", {"\x80", "z", "A"}, "A,z,\x80,"},
        {"empty key first", {"x", "", "a"}, ",a,x,"},
    };
    for (const Row &row : rows) {
        TextMap m;
        for (const std::string &k : row.inserted)
            m.insert(Common::pair<std::string, std::string>(k, "v"));
        EXPECT_EQ(row.walk, keysOf(m)) << row.name;
    }
}

TEST(Map, UnsignedKeysAreInNumericOrder) {
    Common::map<unsigned long long, int> m;
    unsigned long long keys[] = {18446744073709551615ULL, 0, 256, 255, 4294967296ULL};
    for (unsigned long long k : keys)
        m[k] = 1;
    std::vector<unsigned long long> walked;
    for (auto it = m.begin(); it != m.end(); ++it)
        walked.push_back(it->first);
    EXPECT_EQ(
        (std::vector<unsigned long long>{0, 255, 256, 4294967296ULL, 18446744073709551615ULL}),
        walked);

    Common::map<unsigned char, unsigned int> bytes;
    bytes[200] = 1;
    bytes[7] = 2;
    EXPECT_EQ(7, bytes.begin()->first);
    EXPECT_EQ(0u, bytes[99]); // a missing unsigned key reads as 0
}

TEST(Map, InsertingAnExistingKeyReplacesTheValueInPlace) {
    TextMap m;
    Common::pair<TextMap::iterator, bool> first =
        m.insert(Common::make_pair<std::string, std::string>("k", "1"));
    m.insert(Common::make_pair<std::string, std::string>("z", "2"));
    EXPECT_TRUE(first.second);
    Common::pair<TextMap::iterator, bool> again =
        m.insert(Common::make_pair<std::string, std::string>("k", "3"));
    EXPECT_FALSE(again.second);
    EXPECT_TRUE(again.first == first.first);
    EXPECT_EQ("3", first.first->second);
    EXPECT_EQ(2u, m.size());
    EXPECT_EQ("", again.toString());
}

TEST(Map, SubscriptInsertsOneDefaultValueOnce) {
    Common::map<std::string, Counted> m;
    Counted &v = m["a"];
    EXPECT_EQ(-1, v.n);
    EXPECT_EQ(1u, m.size());
    v.n = 4;
    Counted &again = m["a"];
    EXPECT_EQ(&v, &again);
    EXPECT_EQ(4, again.n);
    EXPECT_EQ(1u, m.size());
}

TEST(Map, FindInsertEraseAgreeWithTheMemory) {
    TextMap m;
    m["b"] = "1";
    EXPECT_TRUE(m.find("a") == m.end()); // remembered as absent
    m.insert(Common::make_pair<std::string, std::string>("a", "2"));
    TextMap::iterator found = m.find("a");
    ASSERT_TRUE(found != m.end());
    EXPECT_EQ("2", found->second);

    m.erase("zz"); // absent: nothing changes
    EXPECT_EQ(2u, m.size());
    m.erase("a");
    EXPECT_TRUE(m.find("a") == m.end());
    EXPECT_EQ(1u, m.size());
    m["a"] = "3"; // the remembered absence is replaced by the new entry
    EXPECT_EQ("3", m.find("a")->second);

    // Reading the value at the end position gives the default value.
    EXPECT_EQ("", m.find("nothing")->second);
    Common::map<std::string, unsigned long> numbers;
    EXPECT_EQ(0u, numbers.find("x")->second);
}

TEST(Map, ErasingTheCurrentKeyWhileWalking) {
    Common::map<unsigned short, unsigned short> m;
    for (unsigned short k = 0; k < 6; ++k)
        m[k] = k;
    int visited = 0;
    for (auto it = m.begin(); it != m.end();) {
        unsigned short k = it->first;
        ++it; // taken before the entry goes
        ++visited;
        if (k % 2 == 0)
            m.erase(k);
    }
    EXPECT_EQ(6, visited);
    EXPECT_EQ(3u, m.size());
    EXPECT_EQ(1, m.begin()->first);
}

TEST(Map, LookupMemoryCostsOneComparison) {
    Common::map<Key25, int> m;
    for (int i = 0; i < 5; ++i)
        m[key(3, static_cast<unsigned char>(10 * i))] = i;
    const Key25 wanted = key(3, 40); // the fifth entry
    m.find(key(3, 0));               // remember some other key

    Key25::comparisons = 0;
    ASSERT_TRUE(m.find(wanted) != m.end()); // the memory, then a walk of five
    EXPECT_EQ(6, Key25::comparisons);
    Key25::comparisons = 0;
    EXPECT_EQ(4, m[wanted]);
    EXPECT_EQ(1, Key25::comparisons);

    // The read-only find consults the memory but never changes it.
    const Common::map<Key25, int> &ro = m;
    Key25::comparisons = 0;
    EXPECT_TRUE(ro.find(key(3, 0)) != ro.end());
    EXPECT_TRUE(ro.find(key(3, 5)) == ro.end());
    Key25::comparisons = 0;
    EXPECT_EQ(4, ro.find(wanted)->second);
    EXPECT_EQ(1, Key25::comparisons);

    // Insertion of a new key remembers it; erasure remembers the absence.
    const Key25 added = key(24, 1);
    m.insert(Common::pair<Key25, int>(added, 9));
    Key25::comparisons = 0;
    EXPECT_EQ(9, m.find(added)->second);
    EXPECT_EQ(1, Key25::comparisons);
    m.erase(added);
    Key25::comparisons = 0;
    EXPECT_TRUE(m.find(added) == m.end());
    EXPECT_EQ(1, Key25::comparisons);

    // A copy forgets the source's memory; so does clear.
    m.find(wanted);
    Common::map<Key25, int> copy(m);
    Key25::comparisons = 0;
    EXPECT_EQ(4, copy.find(wanted)->second);
    EXPECT_EQ(5, Key25::comparisons); // a walk only: no memory to consult
    m.clear();
    EXPECT_EQ(0u, m.size());
    EXPECT_TRUE(m.find(wanted) == m.end());
    m[wanted] = 7;
    EXPECT_EQ(7, m.find(wanted)->second);
}

TEST(Map, KeyRecordOrderIsBytewiseUnsigned) {
    Common::map<Key25, int> m;
    m[key(0, 0x80)] = 1;
    m[key(0, 0x7f)] = 2;
    m[key(24, 0xff)] = 3; // differs only in the last byte
    m[key(1, 0x01)] = 4;
    std::vector<int> walked;
    for (auto it = m.begin(); it != m.end(); ++it)
        walked.push_back(it->second);
    EXPECT_EQ((std::vector<int>{3, 4, 2, 1}), walked);
}

TEST(Map, CopiesAreIndependentAndSelfAssignmentChangesNothing) {
    TextMap source;
    source["a"] = "1";
    source["b"] = "2";
    TextMap copy(source);
    copy["a"] = "changed";
    copy.erase("b");
    EXPECT_EQ("1", source["a"]);
    EXPECT_EQ(2u, source.size());

    TextMap assigned;
    assigned["old"] = "x";
    assigned = source;
    EXPECT_EQ("a,b,", keysOf(assigned));

    TextMap::iterator before = source.find("b");
    source = *&source;
    EXPECT_TRUE(before == source.find("b"));
    EXPECT_EQ("a,b,", keysOf(source));
}

TEST(Map, EqualityIgnoresInsertionOrder) {
    typedef std::vector<std::pair<std::string, std::string>> Entries;
    struct Row {
        const char *name;
        Entries left, right;
        bool equal;
    } rows[] = {
        {"same entries, other order", {{"a", "1"}, {"b", "2"}}, {{"b", "2"}, {"a", "1"}}, true},
        {"both empty", {}, {}, true},
        {"different sizes", {{"a", "1"}, {"b", "2"}}, {{"a", "1"}}, false},
        {"equal keys, different value", {{"a", "1"}, {"b", "2"}}, {{"a", "1"}, {"b", "3"}}, false},
        {"different keys", {{"a", "1"}}, {{"b", "1"}}, false},
    };
    for (const Row &row : rows) {
        TextMap l, r;
        for (const auto &e : row.left)
            l[e.first] = e.second;
        for (const auto &e : row.right)
            r[e.first] = e.second;
        EXPECT_EQ(row.equal, l == r) << row.name;
        EXPECT_EQ(!row.equal, l != r) << row.name;
    }
}

// Equal when the texts agree ignoring case, ordered by bytes: equality and
// order disagree, so lookups that relied on the order would answer otherwise.
struct LooseKey {
    std::string text;
    LooseKey() : text() {}
    LooseKey(const char *t) : text(t) {}
};
bool operator==(const LooseKey &a, const LooseKey &b) {
    if (a.text.size() != b.text.size())
        return false;
    for (size_t i = 0; i < a.text.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a.text[i])) !=
            std::tolower(static_cast<unsigned char>(b.text[i])))
            return false;
    return true;
}
bool operator<(const LooseKey &a, const LooseKey &b) { return a.text < b.text; }

TEST(Map, LookupsCompareEveryEntryByEqualityNotByOrder) {
    Common::map<LooseKey, int> m;
    m["C"] = 1;
    m["a"] = 2; // kept as C, a: bytes order "C" before "a"
    // "A" sorts before "C", yet equals the later entry "a".
    EXPECT_EQ(2, m["A"]);
    EXPECT_EQ(2u, m.size());
    m.insert(Common::pair<LooseKey, int>("c", 3)); // equals "C": replaced in place
    EXPECT_EQ(3, m.begin()->second);
    EXPECT_EQ("C", m.begin()->first.text);
    m["B"] = 4; // equal to none: placed by the order, before "C"
    std::string walk;
    for (auto it = m.begin(); it != m.end(); ++it)
        walk += it->first.text + ",";
    EXPECT_EQ("B,C,a,", walk);
}

// The memory's answers after each kind of change, and where the entries land
// when a remembered absence is inserted.
TEST(Map, MemoryAnswersAfterInsertAndErase) {
    TextMap m;
    m["a"] = "1";
    m["c"] = "3";
    EXPECT_TRUE(m.find("b") == m.end()); // remembered as absent
    m["b"] = "2";                        // placed by the order all the same
    EXPECT_EQ("a,b,c,", keysOf(m));
    EXPECT_EQ("2", m.find("b")->second);

    EXPECT_TRUE(m.find("0") == m.end());
    m.insert(Common::pair<std::string, std::string>("0", "zero"));
    EXPECT_EQ("0,a,b,c,", keysOf(m));
    EXPECT_EQ("zero", m.find("0")->second);

    m.erase("c"); // the last entry: its key is remembered as absent
    EXPECT_TRUE(m.find("c") == m.end());
    EXPECT_EQ("", m["c"]); // inserted again, at the end
    EXPECT_EQ("0,a,b,c,", keysOf(m));

    // Erasing by the entry's own key text.
    TextMap::iterator entry = m.find("a");
    m.erase(entry->first);
    EXPECT_TRUE(m.find("a") == m.end());
    EXPECT_EQ("0,b,c,", keysOf(m));

    // A found entry stays the answer while other entries come and go.
    TextMap::iterator b = m.find("b");
    m["bb"] = "x";
    m.erase("0");
    EXPECT_TRUE(m.find("b") == b);
    EXPECT_EQ("b,bb,c,", keysOf(m));
}

// replace destroys the old entry (a new node takes its place in the order)
// and remembers the stored one; an absent key is inserted in order.
TEST(Map, ReplaceTakesTheOldEntrysPlace) {
    Common::map<Key25, int> m;
    for (int i = 0; i < 3; ++i)
        m[key(5, static_cast<unsigned char>(i + 1))] = i;
    const Key25 middle = key(5, 2);
    Common::map<Key25, int>::iterator stored = m.replace(Common::pair<Key25, int>(middle, 9));
    EXPECT_EQ(3u, m.size());
    std::vector<int> walked;
    for (auto it = m.begin(); it != m.end(); ++it)
        walked.push_back(it->second);
    EXPECT_EQ((std::vector<int>{0, 9, 2}), walked);
    Key25::comparisons = 0;
    EXPECT_TRUE(m.find(middle) == stored);
    EXPECT_EQ(1, Key25::comparisons);

    m.erase(key(5, 3));
    m.replace(Common::pair<Key25, int>(key(5, 3), 5)); // a remembered absence
    m.replace(Common::pair<Key25, int>(key(0, 0), 4)); // all zeros: before every other
    walked.clear();
    for (auto it = m.begin(); it != m.end(); ++it)
        walked.push_back(it->second);
    EXPECT_EQ((std::vector<int>{4, 0, 9, 5}), walked);

    Common::map<Key25, int>::iterator first = m.begin();
    m.replace(*first); // the entry itself
    EXPECT_EQ(4, m.begin()->second);
    EXPECT_EQ(4u, m.size());

    // The old value is destroyed, never assigned (the new entry may reuse
    // the old one's room).
    Common::map<int, Observed> observed;
    observed[1] = Observed(1);
    observed[2] = Observed(2);
    Observed::destroyed = Observed::assigned = 0;
    observed.replace(Common::pair<int, Observed>(1, Observed(7)));
    EXPECT_EQ(0, Observed::assigned);
    // The old entry, the copy moved in, the argument pair and its temporary.
    EXPECT_EQ(4, Observed::destroyed);
    EXPECT_EQ(7, observed.begin()->second.n);
    EXPECT_EQ(2u, observed.size());
}

TEST(Map, TemporaryKeysAndEntriesAreMovedIn) {
    TextMap m;
    std::string key(40, 'k');
    const char *buffer = key.data();
    m[std::move(key)] = "v";
    EXPECT_EQ(buffer, m.begin()->first.data());

    std::string value(40, 'v');
    const char *valueBuffer = value.data();
    m.insert(Common::pair<std::string, std::string>("a", std::move(value)));
    EXPECT_EQ(valueBuffer, m.find("a")->second.data());
    std::string replacement(40, 'r');
    const char *replacementBuffer = replacement.data();
    Common::pair<TextMap::iterator, bool> again =
        m.insert(Common::pair<std::string, std::string>("a", std::move(replacement)));
    EXPECT_FALSE(again.second);
    EXPECT_EQ(replacementBuffer, again.first->second.data());
    EXPECT_EQ(2u, m.size());
}

// A move takes the entries over; neither map keeps a memory (the next lookup
// walks), and the source is left as a map never used.
TEST(Map, MoveTakesTheEntriesAndForgetsBothMemories) {
    Common::map<Key25, int> source;
    for (int i = 0; i < 3; ++i)
        source[key(2, static_cast<unsigned char>(i))] = i;
    const Key25 last = key(2, 2);
    Common::map<Key25, int>::iterator at = source.find(last);
    Common::map<Key25, int> target(std::move(source));
    EXPECT_EQ(0u, source.size());
    EXPECT_TRUE(source.find(last) == source.end());
    Key25::comparisons = 0;
    EXPECT_TRUE(target.find(last) == at);
    EXPECT_EQ(3, Key25::comparisons); // a walk: the memory did not come along
    source[last] = 7;
    EXPECT_EQ(1u, source.size());

    Common::map<Key25, int> assigned;
    assigned[key(0, 9)] = 9;
    assigned.find(key(0, 9));
    assigned = std::move(target);
    EXPECT_EQ(3u, assigned.size());
    EXPECT_TRUE(assigned.find(key(0, 9)) == assigned.end());
    EXPECT_EQ(0u, target.size());
    Common::map<Key25, int> &same = assigned;
    assigned = std::move(same); // onto itself: kept
    EXPECT_EQ(2, assigned.find(last)->second);

    // An attribute map read at the end of a moved-from map still gives the
    // default value.
    TextMap texts;
    texts["a"] = "1";
    TextMap taken(std::move(texts));
    EXPECT_EQ("", texts.find("a")->second);
    EXPECT_EQ("1", taken.find("a")->second);
}

TEST(Map, UntouchedMapAllocatesNothingAndHasNoText) {
    Counted::defaults = 0;
    {
        Common::map<int, Counted> m;
        EXPECT_EQ(0u, m.size());
        EXPECT_TRUE(m.empty());
        EXPECT_EQ(0, Counted::defaults); // no sentinel (which holds a default value)
        EXPECT_EQ("", m.toString());
        EXPECT_EQ(0, Counted::defaults);
        m.begin(); // the first use builds the sentinel
        EXPECT_EQ(1, Counted::defaults);
    }
    TextMap filled;
    filled["a"] = "b";
    const Common::Convertible &asBase = filled;
    EXPECT_EQ("", asBase.toString());
}

} // namespace

// A map built in key order entry after entry is the map built by lookups:
// the same walk, finds and equality; the values are made in place, and the
// room reserved serves every entry.
TEST(Map, EntriesAppendedInOrderMakeTheSameMap) {
    const char *const keys[] = {"ATTR_NAME_NAME", "ATTR_NAME_OFFSET", "ATTR_NAME_SIZE",
                                "ATTR_NAME_TYPE"};
    Common::map<std::string, std::string> looked;
    Common::map<std::string, std::string> appended;
    appended.reserve(4);
    for (const char *k : keys) {
        looked[k] = std::string(3, k[10]);
        Common::map<std::string, std::string>::iterator added =
            appended.emplaceBack(k, std::size_t(3), k[10]);
        EXPECT_EQ(k, added->first);
        EXPECT_EQ(std::string(3, k[10]), added->second);
    }
    EXPECT_TRUE(looked == appended);
    std::vector<std::string> walk;
    for (Common::map<std::string, std::string>::iterator it = appended.begin();
         it != appended.end(); ++it)
        walk.push_back(it->first);
    EXPECT_EQ(std::vector<std::string>(keys, keys + 4), walk);
    // The remembered entry is the last one appended; other keys still walk.
    EXPECT_EQ("TTT", appended.find("ATTR_NAME_TYPE")->second);
    EXPECT_EQ("NNN", appended.find("ATTR_NAME_NAME")->second);
    EXPECT_TRUE(appended.find("ATTR_NAME_VALUE") == appended.end());
    appended["ATTR_NAME_VALUE"] = "v";
    EXPECT_EQ(5u, appended.size());
}

namespace {

// A key whose equality is its number's: maps of it may be indexed. Counts its
// equality tests, which an index never needs.
struct Word {
    unsigned id;
    static int equalities;
};
int Word::equalities = 0;
bool operator==(const Word &a, const Word &b) {
    ++Word::equalities;
    return a.id == b.id;
}
bool operator<(const Word &a, const Word &b) { return a.id < b.id; }

} // namespace

namespace Common {
template <> struct MapKeyIndex<Word> {
    static const bool enabled = true;
    static std::size_t identity(const Word &word) { return std::size_t(word.id) + 1; }
};
} // namespace Common

namespace {

typedef Common::map<Word, int> WordMap;

Word word(unsigned id) { return Word{id}; }

// The map against a model of it: every key's answer and the walk's order.
void expectSame(WordMap &m, const std::vector<int> &model, const char *step) {
    std::vector<unsigned> walked;
    for (WordMap::iterator it = m.begin(); it != m.end(); ++it) {
        walked.push_back(it->first.id);
        ASSERT_EQ(model[it->first.id], it->second) << step;
    }
    std::vector<unsigned> present;
    for (unsigned id = 0; id < model.size(); ++id) {
        if (model[id] >= 0)
            present.push_back(id);
        WordMap::iterator found = m.find(word(id));
        if (model[id] < 0)
            ASSERT_TRUE(found == m.end()) << step << " " << id;
        else
            ASSERT_TRUE(found != m.end() && found->second == model[id]) << step << " " << id;
    }
    ASSERT_EQ(present, walked) << step;
}

// Keys 0 to count-1, each with its own number for value, in map and model.
void fill(WordMap &m, std::vector<int> &model, unsigned count) {
    for (unsigned id = 0; id < count; ++id) {
        m[word(id)] = int(id);
        model[id] = int(id);
    }
}

// Long enough a life for the index to be made, grown, thinned by erasures
// (whose neighbours move back in its runs) and dropped: every answer and the
// order stay those of the model.
TEST(Map, IndexedLookupsAgreeWithTheWalkThroughEveryChange) {
    const unsigned keys = 300;
    std::vector<int> model(keys, -1);
    WordMap m;
    unsigned seed = 12345;
    for (int step = 0; step < 3000; ++step) {
        seed = seed * 1103515245u + 12345u;
        const unsigned id = (seed >> 8) % keys;
        const int value = int(seed >> 20);
        switch ((seed >> 4) % 7) {
        case 0:
        case 1:
            m.insert(WordMap::value_type(word(id), value));
            model[id] = value;
            break;
        case 2:
            m.replace(WordMap::value_type(word(id), value));
            model[id] = value;
            break;
        case 3:
            m[word(id)] = value;
            model[id] = value;
            break;
        case 4:
        case 5:
            m.erase(word(id));
            model[id] = -1;
            break;
        default: {
            WordMap::iterator found = m.find(word(id));
            ASSERT_EQ(model[id] >= 0, found != m.end()) << step;
        }
        }
        if (step % 500 == 499)
            expectSame(m, model, "walk");
        if (step == 1500) {
            EXPECT_TRUE(m.indexed());
            m.clear();
            EXPECT_FALSE(m.indexed());
            std::fill(model.begin(), model.end(), -1);
        }
    }
    EXPECT_TRUE(m.indexed());
    expectSame(m, model, "end");
}

// The second long walk makes the index; from then on a lookup compares its
// key with the remembered one only, never with the entries it would have
// passed, and an absent key is placed by the order alone.
TEST(Map, AnIndexedMapFindsWithoutComparingKeys) {
    WordMap m;
    for (unsigned id = 0; id < 40; ++id)
        m.emplaceBack(word(2 * id), int(id));
    m.find(word(76));
    EXPECT_FALSE(m.indexed());
    m.find(word(74));
    EXPECT_TRUE(m.indexed());
    Word::equalities = 0;
    for (unsigned id = 0; id < 40; ++id)
        EXPECT_EQ(int(id), m.find(word(2 * id))->second);
    EXPECT_TRUE(m.find(word(41)) == m.end());
    EXPECT_EQ(41, Word::equalities);
    // An absent key still goes to its place in the order; one after all
    // entries goes to the end at once.
    m[word(41)] = -41;
    m[word(1000)] = -1000;
    EXPECT_EQ(43, Word::equalities);
    WordMap::iterator it = m.find(word(40));
    ++it;
    EXPECT_EQ(41u, it->first.id);
    EXPECT_EQ(-41, m.find(word(41))->second);
    EXPECT_EQ(-1000, m.find(word(1000))->second);
}

// A copy starts without an index and finds through its own entries; a move
// hands the index over with the entries; assignment drops the old ones'.
TEST(Map, CopiesAndMovesOfAnIndexedMapKeepTheirOwnAnswers) {
    std::vector<int> model(60, -1);
    WordMap m;
    fill(m, model, 50);
    ASSERT_TRUE(m.indexed());
    WordMap copy(m);
    EXPECT_FALSE(copy.indexed());
    copy.erase(word(3));
    copy[word(55)] = 55;
    expectSame(m, model, "original after the copy changed");
    WordMap moved(std::move(m));
    EXPECT_TRUE(moved.indexed());
    EXPECT_FALSE(m.indexed());
    EXPECT_TRUE(m.empty());
    expectSame(moved, model, "moved");
    // The old entries and index of the target go, the source's come.
    copy = std::move(moved);
    EXPECT_TRUE(copy.indexed());
    expectSame(copy, model, "move-assigned");
    moved = copy;
    EXPECT_FALSE(moved.indexed());
    expectSame(moved, model, "copy-assigned");
    WordMap &same = copy;
    copy = std::move(same);
    expectSame(copy, model, "self-moved");
    // The source of a move is a map that was never used, and serves again.
    m[word(7)] = 7;
    EXPECT_EQ(1u, m.size());
}

// A map made and indexed on one thread is read, changed and destroyed on
// another: the index goes with the entries.
TEST(Map, AnIndexedMapMovesToAnotherThread) {
    std::vector<int> model(40, -1);
    WordMap m;
    fill(m, model, 40);
    ASSERT_TRUE(m.indexed());
    std::thread other([&m, &model] {
        WordMap taken(std::move(m));
        taken.erase(word(5));
        model[5] = -1;
        expectSame(taken, model, "other thread");
    });
    other.join();
    EXPECT_TRUE(m.empty());
}

} // namespace
