/*
 * Checks which operations end up enabled for each device class once the storage and diagnostic
 * enabling calls have run, and in what order. The registries behind those calls are shared by the
 * whole process, so each test runs its body in a fresh process and begins from an unregistered
 * state. A test calls one or more entry points, then compares the lists, table sizes and pool that
 * the registration support code exposes with literal expectations. Two of the tests go on to call
 * the entry points again, to show that repeated registration adds nothing.
 */
#include "operationenablement.h"

#include "DIAGNOSTICMOD/diagnosticoperationfacts.h"
#include "FLASHMOD/flashoperationfacts.h"
#include "STORAGEMOD/operations/registrationtestsupport.h"
#include "testutil/freshprocess.h"

#include "deviceoperationregistration.h"
#include "diagnosticregistration.h"
#include "flashregistration.h"
#include "interfacekoralmod.h"
#include "schemamodroot.h"
#include "storageregistration.h"

#include "structureproxy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace RegistrationTest;

namespace {

// One row of an expectation table: a device class and the operations its list must hold, first to
// last. A row with an empty vector demands an empty list, just as leaving the class out does.
struct ExpectedList {
    // Matched as text against the class names that classLists() gives, so the spelling must agree
    // exactly. A row under a misspelt name matches no class, and the real class is then expected
    // to be empty.
    const char *className;
    std::vector<std::string> operations;
};

// Every device class's list after the tool's start-up: the storage
// registration's enabled rows, the storage enabling's appended rows, then the
// diagnostic enabling's rows, each in its order.
const std::vector<ExpectedList> STARTED_LISTS = {
    {"ModRoot",
     {"OPERATION_DISCOVER_ARRAY_CONTROLLERS", "OPERATION_DISCOVER_HOST_BUS_ADAPTERS",
      "OPERATION_WRITE_ALLOWED_CONTROLLER_DISCOVERY", "OPERATION_WRITE_BUS_RESCAN_TYPE",
      "OPERATION_WRITE_SET_CAPABILITY_MASK", "OPERATION_WRITE_CACHE_SETTINGS"}},
    {"Server", {}},
    {"Slot", {}},
    {"ArrayController",
     {"OPERATION_READ_ARRAY_CONTROLLER_INFO",
      "OPERATION_READ_ARRAY_CONTROLLER_BOOTABLE_STATUS",
      "OPERATION_DISCOVER_PORTS",
      "OPERATION_DISCOVER_SENSORS",
      "OPERATION_DISCOVER_ARRAYS",
      "OPERATION_DISCOVER_STORAGE_ENCLOSURES",
      "OPERATION_DISCOVER_PHYSICAL_DRIVES",
      "OPERATION_DISCOVER_TAPE_DRIVES",
      "OPERATION_DISCOVER_EXTERNAL_ARRAY_CONTROLLERS",
      "OPERATION_DISCOVER_REMOTE_VOLUMES",
      "OPERATION_DISCOVER_STORAGE_VOLUMES",
      "OPERATION_ASSOCIATION_ARRAY_CONTROLLER_PHYSICAL_DRIVE",
      "OPERATION_DISCOVER_SEPS",
      "OPERATION_DISCOVER_EXPANDERS",
      "OPERATION_WRITE_DEVICE_BLINK",
      "OPERATION_READ_DEVICE_LED_INFO",
      "OPERATION_WRITE_CACHE_SETTINGS",
      "OPERATION_READ_CONTROLLER_OFA_STATUS",
      "OPERATION_WRITE_BMIC_COMMAND",
      "OPERATION_READ_SCSI_COMMAND",
      "OPERATION_READ_DEVICE_DIAGNOSTIC_INFO",
      "OPERATION_READ_CONFIGURATION_DATA",
      "OPERATION_READ_DEBUG_LOG",
      "OPERATION_READ_PMS_DATA",
      "OPERATION_WRITE_SET_PMS_STATE",
      "OPERATION_WRITE_RESCAN_PHYSICAL_DEVICES",
      "OPERATION_WRITE_RECOVER_CACHE_MODULE",
      "OPERATION_READ_ARRAY_CONTROLLER_MANUFACTURING_DATA"}},
    {"FailedArrayController", {}},
    {"ExternalArrayController", {}},
    {"HostBusAdapter",
     {"OPERATION_DISCOVER_STORAGE_ENCLOSURES", "OPERATION_DISCOVER_NON_ZENTAARRAY_PHYSICAL_DRIVES",
      "OPERATION_DISCOVER_STORAGE_VOLUMES", "OPERATION_READ_DEVICE_DIAGNOSTIC_INFO"}},
    {"Array",
     {"OPERATION_READ_ARRAY_INFO", "OPERATION_DISCOVER_LOGICAL_DRIVES",
      "OPERATION_ASSOCIATION_ARRAY_PHYSICAL_DRIVE", "OPERATION_WRITE_DEVICE_BLINK",
      "OPERATION_READ_DEVICE_DIAGNOSTIC_INFO", "OPERATION_WRITE_REFRESH_LOGICAL_DRIVES"}},
    {"LogicalDrive",
     {"OPERATION_READ_LOGICAL_DRIVE_INFO", "OPERATION_READ_EXPAND_REBUILD_INFO",
      "OPERATION_DISCOVER_MIRROR_GROUPS", "OPERATION_DISCOVER_PARITY_GROUPS",
      "OPERATION_READ_SCSI_COMMAND", "OPERATION_WRITE_DEVICE_BLINK",
      "OPERATION_READ_DEVICE_DIAGNOSTIC_INFO", "OPERATION_READ_SSD_CACHE_STATS"}},
    {"PhysicalDrive",
     {"OPERATION_READ_PHYSICAL_DRIVE_INFO", "OPERATION_ASSOCIATION_PHYSICAL_DRIVE_PHYSICAL_DRIVE",
      "OPERATION_READ_SCSI_COMMAND", "OPERATION_DISCOVER_PHYS", "OPERATION_WRITE_DEVICE_BLINK",
      "OPERATION_WRITE_SCSI_COMMAND", "OPERATION_SEND_ATA_COMMAND",
      "OPERATION_READ_DEVICE_DIAGNOSTIC_INFO", "OPERATION_READ_PHYSICAL_DRIVE_EXTRA_INFO",
      "OPERATION_WRITE_FAIL_PHYSICAL_DRIVE"}},
    {"NonZentaArrayPhysicalDrive",
     {"OPERATION_READ_EXTENDED_INFO", "OPERATION_READ_DEVICE_DIAGNOSTIC_INFO",
      "OPERATION_READ_PHYSICAL_DRIVE_EXTRA_INFO"}},
    {"StorageEnclosure",
     {"OPERATION_DISCOVER_DRIVE_CAGES", "OPERATION_DISCOVER_NON_ZENTAARRAY_PHYSICAL_DRIVES",
      "OPERATION_ASSOCIATION_STORAGE_ENCLOSURE_PORT", "OPERATION_DISCOVER_SEPS",
      "OPERATION_DISCOVER_EXPANDERS", "OPERATION_READ_STORAGE_ENCLOSURE_INFO",
      "OPERATION_WRITE_DEVICE_BLINK", "OPERATION_READ_DEVICE_DIAGNOSTIC_INFO"}},
    {"SEP",
     {"OPERATION_READ_SCSI_COMMAND", "OPERATION_READ_DEVICE_DIAGNOSTIC_INFO",
      "OPERATION_READ_SEP_INFO"}},
    {"Expander", {"OPERATION_READ_DEVICE_DIAGNOSTIC_INFO"}},
    {"DriveCage",
     {"OPERATION_DISCOVER_PHYSICAL_DRIVES", "OPERATION_DISCOVER_TAPE_DRIVES",
      "OPERATION_WRITE_DEVICE_BLINK", "OPERATION_READ_DEVICE_DIAGNOSTIC_INFO"}},
    {"Port", {"OPERATION_ASSOCIATION_PORT_DEVICE", "OPERATION_READ_PORT_INFO"}},
    {"Phy", {}},
    {"TapeDrive",
     {"OPERATION_READ_SCSI_COMMAND", "OPERATION_DISCOVER_PHYS",
      "OPERATION_READ_DEVICE_DIAGNOSTIC_INFO"}},
    {"StorageVolume",
     {"OPERATION_ASSOCIATION_STORAGE_VOLUME_DEVICE", "OPERATION_DISCOVER_DISK_EXTENTS"}},
    {"RemoteVolume", {"OPERATION_ASSOCIATION_REMOTE_VOLUME_EXTERNAL_CONTROLLER"}},
    {"MirrorGroup", {"OPERATION_ASSOCIATION_MIRROR_GROUP_PHYSICAL_DRIVE"}},
    {"ParityGroup", {"OPERATION_ASSOCIATION_PARITY_GROUP_PHYSICAL_DRIVE"}},
    {"DiskExtent", {}},
    {"Tasks", {}},
    {"Sensor", {}},
};

// The lists when only the diagnostic enabling ran: its 24 rows alone.
const std::vector<ExpectedList> DIAGNOSTIC_ONLY_LISTS = {
    {"ArrayController",
     {"OPERATION_READ_DEVICE_DIAGNOSTIC_INFO", "OPERATION_READ_CONFIGURATION_DATA",
      "OPERATION_READ_DEBUG_LOG", "OPERATION_READ_PMS_DATA", "OPERATION_WRITE_SET_PMS_STATE",
      "OPERATION_WRITE_RESCAN_PHYSICAL_DEVICES", "OPERATION_WRITE_RECOVER_CACHE_MODULE",
      "OPERATION_READ_ARRAY_CONTROLLER_MANUFACTURING_DATA"}},
    {"HostBusAdapter", {"OPERATION_READ_DEVICE_DIAGNOSTIC_INFO"}},
    {"StorageEnclosure", {"OPERATION_READ_DEVICE_DIAGNOSTIC_INFO"}},
    {"DriveCage", {"OPERATION_READ_DEVICE_DIAGNOSTIC_INFO"}},
    {"Array", {"OPERATION_READ_DEVICE_DIAGNOSTIC_INFO", "OPERATION_WRITE_REFRESH_LOGICAL_DRIVES"}},
    {"LogicalDrive", {"OPERATION_READ_DEVICE_DIAGNOSTIC_INFO", "OPERATION_READ_SSD_CACHE_STATS"}},
    {"PhysicalDrive",
     {"OPERATION_READ_DEVICE_DIAGNOSTIC_INFO", "OPERATION_READ_PHYSICAL_DRIVE_EXTRA_INFO",
      "OPERATION_WRITE_FAIL_PHYSICAL_DRIVE"}},
    {"NonZentaArrayPhysicalDrive",
     {"OPERATION_READ_DEVICE_DIAGNOSTIC_INFO", "OPERATION_READ_PHYSICAL_DRIVE_EXTRA_INFO"}},
    {"TapeDrive", {"OPERATION_READ_DEVICE_DIAGNOSTIC_INFO"}},
    {"SEP", {"OPERATION_READ_DEVICE_DIAGNOSTIC_INFO", "OPERATION_READ_SEP_INFO"}},
    {"Expander", {"OPERATION_READ_DEVICE_DIAGNOSTIC_INFO"}},
};

// Every class's list against the table; classes the table leaves out are
// empty.
void expectLists(const std::vector<ExpectedList> &expected) {
    // The walk goes over the registered classes and not over the table, so a class that gains
    // operations without having a row is reported too.
    for (const ClassList &entry : classLists()) {
        // Starts empty for each class and stays so when no row matches. With
        // DIAGNOSTIC_ONLY_LISTS, for example, Port has no row, so any operation enabled on it
        // fails the comparison.
        std::vector<std::string> operations;
        for (const ExpectedList &list : expected)
            if (std::string(list.className) == entry.className)
                operations = list.operations;
        // Comparing whole vectors makes order and repetition count: the same names in another
        // sequence, or one name enabled twice, is a failure. The class name is added to the
        // message because the vectors alone don't show which list differed.
        EXPECT_EQ(operations, namesOf(*entry.operations)) << entry.className;
    }
}

// The facts of every module's operation classes.
std::vector<OperationFact> everyOperationFact() {
    // Takes a copy, so that the diagnostic and flash facts can be appended here without touching
    // what the storage function keeps.
    std::vector<OperationFact> facts = storageOperationFacts();
    // The begin and end iterators come from two separate calls, so the function has to hand back
    // the same container each time; the flash line below depends on the same rule.
    facts.insert(facts.end(), diagnosticOperationFacts().begin(), diagnosticOperationFacts().end());
    facts.insert(facts.end(), flashOperationFacts().begin(), flashOperationFacts().end());
    return facts;
}

// The order matters: rows are appended as each call runs, so swapping the two would put the
// diagnostic rows ahead of the storage ones and STARTED_LISTS would no longer match.
void startUp() {
    enableStorageOperations();
    enableDiagnosticOperations();
}

// Every entry point of the start-up and of the module registrations.
void callEveryEntryPoint() {
    // The callers use this after some start-up has already happened and compare state before and
    // after. It includes the flash registrations, which startUp() doesn't call by name. A new
    // entry point belongs here as well, or its repeat behaviour goes unchecked.
    initializeModules();
    registerStorageOperationsOnce();
    registerDiagnosticOperationsOnce();
    enableStorageOperations();
    enableDiagnosticOperations();
    Interface::StorageMod::registerOperations();
    Interface::DiagnosticMod::registerOperations();
    Interface::FlashMod::registerOperations();
    Interface::FlashMod::registerControllerFirmwareOperation();
}

} // namespace

