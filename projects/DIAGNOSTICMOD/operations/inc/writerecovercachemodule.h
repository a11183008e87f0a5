#ifndef VARDEX_DIAGNOSTICMOD_WRITERECOVERCACHEMODULE_H
#define VARDEX_DIAGNOSTICMOD_WRITERECOVERCACHEMODULE_H

#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemavisitors.h"
#include "sharedptr.h"

#include <string>

namespace Operations {

// Re-enables the controller's cache module after a cache backup failure
// ("OPERATION_WRITE_RECOVER_CACHE_MODULE"): one 0xC3 without data. Offered
// only while no online firmware activation runs or is pending and the
// controller's ATTR_NAME_FIRMWARE_ALLOWS_RECOVER_CACHE_MODULE is TRUE; the
// status rules read that offer as a cache backup failure.
class WriteRecoverCacheModule : public Schema::VisitorArrayController,
                                public Core::DeviceOperation {
public:
    WriteRecoverCacheModule();
    ~WriteRecoverCacheModule() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::ArrayController &controller) override;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;
};

} // namespace Operations

#endif
