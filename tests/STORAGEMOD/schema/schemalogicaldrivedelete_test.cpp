#include "schemalogicaldrive.h"

#include "busscans.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "schemaarray.h"
#include "schemaarraycontroller.h"
#include "scsicommandhandler.h"

#include "STORAGEMOD/schema/schematestsupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace BmicTest;
using namespace SchemaTest;
using Schema::LogicalDrive;
namespace LD = Interface::StorageMod::LogicalDrive;

namespace {

const char *const PRIMARY = "ATTR_VALUE_CACHING_ASSOCIATION_PRIMARY_LUN";
const char *const CACHE = "ATTR_VALUE_CACHING_ASSOCIATION_CACHE_LUN";
const char *const VOLUME_ID = "00112233445566778899AABBCCDDEEFF";
const char *const RESCAN = "rescan";

// The LUN of logical drive n as its address names it and as the controller
// receives it.
std::string lunText(uint16_t n) {
    char text[40];
    std::snprintf(text, sizeof(text), "CISS:%02X%02X004000000000", n & 0xFF, n >> 8);
    return text;
}
Bytes lunBytes(uint16_t n) {
    return Bytes{uint8_t(n & 0xFF), uint8_t(n >> 8), 0, 0x40, 0, 0, 0, 0};
}

// One line per BMIC command the controller received.
std::string describe(const SimBmicCommand &command) {
    char text[64];
    switch (command.opcode) {
    case 0x50:
        std::snprintf(text, sizeof(text), "sense config %u", command.driveIndex);
        break;
    case 0x51:
        std::snprintf(text, sizeof(text), "set config %u", command.driveIndex);
        break;
    case 0xC0:
        if ((command.driveIndex & 0xFF) == 1)
            std::snprintf(text, sizeof(text), "uncache mode %u unit %u", command.parameter >> 16,
                          command.parameter & 0xFFFF);
        else
            std::snprintf(text, sizeof(text), "set cache config");
        break;
    case 0xC1:
        std::snprintf(text, sizeof(text), "sense cache config");
        break;
    case 0x64:
        std::snprintf(text, sizeof(text), "sense parameters");
        break;
    case 0x63:
        std::snprintf(text, sizeof(text), "set parameters");
        break;
    default:
        std::snprintf(text, sizeof(text), "opcode 0x%02X", command.opcode);
        break;
    }
    return text;
}

// Keeps one bus rescan setting for one test; then both flags are on again.
class BusScans {
public:
    explicit BusScans(BusRescanType type) { setBusRescanType(type); }
    ~BusScans() { setBusRescanType(BUS_RESCAN_ALL_ENABLED); }
};

// The fixture: the simulated controller, an array controller device on it
// and the arrays and logical drives a test hangs below. The controller
// answers every configuration read and write; rescans are noted in order
// with the BMIC commands.
class LogicalDriveDeleteTest : public ControllerTest {
protected:
    LogicalDriveDeleteTest()
        : root(makeRoot()), arrayController(newArrayController("K1", controllerAddress())) {
        root->AddDevice(arrayController);
    }

    void SetUp() override {
        ControllerTest::SetUp();
        allowUnansweredRequests("the volume reads of drives without an image get LOGICAL UNIT "
                                "NOT SUPPORTED, and the deletion steps over them");
        ctrl->setBmicReply(0x50, pattern(1024, 31));
        ctrl->acceptBmicWrite(0x51);
        ctrl->acceptBmicWrite(0xC0);
        Bytes cacheStatus(512, 0);
        putLe(cacheStatus, 16, 512, 4); // the structure's own length
        ctrl->setBmicReply(0xC1, cacheStatus);
        ctrl->acceptBmicWrite(0x63);
        ctrl->on(Interface::SysMod::CISS_REGISTER_NEW_DISKS, [this](Sim::SimCall &call) {
            rescans.push_back(ctrl->bmicCommands().size());
            call.handled = true;
            return 0;
        });
    }

    // A fresh simulated controller and a fresh tree, for the next row of a table.
    void restart() {
        ctrl = &kernel.emplaceDevice<Sim::SimArrayController>(CISS_NODE);
        rescans.clear();
        SetUp();
        root = makeRoot();
        arrayController = newArrayController("K1", controllerAddress());
        root->AddDevice(arrayController);
    }

