/*
 * Tests the routines that publish a controller's I2C, MCTP and message interface attributes and
 * its reboot status, against a simulated controller. A test puts input attributes on the device,
 * prepares answers to command 0x80, calls a publish routine, then compares the attributes and the
 * commands recorded. Attributes are input as well as output: the support flags that one routine
 * publishes decide which senses another sends, so tests also set them by hand. Rows of a table
 * share one device, so a row has to clear what earlier rows left, count commands from a baseline,
 * or expect the earlier value.
 */
#include "STORAGEMOD/operations/controllerinfotestsupport.h"

#include "schemaport.h"

#include <gtest/gtest.h>

// Inside the bench's namespace: the unity build puts other tests beside
// these.
namespace ControllerInfoTest {

namespace {

// Parameters of command 0x80, which tell the three senses apart. Replies are prepared and sent
// commands counted by them, so they must equal what the publish routines send.
const uint32_t OOB_MESSAGE_INTERFACE = 0x60000;
const uint32_t OOB_I2C_INFO = 0x10000;
const uint32_t OOB_MCTP_INFO = 0x20000;

// The order gives each flag its column in supportRow, so moving an entry changes the meaning of
// every expected row. MCTP get stands before MCTP set, the reverse of the I2C pair.
const char *const OOB_SUPPORT_FLAGS[] = {
    "ATTR_NAME_CONTROLLER_I2C_SET_SUPPORTED",
    "ATTR_NAME_CONTROLLER_I2C_GET_SUPPORTED",
    "ATTR_NAME_CONTROLLER_MCTP_GET_SUPPORTED",
    "ATTR_NAME_CONTROLLER_MCTP_SET_SUPPORTED",
    "ATTR_NAME_CONTROLLER_I2C_ENABLED",
    "ATTR_NAME_CONTROLLER_MCTP_ENABLED",
    "ATTR_NAME_OOB_MESSAGING_INTERFACE_SUPPORTED",
};

// The seven support flags as a row of 0 and 1, in publishing order.
std::string supportRow(const Core::Device &device) {
    // A text that is neither the flag's true nor its false value shows as "?", so a flag that was
    // not published properly cannot pass for a 0.
    std::string row;
    for (const char *name : OOB_SUPPORT_FLAGS)
        row += device.getAttributeAsString(name) == flagValue(name, true)    ? "1"
               : device.getAttributeAsString(name) == flagValue(name, false) ? "0"
                                                                             : "?";
    return row;
}

// Bytes after the head stay zero, so {0x50} also answers with a zero second byte. The copy has no
// bounds check: the head may hold at most 256 bytes.
Bytes oobReply(std::initializer_list<uint8_t> head) {
    Bytes reply(256, 0);
    size_t i = 0;
    for (uint8_t b : head)
        reply[i++] = b;
    return reply;
}

// Joins the reasons with commas in list order and without their common prefix, so one string
// comparison checks content, order and duplicates. A missing list gives "(no list)", which differs
// from the empty string of an empty list.
std::string rebootList(const Core::Device &device) {
    const Core::AttributeValue value = device.getAttribute("ATTR_NAME_CONTROLLER_REBOOT_STATUS");
    const Core::AttributeValueList *items = value.get<Core::AttributeValueList>();
    if (items == nullptr)
        return "(no list)";
    std::string out;
    // Each item must be at least as long as this prefix, or substr throws. The prefix is cut by
    // length and not compared.
    const std::string prefix = "ATTR_VALUE_CONTROLLER_REBOOT_STATUS_";
    for (Core::AttributeValueList::const_iterator it = items->begin(); it != items->end(); ++it)
        out += (out.empty() ? "" : ",") + it->text().substr(prefix.size());
    return out;
}

// Fixture for the tests below. It adds short ways to set the inputs the publish routines read from
// the device, and a count of the senses they send.
class ControllerInfoOOB : public ControllerInfoBench {
protected:
    // Counts the recorded 0x80 commands with exactly this parameter. The record also holds
    // commands of earlier rows, so loops subtract a count taken before the call.
    size_t sentFor(uint32_t parameter) const {
        size_t n = 0;
        for (const Sim::SimBmicCommand &command : ctrl->bmicCommandsFor(0x80))
            n += command.parameter == parameter ? 1 : 0;
        return n;
    }
    void name(const char *model) {
        SchemaTest::setText(*device, "ATTR_NAME_CONTROLLER_NAME", model);
    }
    // Sets a flag to its own true text, since each attribute has its own value names. It cannot
    // clear a flag; removeAttribute or flagValue with false does that.
    void supports(const char *flag) { SchemaTest::setText(*device, flag, flagValue(flag, true)); }
};

} // namespace

// Page E/3 bytes, the page length, the special models and the I2C probe
// against the seven flags and the probes sent.
TEST_F(ControllerInfoOOB, SubcommandSupport) {
    // The flags column follows the order of OOB_SUPPORT_FLAGS; probes is the number of I2C senses
    // the row must cause.
    struct Row {
        const char *name;
        bool pages;
        uint16_t pageLength;
        uint8_t supported, enabled;
        const char *model;
        bool probeAnswers;
        const char *flags;
        size_t probes;
    };
    const char *const SPECIAL = "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E1";
    const char *const PLAIN = "ATTR_VALUE_CONTROLLER_NAME_BELTAK_B1";
    // In 0x0C bits 2 and 3 give the two MCTP flags, and bit 1 of the enabled byte 0x02 gives MCTP
    // enabled: "0011010". If the probe answers, the three I2C flags turn to 1 as well, giving
    // "1111110"; the seventh flag is not touched by the probe. The first row shows that a special
    // model is not probed when the page already reports I2C.
    const Row rows[] = {
        {"everything", true, 5, 0x1F, 0x03, SPECIAL, true, "1111111", 0},
        {"MCTP only, special model, probe answers", true, 5, 0x0C, 0x02, SPECIAL, true, "1111110",
         1},
        {"MCTP only, special model, probe fails", true, 5, 0x0C, 0x02, SPECIAL, false, "0011010",
         1},
        {"no page, plain model", false, 5, 0x1F, 0x03, PLAIN, true, "0000000", 0},
        {"no page, model of the M family", false, 5, 0, 0, "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_M3",
         true, "1100100", 1},
        {"length 1 counts as absent", true, 1, 0x1F, 0x03, PLAIN, true, "0000000", 0},
        {"length 2: the enabled byte is not there", true, 2, 0x1F, 0x03, PLAIN, true, "1111001", 0},
        {"length 3 holds it", true, 3, 0x1F, 0x03, PLAIN, true, "1111111", 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        name(row.model);
        const size_t before = sentFor(OOB_I2C_INFO);
        // The row before the failing one prepared a good reply for the same parameter, so the
        // expected "0011010" also needs the queued check condition to be what the probe receives.
        if (row.probeAnswers)
            ctrl->setBmicReply(0x80, OOB_I2C_INFO, 0, oobReply({0x50, 0x02}));
        else
            ctrl->queueBmicAnswer(0x80, Sim::SimBmicAnswer::checkCondition(5, 0x20, 0));
        // The page length counts from data[0]: the supported byte at index 1 needs a length of at
        // least 2, the enabled byte at index 2 at least 3. This is why lengths 1, 2 and 3 give
        // three different results.
        Bytes data(6, 0);
        data[1] = row.supported;
        data[2] = row.enabled;
        Bytes pages = pagesOf({{0xE, 0x3, data}});
        // The entry's own length, whatever data follows it.
        Sim::Bmic::putLe(pages, 6, row.pageLength, 2);
        Info::publishOOBSubcommandSupport(*device, Bytes(1024, 0), pages, row.pages);
        EXPECT_EQ(row.flags, supportRow(*device));
        // The difference matters because earlier rows have already sent probes.
        EXPECT_EQ(row.probes, sentFor(OOB_I2C_INFO) - before);
    }
}

// The message interface's two halves, with the removals first.
TEST_F(ControllerInfoOOB, MessageInterface) {
    // Bytes 0 to 2 of the reply describe the active interface and bytes 4 to 6 the pending one.
    // Only the attributes listed in expected are checked.
    struct Row {
        const char *name;
        Bytes reply;
        std::map<std::string, std::string> expected;
    };
    const std::string A = "(absent)";
    // The order of the rows matters. Row 1 publishes pending address 0x50, which is 80; row 2 has
    // 0x33 in that byte but an unknown interface, so the 80 must remain. Row 3 in turn relies on
    // the UNKNOWN that row 2 published. In row 1 the active clock and address bytes are not zero,
    // yet both attributes must be absent because 0xFF means disabled. Clock byte 0x0B splits into
    // code 3, 400 kHz, and bit 3, stretching; 0x06 is code 6 without stretching.
    const Row rows[] = {
        {"disabled active, MCTP pending",
         oobReply({0xFF, 0x0B, 0x11, 0, 0x02, 0x16, 0x50}),
         {{"ATTR_NAME_OOB_ACTIVE_MESSAGING_INTERFACE",
           "ATTR_VALUE_OOB_ACTIVE_MESSAGING_INTERFACE_DISABLE"},
          {"ATTR_NAME_OOB_I2C_ACTIVE_PBSI_CLOCK_SPEED", A},
          {"ATTR_NAME_OOB_I2C_ACTIVE_SLAVE_ADDRESS", A},
          {"ATTR_NAME_OOB_PENDING_MESSAGING_INTERFACE",
           "ATTR_VALUE_OOB_PENDING_MESSAGING_INTERFACE_MCTP"},
          {"ATTR_NAME_OOB_I2C_PENDING_MCTP_SMBUS_DEVICE_TYPE",
           "ATTR_VALUE_OOB_I2C_PENDING_MCTP_SMBUS_DEVICE_TYPE_ARP"},
          {"ATTR_NAME_OOB_I2C_PENDING_MCTP_VDM_DISCOVERY_NOTIFY",
           "ATTR_VALUE_OOB_I2C_PENDING_MCTP_VDM_DISCOVERY_NOTIFY_TRUE"},
          {"ATTR_NAME_OOB_I2C_PENDING_MCTP_USE_STATIC_EIDS",
           "ATTR_VALUE_OOB_I2C_PENDING_MCTP_USE_STATIC_EIDS_FALSE"},
          {"ATTR_NAME_OOB_I2C_PENDING_MCTP_SMBUS_CHANNEL_ENABLED",
           "ATTR_VALUE_OOB_I2C_PENDING_MCTP_SMBUS_CHANNEL_ENABLED_FALSE"},
          {"ATTR_NAME_OOB_I2C_PENDING_SLAVE_ADDRESS", "80"}}},
        {"PBSI active at 400 kHz with stretching, unknown pending",
         oobReply({0x01, 0x0B, 0x00, 0, 0x00, 0x00, 0x33}),
         {{"ATTR_NAME_OOB_ACTIVE_MESSAGING_INTERFACE",
           "ATTR_VALUE_OOB_ACTIVE_MESSAGING_INTERFACE_PBSI"},
          {"ATTR_NAME_OOB_I2C_ACTIVE_PBSI_CLOCK_SPEED",
           "ATTR_VALUE_OOB_I2C_ACTIVE_PBSI_CLOCK_SPEED_400KHZ"},
          {"ATTR_NAME_OOB_I2C_ACTIVE_PBSI_CLOCK_STRETCHING",
           "ATTR_VALUE_OOB_I2C_ACTIVE_PBSI_CLOCK_STRETCHING_TRUE"},
          {"ATTR_NAME_OOB_I2C_ACTIVE_SLAVE_ADDRESS", "0"},
          {"ATTR_NAME_OOB_PENDING_MESSAGING_INTERFACE",
           "ATTR_VALUE_OOB_PENDING_MESSAGING_INTERFACE_UNKNOWN"},
          {"ATTR_NAME_OOB_I2C_PENDING_SLAVE_ADDRESS", "80"}}},
        {"PBSI clock code 6 is unknown; code 3 has no name and keeps the earlier interface",
         oobReply({0x01, 0x06, 0x00, 0, 0x03, 0x00, 0x00}),
         {{"ATTR_NAME_OOB_I2C_ACTIVE_PBSI_CLOCK_SPEED",
           "ATTR_VALUE_OOB_I2C_ACTIVE_PBSI_CLOCK_SPEED_UNKNOWN"},
          {"ATTR_NAME_OOB_I2C_ACTIVE_PBSI_CLOCK_STRETCHING",
           "ATTR_VALUE_OOB_I2C_ACTIVE_PBSI_CLOCK_STRETCHING_FALSE"},
          {"ATTR_NAME_OOB_PENDING_MESSAGING_INTERFACE",
           "ATTR_VALUE_OOB_PENDING_MESSAGING_INTERFACE_UNKNOWN"}}},
    };
    // A plain model without I2C or MCTP flags, so the routine has only the message interface to
    // sense.
    name("ATTR_VALUE_CONTROLLER_NAME_BELTAK_B1");
    supports("ATTR_NAME_OOB_MESSAGING_INTERFACE_SUPPORTED");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Planted anew for each row, so that its absence afterwards proves a removal and not just
        // that nothing was ever published.
        SchemaTest::setText(*device, "ATTR_NAME_OOB_I2C_PENDING_MCTP_SMBUS_DEVICE_TYPE", "stale");
        ctrl->setBmicReply(0x80, OOB_MESSAGE_INTERFACE, 0, row.reply);
        Info::publishOOBInterfaceInfo(*device);
        for (const auto &pair : row.expected)
            EXPECT_EQ(pair.second, valueOf(*device, pair.first.c_str())) << pair.first;
        // Byte 4 is the pending interface code and 2 is MCTP. For other codes the MCTP details
        // must go, even for code 3, which leaves the interface name itself unchanged.
        if (row.reply[4] != 2) {
            EXPECT_EQ(A, valueOf(*device, "ATTR_NAME_OOB_I2C_PENDING_MCTP_SMBUS_DEVICE_TYPE"));
        }
    }
}

// The I2C and MCTP senses by their flags; a clock code without a name keeps
// the earlier speed.
TEST_F(ControllerInfoOOB, I2CAndMCTPInformation) {
    name("ATTR_VALUE_CONTROLLER_NAME_BELTAK_B1");
    supports("ATTR_NAME_CONTROLLER_I2C_GET_SUPPORTED");
    supports("ATTR_NAME_CONTROLLER_I2C_ENABLED");
    supports("ATTR_NAME_CONTROLLER_MCTP_GET_SUPPORTED");
    // Address 0x50 is published in decimal as 80. 0x0A splits into clock code 2, 100 kHz, and bit
    // 3, stretching enabled.
    ctrl->setBmicReply(0x80, OOB_I2C_INFO, 0, oobReply({0x50, 0x0A}));
    // Prepared although the first call must not ask for it, so a sense sent by mistake would
    // publish EID 9 and be noticed.
    ctrl->setBmicReply(0x80, OOB_MCTP_INFO, 0, oobReply({9, 3, 0, 1}));
    Info::publishOOBInterfaceInfo(*device);
    EXPECT_EQ("ATTR_VALUE_CONTROLLER_I2C_CLOCK_SPEED_100KHZ",
              valueOf(*device, "ATTR_NAME_CONTROLLER_I2C_CLOCK_SPEED"));
    EXPECT_EQ("80", valueOf(*device, "ATTR_NAME_CONTROLLER_I2C_ADDRESS"));
    EXPECT_EQ("ATTR_VALUE_CONTROLLER_I2C_CLOCK_STRETCHING_ENABLED",
              valueOf(*device, "ATTR_NAME_CONTROLLER_I2C_CLOCK_STRETCHING"));
    // MCTP get without MCTP enabled: no sense.
    EXPECT_EQ(0u, sentFor(OOB_MCTP_INFO));
    EXPECT_EQ(0u, sentFor(OOB_MESSAGE_INTERFACE));
    EXPECT_EQ("(absent)", valueOf(*device, "ATTR_NAME_CONTROLLER_MCTP_EID"));

    supports("ATTR_NAME_CONTROLLER_MCTP_ENABLED");
    // Clock code 6 has no name here, so the speed stays at 100 kHz. The address changing to 0
    // proves that this second reply was really read.
    ctrl->setBmicReply(0x80, OOB_I2C_INFO, 0, oobReply({0x00, 0x06}));
    Info::publishOOBInterfaceInfo(*device);
    EXPECT_EQ("ATTR_VALUE_CONTROLLER_I2C_CLOCK_SPEED_100KHZ",
              valueOf(*device, "ATTR_NAME_CONTROLLER_I2C_CLOCK_SPEED"));
    EXPECT_EQ("0", valueOf(*device, "ATTR_NAME_CONTROLLER_I2C_ADDRESS"));
    EXPECT_EQ("9", valueOf(*device, "ATTR_NAME_CONTROLLER_MCTP_EID"));
    EXPECT_EQ("3", valueOf(*device, "ATTR_NAME_CONTROLLER_MCTP_BUS"));
    EXPECT_EQ("0", valueOf(*device, "ATTR_NAME_CONTROLLER_MCTP_DEVICE"));
    EXPECT_EQ("1", valueOf(*device, "ATTR_NAME_CONTROLLER_MCTP_FUNCTION"));
}

// After the first failed sense nothing more is sent in that call, and what
// the failed group published before stays.
TEST_F(ControllerInfoOOB, NothingAfterAFailedSense) {
    name("ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E1");
    for (const char *flag : OOB_SUPPORT_FLAGS)
        supports(flag);
    SchemaTest::setText(*device, "ATTR_NAME_OOB_ACTIVE_MESSAGING_INTERFACE", "earlier");
    // Good replies stand ready for the other senses, so if the routine went on after the failure,
    // their attributes would appear.
    ctrl->setBmicReply(0x80, OOB_I2C_INFO, 0, oobReply({0x50, 0x02}));
    ctrl->setBmicReply(0x80, OOB_MCTP_INFO, 0, oobReply({9}));
    // Queued for command 0x80 without a parameter, so it meets whichever sense is sent first.
    ctrl->queueBmicAnswer(0x80, Sim::SimBmicAnswer::checkCondition(5, 0x20, 0));
    Info::publishOOBInterfaceInfo(*device);
    EXPECT_EQ(1u, ctrl->bmicCommandsFor(0x80).size());
    EXPECT_EQ("earlier", valueOf(*device, "ATTR_NAME_OOB_ACTIVE_MESSAGING_INTERFACE"));
    EXPECT_EQ("(absent)", valueOf(*device, "ATTR_NAME_CONTROLLER_I2C_ADDRESS"));
    EXPECT_EQ("(absent)", valueOf(*device, "ATTR_NAME_CONTROLLER_MCTP_EID"));
}

// Without any flag only the special models send the I2C sense.
TEST_F(ControllerInfoOOB, SpecialModelsAloneSendTheI2CSense) {
    for (const char *model :
         {"ATTR_VALUE_CONTROLLER_NAME_BELTAK_B1", "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E2"}) {
        SCOPED_TRACE(model);
        name(model);
        ctrl->setBmicReply(0x80, OOB_I2C_INFO, 0, oobReply({0x50}));
        // Counts 0x80 commands with any parameter, so an unexpected MCTP or message interface
        // sense would also break the expectation.
        const size_t before = ctrl->bmicCommandsFor(0x80).size();
        Info::publishOOBInterfaceInfo(*device);
        // Searching for the name part works only for the two models in this loop; it is not the
        // rule by which models count as special.
        EXPECT_EQ(std::string(model).find("KARBISTO") != std::string::npos ? 1u : 0u,
                  ctrl->bmicCommandsFor(0x80).size() - before);
    }
}

// --- reboot status -------------------------------------------------------------

TEST_F(ControllerInfoOOB, RebootReasonsSupport) {
    struct Row {
        const char *name;
        bool pages;
        uint16_t pageLength;
        uint8_t flags;
        bool supported;
    };
    // 0xFD has every bit set except bit 1, so no other bit may turn the flag on. The last two rows
    // set bit 1 but make the page unusable, and the result must be an explicit false, not an
    // absent attribute.
    const Row rows[] = {
        {"bit 1", true, 4, 0x02, true},
        {"other bits", true, 4, 0xFD, false},
        {"length 0", true, 0, 0x02, false},
        {"pages not available", false, 4, 0x02, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Bytes pages = pagesOf({{0xE, 0x4, {row.flags, 0, 0, 0}}});
        // Overwrites the length in the page entry while the four data bytes stay, so length 0 is
        // tested with the bit still present behind it.
        Sim::Bmic::putLe(pages, 6, row.pageLength, 2);
        Info::publishRebootReasonsSupport(*device, Bytes(1024, 0), pages, row.pages);
        EXPECT_EQ(flagValue("ATTR_NAME_CONTROLLER_SUPPORTS_REBOOT_REASONS", row.supported),
                  valueOf(*device, "ATTR_NAME_CONTROLLER_SUPPORTS_REBOOT_REASONS"));
    }
}

// The reason list in its ten places, UNKNOWN against NOT_REQUIRED, and the
// cold flag.
TEST_F(ControllerInfoOOB, RebootRequiredStatus) {
    // The inputs are the reason bits, which count only with support, attributes already on the
    // device, and the message interface reply.
    struct Row {
        const char *name;
        bool support;
        uint32_t reasons;
        const char *powerWarning;
        bool backplane, portChanged, runtimeChangeFalse;
        Bytes messageInterface; // empty: the interface is not supported
        const char *list;
        bool cold;
    };
    // 0x80000041 has bits 0 and 6 for two reasons and bit 31 for the cold flag, which adds no
    // reason itself: alone it gives REQUIRED_UNKNOWN. 0x7F gives seven reasons, and the port mode
    // change, which comes from attributes, stands fourth. A COLD warning sets the cold flag
    // without bit 31. A specific warning replaces the plain power mode of bit 2, but NOT_REQUIRED
    // does not cancel it. For the interface, bytes 0 to 2 are compared with 4 to 6, so 0xAA
    // against 0x55 in bytes 3 and 7 does not count.
    const Row rows[] = {
        {"no support, no input",
         false,
         0xFFFFFFFF,
         nullptr,
         false,
         false,
         false,
         {},
         "NOT_REQUIRED",
         false},
        {"cold alone",
         true,
         0x80000000,
         nullptr,
         false,
         false,
         false,
         {},
         "REQUIRED_UNKNOWN",
         true},
        {"bits 0, 6, 31",
         true,
         0x80000041,
         nullptr,
         false,
         false,
         false,
         {},
         "REQUIRED_FW_UPDATE,REQUIRED_PCIE_RELAXED_ORDERING",
         true},
        {"every place",
         true,
         0x7F,
         nullptr,
         true,
         true,
         true,
         {},
         "REQUIRED_FW_UPDATE,REQUIRED_CPLD_UPDATE,REQUIRED_POWER_MODE,REQUIRED_PORT_MODE_CHANGE,"
         "REQUIRED_BACKPLANE_DISCOVERY_PROTOCOL,REQUIRED_OOB_MESSAGING_CHANGE,"
         "REQUIRED_UNLOCKED_SED_WITH_RIS,REQUIRED_PCIE_RELAXED_ORDERING",
         false},
        {"performance replaces power mode",
         true,
         0x4,
         "ATTR_VALUE_POWER_MODE_WARNING_REBOOT_COLD_REQUIRED_PERFORMANCE",
         false,
         false,
         false,
         {},
         "REQUIRED_POWER_MODE_PERFORMANCE",
         true},
        {"power savings",
         false,
         0,
         "ATTR_VALUE_POWER_MODE_WARNING_REBOOT_REQUIRED_POWER_SAVINGS",
         false,
         false,
         false,
         {},
         "REQUIRED_POWER_MODE_SAVINGS",
         false},
        {"a warning without reason",
         false,
         0,
         "ATTR_VALUE_POWER_MODE_WARNING_REBOOT_REQUIRED_NO_REASON",
         false,
         false,
         false,
         {},
         "REQUIRED_POWER_MODE",
         false},
        {"not required keeps bit 2",
         true,
         0x4,
         "ATTR_VALUE_POWER_MODE_WARNING_REBOOT_NOT_REQUIRED",
         false,
         false,
         false,
         {},
         "REQUIRED_POWER_MODE",
         false},
        {"cold without reason",
         false,
         0,
         "ATTR_VALUE_POWER_MODE_WARNING_REBOOT_COLD_REQUIRED_NO_REASON",
         false,
         false,
         false,
         {},
         "REQUIRED_POWER_MODE",
         true},
        {"backplane from both sources once",
         true,
         0x8,
         nullptr,
         true,
         false,
         false,
         {},
         "REQUIRED_BACKPLANE_DISCOVERY_PROTOCOL",
         false},
        {"port mode needs the runtime change to be unsupported",
         false,
         0,
         nullptr,
         false,
         true,
         false,
         {},
         "NOT_REQUIRED",
         false},
        {"equal settings, different reserved bytes", false, 0, nullptr, false, false, false,
         oobReply({1, 2, 3, 0xAA, 1, 2, 3, 0x55}), "NOT_REQUIRED", false},
        {"a pending interface differs", false, 0, nullptr, false, false, false,
         oobReply({1, 2, 3, 0, 2, 2, 3, 0}), "REQUIRED_OOB_MESSAGING_CHANGE", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // These attributes feed the reason list and would otherwise carry over from the row
        // before. The support flag needs no removal because every row writes it.
        for (const char *name :
             {"ATTR_NAME_POWER_MODE_WARNING_REBOOT", "ATTR_NAME_OOB_MESSAGING_INTERFACE_SUPPORTED",
              "ATTR_NAME_REBOOT_REQUIRED_FOR_BACKPLANE_DISCOVERY_PROTOCOL",
              "ATTR_NAME_CONNECTOR_MODE_RUNTIME_CHANGE_SUPPORTED"})
            device->removeAttribute(name);
        SchemaTest::setText(*device, "ATTR_NAME_CONTROLLER_SUPPORTS_REBOOT_REASONS",
                            flagValue("ATTR_NAME_CONTROLLER_SUPPORTS_REBOOT_REASONS", row.support));
        if (row.powerWarning != nullptr)
            SchemaTest::setText(*device, "ATTR_NAME_POWER_MODE_WARNING_REBOOT", row.powerWarning);
        if (row.backplane)
            supports("ATTR_NAME_REBOOT_REQUIRED_FOR_BACKPLANE_DISCOVERY_PROTOCOL");
        // The value must be an explicit false: with the attribute absent, a changed port mode
        // gives no reason, as the port mode row with NOT_REQUIRED shows.
        if (row.runtimeChangeFalse)
            SchemaTest::setText(
                *device, "ATTR_NAME_CONNECTOR_MODE_RUNTIME_CHANGE_SUPPORTED",
                flagValue("ATTR_NAME_CONNECTOR_MODE_RUNTIME_CHANGE_SUPPORTED", false));
        if (row.portChanged)
            SchemaTest::setText(*device, "ATTR_NAME_PORT_MODE_CHANGED",
                                "ATTR_VALUE_PORT_MODE_CHANGED_TRUE");
        else
            device->removeAttribute("ATTR_NAME_PORT_MODE_CHANGED");
        if (!row.messageInterface.empty()) {
            supports("ATTR_NAME_OOB_MESSAGING_INTERFACE_SUPPORTED");
            ctrl->setBmicReply(0x80, OOB_MESSAGE_INTERFACE, 0, row.messageInterface);
        }
        Bytes identify(1024, 0);
        // The reasons lie little-endian in bytes 527 to 530: 0x80000041 is stored as 41 00 00 80,
        // so bit 31 is the top bit of byte 530.
        Sim::Bmic::putLe(identify, 527, row.reasons, 4);
        Info::publishRebootRequiredStatus(*device, identify);
        EXPECT_EQ(row.list, rebootList(*device));
        EXPECT_EQ(flagValue("ATTR_NAME_CONTROLLER_COLD_REBOOT_REQUIRED", row.cold),
                  valueOf(*device, "ATTR_NAME_CONTROLLER_COLD_REBOOT_REQUIRED"));
    }
}

// A failed message-interface sense leaves bit 4 alone to decide.
TEST_F(ControllerInfoOOB, RebootStatusWithAFailedSense) {
    supports("ATTR_NAME_OOB_MESSAGING_INTERFACE_SUPPORTED");
    ctrl->queueBmicAnswer(0x80, Sim::SimBmicAnswer::checkCondition(5, 0x20, 0));
    // With all identify bytes zero, bit 4 is clear, so a failed sense taken for a difference would
    // show up as a reason.
    Info::publishRebootRequiredStatus(*device, Bytes(1024, 0));
    EXPECT_EQ("NOT_REQUIRED", rebootList(*device));
    // Shows that the sense was sent, so NOT_REQUIRED does not come from skipping it, and that it
    // was not repeated after the failure.
    EXPECT_EQ(1u, ctrl->bmicCommandsFor(0x80).size());
}

} // namespace ControllerInfoTest
