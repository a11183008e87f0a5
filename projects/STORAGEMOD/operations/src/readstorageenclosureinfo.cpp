#include "readstorageenclosureinfo.h"

#include "executecommand.h"

#include "controllerinfocmds.h"
#include "discoverstorageenclosure.h"
#include "enclosurebusreply.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "map.h"
#include "owningdevice.h"
#include "productidnormalizer.h"
#include "replyfieldtext.h"
#include "sharedfilters.h"
#include "storageidentifiers.h"
#include "storageoperationnames.h"
#include "stringutils.h"
#include "transport.h"

#include <cstdio>

namespace Interface {
namespace StorageMod {
namespace StorageEnclosure {
INTERFACE_IDENTIFIER(ATTR_NAME_MARKETING_NAME);
INTERFACE_IDENTIFIER(ATTR_NAME_BACKPLANE_PIC_PRESENT);
INTERFACE_IDENTIFIER(ATTR_VALUE_BACKPLANE_PIC_PRESENT_TRUE);
INTERFACE_IDENTIFIER(ATTR_VALUE_BACKPLANE_PIC_PRESENT_FALSE);
INTERFACE_IDENTIFIER(ATTR_NAME_BACKPLANE_PIC_APPLICATION_FW_VERSION);
INTERFACE_IDENTIFIER(ATTR_NAME_BACKPLANE_PIC_BOOTLOADER_FW_VERSION);
INTERFACE_IDENTIFIER(ATTR_NAME_BACKPLANE_PIC_IN_BOOTLOADER);
INTERFACE_IDENTIFIER(ATTR_VALUE_BACKPLANE_PIC_IN_BOOTLOADER_TRUE);
INTERFACE_IDENTIFIER(ATTR_VALUE_BACKPLANE_PIC_IN_BOOTLOADER_FALSE);
INTERFACE_IDENTIFIER(ATTR_NAME_BACKPLANE_PIC_PRODUCT_NAME);
INTERFACE_IDENTIFIER(ATTR_NAME_BACKPLANE_PIC_IMAGE_VERSION);
INTERFACE_IDENTIFIER(ATTR_NAME_BACKPLANE_PIC_PCI_VENDOR_ID);
INTERFACE_IDENTIFIER(ATTR_NAME_BACKPLANE_PIC_MANAGER_DEVICE_CODE);
INTERFACE_IDENTIFIER(ATTR_NAME_BACKPLANE_PIC_PART_NUMBER);
INTERFACE_IDENTIFIER(ATTR_NAME_BACKPLANE_PIC_TYPE);
INTERFACE_IDENTIFIER(ATTR_VALUE_BACKPLANE_PIC_TYPE_UBM);
} // namespace StorageEnclosure
} // namespace StorageMod
} // namespace Interface

