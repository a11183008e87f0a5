/*
 * Checks the commands that report LUNs and read the device identification page, first on a
 * scripted device and then through a concrete transport on a simulated kernel. Small builders make
 * the replies byte by byte, and their length fields may disagree with the data, so that grown,
 * shrunken and cut lists can be described. A test queues replies, runs execute, and compares the
 * command blocks sent, the result and the records collected. LUN reports send twice, the first
 * reply's length setting the size of the second request, so replies have to be queued in that
 * order.
 */
#include "luncmds.h"
#include "transport.h"

#include "COMMANDMOD/scsicmdtestsupport.h"
#include "sim/fakefs.h"
#include "sim/sim_sgio.h"
#include "sim/simkernel.h"
#include "simtest/simmachinetest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <scsi/sg.h>

using CommandModTest::Bytes;
using CommandModTest::Reply;
using CommandModTest::ScriptedScsiDevice;

namespace {

// A LUN list reply: list length, format, then the entries as given.
Bytes lunList(uint32_t listLength, uint8_t format, const Bytes &entries = Bytes()) {
    // The length goes in most significant byte first: lunList(48, 1) starts 00 00 00 30 01 00 00
    // 00. It counts the bytes after this 8-byte header.
    Bytes reply = {uint8_t(listLength >> 24),
                   uint8_t(listLength >> 16),
                   uint8_t(listLength >> 8),
                   uint8_t(listLength),
                   format,
                   0,
                   0,
                   0};
    // The entries are not checked against listLength; tests rely on that to claim more or fewer
    // bytes than they supply.
    reply.insert(reply.end(), entries.begin(), entries.end());
    return reply;
}

// count entries of size bytes, entry i filled with 0x10 * (i + 1) + byte index.
Bytes entries(size_t count, size_t size) {
    // entries(2, 8) gives 10..17 and then 20..27 (hex). With 24-byte entries the values of
    // neighbours overlap, but the first bytes still differ, so a swapped or shifted entry shows in
    // a comparison.
    Bytes out;
    for (size_t i = 0; i < count; ++i)
        for (size_t j = 0; j < size; ++j)
            out.push_back(uint8_t(0x10 * (i + 1) + j));
    return out;
}

// Status 0 is GOOD and 2 is CHECK CONDITION, the value the tests pass for a failed send. The other
// fields of the reply keep their defaults.
Reply replyWith(const Bytes &data, uint8_t scsiStatus = 0) {
    Reply r;
    r.data = data;
    r.scsiStatus = scsiStatus;
    return r;
}

// Copies the raw bytes of each record so that whole lists can be compared at once. The width comes
// from sizeof(it->bytes), so that member has to be an array; a record type of the wrong width then
// fails the comparison as well.
template <typename Iterator> std::vector<Bytes> collect(Iterator begin, Iterator end) {
    std::vector<Bytes> out;
    for (Iterator it = begin; it != end; ++it)
        out.push_back(Bytes(it->bytes, it->bytes + sizeof(it->bytes)));
    return out;
}

// Cuts a byte string into the records a test expects. A partial piece at the end is dropped, and
// size must not be 0, because the loop would then never advance.
std::vector<Bytes> split(const Bytes &bytes, size_t size) {
    std::vector<Bytes> out;
    for (size_t i = 0; i + size <= bytes.size(); i += size)
        out.push_back(Bytes(bytes.begin() + i, bytes.begin() + i + size));
    return out;
}

// Reads bytes 6-9 of the command block, most significant first, so the block needs at least 10
// bytes. The casts come before the shifts because a byte promotes to int, where a top byte of 0x80
// or more shifted by 24 does not fit.
uint32_t allocationLength(const Bytes &cdb) {
    return uint32_t(cdb[6]) << 24 | uint32_t(cdb[7]) << 16 | uint32_t(cdb[8]) << 8 | cdb[9];
}

// An identification descriptor: protocol/code set byte, type byte, designator.
Bytes descriptor(uint8_t byte0, uint8_t byte1, const Bytes &designator) {
    // The designator length takes one byte, so a designator may have at most 255 bytes. With the
    // 16 bytes of NAA the whole descriptor is 20 bytes, with the 4 of VENDOR it is 8.
    Bytes d = {byte0, byte1, 0, uint8_t(designator.size())};
    d.insert(d.end(), designator.begin(), designator.end());
    return d;
}

// A negative pageLength means the true length of the descriptors. Any other value is written as it
// is, which lets a test announce a page longer or shorter than its contents.
Bytes identificationPage(const std::vector<Bytes> &descriptors, int pageLength = -1,
                         uint8_t pageCode = 0x83) {
    Bytes page = {0x00, pageCode, 0x00, 0x00};
    for (const Bytes &d : descriptors)
        page.insert(page.end(), d.begin(), d.end());
    // The page length field is bytes 2-3, most significant byte first.
    const int length = pageLength >= 0 ? pageLength : int(page.size()) - 4;
    // The length leaves out the 4 header bytes: an NAA and a vendor descriptor give 20 + 8 = 28. A
    // length above 255 needs both bytes, as 260 gives 01 04.
    page[2] = uint8_t(length >> 8);
    page[3] = uint8_t(length);
    return page;
}

// The high half of the first byte is 6, the 16-byte form of an NAA name. The tests change that
// half to 5 to get an identifier that the volume command leaves alone.
const Bytes NAA = {0x60, 0x01, 0x43, 0x80, 0x12, 0x34, 0x56, 0x78,
                   0x9A, 0xBC, 0xDE, 0xF0, 0x11, 0x22, 0x33, 0x44};
// Four bytes, which a found volume identifier carries at output offset 16, right after the 16 of
// the NAA name.
const Bytes VENDOR = {0xCA, 0xFE, 0xBA, 0xBE};

// Two upper-case digits for a byte and no separators, the form in which identifierText is
// expected.
std::string hexOf(const Bytes &bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

} // namespace

// --- commands as data -------------------------------------------------------------------

TEST(LunCommands, CommandBlocks) {
    uint8_t output[24];
    // Direction 3 stands in the row without data and 0 in the rows that read a reply.
    struct Row {
        const char *name;
        std::shared_ptr<ScsiCommand> command;
        Bytes cdb;
        uint32_t direction;
        uint32_t length;
    };
    // The LUN reports ask for 8 bytes at first, which is just the list header. The page 0x83
    // requests ask for 0x9D = 157 bytes, and the volume command must send the same block as the
    // plain page command.
    const Row rows[] = {
        {"logical luns",
         std::make_shared<ReportLogicalLuns>(),
         {0xC2, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0},
         0,
         8},
        {"logical luns format 3",
         std::make_shared<ReportLogicalLuns>(3),
         {0xC2, 3, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0},
         0,
         8},
        {"logical luns extended",
         std::make_shared<ReportLogicalLunsEx>(),
         {0xC2, 1, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0},
         0,
         8},
        {"physical luns",
         std::make_shared<ReportPhysicalLunsType2>(),
         {0xC3, 2, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0},
         0,
         8},
        {"bus rescan",
         std::make_shared<CISSScan>(),
         {0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         3,
         0},
        {"page 83", std::make_shared<VPDPage83>(), {0x12, 1, 0x83, 0, 0x9D, 0}, 0, 157},
        {"volume identification",
         std::make_shared<VolumeIdentification>(output),
         {0x12, 1, 0x83, 0, 0x9D, 0},
         0,
         157},
    };
    // Each command is checked twice: once by the block it describes and once by the first block
    // execute sends, so the description and the real send cannot drift apart.
    for (const Row &row : rows) {
        CommandBlock block;
        ASSERT_TRUE(row.command->commandBlock(block)) << row.name;
        EXPECT_EQ(row.cdb, Bytes(block.cdb, block.cdb + block.cdbLength)) << row.name;
        EXPECT_EQ(row.direction, block.direction) << row.name;
        EXPECT_EQ(row.length, block.dataLength) << row.name;

        ScriptedScsiDevice device; // answers good status and no data
        row.command->execute(device);
        // Stops the test before sent[0] is read from an empty list.
        ASSERT_FALSE(device.sent.empty()) << row.name;
        EXPECT_EQ(row.cdb, device.sent[0].cdb) << row.name;
        EXPECT_EQ(row.direction, device.sent[0].direction) << row.name;
        EXPECT_EQ(row.length, device.sent[0].dataLength) << row.name;
        // A buffer goes along exactly when the length is not 0; in this table the bus rescan is
        // the one command without it.
        EXPECT_EQ(row.length != 0, device.sent[0].hasData) << row.name;
    }

    ReportLogicalLuns plain;
    // Four different bytes show the byte order of the allocation length, which the value 8 in the
    // table above cannot do for the upper three.
    CommandBlock second = plain.listBlock(0x01020304, 0);
    EXPECT_EQ((Bytes{0xC2, 0, 0, 0, 0, 0, 1, 2, 3, 4, 0, 0}),
              Bytes(second.cdb, second.cdb + second.cdbLength));
    EXPECT_EQ(0x01020304u, second.dataLength);
}

// --- two-pass LUN reports -----------------------------------------------------------------

TEST(LunReports, TwoPasses) {
    // An empty second reply means that none is queued, for rows in which the command must stop
    // after one send. secondAllocation is compared only where two sends are expected, so the other
    // rows leave it 0.
    struct Row {
        const char *name;
        uint8_t format; // 0 plain, 1 extended (ReportLogicalLunsEx)
        Bytes first, second;
        bool secondFails;
        bool result;
        size_t sends;
        uint32_t secondAllocation;
        std::vector<Bytes> expected;
    };
    const Bytes twoPlain = entries(2, 8);
    const Bytes fivePlain = entries(5, 8);
    const Bytes twoExtended = entries(2, 24);
    const Bytes threeExtended = entries(3, 24);
    // The second request asks for the first list length plus the 8 header bytes: 16 gives 24, 48
    // gives 56, and an empty list still leads to a second send of 8. The entries expected are the
    // whole ones within both the second reply's length and the room asked for: length 20 holds 20
    // / 8 = 2, and a list grown from 16 to 40 still yields 16 / 8 = 2. Adding 8 to 0xFFFFFFF8
    // would wrap to 0 in 32 bits, and that row must end after the first pass.
    const Row rows[] = {
        {"no logical drives", 0, lunList(0, 0), lunList(0, 0), false, true, 2, 8, {}},
        {"two plain entries", 0, lunList(16, 0), lunList(16, 0, twoPlain), false, true, 2, 24,
         split(twoPlain, 8)},
        {"length 20 is two entries", 0, lunList(20, 0), lunList(20, 0, fivePlain), false, true, 2,
         28, split(twoPlain, 8)},
        {"extended 48", 1, lunList(48, 1), lunList(48, 1, twoExtended), false, true, 2, 56,
         split(twoExtended, 24)},
        // The list grew between the passes: only what the buffer holds is read.
        {"list grew", 0, lunList(16, 0), lunList(40, 0, fivePlain), false, true, 2, 24,
         split(twoPlain, 8)},
        {"extended list grew", 1, lunList(24, 1), lunList(72, 1, threeExtended), false, true, 2, 32,
         std::vector<Bytes>(1, Bytes(threeExtended.begin(), threeExtended.begin() + 24))},
        // The list shrank: the second reply's length counts.
        {"list shrank", 1, lunList(72, 1), lunList(24, 1, threeExtended), false, true, 2, 80,
         std::vector<Bytes>(1, Bytes(threeExtended.begin(), threeExtended.begin() + 24))},
        {"other format echoed", 0, lunList(16, 1), Bytes(), false, false, 1, 0, {}},
        {"first pass fails", 0, lunList(16, 0), Bytes(), false, false, 1, 0, {}},
        // The send answers true, and execute judges the second pass's status.
        {"second pass fails", 0, lunList(16, 0), lunList(16, 0, twoPlain), true, false, 2, 24, {}},
        {"absurd list length", 0, lunList(0xFFFFFFF8u, 0), Bytes(), false, false, 1, 0, {}},
    };
    for (const Row &row : rows) {
        // For the extended format both pointers name the same object: execute and the plain list
        // are reached through the base type, the 24-byte entries through the derived one.
        std::shared_ptr<ReportLogicalLuns> command;
        std::shared_ptr<ReportLogicalLunsEx> extended;
        if (row.format == 0) {
            command = std::make_shared<ReportLogicalLuns>();
        } else {
            extended = std::make_shared<ReportLogicalLunsEx>();
            command = extended;
        }
        ScriptedScsiDevice device;
        // The row is recognised by its name, so renaming it in the table would change what this
        // test does.
        bool firstFails = std::string(row.name) == "first pass fails";
        device.replies.push_back(replyWith(row.first, firstFails ? 2 : 0));
        // A reply left in the queue would go unnoticed, so none is added for rows with one send;
        // the count of sends below then proves the early stop.
        if (!row.second.empty())
            device.replies.push_back(replyWith(row.second, row.secondFails ? 2 : 0));

        EXPECT_EQ(row.result, command->execute(device)) << row.name;
        ASSERT_EQ(row.sends, device.sent.size()) << row.name;
        EXPECT_EQ(8u, allocationLength(device.sent[0].cdb)) << row.name;
        if (row.sends > 1) {
            EXPECT_EQ(row.secondAllocation, allocationLength(device.sent[1].cdb)) << row.name;
            // The length in the command block and the size of the buffer handed to the device have
            // to agree, or the device could be told of more room than there is.
            EXPECT_EQ(row.secondAllocation, device.sent[1].dataLength) << row.name;
            EXPECT_EQ(row.format, device.sent[1].cdb[1]) << row.name;
        }
        // After execute the request must hold no pointer to the reply buffer, on failure as well
        // as on success.
        EXPECT_EQ(nullptr, command->request()->data) << row.name;
        if (extended) {
            EXPECT_EQ(row.expected, collect(extended->entriesBegin(), extended->entriesEnd()))
                << row.name;
            // Entries of the extended format must not show up in the plain list too.
            EXPECT_TRUE(collect(command->lunsBegin(), command->lunsEnd()).empty()) << row.name;
        } else {
            EXPECT_EQ(row.expected, collect(command->lunsBegin(), command->lunsEnd())) << row.name;
        }
    }
}

// Running the same report object again adds to its list instead of replacing it, so two runs with
// two entries each leave four. A caller who wants a fresh list needs a new object.
TEST(LunReports, ListsAccumulateOverSends) {
    const Bytes two = entries(2, 24);
    ReportPhysicalLunsType2 physical;
    ScriptedScsiDevice device;
    for (int i = 0; i < 2; ++i) {
        device.replies.push_back(replyWith(lunList(48, 2)));
        device.replies.push_back(replyWith(lunList(48, 2, two)));
    }
    EXPECT_TRUE(physical.execute(device));
    EXPECT_TRUE(physical.execute(device));
    ASSERT_EQ(4u, device.sent.size());
    EXPECT_EQ((Bytes{0xC3, 2, 0, 0, 0, 0, 0, 0, 0, 56, 0, 0}), device.sent[3].cdb);
    const std::vector<Bytes> once = split(two, 24);
    // The same two entries twice, in the order of the sends; duplicates are kept.
    std::vector<Bytes> expected = once;
    expected.insert(expected.end(), once.begin(), once.end());
    EXPECT_EQ(expected, collect(physical.entriesBegin(), physical.entriesEnd()));

    // The physical report's list must be in format 2.
    ReportPhysicalLunsType2 wrongFormat;
    device.replies.push_back(replyWith(lunList(48, 1)));
    EXPECT_FALSE(wrongFormat.execute(device));
    // The device is shared with the runs above, so five sends mean four from before and one here:
    // the wrong format in the first reply stops the second pass.
    EXPECT_EQ(5u, device.sent.size());
    EXPECT_TRUE(collect(wrongFormat.entriesBegin(), wrongFormat.entriesEnd()).empty());

    // An underrun on the second pass still counts as a reply.
    ReportLogicalLuns plain;
    device.replies.push_back(replyWith(lunList(8, 0)));
    // The SCSI status stays good here and the entry is complete; only the command status differs
    // from a plain success.
    Reply underrun = replyWith(lunList(8, 0, entries(1, 8)));
    underrun.commandStatus = 2;
    device.replies.push_back(underrun);
    EXPECT_TRUE(plain.execute(device));
    EXPECT_EQ(split(entries(1, 8), 8), collect(plain.lunsBegin(), plain.lunsEnd()));
}

// --- device identification page ------------------------------------------------------------

TEST(DeviceIdentification, DesignatorsAndVolumeIdentifier) {
    // volumeResult is true in the rows where both an NAA name of form 6 and a vendor identifier
    // are found. texts lists what the plain page command collects from the same reply, whether or
    // not the volume command uses it.
    struct Row {
        const char *name;
        Bytes page;
        std::vector<std::string> texts; // identifier texts of the records
        bool volumeResult;
        Bytes volumeOutput; // output bytes 0-19
    };
    const Bytes zero20(20, 0);
    Bytes naaAndVendor = NAA;
    naaAndVendor.insert(naaAndVendor.end(), VENDOR.begin(), VENDOR.end());
    Bytes naa5 = NAA;
    naa5[0] = 0x50;
    // Differs from NAA in the last byte only, so the output tells which of two valid descriptors
    // was kept.
    Bytes laterNaa = NAA;
    laterNaa[15] = 0x99;
    Bytes laterBoth = laterNaa;
    laterBoth.insert(laterBoth.end(), VENDOR.begin(), VENDOR.end());
    // The vendor bytes are written at their own place even when no NAA name is taken; the first 16
    // bytes then stay as they were.
    Bytes vendorOnly = zero20;
    std::copy(VENDOR.begin(), VENDOR.end(), vendorOnly.begin() + 16);
    const Bytes naaDescriptor = descriptor(0x01, 0x03, NAA);
    const Bytes vendorDescriptor = descriptor(0x02, 0x00, VENDOR);
    // A page of 15 designators, page length 260 (0x0104): the NAA and vendor
    // ones, twelve SCSI name strings of 14 bytes and one of 12. Of the 157
    // bytes read, the first eight descriptors lie inside; the ninth is cut.
    std::vector<Bytes> many = {naaDescriptor, vendorDescriptor};
    // The sizes add up to 20 + 8 + 12 * 18 + 16 = 260. After the 4-byte header the ninth
    // descriptor starts at offset 4 + 28 + 6 * 18 = 140 and needs 18 bytes, one more than the 157
    // read.
    for (uint8_t i = 0; i < 13; ++i)
        many.push_back(descriptor(0x03, 0x08, Bytes(i < 12 ? 14 : 12, uint8_t('A' + i))));
    const Bytes longPage = identificationPage(many);
    // Two identifiers and the first six name strings, which makes the eight descriptors that fit.
    std::vector<std::string> longPageTexts = {hexOf(NAA), hexOf(VENDOR)};
    for (uint8_t i = 0; i < 6; ++i)
        longPageTexts.push_back(hexOf(Bytes(14, uint8_t('A' + i))));

    // Some rows list records and still expect no volume identifier: with page length 20 the NAA
    // record is listed, but the output stays zero. In the row with page length 30 the two vendor
    // descriptors take 16 bytes, and the NAA one would end at 36.
    const Row rows[] = {
        {"page length 28",
         identificationPage({naaDescriptor, vendorDescriptor}),
         {hexOf(NAA), hexOf(VENDOR)},
         true,
         naaAndVendor},
        {"page length 20", identificationPage({naaDescriptor}), {hexOf(NAA)}, false, zero20},
        {"naa 5 is not taken",
         identificationPage({descriptor(0x01, 0x03, naa5), vendorDescriptor}),
         {hexOf(naa5), hexOf(VENDOR)},
         false,
         vendorOnly},
        {"later descriptor wins",
         identificationPage({naaDescriptor, descriptor(0x01, 0x03, laterNaa), vendorDescriptor}),
         {hexOf(NAA), hexOf(laterNaa), hexOf(VENDOR)},
         true,
         laterBoth},
        {"other page",
         identificationPage({naaDescriptor, vendorDescriptor}, -1, 0x80),
         {},
         false,
         zero20},
        {"page length 7",
         identificationPage({descriptor(0x01, 0x00, {1, 2, 3})}),
         {},
         false,
         zero20},
        // A descriptor that runs past the page length ends the walk.
        {"descriptor past the page",
         identificationPage({vendorDescriptor, vendorDescriptor, naaDescriptor}, 30),
         {hexOf(VENDOR), hexOf(VENDOR)},
         false,
         vendorOnly},
        // A page length beyond the 157 bytes read is cut at the buffer.
        {"page length 255, zero tail",
         identificationPage({naaDescriptor, vendorDescriptor}, 255),
         {hexOf(NAA), hexOf(VENDOR), ""},
         true,
         naaAndVendor},
        {"page length 65535, zero tail",
         identificationPage({naaDescriptor, vendorDescriptor}, 0xFFFF),
         {hexOf(NAA), hexOf(VENDOR), ""},
         true,
         naaAndVendor},
        // The page length is 16 bits: 0x0104 is 260, not 4.
        {"page length 0x0104", longPage, longPageTexts, true, naaAndVendor},
        // Low byte 0: read as 256, not as an empty page.
        {"page length 0x0100, zero tail",
         identificationPage({naaDescriptor, vendorDescriptor}, 0x0100),
         {hexOf(NAA), hexOf(VENDOR), ""},
         true,
         naaAndVendor},
    };
    for (const Row &row : rows) {
        Bytes reply = row.page;
        // Brings the reply to the 157 bytes the command asks for: short pages get a zero tail, and
        // the long page of 264 bytes is cut.
        reply.resize(157, 0);

        VPDPage83 page83;
        ScriptedScsiDevice device;
        device.replies.push_back(replyWith(reply));
        // The result tells of the send and not of the contents, so it is true even for a different
        // page code or a page without records.
        EXPECT_TRUE(page83.execute(device)) << row.name;
        std::vector<std::string> texts;
        for (VPDPage83::DesignatorList::iterator it = page83.designatorsBegin();
             it != page83.designatorsEnd(); ++it) {
            texts.push_back(it->identifierText);
            EXPECT_EQ(it->designatorLength, it->identifier.size()) << row.name;
        }
        // A zero-filled tail reads as empty descriptors up to the end of the buffer.
        if (std::string(row.name).find("zero tail") != std::string::npos) {
            // The expected texts hold the two real identifiers and one empty text for the zeros.
            // The minimum is asserted first because resize would otherwise add empty texts and
            // hide a missing record.
            ASSERT_GE(texts.size(), 3u) << row.name;
            texts.resize(3);
        }
        EXPECT_EQ(row.texts, texts) << row.name;

        uint8_t output[24];
        // The volume command leaves untouched what it does not find, so the output has to start
        // from known bytes for the comparison below to mean anything.
        std::memset(output, 0, sizeof(output));
        VolumeIdentification volume(output);
        device.replies.push_back(replyWith(reply));
        EXPECT_EQ(row.volumeResult, volume.execute(device)) << row.name;
        EXPECT_EQ(row.volumeOutput, Bytes(output, output + 20)) << row.name;
    }
}

TEST(DeviceIdentification, DesignatorFieldsAndFailedSends) {
    // 0x61 is protocol 6 and code set 1. 0xA3 is 1010 0011 in bits: protocol valid, association 2,
    // type 3. In the second descriptor 0x14 is 0001 0100: protocol not valid, association 1, type
    // 4.
    Bytes reply = identificationPage(
        {descriptor(0x61, 0xA3, NAA), descriptor(0x52, 0x14, {0x00, 0x01, 0x02, 0x03})});
    reply.resize(157, 0);
    VPDPage83 page83;
    ASSERT_TRUE(page83.parseReply(reply.data(), uint32_t(reply.size())));
    std::vector<VPDPage83::Designator> records;
    for (VPDPage83::DesignatorList::iterator it = page83.designatorsBegin();
         it != page83.designatorsEnd(); ++it)
        records.push_back(*it);
    // The page length of 28 ends the walk after two records; the zero padding behind it adds none.
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ(1u, records[0].codeSet);
    EXPECT_EQ(6u, records[0].protocolIdentifier);
    EXPECT_EQ(3u, records[0].designatorType);
    EXPECT_EQ(2u, records[0].association);
    EXPECT_EQ(1u, records[0].protocolIdentifierValid);
    EXPECT_EQ(16u, records[0].designatorLength);
    // identifier keeps the raw bytes, while identifierText is their hexadecimal form.
    EXPECT_EQ(std::string(NAA.begin(), NAA.end()), records[0].identifier);
    EXPECT_EQ("60014380123456789ABCDEF011223344", records[0].identifierText);
    EXPECT_EQ(2u, records[1].codeSet);
    EXPECT_EQ(5u, records[1].protocolIdentifier);
    EXPECT_EQ(4u, records[1].designatorType);
    EXPECT_EQ(1u, records[1].association);
    EXPECT_EQ(0u, records[1].protocolIdentifierValid);
    EXPECT_EQ("00010203", records[1].identifierText);

    // A failed send empties the list; the volume keeps what its output held.
    ScriptedScsiDevice device;
    // The reply carries a good page along with the failed status, so the empty list shows that
    // data from a failed send is not used.
    device.replies.push_back(replyWith(reply, 2));
    EXPECT_FALSE(page83.execute(device));
    EXPECT_EQ(page83.designatorsBegin(), page83.designatorsEnd());

    uint8_t output[24];
    std::memset(output, 0, sizeof(output));
    // One byte that is not zero is enough for the output to count as already holding an
    // identifier.
    output[3] = 1;
    VolumeIdentification volume(output);
    Reply busy;
    busy.lowLevelStatus = 16;
    device.replies.push_back(busy);
    EXPECT_FALSE(volume.execute(device)); // not delivered: execute fails whatever the output
    device.replies.push_back(replyWith(Bytes(157, 0)));
    EXPECT_TRUE(volume.execute(device)); // nothing found, but the output held an identifier
    EXPECT_EQ(1, output[3]);
}

// --- through a concrete transport and the simulated kernel -----------------------------------

class LunCommandsOverSgIo : public Sim::SimMachineTest {
protected:
    // An assertion that fails in SetUp keeps the test body from running, so no test works without
    // its device node.
    void SetUp() override { ASSERT_TRUE(fs.deviceNode(NODE)); }

    static constexpr const char *NODE = "/dev/sg3";
    // Built together with the fixture, before SetUp adds the node, so no node is there yet while
    // it is constructed.
    ConcreteSCSIDevice device{CommandModTest::sgAddress(NODE)};
};

TEST_F(LunCommandsOverSgIo, ExtendedLogicalLunsInTwoPasses) {
    // The device answers each pass by its allocation length, and its list
    // grows from two to three entries between the passes.
    int pass = 0;
    const Bytes three = entries(3, 24);
    Sim::SimDevice &sg = kernel.addDevice(NODE);
    // Captures by reference, so both expectations below advance the same pass counter even though
    // each is given the responder separately.
    auto responder = [&](const Sim::ScsiSent &sent) {
        Sim::ScsiReply reply;
        ++pass;
        reply.data = pass == 1 ? lunList(48, 1) : lunList(72, 1, three);
        // Acts like a device that honours the allocation length: the second reply is 8 + 72 = 80
        // bytes and is cut to 56, which leaves 48 bytes of entries.
        if (reply.data.size() > sent.dataInLength)
            reply.data.resize(sent.dataInLength);
        return reply;
    };
    // One expectation for each pass; expectAllConsumed later fails if the command stops after the
    // first.
    sg.expect(SG_IO, Sim::answerSgIo(responder));
    sg.expect(SG_IO, Sim::answerSgIo(responder));

    ReportLogicalLunsEx luns;
    EXPECT_TRUE(luns.execute(device));
    kernel.expectAllConsumed();
    ASSERT_EQ(2u, kernel.calls().size());
    Sim::ScsiSent first = Sim::decodeSgIo(kernel.calls()[0]);
    Sim::ScsiSent second = Sim::decodeSgIo(kernel.calls()[1]);
    EXPECT_EQ((Bytes{0xC2, 1, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0}), first.cdb);
    EXPECT_EQ(8u, first.dataInLength);
    EXPECT_EQ((Bytes{0xC2, 1, 0, 0, 0, 0, 0, 0, 0, 56, 0, 0}), second.cdb);
    EXPECT_EQ(56u, second.dataInLength);
    // Two of the three entries, since 48 / 24 = 2, although the reply's header speaks of 72 bytes.
    EXPECT_EQ(split(Bytes(three.begin(), three.begin() + 48), 24),
              collect(luns.entriesBegin(), luns.entriesEnd()));
}

TEST_F(LunCommandsOverSgIo, VolumeIdentifier) {
    Sim::ScsiReply reply;
    reply.data = identificationPage({descriptor(0x01, 0x03, NAA), descriptor(0x02, 0x00, VENDOR)});
    kernel.addDevice(NODE).expect(SG_IO, Sim::answerSgIo(reply));
    uint8_t output[24];
    // The first 20 bytes start as zero, meaning no identifier yet. The last four keep 0xEE as a
    // guard that shows any write past the identifier.
    std::memset(output, 0xEE, sizeof(output));
    std::memset(output, 0, 20);
    VolumeIdentification volume(output);
    EXPECT_TRUE(volume.execute(device));
    kernel.expectAllConsumed();
    EXPECT_EQ(NAA, Bytes(output, output + 16));
    EXPECT_EQ(VENDOR, Bytes(output + 16, output + 20));
    EXPECT_EQ(Bytes(4, 0xEE), Bytes(output + 20, output + 24)); // never written
    Sim::ScsiSent sent = Sim::decodeSgIo(kernel.calls()[0]);
    EXPECT_EQ((Bytes{0x12, 1, 0x83, 0, 0x9D, 0}), sent.cdb);
    EXPECT_EQ(157u, sent.dataInLength);
}
