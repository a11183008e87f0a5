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

Data makeBuiltIn() {
    Data d;
    d.products = {
        row(PRODUCT_ID_INTERNAL_EXPANDER, {0x0E, 4096, 0, 0, 255}, 0.02f, DEVICE_NUMBER_ORDERED),
        row(PRODUCT_ID_EXTERNAL_EXPANDER, {0x07, 0, 0, 0, 1}, 1.0f, 0),
        row(PRODUCT_ID_FAMILY_A, {0xEF, 0, 135000, 0, 255}, 0.02f, RESET_CAPABLE | BINARY_IMAGE),
        row(PRODUCT_ID_FAMILY_B, {0xEF, 0, 135000, 1, 1}, 0.02f, PRODUCT_MATCHED),
        row(PRODUCT_ID_FAMILY_C, {0xEF, 0, 135000, 0, 255}, 1.2f, SHIFTED_ADDRESS),
        row(Interface::StorageMod::SEP::ATTR_VALUE_PRODUCT_ID_FAMILY_D, {0xEF, 0, 135000, 1, 255},
            0.02f, PRODUCT_MATCHED | BINARY_IMAGE),
        row(PRODUCT_ID_FAMILY_E, {0xEF, 0, 135000, 0, 255}, 0.02f, DEVICE_NUMBER_ORDERED),
        {PRODUCT_ID_GENERIC_SEP, {0xEF, 0, 135000, 0, 255}, false, 0.0f, BINARY_IMAGE},
    };
    d.flashGate = {model(MODEL_A, 1.72f),  family(WENDIRAX, 1.94f),    family(GRELLOW, 1.54f),
                   model(MODEL_B, 2.49f),  family(VTX_BRISKEL, 1.54f), family(KARBISTO, 0.02f),
                   family(PASKIVO, 0.01f), anyVersion(TULVANE),        anyVersion(JOSKAR),
                   anyVersion(OEM1),       anyVersion(SEVRANTH)};
    d.resetGate = {model(MODEL_C, 1.94f),   model(MODEL_A, 1.72f),  model(MODEL_D, 1.94f),
                   model(MODEL_E, 1.94f),   model(MODEL_B, 2.49f),  family(VTX_BRISKEL, 1.54f),
                   family(KARBISTO, 0.02f), family(PASKIVO, 0.01f), anyVersion(TULVANE),
                   anyVersion(JOSKAR),      anyVersion(OEM1),       anyVersion(SEVRANTH)};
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
