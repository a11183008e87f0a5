/*
 * Runs the expander discovery on a controller and on storage enclosures, and checks which
 * expanders end up below each and with which attributes. The simulated controller holds the
 * physical device list and the identify replies, while makeController supplies a new controller
 * device for another round; list, replies and the record of identified numbers carry over. A visit
 * to the controller keeps the expanders that report no box. A visit to an enclosure goes by the
 * list in its bus parameters, or else by box index. The filter decides whether the operation is
 * available without sending a command.
 */
#include "discoverexpander.h"

#include "interfacekoralmod.h"
#include "schemaexpander.h"

#include "STORAGEMOD/operations/enclosuredevicetestsupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

using namespace EnclosureDeviceTest;
using Operations::DiscoverExpander;
namespace AC = Interface::StorageMod::ArrayController;
namespace ExpIds = Interface::StorageMod::Expander;
namespace DeviceIds = Interface::KORALMod::Device;
namespace ReturnStatus = Interface::KORALMod::OperationReturn;
namespace Unavailable = Interface::KORALMod::UnavailableOperationReason;

namespace {

class DiscoverExpanderTest : public EnclosureDeviceTest::Bench {
protected:
    std::map<unsigned, Schema::Expander *> expandersOf(Core::Device &parent) {
        return childrenOfClass<Schema::Expander>(parent);
    }
    DiscoverExpander operation;
};

// Fields not set here keep the defaults of Identify, which supply the port, box and WWID the first
// visit test expects. Box 255 means no box, so the controller takes such an expander; 5 matches an
// enclosure whose box index is "5".
Identify expanderIn(uint8_t box) {
    Identify identify;
    identify.productOffset = 52;
    // 16 characters, the full width of the product text, so a shorter read would show up in the
    // expected attributes.
    identify.product = "Zenta IntExp 12G";
    identify.boxIndex = box;
    return identify;
}

} // namespace

TEST_F(DiscoverExpanderTest, Identity) {
    EXPECT_EQ("OPERATION_DISCOVER_EXPANDERS", operation.name());
    EXPECT_EQ(Core::DeviceOperation::TYPE_DISCOVER, operation.type());
    EXPECT_EQ(7, operation.flags());
}

// The controller keeps the expanders in no box. Vendor, product and
// firmware revision are taken at their full widths.
TEST_F(DiscoverExpanderTest, ControllerTakesTheExpandersInNoBox) {
    ctrl->physical = {Sim::SimPhysicalLun::of(EXPANDER_CODE, 30),
                      Sim::SimPhysicalLun::of(EXPANDER_CODE, 31),
                      Sim::SimPhysicalLun::of(SEP_CODE, 20)};
    setIdentify(30, expanderIn(255).bytes());
    setIdentify(31, expanderIn(1).bytes());
    EXPECT_TRUE(operation.visit(*controllerDevice).isSuccess());
    // 31 is asked although it isn't kept, because its box is known only from the identify reply.
    // 20 has another device code and isn't asked at all.
    EXPECT_EQ((std::vector<unsigned>{30, 31}), identified());
    std::map<unsigned, Schema::Expander *> expanders = expandersOf(*controllerDevice);
    ASSERT_EQ((std::vector<unsigned>{30}), numbersOf(expanders));
    // The explicit length of 8 keeps the trailing NULs: "ZENTA" is 5 characters plus 3 NULs,
    // "2.10" is 4 plus 4. Without it std::string would stop at the first NUL and the comparison
    // would fail.
    const std::map<std::string, std::string> expected = {
        {DeviceIds::ATTR_NAME_TYPE, ExpIds::ATTR_VALUE_TYPE_EXPANDER},
        {ExpIds::ATTR_NAME_DEVICE_NUMBER, "30"},
        {ReturnStatus::ATTR_NAME_UNIQUE_ID, "AC:7,E:30"},
        {ExpIds::ATTR_NAME_VENDOR_ID, std::string("ZENTA\0\0\0", 8)},
        {ExpIds::ATTR_NAME_PRODUCT_ID, "Zenta IntExp 12G"},
        {ExpIds::ATTR_NAME_FIRMWARE_REVISION, std::string("2.10\0\0\0\0", 8)},
        {ExpIds::ATTR_NAME_PORT, "1E"},
        {ExpIds::ATTR_NAME_BOX, "3"},
        {ExpIds::ATTR_NAME_WWID, "5001438012ABCDEF"},
    };
    EXPECT_EQ(expected, SchemaTest::attributesOf(*expanders[30]));

    Schema::Expander *first = expanders[30];
    EXPECT_TRUE(operation.visit(*controllerDevice).isSuccess());
    expanders = expandersOf(*controllerDevice);
    ASSERT_EQ(1u, expanders.size());
    // The second visit must merge into the existing child, so the pointer stays the same and not
    // just the number.
    EXPECT_EQ(first, expanders[30]);
}

