#include "subcodedcmds.h"

#include "COMMANDMOD/bmictestsupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace BmicTest;

namespace {

// A command whose parameter a caller has set before execution.
template <class C> class Poked : public C {
public:
    explicit Poked(uint32_t parameter) { this->m_parameter = parameter; }
};

const uint32_t SUBCODED_FOREIGN_PARAMETER = 0xA5C3E10Fu;

// What one command looked like built, before and after execution.
struct SubcodedOutcome {
    uint32_t builtSize = 0;
    bool builtZero = false;
    uint32_t builtDirection = 99;
    uint32_t builtParameter = 99;
    uint32_t builtCdbTransferLength = 99;
    uint8_t builtDriveIndexHigh = 99;
    BMICRequest block; // the request without a device, parameter poked
    bool result = false;
    uint32_t parameter = 0;
    uint32_t lowLevelStatus = 0;
    Bytes buffer;
};

template <class C> SubcodedOutcome subcodedRun(BMICDevice &device) {
    SubcodedOutcome out;
    {
        C built;
        out.builtSize = built.bufferSize();
        out.builtZero = Bytes(built.buffer(), built.buffer() + built.bufferSize()) ==
                        Bytes(built.bufferSize(), 0);
        out.builtDirection = built.direction();
        out.builtParameter = built.parameter();
        out.builtCdbTransferLength = built.cdbTransferLength();
        out.builtDriveIndexHigh = built.driveIndexHigh();
    }
    Poked<C> command(SUBCODED_FOREIGN_PARAMETER);
    out.block = command.requestBlock();
    out.result = command.execute(device);
    out.parameter = command.parameter();
    out.lowLevelStatus = command.getLowLevelStatus();
    out.buffer = Bytes(command.buffer(), command.buffer() + command.bufferSize());
    return out;
}

typedef SubcodedOutcome (*SubcodedRunner)(BMICDevice &);

typedef SenseOFAClass<SenseControllerCommand<SenseOFAValidateTrait>, SenseOFAValidateTrait, 1u>
    OFAValidate;
typedef SenseOFAClass<SenseControllerCommand<SenseOFAInitiateStatusTrait>,
                      SenseOFAInitiateStatusTrait, 3u>
    OFAInitiateStatus;
typedef SenseBPDiscoveryProtocolClass<
    SenseControllerCommand<SenseBPDiscoveryProtocolGetCurrentTrait>,
    SenseBPDiscoveryProtocolGetCurrentTrait, 0u>
    BPCurrent;
typedef SenseBPDiscoveryProtocolClass<
    SenseControllerCommand<SenseBPDiscoveryProtocolGetCurrentTrait>,
    SenseBPDiscoveryProtocolGetCurrentTrait, 1u>
    BPPending;
typedef SenseBPDiscoveryProtocolClass<
    SenseControllerCommand<SenseBPDiscoveryProtocolGetCurrentTrait>,
    SenseBPDiscoveryProtocolGetCurrentTrait, 3u>
    BPDefault;

struct Kind {
    const char *name;
    SubcodedRunner run;
    uint8_t opcode;
    uint32_t subCode;
    uint32_t length;
    const char *cdb; // with the default length, hexadecimal
};

const std::vector<Kind> &subcodedKinds() {
    static const std::vector<Kind> all = {
        {"OFA validate", &subcodedRun<OFAValidate>, 0xD4, 1, 16, "26 00 00 00 00 01 D4 00 10 00"},
        {"OFA initiate status", &subcodedRun<OFAInitiateStatus>, 0xD4, 3, 16,
         "26 00 00 00 00 03 D4 00 10 00"},
        {"BP discovery current", &subcodedRun<BPCurrent>, 0x83, 0, 98,
         "26 00 00 00 00 00 83 00 62 00"},
        {"BP discovery pending", &subcodedRun<BPPending>, 0x83, 1, 98,
         "26 00 00 00 00 01 83 00 62 00"},
        {"BP discovery default", &subcodedRun<BPDefault>, 0x83, 3, 98,
         "26 00 00 00 00 03 83 00 62 00"},
        {"OOB message interface", &subcodedRun<SenseOOBMessageInterface>, 0x80, 0x60000, 256,
         "26 00 00 06 00 00 80 01 00 00"},
        {"I2C info", &subcodedRun<SenseI2CInfo>, 0x80, 0x10000, 256,
         "26 00 00 01 00 00 80 01 00 00"},
        {"MCTP info", &subcodedRun<SenseMCTPInfo>, 0x80, 0x20000, 256,
         "26 00 00 02 00 00 80 01 00 00"},
    };
    return all;
}

const Kind &kind(const char *name) {
    for (const Kind &k : subcodedKinds())
        if (std::strcmp(name, k.name) == 0)
            return k;
    ADD_FAILURE() << "no kind " << name;
    return subcodedKinds().front();
}

// A reply that tells the kinds apart.
Bytes replyOf(const Kind &k) {
    return pattern(k.length, uint8_t(k.subCode + k.opcode + (k.subCode >> 16)));
}

class SubCodedTest : public ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        // Each reply answers only its own opcode and sub-command.
        for (const Kind &k : subcodedKinds())
            ctrl->setBmicReply(k.opcode, k.subCode, 0, replyOf(k));
    }
};

} // namespace

