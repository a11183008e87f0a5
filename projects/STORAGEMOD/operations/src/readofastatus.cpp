/*
 * Reads how far an OFA run has come on an array controller and publishes it as controller
 * attributes. The filter refuses controllers that lack OFA or have it disabled; visit hands over
 * to publishOFAStatus, which clears the four old attributes, checks the same two flags, sends the
 * sense command and decodes a short fixed reply. The first reply byte picks the status text and
 * decides which of the percent and delay values go out with it. Both flags are read as attributes,
 * so they must be set on the controller beforehand.
 */
#include "readofastatus.h"

#include "boundedreader.h"
#include "controllerinforeads.h"
#include "executecommand.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "readarraycontrollerinfo.h"
#include "sharedfilters.h"
#include "storageoperationnames.h"
#include "subcodedcmds.h"

namespace Interface {
namespace StorageMod {
namespace ArrayController {
INTERFACE_IDENTIFIER(ATTR_NAME_OFA_STATUS_PERCENT_COMPLETE);
} // namespace ArrayController
} // namespace StorageMod
} // namespace Interface

namespace Operations {

namespace {

namespace OfaStatusIds = Interface::StorageMod::ArrayController;

// Phase codes that steer which values are published; OFA_ABORTED also serves as the upper bound
// for codes that carry a percentage.
const uint8_t OFA_DELAYING = 0xFB, OFA_ABORTED = 0xFC, OFA_PENDING = 0xFD;
// Byte offsets in the reply: two single bytes, then two 16-bit little-endian delays, six bytes in
// all.
const size_t OFA_CURRENT = 0, OFA_PERCENT = 1, OFA_DELAY_SET = 2, OFA_DELAY_REMAINING = 4;

// Codes outside the listed ones, such as 0 or 7, give the unknown text, so a reply with a phase
// byte still yields a status.
const char *ofaPhaseValue(uint8_t code) {
    switch (code) {
    case 1:
        return OfaStatusIds::ATTR_VALUE_OFA_STATUS_FLUSHING;
    case 2:
        return OfaStatusIds::ATTR_VALUE_OFA_STATUS_PAUSING_BKGND;
    case 3:
        return OfaStatusIds::ATTR_VALUE_OFA_STATUS_FINAL_CHECK;
    case 4:
        return OfaStatusIds::ATTR_VALUE_OFA_STATUS_HOST_CALMING;
    case 5:
        return OfaStatusIds::ATTR_VALUE_OFA_STATUS_METADATA_PREP;
    case 6:
        return OfaStatusIds::ATTR_VALUE_OFA_STATUS_RESETTING;
    case 0xFB:
        return OfaStatusIds::ATTR_VALUE_OFA_STATUS_INITIATE_DELAYING;
    case 0xFC:
        return OfaStatusIds::ATTR_VALUE_OFA_STATUS_NOT_RUNNING_LAST_ATTEMPT_ABORTED;
    case 0xFD:
        return OfaStatusIds::ATTR_VALUE_OFA_STATUS_INITIATE_PENDING;
    case 0xFE:
        return OfaStatusIds::ATTR_VALUE_OFA_STATUS_NOT_RUNNING_LAST_ATTEMPT_FAILED;
    case 0xFF:
        return OfaStatusIds::ATTR_VALUE_OFA_STATUS_NOT_RUNNING;
    default:
        return OfaStatusIds::ATTR_VALUE_OFA_STATUS_UNKNOWN;
    }
}

void publishOfaValue(Core::Device &controller, const char *name,
                     const Core::AttributeValue &value) {
    Core::AttributePublisher::publishAttribute(controller, Core::AttributePair(name, value), false);
}

} // namespace

ReadOFAStatus::ReadOFAStatus()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION | FLAG_BOTTOM_UP) {
}

ReadOFAStatus::~ReadOFAStatus() {}

std::string ReadOFAStatus::name() {
    return Interface::StorageMod::ArrayController::OPERATION_READ_CONTROLLER_OFA_STATUS;
}

int ReadOFAStatus::type() { return TYPE_DISCOVER; }

