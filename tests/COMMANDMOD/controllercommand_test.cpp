#include "controllercommand.h"

#include "COMMANDMOD/bmictestsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace BmicTest;

namespace {

// A subsystem-information reply of size bytes reporting the given length.
Bytes subsystemReply(size_t size, uint32_t reported) {
    return withLe32(pattern(size, 1), 704, reported);
}

// A fresh simulated controller with a fresh transport (no reply lengths
// stored yet), and a drive below it that forwards to it.
struct Bench : SimulatedMachine, DeviceTree {};

class ControllerCommandTest : public ControllerTest {};

SimBmicAnswer carrying(SimBmicAnswer answer, const Bytes &data) {
    answer.data = data;
    return answer;
}

typedef SenseControllerCommand<SenseSubsystemInformationTrait> SubsystemSense;

// Two plain traits of one opcode with different defaults.
struct SmallPlainTrait : ControllerTrait<0x5B, 256> {};
struct LargePlainTrait : ControllerTrait<0x5B, 1024> {};

} // namespace

// --- helpers -------------------------------------------------------------------------

TEST(ControllerCommandHelpers, AReportedLengthIsReadOnlyWhereTheReplyHoldsIt) {
    struct Row {
        const char *name;
        size_t size;
        uint32_t field;
        uint32_t value;
        uint32_t expected;
    };
    const Row rows[] = {
        {"field inside", 2048, 704, 3000, 3000},
        {"field ends at the buffer's end", 708, 704, 3000, 3000},
        {"field cut by the buffer's end", 707, 704, 3000, 0},
        {"field past the buffer", 512, 704, 3000, 0},
        {"buffer smaller than a u32", 3, 0, 0x10, 0},
        {"whole buffer is the field", 4, 0, 0x1234, 0x1234},
        {"16-bit maximum", 2048, 704, 0xFFFF, 0xFFFF},
        {"one beyond 16 bits", 2048, 704, 0x10000, 0xFFFF},
        {"all bits set", 2048, 704, 0xFFFFFFFF, 0xFFFF},
        {"offset near the top of 32 bits", 2048, 0xFFFFFFFE, 3000, 0},
        {"no length field", 2048, NO_LENGTH_FIELD, 3000, 0},
    };
    for (const Row &row : rows) {
        Bytes reply = withLe32(Bytes(row.size, 0), row.field, row.value);
        EXPECT_EQ(row.expected, reportedReplyLength(reply.data(), reply.size(), row.field))
            << row.name;
    }
    EXPECT_EQ(0u, reportedReplyLength(nullptr, 2048, 704));
}

TEST(ControllerCommandHelpers, AStoredLengthGrowsABufferOnlyAsFarAsTheCommandBlockCarries) {
    struct Row {
        uint32_t stored;
        uint32_t defaultLength;
        uint32_t expected;
    };
    const Row rows[] = {
        {3000, 2048, 3000},          {100, 2048, 100},           {0xFFFF, 512, 0xFFFF},
        {0x10000, 512, 0xFFFF},      {0x7FFFFFFF, 2048, 0xFFFF}, {0x7FFFFFFF, 0x20000, 0x20000},
        {0x18000, 0x20000, 0x18000},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.expected, replyBufferGrowth(row.stored, row.defaultLength))
            << row.stored << " / " << row.defaultLength;
}

// --- reply-length settling --------------------------------------------------------

