/*
 * Runs the drive cage discovery against a simulated array controller and checks the cages it hangs
 * below a storage enclosure. Where a box is needed, a test fills in a box description, turns it
 * into reply bytes and registers them under a command parameter packed from a location pair. It
 * then places an enclosure holding such pairs below the controller and visits it. Replies have to
 * be registered before the visit, because the visit sends the commands. Results are read back from
 * the device tree as identifiers, attributes and drive maps.
 */
#include "discoverdrivecage.h"

#include "discoverports.h"
#include "schemadrivecage.h"
#include "schemastorageenclosure.h"

#include "STORAGEMOD/operations/devicediscoverytestsupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace DeviceDiscoveryTest;
namespace AC = Interface::StorageMod::ArrayController;
namespace DC = Interface::StorageMod::DriveCage;

namespace {

const uint8_t CAGE_BUS_PARAMETERS = 0x65;

// A bus parameters reply of a box: its drives, names and identity.
struct CageBox {
    std::set<unsigned> drives;
    std::string shortName = "2E";
    uint8_t activePath = 0;
    // Entry i belongs to path i and lands at 1210 + 8 * i, so the name of path 1 starts at 1218. A
    // ninth entry starts at 1274, already past the eight names.
    std::vector<std::string> longNames;
    std::string vendor = "ZENTA";
    std::string product = "BOX-12";
    std::string revision = "1.07";
    uint8_t bays = 12;
    uint16_t maxPhysical = 128;
    // A negative offset leaves the place of the extended map to the reply builder; zero or more is
    // used as given, even when no usable map lies there.
    long mapOffset = -1;

    Bytes bytes() const {
        // The builder makes the whole reply first, and the texts are then written into it at fixed
        // offsets. Vendor has the 8 bytes from 8 and product the 16 bytes from 16, so a text of
        // full width leaves no room for a NUL.
        Bytes reply = PhysicalDriveTest::busReply(drives, 1, bays, 0, maxPhysical, mapOffset);
        putText(reply, 8, vendor);
        putText(reply, 16, product);
        putText(reply, 32, revision);
        putText(reply, 214, shortName);
        reply[425] = activePath;
        for (size_t i = 0; i < longNames.size(); ++i)
            putText(reply, 1210 + 8 * i, longNames[i]);
        return reply;
    }
};

// The box takes the low byte and the selector the next one: box 2 with selector 3 gives 0x0302.
uint32_t location(uint8_t box, uint8_t selector) { return (uint32_t(selector) << 8) | box; }

class DiscoverDriveCageTest : public DeviceDiscoveryTest::Bench {
protected:
    // An enclosure placed under the controller by hand, found at the pairs.
    Schema::StorageEnclosure &addEnclosure(const std::vector<std::pair<uint8_t, uint8_t>> &pairs) {
        // The local pointer ends with this method. The reference handed back stays usable because
        // the controller device holds the enclosure as its child, so don't use it after that
        // controller is replaced.
        Common::shared_ptr<Schema::StorageEnclosure> enclosure(
            new Schema::StorageEnclosure(1, "SERIAL1", "KEY1"));
        for (const auto &pair : pairs)
            enclosure->addLocationPair(
                Schema::StorageEnclosure::LocationPair(pair.first, pair.second));
        controllerDevice->AddDevice(enclosure);
        return *enclosure;
    }
    std::vector<Core::Device *> cagesOf(Core::Device &enclosure) {
        return childrenOfType(enclosure, DC::ATTR_VALUE_TYPE_DRIVE_CAGE);
    }
    Operations::DiscoverDriveCage discover;
};

std::set<unsigned> cageDrivesOf(Core::Device *device) {
    std::set<unsigned> out;
    // A device of another class gives an empty set, the same as a cage without drives, so the
    // tests check the number of cages first.
    Schema::DriveCage *cage = dynamic_cast<Schema::DriveCage *>(device);
    if (cage == nullptr)
        return out;
    for (unsigned long long n = 0; n < cage->getDriveMap().count(); ++n)
        if (cage->getDriveMap().isSet(n))
            out.insert(unsigned(n));
    return out;
}

} // namespace

TEST_F(DiscoverDriveCageTest, Identity) {
    EXPECT_EQ("OPERATION_DISCOVER_DRIVE_CAGES", discover.name());
    EXPECT_EQ(Core::DeviceOperation::TYPE_DISCOVER, discover.type());
    EXPECT_EQ(7, discover.flags());
}

