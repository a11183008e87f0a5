#ifndef VARDEX_STORAGEMOD_DISCOVEREXTERNALARRAYCONTROLLER_H
#define VARDEX_STORAGEMOD_DISCOVEREXTERNALARRAYCONTROLLER_H

#include "deviceoperation.h"
#include "filter.h"
#include "luncmds.h"
#include "operationreturn.h"
#include "schemaarraycontroller.h"
#include "schemavisitors.h"
#include "sharedptr.h"
#include "storageoperationnames.h"

#include <string>

namespace Operations {

// Puts below an array controller the controllers of the external enclosures
// it reaches: each external array controller that the controller's physical
// LUN report lists, identified by an Identify Physical Drive through the
// controller (vendor, product, firmware, port, WWID, active path) and by its
// own device identification page (TBM and enclosure addresses), with the
// box index of its address.
//
// A failed identify ends the visit with that command's status: the
// controller it was sent for and those after it are not added. A failed
// identification page only leaves its two addresses out.
class DiscoverExternalArrayController : public Schema::VisitorArrayController,
                                        public Core::DeviceOperation {
public:
    DiscoverExternalArrayController();
    ~DiscoverExternalArrayController() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::ArrayController &controller) override;
    std::string name() override;
    int type() override;
    // Unavailable while the controller performs online firmware activation.
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;

    // The TBM and enclosure addresses of an identification page's
    // designators, published on the device: the last vendor-specific
    // designator of 20 or more bytes gives the TBM address (its bytes 16 to
    // 19 in decimal, joined by "."), the last 8-byte NAA designator after the
    // first one the enclosure address (hexadecimal).
    static void publishPageAddresses(Core::Device &device, VPDPage83 &page);
};

} // namespace Operations

#endif
