#include "writefailphysicaldrive.h"

#include "controllercommand.h"
#include "executecommand.h"
#include "interfacediagnosticmod.h"
#include "interfacekoralmod.h"
#include "schemaphysicaldrive.h"

#include <cstdint>
#include <cstring>

namespace Operations {

WriteFailPhysicalDrive::WriteFailPhysicalDrive()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION) {}

WriteFailPhysicalDrive::~WriteFailPhysicalDrive() {}

std::string WriteFailPhysicalDrive::name() {
    return Interface::DiagnosticMod::PhysicalDrive::OPERATION_WRITE_FAIL_PHYSICAL_DRIVE;
}

int WriteFailPhysicalDrive::type() { return TYPE_WRITE; }

Core::OperationReturn WriteFailPhysicalDrive::visit(Schema::PhysicalDrive &drive) {
    Core::OperationReturn result(Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
    // Host order here; the command's prepare step puts it in the controller's.
    unsigned char block[FailPhysicalDriveTrait::DEFAULT_LENGTH] = {};
    const uint16_t deviceNumber = drive.getDeviceNumber();
    std::memcpy(block, &deviceNumber, sizeof(deviceNumber));
    SetControllerCommand<FailPhysicalDriveTrait> fail(block, sizeof(block));
    executeCommandAndPublishStatus(fail, drive, result);
    return result;
}

} // namespace Operations
