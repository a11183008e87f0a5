#ifndef VARDEX_STORAGEMOD_DISCOVERHOSTBUSADAPTER_H
#define VARDEX_STORAGEMOD_DISCOVERHOSTBUSADAPTER_H

#include "controlleridentification.h"
#include "deviceoperation.h"
#include "schemahostbusadapter.h"
#include "schemamodroot.h"
#include "schemavisitors.h"
#include "storageoperationnames.h"

#include <string>

namespace Interface {
namespace StorageMod {
namespace HostBusAdapter {
extern const char *ATTR_NAME_ADAPTER_TYPE;
extern const char *ATTR_VALUE_ADAPTER_TYPE_CSMI_HBA;
extern const char *ATTR_VALUE_ADAPTER_TYPE_NVME;
extern const char *ATTR_VALUE_ADAPTER_TYPE_GENERIC_HBA;
extern const char *ATTR_NAME_BUS_TYPE;
extern const char *ATTR_VALUE_BUS_TYPE_PCI;
extern const char *ATTR_NAME_SLOT;
extern const char *ATTR_VALUE_SLOT_UNKNOWN;
extern const char *ATTR_NAME_SUBSYSTEM_ID_HEX;
extern const char *ATTR_NAME_DEVICE_ID_HEX;
// The code name of one of the maker's own adapter models.
extern const char *ATTR_NAME_HBA_NAME;
extern const char *ATTR_VALUE_HBA_NAME_TARVO_8I;
extern const char *ATTR_VALUE_HBA_NAME_TARVO_8E;
extern const char *ATTR_VALUE_HBA_NAME_TARVO_16I;
extern const char *ATTR_VALUE_HBA_NAME_MELDA_4I;
extern const char *ATTR_VALUE_HBA_NAME_MELDA_8I;
} // namespace HostBusAdapter
} // namespace StorageMod
} // namespace Interface

namespace Operations {

// Puts the machine's other storage adapters under the module root: the CSMI
// host bus adapters, the NVMe devices and the plain adapters, in the
// adapter discovery's order. Sends no command; the result is always a
// success.
class DiscoverHostBusAdapter : public Schema::VisitorModRoot, public Core::DeviceOperation {
public:
    // The adapter lists as the built-in identification tables make them.
    DiscoverHostBusAdapter();
    // As the given tables make them (they decide which RAID controllers are
    // not in these lists); the tables outlive the operation.
    explicit DiscoverHostBusAdapter(const ControllerIdentity::ControllerIdentityTables &tables);
    ~DiscoverHostBusAdapter() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::ModRoot &root) override;
    std::string name() override;
    int type() override;

    // Publishes the adapter's attributes from its device address; true when
    // the address has a PCI location (only then is the adapter attached).
    bool publishAdapterAttributes(Schema::HostBusAdapter &adapter, const std::string &address);
    // ATTR_NAME_HBA_NAME from the code-name table, when the adapter's
    // subsystem id has a row.
    void publishHbaCodeName(Schema::HostBusAdapter &adapter);
    // The marketing text of the adapter's subsystem id, or "Host Bus Adapter".
    static std::string lookupHbaMarketingName(Schema::HostBusAdapter &adapter);

private:
    const ControllerIdentity::ControllerIdentityTables *m_tables;
};

} // namespace Operations

#endif