TEST_F(SubCodedTest, EveryClassSendsItsSubCommandOverACallersParameter) {
    for (const Kind &k : subcodedKinds()) {
        RecordingTransport device;
        size_t before = ctrl->bmicCommands().size();
        SubcodedOutcome out = k.run(device);

        // As built: a zeroed data-in buffer of the default length, nothing set.
        EXPECT_EQ(k.length, out.builtSize) << k.name;
        EXPECT_TRUE(out.builtZero) << k.name;
        EXPECT_EQ(0u, out.builtDirection) << k.name;
        EXPECT_EQ(0u, out.builtParameter) << k.name;
        EXPECT_EQ(0u, out.builtCdbTransferLength) << k.name;
        EXPECT_EQ(0, out.builtDriveIndexHigh) << k.name;

        // The request without a device already carries the sub-command.
        EXPECT_EQ(k.opcode, out.block.opcode) << k.name;
        EXPECT_EQ(k.subCode, out.block.blockNumber) << k.name;
        EXPECT_EQ(0u, out.block.direction) << k.name;
        EXPECT_EQ(0u, out.block.driveIndex) << k.name;
        EXPECT_EQ(k.length, out.block.dataLength) << k.name;
        EXPECT_EQ(0u, out.block.blockCount) << k.name;

        // The controller got the sub-command, not the caller's parameter,
        // and the reply arrived untouched.
        EXPECT_TRUE(out.result) << k.name;
        EXPECT_EQ(k.subCode, out.parameter) << k.name;
        EXPECT_EQ(replyOf(k), out.buffer) << k.name;
        std::vector<SimBmicCommand> got = receivedSince(before);
        ASSERT_EQ(1u, got.size()) << k.name;
        EXPECT_EQ(hexBytes(k.cdb), got[0].cdb) << k.name;
        EXPECT_FALSE(got[0].write) << k.name;
        EXPECT_EQ(k.subCode, got[0].parameter) << k.name;
        EXPECT_EQ(k.length, got[0].bufferSize) << k.name;
        ASSERT_EQ(1u, device.requests.size()) << k.name;
        EXPECT_EQ(k.subCode, device.requests[0].blockNumber) << k.name;
        EXPECT_EQ(k.length, device.requests[0].dataLength) << k.name;
    }
    EXPECT_TRUE(sleeps.all().empty());
}

TEST_F(SubCodedTest, SubCommandsOfOneOpcodeShareItsStoredLength) {
    struct Row {
        const char *name;
        std::vector<const char *> order;
        uint8_t opcode;
        uint32_t length;
        size_t differingByte; // the one command-block byte the queries differ in
    };
    const Row rows[] = {
        {"out-of-band", {"I2C info", "MCTP info", "OOB message interface"}, 0x80, 256, 3},
        {"activation", {"OFA validate", "OFA initiate status"}, 0xD4, 16, 5},
        {"backplane discovery",
         {"BP discovery current", "BP discovery pending", "BP discovery default"},
         0x83,
         98,
         5},
    };
    for (const Row &row : rows) {
        RecordingTransport device;
        size_t before = ctrl->bmicCommands().size();
        for (const char *name : row.order)
            EXPECT_TRUE(kind(name).run(device).result) << row.name << ": " << name;

        // The first stores the default; the others find it and store nothing.
        ASSERT_EQ(1u, device.stores.size()) << row.name;
        EXPECT_EQ(row.opcode, device.stores[0].first) << row.name;
        EXPECT_EQ(row.length, device.stores[0].second) << row.name;
        EXPECT_EQ(int(row.order.size()), device.lookups) << row.name;
        EXPECT_EQ(row.length, device.controller.getOpcodeCounter(row.opcode)) << row.name;
        ASSERT_EQ(row.order.size(), device.requests.size()) << row.name;
        for (const BMICRequest &request : device.requests)
            EXPECT_EQ(row.length, request.dataLength) << row.name;

        std::vector<SimBmicCommand> got = receivedSince(before);
        ASSERT_EQ(row.order.size(), got.size()) << row.name;
        std::set<size_t> differing;
        for (size_t i = 1; i < got.size(); ++i)
            for (size_t b = 0; b < got[0].cdb.size(); ++b)
                if (got[i].cdb[b] != got[0].cdb[b])
                    differing.insert(b);
        EXPECT_EQ(std::set<size_t>{row.differingByte}, differing) << row.name;
    }
}

