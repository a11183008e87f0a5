#include "readdevicediagnosticinfo.h"

#include "interfacediagnosticmod.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "schemaarraycontroller.h"
#include "schemalogicaldrive.h"
#include "structureproxy.h"

#include "DIAGNOSTICMOD/diagnostictreetestsupport.h"
#include "STORAGEMOD/operations/physicaldrivetestsupport.h"
#include "sim/sim_arraycontroller.h"
#include "sim/sim_bmicreplies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace Tree = Interface::DiagnosticMod::AttributeComposite;
namespace Ld = Interface::StorageMod::LogicalDrive;
using DiagnosticTreeTest::childrenOf;
using DiagnosticTreeTest::entryText;
using Operations::ReadDeviceDiagnosticInfo;
using Sim::Bytes;
using Sim::SimBmicAnswer;
using Sim::Bmic::putLe;

const uint8_t LD_IDENTIFY = 0x10;
const uint8_t LD_CONFIG = 0x50;
const uint8_t LD_STATUS = 0x12;
const uint8_t LD_PAIRS = 0x5D;
const uint16_t LD_NUMBER = 3;

// The VPD pages a logical drive's visit ends with append one node each.
const size_t LD_VPD_NODES = 2;

// The visit's children up to the VPD pages, each "NAME" with " error" for a
// command-error record; the VPD nodes are checked and left out.
std::vector<std::string> ldStructures(const Core::AttributeCompositePtr &node) {
    std::vector<Core::AttributeCompositePtr> children = childrenOf(node);
    EXPECT_GE(children.size(), LD_VPD_NODES);
    std::vector<std::string> out;
    for (size_t i = 0; i < children.size(); ++i) {
        const std::string name = entryText(children[i], Tree::ATTR_NAME_NAME);
        if (i + LD_VPD_NODES >= children.size()) {
            const size_t page = i + LD_VPD_NODES - children.size();
            EXPECT_EQ(page == 0 ? "VPD_PAGE_80" : "VPD_PAGE_83", name);
            continue;
        }
        std::vector<Core::AttributeCompositePtr> members = childrenOf(children[i]);
        const bool error = !members.empty() && members[0]->first == Tree::ATTR_NAME_ERROR;
        out.push_back(name + (error ? " error" : ""));
    }
    return out;
}

Core::AttributeCompositePtr ldStructure(const Core::AttributeCompositePtr &node, const char *name) {
    for (const Core::AttributeCompositePtr &child : childrenOf(node))
        if (entryText(child, Tree::ATTR_NAME_NAME) == name)
            return child;
    return Core::AttributeCompositePtr(new Core::AttributeComposite());
}

size_t ldChildCount(const Core::AttributeCompositePtr &structure, const char *member) {
    return childrenOf(ReadDeviceDiagnosticInfo::findMember(structure, member)).size();
}

class LogicalDriveVisitTest : public PhysicalDriveTest::PhysicalDriveBench {
protected:
    void SetUp() override {
        PhysicalDriveTest::PhysicalDriveBench::SetUp();
        registerControllerStructures(false);
    }

    // A logical drive of the number under the controller, with the RAID
    // text unless null.
    Common::shared_ptr<Schema::LogicalDrive> addDrive(const char *raid) {
        Common::shared_ptr<Schema::LogicalDrive> drive(new Schema::LogicalDrive(LD_NUMBER, ""));
        if (raid != nullptr)
            drive->addAttribute(
                Core::AttributePair(Ld::ATTR_NAME_RAID, Core::AttributeValue(std::string(raid))));
        controllerDevice->AddDevice(drive);
        return drive;
    }

    // Drives 0 and 1 of a RAID 1 as data drives, each the other's partner,
    // drive 1 remapped; every reply of its default length.
    void answerMirror() {
        Bytes identify(512, 0);
        identify[24] = 0x01;
        ctrl->setBmicReply(LD_IDENTIFY, 0, LD_NUMBER, identify);
        Bytes config(1024, 0);
        putLe(config, 12, 2, 2);
        putLe(config, 14, 1, 2);
        config[98] = 0x03;
        putLe(config, 256, 1024, 4);
        ctrl->setBmicReply(LD_CONFIG, 0, LD_NUMBER, config);
        Bytes status(3584, 0);
        putLe(status, 555 + 2, 5, 2);
        putLe(status, 1020, 3584, 4);
        ctrl->setBmicReply(LD_STATUS, 0, LD_NUMBER, status);
        Bytes pairs(1536, 0);
        putLe(pairs, 0, 1, 2);
        putLe(pairs, 2, 0, 2);
        putLe(pairs, 516, 1536, 4);
        ctrl->setBmicReply(LD_PAIRS, 0, LD_NUMBER, pairs);
    }
    void failNext(uint8_t opcode) {
        ctrl->queueBmicAnswer(opcode, SimBmicAnswer::checkCondition(5, 0x24, 0));
    }

