/*
 * Checks how a controller gets its name from its PCI ids and its firmware family from that name,
 * and how the names steer discovery and the choice of transport. Small test tables stand beside
 * the built-in ones, so lookups can be checked with and without matching rows. The
 * allowed-controller list is state shared by the whole process, which the fixtures reset around
 * each test. The last tests put two simulated controllers into the machine and follow the list
 * through adapter discovery. There the order matters: a list written after the first cached
 * discovery has no effect while the cache is on.
 */
#include "controlleridentification.h"

#include "cacheddiscoveries.h"
#include "commandcache.h"
#include "deviceaddress.h"
#include "discoveryservices.h"
#include "globalcapabilitymask.h"

#include "sim/fakefs.h"
#include "sim/fakemachine.h"
#include "sim/simkernel.h"
#include "simtest/simmachinetest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace ControllerIdentity;
using Interface::SysMod::DeviceAddress;
using namespace Interface::SysMod::Discovery;

namespace {

const char *const NAME_A = "ATTR_VALUE_CONTROLLER_NAME_TEST_A";
const char *const NAME_B = "ATTR_VALUE_CONTROLLER_NAME_TEST_B";
const char *const FAMILY_OTHER = "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_TEST";

// Each row holds the subsystem id, the device id and the name. An id has the vendor in its upper
// half: vendor 0x10F0 and device 0x4B01 give 0x10F04B01.
const ControllerNameRow TEST_NAMES[] = {
    {0x10F04B01u, 0x10F00A10u, NAME_A},
    {0x10F04B02u, 0x10F00A10u, NAME_B},
    {0x10F04B03u, 0x10F00A10u, ATTR_VALUE_CONTROLLER_NAME_GENERIC_JOSKAR},
};
// NAME_B has no row here on purpose, so a name can be known while its family is not.
const ControllerFamilyRow TEST_FAMILIES[] = {
    {NAME_A, FAMILY_OTHER},
    {ATTR_VALUE_CONTROLLER_NAME_GENERIC_JOSKAR, ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_JOSKAR},
};
// The counts 3 and 2 are written by hand and must follow the two arrays; with too large a count a
// lookup would run past the end.
const ControllerIdentityTables TEST_TABLES = {TEST_NAMES, 3, TEST_FAMILIES, 2};

// The lookups take ids as decimal text: 0x10F04B01 is passed as 284183297.
std::string decimal(uint32_t value) { return std::to_string(value); }

Common::StringList names(const std::vector<std::string> &texts) {
    Common::StringList list(false);
    for (const std::string &text : texts)
        list.add(text);
    return list;
}

// The list outlives a single test, so it is reset at both ends. A list left behind would change
// which controllers the next test finds.
class IdentificationTest : public Sim::SimMachineTest {
protected:
    void SetUp() override { resetAllowedControllerDiscovery(); }
    void TearDown() override {
        resetAllowedControllerDiscovery();
        Sim::SimMachineTest::TearDown();
    }
};

} // namespace

