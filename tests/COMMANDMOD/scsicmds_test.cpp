#include "scsicmds.h"
#include "transport.h"

#include "COMMANDMOD/scsicmdtestsupport.h"
#include "sim/fakefs.h"
#include "sim/sim_sgio.h"
#include "sim/simkernel.h"
#include "simtest/simmachinetest.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <scsi/sg.h>

using CommandModTest::Bytes;
using CommandModTest::Reply;
using CommandModTest::ScriptedScsiDevice;
using CommandModTest::Sent;

namespace {

const std::string SCSI_SUCCESS = "ATTR_VALUE_STATUS_SUCCESS";
const std::string SCSI_FAILURE = "ATTR_VALUE_STATUS_FAILURE";
const std::string SCSI_COMMUNICATION = "ATTR_VALUE_STATUS_COMMUNICATION_ERROR";

Bytes fixedSense(uint8_t key, uint8_t asc, uint8_t ascq) {
    Bytes s(18, 0);
    s[0] = 0x70;
    s[2] = key;
    s[7] = 10;
    s[12] = asc;
    s[13] = ascq;
    return s;
}

Bytes descriptorSense(uint8_t key, uint8_t asc, uint8_t ascq, const Bytes &descriptors) {
    Bytes s = {0x72, key, asc, ascq, 0, 0, 0, uint8_t(descriptors.size())};
    s.insert(s.end(), descriptors.begin(), descriptors.end());
    return s;
}

// An ATA PASS-THROUGH whose task file is an IDENTIFY DEVICE.
class IdentifyPassThrough : public SCSIATAPassThrough {
public:
    IdentifyPassThrough(uint8_t *buffer, uint8_t *sense, uint16_t senseLength)
        : SCSIATAPassThrough(buffer, 512, sense, senseLength) {}
    void buildTaskFile(uint8_t *cdb,
                       Interface::SysMod::Command::SCSIRequest &request) const override {
        cdb[1] = 0x08;  // PIO data-in
        cdb[2] = 0x0E;  // transfer from the device, in blocks, length in the count
        cdb[6] = 0x01;  // count
        cdb[14] = 0xEC; // IDENTIFY DEVICE
        request.direction = 0;
    }
};

uint8_t g_buffer[16384];
uint8_t g_sense[64];

} // namespace

// --- commands as data -----------------------------------------------------------------

