/*
 * Runs the enclosure discovery operation against simulated hardware and checks the enclosure
 * devices it hangs below an array controller or a CSMI host bus adapter. Each test programs the
 * simulated replies, calls visit on the parent device, then reads the parent's children and the
 * log of commands the simulator received. For an array controller the data comes from an identify
 * reply and one bus parameters reply per box index; for an adapter it comes from a walk over SAS
 * expanders and INQUIRYs to their enclosure processors. The device tree outlives a pass, so a
 * second visit shows which enclosures are kept, updated, merged or removed.
 */
#include "discoverstorageenclosure.h"

#include "discoverhostbusadapter.h"
#include "readstorageenclosureinfo.h"
#include "schemaarraycontroller.h"
#include "schemahostbusadapter.h"
#include "schemamodroot.h"
#include "schemasep.h"
#include "schemastorageenclosure.h"

#include "COMMANDMOD/bmictestsupport.h"
#include "STORAGEMOD/operations/nonraiddrivetestsupport.h"
#include "STORAGEMOD/schema/schematestsupport.h"
#include "sim/sim_bmicreplies.h"
#include "sim/sim_csmihba.h"
#include "simtest/simmachinetest.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace AC = Interface::StorageMod::ArrayController;
namespace SE = Interface::StorageMod::StorageEnclosure;
namespace SEPIds = Interface::StorageMod::SEP;
namespace HBAIds = Interface::StorageMod::HostBusAdapter;
namespace KoralReason = Interface::KORALMod::UnavailableOperationReason;
using NonRaidDriveTest::csmiAdapterAddress;
using NonRaidDriveTest::hex;
using NonRaidDriveTest::put;
using NonRaidDriveTest::textBytes;
using SchemaTest::attributesOf;
using SchemaTest::childrenOf;
using SchemaTest::setText;
using Sim::Bytes;

namespace {

const uint8_t ENCLOSURE_IDENTIFY = 0x11;
// Sent once per box index, with the index as the command parameter; boxesSensed reads that
// parameter back from the log.
const uint8_t ENCLOSURE_BUS_PARAMETERS = 0x65;

// A sense bus parameters reply of one box.
typedef Sim::Bmic::BusParameters EnclosureBox;

// Builds an identify reply in which only byte 160, the number of enclosures, is set. Discovery
// uses that count to decide when it may stop sensing, so it need not match the number of boxes
// that really answer.
Bytes identifyWith(uint8_t enclosures) {
    Bytes reply(1024, 0);
    reply[160] = enclosures;
    return reply;
}

// Fixture for the array controller path. The simulated controller (ctrl) and the device tree
// (root, controllerDevice) are separate: replacing the first leaves the enclosures of earlier
// passes in the second, which is what lets a test see an enclosure disappear.
class ArrayEnclosures : public BmicTest::ControllerTest {
protected:
    void SetUp() override {
        BmicTest::ControllerTest::SetUp();
        root = (new Schema::ModRoot)->GetSharedThis();
        // The "7" becomes the controller's id AC:7, which is the prefix of every enclosure id
        // expected below and also stands in for a blank serial number in the key.
        controllerDevice = SchemaTest::newArrayController(
            "7", BmicTest::addressOn(BmicTest::CISS_NODE, 0, BmicTest::CONTROLLER_LUN,
                                     Interface::SysMod::DeviceAddress::KIND_ARRAY_CONTROLLER));
        root->AddDevice(controllerDevice);
    }

    // The box answers at those indices (selector 0).
    void setBoxes(uint8_t reported, const std::map<uint8_t, EnclosureBox> &boxes) {
        // The reported count is set apart from the map, so a test can report more boxes than
        // answer. A later call replaces the replies, and the next pass then sees the new set of
        // boxes.
        ctrl->setBmicReply(ENCLOSURE_IDENTIFY, identifyWith(reported));
        // Every other index answers as an absent box.
        for (uint8_t index = 0; index < 16; ++index) {
            auto box = boxes.find(index);
            ctrl->setBmicReply(ENCLOSURE_BUS_PARAMETERS, index, 0,
                               box != boxes.end() ? box->second.bytes() : Bytes(1536, 0));
        }
    }

    Core::OperationReturn discover() { return operation.visit(*controllerDevice); }

    // A new simulated controller on the node (after renewKernel).
    void newController() {
        // The old pointer belongs to the kernel that was just replaced, so ctrl has to be set
        // again before any reply is queued or any log read. The new controller starts without
        // replies and with an empty command log.
        ctrl = &kernel.emplaceDevice<Sim::SimArrayController>(BmicTest::CISS_NODE);
    }

    // The pointers are borrowed from the tree and hold only while the enclosure stays a child of
    // the controller. Comparing them between two passes shows whether a device was kept or built
    // anew.
    std::vector<Schema::StorageEnclosure *> enclosures() {
        std::vector<Schema::StorageEnclosure *> out;
        for (Core::Device *child : childrenOf(*controllerDevice))
            if (Schema::StorageEnclosure *e = dynamic_cast<Schema::StorageEnclosure *>(child))
                out.push_back(e);
        return out;
    }

    // Gives the box indices in the order they were sensed, so a test can check both where the loop
    // started and where it stopped.
    std::vector<uint32_t> boxesSensed() const {
        std::vector<uint32_t> out;
        for (const Sim::SimBmicCommand &c : ctrl->bmicCommandsFor(ENCLOSURE_BUS_PARAMETERS))
            out.push_back(c.parameter);
        return out;
    }