// One cage per location pair, asked with the pair in the command's
// parameter, with the box's identity and drive map.
TEST_F(DiscoverDriveCageTest, OneCagePerLocation) {
    CageBox first;
    // 0 and 127 are the first and last drives of a 128 drive map, which catches a scan that is off
    // by one at either end.
    first.drives = {0, 5, 127};
    first.product = "SIXTEEN-CHARS   "; // 16 characters, no NUL: trailing blanks kept
    first.bays = 0;
    CageBox second;
    second.drives = {9};
    second.shortName = "1I";
    ctrl->setBmicReply(CAGE_BUS_PARAMETERS, location(1, 0), 0, first.bytes());
    ctrl->setBmicReply(CAGE_BUS_PARAMETERS, location(2, 3), 0, second.bytes());
    Schema::StorageEnclosure &enclosure = addEnclosure({{1, 0}, {2, 3}});

    Core::OperationReturn result = discover.visit(enclosure);
    EXPECT_TRUE(result.isSuccess());
    // Exactly one command per pair, in the order the pairs were added: 0x0001, then 0x0302.
    EXPECT_EQ((std::vector<uint32_t>{location(1, 0), location(2, 3)}),
              PhysicalDriveTest::parametersOf(ctrl->bmicCommandsFor(CAGE_BUS_PARAMETERS)));
    std::vector<Core::Device *> cages = cagesOf(enclosure);
    ASSERT_EQ(2u, cages.size());
    // The identifier joins the controller's AC:7 with box, selector and port name, so the port is
    // part of what tells two cages apart.
    EXPECT_EQ((std::vector<std::string>{"AC:7,DC:1:0:2E", "AC:7,DC:2:3:1I"}), idsOf(cages));
    const std::map<std::string, std::string> expected = {
        {Interface::KORALMod::Device::ATTR_NAME_TYPE, DC::ATTR_VALUE_TYPE_DRIVE_CAGE},
        {Interface::KORALMod::Device::ATTR_NAME_UNIQUE_ID, "AC:7,DC:1:0:2E"},
        {DC::ATTR_NAME_PORT, "2E"},
        {DC::ATTR_NAME_PRODUCT_ID, "SIXTEEN-CHARS   "},
        {DC::ATTR_NAME_VENDOR_ID, "ZENTA"},
        {DC::ATTR_NAME_FIRMWARE_REVISION, "1.07"},
        {DC::ATTR_NAME_DRIVE_BAYS, "0"},
        {DC::ATTR_NAME_STATUS, DC::ATTR_VALUE_STATUS_OK}};
    // The whole attribute map is compared, so an attribute newly given to cages needs an entry
    // above too. Zero bays must show up as "0", not be left out.
    EXPECT_EQ(expected, attributesOf(*cages[0]));
    EXPECT_EQ((std::set<unsigned>{0, 5, 127}), cageDrivesOf(cages[0]));
    EXPECT_EQ((std::set<unsigned>{9}), cageDrivesOf(cages[1]));
    EXPECT_EQ("12", cages[1]->getAttributeAsString(DC::ATTR_NAME_DRIVE_BAYS));

    // Again: each cage merges into the one of its location and port.
    second.drives = {9, 10};
    // Replaces the reply of the second location; the first still answers as before.
    ctrl->setBmicReply(CAGE_BUS_PARAMETERS, location(2, 3), 0, second.bytes());
    EXPECT_TRUE(discover.visit(enclosure).isSuccess());
    // These are pointers, so equality means the same objects stayed in the tree, in the same
    // order, and were updated in place.
    EXPECT_EQ(cages, cagesOf(enclosure));
    EXPECT_EQ((std::set<unsigned>{9, 10}), cageDrivesOf(cagesOf(enclosure)[1]));
}

TEST_F(DiscoverDriveCageTest, NoLocationsNoCommand) {
    Schema::StorageEnclosure &enclosure = addEnclosure({});
    EXPECT_TRUE(discover.visit(enclosure).isSuccess());
    EXPECT_TRUE(ctrl->bmicCommands().empty());
    EXPECT_TRUE(cagesOf(enclosure).empty());
}

TEST_F(DiscoverDriveCageTest, AFailedLocationIsSkipped) {
    CageBox box;
    ctrl->setBmicReply(CAGE_BUS_PARAMETERS, location(2, 0), 0, box.bytes());
    // The queued failure is used up by the first command, the one for box 1; the command for box 2
    // then gets the standing reply. The order of the pairs thus decides which location fails.
    ctrl->queueBmicAnswer(CAGE_BUS_PARAMETERS, Sim::SimBmicAnswer::failure(EIO));
    Schema::StorageEnclosure &enclosure = addEnclosure({{1, 0}, {2, 0}});
    Core::OperationReturn result = discover.visit(enclosure);
    // Success is the sole attribute of the result, so the EIO of the skipped location leaves no
    // trace in it.
    EXPECT_EQ((std::map<std::string, std::string>{
                  {Interface::KORALMod::OperationReturn::ATTR_NAME_STATUS,
                   Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_SUCCESS}}),
              attributesOf(result));
    EXPECT_EQ((std::vector<std::string>{"AC:7,DC:2:0:2E"}), idsOf(cagesOf(enclosure)));
}

