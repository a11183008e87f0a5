#include "productidnormalizer.h"

#include "interfaceidentifier.h"
#include "schemaarraycontroller.h"
#include "schemasep.h"
#include "synchronization.h"

namespace Interface {
namespace StorageMod {
namespace SEP {
const char *ATTR_VALUE_PRODUCT_ID_FAMILY_D = "Zenta DJ-Series ";
} // namespace SEP
namespace ArrayController {
INTERFACE_IDENTIFIER(ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_VTX_BRISKEL);
} // namespace ArrayController
} // namespace StorageMod
} // namespace Interface

const char *PRODUCT_ID_INTERNAL_EXPANDER = "IE Zenta SAS Exp";
const char *PRODUCT_ID_EXTERNAL_EXPANDER = "EE Zenta SAS Exp";
const char *PRODUCT_ID_FAMILY_A = "Zenta SS-4100   ";
const char *PRODUCT_ID_FAMILY_B = "Zenta SB-40     ";
const char *PRODUCT_ID_FAMILY_C = "Zenta DiskEncl C";
const char *PRODUCT_ID_FAMILY_D_LARGE_FORM = "Zenta DJ-12 LFF ";
const char *PRODUCT_ID_FAMILY_D_SMALL_FORM = "Zenta DJ-24 SFF ";
const char *PRODUCT_ID_FAMILY_E = "Zenta SAS Switch";

const char *PRODUCT_ID_BACKPLANE_8_SFF = "Zenta BP-8 SFF  ";
const char *PRODUCT_ID_BACKPLANE_4_LFF = "Zenta BP-4 LFF  ";
const char *PRODUCT_ID_BACKPLANE_24_SFF = "Zenta BP-24 SFF ";
const char *PRODUCT_ID_SHELF_SS_4200 = "Zenta SS-4200   ";
const char *PRODUCT_ID_SHELF_SS_4300 = "Zenta SS-4300   ";
const char *PRODUCT_ID_SHELF_SS_4400 = "Zenta SS-4400   ";
const char *PRODUCT_ID_BLADE_SB_50 = "Zenta SB-50     ";
const char *PRODUCT_ID_BLADE_SB_60 = "Zenta SB-60     ";
const char *PRODUCT_ID_BLADE_SB_70 = "Zenta SB-70     ";
const char *PRODUCT_ID_BLADE_SB_80 = "Zenta SB-80     ";
const char *PRODUCT_ID_ENCLOSURE_DE_3600 = "Zenta DE-3600   ";
const char *PRODUCT_ID_ENCLOSURE_DJ_36 = "Zenta DJ-36 SFF ";
const char *PRODUCT_ID_ENCLOSURE_DJ_48 = "Zenta DJ-48 SFF ";
const char *PRODUCT_ID_ENCLOSURE_DJ_60 = "Zenta DJ-60 LFF ";
const char *PRODUCT_ID_ENCLOSURE_DJ_72 = "Zenta DJ-72 LFF ";
const char *PRODUCT_ID_ENCLOSURE_DJ_84 = "Zenta DJ-84 SFF ";
const char *PRODUCT_ID_ENCLOSURE_DJ_96 = "Zenta DJ-96 SFF ";
const char *PRODUCT_ID_ENCLOSURE_DJ_108 = "Zenta DJ-108 LFF";
const char *PRODUCT_ID_MODULE_DM_10 = "Zenta DM-10     ";
const char *PRODUCT_ID_MODULE_DM_20 = "Zenta DM-20     ";
const char *PRODUCT_ID_MODULE_DM_30 = "Zenta DM-30     ";
const char *PRODUCT_ID_MODULE_DM_40 = "Zenta DM-40     ";
const char *PRODUCT_ID_MODULE_DM_50 = "Zenta DM-50     ";
const char *PRODUCT_ID_MODULE_DM_60 = "Zenta DM-60     ";
const char *PRODUCT_ID_MODULE_DM_70 = "Zenta DM-70     ";
const char *PRODUCT_ID_DRAWER_DX_90 = "Zenta DX-90     ";
const char *PRODUCT_ID_SES_EXPANDER_XR_12 = "Zenta XR-12G SES";
const char *PRODUCT_ID_DRAWER_DX_9 = "Zenta DX-9";

