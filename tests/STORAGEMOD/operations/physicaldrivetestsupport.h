#ifndef VARDEX_TESTS_STORAGEMOD_PHYSICALDRIVETESTSUPPORT_H
#define VARDEX_TESTS_STORAGEMOD_PHYSICALDRIVETESTSUPPORT_H

// The bench of the physical drive discovery tests: the simulated controller
// on its CISS node, an array controller device on that node, and builders of
// the controller records the discovery reads, with their drive maps placed
// at the fixed offsets (at most 128 drives) or in the extended area at an
// offset the record names (more drives).
//
//   class MyTest : public PhysicalDriveTest::PhysicalDriveBench {};
//   TEST_F(MyTest, Something) {
//       PhysicalDriveTest::Identify identify;
//       identify.present = {0, 1};
//       ctrl->setBmicReply(0x11, identify.bytes());
//       Core::OperationReturn result = perform(*controllerDevice);
//       std::map<unsigned, PhysicalDriveTest::DriveFacts> drives = drivesOf(*controllerDevice);
//   }

#include "STORAGEMOD/schema/schematestsupport.h"

#include "COMMANDMOD/bmictestsupport.h"
#include "deviceaddress.h"
#include "discoverphysicaldrive.h"
#include "interfacekoralmod.h"
#include "schemaarraycontroller.h"
#include "schemamodroot.h"
#include "schemaphysicaldrive.h"
#include "sim/sim_arraycontroller.h"
#include "sim/sim_bmicreplies.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace PhysicalDriveTest {

using Sim::Bytes;

const char *const CONTROLLER_KEY = "7";
const uint8_t IDENTIFY = 0x11;
const uint8_t LOGICAL_STATUS = 0x12;
const uint8_t IDENTIFY_DRIVE = 0x15;
const uint8_t LOGICAL_CONFIG = 0x50;
const uint8_t ORIGINAL_CONFIG = 0x55;
const uint8_t BUS_PARAMETERS = 0x65;
const uint8_t SPECIAL_INQUIRY = 0x92;

// Sets the drives' bits in a map of length bytes at offset.
inline void putBits(Bytes &bytes, size_t offset, const std::set<unsigned> &drives, size_t length) {
    Sim::Bmic::putMap(bytes, offset, std::vector<unsigned>(drives.begin(), drives.end()), length);
}

// One map of a record: for maxPhysical up to 128 the 16 bytes at fixedOffset,
// else (maxPhysical + 7) / 8 bytes at extendedAt, whose offset goes into
// the u16 at offsetField (offsetValue, when not negative, is stored there
// instead: a hostile offset).
struct MapPlace {
    size_t fixedOffset;
    size_t offsetField;
    size_t extendedAt;
};

inline void putMap(Bytes &bytes, const MapPlace &place, const std::set<unsigned> &drives,
                   uint16_t maxPhysical, long offsetValue = -1) {
    if (maxPhysical <= 128) {
        putBits(bytes, place.fixedOffset, drives, 16);
        return;
    }
    const size_t length = (size_t(maxPhysical) + 7) / 8;
    BmicTest::putLe(bytes, place.offsetField,
                    offsetValue < 0 ? place.extendedAt : uint64_t(offsetValue), 2);
    putBits(bytes, place.extendedAt, drives, length);
}

// Where the maps lie in the replies built here.
const MapPlace PRESENT_MAP = {54, 162, 600};
const MapPlace NON_DISK_MAP = {86, 166, 700};
const MapPlace BUS_MAP = {232, 407, 1100};
const MapPlace DATA_MAP = {98, 250, 600};
const MapPlace SPARE_MAP = {114, 252, 700};
const MapPlace ACTIVE_SPARE_MAP = {827, 1008, 1100};

// An identify controller reply.
struct Identify {
    uint16_t maxPhysical = 128;
    std::set<unsigned> present;
    std::set<unsigned> nonDisk;
    uint8_t configured = 0;
    uint16_t extendedCount = 0;
    uint8_t enclosures = 0;
    long presentOffset = -1; // not negative: stored as the extended present map's offset

    Bytes bytes() const {
        Bytes reply(1024, 0);
        reply[0] = configured;
        BmicTest::putLe(reply, 154, extendedCount, 2);
        reply[160] = enclosures;
        putMap(reply, PRESENT_MAP, present, maxPhysical, presentOffset);
        putMap(reply, NON_DISK_MAP, nonDisk, maxPhysical);
        return reply;
    }
};

// A sense bus parameters reply of a box that answers (or, with all three
// counts zero, one that does not count).
inline Bytes busReply(const std::set<unsigned> &drives, uint8_t inquiryValid = 1, uint8_t bays = 0,
                      uint8_t expanders = 0, uint16_t maxPhysical = 128, long offsetValue = -1) {
    Bytes reply(1536, 0);
    reply[36] = inquiryValid;
    reply[266] = bays;
    reply[267] = expanders;
    putMap(reply, BUS_MAP, drives, maxPhysical, offsetValue);
    return reply;
}

// A logical drive configuration (or original configuration) reply.
struct Config {
    uint16_t maxPhysical = 128;
    uint16_t assigned = 1;
    uint8_t flags = 0;
    std::set<unsigned> data;
    std::set<unsigned> spare;
    long dataOffset = -1;

    Bytes bytes() const {
        Bytes reply(1024, 0);
        BmicTest::putLe(reply, 10, assigned, 2);
        reply[57] = flags;
        putMap(reply, DATA_MAP, data, maxPhysical, dataOffset);
        putMap(reply, SPARE_MAP, spare, maxPhysical);
        return reply;
    }
};

