/*
 * Runs the logical and physical drive commands against a simulated controller and checks command
 * blocks, byte order conversion, learned reply lengths, retries and copying. Commands of unrelated
 * types are wrapped behind Subject, and table rows hold a Factory, so each row builds its own
 * command when it runs. The state that ties commands together is a length per opcode kept on the
 * controller: a data-in command stores one there, and later commands size their buffers by it.
 * Tests therefore start a case on a renewed controller or a new DeviceTree, and remember how many
 * commands had arrived before looking at the new ones.
 */
#include "drivecmds.h"

#include "COMMANDMOD/bmictestsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace BmicTest;

namespace {

// A reply of size bytes whose u32 at field (little-endian) is value.
Bytes replyReporting(size_t size, uint32_t field, uint32_t value, uint8_t seed = 11) {
    // The pattern fills the whole reply so that entire buffers can be compared; then four bytes
    // from field on are replaced. The size must be at least field + 4 for the value to fit.
    return withLe32(pattern(size, seed), field, value);
}

// Joins bytes 2 to 5 with the highest byte first. The block 26 00 05 01 02 00 gives 0x05010200, so
// for physical drive commands the low byte of the drive number ends up on top of this value.
uint32_t parameterOf(const Bytes &cdb) {
    return (uint32_t(cdb[2]) << 24) | (uint32_t(cdb[3]) << 16) | (uint32_t(cdb[4]) << 8) | cdb[5];
}

// --- commands as table entries -----------------------------------------------------

// Any of the command classes, seen the same way.
struct Subject {
    // Rows hold their command through a unique_ptr to this base, so the destructor has to be
    // virtual for the wrapped command to be destroyed.
    virtual ~Subject() {}
    virtual BmicCommand &command() = 0;
    virtual BMICRequest block() const = 0;
    virtual unsigned char *buffer() const = 0;
    virtual uint32_t bufferSize() const = 0;
    virtual std::unique_ptr<Subject> copy() const = 0;
};

// Adapts one command class to Subject by holding it as a value. The command classes need no common
// interface for their buffers this way, only members with the same names.
template <class C> struct Held : Subject {
    template <class... A> explicit Held(A... args) : c(args...) {}
    Held(const Held &other) = default;
    BmicCommand &command() override { return c; }
    BMICRequest block() const override { return c.requestBlock(); }
    unsigned char *buffer() const override { return c.buffer(); }
    uint32_t bufferSize() const override { return c.bufferSize(); }
    // Goes through the copy constructor of C, so the copy test below exercises the copying of the
    // command itself and not just of the wrapper.
    std::unique_ptr<Subject> copy() const override {
        return std::unique_ptr<Subject>(new Held<C>(*this));
    }
    C c;
};

typedef std::function<std::unique_ptr<Subject>()> Factory;

// The arguments are captured by value and each call builds a new command from them. For a pointer
// only the pointer is captured, so a block handed to a set command must outlive the factory; the
// constants below do. The argument types are deduced from the call, which is why the rows spell
// out casts such as uint16_t.
template <class C, class... A> Factory make(A... args) {
    return [=]() { return std::unique_ptr<Subject>(new Held<C>(args...)); };
}

// Outgoing structures of the set commands.
const Bytes CONFIG_BLOCK = pattern(1024, 40);
// Each block has a seed of its own, so a command that sent the wrong one would fail the comparison
// of the outgoing data.
const Bytes BLOCK_512 = pattern(512, 41);
const Bytes BLOCK_4K = pattern(4096, 42);
const Bytes STATUS_BLOCK = pattern(4, 43);

typedef ReadLogicalDriveTrait<_READ_WRITE_BUFFER_512> Read512Trait;
typedef ReadLogicalDriveTrait<_READ_WRITE_BUFFER_4K> Read4KTrait;
typedef WriteLogicalDriveTrait<_READ_WRITE_BUFFER_512> Write512Trait;
typedef WriteLogicalDriveTrait<_READ_WRITE_BUFFER_4K> Write4KTrait;

class DriveCommandsTest : public ControllerTest {};

} // namespace

// --- addressing, request fields and hooks ----------------------------------------------

