#include "readdevicediagnosticinfo.h"

#include "devicefinder.h"
#include "discoverarraycontroller.h"
#include "discoverhostbusadapter.h"
#include "enclosureversionmodels.h"
#include "interfacediagnosticmod.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "productidnormalizer.h"
#include "schemadrivecage.h"
#include "schemaexpander.h"
#include "schemaexternalarraycontroller.h"
#include "schemahostbusadapter.h"
#include "schemasep.h"
#include "schemastorageenclosure.h"
#include "storageidentifiers.h"
#include "stringutils.h"

namespace {

namespace Adapter = Interface::StorageMod::HostBusAdapter;
namespace External = Interface::StorageMod::ExternalArrayController;

// The enclosure processor's revision, published by its own information read;
// no identifier of the storage model names it yet, so its text is spelt here.
const char *const VISIT_ASIC_REVISION = "ATTR_NAME_ASIC_REVISION";

struct VisitMemberRow {
    const char *memberName;
    const char *attributeName;
};

// "HOST_BUS_ADAPTER_INFO" after "AdapterType"; the texts of the attribute
// names are those the adapter's discovery publishes.
const VisitMemberRow ADAPTER_INFO_MEMBERS[] = {
    {"SerialNumber", Interface::StorageMod::PhysicalDrive::ATTR_NAME_SERIAL_NUMBER},
    {"FirmwareVersion", Interface::StorageMod::ArrayController::ATTR_NAME_FIRMWARE_VERSION},
    {"OptionROMVersion", Interface::StorageMod::ArrayController::ATTR_NAME_OPTION_ROM_VERSION},
    {"PCIBus", Adapter::ATTR_NAME_PCI_BUS},
    {"PCIDevice", Adapter::ATTR_NAME_PCI_DEVICE},
    {"PCIFunction", Adapter::ATTR_NAME_PCI_FUNCTION},
    {"PCISubsystemID", Adapter::ATTR_NAME_SUBSYSTEM_ID},
    {"IDEChannel", Adapter::ATTR_NAME_DEVICE_IDE_CHANNEL},
};

const VisitMemberRow EXTERNAL_DEVICE_INFO_MEMBERS[] = {
    {"VendorID", External::ATTR_NAME_VENDOR_ID},
    {"ProductID", External::ATTR_NAME_PRODUCT_ID},
    {"FirmwareRevision", External::ATTR_NAME_FIRMWARE_REVISION},
    {"ControllerPort", External::ATTR_NAME_CONTROLLER_PORT},
    {"WWID", External::ATTR_NAME_WWID},
    {"ActivePort", External::ATTR_NAME_ACTIVE_PORT},
    {"TBMAddress", External::ATTR_NAME_TBM_ADDRESS},
    {"EnclosureAddress", External::ATTR_NAME_ENCLOSURE_ADDRESS},
};

// The adapter kind as the dump names it; other texts stay as they are.
std::string adapterTypeText(const std::string &type) {
    if (type == Adapter::ATTR_VALUE_ADAPTER_TYPE_CSMI_HBA)
        return "Norvik SAS HBA";
    if (type == Adapter::ATTR_VALUE_ADAPTER_TYPE_GENERIC_HBA)
        return "Generic HBA";
    if (type == Adapter::ATTR_VALUE_ADAPTER_TYPE_NVME)
        return "NVMe";
    return type;
}

} // namespace

