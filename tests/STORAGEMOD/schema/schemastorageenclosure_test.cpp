#include <cstdlib>
#include <deque>
#include <gtest/gtest.h>
#include <random>
#include <unordered_map>

#include "schemasep.h"
#include "schemastorageenclosure.h"

#include "STORAGEMOD/schema/schematestsupport.h"

using namespace SchemaTest;
using Schema::StorageEnclosure;

namespace {

typedef StorageEnclosure::LocationPair Pair;

// The key of an identity whose draw was the given value.
std::string checksumKey(const std::string &identity, long long draw) {
    return "CHK_" + crcDecimal(identity + std::to_string(draw));
}

std::mt19937 &generator() {
    static std::mt19937 g;
    return g;
}
int seededDraw() { return static_cast<int>(generator()() & 0x7FFFFFFF); }

std::deque<int> &script() {
    static std::deque<int> s;
    return s;
}
int scriptedDraw() {
    int value = script().front();
    if (script().size() > 1)
        script().pop_front();
    return value;
}

// Puts the previous random source back at the end of a test.
struct SourceGuard {
    explicit SourceGuard(StorageEnclosure::RandomSource source)
        : previous(StorageEnclosure::setRandomSource(source)) {}
    ~SourceGuard() { StorageEnclosure::setRandomSource(previous); }
    StorageEnclosure::RandomSource previous;
};

std::vector<Pair> pairsOf(StorageEnclosure &enclosure) {
    std::vector<Pair> pairs;
    StorageEnclosure::LocationPairList &list = enclosure.getLocationPairs();
    for (StorageEnclosure::LocationPairList::iterator it = list.begin(); it != list.end(); ++it)
        pairs.push_back(*it);
    return pairs;
}

bool samePairs(const std::vector<Pair> &got, const std::vector<std::pair<int, int>> &expected) {
    if (got.size() != expected.size())
        return false;
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i].first != expected[i].first || got[i].second != expected[i].second)
            return false;
    return true;
}

// Two different identities of the same length, each with an unprintable
// byte, whose CRC-32 followed by the same draw text is the same (so the
// checksum key of one draw would be the same for both).
struct CollidingIdentities {
    std::string first, second;
};

CollidingIdentities findCollidingIdentities() {
    // Eight pseudo-random bytes after a control byte: differences wider than
    // 32 bits, so that CRC-32 can collide; about 2^16 tries are needed.
    std::mt19937_64 bytes(1);
    std::unordered_map<std::string, std::string> seen;
    for (unsigned int n = 0; n < (1u << 22); ++n) {
        std::string identity("\x01", 1);
        uint64_t value = bytes();
        for (int i = 0; i < 8; ++i, value >>= 8)
            identity += static_cast<char>(value & 0xFF);
        const std::string crc = crcDecimal(identity + "5");
        std::unordered_map<std::string, std::string>::iterator found = seen.find(crc);
        if (found != seen.end())
            return {found->second, identity};
        seen[crc] = identity;
    }
    return {};
}

TEST(StorageEnclosure, PrintableIdentityIsTheKey) {
    struct Row {
        const char *name;
        std::string identity;
    } rows[] = {{"letters and digits", "ENC01"},
                {"blank and tilde", "A B~9 x"},
                {"all printable edges", std::string(" ~")},
                {"empty", ""}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Rooted<Owner> owner = ownerInTree("AC:1");
        Common::shared_ptr<StorageEnclosure> enclosure(new StorageEnclosure(1, "SN", row.identity));
        EXPECT_EQ(enclosure->getKey(), row.identity);
        EXPECT_EQ(StorageEnclosure::keyForIdentity(row.identity), row.identity);
        owner->AddDevice(enclosure);
        EXPECT_EQ(enclosure->UniqueId(), "AC:1,SE:" + row.identity);
        EXPECT_EQ(enclosure->getAttributeAsString(DeviceIds::ATTR_NAME_UNIQUE_ID),
                  "AC:1,SE:" + row.identity);
    }
}

TEST(StorageEnclosure, ConstructorPublishesTypeBoxAndSerialOnly) {
    struct Row {
        unsigned char box;
        const char *boxText;
        const char *serial;
    } rows[] = {{0, "0", " SER 1 "}, {255, "255", ""}, {7, "7", "X\tY"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.boxText);
        StorageEnclosure enclosure(row.box, row.serial, "ENC");
        const std::map<std::string, std::string> expected = {
            {DeviceIds::ATTR_NAME_TYPE,
             Storage::StorageEnclosure::ATTR_VALUE_TYPE_STORAGE_ENCLOSURE},
            {Storage::StorageEnclosure::ATTR_NAME_BOX, row.boxText},
            {Storage::StorageEnclosure::ATTR_NAME_SERIAL_NUMBER, row.serial}};
        EXPECT_EQ(attributesOf(enclosure), expected);
        EXPECT_TRUE(enclosure.getLocationPairs().empty());
        EXPECT_TRUE(enclosure.m_sep.isNull());
        EXPECT_TRUE(enclosure.m_deviceAddresses.empty());
    }
}