TEST_F(ControllerCommandTest, ALengthReportingSenseSettlesItsReplyLengthOnce) {
    struct Row {
        const char *name;
        uint32_t initialSize;
        uint32_t initialReport; // what the caller's block holds at 704
        std::vector<SimBmicAnswer> answers;
        bool result;
        uint32_t stored;
        std::vector<uint32_t> sizes; // the buffer the controller saw, send by send
        size_t pauses;
    };
    const Row rows[] = {
        {"reports 3000: grown zero-filled, second send", 2048, 0,
         answers(SimBmicAnswer::reply(subsystemReply(2048, 3000)),
                 SimBmicAnswer::reply(pattern(100, 9))),
         true, 3000, listOf<uint32_t>(2048, 3000), 0},
        {"reports 1500: one send, buffer kept", 2048, 0,
         answers(SimBmicAnswer::reply(subsystemReply(2048, 1500))), true, 1500,
         listOf<uint32_t>(2048), 0},
        {"reports 0: the default stays", 2048, 0,
         answers(SimBmicAnswer::reply(subsystemReply(2048, 0))), true, 2048, listOf<uint32_t>(2048),
         0},
        {"probe fails at the ioctl: the caller's bytes are not read", 2048, 3000,
         answers(SimBmicAnswer::failure(EIO)), false, 2048, listOf<uint32_t>(2048), 0},
        {"probe answered CHECK CONDITION with a reply reporting 3000", 2048, 0,
         answers(carrying(SimBmicAnswer::checkCondition(5, 0x24, 0), subsystemReply(2048, 3000))),
         false, 2048, listOf<uint32_t>(2048), 0},
        {"small buffer, report beyond it", 1024, 0,
         answers(SimBmicAnswer::reply(subsystemReply(3000, 3000)),
                 SimBmicAnswer::reply(subsystemReply(3000, 3000))),
         true, 3000, listOf<uint32_t>(1024, 3000), 0},
        {"small buffer, report within it", 1024, 0,
         answers(SimBmicAnswer::reply(subsystemReply(1024, 800))), true, 800,
         listOf<uint32_t>(1024), 0},
        {"small buffer, no report", 1024, 0,
         answers(SimBmicAnswer::reply(subsystemReply(1024, 0)),
                 SimBmicAnswer::reply(subsystemReply(2048, 0))),
         true, 2048, listOf<uint32_t>(1024, 2048), 0},
        {"small buffer, failed probe", 1024, 0,
         answers(SimBmicAnswer::failure(EIO), SimBmicAnswer::reply(subsystemReply(2048, 0))), true,
         2048, listOf<uint32_t>(1024, 2048), 0},
        {"buffer ends inside the field", 707, 0,
         answers(SimBmicAnswer::reply(subsystemReply(3000, 3000)),
                 SimBmicAnswer::reply(subsystemReply(2048, 0))),
         true, 2048, listOf<uint32_t>(707, 2048), 0},
        {"buffer just holds the field", 708, 0,
         answers(SimBmicAnswer::reply(subsystemReply(3000, 3000)),
                 SimBmicAnswer::reply(subsystemReply(3000, 3000))),
         true, 3000, listOf<uint32_t>(708, 3000), 0},
        {"buffer ends before the field", 512, 0,
         answers(SimBmicAnswer::reply(subsystemReply(3000, 3000)),
                 SimBmicAnswer::reply(subsystemReply(2048, 0))),
         true, 2048, listOf<uint32_t>(512, 2048), 0},
        {"a report beyond 16 bits is cut", 2048, 0,
         answers(SimBmicAnswer::reply(subsystemReply(2048, 0x12345678)),
                 SimBmicAnswer::reply(pattern(100, 9))),
         true, 0xFFFF, listOf<uint32_t>(2048, 0xFFFF), 0},
        {"a report one beyond 16 bits is cut", 2048, 0,
         answers(SimBmicAnswer::reply(subsystemReply(2048, 0x10000)),
                 SimBmicAnswer::reply(pattern(100, 9))),
         true, 0xFFFF, listOf<uint32_t>(2048, 0xFFFF), 0},
        {"a retried probe is not probed again", 2048, 0,
         answers(carrying(SimBmicAnswer::checkCondition(6, 0x29, 0), subsystemReply(2048, 3000)),
                 SimBmicAnswer::reply(subsystemReply(2048, 3000))),
         true, 2048, listOf<uint32_t>(2048, 2048), 1},
    };
    for (const Row &row : rows) {
        Bench bench;
        sleeps.clear();
        bench.ctrl->setBmicReply(0x66, Bytes(16, 0x5A));
        for (const SimBmicAnswer &answer : row.answers)
            bench.ctrl->queueBmicAnswer(0x66, answer);
        Bytes block = withLe32(Bytes(row.initialSize, 0), 704, row.initialReport);
        SubsystemSense command(block.data(), row.initialSize);

        EXPECT_EQ(row.result, command.execute(*bench.controller)) << row.name;
        EXPECT_EQ(row.stored, bench.controller->getOpcodeCounter(0x66)) << row.name;
        std::vector<SimBmicCommand> sent = bench.ctrl->bmicCommandsFor(0x66);
        std::vector<uint32_t> sizes;
        for (const SimBmicCommand &one : sent) {
            sizes.push_back(one.bufferSize);
            EXPECT_FALSE(one.write) << row.name;
            EXPECT_EQ(uint16_t(one.bufferSize), one.transferLength) << row.name;
            EXPECT_EQ(0u, one.parameter) << row.name;
        }
        EXPECT_EQ(row.sizes, sizes) << row.name;
        EXPECT_EQ(std::vector<int>(row.pauses, 2000), sleeps.all()) << row.name;

        // The buffer: the last reply, then zeros (a grown buffer keeps
        // nothing of the old one); an unanswered probe leaves the caller's
        // bytes.
        uint32_t finalSize = row.sizes.back();
        ASSERT_EQ(finalSize, command.bufferSize()) << row.name;
        const SimBmicAnswer &last = row.answers[row.sizes.size() - 1];
        Bytes expected =
            last.error == 0
                ? padded(Bytes(last.data.begin(),
                               last.data.begin() + std::min<size_t>(last.data.size(), finalSize)),
                         finalSize)
                : block;
        EXPECT_EQ(expected, Bytes(command.buffer(), command.buffer() + finalSize)) << row.name;

        // A later command of the opcode, from the drive below: one send with
        // the stored length (or its own larger buffer), no probe.
        SubsystemSense later;
        EXPECT_TRUE(later.execute(*bench.drive)) << row.name;
        sent = bench.ctrl->bmicCommandsFor(0x66);
        ASSERT_EQ(row.sizes.size() + 1, sent.size()) << row.name;
        EXPECT_EQ(std::max<uint32_t>(row.stored, 2048), sent.back().bufferSize) << row.name;
        EXPECT_EQ(row.stored, bench.controller->getOpcodeCounter(0x66)) << row.name;
    }
}

