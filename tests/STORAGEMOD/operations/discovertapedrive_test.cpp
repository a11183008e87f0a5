/*
 * Runs tape drive discovery against a simulated controller and checks which parent a tape joins,
 * which attributes it gets and which commands were sent. A test first stores replies for the
 * controller, its buses and its drives, lists the physical devices, then calls visit on the
 * controller or on a cage and reads the children found there. Inquiry and DriveStatus build the
 * two replies a drive is described by, and the fixture stores them under the drive's number.
 * Replies and controller attributes have to be in place before visit. Tables that reuse one device
 * number swap in a fresh controller per row, so children and commands of one row do not reach the
 * next.
 */
#include "discovertapedrive.h"

#include "discoverports.h"
#include "schemadrivecage.h"
#include "schemastorageenclosure.h"
#include "schematapedrive.h"

#include "STORAGEMOD/operations/devicediscoverytestsupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace DeviceDiscoveryTest;
using PhysicalDriveTest::driveParameter;
namespace AC = Interface::StorageMod::ArrayController;
namespace TD = Interface::StorageMod::TapeDrive;

namespace {

// Replies are stored and sent commands looked up under these codes. TAPE_IDENTIFY is answered once
// for the controller, TAPE_BUS_PARAMETERS per bus, and the other two per drive through
// driveParameter.
const uint8_t TAPE_IDENTIFY = 0x11;
const uint8_t TAPE_IDENTIFY_DRIVE = 0x15;
const uint8_t TAPE_BUS_PARAMETERS = 0x65;
const uint8_t SPECIAL_INQUIRY = 0x92;

// Both counts steer the operation. Tests that pass 0 enclosures store no bus replies, and their
// tapes stay with the controller; a drivesPerBus of 0 makes a cage use its own map instead of its
// location.
Bytes tapeIdentifyReply(uint8_t enclosures, uint8_t drivesPerBus = 0) {
    Bytes reply(1024, 0);
    reply[53] = drivesPerBus;
    reply[160] = enclosures;
    return reply;
}

// The controller's copy of a device's inquiry pages.
struct Inquiry {
    // The two type bytes are separate inputs: deviceType (byte 280) decides whether the device
    // joins as a tape, standardType (byte 14) only whether OBDR mode counts as enabled.
    uint8_t deviceType = 0x01;
    uint8_t standardType = 0x01;
    // Vendor and product are padded to their field widths of 8 and 16, and the padding is kept in
    // the published attributes.
    std::string vendor = "ZENTA   ";
    std::string product = "TAPE-LTO9       ";
    std::string revision = "R123";
    // Read together with vendor to tell whether the drive supports OBDR mode.
    std::string marker;
    std::string serial = "TSN0042";
    // A second identity, published under the TESSALY attributes. It differs from the one above so
    // that a mix-up of the two sources shows. The last two texts are shorter than their fields,
    // and the zeros behind them must not appear in the attribute.
    std::string pageVendor = "TESSALY ";
    std::string pageProduct = "ULTRIUM";
    std::string pageRevision = "M9";

    // The fields adjoin: vendor has bytes 22 to 29, product 30 to 45, and again pageVendor 554 to
    // 561, pageProduct 562 to 577. A longer text would reach into the next field, so tests must
    // keep to these widths.
    Bytes bytes() const {
        Bytes reply(802, 0);
        reply[14] = standardType;
        putText(reply, 22, vendor);
        putText(reply, 30, product);
        putText(reply, 46, revision);
        putText(reply, 58, marker);
        reply[280] = deviceType;
        putText(reply, 284, serial);
        putText(reply, 554, pageVendor);
        putText(reply, 562, pageProduct);
        putText(reply, 578, pageRevision);
        return reply;
    }
};

// The controller's identify data of the drive.
struct DriveStatus {
    // The port name used when long connector names are unsupported, blank or out of reach of the
    // active path.
    std::string shortPort = "1I";
    uint8_t box = 1, bay = 4;
    // Sixteen hex digits, stored as 8 raw bytes from 142 on and expected back as the same digits.
    std::string wwid = "5000C50012345678";
    // present and failed are bit masks with one bit per path, while activePath is a path number:
    // failed 0x02 means path 1, activePath 1 would also mean path 1.
    uint8_t present = 0, failed = 0, activePath = 0;
    // The three lists are indexed by path number, so entry 1 belongs to bit 1 of the masks.
    std::vector<std::string> pathPorts;
    std::vector<uint8_t> pathBoxes;
    std::vector<std::string> longNames;

