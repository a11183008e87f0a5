#ifndef VARDEX_STORAGEMOD_DISCOVERSLOT_H
#define VARDEX_STORAGEMOD_DISCOVERSLOT_H

#include "deviceoperation.h"
#include "operationreturn.h"
#include "schemaserver.h"
#include "schemavisitors.h"
#include "storageoperationnames.h"

#include <string>

namespace Interface {
namespace StorageMod {
namespace Slot {
extern const char *ATTR_VALUE_SLOT_IN_USE_TRUE;
extern const char *ATTR_VALUE_SLOT_IN_USE_FALSE;
} // namespace Slot
} // namespace StorageMod
} // namespace Interface

namespace Operations {

// Puts below the server one slot per System Slots record of the machine's
// SMBIOS table, in table order, keyed by its designation, with its type,
// use, id and PCI address. The result is always a success.
class DiscoverSlot : public Core::DeviceOperation, public Schema::VisitorServer {
public:
    DiscoverSlot();
    ~DiscoverSlot() override;

    using Core::DeviceOperation::visit;
    std::string name() override;
    int type() override;
    Core::OperationReturn visit(Schema::Server &server) override;
};

} // namespace Operations

#endif
