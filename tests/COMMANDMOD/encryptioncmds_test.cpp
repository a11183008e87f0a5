/*
 * Runs the eight sense-encryption commands, all BMIC opcode 0x1E with different sub-command
 * numbers, against a simulated controller. kinds() lists each sub-command with its own instance of
 * run(), so one loop can drive command classes of different types, and run() copies the outcome
 * before the command is destroyed. The fixture loads a separate reply for each sub-command; the
 * tests that send go through a RecordingTransport, which notes requests, length lookups and stored
 * lengths. The last two tests work on the recovery-parameters record and check that its password
 * reaches neither the question text, the status text nor the log.
 */
#include "encryptioncmds.h"

#include "COMMANDMOD/bmictestsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace BmicTest;

namespace {

// The command with its buffer's form in view.
template <class C> class Inspected : public C {
public:
    // Hands its four arguments on unchanged, so the command under test is built just as it would
    // be without this wrapper.
    Inspected(const void *block, uint32_t size, uint32_t direction, uint32_t parameter)
        : C(block, size, direction, parameter) {}
    // The base class depends on C, so m_buffer is found only when it is named through this.
    bool bufferIsArray() const { return this->m_buffer.isArray(); }
};

// Equals none of the sub-command numbers, so a command that passed the caller's parameter on would
// show it in blockNumber and in the CDB.
const uint32_t FOREIGN_PARAMETER = 0x5A00C0DEu;

// What is left of a command after run() has returned. The command and its block are gone by then,
// so the buffer is held as a copy.
struct EncryptionOutcome {
    BMICRequest block; // the request without a device
    bool result = false;
    uint32_t parameter = 0;
    bool bufferIsArray = false;
    // For comparing with the addresses in the recorded requests only; nothing keeps the storage
    // behind it alive after run().
    const unsigned char *bufferAddress = nullptr;
    Bytes buffer;
    std::string statusText;
};

// Built as its user builds it (a zeroed 512-byte block), except for the
// direction and a parameter left by the caller.
template <uint32_t N, class Trait> EncryptionOutcome run(BMICDevice &device, uint32_t direction) {
    EncryptionOutcome out;
    // Declared before the command because the command receives a raw pointer to it, and locals are
    // destroyed in reverse order.
    Bytes block(512, 0);
    Inspected<SenseEncryptionClass<SenseControllerCommand<Trait>, Trait, N>> command(
        block.data(), 512, direction, FOREIGN_PARAMETER);
    // Taken before execute(), so it shows the request as the constructor set it up, before a
    // stored length can change it.
    out.block = command.requestBlock();
    out.result = command.execute(device);
    out.parameter = command.parameter();
    out.bufferIsArray = command.bufferIsArray();
    out.bufferAddress = command.buffer();
    // The size is asked for after execute() because a stored length can enlarge the buffer: with
    // 1024 stored, the 512-byte block ends up as 1024 bytes.
    out.buffer = Bytes(command.buffer(), command.buffer() + command.bufferSize());
    out.statusText = command.getStatusText();
    return out;
}

// Once N and Trait are fixed, all instances of run() have this one signature, which lets a table
// hold them.
typedef EncryptionOutcome (*EncryptionRunner)(BMICDevice &, uint32_t);

// The subCode must equal the N of the run() instance in the same row; the two are written
// separately and the compiler does not compare them.
struct EncryptionKind {
    const char *name;
    EncryptionRunner run;
    uint32_t subCode;
};

// Built on first use and kept until the program ends, so tests may hold references to its rows.
// Some tests pick rows by position: front() is sub-command 1, [1] is 3, [3] is 7 and back() is 13.
// Inserting or moving a row changes what those tests run.
const std::vector<EncryptionKind> &kinds() {
    static const std::vector<EncryptionKind> all = {
        {"local KEK cache attributes", &run<1u, SenseEncryptionLocalKEKCacheAttributesTrait>, 1},
        {"recovery parameters", &run<3u, SetEncryptionRecoveryParamsTrait>, 3},
        {"boot password status", &run<6u, SenseEncryptionBootPasswordStatusTrait>, 6},
        {"IKEK status", &run<7u, SenseEncryptionIKEKStatusTrait>, 7},
        {"boot status", &run<8u, SenseEncryptionBootStatusTrait>, 8},
        {"password status", &run<9u, SenseEncryptionPasswordStatusTrait>, 9},
        {"key manager status", &run<10u, SenseEncryptionKeyManagerStatusTrait>, 10},
        {"features", &run<13u, SenseEncryptionFeaturesAttributesTrait>, 13},
    };
    return all;
}

// The seed differs for each sub-command and stays within a byte (1 gives 13, 13 gives 169), so a
// reply fetched for the wrong sub-command does not go unnoticed.
Bytes encryptionReplyOf(const EncryptionKind &k) { return pattern(512, uint8_t(k.subCode * 13)); }

// Copies the characters only, without a terminating NUL, so a text can fill a field to its last
// byte.
Bytes text(const std::string &s) { return Bytes(s.begin(), s.end()); }

// Searches by length rather than by C string, so a NUL in the haystack does not end the search
// early.
bool contains(const std::string &haystack, const Bytes &needle) {
    return haystack.find(std::string(needle.begin(), needle.end())) != std::string::npos;
}

// A recognisable password filling the whole 16-byte field (no NUL in it).
const Bytes PASSWORD = text("Pw#S3cr3t-Xq9!Zk");
// Placed directly behind the question field, where a question read too far would run into it.
const Bytes ANSWER = text("AnswerIsAlsoSecret");

// A recovery-parameters record: password, role, question, answer.
Bytes recoveryRecord(const Bytes &question, uint32_t role) {
    // The layout is password in bytes 0-15, role in 16-19, question in 20-275 and answer from 276;
    // whatever is not filled stays zero.
    Bytes record(512, 0);
    std::copy(PASSWORD.begin(), PASSWORD.end(), record.begin());
    // The low byte goes first: role 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        record[16 + i] = uint8_t(role >> (8 * i));
    // Cuts the question at 256 bytes. One of 300 bytes fills the field up to byte 275, so no NUL
    // separates it from the answer.
    std::copy(question.begin(), question.begin() + long(std::min<size_t>(question.size(), 256)),
              record.begin() + 20);
    std::copy(ANSWER.begin(), ANSWER.end(), record.begin() + 276);
    return record;
}

// Loads the replies after the base set-up and before each test; a test may still replace one, as
// the password test does for sub-command 3.
class EncryptionTest : public ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        for (const EncryptionKind &k : kinds())
            ctrl->setBmicReply(0x1E, k.subCode, 0, encryptionReplyOf(k));
    }
};

} // namespace

