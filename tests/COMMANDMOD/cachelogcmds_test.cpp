/*
 * Runs the cache, performance-sample, debug-log, manufacturing-data and NVRAM commands against a
 * simulated array controller and checks what went over the wire and what each command kept. Most
 * tests are tables: a row queues or sets the simulator's answers, renews the device object, runs a
 * command and compares the recorded sends with the row. The simulator outlives the rows, so tests
 * either count sends from a remembered starting point or look only at the last one. The stored
 * reply length per opcode lives in the device object and steers later reads, which makes the order
 * of commands on one device significant. A last test covers the list of board ids, which is state
 * shared by the whole process.
 */
#include "cachelogcmds.h"

#include "COMMANDMOD/bmictestsupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <set>
#include <string>
#include <vector>

using Common::BoundedReader;
using namespace BmicTest;
namespace Command = Interface::SysMod::Command;

namespace {

// Every controller of these tests has 64 logical and 256 physical drives.
class CacheLogCommandsTest : public ControllerTest {
protected:
    CacheLogCommandsTest() : ControllerTest(64, 256) {}
};

// What one run of a command left.
struct CacheLogOutcome {
    bool verdict = false;
    Command::BMICRequest block; // the request filled without a device, before the run
    uint32_t direction = 0;
    // This can differ from the transfer length: a debug log size query transfers 4 bytes into the
    // caller's memory while the command's own buffer stays at 512.
    uint32_t ownBufferSize = 0;
    Bytes received; // where a read's reply landed
};

// Takes the request block before execute, so it shows what the command knows on its own, and
// everything else afterwards, because a read may resize its buffer while it learns the reply
// length. The buffer is copied since the command usually dies as soon as the runner returns.
template <class C> CacheLogOutcome cacheLogRunCommand(C &command, BMICDevice &device) {
    CacheLogOutcome out;
    out.block = command.requestBlock();
    out.verdict = command.execute(device);
    out.direction = command.direction();
    out.ownBufferSize = command.bufferSize();
    out.received = Bytes(command.buffer(), command.buffer() + command.bufferSize());
    return out;
}

// Hides the command's class behind one signature, so commands of different classes can sit in the
// same table.
typedef std::function<CacheLogOutcome(BMICDevice &)> Runner;

// A fresh command built with these arguments, run on the device.
template <class C, class... A> Runner runWith(A... args) {
    // The arguments are captured by value and the command is built only when the runner is called.
    // A pointer argument such as cacheImage.data() is copied as a pointer, so the bytes behind it
    // must outlive the runner.
    return [=](BMICDevice &device) {
        C command(args...);
        return cacheLogRunCommand(command, device);
    };
}

// --- every command ---------------------------------------------------------------------

TEST_F(CacheLogCommandsTest, EveryCommandSendsItsRequest) {
    // Bytes 16-19 hold the length the cache configuration announces. Zero there lets the first
    // read of 512 bytes stand; an announcement of 1024 would cause a second send and break the
    // one-send check below.
    const Bytes cacheReply = withLe32(pattern(512, 3), 16, 0);
    const Bytes cacheImage = pattern(512, 0x55);
    // A performance sample announces its length in bytes 72-75, and zero keeps the read at its
    // default of 5464 bytes.
    const Bytes pmsReply = withLe32(pattern(5464, 9), 72, 0);
    const Bytes sizeReply = withLe32(Bytes(4, 0), 0, 40000);
    const Bytes piece = pattern(7232, 0x21);

    struct Row {
        const char *name;
        Runner run;
        Bytes reply;   // what the controller answers a read with
        Bytes dataOut; // what a write must carry
        bool write;
        uint8_t opcode;
        // For the LU cache senses the upper half selects the kind of data and the lower half the
        // unit: statistics of unit 5 give 0x00010005, settings of unit 7 give 0x00000007. The
        // cache destroy packs its sub-code and unit the same way, so 3 and 2 give 0x00030002.
        uint32_t parameter;
        // The debug log commands put the log type in the low byte and set 0x100 when bytes are
        // read rather than the size. Manufacturing data carries its format in the high byte, so
        // OEM1 gives 0x0100.
        uint16_t driveIndex;
        uint16_t transferLength;
        uint32_t ownBufferSize; // the command's own buffer after the run
        // The type is signed because -1 means that nothing is stored, which is what writes and
        // debug log reads leave on a new device.
        long long stored;       // stored reply length of the opcode afterwards
    };
    const Row rows[] = {
        {"cache configuration status",
         runWith<SenseControllerCommand<SenseControllerCacheConfigStatusTrait>>(), cacheReply,
         Bytes(), false, 0xC1, 0, 0, 512, 512, 512},
        {"LU cache settings of unit 7", runWith<SenseControllerCacheConfigSettings>(7),
         pattern(512, 4), Bytes(), false, 0xC1, 0x00000007, 0x0001, 512, 512, 512},
        {"LU cache statistics of unit 5", runWith<SenseControllerCacheConfigStatistics>(5),
         pattern(512, 5), Bytes(), false, 0xC1, 0x00010005, 0x0001, 512, 512, 512},
        {"LU cache RAM information", runWith<SenseControllerCacheRamInfo>(), pattern(512, 6),
         Bytes(), false, 0xC1, 0x00030000, 0x0001, 512, 512, 512},
        {"cache configuration write",
         runWith<SetControllerCommand<SetControllerCacheConfigStatusTrait>>(cacheImage.data(),
                                                                            512u),
         Bytes(), cacheImage, true, 0xC0, 0, 0, 512, 512, -1},
        {"SSD cache destroy, sub-code 3, unit 2", runWith<SetSSDCacheDestroy>(3, 2), Bytes(),
         Bytes(512, 0), true, 0xC0, 0x00030002, 0x0001, 512, 512, -1},
        {"SSD cache destroy, sub-code 2, unit 0x1234", runWith<SetSSDCacheDestroy>(2, 0x1234),
         Bytes(), Bytes(512, 0), true, 0xC0, 0x00021234, 0x0001, 512, 512, -1},
        {"performance sample", runWith<SamplePMSData>(0xC00), pmsReply, Bytes(), false, 0xA8, 0xC00,
         0, 5464, 5464, 5464},
        {"debug log size query",
         [](BMICDevice &d) {
             // The reply lands in this caller-owned array and not in the command's buffer, so the
             // outcome's received bytes are replaced from it before the array goes out of scope.
             unsigned char size[4] = {};
             SenseDebugLogInfo c(DEBUG_LOG_TYPE_PAL_SHIM_LOG, DEBUG_LOG_REPORT_SIZE, 0, size, 4);
             CacheLogOutcome out = cacheLogRunCommand(c, d);
             out.received = Bytes(size, size + 4);
             return out;
         },
         sizeReply, Bytes(), false, 0x77, 0, 0x0002, 4, 512, -1},
        {"debug log piece",
         [](BMICDevice &d) {
             // As with the size query, the caller owns the destination. The log is copied into the
             // outcome after the run because the command's own 512 bytes do not hold the piece.
             Bytes log(7232, 0);
             SenseDebugLogInfo c(DEBUG_LOG_TYPE_DEBUG_TOKEN, DEBUG_LOG_READ_BYTES, 32768,
                                 log.data(), 7232);
             CacheLogOutcome out = cacheLogRunCommand(c, d);
             out.received = log;
             return out;
         },
         piece, Bytes(), false, 0x77, 32768, 0x0104, 7232, 512, -1},
        {"manufacturing data, default format",
         runWith<GetManufacturingData>(MANUFACTURING_DATA_FORMAT_DEFAULT), pattern(256, 7), Bytes(),
         false, 0x82, 1, 0x0000, 256, 256, 256},
        {"manufacturing data, OEM1 format",
         runWith<GetManufacturingData>(MANUFACTURING_DATA_FORMAT_OEM1), pattern(256, 8), Bytes(),
         false, 0x82, 1, 0x0100, 256, 256, 256},
        {"manufacturing data, unknown format",
         runWith<GetManufacturingData>(MANUFACTURING_DATA_FORMAT_UNKNOWN), pattern(256, 9), Bytes(),
         false, 0x82, 1, 0xFF00, 256, 256, 256},
        {"local NVRAM, 1024 bytes", runWith<SenseControllerCommand<FarnoskLocalNVRAMTrait>>(),
         pattern(1024, 10), Bytes(), false, 0x43, 0, 0, 1024, 1024, 1024},
        {"local NVRAM, 8192 bytes", runWith<SenseControllerCommand<GrellowLocalNVRAMTrait>>(),
         pattern(8192, 11), Bytes(), false, 0x43, 0, 0, 8192, 8192, 8192},
        {"local NVRAM, 4096 bytes", runWith<SenseControllerCommand<JoskarLocalNVRAMTrait>>(),
         pattern(4096, 12), Bytes(), false, 0x43, 0, 0, 4096, 4096, 4096},
    };

    // A failed ASSERT inside the loop leaves the whole test, so the rows after it do not run.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.write)
            ctrl->acceptBmicWrite(row.opcode);
        else
            ctrl->setBmicReply(row.opcode, row.reply);
        // Several rows share opcode 0xC1. A new device object drops the length stored by the row
        // before, so each row starts with a first read.
        renewController();
        // Renewing the device does not clear the simulator's record, so the sends of this row are
        // those after this count.
        const size_t before = ctrl->bmicCommands().size();

        CacheLogOutcome out = row.run(controller);

        EXPECT_TRUE(out.verdict);
        const std::vector<SimBmicCommand> sent = receivedSince(before);
        // Guards the access to sent[0] and also proves that no probe, second read or retry took
        // place.
        ASSERT_EQ(1u, sent.size());
        const SimBmicCommand &command = sent[0];
        EXPECT_EQ(
            expectedCdb(row.write, row.opcode, row.parameter, row.driveIndex, row.transferLength),
            command.cdb);
        EXPECT_EQ(row.write, command.write);
        EXPECT_EQ(row.transferLength, command.bufferSize);
        EXPECT_EQ(row.write ? 2u : 0u, out.direction);
        EXPECT_EQ(row.ownBufferSize, out.ownBufferSize);
        EXPECT_EQ(row.stored, storedLength(controller, row.opcode));
        if (row.write) {
            EXPECT_EQ(row.dataOut, command.dataOut);
        } else {
            // Keeps the iterator arithmetic below in range; only the part of the buffer that the
            // reply covers is compared.
            ASSERT_GE(out.received.size(), row.reply.size());
            EXPECT_EQ(row.reply,
                      Bytes(out.received.begin(), out.received.begin() + long(row.reply.size())));
        }
        // The same request is known without a device.
        EXPECT_EQ(row.opcode, out.block.opcode);
        EXPECT_EQ(row.parameter, out.block.blockNumber);
        EXPECT_EQ(row.driveIndex, out.block.driveIndex & 0xFFFF);
        EXPECT_EQ(row.write ? 2u : 0u, out.block.direction);
    }
}