// Each identity with generic controller support switched off (its initial
// value) and on: on, an identity that no row names gets the generic name,
// while ids that are no decimal text still give none.
TEST_F(IdentificationTest, ControllerNameByPciIdentity) {
    using Interface::StorageMod::GlobalCapabilityMaskClass;
    // The destructor puts the process-wide flag back even if the test is left early, so generic
    // names cannot leak into other tests.
    struct Restore {
        ~Restore() { GlobalCapabilityMaskClass::m_EnableGenericControllerSupport = false; }
    } restore;
    const std::string GENERIC = "ATTR_VALUE_CONTROLLER_NAME_GENERIC";
    struct Row {
        const char *name;
        std::string subsystem, device, expected, withGeneric;
    };
    // 284183297 with a 0 appended is 2841832970, which still fits 32 bits and so is a valid but
    // unknown id. 4294967296 is one more than 32 bits can hold and counts as no id at all, like
    // the hexadecimal and the empty text.
    const std::vector<Row> rows = {
        {"first row", decimal(0x10F04B01u), decimal(0x10F00A10u), NAME_A, NAME_A},
        {"second row", decimal(0x10F04B02u), decimal(0x10F00A10u), NAME_B, NAME_B},
        {"ids swapped", decimal(0x10F00A10u), decimal(0x10F04B01u), "", GENERIC},
        {"unknown subsystem", decimal(0x10F04BFFu), decimal(0x10F00A10u), "", GENERIC},
        {"hexadecimal text", "10F04B01", "10F00A10", "", ""},
        {"empty texts", "", "", "", ""},
        {"ten digits, no row", decimal(0x10F04B01u) + "0", decimal(0x10F00A10u), "", GENERIC},
        {"beyond 32 bits", "4294967296", decimal(0x10F00A10u), "", ""},
    };
    for (const bool generic : {false, true}) {
        GlobalCapabilityMaskClass::m_EnableGenericControllerSupport = generic;
        for (const Row &row : rows) {
            SCOPED_TRACE(std::string(row.name) + (generic ? ", generic on" : ", generic off"));
            EXPECT_EQ(generic ? row.withGeneric : row.expected,
                      lookupControllerName(TEST_TABLES, row.subsystem, row.device));
        }
    }
    // Must be off before the lookups below: with generic support on, the unknown ids would get the
    // generic name instead of an empty one.
    GlobalCapabilityMaskClass::m_EnableGenericControllerSupport = false;
    // The compiled-in tables name the maker's own models and nothing else.
    EXPECT_EQ("ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E1",
              lookupControllerName(decimal(0x10F04B01u), decimal(0x10F00A10u)));
    EXPECT_EQ("ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E5",
              lookupControllerName(decimal(0x10F04B05u), decimal(0x10F00A10u)));
    EXPECT_EQ("", lookupControllerName(decimal(0x10F04BFFu), decimal(0x10F00A10u)));
    // The subsystem id is a known one and only the device id is off by one, so a row must match on
    // both ids.
    EXPECT_EQ("", lookupControllerName(decimal(0x10F04B01u), decimal(0x10F00A11u)));
}

TEST_F(IdentificationTest, FirmwareFamilyOfAName) {
    EXPECT_EQ(ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_JOSKAR,
              lookupControllerFirmwareFamily(ATTR_VALUE_CONTROLLER_NAME_GENERIC_JOSKAR));
    // NAME_A exists only in the test tables. The form without a tables argument uses the built-in
    // ones and so answers unknown, while the call with TEST_TABLES further down finds its family.
    EXPECT_EQ(ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_UNKNOWN,
              lookupControllerFirmwareFamily(NAME_A));
    EXPECT_EQ(ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_UNKNOWN, lookupControllerFirmwareFamily(""));
    // The maker's own models, which the built-in name table holds.
    for (const char *name :
         {"ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E1", "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E5"})
        EXPECT_EQ("ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KARBISTO",
                  lookupControllerFirmwareFamily(name))
            << name;
    EXPECT_EQ(FAMILY_OTHER, lookupControllerFirmwareFamily(TEST_TABLES, NAME_A));
    // A name without a family row gives the unknown family, not an empty text.
    EXPECT_EQ(ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_UNKNOWN,
              lookupControllerFirmwareFamily(TEST_TABLES, NAME_B));
}

