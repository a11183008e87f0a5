/*
 * Runs the feature-page decoders of ReadDeviceDiagnosticInfo over replies built byte by byte and
 * compares the attribute tree they append with the expected text. Tables of rows give a page
 * length, the page's data bytes and the lines expected: a known bit reads as "bit value NAME", an
 * unknown bit that is set as "bit U". The first tests take one page each, from E/8 down to 7/1;
 * the later ones run decoders together or check order, duplicates, value types and the reply's
 * end. Structure layouts come from a catalogue that has to be filled before a decoder runs, so
 * tests that call decoders themselves register the layouts first.
 */
#include "featurepageidentifiers.h"
#include "interfacediagnosticmod.h"
#include "readdevicediagnosticinfo.h"
#include "structureproxy.h"

#include "COMMANDMOD/structuretestsupport.h"
#include "testutil/freshprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "featurepagetestsupport.h"

namespace {
using namespace FeaturePageTestSupport;
} // namespace

// --- page E ------------------------------------------------------------------------------

TEST(FeaturePageDecoders, PageE8NamesTheOemIdentifier) {
    // The decoder finds bOEMID through the registered structure layout, so this has to come before
    // the first decode; a member missing from the catalogue gets no explanation, as the last test
    // shows.
    registerControllerStructures(false);
    // The length is kept apart from the bytes because the last row claims zero bytes while still
    // carrying one. The data must not be empty in any row, since the trace message reads data[0].
    struct Row {
        uint16_t pageLength;
        PageBytes data;
        std::vector<std::string> lines;
    };
    // The member is an enumeration rather than a set of flags: 0 and 1 have names of their own,
    // while 2 and 0xFF both fall to the UNKNOWN value. The three-byte row shows that only the
    // first byte decides. The last row has a 1 in its data but a length of 0, so the byte does not
    // belong to the page and no line is expected.
    const Row rows[] = {
        {1,
         {0},
         {"bOEMID meta "
          "ATTR_NAME_MANUFACTURING_DATA_OEM_ID=ATTR_VALUE_MANUFACTURING_DATA_OEM_ID_DEFAULT"}},
        {1,
         {1},
         {"bOEMID meta "
          "ATTR_NAME_MANUFACTURING_DATA_OEM_ID=ATTR_VALUE_MANUFACTURING_DATA_OEM_ID_1"}},
        {1,
         {2},
         {"bOEMID meta "
          "ATTR_NAME_MANUFACTURING_DATA_OEM_ID=ATTR_VALUE_MANUFACTURING_DATA_OEM_ID_UNKNOWN"}},
        {3,
         {0xFF, 0, 0},
         {"bOEMID meta "
          "ATTR_NAME_MANUFACTURING_DATA_OEM_ID=ATTR_VALUE_MANUFACTURING_DATA_OEM_ID_UNKNOWN"}},
        {0, {1}, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::to_string(row.pageLength) + " " + std::to_string(row.data[0]));
        PageCase page{"", row.pageLength, row.data, {}};
        // The expected node name ends in _COMMAND, which the structure's own name lacks, so the
        // name is passed here separately from the page and subpage numbers.
        Core::AttributeCompositePtr node =
            decodeCase(&ReadDeviceDiagnosticInfo::decodeFeaturePageE8ManufacturingData, 0xE, 8,
                       page, "SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_8_MANUFACTURING_DATA_COMMAND");
        EXPECT_EQ(row.lines, explainedLines(node));
        // A flag member gets one child node per explained bit. This one carries its meaning in its
        // own attributes, so a child here would mean it had been decoded as bits.
        EXPECT_TRUE(nodesUnder(ReadDeviceDiagnosticInfo::findMember(node, "bOEMID")).empty());
    }
}

namespace {

// The three entries of one allowed-protocols byte, then its unknown bits.
std::vector<std::string> protocolByte(uint8_t byte) {
    // The position in this array is the bit number, so the order of the names must follow the
    // bits.
    const char *const names[] = {"AUTODETECT", "UBM_SAS_SATA", "SGPIO"};
    std::vector<std::string> entries;
    for (int bit = 0; bit < 3; ++bit) {
        const bool set = (byte >> bit) & 1;
        entries.push_back(std::to_string(bit) + (set ? " 1 " : " 0 ") +
                          "ATTR_VALUE_BP_DISCOVERY_PROTOCOL_" + names[bit] +
                          (set ? "_SUPPORTED" : "_NOT_SUPPORTED"));
    }
    // A known bit gives an entry whether it is set or clear, but an unknown bit gives one only
    // when set. The byte 0x08 therefore yields "0 0", "1 0" and "2 0" entries followed by "3 U",
    // while 0x00 yields just the first three.
    for (int bit = 3; bit < 8; ++bit)
        if ((byte >> bit) & 1)
            entries.push_back(std::to_string(bit) + " U");
    return entries;
}

// Entries carry no byte index, so their position in the list is the sole sign of the byte they
// belong to. Joining byte by byte keeps that order; empty input gives an empty list.
std::vector<std::string> protocolBytes(const PageBytes &bytes) {
    std::vector<std::string> entries;
    for (uint8_t byte : bytes)
        entries = joined(entries, protocolByte(byte));
    return entries;
}

} // namespace

// Every byte of the array that the page holds is explained in turn, its
// unknown bits right after its own known ones; bytes past wPageLength are
// the next entry's and are left alone.
TEST(FeaturePageDecoders, PageE7ExplainsEachProtocolByteThePageHolds) {
    const char *const meta = "ATTR_NAME_BP_DISCOVERY_PROTOCOL";
    // Index 5 gets the unknown bit 3. The five bytes before it give three entries each, positions
    // 0 to 14, its own known bits take 15 to 17, and "3 U" lands at 18, which is the position
    // checked at the end of this test.
    PageBytes fifth(16, 0);
    fifth[5] = 0x08;
    // The structure has two more bytes after the 16-byte array. They are 0xFF here, so a decoder
    // that ran past the array would add "3 U" to "7 U" entries that the expected list, built from
    // 16 bytes of 0x07, does not have.
    PageBytes full(18, 0x07);
    full[16] = 0xFF;
    full[17] = 0xFF;
    // Each row gives a label, the page length, the data bytes after the page header and the
    // members expected to be explained, each with its attribute name and entries. An empty member
    // list means that nothing may be explained.
    expectPageCases(
        &ReadDeviceDiagnosticInfo::decodeFeaturePageE7BPDiscoveryProtocol, 0xE, 7,
        "SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_7_BP_DISCOVERY_PROTOCOL",
        "SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_7_BP_DISCOVERY_PROTOCOL",
        {
            {"empty page", 0, {}, {}},
            {"all 0x07",
             16,
             PageBytes(16, 0x07),
             {{"bAllowedProtocols", meta, protocolBytes(PageBytes(16, 0x07))}}},
            {"byte 5 = 0x08", 16, fifth, {{"bAllowedProtocols", meta, protocolBytes(fifth)}}},
            {"one byte held", 1, {0x01}, {{"bAllowedProtocols", meta, protocolBytes({0x01})}}},
            {"three bytes held",
             3,
             {0xF9, 0x02, 0x04},
             {{"bAllowedProtocols", meta, protocolBytes({0xF9, 0x02, 0x04})}}},
            {"whole page, later members dumped only",
             18,
             full,
             {{"bAllowedProtocols", meta, protocolBytes(PageBytes(16, 0x07))}}},
        });
    // The fifth byte's unknown bit stands right after its three entries.
    EXPECT_EQ("3 U", protocolBytes(fifth)[18]);
}

TEST(FeaturePageDecoders, PageE6ExplainsTheActivationByteFromLengthTwo) {
    const char *const meta = "ATTR_NAME_FLAG1";
    // All three known bits are reported when clear, so a zero byte still gives three entries; it
    // is the page length, not the value, that decides whether the member is explained.
    const std::vector<std::string> clear = {"0 0 ATTR_VALUE_FLAG1_OFA_NOT_SUPPORTED",
                                            "1 0 ATTR_VALUE_FLAG1_OFA_NOT_ENABLED",
                                            "2 0 ATTR_VALUE_FLAG1_OFA_KSR_NOT_SUPPORTED"};
    // The explained byte is the second one of the data, so a length of 1 gives nothing. The first
    // byte is 0x9A in some rows and 0x00 in another with no effect on the result, and the third
    // byte, 0xFF in the 0x05 row, adds no entry. 0x05 sets bits 0 and 2 and leaves bit 1 reported
    // as not enabled.
    expectPageCases(
        &ReadDeviceDiagnosticInfo::decodeFeaturePageE6OFA, 0xE, 6,
        "SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_6_OFA",
        "SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_6_OFA",
        {
            {"opcode only", 1, {0x9A}, {}},
            {"clear", 2, {0x9A, 0x00}, {{"bOFASupport", meta, clear}}},
            {"0x05",
             3,
             {0x9A, 0x05, 0xFF},
             {{"bOFASupport",
               meta,
               {"0 1 ATTR_VALUE_FLAG1_OFA_SUPPORTED", "1 0 ATTR_VALUE_FLAG1_OFA_NOT_ENABLED",
                "2 1 ATTR_VALUE_FLAG1_OFA_KSR_SUPPORTED"}}}},
            {"0xFF",
             3,
             {0x00, 0xFF, 0x00},
             {{"bOFASupport",
               meta,
               {"0 1 ATTR_VALUE_FLAG1_OFA_SUPPORTED", "1 1 ATTR_VALUE_FLAG1_OFA_ENABLED",
                "2 1 ATTR_VALUE_FLAG1_OFA_KSR_SUPPORTED", "3 U", "4 U", "5 U", "6 U", "7 U"}}}},
        });
}

