/*
 * Tests how the reply to a controller parameters command becomes a structure of named members with
 * explaining nodes. A case builds an identify reply and a parameters reply as bytes, hands them to
 * a simulated controller, usually through decode(), and compares the nodes under a member with
 * expected text lines. The identify decides how many logical drives are counted and whether
 * feature pages are read, and attributes on the controller device switch further explanations.
 * freshCase() renews the controller between cases, so it must come before a case's replies and
 * attributes are set.
 */
#include "readdevicediagnosticinfo.h"

#include "readarraycontrollerinfo.h"

#include "DIAGNOSTICMOD/statusdecodertestsupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace StatusDecoderTest;
namespace Ctl = Interface::StorageMod::ArrayController;
using Lines = std::vector<std::string>;

const uint8_t PARAMS_IDENTIFY = 0x11;
const uint8_t PARAMS_SENSE = 0x64;
const uint8_t PARAMS_PAGES = 0x61;

// An identify reply with the configured logical drives in byte 0 (and the
// extended count at 154), and the sense feature pages supported or not.
Bytes paramsIdentify(uint8_t logicalDrives, bool pages, uint16_t extended = 0) {
    Bytes identify(1024, 0);
    identify[0] = logicalDrives;
    putLe(identify, 154, extended, 2);
    putLe(identify, 184, 1u << 20, 4);
    putLe(identify, 196, 1024, 4);
    // Only the value at 240 follows pages; the one at 268 is the same in both cases. Cases with
    // pages false therefore show that the value at 268 does not open the page read on its own.
    putLe(identify, 240, pages ? 1000 : 268, 4);
    putLe(identify, 268, 1u << 31, 4);
    return identify;
}

// A parameters reply, zero but for the bytes given.
Bytes paramsReply(const std::map<size_t, uint8_t> &bytes) {
    // The offsets index the vector unchecked, so they must stay below 512. Bytes not given are
    // zero, which still gives nodes for some members, such as the drive configuration flags.
    Bytes reply(512, 0);
    for (const auto &byte : bytes)
        reply[byte.first] = byte.second;
    return reply;
}

// Builds the text expected from linesOf() for a node that belongs to one bit. bitLine(0, "A", "B",
// "WARNING") gives "bit u8:0 A=B !ATTR_VALUE_STATUS_WARNING". With a null status the last part is
// left out, so such a line also states that the node has no severity.
std::string bitLine(unsigned bit, const std::string &attribute, const std::string &value,
                    const char *status = nullptr) {
    return "bit u8:" + std::to_string(bit) + " " + attribute + "=" + value +
           (status != nullptr ? std::string(" !ATTR_VALUE_STATUS_") + status : "");
}
// The same for a node that explains the member's whole value. It starts with an equals sign and
// has no bit number: valueLine("A", "B") gives "= A=B".
std::string valueLine(const std::string &attribute, const std::string &value,
                      const char *status = nullptr) {
    return "= " + attribute + "=" + value +
           (status != nullptr ? std::string(" !ATTR_VALUE_STATUS_") + status : "");
}

class ControllerParametersDecoderTest : public StatusDecoderBench {
protected:
    // The decoder on the controller answering these; the structure node.
    Core::AttributeCompositePtr decode(const Bytes &identify, const Bytes &parameters) {
        // These are standing replies: an answer queued before the call still goes first, which is
        // how a case can make one command fail and use decode() all the same.
        ctrl->setBmicReply(PARAMS_IDENTIFY, identify);
        ctrl->setBmicReply(PARAMS_SENSE, parameters);
        Core::AttributeCompositePtr node = diagnosticNode();
        operation.decodeControllerParameters(*controllerDevice, *controllerDevice, node);
        // Returns the structure and not the node around it, so the case whose parameters command
        // fails calls the operation itself and looks at the node.
        return onlyStructure(node);
    }
    // A fresh controller and kernel, so one case's replies never reach the
    // next.
    void freshCase(const std::string &label) {
        // The controller is placed in the kernel, so ctrl must be set anew after each renewal; the
        // old pointer belongs to the kernel that was replaced. Replies, queued answers and
        // attributes have to be given after this call, not before it.
        renewKernel(label);
        ctrl = &kernel.emplaceDevice<Sim::SimArrayController>(BmicTest::CISS_NODE);
        makeController(32, 128);
    }
    // Writes the attribute in both cases: false gives it its negative value, which is not the same
    // as leaving it absent.
    void setYes(const char *name, bool yes) {
        SchemaTest::setText(*controllerDevice, name, flagValue(name, yes));
    }
};

