#ifndef VARDEX_STORAGEMOD_PASSTHROUGH_H
#define VARDEX_STORAGEMOD_PASSTHROUGH_H

// What the raw pass-through operations share (the SCSI, controller-command,
// ATA and SMP members): their availability filter, the reading of a pointer
// argument and the success or failure status of a send. A caller of the
// library hands a member either a request record of the system interface or
// a ready command object, each by pointer stored in the argument's value; the
// pointer is taken only when the value holds exactly that pointer type.

#include "bmiccommand.h"
#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "requestrecords.h"
#include "scsicmds.h"
#include "sharedfilters.h"
#include "sharedptr.h"

namespace Interface {
namespace StorageMod {
namespace Device {
// Arguments of the pass-through operations.
extern const char *ATTR_NAME_SCSI_REQUEST; // Interface::SysMod::Command::SCSIRequest*
extern const char *ATTR_NAME_SCSI_COMMAND; // ScsiCommand*
extern const char *ATTR_NAME_BMIC_REQUEST; // Interface::SysMod::Command::BMICRequest*
extern const char *ATTR_NAME_BMIC_COMMAND; // BmicCommand*
extern const char *ATTR_NAME_SMP_REQUEST;  // Interface::SysMod::Command::SMPRequest*
extern const char *ATTR_NAME_SMP_COMMAND;  // SMPCommand*
} // namespace Device
namespace UnavailableOperationReason {
extern const char *ATTR_VALUE_UNAVAILABLE_REASON_NOT_A_SCSI_DEVICE;
extern const char *ATTR_VALUE_UNAVAILABLE_REASON_NOT_A_BMIC_DEVICE;
} // namespace UnavailableOperationReason
} // namespace StorageMod
} // namespace Interface

namespace PassThrough {

// Where the activation guard seeks the array controller, from the device
// itself: through its children (a drive, an expander, an enclosure processor
// or a logical drive finds none) or through its parents.
enum GuardDirection { GUARD_DOWN, GUARD_UP };

// The first steps of every member's filter: available, unless the first
// array controller found in the direction performs online firmware
// activation (FilterOFAStatus with the pending switch), whose verdict and
// attributes are then taken over. A null device stays available here.
Core::FilterReturn activationGuard(const Common::shared_ptr<Core::Device> &device,
                                   GuardDirection direction, int blockWhenInitiatePending);

// The guard, then, while still available, the transport test: a device that
// does not offer Transport (or none) is unavailable with reason.
template <class Transport>
Core::FilterReturn transportFilter(const Common::shared_ptr<Core::Device> &device,
                                   GuardDirection direction, int blockWhenInitiatePending,
                                   const char *reason) {
    Core::FilterReturn verdict = activationGuard(device, direction, blockWhenInitiatePending);
    if (verdict.available &&
        (device.isNull() || dynamic_cast<Transport *>(device.get()) == nullptr))
        publishUnavailableReason(verdict, reason);
    return verdict;
}

// The pointer the named argument holds when its value is exactly a T*; null
// when the argument is absent, holds anything else or holds a null pointer.
template <class T> T *pointerArgument(const Core::DeviceOperation &operation, const char *name) {
    if (!operation.hasArgument(name))
        return nullptr;
    const Core::AttributeValue value = operation.getArgument(name);
    T *const *held = value.get<T *>();
    return held == nullptr ? nullptr : *held;
}

// ATTR_NAME_STATUS: SUCCESS when the send succeeded, else FAILURE.
void publishSendVerdict(bool succeeded, Core::OperationReturn &result);

// A SCSI command that sends a caller's request record: at every send the
// record's bytes go over the command's request block, so the record's own
// time-out and sense buffer are what the transport sees; the sense is then
// read only within the record's sense length. With bypassCache the send is
// neither answered from nor kept in the command cache. The record is never
// written.
class RecordSCSICommand : public ScsiCommand {
public:
    RecordSCSICommand(Interface::SysMod::Command::SCSIRequest *record, bool bypassCache);
    ~RecordSCSICommand() override;

protected:
    bool send(SCSIDevice &device) override;

private:
    Interface::SysMod::Command::SCSIRequest *m_record;
    bool m_bypassCache;
};

// The same for a controller command: every attempt, retries included, sends
// the record unchanged; sense read within the record's sense length.
class RecordBMICCommand : public BmicCommand {
public:
    explicit RecordBMICCommand(Interface::SysMod::Command::BMICRequest *record);
    ~RecordBMICCommand() override;

protected:
    bool send(BMICDevice &device) override;

private:
    Interface::SysMod::Command::BMICRequest *m_record;
};

} // namespace PassThrough

#endif
