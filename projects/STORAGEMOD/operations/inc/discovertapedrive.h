#ifndef VARDEX_STORAGEMOD_DISCOVERTAPEDRIVE_H
#define VARDEX_STORAGEMOD_DISCOVERTAPEDRIVE_H

#include "storageidentifiers.h"

#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemaarraycontroller.h"
#include "schemadrivecage.h"
#include "schemavisitors.h"
#include "sharedptr.h"
#include "storageoperationnames.h"
#include "transport.h"

#include <string>

namespace Interface {
namespace StorageMod {

namespace TapeDrive {
extern const char *ATTR_NAME_PORT;
extern const char *ATTR_VALUE_PORT_UNKNOWN;
extern const char *ATTR_NAME_BOX;
extern const char *ATTR_VALUE_BOX_UNKNOWN;
extern const char *ATTR_NAME_BAY;
extern const char *ATTR_VALUE_BAY_UNKNOWN;
extern const char *ATTR_NAME_MULTI_DOMAIN_PATHS;
extern const char *ATTR_NAME_MULTI_DOMAIN_STATUS;
extern const char *ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE;
extern const char *ATTR_VALUE_MULTI_DOMAIN_STATUS_OK;
extern const char *ATTR_NAME_IS_PATH_ACTIVE;
extern const char *ATTR_VALUE_IS_PATH_ACTIVE_TRUE;
extern const char *ATTR_VALUE_IS_PATH_ACTIVE_FALSE;
extern const char *ATTR_NAME_WWID;
extern const char *ATTR_NAME_REVISION_LEVEL;
extern const char *ATTR_NAME_TESSALY_PRODUCT_ID;
extern const char *ATTR_NAME_TESSALY_VENDOR_ID;
extern const char *ATTR_NAME_TESSALY_REVISION_LEVEL;
extern const char *ATTR_NAME_SERIAL_NUMBER;
extern const char *ATTR_NAME_OBDR_MODE;
extern const char *ATTR_VALUE_OBDR_MODE_NOT_SUPPORTED;
extern const char *ATTR_VALUE_OBDR_MODE_SUPPORTED_DISABLED;
extern const char *ATTR_VALUE_OBDR_MODE_SUPPORTED_ENABLED;
extern const char *ATTR_VALUE_STATUS_OK_OBDR_MODE;
} // namespace TapeDrive
} // namespace StorageMod
} // namespace Interface

namespace Operations {

// Adds the tape drives of an array controller: every device the system
// lists as a tape behind the controller whose controller-held inquiry data
// names a sequential-access, write-once or optical device. On the
// controller it adds those on no enclosure bus; on a drive cage those whose
// numbers are the cage's (16 numbers from the cage's location when the
// controller reports drives per bus, else the cage's own drive map). Each
// drive gets its place (port, box, bay, paths), identity texts, OBDR mode
// and status.
//
// Indexes the drive reports are used only inside their arrays: an active
// path number outside the 8 connector names names no connector and no
// active path. A single reported path is published like several. A tape
// drive already in the tree under another parent of the same controller
// (same unique id) is not added a second time.
//
// A failed identify-controller command is the result; everything else that
// fails only leaves a device out (or, for the drive identify, its place
// fields zero).
class DiscoverTapeDrive : public Schema::VisitorArrayController,
                          public Schema::VisitorDriveCage,
                          public Core::DeviceOperation {
public:
    DiscoverTapeDrive();
    ~DiscoverTapeDrive() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::ArrayController &controller) override;
    Core::OperationReturn visit(Schema::DriveCage &cage) override;
    std::string name() override;
    int type() override;
    // Unavailable while the owning controller performs online firmware
    // activation.
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;

private:
    static Core::OperationReturn discoverTapeDrives(Core::Device &parent, BMICDevice &transport);
};

} // namespace Operations

#endif
