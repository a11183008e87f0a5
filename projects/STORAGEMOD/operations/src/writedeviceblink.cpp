#include "writedeviceblink.h"

#include "associationportdevice.h"
#include "devicefinder.h"
#include "discoverarray.h"
#include "discoverhostbusadapter.h"
#include "discoverphysicaldrive.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "owningdevice.h"
#include "readarraycontrollerinfo.h"
#include "schemaarray.h"
#include "schemaarraycontroller.h"
#include "schemadrivecage.h"
#include "schemalogicaldrive.h"
#include "schemaphysicaldrive.h"
#include "schemaport.h"
#include "schemastorageenclosure.h"
#include "sharedfilters.h"
#include "storageoperationnames.h"

#include <map>

namespace Interface {
namespace StorageMod {
namespace ArrayController {
INTERFACE_IDENTIFIER(ATTR_NAME_BLINK_INTERVAL);
INTERFACE_IDENTIFIER(ATTR_NAME_CONCATENATE);
INTERFACE_IDENTIFIER(ATTR_VALUE_CONCATENATE_TRUE);
INTERFACE_IDENTIFIER(ATTR_VALUE_CONCATENATE_FALSE);
INTERFACE_IDENTIFIER(ATTR_NAME_HBA_MODE_LED_SUPPORT);
INTERFACE_IDENTIFIER(ATTR_VALUE_HBA_MODE_LED_SUPPORT_TRUE);
INTERFACE_IDENTIFIER(ATTR_VALUE_HBA_MODE_LED_SUPPORT_FALSE);
} // namespace ArrayController
namespace UnavailableOperationReason {
INTERFACE_IDENTIFIER(ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_IN_PENDING_HBA_MODE);
INTERFACE_IDENTIFIER(ATTR_VALUE_UNAVAILABLE_REASON_ALL_PORTS_IN_HBA_MODE);
INTERFACE_IDENTIFIER(ATTR_VALUE_UNAVAILABLE_REASON_PORT_IN_HBA_MODE);
INTERFACE_IDENTIFIER(ATTR_VALUE_UNAVAILABLE_REASON_UNKNOWN_PORT_MODE);
} // namespace UnavailableOperationReason
} // namespace StorageMod
} // namespace Interface

