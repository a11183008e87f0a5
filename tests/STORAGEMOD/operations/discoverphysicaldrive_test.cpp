#include "discoverphysicaldrive.h"

#include "deviceaddress.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "schemaarray.h"
#include "schemaarraycontroller.h"
#include "schemadrivecage.h"
#include "schemaphysicaldrive.h"

#include "STORAGEMOD/operations/physicaldrivetestsupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace PhysicalDriveTest;
using Interface::SysMod::DeviceAddress;
using Operations::DiscoverPhysicalDrive;
namespace AC = Interface::StorageMod::ArrayController;
namespace PD = Interface::StorageMod::PhysicalDrive;
namespace ReturnStatus = Interface::KORALMod::OperationReturn;
namespace Unavailable = Interface::KORALMod::UnavailableOperationReason;

namespace {

class DiscoverPhysicalDriveTest : public PhysicalDriveBench {
protected:
    // Puts a drive cage with the map under the controller.
    Schema::DriveCage &addCage(const std::set<unsigned> &drives, uint8_t byte0 = 1) {
        PhysicalDriveMap map(16);
        for (unsigned n : drives)
            map.set(n);
        Schema::DriveCage *cage = new Schema::DriveCage(byte0, 0, "1I", map);
        controllerDevice->AddDevice(Core::DevicePtr(cage));
        for (Core::Device *child : SchemaTest::childrenOf(*controllerDevice)) {
            Schema::DriveCage *found = dynamic_cast<Schema::DriveCage *>(child);
            if (found != nullptr && found->getLocationByte0() == byte0)
                return *found;
        }
        ADD_FAILURE() << "cage not added";
        return *cage;
    }

    void addArray(const SchemaTest::ArrayFields &fields, bool ignoreMaps = false) {
        Common::shared_ptr<Schema::Array> array = SchemaTest::makeArray(fields);
        array->setIgnoreDriveMaps(ignoreMaps);
        controllerDevice->AddDevice(array);
    }
};

std::string drivesText(const std::map<unsigned, DriveFacts> &drives) {
    std::string out;
    for (const auto &entry : drives)
        out += std::to_string(entry.first) + ":" + std::to_string(entry.second.code) + " ";
    return out;
}

} // namespace

TEST_F(DiscoverPhysicalDriveTest, Identity) {
    EXPECT_EQ("OPERATION_DISCOVER_PHYSICAL_DRIVES", operation.name());
    EXPECT_EQ(Core::DeviceOperation::TYPE_DISCOVER, operation.type());
    EXPECT_EQ(7, operation.flags());
}