TEST(FeaturePageDecoders, PageE5ExplainsTheParameterFlags) {
    const char *const meta = "ATTR_NAME_FLAG1";
    // 0x0A has bits 1 and 3 set: bit 1 is known and changes its text, bit 3 is unknown and adds "3
    // U". 0xF8 is the opposite of 0x07: the three known bits are clear but still listed, and all
    // five unknown ones follow them in rising order.
    expectPageCases(
        &ReadDeviceDiagnosticInfo::decodeFeaturePageE5ControllerParameters, 0xE, 5,
        "SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_5_CONTROLLER_PARAMETERS",
        "SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_5_CONTROLLER_PARAMETERS",
        {
            {"empty page", 0, {}, {}},
            {"0x0A",
             1,
             {0x0A},
             {{"bFlags1",
               meta,
               {"0 0 ATTR_VALUE_FLAG1_CONNECTOR_MODE_CHANGE_AT_RUNTIME_NOT_SUPPORTED",
                "1 1 ATTR_VALUE_FLAG1_CONTROLLER_DRIVER_EVENT_NOTIFICATION_SUPPORTED",
                "2 0 ATTR_VALUE_FLAG1_CONTROLLER_PCIE_RELAXED_ORDERING_NOT_SUPPORTED", "3 U"}}}},
            {"0xF8",
             1,
             {0xF8},
             {{"bFlags1",
               meta,
               {"0 0 ATTR_VALUE_FLAG1_CONNECTOR_MODE_CHANGE_AT_RUNTIME_NOT_SUPPORTED",
                "1 0 ATTR_VALUE_FLAG1_CONTROLLER_DRIVER_EVENT_NOTIFICATION_NOT_SUPPORTED",
                "2 0 ATTR_VALUE_FLAG1_CONTROLLER_PCIE_RELAXED_ORDERING_NOT_SUPPORTED", "3 U", "4 U",
                "5 U", "6 U", "7 U"}}}},
            {"0x07",
             1,
             {0x07},
             {{"bFlags1",
               meta,
               {"0 1 ATTR_VALUE_FLAG1_CONNECTOR_MODE_CHANGE_AT_RUNTIME_SUPPORTED",
                "1 1 ATTR_VALUE_FLAG1_CONTROLLER_DRIVER_EVENT_NOTIFICATION_SUPPORTED",
                "2 1 ATTR_VALUE_FLAG1_CONTROLLER_PCIE_RELAXED_ORDERING_SUPPORTED"}}}},
        });
}

// The 32-bit member is explained only when the page holds all four bytes;
// its unknown range stops at bit 15.
TEST(FeaturePageDecoders, PageE4ExplainsTheWholeWordOnly) {
    const char *const meta = "ATTR_NAME_ID_CONTROLLER_FLAG";
    const std::string hashSet = "0 1 ATTR_VALUE_ID_CONTROLLER_FLAG_BOARD_CONFIG_HASH_SUPPORTED";
    const std::string hashClear =
        "0 0 ATTR_VALUE_ID_CONTROLLER_FLAG_BOARD_CONFIG_HASH_NOT_SUPPORTED";
    const std::string reasonsSet =
        "1 1 ATTR_VALUE_ID_CONTROLLER_FLAG_REBOOT_REASONS_FIELD_SUPPORTED";
    const std::string reasonsClear =
        "1 0 ATTR_VALUE_ID_CONTROLLER_FLAG_REBOOT_REASONS_FIELD_NOT_SUPPORTED";
    // The loop below includes bit 15, so a word of all ones gives 16 entries: two known bits and
    // the 14 unknown ones from 2 to 15. Bits 16 to 31 are set as well and must leave nothing
    // behind.
    std::vector<std::string> allSet = {hashSet, reasonsSet};
    for (int bit = 2; bit <= 15; ++bit)
        allSet.push_back(std::to_string(bit) + " U");
    // The bytes are read least significant first. {0x03, 0x00, 0x01, 0x00} is 0x00010003, whose
    // bit 16 lies above the unknown range and is dropped; {0x04, 0x80, 0x00, 0x00} is 0x8004, bits
    // 2 and 15, the two ends of that range. The rows of one and three bytes hold bit 0 and bit 1
    // already, yet expect nothing because the word is incomplete.
    expectPageCases(&ReadDeviceDiagnosticInfo::decodeFeaturePageE4IdController, 0xE, 4,
                    "SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_4_ID_CONTROLLER",
                    "SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_4_ID_CONTROLLER",
                    {
                        {"empty page", 0, {}, {}},
                        {"one byte of four", 1, {0x03}, {}},
                        {"three bytes of four", 3, {0x03, 0x00, 0x00}, {}},
                        {"bits 0, 1 and 16",
                         4,
                         {0x03, 0x00, 0x01, 0x00},
                         {{"bFlags1", meta, {hashSet, reasonsSet}}}},
                        {"bits 2 and 15",
                         4,
                         {0x04, 0x80, 0x00, 0x00},
                         {{"bFlags1", meta, {hashClear, reasonsClear, "2 U", "15 U"}}}},
                        {"all set", 4, {0xFF, 0xFF, 0xFF, 0xFF}, {{"bFlags1", meta, allSet}}},
                    });
}

// Each member is explained when the page holds its byte (the one threshold
// of the page would reach into the next entry); the second reserved byte is
// never examined.
TEST(FeaturePageDecoders, PageE3ExplainsTheMembersThePageHolds) {
    const char *const sub = "ATTR_NAME_SUBCOMMAND_SUPPORTED";
    const char *const interfaces = "ATTR_NAME_INTERFACES_ENABLED";
    // The entries for the byte 0x10, where bit 4 alone is set. The set text of bit 4 has no
    // _SUPPORTED ending, unlike that of bits 0 to 3, so these lists are written out instead of
    // being generated from a common pattern.
    const std::vector<std::string> switchOnly = {
        "0 0 ATTR_VALUE_SUBCOMMAND_SUPPORTED_PBSI_SET_NOT_SUPPORTED",
        "1 0 ATTR_VALUE_SUBCOMMAND_SUPPORTED_PBSI_GET_NOT_SUPPORTED",
        "2 0 ATTR_VALUE_SUBCOMMAND_SUPPORTED_MCTP_GET_NOT_SUPPORTED",
        "3 0 ATTR_VALUE_SUBCOMMAND_SUPPORTED_MCTP_SET_NOT_SUPPORTED",
        "4 1 ATTR_VALUE_SUBCOMMAND_SUPPORTED_SWITCH_OOB_MESSAGING_INTERFACE"};
    // The entries for 0xFF: five known bits set, then the three unknown ones above them.
    const std::vector<std::string> allSub = {
        "0 1 ATTR_VALUE_SUBCOMMAND_SUPPORTED_PBSI_SET_SUPPORTED",
        "1 1 ATTR_VALUE_SUBCOMMAND_SUPPORTED_PBSI_GET_SUPPORTED",
        "2 1 ATTR_VALUE_SUBCOMMAND_SUPPORTED_MCTP_GET_SUPPORTED",
        "3 1 ATTR_VALUE_SUBCOMMAND_SUPPORTED_MCTP_SET_SUPPORTED",
        "4 1 ATTR_VALUE_SUBCOMMAND_SUPPORTED_SWITCH_OOB_MESSAGING_INTERFACE",
        "5 U",
        "6 U",
        "7 U"};
    const std::vector<std::string> noSub = {
        "0 0 ATTR_VALUE_SUBCOMMAND_SUPPORTED_PBSI_SET_NOT_SUPPORTED",
        "1 0 ATTR_VALUE_SUBCOMMAND_SUPPORTED_PBSI_GET_NOT_SUPPORTED",
        "2 0 ATTR_VALUE_SUBCOMMAND_SUPPORTED_MCTP_GET_NOT_SUPPORTED",
        "3 0 ATTR_VALUE_SUBCOMMAND_SUPPORTED_MCTP_SET_NOT_SUPPORTED",
        "4 0 ATTR_VALUE_SUBCOMMAND_SUPPORTED_SWITCH_OOB_MESSAGING_INTERFACE_NOT_SUPPORTED"};
    const std::vector<std::string> bothEnabled = {"0 1 ATTR_VALUE_INTERFACES_ENABED_PBSI_ENABLED",
                                                  "1 1 ATTR_VALUE_INTERFACES_ENABED_MCTP_ENABLED"};
    const std::vector<std::string> bothDisabled = {
        "0 0 ATTR_VALUE_INTERFACES_ENABED_PBSI_DISABLED",
        "1 0 ATTR_VALUE_INTERFACES_ENABED_MCTP_DISABLED"};
    // The data bytes are, in order, the opcode, the sub-commands, the interfaces and two reserved
    // bytes, and each length step adds one of them. The first reserved byte has no known bits,
    // hence its null attribute name and a list of unknown bits alone: 0x81 gives "0 U" and "7 U".
    // In the same row 0xFC leaves both interface bits clear and sets bits 2 to 7, so both disabled
    // texts are followed by six unknown entries.
    expectPageCases(
        &ReadDeviceDiagnosticInfo::decodeFeaturePageE3OOBCommand, 0xE, 3,
        "SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_3_OOB_COMMAND",
        "SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_3_OOB_COMMAND",
        {
            {"opcode only", 1, {0x80}, {}},
            {"sub-commands held", 2, {0x80, 0x10}, {{"bSubcommandsSupported", sub, switchOnly}}},
            {"interfaces held",
             3,
             {0x80, 0xFF, 0x03},
             {{"bSubcommandsSupported", sub, allSub},
              {"bInterfacesEnabled", interfaces, bothEnabled}}},
            {"first reserved byte held",
             4,
             {0x80, 0x00, 0xFC, 0x81},
             {{"bSubcommandsSupported", sub, noSub},
              {"bInterfacesEnabled", interfaces,
               joined(bothDisabled, {"2 U", "3 U", "4 U", "5 U", "6 U", "7 U"})},
              {"reserved", nullptr, {"0 U", "7 U"}}}},
            {"second reserved byte changes nothing",
             5,
             {0x80, 0x10, 0x03, 0x81, 0xFF},
             {{"bSubcommandsSupported", sub, switchOnly},
              {"bInterfacesEnabled", interfaces, bothEnabled},
              {"reserved", nullptr, {"0 U", "7 U"}}}},
        });
}

