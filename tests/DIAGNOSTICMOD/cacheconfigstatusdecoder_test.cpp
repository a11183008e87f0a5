/*
 * Feeds hand-built 512-byte replies to the decoder of the controller's cache configuration status
 * and compares the nodes it writes with lines of text. A test builds a reply from offset and value
 * pairs, arms the simulated controller with it, runs the decoder under a fresh diagnostic node and
 * reads the result back one dumped member at a time. The reply has to be armed before the decoder
 * is called, because the command goes out during that call. Some results also depend on the
 * controller: its logical drives, how many it allows, and an attribute that announces its backup
 * status. Those are set on the controller before the decoding they are meant to affect.
 */
#include "readdevicediagnosticinfo.h"

#include "interfacekoralmod.h"
#include "schemalogicaldrive.h"

#include "DIAGNOSTICMOD/statusdecodertestsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace StatusDecoderTest;

// One constant both arms the simulator's answer and picks the recorded commands out again, so a
// test cannot arm one opcode and count another.
const uint8_t CACHE_SENSE_OPCODE = 0xC1;
// This prefix has no leading "= " because flags hang on bit nodes, whose line opens with the bit
// number. The disable code below is an annotation of its member as a whole, so its prefix starts
// with "= ".
const char *const FLAG = "ATTR_NAME_CACHE_FLAG=ATTR_VALUE_CACHE_FLAG_";
const char *const CODE =
    "= ATTR_NAME_CACHE_STATE_DISABLE_CODE=ATTR_VALUE_CACHE_STATE_DISABLE_CODE_";

// A cache configuration status reply of size bytes (512 unless set), zero
// but for the little-endian fields given as offset -> (value, width).
Bytes cacheReply(const std::map<size_t, std::pair<uint64_t, size_t>> &fields, size_t size = 512) {
    // The zero fill matters: a field that a row does not name reads as 0, so the row's expected
    // lines follow from its named fields alone.
    Bytes reply(size, 0);
    for (const auto &field : fields)
        putLe(reply, field.first, field.second.first, field.second.second);
    return reply;
}

class CacheConfigStatusDecoderTest : public StatusDecoderBench {
protected:
    // The decoder on the controller answering reply; the structure node.
    Core::AttributeCompositePtr decode(const Bytes &reply) {
        // The reply set here stays in force until the next call replaces it, so rows can run one
        // after another on the same controller.
        ctrl->setBmicReply(CACHE_SENSE_OPCODE, reply);
        Core::AttributeCompositePtr node = diagnosticNode();
        operation.decodeCacheConfigStatus(*controllerDevice, node);
        return onlyStructure(node);
    }

    void addLogicalDrive(const std::string &numberText) {
        // The constructor gets 100, 101 and so on, which keeps the drives distinct and far from
        // the numbers under test. Drive "0" is built with 100 yet is expected at bit 0, so a
        // decoder that matched drives by the constructor's number would fail.
        Common::shared_ptr<Schema::LogicalDrive> drive(
            new Schema::LogicalDrive(uint16_t(100 + drivesMade++), "ld"));
        // The text is stored exactly as given, which lets a test hand in a padded or an empty
        // number.
        SchemaTest::setText(*drive, Interface::StorageMod::LogicalDrive::ATTR_NAME_DRIVE_NUMBER,
                            numberText);
        controllerDevice->AddDevice(drive);
    }

    // Counts on through a whole test, even when the controller is replaced between rows; a new
    // test starts again from 0.
    unsigned drivesMade = 0;
};

// Builds the expected line of a flag. For example, bit 1 with "TEMPORARILY_DISABLED" and "WARNING"
// gives "bit u8:1 ATTR_NAME_CACHE_FLAG=ATTR_VALUE_CACHE_FLAG_TEMPORARILY_DISABLED
// !ATTR_VALUE_STATUS_WARNING". A null status leaves the last part off, so a flag that gained a
// status by mistake would not match.
std::string flagLine(int bit, const std::string &value, const char *status = nullptr) {
    return "bit u8:" + std::to_string(bit) + " " + FLAG + value +
           (status != nullptr ? std::string(" !ATTR_VALUE_STATUS_") + status : "");
}

} // namespace