// A logical drive status reply with its active spares.
inline Bytes statusReply(const std::set<unsigned> &activeSpares, uint16_t maxPhysical = 128,
                         long offsetValue = -1) {
    Bytes reply(3584, 0);
    putMap(reply, ACTIVE_SPARE_MAP, activeSpares, maxPhysical, offsetValue);
    return reply;
}

// A pass-through special inquiry reply with the device information byte.
inline Bytes specialInquiryReply(uint8_t peripheral) {
    Bytes reply(802, 0);
    reply[280] = peripheral;
    return reply;
}

// An identify physical drive reply with the block size.
inline Bytes identifyDriveReply(uint16_t blockSize) {
    Bytes reply(3072, 0);
    BmicTest::putLe(reply, 2, blockSize, 2);
    return reply;
}

// The controller parameter of a physical drive command.
inline uint32_t driveParameter(uint16_t n) { return uint32_t(n) << 24; }

// The controller's address on the CISS node, as an array controller's.
inline std::string controllerAddress() {
    return BmicTest::addressOn(BmicTest::CISS_NODE, 0, BmicTest::CONTROLLER_LUN,
                               Interface::SysMod::DeviceAddress::KIND_ARRAY_CONTROLLER);
}

// What a created drive carries.
struct DriveFacts {
    int32_t code = -1;
    std::string driveType;
    std::string transient;   // ATTR_NAME_TRANSIENT_DATA_DRIVE, empty when absent
    std::string activeSpare; // ATTR_NAME_IS_ACTIVE_SPARE, empty when absent
    std::string uniqueId;
    std::string address;
    Core::Device *object = nullptr;
};

inline std::string textOf(const Core::Device &device, const char *name) {
    return device.hasAttribute(name) ? device.getAttribute(name).text() : std::string();
}

// The physical drive children of a device, by device number.
inline std::map<unsigned, DriveFacts> drivesOf(Core::Device &parent) {
    namespace PD = Interface::StorageMod::PhysicalDrive;
    std::map<unsigned, DriveFacts> out;
    for (Core::Device *child : SchemaTest::childrenOf(parent)) {
        Schema::PhysicalDrive *drive = dynamic_cast<Schema::PhysicalDrive *>(child);
        if (drive == nullptr)
            continue;
        DriveFacts facts;
        facts.code = drive->getDriveTypeCode();
        facts.driveType = textOf(*drive, PD::ATTR_NAME_DRIVE_TYPE);
        facts.transient = textOf(*drive, PD::ATTR_NAME_TRANSIENT_DATA_DRIVE);
        facts.activeSpare = textOf(*drive, PD::ATTR_NAME_IS_ACTIVE_SPARE);
        facts.uniqueId = drive->UniqueId();
        facts.address = drive->ConcreteSCSIDevice::getAddress();
        facts.object = drive;
        out[drive->getDeviceNumber()] = facts;
    }
    return out;
}

inline std::vector<unsigned> numbersOf(const std::map<unsigned, DriveFacts> &drives) {
    std::vector<unsigned> out;
    for (const auto &entry : drives)
        out.push_back(entry.first);
    return out;
}

// The parameters (or drive indexes) of the commands of one opcode, in order.
inline std::vector<uint32_t> parametersOf(const std::vector<Sim::SimBmicCommand> &commands) {
    std::vector<uint32_t> out;
    for (const Sim::SimBmicCommand &command : commands)
        out.push_back(command.parameter);
    return out;
}
inline std::vector<uint32_t> driveIndexesOf(const std::vector<Sim::SimBmicCommand> &commands) {
    std::vector<uint32_t> out;
    for (const Sim::SimBmicCommand &command : commands)
        out.push_back(command.driveIndex);
    return out;
}

// The simulated controller and an array controller device on its node,
// whose unique id is "AC:7".
class PhysicalDriveBench : public BmicTest::ControllerTest {
protected:
    void SetUp() override {
        BmicTest::ControllerTest::SetUp();
        makeController(128);
    }

    // A new module root with a new controller under it.
    void makeController(uint16_t maxPhysical) {
        root = (new Schema::ModRoot)->GetSharedThis();
        controllerDevice =
            SchemaTest::newArrayController(CONTROLLER_KEY, controllerAddress(), 32, maxPhysical);
        root->AddDevice(controllerDevice);
        ASSERT_EQ(1u, SchemaTest::childrenOf(*root).size());
        ASSERT_EQ(controllerDevice.get(), SchemaTest::childrenOf(*root)[0]);
    }

    // A kernel with a new simulated controller (the run so far checked under
    // label) and a new controller device of that many physical drives.
    void freshController(const std::string &label, uint16_t maxPhysical) {
        renewKernel(label);
        ctrl = &kernel.emplaceDevice<Sim::SimArrayController>(BmicTest::CISS_NODE);
        makeController(maxPhysical);
    }

    Core::OperationReturn perform(Schema::ArrayController &controller) {
        return operation.visit(controller);
    }
    Core::OperationReturn perform(Schema::DriveCage &cage) { return operation.visit(cage); }

    // The simulated controller answers every logical drive j with these.
    void setLogicalDrive(uint16_t j, const Config &config,
                         const std::set<unsigned> &activeSpares = {}) {
        ctrl->setBmicReply(LOGICAL_CONFIG, 0, j, config.bytes());
        ctrl->setBmicReply(LOGICAL_STATUS, 0, j, statusReply(activeSpares, config.maxPhysical));
    }

    Operations::DiscoverPhysicalDrive operation;
    Core::DevicePtr root;
    Common::shared_ptr<Schema::ArrayController> controllerDevice;
};

} // namespace PhysicalDriveTest

#endif
