/*
 * Exercises a name type that keeps one shared copy of each distinct text, so equal keys can be
 * recognised by the address of their string. The tests make keys from literals, strings and parts
 * of buffers and compare str() addresses to prove the sharing. They then check that comparison,
 * joining and map order still follow the text and not the address. The last test repeats the
 * sharing check with several threads making the same texts at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "attributekey.h"
#include "attributevalue.h"

using Core::AttributeKey;

namespace {

TEST(AttributeKeyTest, EqualTextsShareOneCopyWhateverTheyAreMadeFrom) {
    const std::string text = "ATTR_NAME_OFFSET";
    char buffer[] = "ATTR_NAME_OFFSET_AND_MORE";
    const AttributeKey fromLiteral("ATTR_NAME_OFFSET");
    const AttributeKey fromString(text);
    // The first 16 characters of the buffer are exactly ATTR_NAME_OFFSET; the rest must not enter
    // the key.
    const AttributeKey fromPart(buffer, 16);
    EXPECT_EQ(&fromLiteral.str(), &fromString.str());
    EXPECT_EQ(&fromLiteral.str(), &fromPart.str());
    EXPECT_TRUE(fromLiteral == fromPart);
    // The buffer changing afterwards changes no key.
    buffer[0] = 'X';
    EXPECT_EQ("ATTR_NAME_OFFSET", fromPart.str());
    // One character less is another text with another copy. The temporary key lives to the end of
    // the statement, so its string can still be compared here.
    EXPECT_NE(&AttributeKey("ATTR_NAME_OFFSE").str(), &fromLiteral.str());
}

TEST(AttributeKeyTest, EmptyNullAndDefaultAreTheEmptyText) {
    const AttributeKey none;
    // The cast selects the constructor for C strings; a null pointer there counts as the empty
    // text.
    const AttributeKey null(static_cast<const char *>(nullptr));
    const AttributeKey empty("");
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(none == null);
    EXPECT_TRUE(none == empty);
    EXPECT_EQ(0u, none.size());
    EXPECT_STREQ("", none.c_str());
}

TEST(AttributeKeyTest, ReadsAndComparesAsItsText) {
    // Texts with embedded NULs and bytes above 0x7f keep every byte.
    const std::string odd("a\0\xff", 3);
    const struct {
        const char *a;
        const char *b;
    } pairs[] = {{"ATTR_NAME_SIZE", "ATTR_NAME_SIZE"},
                 {"ATTR_NAME_A", "ATTR_NAME_B"},
                 {"AB", "ABC"},
                 {"b", "ab"},
                 {"\x80", "z"},
                 {"", "x"}};
    for (const auto &row : pairs) {
        const std::string a(row.a), b(row.b);
        const AttributeKey ka(a), kb(b);
        EXPECT_EQ(a == b, ka == kb) << a << " " << b;
        // Bytes compare as unsigned, as in std::string: "\x80" is 128 and comes after "z", which
        // is 122.
        EXPECT_EQ(a < b, ka < kb) << a << " " << b;
        EXPECT_EQ(b < a, kb < ka) << a << " " << b;
        EXPECT_EQ(a == b, ka == b);
        EXPECT_EQ(a != b, a != kb);
        EXPECT_EQ(a.compare(b) < 0, ka.compare(b) < 0);
    }
    const AttributeKey key(odd);
    EXPECT_EQ(3u, key.size());
    EXPECT_EQ(odd, key.str());
    // The key converts to its stored string by reference. A conversion that made a new string
    // would show another address below.
    const std::string &asText = key;
    EXPECT_EQ(&key.str(), &asText);
    EXPECT_EQ("x" + odd, "x" + key);
    EXPECT_EQ(std::string("ATTR_NAME_SIZE") + "!", AttributeKey("ATTR_NAME_SIZE") + "!");
}

TEST(AttributeKeyTest, MapsOrderByTextAndFindByAnyText) {
    Core::AttributeMap map;
    map["ATTR_NAME_VALUE"] = Core::AttributeValue(std::string("v"));
    map[std::string("ATTR_NAME_NAME")] = Core::AttributeValue(std::string("n"));
    map[AttributeKey("ATTR_NAME_A")] = Core::AttributeValue(std::string("a"));
    std::vector<std::string> order;
    // Inserted as VALUE, NAME, A and walked as A, NAME, VALUE: the order comes from the texts, not
    // from insertion or addresses.
    for (Core::AttributeMap::const_iterator it = map.begin(); it != map.end(); ++it)
        order.push_back(it->first);
    EXPECT_EQ((std::vector<std::string>{"ATTR_NAME_A", "ATTR_NAME_NAME", "ATTR_NAME_VALUE"}),
              order);
    EXPECT_NE(map.end(), map.find(std::string("ATTR_NAME_NAME")));
    EXPECT_EQ(map.end(), map.find("ATTR_NAME_NAM"));
    // A copied map holds the very same keys.
    const Core::AttributeMap copy(map);
    EXPECT_EQ(&map.begin()->first.str(), &copy.begin()->first.str());
}

TEST(AttributeKeyTest, ThreadsMakingTheSameTextsGetTheSameCopies) {
    const int THREADS = 4;
    const int TEXTS = 300;
    // Sized before the threads start. Each thread then appends only to its own inner vector, so no
    // lock is needed around the results.
    std::vector<std::vector<const std::string *>> seen(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([t, &seen] {
            // Thread t steps through the numbers by 7 * (t + 1), so i = 1 gives 7, 14, 21 and 28
            // in the four threads. Some threads meet a text more than once and must get the same
            // address again.
            for (int i = 0; i < TEXTS; ++i) {
                // Each thread walks the texts in its own order.
                const int n = (i * (t + 1) * 7) % TEXTS;
                const AttributeKey key("ATTR_NAME_THREADED_" + std::to_string(n));
                seen[t].push_back(&key.str());
            }
        });
    for (std::thread &thread : threads)
        thread.join();
    for (int t = 0; t < THREADS; ++t)
        for (int i = 0; i < TEXTS; ++i) {
            const int n = (i * (t + 1) * 7) % TEXTS;
            // The number is recomputed to find the text that belongs to slot i. The threads' keys
            // are gone by now, so this also needs a text's copy to stay in place after the keys
            // that used it are destroyed.
            EXPECT_EQ(&AttributeKey("ATTR_NAME_THREADED_" + std::to_string(n)).str(), seen[t][i]);
        }
}

} // namespace
