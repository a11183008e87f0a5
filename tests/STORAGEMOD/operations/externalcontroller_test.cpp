// External array controllers and remote volumes behind an array controller:
// what the identify reply and the identification page give, the box index of
// the LUN, failures and rediscovery.

#include "STORAGEMOD/operations/physicaldrivetestsupport.h"
#include "STORAGEMOD/schema/schematestsupport.h"

#include "discoverexternalarraycontroller.h"
#include "discoverremotevolumes.h"
#include "interfacekoralmod.h"
#include "luncmds.h"
#include "schemaexternalarraycontroller.h"
#include "schemaremotevolume.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

namespace {

using Sim::Bytes;
namespace EAC = Interface::StorageMod::ExternalArrayController;
namespace RV = Interface::StorageMod::RemoteVolume;
namespace KM = Interface::KORALMod;

const uint8_t EXTERNAL_IDENTIFY_DRIVE = 0x15;

// The LUN bytes of an external controller numbered by byte 0, box bits in byte 3.
Bytes externalLun(uint8_t number, uint8_t byte3) { return Bytes{number, 0, 0, byte3, 0, 0, 0, 0}; }

void putReplyText(Bytes &bytes, size_t offset, const std::string &text) {
    for (size_t i = 0; i < text.size() && offset + i < bytes.size(); ++i)
        bytes[offset + i] = uint8_t(text[i]);
}

// An Identify Physical Drive reply of an external controller.
struct IdentifyReply {
    std::string model = "ZENTA   BOXCTRL 9000    "; // vendor 8, product 16
    std::string firmware = "4.20";
    std::string port = "1E";
    Bytes wwid = {0x50, 0x01, 0x43, 0x80, 0x12, 0x34, 0x56, 0x78};
    uint8_t presentMap = 0x02;
    uint8_t activePath = 1;
    std::vector<std::string> paths = {"1E", "2E"};

    Bytes bytes() const {
        Bytes reply(3072, 0);
        putReplyText(reply, 12, model);
        putReplyText(reply, 92, firmware);
        putReplyText(reply, 112, port);
        for (size_t i = 0; i < wwid.size(); ++i)
            reply[142 + i] = wwid[i];
        reply[1736] = presentMap;
        reply[1738] = activePath;
        for (size_t i = 0; i < paths.size(); ++i)
            putReplyText(reply, 1739 + 2 * i, paths[i]);
        return reply;
    }
};

// One designator of an identification page: type, identifier bytes.
struct Designator {
    uint8_t type;
    Bytes identifier;
};

Bytes externalIdentificationPage(const std::vector<Designator> &designators) {
    Bytes page = {0x00, 0x83, 0x00, 0x00};
    for (const Designator &d : designators) {
        page.push_back(0x01);
        page.push_back(d.type);
        page.push_back(0x00);
        page.push_back(uint8_t(d.identifier.size()));
        page.insert(page.end(), d.identifier.begin(), d.identifier.end());
    }
    page[3] = uint8_t(page.size() - 4);
    return page;
}

Bytes vendorDesignator(size_t length, Bytes tbm) {
    Bytes id(length, 0x11);
    for (size_t i = 0; i < tbm.size() && 16 + i < id.size(); ++i)
        id[16 + i] = tbm[i];
    return id;
}

const Bytes NAA_FIRST = {0x50, 0, 0, 0, 0, 0, 0, 0x01};
const Bytes NAA_SECOND = {0x50, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x02};

// The identify reply for a device number: its low byte travels in the
// parameter's top byte, its high byte in the drive index's.
void setIdentify(Sim::SimArrayController &ctrl, uint16_t number, const Bytes &reply) {
    ctrl.setBmicReply(EXTERNAL_IDENTIFY_DRIVE, PhysicalDriveTest::driveParameter(number & 0xFF),
                      uint16_t(number & 0xFF00), reply);
}

unsigned numberOf(const Sim::SimBmicCommand &command) {
    return (command.parameter >> 24) | command.driveIndex;
}

class ExternalControllerTest : public PhysicalDriveTest::PhysicalDriveBench {
protected:
    Schema::ArrayController &controller() {
        return static_cast<Schema::ArrayController &>(*controllerDevice);
    }

