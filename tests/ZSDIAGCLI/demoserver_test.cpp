/*
 * Checks the simulated demo server from end to end: real discovery builds a device tree from the
 * laid-out machine, and the tests compare what the tool's operations report about it. Each test
 * lays out the server, permits unanswered requests and unconsumed steps, and then works inside a
 * fresh process body. There it walks the root's children or searches downwards by device type,
 * runs decoders, reports or filters, and flattens the outcome into strings or counts. Two tests
 * also keep the server object, through which they read back the commands its simulated controllers
 * received.
 */
#include "DIAGNOSTICMOD/featurepagenodes.h"
#include "demo/demoserver.h"
#include "demo/demotreesupport.h"
#include "simtest/simmachinetest.h"

#include "ZSDIAGCLI/nodestructivecommands.h"
#include "libostrapln.h"
#include "plnglobals.h"
#include "testutil/freshprocess.h"

#include "controllerinfocmds.h"
#include "devicefinder.h"
#include "interfacediagnosticmod.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "readdevicediagnosticinfo.h"
#include "schemaarraycontroller.h"
#include "schemalogicaldrive.h"
#include "schemaphysicaldrive.h"
#include "scsicmds.h"
#include "writedeviceblink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

class DemoServerTest : public Sim::SimMachineTest {};

} // namespace

// What the demo program shows: the tool finds both controllers, one with
// five drives, a tape drive and an enclosure whose backplane reports its
// PIC, the other with four drives, each with one array; the SAS adapter
// with its enclosure, processor and three disks, the NVMe drive and the SATA
// drive, through the real discovery.
TEST_F(DemoServerTest, TheToolFindsTheWholeServer) {
    Demo::layOutDemoServer(*this);
    allowUnansweredRequests("the demo server answers what the tool reads, not every probe");
    allowUnconsumedSteps("the demo server answers what the tool reads, not every probe");
    TestUtil::inFreshProcess([] {
        const Core::DevicePtr root = Demo::discoverWholeTree();
        // The summary is used as two parallel lists: types holds the kinds of the devices directly
        // below the root, and below holds, at the same position, the number of devices of each
        // kind underneath.
        const Demo::DemoTreeSummary tree = Demo::summarizeTree(root);
        const std::vector<std::string> &types = tree.types;
        // A copy is needed because the summary is const and the map's index operator is not.
        // Asking for a kind that was not found inserts it with 0, so a missing device shows as a
        // wrong count.
        std::vector<std::map<std::string, int>> below = tree.below;

        namespace SM = Interface::StorageMod;
        const std::string ac = SM::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER;
        const std::string hba = SM::HostBusAdapter::ATTR_VALUE_TYPE_HBA;
        // Fixes both number and order of the top-level devices, so that the positions 0 to 4 used
        // below exist and mean the same devices.
        ASSERT_EQ(std::vector<std::string>({ac, ac, hba, hba, hba}), types);
        const std::string pd = SM::PhysicalDrive::ATTR_VALUE_TYPE_PHYSICAL_DRIVE;
        const std::string other =
            SM::NonZentaArrayPhysicalDrive::ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE;
        // Position 0 is the controller in slot 0 and position 1 the one in slot 2. The positions
        // follow the discovery order, not the slot number.
        EXPECT_EQ(4, below[0][pd]) << "the controller in slot 0";
        EXPECT_EQ(5, below[1][pd]) << "the controller in slot 2";
        const std::string array = SM::Array::ATTR_VALUE_TYPE_ARRAY;
        const std::string ld = SM::LogicalDrive::ATTR_VALUE_TYPE_LOGICAL_DRIVE;
        EXPECT_EQ(1, below[0][array]);
        EXPECT_EQ(1, below[1][array]);
        EXPECT_EQ(2, below[0][ld]);
        EXPECT_EQ(1, below[1][ld]);
        const std::string enclosure = SM::StorageEnclosure::ATTR_VALUE_TYPE_STORAGE_ENCLOSURE;
        // The sum demands exactly one enclosure across the two controllers without fixing which of
        // them has it. The tape drive is counted the same way.
        EXPECT_EQ(1, below[0][enclosure] + below[1][enclosure]) << "one controller has one";
        const std::string tape = SM::TapeDrive::ATTR_VALUE_TYPE_TAPE_DRIVE;
        EXPECT_EQ(1, below[0][tape] + below[1][tape]) << "one controller has one";
        std::vector<Core::DevicePtr> enclosures;
        // The summary has only counts, so the enclosure itself is searched for again. Only array
        // controllers are entered, which keeps the enclosure behind the SAS adapter out of the
        // list.
        for (Core::DeviceList::iterator it = root->ChildrenBegin(); it != root->ChildrenEnd();
             ++it) {
            if (Demo::demoTypeOf(*it) != ac)
                continue;
            Core::DeviceFinder finder(*it);
            // The finder starts at one controller and looks downwards for devices whose type
            // attribute equals the enclosure type.
            finder.addCriterion(Interface::KORALMod::Device::ATTR_NAME_TYPE,
                                Core::AttributeValue(enclosure));
            Core::DeviceList found;
            finder.find(found, Core::DeviceFinder::DIRECTION_DOWN);
            for (Core::DeviceList::iterator e = found.begin(); e != found.end(); ++e)
                enclosures.push_back(*e);
        }
        // The attribute check below reads element 0, so the body stops here unless there is
        // exactly one enclosure.
        ASSERT_EQ(1u, enclosures.size());
        EXPECT_EQ("ATTR_VALUE_BACKPLANE_PIC_PRESENT_TRUE",
                  enclosures[0]->getAttributeAsString("ATTR_NAME_BACKPLANE_PIC_PRESENT"));
        EXPECT_EQ(1, below[2][SM::StorageEnclosure::ATTR_VALUE_TYPE_STORAGE_ENCLOSURE]);
        EXPECT_EQ(1, below[2][SM::SEP::ATTR_VALUE_TYPE_SEP]);
        // Drives behind the host adapters have a type of their own, distinct from the array
        // controllers' physical drives: three behind the first adapter and one behind each of the
        // other two.
        EXPECT_EQ(3, below[2][other]);
        EXPECT_EQ(1, below[3][other]);
        EXPECT_EQ(1, below[4][other]);
    });
}