// Present disks with no role are unassigned, or HBA-mode drives as the
// controller's mode attributes say; drives that are not disks are left out.
TEST_F(DiscoverPhysicalDriveTest, UnassignedDrivesTakeTheControllerMode) {
    struct Row {
        const char *controllerMode; // null: absent
        const char *pendingMode;    // null: absent
        const char *hbaModeEnabled; // null: absent
        int32_t code;
        const char *driveType;
    };
    const char *HBA = AC::ATTR_VALUE_CONTROLLER_MODE_HBA;
    const char *PENDING_HBA = AC::ATTR_VALUE_PENDING_CONTROLLER_MODE_HBA;
    const char *ENABLED = AC::ATTR_VALUE_HBA_MODE_ENABLED_TRUE;
    const std::vector<Row> rows = {
        {nullptr, nullptr, nullptr, 2, PD::ATTR_VALUE_DRIVE_TYPE_UNASSIGNED},
        {nullptr, nullptr, ENABLED, 3, PD::ATTR_VALUE_DRIVE_TYPE_HBA_MODE},
        {HBA, nullptr, nullptr, 3, PD::ATTR_VALUE_DRIVE_TYPE_HBA_MODE},
        {"ATTR_VALUE_CONTROLLER_MODE_RAID", PENDING_HBA, nullptr, 4,
         PD::ATTR_VALUE_DRIVE_TYPE_HBA_MODE_PENDING},
        // No pending mode: the enabled flag decides the pending test too.
        {"ATTR_VALUE_CONTROLLER_MODE_RAID", nullptr, ENABLED, 4,
         PD::ATTR_VALUE_DRIVE_TYPE_HBA_MODE_PENDING},
        {"ATTR_VALUE_CONTROLLER_MODE_RAID", "ATTR_VALUE_PENDING_CONTROLLER_MODE_RAID", ENABLED, 2,
         PD::ATTR_VALUE_DRIVE_TYPE_UNASSIGNED},
    };
    Identify identify;
    identify.present = {0, 3, 9, 127};
    identify.nonDisk = {9};
    ctrl->setBmicReply(IDENTIFY, identify.bytes());
    for (const Row &row : rows) {
        SCOPED_TRACE(std::to_string(row.code) + (row.controllerMode ? row.controllerMode : "-"));
        makeController(128);
        if (row.controllerMode)
            SchemaTest::setText(*controllerDevice, AC::ATTR_NAME_CONTROLLER_MODE,
                                row.controllerMode);
        if (row.pendingMode)
            SchemaTest::setText(*controllerDevice, AC::ATTR_NAME_PENDING_CONTROLLER_MODE,
                                row.pendingMode);
        if (row.hbaModeEnabled)
            SchemaTest::setText(*controllerDevice, AC::ATTR_NAME_HBA_MODE_ENABLED,
                                row.hbaModeEnabled);
        Core::OperationReturn result = perform(*controllerDevice);
        EXPECT_TRUE(result.isSuccess());
        std::map<unsigned, DriveFacts> drives = drivesOf(*controllerDevice);
        EXPECT_EQ((std::vector<unsigned>{0, 3, 127}), numbersOf(drives));
        for (const auto &entry : drives) {
            EXPECT_EQ(row.code, entry.second.code);
            EXPECT_EQ(row.driveType, entry.second.driveType);
            EXPECT_EQ("", entry.second.activeSpare);
            EXPECT_EQ("", entry.second.transient);
        }
    }
    // No box was asked (no enclosures) and no logical drive (none configured).
    EXPECT_TRUE(ctrl->bmicCommandsFor(BUS_PARAMETERS).empty());
    EXPECT_TRUE(ctrl->bmicCommandsFor(LOGICAL_CONFIG).empty());
}

// Data, spare, active spare and transient data drives of the configured
// logical drives; a number without a logical drive does not count. A drive
// of the original configuration that is an active spare now is no transient
// data drive, also where the configuration does not list it as a spare.
TEST_F(DiscoverPhysicalDriveTest, RolesOfConfiguredLogicalDrives) {
    Identify identify;
    identify.configured = 2;
    identify.present = {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11};
    identify.nonDisk = {9};
    ctrl->setBmicReply(IDENTIFY, identify.bytes());

    Config first;
    first.flags = 0x02; // an original configuration exists
    first.data = {0, 1, 3};
    first.spare = {5, 6};
    setLogicalDrive(0, first, {5, 11}); // 11 an active spare listed as no spare
    Config original;
    original.data = {0, 1, 2, 5, 6, 11}; // 2 is transient; 5 and 6 are spares now, 11 active
    ctrl->setBmicReply(ORIGINAL_CONFIG, 0, 0, original.bytes());
    Config none;
    none.assigned = 0;
    none.data = {10}; // ignored: nothing configured at this number
    setLogicalDrive(1, none);
    Config third;
    third.data = {8};
    setLogicalDrive(2, third);

    Core::OperationReturn result = perform(*controllerDevice);
    EXPECT_TRUE(result.isSuccess());
    std::map<unsigned, DriveFacts> drives = drivesOf(*controllerDevice);
    EXPECT_EQ("0:0 1:0 2:0 3:0 5:1 6:1 7:2 8:0 10:2 11:2 ", drivesText(drives));
    EXPECT_EQ(PD::ATTR_VALUE_TRANSIENT_DATA_DRIVE_TRUE, drives[2].transient);
    for (unsigned n : {0u, 1u, 3u, 8u}) {
        EXPECT_EQ(PD::ATTR_VALUE_DRIVE_TYPE_DATA, drives[n].driveType) << n;
        EXPECT_EQ("", drives[n].transient) << n;
        EXPECT_EQ("", drives[n].activeSpare) << n;
    }
    EXPECT_EQ(PD::ATTR_VALUE_IS_ACTIVE_SPARE_TRUE, drives[5].activeSpare);
    EXPECT_EQ(PD::ATTR_VALUE_IS_ACTIVE_SPARE_FALSE, drives[6].activeSpare);
    EXPECT_EQ("", drives[5].transient);
    EXPECT_EQ("", drives[11].transient);
    EXPECT_EQ(PD::ATTR_VALUE_DRIVE_TYPE_SPARE, drives[6].driveType);
    EXPECT_EQ("", drives[7].activeSpare);
    EXPECT_EQ("AC:7,PD:8", drives[8].uniqueId);

    // The walk stops once two configured logical drives were found.
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2}),
              driveIndexesOf(ctrl->bmicCommandsFor(LOGICAL_CONFIG)));
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2}),
              driveIndexesOf(ctrl->bmicCommandsFor(LOGICAL_STATUS)));
    EXPECT_EQ((std::vector<uint32_t>{0}), driveIndexesOf(ctrl->bmicCommandsFor(ORIGINAL_CONFIG)));
    for (const Sim::SimBmicCommand &command : ctrl->bmicCommands())
        EXPECT_FALSE(command.write) << int(command.opcode);
}

