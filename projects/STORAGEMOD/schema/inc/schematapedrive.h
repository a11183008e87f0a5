#ifndef VARDEX_STORAGEMOD_SCHEMATAPEDRIVE_H
#define VARDEX_STORAGEMOD_SCHEMATAPEDRIVE_H

#include <cstdint>
#include <string>

#include "cloneableinherit.h"
#include "devicecomposite.h"
#include "deviceoperationregistry.h"
#include "interfacestoragemod.h"
#include "sharedptr.h"
#include "transport.h"

namespace Interface {
namespace StorageMod {
namespace TapeDrive {
extern const char *ATTR_NAME_DEVICE_NUMBER;
} // namespace TapeDrive
} // namespace StorageMod
} // namespace Interface

namespace Schema {

// A tape drive reached through an array controller, known by the
// controller's device number. Controller commands climb to the controller;
// SCSI requests go to the drive's own address.
class TapeDrive : public Common::CloneableInherit<Core::DeviceComposite,
                                                  Common::shared_ptr<Core::Device>, TapeDrive>,
                  public BMICForwardDevice,
                  public ConcreteSCSIDevice,
                  public DeviceOperationRegistry<TapeDrive> {
public:
    TapeDrive(const std::string &deviceAddress, uint16_t deviceNumber);
    TapeDrive(const TapeDrive &other);
    ~TapeDrive() override;

    // The owning controller's id (the parent's when there is none above),
    // ",TD:" and the device number; "xxx" without a parent.
    std::string BuildUniqueId() override;
    // Another tape drive with the same device number.
    bool IsSameDevice(const Core::Device *other) override;
    Core::OperationReturn Perform(Core::VisitorDevice *visitor) override;

    uint16_t getDeviceNumber() const { return m_deviceNumber; }

private:
    uint16_t m_deviceNumber;
};

} // namespace Schema

#endif
