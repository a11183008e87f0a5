#include "STORAGEMOD/operations/controllerinfotestsupport.h"

#include "interfacestoragemod.h"
#include "sharedfilters.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace ControllerInfoTest {

namespace {

const uint32_t SUB_COMMANDS[] = {1, 3, 6, 7, 8, 9, 10, 13};

const char *const LOCKED = "ATTR_NAME_ENCRYPTION_CONTROLLER_LOCKED";

// A controller whose full read reaches the encryption senses, answering them
// from the encryption state set up in each test.
class ControllerInfoEncryption : public ControllerInfoBench {
protected:
    void SetUp() override {
        ControllerInfoBench::SetUp();
        answerFullRead();
    }

    // The sub-commands of the encryption senses the controller received.
    std::vector<uint32_t> encryptionSubCommands() const {
        std::vector<uint32_t> out;
        for (const Sim::SimBmicCommand &command : ctrl->bmicCommandsFor(0x1E))
            out.push_back(command.parameter);
        return out;
    }

    void answerWith(uint16_t bootPasswordStatus) {
        Sim::Bmic::EncryptionReplies replies;
        replies.bootPasswordStatus = bootPasswordStatus;
        replies.install(*ctrl);
    }
};

} // namespace

// The eight senses go out after the cache step, in sub-command order, each
// once, as reads of 512 bytes with the sub-command in the block's parameter
// bytes.
TEST_F(ControllerInfoEncryption, SendsTheEightSensesAsReads) {
    answerWith(0);
    ASSERT_TRUE(read().isSuccess());
    const std::vector<Sim::SimBmicCommand> sent = ctrl->bmicCommandsFor(0x1E);
    ASSERT_EQ(8u, sent.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        const uint32_t n = SUB_COMMANDS[i];
        EXPECT_FALSE(sent[i].write) << n;
        EXPECT_EQ(512u, sent[i].bufferSize) << n;
        EXPECT_EQ((Bytes{0x26, 0x00, 0x00, 0x00, 0x00, uint8_t(n), 0x1E, 0x02, 0x00, 0x00}),
                  sent[i].cdb)
            << n;
    }
    // After the cache status and the MNP status they wait for.
    const std::vector<int> order = opcodes();
    const auto position = [&order](int opcode) {
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i] == opcode)
                return i;
        return order.size();
    };
    EXPECT_LT(position(0xC1), position(0x1E));
    EXPECT_LT(position(0x72), position(0x1E));
}

// The lock state is bit 1 of the boot password status alone.
TEST_F(ControllerInfoEncryption, LockedFromBitOneOfTheBootPasswordStatus) {
    const struct {
        uint16_t status;
        const char *locked;
    } rows[] = {
        {0x0000, "ATTR_VALUE_ENCRYPTION_CONTROLLER_LOCKED_FALSE"},
        {0x0002, "ATTR_VALUE_ENCRYPTION_CONTROLLER_LOCKED_TRUE"},
        {0x0005, "ATTR_VALUE_ENCRYPTION_CONTROLLER_LOCKED_FALSE"},
        {0xFFFD, "ATTR_VALUE_ENCRYPTION_CONTROLLER_LOCKED_FALSE"},
        {0xFFFF, "ATTR_VALUE_ENCRYPTION_CONTROLLER_LOCKED_TRUE"},
    };
    for (const auto &row : rows) {
        answerWith(row.status);
        EXPECT_TRUE(read().isSuccess()) << row.status;
        EXPECT_EQ(row.locked, valueOf(*device, LOCKED)) << row.status;
    }
    // A reply too short for the word publishes nothing.
    Common::shared_ptr<Schema::ArrayController> cut = offlineController();
    Info::publishBootPasswordStatus(*cut, Bytes(1, 0x02));
    EXPECT_EQ("(absent)", valueOf(*cut, LOCKED));
}

// A locked controller whose status is OK makes the operations guarded by
// the lock-out test unavailable with its reason; an unlocked one does not.
TEST_F(ControllerInfoEncryption, TheLockReachesTheSharedFilter) {
    for (bool locked : {true, false}) {
        answerWith(locked ? 0x2 : 0x0);
        ASSERT_TRUE(read().isSuccess());
        const Core::FilterReturn verdict = FilterControllerStatus().apply(device);
        EXPECT_EQ(!locked, verdict.available) << locked;
        EXPECT_EQ(locked ? "ATTR_VALUE_UNAVAILABLE_REASON_ENCRYPTION_CONTROLLER_LOCKED" : "",
                  verdict.getAttributeAsString("ATTR_NAME_UNAVAILABLE_REASON"))
            << locked;
        EXPECT_TRUE(FilterControllerStatusNoEncryptionLockoutCheck().apply(device).available);
    }
}