    // One instance serves all passes of a test, so whatever it might carry from one visit to the
    // next is exercised as well.
    Operations::DiscoverStorageEnclosure operation;
    // Keeps the tree alive for the whole test; the controller is added to it as a child in SetUp.
    Core::DevicePtr root;
    Common::shared_ptr<Schema::ArrayController> controllerDevice;
};

} // namespace

// Two boxes are reported and they answer at indices 2 and 7. The external one has valid inquiry
// and alarm data; the internal one has neither, which shows which attributes are left out rather
// than filled with defaults.
TEST_F(ArrayEnclosures, BoxesJoinWithTheirAttributesAndStayAcrossPasses) {
    EnclosureBox external;
    external.connectionFlags = 0x0001;
    external.present = 0x01;
    EnclosureBox internal;
    internal.serial = "  ENCL0002  ";
    internal.inquiryValid = 0;
    internal.physicalBox = 7;
    internal.validAlarms = 0;
    internal.sepType0 = 3;
    setBoxes(2, {{2, external}, {7, internal}});
    ASSERT_TRUE(discover().isSuccess());
    // Indices 0 to 7 sensed, the loop ends with the second present box.
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}), boxesSensed());

    std::vector<Schema::StorageEnclosure *> found = enclosures();
    ASSERT_EQ(2u, found.size());
    // The unique id is the controller's id, ",SE:" and the key. The key is the serial number, the
    // box index and a final 0: ENCL0001 at index 2 gives ENCL000120. Product and vendor keep their
    // padding to 16 and 8 characters.
    const std::map<std::string, std::string> first = {
        {"ATTR_NAME_TYPE", "ATTR_VALUE_TYPE_STORAGE_ENCLOSURE"},
        {SE::ATTR_NAME_BOX, "2"},
        {SE::ATTR_NAME_SERIAL_NUMBER, "ENCL0001"},
        {SE::ATTR_NAME_LOCATION, SE::ATTR_VALUE_LOCATION_EXTERNAL},
        {SE::ATTR_NAME_FAN_STATUS, SE::ATTR_VALUE_FAN_STATUS_OK},
        {SE::ATTR_NAME_POWER_SUPPLY_STATUS, SE::ATTR_VALUE_POWER_SUPPLY_STATUS_REDUNDANT},
        {SE::ATTR_NAME_TEMPERATURE_STATUS, SE::ATTR_VALUE_TEMPERATURE_STATUS_OK},
        {SE::ATTR_NAME_STATUS, "ATTR_VALUE_STATUS_OK"},
        {SE::ATTR_NAME_MULTI_DOMAIN_STATUS, SE::ATTR_VALUE_MULTI_DOMAIN_STATUS_OK},
        {SE::ATTR_NAME_PORT, "1I"},
        {SE::ATTR_NAME_BOX_INDEX, "2"},
        {SE::ATTR_NAME_PRODUCT_ID, "ZBOX 24         "},
        {SE::ATTR_NAME_VENDOR_ID, "ZENTA   "},
        {SE::ATTR_NAME_FIRMWARE_REVISION, "1.05"},
        {"ATTR_NAME_UNIQUE_ID", "AC:7,SE:ENCL000120"},
        {SE::ATTR_NAME_BACKPLANE_PIC_PRESENT, SE::ATTR_VALUE_BACKPLANE_PIC_PRESENT_FALSE},
        {SE::ATTR_NAME_MARKETING_NAME, "Storage Enclosure"},
    };
    EXPECT_EQ(first, attributesOf(*found[0]));
    // With validAlarms 0 there is no fan or temperature status, and with inquiryValid 0 no
    // product, vendor or firmware. The power supply status comes from sepType0 being 3. The serial
    // attribute keeps its surrounding spaces while the key drops them: ENCL0002 at index 7 gives
    // ENCL000270.
    const std::map<std::string, std::string> second = {
        {"ATTR_NAME_TYPE", "ATTR_VALUE_TYPE_STORAGE_ENCLOSURE"},
        {SE::ATTR_NAME_BOX, "7"},
        {SE::ATTR_NAME_SERIAL_NUMBER, "  ENCL0002  "},
        {SE::ATTR_NAME_LOCATION, SE::ATTR_VALUE_LOCATION_INTERNAL},
        {SE::ATTR_NAME_POWER_SUPPLY_STATUS, SE::ATTR_VALUE_POWER_SUPPLY_STATUS_NOT_REDUNDANT},
        {SE::ATTR_NAME_STATUS, "ATTR_VALUE_STATUS_OK"},
        {SE::ATTR_NAME_PORT, "1I"},
        {SE::ATTR_NAME_BOX_INDEX, "7"},
        {"ATTR_NAME_UNIQUE_ID", "AC:7,SE:ENCL000270"},
        {SE::ATTR_NAME_BACKPLANE_PIC_PRESENT, SE::ATTR_VALUE_BACKPLANE_PIC_PRESENT_FALSE},
        {SE::ATTR_NAME_MARKETING_NAME, "Storage Enclosure"},
    };
    EXPECT_EQ(second, attributesOf(*found[1]));
    // Each place where an enclosure was sensed adds one location pair, whose first value is the
    // box index. One path therefore means one pair; the merging tests further down expect two.
    ASSERT_EQ(1u, found[0]->getLocationPairs().size());
    EXPECT_EQ(2, found[0]->getLocationPairs().begin()->first);

    // A second pass over the same boxes: the same devices, ids and attributes.
    ASSERT_TRUE(discover().isSuccess());
    std::vector<Schema::StorageEnclosure *> again = enclosures();
    // Compares pointers, so an equal but newly built device would fail here.
    EXPECT_EQ(found, again);
    EXPECT_EQ(first, attributesOf(*again[0]));
    EXPECT_EQ(second, attributesOf(*again[1]));
}

