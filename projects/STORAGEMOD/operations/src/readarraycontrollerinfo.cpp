// The controller information read: its frame, its main step and the
// controller marketing name.
#include "readarraycontrollerinfo.h"

#include "cachelogcmds.h"
#include "controlleridentification.h"
#include "controllerinfocmds.h"
#include "controllerinforeads.h"
#include "discoverarray.h"
#include "executecommand.h"
#include "filter.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "map.h"
#include "productidnormalizer.h"
#include "stringutils.h"

namespace Interface {
namespace StorageMod {
namespace ArrayController {
INTERFACE_IDENTIFIER(ATTR_NAME_CONTROLLER_VENDOR_ID);
INTERFACE_IDENTIFIER(ATTR_NAME_FAMILY_ID);
INTERFACE_IDENTIFIER(ATTR_NAME_CONTROLLER_PRODUCT_ID);
INTERFACE_IDENTIFIER(ATTR_VALUE_CONTROLLER_NAME_GENERIC);
INTERFACE_IDENTIFIER(ATTR_NAME_CACHE_OPERATIONS_SUPPORTED);
} // namespace ArrayController
} // namespace StorageMod
} // namespace Interface

using namespace ControllerInfoReads;

namespace {

namespace Ids = Interface::StorageMod::ArrayController;

const char *const INFO_DEFAULT_MARKETING_NAME = "Zenta Array";

// IDENTIFY_CONTROLLER: the identification texts (to their first NUL), read
// when dwTotalStructureLength is above the product id's offset.
const size_t INFO_TOTAL_STRUCTURE_LENGTH = 196;
const size_t INFO_VENDOR_ID = 200;
const size_t INFO_VENDOR_ID_WIDTH = 8;
const size_t INFO_PRODUCT_ID = 208;
const size_t INFO_PRODUCT_ID_WIDTH = 16;
const size_t INFO_FAMILY_ID = 389;
const size_t INFO_FAMILY_ID_WIDTH = 32;

// SENSE_EXPANSION_ABILITY: dwSupportFlags (bit 5: powerless transformation)
// and dwExpansionMemorySize (KiB).
const size_t INFO_EXPANSION_SUPPORT_FLAGS = 0;
const unsigned INFO_POWERLESS_TRANSFORMATION_BIT = 5;
const size_t INFO_EXPANSION_MEMORY_SIZE = 4;

const size_t INFO_CACHE_STATUS_SIZE = 512;
const size_t INFO_MNP_STATUS_SIZE = 16;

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

// Available on every device: the read reads nothing of the device to decide.
class ReadArrayControllerInfoFilter : public Core::Filter {
public:
    ~ReadArrayControllerInfoFilter() override {}
    Core::FilterReturn apply(Common::shared_ptr<Core::Device>) override {
        return Core::FilterReturn();
    }
};

// A sense whose status stays out of the result: its reply, or zeros when it
// failed (a failed command's buffer is never taken as a reply).
template <class Command> Reply optionalReply(Command &command, BMICDevice &device, size_t size) {
    if (command.execute(device))
        return replyOf(command, size);
    return Reply(size, 0);
}

// The expansion memory size and the powerless-transformation flag, cached on
// the controller for the controller parameters; a failed read keeps the
// earlier ones.
void cacheExpansionAbility(Schema::ArrayController &controller) {
    SenseControllerCommand<SenseExpansionAbilityTrait> expansion;
    if (!expansion.execute(controller))
        return;
    const Reply reply = replyOf(expansion, 512);
    uint32_t size = 0;
    readerOf(reply).littleEndian32(INFO_EXPANSION_MEMORY_SIZE, size);
    controller.setExpansionMemorySize(size);
    controller.setPowerlessTransformationSupported(
        bit32(reply, INFO_EXPANSION_SUPPORT_FLAGS, INFO_POWERLESS_TRANSFORMATION_BIT));
}

// The family id (when the controller says it reports one), then vendor and
// product ids (when the reply reaches them), each only when not empty.
void publishIdentification(Schema::ArrayController &controller, const Reply &identify) {
    if (controller.isAttributeTrue(Ids::ATTR_NAME_FAMILY_ID_SUPPORTED))
        publishText(controller, Ids::ATTR_NAME_FAMILY_ID,
                    fieldText(identify, INFO_FAMILY_ID, INFO_FAMILY_ID_WIDTH));
    uint32_t total = 0;
    readerOf(identify).littleEndian32(INFO_TOTAL_STRUCTURE_LENGTH, total);
    if (total <= INFO_PRODUCT_ID)
        return;
    publishText(controller, Ids::ATTR_NAME_CONTROLLER_VENDOR_ID,
                fieldText(identify, INFO_VENDOR_ID, INFO_VENDOR_ID_WIDTH));
    publishText(controller, Ids::ATTR_NAME_CONTROLLER_PRODUCT_ID,
                fieldText(identify, INFO_PRODUCT_ID, INFO_PRODUCT_ID_WIDTH));
}

// The cache status and what it gates: the commands are sent only while the
// result is a success, and their failures are the result's.
void publishCacheAndParameters(Schema::ArrayController &controller, const Reply &identify,
                               const Reply &featurePages, bool featurePagesAvailable,
                               const Reply &subsystemParameters, const std::string &family,
                               Core::OperationReturn &result) {
    typedef Operations::ReadArrayControllerInfo Info;
    SenseControllerCommand<SenseControllerCacheConfigStatusTrait> cache;
    if (result.isSuccess() && executeCommandAndPublishStatus(cache, controller, result) &&
        result.isSuccess()) {
        const Reply cacheStatus = replyOf(cache, INFO_CACHE_STATUS_SIZE);
        publishFlag(controller, Ids::ATTR_NAME_CACHE_OPERATIONS_SUPPORTED,
                    Info::supportsCacheOperations(identify, cacheStatus, featurePages,
                                                  featurePagesAvailable));
        Info::publishCacheStatus(controller, cacheStatus, identify, subsystemParameters,
                                 featurePages, featurePagesAvailable);
        Info::publishBackupPowerStatus(controller, featurePages, featurePagesAvailable);
    }

    if (result.isSuccess())
        cacheExpansionAbility(controller);
    Info::publishControllerParameters(controller, identify, result);

    if (!controller.isRaidMode() ||
        family == Ids::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_VTX_BRISKEL || !result.isSuccess())
        return;
    SenseControllerCommand<SenseMNPStatusTrait> mnp;
    if (executeCommandAndPublishStatus(mnp, controller, result) && result.isSuccess())
        Info::publishSoftwareRaidInfo(controller, identify, replyOf(mnp, INFO_MNP_STATUS_SIZE));
    else
        // The failure is the result's, and no delay an earlier read
        // published stays.
        controller.removeAttribute(Ids::ATTR_NAME_MNP_DELAY);
}

} // namespace

