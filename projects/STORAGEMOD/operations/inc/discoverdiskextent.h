#ifndef VARDEX_STORAGEMOD_DISCOVERDISKEXTENT_H
#define VARDEX_STORAGEMOD_DISCOVERDISKEXTENT_H

#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemastoragevolume.h"
#include "schemavisitors.h"
#include "sharedptr.h"

#include <string>

namespace Operations {

// Puts below a storage volume one disk extent per mounted part the system
// reports for the volume. Sends no command; the result is always a success.
// Unavailable while the owning array controller performs online firmware
// activation (always available below a host bus adapter).
class DiscoverDiskExtent : public Schema::VisitorStorageVolume, public Core::DeviceOperation {
public:
    DiscoverDiskExtent();
    ~DiscoverDiskExtent() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::StorageVolume &volume) override;
    std::string name() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;
    int type() override;
};

} // namespace Operations

#endif