// Each sense failing in turn: the failure is the result's with its sense
// data, the senses after it are not sent, and the lock state (removed
// first) is published only when its own sense came before the failure.
TEST_F(ControllerInfoEncryption, AFailedSenseIsTheResultsAndStopsTheRest) {
    const std::map<uint32_t, Bytes> replies = [] {
        Sim::Bmic::EncryptionReplies state;
        state.bootPasswordStatus = 0x2;
        return state.bytes();
    }();
    for (size_t failing = 0; failing < 8; ++failing) {
        const uint32_t n = SUB_COMMANDS[failing];
        SchemaTest::setText(*device, LOCKED, "ATTR_VALUE_ENCRYPTION_CONTROLLER_LOCKED_TRUE");
        for (size_t i = 0; i < failing; ++i)
            ctrl->queueBmicAnswer(0x1E, Sim::SimBmicAnswer::reply(replies.at(SUB_COMMANDS[i])));
        ctrl->queueBmicAnswer(0x1E, Sim::SimBmicAnswer::checkCondition(5, 0x24, 0));
        const size_t before = ctrl->bmicCommandsFor(0x1E).size();
        const Core::OperationReturn result = read();
        EXPECT_FALSE(result.isSuccess()) << n;
        EXPECT_EQ("5", result.getAttributeAsString("ATTR_NAME_SCSI_SENSE_KEY")) << n;
        EXPECT_EQ("36", result.getAttributeAsString("ATTR_NAME_SCSI_ASC")) << n;
        const std::vector<Sim::SimBmicCommand> sent = ctrl->bmicCommandsFor(0x1E);
        ASSERT_EQ(before + failing + 1, sent.size()) << n;
        EXPECT_EQ(n, sent.back().parameter);
        EXPECT_EQ(n > 6 ? "ATTR_VALUE_ENCRYPTION_CONTROLLER_LOCKED_TRUE" : "(absent)",
                  valueOf(*device, LOCKED))
            << n;
        // The read's other attributes stand.
        EXPECT_EQ("ATTR_VALUE_STATUS_OK", valueOf(*device, "ATTR_NAME_STATUS")) << n;
        EXPECT_EQ("Zenta Karbisto E110", valueOf(*device, "ATTR_NAME_MARKETING_NAME")) << n;
    }
}

// An earlier failure (the cache status) sends none of them; nor does the
// bottom-up pass, an unknown family or an unknown controller mode.
TEST_F(ControllerInfoEncryption, NotSentOffTheFullTopDownRead) {
    answerWith(0x2);
    ctrl->queueBmicAnswer(0xC1, Sim::SimBmicAnswer::checkCondition(5, 0x20, 0));
    EXPECT_FALSE(read().isSuccess());
    EXPECT_TRUE(encryptionSubCommands().empty());
    EXPECT_EQ("(absent)", valueOf(*device, LOCKED));

    EXPECT_TRUE(read(Core::OperationContext::MODE_BOTTOM_UP).isSuccess());
    EXPECT_TRUE(encryptionSubCommands().empty());

    Bytes identify = identifyReply(1000);
    setBit(identify, 268, 31);
    identify[292] = 7;
    ctrl->setBmicReply(0x11, identify);
    EXPECT_TRUE(read().isSuccess());
    EXPECT_TRUE(encryptionSubCommands().empty());

    SchemaTest::setText(*device, "ATTR_NAME_CONTROLLER_NAME",
                        "ATTR_VALUE_CONTROLLER_NAME_UNLISTED");
    EXPECT_TRUE(read().isSuccess());
    EXPECT_TRUE(encryptionSubCommands().empty());
    EXPECT_EQ("(absent)", valueOf(*device, LOCKED));
}

// No byte of any encryption reply becomes an attribute: with every field
// the read does not use holding the marker (the recovery password,
// question and answer too), no attribute's text holds it.
TEST_F(ControllerInfoEncryption, NoReplyBytesBecomeAttributes) {
    Sim::Bmic::EncryptionReplies replies;
    replies.marker = "K3yM4rk";
    replies.roles = 2;
    replies.cryptoAttempts = 5;
    replies.install(*ctrl);
    ASSERT_TRUE(read().isSuccess());
    ASSERT_EQ(8u, encryptionSubCommands().size());
    for (const auto &attribute : attributesOf(*device))
        EXPECT_EQ(std::string::npos, attribute.second.find("K3yM4rk")) << attribute.first;
}

} // namespace ControllerInfoTest
