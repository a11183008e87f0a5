#ifndef VARDEX_STORAGEMOD_DISCOVERSERVER_H
#define VARDEX_STORAGEMOD_DISCOVERSERVER_H

#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemamodroot.h"
#include "schemavisitors.h"
#include "sharedptr.h"
#include "storageoperationnames.h"

#include <string>

namespace Operations {

// Puts the server below the module root, described by the machine's SMBIOS
// table (BIOS, product and processor identity) and keyed by its product
// name; without a table no server is added. Always available; the result
// is always a success.
class DiscoverServer : public Core::DeviceOperation, public Schema::VisitorModRoot {
public:
    DiscoverServer();
    ~DiscoverServer() override;

    using Core::DeviceOperation::visit;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;
    Core::OperationReturn visit(Schema::ModRoot &root) override;
};

} // namespace Operations

#endif
