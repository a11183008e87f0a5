#ifndef VARDEX_STORAGEMOD_DISCOVERSTORAGEENCLOSURE_H
#define VARDEX_STORAGEMOD_DISCOVERSTORAGEENCLOSURE_H

#include "storageidentifiers.h"

#include "deviceoperation.h"
#include "discoveryservices.h"
#include "filter.h"
#include "list.h"
#include "map.h"
#include "schemaarraycontroller.h"
#include "schemahostbusadapter.h"
#include "schemastorageenclosure.h"
#include "schemavisitors.h"
#include "sharedptr.h"
#include "storageoperationnames.h"
#include "transport.h"

#include <cstdint>
#include <string>

namespace Interface {
namespace StorageMod {
namespace ArrayController {
// Published by the controller information read; read here.
extern const char *ATTR_NAME_DUAL_DOMAIN_ENABLED;
} // namespace ArrayController

namespace StorageEnclosure {
extern const char *ATTR_NAME_LOCATION;
extern const char *ATTR_VALUE_LOCATION_INTERNAL;
extern const char *ATTR_VALUE_LOCATION_EXTERNAL;
extern const char *ATTR_NAME_FAN_STATUS;
extern const char *ATTR_VALUE_FAN_STATUS_OK;
extern const char *ATTR_VALUE_FAN_STATUS_DEGRADED;
extern const char *ATTR_VALUE_FAN_STATUS_FAILURE;
extern const char *ATTR_NAME_POWER_SUPPLY_STATUS;
extern const char *ATTR_VALUE_POWER_SUPPLY_STATUS_REDUNDANT;
extern const char *ATTR_VALUE_POWER_SUPPLY_STATUS_REDUNDANT_DEGRADED;
extern const char *ATTR_VALUE_POWER_SUPPLY_STATUS_NOT_REDUNDANT;
extern const char *ATTR_NAME_TEMPERATURE_STATUS;
extern const char *ATTR_VALUE_TEMPERATURE_STATUS_OK;
extern const char *ATTR_VALUE_TEMPERATURE_STATUS_WARNING_CONDITION;
extern const char *ATTR_VALUE_TEMPERATURE_STATUS_CRITICAL_CONDITION;
extern const char *ATTR_NAME_STATUS;
extern const char *ATTR_VALUE_STATUS_OK;
extern const char *ATTR_VALUE_STATUS_DEGRADED;
extern const char *ATTR_VALUE_STATUS_CRITICAL;
extern const char *ATTR_NAME_MULTI_DOMAIN_STATUS;
extern const char *ATTR_VALUE_MULTI_DOMAIN_STATUS_OK;
extern const char *ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE;
extern const char *ATTR_VALUE_MULTI_DOMAIN_STATUS_CABLING_NOT_RECOMMENDED;
extern const char *ATTR_NAME_PORT;
extern const char *ATTR_NAME_BOX_INDEX; // an unsigned 8-bit number
extern const char *ATTR_NAME_PRODUCT_ID;
extern const char *ATTR_NAME_VENDOR_ID;
extern const char *ATTR_NAME_FIRMWARE_REVISION;
// A list of records, one per path: ATTR_NAME_PORT, ATTR_NAME_BOX,
// ATTR_NAME_MULTI_DOMAIN_STATUS and ATTR_NAME_IS_PATH_ACTIVE.
extern const char *ATTR_NAME_MULTI_DOMAIN_PATHS;
extern const char *ATTR_NAME_IS_PATH_ACTIVE;
extern const char *ATTR_VALUE_IS_PATH_ACTIVE_TRUE;
extern const char *ATTR_VALUE_IS_PATH_ACTIVE_FALSE;
} // namespace StorageEnclosure

} // namespace StorageMod
} // namespace Interface

namespace Operations {

// The keys that tie the devices behind a CSMI adapter to their expander: a
// device's parent key is the two hex digits of its parent phy identifier
// followed by its parent's SAS address; an expander's own key is the two hex
// digits of its own phy identifier (the adapter phy it is reached through,
// which the devices behind it carry as their parent phy) followed by its own
// SAS address.
std::string csmiParentKey(const std::string &address);
std::string csmiExpanderKey(const std::string &address);

// Puts the storage enclosures under a controller. Below an array controller
// it senses the bus parameters of each box the controller reports (at most
// 16 box indices) and keeps one enclosure per key (the trimmed chassis
// serial, or the controller's id, followed by box index and selector);
// enclosures no longer reported are removed. Below a CSMI host bus adapter
// it builds one enclosure per expander whose enclosure processor answers an
// INQUIRY, holding that processor and the addresses of the drives behind
// the expander.
//
// Enclosures are matched by their key as the model makes it from the
// identity (Schema::StorageEnclosure::keyForIdentity), so an identity with
// unprintable bytes stays one enclosure across visits and paths.
class DiscoverStorageEnclosure : public Schema::VisitorArrayController,
                                 public Schema::VisitorHostBusAdapter,
                                 public Core::DeviceOperation {
public:
    typedef Common::list<std::string> KeyList;
    typedef Common::list<Common::shared_ptr<Core::Device>> DeviceList;
    typedef Common::map<std::string, Common::list<std::string>, Common::less<std::string>>
        AddressListMap;

    DiscoverStorageEnclosure();
    ~DiscoverStorageEnclosure() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::ArrayController &controller) override;
    Core::OperationReturn visit(Schema::HostBusAdapter &adapter) override;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;

private:
    // One box of an array controller; true when it is present.
    bool discoverBox(Schema::ArrayController &controller, BMICDevice &transport, uint8_t boxIndex,
                     uint8_t selector, KeyList &seenKeys, DeviceList &stale,
                     const Common::shared_ptr<Core::Device> &controllerPtr);
    // The enclosure of one expander behind a CSMI adapter, then the
    // expanders cascaded below it at depth + 1.
    void discoverCSMIEnclosure(Schema::HostBusAdapter &adapter,
                               Interface::SysMod::PhysicalDeviceMap &map,
                               const std::string &expanderKey, AddressListMap &members,
                               AddressListMap &childExpanders, unsigned depth,
                               Common::list<std::string> &walked);
};

} // namespace Operations

#endif
