/*
 * Runs the operation that reads a controller's OFA status against a simulated controller and
 * checks the attributes it leaves on the controller device. A test sets the supported and enabled
 * attributes, loads a canned reply or a failure for the status command, calls visit() and compares
 * the result. Old values are planted first where removal matters, so that an absent attribute
 * proves it was cleared and not merely never written. The command log of the simulator shows when
 * a command was sent and when none was. The last test passes the published state on to the
 * separate FilterOFAStatus.
 */
#include "readofastatus.h"

#include "interfacestoragemod.h"
#include "readarraycontrollerinfo.h"
#include "sharedfilters.h"

#include "STORAGEMOD/operations/devicediscoverytestsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OfaStatusTest {

using namespace DeviceDiscoveryTest;
namespace AC = Interface::StorageMod::ArrayController;
namespace Reason = Interface::KORALMod::UnavailableOperationReason;

// Replies, queued answers and the log of sent commands are all looked up in the simulator by this
// command code.
const uint8_t OFA = 0xD4;

// Lays out the 16-byte reply: phase in byte 0, percent in byte 1, then two little-endian 16-bit
// delays at offsets 2 and 4, the rest zero. A set delay of 30 is stored as 1E 00 in bytes 2 and 3.
Bytes initiateStatus(uint8_t phase, uint8_t percent, uint16_t delaySet, uint16_t remaining) {
    Bytes reply(16, 0);
    reply[0] = phase;
    reply[1] = percent;
    BmicTest::putLe(reply, 2, delaySet, 2);
    BmicTest::putLe(reply, 4, remaining, 2);
    return reply;
}

class OfaStatusRead : public DeviceDiscoveryTest::Bench {
protected:
    // Writes both attributes on every call, so a test can move from one state to the next without
    // a leftover from the previous one.
    void supportAndEnable(bool supported, bool enabled) {
        setText(*controllerDevice, AC::ATTR_NAME_CONTROLLER_OFA_SUPPORTED,
                supported ? "ATTR_VALUE_CONTROLLER_OFA_SUPPORTED_TRUE"
                          : "ATTR_VALUE_CONTROLLER_OFA_SUPPORTED_FALSE");
        setText(*controllerDevice, AC::ATTR_NAME_CONTROLLER_OFA_ENABLED,
                enabled ? "ATTR_VALUE_CONTROLLER_OFA_ENABLED_TRUE"
                        : "ATTR_VALUE_CONTROLLER_OFA_ENABLED_FALSE");
    }
    // Keeps a missing attribute apart from one that is present but empty. The marker must stay the
    // same text as the "none" entry of PhaseTable.
    std::string valueOf(const char *name) const {
        return controllerDevice->hasAttribute(name) ? controllerDevice->getAttributeAsString(name)
                                                    : "(absent)";
    }
    // Values of an earlier run, which every run removes first.
    void stale() {
        setText(*controllerDevice, AC::ATTR_NAME_OFA_STATUS, "stale");
        // 99 differs from the 40, 30 and 12 that PhaseTable expects, so a leftover value cannot
        // pass for a fresh one.
        setText(*controllerDevice, AC::ATTR_NAME_OFA_STATUS_PERCENT_COMPLETE, "99");
        setText(*controllerDevice, AC::ATTR_NAME_OFA_DELAY_TIME_SET, "99");
        setText(*controllerDevice, AC::ATTR_NAME_OFA_DELAY_TIME_REMAINING, "99");
    }

    // One instance serves all visits of a test, so the loops also show that a visit does not
    // depend on the one before.
    Operations::ReadOFAStatus operation;
};

