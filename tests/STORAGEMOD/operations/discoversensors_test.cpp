/*
 * Checks how sensor records in a controller's reply become a SensorData table, sensor children and
 * temperature attributes of the controller itself. sensorReply() lays out the reply bytes; the
 * table tests construct SensorData directly, which sends the command, while the others go through
 * discover.visit(). The fixture marks the controller as supporting sensors, since a visit sends no
 * command without that flag. Bad counts and failed commands lead to an empty table or no children,
 * not to a failed operation.
 */
#include "discoversensors.h"

#include "schemasensor.h"
#include "sensordata.h"

#include "STORAGEMOD/operations/devicediscoverytestsupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

using namespace DeviceDiscoveryTest;
namespace AC = Interface::StorageMod::ArrayController;
namespace S = Interface::StorageMod::Sensor;

namespace {

const uint8_t SENSOR_INFO = 0x78;

// Holds the values the tests vary, in convenient types. It is not the layout of a record in the
// reply; sensorReply() writes the fields to their byte offsets.
struct SensorRecord {
    uint8_t location;
    uint32_t current;
    uint16_t flag;
    uint32_t maximum;
};

// A sensor information reply of the records, announcing count records
// (the number of records when negative).
Bytes sensorReply(const std::vector<SensorRecord> &records, long count = -1) {
    // The size is exactly 12 header bytes plus 32 records of 47 bytes: 12 + 1504 = 1516. More than
    // 32 records would not fit, so a larger number can be announced through count but not
    // supplied.
    Bytes reply(1516, 0);
    BmicTest::putLe(reply, 0, count < 0 ? records.size() : uint64_t(count), 4);
    // The value differs from the real stride of 47 on purpose of the test: code that stepped by
    // the announced size would miss the second record and those after it.
    BmicTest::putLe(reply, 8, 99, 4); // a record size that is not used
    for (size_t i = 0; i < records.size(); ++i) {
        // Record 1 starts at 12 + 47 = 59, so its location byte is at 69 and its current value at
        // 63. The numeric fields sit at odd addresses in such records and are written bytewise in
        // little-endian order.
        const size_t at = 12 + 47 * i;
        BmicTest::putLe(reply, at + 4, records[i].current, 4);
        reply[at + 10] = records[i].location;
        BmicTest::putLe(reply, at + 13, records[i].flag, 2);
        BmicTest::putLe(reply, at + 15, records[i].maximum, 4);
    }
    return reply;
}

class DiscoverSensorsTest : public DeviceDiscoveryTest::Bench {
protected:
    // The base class has to run first, because it provides the controller device that receives the
    // flag.
    void SetUp() override {
        DeviceDiscoveryTest::Bench::SetUp();
        setTrue(*controllerDevice, AC::ATTR_NAME_BMIC_SENSOR_SUPPORTED);
    }
    std::vector<Core::Device *> sensors() {
        return childrenOfType(*controllerDevice, S::ATTR_VALUE_TYPE_SENSOR);
    }
    Operations::DiscoverSensors discover;
};

} // namespace

TEST_F(DiscoverSensorsTest, Identity) {
    EXPECT_EQ("OPERATION_DISCOVER_SENSORS", discover.name());
    EXPECT_EQ(Core::DeviceOperation::TYPE_DISCOVER, discover.type());
    EXPECT_EQ(7, discover.flags());
}

// The table command: opcode 0x78 with selector 1 in command block byte 9.
TEST_F(DiscoverSensorsTest, TableRecordsAtTheirStride) {
    std::vector<SensorRecord> records;
    // Values differ from record to record, so reading from a wrong offset shows up. The maximum
    // has four different bytes, which also exposes a wrong byte order.
    for (uint32_t i = 0; i < 32; ++i)
        records.push_back({uint8_t(i % 9), 100 + i, uint16_t(i), 0x01020304u + i});
    ctrl->setBmicReply(SENSOR_INFO, sensorReply(records));
    // Construction alone performs the read; the accessors checked below work on the stored reply,
    // and one command is expected in total.
    SensorData table{Core::DevicePtr(controllerDevice)};
    ASSERT_EQ(1u, ctrl->bmicCommandsFor(SENSOR_INFO).size());
    const Sim::SimBmicCommand sent = ctrl->bmicCommandsFor(SENSOR_INFO)[0];
    EXPECT_EQ(0x01, sent.cdb[9]);
    EXPECT_EQ(0u, sent.parameter);
    ASSERT_EQ(32u, table.getSensorCount());
    // The last record that fits starts at 12 + 47 * 31 = 1469 and ends at 1516, the end of the
    // reply. Its values are 100 + 31 = 131 and 31 % 9 = 4; index 32 is past the count and gives
    // null.
    const SensorData::SensorInfo *last = table.getSensorInfo(31);
    ASSERT_NE(nullptr, last);
    EXPECT_EQ(131u, last->currentValue());
    EXPECT_EQ(31 % 9, last->location());
    EXPECT_EQ(31, last->controllerTemperatureFlag());
    EXPECT_EQ(0x01020304u + 31, last->maxValueSincePowerOn());
    EXPECT_EQ(nullptr, table.getSensorInfo(32));
}

