/*
 * Checks what reading a physical drive publishes about its identity and its place: unique
 * identifiers, connectors, port, box and bay, and the list of paths. The tests share one flow:
 * prepare the controller's attributes and ports, fill a drive record at given offsets, call
 * read(), then compare the drive's attributes through text() and has(). Most cases are tables
 * whose rows start from freshController, so each row sets up its own controller state again.
 * Failed identify commands and missing controller flags are covered too, where the drive must keep
 * its old values or publish nothing.
 */
#include "STORAGEMOD/operations/readphysicaldrivetestsupport.h"

#include "discoverarray.h"
#include "drivelocationhint.h"
#include "portattributes.h"
#include "schemaport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using PhysicalDriveTest::DriveRecord;
using PhysicalDriveTest::healthyDrive;
using Sim::Bytes;
namespace AC = Interface::StorageMod::ArrayController;
namespace PD = Interface::StorageMod::PhysicalDrive;
namespace PT = Interface::StorageMod::Port;

using Rec = Operations::ReadPhysicalDriveInfo;

class PhysicalDriveConnectorsTest : public PhysicalDriveTest::ReadBench {
protected:
    // A port below the controller with its connection number and texts (null:
    // absent).
    void addPort(unsigned connection, const char *mode, const char *pending = nullptr,
                 bool boot = false) {
        // The new port is handed straight to attach, and the shared pointer that comes back is
        // used for setting the texts below.
        Common::shared_ptr<Schema::Port> port =
            SchemaTest::attach(*controllerDevice, new Schema::Port("port", uint16_t(connection)));
        SchemaTest::setText(*port, PT::ATTR_NAME_PORT_CONNECTION_NUMBER,
                            std::to_string(connection));
        // A null mode leaves the attribute out altogether, which is a case of its own: the
        // connector table expects a port without a mode to count as a mismatch.
        if (mode != nullptr)
            SchemaTest::setText(*port, PT::ATTR_NAME_PORT_MODE, mode);
        if (pending != nullptr)
            SchemaTest::setText(*port, PT::ATTR_NAME_PENDING_PORT_MODE, pending);
        if (boot)
            SchemaTest::setText(*port, PT::ATTR_NAME_PORT_IS_BOOT_CONNECTOR,
                                PT::ATTR_VALUE_PORT_IS_BOOT_CONNECTOR_TRUE);
    }
    // The connector attributes depend on this flag; without it the read publishes neither the port
    // mode nor the PHY numbers.
    void mixedController() {
        setController(AC::ATTR_NAME_HBA_MIXED_MODE_SUPPORTED,
                      AC::ATTR_VALUE_HBA_MIXED_MODE_SUPPORTED_TRUE);
    }
};

TEST_F(PhysicalDriveConnectorsTest, UniqueIdentifiers) {
    struct Row {
        const char *label;
        Bytes id;
        const char *shortId; // "" : absent
        const char *longId;
    };
    // The short identifier is the first eight bytes in uppercase hex, the long one all sixteen: 50
    // 00 C5 01 becomes "5000C501" and so on. A zero first half suppresses only the short form,
    // while sixteen zero bytes suppress both.
    const Row rows[] = {
        {"all zero", Bytes(16, 0), "", ""},
        {"first half zero", Bytes({0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 0xAB}), "",
         "000000000000000001020304050607AB"},
        {"both halves", Bytes({0x50, 0, 0xC5, 1, 2, 3, 4, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}),
         "5000C501020304FF", "5000C501020304FF0000000000000000"},
    };
    for (const Row &row : rows) {
        freshController(row.label);
        DriveRecord record = healthyDrive();
        // Built from a byte range because the identifiers contain zero bytes, at which a
        // construction from a C string would stop.
        record.setText(Rec::RECORD_DEVICE_UNIQUE_ID, std::string(row.id.begin(), row.id.end()));
        read(record);
        EXPECT_EQ(row.shortId, text(PD::ATTR_NAME_DRIVE_UNIQUE_ID)) << row.label;
        // An absent attribute also compares equal to "" through text(), so has() is needed to show
        // that it was not published as an empty text.
        EXPECT_EQ(std::string(row.shortId).empty(), !has(PD::ATTR_NAME_DRIVE_UNIQUE_ID))
            << row.label;
        EXPECT_EQ(row.longId, text(PD::ATTR_NAME_DRIVE_UNIQUE_ID_LONG)) << row.label;
    }
}

