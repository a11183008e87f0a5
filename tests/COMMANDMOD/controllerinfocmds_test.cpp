/*
 * Runs the controller information commands against a simulated controller and checks the command
 * block, transfer length, buffer and kept length that result. A table of rows pairs each expected
 * block, size and direction with a runner that builds a new command on each call, so a length
 * carried from one run to the next has to come from the device, not the command object. Typically
 * a test sets replies by opcode, renews the controller, notes how many commands it has received,
 * runs, and compares only what arrived after that mark. The length kept per opcode, read with
 * getOpcodeCounter, is the state the tests turn on.
 */
#include "controllerinfocmds.h"

#include "COMMANDMOD/bmictestsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace BmicTest;

namespace {

// What one command showed before and after its execution.
struct Outcome {
    Bytes plannedCdb; // from the request block, without a device
    // Differs from finalSize when the controller reports a longer reply: identify starts at 1024
    // and can end at 1664.
    uint32_t initialSize = 0;
    uint32_t direction = 0;
    bool result = false;
    uint32_t finalSize = 0;
    Bytes buffer; // after execute
    uint8_t driveIndexHigh = 0;
};

// Reads the block, size and direction before execute, because a negotiated read may grow the
// buffer and the transfer length while it runs. The default retry limit of 60 is what the rows
// use; a test that needs another limit calls this directly.
template <class Command>
Outcome runCommand(Command &command, BMICDevice &device, uint8_t retryLimit = 60) {
    Outcome run;
    run.plannedCdb = cdbOf(command.requestBlock());
    run.initialSize = command.bufferSize();
    run.direction = command.direction();
    command.setRetryLimit(retryLimit);
    run.result = command.execute(device);
    run.finalSize = command.bufferSize();
    // The buffer pointer and size are fetched again after execute, since the buffer may have
    // grown. The bytes are copied because the command is destroyed when its runner returns, while
    // the Outcome lives on.
    run.buffer = Bytes(command.buffer(), command.buffer() + command.bufferSize());
    run.driveIndexHigh = command.driveIndexHigh();
    return run;
}

typedef std::function<Outcome(BMICDevice &)> InfoRunner;

// A fresh command built with these arguments, run on the device.
template <class Command, class... A> InfoRunner infoRunWith(A... args) {
    // The arguments are captured by value, but a captured pointer is still only a pointer. The
    // data behind it must outlive the runner, which is why the write row points into the
    // namespace-scope WRITTEN_PARAMETERS and not into a temporary.
    return [=](BMICDevice &device) {
        // With no arguments this still defines a value-initialized object, not a function
        // declaration, so the same template serves runFresh.
        Command command(args...);
        return runCommand(command, device);
    };
}

template <class Command> Outcome runFresh(BMICDevice &device) {
    return infoRunWith<Command>()(device);
}

// The initial contents of the parameters write.
const Bytes WRITTEN_PARAMETERS = pattern(512, 0x31);

struct CommandRow {
    const char *name;
    InfoRunner run;
    const char *cdb; // the command block the controller receives, hexadecimal
    uint32_t size;   // buffer size and transfer length
    uint32_t direction;
    // Byte offset of the 32-bit little-endian length member inside the reply, for example 196 for
    // identify. It also selects which rows the negotiation tests run.
    uint32_t lengthField; // NO_LENGTH_FIELD: the reply length is fixed
    // Handed to converted() to work out the expected host-order bytes; null in rows that name no
    // structure layout.
    const ByteOrderLayout *layout;

