#ifndef VARDEX_FLASHMOD_WRITEBACKGROUNDACTIVITY_H
#define VARDEX_FLASHMOD_WRITEBACKGROUNDACTIVITY_H

#include "capability.h"
#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemavisitors.h"
#include "sharedptr.h"
#include "transport.h"

#include <string>

namespace Operations {

// Pauses (ATTR_NAME_BACKGROUND_ACTIVITY_STATE = ..._DISABLE) or resumes
// (..._ENABLE) a device's background activity, so that maintenance can run
// in between:
// - on an array controller by controller command 0x98 (pause) or 0x99
//   (resume) without data, whose parameter is 1 when hot-plug events are to
//   be held back (ATTR_NAME_DISABLE_HOTPLUG_EVENTS TRUE, or absent), else 0;
// - on an enclosure processor or a drive behind a CSMI host bus adapter by
//   the CSMI pause or resume request to the device's own address.
//
// The state is required; a text that is neither value is
// ATTR_VALUE_STATUS_ARGUMENT_INVALID and nothing is sent. A failed controller
// command leaves its status attributes in the result; a CSMI request that did
// not go through is ATTR_VALUE_STATUS_FAILURE (the request keeps no status of
// its own).
//
// Available on an array controller whose status is OK, that is not locked
// for a missing encryption boot password and runs no online firmware
// activation (pending initiation included); on an enclosure processor or a
// drive behind a non-RAID adapter only when its owning controller is a CSMI
// host bus adapter (ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE otherwise).
class WriteBackgroundActivity : public Schema::VisitorArrayController,
                                public Schema::VisitorSEP,
                                public Schema::VisitorNonZentaArrayPhysicalDrive,
                                public Core::DeviceOperation,
                                public Core::CapabilityPublisher {
public:
    WriteBackgroundActivity();
    ~WriteBackgroundActivity() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::ArrayController &controller) override;
    Core::OperationReturn visit(Schema::SEP &sep) override;
    Core::OperationReturn visit(Schema::NonZentaArrayPhysicalDrive &drive) override;
    // The state argument; on an array controller also the hot-plug one.
    Common::shared_ptr<Core::Capability>
    pCapabilityImpl(Common::shared_ptr<Core::Device> device) override;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;

private:
    // The SEP and drive visits: the CSMI request on the device's transport.
    Core::OperationReturn pauseOrResumeOver(CSMIDevice &transport);
};

} // namespace Operations

#endif
