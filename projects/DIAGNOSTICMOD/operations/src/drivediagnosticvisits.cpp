/*
 * Builds the diagnostic tree of three kinds of drive: physical drives, physical drives outside the
 * array controller model, and tape drives. Each visit first publishes the drive's node and then
 * hangs decoded structures under it, so the order of the calls is also the order in which the
 * structures are added. The physical and tape drive visits send commands and look up the owning
 * controller, whose firmware family decides whether the VPD pages are read. The remaining visit
 * works from attributes that are already on the device.
 */
#include "readdevicediagnosticinfo.h"

#include "drivecmds.h"
#include "driveidentification.h"
#include "interfacediagnosticmod.h"
#include "interfacestoragemod.h"
#include "marketingblocks.h"
#include "owningdevice.h"
#include "productidnormalizer.h"
#include "schemaarraycontroller.h"
#include "schemanonzentaarrayphysicaldrive.h"
#include "schemaphysicaldrive.h"
#include "schematapedrive.h"
#include "storageidentifiers.h"

#include <cstring>

namespace {

namespace DriveTree = Interface::DiagnosticMod::AttributeComposite;
namespace Drive = Interface::StorageMod::PhysicalDrive;

// Drive attributes that no identifier of the storage model names yet, so
// their texts are spelt here.
const char *const DRIVE_CURRENT_TEMPERATURE = "ATTR_NAME_CURRENT_TEMPERATURE";
const char *const DRIVE_SUPPORTED_LOG_PAGE_LIST = "ATTR_NAME_EXINFO_SUPPORTED_LOG_PAGE_LIST";
const char *const DRIVE_INTERFACE_PREFIX = "ATTR_VALUE_INTERFACE_";

// Compared as whole values, so an interface missing from this list gets no wear gauge even if its
// text contains SSD. Each interface needs both its plain and its 4K form.
const char *const SSD_INTERFACES[] = {
    "ATTR_VALUE_INTERFACE_SAS_SSD",  "ATTR_VALUE_INTERFACE_SAS_SSD_4K",
    "ATTR_VALUE_INTERFACE_SATA_SSD", "ATTR_VALUE_INTERFACE_SATA_SSD_4K",
    "ATTR_VALUE_INTERFACE_NVME_SSD", "ATTR_VALUE_INTERFACE_NVME_SSD_4K",
};

// The status of a read the controller answers from its cached copy: CHECK
// CONDITION, ILLEGAL REQUEST, medium not present; its reply is still valid.
bool isCachedReplyStatus(const SCSIStatus &status) {
    // All four fields have to match. The same sense key and ASC with an ASCQ of 0x01, for example,
    // counts as an ordinary failure and its buffer is not shown.
    return status.getScsiStatus() == 0x02 && status.getSenseKey() == 0x05 &&
           status.getASC() == 0x3A && status.getASCQ() == 0x00;
}

// One statistics period to read, with the two labels its dump may carry: plain after a successful
// read, cached when the reply is accepted through isCachedReplyStatus.
struct MnpPass {
    uint8_t period;
    const char *plain;
    const char *cached;
};

// Maps a device attribute to the member name it gets in the PHYSICAL_DRIVE_INFO structure.
struct DriveInfoRow {
    const char *memberName;
    const char *attributeName;
};

// Attributes copied unchanged, in the order they are added. Interface and LogicalBlockSize are
// handled outside the table because one has its prefix cut and the other has a default.
const DriveInfoRow DRIVE_INFO_MEMBERS[] = {
    {"WWID", Drive::ATTR_NAME_WWID},
    {"DriveModel", Drive::ATTR_NAME_DRIVE_MODEL},
    {"SerialNumber", Drive::ATTR_NAME_SERIAL_NUMBER},
    {"FirmwareRevision", Drive::ATTR_NAME_FIRMWARE_REVISION},
    {"TotalBlocks", Drive::ATTR_NAME_TOTAL_BLOCKS},
    {"MarketingBlocks", Drive::ATTR_NAME_MARKETING_BLOCKS},
};

// The interface value less its prefix; a text without the prefix is whole.
std::string interfaceMemberText(const std::string &value) {
    const size_t prefix = std::strlen(DRIVE_INTERFACE_PREFIX);
    // ATTR_VALUE_INTERFACE_SAS_SSD becomes SAS_SSD. A value shorter than the prefix simply
    // compares unequal, so substr is never reached with a position past the end.
    if (value.compare(0, prefix, DRIVE_INTERFACE_PREFIX) == 0)
        return value.substr(prefix);
    return value;
}

} // namespace

