#include "schemalogicaldrive.h"

#include "copyptr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The size of the logical drive status reply and its two bytes read.
const unsigned long long STATUS_REPLY_SIZE = 3584;
const size_t UNIT_STATUS = 0;
const size_t UNIT_FLAGS = 538;

Common::copy_ptr<unsigned char> statusReply(unsigned char status, unsigned char flags,
                                            unsigned long long size = STATUS_REPLY_SIZE) {
    Common::copy_ptr<unsigned char> reply(nullptr, size, Common::CopyByteBlock());
    if (size > UNIT_STATUS)
        reply.get()[UNIT_STATUS] = status;
    if (size > UNIT_FLAGS)
        reply.get()[UNIT_FLAGS] = flags;
    return reply;
}

struct CodeRow {
    unsigned int code;
    const char *expected;
};

} // namespace

TEST(LogicalDriveValuesTest, StatusCodes) {
    const std::vector<CodeRow> rows = {
        {0, "ATTR_VALUE_STATUS_OK"},
        {1, "ATTR_VALUE_STATUS_FAILED"},
        {2, "ATTR_VALUE_STATUS_NOT_CONFIGURED"},
        {3, "ATTR_VALUE_STATUS_INTERIM_RECOVERY"},
        {4, "ATTR_VALUE_STATUS_READY_FOR_RECOVERY"},
        {5, "ATTR_VALUE_STATUS_RECOVERING"},
        {6, "ATTR_VALUE_STATUS_WRONG_DRIVE_REPLACED"},
        {7, "ATTR_VALUE_STATUS_DRIVE_IMPROPERLY_CONNECTED"},
        {8, "ATTR_VALUE_STATUS_HARDWARE_IS_OVERHEATING"},
        {9, "ATTR_VALUE_STATUS_HARDWARE_HAS_OVERHEATED"},
        {10, "ATTR_VALUE_STATUS_EXPANDING"},
        {11, "ATTR_VALUE_STATUS_NOT_YET_AVAILABLE"},
        {12, "ATTR_VALUE_STATUS_QUEUED_FOR_EXPANSION"},
        {13, "ATTR_VALUE_STATUS_DISABLED_FROM_SCSI_ID_CONFLICT"},
        {14, "ATTR_VALUE_STATUS_EJECTED"},
        {15, "ATTR_VALUE_STATUS_ERASE_IN_PROGRESS"},
        {16, "ATTR_VALUE_STATUS_UNKNOWN"},
        {17, "ATTR_VALUE_STATUS_UNKNOWN"},
        {18, "ATTR_VALUE_STATUS_RPI_IN_PROGRESS"},
        {19, "ATTR_VALUE_STATUS_RPI_QUEUED"},
        {20, "ATTR_VALUE_STATUS_ENCRYPTED_VOLUME_WITHOUT_KEY"},
        {21, "ATTR_VALUE_STATUS_PLAINTEXT_VOLUME_REJECTED_IN_ENCRYPTING_MODE"},
        {22, "ATTR_VALUE_STATUS_ENCRYPTION_MIGRATION"},
        {23, "ATTR_VALUE_STATUS_ENCRYPTED_VOLUME_REKEYING"},
        {24, "ATTR_VALUE_STATUS_ENCRYPTED_VOLUME_ENCRYPTION_OFF"},
        {25, "ATTR_VALUE_STATUS_VOLUME_ENCODE_REQUESTED"},
        {26, "ATTR_VALUE_STATUS_ENCRYPTED_VOLUME_REKEY_REQUESTED"},
        {27, "ATTR_VALUE_STATUS_UNSUPPORTED_ON_THIS_CONTROLLER"},
        {28, "ATTR_VALUE_STATUS_UNKNOWN"},
        {128, "ATTR_VALUE_STATUS_UNKNOWN"},
        {255, "ATTR_VALUE_STATUS_UNKNOWN"},
    };
    for (const CodeRow &row : rows) {
        SCOPED_TRACE("status " + std::to_string(row.code));
        EXPECT_EQ(row.expected, Schema::LogicalDrive::toStatusValue(
                                    statusReply(static_cast<unsigned char>(row.code), 0)));
    }
}

TEST(LogicalDriveValuesTest, EraseFlagAndShortReplies) {
    struct Row {
        const char *name;
        Common::copy_ptr<unsigned char> reply;
        const char *expected;
    };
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
        EXPECT_EQ(row.expected, Schema::LogicalDrive::toStatusValue(row.reply));
    }
}

