/*
 * Checks how feature pages and identify data are turned into the feature flags of an
 * ArrayController. The builders at the top make replies byte by byte, including ones whose lengths
 * claim more than they hold. The first tests feed these straight to the page search, the
 * controller mode check and the flag setter, in raw and held-buffer form. The last two send real
 * commands to a simulated controller and pass the answers on to the same setter. Flags are applied
 * on top of what the controller already has, so the starting state matters in every flag test.
 */
#include "schemasensefeature.h"

#include "controllerinfocmds.h"
#include "controllerstructures.h"
#include "schemaarraycontroller.h"

#include "STORAGEMOD/schema/schematestsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <string>
#include <vector>

using namespace SchemaTest;

namespace {

using Schema::ArrayController;

// One page entry of a fixture: its header, and how many data bytes are
// really written after it (claimed: as many as the header says).
struct Entry {
    uint8_t page;
    uint8_t subPage;
    uint16_t length;
    // With -1 the entry writes as many bytes as length claims. {0x1, 0x1, 0xFFFF, 0} claims 65535
    // bytes and writes none, so the next entry sits directly behind its header.
    long written = -1;
};

// A feature-page reply of bufferSize bytes: the starting header with
// totalLength, then the entries from offset 4. Data bytes are a pattern, so
// that a stray read would not see zeros.
Bytes reply(uint16_t totalLength, const std::vector<Entry> &entries, size_t bufferSize = 512) {
    Bytes out(bufferSize, 0);
    // Writes past the end are dropped, which lets a row describe entries that do not fit. A
    // bufferSize of 24 simply cuts the reply there.
    auto put = [&out](size_t at, uint8_t value) {
        if (at < out.size())
            out[at] = value;
    };
    put(0, 0xFF);
    put(1, 0xFF);
    // The valid length is stored low byte first and counts the four header bytes too. It is taken
    // as given and not checked against the entries, so a row can make the two disagree.
    put(2, uint8_t(totalLength));
    put(3, uint8_t(totalLength >> 8));
    size_t at = 4;
    for (const Entry &entry : entries) {
        put(at, entry.page);
        put(at + 1, entry.subPage);
        put(at + 2, uint8_t(entry.length));
        put(at + 3, uint8_t(entry.length >> 8));
        // The sign is tested before the cast, since -1 as size_t would be a huge count.
        size_t written = entry.written < 0 ? entry.length : size_t(entry.written);
        for (size_t i = 0; i < written; ++i)
            put(at + 4 + i, uint8_t(0xA0 + i));
        // Moves on by what was written, not by what the header claims. The two differ when written
        // is set, and a walk that trusts the claimed length then lands elsewhere.
        at += 4 + written;
    }
    return out;
}

// The RAID page (0x2, 0x1) of pageLength data bytes (8 for the whole page).
Entry raidPageEntry(uint16_t pageLength = 8) { return {0x2, 0x1, pageLength}; }

// The valid length adds the starting header, the empty entry, the page header and the page data: 4
// + 4 + 4 + 8 = 20 for a whole page. A smaller pageLength gives a page that really is shorter, in
// contrast to withTotalLength, which leaves the page header as it was.
Bytes raidReply(uint8_t flags, uint8_t flags2, uint32_t levels, uint16_t pageLength = 8) {
    Bytes out = reply(uint16_t(4 + 4 + 4 + pageLength), {{0x1, 0x1, 0}, raidPageEntry(pageLength)});
    // The RAID page starts at offset 8, after the empty (0x1, 0x1) entry.
    const size_t page = 8;
    // The level bitmap begins at data byte 4, low byte first: 0x408 becomes 08 04 00 00.
    const uint8_t fields[] = {flags,
                              flags2,
                              0,
                              0,
                              uint8_t(levels),
                              uint8_t(levels >> 8),
                              uint8_t(levels >> 16),
                              uint8_t(levels >> 24)};
    // Stops at the shorter of page and field list, so a page of length 0 gets no field bytes and
    // one of length 1 gets flags alone.
    for (size_t i = 0; i < pageLength && i < sizeof(fields); ++i)
        out[page + 4 + i] = fields[i];
    return out;
}

// The reply with another valid length in its starting header.
Bytes withTotalLength(Bytes pages, uint16_t totalLength) {
    pages[2] = uint8_t(totalLength);
    pages[3] = uint8_t(totalLength >> 8);
    return pages;
}

// Identify data reporting a current controller mode.
Bytes modeIdentify(uint32_t fixedLength, uint8_t mode, size_t size = 1024, uint8_t byte186 = 0x10) {
    return identifyData({{186, byte186},
                         {240, uint8_t(fixedLength)},
                         {241, uint8_t(fixedLength >> 8)},
                         {242, uint8_t(fixedLength >> 16)},
                         {243, uint8_t(fixedLength >> 24)},
                         {292, mode}},
                        size);
}

// Gives -1 for null, so that a row can state its result as one number and a failure prints an
// offset instead of an address.
long offsetOf(const unsigned char *found, const Bytes &buffer) {
    return found == nullptr ? -1 : long(found - buffer.data());
}

// The order is parity RAID, ADM, RAID 5, extended drive maps, large volumes, split mirror, RAID
// mode. DEFAULTS is what a new controller has before any data is applied.
const FeatureFlags DEFAULTS = {true, false, false, false, false, false, true};
const FeatureFlags ALL = {true, true, true, true, true, true, true};

// Identify data (no feature pages) that sets every capability.
Bytes identifyAll() { return identifyData({{123, 0x02}, {145, 0xD0}}); }

} // namespace