TEST_F(PhysicalDriveConnectorsTest, ConnectorBlockAgainstThePorts) {
    struct Row {
        const char *label;
        uint8_t mode;
        // One connection number for each of the four PHYs, matched against the ports' connection
        // numbers; 0xFF means not connected.
        Bytes slots;
        const char *portMode;
        const char *match;
        const char *driveType; // "earlier": unchanged
        const char *onBoot;
        const char *dual;
    };
    // In the second row the record says HBA: port 1 agrees, but port 2 has no mode, so the match
    // is false. The drive type follows port 1, since HBA outranks pending HBA. Mode 5 is unknown
    // and is not compared, so the same port 2 leaves the match true. Dual domain follows the
    // connected slots, not the ports found: slots 3 and 9 give true although connection 9 has no
    // port.
    const Row rows[] = {
        {"no slot connected", 1, Bytes({0xFF, 0xFF, 0xFF, 0xFF}), PD::ATTR_VALUE_PORT_MODE_HBA,
         PD::ATTR_VALUE_DRIVE_PORTS_MATCH_TRUE, "earlier",
         PD::ATTR_VALUE_DRIVE_ON_BOOT_CONNECTOR_FALSE,
         PD::ATTR_VALUE_DRIVE_CONNECTOR_DUAL_DOMAIN_FALSE},
        // Port 1 in HBA mode, port 2 pending HBA without a mode of its own.
        {"hba wins over pending, missing mode differs", 1, Bytes({1, 2, 0xFF, 0xFF}),
         PD::ATTR_VALUE_PORT_MODE_HBA, PD::ATTR_VALUE_DRIVE_PORTS_MATCH_FALSE,
         PD::ATTR_VALUE_DRIVE_TYPE_HBA_MODE, PD::ATTR_VALUE_DRIVE_ON_BOOT_CONNECTOR_FALSE,
         PD::ATTR_VALUE_DRIVE_CONNECTOR_DUAL_DOMAIN_TRUE},
        {"unknown mode never compares", 5, Bytes({2, 0xFF, 0xFF, 0xFF}),
         PD::ATTR_VALUE_PORT_MODE_UNKNOWN, PD::ATTR_VALUE_DRIVE_PORTS_MATCH_TRUE,
         PD::ATTR_VALUE_DRIVE_TYPE_HBA_MODE_PENDING, PD::ATTR_VALUE_DRIVE_ON_BOOT_CONNECTOR_FALSE,
         PD::ATTR_VALUE_DRIVE_CONNECTOR_DUAL_DOMAIN_FALSE},
        // Port 3 is the boot connector in RAID mode; connection 9 has no port.
        {"boot connector, port not found", 0, Bytes({3, 9, 0xFF, 0xFF}),
         PD::ATTR_VALUE_PORT_MODE_ZENTAARRAY, PD::ATTR_VALUE_DRIVE_PORTS_MATCH_TRUE, "earlier",
         PD::ATTR_VALUE_DRIVE_ON_BOOT_CONNECTOR_TRUE,
         PD::ATTR_VALUE_DRIVE_CONNECTOR_DUAL_DOMAIN_TRUE},
    };
    for (const Row &row : rows) {
        freshController(row.label);
        mixedController();
        // All rows get the same three ports; the slots of a row decide which of them count.
        addPort(1, PT::ATTR_VALUE_PORT_MODE_HBA);
        addPort(2, nullptr, PT::ATTR_VALUE_PENDING_PORT_MODE_HBA);
        addPort(3, PT::ATTR_VALUE_PORT_MODE_ZENTAARRAY, nullptr, true);
        // A marker that must survive when no connected port is in HBA mode or pending HBA, as in
        // the first and last rows.
        SchemaTest::setText(*driveDevice, PD::ATTR_NAME_DRIVE_TYPE, "earlier");
        DriveRecord record = healthyDrive();
        record.connectorMode = row.mode;
        record.setText(Rec::RECORD_CONNECTOR_INFO, std::string(row.slots.begin(), row.slots.end()));
        read(record);
        EXPECT_EQ(row.portMode, text(PD::ATTR_NAME_PORT_MODE)) << row.label;
        const char *const phys[] = {
            PD::ATTR_NAME_DRIVE_CONNECTOR_PHY0, PD::ATTR_NAME_DRIVE_CONNECTOR_PHY1,
            PD::ATTR_NAME_DRIVE_CONNECTOR_PHY2, PD::ATTR_NAME_DRIVE_CONNECTOR_PHY3};
        // Unconnected slots are published as well, with their raw number: 0xFF reads "255".
        for (size_t slot = 0; slot < 4; ++slot)
            EXPECT_EQ(std::to_string(row.slots[slot]), text(phys[slot])) << row.label << slot;
        EXPECT_EQ(row.match, text(PD::ATTR_NAME_DRIVE_PORTS_MATCH)) << row.label;
        EXPECT_EQ(row.driveType, text(PD::ATTR_NAME_DRIVE_TYPE)) << row.label;
        EXPECT_EQ(row.onBoot, text(PD::ATTR_NAME_DRIVE_ON_BOOT_CONNECTOR)) << row.label;
        EXPECT_EQ(row.dual, text(PD::ATTR_NAME_DRIVE_CONNECTOR_DUAL_DOMAIN)) << row.label;
    }
}

