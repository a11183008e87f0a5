/*
 * Checks four write operations on a simulated controller: a rescan, a cache module recovery, the
 * failing of a physical drive and the writing back of logical drive configurations. A test gives
 * the simulator its replies, performs the operation, then compares the result attributes and the
 * commands the simulator recorded. Other checks ask only the operation's filter whether it is
 * offered. The tests share the bench's ctrl and controllerDevice, so replies and attributes must
 * be in place before an operation or filter runs.
 */
#include "writefailphysicaldrive.h"
#include "writerecovercachemodule.h"
#include "writerefreshlogicaldrives.h"
#include "writerescanphysicaldrives.h"

#include "DIAGNOSTICMOD/diagnosticwritetestsupport.h"

#include "deviceassociation.h"
#include "interfacekoralmod.h"
#include "schemaarray.h"
#include "schemalogicaldrive.h"
#include "schemaphysicaldrive.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

using namespace DiagnosticWriteTest;

namespace {

namespace Result = Interface::KORALMod::OperationReturn;

const uint8_t PAUSE = 0x98;
const uint8_t RESUME = 0x99;
const uint8_t RECOVER = 0xC3;
const uint8_t FAIL_DRIVE = 0xF1;
const uint8_t SENSE_CONFIG = 0x50;
const uint8_t SENSE_STATUS = 0x12;
const uint8_t SET_CONFIG = 0x51;
const uint8_t CHANGE_CONFIG = 0x54;
const uint8_t BYPASS = 0x52;

// The reason and its comment are joined by " | ", as verdictOf returns them. The whole text is
// compared, so a change of one space in it fails RescanAndRecoveryFilters.
const char OFA_COMMENT[] =
    "ATTR_VALUE_UNAVAILABLE_REASON_OFA_ACTIVE | The controller is performing "
    "Online Firmware Activation or delay <= 1 minute, config changes are "
    "disabled.";

const std::vector<std::string> SUCCESS_ONLY = {"ATTR_NAME_STATUS=ATTR_VALUE_STATUS_SUCCESS"};
// What a refusal with sense 5/24/00 leaves in a result.
const std::vector<std::string> REFUSED = {
    "ATTR_NAME_SCSI_ASC=36",           "ATTR_NAME_SCSI_ASCQ=0",
    "ATTR_NAME_SCSI_COMMAND_STATUS=1", "ATTR_NAME_SCSI_SENSE_KEY=5",
    "ATTR_NAME_SCSI_STATUS=2",         "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_FAILURE"};

// The sense values must stay in step with REFUSED, which holds them in decimal: 0x24 here is the
// ATTR_NAME_SCSI_ASC=36 there.
Sim::SimBmicAnswer refusal() { return Sim::SimBmicAnswer::checkCondition(5, 0x24, 0); }

class ControllerMaintenanceTest : public DiagnosticWriteBench {};

// A logical drive configuration of 1024 bytes that shows where it came from.
Bytes configurationOf(uint16_t drive) {
    Bytes bytes(1024);
    // The sum is cut to eight bits: byte 37 of drive 0 is 37 * 7 = 259, stored as 3. Drives 0 and
    // 1 differ in every byte, so a block written to the wrong drive cannot compare equal.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7 + drive);
    return bytes;
}

// Only the first byte can differ from zero. The refresh tests use code 1 for a drive that takes
// the SET_CONFIG path and code 3 for one that takes CHANGE_CONFIG and BYPASS.
Bytes statusWithCode(uint8_t code) {
    Bytes bytes(3584, 0);
    bytes[0] = code;
    return bytes;
}

} // namespace

// The rescan pauses background activity with hot-plug events off and resumes
// it; the resume follows every pause, and a refused pause or resume is the
// result with that command's status, not a success.
TEST_F(ControllerMaintenanceTest, RescanPausesAndAlwaysResumes) {
    const struct {
        const char *name;
        bool pauseRefused;
        bool resumeRefused;
        std::vector<std::string> result;
    } rows[] = {
        {"both accepted", false, false, SUCCESS_ONLY},
        {"pause refused", true, false, REFUSED},
        {"resume refused", false, true, REFUSED},
    };
    for (const auto &row : rows) {
        // Each row needs its own controller, because the recorded commands are compared in full
        // and the earlier row's two would otherwise stand before them.
        freshController(row.name, 128);
        ctrl->acceptBmicWrite(PAUSE);
        ctrl->acceptBmicWrite(RESUME);
        // The queued refusal goes before the standing acceptance set above, so the command is
        // still recorded but answered with an error.
        if (row.pauseRefused)
            ctrl->queueBmicAnswer(PAUSE, refusal());
        if (row.resumeRefused)
            ctrl->queueBmicAnswer(RESUME, refusal());
        EXPECT_EQ(row.result, attributeLines(perform(new Operations::WriteRescanPhysicalDrives)))
            << row.name;
        const std::vector<Sim::SimBmicCommand> &sent = ctrl->bmicCommands();
        // Both opcodes are expected in every row, also after a refused pause. The assertion stops
        // the test before sent[0] and sent[1] are read from a shorter list, and the extra
        // parentheses keep the comma in the braces from splitting the macro's arguments.
        ASSERT_EQ((std::vector<unsigned>{PAUSE, RESUME}), opcodesSent()) << row.name;
        EXPECT_EQ(1u, sent[0].parameter);
        EXPECT_EQ(0u, sent[1].parameter);
        for (const Sim::SimBmicCommand &command : sent) {
            EXPECT_TRUE(command.write);
            EXPECT_EQ(0u, command.bufferSize);
        }
    }
}

