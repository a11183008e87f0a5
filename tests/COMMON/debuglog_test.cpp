/*
 * Exercises the process-wide DebugLog by registering in-memory sinks and looking at what reaches
 * them. An entry made by print, printMasked, write or hexDump is matched against a sink's mask and
 * arrives as a run of separate writes, which CaptureStream keeps one by one. The tests then
 * compare the raw pieces, the joined text, or the line bodies without their stamps. Sinks and the
 * suspended state outlive a single test, so the fixture resets both before and after each one.
 */
#include "debuglog.h"

#include "testutil/faketime.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Records every write, in order, optionally into a log shared with other sinks.
class CaptureStream : public Common::OutputStream {
public:
    explicit CaptureStream(std::vector<std::string> *shared = nullptr, const char *tag = "")
        : m_shared(shared), m_tag(tag) {}
    // The bytes are taken by length, so no terminator is needed. The tag goes only into the shared
    // log, which lets the private writes of two sinks be compared directly.
    void write(const char *bytes, const size_t &length) override {
        writes.push_back(std::string(bytes, length));
        if (m_shared != nullptr)
            m_shared->push_back(m_tag + std::string(bytes, length));
    }
    std::string text() const {
        std::string all;
        for (size_t i = 0; i < writes.size(); ++i)
            all += writes[i];
        return all;
    }
    // Complete lines with their "[stamp] " prefix removed.
    std::vector<std::string> bodies() const {
        std::vector<std::string> lines;
        std::string all = text();
        size_t start = 0;
        // Text after the last newline is not returned, so an entry written without a newline shows
        // up in text() but not here.
        for (size_t end = all.find('\n'); end != std::string::npos; end = all.find('\n', start)) {
            std::string line = all.substr(start, end - start);
            // The prefix is 22 characters: one for "[", 19 for a stamp such as "2024-03-05
            // 14:07:09", and two for "] ". A line of exactly 22 gives an empty body, while a
            // shorter one is marked so that a comparison fails visibly.
            lines.push_back(line.size() >= 22 ? line.substr(22) : "<short line: " + line + ">");
            start = end + 1;
        }
        return lines;
    }
    std::vector<std::string> writes;

private:
    // Not owned: the vector must outlive the sink's last write.
    std::vector<std::string> *m_shared;
    std::string m_tag;
};

// Reports its own destruction through a flag owned by the test, which must still exist when the
// log lets go of the sink.
struct Probe : public CaptureStream {
    explicit Probe(bool *destroyed) : m_destroyed(destroyed) {}
    ~Probe() override { *m_destroyed = true; }
    bool *m_destroyed;
};

// The log is process-wide: every test starts and ends without sinks.
class DebugLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Common::DebugLog::removeAllSinks();
        Common::DebugLog::resume();
    }
    void TearDown() override {
        Common::DebugLog::removeAllSinks();
        Common::DebugLog::resume();
    }
    // The log holds the only lasting reference to the new sink. The returned pointer is for
    // looking only and dangles once removeAllSinks has run.
    CaptureStream *addCapture(int mask, std::vector<std::string> *shared = nullptr,
                              const char *tag = "") {
        CaptureStream *capture = new CaptureStream(shared, tag);
        Common::DebugLog::addSink(mask, Common::shared_ptr<Common::OutputStream>(capture));
        return capture;
    }
};

// The dot does not match a newline, so a full match means exactly one stamped line. Group 1 is the
// body.
const std::regex stampedLine("\\[[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\] (.*)\n");

TEST_F(DebugLogTest, NoSinkMeansDisabledAndSilent) {
    EXPECT_FALSE(Common::DebugLog::isEnabled());
    Common::DebugLog::print("nobody hears %d", 1);
    Common::DebugLog::hexDump(1, "abc", 3);
    CaptureStream *capture = addCapture(1);
    EXPECT_TRUE(Common::DebugLog::isEnabled());
    // Entries made before a sink was added are not kept and replayed to it.
    EXPECT_TRUE(capture->writes.empty());
    Common::DebugLog::removeAllSinks();
    EXPECT_FALSE(Common::DebugLog::isEnabled());
}

TEST_F(DebugLogTest, PrintWritesStampTextAndNewlineAsSeparatePieces) {
    // The stamp is the installed clock's local time: 2024-03-05 14:07:09 (UTC).
    TestUtil::FakeTime time;
    CaptureStream *capture = addCapture(1);
    Common::DebugLog::print("value %d of %s", 42, "x");
    // The count of five pieces per stamped line is relied on by the later tests that multiply or
    // step by 5.
    ASSERT_EQ(5u, capture->writes.size());
    EXPECT_EQ("[", capture->writes[0]);
    EXPECT_EQ("2024-03-05 14:07:09", capture->writes[1]);
    EXPECT_EQ("] ", capture->writes[2]);
    EXPECT_EQ("value 42 of x", capture->writes[3]);
    EXPECT_EQ("\n", capture->writes[4]);
    std::smatch match;
    std::string text = capture->text();
    ASSERT_TRUE(std::regex_match(text, match, stampedLine)) << text;
    EXPECT_EQ("value 42 of x", match[1].str());
}