TEST_F(PhysicalDriveConnectorsTest, ConnectorBlockNeedsMixedModeAndAFilledRecord) {
    addPort(0, PT::ATTR_VALUE_PORT_MODE_HBA);
    SchemaTest::setText(*driveDevice, PD::ATTR_NAME_DRIVE_TYPE, "earlier");
    // The record is filled and a port exists, so only the missing mixed mode flag can keep the
    // connector block away.
    read(healthyDrive());
    EXPECT_FALSE(has(PD::ATTR_NAME_PORT_MODE));
    EXPECT_FALSE(has(PD::ATTR_NAME_DRIVE_CONNECTOR_PHY0));

    // A failed identify leaves zeros: connection 0 is a real port, and the
    // zero record must not claim it.
    mixedController();
    // Queued before read(), so that the identify it sends ends in a check condition.
    ctrl->queueBmicAnswer(0x15, Sim::SimBmicAnswer::checkCondition(5, 0x24, 0));
    read(DriveRecord());
    EXPECT_FALSE(has(PD::ATTR_NAME_DRIVE_CONNECTOR_PHY0));
    // Unlike the PHY numbers, the dual domain attribute is still published after a failed
    // identify, as false.
    EXPECT_EQ(PD::ATTR_VALUE_DRIVE_CONNECTOR_DUAL_DOMAIN_FALSE,
              text(PD::ATTR_NAME_DRIVE_CONNECTOR_DUAL_DOMAIN));
    // Only the wrong claim is ruled out; the test leaves open which other drive type is published.
    EXPECT_NE(PD::ATTR_VALUE_DRIVE_TYPE_HBA_MODE, text(PD::ATTR_NAME_DRIVE_TYPE));
}

TEST_F(PhysicalDriveConnectorsTest, PortBoxAndBay) {
    struct Row {
        const char *label;
        const char *support; // controller flag that is true, or null
        uint8_t activePath;
        std::string longName; // at the active path's long name, or the box form
        std::string shortPort;
        uint8_t box, bay;
        const char *port; // "" : absent
        std::string boxText, bayText;
    };
    const Row rows[] = {
        {"long box name trimmed", AC::ATTR_NAME_LONG_BOX_CONNECTOR_NAME_SUPPORTED, 0, " CN1 \0\0\0",
         "1I", 1, 3, "CN1", "1", "3"},
        {"long box name of eight characters", AC::ATTR_NAME_LONG_BOX_CONNECTOR_NAME_SUPPORTED, 0,
         "ABCDEFGH", "1I", 0, 0, "ABCDEFGH", "0", "0"},
        {"blank long box name falls back", AC::ATTR_NAME_LONG_BOX_CONNECTOR_NAME_SUPPORTED, 0,
         "        ", "2E", 2, 5, "2E", "2", "5"},
        {"long connector name of path 1", AC::ATTR_NAME_LONG_CONNECTOR_NAMES_SUPPORTED, 1, "PORT-B",
         "1I", 1, 1, "PORT-B", "1", "1"},
        {"active path 9 lies past the names", AC::ATTR_NAME_LONG_CONNECTOR_NAMES_SUPPORTED, 9,
         "PORT-X", "3I", 1, 1, "3I", "1", "1"},
        {"unknown port, box and bay", nullptr, 0, "", "??", 0xFF, 0xFF, PD::ATTR_VALUE_PORT_UNKNOWN,
         PD::ATTR_VALUE_BOX_UNKNOWN, PD::ATTR_VALUE_BAY_UNKNOWN},
    };
    for (const Row &row : rows) {
        freshController(row.label);
        // Derives the value text from the attribute name: the first ten characters, "ATTR_NAME_",
        // give way to "ATTR_VALUE_", and "_TRUE" is appended. A flag whose texts do not follow
        // this pattern cannot be used in the table.
        if (row.support != nullptr)
            SchemaTest::setText(*controllerDevice, row.support,
                                std::string(row.support).replace(0, 10, "ATTR_VALUE_") + "_TRUE");
        DriveRecord record = healthyDrive();
        record.set(Rec::RECORD_ACTIVE_PATH, row.activePath, 1)
            .setText(Rec::RECORD_PHYSICAL_PORT, row.shortPort)
            .set(Rec::RECORD_PHYSICAL_BOX, row.box, 1)
            .set(Rec::RECORD_PHYSICAL_BAY, row.bay, 1);
        // Compares pointers, not text, which works because the rows hold the constant itself. In
        // the other branch each name takes eight bytes: path 1 is written at offset 8, path 9 at
        // offset 72, beyond the 64 bytes of names that the read may use.
        if (row.support == AC::ATTR_NAME_LONG_BOX_CONNECTOR_NAME_SUPPORTED)
            record.setText(Rec::RECORD_LONG_BOX_CONNECTOR_NAME, row.longName);
        else
            // For path 9 that is past the eight names, where the identifier lies.
            record.setText(Rec::RECORD_LONG_CONNECTOR_NAME + 8 * row.activePath, row.longName);
        read(record);
        EXPECT_EQ(row.port, text(PD::ATTR_NAME_PORT)) << row.label;
        EXPECT_EQ(row.boxText, text(PD::ATTR_NAME_BOX)) << row.label;
        EXPECT_EQ(row.bayText, text(PD::ATTR_NAME_BAY)) << row.label;
    }
}

