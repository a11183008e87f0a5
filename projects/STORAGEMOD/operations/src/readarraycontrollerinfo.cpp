#include "readarraycontrollerinfo.h"

#include "controllerstructures.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "map.h"
#include "schemasensefeature.h"
#include "stringutils.h"

#include "boundedreader.h"

namespace Interface {
namespace StorageMod {
namespace ArrayController {
INTERFACE_IDENTIFIER(ATTR_NAME_CONTROLLER_VENDOR_ID);
INTERFACE_IDENTIFIER(ATTR_NAME_FAMILY_ID);
INTERFACE_IDENTIFIER(ATTR_NAME_CONTROLLER_PRODUCT_ID);
INTERFACE_IDENTIFIER(ATTR_VALUE_CONTROLLER_NAME_GENERIC);
} // namespace ArrayController
} // namespace StorageMod
} // namespace Interface

namespace {

namespace Ids = Interface::StorageMod::ArrayController;
namespace IC = ControllerStructures::IdentifyController;

const uint32_t EVEN_MORE_SENSE_FEATURE_PAGES = 1u << 31;

const char *const INFO_DEFAULT_MARKETING_NAME = "Zenta Array";

struct MarketingNameRow {
    const char *controllerName;
    const char *marketingName;
};

// Marketing texts by controller name. The generic JOSKAR controller has no
// text of its own: callers fall back to what else they know.
const MarketingNameRow MARKETING_NAME_ROWS[] = {
    {"ATTR_VALUE_CONTROLLER_NAME_GENERIC", "Zenta RAID/HBA Controller"},
    {"ATTR_VALUE_CONTROLLER_NAME_GENERIC_JOSKAR", ""},
    {"ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E1", "Zenta Karbisto E110"},
    {"ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E2", "Zenta Karbisto E120"},
    {"ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E3", "Zenta Karbisto E130"},
    {"ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E4", "Zenta Karbisto E140"},
    {"ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E5", "Zenta Karbisto E150"},
    {"ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E6", "Zenta Karbisto E160"},
    {"ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E7", "Zenta Karbisto E170"},
    {"ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E8", "Zenta Karbisto E180"},
    {"ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E9", "Zenta Karbisto E190"},
    {"ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E10", "Zenta Karbisto E1100"},
    {"ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E11", "Zenta Karbisto E1110"},
    {"ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E12", "Zenta Karbisto E1120"},
    {"ATTR_VALUE_CONTROLLER_NAME_KARBISTO_M1", "Zenta Karbisto M210"},
    {"ATTR_VALUE_CONTROLLER_NAME_KARBISTO_M2", "Zenta Karbisto M220"},
    {"ATTR_VALUE_CONTROLLER_NAME_KARBISTO_M3", "Zenta Karbisto M230"},
    {"ATTR_VALUE_CONTROLLER_NAME_KARBISTO_M4", "Zenta Karbisto M240"},
    {"ATTR_VALUE_CONTROLLER_NAME_KARBISTO_M5", "Zenta Karbisto M250"},
    {"ATTR_VALUE_CONTROLLER_NAME_KARBISTO_M6", "Zenta Karbisto M260"},
    {"ATTR_VALUE_CONTROLLER_NAME_KARBISTO_M7", "Zenta Karbisto M270"},
    {"ATTR_VALUE_CONTROLLER_NAME_KARBISTO_M8", "Zenta Karbisto M280"},
    {"ATTR_VALUE_CONTROLLER_NAME_KARBISTO_M9", "Zenta Karbisto M290"},
    {"ATTR_VALUE_CONTROLLER_NAME_KARBISTO_M10", "Zenta Karbisto M2100"},
    {"ATTR_VALUE_CONTROLLER_NAME_KARBISTO_M11", "Zenta Karbisto M2110"},
    {"ATTR_VALUE_CONTROLLER_NAME_KARBISTO_M12", "Zenta Karbisto M2120"},
    {"ATTR_VALUE_CONTROLLER_NAME_BELTAK_B1", "Zenta Beltak B310"},
    {"ATTR_VALUE_CONTROLLER_NAME_BELTAK_B2", "Zenta Beltak B320"},
    {"ATTR_VALUE_CONTROLLER_NAME_BELTAK_B3", "Zenta Beltak B330"},
    {"ATTR_VALUE_CONTROLLER_NAME_BELTAK_B4", "Zenta Beltak B340"},
    {"ATTR_VALUE_CONTROLLER_NAME_BELTAK_B5", "Zenta Beltak B350"},
    {"ATTR_VALUE_CONTROLLER_NAME_BELTAK_B6", "Zenta Beltak B360"},
    {"ATTR_VALUE_CONTROLLER_NAME_BELTAK_B7", "Zenta Beltak B370"},
    {"ATTR_VALUE_CONTROLLER_NAME_BELTAK_B8", "Zenta Beltak B380"},
    {"ATTR_VALUE_CONTROLLER_NAME_BELTAK_B9", "Zenta Beltak B390"},
    {"ATTR_VALUE_CONTROLLER_NAME_BELTAK_B10", "Zenta Beltak B3100"},
    {"ATTR_VALUE_CONTROLLER_NAME_BELTAK_B11", "Zenta Beltak B3110"},
    {"ATTR_VALUE_CONTROLLER_NAME_BELTAK_B12", "Zenta Beltak B3120"},
    {"ATTR_VALUE_CONTROLLER_NAME_BELTAK_B13", "Zenta Beltak B3130"},
    {"ATTR_VALUE_CONTROLLER_NAME_BELTAK_B14", "Zenta Beltak B3140"},
    {"ATTR_VALUE_CONTROLLER_NAME_JOSKAR_J1", "Zenta Joskar J410"},
    {"ATTR_VALUE_CONTROLLER_NAME_JOSKAR_J2", "Zenta Joskar J420"},
    {"ATTR_VALUE_CONTROLLER_NAME_JOSKAR_J3", "Zenta Joskar J430"},
    {"ATTR_VALUE_CONTROLLER_NAME_JOSKAR_J4", "Zenta Joskar J440"},
    {"ATTR_VALUE_CONTROLLER_NAME_JOSKAR_J5", "Zenta Joskar J450"},
    {"ATTR_VALUE_CONTROLLER_NAME_JOSKAR_J6", "Zenta Joskar J460"},
    {"ATTR_VALUE_CONTROLLER_NAME_JOSKAR_J7", "Zenta Joskar J470"},
    {"ATTR_VALUE_CONTROLLER_NAME_JOSKAR_J8", "Zenta Joskar J480"},
    {"ATTR_VALUE_CONTROLLER_NAME_JOSKAR_J9", "Zenta Joskar J490"},
    {"ATTR_VALUE_CONTROLLER_NAME_JOSKAR_J10", "Zenta Joskar J4100"},
    {"ATTR_VALUE_CONTROLLER_NAME_JOSKAR_J11", "Zenta Joskar J4110"},
    {"ATTR_VALUE_CONTROLLER_NAME_JOSKAR_J12", "Zenta Joskar J4120"},
    {"ATTR_VALUE_CONTROLLER_NAME_JOSKAR_J13", "Zenta Joskar J4130"},
    {"ATTR_VALUE_CONTROLLER_NAME_JOSKAR_J14", "Zenta Joskar J4140"},
    {"ATTR_VALUE_CONTROLLER_NAME_VTX_BRISKEL_V1", "Zenta Briskel V510"},
    {"ATTR_VALUE_CONTROLLER_NAME_VTX_BRISKEL_V2", "Zenta Briskel V520"},
    {"ATTR_VALUE_CONTROLLER_NAME_VTX_BRISKEL_V3", "Zenta Briskel V530"},
    {"ATTR_VALUE_CONTROLLER_NAME_VTX_BRISKEL_V4", "Zenta Briskel V540"},
    {"ATTR_VALUE_CONTROLLER_NAME_VTX_BRISKEL_V5", "Zenta Briskel V550"},
    {"ATTR_VALUE_CONTROLLER_NAME_VTX_BRISKEL_V6", "Zenta Briskel V560"},
    {"ATTR_VALUE_CONTROLLER_NAME_VTX_BRISKEL_V7", "Zenta Briskel V570"},
    {"ATTR_VALUE_CONTROLLER_NAME_VTX_BRISKEL_V8", "Zenta Briskel V580"},
    {"ATTR_VALUE_CONTROLLER_NAME_VTX_BRISKEL_V9", "Zenta Briskel V590"},
    {"ATTR_VALUE_CONTROLLER_NAME_VTX_BRISKEL_V10", "Zenta Briskel V5100"},
    {"ATTR_VALUE_CONTROLLER_NAME_VTX_BRISKEL_V11", "Zenta Briskel V5110"},
    {"ATTR_VALUE_CONTROLLER_NAME_VTX_BRISKEL_V12", "Zenta Briskel V5120"},
    {"ATTR_VALUE_CONTROLLER_NAME_VTX_BRISKEL_V13", "Zenta Briskel V5130"},
    {"ATTR_VALUE_CONTROLLER_NAME_VTX_BRISKEL_V14", "Zenta Briskel V5140"},
    {"ATTR_VALUE_CONTROLLER_NAME_ORVAN_O1", "Zenta Orvan O610"},
    {"ATTR_VALUE_CONTROLLER_NAME_ORVAN_O2", "Zenta Orvan O620"},
    {"ATTR_VALUE_CONTROLLER_NAME_ORVAN_O3", "Zenta Orvan O630"},
    {"ATTR_VALUE_CONTROLLER_NAME_ORVAN_O4", "Zenta Orvan O640"},
    {"ATTR_VALUE_CONTROLLER_NAME_ORVAN_O5", "Zenta Orvan O650"},
    {"ATTR_VALUE_CONTROLLER_NAME_ORVAN_O6", "Zenta Orvan O660"},
    {"ATTR_VALUE_CONTROLLER_NAME_ORVAN_O7", "Zenta Orvan O670"},
    {"ATTR_VALUE_CONTROLLER_NAME_ORVAN_O8", "Zenta Orvan O680"},
    {"ATTR_VALUE_CONTROLLER_NAME_ORVAN_O9", "Zenta Orvan O690"},
    {"ATTR_VALUE_CONTROLLER_NAME_ORVAN_O10", "Zenta Orvan O6100"},
    {"ATTR_VALUE_CONTROLLER_NAME_ORVAN_O11", "Zenta Orvan O6110"},
    {"ATTR_VALUE_CONTROLLER_NAME_ORVAN_O12", "Zenta Orvan O6120"},
    {"ATTR_VALUE_CONTROLLER_NAME_ORVAN_O13", "Zenta Orvan O6130"},
    {"ATTR_VALUE_CONTROLLER_NAME_ORVAN_O14", "Zenta Orvan O6140"},
    {"ATTR_VALUE_CONTROLLER_NAME_ORVAN_O15", "Zenta Orvan O6150"},
    {"ATTR_VALUE_CONTROLLER_NAME_ORVAN_O16", "Zenta Orvan O6160"},
};

// Filled on first use by lookupMarketingName, the only reader.
Common::map<std::string, std::string, Common::less<std::string>> controllerMarketingNames;

} // namespace

