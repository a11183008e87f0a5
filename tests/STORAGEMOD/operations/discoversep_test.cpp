/*
 * Checks which enclosure processors the discovery operation attaches to a controller or an
 * enclosure, and which attributes they get. The simulated controller lists physical devices and
 * answers an identification per processor; the box index in that answer, or the processor list in
 * the bus parameters, decides who becomes the parent. Below a host bus adapter the enclosure
 * brings its own processor and no controller command is sent. The command log of ctrl outlives
 * makeController(), so tests that loop over rows compare against counts taken beforehand. The
 * filter test covers when the operation is offered.
 */
#include "discoversep.h"

#include "interfacekoralmod.h"
#include "schemahostbusadapter.h"
#include "schemasep.h"

#include "STORAGEMOD/operations/enclosuredevicetestsupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

using namespace EnclosureDeviceTest;
using Operations::DiscoverSEP;
namespace AC = Interface::StorageMod::ArrayController;
namespace SepIds = Interface::StorageMod::SEP;
namespace DeviceIds = Interface::KORALMod::Device;
namespace ReturnStatus = Interface::KORALMod::OperationReturn;
namespace Unavailable = Interface::KORALMod::UnavailableOperationReason;

namespace {

class DiscoverSEPTest : public EnclosureDeviceTest::Bench {
protected:
    // The two overloads choose the visit by static type: a controller looks for processors in no
    // box, an enclosure for its own.
    Core::OperationReturn perform(Schema::ArrayController &controller) {
        return operation.visit(controller);
    }
    Core::OperationReturn perform(Schema::StorageEnclosure &enclosure) {
        return operation.visit(enclosure);
    }
    // Keyed by device number, so tests can look a processor up by the number given in the physical
    // list, and numbersOf() yields the numbers in ascending order.
    std::map<unsigned, Schema::SEP *> sepsOf(Core::Device &parent) {
        return childrenOfClass<Schema::SEP>(parent);
    }
    DiscoverSEP operation;
};

// A processor in a box, and one in none.
Identify inBox(uint8_t box) {
    Identify identify;
    // The tests use 255 for a processor in no box; other values are compared with the box index of
    // an enclosure.
    identify.boxIndex = box;
    return identify;
}

} // namespace

TEST_F(DiscoverSEPTest, Identity) {
    EXPECT_EQ("OPERATION_DISCOVER_SEPS", operation.name());
    // The literal above pins the text of the name, and this line pins the interface constant to
    // the same text.
    EXPECT_STREQ(Interface::StorageMod::ArrayController::OPERATION_DISCOVER_SEPS,
                 operation.name().c_str());
    EXPECT_EQ(Core::DeviceOperation::TYPE_DISCOVER, operation.type());
    EXPECT_EQ(7, operation.flags());
}