    std::vector<Schema::ExternalArrayController *> externals() {
        std::vector<Schema::ExternalArrayController *> out;
        for (Core::Device *child : SchemaTest::childrenOf(*controllerDevice))
            if (auto *external = dynamic_cast<Schema::ExternalArrayController *>(child))
                out.push_back(external);
        return out;
    }

    std::vector<Schema::RemoteVolume *> remoteVolumes() {
        std::vector<Schema::RemoteVolume *> out;
        for (Core::Device *child : SchemaTest::childrenOf(*controllerDevice))
            if (auto *volume = dynamic_cast<Schema::RemoteVolume *>(child))
                out.push_back(volume);
        return out;
    }
};

TEST(ExternalControllerPage, DesignatorCases) {
    struct Row {
        const char *name;
        std::vector<Designator> designators;
        std::string tbm;       // "" : absent
        std::string enclosure; // "" : absent
    } rows[] = {
        {"two NAA and a vendor designator of 24",
         {{3, NAA_FIRST}, {0, vendorDesignator(24, {20, 0, 3, 255})}, {3, NAA_SECOND}},
         "20.0.3.255",
         "500A0B0C0D0E0F02"},
        {"a single NAA designator is skipped", {{3, NAA_FIRST}}, "", ""},
        {"a vendor designator of 19 gives no TBM address",
         {{0, vendorDesignator(19, {1, 2, 3})}},
         "",
         ""},
        {"a vendor designator of 20 gives one",
         {{0, vendorDesignator(20, {1, 2, 3, 4})}},
         "1.2.3.4",
         ""},
        {"the last qualifying designators decide",
         {{3, NAA_FIRST},
          {3, NAA_SECOND},
          {0, vendorDesignator(20, {1, 1, 1, 1})},
          {3, NAA_FIRST},
          {0, vendorDesignator(30, {9, 8, 7, 6})}},
         "9.8.7.6",
         "5000000000000001"},
        {"an NAA designator of another length counts for nothing",
         {{3, Bytes(16, 0x60)}, {3, NAA_SECOND}},
         "",
         ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const Bytes page = externalIdentificationPage(row.designators);
        VPDPage83 parsed;
        ASSERT_TRUE(parsed.parseReply(page.data(), uint32_t(page.size())));
        SchemaTest::Owner device("", "X");
        Operations::DiscoverExternalArrayController::publishPageAddresses(device, parsed);
        EXPECT_EQ(row.tbm, device.getAttributeAsString(EAC::ATTR_NAME_TBM_ADDRESS));
        EXPECT_EQ(!row.tbm.empty(), device.hasAttribute(EAC::ATTR_NAME_TBM_ADDRESS));
        EXPECT_EQ(row.enclosure, device.getAttributeAsString(EAC::ATTR_NAME_ENCLOSURE_ADDRESS));
        EXPECT_EQ(!row.enclosure.empty(), device.hasAttribute(EAC::ATTR_NAME_ENCLOSURE_ADDRESS));
    }
}

TEST_F(ExternalControllerTest, IdentifyFieldsAndPageOnTheExternalController) {
    const Bytes lun = externalLun(5, 0x43);
    ctrl->physical = {Sim::SimPhysicalLun::drive(1), Sim::SimPhysicalLun::raw(lun, 7)};
    setIdentify(*ctrl, 5, IdentifyReply().bytes());
    ctrl->setVpdPage(
        lun, 0x83,
        externalIdentificationPage(
            {{3, NAA_FIRST}, {3, NAA_SECOND}, {0, vendorDesignator(20, {10, 0, 0, 7})}}));

    Operations::DiscoverExternalArrayController op;
    Core::OperationReturn result = op.visit(controller());
    EXPECT_TRUE(result.isSuccess());
    ASSERT_EQ(1u, externals().size());
    std::map<std::string, std::string> attributes = SchemaTest::attributesOf(*externals()[0]);
    std::map<std::string, std::string> expected = {
        {KM::Device::ATTR_NAME_TYPE, EAC::ATTR_VALUE_TYPE_EXTERNAL_ARRAY_CONTROLLER},
        {EAC::ATTR_NAME_DEVICE_NUMBER, "5"},
        {EAC::ATTR_NAME_VENDOR_ID, "ZENTA   "},
        {EAC::ATTR_NAME_PRODUCT_ID, "BOXCTRL 9000    "},
        {EAC::ATTR_NAME_FIRMWARE_REVISION, "4.20"},
        {EAC::ATTR_NAME_CONTROLLER_PORT, "1E"},
        {EAC::ATTR_NAME_WWID, "5001438012345678"},
        {EAC::ATTR_NAME_ACTIVE_PORT, "2E"},
        {EAC::ATTR_NAME_TBM_ADDRESS, "10.0.0.7"},
        {EAC::ATTR_NAME_ENCLOSURE_ADDRESS, "500A0B0C0D0E0F02"},
        {EAC::ATTR_NAME_REMOTE_ENCLOSURE_BOX_INDEX, "3"},
        // The id is the model's: controller, device number and box index.
        {KM::Device::ATTR_NAME_UNIQUE_ID, controllerDevice->UniqueId() + ",EAC:5:3"},
    };
    EXPECT_EQ(expected, attributes);
    // Only the external controller was identified.
    ASSERT_EQ(1u, ctrl->bmicCommandsFor(EXTERNAL_IDENTIFY_DRIVE).size());
    EXPECT_EQ(5u, numberOf(ctrl->bmicCommandsFor(EXTERNAL_IDENTIFY_DRIVE)[0]));
}

TEST_F(ExternalControllerTest, IdentifyFieldCases) {
    struct Row {
        const char *name;
        IdentifyReply reply;
        std::map<std::string, std::string> present; // expected texts
        std::vector<std::string> absent;
    };
    IdentifyReply unknownPort;
    unknownPort.port = "??";
    IdentifyReply blankPort;
    blankPort.port = "  ";
    IdentifyReply zeroPort;
    zeroPort.port = std::string(1, '\0') + "E";
    IdentifyReply noVendor;
    noVendor.model = std::string(8, '\0') + "PRODUCT";
    IdentifyReply pathClear;
    pathClear.presentMap = 0x01;
    IdentifyReply pathTooHigh;
    pathTooHigh.activePath = 8;
    pathTooHigh.presentMap = 0xFF;
    const Row rows[] = {
        {"port ??",
         unknownPort,
         {{EAC::ATTR_NAME_CONTROLLER_PORT, EAC::ATTR_VALUE_CONTROLLER_PORT_UNKNOWN}},
         {}},
        {"port of blanks", blankPort, {}, {EAC::ATTR_NAME_CONTROLLER_PORT}},
        {"port beginning with a zero byte", zeroPort, {}, {EAC::ATTR_NAME_CONTROLLER_PORT}},
        {"vendor of zero bytes",
         noVendor,
         {{EAC::ATTR_NAME_PRODUCT_ID, "PRODUCT"}},
         {EAC::ATTR_NAME_VENDOR_ID}},
        {"active path not present", pathClear, {}, {EAC::ATTR_NAME_ACTIVE_PORT}},
        {"active path number 8", pathTooHigh, {}, {EAC::ATTR_NAME_ACTIVE_PORT}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        freshController(row.name, 128);
        ctrl->physical = {Sim::SimPhysicalLun::raw(externalLun(2, 0), 7)};
        setIdentify(*ctrl, 2, row.reply.bytes());
        allowUnansweredRequests("no identification page: the addresses stay out");
        Operations::DiscoverExternalArrayController op;
        EXPECT_TRUE(op.visit(controller()).isSuccess());
        ASSERT_EQ(1u, externals().size());
        for (const auto &text : row.present)
            EXPECT_EQ(text.second, externals()[0]->getAttributeAsString(text.first)) << text.first;
        for (const std::string &name : row.absent)
            EXPECT_FALSE(externals()[0]->hasAttribute(name)) << name;
        EXPECT_FALSE(externals()[0]->hasAttribute(EAC::ATTR_NAME_TBM_ADDRESS));
    }
}

TEST_F(ExternalControllerTest, NoExternalControllerSendsNothing) {
    ctrl->physical = {Sim::SimPhysicalLun::drive(1)};
    Operations::DiscoverExternalArrayController op;
    EXPECT_TRUE(op.visit(controller()).isSuccess());
    EXPECT_TRUE(externals().empty());
    EXPECT_TRUE(ctrl->bmicCommands().empty());
}

TEST_F(ExternalControllerTest, AFailedIdentifyStopsWithItsStatus) {
    ctrl->physical = {Sim::SimPhysicalLun::raw(externalLun(1, 1), 7),
                      Sim::SimPhysicalLun::raw(externalLun(2, 2), 7),
                      Sim::SimPhysicalLun::raw(externalLun(3, 3), 7)};
    setIdentify(*ctrl, 1, IdentifyReply().bytes());
    ctrl->queueBmicAnswer(EXTERNAL_IDENTIFY_DRIVE,
                          Sim::SimBmicAnswer::reply(IdentifyReply().bytes()));
    for (int i = 0; i < 8; ++i)
        ctrl->queueBmicAnswer(EXTERNAL_IDENTIFY_DRIVE,
                              Sim::SimBmicAnswer::checkCondition(5, 0x25, 0));
    allowUnconsumedSteps("the retries of the failing identify are not all asked for");
    allowUnansweredRequests("the first controller has no identification page");

    Operations::DiscoverExternalArrayController op;
    Core::OperationReturn result = op.visit(controller());
    EXPECT_FALSE(result.isSuccess());
    EXPECT_TRUE(result.hasAttribute(KM::OperationReturn::ATTR_NAME_SCSI_SENSE_KEY));
    ASSERT_EQ(1u, externals().size());
    EXPECT_EQ("1", externals()[0]->getAttributeAsString(EAC::ATTR_NAME_DEVICE_NUMBER));
    // The third controller was never asked for.
    for (const Sim::SimBmicCommand &command : ctrl->bmicCommandsFor(EXTERNAL_IDENTIFY_DRIVE))
        EXPECT_NE(3u, numberOf(command));
}

TEST_F(ExternalControllerTest, RemoteVolumesWithTheirBoxIndexAndRediscovery) {
    Sim::SimLogicalLun first = Sim::SimLogicalLun::external(7, Bytes(16, 0xAB));
    first.lun[2] = 3;
    Sim::SimLogicalLun second = Sim::SimLogicalLun::external(9, Bytes(16, 0xCD));
    second.lun[2] = 1;
    ctrl->logical = {Sim::SimLogicalLun::local(0, Bytes(16, 0x01)), first, second};

    Operations::DiscoverRemoteVolumes op;
    EXPECT_TRUE(op.visit(controller()).isSuccess());
    std::vector<Schema::RemoteVolume *> volumes = remoteVolumes();
    ASSERT_EQ(2u, volumes.size());
    EXPECT_EQ("ABABABABABABABABABABABABABABABAB",
              volumes[0]->getAttributeAsString(RV::ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER));
    EXPECT_EQ("7", volumes[0]->getAttributeAsString(RV::ATTR_NAME_VOLUME_NUMBER));
    const Core::AttributeValue box =
        volumes[0]->getAttribute(RV::ATTR_NAME_REMOTE_ENCLOSURE_BOX_INDEX);
    ASSERT_NE(nullptr, box.get<unsigned short>());
    EXPECT_EQ(3, *box.get<unsigned short>());
    EXPECT_EQ("1", volumes[1]->getAttributeAsString(RV::ATTR_NAME_REMOTE_ENCLOSURE_BOX_INDEX));
    EXPECT_EQ(controllerDevice->UniqueId() + ",RV:ABABABABABABABABABABABABABABABAB,V:7",
              volumes[0]->UniqueId());

    // The same configuration again keeps the same devices.
    const Core::Device *kept = volumes[0];
    EXPECT_TRUE(op.visit(controller()).isSuccess());
    ASSERT_EQ(2u, remoteVolumes().size());
    EXPECT_EQ(kept, remoteVolumes()[0]);
}

TEST_F(ExternalControllerTest, TheExternalControllerIsKeptOnRediscovery) {
    const Bytes lun = externalLun(6, 0x01);
    ctrl->physical = {Sim::SimPhysicalLun::raw(lun, 7)};
    setIdentify(*ctrl, 6, IdentifyReply().bytes());
    ctrl->setVpdPage(lun, 0x83, externalIdentificationPage({{3, NAA_FIRST}}));
    Operations::DiscoverExternalArrayController op;
    EXPECT_TRUE(op.visit(controller()).isSuccess());
    ASSERT_EQ(1u, externals().size());
    const Core::Device *kept = externals()[0];
    EXPECT_TRUE(op.visit(controller()).isSuccess());
    ASSERT_EQ(1u, externals().size());
    EXPECT_EQ(kept, externals()[0]);
}

TEST_F(ExternalControllerTest, BoxIndexFromTheLun) {
    // External controllers: the low 6 bits of LUN byte 3. Remote volumes:
    // LUN byte 2 whole.
    const struct {
        uint8_t number, byte3;
        const char *box;
    } controllers[] = {{1, 0x43, "3"}, {2, 0x3F, "63"}, {3, 0xC0, "0"}, {4, 0x01, "1"}};
    const struct {
        uint16_t number;
        uint8_t byte2;
        const char *box;
    } volumes[] = {{10, 3, "3"}, {11, 0xFF, "255"}, {12, 0, "0"}};
    for (const auto &row : controllers) {
        ctrl->physical.push_back(Sim::SimPhysicalLun::raw(externalLun(row.number, row.byte3), 7));
        setIdentify(*ctrl, row.number, IdentifyReply().bytes());
    }
    for (const auto &row : volumes) {
        Sim::SimLogicalLun volume = Sim::SimLogicalLun::external(row.number, Bytes(16, 0x5A));
        volume.lun[2] = row.byte2;
        ctrl->logical.push_back(volume);
    }
    allowUnansweredRequests("the external controllers have no identification page");
    Operations::DiscoverExternalArrayController discoverControllers;
    Operations::DiscoverRemoteVolumes discoverVolumes;
    EXPECT_TRUE(discoverControllers.visit(controller()).isSuccess());
    EXPECT_TRUE(discoverVolumes.visit(controller()).isSuccess());
    std::map<std::string, std::string> boxes, expected;
    for (Schema::ExternalArrayController *external : externals())
        boxes["EAC " + external->getAttributeAsString(EAC::ATTR_NAME_DEVICE_NUMBER)] =
            external->getAttributeAsString(EAC::ATTR_NAME_REMOTE_ENCLOSURE_BOX_INDEX);
    for (Schema::RemoteVolume *volume : remoteVolumes())
        boxes["RV " + volume->getAttributeAsString(RV::ATTR_NAME_VOLUME_NUMBER)] =
            volume->getAttributeAsString(RV::ATTR_NAME_REMOTE_ENCLOSURE_BOX_INDEX);
    for (const auto &row : controllers)
        expected["EAC " + std::to_string(row.number)] = row.box;
    for (const auto &row : volumes)
        expected["RV " + std::to_string(row.number)] = row.box;
    EXPECT_EQ(expected, boxes);
}

} // namespace
