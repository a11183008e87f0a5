#ifndef VARDEX_STORAGEMOD_DISCOVERPORTS_H
#define VARDEX_STORAGEMOD_DISCOVERPORTS_H

#include "storageidentifiers.h"

#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemaarraycontroller.h"
#include "schemavisitors.h"
#include "sharedptr.h"
#include "storageoperationnames.h"

#include <string>

namespace Interface {
namespace StorageMod {
namespace ArrayController {
// Connector names are read from the long (8-character) name fields.
extern const char *ATTR_VALUE_LONG_CONNECTOR_NAMES_SUPPORTED_TRUE;
extern const char *ATTR_NAME_CONTROLLER_PORT_RATE_LIMIT_SUPPORTED;
extern const char *ATTR_VALUE_CONTROLLER_PORT_RATE_LIMIT_SUPPORTED_TRUE;
} // namespace ArrayController

namespace Port {
extern const char *ATTR_NAME_PORT_ID;
extern const char *ATTR_NAME_PORT_LOCATION;
extern const char *ATTR_VALUE_PORT_LOCATION_INTERNAL;
extern const char *ATTR_VALUE_PORT_LOCATION_EXTERNAL;
} // namespace Port
} // namespace StorageMod
} // namespace Interface

// True when a's ATTR_NAME_PORT_NAME orders before b's, byte by byte as
// unsigned characters, the shorter text first when one begins the other
// (so "10" before "9"); an absent name is the empty text.
bool portSortPredicate(Common::shared_ptr<Core::Device> a, Common::shared_ptr<Core::Device> b);

namespace Operations {

// Gives an array controller one port per internal and external connector of
// its subsystem information: internal connector i is port i, external
// connector j port (internal count + j), each with its id, name, location
// and the attributes of the port publishers. Within a location the ports
// join the controller in name order, all internal ones first.
//
// The reply holds 8 connectors per location: a count above 8 makes 8 ports
// (and numbers the external ports after 8 internal ones), so no port is
// read from outside its array and no two ports share a number.
//
// A failed identify command is the result; failed subsystem information or
// controller parameters leave the result a success with no port made.
class DiscoverPorts : public Schema::VisitorArrayController, public Core::DeviceOperation {
public:
    DiscoverPorts();
    ~DiscoverPorts() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::ArrayController &controller) override;
    std::string name() override;
    int type() override;
    // Unavailable while the controller performs online firmware activation.
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;
};

} // namespace Operations

#endif
