#include "writeflasharraycontrollerfirmware.h"

#include "FLASHMOD/flashtestsupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace FlashTest;

namespace {

const uint8_t ACTIVATION = 0xD4;
const uint32_t SUB_VALIDATE = 1, SUB_INITIATE = 2, SUB_SOFT_RESET = 5;

const char *const STATE_IDLE = nullptr; // no activation status
const char *const STATE_DELAYING = "ATTR_VALUE_OFA_STATUS_INITIATE_DELAYING";
const char *const STATE_PENDING = "ATTR_VALUE_OFA_STATUS_INITIATE_PENDING";
const char *const STATE_RUNNING = "ATTR_VALUE_OFA_STATUS_FLUSHING";

const std::map<std::string, std::string> OFA_READY = {
    {ControllerAttr::ATTR_NAME_CONTROLLER_OFA_SUPPORTED,
     "ATTR_VALUE_CONTROLLER_OFA_SUPPORTED_TRUE"},
    {ControllerAttr::ATTR_NAME_CONTROLLER_OFA_ENABLED, "ATTR_VALUE_CONTROLLER_OFA_ENABLED_TRUE"},
    {ControllerAttr::ATTR_NAME_CONTROLLER_OFA_SOFT_RESET_SUPPORTED,
     "ATTR_VALUE_CONTROLLER_OFA_SOFT_RESET_SUPPORTED_TRUE"},
};

// A 16-byte answer: response code, reason bytes 1 and 2.
Bytes activationAnswer(uint8_t code, uint8_t first = 0, uint8_t second = 0) {
    Bytes out(16, 0);
    out[0] = code;
    out[1] = first;
    out[2] = second;
    return out;
}

std::string reasonText(const std::string &stem) {
    return "ATTR_VALUE_VALIDATE_FAILURE_REASON_" + stem;
}

class ControllerFirmwareActivationTest : public FlashBench {
protected:
    // A new controller with these attributes and activation status; every
    // activation command is answered with "accepted".
    void controllerWith(const std::map<std::string, std::string> &attributes, const char *status) {
        makeController(128);
        setOnController(attributes);
        if (status != nullptr)
            setOnController({{AC::ATTR_NAME_OFA_STATUS, status}});
        answerAll(activationAnswer(0));
    }
    void answerAll(const Bytes &reply) {
        for (uint32_t sub : {SUB_VALIDATE, SUB_INITIATE, SUB_SOFT_RESET})
            ctrl->setBmicReply(ACTIVATION, sub, 0, reply);
        ctrl->acceptBmicWrite(ACTIVATION);
    }
    Core::OperationReturn request(const Arguments &arguments) {
        return perform(new Operations::WriteFlashArrayControllerFirmware, arguments);
    }
    Core::OperationReturn request(const char *cmd, const Arguments &more = {}) {
        Arguments arguments = more;
        if (cmd != nullptr)
            arguments.push_back({Flash::ATTR_NAME_CMD, cmd});
        return request(arguments);
    }
    // The activation commands sent from index first on, as "sub-command"
    // and the data written.
    std::vector<Sim::SimBmicCommand> activationSince(size_t first) const {
        return receivedSince(ACTIVATION, first);
    }
};

std::string summaryOf(const Core::OperationReturn &result,
                      const std::vector<Sim::SimBmicCommand> &sent) {
    if (result.getAttributeAsString(Result::ATTR_NAME_OPERATION_FAILURE_REASON) ==
        Flash::ATTR_VALUE_OPERATION_FAILURE_REASON_OFA_RUNNING)
        return "refused: " + result.getAttributeAsString(Result::ATTR_NAME_STATUS);
    if (result.getAttributeAsString(Result::ATTR_NAME_ARGUMENT_NAME) ==
        Flash::ATTR_NAME_FIRMWARE_FILE_NAME)
        return "simple flash";
    std::string text;
    for (const Sim::SimBmicCommand &command : sent)
        text += "D4/" + std::to_string(command.parameter);
    return text;
}

} // namespace