const char *const CONFIG = "ATTR_NAME_CONTROLLER_CONFIGURATION_FLAG";
const char *const DRIVE_CONFIG = "ATTR_NAME_DRIVE_CONFIGURATION_FLAG";
const std::string DC = "ATTR_VALUE_DRIVE_CONFIGURATION_FLAG_";

} // namespace

// Identify, parameters, then the feature pages where the identify allows;
// the dump under "CONTROLLER_PARAMETERS", the password never shown.
TEST_F(ControllerParametersDecoderTest, SendsItsCommandsAndDumpsTheParameters) {
    for (bool pages : {false, true}) {
        SCOPED_TRACE(pages ? "pages" : "no pages");
        freshCase(pages ? "pages" : "none");
        // The page reply is there in both rounds, so in the round without pages it is the identify
        // that keeps the command from being sent.
        ctrl->setBmicReply(PARAMS_PAGES, Sim::Bmic::featurePagesReply({{0xE, 0x5, {0x02}}}));
        Core::AttributeCompositePtr structure = decode(paramsIdentify(1, pages), paramsReply({}));
        EXPECT_EQ("CONTROLLER_PARAMETERS", entryText(structure, Keys::ATTR_NAME_NAME));
        EXPECT_EQ("u64:512", typed(*entryOf(structure, Keys::ATTR_NAME_SIZE)));
        const Lines names = memberNames(structure);
        EXPECT_EQ(names.end(), std::find(names.begin(), names.end(), "sNESKOPassword"));
        std::vector<unsigned> opcodes;
        for (const Sim::SimBmicCommand &command : ctrl->bmicCommands())
            opcodes.push_back(command.opcode);
        const std::vector<unsigned> expected =
            pages ? std::vector<unsigned>{PARAMS_IDENTIFY, PARAMS_SENSE, PARAMS_PAGES}
                  : std::vector<unsigned>{PARAMS_IDENTIFY, PARAMS_SENSE};
        EXPECT_EQ(expected, opcodes);
        EXPECT_EQ(512u, ctrl->bmicCommandsFor(PARAMS_SENSE)[0].transferLength);
    }
}

// A failed parameters command leaves its record alone and sends no feature
// pages; a failed identify counts no logical drive and opens no page read.
TEST_F(ControllerParametersDecoderTest, FailuresOfItsCommands) {
    // The identify allows the page read, so the missing page command below is due to the failed
    // parameters command alone.
    ctrl->setBmicReply(PARAMS_IDENTIFY, paramsIdentify(1, true));
    ctrl->queueBmicAnswer(PARAMS_SENSE, Sim::SimBmicAnswer::checkCondition(5, 0x24, 0));
    Core::AttributeCompositePtr node = diagnosticNode();
    operation.decodeControllerParameters(*controllerDevice, *controllerDevice, node);
    EXPECT_EQ(Lines{"CONTROLLER_PARAMETERS error wCommandStatus bScsiStatus bSenseKey bASC bASCQ"},
              structuresUnder(node));
    EXPECT_TRUE(ctrl->bmicCommandsFor(PARAMS_PAGES).empty());

    freshCase("identify fails");
    // Queued before decode() sets its good reply, so the identify with 3 drives is not what the
    // decoder receives. The count is 0 and the codes lose their effect: with a drive counted, 1 at
    // offset 10 would give ELEVATOR_SORT_DISABLED and 0 at offset 14 REBUILD_PRIORITY_LOW, but
    // here ENABLED and MEDIUM appear.
    ctrl->queueBmicAnswer(PARAMS_IDENTIFY, Sim::SimBmicAnswer::checkCondition(5, 0x24, 0));
    Core::AttributeCompositePtr structure =
        decode(paramsIdentify(3, true), paramsReply({{10, 1}, {14, 0}, {15, 200}}));
    EXPECT_TRUE(ctrl->bmicCommandsFor(PARAMS_PAGES).empty());
    EXPECT_EQ(Lines{valueLine("ATTR_NAME_ELEVATOR_SORT", "ATTR_VALUE_ELEVATOR_SORT_ENABLED")},
              linesOf(structure, "bElevatorState"));
    EXPECT_EQ(Lines{valueLine("ATTR_NAME_REBUILD_PRIORITY", "ATTR_VALUE_REBUILD_PRIORITY_MEDIUM")},
              linesOf(structure, "bRebuildPriority"));
    EXPECT_EQ(Lines{valueLine("ATTR_NAME_EXPAND_PRIORITY", "ATTR_VALUE_EXPAND_PRIORITY_MEDIUM")},
              linesOf(structure, "bExpandPriority"));
}

