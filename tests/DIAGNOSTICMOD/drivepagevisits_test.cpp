#include "readdevicediagnosticinfo.h"

#include "interfacediagnosticmod.h"
#include "interfacestoragemod.h"
#include "schemaarraycontroller.h"
#include "schemaphysicaldrive.h"
#include "schemasep.h"
#include "schemastorageenclosure.h"
#include "structureproxy.h"

#include "DIAGNOSTICMOD/diagnostictreetestsupport.h"
#include "STORAGEMOD/operations/devicediscoverytestsupport.h"
#include "sim/sim_drives.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace DrivePageVisitTest {

namespace VisitTree = Interface::DiagnosticMod::AttributeComposite;
using DiagnosticTreeTest::childrenOf;
using DiagnosticTreeTest::entryText;
using Operations::ReadDeviceDiagnosticInfo;
using Sim::Bytes;

// Each structure of the node as its name, with " error" for a record.
std::vector<std::string> namesOf(const Core::AttributeCompositePtr &node) {
    std::vector<std::string> out;
    for (const Core::AttributeCompositePtr &child : childrenOf(node)) {
        std::string name = entryText(child, VisitTree::ATTR_NAME_NAME);
        std::vector<Core::AttributeCompositePtr> members = childrenOf(child);
        if (!members.empty() && members[0]->first == VisitTree::ATTR_NAME_ERROR)
            name += " error";
        out.push_back(name);
    }
    return out;
}

Sim::CissReply cissData(const Bytes &data) {
    Sim::CissReply reply;
    reply.data = data;
    return reply;
}

class DrivePageVisit : public PhysicalDriveTest::PhysicalDriveBench {
protected:
    void SetUp() override {
        PhysicalDriveTest::PhysicalDriveBench::SetUp();
        registerControllerStructures(false);
    }
    Core::AttributeCompositePtr perform(Core::Device &device) {
        Core::OperationReturn result = device.Perform(&diagnostic);
        EXPECT_TRUE(result.isSuccess());
        Core::AttributeValue value = result.getAttribute(VisitTree::ATTR_NAME_DIAGNOSTIC_DATA);
        const Core::AttributeCompositePtr *node = value.get<Core::AttributeCompositePtr>();
        EXPECT_TRUE(node != nullptr);
        return node != nullptr ? *node
                               : Core::AttributeCompositePtr(new Core::AttributeComposite(
                                     "none", Core::AttributeValue(Core::AttributeMap())));
    }

    ReadDeviceDiagnosticInfo diagnostic;
};

