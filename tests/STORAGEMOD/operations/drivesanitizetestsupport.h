#ifndef VARDEX_TESTS_STORAGEMOD_DRIVESANITIZETESTSUPPORT_H
#define VARDEX_TESTS_STORAGEMOD_DRIVESANITIZETESTSUPPORT_H

// The bench of the drive sanitize, erase status and configuration record
// tests: the simulated controller on its CISS node, an array controller
// device under a module root on that node and one physical drive (device
// number 5) below it, reached by CISS pass-through at the drive LUN. The
// drive's SCSI and ATA answers are scripted as rules by the exact command
// block of the command object the code under test sends; everything the
// controller receives stays recorded (ctrl->commands(), ctrl->bmicCommands()).
//
//   class MyTest : public SanitizeTest::SanitizeBench {};
//   TEST_F(MyTest, Something) {
//       drive(PD::ATTR_VALUE_PROTOCOL_SAS, PD::ATTR_VALUE_INTERFACE_SAS);
//       uint8_t page[60];
//       answerScsi(VPDPageD0(page), vendorPage(...));
//       Sanitize sanitize(*driveDevice);
//   }

#include "COMMANDMOD/bmictestsupport.h"
#include "STORAGEMOD/schema/schematestsupport.h"

#include "atacmds.h"
#include "drivesanitize.h"
#include "globalcapabilitymask.h"
#include "interfacesysmodcommand.h"
#include "schemaarraycontroller.h"
#include "schemamodroot.h"
#include "schemaphysicaldrive.h"
#include "scsicmds.h"
#include "sim/sim_arraycontroller.h"
#include "sim/sim_sgio.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace SanitizeTest {

using Sim::Bytes;
namespace AC = Interface::StorageMod::ArrayController;
namespace PD = Interface::StorageMod::PhysicalDrive;

const uint16_t DRIVE_NUMBER = 5;
const uint8_t IDENTIFY_DRIVE = 0x15;
const uint8_t ERASE_PROGRESS = 0xE5;
const uint8_t ERASE_DRIVE = 0xE4;

// The command block a command sends, as bytes.
inline Bytes cdbOf(const ScsiCommand &command) {
    CommandBlock block;
    command.commandBlock(block);
    return Bytes(block.cdb, block.cdb + block.cdbLength);
}
inline Bytes cdbOf(const ATACommand &command) {
    uint8_t cdb[16];
    Interface::SysMod::Command::buildATACommandBlock(*command.request(), cdb);
    return Bytes(cdb, cdb + 16);
}

// The registers an ATA command returns, as the pass-through's CHECK
// CONDITION with descriptor sense carries them.
struct Registers {
    uint8_t error = 0;
    uint16_t count = 0;
    uint16_t lba = 0; // LBA 15:0
    uint8_t status = 0x50;
};
inline Sim::CissReply ataReply(const Registers &registers, const Bytes &data = Bytes()) {
    Sim::CissReply reply;
    reply.scsiStatus = 2;
    reply.commandStatus = 1;
    reply.sense = Sim::descriptorSense(
        1, 0x00, 0x1D,
        Sim::ataStatusDescriptor(registers.error, registers.count, registers.lba & 0xFF,
                                 registers.lba >> 8, 0, 0x40, registers.status));
    reply.data = data;
    return reply;
}
// The same registers in fixed-format sense (no upper count byte); flags is
// the byte in the LBA 47:40 place, whose bit 6 says the upper count is set.
inline Sim::CissReply ataFixedReply(const Registers &registers, uint8_t flags) {
    Sim::CissReply reply;
    reply.scsiStatus = 2;
    reply.commandStatus = 1;
    Bytes sense(18, 0);
    sense[0] = 0x70;
    sense[2] = 0x01;
    sense[3] = registers.error;
    sense[4] = registers.status;
    sense[5] = 0x40;
    sense[6] = uint8_t(registers.count);
    sense[7] = 10;
    sense[8] = flags;
    sense[10] = uint8_t(registers.lba >> 8);
    sense[11] = uint8_t(registers.lba);
    sense[12] = 0x00;
    sense[13] = 0x1D;
    reply.sense = sense;
    return reply;
}

inline Sim::CissReply dataReply(const Bytes &data) {
    Sim::CissReply reply;
    reply.data = data;
    return reply;
}
inline Sim::CissReply checkCondition(uint8_t key, uint8_t asc, uint8_t ascq) {
    Sim::CissReply reply;
    reply.scsiStatus = 2;
    reply.commandStatus = 1;
    reply.sense = Sim::fixedSense(key, asc, ascq);
    return reply;
}

// An erase progress reply whose drive array (at byte 64, count words)
// holds word for the bench's drive and 0x0FFF for every other drive.
inline Bytes progressReply(uint16_t word, uint16_t count = 16, uint32_t fixedLength = 24,
                           uint32_t arrayOffset = 64) {
    Bytes reply(1024, 0);
    BmicTest::putLe(reply, 0, arrayOffset, 4);
    BmicTest::putLe(reply, 8, count, 2);
    BmicTest::putLe(reply, 12, 1024, 4);
    BmicTest::putLe(reply, 16, fixedLength, 4);
    for (uint16_t n = 0; n < count; ++n)
        BmicTest::putLe(reply, arrayOffset + 2 * size_t(n), n == DRIVE_NUMBER ? word : 0x0FFF, 2);
    return reply;
}