TEST_F(ControllerCommandTest, WithoutAControllerAboveAProbeIsNeverRead) {
    // A forwarder with no controller: every send fails with all status 0, so
    // the caller's bytes, which claim 3000, are never taken as a report.
    Common::shared_ptr<StandinForwarder> orphan(new StandinForwarder);
    Bytes block = subsystemReply(2048, 3000);
    SubsystemSense command(block.data(), 2048);
    EXPECT_FALSE(command.execute(*orphan));
    EXPECT_EQ(2048u, command.bufferSize());
    EXPECT_EQ(block, Bytes(command.buffer(), command.buffer() + 2048));
    EXPECT_EQ(0, command.getCommandStatus());
    EXPECT_EQ(0, command.getScsiStatus());
    EXPECT_EQ(0u, command.getLowLevelStatus());
    EXPECT_TRUE(sleeps.all().empty());
}

TEST_F(ControllerCommandTest, PlainTraitsOfOneOpcodeShareTheFirstStoredLength) {
    enum Which { SMALL, LARGE };
    struct Step {
        Which trait;
        uint32_t callerSize;
        uint32_t sent;
    };
    struct Row {
        const char *name;
        uint32_t preStored; // 0: none
        std::vector<Step> steps;
        uint32_t stored;
    };
    const Row rows[] = {
        {"small first fixes 256",
         0,
         {{SMALL, 256, 256}, {LARGE, 1024, 1024}, {SMALL, 256, 256}},
         256},
        {"large first fixes 1024", 0, {{LARGE, 1024, 1024}, {SMALL, 256, 1024}}, 1024},
        {"never below the caller's buffer", 0, {{SMALL, 2048, 2048}, {SMALL, 256, 256}}, 256},
        {"a caller's buffer below the default grows", 0, {{LARGE, 16, 1024}}, 1024},
        {"a stored length beyond the command block",
         0x7FFFFFFF,
         {{SMALL, 256, 0xFFFF}},
         0x7FFFFFFF},
    };
    for (const Row &row : rows) {
        Bench bench;
        bench.ctrl->setBmicReply(0x5B, Bytes(8, 0x77));
        if (row.preStored != 0)
            bench.controller->setOpcodeCounter(0x5B, row.preStored);
        for (size_t i = 0; i < row.steps.size(); ++i) {
            const Step &step = row.steps[i];
            // Alternately from the controller and from the drive below it.
            BMICDevice &device = i % 2 == 0 ? static_cast<BMICDevice &>(*bench.controller)
                                            : static_cast<BMICDevice &>(*bench.drive);
            Bytes block(step.callerSize, 0);
            bool result;
            uint32_t size;
            if (step.trait == SMALL) {
                SenseControllerCommand<SmallPlainTrait> command(block.data(), step.callerSize);
                result = command.execute(device);
                size = command.bufferSize();
            } else {
                SenseControllerCommand<LargePlainTrait> command(block.data(), step.callerSize);
                result = command.execute(device);
                size = command.bufferSize();
            }
            EXPECT_TRUE(result) << row.name << " step " << i;
            EXPECT_EQ(step.sent, size) << row.name << " step " << i;
            std::vector<SimBmicCommand> sent = bench.ctrl->bmicCommandsFor(0x5B);
            ASSERT_EQ(i + 1, sent.size()) << row.name << " step " << i;
            EXPECT_EQ(step.sent, sent.back().bufferSize) << row.name << " step " << i;
        }
        EXPECT_EQ(row.stored, bench.controller->getOpcodeCounter(0x5B)) << row.name;
    }
}

// --- data phases and request fields -----------------------------------------------