TEST_F(PhysicalDriveConnectorsTest, FailedIdentifyPublishesNoPlace) {
    // The drive must keep the place it had before. Taking the zero record at its word would
    // replace box and bay by "0", which is a valid number in the table above.
    for (const char *name : {PD::ATTR_NAME_PORT, PD::ATTR_NAME_BOX, PD::ATTR_NAME_BAY})
        SchemaTest::setText(*driveDevice, name, "earlier");
    ctrl->queueBmicAnswer(0x15, Sim::SimBmicAnswer::checkCondition(5, 0x24, 0));
    read(DriveRecord());
    for (const char *name : {PD::ATTR_NAME_PORT, PD::ATTR_NAME_BOX, PD::ATTR_NAME_BAY})
        EXPECT_EQ("earlier", text(name)) << name;
}

// --- multi-path list ------------------------------------------------------------

struct PathSeen {
    // pathsOf fills these by position, and since all are strings a changed order would still
    // compile; keep both in step.
    std::string port, box, bay, status, active;
};

// Turns the published path list into plain texts, in list order. Wrong types are reported with
// ADD_FAILURE, because the fatal ASSERT macros need a function that returns void.
std::vector<PathSeen> pathsOf(const Core::Device &drive) {
    std::vector<PathSeen> seen;
    // A missing list is no failure here; the caller expects it for fewer than two paths.
    if (!drive.hasAttribute(PD::ATTR_NAME_MULTI_DOMAIN_PATHS))
        return seen;
    // The list pointer below is obtained from this value, so the value stays in a named local
    // until the loop is done.
    const Core::AttributeValue value = drive.getAttribute(PD::ATTR_NAME_MULTI_DOMAIN_PATHS);
    const Core::AttributeValueList *list = value.get<Core::AttributeValueList>();
    if (list == nullptr) {
        ADD_FAILURE() << "not a list";
        return seen;
    }
    for (Core::AttributeValueList::const_iterator it = list->begin(); it != list->end(); ++it) {
        const Core::AttributeMap *entry = it->get<Core::AttributeMap>();
        if (entry == nullptr) {
            ADD_FAILURE() << "not a map";
            continue;
        }
        // The entry is reached through a pointer to const, so the lookups with operator[] work on
        // a local copy that may be modified.
        Core::AttributeMap map = *entry;
        seen.push_back({map[PD::ATTR_NAME_PORT].text(), map[PD::ATTR_NAME_BOX].text(),
                        map[PD::ATTR_NAME_BAY].text(),
                        map[PD::ATTR_NAME_MULTI_DOMAIN_STATUS].text(),
                        map[PD::ATTR_NAME_IS_PATH_ACTIVE].text()});
    }
    return seen;
}

