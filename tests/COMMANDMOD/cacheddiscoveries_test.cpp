/*
 * Exercises the cached front for device and adapter discovery against a simulated machine, judging
 * by the traffic that reaches the simulated devices whether a result was discovered or replayed.
 * Two layers are covered: per-adapter results, held in a state looked up by device address, and
 * the adapter lists, held once in s_StorageAdapterCache. The first cached adapter discovery
 * creates the states for the controllers it finds, while the per-adapter tests add states by hand.
 * Both layers outlive a single test, so the fixtures reset them before and after. Order matters
 * throughout: the cache is turned on before a state is made, because a state takes the default
 * flag at that moment.
 */
#include "cacheddiscoveries.h"

#include "commandcache.h"
#include "deviceaddress.h"
#include "scsicommandhandler.h"

#include "sim/fakeblock.h"
#include "sim/fakefs.h"
#include "sim/fakemachine.h"
#include "sim/sim_arraycontroller.h"
#include "sim/sim_sgio.h"
#include "sim/simkernel.h"
#include "simtest/simmachinetest.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

using Interface::SysMod::DeviceAddress;
using namespace Interface::SysMod::Discovery;
using Sim::Bytes;
namespace Command = Interface::SysMod::Command;

namespace {

const char *const CACHED_ADAPTER = "/sys/devices/pci0000:00/0000:00:02.0/0000:05:00.0";
const char *const OTHER_ADAPTER = "/sys/devices/pci0000:00/0000:00:02.0/0000:06:00.0";
const char *const CACHED_CISS_NODE = "/dev/tciss/c0d0";
const char *const CACHED_CONTROLLER_LUN = "CISS:0000000000000000";

// Builds the address under which the tests look up a cache state. The parameter changes the
// adapter id alone, so the addresses for CACHED_ADAPTER and OTHER_ADAPTER share node, driver and
// protocol address. A test that keeps the two apart therefore proves that the adapter id tells
// them apart.
std::string cachedControllerAddress(const std::string &adapter = CACHED_ADAPTER) {
    DeviceAddress::Fields fields;
    fields[DeviceAddress::pciDeviceId] = "103C323A";
    fields[DeviceAddress::pciSubsystemId] = "103C3245";
    fields[DeviceAddress::pciClassCode] = "010400";
    fields[DeviceAddress::adapterId] = adapter;
    fields[DeviceAddress::nodeName] = CACHED_CISS_NODE;
    fields[DeviceAddress::driverId] = "nvza";
    fields[DeviceAddress::protocolNumber] = "0";
    fields[DeviceAddress::protocolAddress] = CACHED_CONTROLLER_LUN;
    fields[DeviceAddress::deviceKind] = DeviceAddress::KIND_ARRAY_CONTROLLER;
    return DeviceAddress::join(fields);
}

// A no-data request (TEST UNIT READY) through the cached front.
void testUnitReady(const std::string &address) {
    // Operation code 0 in a six-byte command block is TEST UNIT READY, which transfers no data,
    // hence DIRECTION_NONE and no data buffer.
    uint8_t cdb[6] = {0, 0, 0, 0, 0, 0};
    Command::SCSIRequest request;
    request.direction = Command::DIRECTION_NONE;
    request.cdb = cdb;
    request.cdbLength = 6;
    request.timeout = 1;
    // The outcome of the command is not checked. Callers look at its effect on later discoveries.
    sendSCSIWithCache(address, request, false, false);
}

// Gives 16 consecutive byte values starting at the seed: 0x10 yields 0x10 to 0x1F and 0x20 yields
// 0x20 to 0x2F. Seeds at least 16 apart, as used here, give identifiers with no byte in common.
Bytes identifier(uint8_t seed) {
    Bytes id(16);
    for (size_t i = 0; i < id.size(); ++i)
        id[i] = uint8_t(seed + i);
    return id;
}

// Every test starts and ends with the cache as at load.
class CachedDiscoveriesTest : public Sim::SimMachineTest {
protected:
    void SetUp() override {
        resetCommandCache();
        resetStorageAdapterCache();
    }
    // The caches are emptied first, and the base fixture is torn down last.
    void TearDown() override {
        resetCommandCache();
        resetStorageAdapterCache();
        Sim::SimMachineTest::TearDown();
    }

