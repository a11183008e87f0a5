#include "adapterdriverlists.h"
#include "storageadapterdiscovery.h"

#include "sim/fakefs.h"
#include "sim/simkernel.h"
#include "simtest/simmachinetest.h"

#include <gtest/gtest.h>

#include <string>

using namespace Interface::SysMod::Discovery;

namespace {

// Whether the white list was empty before the first test ran; recorded by a
// global environment so that the check does not depend on test order.
bool s_emptyBeforeTests = false;

class WhiteListState : public ::testing::Environment {
public:
    void SetUp() override { s_emptyBeforeTests = StorageAdapterDriverWhiteList.empty(); }
};

::testing::Environment *const s_whiteListState =
    ::testing::AddGlobalTestEnvironment(new WhiteListState);

// A machine without storage adapters.
class DriverLists : public Sim::SimMachineTest {};

} // namespace

TEST_F(DriverLists, FilledByTheFirstDiscoveryAndKept) {
    EXPECT_TRUE(s_emptyBeforeTests);
    StorageAdapterDiscoveryPredicate predicate;
    for (int call = 1; call <= 2; ++call) {
        Common::list<std::string> controllers, csmi, nvme, other;
        DiscoverStorageAdapters(controllers, csmi, nvme, other, predicate);
        EXPECT_TRUE(controllers.empty()) << call;
        EXPECT_TRUE(csmi.empty()) << call;
        EXPECT_TRUE(nvme.empty()) << call;
        EXPECT_TRUE(other.empty()) << call;
        EXPECT_EQ(20u, StorageAdapterDriverWhiteList.size()) << call;
    }
    EXPECT_TRUE(kernel.calls().empty());
    EXPECT_TRUE(StorageAdapterDriverBlackList.empty());

    // Filling again replaces the types of the names present: still 20.
    FillStorageAdapterDriverWhiteList();
    EXPECT_EQ(20u, StorageAdapterDriverWhiteList.size());
}

TEST_F(DriverLists, Lookups) {
    FillStorageAdapterDriverWhiteList();
    struct Row {
        const char *driver;
        bool listed;
        EnStorageAdapterType type;
    };
    const Row rows[] = {
        {"tciss", true, STORAGE_ADAPTER_CISS},        {"nvza", true, STORAGE_ADAPTER_CISS},
        {"nvvza", true, STORAGE_ADAPTER_CISS},        {"nvvzac", true, STORAGE_ADAPTER_CISS},
        {"nvvzag", true, STORAGE_ADAPTER_CISS},       {"nvvzaw", true, STORAGE_ADAPTER_CISS},
        {"nvdza", true, STORAGE_ADAPTER_CISS},        {"nvdzac", true, STORAGE_ADAPTER_CISS},
        {"nvdzag", true, STORAGE_ADAPTER_CISS},       {"nvdzaw", true, STORAGE_ADAPTER_CISS},
        {"zentadq", true, STORAGE_ADAPTER_CISS},      {"zentadqg", true, STORAGE_ADAPTER_CISS},
        {"zentadq2", true, STORAGE_ADAPTER_CISS},     {"zentadq2g", true, STORAGE_ADAPTER_CISS},
        {"zentaswr", true, STORAGE_ADAPTER_CISS},     {"nvahcisr", true, STORAGE_ADAPTER_CISS},
        {"zentapqi", true, STORAGE_ADAPTER_PQI},      {"nvme", true, STORAGE_ADAPTER_NVME},
        {"aacraid", true, STORAGE_ADAPTER_SIS},       {"mpt2sas", true, STORAGE_ADAPTER_CSMI},
        {"ahci", false, STORAGE_ADAPTER_DUMB},        {"nvvr", false, STORAGE_ADAPTER_DUMB},
        {"NVME", false, STORAGE_ADAPTER_DUMB},        {"nvme ", false, STORAGE_ADAPTER_DUMB},
        {"usb-storage", false, STORAGE_ADAPTER_DUMB}, {"", false, STORAGE_ADAPTER_DUMB},
    };
    for (const Row &row : rows) {
        EnStorageAdapterType type = STORAGE_ADAPTER_DUMB;
        EXPECT_EQ(row.listed, FindWhiteListedDriver(row.driver, type)) << row.driver;
        EXPECT_EQ(row.type, type) << row.driver;
        StorageAdapterDriverMap::const_iterator found =
            StorageAdapterDriverWhiteList.find(row.driver);
        EXPECT_EQ(row.listed, found != StorageAdapterDriverWhiteList.end()) << row.driver;
    }

    // Ascending names; mpt2sas is the only CSMI driver.
    unsigned csmiDrivers = 0;
    std::string previous;
    for (StorageAdapterDriverMap::const_iterator it = StorageAdapterDriverWhiteList.begin();
         it != StorageAdapterDriverWhiteList.end(); ++it) {
        EXPECT_LT(previous, it->first);
        previous = it->first;
        if (it->second == STORAGE_ADAPTER_CSMI) {
            ++csmiDrivers;
            EXPECT_EQ("mpt2sas", it->first);
        }
    }
    EXPECT_EQ(1u, csmiDrivers);
}