// The device error report of each array controller: the one with the
// enclosure lists the status messages of its failed fan, its failed drive,
// the spare being rebuilt and the rebuilding logical drive, the other its own
// Warnings of a cache backup failure (its cache module recovery is offered),
// a temporarily disabled cache and the pending reboots (out-of-band
// interface, power savings), with the power-mode notice of the latter.
TEST_F(DemoServerTest, TheErrorReportsNameTheFailedFanAndTheCacheAndRebootWarnings) {
    Demo::layOutDemoServer(*this);
    allowUnansweredRequests("the demo server answers what the tool reads, not every probe");
    allowUnconsumedSteps("the demo server answers what the tool reads, not every probe");
    TestUtil::inFreshProcess([] {
        namespace SM = Interface::StorageMod;
        Core::DevicePtr root = Demo::discoverWholeTree();
        std::vector<Core::DevicePtr> controllers;
        for (Core::DeviceList::iterator it = root->ChildrenBegin(); it != root->ChildrenEnd(); ++it)
            if (Demo::demoTypeOf(*it) == SM::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER)
                controllers.push_back(*it);
        // Both controllers have to be there before the reports are requested, as the expected
        // messages come from the two together.
        ASSERT_EQ(2u, controllers.size());

        // Messages of both reports go into one list, so the final comparison also fixes the order
        // of the controllers.
        std::vector<std::string> messages;
        for (const Core::DevicePtr &controller : controllers) {
            const std::string id =
                controller->getAttributeAsString(Interface::KORALMod::Device::ATTR_NAME_UNIQUE_ID);
            // GetErrorReport takes no arguments and works from these globals. The selection is
            // cleared for each controller, otherwise the second report would be asked for the
            // first controller as well, and the index has to lead from the selected identifier to
            // its device.
            OSTRAPLN_PRIVATE::PLNGlobals.m_selectedDevices.clear();
            OSTRAPLN_PRIVATE::PLNGlobals.m_selectedDevices.push_back(id);
            OSTRAPLN_PRIVATE::PLNGlobals.m_deviceIndex[id] = controller;
            Common::vector<OSTRAPLN::ErrorReportDevice> report = OSTRAPLN::GetErrorReport();
            for (unsigned long i = 0; i < report.size(); ++i) {
                // A report entry names its device only by identifier. The loop enters just the
                // controller in the index, so drives and enclosures must have been entered by
                // other code. An unknown identifier yields a freshly inserted null pointer, which
                // the assertion catches.
                const Core::DevicePtr device =
                    OSTRAPLN_PRIVATE::PLNGlobals.m_deviceIndex[report[i].m_uniqueId];
                ASSERT_FALSE(device.isNull()) << report[i].m_uniqueId;
                // One line holds device type, severity number and message text, so a right message
                // on the wrong device or with another severity fails too.
                messages.push_back(Demo::demoTypeOf(device) + " " +
                                   std::to_string(report[i].m_severity) + " " +
                                   report[i].m_message);
            }
        }
        const std::string controller = SM::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER;
        const std::string pd = SM::PhysicalDrive::ATTR_VALUE_TYPE_PHYSICAL_DRIVE;
        // The comparison is exact: an extra, missing or reordered message fails it. In the
        // expected lines the failed fan and the failed drive have severity 0, the warnings and
        // rebuild states 1, and the notice about power savings 2.
        EXPECT_EQ((std::vector<std::string>{
                      controller + " 1 A cache backup failure has occurred. Please run the "
                                   "'Re-enable Cache Module' operation to enable the cache.",
                      // The power-mode query's pending power savings.
                      controller + " 2 A reboot will enable additional power savings.",
                      controller + " 1 Reboot Required for Out of band messaging change",
                      controller + " 1 Reboot Required for Power mode savings",
                      controller + " 1 The cache is temporarily disabled.",
                      std::string(SM::StorageEnclosure::ATTR_VALUE_TYPE_STORAGE_ENCLOSURE) +
                          " 0 One or more fans have failed.",
                      pd + " 0 The physical drive has failed.",
                      pd + " 1 Physical drive status: The data on the physical drive is being "
                           "rebuilt.",
                      std::string(SM::LogicalDrive::ATTR_VALUE_TYPE_LOGICAL_DRIVE) +
                          " 1 Logical drive status: The array controller is rebuilding this "
                          "logical drive"}),
                  messages);
    });
}

