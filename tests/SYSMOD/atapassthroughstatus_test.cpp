#include "interfacesysmodcommand.h"

#include "SYSMOD/commandtestsupport.h"
#include "sim/sim_sgio.h"
#include "simtest/simmachinetest.h"

#include <gtest/gtest.h>

#include <scsi/sg.h>

#include <string>
#include <vector>

using namespace Interface::SysMod;
using Sim::Bytes;

namespace {

class AtaPassThroughStatus : public Sim::SimMachineTest {};

} // namespace

// An ATA command through SG_IO on a SCSI bus: good status, or the CHECK
// CONDITION whose sense says the ATA registers follow (what the
// check-condition request asks for), is a completed command. A read whose
// check-condition form ends in any other CHECK CONDITION is sent once more
// without the bit (some translations refuse that form of a command they
// carried out), and only GOOD status of that form completes it, with the
// registers unknown. Writes and commands without data are sent once. With or
// without a sense buffer of the caller's.
TEST_F(AtaPassThroughStatus, CheckConditionFormAndItsPlainFallback) {
    struct Answer {
        uint8_t status;
        Bytes sense;
    };
    const Answer good{0, Bytes()};
    const Answer aborted{2, Sim::fixedSense(0x0B, 0x00, 0x00)};
    const Answer mediumError{2, Sim::fixedSense(3, 0x11, 0x00)};
    struct Row {
        const char *name;
        uint32_t direction;
        Answer withBit;
        Answer withoutBit;
        bool completed;
        size_t sends;
    };
    using Interface::SysMod::Command::DIRECTION_NONE;
    using Interface::SysMod::Command::DIRECTION_READ;
    using Interface::SysMod::Command::DIRECTION_WRITE;
    const Row rows[] = {
        {"good status", DIRECTION_READ, good, good, true, 1},
        {"registers follow, descriptor sense",
         DIRECTION_READ,
         {2, Sim::descriptorSense(1, 0x00, 0x1D)},
         aborted,
         true,
         1},
        {"registers follow, fixed sense",
         DIRECTION_READ,
         {2, Sim::fixedSense(0, 0x00, 0x1D)},
         aborted,
         true,
         1},
        {"fixed-format aborted command, no additional sense", DIRECTION_READ, aborted, good, true,
         2},
        {"aborted command with the registers' code",
         DIRECTION_READ,
         {2, Sim::descriptorSense(0x0B, 0x00, 0x1D)},
         good,
         true,
         2},
        {"check condition without sense", DIRECTION_READ, {2, Bytes()}, good, true, 2},
        {"medium error in both forms", DIRECTION_READ, mediumError, mediumError, false, 2},
        {"aborted in both forms", DIRECTION_READ, aborted, aborted, false, 2},
        {"plain form ends in a check condition with registers",
         DIRECTION_READ,
         aborted,
         {2, Sim::descriptorSense(1, 0x00, 0x1D)},
         false,
         2},
        {"write refused", DIRECTION_WRITE, aborted, good, false, 1},
        {"command without data refused", DIRECTION_NONE, aborted, good, false, 1},
    };
    for (const bool callerSense : {true, false}) {
        for (const Row &row : rows) {
            const std::string name = row.name + std::string(callerSense ? "" : ", no sense kept");
            renewMachine(name);
            ASSERT_TRUE(fs.deviceNode("/dev/sg4")) << name;
            std::vector<Sim::ScsiSent> sent;
            kernel.addDevice("/dev/sg4")
                .on(SG_IO, Sim::answerSgIo([&](const Sim::ScsiSent &command) {
                        sent.push_back(command);
                        const bool withBit = command.cdb.size() > 2 && (command.cdb[2] & 0x20) != 0;
                        const Answer &answer = withBit ? row.withBit : row.withoutBit;
                        Sim::ScsiReply reply;
                        reply.status = answer.status;
                        reply.sense = answer.sense;
                        // The data arrive with either form.
                        if (command.dataInLength != 0)
                            reply.data = Bytes(512, withBit ? 0x5A : 0xA5);
                        return reply;
                    }));
            CommandTest::Address address;
            address.node = "/dev/sg4";
            address.busType = "SCSIPT";
            Bytes data(512, 0);
            Bytes sense(64, 0);
            Command::ATARequest request;
            request.direction = row.direction;
            request.device = 0xA0;
            request.command = row.direction == DIRECTION_READ ? 0xEC : 0xEF;
            request.data = row.direction == DIRECTION_NONE ? nullptr : data.data();
            request.dataLength = row.direction == DIRECTION_NONE ? 0 : uint32_t(data.size());
            if (callerSense) {
                request.sense = sense.data();
                request.senseLength = uint32_t(sense.size());
            }
            CommandTest::LogCapture log(32);
            EXPECT_EQ(row.completed, Command::SendATARequest(address.text(), request)) << name;
            ASSERT_EQ(row.sends, sent.size()) << name;
            const Answer &last = row.sends == 2 ? row.withoutBit : row.withBit;
            EXPECT_EQ(last.status, request.scsiStatus) << name;
            EXPECT_EQ(row.completed && row.sends == 2, request.registersUnknown) << name;
            EXPECT_EQ(0, request.outStatus) << name;
            bool logged = false;
            for (const std::string &line : log.lines())
                logged = logged ||
                         line.find("sending it again without check condition") != std::string::npos;
            EXPECT_EQ(row.sends == 2, logged) << name;
            if (row.sends == 2) {
                // The same command block but for the check-condition bit.
                Bytes expected = sent[0].cdb;
                expected[2] = 0x0E;
                EXPECT_EQ(0x2E, sent[0].cdb[2]) << name;
                EXPECT_EQ(expected, sent[1].cdb) << name;
                EXPECT_EQ(512u, sent[1].dataInLength) << name;
            }
            if (row.completed && row.direction == DIRECTION_READ) {
                EXPECT_EQ(Bytes(512, row.sends == 2 ? 0xA5 : 0x5A), data) << name;
            }
        }
    }
}