    Core::AttributeCompositePtr perform(Core::Device &device) {
        Core::OperationReturn result = device.Perform(&diagnostic);
        EXPECT_TRUE(result.isSuccess());
        Core::AttributeValue value = result.getAttribute(Tree::ATTR_NAME_DIAGNOSTIC_DATA);
        const Core::AttributeCompositePtr *node = value.get<Core::AttributeCompositePtr>();
        EXPECT_NE(nullptr, node);
        if (node == nullptr)
            return Core::AttributeCompositePtr(new Core::AttributeComposite());
        EXPECT_EQ(Ld::ATTR_VALUE_TYPE_LOGICAL_DRIVE, entryText(*node, Tree::ATTR_NAME_TYPE));
        return *node;
    }

    // Each command of the opcode as its drive index.
    std::vector<uint16_t> sentTo(uint8_t opcode) const {
        std::vector<uint16_t> out;
        for (const Sim::SimBmicCommand &command : ctrl->bmicCommandsFor(opcode))
            out.push_back(command.driveIndex);
        return out;
    }

    ReadDeviceDiagnosticInfo diagnostic;
};

const std::vector<std::string> LD_ALL_FOUR = {"IDENTIFY_LOGICAL_DRIVE", "LOGICAL_DRIVE_CONFIG",
                                              "LOGICAL_DRIVE_STATUS", "MIRROR_DRIVE_PAIR_INFO"};
const std::vector<std::string> LD_NO_PAIRS = {"IDENTIFY_LOGICAL_DRIVE", "LOGICAL_DRIVE_CONFIG",
                                              "LOGICAL_DRIVE_STATUS"};

} // namespace

// The RAID texts the logical drive read publishes for the paired levels
// open the mirror step, exactly and in no other spelling; every command
// goes to the drive's number, each once, in step order.
TEST_F(LogicalDriveVisitTest, MirrorPairsOnlyForPairedLevels) {
    const struct {
        const char *raid; // null: no RAID attribute
        bool pairs;
    } rows[] = {
        {"ATTR_VALUE_RAID_1", true},
        {"ATTR_VALUE_RAID_10", true},
        {"ATTR_VALUE_RAID_1ADM", true},
        {"ATTR_VALUE_RAID_10ADM", true},
        {"ATTR_VALUE_RAID_50", true},
        {"ATTR_VALUE_RAID_60", true},
        {"ATTR_VALUE_RAID_5", false},
        {"ATTR_VALUE_RAID_0", false},
        {"ATTR_VALUE_RAID_1TRIPLE", false},
        {"ATTR_VALUE_RAID_10TRIPLE", false},
        {"attr_value_raid_1", false},
        {"ATTR_VALUE_RAID_1 ", false},
        {nullptr, false},
    };
    for (const auto &row : rows) {
        const std::string label = row.raid != nullptr ? row.raid : "no RAID";
        SCOPED_TRACE(label);
        freshController(label, 128);
        answerMirror();
        Common::shared_ptr<Schema::LogicalDrive> drive = addDrive(row.raid);
        Core::AttributeCompositePtr node = perform(*drive);
        EXPECT_EQ(row.pairs ? LD_ALL_FOUR : LD_NO_PAIRS, ldStructures(node));
        EXPECT_EQ((row.pairs ? 4u : 3u) + LD_VPD_NODES, childrenOf(node).size());
        EXPECT_EQ(std::vector<uint16_t>{LD_NUMBER}, sentTo(LD_IDENTIFY));
        EXPECT_EQ(std::vector<uint16_t>{LD_NUMBER}, sentTo(LD_CONFIG));
        EXPECT_EQ(std::vector<uint16_t>{LD_NUMBER}, sentTo(LD_STATUS));
        EXPECT_EQ(row.pairs ? std::vector<uint16_t>{LD_NUMBER} : std::vector<uint16_t>(),
                  sentTo(LD_PAIRS));
        // The configuration's members reach the status and mirror steps.
        EXPECT_EQ(2u, ldChildCount(ldStructure(node, "LOGICAL_DRIVE_STATUS"), "pwBigRemapCount"));
        if (row.pairs) {
            EXPECT_EQ(2u,
                      ldChildCount(ldStructure(node, "MIRROR_DRIVE_PAIR_INFO"), "pwPairedDrive"));
        }
        EXPECT_EQ(1u,
                  ldChildCount(ldStructure(node, "IDENTIFY_LOGICAL_DRIVE"), "bBIOSDisableFlag"));
    }
}

