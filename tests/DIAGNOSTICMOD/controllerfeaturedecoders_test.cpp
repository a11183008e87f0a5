// The controller feature decoders on the simulated array controller: power
// modes, online firmware activation, out-of-band interface, backplane
// discovery protocol and manufacturing data.
#include "controllerfeatureidentifiers.h"
#include "deviceoperationregistry.h"
#include "interfacediagnosticmod.h"
#include "readdevicediagnosticinfo.h"
#include "schemaarraycontroller.h"
#include "schemavisitors.h"
#include "structureproxy.h"

#include "DIAGNOSTICMOD/featurepagetestsupport.h"
#include "STORAGEMOD/operations/physicaldrivetestsupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

using FeaturePageTestSupport::explainedLines;
using FeaturePageTestSupport::nodesUnder;
using FeaturePageTestSupport::textOf;
using FeaturePageTestSupport::valueOf;
using Operations::ReadDeviceDiagnosticInfo;
using Sim::Bytes;
typedef std::vector<std::string> Lines;
namespace FeatureTree = Interface::DiagnosticMod::AttributeComposite;

// The controller whose answers a test sets; every decoder writes under a
// fresh diagnostic node.
class ControllerFeatureDecoderTest : public PhysicalDriveTest::PhysicalDriveBench {
protected:
    // The base bench is brought up first, and the controller structures are registered before a
    // test body can call a decoder. SetUp runs anew for each test.
    void SetUp() override {
        PhysicalDriveTest::PhysicalDriveBench::SetUp();
        registerControllerStructures(false);
    }

    // The node's value is an empty attribute map, ready to take the decoders' structures as
    // children. A fresh one per decoding keeps the results of an earlier case out of the
    // comparison.
    static Core::AttributeCompositePtr freshNode() {
        return Core::AttributeCompositePtr(new Core::AttributeComposite(
            FeatureTree::ATTR_NAME_DIAGNOSTIC_DATA, Core::AttributeValue(Core::AttributeMap())));
    }

    // "NAME" per child of the node, "NAME error" for a command-error record.
    static Lines structuresOf(const Core::AttributeCompositePtr &node) {
        // Takes the children in their stored order, so a comparison with the result checks the
        // order of the structures as well as their names.
        Lines out;
        for (const Core::AttributeCompositePtr &child : nodesUnder(node)) {
            std::string line = textOf(child, FeatureTree::ATTR_NAME_NAME);
            // A record is told from a dump by the key of its first child alone. The empty() test
            // has to come first, since a bare structure has no members[0].
            const std::vector<Core::AttributeCompositePtr> members = nodesUnder(child);
            if (!members.empty() && members[0]->first == FeatureTree::ATTR_NAME_ERROR)
                line += " error";
            out.push_back(line);
        }
        return out;
    }

    // The names of a structure's direct children.
    static Lines memberNamesOf(const Core::AttributeCompositePtr &structure) {
        Lines out;
        for (const Core::AttributeCompositePtr &member : nodesUnder(structure))
            out.push_back(textOf(member, FeatureTree::ATTR_NAME_NAME));
        return out;
    }

    // "name=value" of every entry of a command-error record.
    static Lines errorEntriesOf(const Core::AttributeCompositePtr &record) {
        Lines out;
        for (const Core::AttributeCompositePtr &entry : nodesUnder(record))
            out.push_back(textOf(entry, FeatureTree::ATTR_NAME_NAME) + "=" +
                          textOf(entry, FeatureTree::ATTR_NAME_VALUE));
        return out;
    }

    // (opcode, parameter, write) of every BMIC command since before.
    std::vector<std::string> sentSince(size_t before) const {
        // Comparing this list checks the order of the commands, their number and that they were
        // reads. The caller takes the command count just before the call under test, because the
        // simulator's log runs on through the whole test.
        std::vector<std::string> out;
        for (const Sim::SimBmicCommand &command : receivedSince(before)) {
            // The longest text is "write", a two-digit opcode and eight hex digits, 17 characters
            // with the spaces, so nothing is cut. The parameter has no leading zeros: 0x60000
            // prints as "read 80 60000".
            char text[48];
            std::snprintf(text, sizeof(text), "%s %02X %X", command.write ? "write" : "read",
                          unsigned(command.opcode), unsigned(command.parameter));
            out.push_back(text);
        }
        return out;
    }

    ReadDeviceDiagnosticInfo operation;
};

// Lays out the 17-byte reply: four little-endian 32-bit words at offsets 0, 4, 8 and 12 and one
// byte at 16. That byte is fixed at 2 and is expected to show up in the dump but never as an
// explained line.
Bytes powerModeReply(uint32_t operational, uint32_t configured, uint32_t warnings,
                     uint32_t survival) {
    Bytes reply(17, 0);
    BmicTest::putLe(reply, 0, operational, 4);
    BmicTest::putLe(reply, 4, configured, 4);
    BmicTest::putLe(reply, 8, warnings, 4);
    BmicTest::putLe(reply, 12, survival, 4);
    reply[16] = 2;
    return reply;
}

// The start of the expected line for bit 0; the lines for bits 1 and 2 are written out in the
// table. "<absent>" stands in the column that holds the bit's value in the out-of-band lines, an
// entry these nodes do not carry.
const char *const PENDING = "dwPowerModeOperational 0 <absent> Pending Power Mode=";

} // namespace

