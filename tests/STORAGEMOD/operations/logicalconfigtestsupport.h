#ifndef VARDEX_TESTS_STORAGEMOD_LOGICALCONFIGTESTSUPPORT_H
#define VARDEX_TESTS_STORAGEMOD_LOGICALCONFIGTESTSUPPORT_H

// The bench of the array and logical drive discovery tests: replies of the
// logical configuration commands (identify, logical drive configuration and
// status) built from drive lists, and an array controller under a module
// root on the simulated controller's node.
//
//   class MyTest : public LogicalConfigTest::Bench {};
//   TEST_F(MyTest, Something) {
//       ctrl->setBmicReply(0x11, LogicalConfigTest::identify(1));
//       LogicalConfigTest::Config config;
//       config.data = {1, 2};
//       ctrl->setBmicReply(0x50, 0, 0, config.bytes());
//       ...
//   }

#include "STORAGEMOD/operations/discoverytestsupport.h"
#include "STORAGEMOD/schema/schematestsupport.h"

#include "schemaarray.h"
#include "schemaarraycontroller.h"
#include "sim/sim_bmicreplies.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace LogicalConfigTest {

using BmicTest::putLe;
using Sim::Bytes;

const uint8_t IDENTIFY = 0x11;
const uint8_t SENSE_CONFIG = 0x50;
const uint8_t SENSE_STATUS = 0x12;
const uint8_t SENSE_ORIGINAL_CONFIG = 0x55;
const uint8_t SET_CONFIG = 0x51;

// An identify reply: the configured count in byte 0 and the extended count.
inline Bytes identify(uint8_t configured, uint16_t extendedCount = 0) {
    Bytes reply(1024, 0);
    reply[0] = configured;
    putLe(reply, 154, extendedCount, 2);
    return reply;
}

// The drive maps and the configuration and status replies
// (sim/sim_bmicreplies.h).
using Sim::Bmic::MapPlace;
using Sim::Bmic::placeMap;
using Sim::Bmic::putMap;
typedef Sim::Bmic::LogicalDriveConfig Config;
typedef Sim::Bmic::LogicalDriveStatus Status;

// The drive numbers of a map.
inline std::vector<unsigned> drivesOf(const DriveMap &map) {
    std::vector<unsigned> out;
    for (unsigned long long n = 0; n < map.count(); ++n)
        if (map.isSet(n))
            out.push_back(unsigned(n));
    return out;
}

// The arrays below a device, in child order.
inline std::vector<Schema::Array *> arraysOf(const Core::DevicePtr &device) {
    std::vector<Schema::Array *> out;
    for (Core::DeviceList::iterator it = device->ChildrenBegin(); it != device->ChildrenEnd(); ++it)
        if (Schema::Array *array = dynamic_cast<Schema::Array *>(it->get()))
            out.push_back(array);
    return out;
}

// The simulated controller on its node and a Schema::ArrayController of that
// address with the limits given, under a module root, its status OK.
class Bench : public BmicTest::ControllerTest {
protected:
    // A new controller (and root) in place of the earlier one.
    Schema::ArrayController &newController(uint16_t maxLogical = 32, uint16_t maxPhysical = 128) {
        root = DiscoveryTest::newRoot();
        root->AddDevice(Core::DevicePtr(new Schema::ArrayController(BmicTest::controllerAddress(),
                                                                    maxLogical, maxPhysical, "1")));
        controllerDevice = *root->ChildrenBegin();
        SchemaTest::setText(*controllerDevice,
                            Interface::StorageMod::ArrayController::ATTR_NAME_STATUS,
                            Interface::StorageMod::ArrayController::ATTR_VALUE_STATUS_OK);
        return static_cast<Schema::ArrayController &>(*controllerDevice);
    }

    Core::DevicePtr root;
    Core::DevicePtr controllerDevice;
};

} // namespace LogicalConfigTest

#endif
