#ifndef VARDEX_FLASHMOD_SENSEPDDEFERREDUPDATESTATUS_H
#define VARDEX_FLASHMOD_SENSEPDDEFERREDUPDATESTATUS_H

#include "capability.h"
#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemavisitors.h"
#include "sharedptr.h"

#include <cstdint>
#include <string>

namespace Operations {

// Reads what the drive's array controller holds of the drive's deferred
// update (0x27, addressed as the update itself): the 156 raw bytes of its
// stored status and request parts go, undecoded, into the caller's buffer
// (ATTR_NAME_BUFFER_ADDRESS, whose ATTR_NAME_BUFFER_SIZE must be 156). A
// size other than 156 or an address of 0 is ATTR_VALUE_STATUS_ARGUMENT_INVALID
// and a drive without a readable device number a failure, nothing sent; a
// failed read leaves the buffer untouched. The one flash operation that is
// a read.
class SenseDeferredUpdate : public Schema::VisitorPhysicalDrive,
                            public Core::DeviceOperation,
                            public Core::CapabilityPublisher {
public:
    enum : uint32_t { STATUS_SIZE = 156 };

    SenseDeferredUpdate();
    ~SenseDeferredUpdate() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::PhysicalDrive &drive) override;
    Common::shared_ptr<Core::Capability>
    pCapabilityImpl(Common::shared_ptr<Core::Device> device) override;
    std::string name() override;
    int type() override;
    // FlashFrame::deferredUpdateAvailability; a pending activation does not
    // block, and the drive's role is not looked at.
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;
};

} // namespace Operations

#endif