// While an activation is under way the request is checked against its
// state: delaying accepts abort and validate, pending only abort, running
// only abort (which the description does not offer then); everything else
// is refused with the literal failure text and sends nothing. Idle accepts
// every request.
TEST_F(ControllerFirmwareActivationTest, RequestsByActivationState) {
    const char *const commands[] = {nullptr,
                                    "ATTR_VALUE_CMD_SIMPLE_FLASH",
                                    "ATTR_VALUE_CMD_OFA_VALIDATE",
                                    "ATTR_VALUE_CMD_OFA_INITIATE",
                                    "ATTR_VALUE_CMD_OFA_ABORT",
                                    "ATTR_VALUE_CMD_OFA_SOFT_RESET"};
    const std::string refused = "refused: ATTR_VALUE_STATUS_FAILED";
    const struct {
        const char *status;
        std::vector<std::string> outcomes; // per command above
    } rows[] = {
        {STATE_IDLE, {"simple flash", "simple flash", "D4/1", "D4/2", "D4/4", "D4/5"}},
        {"ATTR_VALUE_OFA_STATUS_NOT_RUNNING_LAST_ATTEMPT_ABORTED",
         {"simple flash", "simple flash", "D4/1", "D4/2", "D4/4", "D4/5"}},
        {STATE_DELAYING, {refused, refused, "D4/1", refused, "D4/4", refused}},
        {STATE_PENDING, {refused, refused, refused, refused, "D4/4", refused}},
        {STATE_RUNNING, {refused, refused, refused, refused, "D4/4", refused}},
        {"ATTR_VALUE_OFA_STATUS_SOMETHING_NEW",
         {refused, refused, refused, refused, "D4/4", refused}},
    };
    for (const auto &row : rows) {
        controllerWith(OFA_READY, row.status);
        for (size_t i = 0; i < 6; ++i) {
            const size_t before = ctrl->bmicCommands().size();
            Core::OperationReturn result = request(commands[i]);
            EXPECT_EQ(row.outcomes[i], summaryOf(result, receivedSince(before)))
                << (row.status ? row.status : "idle") << ", "
                << (commands[i] ? commands[i] : "no command");
        }
    }
}