TEST(StandardCommands, CommandBlocksAndTheirSends) {
    struct Row {
        const char *name;
        std::shared_ptr<ScsiCommand> command;
        Bytes cdb;
        uint32_t direction;
        uint32_t length;
        bool callerBuffer; // the data pointer is the caller's buffer
    };
    uint8_t *b = g_buffer;
    const Row rows[] = {
        {"inquiry 96",
         std::make_shared<SCSIIdentify>(b, 96),
         {0x12, 0, 0, 0, 0x60, 0},
         0,
         96,
         true},
        // The allocation length takes both bytes of the field.
        {"inquiry 300",
         std::make_shared<SCSIIdentify>(b, 300),
         {0x12, 0, 0, 0x01, 0x2C, 0},
         0,
         300,
         true},
        {"inquiry 70000",
         std::make_shared<SCSIIdentify>(b, 70000),
         {0x12, 0, 0, 0xFF, 0xFF, 0},
         0,
         65535,
         true},
        {"standard inquiry",
         std::make_shared<ReportStandardInquiry>(b),
         {0x12, 0, 0, 0, 0x5F, 0},
         0,
         95,
         true},
        {"vpd 00",
         std::make_shared<SCSIReadVPDPage>(b, 96, 0x00),
         {0x12, 1, 0, 0, 0x60, 0},
         0,
         96,
         true},
        {"vpd b1 300",
         std::make_shared<SCSIReadVPDPage>(b, 300, 0xB1),
         {0x12, 1, 0xB1, 0x01, 0x2C, 0},
         0,
         300,
         true},
        {"vpd 80", std::make_shared<VPDPage80>(b), {0x12, 1, 0x80, 0, 0xFF, 0}, 0, 255, true},
        {"vpd 86", std::make_shared<VPDPage86>(b), {0x12, 1, 0x86, 0, 0x40, 0}, 0, 64, true},
        {"vpd d0", std::make_shared<VPDPageD0>(b), {0x12, 1, 0xD0, 0, 0x3C, 0}, 0, 60, true},
        {"capacity 10",
         std::make_shared<SCSIReadCapacity10>(0x01020304, b),
         {0x25, 0, 1, 2, 3, 4, 0, 0, 0, 0},
         0,
         8,
         true},
        {"capacity 16",
         std::make_shared<SCSIReadCapacity16>(0x0102030405060708ull, b),
         {0x9E, 0x10, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0x20, 0, 0},
         0,
         32,
         true},
        {"read 10",
         std::make_shared<SCSIRead10>(0x11223344, b, 4096, 512),
         {0x28, 0, 0x11, 0x22, 0x33, 0x44, 0, 0, 8, 0},
         0,
         4096,
         true},
        // Only the whole blocks the CDB asks for are offered.
        {"read 10 partial block",
         std::make_shared<SCSIRead10>(7, b, 1000, 512),
         {0x28, 0, 0, 0, 0, 7, 0, 0, 1, 0},
         0,
         512,
         true},
        {"write 10",
         std::make_shared<SCSIWrite10>(5, b, 4096),
         {0x2A, 0, 0, 0, 0, 5, 0, 0, 8, 0},
         2,
         4096,
         true},
        {"write 10 of 1000",
         std::make_shared<SCSIWrite10>(5, b, 1000),
         {0x2A, 0, 0, 0, 0, 5, 0, 0, 1, 0},
         2,
         512,
         true},
        {"read 16",
         std::make_shared<SCSIRead16>(0x0A0B0C0D0E0F1011ull, b, 8192, 4096),
         {0x88, 0, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0, 0, 0, 2, 0, 0},
         0,
         8192,
         true},
        {"write 16",
         std::make_shared<SCSIWrite16>(0x100000000ull, b, 1024, 512),
         {0x8A, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0},
         2,
         1024,
         true},
        {"mode sense page 8",
         std::make_shared<SCSIModeSense>(b, 0x200, 0x08, 0),
         {0x5A, 0x08, 0x08, 0, 0, 0, 0, 0x02, 0x00, 0},
         0,
         512,
         true},
        {"mode sense beyond 16 bits",
         std::make_shared<SCSIModeSense>(b, 0x12345, 0x48, 1),
         {0x5A, 0x08, 0x48, 1, 0, 0, 0, 0xFF, 0xFF, 0},
         0,
         65535,
         true},
        {"mode sense all pages",
         std::make_shared<ModeSense10>(),
         {0x5A, 0, 0x3F, 0, 0, 0, 0, 0xFC, 0x00, 0},
         0,
         64512,
         false},
        {"mode select 10",
         std::make_shared<SCSIModeSelect>(b, 24, 1, 1),
         {0x55, 0x11, 0, 0, 0, 0, 0, 0, 0x18, 0},
         2,
         24,
         true},
        {"mode select 10 no save",
         std::make_shared<SCSIModeSelect>(b, 24, 1, 0),
         {0x55, 0x10, 0, 0, 0, 0, 0, 0, 0x18, 0},
         2,
         24,
         true},
        {"mode select 6",
         std::make_shared<ModeSelect6>(b, 12),
         {0x15, 0, 0, 0, 12, 0},
         2,
         12,
         true},
        {"log select page 0",
         std::make_shared<SCSILogSelect>(b, 16, 0, 0, 1, 1, 3),
         {0x4C, 0x03, 0xC0, 0, 0, 0, 0, 0, 0x10, 0},
         2,
         16,
         true},
        // A page other than 0 asks for no parameter list, and none is offered.
        {"log select page 0d",
         std::make_shared<SCSILogSelect>(b, 16, 0x0D, 0, 0, 0, 1),
         {0x4C, 0, 0x4D, 0, 0, 0, 0, 0, 0, 0},
         5,
         0,
         false},
        {"log select subpage",
         std::make_shared<SCSILogSelect>(b, 16, 0, 2, 1, 0, 0),
         {0x4C, 0x02, 0, 2, 0, 0, 0, 0, 0, 0},
         5,
         0,
         false},
        {"request sense",
         std::make_shared<SCSIRequestSense>(b, 18),
         {0x03, 0, 0, 0, 18, 0},
         0,
         18,
         true},
        {"request sense 300",
         std::make_shared<SCSIRequestSense>(b, 300),
         {0x03, 0, 0, 0, 0xFF, 0},
         0,
         255,
         true},
        {"test unit ready", std::make_shared<TestUnitReady>(), {0, 0, 0, 0, 0, 0}, 5, 0, false},
        {"sanitize crypto",
         std::make_shared<SCSISanitize>(b, 64, 3, 0),
         {0x48, 0x83, 0, 0, 0, 0, 0, 0, 0, 0},
         5,
         0,
         false},
        {"sanitize block exit",
         std::make_shared<SCSISanitize>(b, 64, 2, 1),
         {0x48, 0xA2, 0, 0, 0, 0, 0, 0, 0, 0},
         5,
         0,
         false},
        {"sanitize exit failure",
         std::make_shared<SCSISanitize>(b, 64, 0x1F, 0),
         {0x48, 0x9F, 0, 0, 0, 0, 0, 0, 0, 0},
         5,
         0,
         false},
        {"sanitize overwrite",
         std::make_shared<SCSISanitize>(b, 64, 1, 3),
         {0x48, 0xA1, 0, 0, 0, 0, 0, 0, 8, 0},
         2,
         8,
         false},
        {"supported op codes",
         std::make_shared<SCSIReportSupportedOpCodes>(b, 512, 0x48, 3, 0x0A),
         {0xA3, 0x0C, 0x02, 0x48, 0, 3, 0, 0, 0x02, 0x00, 0, 0},
         0,
         512,
         true},
        {"ata pass-through",
         std::make_shared<IdentifyPassThrough>(b, nullptr, 0),
         {0x85, 0x08, 0x0E, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0xEC, 0},
         0,
         512,
         true},
    };
    for (const Row &row : rows) {
        CommandBlock block;
        ASSERT_TRUE(row.command->commandBlock(block)) << row.name;
        EXPECT_EQ(row.cdb, Bytes(block.cdb, block.cdb + block.cdbLength)) << row.name;
        EXPECT_EQ(row.direction, block.direction) << row.name;
        EXPECT_EQ(row.length, block.dataLength) << row.name;
        if (row.callerBuffer) {
            EXPECT_EQ(g_buffer, block.data) << row.name;
        }
        for (size_t i = block.cdbLength; i < sizeof(block.cdb); ++i)
            EXPECT_EQ(0, block.cdb[i]) << row.name << " byte " << i;

        // The send offers exactly that block. The device answers every
        // command with a reply that is also a valid mode sense reply.
        ScriptedScsiDevice device;
        device.responder = [](const Sent &) {
            Reply r;
            r.data = {0x00, 0x0A, 0, 0, 0, 0, 0, 0, 0x01, 0x02, 0, 0};
            return r;
        };
        EXPECT_TRUE(row.command->execute(device)) << row.name;
        ASSERT_EQ(1u, device.sent.size()) << row.name;
        EXPECT_EQ(row.cdb, device.sent[0].cdb) << row.name;
        EXPECT_EQ(row.direction, device.sent[0].direction) << row.name;
        EXPECT_EQ(row.length, device.sent[0].dataLength) << row.name;
        EXPECT_EQ(row.length != 0, device.sent[0].hasData) << row.name;
        EXPECT_EQ(nullptr, row.command->request()->cdb) << row.name; // not left dangling
    }
}

