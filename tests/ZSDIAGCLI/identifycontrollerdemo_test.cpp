/*
 * Checks how a controller's identify reply is turned into a tree of named members and explained by
 * child nodes and meta values. Each test lays out a simulated server, then, in a fresh process,
 * discovers the device tree, picks out the array controllers and passes each to a helper that
 * reads, decodes and annotates the reply. Other helpers flatten the resulting tree into short
 * strings, so that whole lists can be compared at once. One test covers two controllers with small
 * drive maps, the other a controller with 256 drives and extended maps.
 */
#include "DIAGNOSTICMOD/diagnostictreetestsupport.h"
#include "demo/demoserver.h"
#include "demo/demotreesupport.h"
#include "demo/scaledserver.h"
#include "simtest/simmachinetest.h"

#include "testutil/freshprocess.h"

#include "controllerinfocmds.h"
#include "interfacediagnosticmod.h"
#include "readdevicediagnosticinfo.h"
#include "schemaarraycontroller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Adds nothing to the base fixture but a suite name; the tests hand themselves to the layout
// functions as the machine to fill.
class IdentifyControllerDemoTest : public Sim::SimMachineTest {};

namespace IdentifyDemoTree = Interface::DiagnosticMod::AttributeComposite;
using DiagnosticTreeTest::childrenOf;
using DiagnosticTreeTest::entryText;

// A node's meta value as "attribute=value"; "" without one.
std::string identifyDemoMeta(const Core::AttributeCompositePtr &node) {
    // A node need not hold an attribute map, so the pointer is tested before the lookup; both a
    // missing map and a missing entry count as no meta value.
    const Core::AttributeMap *map = node->second.get<Core::AttributeMap>();
    if (map == nullptr || map->find(IdentifyDemoTree::ATTR_NAME_META_VALUE) == map->end())
        return std::string();
    const Core::AttributePair *pair =
        map->find(IdentifyDemoTree::ATTR_NAME_META_VALUE)->second.get<Core::AttributePair>();
    // A meta value that is present but not an attribute pair gives "?", which keeps it apart from
    // the empty string for none and makes a comparison fail visibly.
    return pair != nullptr ? pair->first + "=" + pair->second.text() : std::string("?");
}

// Each member that the decodings added to, as "member: N" (its child
// count), then "member = meta" for a value annotation.
std::vector<std::string> identifyDemoAnnotations(const Core::AttributeCompositePtr &structure) {
    std::vector<std::string> out;
    for (const Core::AttributeCompositePtr &member : childrenOf(structure)) {
        const std::string name = entryText(member, IdentifyDemoTree::ATTR_NAME_NAME);
        // A member with neither children nor a meta value is left out, so the result names only
        // what the annotation touched. One with both gives two entries, the count first.
        if (!childrenOf(member).empty())
            out.push_back(name + ": " + std::to_string(childrenOf(member).size()));
        if (!identifyDemoMeta(member).empty())
            out.push_back(name + " = " + identifyDemoMeta(member));
    }
    return out;
}

// The bit nodes under one member, in order, as "VALUE meta" ("VALUE -" for
// a drive node).
std::vector<std::string> identifyDemoBits(const Core::AttributeCompositePtr &structure,
                                          const char *member) {
    std::vector<std::string> out;
    for (const Core::AttributeCompositePtr &bit :
         childrenOf(Operations::ReadDeviceDiagnosticInfo::findMember(structure, member))) {
        const std::string meta = identifyDemoMeta(bit);
        // The value is the bit's number as text: bit 3 of the flags gives "3
        // ATTR_NAME_CONTROLLER_FLAG=...", while a node for drive 0 has no meta value and gives "0
        // -".
        out.push_back(entryText(bit, IdentifyDemoTree::ATTR_NAME_VALUE) + " " +
                      (meta.empty() ? std::string("-") : meta));
    }
    return out;
}