TEST(OperationEnablement, StartUpLeavesEveryListInItsRunningOrder) {
    // The counts below are totals for the process, so registrations made by an earlier test in the
    // same process would be included in them.
    TestUtil::inFreshProcess([] {
        startUp();
        expectLists(STARTED_LISTS);
        // These totals cover more than the lists do: a type, pair or creator that is registered
        // but not enabled for any class changes a number here while every list still matches.
        // Registering a new operation therefore means updating them.
        EXPECT_EQ(19u, deviceTypeTable().count);
        EXPECT_EQ(137u, operationPairTable().count);
        EXPECT_EQ(86u, operationCreatorPool().size());
        // An exact count of one catches both a missing status row and one added twice, which a
        // mere presence check would let through.
        EXPECT_EQ(1, statusRowsWithText("ATTR_VALUE_STATUS_INVALID_FIELD_IN_CDB"));
        EXPECT_EQ(1, statusRowsWithText("ATTR_VALUE_STATUS_INVALID_FIELD_IN_PARAMETER_LIST"));
        EXPECT_EQ(1, statusRowsWithText("ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR"));
    });
}

// The modules' start-up fills the controller structure registry, with
// command timing off, before any device is touched; later calls add nothing.
TEST(OperationEnablement, ModuleStartUpFillsTheStructureRegistry) {
    TestUtil::inFreshProcess([] {
        // Shows that nothing fills the registry before initializeModules() runs, for instance
        // during static initialisation, so the 157 entries counted next all come from that call.
        EXPECT_EQ(0u, structureInstanceCount);
        initializeModules();
        EXPECT_EQ(157u, structureInstanceCount);
        EXPECT_FALSE(Interface::CommandMod::isProfilingEnabled());
        // Looks up two structures by name and checks their sizes, 1024 and 5, since the number of
        // entries alone says nothing about whether a layout is right.
        EXPECT_EQ(1024u, StructureProxy("IDENTIFY_CONTROLLER", nullptr).size());
        EXPECT_EQ(5u, StructureProxy("SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_8_MANUFACTURING_DATA",
                                     nullptr)
                          .size());
        // Read after the lookups above, so anything they might add is already part of the
        // baseline. Only a lower bound is fixed for the total; the exact value matters solely for
        // the comparison after the repeated calls.
        const uint64_t members = memberInstanceCount;
        EXPECT_GT(members, 115u);
        // Only initializeModules() has run so far, so the enabling calls in here do their work for
        // the first time. That is why just the structure and member counts are compared
        // afterwards, and not the operation lists.
        callEveryEntryPoint();
        EXPECT_EQ(157u, structureInstanceCount);
        EXPECT_EQ(members, memberInstanceCount);
    });
}