TEST_F(ArrayEnclosures, GoneBoxesAreRemoved) {
    setBoxes(1, {{0, EnclosureBox()}});
    ASSERT_TRUE(discover().isSuccess());
    ASSERT_EQ(1u, enclosures().size());

    // No enclosure reported: nothing sensed, the enclosure removed.
    renewKernel("none reported");
    newController();
    setBoxes(0, {});
    ASSERT_TRUE(discover().isSuccess());
    EXPECT_TRUE(boxesSensed().empty());
    EXPECT_TRUE(enclosures().empty());

    // Identify failing: its status in the result, no enclosure left.
    setBoxes(1, {{0, EnclosureBox()}});
    // Puts an enclosure back into the tree first. Without it the last check for an empty list
    // would hold even if a failing identify removed nothing.
    ASSERT_TRUE(discover().isSuccess());
    renewKernel("identify fails");
    newController();
    // Two failures are queued so that a single retry of the identify fails as well, instead of
    // finding a reply. If no retry is made, the second answer is left over, which
    // allowUnconsumedSteps at the end permits.
    ctrl->queueBmicAnswer(ENCLOSURE_IDENTIFY, Sim::SimBmicAnswer::failure(EIO));
    ctrl->queueBmicAnswer(ENCLOSURE_IDENTIFY, Sim::SimBmicAnswer::failure(EIO));
    Core::OperationReturn result = discover();
    EXPECT_FALSE(result.isSuccess());
    EXPECT_TRUE(result.hasAttribute("ATTR_NAME_LOW_LEVEL_STATUS"));
    EXPECT_TRUE(enclosures().empty());
    allowUnconsumedSteps("the identify answers are queued for retries that may not come");
}

// The loop ends early only once as many present boxes were found as identify reported. Here the
// third never turns up, so all indices from 0 to 15 are sensed, whereas two reported and two found
// stopped at index 7 in the first test.
TEST_F(ArrayEnclosures, ThreeReportedTwoPresentSensesAllSixteen) {
    EnclosureBox b;
    EnclosureBox c;
    c.serial = "ENCL0003";
    setBoxes(3, {{4, b}, {9, c}});
    ASSERT_TRUE(discover().isSuccess());
    EXPECT_EQ(16u, boxesSensed().size());
    EXPECT_EQ(2u, enclosures().size());
}

// Checks how the raw health bytes turn into texts, and how the worst of them sets the overall
// status of a newly found box.
TEST_F(ArrayEnclosures, HealthTexts) {
    struct Row {
        uint8_t valid, alarms, temperatures, sepType0;
        const char *fan, *power, *temperature, *status;
    };
    // The valid byte selects what may be reported: 0x01 fan, 0x02 temperature, 0x08 power supply.
    // With 0x00 even alarms and temperatures of 0xFF change nothing. In alarms 0x01 is fan
    // failure, 0x10 fan degraded, 0x08 power supply degraded; 0x11 with a valid fan gives
    // degraded, so 0x10 is decided before 0x01. Temperatures are 0 ok, 1 warning, 2 critical. A
    // sepType0 of 3 gives "not redundant" when the power supply bit is not valid.
    const Row rows[] = {
        {0x00, 0xFF, 0xFF, 3, "", SE::ATTR_VALUE_POWER_SUPPLY_STATUS_NOT_REDUNDANT, "",
         "ATTR_VALUE_STATUS_OK"},
        {0x00, 0xFF, 0xFF, 0, "", "", "", "ATTR_VALUE_STATUS_OK"},
        {0x0B, 0x11, 0x00, 0, SE::ATTR_VALUE_FAN_STATUS_DEGRADED,
         SE::ATTR_VALUE_POWER_SUPPLY_STATUS_REDUNDANT, SE::ATTR_VALUE_TEMPERATURE_STATUS_OK,
         SE::ATTR_VALUE_STATUS_DEGRADED},
        {0x01, 0x01, 0x00, 0, SE::ATTR_VALUE_FAN_STATUS_FAILURE, "", "",
         SE::ATTR_VALUE_STATUS_CRITICAL},
        {0x0A, 0x08, 0x01, 0, "", SE::ATTR_VALUE_POWER_SUPPLY_STATUS_REDUNDANT_DEGRADED,
         SE::ATTR_VALUE_TEMPERATURE_STATUS_WARNING_CONDITION, SE::ATTR_VALUE_STATUS_DEGRADED},
        // Fan degraded and temperature critical: critical on a new box.
        {0x03, 0x10, 0x02, 0, SE::ATTR_VALUE_FAN_STATUS_DEGRADED, "",
         SE::ATTR_VALUE_TEMPERATURE_STATUS_CRITICAL_CONDITION, SE::ATTR_VALUE_STATUS_CRITICAL},
    };
    for (const Row &row : rows) {
        renewKernel("health");
        newController();
        EnclosureBox box;
        box.validAlarms = row.valid;
        box.alarms = row.alarms;
        box.temperatures = row.temperatures;
        box.sepType0 = row.sepType0;
        setBoxes(1, {{0, box}});
        ASSERT_TRUE(discover().isSuccess());
        ASSERT_EQ(1u, enclosures().size());
        Schema::StorageEnclosure &e = *enclosures()[0];
        const std::string label = std::string(row.status) + " " + std::to_string(row.valid);
        EXPECT_EQ(row.fan, e.getAttributeAsString(SE::ATTR_NAME_FAN_STATUS)) << label;
        // The text comparison alone can't tell a missing attribute from an empty one, so the
        // presence of the fan status is checked separately.
        EXPECT_EQ(*row.fan != 0, e.hasAttribute(SE::ATTR_NAME_FAN_STATUS)) << label;
        EXPECT_EQ(row.power, e.getAttributeAsString(SE::ATTR_NAME_POWER_SUPPLY_STATUS)) << label;
        EXPECT_EQ(row.temperature, e.getAttributeAsString(SE::ATTR_NAME_TEMPERATURE_STATUS))
            << label;
        EXPECT_EQ(row.status, e.getAttributeAsString(SE::ATTR_NAME_STATUS)) << label;
        // Every row uses the same serial and index and so the same key. Left in the tree, the
        // enclosure would be treated as a known one in the next row, and the expected statuses are
        // those of a new box.
        controllerDevice->RemoveDevice(enclosures()[0]->GetSharedThis());
    }
}

