/*
 * Runs the diagnostic visit of an array controller against a simulated one and checks which steps
 * ran, in what order, and what they left in the result. A test first loads canned replies by
 * opcode, then sets the attributes that gate the optional steps, and then calls the fixture's
 * visit(). The outcome is read from two sides: the returned node tree, flattened to names by
 * visitOrder, and the simulator's log of received commands. Tables that need a fresh start build a
 * new kernel, device and controller for each row, so that no row sees the log of the one before.
 */
#include "readdevicediagnosticinfo.h"

#include "cachelogcmds.h"
#include "discoversensors.h"
#include "drivesanitize.h"
#include "interfacekoralmod.h"
#include "localnvramlayouts.h"
#include "productidnormalizer.h"
#include "readarraycontrollerinfo.h"
#include "readarraycontrollermanufacturingdata.h"
#include "schemalogicaldrive.h"

#include "DIAGNOSTICMOD/featurepagenodes.h"
#include "DIAGNOSTICMOD/statusdecodertestsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace StatusDecoderTest;
namespace Ctl = Interface::StorageMod::ArrayController;

// Opcodes that the tests look up in the simulator's log or answer specially. The other commands of
// the visit appear as plain numbers in answerEverything.
const uint8_t VISIT_IDENTIFY = 0x11;
const uint8_t VISIT_PAGES = 0x61;
const uint8_t VISIT_PARAMETERS = 0x64;
const uint8_t VISIT_NVRAM = 0x43;
const uint8_t VISIT_MNP = 0x72;
const uint8_t VISIT_ERASE = 0xE5;
const uint8_t VISIT_POWER = 0xEE;
const uint8_t VISIT_SENSORS = 0x78;
const uint8_t VISIT_OFA = 0xD4;
const uint8_t VISIT_OOB = 0x80;
const uint8_t VISIT_BP_PROTOCOL = 0x83;

// An identify reply of a fixed length, bit 20 of the yet-more flags set or
// clear, bit 31 at 268 (feature pages) set or clear, and a board id.
Bytes visitIdentify(uint32_t fixedLength, bool lengthValid, bool pages, uint32_t boardId = 0) {
    // The reply is 1024 bytes whatever fixedLength says. The fixed length is only a number stored
    // at 240, and bit 20 at 184 tells whether it counts, so a test can claim a shorter structure
    // without cutting the reply.
    Bytes identify(1024, 0);
    identify[0] = 2; // configured logical drives
    putLe(identify, 26, boardId, 4);
    putLe(identify, 184, lengthValid ? (1u << 20) : 0, 4);
    putLe(identify, 196, 1024, 4);
    putLe(identify, 240, fixedLength, 4);
    putLe(identify, 268, pages ? (1u << 31) : 0, 4);
    return identify;
}

// The visit's children as "NAME" with " error" for a command-error record,
// the feature-page nodes each as "PAGE".
std::vector<std::string> visitOrder(const Core::AttributeCompositePtr &node) {
    // A name in this list goes out as "PAGE" even when the node holds an error, so the " error"
    // mark is of use for the other steps only.
    const std::vector<std::string> &pages = FeaturePageTestSupport::everyFeaturePageNode();
    std::vector<std::string> out;
    for (const Core::AttributeCompositePtr &child : childrenOf(node)) {
        const std::string name = entryText(child, Keys::ATTR_NAME_NAME);
        std::vector<Core::AttributeCompositePtr> members = childrenOf(child);
        // A command-error record is known by its first member: the error entry comes before any
        // field. A node without members counts as no error.
        const bool error = !members.empty() && members[0]->first == Keys::ATTR_NAME_ERROR;
        if (std::find(pages.begin(), pages.end(), name) != pages.end())
            out.push_back("PAGE");
        else
            out.push_back(name + (error ? " error" : ""));
    }
    return out;
}

// The steps between the feature pages and the erase state that no gate of
// the controller's attributes holds back (the MNP status but for one family).
const std::vector<std::string> STEPS_ALWAYS_RUN = {
    "CACHE_CONFIG_STATUS",  "CONTROLLER_PARAMETERS", "MAINTENANCE_OPERATION",  "MNP_STATUS",
    "SUBSYSTEM_PARAMETERS", "SURFACE_STATUS",        "SENSE_EXPANSION_ABILITY"};