// Each pooled creator makes its class's operation with the registered name,
// kind and pass flags; no flash operation is in any list; later calls of
// every entry point change nothing.
TEST(OperationEnablement, PooledOperationsKeepTheirFactsAndStartUpRunsOnce) {
    TestUtil::inFreshProcess([] {
        startUp();
        const std::vector<OperationFact> facts = everyOperationFact();
        const OperationCreatorPool &pool = operationCreatorPool();
        // Each creator is made to build a real operation, whose own name then selects the fact to
        // compare with. This ties the registered name, kind and flags to the object that would
        // actually be run, not to the table that registered it.
        for (OperationCreatorPool::const_iterator it = pool.begin(); it != pool.end(); ++it) {
            Common::shared_ptr<Core::DeviceOperation> operation = (*it)->create();
            const OperationFact *fact = factOfName(facts, operation->name());
            // Has to be an ASSERT, because the next lines dereference the pointer. On failure it
            // returns from the lambda, so the remaining creators and the later checks in this test
            // are skipped.
            ASSERT_NE(nullptr, fact) << operation->name();
            EXPECT_EQ(fact->kind, operation->type()) << fact->className;
            EXPECT_EQ(fact->flags, operation->flags()) << fact->className;
        }
        // Listed in pool order, since the vector is compared with the front of the pool as a
        // sequence and then reused as a plain set of names to look for.
        const std::vector<std::string> flashNames = {
            "OPERATION_WRITE_FLASH_ARRAY_CONTROLLER_FIRMWARE",
            "OPERATION_WRITE_FLASH_NVRAM",
            "OPERATION_READ_NVRAM",
            "OPERATION_WRITE_FLASH_FBWC",
            "OPERATION_WRITE_FLASH_SEP_FIRMWARE",
            "OPERATION_WRITE_TOGGLE_ACTIVE_ROM_IMAGE",
            "OPERATION_WRITE_SOFT_RESET_ARRAY_CONTROLLER",
            "OPERATION_WRITE_SET_BACKGROUND_ACTIVITY_STATE",
            "OPERATION_WRITE_FLASH_SES_FIRMWARE",
            "OPERATION_WRITE_RESET_SEP",
            "OPERATION_WRITE_FLASH_DRIVE_ZENTA_CARRIER",
            "OPERATION_WRITE_FLASH_PHYSICAL_DRIVE",
            "OPERATION_WRITE_FLASH_TAPE_DRIVE",
            "OPERATION_SENSE_DEFERRED_UPDATE_STATUS",
            "OPERATION_PHYSICAL_DRIVE_WRITE_DEFERRED_UPDATE",
            "OPERATION_WRITE_FLASH_BACKPLANE_PIC",
        };
        std::vector<std::string> pooled = pooledNames();
        // The 16 is the length of flashNames and must change with it. The pool needs at least that
        // many names for the iterator to be valid; after the same start-up the first test expects
        // 86.
        EXPECT_EQ(flashNames, std::vector<std::string>(pooled.begin(), pooled.begin() + 16));
        // Being in the pool only means an operation can be created. This loop checks the other
        // half, that no device class offers one of the flash operations after start-up.
        for (const ClassList &entry : classLists())
            for (const std::string &name : namesOf(*entry.operations))
                EXPECT_EQ(flashNames.end(), std::find(flashNames.begin(), flashNames.end(), name))
                    << entry.className << " " << name;

        // Taken once start-up is complete, so any difference afterwards comes from the repeated
        // calls. The comparison below reports only that the snapshots differ, not which part
        // changed.
        Snapshot before = snapshot();
        callEveryEntryPoint();
        EXPECT_TRUE(before == snapshot());
    });
}