    Common::shared_ptr<Schema::Array> addArray(uint16_t number, bool cache = false) {
        Common::shared_ptr<Schema::Array> array =
            makeArray(number, logicalMap({}), physicalMap({2u * number, 2u * number + 1}));
        if (cache)
            setText(*array, "ATTR_NAME_ARRAY_TYPE", "ATTR_VALUE_ARRAY_TYPE_CACHE");
        arrayController->AddDevice(array);
        return array;
    }

    // A logical drive with its data offset; association and its partner's
    // number when given.
    Common::shared_ptr<LogicalDrive> addDrive(const Common::shared_ptr<Schema::Array> &array,
                                              uint16_t number, uint64_t dataOffset,
                                              const char *association = nullptr,
                                              uint16_t partner = 0) {
        Common::shared_ptr<LogicalDrive> drive(
            new LogicalDrive(number, lunAddress(lunText(number), "LOGICAL_DRIVE")));
        setText(*drive, LD::ATTR_NAME_DATA_OFFSET, std::to_string(dataOffset));
        if (association != nullptr) {
            setText(*drive, LD::ATTR_NAME_CACHING_ASSOCIATION, association);
            setText(*drive,
                    std::string(association) == PRIMARY ? LD::ATTR_NAME_CACHE_LUN
                                                        : LD::ATTR_NAME_PRIMARY_LUN,
                    std::to_string(partner));
        }
        array->AddDevice(drive);
        return drive;
    }

    // The BMIC commands and the rescans in the order they came.
    std::vector<std::string> sequence() const {
        std::vector<std::string> out;
        const std::vector<SimBmicCommand> &commands = ctrl->bmicCommands();
        size_t rescan = 0;
        for (size_t i = 0; i <= commands.size(); ++i) {
            while (rescan < rescans.size() && rescans[rescan] == i) {
                out.push_back(RESCAN);
                ++rescan;
            }
            if (i < commands.size())
                out.push_back(describe(commands[i]));
        }
        return out;
    }

    // The number of volume reads sent to drive n.
    size_t volumeReadsOf(uint16_t n) const {
        size_t count = 0;
        for (const Sim::SimControllerCommand &command : ctrl->commandsFor(0x88))
            if (command.lun == lunBytes(n))
                ++count;
        return count;
    }

    Core::DevicePtr root;
    Common::shared_ptr<Schema::ArrayController> arrayController;
    std::vector<size_t> rescans; // BMIC commands received before each rescan
};

typedef std::vector<std::string> Lines;

} // namespace

// --- order and scope -------------------------------------------------------------------------

TEST_F(LogicalDriveDeleteTest, DataArrayWithoutDrivesSendsOnlyTheRescan) {
    Common::shared_ptr<Schema::Array> array = addArray(0);
    EXPECT_TRUE(LogicalDrive::deleteLogicalDrives(*array, true, false).isSuccess());
    EXPECT_EQ((Lines{RESCAN}), sequence());
}

TEST_F(LogicalDriveDeleteTest, ControllerWithoutCacheArrayDeletesAllDrivesLargestOffsetFirst) {
    Common::shared_ptr<Schema::Array> first = addArray(0);
    Common::shared_ptr<Schema::Array> second = addArray(1);
    addDrive(first, 0, 300);
    addDrive(first, 1, 100);
    addDrive(second, 2, 200);
    addDrive(second, 3, 5000000000ull);
    EXPECT_TRUE(LogicalDrive::deleteLogicalDrives(*arrayController, true, false).isSuccess());
    EXPECT_EQ((Lines{"sense config 3", "set config 3", "sense config 0", "set config 0",
                     "sense config 2", "set config 2", "sense config 1", "set config 1", RESCAN}),
              sequence());
    // The devices stay until the next discovery.
    EXPECT_EQ(4u, LogicalDrive::findLogicalDrives(arrayController).size());
}

