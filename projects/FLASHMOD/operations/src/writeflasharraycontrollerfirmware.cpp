#include "writeflasharraycontrollerfirmware.h"

#include "controllercommand.h"
#include "debuglog.h"
#include "executecommand.h"
#include "flashcontrollerattributes.h"
#include "flashoperationframe.h"
#include "interfaceflashmod.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "productidnormalizer.h"
#include "readfirmwarefile.h"
#include "schemaarraycontroller.h"
#include "sharedfilters.h"
#include "stringutils.h"
#include "subcodedcmds.h"

#include <cstring>

namespace Operations {

namespace {

namespace Flash = Interface::FlashMod::ArrayController;
namespace Reason = Interface::FlashMod::UnavailableOperationReason;
namespace Result = Interface::KORALMod::OperationReturn;
namespace Cap = Interface::KORALMod::Capability;
namespace Attr = FlashControllerAttributes;
using Interface::KORALMod::Device::ATTR_NAME_TYPE;

const int FLASH_LOG = 0x2;
const size_t OFA_RECORD_SIZE = 16;
const uint32_t FLASH_PARAMETER_TOFU = 2;
const uint32_t BUFFER_FLASH_TIMEOUT_SECONDS = 60;
const uint32_t MAX_INITIATE_DELAY = 65535;

typedef SenseOFAClass<SenseControllerCommand<SenseOFAValidateTrait>, SenseOFAValidateTrait, 1u>
    SenseOFAValidate;

// The reasons of answer byte 1 (bits 0-7), then of byte 2 (bits 0-5).
const char *const *validateReasons(size_t &count) {
    static const char *const reasons[] = {
        Reason::ATTR_VALUE_VALIDATE_FAILURE_REASON_OFA_NOT_ENABLED,
        Reason::ATTR_VALUE_VALIDATE_FAILURE_REASON_UNSUPPORTED_PHYSICAL_CONFIG,
        Reason::ATTR_VALUE_VALIDATE_FAILURE_REASON_UNSUPPORTED_LOGICAL_CONFIG,
        Reason::ATTR_VALUE_VALIDATE_FAILURE_REASON_UNSUPPORTED_FEATURE,
        Reason::ATTR_VALUE_VALIDATE_FAILURE_REASON_PROHIBITED_CONTROLLER_STATE,
        Reason::ATTR_VALUE_VALIDATE_FAILURE_REASON_UNINTERRUPTIBLE_PROCESS,
        Reason::ATTR_VALUE_VALIDATE_FAILURE_REASON_INCOMPATIBLE_HEADER_VERSION,
        Reason::ATTR_VALUE_VALIDATE_FAILURE_REASON_COMPONENT_REQUIRES_REBOOT,
        Reason::ATTR_VALUE_VALIDATE_FAILURE_REASON_OFA_INCOMPATIBLE,
        Reason::ATTR_VALUE_VALIDATE_FAILURE_REASON_OFA_UNDEFINED,
        Reason::ATTR_VALUE_VALIDATE_FAILURE_REASON_OFA_RUNNING,
        Reason::ATTR_VALUE_VALIDATE_FAILURE_REASON_OFA_FAILED_INIT,
        Reason::ATTR_VALUE_VALIDATE_FAILURE_REASON_NOT_CAPABLE,
        Reason::ATTR_VALUE_VALIDATE_FAILURE_REASON_INVALID_HEADER,
    };
    count = sizeof(reasons) / sizeof(reasons[0]);
    return reasons;
}

void publishReasonList(Core::OperationReturn &result, const Core::AttributeValueList &reasons) {
    // Kept even with fewer than two reasons: an empty list is an answer too.
    result.addAttribute(Core::AttributePair(Reason::ATTR_NAME_VALIDATE_FAILURE_REASON,
                                            Core::AttributeValue(reasons)));
}

// The first bytes of a command's buffer as a zero-filled record.
void copyRecord(const unsigned char *buffer, uint32_t size, unsigned char (&record)[16]) {
    std::memset(record, 0, sizeof(record));
    if (buffer != nullptr)
        std::memcpy(record, buffer, size < sizeof(record) ? size : sizeof(record));
}

// Bits 0-7 of the parameter: i, 8-15: N, 16-23: i >> 8, 24-31: N >> 8.
uint32_t segmentParameter(uint16_t index, uint16_t count) {
    return uint32_t(index & 0xFF) | uint32_t(count & 0xFF) << 8 | uint32_t(index >> 8) << 16 |
           uint32_t(count >> 8) << 24;
}

uint32_t segmentCountOf(uint32_t size) {
    return uint32_t((uint64_t(size) + WriteFlashArrayControllerFirmware::SEGMENT_SIZE - 1) >> 14);
}

bool fitsSegmentCount(uint32_t size) {
    return segmentCountOf(size) <= WriteFlashArrayControllerFirmware::MAX_SEGMENTS;
}

template <class Trait> void sendIgnoringOutcome(Schema::ArrayController &controller) {
    NoTransferControllerCommand<Trait> command;
    BMICDevice &transport = controller;
    command.execute(transport);
}

} // namespace

WriteFlashArrayControllerFirmware::WriteFlashArrayControllerFirmware()
    : Core::DeviceOperation(FlashFrame::PASS_FLAGS) {}

WriteFlashArrayControllerFirmware::~WriteFlashArrayControllerFirmware() {}

std::string WriteFlashArrayControllerFirmware::name() {
    return Flash::OPERATION_WRITE_FLASH_ARRAY_CONTROLLER_FIRMWARE;
}

int WriteFlashArrayControllerFirmware::type() { return TYPE_WRITE; }

// --- the request ---------------------------------------------------------------------

Core::OperationReturn
WriteFlashArrayControllerFirmware::visit(Schema::ArrayController &controller) {
    Core::OperationReturn result;
    const Common::shared_ptr<Core::Device> self = controller.GetSharedThis();
    const bool active = Schema::ArrayController::isOFAActive(self);
    const bool pending = Schema::ArrayController::isOFAInitiatePending(self);
    const std::string cmd = getArgumentAsString(Flash::ATTR_NAME_CMD);
    const bool simple = cmd.empty() || cmd == Flash::ATTR_VALUE_CMD_SIMPLE_FLASH;

    if (active || pending) {
        const bool refused = simple || cmd == Flash::ATTR_VALUE_CMD_OFA_INITIATE ||
                             cmd == Flash::ATTR_VALUE_CMD_OFA_SOFT_RESET ||
                             (active && cmd == Flash::ATTR_VALUE_CMD_OFA_VALIDATE);
        if (refused) {
            FlashFrame::publishStatus(result, FlashFrame::STATUS_FAILED);
            FlashFrame::publishText(result, Result::ATTR_NAME_OPERATION_FAILURE_REASON,
                                    Flash::ATTR_VALUE_OPERATION_FAILURE_REASON_OFA_RUNNING);
            return result;
        }
    }

    if (simple)
        performSimpleFlash(controller, result);
    else if (cmd == Flash::ATTR_VALUE_CMD_OFA_VALIDATE)
        performOFAValidate(controller, result);
    else if (cmd == Flash::ATTR_VALUE_CMD_OFA_INITIATE)
        performOFAInitiate(controller, result);
    else if (cmd == Flash::ATTR_VALUE_CMD_OFA_ABORT)
        performOFAAbort(controller, result);
    else if (cmd == Flash::ATTR_VALUE_CMD_OFA_SOFT_RESET)
        performOFASoftReset(controller, result);
    else
        FlashFrame::refuseArgument(Flash::ATTR_NAME_CMD, result);
    return result;
}

// --- the image -----------------------------------------------------------------------

void WriteFlashArrayControllerFirmware::performSimpleFlash(Schema::ArrayController &controller,
                                                           Core::OperationReturn &result) {
    if (hasArgument(Flash::ATTR_NAME_BUFFER_ADDRESS) && hasArgument(Flash::ATTR_NAME_BUFFER_SIZE)) {
        flashFromBuffer(controller).publishAttributes(result);
        return;
    }
    if (!FlashFrame::requireArgument(*this, Flash::ATTR_NAME_FIRMWARE_FILE_NAME, result))
        return;
    unsigned int size = 0;
    unsigned char *image = nullptr;
    readFirmwareFile(getArgumentAsString(Flash::ATTR_NAME_FIRMWARE_FILE_NAME), size, image, result);
    if (result.isSuccess() && size != 0) {
        if (fitsSegmentCount(size))
            transferImage(controller, image, size, true, result);
        else
            FlashFrame::refuseArgument(Flash::ATTR_NAME_FIRMWARE_FILE_NAME, result);
    }
    delete[] image;
}

Core::OperationReturn
WriteFlashArrayControllerFirmware::flashFromBuffer(Schema::ArrayController &controller) {
    Core::OperationReturn result;
    const unsigned long address = FlashFrame::bufferAddressArgument(*this);
    const uint32_t size = FlashFrame::bufferSizeArgument(*this);
    // Address 0 (or a text without digits) names no image.
    if (address == 0) {
        FlashFrame::refuseArgument(Flash::ATTR_NAME_BUFFER_ADDRESS, result);
        return result;
    }
    if (size == 0)
        return result;
    // The segment count is 16 bits wide: a larger image would be numbered
    // wrongly and flashed in part.
    if (!fitsSegmentCount(size)) {
        FlashFrame::refuseArgument(Flash::ATTR_NAME_BUFFER_SIZE, result);
        return result;
    }
    transferImage(controller, reinterpret_cast<const unsigned char *>(address), size, false,
                  result);
    return result;
}

void WriteFlashArrayControllerFirmware::transferImage(Schema::ArrayController &controller,
                                                      const unsigned char *image, uint32_t size,
                                                      bool fileRoad,
                                                      Core::OperationReturn &result) {
    sendIgnoringOutcome<PauseBackgroundActivityTrait>(controller);
    sendIgnoringOutcome<FreeCollectedBufferTrait>(controller);

    const uint16_t count = uint16_t(segmentCountOf(size));
    uint32_t offset = 0;
    for (uint32_t index = 1; result.isSuccess() && index <= count && offset < size; ++index) {
        const uint32_t length = size - offset < SEGMENT_SIZE ? size - offset : SEGMENT_SIZE;
        SetControllerCommand<CollectBufferTrait> collect(image + offset, length, BMIC_DIRECTION_OUT,
                                                         segmentParameter(uint16_t(index), count));
        executeCommandAndPublishStatus(collect, controller, result);
        if (!fileRoad)
            Common::DebugLog::printMasked(
                FLASH_LOG, "Firmware segment (%u B) %u/%u %s", length, index, unsigned(count),
                result.isSuccess() ? "transferred" : "failed to transfer");
        offset += length;
    }

    if (result.isSuccess()) {
        const bool tofu = hasArgumentValue(Flash::ATTR_NAME_TOFU, Flash::ATTR_VALUE_TOFU_ENABLE);
        NoTransferControllerCommand<FlashControllerFirmwareTrait> flash(tofu ? FLASH_PARAMETER_TOFU
                                                                             : 0);
        if (!fileRoad && !tofu)
            flash.setTimeout(BUFFER_FLASH_TIMEOUT_SECONDS);
        executeCommandAndPublishStatus(flash, controller, result);
    }
    if (fileRoad)
        sendIgnoringOutcome<FreeCollectedBufferTrait>(controller);
    sendIgnoringOutcome<ResumeBackgroundActivityTrait>(controller);
}

// --- online firmware activation ----------------------------------------------------------

bool WriteFlashArrayControllerFirmware::checkOFAEnabled(Schema::ArrayController &controller,
                                                        Core::OperationReturn &result) {
    const char *reason = nullptr;
    if (!controller.isAttributeTrue(Attr::ATTR_NAME_CONTROLLER_OFA_SUPPORTED))
        reason = Reason::ATTR_VALUE_VALIDATE_FAILURE_REASON_OFA_NOT_SUPPORTED;
    else if (!controller.isAttributeTrue(Attr::ATTR_NAME_CONTROLLER_OFA_ENABLED))
        reason = Reason::ATTR_VALUE_VALIDATE_FAILURE_REASON_DRIVER_NOT_LOADED;
    if (reason == nullptr)
        return true;
    Core::AttributeValueList reasons;
    reasons.push_back(Core::AttributeValue(reason));
    publishReasonList(result, reasons);
    return false;
}

bool WriteFlashArrayControllerFirmware::publishValidateFailureReasons(Core::OperationReturn &result,
                                                                      const unsigned char *answer) {
    if (answer[0] == 0)
        return false;
    size_t count = 0;
    const char *const *reasons = validateReasons(count);
    Core::AttributeValueList list;
    for (size_t bit = 0; bit < count; ++bit)
        if ((answer[1 + bit / 8] >> (bit % 8)) & 1)
            list.push_back(Core::AttributeValue(reasons[bit]));
    publishReasonList(result, list);
    return true;
}

template <class Command>
void WriteFlashArrayControllerFirmware::sendRefusable(Command &command,
                                                      Schema::ArrayController &controller,
                                                      Core::OperationReturn &result) {
    executeCommandAndPublishStatus(command, controller, result);
    if (!result.isSuccess())
        return;
    unsigned char answer[OFA_RECORD_SIZE];
    copyRecord(command.buffer(), command.bufferSize(), answer);
    // Unlike a validation, a refused initiation or reset did not happen.
    if (publishValidateFailureReasons(result, answer))
        FlashFrame::publishStatus(result, Result::ATTR_VALUE_STATUS_FAILURE);
}

void WriteFlashArrayControllerFirmware::performOFAValidate(Schema::ArrayController &controller,
                                                           Core::OperationReturn &result) {
    if (!checkOFAEnabled(controller, result))
        return;
    SenseOFAValidate validate;
    executeCommandAndPublishStatus(validate, controller, result);
    if (!result.isSuccess())
        return;
    unsigned char answer[OFA_RECORD_SIZE];
    copyRecord(validate.buffer(), validate.bufferSize(), answer);
    publishValidateFailureReasons(result, answer);
}

void WriteFlashArrayControllerFirmware::performOFAInitiate(Schema::ArrayController &controller,
                                                           Core::OperationReturn &result) {
    if (!checkOFAEnabled(controller, result)) {
        FlashFrame::publishStatus(result, FlashFrame::STATUS_FAILED);
        return;
    }
    uint32_t delay = 0;
    if (hasArgument(Flash::ATTR_NAME_OFA_INITIATE_DELAY))
        delay = Common::toInteger<unsigned int>(
            getArgumentAsString(Flash::ATTR_NAME_OFA_INITIATE_DELAY));
    if (delay > MAX_INITIATE_DELAY)
        delay = MAX_INITIATE_DELAY;
    unsigned char record[OFA_RECORD_SIZE] = {};
    record[0] = uint8_t(delay & 0xFF); // wDelayTimeMinutes, little-endian
    record[1] = uint8_t(delay >> 8);
    SetOFAInitiate initiate(record, sizeof(record));
    sendRefusable(initiate, controller, result);
}

void WriteFlashArrayControllerFirmware::performOFAAbort(Schema::ArrayController &controller,
                                                        Core::OperationReturn &result) {
    const unsigned char record[OFA_RECORD_SIZE] = {};
    SetOFAAbort abort(record, sizeof(record));
    executeCommandAndPublishStatus(abort, controller, result);
}

void WriteFlashArrayControllerFirmware::performOFASoftReset(Schema::ArrayController &controller,
                                                            Core::OperationReturn &result) {
    if (!checkOFAEnabled(controller, result)) {
        FlashFrame::publishStatus(result, FlashFrame::STATUS_FAILED);
        return;
    }
    if (!controller.isAttributeTrue(Attr::ATTR_NAME_CONTROLLER_OFA_SOFT_RESET_SUPPORTED)) {
        FlashFrame::publishStatus(result, FlashFrame::STATUS_FAILED);
        FlashFrame::publishText(result, Result::ATTR_NAME_OPERATION_FAILURE_REASON,
                                Reason::ATTR_VALUE_UNAVAILABLE_REASON_OPERATION_NOT_SUPPORTED);
        return;
    }
    const unsigned char record[OFA_RECORD_SIZE] = {};
    SetOFASoftReset reset(record, sizeof(record));
    sendRefusable(reset, controller, result);
}

// --- availability and arguments ------------------------------------------------------------

Common::shared_ptr<Core::Filter> WriteFlashArrayControllerFirmware::pFilterImpl() const {
    class WriteFlashArrayControllerFirmwareFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            Core::FilterReturn verdict;
            const std::string type =
                device.isNull() ? std::string() : device->getAttributeAsString(ATTR_NAME_TYPE);
            if (type != Interface::StorageMod::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER)
                publishUnavailableReason(
                    verdict, Reason::ATTR_VALUE_UNAVAILABLE_REASON_OPERATION_NOT_APPLICABLE);
            else if (device->hasAttributeValue(Attr::ATTR_NAME_ENCRYPTION_FW_LOCKED,
                                               Attr::ATTR_VALUE_ENCRYPTION_FW_LOCKED_TRUE))
                publishUnavailableReason(
                    verdict, Reason::ATTR_VALUE_UNAVAILABLE_REASON_ENCRYPTION_FW_LOCKED);
            return verdict;
        }
    };
    return Common::shared_ptr<Core::Filter>(new WriteFlashArrayControllerFirmwareFilter);
}