// Follows each command through three stages: the request as built, the request the transport
// received and the CDB the controller saw. A fresh transport per command means that none of them
// finds a length stored by the one before.
TEST_F(EncryptionTest, EveryClassSendsItsSubCommandOverACallersParameter) {
    for (const EncryptionKind &k : kinds()) {
        RecordingTransport device;
        // The controller's command list grows over the whole test, so the count is noted to pick
        // out what this run adds.
        size_t before = ctrl->bmicCommands().size();
        EncryptionOutcome out = k.run(device, BMIC_DIRECTION_IN);

        EXPECT_EQ(0x1E, out.block.opcode) << k.name;
        EXPECT_EQ(k.subCode, out.block.blockNumber) << k.name;
        EXPECT_EQ(0u, out.block.direction) << k.name;
        EXPECT_EQ(512u, out.block.dataLength) << k.name;

        EXPECT_TRUE(out.result) << k.name;
        // The sub-command number has taken the place of FOREIGN_PARAMETER.
        EXPECT_EQ(k.subCode, out.parameter) << k.name;
        // The reply is used exactly as received.
        EXPECT_EQ(encryptionReplyOf(k), out.buffer) << k.name;
        ASSERT_EQ(1u, device.requests.size()) << k.name;
        EXPECT_EQ(0x1E, device.requests[0].opcode) << k.name;
        EXPECT_EQ(k.subCode, device.requests[0].blockNumber) << k.name;
        EXPECT_EQ(0u, device.requests[0].direction) << k.name;
        EXPECT_EQ(512u, device.requests[0].dataLength) << k.name;

        std::vector<SimBmicCommand> got = receivedSince(before);
        ASSERT_EQ(1u, got.size()) << k.name;
        // The sub-command ends up in CDB byte 5, the opcode in byte 6 and the length in bytes 7
        // and 8, high byte first. The literal after the loop spells this out for sub-command 13,
        // with 512 as 02 00.
        EXPECT_EQ(expectedCdb(false, 0x1E, k.subCode, 0, 512), got[0].cdb) << k.name;
        EXPECT_FALSE(got[0].write) << k.name;
        EXPECT_EQ(512u, got[0].bufferSize) << k.name;
    }
    // The features query as the controller sees it.
    EXPECT_EQ((Bytes{0x26, 0x00, 0x00, 0x00, 0x00, 0x0D, 0x1E, 0x02, 0x00, 0x00}),
              ctrl->bmicCommands().back().cdb);
    // A wait would mean that a command had been retried.
    EXPECT_TRUE(sleeps.all().empty());
}

