#include "writephysicaldrivewritedeferredupdate.h"

#include "checked.h"
#include "controllercommand.h"
#include "debuglog.h"
#include "deferredupdatefilter.h"
#include "drivecmds.h"
#include "executecommand.h"
#include "flashcontrollerattributes.h"
#include "flashoperationframe.h"
#include "interfaceflashmod.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "schemaphysicaldrive.h"
#include "scsicmds.h"
#include "storageidentifiers.h"
#include "stringutils.h"

#include <cstring>
#include <vector>

namespace Operations {

namespace {

namespace DeferredArgs = Interface::FlashMod::PhysicalDrive;
namespace Cap = Interface::KORALMod::Capability;
namespace Result = Interface::KORALMod::OperationReturn;
namespace PD = Interface::StorageMod::PhysicalDrive;
namespace Attr = FlashControllerAttributes;

const int DEFERRED_LOG = 0x2;
const int DEFERRED_DETAIL_LOG = 0x1FFF;
const size_t DUMP_PIECE = 2046;

const uint8_t MODE_DOWNLOAD_AND_SAVE = 5;
const uint8_t MODE_SEGMENTED_DOWNLOAD = 7;
const uint16_t ACTIVATION_SLEEP = 10000;
const uint16_t CLOSING_SLEEP = 2000;
const uint8_t SCSI_VERSION_WITH_ACTIVATION = 6;
const size_t STANDARD_INQUIRY_SIZE = 95;
const size_t VPD86_SIZE = 64;
const uint32_t QUEUE_VALUE = 2;

typedef SetPhysicalDriveCommand<SetDeferredUpdateStatusTrait, false> SetDeferredUpdateStatus;

// A decimal argument as the library reads it, or the default when absent;
// false for a present text without digits.
bool numberArgument(const Core::DeviceOperation &operation, const char *name, uint32_t fallback,
                    uint32_t &value) {
    if (!operation.hasArgument(name)) {
        value = fallback;
        return true;
    }
    const std::string text = operation.getArgumentAsString(name);
    const size_t first = text.find_first_not_of(" \t\n\r\f\v+-");
    if (first == std::string::npos || text[first] < '0' || text[first] > '9')
        return false;
    value = Common::toInteger<unsigned int>(text);
    return true;
}

void logDump(const std::string &dump) {
    for (size_t at = 0; at < dump.size(); at += DUMP_PIECE)
        Common::DebugLog::printMasked(DEFERRED_DETAIL_LOG, "\n%s",
                                      dump.substr(at, DUMP_PIECE).c_str());
}

} // namespace

// --- the image ------------------------------------------------------------------------

PhysicalDriveWriteDeferredUpdate::PhysicalDriveMirel::PhysicalDriveMirel() {}

PhysicalDriveWriteDeferredUpdate::PhysicalDriveMirel::~PhysicalDriveMirel() {}

std::string PhysicalDriveWriteDeferredUpdate::PhysicalDriveMirel::getDeviceId() {
    return getHeaderValue(PD::ATTR_NAME_DRIVE_MODEL);
}

std::string PhysicalDriveWriteDeferredUpdate::PhysicalDriveMirel::getDeviceFirmwareRevision() {
    return Common::trim(getHeaderValue(Attr::ATTR_NAME_FIRMWARE_REVISION)).substr(0, 4);
}

std::string PhysicalDriveWriteDeferredUpdate::PhysicalDriveMirel::getDeviceSerialNumber() {
    return getHeaderValue(PD::ATTR_NAME_SERIAL_NUMBER);
}

std::string PhysicalDriveWriteDeferredUpdate::PhysicalDriveMirel::getMinimumEngineVersion() {
    const Common::shared_ptr<Core::Device> &drive = targetDevice();
    if (drive.isNull() || !drive->hasAttribute(PD::ATTR_NAME_INTERFACE))
        return std::string();
    const std::string protocol = drive->getAttributeAsString(PD::ATTR_NAME_PROTOCOL);
    if (protocol == PD::ATTR_VALUE_PROTOCOL_SATA)
        return "0102";
    if (protocol == PD::ATTR_VALUE_PROTOCOL_SAS)
        return "0101";
    return std::string();
}

bool PhysicalDriveWriteDeferredUpdate::PhysicalDriveMirel::addInstructions(
    const uint8_t *image, uint32_t imageSize, uint8_t mode, bool option, uint32_t transferSize) {
    if (!Mirel::addInstructions(image, imageSize, mode, option, transferSize))
        return false;
    if (mode == MODE_DOWNLOAD_AND_SAVE || mode == MODE_SEGMENTED_DOWNLOAD)
        addActivationInstructions();
    addInstruction(new CtrlSleepInstruction(CLOSING_SLEEP));
    addInstruction(new StartStopUnitInstruction);
    addInstruction(new TestUnitReadyInstruction);
    return true;
}

// What the drive needs after the download before it runs the new firmware,
// as far as it says: nothing is added unless it answers a standard INQUIRY
// with SCSI version 6. Neither read touches the operation's result.
void PhysicalDriveWriteDeferredUpdate::PhysicalDriveMirel::addActivationInstructions() {
    const Common::shared_ptr<Core::Device> &drive = targetDevice();
    if (drive.isNull() || !drive->hasAttributeValue(
                              Interface::KORALMod::Device::ATTR_NAME_TYPE,
                              Interface::StorageMod::PhysicalDrive::ATTR_VALUE_TYPE_PHYSICAL_DRIVE))
        return;
    ConcreteSCSIDevice *scsi = dynamic_cast<ConcreteSCSIDevice *>(drive.get());
    if (scsi == nullptr)
        return;
    std::vector<uint8_t> inquiry(STANDARD_INQUIRY_SIZE, 0);
    ReportStandardInquiry standard(inquiry.data());
    Core::OperationReturn own;
    executeCommandAndPublishStatus(standard, *scsi, own);
    if (!own.isSuccess() || inquiry[2] != SCSI_VERSION_WITH_ACTIVATION)
        return;

    bool sleepFirst = true;
    if (!drive->hasAttribute(PD::ATTR_NAME_INTERFACE)) {
        sleepFirst = true;
    } else if (drive->hasAttributeValue(PD::ATTR_NAME_PROTOCOL, PD::ATTR_VALUE_PROTOCOL_SATA)) {
        return;
    } else {
        std::vector<uint8_t> page(VPD86_SIZE, 0);
        VPDPage86 extended(page.data());
        Core::OperationReturn pageResult;
        executeCommandAndPublishStatus(extended, *scsi, pageResult);
        const int activate = pageResult.isSuccess() ? (page[4] >> 6) & 0x3 : -1;
        if (activate == 1)
            return;
        sleepFirst = activate != 2;
    }
    if (sleepFirst)
        addInstruction(new CtrlSleepInstruction(ACTIVATION_SLEEP));
    addInstruction(new CtrlBusDeviceResetInstruction);
}

uint32_t PhysicalDriveWriteDeferredUpdate::segmentCountOf(uint32_t size) {
    const uint64_t padded = (uint64_t(size) + PAD_UNIT - 1) / PAD_UNIT * PAD_UNIT;
    return uint32_t((padded + SEGMENT_SIZE - 1) / SEGMENT_SIZE);
}

// --- the operation ------------------------------------------------------------------------

PhysicalDriveWriteDeferredUpdate::PhysicalDriveWriteDeferredUpdate()
    : Core::DeviceOperation(FlashFrame::PASS_FLAGS) {}

PhysicalDriveWriteDeferredUpdate::~PhysicalDriveWriteDeferredUpdate() {}

std::string PhysicalDriveWriteDeferredUpdate::name() {
    return DeferredArgs::OPERATION_PHYSICAL_DRIVE_WRITE_DEFERRED_UPDATE;
}

int PhysicalDriveWriteDeferredUpdate::type() { return TYPE_WRITE; }

Core::OperationReturn PhysicalDriveWriteDeferredUpdate::visit(Schema::PhysicalDrive &drive) {
    Core::OperationReturn result;
    FlashFrame::requireArgument(*this, DeferredArgs::ATTR_NAME_BUFFER_ADDRESS, result);
    FlashFrame::requireArgument(*this, DeferredArgs::ATTR_NAME_BUFFER_SIZE, result);
    if (result.isSuccess())
        performUpdate(drive, result);
    Common::DebugLog::printMasked(DEFERRED_LOG,
                                  result.isSuccess() ? "Flash succeeded" : "Flash failed");
    return result;
}

void PhysicalDriveWriteDeferredUpdate::performUpdate(Schema::PhysicalDrive &drive,
                                                     Core::OperationReturn &result) {
    const unsigned long address = Common::toInteger<unsigned long>(
        getArgumentAsString(DeferredArgs::ATTR_NAME_BUFFER_ADDRESS));
    const uint32_t size =
        Common::toInteger<unsigned int>(getArgumentAsString(DeferredArgs::ATTR_NAME_BUFFER_SIZE));
    uint32_t transferSize = 0, mode = 0;
    // No image to carry, or more than the segment numbers can count (the
    // image is larger than its firmware).
    if (address == 0) {
        FlashFrame::refuseArgument(DeferredArgs::ATTR_NAME_BUFFER_ADDRESS, result);
        return;
    }
    if (size == 0 || size > MAX_SEGMENTS * SEGMENT_SIZE) {
        FlashFrame::refuseArgument(DeferredArgs::ATTR_NAME_BUFFER_SIZE, result);
        return;
    }
    // A piece of 0 bytes would never carry the firmware.
    if (!numberArgument(*this, DeferredArgs::ATTR_NAME_SCSI_WRITE_TRANSFER_SIZE,
                        DEFAULT_TRANSFER_SIZE, transferSize) ||
        transferSize == 0) {
        FlashFrame::refuseArgument(DeferredArgs::ATTR_NAME_SCSI_WRITE_TRANSFER_SIZE, result);
        return;
    }
    mode = hasArgument(DeferredArgs::ATTR_NAME_SCSI_WRITE_BUFFER_MODE)
               ? Common::toInteger<unsigned char>(
                     getArgumentAsString(DeferredArgs::ATTR_NAME_SCSI_WRITE_BUFFER_MODE))
               : uint32_t(DEFAULT_MODE);
    if (mode == UNSUPPORTED_MODE) {
        FlashFrame::refuseArgument(DeferredArgs::ATTR_NAME_SCSI_WRITE_BUFFER_MODE, result);
        return;
    }
    uint16_t number = 0;
    if (!FlashFrame::readDeviceNumber(drive, number)) {
        FlashFrame::publishStatus(result, Result::ATTR_VALUE_STATUS_FAILURE);
        return;
    }

    PhysicalDriveMirel image;
    if (!image.build(drive.GetSharedThis(), reinterpret_cast<const uint8_t *>(address), size,
                     uint8_t(mode), false, transferSize)) {
        FlashFrame::refuseArgument(DeferredArgs::ATTR_NAME_BUFFER_SIZE, result);
        return;
    }
    if (segmentCountOf(image.getBufferSize()) > MAX_SEGMENTS) {
        FlashFrame::refuseArgument(DeferredArgs::ATTR_NAME_BUFFER_SIZE, result);
        return;
    }
    const std::string dump = image.toString();
    Common::DebugLog::printMasked(DEFERRED_LOG, "Flash Started Mirel Deferred");
    result = transferDeferredUpdate(drive, number, image);
    if (!result.isSuccess())
        logDump(dump);
    else
        result = queueDeferredUpdate(drive, number);
}

Core::OperationReturn
PhysicalDriveWriteDeferredUpdate::transferDeferredUpdate(Schema::PhysicalDrive &drive,
                                                         uint16_t number, const Mirel &image) {
    Core::OperationReturn result;
    const uint32_t size = image.getBufferSize();
    const uint32_t count = segmentCountOf(size);
    const uint32_t padded = (size + PAD_UNIT - 1) / PAD_UNIT * PAD_UNIT;
    Common::DebugLog::printMasked(DEFERRED_DETAIL_LOG, "size:%d padded:%d chunksize:%d chunks:%d\n",
                                  int(size), int(padded), int(SEGMENT_SIZE), int(count));
    std::vector<uint8_t> segment(SEGMENT_SIZE);
    uint32_t offset = 0;
    for (uint32_t index = 1; index <= count && result.isSuccess(); ++index) {
        const uint32_t left = size - offset;
        const uint32_t carried = left < SEGMENT_SIZE ? left : uint32_t(SEGMENT_SIZE);
        // Whatever the image does not fill is zero, never the last segment's.
        std::fill(segment.begin(), segment.end(), 0);
        Common::checkedMemcpy(segment.data(), segment.size(), image.getBuffer() + offset, carried);
        const uint32_t parameter =
            physicalDriveParameter(number) | (count & 0xFF) << 16 | (index & 0xFF) << 8;
        SetControllerCommand<WriteDeferredUpdateTrait> write(segment.data(), SEGMENT_SIZE,
                                                             BMIC_DIRECTION_OUT, parameter, 0,
                                                             physicalDriveIndexHigh(number));
        executeCommandAndPublishStatus(write, drive, result);
        Common::DebugLog::printMasked(DEFERRED_DETAIL_LOG,
                                      result.isSuccess() ? "Mirel segment %d/%d transferred"
                                                         : "Mirel segment %d/%d transfer FAILED",
                                      int(index), int(count));
        offset += carried;
    }
    return result;
}

Core::OperationReturn
PhysicalDriveWriteDeferredUpdate::queueDeferredUpdate(Schema::PhysicalDrive &drive,
                                                      uint16_t number) {
    Core::OperationReturn result;
    Common::DebugLog::printMasked(DEFERRED_LOG, "Queuing update on next reboot");
    const uint8_t value[4] = {uint8_t(QUEUE_VALUE), 0, 0, 0}; // little-endian
    SetDeferredUpdateStatus queue(number, value, sizeof(value));
    executeCommandAndPublishStatus(queue, drive, result);
    return result;
}

// --- availability and arguments ------------------------------------------------------------

Common::shared_ptr<Core::Filter> PhysicalDriveWriteDeferredUpdate::pFilterImpl() const {
    class SenseDeferredUpdateFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            return FlashFrame::deferredUpdateAvailability(device, 1, true);
        }
    };
    return Common::shared_ptr<Core::Filter>(new SenseDeferredUpdateFilter);
}