Common::shared_ptr<Core::Capability>
WriteFlashArrayControllerFirmware::pCapabilityImpl(Common::shared_ptr<Core::Device> device) {
    using FlashFrame::argumentClass;
    using FlashFrame::argumentValue;
    typedef Common::shared_ptr<Core::Capability> Node;
    const bool active = Schema::ArrayController::isOFAActive(device);
    const bool pending = Schema::ArrayController::isOFAInitiatePending(device);
    Node root(new Core::Capability);

    Node file =
        argumentClass(Flash::ATTR_NAME_FIRMWARE_FILE_NAME, Cap::ATTR_VALUE_INSTANCE_TYPE_FILE,
                      Cap::ATTR_VALUE_INSTANCE_RANGE_OPEN);
    file->addCapability(argumentValue(Core::AttributeValue(std::string()), true));

    Node size = argumentClass(Flash::ATTR_NAME_BUFFER_SIZE, Cap::ATTR_VALUE_INSTANCE_TYPE_NUMERIC,
                              Cap::ATTR_VALUE_INSTANCE_RANGE_OPEN);
    FlashFrame::publishText(*size, Cap::ATTR_NAME_MAXIMUM_VALUE, "4294967295");
    size->addCapability(argumentValue(Core::AttributeValue("0")));

    Node address =
        argumentClass(Flash::ATTR_NAME_BUFFER_ADDRESS, Cap::ATTR_VALUE_INSTANCE_TYPE_NUMERIC,
                      Cap::ATTR_VALUE_INSTANCE_RANGE_OPEN);
    Node anyAddress = argumentValue(Core::AttributeValue("0"));
    address->addCapability(anyAddress);
    // A buffer size goes with a buffer address.
    anyAddress->addCapability(size);

    if (!active) {
        root->addCapability(address);
        root->addCapability(file);
    }
    if (!device.isNull() &&
        device->hasAttributeValue(
            Interface::StorageMod::ArrayController::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY,
            Interface::StorageMod::ArrayController::
                ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_VTX_BRISKEL) &&
        device->hasAttributeValue(Attr::ATTR_NAME_IS_TOFU_SUPPORTED,
                                  Attr::ATTR_VALUE_IS_TOFU_SUPPORTED_TRUE)) {
        Node tofu = argumentClass(Flash::ATTR_NAME_TOFU, Cap::ATTR_VALUE_INSTANCE_TYPE_STRING,
                                  Cap::ATTR_VALUE_INSTANCE_RANGE_CLOSED);
        tofu->addCapability(argumentValue(Core::AttributeValue(Flash::ATTR_VALUE_TOFU_ENABLE)));
        tofu->addCapability(
            argumentValue(Core::AttributeValue(Flash::ATTR_VALUE_TOFU_DISABLE), true, true));
        root->addCapability(tofu);
    }

    Node cmd = argumentClass(Flash::ATTR_NAME_CMD, Cap::ATTR_VALUE_INSTANCE_TYPE_STRING,
                             Cap::ATTR_VALUE_INSTANCE_RANGE_CLOSED);
    Node simple = argumentValue(Core::AttributeValue(Flash::ATTR_VALUE_CMD_SIMPLE_FLASH), true);
    Node validate = argumentValue(Core::AttributeValue(Flash::ATTR_VALUE_CMD_OFA_VALIDATE));
    Node initiate = argumentValue(Core::AttributeValue(Flash::ATTR_VALUE_CMD_OFA_INITIATE));
    Node abort = argumentValue(Core::AttributeValue(Flash::ATTR_VALUE_CMD_OFA_ABORT));
    Node softReset = argumentValue(Core::AttributeValue(Flash::ATTR_VALUE_CMD_OFA_SOFT_RESET));

    Node delay =
        argumentClass(Flash::ATTR_NAME_OFA_INITIATE_DELAY, Cap::ATTR_VALUE_INSTANCE_TYPE_BLOCK,
                      Cap::ATTR_VALUE_INSTANCE_RANGE_OPEN);
    delay->addAttribute(Core::AttributePair(Cap::ATTR_NAME_MAXIMUM_VALUE,
                                            Core::AttributeValue(int(MAX_INITIATE_DELAY))));
    delay->addAttribute(
        Core::AttributePair(Cap::ATTR_NAME_MINIMUM_VALUE, Core::AttributeValue(int(0))));
    delay->addCapability(argumentValue(Core::AttributeValue(int(0)), true));
    initiate->addCapability(delay);
    simple->addCapability(file);
    simple->addCapability(address);

    const bool ofaReady = !device.isNull() &&
                          device->isAttributeTrue(Attr::ATTR_NAME_CONTROLLER_OFA_SUPPORTED) &&
                          device->isAttributeTrue(Attr::ATTR_NAME_CONTROLLER_OFA_ENABLED);
    if (ofaReady) {
        if (pending)
            cmd->addCapability(abort);
        if (!active)
            cmd->addCapability(validate);
        if (!active && !pending) {
            cmd->addCapability(simple);
            cmd->addCapability(initiate);
            if (device->isAttributeTrue(Attr::ATTR_NAME_CONTROLLER_OFA_SOFT_RESET_SUPPORTED))
                cmd->addCapability(softReset);
        }
    } else {
        cmd->addCapability(simple);
    }
    root->addCapability(cmd);
    return root;
}

} // namespace Operations
