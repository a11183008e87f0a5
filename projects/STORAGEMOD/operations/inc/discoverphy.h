#ifndef VARDEX_STORAGEMOD_DISCOVERPHY_H
#define VARDEX_STORAGEMOD_DISCOVERPHY_H

#include "device.h"
#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemavisitors.h"
#include "sharedptr.h"
#include "transport.h"

#include <cstdint>
#include <string>

namespace Interface {
namespace StorageMod {
namespace Phy {
// What phy discovery publishes on each phy.
extern const char *ATTR_NAME_NEGOTIATED_LINK_RATE;
extern const char *ATTR_NAME_NEGOTIATED_PHYSICAL_LINK_RATE;
extern const char *ATTR_NAME_MAXIMUM_LINK_RATE;
extern const char *ATTR_NAME_ATTACHED_DEVICE_TYPE;
extern const char *ATTR_NAME_ATTACHED_BMIC_INDEX;
} // namespace Phy
} // namespace StorageMod
} // namespace Interface

namespace Operations {

// Gives an expander, a physical drive, an enclosure processor or a tape drive
// behind an array controller one phy child per phy that the controller's
// Identify Physical Drive reply lists for it, with its link rates and the
// type and controller index of the device attached to it. A phy already
// there is refreshed. Unavailable below a device without an array
// controller (a host bus adapter's): nothing is sent then.
//
// The reply holds 256 entries per phy array; a larger phy count is cut to
// them.
class DiscoverPhy : public Schema::VisitorExpander,
                    public Schema::VisitorPhysicalDrive,
                    public Schema::VisitorSEP,
                    public Schema::VisitorTapeDrive,
                    public Core::DeviceOperation {
public:
    enum { MAX_PHYS = 256 };

    DiscoverPhy();
    ~DiscoverPhy() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::Expander &expander) override;
    Core::OperationReturn visit(Schema::PhysicalDrive &drive) override;
    Core::OperationReturn visit(Schema::SEP &sep) override;
    Core::OperationReturn visit(Schema::TapeDrive &tape) override;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;

    // The step of the four visits: identify the device by its number through
    // its transport and add its phys. A failed identify is the result, and
    // no phy is created or changed.
    static Core::OperationReturn discoverPhys(Core::Device &device, BMICDevice &transport,
                                              uint16_t deviceNumber);
};

} // namespace Operations

#endif
