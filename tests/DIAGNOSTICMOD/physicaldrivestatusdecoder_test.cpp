/*
 * Runs decodePhysicalDriveStatus against a simulated controller that answers with hand-made
 * 3072-byte replies, and compares the resulting tree as lines of text. driveReply() plants values
 * at chosen offsets; the fixture's decode() creates a drive, installs the reply, runs the decoder
 * and hands back the structure node; linesOf() then lists the annotations of one member. The reply
 * has to be installed before the decoder runs, since the decoder sends the command itself. Most
 * cases are table rows, each decoded on a new drive, so no row sees the tree of another.
 */
#include "readdevicediagnosticinfo.h"

#include "schemaphysicaldrive.h"

#include "DIAGNOSTICMOD/statusdecodertestsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace {

using namespace StatusDecoderTest;

// Used both to install replies and to look up the recorded commands, so the two can't drift apart.
const uint8_t DRIVE_SENSE_OPCODE = 0x15;
// The leading space separates this from the bit number that deviceFlag() puts in front of it.
const std::string DEVICE_FLAG = " ATTR_NAME_DEVICE_FLAG=ATTR_VALUE_DEVICE_FLAG_";

// Adds to the bench a way to decode one reply on a fresh drive. Replies go to the bench's ctrl
// whichever owner is passed, so another owner has to lead to the same simulated controller for its
// drives to get an answer.
class PhysicalDriveStatusDecoderTest : public StatusDecoderBench {
protected:
    // The structure node the decoder made for a new drive of controller (the
    // bench's when null) answering reply.
    Core::AttributeCompositePtr decode(const Bytes &reply,
                                       const Common::shared_ptr<Schema::ArrayController> &owner =
                                           Common::shared_ptr<Schema::ArrayController>()) {
        // A drive of its own each time: a tree takes no second device of
        // the same identity.
        const uint16_t number = uint16_t(8 + drivesMade++);
        // One number serves as the drive's name suffix, its device number and the number given to
        // the decoder, so the three agree. The first drive of a test is "d8" with number 8.
        Common::shared_ptr<Schema::PhysicalDrive> drive(
            new Schema::PhysicalDrive("d" + std::to_string(number), number, 0));
        (owner.isNull() ? controllerDevice : owner)->AddDevice(drive);
        ctrl->setBmicReply(DRIVE_SENSE_OPCODE, reply);
        Core::AttributeCompositePtr node = diagnosticNode();
        operation.decodePhysicalDriveStatus(*drive, node, number, drive);
        // Relies on the decode having left a single structure; tests that expect an error record
        // call the decoder directly and not through here.
        return onlyStructure(node);
    }

    // Counts across all owners within a test. GoogleTest builds a new fixture for each test, so
    // numbering starts again at 8 every time.
    unsigned drivesMade = 0;
};

// Builds a reply that is zero except where told. Entries of bytes are {offset, value} and are cut
// to 8 bits; entries of fields are {offset, {value, width in bytes}} and are stored low byte
// first, so {194, {300, 2}} writes 0x2C at 194 and 0x01 at 195.
Bytes driveReply(const std::vector<std::pair<size_t, uint64_t>> &bytes,
                 const std::vector<std::pair<size_t, std::pair<uint64_t, size_t>>> &fields = {}) {
    // The length matches the transfer length the command is expected to ask for. Offsets must stay
    // below it, as indexing the vector does no bounds check.
    Bytes reply(3072, 0);
    for (const auto &byte : bytes)
        reply[byte.first] = uint8_t(byte.second);
    // Written after the single bytes, so a field wins where the two overlap.
    for (const auto &field : fields)
        putLe(reply, field.first, field.second.first, field.second.second);
    return reply;
}