// The configured count, from byte 0 or (0xFF) the extended count, ends the
// walk; else the controller's logical drive limit does.
TEST_F(DiscoverPhysicalDriveTest, TheConfiguredCountEndsTheLogicalDriveWalk) {
    struct Row {
        uint8_t configured;
        uint16_t extendedCount;
        size_t asked;
    };
    const std::vector<Row> rows = {
        {0, 0, 0},    {1, 0, 3},
        {0xFF, 1, 3}, {0xFF, 2, 32}, // only one is configured: all 32 numbers are asked
        {0xFF, 0, 0},
    };
    Config empty;
    empty.assigned = 0;
    for (uint16_t j = 0; j < 32; ++j)
        setLogicalDrive(j, empty);
    Config third;
    third.data = {4};
    setLogicalDrive(2, third);
    for (const Row &row : rows) {
        SCOPED_TRACE(std::to_string(row.configured) + "/" + std::to_string(row.extendedCount));
        makeController(128);
        const size_t before = ctrl->bmicCommandsFor(LOGICAL_CONFIG).size();
        Identify identify;
        identify.configured = row.configured;
        identify.extendedCount = row.extendedCount;
        ctrl->setBmicReply(IDENTIFY, identify.bytes());
        EXPECT_TRUE(perform(*controllerDevice).isSuccess());
        EXPECT_EQ(row.asked, ctrl->bmicCommandsFor(LOGICAL_CONFIG).size() - before);
        std::map<unsigned, DriveFacts> drives = drivesOf(*controllerDevice);
        EXPECT_EQ(row.asked != 0 ? std::vector<unsigned>{4} : std::vector<unsigned>{},
                  numbersOf(drives));
    }
}

// Arrays whose logical drives are all gone give their drives codes 5 and 6;
// arrays with logical drives and arrays marked to be ignored give nothing.
TEST_F(DiscoverPhysicalDriveTest, DrivesOfArraysWithoutLogicalDrives) {
    Identify identify;
    identify.present = {3, 4, 6, 7};
    ctrl->setBmicReply(IDENTIFY, identify.bytes());
    SchemaTest::ArrayFields empty;
    empty.data = SchemaTest::physicalMap({3});
    empty.spare = SchemaTest::physicalMap({4});
    addArray(empty);
    SchemaTest::ArrayFields withDrives;
    withDrives.number = 1;
    withDrives.logical = SchemaTest::logicalMap({0});
    withDrives.data = SchemaTest::physicalMap({6});
    addArray(withDrives);
    SchemaTest::ArrayFields ignored;
    ignored.number = 2;
    ignored.data = SchemaTest::physicalMap({7});
    addArray(ignored, true);

    EXPECT_TRUE(perform(*controllerDevice).isSuccess());
    std::map<unsigned, DriveFacts> drives = drivesOf(*controllerDevice);
    EXPECT_EQ("3:5 4:6 6:2 7:2 ", drivesText(drives));
    EXPECT_EQ(PD::ATTR_VALUE_DRIVE_TYPE_DATA, drives[3].driveType);
    EXPECT_EQ(PD::ATTR_VALUE_DRIVE_TYPE_SPARE, drives[4].driveType);
    EXPECT_EQ(PD::ATTR_VALUE_IS_ACTIVE_SPARE_FALSE, drives[4].activeSpare);
}