    Bytes block() const { return hexBytes(cdb); }
};

std::vector<CommandRow> commandRows() {
    using namespace ByteOrderLayouts;
    const uint32_t NONE = NO_LENGTH_FIELD;
    // In each block, byte 6 is the opcode used to look up replies, bytes 2 to 5 hold the selector
    // with its high byte first, and bytes 7 and 8 hold the transfer length, also high byte first.
    // So selector 0x01020304 gives 01 02 03 04, and 1516 bytes gives 05 EC. Byte 9 carries the low
    // byte of the sensor table selector, so 0x1207 leaves 07. A changed default size must be
    // changed in both the block and the size column.
    return {
        {"identify", runFresh<SenseControllerCommand<IdentifyControllerTrait>>,
         "26 00 00 00 00 00 11 04 00 00", 1024, 0, 196, &IDENTIFY_CONTROLLER},
        {"controller parameters", runFresh<SenseControllerCommand<SenseControllerParametersTrait>>,
         "26 00 00 00 00 00 64 02 00 00", 512, 0, NONE, &CONTROLLER_PARAMETERS},
        {"set controller parameters",
         infoRunWith<SetControllerCommand<SetControllerParametersTrait>>(WRITTEN_PARAMETERS.data(),
                                                                         512u),
         "27 00 00 00 00 00 63 02 00 00", 512, 2, NONE, &CONTROLLER_PARAMETERS},
        {"bus parameters of enclosure 3",
         infoRunWith<SenseControllerCommand<SenseBusParametersTrait>>(3u),
         "26 00 00 00 00 03 65 06 00 00", 1536, 0, 412, &SENSE_BUS_PARAMETERS},
        {"bus parameters, selector byte order",
         infoRunWith<SenseControllerCommand<SenseBusParametersTrait>>(0x01020304u),
         "26 00 01 02 03 04 65 06 00 00", 1536, 0, 412, &SENSE_BUS_PARAMETERS},
        {"feature pages", runFresh<GetSenseFeaturePages>, "26 00 FF FF 00 00 61 02 00 00", 512, 0,
         NONE, nullptr},
        {"surface status", runFresh<SenseControllerCommand<SenseSurfaceStatusTrait>>,
         "26 00 00 00 00 00 70 1C 00 00", 7168, 0, 1422, &SURFACE_STATUS},
        {"MNP status", runFresh<SenseControllerCommand<SenseMNPStatusTrait>>,
         "26 00 00 00 00 00 72 00 10 00", 16, 0, NONE, &MNP_STATUS},
        {"maintenance", runFresh<SenseControllerCommand<SenseMaintenanceTrait>>,
         "26 00 00 00 00 00 17 02 00 00", 512, 0, 268, &MAINTENANCE_OPERATION},
        {"sensor information", runFresh<SenseControllerCommand<SenseSensorInfoTrait>>,
         "26 00 00 00 00 00 78 05 EC 00", 1516, 0, NONE, nullptr},
        {"sensor table 1", infoRunWith<SenseSensorInfoTemps>(1u), "26 00 00 00 00 00 78 05 EC 01",
         1516, 0, NONE, nullptr},
        {"sensor table, low byte of the selector only", infoRunWith<SenseSensorInfoTemps>(0x1207u),
         "26 00 00 00 00 00 78 05 EC 07", 1516, 0, NONE, nullptr},
        {"expansion ability", runFresh<SenseControllerCommand<SenseExpansionAbilityTrait>>,
         "26 00 00 00 00 00 59 02 00 00", 512, 0, 44, &SENSE_EXPANSION_ABILITY},
        {"drive erase progress", runFresh<SenseControllerCommand<SenseDriveEraseProgressTrait>>,
         "26 00 00 00 00 00 E5 04 00 00", 1024, 0, 12, nullptr},
        {"power mode", runFresh<GetPowerMode>, "26 00 00 00 00 01 EE 00 11 00", 17, 0, NONE,
         nullptr},
        {"default power mode", runFresh<GetDefaultPowerMode>, "26 00 00 00 00 03 EE 00 01 00", 1, 0,
         NONE, nullptr},
        {"total board power", runFresh<GetTotalBoardPower>, "26 00 00 00 00 00 ED 00 04 00", 4, 0,
         NONE, nullptr},
    };
}

// Byte 0 is only 26 for reads or 27 for writes; the value that tells the commands apart is in byte
// 6, for example 0x11 for identify.
uint8_t opcodeOf(const CommandRow &row) { return row.block()[6]; }

// The reply the controller gives a row's command in one read: a pattern,
// with the reply's own size in its length member where it has one.
Bytes replyFor(const CommandRow &row, uint32_t size) {
    // Deriving the pattern's second argument from the opcode ties the expected bytes to the
    // command: opcode 0x11 passes 0x12.
    Bytes reply = pattern(size, uint8_t(opcodeOf(row) + 1));
    // The pattern bytes at this offset would otherwise be taken as a reported length and could
    // trigger a second, longer read.
    if (row.lengthField != NO_LENGTH_FIELD)
        reply = withLe32(reply, row.lengthField, size);
    return reply;
}

class ControllerInfoTest : public ControllerTest {};

// A device below a controller that has no controller transport above it;
// it counts what reaches it.
class CountingOrphan : public BMICForwardDevice {
public:
    bool sendBMIC(BmicCommand &command) override {
        // Counted before forwarding, so a send that fails is counted too.
        ++sends;
        return BMICForwardDevice::sendBMIC(command);
    }
    int sends = 0;
};

} // namespace