// Presets a stored length of 1024 for the write opcode. Were writes to use it as reads do, they
// would send 1024 bytes; both must still send their own 512 and leave the 1024 in place.
TEST_F(CacheLogCommandsTest, WritesLeaveTheStoredLengthAlone) {
    ctrl->acceptBmicWrite(0xC0);
    controller.setOpcodeCounter(0xC0, 1024);

    SetSSDCacheDestroy destroy(SSD_CACHE_DESTROY_SUBCODE_3, 2);
    EXPECT_TRUE(destroy.execute(controller));
    const Bytes image = pattern(512, 1);
    SetControllerCommand<SetControllerCacheConfigStatusTrait> write(image.data(), 512);
    EXPECT_TRUE(write.execute(controller));

    const std::vector<SimBmicCommand> sent = ctrl->bmicCommandsFor(0xC0);
    ASSERT_EQ(2u, sent.size());
    for (const SimBmicCommand &command : sent)
        EXPECT_EQ(512u, command.transferLength);
    EXPECT_EQ(1024, storedLength(controller, 0xC0));
    EXPECT_EQ(0x00030002u, destroy.parameter());
}

// --- reply length of 0xC1 ---------------------------------------------------------------

TEST_F(CacheLogCommandsTest, CacheConfigurationSenseSettlesTheLengthOfItsOpcode) {
    // The same reply serves the 512-byte probe and the 1024-byte read. The announced length in
    // bytes 16-19 is within the part the probe fetches, so the command can size its second read
    // from it.
    const Bytes announcing1024 = withLe32(pattern(1024, 2), 16, 1024);
    struct Row {
        const char *name;
        std::vector<SimBmicAnswer> answers; // probe, then the full read
        bool verdict;
        std::vector<uint16_t> transfers;
        // What the probe settles, whatever the verdict. A failed full read still leaves 1024
        // stored, a failed probe or an announced 0 stores 512, and an announced 300 is stored as
        // 300 although the buffer stays at 512.
        long long stored;
        // Never below 512 in these rows: an announced 300 does not shrink the buffer.
        uint32_t bufferSize;
    };
    const Row rows[] = {
        {"announces 1024",
         answers(SimBmicAnswer::reply(announcing1024), SimBmicAnswer::reply(announcing1024)), true,
         listOf<uint16_t>(512, 1024), 1024, 1024},
        {"announces 1024, the full read fails",
         answers(SimBmicAnswer::reply(announcing1024), SimBmicAnswer::checkCondition(3, 0x11, 0)),
         false, listOf<uint16_t>(512, 1024), 1024, 1024},
        {"announces 0", answers(SimBmicAnswer::reply(withLe32(pattern(512, 2), 16, 0))), true,
         listOf<uint16_t>(512), 512, 512},
        {"announces 300", answers(SimBmicAnswer::reply(withLe32(pattern(512, 2), 16, 300))), true,
         listOf<uint16_t>(512), 300, 512},
        {"probe fails", answers(SimBmicAnswer::checkCondition(5, 0x24, 0)), false,
         listOf<uint16_t>(512), 512, 512},
        {"probe not delivered", answers(SimBmicAnswer::failure(EIO)), false, listOf<uint16_t>(512),
         512, 512},
    };
    // A later sense announcing more never probes again.
    ctrl->setBmicReply(0xC1, withLe32(pattern(4096, 3), 16, 4096));

    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Queued answers are used up before the standing reply, so the first command meets the
        // row's answers and the later ones meet the reply that announces 4096. Each row must
        // consume all it queued, or the rest would reach the next row.
        for (const SimBmicAnswer &answer : row.answers)
            ctrl->queueBmicAnswer(0xC1, answer);
        renewController();
        size_t before = ctrl->bmicCommands().size();

        SenseControllerCommand<SenseControllerCacheConfigStatusTrait> sense;
        EXPECT_EQ(row.verdict, sense.execute(controller));
        std::vector<SimBmicCommand> sent = receivedSince(before);
        ASSERT_EQ(row.transfers.size(), sent.size());
        for (size_t i = 0; i < sent.size(); ++i)
            EXPECT_EQ(row.transfers[i], sent[i].transferLength) << "send " << i;
        EXPECT_EQ(row.stored, storedLength(controller, 0xC1));
        EXPECT_EQ(row.bufferSize, sense.bufferSize());

        // Later 0xC1 senses send once with at least the stored length.
        const uint16_t later = uint16_t(std::max<long long>(row.stored, 512));
        // The two senses below run on the same device and so find a stored length. They must send
        // once each, even where the row's own sense failed.
        before = ctrl->bmicCommands().size();
        SenseControllerCommand<SenseControllerCacheConfigStatusTrait> again;
        EXPECT_TRUE(again.execute(controller));
        // The LU cache statistics share opcode 0xC1 with the cache configuration, so the length
        // learned there sizes this read as well: after an announced 1024 it sends 1024 instead of
        // its usual 512.
        SenseControllerCacheConfigStatistics statistics(5);
        EXPECT_TRUE(statistics.execute(controller));
        sent = receivedSince(before);
        ASSERT_EQ(2u, sent.size());
        EXPECT_EQ(later, sent[0].transferLength);
        EXPECT_EQ(later, sent[1].transferLength);
        EXPECT_EQ(later, statistics.bufferSize());
        EXPECT_EQ(0x00010005u, sent[1].parameter);
        // The standing reply announces 4096 to both senses, yet the value settled first stays.
        EXPECT_EQ(row.stored, storedLength(controller, 0xC1));
    }
}