// The port name: the active path's long name when the controller has long
// names; an active path outside the 8 names gives none.
TEST_F(DiscoverDriveCageTest, PortNames) {
    struct Row {
        const char *name;
        bool longNames;
        uint8_t activePath;
        std::vector<std::string> longNames_;
        std::string shortName;
        std::string expected;
    };
    // Paths count from zero, so path 1 picks the second name, trimmed to "CN1". An empty long name
    // or a path beyond 7 falls back to the short name, which isn't trimmed: " A" keeps its blank.
    const std::vector<Row> rows = {
        {"active path 1", true, 1, {"CN0", "  CN1  "}, "2E", "CN1"},
        {"active path name empty", true, 1, {"CN0", ""}, "2E", "2E"},
        {"long names not supported", false, 1, {"CN0", "CN1"}, "2E", "2E"},
        {"active path 9",
         true,
         9,
         {"CN0", "CN1", "CN2", "CN3", "CN4", "CN5", "CN6", "CN7", "X8"},
         "2E",
         "2E"},
        {"active path 200", true, 200, {"CN0"}, "3I", "3I"},
        {"short name kept as it stands", false, 0, {}, " A", " A"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The long names flag is set to true below but not cleared, so each row needs its own
        // controller; otherwise "long names not supported" would inherit the flag.
        freshController(row.name, 128);
        if (row.longNames)
            setTrue(*controllerDevice, AC::ATTR_NAME_LONG_CONNECTOR_NAMES_SUPPORTED);
        CageBox box;
        box.activePath = row.activePath;
        box.longNames = row.longNames_;
        box.shortName = row.shortName;
        Bytes reply = box.bytes();
        // Past the 8 long names lies other data of the reply.
        putText(reply, 1210 + 64, "BEYOND");
        ctrl->setBmicReply(CAGE_BUS_PARAMETERS, location(1, 0), 0, reply);
        Schema::StorageEnclosure &enclosure = addEnclosure({{1, 0}});
        EXPECT_TRUE(discover.visit(enclosure).isSuccess());
        EXPECT_EQ((std::vector<std::string>{row.expected}),
                  textsOf(cagesOf(enclosure), DC::ATTR_NAME_PORT));
        const Common::BoundedReader view(reply.data(), reply.size());
        // The port function is also called directly on the same bytes, so it must agree with the
        // attribute the visit stored.
        EXPECT_EQ(row.expected, driveCagePortName(enclosure, view));
    }
}

// Controllers of more than 128 drives: the extended map at the offset the
// reply names, read only from inside the reply.
TEST_F(DiscoverDriveCageTest, ExtendedMaps) {
    struct Row {
        const char *name;
        uint16_t maxPhysical;
        long offset; // negative: where the box builder puts it
        std::set<unsigned> expected;
        unsigned long long length;
    };
    // The length is in bytes: 128 drives take 16 and 256 take 32. The fixed map ends at drive 127,
    // which drops 200 and 255 in the first row. An offset without a usable map still gives a cage,
    // with a map of 32 bytes and no drive set.
    const std::vector<Row> rows = {
        {"128 drives: the fixed map", 128, -1, {3, 100}, 16},
        {"256 drives: the extended map", 256, -1, {3, 100, 200, 255}, 32},
        {"offset past the reply", 256, 1530, {}, 32},
        {"offset far past the reply", 256, 0xFFFF, {}, 32},
        {"offset 0", 256, 0, {}, 32},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The drive limit goes to the controller here and into the reply below, so both describe
        // the same size.
        freshController(row.name, row.maxPhysical);
        CageBox box;
        box.drives = {3, 100, 200, 255};
        box.maxPhysical = row.maxPhysical;
        box.mapOffset = row.offset;
        ctrl->setBmicReply(CAGE_BUS_PARAMETERS, location(1, 0), 0, box.bytes());
        Schema::StorageEnclosure &enclosure = addEnclosure({{1, 0}});
        EXPECT_TRUE(discover.visit(enclosure).isSuccess());
        ASSERT_EQ(1u, cagesOf(enclosure).size());
        EXPECT_EQ(row.expected, cageDrivesOf(cagesOf(enclosure)[0]));
        EXPECT_EQ(row.length,
                  dynamic_cast<Schema::DriveCage *>(cagesOf(enclosure)[0])->getDriveMap().length());
    }
}

TEST_F(DiscoverDriveCageTest, FilterFollowsOnlineFirmwareActivation) {
    Schema::StorageEnclosure &enclosure = addEnclosure({});
    EXPECT_TRUE(discover.pFilterImpl()->apply(enclosure.GetSharedThis()).available);
    // The status is set on the controller, yet the verdict for the enclosure below it changes.
    setText(*controllerDevice, AC::ATTR_NAME_OFA_STATUS, AC::ATTR_VALUE_OFA_STATUS_HOST_CALMING);
    EXPECT_FALSE(discover.pFilterImpl()->apply(enclosure.GetSharedThis()).available);
}