// Fixture for the visit. The simulated device, the schema controller and the operation under test
// come from StatusDecoderBench; this class adds the replies, the attributes and the call itself.
// Replies and attributes must be in place before visit(), which reads both as it goes.
class ArrayControllerVisitTest : public StatusDecoderBench {
protected:
    // Every command of the visit answered, the feature pages with two pages.
    void answerEverything(const Bytes &identify) {
        // A reply set this way stands for each later command of that opcode. The visit needs that,
        // since identify is sent once by the visit and again by the controller-parameters decoder.
        ctrl->setBmicReply(VISIT_IDENTIFY, identify);
        ctrl->setBmicReply(VISIT_PAGES,
                           Sim::Bmic::featurePagesReply({{0x1, 0x1, {0x0C}}, {0xE, 0x5, {0x02}}}));
        ctrl->setBmicReply(0xC1, Bytes(512, 0));
        ctrl->setBmicReply(VISIT_PARAMETERS, Bytes(512, 0));
        ctrl->setBmicReply(0x17, Bytes(512, 0));
        ctrl->setBmicReply(VISIT_MNP, Bytes(16, 0));
        ctrl->setBmicReply(0x66, Bytes(2048, 0));
        ctrl->setBmicReply(0x70, Bytes(7168, 0));
        ctrl->setBmicReply(0x59, Bytes(512, 0));
        ctrl->setBmicReply(VISIT_ERASE, Bytes(1024, 0));
        ctrl->setBmicReply(VISIT_NVRAM, Bytes(8192, 0x5A));
        // The power opcode is answered by parameter, with 1 and 3 apart, because the two
        // power-mode nodes come from two reads of one opcode. The activation opcode below is split
        // the same way.
        ctrl->setBmicReply(VISIT_POWER, 1, 0, Bytes(17, 0));
        ctrl->setBmicReply(VISIT_POWER, 3, 0, Bytes{0x04});
        ctrl->setBmicReply(VISIT_SENSORS, Bytes(1516, 0));
        ctrl->setBmicReply(VISIT_OFA, 3, 0, Bytes(16, 0xFF));
        ctrl->setBmicReply(VISIT_OFA, 1, 0, Bytes(16, 0));
        ctrl->setBmicReply(VISIT_OOB, 0x60000, 0, Bytes(256, 0));
        // Three blocks, one for each of the current, pending and default backplane nodes that a
        // full visit ends with. Block 2 gets no reply here.
        for (uint32_t block : {0u, 1u, 3u})
            ctrl->setBmicReply(VISIT_BP_PROTOCOL, block, 0, Bytes(98, 0));
    }
    // Every support attribute the visit gates a step on, TRUE.
    void supportEverything() {
        // Both erase attributes are listed because the erase step needs the two together.
        const char *yes[] = {Ctl::ATTR_NAME_DRIVE_ERASE_SUPPORTED,
                             Ctl::ATTR_NAME_LOGICAL_DRIVE_ERASE_SUPPORTED,
                             Ctl::ATTR_NAME_POWER_MODE_SUPPORTED,
                             Ctl::ATTR_NAME_CONTROLLER_OFA_ENABLED,
                             Ctl::ATTR_NAME_OOB_MESSAGING_INTERFACE_SUPPORTED,
                             Ctl::ATTR_NAME_CONTROLLER_SUPPORTS_BP_DISCOVERY_PROTOCOL_CONFIG};
        for (const char *name : yes)
            SchemaTest::setText(*controllerDevice, name, flagValue(name, true));
        // The sensor attribute is set from its own TRUE constant and so stays out of the loop over
        // flagValue.
        SchemaTest::setText(*controllerDevice, Ctl::ATTR_NAME_BMIC_SENSOR_SUPPORTED,
                            Ctl::ATTR_VALUE_BMIC_SENSOR_SUPPORTED_TRUE);
        // Any family but VTX_BRISKEL would let the MNP status and the NVRAM run; KARBISTO also
        // selects the GRELLOW layout for a board that is not on the FARNOSK list.
        setFamily(Ctl::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KARBISTO);
    }
    void setFamily(const std::string &family) {
        SchemaTest::setText(*controllerDevice, Ctl::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY, family);
    }