TEST_F(LogicalDriveDeleteTest, ControllerWithCacheArrayHandsEachArrayOnWithARescanOfItsOwn) {
    Common::shared_ptr<Schema::Array> data = addArray(0);
    Common::shared_ptr<Schema::Array> cache = addArray(1, true);
    addDrive(data, 1, 100, PRIMARY, 5);
    addDrive(data, 2, 5000);
    addDrive(cache, 5, 50, CACHE, 1);
    EXPECT_TRUE(LogicalDrive::deleteLogicalDrives(*arrayController, false, false).isSuccess());
    EXPECT_EQ((Lines{// the cache array: its caching, its cache ratio, its drive
                     "uncache mode 3 unit 5", "sense cache config", "set cache config",
                     "sense config 5", "set config 5", RESCAN,
                     // the data array, without cache handling
                     "sense config 2", "set config 2", "sense config 1", "set config 1", RESCAN}),
              sequence());
}

TEST_F(LogicalDriveDeleteTest, CacheRatioIsResetOnlyForACacheArrayWithOneDrive) {
    Common::shared_ptr<Schema::Array> cache = addArray(1, true);
    addDrive(cache, 5, 50, CACHE, 1);
    addDrive(cache, 6, 70, CACHE, 2);
    EXPECT_TRUE(LogicalDrive::deleteLogicalDrives(*cache, true, false).isSuccess());
    EXPECT_EQ((Lines{"uncache mode 2 unit 6", "uncache mode 2 unit 5", "sense config 6",
                     "set config 6", "sense config 5", "set config 5", RESCAN}),
              sequence());
}