// Each array controller's feature pages reply holds every page the
// diagnostic decoders read: the feature pages read sends the command and
// appends one node per page in the decoders' order.
TEST_F(DemoServerTest, TheControllersFeaturePagesHoldEveryDecodedPage) {
    Demo::layOutDemoServer(*this);
    allowUnansweredRequests("the demo server answers what the tool reads, not every probe");
    allowUnconsumedSteps("the demo server answers what the tool reads, not every probe");
    TestUtil::inFreshProcess([] {
        typedef Operations::ReadDeviceDiagnosticInfo Info;
        // The expected names come from shared test support and are compared in order, so a page
        // that is decoded out of turn fails as well as a missing one.
        const std::vector<std::string> &expected = FeaturePageTestSupport::everyFeaturePageNode();
        namespace Tree = Interface::DiagnosticMod::AttributeComposite;
        Core::DevicePtr root = Demo::discoverWholeTree();
        unsigned controllers = 0;
        for (Core::DeviceList::iterator it = root->ChildrenBegin(); it != root->ChildrenEnd();
             ++it) {
            Schema::ArrayController *controller =
                dynamic_cast<Schema::ArrayController *>(it->get());
            // Host bus adapters are children of the root too. The cast gives null for them and
            // they are passed over.
            if (controller == nullptr)
                continue;
            ++controllers;
            // This command object serves only to check that the request succeeds and that its
            // buffer has 512 bytes. The nodes examined below come from the operation's own read.
            GetSenseFeaturePages pages;
            ASSERT_TRUE(pages.execute(*controller));
            ASSERT_EQ(512u, pages.bufferSize());
            Info operation;
            Core::AttributeCompositePtr node(new Core::AttributeComposite());
            operation.readSenseFeaturePages(*controller, *controller, node);
            std::vector<std::string> names;
            // Counts the bit position nodes, which lie two levels below a page: page, member, bit.
            // The comparison in the innermost loop adds 1 for a match and 0 for any other kind of
            // node.
            size_t entries = 0;
            for (Core::AttributeCompositeList::iterator page = node->childrenBegin();
                 page != node->childrenEnd(); ++page) {
                const Core::AttributeMap *map = (*page)->second.get<Core::AttributeMap>();
                // A page node without an attribute map has no name to read, so the body stops
                // before the map is used.
                ASSERT_NE(nullptr, map);
                names.push_back(map->find(Tree::ATTR_NAME_NAME)->second.text());
                for (Core::AttributeCompositeList::iterator member = (*page)->childrenBegin();
                     member != (*page)->childrenEnd(); ++member)
                    for (Core::AttributeCompositeList::iterator bit = (*member)->childrenBegin();
                         bit != (*member)->childrenEnd(); ++bit)
                        entries += (*bit)->first == Tree::ATTR_NAME_BIT_POSITION;
            }
            EXPECT_EQ(expected, names);
            // The count is a total over the pages of one controller, not a figure for each page,
            // and has to be at least 101.
            EXPECT_LT(100u, entries) << "every page holds its flag bytes";
        }
        // Counted separately because the loop skips devices that fail the cast. If all of them
        // did, nothing else here would fail.
        EXPECT_EQ(2u, controllers);
    });
}