// A serial of spaces only is replaced in the key by the controller's id: AC:7, index 2 and 0 give
// AC:720, and the unique id then contains AC:7 twice. The 30 character serial is cut to its first
// 24, A to X, before index 3 and 0 are added.
TEST_F(ArrayEnclosures, KeysFromSerialOrControllerId) {
    EnclosureBox blank;
    blank.serial = "   ";
    EnclosureBox longSerial;
    longSerial.serial = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
    setBoxes(2, {{2, blank}, {3, longSerial}});
    ASSERT_TRUE(discover().isSuccess());
    ASSERT_EQ(2u, enclosures().size());
    EXPECT_EQ("AC:720", enclosures()[0]->getKey());
    EXPECT_EQ("AC:7,SE:AC:720", enclosures()[0]->UniqueId());
    EXPECT_EQ("ABCDEFGHIJKLMNOPQRSTUVWX",
              enclosures()[1]->getAttributeAsString(SE::ATTR_NAME_SERIAL_NUMBER));
    EXPECT_EQ("ABCDEFGHIJKLMNOPQRSTUVWX30", enclosures()[1]->getKey());
}

// Vendor, product and revision are the box's inquiry bytes as they are, a
// NUL and what follows it included; the serial and so the key still end at
// the serial's first NUL.
TEST_F(ArrayEnclosures, InquiryTextsAreTheBoxBytesAsTheyAre) {
    EnclosureBox box;
    // The explicit length keeps the NUL inside the string; built from the plain literal it would
    // end after ZEN. The same holds for the revision and the serial below.
    box.vendor = std::string("ZEN\0TA", 6);
    box.product = "ZBOX" + std::string(12, '\0');
    box.revision = std::string("1\0\x01", 3);
    box.serial = std::string("ENC9\0X", 6);
    setBoxes(1, {{4, box}});
    // The second pass meets an enclosure that is already known, so both creating and updating it
    // must leave the embedded NULs and the padding alone.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(discover().isSuccess());
        ASSERT_EQ(1u, enclosures().size()) << pass;
        const Schema::StorageEnclosure &e = *enclosures()[0];
        // Six bytes were given for an eight byte field, so two spaces follow. The three byte
        // revision gets one space in the same way.
        EXPECT_EQ(std::string("ZEN\0TA  ", 8), e.getAttributeAsString(SE::ATTR_NAME_VENDOR_ID));
        EXPECT_EQ("ZBOX" + std::string(12, '\0'), e.getAttributeAsString(SE::ATTR_NAME_PRODUCT_ID));
        EXPECT_EQ(std::string("1\0\x01 ", 4),
                  e.getAttributeAsString(SE::ATTR_NAME_FIRMWARE_REVISION));
        EXPECT_EQ("ENC9", e.getAttributeAsString(SE::ATTR_NAME_SERIAL_NUMBER));
        EXPECT_EQ("ENC940", e.getKey());
        EXPECT_EQ("Storage Enclosure", e.getAttributeAsString(SE::ATTR_NAME_MARKETING_NAME));
    }
}