    // Runs the operation and hands back its diagnostic node. Success is expected even when a
    // command was made to fail, since such a failure is recorded inside the node and does not end
    // the visit.
    Core::AttributeCompositePtr visit() {
        Core::OperationReturn result = operation.visit(*controllerDevice);
        EXPECT_TRUE(result.isSuccess());
        Core::AttributeValue value = result.getAttribute(Keys::ATTR_NAME_DIAGNOSTIC_DATA);
        const Core::AttributeCompositePtr *node = value.get<Core::AttributeCompositePtr>();
        // Without a node the test is marked failed, and an empty node goes back so that the caller
        // can finish its checks without dereferencing null.
        if (node == nullptr) {
            ADD_FAILURE() << "no diagnostic node";
            return diagnosticNode();
        }
        EXPECT_EQ(Ctl::ATTR_VALUE_TYPE_ARRAY_CONTROLLER, entryText(*node, Keys::ATTR_NAME_TYPE));
        return *node;
    }

    // The opcodes the controller received, in order, each once per run of
    // the same opcode.
    std::vector<unsigned> opcodesSent() const {
        // Joins neighbours only: the two power reads give one 0xEE, while an identify sent again
        // after 0xC1 is listed a second time.
        std::vector<unsigned> out;
        for (const Sim::SimBmicCommand &command : ctrl->bmicCommands())
            if (out.empty() || out.back() != command.opcode)
                out.push_back(command.opcode);
        return out;
    }
};

// Every step's structure in step order: the identify dump, its feature
// pages, then the controller decoders, the NVRAM after the VPD pages.
TEST_F(ArrayControllerVisitTest, AppendsEveryStepInOrder) {
    // The fixed length 1000 covers offset 268 and bit 31 is set, so the feature pages are read.
    // The board id is not on the FARNOSK list, so the family picks the NVRAM layout.
    answerEverything(visitIdentify(1000, true, true, 0x12345678));
    supportEverything();
    Core::AttributeCompositePtr node = visit();
    // Two PAGE entries, as answerEverything loads a reply with two feature pages.
    std::vector<std::string> expected = {"IDENTIFY_CONTROLLER", "PAGE", "PAGE"};
    expected.insert(expected.end(), STEPS_ALWAYS_RUN.begin(), STEPS_ALWAYS_RUN.end());
    expected.insert(expected.end(),
                    {"ERASE_STATE", "VPD_PAGE_80", "VPD_PAGE_83 error", "GRELLOW_LOCAL_NVRAM",
                     "GET_POWER_MODE", "GET_DEFAULT_POWER_MODE", "SENSOR_INFO",
                     "OFA_INITIATE_STATUS_DATA", "OFA_RESPONSE_DATA", "OOB_MESSAGE_INTERFACE",
                     "BACKPLANE_DISCOVERY_PROTOCOL_CURRENT",
                     "BACKPLANE_DISCOVERY_PROTOCOL_PENDING_NEXT_REBOOT",
                     "BACKPLANE_DISCOVERY_PROTOCOL_DEFAULT"});
    EXPECT_EQ(expected, visitOrder(node));
    // The dump's size is that of the whole reply, 1024, and not the fixed length of 1000 stored in
    // it.
    EXPECT_EQ("u64:1024", typed(*entryOf(childrenOf(node)[0], Keys::ATTR_NAME_SIZE)));
    EXPECT_EQ("{ATTR_NAME_UNIQUE_ID=" +
                  controllerDevice->getAttributeAsString(
                      Interface::KORALMod::Device::ATTR_NAME_UNIQUE_ID) +
                  "}",
              typed(*entryOf(node, Keys::ATTR_NAME_ASSOCIATION)));
    // 0x11 and 0x61 come twice: first for the visit, then on either side of 0x64 for the
    // controller-parameters decoder. The VPD pages leave no opcode between 0xE5 and 0x43, though
    // their nodes lie between those two steps.
    const std::vector<unsigned> opcodes = {0x11, 0x61, 0xC1, 0x11, 0x64, 0x61, 0x17, 0x72, 0x66,
                                           0x70, 0x59, 0xE5, 0x43, 0xEE, 0x78, 0xD4, 0x80, 0x83};
    EXPECT_EQ(opcodes, opcodesSent());
    // The visit reads nothing but senses.
    for (const Sim::SimBmicCommand &command : ctrl->bmicCommands())
        EXPECT_FALSE(command.write) << std::hex << unsigned(command.opcode);
}

