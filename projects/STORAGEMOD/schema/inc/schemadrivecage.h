#ifndef VARDEX_STORAGEMOD_SCHEMADRIVECAGE_H
#define VARDEX_STORAGEMOD_SCHEMADRIVECAGE_H

#include <string>

#include "cloneableinherit.h"
#include "devicecomposite.h"
#include "deviceoperationregistry.h"
#include "drivemap.h"
#include "interfacestoragemod.h"
#include "transport.h"

namespace Interface {
namespace StorageMod {
namespace DriveCage {
extern const char *ATTR_NAME_PORT;
} // namespace DriveCage
} // namespace StorageMod
} // namespace Interface

namespace Schema {

// One cage of drive bays of an enclosure, found through one location pair of
// the enclosure (low and high byte of the sense-bus-parameters location
// word) behind one controller connector. Holds its own copy of the map of
// the physical drives in it; BMIC commands climb to the owning controller.
// Recognised again by both location bytes and the port text, and then takes
// the rediscovered cage's drive map.
//
// Unique id: the owning controller's id, ",DC:", location byte 0, ":",
// location byte 1, ":" and the port text; the separators keep bytes 1 and 10
// apart from bytes 11 and 0.
class DriveCage : public Common::CloneableInherit<Core::DeviceComposite,
                                                  Common::shared_ptr<Core::Device>, DriveCage>,
                  public BMICForwardDevice,
                  public DeviceOperationRegistry<DriveCage> {
public:
    DriveCage(unsigned char locationByte0, unsigned char locationByte1, const std::string &port,
              const PhysicalDriveMap &driveMap);
    DriveCage(const DriveCage &other);
    ~DriveCage() override;

    PhysicalDriveMap &getDriveMap() { return m_driveMap; }
    unsigned char &getLocationByte0() { return m_locationByte0; }
    unsigned char &getLocationByte1() { return m_locationByte1; }

    bool IsSameDevice(const Core::Device *other) override;
    void UpdateFrom(Common::shared_ptr<Core::Device> fresh) override;
    std::string BuildUniqueId() override;
    Core::OperationReturn Perform(Core::VisitorDevice *visitor) override;

private:
    DriveCage &operator=(const DriveCage &) = delete;

    unsigned char m_locationByte0;
    unsigned char m_locationByte1;
    std::string m_port;
    PhysicalDriveMap m_driveMap;
};

} // namespace Schema

#endif