TEST_F(PhysicalDriveConnectorsTest, MultiPathMaps) {
    struct Row {
        const char *label;
        uint8_t present, failed, active;
        std::vector<std::string> order; // "port/status/active" per listed path
        const char *total;
        std::vector<std::string> shortPaths; // PATH_0 .. PATH_3, "" : absent
    };
    // Bit n of a map stands for path n. In the first row path 0 is present and path 1 failed: both
    // count in the total and appear in the list, path 1 first, but only the present path gets a
    // short form. That form is port:box:bay, so 0x04 alone gives path 2 as "C2:12:7". 0x30 selects
    // paths 4 and 5, for which no short attribute exists.
    const Row rows[] = {
        {"present 0, failed 1, active 1",
         0x01,
         0x02,
         1,
         {"B1/F/T", "A0/O/F"},
         "2",
         {"A0:10:7", "", "", ""}},
        {"one present path publishes no list", 0x04, 0x00, 2, {}, "1", {"", "", "C2:12:7", ""}},
        {"active 9 marks none",
         0x03,
         0x00,
         9,
         {"A0/O/F", "B1/O/F"},
         "2",
         {"A0:10:7", "B1:11:7", "", ""}},
        {"paths past four get no short form",
         0x30,
         0x00,
         4,
         {"E4/O/T", "F5/O/F"},
         "2",
         {"", "", "", ""}},
        {"no path", 0x00, 0x00, 0, {}, "0", {"", "", "", ""}},
    };
    const char *const shortNames[] = {
        PD::ATTR_NAME_MULTI_DOMAIN_PATH_0, PD::ATTR_NAME_MULTI_DOMAIN_PATH_1,
        PD::ATTR_NAME_MULTI_DOMAIN_PATH_2, PD::ATTR_NAME_MULTI_DOMAIN_PATH_3};
    for (const Row &row : rows) {
        freshController(row.label);
        // Without this flag none of the path list or its total is published, as the last test
        // shows.
        setController(AC::ATTR_NAME_MULTI_PATH_SUPPORTED, AC::ATTR_VALUE_MULTI_PATH_SUPPORTED_TRUE);
        DriveRecord record = healthyDrive();
        // The port text holds two characters per path, a letter and the path's own index. Box
        // numbers are 10 plus the index, and all paths share bay 7, so any mix-up between paths
        // shows in the texts.
        record.set(Rec::RECORD_PATH_PRESENT_MAP, row.present, 1)
            .set(Rec::RECORD_PATH_FAILURE_MAP, row.failed, 1)
            .set(Rec::RECORD_ACTIVE_PATH, row.active, 1)
            .set(Rec::RECORD_PHYSICAL_BAY, 7, 1)
            .setText(Rec::RECORD_MULTI_PATH_PORT, "A0B1C2D3E4F5G6H7");
        for (size_t path = 0; path < 8; ++path)
            record.set(Rec::RECORD_MULTI_PATH_BOX + path, 10 + path, 1);
        read(record);
        std::vector<std::string> order;
        for (const PathSeen &path : pathsOf(*driveDevice)) {
            EXPECT_EQ("7", path.bay) << row.label;
            // Recovers the index from the port's digit and checks that the box belongs to the same
            // path: "B1" must come with box 11.
            EXPECT_EQ(std::to_string(10 + (path.port[1] - '0')), path.box) << row.label;
            // Condenses an entry to the form used in the table; a status other than OK becomes F,
            // and anything but active becomes F in the last place.
            order.push_back(path.port + "/" +
                            (path.status == PD::ATTR_VALUE_MULTI_DOMAIN_STATUS_OK ? "O" : "F") +
                            "/" + (path.active == PD::ATTR_VALUE_IS_PATH_ACTIVE_TRUE ? "T" : "F"));
        }
        EXPECT_EQ(row.order, order) << row.label;
        // A list needs at least two paths; a single one is told only by the total and its short
        // form.
        EXPECT_EQ(row.order.size() >= 2, has(PD::ATTR_NAME_MULTI_DOMAIN_PATHS)) << row.label;
        // The active path number is published as it stands in the record, even 9, which marks no
        // entry of the list as active.
        EXPECT_EQ(std::to_string(row.active), text(PD::ATTR_NAME_MULTI_DOMAIN_PATH_ACTIVE_PATH))
            << row.label;
        EXPECT_EQ(row.total, text(PD::ATTR_NAME_MULTI_DOMAIN_PATH_TOTAL_PATHS)) << row.label;
        for (size_t n = 0; n < 4; ++n)
            EXPECT_EQ(row.shortPaths[n], text(shortNames[n])) << row.label << " path " << n;
    }
}

TEST_F(PhysicalDriveConnectorsTest, MultiPathNeedsTheControllerSupport) {
    DriveRecord record = healthyDrive();
    // Two present paths would give a list and a total of 2 on a supporting controller, as the row
    // with active path 9 shows, so their absence is due to the controller flag alone.
    record.set(Rec::RECORD_PATH_PRESENT_MAP, 0x03, 1);
    read(record);
    EXPECT_FALSE(has(PD::ATTR_NAME_MULTI_DOMAIN_PATHS));
    EXPECT_FALSE(has(PD::ATTR_NAME_MULTI_DOMAIN_PATH_TOTAL_PATHS));
}

} // namespace