TEST_F(ControllerCommandTest, ANoTransferCommandSendsNoBuffer) {
    Bench bench;
    bench.ctrl->acceptBmicWrite(0x98);
    bench.ctrl->acceptBmicWrite(0xD1);
    // A length stored for the opcode does not matter without a data phase.
    bench.controller->setOpcodeCounter(0x98, 4096);

    NoTransferControllerCommand<PauseBackgroundActivityTrait> pause(1);
    NoTransferControllerCommand<CancelEventNotifyTrait> cancel;
    unsigned char *pauseBuffer = pause.buffer();
    Interface::SysMod::Command::BMICRequest block = pause.requestBlock();
    EXPECT_EQ(nullptr, block.data);
    EXPECT_EQ(0u, block.dataLength);
    EXPECT_EQ(5u, block.direction);
    EXPECT_EQ(1u, block.blockNumber);
    EXPECT_EQ(0x98, block.opcode);

    EXPECT_TRUE(pause.execute(*bench.controller));
    EXPECT_TRUE(cancel.execute(*bench.drive));
    struct Row {
        uint8_t opcode;
        uint32_t parameter;
    };
    const Row rows[] = {{0x98, 1}, {0xD1, 0}};
    for (const Row &row : rows) {
        std::vector<SimBmicCommand> sent = bench.ctrl->bmicCommandsFor(row.opcode);
        ASSERT_EQ(1u, sent.size()) << int(row.opcode);
        EXPECT_EQ(0x27, sent[0].cdb[0]) << int(row.opcode);
        EXPECT_EQ(0u, sent[0].bufferSize) << int(row.opcode);
        EXPECT_EQ(0, sent[0].cdb[7]) << int(row.opcode);
        EXPECT_EQ(0, sent[0].cdb[8]) << int(row.opcode);
        EXPECT_EQ(row.parameter, sent[0].parameter) << int(row.opcode);
    }
    EXPECT_EQ(nullptr, pause.request()->data);
    EXPECT_EQ(0u, pause.request()->dataLength);
    // The 512-byte buffer it owns stays where and as it was.
    EXPECT_EQ(pauseBuffer, pause.buffer());
    EXPECT_EQ(512u, pause.bufferSize());
    EXPECT_EQ(Bytes(512, 0), Bytes(pause.buffer(), pause.buffer() + 512));
    EXPECT_EQ(512u, cancel.bufferSize());
    EXPECT_EQ(4096u, bench.controller->getOpcodeCounter(0x98));
    EXPECT_EQ(-1, storedLength(*bench.controller, 0xD1));
}

TEST_F(ControllerCommandTest, ASetCommandSendsItsBufferAndDirectionFourReadsBack) {
    struct Row {
        const char *name;
        uint32_t direction;
        bool answeredInPlace;
    };
    const Row rows[] = {
        {"direction 2: written", 2, false},
        {"direction 4: written and answered in the same buffer", 4, true},
    };
    for (const Row &row : rows) {
        Bench bench;
        Bytes reply = pattern(8, 0x40);
        bench.ctrl->setBmicReply(0x9A, reply);
        bench.controller->setOpcodeCounter(0x9A, 4096); // set sends never settle
        Bytes outgoing = pattern(8, 0x10);
        SetControllerCommand<PerformDeviceManagementTrait> command(outgoing.data(), 8,
                                                                   row.direction);
        EXPECT_TRUE(command.execute(*bench.drive)) << row.name;
        std::vector<SimBmicCommand> sent = bench.ctrl->bmicCommandsFor(0x9A);
        ASSERT_EQ(1u, sent.size()) << row.name;
        EXPECT_TRUE(sent[0].write) << row.name;
        EXPECT_EQ(outgoing, sent[0].dataOut) << row.name;
        EXPECT_EQ(8u, sent[0].bufferSize) << row.name;
        EXPECT_EQ(8u, sent[0].transferLength) << row.name;
        EXPECT_EQ(8u, command.bufferSize()) << row.name;
        EXPECT_EQ(row.answeredInPlace ? reply : outgoing,
                  Bytes(command.buffer(), command.buffer() + 8))
            << row.name;
        EXPECT_EQ(4096u, bench.controller->getOpcodeCounter(0x9A)) << row.name;
    }
}

namespace {

struct OfaOutcome {
    bool result;
    Bytes buffer;
    uint32_t parameter, direction;
    Interface::SysMod::Command::BMICRequest before;
};

// Built as their users build them: direction 2, parameter 0.
template <class C> OfaOutcome runOfa(BMICDevice &device, Bytes &block) {
    C command(block.data(), uint32_t(block.size()), 2, 0);
    OfaOutcome out;
    out.before = command.requestBlock();
    out.result = command.execute(device);
    out.buffer = Bytes(command.buffer(), command.buffer() + command.bufferSize());
    out.parameter = command.parameter();
    out.direction = command.direction();
    return out;
}

} // namespace