namespace {

namespace KM = Interface::KORALMod;
namespace SM = Interface::StorageMod;
namespace AC = Interface::StorageMod::ArrayController;
namespace Reason = Interface::StorageMod::UnavailableOperationReason;
namespace Cap = Interface::KORALMod::Capability;

// Adapter kinds and firmware families the blink rules name, compared as text.
const char *const FAMILY_SAS = "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_SAS";
const char *const ADAPTER_TYPE_ZENTA_ARRAY = "ATTR_VALUE_ADAPTER_TYPE_ZENTA_ARRAY";
const char *const ADAPTER_TYPE_ZENTA_HBA = "ATTR_VALUE_ADAPTER_TYPE_ZENTA_HBA";
// Families whose controllers also identify drive number 0 on a controller
// blink (the SAS family has no other reader).
const char *const *const FAMILIES_WITH_DRIVE_ZERO[] = {
    &FAMILY_SAS,
    &AC::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_OMBRETH,
    &AC::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_WENDIRAX,
};

bool isBlinkDeviceOfType(const Core::DevicePtr &device, const char *type) {
    return !device.isNull() && device->hasAttributeValue(KM::Device::ATTR_NAME_TYPE, type);
}

Core::DeviceList blinkDevicesBelow(const Core::DevicePtr &start, const char *type) {
    Core::DeviceList found;
    Core::DeviceFinder finder(start);
    finder.addCriterion(KM::Device::ATTR_NAME_TYPE, Core::AttributeValue(type));
    finder.find(found, Core::DeviceFinder::DIRECTION_DOWN);
    return found;
}

// The first device of the association in the port mode; with no association
// the answer is noAssociation.
enum PortAnswer { NO_PORT_ASSOCIATION, NO_PORT_IN_MODE, PORT_IN_MODE };
PortAnswer portInMode(Core::Device &device, const char *mode) {
    Core::DeviceAssociationPtr ports = device.GetAssociation(SM::Port::ASSOCIATION_PORT_DEVICE);
    if (ports.isNull())
        return NO_PORT_ASSOCIATION;
    for (Core::DeviceList::iterator it = ports->devicesBegin(); it != ports->devicesEnd(); ++it)
        if (!it->isNull() && (*it)->hasAttributeValue(SM::Port::ATTR_NAME_PORT_MODE, mode))
            return PORT_IN_MODE;
    return NO_PORT_IN_MODE;
}

// Whether the controller leaves out drives on HBA-mode ports: it supports
// mixed port modes and cannot blink in HBA mode.
bool screensHBAPorts(Core::Device &controller) {
    return controller.isAttributeTrue(AC::ATTR_NAME_HBA_MIXED_MODE_SUPPORTED) &&
           !controller.hasAttributeValue(AC::ATTR_NAME_HBA_MODE_LED_SUPPORT,
                                         AC::ATTR_VALUE_HBA_MODE_LED_SUPPORT_TRUE);
}

bool onHBAPort(Core::Device &drive) {
    return portInMode(drive, SM::Port::ATTR_VALUE_PORT_MODE_HBA) == PORT_IN_MODE;
}

Core::OperationReturn blinkFailed() {
    return Core::OperationReturn(KM::OperationReturn::ATTR_VALUE_STATUS_FAILURE);
}

Core::FilterReturn blinkAvailability(const Core::DevicePtr &device) {
    Core::FilterReturn verdict;
    Core::DevicePtr controller;
    if (!device.isNull()) {
        Core::DeviceFinder finder(device);
        finder.addCriterion(KM::Device::ATTR_NAME_TYPE,
                            Core::AttributeValue(AC::ATTR_VALUE_TYPE_ARRAY_CONTROLLER));
        controller = finder.findFirst(Core::DeviceFinder::DIRECTION_UP);
    }
    if (controller.isNull()) {
        refuseWithComment(
            verdict, KM::UnavailableOperationReason::ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE,
            "Parent controller not found - probably an HBA.");
        return verdict;
    }
    Core::FilterReturn guard = FilterOFAStatus(0).apply(controller);
    static_cast<Core::AttributeSource &>(verdict) = guard;
    verdict.available = guard.available;
    if (!verdict.available)
        return verdict;
    if (controller->isAttributeTrue(AC::ATTR_NAME_HBA_MODE_LED_SUPPORT))
        return verdict;
    if (!controller->hasAttributeValue(SM::HostBusAdapter::ATTR_NAME_ADAPTER_TYPE,
                                       ADAPTER_TYPE_ZENTA_ARRAY) &&
        !controller->hasAttributeValue(SM::HostBusAdapter::ATTR_NAME_ADAPTER_TYPE,
                                       ADAPTER_TYPE_ZENTA_HBA)) {
        refuseWithComment(
            verdict, KM::UnavailableOperationReason::ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE,
            "Top level device must be a Zenta RAID/HBA controller or support HBA mode blinking.");
        return verdict;
    }
    if (controller->hasAttributeValue(AC::ATTR_NAME_CONTROLLER_MODE,
                                      AC::ATTR_VALUE_CONTROLLER_MODE_HBA)) {
        refuseWithComment(verdict, Reason::ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_IN_HBA_MODE,
                          "Cannot blink LEDs in HBA mode");
        return verdict;
    }
    if (controller->hasAttributeValue(AC::ATTR_NAME_PENDING_CONTROLLER_MODE,
                                      AC::ATTR_VALUE_PENDING_CONTROLLER_MODE_HBA)) {
        refuseWithComment(
            verdict, Reason::ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_IN_PENDING_HBA_MODE,
            "Cannot blink LEDs if the controller is scheduled to be in HBA mode after the next "
            "reboot");
        return verdict;
    }
    if (!controller->isAttributeTrue(AC::ATTR_NAME_HBA_MIXED_MODE_SUPPORTED))
        return verdict;
    bool portNotInHBAMode = false;
    Core::DeviceList ports = blinkDevicesBelow(controller, SM::Port::ATTR_VALUE_TYPE_PORT);
    for (Core::DeviceList::iterator it = ports.begin(); it != ports.end() && !portNotInHBAMode;
         ++it)
        portNotInHBAMode = (*it)->hasAttributeValue(SM::Port::ATTR_NAME_PORT_MODE,
                                                    SM::Port::ATTR_VALUE_PORT_MODE_ZENTAARRAY) ||
                           (*it)->hasAttributeValue(SM::Port::ATTR_NAME_PORT_MODE,
                                                    SM::Port::ATTR_VALUE_PORT_MODE_MIXED);
    if (!portNotInHBAMode) {
        refuseWithComment(verdict, Reason::ATTR_VALUE_UNAVAILABLE_REASON_ALL_PORTS_IN_HBA_MODE,
                          "Cannot blink LEDs if all ports are in HBA mode");
        return verdict;
    }
    if (!isBlinkDeviceOfType(device, SM::PhysicalDrive::ATTR_VALUE_TYPE_PHYSICAL_DRIVE) &&
        !isBlinkDeviceOfType(device, SM::StorageEnclosure::ATTR_VALUE_TYPE_STORAGE_ENCLOSURE) &&
        !isBlinkDeviceOfType(device, SM::DriveCage::ATTR_VALUE_TYPE_DRIVE_CAGE))
        return verdict;
    switch (portInMode(*device, SM::Port::ATTR_VALUE_PORT_MODE_HBA)) {
    case PORT_IN_MODE:
        refuseWithComment(verdict, Reason::ATTR_VALUE_UNAVAILABLE_REASON_PORT_IN_HBA_MODE,
                          "Device is connected to HBA mode port");
        break;
    case NO_PORT_ASSOCIATION:
        refuseWithComment(verdict, Reason::ATTR_VALUE_UNAVAILABLE_REASON_UNKNOWN_PORT_MODE,
                          "Cannot determine mode for associated port.");
        break;
    case NO_PORT_IN_MODE:
        break;
    }
    return verdict;
}

// The argument description of one value of a class.
Common::shared_ptr<Core::Capability> blinkChoice(const char *value, bool isDefault) {
    return Common::shared_ptr<Core::Capability>(
        new CapabilityInstance(Core::AttributeValue(value), isDefault, false));
}

} // namespace