TEST_F(LogicalDriveDeleteTest, PrimaryVolumesGoFirstInTheOrderOfTheirCacheVolumes) {
    struct Row {
        const char *name;
        bool skipCacheHandling;
        uint16_t lastCacheVolumeOwner; // primary named by cache volume 10
        bool success;
        Lines expected;
    };
    const std::vector<Row> rows = {
        {"cache handling",
         false,
         2,
         true,
         {"uncache mode 2 unit 10", "sense config 10", "set config 10", "uncache mode 2 unit 11",
          "sense config 11", "set config 11", "sense config 2", "set config 2", "sense config 1",
          "set config 1", "sense config 3", "set config 3", RESCAN}},
        {"cache handling skipped: plain data offset order",
         true,
         2,
         true,
         {"sense config 3", "set config 3", "sense config 1", "set config 1", "sense config 2",
          "set config 2", RESCAN}},
        {"last cache volume of another array's primary: nothing sent", false, 7, false, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        restart();

        Common::shared_ptr<Schema::Array> data = addArray(0);
        Common::shared_ptr<Schema::Array> cache = addArray(1, true);
        addDrive(data, 1, 900, PRIMARY, 11);
        addDrive(data, 2, 800, PRIMARY, 10);
        addDrive(data, 3, 950);
        addDrive(cache, 10, 700, CACHE, row.lastCacheVolumeOwner);
        addDrive(cache, 11, 600, CACHE, 1);
        addDrive(cache, 12, 500, CACHE, 4);
        Core::OperationReturn result =
            LogicalDrive::deleteLogicalDrives(*data, true, row.skipCacheHandling);
        EXPECT_EQ(row.success, result.isSuccess());
        EXPECT_EQ(row.expected, sequence());
    }
}

TEST_F(LogicalDriveDeleteTest, PrimaryVolumesWithoutACountedCacheVolumeAreStillDeleted) {
    // Two primary volumes, but the cache array holds one cache volume only.
    Common::shared_ptr<Schema::Array> data = addArray(0);
    Common::shared_ptr<Schema::Array> cache = addArray(1, true);
    addDrive(data, 1, 900, PRIMARY, 11);
    addDrive(data, 2, 800, PRIMARY, 10);
    addDrive(cache, 10, 700, CACHE, 2);
    EXPECT_TRUE(LogicalDrive::deleteLogicalDrives(*data, true, false).isSuccess());
    EXPECT_EQ((Lines{"uncache mode 2 unit 10", "sense config 10", "set config 10",
                     "uncache mode 2 unit 11", "sense config 2", "set config 2", "sense config 1",
                     "set config 1", RESCAN}),
              sequence());
}

TEST_F(LogicalDriveDeleteTest, UnconfiguredDriveIsDeletedWithoutCacheRemovalOrPartitionChanges) {
    Common::shared_ptr<Schema::Array> data = addArray(0);
    Common::shared_ptr<LogicalDrive> unconfigured = addDrive(data, 1, 900, PRIMARY, 5);
    setText(*unconfigured, LD::ATTR_NAME_STATUS, LD::ATTR_VALUE_STATUS_NOT_CONFIGURED);
    addDrive(data, 2, 100);
    // Drive 2's volume has a boot sector and a GPT header.
    Bytes image = pattern(8 * 512, 4);
    image[510] = 0x55;
    image[511] = 0xAA;
    std::memcpy(&image[512], "EFI PART", 8);
    putLe(image, 512 + 32, 0, 8);
    ctrl->setVolumeImage(lunBytes(2), image);

    EXPECT_TRUE(LogicalDrive::deleteLogicalDrives(*arrayController, true, false).isSuccess());
    EXPECT_EQ((Lines{"sense config 1", "set config 1", "sense config 2", "set config 2", RESCAN}),
              sequence());
    EXPECT_EQ(0u, volumeReadsOf(1));
    Bytes expected = image;
    expected[510] = 0xDE;
    expected[511] = 0xAD;
    std::memcpy(&expected[512], "DEADDEAD", 8);
    EXPECT_EQ(expected, ctrl->volumeImage(lunBytes(2)));
}

TEST_F(LogicalDriveDeleteTest, BootVolumeEntriesNamingTheDeletedVolumeAreCleared) {
    struct Row {
        const char *name;
        bool primaryNamed;
        bool secondaryNamed;
        bool supported;
        Lines expected;
    };
    const Lines withWrite = {"sense parameters", "set parameters", "sense config 1", "set config 1",
                             RESCAN};
    const Lines readOnly = {"sense parameters", "sense config 1", "set config 1", RESCAN};
    const Lines none = {"sense config 1", "set config 1", RESCAN};
    const std::vector<Row> rows = {
        {"both entries", true, true, true, withWrite},
        {"secondary only", false, true, true, withWrite},
        {"neither", false, false, true, readOnly},
        {"boot volumes not supported", true, true, false, none},
    };
    const Bytes id = hexBytes("00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        restart();
        Bytes parameters = pattern(512, 17);
        if (row.primaryNamed)
            std::copy(id.begin(), id.end(), parameters.begin() + 156);
        if (row.secondaryNamed)
            std::copy(id.begin(), id.end(), parameters.begin() + 172);
        ctrl->setBmicReply(0x64, parameters);
        if (row.supported)
            setText(*arrayController, "ATTR_NAME_BOOT_VOLUME_SUPPORTED",
                    "ATTR_VALUE_BOOT_VOLUME_SUPPORTED_TRUE");
        Common::shared_ptr<Schema::Array> data = addArray(0);
        Common::shared_ptr<LogicalDrive> drive = addDrive(data, 1, 10);
        setText(*drive, LD::ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER, VOLUME_ID);

        EXPECT_TRUE(LogicalDrive::deleteLogicalDrives(*data, true, true).isSuccess());
        EXPECT_EQ(row.expected, sequence());
        std::vector<SimBmicCommand> sets = ctrl->bmicCommandsFor(0x63);
        if (sets.empty())
            continue;
        Bytes expected = parameters;
        std::fill(expected.begin() + 156, expected.begin() + 188, 0);
        if (!row.primaryNamed)
            std::copy(parameters.begin() + 156, parameters.begin() + 172, expected.begin() + 156);
        EXPECT_EQ(expected, sets[0].dataOut);
    }
}

// The deletion follows AllowBusScans alone: with discovery rescans disabled
// it still rescans.
TEST_F(LogicalDriveDeleteTest, RescanOnlyWhenBusScansAreAllowed) {
    const struct {
        const char *name;
        BusRescanType type;
        bool allowed;
        bool discoveryAllowed;
        Lines expected;
    } rows[] = {
        {"all disabled", BUS_RESCAN_ALL_DISABLED, false, false, {"sense config 1", "set config 1"}},
        {"discovery disabled",
         BUS_RESCAN_DISCOVERY_DISABLED,
         true,
         false,
         {"sense config 1", "set config 1", RESCAN}},
        {"all enabled",
         BUS_RESCAN_ALL_ENABLED,
         true,
         true,
         {"sense config 1", "set config 1", RESCAN}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        restart();
        Common::shared_ptr<Schema::Array> data = addArray(0);
        addDrive(data, 1, 10);
        BusScans setting(row.type);
        EXPECT_EQ(row.allowed, getAllowBusScans());
        EXPECT_EQ(row.discoveryAllowed, getAllowDiscoveryBusScans());
        EXPECT_TRUE(LogicalDrive::deleteLogicalDrives(*data, true, true).isSuccess());
        EXPECT_EQ(row.expected, sequence());
    }
}

TEST_F(LogicalDriveDeleteTest, BusScansAreAllowedAtStart) {
    EXPECT_TRUE(getAllowBusScans());
    EXPECT_TRUE(getAllowDiscoveryBusScans());
}

// --- failures --------------------------------------------------------------------------------

TEST_F(LogicalDriveDeleteTest, FailedDeletionStopsThePassButNotTheRescan) {
    Common::shared_ptr<Schema::Array> data = addArray(0);
    addDrive(data, 1, 300);
    addDrive(data, 2, 200);
    ctrl->queueBmicAnswer(0x51, SimBmicAnswer::checkCondition(5, 0x26, 2));
    Core::OperationReturn result = LogicalDrive::deleteLogicalDrives(*data, true, true);
    EXPECT_FALSE(result.isSuccess());
    EXPECT_EQ("5", result.getAttributeAsString(Result::ATTR_NAME_SCSI_SENSE_KEY));
    EXPECT_EQ("38", result.getAttributeAsString(Result::ATTR_NAME_SCSI_ASC));
    EXPECT_EQ((Lines{"sense config 1", "set config 1", RESCAN}), sequence());
}

TEST_F(LogicalDriveDeleteTest, FailedSideStepsMakeTheDeletionFailWithoutChangingItsCommands) {
    struct Row {
        const char *name;
        std::function<void(Sim::SimArrayController &)> fail;
        Lines expected;
    };
    const SimBmicAnswer refused = SimBmicAnswer::checkCondition(5, 0x26, 0);
    const Lines all = {
        "uncache mode 2 unit 10", "sense config 10", "set config 10", "sense parameters",
        "set parameters",         "sense config 1",  "set config 1",  RESCAN};
    const std::vector<Row> rows = {
        {"nothing fails", [](Sim::SimArrayController &) {}, all},
        {"caching removal", [&](Sim::SimArrayController &c) { c.queueBmicAnswer(0xC0, refused); },
         all},
        {"cache volume deletion",
         [&](Sim::SimArrayController &c) { c.queueBmicAnswer(0x51, refused); }, all},
        {"boot volume read",
         [&](Sim::SimArrayController &c) { c.queueBmicAnswer(0x64, refused); },
         {"uncache mode 2 unit 10", "sense config 10", "set config 10", "sense parameters",
          "sense config 1", "set config 1", RESCAN}},
        {"boot volume write", [&](Sim::SimArrayController &c) { c.queueBmicAnswer(0x63, refused); },
         all},
        {"partition table write",
         [](Sim::SimArrayController &c) {
             Sim::SimReportFault fault;
             fault.error = EIO;
             c.queueVolumeFault(0x8A, fault);
         },
         all},
    };
    const Bytes id = hexBytes("00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        restart();
        Bytes parameters(512, 0);
        std::copy(id.begin(), id.end(), parameters.begin() + 156);
        ctrl->setBmicReply(0x64, parameters);
        Bytes image = pattern(4 * 512, 4);
        image[510] = 0x55;
        image[511] = 0xAA;
        ctrl->setVolumeImage(lunBytes(1), image);
        row.fail(*ctrl);
        setText(*arrayController, "ATTR_NAME_BOOT_VOLUME_SUPPORTED",
                "ATTR_VALUE_BOOT_VOLUME_SUPPORTED_TRUE");
        Common::shared_ptr<Schema::Array> data = addArray(0);
        Common::shared_ptr<Schema::Array> cache = addArray(1, true);
        Common::shared_ptr<LogicalDrive> primary = addDrive(data, 1, 10, PRIMARY, 10);
        setText(*primary, LD::ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER, VOLUME_ID);
        addDrive(cache, 10, 20, CACHE, 1);

        Core::OperationReturn result = LogicalDrive::deleteLogicalDrives(*data, true, false);
        EXPECT_EQ(std::string(row.name) == "nothing fails", result.isSuccess());
        EXPECT_EQ(row.expected, sequence());
    }
}

TEST_F(LogicalDriveDeleteTest, FailedCacheRatioResetIsNotHiddenByTheDeletionThatFollows) {
    Common::shared_ptr<Schema::Array> cache = addArray(1, true);
    addDrive(cache, 5, 50, CACHE, 1);
    ctrl->queueBmicAnswer(0xC1, SimBmicAnswer::checkCondition(5, 0x26, 0));
    Core::OperationReturn result = LogicalDrive::deleteLogicalDrives(*cache, true, false);
    EXPECT_FALSE(result.isSuccess());
    EXPECT_EQ((Lines{"uncache mode 2 unit 5", "sense cache config", "sense config 5",
                     "set config 5", RESCAN}),
              sequence());
}

TEST_F(LogicalDriveDeleteTest, ControllerDeletionReportsFailuresOfItsArraysAndASecondCacheArray) {
    struct Row {
        const char *name;
        bool secondCacheArrayDrive;
        bool failDataArray;
        bool success;
    };
    const Row rows[] = {
        {"everything deleted", false, false, true},
        {"a data array's deletion failed", false, true, false},
        {"drives left on a second cache array", true, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        restart();
        Common::shared_ptr<Schema::Array> data = addArray(0);
        Common::shared_ptr<Schema::Array> firstCache = addArray(1, true);
        Common::shared_ptr<Schema::Array> secondCache = addArray(2, true);
        addDrive(data, 1, 10);
        addDrive(firstCache, 5, 10, CACHE, 8);
        addDrive(firstCache, 6, 20, CACHE, 9);
        if (row.secondCacheArrayDrive)
            addDrive(secondCache, 7, 10, CACHE, 3);
        if (row.failDataArray) // the third configuration write: the data array's
            for (int i = 0; i < 3; ++i)
                ctrl->queueBmicAnswer(0x51, i < 2 ? SimBmicAnswer::reply(Bytes())
                                                  : SimBmicAnswer::checkCondition(5, 0x26, 0));

        Core::OperationReturn result =
            LogicalDrive::deleteLogicalDrives(*arrayController, true, false);
        EXPECT_EQ(row.success, result.isSuccess());
        // Only the first cache array and the data array are handled.
        EXPECT_EQ((Lines{"uncache mode 2 unit 6", "uncache mode 2 unit 5", "sense config 6",
                         "set config 6", "sense config 5", "set config 5", RESCAN, "sense config 1",
                         "set config 1", RESCAN}),
                  sequence());
    }
}

// --- ordering -----------------------------------------------------------------------------------

TEST(SortDevicesByAttributeTest, AdjacentExchangesWithEqualValuesExchanged) {
    struct Row {
        const char *name;
        bool descending;
        bool wholeList; // false: all but the last entry
        std::string expected;
    };
    const Row rows[] = {
        {"descending", true, true, "d b a e c"},
        {"ascending", false, true, "c e a b d"},
        {"range without the last entry", true, false, "d a b c e"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // a and b equal, c without the attribute (0), d the largest; e last.
        const std::vector<std::pair<std::string, const char *>> devices = {
            {"a", "5"}, {"b", "5"}, {"c", nullptr}, {"d", "7"}, {"e", "1"}};
        Core::DeviceList list;
        for (const auto &device : devices) {
            Common::shared_ptr<LogicalDrive> drive(new LogicalDrive(0, ""));
            setText(*drive, "NAME", device.first);
            if (device.second != nullptr)
                setText(*drive, LD::ATTR_NAME_DATA_OFFSET, device.second);
            list.push_back(drive);
        }
        Core::DeviceList::iterator last = list.end();
        if (!row.wholeList)
            --last;
        sortDevicesByAttribute(list.begin(), last, LD::ATTR_NAME_DATA_OFFSET, row.descending);
        std::string order;
        for (Core::DeviceList::iterator it = list.begin(); it != list.end(); ++it)
            order += (order.empty() ? "" : " ") + (*it)->getAttributeAsString("NAME");
        EXPECT_EQ(row.expected, order);
    }
}