TEST_F(ControllerCommandTest, TheOnlineActivationWritesCarryTheirSubCodes) {
    struct Row {
        const char *name;
        OfaOutcome (*run)(BMICDevice &, Bytes &);
        uint32_t parameter;
        uint32_t direction;
        bool answeredInPlace;
    };
    const Row rows[] = {
        {"initiate", &runOfa<SetOFAInitiate>, 2, 4, true},
        {"soft reset", &runOfa<SetOFASoftReset>, 5, 4, true},
        {"abort", &runOfa<SetOFAAbort>, 4, 2, false},
    };
    for (const Row &row : rows) {
        Bench bench;
        Bytes reply = pattern(16, 0x60);
        bench.ctrl->setBmicReply(0xD4, reply);
        // A length stored by an activation sense does not size these writes.
        bench.controller->setOpcodeCounter(0xD4, 4096);
        Bytes block = pattern(16, 0x20);
        OfaOutcome out = row.run(*bench.drive, block);

        EXPECT_TRUE(out.result) << row.name;
        EXPECT_EQ(row.parameter, out.parameter) << row.name;
        EXPECT_EQ(row.direction, out.direction) << row.name;
        EXPECT_EQ(row.parameter, out.before.blockNumber) << row.name;
        EXPECT_EQ(row.direction, out.before.direction) << row.name;
        EXPECT_EQ(0xD4, out.before.opcode) << row.name;
        EXPECT_EQ(16u, out.before.dataLength) << row.name;
        std::vector<SimBmicCommand> sent = bench.ctrl->bmicCommandsFor(0xD4);
        ASSERT_EQ(1u, sent.size()) << row.name;
        EXPECT_TRUE(sent[0].write) << row.name;
        EXPECT_EQ(row.parameter, sent[0].parameter) << row.name;
        EXPECT_EQ(16u, sent[0].bufferSize) << row.name;
        EXPECT_EQ(16u, sent[0].transferLength) << row.name;
        EXPECT_EQ(block, sent[0].dataOut) << row.name;
        EXPECT_EQ(row.answeredInPlace ? reply : block, out.buffer) << row.name;
        EXPECT_EQ(4096u, bench.controller->getOpcodeCounter(0xD4)) << row.name;
    }
}

namespace {

// The command with the caller's low byte of the drive index put into its
// request, its request block and its buffer noted before it runs.
template <class C>
std::unique_ptr<BmicCommand> withLowDriveIndex(C *command, uint8_t low,
                                               Interface::SysMod::Command::BMICRequest &before,
                                               unsigned char *&buffer) {
    command->request()->driveIndex = low;
    before = command->requestBlock();
    buffer = command->buffer();
    return std::unique_ptr<BmicCommand>(command);
}

} // namespace

TEST_F(ControllerCommandTest, TheRequestMembersReachTheCommandBlock) {
    struct Row {
        const char *name;
        bool set;
        uint32_t size;
        uint32_t parameter;
        uint32_t cdbTransferLength;
        uint8_t driveIndexHigh;
        uint8_t driveIndexLow; // put into the request by the caller
        const char *cdb;       // hexadecimal
    };
    const Row rows[] = {
        {"data length in bytes 7-8", false, 256, 0x05000000, 0, 0, 0,
         "26 00 05 00 00 00 46 01 00 00"},
        {"transfer length in place of the data length", false, 256, 0, 0x1234, 0, 0,
         "26 00 00 00 00 00 46 12 34 00"},
        {"low 16 bits of the transfer length", false, 256, 0, 0x12345, 0, 0,
         "26 00 00 00 00 00 46 23 45 00"},
        {"parameter most significant first, drive index high byte in byte 9", false, 256,
         0x11223344, 0, 0xAB, 0, "26 00 11 22 33 44 46 01 00 AB"},
        {"the caller's low byte of the drive index is kept", false, 256, 0x07000000, 0, 0x02, 0x07,
         "26 07 07 00 00 00 46 01 00 02"},
        {"a set with its transfer length", true, 100, 0, 0x0400, 0, 0,
         "27 00 00 00 00 00 6C 04 00 00"},
    };
    for (const Row &row : rows) {
        Bench bench;
        bench.ctrl->setBmicReply(0x46, pattern(256, 5));
        bench.ctrl->acceptBmicWrite(0x6C);
        Bytes block = pattern(row.size, 0x30);
        std::unique_ptr<BmicCommand> owner;
        Interface::SysMod::Command::BMICRequest before;
        unsigned char *buffer;
        if (row.set)
            owner = withLowDriveIndex(
                new SetControllerCommand<FlashFBWCTrait>(block.data(), row.size, 2, row.parameter,
                                                         row.cdbTransferLength, row.driveIndexHigh),
                row.driveIndexLow, before, buffer);
        else
            owner = withLowDriveIndex(new SenseControllerCommand<NVRAMPassThroughTrait>(
                                          block.data(), row.size, 0, row.parameter,
                                          row.cdbTransferLength, row.driveIndexHigh),
                                      row.driveIndexLow, before, buffer);
        // Without a device: the request one send fills.
        EXPECT_EQ(row.set ? 2u : 0u, before.direction) << row.name;
        EXPECT_EQ(row.parameter, before.blockNumber) << row.name;
        EXPECT_EQ(row.cdbTransferLength, before.blockCount) << row.name;
        EXPECT_EQ(uint32_t(row.driveIndexHigh) << 8 | row.driveIndexLow, before.driveIndex)
            << row.name;
        EXPECT_EQ(buffer, before.data) << row.name;
        EXPECT_EQ(row.size, before.dataLength) << row.name;

        EXPECT_TRUE(owner->execute(*bench.drive)) << row.name;
        const std::vector<SimBmicCommand> &sent = bench.ctrl->bmicCommands();
        ASSERT_EQ(1u, sent.size()) << row.name;
        EXPECT_EQ(hexBytes(row.cdb), Bytes(sent[0].cdb.begin(), sent[0].cdb.begin() + 10))
            << row.name;
        EXPECT_EQ(row.size, sent[0].bufferSize) << row.name;
        if (row.set) {
            EXPECT_EQ(block, sent[0].dataOut) << row.name;
        }
    }
}