// The 32-bit detail bits are explained only when the page holds all four
// bytes; every bit above 0 is in the unknown range.
TEST(FeaturePageDecoders, PageE2ExplainsTheDetailBitsWhenHeldWhole) {
    const char *const meta = "ATTR_NAME_SUPPORTED_DETAIL_BITS";
    const std::string set = "0 1 ATTR_VALUE_SUPPORTED_DETAIL_BITS_REQUERY_SUPPORTED";
    const std::string clear = "0 0 ATTR_VALUE_SUPPORTED_DETAIL_BITS_REQUERY_NOT_SUPPORTED";
    // The word starts at the second data byte, so five bytes are needed and four are still too
    // few. {0x01, 0x00, 0x00, 0x80} is 0x80000001, bits 0 and 31, which shows that the unknown
    // range runs to the top bit here, unlike on page E/4. {0x02, 0x01, 0x00, 0x00} is 0x0102, bits
    // 1 and 8 with the known bit clear; the sixth byte lies past the word and adds nothing.
    expectPageCases(
        &ReadDeviceDiagnosticInfo::decodeFeaturePageE2PerformDeviceMgmt, 0xE, 2,
        "SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_2_PERFORM_DEVICE_MGMT",
        "SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_2_PERFORM_DEVICE_MGMT",
        {
            {"opcode only", 1, {0x9A}, {}},
            {"two bytes", 2, {0x9A, 0x01}, {}},
            {"four bytes", 4, {0x9A, 0x01, 0x00, 0x00}, {}},
            {"none set", 5, {0x9A, 0, 0, 0, 0}, {{"dwDetailBitsSupported", meta, {clear}}}},
            {"bits 0 and 31",
             5,
             {0x9A, 0x01, 0x00, 0x00, 0x80},
             {{"dwDetailBitsSupported", meta, {set, "31 U"}}}},
            {"bits 1 and 8",
             6,
             {0x9A, 0x02, 0x01, 0x00, 0x00, 0xFF},
             {{"dwDetailBitsSupported", meta, {clear, "1 U", "8 U"}}}},
        });
}

// --- pages D to 7 ---------------------------------------------------------------------------

TEST(FeaturePageDecoders, PageD1ExplainsTheNvmeFlags) {
    const char *const meta = "ATTR_NAME_NVME_FLAG";
    // Only the first byte is explained. The last row holds four bytes of 0xFF, and its expected
    // entries are the eight bits of bNVMeFlags and no more.
    expectPageCases(&ReadDeviceDiagnosticInfo::decodeFeaturePageD1NVMe, 0xD, 1,
                    "SENSE_FEATURE_PAGE_D_NVME_SUB_PAGE_1", "SENSE_FEATURE_PAGE_D_NVME_SUB_PAGE_1",
                    {
                        {"empty page", 0, {}, {}},
                        {"0x01",
                         1,
                         {0x01},
                         {{"bNVMeFlags",
                           meta,
                           {"0 1 ATTR_VALUE_NVME_FLAG_NVME_SUPPORTED",
                            "1 0 ATTR_VALUE_NVME_FLAG_NVME_CONFIGURATION_NOT_SUPPORTED"}}}},
                        {"0xFF",
                         4,
                         {0xFF, 0xFF, 0xFF, 0xFF},
                         {{"bNVMeFlags",
                           meta,
                           {"0 1 ATTR_VALUE_NVME_FLAG_NVME_SUPPORTED",
                            "1 1 ATTR_VALUE_NVME_FLAG_NVME_CONFIGURATION_SUPPORTED", "2 U", "3 U",
                            "4 U", "5 U", "6 U", "7 U"}}}},
                    });
}

// No member of page C has an unknown range: bits the tables do not name
// leave no trace, set or clear.
TEST(FeaturePageDecoders, PageC1ExplainsThreeFlagBytesUnderTheirOwnGates) {
    // Each pair is a bit number and the text for that bit when clear; clearBits turns such a table
    // into the "bit 0 NAME" entries. Bits 2, 3, 5, 6 and 7 are left out because the decoder says
    // nothing about them.
    const std::vector<std::pair<int, const char *>> flags1 = {
        {0, "ATTR_VALUE_FLAG1_DIAGNOSTIC_MODE_DISABLED"},
        {1, "ATTR_VALUE_FLAG1_32_MB_EXPAND_FIX_NOT_SUPPORTED"},
        {4, "ATTR_VALUE_FLAG1_INCONSISTENCY_EVENT_NOTIFICATION_CONTROL_NOT_SUPPORTED"}};
    // Bit 2 has no row, so from there on the position in the table is one less than the bit
    // number.
    const std::vector<std::pair<int, const char *>> flags2 = {
        {0, "ATTR_VALUE_FLAG2_VOD_NOT_SUPPORTED"},
        {1, "ATTR_VALUE_FLAG2_ACE_NOT_SUPPORTED"},
        {3, "ATTR_VALUE_FLAG2_MOVE_LUN_NOT_SUPPORTED"},
        {4, "ATTR_VALUE_FLAG2_LUN_PROFILING_NOT_SUPPORTED"},
        {5, "ATTR_VALUE_FLAG2_SIGNED_FIRMWARE_REQUIRED_FALSE"},
        {6, "ATTR_VALUE_FLAG2_SUPPORTS_SETTING_DCACHE_ERROR_HANDLING_FALSE"},
        {7, "ATTR_VALUE_FLAG2_SUPPORTS_SETTING_ICACHE_ERROR_HANDLING_FALSE"}};
    // This table starts at bit 1. Bit 0 is silent, which is why the row with a third flag byte of
    // 0x01 expects the same entries as one with 0x00.
    const std::vector<std::pair<int, const char *>> flags3 = {
        {1, "ATTR_VALUE_FLAG3_FAMILY_ID_SUPPORTED_FALSE"},
        {2, "ATTR_VALUE_FLAG3_MISSING_DRIVE_COUNT_SUPPORTED_FALSE"},
        {3, "ATTR_VALUE_FLAG3_CONTROLLER_SUPPORTS_SS_PERIOD_FALSE"},
        {4, "ATTR_VALUE_FLAG3_CONTROLLER_SUPPORTS_OFA_FALSE"},
        {5, "ATTR_VALUE_FLAG3_UEFI_CLI_UTILITY_AVAILABLE_FALSE"},
        {6, "ATTR_VALUE_FLAG3_CONTROLLER_SHOULED_BE_FLASHED_ONCE_FALSE"},
        {7, "ATTR_VALUE_FLAG3_DEBUG_TOKEN_SUPPORTED_FALSE"}};
    std::vector<std::string> icache = clearBits(flags2);
    // Index 6 is the entry of bit 7, since bit 2 has none. Using the bit number as the index would
    // run past the end of the seven entries.
    icache[6] = "7 1 ATTR_VALUE_FLAG2_SUPPORTS_SETTING_ICACHE_ERROR_HANDLING_TRUE";
    const MemberExpectation clear1 = {"bFlags1", "ATTR_NAME_FLAG1", clearBits(flags1)};
    const MemberExpectation clear2 = {"bFlags2", "ATTR_NAME_FLAG2", clearBits(flags2)};
    const MemberExpectation clear3 = {"bFlags3", "ATTR_NAME_FLAG3", clearBits(flags3)};
    // The flag bytes sit at data offsets 0, 1 and 3. Offset 2 is not explained, so a length of 3
    // gives the same two members as a length of 2, and the third member appears at length 4. 0xEC
    // sets exactly the five bits missing from the first table and so equals the all-clear result;
    // 0x13 sets the three bits that are in it.
    expectPageCases(
        &ReadDeviceDiagnosticInfo::decodeFeaturePageC1Misc, 0xC, 1,
        "SENSE_FEATURE_PAGE_C_MISC_SUB_PAGE_1", "SENSE_FEATURE_PAGE_C_MISC_SUB_PAGE_1",
        {
            {"empty page", 0, {}, {}},
            {"first byte", 1, {0x00}, {clear1}},
            {"two bytes", 2, {0x00, 0x00}, {clear1, clear2}},
            {"three bytes: the third is not decoded", 3, {0x00, 0x00, 0xFF}, {clear1, clear2}},
            {"four bytes", 4, {0x00, 0x00, 0xFF, 0x00}, {clear1, clear2, clear3}},
            {"bits 2, 3, 5, 6, 7 of the first byte", 1, {0xEC}, {clear1}},
            {"0x13",
             1,
             {0x13},
             {{"bFlags1",
               "ATTR_NAME_FLAG1",
               {"0 1 ATTR_VALUE_FLAG1_DIAGNOSTIC_MODE_ENABLED",
                "1 1 ATTR_VALUE_FLAG1_32_MB_EXPAND_FIX_SUPPORTED",
                "4 1 ATTR_VALUE_FLAG1_INCONSISTENCY_EVENT_NOTIFICATION_CONTROL_SUPPORTED"}}}},
            {"second byte 0x04", 2, {0x00, 0x04}, {clear1, clear2}},
            {"second byte 0x80", 2, {0x00, 0x80}, {clear1, {"bFlags2", "ATTR_NAME_FLAG2", icache}}},
            {"third flag byte 0x01", 4, {0x00, 0x00, 0x00, 0x01}, {clear1, clear2, clear3}},
            {"third flag byte 0xFE",
             7,
             {0x00, 0x00, 0x00, 0xFE, 0xFF, 0xFF, 0xFF},
             {clear1,
              clear2,
              {"bFlags3",
               "ATTR_NAME_FLAG3",
               {"1 1 ATTR_VALUE_FLAG3_FAMILY_ID_SUPPORTED_TRUE",
                "2 1 ATTR_VALUE_FLAG3_MISSING_DRIVE_COUNT_SUPPORTED_TRUE",
                "3 1 ATTR_VALUE_FLAG3_CONTROLLER_SUPPORTS_SS_PERIOD_TRUE",
                "4 1 ATTR_VALUE_FLAG3_CONTROLLER_SUPPORTS_OFA_TRUE",
                "5 1 ATTR_VALUE_FLAG3_UEFI_CLI_UTILITY_AVAILABLE_TRUE",
                "6 1 ATTR_VALUE_FLAG3_CONTROLLER_SHOULED_BE_FLASHED_ONCE_TRUE",
                "7 1 ATTR_VALUE_FLAG3_DEBUG_TOKEN_SUPPORTED_TRUE"}}}},
        });
}

