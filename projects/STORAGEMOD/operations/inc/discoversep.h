#ifndef VARDEX_STORAGEMOD_DISCOVERSEP_H
#define VARDEX_STORAGEMOD_DISCOVERSEP_H

#include "storageidentifiers.h"

#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemaarraycontroller.h"
#include "schemasep.h"
#include "schemastorageenclosure.h"
#include "schemavisitors.h"
#include "sharedptr.h"
#include "storageoperationnames.h"
#include "transport.h"

#include <cstdint>
#include <string>

namespace Interface {
namespace StorageMod {
namespace SEP {
// What the enclosure processor discovery publishes on the processors.
extern const char *ATTR_NAME_VENDOR_ID;
extern const char *ATTR_VALUE_PORT_UNKNOWN;
extern const char *ATTR_NAME_ACTIVE_PATH_PORT;
extern const char *ATTR_NAME_ACTIVE_PATH_BOX;
extern const char *ATTR_NAME_MARKETING_NAME;

// Firmware versions of the enclosure's sub-components, each "(1) v1, (2) v2"
// in the order the processor lists them. From the vendor version buffer:
extern const char *ATTR_NAME_SEP_VERSION;
extern const char *ATTR_NAME_BPM_VERSION;
extern const char *ATTR_NAME_FCM_VERSION;
extern const char *ATTR_NAME_HMM_VERSION;
extern const char *ATTR_NAME_7_SEGMENT_LED_DISPLAY_VERSION;
extern const char *ATTR_NAME_ISMIC_VERSION;
extern const char *ATTR_NAME_POWER_SUPPLY_VERSION;
// From the element descriptor page, by position:
extern const char *ATTR_NAME_DRIVE_BAY_VERSION;
extern const char *ATTR_NAME_DRIVE_BAY_CONNECTOR_VERSION;
extern const char *ATTR_NAME_ENCLOSURE_VERSION;
extern const char *ATTR_NAME_FAN_MODULE_1_VERSION;
extern const char *ATTR_NAME_FAN_MODULE_2_VERSION;
extern const char *ATTR_NAME_PORT_A_ENCLOSURE_LINK_MODULE_VERSION;
extern const char *ATTR_NAME_PORT_A1_SAS_EXTERNAL_CONNECTOR_VERSION;
extern const char *ATTR_NAME_PORT_A2_SAS_EXTERNAL_CONNECTOR_VERSION;
extern const char *ATTR_NAME_PORT_A_SAS_EXPANDER_VERSION;
extern const char *ATTR_NAME_PORT_A_ALPHANUMERIC_DISPLAY_VERSION;
extern const char *ATTR_NAME_PORT_A_TEMPERATURE_SENSOR_VERSION;
extern const char *ATTR_NAME_PORT_B_ENCLOSURE_LINK_MODULE_VERSION;
extern const char *ATTR_NAME_PORT_B1_SAS_EXTERNAL_CONNECTOR_VERSION;
extern const char *ATTR_NAME_PORT_B2_SAS_EXTERNAL_CONNECTOR_VERSION;
extern const char *ATTR_NAME_PORT_B_SAS_EXPANDER_VERSION;
extern const char *ATTR_NAME_PORT_B_ALPHANUMERIC_DISPLAY_VERSION;
extern const char *ATTR_NAME_PORT_B_TEMPERATURE_SENSOR_VERSION;
extern const char *ATTR_NAME_MIDPLANE_LOGIC_VERSION;
extern const char *ATTR_NAME_LED_CONTROL_PSOC_VERSION;
extern const char *ATTR_NAME_MIDPLANE_TEMPERATURE_SENSOR_VERSION;
extern const char *ATTR_NAME_POWER_CONVERTER_BOX_VERSION;
} // namespace SEP
} // namespace StorageMod
} // namespace Interface

namespace Operations {

// Gives array controllers and storage enclosures their enclosure processors:
// under a controller the processors in no box, under an enclosure those its
// box lists (or, when the box lists none that the system shows, those whose
// box index is the enclosure's). Each processor is identified through the
// controller and then given its sub-component versions and marketing name.
// Below a host bus adapter the enclosure's own processor is attached with
// its versions only.
class DiscoverSEP : public Schema::VisitorArrayController,
                    public Schema::VisitorStorageEnclosure,
                    public Core::DeviceOperation {
public:
    DiscoverSEP();
    ~DiscoverSEP() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::ArrayController &controller) override;
    Core::OperationReturn visit(Schema::StorageEnclosure &enclosure) override;
    std::string name() override;
    int type() override;
    // Unavailable during online firmware activation of the controller, on an
    // enclosure below a controller without a box index, and on other types.
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;

    // The marketing name of the processor's product id (exact text), "SEP"
    // for an id not in the table or no id.
    static void publishMarketingName(Schema::SEP &sep);
    // The sub-component versions, read from the processor itself for the
    // families that report them; every failure publishes nothing more.
    static void publishSubcomponentVersions(Common::shared_ptr<Core::Device> sep);

    // The sub-component versions come from the vendor version buffer for
    // the canonical ids of families A, B and D, and from the enclosure
    // services pages for family C (productidnormalizer.h).

private:
    static Core::OperationReturn discoverSEPs(Core::Device &parent, BMICDevice &bmic,
                                              ConcreteSCSIDevice &scsi, uint8_t &boxIndex,
                                              uint8_t listedCount, const uint16_t *listed);
    static Core::OperationReturn addSEP(Core::Device &parent,
                                        const Common::shared_ptr<Core::Device> &owner,
                                        BMICDevice &bmic, Schema::SEP *sep, uint8_t &boxIndex,
                                        bool checkBox);
};

} // namespace Operations

#endif