// The controller's identify reply, dumped and explained as its diagnostic
// visit does.
Core::AttributeCompositePtr identifyDemoStructure(Schema::ArrayController &controller) {
    SenseControllerCommand<IdentifyControllerTrait> identify;
    // EXPECT_TRUE is used because a gtest ASSERT cannot stand in a function that returns a value.
    // A failed command is thus recorded and the decoding still runs.
    EXPECT_TRUE(identify.execute(controller));
    Operations::ReadDeviceDiagnosticInfo operation;
    Core::AttributeCompositePtr parent(new Core::AttributeComposite());
    Core::AttributeCompositePtr structure =
        Operations::ReadDeviceDiagnosticInfo::appendStructureNode(parent, "IDENTIFY_CONTROLLER",
                                                                  nullptr);
    // Decoding comes first because it fills the structure with the members that the annotation
    // then extends. Both steps read the same reply buffer, so the command object has to outlive
    // them.
    operation.decodeStructure("IDENTIFY_CONTROLLER", identify.buffer(), identify.bufferSize(),
                              structure, controller.GetSharedThis());
    operation.annotateIdentifyControllerMembers(identify.buffer(), identify.bufferSize(), structure,
                                                controller);
    return structure;
}

} // namespace

// The demo server's controllers tell flags of every group in their identify
// data, their drives linked; at 128 drives there is no extended map. The
// controller with faults also reports drives moved and its devices that are
// not disks.
TEST_F(IdentifyControllerDemoTest, DemoControllersExplainTheirIdentifyData) {
    Demo::layOutDemoServer(*this);
    allowUnansweredRequests("the demo server answers what the tool reads, not every probe");
    allowUnconsumedSteps("the demo server answers what the tool reads, not every probe");
    TestUtil::inFreshProcess([] {
        Core::DevicePtr root = Demo::discoverWholeTree();
        std::vector<std::vector<std::string>> annotations;
        std::vector<std::vector<std::string>> present;
        for (Core::DeviceList::iterator it = root->ChildrenBegin(); it != root->ChildrenEnd();
             ++it) {
            Schema::ArrayController *controller =
                dynamic_cast<Schema::ArrayController *>(it->get());
            // The root's children may be devices of other kinds; the cast gives null for these and
            // they are passed over.
            if (controller == nullptr)
                continue;
            Core::AttributeCompositePtr structure = identifyDemoStructure(*controller);
            annotations.push_back(identifyDemoAnnotations(structure));
            EXPECT_EQ(
                (std::vector<std::string>{
                    "3 ATTR_NAME_CONTROLLER_FLAG=ATTR_VALUE_CONTROLLER_FLAG_MORE_THAN_7_SUPPORTED",
                    "7 ATTR_NAME_CONTROLLER_FLAG=ATTR_VALUE_CONTROLLER_FLAG_BIG_MAPS_SUPPORTED"}),
                identifyDemoBits(structure, "bControllerFlags"));
            // The drive maps are collected rather than compared here, since the two controllers
            // differ in their number of drives; the flags around this line are the same for both.
            present.push_back(identifyDemoBits(structure, "pbBigDrivePresentMap"));
            EXPECT_EQ(
                (std::vector<std::string>{
                    "31 "
                    "ATTR_NAME_CONTROLLER_FLAG=ATTR_VALUE_CONTROLLER_FLAG_SENSE_FEATURES_COMMAND_"
                    "SUPPORTED"}),
                identifyDemoBits(structure, "dwEvenMoreControllerFlags"));
        }
        // Entries stand in the order of the structure's members, as the comparison is of whole
        // vectors. A number is the count of child nodes, so the four drives "0 -" to "3 -" make
        // "pbBigDrivePresentMap: 4".
        const std::vector<std::string> common = {
            "bControllerFlags: 2",
            "bExpandDisableCode: 1",
            "pbBigDrivePresentMap: 4",
            "bCurrentRedundantControllerMode = "
            "ATTR_NAME_REDUNDANCY_MODE=ATTR_VALUE_REDUNDANCY_MODE_NOT_REDUNDANT",
            "bRedundantControllerStatus: 1",
            "bMoreControllerFlags: 2",
            "dwYetMoreControllerFlags: 5", // with multi-domain
            "dwEvenMoreControllerFlags: 1",
            "dwExtraControllerFlags: 2",
        };
        // The controller with faults (the one in slot 2, found second), with
        // its fifth drive and, not disks, its enclosure processor and tape
        // drive.
        std::vector<std::string> withFaults = common;
        // This insertion moves every common entry back by one, which takes pbBigDrivePresentMap
        // from index 2 to 3. The next line replaces it there with the count for five drives, and
        // the non-disk map goes in at index 4, right behind it. Changing the head of the common
        // list means changing these indexes too.
        withFaults.insert(withFaults.begin(), "bSwappedCableFlags: 1");
        withFaults[3] = "pbBigDrivePresentMap: 5";
        withFaults.insert(withFaults.begin() + 4, "pbBigNonDiskMap: 2");
        // Asserted before the indexing below, which needs both entries; on a failure the lambda
        // returns here.
        ASSERT_EQ(2u, annotations.size());
        EXPECT_EQ((std::vector<std::vector<std::string>>{{"0 -", "1 -", "2 -", "3 -"},
                                                         {"0 -", "1 -", "2 -", "3 -", "4 -"}}),
                  present);
        EXPECT_EQ(common, annotations[0]);
        EXPECT_EQ(withFaults, annotations[1]);
    });
}