// Every command of the family, on a fresh controller whose replies report
// exactly the default length: one request with the expected command block,
// buffer and direction; the reply converted to host order (writes: the
// structure converted to the wire before it is sent) by its structure's
// converter, checked on this host and with a forced big-endian host.
TEST_F(ControllerInfoTest, EachCommandSendsItsBlockBufferAndDirection) {
    const ConverterHostOrder orders[] = {CONVERTER_HOST_DETECTED, CONVERTER_HOST_BIG_ENDIAN};
    for (ConverterHostOrder order : orders) {
        // Set before the command runs, because both the command's own conversion and the expected
        // bytes from converted() have to use the same host order.
        setConverterHostOrder(order);
        for (const CommandRow &row : commandRows()) {
            std::string name = std::string(row.name) +
                               (order == CONVERTER_HOST_BIG_ENDIAN ? " (big-endian host)" : "");
            uint8_t opcode = opcodeOf(row);
            Bytes reply = replyFor(row, row.size);
            // Direction 0 is a read and needs reply data; the write row only needs its opcode
            // accepted.
            if (row.direction == 0)
                ctrl->setBmicReply(opcode, reply);
            else
                ctrl->acceptBmicWrite(opcode);
            // Rows share opcodes, so a length kept from an earlier row would change the next one.
            // After the 17-byte power mode, the default power mode would ask for 17 bytes instead
            // of its own 1.
            renewController();
            size_t before = ctrl->bmicCommands().size();

            Outcome run = row.run(controller);

            EXPECT_EQ(row.block(), run.plannedCdb) << name;
            EXPECT_EQ(row.size, run.initialSize) << name;
            EXPECT_EQ(row.direction, run.direction) << name;
            EXPECT_TRUE(run.result) << name;
            std::vector<SimBmicCommand> sent = receivedSince(before);
            // A wrong count is recorded and the row skipped, so sent[0] is not read from an empty
            // vector and the remaining rows still run. A fatal assertion would end the whole
            // table.
            if (sent.size() != 1u) {
                ADD_FAILURE() << name << ": unexpected command count or reply";
                continue;
            }
            EXPECT_EQ(row.block(), sent[0].cdb) << name;
            EXPECT_EQ(row.size, sent[0].bufferSize) << name;
            EXPECT_EQ(row.direction != 0, sent[0].write) << name;
            EXPECT_EQ(row.size, run.finalSize) << name;
            // Byte 9 is zero except in the sensor table rows, where it is 1 or 7.
            EXPECT_EQ(row.block()[9], run.driveIndexHigh) << name;
            if (row.direction == 0) {
                EXPECT_EQ(converted(row.layout, reply, 0), run.buffer) << name;
                // A read leaves its length on the controller even when the reply has no length
                // member, so the 4-byte board power read stores 4. The write branch expects the
                // counter to stay 0.
                EXPECT_EQ(row.size, controller.getOpcodeCounter(opcode)) << name;
            } else {
                EXPECT_EQ(converted(row.layout, WRITTEN_PARAMETERS, 2), sent[0].dataOut) << name;
                EXPECT_EQ(0u, controller.getOpcodeCounter(opcode)) << name;
            }
        }
    }
}