// Each logical drive (a RAID 1, a RAID 5 and a RAID 6) answers the commands
// of its diagnostic visit: identify, configuration, status and, for the
// mirror, its pairs succeed, and its LUN answers the two VPD pages the
// visit ends with.
TEST_F(DemoServerTest, TheLogicalDrivesAnswerTheirDiagnosticCommands) {
    Demo::layOutDemoServer(*this);
    allowUnansweredRequests("the demo server answers what the tool reads, not every probe");
    allowUnconsumedSteps("the demo server answers what the tool reads, not every probe");
    TestUtil::inFreshProcess([] {
        namespace Tree = Interface::DiagnosticMod::AttributeComposite;
        Core::DevicePtr root = Demo::discoverWholeTree();
        // Starting at the root, one search collects the logical drives of both controllers.
        Core::DeviceFinder finder(root);
        finder.addCriterion(
            Interface::KORALMod::Device::ATTR_NAME_TYPE,
            Core::AttributeValue(
                Interface::StorageMod::LogicalDrive::ATTR_VALUE_TYPE_LOGICAL_DRIVE));
        Core::DeviceList drives;
        finder.find(drives, Core::DeviceFinder::DIRECTION_DOWN);
        ASSERT_EQ(3u, drives.size());
        // A multiset makes the check independent of discovery order but keeps repeats: two RAID 5
        // drives and one RAID 6 would not pass for the expected three levels.
        std::multiset<std::string> levels;
        for (Core::DeviceList::iterator it = drives.begin(); it != drives.end(); ++it) {
            Schema::LogicalDrive *drive = dynamic_cast<Schema::LogicalDrive *>(it->get());
            ASSERT_NE(nullptr, drive);
            const std::string level =
                drive->getAttributeAsString(Interface::StorageMod::LogicalDrive::ATTR_NAME_RAID);
            levels.insert(level);
            // Only the mirror is expected to give a fourth structure, the one with its drive
            // pairs.
            const bool mirror = level == Interface::StorageMod::LogicalDrive::ATTR_VALUE_RAID_1;
            Operations::ReadDeviceDiagnosticInfo operation;
            // Here the whole operation is performed through the drive, rather than single decoders
            // being called. Its result carries the composite tree as the value of one attribute.
            Core::OperationReturn result = drive->Perform(&operation);
            const Core::AttributeValue data = result.getAttribute(Tree::ATTR_NAME_DIAGNOSTIC_DATA);
            // The typed get gives a null pointer when the attribute holds something else, so this
            // is checked before the tree is walked.
            const Core::AttributeCompositePtr *node = data.get<Core::AttributeCompositePtr>();
            ASSERT_NE(nullptr, node);
            std::vector<std::string> names;
            for (Core::AttributeCompositeList::iterator child = (*node)->childrenBegin();
                 child != (*node)->childrenEnd(); ++child) {
                const Core::AttributeMap *map = (*child)->second.get<Core::AttributeMap>();
                ASSERT_NE(nullptr, map);
                // A failed read is recognised by an error record as the first child. The test for
                // an empty child list has to come first, since the first child is dereferenced
                // after it.
                const bool failed = (*child)->childrenBegin() != (*child)->childrenEnd() &&
                                    (*(*child)->childrenBegin())->first == Tree::ATTR_NAME_ERROR;
                // A failure becomes part of the name, for example "LOGICAL_DRIVE_STATUS error",
                // and so breaks the comparison with the plain names.
                names.push_back(map->find(Tree::ATTR_NAME_NAME)->second.text() +
                                (failed ? " error" : ""));
            }
            std::vector<std::string> expected = {"IDENTIFY_LOGICAL_DRIVE", "LOGICAL_DRIVE_CONFIG",
                                                 "LOGICAL_DRIVE_STATUS"};
            if (mirror)
                expected.push_back("MIRROR_DRIVE_PAIR_INFO");
            // Cuts off the nodes that follow the ones of interest: three names are kept for RAID 5
            // and RAID 6, four for the mirror. If there are too few, the list is filled up with
            // empty strings, so a missing structure still fails.
            names.resize(expected.size());
            EXPECT_EQ(expected, names) << level;
            for (uint8_t page : {uint8_t(0x80), uint8_t(0x83)}) {
                // Converted to int so that the trace shows a number, 128 or 131, instead of a
                // character.
                SCOPED_TRACE(int(page));
                // The buffer starts zeroed, so a reply that was not filled in cannot match the
                // page code below, which is not zero.
                uint8_t reply[255] = {};
                SCSIReadVPDPage inquiry(reply, sizeof(reply), page);
                EXPECT_TRUE(inquiry.execute(*drive));
                // In a VPD reply byte 1 repeats the page code and byte 3 is the low byte of the
                // page length. A length above 0 shows that the page has content, which is not
                // examined further.
                EXPECT_EQ(page, reply[1]);
                EXPECT_LT(0, reply[3]);
            }
        }
        namespace LD = Interface::StorageMod::LogicalDrive;
        EXPECT_EQ((std::multiset<std::string>{LD::ATTR_VALUE_RAID_1, LD::ATTR_VALUE_RAID_5,
                                              LD::ATTR_VALUE_RAID_6}),
                  levels);
    });
}