// Gives the line expected for one device flag bit; without a status the line ends after the value.
// For bit 3 with "CRITICAL" it starts with "bit u8:3 ATTR_NAME_DEVICE_FLAG=" and ends with "
// !ATTR_VALUE_STATUS_CRITICAL". The several flag bytes and the extra flag word share this
// attribute name, so only the member tells them apart.
std::string deviceFlag(int bit, const std::string &value, const char *status = nullptr) {
    return "bit u8:" + std::to_string(bit) + DEVICE_FLAG + value +
           (status != nullptr ? std::string(" !ATTR_VALUE_STATUS_") + status : "");
}

} // namespace

// Device number 0x0102: its low byte in the parameter's top byte, its high
// byte in the second index byte; a failure leaves only its record.
TEST_F(PhysicalDriveStatusDecoderTest, CommandEncodingAndFailures) {
    // The two bytes of the number differ, so exchanging them in the command would be noticed.
    Common::shared_ptr<Schema::PhysicalDrive> drive(new Schema::PhysicalDrive("d", 0x0102, 0));
    controllerDevice->AddDevice(drive);
    ctrl->setBmicReply(DRIVE_SENSE_OPCODE, Bytes(3072, 0));
    Core::AttributeCompositePtr node = diagnosticNode();
    operation.decodePhysicalDriveStatus(*drive, node, 0x0102, drive);
    EXPECT_EQ((std::vector<std::string>{"PHYSICAL_DRIVE_STATUS dump"}), structuresUnder(node));
    std::vector<Sim::SimBmicCommand> sent = ctrl->bmicCommandsFor(DRIVE_SENSE_OPCODE);
    ASSERT_EQ(1u, sent.size());
    // The low byte 0x02 shifted left by 24 gives 0x02000000, and the high byte 0x01 shifted left
    // by 8 gives 0x0100.
    EXPECT_EQ(0x02000000u, sent[0].parameter);
    EXPECT_EQ(0x0100u, sent[0].driveIndex);
    EXPECT_EQ(3072u, sent[0].transferLength);

    // The first answer is a command that completed with sense data, the second a failure below the
    // command level. The first is to be recorded with command, SCSI and sense fields, the second
    // with just the low-level status.
    const Sim::SimBmicAnswer answers[] = {Sim::SimBmicAnswer::checkCondition(5, 0x24, 0),
                                          Sim::SimBmicAnswer::failure(EIO)};
    const char *const expected[] = {
        "PHYSICAL_DRIVE_STATUS error wCommandStatus bScsiStatus bSenseKey bASC bASCQ",
        "PHYSICAL_DRIVE_STATUS error i32LowLevelStatus"};
    for (size_t i = 0; i < 2; ++i) {
        // The queued answer has to win over the all-zero reply installed above, which would
        // otherwise decode as a normal dump.
        ctrl->queueBmicAnswer(DRIVE_SENSE_OPCODE, answers[i]);
        // A new node for each answer, so the comparison sees this failure's record alone and no
        // dump from the earlier call.
        Core::AttributeCompositePtr failed = diagnosticNode();
        operation.decodePhysicalDriveStatus(*drive, failed, 0x0102, drive);
        EXPECT_EQ((std::vector<std::string>{expected[i]}), structuresUnder(failed));
    }
}