    // Sets the master switch and the default flag together, since switching the master off also
    // leaves the default flag false. The flag decides whether states made afterwards start
    // enabled: turnCacheOn(false) gives a running cache whose new states are disabled.
    void turnCacheOn(bool defaultFlag = true) {
        setCommandCacheEnabled(true);
        setDefaultCacheFlag(defaultFlag);
    }
};

// --- per-adapter discoveries ---------------------------------------------------------

// One controller with two logical devices, two physical devices and one block device.
class PerAdapterTest : public CachedDiscoveriesTest {
protected:
    void SetUp() override {
        CachedDiscoveriesTest::SetUp();
        ASSERT_TRUE(fs.deviceNode(CACHED_CISS_NODE));
        // The device is created inside the kernel and ctrl merely points at it, so that tests can
        // read its command log.
        ctrl = &kernel.emplaceDevice<Sim::SimArrayController>(CACHED_CISS_NODE);
        // One local and one external device, so that a logical discovery has something to put in
        // each of its two outputs: the local one under number 1 in the map, the external one in
        // the list.
        ctrl->logical = {Sim::SimLogicalLun::local(1, identifier(0x10)),
                         Sim::SimLogicalLun::external(2, identifier(0x20))};
        // These two end up under different device types, 0 and 6, so the tests can check the
        // grouping as well as the count.
        ctrl->physical = {Sim::SimPhysicalLun::drive(3), Sim::SimPhysicalLun::of(6, 4)};
        Sim::FakeBlockDevice disk;
        disk.name = "sda";
        // The disk hangs under the same adapter path that cachedControllerAddress uses by default,
        // which ties it to the address the volume discovery is given.
        disk.adapter = CACHED_ADAPTER;
        disk.deviceDir = "host0/target0:0:0/0:0:0:0";
        ASSERT_TRUE(Sim::installBlockDevice(fs, disk));
        Sim::FakeVolumeInquiry failing;
        // The volume inquiry fails with EIO, yet the tests still expect one volume. The failed
        // call also stays in the kernel's log, which is how volumeRuns notices that a discovery
        // took place.
        failing.error = EIO;
        kernel.addDevice("/dev/sda")
            .on(Interface::SysMod::SG_IO_REQUEST, Sim::answerVolumeInquiry(failing));
    }

    // Counts calls to the disk node, not discoveries. One discovery may make several calls, so
    // callers compare the count before and after a step.
    size_t volumeRuns() const {
        size_t runs = 0;
        for (const Sim::SimCall &call : kernel.calls())
            runs += call.path == "/dev/sda" ? 1 : 0;
        return runs;
    }

    // Picks the log in which this kind of discovery leaves its traces. Being a template, it can
    // take DiscoveryKind, which is declared after this class.
    template <typename Kind> size_t sentTo(const Kind &kind) const {
        return kind.reachesVolumeNode ? volumeRuns() : ctrl->commands().size();
    }

