#ifndef VARDEX_TESTS_STORAGEMOD_LOGICALDRIVEINFOTESTSUPPORT_H
#define VARDEX_TESTS_STORAGEMOD_LOGICALDRIVEINFOTESTSUPPORT_H

// The bench of the logical drive information read tests: a controller with
// one array and one logical drive below it on the simulated controller, the
// replies of the read's commands built from a few fields, and the read run
// top-down or bottom-up.
//
//   class MyTest : public LogicalDriveInfoTest::Bench {};
//   TEST_F(MyTest, Something) {
//       Schema::LogicalDrive &drive = newDrive(0, {0, 1});
//       ctrl->setBmicReply(0x50, LogicalDriveInfoTest::raid1Config().bytes());
//       runTopDown(drive);
//       EXPECT_EQ("ATTR_VALUE_RAID_1", text(drive, "ATTR_NAME_RAID"));
//   }

#include "STORAGEMOD/operations/logicalconfigtestsupport.h"

#include "globalcapabilitymask.h"
#include "operationcontext.h"
#include "readlogicaldriveinfo.h"
#include "schemaarray.h"
#include "schemalogicaldrive.h"
#include "schemaphysicaldrive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace LogicalDriveInfoTest {

using Sim::Bytes;
using Sim::Bmic::putLe;

const uint8_t LDI_SENSE_CONFIG = 0x50;
const uint8_t LDI_SENSE_STATUS = 0x12;
const uint8_t LDI_IDENTIFY_LOGICAL = 0x10;
const uint8_t LDI_ERASE_PROGRESS = 0xE5;
const uint8_t LDI_SURFACE_STATUS = 0x70;
const uint8_t LDI_CACHE_CONFIG = 0xC1;

// A configuration record of a RAID 1 volume of two drives: 512-byte blocks,
// a stripe of 512 blocks, 1000 blocks per drive, 1000 usable blocks, data
// offset 2048.
inline Bytes raid1Config() {
    Sim::Bmic::LogicalDriveConfig config;
    config.data = {0, 1};
    config.assigned = 2;
    Bytes reply = config.bytes();
    putLe(reply, 12, 2, 2);   // wFaultToleranceMode: mirroring
    putLe(reply, 14, 1, 2);   // wDrivesConsumedForFaultTolerance
    putLe(reply, 24, 512, 2); // wBlockSize
    putLe(reply, 50, 512, 2); // wDistributionBlocks
    putLe(reply, 66, 2048, 4);
    putLe(reply, 74, 1000, 4);
    putLe(reply, 78, 1000, 4);
    putLe(reply, 264, 268, 4); // dwFixedStructureLength: no SSD caching fields
    return reply;
}

// A status record with its unit status.
inline Bytes statusReply(uint8_t unitStatus = 0) {
    Sim::Bmic::LogicalDriveStatus status;
    status.unitStatus = unitStatus;
    return status.bytes();
}

inline std::string text(const Core::Device &device, const std::string &name) {
    return device.getAttributeAsString(name);
}

class Bench : public LogicalConfigTest::Bench {
protected:
    void TearDown() override {
        Interface::StorageMod::GlobalCapabilityMaskClass::m_EnableExperimental = false;
        LogicalConfigTest::Bench::TearDown();
    }

    // A controller with one array of the data drives given and logical drive
    // number below it; the controller's limits as given.
    Schema::LogicalDrive &newDrive(uint16_t number, std::initializer_list<unsigned> data,
                                   uint16_t maxLogical = 32, uint16_t maxPhysical = 128) {
        newController(maxLogical, maxPhysical);
        SchemaTest::ArrayFields fields;
        fields.logical = SchemaTest::logicalMap({number}, maxLogical > 32 ? 32 : 4);
        fields.data = SchemaTest::physicalMap(data, maxPhysical > 128 ? 32 : 16);
        controllerDevice->AddDevice(SchemaTest::makeArray(fields));
        arrayDevice = *controllerDevice->ChildrenBegin();
        answerEveryCommand();
        return addDrive(number);
    }

    // Replies of every command the read sends (a test sets its own over
    // them): an identify with a volume identifier, no cache disabled, no
    // surface analysis, no erase.
    void answerEveryCommand() {
        ctrl->setBmicReply(LDI_SENSE_CONFIG, raid1Config());
        ctrl->setBmicReply(LDI_SENSE_STATUS, statusReply());
        Bytes identify(512, 0);
        identify[102] = 0x60;
        ctrl->setBmicReply(LDI_IDENTIFY_LOGICAL, identify);
        ctrl->setBmicReply(LDI_CACHE_CONFIG, Bytes(512, 0));
        ctrl->setBmicReply(LDI_SURFACE_STATUS, Bytes(7168, 0));
        ctrl->setBmicReply(LDI_ERASE_PROGRESS, Bytes(1024, 0));
    }

    // One more logical drive below the array.
    Schema::LogicalDrive &addDrive(uint16_t number) {
        Core::DevicePtr drive(new Schema::LogicalDrive(number, "/dev/sdzz"));
        arrayDevice->AddDevice(drive);
        return static_cast<Schema::LogicalDrive &>(*drive);
    }

    // A physical drive of that number below the controller, with its status.
    Core::Device &addPhysicalDrive(uint16_t number, const std::string &status) {
        Core::DevicePtr drive(new Schema::PhysicalDrive("/dev/sdzz", number, 0));
        controllerDevice->AddDevice(drive);
        if (!status.empty())
            SchemaTest::setText(*drive, "ATTR_NAME_STATUS", status);
        return *drive;
    }

    Core::OperationReturn runTopDown(Schema::LogicalDrive &drive) {
        operation.setContext(Core::OperationContextPtr(
            new Core::OperationContext(Core::OperationContext::MODE_TOP_DOWN)));
        return operation.visit(drive);
    }
    Core::OperationReturn runBottomUp(Schema::LogicalDrive &drive) {
        operation.setContext(Core::OperationContextPtr(
            new Core::OperationContext(Core::OperationContext::MODE_BOTTOM_UP)));
        return operation.visit(drive);
    }

    // The controller's attribute.
    void controllerHas(const std::string &name, const std::string &value) {
        SchemaTest::setText(*controllerDevice, name, value);
    }

    Core::DevicePtr arrayDevice;
    Operations::ReadLogicalDriveInfo operation;
};

} // namespace LogicalDriveInfoTest

#endif