// The states of the controllers' drives and logical drives, by slot and
// number: in slot 2 the mirror's drive 1 has failed and its active spare,
// drive 4, is being rebuilt (the logical drive 65 % done), the SATA and the
// SAS SSD are unassigned; in slot 0 four healthy disks hold a RAID 5 and a
// RAID 6 logical drive.
TEST_F(DemoServerTest, TheDrivesShowTheirRolesAndTheRebuild) {
    Demo::layOutDemoServer(*this);
    allowUnansweredRequests("the demo server answers what the tool reads, not every probe");
    allowUnconsumedSteps("the demo server answers what the tool reads, not every probe");
    TestUtil::inFreshProcess([] {
        namespace SM = Interface::StorageMod;
        Core::DevicePtr root = Demo::discoverWholeTree();
        // Each drive becomes one text line that begins with its controller's slot, so the lines of
        // both controllers can share one sorted list.
        std::vector<std::string> shown;
        for (Core::DeviceList::iterator it = root->ChildrenBegin(); it != root->ChildrenEnd();
             ++it) {
            if (Demo::demoTypeOf(*it) != SM::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER)
                continue;
            const std::string slot = (*it)->getAttributeAsString("ATTR_NAME_SLOT");
            // Each controller is searched twice, once for physical and once for logical drives.
            // Both kinds then go through the same line builder.
            for (const char *type : {SM::PhysicalDrive::ATTR_VALUE_TYPE_PHYSICAL_DRIVE,
                                     SM::LogicalDrive::ATTR_VALUE_TYPE_LOGICAL_DRIVE}) {
                Core::DeviceFinder finder(*it);
                finder.addCriterion(Interface::KORALMod::Device::ATTR_NAME_TYPE,
                                    Core::AttributeValue(type));
                Core::DeviceList found;
                finder.find(found, Core::DeviceFinder::DIRECTION_DOWN);
                for (Core::DeviceList::iterator d = found.begin(); d != found.end(); ++d) {
                    std::string line = slot;
                    // Attributes a device lacks are left out, so one list of names serves both
                    // kinds. A healthy logical drive gives "0 ATTR_VALUE_RAID_5
                    // ATTR_VALUE_STATUS_OK", while the recovering mirror also has a percentage and
                    // ends in "65.000000". The order of the names is the order of the words in the
                    // line.
                    for (const char *name :
                         {SM::PhysicalDrive::ATTR_NAME_DEVICE_NUMBER,
                          SM::PhysicalDrive::ATTR_NAME_DRIVE_TYPE,
                          SM::PhysicalDrive::ATTR_NAME_INTERFACE, SM::LogicalDrive::ATTR_NAME_RAID,
                          SM::LogicalDrive::ATTR_NAME_STATUS, "ATTR_NAME_REBUILD_PERCENT_COMPLETE"})
                        if ((*d)->hasAttribute(name))
                            line += " " + (*d)->getAttributeAsString(name);
                    shown.push_back(line);
                }
            }
        }
        // Sorting removes the dependence on discovery order. It is a plain text sort: digits come
        // before letters, so within a slot the numbered physical drives precede the logical
        // drives. New expected lines have to be put in at their sorted place.
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(
            (std::vector<std::string>{
                "0 0 ATTR_VALUE_DRIVE_TYPE_DATA ATTR_VALUE_INTERFACE_SAS ATTR_VALUE_STATUS_OK",
                "0 1 ATTR_VALUE_DRIVE_TYPE_DATA ATTR_VALUE_INTERFACE_SAS ATTR_VALUE_STATUS_OK",
                "0 2 ATTR_VALUE_DRIVE_TYPE_DATA ATTR_VALUE_INTERFACE_SAS ATTR_VALUE_STATUS_OK",
                "0 3 ATTR_VALUE_DRIVE_TYPE_DATA ATTR_VALUE_INTERFACE_SAS ATTR_VALUE_STATUS_OK",
                "0 ATTR_VALUE_RAID_5 ATTR_VALUE_STATUS_OK",
                "0 ATTR_VALUE_RAID_6 ATTR_VALUE_STATUS_OK",
                "2 0 ATTR_VALUE_DRIVE_TYPE_DATA ATTR_VALUE_INTERFACE_SAS ATTR_VALUE_STATUS_OK",
                "2 1 ATTR_VALUE_DRIVE_TYPE_DATA ATTR_VALUE_INTERFACE_SAS "
                "ATTR_VALUE_STATUS_FAILED",
                "2 2 ATTR_VALUE_DRIVE_TYPE_UNASSIGNED ATTR_VALUE_INTERFACE_SATA_SSD "
                "ATTR_VALUE_STATUS_OK",
                "2 3 ATTR_VALUE_DRIVE_TYPE_UNASSIGNED ATTR_VALUE_INTERFACE_SAS_SSD "
                "ATTR_VALUE_STATUS_OK",
                "2 4 ATTR_VALUE_DRIVE_TYPE_SPARE ATTR_VALUE_INTERFACE_SAS "
                "ATTR_VALUE_STATUS_REBUILDING",
                "2 ATTR_VALUE_RAID_1 ATTR_VALUE_STATUS_RECOVERING 65.000000"}),
            shown);
    });
}