// Stamping, last failure and the four device flag bytes with their
// conditions.
TEST_F(PhysicalDriveStatusDecoderTest, StampingFailureAndDeviceFlags) {
    // A line starting with "=" explains the member's whole value; lines for single bits start with
    // "bit" instead.
    const std::string stamped = "= ATTR_NAME_STAMPED=ATTR_VALUE_STAMPED_";
    const std::string failure = "= ATTR_NAME_LAST_FAILURE_REASON=ATTR_VALUE_LAST_FAILURE_REASON_";
    // Each row sets a few reply bytes and lists every line expected under one member, so an
    // unexpected extra annotation fails too. An empty list means the member must carry no
    // annotation.
    struct Row {
        const char *what;
        std::vector<std::pair<size_t, uint64_t>> bytes;
        const char *member;
        std::vector<std::string> expected;
    };
    // Any non-zero stamp byte counts as stamped, and failure codes without a name of their own,
    // such as 44 or 132, read as UNKNOWN. In bMoreDeviceFlags bit 0 is explained set or clear.
    // When it is clear, bits 1 to 3 are silent, as 0x0E shows; when it is set, bit 2 is also
    // explained both ways: 0x01 gives DISABLED and 0x05 ENABLED. The connector line of bit 4 needs
    // a device in byte 103: bit 0 or bit 1 there is enough.
    const Row rows[] = {
        {"unstamped", {}, "bDriveStamped", {stamped + "NO !ATTR_VALUE_STATUS_WARNING"}},
        {"stamped 1", {{101, 1}}, "bDriveStamped", {stamped + "YES"}},
        {"stamped 0x80", {{101, 0x80}}, "bDriveStamped", {stamped + "YES"}},
        {"no failure", {}, "bLastFailureReason", {failure + "NO_FAILURE"}},
        {"failure 44", {{102, 44}}, "bLastFailureReason", {failure + "UNKNOWN"}},
        {"failure 132", {{102, 132}}, "bLastFailureReason", {failure + "UNKNOWN"}},
        {"failure 131", {{102, 131}}, "bLastFailureReason", {failure + "OFFLINE_ERASE_COMPLETE"}},
        {"device flags 0", {}, "bDeviceFlags", {}},
        {"device flags 0xFF",
         {{103, 0xFF}},
         "bDeviceFlags",
         {deviceFlag(0, "DISK_DRIVE_PRESENT"), deviceFlag(1, "NON_DISK_DEVICE_PRESENT"),
          deviceFlag(2, "WIDE_SCSI_TRANSFERS_ENABLED"),
          deviceFlag(3, "SYNCHRONOUS_TRANSFERS_ENABLED"), deviceFlag(4, "NARROW_TRANSFERS_ENABLED"),
          deviceFlag(5, "WIDE_SCSI_DOWN_SHIFTED_TO_NARROW_SCSI", "WARNING"),
          deviceFlag(6, "ULTRA_SCSI_TRANSFERS_ENABLED"),
          deviceFlag(7, "ULTRA2_SCSI_TRANSFERS_ENABLED")}},
        {"more 0",
         {},
         "bMoreDeviceFlags",
         {deviceFlag(0, "SMART_PREDICTIVE_FAILURE_NOT_SUPPORTED")}},
        {"more 0x0E: bits 1-3 need bit 0",
         {{104, 0x0E}},
         "bMoreDeviceFlags",
         {deviceFlag(0, "SMART_PREDICTIVE_FAILURE_NOT_SUPPORTED")}},
        {"more 0x01",
         {{104, 0x01}},
         "bMoreDeviceFlags",
         {deviceFlag(0, "SMART_PREDICTIVE_FAILURE_SUPPORTED"),
          deviceFlag(2, "SMART_PREDICTIVE_FAILURE_DISABLED", "INFORMATIONAL")}},
        {"more 0x05 on a present drive",
         {{104, 0x05}, {103, 0x01}},
         "bMoreDeviceFlags",
         {deviceFlag(0, "SMART_PREDICTIVE_FAILURE_SUPPORTED"),
          deviceFlag(2, "SMART_PREDICTIVE_FAILURE_ENABLED"),
          deviceFlag(4, "DEVICE_ATTACHED_TO_INTERNAL_CONNECTOR")}},
        {"more 0x10 without a device",
         {{104, 0x10}},
         "bMoreDeviceFlags",
         {deviceFlag(0, "SMART_PREDICTIVE_FAILURE_NOT_SUPPORTED")}},
        {"more 0xFB on a non-disk device",
         {{104, 0xFB}, {103, 0x02}},
         "bMoreDeviceFlags",
         {deviceFlag(0, "SMART_PREDICTIVE_FAILURE_SUPPORTED"),
          deviceFlag(1, "MNP_SINCE_FACTORY_RECORDS_SMART_PREDICTIVE_FAILURES", "WARNING"),
          deviceFlag(2, "SMART_PREDICTIVE_FAILURE_DISABLED", "INFORMATIONAL"),
          deviceFlag(3, "MNP_SINCE_POWER_RECORDS_SMART_PREDICTIVE_FAILURES", "WARNING"),
          deviceFlag(4, "DEVICE_ATTACHED_TO_EXTERNAL_CONNECTOR"),
          deviceFlag(5, "CONFIGURED_DATA_DRIVE"), deviceFlag(6, "CONFIGURED_SPARE_DRIVE"),
          deviceFlag(7, "WRITE_CACHE_ENABLED_IN_SAVED_MODE_PAGE", "INFORMATIONAL")}},
        {"yet more 0", {}, "bYetMoreDeviceFlags", {}},
        {"yet more 0x04",
         {{106, 0x04}},
         "bYetMoreDeviceFlags",
         {deviceFlag(0, "ST_CLOCKING_MODE"), deviceFlag(2, "SUPPORTS_DT_AND_ST_CLOCKING")}},
        {"yet more 0x01",
         {{106, 0x01}},
         "bYetMoreDeviceFlags",
         {deviceFlag(0, "DT_CLOCKING_MODE")}},
        {"yet more 0xE5",
         {{106, 0xE5}},
         "bYetMoreDeviceFlags",
         {deviceFlag(0, "DT_CLOCKING_MODE"), deviceFlag(2, "SUPPORTS_DT_AND_ST_CLOCKING"),
          deviceFlag(5, "DOES_NOT_SUPPORT_REDUNDANT_CONTROLLERS", "WARNING"),
          deviceFlag(6, "WRITE_CACHE_ENABLED_IN_CURRENT_MODE_PAGE", "WARNING"),
          deviceFlag(7, "DRIVE_WRITE_CACHE_SETTING_IS_CHANGEABLE")}},
        {"even more 0x20", {{107, 0x20}}, "bEvenMoreDeviceFlags", {}},
        {"even more 0xFF",
         {{107, 0xFF}},
         "bEvenMoreDeviceFlags",
         {deviceFlag(0, "QAS_IS_SUPPORTED"), deviceFlag(1, "QAS_IS_ENABLED"),
          deviceFlag(2, "SUPPORTS_SCSI_ARBITRATION_FAIRNESS"),
          deviceFlag(3, "SMART_REPORTS_OVERHEAT", "CRITICAL"),
          deviceFlag(4, "PHY_TO_PHY_MAP_IS_SUPPORTED"), deviceFlag(6, "NCQ_CAPABLE"),
          deviceFlag(7, "NCQ_ENABLED")}},
    };
    // In bYetMoreDeviceFlags a clear bit 0 is explained only if bit 2 is set: 0x04 gives
    // ST_CLOCKING_MODE, 0 gives nothing. In bEvenMoreDeviceFlags bit 5 has no meaning, so 0x20
    // gives no line and 0xFF gives seven.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.expected, linesOf(decode(driveReply(row.bytes)), row.member));
    }
}

