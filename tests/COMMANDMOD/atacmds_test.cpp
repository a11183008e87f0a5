#include "atacmds.h"
#include "interfacesysmodcommand.h"
#include "transport.h"

#include "SYSMOD/commandtestsupport.h"
#include "sim/fakefs.h"
#include "sim/sim_sgio.h"
#include "sim/simkernel.h"
#include "simtest/simmachinetest.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include <scsi/sg.h>

using Sim::Bytes;

namespace {

const char *const NODE = "/dev/sg2";

// A SATA drive behind an HBA, reached by ATA PASS-THROUGH on its sg node.
std::string ataAddress(const char *node) {
    CommandTest::Address address;
    address.node = node;
    address.protocol = 5;
    address.protocolAddress = "CSMI:0:5000C500A1B2C3D4";
    address.deviceKind = "PHYSICAL_DRIVE";
    return address.text();
}

// The drive's answer to a check-condition pass-through: its registers in
// descriptor-format sense data.
Sim::ScsiReply registersReply(const Bytes &descriptor, const Bytes &data = Bytes()) {
    Sim::ScsiReply reply;
    reply.status = 2;
    reply.sense = Sim::descriptorSense(1, 0x00, 0x1D, descriptor);
    reply.data = data;
    return reply;
}

const Bytes GOOD_REGISTERS = Sim::ataStatusDescriptor(0, 0, 0, 0, 0, 0x40, 0x50);

Bytes passThroughBlock(const ATACommand &command) {
    uint8_t cdb[16];
    Interface::SysMod::Command::buildATACommandBlock(*command.request(), cdb);
    return Bytes(cdb, cdb + sizeof(cdb));
}

// An ATA text as the drive keeps it: two characters per little-endian word,
// the first in the high byte.
void putAtaText(Bytes &data, size_t offset, const std::string &text) {
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        data[offset + i] = uint8_t(text[i + 1]);
        data[offset + i + 1] = uint8_t(text[i]);
    }
}

class AtaCommandsOverSgIo : public Sim::SimMachineTest {
protected:
    void SetUp() override { ASSERT_TRUE(fs.deviceNode(NODE)); }

    Sim::SimDevice &sg() {
        Sim::SimDevice *found = kernel.device(NODE);
        return found != nullptr ? *found : kernel.addDevice(NODE);
    }

    ConcreteATADevice device{ataAddress(NODE)};
};

} // namespace

// --- the family, as data and as sent ---------------------------------------------------------

