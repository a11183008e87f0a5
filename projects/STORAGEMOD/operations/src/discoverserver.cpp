/*
 * Hands a new Server device and the root to the SMBIOS publisher, which fills in the server's
 * attributes.
 */
#include "discoverserver.h"

#include "interfacekoralmod.h"
#include "schemaserver.h"
#include "serversmbiosinfopublisher.h"

namespace Operations {

DiscoverServer::DiscoverServer()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION) {}

DiscoverServer::~DiscoverServer() {}

std::string DiscoverServer::name() {
    return Interface::StorageMod::Server::OPERATION_DISCOVER_SERVER;
}

int DiscoverServer::type() { return TYPE_DISCOVER; }

Common::shared_ptr<Core::Filter> DiscoverServer::pFilterImpl() const {
    class DiscoverServerFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device>) override {
            // The device is not examined: whatever is passed in gets the default verdict.
            return Core::FilterReturn();
        }
    };
    return Common::shared_ptr<Core::Filter>(new DiscoverServerFilter);
}

Core::OperationReturn DiscoverServer::visit(Schema::ModRoot &root) {
    ServerSMBIOSInfoPublisher publisher;
    // The new Server is passed as a raw pointer and no copy of it is kept here, so nothing after
    // this call can use it.
    publisher.publishServerAttributes(new Schema::Server, root);
    return Core::OperationReturn(Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
}

} // namespace Operations
