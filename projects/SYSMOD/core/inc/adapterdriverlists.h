#ifndef VARDEX_SYSMOD_ADAPTERDRIVERLISTS_H
#define VARDEX_SYSMOD_ADAPTERDRIVERLISTS_H

#include "map.h"

#include <cstdint>
#include <string>

// Which Linux storage drivers the tool manages, and how: the adapter types
// and the two process-wide driver lists, keyed by the driver name exactly as
// sysfs gives it (the base name of a PCI function's "driver" link, or the
// trimmed proc_name of a SCSI host).
namespace Interface {
namespace SysMod {
namespace Discovery {

// How an adapter is spoken to. Stored as a 32-bit integer; 7, 8 and values
// above 9 are not used and count as STORAGE_ADAPTER_DUMB.
enum EnStorageAdapterType : int32_t {
    STORAGE_ADAPTER_CISS = 0,       // RAID controller, CISS commands through a TCISS-style node
    STORAGE_ADAPTER_CISS_BSG = 1,   // CISS controller whose node is a bsg node ("MISSING_NODE")
    STORAGE_ADAPTER_SIS = 2,        // SIS RAID controller
    STORAGE_ADAPTER_PQI = 3,        // PQI RAID controller
    STORAGE_ADAPTER_PQI_ON_SIS = 4, // PQI-family controller under the SIS driver ("BAD_DRIVER")
    STORAGE_ADAPTER_CSMI = 5,       // SAS host bus adapter with a CSMI interface
    STORAGE_ADAPTER_NVME = 6,       // NVMe device
    STORAGE_ADAPTER_DUMB = 9        // plain host bus adapter without a management protocol
};

typedef Common::map<std::string, EnStorageAdapterType> StorageAdapterDriverMap;

// Driver name to adapter type. Empty until the first adapter discovery
// fills it (FillStorageAdapterDriverWhiteList); it then keeps its 20
// entries until the process ends.
extern StorageAdapterDriverMap StorageAdapterDriverWhiteList;
// Drivers the predicates refuse unless the white list accepted them. Starts
// and stays empty in this program.
extern StorageAdapterDriverMap StorageAdapterDriverBlackList;

// Inserts the 20 managed drivers into the white list, in table order (an
// insert replaces the type of a name already present).
void FillStorageAdapterDriverWhiteList();

// The white-list type of a driver name; false when the name is not listed.
bool FindWhiteListedDriver(const std::string &driverName, EnStorageAdapterType &type);

} // namespace Discovery
} // namespace SysMod
} // namespace Interface

#endif