TEST(FeaturePageDecoders, PagesBAndAExplainTheirOneBit) {
    const char *const meta = "ATTR_NAME_FLAG1";
    // The two pages share this tail because each has bit 0 as its one known bit and treats bits 1
    // to 7 as unknown.
    const std::vector<std::string> unknownAbove0 = {"1 U", "2 U", "3 U", "4 U",
                                                    "5 U", "6 U", "7 U"};
    // 0x82 sets bits 1 and 7 only: the known bit is still reported as not supported, and then each
    // of the two unknown bits gets an entry.
    expectPageCases(
        &ReadDeviceDiagnosticInfo::decodeFeaturePageB1SmrVirtualization, 0xB, 1,
        "SENSE_FEATURE_PAGE_B_BALMERIN_SUB_PAGE_1", "SENSE_FEATURE_PAGE_B_BALMERIN_SUB_PAGE_1",
        {
            {"empty page", 0, {}, {}},
            {"0x01",
             1,
             {0x01},
             {{"bFlags1", meta, {"0 1 ATTR_VALUE_FLAG1_SMR_VIRTUALIZATION_SUPPORTED"}}}},
            {"0xFF",
             1,
             {0xFF},
             {{"bFlags1", meta,
               joined({"0 1 ATTR_VALUE_FLAG1_SMR_VIRTUALIZATION_SUPPORTED"}, unknownAbove0)}}},
            {"0x82",
             1,
             {0x82},
             {{"bFlags1",
               meta,
               {"0 0 ATTR_VALUE_FLAG1_SMR_VIRTUALIZATION_NOT_SUPPORTED", "1 U", "7 U"}}}},
        });
    // The clear state has a text of its own, so a zero byte gives one entry rather than none. In
    // the last row the page holds a second byte of 0xFF, which adds nothing to the eight entries
    // of the first.
    expectPageCases(
        &ReadDeviceDiagnosticInfo::decodeFeaturePageA1SoftwareRAID, 0xA, 1,
        "SENSE_FEATURE_PAGE_A_SOFTWARE_RAID_SUB_PAGE_1",
        "SENSE_FEATURE_PAGE_A_SOFTWARE_RAID_SUB_PAGE_1",
        {
            {"empty page", 0, {}, {}},
            {"0x00",
             1,
             {0x00},
             {{"bFlags1", meta, {"0 0 ATTR_VALUE_FLAG1_CONTROLLER_IS_NOT_SOFTWARE_RAID"}}}},
            {"0xFF",
             2,
             {0xFF, 0xFF},
             {{"bFlags1", meta,
               joined({"0 1 ATTR_VALUE_FLAG1_CONTROLLER_IS_SOFTWARE_RAID"}, unknownAbove0)}}},
        });
}

TEST(FeaturePageDecoders, Page91ExplainsEachByteUnderItsOwnGate) {
    // The three all-clear expectations are reused by most rows, so that a row shows only the
    // member it changes. They must be listed in the order of the bytes in the page.
    const MemberExpectation modesClear = {
        "bPowerModeSupportBitmap",
        "ATTR_NAME_POWER_MODE_SUPPORT_MAP",
        {"0 0 ATTR_VALUE_POWER_MODE_SUPPORT_MAP_MAX_PERFORMANCE_NOT_SUPPORTED",
         "1 0 ATTR_VALUE_POWER_MODE_SUPPORT_MAP_MIN_POWER_NOT_SUPPORTED",
         "2 0 ATTR_VALUE_POWER_MODE_SUPPORT_MAP_BALANCED_NOT_SUPPORTED"}};
    const MemberExpectation survivalClear = {
        "bSurvivalModeFlag",
        "ATTR_NAME_SURVIVAL_MODE_FLAG",
        {"0 0 ATTR_VALUE_SURVIVAL_MODE_FLAG_SURVIVAL_MODE_NOT_SUPPORTED",
         "1 0 ATTR_VALUE_SURVIVAL_MODE_FLAG_SURVIVAL_MODE_NOT_CONFIGURABLE",
         "2 0 ATTR_VALUE_SURVIVAL_MODE_FLAG_SURVIVAL_MODE_NOT_ALWAYS_ENABLED"}};
    const char *const subMeta = "ATTR_NAME_POWER_MODE_SUB_CMD_GET_DEFAULT_MODE_FLAG";
    // Bit 3 is the only known bit here, so the list starts at 3. Bits 0 to 2 are silent and bits 4
    // to 7 are unknown.
    const MemberExpectation subClear = {
        "bPowerModeSubCommandSupportBitmap",
        subMeta,
        {"3 0 ATTR_VALUE_POWER_MODE_SUB_CMD_GET_DEFAULT_MODE_FLAG_NOT_ENABLED"}};
    // Every added byte brings in one more member. A sub-command byte of 0x07 sets only silent bits
    // and therefore equals the zero byte, while 0xF8 sets the known bit and the four unknown ones.
    // A mode byte of 0x05 sets bits 0 and 2 and leaves bit 1 with its not-supported text.
    expectPageCases(
        &ReadDeviceDiagnosticInfo::decodeFeaturePage91PowerManagement, 0x9, 1,
        "SENSE_FEATURE_PAGE_9_POWER_MANAGEMENT_SUB_PAGE_1",
        "SENSE_FEATURE_PAGE_9_POWER_MANAGEMENT_SUB_PAGE_1",
        {
            {"empty page", 0, {}, {}},
            {"one byte", 1, {0x00}, {modesClear}},
            {"two bytes", 2, {0x00, 0x00}, {modesClear, survivalClear}},
            {"three bytes", 3, {0x00, 0x00, 0x00}, {modesClear, survivalClear, subClear}},
            {"modes 0x05",
             1,
             {0x05},
             {{"bPowerModeSupportBitmap",
               "ATTR_NAME_POWER_MODE_SUPPORT_MAP",
               {"0 1 ATTR_VALUE_POWER_MODE_SUPPORT_MAP_MAX_PERFORMANCE_SUPPORTED",
                "1 0 ATTR_VALUE_POWER_MODE_SUPPORT_MAP_MIN_POWER_NOT_SUPPORTED",
                "2 1 ATTR_VALUE_POWER_MODE_SUPPORT_MAP_BALANCED_SUPPORTED"}}}},
            {"survival 0xFF",
             2,
             {0x00, 0xFF},
             {modesClear,
              {"bSurvivalModeFlag",
               "ATTR_NAME_SURVIVAL_MODE_FLAG",
               {"0 1 ATTR_VALUE_SURVIVAL_MODE_FLAG_SURVIVAL_MODE_SUPPORTED",
                "1 1 ATTR_VALUE_SURVIVAL_MODE_FLAG_SURVIVAL_MODE_CONFIGURABLE",
                "2 1 ATTR_VALUE_SURVIVAL_MODE_FLAG_SURVIVAL_MODE_ALWAYS_ENABLED", "3 U", "4 U",
                "5 U", "6 U", "7 U"}}}},
            {"sub-command 0x07", 3, {0x00, 0x00, 0x07}, {modesClear, survivalClear, subClear}},
            {"sub-command 0xF8",
             3,
             {0x00, 0x00, 0xF8},
             {modesClear,
              survivalClear,
              {"bPowerModeSubCommandSupportBitmap",
               subMeta,
               {"3 1 ATTR_VALUE_POWER_MODE_SUB_CMD_GET_DEFAULT_MODE_FLAG_ENABLED", "4 U", "5 U",
                "6 U", "7 U"}}}},
        });
}