// An entry is found when its four header bytes lie within the valid bytes, which end at the valid
// length or the buffer end, whichever comes first. A match is returned even if its data runs past
// that end, whereas an entry that does not match and runs past it ends the search.
TEST(SenseFeatureTest, FindFeaturePageWalksOnlyTheValidEntries) {
    struct Row {
        const char *name;
        Bytes buffer;
        uint8_t page, subPage;
        long offset; // -1: not found
    };
    const Entry empty11 = {0x1, 0x1, 0};
    // In the rows with valid length 21, the first entry takes 4 + 1 bytes from offset 4, so the
    // second starts at 9 and ends at 21. Length 0xFFFC guards the step size: 4 + 0xFFFC is
    // 0x10000, which in 16 bits is 0, and the walk would stay on the same entry forever. In the
    // zeroed reply the bytes would match page 0, subpage 0, but a valid length of 0 leaves no
    // entry to look at.
    std::vector<Row> rows = {
        {"valid length 0", reply(0, {empty11}), 0x1, 0x1, -1},
        {"valid length 3", reply(3, {empty11}), 0x1, 0x1, -1},
        {"valid length 4", reply(4, {empty11}), 0x1, 0x1, -1},
        {"valid length 7", reply(7, {empty11}), 0x1, 0x1, -1},
        {"valid length 8 holds one empty entry", reply(8, {empty11}), 0x1, 0x1, 4},
        {"second entry", reply(21, {{0x1, 0x1, 1}, {0x2, 0x1, 8}}), 0x2, 0x1, 9},
        {"first entry", reply(21, {{0x1, 0x1, 1}, {0x2, 0x1, 8}}), 0x1, 0x1, 4},
        {"absent page", reply(21, {{0x1, 0x1, 1}, {0x2, 0x1, 8}}), 0x3, 0x1, -1},
        {"page code matches, subpage not", reply(21, {{0x1, 0x1, 1}, {0x2, 0x1, 8}}), 0x2, 0x2, -1},
        {"subpage matches, page code not", reply(21, {{0x1, 0x1, 1}, {0x2, 0x1, 8}}), 0x1, 0x2, -1},
        {"entry ending exactly at the valid length", reply(16, {raidPageEntry()}), 0x2, 0x1, 4},
        {"matching entry one byte past the valid length", reply(15, {raidPageEntry()}), 0x2, 0x1,
         4},
        {"overrunning entry ends the walk", reply(21, {{0x1, 0x1, 100}, {0x2, 0x1, 8, 8}}), 0x2,
         0x1, -1},
        {"matching entry claiming more than the reply", reply(21, {{0x2, 0x1, 100}}), 0x2, 0x1, 4},
        {"two entries with the same codes", reply(14, {{0x2, 0x1, 1}, {0x2, 0x1, 1}}), 0x2, 0x1, 4},
        {"entry after a partial header", reply(10, {empty11, {0x2, 0x1, 0}}), 0x2, 0x1, -1},
        {"header-only entry in the last four bytes", reply(512, {{0x0, 0x0, 500}, {0x2, 0x1, 0}}),
         0x2, 0x1, 508},
        {"valid length beyond a short buffer", reply(512, {{0x1, 0x1, 4}, {0x2, 0x1, 8}}, 24), 0x2,
         0x1, 12},
        {"matching entry running past a short buffer",
         reply(512, {{0x1, 0x1, 4}, {0x2, 0x1, 20}}, 24), 0x2, 0x1, 12},
        {"largest page length", reply(0xFFFF, {{0x1, 0x1, 0xFFFF, 0}}), 0x2, 0x1, -1},
        {"page length that wraps 16-bit arithmetic",
         reply(0xFFFF, {{0x1, 0x1, 0xFFFC, 0}, {0x2, 0x1, 0}}, 70000), 0x2, 0x1, -1},
        {"empty entries up to the end of the buffer", reply(0xFFFF, {}), 0x2, 0x1, -1},
        {"zeroed reply", Bytes(512, 0), 0x0, 0x0, -1},
        {"buffer shorter than the starting header", Bytes{0xFF, 0xFF, 0x10}, 0x0, 0x0, -1},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(
            offsetOf(findFeaturePage(row.buffer.data(), row.buffer.size(), row.page, row.subPage),
                     row.buffer),
            row.offset)
            << row.name;

        // The held buffer gives the same entry, and the entry view covers
        // its header and page data as far as the valid bytes reach.
        Common::copy_ptr<unsigned char> held = heldBytes(row.buffer);
        const unsigned char *found = findFeaturePage(held, row.page, row.subPage);
        EXPECT_EQ(found == nullptr ? -1 : long(found - held.get()), row.offset)
            << row.name << " (held buffer)";
        // Made anew for each row, so that the size of 0 expected after a failed search cannot be
        // upset by an earlier row.
        Common::BoundedReader entry;
        EXPECT_EQ(findFeaturePageEntry(row.buffer.data(), row.buffer.size(), row.page, row.subPage,
                                       entry),
                  row.offset >= 0)
            << row.name;
        if (row.offset >= 0) {
            const size_t at = size_t(row.offset);
            const size_t length = row.buffer[at + 2] | (size_t(row.buffer[at + 3]) << 8);
            const size_t total = row.buffer[2] | (size_t(row.buffer[3]) << 8);
            // The same limit as the search must use. For a found entry at lies below it, so valid
            // - at cannot wrap around.
            const size_t valid = std::min(total, row.buffer.size());
            EXPECT_EQ(entry.data(), row.buffer.data() + at) << row.name;
            // The view is the claimed entry cut at the valid end. The entry at 4 claiming 100
            // bytes in a reply of 21 gives min(104, 17) = 17.
            EXPECT_EQ(entry.size(), std::min(4 + length, valid - at)) << row.name;
        } else {
            EXPECT_EQ(entry.size(), 0u) << row.name;
        }
    }

    // A null buffer has to be refused even when the size passed with it is not 0.
    EXPECT_EQ(findFeaturePage(nullptr, 512, 0x2, 0x1), nullptr);
    EXPECT_EQ(findFeaturePage(Common::copy_ptr<unsigned char>(), 0x2, 0x1), nullptr);
}