// The traits with a length member on a controller that reports more than
// the default: a probe of the default length, then one read of the reported
// length; the next command of the opcode reads that length at once.
TEST_F(ControllerInfoTest, LengthReportingCommandsGrowToTheReportedLength) {
    for (const CommandRow &row : commandRows()) {
        if (row.lengthField == NO_LENGTH_FIELD)
            continue;
        uint8_t opcode = opcodeOf(row);
        // The extra 640 bytes make the report longer than the default while still fitting the
        // 16-bit transfer length: identify goes from 1024 to 1664, surface status from 7168 to
        // 7808.
        uint32_t longer = row.size + 640;
        Bytes reply = replyFor(row, longer);
        ctrl->setBmicReply(opcode, reply);
        renewController();
        size_t before = ctrl->bmicCommands().size();

        Outcome first = row.run(controller);
        EXPECT_TRUE(first.result) << row.name;
        std::vector<SimBmicCommand> sent = receivedSince(before);
        // The first entry is the probe at the default length and the second the full read. Growing
        // in more steps, or going straight to the long read, would fail here.
        EXPECT_EQ((std::vector<uint16_t>{uint16_t(row.size), uint16_t(longer)}),
                  transferLengths(sent))
            << row.name;
        if (sent.size() != 2u) {
            ADD_FAILURE() << row.name << ": unexpected command count or reply";
            continue;
        }
        EXPECT_EQ(row.size, sent[0].bufferSize) << row.name;
        EXPECT_EQ(longer, sent[1].bufferSize) << row.name;
        // Only bytes 0 to 6 are compared because the length in bytes 7 and 8 must differ between
        // the two: 04 00 and then 06 80 for identify.
        EXPECT_EQ(Bytes(sent[0].cdb.begin(), sent[0].cdb.begin() + 7),
                  Bytes(sent[1].cdb.begin(), sent[1].cdb.begin() + 7))
            << row.name;
        EXPECT_EQ(longer, first.finalSize) << row.name;
        // Compared with the raw reply, without converted(), so it expects a host whose byte order
        // matches the little-endian wire format.
        EXPECT_EQ(reply, first.buffer) << row.name;
        EXPECT_EQ(longer, controller.getOpcodeCounter(opcode)) << row.name;

        before = ctrl->bmicCommands().size();
        // The runner builds a new command that again starts at its default size, so a single read
        // of the longer length shows that the length came from the controller's counter.
        Outcome next = row.run(controller);
        EXPECT_TRUE(next.result) << row.name;
        EXPECT_EQ(std::vector<uint16_t>{uint16_t(longer)}, transferLengths(receivedSince(before)))
            << row.name;
        EXPECT_EQ(longer, next.finalSize) << row.name;
    }
}

