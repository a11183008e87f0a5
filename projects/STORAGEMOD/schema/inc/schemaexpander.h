#ifndef VARDEX_STORAGEMOD_SCHEMAEXPANDER_H
#define VARDEX_STORAGEMOD_SCHEMAEXPANDER_H

#include <cstdint>
#include <string>

#include "cloneableinherit.h"
#include "devicecomposite.h"
#include "deviceoperationregistry.h"
#include "interfacestoragemod.h"
#include "transport.h"

namespace Interface {
namespace StorageMod {
namespace Expander {
extern const char *ATTR_NAME_DEVICE_NUMBER;
} // namespace Expander
} // namespace StorageMod
} // namespace Interface

namespace Schema {

// A SAS expander, reachable as its own SCSI target: SCSI and SMP requests go
// to its address, BMIC commands climb to the owning controller. Recognised
// again by the adapter identity and protocol address of its address.
class Expander : public Common::CloneableInherit<Core::DeviceComposite,
                                                 Common::shared_ptr<Core::Device>, Expander>,
                 public BMICForwardDevice,
                 public ConcreteSCSIDevice,
                 public DeviceOperationRegistry<Expander> {
public:
    explicit Expander(const std::string &address);
    Expander(const Expander &other);
    ~Expander() override;

    // Field 19 of the address, read anew on every call.
    uint16_t getDeviceNumber() const;

    bool IsSameDevice(const Core::Device *other) override;
    std::string BuildUniqueId() override;
    Core::OperationReturn Perform(Core::VisitorDevice *visitor) override;

private:
    Expander &operator=(const Expander &) = delete;
};

} // namespace Schema

#endif