// The reverse order of the test above. The LU cache settings sense does not look at the announced
// length and stores 512; the cache configuration sense then finds a stored length, skips its probe
// and sends 512 once, although the reply announces 1024.
TEST_F(CacheLogCommandsTest, AnLuCacheSenseFirstFixesTheLengthForTheCacheConfiguration) {
    ctrl->setBmicReply(0xC1, withLe32(pattern(1024, 2), 16, 1024));

    SenseControllerCacheConfigSettings settings(3);
    EXPECT_TRUE(settings.execute(controller));
    EXPECT_EQ(512, storedLength(controller, 0xC1));

    SenseControllerCommand<SenseControllerCacheConfigStatusTrait> sense;
    EXPECT_TRUE(sense.execute(controller));
    const std::vector<SimBmicCommand> sent = ctrl->bmicCommandsFor(0xC1);
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(512u, sent[1].transferLength);
    EXPECT_EQ(512u, sense.bufferSize());
    EXPECT_EQ(512, storedLength(controller, 0xC1));
}

TEST_F(CacheLogCommandsTest, RetriedLuCacheSenseDoesNotSleep) {
    // This check condition leads to one more send, whereas 5/0x24 and 3/0x11 in the other tests
    // end the command after the first. The queued answer is used up by the first send, so the
    // second meets the standing reply.
    ctrl->queueBmicAnswer(0xC1, SimBmicAnswer::checkCondition(6, 0x29, 0));
    ctrl->setBmicReply(0xC1, pattern(512, 1));

    SenseControllerCacheConfigStatistics statistics(9);
    EXPECT_TRUE(statistics.execute(controller));
    const std::vector<SimBmicCommand> sent = ctrl->bmicCommandsFor(0xC1);
    ASSERT_EQ(2u, sent.size());
    // The repeated send must carry the same request as the first, with the statistics selector in
    // the upper half and unit 9 in the lower.
    for (const SimBmicCommand &command : sent) {
        EXPECT_EQ(0x00010009u, command.parameter);
        EXPECT_EQ(0x0001, command.driveIndex);
    }
    // Two sends have one pause between them, so exactly one entry is recorded.
    EXPECT_EQ(std::vector<int>{2000}, sleeps.all());
}