bool identifyControllerCoversOffset268(const unsigned char *identify, size_t size) {
    return identifyCoversOffset(identify, size, IC::EVEN_MORE_CONTROLLER_FLAGS);
}

bool supportsSenseFeaturePages(const unsigned char *identify, size_t size) {
    uint32_t flags = 0;
    return identifyControllerCoversOffset268(identify, size) &&
           Common::BoundedReader(identify, size)
               .littleEndian32(IC::EVEN_MORE_CONTROLLER_FLAGS, flags) &&
           (flags & EVEN_MORE_SENSE_FEATURE_PAGES) != 0;
}

namespace Operations {

ReadArrayControllerInfo::ReadArrayControllerInfo()
    : PlaceholderOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION | FLAG_BOTTOM_UP) {}

ReadArrayControllerInfo::~ReadArrayControllerInfo() {}

std::string ReadArrayControllerInfo::name() { return Ids::OPERATION_READ_ARRAY_CONTROLLER_INFO; }

int ReadArrayControllerInfo::type() { return TYPE_READ; }

std::string ReadArrayControllerInfo::lookupMarketingName(Core::Device *device) {
    if (controllerMarketingNames.empty())
        for (const MarketingNameRow &row : MARKETING_NAME_ROWS)
            controllerMarketingNames[row.controllerName] = row.marketingName;

    std::string text = INFO_DEFAULT_MARKETING_NAME;
    if (device == nullptr || !device->hasAttribute(Ids::ATTR_NAME_CONTROLLER_NAME))
        return Common::trim(text);
    auto row =
        controllerMarketingNames.find(device->getAttributeAsString(Ids::ATTR_NAME_CONTROLLER_NAME));
    if (row != controllerMarketingNames.end())
        return Common::trim(row->second);
    if (!device->hasAttribute(Ids::ATTR_NAME_CONTROLLER_VENDOR_ID))
        return Common::trim(text);

    const std::string product =
        Common::trim(device->getAttributeAsString(Ids::ATTR_NAME_CONTROLLER_PRODUCT_ID));
    const std::string family = Common::trim(device->getAttributeAsString(Ids::ATTR_NAME_FAMILY_ID));
    text = Common::trim(device->getAttributeAsString(Ids::ATTR_NAME_CONTROLLER_VENDOR_ID));
    if (!family.empty())
        text += " " + family;
    if (!product.empty())
        text += " " + product;
    return Common::trim(text);
}

} // namespace Operations