// Three things must hold: bit 0x10 of byte 186 is set, the fixed length is at least 293 so that it
// covers byte 292, and the reply itself reaches that byte. The fixed length 0x10000 has 0 in its
// low 16 bits, so reading just two of its four bytes would wrongly reject it.
TEST(SenseFeatureTest, ControllerModeIsCarriedOnlyWhenFlaggedAndCovered) {
    struct Row {
        const char *name;
        Bytes identify;
        bool carried;
    };
    const std::vector<Row> rows = {
        {"flag set, fixed length 293", modeIdentify(293, 1), true},
        {"flag set, fixed length 292", modeIdentify(292, 1), false},
        {"flag set, fixed length above 16 bits", modeIdentify(0x10000, 1), true},
        {"flag clear", modeIdentify(293, 1, 1024, 0x00), false},
        {"only the other bits of byte 186", modeIdentify(293, 1, 1024, 0xEF), false},
        {"reply ends just after the mode byte", modeIdentify(0xFFFFFFFF, 1, 293), true},
        {"reply ends before the mode byte", modeIdentify(0xFFFFFFFF, 1, 292), false},
        {"reply ends inside the fixed length", modeIdentify(293, 1, 243), false},
        {"reply ends before the flags", modeIdentify(293, 1, 186), false},
        {"empty reply", Bytes(), false},
    };
    for (const Row &row : rows) {
        // data() of an empty vector need not be null, so null is passed explicitly to make the
        // empty row test a null pointer with size 0.
        EXPECT_EQ(identifyHasControllerMode(row.identify.empty() ? nullptr : row.identify.data(),
                                            row.identify.size()),
                  row.carried)
            << row.name;
        Common::copy_ptr<unsigned char> held = heldBytes(row.identify);
        EXPECT_EQ(identifyHasControllerMode(held), row.carried) << row.name << " (held buffer)";
    }
    EXPECT_FALSE(identifyHasControllerMode(nullptr, 1024));
}