TEST_F(ControllerCommandTest, StructuresAreConvertedBeforeASetAndAfterASense) {
    struct Row {
        const char *name;
        ConverterHostOrder order;
        bool converted;
    };
    const Row rows[] = {
        {"little-endian host: untouched", CONVERTER_HOST_LITTLE_ENDIAN, false},
        {"big-endian host: swapped", CONVERTER_HOST_BIG_ENDIAN, true},
    };
    for (const Row &row : rows) {
        Bench bench;
        setConverterHostOrder(row.order);
        Bytes reply = pattern(512, 0x11);
        bench.ctrl->setBmicReply(0x16, reply);
        bench.ctrl->setBmicReply(0xD0, reply);
        bench.ctrl->acceptBmicWrite(0xF1);
        bench.controller->setOpcodeCounter(0x16, 512);

        Bytes outgoing = pattern(512, 0x70);
        SetControllerCommand<FailPhysicalDriveTrait> fail(outgoing.data(), 512);
        EXPECT_TRUE(fail.execute(*bench.controller)) << row.name;
        Bytes wire = outgoing;
        convertByteOrder(ByteOrderLayouts::FAIL_PHYSICAL_DRIVE_OPERATION, wire.data(), wire.size(),
                         2);
        EXPECT_EQ(row.converted, wire != outgoing) << row.name;
        std::vector<SimBmicCommand> sent = bench.ctrl->bmicCommandsFor(0xF1);
        ASSERT_EQ(1u, sent.size()) << row.name;
        EXPECT_EQ(wire, sent[0].dataOut) << row.name;

        SenseControllerCommand<SetMaintenanceTrait> maintenance;
        EXPECT_TRUE(maintenance.execute(*bench.controller)) << row.name;
        Bytes host = reply;
        convertByteOrder(ByteOrderLayouts::MAINTENANCE_OPERATION, host.data(), host.size(), 0);
        EXPECT_EQ(row.converted, host != reply) << row.name;
        EXPECT_EQ(host, Bytes(maintenance.buffer(), maintenance.buffer() + 512)) << row.name;

        // A structure without converted members arrives as sent.
        SenseControllerCommand<NotifyOnEventTrait> notify(0x18001);
        EXPECT_TRUE(notify.execute(*bench.controller)) << row.name;
        EXPECT_EQ(reply, Bytes(notify.buffer(), notify.buffer() + 512)) << row.name;
    }
}

// --- the traits --------------------------------------------------------------------

