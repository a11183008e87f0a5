#include "readdevicediagnosticinfo.h"

#include "controllerinfocmds.h"
#include "enclosureversionmodels.h"
#include "interfacediagnosticmod.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "productidnormalizer.h"
#include "schemaarray.h"
#include "schemaarraycontroller.h"
#include "schemadrivecage.h"
#include "schemaexpander.h"
#include "schemaexternalarraycontroller.h"
#include "schemahostbusadapter.h"
#include "schemanonzentaarrayphysicaldrive.h"
#include "schemaphysicaldrive.h"
#include "schemasep.h"
#include "schemastorageenclosure.h"
#include "schematapedrive.h"
#include "structureproxy.h"

#include "DIAGNOSTICMOD/diagnostictreetestsupport.h"
#include "STORAGEMOD/operations/devicediscoverytestsupport.h"
#include "sim/sim_sgio.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

namespace Tree = Interface::DiagnosticMod::AttributeComposite;
namespace Ctl = Interface::StorageMod::ArrayController;
using Operations::ReadDeviceDiagnosticInfo;
using PhysicalDriveTest::driveParameter;
using PhysicalDriveTest::parametersOf;
using Sim::Bytes;
using Sim::SimBmicAnswer;

const uint8_t DRIVE_STATUS = 0x15;
const uint8_t BUS_PARAMETERS = 0x65;
const uint8_t SPECIAL_INQUIRY = 0x92;
const uint8_t MNP_STATISTICS = 0xA0;
const uint8_t ERROR_LOG = 0xA6;
const uint8_t EXTENDED_DATA = 0x84;

using DiagnosticTreeTest::childrenOf;
using DiagnosticTreeTest::entryText;

// Each structure child as "NAME", "NAME/VARIATION", with " error" for a
// command-error record and " dump" for decoded members.
std::vector<std::string> structuresOf(const Core::AttributeCompositePtr &node) {
    std::vector<std::string> out;
    for (const Core::AttributeCompositePtr &child : childrenOf(node)) {
        std::string label = child->first == Tree::ATTR_NAME_STRUCTURE ? "" : child->first + ":";
        label += entryText(child, Tree::ATTR_NAME_NAME);
        const std::string variation = entryText(child, Tree::ATTR_NAME_VARIATION);
        if (variation != "<absent>")
            label += "/" + variation.substr(std::string("ATTR_VALUE_VARIATION_").size());
        std::vector<Core::AttributeCompositePtr> members = childrenOf(child);
        if (!members.empty())
            label += members[0]->first == Tree::ATTR_NAME_ERROR ? " error" : " dump";
        out.push_back(label);
    }
    return out;
}

// The error nodes of a record as "name type value".
std::vector<std::string> errorsOf(const Core::AttributeCompositePtr &record) {
    std::vector<std::string> out;
    for (const Core::AttributeCompositePtr &child : childrenOf(record)) {
        const Core::AttributeMap *map = child->second.get<Core::AttributeMap>();
        out.push_back(child->first + " " + entryText(child, Tree::ATTR_NAME_NAME) + " " +
                      entryText(child, Tree::ATTR_NAME_TYPE) + " " +
                      entryText(child, Tree::ATTR_NAME_VALUE) + " (" +
                      std::to_string(map != nullptr ? map->size() : 0) + ")");
    }
    return out;
}

// Attribute-built members as "name=value (size)".
std::vector<std::string> textMembersOf(const Core::AttributeCompositePtr &structure) {
    std::vector<std::string> out;
    for (const Core::AttributeCompositePtr &child : childrenOf(structure)) {
        EXPECT_EQ(Tree::ATTR_NAME_MEMBER, child->first);
        EXPECT_EQ("char []", entryText(child, Tree::ATTR_NAME_TYPE));
        EXPECT_EQ("<absent>", entryText(child, Tree::ATTR_NAME_OFFSET));
        out.push_back(entryText(child, Tree::ATTR_NAME_NAME) + "=" +
                      entryText(child, Tree::ATTR_NAME_VALUE) + " (" +
                      entryText(child, Tree::ATTR_NAME_SIZE) + ")");
    }
    return out;
}

Core::AttributeCompositePtr nodeOf(Core::OperationReturn &result) {
    Core::AttributeValue value = result.getAttribute(Tree::ATTR_NAME_DIAGNOSTIC_DATA);
    const Core::AttributeCompositePtr *node = value.get<Core::AttributeCompositePtr>();
    return node != nullptr ? *node : Core::AttributeCompositePtr();
}

Core::AttributeCompositePtr emptyNode() {
    return Core::AttributeCompositePtr(new Core::AttributeComposite(
        Tree::ATTR_NAME_DIAGNOSTIC_DATA, Core::AttributeValue(Core::AttributeMap())));
}

// A reply of size bytes, each byte its index plus seed.
Bytes patterned(size_t size, uint8_t seed) {
    Bytes out(size);
    for (size_t i = 0; i < size; ++i)
        out[i] = uint8_t(i + seed);
    return out;
}

// A bus parameters reply of the full length, as its length member says.
Bytes busParameters() {
    Bytes out = patterned(1536, 1);
    BmicTest::putLe(out, 412, 1536, 4);
    return out;
}

// A failed read whose reply still came back.
SimBmicAnswer failedWithReply(uint8_t key, uint8_t asc, uint8_t ascq, const Bytes &data) {
    SimBmicAnswer answer = SimBmicAnswer::checkCondition(key, asc, ascq);
    answer.data = data;
    return answer;
}

// What a drive whose address reaches no device shows of its SCSI pages.
const std::vector<std::string> DRIVE_PAGE_ERRORS = {"MODE_SENSE_10 error", "VPD_PAGE_80 error",
                                                    "VPD_PAGE_83 error"};

