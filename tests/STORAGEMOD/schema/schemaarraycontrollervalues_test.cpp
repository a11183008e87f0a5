/*
 * Checks how ArrayController turns raw controller codes into attribute value texts, how it judges
 * the state of an online firmware activation, and what publishNotOKState changes on a controller.
 * The plain code tests hold a table of codes and text endings and hand it to expectCodes together
 * with the common prefix and a lambda that narrows the code for the translator. The two priority
 * tests loop over their own rows, because a logical drive count takes part in the choice. The
 * activation test builds a fresh controller for each row, so no status carries over to the next
 * one.
 */
#include "schemaarraycontroller.h"

#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "sharedfilters.h"

#include "STORAGEMOD/schema/schematestsupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

namespace {

using namespace SchemaTest;
namespace Ids = Interface::StorageMod::ArrayController;
using Schema::ArrayController;
typedef std::map<std::string, std::string> Attributes;

TEST(ArrayControllerValuesTest, RedundancyState) {
    // Code 0 stands apart from the table because it gives an empty string, with no prefix in
    // front.
    EXPECT_EQ(ArrayController::toRedundancyStateValue(0), "");
    // Codes 7 and 8 share one text. 11 is the first code of the fallback and 255 the last a byte
    // can hold, so a new reason at 11 has to change this table as well.
    const CodeRow rows[] = {
        {1, "FAIL_NOT_INSTALLED"},
        {2, "FAIL_MODEL_MISMATCH"},
        {3, "FAIL_ICL_NOT_ESTABLISHED"},
        {4, "FAIL_FIRMWARE_MISMATCH"},
        {5, "FAIL_CACHE_SIZE_MISMATCH"},
        {6, "FAIL_CACHE_FAILURE"},
        {7, "FAIL_DRIVE_DISPARITY"},
        {8, "FAIL_DRIVE_DISPARITY"},
        {9, "FAIL_INVALID_DRIVE_FOR_REDUNDANCY"},
        {10, "FAIL_EXPANSION_IN_PROGRESS"},
        {11, "FAIL_UNKNOWN_REASON"},
        {200, "FAIL_UNKNOWN_REASON"},
        {255, "FAIL_UNKNOWN_REASON"},
    };
    expectCodes(
        rows, [](unsigned c) { return ArrayController::toRedundancyStateValue(uint8_t(c)); },
        "ATTR_VALUE_REDUNDANCY_STATE_");
}

TEST(ArrayControllerValuesTest, RebuildPriority) {
    struct Row {
        bool rapid;
        uint16_t count;
        // Kept as unsigned so that a failure message prints a number; a uint8_t would be streamed
        // as a character. The call narrows it, and 255 is the largest value used.
        unsigned priority;
        const char *expected;
    };
    // With a logical drive and no rapid support, 0 is low, 1 to 117 medium and 118 upwards high.
    // With rapid support, 0 to 64 is low, and above that single values are picked out: 68 and 72
    // give medium, 76 gives medium high. The neighbours 67, 69, 75 and 77 all read RAPID_HIGH,
    // which shows that these are exact matches and not ranges. The count is tested first: rapid
    // with priority 68 is RAPID_MEDIUM for one drive but RAPID_HIGH for none.
    const Row rows[] = {
        // No logical drive configured: the priority byte does not count.
        {false, 0, 0, "MEDIUM"},
        {false, 0, 255, "MEDIUM"},
        {true, 0, 0, "RAPID_HIGH"},
        {true, 0, 68, "RAPID_HIGH"},
        {false, 1, 0, "LOW"},
        {false, 1, 1, "MEDIUM"},
        {false, 1, 117, "MEDIUM"},
        {false, 1, 118, "HIGH"},
        {false, 65535, 255, "HIGH"},
        {true, 1, 0, "RAPID_LOW"},
        {true, 1, 64, "RAPID_LOW"},
        {true, 1, 65, "RAPID_HIGH"},
        {true, 1, 67, "RAPID_HIGH"},
        {true, 1, 68, "RAPID_MEDIUM"},
        {true, 1, 69, "RAPID_HIGH"},
        {true, 1, 72, "RAPID_MEDIUM"},
        {true, 1, 75, "RAPID_HIGH"},
        {true, 1, 76, "RAPID_MEDIUM_HIGH"},
        {true, 1, 77, "RAPID_HIGH"},
        {true, 1, 100, "RAPID_HIGH"},
        {true, 1, 117, "RAPID_HIGH"},
        {true, 1, 118, "RAPID_HIGH"},
        {true, 65535, 255, "RAPID_HIGH"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(ArrayController::toRebuildPriorityValue(row.rapid, row.count,
                                                          static_cast<uint8_t>(row.priority)),
                  std::string("ATTR_VALUE_REBUILD_PRIORITY_") + row.expected)
            << (row.rapid ? "rapid" : "plain") << " count " << row.count << " priority "
            << row.priority;
}

TEST(ArrayControllerValuesTest, ExpandPriority) {
    struct Row {
        uint16_t count;
        unsigned priority;
        const char *expected;
    };
    // The same limits as for the rebuild priority without rapid support: with a count of 1,
    // priority 117 is still medium and 118 is high. A count of 0 gives medium even for priority 0,
    // which would otherwise be low.
    const Row rows[] = {
        {0, 0, "MEDIUM"},   {0, 255, "MEDIUM"}, {1, 0, "LOW"},        {1, 1, "MEDIUM"},
        {1, 117, "MEDIUM"}, {1, 118, "HIGH"},   {65535, 255, "HIGH"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(
            ArrayController::toExpandPriorityValue(row.count, static_cast<uint8_t>(row.priority)),
            std::string("ATTR_VALUE_EXPAND_PRIORITY_") + row.expected)
            << "count " << row.count << " priority " << row.priority;
}

TEST(ArrayControllerValuesTest, ModularArraySupport) {
    // Here 0 is an ordinary code with a text of its own. 8 is the first code past the known ones
    // and must read as unknown, not run off the end.
    const CodeRow rows[] = {
        {0, "DRIVE_SUPPORTED"},
        {1, "SINGLE_PORTED_DRIVE_NOT_SUPPORTED"},
        {2, "SATA_DRIVE_NOT_SUPPORTED"},
        {3, "SMALLER_CAPACITY_DRIVE_NOT_SUPPORTED"},
        {4, "UNRECOGNIZED_DRIVE"},
        {5, "UNSUPPORTED_CONFIGURATION_DATA_ON_DRIVE"},
        {6, "UNSUPPORTED_BLOCK_SIZE"},
        {7, "UNSUPPORTED_SMR_DRIVE"},
        {8, "UNKNOWN"},
        {255, "UNKNOWN"},
    };
    expectCodes(
        rows, [](unsigned c) { return ArrayController::toVTXSupportValue(uint8_t(c)); },
        "ATTR_VALUE_VTX_SUPPORT_");
}

TEST(ArrayControllerValuesTest, ForcedTransferWidth) {
    // Only code 1 changes the answer. An unlisted code reads just like code 0, so the text alone
    // does not tell the two apart.
    const CodeRow rows[] = {
        {0, "AUTOMATIC_DETECTION"},
        {1, "NARROW"},
        {2, "AUTOMATIC_DETECTION"},
        {255, "AUTOMATIC_DETECTION"},
    };
    expectCodes(
        rows, [](unsigned c) { return ArrayController::toForcedTransferWidthValue(uint8_t(c)); },
        "ATTR_VALUE_FORCED_TRANSFER_WIDTH_");
}

TEST(ArrayControllerValuesTest, ForcedTransferMode) {
    // Code 2 is a gap inside the known range and falls back to automatic detection, as 11 and 255
    // do beyond its end. A lookup by position must keep that gap, or the codes from 3 on would
    // shift by one.
    const CodeRow rows[] = {
        {0, "AUTOMATIC_DETECTION"},   {1, "ASYNCHRONOUS"},      {2, "AUTOMATIC_DETECTION"},
        {3, "ULTRA_SCSI_DISABLE"},    {4, "ULTRA_SCSI_ENABLE"}, {5, "ULTRA_2_DISABLE"},
        {6, "ULTRA_2_ENABLE"},        {7, "ULTRA_3_DISABLE"},   {8, "ULTRA_3_ENABLE"},
        {9, "ULTRA_320_DISABLE"},     {10, "ULTRA_320_ENABLE"}, {11, "AUTOMATIC_DETECTION"},
        {255, "AUTOMATIC_DETECTION"},
    };
    expectCodes(
        rows, [](unsigned c) { return ArrayController::toForcedTransferModeValue(uint8_t(c)); },
        "ATTR_VALUE_FORCED_TRANSFER_MODE_");
}

TEST(ArrayControllerValuesTest, DevicePathSelectionMethod) {
    // Unlisted codes read as unknown here, while the transfer settings above fall back to the
    // automatic text.
    const CodeRow rows[] = {
        {0, "AUTOMATIC"},
        {1, "ACTIVE_STANDBY_SHORTEST_PATH"},
        {2, "ACTIVE_STANDBY_LOAD_BALANCED"},
        {3, "ACTIVE_STANDBY_LONGEST_PATH"},
        {4, "ACTIVE_ACTIVE_LOAD_BALANCED"},
        {5, "UNKNOWN"},
        {255, "UNKNOWN"},
    };
    expectCodes(
        rows,
        [](unsigned c) { return ArrayController::toDevicePathSelectionMethodValue(uint8_t(c)); },
        "ATTR_VALUE_DEVICE_PATH_SELECTION_METHOD_");
}

TEST(ArrayControllerValuesTest, CacheStateDisableCode) {
    // The known codes are sparse. 11, 15, 16 and 34 lie in or just after the gaps and must give
    // the fallback text, not that of a neighbour.
    const CodeRow rows[] = {
        {0, "WRONG_BOARD"},
        {1, "LOW_BATTERIES"},
        {2, "BY_COMMAND_0XC2"},
        {10, "QZV_ENABLER_MISSING"},
        {11, "UNKNOWN_OR_DEPRECATED"},
        {12, "DORVASTEN_CAPACITOR_CHARGE_IS_LOW"},
        {14, "FAILURE_CLEARED_REQUIRES_REBOOT"},
        {15, "UNKNOWN_OR_DEPRECATED"},
        {16, "UNKNOWN_OR_DEPRECATED"},
        {17, "UNRECOVERABLE_ECC_READ_ERRORS"},
        {24, "INCOMPATIBLE_CACHE_MODULE_FW"},
        {31, "INCOMPATIBLE_CACHE_MODULE"},
        {32, "CHARGER_FAILED"},
        {33, "CABLE_TO_BACKUP_SOURCE_ERROR"},
        {34, "UNKNOWN_OR_DEPRECATED"},
        {255, "UNKNOWN_OR_DEPRECATED"},
        // A 16-bit code: the high byte counts.
        {256, "UNKNOWN_OR_DEPRECATED"},
        {257, "UNKNOWN_OR_DEPRECATED"},
        {65535, "UNKNOWN_OR_DEPRECATED"},
    };
    // The cast has to keep 16 bits. Narrowed to a byte, 256 would become 0 and read WRONG_BOARD,
    // and 257 would become 1 and read LOW_BATTERIES.
    expectCodes(
        rows, [](unsigned c) { return ArrayController::toCacheStateDisableCodeValue(uint16_t(c)); },
        "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_");
}

// The class's active test and the availability filters' one are the same
// test; pending is asked of the class only.
TEST(ArrayControllerValuesTest, OnlineFirmwareActivationStates) {
    struct Row {
        const char *status; // null: absent
        bool active;
        bool pending;
    };
    // Active is decided by exclusion: an absent status, the three NOT_RUNNING texts, NOT_ENABLED
    // and INITIATE_DELAYING are inactive, and any other text counts as active, even an empty or
    // unfamiliar one. Pending works the other way round and holds for the two INITIATE texts only.
    // So a delayed start is pending but not active, and INITIATE_PENDING is both.
    const Row rows[] = {
        {nullptr, false, false},
        {"ATTR_VALUE_OFA_STATUS_NOT_RUNNING", false, false},
        {"ATTR_VALUE_OFA_STATUS_NOT_RUNNING_LAST_ATTEMPT_FAILED", false, false},
        {"ATTR_VALUE_OFA_STATUS_NOT_RUNNING_LAST_ATTEMPT_ABORTED", false, false},
        {"ATTR_VALUE_OFA_STATUS_NOT_ENABLED", false, false},
        {"ATTR_VALUE_OFA_STATUS_INITIATE_DELAYING", false, true},
        {"ATTR_VALUE_OFA_STATUS_INITIATE_PENDING", true, true},
        {"ATTR_VALUE_OFA_STATUS_METADATA_PREP", true, false},
        {"ATTR_VALUE_OFA_STATUS_FLUSHING", true, false},
        {"ATTR_VALUE_OFA_STATUS_RESETTING", true, false},
        {"ATTR_VALUE_OFA_STATUS_UNKNOWN", true, false},
        {"ATTR_VALUE_OFA_STATUS_SOMETHING_NEW", true, false},
        {"", true, false},
        // Whole texts only.
        {"ATTR_VALUE_OFA_STATUS_INITIATE_PENDING_X", true, false},
        {"ATTR_VALUE_OFA_STATUS_NOT_RUNNING ", true, false},
    };
    for (const Row &row : rows) {
        Common::shared_ptr<ArrayController> controller = newArrayController();
        // The attribute is left out for a null row, since absent and empty differ: without a
        // status the activation is inactive, with an empty one it is active.
        if (row.status != nullptr)
            setText(*controller, Ids::ATTR_NAME_OFA_STATUS, row.status);
        const Core::DevicePtr device = controller;
        const std::string where = row.status ? row.status : "(absent)";
        EXPECT_EQ(ArrayController::isOFAActive(device), row.active) << where;
        EXPECT_EQ(::isOFAActive(device), row.active) << where;
        EXPECT_EQ(ArrayController::isOFAInitiatePending(device), row.pending) << where;
    }
    // An empty pointer must be answered with false by both functions before any attribute is read.
    EXPECT_FALSE(ArrayController::isOFAActive(Core::DevicePtr()));
    EXPECT_FALSE(ArrayController::isOFAInitiatePending(Core::DevicePtr()));
}

TEST(ArrayControllerValuesTest, KarbistoFirmwareFamily) {
    // The family must match as a whole: one letter less or a suffix more gives false. An absent
    // attribute and an empty one give the same answer here.
    const TextRow rows[] = {
        {nullptr, false},
        {"ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KARBISTO", true},
        {"ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_JOSKAR", false},
        {"ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KARBISTO_2", false},
        {"ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KARBIST", false},
        {"", false},
    };
    expectByAttribute(
        "ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY", rows,
        [](const Common::shared_ptr<ArrayController> &c) { return c->isKarbistoFirmwareFamily(); });
}

TEST(ArrayControllerValuesTest, NotOKStateReplacesStatusAndState) {
    Common::shared_ptr<ArrayController> controller = newArrayController();
    // The status starts as OK so that the call has to overwrite it, and the name is there to show
    // that unrelated attributes stay.
    setText(*controller, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_OK");
    setText(*controller, "ATTR_NAME_CONTROLLER_NAME", "model");

    controller->publishNotOKState(Ids::ATTR_VALUE_CONTROLLER_STATE_CACHE_PROBLEM);
    // This snapshot becomes the expectation for the second call. Only its state entry is edited
    // below, so comparing the whole maps also catches an attribute that was added or lost on the
    // way.
    Attributes expected = attributesOf(*controller);
    // The expected texts are spelled out while the call takes the constant, so a change to the
    // constant's text fails here too.
    EXPECT_EQ(expected["ATTR_NAME_STATUS"], "ATTR_VALUE_STATUS_NOT_OK");
    EXPECT_EQ(expected["ATTR_NAME_CONTROLLER_STATE"], "ATTR_VALUE_CONTROLLER_STATE_CACHE_PROBLEM");

    controller->publishNotOKState(Ids::ATTR_VALUE_CONTROLLER_STATE_UNSUPPORTED_CONTROLLER_MODE);
    expected["ATTR_NAME_CONTROLLER_STATE"] =
        "ATTR_VALUE_CONTROLLER_STATE_UNSUPPORTED_CONTROLLER_MODE";
    // The second state replaces the first; nothing else changes.
    EXPECT_EQ(attributesOf(*controller), expected);
    EXPECT_EQ(expected.size(), 4u); // type, name, status, state
}

} // namespace