namespace Operations {

const char *const ENCLOSURE_FALLBACK_MARKETING_NAME = "Storage Enclosure";

namespace {

namespace EnclosureSE = Interface::StorageMod::StorageEnclosure;
namespace EnclosureAC = Interface::StorageMod::ArrayController;
using Interface::KORALMod::Device::ATTR_NAME_TYPE;

// The maker's enclosure models: 20 product identifications, the canonical
// ids of four families among them, and 18 names (two reached from two ids).
const EnclosureMarketingNameRow BUILT_IN_ENCLOSURE_NAMES[] = {
    {PRODUCT_ID_FAMILY_A, "Zenta StorageShelf SS4100 Enclosure"},
    {PRODUCT_ID_FAMILY_B, "Zenta StorageBlade SB40 Enclosure"},
    {PRODUCT_ID_FAMILY_C, "Zenta DiskEnclosure DE2000 Series"},
    {PRODUCT_ID_FAMILY_E, "Zenta SAS Switch Interconnect"},
    {"Zenta SS-4100.1 ", "Zenta StorageShelf SS4100 Enclosure"},
    {"Zenta SB-40 G1  ", "Zenta StorageBlade SB40 Enclosure"},
    {"Zenta SS-4200   ", "Zenta StorageShelf SS4200 Enclosure"},
    {"Zenta SS-4300   ", "Zenta StorageShelf SS4300 Enclosure"},
    {"Zenta SB-50     ", "Zenta StorageBlade SB50 Enclosure"},
    {"Zenta SB-60     ", "Zenta StorageBlade SB60 Enclosure"},
    {"Zenta DE-3600   ", "Zenta DiskEnclosure DE3600"},
    {"Zenta DJ-12 LFF ", "Zenta DJ12 LFF Disk Enclosure"},
    {"Zenta DJ-24 SFF ", "Zenta DJ24 SFF Disk Enclosure"},
    {"Zenta DJ-36 SFF ", "Zenta DJ36 SFF Disk Enclosure"},
    {"Zenta DM-10     ", "Zenta DM10 Drive Module"},
    {"Zenta DM-20     ", "Zenta DM20 Drive Module"},
    {"Zenta SIM-12G   ", "Zenta SAS Interconnect Module 12G"},
    {"ZentaStorBox1234", "Zenta StorBox 1234 Enclosure"},
    {"Zenta XR-12G SES", "Zenta XR12G Expander Enclosure"},
    {PRODUCT_ID_DRAWER_DX_9, "Zenta DX9 Expansion Drawer"},
};
const size_t BUILT_IN_ENCLOSURE_NAME_COUNT =
    sizeof(BUILT_IN_ENCLOSURE_NAMES) / sizeof(BUILT_IN_ENCLOSURE_NAMES[0]);

const EnclosureMarketingNameRow *g_enclosureNameRows = BUILT_IN_ENCLOSURE_NAMES;
size_t g_enclosureNameRowCount = BUILT_IN_ENCLOSURE_NAME_COUNT;

// Filled from the rows on the first lookup that finds it empty; read and
// filled on the re-enumeration thread only.
Common::map<std::string, std::string> &enclosureMarketingNames() {
    static Common::map<std::string, std::string> names;
    return names;
}

void publishEnclosureInfoText(Core::Device &enclosure, const char *name, const std::string &value,
                              bool dropEmpty) {
    Core::AttributePublisher::publishAttribute(
        enclosure, Core::AttributePair(name, Core::AttributeValue(value)), !dropEmpty);
}

std::string enclosureDecimal(unsigned value) { return std::to_string(value); }

// The attributes a run removes before it publishes; the serial number and
// the attributes only a UBM controller has keep their last values.
const char *const ENCLOSURE_INFO_REMOVED[] = {
    EnclosureSE::ATTR_NAME_FAN_STATUS,
    EnclosureSE::ATTR_NAME_POWER_SUPPLY_STATUS,
    EnclosureSE::ATTR_NAME_TEMPERATURE_STATUS,
    EnclosureSE::ATTR_NAME_STATUS,
    EnclosureSE::ATTR_NAME_LOCATION,
    EnclosureSE::ATTR_NAME_PORT,
    EnclosureSE::ATTR_NAME_BOX,
    EnclosureSE::ATTR_NAME_PRODUCT_ID,
    EnclosureSE::ATTR_NAME_VENDOR_ID,
    EnclosureSE::ATTR_NAME_FIRMWARE_REVISION,
    EnclosureSE::ATTR_NAME_MARKETING_NAME,
    EnclosureSE::ATTR_NAME_MULTI_DOMAIN_STATUS,
    EnclosureSE::ATTR_NAME_MULTI_DOMAIN_PATHS,
    EnclosureSE::ATTR_NAME_BACKPLANE_PIC_PRESENT,
    EnclosureSE::ATTR_NAME_BACKPLANE_PIC_APPLICATION_FW_VERSION,
    EnclosureSE::ATTR_NAME_BACKPLANE_PIC_BOOTLOADER_FW_VERSION,
    EnclosureSE::ATTR_NAME_BACKPLANE_PIC_IN_BOOTLOADER,
    EnclosureSE::ATTR_NAME_BACKPLANE_PIC_PRODUCT_NAME,
};

bool lookUpEnclosureName(const std::string &productId, std::string &name) {
    Common::map<std::string, std::string> &names = enclosureMarketingNames();
    Common::map<std::string, std::string>::iterator it = names.find(productId);
    if (it == names.end())
        return false;
    name = it->second;
    return true;
}

} // namespace

void setEnclosureMarketingNameRows(const EnclosureMarketingNameRow *rows, size_t count) {
    g_enclosureNameRows = rows != nullptr ? rows : BUILT_IN_ENCLOSURE_NAMES;
    g_enclosureNameRowCount = rows != nullptr ? count : BUILT_IN_ENCLOSURE_NAME_COUNT;
    enclosureMarketingNames().clear();
}

const EnclosureMarketingNameRow *enclosureMarketingNameRows(size_t &count) {
    count = g_enclosureNameRowCount;
    return g_enclosureNameRows;
}

const EnclosureMarketingNameRow *builtInEnclosureMarketingNameRows(size_t &count) {
    count = BUILT_IN_ENCLOSURE_NAME_COUNT;
    return BUILT_IN_ENCLOSURE_NAMES;
}

ReadStorageEnclosureInfo::ReadStorageEnclosureInfo()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION) {}