TEST(StandardCommands, TransfersThatCannotBeBuiltAreNotSent) {
    struct Row {
        const char *name;
        std::shared_ptr<ScsiCommand> command;
    };
    const Row rows[] = {
        {"read 10 block size 0", std::make_shared<SCSIRead10>(0, g_buffer, 4096, 0)},
        {"read 16 block size 0", std::make_shared<SCSIRead16>(0, g_buffer, 4096, 0)},
        {"write 16 block size 0", std::make_shared<SCSIWrite16>(0, g_buffer, 4096, 0)},
        {"read 10 of 65536 blocks", std::make_shared<SCSIRead10>(0, g_buffer, 0x2000000u, 512)},
        {"write 10 of 65536 blocks", std::make_shared<SCSIWrite10>(0, g_buffer, 0x2000000u)},
    };
    for (const Row &row : rows) {
        CommandBlock block;
        EXPECT_FALSE(row.command->commandBlock(block)) << row.name;
        ScriptedScsiDevice device;
        EXPECT_FALSE(row.command->execute(device)) << row.name;
        EXPECT_TRUE(device.sent.empty()) << row.name;
        EXPECT_TRUE(row.command->isDelivered()) << row.name;
        EXPECT_EQ(0u, row.command->getLowLevelStatus()) << row.name;
    }
}

TEST(StandardCommands, CacheFlagsOfRequestSenseAndSupportedOpCodes) {
    uint8_t buffer[512];
    struct Row {
        const char *name;
        std::shared_ptr<ScsiCommand> command;
        bool skip;
    };
    const Row rows[] = {
        {"request sense", std::make_shared<SCSIRequestSense>(buffer, 18), true},
        {"supported op codes",
         std::make_shared<SCSIReportSupportedOpCodes>(buffer, 512, 0x48, 1, 2), true},
        {"inquiry", std::make_shared<SCSIIdentify>(buffer, 96), false},
    };
    for (const Row &row : rows) {
        ScriptedScsiDevice device;
        EXPECT_TRUE(row.command->execute(device)) << row.name;
        ASSERT_EQ(1u, device.sent.size()) << row.name;
        EXPECT_EQ(row.skip, device.sent[0].skipCacheLookup) << row.name;
        EXPECT_EQ(row.skip, device.sent[0].skipCacheStore) << row.name;
        EXPECT_EQ(row.skip, row.command->skipCacheLookup()) << row.name;
        EXPECT_EQ(row.skip, row.command->skipCacheStore()) << row.name;
    }
}

