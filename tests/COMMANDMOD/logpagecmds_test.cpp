/*
 * Exercises the SCSI commands that read log pages, the vendor block, host attributes, host modes
 * and the access control list, plus the command that writes host attributes. One group of tests
 * sends through a scripted device, which hands out queued replies in order, falls back to a
 * responder function and records what was sent. The other group goes through a real device object
 * whose SG_IO calls are answered by a simulated kernel. Replies are built as raw big-endian bytes
 * by the helpers at the top, and the tests compare command bytes, transfer lengths and the
 * converted results. Tables of named rows drive most cases, and the row name is printed on
 * failure.
 */
#include "lcngordr.h"
#include "logpagecmds.h"
#include "transport.h"

#include "COMMANDMOD/scsicmdtestsupport.h"
#include "sim/fakefs.h"
#include "sim/sim_sgio.h"
#include "sim/simkernel.h"
#include "simtest/simmachinetest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <scsi/sg.h>

using CommandModTest::Bytes;
using CommandModTest::Reply;
using CommandModTest::ScriptedScsiDevice;
using CommandModTest::Sent;

namespace {

Reply withData(const Bytes &data) {
    Reply r;
    r.data = data;
    return r;
}

// Status 2 is CHECK CONDITION; sense key 5 with code 0x24 is an illegal request, invalid field in
// the command block. It serves wherever a command has to see a failed send.
Reply logPageCheckCondition() {
    Reply r;
    r.scsiStatus = 2;
    r.sense = Sim::fixedSense(5, 0x24, 0);
    return r;
}

// The caller must have sized the buffer to at least offset + 4 bytes, since nothing is checked or
// grown here.
void putBigEndian32(Bytes &b, size_t offset, uint32_t value) {
    writeBigEndian32(&b[offset], value);
}

// A supported-pages reply listing the codes.
Bytes supportedPages(const Bytes &codes) {
    // The count goes into byte 3 alone, so at most 255 codes can be described; a longer list would
    // wrap the count.
    Bytes b = {0x00, 0x00, 0x00, uint8_t(codes.size())};
    b.insert(b.end(), codes.begin(), codes.end());
    return b;
}

// A vendor block of size bytes: version, mark (or none), size field, and
// words 0x01020304 + i after the header.
Bytes sobBlock(uint32_t size, uint32_t version, bool mark, uint32_t sizeField) {
    // The size must be at least 12, because the three header words are written unconditionally.
    // The size field is independent of the real size, which lets a test make a block announce that
    // it has grown.
    Bytes b(size, 0);
    putBigEndian32(b, 0, version);
    if (mark) {
        b[4] = 0xA5;
        b[5] = 0xA5;
        b[6] = 0x5A;
        b[7] = 0x5A;
    }
    putBigEndian32(b, 8, sizeField);
    // Each word encodes its own offset, so a shifted or unconverted word shows up in a comparison.
    // Only whole words are written: with size 1023 the last one starts at 1016 and bytes 1020 to
    // 1022 stay zero.
    for (size_t i = 12; i + 4 <= size; i += 4)
        putBigEndian32(b, i, uint32_t(0x01020304u + i));
    return b;
}

// Reads the word in the byte order of the host, through memcpy so that the address needs no
// alignment. Together with readBigEndian32 it tells a converted word from an unconverted one.
uint32_t hostWord(const uint8_t *p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Builds one 40-byte entry as it appears in the reply: type at 0, flags at 1, identifier at 8 to
// 15, name at 16 to 31, big-endian value at 32. A longer name is cut to 16 bytes and a shorter one
// is padded with zeros.
Bytes hostAttributeEntry(uint8_t type, uint8_t flags, const std::string &name, uint32_t value) {
    Bytes e(40, 0);
    e[0] = type;
    e[1] = flags;
    for (int i = 0; i < 8; ++i)
        e[8 + i] = uint8_t(0xA0 + i);
    std::memcpy(&e[16], name.data(), std::min<size_t>(name.size(), 16));
    putBigEndian32(e, 32, value);
    return e;
}

// Shared target for the commands that write into memory of their caller. Its address matters as
// well: a command block must point at exactly this buffer.
uint8_t g_logPageBuffer[8192];

} // namespace

// --- commands as data -------------------------------------------------------------

TEST(LogPageCommands, CommandBlocksAndTheirSends) {
    // These only give the commands somewhere to put their results. The contents are not checked
    // here, so they need no reset between rows.
    static uint8_t bitmap[LOG_PAGE_BITMAP_SIZE];
    static HostAttributeList attributes;
    static HostModeMap modes;
    static AclList acl;
    static uint32_t generation = 0;
    static uint8_t flag = 0;
    // The direction is 0 for the commands that read and 2 for the one that sends a parameter list.
    // With callerBuffer set, the block must already point at the buffer given to the constructor;
    // otherwise its data pointer must still be null.
    struct Row {
        const char *name;
        std::shared_ptr<ScsiCommand> command;
        Bytes cdb;
        uint32_t direction;
        uint32_t length;
        bool callerBuffer;
    };
    uint8_t *b = g_logPageBuffer;
    // For the report commands the management key travels in bytes 2 to 9 of the command block:
    // "KEY" is padded with zeros, and "0123456789" is cut to its first eight characters.
    std::shared_ptr<ReportHostAttributes> keyed =
        std::make_shared<ReportHostAttributes>(attributes, &generation);
    keyed->setManagementKey("KEY");
    std::shared_ptr<SSP1ReportACL> longKey = std::make_shared<SSP1ReportACL>(&flag, acl);
    longKey->setManagementKey("0123456789");
    // The length inside the command block and the transfer length are separate expectations and
    // may differ: the supported pages command asks for 0x0100 = 256 bytes but transfers 260. The
    // report lengths follow from their layouts: 8 + 40 * 127 = 5088 for attributes, 8 + 20 * 129 =
    // 2588 for modes and 8 + 40 * 64 = 2568 for the access control list.
    const Row rows[] = {
        {"supported pages",
         std::make_shared<ReadSupportedLogPages>(bitmap),
         {0x4D, 0, 0x00, 0, 0, 0, 0, 0x01, 0x00, 0},
         0,
         260,
         false},
        {"nvme supported pages",
         std::make_shared<ReadNVMESupportedLogPages>(bitmap),
         {0x4D, 0, 0x40, 0, 0, 0, 0, 0x02, 0x00, 0},
         0,
         512,
         false},
        {"workload page",
         std::make_shared<ReadWLLPage>(b),
         {0x4D, 0, 0x76, 0, 0, 0, 0, 0x10, 0x00, 0},
         0,
         260,
         true},
        {"informational exceptions parameter 0",
         std::make_shared<ReadWLLSmartPageParam0>(b),
         {0x4D, 0, 0x6F, 0, 0, 0x00, 0x00, 0x00, 0x10, 0},
         0,
         16,
         true},
        {"informational exceptions parameter 4",
         std::make_shared<ReadWLLSmartPageParam4>(b),
         {0x4D, 0, 0x6F, 0, 0, 0x00, 0x04, 0x01, 0x00, 0},
         0,
         12,
         true},
        {"background scan",
         std::make_shared<ReadPDLogPage>(b),
         {0x4D, 0, 0x55, 0, 0, 0, 0, 0x00, 0x14, 0},
         0,
         20,
         true},
        {"solid state media",
         std::make_shared<ReadSSMLogPage>(b),
         {0x4D, 0, 0x51, 0, 0, 0, 0, 0x01, 0x00, 0},
         0,
         12,
         true},
        {"vendor block (first read)",
         std::make_shared<ReadSOB>(),
         {0x3C, 0x05, 0, 0, 0, 0, 0x00, 0x04, 0x00, 0},
         0,
         1024,
         false},
        {"report host attributes",
         std::make_shared<ReportHostAttributes>(attributes, &generation),
         {0x86, 0x19, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x13, 0xE0, 0, 0},
         0,
         5088,
         false},
        {"report host attributes with a key",
         keyed,
         {0x86, 0x19, 'K', 'E', 'Y', 0, 0, 0, 0, 0, 0x00, 0x00, 0x13, 0xE0, 0, 0},
         0,
         5088,
         false},
        {"report host modes",
         std::make_shared<ReportHostModes>(modes, &generation),
         {0x86, 0x18, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x0A, 0x1C, 0, 0},
         0,
         2588,
         false},
        {"report acl with a long key",
         longKey,
         {0x86, 0x00, '0', '1', '2', '3', '4', '5', '6', '7', 0x00, 0x00, 0x0A, 0x08, 0, 0},
         0,
         2568,
         false},
        {"maintain host attributes, no records",
         std::make_shared<MaintainHostAttributes>(HostAttributeList(), "NEW", 7),
         {0x87, 0x19, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x00, 28, 0, 0},
         2,
         28,
         false},
    };
    for (const Row &row : rows) {
        // The block is fetched before execute, so the null data pointer expected for commands
        // without a caller buffer describes their state before any send.
        CommandBlock block;
        ASSERT_TRUE(row.command->commandBlock(block)) << row.name;
        EXPECT_EQ(row.cdb, Bytes(block.cdb, block.cdb + block.cdbLength)) << row.name;
        EXPECT_EQ(row.direction, block.direction) << row.name;
        EXPECT_EQ(row.length, block.dataLength) << row.name;
        EXPECT_EQ(row.callerBuffer ? g_logPageBuffer : nullptr, block.data) << row.name;

        // The device's reply is a stable vendor block of 1024 bytes, which
        // every other command takes as a short reply.
        ScriptedScsiDevice device;
        device.responder = [](const Sent &) { return withData(sobBlock(1024, 0, false, 1024)); };
        EXPECT_TRUE(row.command->execute(device)) << row.name;
        // Only the first send is compared below. The vendor block command sends at least twice,
        // because it confirms the size with a second read even when the first reply already states
        // 1024.
        ASSERT_FALSE(device.sent.empty()) << row.name;
        EXPECT_EQ(row.cdb, device.sent[0].cdb) << row.name;
        EXPECT_EQ(row.direction, device.sent[0].direction) << row.name;
        EXPECT_EQ(row.length, device.sent[0].dataLength) << row.name;
        EXPECT_TRUE(device.sent[0].hasData) << row.name;
        // After the send the request must no longer point at a command block.
        EXPECT_EQ(nullptr, row.command->request()->cdb) << row.name;
    }
}

// Checks which multi-byte fields each command reverses inside the buffer of its caller, and that
// the remaining bytes arrive as they were sent.
TEST(LogPageCommands, RepliesConvertedInPlace) {
    struct Row {
        const char *name;
        std::function<std::shared_ptr<ScsiCommand>(uint8_t *)> make;
        size_t size;
        std::vector<std::pair<size_t, size_t>> swapped; // (offset, width) reversed in place
    };
    // An empty list means that the reply must come through unchanged. For the workload page, {21,
    // 2} means that bytes 21 and 22 trade places, so a field may start at an odd offset.
    const Row rows[] = {
        {"workload page",
         [](uint8_t *b) { return std::make_shared<ReadWLLPage>(b); },
         260,
         {{21, 2}, {36, 8}, {44, 8}}},
        {"background scan",
         [](uint8_t *b) { return std::make_shared<ReadPDLogPage>(b); },
         20,
         {{8, 4}, {14, 2}, {16, 2}, {18, 2}}},
        {"parameter 0",
         [](uint8_t *b) { return std::make_shared<ReadWLLSmartPageParam0>(b); },
         16,
         {}},
        {"parameter 4",
         [](uint8_t *b) { return std::make_shared<ReadWLLSmartPageParam4>(b); },
         12,
         {}},
        {"solid state media",
         [](uint8_t *b) { return std::make_shared<ReadSSMLogPage>(b); },
         12,
         {}},
    };
    for (const Row &row : rows) {
        Bytes reply(row.size);
        // A step of 5 gives 256 different values before the pattern repeats, so bytes within one
        // field differ and a missed or extra swap is visible. Bytes 21 and 22, for example, are
        // 108 and 113 before the swap and 113 and 108 after it.
        for (size_t i = 0; i < reply.size(); ++i)
            reply[i] = uint8_t(i * 5 + 3);
        Bytes expected = reply;
        for (const auto &field : row.swapped)
            std::reverse(expected.begin() + field.first,
                         expected.begin() + field.first + field.second);
        // The buffer is one byte larger than the transfer: that byte stays.
        Bytes buffer(row.size + 1, 0xEE);
        // The command writes through this pointer during execute, so the buffer has to outlive it
        // and must not be resized in between.
        std::shared_ptr<ScsiCommand> command = row.make(buffer.data());
        ScriptedScsiDevice device;
        device.replies.push_back(withData(reply));
        EXPECT_TRUE(command->execute(device)) << row.name;
        EXPECT_EQ(expected, Bytes(buffer.begin(), buffer.end() - 1)) << row.name;
        EXPECT_EQ(0xEE, buffer.back()) << row.name;
    }
}

// --- supported pages --------------------------------------------------------------------

TEST(SupportedLogPages, Bitmap) {
    // Page code n maps to bit n % 8 of byte n / 8. Code 0x0D = 13 therefore gives byte 1, value
    // 0x20, and code 0x2F = 47 gives byte 5, value 0x80.
    struct Row {
        const char *name;
        Bytes reply;
        std::vector<std::pair<size_t, uint8_t>> bytes; // expected non-zero bitmap bytes
    };
    // Codes 1 to 255 are the longest list the count byte can describe. Code 0 is left out, which
    // is why byte 0 is expected as 0xFE while bytes 1 to 31 are 0xFF.
    Bytes all;
    for (int c = 0; c < 255; ++c)
        all.push_back(uint8_t(c + 1));
    std::vector<std::pair<size_t, uint8_t>> allBytes = {{0, 0xFE}};
    for (size_t i = 1; i < 32; ++i)
        allBytes.push_back({i, 0xFF});
    Bytes truncated = supportedPages({0x10, 0x18, 0x30});
    // Four header bytes and the code 0x10 remain. Parsing has to stop at the real size, so only
    // bit 0 of byte 2 is set and codes 0x18 and 0x30 must not appear.
    truncated.resize(5); // the count says 3, the reply holds one
    const Row rows[] = {
        {"pages 00, 0d, 2f", supportedPages({0x00, 0x0D, 0x2F}), {{0, 0x01}, {1, 0x20}, {5, 0x80}}},
        {"none", supportedPages({}), {}},
        {"codes 1 to 255", supportedPages(all), allBytes},
        {"short reply", truncated, {{2, 0x01}}},
        {"empty reply", Bytes(), {}},
    };
    for (const Row &row : rows) {
        uint8_t bitmap[LOG_PAGE_BITMAP_SIZE];
        std::memset(bitmap, 0, sizeof(bitmap));
        // The size passed is the limit for reading. The empty row passes size 0, so not even the
        // count byte may be read there.
        ReadSupportedLogPages::updateBitmap(row.reply.data(), row.reply.size(), bitmap);
        // The whole bitmap is compared, so a bit set for a page that was not listed also fails the
        // row.
        Bytes expected(LOG_PAGE_BITMAP_SIZE, 0);
        for (const auto &b : row.bytes)
            expected[b.first] = b.second;
        EXPECT_EQ(expected, Bytes(bitmap, bitmap + sizeof(bitmap))) << row.name;
    }
}

// Runs the commands through the real device class, with the node in the fake file system and SG_IO
// answered by the simulated kernel. The device member is constructed before SetUp runs, so the
// node does not exist yet at that moment; it does by the time a test sends its first command.
class LogPagesOverSgIo : public Sim::SimMachineTest {
protected:
    void SetUp() override { ASSERT_TRUE(fs.deviceNode(NODE)); }