// The identification's negotiation with controllers that report the
// default, more, less, nothing, fail the probe, answer short or report a
// hostile length; then what the next identification on the same controller
// sends.
TEST_F(ControllerInfoTest, IdentificationNegotiatesItsReplyLength) {
    struct Row {
        const char *name;
        // Used up first, one answer per send; after that the standing reply answers. This lets a
        // row fail its probe and still have the next identification succeed.
        std::vector<SimBmicAnswer> queued; // answered before the reply below
        Bytes reply;
        uint8_t retryLimit;
        std::vector<uint16_t> sends;
        bool result;
        // Can be smaller than what is transferred. A report of 400 is stored as 400, yet both this
        // command and the next still read 1024, because the command's default is the lower bound.
        uint32_t stored;
        uint32_t finalSize;
        std::vector<uint16_t> nextSends;
        // Expected number of waits between attempts; only the unit attention row has one.
        size_t pauses;
    };
    const Bytes identify = pattern(1024, 5);
    const Bytes longIdentify = withLe32(pattern(1664, 5), 196, 1664);
    // Failed and retried probes still leave 1024 stored, so the next identification sends one
    // 1024-byte read and does not grow, although the standing reply reports 1664. A report of 0 or
    // a reply of 100 bytes, which ends before offset 196, also falls back to 1024. Larger reports
    // are capped at 0xFFFF, the most a 16-bit length can hold; cutting 0x10000 down to its low 16
    // bits would have given 0.
    const Row rows[] = {
        {"reports 1024", answers(), withLe32(identify, 196, 1024), 60, listOf<uint16_t>(1024), true,
         1024, 1024, listOf<uint16_t>(1024), 0},
        {"reports 1664", answers(), longIdentify, 60, listOf<uint16_t>(1024, 1664), true, 1664,
         1664, listOf<uint16_t>(1664), 0},
        {"reports 0", answers(), withLe32(identify, 196, 0), 60, listOf<uint16_t>(1024), true, 1024,
         1024, listOf<uint16_t>(1024), 0},
        {"reports 400", answers(), withLe32(identify, 196, 400), 60, listOf<uint16_t>(1024), true,
         400, 1024, listOf<uint16_t>(1024), 0},
        {"probe fails", answers(SimBmicAnswer::failure(EIO)), longIdentify, 0,
         listOf<uint16_t>(1024), false, 1024, 1024, listOf<uint16_t>(1024), 0},
        {"probe refused, not retried", answers(SimBmicAnswer::checkCondition(5, 0x20, 0)),
         longIdentify, 60, listOf<uint16_t>(1024), false, 1024, 1024, listOf<uint16_t>(1024), 0},
        {"probe retried after unit attention: no second probe",
         answers(SimBmicAnswer::checkCondition(6, 0x29, 0)), longIdentify, 60,
         listOf<uint16_t>(1024, 1024), true, 1024, 1024, listOf<uint16_t>(1024), 1},
        {"short reply without the length member", answers(),
         Bytes(identify.begin(), identify.begin() + 100), 60, listOf<uint16_t>(1024), true, 1024,
         1024, listOf<uint16_t>(1024), 0},
        {"hostile length", answers(), withLe32(identify, 196, 0xFFFFFFFFu), 60,
         listOf<uint16_t>(1024, 0xFFFF), true, 0xFFFF, 0xFFFF, listOf<uint16_t>(0xFFFF), 0},
        {"length beyond 16 bits", answers(), withLe32(identify, 196, 0x10000), 60,
         listOf<uint16_t>(1024, 0xFFFF), true, 0xFFFF, 0xFFFF, listOf<uint16_t>(0xFFFF), 0},
    };
    for (const Row &row : rows) {
        ctrl->setBmicReply(0x11, row.reply);
        for (const SimBmicAnswer &answer : row.queued)
            ctrl->queueBmicAnswer(0x11, answer);
        renewController();
        // Waits recorded for the previous row would otherwise be counted against this one.
        sleeps.clear();
        size_t before = ctrl->bmicCommands().size();

        SenseControllerCommand<IdentifyControllerTrait> command;
        // Called directly instead of through a runner, because the failing probe needs a retry
        // limit of 0 and the runners keep the default of 60.
        Outcome run = runCommand(command, controller, row.retryLimit);

        EXPECT_EQ(row.sends, transferLengths(receivedSince(before))) << row.name;
        EXPECT_EQ(row.result, run.result) << row.name;
        EXPECT_EQ(row.stored, controller.getOpcodeCounter(0x11)) << row.name;
        EXPECT_EQ(row.finalSize, run.finalSize) << row.name;
        // Builds a list of row.pauses entries, each 2000, so a row with no pause expects an empty
        // list.
        EXPECT_EQ(std::vector<int>(row.pauses, 2000), sleeps.all()) << row.name;
        if (row.result) {
            // Only bytes present on both sides are compared: 100 for the short reply, and 1024 for
            // a capped length, where the buffer has 65535 bytes but the reply supplied just 1024.
            size_t kept = std::min(row.reply.size(), size_t(run.finalSize));
            EXPECT_EQ(Bytes(row.reply.begin(), row.reply.begin() + long(kept)),
                      Bytes(run.buffer.begin(), run.buffer.begin() + long(kept)))
                << row.name;
        }

        before = ctrl->bmicCommands().size();
        Outcome next = runFresh<SenseControllerCommand<IdentifyControllerTrait>>(controller);
        EXPECT_TRUE(next.result) << row.name;
        EXPECT_EQ(row.nextSends, transferLengths(receivedSince(before))) << row.name;
        // The second identification must leave the kept length as it was, including the 400 that
        // is below its own transfer size.
        EXPECT_EQ(row.stored, controller.getOpcodeCounter(0x11)) << row.name;
    }
}