    Sim::SimArrayController *ctrl = nullptr;
};

// One row of the test table. The item count is expected from a replayed result just as from a
// fresh run.
struct DiscoveryKind {
    const char *name;
    // Runs the cached discovery into fresh containers; returns how many items came back.
    std::function<size_t(const std::string &address)> run;
    size_t items;
    bool reachesVolumeNode; // else it reaches the controller
};

// Each run starts with empty containers. This matters because an uncached volume discovery appends
// to the caller's list, so a reused list would grow with each call. Expected counts follow from
// the fixture: one volume, one external plus one local logical device, and two physical devices.
std::vector<DiscoveryKind> discoveryKinds() {
    return {
        {"storage volumes",
         [](const std::string &address) {
             Common::list<std::string> volumes;
             cachedDiscoverStorageVolumes(address, volumes);
             return size_t(volumes.size());
         },
         1, true},
        {"logical devices",
         [](const std::string &address) {
             AddressList externals;
             LogicalDeviceNumberMap locals;
             cachedDiscoverLogicalDevices(address, externals, locals);
             return size_t(externals.size() + locals.size());
         },
         2, false},
        {"unmasked physical devices",
         [](const std::string &address) {
             DeviceTypeMap types;
             cachedDiscoverUnmaskedPhysicalDevices(address, types);
             // The map groups addresses by type, so its own size would give the number of types.
             // Adding up the lists gives the number of devices.
             size_t count = 0;
             for (DeviceTypeMap::iterator it = types.begin(); it != types.end(); ++it)
                 count += it->second.size();
             return count;
         },
         2, false},
    };
}

// Crosses three kinds of discovery with six scenarios. A step counts as a run when it sends
// something to the device; a replay sends nothing but must return the same number of items.
TEST_F(PerAdapterTest, EachDiscoveryRunsOncePerAdapterWhileCached) {
    // The steps of a scenario: "D" discover, "T" TEST UNIT READY to the
    // controller, "O" TEST UNIT READY to another adapter, "X" master switch
    // off and on again. runs: how many discoveries reached the devices.
    struct Scenario {
        const char *name;
        bool cacheOn;
        bool stateEnabled;
        const char *steps;
        size_t runs;
    };
    // In "DDTDD" the first D runs, the second is replayed, T clears the results, the third runs
    // and the fourth is replayed: 2 runs. In "DDXDD" the switch drops the state and nothing adds
    // it back, so both later discoveries run: 1 + 2 = 3.
    const std::vector<Scenario> scenarios = {
        {"cache off", false, false, "DDD", 3},
        {"state disabled", true, false, "DDD", 3},
        {"state enabled", true, true, "DDD", 1},
        {"no-data request clears", true, true, "DDTDD", 2},
        {"another adapter's request does not", true, true, "DODD", 1},
        {"master switch change drops the state", true, true, "DDXDD", 3},
    };
    const std::string address = cachedControllerAddress();
    for (const DiscoveryKind &kind : discoveryKinds()) {
        for (const Scenario &scenario : scenarios) {
            SCOPED_TRACE(std::string(kind.name) + ": " + scenario.name);
            // SetUp runs once for the whole test, so each scenario has to clear the states and
            // switches left by the one before.
            resetCommandCache();
            kernel.clearCalls();
            if (scenario.cacheOn) {
                turnCacheOn(scenario.stateEnabled);
                // States are added after the cache is turned on, because they take the default
                // flag when made. The other adapter gets one too, so that "O" addresses an adapter
                // with a state of its own.
                addDeviceCacheState(address);
                addDeviceCacheState(cachedControllerAddress(OTHER_ADAPTER));
            }
            // The traffic of one run is learned from the first run of the scenario instead of
            // being written into the table. Later runs must match it, which would expose a
            // discovery that was only partly replayed.
            size_t perRun = 0;
            size_t runsSeen = 0;
            for (const char *step = scenario.steps; *step != '\0'; ++step) {
                if (*step == 'D') {
                    // Measured right around the discovery, so that a TEST UNIT READY sent to the
                    // controller by a "T" step is not mistaken for discovery traffic.
                    size_t start = sentTo(kind);
                    EXPECT_EQ(kind.items, kind.run(address));
                    size_t sent = sentTo(kind) - start;
                    if (sent != 0) {
                        if (perRun == 0)
                            perRun = sent;
                        EXPECT_EQ(perRun, sent);
                        ++runsSeen;
                    }
                } else if (*step == 'T') {
                    testUnitReady(address);
                } else if (*step == 'O') {
                    testUnitReady(cachedControllerAddress(OTHER_ADAPTER));
                } else if (*step == 'X') {
                    // No state is added after the toggle. That is the point of the scenario:
                    // turning the switch back on does not bring the dropped state back.
                    setCommandCacheEnabled(false);
                    turnCacheOn();
                }
            }
            EXPECT_EQ(scenario.runs, runsSeen);
        }
    }
}

TEST_F(PerAdapterTest, CachedResultsReplaceTheCallersContainers) {
    turnCacheOn();
    const std::string address = cachedControllerAddress();
    addDeviceCacheState(address);
    // The first pass runs the discoveries and the second is answered from the state. Both must
    // drop the "stale" entries, so callers see the same contents either way.
    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE(call);
        Common::list<std::string> volumes;
        volumes.push_back("stale");
        cachedDiscoverStorageVolumes(address, volumes);
        ASSERT_EQ(1u, volumes.size());
        EXPECT_EQ("/dev/sda", DeviceAddress::split(*volumes.begin())[DeviceAddress::nodeName]);

        AddressList externals;
        externals.push_back("stale");
        LogicalDeviceNumberMap locals;
        locals[9] = "stale";
        cachedDiscoverLogicalDevices(address, externals, locals);
        EXPECT_EQ(1u, externals.size());
        ASSERT_EQ(1u, locals.size());
        EXPECT_EQ(1u, locals.begin()->first);

        DeviceTypeMap types;
        types[9].push_back("stale");
        cachedDiscoverUnmaskedPhysicalDevices(address, types);
        // Uses find because types[9] would insert an empty entry and so hide whether the stale key
        // had really gone.
        EXPECT_TRUE(types.find(9) == types.end());
        EXPECT_EQ(1u, types[0].size());
        EXPECT_EQ(1u, types[6].size());
    }
    // Looks into the state itself to show that the replay came from stored results, with a
    // separate cached mark for each of the three discoveries.
    _CACHE_STATE *state = getDeviceCacheState(address);
    ASSERT_NE(nullptr, state);
    EXPECT_TRUE(state->storageVolumesCached);
    EXPECT_TRUE(state->logicalDeviceCache.cached);
    EXPECT_TRUE(state->physicalDevicesCached);
    EXPECT_EQ(1u, state->storageVolumes.size());
}