TEST(FeaturePageDecoders, Page71ExplainsTheEncryptionFlags) {
    const char *const meta = "ATTR_NAME_FLAG1";
    // Bits 0 to 6 are all present without a gap, so in the lists made from this table the index
    // equals the bit number.
    const std::vector<std::pair<int, const char *>> clear = {
        {0, "ATTR_VALUE_FLAG1_ENCRYPTION_NOT_SUPPORTED"},
        {1, "ATTR_VALUE_FLAG1_ENCRYPTION_KEY_MANAGER_MODE_CONVERSION_NOT_SUPPORTED"},
        {2, "ATTR_VALUE_FLAG1_ENCRYPTION_AND_SSD_ZENTA_PATH_MIXING_NOT_SUPPORTED"},
        {3, "ATTR_VALUE_FLAG1_ENCRYPTION_AND_ZENTACACHE_MIXING_NOT_SUPPORTED"},
        {4, "ATTR_VALUE_FLAG1_ENCRYPTION_DYNAMIC_ROLES_AND_SERVICES_NOT_SUPPORTED"},
        {5, "ATTR_VALUE_FLAG1_ENCRYPTION_SKIP_CONTROLLER_PASSWORD_NOT_SUPPORTED"},
        {6, "ATTR_VALUE_FLAG1_ENCRYPTION_FEATURE_DISABLEMENT_NOT_SUPPORTED"}};
    const std::vector<std::string> allSet = {
        "0 1 ATTR_VALUE_FLAG1_ENCRYPTION_SUPPORTED",
        "1 1 ATTR_VALUE_FLAG1_ENCRYPTION_KEY_MANAGER_MODE_CONVERSION_SUPPORTED",
        "2 1 ATTR_VALUE_FLAG1_ENCRYPTION_AND_SSD_ZENTA_PATH_MIXING_SUPPORTED",
        "3 1 ATTR_VALUE_FLAG1_ENCRYPTION_AND_ZENTACACHE_MIXING_SUPPORTED",
        "4 1 ATTR_VALUE_FLAG1_ENCRYPTION_DYNAMIC_ROLES_AND_SERVICES_SUPPORTED",
        "5 1 ATTR_VALUE_FLAG1_ENCRYPTION_SKIP_CONTROLLER_PASSWORD_SUPPORTED",
        "6 1 ATTR_VALUE_FLAG1_ENCRYPTION_FEATURE_DISABLEMENT_SUPPORTED"};
    // Expected entries for 0x21, which is bits 0 and 5: the all-clear list with those two replaced
    // from the all-set list. Replacing by bit number works only while the table above has no gaps.
    std::vector<std::string> bits0and5 = clearBits(clear);
    bits0and5[0] = allSet[0];
    bits0and5[5] = allSet[5];
    // 0x7F and 0x80 split the byte at the edge of the known range. The first changes all seven
    // known texts and adds no unknown entry; the second leaves all seven clear and adds just "7
    // U".
    expectPageCases(&ReadDeviceDiagnosticInfo::decodeFeaturePage71Encryption, 0x7, 1,
                    "SENSE_FEATURE_PAGE_7_ENCRYPTION_SUB_PAGE_1",
                    "SENSE_FEATURE_PAGE_7_ENCRYPTION_SUB_PAGE_1",
                    {
                        {"empty page", 0, {}, {}},
                        {"0x00", 1, {0x00}, {{"bFlags1", meta, clearBits(clear)}}},
                        {"0x7F", 1, {0x7F}, {{"bFlags1", meta, allSet}}},
                        {"0x80", 1, {0x80}, {{"bFlags1", meta, joined(clearBits(clear), {"7 U"})}}},
                        {"0x21", 1, {0x21}, {{"bFlags1", meta, bits0and5}}},
                    });
}

namespace {

// The nodes page 8 appends for a reply, as "node name: explained lines".
std::vector<std::string> page8Nodes(const PageBytes &reply) {
    // A new operation and an empty parent for each call keep the nodes of one reply out of the
    // next result. Each node becomes a heading with its name and size, followed by its explained
    // lines indented by two spaces, so comparing one flat list checks the order, size and content
    // of the nodes together.
    ReadDeviceDiagnosticInfo operation;
    Core::AttributeCompositePtr parent(new Core::AttributeComposite());
    operation.decodeFeaturePage8IO(reply.data(), reply.size(), parent);
    std::vector<std::string> lines;
    for (const Core::AttributeCompositePtr &node : nodesUnder(parent)) {
        lines.push_back(textOf(node, PageTreeKeys::ATTR_NAME_NAME) + " (" +
                        textOf(node, PageTreeKeys::ATTR_NAME_SIZE) + " bytes)");
        for (const std::string &line : explainedLines(node))
            lines.push_back("  " + line);
    }
    return lines;
}

// Gives expected lines the same two-space indent that page8Nodes puts before explained lines; the
// two have to agree because the comparison is on exact text.
std::vector<std::string> indented(const std::vector<std::string> &lines) {
    std::vector<std::string> out;
    for (const std::string &line : lines)
        out.push_back("  " + line);
    return out;
}

// Bits 0 to 3 stand for the four levels in array order and are listed set or clear; bits 4 to 7
// appear only when set. 0xF0 thus gives four not-supported entries and then "4 U" to "7 U". The
// result is already indented, ready to follow a node heading.
std::vector<std::string> aioByte(const char *member, uint8_t byte) {
    const char *const levels[] = {"RAID_0", "RAID_1_10_1N", "RAID_5_50", "RAID_6_60"};
    std::vector<std::string> entries;
    for (int bit = 0; bit < 4; ++bit) {
        const bool set = (byte >> bit) & 1;
        entries.push_back(std::to_string(bit) + (set ? " 1 " : " 0 ") + "ATTR_VALUE_FLAG_" +
                          levels[bit] + (set ? "_SUPPORTED" : "_NOT_SUPPORTED"));
    }
    for (int bit = 4; bit < 8; ++bit)
        if ((byte >> bit) & 1)
            entries.push_back(std::to_string(bit) + " U");
    return indented(memberLines(member, "ATTR_NAME_FLAG", entries));
}

} // namespace