Common::shared_ptr<Core::Filter> ReadOFAStatus::pFilterImpl() const {
    class ReadOFAStatusFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            namespace Reason = Interface::KORALMod::UnavailableOperationReason;
            Core::FilterReturn verdict;
            // The null test must stay first, since the second operand uses the device. Support is
            // tested before enablement so that each refusal carries the comment that fits it.
            if (device.get() == nullptr ||
                !device->isAttributeTrue(OfaStatusIds::ATTR_NAME_CONTROLLER_OFA_SUPPORTED))
                refuseWithComment(verdict, Reason::ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE,
                                  "OFA Not supported on this controller");
            else if (!device->isAttributeTrue(OfaStatusIds::ATTR_NAME_CONTROLLER_OFA_ENABLED))
                refuseWithComment(verdict, Reason::ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE,
                                  "OFA supported but not Enabled on this controller");
            return verdict;
        }
    };
    return Common::shared_ptr<Core::Filter>(new ReadOFAStatusFilter);
}

// The result starts as success and is handed to the command alone, so an unsupported or disabled
// controller, or a reply without a phase byte, still returns success.
Core::OperationReturn ReadOFAStatus::visit(Schema::ArrayController &controller) {
    Core::OperationReturn result(Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
    publishOFAStatus(controller, result);
    return result;
}

void ReadOFAStatus::publishOFAStatus(Schema::ArrayController &controller,
                                     Core::OperationReturn &result) {
    // Cleared before any early return, so a failed command or a phase without percent or delay
    // leaves no values from an earlier read.
    controller.removeAttribute(OfaStatusIds::ATTR_NAME_OFA_STATUS);
    controller.removeAttribute(OfaStatusIds::ATTR_NAME_OFA_STATUS_PERCENT_COMPLETE);
    controller.removeAttribute(OfaStatusIds::ATTR_NAME_OFA_DELAY_TIME_SET);
    controller.removeAttribute(OfaStatusIds::ATTR_NAME_OFA_DELAY_TIME_REMAINING);
    // An unsupported controller ends with no status at all, while a disabled one gets the explicit
    // not-enabled text below.
    if (!controller.isAttributeTrue(OfaStatusIds::ATTR_NAME_CONTROLLER_OFA_SUPPORTED))
        return;
    if (!controller.isAttributeTrue(OfaStatusIds::ATTR_NAME_CONTROLLER_OFA_ENABLED)) {
        publishOfaValue(
            controller, OfaStatusIds::ATTR_NAME_OFA_STATUS,
            Core::AttributeValue(std::string(OfaStatusIds::ATTR_VALUE_OFA_STATUS_NOT_ENABLED)));
        return;
    }
    SenseOFAClass<SenseControllerCommand<SenseOFAInitiateStatusTrait>, SenseOFAInitiateStatusTrait,
                  OFA_SUBCODE_INITIATE_STATUS>
        sense;
    // Progress changes between reads, so the command is told not to look for an earlier reply in
    // the cache.
    sense.setSkipCacheLookup(true);
    executeCommandAndPublishStatus(sense, controller, result);
    if (!result.isSuccess())
        return;
    const Common::BoundedReader reply(sense.buffer(), sense.bufferSize());
    uint8_t phase = 0, percent = 0;
    uint16_t delaySet = 0, delayRemaining = 0;
    // Without the phase byte nothing can be interpreted, so nothing is published; the later fields
    // are optional and start from 0.
    if (!reply.u8(OFA_CURRENT, phase))
        return;
    reply.u8(OFA_PERCENT, percent);
    reply.littleEndian16(OFA_DELAY_SET, delaySet);
    reply.littleEndian16(OFA_DELAY_REMAINING, delayRemaining);
    publishOfaValue(controller, OfaStatusIds::ATTR_NAME_OFA_STATUS,
                    Core::AttributeValue(std::string(ofaPhaseValue(phase))));
    // Code 0xFB is below 0xFC and gets a percentage; 0xFC to 0xFF do not. Unknown low codes get
    // one too.
    if (phase < OFA_ABORTED)
        publishOfaValue(controller, OfaStatusIds::ATTR_NAME_OFA_STATUS_PERCENT_COMPLETE,
                        Core::AttributeValue(percent));
    // The delaying phase therefore publishes percent and delays, the pending phase delays only.
    if (phase == OFA_DELAYING || phase == OFA_PENDING) {
        publishOfaValue(controller, OfaStatusIds::ATTR_NAME_OFA_DELAY_TIME_SET,
                        Core::AttributeValue(delaySet));
        // A remaining time of 0 is raised to 1, so a start that is still delayed or pending is not
        // shown with no time left.
        publishOfaValue(controller, OfaStatusIds::ATTR_NAME_OFA_DELAY_TIME_REMAINING,
                        Core::AttributeValue(uint16_t(delayRemaining == 0 ? 1 : delayRemaining)));
    }
}

} // namespace Operations