// Both queries go out, parameter 1 then 3, and each set bit of the decoded
// words gives its node under its own member: bit 6 of the warning map picks
// the cold values and gives none itself, bit 1 warns, bits 7 and up and
// bits 3 and up of the modes give nothing. The default mode comes from a
// reply of one byte.
TEST_F(ControllerFeatureDecoderTest, PowerModeNamesEverySetBitUnderItsMember) {
    // Each row gives the two replies and the lines expected under each structure. 0x41 is bits 0
    // and 6, so the single line is the cold variant of "no reason"; 0x31 and 0x71 differ just in
    // bit 6 and give the same three bits with warm and cold texts. 0x42 shows that bit 6 leaves
    // the temperature text alone. A default mode of 0x0F names three modes and ignores bit 3.
    const struct {
        const char *label;
        Bytes mode;
        uint8_t defaultMode;
        Lines modeLines;
        Lines defaultLines;
    } cases[] = {
        {"all zero", powerModeReply(0, 0, 0, 0), 0, {}, {}},
        {"cold no reason",
         powerModeReply(0, 0, 0x41, 0),
         0,
         {"dwWarningMap 0 <absent> Power Mode Warning "
          "Map=ATTR_VALUE_POWER_MODE_WARNING_REBOOT_COLD_REQUIRED_NO_REASON"},
         {}},
        {"bit 6 alone", powerModeReply(0, 0, 0x40, 0), 0, {}, {}},
        {"warm reboots",
         powerModeReply(0, 0, 0x31, 0),
         0,
         {"dwWarningMap 0 <absent> Power Mode Warning "
          "Map=ATTR_VALUE_POWER_MODE_WARNING_REBOOT_REQUIRED_NO_REASON",
          "dwWarningMap 4 <absent> Power Mode Warning "
          "Map=ATTR_VALUE_POWER_MODE_WARNING_REBOOT_REQUIRED_POWER_SAVINGS",
          "dwWarningMap 5 <absent> Power Mode Warning "
          "Map=ATTR_VALUE_POWER_MODE_WARNING_REBOOT_REQUIRED_PERFORMANCE"},
         {}},
        {"cold reboots",
         powerModeReply(0, 0, 0x71, 0),
         0,
         {"dwWarningMap 0 <absent> Power Mode Warning "
          "Map=ATTR_VALUE_POWER_MODE_WARNING_REBOOT_COLD_REQUIRED_NO_REASON",
          "dwWarningMap 4 <absent> Power Mode Warning "
          "Map=ATTR_VALUE_POWER_MODE_WARNING_REBOOT_COLD_REQUIRED_POWER_SAVINGS",
          "dwWarningMap 5 <absent> Power Mode Warning "
          "Map=ATTR_VALUE_POWER_MODE_WARNING_REBOOT_COLD_REQUIRED_PERFORMANCE"},
         {}},
        {"temperature",
         powerModeReply(0, 0, 0x02, 0),
         0,
         {"dwWarningMap 1 <absent> Power Mode Warning "
          "Map=ATTR_VALUE_POWER_MODE_WARNING_TEMPERATURE_TRUE ATTR_VALUE_STATUS_WARNING"},
         {}},
        {"temperature, cold",
         powerModeReply(0, 0, 0x42, 0),
         0,
         {"dwWarningMap 1 <absent> Power Mode Warning "
          "Map=ATTR_VALUE_POWER_MODE_WARNING_TEMPERATURE_TRUE ATTR_VALUE_STATUS_WARNING"},
         {}},
        {"changes",
         powerModeReply(0, 0, 0x0C, 0),
         0,
         {"dwWarningMap 2 <absent> Power Mode Warning "
          "Map=ATTR_VALUE_POWER_MODE_WARNING_CHANGED_MODE_TRUE",
          "dwWarningMap 3 <absent> Power Mode Warning "
          "Map=ATTR_VALUE_POWER_MODE_WARNING_CHANGED_DRIVE_TRUE"},
         {}},
        {"bits 7 to 31", powerModeReply(0, 0, 0xFFFFFF80u, 0), 0, {}, {}},
        {"operational all three",
         powerModeReply(0x07, 0, 0, 0),
         0,
         {std::string(PENDING) + "ATTR_VALUE_POWER_MODE_LOW",
          "dwPowerModeOperational 1 <absent> Pending Power "
          "Mode=ATTR_VALUE_POWER_MODE_LOW_AUTOMATED",
          "dwPowerModeOperational 2 <absent> Pending Power Mode=ATTR_VALUE_POWER_MODE_PERFORMANT"},
         {}},
        {"operational bit 3", powerModeReply(0x08, 0xFFFFFFF8u, 0, 0xFFFFFFF8u), 0, {}, {}},
        {"configured and survival",
         powerModeReply(0, 0x02, 0, 0x05),
         0,
         {"dwPowerModeConfigured 1 <absent> Current Power "
          "Mode=ATTR_VALUE_POWER_MODE_LOW_AUTOMATED",
          "dwSurvivalModeThresholds 0 <absent> Survival Mode Thresholds=sThresholdsEnabled",
          "dwSurvivalModeThresholds 2 <absent> Survival Mode "
          "Thresholds=sCriticalThresholdEnabled"},
         {}},
        {"default all three",
         powerModeReply(0, 0, 0, 0),
         0x0F,
         {},
         {"bDefaultPowerMode 0 <absent> Default Power Mode=ATTR_VALUE_POWER_MODE_LOW",
          "bDefaultPowerMode 1 <absent> Default Power Mode=ATTR_VALUE_POWER_MODE_LOW_AUTOMATED",
          "bDefaultPowerMode 2 <absent> Default Power Mode=ATTR_VALUE_POWER_MODE_PERFORMANT"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // The two answers are told apart by the parameter, so each query gets its own reply
        // whatever the order. The order is checked separately, through the command log.
        ctrl->setBmicReply(0xEE, 1, 0, c.mode);
        ctrl->setBmicReply(0xEE, 3, 0, Bytes{c.defaultMode});
        const size_t before = ctrl->bmicCommands().size();
        Core::AttributeCompositePtr node = freshNode();
        operation.decodePowerMode(*controllerDevice, node);
        EXPECT_EQ((std::vector<std::string>{"read EE 1", "read EE 3"}), sentSince(before));
        // Fatal, because both structures are indexed below. The same two are expected even for
        // all-zero replies, so a word without set bits is still dumped.
        ASSERT_EQ((Lines{"GET_POWER_MODE", "GET_DEFAULT_POWER_MODE"}), structuresOf(node));
        const std::vector<Core::AttributeCompositePtr> structures = nodesUnder(node);
        // The dumped members do not depend on which bits are set; just the explained lines below
        // them vary from row to row.
        EXPECT_EQ((Lines{"dwPowerModeOperational", "dwPowerModeConfigured", "dwWarningMap",
                         "dwSurvivalModeThresholds", "bSelectedSurvivalMode"}),
                  memberNamesOf(structures[0]));
        EXPECT_EQ("17", textOf(structures[0], FeatureTree::ATTR_NAME_SIZE));
        EXPECT_EQ(Lines{"bDefaultPowerMode"}, memberNamesOf(structures[1]));
        EXPECT_EQ("1", textOf(structures[1], FeatureTree::ATTR_NAME_SIZE));
        EXPECT_EQ(c.modeLines, explainedLines(structures[0]));
        EXPECT_EQ(c.defaultLines, explainedLines(structures[1]));
    }
}

// A bit node holds its bit number as an unsigned byte and its meta value as
// a (label, text) pair; only the temperature warning carries a status.
TEST_F(ControllerFeatureDecoderTest, PowerModeBitNodesHoldTheirEntriesInTheirTypes) {
    // 0x06 sets bits 1 and 2, giving one node with a status and one without: bits[0] is the
    // temperature warning and bits[1] the changed mode.
    ctrl->setBmicReply(0xEE, 1, 0, powerModeReply(0, 0, 0x06, 0));
    ctrl->setBmicReply(0xEE, 3, 0, Bytes{0});
    Core::AttributeCompositePtr node = freshNode();
    operation.decodePowerMode(*controllerDevice, node);
    const Core::AttributeCompositePtr warnings =
        ReadDeviceDiagnosticInfo::findMember(nodesUnder(node)[0], "dwWarningMap");
    const std::vector<Core::AttributeCompositePtr> bits = nodesUnder(warnings);
    ASSERT_EQ(2u, bits.size());
    for (const Core::AttributeCompositePtr &bit : bits) {
        EXPECT_EQ(FeatureTree::ATTR_NAME_BIT_POSITION, bit->first);
        ASSERT_NE(nullptr, valueOf(bit, FeatureTree::ATTR_NAME_VALUE));
        // Asking for the exact type is the point here, since the text of a bit number would look
        // the same if it were stored as an int.
        EXPECT_NE(nullptr, valueOf(bit, FeatureTree::ATTR_NAME_VALUE)->get<uint8_t>());
        const Core::AttributeValue *meta = valueOf(bit, FeatureTree::ATTR_NAME_META_VALUE);
        ASSERT_NE(nullptr, meta);
        // Fatal, because the pair is dereferenced on the next line.
        ASSERT_NE(nullptr, meta->get<Core::AttributePair>());
        EXPECT_EQ("Power Mode Warning Map", meta->get<Core::AttributePair>()->first);
    }
    EXPECT_NE(nullptr, valueOf(bits[0], FeatureTree::ATTR_NAME_STATUS));
    EXPECT_EQ(nullptr, valueOf(bits[1], FeatureTree::ATTR_NAME_STATUS));
}

// A failed query leaves its own command-error record in its structure's
// place, and the other query still goes out and is decoded.
TEST_F(ControllerFeatureDecoderTest, PowerModeQueriesFailApart) {
    // Each row says which of the two queries fails. The structure list keeps two entries in every
    // row, because a failed query fills its own place with a record.
    const struct {
        const char *label;
        bool modeFails;
        bool defaultFails;
        Lines structures;
    } cases[] = {
        {"first fails", true, false, {"GET_POWER_MODE error", "GET_DEFAULT_POWER_MODE"}},
        {"second fails", false, true, {"GET_POWER_MODE", "GET_DEFAULT_POWER_MODE error"}},
        {"both fail", true, true, {"GET_POWER_MODE error", "GET_DEFAULT_POWER_MODE error"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // These replies serve whichever query finds no queued answer. When just the first query
        // fails, the second falls through to the 0x04 set here and is decoded as PERFORMANT.
        ctrl->setBmicReply(0xEE, 1, 0, powerModeReply(0x01, 0, 0, 0));
        ctrl->setBmicReply(0xEE, 3, 0, Bytes{0x04});
        // The queue is kept per opcode, not per parameter, so an answer lands on the next 0xEE
        // command. For the first query to fail, its answer must be at the head of the queue.
        if (c.modeFails)
            ctrl->queueBmicAnswer(0xEE, Sim::SimBmicAnswer::checkCondition(5, 0x24, 0));
        // Answers queued for the opcode come first, one per command.
        if (!c.modeFails && c.defaultFails)
            ctrl->queueBmicAnswer(0xEE, Sim::SimBmicAnswer::reply(powerModeReply(0x01, 0, 0, 0)));
        // This one is meant for the second query. Something always stands ahead of it: the check
        // condition when both fail, otherwise the good reply queued above. Without that good reply
        // the first query would take the failure.
        if (c.defaultFails)
            ctrl->queueBmicAnswer(0xEE, Sim::SimBmicAnswer::failure(EIO));
        const size_t before = ctrl->bmicCommands().size();
        Core::AttributeCompositePtr node = freshNode();
        operation.decodePowerMode(*controllerDevice, node);
        EXPECT_EQ(2u, receivedSince(before).size());
        ASSERT_EQ(c.structures, structuresOf(node));
        const std::vector<Core::AttributeCompositePtr> structures = nodesUnder(node);
        // checkCondition(5, 0x24, 0) comes back as sense key 0x05, ASC 0x24 and ASCQ 0x00, beside
        // the command status and SCSI status of the failure. The digits follow the width of the
        // member: four for wCommandStatus, two for the bytes.
        if (c.modeFails)
            EXPECT_EQ((Lines{"wCommandStatus=0x0001", "bScsiStatus=0x02", "bSenseKey=0x05",
                             "bASC=0x24", "bASCQ=0x00"}),
                      errorEntriesOf(structures[0]));
        else
            EXPECT_EQ(Lines{std::string(PENDING) + "ATTR_VALUE_POWER_MODE_LOW"},
                      explainedLines(structures[0]));
        // A failure below the SCSI layer has no sense data to show, so its record holds a single
        // entry, the errno value; EIO is 5.
        if (c.defaultFails)
            EXPECT_EQ(Lines{"i32LowLevelStatus=0x" + std::string("00000005")},
                      errorEntriesOf(structures[1]));
        else
            EXPECT_EQ(Lines{"bDefaultPowerMode 2 <absent> Default Power "
                            "Mode=ATTR_VALUE_POWER_MODE_PERFORMANT"},
                      explainedLines(structures[1]));
    }
}

// The board power pseudo-structure: one member with the attribute's text,
// or the bare node without it; nothing is sent.
TEST_F(ControllerFeatureDecoderTest, TotalBoardPowerTakesTheControllerAttribute) {
    // One count is taken for both halves of the test, so the last check covers the call with the
    // attribute and the call without it.
    const size_t before = ctrl->bmicCommands().size();
    Core::AttributeCompositePtr bare = freshNode();
    ReadDeviceDiagnosticInfo::decodeTotalBoardPower(*controllerDevice, bare);
    ASSERT_EQ(Lines{"TOTAL_BOARD_POWER"}, structuresOf(bare));
    // The structure is added even when the controller lacks the attribute; it then has neither
    // members nor a size.
    EXPECT_TRUE(nodesUnder(nodesUnder(bare)[0]).empty());
    EXPECT_EQ("<absent>", textOf(nodesUnder(bare)[0], FeatureTree::ATTR_NAME_SIZE));

    // The attribute goes in as a number and is expected back as text: 450 becomes "450" with size
    // 3, the number of characters without a terminator. There is no offset, since the member comes
    // from no reply buffer.
    controllerDevice->addAttribute(
        Core::AttributePair("ATTR_NAME_POWER_CONSUMPTION", Core::AttributeValue(uint32_t(450))));
    Core::AttributeCompositePtr node = freshNode();
    ReadDeviceDiagnosticInfo::decodeTotalBoardPower(*controllerDevice, node);
    const std::vector<Core::AttributeCompositePtr> members = nodesUnder(nodesUnder(node)[0]);
    ASSERT_EQ(1u, members.size());
    EXPECT_EQ("char []", textOf(members[0], FeatureTree::ATTR_NAME_TYPE));
    EXPECT_EQ("3", textOf(members[0], FeatureTree::ATTR_NAME_SIZE));
    EXPECT_EQ("PowerConsumption", textOf(members[0], FeatureTree::ATTR_NAME_NAME));
    EXPECT_EQ("450", textOf(members[0], FeatureTree::ATTR_NAME_VALUE));
    EXPECT_EQ("<absent>", textOf(members[0], FeatureTree::ATTR_NAME_OFFSET));
    EXPECT_TRUE(receivedSince(before).empty());
}

namespace {

// Builds a 16-byte validate answer with response code 1. The failure reasons sit in byte1 and
// byte2, while tail fills bytes 3 to 8, the rest of the member that is dumped as bFailureReason.
// Bytes 9 to 15 stay 0.
Bytes validateReply(uint8_t byte1, uint8_t byte2, uint8_t tail = 0) {
    Bytes reply(16, 0);
    reply[0] = 0x01;
    reply[1] = byte1;
    reply[2] = byte2;
    for (size_t i = 3; i <= 8; ++i)
        reply[i] = tail;
    return reply;
}

const std::string REASON = "bFailureReason ";
// The flag number runs across both bytes: byte 1 holds flags 0 to 7 and byte 2 flags 8 to 15. A
// 0x20 in byte 2 is therefore flag 8 + 5 = 13.
std::string reasonLine(unsigned flag, const char *value) {
    return REASON + std::to_string(flag) +
           " <absent> ATTR_NAME_OFA_VALIDATE_FAILURE_REASON=" + value;
}

} // namespace

// The initiate status and the validate answer are dumped as they came, the
// validate answer's failure reasons set in bytes 1 and 2 named under
// "bFailureReason" in ascending order; the undecoded bits and bytes 3 to 8
// give no node. Only the two reads of 0xD4 go out.
TEST_F(ControllerFeatureDecoderTest, OfaDecodersDumpBothAnswersAndNameTheFailureReasons) {
    // In the second row 0x81 gives flags 0 and 7, and 0x21 gives 8 and 13. 0xC0 in byte 2 is flags
    // 14 and 15, which have no node. The last row fills bytes 3 to 8 with ones to show that they
    // are dumped but not decoded.
    const struct {
        const char *label;
        Bytes validate;
        Lines reasons;
    } cases[] = {
        {"no reason", validateReply(0, 0), {}},
        {"four reasons",
         validateReply(0x81, 0x21),
         {reasonLine(0, "ATTR_VALUE_OFA_VALIDATE_FAILURE_REASON_NOT_ENABLED"),
          reasonLine(7, "ATTR_VALUE_OFA_VALIDATE_FAILURE_REASON_COMPONENT_REQUIRES_REBOOT"),
          reasonLine(8, "ATTR_VALUE_OFA_VALIDATE_FAILURE_REASON_INCOMPATIBLE"),
          reasonLine(13, "ATTR_VALUE_OFA_VALIDATE_FAILURE_REASON_INVALID_HEADER")}},
        {"bits 6 and 7 of byte 2", validateReply(0, 0xC0), {}},
        {"bytes 3 to 8", validateReply(0, 0, 0xFF), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // The initiate status is filled with non-zero values on purpose: the test expects no
        // explained line for it, and an all-zero answer could not show that.
        Bytes status(16, 0);
        status[0] = 0xFF;
        status[1] = 40;
        BmicTest::putLe(status, 2, 300, 2);
        BmicTest::putLe(status, 4, 120, 2);
        ctrl->setBmicReply(0xD4, 3, 0, status);
        ctrl->setBmicReply(0xD4, 1, 0, c.validate);
        const size_t before = ctrl->bmicCommands().size();
        Core::AttributeCompositePtr node = freshNode();
        // Two separate calls write under one node, and each sends one command. The expected
        // structure order is therefore the order of the calls.
        operation.decodeOFAInitiateStatusData(*controllerDevice, node);
        operation.decodeOFAResponseData(*controllerDevice, node);
        EXPECT_EQ((std::vector<std::string>{"read D4 3", "read D4 1"}), sentSince(before));
        ASSERT_EQ((Lines{"OFA_INITIATE_STATUS_DATA", "OFA_RESPONSE_DATA"}), structuresOf(node));
        const std::vector<Core::AttributeCompositePtr> structures = nodesUnder(node);
        EXPECT_EQ((Lines{"bCurrentStatus", "bPercentComplete", "wDelayTimeSet",
                         "wDelayTimeRemaining", "bReserved"}),
                  memberNamesOf(structures[0]));
        EXPECT_EQ("16", textOf(structures[0], FeatureTree::ATTR_NAME_SIZE));
        EXPECT_TRUE(explainedLines(structures[0]).empty());
        EXPECT_EQ((Lines{"bResponseCode", "bFailureReason", "bReserved"}),
                  memberNamesOf(structures[1]));
        EXPECT_EQ(c.reasons, explainedLines(structures[1]));
        // The lines above show the text of the reasons; this loop checks the kind of node, the
        // stored type of the flag number and that no reason carries a status.
        const std::vector<Core::AttributeCompositePtr> reasons =
            nodesUnder(ReadDeviceDiagnosticInfo::findMember(structures[1], "bFailureReason"));
        for (const Core::AttributeCompositePtr &reason : reasons) {
            EXPECT_EQ(FeatureTree::ATTR_NAME_BIT_POSITION, reason->first);
            EXPECT_NE(nullptr, valueOf(reason, FeatureTree::ATTR_NAME_VALUE)->get<uint8_t>());
            EXPECT_EQ(nullptr, valueOf(reason, FeatureTree::ATTR_NAME_STATUS));
        }
    }
}

// A failed validate request leaves its record after the initiate-status
// dump and names no reason; a failed initiate status does not keep the
// validate request from going out.
TEST_F(ControllerFeatureDecoderTest, OfaQueriesFailApart) {
    ctrl->setBmicReply(0xD4, 3, 0, Bytes(16, 0));
    ctrl->setBmicReply(0xD4, 1, 0, validateReply(0x01, 0));
    Core::AttributeCompositePtr node = freshNode();
    operation.decodeOFAInitiateStatusData(*controllerDevice, node);
    // Queued after the initiate status was read. Queued earlier, it would have been taken by that
    // request, as both use opcode 0xD4.
    ctrl->queueBmicAnswer(0xD4, Sim::SimBmicAnswer::checkCondition(5, 0x20, 0));
    operation.decodeOFAResponseData(*controllerDevice, node);
    EXPECT_EQ((Lines{"OFA_INITIATE_STATUS_DATA", "OFA_RESPONSE_DATA error"}), structuresOf(node));
    // The five entries are those of a SCSI check condition: command status, SCSI status, sense
    // key, ASC and ASCQ.
    EXPECT_EQ(5u, nodesUnder(nodesUnder(node)[1]).size());

    Core::AttributeCompositePtr other = freshNode();
    // This time the failure goes to the first of the two requests. The validate request then gets
    // the reply set at the top of the test, whose 0x01 in byte 1 is flag 0.
    ctrl->queueBmicAnswer(0xD4, Sim::SimBmicAnswer::failure(EIO));
    operation.decodeOFAInitiateStatusData(*controllerDevice, other);
    operation.decodeOFAResponseData(*controllerDevice, other);
    ASSERT_EQ((Lines{"OFA_INITIATE_STATUS_DATA error", "OFA_RESPONSE_DATA"}), structuresOf(other));
    EXPECT_EQ(Lines{reasonLine(0, "ATTR_VALUE_OFA_VALIDATE_FAILURE_REASON_NOT_ENABLED")},
              explainedLines(nodesUnder(other)[1]));
}

namespace {

// Builds the 256-byte reply from its leading bytes: 0 to 3 are the active side and 4 to 7 the
// pending side, each with interface code, I2C configuration, address and a reserved byte. A
// shorter list leaves the rest 0, so {0x01, 0x0B} has pending interface 0.
Bytes oobReply(const Bytes &first8) {
    Bytes reply(256, 0);
    for (size_t i = 0; i < first8.size(); ++i)
        reply[i] = first8[i];
    // A non-zero byte in the trailing bData area; it must not produce an explained line.
    reply[100] = 0xAB;
    return reply;
}

// The start of the line for an interface code. The word "meta" marks a value set on the member
// itself, where the bit lines below carry a position and a value instead.
const char *const ACTIVE_META = "bActiveInterface meta ATTR_NAME_OOB_ACTIVE_MESSAGING_INTERFACE=";
const char *const PENDING_META =
    "bPendingInterface meta ATTR_NAME_OOB_PENDING_MESSAGING_INTERFACE=";

// Builds one decoded field of the active side's I2C byte: position 0-2 with value 3 gives
// "bActiveI2CConfig 0-2 3 ATTR_NAME_I2C_CONFIG=" and the text. The value is written out even when
// it has no name, as in "0-2 5" with "Invalid".
std::string activeBit(const char *position, int value, const char *meta) {
    return std::string("bActiveI2CConfig ") + position + " " + std::to_string(value) +
           " ATTR_NAME_I2C_CONFIG=" + meta;
}
// The same line for the pending side. The two builders differ in the member name, so a field
// decoded under the wrong side cannot match.
std::string pendingBit(const char *position, int value, const char *meta) {
    return std::string("bPendingI2CConfig ") + position + " " + std::to_string(value) +
           " ATTR_NAME_I2C_CONFIG=" + meta;
}

} // namespace

// Each side's interface code is named, and its I2C byte decoded by the
// layout of its own side's interface: every field of the layout gives its
// node whatever the bits hold, codes outside the tables give "Invalid", a
// disabled or unknown interface decodes no byte.
TEST_F(ControllerFeatureDecoderTest, OobInterfaceDecodesEachSideByItsOwnInterface) {
    // For PBSI, 0x0B splits into bits 0-2 = 3 and bit 3 = 1. For MCTP, 0x13 splits into bits 0-1 =
    // 3, which has no name, bits 2 and 3 = 0 and bit 4 = 1; 0x1E gives 2, 1, 1 and 1. In 0xF0 and
    // 0xE0 the set bits lie above the decoded fields, apart from nothing else, so each field reads
    // 0. In the last two rows the I2C bytes are non-zero, yet no field line may appear, because
    // neither side's code selects a layout.
    const std::string active = ACTIVE_META, pending = PENDING_META;
    const struct {
        const char *label;
        Bytes first8;
        Lines lines;
    } cases[] = {
        {"PBSI active, MCTP pending",
         {0x01, 0x0B, 0x40, 0x00, 0x02, 0x13, 0x50, 0x00},
         {active + "ATTR_VALUE_OOB_ACTIVE_MESSAGING_INTERFACE_PBSI",
          activeBit("0-2", 3, "ATTR_VALUE_I2C_CONFIG_CLOCK_SPEED_400KHZ"),
          activeBit("3", 1, "ATTR_VALUE_I2C_CONFIG_CLOCK_STRETCHING_ENABLED"),
          pending + "ATTR_VALUE_OOB_PENDING_MESSAGING_INTERFACE_MCTP",
          pendingBit("0-1", 3, "Invalid"),
          pendingBit("2", 0, "ATTR_VALUE_I2C_CONFIG_VDM_DISCOVERY_NOTIFY_FALSE"),
          pendingBit("3", 0, "ATTR_VALUE_I2C_CONFIG_USE_STATIC_EIDS_FALSE"),
          pendingBit("4", 1, "ATTR_VALUE_I2C_CONFIG_SMBUS_CHANNEL_ENABLED_TRUE")}},
        {"PBSI 0xF0, MCTP 0xE0",
         {0x01, 0xF0, 0, 0, 0x02, 0xE0},
         {active + "ATTR_VALUE_OOB_ACTIVE_MESSAGING_INTERFACE_PBSI",
          activeBit("0-2", 0, "ATTR_VALUE_I2C_CONFIG_CLOCK_SPEED_DISABLED"),
          activeBit("3", 0, "ATTR_VALUE_I2C_CONFIG_CLOCK_STRETCHING_DISABLED"),
          pending + "ATTR_VALUE_OOB_PENDING_MESSAGING_INTERFACE_MCTP",
          pendingBit("0-1", 0, "ATTR_VALUE_I2C_CONFIG_SMBUS_DEVICE_TYPE_DEFAULT"),
          pendingBit("2", 0, "ATTR_VALUE_I2C_CONFIG_VDM_DISCOVERY_NOTIFY_FALSE"),
          pendingBit("3", 0, "ATTR_VALUE_I2C_CONFIG_USE_STATIC_EIDS_FALSE"),
          pendingBit("4", 0, "ATTR_VALUE_I2C_CONFIG_SMBUS_CHANNEL_ENABLED_FALSE")}},
        {"clock 5 and MCTP 0x1E",
         {0x01, 0x05, 0, 0, 0x02, 0x1E},
         {active + "ATTR_VALUE_OOB_ACTIVE_MESSAGING_INTERFACE_PBSI", activeBit("0-2", 5, "Invalid"),
          activeBit("3", 0, "ATTR_VALUE_I2C_CONFIG_CLOCK_STRETCHING_DISABLED"),
          pending + "ATTR_VALUE_OOB_PENDING_MESSAGING_INTERFACE_MCTP",
          pendingBit("0-1", 2, "ATTR_VALUE_I2C_CONFIG_SMBUS_DEVICE_TYPE_ARP"),
          pendingBit("2", 1, "ATTR_VALUE_I2C_CONFIG_VDM_DISCOVERY_NOTIFY_TRUE"),
          pendingBit("3", 1, "ATTR_VALUE_I2C_CONFIG_USE_STATIC_EIDS_TRUE"),
          pendingBit("4", 1, "ATTR_VALUE_I2C_CONFIG_SMBUS_CHANNEL_ENABLED_TRUE")}},
        {"disabled and unknown",
         {0xFF, 0x0B, 0, 0, 0x00, 0x0B},
         {active + "ATTR_VALUE_OOB_ACTIVE_MESSAGING_INTERFACE_DISABLE", pending + "Invalid"}},
        {"code 3 and 255",
         {0x03, 0x0B, 0, 0, 0xFF, 0x13},
         {active + "Invalid", pending + "ATTR_VALUE_OOB_PENDING_MESSAGING_INTERFACE_DISABLE"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // The reply is armed for parameter 0x60000, the one the command log must show below.
        ctrl->setBmicReply(0x80, 0x60000, 0, oobReply(c.first8));
        const size_t before = ctrl->bmicCommands().size();
        Core::AttributeCompositePtr node = freshNode();
        operation.decodeOOBMessageInterface(*controllerDevice, node);
        EXPECT_EQ(std::vector<std::string>{"read 80 60000"}, sentSince(before));
        ASSERT_EQ(Lines{"OOB_MESSAGE_INTERFACE"}, structuresOf(node));
        const Core::AttributeCompositePtr structure = nodesUnder(node)[0];
        EXPECT_EQ("256", textOf(structure, FeatureTree::ATTR_NAME_SIZE));
        // The member list is the same in each row, including those where no I2C byte is decoded:
        // the interface code decides what is explained, not what is dumped.
        EXPECT_EQ((Lines{"bActiveInterface", "bActiveI2CConfig", "bActiveI2CSlaveAddr",
                         "bActiveReserved", "bPendingInterface", "bPendingI2CConfig",
                         "bPendingI2CSlaveAddr", "bPendingReserved", "bData"}),
                  memberNamesOf(structure));
        EXPECT_EQ(c.lines, explainedLines(structure));
    }
}

// A field of several bits names its position as text, a single bit as an
// unsigned byte; the field's value is a signed 32-bit number and no node
// carries a status. The member keeps its dump entries beside its meta value.
TEST_F(ControllerFeatureDecoderTest, OobBitFieldsHoldTheirEntriesInTheirTypes) {
    // Just the active side is filled. Its 0x0B gives one field of several bits and one of a single
    // bit, so both ways of storing a position are covered.
    ctrl->setBmicReply(0x80, 0x60000, 0, oobReply({0x01, 0x0B}));
    Core::AttributeCompositePtr node = freshNode();
    operation.decodeOOBMessageInterface(*controllerDevice, node);
    const Core::AttributeCompositePtr structure = nodesUnder(node)[0];
    const Core::AttributeCompositePtr interfaceMember =
        ReadDeviceDiagnosticInfo::findMember(structure, "bActiveInterface");
    EXPECT_EQ("BYTE", textOf(interfaceMember, FeatureTree::ATTR_NAME_TYPE));
    EXPECT_EQ("0", textOf(interfaceMember, FeatureTree::ATTR_NAME_OFFSET));
    // The interface code is explained by an entry of the member itself, so no child node may
    // appear under it.
    EXPECT_TRUE(nodesUnder(interfaceMember).empty());
    const std::vector<Core::AttributeCompositePtr> fields =
        nodesUnder(ReadDeviceDiagnosticInfo::findMember(structure, "bActiveI2CConfig"));
    ASSERT_EQ(2u, fields.size());
    // The range "0-2" cannot be a number and is kept as text; the single bit 3 in the next field
    // stays numeric. A reader of these nodes has to handle both types.
    EXPECT_NE(nullptr, valueOf(fields[0], FeatureTree::ATTR_NAME_VALUE)->get<std::string>());
    EXPECT_NE(nullptr, valueOf(fields[1], FeatureTree::ATTR_NAME_VALUE)->get<uint8_t>());
    for (const Core::AttributeCompositePtr &field : fields) {
        EXPECT_NE(nullptr, valueOf(field, FeatureTree::ATTR_NAME_BIT_VALUE)->get<int32_t>());
        EXPECT_EQ(nullptr, valueOf(field, FeatureTree::ATTR_NAME_STATUS));
        // Three entries make up a field: its position, its value and its meta value. Counting them
        // catches an extra entry that the checks above do not name.
        EXPECT_EQ(3u, field->second.get<Core::AttributeMap>()->size());
    }
}

// A failed command leaves one record and no member; a reply shorter than
// the structure reads its missing bytes as 0.
TEST_F(ControllerFeatureDecoderTest, OobInterfaceFailureAndShortReply) {
    // The queued failure comes before any reply has been set for this opcode, so the record is the
    // product of the failure alone.
    ctrl->queueBmicAnswer(0x80, Sim::SimBmicAnswer::checkCondition(5, 0x24, 0));
    Core::AttributeCompositePtr failed = freshNode();
    operation.decodeOOBMessageInterface(*controllerDevice, failed);
    EXPECT_EQ(Lines{"OOB_MESSAGE_INTERFACE error"}, structuresOf(failed));

    // Two bytes give PBSI and the I2C byte 0x02, that is clock value 2 and bit 3 clear. The
    // pending interface at offset 4 lies beyond the reply and reads as 0, a code without a name,
    // hence "Invalid" and no pending field lines.
    ctrl->setBmicReply(0x80, 0x60000, 0, Bytes{0x01, 0x02});
    Core::AttributeCompositePtr node = freshNode();
    operation.decodeOOBMessageInterface(*controllerDevice, node);
    ASSERT_EQ(Lines{"OOB_MESSAGE_INTERFACE"}, structuresOf(node));
    const std::string active = ACTIVE_META, pending = PENDING_META;
    EXPECT_EQ((Lines{active + "ATTR_VALUE_OOB_ACTIVE_MESSAGING_INTERFACE_PBSI",
                     activeBit("0-2", 2, "ATTR_VALUE_I2C_CONFIG_CLOCK_SPEED_100KHZ"),
                     activeBit("3", 0, "ATTR_VALUE_I2C_CONFIG_CLOCK_STRETCHING_DISABLED"),
                     pending + "Invalid"}),
              explainedLines(nodesUnder(node)[0]));
}

namespace {

// The four leading bytes of a connector record, in the order in which they lie in the reply. A
// record takes six bytes; the builder below leaves the last two at 0.
struct Connector {
    uint8_t discovery, found, width, clock;
};

// The reply is a two-byte header and 16 records of 6 bytes, 2 + 16 * 6 = 98. The count and the
// record size are written as given and are not tied to the connectors passed in, so a test can
// announce more or fewer records than it fills.
Bytes bpReply(uint8_t count, const std::vector<Connector> &connectors, uint8_t recordSize = 6) {
    Bytes reply(98, 0);
    reply[0] = count;
    reply[1] = recordSize;
    // Records are placed 6 bytes apart whatever recordSize says, and the limit of 16 keeps the
    // writes inside the 98 bytes. The second record starts at 2 + 6 = 8.
    for (size_t k = 0; k < connectors.size() && k < 16; ++k) {
        reply[2 + 6 * k] = connectors[k].discovery;
        reply[3 + 6 * k] = connectors[k].found;
        reply[4 + 6 * k] = connectors[k].width;
        reply[5 + 6 * k] = connectors[k].clock;
    }
    return reply;
}

// One line per decoded connector: its instance offset, then name=value of
// its members.
Lines connectorLines(const Core::AttributeCompositePtr &structure) {
    // Reads the decoded view, not the raw record dump that stands beside it. Offsets count from
    // the first record, so the lines start with "0:", "6:" and so on up to "90:". Members that are
    // not shown for a setting are simply missing from the line.
    Lines out;
    const Core::AttributeCompositePtr view =
        ReadDeviceDiagnosticInfo::findMember(structure, "Connector Structure decoded per Port");
    for (const Core::AttributeCompositePtr &instance : nodesUnder(view)) {
        std::string line = textOf(instance, FeatureTree::ATTR_NAME_OFFSET) + ":";
        for (const Core::AttributeCompositePtr &member : nodesUnder(instance))
            line += " " + textOf(member, FeatureTree::ATTR_NAME_NAME) + "=" +
                    textOf(member, FeatureTree::ATTR_NAME_VALUE);
        out.push_back(line);
    }
    return out;
}

// The trailing blanks belong to the decoder's text and are compared with it; trimming them would
// break the match.
const char *const AUTO = "AutoDetect with SAS/SATA fallback   ";
const char *const UBM = "UBM(I2C) with SAS/SATA fallback   ";

} // namespace

// The three reads go out with blocks 0, 1 and 3; each structure holds the
// raw dump of all 16 records and the connectors the count names, ports
// numbered from 1; only the current settings show the found protocol, the
// link width and the clock routing. Codes outside the tables are "Unknown",
// a record size other than 6 changes nothing, and a count above 16 decodes
// only the records the reply holds.
TEST_F(ControllerFeatureDecoderTest, BackplaneProtocolShowsEachReadPerPort) {
    // Found protocol 9 is named "Mixed" and 10 has no name, so the pair covers both sides of that
    // table's end.
    const std::vector<Connector> two = {{0, 9, 4, 1}, {1, 10, 8, 0}};
    // The second row fills two records but counts none, which shows that the count decides and not
    // the content. The third announces a record size of 12 and still expects the record at the
    // usual place. The pending replies leave the last three bytes at 0, and their lines must not
    // mention them.
    const struct {
        const char *label;
        Bytes current;
        Bytes pending;
        Lines currentLines;
        Lines pendingLines;
    } cases[] = {
        {"two connectors",
         bpReply(2, two),
         bpReply(2, {{2, 0, 0, 0}, {3, 0, 0, 0}}),
         {std::string("0: Port=1 bDiscoveryProtocol=") + AUTO +
              " bFoundProtocol=Mixed bLinkWidth=4 bSupportsClockRouting=1",
          std::string("6: Port=2 bDiscoveryProtocol=") + UBM +
              " bFoundProtocol=Unknown bLinkWidth=8 bSupportsClockRouting=0"},
         {"0: Port=1 bDiscoveryProtocol=SGPIO", "6: Port=2 bDiscoveryProtocol=Unknown"}},
        {"no connector", bpReply(0, two), bpReply(0, two), {}, {}},
        {"record size 12",
         bpReply(1, {{255, 3, 2, 0}}, 12),
         bpReply(1, {{255, 0, 0, 0}}, 12),
         {"0: Port=1 bDiscoveryProtocol=Unknown bFoundProtocol=SES over STP-ATAPI bLinkWidth=2 "
          "bSupportsClockRouting=0"},
         {"0: Port=1 bDiscoveryProtocol=Unknown"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // Blocks 1 and 3 get the same bytes, so one list of expected lines serves both structures.
        ctrl->setBmicReply(0x83, 0, 0, c.current);
        ctrl->setBmicReply(0x83, 1, 0, c.pending);
        ctrl->setBmicReply(0x83, 3, 0, c.pending);
        const size_t before = ctrl->bmicCommands().size();
        Core::AttributeCompositePtr node = freshNode();
        // This decoder takes a pointer to a device, unlike the others here, which take the
        // controller by reference; it therefore has to cope with null and with devices of other
        // kinds.
        operation.decodeBackplaneDiscoveryProtocolData(controllerDevice.get(), node);
        EXPECT_EQ((std::vector<std::string>{"read 83 0", "read 83 1", "read 83 3"}),
                  sentSince(before));
        ASSERT_EQ((Lines{"BACKPLANE_DISCOVERY_PROTOCOL_CURRENT",
                         "BACKPLANE_DISCOVERY_PROTOCOL_PENDING_NEXT_REBOOT",
                         "BACKPLANE_DISCOVERY_PROTOCOL_DEFAULT"}),
                  structuresOf(node));
        const std::vector<Core::AttributeCompositePtr> structures = nodesUnder(node);
        // Sixteen raw records are expected in all three structures and in every row, including the
        // one that counts no connector. Just the decoded view follows the count.
        for (const Core::AttributeCompositePtr &structure : structures) {
            EXPECT_EQ((Lines{"bConnectorCount", "bConnectorStructSize", "sConnectorStructure",
                             "Connector Structure decoded per Port"}),
                      memberNamesOf(structure));
            EXPECT_EQ(16u, nodesUnder(ReadDeviceDiagnosticInfo::findMember(structure,
                                                                           "sConnectorStructure"))
                               .size());
        }
        EXPECT_EQ(c.currentLines, connectorLines(structures[0]));
        EXPECT_EQ(c.pendingLines, connectorLines(structures[1]));
        EXPECT_EQ(c.pendingLines, connectorLines(structures[2]));
    }
}

// A count of 17 names one record more than the 98-byte reply holds: the 16
// records inside it are decoded and nothing past the reply is read (the
// reply buffer is exactly 98 bytes, so a read past it is a sanitizer
// fault).
TEST_F(ControllerFeatureDecoderTest, BackplaneProtocolCountAboveSixteenStopsAtTheReply) {
    const Bytes reply = bpReply(17, std::vector<Connector>(16, {2, 1, 1, 0}));
    Core::AttributeCompositePtr node = freshNode();
    const std::vector<unsigned char> exact(reply.begin(), reply.end());
    // Calls the step behind the three reads directly, so that the test controls the buffer and its
    // length. The last argument is the block; 0 names the structure as the current settings.
    operation.decodeBPDiscoveryProtocolConnectors(node, exact.data(), exact.size(),
                                                  *controllerDevice, 0);
    ASSERT_EQ(Lines{"BACKPLANE_DISCOVERY_PROTOCOL_CURRENT"}, structuresOf(node));
    // A seventeenth record would start at 2 + 16 * 6 = 98, the first byte past the end. The
    // sixteenth starts 15 * 6 = 90 bytes into the records, which is the offset on the last line.
    const Lines lines = connectorLines(nodesUnder(node)[0]);
    ASSERT_EQ(16u, lines.size());
    EXPECT_EQ("90: Port=16 bDiscoveryProtocol=SGPIO bFoundProtocol=Direct SGPIO bLinkWidth=1 "
              "bSupportsClockRouting=0",
              lines.back());
}

// The decoded view's entries keep their types: SIZE 1 and OFFSET 0 as
// signed numbers, instance offsets unsigned 64-bit, member sizes unsigned
// bytes, the link width an unsigned byte shown in decimal.
TEST_F(ControllerFeatureDecoderTest, BackplaneProtocolViewEntriesKeepTheirTypes) {
    // Two equal connectors, so that the second instance, whose offset is not 0, can be examined.
    const Bytes reply = bpReply(2, {{0, 1, 4, 1}, {0, 1, 4, 1}});
    Core::AttributeCompositePtr node = freshNode();
    operation.decodeBPDiscoveryProtocolConnectors(node, reply.data(), reply.size(),
                                                  *controllerDevice, 0);
    const Core::AttributeCompositePtr view = ReadDeviceDiagnosticInfo::findMember(
        nodesUnder(node)[0], "Connector Structure decoded per Port");
    EXPECT_EQ(FeatureTree::ATTR_NAME_MEMBER_STRUCTURE, view->first);
    EXPECT_EQ("CONNECTOR_STRUCTURE []", textOf(view, FeatureTree::ATTR_NAME_TYPE));
    // The stored types are pinned one at a time, because the text of a number does not show
    // whether it was held as 32 or 64 bits, signed or unsigned.
    EXPECT_NE(nullptr, valueOf(view, FeatureTree::ATTR_NAME_SIZE)->get<int32_t>());
    EXPECT_EQ("1", textOf(view, FeatureTree::ATTR_NAME_SIZE));
    // The view's own offset is a signed number, while the offsets of its instances, checked below,
    // are unsigned 64-bit ones.
    EXPECT_NE(nullptr, valueOf(view, FeatureTree::ATTR_NAME_OFFSET)->get<int32_t>());
    const std::vector<Core::AttributeCompositePtr> instances = nodesUnder(view);
    ASSERT_EQ(2u, instances.size());
    EXPECT_EQ(FeatureTree::ATTR_NAME_MEMBER_STRUCTURE_INSTANCE, instances[1]->first);
    EXPECT_NE(nullptr, valueOf(instances[1], FeatureTree::ATTR_NAME_OFFSET)->get<uint64_t>());
    const Core::AttributeCompositePtr width =
        ReadDeviceDiagnosticInfo::findMember(instances[1], "bLinkWidth");
    EXPECT_EQ("BYTE", textOf(width, FeatureTree::ATTR_NAME_TYPE));
    EXPECT_NE(nullptr, valueOf(width, FeatureTree::ATTR_NAME_VALUE)->get<uint8_t>());
    EXPECT_EQ("4", textOf(width, FeatureTree::ATTR_NAME_VALUE));
    EXPECT_NE(nullptr, valueOf(width, FeatureTree::ATTR_NAME_SIZE)->get<uint8_t>());
    // Members of the decoded view have a size but no offset of their own; their position can be
    // read from the raw dump.
    EXPECT_EQ("<absent>", textOf(width, FeatureTree::ATTR_NAME_OFFSET));
    EXPECT_EQ("char []", textOf(ReadDeviceDiagnosticInfo::findMember(instances[1], "Port"),
                                FeatureTree::ATTR_NAME_TYPE));
}

// The three reads share one result: once a read fails the later ones are
// not sent, and each of them leaves an error record too, carrying the status
// of the read that failed. No device, or one without a BMIC transport, gets
// nothing.
TEST_F(ControllerFeatureDecoderTest, BackplaneProtocolReadsStopAtTheFirstFailure) {
    // The record expected for the read that failed and for each one skipped after it, entry by
    // entry.
    const Lines checkCondition{"wCommandStatus=0x0001", "bScsiStatus=0x02", "bSenseKey=0x05",
                               "bASC=0x24", "bASCQ=0x00"};
    // sent counts the commands that really go out, while the structure list keeps three entries in
    // both rows. A failed or skipped read is named by the shared "_DATA" name, whereas a
    // successful one carries the name of its setting.
    const struct {
        const char *label;
        std::vector<Sim::SimBmicAnswer> answers; // queued in order, one per read
        size_t sent;
        Lines structures;
    } cases[] = {
        {"read 1 fails",
         {Sim::SimBmicAnswer::checkCondition(5, 0x24, 0)},
         1,
         {"BACKPLANE_DISCOVERY_PROTOCOL_DATA error", "BACKPLANE_DISCOVERY_PROTOCOL_DATA error",
          "BACKPLANE_DISCOVERY_PROTOCOL_DATA error"}},
        {"read 2 fails",
         {Sim::SimBmicAnswer::reply(bpReply(1, {{2, 1, 1, 0}})),
          Sim::SimBmicAnswer::checkCondition(5, 0x24, 0)},
         2,
         {"BACKPLANE_DISCOVERY_PROTOCOL_CURRENT", "BACKPLANE_DISCOVERY_PROTOCOL_DATA error",
          "BACKPLANE_DISCOVERY_PROTOCOL_DATA error"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        for (const Sim::SimBmicAnswer &answer : c.answers)
            ctrl->queueBmicAnswer(0x83, answer);
        const size_t before = ctrl->bmicCommands().size();
        Core::AttributeCompositePtr node = freshNode();
        operation.decodeBackplaneDiscoveryProtocolData(controllerDevice.get(), node);
        EXPECT_EQ(c.sent, receivedSince(before).size());
        ASSERT_EQ(c.structures, structuresOf(node));
        const std::vector<Core::AttributeCompositePtr> structures = nodesUnder(node);
        // c.sent - 1 is the index of the read that failed: 0 in the first row and 1 in the second.
        // From there on each structure must be a record with the same status, including those
        // whose command was never sent.
        for (size_t n = c.sent - 1; n < structures.size(); ++n) {
            EXPECT_EQ(checkCondition, errorEntriesOf(structures[n])) << n;
            EXPECT_EQ("<absent>", textOf(structures[n], FeatureTree::ATTR_NAME_VARIATION)) << n;
        }
    }

    const size_t before = ctrl->bmicCommands().size();
    Core::AttributeCompositePtr node = freshNode();
    // Both calls write to the same node, which must still be empty after them, and neither may
    // send a command.
    operation.decodeBackplaneDiscoveryProtocolData(nullptr, node);
    operation.decodeBackplaneDiscoveryProtocolData(root.get(), node); // the module root
    EXPECT_TRUE(structuresOf(node).empty());
    EXPECT_TRUE(receivedSince(before).empty());
}

namespace {

// The one format value for which these tests expect a structure; the default format and a missing
// attribute both give nothing.
const char *const OEM1_FORMAT = "ATTR_VALUE_CONTROLLER_MANUFACTURING_DATA_FORMAT_OEM1";

// The controller's manufacturing-data read as the registry offers it: it
// answers the result it is given and counts its runs.
class StubManufacturingDataRead : public Core::DeviceOperation,
                                  public Schema::VisitorArrayController {
public:
    StubManufacturingDataRead() : Core::DeviceOperation(0) {}
    // The read goes by the name of the real operation, so a lookup by that name finds the stub.
    std::string name() override {
        return Interface::DiagnosticMod::ArrayController::
            OPERATION_READ_ARRAY_CONTROLLER_MANUFACTURING_DATA;
    }
    int type() override { return TYPE_READ; }
    using Core::DeviceOperation::visit;
    // Touches neither the controller nor the simulator, so a command seen during a test cannot
    // come from here. The using declaration above keeps the base class's other visit overloads
    // visible, which this override would otherwise hide.
    Core::OperationReturn visit(Schema::ArrayController &) override {
        ++runs;
        return answer;
    }

    // Set by a test before the decoder runs. A default-constructed result counts as a successful
    // read without fields.
    Core::OperationReturn answer;
    // Lets a test tell "the read was not run" from "the read ran and its result was dropped"; both
    // leave the node empty.
    int runs = 0;
};

// The OEM1 result of a successful read, with the status and an attribute of
// another format beside the eight fields.
Core::OperationReturn
oem1Result(const std::vector<std::pair<std::string, Core::AttributeValue>> &fields) {
    // The fields are added in the order given, which lets a test pass them in another order than
    // the one it expects back.
    Core::OperationReturn result;
    for (const auto &field : fields)
        result.addAttribute(Core::AttributePair(field.first, field.second));
    // This serial number belongs to the other format: its name lacks the "_1_" of the OEM1 fields.
    // It is added to every result built here, so a decoder that took it would show an extra
    // member.
    result.addAttribute(Core::AttributePair("ATTR_NAME_MANUFACTURING_SERIAL_NUMBER",
                                            Core::AttributeValue(std::string("DEFAULT1"))));
    return result;
}

// "label size value" per member of a structure.
Lines manufacturingMembers(const Core::AttributeCompositePtr &structure) {
    // Besides building the lines, this checks what is common to the members: the type, the missing
    // offset and exactly four entries, namely type, size, name and value. It uses EXPECT because a
    // fatal ASSERT cannot be used in a function that returns a value.
    Lines out;
    for (const Core::AttributeCompositePtr &member : nodesUnder(structure)) {
        out.push_back(textOf(member, FeatureTree::ATTR_NAME_NAME) + " " +
                      textOf(member, FeatureTree::ATTR_NAME_SIZE) + " " +
                      textOf(member, FeatureTree::ATTR_NAME_VALUE));
        EXPECT_EQ("char []", textOf(member, FeatureTree::ATTR_NAME_TYPE));
        EXPECT_EQ("<absent>", textOf(member, FeatureTree::ATTR_NAME_OFFSET));
        EXPECT_EQ(4u, member->second.get<Core::AttributeMap>()->size());
    }
    return out;
}

// Puts the stub into the registry's static operation list. That list outlives a test, so what
// SetUp adds TearDown has to take out, or later tests would find a stale stub there.
class ManufacturingDataDecoderTest : public ControllerFeatureDecoderTest {
protected:
    typedef DeviceOperationRegistry<Schema::ArrayController> Registry;

    void SetUp() override {
        ControllerFeatureDecoderTest::SetUp();
        // stub is a plain pointer for setting the answer and reading the count; stubHandle holds
        // the object, so it stays alive while a test has it off the list.
        stub = new StubManufacturingDataRead;
        stubHandle = Core::DeviceOperationPtr(stub);
        Registry::sm_operations.push_back(stubHandle);
    }
    void TearDown() override {
        // Taken off the list before the base bench is torn down and before the fixture drops its
        // handle.
        unlistStub();
        ControllerFeatureDecoderTest::TearDown();
    }

    // The registry without the stub, the others kept.
    void unlistStub() {
        // Builds a new list of the operations that are not the stub, compared by address, and
        // assigns it back. If the stub is not listed this changes nothing, so it can be called
        // twice, as happens when a test has already removed it.
        Core::OperationList kept;
        for (Core::OperationList::iterator it = Registry::sm_operations.begin();
             it != Registry::sm_operations.end(); ++it)
            if (it->get() != stub)
                kept.push_back(*it);
        Registry::sm_operations = kept;
    }

    // The controller as a re-enumeration leaves it: its read operations
    // listed, none run.
    void listOperations() {
        // Answers false to every question, so the walk runs no operation and goes no deeper. The
        // stub's run count is still 0 after it, and a later 1 can come from the decoder alone.
        struct ListOnly : Core::Device::ReenumeratePredicate {
            bool RunAssociationOperation(Core::DevicePtr, const std::string &) override {
                return false;
            }
            bool RunDiscoverOperation(Core::DevicePtr, const std::string &) override {
                return false;
            }
            bool RunReadOperation(Core::DevicePtr, const std::string &) override { return false; }
            bool Recurse(Core::DevicePtr, bool) override { return false; }
            bool MarkChildrenStale(Core::DevicePtr) override { return false; }
        } listOnly;
        // Has to follow any change to the registry: the controller knows the operations from its
        // last listing.
        controllerDevice->Reenumerate(listOnly);
    }

    void setFormat(const char *format) {
        // The format is an attribute of the controller, not a part of the read's result, so it has
        // to be set apart from the stub's answer.
        controllerDevice->addAttribute(
            Core::AttributePair("ATTR_NAME_CONTROLLER_MANUFACTURING_DATA_FORMAT",
                                Core::AttributeValue(std::string(format))));
    }

    StubManufacturingDataRead *stub = nullptr;
    Core::DeviceOperationPtr stubHandle;
};

} // namespace

// The read's OEM1 fields become "char []" members in the ascending order of
// their names, each sized by its text (cut before a NUL); the status and the
// DEFAULT format's fields are passed over.
TEST_F(ManufacturingDataDecoderTest, Oem1FieldsBecomeTextMembersInNameOrder) {
    setFormat(OEM1_FORMAT);
    listOperations();
    // The fields are passed in descending order of their names, the reverse of the expected
    // members, so keeping the insertion order would fail. "ZP-12\0tail" is built with an explicit
    // length of 10, as otherwise the NUL would end it before the decoder saw it; the member is
    // "ZP-12" with size 5. The data width 65535 is a number and becomes five characters.
    stub->answer = oem1Result({
        {"ATTR_NAME_MANUFACTURING_1_WWID",
         Core::AttributeValue(std::string("5001438012345678ABCDEF0123456789"))},
        {"ATTR_NAME_MANUFACTURING_1_SERIAL_NUMBER", Core::AttributeValue(std::string("ZSN0001"))},
        {"ATTR_NAME_MANUFACTURING_1_PART_NUMBER",
         Core::AttributeValue(std::string("ZP-12\0tail", 10))},
        {"ATTR_NAME_MANUFACTURING_1_MODEL", Core::AttributeValue(std::string("ZM 8i"))},
        {"ATTR_NAME_MANUFACTURING_1_MANUFACTURER", Core::AttributeValue(std::string("ZENTA"))},
        {"ATTR_NAME_MANUFACTURING_1_DATA_WIDTH", Core::AttributeValue(uint16_t(65535))},
        {"ATTR_NAME_MANUFACTURING_1_CARD_SKU", Core::AttributeValue(std::string("SKU-9"))},
        {"ATTR_NAME_MANUFACTURING_1_CARD_NAME", Core::AttributeValue(std::string("Zenta 8i Card"))},
    });
    const size_t before = ctrl->bmicCommands().size();
    Core::AttributeCompositePtr node = freshNode();
    operation.decodeControllerManufacturingData(*controllerDevice, node);
    EXPECT_EQ(1, stub->runs);
    EXPECT_TRUE(receivedSince(before).empty()) << "the decoder sends nothing of its own";
    ASSERT_EQ(Lines{"CONTROLLER_MANUFACTURING_DATA"}, structuresOf(node));
    const Core::AttributeCompositePtr structure = nodesUnder(node)[0];
    // The structure has no size of its own, since it is put together from attributes and not from
    // a reply of known length.
    EXPECT_EQ("<absent>", textOf(structure, FeatureTree::ATTR_NAME_SIZE));
    EXPECT_EQ((Lines{"Card Name 13 Zenta 8i Card", "Card SKU 5 SKU-9", "Data Width 5 65535",
                     "Manufacturer 5 ZENTA", "Model 5 ZM 8i", "Part Number 5 ZP-12",
                     "Serial Number 7 ZSN0001", "WWID 32 5001438012345678ABCDEF0123456789"}),
              manufacturingMembers(structure));
}

// Fewer fields keep their order; a data width of 0 is the digit 0.
TEST_F(ManufacturingDataDecoderTest, MissingFieldsLeaveTheOthersInOrder) {
    setFormat(OEM1_FORMAT);
    listOperations();
    // WWID is passed first and expected last. The width of 0 must come out as "0" with size 1 and
    // must not be taken for a missing field.
    stub->answer = oem1Result({
        {"ATTR_NAME_MANUFACTURING_1_WWID", Core::AttributeValue(std::string("ABCDEF0123456789"))},
        {"ATTR_NAME_MANUFACTURING_1_DATA_WIDTH", Core::AttributeValue(uint16_t(0))},
    });
    Core::AttributeCompositePtr node = freshNode();
    operation.decodeControllerManufacturingData(*controllerDevice, node);
    ASSERT_EQ(Lines{"CONTROLLER_MANUFACTURING_DATA"}, structuresOf(node));
    EXPECT_EQ((Lines{"Data Width 1 0", "WWID 16 ABCDEF0123456789"}),
              manufacturingMembers(nodesUnder(node)[0]));

    // A successful read that brings no fields still adds the structure, without members. This
    // differs from a failed read or another format, where nothing is added at all.
    stub->answer = Core::OperationReturn();
    Core::AttributeCompositePtr bare = freshNode();
    operation.decodeControllerManufacturingData(*controllerDevice, bare);
    ASSERT_EQ(Lines{"CONTROLLER_MANUFACTURING_DATA"}, structuresOf(bare));
    EXPECT_TRUE(nodesUnder(nodesUnder(bare)[0]).empty());
}

// Nothing is added when the controller does not offer the read, when the
// read fails (not even a record) or when the format is not OEM1; only a
// controller without the read is spared the run.
TEST_F(ManufacturingDataDecoderTest, NothingWithoutASuccessfulOem1Read) {
    // runs separates the cases that look alike from outside: each row leaves the node empty, but
    // in the last three the read was run once. The format is thus no reason to skip the read, just
    // to drop its result.
    const struct {
        const char *label;
        bool listed;
        const char *format;
        bool fails;
        int runs;
    } cases[] = {
        {"not offered", false, OEM1_FORMAT, false, 0},
        {"read fails", true, OEM1_FORMAT, true, 1},
        {"default format", true, "ATTR_VALUE_CONTROLLER_MANUFACTURING_DATA_FORMAT_DEFAULT", false,
         1},
        {"no format", true, nullptr, false, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // The controller is shared by the rows, so the format left by the previous one has to go
        // first; the last row relies on it being absent.
        controllerDevice->removeAttribute("ATTR_NAME_CONTROLLER_MANUFACTURING_DATA_FORMAT");
        if (c.format != nullptr)
            setFormat(c.format);
        stub->runs = 0;
        // Each row's answer holds a field that would be shown under OEM1, so an empty node cannot
        // be put down to an empty result.
        stub->answer = oem1Result(
            {{"ATTR_NAME_MANUFACTURING_1_MODEL", Core::AttributeValue(std::string("ZM 8i"))}});
        // Failure is told by attributes of the result: a status of failure with a sense key beside
        // it. Unlike a failed BMIC command elsewhere in these tests, it must not leave an error
        // record.
        if (c.fails) {
            stub->answer.addAttribute(Core::AttributePair(
                "ATTR_NAME_STATUS",
                Core::AttributeValue(std::string("ATTR_VALUE_STATUS_FAILURE"))));
            stub->answer.addAttribute(Core::AttributePair("ATTR_NAME_SCSI_SENSE_KEY",
                                                          Core::AttributeValue(std::string("5"))));
        }
        // SetUp has already listed the stub. Removing it first and adding it back where wanted
        // keeps it from being listed twice and takes it out for the row that does not offer it.
        unlistStub();
        if (c.listed)
            Registry::sm_operations.push_back(stubHandle);
        // Comes after the registry is settled, so that the controller's own list matches the row.
        listOperations();
        Core::AttributeCompositePtr node = freshNode();
        operation.decodeControllerManufacturingData(*controllerDevice, node);
        EXPECT_TRUE(structuresOf(node).empty());
        EXPECT_EQ(c.runs, stub->runs);
    }
}

namespace {

// "name=value" of the first count members of a structure, as dumped.
Lines dumpedValues(const Core::AttributeCompositePtr &structure, size_t count) {
    // Takes nodes with the plain member key and passes over others, such as the decoded connector
    // view, which has a key of its own. The limit lets a test leave out trailing members; asking
    // for more than there are returns those that exist.
    Lines out;
    for (const Core::AttributeCompositePtr &member : nodesUnder(structure))
        if (out.size() < count && member->first == FeatureTree::ATTR_NAME_MEMBER)
            out.push_back(textOf(member, FeatureTree::ATTR_NAME_NAME) + "=" +
                          textOf(member, FeatureTree::ATTR_NAME_VALUE));
    return out;
}

} // namespace

// The raw dumps show the reply's bytes as received, multi-byte members
// read little-endian: the decoders read the same bytes they dump.
TEST_F(ControllerFeatureDecoderTest, DumpsShowTheReplyBytesAsReceived) {
    // The words are chosen to have bits that are also decoded, so the raw values must still appear
    // unchanged beside their explanations.
    ctrl->setBmicReply(0xEE, 1, 0, powerModeReply(0x04, 0x01, 0x41, 0x02));
    ctrl->setBmicReply(0xEE, 3, 0, Bytes{0x02});
    Bytes status(16, 0);
    status[0] = 0xFD;
    status[1] = 40;
    // 300 is 0x012C and lies in the reply as 2C 01; the dump must show 0x012C. Likewise 120
    // becomes 0x0078.
    BmicTest::putLe(status, 2, 300, 2);
    BmicTest::putLe(status, 4, 120, 2);
    ctrl->setBmicReply(0xD4, 3, 0, status);
    ctrl->setBmicReply(0xD4, 1, 0, validateReply(0x81, 0x21));
    ctrl->setBmicReply(0x80, 0x60000, 0, oobReply({0x01, 0x0B, 0x40, 0x00, 0x02, 0x13, 0x50}));
    // Set without a parameter, so one reply answers the reads of all three blocks.
    ctrl->setBmicReply(0x83, bpReply(2, {{0, 9, 4, 1}, {1, 10, 8, 0}}, 6));

    // One node collects the output of five decoders: two power mode structures, two for firmware
    // activation, one out-of-band and three backplane ones, eight together. The indexes below
    // follow the order of the calls.
    Core::AttributeCompositePtr node = freshNode();
    operation.decodePowerMode(*controllerDevice, node);
    operation.decodeOFAInitiateStatusData(*controllerDevice, node);
    operation.decodeOFAResponseData(*controllerDevice, node);
    operation.decodeOOBMessageInterface(*controllerDevice, node);
    operation.decodeBackplaneDiscoveryProtocolData(controllerDevice.get(), node);
    const std::vector<Core::AttributeCompositePtr> structures = nodesUnder(node);
    ASSERT_EQ(8u, structures.size());
    EXPECT_EQ((Lines{"dwPowerModeOperational=0x00000004", "dwPowerModeConfigured=0x00000001",
                     "dwWarningMap=0x00000041", "dwSurvivalModeThresholds=0x00000002",
                     "bSelectedSurvivalMode=0x02"}),
              dumpedValues(structures[0], 5));
    EXPECT_EQ(Lines{"bDefaultPowerMode=0x02"}, dumpedValues(structures[1], 1));
    EXPECT_EQ((Lines{"bCurrentStatus=0xFD", "bPercentComplete=0x28", "wDelayTimeSet=0x012C",
                     "wDelayTimeRemaining=0x0078"}),
              dumpedValues(structures[2], 4));
    // bFailureReason is an array of bytes, so it is shown byte by byte in reply order and is not
    // turned round like the multi-byte numbers.
    EXPECT_EQ(
        (Lines{"bResponseCode=0x01", "bFailureReason=0x81 0x21 0x00 0x00 0x00 0x00 0x00 0x00"}),
        dumpedValues(structures[3], 2));
    EXPECT_EQ((Lines{"bActiveInterface=0x01", "bActiveI2CConfig=0x0B", "bActiveI2CSlaveAddr=0x40",
                     "bActiveReserved=0x00", "bPendingInterface=0x02", "bPendingI2CConfig=0x13",
                     "bPendingI2CSlaveAddr=0x50"}),
              dumpedValues(structures[4], 7));
    EXPECT_EQ((Lines{"bConnectorCount=0x02", "bConnectorStructSize=0x06"}),
              dumpedValues(structures[5], 2));
    // These are the raw records, all 16 of them although the count is 2. The second one's offset
    // of 6 is counted from the start of the array, not of the reply, where it lies at 8.
    const std::vector<Core::AttributeCompositePtr> records =
        nodesUnder(ReadDeviceDiagnosticInfo::findMember(structures[5], "sConnectorStructure"));
    ASSERT_EQ(16u, records.size());
    EXPECT_EQ("6", textOf(records[1], FeatureTree::ATTR_NAME_OFFSET));
    EXPECT_EQ((Lines{"bDiscoveryProtocol=0x01", "bFoundProtocol=0x0A", "bLinkWidth=0x08",
                     "bSupportsClockRouting=0x00"}),
              dumpedValues(records[1], 4));
}
