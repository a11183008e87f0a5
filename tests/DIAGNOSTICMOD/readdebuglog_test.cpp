#include "readdebuglog.h"

#include "cachelogcmds.h"
#include "capability.h"
#include "interfacediagnosticmod.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "readarraycontrollerinfo.h"
#include "schemaarraycontroller.h"

#include "DIAGNOSTICMOD/diagnosticreadtestsupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

namespace Log = Interface::DiagnosticMod::ArrayController;
namespace AC = Interface::StorageMod::ArrayController;
namespace Result = Interface::KORALMod::OperationReturn;
using DiagnosticReadTest::attributesOf;
using DiagnosticReadTest::setArgument;
using Sim::Bytes;
using Sim::SimBmicAnswer;

const uint8_t DEBUG_LOG = 0x77;

Bytes le32(uint32_t value) {
    return Bytes{uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

// A log of size bytes: a NUL every 7th byte, the others a pattern.
std::string logBytes(size_t size) {
    std::string out(size, '\0');
    for (size_t i = 0; i < size; ++i)
        out[i] = i % 7 == 0 ? '\0' : char('A' + i % 23);
    return out;
}

// One command as "type/action offset+length".
std::string commandText(const Sim::SimBmicCommand &command) {
    return std::to_string(command.cdb[1]) + "/" + std::to_string(command.cdb[9]) + " " +
           std::to_string(command.parameter) + "+" + std::to_string(command.transferLength);
}

class ReadDebugLogTest : public DiagnosticReadTest::Bench {
protected:
    void SetUp() override {
        DiagnosticReadTest::Bench::SetUp();
        supported(false, false);
    }
    void supported(bool virtualization, bool token) {
        SchemaTest::setText(*controllerDevice, AC::ATTR_NAME_SMR_VIRTUALIZATION_SUPPORTED,
                            virtualization ? "ATTR_VALUE_SMR_VIRTUALIZATION_SUPPORTED_TRUE"
                                           : "ATTR_VALUE_SMR_VIRTUALIZATION_SUPPORTED_FALSE");
        SchemaTest::setText(*controllerDevice, AC::ATTR_NAME_DEBUG_TOKEN_SUPPORTED,
                            token ? "ATTR_VALUE_DEBUG_TOKEN_SUPPORTED_TRUE"
                                  : "ATTR_VALUE_DEBUG_TOKEN_SUPPORTED_FALSE");
    }
    // The controller's log of that type: its size answer and its bytes, by
    // piece.
    void setLog(uint8_t type, const std::string &log) {
        ctrl->setBmicReply(DEBUG_LOG, 0, type, le32(uint32_t(log.size())));
        for (size_t offset = 0; offset < log.size(); offset += 16384)
            ctrl->setBmicReply(
                DEBUG_LOG, uint32_t(offset), uint16_t(0x100 | type),
                Bytes(log.begin() + offset, log.begin() + std::min(log.size(), offset + 16384)));
        ctrl->setBmicReply(DEBUG_LOG, 0, uint16_t(0x200 | type), Bytes(4, 0));
    }
    Core::OperationReturn read(const char *logType, const char *clear = nullptr) {
        if (logType != nullptr)
            setArgument(operation, Log::ATTR_NAME_LOG_TYPE, logType);
        if (clear != nullptr)
            setArgument(operation, Log::ATTR_NAME_CLEAR_LOG, clear);
        Core::OperationReturn result = controllerDevice->Perform(&operation);
        operation.clearArguments();
        return result;
    }
    std::vector<std::string> commands() const {
        std::vector<std::string> out;
        for (const Sim::SimBmicCommand &command : ctrl->bmicCommandsFor(DEBUG_LOG)) {
            EXPECT_EQ(0x26, command.cdb[0]);
            out.push_back(commandText(command));
        }
        return out;
    }

    Operations::ReadDebugLog operation;
};

} // namespace

// The size first, then pieces of at most 16384 bytes with no gap; the text
// holds the log's bytes exactly, NULs included.
TEST_F(ReadDebugLogTest, ReadsTheLogInPiecesByteExact) {
    struct Row {
        size_t size;
        std::vector<std::string> commands;
    };
    const Row rows[] = {
        {0, {"1/0 0+4"}},
        {16384, {"1/0 0+4", "1/1 0+16384"}},
        {16385, {"1/0 0+4", "1/1 0+16384", "1/1 16384+1"}},
        {40000, {"1/0 0+4", "1/1 0+16384", "1/1 16384+16384", "1/1 32768+7232"}},
    };
    for (const Row &row : rows) {
        freshController("size " + std::to_string(row.size));
        const std::string log = logBytes(row.size);
        setLog(1, log);
        // A clear is asked for: an empty log sends none.
        Core::OperationReturn result =
            read(Log::ATTR_VALUE_LOG_TYPE_LAST_CRASH_DUMP,
                 row.size == 0 ? Log::ATTR_VALUE_CLEAR_LOG_TRUE : Log::ATTR_VALUE_CLEAR_LOG_FALSE);
        EXPECT_TRUE(result.isSuccess()) << row.size;
        EXPECT_EQ(std::to_string(row.size),
                  result.getAttributeAsString(Log::ATTR_NAME_DEBUG_LOG_SIZE))
            << row.size;
        EXPECT_EQ(row.size != 0, result.hasAttribute(Log::ATTR_NAME_DEBUG_LOG_TEXT)) << row.size;
        const std::string text = result.getAttributeAsString(Log::ATTR_NAME_DEBUG_LOG_TEXT);
        EXPECT_EQ(row.size, text.size());
        EXPECT_TRUE(text == log) << row.size;
        EXPECT_FALSE(result.hasAttribute(Log::ATTR_NAME_DEBUG_TOKEN));
        EXPECT_EQ(row.commands, commands()) << row.size;
    }
}

// The token: two upper-case digits a byte, leading zeros kept, no separator.
TEST_F(ReadDebugLogTest, TokenIsUpperCaseHexOfEveryByte) {
    supported(false, true);
    setLog(4, std::string("\x00\x0A\xFF\x10\x9c", 5));
    Core::OperationReturn result = read(Log::ATTR_VALUE_LOG_TYPE_DEBUG_TOKEN);
    EXPECT_TRUE(result.isSuccess());
    EXPECT_EQ("000AFF109C", result.getAttributeAsString(Log::ATTR_NAME_DEBUG_TOKEN));
    EXPECT_EQ("5", result.getAttributeAsString(Log::ATTR_NAME_DEBUG_LOG_SIZE));
    EXPECT_FALSE(result.hasAttribute(Log::ATTR_NAME_DEBUG_LOG_TEXT));
    EXPECT_EQ((std::vector<std::string>{"4/0 0+4", "4/1 0+5"}), commands());
}

// A failed piece: its status, no size, no log, no clear; a failed size
// query: its status alone.
TEST_F(ReadDebugLogTest, AFailedCommandPublishesItsStatusAndNoLog) {
    ctrl->queueBmicAnswer(DEBUG_LOG, SimBmicAnswer::reply(le32(40000)));
    ctrl->queueBmicAnswer(DEBUG_LOG, SimBmicAnswer::reply(Bytes(16384, 'x')));
    ctrl->queueBmicAnswer(DEBUG_LOG, SimBmicAnswer::checkCondition(5, 0x24, 0));
    Core::OperationReturn result =
        read(Log::ATTR_VALUE_LOG_TYPE_PAL_SHIM_LOG, Log::ATTR_VALUE_CLEAR_LOG_TRUE);
    EXPECT_FALSE(result.isSuccess());
    EXPECT_FALSE(result.hasAttribute(Log::ATTR_NAME_DEBUG_LOG_SIZE));
    EXPECT_FALSE(result.hasAttribute(Log::ATTR_NAME_DEBUG_LOG_TEXT));
    EXPECT_EQ("5", result.getAttributeAsString(Result::ATTR_NAME_SCSI_SENSE_KEY));
    EXPECT_EQ("36", result.getAttributeAsString(Result::ATTR_NAME_SCSI_ASC));
    EXPECT_EQ((std::vector<std::string>{"2/0 0+4", "2/1 0+16384", "2/1 16384+16384"}), commands());

    freshController("size query fails");
    ctrl->queueBmicAnswer(DEBUG_LOG, SimBmicAnswer::failure(5));
    result = read(Log::ATTR_VALUE_LOG_TYPE_LAST_CRASH_DUMP);
    EXPECT_FALSE(result.isSuccess());
    EXPECT_EQ("5", result.getAttributeAsString(Result::ATTR_NAME_LOW_LEVEL_STATUS));
    EXPECT_FALSE(result.hasAttribute(Log::ATTR_NAME_DEBUG_LOG_SIZE));
    EXPECT_EQ((std::vector<std::string>{"1/0 0+4"}), commands());
}

// Only the exact TRUE text sends the clear, after the last piece: log type
// in byte 1, action 2 in byte 9. A failed clear keeps the log beside its
// status.
TEST_F(ReadDebugLogTest, ClearsOnlyForTheExactTrueText) {
    struct Row {
        const char *clear;
        bool clears;
    };
    const Row rows[] = {
        {"ATTR_VALUE_CLEAR_LOG_TRUE", true},
        {"ATTR_VALUE_CLEAR_LOG_FALSE", false},
        {nullptr, false},
        {"ATTR_VALUE_CLEAR_LOG_TRUE ", false},
        {"attr_value_clear_log_true", false},
        {"", false},
    };
    for (const Row &row : rows) {
        const std::string label = row.clear != nullptr ? row.clear : "(absent)";
        freshController(label);
        setLog(2, "basecode");
        Core::OperationReturn result = read(Log::ATTR_VALUE_LOG_TYPE_PAL_SHIM_LOG, row.clear);
        EXPECT_TRUE(result.isSuccess()) << label;
        EXPECT_EQ("basecode", result.getAttributeAsString(Log::ATTR_NAME_DEBUG_LOG_TEXT)) << label;
        std::vector<std::string> expected = {"2/0 0+4", "2/1 0+8"};
        if (row.clears)
            expected.push_back("2/2 0+4");
        EXPECT_EQ(expected, commands()) << label;
    }

    freshController("the clear fails");
    ctrl->queueBmicAnswer(DEBUG_LOG, SimBmicAnswer::reply(le32(3)));
    ctrl->queueBmicAnswer(DEBUG_LOG, SimBmicAnswer::reply(Bytes{'a', 'b', 'c'}));
    ctrl->queueBmicAnswer(DEBUG_LOG, SimBmicAnswer::checkCondition(5, 0x20, 0));
    Core::OperationReturn result =
        read(Log::ATTR_VALUE_LOG_TYPE_LAST_CRASH_DUMP, Log::ATTR_VALUE_CLEAR_LOG_TRUE);
    EXPECT_FALSE(result.isSuccess());
    EXPECT_EQ("3", result.getAttributeAsString(Log::ATTR_NAME_DEBUG_LOG_SIZE));
    EXPECT_EQ("abc", result.getAttributeAsString(Log::ATTR_NAME_DEBUG_LOG_TEXT));
    EXPECT_EQ("32", result.getAttributeAsString(Result::ATTR_NAME_SCSI_ASC));
}

// A missing, unknown or unsupported log type sends nothing.
TEST_F(ReadDebugLogTest, ArgumentErrorsSendNothing) {
    struct Row {
        const char *logType;
        bool virtualization;
        bool token;
        const char *status;
    };
    const Row rows[] = {
        {nullptr, true, true, "ATTR_VALUE_STATUS_ARGUMENT_MISSING"},
        {"ATTR_VALUE_LOG_TYPE_SOMETHING", true, true, "ATTR_VALUE_STATUS_ARGUMENT_INVALID"},
        {"ATTR_VALUE_LOG_TYPE_VIRTUALIZATION_STATS", false, true,
         "ATTR_VALUE_STATUS_ARGUMENT_INVALID"},
        {"ATTR_VALUE_LOG_TYPE_DEBUG_TOKEN", true, false, "ATTR_VALUE_STATUS_ARGUMENT_INVALID"},
    };
    for (const Row &row : rows) {
        const std::string label = row.logType != nullptr ? row.logType : "(absent)";
        freshController(label);
        supported(row.virtualization, row.token);
        Core::OperationReturn result = read(row.logType);
        EXPECT_EQ(row.status, result.getAttributeAsString(Result::ATTR_NAME_STATUS)) << label;
        EXPECT_EQ("ATTR_NAME_LOG_TYPE",
                  result.getAttributeAsString(Result::ATTR_NAME_ARGUMENT_NAME))
            << label;
        EXPECT_TRUE(ctrl->bmicCommands().empty()) << label;
    }
    freshController("virtualization supported");
    supported(true, false);
    setLog(3, "stats");
    EXPECT_EQ("stats", read(Log::ATTR_VALUE_LOG_TYPE_VIRTUALIZATION_STATS)
                           .getAttributeAsString(Log::ATTR_NAME_DEBUG_LOG_TEXT));
}

// A size the controller reports beyond the bound is read that far only, and
// the size published is what is held.
TEST_F(ReadDebugLogTest, AHugeReportedSizeIsReadToTheBoundOnly) {
    ctrl->setBmicReply(DEBUG_LOG, 0, 1, le32(0xFFFFFFFFu));
    ctrl->setBmicReply(DEBUG_LOG, Bytes(16384, 'z'));
    Core::OperationReturn result = read(Log::ATTR_VALUE_LOG_TYPE_LAST_CRASH_DUMP);
    EXPECT_TRUE(result.isSuccess());
    EXPECT_EQ(std::to_string(MAX_DEBUG_LOG_LENGTH),
              result.getAttributeAsString(Log::ATTR_NAME_DEBUG_LOG_SIZE));
    EXPECT_EQ(size_t(MAX_DEBUG_LOG_LENGTH),
              result.getAttributeAsString(Log::ATTR_NAME_DEBUG_LOG_TEXT).size());
    EXPECT_EQ(1u + MAX_DEBUG_LOG_LENGTH / 16384, ctrl->bmicCommandsFor(DEBUG_LOG).size());
}

// Offered on the six families while no firmware activation runs.
TEST_F(ReadDebugLogTest, FilterTakesTheSixFamiliesAndTheActivationState) {
    struct Row {
        const char *family;
        const char *ofa;
        const char *reason;
    };
    const Row rows[] = {
        {"ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KARBISTO", nullptr, "available"},
        {"ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_PASKIVO", nullptr, "available"},
        {"ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_TULVANE", nullptr, "available"},
        {"ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_JOSKAR", nullptr, "available"},
        {"ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_OEM1", nullptr, "available"},
        {"ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_SEVRANTH", nullptr, "available"},
        {"ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_VTX_BRISKEL", nullptr,
         "ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE"},
        {nullptr, nullptr, "ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE"},
        {"ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KARBISTO", "ATTR_VALUE_OFA_STATUS_ACTIVATING",
         "ATTR_VALUE_UNAVAILABLE_REASON_OFA_ACTIVE"},
        {"ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KARBISTO", "ATTR_VALUE_OFA_STATUS_INITIATE_PENDING",
         "available"},
        {nullptr, "ATTR_VALUE_OFA_STATUS_ACTIVATING",
         "ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.reason, DiagnosticReadTest::verdictOnController(
                                  *operation.pFilterImpl(),
                                  {{AC::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY, row.family},
                                   {AC::ATTR_NAME_OFA_STATUS, row.ofa}}))
            << (row.family != nullptr ? row.family : "(absent)") << " "
            << (row.ofa != nullptr ? row.ofa : "");
}

// The described log types follow the two support attributes; the clear
// hangs below the crash dump and the virtualization statistics.
TEST_F(ReadDebugLogTest, ArgumentDescriptionFollowsTheSupport) {
    auto described = [this]() {
        std::vector<std::string> out;
        Common::shared_ptr<Core::Capability> root = operation.pCapabilityImpl(controllerDevice);
        for (auto type = root->capabilitiesBegin(); type != root->capabilitiesEnd(); ++type)
            for (auto value = (*type)->capabilitiesBegin(); value != (*type)->capabilitiesEnd();
                 ++value) {
                std::string text = (*value)->getAttributeAsString("ATTR_NAME_LOG_TYPE");
                if ((*value)->hasAttribute("ATTR_NAME_DEFAULT_VALUE"))
                    text += " default";
                if ((*value)->capabilitiesBegin() != (*value)->capabilitiesEnd())
                    text += " +clear";
                out.push_back(text);
            }
        return out;
    };
    EXPECT_EQ((std::vector<std::string>{"ATTR_VALUE_LOG_TYPE_LAST_CRASH_DUMP default +clear",
                                        "ATTR_VALUE_LOG_TYPE_PAL_SHIM_LOG"}),
              described());
    supported(true, true);
    EXPECT_EQ((std::vector<std::string>{"ATTR_VALUE_LOG_TYPE_LAST_CRASH_DUMP default +clear",
                                        "ATTR_VALUE_LOG_TYPE_PAL_SHIM_LOG",
                                        "ATTR_VALUE_LOG_TYPE_VIRTUALIZATION_STATS +clear",
                                        "ATTR_VALUE_LOG_TYPE_DEBUG_TOKEN"}),
              described());
}