// Validate reads the 16-byte answer (sub-command 1): a refusal lists the
// reasons of bytes 1 and 2 in bit order and stays a success; so do the
// controller's own refusals found before any command. Initiate (after at
// most 65535 minutes) and soft reset send their record both ways and read the
// answer back: a refusal is a failure with its reasons. Abort sends 16 zero
// bytes whatever the controller's flags.
TEST_F(ControllerFirmwareActivationTest, StepsAndTheirAnswers) {
    const std::string success = "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_SUCCESS";
    const std::string failure = "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_FAILURE";
    const std::string failed = "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_FAILED";
    const std::map<std::string, std::string> supportedOnly = {
        {ControllerAttr::ATTR_NAME_CONTROLLER_OFA_SUPPORTED,
         "ATTR_VALUE_CONTROLLER_OFA_SUPPORTED_TRUE"},
        {ControllerAttr::ATTR_NAME_CONTROLLER_OFA_ENABLED,
         "ATTR_VALUE_CONTROLLER_OFA_ENABLED_FALSE"}};
    const std::vector<std::string> none = {"(absent)"};
    const struct {
        const char *name;
        std::map<std::string, std::string> controller;
        const char *cmd;
        Arguments more;
        Bytes reply;
        std::string status;
        std::vector<std::string> reasons;
        std::vector<std::string> sent; // "read/write sub data-hex-prefix"
    } rows[] = {
        {"validate refused for four reasons",
         OFA_READY,
         "ATTR_VALUE_CMD_OFA_VALIDATE",
         {},
         activationAnswer(1, 0x05, 0x05),
         success,
         {reasonText("OFA_NOT_ENABLED"), reasonText("UNSUPPORTED_LOGICAL_CONFIG"),
          reasonText("OFA_INCOMPATIBLE"), reasonText("OFA_RUNNING")},
         {"read 1"}},
        {"validate refused for every reason",
         OFA_READY,
         "ATTR_VALUE_CMD_OFA_VALIDATE",
         {},
         activationAnswer(1, 0xFF, 0xFF),
         success,
         {reasonText("OFA_NOT_ENABLED"), reasonText("UNSUPPORTED_PHYSICAL_CONFIG"),
          reasonText("UNSUPPORTED_LOGICAL_CONFIG"), reasonText("UNSUPPORTED_FEATURE"),
          reasonText("PROHIBITED_CONTROLLER_STATE"), reasonText("UNINTERRUPTIBLE_PROCESS"),
          reasonText("INCOMPATIBLE_HEADER_VERSION"), reasonText("COMPONENT_REQUIRES_REBOOT"),
          reasonText("OFA_INCOMPATIBLE"), reasonText("OFA_UNDEFINED"), reasonText("OFA_RUNNING"),
          reasonText("OFA_FAILED_INIT"), reasonText("NOT_CAPABLE"), reasonText("INVALID_HEADER")},
         {"read 1"}},
        {"validate accepted, bits ignored",
         OFA_READY,
         "ATTR_VALUE_CMD_OFA_VALIDATE",
         {},
         activationAnswer(0, 0x05, 0x05),
         success,
         none,
         {"read 1"}},
        {"validate refused without a reason",
         OFA_READY,
         "ATTR_VALUE_CMD_OFA_VALIDATE",
         {},
         activationAnswer(2),
         success,
         {},
         {"read 1"}},
        {"validate, not supported",
         {},
         "ATTR_VALUE_CMD_OFA_VALIDATE",
         {},
         activationAnswer(0),
         success,
         {reasonText("OFA_NOT_SUPPORTED")},
         {}},
        {"validate, not enabled",
         supportedOnly,
         "ATTR_VALUE_CMD_OFA_VALIDATE",
         {},
         activationAnswer(0),
         success,
         {reasonText("DRIVER_NOT_LOADED")},
         {}},
        {"initiate, no delay",
         OFA_READY,
         "ATTR_VALUE_CMD_OFA_INITIATE",
         {},
         activationAnswer(0),
         success,
         none,
         {"write 2 0000"}},
        {"initiate in 90 minutes",
         OFA_READY,
         "ATTR_VALUE_CMD_OFA_INITIATE",
         {{Flash::ATTR_NAME_OFA_INITIATE_DELAY, "90"}},
         activationAnswer(0),
         success,
         none,
         {"write 2 5A00"}},
        {"initiate in 70000 minutes",
         OFA_READY,
         "ATTR_VALUE_CMD_OFA_INITIATE",
         {{Flash::ATTR_NAME_OFA_INITIATE_DELAY, "70000"}},
         activationAnswer(0),
         success,
         none,
         {"write 2 FFFF"}},
        {"initiate refused",
         OFA_READY,
         "ATTR_VALUE_CMD_OFA_INITIATE",
         {},
         activationAnswer(1, 0x02),
         failure,
         {reasonText("UNSUPPORTED_PHYSICAL_CONFIG")},
         {"write 2 0000"}},
        {"initiate, not enabled",
         supportedOnly,
         "ATTR_VALUE_CMD_OFA_INITIATE",
         {},
         activationAnswer(0),
         failed,
         {reasonText("DRIVER_NOT_LOADED")},
         {}},
        {"abort",
         OFA_READY,
         "ATTR_VALUE_CMD_OFA_ABORT",
         {},
         activationAnswer(0),
         success,
         none,
         {"write 4 0000"}},
        {"abort, not supported",
         {},
         "ATTR_VALUE_CMD_OFA_ABORT",
         {},
         activationAnswer(0),
         success,
         none,
         {"write 4 0000"}},
        {"soft reset",
         OFA_READY,
         "ATTR_VALUE_CMD_OFA_SOFT_RESET",
         {},
         activationAnswer(0),
         success,
         none,
         {"write 5 0000"}},
        {"soft reset refused",
         OFA_READY,
         "ATTR_VALUE_CMD_OFA_SOFT_RESET",
         {},
         activationAnswer(3, 0, 0x04),
         failure,
         {reasonText("OFA_RUNNING")},
         {"write 5 0000"}},
        {"soft reset, not supported",
         {},
         "ATTR_VALUE_CMD_OFA_SOFT_RESET",
         {},
         activationAnswer(0),
         failed,
         {reasonText("OFA_NOT_SUPPORTED")},
         {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        controllerWith(row.controller, STATE_IDLE);
        answerAll(row.reply);
        const size_t before = ctrl->bmicCommandsFor(ACTIVATION).size();
        Core::OperationReturn result = request(row.cmd, row.more);
        EXPECT_EQ(row.status,
                  "ATTR_NAME_STATUS=" + result.getAttributeAsString(Result::ATTR_NAME_STATUS));
        EXPECT_EQ(row.reasons, listOf(result, FlashReason::ATTR_NAME_VALIDATE_FAILURE_REASON));
        std::vector<std::string> sent;
        for (const Sim::SimBmicCommand &command : activationSince(before)) {
            std::string text =
                std::string(command.write ? "write " : "read ") + std::to_string(command.parameter);
            EXPECT_EQ(16u, command.transferLength);
            if (command.write) {
                ASSERT_EQ(16u, command.dataOut.size());
                char hex[8];
                std::snprintf(hex, sizeof(hex), " %02X%02X", command.dataOut[0],
                              command.dataOut[1]);
                text += hex;
                EXPECT_EQ(Bytes(14, 0), Bytes(command.dataOut.begin() + 2, command.dataOut.end()));
            }
            sent.push_back(text);
        }
        EXPECT_EQ(row.sent, sent);
    }
}

// The soft reset of a controller that supports activation but not the
// reset is the operation's own refusal; a validate the controller does not
// take leaves the command's status and no reasons.
TEST_F(ControllerFirmwareActivationTest, RefusalsWithoutAnAnswer) {
    controllerWith({{ControllerAttr::ATTR_NAME_CONTROLLER_OFA_SUPPORTED,
                     "ATTR_VALUE_CONTROLLER_OFA_SUPPORTED_TRUE"},
                    {ControllerAttr::ATTR_NAME_CONTROLLER_OFA_ENABLED,
                     "ATTR_VALUE_CONTROLLER_OFA_ENABLED_TRUE"}},
                   STATE_IDLE);
    EXPECT_EQ((std::vector<std::string>{
                  "ATTR_NAME_OPERATION_FAILURE_REASON=ATTR_VALUE_UNAVAILABLE_REASON_OPERATION_NOT_"
                  "SUPPORTED",
                  "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_FAILED"}),
              attributesOf(request("ATTR_VALUE_CMD_OFA_SOFT_RESET")));
    EXPECT_TRUE(ctrl->bmicCommands().empty());

    ctrl->queueBmicAnswer(ACTIVATION, Sim::SimBmicAnswer::checkCondition(5, 0x24, 0));
    EXPECT_EQ((std::vector<std::string>{"ATTR_NAME_SCSI_ASC=36", "ATTR_NAME_SCSI_ASCQ=0",
                                        "ATTR_NAME_SCSI_COMMAND_STATUS=1",
                                        "ATTR_NAME_SCSI_SENSE_KEY=5", "ATTR_NAME_SCSI_STATUS=2",
                                        "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_FAILURE"}),
              attributesOf(request("ATTR_VALUE_CMD_OFA_VALIDATE")));
}

// Available on an array controller whose firmware is not locked by
// encryption, whatever its status and activation; a device of another type
// is not applicable even when it says locked.
TEST_F(ControllerFirmwareActivationTest, Availability) {
    const struct {
        const char *name;
        std::map<std::string, std::string> attributes;
        std::string verdict;
    } rows[] = {
        {"plain controller", {}, "available"},
        {"not OK and running",
         {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_NOT_OK"},
          {AC::ATTR_NAME_OFA_STATUS, STATE_RUNNING}},
         "available"},
        {"firmware locked",
         {{ControllerAttr::ATTR_NAME_ENCRYPTION_FW_LOCKED, "ATTR_VALUE_ENCRYPTION_FW_LOCKED_TRUE"}},
         "ATTR_VALUE_UNAVAILABLE_REASON_ENCRYPTION_FW_LOCKED"},
        {"firmware not locked",
         {{ControllerAttr::ATTR_NAME_ENCRYPTION_FW_LOCKED,
           "ATTR_VALUE_ENCRYPTION_FW_LOCKED_FALSE"}},
         "available"},
        {"another type, locked",
         {{"ATTR_NAME_TYPE", "ATTR_VALUE_TYPE_HBA"},
          {ControllerAttr::ATTR_NAME_ENCRYPTION_FW_LOCKED, "ATTR_VALUE_ENCRYPTION_FW_LOCKED_TRUE"}},
         "ATTR_VALUE_UNAVAILABLE_REASON_OPERATION_NOT_APPLICABLE"},
    };
    Operations::WriteFlashArrayControllerFirmware operation;
    for (const auto &row : rows) {
        makeController(128);
        setOnController(row.attributes);
        EXPECT_EQ(row.verdict, verdictText(operation.pFilterImpl()->apply(controllerDevice)))
            << row.name;
    }
    EXPECT_EQ("OPERATION_WRITE_FLASH_ARRAY_CONTROLLER_FIRMWARE", operation.name());
    EXPECT_EQ(Core::DeviceOperation::TYPE_WRITE, operation.type());
    EXPECT_EQ(7, operation.flags());
}

// The argument description follows the controller: without activation the
// simple flash alone with the file and buffer arguments; idle, delaying,
// pending and running controllers are offered their requests in order, the
// file and buffer at the root unless one runs; TOFU only for the family
// that supports it.
TEST_F(ControllerFirmwareActivationTest, DescriptionByActivationState) {
    const std::vector<std::string> image = {
        "ATTR_NAME_BUFFER_ADDRESS ATTR_VALUE_INSTANCE_TYPE_NUMERIC ATTR_VALUE_INSTANCE_RANGE_OPEN",
        "  = \"0\"",
        "    ATTR_NAME_BUFFER_SIZE ATTR_VALUE_INSTANCE_TYPE_NUMERIC ATTR_VALUE_INSTANCE_RANGE_OPEN "
        "max 4294967295",
        "      = \"0\"",
        "ATTR_NAME_FIRMWARE_FILE_NAME ATTR_VALUE_INSTANCE_TYPE_FILE ATTR_VALUE_INSTANCE_RANGE_OPEN",
        "  = \"\" default",
    };
    // The image arguments one and two levels deeper (below the simple flash).
    auto below = [&image](int levels) {
        std::vector<std::string> out;
        const std::vector<std::string> order = {image[4], image[5], image[0],
                                                image[1], image[2], image[3]};
        for (const std::string &line : order)
            out.push_back(std::string(size_t(levels * 2), ' ') + line);
        return out;
    };
    const std::string cmd =
        "ATTR_NAME_CMD ATTR_VALUE_INSTANCE_TYPE_STRING ATTR_VALUE_INSTANCE_RANGE_CLOSED";
    const std::vector<std::string> simple = [&] {
        std::vector<std::string> out = {"  = \"ATTR_VALUE_CMD_SIMPLE_FLASH\" default"};
        for (const std::string &line : below(2))
            out.push_back(line);
        return out;
    }();
    const std::vector<std::string> initiate = {
        "  = \"ATTR_VALUE_CMD_OFA_INITIATE\"",
        "    ATTR_NAME_OFA_INITIATE_DELAY ATTR_VALUE_INSTANCE_TYPE_BLOCK "
        "ATTR_VALUE_INSTANCE_RANGE_OPEN min 0 max 65535",
        "      = \"0\" default"};
    const std::string validate = "  = \"ATTR_VALUE_CMD_OFA_VALIDATE\"";
    const std::string abort = "  = \"ATTR_VALUE_CMD_OFA_ABORT\"";
    const std::string softReset = "  = \"ATTR_VALUE_CMD_OFA_SOFT_RESET\"";
    const std::vector<std::string> tofu = {
        "ATTR_NAME_TOFU ATTR_VALUE_INSTANCE_TYPE_STRING ATTR_VALUE_INSTANCE_RANGE_CLOSED",
        "  = \"ATTR_VALUE_TOFU_ENABLE\"", "  = \"ATTR_VALUE_TOFU_DISABLE\" default current"};
    auto join = [](std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> out;
        for (const auto &part : parts)
            out.insert(out.end(), part.begin(), part.end());
        return out;
    };
    std::map<std::string, std::string> briskel = OFA_READY;
    briskel[AC::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY] =
        "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_VTX_BRISKEL";
    briskel[ControllerAttr::ATTR_NAME_IS_TOFU_SUPPORTED] = "ATTR_VALUE_IS_TOFU_SUPPORTED_TRUE";
    std::map<std::string, std::string> briskelWithoutTofu = briskel;
    briskelWithoutTofu.erase(ControllerAttr::ATTR_NAME_IS_TOFU_SUPPORTED);
    std::map<std::string, std::string> readyWithoutReset = OFA_READY;
    readyWithoutReset.erase(ControllerAttr::ATTR_NAME_CONTROLLER_OFA_SOFT_RESET_SUPPORTED);

    const struct {
        const char *name;
        std::map<std::string, std::string> attributes;
        const char *status;
        std::vector<std::string> lines;
    } rows[] = {
        {"no activation support", {}, STATE_IDLE, join({image, {cmd}, simple})},
        {"no activation support, running", {}, STATE_RUNNING, join({{cmd}, simple})},
        {"idle", OFA_READY, STATE_IDLE,
         join({image, {cmd, validate}, simple, initiate, {softReset}})},
        {"idle, no soft reset", readyWithoutReset, STATE_IDLE,
         join({image, {cmd, validate}, simple, initiate})},
        {"last attempt failed", OFA_READY, "ATTR_VALUE_OFA_STATUS_NOT_RUNNING_LAST_ATTEMPT_FAILED",
         join({image, {cmd, validate}, simple, initiate, {softReset}})},
        {"delaying", OFA_READY, STATE_DELAYING, join({image, {cmd, abort, validate}})},
        {"pending", OFA_READY, STATE_PENDING, join({{cmd, abort}})},
        {"running", OFA_READY, STATE_RUNNING, join({{cmd}})},
        {"TOFU family", briskel, STATE_IDLE,
         join({image, tofu, {cmd, validate}, simple, initiate, {softReset}})},
        {"TOFU family, TOFU not reported", briskelWithoutTofu, STATE_IDLE,
         join({image, {cmd, validate}, simple, initiate, {softReset}})},
    };
    Operations::WriteFlashArrayControllerFirmware operation;
    for (const auto &row : rows) {
        makeController(128);
        setOnController(row.attributes);
        if (row.status != nullptr)
            setOnController({{AC::ATTR_NAME_OFA_STATUS, row.status}});
        EXPECT_EQ(row.lines, describe(operation.pCapabilityImpl(controllerDevice))) << row.name;
    }
}