TEST(StorageEnclosure, UnprintableIdentityGetsTheChecksumOfIdentityAndDraw) {
    SourceGuard guard(&seededDraw);
    struct Row {
        const char *name;
        std::string identity;
    } rows[] = {{"NUL", std::string("AB\0", 3)},
                {"DEL", "AB\x7F"},
                {"0xFF", "AB\xFF"},
                {"control byte first", "\x1F"
                                       "ENC"},
                // A printable identity of the checksum form gets one too.
                {"checksum form", "CHK_12345"}};
    unsigned int seed = 42;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        generator().seed(++seed);
        StorageEnclosure enclosure(3, "SN", row.identity);
        std::mt19937 replay(seed);
        const int draw = static_cast<int>(replay() & 0x7FFFFFFF);
        EXPECT_EQ(enclosure.getKey(), checksumKey(row.identity, draw));
        EXPECT_NE(enclosure.getKey(), row.identity);
        // The published identity attributes are untouched.
        EXPECT_EQ(enclosure.getAttributeAsString(Storage::StorageEnclosure::ATTR_NAME_BOX), "3");
        Rooted<Owner> owner = ownerInTree("AC:2");
        Common::shared_ptr<StorageEnclosure> attached =
            attach(*owner, new StorageEnclosure(3, "SN", row.identity));
        EXPECT_EQ(attached->UniqueId(), "AC:2,SE:" + checksumKey(row.identity, draw));
    }
}

TEST(StorageEnclosure, TheDefaultSourceIsTheCLibraryGenerator) {
    const std::string identity("DF\x02", 3);
    std::srand(11);
    const int draw = std::rand();
    std::srand(11);
    StorageEnclosure enclosure(0, "", identity);
    EXPECT_EQ(enclosure.getKey(), checksumKey(identity, draw));
}

TEST(StorageEnclosure, UnprintableIdentitySeenTwiceStaysOneEnclosure) {
    SourceGuard guard(&seededDraw);
    generator().seed(5);
    const std::string identity("EN\x02"
                               "C\x00",
                               5);
    Rooted<Owner> owner = ownerInTree("AC:1");
    Common::shared_ptr<StorageEnclosure> first(new StorageEnclosure(1, "S", identity));
    first->addLocationPair(Pair(1, 0));
    // A further path in the same pass: discovery finds the enclosure by the
    // key the identity gives.
    EXPECT_EQ(first->getKey(), StorageEnclosure::keyForIdentity(identity));
    owner->AddDevice(first);
    const std::string id = first->UniqueId();

    // The next pass builds it again: same key, merged into the kept one.
    Common::shared_ptr<StorageEnclosure> second(new StorageEnclosure(1, "S", identity));
    second->addLocationPair(Pair(2, 0));
    EXPECT_EQ(second->getKey(), first->getKey());
    EXPECT_TRUE(second->IsSameDevice(first.get()));
    owner->AddDevice(second);
    std::vector<Core::Device *> children = childrenOf(owner);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0], first.get());
    EXPECT_EQ(first->UniqueId(), id);
    EXPECT_TRUE(samePairs(pairsOf(*first), {{2, 0}}));
}

TEST(StorageEnclosure, DifferentIdentitiesNeverShareAChecksumKey) {
    const CollidingIdentities pair = findCollidingIdentities();
    ASSERT_FALSE(pair.first.empty());
    ASSERT_NE(pair.first, pair.second);
    ASSERT_EQ(checksumKey(pair.first, 5), checksumKey(pair.second, 5));

    // A draw that would repeat another identity's key is drawn again.
    {
        SourceGuard guard(&scriptedDraw);
        script() = {5, 5, 6};
        Rooted<Owner> owner = ownerInTree("AC:1");
        Common::shared_ptr<StorageEnclosure> one(new StorageEnclosure(1, "", pair.first));
        Common::shared_ptr<StorageEnclosure> two(new StorageEnclosure(1, "", pair.second));
        EXPECT_EQ(one->getKey(), checksumKey(pair.first, 5));
        EXPECT_EQ(two->getKey(), checksumKey(pair.second, 6));
        EXPECT_FALSE(two->IsSameDevice(one.get()));
        owner->AddDevice(one);
        owner->AddDevice(two);
        EXPECT_EQ(childrenOf(owner).size(), 2u);
        EXPECT_NE(one->UniqueId(), two->UniqueId());
    }
    // A source that keeps repeating itself: the search steps on from the draw.
    {
        SourceGuard guard(&scriptedDraw);
        script() = {5};
        // A common prefix keeps the two colliding.
        const std::string first = "\x02" + pair.first;
        const std::string second = "\x02" + pair.second;
        ASSERT_EQ(checksumKey(first, 5), checksumKey(second, 5));
        StorageEnclosure one(1, "", first);
        StorageEnclosure two(1, "", second);
        EXPECT_EQ(one.getKey(), checksumKey(first, 5));
        EXPECT_EQ(two.getKey(), checksumKey(second, 6));
    }
}