// The command: 0xC1, data in, 512 bytes, no parameter; the dump under a
// "CACHE_CONFIG_STATUS" node whose members the decoder explains.
TEST_F(CacheConfigStatusDecoderTest, SendsTheSenseAndDumpsItsReply) {
    Core::AttributeCompositePtr structure = decode(cacheReply({}));
    EXPECT_EQ("CACHE_CONFIG_STATUS", entryText(structure, Keys::ATTR_NAME_NAME));
    EXPECT_EQ("u64:512", typed(*entryOf(structure, Keys::ATTR_NAME_SIZE)));
    std::vector<Sim::SimBmicCommand> sent = ctrl->bmicCommandsFor(CACHE_SENSE_OPCODE);
    // Fatal on purpose: the checks below index sent[0].
    ASSERT_EQ(1u, sent.size());
    EXPECT_FALSE(sent[0].write);
    EXPECT_EQ(0u, sent[0].parameter);
    EXPECT_EQ(512u, sent[0].transferLength);
    // An all-zero reply still yields these two annotations, since 0 is a meaningful value for both
    // members: board enabled, and no backup power required.
    EXPECT_EQ((std::vector<std::string>{"= ATTR_NAME_CACHE_BOARD=ATTR_VALUE_CACHE_BOARD_ENABLED"}),
              linesOf(structure, "bDisableFlag"));
    EXPECT_EQ((std::vector<std::string>{"= ATTR_NAME_REQUIRED_BACKUP_POWER_TYPE="
                                        "ATTR_VALUE_REQUIRED_BACKUP_POWER_TYPE_NONE"}),
              linesOf(structure, "bRequiredBackupPowerType"));
}