// A solid-state drive numbered 0x0105 behind the simulated controller: its
// wear gauge after its status, then MODE SENSE and the two VPD pages through
// the controller's pass-through to the drive's own LUN, and last the
// extended drive data, both controller commands addressed with index 0x01
// and 0x05 in the parameter's top byte (the data read's low byte 1).
TEST_F(DrivePageVisit, DriveThroughTheControllersPassThrough) {
    const uint16_t number = 0x0105;
    // The request's index 0x01 travels in the block's high index byte.
    const uint16_t INDEX_0x01 = 0x0100;
    Common::shared_ptr<Schema::PhysicalDrive> drive(
        new Schema::PhysicalDrive(BmicTest::driveAddress(), number, 0));
    controllerDevice->AddDevice(drive);
    DeviceDiscoveryTest::setTrue(*controllerDevice, "ATTR_NAME_EXTENDED_DRIVE_DATA_SUPPORTED");
    SchemaTest::setText(*drive, "ATTR_NAME_INTERFACE", "ATTR_VALUE_INTERFACE_SAS_SSD");
    SchemaTest::setText(*drive, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_OK");

    Bytes status(3072, 0);
    status[2608] = 1;
    ctrl->setBmicReply(0x15, 0x05000000, INDEX_0x01, status);
    Bytes extended(26, 0);
    for (size_t i = 0; i < 13; ++i) {
        extended[i] = uint8_t('A' + i);
        extended[13 + i] = uint8_t('0' + i % 10);
    }
    ctrl->setBmicReply(0x84, 0x05000001, INDEX_0x01, extended);
    ctrl->setBmicReply(0xA0, Bytes(512, 0));
    ctrl->setBmicReply(0xA6, Bytes(1536, 0));
    const std::string serial("ZSN 0105\0\x7F\xFE", 11);
    ctrl->addRule(Bytes{0x12, 0x01, 0x80}, cissData(Sim::Drives::unitSerialPage(serial)));
    ctrl->addRule(Bytes{0x12, 0x01, 0x83},
                  cissData(Sim::Drives::identificationPage({Sim::Drives::designator(
                      1, 3, Bytes{0x50, 0, 0xC5, 0, 0x12, 0x34, 0xAB, 0xCD})})));
    const Bytes mode = {0x00, 0x0E, 0,    0,    0,    0,    0,    0,
                        0x08, 0x02, 0x04, 0x00, 0x0A, 0x02, 0x02, 0x00};
    ctrl->addRule(Bytes{0x5A}, cissData(mode));

    Core::AttributeCompositePtr node = perform(*drive);
    EXPECT_EQ((std::vector<std::string>{"PHYSICAL_DRIVE_STATUS", "ZENTA_SSD_WEAR_GAUGE",
                                        "SENSE_MNP_STATISTICS", "SENSE_MNP_STATISTICS",
                                        "SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG", "MODE_SENSE_10",
                                        "VPD_PAGE_80", "VPD_PAGE_83", "EXTENDED_DRIVE_DATA"}),
              namesOf(node));

    std::vector<Sim::SimControllerCommand> inquiries = ctrl->commandsFor(0x12);
    std::vector<Sim::SimControllerCommand> senses = ctrl->commandsFor(0x5A);
    ASSERT_EQ(2u, inquiries.size());
    ASSERT_EQ(1u, senses.size());
    for (const Sim::SimControllerCommand &sent : {inquiries[0], inquiries[1], senses[0]}) {
        EXPECT_EQ("ciss", sent.transport.substr(0, 4));
        EXPECT_NE(Bytes(8, 0), sent.lun);
        EXPECT_EQ(inquiries[0].lun, sent.lun);
    }
    std::vector<Sim::SimBmicCommand> statusReads = ctrl->bmicCommandsFor(0x15);
    std::vector<Sim::SimBmicCommand> dataReads = ctrl->bmicCommandsFor(0x84);
    ASSERT_EQ(2u, statusReads.size());
    ASSERT_EQ(1u, dataReads.size());
    for (const Sim::SimBmicCommand &sent : statusReads) {
        EXPECT_EQ(0x05000000u, sent.parameter);
        EXPECT_EQ(INDEX_0x01, sent.driveIndex);
    }
    EXPECT_EQ(0x05000001u, dataReads[0].parameter);
    EXPECT_EQ(INDEX_0x01, dataReads[0].driveIndex);

    std::vector<Core::AttributeCompositePtr> structures = childrenOf(node);
    ASSERT_EQ(9u, structures.size());
    std::vector<Core::AttributeCompositePtr> serialMembers = childrenOf(structures[6]);
    ASSERT_EQ(1u, serialMembers.size());
    EXPECT_EQ(serial, entryText(serialMembers[0], VisitTree::ATTR_NAME_VALUE));
    std::vector<Core::AttributeCompositePtr> data = childrenOf(structures[8]);
    ASSERT_EQ(2u, data.size());
    EXPECT_EQ("26", entryText(structures[8], VisitTree::ATTR_NAME_SIZE));
    EXPECT_EQ("pSKU", entryText(data[0], VisitTree::ATTR_NAME_NAME));
    EXPECT_EQ("0", entryText(data[0], VisitTree::ATTR_NAME_OFFSET));
    EXPECT_EQ("13", entryText(data[0], VisitTree::ATTR_NAME_SIZE));
    EXPECT_EQ("pPartNumber", entryText(data[1], VisitTree::ATTR_NAME_NAME));
    EXPECT_EQ("13", entryText(data[1], VisitTree::ATTR_NAME_OFFSET));
    EXPECT_EQ("13", entryText(data[1], VisitTree::ATTR_NAME_SIZE));
}

// An enclosure whose first processor names a built-in family reads its
// versions through the processor's pass-through; one of no family reads
// nothing.
TEST_F(DrivePageVisit, EnclosureReadsTheVersionsOfItsFamily) {
    Bytes buffer(164, 0);
    buffer[4] = 0x10;
    buffer[6] = 6;
    const char version[] = "1.10";
    std::copy(version, version + 4, buffer.begin() + 8);
    ctrl->addRule(Bytes{0x3C, 0x01, 0xD0}, cissData(buffer));
    struct Row {
        const char *what;
        std::string productId;
        std::vector<std::string> expected;
        size_t reads;
    };
    const Row rows[] = {
        {"family A", "Zenta SS-4100.2 ", {"SUBCOMPONENT_VERSIONS"}, 1},
        {"family D, its canonical id trimmed", "Zenta DJ-24 SFF ", {"SUBCOMPONENT_VERSIONS"}, 1},
        {"a canonical id read with NULs",
         std::string("Zenta SB-40\0\0\0\0\0", 16),
         {"SUBCOMPONENT_VERSIONS"},
         1},
        {"letter case counts", "ZENTA SS-4100.2 ", {}, 0},
        {"family E", "Zenta SAS Switch", {}, 0},
    };
    size_t reads = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Common::shared_ptr<Schema::StorageEnclosure> enclosure(
            new Schema::StorageEnclosure(2, "SN", row.what));
        controllerDevice->AddDevice(enclosure);
        Common::shared_ptr<Schema::SEP> sep(new Schema::SEP(
            BmicTest::addressOn(BmicTest::CISS_NODE, 0, BmicTest::DRIVE_LUN, "SEP"), 0, ""));
        enclosure->AddDevice(sep);
        SchemaTest::setText(*sep, Interface::StorageMod::SEP::ATTR_NAME_PRODUCT_ID, row.productId);
        Core::AttributeCompositePtr node = perform(*enclosure);
        EXPECT_EQ(row.expected, namesOf(node));
        reads += row.reads;
        EXPECT_EQ(reads, ctrl->commandsFor(0x3C).size());
        if (!row.expected.empty()) {
            std::vector<Core::AttributeCompositePtr> members = childrenOf(childrenOf(node)[0]);
            ASSERT_EQ(1u, members.size());
            EXPECT_EQ("PowerSupply", entryText(members[0], VisitTree::ATTR_NAME_NAME));
            EXPECT_EQ("(1) 1.10", entryText(members[0], VisitTree::ATTR_NAME_VALUE));
        }
    }
}

} // namespace DrivePageVisitTest