namespace Operations {

ReadArrayControllerInfo::ReadArrayControllerInfo()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION | FLAG_BOTTOM_UP) {
}

ReadArrayControllerInfo::~ReadArrayControllerInfo() {}

std::string ReadArrayControllerInfo::name() { return Ids::OPERATION_READ_ARRAY_CONTROLLER_INFO; }

int ReadArrayControllerInfo::type() { return TYPE_READ; }

Common::shared_ptr<Core::Filter> ReadArrayControllerInfo::pFilterImpl() const {
    return Common::shared_ptr<Core::Filter>(new ReadArrayControllerInfoFilter());
}

Core::OperationReturn ReadArrayControllerInfo::visit(Schema::ArrayController &controller) {
    Core::OperationReturn result;
    const std::string controllerName =
        controller.getAttributeAsString(Ids::ATTR_NAME_CONTROLLER_NAME);

    SenseControllerCommand<IdentifyControllerTrait> identifyCommand;
    const bool identified = identifyCommand.execute(controller);
    const Reply identify =
        identified ? replyOf(identifyCommand, IDENTIFY_SIZE) : Reply(IDENTIFY_SIZE, 0);
    publishFirmwareVersion(controller, controllerName, identify);
    const bool pagesAvailable = supportsSenseFeaturePages(identify.data(), identify.size());
    Reply pages(FEATURE_PAGES_SIZE, 0);
    if (pagesAvailable) {
        GetSenseFeaturePages pagesCommand;
        pages = optionalReply(pagesCommand, controller, FEATURE_PAGES_SIZE);
    }

    const Common::shared_ptr<Core::OperationContext> context = getContext();
    if (!context.isNull() && context->isBottomUp()) {
        if (controller.isRaidMode())
            publishConfigurationSummary(controller, identify);
        publishRebootRequiredStatus(controller, identify);
        return result;
    }

    requestBusRescan(controller);
    // Array discovery and the controller status filters wait for the status;
    // a mode the library does not know replaces it below.
    publishText(controller, Ids::ATTR_NAME_STATUS, Ids::ATTR_VALUE_STATUS_OK);
    // Only the maker's controllers are discovered as array controllers.
    publishText(controller, Ids::ATTR_NAME_ADAPTER_TYPE, Ids::ATTR_VALUE_ADAPTER_TYPE_ZENTA_ARRAY);
    const std::string family = lookupControllerFirmwareFamily(controllerName);
    publishText(controller, Ids::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY, family);
    if (family != Ids::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_UNKNOWN) {
        publishControllerModes(controller, identify, pages, pagesAvailable);
        if (controller.hasAttributeValue(Ids::ATTR_NAME_CONTROLLER_MODE,
                                         Ids::ATTR_VALUE_CONTROLLER_MODE_UNKNOWN)) {
            controller.publishNotOKState(
                Ids::ATTR_VALUE_CONTROLLER_STATE_UNSUPPORTED_CONTROLLER_MODE);
        } else if (!stopsAtUnsupportedLogicalDrive(controller, identify)) {
            // A failed identify leaves the earlier counts: zeros are no count.
            if (identified)
                publishIdentifyControllerFields(controller, identify, pages, pagesAvailable);
            publishFeaturePageSupport(controller, identify, pages, pagesAvailable);
            publishMinimumStripSizes(controller, identify);
            publishIdentification(controller, identify);
            publishEncryptionStatus(controller, identify, pages, pagesAvailable);
            Reply subsystemParameters;
            publishSubsystemSenses(controller, subsystemParameters);
            publishCacheAndParameters(controller, identify, pages, pagesAvailable,
                                      subsystemParameters, family, result);
            publishEncryptionSenses(controller, result);
        }
        publishOOBInterfaceInfo(controller);
    }
    publishText(controller, Ids::ATTR_NAME_MARKETING_NAME, lookupMarketingName(&controller));
    publishRebootRequiredStatus(controller, identify);
    return result;
}

// Nothing to publish: the controller mode and the RAID-mode flag are the
// top-down pass's.
void ReadArrayControllerInfo::publishConfigurationSummary(Schema::ArrayController &,
                                                          const Reply &) {}

// No logical drive kind is known to be unhandled: the read never stops here.
bool ReadArrayControllerInfo::stopsAtUnsupportedLogicalDrive(Schema::ArrayController &,
                                                             const Reply &) {
    return false;
}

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