// The value members: the logical-drive count from byte 0 (or the extended
// count when it is 255), the rapid-rebuild attribute, the codes' tables.
TEST_F(ControllerParametersDecoderTest, ExplainsTheValueMembers) {
    struct Row {
        const char *what;
        uint8_t logicalDrives;
        uint16_t extended;
        bool rapid;
        size_t offset;
        uint8_t code;
        const char *member;
        std::string line;
    };
    const std::string E = "ATTR_NAME_ELEVATOR_SORT", R = "ATTR_NAME_REBUILD_PRIORITY",
                      X = "ATTR_NAME_EXPAND_PRIORITY", M = "ATTR_NAME_FORCED_TRANSFER_MODE",
                      W = "ATTR_NAME_FORCED_TRANSFER_WIDTH",
                      P = "ATTR_NAME_DEVICE_PATH_SELECTION_METHOD";
    // With no drive counted, the code is not used: 200 at offset 14 gives MEDIUM. Rapid rebuild
    // still shows there, as code 0 with no drives gives RAPID_HIGH. With a drive, 117 and 118 mark
    // the step from MEDIUM to HIGH. With rapid rebuild, 64, 72 and 76 have names of their own,
    // while 65 and 117 give RAPID_HIGH. The value alone does not tell all cases apart: modes 2 and
    // 11 both give automatic detection, but only 11 adds INFORMATIONAL.
    const Row rows[] = {
        {"elevator 3 drives, 1", 3, 0, false, 10, 1, "bElevatorState",
         valueLine(E, "ATTR_VALUE_ELEVATOR_SORT_DISABLED")},
        {"elevator 3 drives, 0", 3, 0, false, 10, 0, "bElevatorState",
         valueLine(E, "ATTR_VALUE_ELEVATOR_SORT_ENABLED")},
        {"elevator 255 with 0", 255, 0, false, 10, 1, "bElevatorState",
         valueLine(E, "ATTR_VALUE_ELEVATOR_SORT_ENABLED")},
        {"elevator 255 with 300", 255, 300, false, 10, 1, "bElevatorState",
         valueLine(E, "ATTR_VALUE_ELEVATOR_SORT_DISABLED")},
        {"mode 0", 1, 0, false, 12, 0, "bForcedTransferMode",
         valueLine(M, "ATTR_VALUE_FORCED_TRANSFER_MODE_AUTOMATIC_DETECTION")},
        {"mode 1", 1, 0, false, 12, 1, "bForcedTransferMode",
         valueLine(M, "ATTR_VALUE_FORCED_TRANSFER_MODE_ASYNCHRONOUS", "INFORMATIONAL")},
        {"mode 2", 1, 0, false, 12, 2, "bForcedTransferMode",
         valueLine(M, "ATTR_VALUE_FORCED_TRANSFER_MODE_AUTOMATIC_DETECTION")},
        {"mode 10", 1, 0, false, 12, 10, "bForcedTransferMode",
         valueLine(M, "ATTR_VALUE_FORCED_TRANSFER_MODE_ULTRA_320_ENABLE", "INFORMATIONAL")},
        {"mode 11", 1, 0, false, 12, 11, "bForcedTransferMode",
         valueLine(M, "ATTR_VALUE_FORCED_TRANSFER_MODE_AUTOMATIC_DETECTION", "INFORMATIONAL")},
        {"width 0", 1, 0, false, 13, 0, "bForcedTransferWidth",
         valueLine(W, "ATTR_VALUE_FORCED_TRANSFER_WIDTH_AUTOMATIC_DETECTION")},
        {"width 1", 1, 0, false, 13, 1, "bForcedTransferWidth",
         valueLine(W, "ATTR_VALUE_FORCED_TRANSFER_WIDTH_NARROW", "INFORMATIONAL")},
        {"width 2", 1, 0, false, 13, 2, "bForcedTransferWidth",
         valueLine(W, "ATTR_VALUE_FORCED_TRANSFER_WIDTH_AUTOMATIC_DETECTION", "INFORMATIONAL")},
        {"rebuild 0 drives", 0, 0, false, 14, 200, "bRebuildPriority",
         valueLine(R, "ATTR_VALUE_REBUILD_PRIORITY_MEDIUM")},
        {"rebuild 0 drives rapid", 0, 0, true, 14, 0, "bRebuildPriority",
         valueLine(R, "ATTR_VALUE_REBUILD_PRIORITY_RAPID_HIGH")},
        {"rebuild 0", 1, 0, false, 14, 0, "bRebuildPriority",
         valueLine(R, "ATTR_VALUE_REBUILD_PRIORITY_LOW")},
        {"rebuild 117", 1, 0, false, 14, 117, "bRebuildPriority",
         valueLine(R, "ATTR_VALUE_REBUILD_PRIORITY_MEDIUM")},
        {"rebuild 118", 1, 0, false, 14, 118, "bRebuildPriority",
         valueLine(R, "ATTR_VALUE_REBUILD_PRIORITY_HIGH")},
        {"rapid 64", 1, 0, true, 14, 64, "bRebuildPriority",
         valueLine(R, "ATTR_VALUE_REBUILD_PRIORITY_RAPID_LOW")},
        {"rapid 65", 1, 0, true, 14, 65, "bRebuildPriority",
         valueLine(R, "ATTR_VALUE_REBUILD_PRIORITY_RAPID_HIGH")},
        {"rapid 72", 1, 0, true, 14, 72, "bRebuildPriority",
         valueLine(R, "ATTR_VALUE_REBUILD_PRIORITY_RAPID_MEDIUM")},
        {"rapid 76", 1, 0, true, 14, 76, "bRebuildPriority",
         valueLine(R, "ATTR_VALUE_REBUILD_PRIORITY_RAPID_MEDIUM_HIGH")},
        {"rapid 117", 1, 0, true, 14, 117, "bRebuildPriority",
         valueLine(R, "ATTR_VALUE_REBUILD_PRIORITY_RAPID_HIGH")},
        {"expand 0 drives", 0, 0, false, 15, 0, "bExpandPriority",
         valueLine(X, "ATTR_VALUE_EXPAND_PRIORITY_MEDIUM")},
        {"expand 0", 1, 0, false, 15, 0, "bExpandPriority",
         valueLine(X, "ATTR_VALUE_EXPAND_PRIORITY_LOW")},
        {"expand 118", 1, 0, false, 15, 118, "bExpandPriority",
         valueLine(X, "ATTR_VALUE_EXPAND_PRIORITY_HIGH")},
        {"path 4", 1, 0, false, 122, 4, "bDevicePathSelectionMethod",
         valueLine(P, "ATTR_VALUE_DEVICE_PATH_SELECTION_METHOD_ACTIVE_ACTIVE_LOAD_BALANCED")},
        {"path 5", 1, 0, false, 122, 5, "bDevicePathSelectionMethod",
         valueLine(P, "ATTR_VALUE_DEVICE_PATH_SELECTION_METHOD_UNKNOWN")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        freshCase(row.what);
        setYes(Ctl::ATTR_NAME_RAPID_REBUILD_SUPPORTED, row.rapid);
        Core::AttributeCompositePtr structure =
            decode(paramsIdentify(row.logicalDrives, false, row.extended),
                   paramsReply({{row.offset, row.code}}));
        EXPECT_EQ(Lines{row.line}, linesOf(structure, row.member));
    }
}

// The flag members: which bits give nodes, in which state, with which
// severity; bits the tables do not name are not read.
TEST_F(ControllerParametersDecoderTest, ExplainsTheFlagMembers) {
    const std::string CF = "ATTR_VALUE_CONTROLLER_CONFIGURATION_FLAG_";
    const std::string S = "ATTR_NAME_AUTOMATIC_DRIVE_SLAMMING";
    const std::string PM = "ATTR_NAME_PORT_MODE_FLAGS", L = "ATTR_NAME_SANITIZE_LOCK",
                      PL = "ATTR_NAME_PENDING_SANITIZE_LOCK";
    // Bits 0, 2 and 3 give a node in either state, bits 1, 4 and 5 only when set, so a zero byte
    // still gives three lines. The case 0xC0 expects the same three, because bits 6 and 7 are not
    // read.
    const Lines clearDriveConfig = {
        bitLine(0, DRIVE_CONFIG, DC + "DRIVE_WRITE_CACHE_DISABLED"),
        bitLine(2, DRIVE_CONFIG, DC + "SKIP_NEVER_ACCESSED_REGIONS_DURING_EXPANSION_ENABLED"),
        bitLine(3, DRIVE_CONFIG, DC + "SKIP_NEVER_ACCESSED_REGIONS_DURING_REBUILD_ENABLED")};
    struct Row {
        size_t offset;
        uint8_t byte;
        const char *member;
        Lines lines;
    };
    // Bytes with unnamed bits set show that those are skipped. 0xFE sets all bits but 0 and still
    // gives the single DISABLED line; 0x0C sets just bits 2 and 3 of the sanitize policy and gives
    // none, while 0xFF gives lines for 0, 1, 4 and 5. Severity belongs to a state: an enabled
    // drive write cache is a WARNING, a disabled one has none.
    const Row rows[] = {
        {5,
         0x00,
         "bControllerConfigurationFlags",
         {bitLine(2, CONFIG, CF + "INCONSISTENCY_REPAIR_POLICY_DISABLED"),
          bitLine(3, CONFIG, CF + "DEGRADED_PERFORMANCE_OPTIMIZATION_DISABLED")}},
        {5,
         0xFF,
         "bControllerConfigurationFlags",
         {bitLine(2, CONFIG, CF + "INCONSISTENCY_REPAIR_POLICY_ENABLED"),
          bitLine(3, CONFIG, CF + "DEGRADED_PERFORMANCE_OPTIMIZATION_ENABLED")}},
        {121,
         0xFE,
         "bAutomaticDriveSlamming",
         {bitLine(0, S, "ATTR_VALUE_AUTOMATIC_DRIVE_SLAMMING_DISABLED")}},
        {121,
         0x01,
         "bAutomaticDriveSlamming",
         {bitLine(0, S, "ATTR_VALUE_AUTOMATIC_DRIVE_SLAMMING_ENABLED", "WARNING")}},
        {125, 0x00, "bDriveConfigurationFlags", clearDriveConfig},
        {125, 0xC0, "bDriveConfigurationFlags", clearDriveConfig},
        {125,
         0x3F,
         "bDriveConfigurationFlags",
         {bitLine(0, DRIVE_CONFIG, DC + "DRIVE_WRITE_CACHE_ENABLED", "WARNING"),
          bitLine(1, DRIVE_CONFIG, DC + "NESKO_POST_PROMPT_DISABLED"),
          bitLine(2, DRIVE_CONFIG, DC + "SKIP_NEVER_ACCESSED_REGIONS_DURING_EXPANSION_DISABLED"),
          bitLine(3, DRIVE_CONFIG, DC + "SKIP_NEVER_ACCESSED_REGIONS_DURING_REBUILD_DISABLED"),
          bitLine(4, DRIVE_CONFIG, DC + "SKIPPING_READ_BUT_NEVER_WRITTEN_REGIONS"),
          bitLine(5, DRIVE_CONFIG, DC + "DISABLE_FIRMWARE_ENABLEMENT_OF_DRIVE_WRITE_CACHE")}},
        {278, 0x00, "bConnectorModeFlags", {}},
        {278,
         0xFF,
         "bConnectorModeFlags",
         {bitLine(0, PM, "ATTR_VALUE_PORT_MODE_FLAGS_PORT_MODE_CHANGED_WITHOUT_USER_INPUT",
                  "INFORMATIONAL"),
          bitLine(1, PM, "ATTR_VALUE_PORT_MODE_FLAGS_PORT_MODE_CONFLICT_USER_INPUT_REQUIRED",
                  "CRITICAL")}},
        {279, 0x0C, "bSanitizePolicy", {}},
        {279,
         0xFF,
         "bSanitizePolicy",
         {bitLine(0, L, "ATTR_VALUE_SANITIZE_LOCK_FREEZE_MODE_ENABLED"),
          bitLine(1, L, "ATTR_VALUE_SANITIZE_LOCK_ANTIFREEZE_MODE_ENABLED"),
          bitLine(4, PL, "ATTR_VALUE_PENDING_SANITIZE_LOCK_FREEZE_MODE_PENDING"),
          bitLine(5, PL, "ATTR_VALUE_PENDING_SANITIZE_LOCK_ANTIFREEZE_MODE_PENDING")}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.member) + " " + std::to_string(row.byte));
        freshCase(row.member);
        Core::AttributeCompositePtr structure =
            decode(paramsIdentify(1, false), paramsReply({{row.offset, row.byte}}));
        EXPECT_EQ(row.lines, linesOf(structure, row.member));
    }
}

