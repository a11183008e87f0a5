#ifndef VARDEX_STORAGEMOD_DISCOVERARRAYCONTROLLER_H
#define VARDEX_STORAGEMOD_DISCOVERARRAYCONTROLLER_H

#include "controlleridentification.h"
#include "deviceoperation.h"
#include "list.h"
#include "schemamodroot.h"
#include "schemavisitors.h"
#include "storageoperationnames.h"

#include <string>

namespace Interface {
namespace StorageMod {
// The identity attributes of a controller (also published on failed
// controllers), its failure statuses and the firmware family whose slot is
// always "0b".
namespace ArrayController {
extern const char *ATTR_NAME_DRIVER_VERSION;
extern const char *ATTR_NAME_DRIVER_NAME;
extern const char *ATTR_NAME_DRIVER_SUPPORTS_VOSKANE;
extern const char *ATTR_VALUE_DRIVER_SUPPORTS_VOSKANE_TRUE;
extern const char *ATTR_VALUE_DRIVER_SUPPORTS_VOSKANE_FALSE;
extern const char *ATTR_NAME_DRIVER_ENABLES_VOSKANE;
extern const char *ATTR_VALUE_DRIVER_ENABLES_VOSKANE_TRUE;
extern const char *ATTR_VALUE_DRIVER_ENABLES_VOSKANE_FALSE;
extern const char *ATTR_NAME_BUS_TYPE;
extern const char *ATTR_VALUE_BUS_TYPE_PCI;
extern const char *ATTR_NAME_BLADE_SLOT;
extern const char *ATTR_NAME_PCI_DOMAIN;
extern const char *ATTR_NAME_PCI_BUS;
extern const char *ATTR_NAME_PCI_DEVICE;
extern const char *ATTR_NAME_PCI_FUNCTION;
extern const char *ATTR_NAME_CABINET;
extern const char *ATTR_NAME_CELL;
extern const char *ATTR_NAME_IO_CABINET;
extern const char *ATTR_NAME_IO_BAY;
extern const char *ATTR_NAME_IO_CHASSIS;
extern const char *ATTR_NAME_BLADE;
extern const char *ATTR_NAME_ROOT_PORT;
extern const char *ATTR_NAME_MEZZ_INFO;
extern const char *ATTR_NAME_SUBSYSTEM_ID;
extern const char *ATTR_NAME_SUBSYSTEM_ID_HEX;
extern const char *ATTR_NAME_DEVICE_ID;
extern const char *ATTR_NAME_DEVICE_ID_HEX;
extern const char *ATTR_NAME_FIRMWARE_VERSION;
extern const char *ATTR_NAME_OPTION_ROM_VERSION;
extern const char *ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_BELTAK;
extern const char *ATTR_VALUE_STATUS_COMMUNICATION_FAILED;
extern const char *ATTR_VALUE_STATUS_OFFLINE;
extern const char *ATTR_VALUE_STATUS_POWEROFF;
extern const char *ATTR_VALUE_STATUS_SYS_PQI_DRIVER_CONFLICT;
extern const char *ATTR_VALUE_STATUS_MISSING_NODE;
extern const char *ATTR_VALUE_STATUS_LOCKED_UP;
extern const char *ATTR_VALUE_STATUS_UNKNOWN;
extern const char *ATTR_VALUE_STATUS_ACCESS_DENIED;
} // namespace ArrayController

namespace FailedArrayController {
extern const char *ATTR_NAME_FAILED_ARRAY_CONTROLLER_LOCKUP_CODE;
// A controller whose node the system refused: the node and the errno's text.
extern const char *ATTR_NAME_FAILED_ARRAY_CONTROLLER_DENIED_NODE;
extern const char *ATTR_NAME_FAILED_ARRAY_CONTROLLER_DENIED_ERROR;
} // namespace FailedArrayController
} // namespace StorageMod
} // namespace Interface

// The order of two controllers by their device addresses: true when the
// first one's location descriptor (field 5, "UNKNOWN" read as "S:0") is
// smaller in plain byte order. Textual: "S:10" comes before "S:2".
bool slotSortPredicate(std::string first, std::string second);

namespace Operations {

// Puts the machine's RAID controllers under the module root: each one that
// the identification tables name and the allowed-controller setting admits
// becomes an array controller when it answers the identify command, or a
// failed controller with the reason otherwise (a node the system refused the
// caller is that reason, not a controller that does not answer). The result is always a
// success.
class DiscoverArrayController : public Core::DeviceOperation, public Schema::VisitorModRoot {
public:
    // With the built-in identification tables.
    DiscoverArrayController();
    // With the given ones, which outlive the operation.
    explicit DiscoverArrayController(const ControllerIdentity::ControllerIdentityTables &tables);
    ~DiscoverArrayController() override;

    using Core::DeviceOperation::visit;
    std::string name() override;
    int type() override;
    // The controllers of the adapter discovery's first list.
    Core::OperationReturn visit(Schema::ModRoot &root) override;

    // The controllers of these device addresses, in slotSortPredicate order.
    void discoverControllers(Schema::ModRoot &root, const Common::list<std::string> &addresses);

    // The key that names a controller across passes: the decimal CRC-32 of
    // its identity text (trimmed descriptor ":" PCI address ":" adapter
    // identity). A text of at most 255 bytes is checked as a 256-byte
    // zero-padded buffer, a longer one whole, so that texts differing late
    // never share a key.
    static std::string controllerKey(const std::string &descriptor, const std::string &pciAddress,
                                     const std::string &adapterIdentity);

private:
    const ControllerIdentity::ControllerIdentityTables *m_tables;
};

} // namespace Operations

#endif
