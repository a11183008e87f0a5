#ifndef VARDEX_STORAGEMOD_READPHYSICALDRIVEINFO_H
#define VARDEX_STORAGEMOD_READPHYSICALDRIVEINFO_H

#include "copyptr.h"
#include "device.h"
#include "deviceoperation.h"
#include "operationreturn.h"
#include "schemaphysicaldrive.h"
#include "schemavisitors.h"
#include "sharedptr.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Interface {
namespace StorageMod {
namespace ArrayController {
extern const char *ATTR_NAME_EXTENDED_DRIVE_DATA_SUPPORTED;
extern const char *ATTR_VALUE_EXTENDED_DRIVE_DATA_SUPPORTED_TRUE;
extern const char *ATTR_VALUE_EXTENDED_DRIVE_DATA_SUPPORTED_FALSE;
extern const char *ATTR_NAME_BIT14_MISCFLAGS_ID_PHYS_DRIVE_SUPPORT;
extern const char *ATTR_VALUE_BIT14_MISCFLAGS_ID_PHYS_DRIVE_SUPPORT_TRUE;
extern const char *ATTR_VALUE_BIT14_MISCFLAGS_ID_PHYS_DRIVE_SUPPORT_FALSE;
} // namespace ArrayController
namespace PhysicalDrive {
extern const char *ATTR_NAME_ERASE_STATUS;
extern const char *ATTR_NAME_ERASE_PATTERN;
extern const char *ATTR_NAME_ERASE_PERCENT_COMPLETE;
extern const char *ATTR_NAME_SANITIZE_ESTIMATED_TIME;
extern const char *ATTR_NAME_SANITIZE_CRYPTO_SCRAMBLE_ESTIMATED_TIME;
extern const char *ATTR_NAME_CURRENT_TEMPERATURE;
extern const char *ATTR_NAME_TEMPERATURE_THRESHOLD;
extern const char *ATTR_NAME_MAXIMUM_TEMPERATURE;
extern const char *ATTR_NAME_BOOT_TARGET;
extern const char *ATTR_NAME_PHYSICAL_DRIVE_OEM_ID_1_SKU;
extern const char *ATTR_NAME_PHYSICAL_DRIVE_OEM_ID_1_PART_NUMBER;
extern const char *ATTR_NAME_MASKED_FROM_HBA_HAS_RIS;
extern const char *ATTR_VALUE_MASKED_FROM_HBA_HAS_RIS_TRUE;
extern const char *ATTR_VALUE_MASKED_FROM_HBA_HAS_RIS_FALSE;
extern const char *ATTR_NAME_DRIVE_EXPOSED_TO_OS;
extern const char *ATTR_VALUE_DRIVE_EXPOSED_TO_OS_TRUE;
extern const char *ATTR_VALUE_DRIVE_EXPOSED_TO_OS_FALSE;
extern const char *ATTR_NAME_MNP_SERVICE_HOURS;
extern const char *ATTR_NAME_MNP_PREDICTIVE_FAILURES;
extern const char *ATTR_NAME_MNP_SECTORS_READ;
extern const char *ATTR_NAME_MNP_SECTORS_WRITTEN;
extern const char *ATTR_NAME_MNP_HARD_READ_ERRORS;
extern const char *ATTR_NAME_MNP_RETRY_RECOVERED_READ_ERRORS;
extern const char *ATTR_NAME_MNP_ECC_RECOVERED_READ_ERRORS;
extern const char *ATTR_NAME_MNP_HARD_WRITE_ERRORS;
extern const char *ATTR_NAME_MNP_RETRY_RECOVERED_WRITE_ERRORS;
extern const char *ATTR_NAME_MNP_SEEK_COUNT;
extern const char *ATTR_NAME_MNP_SEEK_ERRORS;
extern const char *ATTR_NAME_MNP_HOT_PLUG_COUNT;
extern const char *ATTR_NAME_MNP_FAILED_READ_RECOVERS;
extern const char *ATTR_NAME_MNP_SCSI_BUS_FAULTS;
extern const char *ATTR_NAME_MNP_DRQ_TIME_OUTS;
extern const char *ATTR_NAME_MNP_OTHER_TIME_OUTS;
extern const char *ATTR_NAME_MNP_SPIN_UP_ERRORS;
extern const char *ATTR_NAME_MNP_FORMAT_ERRORS;
extern const char *ATTR_NAME_MNP_NOT_READY_ERRORS;
extern const char *ATTR_NAME_MNP_FAILED_WRITE_RECOVERS;
extern const char *ATTR_NAME_MNP_ABORTED_COMMANDS;
extern const char *ATTR_NAME_MNP_HARDWARE_ERRORS;
extern const char *ATTR_NAME_MNP_MEDIA_FAILURES;
extern const char *ATTR_NAME_MNP_BAD_TARGET_ERRORS;
} // namespace PhysicalDrive
} // namespace StorageMod
} // namespace Interface

namespace Operations {

// Reads a physical drive owned by an array controller (in any controller
// mode): the Identify Physical Drive record (15h, 3072 bytes) and the
// commands of its routines, decoded into attributes of the drive. The result
// is success on every path; what failed shows only in what the drive carries.
// A drive without an owning array controller reads every controller test as
// false and sends nothing to a controller. Runs in the top-down pass.
class ReadPhysicalDriveInfo : public Schema::VisitorPhysicalDrive, public Core::DeviceOperation {
public:
    enum : size_t { IDENTIFY_RECORD_SIZE = 3072 };

    // Offsets and bits of the identify record that the routines here read.
    enum : size_t {
        RECORD_DRIVE_STAMPED = 101,
        RECORD_MISC_DRIVE_FLAGS = 1932,
        RECORD_CONNECTOR_MODE = 1946,
        RECORD_EXTENDED_DRIVE_DATA_OEM_ID = 2608,
    };
    enum : uint32_t {
        MISC_MASKED_FROM_HBA = 0x80,
        MISC_VISIBLE_TO_HBA = 0x100,
        MISC_EXPOSED_TO_HOST = 0x4000,
    };

    ReadPhysicalDriveInfo();
    ~ReadPhysicalDriveInfo() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::PhysicalDrive &drive) override;
    std::string name() override;
    int type() override;

    // The SKU and part number (84h), when the controller keeps extended drive
    // data and the record names OEM id 1; stored only after a success.
    static void publishExtendedDriveData(Schema::PhysicalDrive &drive,
                                         Common::copy_ptr<unsigned char> record,
                                         const Common::shared_ptr<Core::Device> &arrayController);
    // Whether the drive is masked from the host and whether the host sees it.
    static void publishHbaMaskState(Common::copy_ptr<unsigned char> record,
                                    const Common::shared_ptr<Core::Device> &arrayController,
                                    Schema::PhysicalDrive &drive);
    // The drive's error and usage counters (A0h) of a stamped drive; a counter
    // whose bits are all ones is not kept by the drive and not published.
    static void publishMnpStatistics(const Common::shared_ptr<Core::Device> &controller,
                                     Schema::PhysicalDrive &drive,
                                     Common::copy_ptr<unsigned char> record);
    // The unit serial number page (INQUIRY 80h) as the drive reports it.
    static void readVpdSerialNumber(const Common::shared_ptr<Core::Device> &drive);

    // Whether a drive is exposed to the host, by its port mode (0 RAID, 1 HBA,
    // 2 mixed) and its mask flags.
    static bool exposedToHost(uint8_t mode, bool bit14Supported, bool masked, bool visible,
                              bool exposedBit, bool listedType);
};

} // namespace Operations

#endif
