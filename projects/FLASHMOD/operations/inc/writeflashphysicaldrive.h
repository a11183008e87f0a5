#ifndef VARDEX_FLASHMOD_WRITEFLASHPHYSICALDRIVE_H
#define VARDEX_FLASHMOD_WRITEFLASHPHYSICALDRIVE_H

#include "capability.h"
#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemavisitors.h"
#include "sharedptr.h"

#include <cstdint>
#include <string>

namespace Operations {

// Downloads a firmware image from the caller's buffer (ATTR_NAME_BUFFER_ADDRESS,
// ATTR_NAME_BUFFER_SIZE, read in place, never copied) into one drive and,
// by the mode asked for, activates it. Nothing is read back: the outcome is
// the status of the commands sent.
//
// The SCSI path serves drives behind an array controller and drives behind
// a non-RAID adapter that are not NVMe: WRITE BUFFER (modes 5, 7, 14 and
// the combined 239: a deferred download in mode 14, then, when it
// succeeded, the activation in mode 15), or, when
// ATTR_NAME_ATA_PASSTHRU_DOWNLOAD_MICROCODE_SUBCOMMAND is given, ATA
// DOWNLOAD MICROCODE in ATA PASS-THROUGH(16) (subcommands 3, 7, 14 and
// 239), through the drive's SCSI transport. Without a mode argument an NVMe
// drive behind an array controller gets mode 7, any other drive 239; pieces
// are 32768 bytes unless the transfer size argument says otherwise.
//
// The NVMe path serves NVMe drives behind a non-RAID adapter: FIRMWARE
// IMAGE DOWNLOAD in pieces of 4096 bytes, then FIRMWARE COMMIT with the
// action (ATTR_NAME_NVME_FIRMWARE_COMMIT_ACTION, replace without activation
// by default) and slot (ATTR_NAME_NVME_FIRMWARE_SLOT, 0 by default: the
// drive chooses); the result then says which reset activates the firmware
// (ATTR_NAME_NVME_RESET_REQUIRED_TO_ACTIVATE_FW).
//
// Refused before any command (ATTR_VALUE_STATUS_ARGUMENT_INVALID naming
// the argument): a mode, subcommand or slot out of its range instead of
// wrapped, a transfer size of 0, an address of 0, a size with a sign, an
// empty image under 239, an image the commands' fields cannot carry, and
// on the ATA family lengths that are no whole number of 512-byte blocks.
//
// Available on drives behind an array controller that is OK, not locked and
// runs no online firmware activation (pending initiation included), and on
// every drive behind a non-RAID adapter.
class WriteFlashPhysicalDrive : public Schema::VisitorPhysicalDrive,
                                public Schema::VisitorNonZentaArrayPhysicalDrive,
                                public Core::DeviceOperation,
                                public Core::CapabilityPublisher {
public:
    WriteFlashPhysicalDrive();
    ~WriteFlashPhysicalDrive() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::PhysicalDrive &drive) override;
    Core::OperationReturn visit(Schema::NonZentaArrayPhysicalDrive &drive) override;
    Common::shared_ptr<Core::Capability>
    pCapabilityImpl(Common::shared_ptr<Core::Device> device) override;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;

    // The two paths with this operation's arguments.
    Core::OperationReturn flashSCSIDrive(const Common::shared_ptr<Core::Device> &drive);
    Core::OperationReturn flashNVMEDrive(const Common::shared_ptr<Core::Device> &drive);

    // Their argument descriptions, and the largest WRITE BUFFER a drive's
    // path takes (only described; the perform checks no maximum).
    static Common::shared_ptr<Core::Capability>
    describeSCSIArguments(const Common::shared_ptr<Core::Device> &drive);
    static Common::shared_ptr<Core::Capability>
    describeNVMEArguments(const Common::shared_ptr<Core::Device> &drive);
    static uint32_t maxTransferSize(const Common::shared_ptr<Core::Device> &drive);

private:
    Core::OperationReturn flashDrive(Core::Device &drive, bool nvmePath);
};

} // namespace Operations

#endif