TEST_F(DiscoverSensorsTest, AnnouncedCounts) {
    struct Row {
        const char *name;
        long count;
        bool failed;
        uint32_t expected;
    };
    // A count above 32 empties the table instead of being cut down to 32. The failed command
    // announces 3, a valid count, so there it is the failure that empties the table.
    const std::vector<Row> rows = {{"none", 0, false, 0},
                                   {"thirty-three", 33, false, 0},
                                   {"huge", 0x7FFFFFFF, false, 0},
                                   {"a failed command", 3, true, 0}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        freshController(row.name, 128);
        // One real record is present whatever count is announced. A null from getSensorInfo(0)
        // therefore shows that access is bounded by the accepted count and not by the data.
        ctrl->setBmicReply(SENSOR_INFO, sensorReply({{1, 40, 1, 50}}, row.count));
        if (row.failed)
            ctrl->queueBmicAnswer(SENSOR_INFO, Sim::SimBmicAnswer::failure(EIO));
        SensorData table{Core::DevicePtr(controllerDevice)};
        EXPECT_EQ(row.expected, table.getSensorCount());
        EXPECT_EQ(nullptr, table.getSensorInfo(0));
        if (row.failed)
            allowUnconsumedSteps("the reply is never read after the failure");
    }
    // A device that is not an array controller gets an empty table.
    const size_t asked = ctrl->bmicCommands().size();
    SensorData none{Core::DevicePtr(new Schema::Sensor("address", 0))};
    EXPECT_EQ(0u, none.getSensorCount());
    // The log has not grown, so the device type is tested before a command would be sent.
    EXPECT_EQ(asked, ctrl->bmicCommands().size());
}

// The initialisers are location, current value, flag and maximum. Each record becomes a sensor
// numbered by its place in the reply, whatever its flag or location. The flag matters for the
// copies on the controller: a record with flag 0 does not supply a controller temperature.
TEST_F(DiscoverSensorsTest, SensorsAndControllerTemperatures) {
    ctrl->setBmicReply(SENSOR_INFO, sensorReply({{0, 21, 1, 30},
                                                 {1, 55, 0, 60},    // ASIC, not the controller's
                                                 {9, 33, 1, 34},    // unknown location
                                                 {1, 56, 1, 61},    // the controller's ASIC
                                                 {7, 40, 2, 41},    // supercap
                                                 {7, 42, 1, 43},    // a later supercap wins
                                                 {4, 70, 1, 71},    // front: no controller value
                                                 {6, 45, 0, 46}})); // cache, not marked
    EXPECT_TRUE(discover.visit(*controllerDevice).isSuccess());
    std::vector<Core::Device *> found = sensors();
    // Stops the test here if the count is wrong, because found[1] is indexed further down.
    ASSERT_EQ(8u, found.size());
    EXPECT_EQ((std::vector<std::string>{"AC:7,Sensor:0", "AC:7,Sensor:1", "AC:7,Sensor:2",
                                        "AC:7,Sensor:3", "AC:7,Sensor:4", "AC:7,Sensor:5",
                                        "AC:7,Sensor:6", "AC:7,Sensor:7"}),
              idsOf(found));
    EXPECT_EQ((std::vector<std::string>{
                  S::ATTR_VALUE_SENSOR_LOCATION_INLET_AMBIENT, S::ATTR_VALUE_SENSOR_LOCATION_ASIC,
                  S::ATTR_VALUE_SENSOR_LOCATION_UNKNOWN, S::ATTR_VALUE_SENSOR_LOCATION_ASIC,
                  S::ATTR_VALUE_SENSOR_LOCATION_CAPACITOR, S::ATTR_VALUE_SENSOR_LOCATION_CAPACITOR,
                  S::ATTR_VALUE_SENSOR_LOCATION_FRONT, S::ATTR_VALUE_SENSOR_LOCATION_CACHE}),
              textsOf(found, S::ATTR_NAME_SENSOR_LOCATION));
    const std::map<std::string, std::string> expected = {
        {Interface::KORALMod::Device::ATTR_NAME_TYPE, S::ATTR_VALUE_TYPE_SENSOR},
        {Interface::KORALMod::Device::ATTR_NAME_UNIQUE_ID, "AC:7,Sensor:1"},
        {S::ATTR_NAME_SENSOR_ID, "1"},
        {S::ATTR_NAME_SENSOR_LOCATION, S::ATTR_VALUE_SENSOR_LOCATION_ASIC},
        {S::ATTR_NAME_SENSOR_CURRENT_VALUE, "55"},
        {S::ATTR_NAME_SENSOR_MAX_VALUE_SINCE_POWER_ON, "60"}};
    EXPECT_EQ(expected, attributesOf(*found[1]));
    // Record 1 reads 55 with flag 0 and is passed over; record 3 reads 56 with flag 1 and supplies
    // the value.
    EXPECT_EQ("56", controllerDevice->getAttributeAsString(AC::ATTR_NAME_CONTROLLER_TEMPERATURE));
    // Records 4 and 5 share the supercap location, and the later one overwrites 40 with 42.
    EXPECT_EQ("42", controllerDevice->getAttributeAsString(AC::ATTR_NAME_SUPERCAP_TEMPERATURE));
    EXPECT_FALSE(controllerDevice->hasAttribute(AC::ATTR_NAME_CACHE_MODULE_TEMPERATURE));
}