// A failed command leaves its error record in its place and the visit goes
// on; with every command failed the tree holds error records only, and the
// result is still a success. Without the configuration no drive is a
// member: no remap or pair entries.
TEST_F(LogicalDriveVisitTest, FailedCommandsLeaveRecordsAndTheVisitGoesOn) {
    const struct {
        const char *what;
        std::vector<uint8_t> failing;
        std::vector<std::string> structures;
        size_t remapEntries;
        size_t pairEntries;
    } rows[] = {
        {"identify",
         {LD_IDENTIFY},
         {"IDENTIFY_LOGICAL_DRIVE error", "LOGICAL_DRIVE_CONFIG", "LOGICAL_DRIVE_STATUS",
          "MIRROR_DRIVE_PAIR_INFO"},
         2,
         2},
        {"configuration",
         {LD_CONFIG},
         {"IDENTIFY_LOGICAL_DRIVE", "LOGICAL_DRIVE_CONFIG error", "LOGICAL_DRIVE_STATUS",
          "MIRROR_DRIVE_PAIR_INFO"},
         0,
         0},
        {"status",
         {LD_STATUS},
         {"IDENTIFY_LOGICAL_DRIVE", "LOGICAL_DRIVE_CONFIG", "LOGICAL_DRIVE_STATUS error",
          "MIRROR_DRIVE_PAIR_INFO"},
         0,
         2},
        {"mirror pairs",
         {LD_PAIRS},
         {"IDENTIFY_LOGICAL_DRIVE", "LOGICAL_DRIVE_CONFIG", "LOGICAL_DRIVE_STATUS",
          "MIRROR_DRIVE_PAIR_INFO error"},
         2,
         0},
        {"all",
         {LD_IDENTIFY, LD_CONFIG, LD_STATUS, LD_PAIRS},
         {"IDENTIFY_LOGICAL_DRIVE error", "LOGICAL_DRIVE_CONFIG error",
          "LOGICAL_DRIVE_STATUS error", "MIRROR_DRIVE_PAIR_INFO error"},
         0,
         0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        freshController(row.what, 128);
        answerMirror();
        for (uint8_t opcode : row.failing)
            failNext(opcode);
        Core::AttributeCompositePtr node = perform(*addDrive("ATTR_VALUE_RAID_1"));
        EXPECT_EQ(row.structures, ldStructures(node));
        EXPECT_EQ(row.remapEntries,
                  ldChildCount(ldStructure(node, "LOGICAL_DRIVE_STATUS"), "pwBigRemapCount"));
        EXPECT_EQ(row.pairEntries,
                  ldChildCount(ldStructure(node, "MIRROR_DRIVE_PAIR_INFO"), "pwPairedDrive"));
        for (const std::string &structure : ldStructures(node)) {
            const bool error =
                structure.size() > 6 && structure.compare(structure.size() - 6, 6, " error") == 0;
            if (!error)
                continue;
            std::vector<Core::AttributeCompositePtr> record =
                childrenOf(ldStructure(node, structure.substr(0, structure.size() - 6).c_str()));
            ASSERT_EQ(5u, record.size());
            EXPECT_EQ("0x05", entryText(record[2], Tree::ATTR_NAME_VALUE));
        }
    }
}

// A controller of 1024 drives: each growing reply is asked for its length
// once, then read whole (the mirror pairs' 3584 bytes), and the extended
// tables are read from the whole reply; the identify reply has no length.
TEST_F(LogicalDriveVisitTest, NegotiatedRepliesHoldTheExtendedTables) {
    freshController("1024 drives", 1024);
    Bytes identify(512, 0);
    ctrl->setBmicReply(LD_IDENTIFY, 0, LD_NUMBER, identify);
    Bytes config(1536, 0);
    config[98] = 0x04; // drive 2
    putLe(config, 250, 1024, 2);
    putLe(config, 252, 1024 + 128, 2);
    putLe(config, 256, 1536, 4);
    config[1024 + 1023 / 8] = 0x80; // drive 1023 in the extended map
    ctrl->setBmicReply(LD_CONFIG, 0, LD_NUMBER, config);
    Bytes status(8192, 0);
    putLe(status, 1020, 8192, 4);
    putLe(status, 1008, 4000, 2);
    status[4000 + 1000 / 8] = uint8_t(1u << (1000 % 8)); // active spare 1000
    putLe(status, 1012, 5000, 2);
    putLe(status, 5000 + 2 * 1000, 77, 2); // replaces device 77
    ctrl->setBmicReply(LD_STATUS, 0, LD_NUMBER, status);
    Bytes pairs(3584, 0);
    putLe(pairs, 512, 1536, 2);
    putLe(pairs, 514, 1024, 2);
    putLe(pairs, 516, 3584, 4);
    putLe(pairs, 1536 + 2 * 2, 1020, 2); // drive 2 pairs with 1020
    ctrl->setBmicReply(LD_PAIRS, 0, LD_NUMBER, pairs);

    Core::AttributeCompositePtr node = perform(*addDrive("ATTR_VALUE_RAID_1"));
    EXPECT_EQ(LD_ALL_FOUR, ldStructures(node));
    const struct {
        uint8_t opcode;
        std::vector<uint32_t> buffers;
    } sends[] = {{LD_IDENTIFY, {512}},
                 {LD_CONFIG, {1024, 1536}},
                 {LD_STATUS, {3584, 8192}},
                 {LD_PAIRS, {1536, 3584}}};
    for (const auto &send : sends) {
        SCOPED_TRACE(int(send.opcode));
        std::vector<uint32_t> buffers;
        for (const Sim::SimBmicCommand &command : ctrl->bmicCommandsFor(send.opcode))
            buffers.push_back(command.bufferSize);
        EXPECT_EQ(send.buffers, buffers);
    }

    Core::AttributeCompositePtr data = ReadDeviceDiagnosticInfo::findMember(
        ldStructure(node, "LOGICAL_DRIVE_CONFIG"), "bExtendedDriveAssignmentMap");
    EXPECT_EQ("1024", entryText(data, Tree::ATTR_NAME_OFFSET));
    EXPECT_EQ("1024", entryText(data, Tree::ATTR_NAME_SIZE));
    ASSERT_EQ(1u, childrenOf(data).size());
    EXPECT_EQ("1023", entryText(childrenOf(data)[0], Tree::ATTR_NAME_VALUE));

    std::vector<Core::AttributeCompositePtr> replaced =
        childrenOf(ReadDeviceDiagnosticInfo::findMember(ldStructure(node, "LOGICAL_DRIVE_STATUS"),
                                                        "wExtendedSpareToReplaceMap"));
    ASSERT_EQ(1u, replaced.size());
    EXPECT_EQ("1000", entryText(replaced[0], Tree::ATTR_NAME_VALUE));

    Core::AttributeCompositePtr paired = ReadDeviceDiagnosticInfo::findMember(
        ldStructure(node, "MIRROR_DRIVE_PAIR_INFO"), "wExtendedPairedDrive");
    EXPECT_EQ("1536", entryText(paired, Tree::ATTR_NAME_OFFSET));
    EXPECT_EQ("1024", entryText(paired, Tree::ATTR_NAME_SIZE));
    ASSERT_EQ(1u, childrenOf(paired).size());
    EXPECT_EQ("2", entryText(childrenOf(paired)[0], Tree::ATTR_NAME_VALUE));
    const Core::AttributeMap *map = childrenOf(paired)[0]->second.get<Core::AttributeMap>();
    ASSERT_NE(nullptr, map);
    const Core::AttributePair *meta =
        map->find(Tree::ATTR_NAME_META_VALUE)->second.get<Core::AttributePair>();
    ASSERT_NE(nullptr, meta);
    EXPECT_EQ(Tree::ATTR_NAME_ASSOCIATION, meta->first);
    EXPECT_EQ("1020", meta->second.get<Core::AttributeMap>()->begin()->second.text());
}