// Both array controllers answer the commands of the controller feature
// decoders, and only reads go out: the deny list of the whole report finds
// nothing, and the online firmware activation opcode is sent only with its
// two read sub-commands. The controller in slot 0 shows a pending power
// mode, named connectors and no activation refusal; the other refuses an
// activation as not enabled.
TEST_F(DemoServerTest, TheControllersAnswerTheFeatureDecodersWithReadsOnly) {
    // The returned server is kept because its controllers record the commands they receive, and
    // these are examined at the end.
    Demo::DemoServer server = Demo::layOutDemoServer(*this);
    allowUnansweredRequests("the demo server answers what the tool reads, not every probe");
    allowUnconsumedSteps("the demo server answers what the tool reads, not every probe");
    // The server and the test are captured by reference, and the recorded commands are checked in
    // the same body that causes them to be sent.
    TestUtil::inFreshProcess([this, &server] {
        namespace Tree = Interface::DiagnosticMod::AttributeComposite;
        Core::DevicePtr root = Demo::discoverWholeTree();
        // Keyed by slot, so the expectations do not depend on the order in which the controllers
        // are found.
        std::map<std::string, std::vector<std::string>> shown;
        for (Core::DeviceList::iterator it = root->ChildrenBegin(); it != root->ChildrenEnd();
             ++it) {
            Schema::ArrayController *controller =
                dynamic_cast<Schema::ArrayController *>(it->get());
            if (controller == nullptr)
                continue;
            Operations::ReadDeviceDiagnosticInfo operation;
            Core::AttributeCompositePtr node(new Core::AttributeComposite());
            // Six decoders append to one node, but the expected lists have eight lines: there are
            // two power mode structures and three for the backplane discovery protocol. No line is
            // expected for the manufacturing data, so a structure or an error record added by that
            // call would fail the comparison.
            operation.decodePowerMode(*controller, node);
            operation.decodeOFAInitiateStatusData(*controller, node);
            operation.decodeOFAResponseData(*controller, node);
            operation.decodeOOBMessageInterface(*controller, node);
            operation.decodeBackplaneDiscoveryProtocolData(controller, node);
            operation.decodeControllerManufacturingData(*controller, node);
            // The index operator creates the slot's list at first use, and the reference lets the
            // loop below append to it directly.
            std::vector<std::string> &lines =
                shown[controller->getAttributeAsString("ATTR_NAME_SLOT")];
            for (Core::AttributeCompositeList::iterator structure = node->childrenBegin();
                 structure != node->childrenEnd(); ++structure) {
                const Core::AttributeMap *map = (*structure)->second.get<Core::AttributeMap>();
                ASSERT_NE(nullptr, map);
                std::string line = map->find(Tree::ATTR_NAME_NAME)->second.text();
                // Counts the nodes below the members, not the members themselves. A structure
                // whose members have nothing beneath them therefore ends in 0, as
                // "OFA_INITIATE_STATUS_DATA 0" does.
                size_t decoded = 0;
                for (Core::AttributeCompositeList::iterator member = (*structure)->childrenBegin();
                     member != (*structure)->childrenEnd(); ++member) {
                    // An error record is marked in the line, so a decoder whose command failed
                    // cannot pass for one that merely found nothing set.
                    if ((*member)->first == Tree::ATTR_NAME_ERROR)
                        line += " error";
                    for (Core::AttributeCompositeList::iterator entry = (*member)->childrenBegin();
                         entry != (*member)->childrenEnd(); ++entry)
                        ++decoded;
                }
                lines.push_back(line + " " + std::to_string(decoded));
            }
        }
        // Decoded entries below the members: the bits set, the OOB fields
        // and the sixteen raw connector records plus the decoded view.
        EXPECT_EQ((std::vector<std::string>{"GET_POWER_MODE 5", "GET_DEFAULT_POWER_MODE 1",
                                            "OFA_INITIATE_STATUS_DATA 0", "OFA_RESPONSE_DATA 0",
                                            "OOB_MESSAGE_INTERFACE 6",
                                            "BACKPLANE_DISCOVERY_PROTOCOL_CURRENT 18",
                                            "BACKPLANE_DISCOVERY_PROTOCOL_PENDING_NEXT_REBOOT 18",
                                            "BACKPLANE_DISCOVERY_PROTOCOL_DEFAULT 18"}),
                  shown["0"]);
        // Slot 2 differs from slot 0 in three lines: 2 instead of 5 power mode entries, 1 instead
        // of 0 in the activation response, which is the refusal, and 8 instead of 6 interface
        // entries. The backplane count of 18 is sixteen raw records and two entries of the decoded
        // view.
        EXPECT_EQ((std::vector<std::string>{"GET_POWER_MODE 2", "GET_DEFAULT_POWER_MODE 1",
                                            "OFA_INITIATE_STATUS_DATA 0", "OFA_RESPONSE_DATA 1",
                                            "OOB_MESSAGE_INTERFACE 8",
                                            "BACKPLANE_DISCOVERY_PROTOCOL_CURRENT 18",
                                            "BACKPLANE_DISCOVERY_PROTOCOL_PENDING_NEXT_REBOOT 18",
                                            "BACKPLANE_DISCOVERY_PROTOCOL_DEFAULT 18"}),
                  shown["2"]);

        // Comparing with an empty list, rather than testing for emptiness, makes a failure print
        // the commands that were found.
        EXPECT_EQ(std::vector<std::string>(),
                  NoDestructiveCommands::destructiveCommands(server, *this).found);
        // Collects the distinct parameters over both controllers together. The result shows which
        // sub-commands were used at all, not that each controller received both.
        std::set<uint32_t> activation;
        for (Sim::SimArrayController *controller : server.controllers)
            for (const Sim::SimBmicCommand &command : controller->bmicCommandsFor(0xD4)) {
                // Each command with this opcode must be a read, whatever its parameter.
                EXPECT_FALSE(command.write);
                activation.insert(command.parameter);
            }
        // The exact set also proves that the opcode was sent: without any such command the loop
        // would check nothing, but the empty set would fail here.
        EXPECT_EQ((std::set<uint32_t>{1, 3}), activation);
    });
}