TEST_F(DiscoverExpanderTest, PortBoxAndActivePath) {
    struct Row {
        const char *name;
        bool longNames;
        bool multiPath;
        uint8_t activePath;
        // One bit per path, counted from bit 0: 0x02 marks path 1 as present, 0xFD marks the other
        // seven but not path 1.
        uint8_t present;
        const char *shortPort;
        const char *longPort; // of the active path (path 2 when that is not one)
        std::map<std::string, std::string> expected;
    };
    const char *PORT = ExpIds::ATTR_NAME_PORT;
    const char *PATH_PORT = ExpIds::ATTR_NAME_ACTIVE_PATH_PORT;
    const char *PATH_BOX = ExpIds::ATTR_NAME_ACTIVE_PATH_BOX;
    const std::vector<Row> rows = {
        {"short names", false, false, 1, 0x02, "2E", "CN1", {{PORT, "2E"}}},
        {"two blanks fall back", true, false, 1, 0, "2E", "  ", {{PORT, "2E"}}},
        {"unknown port", true, false, 1, 0, "2E", "??", {{PORT, ExpIds::ATTR_VALUE_PORT_UNKNOWN}}},
        {"active path, short name",
         false,
         true,
         1,
         0x02,
         "2E",
         "",
         {{PORT, "2E"}, {PATH_PORT, "P1"}, {PATH_BOX, "11"}}},
        {"active path, long name trimmed",
         true,
         true,
         1,
         0x02,
         "2E",
         " CN1 ",
         {{PORT, "CN1"}, {PATH_PORT, "CN1"}, {PATH_BOX, "11"}}},
        {"bit clear", true, true, 1, 0xFD, "2E", "CN1", {{PORT, "CN1"}}},
        {"no multiple paths", true, false, 1, 0xFF, "2E", "CN1", {{PORT, "CN1"}}},
        {"active path 9", true, true, 9, 0xFF, "2E", "CN1", {{PORT, "2E"}}},
        {"active path 200", true, true, 200, 0xFF, "2E", "CN1", {{PORT, "2E"}}},
    };
    // Set once for all rows, as the list belongs to the simulated controller and outlasts
    // makeController.
    ctrl->physical = {Sim::SimPhysicalLun::of(EXPANDER_CODE, 30)};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        makeController(128);
        setFlag(AC::ATTR_NAME_LONG_CONNECTOR_NAMES_SUPPORTED, row.longNames);
        setFlag(AC::ATTR_NAME_MULTI_PATH_SUPPORTED, row.multiPath);
        Identify identify =
            withPaths(expanderIn(255), row.activePath, row.present, row.shortPort, row.longPort);
        // A box of 0 yields no box attribute, which is why no row expects one although it is among
        // the names compared below.
        identify.boxOnPort = 0;
        setIdentify(30, identify.bytes());
        EXPECT_TRUE(operation.visit(*controllerDevice).isSuccess());
        std::map<unsigned, Schema::Expander *> expanders = expandersOf(*controllerDevice);
        ASSERT_EQ(1u, expanders.size());
        EXPECT_EQ(row.expected, attributesNamed(*expanders[30], {PORT, ExpIds::ATTR_NAME_BOX,
                                                                 PATH_PORT, PATH_BOX}));
    }
}