// Rescan and recovery stop while an online firmware activation runs or is
// pending; the recovery is offered only when the firmware allows it.
TEST_F(ControllerMaintenanceTest, RescanAndRecoveryFilters) {
    // The last row has no permission attribute and still expects the activation's reason, so the
    // activation is checked before the permission. An absent permission counts like FALSE, an
    // absent activation status like NOT_RUNNING.
    const struct {
        const char *ofa;     // null: absent
        const char *allowed; // null: absent
        const char *rescan;
        const char *recover;
    } rows[] = {
        {nullptr, "ATTR_VALUE_FIRMWARE_ALLOWS_RECOVER_CACHE_MODULE_TRUE", "available", "available"},
        {"ATTR_VALUE_OFA_STATUS_NOT_RUNNING",
         "ATTR_VALUE_FIRMWARE_ALLOWS_RECOVER_CACHE_MODULE_TRUE", "available", "available"},
        {nullptr, "ATTR_VALUE_FIRMWARE_ALLOWS_RECOVER_CACHE_MODULE_FALSE", "available",
         "ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE"},
        {nullptr, nullptr, "available", "ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE"},
        {"ATTR_VALUE_OFA_STATUS_INITIATE_PENDING",
         "ATTR_VALUE_FIRMWARE_ALLOWS_RECOVER_CACHE_MODULE_TRUE", OFA_COMMENT, OFA_COMMENT},
        {"ATTR_VALUE_OFA_STATUS_RESETTING", nullptr, OFA_COMMENT, OFA_COMMENT},
    };
    for (const auto &row : rows) {
        // An attribute is set only where the row names one, so a row with null must start from a
        // controller that does not carry the previous row's value. That is why the controller is
        // made inside the loop.
        makeController(128);
        if (row.ofa != nullptr)
            setOnController({{"ATTR_NAME_OFA_STATUS", row.ofa}});
        if (row.allowed != nullptr)
            setOnController({{"ATTR_NAME_FIRMWARE_ALLOWS_RECOVER_CACHE_MODULE", row.allowed}});
        const std::string label =
            std::string(row.ofa ? row.ofa : "-") + " " + (row.allowed ? row.allowed : "-");
        EXPECT_EQ(row.rescan, verdictOf(Operations::WriteRescanPhysicalDrives(), controllerDevice))
            << label;
        EXPECT_EQ(row.recover, verdictOf(Operations::WriteRecoverCacheModule(), controllerDevice))
            << label;
    }
}

TEST_F(ControllerMaintenanceTest, RecoverySendsOneCommandWithoutDataAndReportsARefusal) {
    ctrl->acceptBmicWrite(RECOVER);
    EXPECT_EQ(SUCCESS_ONLY, attributeLines(perform(new Operations::WriteRecoverCacheModule)));
    ASSERT_EQ(std::vector<unsigned>{RECOVER}, opcodesSent());
    EXPECT_TRUE(ctrl->bmicCommands()[0].write);
    EXPECT_EQ(0u, ctrl->bmicCommands()[0].parameter);
    EXPECT_EQ(0u, ctrl->bmicCommands()[0].bufferSize);

    ctrl->queueBmicAnswer(RECOVER, refusal());
    EXPECT_EQ(REFUSED, attributeLines(perform(new Operations::WriteRecoverCacheModule)));
    // This failure is an errno, not sense data from the controller, so REFUSED cannot apply; the
    // test asks only for failure and the low-level status attribute.
    ctrl->queueBmicAnswer(RECOVER, Sim::SimBmicAnswer::failure(EIO));
    const Core::OperationReturn lost = perform(new Operations::WriteRecoverCacheModule);
    EXPECT_FALSE(lost.isSuccess());
    EXPECT_TRUE(lost.hasAttribute(Result::ATTR_NAME_LOW_LEVEL_STATUS));
}

