#ifndef VARDEX_STORAGEMOD_SCHEMAPORT_H
#define VARDEX_STORAGEMOD_SCHEMAPORT_H

#include <cstdint>
#include <string>

#include "attributesource.h"
#include "cloneableinherit.h"
#include "devicecomposite.h"
#include "deviceoperationregistry.h"
#include "interfacestoragemod.h"
#include "sharedptr.h"
#include "transport.h"

namespace Interface {
namespace StorageMod {
namespace Port {
extern const char *ATTR_NAME_PORT_MODE;
extern const char *ATTR_VALUE_PORT_MODE_ZENTAARRAY;
extern const char *ATTR_VALUE_PORT_MODE_HBA;
extern const char *ATTR_VALUE_PORT_MODE_MIXED;
extern const char *ATTR_VALUE_PORT_MODE_UNKNOWN;
extern const char *ATTR_NAME_PENDING_PORT_MODE;
extern const char *ATTR_VALUE_PENDING_PORT_MODE_ZENTAARRAY;
extern const char *ATTR_VALUE_PENDING_PORT_MODE_HBA;
extern const char *ATTR_VALUE_PENDING_PORT_MODE_MIXED;
extern const char *ATTR_VALUE_PENDING_PORT_MODE_UNKNOWN;
} // namespace Port
} // namespace StorageMod
} // namespace Interface

namespace Schema {

// One port (connector) of an array controller. Controller commands go to the
// parent controller.
class Port : public Common::CloneableInherit<Core::DeviceComposite,
                                             Common::shared_ptr<Core::Device>, Port>,
             public BMICForwardDevice,
             public DeviceOperationRegistry<Port> {
public:
    enum { MODE_COUNT = 4 };
    // Port mode and pending port mode values by controller mode code 0 to 3;
    // every code above 2 reads as index 3 (unknown).
    static const char *sMode[MODE_COUNT];
    static const char *sPendingMode[MODE_COUNT];

    // The controller's address is not kept: the port reaches the controller
    // through its parent.
    Port(const std::string &deviceAddress, uint16_t portNumber);
    Port(const Port &other);
    ~Port() override;

    // "xxx" without a parent; else the owning array controller's id (the
    // parent's when there is none above), ",Port:" and the number.
    std::string BuildUniqueId() override;
    // Another port with the same number.
    bool IsSameDevice(const Core::Device *other) override;
    Core::OperationReturn Perform(Core::VisitorDevice *visitor) override;

    uint16_t getPortNumber() const { return m_portNumber; }

    // Publishes ATTR_NAME_PORT_MODE and ATTR_NAME_PENDING_PORT_MODE for the
    // two mode codes; true when they name different modes.
    static bool publishPortMode(Core::AttributeSource &port, unsigned int mode,
                                unsigned int pendingMode);

private:
    uint16_t m_portNumber;
};

} // namespace Schema

#endif