Common::shared_ptr<Core::Capability>
PhysicalDriveWriteDeferredUpdate::pCapabilityImpl(Common::shared_ptr<Core::Device>) {
    using FlashFrame::argumentClass;
    using FlashFrame::argumentValue;
    typedef Common::shared_ptr<Core::Capability> Node;
    Node root(new Core::Capability);

    Node address =
        argumentClass(DeferredArgs::ATTR_NAME_BUFFER_ADDRESS, Cap::ATTR_VALUE_INSTANCE_TYPE_NUMERIC,
                      Cap::ATTR_VALUE_INSTANCE_RANGE_OPEN);
    address->addCapability(argumentValue(Core::AttributeValue(std::string())));
    root->addCapability(address);

    Node modes =
        argumentClass(DeferredArgs::ATTR_NAME_SCSI_WRITE_BUFFER_MODE,
                      Cap::ATTR_VALUE_INSTANCE_TYPE_STRING, Cap::ATTR_VALUE_INSTANCE_RANGE_CLOSED);
    // Mode 239 is refused (see the class), so it is not offered.
    const uint8_t offered[] = {5, 7, 14};
    for (uint8_t mode : offered) {
        const bool isDefault = mode == DEFAULT_MODE;
        Node value = argumentValue(Core::AttributeValue(mode), isDefault, isDefault);
        if (mode != MODE_DOWNLOAD_AND_SAVE) {
            Node transfer = argumentClass(DeferredArgs::ATTR_NAME_SCSI_WRITE_TRANSFER_SIZE,
                                          Cap::ATTR_VALUE_INSTANCE_TYPE_NUMERIC,
                                          Cap::ATTR_VALUE_INSTANCE_RANGE_OPEN);
            FlashFrame::publishText(*transfer, Cap::ATTR_NAME_MAXIMUM_VALUE, "131072");
            transfer->addCapability(
                argumentValue(Core::AttributeValue(uint32_t(DEFAULT_TRANSFER_SIZE)), true, true));
            value->addCapability(transfer);
        }
        Node size = argumentClass(DeferredArgs::ATTR_NAME_BUFFER_SIZE,
                                  Cap::ATTR_VALUE_INSTANCE_TYPE_NUMERIC,
                                  Cap::ATTR_VALUE_INSTANCE_RANGE_OPEN);
        FlashFrame::publishText(*size, Cap::ATTR_NAME_MAXIMUM_VALUE,
                                mode == MODE_DOWNLOAD_AND_SAVE ? "16777215" : "4294967295");
        size->addCapability(argumentValue(Core::AttributeValue(std::string())));
        value->addCapability(size);
        modes->addCapability(value);
    }
    root->addCapability(modes);
    return root;
}

} // namespace Operations