TEST_F(AtaCommandsOverSgIo, TaskFilesAsBuiltAndAsSent) {
    static uint8_t logBuffer[512];
    struct Row {
        const char *name;
        std::function<ATACommand *()> make;
        Bytes cdb; // ATA PASS-THROUGH(16): features, count, LBA 31:24/7:0, 39:32/15:8, 47:40/23:16
        uint32_t direction;
        uint32_t dataLength;
    };
    const Row rows[] = {
        {"identify",
         [] { return new ATAIdentify(); },
         {0x85, 0x09, 0x2E, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0xEC, 0},
         0,
         512},
        {"read log ext 04h page 1",
         [] { return new ATAReadLogExt(0x04, 1, 1, logBuffer, sizeof(logBuffer)); },
         {0x85, 0x09, 0x2E, 0, 0, 0, 0x01, 0, 0x04, 0, 0x01, 0, 0, 0, 0x2F, 0},
         0,
         512},
        {"request sense data ext",
         [] { return new ATARequestSense(); },
         {0x85, 0x07, 0x26, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0B, 0},
         5,
         0},
        {"sanitize status",
         [] { return new ATAGetSanitizeStatus(); },
         {0x85, 0x07, 0x26, 0, 0x00, 0, 0x00, 0, 0, 0, 0, 0, 0, 0, 0xB4, 0},
         5,
         0},
        {"clear failed sanitize",
         [] { return new ATAClearFailedSanitize(); },
         {0x85, 0x07, 0x26, 0, 0x00, 0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0xB4, 0},
         5,
         0},
        {"overwrite with failure mode",
         [] { return new ATASanitizeOverwrite(1); },
         {0x85, 0x07, 0x26, 0, 0x14, 0, 0x11, 0, 0, 0x57, 0, 0x4F, 0, 0, 0xB4, 0},
         5,
         0},
        {"overwrite, any non-zero flag",
         [] { return new ATASanitizeOverwrite(0x80); },
         {0x85, 0x07, 0x26, 0, 0x14, 0, 0x11, 0, 0, 0x57, 0, 0x4F, 0, 0, 0xB4, 0},
         5,
         0},
        {"overwrite",
         [] { return new ATASanitizeOverwrite(0); },
         {0x85, 0x07, 0x26, 0, 0x14, 0, 0x01, 0, 0, 0x57, 0, 0x4F, 0, 0, 0xB4, 0},
         5,
         0},
        {"crypto scramble with failure mode",
         [] { return new ATASanitizeCryptoScramble(1); },
         {0x85, 0x07, 0x26, 0, 0x11, 0, 0x10, 0x43, 0x70, 0, 0x79, 0, 0x72, 0, 0xB4, 0},
         5,
         0},
        {"crypto scramble",
         [] { return new ATASanitizeCryptoScramble(0); },
         {0x85, 0x07, 0x26, 0, 0x11, 0, 0x00, 0x43, 0x70, 0, 0x79, 0, 0x72, 0, 0xB4, 0},
         5,
         0},
        {"block erase with failure mode",
         [] { return new ATASanitizeBlockErase(1); },
         {0x85, 0x07, 0x26, 0, 0x12, 0, 0x10, 0x42, 0x72, 0, 0x45, 0, 0x6B, 0, 0xB4, 0},
         5,
         0},
        {"block erase",
         [] { return new ATASanitizeBlockErase(0); },
         {0x85, 0x07, 0x26, 0, 0x12, 0, 0x00, 0x42, 0x72, 0, 0x45, 0, 0x6B, 0, 0xB4, 0},
         5,
         0},
    };
    for (const Row &row : rows) {
        std::unique_ptr<ATACommand> command(row.make());
        // Without a device.
        const Interface::SysMod::Command::ATARequest &request = *command->request();
        EXPECT_EQ(row.cdb, passThroughBlock(*command)) << row.name;
        EXPECT_EQ(row.direction, request.direction) << row.name;
        EXPECT_EQ(row.dataLength, request.dataLength) << row.name;
        EXPECT_EQ(row.dataLength != 0, request.data != nullptr) << row.name;
        EXPECT_EQ(0, request.device) << row.name;
        EXPECT_EQ(0, request.featuresHigh) << row.name;
        EXPECT_EQ(0, request.countHigh) << row.name;

        // As the kernel receives it.
        kernel.clearCalls();
        sg().expect(SG_IO, Sim::answerSgIo(registersReply(GOOD_REGISTERS)));
        EXPECT_TRUE(command->execute(device)) << row.name;
        ASSERT_EQ(1u, kernel.calls().size()) << row.name;
        Sim::ScsiSent sent = Sim::decodeSgIo(kernel.calls()[0]);
        EXPECT_EQ(row.cdb, sent.cdb) << row.name;
        EXPECT_EQ(row.dataLength != 0 ? SG_DXFER_FROM_DEV : SG_DXFER_NONE, sent.dxferDirection)
            << row.name;
        EXPECT_EQ(row.dataLength, sent.dataInLength) << row.name;
        EXPECT_EQ(0u, sent.dataOutLength) << row.name;
    }
    kernel.expectAllConsumed();
}

// --- identify ---------------------------------------------------------------------------------