// The controller keeps the processors in no box, with their attributes and
// ids; the one in a box is left to its enclosure.
TEST_F(DiscoverSEPTest, ControllerTakesTheProcessorsInNoBox) {
    // Four devices of three kinds are listed, but just the two with the processor code may be
    // identified. Number 21 is asked too, because its box is not known until it has answered.
    ctrl->physical = {Sim::SimPhysicalLun::of(SEP_CODE, 20), Sim::SimPhysicalLun::of(SEP_CODE, 21),
                      Sim::SimPhysicalLun::of(EXPANDER_CODE, 30), Sim::SimPhysicalLun::drive(1)};
    setIdentify(20, inBox(255).bytes());
    setIdentify(21, inBox(2).bytes());
    Core::OperationReturn result = perform(*controllerDevice);
    EXPECT_TRUE(result.isSuccess());
    EXPECT_EQ((std::vector<unsigned>{20, 21}), identified());
    std::map<unsigned, Schema::SEP *> seps = sepsOf(*controllerDevice);
    ASSERT_EQ((std::vector<unsigned>{20}), numbersOf(seps));
    // The box attribute is 3 although the box index is 255. The two are separate fields: the index
    // decides the parent, while the number of the box on the port is what gets published.
    const std::map<std::string, std::string> expected = {
        {DeviceIds::ATTR_NAME_TYPE, SepIds::ATTR_VALUE_TYPE_SEP},
        {SepIds::ATTR_NAME_DEVICE_NUMBER, "20"},
        {Interface::KORALMod::OperationReturn::ATTR_NAME_UNIQUE_ID, "AC:7,S:20"},
        {SepIds::ATTR_NAME_VENDOR_ID, "ZENTA"},
        {SepIds::ATTR_NAME_PRODUCT_ID, "Zenta SASExpCard"},
        {SepIds::ATTR_NAME_FIRMWARE_REVISION, "2.10"},
        {SepIds::ATTR_NAME_PORT, "1E"},
        {SepIds::ATTR_NAME_BOX, "3"},
        {SepIds::ATTR_NAME_WWID, "5001438012ABCDEF"},
        {SepIds::ATTR_NAME_MARKETING_NAME, "Zenta SAS Expander Card SEP"},
    };
    EXPECT_EQ(expected, SchemaTest::attributesOf(*seps[20]));
    EXPECT_EQ("AC:7,S:20", seps[20]->UniqueId());

    // A second pass keeps the same child.
    Schema::SEP *first = seps[20];
    EXPECT_TRUE(perform(*controllerDevice).isSuccess());
    seps = sepsOf(*controllerDevice);
    ASSERT_EQ(1u, seps.size());
    // The same pointer means that the second pass merged into the existing child and did not
    // replace it, so pointers held by others stay usable.
    EXPECT_EQ(first, seps[20]);
}

// Port, box and active path as the reply and the controller's flags give
// them, the hostile active path numbers among them.
TEST_F(DiscoverSEPTest, PortBoxAndActivePath) {
    struct Row {
        const char *name;
        bool longNames;
        bool multiPath;
        uint8_t activePath;
        // A bit mask with bit n for path n: 0x04 marks path 2, 0x80 marks path 7, and 0xFB marks
        // every path but 2.
        uint8_t present;
        const char *shortPort;
        const char *longPort; // of the active path (path 2 when that is not one)
        // In the rows below 3 is published, while 0 and 255 leave the box attribute out.
        uint8_t boxOnPort;
        // Lists exactly the attributes that must be present among the four; one that is missing
        // here must be missing on the device too.
        std::map<std::string, std::string> expected; // port, box and path attributes
    };
    const char *PORT = SepIds::ATTR_NAME_PORT;
    const char *BOX = SepIds::ATTR_NAME_BOX;
    const char *PATH_PORT = SepIds::ATTR_NAME_ACTIVE_PATH_PORT;
    const char *PATH_BOX = SepIds::ATTR_NAME_ACTIVE_PATH_BOX;
    const std::vector<Row> rows = {
        {"short names", false, false, 2, 0x04, "1E", "CN2 ", 3, {{PORT, "1E"}, {BOX, "3"}}},
        {"long name, trimmed", true, false, 2, 0, "1E", " CN2 ", 0, {{PORT, "CN2"}}},
        {"empty long name", true, false, 2, 0, "2I", "", 255, {{PORT, "2I"}}},
        {"blank long name", true, false, 2, 0, "2I", "        ", 0, {{PORT, "2I"}}},
        {"unknown long port",
         true,
         false,
         2,
         0,
         "1E",
         "??",
         0,
         {{PORT, SepIds::ATTR_VALUE_PORT_UNKNOWN}}},
        {"unknown short port",
         false,
         false,
         2,
         0,
         "??",
         "",
         0,
         {{PORT, SepIds::ATTR_VALUE_PORT_UNKNOWN}}},
        {"no port at all", false, false, 2, 0, "", "", 0, {}},
        {"active path, short names",
         false,
         true,
         2,
         0x04,
         "1E",
         "",
         3,
         {{PORT, "1E"}, {BOX, "3"}, {PATH_PORT, "P2"}, {PATH_BOX, "12"}}},
        {"active path, long name untrimmed",
         true,
         true,
         2,
         0x04,
         "1E",
         " CN2",
         0,
         {{PORT, "CN2"}, {PATH_PORT, " CN2"}, {PATH_BOX, "12"}}},
        {"active path bit clear", false, true, 2, 0xFB, "1E", "", 0, {{PORT, "1E"}}},
        {"paths not supported", false, false, 2, 0xFF, "1E", "", 0, {{PORT, "1E"}}},
        {"active path 7",
         false,
         true,
         7,
         0x80,
         "1E",
         "",
         0,
         {{PORT, "1E"}, {PATH_PORT, "P7"}, {PATH_BOX, "17"}}},
        // Numbers that name no path index nothing: the port falls back to the
        // short name and no active path is published.
        {"active path 8", true, true, 8, 0xFF, "1E", "CN2", 0, {{PORT, "1E"}}},
        {"active path 9", true, true, 9, 0xFF, "1E", "CN2", 0, {{PORT, "1E"}}},
        {"active path 200", true, true, 200, 0xFF, "1E", "CN2", 0, {{PORT, "1E"}}},
        {"active path 255", false, true, 255, 0xFF, "1E", "", 0, {{PORT, "1E"}}},
    };
    ctrl->physical = {Sim::SimPhysicalLun::of(SEP_CODE, 20)};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new controller device drops the child and the flags of the row before, while the
        // physical list set on ctrl stays in force.
        makeController(128);
        setFlag(AC::ATTR_NAME_LONG_CONNECTOR_NAMES_SUPPORTED, row.longNames);
        setFlag(AC::ATTR_NAME_MULTI_PATH_SUPPORTED, row.multiPath);
        // The identification is rebuilt for each row and replaces the earlier reply for number 20,
        // so the path data of one row cannot reach the next.
        Identify identify =
            withPaths(Identify(), row.activePath, row.present, row.shortPort, row.longPort);
        identify.boxOnPort = row.boxOnPort;
        setIdentify(20, identify.bytes());
        EXPECT_TRUE(perform(*controllerDevice).isSuccess());
        std::map<unsigned, Schema::SEP *> seps = sepsOf(*controllerDevice);
        ASSERT_EQ(1u, seps.size());
        EXPECT_EQ(row.expected, attributesNamed(*seps[20], {PORT, BOX, PATH_PORT, PATH_BOX}));
    }
}