TEST(StandardCommands, SanitizeOverwriteSendsItsOwnList) {
    uint8_t buffer[4] = {0xAA, 0xBB, 0xCC, 0xDD};
    SCSISanitize overwrite(buffer, sizeof(buffer), SCSISanitize::OVERWRITE, 0);
    ScriptedScsiDevice device;
    EXPECT_TRUE(overwrite.execute(device));
    ASSERT_EQ(1u, device.sent.size());
    EXPECT_EQ((Bytes{0x01, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00}), device.sent[0].dataOut);
    EXPECT_EQ(nullptr, overwrite.request()->data); // the list lived on the send's stack

    SCSISanitize exit(buffer, sizeof(buffer), SCSISanitize::EXIT_FAILURE_MODE, 0);
    EXPECT_TRUE(exit.execute(device));
    EXPECT_FALSE(device.sent[1].hasData);
    EXPECT_EQ(5u, device.sent[1].direction);
}

TEST(StandardCommands, ReadCapacityRepliesInHostOrder) {
    uint8_t reply10[8];
    ScriptedScsiDevice device;
    Reply good;
    good.data = {0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x02, 0x00};
    device.replies.push_back(good);
    SCSIReadCapacity10 capacity10(0, reply10);
    ASSERT_TRUE(capacity10.execute(device));
    uint32_t lastBlock = 0, blockLength = 0;
    std::memcpy(&lastBlock, reply10, 4);
    std::memcpy(&blockLength, reply10 + 4, 4);
    EXPECT_EQ(0x1000u, lastBlock);
    EXPECT_EQ(512u, blockLength);

    uint8_t reply16[32];
    Reply good16;
    good16.data = Bytes(32, 0x5A);
    const uint8_t head[12] = {0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0x10, 0};
    std::copy(head, head + 12, good16.data.begin());
    device.replies.push_back(good16);
    SCSIReadCapacity16 capacity16(0, reply16);
    ASSERT_TRUE(capacity16.execute(device));
    uint64_t last64 = 0;
    std::memcpy(&last64, reply16, 8);
    std::memcpy(&blockLength, reply16 + 8, 4);
    EXPECT_EQ(0x100000002ull, last64);
    EXPECT_EQ(4096u, blockLength);
    EXPECT_EQ(0x5A, reply16[12]); // the rest is left as received

    // A failed reply is not converted.
    uint8_t failed[8] = {0, 0, 0, 1, 0, 0, 2, 0};
    Reply check;
    check.scsiStatus = 2;
    check.data = Bytes(failed, failed + 8);
    device.replies.push_back(check);
    SCSIReadCapacity10 notConverted(0, failed);
    EXPECT_FALSE(notConverted.execute(device));
    EXPECT_EQ((Bytes{0, 0, 0, 1, 0, 0, 2, 0}), Bytes(failed, failed + 8));
}

// --- execution -------------------------------------------------------------------------

