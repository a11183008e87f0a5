#ifndef VARDEX_STORAGEMOD_DISCOVERLOGICALDRIVE_H
#define VARDEX_STORAGEMOD_DISCOVERLOGICALDRIVE_H

#include "deviceoperation.h"
#include "filter.h"
#include "schemaarray.h"
#include "schemavisitors.h"
#include "sharedptr.h"
#include "storageoperationnames.h"

#include <string>

namespace Operations {

// Puts the logical drives of an array under it: normally those of the list
// array discovery left on the array, with their device addresses. In a
// re-enumeration started on the array itself, those of its logical drive
// map, with the device addresses the system shows now. Sends no controller
// command; the result is always a success.
class DiscoverLogicalDrive : public Core::DeviceOperation, public Schema::VisitorArray {
public:
    DiscoverLogicalDrive();
    ~DiscoverLogicalDrive() override;

    using Core::DeviceOperation::visit;
    std::string name() override;
    int type() override;
    // Unavailable while the owning controller performs online firmware
    // activation.
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;
    Core::OperationReturn visit(Schema::Array &array) override;
};

} // namespace Operations

#endif