// A box that lists its processors: exactly those are identified and
// attached, whatever box index they report; otherwise the box index decides.
TEST_F(DiscoverSEPTest, EnclosureTakesItsListedOrItsBoxProcessors) {
    struct Row {
        const char *name;
        bool busFails;
        // The number of processors the reply announces, which may differ from the length of the
        // list.
        uint8_t count;
        std::vector<uint16_t> listed;
        std::vector<unsigned> identified;
        std::vector<unsigned> attached;
    };
    // With a count of 1 the list {23, 21} yields 23 alone. One unusable entry discards the whole
    // list: {21, 99} does not attach 21 but falls back to the box index, which means identifying
    // the four processors and keeping 20 and 22 in box 4. In the two rows with large counts, 99 is
    // the seventeenth entry; reading it would force that fallback, so the result {21, 23} proves
    // that it is not used. The row with count 17 has 23 in the sixteenth place, so the list must
    // be read to its end.
    const std::vector<Row> rows = {
        {"two listed", false, 2, {21, 23}, {21, 23}, {21, 23}},
        {"listed in reverse", false, 2, {23, 21}, {21, 23}, {21, 23}},
        {"one listed", false, 1, {23, 21}, {23}, {23}},
        // A number the system does not show, or a zero: the box index decides.
        {"unknown number", false, 2, {21, 99}, {20, 21, 22, 23}, {20, 22}},
        {"zero listed", false, 2, {0, 21}, {20, 21, 22, 23}, {20, 22}},
        {"none listed", false, 0, {21}, {20, 21, 22, 23}, {20, 22}},
        {"bus parameters fail", true, 2, {21, 23}, {20, 21, 22, 23}, {20, 22}},
        // A count above the list reads the list only: 16 usable entries.
        {"count 200",
         false,
         200,
         {21, 23, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 99},
         {21, 23},
         {21, 23}},
        {"count 17",
         false,
         17,
         {21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 23, 99},
         {21, 23},
         {21, 23}},
    };
    ctrl->physical = {Sim::SimPhysicalLun::of(SEP_CODE, 20), Sim::SimPhysicalLun::of(SEP_CODE, 21),
                      Sim::SimPhysicalLun::of(SEP_CODE, 22), Sim::SimPhysicalLun::of(SEP_CODE, 23)};
    // Processors 21 and 23 report boxes other than 4. They can reach the enclosure through the
    // list alone, which keeps the two ways of selection apart in the results.
    setIdentify(20, inBox(4).bytes());
    setIdentify(21, inBox(255).bytes());
    setIdentify(22, inBox(4).bytes());
    setIdentify(23, inBox(6).bytes());
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The log on ctrl keeps growing over the rows. This count marks where the row's own
        // identifications begin and is used below to cut off the earlier ones.
        const size_t before = ctrl->bmicCommandsFor(EnclosureDeviceTest::IDENTIFY_DRIVE).size();
        const size_t busBefore = ctrl->bmicCommandsFor(BUS_PARAMETERS).size();
        makeController(128);
        Common::shared_ptr<Schema::StorageEnclosure> enclosure = addEnclosure("4");
        // The processor list of the reply has 16 places, so the entries up to there go into it.
        std::vector<uint16_t> seps(row.listed.begin(),
                                   row.listed.begin() + std::min<size_t>(row.listed.size(), 16));
        // Entries past the sixteenth lie in the expander list that follows.
        std::vector<uint16_t> after(
            row.listed.size() > 16 ? row.listed.begin() + 16 : row.listed.end(), row.listed.end());
        // The answer is queued and not standing, so it serves one request of this row and the next
        // row supplies its own.
        if (row.busFails)
            ctrl->queueBmicAnswer(BUS_PARAMETERS, Sim::SimBmicAnswer::failure(EIO));
        else
            ctrl->queueBmicAnswer(
                BUS_PARAMETERS,
                Sim::SimBmicAnswer::reply(busReply(row.count, seps, uint8_t(after.size()), after)));
        EXPECT_TRUE(perform(*enclosure).isSuccess());
        std::vector<unsigned> asked = identified();
        // Identification follows the order of the physical list and not that of the processor
        // list, which is why {23, 21} is still asked as 21, 23.
        EXPECT_EQ(row.identified, std::vector<unsigned>(asked.begin() + long(before), asked.end()));
        EXPECT_EQ(row.attached, numbersOf(sepsOf(*enclosure)));
        const std::vector<Sim::SimBmicCommand> bus = ctrl->bmicCommandsFor(BUS_PARAMETERS);
        // Must hold before back() is used: it shows that this visit asked for the bus parameters
        // and that the last entry is not left from an earlier row.
        ASSERT_LT(busBefore, bus.size());
        // The request carries the box index of the enclosure, the 4 given to addEnclosure().
        EXPECT_EQ(4u, bus.back().parameter);
        for (const auto &entry : sepsOf(*enclosure))
            EXPECT_EQ("AC:7,S:" + std::to_string(entry.first), entry.second->UniqueId());
    }
}