// The identify-LED blink is offered on the demo's array controllers, which
// the controller information read marks as the maker's array controllers,
// and still no report sends it: no maintenance write reaches a controller.
TEST_F(DemoServerTest, TheBlinkIsOfferedOnTheArrayControllersAndNeverSent) {
    // The server object is needed after the filters have run, to look at what its controllers
    // received.
    Demo::DemoServer server = Demo::layOutDemoServer(*this);
    allowUnansweredRequests("the demo server answers what the tool reads, not every probe");
    allowUnconsumedSteps("the demo server answers what the tool reads, not every probe");
    TestUtil::inFreshProcess([this, &server] {
        Core::DevicePtr root = Demo::discoverWholeTree();
        const std::vector<Core::DevicePtr> controllers = Demo::arrayControllersOf(root);
        for (const Core::DevicePtr &controller : controllers) {
            EXPECT_EQ("ATTR_VALUE_ADAPTER_TYPE_ZENTA_ARRAY",
                      controller->getAttributeAsString("ATTR_NAME_ADAPTER_TYPE"));
            Operations::WriteDeviceBlink blink;
            // Only the operation's filter is applied, which decides whether the blink is offered.
            // The operation is not performed, so the test does not itself ask for a blink.
            const Core::FilterReturn verdict = blink.pFilterImpl()->apply(controller);
            // On failure the message gives the slot and the reason the filter reported, which
            // tells which condition was not met.
            EXPECT_TRUE(verdict.available)
                << controller->getAttributeAsString("ATTR_NAME_SLOT") << ": "
                << verdict.getAttributeAsString("ATTR_NAME_UNAVAILABLE_REASON");
        }
        // The loop above passes when it has nothing to visit, so the number of controllers is
        // checked as well.
        EXPECT_EQ(2u, controllers.size());
        // Read after discovery and both filter calls, so a command sent by any of them would be
        // seen. The list must be empty for this opcode altogether, not just free of writes.
        for (Sim::SimArrayController *controller : server.controllers)
            EXPECT_TRUE(controller->bmicCommandsFor(0x16).empty());
        EXPECT_EQ(std::vector<std::string>(),
                  NoDestructiveCommands::destructiveCommands(server, *this).found);
    });
}