TEST_F(DiscoverSensorsTest, NoSupportSendsNothing) {
    // The two values stand for a flag that says false and for a flag that is absent.
    for (const char *value : {"ATTR_VALUE_BMIC_SENSOR_SUPPORTED_FALSE", ""}) {
        SCOPED_TRACE(value);
        // The new controller does not carry the flag that SetUp() set, so with the empty value the
        // attribute stays missing.
        freshController(value, 128);
        if (*value != '\0')
            setText(*controllerDevice, AC::ATTR_NAME_BMIC_SENSOR_SUPPORTED, value);
        EXPECT_TRUE(discover.visit(*controllerDevice).isSuccess());
        EXPECT_TRUE(ctrl->bmicCommands().empty());
        EXPECT_TRUE(sensors().empty());
    }
}

TEST_F(DiscoverSensorsTest, FailuresAndBadCountsEndInSuccessWithoutSensors) {
    // The reply holds a good record but announces 33, one more than the table accepts, so no
    // sensor may come from it.
    ctrl->setBmicReply(SENSOR_INFO, sensorReply({{1, 40, 1, 50}}, 33));
    EXPECT_TRUE(discover.visit(*controllerDevice).isSuccess());
    EXPECT_TRUE(sensors().empty());
    ctrl->queueBmicAnswer(SENSOR_INFO, Sim::SimBmicAnswer::checkCondition(5, 0x20, 0));
    Core::OperationReturn result = discover.visit(*controllerDevice);
    // The whole result is compared: a success status and nothing else, so the details of the
    // failed command must not appear in it.
    EXPECT_EQ((std::map<std::string, std::string>{
                  {Interface::KORALMod::OperationReturn::ATTR_NAME_STATUS,
                   Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_SUCCESS}}),
              attributesOf(result));
    EXPECT_TRUE(sensors().empty());
}

TEST_F(DiscoverSensorsTest, FilterFollowsOnlineFirmwareActivation) {
    EXPECT_TRUE(discover.pFilterImpl()->apply(controllerDevice).available);
    setText(*controllerDevice, AC::ATTR_NAME_OFA_STATUS,
            AC::ATTR_VALUE_OFA_STATUS_INITIATE_PENDING);
    EXPECT_TRUE(discover.pFilterImpl()->apply(controllerDevice).available);
    // Resetting blocks the operation, while the pending state before it does not. The verdict also
    // has to name the activation as its reason.
    setText(*controllerDevice, AC::ATTR_NAME_OFA_STATUS, AC::ATTR_VALUE_OFA_STATUS_RESETTING);
    Core::FilterReturn verdict = discover.pFilterImpl()->apply(controllerDevice);
    EXPECT_FALSE(verdict.available);
    EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_OFA_ACTIVE",
              verdict.getAttributeAsString(
                  Interface::KORALMod::UnavailableOperationReason::ATTR_NAME_UNAVAILABLE_REASON));
}