// On the box path the first processor that cannot be identified ends the
// walk with its status; on the listed path it is passed over.
TEST_F(DiscoverSEPTest, AFailedIdentification) {
    ctrl->physical = {Sim::SimPhysicalLun::of(SEP_CODE, 20), Sim::SimPhysicalLun::of(SEP_CODE, 21),
                      Sim::SimPhysicalLun::of(SEP_CODE, 22)};
    setIdentify(20, inBox(255).bytes());
    setIdentify(22, inBox(255).bytes()); // 21 gets no reply: CHECK CONDITION

    // The walk goes 20, 21 and ends there. Processor 22 would qualify, being in no box, but it is
    // not asked, and 20 stays attached although the operation reports failure.
    Core::OperationReturn result = perform(*controllerDevice);
    EXPECT_FALSE(result.isSuccess());
    // The sense key of the failed identification is carried into the result, so a caller can see
    // why the walk ended.
    EXPECT_TRUE(result.hasAttribute(ReturnStatus::ATTR_NAME_SCSI_SENSE_KEY));
    EXPECT_EQ((std::vector<unsigned>{20, 21}), identified());
    EXPECT_EQ((std::vector<unsigned>{20}), numbersOf(sepsOf(*controllerDevice)));

    makeController(128);
    Common::shared_ptr<Schema::StorageEnclosure> enclosure = addEnclosure("4");
    // The three processors are the same as before and report no box. Being listed is enough, so 20
    // and 22 are attached around the missing 21 and the result is a success.
    ctrl->queueBmicAnswer(BUS_PARAMETERS,
                          Sim::SimBmicAnswer::reply(busReply(3, {20, 21, 22}, 0, {})));
    result = perform(*enclosure);
    EXPECT_TRUE(result.isSuccess());
    EXPECT_EQ((std::vector<unsigned>{20, 22}), numbersOf(sepsOf(*enclosure)));
    allowUnansweredRequests("processor 21 never answers its identification");
}

