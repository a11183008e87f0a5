/*
 * Checks how single codes in controller replies become attribute value texts. The code tables pair
 * a number with the end of the expected text; expectCodes gets the table, the converter and the
 * common start of the texts. Status is the special case, because its converter takes a whole reply
 * buffer instead of a byte, so statusReply builds one with the status and flag bytes in place. The
 * erase test uses the same builder to vary the flags and cut the reply short.
 */
#include "schemalogicaldrive.h"

#include "copyptr.h"

#include "STORAGEMOD/schema/schematestsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace SchemaTest;
using Schema::LogicalDrive;

namespace {

// The size of the logical drive status reply and its two bytes read.
const unsigned long long STATUS_REPLY_SIZE = 3584;
const size_t UNIT_STATUS = 0;
// The flag byte can be read only from a reply of at least 539 bytes; one of 538 ends right before
// it.
const size_t UNIT_FLAGS = 538;

Common::copy_ptr<unsigned char> statusReply(unsigned char status, unsigned char flags,
                                            unsigned long long size = STATUS_REPLY_SIZE) {
    // The buffer starts from no source bytes and is exactly as long as asked, so its recorded size
    // is what the converter has to respect.
    Common::copy_ptr<unsigned char> reply(nullptr, size, Common::CopyByteBlock());
    // Each byte is written only if it lies inside the buffer. Size 0 therefore writes nothing,
    // sizes 1 and 538 only the status, and 539 both.
    if (size > UNIT_STATUS)
        reply.get()[UNIT_STATUS] = status;
    if (size > UNIT_FLAGS)
        reply.get()[UNIT_FLAGS] = flags;
    return reply;
}

} // namespace

TEST(LogicalDriveValuesTest, StatusCodes) {
    // Codes 16 and 17 form a gap between named ones, and 28 is the first past the end. They and
    // the two larger samples must give UNKNOWN.
    const std::vector<CodeRow> rows = {
        {0, "OK"},
        {1, "FAILED"},
        {2, "NOT_CONFIGURED"},
        {3, "INTERIM_RECOVERY"},
        {4, "READY_FOR_RECOVERY"},
        {5, "RECOVERING"},
        {6, "WRONG_DRIVE_REPLACED"},
        {7, "DRIVE_IMPROPERLY_CONNECTED"},
        {8, "HARDWARE_IS_OVERHEATING"},
        {9, "HARDWARE_HAS_OVERHEATED"},
        {10, "EXPANDING"},
        {11, "NOT_YET_AVAILABLE"},
        {12, "QUEUED_FOR_EXPANSION"},
        {13, "DISABLED_FROM_SCSI_ID_CONFLICT"},
        {14, "EJECTED"},
        {15, "ERASE_IN_PROGRESS"},
        {16, "UNKNOWN"},
        {17, "UNKNOWN"},
        {18, "RPI_IN_PROGRESS"},
        {19, "RPI_QUEUED"},
        {20, "ENCRYPTED_VOLUME_WITHOUT_KEY"},
        {21, "PLAINTEXT_VOLUME_REJECTED_IN_ENCRYPTING_MODE"},
        {22, "ENCRYPTION_MIGRATION"},
        {23, "ENCRYPTED_VOLUME_REKEYING"},
        {24, "ENCRYPTED_VOLUME_ENCRYPTION_OFF"},
        {25, "VOLUME_ENCODE_REQUESTED"},
        {26, "ENCRYPTED_VOLUME_REKEY_REQUESTED"},
        {27, "UNSUPPORTED_ON_THIS_CONTROLLER"},
        {28, "UNKNOWN"},
        {128, "UNKNOWN"},
        {255, "UNKNOWN"},
    };
    // The flags are 0 here, so the status byte alone decides the text.
    expectCodes(
        rows, [](unsigned c) { return LogicalDrive::toStatusValue(statusReply(uint8_t(c), 0)); },
        "ATTR_VALUE_STATUS_");
}

