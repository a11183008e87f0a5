#include "writeflashtapedrive.h"

#include "debuglog.h"
#include "executecommand.h"
#include "firmwarecmds.h"
#include "firmwaredownload.h"
#include "flashoperationframe.h"
#include "interfaceflashmod.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "owningdevice.h"
#include "schematapedrive.h"
#include "sharedfilters.h"

namespace Operations {

namespace {

namespace TapeNames = Interface::FlashMod::TapeDrive;
namespace TapeResult = Interface::KORALMod::OperationReturn;
namespace TapeCap = Interface::KORALMod::Capability;

const int TAPE_FLASH_LOG = 0x2;
const uint32_t TAPE_PIECE_SIZE = 32768;
// What the description offers as the bytes per command.
const uint32_t TAPE_DESCRIBED_PIECE_SIZE = 4096;
const uint8_t TAPE_DEFAULT_MODE = 7;

const FirmwareDownload::ModeTransfer TAPE_MODES[] = {
    {4, FirmwareDownload::WHOLE},   {5, FirmwareDownload::WHOLE},
    {6, FirmwareDownload::PIECES},  {7, FirmwareDownload::PIECES},
    {14, FirmwareDownload::PIECES}, {239, FirmwareDownload::COMBINED}};
const size_t TAPE_MODE_COUNT = sizeof(TAPE_MODES) / sizeof(TAPE_MODES[0]);

// Each WRITE BUFFER with the buffer id, its status lines logged after it.
class TapeSteps : public FirmwareDownload::Steps {
public:
    TapeSteps(uint8_t bufferId, SCSIDevice &transport, Core::OperationReturn &result)
        : m_bufferId(bufferId), m_transport(transport), m_result(result) {}
    void send(int mode, unsigned char *data, uint32_t size, uint32_t chunk) override {
        FlashPhysicalDriveFirmware command(mode, data, size, chunk, m_bufferId);
        if (!FirmwareDownload::sendable(command, TapeNames::ATTR_NAME_BUFFER_SIZE, m_result))
            return;
        executeCommandAndPublishStatus(command, m_transport, m_result);
        Common::DebugLog::printMasked(
            TAPE_FLASH_LOG,
            "\nLowLevelStatus...%d\nCommandStatus....0x%X\nScsiStatus.......0x%02X\nSenseKey......"
            "...0x%02X\nASC..............0x%02X\nASCQ.............0x%02X\n",
            int(command.getLowLevelStatus()), unsigned(command.getCommandStatus()),
            unsigned(command.getScsiStatus()), unsigned(command.getSenseKey()),
            unsigned(command.getASC()), unsigned(command.getASCQ()));
    }

private:
    uint8_t m_bufferId;
    SCSIDevice &m_transport;
    Core::OperationReturn &m_result;
};

} // namespace

WriteFlashTapeDrive::WriteFlashTapeDrive() : Core::DeviceOperation(FlashFrame::PASS_FLAGS) {}

WriteFlashTapeDrive::~WriteFlashTapeDrive() {}

std::string WriteFlashTapeDrive::name() { return TapeNames::OPERATION_WRITE_FLASH_TAPE_DRIVE; }

int WriteFlashTapeDrive::type() { return TYPE_WRITE; }

Core::OperationReturn WriteFlashTapeDrive::visit(Schema::TapeDrive &drive) {
    Core::OperationReturn result(TapeResult::ATTR_VALUE_STATUS_SUCCESS);
    uint8_t mode = 0, bufferId = 0;
    if (!FirmwareDownload::byteArgument(*this, TapeNames::ATTR_NAME_SCSI_WRITE_BUFFER_MODE,
                                        TAPE_DEFAULT_MODE, mode, result) ||
        !FirmwareDownload::byteArgument(*this, TapeNames::ATTR_NAME_SCSI_WRITE_BUFFER_ID, 0,
                                        bufferId, result))
        return result;
    const bool activationAlone = mode == FirmwareDownload::ACTIVATE_MODE;
    if (!activationAlone) {
        FlashFrame::requireArgument(*this, TapeNames::ATTR_NAME_BUFFER_ADDRESS, result);
        FlashFrame::requireArgument(*this, TapeNames::ATTR_NAME_BUFFER_SIZE, result);
    }
    if (!result.isSuccess())
        return result;

    FirmwareDownload::Image image;
    const FirmwareDownload::Transfer transfer =
        FirmwareDownload::transferOf(TAPE_MODES, TAPE_MODE_COUNT, mode);
    uint32_t chunk = TAPE_PIECE_SIZE;
    if ((activationAlone ||
         FirmwareDownload::imageArguments(*this, TapeNames::ATTR_NAME_BUFFER_ADDRESS,
                                          TapeNames::ATTR_NAME_BUFFER_SIZE, image, result)) &&
        (transfer == FirmwareDownload::WHOLE || transfer == FirmwareDownload::NOT_ACCEPTED ||
         FirmwareDownload::transferSizeArgument(*this,
                                                TapeNames::ATTR_NAME_SCSI_WRITE_TRANSFER_SIZE,
                                                TAPE_PIECE_SIZE, chunk, result))) {
        Common::DebugLog::printMasked(TAPE_FLASH_LOG,
                                      "Flash started SCSI WRITE BUFFER - mode:0x%02X id:0x%02X",
                                      mode, bufferId);
        TapeSteps steps(bufferId, drive, result);
        FirmwareDownload::sendDownload(transfer, mode, image, chunk,
                                       TapeNames::ATTR_NAME_BUFFER_SIZE,
                                       "Activating firmware SCSI WRITE BUFFER", steps, result);
    }
    FirmwareDownload::logOutcome(result);
    const std::string uniqueId = drive.getAttributeAsString(TapeResult::ATTR_NAME_UNIQUE_ID);
    if (!uniqueId.empty())
        FlashFrame::publishText(result, TapeResult::ATTR_NAME_UNIQUE_ID, uniqueId);
    return result;
}

Common::shared_ptr<Core::Capability>
WriteFlashTapeDrive::pCapabilityImpl(Common::shared_ptr<Core::Device> device) {
    using namespace FirmwareDownload;
    const uint32_t maximum = FirmwareDownload::maxTransferSize(device);
    Common::shared_ptr<Core::Capability> root(new Core::Capability);
    const Common::shared_ptr<Core::Capability> address = bufferAddressClass();
    Common::shared_ptr<Core::Capability> modes = byteListClass(
        TapeNames::ATTR_NAME_SCSI_WRITE_BUFFER_MODE, TapeCap::ATTR_VALUE_INSTANCE_TYPE_STRING);
    root->addCapability(bufferIdClass(TapeNames::ATTR_NAME_SCSI_WRITE_BUFFER_ID));
    for (const ModeTransfer &row : TAPE_MODES) {
        Common::shared_ptr<Core::Capability> value = byteValue(uint8_t(row.mode));
        const bool whole = row.transfer == WHOLE;
        if (!whole)
            value->addCapability(transferSizeClass(TapeNames::ATTR_NAME_SCSI_WRITE_TRANSFER_SIZE,
                                                   maximum, TAPE_DESCRIBED_PIECE_SIZE));
        value->addCapability(address);
        value->addCapability(bufferSizeClass(whole ? maximum : 0xFFFFFFFFu));
        modes->addCapability(value);
    }
    root->addCapability(modes);
    return root;
}

Common::shared_ptr<Core::Filter> WriteFlashTapeDrive::pFilterImpl() const {
    class WriteFlashTapeDriveFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            Core::FilterReturn verdict;
            FilterControllerStatus status;
            if (!FlashFrame::applyWhileAvailable(status, device, verdict))
                return verdict;
            const Common::shared_ptr<Core::Device> owner = findOwningController(device);
            if (!owner.isNull() &&
                owner->hasAttributeValue(
                    Interface::KORALMod::Device::ATTR_NAME_TYPE,
                    Interface::StorageMod::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER)) {
                FilterOFAStatus activation(1);
                FlashFrame::applyWhileAvailable(activation, owner, verdict);
            }
            return verdict;
        }
    };
    return Common::shared_ptr<Core::Filter>(new WriteFlashTapeDriveFilter);
}

} // namespace Operations