// --- cache configuration read-modify-write ----------------------------------------------

TEST_F(CacheLogCommandsTest, CacheConfigurationIsConvertedBothWays) {
    // wReadCacheSize 0x1234 and wWriteCacheSize 0x5678 as the controller sends them.
    const Bytes reply =
        withLe16(withLe16(withLe32(pattern(512, 0x40), 16, 0), 4, 0x1234), 6, 0x5678);
    struct Row {
        const char *name;
        // Selects the byte order the converters assume for the host, so both directions can be
        // checked on one machine.
        ConverterHostOrder order;
        Bytes readCacheInHost; // bytes 4-5 after the sense
    };
    const Row rows[] = {
        {"little-endian host", CONVERTER_HOST_LITTLE_ENDIAN, Bytes{0x34, 0x12}},
        {"big-endian host", CONVERTER_HOST_BIG_ENDIAN, Bytes{0x12, 0x34}},
    };
    ctrl->setBmicReply(0xC1, reply);
    ctrl->acceptBmicWrite(0xC0);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The order is set before the sense because the conversion takes place while the command
        // completes.
        setConverterHostOrder(row.order);
        renewController();
        const size_t before = ctrl->bmicCommands().size();

        SenseControllerCommand<SenseControllerCacheConfigStatusTrait> sense;
        ASSERT_TRUE(sense.execute(controller));
        // Copied out of the command, as the routine under test edits its own copy and hands that
        // to the write.
        Bytes host(sense.buffer(), sense.buffer() + sense.bufferSize());
        EXPECT_EQ(row.readCacheInHost, Bytes(host.begin() + 4, host.begin() + 6));
        // The named converter does what the sense's completion did.
        Bytes converted = reply;
        convertCacheConfigStatus(converted.data(), converted.size(), 0);
        EXPECT_EQ(converted, host);

        // The routine changes the cache sizes (in host order) and writes the copy back.
        Bytes changed = host;
        // The edits store 0x0100 and 0x0200 as this host would hold them: bytes 00 01 and 00 02 on
        // a little-endian host, 01 00 and 02 00 on a big-endian one. The write must turn both into
        // the same wire bytes 00 01 00 02.
        const bool little = row.order == CONVERTER_HOST_LITTLE_ENDIAN;
        changed[4] = little ? 0x00 : 0x01;
        changed[5] = little ? 0x01 : 0x00;
        changed[6] = little ? 0x00 : 0x02;
        changed[7] = little ? 0x02 : 0x00;
        SetControllerCommand<SetControllerCacheConfigStatusTrait> write(changed.data(),
                                                                        uint32_t(changed.size()));
        ASSERT_TRUE(write.execute(controller));
        const std::vector<SimBmicCommand> sent = receivedSince(before);
        // One sense and one write: the reply announces 0 in bytes 16-19, so no second read is
        // made.
        ASSERT_EQ(2u, sent.size());
        EXPECT_EQ(0xC0, sent[1].opcode);
        const Bytes &wire = sent[1].dataOut;
        ASSERT_EQ(512u, wire.size());
        EXPECT_EQ((Bytes{0x00, 0x01, 0x00, 0x02}), Bytes(wire.begin() + 4, wire.begin() + 8));
        // Beyond the four edited bytes, the image must come back exactly as the controller sent
        // it. A field converted in one direction only would show up here on the big-endian row.
        EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 4), Bytes(wire.begin(), wire.begin() + 4));
        EXPECT_EQ(Bytes(reply.begin() + 8, reply.end()), Bytes(wire.begin() + 8, wire.end()));
    }
}

// --- performance samples ---------------------------------------------------------------

