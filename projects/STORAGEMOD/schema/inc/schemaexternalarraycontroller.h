#ifndef VARDEX_STORAGEMOD_SCHEMAEXTERNALARRAYCONTROLLER_H
#define VARDEX_STORAGEMOD_SCHEMAEXTERNALARRAYCONTROLLER_H

#include <cstdint>
#include <string>

#include "cloneableinherit.h"
#include "devicecomposite.h"
#include "deviceoperationregistry.h"
#include "interfacestoragemod.h"
#include "transport.h"

namespace Interface {
namespace StorageMod {
namespace ExternalArrayController {
extern const char *ATTR_NAME_DEVICE_NUMBER;
extern const char *ATTR_NAME_REMOTE_ENCLOSURE_BOX_INDEX;
extern const char *ATTR_NAME_VENDOR_ID;
extern const char *ATTR_NAME_PRODUCT_ID;
extern const char *ATTR_NAME_FIRMWARE_REVISION;
extern const char *ATTR_NAME_CONTROLLER_PORT;
extern const char *ATTR_VALUE_CONTROLLER_PORT_UNKNOWN;
extern const char *ATTR_NAME_ACTIVE_PORT;
extern const char *ATTR_NAME_WWID;
extern const char *ATTR_NAME_TBM_ADDRESS;
extern const char *ATTR_NAME_ENCLOSURE_ADDRESS;
} // namespace ExternalArrayController
} // namespace StorageMod
} // namespace Interface

namespace Schema {

// The array controller of an external enclosure, seen by a local array
// controller behind one of its ports. BMIC commands climb to the local
// controller; the SCSI transport holds the external controller's address.
// Recognised again by the adapter identity and protocol address of that
// address.
//
// Unique id: the owning controller's id, ",EAC:", the device number, ":" and
// the box index attribute (or "noRemoteBoxIndex"); the ":" keeps device 13 of
// box 1 apart from device 1 of box 31.
class ExternalArrayController
    : public Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>,
                                      ExternalArrayController>,
      public BMICForwardDevice,
      public ConcreteSCSIDevice,
      public DeviceOperationRegistry<ExternalArrayController> {
public:
    explicit ExternalArrayController(const std::string &address);
    ExternalArrayController(const ExternalArrayController &other);
    ~ExternalArrayController() override;

    // Field 19 of the address, read anew on every call.
    uint16_t getDeviceNumber() const;

    bool IsSameDevice(const Core::Device *other) override;
    std::string BuildUniqueId() override;
    Core::OperationReturn Perform(Core::VisitorDevice *visitor) override;

private:
    ExternalArrayController &operator=(const ExternalArrayController &) = delete;
};

} // namespace Schema

#endif