// Boxes are asked while fewer than the enclosure count answered, at most 16;
// a box counts when any of its three counts is non-zero.
TEST_F(DiscoverPhysicalDriveTest, BoxesAskedForTheControllerVisit) {
    struct Row {
        uint8_t enclosures;
        std::vector<uint32_t> asked;
        std::vector<unsigned> created;
    };
    std::vector<uint32_t> all;
    for (uint32_t b = 0; b < 16; ++b)
        all.push_back(b);
    const std::vector<Row> rows = {
        {0, {}, {0, 1, 2, 3, 4}},
        {1, {0}, {0, 3, 4}},
        {2, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 4}},
        {3, all, {0, 4}},
    };
    Identify identify;
    identify.present = {0, 1, 2, 3, 4};
    ctrl->setBmicReply(BUS_PARAMETERS, busReply({4}, 0, 0, 0)); // a box that does not count
    ctrl->setBmicReply(BUS_PARAMETERS, 0, 0, busReply({1, 2}, 0, 6, 0));
    ctrl->setBmicReply(BUS_PARAMETERS, 7, 0, busReply({3}, 0, 0, 1));
    for (const Row &row : rows) {
        SCOPED_TRACE(int(row.enclosures));
        makeController(128);
        identify.enclosures = row.enclosures;
        ctrl->setBmicReply(IDENTIFY, identify.bytes());
        const size_t before = ctrl->bmicCommandsFor(BUS_PARAMETERS).size();
        EXPECT_TRUE(perform(*controllerDevice).isSuccess());
        std::vector<Sim::SimBmicCommand> asked = ctrl->bmicCommandsFor(BUS_PARAMETERS);
        asked.erase(asked.begin(), asked.begin() + long(before));
        EXPECT_EQ(row.asked, parametersOf(asked));
        EXPECT_EQ(row.created, numbersOf(drivesOf(*controllerDevice)));
    }
}

// A cage creates exactly the drives of its own map, with the controller's
// ids, and asks no box; the controller skips the drives in boxes.
TEST_F(DiscoverPhysicalDriveTest, CagePlacement) {
    Identify identify;
    identify.present = {0, 1, 2, 3, 4};
    identify.configured = 1;
    identify.enclosures = 1;
    ctrl->setBmicReply(IDENTIFY, identify.bytes());
    ctrl->setBmicReply(BUS_PARAMETERS, 0, 0, busReply({1, 2, 3}));
    Config config;
    config.data = {1, 2};
    config.spare = {3};
    setLogicalDrive(0, config);

    Schema::DriveCage &cage = addCage({2, 3});
    Schema::DriveCage &other = addCage({1, 3}, 2);
    EXPECT_TRUE(perform(*controllerDevice).isSuccess());
    EXPECT_EQ((std::vector<unsigned>{0, 4}), numbersOf(drivesOf(*controllerDevice)));

    const size_t boxesAsked = ctrl->bmicCommandsFor(BUS_PARAMETERS).size();
    EXPECT_TRUE(perform(cage).isSuccess());
    std::map<unsigned, DriveFacts> inCage = drivesOf(cage);
    EXPECT_EQ("2:0 3:1 ", drivesText(inCage));
    EXPECT_EQ("AC:7,PD:2", inCage[2].uniqueId);
    EXPECT_EQ("AC:7,PD:3", inCage[3].uniqueId);
    EXPECT_TRUE(perform(other).isSuccess());
    EXPECT_EQ("1:0 3:1 ", drivesText(drivesOf(other)));
    EXPECT_EQ(boxesAsked, ctrl->bmicCommandsFor(BUS_PARAMETERS).size());
}