// A sample reply: the fixed part zero but for the version, the announced
// length and the record offsets; the records a pattern.
Bytes pmsReply(size_t size, uint32_t version, uint32_t announced, uint32_t volumeOffset,
               uint32_t physicalOffset) {
    Bytes reply = pattern(size, 0x31);
    // The header is cleared before the fields are set, because clearing it afterwards would erase
    // them. With it zeroed, a field the test does not set cannot pass for a version, length or
    // offset.
    for (size_t i = 0; i < 104 && i < size; ++i)
        reply[i] = 0;
    reply = withLe32(reply, 4, version);
    reply = withLe32(reply, 72, announced);
    reply = withLe32(reply, 80, volumeOffset);
    reply = withLe32(reply, 84, physicalOffset);
    return reply;
}

// One sample reply and the layout SamplePMSData must derive from it. The offsets the reply carries
// and the offsets expected are kept apart because the command may ignore the former or cut them to
// the buffer's size.
struct LayoutRow {
    const char *name;
    // The 0x400 bit decides whether the offsets in the reply count: rows with 0xC00 or 0xD00 use
    // them from version 105 on, rows with 0x800 fall back to computed ones.
    uint32_t flags;
    uint32_t version;
    uint32_t announced;                              // reply bytes 72-75
    uint32_t replyVolumeOffset, replyPhysicalOffset; // reply bytes 80-87
    uint16_t maxLogical, maxPhysical;                // the controller's
    uint32_t bufferSize;                             // also the reply's size
    uint32_t volumeOffset, physicalOffset;           // expected layout
    // The stride is the distance from one record to the next, the valid bytes are how much of each
    // record this version fills. A physical record always takes 52 bytes in these rows, but only
    // 12 of them are valid at version 101.
    uint32_t volumeStride, physicalStride, volumeValid, physicalValid;
    uint32_t volumes, physicals; // records inside the buffer
};

// Checks the numbers first and then walks the records they describe, so a count, offset and stride
// that agree with the row but not with the accessor still fail. It also works on a sample whose
// execute failed.
void checkLayout(const LayoutRow &row, const SamplePMSData &sample) {
    EXPECT_EQ(row.bufferSize, sample.bufferSize());
    EXPECT_EQ(row.maxLogical, sample.maxLogicalDrives());
    EXPECT_EQ(row.maxPhysical, sample.maxPhysicalDrives());
    EXPECT_EQ(row.volumeOffset, sample.volumeDataOffset());
    EXPECT_EQ(row.physicalOffset, sample.physicalDataOffset());
    EXPECT_EQ(row.volumeStride, sample.volumeRecordStride());
    EXPECT_EQ(row.physicalStride, sample.physicalRecordStride());
    EXPECT_EQ(row.volumeValid, sample.volumeValidBytes());
    EXPECT_EQ(row.physicalValid, sample.physicalValidBytes());
    EXPECT_EQ(row.volumes, sample.volumeRecordCount());
    EXPECT_EQ(row.physicals, sample.physicalRecordCount());

    // Every counted record lies inside the buffer; none past the count is given.
    const unsigned char *begin = sample.buffer();
    const unsigned char *end = begin + sample.bufferSize();
    struct Walk {
        const char *what;
        uint32_t count, offset, stride, valid;
        std::function<bool(uint32_t, BoundedReader &)> get;
    };
    const Walk walks[] = {
        {"volume", sample.volumeRecordCount(), sample.volumeDataOffset(),
         sample.volumeRecordStride(), sample.volumeValidBytes(),
         [&sample](uint32_t i, BoundedReader &r) { return sample.volumeRecord(i, r); }},
        {"physical", sample.physicalRecordCount(), sample.physicalDataOffset(),
         sample.physicalRecordStride(), sample.physicalValidBytes(),
         [&sample](uint32_t i, BoundedReader &r) { return sample.physicalRecord(i, r); }},
    };
    for (const Walk &walk : walks) {
        BoundedReader record;
        // The first and the last record bound the rest, since the spacing is constant. With a
        // count of zero, count - 1 wraps to the largest 32-bit value, so the check below must
        // leave the loop before the accessor is called.
        for (uint32_t index : {0u, walk.count - 1}) {
            if (walk.count == 0)
                break;
            ASSERT_TRUE(walk.get(index, record)) << walk.what << " " << index;
            EXPECT_EQ(begin + walk.offset + size_t(index) * walk.stride, record.data())
                << walk.what;
            // Zero valid bytes are allowed: at version 0 the physical records exist and are handed
            // out, but their readers are empty.
            EXPECT_EQ(walk.valid, record.size()) << walk.what;
            // The full stride has to fit, not just the valid bytes, so a record whose valid part
            // fits but whose tail is cut does not count.
            EXPECT_LE(record.data() + size_t(walk.stride), end) << walk.what;
        }
        // The reader still holds the last record from the loop above, so the size check proves
        // that a refused index empties it instead of leaving old data behind.
        EXPECT_FALSE(walk.get(walk.count, record)) << walk.what;
        EXPECT_EQ(0u, record.size()) << walk.what;
    }
}

// Builds its own device for each row, both to set the row's drive limits and to start without a
// stored length, so each sample has to learn its size again.
void runLayoutRows(Sim::SimArrayController &ctrl, const std::vector<LayoutRow> &rows) {
    for (const LayoutRow &row : rows) {
        SCOPED_TRACE(row.name);
        ctrl.setBmicReply(0xA8, pmsReply(row.bufferSize, row.version, row.announced,
                                         row.replyVolumeOffset, row.replyPhysicalOffset));
        ConcreteBMICDevice controller(controllerAddress(), row.maxLogical, row.maxPhysical);
        SamplePMSData sample(row.flags);
        EXPECT_TRUE(sample.execute(controller));
        // Looks at the last send because a sample can take two: the default 5464 bytes first, then
        // the announced length if it is larger.
        EXPECT_EQ(row.flags, ctrl.bmicCommandsFor(0xA8).back().parameter);
        checkLayout(row, sample);
    }
}

