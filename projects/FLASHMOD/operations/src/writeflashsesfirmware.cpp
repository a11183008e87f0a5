#include "writeflashsesfirmware.h"

#include "debuglog.h"
#include "devicefinder.h"
#include "discoverhostbusadapter.h"
#include "executecommand.h"
#include "firmwarecmds.h"
#include "firmwaredownload.h"
#include "flashoperationframe.h"
#include "interfaceflashmod.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "owningdevice.h"
#include "schemahostbusadapter.h"
#include "schemasep.h"
#include "sepflashproducts.h"
#include "seprecord.h"
#include "sharedfilters.h"
#include "timeseam.h"

#include <cstdio>
#include <vector>

namespace Operations {

namespace {

namespace SesNames = Interface::FlashMod::SEP;
namespace SesResult = Interface::KORALMod::OperationReturn;
namespace SesCap = Interface::KORALMod::Capability;
namespace SesStorage = Interface::StorageMod;
using Interface::KORALMod::Device::ATTR_NAME_TYPE;

const int SES_FLASH_LOG = 0x2;
const uint32_t SES_PIECE_SIZE = 4096;

const FirmwareDownload::ModeTransfer SES_MODES[] = {
    {1, FirmwareDownload::PIECES},     {5, FirmwareDownload::WHOLE},
    {7, FirmwareDownload::PIECES},     {14, FirmwareDownload::PIECES},
    {239, FirmwareDownload::COMBINED}, {15, FirmwareDownload::WHOLE}};
const size_t SES_MODE_COUNT = sizeof(SES_MODES) / sizeof(SES_MODES[0]);

bool hasSesType(const Common::shared_ptr<Core::Device> &device, const char *type) {
    return !device.isNull() && device->hasAttributeValue(ATTR_NAME_TYPE, type);
}

// The SEP as it was before the download, and the looks for it afterwards.
// Only a controller that can be asked (an array controller with its BMIC
// and SCSI transports) is waited on: below a host bus adapter, a failed
// controller or none, nothing is recorded and nothing waits. A failed
// identify is never a match: one at the recording records nothing, and one
// of a candidate ends the look.
class SESDeviceIdentity {
public:
    explicit SESDeviceIdentity(const Common::shared_ptr<Core::Device> &sep)
        : m_device(sep), m_arrayControllerAttached(false) {
        const Common::shared_ptr<Core::Device> controller = SEPRecord::controllerAbove(sep);
        BMICDevice *transport = dynamic_cast<ConcreteBMICDevice *>(controller.get());
        m_arrayControllerAttached =
            transport != nullptr &&
            dynamic_cast<ConcreteSCSIDevice *>(controller.get()) != nullptr &&
            !hasSesType(controller, SesStorage::HostBusAdapter::ATTR_VALUE_TYPE_HBA);
        Schema::SEP *device = dynamic_cast<Schema::SEP *>(sep.get());
        if (!m_arrayControllerAttached || device == nullptr)
            return;
        std::vector<unsigned char> reply;
        if (!SEPRecord::identify(controller, *transport, device->getDeviceNumber(), reply))
            return;
        m_wwid = SEPRecord::wwidOf(reply.data());
        m_place = SEPRecord::placeOf(reply.data(), controller);
    }

    bool arrayControllerAttached() const { return m_arrayControllerAttached; }

