#include "schemaphysicaldrive.h"

#include "copyptr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Schema::PhysicalDrive;
typedef std::vector<unsigned char> Bytes;

const size_t IDENTIFY_SIZE = 3072;

// An Identify Physical Drive reply with the fields the code tables read.
struct Identify {
    uint8_t interfaceCode = 0;
    uint32_t rotationalSpeed = 0;
    uint8_t driveFlags = 0;      // byte 103
    uint16_t moreDriveFlags = 0; // byte 1222
    uint16_t blockSize = 512;
    uint32_t recordingFlags = 0; // byte 1932
};

void putLittle(Bytes &bytes, size_t offset, uint64_t value, size_t width) {
    for (size_t i = 0; i < width; ++i)
        bytes[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

Bytes bytesOf(const Identify &fields, size_t size = IDENTIFY_SIZE) {
    Bytes bytes(IDENTIFY_SIZE, 0);
    putLittle(bytes, 2, fields.blockSize, 2);
    bytes[103] = fields.driveFlags;
    putLittle(bytes, 116, fields.rotationalSpeed, 4);
    bytes[120] = fields.interfaceCode;
    putLittle(bytes, 1222, fields.moreDriveFlags, 2);
    putLittle(bytes, 1932, fields.recordingFlags, 4);
    bytes.resize(size);
    return bytes;
}

Common::copy_ptr<unsigned char> replyOf(const Bytes &bytes) {
    return Common::copy_ptr<unsigned char>(bytes.data(), bytes.size(), Common::CopyByteBlock());
}

Common::copy_ptr<unsigned char> replyOf(const Identify &fields) { return replyOf(bytesOf(fields)); }

struct CodeRow {
    unsigned code;
    const char *expected;
};

TEST(PhysicalDriveValuesTest, InterfaceCodes) {
    const CodeRow rows[] = {
        {0, "ATTR_VALUE_INTERFACE_UNKNOWN"},
        {1, "ATTR_VALUE_INTERFACE_SATA"},
        {2, "ATTR_VALUE_INTERFACE_SAS"},
        {3, "ATTR_VALUE_INTERFACE_UNKNOWN"},
        {4, "ATTR_VALUE_INTERFACE_UNKNOWN"},
        {5, "ATTR_VALUE_INTERFACE_EXPANDER"},
        {6, "ATTR_VALUE_INTERFACE_SEP"},
        {7, "ATTR_VALUE_INTERFACE_CONTROLLER"},
        {8, "ATTR_VALUE_INTERFACE_SMP"},
        {9, "ATTR_VALUE_INTERFACE_NVME_HDD"},
        {10, "ATTR_VALUE_INTERFACE_UNKNOWN"},
        {254, "ATTR_VALUE_INTERFACE_UNKNOWN"},
        {255, "ATTR_VALUE_INTERFACE_PHY_NOT_CONNECTED"},
    };
    for (const CodeRow &row : rows)
        EXPECT_EQ(PhysicalDrive::toInterfaceValue(static_cast<uint8_t>(row.code)), row.expected)
            << "code " << row.code;
}

TEST(PhysicalDriveValuesTest, ProtocolFollowsTheInterfaceCode) {
    const CodeRow rows[] = {
        {0, "ATTR_VALUE_PROTOCOL_OTHER"},   {1, "ATTR_VALUE_PROTOCOL_SATA"},
        {2, "ATTR_VALUE_PROTOCOL_SAS"},     {3, "ATTR_VALUE_PROTOCOL_OTHER"},
        {5, "ATTR_VALUE_PROTOCOL_OTHER"},   {8, "ATTR_VALUE_PROTOCOL_OTHER"},
        {9, "ATTR_VALUE_PROTOCOL_NVME"},    {10, "ATTR_VALUE_PROTOCOL_OTHER"},
        {255, "ATTR_VALUE_PROTOCOL_OTHER"},
    };
    for (const CodeRow &row : rows) {
        Identify fields;
        fields.interfaceCode = static_cast<uint8_t>(row.code);
        EXPECT_EQ(PhysicalDrive::toProtocolValue(replyOf(fields)), row.expected)
            << "code " << row.code;
    }
}

// The drive interface and the media type read the same fields: one table.
TEST(PhysicalDriveValuesTest, DriveInterfaceAndMediaTypeFromTheDriveKind) {
    struct Row {
        const char *name;
        Identify fields;
        const char *driveInterface;
        const char *mediaType;
    };
    auto drive = [](uint8_t code, uint32_t speed, uint8_t flags, uint16_t moreFlags,
                    uint16_t blockSize) {
        Identify fields;
        fields.interfaceCode = code;
        fields.rotationalSpeed = speed;
        fields.driveFlags = flags;
        fields.moreDriveFlags = moreFlags;
        fields.blockSize = blockSize;
        return fields;
    };
    const Row rows[] = {
        {"SAS, speed 1, 4K blocks", drive(2, 1, 0, 0, 4096), "ATTR_VALUE_INTERFACE_SAS_SSD_4K",
         "ATTR_VALUE_MEDIA_TYPE_SSD"},
        {"SAS, speed 0, flag clear", drive(2, 0, 0, 0, 512), "ATTR_VALUE_INTERFACE_SAS_UNKNOWN",
         "ATTR_VALUE_MEDIA_TYPE_OTHER"},
        {"SAS, 7200 rpm", drive(2, 7200, 0, 0, 512), "ATTR_VALUE_INTERFACE_SAS",
         "ATTR_VALUE_MEDIA_TYPE_HDD"},
        {"SAS, speed 0, hard disk flag, 4K", drive(2, 0, 0x01, 0, 4096),
         "ATTR_VALUE_INTERFACE_SAS_4K", "ATTR_VALUE_MEDIA_TYPE_HDD"},
        {"SAS, speed 0 and flag clear, 4K", drive(2, 0, 0, 0, 4096),
         "ATTR_VALUE_INTERFACE_SAS_UNKNOWN_4K", "ATTR_VALUE_MEDIA_TYPE_OTHER"},
        {"SATA, speed 0, hard disk flag", drive(1, 0, 0x01, 0, 512), "ATTR_VALUE_INTERFACE_SATA",
         "ATTR_VALUE_MEDIA_TYPE_HDD"},
        {"SATA, speed 0, flag clear", drive(1, 0, 0, 0, 512), "ATTR_VALUE_INTERFACE_SATA_UNKNOWN",
         "ATTR_VALUE_MEDIA_TYPE_OTHER"},
        {"SATA, other flag bits only", drive(1, 0, 0xFE, 0, 512),
         "ATTR_VALUE_INTERFACE_SATA_UNKNOWN", "ATTR_VALUE_MEDIA_TYPE_OTHER"},
        {"SATA, solid-state flag beats 7200 rpm", drive(1, 7200, 0, 0x0020, 512),
         "ATTR_VALUE_INTERFACE_SATA_SSD", "ATTR_VALUE_MEDIA_TYPE_SSD"},
        {"SATA, solid-state flag at speed 0", drive(1, 0, 0, 0x0020, 512),
         "ATTR_VALUE_INTERFACE_SATA_SSD", "ATTR_VALUE_MEDIA_TYPE_SSD"},
        {"SATA, flag word 0x2000 is not the solid-state bit", drive(1, 7200, 0, 0x2000, 512),
         "ATTR_VALUE_INTERFACE_SATA", "ATTR_VALUE_MEDIA_TYPE_HDD"},
        {"SATA, speed 0x01000000 is not speed 1", drive(1, 0x01000000, 0, 0, 512),
         "ATTR_VALUE_INTERFACE_SATA", "ATTR_VALUE_MEDIA_TYPE_HDD"},
        {"NVMe, speed 1", drive(9, 1, 0, 0, 512), "ATTR_VALUE_INTERFACE_NVME_SSD",
         "ATTR_VALUE_MEDIA_TYPE_SSD"},
        {"NVMe, 15000 rpm, 4K", drive(9, 15000, 0, 0, 4096), "ATTR_VALUE_INTERFACE_NVME_HDD_4K",
         "ATTR_VALUE_MEDIA_TYPE_HDD"},
        {"NVMe, speed 0", drive(9, 0, 0, 0, 512), "ATTR_VALUE_INTERFACE_NVME_UNKNOWN",
         "ATTR_VALUE_MEDIA_TYPE_OTHER"},
        {"expander, 4K", drive(5, 0, 0, 0, 4096), "ATTR_VALUE_INTERFACE_EXPANDER_4K",
         "ATTR_VALUE_MEDIA_TYPE_OTHER"},
        {"expander, speed 1", drive(5, 1, 0, 0, 512), "ATTR_VALUE_INTERFACE_EXPANDER",
         "ATTR_VALUE_MEDIA_TYPE_OTHER"},
        {"not connected, 7200 rpm", drive(255, 7200, 0, 0, 512),
         "ATTR_VALUE_INTERFACE_PHY_NOT_CONNECTED", "ATTR_VALUE_MEDIA_TYPE_OTHER"},
        {"unknown code, 4K", drive(0, 1, 0, 0, 4096), "ATTR_VALUE_INTERFACE_UNKNOWN_4K",
         "ATTR_VALUE_MEDIA_TYPE_OTHER"},
        {"block size 4097", drive(2, 7200, 0, 0, 4097), "ATTR_VALUE_INTERFACE_SAS",
         "ATTR_VALUE_MEDIA_TYPE_HDD"},
        {"block size 16 (0x1000 byte-swapped)", drive(2, 7200, 0, 0, 0x0010),
         "ATTR_VALUE_INTERFACE_SAS", "ATTR_VALUE_MEDIA_TYPE_HDD"},
    };
    for (const Row &row : rows) {
        const Common::copy_ptr<unsigned char> reply = replyOf(row.fields);
        EXPECT_EQ(PhysicalDrive::toDriveInterfaceValue(reply), row.driveInterface) << row.name;
        EXPECT_EQ(PhysicalDrive::toMediaTypeValue(reply), row.mediaType) << row.name;
    }
}

TEST(PhysicalDriveValuesTest, RecordingSupportFirstSetBitWins) {
    const CodeRow rows[] = {
        {0, "ATTR_VALUE_SHINGLED_MAGNETIC_RECORDING_SUPPORT_NONE"},
        {0x0400, "ATTR_VALUE_SHINGLED_MAGNETIC_RECORDING_SUPPORT_NONE"},
        {0x0800, "ATTR_VALUE_SHINGLED_MAGNETIC_RECORDING_SUPPORT_HA"},
        {0x1000, "ATTR_VALUE_SHINGLED_MAGNETIC_RECORDING_SUPPORT_HM"},
        {0x2000, "ATTR_VALUE_SHINGLED_MAGNETIC_RECORDING_SUPPORT_DM"},
        {0x2800, "ATTR_VALUE_SHINGLED_MAGNETIC_RECORDING_SUPPORT_HA"},
        {0x3000, "ATTR_VALUE_SHINGLED_MAGNETIC_RECORDING_SUPPORT_HM"},
        {0x4000, "ATTR_VALUE_SHINGLED_MAGNETIC_RECORDING_SUPPORT_NONE"},
        {0x00080000, "ATTR_VALUE_SHINGLED_MAGNETIC_RECORDING_SUPPORT_NONE"},
        {0xFFFFFFFF, "ATTR_VALUE_SHINGLED_MAGNETIC_RECORDING_SUPPORT_HA"},
    };
    for (const CodeRow &row : rows) {
        Identify fields;
        fields.recordingFlags = row.code;
        EXPECT_EQ(PhysicalDrive::toSMRSupportValue(replyOf(fields)), row.expected)
            << "flags 0x" << std::hex << row.code;
    }
}

// A reply shorter than the fields it should hold: the missing fields read as
// 0 and nothing past the buffer is touched.
TEST(PhysicalDriveValuesTest, ShortRepliesReadMissingFieldsAsZero) {
    Identify ssd;
    ssd.interfaceCode = 2;
    ssd.rotationalSpeed = 7200;
    ssd.moreDriveFlags = 0x0020;
    ssd.blockSize = 4096;
    ssd.recordingFlags = 0x0800;
    struct Row {
        const char *name;
        Common::copy_ptr<unsigned char> reply;
        const char *driveInterface, *protocol, *mediaType, *recording;
    };
    const Row rows[] = {
        {"no buffer", Common::copy_ptr<unsigned char>(), "ATTR_VALUE_INTERFACE_UNKNOWN",
         "ATTR_VALUE_PROTOCOL_OTHER", "ATTR_VALUE_MEDIA_TYPE_OTHER",
         "ATTR_VALUE_SHINGLED_MAGNETIC_RECORDING_SUPPORT_NONE"},
        {"empty buffer", replyOf(Bytes()), "ATTR_VALUE_INTERFACE_UNKNOWN",
         "ATTR_VALUE_PROTOCOL_OTHER", "ATTR_VALUE_MEDIA_TYPE_OTHER",
         "ATTR_VALUE_SHINGLED_MAGNETIC_RECORDING_SUPPORT_NONE"},
        {"ends inside the block size", replyOf(bytesOf(ssd, 3)), "ATTR_VALUE_INTERFACE_UNKNOWN",
         "ATTR_VALUE_PROTOCOL_OTHER", "ATTR_VALUE_MEDIA_TYPE_OTHER",
         "ATTR_VALUE_SHINGLED_MAGNETIC_RECORDING_SUPPORT_NONE"},
        {"ends before the interface code", replyOf(bytesOf(ssd, 120)),
         "ATTR_VALUE_INTERFACE_UNKNOWN_4K", "ATTR_VALUE_PROTOCOL_OTHER",
         "ATTR_VALUE_MEDIA_TYPE_OTHER", "ATTR_VALUE_SHINGLED_MAGNETIC_RECORDING_SUPPORT_NONE"},
        {"ends after the interface code", replyOf(bytesOf(ssd, 121)), "ATTR_VALUE_INTERFACE_SAS_4K",
         "ATTR_VALUE_PROTOCOL_SAS", "ATTR_VALUE_MEDIA_TYPE_HDD",
         "ATTR_VALUE_SHINGLED_MAGNETIC_RECORDING_SUPPORT_NONE"},
        {"ends inside the solid-state flags", replyOf(bytesOf(ssd, 1223)),
         "ATTR_VALUE_INTERFACE_SAS_4K", "ATTR_VALUE_PROTOCOL_SAS", "ATTR_VALUE_MEDIA_TYPE_HDD",
         "ATTR_VALUE_SHINGLED_MAGNETIC_RECORDING_SUPPORT_NONE"},
        {"ends inside the recording flags", replyOf(bytesOf(ssd, 1935)),
         "ATTR_VALUE_INTERFACE_SAS_SSD_4K", "ATTR_VALUE_PROTOCOL_SAS", "ATTR_VALUE_MEDIA_TYPE_SSD",
         "ATTR_VALUE_SHINGLED_MAGNETIC_RECORDING_SUPPORT_NONE"},
        {"ends after the recording flags", replyOf(bytesOf(ssd, 1936)),
         "ATTR_VALUE_INTERFACE_SAS_SSD_4K", "ATTR_VALUE_PROTOCOL_SAS", "ATTR_VALUE_MEDIA_TYPE_SSD",
         "ATTR_VALUE_SHINGLED_MAGNETIC_RECORDING_SUPPORT_HA"},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(PhysicalDrive::toDriveInterfaceValue(row.reply), row.driveInterface) << row.name;
        EXPECT_EQ(PhysicalDrive::toProtocolValue(row.reply), row.protocol) << row.name;
        EXPECT_EQ(PhysicalDrive::toMediaTypeValue(row.reply), row.mediaType) << row.name;
        EXPECT_EQ(PhysicalDrive::toSMRSupportValue(row.reply), row.recording) << row.name;
    }
}

TEST(PhysicalDriveValuesTest, LinkRatesShareOneTableInThreeFamilies) {
    struct Row {
        unsigned code;
        const char *serial; // suffix for a SAS or SATA link
        const char *nvme;
    };
    const Row rows[] = {
        {0, "UNKNOWN", "UNKNOWN"},
        {1, "PHY_DISABLED", "UNKNOWN"},
        {2, "NEGOTIATION_FAILED", "UNKNOWN"},
        {3, "SATA_SPIN_UP_HOLD", "UNKNOWN"},
        {4, "UNKNOWN", "UNKNOWN"},
        {7, "UNKNOWN", "UNKNOWN"},
        {8, "1_5_GBPS", "PCIE_GEN1"},
        {9, "3_0_GBPS", "PCIE_GEN2"},
        {10, "6_0_GBPS", "PCIE_GEN3"},
        {11, "12_0_GBPS", "PCIE_GEN4"},
        {12, "22_5_GBPS", "PCIE_GEN5"},
        {13, "UNKNOWN", "UNKNOWN"},
        {255, "UNKNOWN", "UNKNOWN"},
    };
    for (const Row &row : rows) {
        const uint8_t code = static_cast<uint8_t>(row.code);
        for (bool nvme : {false, true}) {
            const std::string suffix = nvme ? row.nvme : row.serial;
            const std::string where =
                "code " + std::to_string(row.code) + (nvme ? " (NVMe)" : " (SAS/SATA)");
            EXPECT_EQ(PhysicalDrive::toMaximumLinkRateValue(code, nvme),
                      "ATTR_VALUE_MAXIMUM_LINK_RATE_" + suffix)
                << where;
            EXPECT_EQ(PhysicalDrive::toNegotiatedLinkRateValue(code, nvme),
                      "ATTR_VALUE_NEGOTIATED_LINK_RATE_" + suffix)
                << where;
            EXPECT_EQ(PhysicalDrive::toNegotiatedPhysicalLinkRateValue(code, nvme),
                      "ATTR_VALUE_NEGOTIATED_PHYSICAL_LINK_RATE_" + suffix)
                << where;
        }
    }
}

TEST(PhysicalDriveValuesTest, LastFailureReasons) {
    const CodeRow rows[] = {
        {0, "NO_FAILURE"},
        {1, "INIT_REPLACEMENT_TOO_SMALL"},
        {9, "MEDIUM_ERROR_1"},
        {10, "MEDIUM_ERROR_2"},
        {20, "HOT_REMOVED"},
        {36, "DRIVE_NOT_IN_48BIT_MODE"},
        {43, "WRITE_RETRIES_FAILED"},
        {44, "UNKNOWN"},
        {47, "UNKNOWN"},
        {48, "INVALID_TARGET_TSH"},
        {56, "PHY_RESET_FAILED"},
        {57, "UNKNOWN"},
        {63, "UNKNOWN"},
        {64, "ONLY_ONE_CTLR_CAN_SEE_DRIVE"},
        {66, "UNEXPECTED_REPLACEMENT"},
        {67, "UNKNOWN"},
        {127, "UNKNOWN"},
        {128, "OFFLINE_ERASE"},
        {131, "OFFLINE_ERASE_COMPLETE"},
        {132, "UNKNOWN"},
        {255, "UNKNOWN"},
    };
    for (const CodeRow &row : rows)
        EXPECT_EQ(PhysicalDrive::toLastFailureReasonValue(static_cast<uint8_t>(row.code)),
                  std::string("ATTR_VALUE_LAST_FAILURE_REASON_") + row.expected)
            << "code " << row.code;
}

} // namespace