std::vector<std::string> followedBy(std::vector<std::string> first,
                                    const std::vector<std::string> &then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

uint32_t mnpParameter(uint16_t number, uint8_t period) {
    return driveParameter(number) | (uint32_t(period) << 16) | (2u << 8);
}

class DeviceDiagnosticVisitTest : public PhysicalDriveTest::PhysicalDriveBench {
protected:
    void SetUp() override {
        PhysicalDriveTest::PhysicalDriveBench::SetUp();
        registerControllerStructures(false);
        // The bus parameter reads first ask the controller whether it
        // supports SAS.
        ctrl->setBmicReply(0x11, Bytes(1024, 0));
    }
    void TearDown() override {
        Operations::enclosureVersionModels() = Operations::builtInEnclosureVersionModels();
        PhysicalDriveTest::PhysicalDriveBench::TearDown();
    }

    template <class X> Common::shared_ptr<X> below(const Core::DevicePtr &parent, X *device) {
        Common::shared_ptr<X> held(device);
        parent->AddDevice(held);
        return held;
    }
    Core::AttributeCompositePtr perform(Core::Device &device) {
        Core::OperationReturn result = device.Perform(&diagnostic);
        EXPECT_TRUE(result.isSuccess());
        EXPECT_EQ(
            Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_SUCCESS,
            result.getAttributeAsString(Interface::KORALMod::OperationReturn::ATTR_NAME_STATUS));
        Core::AttributeCompositePtr node = nodeOf(result);
        EXPECT_FALSE(node.isNull());
        return node.isNull() ? emptyNode() : node;
    }
    void setDriveReplies(uint16_t number) {
        ctrl->setBmicReply(DRIVE_STATUS, driveParameter(number), 0, patterned(3072, 1));
        ctrl->setBmicReply(MNP_STATISTICS, mnpParameter(number, 0), 0, patterned(512, 2));
        ctrl->setBmicReply(MNP_STATISTICS, mnpParameter(number, 1), 0, patterned(512, 3));
        ctrl->setBmicReply(ERROR_LOG, driveParameter(number), 0, patterned(1536, 4));
    }

    ReadDeviceDiagnosticInfo diagnostic;
};

} // namespace

// The record of a failed command: one low-level node for a command that was
// not delivered, else the five status fields, zeros included; a variation
// only when given; appended after what the parent holds.
TEST_F(DeviceDiagnosticVisitTest, CommandErrorRecordsShowTheFailedStatus) {
    struct Row {
        const char *what;
        BmicTest::ScriptedTransport::Outcome outcome;
        const char *variation;
        std::vector<std::string> errors;
    };
    const Bytes sense524 = Sim::fixedSense(5, 0x24, 0);
    const Row rows[] = {
        {"not delivered, 16",
         BmicTest::scriptedFailure(16, 0, 0),
         nullptr,
         {"ATTR_NAME_ERROR i32LowLevelStatus INT32 0x00000010 (3)"}},
        {"low-level -1",
         BmicTest::scriptedFailure(0xFFFFFFFFu, 0, 0),
         Tree::ATTR_VALUE_VARIATION_MNP_SINCE_RESET,
         {"ATTR_NAME_ERROR i32LowLevelStatus INT32 0xFFFFFFFF (3)"}},
        {"delivered and rejected",
         BmicTest::scriptedFailure(0, 1, 2, sense524),
         Tree::ATTR_VALUE_VARIATION_MNP_SINCE_FACTORY,
         {"ATTR_NAME_ERROR wCommandStatus WORD 0x0001 (3)",
          "ATTR_NAME_ERROR bScsiStatus BYTE 0x02 (3)", "ATTR_NAME_ERROR bSenseKey BYTE 0x05 (3)",
          "ATTR_NAME_ERROR bASC BYTE 0x24 (3)", "ATTR_NAME_ERROR bASCQ BYTE 0x00 (3)"}},
        {"all zeros",
         BmicTest::scriptedFailure(0, 0, 0),
         nullptr,
         {"ATTR_NAME_ERROR wCommandStatus WORD 0x0000 (3)",
          "ATTR_NAME_ERROR bScsiStatus BYTE 0x00 (3)", "ATTR_NAME_ERROR bSenseKey BYTE 0x00 (3)",
          "ATTR_NAME_ERROR bASC BYTE 0x00 (3)", "ATTR_NAME_ERROR bASCQ BYTE 0x00 (3)"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        BmicTest::ScriptedTransport transport(row.outcome);
        SenseControllerCommand<SenseBusParametersTrait> command(0x0102);
        ASSERT_FALSE(command.execute(transport));
        Core::AttributeCompositePtr parent = emptyNode();
        ReadDeviceDiagnosticInfo::appendStructureNode(parent, "EARLIER", nullptr);
        ReadDeviceDiagnosticInfo::publishCommandError(command, "SENSE_BUS_PARAMETERS", parent,
                                                      row.variation);
        std::vector<Core::AttributeCompositePtr> children = childrenOf(parent);
        ASSERT_EQ(2u, children.size());
        EXPECT_EQ("EARLIER", entryText(children[0], Tree::ATTR_NAME_NAME));
        const Core::AttributeCompositePtr &record = children[1];
        EXPECT_EQ(Tree::ATTR_NAME_STRUCTURE, record->first);
        EXPECT_EQ("SENSE_BUS_PARAMETERS", entryText(record, Tree::ATTR_NAME_NAME));
        EXPECT_EQ(row.variation != nullptr ? row.variation : "<absent>",
                  entryText(record, Tree::ATTR_NAME_VARIATION));
        EXPECT_EQ(row.variation != nullptr ? 2u : 1u,
                  record->second.get<Core::AttributeMap>()->size());
        EXPECT_EQ(row.errors, errorsOf(record));
        EXPECT_FALSE(command.isDelivered() && command.getLowLevelStatus() != 0);
    }
}

// Device-number, drive-index and logical-drive maps; the index is recounted
// at the drives per port of the array controller at or below the owner.
TEST_F(DeviceDiagnosticVisitTest, AssociationMapsAndDriveIndexes) {
    Core::DevicePtr drive = below(controllerDevice, new Schema::PhysicalDrive("d", 1, 0));
    Core::DevicePtr adapter = below(root, new Schema::HostBusAdapter("h"));
    Core::DevicePtr hbaDrive = below(adapter, new Schema::NonZentaArrayPhysicalDrive("n", ""));
    struct Row {
        const char *perPort; // null: absent
        Core::DevicePtr device;
        uint16_t index;
        uint16_t expected;
    };
    const Row rows[] = {
        {"8", drive, 0, 0},
        {"8", drive, 6, 6},
        {"8", drive, 7, 8},
        {"8", drive, 13, 14},
        {"8", drive, 20, 22},
        {"8", controllerDevice, 7, 8},
        {"4", drive, 9, 6},
        {"0", drive, 9, 2},
        {"x", drive, 16, 2},
        {"65535", drive, 14, 65534},
        {nullptr, drive, 9, 9},
        {"8", hbaDrive, 9, 9},
        {"8", Core::DevicePtr(), 9, 9},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.perPort ? row.perPort : "absent") + " index " +
                     std::to_string(row.index));
        controllerDevice->removeAttribute("ATTR_NAME_DRIVES_PER_PORT");
        if (row.perPort != nullptr)
            SchemaTest::setText(*controllerDevice, "ATTR_NAME_DRIVES_PER_PORT", row.perPort);
        EXPECT_EQ(row.expected,
                  ReadDeviceDiagnosticInfo::mapDriveIndexByDrivesPerPort(row.index, row.device));
        Core::AttributeMap map =
            ReadDeviceDiagnosticInfo::makePhysicalDriveIndexAssociation(row.index, row.device);
        ASSERT_EQ(1u, map.size());
        EXPECT_EQ("ATTR_NAME_DEVICE_NUMBER", map.begin()->first);
        EXPECT_EQ(std::to_string(row.expected), map.begin()->second.text());
    }
    Core::AttributeMap number = ReadDeviceDiagnosticInfo::makeDeviceNumberAssociation(300);
    ASSERT_EQ(1u, number.size());
    EXPECT_EQ("300", number["ATTR_NAME_DEVICE_NUMBER"].text());
    EXPECT_NE(nullptr, number["ATTR_NAME_DEVICE_NUMBER"].get<uint16_t>());
    Core::AttributeMap logical = ReadDeviceDiagnosticInfo::makeLogicalDriveAssociation(3);
    ASSERT_EQ(2u, logical.size());
    EXPECT_EQ("3", logical["ATTR_NAME_DRIVE_NUMBER"].text());
    EXPECT_EQ("ATTR_VALUE_TYPE_LOGICAL_DRIVE", logical["ATTR_NAME_TYPE"].text());
}

