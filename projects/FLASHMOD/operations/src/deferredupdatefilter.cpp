#include "deferredupdatefilter.h"

#include "associationportdevice.h"
#include "deviceassociation.h"
#include "discoverarray.h"
#include "discoverphysicaldrive.h"
#include "flashcontrollerattributes.h"
#include "flashoperationframe.h"
#include "interfaceflashmod.h"
#include "schemaphysicaldrive.h"
#include "schemaport.h"
#include "sharedfilters.h"

#include <string>

namespace FlashFrame {

namespace {

namespace Reason = Interface::FlashMod::UnavailableOperationReason;
namespace AC = Interface::StorageMod::ArrayController;
namespace PD = Interface::StorageMod::PhysicalDrive;
namespace Port = Interface::StorageMod::Port;
namespace Attr = FlashControllerAttributes;

// The text of the attribute, or the stand-in for an absent one.
std::string textOr(const Core::Device &device, const char *name, const char *unknown) {
    return device.hasAttribute(name) ? device.getAttributeAsString(name) : std::string(unknown);
}

Core::DevicePtr portOf(Core::Device &drive) {
    const char *name = Interface::StorageMod::Port::ASSOCIATION_PORT_DEVICE;
    if (!drive.HasAssociation(name))
        return Core::DevicePtr();
    Core::DeviceAssociationPtr association = drive.GetAssociation(name);
    if (association.isNull() || association->devicesBegin() == association->devicesEnd())
        return Core::DevicePtr();
    return *association->devicesBegin();
}

bool formatCovers(const Core::Device &controller, const Core::Device &drive,
                  Core::FilterReturn &verdict) {
    if (!controller.hasAttribute(Attr::ATTR_NAME_DDFF_VERSION)) {
        publishUnavailableReason(verdict,
                                 Reason::ATTR_VALUE_UNAVAILABLE_REASON_DDFF_VERSION_NOT_AVAILABLE);
        return false;
    }
    const std::string version = controller.getAttributeAsString(Attr::ATTR_NAME_DDFF_VERSION);
    const std::string protocol = drive.getAttributeAsString(PD::ATTR_NAME_PROTOCOL);
    const bool sas = protocol == PD::ATTR_VALUE_PROTOCOL_SAS;
    const bool sata = protocol == PD::ATTR_VALUE_PROTOCOL_SATA;
    if ((version == Attr::ATTR_VALUE_DDFF_VERSION_SAS_ONLY && !sas) ||
        (version == Attr::ATTR_VALUE_DDFF_VERSION_SAS_AND_SATA && !sas && !sata)) {
        publishUnavailableReason(
            verdict, Reason::ATTR_VALUE_UNAVAILABLE_REASON_DRIVE_TYPE_NOT_SUPPORTED_BY_DDFF);
        return false;
    }
    return true;
}

void checkDriveRole(const Core::Device &controller, Core::Device &drive,
                    Core::FilterReturn &verdict) {
    if (!drive.hasAttribute(PD::ATTR_NAME_DRIVE_TYPE)) {
        publishUnavailableReason(verdict,
                                 Reason::ATTR_VALUE_UNAVAILABLE_REASON_DRIVE_TYPE_UNAVAILABLE);
        return;
    }
    const std::string type = drive.getAttributeAsString(PD::ATTR_NAME_DRIVE_TYPE);
    const std::string mode =
        textOr(controller, AC::ATTR_NAME_CONTROLLER_MODE, "ATTR_VALUE_CONTROLLER_MODE_UNKNOWN");
    const std::string pendingMode = textOr(controller, AC::ATTR_NAME_PENDING_CONTROLLER_MODE,
                                           "ATTR_VALUE_PENDING_CONTROLLER_MODE_UNKNOWN");
    const Core::DevicePtr port = portOf(drive);
    const std::string portMode = port.isNull() ? std::string(Port::ATTR_VALUE_PORT_MODE_UNKNOWN)
                                               : textOr(*port, Port::ATTR_NAME_PORT_MODE,
                                                        Port::ATTR_VALUE_PORT_MODE_UNKNOWN);
    const std::string pendingPortMode =
        port.isNull() ? std::string(Port::ATTR_VALUE_PENDING_PORT_MODE_UNKNOWN)
                      : textOr(*port, Port::ATTR_NAME_PENDING_PORT_MODE,
                               Port::ATTR_VALUE_PENDING_PORT_MODE_UNKNOWN);
    const bool hbaDrive = type == PD::ATTR_VALUE_DRIVE_TYPE_UNSUPPORTED_FOR_RAID ||
                          type == PD::ATTR_VALUE_DRIVE_TYPE_HBA_MODE ||
                          type == PD::ATTR_VALUE_DRIVE_TYPE_HBA_MODE_PENDING ||
                          mode == AC::ATTR_VALUE_CONTROLLER_MODE_HBA ||
                          pendingMode == AC::ATTR_VALUE_PENDING_CONTROLLER_MODE_HBA ||
                          portMode == Port::ATTR_VALUE_PORT_MODE_HBA ||
                          pendingPortMode == Port::ATTR_VALUE_PENDING_PORT_MODE_HBA ||
                          (type == PD::ATTR_VALUE_DRIVE_TYPE_UNASSIGNED &&
                           (portMode == Port::ATTR_VALUE_PORT_MODE_MIXED ||
                            pendingPortMode == Port::ATTR_VALUE_PENDING_PORT_MODE_MIXED));
    if (hbaDrive)
        publishUnavailableReason(verdict, Reason::ATTR_VALUE_UNAVAILABLE_REASON_DRIVE_TYPE_HBA);
    // The image has room for four characters of revision.
    if (drive.hasAttribute(Attr::ATTR_NAME_FIRMWARE_REVISION) &&
        drive.getAttributeAsString(Attr::ATTR_NAME_FIRMWARE_REVISION).size() > 4)
        publishUnavailableReason(
            verdict,
            Reason::ATTR_VALUE_UNAVAILABLE_REASON_FW_REVISION_LENGTH_NOT_SUPPORTED_BY_DDFF);
}

} // namespace

Core::FilterReturn deferredUpdateAvailability(const Common::shared_ptr<Core::Device> &drive,
                                              int pendingSwitch, bool checkRole) {
    Core::FilterReturn verdict;
    const Common::shared_ptr<Core::Device> controller =
        drive.isNull() ? drive : driveArrayController(drive);
    if (controller.isNull()) {
        publishUnavailableReason(verdict,
                                 Reason::ATTR_VALUE_UNAVAILABLE_REASON_OPERATION_NOT_APPLICABLE);
        return verdict;
    }
    FilterControllerStatus status;
    FilterOFAStatus activation(pendingSwitch);
    if (!applyWhileAvailable(status, controller, verdict) ||
        !applyWhileAvailable(activation, controller, verdict))
        return verdict;
    if (formatCovers(*controller, *drive, verdict) && checkRole)
        checkDriveRole(*controller, *drive, verdict);
    return verdict;
}

} // namespace FlashFrame
