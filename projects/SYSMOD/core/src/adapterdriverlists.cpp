#include "adapterdriverlists.h"

#include <cstddef>

namespace Interface {
namespace SysMod {
namespace Discovery {

StorageAdapterDriverMap StorageAdapterDriverWhiteList;
StorageAdapterDriverMap StorageAdapterDriverBlackList;

namespace {

struct DriverEntry {
    const char *name;
    EnStorageAdapterType type;
};

// The managed drivers: the CISS family (the older block driver, the nvza
// and zentadq lines and the software RAID drivers), the PQI driver, NVMe,
// the SIS driver and the CSMI SAS driver.
const DriverEntry WHITE_LIST_ENTRIES[] = {
    {"tciss", STORAGE_ADAPTER_CISS},    {"nvza", STORAGE_ADAPTER_CISS},
    {"nvvza", STORAGE_ADAPTER_CISS},    {"nvvzac", STORAGE_ADAPTER_CISS},
    {"nvvzag", STORAGE_ADAPTER_CISS},   {"nvvzaw", STORAGE_ADAPTER_CISS},
    {"nvdza", STORAGE_ADAPTER_CISS},    {"nvdzac", STORAGE_ADAPTER_CISS},
    {"nvdzag", STORAGE_ADAPTER_CISS},   {"nvdzaw", STORAGE_ADAPTER_CISS},
    {"zentadq", STORAGE_ADAPTER_CISS},  {"zentadqg", STORAGE_ADAPTER_CISS},
    {"zentadq2", STORAGE_ADAPTER_CISS}, {"zentadq2g", STORAGE_ADAPTER_CISS},
    {"zentaswr", STORAGE_ADAPTER_CISS}, {"nvahcisr", STORAGE_ADAPTER_CISS},
    {"zentapqi", STORAGE_ADAPTER_PQI},  {"nvme", STORAGE_ADAPTER_NVME},
    {"aacraid", STORAGE_ADAPTER_SIS},   {"mpt2sas", STORAGE_ADAPTER_CSMI},
};

} // namespace

void FillStorageAdapterDriverWhiteList() {
    for (size_t i = 0; i < sizeof(WHITE_LIST_ENTRIES) / sizeof(WHITE_LIST_ENTRIES[0]); ++i)
        StorageAdapterDriverWhiteList.insert(StorageAdapterDriverMap::value_type(
            WHITE_LIST_ENTRIES[i].name, WHITE_LIST_ENTRIES[i].type));
}

bool FindWhiteListedDriver(const std::string &driverName, EnStorageAdapterType &type) {
    StorageAdapterDriverMap::const_iterator found = StorageAdapterDriverWhiteList.find(driverName);
    if (found == StorageAdapterDriverWhiteList.end())
        return false;
    type = found->second;
    return true;
}

} // namespace Discovery
} // namespace SysMod
} // namespace Interface
