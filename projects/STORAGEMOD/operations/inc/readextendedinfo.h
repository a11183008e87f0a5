#ifndef VARDEX_STORAGEMOD_READEXTENDEDINFO_H
#define VARDEX_STORAGEMOD_READEXTENDEDINFO_H

#include "device.h"
#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemavisitors.h"
#include "sharedptr.h"
#include "ssdwearoutestimate.h"

#include <cstdint>
#include <string>

class ATADevice;
class NVMEDevice;
class SCSIDevice;

namespace Interface {
namespace StorageMod {
namespace PhysicalDrive {
extern const char *ATTR_NAME_EXINFO_SUPPORTED;
extern const char *ATTR_VALUE_EXINFO_SUPPORTED_TRUE;
extern const char *ATTR_VALUE_EXINFO_SUPPORTED_FALSE;
extern const char *ATTR_NAME_EXINFO_SUPPORTED_LOG_PAGE_LIST;
extern const char *ATTR_NAME_EXINFO_POWER_ON_HOURS;
extern const char *ATTR_NAME_EXINFO_SSD_UTILIZATION;
extern const char *ATTR_NAME_EXINFO_LOG_FULL;
extern const char *ATTR_VALUE_EXINFO_LOG_FULL_TRUE;
extern const char *ATTR_VALUE_EXINFO_LOG_FULL_FALSE;
extern const char *ATTR_NAME_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT;
extern const char *ATTR_VALUE_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT_TRUE;
extern const char *ATTR_VALUE_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT_FALSE;
extern const char *ATTR_NAME_CURRENT_TEMPERATURE;
} // namespace PhysicalDrive
namespace NonZentaArrayPhysicalDrive {
extern const char *ATTR_NAME_STATUS;
extern const char *ATTR_VALUE_STATUS_OK;
extern const char *ATTR_VALUE_STATUS_PREDICTIVE_FAILURE;
extern const char *ATTR_NAME_WARNING_AVAILABLE_SPARE_SPACE_BELOW_THRESHOLD;
extern const char *ATTR_VALUE_WARNING_AVAILABLE_SPARE_SPACE_BELOW_THRESHOLD_TRUE;
extern const char *ATTR_VALUE_WARNING_AVAILABLE_SPARE_SPACE_BELOW_THRESHOLD_FALSE;
extern const char *ATTR_NAME_WARNING_TEMPERATURE_EXCEEDED_CRITICAL_THRESHOLD;
extern const char *ATTR_VALUE_WARNING_TEMPERATURE_EXCEEDED_CRITICAL_THRESHOLD_TRUE;
extern const char *ATTR_VALUE_WARNING_TEMPERATURE_EXCEEDED_CRITICAL_THRESHOLD_FALSE;
extern const char *ATTR_NAME_WARNING_DEVICE_RELIABILITY_DEGRADED;
extern const char *ATTR_VALUE_WARNING_DEVICE_RELIABILITY_DEGRADED_TRUE;
extern const char *ATTR_VALUE_WARNING_DEVICE_RELIABILITY_DEGRADED_FALSE;
extern const char *ATTR_NAME_WARNING_MEDIA_IN_READ_ONLY_MODE;
extern const char *ATTR_VALUE_WARNING_MEDIA_IN_READ_ONLY_MODE_TRUE;
extern const char *ATTR_VALUE_WARNING_MEDIA_IN_READ_ONLY_MODE_FALSE;
extern const char *ATTR_NAME_WARNING_VOLATILE_MEMORY_BACKUP_DEVICE_FAILED;
extern const char *ATTR_VALUE_WARNING_VOLATILE_MEMORY_BACKUP_DEVICE_FAILED_TRUE;
extern const char *ATTR_VALUE_WARNING_VOLATILE_MEMORY_BACKUP_DEVICE_FAILED_FALSE;
} // namespace NonZentaArrayPhysicalDrive
namespace HostBusAdapter {
extern const char *ATTR_VALUE_NVME_DATA_EXTRACTION_METHOD_SCSI_FALLBACK;
} // namespace HostBusAdapter
} // namespace StorageMod
} // namespace Interface

namespace Operations {

// The power-on hours of an ATA drive's General Statistics (log 04h page
// 01h), 0 when the read fails.
uint32_t readAtaPowerOnHours(ATADevice &transport);
// The endurance used of its Solid State Device Statistics (log 04h page
// 07h), at most 100, 0 when the read fails.
uint8_t readAtaPercentageUsed(ATADevice &transport);

// Reads an SSD's wear through ATA logs (SATA), SCSI log pages (SAS) or the
// NVMe health log (with a SCSI fallback) and publishes it on the drive. Only
// reads; the result is success on every path. Available on SSD interfaces
// (and NVMe ones) only. Runs in the top-down pass; in this program only on
// drives behind adapters without RAID.
class ReadExtendedInfo : public Schema::VisitorPhysicalDrive,
                         public Schema::VisitorNonZentaArrayPhysicalDrive,
                         public Core::DeviceOperation {
public:
    ReadExtendedInfo();
    ~ReadExtendedInfo() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::PhysicalDrive &drive) override;
    Core::OperationReturn visit(Schema::NonZentaArrayPhysicalDrive &drive) override;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;

    static void readAtaWearInfo(Core::Device &drive, ATADevice &transport);
    static void readScsiWearInfo(Core::Device &drive, SCSIDevice &transport);
    // owner: the drive's owning controller (may be empty), where the fallback
    // notes how it read the drive.
    static void readNvmeWearInfo(Core::Device &drive, NVMEDevice &nvme, SCSIDevice &scsi,
                                 const Common::shared_ptr<Core::Device> &owner);
    static void publishWearoutEstimate(Core::Device &drive, double used, double hours) {
        publishWearoutEstimateWithWarnings(drive, used, hours);
    }
};

} // namespace Operations

#endif