// Lengths are stored by opcode alone. The first command stores 512 under 0x1E and the other seven
// find it there, so one shared transport sees eight lookups but a single store.
TEST_F(EncryptionTest, TheSubCommandsShareOneStoredLength) {
    RecordingTransport device;
    for (const EncryptionKind &k : kinds())
        EXPECT_TRUE(k.run(device, BMIC_DIRECTION_IN).result) << k.name;
    ASSERT_EQ(1u, device.stores.size());
    EXPECT_EQ(0x1E, device.stores[0].first);
    EXPECT_EQ(512u, device.stores[0].second);
    EXPECT_EQ(int(kinds().size()), device.lookups);
    EXPECT_EQ(512u, device.controller.getOpcodeCounter(0x1E));
}

// A stored length can enlarge the buffer but not shrink it: 1024 gives a buffer of 1024 bytes,
// while 100 leaves it at 512. The array form is expected in all three rows, so the sizes are what
// tell them apart.
TEST_F(EncryptionTest, ALongerStoredLengthReplacesTheBlockByAnArray) {
    struct Row {
        const char *name;
        uint32_t stored;
        uint32_t buffer;
        uint16_t transferLength;
    };
    const Row rows[] = {
        {"longer", 1024, 1024, 1024},
        {"equal", 512, 512, 512},
        {"shorter", 100, 512, 512},
    };
    const EncryptionKind &k = kinds().back();
    for (const Row &row : rows) {
        RecordingTransport device;
        // Set before the run so that the lookup finds a length; that is why no store is expected
        // afterwards.
        device.controller.setOpcodeCounter(0x1E, row.stored);
        size_t before = ctrl->bmicCommands().size();
        EncryptionOutcome out = k.run(device, BMIC_DIRECTION_IN);

        // A short reply into a longer buffer is a data underrun: still good.
        EXPECT_TRUE(out.result) << row.name;
        EXPECT_TRUE(device.stores.empty()) << row.name;
        EXPECT_TRUE(out.bufferIsArray) << row.name;
        Bytes expected = encryptionReplyOf(k);
        // In the first row the 512 reply bytes are followed by 512 zeros; in the other two this
        // changes nothing.
        expected.resize(row.buffer, 0);
        EXPECT_EQ(expected, out.buffer) << row.name;
        std::vector<SimBmicCommand> got = receivedSince(before);
        ASSERT_EQ(1u, got.size()) << row.name;
        EXPECT_EQ(row.transferLength, got[0].transferLength) << row.name;
        EXPECT_EQ(row.buffer, got[0].bufferSize) << row.name;
    }
}