    // One look through the SEPs the controller reports now.
    bool pingDevice() const {
        return m_arrayControllerAttached &&
               SEPRecord::findReportedSEP(
                   SEPRecord::controllerAbove(m_device), [this](const unsigned char *reply) {
                       return (!m_wwid.empty() && SEPRecord::wwidOf(reply) == m_wwid) ||
                              SEPRecord::isAt(m_place, reply);
                   });
    }

private:
    Common::shared_ptr<Core::Device> m_device;
    std::string m_wwid;
    SEPRecord::Place m_place;
    bool m_arrayControllerAttached;
};

// Each WRITE BUFFER with the buffer id (0 for the activation); the
// information field of the deferred download's failure is kept.
class SESSteps : public FirmwareDownload::Steps {
public:
    SESSteps(uint8_t bufferId, SCSIDevice &transport, Core::OperationReturn &result)
        : m_bufferId(bufferId), m_transport(transport), m_result(result), m_information(0) {}
    void send(int mode, unsigned char *data, uint32_t size, uint32_t chunk) override {
        const bool activation = mode == FirmwareDownload::ACTIVATE_MODE;
        FlashSESFirmware command(mode, data, size, activation ? 0 : chunk,
                                 activation ? 0 : m_bufferId);
        FirmwareDownload::sendCommand(command, m_transport, SesNames::ATTR_NAME_BUFFER_SIZE,
                                      m_result);
        m_information = command.getSenseInformation();
    }
    void afterDeferred() override {
        if (!m_result.hasAttributeValue(
                SesResult::ATTR_NAME_STATUS,
                Interface::FlashMod::OperationReturn::ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR))
            return;
        char information[16];
        std::snprintf(information, sizeof(information), "%u", m_information);
        FlashFrame::publishText(m_result,
                                Interface::FlashMod::OperationReturn::ATTR_NAME_ADDITIONAL_STATUS,
                                information);
        Common::DebugLog::printMasked(SES_FLASH_LOG, "ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR");
    }

private:
    uint8_t m_bufferId;
    SCSIDevice &m_transport;
    Core::OperationReturn &m_result;
    uint32_t m_information;
};

// Waits for the SEP to be reported again; only the log tells how it went.
void waitForSEP(const SESDeviceIdentity &identity) {
    Common::DebugLog::printMasked(
        SES_FLASH_LOG, "Waiting for device (max %d seconds)",
        int(WriteFlashSESFirmware::PING_TRIES * WriteFlashSESFirmware::PING_WAIT_MS / 1000));
    Common::sleepMilliseconds(WriteFlashSESFirmware::FIRST_WAIT_MS);
    for (int i = 0; i < WriteFlashSESFirmware::PING_TRIES; ++i) {
        Common::sleepMilliseconds(WriteFlashSESFirmware::PING_WAIT_MS);
        if (identity.pingDevice())
            return;
    }
    Common::DebugLog::printMasked(
        SES_FLASH_LOG, "WARNING: Device did not answer ping after %d seconds!",
        int(WriteFlashSESFirmware::PING_TRIES * WriteFlashSESFirmware::PING_WAIT_MS / 1000));
}

} // namespace

WriteFlashSESFirmware::WriteFlashSESFirmware() : Core::DeviceOperation(FlashFrame::PASS_FLAGS) {}

WriteFlashSESFirmware::~WriteFlashSESFirmware() {}

std::string WriteFlashSESFirmware::name() { return SesNames::OPERATION_WRITE_FLASH_SES_FIRMWARE; }

int WriteFlashSESFirmware::type() { return TYPE_WRITE; }

Core::OperationReturn WriteFlashSESFirmware::visit(Schema::SEP &sep) {
    Core::OperationReturn result(SesResult::ATTR_VALUE_STATUS_SUCCESS);
    uint8_t mode = 0;
    const bool modeRead =
        !FlashFrame::requireArgument(*this, SesNames::ATTR_NAME_SCSI_WRITE_BUFFER_MODE, result) ||
        FirmwareDownload::byteArgument(*this, SesNames::ATTR_NAME_SCSI_WRITE_BUFFER_MODE, 0, mode,
                                       result);
    const bool activationAlone = mode == FirmwareDownload::ACTIVATE_MODE;
    if (modeRead && !activationAlone) {
        FlashFrame::requireArgument(*this, SesNames::ATTR_NAME_BUFFER_ADDRESS, result);
        FlashFrame::requireArgument(*this, SesNames::ATTR_NAME_BUFFER_SIZE, result);
    }
    // Recorded whatever the result holds.
    const SESDeviceIdentity identity(sep.GetSharedThis());
    if (!result.isSuccess())
        return result;

    FirmwareDownload::Image image;
    const FirmwareDownload::Transfer transfer =
        FirmwareDownload::transferOf(SES_MODES, SES_MODE_COUNT, mode);
    uint32_t chunk = SES_PIECE_SIZE;
    uint8_t bufferId = 0;
    const bool inPieces =
        transfer == FirmwareDownload::PIECES || transfer == FirmwareDownload::COMBINED;
    if ((activationAlone ||
         (FirmwareDownload::imageArguments(*this, SesNames::ATTR_NAME_BUFFER_ADDRESS,
                                           SesNames::ATTR_NAME_BUFFER_SIZE, image, result) &&
          FirmwareDownload::byteArgument(*this, SesNames::ATTR_NAME_SCSI_WRITE_BUFFER_ID, 0,
                                         bufferId, result))) &&
        (!inPieces ||
         FirmwareDownload::transferSizeArgument(*this, SesNames::ATTR_NAME_SCSI_WRITE_TRANSFER_SIZE,
                                                SES_PIECE_SIZE, chunk, result))) {
        Common::DebugLog::printMasked(
            SES_FLASH_LOG, "Flash started SCSI WRITE BUFFER - mode:0x%02X,ts:%d", mode, int(chunk));
        SESSteps steps(bufferId, sep, result);
        FirmwareDownload::sendDownload(transfer, mode, image, chunk,
                                       SesNames::ATTR_NAME_BUFFER_SIZE, nullptr, steps, result);
        if (result.isSuccess() && identity.arrayControllerAttached())
            waitForSEP(identity);
    }
    FirmwareDownload::logOutcome(result);
    const std::string uniqueId = sep.getAttributeAsString(SesResult::ATTR_NAME_UNIQUE_ID);
    if (!uniqueId.empty())
        FlashFrame::publishText(result, SesResult::ATTR_NAME_UNIQUE_ID, uniqueId);
    return result;
}

Common::shared_ptr<Core::Capability>
WriteFlashSESFirmware::pCapabilityImpl(Common::shared_ptr<Core::Device> device) {
    using namespace FirmwareDownload;
    const uint32_t maximum = FirmwareDownload::maxTransferSize(device);
    Common::shared_ptr<Core::Capability> root(new Core::Capability);
    const Common::shared_ptr<Core::Capability> address = bufferAddressClass();
    Common::shared_ptr<Core::Capability> modes = byteListClass(
        SesNames::ATTR_NAME_SCSI_WRITE_BUFFER_MODE, SesCap::ATTR_VALUE_INSTANCE_TYPE_STRING);
    root->addCapability(bufferIdClass(SesNames::ATTR_NAME_SCSI_WRITE_BUFFER_ID));
    for (const ModeTransfer &row : SES_MODES) {
        Common::shared_ptr<Core::Capability> value = byteValue(uint8_t(row.mode));
        if (row.mode != ACTIVATE_MODE) {
            const bool whole = row.transfer == WHOLE;
            if (!whole)
                value->addCapability(transferSizeClass(SesNames::ATTR_NAME_SCSI_WRITE_TRANSFER_SIZE,
                                                       maximum, SES_PIECE_SIZE));
            value->addCapability(address);
            value->addCapability(bufferSizeClass(whole ? maximum : 0xFFFFFFFFu));
        }
        modes->addCapability(value);
    }
    root->addCapability(modes);
    return root;
}

Common::shared_ptr<Core::Filter> WriteFlashSESFirmware::pFilterImpl() const {
    class WriteFlashSESFirmwareFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            Core::FilterReturn verdict;
            const Common::shared_ptr<Core::Device> owner = findOwningController(device);
            const bool hba = hasSesType(owner, SesStorage::HostBusAdapter::ATTR_VALUE_TYPE_HBA);
            if (hba && !owner->hasAttributeValue(
                           SesStorage::HostBusAdapter::ATTR_NAME_ADAPTER_TYPE,
                           SesStorage::HostBusAdapter::ATTR_VALUE_ADAPTER_TYPE_CSMI_HBA)) {
                publishUnavailableReason(verdict, Interface::KORALMod::UnavailableOperationReason::
                                                      ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
                return verdict;
            }
            if (hasSesType(owner, SesStorage::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER)) {
                FilterOFAStatus activation(1);
                FilterControllerStatus status;
                if (!FlashFrame::applyWhileAvailable(activation, owner, verdict) ||
                    !FlashFrame::applyWhileAvailable(status, owner, verdict))
                    return verdict;
            }
            if (hba || !hasSesType(device, SesStorage::SEP::ATTR_VALUE_TYPE_SEP))
                return verdict;
            Common::shared_ptr<Core::Device> array;
            if (!owner.isNull()) {
                Core::DeviceFinder finder(owner);
                finder.addCriterion(
                    ATTR_NAME_TYPE,
                    Core::AttributeValue(
                        SesStorage::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER));
                array = finder.findFirst(Core::DeviceFinder::DIRECTION_DOWN);
            }
            SEPFlashProducts::applyControllerGate(SEPFlashProducts::data().flashGate, array,
                                                  verdict);
            return verdict;
        }
    };
    return Common::shared_ptr<Core::Filter>(new WriteFlashSESFirmwareFilter);
}

} // namespace Operations