// A serial with unprintable characters can't be used as a key directly; the key gets a CHK_ form
// instead. That form has to come out the same on every pass, or the second visit would not
// recognise the enclosure and would replace it.
TEST_F(ArrayEnclosures, UnprintableSerialStaysOneEnclosureAcrossPasses) {
    EnclosureBox odd;
    odd.serial = "ENC\x01\x7F";
    setBoxes(1, {{5, odd}});
    ASSERT_TRUE(discover().isSuccess());
    ASSERT_EQ(1u, enclosures().size());
    Schema::StorageEnclosure *first = enclosures()[0];
    const std::string id = first->UniqueId();
    EXPECT_EQ("CHK_", first->getKey().substr(0, 4));
    ASSERT_TRUE(discover().isSuccess());
    ASSERT_EQ(1u, enclosures().size());
    EXPECT_EQ(first, enclosures()[0]);
    EXPECT_EQ(id, enclosures()[0]->UniqueId());

    // Two paths to one unprintable identity ("Q\x01" + "1" at index 0 and
    // "Q\x01" at index 10) merge into one enclosure.
    renewKernel("two paths");
    newController();
    EnclosureBox a;
    // The literal is split because a hex escape takes every hex digit that follows it: written in
    // one piece, the 1 would become part of the escape instead of a character of its own.
    a.serial = "Q\x01"
               "1";
    EnclosureBox b;
    b.serial = "Q\x01";
    setBoxes(2, {{0, a}, {10, b}});
    ASSERT_TRUE(discover().isSuccess());
    // Serial, index and 0 join to the same text for both boxes, Q, 0x01 and 100, so their CHK_
    // keys agree. The count of one also shows that the enclosure of the first half was removed, as
    // its box no longer answers.
    ASSERT_EQ(1u, enclosures().size());
    EXPECT_EQ(2u, enclosures()[0]->getLocationPairs().size());
    EXPECT_EQ("10", enclosures()[0]->getAttributeAsString(SE::ATTR_NAME_BOX_INDEX));
}

TEST_F(ArrayEnclosures, SameKeyTwiceMergesIntoOne) {
    // "X1" at index 0 and "X" at index 10 both give the key X100.
    EnclosureBox a;
    a.serial = "X1";
    a.validAlarms = 0x03;
    a.alarms = 0x10;       // fan degraded
    a.temperatures = 0x02; // critical
    EnclosureBox b;
    b.serial = "X";
    b.validAlarms = 0x08; // power supply redundant, nothing else valid
    // Both boxes are found in the same pass, index 0 first. On its own that one would be critical,
    // as in the last row of HealthTexts; the second box then meets an enclosure that already has
    // its key and is merged into it.
    setBoxes(2, {{0, a}, {10, b}});
    ASSERT_TRUE(discover().isSuccess());
    ASSERT_EQ(1u, enclosures().size());
    Schema::StorageEnclosure &e = *enclosures()[0];
    // The merge keeps fan and temperature, takes nothing for the power
    // supply (none before), and tests degraded first.
    EXPECT_EQ(SE::ATTR_VALUE_STATUS_DEGRADED, e.getAttributeAsString(SE::ATTR_NAME_STATUS));
    EXPECT_FALSE(e.hasAttribute(SE::ATTR_NAME_POWER_SUPPLY_STATUS));
    // The box index is taken from the path sensed last, while the location pairs keep both paths
    // in the order they were found.
    EXPECT_EQ("10", e.getAttributeAsString(SE::ATTR_NAME_BOX_INDEX));
    ASSERT_EQ(2u, e.getLocationPairs().size());
    Schema::StorageEnclosure::LocationPairList::iterator pair = e.getLocationPairs().begin();
    EXPECT_EQ(0, pair->first);
    EXPECT_EQ(10, (++pair)->first);
}

// Discovers the same box at index 0 three times with changing path data. It covers the list of
// paths with dual domain enabled, then the port name and path status with it disabled.
TEST_F(ArrayEnclosures, MultiDomainPaths) {
    setText(*controllerDevice, AC::ATTR_NAME_DUAL_DOMAIN_ENABLED,
            "ATTR_VALUE_DUAL_DOMAIN_ENABLED_TRUE");
    EnclosureBox box;
    box.activePath = 1;
    // Bits 0 and 2 are set while the active path is 1. The expected list starts with the active
    // path (2I, box 3) and continues with the paths of the set bits in ascending order: 0 (1I, box
    // 2) and 2 (3I, box 4).
    box.present = 0x05;
    setBoxes(1, {{0, box}});
    ASSERT_TRUE(discover().isSuccess());
    Schema::StorageEnclosure &e = *enclosures()[0];
    EXPECT_EQ(SE::ATTR_VALUE_MULTI_DOMAIN_STATUS_OK,
              e.getAttributeAsString(SE::ATTR_NAME_MULTI_DOMAIN_STATUS));
    const Core::AttributeValue paths = e.getAttribute(SE::ATTR_NAME_MULTI_DOMAIN_PATHS);
    const Core::AttributeValueList *list = paths.get<Core::AttributeValueList>();
    ASSERT_NE(nullptr, list);
    std::vector<std::string> seen;
    for (Core::AttributeValueList::const_iterator it = list->begin(); it != list->end(); ++it) {
        const Core::AttributeMap *entry = it->get<Core::AttributeMap>();
        ASSERT_NE(nullptr, entry);
        Core::AttributeMap copy = *entry;
        seen.push_back(copy[SE::ATTR_NAME_PORT].text() + "/" + copy[SE::ATTR_NAME_BOX].text() +
                       "/" + copy[SE::ATTR_NAME_IS_PATH_ACTIVE].text() + "/" +
                       copy[SE::ATTR_NAME_MULTI_DOMAIN_STATUS].text());
    }
    EXPECT_EQ((std::vector<std::string>{
                  "2I/3/ATTR_VALUE_IS_PATH_ACTIVE_TRUE/ATTR_VALUE_MULTI_DOMAIN_STATUS_OK",
                  "1I/2/ATTR_VALUE_IS_PATH_ACTIVE_FALSE/ATTR_VALUE_MULTI_DOMAIN_STATUS_OK",
                  "3I/4/ATTR_VALUE_IS_PATH_ACTIVE_FALSE/ATTR_VALUE_MULTI_DOMAIN_STATUS_OK"}),
              seen);

    // Long connector names: the active path's name as the port; path 8 or
    // more falls back to the two-character port.
    setText(*controllerDevice, AC::ATTR_NAME_LONG_CONNECTOR_NAMES_SUPPORTED,
            "ATTR_VALUE_LONG_CONNECTOR_NAMES_SUPPORTED_TRUE");
    setText(*controllerDevice, AC::ATTR_NAME_DUAL_DOMAIN_ENABLED,
            "ATTR_VALUE_DUAL_DOMAIN_ENABLED_FALSE");
    box.activePath = 0;
    // The failure bit makes the status a path failure although dual domain is now disabled, so the
    // status does not depend on that attribute.
    box.failure = 0x02;
    setBoxes(1, {{0, box}});
    ASSERT_TRUE(discover().isSuccess());
    EXPECT_EQ("CN0 ABCD", enclosures()[0]->getAttributeAsString(SE::ATTR_NAME_PORT));
    EXPECT_EQ(SE::ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE,
              enclosures()[0]->getAttributeAsString(SE::ATTR_NAME_MULTI_DOMAIN_STATUS));
    // Still the same known enclosure: its port must change from the long name back to 1I, not keep
    // the value of the previous pass.
    box.activePath = 9;
    setBoxes(1, {{0, box}});
    ASSERT_TRUE(discover().isSuccess());
    EXPECT_EQ("1I", enclosures()[0]->getAttributeAsString(SE::ATTR_NAME_PORT));
}