// Speed to the nearest 100 (a remainder of 50 up, the sum modulo 2^32),
// the interface refined by speed, flags and block size.
TEST_F(PhysicalDriveStatusDecoderTest, RotationalSpeedAndInterface) {
    // Adding 50 and dividing by 100 without remainder gives 72 for 7199 and 150 for 15049. For
    // 0xFFFFFFFF the 32-bit sum wraps to 49, which yields 0 and not a huge speed.
    const std::pair<uint32_t, const char *> speeds[] = {{7199, "u32:7200"}, {15049, "u32:15000"},
                                                        {50, "u32:100"},    {49, "u32:0"},
                                                        {1, "u32:0"},       {0xFFFFFFFFu, "u32:0"}};
    for (const auto &speed : speeds) {
        SCOPED_TRACE(speed.first);
        EXPECT_EQ(
            (std::vector<std::string>{std::string("= ATTR_NAME_ROTATIONAL_SPEED=") + speed.second}),
            linesOf(decode(driveReply({}, {{116, {speed.first, 4}}})), "dwRPM"));
    }
    // The type alone does not settle the interface, so each row also sets the other inputs: speed
    // at 116, device flags at 103 and block size at 2.
    struct Row {
        uint8_t type;
        uint32_t rpm;
        uint8_t deviceFlags;
        uint16_t blockSize;
        const char *interface;
    };
    // Type 1 at speed 1 is a solid state drive, and a block size of 4096 adds the 4K form. Type 2
    // at speed 0 stays UNKNOWN until bit 0 of the device flags says a disk is present.
    const Row rows[] = {{1, 1, 0, 512, "SATA_SSD"},
                        {1, 1, 0, 4096, "SATA_SSD_4K"},
                        {2, 0, 0, 512, "SAS_UNKNOWN"},
                        {2, 0, 1, 512, "SAS"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.interface);
        EXPECT_EQ((std::vector<std::string>{
                      std::string("= ATTR_NAME_INTERFACE=ATTR_VALUE_INTERFACE_") + row.interface}),
                  linesOf(decode(driveReply({{120, row.type}, {103, row.deviceFlags}},
                                            {{116, {row.rpm, 4}}, {2, {row.blockSize, 2}}})),
                          "bDeviceType"));
    }
}