TEST(LogicalDriveValuesTest, EraseFlagAndShortReplies) {
    struct Row {
        const char *name;
        Common::copy_ptr<unsigned char> reply;
        const char *expected;
    };
    // Only the top flag bit, 0x80, counts, and only when the status is OK: 0xFF changes the text,
    // 0x7F doesn't, and status 3 keeps its own. A reply without a flag byte is judged by its
    // status alone; without a status byte the answer is UNKNOWN.
    const std::vector<Row> rows = {
        {"OK with the erase flag", statusReply(0, 0x80), "ATTR_VALUE_STATUS_ERASE_IN_PROGRESS"},
        {"OK with every flag", statusReply(0, 0xFF), "ATTR_VALUE_STATUS_ERASE_IN_PROGRESS"},
        {"OK with the other flags", statusReply(0, 0x7F), "ATTR_VALUE_STATUS_OK"},
        {"interim recovery keeps its value", statusReply(3, 0x80),
         "ATTR_VALUE_STATUS_INTERIM_RECOVERY"},
        {"unknown keeps its value", statusReply(16, 0x80), "ATTR_VALUE_STATUS_UNKNOWN"},
        {"reply ending just before the flags", statusReply(0, 0x80, UNIT_FLAGS),
         "ATTR_VALUE_STATUS_OK"},
        {"reply ending at the flags", statusReply(0, 0x80, UNIT_FLAGS + 1),
         "ATTR_VALUE_STATUS_ERASE_IN_PROGRESS"},
        {"one byte", statusReply(1, 0, 1), "ATTR_VALUE_STATUS_FAILED"},
        {"empty reply", statusReply(0, 0, 0), "ATTR_VALUE_STATUS_UNKNOWN"},
        {"no buffer", Common::copy_ptr<unsigned char>(), "ATTR_VALUE_STATUS_UNKNOWN"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.expected, LogicalDrive::toStatusValue(row.reply));
    }
}

TEST(LogicalDriveValuesTest, DataDistributionModes) {
    // Code 10 has a name although 8 and 9 don't, so a simple upper limit wouldn't sort out the
    // unknown codes.
    const std::vector<CodeRow> rows = {
        {0, "OS_MAPPING"},
        {1, "DIRECT_MAPPING"},
        {2, "MULTIPLE_BLOCK_INTERLEAVE_MAPPING"},
        {3, "BLOCK_INTERLEAVE_MAPPING"},
        {4, "DUAL_PARITY_BLOCK_INTERLEAVE_MAPPING"},
        {5, "DUAL_PARITY_MULTI_BLOCK_INTERLEAVE_MAPPING"},
        {6, "MIXED_DRIVE_CAPACITY_MAPPING"},
        {7, "MULTIPLE_PARITY_GROUP_MAPPING"},
        {8, "UNKNOWN"},
        {9, "UNKNOWN"},
        {10, "DUAL_PARITY_GROUP_INTERLEAVE_MAPPING"},
        {11, "UNKNOWN"},
        {255, "UNKNOWN"},
    };
    expectCodes(
        rows, [](unsigned c) { return LogicalDrive::toDataDistributionModeValue(uint8_t(c)); },
        "ATTR_VALUE_DATA_DISTRIBUTION_MODE_");
}

TEST(LogicalDriveValuesTest, ExpandFailureReasons) {
    // Named failures run from 0x81 to 0x85. The neighbours 0x80 and 0x86 fall back to ANY, as do
    // the other unnamed samples; 0 alone means success.
    const std::vector<CodeRow> rows = {
        {0x00, "SUCCESS"},
        {0x01, "ANY"},
        {0x02, "ANY"},
        {0x80, "ANY"},
        {0x81, "CACHE_BOARD_MISSING"},
        {0x82, "PROGRESS_DATA_INVALID"},
        {0x83, "FATAL_ERROR"},
        {0x84, "SET_CONFIG_ISSUED"},
        {0x85, "FATAL_CACHE_ERROR"},
        {0x86, "ANY"},
        {0xFF, "ANY"},
    };
    expectCodes(
        rows, [](unsigned c) { return LogicalDrive::toExpandFailureReasonValue(uint8_t(c)); },
        "ATTR_VALUE_EXPAND_FAILURE_REASON_");
}

TEST(LogicalDriveValuesTest, TransformationCapabilityStatuses) {
    // Unlike the tables above, a code without a name gives OK here, so 4, 9 and 255 read the same
    // as 0.
    const std::vector<CodeRow> rows = {
        {0, "OK"},           {1, "DRIVE_NOT_CONFIGURED"},
        {2, "DRIVE_FAILED"}, {3, "NO_RESERVED_SECTORS"},
        {4, "OK"},           {9, "OK"},
        {255, "OK"},
    };
    expectCodes(
        rows,
        [](unsigned c) { return LogicalDrive::toTransformationCapabilityStatusValue(uint8_t(c)); },
        "ATTR_VALUE_TRANSFORMATION_CAPABILITY_STATUS_");
}