// The drive's status, both statistics periods and the error log, each read
// byte-exact by the drive's number; a failure with the cached-reply status
// keeps the reply (after the statistics' error record); any other failure
// leaves the record alone.
TEST_F(DeviceDiagnosticVisitTest, PhysicalDriveReadsStatisticsAndErrorLog) {
    const Bytes cachedMnp = patterned(512, 9);
    const Bytes cachedLog = patterned(1536, 7);
    struct Row {
        const char *what;
        std::vector<SimBmicAnswer> mnp; // queued before the tables answer
        std::vector<SimBmicAnswer> log;
        std::vector<std::string> expected;
    };
    const std::vector<std::string> allRead = {
        "PHYSICAL_DRIVE_STATUS dump", "SENSE_MNP_STATISTICS/MNP_SINCE_FACTORY dump",
        "SENSE_MNP_STATISTICS/MNP_SINCE_RESET dump", "SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG dump"};
    const Row rows[] = {
        {"every read succeeds", {}, {}, allRead},
        {"both periods cached",
         {failedWithReply(5, 0x3A, 0, cachedMnp), failedWithReply(5, 0x3A, 0, cachedMnp)},
         {},
         {"PHYSICAL_DRIVE_STATUS dump", "SENSE_MNP_STATISTICS/MNP_SINCE_FACTORY error",
          "SENSE_MNP_STATISTICS/MNP_SINCE_FACTORY_CACHED dump",
          "SENSE_MNP_STATISTICS/MNP_SINCE_RESET error",
          "SENSE_MNP_STATISTICS/MNP_SINCE_RESET_CACHED dump",
          "SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG dump"}},
        {"qualifier 1 is no cached reply",
         {failedWithReply(5, 0x3A, 1, cachedMnp)},
         {},
         {"PHYSICAL_DRIVE_STATUS dump", "SENSE_MNP_STATISTICS/MNP_SINCE_FACTORY error",
          "SENSE_MNP_STATISTICS/MNP_SINCE_RESET dump",
          "SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG dump"}},
        {"another sense key",
         {SimBmicAnswer::reply(patterned(512, 2)), failedWithReply(3, 0x3A, 0, cachedMnp)},
         {},
         {"PHYSICAL_DRIVE_STATUS dump", "SENSE_MNP_STATISTICS/MNP_SINCE_FACTORY dump",
          "SENSE_MNP_STATISTICS/MNP_SINCE_RESET error",
          "SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG dump"}},
        {"another code",
         {failedWithReply(5, 0x3B, 0, cachedMnp)},
         {},
         {"PHYSICAL_DRIVE_STATUS dump", "SENSE_MNP_STATISTICS/MNP_SINCE_FACTORY error",
          "SENSE_MNP_STATISTICS/MNP_SINCE_RESET dump",
          "SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG dump"}},
        {"error log cached",
         {},
         {failedWithReply(5, 0x3A, 0, cachedLog)},
         {"PHYSICAL_DRIVE_STATUS dump", "SENSE_MNP_STATISTICS/MNP_SINCE_FACTORY dump",
          "SENSE_MNP_STATISTICS/MNP_SINCE_RESET dump",
          "SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG/SERIAL_SCSI_DRIVE_LOG_CACHED dump"}},
        {"plain failures",
         {SimBmicAnswer::failure(EIO), SimBmicAnswer::status(4)},
         {failedWithReply(5, 0x3A, 2, cachedLog)},
         {"PHYSICAL_DRIVE_STATUS dump", "SENSE_MNP_STATISTICS/MNP_SINCE_FACTORY error",
          "SENSE_MNP_STATISTICS/MNP_SINCE_RESET error",
          "SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG error"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        freshController(row.what, 128);
        Common::shared_ptr<Schema::PhysicalDrive> drive =
            below(controllerDevice, new Schema::PhysicalDrive("drive", 37, 0));
        setDriveReplies(37);
        for (const SimBmicAnswer &answer : row.mnp)
            ctrl->queueBmicAnswer(MNP_STATISTICS, answer);
        for (const SimBmicAnswer &answer : row.log)
            ctrl->queueBmicAnswer(ERROR_LOG, answer);
        Core::AttributeCompositePtr node = perform(*drive);
        EXPECT_EQ(followedBy(row.expected, DRIVE_PAGE_ERRORS), structuresOf(node));
        EXPECT_EQ(Interface::StorageMod::PhysicalDrive::ATTR_VALUE_TYPE_PHYSICAL_DRIVE,
                  entryText(node, Tree::ATTR_NAME_TYPE));
        EXPECT_EQ((std::vector<uint32_t>{driveParameter(37)}),
                  parametersOf(ctrl->bmicCommandsFor(DRIVE_STATUS)));
        EXPECT_EQ((std::vector<uint32_t>{driveParameter(37)}),
                  parametersOf(ctrl->bmicCommandsFor(ERROR_LOG)));
        EXPECT_EQ((std::vector<uint32_t>{mnpParameter(37, 0), mnpParameter(37, 1)}),
                  parametersOf(ctrl->bmicCommandsFor(MNP_STATISTICS)));
        for (const Sim::SimBmicCommand &command : ctrl->bmicCommands())
            EXPECT_FALSE(command.write);
        EXPECT_TRUE(ctrl->bmicCommandsFor(EXTENDED_DATA).empty());
    }
}

// A dumped reply holds the reply's own bytes, the cached one included.
TEST_F(DeviceDiagnosticVisitTest, CachedRepliesAreDumpedFromTheirBytes) {
    Common::shared_ptr<Schema::PhysicalDrive> drive =
        below(controllerDevice, new Schema::PhysicalDrive("drive", 3, 0));
    setDriveReplies(3);
    Bytes log(1536, 0);
    log[0] = 0x5A;
    ctrl->queueBmicAnswer(ERROR_LOG, failedWithReply(5, 0x3A, 0, log));
    Core::AttributeCompositePtr node = perform(*drive);
    std::vector<Core::AttributeCompositePtr> children = childrenOf(node);
    ASSERT_EQ(7u, children.size());
    std::vector<Core::AttributeCompositePtr> members = childrenOf(children[3]);
    ASSERT_FALSE(members.empty());
    EXPECT_EQ("1536", entryText(children[3], Tree::ATTR_NAME_SIZE));
    EXPECT_EQ("0", entryText(members[0], Tree::ATTR_NAME_OFFSET));
    EXPECT_EQ("0x5A", entryText(members[0], Tree::ATTR_NAME_VALUE).substr(0, 4));
}

TEST_F(DeviceDiagnosticVisitTest, SsdInterfacesAndTheBriskelFamily) {
    struct InterfaceRow {
        const char *value; // null: absent
        bool ssd;
    };
    const InterfaceRow rows[] = {
        {"ATTR_VALUE_INTERFACE_SAS_SSD", true},     {"ATTR_VALUE_INTERFACE_SAS_SSD_4K", true},
        {"ATTR_VALUE_INTERFACE_SATA_SSD", true},    {"ATTR_VALUE_INTERFACE_SATA_SSD_4K", true},
        {"ATTR_VALUE_INTERFACE_NVME_SSD", true},    {"ATTR_VALUE_INTERFACE_NVME_SSD_4K", true},
        {"ATTR_VALUE_INTERFACE_SAS", false},        {"ATTR_VALUE_INTERFACE_NVME_HDD", false},
        {"ATTR_VALUE_INTERFACE_SAS_SSD_8K", false}, {nullptr, false},
    };
    for (const InterfaceRow &row : rows) {
        SCOPED_TRACE(row.value ? row.value : "absent");
        Schema::PhysicalDrive drive("d", 1, 0);
        if (row.value != nullptr)
            SchemaTest::setText(drive, "ATTR_NAME_INTERFACE", row.value);
        EXPECT_EQ(row.ssd, ReadDeviceDiagnosticInfo::hasSsdInterface(drive));
    }
    EXPECT_FALSE(ReadDeviceDiagnosticInfo::isVtxBriskelFamily(Core::DevicePtr()));
    EXPECT_FALSE(ReadDeviceDiagnosticInfo::isVtxBriskelFamily(controllerDevice));
    SchemaTest::setText(*controllerDevice, Ctl::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY,
                        "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KARBISTO");
    EXPECT_FALSE(ReadDeviceDiagnosticInfo::isVtxBriskelFamily(controllerDevice));
    SchemaTest::setText(*controllerDevice, Ctl::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY,
                        Ctl::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_VTX_BRISKEL);
    EXPECT_TRUE(ReadDeviceDiagnosticInfo::isVtxBriskelFamily(controllerDevice));
}

// Extended drive data only below a controller that offers it and for a drive
// whose status says it keeps some; a data read never sent leaves no record.
TEST_F(DeviceDiagnosticVisitTest, ExtendedDriveDataFollowsItsGates) {
    struct Row {
        const char *what;
        bool supported;
        uint8_t flag;                  // drive status byte 2608
        bool statusFails;              // the decoder's own drive status read
        bool dataFails;                // the 0x84 read
        bool briskel;                  // the controller's family
        size_t dataReads;              // 0x84 commands sent
        std::vector<std::string> tail; // after the error log
    };
    const Row rows[] = {
        {"not offered", false, 1, false, false, false, 0, {}},
        {"offered, kept", true, 1, false, false, false, 1, {"EXTENDED_DRIVE_DATA dump"}},
        {"offered, kept, briskel", true, 1, false, false, true, 1, {"EXTENDED_DRIVE_DATA dump"}},
        {"offered, not kept", true, 0, false, false, false, 0, {}},
        {"offered, flag 2", true, 2, false, false, false, 0, {}},
        {"drive status fails", true, 1, true, false, false, 0, {}},
        {"data read fails", true, 1, false, true, false, 1, {"EXTENDED_DRIVE_DATA error"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        freshController(row.what, 128);
        Common::shared_ptr<Schema::PhysicalDrive> drive =
            below(controllerDevice, new Schema::PhysicalDrive("drive", 4, 0));
        setDriveReplies(4);
        Bytes status = patterned(3072, 1);
        status[2608] = row.flag;
        ctrl->setBmicReply(DRIVE_STATUS, driveParameter(4), 0, status);
        if (row.statusFails) {
            ctrl->queueBmicAnswer(DRIVE_STATUS, SimBmicAnswer::reply(status));
            ctrl->queueBmicAnswer(DRIVE_STATUS, SimBmicAnswer::failure(EIO));
        }
        ctrl->setBmicReply(EXTENDED_DATA, driveParameter(4) | 1, 0, patterned(26, 5));
        if (row.dataFails)
            ctrl->queueBmicAnswer(EXTENDED_DATA, SimBmicAnswer::checkCondition(5, 0x24, 0));
        if (row.supported)
            DeviceDiscoveryTest::setTrue(*controllerDevice,
                                         "ATTR_NAME_EXTENDED_DRIVE_DATA_SUPPORTED");
        if (row.briskel)
            SchemaTest::setText(*controllerDevice, Ctl::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY,
                                Ctl::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_VTX_BRISKEL);
        std::vector<std::string> expected = {"PHYSICAL_DRIVE_STATUS dump",
                                             "SENSE_MNP_STATISTICS/MNP_SINCE_FACTORY dump",
                                             "SENSE_MNP_STATISTICS/MNP_SINCE_RESET dump",
                                             "SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG dump"};
        if (!row.briskel)
            expected = followedBy(expected, DRIVE_PAGE_ERRORS);
        expected.insert(expected.end(), row.tail.begin(), row.tail.end());
        EXPECT_EQ(expected, structuresOf(perform(*drive)));
        EXPECT_EQ(row.dataReads, ctrl->bmicCommandsFor(EXTENDED_DATA).size());
        EXPECT_EQ(row.supported ? 2u : 1u, ctrl->bmicCommandsFor(DRIVE_STATUS).size());
    }
}

// The tape's status and special inquiry by its number; no cached reply
// path, whatever the family.
TEST_F(DeviceDiagnosticVisitTest, TapeDriveReadsStatusAndSpecialInquiry) {
    struct Row {
        const char *what;
        bool briskel;
        std::vector<SimBmicAnswer> inquiry;
        std::vector<std::string> expected;
    };
    const Row rows[] = {
        {"read", false, {}, {"PHYSICAL_DRIVE_STATUS dump", "PASS_THROUGH_SPECIAL_INQUIRY dump"}},
        {"briskel", true, {}, {"PHYSICAL_DRIVE_STATUS dump", "PASS_THROUGH_SPECIAL_INQUIRY dump"}},
        {"cached-reply status",
         false,
         {failedWithReply(5, 0x3A, 0, patterned(802, 1))},
         {"PHYSICAL_DRIVE_STATUS dump", "PASS_THROUGH_SPECIAL_INQUIRY error"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        freshController(row.what, 128);
        if (row.briskel)
            SchemaTest::setText(*controllerDevice, Ctl::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY,
                                Ctl::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_VTX_BRISKEL);
        Common::shared_ptr<Schema::TapeDrive> tape =
            below(controllerDevice, new Schema::TapeDrive("tape", 12));
        ctrl->setBmicReply(DRIVE_STATUS, driveParameter(12), 0, patterned(3072, 1));
        ctrl->setBmicReply(SPECIAL_INQUIRY, driveParameter(12), 0, patterned(802, 2));
        for (const SimBmicAnswer &answer : row.inquiry)
            ctrl->queueBmicAnswer(SPECIAL_INQUIRY, answer);
        Core::AttributeCompositePtr node = perform(*tape);
        EXPECT_EQ(row.briskel
                      ? row.expected
                      : followedBy(row.expected, {"VPD_PAGE_80 error", "VPD_PAGE_83 error"}),
                  structuresOf(node));
        EXPECT_EQ("ATTR_VALUE_TYPE_TAPE_DRIVE", entryText(node, Tree::ATTR_NAME_TYPE));
        EXPECT_EQ((std::vector<uint32_t>{driveParameter(12)}),
                  parametersOf(ctrl->bmicCommandsFor(SPECIAL_INQUIRY)));
        for (const Core::AttributeCompositePtr &child : childrenOf(node))
            EXPECT_EQ("<absent>", entryText(child, Tree::ATTR_NAME_VARIATION));
    }
}

// Expanders by device number, cages by their two location bytes, enclosures
// once per location in list order.
TEST_F(DeviceDiagnosticVisitTest, ExpanderCageAndEnclosureReadTheirStructures) {
    const std::string expanderAddress = SchemaTest::storageAddress("/sys/e", "9", "CISS:1");
    Common::shared_ptr<Schema::Expander> expander =
        below(controllerDevice, new Schema::Expander(expanderAddress));
    ctrl->setBmicReply(DRIVE_STATUS, driveParameter(9), 0, patterned(3072, 1));
    EXPECT_EQ((std::vector<std::string>{"PHYSICAL_DRIVE_STATUS dump"}),
              structuresOf(perform(*expander)));

    Common::shared_ptr<Schema::StorageEnclosure> enclosure =
        below(controllerDevice, new Schema::StorageEnclosure(2, "SN", "KEY"));
    enclosure->addLocationPair(Schema::StorageEnclosure::LocationPair(3, 1));
    enclosure->addLocationPair(Schema::StorageEnclosure::LocationPair(0, 2));
    Common::shared_ptr<Schema::DriveCage> cage =
        below(enclosure, new Schema::DriveCage(3, 1, "1I", SchemaTest::physicalMap({})));
    ctrl->setBmicReply(BUS_PARAMETERS, 0x0103, 0, busParameters());
    ctrl->queueBmicAnswer(BUS_PARAMETERS, SimBmicAnswer::reply(busParameters()));
    ctrl->queueBmicAnswer(BUS_PARAMETERS, SimBmicAnswer::checkCondition(5, 0x24, 0));

    Core::AttributeCompositePtr node = perform(*enclosure);
    EXPECT_EQ((std::vector<std::string>{"SENSE_BUS_PARAMETERS dump", "SENSE_BUS_PARAMETERS error"}),
              structuresOf(node));
    EXPECT_EQ("ATTR_VALUE_TYPE_STORAGE_ENCLOSURE", entryText(node, Tree::ATTR_NAME_TYPE));
    EXPECT_EQ((std::vector<std::string>{"SENSE_BUS_PARAMETERS dump"}),
              structuresOf(perform(*cage)));
    EXPECT_EQ((std::vector<uint32_t>{0x0103, 0x0200, 0x0103}),
              parametersOf(ctrl->bmicCommandsFor(BUS_PARAMETERS)));

    Common::shared_ptr<Schema::StorageEnclosure> bare =
        below(controllerDevice, new Schema::StorageEnclosure(4, "SN2", "KEY2"));
    EXPECT_TRUE(structuresOf(perform(*bare)).empty());
    EXPECT_EQ(3u, ctrl->bmicCommandsFor(BUS_PARAMETERS).size());
}

// The reader of subcomponent versions is chosen by the trimmed, normalised
// product id of the first processor below the enclosure, exactly: the
// built-in families, or a table a test puts in their place.
TEST_F(DeviceDiagnosticVisitTest, EnclosureModelsChooseTheVersionReader) {
    using Operations::enclosureVersionReaderFor;
    EXPECT_EQ(Operations::ENCLOSURE_VERSIONS_NONE, enclosureVersionReaderFor("D3700"));
    EXPECT_EQ(Operations::ENCLOSURE_VERSIONS_NONE, enclosureVersionReaderFor(""));
    const struct {
        const char *id;
        Operations::EnclosureVersionReader reader;
    } builtIn[] = {
        {"Zenta SS-4100", Operations::ENCLOSURE_VERSIONS_READ_BUFFER},
        {"Zenta SB-40", Operations::ENCLOSURE_VERSIONS_READ_BUFFER},
        {"Zenta DJ-Series", Operations::ENCLOSURE_VERSIONS_READ_BUFFER},
        {"Zenta DiskEncl C", Operations::ENCLOSURE_VERSIONS_DIAGNOSTIC_PAGES},
        {"Zenta SS-4100   ", Operations::ENCLOSURE_VERSIONS_NONE},
        {"Zenta SAS Switch", Operations::ENCLOSURE_VERSIONS_NONE},
        {"Zenta DE-2600", Operations::ENCLOSURE_VERSIONS_NONE},
    };
    for (const auto &row : builtIn)
        EXPECT_EQ(row.reader, enclosureVersionReaderFor(row.id)) << row.id;
    Operations::enclosureVersionModels().readBufferModels = {"BOX-A1", "BOX-A2", "BOX-A3"};
    Operations::enclosureVersionModels().diagnosticPageModel = "BOX-B";
    struct Row {
        const char *id;
        Operations::EnclosureVersionReader reader;
    };
    const Row rows[] = {
        {"BOX-A1", Operations::ENCLOSURE_VERSIONS_READ_BUFFER},
        {"BOX-A3", Operations::ENCLOSURE_VERSIONS_READ_BUFFER},
        {"box-a1", Operations::ENCLOSURE_VERSIONS_NONE},
        {"BOX-B", Operations::ENCLOSURE_VERSIONS_DIAGNOSTIC_PAGES},
        {"BOX-A1 ", Operations::ENCLOSURE_VERSIONS_NONE},
        {"", Operations::ENCLOSURE_VERSIONS_NONE},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.reader, enclosureVersionReaderFor(row.id)) << row.id;

    // A processor below the enclosure: its versions are asked of it through
    // its own SCSI transport, which here reaches no device.
    Common::shared_ptr<Schema::StorageEnclosure> enclosure =
        below(controllerDevice, new Schema::StorageEnclosure(2, "SN", "KEY"));
    Common::shared_ptr<Schema::SEP> sep = below(
        enclosure, new Schema::SEP(SchemaTest::storageAddress("/sys/s", "6", "CISS:1"), 0, ""));
    SchemaTest::setText(*sep, Interface::StorageMod::SEP::ATTR_NAME_PRODUCT_ID,
                        std::string("BOX-A1\0\0  ", 10));
    EXPECT_EQ((std::vector<std::string>{"SUBCOMPONENT_VERSIONS error"}),
              structuresOf(perform(*enclosure)));
    EXPECT_TRUE(ctrl->bmicCommands().empty());
}

// The processor's drive status; no hardware revisions while its own
// information read is not available, even with a revision published.
TEST_F(DeviceDiagnosticVisitTest, EnclosureProcessorReadsItsDriveStatus) {
    Common::shared_ptr<Schema::SEP> sep =
        below(controllerDevice,
              new Schema::SEP(SchemaTest::storageAddress("/sys/s", "6", "CISS:1"), 0, ""));
    SchemaTest::setText(*sep, "ATTR_NAME_ASIC_REVISION", "Rev B");
    ctrl->queueBmicAnswer(DRIVE_STATUS, SimBmicAnswer::checkCondition(5, 0x24, 0));
    Core::AttributeCompositePtr node = perform(*sep);
    EXPECT_EQ((std::vector<std::string>{"PHYSICAL_DRIVE_STATUS error"}), structuresOf(node));
    EXPECT_EQ("ATTR_VALUE_TYPE_SEP", entryText(node, Tree::ATTR_NAME_TYPE));
    EXPECT_EQ((std::vector<uint32_t>{driveParameter(6)}),
              parametersOf(ctrl->bmicCommandsFor(DRIVE_STATUS)));
    EXPECT_FALSE(sep->HasOperation(Interface::DiagnosticMod::SEP::OPERATION_READ_SEP_INFO));
}

TEST_F(DeviceDiagnosticVisitTest, AdapterInformationFromItsAttributes) {
    struct Row {
        const char *what;
        std::map<std::string, std::string> attributes;
        std::vector<std::string> members;
    };
    const Row rows[] = {
        {"nothing published", {}, {"AdapterType= (0)"}},
        {"NVMe",
         {{"ATTR_NAME_ADAPTER_TYPE", "ATTR_VALUE_ADAPTER_TYPE_NVME"}},
         {"AdapterType=NVMe (4)"}},
        {"CSMI",
         {{"ATTR_NAME_ADAPTER_TYPE", "ATTR_VALUE_ADAPTER_TYPE_CSMI_HBA"}},
         {"AdapterType=Norvik SAS HBA (14)"}},
        {"generic",
         {{"ATTR_NAME_ADAPTER_TYPE", "ATTR_VALUE_ADAPTER_TYPE_GENERIC_HBA"}},
         {"AdapterType=Generic HBA (11)"}},
        {"other kind", {{"ATTR_NAME_ADAPTER_TYPE", "SOMETHING"}}, {"AdapterType=SOMETHING (9)"}},
        {"everything",
         {{"ATTR_NAME_PCI_SUBSYSTEM_ID", "ignored"},
          {"ATTR_NAME_DEVICE_IDE_CHANNEL", "1"},
          {"ATTR_NAME_SUBSYSTEM_ID", "0x1234"},
          {"ATTR_NAME_PCI_FUNCTION", "0"},
          {"ATTR_NAME_PCI_DEVICE", "3"},
          {"ATTR_NAME_PCI_BUS", "12"},
          {"ATTR_NAME_OPTION_ROM_VERSION", ""},
          {"ATTR_NAME_FIRMWARE_VERSION", "4.01"},
          {"ATTR_NAME_SERIAL_NUMBER", "SN9"},
          {"ATTR_NAME_MARKETING_NAME", "Tarvo 8i"}},
         {"MarketingName=Tarvo 8i (8)", "AdapterType= (0)", "SerialNumber=SN9 (3)",
          "FirmwareVersion=4.01 (4)", "OptionROMVersion= (0)", "PCIBus=12 (2)", "PCIDevice=3 (1)",
          "PCIFunction=0 (1)", "PCISubsystemID=0x1234 (6)", "IDEChannel=1 (1)"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Common::shared_ptr<Schema::HostBusAdapter> adapter(new Schema::HostBusAdapter(row.what));
        root->AddDevice(adapter);
        SchemaTest::setTexts(*adapter, row.attributes);
        Core::AttributeCompositePtr node = perform(*adapter);
        EXPECT_EQ((std::vector<std::string>{"HOST_BUS_ADAPTER_INFO dump"}), structuresOf(node));
        EXPECT_EQ("ATTR_VALUE_TYPE_HBA", entryText(node, Tree::ATTR_NAME_TYPE));
        ASSERT_EQ(1u, childrenOf(node).size());
        EXPECT_EQ(1u, childrenOf(node)[0]->second.get<Core::AttributeMap>()->size());
        EXPECT_EQ(row.members, textMembersOf(childrenOf(node)[0]));
    }
    EXPECT_TRUE(ctrl->bmicCommands().empty());
}

TEST_F(DeviceDiagnosticVisitTest, ExternalControllerStatusThenDeviceInfo) {
    const std::string address = SchemaTest::storageAddress("/sys/x", "20", "CISS:1");
    Common::shared_ptr<Schema::ExternalArrayController> bare =
        below(controllerDevice, new Schema::ExternalArrayController(address));
    ctrl->queueBmicAnswer(DRIVE_STATUS, SimBmicAnswer::failure(EIO));
    Core::AttributeCompositePtr node = perform(*bare);
    EXPECT_EQ((std::vector<std::string>{"PHYSICAL_DRIVE_STATUS error", "DEVICE_INFO"}),
              structuresOf(node));
    EXPECT_EQ("ATTR_VALUE_TYPE_EXTERNAL_ARRAY_CONTROLLER", entryText(node, Tree::ATTR_NAME_TYPE));

    EXPECT_EQ((std::vector<uint32_t>{driveParameter(20)}),
              parametersOf(ctrl->bmicCommandsFor(DRIVE_STATUS)));

    freshController("with attributes", 128);
    Common::shared_ptr<Schema::ExternalArrayController> full = below(
        controllerDevice,
        new Schema::ExternalArrayController(SchemaTest::storageAddress("/sys/x", "21", "CISS:1")));
    ctrl->setBmicReply(DRIVE_STATUS, driveParameter(21), 0, patterned(3072, 1));
    SchemaTest::setTexts(*full, {{"ATTR_NAME_ENCLOSURE_ADDRESS", "E1"},
                                 {"ATTR_NAME_TBM_ADDRESS", "T1"},
                                 {"ATTR_NAME_ACTIVE_PORT", "A"},
                                 {"ATTR_NAME_WWID", "5000"},
                                 {"ATTR_NAME_CONTROLLER_PORT", ""},
                                 {"ATTR_NAME_FIRMWARE_REVISION", "1.0"},
                                 {"ATTR_NAME_PRODUCT_ID", "EXT"},
                                 {"ATTR_NAME_VENDOR_ID", "ZENTA"}});
    node = perform(*full);
    EXPECT_EQ((std::vector<std::string>{"PHYSICAL_DRIVE_STATUS dump", "DEVICE_INFO dump"}),
              structuresOf(node));
    EXPECT_EQ((std::vector<std::string>{"VendorID=ZENTA (5)", "ProductID=EXT (3)",
                                        "FirmwareRevision=1.0 (3)", "ControllerPort= (0)",
                                        "WWID=5000 (4)", "ActivePort=A (1)", "TBMAddress=T1 (2)",
                                        "EnclosureAddress=E1 (2)"}),
              textMembersOf(childrenOf(node)[1]));
    EXPECT_EQ((std::vector<uint32_t>{driveParameter(21)}),
              parametersOf(ctrl->bmicCommandsFor(DRIVE_STATUS)));
}

TEST_F(DeviceDiagnosticVisitTest, NonRaidDriveInformationFromItsAttributes) {
    struct Row {
        const char *what;
        std::map<std::string, std::string> attributes;
        std::vector<std::string> members;
    };
    const Row rows[] = {
        {"nothing published", {}, {"LogicalBlockSize=512 (3)"}},
        {"4K blocks", {{"ATTR_NAME_BLOCK_SIZE", "4096"}}, {"LogicalBlockSize=4096 (4)"}},
        {"NVMe SSD, its wear gauge after",
         {{"ATTR_NAME_INTERFACE", "ATTR_VALUE_INTERFACE_NVME_SSD_4K"}},
         {"Interface=NVME_SSD_4K (11)", "LogicalBlockSize=512 (3)"}},
        {"no prefix",
         {{"ATTR_NAME_INTERFACE", "SAS"}},
         {"Interface=SAS (3)", "LogicalBlockSize=512 (3)"}},
        {"prefix only",
         {{"ATTR_NAME_INTERFACE", "ATTR_VALUE_INTERFACE_"}},
         {"Interface= (0)", "LogicalBlockSize=512 (3)"}},
        {"everything",
         {{"ATTR_NAME_EXINFO_SUPPORTED_LOG_PAGE_LIST", "0x00 0x02"},
          {"ATTR_NAME_CURRENT_TEMPERATURE", "31"},
          {"ATTR_NAME_BLOCK_SIZE", "512"},
          {"ATTR_NAME_MARKETING_BLOCKS", "100"},
          {"ATTR_NAME_TOTAL_BLOCKS", "123"},
          {"ATTR_NAME_FIRMWARE_REVISION", "A1"},
          {"ATTR_NAME_SERIAL_NUMBER", ""},
          {"ATTR_NAME_DRIVE_MODEL", "DM 1"},
          {"ATTR_NAME_WWID", "5000C5"},
          {"ATTR_NAME_INTERFACE", "ATTR_VALUE_INTERFACE_SATA"}},
         {"Interface=SATA (4)", "WWID=5000C5 (6)", "DriveModel=DM 1 (4)", "SerialNumber= (0)",
          "FirmwareRevision=A1 (2)", "TotalBlocks=123 (3)", "MarketingBlocks=100 (3)",
          "LogicalBlockSize=512 (3)", "CurrentTemperature=31 (2)",
          "SupportedLogPageList=0x00 0x02 (9)"}},
    };
    Core::DevicePtr adapter = below(root, new Schema::HostBusAdapter("h"));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Common::shared_ptr<Schema::NonZentaArrayPhysicalDrive> drive =
            below(adapter, new Schema::NonZentaArrayPhysicalDrive(row.what, ""));
        SchemaTest::setTexts(*drive, row.attributes);
        Core::AttributeCompositePtr node = perform(*drive);
        std::vector<std::string> structures = {"PHYSICAL_DRIVE_INFO dump"};
        if (ReadDeviceDiagnosticInfo::hasSsdInterface(*drive))
            structures.push_back("ZENTA_SSD_WEAR_GAUGE dump");
        EXPECT_EQ(structures, structuresOf(node));
        EXPECT_EQ("ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE",
                  entryText(node, Tree::ATTR_NAME_TYPE));
        EXPECT_EQ(row.members, textMembersOf(childrenOf(node)[0]));
    }
}

// The ten classes of a whole simulated tree: each perform succeeds with its
// node, two performs give trees of their own, and a tree outlives the
// operation that built it.
TEST_F(DeviceDiagnosticVisitTest, EveryDeviceClassOfATree) {
    Common::shared_ptr<Schema::Array> array =
        SchemaTest::makeArray(1, SchemaTest::logicalMap({}), SchemaTest::physicalMap({}));
    controllerDevice->AddDevice(array);
    Common::shared_ptr<Schema::PhysicalDrive> drive =
        below(controllerDevice, new Schema::PhysicalDrive("drive", 2, 0));
    setDriveReplies(2);
    Common::shared_ptr<Schema::TapeDrive> tape =
        below(controllerDevice, new Schema::TapeDrive("tape", 3));
    Common::shared_ptr<Schema::Expander> expander =
        below(controllerDevice,
              new Schema::Expander(SchemaTest::storageAddress("/sys/e", "4", "CISS:1")));
    Common::shared_ptr<Schema::StorageEnclosure> enclosure =
        below(controllerDevice, new Schema::StorageEnclosure(1, "SN", "KEY"));
    enclosure->addLocationPair(Schema::StorageEnclosure::LocationPair(0, 1));
    Common::shared_ptr<Schema::DriveCage> cage =
        below(enclosure, new Schema::DriveCage(0, 1, "1I", SchemaTest::physicalMap({})));
    Common::shared_ptr<Schema::SEP> sep = below(
        enclosure, new Schema::SEP(SchemaTest::storageAddress("/sys/s", "5", "CISS:1"), 0, ""));
    Common::shared_ptr<Schema::ExternalArrayController> external = below(
        controllerDevice,
        new Schema::ExternalArrayController(SchemaTest::storageAddress("/sys/x", "6", "CISS:1")));
    Core::DevicePtr adapter = below(root, new Schema::HostBusAdapter("h"));
    Core::DevicePtr disk = below(adapter, new Schema::NonZentaArrayPhysicalDrive("n", ""));
    ctrl->setBmicReply(DRIVE_STATUS, patterned(3072, 1));
    ctrl->setBmicReply(BUS_PARAMETERS, busParameters());
    ctrl->setBmicReply(SPECIAL_INQUIRY, patterned(802, 1));

    struct Row {
        Core::Device *device;
        const char *type;
        std::vector<std::string> structures;
    };
    const Row rows[] = {
        {array.get(), "ATTR_VALUE_TYPE_ARRAY", {}},
        {drive.get(),
         "ATTR_VALUE_TYPE_PHYSICAL_DRIVE",
         {"PHYSICAL_DRIVE_STATUS dump", "SENSE_MNP_STATISTICS/MNP_SINCE_FACTORY dump",
          "SENSE_MNP_STATISTICS/MNP_SINCE_RESET dump", "SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG dump",
          "MODE_SENSE_10 error", "VPD_PAGE_80 error", "VPD_PAGE_83 error"}},
        {tape.get(),
         "ATTR_VALUE_TYPE_TAPE_DRIVE",
         {"PHYSICAL_DRIVE_STATUS dump", "PASS_THROUGH_SPECIAL_INQUIRY dump", "VPD_PAGE_80 error",
          "VPD_PAGE_83 error"}},
        {expander.get(), "ATTR_VALUE_TYPE_EXPANDER", {"PHYSICAL_DRIVE_STATUS dump"}},
        {enclosure.get(), "ATTR_VALUE_TYPE_STORAGE_ENCLOSURE", {"SENSE_BUS_PARAMETERS dump"}},
        {cage.get(), "ATTR_VALUE_TYPE_DRIVE_CAGE", {"SENSE_BUS_PARAMETERS dump"}},
        {sep.get(), "ATTR_VALUE_TYPE_SEP", {"PHYSICAL_DRIVE_STATUS dump"}},
        {external.get(),
         "ATTR_VALUE_TYPE_EXTERNAL_ARRAY_CONTROLLER",
         {"PHYSICAL_DRIVE_STATUS dump", "DEVICE_INFO"}},
        {adapter.get(), "ATTR_VALUE_TYPE_HBA", {"HOST_BUS_ADAPTER_INFO dump"}},
        {disk.get(), "ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE", {"PHYSICAL_DRIVE_INFO dump"}},
    };
    std::vector<Core::AttributeCompositePtr> kept;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.type);
        Core::AttributeCompositePtr first;
        {
            ReadDeviceDiagnosticInfo operation;
            Core::OperationReturn result = row.device->Perform(&operation);
            EXPECT_TRUE(result.isSuccess());
            first = nodeOf(result);
            ASSERT_FALSE(first.isNull());
        }
        Core::AttributeCompositePtr second = perform(*row.device);
        EXPECT_NE(first.get(), second.get());
        EXPECT_EQ(row.type, entryText(first, Tree::ATTR_NAME_TYPE));
        EXPECT_EQ(row.device->UniqueId(), first->second.get<Core::AttributeMap>()
                                              ->find(Tree::ATTR_NAME_ASSOCIATION)
                                              ->second.get<Core::AttributeMap>()
                                              ->begin()
                                              ->second.text());
        EXPECT_EQ(row.structures, structuresOf(first));
        EXPECT_EQ(row.structures, structuresOf(second));
        if (!childrenOf(second).empty()) {
            EXPECT_NE(childrenOf(first)[0].get(), childrenOf(second)[0].get());
        }
        kept.push_back(first);
    }
    for (const Sim::SimBmicCommand &command : ctrl->bmicCommands())
        EXPECT_FALSE(command.write) << int(command.opcode);
}