// When pages are supported, the RAID page decides the first six flags, and without such a page
// they stay as they were. When they are not supported, the identify data decides them and any page
// bytes are ignored. The seventh flag follows the controller mode in the identify data in both
// cases.
TEST(SenseFeatureTest, FeatureFlagsComeFromTheRaidPageOrTheIdentifyData) {
    struct Row {
        const char *name;
        // A start state shows whether a flag is cleared or merely left alone. In the 150-byte
        // identify row, parity RAID is off beforehand and byte 184 is out of reach, so it must
        // stay off while bytes 123 and 145 still set ADM and extended drive maps.
        Bytes start; // identify data applied first (no pages); empty: a new controller
        bool pagesSupported;
        Bytes identify;
        Bytes pages;
        FeatureFlags expected;
    };
    // Identify data with none of these bits set, which is different from Bytes(), where there is
    // no reply to read.
    const Bytes noIdentify = identifyData({});
    // In the RAID page, 0x20 of the first byte is large volumes, 0x40 split mirror, 0x08 of the
    // second byte extended drive maps, and levels 0x008 and 0x400 are RAID 5 and ADM. Parity RAID
    // is on whenever the page is found, even an empty one. With the valid length cut to 15, the
    // page data starts at 12, so both flag bytes are read but the bitmap at 16 is not. Modes 1 and
    // 3 turn the last flag off, 0 and 2 leave it on, and later data without a mode turns it on
    // again.
    const std::vector<Row> rows = {
        // With feature pages.
        {"RAID page with every bit", {}, true, noIdentify, raidReply(0x60, 0x08, 0x408), ALL},
        {"RAID page without RAID levels",
         {},
         true,
         noIdentify,
         raidReply(0x60, 0x08, 0),
         {true, false, false, true, true, true, true}},
        {"RAID page with single bits",
         {},
         true,
         noIdentify,
         raidReply(0x20, 0x00, 0x008),
         {true, false, true, false, true, false, true}},
        {"RAID page ignores the other bits",
         {},
         true,
         noIdentify,
         raidReply(0x9F, 0xF7, ~0x408u),
         {true, false, false, false, false, false, true}},
        {"RAID page turns flags off",
         identifyAll(),
         true,
         noIdentify,
         raidReply(0, 0, 0),
         {true, false, false, false, false, false, true}},
        {"parity RAID offered whatever the identify data says",
         {},
         true,
         identifyData({{184, 0x01}}),
         raidReply(0, 0, 0),
         DEFAULTS},
        {"no RAID page keeps the defaults",
         {},
         true,
         noIdentify,
         reply(12, {{0x1, 0x1, 4}}),
         DEFAULTS},
        {"no RAID page keeps earlier flags", identifyAll(), true, noIdentify,
         reply(12, {{0x1, 0x1, 4}}), ALL},
        {"zeroed reply of a failed command keeps earlier flags", identifyAll(), true, noIdentify,
         Bytes(512, 0), ALL},
        {"no reply at all keeps earlier flags", identifyAll(), true, noIdentify, Bytes(), ALL},
        {"RAID page claiming more than the valid bytes: the flags inside them are read",
         {},
         true,
         noIdentify,
         withTotalLength(raidReply(0x60, 0x08, 0x408), 15),
         {true, false, false, true, true, true, true}},
        {"RAID page without the level bitmap keeps RAID 5 and ADM",
         identifyAll(),
         true,
         noIdentify,
         raidReply(0x00, 0x00, 0, 2),
         {true, true, true, false, false, false, true}},
        {"RAID page with flags only up to byte 4",
         {},
         true,
         noIdentify,
         raidReply(0x60, 0x08, 0x408, 1),
         {true, false, false, false, true, true, true}},
        {"empty RAID page sets parity RAID only",
         identifyData({{184, 0x01}}),
         true,
         noIdentify,
         raidReply(0, 0, 0, 0),
         {true, false, false, false, false, false, true}},
        // Without feature pages.
        {"identify with every bit", {}, false, identifyAll(), Bytes(), ALL},
        {"identify: no parity RAID",
         {},
         false,
         identifyData({{184, 0x01}}),
         Bytes(),
         {false, false, false, false, false, false, true}},
        {"identify: other bits of byte 184 do not count",
         {},
         false,
         identifyData({{184, 0xFE}}),
         Bytes(),
         {true, false, true, false, false, false, true}},
        {"identify: extended drive maps only",
         {},
         false,
         identifyData({{145, 0x40}}),
         Bytes(),
         {true, false, true, true, false, false, true}},
        {"identify: large volumes only",
         {},
         false,
         identifyData({{145, 0x80}}),
         Bytes(),
         {true, false, true, false, true, false, true}},
        {"identify: split mirror only",
         {},
         false,
         identifyData({{145, 0x10}}),
         Bytes(),
         {true, false, true, false, false, true, true}},
        {"identify: ADM only",
         {},
         false,
         identifyData({{123, 0x02}}),
         Bytes(),
         {true, true, true, false, false, false, true}},
        {"identify: other bits of bytes 123 and 145 do not count",
         {},
         false,
         identifyData({{123, 0xFD}, {145, 0x2F}}),
         Bytes(),
         {true, false, true, false, false, false, true}},
        {"identify turns flags off",
         identifyAll(),
         false,
         identifyData({{184, 0x01}}),
         Bytes(),
         {false, false, false, false, false, false, true}},
        {"feature pages are not read without support",
         {},
         false,
         identifyData({{184, 0x01}}),
         raidReply(0x60, 0x08, 0x408),
         {false, false, false, false, false, false, true}},
        {"short identify: flags beyond it keep their values",
         identifyData({{184, 0x01}}),
         false,
         identifyData({{123, 0x02}, {145, 0x40}}, 150),
         Bytes(),
         {false, true, false, true, false, false, true}},
        {"no identify at all keeps earlier flags", identifyAll(), false, Bytes(), Bytes(), ALL},
        // RAID mode, either way.
        {"mode 1 with fixed length 293",
         {},
         false,
         modeIdentify(293, 1),
         Bytes(),
         {true, false, true, false, false, false, false}},
        {"mode 1 with fixed length 292",
         {},
         false,
         modeIdentify(292, 1),
         Bytes(),
         {true, false, true, false, false, false, true}},
        {"mode 2",
         {},
         false,
         modeIdentify(293, 2),
         Bytes(),
         {true, false, true, false, false, false, true}},
        {"mode 0",
         {},
         false,
         modeIdentify(293, 0),
         Bytes(),
         {true, false, true, false, false, false, true}},
        {"mode 3 with feature pages",
         {},
         true,
         modeIdentify(293, 3),
         raidReply(0, 0, 0),
         {true, false, false, false, false, false, false}},
        {"mode without its flag",
         {},
         true,
         modeIdentify(293, 1, 1024, 0x00),
         raidReply(0, 0, 0),
         {true, false, false, false, false, false, true}},
        {"identify too short for the mode byte",
         {},
         true,
         modeIdentify(0xFFFFFFFF, 1, 292),
         raidReply(0, 0, 0),
         {true, false, false, false, false, false, true}},
        {"RAID mode comes back",
         modeIdentify(293, 1),
         false,
         noIdentify,
         Bytes(),
         {true, false, true, false, false, false, true}},
    };
    for (const Row &row : rows) {
        ArrayController controller("address", 32, 128, "1");
        // Neither this size nor the setting below comes from the feature data. They get values
        // here so that the checks after the call can show that applying flags leaves them alone.
        controller.setExpansionMemorySize(77);
        controller.setPowerlessTransformationSupported(true);
        // The start data is applied without page support, so its identify bits set the flags.
        if (!row.start.empty())
            applyFeatureData(controller, row.start, Bytes(), false);
        applyFeatureData(controller, row.identify, row.pages, row.pagesSupported);
        EXPECT_EQ(describe(featureFlagsOf(controller)), describe(row.expected)) << row.name;
        EXPECT_EQ(controller.getExpansionMemorySize(), 77u) << row.name;
        EXPECT_TRUE(controller.isPowerlessTransformationSupported()) << row.name;

        // The held-buffer form reads the same.
        ArrayController twin("address", 32, 128, "1");
        // The twin goes through the same start step, so any difference can come just from the
        // held-buffer call that follows.
        if (!row.start.empty())
            applyFeatureData(twin, row.start, Bytes(), false);
        setFeatureFlags(twin, heldBytes(row.identify), heldBytes(row.pages), row.pagesSupported);
        EXPECT_EQ(describe(featureFlagsOf(twin)), describe(row.expected)) << row.name << " (held)";
    }
}