ReadStorageEnclosureInfo::~ReadStorageEnclosureInfo() {}

std::string ReadStorageEnclosureInfo::name() {
    return EnclosureSE::OPERATION_READ_STORAGE_ENCLOSURE_INFO;
}

int ReadStorageEnclosureInfo::type() { return TYPE_READ; }

Common::shared_ptr<Core::Filter> ReadStorageEnclosureInfo::pFilterImpl() const {
    // Available below an array controller only.
    class ReadStorageEnclosureInfoFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            Core::FilterReturn verdict;
            const Common::shared_ptr<Core::Device> owner = findOwningController(device);
            if (owner.get() == nullptr ||
                !owner->hasAttributeValue(ATTR_NAME_TYPE,
                                          EnclosureAC::ATTR_VALUE_TYPE_ARRAY_CONTROLLER))
                publishUnavailableReason(verdict,
                                         Interface::KORALMod::UnavailableOperationReason::
                                             ATTR_VALUE_UNAVAILABLE_REASON_NOT_IMPLEMENTED);
            return verdict;
        }
    };
    return Common::shared_ptr<Core::Filter>(new ReadStorageEnclosureInfoFilter);
}

Core::OperationReturn ReadStorageEnclosureInfo::visit(Schema::StorageEnclosure &enclosure) {
    Core::OperationReturn result(Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
    for (size_t i = 0; i < sizeof(ENCLOSURE_INFO_REMOVED) / sizeof(ENCLOSURE_INFO_REMOVED[0]); ++i)
        enclosure.removeAttribute(ENCLOSURE_INFO_REMOVED[i]);
    const Common::shared_ptr<Core::Device> owner = findOwningController(enclosure.GetSharedThis());
    if (owner.get() != nullptr &&
        owner->hasAttributeValue(ATTR_NAME_TYPE, EnclosureAC::ATTR_VALUE_TYPE_ARRAY_CONTROLLER)) {
        Schema::ArrayController *controller = dynamic_cast<Schema::ArrayController *>(owner.get());
        if (controller != nullptr)
            result = senseBusParameters(*controller, enclosure);
    }
    return result;
}

Core::OperationReturn
ReadStorageEnclosureInfo::senseBusParameters(Schema::ArrayController &controller,
                                             Schema::StorageEnclosure &enclosure) {
    Core::OperationReturn result(Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
    if (!enclosure.hasAttribute(EnclosureSE::ATTR_NAME_BOX_INDEX))
        return result;
    const unsigned char box = Common::toInteger<unsigned char>(
        enclosure.getAttributeAsString(EnclosureSE::ATTR_NAME_BOX_INDEX));
    SenseControllerCommand<SenseBusParametersTrait> bus(box);
    // A failed command is the result's failure, never a success with nothing read.
    if (!executeCommandAndPublishStatus(bus, controller, result) || !result.isSuccess())
        return result;
    const Common::BoundedReader reply(bus.buffer(), bus.bufferSize());
    if (EnclosureBus::isEmptyBox(reply))
        return result;
    publishEnclosureStatus(enclosure, reply);
    publishEnclosureLocation(enclosure, reply);
    publishMultiDomainStatus(enclosure, reply);
    publishEnclosureIdentity(enclosure, reply);
    publishBackplanePicInfo(enclosure, reply);
    publishMarketingName(enclosure.GetSharedThis());
    return result;
}

void ReadStorageEnclosureInfo::publishEnclosureStatus(Core::Device &enclosure,
                                                      const Common::BoundedReader &reply) {
    enclosure.removeAttribute(EnclosureSE::ATTR_NAME_FAN_STATUS);
    enclosure.removeAttribute(EnclosureSE::ATTR_NAME_POWER_SUPPLY_STATUS);
    enclosure.removeAttribute(EnclosureSE::ATTR_NAME_TEMPERATURE_STATUS);
    enclosure.removeAttribute(EnclosureSE::ATTR_NAME_STATUS);
    const EnclosureBus::Health health = EnclosureBus::healthOf(reply);
    publishEnclosureInfoText(enclosure, EnclosureSE::ATTR_NAME_FAN_STATUS, health.fan, true);
    publishEnclosureInfoText(enclosure, EnclosureSE::ATTR_NAME_POWER_SUPPLY_STATUS, health.power,
                             true);
    publishEnclosureInfoText(enclosure, EnclosureSE::ATTR_NAME_TEMPERATURE_STATUS,
                             health.temperature, true);
    publishEnclosureInfoText(enclosure, EnclosureSE::ATTR_NAME_STATUS,
                             EnclosureBus::statusOf(health), false);
}

void ReadStorageEnclosureInfo::publishEnclosureLocation(Core::Device &enclosure,
                                                        const Common::BoundedReader &reply) {
    const Common::shared_ptr<Core::Device> owner =
        findOwningArrayController(enclosure.GetSharedThis());
    const bool longNames =
        owner.get() != nullptr &&
        owner->isAttributeTrue(EnclosureAC::ATTR_NAME_LONG_CONNECTOR_NAMES_SUPPORTED);
    publishEnclosureInfoText(enclosure, EnclosureSE::ATTR_NAME_PORT,
                             EnclosureBus::activePortName(reply, longNames), true);
    publishEnclosureInfoText(
        enclosure, EnclosureSE::ATTR_NAME_BOX,
        enclosureDecimal(EnclosureBus::byteAt(reply, EnclosureBus::PHYSICAL_BOX)), false);
    publishEnclosureInfoText(enclosure, EnclosureSE::ATTR_NAME_LOCATION,
                             EnclosureBus::locationOf(reply), false);
}

void ReadStorageEnclosureInfo::publishMultiDomainStatus(Core::Device &enclosure,
                                                        const Common::BoundedReader &reply) {
    publishEnclosureInfoText(enclosure, EnclosureSE::ATTR_NAME_MULTI_DOMAIN_STATUS,
                             EnclosureBus::multiDomainStatusOf(reply), true);
    const Common::shared_ptr<Core::Device> owner =
        findOwningArrayController(enclosure.GetSharedThis());
    if (owner.get() == nullptr ||
        !owner->isAttributeTrue(EnclosureAC::ATTR_NAME_DUAL_DOMAIN_ENABLED))
        return;
    const bool longNames =
        owner->isAttributeTrue(EnclosureAC::ATTR_NAME_LONG_CONNECTOR_NAMES_SUPPORTED);
    // A list of one path has an empty text and is dropped.
    Core::AttributePublisher::publishAttribute(
        enclosure,
        Core::AttributePair(EnclosureSE::ATTR_NAME_MULTI_DOMAIN_PATHS,
                            Core::AttributeValue(EnclosureBus::multiDomainPaths(reply, longNames))),
        false);
}

void ReadStorageEnclosureInfo::publishEnclosureIdentity(Core::Device &enclosure,
                                                        const Common::BoundedReader &reply) {
    if (EnclosureBus::byteAt(reply, EnclosureBus::INQUIRY_VALID) != 0) {
        publishEnclosureInfoText(enclosure, EnclosureSE::ATTR_NAME_PRODUCT_ID,
                                 EnclosureBus::textAt(reply, EnclosureBus::PRODUCT_ID, 16), false);
        publishEnclosureInfoText(enclosure, EnclosureSE::ATTR_NAME_VENDOR_ID,
                                 EnclosureBus::textAt(reply, EnclosureBus::VENDOR_ID, 8), false);
        publishEnclosureInfoText(enclosure, EnclosureSE::ATTR_NAME_FIRMWARE_REVISION,
                                 EnclosureBus::textAt(reply, EnclosureBus::PRODUCT_REVISION, 4),
                                 false);
    }
    publishEnclosureInfoText(enclosure, EnclosureSE::ATTR_NAME_SERIAL_NUMBER,
                             EnclosureBus::textAt(reply, EnclosureBus::CHASSIS_SERIAL,
                                                  EnclosureBus::CHASSIS_SERIAL_READ),
                             false);
}

void ReadStorageEnclosureInfo::publishBackplanePicInfo(Core::Device &enclosure,
                                                       const Common::BoundedReader &reply) {
    namespace EB = EnclosureBus;
    const uint8_t count = EB::byteAt(reply, EB::SEP_COUNT);
    bool backplane = false, ubm = false;
    for (size_t i = 0; i < count && i < EB::SEP_DEVICE_TYPES && !(backplane && ubm); ++i) {
        const uint8_t kind = EB::byteAt(reply, EB::SEP_DEVICE_TYPE_0 + i);
        if (kind == EB::SEP_BACKPLANE_CONTROLLER)
            backplane = true;
        else if (kind == EB::SEP_UBM_CONTROLLER_A || kind == EB::SEP_UBM_CONTROLLER_B)
            ubm = true;
    }
    if (!backplane && !ubm) {
        publishEnclosureInfoText(enclosure, EnclosureSE::ATTR_NAME_BACKPLANE_PIC_PRESENT,
                                 EnclosureSE::ATTR_VALUE_BACKPLANE_PIC_PRESENT_FALSE, false);
        return;
    }
    if (backplane) {
        publishEnclosureInfoText(enclosure, EnclosureSE::ATTR_NAME_BACKPLANE_PIC_PRESENT,
                                 EnclosureSE::ATTR_VALUE_BACKPLANE_PIC_PRESENT_TRUE, true);
        publishEnclosureInfoText(
            enclosure, EnclosureSE::ATTR_NAME_BACKPLANE_PIC_APPLICATION_FW_VERSION,
            enclosureDecimal(EB::byteAt(reply, EB::BACKPLANE_APPLICATION_FW)), true);
        publishEnclosureInfoText(
            enclosure, EnclosureSE::ATTR_NAME_BACKPLANE_PIC_BOOTLOADER_FW_VERSION,
            enclosureDecimal(EB::byteAt(reply, EB::BACKPLANE_BOOTLOADER_FW)), true);
        publishEnclosureInfoText(enclosure, EnclosureSE::ATTR_NAME_BACKPLANE_PIC_IN_BOOTLOADER,
                                 EB::byteAt(reply, EB::BACKPLANE_IN_BOOTLOADER) == 1
                                     ? EnclosureSE::ATTR_VALUE_BACKPLANE_PIC_IN_BOOTLOADER_TRUE
                                     : EnclosureSE::ATTR_VALUE_BACKPLANE_PIC_IN_BOOTLOADER_FALSE,
                                 true);
        publishEnclosureInfoText(enclosure, EnclosureSE::ATTR_NAME_BACKPLANE_PIC_PRODUCT_NAME,
                                 EB::textAt(reply, EB::BACKPLANE_PRODUCT, 16), true);
    }
    if (ubm) {
        uint16_t vendor = 0;
        uint32_t managerCode = 0;
        reply.littleEndian16(EB::UBM_PCI_VENDOR, vendor);
        reply.littleEndian32(EB::UBM_MANAGER_CODE, managerCode);
        char version[16];
        std::snprintf(version, sizeof(version), "%u.%02u",
                      unsigned(EB::byteAt(reply, EB::UBM_IMAGE_MAJOR)),
                      unsigned(EB::byteAt(reply, EB::UBM_IMAGE_MINOR)));
        publishEnclosureInfoText(enclosure, EnclosureSE::ATTR_NAME_BACKPLANE_PIC_PRESENT,
                                 EnclosureSE::ATTR_VALUE_BACKPLANE_PIC_PRESENT_TRUE, true);
        publishEnclosureInfoText(enclosure, EnclosureSE::ATTR_NAME_BACKPLANE_PIC_IMAGE_VERSION,
                                 version, true);
        publishEnclosureInfoText(enclosure, EnclosureSE::ATTR_NAME_BACKPLANE_PIC_PCI_VENDOR_ID,
                                 enclosureDecimal(vendor), true);
        publishEnclosureInfoText(enclosure,
                                 EnclosureSE::ATTR_NAME_BACKPLANE_PIC_MANAGER_DEVICE_CODE,
                                 std::to_string(managerCode), true);
        publishEnclosureInfoText(enclosure, EnclosureSE::ATTR_NAME_BACKPLANE_PIC_PART_NUMBER,
                                 EB::textAt(reply, EB::UBM_PART_NUMBER, 32), true);
        publishEnclosureInfoText(enclosure, EnclosureSE::ATTR_NAME_BACKPLANE_PIC_PRODUCT_NAME,
                                 EB::textAt(reply, EB::UBM_PRODUCT, 32), true);
        publishEnclosureInfoText(enclosure, EnclosureSE::ATTR_NAME_BACKPLANE_PIC_TYPE,
                                 EnclosureSE::ATTR_VALUE_BACKPLANE_PIC_TYPE_UBM, true);
    }
}

void ReadStorageEnclosureInfo::publishMarketingName(
    const Common::shared_ptr<Core::Device> &enclosure) {
    if (enclosure.get() == nullptr)
        return;
    Common::map<std::string, std::string> &names = enclosureMarketingNames();
    if (names.empty())
        for (size_t i = 0; i < g_enclosureNameRowCount; ++i)
            names[g_enclosureNameRows[i].productId] = g_enclosureNameRows[i].marketingName;
    std::string name = ENCLOSURE_FALLBACK_MARKETING_NAME;
    if (enclosure->hasAttribute(EnclosureSE::ATTR_NAME_PRODUCT_ID) &&
        !lookUpEnclosureName(enclosure->getAttributeAsString(EnclosureSE::ATTR_NAME_PRODUCT_ID),
                             name))
        lookUpEnclosureName(normalizeProductId(enclosure), name);
    publishEnclosureInfoText(*enclosure, EnclosureSE::ATTR_NAME_MARKETING_NAME, name, false);
}

} // namespace Operations