TEST(LogicalDriveValuesTest, DataDistributionModes) {
    const std::vector<CodeRow> rows = {
        {0, "ATTR_VALUE_DATA_DISTRIBUTION_MODE_OS_MAPPING"},
        {1, "ATTR_VALUE_DATA_DISTRIBUTION_MODE_DIRECT_MAPPING"},
        {2, "ATTR_VALUE_DATA_DISTRIBUTION_MODE_MULTIPLE_BLOCK_INTERLEAVE_MAPPING"},
        {3, "ATTR_VALUE_DATA_DISTRIBUTION_MODE_BLOCK_INTERLEAVE_MAPPING"},
        {4, "ATTR_VALUE_DATA_DISTRIBUTION_MODE_DUAL_PARITY_BLOCK_INTERLEAVE_MAPPING"},
        {5, "ATTR_VALUE_DATA_DISTRIBUTION_MODE_DUAL_PARITY_MULTI_BLOCK_INTERLEAVE_MAPPING"},
        {6, "ATTR_VALUE_DATA_DISTRIBUTION_MODE_MIXED_DRIVE_CAPACITY_MAPPING"},
        {7, "ATTR_VALUE_DATA_DISTRIBUTION_MODE_MULTIPLE_PARITY_GROUP_MAPPING"},
        {8, "ATTR_VALUE_DATA_DISTRIBUTION_MODE_UNKNOWN"},
        {9, "ATTR_VALUE_DATA_DISTRIBUTION_MODE_UNKNOWN"},
        {10, "ATTR_VALUE_DATA_DISTRIBUTION_MODE_DUAL_PARITY_GROUP_INTERLEAVE_MAPPING"},
        {11, "ATTR_VALUE_DATA_DISTRIBUTION_MODE_UNKNOWN"},
        {255, "ATTR_VALUE_DATA_DISTRIBUTION_MODE_UNKNOWN"},
    };
    for (const CodeRow &row : rows) {
        SCOPED_TRACE("mode " + std::to_string(row.code));
        EXPECT_EQ(row.expected, Schema::LogicalDrive::toDataDistributionModeValue(
                                    static_cast<unsigned char>(row.code)));
    }
}

TEST(LogicalDriveValuesTest, ExpandFailureReasons) {
    const std::vector<CodeRow> rows = {
        {0x00, "ATTR_VALUE_EXPAND_FAILURE_REASON_SUCCESS"},
        {0x01, "ATTR_VALUE_EXPAND_FAILURE_REASON_ANY"},
        {0x02, "ATTR_VALUE_EXPAND_FAILURE_REASON_ANY"},
        {0x80, "ATTR_VALUE_EXPAND_FAILURE_REASON_ANY"},
        {0x81, "ATTR_VALUE_EXPAND_FAILURE_REASON_CACHE_BOARD_MISSING"},
        {0x82, "ATTR_VALUE_EXPAND_FAILURE_REASON_PROGRESS_DATA_INVALID"},
        {0x83, "ATTR_VALUE_EXPAND_FAILURE_REASON_FATAL_ERROR"},
        {0x84, "ATTR_VALUE_EXPAND_FAILURE_REASON_SET_CONFIG_ISSUED"},
        {0x85, "ATTR_VALUE_EXPAND_FAILURE_REASON_FATAL_CACHE_ERROR"},
        {0x86, "ATTR_VALUE_EXPAND_FAILURE_REASON_ANY"},
        {0xFF, "ATTR_VALUE_EXPAND_FAILURE_REASON_ANY"},
    };
    for (const CodeRow &row : rows) {
        SCOPED_TRACE("reason " + std::to_string(row.code));
        EXPECT_EQ(row.expected, Schema::LogicalDrive::toExpandFailureReasonValue(
                                    static_cast<unsigned char>(row.code)));
    }
}

TEST(LogicalDriveValuesTest, TransformationCapabilityStatuses) {
    const std::vector<CodeRow> rows = {
        {0, "ATTR_VALUE_TRANSFORMATION_CAPABILITY_STATUS_OK"},
        {1, "ATTR_VALUE_TRANSFORMATION_CAPABILITY_STATUS_DRIVE_NOT_CONFIGURED"},
        {2, "ATTR_VALUE_TRANSFORMATION_CAPABILITY_STATUS_DRIVE_FAILED"},
        {3, "ATTR_VALUE_TRANSFORMATION_CAPABILITY_STATUS_NO_RESERVED_SECTORS"},
        {4, "ATTR_VALUE_TRANSFORMATION_CAPABILITY_STATUS_OK"},
        {9, "ATTR_VALUE_TRANSFORMATION_CAPABILITY_STATUS_OK"},
        {255, "ATTR_VALUE_TRANSFORMATION_CAPABILITY_STATUS_OK"},
    };
    for (const CodeRow &row : rows) {
        SCOPED_TRACE("code " + std::to_string(row.code));
        EXPECT_EQ(row.expected, Schema::LogicalDrive::toTransformationCapabilityStatusValue(
                                    static_cast<unsigned char>(row.code)));
    }
}