TEST_F(PerAdapterTest, DisabledStateStoresNothing) {
    // The master switch is on and the state exists, but it is made disabled. The state's own flag
    // is thus the single thing that keeps results from being stored.
    turnCacheOn(false);
    const std::string address = cachedControllerAddress();
    addDeviceCacheState(address);
    Common::list<std::string> volumes;
    cachedDiscoverStorageVolumes(address, volumes);
    cachedDiscoverStorageVolumes(address, volumes); // appended again: run into the caller's list
    EXPECT_EQ(2u, volumes.size());
    _CACHE_STATE *state = getDeviceCacheState(address);
    ASSERT_NE(nullptr, state);
    EXPECT_FALSE(state->storageVolumesCached);
    EXPECT_TRUE(state->storageVolumes.empty());
}

TEST_F(PerAdapterTest, ForwardersAddByNumberAndCacheNothing) {
    turnCacheOn();
    const std::string address = cachedControllerAddress();
    addDeviceCacheState(address);

    // Number 1 is already in the map, so the call returns false and leaves the entry "kept"
    // untouched. Number 7 is absent, so it is added and true is returned, although the simulated
    // controller has no logical device 7.
    LogicalDeviceNumberMap locals;
    locals[1] = "kept";
    EXPECT_FALSE(forwardAddLogicalDriveAddress(address, 1, locals));
    EXPECT_EQ(1u, locals.size());
    EXPECT_EQ("kept", locals[1]);
    EXPECT_TRUE(forwardAddLogicalDriveAddress(address, 7, locals));
    ASSERT_EQ(2u, locals.size());
    EXPECT_EQ("BMIC:7", DeviceAddress::split(locals[7])[DeviceAddress::protocolAddress]);

    AddressList drives;
    EXPECT_TRUE(forwardAppendDriveNumberAddress(address, 12, drives));
    ASSERT_EQ(1u, drives.size());
    EXPECT_EQ("12", DeviceAddress::split(*drives.begin())[DeviceAddress::deviceNumber]);

    _CACHE_STATE *state = getDeviceCacheState(address);
    ASSERT_NE(nullptr, state);
    EXPECT_FALSE(state->logicalDeviceCache.cached);
    EXPECT_FALSE(state->physicalDevicesCached);
    // Nothing reached a device, so the addresses were made from the controller address and the
    // number alone. Neither call confirms that the device exists.
    EXPECT_TRUE(kernel.calls().empty());
}