TEST(ScsiCommandExecution, SuccessRulesAndStatusFields) {
    struct Row {
        const char *name;
        Reply reply;
        bool result;
        bool delivered;
        uint32_t lowLevel;
        uint16_t commandStatus;
        uint8_t scsiStatus, key, asc, ascq;
        uint16_t keySpecific;
        std::string text;
    };
    auto reply = [](bool result, uint32_t lowLevel, uint16_t commandStatus, uint8_t scsiStatus,
                    const Bytes &sense) {
        Reply r;
        r.result = result;
        r.lowLevelStatus = lowLevel;
        r.commandStatus = commandStatus;
        r.scsiStatus = scsiStatus;
        r.sense = sense;
        return r;
    };
    Bytes validFixed = fixedSense(3, 0x11, 0x01);
    validFixed[0] = 0xF0; // VALID bit set
    Bytes withKeySpecific = fixedSense(5, 0x24, 0x00);
    withKeySpecific[15] = 0x80;
    withKeySpecific[16] = 0x12;
    withKeySpecific[17] = 0x34;
    const Bytes sksFirst = descriptorSense(5, 0x26, 0x00, {0x02, 0x06, 0, 0, 0x80, 0x00, 0x40, 0});
    const Bytes sksSecond =
        descriptorSense(5, 0x26, 0x00, {0x00, 0x0A, 0x80, 0,    1, 2, 3,    4, 5,    6,
                                        7,    8,    0x02, 0x06, 0, 0, 0x80, 0, 0x40, 0});
    Reply shortSense = reply(true, 0, 0, 2, fixedSense(5, 0x24, 0));
    shortSense.overrideSenseLength = true;
    shortSense.senseLength = 1;
    Reply truncated = reply(true, 0, 0, 2, fixedSense(4, 0x44, 0));
    truncated.overrideSenseLength = true;
    truncated.senseLength = 10; // key present, ASC beyond the reported length
    Reply longSense = reply(true, 0, 0, 2, withKeySpecific);
    longSense.overrideSenseLength = true;
    longSense.senseLength = 4096; // longer than the lent buffer: read within it

    const Row rows[] = {
        {"good", reply(true, 0, 0, 0, {}), true, true, 0, 0, 0, 0, 0, 0, 0, SCSI_SUCCESS},
        {"underrun", reply(true, 0, 2, 0, {}), true, true, 0, 2, 0, 0, 0, 0, 0, SCSI_SUCCESS},
        {"overrun with check condition", reply(false, 0, 3, 2, fixedSense(5, 0x24, 0)), true, true,
         0, 3, 2, 5, 0x24, 0, 0, SCSI_SUCCESS},
        {"check condition", reply(true, 0, 0, 2, fixedSense(5, 0x24, 0)), false, true, 0, 0, 2, 5,
         0x24, 0, 0, SCSI_FAILURE},
        {"send false, good status", reply(false, 0, 0, 0, fixedSense(5, 0x24, 0)), false, true, 0,
         0, 0, 0, 0, 0, 0, SCSI_SUCCESS},
        {"busy", reply(false, 16, 0, 0, {}), false, false, 16, 0, 0, 0, 0, 0, 0,
         SCSI_COMMUNICATION},
        {"i/o error", reply(false, 5, 0, 0, {}), false, false, 5, 0, 0, 0, 0, 0, 0,
         SCSI_COMMUNICATION},
        {"invalid command", reply(true, 0, 4, 0, {}), false, true, 0, 4, 0, 0, 0, 0, 0,
         SCSI_FAILURE},
        {"target status", reply(true, 0, 1, 2, fixedSense(3, 0x11, 0)), false, true, 0, 1, 2, 3,
         0x11, 0, 0, SCSI_FAILURE},
        {"fixed with valid bit", reply(true, 0, 0, 2, validFixed), false, true, 0, 0, 2, 3, 0x11, 1,
         0, SCSI_FAILURE},
        {"fixed with key specific", reply(true, 0, 0, 2, withKeySpecific), false, true, 0, 0, 2, 5,
         0x24, 0, 0x1234, SCSI_FAILURE},
        {"descriptor, key specific first", reply(true, 0, 0, 2, sksFirst), false, true, 0, 0, 2, 5,
         0x26, 0, 0x0040, SCSI_FAILURE},
        {"descriptor, key specific second", reply(true, 0, 0, 2, sksSecond), false, true, 0, 0, 2,
         5, 0x26, 0, 0, SCSI_FAILURE},
        {"descriptor 0x73 without descriptors",
         reply(true, 0, 0, 2, {0x73, 0x06, 0x29, 0x01, 0, 0, 0, 0, 0x02, 0x06, 0, 0, 1, 2, 3}),
         false, true, 0, 0, 2, 6, 0x29, 1, 0, SCSI_FAILURE},
        {"unknown response code", reply(true, 0, 0, 2, {0x7F, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}),
         false, true, 0, 0, 2, 0, 0, 0, 0, SCSI_FAILURE},
        {"sense length 1", shortSense, false, true, 0, 0, 2, 0, 0, 0, 0, SCSI_FAILURE},
        {"sense length 10", truncated, false, true, 0, 0, 2, 4, 0, 0, 0, SCSI_FAILURE},
        {"sense length beyond the buffer", longSense, false, true, 0, 0, 2, 5, 0x24, 0, 0x1234,
         SCSI_FAILURE},
    };
    for (const Row &row : rows) {
        uint8_t data[96];
        SCSIIdentify command(data, sizeof(data));
        command.setTimeout(30);
        ScriptedScsiDevice device;
        device.replies.push_back(row.reply);
        EXPECT_EQ(row.result, command.execute(device)) << row.name;
        EXPECT_EQ(row.delivered, command.isDelivered()) << row.name;
        EXPECT_EQ(row.lowLevel, command.getLowLevelStatus()) << row.name;
        EXPECT_EQ(row.commandStatus, command.getCommandStatus()) << row.name;
        EXPECT_EQ(row.scsiStatus, command.getScsiStatus()) << row.name;
        EXPECT_EQ(row.scsiStatus, command.getDeviceStatus()) << row.name;
        EXPECT_EQ(row.key, command.getSenseKey()) << row.name;
        EXPECT_EQ(row.asc, command.getASC()) << row.name;
        EXPECT_EQ(row.ascq, command.getASCQ()) << row.name;
        EXPECT_EQ(row.keySpecific, command.getSenseKeySpecific()) << row.name;
        EXPECT_EQ(row.text, std::string(command.getStatusText())) << row.name;

        // Execute lends a 32-byte sense buffer and the time-out for this call only.
        ASSERT_EQ(1u, device.sent.size()) << row.name;
        EXPECT_TRUE(device.sent[0].hasSense) << row.name;
        EXPECT_EQ(32u, device.sent[0].senseLength) << row.name;
        EXPECT_EQ(30u, device.sent[0].timeout) << row.name;
        EXPECT_EQ(nullptr, command.request()->sense) << row.name;
    }
}

