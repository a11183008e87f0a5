#ifndef VARDEX_STORAGEMOD_DISCOVERPHYSICALDRIVE_H
#define VARDEX_STORAGEMOD_DISCOVERPHYSICALDRIVE_H

#include "deviceoperation.h"
#include "discoverarray.h"
#include "drivemap.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemaarraycontroller.h"
#include "schemadrivecage.h"
#include "schemavisitors.h"
#include "sharedptr.h"
#include "storageoperationnames.h"
#include "transport.h"

#include <cstdint>
#include <string>

namespace Interface {
namespace StorageMod {
// The controller's mode, as the controller information read publishes it:
// what physical drive discovery reads to tell unassigned drives from drives
// of a controller in (or switching to) HBA mode.
namespace ArrayController {
extern const char *ATTR_NAME_PENDING_CONTROLLER_MODE;
extern const char *ATTR_VALUE_PENDING_CONTROLLER_MODE_HBA;
extern const char *ATTR_VALUE_HBA_MODE_ENABLED_TRUE;
} // namespace ArrayController

// What physical drive discovery adds to the drives it creates.
namespace PhysicalDrive {
// On a drive of an original configuration that is now neither data nor spare.
extern const char *ATTR_NAME_TRANSIENT_DATA_DRIVE;
extern const char *ATTR_VALUE_TRANSIENT_DATA_DRIVE_TRUE;
// On every spare: whether it now stands in for a failed drive.
extern const char *ATTR_NAME_IS_ACTIVE_SPARE;
extern const char *ATTR_VALUE_IS_ACTIVE_SPARE_TRUE;
extern const char *ATTR_VALUE_IS_ACTIVE_SPARE_FALSE;
} // namespace PhysicalDrive
} // namespace StorageMod
} // namespace Interface

namespace Operations {

// Creates the physical drives of an array controller: on the controller the
// drives that sit in no box, on a drive cage the drives of its own map. Each
// drive gets its role (data, spare, unassigned, HBA mode, HBA mode pending,
// data or spare of an array without logical drives, unsupported for RAID)
// from the controller's drive maps, which are read from the replies at the
// places the controller gives and never outside what arrived.
//
// Only sense commands are sent. A failed identify or logical drive command
// makes the result that command's failure status, and then no drive at all
// is created in the visit.
class DiscoverPhysicalDrive : public Schema::VisitorArrayController,
                              public Schema::VisitorDriveCage,
                              public Core::DeviceOperation {
public:
    // Drive type codes the drives are created with.
    enum DriveTypeCode : int32_t {
        CODE_DATA = 0,
        CODE_SPARE = 1,
        CODE_UNASSIGNED = 2,
        CODE_HBA_MODE = 3,
        CODE_HBA_MODE_PENDING = 4,
        CODE_EMPTY_ARRAY_DATA = 5,
        CODE_EMPTY_ARRAY_SPARE = 6,
        CODE_UNSUPPORTED_FOR_RAID = 7,
    };

    DiscoverPhysicalDrive();
    ~DiscoverPhysicalDrive() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::ArrayController &controller) override;
    Core::OperationReturn visit(Schema::DriveCage &cage) override;
    std::string name() override;
    // Unavailable while the owning controller performs online firmware
    // activation.
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;
    int type() override;

    // A physical drive map of a controller record: for a controller of at
    // most 128 physical drives the 16 bytes at fixedOffset, else
    // (maximum + 7) / 8 bytes at the offset held in the u16 at offsetField.
    // A map (or offset member) that does not lie wholly inside the record,
    // and an offset of 0, give an all-zero map of that length.
    static PhysicalDriveMap readRecordMap(const unsigned char *record, size_t size,
                                          uint16_t maxPhysicalDrives, uint32_t fixedOffset,
                                          uint32_t offsetField);

    // The drives on the controller's enclosure buses: buses 0 to 15 are asked
    // for their bus parameters, in order, until enclosureCount of them showed
    // a box (inquiry data, bays or expanders); each such bus adds its drive
    // map (readRecordMap of the reply). A bus whose command fails adds
    // nothing. The map has the controller's drive-map length.
    static PhysicalDriveMap enclosureBusDrives(BMICDevice &transport, uint8_t enclosureCount);

private:
    static Core::OperationReturn discoverPhysicalDrives(Core::Device &parent,
                                                        BMICDevice &transport);
};

} // namespace Operations

#endif
