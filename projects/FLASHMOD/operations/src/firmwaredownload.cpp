#include "firmwaredownload.h"

#include "debuglog.h"
#include "discoverarraycontroller.h"
#include "executecommand.h"
#include "flashoperationframe.h"
#include "interfaceflashmod.h"
#include "interfacekoralmod.h"
#include "owningdevice.h"
#include "stringutils.h"

#include <string>

namespace FirmwareDownload {

namespace {

namespace DownloadCap = Interface::KORALMod::Capability;
namespace DownloadResult = Interface::KORALMod::OperationReturn;
namespace DownloadNames = Interface::FlashMod::PhysicalDrive;

const int DOWNLOAD_LOG = 0x2;

// The digits of a decimal text after leading white space, up to the first
// other character, into value; false for a sign, for a value above maximum,
// and for a text without digits unless that reads 0.
bool readDecimal(const std::string &text, uint64_t maximum, bool noDigitsIsZero, uint64_t &value) {
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r')))
        ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        return false;
    value = 0;
    size_t digits = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++digits) {
        value = value * 10 + uint64_t(text[at] - '0');
        if (value > maximum)
            return false;
    }
    return digits > 0 || noDigitsIsZero;
}

bool readArgument(const Core::DeviceOperation &operation, const char *name, uint64_t maximum,
                  bool noDigitsIsZero, uint64_t fallback, uint64_t &value,
                  Core::OperationReturn &result) {
    value = fallback;
    if (!operation.hasArgument(name))
        return true;
    const std::string text = operation.getArgumentAsString(name);
    if (readDecimal(text, maximum, noDigitsIsZero, value))
        return true;
    value = fallback;
    FlashFrame::refuseArgument(name, result);
    return false;
}

} // namespace

bool byteArgument(const Core::DeviceOperation &operation, const char *name, uint8_t fallback,
                  uint8_t &value, Core::OperationReturn &result) {
    uint64_t read = 0;
    const bool ok = readArgument(operation, name, 0xFF, true, fallback, read, result);
    value = uint8_t(read);
    return ok;
}

bool numberArgument(const Core::DeviceOperation &operation, const char *name, uint32_t maximum,
                    uint32_t fallback, uint32_t &value, Core::OperationReturn &result) {
    uint64_t read = 0;
    const bool ok = readArgument(operation, name, maximum, true, fallback, read, result);
    value = uint32_t(read);
    return ok;
}

bool transferSizeArgument(const Core::DeviceOperation &operation, const char *name,
                          uint32_t fallback, uint32_t &size, Core::OperationReturn &result) {
    uint64_t read = 0;
    if (!readArgument(operation, name, 0xFFFFFFFFu, false, fallback, read, result))
        return false;
    size = uint32_t(read);
    if (size != 0)
        return true;
    FlashFrame::refuseArgument(name, result);
    return false;
}

bool imageArguments(const Core::DeviceOperation &operation, const char *addressName,
                    const char *sizeName, Image &image, Core::OperationReturn &result) {
    const unsigned long address =
        Common::toInteger<unsigned long>(operation.getArgumentAsString(addressName));
    // Address 0 (or a text without digits) names no image.
    if (address == 0) {
        FlashFrame::refuseArgument(addressName, result);
        return false;
    }
    if (!numberArgument(operation, sizeName, 0xFFFFFFFFu, 0, image.size, result))
        return false;
    image.data = reinterpret_cast<unsigned char *>(address);
    return true;
}

uint32_t maxTransferSize(const Common::shared_ptr<Core::Device> &device) {
    const Common::shared_ptr<Core::Device> controller = findOwningArrayController(device);
    if (!controller.isNull()) {
        const std::string driver = controller->getAttributeAsString(
            Interface::StorageMod::ArrayController::ATTR_NAME_DRIVER_NAME);
        if (driver == "archba.sys" || driver == "aacraid")
            return SMALL_PATH_TRANSFER;
    }
    return WRITE_BUFFER_TRANSFER;
}

namespace {

void publishMaximum(Core::Capability &node, uint32_t maximum) {
    FlashFrame::publishText(node, DownloadCap::ATTR_NAME_MAXIMUM_VALUE, std::to_string(maximum));
}

Common::shared_ptr<Core::Capability> openNumber(const char *name) {
    return FlashFrame::argumentClass(name, DownloadCap::ATTR_VALUE_INSTANCE_TYPE_NUMERIC,
                                     DownloadCap::ATTR_VALUE_INSTANCE_RANGE_OPEN);
}

} // namespace