TEST_F(AtaCommandsOverSgIo, IdentifyTextsReadInOrderAfterASuccessfulSend) {
    Bytes data(512, 0);
    data[0] = 0x40; // word 0, general configuration
    data[1] = 0x00;
    putAtaText(data, 20, "S1234567890ABCDEFGHI");
    putAtaText(data, 46, "FW01.2AB");
    putAtaText(data, 54, "VARDEX TEST SSD 960GB                   ");
    const uint8_t sectors[8] = {0x30, 0x5A, 0x7A, 0xBF, 0x01, 0, 0, 0};
    std::memcpy(&data[200], sectors, sizeof(sectors));
    const uint8_t wwn[8] = {0x01, 0x50, 0x45, 0x23, 0x89, 0x67, 0xCD, 0xAB};
    std::memcpy(&data[216], wwn, sizeof(wwn));
    data[511] = 0xA5; // checksum byte, untouched

    sg().expect(SG_IO, Sim::answerSgIo(registersReply(GOOD_REGISTERS, data)));
    // Good status: the pass-through returns no registers, so the send fails.
    Sim::ScsiReply noRegisters;
    noRegisters.data = data;
    sg().expect(SG_IO, Sim::answerSgIo(noRegisters));

    ATAIdentify identify;
    ASSERT_TRUE(identify.execute(device));
    const char *text = reinterpret_cast<const char *>(identify.buffer().get());
    EXPECT_EQ("S1234567890ABCDEFGHI", std::string(text + 20, 20));
    EXPECT_EQ("FW01.2AB", std::string(text + 46, 8));
    EXPECT_EQ("VARDEX TEST SSD 960GB                   ", std::string(text + 54, 40));
    const uint8_t *bytes = identify.buffer().get();
    EXPECT_EQ((Bytes{0x50, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD}),
              Bytes(bytes + 216, bytes + 224));
    uint64_t count = 0;
    std::memcpy(&count, bytes + 200, sizeof(count));
    EXPECT_EQ(0x1BF7A5A30ull, count);
    EXPECT_EQ(0x40, bytes[0]);
    EXPECT_EQ(0xA5, bytes[511]);

    ATAIdentify failing;
    EXPECT_FALSE(failing.execute(device));
    EXPECT_EQ(data, Bytes(failing.buffer().get(), failing.buffer().get() + 512));
    kernel.expectAllConsumed();
}

// --- returned registers -----------------------------------------------------------------------

TEST_F(AtaCommandsOverSgIo, ReturnedRegistersAndTheirText) {
    struct Row {
        const char *name;
        Sim::ScsiReply reply;
        bool result;
        std::string text;
        bool statusError;
    };
    Sim::ScsiReply unreachable;
    unreachable.error = EIO;
    const Row rows[] = {
        {"one register each",
         registersReply(Sim::ataStatusDescriptor(0x11, 0x2233, 0x4455, 0x6677, 0x8899, 0xAA, 0x50)),
         true, "11 22 33 44 55 66 77 88 99 AA 50", false},
        {"04 00 01 and zeros",
         registersReply(Sim::ataStatusDescriptor(0x04, 0x0001, 0, 0, 0, 0, 0x00)), true,
         "04 00 01 00 00 00 00 00 00 00 00", false},
        // A failed send still keeps what the drive returned.
        {"error bit", registersReply(Sim::ataStatusDescriptor(0x04, 0, 0, 0, 0, 0x40, 0x51)), false,
         "04 00 00 00 00 00 00 00 00 40 51", true},
        {"not delivered", unreachable, false, "00 00 00 00 00 00 00 00 00 00 00", false},
    };
    for (const Row &row : rows) {
        sg().expect(SG_IO, Sim::answerSgIo(row.reply));
        ATARequestSense command;
        EXPECT_EQ(row.result, command.execute(device)) << row.name;
        EXPECT_EQ(row.text, command.returnedRegistersText()) << row.name;
        EXPECT_EQ(32u, command.returnedRegistersText().size()) << row.name;
        EXPECT_EQ(row.statusError, command.isStatusError()) << row.name;
        EXPECT_EQ(row.reply.error != 0 ? uint32_t(row.reply.error) : 0u,
                  command.getLowLevelStatus())
            << row.name;
        EXPECT_EQ(0u, command.getCommandStatus()) << row.name;
        EXPECT_EQ(0u, command.getDeviceStatus()) << row.name;
        EXPECT_FALSE(command.hasStatusText()) << row.name;
        EXPECT_STREQ("", command.getStatusText()) << row.name;
    }
    kernel.expectAllConsumed();
}