// Among these versions the volume stride grows from 64 to 96 at 108 and to 320 at 110, while the
// physical stride stays 52. The valid bytes grow at other versions than the strides do, so 106 and
// 107 differ only in those.
TEST_F(CacheLogCommandsTest, SampleLayoutFollowsTheStructureVersion) {
    // 64 logical and 256 physical drives; every reply holds all records.
    const std::vector<LayoutRow> rows = {
        {"version 0", 0xC00, 0, 17496, 0, 0, 64, 256, 17496, 88, 4184, 64, 52, 32, 0, 64, 256},
        {"version 100", 0xC00, 100, 17496, 0, 0, 64, 256, 17496, 88, 4184, 64, 52, 32, 0, 64, 256},
        {"version 101", 0xC00, 101, 17496, 0, 0, 64, 256, 17496, 88, 4184, 64, 52, 56, 12, 64, 256},
        {"version 103", 0xC00, 103, 17496, 0, 0, 64, 256, 17496, 88, 4184, 64, 52, 56, 12, 64, 256},
        {"version 104 ignores the reply's offsets", 0xC00, 104, 17496, 200, 9000, 64, 256, 17496,
         88, 4184, 64, 52, 56, 20, 64, 256},
        {"version 105 with offsets", 0xC00, 105, 17528, 120, 4216, 64, 256, 17528, 120, 4216, 64,
         52, 56, 20, 64, 256},
        {"version 105 without the offsets flag", 0x800, 105, 17528, 120, 4216, 64, 256, 17528, 88,
         4184, 64, 52, 56, 20, 64, 256},
        {"version 106", 0xC00, 106, 17528, 120, 4216, 64, 256, 17528, 120, 4216, 64, 52, 56, 20, 64,
         256},
        {"version 107", 0xC00, 107, 17528, 120, 4216, 64, 256, 17528, 120, 4216, 64, 52, 64, 24, 64,
         256},
        {"version 108", 0xC00, 108, 19576, 120, 6264, 64, 256, 19576, 120, 6264, 96, 52, 84, 24, 64,
         256},
        {"version 109", 0xC00, 109, 19576, 120, 6264, 64, 256, 19576, 120, 6264, 96, 52, 84, 28, 64,
         256},
        {"version 110", 0xC00, 110, 33896, 104, 20584, 64, 256, 33896, 104, 20584, 320, 52, 320, 28,
         64, 256},
        {"version 110 without the offsets flag", 0x800, 110, 33896, 104, 20584, 64, 256, 33896, 88,
         20568, 320, 52, 320, 28, 64, 256},
        {"version 250", 0xD00, 250, 33896, 104, 20584, 64, 256, 33896, 104, 20584, 320, 52, 320, 28,
         64, 256},
    };
    runLayoutRows(*ctrl, rows);
}

// Offsets past the end are cut to the buffer size and counts to the whole records that fit. For
// the 20770-byte reply, 186 bytes remain after 20584, which is three records of 52 and a cut one.
TEST_F(CacheLogCommandsTest, SampleLayoutStaysInsideTheBuffer) {
    // The wrapping row matters because 0xFFFFFFF0 + 320 in 32 bits is 304, which would look as if
    // it lay inside the buffer. The last row caps the announced length at 65535, the most a 16-bit
    // transfer length can carry, and the drive limits still hold the counts at 64 and 256.
    const std::vector<LayoutRow> rows = {
        {"offsets far past the end", 0xC00, 110, 0, 0xFFFFFF00u, 0x7FFFFFFFu, 64, 256, 5464, 5464,
         5464, 320, 52, 320, 28, 0, 0},
        {"offsets that wrap 32 bits", 0xC00, 110, 0, 0xFFFFFFF0u, 0xFFFFFFFFu, 64, 256, 5464, 5464,
         5464, 320, 52, 320, 28, 0, 0},
        {"physical data cut by the end", 0xC00, 110, 20770, 104, 20584, 64, 256, 20770, 104, 20584,
         320, 52, 320, 28, 64, 3},
        {"volume data cut by the end", 0x800, 110, 0, 0, 0, 64, 256, 5464, 88, 5464, 320, 52, 320,
         28, 16, 0},
        {"default length, default offsets", 0xC00, 104, 0, 0, 0, 64, 256, 5464, 88, 4184, 64, 52,
         56, 20, 64, 24},
        {"volume record straddling the end", 0xC00, 110, 0, 5364, 0, 64, 256, 5464, 5364, 0, 320,
         52, 320, 28, 0, 105},
        {"huge drive counts", 0x800, 107, 0, 0, 0, 65535, 65535, 5464, 88, 5464, 64, 52, 64, 24, 84,
         0},
        {"announced length beyond a command block", 0xC00, 110, 0xFFFFFFFFu, 104, 20584, 64, 256,
         65535, 104, 20584, 320, 52, 320, 28, 64, 256},
    };
    runLayoutRows(*ctrl, rows);
}