    static constexpr const char *NODE = "/dev/sg7";
    ConcreteSCSIDevice device{CommandModTest::sgAddress(NODE)};
};

// Updating adds pages to a bitmap that may already have bits set, and a failed command must leave
// it untouched.
TEST_F(LogPagesOverSgIo, SupportedPagesOnlySetBits) {
    struct Row {
        const char *name;
        bool nvme;
        Sim::ScsiReply reply;
        bool result;
        uint32_t dataInLength;
    };
    Sim::ScsiReply listed, failed;
    // The failed reply carries a page list on purpose. If its data were used despite the status,
    // code 0x3F = 63 would set bit 7 of byte 7 and the comparison would show it.
    listed.data = supportedPages({0x00, 0x0D, 0x2F});
    failed.data = supportedPages({0x3F});
    failed.status = 2;
    failed.sense = Sim::fixedSense(5, 0x24, 0);
    const Row rows[] = {
        {"sas drive", false, listed, true, 260},
        {"nvme drive", true, listed, true, 512},
        {"check condition", false, failed, false, 260},
    };
    for (const Row &row : rows) {
        // The call log is emptied for each row so that the count of one and calls()[0] refer to
        // this row alone.
        kernel.clearCalls();
        kernel.addDevice(NODE).expect(SG_IO, Sim::answerSgIo(row.reply));
        uint8_t bitmap[LOG_PAGE_BITMAP_SIZE];
        std::memset(bitmap, 0, sizeof(bitmap));
        bitmap[0] = 0x02; // set before: stays set
        std::unique_ptr<ScsiCommand> command;
        if (row.nvme)
            command.reset(new ReadNVMESupportedLogPages(bitmap));
        else
            command.reset(new ReadSupportedLogPages(bitmap));
        EXPECT_EQ(row.result, command->execute(device)) << row.name;
        kernel.expectAllConsumed();
        ASSERT_EQ(1u, kernel.calls().size()) << row.name;
        EXPECT_EQ(row.dataInLength, Sim::decodeSgIo(kernel.calls()[0]).dataInLength) << row.name;
        Bytes expected(LOG_PAGE_BITMAP_SIZE, 0);
        expected[0] = 0x02;
        // Page 0 adds bit 0 to the 0x02 that was there before, giving 0x03; overwriting the byte
        // would give 0x01. After a failure only the old 0x02 may remain.
        if (row.result) {
            expected[0] = 0x03;
            expected[1] = 0x20;
            expected[5] = 0x80;
        }
        EXPECT_EQ(expected, Bytes(bitmap, bitmap + sizeof(bitmap))) << row.name;
    }
}

// --- the vendor block ------------------------------------------------------------------------

TEST(VendorBlock, ReadUntilTheSizeIsStable) {
    // The command starts with 1024 bytes, takes the size field of the reply and reads again with
    // that size, until a repeated read states the size that was asked for. The sizes in reads are
    // therefore the full sequence of attempts, including the one that confirms or fails.
    struct Row {
        const char *name;
        std::vector<Reply> replies; // in order; the reads beyond them fail
        bool result;
        std::vector<uint32_t> reads; // the sizes asked for
        uint32_t keptSize;
    };
    // Reply i holds 1024 + 16 * i bytes but states 16 more, so the size does not settle: the reads
    // ask for 1024, 1040, 1056 and so on.
    std::vector<Reply> growing;
    for (uint32_t i = 0; i < 20; ++i)
        growing.push_back(withData(sobBlock(1024 + 16 * i, 0, true, 1024 + 16 * (i + 1))));
    // The first read does not count as a reread, so giving up takes MAX_REREADS + 1 reads. As long
    // as that is no more than the 20 prepared replies, the limit ends the loop and not a failing
    // reply.
    std::vector<uint32_t> growingReads = {1024};
    for (uint32_t i = 0; i < ReadSOB::MAX_REREADS; ++i)
        growingReads.push_back(1024 + 16 * (i + 1));
    // The rejected sizes mark the two limits. A size of 11 does not cover the 12-byte header, and
    // 0x1000000 does not fit the three length bytes of the command block. Both end the command
    // after the first read, without another send.
    const Row rows[] = {
        {"3000 twice",
         {withData(sobBlock(1024, 1, true, 3000)), withData(sobBlock(3000, 1, true, 3000))},
         true,
         {1024, 3000},
         3000},
        {"1024 at once",
         {withData(sobBlock(1024, 0, true, 1024)), withData(sobBlock(1024, 0, true, 1024))},
         true,
         {1024, 1024},
         1024},
        {"without the mark",
         {withData(sobBlock(1024, 0, false, 2000)), withData(sobBlock(2000, 0, false, 2000))},
         true,
         {1024, 2000},
         2000},
        {"size changes once",
         {withData(sobBlock(1024, 0, true, 2048)), withData(sobBlock(2048, 0, true, 4096)),
          withData(sobBlock(4096, 0, true, 4096))},
         true,
         {1024, 2048, 4096},
         4096},
        {"never stable", growing, false, growingReads, 0},
        {"size below the header", {withData(sobBlock(1024, 0, true, 11))}, false, {1024}, 0},
        {"size 0", {withData(sobBlock(1024, 0, true, 0))}, false, {1024}, 0},
        {"size beyond 24 bits", {withData(sobBlock(1024, 0, true, 0x1000000))}, false, {1024}, 0},
        {"first read fails", {logPageCheckCondition()}, false, {1024}, 0},
        {"second read fails",
         {withData(sobBlock(1024, 0, true, 3000)), logPageCheckCondition()},
         false,
         {1024, 3000},
         0},
    };
    for (const Row &row : rows) {
        ScriptedScsiDevice device;
        for (const Reply &r : row.replies)
            device.replies.push_back(r);
        // Takes over once the queued replies are used up, so one read too many fails and also
        // shows in the number of sends.
        device.responder = [](const Sent &) { return logPageCheckCondition(); };
        ReadSOB sob;
        EXPECT_EQ(row.result, sob.execute(device)) << row.name;
        // This must stop the test on a mismatch, since the loop below indexes the sends by the
        // expected count.
        ASSERT_EQ(row.reads.size(), device.sent.size()) << row.name;
        for (size_t i = 0; i < row.reads.size(); ++i) {
            const uint32_t size = row.reads[i];
            // The length sits in bytes 6 to 8, high byte first: 3000 = 0x000BB8 becomes 00 0B B8.
            EXPECT_EQ((Bytes{0x3C, 0x05, 0, 0, 0, 0, uint8_t(size >> 16), uint8_t(size >> 8),
                             uint8_t(size), 0}),
                      device.sent[i].cdb)
                << row.name << " read " << i;
            EXPECT_EQ(size, device.sent[i].dataLength) << row.name << " read " << i;
        }
        // A failure keeps nothing, even if the first read succeeded: the size is 0 and the buffer
        // is null.
        EXPECT_EQ(row.keptSize, sob.getBufferSize()) << row.name;
        EXPECT_EQ(row.result, sob.getBuffer() != nullptr) << row.name;
    }
}

// With the mark present, the leading words of the block are reversed from big-endian to host
// order. Version 2 limits this to the first 1024 bytes, or to the block if it is smaller; without
// the mark nothing changes.
TEST(VendorBlock, Conversion) {
    struct Row {
        const char *name;
        uint32_t size;
        uint32_t version;
        bool mark;
        size_t convertedBytes;
    };
    const Row rows[] = {
        {"version 0 converts everything", 3000, 0, true, 3000},
        {"version 1 converts everything", 4096, 1, true, 4096},
        {"version 2 converts 1024 bytes", 4096, 2, true, 1024},
        {"version 2 of a small block", 600, 2, true, 600},
        {"no mark, no conversion", 4096, 0, false, 0},
        {"odd size: whole words only", 1023, 0, true, 1020},
    };
    for (const Row &row : rows) {
        Bytes block = sobBlock(row.size, row.version, row.mark, row.size);
        // The expectation covers the header too, so the version, the mark and the size field are
        // reversed along with the rest. For 1023 bytes the last word converted starts at 1016, and
        // the three bytes from 1020 on stay as they are.
        Bytes expected = block;
        for (size_t i = 0; i + 4 <= row.convertedBytes; i += 4)
            std::reverse(expected.begin() + i, expected.begin() + i + 4);
        ReadSOB::convertBlock(block.data(), row.size);
        EXPECT_EQ(expected, block) << row.name;
    }

    // Through a read: the kept block holds the converted words.
    ScriptedScsiDevice device;
    // The first reply is 1024 bytes long and announces 4096; the second is the full block and
    // confirms it. Only this second block is kept.
    device.replies.push_back(withData(sobBlock(1024, 2, true, 4096)));
    device.replies.push_back(withData(sobBlock(4096, 2, true, 4096)));
    ReadSOB sob;
    ASSERT_TRUE(sob.execute(device));
    ASSERT_EQ(4096u, sob.getBufferSize());
    // Offsets 8 and 12 lie in the converted part and read correctly in host order. Offset 2048
    // lies beyond the 1024 bytes that version 2 converts and is still big-endian.
    EXPECT_EQ(4096u, hostWord(sob.getBuffer() + 8));
    EXPECT_EQ(0x01020304u + 12, hostWord(sob.getBuffer() + 12));
    EXPECT_EQ(readBigEndian32(sob.getBuffer() + 2048), 0x01020304u + 2048); // not converted

    // A new send releases the block first, also when it then fails.
    device.replies.push_back(logPageCheckCondition());
    EXPECT_FALSE(sob.execute(device));
    EXPECT_EQ(nullptr, sob.getBuffer());
    EXPECT_EQ(0u, sob.getBufferSize());
}

// The same two-step read, this time through SG_IO, where the transfer length of each call decides
// how much of the block arrives.
TEST_F(LogPagesOverSgIo, VendorBlockInTwoReads) {
    Sim::SimDevice &drive = kernel.addDevice(NODE);
    auto responder = [](const Sim::ScsiSent &sent) {
        Sim::ScsiReply reply;
        reply.data = sobBlock(3000, 1, true, 3000);
        // The reply is cut to what the call asked for. The first read thus receives the first 1024
        // bytes of a 3000-byte block, which is enough to learn the full size from its header.
        if (reply.data.size() > sent.dataInLength)
            reply.data.resize(sent.dataInLength);
        return reply;
    };
    // One expectation for each read; a third SG_IO would have no answer prepared, and a missing
    // second one is caught by expectAllConsumed.
    drive.expect(SG_IO, Sim::answerSgIo(responder));
    drive.expect(SG_IO, Sim::answerSgIo(responder));
    ReadSOB sob;
    ASSERT_TRUE(sob.execute(device));
    kernel.expectAllConsumed();
    EXPECT_EQ(1024u, Sim::decodeSgIo(kernel.calls()[0]).dataInLength);
    Sim::ScsiSent second = Sim::decodeSgIo(kernel.calls()[1]);
    EXPECT_EQ((Bytes{0x3C, 0x05, 0, 0, 0, 0, 0x00, 0x0B, 0xB8, 0}), second.cdb);
    EXPECT_EQ(3000u, second.dataInLength);
    ASSERT_EQ(3000u, sob.getBufferSize());
    EXPECT_EQ(3000u, hostWord(sob.getBuffer() + 8));
    // The last whole word starts at 2996, and 2996 + 4 = 3000. Finding it in host order shows that
    // version 1 is converted to the end, past the 1024 bytes at which version 2 stops.
    EXPECT_EQ(0x01020304u + 2996, hostWord(sob.getBuffer() + 2996));
}

// --- host attributes -----------------------------------------------------------------------------

TEST(HostAttributes, ReportedEntries) {
    // The length field counts the bytes after itself: 4 for the generation and 40 for each entry.
    // Length 84 gives (84 - 4) / 40 = 2 entries and 83 gives 1, as a partial entry is dropped.
    // Lengths below 4 must give none and not wrap around in the subtraction, and a huge length is
    // held to the 127 entries that fit the reply.
    struct Row {
        const char *name;
        uint32_t length; // the reply's length field
        size_t entries;  // entries placed in the reply
        size_t expected;
    };
    const Row rows[] = {
        {"length 84: two entries", 84, 3, 2},
        {"length 4: none", 4, 2, 0},
        {"length 0: none", 0, 2, 0},
        {"length 2: none", 2, 2, 0},
        {"length 83: one whole entry", 83, 2, 1},
        {"more than the reply holds", 0xFFFFFFFF, 127, 127},
    };
    for (const Row &row : rows) {
        Bytes reply(ReportHostAttributes::REPLY_SIZE, 0);
        putBigEndian32(reply, 0, row.length);
        putBigEndian32(reply, 4, 0x11223344);
        // The first row places three entries but announces two, which shows that the length field
        // decides and not the data that follows.
        for (size_t i = 0; i < row.entries; ++i) {
            Bytes e = hostAttributeEntry(uint8_t(i + 1), uint8_t(0x80 | i),
                                         "Name" + std::to_string(i), 0xCAFE0000u + uint32_t(i));
            std::copy(e.begin(), e.end(), reply.begin() + 8 + 40 * i);
        }
        HostAttributeList list;
        HostAttributeEntry stale = HostAttributeEntry();
        list.push_back(stale); // cleared by the send
        uint32_t generation = 0;
        ReportHostAttributes report(list, &generation);
        ScriptedScsiDevice device;
        device.replies.push_back(withData(reply));
        EXPECT_TRUE(report.execute(device)) << row.name;
        // The generation is expected in host order in each row, including those whose length field
        // is too small to cover it.
        EXPECT_EQ(0x11223344u, generation) << row.name;
        ASSERT_EQ(row.expected, list.size()) << row.name;
        size_t i = 0;
        for (HostAttributeList::iterator it = list.begin(); it != list.end(); ++it, ++i) {
            EXPECT_EQ(i + 1, size_t(it->type)) << row.name;
            EXPECT_EQ(0x80 | i, size_t(it->flags)) << row.name;
            EXPECT_EQ(0xA0, it->identifier[0]) << row.name;
            EXPECT_EQ(0xA7, it->identifier[7]) << row.name;
            EXPECT_EQ(0, std::memcmp(it->name, ("Name" + std::to_string(i)).c_str(), 5))
                << row.name;
            // The value is looked at as bytes in memory: it keeps the order of the reply, CA FE 00
            // and the index, and is not converted as the generation is.
            uint8_t wire[4];
            std::memcpy(wire, &it->value, 4);
            EXPECT_EQ((Bytes{0xCA, 0xFE, 0x00, uint8_t(i)}), Bytes(wire, wire + 4)) << row.name;
            // The write flag is not taken from the reply and must come out as 0, even though the
            // flags byte of each entry has its high bit set.
            EXPECT_EQ(0, it->writeFlag) << row.name;
        }
    }
}

// A failed report still empties its list or map, so old entries cannot pass for current ones. The
// generation and the flag are written only from a good reply and keep their earlier values of 5
// and 7.
TEST(HostAttributes, FailedReportsClearButLeaveOutputs) {
    ScriptedScsiDevice device;
    device.responder = [](const Sent &) { return logPageCheckCondition(); };

    HostAttributeList attributes;
    attributes.push_back(HostAttributeEntry());
    uint32_t generation = 5;
    ReportHostAttributes report(attributes, &generation);
    EXPECT_FALSE(report.execute(device));
    EXPECT_EQ(0u, attributes.size());
    EXPECT_EQ(5u, generation);

    HostModeMap modes;
    modes[1] = "old";
    ReportHostModes reportModes(modes, &generation);
    EXPECT_FALSE(reportModes.execute(device));
    EXPECT_EQ(0u, modes.size());
    EXPECT_EQ(5u, generation);

    AclList acl;
    acl.push_back(AclEntry());
    uint8_t flag = 7;
    SSP1ReportACL reportAcl(&flag, acl);
    EXPECT_FALSE(reportAcl.execute(device));
    EXPECT_EQ(0u, acl.size());
    EXPECT_EQ(7, flag);
}

TEST(HostAttributes, ReportedModes) {
    Bytes reply(ReportHostModes::REPLY_SIZE, 0);
    putBigEndian32(reply, 4, 9);
    // A mode entry is 20 bytes long: the code at 0 and a name of up to 16 bytes at 4. Entries
    // start after the 8 bytes of length and generation.
    auto entry = [&reply](size_t i, uint8_t code, const std::string &name) {
        reply[8 + 20 * i] = code;
        std::memcpy(&reply[8 + 20 * i + 4], name.data(), std::min<size_t>(name.size(), 16));
    };
    entry(0, 3, "first");
    entry(1, 1, "ABCDEFGHIJKLMNOP"); // 16 bytes without a zero: kept whole
    entry(2, 3, "second");           // the same code again: replaces the name
    entry(3, 2, "");
    struct Row {
        const char *name;
        uint32_t length;
        std::vector<std::pair<uint8_t, std::string>> expected;
    };
    std::vector<std::pair<uint8_t, std::string>> all = {
        {0, ""}, {1, "ABCDEFGHIJKLMNOP"}, {2, ""}, {3, "second"}};
    // The length is 4 + 20 for each entry, so 24 reads the first entry only and code 3 keeps the
    // name "first". With all four entries read, the third one replaces it by "second".
    const Row rows[] = {
        {"four entries", 4 + 80, {{1, "ABCDEFGHIJKLMNOP"}, {2, ""}, {3, "second"}}},
        {"one entry", 4 + 20, {{3, "first"}}},
        {"length below the generation", 3, {}},
        // 129 entries fit; the zero entries beyond the fourth give code 0.
        {"more than the reply holds", 0xFFFFFFFF, all},
    };
    for (const Row &row : rows) {
        // The same reply serves all rows; only its length field changes, so the entries beyond the
        // stated length are present and must be ignored.
        putBigEndian32(reply, 0, row.length);
        HostModeMap modes;
        modes[0x77] = "stale";
        uint32_t generation = 0;
        ReportHostModes report(modes, &generation);
        ScriptedScsiDevice device;
        device.replies.push_back(withData(reply));
        EXPECT_TRUE(report.execute(device)) << row.name;
        EXPECT_EQ(9u, generation) << row.name;
        // The map is copied into a list to compare codes and names at once. The expected rows are
        // in ascending code order, the order in which the map is walked, and the stale code 0x77
        // would show up as an extra element.
        std::vector<std::pair<uint8_t, std::string>> got;
        for (HostModeMap::iterator it = modes.begin(); it != modes.end(); ++it)
            got.push_back({it->first, it->second});
        EXPECT_EQ(row.expected, got) << row.name;
    }
}

// This reply states a number of entries in bytes 2 and 3, high byte first, and not a length in
// bytes. A count of 0xFFFF is held to the 64 entries that fit: (2568 - 8) / 40 = 64.
TEST(HostAttributes, ReportedAcl) {
    struct Row {
        const char *name;
        uint16_t count;
        size_t expected;
    };
    const Row rows[] = {
        {"two entries", 2, 2},
        {"none", 0, 0},
        {"more than the reply holds", 0xFFFF, 64},
    };
    for (const Row &row : rows) {
        Bytes reply(SSP1ReportACL::REPLY_SIZE, 0);
        reply[1] = 0x03; // only bit 0 is the flag
        reply[2] = uint8_t(row.count >> 8);
        reply[3] = uint8_t(row.count);
        // All 64 slots are filled whatever the count says, so a result of two or no entries can
        // only come from the count. The second identifier comes before the first in an entry, and
        // their value ranges, 0x20 to 0x5F and 0x80 to 0xBF, do not overlap, so mixing them up is
        // noticed.
        for (size_t i = 0; i < 64; ++i)
            for (int j = 0; j < 8; ++j) {
                reply[8 + 40 * i + 24 + j] = uint8_t(0x20 + i); // second identifier
                reply[8 + 40 * i + 32 + j] = uint8_t(0x80 + i); // first identifier
            }
        AclList acl;
        uint8_t flag = 0;
        SSP1ReportACL report(&flag, acl);
        ScriptedScsiDevice device;
        device.replies.push_back(withData(reply));
        EXPECT_TRUE(report.execute(device)) << row.name;
        EXPECT_EQ(1, flag) << row.name;
        ASSERT_EQ(row.expected, acl.size()) << row.name;
        size_t i = 0;
        for (AclList::iterator it = acl.begin(); it != acl.end(); ++it, ++i) {
            EXPECT_EQ(Bytes(8, uint8_t(0x80 + i)),
                      Bytes(it->firstIdentifier, it->firstIdentifier + 8))
                << row.name;
            EXPECT_EQ(Bytes(8, uint8_t(0x20 + i)),
                      Bytes(it->secondIdentifier, it->secondIdentifier + 8))
                << row.name;
            EXPECT_EQ(0, it->flag) << row.name;
        }
    }
}

// The parameter list is a 28-byte header followed by 40 bytes for each record. At most 127 records
// are accepted; with 128 the command fails before anything reaches the device.
TEST(HostAttributes, MaintainParameterList) {
    struct Row {
        const char *name;
        size_t records;
        bool sent;
    };
    const Row rows[] = {
        {"no records: the header alone", 0, true},
        {"two records", 2, true},
        {"127 records", 127, true},
        {"128 records are refused", 128, false},
    };
    for (const Row &row : rows) {
        HostAttributeList list;
        for (size_t i = 0; i < row.records; ++i) {
            // The records are given values that must not leave the host: the flags byte and the
            // value are sent as zero, and only the write flag has an effect on the second byte of
            // a record.
            HostAttributeEntry e = HostAttributeEntry();
            e.type = uint8_t(i + 1);
            e.flags = 0x7F;   // not sent
            e.value = 0xFFFF; // not sent
            e.writeFlag = uint8_t(i % 2);
            std::memset(e.identifier, int(0x10 + i), 8);
            std::memset(e.name, 'a' + int(i % 26), 16);
            list.push_back(e);
        }
        // The new key is nine characters long to show that it is cut to eight. The last argument
        // uses four different bytes, so a wrong byte order is visible in the header.
        MaintainHostAttributes maintain(list, "NEWKEY123", 0x01020304);
        maintain.setManagementKey("OLD");
        list.clear(); // the command keeps its own copy
        ScriptedScsiDevice device;
        EXPECT_EQ(row.sent, maintain.execute(device)) << row.name;
        if (!row.sent) {
            EXPECT_TRUE(device.sent.empty()) << row.name;
            CommandBlock block;
            EXPECT_FALSE(maintain.commandBlock(block)) << row.name;
            // Nothing was sent, so there is no entry in the list of sends for the checks below to
            // look at.
            continue;
        }
        ASSERT_EQ(1u, device.sent.size()) << row.name;
        // Two records give 28 + 80 = 108 bytes and 127 give 5108. The same number must appear in
        // bytes 10 to 13 of the command block and as the size of the data sent.
        const uint32_t length = uint32_t(28 + 40 * row.records);
        EXPECT_EQ((Bytes{0x87, 0x19, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(length >> 24),
                         uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length), 0, 0}),
                  device.sent[0].cdb)
            << row.name;
        EXPECT_EQ(2u, device.sent[0].direction) << row.name;
        const Bytes &out = device.sent[0].dataOut;
        ASSERT_EQ(length, out.size()) << row.name;
        // The current key "OLD" fills bytes 4 to 11 and the new key bytes 12 to 19, both padded
        // with zeros, and the number follows at 24 in big-endian order. Unlike the report
        // commands, this one leaves the key bytes of the command block at zero and carries the key
        // here.
        Bytes header = {0,   0,   0,   0,   'O', 'L', 'D', 0, 0, 0, 0, 0, 'N', 'E',
                        'W', 'K', 'E', 'Y', '1', '2', 0,   0, 0, 0, 1, 2, 3,   4};
        EXPECT_EQ(header, Bytes(out.begin(), out.begin() + 28)) << row.name;
        for (size_t i = 0; i < row.records; ++i) {
            Bytes expected(40, 0);
            expected[0] = uint8_t(i + 1);
            // Records with an odd index had the write flag set and are sent with 0x80; the others
            // are sent with 0. The 0x7F put into the flags must not show up in either case.
            expected[1] = (i % 2) ? 0x80 : 0x00;
            std::fill(expected.begin() + 8, expected.begin() + 16, uint8_t(0x10 + i));
            std::fill(expected.begin() + 16, expected.begin() + 32, uint8_t('a' + i % 26));
            EXPECT_EQ(expected, Bytes(out.begin() + 28 + 40 * i, out.begin() + 68 + 40 * i))
                << row.name << " record " << i;
        }
    }
}