namespace Operations {

// Decides for both physical drive visits whether decodeSsdWearGauge runs.
bool ReadDeviceDiagnosticInfo::hasSsdInterface(const Core::Device &drive) {
    for (const char *value : SSD_INTERFACES)
        if (drive.hasAttributeValue(Drive::ATTR_NAME_INTERFACE, value))
            return true;
    return false;
}

// A null controller gives false, so a drive whose owner was not found is treated like one outside
// the family and its pages are still read.
bool ReadDeviceDiagnosticInfo::isVtxBriskelFamily(
    const Common::shared_ptr<Core::Device> &controller) {
    return !controller.isNull() &&
           controller->hasAttributeValue(
               Interface::StorageMod::ArrayController::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY,
               Interface::StorageMod::ArrayController::
                   ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_VTX_BRISKEL);
}

// Collects everything for a drive behind a controller. A failed statistics or error log read is
// recorded on the node and the visit carries on, so one refused command does not cost the
// structures that follow.
Core::OperationReturn ReadDeviceDiagnosticInfo::visit(Schema::PhysicalDrive &device) {
    Core::OperationReturn result;
    Core::AttributeCompositePtr node =
        publishDiagnosticNode(device, Drive::ATTR_VALUE_TYPE_PHYSICAL_DRIVE, result);
    // The search starts at the parent and may yield null, which isVtxBriskelFamily accepts.
    Common::shared_ptr<Core::Device> controller = findOwningController(device.GetParent());
    const uint16_t number = device.getDeviceNumber();
    const Common::shared_ptr<Core::Device> self = device.GetSharedThis();

    decodePhysicalDriveStatus(device, node, number, self);
    if (hasSsdInterface(device))
        decodeSsdWearGauge(device, node);

    const MnpPass passes[] = {
        {MNP_STATISTICS_SINCE_FACTORY, DriveTree::ATTR_VALUE_VARIATION_MNP_SINCE_FACTORY,
         DriveTree::ATTR_VALUE_VARIATION_MNP_SINCE_FACTORY_CACHED},
        {MNP_STATISTICS_SINCE_RESET, DriveTree::ATTR_VALUE_VARIATION_MNP_SINCE_RESET,
         DriveTree::ATTR_VALUE_VARIATION_MNP_SINCE_RESET_CACHED},
    };
    for (const MnpPass &pass : passes) {
        // Built anew in each pass, so the status and buffer of one period cannot be mistaken for
        // those of the other.
        SenseMNPStatistics statistics(number, pass.period, MNP_STATISTICS_SECOND_SELECTOR);
        const bool read = statistics.execute(device);
        // There are three outcomes: a good read is dumped under the plain label, a cached reply is
        // reported as an error and also dumped under the cached label, and any other failure is
        // only reported.
        if (!read)
            publishCommandError(statistics, "SENSE_MNP_STATISTICS", node, pass.plain);
        if (!read && !isCachedReplyStatus(statistics))
            continue;
        appendStructureDump(node, "SENSE_MNP_STATISTICS", read ? pass.plain : pass.cached,
                            statistics.buffer(), statistics.bufferSize(), self);
    }

    SensePhysicalDriveCommand<GetSerialSCSIPhysicalDriveErrorLogTrait, false> errorLog(number);
    const bool logRead = errorLog.execute(device);
    // Unlike the statistics above, a cached reply is not reported as an error here; it is dumped
    // with its own variation label, while a normal read carries none.
    if (logRead || isCachedReplyStatus(errorLog))
        appendStructureDump(node, "SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG",
                            logRead ? nullptr
                                    : DriveTree::ATTR_VALUE_VARIATION_SERIAL_SCSI_DRIVE_LOG_CACHED,
                            errorLog.buffer(), errorLog.bufferSize(), self);
    else
        publishCommandError(errorLog, "SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG", node, nullptr);

    // These three reads are left out for the VTX_BRISKEL family; the extended drive data below is
    // decoded in either case.
    if (!isVtxBriskelFamily(controller)) {
        decodeModeSense10(device, node);
        decodeVpdPage80(device, node);
        decodeVpdPage83(device, node);
    }
    decodeExtendedDriveData(device, device, node, number);
    return result;
}

// What discovery and the drive reads published, as one structure; no
// command is sent.
Core::OperationReturn ReadDeviceDiagnosticInfo::visit(Schema::NonZentaArrayPhysicalDrive &device) {
    Core::OperationReturn result;
    Core::AttributeCompositePtr node =
        publishDiagnosticNode(device,
                              Interface::StorageMod::NonZentaArrayPhysicalDrive::
                                  ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE,
                              result);
    Core::AttributeCompositePtr info = appendStructureNode(node, "PHYSICAL_DRIVE_INFO", nullptr);
    // Added outside the table because the published value is shortened by interfaceMemberText
    // first.
    if (device.hasAttribute(Drive::ATTR_NAME_INTERFACE))
        addTextMember(info, "Interface",
                      interfaceMemberText(device.getAttributeAsString(Drive::ATTR_NAME_INTERFACE)));
    for (const DriveInfoRow &row : DRIVE_INFO_MEMBERS)
        addAttributeMember(info, device, row.attributeName, row.memberName);
    // This member is present even when no block size was published; it then shows 512.
    addTextMember(info, "LogicalBlockSize",
                  device.hasAttribute(Drive::ATTR_NAME_BLOCK_SIZE)
                      ? device.getAttributeAsString(Drive::ATTR_NAME_BLOCK_SIZE)
                      : std::string("512"));
    addAttributeMember(info, device, DRIVE_CURRENT_TEMPERATURE, "CurrentTemperature");
    addAttributeMember(info, device, DRIVE_SUPPORTED_LOG_PAGE_LIST, "SupportedLogPageList");
    if (hasSsdInterface(device))
        decodeSsdWearGauge(device, node);
    return result;
}

// The drive status, the special inquiry (no cached reply here) and, outside
// the VTX_BRISKEL family, the VPD pages.
Core::OperationReturn ReadDeviceDiagnosticInfo::visit(Schema::TapeDrive &device) {
    Core::OperationReturn result;
    Core::AttributeCompositePtr node = publishDiagnosticNode(
        device, Interface::StorageMod::TapeDrive::ATTR_VALUE_TYPE_TAPE_DRIVE, result);
    // Uses findOwningArrayController, where the physical drive visit uses findOwningController;
    // the result is again allowed to be null.
    Common::shared_ptr<Core::Device> controller = findOwningArrayController(device.GetParent());
    const uint16_t number = device.getDeviceNumber();
    const Common::shared_ptr<Core::Device> self = device.GetSharedThis();

    decodePhysicalDriveStatus(device, node, number, self);
    SensePhysicalDriveCommand<PassThroughSpecialInquiryTrait, false> inquiry(number);
    readStructure(inquiry, device, "PASS_THROUGH_SPECIAL_INQUIRY", node, self);
    if (!isVtxBriskelFamily(controller)) {
        decodeVpdPage80(device, node);
        decodeVpdPage83(device, node);
    }
    return result;
}

} // namespace Operations
