#ifndef VARDEX_STORAGEMOD_WRITESETCAPABILITYMASK_H
#define VARDEX_STORAGEMOD_WRITESETCAPABILITYMASK_H

#include "capability.h"
#include "device.h"
#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemavisitors.h"
#include "sharedptr.h"

#include <string>

namespace Interface {
namespace StorageMod {
namespace ModRoot {
// One argument per switch of GlobalCapabilityMaskClass, each taking its
// _ENABLE or _DISABLE value (SSD_ZENTA_PATH_DEFAULT inverted: its switch is
// m_disableSSDZentaPathDefault).
extern const char *ATTR_NAME_CAPABILITY_MASK_EXPERIMENTAL;
extern const char *ATTR_VALUE_CAPABILITY_MASK_EXPERIMENTAL_ENABLE;
extern const char *ATTR_VALUE_CAPABILITY_MASK_EXPERIMENTAL_DISABLE;
extern const char *ATTR_NAME_CAPABILITY_MASK_MQR;
extern const char *ATTR_VALUE_CAPABILITY_MASK_MQR_ENABLE;
extern const char *ATTR_VALUE_CAPABILITY_MASK_MQR_DISABLE;
extern const char *ATTR_NAME_CAPABILITY_MASK_GENERIC_CONTROLLER;
extern const char *ATTR_VALUE_CAPABILITY_MASK_GENERIC_CONTROLLER_ENABLE;
extern const char *ATTR_VALUE_CAPABILITY_MASK_GENERIC_CONTROLLER_DISABLE;
extern const char *ATTR_NAME_CAPABILITY_MASK_OFFLINE;
extern const char *ATTR_VALUE_CAPABILITY_MASK_OFFLINE_ENABLE;
extern const char *ATTR_VALUE_CAPABILITY_MASK_OFFLINE_DISABLE;
extern const char *ATTR_NAME_CAPABILITY_MASK_ACOUSTIC_DEBUG;
extern const char *ATTR_VALUE_CAPABILITY_MASK_ACOUSTIC_DEBUG_ENABLE;
extern const char *ATTR_VALUE_CAPABILITY_MASK_ACOUSTIC_DEBUG_DISABLE;
extern const char *ATTR_NAME_CAPABILITY_MASK_OSTRA_SCRIPTING;
extern const char *ATTR_VALUE_CAPABILITY_MASK_OSTRA_SCRIPTING_ENABLE;
extern const char *ATTR_VALUE_CAPABILITY_MASK_OSTRA_SCRIPTING_DISABLE;
extern const char *ATTR_NAME_CAPABILITY_MASK_OSTRA_SCRIPTING_SPLITJOIN;
extern const char *ATTR_VALUE_CAPABILITY_MASK_OSTRA_SCRIPTING_SPLITJOIN_ENABLE;
extern const char *ATTR_VALUE_CAPABILITY_MASK_OSTRA_SCRIPTING_SPLITJOIN_DISABLE;
extern const char *ATTR_NAME_CAPABILITY_MASK_ANY_SEP_FLASH;
extern const char *ATTR_VALUE_CAPABILITY_MASK_ANY_SEP_FLASH_ENABLE;
extern const char *ATTR_VALUE_CAPABILITY_MASK_ANY_SEP_FLASH_DISABLE;
extern const char *ATTR_NAME_CAPABILITY_MASK_READ_PDRIVE_CONTROLLER_INFO;
extern const char *ATTR_VALUE_CAPABILITY_MASK_READ_PDRIVE_CONTROLLER_INFO_ENABLE;
extern const char *ATTR_VALUE_CAPABILITY_MASK_READ_PDRIVE_CONTROLLER_INFO_DISABLE;
extern const char *ATTR_NAME_CAPABILITY_MASK_ENCRYPTION_SUPPORT;
extern const char *ATTR_VALUE_CAPABILITY_MASK_ENCRYPTION_SUPPORT_ENABLE;
extern const char *ATTR_VALUE_CAPABILITY_MASK_ENCRYPTION_SUPPORT_DISABLE;
extern const char *ATTR_NAME_CAPABILITY_MASK_ZENTA_CACHE_SUPPORT;
extern const char *ATTR_VALUE_CAPABILITY_MASK_ZENTA_CACHE_SUPPORT_ENABLE;
extern const char *ATTR_VALUE_CAPABILITY_MASK_ZENTA_CACHE_SUPPORT_DISABLE;
extern const char *ATTR_NAME_CAPABILITY_MASK_ZENTA_PATH_SUPPORT;
extern const char *ATTR_VALUE_CAPABILITY_MASK_ZENTA_PATH_SUPPORT_ENABLE;
extern const char *ATTR_VALUE_CAPABILITY_MASK_ZENTA_PATH_SUPPORT_DISABLE;
extern const char *ATTR_NAME_CAPABILITY_MASK_SANITIZE_SUPPORT;
extern const char *ATTR_VALUE_CAPABILITY_MASK_SANITIZE_SUPPORT_ENABLE;
extern const char *ATTR_VALUE_CAPABILITY_MASK_SANITIZE_SUPPORT_DISABLE;
extern const char *ATTR_NAME_CAPABILITY_MASK_DIRECT_ACCESS_SANITIZE_SUPPORT;
extern const char *ATTR_VALUE_CAPABILITY_MASK_DIRECT_ACCESS_SANITIZE_SUPPORT_ENABLE;
extern const char *ATTR_VALUE_CAPABILITY_MASK_DIRECT_ACCESS_SANITIZE_SUPPORT_DISABLE;
extern const char *ATTR_NAME_CAPABILITY_MASK_DEVELOPMENT_MOCK_INTERFACE_SUPPORT;
extern const char *ATTR_VALUE_CAPABILITY_MASK_DEVELOPMENT_MOCK_INTERFACE_SUPPORT_ENABLE;
extern const char *ATTR_VALUE_CAPABILITY_MASK_DEVELOPMENT_MOCK_INTERFACE_SUPPORT_DISABLE;
extern const char *ATTR_NAME_CAPABILITY_MASK_SSD_ZENTA_PATH_DEFAULT;
extern const char *ATTR_VALUE_CAPABILITY_MASK_SSD_ZENTA_PATH_DEFAULT_ENABLE;
extern const char *ATTR_VALUE_CAPABILITY_MASK_SSD_ZENTA_PATH_DEFAULT_DISABLE;
} // namespace ModRoot
} // namespace StorageMod
} // namespace Interface

namespace Operations {

// The module root's write of the sixteen capability switches
// (globalcapabilitymask.h). The arguments are walked in the order they were
// set: an argument set with another action than ABSOLUTE_VALUE, or of a name
// that is no switch's, ends the walk with ATTR_VALUE_STATUS_FAILURE (and no
// argument name); switches changed by earlier arguments keep their new
// values. A known argument with a value that is neither its ENABLE nor its
// DISABLE text changes nothing and is no error. Runs in no pass; available on
// every device.
class WriteSetCapabilityMask : public Schema::VisitorModRoot,
                               public Core::DeviceOperation,
                               public Core::CapabilityPublisher {
public:
    WriteSetCapabilityMask();
    ~WriteSetCapabilityMask() override;

    using Core::DeviceOperation::visit;
    // The module root is not looked at.
    Core::OperationReturn visit(Schema::ModRoot &root) override;
    // One class per switch in table order, its ENABLE then its DISABLE
    // value, marked default as the table says and current as the switch
    // holds now.
    Common::shared_ptr<Core::Capability>
    pCapabilityImpl(Common::shared_ptr<Core::Device> device) override;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;
};

} // namespace Operations

#endif