// Listed expanders are identified and attached whatever box they report,
// the others are not asked; without a list the box index decides.
TEST_F(DiscoverExpanderTest, EnclosureTakesItsListedOrItsBoxExpanders) {
    struct Row {
        const char *name;
        bool busFails;
        uint8_t count;
        std::vector<uint16_t> listed;
        std::vector<unsigned> identified;
        std::vector<unsigned> attached;
    };
    // The list holds 16 numbers, so index 16 is the first one outside it. With a count of 200, a
    // walk that trusted the count would also take 32.
    std::vector<uint16_t> hostile(17, 0);
    hostile[0] = 31;
    hostile[16] = 32; // past the list: in the next field of the reply
    // Listed expanders come out in the order of the physical list, so {32, 31} is asked as 31, 32.
    // A list naming just 99 attaches nothing: it doesn't fall back to the box index, though 30 and
    // 32 report box 5. The fallback applies when the count is 0 or the bus parameters fail; then
    // all three are asked and 31, in no box, is left out.
    const std::vector<Row> rows = {
        {"one listed", false, 1, {31}, {31}, {31}},
        {"two listed", false, 2, {32, 31}, {31, 32}, {31, 32}},
        {"listed but not shown", false, 1, {99}, {}, {}},
        {"none listed", false, 0, {31}, {30, 31, 32}, {30, 32}},
        {"bus parameters fail", true, 1, {31}, {30, 31, 32}, {30, 32}},
        {"count 200", false, 200, hostile, {31}, {31}},
    };
    ctrl->physical = {Sim::SimPhysicalLun::of(EXPANDER_CODE, 30),
                      Sim::SimPhysicalLun::of(EXPANDER_CODE, 31),
                      Sim::SimPhysicalLun::of(EXPANDER_CODE, 32)};
    setIdentify(30, expanderIn(5).bytes());
    setIdentify(31, expanderIn(255).bytes());
    setIdentify(32, expanderIn(5).bytes());
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The record of identified numbers grows across rows, so the size taken here marks where
        // this row's requests begin.
        const size_t before = identified().size();
        makeController(128);
        Common::shared_ptr<Schema::StorageEnclosure> enclosure = addEnclosure("5");
        // One answer is queued per row and used up by that row's visit. A failed answer still ends
        // in success, since the box index takes over.
        if (row.busFails)
            ctrl->queueBmicAnswer(BUS_PARAMETERS, Sim::SimBmicAnswer::failure(EIO));
        else
            ctrl->queueBmicAnswer(
                BUS_PARAMETERS, Sim::SimBmicAnswer::reply(busReply(0, {}, row.count, row.listed)));
        EXPECT_TRUE(operation.visit(*enclosure).isSuccess());
        std::vector<unsigned> asked = identified();
        EXPECT_EQ(row.identified, std::vector<unsigned>(asked.begin() + long(before), asked.end()));
        EXPECT_EQ(row.attached, numbersOf(expandersOf(*enclosure)));
        // The command carries the enclosure's box index, "5" as a number. The last one is checked
        // because earlier rows left theirs in the record.
        EXPECT_EQ(5u, ctrl->bmicCommandsFor(BUS_PARAMETERS).back().parameter);
    }
}

// The first expander that cannot be identified ends the walk with its
// status, listed or not.
TEST_F(DiscoverExpanderTest, AFailedIdentificationEndsTheWalk) {
    ctrl->physical = {Sim::SimPhysicalLun::of(EXPANDER_CODE, 30),
                      Sim::SimPhysicalLun::of(EXPANDER_CODE, 31),
                      Sim::SimPhysicalLun::of(EXPANDER_CODE, 32)};
    setIdentify(30, expanderIn(255).bytes());
    // 32 has a good reply so that its absence below shows the walk stopped at 31, not that 32
    // failed too.
    setIdentify(32, expanderIn(255).bytes()); // 31 gets no reply
    Core::OperationReturn result = operation.visit(*controllerDevice);
    EXPECT_FALSE(result.isSuccess());
    EXPECT_TRUE(result.hasAttribute(ReturnStatus::ATTR_NAME_SCSI_SENSE_KEY));
    // What was attached before the failure stays: 30 is not taken back.
    EXPECT_EQ((std::vector<unsigned>{30}), numbersOf(expandersOf(*controllerDevice)));

    makeController(128);
    Common::shared_ptr<Schema::StorageEnclosure> enclosure = addEnclosure("5");
    // 31 is listed ahead of 32 and also comes first in the physical list, so the failure arrives
    // before anything is attached.
    ctrl->queueBmicAnswer(BUS_PARAMETERS, Sim::SimBmicAnswer::reply(busReply(0, {}, 2, {31, 32})));
    result = operation.visit(*enclosure);
    EXPECT_FALSE(result.isSuccess());
    EXPECT_TRUE(expandersOf(*enclosure).empty());
    // The record spans both visits: 30 and 31 for the controller, then 31 for the enclosure. 30
    // isn't asked again because it isn't listed, and 32 isn't reached in either visit.
    EXPECT_EQ((std::vector<unsigned>{30, 31, 31}), identified());
    // Tells the bench that the requests without a reply are intended here.
    allowUnansweredRequests("expander 31 never answers its identification");
}