// A drive and an expander are present, so the list is not empty; the operation has to tell the
// kinds apart without identifying them.
TEST_F(DiscoverSEPTest, NoProcessorsSendNothing) {
    ctrl->physical = {Sim::SimPhysicalLun::drive(1), Sim::SimPhysicalLun::of(EXPANDER_CODE, 30)};
    EXPECT_TRUE(perform(*controllerDevice).isSuccess());
    EXPECT_TRUE(identified().empty());
    EXPECT_TRUE(sepsOf(*controllerDevice).empty());
}

// Below a host bus adapter the enclosure's own processor is attached with
// its versions; nothing goes through a controller.
TEST_F(DiscoverSEPTest, EnclosureBelowAnAdapterAttachesItsOwnProcessor) {
    SchemaTest::Rooted<SchemaTest::Owner> adapter =
        SchemaTest::ownerInTree("HBA:1", SchemaTest::HBA);
    Common::shared_ptr<Schema::StorageEnclosure> enclosure(
        new Schema::StorageEnclosure(1, "SN", "K"));
    adapter->AddDevice(enclosure);
    // The enclosure has no processor yet. That counts as a success with nothing attached, not as
    // an error.
    EXPECT_TRUE(perform(*enclosure).isSuccess());
    EXPECT_TRUE(SchemaTest::childrenOf(*enclosure).empty());

    Common::shared_ptr<Schema::SEP> sep(new Schema::SEP(
        SchemaTest::storageAddress("/sys/a", "5", "CSMI:1"), 1, "500605B0000272BF"));
    SchemaTest::setText(*sep, SepIds::ATTR_NAME_PRODUCT_ID, "Zenta SASExpCard");
    // The shared pointer is the processor that the operation attaches; the child found below must
    // be this very object and not a copy.
    enclosure->m_sep = sep;
    // Taken after the product id is set and before the visit, so what the visit itself adds shows
    // up as a difference.
    const std::map<std::string, std::string> before = SchemaTest::attributesOf(*sep);
    EXPECT_TRUE(perform(*enclosure).isSuccess());
    ASSERT_EQ(1u, SchemaTest::childrenOf(*enclosure).size());
    EXPECT_EQ(sep.get(), SchemaTest::childrenOf(*enclosure)[0]);
    std::map<std::string, std::string> after = SchemaTest::attributesOf(*sep);
    // Attaching gives the processor its unique id, which the earlier snapshot does not have. It is
    // removed so that the rest can be compared as a whole.
    after.erase(Interface::KORALMod::OperationReturn::ATTR_NAME_UNIQUE_ID);
    EXPECT_EQ(before, after); // no identity, port or name from this visit
    EXPECT_TRUE(ctrl->bmicCommands().empty());
}