// dwMoreNVRAMFlags bit 14 only where page 0x0E/5 declares driver event
// notification (bit 1 of its first data byte); the identify must open the
// page read.
TEST_F(ControllerParametersDecoderTest, GatesTheDriverNotificationOnItsFeaturePage) {
    const std::string N = "ATTR_NAME_MORE_NVRAM_FLAGS";
    struct Row {
        const char *what;
        bool pagesSupported;
        std::vector<Sim::Bmic::FeaturePage> pages;
        // This is the second byte of dwMoreNVRAMFlags, so its bit 6 is bit 14 of the whole value:
        // 8 + 6 = 14. 0x40 sets that bit alone, 0xBF every other bit of the byte.
        uint8_t byte201;
        Lines lines;
    };
    // The rows without a line all have bit 14 set, so it is the page and not the flag that removes
    // it. 0xFD sets every bit of the page's first byte but bit 1; page 0xE/0x4 has the right bit
    // under another number; an empty page has no first byte to test; and the last row has a good
    // page that the identify keeps from being read.
    const Row rows[] = {
        {"gate open, set",
         true,
         {{0xE, 0x5, {0x02}}},
         0x40,
         {bitLine(14, N, "ATTR_VALUE_MORE_NVRAM_FLAGS_NOTIFY_DRIVER_FLAG_ENABLED")}},
        {"gate open, clear",
         true,
         {{0xE, 0x5, {0x02}}},
         0xBF,
         {bitLine(14, N, "ATTR_VALUE_MORE_NVRAM_FLAGS_NOTIFY_DRIVER_FLAG_DISABLED")}},
        {"bFlags1 clear", true, {{0xE, 0x5, {0xFD}}}, 0x40, {}},
        {"no such page", true, {{0xE, 0x4, {0x02}}}, 0x40, {}},
        {"an empty page", true, {{0xE, 0x5, {}}}, 0x40, {}},
        {"no page read", false, {{0xE, 0x5, {0x02}}}, 0x40, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        freshCase(row.what);
        ctrl->setBmicReply(PARAMS_PAGES, Sim::Bmic::featurePagesReply(row.pages));
        Core::AttributeCompositePtr structure =
            decode(paramsIdentify(1, row.pagesSupported), paramsReply({{201, row.byte201}}));
        EXPECT_EQ(row.lines, linesOf(structure, "dwMoreNVRAMFlags"));
    }
    freshCase("page read fails");
    // A failed page read counts as a closed gate: the flag is set and the identify allows the
    // read, yet no line appears.
    ctrl->queueBmicAnswer(PARAMS_PAGES, Sim::SimBmicAnswer::checkCondition(5, 0x24, 0));
    Core::AttributeCompositePtr structure =
        decode(paramsIdentify(1, true), paramsReply({{201, 0x40}}));
    EXPECT_EQ(Lines{}, linesOf(structure, "dwMoreNVRAMFlags"));
}

// The expander timings only with the spin-up support attribute TRUE, as
// plain decimal texts.
TEST_F(ControllerParametersDecoderTest, ShowsTheExpanderTimingsWhereSupported) {
    Bytes parameters = paramsReply({});
    // 0 and 0xFFFF are the ends of a two-byte value. Both are shown as they are, so neither is
    // treated as missing, and 65535 shows that the value is read unsigned.
    putLe(parameters, 286, 0, 2);
    putLe(parameters, 288, 0xFFFF, 2);
    setYes(Ctl::ATTR_NAME_EXPANDER_MINIMUM_SPINUP_TIME_SUPPORTED, true);
    Core::AttributeCompositePtr structure = decode(paramsIdentify(1, false), parameters);
    EXPECT_EQ(Lines{valueLine("ATTR_NAME_EXPANDER_MINIMUM_SCAN_DURATION_SECONDS", "0")},
              linesOf(structure, "wExpanderSpinupMinDuration"));
    EXPECT_EQ(Lines{valueLine("ATTR_NAME_EXPANDER_SCAN_TIMEOUT_SECONDS", "65535")},
              linesOf(structure, "wScanDevicesTimeOutPeriod"));

    // The first round leaves the attribute absent, the second writes it as false. The timings are
    // in the reply both times and must stay hidden.
    for (bool set : {false, true}) {
        freshCase(set ? "FALSE" : "absent");
        if (set)
            setYes(Ctl::ATTR_NAME_EXPANDER_MINIMUM_SPINUP_TIME_SUPPORTED, false);
        structure = decode(paramsIdentify(1, false), parameters);
        EXPECT_EQ(Lines{}, linesOf(structure, "wExpanderSpinupMinDuration"));
        EXPECT_EQ(Lines{}, linesOf(structure, "wScanDevicesTimeOutPeriod"));
    }
}

// Always 18 nodes, class by class and state by state; the node value is the
// action's number (DEFAULT and ENABLE 0, DISABLE 1, UNDEFINED 255), never a
// status; bits 6 and 7 are not read.
TEST_F(ControllerParametersDecoderTest, ShowsTheDriveWriteCachePolicyOfEveryClass) {
    const char *classes[] = {"SAS_HDD", "SAS_SSD", "SATA_HDD", "SATA_SSD", "NVME_HDD", "NVME_SSD"};
    const char *states[] = {"CONFIGURED", "UNCONFIGURED", "HBA"};
    const char *actions[] = {"DEFAULT", "ENABLE", "DISABLE", "UNDEFINED"};
    const unsigned values[] = {0, 0, 1, 255};
    // The second row mixes the codes: 0x1B holds 3, 2, 1 from the low bits up and 0x39 holds 1, 2,
    // 3. 0xC0 reads like 0x00 and 0xFF like 0x3F, because the top two bits do not count. In the
    // third row 0x15 is ENABLE and 0x2A DISABLE for all three states.
    const uint8_t patterns[][6] = {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
                                   {0x24, 0xC0, 0x3F, 0xFF, 0x1B, 0x39},
                                   {0x15, 0x15, 0x2A, 0x2A, 0x00, 0x00}};
    for (const auto &pattern : patterns) {
        freshCase("policy");
        Bytes parameters = paramsReply({});
        Lines expected;
        for (size_t c = 0; c < 6; ++c) {
            parameters[280 + c] = pattern[c];
            for (size_t s = 0; s < 3; ++s) {
                // For 0x39 the shifts by 0, 2 and 4 leave 0x39, 0x0E and 0x03, whose low two bits
                // are 1, 2 and 3: ENABLE, DISABLE, UNDEFINED.
                const unsigned code = (pattern[c] >> (2 * s)) & 3;
                // The lines are pushed class by class with the states inside, so class c and state
                // s stand at index 3 * c + s.
                expected.push_back(bitLine(values[code], "ATTR_NAME_DRIVE_WRITE_CACHE_POLICY",
                                           std::string("ATTR_VALUE_DRIVE_WRITE_CACHE_POLICY_") +
                                               classes[c] + "_" + states[s] + "_ACTION_IS_" +
                                               actions[code]));
            }
        }
        Core::AttributeCompositePtr structure = decode(paramsIdentify(1, false), parameters);
        EXPECT_EQ(expected, linesOf(structure, "bDriveWriteCachePolicy"));
    }
    // The edge case written out: 0x24 at 280 gives DEFAULT, ENABLE, DISABLE.
    freshCase("0x24");
    // The expected lines are written by hand here and not computed with the loop's shift, so a
    // mistake shared by loop and decoder would show. The other five bytes are zero and still give
    // their 15 nodes.
    Core::AttributeCompositePtr structure =
        decode(paramsIdentify(1, false), paramsReply({{280, 0x24}}));
    const Lines lines = linesOf(structure, "bDriveWriteCachePolicy");
    ASSERT_EQ(18u, lines.size());
    EXPECT_EQ(bitLine(0, "ATTR_NAME_DRIVE_WRITE_CACHE_POLICY",
                      "ATTR_VALUE_DRIVE_WRITE_CACHE_POLICY_SAS_HDD_UNCONFIGURED_ACTION_IS_ENABLE"),
              lines[1]);
    EXPECT_EQ(bitLine(1, "ATTR_NAME_DRIVE_WRITE_CACHE_POLICY",
                      "ATTR_VALUE_DRIVE_WRITE_CACHE_POLICY_SAS_HDD_HBA_ACTION_IS_DISABLE"),
              lines[2]);
}
