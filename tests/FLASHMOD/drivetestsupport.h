#ifndef VARDEX_TESTS_FLASHMOD_DRIVETESTSUPPORT_H
#define VARDEX_TESTS_FLASHMOD_DRIVETESTSUPPORT_H

// The flash bench with a physical drive below the array controller: the
// drive's SCSI commands reach the simulated controller on the drive's LUN,
// its controller commands the controller itself.

#include "FLASHMOD/flashtestsupport.h"

#include "associationportdevice.h"
#include "schemaphysicaldrive.h"
#include "schemaport.h"

#include <map>
#include <string>

namespace FlashTest {

// The 8 LUN bytes of BmicTest::DRIVE_LUN, as the controller sees them.
inline Bytes driveLun() { return Bytes{0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00}; }

class DriveBench : public FlashBench {
protected:
    void SetUp() override {
        FlashBench::SetUp();
        makeDrive(258);
    }

    // A new drive of that number below the controller (the earlier one
    // stays; the bench keeps the new one).
    void makeDrive(uint16_t number) {
        drive = SchemaTest::attach(*controllerDevice,
                                   new Schema::PhysicalDrive(BmicTest::driveAddress(), number, 0));
    }

    void setOnDrive(const std::map<std::string, std::string> &texts) {
        for (const auto &text : texts)
            SchemaTest::setText(*drive, text.first, text.second);
    }

    // A port below the controller that the drive is associated with.
    Common::shared_ptr<Schema::Port> portWith(const std::map<std::string, std::string> &texts) {
        Common::shared_ptr<Schema::Port> port =
            SchemaTest::attach(*controllerDevice, new Schema::Port("port", 1));
        for (const auto &text : texts)
            SchemaTest::setText(*port, text.first, text.second);
        Core::DeviceAssociationPtr association(
            new Core::DeviceAssociation(Interface::StorageMod::Port::ASSOCIATION_PORT_DEVICE));
        association->AddDevice(port);
        drive->AddAssociation(association);
        return port;
    }

    Core::OperationReturn performOnDrive(Core::DeviceOperation *operation,
                                         const Arguments &arguments = {}) {
        return performOn(*drive, operation, arguments);
    }

    // The SCSI commands the drive's LUN received, by their first CDB byte.
    std::vector<unsigned> driveScsiOpcodes() const {
        std::vector<unsigned> out;
        for (const Sim::SimControllerCommand &command : ctrl->commands())
            if (command.lun == driveLun() && !command.cdb.empty())
                out.push_back(command.cdb[0]);
        return out;
    }

    Common::shared_ptr<Schema::PhysicalDrive> drive;
};

// A decimal text of a buffer's address, as a caller sets it.
inline std::string addressOf(const void *buffer) {
    return std::to_string(reinterpret_cast<unsigned long>(buffer));
}

} // namespace FlashTest

#endif
