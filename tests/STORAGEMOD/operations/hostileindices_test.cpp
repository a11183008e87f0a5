// One controller whose replies carry indices beyond their arrays everywhere
// the port, sensor, drive cage and tape drive discoveries read them: the
// discoveries run to their end, every device they make lies inside its
// bounds and no unique id appears twice in the tree.
#include "discoverdrivecage.h"
#include "discoverports.h"
#include "discoversensors.h"
#include "discovertapedrive.h"
#include "schemadrivecage.h"
#include "schemastorageenclosure.h"

#include "STORAGEMOD/operations/devicediscoverytestsupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace DeviceDiscoveryTest;
using PhysicalDriveTest::driveParameter;
namespace AC = Interface::StorageMod::ArrayController;

namespace {

// Feeds one controller replies full of oversized numbers, then runs the port, sensor, drive cage
// and tape drive discoveries in turn on the same device tree. The replies are all set before the
// first visit. The cage discovery needs a storage enclosure, which the test adds by hand, and the
// later tape visits work on the cages it leaves. At the end the whole tree is walked to count
// devices and compare their ids.
class HostileIndicesTest : public DeviceDiscoveryTest::Bench {};

// Appends the device's own id and then those of its descendants, parent before child. The vector
// is not cleared, so the caller passes an empty one.
void collectIds(Core::Device &device, std::vector<std::string> &ids) {
    ids.push_back(device.UniqueId());
    for (Core::Device *child : SchemaTest::childrenOf(device))
        collectIds(*child, ids);
}

} // namespace

TEST_F(HostileIndicesTest, TheTreeStaysSane) {
    freshController("256 drives", 256);
    for (const char *name :
         {AC::ATTR_NAME_LONG_CONNECTOR_NAMES_SUPPORTED, AC::ATTR_NAME_MULTI_PATH_SUPPORTED,
          AC::ATTR_NAME_BMIC_SENSOR_SUPPORTED, AC::ATTR_NAME_CONTROLLER_PORT_RATE_LIMIT_SUPPORTED,
          AC::ATTR_NAME_HBA_MIXED_MODE_SUPPORTED})
        setTrue(*controllerDevice, name);

    Bytes identify(1024, 0);
    identify[53] = 16;   // drives per bus
    identify[160] = 200; // enclosures
    ctrl->setBmicReply(0x11, identify);
    Bytes subsystem(2048, 0xEE);
    subsystem[492] = 200;
    subsystem[493] = 255;
    BmicTest::putLe(subsystem, 704, 0xFFFFFFFF, 4);
    // Sixteen records of 32 bytes start at byte 708, and byte 8 of each is set: record 0 writes
    // 200 at byte 716, record 15 writes 215 at byte 1196.
    for (size_t i = 0; i < 16; ++i)
        subsystem[708 + 32 * i + 8] = uint8_t(200 + i); // connection numbers
    ctrl->setBmicReply(0x66, subsystem);
    ctrl->setBmicReply(0x64, Bytes(512, 0x09));
    Bytes sensors(1516, 0xFF);
    BmicTest::putLe(sensors, 0, 0xFFFFFFFF, 4);
    ctrl->setBmicReply(0x78, sensors);
    Bytes bus = PhysicalDriveTest::busReply({}, 1, 255, 255, 256, 0xFFF0);
    bus[425] = 200; // active path
    ctrl->setBmicReply(0x65, bus);
    ctrl->physical = {Sim::SimPhysicalLun::of(1, 5, 1), Sim::SimPhysicalLun::of(1, 1000, 1)};
    // The high byte of the drive number travels in the command parameter: 5 gives 0, 1000 (0x3E8)
    // gives 0x300. Both drives need their own replies under those keys.
    for (uint16_t n : {uint16_t(5), uint16_t(1000)}) {
        ctrl->setBmicReply(0x92, driveParameter(n), uint16_t(n & 0xFF00),
                           PhysicalDriveTest::specialInquiryReply(1));
        Bytes drive(3072, 0xFF);
        drive[1738] = n == 5 ? 9 : 200; // active path
        ctrl->setBmicReply(0x15, driveParameter(n), uint16_t(n & 0xFF00), drive);
    }
    allowUnconsumedSteps("whether each hostile reply is asked depends on the others");
    allowUnansweredRequests("the drives the hostile maps name have no answers");

    EXPECT_TRUE(Operations::DiscoverPorts().visit(*controllerDevice).isSuccess());
    EXPECT_TRUE(Operations::DiscoverSensors().visit(*controllerDevice).isSuccess());
    Common::shared_ptr<Schema::StorageEnclosure> enclosure(
        new Schema::StorageEnclosure(1, "SERIAL1", "KEY1"));
    // Two location pairs, one far out of range, lead to the two cages expected below.
    enclosure->addLocationPair(Schema::StorageEnclosure::LocationPair(200, 255));
    enclosure->addLocationPair(Schema::StorageEnclosure::LocationPair(9, 0));
    controllerDevice->AddDevice(enclosure);
    EXPECT_TRUE(Operations::DiscoverDriveCage().visit(*enclosure).isSuccess());
    Operations::DiscoverTapeDrive tapes;
    EXPECT_TRUE(tapes.visit(*controllerDevice).isSuccess());
    for (Core::Device *cage : childrenOfType(*enclosure, "ATTR_VALUE_TYPE_DRIVE_CAGE"))
        EXPECT_TRUE(tapes.visit(*dynamic_cast<Schema::DriveCage *>(cage)).isSuccess());

    EXPECT_EQ(16u, childrenOfType(*controllerDevice, "ATTR_VALUE_TYPE_PORT").size());
    EXPECT_TRUE(childrenOfType(*controllerDevice, "ATTR_VALUE_TYPE_SENSOR").empty());
    EXPECT_EQ(2u, childrenOfType(*enclosure, "ATTR_VALUE_TYPE_DRIVE_CAGE").size());
    std::vector<std::string> ids;
    collectIds(*controllerDevice, ids);
    // A set drops duplicates, so the sizes agree only when every id in the tree differs.
    EXPECT_EQ(ids.size(), std::set<std::string>(ids.begin(), ids.end()).size());
    size_t tapesFound = 0;
    // The comparison adds 1 for an id with the tape drive part and 0 otherwise; the two expected
    // match the two physical units listed, 5 and 1000.
    for (const std::string &id : ids)
        tapesFound += id.find(",TD:") != std::string::npos;
    EXPECT_EQ(2u, tapesFound);
}