TEST_F(DebugLogTest, WriteWithoutStampOrNewline) {
    CaptureStream *capture = addCapture(1);
    Common::DebugLog::write(1, "bare", false, false);
    Common::DebugLog::write(1, "line", false, true);
    EXPECT_EQ("bareline\n", capture->text());
}

TEST_F(DebugLogTest, SinkReceivesEntriesWhoseMaskSharesABit) {
    struct Row {
        // Bit 0 decides each row, as the sink's mask is 0x1: 0x1FFF has it set, while 0x11F0 ends
        // in a zero digit and shares nothing.
        int entryMask;
        bool received;
    } rows[] = {{0x1, true}, {0x1FFF, true}, {0x8, false}, {0x2000, false}, {0x11F0, false}};
    for (const Row &row : rows) {
        // Drops the previous row's sink, so that only one is registered at a time and its pointer
        // is not used again.
        Common::DebugLog::removeAllSinks();
        CaptureStream *capture = addCapture(0x1);
        Common::DebugLog::printMasked(row.entryMask, "entry");
        EXPECT_EQ(row.received, !capture->writes.empty())
            << "entry mask 0x" << std::hex << row.entryMask;
    }
}

TEST_F(DebugLogTest, TwoSinksInRegistrationOrderWithTheSameStamp) {
    std::vector<std::string> order;
    CaptureStream *first = addCapture(1, &order, "A:");
    CaptureStream *second = addCapture(3, &order, "B:");
    // print takes no mask, yet it reaches a sink of mask 1, so its entries carry bit 0. The sink
    // of mask 3 matches through the same bit.
    Common::DebugLog::print("both");
    ASSERT_EQ(10u, order.size());
    // The first sink gets all five pieces of the entry before the second gets its first one.
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(i < 5 ? "A:" : "B:", order[i].substr(0, 2)) << "write " << i;
    EXPECT_EQ(first->text(), second->text());
    EXPECT_EQ(first->writes[1], second->writes[1]);
}

TEST_F(DebugLogTest, SuspendSilencesUntilResume) {
    CaptureStream *capture = addCapture(1);
    Common::DebugLog::suspend();
    EXPECT_FALSE(Common::DebugLog::isEnabled());
    Common::DebugLog::print("hidden");
    // Suspension also covers the calls that name a mask, not just print.
    Common::DebugLog::write(1, "hidden", true, true);
    Common::DebugLog::hexDump(1, "x", 1);
    EXPECT_TRUE(capture->writes.empty());
    Common::DebugLog::resume();
    EXPECT_TRUE(Common::DebugLog::isEnabled());
    Common::DebugLog::print("shown");
    EXPECT_EQ(std::vector<std::string>({"shown"}), capture->bodies());
}

TEST_F(DebugLogTest, TextThatDoesNotFitOrPercentNGivesAStampOnlyLine) {
    CaptureStream *capture = addCapture(1);
    // These two lengths pin the limit: 2047 characters go through whole, while 2048 are not cut
    // short but replaced by an empty body.
    const std::string fits(2047, 'f');
    const std::string tooLong(2048, 'l');
    Common::DebugLog::printMasked(1, "%s", fits.c_str());
    Common::DebugLog::printMasked(1, "%s", tooLong.c_str());
    int count = 0;
    const char *withN = "abc%n";
    Common::DebugLog::printMasked(1, withN, &count);
    std::vector<std::string> bodies = capture->bodies();
    ASSERT_EQ(3u, bodies.size());
    EXPECT_EQ(fits, bodies[0]);
    EXPECT_EQ("", bodies[1]);
    EXPECT_EQ("", bodies[2]);
    // The %n was refused before it could store a count through the pointer.
    EXPECT_EQ(0, count);
    std::smatch match;
    std::string all = capture->text();
    // Searching back from before the final newline finds the bracket that opens the last entry, so
    // the match covers the %n line alone.
    std::string last = all.substr(all.rfind('[', all.size() - 2));
    EXPECT_TRUE(std::regex_match(last, match, stampedLine)) << last;
}