// The diagnostic enabling alone starts the modules and registers the
// diagnostic module, which binds the types it needs itself; all 24 rows take
// effect without the storage module.
TEST(OperationEnablement, DiagnosticEnablingAloneStillEnablesItsRows) {
    TestUtil::inFreshProcess([] {
        // Called without the storage enabling, unlike startUp(), so anything the diagnostic rows
        // need must be brought in by this call itself.
        enableDiagnosticOperations();
        expectLists(DIAGNOSTIC_ONLY_LISTS);
        // Fewer than the 19 types and 137 pairs of a full start-up: 12 types and 47 pairs are
        // present. Together with the absent status row below, this shows that the storage
        // registration hasn't been pulled in on the side.
        EXPECT_EQ(12u, deviceTypeTable().count);
        EXPECT_EQ(21u + 26u, operationPairTable().count);
        EXPECT_EQ(0, statusRowsWithText("ATTR_VALUE_STATUS_INVALID_FIELD_IN_CDB"));

        // The storage module registers later without disturbing them.
        enableStorageOperations();
        // Here the diagnostic row comes first, while in STARTED_LISTS it follows the two storage
        // rows. The late storage rows are appended behind what is already there, and the earlier
        // row is neither moved nor repeated.
        EXPECT_EQ(
            std::vector<std::string>({"OPERATION_READ_DEVICE_DIAGNOSTIC_INFO",
                                      "OPERATION_READ_SCSI_COMMAND", "OPERATION_DISCOVER_PHYS"}),
            namesOf(listOf("TapeDrive")));
    });
}