TEST_F(CacheLogCommandsTest, SampleConversionLeavesStraddlingRecordsAlone) {
    // On a big-endian host every converted u32 of a whole record has its bytes
    // reversed; a record reaching past the end keeps its bytes as received.
    struct Row {
        const char *name;
        uint32_t size, volumeOffset, physicalOffset;
        // In the volume row 8000 - 104 leaves room for 24 whole records, so index 23 is the last
        // whole one and index 24 has only 216 of its 320 bytes.
        uint32_t lastWhole, straddling; // offsets of the last whole and the cut record
    };
    // The volume row puts the physical offset far past the end, so no physical record can overlap
    // and convert the tail that is compared below.
    const Row rows[] = {
        {"physical record", 20770, 104, 20584, 20584 + 2 * 52, 20584 + 3 * 52},
        {"volume record", 8000, 104, 0x7FFFFFFFu, 104 + 23 * 320, 104 + 24 * 320},
    };
    // On a little-endian host the conversion would leave these bytes as they are, and a converted
    // record could not be told from an untouched one.
    setConverterHostOrder(CONVERTER_HOST_BIG_ENDIAN);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const Bytes reply = pmsReply(row.size, 110, row.size, row.volumeOffset, row.physicalOffset);
        ctrl->setBmicReply(0xA8, reply);
        renewController();
        SamplePMSData sample(0xC00);
        ASSERT_TRUE(sample.execute(controller));
        ASSERT_EQ(row.size, sample.bufferSize());
        const unsigned char *got = sample.buffer();
        // The first u32 of the last whole record must be reversed, which shows that the conversion
        // reaches right up to the cut record and does not stop early.
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(reply[row.lastWhole + 3 - i], got[row.lastWhole + i]) << i;
        EXPECT_EQ(Bytes(reply.begin() + row.straddling, reply.end()),
                  Bytes(got + row.straddling, got + row.size));
    }
}

// A failed read still settles the length of its opcode, so later samples on this device start from
// 5464 and not from nothing.
TEST_F(CacheLogCommandsTest, FailedFirstSampleStoresTheDefault) {
    ctrl->queueBmicAnswer(0xA8, SimBmicAnswer::checkCondition(5, 0x24, 0));
    SamplePMSData sample(0xC00);
    EXPECT_FALSE(sample.execute(controller));
    EXPECT_EQ(1u, ctrl->bmicCommandsFor(0xA8).size());
    EXPECT_EQ(5464, storedLength(controller, 0xA8));
    // The buffer was never filled: version 0.
    const LayoutRow never = {"never filled", 0xC00, 0,  0,  0, 0,  64, 256, 5464, 88,
                             4184,           64,    52, 32, 0, 64, 24};
    checkLayout(never, sample);
}

// --- debug logs ------------------------------------------------------------------------

TEST_F(CacheLogCommandsTest, DebugLogIsReadInPieces) {
    struct Row {
        const char *name;
        uint32_t logType;
        bool querySucceeds;
        uint32_t reportedSize;
        // An index into pieces. The failing read is listed there too, since it is sent, but it
        // adds nothing to the bytes read.
        int failingPiece; // -1: none
        // Whether readDebugLog gets a runner to send its commands through; otherwise it gets an
        // empty one and must execute them on the device itself.
        bool ownRunner;
        std::vector<DebugLogPiece> pieces; // expected reads, in order
        uint32_t bytesRead;
    };
    // Pieces are at most 16384 bytes: 40000 is two full ones and 40000 - 32768 = 7232. The
    // 70000-byte log needs an offset of 65536, which no longer fits in 16 bits. The row with the
    // largest size fails its first piece, which keeps the read short.
    const Row rows[] = {
        {"40000 bytes",
         DEBUG_LOG_TYPE_LAST_CRASH_DUMP,
         true,
         40000,
         -1,
         true,
         {{0, 16384}, {16384, 16384}, {32768, 7232}},
         40000},
        {"exactly one piece",
         DEBUG_LOG_TYPE_VIRTUALIZATION_STATS,
         true,
         16384,
         -1,
         false,
         {{0, 16384}},
         16384},
        {"empty log", DEBUG_LOG_TYPE_PAL_SHIM_LOG, true, 0, -1, false, {}, 0},
        {"second piece fails",
         DEBUG_LOG_TYPE_DEBUG_TOKEN,
         true,
         40000,
         1,
         false,
         {{0, 16384}, {16384, 16384}},
         16384},
        {"size query fails", DEBUG_LOG_TYPE_PAL_SHIM_LOG, false, 0, -1, false, {}, 0},
        {"a log longer than one reply is read whole",
         DEBUG_LOG_TYPE_LAST_CRASH_DUMP,
         true,
         70000,
         -1,
         false,
         {{0, 16384}, {16384, 16384}, {32768, 16384}, {49152, 16384}, {65536, 4464}},
         70000},
        {"hostile size is cut to the bound, not allocated",
         DEBUG_LOG_TYPE_LAST_CRASH_DUMP,
         true,
         0xFFFFFFFFu,
         0,
         false,
         {{0, 16384}},
         0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The queue is served in order, so the answer to the size query has to go in before those
        // to the pieces.
        ctrl->queueBmicAnswer(0x77,
                              row.querySucceeds
                                  ? SimBmicAnswer::reply(withLe32(Bytes(4, 0), 0, row.reportedSize))
                                  : SimBmicAnswer::status(4));
        Bytes expectedLog;
        for (size_t i = 0; i < row.pieces.size(); ++i) {
            // Each piece gets its own pattern seed, so pieces stored in the wrong order or twice
            // in the same place would not match the expected log.
            const Bytes data = pattern(row.pieces[i].length, uint8_t(i + 1));
            if (int(i) == row.failingPiece) {
                ctrl->queueBmicAnswer(0x77, SimBmicAnswer::checkCondition(3, 0x11, 0));
                // Nothing is queued behind the failure because reading must stop there; the count
                // of sends below would catch a further read.
                break;
            }
            ctrl->queueBmicAnswer(0x77, SimBmicAnswer::reply(data));
            expectedLog.insert(expectedLog.end(), data.begin(), data.end());
        }
        renewController();
        const size_t before = ctrl->bmicCommands().size();
        int runs = 0;
        BmicCommandRunner runner;
        if (row.ownRunner)
            runner = [&runs, this](BmicCommand &command) {
                ++runs;
                return command.execute(controller);
            };

        DebugLogRead read = readDebugLog(controller, row.logType, runner);

        const std::vector<SimBmicCommand> sent = receivedSince(before);
        // One size query plus the listed pieces. An empty log or a failed query leaves just the
        // query.
        ASSERT_EQ(1 + row.pieces.size(), sent.size());
        EXPECT_EQ(expectedCdb(false, 0x77, 0, uint16_t(row.logType), 4), sent[0].cdb);
        for (size_t i = 0; i < row.pieces.size(); ++i) {
            const SimBmicCommand &piece = sent[1 + i];
            EXPECT_EQ(expectedCdb(false, 0x77, row.pieces[i].offset, uint16_t(0x100 | row.logType),
                                  uint16_t(row.pieces[i].length)),
                      piece.cdb)
                << "piece " << i;
            // The destination offered for a piece is exactly the piece's length, so the last,
            // shorter piece does not claim room past its share.
            EXPECT_EQ(row.pieces[i].length, piece.bufferSize) << "piece " << i;
        }
        // The runner must see the size query as well as the pieces, hence the comparison with all
        // sends.
        if (row.ownRunner) {
            EXPECT_EQ(int(sent.size()), runs);
        }
        EXPECT_EQ(row.querySucceeds, read.sizeKnown);
        EXPECT_EQ(row.reportedSize, read.reportedSize);
        EXPECT_EQ(row.bytesRead, read.bytesRead);
        // An empty log counts as complete, since its size is known and nothing is missing. A
        // failed query or piece does not.
        EXPECT_EQ(row.querySucceeds && row.failingPiece < 0, read.complete());
        EXPECT_EQ(row.reportedSize > MAX_DEBUG_LOG_LENGTH, read.truncated());
        // The log may be larger than the part that was read, for instance after a failed piece, so
        // only the front of it is compared.
        ASSERT_LE(expectedLog.size(), read.log.size());
        EXPECT_EQ(expectedLog,
                  Bytes(read.log.begin(), read.log.begin() + long(expectedLog.size())));
        // Debug log reads of several lengths share opcode 0x77, and a stored length from one would
        // say nothing about the next; none is left behind.
        EXPECT_EQ(-1, storedLength(controller, 0x77));
    }
}

} // namespace