TEST_F(DriveCommandsTest, EveryClassAddressesItsDriveAndConvertsItsStructure) {
    // SENSE reads from the controller, SET sends the caller's block and NONE moves no data. The
    // kind decides the expected direction value, how the controller is prepared and which side of
    // the transfer is compared.
    enum Kind { SENSE, SET, NONE };
    struct Row {
        const char *name;
        Factory factory;
        Kind kind;
        const char *cdb;               // the command block, hexadecimal
        uint32_t dataLength;           // request data length (0: no data phase)
        uint32_t bufferSize;           // the command's own buffer
        const ByteOrderLayout *layout; // converted by the hook
        const Bytes *outgoing;         // what a set command sends
    };
    using namespace ByteOrderLayouts;
    // In each block byte 0 is 26 for reading and 27 otherwise, byte 6 is the opcode, and bytes 7
    // and 8 are the transfer length with the high byte first: 12 0E 00 means opcode 0x12 and
    // 0x0E00, or 3584 bytes. Byte 9 is the high byte of the drive number. Its low byte is in byte
    // 1 for logical drives and in byte 2 for physical ones, so drive 0x0102 shows at once which
    // addressing a class uses. Raw reads and writes carry the override 1 as length while their
    // buffer stays at full size.
    const Row rows[] = {
        {"logical status, drive 0x0102",
         make<SenseLogicalDriveCommand<SenseLogicalDriveStatusTrait>>(uint16_t(0x0102)), SENSE,
         "26 02 00 00 00 00 12 0E 00 01", 3584, 3584, &LOGICAL_DRIVE_STATUS, nullptr},
        {"logical configuration, drive 0x0102",
         make<SenseLogicalDriveCommand<SenseLogicalDriveConfigurationTrait>>(uint16_t(0x0102)),
         SENSE, "26 02 00 00 00 00 50 04 00 01", 1024, 1024, &LOGICAL_DRIVE_CONFIG, nullptr},
        {"original configuration, drive 7",
         make<SenseLogicalDriveCommand<SenseOriginalLogicalDriveConfigurationTrait>>(uint16_t(7)),
         SENSE, "26 07 00 00 00 00 55 04 00 00", 1024, 1024, &LOGICAL_DRIVE_CONFIG, nullptr},
        {"set configuration, drive 0x0102",
         make<SetLogicalDriveCommand<SetLogicalDriveConfigurationTrait>>(
             uint16_t(0x0102), CONFIG_BLOCK.data(), uint32_t(1024)),
         SET, "27 02 00 00 00 00 51 04 00 01", 1024, 1024, &LOGICAL_DRIVE_CONFIG, &CONFIG_BLOCK},
        {"change configuration, drive 0",
         make<SetLogicalDriveCommand<ChangeLogicalDriveConfigurationTrait>>(
             uint16_t(0), CONFIG_BLOCK.data(), uint32_t(1024)),
         SET, "27 00 00 00 00 00 54 04 00 00", 1024, 1024, &LOGICAL_DRIVE_CONFIG, &CONFIG_BLOCK},
        {"bypass volume state: no data phase",
         make<NoTransferLogicalDriveCommand<BypassVolumeStateTrait>>(uint16_t(0x0102)), NONE,
         "27 02 00 00 00 00 52 00 00 01", 0, 512, nullptr, nullptr},
        {"identify logical drive 0xFFFF",
         make<SenseLogicalDriveCommand<IdentifyLogicalDriveTrait>>(uint16_t(0xFFFF)), SENSE,
         "26 FF 00 00 00 00 10 02 00 FF", 512, 512, &IDENTIFY_LOGICAL_DRIVE, nullptr},
        {"mirror pairs: no conversion",
         make<SenseLogicalDriveCommand<MirrorDrivePairInfoTrait>>(uint16_t(3)), SENSE,
         "26 03 00 00 00 00 5D 06 00 00", 1536, 1536, nullptr, nullptr},
        {"raw 512-byte read, override 1",
         make<SenseLogicalDriveCommand<Read512Trait>>(uint16_t(1), uint32_t(1)), SENSE,
         "26 01 00 00 00 00 20 00 01 00", 512, 512, nullptr, nullptr},
        {"raw 4096-byte read, drive 0x0102, override 1",
         make<SenseLogicalDriveCommand<Read4KTrait>>(uint16_t(0x0102), uint32_t(1)), SENSE,
         "26 02 00 00 00 00 20 00 01 01", 4096, 4096, nullptr, nullptr},
        {"raw 512-byte write, override 1",
         make<SetLogicalDriveCommand<Write512Trait>>(uint16_t(1), BLOCK_512.data(), uint32_t(512),
                                                     uint32_t(1)),
         SET, "27 01 00 00 00 00 30 00 01 00", 512, 512, nullptr, &BLOCK_512},
        {"raw 4096-byte write, override 1",
         make<SetLogicalDriveCommand<Write4KTrait>>(uint16_t(2), BLOCK_4K.data(), uint32_t(4096),
                                                    uint32_t(1)),
         SET, "27 02 00 00 00 00 30 00 01 00", 4096, 4096, nullptr, &BLOCK_4K},
        {"identify physical drive 0x0102",
         make<SensePhysicalDriveCommand<IdentifyPhysicalDriveTrait, true>>(uint16_t(0x0102)), SENSE,
         "26 00 02 00 00 00 15 0C 00 01", 3072, 3072, &PHYSICAL_DRIVE_STATUS, nullptr},
        {"identify physical drive 0x0102, other flag: same addressing",
         make<SensePhysicalDriveCommand<IdentifyPhysicalDriveTrait, false>>(uint16_t(0x0102)),
         SENSE, "26 00 02 00 00 00 15 0C 00 01", 3072, 3072, &PHYSICAL_DRIVE_STATUS, nullptr},
        {"identify physical drive 0xFFFF",
         make<SensePhysicalDriveCommand<IdentifyPhysicalDriveTrait, true>>(uint16_t(0xFFFF)), SENSE,
         "26 00 FF 00 00 00 15 0C 00 FF", 3072, 3072, &PHYSICAL_DRIVE_STATUS, nullptr},
        {"extended drive data, base class: no selector",
         make<SensePhysicalDriveCommand<ExtendedDriveDataTrait, false>>(uint16_t(5)), SENSE,
         "26 00 05 00 00 00 84 00 1A 00", 26, 26, nullptr, nullptr},
        {"extended drive data, drive 5: selector 1 in byte 5",
         make<GetExtendedDriveData>(uint16_t(5)), SENSE, "26 00 05 00 00 01 84 00 1A 00", 26, 26,
         nullptr, nullptr},
        {"extended drive data, drive 0x0102", make<GetExtendedDriveData>(uint16_t(0x0102)), SENSE,
         "26 00 02 00 00 01 84 00 1A 01", 26, 26, nullptr, nullptr},
        {"special inquiry, drive 0x0102",
         make<SensePhysicalDriveCommand<PassThroughSpecialInquiryTrait, false>>(uint16_t(0x0102)),
         SENSE, "26 00 02 00 00 00 92 03 22 01", 802, 802, &PASS_THROUGH_SPECIAL_INQUIRY, nullptr},
        {"statistics, base class: no selectors",
         make<SensePhysicalDriveCommand<SenseMNPStatisticsTrait, false>>(uint16_t(5)), SENSE,
         "26 00 05 00 00 00 A0 02 00 00", 512, 512, &SENSE_MNP_STATISTICS, nullptr},
        {"statistics since reset, drive 5",
         make<SenseMNPStatistics>(uint16_t(5), uint8_t(1), uint8_t(2)), SENSE,
         "26 00 05 01 02 00 A0 02 00 00", 512, 512, &SENSE_MNP_STATISTICS, nullptr},
        {"statistics since the factory, drive 0x0102",
         make<SenseMNPStatistics>(uint16_t(0x0102), uint8_t(0), uint8_t(2)), SENSE,
         "26 00 02 00 02 00 A0 02 00 01", 512, 512, &SENSE_MNP_STATISTICS, nullptr},
        {"serial SCSI error log, drive 0x0102",
         make<SensePhysicalDriveCommand<GetSerialSCSIPhysicalDriveErrorLogTrait, false>>(
             uint16_t(0x0102)),
         SENSE, "26 00 02 00 00 00 A6 06 00 01", 1536, 1536, &SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG,
         nullptr},
        {"deferred update status, drive 0x0102",
         make<SetPhysicalDriveCommand<SetDeferredUpdateStatusTrait, false>>(
             uint16_t(0x0102), STATUS_BLOCK.data(), uint32_t(4)),
         SET, "27 00 02 00 00 00 37 00 04 01", 4, 4, nullptr, &STATUS_BLOCK},
    };

    // The converters run as on a big-endian host, so that each hook shows.
    setConverterHostOrder(CONVERTER_HOST_BIG_ENDIAN);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const Bytes cdb = hexBytes(row.cdb);
        const uint8_t opcode = cdb[6];
        std::unique_ptr<Subject> subject = row.factory();

        // Without a device.
        BMICRequest block = subject->block();
        EXPECT_EQ(cdb, cdbOf(block));
        EXPECT_EQ(opcode, block.opcode);
        EXPECT_EQ(parameterOf(cdb), block.blockNumber);
        // For a physical drive byte 1 is zero, so drive 0x0102 gives an index of 0x0100 here, and
        // its low byte is covered by the check of the block number above.
        EXPECT_EQ(uint32_t(cdb[1] | (cdb[9] << 8)), block.driveIndex);
        EXPECT_EQ(row.kind == SENSE ? 0u : row.kind == SET ? 2u : 5u, block.direction);
        EXPECT_EQ(row.dataLength, block.dataLength);
        // The bypass command owns a 512-byte buffer all the same, but its request must not point
        // at it, as there is no data phase.
        EXPECT_EQ(row.kind != NONE, block.data != nullptr);
        EXPECT_EQ(row.bufferSize, subject->bufferSize());

        // Against the controller (small: no reply length probe).
        renewController();
        const Bytes reply = pattern(row.bufferSize, uint8_t(opcode + 1));
        if (row.kind == SENSE)
            ctrl->setBmicReply(opcode, reply);
        else
            ctrl->acceptBmicWrite(opcode);
        // Remembers how many commands with this opcode had already arrived, so that receivedSince
        // returns just those of this row.
        size_t before = ctrl->bmicCommandsFor(opcode).size();
        ASSERT_TRUE(subject->command().execute(controller));
        std::vector<SimBmicCommand> sent = receivedSince(opcode, before);
        ASSERT_EQ(1u, sent.size());
        EXPECT_EQ(cdb, sent[0].cdb);
        EXPECT_EQ(row.dataLength, sent[0].bufferSize);
        EXPECT_EQ(row.kind != SENSE, sent[0].write);
        // A data-in command stores its buffer size under its opcode even when it has not probed;
        // the other kinds leave the counter at 0.
        EXPECT_EQ(row.kind == SENSE ? row.bufferSize : 0u, controller.getOpcodeCounter(opcode));
        EXPECT_EQ(row.bufferSize, subject->bufferSize());

        Bytes buffer(subject->buffer(), subject->buffer() + subject->bufferSize());
        if (row.layout != nullptr) {
            // Guards the comparisons below: if the conversion left this pattern unchanged, a
            // command that forgot its hook would pass unnoticed.
            EXPECT_NE(reply, converted(row.layout, reply)) << "the layout converts nothing here";
        }
        if (row.kind == SENSE) {
            // Sense commands convert after the reply has arrived, so the command's own buffer is
            // compared. Rows without a layout expect the bytes exactly as the controller sent
            // them.
            EXPECT_EQ(converted(row.layout, reply), buffer);
        } else if (row.kind == SET) {
            // Set commands convert before sending, so the check looks at what the controller
            // received and not at the caller's block, which is a shared constant.
            EXPECT_EQ(converted(row.layout, *row.outgoing), sent[0].dataOut);
        } else {
            EXPECT_TRUE(sent[0].dataOut.empty());
            EXPECT_EQ(Bytes(512, 0), buffer); // never touched
        }
    }
}