TEST(ScsiCommandExecution, EachExecutionStartsFromClearedStatus) {
    uint8_t data[96];
    SCSIIdentify command(data, sizeof(data));
    ScriptedScsiDevice device;
    Reply check;
    check.scsiStatus = 2;
    check.sense = fixedSense(5, 0x24, 0);
    device.replies.push_back(check);
    Reply busy;
    busy.lowLevelStatus = 16;
    device.replies.push_back(busy);
    EXPECT_FALSE(command.execute(device));
    EXPECT_EQ(5u, command.getSenseKey());
    EXPECT_FALSE(command.execute(device));
    EXPECT_FALSE(command.isDelivered());
    EXPECT_EQ(16u, command.getLowLevelStatus());
    EXPECT_EQ(0u, command.getSenseKey());
    EXPECT_EQ(0u, command.getScsiStatus());
    EXPECT_TRUE(command.execute(device)); // the device answers good once more
    EXPECT_TRUE(command.isDelivered());
    EXPECT_EQ(0u, command.getLowLevelStatus());
}

TEST(ScsiCommandExecution, AtaPassThroughSenseLandsInTheCallersBuffer) {
    std::memset(g_sense, 0xCC, sizeof(g_sense));
    IdentifyPassThrough command(g_buffer, g_sense, 24);
    ScriptedScsiDevice device;
    Reply check;
    check.scsiStatus = 2;
    check.sense = descriptorSense(0, 0, 0x1D, {0x09, 0x0C, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x50});
    device.replies.push_back(check);
    EXPECT_FALSE(command.execute(device));
    ASSERT_EQ(1u, device.sent.size());
    EXPECT_EQ(24u, device.sent[0].senseLength);
    EXPECT_EQ(check.sense, Bytes(g_sense, g_sense + check.sense.size()));
    EXPECT_EQ(0xCC, g_sense[24]); // nothing beyond the given length
    EXPECT_EQ(0x1Du, command.getASCQ());
}

namespace {

class ScriptedLogicalIODevice : public LogicalIODevice {
public:
    bool result = true;
    uint32_t status = 0;
    uint32_t direction = 99;
    bool sendLogicalIO(LogicalIOCommand &command) override {
        direction = command.request()->direction;
        command.request()->status = status;
        return result;
    }
};

} // namespace

TEST(ScsiCommandExecution, LogicalIOAndSMPStatusWords) {
    uint8_t block[512];
    struct Row {
        bool write;
        bool result;
        uint32_t status;
        bool expected;
    };
    const Row rows[] = {{true, true, 0, true},
                        {false, true, 0, true},
                        {false, true, 5, false},
                        {true, false, 0, false}};
    for (const Row &row : rows) {
        LogicalIOCommand command(row.write, block, sizeof(block), 512, 100);
        EXPECT_EQ(row.write ? 2u : 0u, command.request()->direction);
        EXPECT_EQ(100u, command.request()->startBlock);
        ScriptedLogicalIODevice device;
        device.result = row.result;
        device.status = row.status;
        EXPECT_EQ(row.expected, command.execute(device))
            << row.write << " " << row.result << " " << row.status;
        EXPECT_EQ(row.write ? 2u : 0u, device.direction);
    }

    ScriptedScsiDevice expander;
    SMPCommand smp;
    EXPECT_TRUE(smp.execute(expander));
    expander.smpStatus = 1;
    EXPECT_FALSE(smp.execute(expander));
    expander.smpStatus = 0;
    expander.smpResult = false;
    EXPECT_FALSE(smp.execute(expander));
    EXPECT_EQ(3, expander.smpSends);
}

// --- mode sense page walk ---------------------------------------------------------------

namespace {

// A mode sense reply: 8-byte header with the mode data length computed from
// the pages, descriptorBytes of block descriptors, then the pages.
Bytes modeReply(uint16_t descriptorBytes, const std::vector<Bytes> &pages, int lengthAdjust = 0) {
    Bytes reply(8 + descriptorBytes, 0);
    reply[6] = uint8_t(descriptorBytes >> 8);
    reply[7] = uint8_t(descriptorBytes);
    for (size_t i = 8; i < reply.size(); ++i)
        reply[i] = uint8_t(0xD0 + i);
    for (const Bytes &page : pages)
        reply.insert(reply.end(), page.begin(), page.end());
    uint16_t modeDataLength = uint16_t(int(reply.size()) - 2 + lengthAdjust);
    reply[0] = uint8_t(modeDataLength >> 8);
    reply[1] = uint8_t(modeDataLength);
    return reply;
}

Bytes page(uint8_t code, uint8_t length, uint8_t fill) {
    Bytes p(size_t(length) + 2, fill);
    p[0] = code;
    p[1] = length;
    return p;
}

std::string pagesOf(ModeSense10 &sense) {
    std::string out;
    for (ModeSense10::PageMap::iterator it = sense.pagesBegin(); it != sense.pagesEnd(); ++it)
        out += std::to_string(it->first) + ":" + std::to_string(it->second.size()) + ":" +
               std::to_string(uint8_t(it->second[2])) + " ";
    return out;
}

} // namespace