// A failed identify is recorded first; the later steps all run, without
// feature pages and with board id 0.
TEST_F(ArrayControllerVisitTest, AnIdentifyFailureLeavesTheOtherStepsRunning) {
    answerEverything(visitIdentify(1000, true, true));
    // The visit's identify, and the retries of none: an illegal request.
    ctrl->queueBmicAnswer(VISIT_IDENTIFY, Sim::SimBmicAnswer::checkCondition(5, 0x20, 0));
    // The queued answer is used up by the first identify. The standing reply is still there for
    // the next one, so the failure hits the visit's own identify alone.
    Core::AttributeCompositePtr node = visit();
    std::vector<std::string> expected = {"IDENTIFY_CONTROLLER error"};
    expected.insert(expected.end(), STEPS_ALWAYS_RUN.begin(), STEPS_ALWAYS_RUN.end());
    // No support attribute is set here, so the erase, power, sensor, activation and backplane
    // steps are absent. With no family and board id 0 the NVRAM falls to the JOSKAR layout.
    expected.insert(expected.end(), {"VPD_PAGE_80", "VPD_PAGE_83 error", "JOSKAR_LOCAL_NVRAM"});
    EXPECT_EQ(expected, visitOrder(node));
    // The controller-parameters decoder sent its own identify, which
    // succeeded and opened its own feature-page read; the visit read none.
    EXPECT_EQ(1u, ctrl->bmicCommandsFor(VISIT_PAGES).size());
}

// The feature pages follow the identify only when the reply covers offset
// 268 and sets bit 31 there.
TEST_F(ArrayControllerVisitTest, ReadsTheFeaturePagesOnlyUnderTheirGate) {
    struct Row {
        uint32_t fixedLength;
        bool lengthValid, bit31;
        size_t pageNodes;
    };
    // A fixed length of 268 covers bytes 0 to 267 and just misses the field; 269 is enough,
    // although bit 31 itself lies in byte 271. The next two rows clear one condition each, and the
    // last one has length to spare.
    const Row rows[] = {{268, true, true, 0},
                        {269, true, true, 2},
                        {269, false, true, 0},
                        {269, true, false, 0},
                        {1000, true, true, 2}};
    for (const Row &row : rows) {
        SCOPED_TRACE(std::to_string(row.fixedLength) + (row.lengthValid ? " valid" : "") +
                     (row.bit31 ? " bit31" : ""));
        // The order matters: new kernel, then its device, then the schema controller, then the
        // replies. ctrl still points at the former kernel's device until it is assigned again.
        renewKernel("gate");
        ctrl = &kernel.emplaceDevice<Sim::SimArrayController>(BmicTest::CISS_NODE);
        makeController(32, 128);
        answerEverything(visitIdentify(row.fixedLength, row.lengthValid, row.bit31));
        const std::vector<std::string> order = visitOrder(visit());
        EXPECT_EQ(row.pageNodes, size_t(std::count(order.begin(), order.end(), "PAGE")));
        ASSERT_GE(order.size(), 2u);
        EXPECT_EQ("IDENTIFY_CONTROLLER", order[0]);
        // Index 1 without pages and index 3 with two: the pages lie directly between the identify
        // dump and the first controller decoder.
        EXPECT_EQ("CACHE_CONFIG_STATUS", order[1 + row.pageNodes]);
    }
}