TEST_F(IdentificationTest, AllowedControllerMask) {
    // Before anything is written every controller is allowed.
    EXPECT_EQ(ATTR_VALUE_MASK_TYPE_DISABLED, getAllowedControllerMaskType());
    EXPECT_TRUE(isControllerDiscoveryAllowed(NAME_A));
    EXPECT_TRUE(isControllerDiscoveryAllowed(""));

    struct Row {
        std::string maskType;
        std::vector<std::string> set;
        bool allowedA, allowedB;
    };
    // With the ENABLED type the set lists the controllers that are allowed; with DISABLED it lists
    // those that are refused. So NAME_A alone lets A through in the first case and B in the
    // second, and an empty set allows none or all. Any other type text allows neither controller,
    // even if both are in the set.
    const std::vector<Row> rows = {
        {ATTR_VALUE_MASK_TYPE_ENABLED, {NAME_A}, true, false},
        {ATTR_VALUE_MASK_TYPE_ENABLED, {}, false, false},
        {ATTR_VALUE_MASK_TYPE_DISABLED, {NAME_A}, false, true},
        {ATTR_VALUE_MASK_TYPE_DISABLED, {}, true, true},
        {"", {NAME_A}, false, false},
        {"ATTR_VALUE_MASK_TYPE_OTHER", {NAME_A, NAME_B}, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.maskType + " with " + std::to_string(row.set.size()));
        // A different list goes in first. If the second call added to it, the size check would
        // count NAME_B and X as well, and B would be allowed in the first row.
        setAllowedControllerDiscovery(ATTR_VALUE_MASK_TYPE_ENABLED, names({NAME_B, "X"}));
        setAllowedControllerDiscovery(row.maskType, names(row.set));
        EXPECT_EQ(row.maskType, getAllowedControllerMaskType());
        EXPECT_EQ(row.set.size(), getAllowedControllerNames().size()); // replaced, not added
        EXPECT_EQ(row.allowedA, isControllerDiscoveryAllowed(NAME_A));
        EXPECT_EQ(row.allowedB, isControllerDiscoveryAllowed(NAME_B));
    }
    resetAllowedControllerDiscovery();
    EXPECT_TRUE(isControllerDiscoveryAllowed(NAME_B));
}

TEST_F(IdentificationTest, TransportChoicesByFirmwareFamily) {
    const std::string joskar = ATTR_VALUE_CONTROLLER_NAME_GENERIC_JOSKAR;
    struct Row {
        std::string name;
        EnStorageAdapterType type;
        std::string node;
        bool alternate, bsg;
    };
    // The alternate transport needs both the Joskar family and a SIS adapter. The bsg transport
    // needs a node below /dev/bsg/ and a family other than Joskar, so the bare directory name does
    // not count, while an empty controller name does not stand in the way.
    const std::vector<Row> rows = {
        {joskar, STORAGE_ADAPTER_SIS, "/dev/aac0", true, false},
        {joskar, STORAGE_ADAPTER_CISS, "/dev/sg1", false, false},
        {joskar, STORAGE_ADAPTER_CISS, "/dev/bsg/2:0:0:0", false, false},
        {NAME_A, STORAGE_ADAPTER_SIS, "/dev/aac0", false, false},
        {NAME_A, STORAGE_ADAPTER_CISS, "/dev/bsg/2:0:0:0", false, true},
        {NAME_A, STORAGE_ADAPTER_CISS, "/dev/bsg", false, false},
        {"", STORAGE_ADAPTER_CISS, "/dev/bsg/2:0:0:0", false, true},
    };
    // The free functions and the tables object must agree on each row. They may see different
    // families for NAME_A, unknown in the built-in tables and FAMILY_OTHER in these, but neither
    // is Joskar.
    ControllerIdentificationTables tables(TEST_TABLES);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name + " " + row.node);
        EXPECT_EQ(row.alternate, usesAlternateFamilyTransport(row.name, row.type));
        EXPECT_EQ(row.bsg, usesBsgTransport(row.name, row.node));
        EXPECT_EQ(row.alternate, tables.usesAlternateFamilyTransport(row.name, row.type));
        EXPECT_EQ(row.bsg, tables.usesBsgTransport(row.name, row.node));
    }
}

// Two RAID controllers of the nvza driver, named A and B by the test tables.
class AllowedDiscoveryTest : public IdentificationTest {
protected:
    // The caches are emptied before the controllers are added, so that adapters kept from an
    // earlier test cannot answer for this machine. The final assertion stops the test if the
    // machine description was not accepted.
    void SetUp() override {
        IdentificationTest::SetUp();
        resetCommandCache();
        resetStorageAdapterCache();
        addController("0000:05:00.0", 0x4b01, 2, "sg1");
        addController("0000:07:00.0", 0x4b02, 3, "sg2");
        ASSERT_TRUE(machine.ok());
    }
    // Undoes the set-up in reverse: first what was cached from this machine, then the list and the
    // machine itself.
    void TearDown() override {
        resetCommandCache();
        resetStorageAdapterCache();
        IdentificationTest::TearDown();
    }