TEST(ModeSensePageWalk, Fixtures) {
    struct Row {
        const char *name;
        Bytes reply;
        size_t replySize; // bytes handed to the walk (0: the whole fixture)
        bool result;
        size_t headerSize;
        std::string pages; // code:size:first parameter byte, ascending codes
    };
    // Mode data length 0x21 with 8 bytes of block descriptors: a 16-byte
    // header and 19 bytes of pages; of two pages with code 8 the later stays.
    Bytes small = modeReply(8, {page(0x0A, 4, 0xA1), page(0x08, 3, 0x81), page(0x88, 6, 0x82)});
    Bytes longPage = modeReply(0, {page(0x1C, 0xFE, 0xC1), page(0x01, 2, 0x11)});
    // The second page claims 0x30 bytes but the mode data ends 4 bytes into it.
    Bytes cutByLength = modeReply(0, {page(0x01, 0x0A, 0x11), Bytes{0x02, 0x30, 0x21, 0x22}});
    // The mode data length claims far more than the reply holds.
    Bytes cutByReply = modeReply(0, {page(0x01, 0x0A, 0x11), page(0x02, 0x30, 0x21)}, 0x1000);
    Bytes oneByteLeft = modeReply(0, {page(0x01, 2, 0x11), Bytes{0x03}});
    Bytes hugeDescriptors = modeReply(0, {page(0x01, 2, 0x11)});
    hugeDescriptors[0] = 0xFF;
    hugeDescriptors[1] = 0xFE;
    hugeDescriptors[6] = 0xFF;
    hugeDescriptors[7] = 0xF0;
    Bytes zeros(64, 0);
    Bytes headerOnly = modeReply(8, {});

    const Row rows[] = {
        {"small", small, 0, true, 16, "8:8:130 10:6:161 "},
        {"page of 256 bytes", longPage, 0, true, 8, "1:4:17 28:256:193 "},
        {"page beyond the mode data", cutByLength, 0, true, 8, "1:12:17 "},
        {"page beyond the reply", cutByReply, 40, true, 8, "1:12:17 "},
        {"one byte left", oneByteLeft, 0, true, 8, "1:4:17 "},
        {"descriptors beyond the reply", hugeDescriptors, 0, false, 0, ""},
        {"all zero", zeros, 0, false, 0, ""},
        {"header only", headerOnly, 0, true, 16, ""},
        {"shorter than a header", Bytes{0x00, 0x10, 0, 0}, 0, false, 0, ""},
    };
    ASSERT_EQ(35u, small.size());
    EXPECT_EQ(0x21, small[1]);
    for (const Row &row : rows) {
        ModeSense10 sense;
        ASSERT_TRUE(sense.parseReply(small.data(), uint32_t(small.size())));
        size_t size = row.replySize ? row.replySize : row.reply.size();
        EXPECT_EQ(row.result, sense.parseReply(row.reply.data(), uint32_t(size))) << row.name;
        EXPECT_EQ(row.headerSize, sense.getHeader().size()) << row.name;
        if (row.headerSize) {
            EXPECT_EQ(std::string(reinterpret_cast<const char *>(row.reply.data()), row.headerSize),
                      sense.getHeader())
                << row.name;
        }
        EXPECT_EQ(row.pages, pagesOf(sense)) << row.name;
    }
}

TEST(ModeSensePageWalk, ExecutionUsesItsOwnBuffer) {
    Bytes reply = modeReply(8, {page(0x0A, 4, 0xA1), page(0x08, 3, 0x81), page(0x88, 6, 0x82)});
    ModeSense10 sense;
    ScriptedScsiDevice device;
    Reply good;
    good.data = reply;
    good.commandStatus = 2; // fewer bytes than the 64512 offered
    device.replies.push_back(good);
    EXPECT_TRUE(sense.execute(device));
    ASSERT_EQ(1u, device.sent.size());
    EXPECT_EQ(64512u, device.sent[0].dataLength);
    EXPECT_TRUE(device.sent[0].hasData);
    EXPECT_EQ(nullptr, sense.request()->data);
    EXPECT_EQ(16u, sense.getHeader().size());
    EXPECT_EQ("8:8:130 10:6:161 ", pagesOf(sense));

    // A failed send leaves header and pages empty.
    Reply check;
    check.scsiStatus = 2;
    check.data = reply;
    device.replies.push_back(check);
    EXPECT_FALSE(sense.execute(device));
    EXPECT_EQ("", sense.getHeader());
    EXPECT_EQ("", pagesOf(sense));
}

// --- through a concrete transport and the simulated kernel ---------------------------------

class ScsiCommandsOverSgIo : public Sim::SimMachineTest {
protected:
    void SetUp() override { ASSERT_TRUE(fs.deviceNode(NODE)); }

    static constexpr const char *NODE = "/dev/sg1";
    ConcreteSCSIDevice device{CommandModTest::sgAddress(NODE)};
};