// --- reply length learning -----------------------------------------------------------

TEST_F(DriveCommandsTest, LargeControllersReportTheStatusReplyLengthOnce) {
    const uint8_t OPCODE = 0x12;
    // DEFAULT is the buffer size the command starts with, and FIELD is the offset at which the
    // status reply reports its full length.
    const uint32_t DEFAULT = 3584, FIELD = 1020;
    struct Row {
        const char *name;
        uint16_t maxLogical, maxPhysical;
        bool probes;
        std::vector<SimBmicAnswer> scripted; // answers before the standing reply
        // This and the next field differ when the report is smaller than the buffer: a report of
        // 2000 is stored as 2000, but 3584 bytes are still transferred.
        uint32_t stored;                     // the learned length
        uint32_t transfer;                   // the buffer of the answered send
        bool result;
    };
    const Bytes ok = pattern(64, 3); // the standing (short) reply
    // The reply stays DEFAULT bytes long whatever length it claims, so a row can report 5000 or
    // 0xFFFFFFFF without supplying that much data.
    auto reporting = [&](uint32_t value) {
        return SimBmicAnswer::reply(replyReporting(DEFAULT, FIELD, value));
    };
    // More than 32 logical or more than 128 physical drives triggers the probe, and either one is
    // enough. The reported length is capped at 0xFFFF because the command block has two bytes for
    // it; plain truncation would turn 0x10000 into 0. A report of 0 or a failed probe leaves the
    // default in force, and the real send still follows.
    const Row rows[] = {
        {"at most 32 logical and 128 physical drives: no probe", 32, 128, false, answers(), DEFAULT,
         DEFAULT, true},
        {"33 logical drives, reports 5000", 33, 128, true, answers(reporting(5000)), 5000, 5000,
         true},
        {"129 physical drives, reports 5000", 32, 129, true, answers(reporting(5000)), 5000, 5000,
         true},
        {"reports less than the buffer", 33, 128, true, answers(reporting(2000)), 2000, DEFAULT,
         true},
        {"reports exactly the buffer", 33, 128, true, answers(reporting(DEFAULT)), DEFAULT, DEFAULT,
         true},
        {"reports 0: the default stays", 33, 128, true, answers(reporting(0)), DEFAULT, DEFAULT,
         true},
        {"probe not delivered", 33, 128, true, answers(SimBmicAnswer::failure(EIO)), DEFAULT,
         DEFAULT, true},
        {"probe answered CHECK CONDITION", 33, 128, true,
         answers(SimBmicAnswer::checkCondition(5, 0x24, 0)), DEFAULT, DEFAULT, true},
        {"hostile length: cut to what the command block carries", 0xFFFF, 0xFFFF, true,
         answers(reporting(0xFFFFFFFFu)), 0xFFFF, 0xFFFF, true},
        {"just beyond 16 bits: cut", 33, 128, true, answers(reporting(0x10000)), 0xFFFF, 0xFFFF,
         true},
        {"probe and send both not delivered", 33, 128, true,
         answers(SimBmicAnswer::failure(EIO), SimBmicAnswer::failure(EIO)), DEFAULT, DEFAULT,
         false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Built anew for each row, so that no length learned in an earlier row is left on the
        // controller and the probe can happen again.
        DeviceTree tree(row.maxLogical, row.maxPhysical);
        ctrl->setBmicReply(OPCODE, ok);
        // Queued answers are taken before the standing reply. The first one therefore goes to the
        // probe and a second one, if the row has it, to the real send.
        for (const SimBmicAnswer &answer : row.scripted)
            ctrl->queueBmicAnswer(OPCODE, answer);
        size_t before = ctrl->bmicCommandsFor(OPCODE).size();

        SenseLogicalDriveCommand<SenseLogicalDriveStatusTrait> first(4);
        EXPECT_EQ(row.result, first.execute(*tree.controller));
        std::vector<SimBmicCommand> sent = receivedSince(OPCODE, before);
        ASSERT_EQ(row.probes ? 2u : 1u, sent.size());
        if (row.probes) {
            // The probe: the fresh buffer, its size as transfer length.
            EXPECT_EQ(DEFAULT, sent[0].bufferSize);
            EXPECT_EQ(DEFAULT, sent[0].transferLength);
            EXPECT_EQ(4u, sent[0].driveIndex);
            EXPECT_EQ(0u, sent[0].parameter);
        }
        EXPECT_EQ(row.transfer, sent.back().bufferSize);
        EXPECT_EQ(uint16_t(row.transfer), sent.back().transferLength);
        EXPECT_EQ(row.stored, tree.controller->getOpcodeCounter(OPCODE));
        EXPECT_EQ(row.transfer, first.bufferSize());

        // The reply: the answered send's bytes; a grown buffer drops the
        // probe's reply, one kept in place still holds it beyond them.
        if (row.result) {
            // Zeros stand for a freshly grown buffer. If the buffer kept its size and the probe
            // brought data, that data is the base, and the 64 bytes of the standing reply then
            // cover its start. The probes flag has to be tested first, because the row without a
            // probe has an empty scripted list and no element 0.
            Bytes expected(row.transfer, 0);
            if (row.probes && row.transfer == DEFAULT && !row.scripted[0].data.empty())
                expected = row.scripted[0].data;
            std::copy(ok.begin(), ok.end(), expected.begin());
            EXPECT_EQ(expected, Bytes(first.buffer(), first.buffer() + first.bufferSize()));
        } else {
            // Neither send arrived, so the command ends undelivered and carries the errno of the
            // failure in its low-level status.
            EXPECT_FALSE(first.isDelivered());
            EXPECT_EQ(uint32_t(EIO), first.getLowLevelStatus());
        }

        // Later commands, from a drive below the controller: one send with
        // what was learned, never below the buffer.
        size_t later = ctrl->bmicCommandsFor(OPCODE).size();
        SenseLogicalDriveCommand<SenseLogicalDriveStatusTrait> second(5);
        // The command is executed on the drive but finds the length stored on the controller above
        // it. Without that, it would have to probe again and two commands would arrive.
        EXPECT_TRUE(second.execute(*tree.drive));
        sent = receivedSince(OPCODE, later);
        ASSERT_EQ(1u, sent.size());
        // With 2000 stored the larger value is 3584, so the buffer is sent whole; with 5000 stored
        // the buffer grows to 5000 before the only send.
        EXPECT_EQ(std::max(row.stored, DEFAULT), sent[0].bufferSize);
        EXPECT_EQ(5u, sent[0].driveIndex);
        EXPECT_EQ(row.stored, tree.controller->getOpcodeCounter(OPCODE));
    }
    // No row pauses, not even those whose probe or send fails, so none of these answers leads into
    // the delayed retry.
    EXPECT_EQ(0u, sleeps.count());
}

TEST_F(DriveCommandsTest, OnlyLogicalDriveSensesWithALengthFieldProbe) {
    // A fresh controller with 64 logical and 256 physical drives; every reply
    // reports 100 bytes more than the command's default in the trait's field.
    struct Row {
        const char *name;
        Factory factory;
        uint8_t opcode;
        uint32_t size;  // the command's buffer
        // Offset in the reply at which the length is reported. Having such an offset or not is
        // what decides between two sends and one in this test.
        uint32_t field; // NO_LENGTH_FIELD: none
        bool sense;
    };
    // The first four rows have a length field and are probed; the remaining ones go out once,
    // whichever way their data moves. A new command class belongs in this table with its own field
    // and default size.
    const Row rows[] = {
        {"logical status",
         make<SenseLogicalDriveCommand<SenseLogicalDriveStatusTrait>>(uint16_t(1)), 0x12, 3584,
         1020, true},
        {"logical configuration",
         make<SenseLogicalDriveCommand<SenseLogicalDriveConfigurationTrait>>(uint16_t(1)), 0x50,
         1024, 256, true},
        {"original configuration",
         make<SenseLogicalDriveCommand<SenseOriginalLogicalDriveConfigurationTrait>>(uint16_t(1)),
         0x55, 1024, 256, true},
        {"mirror pairs", make<SenseLogicalDriveCommand<MirrorDrivePairInfoTrait>>(uint16_t(1)),
         0x5D, 1536, 516, true},
        {"identify logical drive",
         make<SenseLogicalDriveCommand<IdentifyLogicalDriveTrait>>(uint16_t(1)), 0x10, 512,
         NO_LENGTH_FIELD, true},
        {"raw read", make<SenseLogicalDriveCommand<Read512Trait>>(uint16_t(1), uint32_t(1)), 0x20,
         512, NO_LENGTH_FIELD, true},
        {"set configuration (short block)",
         make<SetLogicalDriveCommand<SetLogicalDriveConfigurationTrait>>(
             uint16_t(1), CONFIG_BLOCK.data(), uint32_t(100)),
         0x51, 100, NO_LENGTH_FIELD, false},
        {"change configuration",
         make<SetLogicalDriveCommand<ChangeLogicalDriveConfigurationTrait>>(
             uint16_t(1), CONFIG_BLOCK.data(), uint32_t(1024)),
         0x54, 1024, NO_LENGTH_FIELD, false},
        {"bypass volume state",
         make<NoTransferLogicalDriveCommand<BypassVolumeStateTrait>>(uint16_t(1)), 0x52, 0,
         NO_LENGTH_FIELD, false},
        {"raw write, no override",
         make<SetLogicalDriveCommand<Write512Trait>>(uint16_t(1), BLOCK_512.data(), uint32_t(512)),
         0x30, 512, NO_LENGTH_FIELD, false},
        {"identify physical drive",
         make<SensePhysicalDriveCommand<IdentifyPhysicalDriveTrait, true>>(uint16_t(1)), 0x15, 3072,
         NO_LENGTH_FIELD, true},
        {"extended drive data", make<GetExtendedDriveData>(uint16_t(1)), 0x84, 26, NO_LENGTH_FIELD,
         true},
        {"special inquiry",
         make<SensePhysicalDriveCommand<PassThroughSpecialInquiryTrait, false>>(uint16_t(1)), 0x92,
         802, NO_LENGTH_FIELD, true},
        {"statistics", make<SenseMNPStatistics>(uint16_t(1), uint8_t(0), uint8_t(2)), 0xA0, 512,
         NO_LENGTH_FIELD, true},
        {"serial SCSI error log",
         make<SensePhysicalDriveCommand<GetSerialSCSIPhysicalDriveErrorLogTrait, false>>(
             uint16_t(1)),
         0xA6, 1536, NO_LENGTH_FIELD, true},
        {"deferred update status",
         make<SetPhysicalDriveCommand<SetDeferredUpdateStatusTrait, false>>(
             uint16_t(1), STATUS_BLOCK.data(), uint32_t(4)),
         0x37, 4, NO_LENGTH_FIELD, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Both drive counts are above their limits, so a command that sends no probe does so
        // because of its class and not because of the controller's size.
        renewController(64, 256);
        const uint32_t reported = row.size + 100;
        // With a length field the reply is as long as it claims to be: for the logical status 3584
        // + 100 gives 3684 bytes that name 3684 as their length. The second send can then fill the
        // whole enlarged buffer.
        if (row.field != NO_LENGTH_FIELD)
            ctrl->setBmicReply(row.opcode, replyReporting(reported, row.field, reported));
        else
            ctrl->setBmicReply(row.opcode, pattern(row.size, 5));
        // Replies and writes are both prepared for the opcode, so the loop does not depend on the
        // direction of the row.
        ctrl->acceptBmicWrite(row.opcode);
        size_t before = ctrl->bmicCommandsFor(row.opcode).size();

        std::unique_ptr<Subject> subject = row.factory();
        EXPECT_TRUE(subject->command().execute(controller));
        std::vector<SimBmicCommand> sent = receivedSince(row.opcode, before);
        bool probes = row.field != NO_LENGTH_FIELD;
        ASSERT_EQ(probes ? 2u : 1u, sent.size());
        EXPECT_EQ(row.size, sent[0].bufferSize);
        EXPECT_EQ(probes ? reported : row.size, sent.back().bufferSize);
        // Only sense commands store a length: the reported one after a probe, such as 3684, or
        // else their own buffer size, such as 512 for identify. Set commands and the bypass
        // command leave 0.
        uint32_t stored = !row.sense ? 0 : probes ? reported : row.size;
        EXPECT_EQ(stored, controller.getOpcodeCounter(row.opcode));
        if (row.sense) {
            EXPECT_EQ(probes ? reported : row.size, subject->bufferSize());
        } else { // a set sends the caller's block, whatever its size
            // The configuration block of 100 bytes goes out as 100 and is not filled up to the
            // 1024 of the full structure. The raw write without an override puts its 512 here, and
            // the bypass command puts 0.
            EXPECT_EQ(uint16_t(row.size), sent[0].transferLength);
        }
    }
}

TEST_F(DriveCommandsTest, StoredLengthsMeetTheBuffer) {
    // What a data-in command transfers when its opcode already has a length
    // on this controller (small, so nothing probes).
    struct Row {
        const char *name;
        uint8_t opcode;
        uint32_t preset; // 0: nothing stored
        Factory factory;
        uint32_t transfer;
        uint32_t storedAfter;
    };
    // The transfer is the larger of the stored length and the command's buffer, limited to 0xFFFF.
    // An existing stored value is left as it is, even when it is too small, like 100, or too
    // large, like 0x200000. Only when nothing is stored does the command enter its own default, 26
    // for the extended data.
    const Row rows[] = {
        {"smaller stored length: the buffer is kept and sent whole", 0x10, 100,
         make<SenseLogicalDriveCommand<IdentifyLogicalDriveTrait>>(uint16_t(1)), 512, 100},
        {"larger stored length: the buffer grows", 0x12, 5000,
         make<SenseLogicalDriveCommand<SenseLogicalDriveStatusTrait>>(uint16_t(1)), 5000, 5000},
        {"stored beyond 16 bits: the buffer grows no further than 0xFFFF", 0x12, 0x200000,
         make<SenseLogicalDriveCommand<SenseLogicalDriveStatusTrait>>(uint16_t(1)), 0xFFFF,
         0x200000},
        {"physical identify: the buffer grows", 0x15, 4000,
         make<SensePhysicalDriveCommand<IdentifyPhysicalDriveTrait, true>>(uint16_t(1)), 4000,
         4000},
        {"statistics: smaller stored length", 0xA0, 100,
         make<SenseMNPStatistics>(uint16_t(1), uint8_t(1), uint8_t(2)), 512, 100},
        {"extended data: nothing stored, the default is", 0x84, 0,
         make<GetExtendedDriveData>(uint16_t(1)), 26, 26},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The preset has to come after this call, since the renewed controller starts with no
        // stored lengths.
        renewController();
        if (row.preset != 0)
            controller.setOpcodeCounter(row.opcode, row.preset);
        ctrl->setBmicReply(row.opcode, pattern(row.transfer, 9));
        size_t before = ctrl->bmicCommandsFor(row.opcode).size();
        std::unique_ptr<Subject> subject = row.factory();
        EXPECT_TRUE(subject->command().execute(controller));
        std::vector<SimBmicCommand> sent = receivedSince(row.opcode, before);
        ASSERT_EQ(1u, sent.size());
        EXPECT_EQ(row.transfer, sent[0].bufferSize);
        EXPECT_EQ(row.transfer, subject->bufferSize());
        EXPECT_EQ(row.storedAfter, controller.getOpcodeCounter(row.opcode));
        // The reply is as long as the expected transfer, so this also shows that a grown buffer is
        // filled up to its last byte.
        EXPECT_EQ(pattern(row.transfer, 9),
                  Bytes(subject->buffer(), subject->buffer() + subject->bufferSize()));
    }
}

TEST_F(DriveCommandsTest, RawReadsShareOneStoredLengthAndWritesNone) {
    renewController();
    ctrl->setBmicReply(0x20, pattern(4096, 1));
    ctrl->acceptBmicWrite(0x30);

    // Both read sizes use opcode 0x20 and so share one counter. The large read goes first and
    // leaves 4096 there for the small one to find.
    SenseLogicalDriveCommand<Read4KTrait> large(1, 1);
    large.setRetryLimit(0);
    EXPECT_TRUE(large.execute(controller));
    EXPECT_EQ(4096u, controller.getOpcodeCounter(0x20));

    SenseLogicalDriveCommand<Read512Trait> small(1, 1);
    small.setRetryLimit(0);
    EXPECT_TRUE(small.execute(controller));
    std::vector<SimBmicCommand> reads = ctrl->bmicCommandsFor(0x20);
    ASSERT_EQ(2u, reads.size());
    // The 512-byte read has grown to the stored 4096 bytes. A caller of the small read must
    // therefore go by bufferSize and not by the size named in the trait.
    EXPECT_EQ(4096u, reads[1].bufferSize);
    EXPECT_EQ(1u, reads[1].transferLength); // the override, not the buffer
    EXPECT_EQ(4096u, small.bufferSize());
    EXPECT_EQ(pattern(4096, 1), Bytes(small.buffer(), small.buffer() + 4096));

    SetLogicalDriveCommand<Write512Trait> write(1, BLOCK_512.data(), 512, 1);
    controller.setOpcodeCounter(0x30, 4096); // never consulted by a write
    EXPECT_TRUE(write.execute(controller));
    std::vector<SimBmicCommand> writes = ctrl->bmicCommandsFor(0x30);
    ASSERT_EQ(1u, writes.size());
    // Still 512 although 4096 is stored for the opcode: a write sends what the caller supplied,
    // and a longer transfer would need bytes that the caller never gave.
    EXPECT_EQ(512u, writes[0].bufferSize);
    EXPECT_EQ(BLOCK_512, writes[0].dataOut);
}

// --- retries ------------------------------------------------------------------------

TEST_F(DriveCommandsTest, RetriesRepeatTheSameRequestWithoutProbingAgain) {
    // A CHECK CONDITION with sense key 6, which SCSI calls unit attention, is an answer that the
    // commands try again after a pause.
    const SimBmicAnswer unitAttention = SimBmicAnswer::checkCondition(6, 0x29, 0);
    struct Row {
        const char *name;
        Factory factory;
        uint8_t opcode;
        uint16_t maxLogical;
        uint8_t retryLimit;
        std::vector<SimBmicAnswer> scripted;
        size_t sends;
        unsigned pauses;
        bool result;
    };
    // In the first row the probe takes the first unit attention and the real send the second, then
    // the retry gets the standing reply: three sends but one pause, because the failed probe
    // itself is not repeated. The statistics row also sends three times, but has no probe and so
    // pauses twice. With a retry limit of 0 the first unit attention is final.
    const Row rows[] = {
        {"status on a large controller: probe, then one retry",
         make<SenseLogicalDriveCommand<SenseLogicalDriveStatusTrait>>(uint16_t(0x0102)), 0x12, 33,
         60, answers(unitAttention, unitAttention), 3, 1, true},
        {"raw read with limit 0: one send, no pause",
         make<SenseLogicalDriveCommand<Read512Trait>>(uint16_t(1), uint32_t(1)), 0x20, 32, 0,
         answers(unitAttention), 1, 0, false},
        {"extended drive data", make<GetExtendedDriveData>(uint16_t(5)), 0x84, 32, 60,
         answers(unitAttention), 2, 1, true},
        {"statistics", make<SenseMNPStatistics>(uint16_t(0x0102), uint8_t(1), uint8_t(2)), 0xA0, 32,
         60, answers(unitAttention, unitAttention), 3, 2, true},
        {"bypass volume state",
         make<NoTransferLogicalDriveCommand<BypassVolumeStateTrait>>(uint16_t(2)), 0x52, 32, 60,
         answers(unitAttention), 2, 1, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The pauses are counted per row, so the counter has to be emptied here; the log capture
        // on the next line is new for each row for the same reason.
        sleeps.clear();
        TestUtil::LogCapture log(1);
        renewController(row.maxLogical, 128);
        ctrl->setBmicReply(row.opcode, pattern(16, 2));
        ctrl->acceptBmicWrite(row.opcode);
        for (const SimBmicAnswer &answer : row.scripted)
            ctrl->queueBmicAnswer(row.opcode, answer);
        size_t before = ctrl->bmicCommandsFor(row.opcode).size();

        std::unique_ptr<Subject> subject = row.factory();
        subject->command().setRetryLimit(row.retryLimit);
        EXPECT_EQ(row.result, subject->command().execute(controller));
        std::vector<SimBmicCommand> sent = receivedSince(row.opcode, before);
        ASSERT_EQ(row.sends, sent.size());
        // The probe and the retries carry the same block. That holds for the first row because its
        // probe fails, so the transfer length stays at the default instead of growing to a learned
        // value.
        for (const SimBmicCommand &command : sent)
            EXPECT_EQ(sent[0].cdb, command.cdb);
        // After execution the command still describes its last request, so asking it for the block
        // does not change or reset anything.
        EXPECT_EQ(cdbOf(subject->block()), sent.back().cdb);
        EXPECT_EQ(row.pauses, sleeps.count());
        // Each pause goes with one line in the log, so both counts have to agree.
        EXPECT_EQ(row.pauses, countLines(log, RETRY_LINE));
        if (!row.result) {
            // Once the limit stops the retries, the sense data of the last answer stays readable,
            // here key 6 from the unit attention.
            EXPECT_EQ(6, subject->command().getSenseKey());
        }
    }
}

// --- value semantics ----------------------------------------------------------------

TEST_F(DriveCommandsTest, CopiesOwnTheirBuffers) {
    renewController();
    ctrl->setBmicReply(0xA0, pattern(512, 6));
    // The three commands cover different buffer contents: a received reply, a buffer not yet used,
    // and a block taken over from the caller.
    const Factory factories[] = {
        make<SenseMNPStatistics>(uint16_t(7), uint8_t(1), uint8_t(2)),
        make<SenseLogicalDriveCommand<IdentifyLogicalDriveTrait>>(uint16_t(7)),
        make<SetLogicalDriveCommand<Write512Trait>>(uint16_t(7), BLOCK_512.data(), uint32_t(512)),
    };
    for (const Factory &factory : factories) {
        std::unique_ptr<Subject> original = factory();
        // Only the statistics opcode has a reply prepared, so only that command is executed. The
        // others are copied in the state their constructor left them in.
        if (original->block().opcode == 0xA0) {
            ASSERT_TRUE(original->command().execute(controller));
        }
        std::unique_ptr<Subject> copy = original->copy();
        // The addresses must differ while the contents agree. With a shared buffer, executing one
        // command would change the data seen through the other.
        EXPECT_NE(original->buffer(), copy->buffer());
        EXPECT_EQ(Bytes(original->buffer(), original->buffer() + original->bufferSize()),
                  Bytes(copy->buffer(), copy->buffer() + copy->bufferSize()));
        EXPECT_EQ(cdbOf(original->block()), cdbOf(copy->block()));
    }
}