    Bytes bytes() const {
        Bytes reply(3072, 0);
        putText(reply, 112, shortPort);
        reply[114] = box;
        reply[115] = bay;
        const Bytes id = BmicTest::hexBytes(wwid);
        for (size_t i = 0; i < id.size(); ++i)
            reply[142 + i] = id[i];
        reply[1736] = present;
        reply[1737] = failed;
        reply[1738] = activePath;
        // Two bytes per path: eight ports fill 1739 to 1754, right up to the boxes at 1755. A
        // ninth port would be overwritten by the first box.
        for (size_t i = 0; i < pathPorts.size(); ++i)
            putText(reply, 1739 + 2 * i, pathPorts[i]);
        for (size_t i = 0; i < pathBoxes.size(); ++i)
            reply[1755 + i] = pathBoxes[i];
        // Eight bytes per name: names 0 to 7 fill 1951 to 2014. A ninth can be written at 2015,
        // which lets a test put text behind the valid names.
        for (size_t i = 0; i < longNames.size(); ++i)
            putText(reply, 1951 + 8 * i, longNames[i]);
        return reply;
    }
};

// Adds tape replies and hand-made cages to the bench, which supplies the simulated controller
// (ctrl) and the device tree's root for it (controllerDevice).
class DiscoverTapeDriveTest : public DeviceDiscoveryTest::Bench {
protected:
    // The controller lists the devices as tapes.
    void listTapes(const std::vector<uint16_t> &numbers) {
        // The list is replaced, not extended, so a test states the complete set of devices in one
        // call.
        ctrl->physical.clear();
        for (uint16_t n : numbers)
            ctrl->physical.push_back(Sim::SimPhysicalLun::of(1, n, 1));
    }
    // Only stores replies; the drive is not discovered unless listTapes names it too. The structs
    // are turned into bytes here, so changing them afterwards has no effect.
    void answerDrive(uint16_t n, const Inquiry &inquiry, const DriveStatus &status) {
        ctrl->setBmicReply(SPECIAL_INQUIRY, driveParameter(n), 0, inquiry.bytes());
        ctrl->setBmicReply(TAPE_IDENTIFY_DRIVE, driveParameter(n), 0, status.bytes());
    }
    // Filters by type because the controller can also hold the enclosure that addCage puts there.
    std::vector<Core::Device *> tapesOf(Core::Device &parent) {
        return childrenOfType(parent, TD::ATTR_VALUE_TYPE_TAPE_DRIVE);
    }
    // A cage under an enclosure under the controller, placed by hand.
    Schema::DriveCage &addCage(uint8_t byte0, uint8_t byte1,
                               const std::set<unsigned> &drives = {}) {
        // The enclosure is made for the first cage and shared by later ones. After a switch to a
        // fresh controller it must be reset first, or the new cage would hang under the former
        // controller.
        if (enclosure.isNull()) {
            enclosure = Common::shared_ptr<Schema::StorageEnclosure>(
                new Schema::StorageEnclosure(1, "SERIAL1", "KEY1"));
            controllerDevice->AddDevice(enclosure);
        }
        PhysicalDriveMap map(16);
        for (unsigned n : drives)
            map.set(n);
        Common::shared_ptr<Schema::DriveCage> cage(
            new Schema::DriveCage(byte0, byte1, std::to_string(byte0), map));
        enclosure->AddDevice(cage);
        // The reference stays usable after the local pointer is gone because the enclosure holds
        // the cage as its child.
        return *cage;
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. With no tape
    // it returns null, so callers check the pointer before they use it; with several it records a
    // failure and returns the first.
    Core::Device *onlyTape(Core::Device &parent) {
        std::vector<Core::Device *> tapes = tapesOf(parent);
        EXPECT_EQ(1u, tapes.size());
        return tapes.empty() ? nullptr : tapes[0];
    }

    // One operation object serves the whole test, even across fresh controllers, so anything it
    // kept from an earlier visit could upset a later one.
    Operations::DiscoverTapeDrive discover;
    Common::shared_ptr<Schema::StorageEnclosure> enclosure;
};

} // namespace

TEST_F(DiscoverTapeDriveTest, Identity) {
    EXPECT_EQ("OPERATION_DISCOVER_TAPE_DRIVES", discover.name());
    EXPECT_EQ(Core::DeviceOperation::TYPE_DISCOVER, discover.type());
    EXPECT_EQ(7, discover.flags());
}

// On the controller: the tapes on no enclosure bus, with all their
// attributes.
TEST_F(DiscoverTapeDriveTest, TapesOutsideTheBusesJoinTheController) {
    ctrl->setBmicReply(TAPE_IDENTIFY, tapeIdentifyReply(1));
    // Bus 0 claims drive 20. Of the two listed tapes only 21 is then left for the controller.
    ctrl->setBmicReply(TAPE_BUS_PARAMETERS, 0, 0, PhysicalDriveTest::busReply({20}));
    listTapes({20, 21});
    // These two attributes switch the port to the long names and turn on the list of paths.
    setTrue(*controllerDevice, AC::ATTR_NAME_LONG_CONNECTOR_NAMES_SUPPORTED);
    setTrue(*controllerDevice, AC::ATTR_NAME_MULTI_PATH_SUPPORTED);
    DriveStatus status;
    // Mask 0x03 gives paths 0 and 1, mask 0x02 marks path 1 as failed, and the default activePath
    // 0 makes path 0 the active one.
    status.present = 0x03;
    status.failed = 0x02;
    status.pathPorts = {"1I", "2I"};
    status.pathBoxes = {1, 2};
    // The spaces around the first name have to be trimmed: the port is expected as CN1.
    status.longNames = {" CN1 ", "CN2"};
    // Drive 20 gets complete replies too, so its absence below comes from the bus map and not from
    // a failed inquiry.
    answerDrive(20, Inquiry(), status);
    answerDrive(21, Inquiry(), status);
    allowUnconsumedSteps("drive 20 sits on a bus and is never asked");

    EXPECT_TRUE(discover.visit(*controllerDevice).isSuccess());
    Core::Device *tape = onlyTape(*controllerDevice);
    ASSERT_NE(nullptr, tape);
    // Drives on a bus are left out before the inquiry, not after it: the only one sent is for 21.
    EXPECT_EQ((std::vector<uint32_t>{driveParameter(21)}),
              PhysicalDriveTest::parametersOf(ctrl->bmicCommandsFor(SPECIAL_INQUIRY)));
    // The whole map is compared, so an unexpected extra attribute fails as well. The paths
    // attribute reads as a blank because its value is a list, which is checked entry by entry
    // below. The failed path changes the multi-domain status but not the general one.
    const std::map<std::string, std::string> expected = {
        {Interface::KORALMod::Device::ATTR_NAME_TYPE, TD::ATTR_VALUE_TYPE_TAPE_DRIVE},
        {Interface::KORALMod::Device::ATTR_NAME_UNIQUE_ID, "AC:7,TD:21"},
        {TD::ATTR_NAME_DEVICE_NUMBER, "21"},
        {TD::ATTR_NAME_PORT, "CN1"},
        {TD::ATTR_NAME_BOX, "1"},
        {TD::ATTR_NAME_BAY, "4"},
        {TD::ATTR_NAME_MULTI_DOMAIN_PATHS, " "},
        {TD::ATTR_NAME_WWID, "5000C50012345678"},
        {"ATTR_NAME_PRODUCT_ID", "TAPE-LTO9       "},
        {"ATTR_NAME_VENDOR_ID", "ZENTA   "},
        {TD::ATTR_NAME_REVISION_LEVEL, "R123"},
        {TD::ATTR_NAME_TESSALY_PRODUCT_ID, "ULTRIUM"},
        {TD::ATTR_NAME_TESSALY_VENDOR_ID, "TESSALY "},
        {TD::ATTR_NAME_TESSALY_REVISION_LEVEL, "M9"},
        {TD::ATTR_NAME_SERIAL_NUMBER, "TSN0042"},
        {TD::ATTR_NAME_OBDR_MODE, TD::ATTR_VALUE_OBDR_MODE_NOT_SUPPORTED},
        {"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_OK"},
        {TD::ATTR_NAME_MULTI_DOMAIN_STATUS, TD::ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE}};
    EXPECT_EQ(expected, attributesOf(*tape));

    // paths points into pathsValue, so the value is held in a local for as long as the list is
    // read.
    const Core::AttributeValue pathsValue = tape->getAttribute(TD::ATTR_NAME_MULTI_DOMAIN_PATHS);
    const Core::AttributeValueList *paths = pathsValue.get<Core::AttributeValueList>();
    ASSERT_NE(nullptr, paths);
    std::vector<std::map<std::string, std::string>> seen;
    for (Core::AttributeValueList::const_iterator it = paths->begin(); it != paths->end(); ++it) {
        std::map<std::string, std::string> entry;
        const Core::AttributeMap *map = it->get<Core::AttributeMap>();
        for (Core::AttributeMap::const_iterator field = map->begin(); field != map->end(); ++field)
            entry[field->first] = field->second.text();
        seen.push_back(entry);
    }
    // The entries use the two-character path ports even though the drive's own port is a long
    // name. The box comes from the path, while both entries repeat the drive's single bay, 4.
    EXPECT_EQ(
        (std::vector<std::map<std::string, std::string>>{
            {{"ATTR_NAME_PORT", "1I"},
             {TD::ATTR_NAME_BOX, "1"},
             {TD::ATTR_NAME_BAY, "4"},
             {TD::ATTR_NAME_MULTI_DOMAIN_STATUS, TD::ATTR_VALUE_MULTI_DOMAIN_STATUS_OK},
             {TD::ATTR_NAME_IS_PATH_ACTIVE, TD::ATTR_VALUE_IS_PATH_ACTIVE_TRUE}},
            {{"ATTR_NAME_PORT", "2I"},
             {TD::ATTR_NAME_BOX, "2"},
             {TD::ATTR_NAME_BAY, "4"},
             {TD::ATTR_NAME_MULTI_DOMAIN_STATUS, TD::ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE},
             {TD::ATTR_NAME_IS_PATH_ACTIVE, TD::ATTR_VALUE_IS_PATH_ACTIVE_FALSE}}}),
        seen);

    // Again: the same child, the same id.
    EXPECT_TRUE(discover.visit(*controllerDevice).isSuccess());
    EXPECT_EQ(tape, onlyTape(*controllerDevice));
}

TEST_F(DiscoverTapeDriveTest, OnlyTapeLikeDeviceTypesJoin) {
    // The whole byte counts: 0x21 is refused although its low five bits equal those of 0x01, which
    // is accepted.
    const std::map<int, bool> rows = {{0x01, true},  {0x04, true},  {0x07, true},  {0x81, true},
                                      {0x00, false}, {0x08, false}, {0x21, false}, {0x05, false}};
    ctrl->setBmicReply(TAPE_IDENTIFY, tapeIdentifyReply(0));
    std::vector<uint16_t> numbers;
    std::vector<std::string> expected;
    uint16_t n = 30;
    // The map runs in ascending key order, so type 0x00 becomes device 30, 0x01 device 31, and so
    // on up to 0x81 as 37. The expected ids are 31, 32, 34 and 37.
    for (const auto &row : rows) {
        Inquiry inquiry;
        inquiry.deviceType = uint8_t(row.first);
        answerDrive(n, inquiry, DriveStatus());
        numbers.push_back(n);
        if (row.second)
            expected.push_back("AC:7,TD:" + std::to_string(n));
        ++n;
    }
    listTapes(numbers);
    // A refused device has had its inquiry but is dropped before the identify drive command, so
    // that reply is left over.
    allowUnconsumedSteps("the devices that are no tapes are not identified");
    EXPECT_TRUE(discover.visit(*controllerDevice).isSuccess());
    EXPECT_EQ(expected, idsOf(tapesOf(*controllerDevice)));
}

TEST_F(DiscoverTapeDriveTest, ObdrModeAndStatus) {
    struct Row {
        std::string vendor;
        std::string marker;
        uint8_t standardType;
        const char *mode;
        std::string status;
    };
    // OBDR support needs one of two vendors, compared with its padding, and the full
    // three-character marker: TESSALY without the trailing blank or DR without the dash gives not
    // supported. Enabled then depends on the low bits of standardType, as 0x25 counts like 0x05
    // (0x25 & 0x1F = 0x05).
    const std::vector<Row> rows = {
        {"TESSALY ", "DR-", 0x05, TD::ATTR_VALUE_OBDR_MODE_SUPPORTED_ENABLED,
         TD::ATTR_VALUE_STATUS_OK_OBDR_MODE},
        {"TESSALY ", "DR-", 0x01, TD::ATTR_VALUE_OBDR_MODE_SUPPORTED_DISABLED,
         "ATTR_VALUE_STATUS_OK"},
        {"NORVIK  ", "DR-", 0x25, TD::ATTR_VALUE_OBDR_MODE_SUPPORTED_ENABLED,
         TD::ATTR_VALUE_STATUS_OK_OBDR_MODE},
        {"TESSALY", "DR-", 0x05, TD::ATTR_VALUE_OBDR_MODE_NOT_SUPPORTED, "ATTR_VALUE_STATUS_OK"},
        {"TESSALY ", "DR", 0x05, TD::ATTR_VALUE_OBDR_MODE_NOT_SUPPORTED, "ATTR_VALUE_STATUS_OK"},
        {"ZENTA   ", "DR-", 0x05, TD::ATTR_VALUE_OBDR_MODE_NOT_SUPPORTED, "ATTR_VALUE_STATUS_OK"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.vendor + "/" + row.marker + "/" + std::to_string(row.standardType));
        // Device 5 returns in each row, so the tape of the row before must not already be a child.
        freshController(row.vendor, 128);
        ctrl->setBmicReply(TAPE_IDENTIFY, tapeIdentifyReply(0));
        listTapes({5});
        Inquiry inquiry;
        inquiry.vendor = row.vendor;
        inquiry.marker = row.marker;
        inquiry.standardType = row.standardType;
        answerDrive(5, inquiry, DriveStatus());
        EXPECT_TRUE(discover.visit(*controllerDevice).isSuccess());
        Core::Device *tape = onlyTape(*controllerDevice);
        ASSERT_NE(nullptr, tape);
        EXPECT_EQ(row.mode, tape->getAttributeAsString(TD::ATTR_NAME_OBDR_MODE));
        EXPECT_EQ(row.status, tape->getAttributeAsString("ATTR_NAME_STATUS"));
    }
}

// Port, box and bay texts; an active path outside the 8 names names none.
TEST_F(DiscoverTapeDriveTest, PlaceTexts) {
    struct Row {
        const char *name;
        bool longNames;
        uint8_t activePath;
        // The names put into the reply; the flag longNames above says whether the controller
        // supports them at all.
        std::vector<std::string> longNames_;
        std::string shortPort;
        uint8_t box, bay;
        std::string port, boxText, bayText; // port empty: absent
    };
    // A blank long name falls back to the short port. 0xFF means unknown for box and bay, whereas
    // 0 is published as 0. Without long name support CN0 is ignored, and with no short port either
    // the attribute is left out. Active path 200 would point to 1951 + 8 x 200 = 3551, beyond the
    // 3072-byte reply, so the number has to be checked before it is used as an index.
    const std::vector<Row> rows = {
        {"blank long name", true, 0, {"        "}, "3E", 2, 5, "3E", "2", "5"},
        {"unknown port",
         true,
         0,
         {""},
         "??",
         0xFF,
         0xFF,
         TD::ATTR_VALUE_PORT_UNKNOWN,
         TD::ATTR_VALUE_BOX_UNKNOWN,
         TD::ATTR_VALUE_BAY_UNKNOWN},
        {"no port at all", false, 0, {"CN0"}, "", 0, 0, "", "0", "0"},
        {"active path 9",
         true,
         9,
         {"CN0", "CN1", "CN2", "CN3", "CN4", "CN5", "CN6", "CN7", "BEYOND"},
         "1I",
         1,
         1,
         "1I",
         "1",
         "1"},
        {"active path 200", true, 200, {"CN0"}, "2I", 1, 1, "2I", "1", "1"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        freshController(row.name, 128);
        if (row.longNames)
            setTrue(*controllerDevice, AC::ATTR_NAME_LONG_CONNECTOR_NAMES_SUPPORTED);
        ctrl->setBmicReply(TAPE_IDENTIFY, tapeIdentifyReply(0));
        listTapes({5});
        DriveStatus status;
        status.activePath = row.activePath;
        status.longNames = row.longNames_;
        status.shortPort = row.shortPort;
        status.box = row.box;
        status.bay = row.bay;
        answerDrive(5, Inquiry(), status);
        EXPECT_TRUE(discover.visit(*controllerDevice).isSuccess());
        Core::Device *tape = onlyTape(*controllerDevice);
        ASSERT_NE(nullptr, tape);
        // Checked apart from the text, because a missing attribute also reads as an empty string.
        EXPECT_EQ(!row.port.empty(), tape->hasAttribute(TD::ATTR_NAME_PORT));
        EXPECT_EQ(row.port, tape->getAttributeAsString(TD::ATTR_NAME_PORT));
        EXPECT_EQ(row.boxText, tape->getAttributeAsString(TD::ATTR_NAME_BOX));
        EXPECT_EQ(row.bayText, tape->getAttributeAsString(TD::ATTR_NAME_BAY));
    }
}

// Paths: a single path is published like several; without multi-path
// support only the overall status is.
TEST_F(DiscoverTapeDriveTest, Paths) {
    struct Row {
        const char *name;
        bool multiPath;
        uint8_t present, failed, active;
        long entries; // -1: no list
        std::vector<std::string> activeFlags;
        std::string status; // empty: absent
    };
    // A path gets an entry if its bit is set in either mask: 0x03 with 0x02 gives two entries,
    // 0x00 with 0x80 gives one, for path 7. One failed bit is enough for the overall failure
    // status. Active path 200 matches no entry, so both are inactive. With both masks zero neither
    // list nor status appears.
    const std::vector<Row> rows = {
        {"two paths, one failed",
         true,
         0x03,
         0x02,
         0,
         2,
         {TD::ATTR_VALUE_IS_PATH_ACTIVE_TRUE, TD::ATTR_VALUE_IS_PATH_ACTIVE_FALSE},
         TD::ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE},
        {"one path",
         true,
         0x01,
         0x00,
         0,
         1,
         {TD::ATTR_VALUE_IS_PATH_ACTIVE_TRUE},
         TD::ATTR_VALUE_MULTI_DOMAIN_STATUS_OK},
        {"a failed path only",
         true,
         0x00,
         0x80,
         7,
         1,
         {TD::ATTR_VALUE_IS_PATH_ACTIVE_TRUE},
         TD::ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE},
        {"active path 200",
         true,
         0x03,
         0x00,
         200,
         2,
         {TD::ATTR_VALUE_IS_PATH_ACTIVE_FALSE, TD::ATTR_VALUE_IS_PATH_ACTIVE_FALSE},
         TD::ATTR_VALUE_MULTI_DOMAIN_STATUS_OK},
        {"no multi-path support",
         false,
         0x03,
         0x00,
         0,
         -1,
         {},
         TD::ATTR_VALUE_MULTI_DOMAIN_STATUS_OK},
        {"no paths", true, 0x00, 0x00, 0, -1, {}, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        freshController(row.name, 128);
        if (row.multiPath)
            setTrue(*controllerDevice, AC::ATTR_NAME_MULTI_PATH_SUPPORTED);
        ctrl->setBmicReply(TAPE_IDENTIFY, tapeIdentifyReply(0));
        listTapes({5});
        DriveStatus status;
        status.present = row.present;
        status.failed = row.failed;
        status.activePath = row.active;
        answerDrive(5, Inquiry(), status);
        EXPECT_TRUE(discover.visit(*controllerDevice).isSuccess());
        Core::Device *tape = onlyTape(*controllerDevice);
        ASSERT_NE(nullptr, tape);
        EXPECT_EQ(row.entries >= 0, tape->hasAttribute(TD::ATTR_NAME_MULTI_DOMAIN_PATHS));
        if (row.entries >= 0) {
            const Core::AttributeValue pathsValue =
                tape->getAttribute(TD::ATTR_NAME_MULTI_DOMAIN_PATHS);
            const Core::AttributeValueList *paths = pathsValue.get<Core::AttributeValueList>();
            ASSERT_NE(nullptr, paths);
            EXPECT_EQ(size_t(row.entries), paths->size());
            // Collected in list order, which follows the path number: with active path 0 the true
            // flag has to come first.
            std::vector<std::string> flags;
            for (Core::AttributeValueList::const_iterator it = paths->begin(); it != paths->end();
                 ++it)
                flags.push_back(it->get<Core::AttributeMap>()
                                    ->find(TD::ATTR_NAME_IS_PATH_ACTIVE)
                                    ->second.text());
            EXPECT_EQ(row.activeFlags, flags);
        }
        EXPECT_EQ(!row.status.empty(), tape->hasAttribute(TD::ATTR_NAME_MULTI_DOMAIN_STATUS));
        EXPECT_EQ(row.status, tape->getAttributeAsString(TD::ATTR_NAME_MULTI_DOMAIN_STATUS));
    }
}

// A cage takes the 16 numbers of its location when the controller reports
// drives per bus, else the numbers of its own map.
TEST_F(DiscoverTapeDriveTest, CagePlacement) {
    struct Row {
        const char *name;
        uint8_t drivesPerBus;
        uint8_t byte0, byte1;
        std::set<unsigned> cageMap;
        std::vector<std::string> ids;
    };
    // At 16 drives per bus, location 1, 2 starts at 1 x 16 + 2 x 16 = 48, and 15, 2 gives 240 + 32
    // = 272, which modulo 256 is 16. At 32 per bus byte0 1 starts at 32, but the cage still takes
    // just 16 numbers, so 48 and 63 stay out. In the last row the location plays no part.
    const std::vector<Row> rows = {
        {"location 1, 2: 48 to 63", 16, 1, 2, {}, {"AC:7,TD:48", "AC:7,TD:63"}},
        {"location 15, 2 wraps to 16 to 31", 16, 15, 2, {}, {"AC:7,TD:16", "AC:7,TD:31"}},
        {"32 per bus: 32 to 47", 32, 1, 0, {}, {"AC:7,TD:32", "AC:7,TD:47"}},
        {"no drives per bus: the cage's map", 0, 1, 2, {15, 64}, {"AC:7,TD:15", "AC:7,TD:64"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        freshController(row.name, 128);
        // Makes addCage build a new enclosure under this row's controller instead of reusing the
        // one of the row before.
        enclosure = Common::shared_ptr<Schema::StorageEnclosure>();
        ctrl->setBmicReply(TAPE_IDENTIFY, tapeIdentifyReply(0, row.drivesPerBus));
        // The numbers are the edges of the ranges and their neighbours: 15 and 32 lie just outside
        // 16 to 31, 47 and 64 just outside 48 to 63.
        const std::vector<uint16_t> all = {15, 16, 31, 32, 47, 48, 63, 64};
        listTapes(all);
        for (uint16_t n : all)
            answerDrive(n, Inquiry(), DriveStatus());
        allowUnconsumedSteps("only the cage's drives are asked");
        Schema::DriveCage &cage = addCage(row.byte0, row.byte1, row.cageMap);
        EXPECT_TRUE(discover.visit(cage).isSuccess());
        EXPECT_EQ(row.ids, idsOf(tapesOf(cage)));
        // A cage visit works out its numbers without reading any bus.
        EXPECT_TRUE(ctrl->bmicCommandsFor(TAPE_BUS_PARAMETERS).empty());
    }
}

// A tape drive joins one parent only: a cage does not take one that the
// controller holds (its bus could not be read), and of two cages that both
// cover its number only the first takes it.
TEST_F(DiscoverTapeDriveTest, OneParentPerTapeDrive) {
    // The controller visit uses the enclosure count to read the buses; the 16 drives per bus
    // matter later, when the cages are visited.
    ctrl->setBmicReply(TAPE_IDENTIFY, tapeIdentifyReply(1, 16));
    // The failed bus leaves its drives unknown and the other buses report none, so both tapes fall
    // to the controller. The visit still counts as successful.
    ctrl->queueBmicAnswer(TAPE_BUS_PARAMETERS, Sim::SimBmicAnswer::failure(EIO));
    for (uint32_t bus = 1; bus < 16; ++bus)
        ctrl->setBmicReply(TAPE_BUS_PARAMETERS, bus, 0, PhysicalDriveTest::busReply({}, 0));
    // 17 lies in the range of both cages, 50 in neither, so 50 stays with the controller
    // throughout.
    listTapes({17, 50});
    answerDrive(17, Inquiry(), DriveStatus());
    answerDrive(50, Inquiry(), DriveStatus());
    EXPECT_TRUE(discover.visit(*controllerDevice).isSuccess());
    EXPECT_EQ((std::vector<std::string>{"AC:7,TD:17", "AC:7,TD:50"}),
              idsOf(tapesOf(*controllerDevice)));

    Schema::DriveCage &first = addCage(1, 0);   // 16 to 31
    Schema::DriveCage &second = addCage(0, 17); // 17 x 16 mod 256 = 16: 16 to 31 too
    // Finding the drive under another parent is no error: the visits succeed and add nothing.
    EXPECT_TRUE(discover.visit(first).isSuccess());
    EXPECT_TRUE(discover.visit(second).isSuccess());
    EXPECT_TRUE(tapesOf(first).empty());
    EXPECT_TRUE(tapesOf(second).empty());

    // Once the controller no longer holds it, the first cage takes it and
    // the second still does not.
    controllerDevice->RemoveDevice(tapesOf(*controllerDevice)[0]->GetSharedThis());
    EXPECT_TRUE(discover.visit(first).isSuccess());
    EXPECT_TRUE(discover.visit(second).isSuccess());
    EXPECT_EQ((std::vector<std::string>{"AC:7,TD:17"}), idsOf(tapesOf(first)));
    EXPECT_TRUE(tapesOf(second).empty());
    // Another visit must recognise the tape as this cage's own child, neither dropping it nor
    // adding it twice.
    EXPECT_TRUE(discover.visit(first).isSuccess());
    EXPECT_EQ(1u, tapesOf(first).size());
}

TEST_F(DiscoverTapeDriveTest, FailedCommands) {
    // Identify controller: the result, nothing else sent.
    ctrl->queueBmicAnswer(TAPE_IDENTIFY, Sim::SimBmicAnswer::failure(EIO));
    // A listed device gives the visit something to find, so the single command counted below shows
    // that it stopped early.
    listTapes({5});
    Core::OperationReturn result = discover.visit(*controllerDevice);
    EXPECT_FALSE(result.isSuccess());
    EXPECT_EQ(1u, ctrl->bmicCommands().size());
    EXPECT_TRUE(tapesOf(*controllerDevice).empty());

    // Special inquiry fails: skipped; identify drive fails: zeros.
    freshController("drive commands", 128);
    ctrl->setBmicReply(TAPE_IDENTIFY, tapeIdentifyReply(0));
    listTapes({5, 6});
    // Only device 6 has an inquiry reply. Device 5 is dropped before its identify command, so the
    // failure queued next, which names no drive, meets device 6.
    ctrl->setBmicReply(SPECIAL_INQUIRY, driveParameter(6), 0, Inquiry().bytes());
    ctrl->queueBmicAnswer(TAPE_IDENTIFY_DRIVE, Sim::SimBmicAnswer::failure(EIO));
    allowUnansweredRequests("the special inquiry of device 5 is not answered");
    result = discover.visit(*controllerDevice);
    // A failing drive command costs at most that drive or its details, unlike a failing controller
    // identify, which fails the visit.
    EXPECT_TRUE(result.isSuccess());
    Core::Device *tape = onlyTape(*controllerDevice);
    ASSERT_NE(nullptr, tape);
    EXPECT_EQ("AC:7,TD:6", tape->UniqueId());
    // A zeroed identify reply holds no port text and no path bits, so port and path status are
    // left out, while box, bay and WWID are published as zeros.
    EXPECT_FALSE(tape->hasAttribute(TD::ATTR_NAME_PORT));
    EXPECT_EQ("0", tape->getAttributeAsString(TD::ATTR_NAME_BOX));
    EXPECT_EQ("0", tape->getAttributeAsString(TD::ATTR_NAME_BAY));
    EXPECT_EQ("0000000000000000", tape->getAttributeAsString(TD::ATTR_NAME_WWID));
    EXPECT_FALSE(tape->hasAttribute(TD::ATTR_NAME_MULTI_DOMAIN_STATUS));
}

// Controllers of more than 128 drives read the extended bus map; an offset
// outside the reply marks no drive, so the tape stays with the controller.
TEST_F(DiscoverTapeDriveTest, ExtendedBusMaps) {
    struct Row {
        const char *name;
        // Handed to busReply as the map's offset. With -1 the drive is found on the bus; the other
        // two values point outside the reply.
        long offset;
        bool onController;
    };
    const std::vector<Row> rows = {
        {"inside", -1, false}, {"past the reply", 1530, true}, {"far past", 0xFFFF, true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // 256 is above the limit of 128, and drive 200 has a number that a map of 128 drives could
        // not hold.
        freshController(row.name, 256);
        ctrl->setBmicReply(TAPE_IDENTIFY, tapeIdentifyReply(1));
        ctrl->setBmicReply(TAPE_BUS_PARAMETERS, 0, 0,
                           PhysicalDriveTest::busReply({200}, 1, 0, 0, 256, row.offset));
        listTapes({200});
        answerDrive(200, Inquiry(), DriveStatus());
        if (!row.onController)
            allowUnconsumedSteps("drive 200 sits on the bus");
        EXPECT_TRUE(discover.visit(*controllerDevice).isSuccess());
        EXPECT_EQ(row.onController, tapesOf(*controllerDevice).size() == 1);
    }
}

TEST_F(DiscoverTapeDriveTest, FilterFollowsOnlineFirmwareActivation) {
    Schema::DriveCage &cage = addCage(1, 0);
    // The cage is available while this test has set no activation status yet.
    EXPECT_TRUE(discover.pFilterImpl()->apply(cage.GetSharedThis()).available);
    setText(*controllerDevice, AC::ATTR_NAME_OFA_STATUS,
            AC::ATTR_VALUE_OFA_STATUS_INITIATE_PENDING);
    EXPECT_TRUE(discover.pFilterImpl()->apply(controllerDevice).available);
    // The status is set on the controller but asked for through the cage, so the filter has to
    // find the controller above it. The pending status did not block discovery; the final check
    // does.
    setText(*controllerDevice, AC::ATTR_NAME_OFA_STATUS, AC::ATTR_VALUE_OFA_STATUS_FINAL_CHECK);
    EXPECT_FALSE(discover.pFilterImpl()->apply(cage.GetSharedThis()).available);
}