TEST(DiscoverStorageEnclosureFrame, NameKindAndFilter) {
    Operations::DiscoverStorageEnclosure operation;
    EXPECT_EQ("OPERATION_DISCOVER_STORAGE_ENCLOSURES", operation.name());
    EXPECT_EQ(2, operation.type());
    EXPECT_EQ(7, operation.flags());
    struct Row {
        const char *type;
        const char *adapterType;
        const char *status;
        const char *reason; // "" available
    };
    // A null adapterType or status leaves that attribute unset on the device. A controller needs a
    // good status, and a host bus adapter has to be of the CSMI type: another type and no type at
    // all are both refused as not applicable, as is a failed controller.
    const Row rows[] = {
        {SchemaTest::ARRAY_CONTROLLER, nullptr, "ATTR_VALUE_STATUS_OK", ""},
        {SchemaTest::ARRAY_CONTROLLER, nullptr, "ATTR_VALUE_STATUS_FAILED",
         "ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_STATUS_NOT_OK"},
        {SchemaTest::HBA, HBAIds::ATTR_VALUE_ADAPTER_TYPE_CSMI_HBA, nullptr, ""},
        {SchemaTest::HBA, HBAIds::ATTR_VALUE_ADAPTER_TYPE_NVME, nullptr,
         KoralReason::ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE},
        {SchemaTest::HBA, nullptr, nullptr,
         KoralReason::ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE},
        {SchemaTest::FAILED_CONTROLLER, nullptr, nullptr,
         KoralReason::ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE},
    };
    for (const Row &row : rows) {
        Common::shared_ptr<SchemaTest::Owner> device(new SchemaTest::Owner(row.type, "X"));
        if (row.adapterType != nullptr)
            setText(*device, HBAIds::ATTR_NAME_ADAPTER_TYPE, row.adapterType);
        if (row.status != nullptr)
            setText(*device, AC::ATTR_NAME_STATUS, row.status);
        Core::FilterReturn verdict = operation.pFilterImpl()->apply(device);
        EXPECT_EQ(*row.reason == 0, verdict.available) << row.type;
        EXPECT_EQ(row.reason,
                  verdict.getAttributeAsString(KoralReason::ATTR_NAME_UNAVAILABLE_REASON))
            << row.type;
    }
    // Online firmware activation running: unavailable.
    Common::shared_ptr<SchemaTest::Owner> busy(
        new SchemaTest::Owner(SchemaTest::ARRAY_CONTROLLER, "X"));
    // The status is good here, so the refusal can only come from the activation state set on the
    // next line.
    setText(*busy, AC::ATTR_NAME_STATUS, "ATTR_VALUE_STATUS_OK");
    setText(*busy, AC::ATTR_NAME_OFA_STATUS, "ATTR_VALUE_OFA_STATUS_FLUSHING");
    EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_OFA_ACTIVE",
              operation.pFilterImpl()->apply(busy).getAttributeAsString(
                  KoralReason::ATTR_NAME_UNAVAILABLE_REASON));
}

// --- below a CSMI host bus adapter ---------------------------------------------------