// --- storage adapters ---------------------------------------------------------------------

// Keeps every adapter with its white-list type and counts the adapters it saw.
class CountingPredicate : public StorageAdapterDiscoveryPredicate {
public:
    explicit CountingPredicate(bool keep = true) : m_keep(keep) {}
    // Counts before deciding, so refused adapters are included. The type is set in both cases:
    // from the white list when the driver is found there, otherwise to STORAGE_ADAPTER_DUMB.
    bool accept(const DeviceAddress::Fields &fields, EnStorageAdapterType &type) override {
        ++calls;
        if (!FindWhiteListedDriver(fields[DeviceAddress::driverId], type))
            type = STORAGE_ADAPTER_DUMB;
        return m_keep;
    }
    unsigned calls = 0;

private:
    bool m_keep;
};

// Copies a list into a vector so that two results can be compared in one expectation, by content
// and by order.
std::vector<std::string> items(const Common::list<std::string> &list) {
    std::vector<std::string> out;
    for (Common::list<std::string>::const_iterator it = list.begin(); it != list.end(); ++it)
        out.push_back(*it);
    return out;
}

// A RAID controller of the nvza driver (PCI 10F0:0A10, subsystem 10F0:4B01,
// node /dev/sg1) and an NVMe device.
void buildControllerAndNvmeDevice(Sim::FakeMachine &machine) {
    Sim::PciAdapterDesc raid;
    raid.address = "0000:05:00.0";
    raid.vendor = 0x10f0;
    raid.device = 0x0a10;
    raid.subsystemVendor = 0x10f0;
    raid.subsystemDevice = 0x4b01;
    raid.driver = "nvza";
    Sim::PciAdapterDesc nvme;
    nvme.address = "0000:06:00.0";
    nvme.vendor = 0x144d;
    nvme.device = 0xa808;
    nvme.subsystemVendor = 0x144d;
    nvme.subsystemDevice = 0xa801;
    nvme.driver = "nvme";
    nvme.classCode = "0x010802";
    Sim::ScsiHostDesc host;
    host.number = 2;
    host.procName = "nvza";
    // The descriptions are joined by matching values: the host names the RAID adapter's PCI
    // address, the SCSI device names host 2, and the array controller's node /dev/sg1 matches the
    // device's "sg1". Changing one side alone breaks the chain.
    host.pciAddress = raid.address;
    Sim::ScsiDeviceDesc device;
    device.host = 2;
    device.type = 12;
    device.sg = "sg1";
    Sim::NvmeControllerDesc nvmeController;
    nvmeController.pciAddress = nvme.address;
    Sim::ArrayControllerDesc controller;
    controller.node = "/dev/sg1";
    controller.driverVersion = 0x00020709;

    Sim::MachineDesc desc;
    desc.pci = {raid, nvme};
    desc.hosts = {host};
    desc.scsiDevices = {device};
    desc.nvmeControllers = {nvmeController};
    desc.arrayControllers = {controller};
    machine.build(desc);
}

// The four outputs of one adapter discovery. Tests use a fresh object for each call and fill it
// beforehand only to see stale entries removed.
struct Lists {
    Common::list<std::string> controllers, csmi, nvme, other;
    // The predicate is taken by reference, so its call count adds up over several discoveries.
    void discover(StorageAdapterDiscoveryPredicate &predicate) {
        cachedDiscoverStorageAdapters(controllers, csmi, nvme, other, predicate);
    }
    size_t total() const { return controllers.size() + csmi.size() + nvme.size() + other.size(); }
};