namespace {

// Serialises the normalisations (the enclosure flash threads may run several
// at once).
Common::Synchronization::ProcessMutex GPIDmutex;

const ProductIdRow ROWS[] = {
    {"Zenta IntExp 12G", &PRODUCT_ID_INTERNAL_EXPANDER},
    {"Zenta IntExp 24G", &PRODUCT_ID_INTERNAL_EXPANDER},
    {"Zenta ExtExp 12G", &PRODUCT_ID_EXTERNAL_EXPANDER},
    {"Zenta SS-4100.1 ", &PRODUCT_ID_FAMILY_A},
    {"Zenta SS-4100.2 ", &PRODUCT_ID_FAMILY_A},
    {"Zenta SS-4100.3 ", &PRODUCT_ID_FAMILY_A},
    {"Zenta SB-40 G1  ", &PRODUCT_ID_FAMILY_B},
    {"Zenta SB-40 G2  ", &PRODUCT_ID_FAMILY_B},
    {"Zenta SB-40c    ", &PRODUCT_ID_FAMILY_B},
    {"Zenta DE-2600   ", &PRODUCT_ID_FAMILY_C},
    {"Zenta DE-2700   ", &PRODUCT_ID_FAMILY_C},
    {"Zenta DE-2600 SF", &PRODUCT_ID_FAMILY_C},
    {"Zenta DE-2700 SF", &PRODUCT_ID_FAMILY_C},
    {"Zenta DE-2800 LF", &PRODUCT_ID_FAMILY_C},
    {"Zenta DJ-12 LFF ", &Interface::StorageMod::SEP::ATTR_VALUE_PRODUCT_ID_FAMILY_D},
    {"Zenta DJ-24 SFF ", &Interface::StorageMod::SEP::ATTR_VALUE_PRODUCT_ID_FAMILY_D},
    {"Zenta SASSW-6G  ", &PRODUCT_ID_FAMILY_E},
    {"Zenta SASSW-12G ", &PRODUCT_ID_FAMILY_E},
    {"Zenta SIM-6G    ", &PRODUCT_ID_FAMILY_E},
    {"Zenta SIM-12G   ", &PRODUCT_ID_FAMILY_E},
};

// The device itself or the nearest ancestor that carries a controller name;
// the root when none does.
Common::shared_ptr<Core::Device> controllerOf(Common::shared_ptr<Core::Device> device) {
    namespace AC = Interface::StorageMod::ArrayController;
    while (device->HasParent() && !device->hasAttribute(AC::ATTR_NAME_CONTROLLER_NAME))
        device = device->GetParent();
    return device;
}

} // namespace

const ProductIdRow *productIdRows() { return ROWS; }
size_t productIdRowCount() { return sizeof(ROWS) / sizeof(ROWS[0]); }

std::string normalizeProductId(Common::shared_ptr<Core::Device> device) {
    namespace AC = Interface::StorageMod::ArrayController;
    Common::Synchronization::ScopedMutexLock<Common::Synchronization::ProcessMutex> lock(GPIDmutex);
    if (device.isNull() || !device->hasAttribute(Interface::StorageMod::SEP::ATTR_NAME_PRODUCT_ID))
        return std::string();
    const std::string productId =
        device->getAttributeAsString(Interface::StorageMod::SEP::ATTR_NAME_PRODUCT_ID);
    const std::string prefix = productId.substr(0, 3);
    if (prefix == "IE " || prefix == "EE ") {
        if (controllerOf(device)->hasAttributeValue(
                AC::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY,
                AC::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_VTX_BRISKEL))
            return prefix == "IE " ? PRODUCT_ID_INTERNAL_EXPANDER : PRODUCT_ID_EXTERNAL_EXPANDER;
        return productId;
    }
    for (const ProductIdRow &row : ROWS)
        if (productId == row.raw)
            return *row.canonical;
    return productId;
}