Common::shared_ptr<Core::Capability> emptyValueArgument(const char *name) {
    Common::shared_ptr<Core::Capability> node = openNumber(name);
    node->addCapability(FlashFrame::argumentValue(Core::AttributeValue(std::string())));
    return node;
}

Common::shared_ptr<Core::Capability> transferSizeClass(const char *name, uint32_t maximum,
                                                       uint32_t fallback) {
    Common::shared_ptr<Core::Capability> node = openNumber(name);
    publishMaximum(*node, maximum);
    node->addCapability(FlashFrame::argumentValue(Core::AttributeValue(fallback), true, true));
    return node;
}

Common::shared_ptr<Core::Capability> bufferAddressClass() {
    return emptyValueArgument(DownloadNames::ATTR_NAME_BUFFER_ADDRESS);
}

Common::shared_ptr<Core::Capability> bufferSizeClass(uint32_t maximum) {
    Common::shared_ptr<Core::Capability> node =
        emptyValueArgument(DownloadNames::ATTR_NAME_BUFFER_SIZE);
    publishMaximum(*node, maximum);
    return node;
}

Common::shared_ptr<Core::Capability> bufferIdClass(const char *name) {
    Common::shared_ptr<Core::Capability> node = openNumber(name);
    publishMaximum(*node, 255);
    node->addCapability(byteValue(0, true));
    return node;
}

Common::shared_ptr<Core::Capability> byteListClass(const char *name, const char *instanceType) {
    return FlashFrame::argumentClass(name, instanceType,
                                     DownloadCap::ATTR_VALUE_INSTANCE_RANGE_CLOSED);
}

Common::shared_ptr<Core::Capability> byteValue(uint8_t value, bool marked) {
    return FlashFrame::argumentValue(Core::AttributeValue(static_cast<unsigned char>(value)),
                                     marked, marked);
}

Transfer transferOf(const ModeTransfer *modes, size_t count, int mode) {
    for (size_t i = 0; i < count; ++i)
        if (modes[i].mode == mode)
            return modes[i].transfer;
    return NOT_ACCEPTED;
}

void sendDownload(Transfer transfer, int mode, const Image &image, uint32_t chunk,
                  const char *emptyRefusedAs, const char *activationLine, Steps &steps,
                  Core::OperationReturn &result) {
    switch (transfer) {
    case WHOLE:
        steps.send(mode, image.data, image.size, image.size);
        return;
    case PIECES:
        // Nothing to send, and the command takes no empty image.
        if (image.size != 0)
            steps.send(mode, image.data, image.size, chunk);
        return;
    case COMBINED:
        if (image.size == 0 && emptyRefusedAs != nullptr) {
            FlashFrame::refuseArgument(emptyRefusedAs, result);
            return;
        }
        // An empty image has no piece to send; the activation still goes out.
        if (image.size != 0) {
            steps.send(DEFERRED_MODE, image.data, image.size, chunk);
            steps.afterDeferred();
        }
        if (!result.isSuccess())
            return;
        if (activationLine != nullptr)
            Common::DebugLog::printMasked(DOWNLOAD_LOG, "%s", activationLine);
        steps.send(ACTIVATE_MODE, nullptr, 0, 0);
        return;
    case NOT_ACCEPTED:
        break;
    }
    FlashFrame::publishStatus(result, DownloadResult::ATTR_VALUE_STATUS_ARGUMENT_INVALID);
}

bool sendable(const ScsiCommand &command, const char *sizeName, Core::OperationReturn &result) {
    if (!result.isSuccess())
        return false;
    CommandBlock block;
    if (command.commandBlock(block))
        return true;
    FlashFrame::refuseArgument(sizeName, result);
    return false;
}

void sendCommand(ScsiCommand &command, SCSIDevice &transport, const char *sizeName,
                 Core::OperationReturn &result) {
    if (sendable(command, sizeName, result))
        executeCommandAndPublishStatus(command, transport, result);
}

void logOutcome(const Core::OperationReturn &result) {
    Common::DebugLog::printMasked(DOWNLOAD_LOG, "%s",
                                  result.isSuccess() ? "Flash succeeded" : "Flash failed");
}

} // namespace FirmwareDownload
