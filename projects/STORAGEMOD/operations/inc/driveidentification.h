#ifndef VARDEX_STORAGEMOD_DRIVEIDENTIFICATION_H
#define VARDEX_STORAGEMOD_DRIVEIDENTIFICATION_H

#include "storageidentifiers.h"

#include "device.h"
#include "luncmds.h"
#include "sharedptr.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Interface {
namespace StorageMod {
namespace PhysicalDrive {
extern const char *ATTR_NAME_FIRMWARE_REVISION;
extern const char *ATTR_NAME_TOTAL_KB;
} // namespace PhysicalDrive

namespace NonZentaArrayPhysicalDrive {
extern const char *ATTR_NAME_NVME_FW_ACTIVATION_WITHOUT_RESET_SUPPORT;
extern const char *ATTR_VALUE_NVME_FW_ACTIVATION_WITHOUT_RESET_SUPPORT_TRUE;
extern const char *ATTR_VALUE_NVME_FW_ACTIVATION_WITHOUT_RESET_SUPPORT_FALSE;
extern const char *ATTR_NAME_NVME_FW_SLOT_COUNT; // an unsigned 8-bit number
extern const char *ATTR_NAME_NVME_FW_SLOT_1_READ_ONLY;
extern const char *ATTR_VALUE_NVME_FW_SLOT_1_READ_ONLY_TRUE;
extern const char *ATTR_VALUE_NVME_FW_SLOT_1_READ_ONLY_FALSE;
} // namespace NonZentaArrayPhysicalDrive

namespace HostBusAdapter {
// Whether the last NVMe volume of the adapter answered the native identify.
extern const char *ATTR_NAME_NVME_DATA_EXTRACTION_METHOD;
extern const char *ATTR_VALUE_NVME_DATA_EXTRACTION_METHOD_NONE;
extern const char *ATTR_VALUE_NVME_DATA_EXTRACTION_METHOD_NATIVE;
} // namespace HostBusAdapter
} // namespace StorageMod
} // namespace Interface

// The identification of a drive that the host reaches without a RAID
// controller (a Schema::NonZentaArrayPhysicalDrive): each routine sends its
// commands through the drive's own transports, publishes what identifies and
// sizes the drive (empty texts are never published) and answers whether the
// drive is to be attached. Failed commands publish no status.
namespace Operations {

// SCSI: standard INQUIRY, the supported, device identification, unit
// serial number and block device characteristics pages (or MODE SENSE of
// the rigid disk page) and READ CAPACITY, each with a 15 s time-out and
// without the command cache. nvme marks an NVMe drive reached through SCSI
// translation. True when the identity was published or READ CAPACITY(10)
// answered.
bool identifyScsiDrive(const Common::shared_ptr<Core::Device> &drive, bool nvme);
// SATA: one IDENTIFY DEVICE with a 30 s time-out; true when it answered.
bool identifySataDrive(const Common::shared_ptr<Core::Device> &drive);
// NVMe: IDENTIFY of the controller and of the volume's namespace (its sysfs
// nsid, else the number after the last "n" of its name, else 1) through the
// drive's NVMe transport. Publishes the device node of the volume on the
// drive and the extraction method on the adapter; a namespace that is not
// answered (an error or a zeroed structure) leaves the sizes out. True when
// the controller identify answered.
bool identifyNvmeDrive(const Common::shared_ptr<Core::Device> &adapter,
                       const Common::shared_ptr<Core::Device> &drive,
                       const std::string &volumeAddress);

// The readers behind the routines, over replies already received.
namespace DriveIdentity {

// Bytes of a reply field as text: up to the first NUL, never beyond size.
std::string fieldText(const unsigned char *bytes, size_t size);
// The same, trimmed of white space and NUL at both ends.
std::string trimmedField(const unsigned char *bytes, size_t size);
// The WWID text of a device identification page: the hex of its second
// binary NAA designator, else of its only one; without one, the first SCSI
// name string (ASCII or UTF-8, up to its first NUL) or binary EUI-64 (hex).
// Empty when the page has none of them.
std::string wwidOf(VPDPage83 &page);
// The product serial number of a unit serial number page of size bytes:
// the bytes from 4 that byte 3 counts, never beyond the page, trimmed.
std::string unitSerialNumber(const unsigned char *page, size_t size);
// Publishes the identity and sizes of a 512-byte IDENTIFY DEVICE reply (text
// fields already in byte order) on the drive.
void publishAtaIdentity(Core::Device &drive, const unsigned char *identify);
// Publishes the identity of a 4096-byte NVMe controller identify reply.
void publishNvmeController(Core::Device &drive, const unsigned char *controller);
// Publishes the sizes and WWID of a 4096-byte namespace identify reply.
void publishNvmeNamespace(Core::Device &drive, const unsigned char *ns);
// Publishes ATTR_NAME_TOTAL_BLOCKS, ATTR_NAME_TOTAL_KB and
// ATTR_NAME_BLOCK_SIZE, in that order.
void publishSizes(Core::Device &drive, uint64_t totalBlocks, uint32_t blockSize);

} // namespace DriveIdentity

} // namespace Operations

#endif