    // The parts of one controller are tied together by their keys: the PCI address joins host and
    // adapter, the host number joins device and host, and the sg name gives the device node. Each
    // call therefore needs its own values for all three.
    void addController(const std::string &pciAddress, uint16_t subsystemDevice, unsigned hostNumber,
                       const std::string &sg) {
        Sim::PciAdapterDesc pci;
        pci.address = pciAddress;
        pci.vendor = 0x10f0;
        pci.device = 0x0a10;
        pci.subsystemVendor = 0x10f0;
        pci.subsystemDevice = subsystemDevice;
        pci.driver = "nvza";
        Sim::ScsiHostDesc host;
        host.number = hostNumber;
        host.procName = "nvza";
        host.pciAddress = pciAddress;
        Sim::ScsiDeviceDesc device;
        device.host = hostNumber;
        device.type = 12;
        device.sg = sg;
        Sim::ArrayControllerDesc controller;
        controller.node = "/dev/" + sg;
        controller.driverVersion = 0x00020709;
        machine.addPciAdapter(pci).addScsiHost(host).addScsiDevice(device);
        machine.addArrayController(controller);
    }

    // Picks the subsystem id out of each device address and sorts the result, so the tests do not
    // depend on the order of discovery. The ids appear here as hexadecimal text such as 10F04B01,
    // unlike the decimal text of the name lookup.
    static std::vector<std::string> subsystems(const Common::list<std::string> &addresses) {
        std::vector<std::string> out;
        for (Common::list<std::string>::const_iterator it = addresses.begin();
             it != addresses.end(); ++it)
            out.push_back(DeviceAddress::split(*it)[DeviceAddress::pciSubsystemId]);
        std::sort(out.begin(), out.end());
        return out;
    }

    // Handed to each iterator, so that the two controllers go by the names A and B that the list
    // is written with.
    ControllerIdentificationTables tables{TEST_TABLES};
};

// The set-up has reset the list, so it refuses nobody and both controllers must appear.
TEST_F(AllowedDiscoveryTest, EveryNamedControllerBeforeTheListIsWritten) {
    StorageAdapterIterator iterator(tables);
    EXPECT_EQ((std::vector<std::string>{"10F04B01", "10F04B02"}), subsystems(iterator.controllers));
}

// The start-up order: the allowed-controller list is written, then the cache
// is turned on, and the first cached adapter discovery honours the list.
TEST_F(AllowedDiscoveryTest, ListWrittenBeforeTheFirstCachedDiscovery) {
    setAllowedControllerDiscovery(ATTR_VALUE_MASK_TYPE_ENABLED, names({NAME_A}));
    setCommandCacheEnabled(true);
    setDefaultCacheFlag(true);

    // The refused controller is not dropped: it moves to otherAdapters, so the two lists together
    // still hold both.
    StorageAdapterIterator iterator(tables);
    EXPECT_EQ((std::vector<std::string>{"10F04B01"}), subsystems(iterator.controllers));
    EXPECT_EQ((std::vector<std::string>{"10F04B02"}), subsystems(iterator.otherAdapters));
    // An assertion rather than an expectation, because the next line dereferences the first
    // element.
    ASSERT_EQ(1u, iterator.controllers.size());
    // Discovery turns on the device cache for the controller it accepts, while a refused one gets
    // no cache state at all.
    EXPECT_TRUE(isDeviceCacheEnabled(*iterator.controllers.begin()));
    EXPECT_FALSE(hasDeviceCacheState(*iterator.otherAdapters.begin()));

    // The adapter lists are kept for the process: a later change of the list
    // does not move a controller while the cache is on.
    setAllowedControllerDiscovery(ATTR_VALUE_MASK_TYPE_ENABLED, names({NAME_B}));
    // The list now names B alone, yet A is still reported: the answer comes from the adapter lists
    // kept by the first discovery.
    StorageAdapterIterator later(tables);
    EXPECT_EQ((std::vector<std::string>{"10F04B01"}), subsystems(later.controllers));

    // Uncached discoveries follow the list as it stands.
    setCommandCacheEnabled(false);
    // With the cache off the adapters are sorted anew, so the list written above takes effect and
    // the controllers change from A to B.
    StorageAdapterIterator uncached(tables);
    EXPECT_EQ((std::vector<std::string>{"10F04B02"}), subsystems(uncached.controllers));
}