// The drive is named by the first two bytes of the block, little-endian;
// every drive offers the operation, whatever its state.
TEST_F(ControllerMaintenanceTest, FailingADriveSendsItsNumberInTheBlock) {
    ctrl->acceptBmicWrite(FAIL_DRIVE);
    // 0x0105 has two different bytes, so a swapped order would show: the block must start with 05
    // 01, not 01 05.
    const Common::shared_ptr<Schema::PhysicalDrive> drive = SchemaTest::attach(
        *controllerDevice, new Schema::PhysicalDrive(BmicTest::driveAddress(), 0x0105, 0));
    SchemaTest::setText(*drive, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_FAILED");
    EXPECT_EQ("available", verdictOf(Operations::WriteFailPhysicalDrive(), drive));
    EXPECT_EQ(SUCCESS_ONLY,
              attributeLines(performOn(*drive, new Operations::WriteFailPhysicalDrive)));
    const std::vector<Sim::SimBmicCommand> sent = ctrl->bmicCommands();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(FAIL_DRIVE, sent[0].opcode);
    EXPECT_TRUE(sent[0].write);
    EXPECT_EQ(0u, sent[0].parameter);
    EXPECT_EQ(0u, sent[0].driveIndex);
    Bytes expected(512, 0);
    expected[0] = 0x05;
    expected[1] = 0x01;
    EXPECT_EQ(expected, sent[0].dataOut);

    ctrl->queueBmicAnswer(FAIL_DRIVE, refusal());
    EXPECT_EQ(REFUSED, attributeLines(performOn(*drive, new Operations::WriteFailPhysicalDrive)));
}

namespace {

// Starts its tests from an array that passes all the filter's rules: logical drives 0 and 1, a
// failed physical drive in its status, no failed data drive and a cache size of 1024. The tests
// then change single conditions or replies.
class RefreshTest : public DiagnosticWriteBench {
protected:
    // TheFirstFailedCommandEndsThePerform also calls this by hand after freshController, to put
    // the attributes, the array and the replies on the new controller. It must therefore stay
    // callable more than once on one fixture.
    void SetUp() override {
        DiagnosticWriteBench::SetUp();
        setOnController({{"ATTR_NAME_TRANSFORMATION_CACHE_SIZE", "1024"}});
        array =
            SchemaTest::makeArray(0, SchemaTest::logicalMap({0, 1}), SchemaTest::physicalMap({0}));
        controllerDevice->AddDevice(array);
        SchemaTest::setText(*array, "ATTR_NAME_STATUS",
                            "ATTR_VALUE_STATUS_HAS_FAILED_PHYSICAL_DRIVE");
        for (uint16_t n : {0, 1}) {
            SchemaTest::attach(*array, new Schema::LogicalDrive(n, ""));
            ctrl->setBmicReply(SENSE_CONFIG, 0, n, configurationOf(n));
        }
        for (uint8_t opcode : {SET_CONFIG, CHANGE_CONFIG, BYPASS})
            ctrl->acceptBmicWrite(opcode);
    }
    Core::OperationReturn refresh() {
        return performOn(*array, new Operations::WriteRefreshLogicalDrives);
    }
    std::string verdict() { return verdictOf(Operations::WriteRefreshLogicalDrives(), array); }

    Common::shared_ptr<Schema::Array> array;
};

} // namespace

// A failed logical drive is written back with 0x51, any other with 0x54 and
// then 0x52; what is written is the configuration as sensed.
TEST_F(RefreshTest, WritesEachConfigurationBackAsSensed) {
    ctrl->setBmicReply(SENSE_STATUS, 0, 0, statusWithCode(1));
    ctrl->setBmicReply(SENSE_STATUS, 0, 1, statusWithCode(3));
    EXPECT_EQ(SUCCESS_ONLY, attributeLines(refresh()));
    const std::vector<Sim::SimBmicCommand> &sent = ctrl->bmicCommands();
    // A drive is finished before the next one is sensed: three commands for drive 0, then four for
    // drive 1.
    ASSERT_EQ((std::vector<unsigned>{SENSE_CONFIG, SENSE_STATUS, SET_CONFIG, SENSE_CONFIG,
                                     SENSE_STATUS, CHANGE_CONFIG, BYPASS}),
              opcodesSent());
    const uint16_t drives[] = {0, 0, 0, 1, 1, 1, 1};
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(drives[i], sent[i].driveIndex) << i;
    EXPECT_EQ(configurationOf(0), sent[2].dataOut);
    EXPECT_EQ(configurationOf(1), sent[5].dataOut);
    EXPECT_EQ(0u, sent[6].bufferSize);
}

// The first failed command ends the perform with its status.
TEST_F(RefreshTest, TheFirstFailedCommandEndsThePerform) {
    ctrl->setBmicReply(SENSE_STATUS, 0, 0, statusWithCode(3));
    ctrl->setBmicReply(SENSE_STATUS, 0, 1, statusWithCode(3));
    // The refusal is used before the status reply set above. Without a status the perform has
    // nothing to choose the write by, and it does not go on to drive 1.
    ctrl->queueBmicAnswer(SENSE_STATUS, refusal());
    EXPECT_EQ(REFUSED, attributeLines(refresh()));
    EXPECT_EQ((std::vector<unsigned>{SENSE_CONFIG, SENSE_STATUS}), opcodesSent());

    freshController("status refused", 128);
    SetUp();
    ctrl->setBmicReply(SENSE_STATUS, 0, 0, statusWithCode(3));
    ctrl->setBmicReply(SENSE_STATUS, 0, 1, statusWithCode(3));
    ctrl->queueBmicAnswer(CHANGE_CONFIG, refusal());
    EXPECT_EQ(REFUSED, attributeLines(refresh()));
    EXPECT_EQ((std::vector<unsigned>{SENSE_CONFIG, SENSE_STATUS, CHANGE_CONFIG}), opcodesSent());
}

// The rules in their order: an array with logical drives, a failed physical
// drive, no failed data drive, and cache memory on its controller.
TEST_F(RefreshTest, OfferedOnlyWhereARefreshCanHelp) {
    EXPECT_EQ("available", verdict());
    EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE",
              verdictOf(Operations::WriteRefreshLogicalDrives(), controllerDevice));

    SchemaTest::setText(*array, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_OK");
    EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_STATUS_OK", verdict());

    // An array without logical drives, whatever its status.
    const Common::shared_ptr<Schema::Array> empty =
        SchemaTest::makeArray(1, SchemaTest::logicalMap({}), SchemaTest::physicalMap({1}));
    controllerDevice->AddDevice(empty);
    EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE",
              verdictOf(Operations::WriteRefreshLogicalDrives(), empty));

    // The failed status is put back, because with ATTR_VALUE_STATUS_OK the filter would stop
    // before it looks at the data drives and the cache size.
    SchemaTest::setText(*array, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_HAS_FAILED_PHYSICAL_DRIVE");
    const Common::shared_ptr<Schema::PhysicalDrive> healthy = SchemaTest::attach(
        *controllerDevice, new Schema::PhysicalDrive(BmicTest::driveAddress(), 0, 0));
    const Common::shared_ptr<Schema::PhysicalDrive> failed = SchemaTest::attach(
        *controllerDevice, new Schema::PhysicalDrive(BmicTest::driveAddress(), 1, 0));
    SchemaTest::setText(*failed, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_FAILED");
    // The failed drive is already attached to the controller while the first verdict below is
    // still "available"; it counts only once it joins this association.
    Core::DeviceAssociationPtr data(new Core::DeviceAssociation("ASSOCIATION_DATA_DRIVE"));
    data->AddDevice(healthy);
    array->AddAssociation(data);
    EXPECT_EQ("available", verdict());
    data->AddDevice(failed);
    EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_HAS_FAILED_DATA_DRIVE", verdict());
    // A failed data drive would hide the cache rule, which comes after it.
    data->RemoveDevice(failed);

    // The size is judged as text: "00" is zero in value and still passes, while "0" and a missing
    // attribute are refused.
    const struct {
        const char *size; // null: absent
        bool available;
    } sizes[] = {{"0", false}, {nullptr, false}, {"00", true}, {"512", true}};
    for (const auto &row : sizes) {
        // Removed first, so the absent row does not see the size set by the row before it or by
        // SetUp.
        controllerDevice->removeAttribute("ATTR_NAME_TRANSFORMATION_CACHE_SIZE");
        if (row.size != nullptr)
            setOnController({{"ATTR_NAME_TRANSFORMATION_CACHE_SIZE", row.size}});
        // The filter is applied directly, because the refusal's whole attribute list is compared,
        // fix advice included.
        const Core::FilterReturn answer =
            Operations::WriteRefreshLogicalDrives().pFilterImpl()->apply(array);
        const std::string label = row.size ? row.size : "(absent)";
        EXPECT_EQ(row.available, answer.available) << label;
        if (row.available)
            continue;
        EXPECT_EQ((std::vector<std::string>{
                      "ATTR_NAME_FIX_ADVICE=Repair or add a cache board",
                      "ATTR_NAME_UNAVAILABLE_REASON=ATTR_VALUE_UNAVAILABLE_REASON_TRANSFORMATION_"
                      "SIZE_ZERO",
                      "ATTR_NAME_UNAVAILABLE_REASON_COMMENT=There is no cache memory - "
                      "ATTR_NAME_TRANSFORMATION_CACHE_SIZE = 0 or doesn't exist"}),
                  attributeLines(answer))
            << label;
    }
}