// The stored length matters only to a command that reads. With another direction the transport is
// not asked for it and nothing is stored.
TEST_F(EncryptionTest, OtherDirectionsSkipTheLengthLookup) {
    // Needed for all three rows, since the controller records even the one without a data phase as
    // a write.
    ctrl->acceptBmicWrite(0x1E);
    struct Row {
        const char *name;
        uint32_t direction;
        bool dataPhase;
    };
    const Row rows[] = {
        {"no data phase", BMIC_DIRECTION_NONE, false},
        {"data out", BMIC_DIRECTION_OUT, true},
        {"data out and in", BMIC_DIRECTION_OUT_IN, true},
    };
    const EncryptionKind &k = kinds().front();
    for (const Row &row : rows) {
        RecordingTransport device;
        size_t before = ctrl->bmicCommands().size();
        EncryptionOutcome out = k.run(device, row.direction);

        EXPECT_EQ(0, device.lookups) << row.name;
        EXPECT_TRUE(device.stores.empty()) << row.name;
        ASSERT_EQ(1u, device.requests.size()) << row.name;
        const BMICRequest &sent = device.requests[0];
        EXPECT_EQ(row.direction, sent.direction) << row.name;
        EXPECT_EQ(k.subCode, sent.blockNumber) << row.name;
        // Without a data phase the request carries neither a length nor a pointer, although the
        // command still holds its 512-byte buffer.
        EXPECT_EQ(row.dataPhase ? 512u : 0u, sent.dataLength) << row.name;
        EXPECT_EQ(row.dataPhase, sent.data != nullptr) << row.name;
        EXPECT_EQ(row.dataPhase ? 512u : 0u, out.block.dataLength) << row.name;
        EXPECT_EQ(512u, out.buffer.size()) << row.name;
        std::vector<SimBmicCommand> got = receivedSince(before);
        ASSERT_EQ(1u, got.size()) << row.name;
        EXPECT_TRUE(got[0].write) << row.name;
        EXPECT_EQ(k.subCode, got[0].parameter) << row.name;
    }
}

// Queued answers are used up before the fixture's standing reply is given. A row that recovers
// therefore sends once more than it has answers, and a row that fails for good sends once and does
// not wait.
TEST_F(EncryptionTest, FailuresAndRetries) {
    struct Row {
        const char *name;
        std::vector<SimBmicAnswer> answers;
        bool result;
        size_t sends;
        size_t sleepCount;
        bool replied;
    };
    const Row rows[] = {
        {"ioctl failure", answers(SimBmicAnswer::failure(EIO)), false, 1, 0, false},
        {"illegal request", answers(SimBmicAnswer::checkCondition(5, 0x24, 0)), false, 1, 0, false},
        {"unit attention, then the reply", answers(SimBmicAnswer::checkCondition(6, 0x29, 0)), true,
         2, 1, true},
        {"not ready twice, then the reply",
         answers(SimBmicAnswer::checkCondition(2, 0x04, 1),
                 SimBmicAnswer::checkCondition(2, 0x04, 1)),
         true, 3, 2, true},
    };
    const EncryptionKind &k = kinds()[3];
    for (const Row &row : rows) {
        // The rows share one record of waits, so it is emptied before each.
        sleeps.clear();
        for (const SimBmicAnswer &answer : row.answers)
            ctrl->queueBmicAnswer(0x1E, answer);
        RecordingTransport device;
        size_t before = ctrl->bmicCommands().size();
        EncryptionOutcome out = k.run(device, BMIC_DIRECTION_IN);

        EXPECT_EQ(row.result, out.result) << row.name;
        // A failed read leaves the buffer as it was built, all zero.
        EXPECT_EQ(row.replied ? encryptionReplyOf(k) : Bytes(512, 0), out.buffer) << row.name;
        EXPECT_EQ(row.sleepCount, sleeps.count()) << row.name;
        std::vector<SimBmicCommand> got = receivedSince(before);
        ASSERT_EQ(row.sends, got.size()) << row.name;
        for (const SimBmicCommand &command : got)
            EXPECT_EQ(got[0].cdb, command.cdb) << row.name;
        // Every attempt writes the same request; the buffer stays the first one.
        for (const BMICRequest &request : device.requests) {
            EXPECT_EQ(k.subCode, request.blockNumber) << row.name;
            EXPECT_EQ(out.bufferAddress, request.data) << row.name;
        }
        // The length is stored once per command, however many attempts it takes and even if it
        // fails.
        EXPECT_EQ(1u, device.stores.size()) << row.name;
    }
}

// --- the recovery parameters -----------------------------------------------------