// Subpage 1's IO flags (bit 4 silent), then subpage 2 only when subpage 1
// is there: its node keeps the IO name over the AIO structure, and its four
// support bytes stop at the first that the page does not hold.
TEST(FeaturePageDecoders, Page8DecodesSubpageTwoOnlyAfterSubpageOne) {
    registerControllerStructures(false);
    // The sizes are those of the whole structures, the four-byte page header plus 1 or 10 data
    // bytes. They do not follow the page length: the rows where subpage 2 holds two bytes or none
    // expect 14 as well.
    const std::string io1 = "SENSE_FEATURE_PAGE_8_IO_SUB_PAGE_1 (5 bytes)";
    const std::string io2 = "SENSE_FEATURE_PAGE_8_IO_SUB_PAGE_2 (14 bytes)";
    // Builds the expected lines for the one flag byte of subpage 1. The table skips bit 4 and the
    // loop for unknown bits starts at 6, so bit 4 never produces a line; 0x10 gives the same
    // result as 0x00, and 0xFF gives five known entries plus "6 U" and "7 U".
    auto ioFlags = [](uint8_t byte) {
        const std::pair<int, const char *> rows[] = {{0, "FLEXIBLE_LATENCY_SCHEDULER"},
                                                     {1, "IO_BYPASS"},
                                                     {2, "WRITE_VERIFY_SWITCH"},
                                                     {3, "IO_ACCEL_ADVANCED_WRITES"},
                                                     {5, "CBE_ON_NVME"}};
        std::vector<std::string> entries;
        for (const std::pair<int, const char *> &row : rows) {
            const bool set = (byte >> row.first) & 1;
            entries.push_back(std::to_string(row.first) + (set ? " 1 " : " 0 ") +
                              "ATTR_VALUE_FLAG_" + row.second +
                              (set ? "_SUPPORTED" : "_NOT_SUPPORTED"));
        }
        for (int bit = 6; bit < 8; ++bit)
            if ((byte >> bit) & 1)
                entries.push_back(std::to_string(bit) + " U");
        return indented(memberLines("bFlags", "ATTR_NAME_FLAG", entries));
    };
    // The first four bytes are the support bytes, each with a different value so that a swapped
    // member would show up. The six bytes after them are not zero and must not add any explained
    // line.
    const PageBytes aio = {0x0F, 0xF0, 0x01, 0x0A, 0x00, 0x10, 0x00, 0x20, 0x00, 0x30};

    // The list holds headings and indented lines mixed, as page8Nodes returns them. An empty list
    // means that no node at all may be appended.
    struct Row {
        const char *what;
        PageBytes reply;
        std::vector<std::string> nodes;
    };
    // An empty subpage 1 still counts as present: it gives a bare node and lets subpage 2 be
    // decoded. When subpage 2 comes first in the reply, the nodes still appear in the order 1, 2.
    // The row of two bytes uses entry() to claim a length of 2 while carrying four bytes, so the
    // two 0xFF bytes are outside the page and the last two members stay unexplained.
    const Row rows[] = {
        {"subpage 2 without subpage 1", FeatureReply().page(0x8, 2, aio).bytes(), {}},
        {"no page 8", FeatureReply().page(0x7, 1, {0xFF}).bytes(), {}},
        {"subpage 1 alone, 0x00", FeatureReply().page(0x8, 1, {0x00}).bytes(),
         joined({io1}, ioFlags(0x00))},
        {"0x10: bit 4 leaves no trace", FeatureReply().page(0x8, 1, {0x10}).bytes(),
         joined({io1}, ioFlags(0x00))},
        {"0xFF", FeatureReply().page(0x8, 1, {0xFF}).bytes(), joined({io1}, ioFlags(0xFF))},
        {"empty subpage 1, whole subpage 2",
         FeatureReply().page(0x8, 1, {}).page(0x8, 2, aio).bytes(),
         joined(joined({io1, io2}, aioByte("bFWAIOReadSupport", 0x0F)),
                joined(joined(aioByte("bDriverAIOReadSupport", 0xF0),
                              aioByte("bFWAIOWriteSupport", 0x01)),
                       aioByte("bDriverAIOWriteSupport", 0x0A)))},
        {"subpage 2 first in the reply",
         FeatureReply().page(0x8, 2, {0x00, 0x00}).page(0x8, 1, {0x00}).bytes(),
         joined(joined(joined({io1}, ioFlags(0x00)), {io2}),
                joined(aioByte("bFWAIOReadSupport", 0), aioByte("bDriverAIOReadSupport", 0)))},
        {"subpage 2 of two bytes",
         FeatureReply().page(0x8, 1, {0x02}).entry(0x8, 2, 2, {0x01, 0x02, 0xFF, 0xFF}).bytes(),
         joined(
             joined(joined({io1}, ioFlags(0x02)), {io2}),
             joined(aioByte("bFWAIOReadSupport", 0x01), aioByte("bDriverAIOReadSupport", 0x02)))},
        {"empty subpage 2", FeatureReply().page(0x8, 1, {0x00}).page(0x8, 2, {}).bytes(),
         joined(joined({io1}, ioFlags(0x00)), {io2})},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.nodes, page8Nodes(row.reply));
    }
}

namespace {

// Pairs a decoder with the name of the first node it appends. The page 8 decoder can append a
// second node, which has no row here and has to be added by whoever builds a list of expected
// names.
struct FeaturePageDecoderRow {
    const char *nodeName;
    // A pointer to a member function, so it needs an object to be called on, as in
    // (operation.*row.decoder)(...).
    PageDecoder decoder;
};

// The decoders in the order the dispatcher calls them.
const FeaturePageDecoderRow DECODERS_IN_ORDER[] = {
    {"SENSE_FEATURE_PAGE_7_ENCRYPTION_SUB_PAGE_1",
     &ReadDeviceDiagnosticInfo::decodeFeaturePage71Encryption},
    {"SENSE_FEATURE_PAGE_8_IO_SUB_PAGE_1", &ReadDeviceDiagnosticInfo::decodeFeaturePage8IO},
    {"SENSE_FEATURE_PAGE_9_POWER_MANAGEMENT_SUB_PAGE_1",
     &ReadDeviceDiagnosticInfo::decodeFeaturePage91PowerManagement},
    {"SENSE_FEATURE_PAGE_A_SOFTWARE_RAID_SUB_PAGE_1",
     &ReadDeviceDiagnosticInfo::decodeFeaturePageA1SoftwareRAID},
    {"SENSE_FEATURE_PAGE_B_BALMERIN_SUB_PAGE_1",
     &ReadDeviceDiagnosticInfo::decodeFeaturePageB1SmrVirtualization},
    {"SENSE_FEATURE_PAGE_C_MISC_SUB_PAGE_1", &ReadDeviceDiagnosticInfo::decodeFeaturePageC1Misc},
    {"SENSE_FEATURE_PAGE_D_NVME_SUB_PAGE_1", &ReadDeviceDiagnosticInfo::decodeFeaturePageD1NVMe},
    {"SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_2_PERFORM_DEVICE_MGMT",
     &ReadDeviceDiagnosticInfo::decodeFeaturePageE2PerformDeviceMgmt},
    {"SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_3_OOB_COMMAND",
     &ReadDeviceDiagnosticInfo::decodeFeaturePageE3OOBCommand},
    {"SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_4_ID_CONTROLLER",
     &ReadDeviceDiagnosticInfo::decodeFeaturePageE4IdController},
    {"SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_5_CONTROLLER_PARAMETERS",
     &ReadDeviceDiagnosticInfo::decodeFeaturePageE5ControllerParameters},
    {"SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_6_OFA",
     &ReadDeviceDiagnosticInfo::decodeFeaturePageE6OFA},
    {"SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_7_BP_DISCOVERY_PROTOCOL",
     &ReadDeviceDiagnosticInfo::decodeFeaturePageE7BPDiscoveryProtocol},
    {"SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_8_MANUFACTURING_DATA_COMMAND",
     &ReadDeviceDiagnosticInfo::decodeFeaturePageE8ManufacturingData},
};

// Every page of the family once, in an order of its own, but leaveOut.
FeatureReply everyPageBut(uint8_t leaveOutPage, uint8_t leaveOutSubPage) {
    // The pages run from E/8 down to 7/1, nearly the reverse of the decoder table, so nodes that
    // came out in reply order would fail the order check. There are 15 pages for 14 decoders,
    // because page 8 has two subpages and one decoder.
    const struct {
        uint8_t page, subPage;
        PageBytes data;
    } pages[] = {
        {0xE, 8, {1}},
        {0xE, 7, PageBytes(18, 0x01)},
        {0xE, 6, {0, 1, 0}},
        {0xE, 5, {0x01}},
        {0xE, 4, {1, 0, 0, 0}},
        {0xE, 3, {0, 1, 1, 0, 0}},
        {0xE, 2, {0, 1, 0, 0, 0}},
        {0xD, 1, {1, 0, 0, 0}},
        {0xC, 1, {0, 0, 0, 0, 0, 0, 0}},
        {0xB, 1, {1}},
        {0xA, 1, {0}},
        {0x9, 1, {1, 1, 8}},
        {0x8, 1, {0x02}},
        {0x8, 2, PageBytes(10, 0x01)},
        {0x7, 1, {0x01}},
    };
    FeatureReply reply;
    // A page is skipped only when both numbers match: leaving out E/8 keeps E/7. No page is
    // numbered 0/0, so passing (0, 0) leaves nothing out.
    for (const auto &page : pages)
        if (page.page != leaveOutPage || page.subPage != leaveOutSubPage)
            reply.page(page.page, page.subPage, page.data);
    return reply;
}

std::vector<std::string> nodeNamesAfterAllDecoders(const PageBytes &reply) {
    // One operation and one parent serve all decoders, so the nodes pile up in call order and the
    // names read back afterwards show that order.
    ReadDeviceDiagnosticInfo operation;
    Core::AttributeCompositePtr parent(new Core::AttributeComposite());
    for (const FeaturePageDecoderRow &row : DECODERS_IN_ORDER)
        (operation.*row.decoder)(reply.data(), reply.size(), parent);
    std::vector<std::string> names;
    for (const Core::AttributeCompositePtr &node : nodesUnder(parent))
        names.push_back(textOf(node, PageTreeKeys::ATTR_NAME_NAME));
    return names;
}

} // namespace