// A RAID controller of the nvza driver and an NVMe device.
class AdapterCacheTest : public CachedDiscoveriesTest {
protected:
    void SetUp() override {
        CachedDiscoveriesTest::SetUp();
        buildControllerAndNvmeDevice(machine);
        ASSERT_TRUE(machine.ok());
    }

    // Returns an empty string when no controller was found, which avoids dereferencing the start
    // of an empty list.
    std::string controller(const Lists &lists) const {
        return lists.controllers.empty() ? std::string() : *lists.controllers.begin();
    }
};

TEST_F(AdapterCacheTest, MasterSwitchOffRunsEveryDiscoveryAndKeepsNothing) {
    CountingPredicate predicate;
    for (int call = 1; call <= 2; ++call) {
        Lists lists;
        lists.discover(predicate);
        EXPECT_EQ(1u, lists.controllers.size());
        EXPECT_EQ(1u, lists.nvme.size());
        // Each uncached discovery asks the predicate about both adapters, so the count is 2 after
        // the first call and 4 after the second.
        EXPECT_EQ(unsigned(2 * call), predicate.calls);
        EXPECT_FALSE(hasDeviceCacheState(controller(lists)));
    }
    EXPECT_FALSE(s_StorageAdapterCache.discovered);
    EXPECT_TRUE(s_StorageAdapterCache.controllers.empty());
}

TEST_F(AdapterCacheTest, FirstCachedDiscoveryIsKeptWhateverLaterPredicatesSay) {
    turnCacheOn();
    CountingPredicate first;
    Lists lists;
    lists.other.push_back("stale");
    lists.discover(first);
    EXPECT_EQ(2u, first.calls);
    // One controller and one NVMe device make 2. A surviving "stale" entry would make it 3.
    EXPECT_EQ(2u, lists.total());
    ASSERT_EQ(1u, lists.controllers.size());
    EXPECT_TRUE(s_StorageAdapterCache.discovered);
    EXPECT_TRUE(isDeviceCacheEnabled(controller(lists)));
    // Only controllers get a state.
    EXPECT_FALSE(hasDeviceCacheState(*lists.nvme.begin()));

    // This predicate would reject both adapters. Its count staying at 0 shows that a replay does
    // not consult the predicate at all, so the choice made by the first caller holds for later
    // ones.
    CountingPredicate refusing(false);
    Lists again;
    again.discover(refusing);
    EXPECT_EQ(0u, refusing.calls);
    EXPECT_EQ(items(lists.controllers), items(again.controllers));
    EXPECT_EQ(items(lists.nvme), items(again.nvme));
    EXPECT_TRUE(again.other.empty());

    // Turning the switch off leaves the kept lists alone.
    setCommandCacheEnabled(false);
    EXPECT_TRUE(s_StorageAdapterCache.discovered);
    EXPECT_EQ(1u, s_StorageAdapterCache.controllers.size());
    // With the switch off the kept lists are bypassed, not just left in place: the refusing
    // predicate is now asked about both adapters and nothing comes back, although a controller is
    // still kept.
    Lists uncached;
    uncached.discover(refusing);
    EXPECT_EQ(2u, refusing.calls);
    EXPECT_EQ(0u, uncached.total());
}

TEST_F(AdapterCacheTest, StatesTakeTheDefaultFlag) {
    turnCacheOn(false);
    CountingPredicate predicate;
    Lists lists;
    lists.discover(predicate);
    ASSERT_EQ(1u, lists.controllers.size());
    // The state is made even when the default flag is off. It exists but is disabled, which is why
    // the two queries give different answers.
    EXPECT_TRUE(hasDeviceCacheState(controller(lists)));
    EXPECT_FALSE(isDeviceCacheEnabled(controller(lists)));
}

// The start-up order of the report library: on with the default on, off and
// on again, then the first adapter discovery makes one enabled state per
// controller.
TEST_F(AdapterCacheTest, StartUpOrderGivesEnabledStates) {
    turnCacheOn();
    setCommandCacheEnabled(false);
    // Switching the master off has cleared the default flag as well. Without setting it again, the
    // states made below would be disabled.
    EXPECT_FALSE(getDefaultCacheFlag());
    turnCacheOn();
    CountingPredicate predicate;
    Lists lists;
    lists.discover(predicate);
    ASSERT_EQ(1u, lists.controllers.size());
    EXPECT_TRUE(isDeviceCacheEnabled(controller(lists)));
}