namespace {

std::string arrayControllerAddress() { return lunAddress(CONTROLLER_LUN, "ARRAY_CONTROLLER"); }

// An array controller on the simulated CISS node, asked for its identify
// data and its feature pages through its own transport.
class SenseFeatureOnControllerTest : public BmicTest::ControllerTest {
protected:
    // What discovery does for a new controller: identify, the feature pages
    // when the identify data reports them, then the flags.
    void discoverFlags(ArrayController &controller) {
        SenseControllerCommand<IdentifyControllerTrait> identifyCommand;
        identifyCommand.setRetryLimit(0);
        ASSERT_TRUE(identifyCommand.execute(controller));
        Common::BoundedReader reader(identifyCommand.buffer(), identifyCommand.bufferSize());
        uint32_t evenMore = 0;
        // A reply too short to hold the flag word counts as one without page support.
        const bool pagesSupported =
            reader.littleEndian32(
                ControllerStructures::IdentifyController::EVEN_MORE_CONTROLLER_FLAGS, evenMore) &&
            (evenMore & 0x80000000u) != 0;
        // Declared outside the condition because its buffer is passed on below even when the
        // command was not sent.
        GetSenseFeaturePages pages;
        // A retry would send a further page command, while the test with failing pages expects
        // exactly one.
        pages.setRetryLimit(0);
        // The result is not checked on purpose: after a failure the setter still runs and is
        // expected to leave the default flags in place.
        if (pagesSupported)
            pages.execute(controller);
        setFeatureFlags(controller, identifyCommand.buffer(), identifyCommand.bufferSize(),
                        pages.buffer(), pages.bufferSize(), pagesSupported);
    }
};

// Parity RAID is switched off here so that the result tells which source was used: the identify
// bits give false, the RAID page or the defaults give true. Bytes 196 and 197 read 0x0400, low
// byte first, which is 1024.
Bytes identifyWithPages(bool pagesSupported) {
    Bytes data =
        identifyData({{184, 0x01}, {196, 0x00}, {197, 0x04}}); // no parity RAID; 1024 bytes
    // discoverFlags tests bit 31 of a little-endian word, and that bit is in the word's last byte,
    // so 0x80 at byte 271 reads as 0x80000000.
    if (pagesSupported)
        data[271] = 0x80;
    return data;
}

} // namespace