TEST(StorageEnclosure, EqualityIsKeyEquality) {
    struct Row {
        const char *name;
        std::string a, b;
        bool same;
    } rows[] = {{"same key", "ENC01", "ENC01", true},
                {"trailing blank", "ENC01", "ENC01 ", false},
                {"both empty", "", "", true},
                {"empty and blank", "", " ", false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        StorageEnclosure a(1, "SN-A", row.a);
        StorageEnclosure b(2, "SN-B", row.b);
        a.addLocationPair(Pair(1, 0));
        EXPECT_EQ(a.IsSameDevice(&b), row.same);
        EXPECT_EQ(b.IsSameDevice(&a), row.same);
    }
}

TEST(StorageEnclosure, RediscoveryReplacesPairsAndProcessorAndKeepsDriveAddresses) {
    Rooted<Owner> owner = ownerInTree("AC:1");
    Core::DevicePtr oldSep(new Schema::SEP(storageAddress("/a", "1", "CSMI:0:1"), 1, "1"));
    Core::DevicePtr newSep(new Schema::SEP(storageAddress("/a", "2", "CSMI:0:2"), 1, "2"));

    Common::shared_ptr<StorageEnclosure> kept(new StorageEnclosure(1, "SN", "ENC01"));
    kept->addLocationPair(Pair(1, 0));
    kept->addLocationPair(Pair(2, 0));
    kept->m_sep = oldSep;
    kept->m_deviceAddresses.push_back("old drive");
    kept->addAttribute(Core::AttributePair("ATTR_NAME_ONLY_OLD", "1"));
    owner->AddDevice(kept);

    Common::shared_ptr<StorageEnclosure> fresh(new StorageEnclosure(9, "SN2", "ENC01"));
    fresh->addLocationPair(Pair(3, 0));
    fresh->m_sep = newSep;
    fresh->m_deviceAddresses.push_back("new drive");
    owner->AddDevice(fresh);

    std::vector<Core::Device *> children = childrenOf(owner);
    ASSERT_EQ(children.size(), 1u);
    ASSERT_EQ(children[0], kept.get());
    EXPECT_TRUE(samePairs(pairsOf(*kept), {{3, 0}}));
    EXPECT_EQ(kept->m_sep.get(), newSep.get());
    EXPECT_EQ(newSep.useCount(), 3u); // the test, the fresh enclosure, the kept one
    ASSERT_EQ(kept->m_deviceAddresses.size(), 1u);
    EXPECT_EQ(*kept->m_deviceAddresses.begin(), "old drive");
    EXPECT_EQ(kept->getAttributeAsString(Storage::StorageEnclosure::ATTR_NAME_BOX), "9");
    EXPECT_EQ(kept->getAttributeAsString("ATTR_NAME_ONLY_OLD"), "1");
    EXPECT_EQ(kept->getAttributeAsString(DeviceIds::ATTR_NAME_UNIQUE_ID), "AC:1,SE:ENC01");

    // From itself or from another class nothing changes.
    kept->UpdateFrom(kept);
    kept->UpdateFrom(oldSep);
    EXPECT_TRUE(samePairs(pairsOf(*kept), {{3, 0}}));
    EXPECT_EQ(kept->m_sep.get(), newSep.get());
}

TEST(StorageEnclosure, CloneCopiesPairsAddressesAndSharesTheProcessor) {
    Core::DevicePtr sep(new Schema::SEP(storageAddress("/a", "1", "CSMI:0:1"), 1, "1"));
    StorageEnclosure enclosure(1, "SN", "ENC07");
    enclosure.addLocationPair(Pair(4, 1));
    enclosure.addLocationPair(Pair(5, 2));
    enclosure.m_sep = sep;
    enclosure.m_deviceAddresses.push_back("d1");
    enclosure.m_deviceAddresses.push_back("d2");

    Core::DevicePtr copy = enclosure.Clone();
    StorageEnclosure *clone = dynamic_cast<StorageEnclosure *>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getKey(), "ENC07");
    EXPECT_TRUE(samePairs(pairsOf(*clone), {{4, 1}, {5, 2}}));
    EXPECT_EQ(clone->m_sep.get(), sep.get());
    EXPECT_EQ(sep.useCount(), 3u);
    ASSERT_EQ(clone->m_deviceAddresses.size(), 2u);
    EXPECT_EQ(*clone->m_deviceAddresses.begin(), "d1");
    // The copy's pairs are its own.
    clone->addLocationPair(Pair(6, 0));
    EXPECT_EQ(enclosure.getLocationPairs().size(), 2u);
}

TEST(StorageEnclosure, IdFollowsTheOwningController) {
    Rooted<Owner> adapter = ownerInTree("HBA:7", HBA);
    Common::shared_ptr<StorageEnclosure> enclosure(new StorageEnclosure(1, "SN", "E1"));
    EXPECT_EQ(enclosure->UniqueId(), ",SE:E1"); // not attached yet
    adapter->AddDevice(enclosure);
    EXPECT_EQ(enclosure->UniqueId(), "HBA:7,SE:E1");
    adapter->setId("HBA:8");
    EXPECT_EQ(enclosure->UniqueId(), "HBA:8,SE:E1");
}

} // namespace