namespace {

using Sim::sasAddress;
using Sim::SimEndDevice;
using Sim::SimExpander;
using Sim::SimExpanderPhy;
using Sim::SimHbaPhy;

const char *const ENCLOSURE_CONTROL_NODE = "/dev/mpt2ctl";

// Fixture for the adapter path: a simulated CSMI adapter behind a control node, and a host bus
// adapter device in a tree of its own. Tests describe the cabling on hba and then visit adapter.
class CsmiEnclosures : public Sim::SimMachineTest {
protected:
    void SetUp() override {
        // The command cache is not part of the fixture and would carry replies from one test into
        // another, so it is emptied both before and after each test.
        resetCommandCache();
        ASSERT_TRUE(fs.deviceNode(ENCLOSURE_CONTROL_NODE));
        hba = &kernel.emplaceDevice<Sim::SimCsmiHba>(ENCLOSURE_CONTROL_NODE);
        hba->ownSasAddress = sasAddress(0x01, 0xAA);
        root = (new Schema::ModRoot)->GetSharedThis();
        adapter = Common::shared_ptr<Schema::HostBusAdapter>(
            new Schema::HostBusAdapter(csmiAdapterAddress()));
        // Fills the adapter device through the operation that normally discovers it, so the
        // enclosure operation works on the attributes it would find in a real run.
        Operations::DiscoverHostBusAdapter().publishAdapterAttributes(*adapter,
                                                                      csmiAdapterAddress());
        root->AddDevice(adapter);
    }
    void TearDown() override {
        resetCommandCache();
        Sim::SimMachineTest::TearDown();
    }

    // Expander 0x10 on adapter phy 0 with four drives and a processor, and
    // expander 0x11 cascaded below it with one drive and its processor.
    void cable(bool firstProcessorAnswers = true) {
        hba->phys = {SimHbaPhy::expander(0, sasAddress(0x10))};
        SimExpander first(sasAddress(0x10));
        first.phys = {SimExpanderPhy::endDevice(sasAddress(0x21)),
                      SimExpanderPhy::endDevice(sasAddress(0x22)),
                      SimExpanderPhy::endDevice(sasAddress(0x23)),
                      SimExpanderPhy::endDevice(sasAddress(0x24)),
                      SimExpanderPhy::virtualSes(sasAddress(0x2F)),
                      SimExpanderPhy::expander(sasAddress(0x11))};
        SimExpander second(sasAddress(0x11));
        second.phys = {SimExpanderPhy::endDevice(sasAddress(0x31)),
                       SimExpanderPhy::virtualSes(sasAddress(0x3F))};
        hba->expanders = {first, second};
        hba->endDevices = {SimEndDevice::disk(sasAddress(0x21)),
                           SimEndDevice::disk(sasAddress(0x22)),
                           SimEndDevice::disk(sasAddress(0x23)),
                           SimEndDevice::disk(sasAddress(0x24)),
                           SimEndDevice::disk(sasAddress(0x31)),
                           SimEndDevice::ses(sasAddress(0x2F), "ZBOX SES A"),
                           SimEndDevice::ses(sasAddress(0x3F), "ZBOX SES B")};
        // Matches an INQUIRY (0x12) with the vital product data bit set for page 0x80, the unit
        // serial number. The first serial has spaces around it that discovery must strip; the
        // second processor returns a page of length 0.
        hba->addSspRule(sasAddress(0x2F), Bytes{0x12, 0x01, 0x80},
                        Sim::csmiSspReply(0, NonRaidDriveTest::unitSerialPage("  ENC-A1 ")));
        hba->addSspRule(sasAddress(0x3F), Bytes{0x12, 0x01, 0x80},
                        Sim::csmiSspReply(0, NonRaidDriveTest::unitSerialPage("ENC-B2", 0)));
        // Matches the standard INQUIRY with an allocation length of 0x60, 96 bytes, and answers it
        // without data. Only the first processor is affected; the second still answers.
        if (!firstProcessorAnswers)
            hba->addSspRule(sasAddress(0x2F), Bytes{0x12, 0x00, 0x00, 0x00, 0x60},
                            Sim::csmiSspReply(2, Bytes()));
    }

    std::vector<Schema::StorageEnclosure *> enclosures() {
        std::vector<Schema::StorageEnclosure *> out;
        for (Core::Device *child : childrenOf(*adapter))
            if (Schema::StorageEnclosure *e = dynamic_cast<Schema::StorageEnclosure *>(child))
                out.push_back(e);
        return out;
    }

    // Reduces each stored drive address to its target part, the SAS address in hex, so it can be
    // compared with the addresses used in cable. The order of the list is kept.
    static std::vector<std::string> driveTargets(Schema::StorageEnclosure &e) {
        std::vector<std::string> out;
        for (Common::list<std::string>::iterator it = e.m_deviceAddresses.begin();
             it != e.m_deviceAddresses.end(); ++it)
            out.push_back(Interface::SysMod::DeviceAddress::getTargetAddress(*it));
        return out;
    }

    Operations::DiscoverStorageEnclosure operation;
    // Not owned: the simulated kernel holds the adapter, and this pointer is for changing its
    // cabling and reading its counters.
    Sim::SimCsmiHba *hba = nullptr;
    Core::DevicePtr root;
    Common::shared_ptr<Schema::HostBusAdapter> adapter;
};

} // namespace

