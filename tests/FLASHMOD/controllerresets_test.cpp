#include "writesoftresetarraycontroller.h"
#include "writetoggleactiveromimage.h"

#include "FLASHMOD/flashtestsupport.h"

#include "flashregistration.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

using namespace FlashTest;

namespace {

const uint8_t TOGGLE_ROM = 0xFC;
const uint8_t RESET_CONTROLLER = 0x40;

class ControllerResetsTest : public FlashBench {
protected:
    void SetUp() override {
        FlashBench::SetUp();
        registerDeviceFlashErrorStatus(); // once per process: the flash-error row
    }
};

// How the controller answers the one command.
struct Outcome {
    const char *name;
    bool accepted;
    Sim::SimBmicAnswer answer;
};

// A check condition with the sense given and a CISS command status.
Sim::SimBmicAnswer refusedWith(uint16_t commandStatus, uint8_t key, uint8_t asc, uint8_t ascq) {
    Sim::SimBmicAnswer answer = Sim::SimBmicAnswer::checkCondition(key, asc, ascq);
    answer.commandStatus = commandStatus;
    return answer;
}

const std::vector<Outcome> &outcomes() {
    static const std::vector<Outcome> rows = {
        {"accepted", true, Sim::SimBmicAnswer()},
        {"not delivered", false, Sim::SimBmicAnswer::failure(EIO)},
        {"refused", false, refusedWith(1, 5, 0x24, 0)},
        {"flash error", false, refusedWith(255, 5, 0x2C, 0x03)},
        {"sequence error, other command status", false, refusedWith(1, 5, 0x2C, 0x03)},
    };
    return rows;
}

} // namespace

// Each sends one command without data (write CDB, parameter 0, no length,
// no time-out). The ROM toggle reports the failed command's status; the
// soft reset reports success for every delivered request (the reset may end
// the exchange) and only an undelivered one as a communication error.
TEST_F(ControllerResetsTest, OneCommandAndWhatEachReports) {
    const std::map<std::string, std::vector<std::string>> toggleResults = {
        {"accepted", {"ATTR_NAME_STATUS=ATTR_VALUE_STATUS_SUCCESS"}},
        {"not delivered",
         {"ATTR_NAME_LOW_LEVEL_STATUS=5",
          "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_COMMUNICATION_ERROR"}},
        {"refused",
         {"ATTR_NAME_SCSI_ASC=36", "ATTR_NAME_SCSI_ASCQ=0", "ATTR_NAME_SCSI_COMMAND_STATUS=1",
          "ATTR_NAME_SCSI_SENSE_KEY=5", "ATTR_NAME_SCSI_STATUS=2",
          "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_FAILURE"}},
        {"flash error",
         {"ATTR_NAME_SCSI_ASC=44", "ATTR_NAME_SCSI_ASCQ=3", "ATTR_NAME_SCSI_COMMAND_STATUS=255",
          "ATTR_NAME_SCSI_SENSE_KEY=5", "ATTR_NAME_SCSI_STATUS=2",
          "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR"}},
        {"sequence error, other command status",
         {"ATTR_NAME_SCSI_ASC=44", "ATTR_NAME_SCSI_ASCQ=3", "ATTR_NAME_SCSI_COMMAND_STATUS=1",
          "ATTR_NAME_SCSI_SENSE_KEY=5", "ATTR_NAME_SCSI_STATUS=2",
          "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_FAILURE"}},
    };
    for (const Outcome &row : outcomes()) {
        for (uint8_t opcode : {TOGGLE_ROM, RESET_CONTROLLER}) {
            SCOPED_TRACE(std::string(row.name) +
                         (opcode == TOGGLE_ROM ? ", ROM toggle" : ", reset"));
            freshController(row.name, 128);
            if (row.accepted)
                ctrl->acceptBmicWrite(opcode);
            else
                ctrl->queueBmicAnswer(opcode, row.answer);
            Core::OperationReturn result =
                opcode == TOGGLE_ROM ? perform(new Operations::WriteToggleActiveRomImage)
                                     : perform(new Operations::WriteSoftResetArrayController);

            ASSERT_EQ(1u, ctrl->bmicCommands().size());
            const Sim::SimBmicCommand &sent = ctrl->bmicCommands()[0];
            EXPECT_EQ(BmicTest::expectedCdb(true, opcode, 0, 0, 0), sent.cdb);
            EXPECT_TRUE(sent.dataOut.empty());
            EXPECT_EQ(UNSET_TIMEOUT, sent.timeoutSeconds);
            std::vector<std::string> expected = toggleResults.at(row.name);
            if (opcode == RESET_CONTROLLER && std::string(row.name) != "not delivered")
                expected = {"ATTR_NAME_STATUS=ATTR_VALUE_STATUS_SUCCESS"};
            EXPECT_EQ(expected, attributesOf(result));
        }
    }
}