namespace Operations {

WriteDeviceBlink::WriteDeviceBlink()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION) {}

WriteDeviceBlink::~WriteDeviceBlink() {}

std::string WriteDeviceBlink::name() { return AC::OPERATION_WRITE_DEVICE_BLINK; }

int WriteDeviceBlink::type() { return TYPE_WRITE; }

Common::shared_ptr<Core::Filter> WriteDeviceBlink::pFilterImpl() const {
    class WriteDeviceBlinkFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            return blinkAvailability(device);
        }
    };
    return Common::shared_ptr<Core::Filter>(new WriteDeviceBlinkFilter);
}

Common::shared_ptr<Core::Capability>
WriteDeviceBlink::pCapabilityImpl(Common::shared_ptr<Core::Device>) {
    Common::shared_ptr<Core::Capability> interval(
        new CapabilityClass(Core::AttributeValue(AC::ATTR_NAME_BLINK_INTERVAL),
                            Core::AttributeValue(Cap::ATTR_VALUE_INSTANCE_TYPE_TIME),
                            Core::AttributeValue(Cap::ATTR_VALUE_CARDINALITY_SINGLE),
                            Core::AttributeValue(Cap::ATTR_VALUE_ACTION_ABSOLUTE),
                            Core::AttributeValue(Cap::ATTR_VALUE_INSTANCE_RANGE_OPEN)));
    interval->addAttribute(
        Core::AttributePair(Cap::ATTR_NAME_MAXIMUM_VALUE, Core::AttributeValue("86400")));
    interval->addAttribute(
        Core::AttributePair(Cap::ATTR_NAME_MINIMUM_VALUE, Core::AttributeValue("0")));
    interval->addCapability(blinkChoice("0", true));

    Common::shared_ptr<Core::Capability> concatenate(
        new CapabilityClass(Core::AttributeValue(AC::ATTR_NAME_CONCATENATE),
                            Core::AttributeValue(Cap::ATTR_VALUE_INSTANCE_TYPE_STRING),
                            Core::AttributeValue(Cap::ATTR_VALUE_CARDINALITY_SINGLE),
                            Core::AttributeValue(Cap::ATTR_VALUE_ACTION_ABSOLUTE),
                            Core::AttributeValue(Cap::ATTR_VALUE_INSTANCE_RANGE_CLOSED)));
    concatenate->addCapability(blinkChoice(AC::ATTR_VALUE_CONCATENATE_FALSE, true));
    concatenate->addCapability(blinkChoice(AC::ATTR_VALUE_CONCATENATE_TRUE, false));

    Common::shared_ptr<Core::Capability> root(new Core::Capability);
    root->addCapability(interval);
    root->addCapability(concatenate);
    return root;
}

void WriteDeviceBlink::excludeHBAModePortDrives(const Common::shared_ptr<Core::Device> &device,
                                                const PhysicalDriveMap &source,
                                                PhysicalDriveMap &result) {
    Core::DevicePtr controller = findOwningArrayController(device);
    if (controller.isNull() || !screensHBAPorts(*controller)) {
        result = source;
        return;
    }
    // One walk below the controller: its drives by number text, the first
    // found of each.
    std::map<std::string, Core::Device *> drives;
    Core::DeviceList found =
        blinkDevicesBelow(controller, SM::PhysicalDrive::ATTR_VALUE_TYPE_PHYSICAL_DRIVE);
    for (Core::DeviceList::iterator it = found.begin(); it != found.end(); ++it)
        if ((*it)->hasAttribute(SM::PhysicalDrive::ATTR_NAME_DEVICE_NUMBER))
            drives.insert(std::make_pair(
                (*it)->getAttributeAsString(SM::PhysicalDrive::ATTR_NAME_DEVICE_NUMBER),
                it->get()));
    for (unsigned long long n = 0; n < source.count(); ++n) {
        if (!source.isSet(n))
            continue;
        std::map<std::string, Core::Device *>::const_iterator drive =
            drives.find(std::to_string(n));
        if (drive != drives.end() && onHBAPort(*drive->second))
            continue;
        result.set(n);
    }
}