// The current and the default power mode share opcode 0xEE: the first one
// sent fixes its length on the controller.
TEST_F(ControllerInfoTest, PowerModesShareTheirOpcodesLength) {
    const Bytes current = pattern(17, 0x40);
    const Bytes defaultMode{0x02};
    // The second argument matches the selector in byte 5 of the block, 1 for the current mode and
    // 3 for the default mode, so one opcode can return two different replies.
    ctrl->setBmicReply(0xEE, 1, 0, current);
    ctrl->setBmicReply(0xEE, 3, 0, defaultMode);
    struct Row {
        const char *name;
        bool currentFirst;
        uint32_t stored;
    };
    const Row rows[] = {{"current first", true, 17}, {"default first", false, 1}};
    for (const Row &row : rows) {
        renewController();
        size_t before = ctrl->bmicCommands().size();
        Outcome currentRun, defaultRun;
        if (row.currentFirst) {
            currentRun = runFresh<GetPowerMode>(controller);
            defaultRun = runFresh<GetDefaultPowerMode>(controller);
        } else {
            defaultRun = runFresh<GetDefaultPowerMode>(controller);
            currentRun = runFresh<GetPowerMode>(controller);
        }
        EXPECT_TRUE(currentRun.result) << row.name;
        EXPECT_TRUE(defaultRun.result) << row.name;
        EXPECT_EQ(row.stored, controller.getOpcodeCounter(0xEE)) << row.name;
        std::vector<SimBmicCommand> sent = receivedSince(before);
        if (sent.size() != 2u) {
            ADD_FAILURE() << row.name << ": unexpected command count or reply";
            continue;
        }
        const SimBmicCommand &second = sent[1];
        // Both orders give 17 for the second command, for different reasons. After the current
        // mode, the default mode takes over the kept 17; after the default mode, the kept 1 is
        // below the current mode's own 17, which wins while the stored value stays 1.
        EXPECT_EQ(17, second.transferLength) << row.name;
        EXPECT_EQ(17u, second.bufferSize) << row.name;
        EXPECT_EQ(row.currentFirst ? 3u : 1u, second.parameter) << row.name;
        EXPECT_EQ(current, currentRun.buffer) << row.name;
        EXPECT_EQ(row.currentFirst ? 17u : 1u, defaultRun.finalSize) << row.name;
        // Guards the index below. Only the first byte is checked because the buffer may be 17
        // bytes long while the reply has one.
        if (defaultRun.buffer.empty()) {
            ADD_FAILURE() << row.name << ": unexpected command count or reply";
            continue;
        }
        EXPECT_EQ(0x02, defaultRun.buffer[0]) << row.name;
    }
}