TEST_F(ScsiCommandsOverSgIo, InquiryWithTheFullAllocationLength) {
    Sim::ScsiReply reply;
    reply.data = Bytes(36, 0x41); // a short transfer: fewer bytes than offered
    kernel.addDevice(NODE).expect(SG_IO, Sim::answerSgIo(reply));
    uint8_t data[300];
    std::memset(data, 0, sizeof(data));
    SCSIIdentify inquiry(data, sizeof(data));
    inquiry.setTimeout(20);
    EXPECT_TRUE(inquiry.execute(device));
    kernel.expectAllConsumed();
    ASSERT_EQ(1u, kernel.calls().size());
    Sim::ScsiSent sent = Sim::decodeSgIo(kernel.calls()[0]);
    EXPECT_EQ((Bytes{0x12, 0, 0, 0x01, 0x2C, 0}), sent.cdb);
    EXPECT_EQ(300u, sent.dataInLength);
    EXPECT_EQ(SG_DXFER_FROM_DEV, sent.dxferDirection);
    EXPECT_EQ(20001u, sent.timeoutMs);
    EXPECT_EQ(32u, sent.senseCapacity);
    EXPECT_EQ(0x41, data[35]);
    EXPECT_EQ(0, data[36]);
    EXPECT_EQ(SCSI_SUCCESS, inquiry.getStatusText());
}

TEST_F(ScsiCommandsOverSgIo, CheckConditionAndFailedSends) {
    Sim::SimDevice &sg = kernel.addDevice(NODE);
    Sim::ScsiReply fixed;
    fixed.status = 2;
    fixed.sense = Sim::fixedSense(5, 0x24, 0x00);
    Sim::ScsiReply descriptor;
    descriptor.status = 2;
    descriptor.sense =
        Sim::descriptorSense(3, 0x11, 0x01, Bytes{0x02, 0x06, 0, 0, 0x80, 0x12, 0x34, 0});
    Sim::ScsiReply ioError;
    ioError.error = EIO;
    sg.expect(SG_IO, Sim::answerSgIo(fixed));
    sg.expect(SG_IO, Sim::answerSgIo(descriptor));
    sg.expect(SG_IO, Sim::answerSgIo(ioError));

    uint8_t data[96];
    VPDPage80 serial(data);
    EXPECT_FALSE(serial.execute(device));
    EXPECT_TRUE(serial.isDelivered());
    EXPECT_EQ(2u, serial.getScsiStatus());
    EXPECT_EQ(5u, serial.getSenseKey());
    EXPECT_EQ(0x24u, serial.getASC());
    EXPECT_FALSE(serial.hasStatusText());

    EXPECT_FALSE(serial.execute(device));
    EXPECT_EQ(3u, serial.getSenseKey());
    EXPECT_EQ(0x11u, serial.getASC());
    EXPECT_EQ(0x01u, serial.getASCQ());
    EXPECT_EQ(0x1234u, serial.getSenseKeySpecific());

    EXPECT_FALSE(serial.execute(device));
    EXPECT_FALSE(serial.isDelivered());
    EXPECT_NE(0u, serial.getLowLevelStatus());
    EXPECT_TRUE(serial.hasStatusText());
    EXPECT_EQ(SCSI_COMMUNICATION, serial.getStatusText());
    kernel.expectAllConsumed();
}

TEST_F(ScsiCommandsOverSgIo, ModeSenseAllPagesAndWrites) {
    Sim::SimDevice &sg = kernel.addDevice(NODE);
    Sim::ScsiReply modes;
    modes.data = modeReply(8, {page(0x0A, 4, 0xA1), page(0x08, 3, 0x81), page(0x1C, 0x0A, 0x1C)});
    sg.expect(SG_IO, Sim::answerSgIo(modes));
    sg.expect(SG_IO, Sim::answerSgIo(Sim::ScsiReply()));

    ModeSense10 sense;
    EXPECT_TRUE(sense.execute(device));
    EXPECT_EQ("8:5:129 10:6:161 28:12:28 ", pagesOf(sense));

    SCSISanitize overwrite(nullptr, 0, SCSISanitize::OVERWRITE, 0);
    EXPECT_TRUE(overwrite.execute(device));
    kernel.expectAllConsumed();
    ASSERT_EQ(2u, kernel.calls().size());
    Sim::ScsiSent first = Sim::decodeSgIo(kernel.calls()[0]);
    EXPECT_EQ((Bytes{0x5A, 0, 0x3F, 0, 0, 0, 0, 0xFC, 0x00, 0}), first.cdb);
    EXPECT_EQ(64512u, first.dataInLength);
    Sim::ScsiSent second = Sim::decodeSgIo(kernel.calls()[1]);
    EXPECT_EQ(SG_DXFER_TO_DEV, second.dxferDirection);
    EXPECT_EQ((Bytes{0x01, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00}), second.dataOut);
}