TEST_F(OfaStatusRead, NameKindFlagsAndFilter) {
    EXPECT_EQ("OPERATION_READ_CONTROLLER_OFA_STATUS", operation.name());
    EXPECT_EQ(Core::DeviceOperation::TYPE_DISCOVER, operation.type());
    EXPECT_EQ(15, operation.flags());
    struct Row {
        bool supported, enabled;
        const char *comment; // null: available
    };
    // The unsupported row is marked enabled on purpose: its comment can then only come from the
    // support check, not from the enabled check.
    const Row rows[] = {
        {false, true, "OFA Not supported on this controller"},
        {true, false, "OFA supported but not Enabled on this controller"},
        {true, true, nullptr},
    };
    for (const Row &row : rows) {
        supportAndEnable(row.supported, row.enabled);
        const Core::FilterReturn verdict = operation.pFilterImpl()->apply(controllerDevice);
        const std::string comment = row.comment != nullptr ? row.comment : "";
        // For the available row the comment is empty and serves only as the failure message; the
        // reason attributes are compared just for the withheld rows.
        EXPECT_EQ(row.comment == nullptr, verdict.available) << comment;
        if (row.comment != nullptr) {
            EXPECT_EQ(Reason::ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE,
                      verdict.getAttributeAsString(Reason::ATTR_NAME_UNAVAILABLE_REASON));
            EXPECT_EQ(comment,
                      verdict.getAttributeAsString(Reason::ATTR_NAME_UNAVAILABLE_REASON_COMMENT));
        }
    }
    // No support attribute at all: not supported.
    controllerDevice->removeAttribute(AC::ATTR_NAME_CONTROLLER_OFA_SUPPORTED);
    // The enabled attribute is still true from the last row, so only the missing support attribute
    // can withhold the operation here.
    EXPECT_FALSE(operation.pFilterImpl()->apply(controllerDevice).available);
}

// Each phase code with what it publishes beside the status.
TEST_F(OfaStatusRead, PhaseTable) {
    struct Row {
        uint8_t phase;
        const char *status, *percent, *delaySet, *delayRemaining;
    };
    const char *const none = "(absent)";
    // Every reply carries 40 percent and delays of 30 and 12, so the columns show what the
    // operation chooses to publish. Percent is dropped from 0xFC upwards, and the delays appear
    // only for 0xFB and 0xFD. Unlisted codes such as 7 and 250 read as unknown but keep their
    // percent.
    const Row rows[] = {
        {0, AC::ATTR_VALUE_OFA_STATUS_UNKNOWN, "40", none, none},
        {1, AC::ATTR_VALUE_OFA_STATUS_FLUSHING, "40", none, none},
        {2, AC::ATTR_VALUE_OFA_STATUS_PAUSING_BKGND, "40", none, none},
        {3, AC::ATTR_VALUE_OFA_STATUS_FINAL_CHECK, "40", none, none},
        {4, AC::ATTR_VALUE_OFA_STATUS_HOST_CALMING, "40", none, none},
        {5, AC::ATTR_VALUE_OFA_STATUS_METADATA_PREP, "40", none, none},
        {6, AC::ATTR_VALUE_OFA_STATUS_RESETTING, "40", none, none},
        {7, AC::ATTR_VALUE_OFA_STATUS_UNKNOWN, "40", none, none},
        {250, AC::ATTR_VALUE_OFA_STATUS_UNKNOWN, "40", none, none},
        {0xFB, AC::ATTR_VALUE_OFA_STATUS_INITIATE_DELAYING, "40", "30", "12"},
        {0xFC, AC::ATTR_VALUE_OFA_STATUS_NOT_RUNNING_LAST_ATTEMPT_ABORTED, none, none, none},
        {0xFD, AC::ATTR_VALUE_OFA_STATUS_INITIATE_PENDING, none, "30", "12"},
        {0xFE, AC::ATTR_VALUE_OFA_STATUS_NOT_RUNNING_LAST_ATTEMPT_FAILED, none, none, none},
        {0xFF, AC::ATTR_VALUE_OFA_STATUS_NOT_RUNNING, none, none, none},
    };
    supportAndEnable(true, true);
    for (const Row &row : rows) {
        ctrl->setBmicReply(OFA, initiateStatus(row.phase, 40, 30, 12));
        stale();
        // The cast makes the message print a number; a uint8_t would be streamed as a character.
        EXPECT_TRUE(operation.visit(*controllerDevice).isSuccess()) << unsigned(row.phase);
        EXPECT_EQ(row.status, valueOf(AC::ATTR_NAME_OFA_STATUS)) << unsigned(row.phase);
        EXPECT_EQ(row.percent, valueOf(AC::ATTR_NAME_OFA_STATUS_PERCENT_COMPLETE))
            << unsigned(row.phase);
        EXPECT_EQ(row.delaySet, valueOf(AC::ATTR_NAME_OFA_DELAY_TIME_SET)) << unsigned(row.phase);
        EXPECT_EQ(row.delayRemaining, valueOf(AC::ATTR_NAME_OFA_DELAY_TIME_REMAINING))
            << unsigned(row.phase);
    }
    // Only the initiate status sub-command is ever sent (never an activation,
    // an abort or a reset), and it bypasses the command cache.
    const std::vector<Sim::SimBmicCommand> sent = ctrl->bmicCommandsFor(OFA);
    // One command per visit: 14 rows need 14 log entries. A cached answer would make the log
    // shorter, a second command per visit longer.
    ASSERT_EQ(sizeof(rows) / sizeof(rows[0]), sent.size());
    for (const Sim::SimBmicCommand &c : sent)
        EXPECT_EQ(3u, c.parameter);

    // A pending activation with no delay left still shows one minute.
    ctrl->setBmicReply(OFA, initiateStatus(0xFD, 0, 30, 0));
    EXPECT_TRUE(operation.visit(*controllerDevice).isSuccess());
    EXPECT_EQ("1", valueOf(AC::ATTR_NAME_OFA_DELAY_TIME_REMAINING));
}

