/*
 * Exercises CSMIPauseResumeActivity, a command that pauses or resumes activity through CSMI, at
 * two levels. One test gives it a recording transport and compares the raw request buffer with the
 * selector passed to the constructor; the other goes through ConcreteCSMIDevice to a simulated
 * device node and decodes the ioctl that arrives. The selector shrinks to one byte on the way, and
 * that byte decides between the two control codes. The replies queued on the simulated node are
 * used up in the order of the table rows, so the two lists have to change together.
 */
#include "csmicmds.h"
#include "csmistructures.h"
#include "transport.h"

#include "SYSMOD/commandtestsupport.h"
#include "sim/fakefs.h"
#include "sim/sim_csmi.h"
#include "sim/simkernel.h"
#include "simtest/simmachinetest.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

using Interface::SysMod::CSMI_CC_PAUSE_ACTIVITY;
using Interface::SysMod::CSMI_CC_RESUME_ACTIVITY;
using Sim::Bytes;

namespace {

const char *const CSMICMD_NODE = "/dev/mpt2ctl";

// Protocol number 3 and the SEP kind are fixed, so the node and the protocol address are the only
// parts a caller can vary.
std::string csmiAddress(const char *node, const char *protocolAddress) {
    CommandTest::Address address;
    address.node = node;
    address.protocol = 3;
    address.protocolAddress = protocolAddress;
    address.deviceKind = "SEP";
    return address.text();
}

// A CSMI transport that keeps every request buffer it was handed.
class RecordingCsmiDevice : public CSMIDevice {
public:
    std::vector<Bytes> requests;
    bool answer = true;

    // Copies the request before overwriting it, because the buffer is the caller's and is changed
    // in place. The scribble starts at index 1 and leaves the selector byte alone.
    bool sendCSMI(uint8_t *request) override {
        requests.push_back(Bytes(request, request + CSMICommand::REQUEST_SIZE));
        // Scribble, as a transport may; the next execution starts from zeros again.
        for (int i = 1; i < CSMICommand::REQUEST_SIZE; ++i)
            request[i] = 0xEE;
        return answer;
    }
};

class CsmiPauseResume : public Sim::SimMachineTest {};

} // namespace

TEST_F(CsmiPauseResume, SelectorAndRequestBuffer) {
    struct Row {
        int selector;
        uint8_t pause;
    };
    // Only the low byte of the selector survives: 256 is 0x100 and gives 0, 0x1FF gives 0xFF, and
    // -1, with all bits set, gives 0xFF as well.
    const Row rows[] = {{1, 1}, {0, 0}, {2, 2}, {256, 0}, {0x1FF, 0xFF}, {-1, 0xFF}};
    for (const Row &row : rows) {
        CSMIPauseResumeActivity command(row.selector);
        EXPECT_EQ(row.pause, command.pause()) << row.selector;
        uint8_t block[CSMICommand::REQUEST_SIZE];
        // Filled with 0xEE first, so that the zeros expected after byte 0 prove that commandBlock
        // clears the whole block.
        std::memset(block, 0xEE, sizeof(block));
        command.commandBlock(block);
        Bytes expected(CSMICommand::REQUEST_SIZE, 0);
        expected[0] = row.pause;
        EXPECT_EQ(expected, Bytes(block, block + sizeof(block))) << row.selector;

        RecordingCsmiDevice device;
        // Even selectors succeed and odd ones fail, so both results are passed through execute. In
        // C++ -1 % 2 is -1, which is not 0, so -1 counts as odd.
        device.answer = row.selector % 2 == 0;
        EXPECT_EQ(device.answer, command.execute(device)) << row.selector;
        EXPECT_EQ(device.answer, command.execute(device)) << row.selector;
        ASSERT_EQ(2u, device.requests.size()) << row.selector;
        EXPECT_EQ(expected, device.requests[0]) << row.selector;
        EXPECT_EQ(expected, device.requests[1]) << row.selector;
    }
}

TEST_F(CsmiPauseResume, OverTheCsmiNode) {
    ASSERT_TRUE(fs.deviceNode(CSMICMD_NODE));
    Sim::SimDevice &hba = kernel.addDevice(CSMICMD_NODE);
    Sim::CsmiReply refused;
    refused.returnCode = 1; // the driver's return code is not examined
    Sim::CsmiReply failed;
    failed.error = EIO;
    hba.expect(CSMI_CC_PAUSE_ACTIVITY, Sim::answerCsmi(Sim::CsmiReply()));
    hba.expect(CSMI_CC_RESUME_ACTIVITY, Sim::answerCsmi(Sim::CsmiReply()));
    hba.expect(CSMI_CC_PAUSE_ACTIVITY, Sim::answerCsmi(refused));
    hba.expect(CSMI_CC_RESUME_ACTIVITY, Sim::answerCsmi(failed));

    struct Row {
        const char *name;
        const char *protocolAddress;
        int selector;
        bool result;
        unsigned long code; // 0: nothing sent
    };
    const Row rows[] = {
        {"pause", "CSMI:7:500605B000000001", 1, true, CSMI_CC_PAUSE_ACTIVITY},
        {"resume", "CSMI:7:500605B000000001", 0, true, CSMI_CC_RESUME_ACTIVITY},
        {"selector 2 pauses", "CSMI:7:500605B000000001", 2, true, CSMI_CC_PAUSE_ACTIVITY},
        {"selector 256 resumes, ioctl fails", "CSMI:7:500605B000000001", 256, false,
         CSMI_CC_RESUME_ACTIVITY},
        {"not a CSMI address", "CISS:0102030405060708", 1, false, 0},
    };
    for (const Row &row : rows) {
        kernel.clearCalls();
        ConcreteCSMIDevice device(csmiAddress(CSMICMD_NODE, row.protocolAddress));
        CSMIPauseResumeActivity command(row.selector);
        EXPECT_EQ(row.result, command.execute(device)) << row.name;
        // A CSMI command keeps no status, whatever the device answered.
        EXPECT_EQ(0u, command.getLowLevelStatus()) << row.name;
        EXPECT_EQ(0u, command.getCommandStatus()) << row.name;
        EXPECT_EQ(0u, command.getDeviceStatus()) << row.name;
        EXPECT_FALSE(command.hasStatusText()) << row.name;
        EXPECT_STREQ("", command.getStatusText()) << row.name;
        // The row with the CISS address must fail before the node is touched. No reply is queued
        // for it, so expectAllConsumed still holds at the end.
        if (row.code == 0) {
            EXPECT_TRUE(kernel.calls().empty()) << row.name;
            continue;
        }
        ASSERT_EQ(1u, kernel.calls().size()) << row.name;
        EXPECT_EQ(row.code, kernel.calls()[0].request) << row.name;
        Sim::CsmiSent sent = Sim::decodeCsmi(kernel.calls()[0]);
        EXPECT_EQ(92u, sent.length) << row.name;
        ASSERT_GE(sent.buffer.size(), 28u) << row.name;
        // Bytes 20 to 27 carry the last part of the CSMI address, sixteen hex digits packed into
        // eight bytes with the first digits first. The size check before it keeps the iterators
        // inside the buffer.
        EXPECT_EQ((Bytes{0x50, 0x06, 0x05, 0xB0, 0, 0, 0, 1}),
                  Bytes(sent.buffer.begin() + 20, sent.buffer.begin() + 28))
            << row.name;
    }
    kernel.expectAllConsumed();
}