// The identify data alone would give no parity RAID and no ADM, so getting ALL proves that the
// flags came from the RAID page.
TEST_F(SenseFeatureOnControllerTest, DiscoveryReadsTheRaidPageWhenTheControllerHasPages) {
    ctrl->setBmicReply(0x11, identifyWithPages(true));
    ctrl->setBmicReply(0x61, raidReply(0x60, 0x08, 0x408));
    ArrayController controller(arrayControllerAddress(), 32, 128, "1");

    discoverFlags(controller);

    EXPECT_EQ(describe(featureFlagsOf(controller)), describe(ALL));
    // Stops the test if the count is wrong, so that the next line does not index an empty list.
    ASSERT_EQ(ctrl->bmicCommandsFor(0x61).size(), 1u);
    EXPECT_EQ(ctrl->bmicCommandsFor(0x61)[0].parameter, 0xFFFF0000u);
}

// The two rows expect different flags and different command counts, which separates a controller
// that was never asked for pages from one that was asked and failed.
TEST_F(SenseFeatureOnControllerTest, DiscoveryFallsBackToIdentifyOrKeepsTheDefaults) {
    struct Row {
        const char *name;
        bool pagesSupported;
        bool pagesFail;
        FeatureFlags expected;
        size_t pageCommands;
    };
    const Row rows[] = {
        {"no feature pages: the identify bits",
         false,
         false,
         {false, false, false, false, false, false, true},
         0},
        {"feature pages fail: the defaults stay", true, true, DEFAULTS, 1},
    };
    for (const Row &row : rows) {
        // Both rows send the same commands to the same address, so an answer kept from the first
        // must not serve the second.
        resetCommandCache();
        ctrl->setBmicReply(0x11, identifyWithPages(row.pagesSupported));
        // A good page reply is set in both rows. If the pages were read by mistake, the flags
        // would come out as ALL.
        ctrl->setBmicReply(0x61, raidReply(0x60, 0x08, 0x408));
        // The list of commands may already hold some from before this row, so the row is judged by
        // the increase.
        const size_t before = ctrl->bmicCommandsFor(0x61).size();
        // The queued failure has to be used ahead of the good reply set above, or this row would
        // end with ALL instead of DEFAULTS.
        if (row.pagesFail)
            ctrl->queueBmicAnswer(0x61, Sim::SimBmicAnswer::failure(EIO));
        // A new controller for each row, since flags that are kept after a failure would otherwise
        // be those of the row before.
        ArrayController controller(arrayControllerAddress(), 32, 128, "1");

        discoverFlags(controller);

        EXPECT_EQ(describe(featureFlagsOf(controller)), describe(row.expected)) << row.name;
        EXPECT_EQ(ctrl->bmicCommandsFor(0x61).size() - before, row.pageCommands) << row.name;
    }
}