// Each demo controller boots from its first logical drive: the boot volume
// the controller information read takes from the controller parameters is
// that drive's unique identifier, text for text, so the logical drive read
// marks it, and it alone, as the boot target.
TEST_F(DemoServerTest, EachControllerBootsFromItsFirstLogicalDrive) {
    Demo::layOutDemoServer(*this);
    allowUnansweredRequests("the demo server answers what the tool reads, not every probe");
    allowUnconsumedSteps("the demo server answers what the tool reads, not every probe");
    TestUtil::inFreshProcess([] {
        namespace LD = Interface::StorageMod::LogicalDrive;
        Core::DevicePtr root = Demo::discoverWholeTree();
        // Counts the logical drives with number 0, which the loops below treat as the boot drives.
        size_t targets = 0;
        for (const Core::DevicePtr &controller : Demo::arrayControllersOf(root)) {
            const std::string boot =
                controller->getAttributeAsString("ATTR_NAME_BOOT_VOLUME_PRIMARY");
            // 32 characters is the length of a 16-byte identifier written in hexadecimal. An empty
            // boot volume fails here, before it is compared with the drives.
            EXPECT_EQ(32u, boot.size()) << boot;
            // No secondary boot volume is expected, so the attribute has to be absent rather than
            // empty.
            EXPECT_FALSE(controller->hasAttribute("ATTR_NAME_BOOT_VOLUME_SECONDARY"));
            Core::DeviceFinder finder(controller);
            finder.addCriterion(Interface::KORALMod::Device::ATTR_NAME_TYPE,
                                Core::AttributeValue(LD::ATTR_VALUE_TYPE_LOGICAL_DRIVE));
            Core::DeviceList drives;
            finder.find(drives, Core::DeviceFinder::DIRECTION_DOWN);
            // Without drives the inner loop would check nothing for this controller.
            ASSERT_FALSE(drives.empty());
            for (Core::DeviceList::iterator drive = drives.begin(); drive != drives.end();
                 ++drive) {
                // The expectations compare with this flag, so they work in both directions: for
                // drive 0 the identifier must match and the mark be present, for another drive,
                // such as drive 1 in slot 0, neither may hold.
                const bool first =
                    (*drive)->getAttributeAsString(LD::ATTR_NAME_DRIVE_NUMBER) == "0";
                EXPECT_EQ(first, (*drive)->getAttributeAsString(
                                     "ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER") == boot);
                // A drive that is not the boot target must lack the attribute entirely; one with a
                // different value would fail. For drive 0 the next check also demands the value
                // true.
                EXPECT_EQ(first, (*drive)->hasAttribute("ATTR_NAME_BOOT_TARGET"));
                EXPECT_EQ(first, (*drive)->hasAttributeValue("ATTR_NAME_BOOT_TARGET",
                                                             "ATTR_VALUE_BOOT_TARGET_TRUE"));
                targets += first ? 1 : 0;
            }
        }
        // One drive 0 for each of the two controllers. This fails if a controller was not found or
        // has no drive with that number, cases in which the checks above could still pass.
        EXPECT_EQ(2u, targets);
    });
}
