#ifndef VARDEX_SYSMOD_ADAPTERNODE_H
#define VARDEX_SYSMOD_ADAPTERNODE_H

#include "adapterdriverlists.h"
#include "deviceaddress.h"
#include "fmitem.h"
#include "list.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Per-adapter companions of storage adapter discovery: the device node of
// an adapter, the probe of a RAID controller through that node, and the SSD
// fast-path state. Each works on the 28 fields of the adapter's address
// under construction; only read requests are sent and nothing is kept
// between calls.
namespace Interface {
namespace SysMod {
namespace Discovery {

// Information requests of the CISS drivers' control interface.
enum : uint32_t {
    TCISS_GET_DRIVER_VERSION = 0x80044209u, // a 32-bit version value
    TCISS_GET_PCI_INFO = 0x80084201u,       // TCISSPciInfo
};

// Reply of TCISS_GET_PCI_INFO.
struct TCISSPciInfo {
    uint8_t bBus;
    uint8_t bDevFn; // device in bits 7-3, function in bits 2-0
    uint16_t wDomain;
    uint32_t dwBoardId;
};

static_assert(sizeof(TCISSPciInfo) == 8, "TCISS PCI information");
static_assert(offsetof(TCISSPciInfo, wDomain) == 2, "TCISS PCI domain");
static_assert(((TCISS_GET_PCI_INFO >> 16) & 0x3FFF) == sizeof(TCISSPciInfo), "code size");
static_assert(((TCISS_GET_DRIVER_VERSION >> 16) & 0x3FFF) == sizeof(uint32_t), "code size");

// The unit serial number INQUIRY of the probe.
enum : uint32_t {
    PROBE_INQUIRY_LENGTH = 96,
    PROBE_INQUIRY_TIMEOUT_SECONDS = 30,
};

// The device node of the adapter whose sysfs directory (a PCI function's or
// a SCSI host's canonical directory) is given, written to field 4:
// "/dev/tciss/<disk>" for the "tciss" driver, "/dev/<nvme controller>" for
// "nvme", otherwise (and for "tciss" afterwards, replacing its node) the sg
// or bsg node of the first storage-array-controller device (SCSI type 12)
// below it. True when a TCISS disk node or an sg/bsg node was found; false
// for "nvme", whose node is written all the same.
bool FindAdapterNode(FMItem &deviceDirectory, const std::string &driverName,
                     DeviceAddress::Fields &fields);

// Field 9 of a controller whose node the system refused the caller (its
// INQUIRY answered EPERM or EACCES, deniedNodeRecords).
extern const char *const STATE_ACCESS_DENIED; // "ACCESS_DENIED"

// Probes a RAID controller of type SIS, CISS or PQI through its node: field
// 9 "OK"; the SIS adapter code names and probes an aacraid node; a CISS or
// PQI node gives the driver version (13) and PCI location (15) unless it is
// a bsg node, and the unit serial number (6) when its INQUIRY succeeds, or
// field 9 STATE_ACCESS_DENIED when the system refused the INQUIRY. A node
// the system refused the probe (its open, or the SIS probe's commands;
// deniedNodeRecords) passes too, with field 9 STATE_ACCESS_DENIED and, where
// the probe gave none, the PCI location of the adapter's sysfs name. On
// success field 5 becomes "UNKNOWN" and the joined address is appended to
// controllers. False for a node that does not open for another reason, a
// failed SIS probe and every other type.
bool ProbeArrayController(DeviceAddress::Fields &fields, Common::list<std::string> &controllers,
                          EnStorageAdapterType type);

// Field 14: "NO", or for drivers other than "tciss" with the
// nv_ssd_zenta_path_status attribute somewhere below the directory,
// "YES:ENABLED" when it reads "enabled" and "YES:DISABLED" otherwise.
void ReadSsdZentaPathState(FMItem &deviceDirectory, DeviceAddress::Fields &fields);

// The driver-version text of a TCISS version value: "%d.%d.%d" of bits
// 31-28, 27-24 and 23-16 for "zentapqi", of bits 31-16, 15-8 and 7-0 for
// every other driver.
std::string FormatDriverVersion(uint32_t version, const std::string &driverName);

} // namespace Discovery
} // namespace SysMod
} // namespace Interface

#endif
