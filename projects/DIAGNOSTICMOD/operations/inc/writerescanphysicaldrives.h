#ifndef VARDEX_DIAGNOSTICMOD_WRITERESCANPHYSICALDRIVES_H
#define VARDEX_DIAGNOSTICMOD_WRITERESCANPHYSICALDRIVES_H

#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemavisitors.h"
#include "sharedptr.h"

#include <string>

namespace Operations {

// Makes the controller rescan its physical drives
// ("OPERATION_WRITE_RESCAN_PHYSICAL_DEVICES"): pauses its background activity
// with hot-plug events disabled (0x98, parameter 1) and resumes it at once
// (0x99, parameter 0). The resume is sent after every pause, also a failed
// one, so the controller is never left paused by this operation; a failed
// pause, else a failed resume, is the result with its command status.
// Available while no online firmware activation runs or is pending.
class WriteRescanPhysicalDrives : public Schema::VisitorArrayController,
                                  public Core::DeviceOperation {
public:
    WriteRescanPhysicalDrives();
    ~WriteRescanPhysicalDrives() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::ArrayController &controller) override;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;
};

} // namespace Operations

#endif