// With more than 128 drives every map is read at the offset its record
// names, (maximum + 7) / 8 bytes long; up to 128 the fixed 16 bytes are read
// and the offsets are not looked at.
TEST_F(DiscoverPhysicalDriveTest, ExtendedMapsOfLargeControllers) {
    struct Row {
        uint16_t maxPhysical;
        std::string expected;
    };
    const std::vector<Row> rows = {
        {256, "0:2 100:0 127:1 130:0 200:2 255:1 "},
        {128, "0:2 5:2 100:0 127:1 "}, // drive 5 only in the fixed map
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.maxPhysical);
        freshController(std::to_string(row.maxPhysical), row.maxPhysical);
        Identify identify;
        identify.maxPhysical = row.maxPhysical;
        identify.present = {0, 100, 127, 130, 200, 255};
        identify.nonDisk = {};
        identify.configured = 1;
        identify.enclosures = 1;
        Sim::Bytes identifyBytes = identify.bytes();
        identifyBytes[PRESENT_MAP.fixedOffset] |= 0x20; // drive 5 in the fixed map
        ctrl->setBmicReply(IDENTIFY, identifyBytes);
        // The box holds nothing that is present.
        ctrl->setBmicReply(BUS_PARAMETERS, 0, 0, busReply({50}, 1, 0, 0, row.maxPhysical));
        Config config;
        config.maxPhysical = row.maxPhysical;
        config.data = {100, 130};
        config.spare = {127, 255};
        ctrl->setBmicReply(LOGICAL_CONFIG, 0, 0, config.bytes());
        ctrl->setBmicReply(LOGICAL_STATUS, 0, 0, statusReply({255}, row.maxPhysical));
        EXPECT_TRUE(perform(*controllerDevice).isSuccess());
        std::map<unsigned, DriveFacts> drives = drivesOf(*controllerDevice);
        EXPECT_EQ(row.expected, drivesText(drives));
        if (row.maxPhysical == 256) {
            EXPECT_EQ(PD::ATTR_VALUE_IS_ACTIVE_SPARE_TRUE, drives[255].activeSpare);
            EXPECT_EQ("AC:7,PD:255", drives[255].uniqueId);
        }
    }
}

// An extended map offset that points outside the reply, or is 0, reads as
// an empty map: nothing beyond the received bytes is read.
TEST_F(DiscoverPhysicalDriveTest, HostileMapOffsetsReadNothing) {
    struct Row {
        const char *what;
        long presentOffset;
        long dataOffset;
        long activeOffset;
        long busOffset;
        std::string expected;
    };
    const std::vector<Row> rows = {
        {"all in place", -1, -1, -1, -1, "1:0 2:1 3:2 "}, // drive 0 is in the box
        // Without a present map only the data and spare drives are left.
        {"present map past the end", 1000, -1, -1, -1, "1:0 2:1 "},
        {"present map offset 0xFFFF", 0xFFFF, -1, -1, -1, "1:0 2:1 "},
        {"present map offset 0", 0, -1, -1, -1, "1:0 2:1 "},
        {"data map past the end", -1, 1020, -1, -1, "1:2 2:1 3:2 "},
        {"active spare map past the end", -1, -1, 3580, -1, "1:0 2:1 3:2 "},
        {"bus map past the end", -1, -1, -1, 1530, "0:2 1:0 2:1 3:2 "},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        freshController(row.what, 256);
        Identify identify;
        identify.maxPhysical = 256;
        identify.present = {0, 1, 2, 3};
        identify.presentOffset = row.presentOffset;
        identify.configured = 1;
        identify.enclosures = 1;
        ctrl->setBmicReply(IDENTIFY, identify.bytes());
        ctrl->setBmicReply(BUS_PARAMETERS, 0, 0, busReply({0}, 1, 0, 0, 256, row.busOffset));
        Config config;
        config.maxPhysical = 256;
        config.data = {1};
        config.spare = {2};
        config.dataOffset = row.dataOffset;
        ctrl->setBmicReply(LOGICAL_CONFIG, 0, 0, config.bytes());
        ctrl->setBmicReply(LOGICAL_STATUS, 0, 0, statusReply({2}, 256, row.activeOffset));
        EXPECT_TRUE(perform(*controllerDevice).isSuccess());
        std::map<unsigned, DriveFacts> drives = drivesOf(*controllerDevice);
        EXPECT_EQ(row.expected, drivesText(drives));
        EXPECT_EQ(row.activeOffset < 0 ? PD::ATTR_VALUE_IS_ACTIVE_SPARE_TRUE
                                       : PD::ATTR_VALUE_IS_ACTIVE_SPARE_FALSE,
                  drives[2].activeSpare);
    }
}