Core::OperationReturn WriteDeviceBlink::visit(Schema::ArrayController &controller) {
    PhysicalDriveMap selection(static_cast<BMICDevice &>(controller));
    const bool screening = screensHBAPorts(controller);
    Core::DeviceList found = blinkDevicesBelow(controller.GetSharedThis(),
                                               SM::PhysicalDrive::ATTR_VALUE_TYPE_PHYSICAL_DRIVE);
    for (Core::DeviceList::iterator it = found.begin(); it != found.end(); ++it) {
        Schema::PhysicalDrive *drive = dynamic_cast<Schema::PhysicalDrive *>(it->get());
        if (drive != nullptr && !(screening && onHBAPort(*drive)))
            selection.set(drive->getDeviceNumber());
    }
    for (const char *const *family : FAMILIES_WITH_DRIVE_ZERO)
        if (controller.hasAttributeValue(AC::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY, *family)) {
            selection.set(0);
            break;
        }
    return blinkDrives(*this, controller, selection);
}

Core::OperationReturn WriteDeviceBlink::visit(Schema::Array &array) {
    if (findOwningArrayController(array.GetSharedThis()).isNull())
        return blinkFailed();
    PhysicalDriveMap selection(static_cast<BMICDevice &>(array));
    selection |= array.getDataDriveMap();
    selection |= array.getSpareDriveMap();
    return blinkDrives(*this, array, selection);
}

Core::OperationReturn WriteDeviceBlink::visit(Schema::LogicalDrive &logicalDrive) {
    Core::DevicePtr parent = logicalDrive.GetParent();
    Core::DevicePtr found;
    if (!parent.isNull()) {
        Core::DeviceFinder finder(parent);
        finder.addCriterion(KM::Device::ATTR_NAME_TYPE,
                            Core::AttributeValue(SM::Array::ATTR_VALUE_TYPE_ARRAY));
        found = finder.findFirst(Core::DeviceFinder::DIRECTION_UP);
    }
    Schema::Array *array = dynamic_cast<Schema::Array *>(found.get());
    if (array == nullptr || findOwningArrayController(found).isNull())
        return blinkFailed();
    PhysicalDriveMap selection(static_cast<BMICDevice &>(logicalDrive));
    selection |= array->getDataDriveMap();
    if (logicalDrive.hasAttribute(SM::LogicalDrive::ATTR_NAME_RAID) &&
        !logicalDrive.hasAttributeValue(SM::LogicalDrive::ATTR_NAME_RAID,
                                        SM::LogicalDrive::ATTR_VALUE_RAID_0))
        selection |= array->getSpareDriveMap();
    return blinkDrives(*this, logicalDrive, selection);
}

Core::OperationReturn WriteDeviceBlink::visit(Schema::PhysicalDrive &drive) {
    const Core::DevicePtr self = drive.GetSharedThis();
    if (findOwningArrayController(self).isNull())
        return blinkFailed();
    BMICDevice &transport = drive;
    PhysicalDriveMap source(transport);
    source.set(drive.getDeviceNumber());
    PhysicalDriveMap selection(transport);
    excludeHBAModePortDrives(self, source, selection);
    return blinkDrives(*this, transport, selection);
}

Core::OperationReturn WriteDeviceBlink::visit(Schema::DriveCage &cage) {
    const Core::DevicePtr self = cage.GetSharedThis();
    if (findOwningArrayController(self).isNull())
        return blinkFailed();
    BMICDevice &transport = cage;
    PhysicalDriveMap selection(transport);
    excludeHBAModePortDrives(self, cage.getDriveMap(), selection);
    return blinkDrives(*this, transport, selection);
}

Core::OperationReturn WriteDeviceBlink::visit(Schema::StorageEnclosure &enclosure) {
    const Core::DevicePtr self = enclosure.GetSharedThis();
    if (findOwningArrayController(self).isNull())
        return blinkFailed();
    BMICDevice &transport = enclosure;
    PhysicalDriveMap source(transport);
    Core::DeviceList cages = blinkDevicesBelow(self, SM::DriveCage::ATTR_VALUE_TYPE_DRIVE_CAGE);
    for (Core::DeviceList::iterator it = cages.begin(); it != cages.end(); ++it) {
        Schema::DriveCage *cage = dynamic_cast<Schema::DriveCage *>(it->get());
        if (cage != nullptr)
            source |= cage->getDriveMap();
    }
    PhysicalDriveMap selection(transport);
    excludeHBAModePortDrives(self, source, selection);
    return blinkDrives(*this, transport, selection);
}

} // namespace Operations
