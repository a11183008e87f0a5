#ifndef VARDEX_STORAGEMOD_DISCOVERREMOTEVOLUMES_H
#define VARDEX_STORAGEMOD_DISCOVERREMOTEVOLUMES_H

#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemaarraycontroller.h"
#include "schemavisitors.h"
#include "sharedptr.h"
#include "storageoperationnames.h"

#include <string>

namespace Operations {

// Puts below an array controller the volumes of external controllers that
// its logical LUN report lists, each with its unique identifier, volume
// number and the box index of its address (as a 16-bit number). Sends no
// command of its own; the result is always a success.
class DiscoverRemoteVolumes : public Schema::VisitorArrayController, public Core::DeviceOperation {
public:
    DiscoverRemoteVolumes();
    ~DiscoverRemoteVolumes() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::ArrayController &controller) override;
    std::string name() override;
    int type() override;
    // Unavailable while the controller performs online firmware activation.
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;
};

} // namespace Operations

#endif