// Run one after another as the dispatcher will, the decoders append their
// nodes in its order whatever the order of the pages in the reply; a page
// that is absent takes only its own node away.
TEST(FeaturePageDecoders, AnAbsentPageLeavesTheOthersInTheirOrder) {
    registerControllerStructures(false);
    // The expected names follow the decoder table, with the second node of page 8 put in right
    // after its first. That makes 15 names from 14 rows.
    std::vector<std::string> all;
    for (const FeaturePageDecoderRow &row : DECODERS_IN_ORDER) {
        all.push_back(row.nodeName);
        if (std::string(row.nodeName) == "SENSE_FEATURE_PAGE_8_IO_SUB_PAGE_1")
            all.push_back("SENSE_FEATURE_PAGE_8_IO_SUB_PAGE_2");
    }
    EXPECT_EQ(all, nodeNamesAfterAllDecoders(everyPageBut(0, 0).bytes()));

    // The names in gone are the nodes expected to disappear with the page. Leaving out 8/1 takes
    // two nodes away, since subpage 2 is not decoded without it, while leaving out 8/2 takes only
    // its own.
    struct Row {
        uint8_t page, subPage;
        std::vector<std::string> gone;
    };
    const Row rows[] = {
        {0x7, 1, {"SENSE_FEATURE_PAGE_7_ENCRYPTION_SUB_PAGE_1"}},
        {0x8, 1, {"SENSE_FEATURE_PAGE_8_IO_SUB_PAGE_1", "SENSE_FEATURE_PAGE_8_IO_SUB_PAGE_2"}},
        {0x8, 2, {"SENSE_FEATURE_PAGE_8_IO_SUB_PAGE_2"}},
        {0xC, 1, {"SENSE_FEATURE_PAGE_C_MISC_SUB_PAGE_1"}},
        {0xE, 8, {"SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_8_MANUFACTURING_DATA_COMMAND"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.gone.front());
        // Filtering the full list, rather than writing out each result, also requires the
        // remaining names to keep their relative order.
        std::vector<std::string> expected;
        for (const std::string &name : all)
            if (std::find(row.gone.begin(), row.gone.end(), name) == row.gone.end())
                expected.push_back(name);
        EXPECT_EQ(expected, nodeNamesAfterAllDecoders(everyPageBut(row.page, row.subPage).bytes()));
    }
    // Nothing at all from a reply without the family's pages, nor from one
    // whose valid length holds no entry.
    EXPECT_TRUE(nodeNamesAfterAllDecoders(FeatureReply().page(0x2, 1, {0xFF}).bytes()).empty());
    EXPECT_TRUE(nodeNamesAfterAllDecoders(everyPageBut(0, 0).totalLength(4).bytes()).empty());
    // Nor from no reply at all, nor from one too short for its header.
    EXPECT_TRUE(nodeNamesAfterAllDecoders(PageBytes()).empty());
    // The reply's header is four bytes long, so three bytes do not even hold that. The content
    // before the cut is a complete reply, which leaves the size as the only reason for an empty
    // result.
    PageBytes cut = everyPageBut(0, 0).bytes();
    cut.resize(3);
    EXPECT_TRUE(nodeNamesAfterAllDecoders(cut).empty());
}

// Two entries of one page: only the first is decoded, once.
TEST(FeaturePageDecoders, OnlyTheFirstOfTwoEqualPagesIsDecoded) {
    registerControllerStructures(false);
    // The second entry has the complement of the first one's bits. If it were decoded instead, bit
    // 0 would be clear, bit 1 set and six unknown entries would follow, so the two cannot be
    // mistaken for each other.
    const PageBytes reply = FeatureReply().page(0xD, 1, {0x01}).page(0xD, 1, {0xFE}).bytes();
    ReadDeviceDiagnosticInfo operation;
    Core::AttributeCompositePtr parent(new Core::AttributeComposite());
    operation.decodeFeaturePageD1NVMe(reply.data(), reply.size(), parent);
    const std::vector<Core::AttributeCompositePtr> nodes = nodesUnder(parent);
    // This has to stop the test on failure, because nodes[0] is read right after it.
    ASSERT_EQ(1u, nodes.size());
    EXPECT_EQ(std::vector<std::string>(
                  {"bNVMeFlags 0 1 ATTR_NAME_NVME_FLAG=ATTR_VALUE_NVME_FLAG_NVME_SUPPORTED",
                   "bNVMeFlags 1 0 "
                   "ATTR_NAME_NVME_FLAG=ATTR_VALUE_NVME_FLAG_NVME_CONFIGURATION_NOT_SUPPORTED"}),
              explainedLines(nodes[0]));
    // The raw value is checked as well as the entries, so the dump too must come from the first of
    // the two pages.
    EXPECT_EQ("0x01", textOf(ReadDeviceDiagnosticInfo::findMember(nodes[0], "bNVMeFlags"),
                             PageTreeKeys::ATTR_NAME_VALUE));
}

// The values are held in their own types: bit numbers u8 (u32 on the known
// bit of E/2), bit values int, meta values pairs holding std::string, the
// status and the node name C strings.
TEST(FeaturePageDecoders, EntriesHoldTheirValuesInTheirOwnTypes) {
    registerControllerStructures(false);
    // The detail word is 0x00000003: bit 0 is known and bit 1 unknown, so one reply yields one
    // entry of each kind. The 0x01 of page E/8 selects a named value of its enumeration.
    const PageBytes reply =
        FeatureReply().page(0xE, 2, {0x9A, 0x03, 0x00, 0x00, 0x00}).page(0xE, 8, {0x01}).bytes();
    ReadDeviceDiagnosticInfo operation;
    Core::AttributeCompositePtr parent(new Core::AttributeComposite());
    // The two calls fix the positions used below: nodes[0] is page E/2 and nodes[1] is page E/8.
    operation.decodeFeaturePageE2PerformDeviceMgmt(reply.data(), reply.size(), parent);
    operation.decodeFeaturePageE8ManufacturingData(reply.data(), reply.size(), parent);
    const std::vector<Core::AttributeCompositePtr> nodes = nodesUnder(parent);
    ASSERT_EQ(2u, nodes.size());

    // The checks go in steps: first that the attribute exists, then that get returns a pointer for
    // the expected type, then the value. Each earlier step must end the test on failure, because
    // the next one dereferences its result.
    const Core::AttributeValue *name = valueOf(nodes[0], PageTreeKeys::ATTR_NAME_NAME);
    ASSERT_NE(nullptr, name);
    ASSERT_NE(nullptr, name->get<const char *>());
    // The attribute holds a pointer to characters, so the text is compared rather than the
    // address.
    EXPECT_STREQ("SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_2_PERFORM_DEVICE_MGMT",
                 *name->get<const char *>());
    const Core::AttributeValue *size = valueOf(nodes[0], PageTreeKeys::ATTR_NAME_SIZE);
    ASSERT_NE(nullptr, size);
    // The size is looked up as uint64_t, and any other integer type would make this fail even if
    // the number were right.
    EXPECT_NE(nullptr, size->get<uint64_t>());

    const std::vector<Core::AttributeCompositePtr> bits =
        nodesUnder(ReadDeviceDiagnosticInfo::findMember(nodes[0], "dwDetailBitsSupported"));
    // Bits 2 to 31 are clear and unknown, so they give no entries. The count must match the two
    // rows below, which are indexed by the same loop.
    ASSERT_EQ(2u, bits.size());
    // The flag selects which type the bit number is expected in: unsigned int for the known bit,
    // unsigned char for the unknown one. It also selects the text and whether a status is
    // expected.
    struct Row {
        bool known;
        unsigned number;
    };
    const Row rows[] = {{true, 0}, {false, 1}};
    for (size_t i = 0; i < bits.size(); ++i) {
        SCOPED_TRACE(i);
        const Core::AttributeValue *number = valueOf(bits[i], PageTreeKeys::ATTR_NAME_VALUE);
        ASSERT_NE(nullptr, number);
        if (rows[i].known) {
            ASSERT_NE(nullptr, number->get<unsigned int>());
            EXPECT_EQ(rows[i].number, *number->get<unsigned int>());
            // Together with the check for unsigned int this pins the held type: the value must not
            // be readable as the narrower type used for unknown bits.
            EXPECT_EQ(nullptr, number->get<unsigned char>());
        } else {
            ASSERT_NE(nullptr, number->get<unsigned char>());
            EXPECT_EQ(rows[i].number, *number->get<unsigned char>());
        }
        const Core::AttributeValue *bitValue = valueOf(bits[i], PageTreeKeys::ATTR_NAME_BIT_VALUE);
        ASSERT_NE(nullptr, bitValue);
        ASSERT_NE(nullptr, bitValue->get<int>());
        // Both entries hold 1: the known bit is set in this reply, and an unknown bit gets an
        // entry only when it is set.
        EXPECT_EQ(1, *bitValue->get<int>());
        const Core::AttributeValue *meta = valueOf(bits[i], PageTreeKeys::ATTR_NAME_META_VALUE);
        ASSERT_NE(nullptr, meta);
        const Core::AttributePair *pair = meta->get<Core::AttributePair>();
        ASSERT_NE(nullptr, pair);
        // The second half of the pair is itself a value with a type of its own, so it needs its
        // own type check before it is read as a string.
        ASSERT_NE(nullptr, pair->second.get<std::string>());
        EXPECT_EQ(rows[i].known ? "ATTR_VALUE_SUPPORTED_DETAIL_BITS_REQUERY_SUPPORTED"
                                : "ATTR_VALUE_FLAG_UNKNOWN",
                  *pair->second.get<std::string>());
        const Core::AttributeValue *status = valueOf(bits[i], PageTreeKeys::ATTR_NAME_STATUS);
        // The status attribute marks unknown bits alone. On the known bit it has to be absent, not
        // merely empty.
        if (rows[i].known) {
            EXPECT_EQ(nullptr, status);
        } else {
            ASSERT_NE(nullptr, status);
            ASSERT_NE(nullptr, status->get<const char *>());
            EXPECT_STREQ("ATTR_VALUE_STATUS_UNKNOWN_BIT_SET", *status->get<const char *>());
        }
    }

    // The enumerated member: a pair in the member's own map, no children.
    Core::AttributeCompositePtr oem = ReadDeviceDiagnosticInfo::findMember(nodes[1], "bOEMID");
    // Here the pair sits on the member itself, while for flag members it sits on the child node of
    // each bit.
    const Core::AttributeValue *meta = valueOf(oem, PageTreeKeys::ATTR_NAME_META_VALUE);
    ASSERT_NE(nullptr, meta);
    ASSERT_NE(nullptr, meta->get<Core::AttributePair>());
    EXPECT_EQ("ATTR_NAME_MANUFACTURING_DATA_OEM_ID", meta->get<Core::AttributePair>()->first);
    ASSERT_NE(nullptr, meta->get<Core::AttributePair>()->second.get<std::string>());
    // The explanation is added beside the raw value and must not replace it, so both are found on
    // the same node.
    EXPECT_EQ("0x01", textOf(oem, PageTreeKeys::ATTR_NAME_VALUE)) << "the dump stays";
    EXPECT_TRUE(nodesUnder(oem).empty());
    // Looked up by the structure's name, the renamed nodes are not found.
    EXPECT_NE("SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_8_MANUFACTURING_DATA",
              textOf(nodes[1], PageTreeKeys::ATTR_NAME_NAME));
}

// Entries that reach the end of the reply: a wTotalLength above 512 is held
// to the reply, and an entry whose header ends at byte 512 is dumped as far
// as the reply goes, also one whose wPageLength claims data past it; nothing
// outside the 512 bytes is read (the sanitizer watches the heap copy).
TEST(FeaturePageDecoders, ReadNothingOutsideTheReply) {
    registerControllerStructures(false);
    // Filler entries up to byte 508, then the page whose header is the
    // reply's last four bytes.
    auto endingAt508 = [](uint8_t page, uint8_t subPage, uint16_t length) {
        // The reply header takes 4 bytes, the filler's header 4 and its data 500, which puts the
        // next entry at byte 508. Its own four-byte header then fills bytes 508 to 511. The entry
        // is given a length but no data, so any length above zero claims bytes that the reply does
        // not have, and the total length of 0xFFFF does not limit the reader either.
        FeatureReply reply;
        reply.entry(0x1F, 0, 500, PageBytes(500, 0x55));
        reply.entry(page, subPage, length, {});
        PageBytes bytes = reply.totalLength(0xFFFF).bytes();
        return bytes;
    };
    // The members column counts every child of the node, explained or not; a value of 1 is the
    // page header alone.
    struct Row {
        const char *what;
        PageBytes reply;
        size_t nodes;
        size_t members;
    };
    // The same header position is tried with an honest length of 0 and with lengths that claim
    // data past byte 512. Both must give the same result: a node holding just the header.
    const Row rows[] = {
        {"E/7 header at 508, no data", endingAt508(0xE, 7, 0), 1, 1},
        {"E/7 header at 508 claiming data", endingAt508(0xE, 7, 16), 1, 1},
        {"8/1 header at 508, no data", endingAt508(0x8, 1, 0), 1, 1},
        {"E/2 header at 508 claiming its data", endingAt508(0xE, 2, 5), 1, 1},
        {"C/1 header at 508, no data", endingAt508(0xC, 1, 0), 1, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_EQ(512u, row.reply.size());
        // A copy of exactly 512 bytes on the heap.
        std::unique_ptr<unsigned char[]> held(new unsigned char[512]);
        std::copy(row.reply.begin(), row.reply.end(), held.get());
        ReadDeviceDiagnosticInfo operation;
        Core::AttributeCompositePtr parent(new Core::AttributeComposite());
        // All decoders run over each reply, although only one of them has a page there. The node
        // count of 1 therefore also shows that the others find nothing in the filler entry.
        for (const FeaturePageDecoderRow &decoder : DECODERS_IN_ORDER)
            (operation.*decoder.decoder)(held.get(), 512, parent);
        const std::vector<Core::AttributeCompositePtr> nodes = nodesUnder(parent);
        ASSERT_EQ(row.nodes, nodes.size());
        for (const Core::AttributeCompositePtr &node : nodes) {
            // Only the page header lies inside the reply.
            EXPECT_EQ(row.members, nodesUnder(node).size());
            // Without data bytes inside the reply nothing may be explained, even where the page
            // length says that the members are held.
            EXPECT_TRUE(explainedLines(node).empty());
        }
    }

    // A page whose data reaches the reply's end, and one whose wPageLength
    // claims more: the members inside are dumped and explained, the rest of
    // the structure is not dumped.
    for (const uint16_t length : {uint16_t(2), uint16_t(20)}) {
        SCOPED_TRACE(length);
        FeatureReply reply;
        reply.entry(0x1F, 0, 498, PageBytes(498, 0x55));
        reply.entry(0x9, 1, length, {0x01, 0x02});
        std::unique_ptr<unsigned char[]> held(new unsigned char[512]);
        const PageBytes bytes = reply.totalLength(600).bytes();
        // This has to hold before the copy, since the buffer has room for 512 bytes and a longer
        // reply would be written past its end.
        ASSERT_EQ(512u, bytes.size());
        std::copy(bytes.begin(), bytes.end(), held.get());
        ReadDeviceDiagnosticInfo operation;
        Core::AttributeCompositePtr parent(new Core::AttributeComposite());
        operation.decodeFeaturePage91PowerManagement(held.get(), 512, parent);
        ASSERT_EQ(1u, nodesUnder(parent).size());
        const Core::AttributeCompositePtr node = nodesUnder(parent)[0];
        EXPECT_EQ(3u, nodesUnder(node).size()) << "the header and the bytes at 510 and 511";
        // Three entries come from each byte. 0x01 sets the first of three known power mode bits
        // and 0x02 the second of three known survival bits; neither has an unknown bit set, and
        // the third support byte would lie at 512.
        EXPECT_EQ(6u, explainedLines(node).size()) << "the two bytes the page holds";
    }
}

// A member the catalogue lacks loses its entries silently; the others are
// explained as ever.
TEST(FeaturePageDecoders, AMemberMissingFromTheCatalogueIsDroppedAlone) {
    // The catalogue is shared by the whole process, so layouts registered by an earlier test could
    // supply the member that has to be missing. A fresh process starts without them.
    TestUtil::inFreshProcess([] {
        ReadDeviceDiagnosticInfo operation;
        // Each member is given as name, offset, size and type. The header is registered as a
        // structure because the page below names it as the type of its first member.
        StructureTest::registerTestStructure("SENSE_FEATURE_PAGE_HEADER", 4,
                                             {{"bPageCode", 0, 1, "SA_BYTE"},
                                              {"bSubPageCode", 1, 1, "SA_BYTE"},
                                              {"wPageLength", 2, 2, "SA_WORD"}});
        // The structure keeps its length of 7 and the later members keep offsets 5 and 6, but
        // nothing describes offset 4, where bPowerModeSupportBitmap would be.
        StructureTest::registerTestStructure(
            "SENSE_FEATURE_PAGE_9_POWER_MANAGEMENT_SUB_PAGE_1", 7,
            {{"PageHeader", 0, 4, "SENSE_FEATURE_PAGE_HEADER"},
             {"bSurvivalModeFlag", 5, 1, "SA_BYTE"},
             {"bPowerModeSubCommandSupportBitmap", 6, 1, "SA_BYTE"}});
        // The byte at the undescribed offset is 0xFF, so any attempt to explain it would add
        // visible entries. 0x01 sets the first survival bit and 0x08 the one known sub-command
        // bit, giving the three lines and the single line expected below.
        const PageBytes reply = FeatureReply().page(0x9, 1, {0xFF, 0x01, 0x08}).bytes();
        Core::AttributeCompositePtr parent(new Core::AttributeComposite());
        operation.decodeFeaturePage91PowerManagement(reply.data(), reply.size(), parent);
        ASSERT_EQ(1u, nodesUnder(parent).size());
        EXPECT_EQ(std::vector<std::string>(
                      {"bSurvivalModeFlag 0 1 ATTR_NAME_SURVIVAL_MODE_FLAG="
                       "ATTR_VALUE_SURVIVAL_MODE_FLAG_SURVIVAL_MODE_SUPPORTED",
                       "bSurvivalModeFlag 1 0 ATTR_NAME_SURVIVAL_MODE_FLAG="
                       "ATTR_VALUE_SURVIVAL_MODE_FLAG_SURVIVAL_MODE_NOT_CONFIGURABLE",
                       "bSurvivalModeFlag 2 0 ATTR_NAME_SURVIVAL_MODE_FLAG="
                       "ATTR_VALUE_SURVIVAL_MODE_FLAG_SURVIVAL_MODE_NOT_ALWAYS_ENABLED",
                       "bPowerModeSubCommandSupportBitmap 3 1 "
                       "ATTR_NAME_POWER_MODE_SUB_CMD_GET_DEFAULT_MODE_FLAG="
                       "ATTR_VALUE_POWER_MODE_SUB_CMD_GET_DEFAULT_MODE_FLAG_ENABLED"}),
                  explainedLines(nodesUnder(parent)[0]));
    });
}
