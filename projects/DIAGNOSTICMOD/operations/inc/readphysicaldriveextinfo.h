#ifndef VARDEX_DIAGNOSTICMOD_READPHYSICALDRIVEEXTINFO_H
#define VARDEX_DIAGNOSTICMOD_READPHYSICALDRIVEEXTINFO_H

#include "device.h"
#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemavisitors.h"
#include "sharedptr.h"
#include "transport.h"

#include <string>

namespace Operations {

// Reads a drive's workload counters straight from the drive and publishes
// them on the drive (driveworkloadidentifiers.h): a SATA drive through ATA
// READ LOG EXT (the workload log B6h, else the General Statistics page of log
// 04h; the Device Statistics of log 04h for the industry-standard pair), a
// SAS drive through LOG SENSE (page 36h; pages 11h and 15h for the pair).
// Other protocols are left alone. Drives behind an array controller and
// drives behind a non-RAID adapter are read the same way.
//
// A value is published only from a page that was read: a failed read
// publishes nothing in its place. The result is success unless every command
// sent failed; then it carries the first failed command's status. The
// maker's firmware prefix (setMakerFirmwarePrefix) makes the workload pages
// be read even when the drive does not list them. Write kind: no pass runs
// it; the report performs it by name. Always available.
class ReadPhysicalDriveExtInfo : public Schema::VisitorPhysicalDrive,
                                 public Schema::VisitorNonZentaArrayPhysicalDrive,
                                 public Core::DeviceOperation {
public:
    ReadPhysicalDriveExtInfo();
    ~ReadPhysicalDriveExtInfo() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::PhysicalDrive &device) override;
    Core::OperationReturn visit(Schema::NonZentaArrayPhysicalDrive &device) override;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;

    // The two upper-case letters that the maker's own drive firmware
    // revisions begin with: the built-in pair unless test code sets another
    // (anything but two upper-case letters clears it, and then no drive
    // counts as the maker's). Set before the drives are read; only read
    // afterwards.
    static void setMakerFirmwarePrefix(const std::string &prefix);
    static const std::string &makerFirmwarePrefix();
    static const char *builtInMakerFirmwarePrefix();
    // Whether the drive's ATTR_NAME_FIRMWARE_REVISION begins with the prefix.
    static bool isMakerFirmware(const Core::Device &drive);
    // The rated workload (terabytes a year) of the drive's model when the
    // drive gives none: 180 for a model containing "ST3000NC002", else 55
    // for one containing "ST3000DM001", else 0.
    static unsigned ratedWorkloadForModel(const Core::Device &drive);

private:
    Core::OperationReturn readWorkload(Core::Device &drive, SCSIDevice &scsi, ATADevice &ata);
};

} // namespace Operations

#endif