// The parameters write is built from a copy of a parameters read, changed
// and sent whole whatever the controller holds for its opcode.
TEST_F(ControllerInfoTest, ParametersWriteSendsTheChangedCopyWhole) {
    const Bytes parameters = pattern(512, 0x11);
    ctrl->setBmicReply(0x64, parameters);
    ctrl->acceptBmicWrite(0x63);
    // A deliberately wrong kept length. If the write used it as a read would, it would send 4096
    // bytes instead of its 512.
    controller.setOpcodeCounter(0x63, 4096);

    SenseControllerCommand<SenseControllerParametersTrait> read;
    // Fatal on failure, since the write below is built from this buffer.
    ASSERT_TRUE(read.execute(controller));
    SetControllerCommand<SetControllerParametersTrait> write(read.buffer(), read.bufferSize());
    // Separate buffers are needed so that clearing bytes in the write leaves the read's data as it
    // was, which is checked again after the send.
    ASSERT_NE(read.buffer(), write.buffer());
    std::memset(write.buffer() + 156, 0, 16); // the primary boot volume
    size_t before = ctrl->bmicCommands().size();
    EXPECT_TRUE(write.execute(controller));

    std::vector<SimBmicCommand> sent = receivedSince(before);
    ASSERT_EQ(1u, sent.size());
    EXPECT_TRUE(sent[0].write);
    EXPECT_EQ(512, sent[0].transferLength);
    Bytes expected = parameters;
    // Clears bytes 156 to 171, the same 16 that were cleared in the write's buffer; every other
    // byte must arrive as it was read.
    std::fill(expected.begin() + 156, expected.begin() + 172, 0);
    EXPECT_EQ(expected, sent[0].dataOut);
    EXPECT_EQ(parameters, Bytes(read.buffer(), read.buffer() + read.bufferSize()));
    EXPECT_EQ(4096u, controller.getOpcodeCounter(0x63));
    EXPECT_EQ(512u, write.bufferSize());
}

// The sensor-table read and the plain sensor read share opcode 0x78's length.
TEST_F(ControllerInfoTest, SensorTableReadSharesTheSensorReadsLength) {
    ctrl->setBmicReply(0x78, pattern(1516, 9));
    SenseSensorInfoTemps first(1);
    Outcome table = runCommand(first, controller);
    EXPECT_TRUE(table.result);
    EXPECT_EQ(1u, table.driveIndexHigh);
    EXPECT_EQ(1516u, controller.getOpcodeCounter(0x78));

    // Above the 1516-byte default, so a command that ignored the kept length would show up with
    // 1516 in the transfers below.
    controller.setOpcodeCounter(0x78, 2000);
    size_t before = ctrl->bmicCommands().size();
    Outcome plain = runFresh<SenseControllerCommand<SenseSensorInfoTrait>>(controller);
    SenseSensorInfoTemps second(1);
    Outcome again = runCommand(second, controller);
    std::vector<SimBmicCommand> sent = receivedSince(before);
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ((std::vector<uint16_t>{2000, 2000}), transferLengths(sent));
    EXPECT_EQ(0, sent[0].cdb[9]);
    EXPECT_EQ(1, sent[1].cdb[9]);
    // Bytes 0 to 8 include the transfer length, so the two reads may differ only in byte 9, the
    // table selector.
    EXPECT_EQ(Bytes(sent[0].cdb.begin(), sent[0].cdb.begin() + 9),
              Bytes(sent[1].cdb.begin(), sent[1].cdb.begin() + 9));
    EXPECT_EQ(2000u, plain.finalSize);
    EXPECT_EQ(2000u, again.finalSize);
}

// Below a device without a controller transport the kept length reads 0 and
// is never stored: every negotiated command probes once, fails, and never
// grows; nothing reaches the kernel.
TEST_F(ControllerInfoTest, WithoutAControllerTransportEveryNegotiatedCommandProbesAndFails) {
    for (const CommandRow &row : commandRows()) {
        if (row.lengthField == NO_LENGTH_FIELD)
            continue;
        // A new device for each row keeps its send count separate from those of other rows.
        CountingOrphan orphan;
        // The second round shows that the first left nothing behind: the size is still the default
        // and again only one send is made, two in total, even with a retry limit of 60.
        for (int round = 0; round < 2; ++round) {
            Outcome run = row.run(orphan);
            EXPECT_FALSE(run.result) << row.name << " round " << round;
            EXPECT_EQ(row.size, run.finalSize) << row.name;
        }
        EXPECT_EQ(2, orphan.sends) << row.name;
        EXPECT_EQ(0u, orphan.getOpcodeCounter(opcodeOf(row))) << row.name;
    }
    EXPECT_TRUE(kernel.calls().empty());
    EXPECT_TRUE(ctrl->bmicCommands().empty());
}