TEST_F(DiscoverPhysicalDriveTest, ReadRecordMapStaysInsideTheRecord) {
    struct Row {
        uint16_t maxPhysical;
        size_t size;
        uint16_t storedOffset;
        unsigned long long length;
        bool bitFound;
    };
    const std::vector<Row> rows = {
        {128, 64, 0, 16, true},   // fixed map at 32..47
        {128, 40, 0, 16, false},  // the fixed map runs past the record
        {256, 64, 32, 32, true},  // extended map at 32..63
        {256, 63, 32, 32, false}, // one byte short
        {256, 64, 0xFFFF, 32, false}, {1024, 200, 60, 128, true}, // 128-byte map
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::to_string(row.maxPhysical) + "/" + std::to_string(row.size));
        std::vector<unsigned char> record(row.size, 0);
        const size_t mapAt = row.maxPhysical <= 128 ? 32 : row.storedOffset;
        if (mapAt < record.size())
            record[mapAt] = 0x01;
        record[4] = uint8_t(row.storedOffset);
        record[5] = uint8_t(row.storedOffset >> 8);
        PhysicalDriveMap map = DiscoverPhysicalDrive::readRecordMap(record.data(), record.size(),
                                                                    row.maxPhysical, 32, 4);
        EXPECT_EQ(row.length, map.length());
        EXPECT_EQ(row.bitFound, map.isSet(0));
        EXPECT_EQ(row.bitFound ? 1u : 0u, map.setBitCount());
    }
    EXPECT_EQ(0u, DiscoverPhysicalDrive::readRecordMap(nullptr, 100, 128, 0, 4).setBitCount());
}

