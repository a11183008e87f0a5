#include "deviceaddress.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

using Interface::SysMod::DeviceAddress;

namespace {

// An address text with the given fields set and all others empty.
std::string address(const std::vector<std::pair<int, std::string>> &set) {
    DeviceAddress::Fields fields;
    for (const auto &entry : set)
        fields[size_t(entry.first)] = entry.second;
    return DeviceAddress::join(fields);
}

std::string repeat(const std::string &text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

} // namespace

TEST(DeviceAddressText, JoinAndSplitOfEmptyFields) {
    DeviceAddress::Fields empty;
    std::string joined = DeviceAddress::join(empty);
    EXPECT_EQ(repeat("\r\n", 27), joined);

    DeviceAddress::Fields fields;
    fields.fill("stale");
    DeviceAddress::split(joined, fields);
    for (size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ("", fields[i]) << "field " << i;
}

TEST(DeviceAddressText, SplitTable) {
    struct Row {
        const char *name;
        std::string text;
        std::vector<std::pair<int, std::string>> expected; // fields not named are empty
    };
    const std::vector<Row> rows = {
        {"empty text", "", {}},
        {"two words", "first\r\nsecond", {{0, "first"}, {1, "second"}}},
        {"lone CR and LF are not separators", "a\rb\nc\r\nd", {{0, "a\rb\nc"}, {1, "d"}}},
        {"empty fields between separators", "\r\n\r\nthird", {{2, "third"}}},
        {"trailing separator", "x\r\n", {{0, "x"}}},
        {"more than 27 separators keep the rest in field 27",
         repeat("f\r\n", 27) + "last\r\nextra",
         {{0, "f"},  {1, "f"},  {2, "f"},  {3, "f"},  {4, "f"},  {5, "f"},  {6, "f"},
          {7, "f"},  {8, "f"},  {9, "f"},  {10, "f"}, {11, "f"}, {12, "f"}, {13, "f"},
          {14, "f"}, {15, "f"}, {16, "f"}, {17, "f"}, {18, "f"}, {19, "f"}, {20, "f"},
          {21, "f"}, {22, "f"}, {23, "f"}, {24, "f"}, {25, "f"}, {26, "f"}, {27, "last\r\nextra"}}},
    };
    for (const Row &row : rows) {
        DeviceAddress::Fields expected;
        for (const auto &entry : row.expected)
            expected[size_t(entry.first)] = entry.second;
        DeviceAddress::Fields fields;
        fields.fill("stale");
        DeviceAddress::split(row.text, fields);
        // The views of one pass and of one field at a time cut the same fields.
        DeviceAddress::FieldViews views;
        views.fill("stale");
        DeviceAddress::splitViews(row.text, views);
        for (size_t i = 0; i < fields.size(); ++i) {
            EXPECT_EQ(expected[i], fields[i]) << row.name << ", field " << i;
            EXPECT_EQ(expected[i], views[i]) << row.name << ", view " << i;
            EXPECT_EQ(expected[i], DeviceAddress::fieldView(row.text, DeviceAddress::Field(i)))
                << row.name << ", field view " << i;
        }
    }
}

// A split into fields that hold texts already leaves no trace of them.
TEST(DeviceAddressText, SplitIntoUsedFieldsReplacesEveryOne) {
    DeviceAddress::Fields fields;
    fields.fill(std::string(40, 'o'));
    DeviceAddress::split("short\r\n\r\n" + std::string(30, 'n'), fields);
    EXPECT_EQ("short", fields[0]);
    EXPECT_EQ("", fields[1]);
    EXPECT_EQ(std::string(30, 'n'), fields[2]);
    for (size_t i = 3; i < fields.size(); ++i)
        EXPECT_EQ("", fields[i]) << "field " << i;
}

TEST(DeviceAddressText, FindSeparator) {
    struct Row {
        const char *text;
        size_t from;
        size_t expected;
    };
    const size_t none = std::string::npos;
    const Row rows[] = {
        {"", 0, none},          {"ab", 0, none},     {"a\r\nb", 0, 1}, {"a\r\nb", 1, 1},
        {"a\r\nb", 2, none},    {"\r\r\n", 0, 1},    {"x\r", 0, none}, {"\n\r\r\n\r\n", 0, 2},
        {"\n\r\r\n\r\n", 3, 4}, {"a\r\nb", 9, none},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.expected, DeviceAddress::findSeparator(row.text, row.from))
            << "\"" << row.text << "\" from " << row.from;
}

TEST(DeviceAddressText, JoinAndSplitAreInverse) {
    DeviceAddress::Fields fields;
    for (size_t i = 0; i < fields.size(); ++i)
        fields[i] = i % 3 == 0 ? std::string() : "value " + std::to_string(i) + " :/x";
    std::string joined = DeviceAddress::join(fields);
    EXPECT_EQ(DeviceAddress::split(joined), fields);
    EXPECT_EQ(joined, DeviceAddress::join(DeviceAddress::split(joined)));
    EXPECT_EQ("value 1 :/x", DeviceAddress::split(joined)[DeviceAddress::pciSubsystemId]);
}

TEST(DeviceAddressText, JoinBlanksLineEndsInsideFields) {
    struct Row {
        const char *name;
        size_t field;
        std::string text;
        std::string expected;
    };
    const std::vector<Row> rows = {
        {"separator inside a serial", DeviceAddress::serialNumber, "AB\r\nCD", "AB  CD"},
        {"lone CR and LF", DeviceAddress::model, "a\rb\nc", "a b c"},
        {"line end at the end of the first field", DeviceAddress::pciDeviceId, "10F00A10\r\n",
         "10F00A10  "},
        {"line ends only, in the last field", DeviceAddress::ideChannel, "\n\r\n\r", "    "},
        {"separator pairs that would make extra fields", DeviceAddress::firmwareVersion,
         repeat("1\r\n", 30), repeat("1  ", 30)},
    };
    for (const Row &row : rows) {
        DeviceAddress::Fields fields;
        fields[DeviceAddress::protocolNumber] = "5";
        fields[DeviceAddress::deviceKind] = DeviceAddress::KIND_DUMB_HBA;
        fields[row.field] = row.text;
        const std::string joined = DeviceAddress::join(fields);
        size_t separators = 0;
        for (std::string::size_type at = joined.find("\r\n"); at != std::string::npos;
             at = joined.find("\r\n", at + 2))
            ++separators;
        EXPECT_EQ(27u, separators) << row.name;

        DeviceAddress::Fields expected = fields;
        expected[row.field] = row.expected;
        EXPECT_EQ(expected, DeviceAddress::split(joined)) << row.name;
    }
}

TEST(DeviceAddressAccessors, TargetAddressAndBytes) {
    struct Row {
        const char *name;
        std::string field21;
        std::string target;
        size_t byteCount;
        std::vector<unsigned char> bytes; // the full 8-byte buffer afterwards (prefilled 0xAA)
    };
    const unsigned char X = 0xAA;
    const std::vector<Row> rows = {
        {"adapter's own CISS address",
         "CISS:0000000000000000",
         "0000000000000000",
         8,
         {0, 0, 0, 0, 0, 0, 0, 0}},
        {"CISS alone", "CISS:", "", 0, {X, X, X, X, X, X, X, X}},
        {"CISS LUN",
         "CISS:00400001C0000000",
         "00400001C0000000",
         8,
         {0x00, 0x40, 0x00, 0x01, 0xC0, 0x00, 0x00, 0x00}},
        {"longer than 8 bytes",
         "CISS:0102030405060708090A",
         "0102030405060708090A",
         8,
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {"odd last digit ignored", "CISS:ABC", "ABC", 1, {0xAB, X, X, X, X, X, X, X}},
        {"lower-case digits", "CISS:ff", "ff", 1, {0xFF, X, X, X, X, X, X, X}},
        {"CSMI address",
         "CSMI:7:5000C50012345678",
         "5000C50012345678",
         8,
         {0x50, 0x00, 0xC5, 0x00, 0x12, 0x34, 0x56, 0x78}},
        {"CSMI without second colon", "CSMI:7", "", 0, {X, X, X, X, X, X, X, X}},
        {"BMIC address", "BMIC:3", "", 0, {X, X, X, X, X, X, X, X}},
        {"SCSI address", "SCSI:0:1:0", "", 0, {X, X, X, X, X, X, X, X}},
        {"empty", "", "", 0, {X, X, X, X, X, X, X, X}},
    };
    for (const Row &row : rows) {
        std::string text = address({{DeviceAddress::protocolAddress, row.field21}});
        EXPECT_EQ(row.target, DeviceAddress::getTargetAddress(text)) << row.name;
        unsigned char out[8];
        std::memset(out, X, sizeof(out));
        EXPECT_EQ(row.byteCount, DeviceAddress::getTargetAddressBytes(text, out)) << row.name;
        EXPECT_EQ(row.bytes, std::vector<unsigned char>(out, out + 8)) << row.name;
    }
}

TEST(DeviceAddressAccessors, LogicalDriveNumber) {
    struct Row {
        const char *name;
        std::string field21;
        std::string kind;
        uint16_t expected;
    };
    const std::vector<Row> rows = {
        {"local logical device uses byte 2", "CISS:0000050000000000", "LOCAL_LOGICAL_DEVICE", 5},
        {"external logical device uses byte 2", "CISS:00001100C7000000", "EXTERNAL_LOGICAL_DEVICE",
         0x11},
        {"drive uses byte 3 without its high bits", "CISS:000011C700000000", "PHYSICAL_DRIVE", 7},
        {"empty kind uses byte 3", "CISS:0000004500000000", "", 5},
        {"BMIC address gives 0", "BMIC:3", "LOCAL_LOGICAL_DRIVE", 0},
        {"CSMI address gives 0", "CSMI:1:0000000000000503", "PHYSICAL_DRIVE", 0},
        {"CISS alone gives 0", "CISS:", "LOCAL_LOGICAL_DEVICE", 0},
    };
    for (const Row &row : rows) {
        std::string text = address(
            {{DeviceAddress::protocolAddress, row.field21}, {DeviceAddress::deviceKind, row.kind}});
        EXPECT_EQ(row.expected, DeviceAddress::getLogicalDriveNumber(text)) << row.name;
    }
}

TEST(DeviceAddressAccessors, PhyIdsAndParentSasAddress) {
    struct Row {
        const char *name;
        std::string field21;
        std::string field24;
        uint8_t phy;
        uint8_t parentPhy;
        std::string parentSas;
    };
    const std::vector<Row> rows = {
        {"CSMI parent", "", "CSMI:7:5000C50012345678", 0, 7, "5000C50012345678"},
        {"CSMI without second colon", "CSMI:7", "CSMI:", 0, 0, ""},
        {"own phy", "CSMI:12:0000000000000001", "CSMI:3:5000000000000000", 12, 3,
         "5000000000000000"},
        {"phy wraps to 8 bits", "CSMI:300:00", "", 44, 0, ""},
        {"CISS parent", "CISS:0000000000000000", "CISS:0000000000000000", 0, 0, ""},
        {"digits end the number", "CSMI:4x:AB", "CSMI:+9z:CD", 4, 9, "CD"},
    };
    for (const Row &row : rows) {
        std::string text = address({{DeviceAddress::protocolAddress, row.field21},
                                    {DeviceAddress::parentAddress, row.field24}});
        EXPECT_EQ(row.phy, DeviceAddress::getPhyId(text)) << row.name;
        EXPECT_EQ(row.parentPhy, DeviceAddress::getParentPhyId(text)) << row.name;
        EXPECT_EQ(row.parentSas, DeviceAddress::getParentSASAddress(text)) << row.name;
    }
}

TEST(DeviceAddressAccessors, SameDevice) {
    struct Row {
        const char *name;
        std::string adapterA, targetA, adapterB, targetB;
        bool expected;
    };
    const std::vector<Row> rows = {
        {"same adapter and address", "/sys/devices/pci0/0000:01:00.0", "CISS:0000000000004000",
         "/sys/devices/pci0/0000:01:00.0", "CISS:0000000000004000", true},
        {"same address on different adapters", "/sys/devices/pci0/0000:01:00.0",
         "CISS:0000000000004000", "/sys/devices/pci0/0000:02:00.0", "CISS:0000000000004000", false},
        {"different addresses on one adapter", "/a", "CISS:0000000000004000", "/a",
         "CISS:0000000000004001", false},
        {"byte-wise comparison", "/a", "CISS:00000000000040AB", "/a", "CISS:00000000000040ab",
         false},
        {"prefix of the other", "/a", "CISS:00", "/a", "CISS:0000", false},
    };
    for (const Row &row : rows) {
        std::string a = address({{DeviceAddress::adapterId, row.adapterA},
                                 {DeviceAddress::protocolAddress, row.targetA},
                                 {DeviceAddress::serialNumber, "one"}});
        std::string b = address({{DeviceAddress::adapterId, row.adapterB},
                                 {DeviceAddress::protocolAddress, row.targetB},
                                 {DeviceAddress::serialNumber, "other"}});
        EXPECT_EQ(row.expected, DeviceAddress::isSameDevice(a, b)) << row.name;
    }
}

TEST(DeviceAddressAccessors, DeviceNumberTypeCodeAndAdapterId) {
    const std::vector<std::pair<std::string, uint16_t>> numbers = {
        {"12", 12}, {"", 0}, {"  +7x", 7}, {"abc", 0}, {"65537", 1}, {"-1", 65535}};
    for (const auto &row : numbers)
        EXPECT_EQ(row.second, DeviceAddress::getDeviceNumber(
                                  address({{DeviceAddress::deviceNumber, row.first}})))
            << "field 19 \"" << row.first << "\"";

    const std::vector<std::pair<std::string, uint32_t>> kinds = {{"SEP", 6},
                                                                 {"EXPANDER", 5},
                                                                 {"PHYSICAL_DRIVE", 0},
                                                                 {"TAPE_DRIVE", 1},
                                                                 {"", 8},
                                                                 {"sep", 8},
                                                                 {"LOCAL_LOGICAL_DEVICE", 8},
                                                                 {"ARRAY_CONTROLLER", 8},
                                                                 {"PHYSICAL_DRIVE ", 8}};
    for (const auto &row : kinds)
        EXPECT_EQ(row.second, DeviceAddress::getDeviceTypeCode(
                                  address({{DeviceAddress::deviceKind, row.first}})))
            << "field 23 \"" << row.first << "\"";

    EXPECT_EQ("/sys/devices/pci0000:00/0000:00:02.0/0000:03:00.0",
              DeviceAddress::getAdapterId(address(
                  {{DeviceAddress::adapterId, "/sys/devices/pci0000:00/0000:00:02.0/0000:03:00.0"},
                   {DeviceAddress::nodeName, "/dev/sg3"}})));
    EXPECT_EQ("", DeviceAddress::getAdapterId("only\r\nthree\r\nfields"));
}

TEST(DeviceAddressAccessors, ProtocolNames) {
    const std::vector<std::pair<unsigned, std::string>> rows = {
        {0, "CISS"},     {1, "CISS_PQI"}, {2, "SIS"},      {3, "CSMI"},
        {4, "CSMI_PQI"}, {5, "SCSI"},     {6, "Unknown"},  {7, "ESXnNVZA"},
        {8, "ESXnPQI"},  {9, "Unknown"},  {10, "Unknown"}, {0xFFFFFFFFu, "Unknown"}};
    for (const auto &row : rows)
        EXPECT_EQ(row.second, DeviceAddress::getProtocolName(row.first))
            << "protocol " << row.first;
}

TEST(DeviceAddressAccessors, BytesToHex) {
    const unsigned char bytes[] = {0x00, 0xAB, 0x05, 0xff};
    EXPECT_EQ("00AB05FF", DeviceAddress::bytesToHex(bytes, sizeof(bytes)));
    EXPECT_EQ("", DeviceAddress::bytesToHex(bytes, 0));
    unsigned char back[4] = {0};
    EXPECT_EQ(4u, DeviceAddress::hexToBytes("00AB05FF", back, sizeof(back)));
    EXPECT_EQ(0, std::memcmp(bytes, back, sizeof(bytes)));
}