TEST_F(SubCodedTest, ALengthStoredByAnotherCommandOfTheOpcodeSizesTheBuffer) {
    struct Row {
        const char *name;
        uint32_t stored;
        uint32_t buffer;         // the buffer the send ends with
        uint16_t transferLength; // command-block bytes 7-8
    };
    const Row rows[] = {
        {"I2C info", 512, 512, 512},
        {"MCTP info", 256, 256, 256},
        {"BP discovery pending", 100, 100, 100},
        {"OFA validate", 8, 16, 16}, // a shorter stored length leaves the buffer
    };
    for (const Row &row : rows) {
        const Kind &k = kind(row.name);
        RecordingTransport device;
        device.controller.setOpcodeCounter(k.opcode, row.stored);
        size_t before = ctrl->bmicCommands().size();
        SubcodedOutcome out = k.run(device);

        EXPECT_TRUE(out.result) << row.name;
        EXPECT_TRUE(device.stores.empty()) << row.name;
        EXPECT_EQ(row.buffer, out.buffer.size()) << row.name;
        std::vector<SimBmicCommand> got = receivedSince(before);
        ASSERT_EQ(1u, got.size()) << row.name;
        EXPECT_EQ(row.transferLength, got[0].transferLength) << row.name;
        EXPECT_EQ(row.buffer, got[0].bufferSize) << row.name;
        // The reply lands at the front; a grown buffer keeps zeros behind it.
        Bytes expected = replyOf(k);
        expected.resize(row.buffer, 0);
        EXPECT_EQ(expected, out.buffer) << row.name;
    }
}

TEST_F(SubCodedTest, TheCacheKeepsSubCommandsOfOneOpcodeApart) {
    setCommandCacheEnabled(true);
    setDefaultCacheFlag(true);
    addDeviceCacheState(controllerAddress());
    const char *const names[] = {"I2C info", "MCTP info", "OOB message interface", "OFA validate",
                                 "OFA initiate status"};
    RecordingTransport device;
    size_t before = ctrl->bmicCommands().size();
    for (int round = 0; round < 2; ++round)
        for (const char *name : names) {
            SubcodedOutcome out = kind(name).run(device);
            EXPECT_TRUE(out.result) << name << " round " << round;
            EXPECT_EQ(replyOf(kind(name)), out.buffer) << name << " round " << round;
        }
    // Only the first round reached the controller.
    EXPECT_EQ(sizeof(names) / sizeof(names[0]), receivedSince(before).size());
}

TEST_F(SubCodedTest, AFailedCommandKeepsItsZeroedDefaultBuffer) {
    struct Row {
        const char *name;
        SimBmicAnswer answer;
        uint32_t lowLevelStatus;
    };
    const Row rows[] = {
        {"ioctl failure", SimBmicAnswer::failure(EIO), uint32_t(EIO)},
        {"illegal request", SimBmicAnswer::checkCondition(5, 0x24, 0), 0},
        {"command status 4", SimBmicAnswer::status(4), 0},
    };
    for (const Row &row : rows)
        for (const Kind &k : subcodedKinds()) {
            ctrl->queueBmicAnswer(k.opcode, row.answer);
            RecordingTransport device;
            SubcodedOutcome out = k.run(device);
            EXPECT_FALSE(out.result) << row.name << ": " << k.name;
            EXPECT_EQ(row.lowLevelStatus, out.lowLevelStatus) << row.name << ": " << k.name;
            EXPECT_EQ(Bytes(k.length, 0), out.buffer) << row.name << ": " << k.name;
            EXPECT_EQ(k.subCode, out.parameter) << row.name << ": " << k.name;
            EXPECT_EQ(1u, device.requests.size()) << row.name << ": " << k.name;
        }
    EXPECT_TRUE(sleeps.all().empty());
}

TEST_F(SubCodedTest, ARetriedAttemptSendsTheSameRequest) {
    for (const Kind &k : subcodedKinds()) {
        sleeps.clear();
        ctrl->queueBmicAnswer(k.opcode, SimBmicAnswer::checkCondition(6, 0x29, 0));
        RecordingTransport device;
        size_t before = ctrl->bmicCommands().size();
        SubcodedOutcome out = k.run(device);

        EXPECT_TRUE(out.result) << k.name;
        EXPECT_EQ(replyOf(k), out.buffer) << k.name;
        std::vector<SimBmicCommand> got = receivedSince(before);
        ASSERT_EQ(2u, got.size()) << k.name;
        EXPECT_EQ(hexBytes(k.cdb), got[0].cdb) << k.name;
        EXPECT_EQ(hexBytes(k.cdb), got[1].cdb) << k.name;
        EXPECT_EQ(1u, device.stores.size()) << k.name;
        EXPECT_EQ(std::vector<int>{2000}, sleeps.all()) << k.name;
    }
}