// The ROM toggle needs a controller that is OK, not locked, runs no
// activation (pending initiation included) and does not report its recovery
// ROM as unsupported, first refusal winning; the soft reset only the
// activation test.
TEST_F(ControllerResetsTest, Availability) {
    const std::string notOk = "ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_STATUS_NOT_OK | Controller "
                              "attr ATTR_NAME_STATUS is not OK";
    const std::string locked = "ATTR_VALUE_UNAVAILABLE_REASON_ENCRYPTION_CONTROLLER_LOCKED | The "
                               "controller is locked due to a missing Encryption boot password - "
                               "(pBootPasswordStatus->wStatus & BIT1)";
    const std::string ofa = "ATTR_VALUE_UNAVAILABLE_REASON_OFA_ACTIVE | The controller is "
                            "performing Online Firmware Activation or delay <= 1 minute, config "
                            "changes are disabled.";
    const std::string noRecovery = "ATTR_VALUE_UNAVAILABLE_REASON_RECOVERY_ROM_NOT_SUPPORTED";
    const std::map<std::string, std::string> ok = {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_OK"}};
    const struct {
        const char *name;
        std::map<std::string, std::string> attributes;
        std::string toggle, reset;
    } rows[] = {
        {"OK, no recovery ROM attribute", ok, "available", "available"},
        {"status absent", {}, notOk, "available"},
        {"not OK and activation running",
         {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_NOT_OK"},
          {"ATTR_NAME_OFA_STATUS", "ATTR_VALUE_OFA_STATUS_FLUSHING"}},
         notOk,
         ofa},
        {"locked",
         {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_OK"},
          {"ATTR_NAME_ENCRYPTION_CONTROLLER_LOCKED",
           "ATTR_VALUE_ENCRYPTION_CONTROLLER_LOCKED_TRUE"}},
         locked,
         "available"},
        {"pending initiation",
         {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_OK"},
          {"ATTR_NAME_OFA_STATUS", "ATTR_VALUE_OFA_STATUS_INITIATE_PENDING"}},
         ofa,
         ofa},
        {"delaying", // not active
         {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_OK"},
          {"ATTR_NAME_OFA_STATUS", "ATTR_VALUE_OFA_STATUS_INITIATE_DELAYING"}},
         "available",
         "available"},
        {"activation and no recovery ROM",
         {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_OK"},
          {"ATTR_NAME_OFA_STATUS", "ATTR_VALUE_OFA_STATUS_RESETTING"},
          {"ATTR_NAME_RECOVERY_ROM_SUPPORTED", "ATTR_VALUE_RECOVERY_ROM_SUPPORTED_FALSE"}},
         ofa,
         ofa},
        {"no recovery ROM",
         {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_OK"},
          {"ATTR_NAME_RECOVERY_ROM_SUPPORTED", "ATTR_VALUE_RECOVERY_ROM_SUPPORTED_FALSE"}},
         noRecovery,
         "available"},
        {"recovery ROM supported",
         {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_OK"},
          {"ATTR_NAME_RECOVERY_ROM_SUPPORTED", "ATTR_VALUE_RECOVERY_ROM_SUPPORTED_TRUE"}},
         "available",
         "available"},
    };
    Operations::WriteToggleActiveRomImage toggle;
    Operations::WriteSoftResetArrayController reset;
    for (const auto &row : rows) {
        makeController(128);
        setOnController(row.attributes);
        EXPECT_EQ(row.toggle, verdictText(toggle.pFilterImpl()->apply(controllerDevice)))
            << row.name;
        EXPECT_EQ(row.reset, verdictText(reset.pFilterImpl()->apply(controllerDevice))) << row.name;
    }
    EXPECT_TRUE(ctrl->bmicCommands().empty());
}

// Both are write operations with pass flags 7 and no argument description.
TEST_F(ControllerResetsTest, Identity) {
    Operations::WriteToggleActiveRomImage toggle;
    Operations::WriteSoftResetArrayController reset;
    EXPECT_EQ("OPERATION_WRITE_TOGGLE_ACTIVE_ROM_IMAGE", toggle.name());
    EXPECT_EQ("OPERATION_WRITE_SOFT_RESET_ARRAY_CONTROLLER", reset.name());
    for (Core::DeviceOperation *operation : std::vector<Core::DeviceOperation *>{&toggle, &reset}) {
        EXPECT_EQ(Core::DeviceOperation::TYPE_WRITE, operation->type());
        EXPECT_EQ(7, operation->flags());
        EXPECT_EQ(0, operation->pCapabilityImpl(controllerDevice)->capabilityCount());
        EXPECT_EQ(nullptr, dynamic_cast<Core::CapabilityPublisher *>(operation));
    }
}