// Turning the cache off and on again after the first cached adapter
// discovery drops the states for good: the next adapter discovery gives the
// kept lists without discovering anew and makes no state, so the controller's
// requests and discoveries go uncached from then on.
TEST_F(AdapterCacheTest, OffAndOnAgainAfterTheFirstDiscoveryLeavesTheControllersUncached) {
    turnCacheOn();
    CountingPredicate predicate;
    Lists lists;
    lists.discover(predicate);
    const std::string address = controller(lists);
    ASSERT_TRUE(isDeviceCacheEnabled(address));

    setCommandCacheEnabled(false);
    turnCacheOn();
    // Repeated to show that a second replay does not make up for the missing state either. The
    // predicate count stays at the 2 of the first discovery.
    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE(call);
        Lists again;
        again.discover(predicate);
        EXPECT_EQ(2u, predicate.calls);
        EXPECT_EQ(items(lists.controllers), items(again.controllers));
        EXPECT_FALSE(hasDeviceCacheState(address));
    }
}

// Back at the state a process starts with, after the states were dropped:
// nothing kept and both switches off; turned on as a start-up does, the next
// adapter discovery discovers anew and makes the states again.
TEST_F(AdapterCacheTest, AResetToTheProcessStartCachesAsAtStartUp) {
    turnCacheOn();
    CountingPredicate predicate;
    Lists lists;
    lists.discover(predicate);
    const std::string address = controller(lists);
    setCommandCacheEnabled(false);
    turnCacheOn();
    // Confirms the starting point: the toggle has dropped the state, while the adapter lists are
    // still kept.
    ASSERT_FALSE(hasDeviceCacheState(address));

    // Clears both layers and both switches in one call. Clearing the states alone would not do,
    // since the kept lists would go on answering and no state would be made.
    resetCacheToProcessStart();
    EXPECT_FALSE(getCommandCacheEnabled());
    EXPECT_FALSE(getDefaultCacheFlag());
    EXPECT_FALSE(s_StorageAdapterCache.discovered);
    EXPECT_TRUE(s_StorageAdapterCache.controllers.empty());
    turnCacheOn();
    Lists again;
    again.discover(predicate);
    // Two calls from the first discovery plus two from the one after the reset, so the adapters
    // really were discovered anew.
    EXPECT_EQ(4u, predicate.calls);
    EXPECT_EQ(items(lists.controllers), items(again.controllers));
    EXPECT_TRUE(isDeviceCacheEnabled(address));
}

TEST_F(AdapterCacheTest, AStateThatExistsIsLeftAlone) {
    turnCacheOn();
    CountingPredicate predicate;
    Lists lists;
    lists.discover(predicate);
    const std::string address = controller(lists);
    // Disabled by hand while the default flag is still on. If the second discovery made the state
    // anew, it would come back enabled and the last check would fail.
    setDeviceCacheEnabled(address, false);
    Lists again;
    again.discover(predicate);
    EXPECT_TRUE(hasDeviceCacheState(address));
    EXPECT_FALSE(isDeviceCacheEnabled(address));
}

TEST_F(AdapterCacheTest, ResetForgetsTheKeptLists) {
    turnCacheOn();
    CountingPredicate predicate;
    Lists lists;
    lists.discover(predicate);
    // Only the adapter lists are reset here and the cache stays on, so the next discovery runs in
    // full and the predicate count goes from 2 to 4.
    resetStorageAdapterCache();
    EXPECT_FALSE(s_StorageAdapterCache.discovered);
    EXPECT_TRUE(s_StorageAdapterCache.controllers.empty());
    Lists again;
    again.discover(predicate);
    EXPECT_EQ(4u, predicate.calls);
    EXPECT_EQ(2u, again.total());
}

} // namespace