// A failing command, with sense or below the SCSI layer, leaves exactly one
// node: the record of the command's status.
TEST_F(CacheConfigStatusDecoderTest, AFailedCommandLeavesOnlyItsRecord) {
    struct Row {
        const char *what;
        Sim::SimBmicAnswer answer;
        std::vector<std::string> expected;
    };
    const Row rows[] = {
        {"check condition",
         Sim::SimBmicAnswer::checkCondition(5, 0x24, 0),
         {"CACHE_CONFIG_STATUS error wCommandStatus bScsiStatus bSenseKey bASC bASCQ"}},
        {"ioctl failure",
         Sim::SimBmicAnswer::failure(EIO),
         {"CACHE_CONFIG_STATUS error i32LowLevelStatus"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // The answer is queued for one command, so each row's decoder call uses up its own failure
        // and nothing carries over to the next row.
        ctrl->queueBmicAnswer(CACHE_SENSE_OPCODE, row.answer);
        // A fresh node per row keeps the first row's record out of the second comparison. The
        // fixture's decode() is not used because the record itself is what gets checked.
        Core::AttributeCompositePtr node = diagnosticNode();
        operation.decodeCacheConfigStatus(*controllerDevice, node);
        EXPECT_EQ(row.expected, structuresUnder(node));
    }
}

// dwStatus: a node per listed set bit, ascending, with its status; the
// disable code explained only while bit 1 or 2 says the cache is disabled.
TEST_F(CacheConfigStatusDecoderTest, CacheFlagsAndDisableCodes) {
    struct Row {
        const char *what;
        uint32_t status;
        uint16_t code;
        std::vector<std::string> flags;
        std::vector<std::string> code_lines;
    };
    // The first and last rows hold the gate on the disable code: code 11 with no bits set, and
    // code 0 without bit 1 or 2, both give no code line although each is explained elsewhere in
    // the table. Codes 11 and 16 share the unnamed text but differ in status, so name and severity
    // are looked up independently. 0xBFF40000 sets bits 18, 20 to 29 and 31; 0x40090008 sets 3,
    // 16, 19 and 30.
    const Row rows[] = {
        {"nothing set", 0, 11, {}, {}},
        {"configured",
         0x1,
         0,
         {flagLine(0, "CONFIGURED_AND_ENABLED_FOR_AT_LEAST_ONE_LOGICAL_DRIVE")},
         {}},
        {"temporarily disabled, code 11",
         0x2,
         11,
         {flagLine(1, "TEMPORARILY_DISABLED", "WARNING")},
         {std::string(CODE) + "UNKNOWN_OR_DEPRECATED !ATTR_VALUE_STATUS_WARNING"}},
        {"permanently disabled, code 0",
         0x4,
         0,
         {flagLine(2, "PERMANENTLY_DISABLED", "WARNING")},
         {std::string(CODE) + "WRONG_BOARD !ATTR_VALUE_STATUS_CRITICAL"}},
        {"code 16 is critical though unnamed",
         0x4,
         16,
         {flagLine(2, "PERMANENTLY_DISABLED", "WARNING")},
         {std::string(CODE) + "UNKNOWN_OR_DEPRECATED !ATTR_VALUE_STATUS_CRITICAL"}},
        {"code 19 warns",
         0x4,
         19,
         {flagLine(2, "PERMANENTLY_DISABLED", "WARNING")},
         {std::string(CODE) + "SET_CONFIG_ISSUED !ATTR_VALUE_STATUS_WARNING"}},
        {"code 26 warns",
         0x2,
         26,
         {flagLine(1, "TEMPORARILY_DISABLED", "WARNING")},
         {std::string(CODE) + "DORVASTEN_CAPACITOR_NOT_ATTACHED !ATTR_VALUE_STATUS_WARNING"}},
        {"code 33 is critical",
         0x2,
         33,
         {flagLine(1, "TEMPORARILY_DISABLED", "WARNING")},
         {std::string(CODE) + "CABLE_TO_BACKUP_SOURCE_ERROR !ATTR_VALUE_STATUS_CRITICAL"}},
        {"only unlisted bits", 0xBFF40000u, 0, {}, {}},
        {"high listed bits in order",
         0x40090008u,
         0,
         {flagLine(3, "VALID_DATA_FOUND_AT_RESET", "INFORMATIONAL"),
          flagLine(16, "FLASH_BACKED_CACHE_MODULE_ATTACHED", "INFORMATIONAL"),
          flagLine(19, "INCOMPATIBLE_CACHE_MODULE", "CRITICAL"),
          flagLine(30, "DATA_LOSS_CHECK_DISABLE_CODE", "CRITICAL")},
         {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Core::AttributeCompositePtr structure =
            decode(cacheReply({{32, {row.status, 4}}, {36, {row.code, 2}}}));
        EXPECT_EQ(row.flags, linesOf(structure, "dwStatus"));
        EXPECT_EQ(row.code_lines, linesOf(structure, "wCacheDisableCode"));
    }
}

// Sizes are the member times 2048 when the shift factor is 10, else times
// 2; the available size shares the total's meta name.
TEST_F(CacheConfigStatusDecoderTest, SizesUseTheShiftFactor) {
    struct Row {
        uint8_t shift;
        uint16_t value;
        const char *text;
    };
    // A factor of 10 gives 3 * 2048 = 6144. A factor of 9 must give 3 * 2 = 6 and not 3 * 1024, so
    // the value is compared with 10 and is not used as a shift count. 65535 * 2048 = 134215680
    // does not fit 16 bits, so the product has to be formed in a wider type.
    const Row rows[] = {
        {10, 3, "6144"}, {0, 3, "6"}, {9, 3, "6"}, {10, 0, "0"}, {10, 65535, "134215680"}};
    // Each entry is the member's offset and "member=meta name"; the loop splits the text at the
    // '='.
    const std::pair<size_t, const char *> members[] = {
        {4, "wReadCacheSize=ATTR_NAME_CACHE_SIZE_READ"},
        {6, "wWriteCacheSize=ATTR_NAME_CACHE_SIZE_WRITE"},
        {38, "wTotalMemorySize=ATTR_NAME_CACHE_SIZE_TOTAL"},
        {218, "wNonBatteryBackedMemorySize=ATTR_NAME_CACHE_SIZE_TOTAL_NON_BBBWC"},
        {222, "wTotalAvailableMemorySize=ATTR_NAME_CACHE_SIZE_TOTAL"}};
    for (const Row &row : rows)
        for (const auto &member : members) {
            const std::string name =
                std::string(member.second).substr(0, std::string(member.second).find('='));
            SCOPED_TRACE(name + " shift " + std::to_string(row.shift));
            Core::AttributeCompositePtr structure =
                decode(cacheReply({{217, {row.shift, 1}}, {member.first, {row.value, 2}}}));
            // The size() + 1 skips the member name and its '='. For wReadCacheSize with factor 10
            // and value 3 the expected line is "= ATTR_NAME_CACHE_SIZE_READ=6144".
            EXPECT_EQ(
                (std::vector<std::string>{
                    "= " + std::string(member.second).substr(name.size() + 1) + "=" + row.text}),
                linesOf(structure, name.c_str()));
        }
}

// The cache board, the NVRAM load (bit 6 wins) and the backup power type.
TEST_F(CacheConfigStatusDecoderTest, BoardNvramAndBackupPowerAnnotations) {
    struct Row {
        const char *member;
        size_t offset;
        uint8_t value;
        std::vector<std::string> expected;
    };
    const std::string nvram = "= ATTR_NAME_NVRAM_LOAD_STATUS=ATTR_VALUE_NVRAM_LOAD_STATUS_";
    const std::string power =
        "= ATTR_NAME_REQUIRED_BACKUP_POWER_TYPE=ATTR_VALUE_REQUIRED_BACKUP_POWER_TYPE_";
    // 0x41 has both bit 6 and bit 0 set and must read as the checksum error alone, while 0x01 is
    // the NVRAM failure. A load status of 0 gives no line at all, unlike the other two members,
    // where 0 is annotated. Backup power types above 3 fall back to UNKNOWN.
    const Row rows[] = {
        {"bDisableFlag",
         8,
         2,
         {"= ATTR_NAME_CACHE_BOARD=ATTR_VALUE_CACHE_BOARD_DISABLED "
          "!ATTR_VALUE_STATUS_INFORMATIONAL"}},
        {"bDisableFlag", 8, 0, {"= ATTR_NAME_CACHE_BOARD=ATTR_VALUE_CACHE_BOARD_ENABLED"}},
        {"bNVRAMLoadStatus", 216, 0x41, {nvram + "CHECKSUM_ERROR !ATTR_VALUE_STATUS_WARNING"}},
        {"bNVRAMLoadStatus", 216, 0x40, {nvram + "CHECKSUM_ERROR !ATTR_VALUE_STATUS_WARNING"}},
        {"bNVRAMLoadStatus", 216, 0x01, {nvram + "NVRAM_FAILURE !ATTR_VALUE_STATUS_CRITICAL"}},
        {"bNVRAMLoadStatus", 216, 0x00, {}},
        {"bRequiredBackupPowerType", 256, 1, {power + "SUPERCAP"}},
        {"bRequiredBackupPowerType", 256, 2, {power + "BATTERY"}},
        {"bRequiredBackupPowerType", 256, 3, {power + "VARNIS_KONDAR"}},
        {"bRequiredBackupPowerType", 256, 4, {power + "UNKNOWN"}},
        {"bRequiredBackupPowerType", 256, 255, {power + "UNKNOWN"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.member) + " " + std::to_string(row.value));
        EXPECT_EQ(row.expected,
                  linesOf(decode(cacheReply({{row.offset, {row.value, 1}}})), row.member));
    }
}

namespace {

// A set bit means disabled, so disabled is the state of the map's bit. The drive number appears
// twice, as the bit position and inside the association, and both must agree.
std::string driveLine(unsigned n, bool disabled) {
    return "bit u16:" + std::to_string(n) +
           " ATTR_NAME_ARRAY_ACCELERATOR=ATTR_VALUE_ARRAY_ACCELERATOR_" +
           (disabled ? "DISABLED" : "ENABLED") +
           " assoc{ATTR_NAME_DRIVE_NUMBER=u16:" + std::to_string(n) +
           ",ATTR_NAME_TYPE=ATTR_VALUE_TYPE_LOGICAL_DRIVE}";
}

} // namespace

// Only existing logical drives get a node, by the plain decimal text of
// their number; a set bit without a drive gives nothing.
TEST_F(CacheConfigStatusDecoderTest, LogicalDriveNodesForExistingDrivesOnly) {
    // The drives are added out of order, 0, 5 and then 1, while the expected nodes ascend, so the
    // order comes from the bits and not from the device list.
    addLogicalDrive("0");
    addLogicalDrive("5");
    addLogicalDrive("07"); // padded: no bit
    addLogicalDrive("");
    addLogicalDrive("1");
    // Bit 7 is set but the drive's text is "07", and bit 9 has no drive, so neither gives a node.
    // Drive 1 exists with its bit clear and is reported as enabled.
    Core::AttributeCompositePtr structure = decode(cacheReply({{0, {0x2A1, 4}}})); // 0, 5, 7, 9
    EXPECT_EQ(
        (std::vector<std::string>{driveLine(0, true), driveLine(1, false), driveLine(5, true)}),
        linesOf(structure, "dwCacheDisabledMap"));
    // A controller of 32 logical drives has no extended map.
    const std::vector<std::string> names = memberNames(structure);
    EXPECT_EQ(0, std::count(names.begin(), names.end(), "bExtendedCacheDisabledMap"));
}

// Controllers of more than 32 logical drives: the extended map, from the
// base map or from the offset the reply names, only where the reply (as
// long as the controller reported it) holds all of it.
TEST_F(CacheConfigStatusDecoderTest, ExtendedMapOnControllersOfMoreThan32Drives) {
    struct Row {
        const char *what;
        Bytes reply;
        std::vector<std::string> member; // SIZE, OFFSET, VALUE; empty: no member
        std::vector<std::string> nodes;
    };
    // The map takes 64 / 8 = 8 bytes from offset 590, ending at 597, which fits a 600-byte reply
    // but not one of 512. Byte 595 is the map's sixth, so its bit 0 is drive 5 * 8 = 40.
    Bytes far = cacheReply({{16, {600, 4}}, {24, {300, 4}}, {20, {64, 2}}, {9, {590, 2}}}, 600);
    far[595] = 0x01; // drive 40
    // The base map marks drive 3 as disabled, but the extended map at 300 has that bit clear. The
    // expected ENABLED line for drive 3 shows that the base map is not consulted once an extended
    // one is used.
    Bytes inside = cacheReply({{24, {300, 4}}, {20, {64, 2}}, {9, {300, 2}}, {0, {0x8, 4}}});
    inside[305] = 0x01;
    // With 8 at offset 24 the value comes from the base map's four bytes and the size is 32, yet
    // OFFSET still shows the 77 from the reply; drive 40 lies beyond 32 bits and gets no node. A
    // map at 508 would end at 516, past the 512 bytes, so its member is left out. A count of 0
    // still gives the member, with no bytes and no drive nodes.
    const Row rows[] = {
        {"short fixed part: the base map",
         cacheReply({{24, {8, 4}}, {9, {77, 2}}, {0, {0x80000008u, 4}}}),
         {"u64:32", "u16:77", "0x08 0x00 0x00 0x80"},
         {driveLine(3, true)}},
        {"map at the offset",
         inside,
         {"u64:64", "u16:300", "0x00 0x00 0x00 0x00 0x00 0x01 0x00 0x00"},
         {driveLine(3, false), driveLine(40, true)}},
        {"no drives counted",
         cacheReply({{24, {300, 4}}, {9, {300, 2}}}),
         {"u64:0", "u16:300", ""},
         {}},
        {"past the reply", cacheReply({{24, {300, 4}}, {20, {64, 2}}, {9, {508, 2}}}), {}, {}},
        {"inside a reply that grew",
         far,
         {"u64:64", "u16:590", "0x00 0x00 0x00 0x00 0x00 0x01 0x00 0x00"},
         {driveLine(3, false), driveLine(40, true)}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // A new controller each time: it learns its reply length anew.
        makeController(64, 128);
        // Drives belong to the controller device, so the new controller needs its own.
        addLogicalDrive("3");
        addLogicalDrive("40");
        ctrl->setBmicReply(CACHE_SENSE_OPCODE, row.reply);
        Core::AttributeCompositePtr node = diagnosticNode();
        operation.decodeCacheConfigStatus(*controllerDevice, node);
        Core::AttributeCompositePtr structure = onlyStructure(node);
        std::vector<Core::AttributeCompositePtr> members = childrenOf(structure);
        // back() on an empty vector is undefined, hence the fatal check.
        ASSERT_FALSE(members.empty());
        // The extended map is expected after the dumped members, so looking at the last member
        // settles both whether it is there and where it stands.
        const Core::AttributeCompositePtr last = members.back();
        if (row.member.empty()) {
            EXPECT_EQ("dwCacheBackupTimeNeeded", entryText(last, Keys::ATTR_NAME_NAME))
                << "the last dumped member";
            continue;
        }
        EXPECT_EQ("bExtendedCacheDisabledMap", entryText(last, Keys::ATTR_NAME_NAME));
        EXPECT_EQ("BYTE []", entryText(last, Keys::ATTR_NAME_TYPE));
        // SIZE counts the map's bits, not its bytes: 64 goes with eight bytes of VALUE.
        EXPECT_EQ(row.member,
                  (std::vector<std::string>{typed(*entryOf(last, Keys::ATTR_NAME_SIZE)),
                                            typed(*entryOf(last, Keys::ATTR_NAME_OFFSET)),
                                            entryText(last, Keys::ATTR_NAME_VALUE)}));
        EXPECT_EQ(row.nodes, linesOf(structure, "bExtendedCacheDisabledMap"));
    }
}

// Backup errors and preservation flags only where the controller reports
// its backup status; the preservation flags both ways, bits 2-7 ignored.
TEST_F(CacheConfigStatusDecoderTest, BackupErrorsAndPreservationFlags) {
    const std::string error = "ATTR_NAME_BACKUP_HARDWARE_ERROR=ATTR_VALUE_BACKUP_HARDWARE_ERROR_";
    const std::string green =
        " ATTR_NAME_GREEN_BACKUP_FLAGS=ATTR_VALUE_GREEN_BACKUP_FLAGS_PRESERVATION_";
    // 0x8001 sets error bits 0 and 15. 0xFC leaves preservation bits 0 and 1 clear and sets the
    // six bits that must be ignored.
    const Bytes reply = cacheReply({{245, {0x8001, 2}}, {247, {0xFC, 1}}, {256, {2, 1}}});
    Core::AttributeCompositePtr without = decode(reply);
    EXPECT_TRUE(linesOf(without, "wBackupHardwareError").empty());
    EXPECT_TRUE(linesOf(without, "bGreenBackupFlags").empty());
    // The required power type is annotated without the support attribute, so the gate covers just
    // the other two members.
    EXPECT_EQ(1u, linesOf(without, "bRequiredBackupPowerType").size());

    // The same reply is decoded again after this, so the attribute alone accounts for the new
    // lines.
    SchemaTest::setText(*controllerDevice,
                        "ATTR_NAME_BACKUP_POWER_AND_GREEN_BACKUP_STATUS_SUPPORTED",
                        "ATTR_VALUE_BACKUP_POWER_AND_GREEN_BACKUP_STATUS_SUPPORTED_TRUE");
    Core::AttributeCompositePtr with = decode(reply);
    EXPECT_EQ((std::vector<std::string>{"bit u16:0 " + error + "NOT_RESPONDING",
                                        "bit u16:15 " + error + "UNKNOWN_ERROR"}),
              linesOf(with, "wBackupHardwareError"));
    // Clear bits get nodes here too, with bit=int:0, unlike the error bits above, where a node
    // stands for a set bit.
    EXPECT_EQ((std::vector<std::string>{"bit u8:0 bit=int:0" + green + "DISABLED",
                                        "bit u8:1 bit=int:0" + green + "NOT_SET"}),
              linesOf(with, "bGreenBackupFlags"));
    // 0x7F00 sets bits 8 to 14, which give no node.
    EXPECT_TRUE(linesOf(decode(cacheReply({{245, {0x7F00, 2}}})), "wBackupHardwareError").empty());
    EXPECT_EQ((std::vector<std::string>{"bit u8:0 bit=int:1" + green + "ENABLED",
                                        "bit u8:1 bit=int:1" + green + "SET"}),
              linesOf(decode(cacheReply({{247, {0x03, 1}}})), "bGreenBackupFlags"));
}
