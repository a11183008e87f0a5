#ifndef VARDEX_DIAGNOSTICMOD_WRITEFAILPHYSICALDRIVE_H
#define VARDEX_DIAGNOSTICMOD_WRITEFAILPHYSICALDRIVE_H

#include "deviceoperation.h"
#include "operationreturn.h"
#include "schemavisitors.h"

#include <string>

namespace Operations {

// Tells the controller to fail the drive ("OPERATION_WRITE_FAIL_PHYSICAL_DRIVE"):
// one 0xF1 carrying 512 bytes whose first u16 (little-endian) is the drive's
// device number, sent through the drive to its controller. It keeps the
// default filter: every physical drive offers it.
class WriteFailPhysicalDrive : public Schema::VisitorPhysicalDrive, public Core::DeviceOperation {
public:
    WriteFailPhysicalDrive();
    ~WriteFailPhysicalDrive() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::PhysicalDrive &drive) override;
    std::string name() override;
    int type() override;
};

} // namespace Operations

#endif