TEST_F(OfaStatusRead, NoSupportDisabledFailureAndEarlierFailure) {
    // Not supported: nothing sent, everything removed.
    supportAndEnable(false, true);
    stale();
    // A controller without support is no error: the visit succeeds and only clears the old values.
    EXPECT_TRUE(operation.visit(*controllerDevice).isSuccess());
    EXPECT_EQ("(absent)", valueOf(AC::ATTR_NAME_OFA_STATUS));
    EXPECT_EQ("(absent)", valueOf(AC::ATTR_NAME_OFA_DELAY_TIME_SET));

    // Disabled: only NOT_ENABLED, without a command.
    supportAndEnable(true, false);
    stale();
    EXPECT_TRUE(operation.visit(*controllerDevice).isSuccess());
    EXPECT_EQ(AC::ATTR_VALUE_OFA_STATUS_NOT_ENABLED, valueOf(AC::ATTR_NAME_OFA_STATUS));
    EXPECT_EQ("(absent)", valueOf(AC::ATTR_NAME_OFA_STATUS_PERCENT_COMPLETE));
    // The log spans the whole test, so its being empty here also proves that the unsupported visit
    // above sent nothing.
    EXPECT_TRUE(ctrl->bmicCommandsFor(OFA).empty());

    // The sense fails: the failure is the result's, no status remains.
    supportAndEnable(true, true);
    stale();
    ctrl->queueBmicAnswer(OFA, Sim::SimBmicAnswer::checkCondition(5, 0x24, 0));
    EXPECT_FALSE(operation.visit(*controllerDevice).isSuccess());
    EXPECT_EQ("(absent)", valueOf(AC::ATTR_NAME_OFA_STATUS));
    EXPECT_EQ("(absent)", valueOf(AC::ATTR_NAME_OFA_STATUS_PERCENT_COMPLETE));

    // A result that has already failed sends nothing.
    stale();
    // A valid reply is loaded so that a command sent by mistake would show up as a published
    // status.
    ctrl->setBmicReply(OFA, initiateStatus(1, 5, 0, 0));
    // The log is compared with its earlier length because the failing visit above belongs to the
    // same log.
    const size_t before = ctrl->bmicCommandsFor(OFA).size();
    Core::OperationReturn failed(Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_FAILURE);
    Operations::ReadOFAStatus::publishOFAStatus(*controllerDevice, failed);
    EXPECT_EQ(before, ctrl->bmicCommandsFor(OFA).size());
    // The stale status is gone although the result had failed before the call: removal does not
    // depend on that result.
    EXPECT_EQ("(absent)", valueOf(AC::ATTR_NAME_OFA_STATUS));
}

// While a phase runs, the operations behind the shared activation filter
// are withheld; once it is over they are offered again.
TEST_F(OfaStatusRead, RunningPhaseWithholdsFilteredOperations) {
    supportAndEnable(true, true);
    ctrl->setBmicReply(OFA, initiateStatus(1, 10, 0, 0));
    ASSERT_TRUE(operation.visit(*controllerDevice).isSuccess());
    // The filter is given only the device, so the visit must run first to put the current status
    // there.
    EXPECT_FALSE(FilterOFAStatus(0).apply(controllerDevice).available);
    ctrl->setBmicReply(OFA, initiateStatus(0xFF, 0, 0, 0));
    ASSERT_TRUE(operation.visit(*controllerDevice).isSuccess());
    EXPECT_TRUE(FilterOFAStatus(0).apply(controllerDevice).available);
}

} // namespace OfaStatusTest