// One index node per PHY in each per-PHY array, the rates read as PCIe
// generations on an NVMe drive; at most the 256 entries the arrays hold.
TEST_F(PhysicalDriveStatusDecoderTest, PerPhyEntries) {
    const char *const arrays[] = {"bPHYConnectedDeviceType", "wPHYToAttachedDeviceIndex",
                                  "bMaxLinkRate", "bNegotiatedLogicalLinkRate",
                                  "bNegotiatedPhysicalLinkRate"};
    // Byte 196 is the first entry of the device type array. The PHY count at 194 is still zero, so
    // this filled entry must not produce a node.
    Core::AttributeCompositePtr none = decode(driveReply({{196, 2}}));
    for (const char *array : arrays)
        EXPECT_TRUE(linesOf(none, array).empty()) << array;

    // Two PHYs: types 2 and 255 at 196 and 197, and the first attached index 0x0203, which is 515,
    // at 708.
    Core::AttributeCompositePtr sas =
        decode(driveReply({{196, 2}, {197, 255}, {2031, 3}, {1224, 9}, {2287, 10}},
                          {{194, {2, 2}}, {708, {0x0203, 2}}}));
    EXPECT_EQ((std::vector<std::string>{
                  "index u16:0 ATTR_NAME_INTERFACE=ATTR_VALUE_INTERFACE_SAS",
                  "index u16:1 ATTR_NAME_INTERFACE=ATTR_VALUE_INTERFACE_PHY_NOT_CONNECTED"}),
              linesOf(sas, "bPHYConnectedDeviceType"));
    // The second index is zero and still gets its node, linked to device 0: zero is a valid number
    // here, not a sign of absence.
    EXPECT_EQ((std::vector<std::string>{"index u16:0 assoc{ATTR_NAME_DEVICE_NUMBER=u16:515}",
                                        "index u16:1 assoc{ATTR_NAME_DEVICE_NUMBER=u16:0}"}),
              linesOf(sas, "wPHYToAttachedDeviceIndex"));
    EXPECT_EQ("index u16:0 ATTR_NAME_MAX_LINK_RATE=ATTR_VALUE_MAXIMUM_LINK_RATE_SATA_SPIN_UP_HOLD",
              linesOf(sas, "bMaxLinkRate")[0]);

    // Type 9 at byte 120 switches the rate table. Rate 3 was a SATA spin-up hold on the drive
    // above but is UNKNOWN here, while 10 reads as PCIe generation 3.
    Core::AttributeCompositePtr nvme =
        decode(driveReply({{120, 9}, {2031, 10}, {2032, 3}}, {{194, {2, 2}}}));
    EXPECT_EQ((std::vector<std::string>{
                  "index u16:0 ATTR_NAME_MAX_LINK_RATE=ATTR_VALUE_MAXIMUM_LINK_RATE_PCIE_GEN3",
                  "index u16:1 ATTR_NAME_MAX_LINK_RATE=ATTR_VALUE_MAXIMUM_LINK_RATE_UNKNOWN"}),
              linesOf(nvme, "bMaxLinkRate"));

    // The reply claims 300 PHYs; going by that count would run past the end of the arrays into the
    // fields behind them.
    Core::AttributeCompositePtr many = decode(driveReply({}, {{194, {300, 2}}}));
    for (const char *array : arrays) {
        const std::vector<std::string> lines = linesOf(many, array);
        ASSERT_EQ(256u, lines.size()) << array;
        // find() returning 0 means that the line begins with this index, so the last node is 255
        // and not merely one that mentions it.
        EXPECT_EQ(0u, lines.back().find("index u16:255 ")) << array;
    }
}