// Each expander with an answering processor becomes one enclosure, numbered 1 and 2 from the
// adapter outwards. Its key is the processor's SAS address, not the serial number, so an enclosure
// without a serial is still recognised on the next pass.
TEST_F(CsmiEnclosures, OneEnclosurePerAnsweringProcessorStableAcrossPasses) {
    cable();
    ASSERT_TRUE(operation.visit(*adapter).isSuccess());
    std::vector<Schema::StorageEnclosure *> found = enclosures();
    ASSERT_EQ(2u, found.size());

    Schema::StorageEnclosure &a = *found[0];
    EXPECT_EQ(hex(sasAddress(0x2F)), a.getKey());
    EXPECT_EQ(adapter->UniqueId() + ",SE:" + hex(sasAddress(0x2F)), a.UniqueId());
    const std::map<std::string, std::string> expected = {
        {"ATTR_NAME_TYPE", "ATTR_VALUE_TYPE_STORAGE_ENCLOSURE"},
        {SE::ATTR_NAME_BOX, "1"},
        {SE::ATTR_NAME_SERIAL_NUMBER, "ENC-A1"},
        {SE::ATTR_NAME_FIRMWARE_REVISION, "0001"},
        {SE::ATTR_NAME_PRODUCT_ID, "ZBOX SES A      "},
        {"ATTR_NAME_UNIQUE_ID", a.UniqueId()},
        {SE::ATTR_NAME_MARKETING_NAME, "Storage Enclosure"},
    };
    EXPECT_EQ(expected, attributesOf(a));
    // Only the drives on the processor's own expander belong to its enclosure. The drive 0x31
    // behind the cascaded expander is reached through this one but is listed under the second
    // enclosure.
    EXPECT_EQ((std::vector<std::string>{hex(sasAddress(0x21)), hex(sasAddress(0x22)),
                                        hex(sasAddress(0x23)), hex(sasAddress(0x24))}),
              driveTargets(a));
    ASSERT_NE(nullptr, a.m_sep.get());
    const std::map<std::string, std::string> sep = {
        {"ATTR_NAME_TYPE", "ATTR_VALUE_TYPE_SEP"},
        {SEPIds::ATTR_NAME_DEVICE_NUMBER, "0"},
        {SEPIds::ATTR_NAME_BOX, "1"},
        {SEPIds::ATTR_NAME_PORT, "0"},
        {SEPIds::ATTR_NAME_WWID, hex(sasAddress(0x2F))},
        {SEPIds::ATTR_NAME_FIRMWARE_REVISION, "0001"},
        {SEPIds::ATTR_NAME_PRODUCT_ID, "ZBOX SES A      "},
    };
    EXPECT_EQ(sep, attributesOf(*a.m_sep));

    Schema::StorageEnclosure &b = *found[1];
    EXPECT_EQ("2", b.getAttributeAsString(SE::ATTR_NAME_BOX));
    EXPECT_EQ(hex(sasAddress(0x3F)), b.getKey());
    // A page 0x80 of length 0: no serial number.
    EXPECT_FALSE(b.hasAttribute(SE::ATTR_NAME_SERIAL_NUMBER) &&
                 !b.getAttributeAsString(SE::ATTR_NAME_SERIAL_NUMBER).empty());
    EXPECT_EQ((std::vector<std::string>{hex(sasAddress(0x31))}), driveTargets(b));

    // Two INQUIRYs per processor (beside the one of the device walk), and
    // again on the second pass; the same devices.
    EXPECT_EQ(3u, hba->sspCount(sasAddress(0x2F)));
    ASSERT_TRUE(operation.visit(*adapter).isSuccess());
    EXPECT_EQ(found, enclosures());
    EXPECT_EQ(expected, attributesOf(*enclosures()[0]));
    // Three per pass make six after two, so the second pass really asked the processor again
    // instead of using stored replies.
    EXPECT_EQ(6u, hba->sspCount(sasAddress(0x2F)));
}

TEST_F(CsmiEnclosures, AKnownEnclosureTakesDrivesThatAppearLater) {
    cable();
    ASSERT_TRUE(operation.visit(*adapter).isSuccess());
    ASSERT_EQ(2u, enclosures().size());
    Schema::StorageEnclosure *second = enclosures()[1];

    // A drive joins the cascaded expander; the device data is read afresh.
    hba->expanders[1].phys.insert(hba->expanders[1].phys.begin(),
                                  SimExpanderPhy::endDevice(sasAddress(0x32)));
    hba->endDevices.push_back(SimEndDevice::disk(sasAddress(0x32)));
    resetCommandCache();
    ASSERT_TRUE(operation.visit(*adapter).isSuccess());
    ASSERT_EQ(2u, enclosures().size());
    EXPECT_EQ(second, enclosures()[1]);
    EXPECT_EQ((std::vector<std::string>{hex(sasAddress(0x31)), hex(sasAddress(0x32))}),
              driveTargets(*second));
}

TEST_F(CsmiEnclosures, SilentProcessorNoEnclosureButTheWalkGoesOn) {
    cable(false);
    ASSERT_TRUE(operation.visit(*adapter).isSuccess());
    ASSERT_EQ(1u, enclosures().size());
    // The silent processor still uses up number 1, so the box number of the second enclosure does
    // not depend on whether the first one answers.
    EXPECT_EQ("2", enclosures()[0]->getAttributeAsString(SE::ATTR_NAME_BOX));
    EXPECT_EQ(hex(sasAddress(0x3F)), enclosures()[0]->getKey());
}

// Drives attached straight to the adapter's phys have no enclosure processor beside them. That is
// a normal setup, so the visit succeeds and adds nothing.
TEST_F(CsmiEnclosures, DirectDrivesOnlyNoEnclosure) {
    hba->phys = {SimHbaPhy::endDevice(0, sasAddress(0x21)),
                 SimHbaPhy::endDevice(1, sasAddress(0x22))};
    hba->endDevices = {SimEndDevice::disk(sasAddress(0x21)), SimEndDevice::disk(sasAddress(0x22))};
    ASSERT_TRUE(operation.visit(*adapter).isSuccess());
    EXPECT_TRUE(enclosures().empty());
}
