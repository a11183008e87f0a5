#ifndef VARDEX_FLASHMOD_WRITERESETSEP_H
#define VARDEX_FLASHMOD_WRITERESETSEP_H

#include "capability.h"
#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemavisitors.h"
#include "sharedptr.h"

#include <string>

namespace Operations {

// Activates the firmware an enclosure processor holds in deferred state:
// one WRITE BUFFER mode 0x0F without data, after which the SEP restarts.
// It takes no arguments. A failed command leaves its status attributes in
// the result.
//
// Available on SEPs of mode 0xEF products at their minimum firmware
// revision (else ATTR_VALUE_UNAVAILABLE_REASON_SEP_CANNOT_BE_RESET) whose
// controller has no online firmware activation running or pending and,
// behind an array controller, is OK, not locked and runs firmware the reset
// gate of sepflashproducts.h accepts.
class WriteResetSEP : public Schema::VisitorSEP,
                      public Core::DeviceOperation,
                      public Core::CapabilityPublisher {
public:
    WriteResetSEP();
    ~WriteResetSEP() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::SEP &sep) override;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;
};

} // namespace Operations

#endif
