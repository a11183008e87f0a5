#ifndef VARDEX_STORAGEMOD_DISCOVEREXPANDER_H
#define VARDEX_STORAGEMOD_DISCOVEREXPANDER_H

#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemaarraycontroller.h"
#include "schemaexpander.h"
#include "schemastorageenclosure.h"
#include "schemavisitors.h"
#include "sharedptr.h"
#include "storageoperationnames.h"
#include "transport.h"

#include <cstdint>
#include <string>

namespace Interface {
namespace StorageMod {
namespace Expander {
// What the expander discovery publishes on the expanders.
extern const char *ATTR_NAME_VENDOR_ID;
extern const char *ATTR_NAME_PRODUCT_ID;
extern const char *ATTR_NAME_FIRMWARE_REVISION;
extern const char *ATTR_NAME_PORT;
extern const char *ATTR_VALUE_PORT_UNKNOWN;
extern const char *ATTR_NAME_BOX;
extern const char *ATTR_NAME_WWID;
extern const char *ATTR_NAME_ACTIVE_PATH_PORT;
extern const char *ATTR_NAME_ACTIVE_PATH_BOX;
} // namespace Expander
} // namespace StorageMod
} // namespace Interface

namespace Operations {

// Gives array controllers and storage enclosures their SAS expanders: under
// a controller the expanders in no box, under an enclosure those its box
// lists or, when the box lists none, those whose box index is the
// enclosure's. Each expander is identified through the controller; the
// first that cannot be identified ends the visit's walk.
class DiscoverExpander : public Schema::VisitorArrayController,
                         public Schema::VisitorStorageEnclosure,
                         public Core::DeviceOperation {
public:
    DiscoverExpander();
    ~DiscoverExpander() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::ArrayController &controller) override;
    Core::OperationReturn visit(Schema::StorageEnclosure &enclosure) override;
    std::string name() override;
    int type() override;
    // Unavailable during online firmware activation of the controller, on an
    // enclosure without a box index, and on other types.
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;

private:
    static Core::OperationReturn discoverExpanders(Core::Device &parent, BMICDevice &bmic,
                                                   ConcreteSCSIDevice &scsi, uint8_t &boxIndex,
                                                   uint8_t listedCount, const uint16_t *listed);
};

} // namespace Operations

#endif