TEST_F(DiscoverExpanderTest, Filter) {
    struct Row {
        const char *name;
        const char *ofaStatus;
        int device; // 0 controller, 1 enclosure with box, 2 without, 3 adapter's without, 4
                    // adapter's with, 5 drive
        bool available;
        // nullptr where the operation is available; it is compared as an empty text below.
        const char *reason;
    };
    const char *OFA =
        Interface::StorageMod::UnavailableOperationReason::ATTR_VALUE_UNAVAILABLE_REASON_OFA_ACTIVE;
    const char *NA = Unavailable::ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE;
    const char *FLUSHING = AC::ATTR_VALUE_OFA_STATUS_FLUSHING;
    const std::vector<Row> rows = {
        {"controller", nullptr, 0, true, nullptr},
        {"enclosure with box index", nullptr, 1, true, nullptr},
        {"enclosure without box index", nullptr, 2, false, NA},
        {"adapter's enclosure without box index", nullptr, 3, false, NA},
        {"adapter's enclosure with box index", nullptr, 4, true, nullptr},
        {"other type", nullptr, 5, false, NA},
        {"controller during activation", FLUSHING, 0, false, OFA},
        // Only an available verdict goes on to the type test.
        {"enclosure without box during activation", FLUSHING, 2, false, OFA},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new controller per row keeps the activation status of one row from reaching the next.
        makeController(128);
        if (row.ofaStatus)
            SchemaTest::setText(*controllerDevice, AC::ATTR_NAME_OFA_STATUS, row.ofaStatus);
        // Made for each row, used or not, and declared outside the branches so that it still
        // exists when the enclosure below it is visited at the end of the row.
        SchemaTest::Rooted<SchemaTest::Owner> adapter =
            SchemaTest::ownerInTree("HBA:1", SchemaTest::HBA);
        Core::DevicePtr device;
        if (row.device == 0) {
            device = controllerDevice;
        } else if (row.device == 1 || row.device == 2) {
            // An empty box index counts as having none, which makes the enclosure not applicable.
            device = addEnclosure(row.device == 1 ? "4" : "");
        } else if (row.device == 3 || row.device == 4) {
            device = Core::DevicePtr(new Schema::StorageEnclosure(1, "SN", "K"));
            if (row.device == 4)
                SchemaTest::setText(
                    *device, Interface::StorageMod::StorageEnclosure::ATTR_NAME_BOX_INDEX, "1");
            adapter->AddDevice(device);
        } else {
            device = SchemaTest::attach(
                *controllerDevice,
                new SchemaTest::Part(
                    Interface::StorageMod::PhysicalDrive::ATTR_VALUE_TYPE_PHYSICAL_DRIVE, "D"));
        }
        Core::FilterReturn verdict = operation.pFilterImpl()->apply(device);
        EXPECT_EQ(row.available, verdict.available);
        // An available verdict must carry no reason, so the attribute has to read as empty text.
        EXPECT_EQ(row.reason ? row.reason : "",
                  verdict.getAttributeAsString(Unavailable::ATTR_NAME_UNAVAILABLE_REASON));
        // An adapter's enclosure that passes has no array controller to
        // send through.
        if (row.device == 4) {
            // The visit needs the concrete enclosure type, while the filter works on the general
            // device pointer.
            Schema::StorageEnclosure *enclosure =
                dynamic_cast<Schema::StorageEnclosure *>(device.get());
            ASSERT_NE(nullptr, enclosure);
            EXPECT_TRUE(operation.visit(*enclosure)
                            .hasAttributeValue(ReturnStatus::ATTR_NAME_STATUS,
                                               ReturnStatus::ATTR_VALUE_STATUS_FAILURE));
        }
    }
    // Checked once after all rows: neither the verdicts nor the failed visit below the adapter
    // sent a command to the controller.
    EXPECT_TRUE(ctrl->bmicCommands().empty());
}