namespace {

enum CommandKind { SENSE, SET, NO_TRANSFER };

struct TraitFacts {
    uint8_t opcode;
    uint32_t defaultLength;
    uint32_t lengthField;
    const ByteOrderLayout *layout;
};

struct KindRun {
    bool result;
    std::vector<SimBmicCommand> sent;
    Bytes outgoing;
};

struct TraitRow {
    const char *name;
    uint8_t opcode;
    CommandKind kind;
    uint32_t defaultLength;
    uint32_t lengthField;
    const char *structure;
    TraitFacts (*facts)();
    KindRun (*runKind)(CommandKind);
    KindRun (*runDefault)();
};

void answerEverything(Sim::SimArrayController &ctrl, uint8_t opcode) {
    ctrl.setBmicReply(opcode, Bytes(8, 0x3C));
    ctrl.acceptBmicWrite(opcode);
}

template <class T> TraitFacts factsOf() {
    return TraitFacts{T::OPCODE, T::DEFAULT_LENGTH, T::LENGTH_FIELD, T::layout()};
}

// The trait in its kind, with a buffer of its default length, on a fresh controller.
template <class T> KindRun runAsKind(CommandKind kind) {
    Bench bench;
    answerEverything(*bench.ctrl, T::OPCODE);
    KindRun out;
    if (kind == SENSE) {
        SenseControllerCommand<T> command;
        out.result = command.execute(*bench.drive);
    } else if (kind == SET) {
        out.outgoing = pattern(T::DEFAULT_LENGTH, 0x21);
        SetControllerCommand<T> command(out.outgoing.data(), T::DEFAULT_LENGTH);
        out.result = command.execute(*bench.drive);
    } else {
        NoTransferControllerCommand<T> command;
        out.result = command.execute(*bench.drive);
    }
    out.sent = bench.ctrl->bmicCommandsFor(T::OPCODE);
    return out;
}

// The trait read into a 1-byte buffer on a fresh controller: the read goes
// out with the trait's default length.
template <class T> KindRun runWithDefault() {
    Bench bench;
    answerEverything(*bench.ctrl, T::OPCODE);
    unsigned char one = 0;
    SenseControllerCommand<T> command(&one, 1);
    KindRun out;
    out.result = command.execute(*bench.controller) &&
                 bench.controller->getOpcodeCounter(T::OPCODE) == T::DEFAULT_LENGTH &&
                 command.bufferSize() == T::DEFAULT_LENGTH;
    out.sent = bench.ctrl->bmicCommandsFor(T::OPCODE);
    return out;
}

template <class T>
TraitRow row(const char *name, uint8_t opcode, CommandKind kind, uint32_t defaultLength,
             uint32_t lengthField, const char *structure) {
    return TraitRow{name,      opcode,      kind,          defaultLength,     lengthField,
                    structure, &factsOf<T>, &runAsKind<T>, &runWithDefault<T>};
}

} // namespace

