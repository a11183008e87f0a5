#include "passthrough.h"

#include "checked.h"
#include "devicefinder.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "transport.h"

namespace Interface {
namespace StorageMod {
namespace Device {
INTERFACE_IDENTIFIER(ATTR_NAME_SCSI_REQUEST);
INTERFACE_IDENTIFIER(ATTR_NAME_SCSI_COMMAND);
INTERFACE_IDENTIFIER(ATTR_NAME_BMIC_REQUEST);
INTERFACE_IDENTIFIER(ATTR_NAME_BMIC_COMMAND);
INTERFACE_IDENTIFIER(ATTR_NAME_SMP_REQUEST);
INTERFACE_IDENTIFIER(ATTR_NAME_SMP_COMMAND);
} // namespace Device
namespace UnavailableOperationReason {
INTERFACE_IDENTIFIER(ATTR_VALUE_UNAVAILABLE_REASON_NOT_A_SCSI_DEVICE);
INTERFACE_IDENTIFIER(ATTR_VALUE_UNAVAILABLE_REASON_NOT_A_BMIC_DEVICE);
} // namespace UnavailableOperationReason
} // namespace StorageMod
} // namespace Interface

namespace KM = Interface::KORALMod;
namespace SM = Interface::StorageMod;
using Interface::SysMod::Command::BMICRequest;
using Interface::SysMod::Command::SCSIRequest;

namespace PassThrough {

Core::FilterReturn activationGuard(const Common::shared_ptr<Core::Device> &device,
                                   GuardDirection direction, int blockWhenInitiatePending) {
    Core::FilterReturn verdict;
    if (device.isNull())
        return verdict;
    Core::DeviceFinder finder(device);
    finder.addCriterion(
        KM::Device::ATTR_NAME_TYPE,
        Core::AttributeValue(SM::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER));
    Common::shared_ptr<Core::Device> controller =
        finder.findFirst(direction == GUARD_UP ? Core::DeviceFinder::DIRECTION_UP
                                               : Core::DeviceFinder::DIRECTION_DOWN);
    if (controller.isNull())
        return verdict;
    Core::FilterReturn guard = FilterOFAStatus(blockWhenInitiatePending).apply(controller);
    static_cast<Core::AttributeSource &>(verdict) = guard;
    verdict.available = guard.available;
    return verdict;
}

void publishSendVerdict(bool succeeded, Core::OperationReturn &result) {
    result.addAttribute(Core::AttributePair(
        KM::OperationReturn::ATTR_NAME_STATUS,
        Core::AttributeValue(std::string(succeeded
                                             ? KM::OperationReturn::ATTR_VALUE_STATUS_SUCCESS
                                             : KM::OperationReturn::ATTR_VALUE_STATUS_FAILURE))));
}

// --- RecordSCSICommand ----------------------------------------------------------------------

RecordSCSICommand::RecordSCSICommand(SCSIRequest *record, bool bypassCache)
    : m_record(record), m_bypassCache(bypassCache) {}

RecordSCSICommand::~RecordSCSICommand() {}

bool RecordSCSICommand::send(SCSIDevice &device) {
    SCSIRequest &block = *request();
    Common::checkedMemcpy(&block, sizeof(SCSIRequest), m_record, sizeof(SCSIRequest));
    // The outcome fields are this send's, not what the record last carried.
    block.lowLevelStatus = 0;
    block.commandStatus = 0;
    block.scsiStatus = 0;
    attachSenseBuffer(block.sense, block.senseLength);
    if (m_bypassCache) {
        setSkipCacheLookup(true);
        setSkipCacheStore(true);
    }
    return sendRequest(device);
}

// --- RecordBMICCommand ----------------------------------------------------------------------

RecordBMICCommand::RecordBMICCommand(BMICRequest *record) : m_record(record) {}

RecordBMICCommand::~RecordBMICCommand() {}

bool RecordBMICCommand::send(BMICDevice &device) {
    Common::checkedMemcpy(&m_request, sizeof(BMICRequest), m_record, sizeof(BMICRequest));
    m_request.lowLevelStatus = 0;
    m_request.commandStatus = 0;
    m_request.scsiStatus = 0;
    attachSenseBuffer(m_request.sense, m_request.senseLength);
    return device.sendBMIC(*this);
}

} // namespace PassThrough