// The vendor sanitize page: length byte, method flags, the three times and
// the three unrestricted-exit bits (overwrite, block erase, crypto scramble).
struct VendorPage {
    uint8_t length = 0x38;
    uint8_t methods = 0;
    uint16_t overwriteTime = 0;
    uint16_t blockEraseTime = 0;
    uint16_t cryptoTime = 0;
    bool unrestricted[3] = {false, false, false};

    Bytes bytes() const {
        Bytes page(60, 0);
        page[1] = 0xD0;
        page[3] = length;
        page[28] = uint8_t(overwriteTime >> 8);
        page[29] = uint8_t(overwriteTime);
        page[30] = uint8_t(blockEraseTime >> 8);
        page[31] = uint8_t(blockEraseTime);
        page[32] = uint8_t(cryptoTime >> 8);
        page[33] = uint8_t(cryptoTime);
        page[42] = methods;
        for (int i = 0; i < 3; ++i)
            page[46 + i] = unrestricted[i] ? 1 : 0;
        return page;
    }
};

// The bench: controller, drive and the rules of the drive's answers.
class SanitizeBench : public BmicTest::ControllerTest {
protected:
    void SetUp() override {
        BmicTest::ControllerTest::SetUp();
        Interface::StorageMod::GlobalCapabilityMaskClass::m_SanitizeSupport = true;
        Interface::StorageMod::GlobalCapabilityMaskClass::m_DirectAccessSanitizeSupport = true;
        makeDevices();
    }
    // A new module root, controller and drive (no attributes yet).
    void makeDevices() {
        root = (new Schema::ModRoot)->GetSharedThis();
        controllerDevice =
            SchemaTest::newArrayController("7", BmicTest::controllerAddress(), 32, 128);
        root->AddDevice(controllerDevice);
        driveDevice = new Schema::PhysicalDrive(BmicTest::driveAddress(), DRIVE_NUMBER, 0);
        controllerDevice->AddDevice(Core::DevicePtr(driveDevice));
        for (Core::Device *child : SchemaTest::childrenOf(*controllerDevice))
            driveDevice = dynamic_cast<Schema::PhysicalDrive *>(child);
        ASSERT_NE(nullptr, driveDevice);
    }
    // For the next row of a table: the run so far checked under label, a
    // kernel with a new simulated controller, new devices.
    void freshController(const std::string &label) {
        renewKernel(label);
        ctrl = &kernel.emplaceDevice<Sim::SimArrayController>(BmicTest::CISS_NODE);
        makeDevices();
    }
    void TearDown() override {
        Interface::StorageMod::GlobalCapabilityMaskClass::m_SanitizeSupport = true;
        Interface::StorageMod::GlobalCapabilityMaskClass::m_DirectAccessSanitizeSupport = true;
        BmicTest::ControllerTest::TearDown();
    }

    // The controller: whether it sanitizes itself, and its firmware family.
    void controllerFacts(bool sanitizes, const char *family) {
        SchemaTest::setText(*controllerDevice, AC::ATTR_NAME_CONTROLLER_SANITIZE_SUPPORTED,
                            sanitizes ? AC::ATTR_VALUE_CONTROLLER_SANITIZE_SUPPORTED_TRUE
                                      : AC::ATTR_VALUE_CONTROLLER_SANITIZE_SUPPORTED_FALSE);
        SchemaTest::setText(*controllerDevice, AC::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY, family);
    }
    // The drive's protocol and interface texts.
    void driveFacts(const std::string &protocol, const std::string &interface) {
        SchemaTest::setText(*driveDevice, PD::ATTR_NAME_PROTOCOL, protocol);
        SchemaTest::setText(*driveDevice, PD::ATTR_NAME_INTERFACE, interface);
    }

    // A controller that sanitizes its drives itself (identify data all zero).
    void controllerSanitizes() {
        controllerFacts(true, "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_BELTAK");
        ctrl->setBmicReply(IDENTIFY_DRIVE, Bytes(3072, 0));
    }
    // A drive of a direct-access controller with the protocol and interface.
    void directDrive(const std::string &protocol, const std::string &interface) {
        controllerFacts(false, AC::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KARBISTO);
        driveFacts(protocol, interface);
    }

    void answer(const ScsiCommand &command, const Sim::CissReply &reply) {
        ctrl->addRule(cdbOf(command), reply);
    }
    void answer(const ATACommand &command, const Sim::CissReply &reply) {
        ctrl->addRule(cdbOf(command), reply);
    }

    // The command blocks the drive LUN received, in order.
    std::vector<Bytes> driveCdbs() const {
        std::vector<Bytes> out;
        for (const Sim::SimControllerCommand &command : ctrl->commands())
            if (command.lun == Bytes({0, 0, 0, 0x40, 0, 0, 0, 0}))
                out.push_back(command.cdb);
        return out;
    }

    Core::DevicePtr root;
    Common::shared_ptr<Schema::ArrayController> controllerDevice;
    Schema::PhysicalDrive *driveDevice = nullptr;
};

} // namespace SanitizeTest

#endif