// A failed identify or logical drive command is the result, with its status
// attributes, and the visit creates no drive at all.
TEST_F(DiscoverPhysicalDriveTest, AFailedCommandIsTheResultAndCreatesNothing) {
    struct Row {
        const char *what;
        uint8_t failingOpcode;
        size_t failingIndex; // how many commands of the opcode succeed first
    };
    const std::vector<Row> rows = {
        {"identify", IDENTIFY, 0},
        {"configuration of logical drive 2 of 4", LOGICAL_CONFIG, 2},
        {"status of logical drive 1", LOGICAL_STATUS, 1},
        {"original configuration", ORIGINAL_CONFIG, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        freshController(row.what, 128);
        Identify identify;
        identify.configured = 4;
        identify.present = {0, 1, 2, 3, 4, 5, 6, 7};
        ctrl->setBmicReply(IDENTIFY, identify.bytes());
        Config config;
        config.flags = 0x02;
        config.data = {0};
        for (uint16_t j = 0; j < 4; ++j) {
            config.data = {j};
            setLogicalDrive(j, config);
            ctrl->setBmicReply(ORIGINAL_CONFIG, 0, j, config.bytes());
        }
        for (size_t i = 0; i < row.failingIndex; ++i) {
            Config before;
            before.flags = 0x02;
            before.data = {unsigned(i)};
            ctrl->queueBmicAnswer(row.failingOpcode,
                                  Sim::SimBmicAnswer::reply(row.failingOpcode == LOGICAL_STATUS
                                                                ? statusReply({})
                                                                : before.bytes()));
        }
        ctrl->queueBmicAnswer(row.failingOpcode, Sim::SimBmicAnswer::checkCondition(5, 0x24, 0));

        Core::OperationReturn result = perform(*controllerDevice);
        EXPECT_FALSE(result.isSuccess());
        EXPECT_TRUE(result.hasAttribute(ReturnStatus::ATTR_NAME_STATUS));
        EXPECT_FALSE(result.hasAttributeValue(ReturnStatus::ATTR_NAME_STATUS,
                                              ReturnStatus::ATTR_VALUE_STATUS_SUCCESS));
        EXPECT_TRUE(result.hasAttributeValue(ReturnStatus::ATTR_NAME_SCSI_SENSE_KEY, "5"));
        EXPECT_TRUE(result.hasAttributeValue(ReturnStatus::ATTR_NAME_SCSI_ASC, "36"));
        EXPECT_TRUE(drivesOf(*controllerDevice).empty());
        // Nothing is asked after the failure.
        EXPECT_TRUE(ctrl->bmicCommandsFor(SPECIAL_INQUIRY).empty());
        if (row.failingOpcode == IDENTIFY) {
            EXPECT_EQ(1u, ctrl->bmicCommands().size());
        }
        if (row.failingOpcode == LOGICAL_CONFIG) {
            EXPECT_EQ(3u, ctrl->bmicCommandsFor(LOGICAL_CONFIG).size());
        }
    }
}

// Devices that the controller lists as tapes but that answer as block
// devices with a block size become drives unsupported for RAID.
TEST_F(DiscoverPhysicalDriveTest, DisksAmongTheTapesAreUnsupportedForRaid) {
    Identify identify;
    identify.present = {5};
    ctrl->setBmicReply(IDENTIFY, identify.bytes());
    ctrl->physical = {Sim::SimPhysicalLun::drive(5),     Sim::SimPhysicalLun::of(1, 20, 1),
                      Sim::SimPhysicalLun::of(1, 21, 1), Sim::SimPhysicalLun::of(1, 22, 1),
                      Sim::SimPhysicalLun::of(1, 23, 1), Sim::SimPhysicalLun::of(1, 24, 1)};
    struct Row {
        uint16_t number;
        uint8_t peripheral; // null: the inquiry fails
        uint16_t blockSize;
    };
    const std::vector<Row> rows = {
        {20, 0x00, 512},  // direct access: unsupported for RAID
        {21, 0x01, 512},  // a tape
        {22, 0x94, 0},    // zoned, but no block size
        {23, 0x94, 4096}, // zoned (bit 7 set): unsupported for RAID
    };
    for (const Row &row : rows) {
        ctrl->setBmicReply(SPECIAL_INQUIRY, driveParameter(row.number), 0,
                           specialInquiryReply(row.peripheral));
        ctrl->setBmicReply(IDENTIFY_DRIVE, driveParameter(row.number), 0,
                           identifyDriveReply(row.blockSize));
    }
    // Drive 24 gets no special inquiry answer: its command fails.
    allowUnansweredRequests("the special inquiry of device 24 is left unanswered on purpose");

    EXPECT_TRUE(perform(*controllerDevice).isSuccess());
    std::map<unsigned, DriveFacts> drives = drivesOf(*controllerDevice);
    EXPECT_EQ("5:2 20:7 23:7 ", drivesText(drives));
    EXPECT_EQ(PD::ATTR_VALUE_DRIVE_TYPE_UNSUPPORTED_FOR_RAID, drives[20].driveType);
    EXPECT_EQ("20", DeviceAddress::split(drives[20].address)[DeviceAddress::deviceNumber]);
    EXPECT_EQ("5", DeviceAddress::split(drives[5].address)[DeviceAddress::deviceNumber]);
    EXPECT_EQ(DeviceAddress::KIND_PHYSICAL_DRIVE,
              DeviceAddress::split(drives[5].address)[DeviceAddress::deviceKind]);
    EXPECT_EQ((std::vector<uint32_t>{driveParameter(20), driveParameter(21), driveParameter(22),
                                     driveParameter(23), driveParameter(24)}),
              parametersOf(ctrl->bmicCommandsFor(SPECIAL_INQUIRY)));
    EXPECT_EQ((std::vector<uint32_t>{driveParameter(20), driveParameter(22), driveParameter(23)}),
              parametersOf(ctrl->bmicCommandsFor(IDENTIFY_DRIVE)));

    // On a cage only the listed devices in its map are asked.
    Schema::DriveCage &cage = addCage({23});
    const size_t before = ctrl->bmicCommandsFor(SPECIAL_INQUIRY).size();
    EXPECT_TRUE(perform(cage).isSuccess());
    EXPECT_EQ("23:7 ", drivesText(drivesOf(cage)));
    EXPECT_EQ(before + 1, ctrl->bmicCommandsFor(SPECIAL_INQUIRY).size());
}

// A drive without an address in the controller's list still gets one, made
// for its number.
TEST_F(DiscoverPhysicalDriveTest, ADriveOutsideTheDeviceListGetsAnAddressForItsNumber) {
    Identify identify;
    identify.present = {6};
    ctrl->setBmicReply(IDENTIFY, identify.bytes());
    EXPECT_TRUE(perform(*controllerDevice).isSuccess());
    std::map<unsigned, DriveFacts> drives = drivesOf(*controllerDevice);
    ASSERT_EQ(1u, drives.count(6));
    EXPECT_EQ("6", DeviceAddress::split(drives[6].address)[DeviceAddress::deviceNumber]);
}

// A second pass keeps every drive's object and id; a drive that changed its
// role takes the new code.
TEST_F(DiscoverPhysicalDriveTest, StableDrivesOverTwoPasses) {
    Identify identify;
    identify.present = {0, 1, 2};
    identify.configured = 1;
    ctrl->setBmicReply(IDENTIFY, identify.bytes());
    Config config;
    config.data = {0};
    setLogicalDrive(0, config);
    EXPECT_TRUE(perform(*controllerDevice).isSuccess());
    std::map<unsigned, DriveFacts> first = drivesOf(*controllerDevice);
    EXPECT_EQ("0:0 1:2 2:2 ", drivesText(first));

    config.data = {0, 1};
    setLogicalDrive(0, config);
    EXPECT_TRUE(perform(*controllerDevice).isSuccess());
    std::map<unsigned, DriveFacts> second = drivesOf(*controllerDevice);
    EXPECT_EQ("0:0 1:0 2:2 ", drivesText(second));
    for (unsigned n : {0u, 1u, 2u}) {
        EXPECT_EQ(first[n].object, second[n].object) << n;
        EXPECT_EQ(first[n].uniqueId, second[n].uniqueId) << n;
        EXPECT_EQ("AC:7,PD:" + std::to_string(n), second[n].uniqueId);
    }
    EXPECT_EQ(PD::ATTR_VALUE_DRIVE_TYPE_DATA, second[1].driveType);
    std::set<std::string> ids;
    for (const auto &entry : second)
        ids.insert(entry.second.uniqueId);
    EXPECT_EQ(second.size(), ids.size());
}

// Online firmware activation under way makes the operation unavailable; a
// pending activation does not.
TEST_F(DiscoverPhysicalDriveTest, FilterFollowsOnlineFirmwareActivation) {
    struct Row {
        const char *ofaStatus; // null: absent
        bool available;
    };
    const std::vector<Row> rows = {
        {nullptr, true},
        {Interface::StorageMod::ArrayController::ATTR_VALUE_OFA_STATUS_NOT_RUNNING, true},
        {Interface::StorageMod::ArrayController::ATTR_VALUE_OFA_STATUS_INITIATE_PENDING, true},
        {Interface::StorageMod::ArrayController::ATTR_VALUE_OFA_STATUS_FLUSHING, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.ofaStatus ? row.ofaStatus : "absent");
        makeController(128);
        if (row.ofaStatus)
            SchemaTest::setText(*controllerDevice,
                                Interface::StorageMod::ArrayController::ATTR_NAME_OFA_STATUS,
                                row.ofaStatus);
        Schema::DriveCage &cage = addCage({1});
        for (Core::DevicePtr device : {Core::DevicePtr(controllerDevice), cage.GetSharedThis()}) {
            Core::FilterReturn verdict = operation.pFilterImpl()->apply(device);
            EXPECT_EQ(row.available, verdict.available);
            EXPECT_EQ(row.available,
                      !verdict.hasAttributeValue(Unavailable::ATTR_NAME_UNAVAILABLE_REASON,
                                                 Interface::StorageMod::UnavailableOperationReason::
                                                     ATTR_VALUE_UNAVAILABLE_REASON_OFA_ACTIVE));
        }
    }
    // Every call gives a filter of its own.
    EXPECT_NE(operation.pFilterImpl().get(), operation.pFilterImpl().get());
}

// A cage with no controller above sends nothing and reports a failure.
TEST_F(DiscoverPhysicalDriveTest, ACageWithoutAControllerSendsNothing) {
    Common::shared_ptr<Schema::DriveCage> cage(
        new Schema::DriveCage(1, 0, "1I", SchemaTest::physicalMap({1})));
    Core::OperationReturn result = perform(*cage);
    EXPECT_FALSE(result.isSuccess());
    EXPECT_TRUE(ctrl->bmicCommands().empty());
    EXPECT_TRUE(drivesOf(*cage).empty());
}
