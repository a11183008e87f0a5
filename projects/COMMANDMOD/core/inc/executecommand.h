#ifndef VARDEX_COMMANDMOD_EXECUTECOMMAND_H
#define VARDEX_COMMANDMOD_EXECUTECOMMAND_H

#include "bmiccommand.h"
#include "commandstatus.h"
#include "nvmecmds.h"
#include "operationreturn.h"
#include "scsicmds.h"
#include "transport.h"

#include <cstdint>
#include <string>
#include <type_traits>

// Running a command for an operation: the command is executed against the
// device only while the operation's result is still a success, and a failed
// command leaves its status in the result as text attributes:
//
//   not delivered:      ATTR_NAME_LOW_LEVEL_STATUS (signed decimal)
//   BMIC and SCSI:      ATTR_NAME_SCSI_COMMAND_STATUS, ATTR_NAME_SCSI_STATUS,
//                       ATTR_NAME_SCSI_SENSE_KEY, ATTR_NAME_SCSI_ASC,
//                       ATTR_NAME_SCSI_ASCQ (unsigned decimal)
//   NVMe:               ATTR_NAME_SCSI_COMMAND_STATUS, ATTR_NAME_NVME_COMMAND_STATUS
//   then always         ATTR_NAME_STATUS: the command's status text, else
//                       "ATTR_VALUE_STATUS_FAILURE".
//
// A failure that reports nothing at all (low-level status and every SCSI
// field 0) and a failure whose status text is empty both set
// "ATTR_VALUE_STATUS_FAILURE": the table of status texts would call the first
// a success, and the second would leave the earlier success standing.
//
// Operations use it so:
//
//   Core::OperationReturn result;               // ATTR_VALUE_STATUS_SUCCESS
//   SenseControllerCommand<SomeTrait> sense;
//   SetControllerCommand<OtherTrait> set(block, size);
//   executeCommandAndPublishStatus(sense, controller, result);
//   executeCommandAndPublishStatus(set, controller, result); // not sent after a failure
//   if (result.isSuccess()) ... read sense.buffer() ...

namespace CommandExecution {

// The transport a command is executed on: the BMIC, SCSI or NVMe interface
// for the three command families, whatever device class carries it (a
// controller holding both a BMIC and a SCSI transport gives each family its
// own base). A command of no known family gets the device as it is.
template <class Command, class Device> struct TransportFor {
    typedef typename std::conditional<
        std::is_base_of<BmicCommand, Command>::value, BMICDevice,
        typename std::conditional<
            std::is_base_of<ScsiCommand, Command>::value, SCSIDevice,
            typename std::conditional<std::is_base_of<NVMECommand, Command>::value, NVMEDevice,
                                      Device>::type>::type>::type type;
};

// Decimal text of a status number, as "%d" of the value read as a signed
// 32-bit number or as "%u".
std::string statusNumberText(uint32_t value, bool asSigned);

// After a failed execution: publishes the details and the status into the
// result and answers whether the status is the success text. The SCSIStatus
// form serves BMIC and SCSI commands, the other NVMe commands.
bool publishFailure(const SCSIStatus &command, Core::OperationReturn &result);
bool publishFailure(const CommandStatus &command, Core::OperationReturn &result);

} // namespace CommandExecution

// Executes the command on the device's transport unless the result already
// holds a failure. True when nothing was done (result already failed), when
// the command succeeded (nothing published), or when the failed command's
// status text is "ATTR_VALUE_STATUS_SUCCESS"; false otherwise.
template <class Command, class Device>
bool executeCommandAndPublishStatus(Command &command, Device &device,
                                    Core::OperationReturn &result) {
    if (!result.isSuccess())
        return true;
    typename CommandExecution::TransportFor<Command, Device>::type &transport = device;
    if (command.execute(transport))
        return true;
    return CommandExecution::publishFailure(command, result);
}

#endif