// --- local NVRAM layouts -----------------------------------------------------------------

// The FARNOSK models are known by their board ids with the halves swapped:
// the maker's ten boards are built in (its vendor id 10F0h in the upper
// half), and a list set for the test is compared value by value.
TEST(LocalNvramBoards, FarnoskModelsAreKnownByTheirSwappedBoardIds) {
    EXPECT_EQ(0x00110A4Eu, swapBoardIdHalves(0x0A4E0011u));
    // Swapping twice gives the first value back, so one function converts both ways.
    EXPECT_EQ(0x12345678u, swapBoardIdHalves(swapBoardIdHalves(0x12345678u)));
    // Held by reference and used again after the list in effect has been replaced, so setting a
    // list must not touch the built-in one.
    const std::vector<uint32_t> &builtIn = builtInFarnoskLocalNvramBoardIds();
    EXPECT_EQ(builtIn, farnoskLocalNvramBoardIds());
    // A set drops duplicates, so this proves ten different ids, not just ten entries.
    EXPECT_EQ(10u, std::set<uint32_t>(builtIn.begin(), builtIn.end()).size());
    for (uint32_t key : builtIn) {
        EXPECT_EQ(0x10F0u, key >> 16) << std::hex << key;
        EXPECT_TRUE(isFarnoskLocalNvramBoard(swapBoardIdHalves(key))) << std::hex << key;
        // The list holds swapped ids, and the lookup swaps its argument. An id that is already
        // swapped is turned back and must miss.
        EXPECT_FALSE(isFarnoskLocalNvramBoard(key)) << std::hex << key;
    }
    EXPECT_FALSE(isFarnoskLocalNvramBoard(0x0A4E0011u));
    EXPECT_FALSE(isFarnoskLocalNvramBoard(0u));

    // Replaces the list in effect; it does not add to it.
    setFarnoskLocalNvramBoardIds({0x00110A4Eu, 0x00220B5Fu});
    const struct {
        uint32_t boardId;
        bool farnosk;
    } rows[] = {
        {0x0A4E0011u, true},  {0x0B5F0022u, true},  {0x00110A4Eu, false},
        {0x0A4E0012u, false}, {0x0B5E0022u, false}, {0u, false},
    };
    for (const auto &row : rows)
        EXPECT_EQ(row.farnosk, isFarnoskLocalNvramBoard(row.boardId)) << std::hex << row.boardId;
    // An empty list matches no board at all and does not bring the built-in ids back.
    setFarnoskLocalNvramBoardIds({});
    EXPECT_FALSE(isFarnoskLocalNvramBoard(0x0A4E0011u));
    EXPECT_FALSE(isFarnoskLocalNvramBoard(swapBoardIdHalves(builtIn[0])));
    // The list outlives this test, so the built-in one is restored for whatever runs next. The
    // checks above are EXPECTs, which do not return on failure, so this line is still reached.
    setFarnoskLocalNvramBoardIds(builtIn);
}
