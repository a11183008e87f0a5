#ifndef VARDEX_STORAGEMOD_WRITEDEVICEBLINK_H
#define VARDEX_STORAGEMOD_WRITEDEVICEBLINK_H

#include "capability.h"
#include "device.h"
#include "deviceoperation.h"
#include "drivemap.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemavisitors.h"
#include "sharedptr.h"
#include "transport.h"

#include <cstdint>
#include <string>

namespace Interface {
namespace StorageMod {
namespace ArrayController {
// The blink arguments: the identify time (0 to 86400) and whether the drives
// join the controller's identify set (TRUE) or replace it.
extern const char *ATTR_NAME_BLINK_INTERVAL;
extern const char *ATTR_NAME_CONCATENATE;
extern const char *ATTR_VALUE_CONCATENATE_TRUE;
extern const char *ATTR_VALUE_CONCATENATE_FALSE;
// Whether the controller blinks drives on ports in HBA mode too.
extern const char *ATTR_NAME_HBA_MODE_LED_SUPPORT;
extern const char *ATTR_VALUE_HBA_MODE_LED_SUPPORT_TRUE;
extern const char *ATTR_VALUE_HBA_MODE_LED_SUPPORT_FALSE;
} // namespace ArrayController
namespace UnavailableOperationReason {
extern const char *ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_IN_PENDING_HBA_MODE;
extern const char *ATTR_VALUE_UNAVAILABLE_REASON_ALL_PORTS_IN_HBA_MODE;
extern const char *ATTR_VALUE_UNAVAILABLE_REASON_PORT_IN_HBA_MODE;
extern const char *ATTR_VALUE_UNAVAILABLE_REASON_UNKNOWN_PORT_MODE;
} // namespace UnavailableOperationReason
} // namespace StorageMod
} // namespace Interface

namespace Operations {

// Blinks the identify LEDs of the drives of a physical drive, drive cage,
// storage enclosure, array, logical drive or whole array controller: the
// visit turns the device into a selection of controller drive numbers and
// blinkDrives rewrites the controller's maintenance structure (sense 0x17,
// change, set 0x16). Unavailable outside a RAID or HBA adapter of this
// maker's that can blink, in or pending HBA mode, with every port in HBA mode,
// or, on a mixed-mode controller, for a drive, cage or enclosure on an HBA
// port or with no known port. Runs in no pass.
class WriteDeviceBlink : public Schema::VisitorArrayController,
                         public Schema::VisitorArray,
                         public Schema::VisitorDriveCage,
                         public Schema::VisitorLogicalDrive,
                         public Schema::VisitorPhysicalDrive,
                         public Schema::VisitorStorageEnclosure,
                         public Core::DeviceOperation,
                         public Core::CapabilityPublisher {
public:
    enum : uint32_t { MAX_INTERVAL = 86400 };
    enum : uint8_t { IDENTIFY_FLAG = 0x01 };

    WriteDeviceBlink();
    ~WriteDeviceBlink() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::ArrayController &controller) override;
    Core::OperationReturn visit(Schema::Array &array) override;
    Core::OperationReturn visit(Schema::DriveCage &cage) override;
    Core::OperationReturn visit(Schema::LogicalDrive &logicalDrive) override;
    Core::OperationReturn visit(Schema::PhysicalDrive &drive) override;
    Core::OperationReturn visit(Schema::StorageEnclosure &enclosure) override;
    // ATTR_NAME_BLINK_INTERVAL (time, 0 to 86400, default "0") and
    // ATTR_NAME_CONCATENATE (FALSE, the default, or TRUE).
    Common::shared_ptr<Core::Capability>
    pCapabilityImpl(Common::shared_ptr<Core::Device> device) override;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;

    // Makes the controller identify the selected drives: senses the
    // maintenance structure past the command cache, sets the duration
    // (interval x 10 + 1) and the identify flag of each selected drive number
    // below the controller's drive count (replacing the set, or adding to it;
    // an interval of 0 in concatenate mode takes the drives out and keeps the
    // duration), and writes the whole structure back. An interval outside
    // 0-86400 is ARGUMENT_INVALID; a structure without room for the flags
    // fails; in both cases nothing is sent after the sense.
    static Core::OperationReturn blinkDrives(const Core::DeviceOperation &operation,
                                             BMICDevice &transport,
                                             const PhysicalDriveMap &selection);

    // The selection of a drive, cage or enclosure: the source map as it is,
    // unless the owning array controller supports mixed port modes, without
    // HBA-mode blinking; then a drive found below the controller on a port in
    // HBA mode is left out. Drive numbers without a drive stay selected.
    static void excludeHBAModePortDrives(const Common::shared_ptr<Core::Device> &device,
                                         const PhysicalDriveMap &source, PhysicalDriveMap &result);
};

} // namespace Operations

#endif