// A controller of the scaled server with 256 drives: its four extended
// maps follow the dumped members, present and zoned-in with every drive
// linked, external and non-disk empty; its encryption status is told.
TEST_F(IdentifyControllerDemoTest, ScaledControllerShowsItsExtendedMaps) {
    Demo::layOutScaledServer(*this, 1, 256, 0);
    allowUnansweredRequests("the scaled server answers what the tool reads, not every probe");
    allowUnconsumedSteps("the scaled server answers what the tool reads, not every probe");
    TestUtil::inFreshProcess([] {
        Core::DevicePtr root = Demo::discoverWholeTree();
        Schema::ArrayController *controller = nullptr;
        // Keeps the first array controller among the root's children; later ones are not cast once
        // it is found.
        for (Core::DeviceList::iterator it = root->ChildrenBegin(); it != root->ChildrenEnd(); ++it)
            if (controller == nullptr)
                controller = dynamic_cast<Schema::ArrayController *>(it->get());
        ASSERT_NE(nullptr, controller);
        // The expected maps depend on this limit: at 128 drives there would be no extended map to
        // look for.
        ASSERT_EQ(256, controller->getMaxPhysicalDrives());
        Core::AttributeCompositePtr structure = identifyDemoStructure(*controller);

        std::vector<std::string> raw;
        for (const Core::AttributeCompositePtr &member : childrenOf(structure)) {
            const std::string name = entryText(member, IdentifyDemoTree::ATTR_NAME_NAME);
            // Compares the first nine characters, the length of "bExtended"; a shorter name simply
            // does not match. Each match becomes name, size, offset and child count.
            if (name.compare(0, 9, "bExtended") == 0)
                raw.push_back(name + " " + entryText(member, IdentifyDemoTree::ATTR_NAME_SIZE) +
                              " " + entryText(member, IdentifyDemoTree::ATTR_NAME_OFFSET) + " " +
                              std::to_string(childrenOf(member).size()));
        }
        // The size is in bits and the offset in bytes: 256 bits fill 32 bytes, so the maps follow
        // each other at 600, 632, 664 and 696. The last number is the count of linked drives, 256
        // or 0.
        EXPECT_EQ((std::vector<std::string>{
                      "bExtendedDrivePresentMap 256 600 256", "bExtendedExternalDriveMap 256 632 0",
                      "bExtendedNonDiskMap 256 664 0", "bExtendedZonedInDriveMap 256 696 256"}),
                  raw);
        const std::vector<std::string> present =
            identifyDemoBits(structure, "bExtendedDrivePresentMap");
        // Drives are numbered from 0, so 256 nodes end with "255 -". The count is asserted first
        // because back() needs a list that is not empty.
        ASSERT_EQ(256u, present.size());
        EXPECT_EQ("255 -", present.back());
        // Encryption enabled with a crypto officer password, as on the
        // demo's controller in slot 0.
        EXPECT_EQ((std::vector<std::string>{
                      "0 ATTR_NAME_CONTROLLER_ENCRYPTION_STATUS=ATTR_VALUE_CONTROLLER_ENCRYPTION_"
                      "STATUS_ENCRYPTION_ENABLED",
                      "11 ATTR_NAME_CONTROLLER_ENCRYPTION_STATUS=ATTR_VALUE_CONTROLLER_ENCRYPTION_"
                      "STATUS_CRYPTO_PASSWORD_SET",
                      "19 ATTR_NAME_CONTROLLER_ENCRYPTION_STATUS=ATTR_VALUE_CONTROLLER_ENCRYPTION_"
                      "STATUS_CAN_CREATE_PLAINTEXT"}),
                  identifyDemoBits(structure, "dwEncryptionStatus"));
        // No child nodes are expected under this member, in contrast to the encryption status with
        // its three explained bits.
        EXPECT_TRUE(identifyDemoBits(structure, "dwRebootReasons").empty());
    });
}