TEST_F(ControllerCommandTest, EveryTraitCarriesItsOpcodeAndDefaultLength) {
    const uint32_t NONE = NO_LENGTH_FIELD;
    const TraitRow rows[] = {
        row<NotifyOnEventTrait>("NotifyOnEvent", 0xD0, SENSE, 512, NONE, "NOTIFY_ON_EVENT"),
        row<CLIPassThroughTrait>("CLIPassThrough", 0x6A, SET, 512, NONE, nullptr),
        row<CancelEventNotifyTrait>("CancelEventNotify", 0xD1, NO_TRANSFER, 512, NONE, nullptr),
        row<StartControllerPerformanceMonitoringTrait>("StartControllerPerformanceMonitoring", 0xA7,
                                                       NO_TRANSFER, 512, NONE, nullptr),
        row<StopControllerPerformanceMonitoringTrait>("StopControllerPerformanceMonitoring", 0xA9,
                                                      NO_TRANSFER, 512, NONE, nullptr),
        row<PauseBackgroundActivityTrait>("PauseBackgroundActivity", 0x98, NO_TRANSFER, 512, NONE,
                                          nullptr),
        row<ResumeBackgroundActivityTrait>("ResumeBackgroundActivity", 0x99, NO_TRANSFER, 512, NONE,
                                           nullptr),
        row<RecoverCacheModuleTrait>("RecoverCacheModule", 0xC3, NO_TRANSFER, 512, NONE, nullptr),
        row<FailPhysicalDriveTrait>("FailPhysicalDrive", 0xF1, SET, 512, NONE,
                                    "FAIL_PHYSICAL_DRIVE_OPERATION"),
        row<SenseSubsystemInformationTrait>("SenseSubsystemInformation", 0x66, SENSE, 2048, 704,
                                            "SUBSYSTEM_PARAMETERS"),
        row<ToggleActiveRomTrait>("ToggleActiveRom", 0xFC, NO_TRANSFER, 512, NONE, nullptr),
        row<SoftResetControllerTrait>("SoftResetController", 0x40, NO_TRANSFER, 512, NONE, nullptr),
        row<SetDeferredUpdateStatusTrait>("SetDeferredUpdateStatus", 0x37, SET, 4, NONE, nullptr),
        row<SenseDeferredUpdateStatusTrait>("SenseDeferredUpdateStatus", 0x27, SENSE, 156, NONE,
                                            "SENSE_DEFERRED_UPDATE_STATUS"),
        row<WriteDeferredUpdateTrait>("WriteDeferredUpdate", 0x36, SET, 204, NONE, nullptr),
        row<FlashDriveZentaCarrierTrait>("FlashDriveZentaCarrier", 0x6C, SET, 32768, NONE,
                                         "FLASH_DRIVE_ZENTA_CARRIER_PAYLOAD"),
        row<FlashPrundelBackplaneTrait>("FlashPrundelBackplane", 0x6C, SET, 512, NONE, nullptr),
        row<NVRAMPassThroughTrait>("NVRAMPassThrough (set)", 0x46, SET, 256, NONE,
                                   "NVRAM_PASS_THROUGH_PAYLOAD"),
        row<NVRAMPassThroughTrait>("NVRAMPassThrough (sense)", 0x46, SENSE, 256, NONE,
                                   "NVRAM_PASS_THROUGH_PAYLOAD"),
        row<CollectBufferTrait>("CollectBuffer", 0xD2, SET, 16384, NONE, nullptr),
        row<FreeCollectedBufferTrait>("FreeCollectedBuffer", 0xD3, NO_TRANSFER, 512, NONE, nullptr),
        row<FlashControllerFirmwareTrait>("FlashControllerFirmware", 0xF7, NO_TRANSFER, 512, NONE,
                                          nullptr),
        row<SetOFASoftResetTrait>("SetOFASoftReset", 0xD4, SET, 16, NONE, nullptr),
        row<SetOFAAbortTrait>("SetOFAAbort", 0xD4, SET, 16, NONE, "OFA_ABORT_DATA"),
        row<SetOFAInitiateTrait>("SetOFAInitiate", 0xD4, SET, 16, NONE, "OFA_INITIATE_DATA"),
        row<FlashFBWCTrait>("FlashFBWC", 0x6C, SET, 49152, NONE, "FLASH_FBWC_PAYLOAD"),
        row<SetMaintenanceTrait>("SetMaintenance", 0x16, SET, 512, 268, "MAINTENANCE_OPERATION"),
        row<PerformDeviceManagementTrait>("PerformDeviceManagement", 0x9A, SET, 8, NONE,
                                          "PERFORM_DEVICE_MANAGEMENT_BUFFER"),
        row<EraseDriveTrait>("EraseDrive", 0xE4, SET, 1024, 12, nullptr),
    };
    // The two structures of these traits that have converted members.
    ASSERT_NE(nullptr, findByteOrderLayout("FAIL_PHYSICAL_DRIVE_OPERATION"));
    ASSERT_NE(nullptr, findByteOrderLayout("MAINTENANCE_OPERATION"));

    for (const TraitRow &row : rows) {
        TraitFacts facts = row.facts();
        EXPECT_EQ(row.opcode, facts.opcode) << row.name;
        EXPECT_EQ(row.defaultLength, facts.defaultLength) << row.name;
        EXPECT_EQ(row.lengthField, facts.lengthField) << row.name;
        const ByteOrderLayout *layout =
            row.structure != nullptr ? findByteOrderLayout(row.structure) : nullptr;
        EXPECT_EQ(layout, facts.layout) << row.name;

        KindRun kind = row.runKind(row.kind);
        EXPECT_TRUE(kind.result) << row.name;
        ASSERT_EQ(1u, kind.sent.size()) << row.name;
        const SimBmicCommand &sent = kind.sent[0];
        EXPECT_EQ(row.opcode, sent.cdb[6]) << row.name;
        EXPECT_EQ(row.kind == SENSE ? 0x26 : 0x27, sent.cdb[0]) << row.name;
        uint32_t length = row.kind == NO_TRANSFER ? 0 : row.defaultLength;
        EXPECT_EQ(length, sent.bufferSize) << row.name;
        EXPECT_EQ(uint16_t(length), sent.transferLength) << row.name;
        if (row.kind == SET) {
            EXPECT_EQ(kind.outgoing, sent.dataOut) << row.name;
        }

        // Read into a 1-byte buffer on a fresh controller, the trait's
        // default length is what goes out (after a probe where the trait
        // reports its length).
        KindRun read = row.runDefault();
        EXPECT_TRUE(read.result) << row.name;
        size_t sends = row.lengthField != NONE ? 2 : 1;
        ASSERT_EQ(sends, read.sent.size()) << row.name;
        EXPECT_EQ(row.defaultLength, read.sent.back().bufferSize) << row.name;
        EXPECT_EQ(uint16_t(row.defaultLength), read.sent.back().transferLength) << row.name;
        if (sends == 2) {
            EXPECT_EQ(1u, read.sent[0].bufferSize) << row.name;
        }
    }
}