TEST_F(EncryptionTest, RecoveryQuestionAndRoleComeFromTheirOwnFields) {
    const std::string question = "Name of the first controller you installed?";
    Bytes longQuestion(300, 'q'); // no NUL within the field
    struct Row {
        const char *name;
        Bytes reply;
        // Kept apart from the size of reply so that a row can cut the record short: 100 bytes
        // leave 100 - 20 = 80 characters of the question, 20 bytes end right after the role, and
        // 18 end inside it, so no role is read.
        size_t size; // of the reply handed over
        std::string question;
        bool roleRead;
        uint32_t role;
    };
    const Row rows[] = {
        {"whole record", recoveryRecord(text(question), 2), 512, question, true, 2},
        {"no question: the password is not taken for one", recoveryRecord(Bytes(), 0x01020304), 512,
         "", true, 0x01020304},
        {"question fills its field: it stops before the answer", recoveryRecord(longQuestion, 1),
         512, std::string(256, 'q'), true, 1},
        {"buffer ends inside the question", recoveryRecord(longQuestion, 1), 100,
         std::string(80, 'q'), true, 1},
        {"buffer ends at the question", recoveryRecord(text(question), 7), 20, "", true, 7},
        {"buffer ends inside the role", recoveryRecord(text(question), 7), 18, "", false, 0},
        {"empty buffer", Bytes(1, 0), 0, "", false, 0},
    };
    for (const Row &row : rows) {
        std::string got = EncryptionRecoveryParams::question(row.reply.data(), row.size);
        EXPECT_EQ(row.question, got) << row.name;
        EXPECT_FALSE(contains(got, PASSWORD)) << row.name;
        EXPECT_FALSE(contains(got, ANSWER)) << row.name;
        // Neither zero nor a role used in the table, so it shows whether a failed read left the
        // caller's variable alone.
        uint32_t role = 0xFFFFFFFFu;
        EXPECT_EQ(row.roleRead, EncryptionRecoveryParams::role(row.reply.data(), row.size, role))
            << row.name;
        EXPECT_EQ(row.roleRead ? row.role : 0xFFFFFFFFu, role) << row.name;
    }
    // A null buffer has to be refused even though the size claims 512 bytes, again without
    // touching the role.
    uint32_t role = 9;
    EXPECT_EQ("", EncryptionRecoveryParams::question(nullptr, 512));
    EXPECT_FALSE(EncryptionRecoveryParams::role(nullptr, 512, role));
    EXPECT_EQ(9u, role);
}

// Runs the read once with success and once with an illegal request, because the reply and the
// error could each reach the log by a different path.
TEST_F(EncryptionTest, ThePasswordNeverLeavesTheReplyBuffer) {
    const std::string question = "Which rack holds the spare?";
    Bytes record = recoveryRecord(text(question), 3);
    // Replaces the fixture's pattern for sub-command 3 by a record with a known password to search
    // for.
    ctrl->setBmicReply(0x1E, 3, 0, record);
    for (bool fail : {false, true}) {
        if (fail)
            ctrl->queueBmicAnswer(0x1E, SimBmicAnswer::checkCondition(5, 0x24, 0));
        // Set up before the command runs, and with all mask bits on, so that whatever the read
        // logs is captured.
        TestUtil::LogCapture log(~0);
        RecordingTransport device;
        EncryptionOutcome out = kinds()[1].run(device, BMIC_DIRECTION_IN);
        ASSERT_EQ(!fail, out.result);

        // From here to the end of the loop body this local hides the text() helper.
        std::string text = EncryptionRecoveryParams::question(out.buffer.data(), out.buffer.size());
        EXPECT_EQ(fail ? "" : question, text);
        EXPECT_FALSE(contains(text, PASSWORD));
        EXPECT_FALSE(contains(out.statusText, PASSWORD));
        for (const std::string &line : log.lines())
            EXPECT_FALSE(contains(line, PASSWORD)) << line;
        // The log stays on; only the reply dump leaves the record out.
        EXPECT_TRUE(Common::DebugLog::isEnabled());
        // A line logged after the read must still arrive, so leaving out the dump has no lasting
        // effect on the log.
        Common::DebugLog::printMasked(0x10, "after the read");
        EXPECT_TRUE(log.contains("after the read"));
        uint32_t role = 0;
        // The role is read successfully in the failed pass too: the buffer has its full 512 bytes,
        // all zero, and so yields role 0.
        EXPECT_TRUE(EncryptionRecoveryParams::role(out.buffer.data(), out.buffer.size(), role));
        EXPECT_EQ(fail ? 0u : 3u, role);
    }
}
