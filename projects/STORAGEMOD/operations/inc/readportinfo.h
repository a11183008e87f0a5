#ifndef VARDEX_STORAGEMOD_READPORTINFO_H
#define VARDEX_STORAGEMOD_READPORTINFO_H

#include "device.h"
#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemaarraycontroller.h"
#include "schemaport.h"
#include "schemavisitors.h"
#include "sharedptr.h"
#include "transport.h"

#include <cstdint>
#include <string>

namespace Interface {
namespace StorageMod {
namespace ArrayController {
// Published by the controller information read; read here.
extern const char *ATTR_NAME_CONTROLLER_SUPPORTS_BP_DISCOVERY_PROTOCOL_CMD_GET_CURRENT;
// The backplane discovery protocol of a port's connector (published on the
// port in the controller's vocabulary): in use, after the next reboot, the
// default, and what was found on the connector.
extern const char *ATTR_NAME_BP_CURRENT_DISCOVERY_PROTOCOL;
extern const char *ATTR_VALUE_BP_CURRENT_DISCOVERY_PROTOCOL_AUTODETECT;
extern const char *ATTR_VALUE_BP_CURRENT_DISCOVERY_PROTOCOL_UBM_SAS_SATA;
extern const char *ATTR_VALUE_BP_CURRENT_DISCOVERY_PROTOCOL_SGPIO;
extern const char *ATTR_VALUE_BP_CURRENT_DISCOVERY_PROTOCOL_UNKNOWN;
extern const char *ATTR_NAME_BP_NEXT_REBOOT_DISCOVERY_PROTOCOL;
extern const char *ATTR_VALUE_BP_NEXT_REBOOT_DISCOVERY_PROTOCOL_AUTODETECT;
extern const char *ATTR_VALUE_BP_NEXT_REBOOT_DISCOVERY_PROTOCOL_UBM_SAS_SATA;
extern const char *ATTR_VALUE_BP_NEXT_REBOOT_DISCOVERY_PROTOCOL_SGPIO;
extern const char *ATTR_VALUE_BP_NEXT_REBOOT_DISCOVERY_PROTOCOL_UNKNOWN;
extern const char *ATTR_NAME_BP_DEFAULT_DISCOVERY_PROTOCOL;
extern const char *ATTR_VALUE_BP_DEFAULT_DISCOVERY_PROTOCOL_AUTODETECT;
extern const char *ATTR_VALUE_BP_DEFAULT_DISCOVERY_PROTOCOL_UBM_SAS_SATA;
extern const char *ATTR_VALUE_BP_DEFAULT_DISCOVERY_PROTOCOL_SGPIO;
extern const char *ATTR_VALUE_BP_DEFAULT_DISCOVERY_PROTOCOL_UNKNOWN;
extern const char *ATTR_NAME_BP_FOUND_CONNECTOR_PROTOCOL;
extern const char *ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_NO_MANAGEMENT;
extern const char *ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_DIRECT_SGPIO;
extern const char *ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_SGPIO_OVER_SMP;
extern const char *ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_SES_OVER_STP_ATAPI;
extern const char *ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_I2C_VARNIS_ZENTA_CARRIER;
extern const char *ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_I2C_VARNIS_PRUNDEL_BACKPLANE;
extern const char *ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_I2C_VARNIS_UBM_BACKPLANE;
extern const char *ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_I2C_VARNIS_UBM_TYPE1_BACKPLANE;
extern const char *ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_NOT_CONNECTED;
extern const char *ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_MIXED;
extern const char *ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_UNKNOWN;
} // namespace ArrayController
namespace Port {
// What the controller allows on the port's connector (yes/no attributes).
extern const char *ATTR_NAME_BP_DISCOVERY_PROTOCOL_AUTODETECT_SUPPORTED;
extern const char *ATTR_NAME_BP_DISCOVERY_PROTOCOL_UBM_SAS_SATA_SUPPORTED;
extern const char *ATTR_NAME_BP_DISCOVERY_PROTOCOL_SGPIO_SUPPORTED;
} // namespace Port
} // namespace StorageMod
} // namespace Interface

namespace Operations {

// Refreshes one array controller port: its rate limit, mode, connection
// number and managed cable from the controller's records, then the
// backplane discovery protocol of its connector and what the controller
// allows there. Fails with the IdentifyController or a protocol sense that
// failed; nothing is removed before publishing.
class ReadPortInfo : public Schema::VisitorPort, public Core::DeviceOperation {
public:
    ReadPortInfo();
    ~ReadPortInfo() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::Port &port) override;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;

    static Core::OperationReturn publishPortIdentity(Schema::Port &port,
                                                     Schema::ArrayController &controller,
                                                     BMICDevice &transport);
    // Connector numbers outside 0 to 15 are skipped.
    static void publishBPDiscoveryProtocol(Schema::ArrayController &controller,
                                           BMICDevice &transport, Schema::Port &port,
                                           uint8_t connector, Core::OperationReturn &result);
};

} // namespace Operations

#endif
