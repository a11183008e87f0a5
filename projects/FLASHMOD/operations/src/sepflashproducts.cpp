#include "sepflashproducts.h"

#include "discoverarraycontroller.h"
#include "flashcontrollerattributes.h"
#include "globalcapabilitymask.h"
#include "interfaceflashmod.h"
#include "interfacekoralmod.h"
#include "productidnormalizer.h"
#include "schemaarraycontroller.h"
#include "schemasep.h"
#include "sharedfilters.h"
#include "stringtofloat.h"

#include <cmath>

const FlashProductInfo DEFAULT_FLASH_PRODUCT_INFO = {0xEF, 4096, 20, 0, 255};

const char *PRODUCT_ID_GENERIC_SEP = "GENERIC SEP     ";

namespace SEPFlashProducts {

namespace {

namespace AC = Interface::StorageMod::ArrayController;

const float ANY = 0.0f;

// The controller models of the identification tables that the gates name.
const char *const MODEL_A = "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E1";
const char *const MODEL_B = "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E2";
const char *const MODEL_C = "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E3";
const char *const MODEL_D = "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E4";
const char *const MODEL_E = "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E5";
const char *const MODEL_F = "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E6";
const char *const MODEL_G = "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E7";
const char *const MODEL_H = "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E8";
const char *const MODEL_I = "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E9";
const char *const MODEL_J = "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E10";
const char *const MODEL_K = "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E11";
const char *const MODEL_L = "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E12";
const char *const MODEL_M = "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_M1";

ControllerGateRow model(const char *name, float minimum) { return {name, "", minimum, false}; }
ControllerGateRow family(const char *name, float minimum) { return {"", name, minimum, false}; }
ControllerGateRow anyVersion(const char *name) { return {"", name, ANY, true}; }

const char *const WENDIRAX = "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_WENDIRAX";
const char *const GRELLOW = "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_GRELLOW";
const char *const VTX_BRISKEL = "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_VTX_BRISKEL";
const char *const KARBISTO = "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KARBISTO";
const char *const PASKIVO = "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_PASKIVO";
const char *const TULVANE = "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_TULVANE";
const char *const JOSKAR = "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_JOSKAR";
const char *const OEM1 = "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_OEM1";
const char *const SEVRANTH = "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_SEVRANTH";

ProductRow row(const char *id, FlashProductInfo info, float minimum, unsigned sets) {
    return {id, info, true, minimum, sets};
}

// The records the rows share.
const FlashProductInfo MODE_7 = {0x07, 0, 0, 0, 1};
const FlashProductInfo MODE_E_UNORDERED = {0x0E, 4096, 0, 0, 1};
const FlashProductInfo MODE_E_SMALL = {0x0E, 256, 0, 0, 255};
const FlashProductInfo MODE_E = {0x0E, 4096, 0, 0, 255};
const FlashProductInfo MODE_EF = {0xEF, 0, 135000, 0, 255};
const FlashProductInfo MODE_EF_ACCEPTING = {0xEF, 0, 135000, 1, 255};
const FlashProductInfo MODE_EF_ACCEPTING_UNORDERED = {0xEF, 0, 135000, 1, 1};
const FlashProductInfo MODE_EF_ACCEPTING_LONG_WAIT = {0xEF, 0, 255000, 1, 1};
const FlashProductInfo MODE_EF_LONGEST_WAIT = {0xEF, 0, 375000, 0, 255};

Data makeBuiltIn() {
    namespace SEP = Interface::StorageMod::SEP;
    const unsigned RESET = RESET_CAPABLE, ORDERED = DEVICE_NUMBER_ORDERED;
    const unsigned BINARY = BINARY_IMAGE;
    Data d;
    d.products = {
        row(PRODUCT_ID_EXTERNAL_EXPANDER, MODE_7, 1.0f, 0),
        row(PRODUCT_ID_BACKPLANE_8_SFF, MODE_E_UNORDERED, 0.02f, 0),
        row(PRODUCT_ID_BACKPLANE_4_LFF, MODE_E_SMALL, 0.02f, 0),
        row(PRODUCT_ID_INTERNAL_EXPANDER, MODE_E, 0.02f, ORDERED),
        row(PRODUCT_ID_BACKPLANE_24_SFF, MODE_E, 0.02f, ORDERED),
        row(PRODUCT_ID_FAMILY_E, MODE_EF, 0.02f, ORDERED),
        row(PRODUCT_ID_FAMILY_A, MODE_EF, 0.02f, RESET | BINARY),
        row(PRODUCT_ID_SHELF_SS_4200, MODE_EF, 0.02f, RESET | BINARY),
        row(PRODUCT_ID_SHELF_SS_4300, MODE_EF, 0.02f, RESET | BINARY),
        row(PRODUCT_ID_SHELF_SS_4400, MODE_EF, 0.01f, RESET | BINARY),
        row(PRODUCT_ID_FAMILY_B, MODE_EF_ACCEPTING_UNORDERED, 0.02f, PRODUCT_MATCHED),
        row(PRODUCT_ID_BLADE_SB_50, MODE_EF_ACCEPTING_UNORDERED, 0.02f, 0),
        row(PRODUCT_ID_BLADE_SB_60, MODE_EF_ACCEPTING_UNORDERED, 0.02f, 0),
        row(PRODUCT_ID_BLADE_SB_70, MODE_EF_ACCEPTING_LONG_WAIT, 0.02f, BINARY),
        row(PRODUCT_ID_BLADE_SB_80, MODE_EF_ACCEPTING_UNORDERED, 1.2f, BINARY),
        row(PRODUCT_ID_FAMILY_C, MODE_EF, 1.2f, SHIFTED_ADDRESS),
        row(PRODUCT_ID_ENCLOSURE_DE_3600, MODE_EF, 1.2f, BINARY),
        row(SEP::ATTR_VALUE_PRODUCT_ID_FAMILY_D, MODE_EF_ACCEPTING, 0.02f,
            PRODUCT_MATCHED | BINARY),
        row(PRODUCT_ID_ENCLOSURE_DJ_36, MODE_EF_ACCEPTING, 0.02f, BINARY),
        row(PRODUCT_ID_ENCLOSURE_DJ_48, MODE_EF_ACCEPTING, 0.02f, BINARY),
        row(PRODUCT_ID_ENCLOSURE_DJ_60, MODE_EF_ACCEPTING, 0.02f, BINARY),
        row(PRODUCT_ID_ENCLOSURE_DJ_72, MODE_EF_ACCEPTING, 0.02f, BINARY),
        row(PRODUCT_ID_ENCLOSURE_DJ_84, MODE_EF_ACCEPTING, 0.02f, BINARY),
        row(PRODUCT_ID_ENCLOSURE_DJ_96, MODE_EF_ACCEPTING, 0.02f, BINARY),
        row(PRODUCT_ID_ENCLOSURE_DJ_108, MODE_EF_ACCEPTING, 0.01f, BINARY),
        row(PRODUCT_ID_MODULE_DM_10, MODE_EF, 0.02f, BINARY),
        row(PRODUCT_ID_MODULE_DM_20, MODE_EF, 0.02f, BINARY),
        row(PRODUCT_ID_MODULE_DM_30, MODE_EF, 0.02f, BINARY),
        row(PRODUCT_ID_MODULE_DM_40, MODE_EF, 0.01f, BINARY),
        row(PRODUCT_ID_MODULE_DM_50, MODE_EF, 0.01f, BINARY),
        row(PRODUCT_ID_MODULE_DM_60, MODE_EF, 0.01f, BINARY),
        row(PRODUCT_ID_MODULE_DM_70, MODE_EF, 0.0f, BINARY),
        row(PRODUCT_ID_DRAWER_DX_90, MODE_EF_LONGEST_WAIT, 0.02f, BINARY),
        {PRODUCT_ID_GENERIC_SEP, MODE_EF, false, 0.0f, BINARY},
    };
    d.flashGate = {model(MODEL_A, 1.72f),  family(WENDIRAX, 1.94f),    family(GRELLOW, 1.54f),
                   model(MODEL_B, 2.49f),  family(VTX_BRISKEL, 1.54f), family(KARBISTO, 0.02f),
                   family(PASKIVO, 0.01f), anyVersion(TULVANE),        anyVersion(JOSKAR),
                   anyVersion(OEM1),       anyVersion(SEVRANTH)};
    d.resetGate = {model(MODEL_C, 1.94f),  model(MODEL_A, 1.72f),      model(MODEL_D, 1.94f),
                   model(MODEL_E, 1.94f),  model(MODEL_F, 1.94f),      model(MODEL_G, 1.94f),
                   model(MODEL_H, 1.54f),  model(MODEL_I, 1.54f),      model(MODEL_J, 1.54f),
                   model(MODEL_K, 1.54f),  model(MODEL_B, 2.49f),      model(MODEL_L, 1.54f),
                   model(MODEL_M, 1.54f),  family(VTX_BRISKEL, 1.54f), family(KARBISTO, 0.02f),
                   family(PASKIVO, 0.01f), anyVersion(TULVANE),        anyVersion(JOSKAR),
                   anyVersion(OEM1),       anyVersion(SEVRANTH)};
    return d;
}

const Data *g_installed = nullptr;

const ProductRow *findRow(const std::string &productId) {
    for (const ProductRow &one : data().products)
        if (one.productId == productId)
            return &one;
    return nullptr;
}

bool isFlashError(const Core::AttributeSource &source) {
    return source.hasAttributeValue(
        Interface::KORALMod::OperationReturn::ATTR_NAME_STATUS,
        Interface::FlashMod::OperationReturn::ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR);
}

} // namespace

const Data &builtInData() {
    static const Data built = makeBuiltIn();
    return built;
}

const Data *setData(const Data *installed) {
    const Data *before = g_installed;
    g_installed = installed;
    return before;
}

const Data &data() { return g_installed != nullptr ? *g_installed : builtInData(); }

std::string flashProductId(const Common::shared_ptr<Core::Device> &sep) {
    const std::string id = normalizeProductId(sep);
    if (findRow(id) == nullptr &&
        Interface::StorageMod::GlobalCapabilityMaskClass::m_EnableAnySEPFlash)
        return PRODUCT_ID_GENERIC_SEP;
    return id;
}

bool isFlashableProduct(const Common::shared_ptr<Core::Device> &sep) {
    return findRow(flashProductId(sep)) != nullptr;
}

bool isFirmwareAtMinimum(const Common::shared_ptr<Core::Device> &sep) {
    const ProductRow *found = findRow(flashProductId(sep));
    if (found == nullptr || !found->hasMinimum)
        return true;
    namespace SEP = Interface::StorageMod::SEP;
    const float current =
        sep->hasAttribute(SEP::ATTR_NAME_FIRMWARE_REVISION)
            ? stringToFloat(sep->getAttributeAsString(SEP::ATTR_NAME_FIRMWARE_REVISION))
            : 0.0f;
    const float minimum = found->minimumRevision;
    if (minimum == 0.0f || std::isnan(current))
        return true;
    return minimum <= current;
}

void getFlashProductInfo(const Common::shared_ptr<Core::Device> &sep, FlashProductInfo &info) {
    const ProductRow *found = findRow(flashProductId(sep));
    if (found != nullptr)
        info = found->info;
}

bool isModeEFSep(const Common::shared_ptr<Core::Device> &sep) {
    if (!isFlashableProduct(sep) || !isFirmwareAtMinimum(sep))
        return false;
    FlashProductInfo info = DEFAULT_FLASH_PRODUCT_INFO;
    getFlashProductInfo(sep, info);
    return info.m_flashMode == 0xEF;
}

bool isResetAccepted(const FlashProductInfo &info, const Core::OperationReturn &result) {
    if (info.m_flashMode != 0xEF)
        return false;
    if (result.isSuccess())
        return true;
    if (info.m_acceptFlashError == 0)
        return false;
    const char *listName = Interface::KORALMod::OperationReturn::ATTR_NAME_OPERATION_RETURN_LIST;
    if (result.hasAttribute(listName)) {
        const Core::AttributeValue value = result.getAttribute(listName);
        const Core::OperationReturnList *list = value.get<Core::OperationReturnList>();
        if (list == nullptr)
            return true;
        for (Core::OperationReturnList::const_iterator it = list->begin(); it != list->end(); ++it)
            if (!isFlashError(*it))
                return false;
        return true;
    }
    return isFlashError(result);
}

bool inProductSet(const std::string &productId, ProductSet set) {
    const ProductRow *found = findRow(productId);
    return found != nullptr && (found->sets & unsigned(set)) != 0;
}

bool passesControllerGate(const std::vector<ControllerGateRow> &gate,
                          const Core::Device &arrayController) {
    float version = 0.0f;
    std::string name;
    if (arrayController.hasAttribute(AC::ATTR_NAME_FIRMWARE_VERSION)) {
        version =
            stringToFloat(arrayController.getAttributeAsString(AC::ATTR_NAME_FIRMWARE_VERSION));
        name = arrayController.getAttributeAsString(AC::ATTR_NAME_CONTROLLER_NAME);
    }
    const std::string familyText =
        arrayController.getAttributeAsString(AC::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY);
    for (const ControllerGateRow &one : gate) {
        const bool matches = (!one.model.empty() && one.model == name) ||
                             (!one.family.empty() && one.family == familyText);
        // A version that is not a number meets no minimum.
        if (matches && (one.anyVersion || version >= one.minimum))
            return true;
    }
    return false;
}

void applyControllerGate(const std::vector<ControllerGateRow> &gate,
                         const Common::shared_ptr<Core::Device> &arrayController,
                         Core::FilterReturn &verdict) {
    if (arrayController.isNull() || !passesControllerGate(gate, *arrayController))
        publishUnavailableReason(
            verdict, FlashControllerAttributes::
                         ATTR_VALUE_UNAVAILABLE_REASON_REQUIRE_CONTROLLER_FIRMWARE_UPGRADE);
}

} // namespace SEPFlashProducts
