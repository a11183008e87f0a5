#ifndef VARDEX_STORAGEMOD_DISCOVERDRIVECAGE_H
#define VARDEX_STORAGEMOD_DISCOVERDRIVECAGE_H

#include "boundedreader.h"
#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemastorageenclosure.h"
#include "schemavisitors.h"
#include "sharedptr.h"
#include "storageoperationnames.h"

#include <cstdint>
#include <string>

namespace Interface {
namespace StorageMod {
namespace DriveCage {
extern const char *ATTR_NAME_PRODUCT_ID;
extern const char *ATTR_NAME_VENDOR_ID;
extern const char *ATTR_NAME_FIRMWARE_REVISION;
extern const char *ATTR_NAME_DRIVE_BAYS;
extern const char *ATTR_NAME_STATUS;
extern const char *ATTR_VALUE_STATUS_OK;
} // namespace DriveCage
} // namespace StorageMod
} // namespace Interface

// Members of the Sense Bus Parameters reply (SENSE_BUS_PARAMETERS) that name
// the box's connector, byte offsets.
namespace BusConnector {
const uint32_t SHORT_NAME = 214; // sPhysicalPort, 2 characters
const uint32_t SHORT_NAME_WIDTH = 2;
const uint32_t ACTIVE_PATH = 425; // bActivePathNumber, u8
const uint32_t LONG_NAMES = 1210; // bLongConnectorName, 8 characters per path
const uint32_t LONG_NAME_WIDTH = 8;
const uint32_t PATHS = 8;
} // namespace BusConnector

// The connector name of a box from its Sense Bus Parameters reply: the
// trimmed long name of the active path when the controller above the
// enclosure has long connector names, else (or when that is empty) the
// 2-character short name as it stands. An active path number outside the 8
// long names gives no long name.
std::string driveCagePortName(Core::Device &enclosure, const Common::BoundedReader &reply);

namespace Operations {

// Gives a storage enclosure behind an array controller one drive cage per
// location under which the enclosure was found: the box's Sense Bus
// Parameters reply names the cage's connector and gives its drive map (the
// 16-byte map, or for controllers of more than 128 drives the extended map
// at the offset the reply names, read only from inside the reply) and its
// product identity and bay count. A location whose command fails gives no
// cage. The result is always a success.
class DiscoverDriveCage : public Schema::VisitorStorageEnclosure, public Core::DeviceOperation {
public:
    DiscoverDriveCage();
    ~DiscoverDriveCage() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::StorageEnclosure &enclosure) override;
    std::string name() override;
    int type() override;
    // Unavailable while the owning controller performs online firmware
    // activation.
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;
};

} // namespace Operations

#endif