TEST_F(DebugLogTest, OutputStreamToLogWritesBytesLiterally) {
    CaptureStream *capture = addCapture(1);
    Common::OutputStreamToLog toLog;
    const char bytes[] = "100% of %s %d%n";
    // Subtracting one leaves out the terminating zero. The percent signs must survive, so the
    // bytes cannot be used as a format string.
    toLog.write(bytes, sizeof(bytes) - 1);
    // Only the given length counts: 3 of the 8 characters arrive, as a line of their own.
    toLog.write("cut here", 3);
    EXPECT_EQ(std::vector<std::string>({"100% of %s %d%n", "cut"}), capture->bodies());
}

TEST_F(DebugLogTest, RemoveAllSinksReleasesStreamsTheLogOwnsLast) {
    bool destroyed = false;
    // The temporary shared_ptr is gone after this statement, which leaves the log as the last
    // owner.
    Common::DebugLog::addSink(1, Common::shared_ptr<Common::OutputStream>(new Probe(&destroyed)));
    EXPECT_FALSE(destroyed);
    Common::DebugLog::removeAllSinks();
    EXPECT_TRUE(destroyed);
}

// The six leading spaces match the width of a row's offset field, such as " 000  ".
const std::string header = "      00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 0123456789ABCDEF";
const std::string rule = "      ----------------------------------------------------------------";

TEST_F(DebugLogTest, HexDumpOfTwentyBytes) {
    CaptureStream *capture = addCapture(0x40);
    const unsigned char bytes[20] = {0x41, 0x0A, 0x00, 0x7E, 0x7F, 0x20, 0x30, 0x31, 0x32, 0x33,
                                     0xFF, 0x80, 0x61, 0x62, 0x25, 0x73, 0x42, 0x09, 0x43, 0x44};
    Common::DebugLog::hexDump(0x40, bytes, 20);
    // The gap between hex and text is a fixed 48 spaces and does not make up for missing bytes.
    // The second row lacks 12 bytes, so its text starts 36 columns further left than in the first.
    const std::string spaces(48, ' ');
    std::vector<std::string> expected = {header, rule,
                                         " 000  41 0A 00 7E 7F 20 30 31 32 33 FF 80 61 62 25 73 " +
                                             spaces + "A..~. 0123..ab%s",
                                         " 010  42 09 43 44 " + spaces + "B.CD"};
    EXPECT_EQ(expected, capture->bodies());
    // Each row is a full entry with its own stamp and newline: 4 lines of 5 pieces make 20 writes.
    EXPECT_EQ(expected.size() * 5, capture->writes.size());
}

TEST_F(DebugLogTest, HexDumpOfNothingWritesHeaderAndRuleOnly) {
    CaptureStream *capture = addCapture(1);
    Common::DebugLog::hexDump(1, "abc", 0);
    // A negative length is treated like zero, so no row is read from the data.
    Common::DebugLog::hexDump(1, "abc", -5);
    EXPECT_EQ(std::vector<std::string>({header, rule, header, rule}), capture->bodies());
}

TEST_F(DebugLogTest, HexDumpRowOffsetsGrowPastThreeDigits) {
    CaptureStream *capture = addCapture(1);
    std::vector<unsigned char> bytes(0x1001, 'z');
    Common::DebugLog::hexDump(1, bytes.data(), static_cast<int>(bytes.size()));
    std::vector<std::string> bodies = capture->bodies();
    // 0x1001 bytes fill 0x100 rows of 16 and leave one byte for a last row, 0x101 in all, after
    // the header and rule.
    ASSERT_EQ(2u + 0x101u, bodies.size());
    // Index 2 is the row at offset 0, so 2 + 0xFF is the row at 0xFF0, the last with a three-digit
    // offset.
    EXPECT_EQ(" FF0  ", bodies[2 + 0xFF].substr(0, 6));
    EXPECT_EQ(" 1000  7A " + std::string(48, ' ') + "z", bodies.back());
}

TEST_F(DebugLogTest, EntriesFromTwoThreadsNeverInterleave) {
    // CaptureStream has no lock of its own and depends on the log to serialise the writes. The
    // test reads it only after both threads are joined.
    CaptureStream *capture = addCapture(1);
    auto writer = [](const char *tag) {
        for (int i = 0; i < 200; ++i)
            Common::DebugLog::print("%s %d", tag, i);
    };
    std::thread a(writer, "alpha");
    std::thread b(writer, "beta");
    a.join();
    b.join();
    ASSERT_EQ(400u * 5, capture->writes.size());
    // Steps one entry at a time. Which thread an entry came from is left open; a piece from
    // another entry in between would shift the brackets or the newline.
    for (size_t i = 0; i < capture->writes.size(); i += 5) {
        EXPECT_EQ("[", capture->writes[i]) << "entry " << i / 5;
        EXPECT_EQ("] ", capture->writes[i + 2]) << "entry " << i / 5;
        EXPECT_EQ("\n", capture->writes[i + 4]) << "entry " << i / 5;
    }
}

} // namespace
