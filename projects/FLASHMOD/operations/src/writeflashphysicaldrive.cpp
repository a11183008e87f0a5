#include "writeflashphysicaldrive.h"

#include "debuglog.h"
#include "driveidentification.h"
#include "executecommand.h"
#include "firmwarecmds.h"
#include "firmwaredownload.h"
#include "flashoperationframe.h"
#include "interfaceflashmod.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "nvmecmds.h"
#include "schemanonzentaarrayphysicaldrive.h"
#include "schemaphysicaldrive.h"
#include "sharedfilters.h"
#include "stringutils.h"
#include "transport.h"

#include <string>

namespace Operations {

namespace {

namespace DriveNames = Interface::FlashMod::PhysicalDrive;
namespace DriveResult = Interface::KORALMod::OperationReturn;
namespace DriveCap = Interface::KORALMod::Capability;
namespace DriveIds = Interface::StorageMod::PhysicalDrive;
namespace NvmeIds = Interface::StorageMod::NonZentaArrayPhysicalDrive;
using FirmwareDownload::COMBINED;
using FirmwareDownload::PIECES;
using FirmwareDownload::WHOLE;
using Interface::KORALMod::Device::ATTR_NAME_TYPE;

const int DRIVE_FLASH_LOG = 0x2;
const uint32_t DRIVE_PIECE_SIZE = 32768;
const uint32_t ATA_BLOCK = 512;
// 255 blocks of 512 bytes.
const uint32_t ATA_WHOLE_IMAGE_LIMIT = 130560;
const uint32_t ANY_SIZE = 0xFFFFFFFFu;

const FirmwareDownload::ModeTransfer WRITE_BUFFER_MODES[] = {
    {5, WHOLE}, {7, PIECES}, {14, PIECES}, {239, COMBINED}};
const FirmwareDownload::ModeTransfer ATA_SUBCOMMANDS[] = {
    {3, PIECES}, {7, WHOLE}, {14, PIECES}, {239, COMBINED}};

// NVMe: the image in pieces of 1024 dwords, the commit with its own time-out.
const uint32_t NVME_PIECE_DWORDS = 1024;
const uint32_t NVME_COMMIT_TIMEOUT = 60;
const uint32_t NVME_HIGHEST_SLOT = 7;

// The commit actions in the order offered, with the value sent for each.
struct CommitAction {
    const char *const *text;
    int value; // -1: never sent
    bool sendsImage;
};
const CommitAction COMMIT_ACTIONS[] = {
    {&DriveNames::ATTR_VALUE_NVME_FIRMWARE_COMMIT_ACTION_REPLACE_NO_ACTIVATE, 0, true},
    {&DriveNames::ATTR_VALUE_NVME_FIRMWARE_COMMIT_ACTION_REPLACE_ACTIVATE_ON_RESET, 1, true},
    {&DriveNames::ATTR_VALUE_NVME_FIRMWARE_COMMIT_ACTION_ACTIVATE_ON_RESET, 2, false},
    {&DriveNames::ATTR_VALUE_NVME_FIRMWARE_COMMIT_ACTION_ACTIVATE_WITHOUT_RESET, 3, false},
    {&DriveNames::ATTR_VALUE_NVME_FIRMWARE_COMMIT_ACTION_ACTIVATE, -1, false},
    {&DriveNames::ATTR_VALUE_NVME_FIRMWARE_COMMIT_ACTION_REPLACE_ACTIVATE, -1, false},
};
const size_t COMMIT_ACTION_COUNT = sizeof(COMMIT_ACTIONS) / sizeof(COMMIT_ACTIONS[0]);
const int ACTIVATE_WITHOUT_RESET_VALUE = 3;

bool hasDriveType(const Core::Device &device, const char *type) {
    return device.hasAttributeValue(ATTR_NAME_TYPE, type);
}

bool isNvmeDrive(const Core::Device &drive) {
    return drive.hasAttributeValue(DriveIds::ATTR_NAME_PROTOCOL,
                                   DriveIds::ATTR_VALUE_PROTOCOL_NVME);
}

// Activation without reset is offered and accepted unless the drive says
// it cannot.
bool refusesActivationWithoutReset(const Core::Device &drive) {
    return drive.isAttributeFalse(NvmeIds::ATTR_NAME_NVME_FW_ACTIVATION_WITHOUT_RESET_SUPPORT);
}

// The sending step of the SCSI path: WRITE BUFFER with buffer id 0, or
// DOWNLOAD MICROCODE.
class DriveSteps : public FirmwareDownload::Steps {
public:
    DriveSteps(bool ata, SCSIDevice &transport, Core::OperationReturn &result)
        : m_ata(ata), m_transport(transport), m_result(result) {}
    void send(int mode, unsigned char *data, uint32_t size, uint32_t chunk) override {
        if (m_ata) {
            FlashATAPhysicalDriveFirmware command(mode, data, size, chunk);
            FirmwareDownload::sendCommand(command, m_transport, DriveNames::ATTR_NAME_BUFFER_SIZE,
                                          m_result);
        } else {
            FlashPhysicalDriveFirmware command(mode, data, size, chunk, 0);
            FirmwareDownload::sendCommand(command, m_transport, DriveNames::ATTR_NAME_BUFFER_SIZE,
                                          m_result);
        }
    }

private:
    bool m_ata;
    SCSIDevice &m_transport;
    Core::OperationReturn &m_result;
};

// Which reset a commit's failure asks for: status code type 1 (command
// specific, no other flag) with the activation codes; null for any other.
const char *resetRequiredBy(const Core::OperationReturn &result) {
    if (!result.hasAttribute(DriveResult::ATTR_NAME_NVME_COMMAND_STATUS))
        return nullptr;
    const uint16_t status = Common::toInteger<unsigned short>(
        result.getAttributeAsString(DriveResult::ATTR_NAME_NVME_COMMAND_STATUS));
    if ((status >> 8) != 1)
        return nullptr;
    switch (status & 0xFF) {
    case 0x0B:
        return DriveNames::ATTR_VALUE_NVME_RESET_REQUIRED_TO_ACTIVATE_FW_CONVENTIONAL;
    case 0x10:
        return DriveNames::ATTR_VALUE_NVME_RESET_REQUIRED_TO_ACTIVATE_FW_NVM_SUBSYSTEM;
    case 0x11:
        return DriveNames::ATTR_VALUE_NVME_RESET_REQUIRED_TO_ACTIVATE_FW_RESET;
    default:
        return nullptr;
    }
}

// After a successful commit: a reset for the actions that activate at the
// next reset, none for the activation without reset, nothing for a plain
// replace.
const char *resetAfterCommit(int value) {
    switch (value) {
    case 1:
    case 2:
        return DriveNames::ATTR_VALUE_NVME_RESET_REQUIRED_TO_ACTIVATE_FW_RESET;
    case ACTIVATE_WITHOUT_RESET_VALUE:
        return DriveNames::ATTR_VALUE_NVME_RESET_REQUIRED_TO_ACTIVATE_FW_NONE;
    default:
        return nullptr;
    }
}

} // namespace

WriteFlashPhysicalDrive::WriteFlashPhysicalDrive()
    : Core::DeviceOperation(FlashFrame::PASS_FLAGS) {}

WriteFlashPhysicalDrive::~WriteFlashPhysicalDrive() {}

std::string WriteFlashPhysicalDrive::name() {
    return DriveNames::OPERATION_WRITE_FLASH_PHYSICAL_DRIVE;
}

int WriteFlashPhysicalDrive::type() { return TYPE_WRITE; }

Core::OperationReturn WriteFlashPhysicalDrive::visit(Schema::PhysicalDrive &drive) {
    return flashDrive(drive, false);
}

Core::OperationReturn WriteFlashPhysicalDrive::visit(Schema::NonZentaArrayPhysicalDrive &drive) {
    return flashDrive(drive, isNvmeDrive(drive));
}

Core::OperationReturn WriteFlashPhysicalDrive::flashDrive(Core::Device &drive, bool nvmePath) {
    Core::OperationReturn result(DriveResult::ATTR_VALUE_STATUS_SUCCESS);
    const Common::shared_ptr<Core::Device> held = drive.GetSharedThis();
    result = nvmePath ? flashNVMEDrive(held) : flashSCSIDrive(held);
    const std::string uniqueId = drive.getAttributeAsString(DriveResult::ATTR_NAME_UNIQUE_ID);
    if (!uniqueId.empty())
        FlashFrame::publishText(result, DriveResult::ATTR_NAME_UNIQUE_ID, uniqueId);
    return result;
}

// --- the SCSI path --------------------------------------------------------------------

Core::OperationReturn
WriteFlashPhysicalDrive::flashSCSIDrive(const Common::shared_ptr<Core::Device> &drive) {
    Core::OperationReturn result(DriveResult::ATTR_VALUE_STATUS_SUCCESS);
    const bool ata = hasArgument(DriveNames::ATTR_NAME_ATA_PASSTHRU_DOWNLOAD_MICROCODE_SUBCOMMAND);
    SCSIDevice *transport = drive.isNull() ? nullptr : dynamic_cast<SCSIDevice *>(drive.get());
    if (transport == nullptr) {
        FlashFrame::publishStatus(result, DriveResult::ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE);
        return result;
    }
    const char *modeName = ata ? DriveNames::ATTR_NAME_ATA_PASSTHRU_DOWNLOAD_MICROCODE_SUBCOMMAND
                               : DriveNames::ATTR_NAME_SCSI_WRITE_BUFFER_MODE;
    uint8_t mode = 0;
    if (!FirmwareDownload::byteArgument(*this, modeName, isNvmeDrive(*drive) ? 7 : 239, mode,
                                        result))
        return result;
    // The activation alone is no accepted mode; it needs no image.
    if (mode != FirmwareDownload::ACTIVATE_MODE) {
        FlashFrame::requireArgument(*this, DriveNames::ATTR_NAME_BUFFER_ADDRESS, result);
        FlashFrame::requireArgument(*this, DriveNames::ATTR_NAME_BUFFER_SIZE, result);
    }
    if (!result.isSuccess())
        return result;
    FirmwareDownload::Image image;
    if (mode != FirmwareDownload::ACTIVATE_MODE &&
        !FirmwareDownload::imageArguments(*this, DriveNames::ATTR_NAME_BUFFER_ADDRESS,
                                          DriveNames::ATTR_NAME_BUFFER_SIZE, image, result))
        return result;

    if (ata)
        Common::DebugLog::printMasked(DRIVE_FLASH_LOG,
                                      "Flash started ATA DOWNLOAD UCODE - mode:0x%02X", mode);
    else
        Common::DebugLog::printMasked(DRIVE_FLASH_LOG,
                                      "Flash started SCSI WRITE BUFFER - mode:0x%02X", mode);
    const FirmwareDownload::Transfer transfer =
        ata ? FirmwareDownload::transferOf(ATA_SUBCOMMANDS, 4, mode)
            : FirmwareDownload::transferOf(WRITE_BUFFER_MODES, 4, mode);
    const char *transferName =
        ata ? DriveNames::ATTR_NAME_ATA_PASSTHRU_DOWNLOAD_MICROCODE_TRANSFER_SIZE
            : DriveNames::ATTR_NAME_SCSI_WRITE_TRANSFER_SIZE;
    uint32_t chunk = DRIVE_PIECE_SIZE;
    if (transfer == PIECES || transfer == COMBINED)
        FirmwareDownload::transferSizeArgument(*this, transferName, DRIVE_PIECE_SIZE, chunk,
                                               result);
    // DOWNLOAD MICROCODE counts whole blocks, while the data carry the bytes.
    if (result.isSuccess() && ata && transfer != FirmwareDownload::NOT_ACCEPTED) {
        if (transfer != WHOLE && chunk % ATA_BLOCK != 0)
            FlashFrame::refuseArgument(transferName, result);
        else if (image.size % ATA_BLOCK != 0)
            FlashFrame::refuseArgument(DriveNames::ATTR_NAME_BUFFER_SIZE, result);
    }
    if (result.isSuccess()) {
        DriveSteps steps(ata, *transport, result);
        // An empty image under the combined value still sends the activation.
        FirmwareDownload::sendDownload(transfer, mode, image, chunk, nullptr,
                                       ata ? "Activating firmware ATA DOWNLOAD UCODE"
                                           : "Activating firmware SCSI WRITE BUFFER",
                                       steps, result);
    }
    FirmwareDownload::logOutcome(result);
    return result;
}

uint32_t WriteFlashPhysicalDrive::maxTransferSize(const Common::shared_ptr<Core::Device> &drive) {
    if (!drive.isNull() && hasDriveType(*drive, Interface::StorageMod::NonZentaArrayPhysicalDrive::
                                                    ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE))
        return FirmwareDownload::WRITE_BUFFER_TRANSFER;
    return FirmwareDownload::maxTransferSize(drive);
}

Common::shared_ptr<Core::Capability>
WriteFlashPhysicalDrive::describeSCSIArguments(const Common::shared_ptr<Core::Device> &drive) {
    using namespace FirmwareDownload;
    const uint32_t maximum = maxTransferSize(drive);
    Common::shared_ptr<Core::Capability> root(new Core::Capability);
    root->addCapability(bufferAddressClass());

    Common::shared_ptr<Core::Capability> modes = byteListClass(
        DriveNames::ATTR_NAME_SCSI_WRITE_BUFFER_MODE, DriveCap::ATTR_VALUE_INSTANCE_TYPE_STRING);
    const bool nvme = !drive.isNull() && isNvmeDrive(*drive);
    for (const ModeTransfer &row : WRITE_BUFFER_MODES) {
        const bool whole = row.transfer == WHOLE;
        if (nvme && row.mode != COMBINED_MODE)
            continue;
        Common::shared_ptr<Core::Capability> value =
            byteValue(uint8_t(row.mode), nvme || row.mode == 7);
        if (!whole)
            value->addCapability(transferSizeClass(DriveNames::ATTR_NAME_SCSI_WRITE_TRANSFER_SIZE,
                                                   maximum, DRIVE_PIECE_SIZE));
        value->addCapability(bufferSizeClass(whole ? maximum : ANY_SIZE));
        modes->addCapability(value);
    }
    root->addCapability(modes);

    if (drive.isNull() ||
        !drive->hasAttributeValue(DriveIds::ATTR_NAME_PROTOCOL, DriveIds::ATTR_VALUE_PROTOCOL_SATA))
        return root;
    Common::shared_ptr<Core::Capability> subcommands =
        byteListClass(DriveNames::ATTR_NAME_ATA_PASSTHRU_DOWNLOAD_MICROCODE_SUBCOMMAND,
                      DriveCap::ATTR_VALUE_INSTANCE_TYPE_NUMERIC);
    for (const ModeTransfer &row : ATA_SUBCOMMANDS) {
        Common::shared_ptr<Core::Capability> value = byteValue(uint8_t(row.mode));
        if (row.transfer != WHOLE)
            value->addCapability(transferSizeClass(
                DriveNames::ATTR_NAME_ATA_PASSTHRU_DOWNLOAD_MICROCODE_TRANSFER_SIZE, maximum,
                DRIVE_PIECE_SIZE));
        value->addCapability(bufferSizeClass(ATA_WHOLE_IMAGE_LIMIT));
        subcommands->addCapability(value);
    }
    root->addCapability(subcommands);
    return root;
}

// --- the NVMe path --------------------------------------------------------------------

Core::OperationReturn
WriteFlashPhysicalDrive::flashNVMEDrive(const Common::shared_ptr<Core::Device> &drive) {
    Core::OperationReturn result(DriveResult::ATTR_VALUE_STATUS_SUCCESS);
    NVMEDevice *transport = drive.isNull() ? nullptr : dynamic_cast<NVMEDevice *>(drive.get());
    if (transport == nullptr) {
        FlashFrame::publishStatus(result, DriveResult::ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE);
        return result;
    }
    const std::string text =
        hasArgument(DriveNames::ATTR_NAME_NVME_FIRMWARE_COMMIT_ACTION)
            ? getArgumentAsString(DriveNames::ATTR_NAME_NVME_FIRMWARE_COMMIT_ACTION)
            : std::string(DriveNames::ATTR_VALUE_NVME_FIRMWARE_COMMIT_ACTION_REPLACE_NO_ACTIVATE);
    const CommitAction *action = nullptr;
    for (const CommitAction &row : COMMIT_ACTIONS)
        if (text == *row.text)
            action = &row;
    if (action == nullptr || action->value < 0 ||
        (action->value == ACTIVATE_WITHOUT_RESET_VALUE && refusesActivationWithoutReset(*drive))) {
        FlashFrame::publishStatus(result, DriveResult::ATTR_VALUE_STATUS_ARGUMENT_INVALID);
        return result;
    }
    // A slot beyond the commit's three bits is refused, never retargeted.
    uint32_t slot = 0;
    if (!FirmwareDownload::numberArgument(*this, DriveNames::ATTR_NAME_NVME_FIRMWARE_SLOT,
                                          NVME_HIGHEST_SLOT, 0, slot, result))
        return result;

    if (action->sendsImage) {
        if (!FlashFrame::requireArgument(*this, DriveNames::ATTR_NAME_BUFFER_ADDRESS, result) ||
            !FlashFrame::requireArgument(*this, DriveNames::ATTR_NAME_BUFFER_SIZE, result))
            return result;
        FirmwareDownload::Image image;
        if (!FirmwareDownload::imageArguments(*this, DriveNames::ATTR_NAME_BUFFER_ADDRESS,
                                              DriveNames::ATTR_NAME_BUFFER_SIZE, image, result))
            return result;
        // The download counts whole dwords.
        if (image.size == 0 || image.size % 4 != 0) {
            FlashFrame::refuseArgument(DriveNames::ATTR_NAME_BUFFER_SIZE, result);
            return result;
        }
        Common::DebugLog::printMasked(DRIVE_FLASH_LOG, "NVMe Download transfer size = %u B",
                                      NVME_PIECE_DWORDS * 4);
        NVMEFirmwareDownload download(image.data, image.size / 4, NVME_PIECE_DWORDS);
        executeCommandAndPublishStatus(download, *transport, result);
    }
    if (!result.isSuccess())
        return result;

    Common::DebugLog::printMasked(DRIVE_FLASH_LOG, "NVMe Commit action = %u, slot = %u",
                                  unsigned(action->value), unsigned(slot));
    NVMEFirmwareCommit commit(uint32_t(action->value), uint8_t(slot), NVME_COMMIT_TIMEOUT);
    executeCommandAndPublishStatus(commit, *transport, result);
    const char *reset =
        result.isSuccess() ? resetAfterCommit(action->value) : resetRequiredBy(result);
    if (reset != nullptr)
        FlashFrame::publishText(result, DriveNames::ATTR_NAME_NVME_RESET_REQUIRED_TO_ACTIVATE_FW,
                                reset);
    return result;
}

Common::shared_ptr<Core::Capability>
WriteFlashPhysicalDrive::describeNVMEArguments(const Common::shared_ptr<Core::Device> &drive) {
    Common::shared_ptr<Core::Capability> root(new Core::Capability);
    Common::shared_ptr<Core::Capability> actions = FlashFrame::argumentClass(
        DriveNames::ATTR_NAME_NVME_FIRMWARE_COMMIT_ACTION,
        DriveCap::ATTR_VALUE_INSTANCE_TYPE_STRING, DriveCap::ATTR_VALUE_INSTANCE_RANGE_CLOSED);
    for (const CommitAction &row : COMMIT_ACTIONS) {
        if (row.value < 0 || (row.value == ACTIVATE_WITHOUT_RESET_VALUE && !drive.isNull() &&
                              refusesActivationWithoutReset(*drive)))
            continue;
        const bool first = &row == &COMMIT_ACTIONS[0];
        Common::shared_ptr<Core::Capability> value =
            FlashFrame::argumentValue(Core::AttributeValue(*row.text), first, first);
        if (row.sendsImage) {
            value->addCapability(FirmwareDownload::bufferAddressClass());
            Common::shared_ptr<Core::Capability> size =
                FirmwareDownload::bufferSizeClass(0xFFFFFFFCu);
            FlashFrame::publishText(*size, DriveCap::ATTR_NAME_MINIMUM_VALUE, "4");
            value->addCapability(size);
        }
        actions->addCapability(value);
    }
    root->addCapability(actions);

    Common::shared_ptr<Core::Capability> slots = FlashFrame::argumentClass(
        DriveNames::ATTR_NAME_NVME_FIRMWARE_SLOT, DriveCap::ATTR_VALUE_INSTANCE_TYPE_STRING,
        DriveCap::ATTR_VALUE_INSTANCE_RANGE_CLOSED);
    const bool counted =
        !drive.isNull() && drive->hasAttribute(NvmeIds::ATTR_NAME_NVME_FW_SLOT_COUNT);
    const std::string count =
        counted ? drive->getAttributeAsString(NvmeIds::ATTR_NAME_NVME_FW_SLOT_COUNT)
                : std::string();
    const unsigned first =
        counted && count != "1" &&
                drive->isAttributeTrue(NvmeIds::ATTR_NAME_NVME_FW_SLOT_1_READ_ONLY)
            ? 2
            : 1;
    const unsigned last = counted ? Common::toInteger<unsigned short>(count) : 1;
    for (unsigned slot = first; slot <= last; ++slot)
        slots->addCapability(
            FlashFrame::argumentValue(Core::AttributeValue(std::to_string(slot)), slot == first));
    root->addCapability(slots);
    return root;
}

// --- description and availability ---------------------------------------------------

Common::shared_ptr<Core::Capability>
WriteFlashPhysicalDrive::pCapabilityImpl(Common::shared_ptr<Core::Device> device) {
    if (!device.isNull() &&
        hasDriveType(*device, Interface::StorageMod::PhysicalDrive::ATTR_VALUE_TYPE_PHYSICAL_DRIVE))
        return describeSCSIArguments(device);
    if (!device.isNull() &&
        hasDriveType(*device, Interface::StorageMod::NonZentaArrayPhysicalDrive::
                                  ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE))
        return isNvmeDrive(*device) ? describeNVMEArguments(device) : describeSCSIArguments(device);
    return Common::shared_ptr<Core::Capability>(new Core::Capability);
}

Common::shared_ptr<Core::Filter> WriteFlashPhysicalDrive::pFilterImpl() const {
    class WriteFlashPhysicalDriveFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            if (!device.isNull() &&
                hasDriveType(*device,
                             Interface::StorageMod::PhysicalDrive::ATTR_VALUE_TYPE_PHYSICAL_DRIVE))
                return FlashFrame::controllerStatusAndActivation(device);
            Core::FilterReturn verdict;
            if (device.isNull() ||
                !hasDriveType(*device, Interface::StorageMod::NonZentaArrayPhysicalDrive::
                                           ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE))
                publishUnavailableReason(
                    verdict, Interface::FlashMod::UnavailableOperationReason::
                                 ATTR_VALUE_UNAVAILABLE_REASON_OPERATION_NOT_APPLICABLE);
            return verdict;
        }
    };
    return Common::shared_ptr<Core::Filter>(new WriteFlashPhysicalDriveFilter);
}

} // namespace Operations
