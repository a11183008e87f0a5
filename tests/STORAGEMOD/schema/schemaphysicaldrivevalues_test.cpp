/*
 * Checks how raw drive codes and Identify Physical Drive replies become attribute value strings.
 * IdentifyFields holds the inputs of one case, bytesOf lays them out at their byte offsets and
 * replyOf wraps the result in the held buffer that the reply-based converters take. Converters
 * that take a bare code are called without a reply. The tables store just the end of each expected
 * string, and the common prefix is added when a row is compared.
 */
#include "schemaphysicaldrive.h"

#include "copyptr.h"

#include "STORAGEMOD/schema/schematestsupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace SchemaTest;

namespace {

using BmicTest::putLe;
using Schema::PhysicalDrive;

// Long enough for the highest field written by bytesOf, which ends at byte 1935, so its
// fixed-offset writes stay inside the vector.
const size_t IDENTIFY_SIZE = 3072;

// An Identify Physical Drive reply with the fields the code tables read.
struct IdentifyFields {
    // The three fields without an offset note are placed by bytesOf: blockSize at bytes 2-3,
    // rotationalSpeed at 116-119 and interfaceCode at 120.
    uint8_t interfaceCode = 0;
    uint32_t rotationalSpeed = 0;
    uint8_t driveFlags = 0;      // byte 103
    uint16_t moreDriveFlags = 0; // byte 1222
    uint16_t blockSize = 512;
    uint32_t recordingFlags = 0; // byte 1932
};

// The reply is filled at full size first and cut to size last, so a cut may fall anywhere, even
// inside a field, without any write going out of range. With size 121 the interface code at byte
// 120 is the last byte left.
Bytes bytesOf(const IdentifyFields &fields, size_t size = IDENTIFY_SIZE) {
    Bytes bytes(IDENTIFY_SIZE, 0);
    putLe(bytes, 2, fields.blockSize, 2);
    bytes[103] = fields.driveFlags;
    putLe(bytes, 116, fields.rotationalSpeed, 4);
    bytes[120] = fields.interfaceCode;
    putLe(bytes, 1222, fields.moreDriveFlags, 2);
    putLe(bytes, 1932, fields.recordingFlags, 4);
    bytes.resize(size);
    return bytes;
}

Common::copy_ptr<unsigned char> replyOf(const IdentifyFields &fields) {
    return heldBytes(bytesOf(fields));
}

// Besides the named codes, the rows probe the gap at 3 and 4 and the values next to the ends, 10
// and 254, so a table that runs on too far would show. Code 255 is named although 254 is not.
TEST(PhysicalDriveValuesTest, InterfaceCodes) {
    const CodeRow rows[] = {
        {0, "UNKNOWN"},
        {1, "SATA"},
        {2, "SAS"},
        {3, "UNKNOWN"},
        {4, "UNKNOWN"},
        {5, "EXPANDER"},
        {6, "SEP"},
        {7, "CONTROLLER"},
        {8, "SMP"},
        {9, "NVME_HDD"},
        {10, "UNKNOWN"},
        {254, "UNKNOWN"},
        {255, "PHY_NOT_CONNECTED"},
    };
    expectCodes(
        rows, [](unsigned c) { return PhysicalDrive::toInterfaceValue(uint8_t(c)); },
        "ATTR_VALUE_INTERFACE_");
}

// Codes 1, 2 and 9 have a protocol of their own. Codes 5 and 8 are known interface codes, yet they
// must still give OTHER.
TEST(PhysicalDriveValuesTest, ProtocolFollowsTheInterfaceCode) {
    const CodeRow rows[] = {
        {0, "OTHER"}, {1, "SATA"}, {2, "SAS"},    {3, "OTHER"},   {5, "OTHER"},
        {8, "OTHER"}, {9, "NVME"}, {10, "OTHER"}, {255, "OTHER"},
    };
    expectCodes(
        rows,
        [](unsigned c) {
            // The converter wants a whole reply, so the code is put into one whose other fields
            // keep their defaults.
            IdentifyFields fields;
            fields.interfaceCode = uint8_t(c);
            return PhysicalDrive::toProtocolValue(replyOf(fields));
        },
        "ATTR_VALUE_PROTOCOL_");
}

// The drive interface and the media type read the same fields: one table.
TEST(PhysicalDriveValuesTest, DriveInterfaceAndMediaTypeFromTheDriveKind) {
    struct Row {
        const char *name;
        IdentifyFields fields;
        const char *driveInterface;
        const char *mediaType;
    };
    // All five arguments are integers, so two swapped ones still compile. Keep the order code,
    // speed, flags, moreFlags, blockSize.
    auto drive = [](uint8_t code, uint32_t speed, uint8_t flags, uint16_t moreFlags,
                    uint16_t blockSize) {
        IdentifyFields fields;
        fields.interfaceCode = code;
        fields.rotationalSpeed = speed;
        fields.driveFlags = flags;
        fields.moreDriveFlags = moreFlags;
        fields.blockSize = blockSize;
        return fields;
    };
    // For SAS, SATA and NVMe, bit 0x0020 of moreDriveFlags or speed 1 means solid state. Otherwise
    // a higher speed, or bit 0x01 of driveFlags at speed 0, means hard disk, and what remains is
    // UNKNOWN with media type OTHER. Other interface codes ignore the kind. A block size of
    // exactly 4096 adds _4K. So drive(9, 15000, 0, 0, 4096) gives NVME_HDD_4K and HDD. The values
    // 0x2000, 0x01000000 and 0x0010 are byte-swapped forms of 0x0020, 1 and 4096 and catch a wrong
    // byte order.
    const Row rows[] = {
        {"SAS, speed 1, 4K blocks", drive(2, 1, 0, 0, 4096), "SAS_SSD_4K", "SSD"},
        {"SAS, speed 0, flag clear", drive(2, 0, 0, 0, 512), "SAS_UNKNOWN", "OTHER"},
        {"SAS, 7200 rpm", drive(2, 7200, 0, 0, 512), "SAS", "HDD"},
        {"SAS, speed 0, hard disk flag, 4K", drive(2, 0, 0x01, 0, 4096), "SAS_4K", "HDD"},
        {"SAS, speed 0 and flag clear, 4K", drive(2, 0, 0, 0, 4096), "SAS_UNKNOWN_4K", "OTHER"},
        {"SATA, speed 0, hard disk flag", drive(1, 0, 0x01, 0, 512), "SATA", "HDD"},
        {"SATA, speed 0, flag clear", drive(1, 0, 0, 0, 512), "SATA_UNKNOWN", "OTHER"},
        {"SATA, other flag bits only", drive(1, 0, 0xFE, 0, 512), "SATA_UNKNOWN", "OTHER"},
        {"SATA, solid-state flag beats 7200 rpm", drive(1, 7200, 0, 0x0020, 512), "SATA_SSD",
         "SSD"},
        {"SATA, solid-state flag at speed 0", drive(1, 0, 0, 0x0020, 512), "SATA_SSD", "SSD"},
        {"SATA, flag word 0x2000 is not the solid-state bit", drive(1, 7200, 0, 0x2000, 512),
         "SATA", "HDD"},
        {"SATA, speed 0x01000000 is not speed 1", drive(1, 0x01000000, 0, 0, 512), "SATA", "HDD"},
        {"NVMe, speed 1", drive(9, 1, 0, 0, 512), "NVME_SSD", "SSD"},
        {"NVMe, 15000 rpm, 4K", drive(9, 15000, 0, 0, 4096), "NVME_HDD_4K", "HDD"},
        {"NVMe, speed 0", drive(9, 0, 0, 0, 512), "NVME_UNKNOWN", "OTHER"},
        {"expander, 4K", drive(5, 0, 0, 0, 4096), "EXPANDER_4K", "OTHER"},
        {"expander, speed 1", drive(5, 1, 0, 0, 512), "EXPANDER", "OTHER"},
        {"not connected, 7200 rpm", drive(255, 7200, 0, 0, 512), "PHY_NOT_CONNECTED", "OTHER"},
        {"unknown code, 4K", drive(0, 1, 0, 0, 4096), "UNKNOWN_4K", "OTHER"},
        {"block size 4097", drive(2, 7200, 0, 0, 4097), "SAS", "HDD"},
        {"block size 16 (0x1000 byte-swapped)", drive(2, 7200, 0, 0, 0x0010), "SAS", "HDD"},
    };
    for (const Row &row : rows) {
        const Common::copy_ptr<unsigned char> reply = replyOf(row.fields);
        EXPECT_EQ(PhysicalDrive::toDriveInterfaceValue(reply),
                  std::string("ATTR_VALUE_INTERFACE_") + row.driveInterface)
            << row.name;
        EXPECT_EQ(PhysicalDrive::toMediaTypeValue(reply),
                  std::string("ATTR_VALUE_MEDIA_TYPE_") + row.mediaType)
            << row.name;
    }
}

// The bits are tried in the order 0x0800 (HA), 0x1000 (HM), 0x2000 (DM). 0x2800 holds both 0x2000
// and 0x0800 and so gives HA, while 0x3000 gives HM. 0x00080000 is 0x0800 with its four bytes
// reversed and must not count.
TEST(PhysicalDriveValuesTest, RecordingSupportFirstSetBitWins) {
    const CodeRow rows[] = {
        {0, "NONE"},          {0x0400, "NONE"},   {0x0800, "HA"}, {0x1000, "HM"},
        {0x2000, "DM"},       {0x2800, "HA"},     {0x3000, "HM"}, {0x4000, "NONE"},
        {0x00080000, "NONE"}, {0xFFFFFFFF, "HA"},
    };
    expectCodes(
        rows,
        [](unsigned c) {
            IdentifyFields fields;
            fields.recordingFlags = c;
            return PhysicalDrive::toSMRSupportValue(replyOf(fields));
        },
        "ATTR_VALUE_SHINGLED_MAGNETIC_RECORDING_SUPPORT_");
}

// A reply shorter than the fields it should hold: the missing fields read as
// 0 and nothing past the buffer is touched.
TEST(PhysicalDriveValuesTest, ShortRepliesReadMissingFieldsAsZero) {
    // Each value is chosen so that losing its field changes a result. The speed of 7200 matters
    // most: once the solid-state flag is cut off, the same drive must turn from SSD into HDD.
    IdentifyFields ssd;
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
    // A field that is cut in the middle counts as missing as a whole. At 1223 bytes the byte
    // holding 0x20 is still there, but the second byte of the flag word is not, so the drive reads
    // as HDD. At 1935 bytes the 0x08 in byte 1933 is present and the answer is still NONE; one
    // byte more gives HA.
    const Row rows[] = {
        {"no buffer", Common::copy_ptr<unsigned char>(), "UNKNOWN", "OTHER", "OTHER", "NONE"},
        {"empty buffer", heldBytes(Bytes()), "UNKNOWN", "OTHER", "OTHER", "NONE"},
        {"ends inside the block size", heldBytes(bytesOf(ssd, 3)), "UNKNOWN", "OTHER", "OTHER",
         "NONE"},
        {"ends before the interface code", heldBytes(bytesOf(ssd, 120)), "UNKNOWN_4K", "OTHER",
         "OTHER", "NONE"},
        {"ends after the interface code", heldBytes(bytesOf(ssd, 121)), "SAS_4K", "SAS", "HDD",
         "NONE"},
        {"ends inside the solid-state flags", heldBytes(bytesOf(ssd, 1223)), "SAS_4K", "SAS", "HDD",
         "NONE"},
        {"ends inside the recording flags", heldBytes(bytesOf(ssd, 1935)), "SAS_SSD_4K", "SAS",
         "SSD", "NONE"},
        {"ends after the recording flags", heldBytes(bytesOf(ssd, 1936)), "SAS_SSD_4K", "SAS",
         "SSD", "HA"},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(PhysicalDrive::toDriveInterfaceValue(row.reply),
                  std::string("ATTR_VALUE_INTERFACE_") + row.driveInterface)
            << row.name;
        EXPECT_EQ(PhysicalDrive::toProtocolValue(row.reply),
                  std::string("ATTR_VALUE_PROTOCOL_") + row.protocol)
            << row.name;
        EXPECT_EQ(PhysicalDrive::toMediaTypeValue(row.reply),
                  std::string("ATTR_VALUE_MEDIA_TYPE_") + row.mediaType)
            << row.name;
        EXPECT_EQ(PhysicalDrive::toSMRSupportValue(row.reply),
                  std::string("ATTR_VALUE_SHINGLED_MAGNETIC_RECORDING_SUPPORT_") + row.recording)
            << row.name;
    }
}

// Codes 1 to 3 are link states that have a name for SAS and SATA but are UNKNOWN for NVMe. Codes 8
// to 12 are speeds named after the link type: 10 is 6_0_GBPS or PCIE_GEN3.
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
            // Made a std::string here because the prefix literals below could not be joined to a
            // plain char pointer with +.
            const std::string suffix = nvme ? row.nvme : row.serial;
            // Six checks share one row, so a failure has to tell the link type as well as the
            // code.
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

// The known codes lie in separate blocks, and the rows sit on both sides of each break: 43 and 44,
// 47 and 48, 56 and 57, 63 and 64, 66 and 67, 127 and 128, 131 and 132. An entry lost or added
// inside a block would shift the names after it, which these edge rows reveal.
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
    expectCodes(
        rows, [](unsigned c) { return PhysicalDrive::toLastFailureReasonValue(uint8_t(c)); },
        "ATTR_VALUE_LAST_FAILURE_REASON_");
}

} // namespace