namespace Operations {

Core::OperationReturn ReadDeviceDiagnosticInfo::visit(Schema::Expander &device) {
    Core::OperationReturn result;
    Core::AttributeCompositePtr node = publishDiagnosticNode(
        device, Interface::StorageMod::Expander::ATTR_VALUE_TYPE_EXPANDER, result);
    decodePhysicalDriveStatus(device, node, device.getDeviceNumber(), device.GetSharedThis());
    return result;
}

Core::OperationReturn ReadDeviceDiagnosticInfo::visit(Schema::DriveCage &device) {
    Core::OperationReturn result;
    Core::AttributeCompositePtr node = publishDiagnosticNode(
        device, Interface::StorageMod::DriveCage::ATTR_VALUE_TYPE_DRIVE_CAGE, result);
    decodeSenseBusParameters(device, node, device.getLocationByte1(), device.getLocationByte0());
    return result;
}

// One bus-parameter dump per location of the enclosure, then the
// subcomponent versions of the models the first processor below it names.
Core::OperationReturn ReadDeviceDiagnosticInfo::visit(Schema::StorageEnclosure &device) {
    Core::OperationReturn result;
    Core::AttributeCompositePtr node = publishDiagnosticNode(
        device, Interface::StorageMod::StorageEnclosure::ATTR_VALUE_TYPE_STORAGE_ENCLOSURE, result);
    Schema::StorageEnclosure::LocationPairList &pairs = device.getLocationPairs();
    for (Schema::StorageEnclosure::LocationPairList::iterator it = pairs.begin(); it != pairs.end();
         ++it)
        decodeSenseBusParameters(device, node, it->second, it->first);

    Core::DeviceFinder finder(device.GetSharedThis());
    finder.addCriterion(Interface::KORALMod::Device::ATTR_NAME_TYPE,
                        Core::AttributeValue(Interface::StorageMod::SEP::ATTR_VALUE_TYPE_SEP));
    Common::shared_ptr<Core::Device> processor =
        finder.findFirst(Core::DeviceFinder::DIRECTION_DOWN);
    if (processor.isNull() ||
        !processor->hasAttribute(Interface::StorageMod::SEP::ATTR_NAME_PRODUCT_ID))
        return result;
    const std::string productId = Common::trim(normalizeProductId(processor));
    SCSIDevice *transport = dynamic_cast<SCSIDevice *>(processor.get());
    switch (enclosureVersionReaderFor(productId)) {
    case ENCLOSURE_VERSIONS_READ_BUFFER:
        decodeSubcomponentVersions2(transport, node);
        break;
    case ENCLOSURE_VERSIONS_DIAGNOSTIC_PAGES:
        decodeSubcomponentVersions(transport, node);
        break;
    case ENCLOSURE_VERSIONS_NONE:
        break;
    }
    return result;
}

// The processor's drive status, then its ASIC revision when its own
// information read, performed here, succeeds and leaves one.
Core::OperationReturn ReadDeviceDiagnosticInfo::visit(Schema::SEP &device) {
    Core::OperationReturn result;
    Core::AttributeCompositePtr node =
        publishDiagnosticNode(device, Interface::StorageMod::SEP::ATTR_VALUE_TYPE_SEP, result);
    decodePhysicalDriveStatus(device, node, device.getDeviceNumber(), device.GetSharedThis());
    const char *infoRead = Interface::DiagnosticMod::SEP::OPERATION_READ_SEP_INFO;
    if (!device.HasOperation(infoRead))
        return result;
    Core::DeviceOperationPtr operation = device.GetOperation(infoRead);
    if (operation.isNull() || !device.PerformOperation(operation).isSuccess() ||
        !device.hasAttribute(VISIT_ASIC_REVISION))
        return result;
    Core::AttributeCompositePtr revisions =
        appendStructureNode(node, "HARDWARE_REVISIONS", nullptr);
    addTextMember(revisions, "cASICRevision", device.getAttribute(VISIT_ASIC_REVISION).text());
    return result;
}

Core::OperationReturn ReadDeviceDiagnosticInfo::visit(Schema::HostBusAdapter &device) {
    Core::OperationReturn result;
    Core::AttributeCompositePtr node =
        publishDiagnosticNode(device, Adapter::ATTR_VALUE_TYPE_HBA, result);
    Core::AttributeCompositePtr info = appendStructureNode(node, "HOST_BUS_ADAPTER_INFO", nullptr);
    addAttributeMember(info, device, Adapter::ATTR_NAME_MARKETING_NAME, "MarketingName");
    addTextMember(info, "AdapterType",
                  adapterTypeText(device.getAttributeAsString(Adapter::ATTR_NAME_ADAPTER_TYPE)));
    for (const VisitMemberRow &row : ADAPTER_INFO_MEMBERS)
        addAttributeMember(info, device, row.attributeName, row.memberName);
    return result;
}

Core::OperationReturn ReadDeviceDiagnosticInfo::visit(Schema::ExternalArrayController &device) {
    Core::OperationReturn result;
    Core::AttributeCompositePtr node =
        publishDiagnosticNode(device, External::ATTR_VALUE_TYPE_EXTERNAL_ARRAY_CONTROLLER, result);
    decodePhysicalDriveStatus(device, node, device.getDeviceNumber(), device.GetSharedThis());
    Core::AttributeCompositePtr info = appendStructureNode(node, "DEVICE_INFO", nullptr);
    for (const VisitMemberRow &row : EXTERNAL_DEVICE_INFO_MEMBERS)
        addAttributeMember(info, device, row.attributeName, row.memberName);
    return result;
}

} // namespace Operations