// The attribute gates: each step runs only when its attribute holds its
// TRUE value (one of the two erase attributes is not enough); VTX_BRISKEL
// leaves out the MNP status and the NVRAM.
TEST_F(ArrayControllerVisitTest, GatesStepsOnTheControllersAttributes) {
    struct Row {
        const char *what;
        std::vector<std::pair<std::string, std::string>> attributes;
        // Opcodes that must appear in the log at least once, and opcodes that must not appear. An
        // opcode in neither list is not checked for that row.
        std::vector<uint8_t> sent, notSent;
    };
    const std::string briskel = Ctl::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_VTX_BRISKEL;
    const std::string driveErase = Ctl::ATTR_NAME_DRIVE_ERASE_SUPPORTED;
    const std::string ldErase = Ctl::ATTR_NAME_LOGICAL_DRIVE_ERASE_SUPPORTED;
    const std::string power = Ctl::ATTR_NAME_POWER_MODE_SUPPORTED;
    const std::string ofa = Ctl::ATTR_NAME_CONTROLLER_OFA_ENABLED;
    // The first row shows what runs with no attribute set. In the last row the text is the TRUE
    // value with a blank added, which must not open the gate: the comparison is exact.
    const Row rows[] = {
        {"none",
         {},
         {VISIT_MNP, VISIT_NVRAM},
         {VISIT_ERASE, VISIT_POWER, VISIT_SENSORS, VISIT_OFA, VISIT_OOB, VISIT_BP_PROTOCOL}},
        {"VTX_BRISKEL",
         {{Ctl::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY, briskel}},
         {},
         {VISIT_MNP, VISIT_NVRAM}},
        {"drive erase alone",
         {{driveErase, flagValue(driveErase.c_str(), true)}},
         {},
         {VISIT_ERASE}},
        {"both erases",
         {{driveErase, flagValue(driveErase.c_str(), true)},
          {ldErase, flagValue(ldErase.c_str(), true)}},
         {VISIT_ERASE},
         {}},
        {"erase FALSE",
         {{driveErase, flagValue(driveErase.c_str(), true)},
          {ldErase, flagValue(ldErase.c_str(), false)}},
         {},
         {VISIT_ERASE}},
        {"power modes", {{power, flagValue(power.c_str(), true)}}, {VISIT_POWER}, {}},
        {"sensors",
         {{Ctl::ATTR_NAME_BMIC_SENSOR_SUPPORTED, Ctl::ATTR_VALUE_BMIC_SENSOR_SUPPORTED_TRUE}},
         {VISIT_SENSORS},
         {}},
        {"activation", {{ofa, flagValue(ofa.c_str(), true)}}, {VISIT_OFA}, {}},
        {"activation not TRUE",
         {{ofa, "ATTR_VALUE_CONTROLLER_OFA_ENABLED_TRUE "}},
         {},
         {VISIT_OFA}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        renewKernel(row.what);
        ctrl = &kernel.emplaceDevice<Sim::SimArrayController>(BmicTest::CISS_NODE);
        makeController(32, 128);
        // Bit 31 is clear, so the visit reads no feature pages; they play no part in these gates.
        answerEverything(visitIdentify(1000, true, false));
        // The attributes go on after makeController, because they belong to the controller it has
        // just built.
        for (const auto &attribute : row.attributes)
            SchemaTest::setText(*controllerDevice, attribute.first, attribute.second);
        // The returned node is not needed, as this test judges by the log; the checks inside
        // visit() still apply.
        visit();
        // The cast to unsigned in the message makes the opcode print as a hex number; a uint8_t
        // would be streamed as a character.
        for (uint8_t opcode : row.sent)
            EXPECT_FALSE(ctrl->bmicCommandsFor(opcode).empty()) << std::hex << unsigned(opcode);
        for (uint8_t opcode : row.notSent)
            EXPECT_TRUE(ctrl->bmicCommandsFor(opcode).empty()) << std::hex << unsigned(opcode);
    }
}

// No step shows the board power: with or without power modes, and with the
// consumption the information read published, the visit adds no
// "TOTAL_BOARD_POWER" node.
TEST_F(ArrayControllerVisitTest, LeavesTheBoardPowerOut) {
    answerEverything(visitIdentify(1000, true, false));
    controllerDevice->addAttribute(Core::AttributePair(Ctl::ATTR_NAME_POWER_CONSUMPTION,
                                                       Core::AttributeValue(uint32_t(9800))));
    // Both passes use one controller. The attribute is overwritten and the replies still stand, so
    // the second visit differs from the first in the power gate only.
    for (bool powerModes : {false, true}) {
        SCOPED_TRACE(powerModes ? "power modes" : "no power modes");
        SchemaTest::setText(*controllerDevice, Ctl::ATTR_NAME_POWER_MODE_SUPPORTED,
                            flagValue(Ctl::ATTR_NAME_POWER_MODE_SUPPORTED, powerModes));
        const std::vector<std::string> order = visitOrder(visit());
        EXPECT_EQ(order.end(), std::find(order.begin(), order.end(), "TOTAL_BOARD_POWER"));
        // Proves that the gate really switched. Otherwise a power step that never ran would also
        // explain the missing board power.
        EXPECT_EQ(powerModes,
                  order.end() != std::find(order.begin(), order.end(), "GET_POWER_MODE"));
    }
}

// The expansion ability gets the controller's logical drives, found below
// it; without any it still runs, on an empty list.
TEST_F(ArrayControllerVisitTest, HandsTheExpansionAbilityTheLogicalDrives) {
    answerEverything(visitIdentify(1000, true, false));
    // Each call runs a complete new visit and counts the capability lines of its expansion node,
    // so it sees the drives added since the last call.
    const auto capabilityNodes = [&]() {
        for (const Core::AttributeCompositePtr &child : childrenOf(visit()))
            if (entryText(child, Keys::ATTR_NAME_NAME) == "SENSE_EXPANSION_ABILITY")
                return linesOf(child, "pbTransformationCapabilityStatus").size();
        ADD_FAILURE() << "no expansion ability";
        return size_t(0);
    };
    EXPECT_EQ(0u, capabilityNodes());
    // Two drives with a gap in their numbers: a result of 2 counts the drives, where one based on
    // the highest number would not be 2.
    for (uint16_t number : {4, 7}) {
        Common::shared_ptr<Schema::LogicalDrive> drive(new Schema::LogicalDrive(number, "ld"));
        SchemaTest::setText(*drive, Interface::StorageMod::LogicalDrive::ATTR_NAME_DRIVE_NUMBER,
                            std::to_string(number));
        controllerDevice->AddDevice(drive);
    }
    EXPECT_EQ(2u, capabilityNodes());
}

// The NVRAM layout by board and family, and what its dump holds.
TEST_F(ArrayControllerVisitTest, DumpsTheLocalNvramInTheLayoutOfItsBoard) {
    const uint32_t farnoskBoard = 0x0A4E0011u; // vendor 0x0011, device 0x0A4E
    // Replaces a list that outlives this test. It holds ids with the halves swapped, so 0x0A4E0011
    // is entered as 0x00110A4E.
    setFarnoskLocalNvramBoardIds({swapBoardIdHalves(farnoskBoard)});
    struct Row {
        std::string family;
        uint32_t boardId;
        Operations::LocalNvramLayout layout;
    };
    const std::string grellow = Ctl::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_GRELLOW;
    const std::string karbisto = Ctl::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KARBISTO;
    const std::string paskivo = Ctl::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_PASKIVO;
    const std::string briskel = Ctl::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_VTX_BRISKEL;
    // A listed board wins over the family, as KARBISTO turns from GRELLOW to FARNOSK. VTX_BRISKEL
    // wins over both and gives no layout even for the listed board. An empty family is treated
    // like JOSKAR.
    const Row rows[] = {
        {grellow, 0, Operations::LOCAL_NVRAM_GRELLOW},
        {karbisto, 0, Operations::LOCAL_NVRAM_GRELLOW},
        {paskivo, 0, Operations::LOCAL_NVRAM_GRELLOW},
        {"", 0, Operations::LOCAL_NVRAM_JOSKAR},
        {Ctl::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_JOSKAR, 0, Operations::LOCAL_NVRAM_JOSKAR},
        {karbisto, farnoskBoard, Operations::LOCAL_NVRAM_FARNOSK},
        {"", farnoskBoard, Operations::LOCAL_NVRAM_FARNOSK},
        // The list holds swapped ids: the id as the list holds it is no match.
        {karbisto, swapBoardIdHalves(farnoskBoard), Operations::LOCAL_NVRAM_GRELLOW},
        {briskel, farnoskBoard, Operations::LOCAL_NVRAM_NONE},
        {briskel, 0, Operations::LOCAL_NVRAM_NONE},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.layout, Operations::localNvramLayoutFor(row.family, row.boardId))
            << row.family << " " << std::hex << row.boardId;

    // Through the visit: the FARNOSK board's 1024 bytes, raw member last.
    answerEverything(visitIdentify(1000, true, false, farnoskBoard));
    // Takes the place of the 8192 bytes that answerEverything has just set, so it must come after
    // that call.
    ctrl->setBmicReply(VISIT_NVRAM, Bytes(1024, 0xA5));
    setFamily(karbisto);
    Core::AttributeCompositePtr node = visit();
    // Put back ahead of the first ASSERT, which would leave the test at once and let later tests
    // run with the changed list.
    setFarnoskLocalNvramBoardIds(builtInFarnoskLocalNvramBoardIds());
    std::vector<Sim::SimBmicCommand> sent = ctrl->bmicCommandsFor(VISIT_NVRAM);
    ASSERT_EQ(1u, sent.size());
    // The requested length comes from the layout: 1024 bytes for FARNOSK.
    EXPECT_EQ(1024u, sent[0].transferLength);
    Core::AttributeCompositePtr structure;
    for (const Core::AttributeCompositePtr &child : childrenOf(node))
        if (entryText(child, Keys::ATTR_NAME_NAME) == "FARNOSK_LOCAL_NVRAM")
            structure = child;
    ASSERT_FALSE(structure.isNull());
    std::vector<Core::AttributeCompositePtr> members = childrenOf(structure);
    ASSERT_FALSE(members.empty());
    EXPECT_EQ("bNVRAMRawHexDump", entryText(members.back(), Keys::ATTR_NAME_NAME));
    EXPECT_EQ("u64:1024", typed(*entryOf(members.back(), Keys::ATTR_NAME_SIZE)));
    EXPECT_EQ("u8:0", typed(*entryOf(members.back(), Keys::ATTR_NAME_OFFSET)));
    // Each byte prints as four characters such as "0xA5" with a blank between bytes, so 1024 bytes
    // give 1024 x 5 - 1 = 5119 characters.
    EXPECT_EQ(1024u * 5 - 1, entryText(members.back(), Keys::ATTR_NAME_VALUE).size());
}

// GRELLOW 8192 bytes with its raw member, JOSKAR 4096 without; a failed
// NVRAM read is its error record, with no other layout tried.
TEST_F(ArrayControllerVisitTest, NvramDumpsAndFailures) {
    struct Row {
        std::string family;
        bool fail;
        uint32_t length;
        // The name in visitOrder's form, so a failed read carries " error" at its end.
        std::string node;
        std::string last;
    };
    const Row rows[] = {
        {Ctl::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_GRELLOW, false, 8192, "GRELLOW_LOCAL_NVRAM",
         "bNVRAMRawHexDump"},
        {"", false, 4096, "JOSKAR_LOCAL_NVRAM", "bRawNVRAM"},
        {Ctl::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_GRELLOW, true, 8192,
         "GRELLOW_LOCAL_NVRAM error", "bASCQ"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.node);
        renewKernel(row.node);
        ctrl = &kernel.emplaceDevice<Sim::SimArrayController>(BmicTest::CISS_NODE);
        makeController(32, 128);
        answerEverything(visitIdentify(1000, true, false));
        ctrl->setBmicReply(VISIT_NVRAM, Bytes(row.length, 0x11));
        // Queued ahead of the standing reply. A second try would succeed, so the count of one
        // command below also shows that the read is not repeated.
        if (row.fail)
            ctrl->queueBmicAnswer(VISIT_NVRAM, Sim::SimBmicAnswer::checkCondition(5, 0x24, 0));
        // For the row without a family the attribute is left unset instead of being set to an
        // empty text.
        if (!row.family.empty())
            setFamily(row.family);
        Core::AttributeCompositePtr node = visit();
        std::vector<Sim::SimBmicCommand> sent = ctrl->bmicCommandsFor(VISIT_NVRAM);
        ASSERT_EQ(1u, sent.size());
        EXPECT_EQ(row.length, sent[0].transferLength);
        const std::vector<std::string> order = visitOrder(node);
        const size_t at = std::find(order.begin(), order.end(), row.node) - order.begin();
        // find gives the end when the name is absent, which makes at equal to the size; the test
        // must stop before it is used as an index.
        ASSERT_LT(at, order.size());
        EXPECT_EQ("VPD_PAGE_83 error", order[at - 1]) << "after the VPD pages";
        // visitOrder writes one entry per child, so the same index finds the node itself.
        std::vector<Core::AttributeCompositePtr> members = childrenOf(childrenOf(node)[at]);
        ASSERT_FALSE(members.empty());
        EXPECT_EQ(row.last, entryText(members.back(), Keys::ATTR_NAME_NAME));
    }
}

} // namespace