TEST_F(DiscoverSEPTest, EnclosureWithoutABmicOwnerFails) {
    SchemaTest::Rooted<SchemaTest::Owner> owner = SchemaTest::ownerInTree("AC:9");
    Common::shared_ptr<Schema::StorageEnclosure> enclosure(
        new Schema::StorageEnclosure(1, "SN", "K"));
    // The box index is set so that its absence cannot be the cause of the failure; what is left is
    // the owner, which offers no BMIC access.
    SchemaTest::setText(*enclosure, Interface::StorageMod::StorageEnclosure::ATTR_NAME_BOX_INDEX,
                        "1");
    owner->AddDevice(enclosure);
    Core::OperationReturn result = perform(*enclosure);
    EXPECT_TRUE(result.hasAttributeValue(ReturnStatus::ATTR_NAME_STATUS,
                                         ReturnStatus::ATTR_VALUE_STATUS_FAILURE));
    EXPECT_TRUE(ctrl->bmicCommands().empty());
}

TEST_F(DiscoverSEPTest, Filter) {
    struct Row {
        const char *name;
        const char *ofaStatus; // of the controller; null: absent
        int device; // 0 controller, 1 enclosure with box, 2 without, 3 adapter's, 4 drive
        bool available;
        const char *reason; // null: none
    };
    const char *OFA =
        Interface::StorageMod::UnavailableOperationReason::ATTR_VALUE_UNAVAILABLE_REASON_OFA_ACTIVE;
    const char *NA = Unavailable::ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE;
    const char *FLUSHING = AC::ATTR_VALUE_OFA_STATUS_FLUSHING;
    // An enclosure needs a box index unless it hangs below an adapter, and a device of another
    // type is not applicable. A pending activation already blocks this operation, whereas the port
    // and sensor discoveries stay available in that state.
    const std::vector<Row> rows = {
        {"controller", nullptr, 0, true, nullptr},
        {"enclosure with box index", nullptr, 1, true, nullptr},
        {"enclosure without box index", nullptr, 2, false, NA},
        {"adapter's enclosure without box index", nullptr, 3, true, nullptr},
        {"other type", nullptr, 4, false, NA},
        {"controller during activation", FLUSHING, 0, false, OFA},
        {"enclosure during activation", FLUSHING, 1, false, OFA},
        // The type test runs after the activation test and its reason wins.
        {"enclosure without box during activation", FLUSHING, 2, false, NA},
        {"pending activation blocks", AC::ATTR_VALUE_OFA_STATUS_INITIATE_PENDING, 0, false, OFA},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        makeController(128);
        if (row.ofaStatus)
            SchemaTest::setText(*controllerDevice, AC::ATTR_NAME_OFA_STATUS, row.ofaStatus);
        Core::DevicePtr device;
        // Created for every row, outside the switch, because a case label may not jump over an
        // initialised declaration. It also lives until the end of the iteration, so the enclosure
        // of case 3 still has its parent when the filter runs.
        SchemaTest::Rooted<SchemaTest::Owner> adapter =
            SchemaTest::ownerInTree("HBA:1", SchemaTest::HBA);
        switch (row.device) {
        case 0:
            device = controllerDevice;
            break;
        case 1:
            device = addEnclosure("4");
            break;
        case 2:
            // The empty text gives an enclosure without a box index, in contrast to the 4 in the
            // case before.
            device = addEnclosure("");
            break;
        case 3:
            device = Core::DevicePtr(new Schema::StorageEnclosure(1, "SN", "K"));
            adapter->AddDevice(device);
            break;
        default:
            device = SchemaTest::attach(
                *controllerDevice,
                new SchemaTest::Part(
                    Interface::StorageMod::PhysicalDrive::ATTR_VALUE_TYPE_PHYSICAL_DRIVE, "D"));
        }
        Core::FilterReturn verdict = operation.pFilterImpl()->apply(device);
        EXPECT_EQ(row.available, verdict.available);
        // An available operation must carry no reason, which reads back as an empty string.
        EXPECT_EQ(row.reason ? row.reason : "",
                  verdict.getAttributeAsString(Unavailable::ATTR_NAME_UNAVAILABLE_REASON));
    }
}