// VTX support, redundant paths and the flag words: set bits with a row only.
TEST_F(PhysicalDriveStatusDecoderTest, VtxRedundantPathsAndFlagWords) {
    // These rows use fields with a width because many of the members are words or double words.
    struct Row {
        const char *what;
        std::vector<std::pair<size_t, std::pair<uint64_t, size_t>>> fields;
        const char *member;
        std::vector<std::string> expected;
    };
    const std::string misc = " ATTR_NAME_MISC_DRIVE_FLAGS=ATTR_VALUE_MISC_DRIVE_FLAGS_";
    // Each flag member is tried with a bit that has no row, which must stay silent, and with bits
    // that have one. For example, 0x41 in bSanitizePolicy gives bits 0 and 6, while 0x80 gives
    // none. In 0xFFFF4001 the whole upper half is set, yet only bits 0 and 14 are explained. A
    // non-zero path failure map gets a critical status without any meta value, hence the bare "=
    // !" line.
    const Row rows[] = {
        {"vtx 0", {}, "bVTXSupport", {}},
        {"vtx 6",
         {{1221, {6, 1}}},
         "bVTXSupport",
         {"= ATTR_NAME_VTX_SUPPORT=ATTR_VALUE_VTX_SUPPORT_UNSUPPORTED_BLOCK_SIZE "
          "!ATTR_VALUE_STATUS_WARNING"}},
        {"vtx 200",
         {{1221, {200, 1}}},
         "bVTXSupport",
         {"= ATTR_NAME_VTX_SUPPORT=ATTR_VALUE_VTX_SUPPORT_UNKNOWN !ATTR_VALUE_STATUS_WARNING"}},
        {"no path failure", {}, "bRedundantPathFailureMap", {}},
        {"path failure",
         {{1737, {4, 1}}},
         "bRedundantPathFailureMap",
         {"= !ATTR_VALUE_STATUS_CRITICAL"}},
        {"extra 0xFFFF",
         {{1222, {0xFFFF, 2}}},
         "wExtraDeviceFlags",
         {deviceFlag(0, "ZONED_DEVICE"), deviceFlag(1, "OVERHEATED_AT_LEAST_ONCE"),
          deviceFlag(10, "WEAR_GAUGE_SUPPORTED"),
          deviceFlag(14, "RAPID_PARITY_INITIALIZATION_CAPABLE")}},
        {"misc bit 15 only", {{1932, {0x8000, 4}}}, "dwMiscDriveFlags", {}},
        {"misc bits 0 and 14",
         {{1932, {0xFFFF4001u, 4}}},
         "dwMiscDriveFlags",
         {"bit u8:0" + misc + "POWER_CYCLED_FOR_ERROR_RECOVERY",
          "bit u8:14" + misc + "DRIVE_EXPOSED_TO_OS"}},
        {"sanitize 0x80", {{2552, {0x80, 1}}}, "bSanitizePolicy", {}},
        {"sanitize 0x41",
         {{2552, {0x41, 1}}},
         "bSanitizePolicy",
         {"bit u8:0 ATTR_NAME_SANITIZE_LOCK=ATTR_VALUE_SANITIZE_LOCK_FREEZE_MODE_SUPPORTED",
          "bit u8:6 ATTR_NAME_SANITIZE_LOCK=ATTR_VALUE_SANITIZE_LOCK_RESTRICTED_SANITIZE_"
          "OVERRIDE_ENABLED"}},
        {"features 0x40", {{2554, {0x40, 4}}}, "dwDriveFeatureFlags", {}},
        {"features 0x21",
         {{2554, {0x21, 4}}},
         "dwDriveFeatureFlags",
         {"bit u8:0 ATTR_NAME_DEVICE_FEATURE_FLAG=ATTR_VALUE_DEVICE_FEATURE_FLAG_SED_DRIVE",
          "bit u8:5 ATTR_NAME_DEVICE_FEATURE_FLAG=ATTR_VALUE_DEVICE_FEATURE_FLAG_SED_SECURITY_"
          "LOCKED"}},
        {"unsupported 0x20", {{2558, {0x20, 2}}}, "wDriveUnsupportedReason", {}},
        {"unsupported 0x10",
         {{2558, {0x10, 2}}},
         "wDriveUnsupportedReason",
         {"bit u8:4 ATTR_NAME_DRIVE_UNSUPPORTED_REASON=ATTR_VALUE_DRIVE_UNSUPPORTED_REASON_"
          "SWRAID_NVME"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.expected, linesOf(decode(driveReply({}, row.fields)), row.member));
    }
    // With all 32 bits set, 15 lines remain. The rows above show bit 15 and the upper half to be
    // silent, so these are bits 0 to 14.
    EXPECT_EQ(
        15u,
        linesOf(decode(driveReply({}, {{1932, {0xFFFFFFFFu, 4}}})), "dwMiscDriveFlags").size());
}

// The blacklist is built per call from the drive's own controller: the
// encryption flags are dumped and explained under a controller that
// supports encryption only, whatever the call before.
TEST_F(PhysicalDriveStatusDecoderTest, EncryptionFlagsFollowEachDrivesController) {
    // A second controller in the same tree, left without the encryption attribute; the bench's own
    // controller is given it just below.
    Common::shared_ptr<Schema::ArrayController> plain =
        SchemaTest::newArrayController("8", BmicTest::controllerAddress(), 32, 128);
    root->AddDevice(plain);
    SchemaTest::setText(*controllerDevice, "ATTR_NAME_ENCRYPTION_SUPPORTED",
                        "ATTR_VALUE_ENCRYPTION_SUPPORTED_TRUE");
    // 0x05 sets bits 0 and 2, which gives the two lines expected next.
    const Bytes reply = driveReply({{1867, 0x05}});
    const std::vector<std::string> explained = {
        "bit u8:0 ATTR_NAME_ENCRYPTION_FLAGS=ATTR_VALUE_ENCRYPTION_FLAGS_ENCRYPTION_ENABLED_AND_"
        "NEEDS_VEKTA_TO_RETREIVE_KEY",
        "bit u8:2 ATTR_NAME_ENCRYPTION_FLAGS=ATTR_VALUE_ENCRYPTION_FLAGS_ENCRYPTION_KEY_IS_WRONG_"
        "VALUE"};
    // The order of the three decodes matters: supporting, plain, supporting. A blacklist kept from
    // one call to the next would fail either the second or the third.
    EXPECT_EQ(explained, linesOf(decode(reply), "bEncryptionFlags"));
    Core::AttributeCompositePtr hidden = decode(reply, plain);
    const std::vector<std::string> names = memberNames(hidden);
    // The member must be missing from the dump, not just unexplained. Finding bDeviceFlags shows
    // that the rest of the structure was still dumped, so the absence is not due to a failed
    // command.
    EXPECT_EQ(names.end(), std::find(names.begin(), names.end(), "bEncryptionFlags"));
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "bDeviceFlags"));
    // Hiding the member for the plain controller must leave nothing behind for the next drive.
    EXPECT_EQ(explained, linesOf(decode(reply), "bEncryptionFlags"));
}
