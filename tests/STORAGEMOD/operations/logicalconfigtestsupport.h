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

// The drives into a map at offset of the reply, length bytes long.
inline void putMap(Bytes &reply, size_t offset, const std::vector<unsigned> &drives,
                   size_t length) {
    for (unsigned n : drives)
        if (n / 8 < length && offset + n / 8 < reply.size())
            reply[offset + n / 8] |= uint8_t(1u << (n % 8));
}

// Where a record keeps one map: the fixed 16-byte map up to 128 drives, else
// the extended one at the offset written into its offset member.
struct MapPlace {
    size_t fixed;
    size_t offsetMember;
};

// Writes a map the way a controller of maxPhysical drives lays it out; an
// extended map goes to extendedAt (0: the offset member holds 0, no map).
inline void placeMap(Bytes &reply, MapPlace place, const std::vector<unsigned> &drives,
                     uint16_t maxPhysical, uint16_t extendedAt) {
    if (maxPhysical <= 128) {
        putMap(reply, place.fixed, drives, 16);
        return;
    }
    putLe(reply, place.offsetMember, extendedAt, 2);
    if (extendedAt != 0)
        putMap(reply, extendedAt, drives, (size_t(maxPhysical) + 7) / 8);
}

// A logical drive configuration reply (1024 bytes).
struct Config {
    std::vector<unsigned> data;
    std::vector<unsigned> spare;
    uint16_t assigned = 1;
    uint8_t unitFlags = 0;          // bit 0 roaming spares, bit 3 IO bypass
    uint8_t configurationFlags = 0; // bit 1 has an original configuration
    uint16_t maxPhysical = 128;
    uint16_t dataAt = 300; // extended maps (more than 128 drives)
    uint16_t spareAt = 400;

    Bytes bytes() const {
        Bytes reply(1024, 0);
        putLe(reply, 10, assigned, 2);
        reply[26] = unitFlags;
        reply[57] = configurationFlags;
        putLe(reply, 256, reply.size(), 4);
        placeMap(reply, {98, 250}, data, maxPhysical, dataAt);
        placeMap(reply, {114, 252}, spare, maxPhysical, spareAt);
        return reply;
    }
};

// A logical drive status reply (3584 bytes).
struct Status {
    uint8_t unitStatus = 0;
    std::vector<unsigned> failed;
    std::vector<unsigned> activeSpare;
    uint16_t maxPhysical = 128;
    uint16_t failedAt = 1100;
    uint16_t activeSpareAt = 1200;

    Bytes bytes() const {
        Bytes reply(3584, 0);
        reply[0] = unitStatus;
        putLe(reply, 1020, reply.size(), 4);
        placeMap(reply, {539, 1004}, failed, maxPhysical, failedAt);
        placeMap(reply, {827, 1008}, activeSpare, maxPhysical, activeSpareAt);
        return reply;
    }
};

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