TEST_F(AtaCommandsOverSgIo, SanitizeStatusDecoding) {
    Bytes fixed = Sim::fixedSense(1, 0x00, 0x1D);
    fixed[3] = 0x00;  // error
    fixed[4] = 0x50;  // status
    fixed[5] = 0x40;  // device
    fixed[6] = 0x00;  // count 7:0
    fixed[8] = 0x40;  // flags: count 15:8 is not zero
    fixed[9] = 0x00;  // LBA 23:16
    fixed[10] = 0x80; // LBA 15:8
    fixed[11] = 0x00; // LBA 7:0
    Sim::ScsiReply fixedReply;
    fixedReply.status = 2;
    fixedReply.sense = fixed;

    struct Row {
        const char *name;
        Sim::ScsiReply reply;
        bool result;
        bool fixedFormat, countUpper, aborted;
        uint16_t count, progress;
    };
    const Row rows[] = {
        {"in progress, half done",
         registersReply(Sim::ataStatusDescriptor(0, 0x4000, 0x0000, 0x0080, 0, 0x40, 0x50)), true,
         false, false, false, 0x4000, 0x8000},
        {"progress from both bytes",
         registersReply(Sim::ataStatusDescriptor(0, 0x0080, 0x0034, 0x0012, 0x4000, 0x40, 0x50)),
         true, false, true, false, 0x0080, 0x1234},
        {"fixed format", fixedReply, true, true, true, false, 0x0000, 0x8000},
        {"aborted", registersReply(Sim::ataStatusDescriptor(0x04, 0, 0, 0, 0, 0x40, 0x51)), false,
         false, false, true, 0, 0},
    };
    for (const Row &row : rows) {
        sg().expect(SG_IO, Sim::answerSgIo(row.reply));
        ATAGetSanitizeStatus status;
        EXPECT_EQ(row.result, status.execute(device)) << row.name;
        EXPECT_EQ(row.fixedFormat, status.isFixedFormat()) << row.name;
        EXPECT_EQ(row.countUpper, status.isCountUpperNonZero()) << row.name;
        EXPECT_EQ(row.aborted, status.isAborted()) << row.name;
        EXPECT_EQ(row.count, status.getCount()) << row.name;
        EXPECT_EQ(row.progress, status.getProgress()) << row.name;
    }

    sg().expect(SG_IO, Sim::answerSgIo(rows[3].reply));
    ATAClearFailedSanitize clear;
    EXPECT_FALSE(clear.execute(device));
    EXPECT_TRUE(clear.isAborted());
    EXPECT_TRUE(clear.isStatusError());
    kernel.expectAllConsumed();
}

TEST_F(AtaCommandsOverSgIo, TimeoutGoesIntoTheRequest) {
    sg().expect(SG_IO, Sim::answerSgIo(registersReply(GOOD_REGISTERS)));
    sg().expect(SG_IO, Sim::answerSgIo(registersReply(GOOD_REGISTERS)));
    ATAGetSanitizeStatus status;
    EXPECT_TRUE(status.execute(device));
    status.setTimeout(45);
    EXPECT_TRUE(status.execute(device));
    ASSERT_EQ(2u, kernel.calls().size());
    EXPECT_EQ(30001u, Sim::decodeSgIo(kernel.calls()[0]).timeoutMs); // none set: the default
    EXPECT_EQ(45001u, Sim::decodeSgIo(kernel.calls()[1]).timeoutMs);
    kernel.expectAllConsumed();
}
