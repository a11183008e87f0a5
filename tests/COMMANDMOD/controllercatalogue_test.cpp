/*
 * Registers the controller structures and checks the registry's two flat tables, one of structures
 * and one of their members. The expected indexes, sizes, member counts and gaps stand in tables at
 * the top, and the helpers below them select the member records of one structure or find a
 * structure by name. The first tests go over whole tables: sizes, then gapless layouts. The later
 * ones check chosen members through StructureProxy and read values from sample replies. One test
 * compares the registry with the byte-order converters, following nested structures down to a
 * number member. Each test registers the catalogue itself before it reads the tables, so it does
 * not depend on another test having run.
 */
#include "structureproxy.h"

#include "byteorder.h"
#include "typeproxy.h"

#include "COMMANDMOD/structuretestsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

// The catalogue as the registry holds it after the start-up registration,
// read from the registry itself and held against the structure list, the
// sizes and the layouts of the controller's documentation.

namespace {

// The index is written out and used to look up the registry, so a structure that moves to another
// place fails even if its name and size are unchanged. The size is in bytes.
struct CatalogueRow {
    uint64_t index;
    const char *name;
    uint64_t size;
};

// Every structure, at its index, with its size.
const CatalogueRow CATALOGUE_ROWS[] = {
    {0, "NO_PAYLOAD", 512},
    {1, "DUMMY_PAYLOAD", 512},
    {2, "CHAR_PAYLOAD", 512},
    {3, "CLP_PASS_THROUGH_BUFFER", 4352},
    {4, "ERASE_STATE", 1024},
    {5, "PHYSICAL_DRIVE_ERROR_LOG_ENTRY", 20},
    {6, "PARALLEL_SCSI_PHYSICAL_DRIVE_ERROR_LOG", 512},
    {7, "SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG", 1536},
    {8, "SENSE_MNP_STATISTICS", 512},
    {9, "SENSE_MNP_THRESHOLDS", 160},
    {10, "SENSE_MNP_VIOLATIONS", 512},
    {11, "MNP_PARAMETER_CONTROL", 128},
    {12, "MIRROR_DRIVE_PAIR_INFO", 1536},
    {13, "READ_WRITE_BUFFER", 512},
    {14, "READ_WRITE_BUFFER_512", 512},
    {15, "READ_WRITE_BUFFER_4K", 4096},
    {16, "COLLECT_BUFFER_PAYLOAD", 16384},
    {17, "NVRAM_PASS_THROUGH_PAYLOAD", 256},
    {18, "FLASH_FBWC_PAYLOAD", 49152},
    {19, "CLEAR_CONTROLLER_CONFIG", 512},
    {20, "DDFF_HEADER", 48},
    {21, "DDFF_STATUS", 44},
    {22, "DDFF_REQUEST", 112},
    {23, "DDFF_CTRL_INST", 40},
    {24, "DDFF_SCSI_INST", 40},
    {25, "MIREL_DDFF_FIXED", 204},
    {26, "MIREL_DDFF_CHUNK", 32768},
    {27, "SENSE_DEFERRED_UPDATE_STATUS", 156},
    {28, "FLASH_DRIVE_ZENTA_CARRIER_PAYLOAD", 32768},
    {29, "INJECT_FAULT", 512},
    {30, "MARK_BAD_SECTOR", 8},
    {31, "MESSAGE", 256},
    {32, "REDUNDANT_CONTROLLER_PARAMETERS", 512},
    {33, "MNP_DELAY", 512},
    {34, "FLUSH_DISABLE_CACHE", 512},
    {35, "LABEL_LOGICAL_DRIVE", 512},
    {36, "REORDER_LOGICAL_DRIVES", 512},
    {37, "SURFACE_STATUS", 7168},
    {38, "MNP_STATUS", 16},
    {39, "SURFACE_DELAY", 512},
    {40, "IDENTIFY_CONTROLLER", 1024},
    {41, "CONTROLLER_PARAMETERS", 512},
    {42, "TRANSFER_DATA", 5},
    {43, "CACHE_CONFIG_STATUS", 512},
    {44, "LU_CACHE_SENSE", 512},
    {45, "LU_CACHE_CREATE", 512},
    {46, "LU_CACHE_STATS", 512},
    {47, "LU_CACHE_RAM_INFO", 512},
    {48, "SENSOR_INFO", 1516},
    {49, "DRIVE_PARAMETERS", 256},
    {50, "I2C_INFO", 256},
    {51, "MCTP_INFO", 256},
    {52, "OOB_MESSAGE_INTERFACE", 256},
    {53, "ENCRYPTION_SET_MODE", 512},
    {54, "ENCRYPTION_RETURN_TO_FACTORY", 512},
    {55, "ENCRYPTION_LOCK_FIRMWARE", 512},
    {56, "ENCRYPTION_PASSWORD", 512},
    {57, "ENCRYPTION_VERIFY_PASSWORD", 512},
    {58, "ENCRYPTION_LOCAL_KEK", 512},
    {59, "ENCRYPTION_IKEK", 512},
    {60, "ENCRYPTION_REKEY", 512},
    {61, "ENCRYPTION_PASSWORD_RECOVERY", 512},
    {62, "ENCRYPTION_GET_KEY", 512},
    {63, "ENCRYPTION_GET_SERVER", 512},
    {64, "ENCRYPTION_PASSWORD_RECOVERY_PARAMS", 512},
    {65, "ENCRYPTION_PASSWORD_RECOVERY_PARAMS_CHECK", 512},
    {66, "ENCRYPTION_SERVER_NAME", 512},
    {67, "ENCRYPTION_RESCAN_KEYS", 512},
    {68, "ENCRYPTION_BOOT_PASSWORD", 512},
    {69, "ENCRYPTION_UNLOCK_VOLUMES", 4096},
    {70, "ENCRYPTION_FOREIGN_LOCAL_KEY_IMPORT", 512},
    {71, "ENCRYPTION_BOOT_PASSWORD_STATUS", 512},
    {72, "ENCRYPTION_BOOT_STATUS", 512},
    {73, "ENCRYPTION_PASSWORD_STATUS", 512},
    {74, "ENCRYPTION_KEY_MANAGER_STATUS", 512},
    {75, "ENCRYPTION_IKEK_STATUS", 512},
    {76, "ENCRYPTION_LOCAL_KEK_CACHE_ATTRIBUTES", 512},
    {77, "ENCRYPTION_LOCAL_KEK_CACHE", 512},
    {78, "ENCRYPTION_ROLE_SERVICES", 512},
    {79, "ENCRYPTION_ROLE_SERVICES_RESET", 512},
    {80, "ENCRYPTION_DRIVE_FEATURES", 512},
    {81, "ENCRYPTION_ROLE_ATTRIBUTES", 512},
    {82, "ENCRYPTION_AVAILABLE_FEATURES", 512},
    {83, "DRIVE_PARAM_TABLE", 16},
    {84, "LOGICAL_DRIVE_CONFIG", 1024},
    {85, "IDENTIFY_LOGICAL_DRIVE", 512},
    {86, "LOGICAL_DRIVE_STATUS", 3584},
    {87, "PHYSICAL_DRIVE_STATUS", 3072},
    {88, "TOTAL_BOARD_POWER", 4},
    {89, "GET_POWER_MODE", 17},
    {90, "GET_DEFAULT_POWER_MODE", 1},
    {91, "SET_POWER_MODE", 4},
    {92, "SET_SURVIVAL_MODE", 1},
    {93, "MAINTENANCE_OPERATION", 512},
    {94, "FAIL_PHYSICAL_DRIVE_OPERATION", 512},
    {95, "RESET_SCSI_DEVICE_OPERATION", 512},
    {96, "PHYSICAL_PORT_INFO", 12},
    {97, "ADDITIONAL_PHYSICAL_PORT_INFO", 32},
    {98, "MANAGED_CABLE_INFO", 40},
    {99, "LONG_CONNECTOR_NAME", 8},
    {100, "SUBSYSTEM_PARAMETERS", 2048},
    {101, "BOX_INQUIRY_DATA", 36},
    {102, "ALARM_STRUCTURE", 21},
    {103, "PRUNDEL_BACKPLANE_INFO", 20},
    {104, "UBM_BACKPLANE_INFO", 72},
    {105, "SENSE_BUS_PARAMETERS", 1536},
    {106, "EXTERNAL_BOX_PARAMETERS", 512},
    {107, "VOLUME_PROFILE_DATA", 1740},
    {108, "VOLUME_PROFILE_DATA_TOTAL", 24368},
    {109, "SENSE_EXPANSION_ABILITY", 512},
    {110, "SCSI_STANDARD_INQUIRY_DATA", 256},
    {111, "SCSI_DEVICE_INFORMATION", 256},
    {112, "SCSI_VENDOR_INQUIRY_DATA", 256},
    {113, "PASS_THROUGH_SPECIAL_INQUIRY", 802},
    {114, "NOTIFY_ON_EVENT", 512},
    {115, "LOCAL_NVRAM_ERROR", 12},
    {116, "FARNOSK_LOCAL_NVRAM", 1024},
    {117, "GRELLOW_LOCAL_NVRAM", 8192},
    {118, "JOSKAR_LOCAL_NVRAM", 4096},
    {119, "PMS_RECORD", 5464},
    {120, "PMS_VOLUME_DATA", 320},
    {121, "PMS_PHYSICAL_DATA", 52},
    {122, "MANUFACTURING_DATA", 256},
    {123, "EXTENDED_DRIVE_DATA", 26},
    {124, "PERFORM_DEVICE_MANAGEMENT_BUFFER", 8},
    {125, "OFA_RESPONSE_DATA", 16},
    {126, "OFA_INITIATE_STATUS_DATA", 16},
    {127, "OFA_ABORT_DATA", 16},
    {128, "OFA_INITIATE_DATA", 16},
    {129, "CONNECTOR_STRUCTURE", 6},
    {130, "BP_DISCOVERY_PROTOCOL_DATA", 98},
    {131, "SENSE_FEATURE_STARTING_HEADER", 4},
    {132, "SENSE_FEATURE_PAGE_HEADER", 4},
    {133, "SENSE_FEATURE_PAGE_1_CACHE_SUB_PAGE_1", 5},
    {134, "SENSE_FEATURE_PAGE_1_CACHE_SUB_PAGE_2_LU_CACHE", 24},
    {135, "SENSE_FEATURE_PAGE_2_RAID_SUB_PAGE_1", 12},
    {136, "SENSE_FEATURE_PAGE_3_BACKUP_SUB_PAGE_1", 5},
    {137, "SENSE_FEATURE_PAGE_4_BACKGROUND_SUB_PAGE_1", 8},
    {138, "SENSE_FEATURE_PAGE_4_BACKGROUND_SUB_PAGE_2_ERASE", 7},
    {139, "SENSE_FEATURE_PAGE_5_CONNECTIVITY_SUB_PAGE_1", 8},
    {140, "SENSE_FEATURE_PAGE_6_DRIVE_SUB_PAGE_1", 7},
    {141, "SENSE_FEATURE_PAGE_7_ENCRYPTION_SUB_PAGE_1", 5},
    {142, "SENSE_FEATURE_PAGE_8_IO_SUB_PAGE_1", 5},
    {143, "SENSE_FEATURE_PAGE_8_AIO_SUB_PAGE_2", 14},
    {144, "SENSE_FEATURE_PAGE_9_POWER_MANAGEMENT_SUB_PAGE_1", 7},
    {145, "SENSE_FEATURE_PAGE_A_SOFTWARE_RAID_SUB_PAGE_1", 5},
    {146, "SENSE_FEATURE_PAGE_B_BALMERIN_SUB_PAGE_1", 5},
    {147, "SENSE_FEATURE_PAGE_C_MISC_SUB_PAGE_1", 11},
    {148, "SENSE_FEATURE_PAGE_D_NVME_SUB_PAGE_1", 8},
    {149, "SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_2_PERFORM_DEVICE_MGMT", 9},
    {150, "SENSE_FEATURE", 512},
    {151, "SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_3_OOB_COMMAND", 9},
    {152, "SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_4_ID_CONTROLLER", 8},
    {153, "SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_5_CONTROLLER_PARAMETERS", 5},
    {154, "SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_6_OFA", 7},
    {155, "SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_7_BP_DISCOVERY_PROTOCOL", 22},
    {156, "SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_8_MANUFACTURING_DATA", 5},
};

// The member count of every structure.
const std::map<std::string, uint64_t> FILLED_MEMBER_COUNTS = {
    {"PHYSICAL_DRIVE_ERROR_LOG_ENTRY", 12},
    {"PARALLEL_SCSI_PHYSICAL_DRIVE_ERROR_LOG", 7},
    {"SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG", 7},
    {"SENSE_MNP_STATISTICS", 44},
    {"SENSE_MNP_THRESHOLDS", 37},
    {"SENSE_MNP_VIOLATIONS", 6},
    {"MNP_PARAMETER_CONTROL", 44},
    {"MNP_DELAY", 2},
    {"MNP_STATUS", 5},
    {"IDENTIFY_CONTROLLER", 115},
    {"CONTROLLER_PARAMETERS", 67},
    {"TRANSFER_DATA", 3},
    {"CACHE_CONFIG_STATUS", 51},
    {"LU_CACHE_SENSE", 14},
    {"LU_CACHE_CREATE", 12},
    {"LU_CACHE_STATS", 19},
    {"LU_CACHE_RAM_INFO", 29},
    {"SENSOR_INFO", 4},
    {"DRIVE_PARAMETERS", 3},
    {"I2C_INFO", 4},
    {"MCTP_INFO", 5},
    {"OOB_MESSAGE_INTERFACE", 9},
    {"DRIVE_PARAM_TABLE", 12},
    {"LOGICAL_DRIVE_CONFIG", 70},
    {"IDENTIFY_LOGICAL_DRIVE", 12},
    {"LOGICAL_DRIVE_STATUS", 50},
    {"PHYSICAL_DRIVE_STATUS", 84},
    {"PHYSICAL_PORT_INFO", 3},
    {"ADDITIONAL_PHYSICAL_PORT_INFO", 7},
    {"MANAGED_CABLE_INFO", 5},
    {"LONG_CONNECTOR_NAME", 1},
    {"SUBSYSTEM_PARAMETERS", 43},
    {"BOX_INQUIRY_DATA", 10},
    {"ALARM_STRUCTURE", 5},
    {"PRUNDEL_BACKPLANE_INFO", 5},
    {"UBM_BACKPLANE_INFO", 6},
    {"SENSE_BUS_PARAMETERS", 71},
    {"EXTERNAL_BOX_PARAMETERS", 10},
    {"SENSE_EXPANSION_ABILITY", 8},
    {"SCSI_STANDARD_INQUIRY_DATA", 7},
    {"SCSI_DEVICE_INFORMATION", 6},
    {"SCSI_VENDOR_INQUIRY_DATA", 5},
    {"PASS_THROUGH_SPECIAL_INQUIRY", 25},
    {"NOTIFY_ON_EVENT", 14},
    {"SENSE_FEATURE", 2},
    {"SENSE_FEATURE_STARTING_HEADER", 3},
    {"SENSE_FEATURE_PAGE_HEADER", 3},
    {"SENSE_FEATURE_PAGE_1_CACHE_SUB_PAGE_1", 2},
    {"SENSE_FEATURE_PAGE_1_CACHE_SUB_PAGE_2_LU_CACHE", 8},
    {"SENSE_FEATURE_PAGE_2_RAID_SUB_PAGE_1", 5},
    {"SENSE_FEATURE_PAGE_3_BACKUP_SUB_PAGE_1", 2},
    {"SENSE_FEATURE_PAGE_4_BACKGROUND_SUB_PAGE_1", 4},
    {"SENSE_FEATURE_PAGE_4_BACKGROUND_SUB_PAGE_2_ERASE", 4},
    {"SENSE_FEATURE_PAGE_5_CONNECTIVITY_SUB_PAGE_1", 5},
    {"SENSE_FEATURE_PAGE_6_DRIVE_SUB_PAGE_1", 4},
    {"SENSE_FEATURE_PAGE_7_ENCRYPTION_SUB_PAGE_1", 2},
    {"SENSE_FEATURE_PAGE_8_IO_SUB_PAGE_1", 2},
    {"SENSE_FEATURE_PAGE_8_AIO_SUB_PAGE_2", 8},
    {"SENSE_FEATURE_PAGE_9_POWER_MANAGEMENT_SUB_PAGE_1", 4},
    {"SENSE_FEATURE_PAGE_A_SOFTWARE_RAID_SUB_PAGE_1", 2},
    {"SENSE_FEATURE_PAGE_B_BALMERIN_SUB_PAGE_1", 2},
    {"SENSE_FEATURE_PAGE_C_MISC_SUB_PAGE_1", 7},
    {"SENSE_FEATURE_PAGE_D_NVME_SUB_PAGE_1", 4},
    {"SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_2_PERFORM_DEVICE_MGMT", 3},
    {"SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_3_OOB_COMMAND", 5},
    {"SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_4_ID_CONTROLLER", 2},
    {"SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_5_CONTROLLER_PARAMETERS", 2},
    {"SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_6_OFA", 4},
    {"SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_7_BP_DISCOVERY_PROTOCOL", 4},
    {"SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_8_MANUFACTURING_DATA", 2},
    {"NO_PAYLOAD", 1},
    {"DUMMY_PAYLOAD", 1},
    {"CHAR_PAYLOAD", 1},
    {"CLP_PASS_THROUGH_BUFFER", 2},
    {"READ_WRITE_BUFFER", 1},
    {"READ_WRITE_BUFFER_512", 1},
    {"READ_WRITE_BUFFER_4K", 1},
    {"COLLECT_BUFFER_PAYLOAD", 1},
    {"NVRAM_PASS_THROUGH_PAYLOAD", 1},
    {"FLASH_FBWC_PAYLOAD", 1},
    {"FLASH_DRIVE_ZENTA_CARRIER_PAYLOAD", 1},
    {"MESSAGE", 1},
    {"ERASE_STATE", 9},
    {"MIRROR_DRIVE_PAIR_INFO", 6},
    {"SURFACE_STATUS", 35},
    {"SURFACE_DELAY", 3},
    {"DDFF_HEADER", 12},
    {"DDFF_STATUS", 17},
    {"DDFF_REQUEST", 13},
    {"DDFF_CTRL_INST", 12},
    {"DDFF_SCSI_INST", 13},
    {"MIREL_DDFF_FIXED", 3},
    {"MIREL_DDFF_CHUNK", 1},
    {"SENSE_DEFERRED_UPDATE_STATUS", 2},
    {"CLEAR_CONTROLLER_CONFIG", 3},
    {"INJECT_FAULT", 15},
    {"MARK_BAD_SECTOR", 4},
    {"REDUNDANT_CONTROLLER_PARAMETERS", 30},
    {"FLUSH_DISABLE_CACHE", 2},
    {"LABEL_LOGICAL_DRIVE", 3},
    {"REORDER_LOGICAL_DRIVES", 6},
    {"ENCRYPTION_SET_MODE", 4},
    {"ENCRYPTION_RETURN_TO_FACTORY", 5},
    {"ENCRYPTION_LOCK_FIRMWARE", 4},
    {"ENCRYPTION_PASSWORD", 5},
    {"ENCRYPTION_VERIFY_PASSWORD", 3},
    {"ENCRYPTION_LOCAL_KEK", 4},
    {"ENCRYPTION_IKEK", 4},
    {"ENCRYPTION_REKEY", 6},
    {"ENCRYPTION_PASSWORD_RECOVERY", 2},
    {"ENCRYPTION_GET_KEY", 2},
    {"ENCRYPTION_GET_SERVER", 2},
    {"ENCRYPTION_PASSWORD_RECOVERY_PARAMS", 5},
    {"ENCRYPTION_PASSWORD_RECOVERY_PARAMS_CHECK", 3},
    {"ENCRYPTION_SERVER_NAME", 2},
    {"ENCRYPTION_RESCAN_KEYS", 1},
    {"ENCRYPTION_BOOT_PASSWORD", 4},
    {"ENCRYPTION_UNLOCK_VOLUMES", 3},
    {"ENCRYPTION_FOREIGN_LOCAL_KEY_IMPORT", 4},
    {"ENCRYPTION_BOOT_PASSWORD_STATUS", 2},
    {"ENCRYPTION_BOOT_STATUS", 3},
    {"ENCRYPTION_PASSWORD_STATUS", 6},
    {"ENCRYPTION_KEY_MANAGER_STATUS", 3},
    {"ENCRYPTION_IKEK_STATUS", 4},
    {"ENCRYPTION_LOCAL_KEK_CACHE_ATTRIBUTES", 9},
    {"ENCRYPTION_LOCAL_KEK_CACHE", 6},
    {"ENCRYPTION_ROLE_SERVICES", 5},
    {"ENCRYPTION_ROLE_SERVICES_RESET", 3},
    {"ENCRYPTION_DRIVE_FEATURES", 7},
    {"ENCRYPTION_ROLE_ATTRIBUTES", 32},
    {"ENCRYPTION_AVAILABLE_FEATURES", 4},
    {"TOTAL_BOARD_POWER", 1},
    {"GET_POWER_MODE", 5},
    {"GET_DEFAULT_POWER_MODE", 1},
    {"SET_POWER_MODE", 1},
    {"SET_SURVIVAL_MODE", 1},
    {"MAINTENANCE_OPERATION", 8},
    {"FAIL_PHYSICAL_DRIVE_OPERATION", 2},
    {"RESET_SCSI_DEVICE_OPERATION", 3},
    {"LOCAL_NVRAM_ERROR", 5},
    {"FARNOSK_LOCAL_NVRAM", 25},
    {"GRELLOW_LOCAL_NVRAM", 27},
    {"JOSKAR_LOCAL_NVRAM", 1},
    {"VOLUME_PROFILE_DATA", 9},
    {"VOLUME_PROFILE_DATA_TOTAL", 3},
    {"PMS_RECORD", 29},
    {"PMS_VOLUME_DATA", 27},
    {"PMS_PHYSICAL_DATA", 8},
    {"MANUFACTURING_DATA", 1},
    {"EXTENDED_DRIVE_DATA", 2},
    {"PERFORM_DEVICE_MANAGEMENT_BUFFER", 2},
    {"OFA_RESPONSE_DATA", 3},
    {"OFA_INITIATE_STATUS_DATA", 5},
    {"OFA_ABORT_DATA", 3},
    {"OFA_INITIATE_DATA", 2},
    {"CONNECTOR_STRUCTURE", 6},
    {"BP_DISCOVERY_PROTOCOL_DATA", 3},
};

// The bytes of a registered layout that no member covers: (structure, first
// byte, length).
struct CatalogueHole {
    // The offset is the first uncovered byte, which is also where the member before the gap ends.
    // In IDENTIFY_CONTROLLER one member occupies byte 114 and the next starts at 116, so the entry
    // is 115 with length 1.
    const char *structure;
    uint64_t offset;
    uint64_t length;
};

// The test requires each entry to be met, so an entry has to be taken out when a member comes to
// fill its gap. In FARNOSK_LOCAL_NVRAM the signatures end at 460 + 128 = 588 and the filler starts
// at 844, which leaves 256 bytes.
const CatalogueHole CATALOGUE_HOLES[] = {
    {"IDENTIFY_CONTROLLER", 115, 1},
    {"SENSE_FEATURE_PAGE_1_CACHE_SUB_PAGE_2_LU_CACHE", 5, 1},
    {"SENSE_FEATURE_PAGE_2_RAID_SUB_PAGE_1", 7, 1},
    {"SENSE_FEATURE_PAGE_4_BACKGROUND_SUB_PAGE_1", 6, 1},
    {"SENSE_FEATURE_PAGE_C_MISC_SUB_PAGE_1", 6, 1},
    {"FARNOSK_LOCAL_NVRAM", 588, 256},
    {"GRELLOW_LOCAL_NVRAM", 588, 256},
};

// Fills the structure and member tables and then adds the type proxies, which the value checks of
// the later tests go through. It has to run before structureInstanceCount, a record or a
// StructureProxy is used.
void registerCatalogue() {
    registerControllerStructures(false);
    registerCatalogueTypeProxies();
}

// The registry's member records of the structure at index, in order.
std::vector<const MemberInstance *> recordsOf(uint64_t index) {
    // Scans the whole member table, because the records of all structures share it and are told
    // apart by structureIndex. The result keeps the table order, which the layout test relies on
    // when it walks the offsets upwards. The pointers lead into the registry itself, not to
    // copies, and a structure without records gives an empty list.
    std::vector<const MemberInstance *> records;
    for (uint64_t i = 0; i < memberInstanceCount; ++i)
        if (memberInstances[i].structureIndex == index)
            records.push_back(&memberInstances[i]);
    return records;
}

// Compares whole names with their case. A name that is not registered gives the largest 64-bit
// number, which is above any possible count, so a caller tests the result against
// structureInstanceCount before it indexes the table. The byte-order test uses this answer to tell
// a plain type such as DWORD from a nested structure.
uint64_t indexOf(const std::string &name) {
    for (uint64_t i = 0; i < structureInstanceCount; ++i)
        if (name == structureInstances[i].name)
            return i;
    return ~uint64_t(0);
}

// The element width of a number type text (1, 2, 4, 8), 0 for any other.
uint64_t numberWidth(const std::string &type) {
    // The array mark is dropped first, so WORD [] and WORD both give 2. Types such as char and
    // RESERVED end in 0, which matches no converter width and so fails the comparison in the
    // byte-order test.
    const std::string element = structureElementType(type);
    if (element == "BYTE")
        return 1;
    if (element == "WORD")
        return 2;
    if (element == "DWORD")
        return 4;
    if (element == "QWORD")
        return 8;
    return 0;
}

} // namespace

TEST(ControllerCatalogue, RegistersEveryStructureAtItsIndexAndSize) {
    registerCatalogue();
    const uint64_t count = sizeof(CATALOGUE_ROWS) / sizeof(CATALOGUE_ROWS[0]);
    // Guards the expected table itself: a row lost from it would otherwise lower the expectation
    // along with the registry.
    ASSERT_EQ(157u, count);
    // Has to stop the test on a mismatch, because the loop below uses the row's index on the
    // registry table without a further check.
    ASSERT_EQ(count, structureInstanceCount);
    for (const CatalogueRow &row : CATALOGUE_ROWS) {
        SCOPED_TRACE(row.name);
        // Compares the characters; the names are C strings, and comparing the pointers would say
        // nothing about the text.
        EXPECT_STREQ(row.name, structureInstances[row.index].name);
        EXPECT_EQ(row.size, structureInstances[row.index].size);
        // Asks a second time by name, so the lookup by name must arrive at the same structure as
        // the index. No data is needed to learn a size, hence the null pointer.
        EXPECT_EQ(row.size, StructureProxy(row.name, nullptr).size());
    }
    // The count must stay below the capacity. A table filled to its last place could not be told
    // from one that had run out of room.
    EXPECT_LT(memberInstanceCount, MEMBER_INSTANCE_CAPACITY);
}

// Every registered layout lies inside its structure, member after member in
// ascending order without overlap, and covers every byte but the listed
// holes, so that its member sizes and holes add up to its size.
TEST(ControllerCatalogue, LayoutsCoverTheirStructuresExactly) {
    registerCatalogue();
    // Collects a key of structure name and offset for each listed gap that is met, so that unused
    // entries of CATALOGUE_HOLES can be noticed after the loop.
    std::set<std::string> holesSeen;
    std::set<std::string> filled;
    for (uint64_t index = 0; index < structureInstanceCount; ++index) {
        const std::string name = structureInstances[index].name;
        const std::vector<const MemberInstance *> records = recordsOf(index);
        // A structure without members is passed over here, but it is then missing from filled, and
        // the comparison with structureInstanceCount after the loop reports it.
        if (records.empty())
            continue;
        SCOPED_TRACE(name);
        filled.insert(name);
        std::map<std::string, uint64_t>::const_iterator expected = FILLED_MEMBER_COUNTS.find(name);
        // Stops the test before the next line dereferences the iterator, which would be invalid at
        // the end of the map.
        ASSERT_NE(FILLED_MEMBER_COUNTS.end(), expected) << "a layout without its member count";
        EXPECT_EQ(expected->second, records.size());

        const uint64_t size = structureInstances[index].size;
        // end is the first byte after the members seen so far; covered and holes add up the bytes
        // inside members and between them.
        uint64_t end = 0, covered = 0, holes = 0;
        std::set<std::string> names;
        for (const MemberInstance *member : records) {
            SCOPED_TRACE(member->name);
            // insert reports whether the name was new. Readers look members up by name, so a
            // second member of the same name in one structure could not be told from the first.
            EXPECT_TRUE(names.insert(member->name).second) << "member named twice";
            // A member of size 0 would pass the order and sum checks below without covering a
            // byte.
            EXPECT_GT(member->size, 0u);
            // The offset plus the size is the first byte after the member, so it may equal the
            // structure's size but not exceed it.
            EXPECT_LE(member->offset + member->size, size);
            // Stops the test on an overlap: the numbers are unsigned, so the gap computed below
            // would wrap around to a huge value if the offset were below end.
            ASSERT_GE(member->offset, end) << "overlaps or precedes the member before";
            // For IDENTIFY_CONTROLLER, end is 115 after the member at byte 114 and the next offset
            // is 116. The gap of length 1 at 115 is looked up and recorded as
            // IDENTIFY_CONTROLLER@115. Both the start and the length have to match the list, so a
            // gap that grows or moves is reported as unlisted.
            if (member->offset > end) {
                bool listed = false;
                for (const CatalogueHole &hole : CATALOGUE_HOLES)
                    if (name == hole.structure && hole.offset == end &&
                        hole.length == member->offset - end)
                        listed = holesSeen.insert(name + "@" + std::to_string(end)).second;
                EXPECT_TRUE(listed) << "unlisted hole at " << end;
                holes += member->offset - end;
            }
            end = member->offset + member->size;
            covered += member->size;
        }
        // Catches missing bytes at the tail, which the loop cannot see because it looks for gaps
        // in front of a member.
        EXPECT_EQ(size, end) << "the last member ends the structure";
        EXPECT_EQ(size, covered + holes);
    }
    // Each listed gap must have been found once; an entry whose gap no longer exists leaves the
    // set too small.
    EXPECT_EQ(sizeof(CATALOGUE_HOLES) / sizeof(CATALOGUE_HOLES[0]), holesSeen.size());
    EXPECT_EQ(structureInstanceCount, filled.size()) << "every structure has its layout";
    // The other direction of the lookup in the loop: a count in the table whose structure is
    // missing or has no members is reported by name.
    for (const auto &entry : FILLED_MEMBER_COUNTS)
        EXPECT_EQ(1u, filled.count(entry.first)) << entry.first << " has no layout";
}

// The members other code relies on, with the types the registry reports.
TEST(ControllerCatalogue, ReportsTheMembersOfIdentifyAndThePages) {
    registerCatalogue();
    // A row gives the structure, the member, its type text, its offset, its size in bytes and
    // whether the type is itself a registered structure. For an array the size is that of the
    // whole array. The last row here shows a member that ends the structure, at 12 + 2 = 14 bytes,
    // and the last IDENTIFY_CONTROLLER row ends at 531 + 493 = 1024.
    const StructureTest::MemberInfoRow rows[] = {
        {"IDENTIFY_CONTROLLER", "bConfiguredLogicalDrives", "BYTE", 0, 1, false},
        {"IDENTIFY_CONTROLLER", "dwConfigurationSignature", "DWORD", 1, 4, false},
        {"IDENTIFY_CONTROLLER", "cMarketingRevision", "char", 40, 1, false},
        {"IDENTIFY_CONTROLLER", "bMoreSwappedCableFlags", "BYTE", 114, 1, false},
        {"IDENTIFY_CONTROLLER", "bAccessModuleStatus", "BYTE", 116, 1, false},
        {"IDENTIFY_CONTROLLER", "bRAID6Support", "BYTE", 117, 1, false},
        {"IDENTIFY_CONTROLLER", "pbFeaturesSupported", "BYTE []", 118, 11, false},
        {"IDENTIFY_CONTROLLER", "bInternalPortStatus", "BYTE []", 168, 8, false},
        {"IDENTIFY_CONTROLLER", "sProductID", "char []", 208, 16, false},
        {"IDENTIFY_CONTROLLER", "wOffsetToZonedInDriveMap", "WORD", 238, 2, false},
        {"IDENTIFY_CONTROLLER", "wPCIDeviceID", "WORD", 365, 2, false},
        {"IDENTIFY_CONTROLLER", "dwRebootReasons", "DWORD", 527, 4, false},
        {"IDENTIFY_CONTROLLER", "reserved1", "RESERVED []", 531, 493, false},
        {"SENSE_FEATURE", "StartingHeader", "SENSE_FEATURE_STARTING_HEADER", 0, 4, true},
        {"SENSE_FEATURE", "Pages", "BYTE []", 4, 508, false},
        {"SENSE_FEATURE_PAGE_3_BACKUP_SUB_PAGE_1", "PageHeader", "SENSE_FEATURE_PAGE_HEADER", 0, 4,
         true},
        {"SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_4_ID_CONTROLLER", "bFlags1", "DWORD", 4, 4, false},
        {"SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_3_OOB_COMMAND", "reserved", "BYTE []", 7, 2, false},
        {"SENSE_FEATURE_PAGE_2_RAID_SUB_PAGE_1", "dwRAIDLevelSupportBitmap", "DWORD", 8, 4, false},
        {"SENSE_FEATURE_PAGE_8_AIO_SUB_PAGE_2", "wMaxAIOTransferSizeWithCryptoToRAID550660", "WORD",
         12, 2, false},
    };
    for (const StructureTest::MemberInfoRow &row : rows)
        StructureTest::expectMemberInfo(row);

    // Every page begins with its header.
    int pages = 0;
    for (uint64_t index = 0; index < structureInstanceCount; ++index) {
        const std::string name = structureInstances[index].name;
        // The prefix is 19 characters long. SENSE_FEATURE_PAGE_HEADER shares it but is the header
        // itself, so it is left out. SENSE_FEATURE and the starting header do not have the prefix.
        if (name.compare(0, 19, "SENSE_FEATURE_PAGE_") != 0 || name == "SENSE_FEATURE_PAGE_HEADER")
            continue;
        ++pages;
        const std::vector<const MemberInstance *> records = recordsOf(index);
        // An empty list has no front element, so the test must stop here before the next lines use
        // it.
        ASSERT_FALSE(records.empty()) << name;
        EXPECT_STREQ("PageHeader", records.front()->name) << name;
        EXPECT_STREQ("SENSE_FEATURE_PAGE_HEADER", records.front()->type) << name;
        // A header of four bytes in each page means that the body of a page starts at offset 4,
        // which the reply test further down depends on.
        EXPECT_EQ(4u, records.front()->size) << name;
    }
    // Keeps the loop from passing with nothing checked, and makes a new page structure show up
    // here. The catalogue has them at indexes 133 to 149 and 151 to 156, which is 17 + 6 = 23.
    EXPECT_EQ(23, pages);

    // Member names match with their case only.
    unsigned char reply[1024] = {7};
    // The buffer is as large as the structure, 1024 bytes, with 7 in byte 0 and zeros after it.
    // One byte is shown as two hexadecimal digits, and a name that matches no member gives an
    // empty text.
    StructureProxy identify("IDENTIFY_CONTROLLER", reply);
    EXPECT_EQ("0x07", identify.getMemberValue("bConfiguredLogicalDrives"));
    EXPECT_EQ("", identify.getMemberValue("BCONFIGUREDLOGICALDRIVES"));
}

// The members of the drive, logical-drive, controller, cache, port, bus,
// management-interface, inquiry and monitoring layouts that readers find by
// name or that break the rule of their prefix: odd offsets, arrays under a
// single-element prefix, nested records, types that name nothing.
TEST(ControllerCatalogue, ReportsTheMembersOfTheDeviceAndControllerLayouts) {
    registerCatalogue();
    // Sizes of nested arrays are a multiple of the element structure: the 400 bytes of the
    // parallel log are 20 entries of 20 bytes, so dwReferenceTime follows at 8 + 400 = 408, and
    // the 1280 bytes of the serial log are 64 entries, so it follows at 1288. A type shown as
    // [unknown] still has its offset and size, but does not count as nested. The two
    // NOTIFY_ON_EVENT rows give the places where the console event decoder reads its text and
    // flags.
    const StructureTest::MemberInfoRow rows[] = {
        {"PHYSICAL_DRIVE_ERROR_LOG_ENTRY", "dwReferenceTime", "DWORD", 12, 4, false},
        {"PARALLEL_SCSI_PHYSICAL_DRIVE_ERROR_LOG", "PhysicalDriveErrorLogEntries",
         "PHYSICAL_DRIVE_ERROR_LOG_ENTRY []", 8, 400, true},
        {"PARALLEL_SCSI_PHYSICAL_DRIVE_ERROR_LOG", "dwReferenceTime", "DWORD", 408, 4, false},
        {"SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG", "wEntryCount", "WORD", 1, 2, false},
        {"SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG", "dwErrorsLogged", "DWORD", 4, 4, false},
        {"SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG", "PhysicalDriveErrorLogEntries",
         "PHYSICAL_DRIVE_ERROR_LOG_ENTRY []", 8, 1280, true},
        {"SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG", "dwReferenceTime", "DWORD", 1288, 4, false},
        {"SENSE_MNP_STATISTICS", "bSerialNumber", "char []", 0, 20, false},
        {"SENSE_MNP_STATISTICS", "dwReferenceTime", "DWORD", 68, 4, false},
        {"SENSE_MNP_STATISTICS", "dwReallocationSectors", "DWORD", 142, 4, false},
        {"SENSE_MNP_STATISTICS", "wDRQTimeOuts", "WORD", 150, 2, false},
        {"SENSE_MNP_STATISTICS", "bBackgroundFirmwareRevision", "BYTE []", 190, 8, false},
        {"SENSE_MNP_THRESHOLDS", "qwReadErrorsECCCorrected", "QWORD", 14, 8, false},
        {"SENSE_MNP_THRESHOLDS", "wDRQTimeouts", "WORD", 56, 2, false},
        {"SENSE_MNP_THRESHOLDS", "dwMaxPredictiveFailureErrors", "DWORD", 106, 4, false},
        {"SENSE_MNP_VIOLATIONS", "wOffsetToExtendedThresholdViolationFlags", "WORD", 256, 2, false},
        {"MNP_PARAMETER_CONTROL", "wDRQTimeouts", "WORD", 42, 2, false},
        {"MNP_PARAMETER_CONTROL", "wPredictiveFailureErrors", "WORD", 84, 2, false},
        {"MNP_STATUS", "wMNPDelay", "WORD", 4, 2, false},
        {"MNP_DELAY", "wDelay", "WORD", 0, 2, false},
        {"CONTROLLER_PARAMETERS", "wParityStripes", "WORD", 3, 2, false},
        {"CONTROLLER_PARAMETERS", "sNESKOPassword", "char []", 136, 4, false},
        {"CONTROLLER_PARAMETERS", "sPrimaryBootLUN", "BYTE []", 156, 16, false},
        {"CONTROLLER_PARAMETERS", "bConnectorMode", "BYTE []", 207, 16, false},
        {"CONTROLLER_PARAMETERS", "dwRTCSecond", "DWORD", 252, 4, false},
        {"CONTROLLER_PARAMETERS", "bDriveWriteCachePolicy", "BYTE []", 280, 6, false},
        {"CONTROLLER_PARAMETERS", "reserved1", "RESERVED []", 292, 220, false},
        {"TRANSFER_DATA", "address_low", "WORD", 1, 2, false},
        {"TRANSFER_DATA", "transfer_count", "WORD", 3, 2, false},
        {"SENSOR_INFO", "bData", "BYTE []", 12, 1504, false},
        {"DRIVE_PARAMETERS", "bData", "BYTE []", 5, 251, false},
        {"CACHE_CONFIG_STATUS", "wOffsetToExtendedCacheDisabledMap", "WORD", 9, 2, false},
        {"CACHE_CONFIG_STATUS", "dwTotalStructureLength", "DWORD", 16, 4, false},
        {"CACHE_CONFIG_STATUS", "dwCacheFailureMap", "DWORD", 211, 4, false},
        {"CACHE_CONFIG_STATUS", "reserved2", "BYTE", 231, 1, false},
        {"CACHE_CONFIG_STATUS", "reserved1", "RESERVED []", 265, 247, false},
        {"LU_CACHE_SENSE", "bRequestedWritePolicy", "BYTE", 13, 1, false},
        {"LU_CACHE_SENSE", "bWarmDepth", "BYTE", 75, 1, false},
        {"LU_CACHE_SENSE", "reserved3", "BYTE []", 76, 436, false},
        {"LU_CACHE_CREATE", "reserved1", "RESERVED []", 13, 51, false},
        {"LU_CACHE_CREATE", "bWarmDepth", "BYTE", 75, 1, false},
        {"LU_CACHE_STATS", "qwWriteCacheMissLocked", "QWORD", 100, 8, false},
        {"LU_CACHE_RAM_INFO", "dwMemoryAvailableForLUCacheBytes", "DWORD", 7, 4, false},
        {"LU_CACHE_RAM_INFO", "bAlgo3MaxDataVolumeSizeBits", "BYTE", 38, 1, false},
        {"LU_CACHE_RAM_INFO", "reserved1", "BYTE []", 39, 473, false},
        {"I2C_INFO", "wPadding", "WORD", 2, 2, false},
        {"MCTP_INFO", "bData", "BYTE []", 4, 252, false},
        {"OOB_MESSAGE_INTERFACE", "bPendingI2CSlaveAddr", "BYTE", 6, 1, false},
        {"OOB_MESSAGE_INTERFACE", "bData", "BYTE []", 8, 248, false},
        {"DRIVE_PARAM_TABLE", "bChecksum", "BYTE", 15, 1, false},
        {"LOGICAL_DRIVE_CONFIG", "reserved1", "RESERVED []", 27, 1, false},
        {"LOGICAL_DRIVE_CONFIG", "logicalDriveParamTable", "DRIVE_PARAM_TABLE", 30, 16, true},
        {"LOGICAL_DRIVE_CONFIG", "dwOstraScratchPadBackupTimestamp", "DWORD", 89, 4, false},
        {"LOGICAL_DRIVE_CONFIG", "wLUCacheOtherUnitNumber", "WORD", 271, 2, false},
        {"LOGICAL_DRIVE_CONFIG", "dwCacheLineSizeBlocks", "DWORD", 275, 4, false},
        {"IDENTIFY_LOGICAL_DRIVE", "logicalDriveParamTable", "DRIVE_PARAM_TABLE", 6, 16, true},
        {"IDENTIFY_LOGICAL_DRIVE", "reserved3", "RESERVED", 23, 1, false},
        {"IDENTIFY_LOGICAL_DRIVE", "sVolumeLabel", "char []", 30, 64, false},
        {"LOGICAL_DRIVE_STATUS", "dwDriveFailureMap", "DWORD", 1, 4, false},
        {"LOGICAL_DRIVE_STATUS", "reserved99", "BYTE []", 7, 126, false},
        {"LOGICAL_DRIVE_STATUS", "wRemapCount", "WORD []", 426, 64, false},
        {"LOGICAL_DRIVE_STATUS", "pwBigRemapCount", "WORD []", 555, 256, false},
        {"LOGICAL_DRIVE_STATUS", "qwBigBlocksLeftToRecover", "QWORD", 988, 8, false},
        {"LOGICAL_DRIVE_STATUS", "dwTotalStructureLength", "DWORD", 1020, 4, false},
        {"LOGICAL_DRIVE_STATUS", "wOffsetToExtendedRedundantPathFailureMap", "WORD", 1024, 2,
         false},
        {"PHYSICAL_DRIVE_STATUS", "sPhysicalPort", "char []", 112, 2, false},
        {"PHYSICAL_DRIVE_STATUS", "qwBIGTotalBlockCount", "QWORD", 122, 8, false},
        {"PHYSICAL_DRIVE_STATUS", "wPHYToAttachedDeviceIndex", "WORD []", 708, 512, false},
        {"PHYSICAL_DRIVE_STATUS", "bMultiPathPort", "[unknown]", 1739, 16, false},
        {"PHYSICAL_DRIVE_STATUS", "bLongConnectorName", "[unknown]", 1951, 64, false},
        {"PHYSICAL_DRIVE_STATUS", "dwDriveFeatureFlags", "DWORD", 2554, 4, false},
        {"PHYSICAL_DRIVE_STATUS", "reserved", "RESERVED []", 2609, 463, false},
        {"SUBSYSTEM_PARAMETERS", "bNodeName", "char []", 420, 8, false},
        {"SUBSYSTEM_PARAMETERS", "internalPortInfo", "PHYSICAL_PORT_INFO []", 496, 96, true},
        {"SUBSYSTEM_PARAMETERS", "dwTotalStructureLength", "DWORD", 704, 4, false},
        {"SUBSYSTEM_PARAMETERS", "additionalExternalPortInfo", "ADDITIONAL_PHYSICAL_PORT_INFO []",
         964, 256, true},
        {"SUBSYSTEM_PARAMETERS", "sHBAModeOptionROMRev", "BYTE []", 1240, 16, false},
        {"SUBSYSTEM_PARAMETERS", "managedCableInfo", "MANAGED_CABLE_INFO []", 1260, 320, true},
        {"SUBSYSTEM_PARAMETERS", "longConnectorNameExternal", "LONG_CONNECTOR_NAME []", 1648, 64,
         true},
        {"SENSE_BUS_PARAMETERS", "boxInquiryData", "BOX_INQUIRY_DATA", 0, 36, true},
        {"SENSE_BUS_PARAMETERS", "dwInstalledDriveMap", "DWORD", 37, 4, false},
        {"SENSE_BUS_PARAMETERS", "alarmData", "ALARM_STRUCTURE", 107, 21, true},
        {"SENSE_BUS_PARAMETERS", "pbBigInstalledDriveMap", "BYTE []", 216, 16, false},
        {"SENSE_BUS_PARAMETERS", "reserved2", "RESERVED", 411, 1, false},
        {"SENSE_BUS_PARAMETERS", "dwTotalStructureLength", "DWORD", 412, 4, false},
        {"SENSE_BUS_PARAMETERS", "bMultiPathPort", "[unknown]", 426, 16, false},
        {"SENSE_BUS_PARAMETERS", "pbExpanderErrorInfo", "QWORD []", 1062, 128, false},
        {"SENSE_BUS_PARAMETERS", "prundelBackplaneInfo", "PRUNDEL_BACKPLANE_INFO", 1190, 20, true},
        {"SENSE_BUS_PARAMETERS", "ubmBackplaneInfo", "UBM_BACKPLANE_INFO", 1276, 72, true},
        {"ALARM_STRUCTURE", "wSpecificAlarmCounts", "WORD []", 5, 16, false},
        {"UBM_BACKPLANE_INFO", "sPartNumber", "BYTE []", 8, 32, false},
        {"EXTERNAL_BOX_PARAMETERS", "boxInquiryData", "BOX_INQUIRY_DATA", 44, 36, true},
        {"SENSE_EXPANSION_ABILITY", "wOffsetToExtendedTransformationCapabilityStatus", "WORD", 40,
         2, false},
        {"SENSE_EXPANSION_ABILITY", "dwTotalStructureLength", "DWORD", 44, 4, false},
        {"SCSI_STANDARD_INQUIRY_DATA", "deviceInfo", "[unknown]", 0, 8, false},
        {"SCSI_DEVICE_INFORMATION", "sSerialNumber", "char []", 4, 64, false},
        {"PASS_THROUGH_SPECIAL_INQUIRY", "standardInquiryResponse", "SCSI_STANDARD_INQUIRY_DATA",
         14, 256, true},
        {"PASS_THROUGH_SPECIAL_INQUIRY", "deviceInformationResponse", "SCSI_DEVICE_INFORMATION",
         280, 256, true},
        {"PASS_THROUGH_SPECIAL_INQUIRY", "vendorInquiryResponse", "SCSI_VENDOR_INQUIRY_DATA", 546,
         256, true},
        {"NOTIFY_ON_EVENT", "sMessage", "char []", 74, 80, false},
        {"NOTIFY_ON_EVENT", "dwSSPFlags", "DWORD", 184, 4, false},
    };
    // Compares the registry's answer with the row, one member at a time, so a changed type, offset
    // or size is reported for that member.
    for (const StructureTest::MemberInfoRow &row : rows)
        StructureTest::expectMemberInfo(row);

    // Names are the tables' own, spelling included: a near name is no member.
    const struct {
        const char *structure;
        const char *member;
    } absent[] = {
        {"SENSE_MNP_THRESHOLDS", "wDRQTimeOuts"},
        {"SENSE_MNP_THRESHOLDS", "dwPredictiveFailureErrors"},
        {"MNP_PARAMETER_CONTROL", "wOtherTimeOuts"},
        {"LOGICAL_DRIVE_CONFIG", "reserved4"},
        {"PHYSICAL_DRIVE_STATUS", "qwBigTotalBlockCount"},
    };
    for (const auto &row : absent)
        StructureTest::expectNoMember(row.structure, row.member);

    // Array members show one value per element.
    std::vector<unsigned char> status(3584, 0);
    // wRemapCount starts at byte 426. Its first element holds 0x34 and then 0x12, and since the
    // low byte comes first it must be shown as 0x1234.
    status[426] = 0x34;
    status[427] = 0x12;
    StructureProxy logical("LOGICAL_DRIVE_STATUS", status.data());
    const std::string remap = logical.getMemberValue("wRemapCount");
    // A find result of 0 means that the text begins with these two values. The second is zero
    // because the buffer was cleared, which also shows that the elements are taken two bytes
    // apart.
    EXPECT_EQ(0u, remap.find("0x1234 0x0000 "));
    // Values are separated by single spaces with none at the end, so there is one more value than
    // there are spaces: 64 bytes of two-byte elements make 32 values.
    EXPECT_EQ(32u, 1 + std::count(remap.begin(), remap.end(), ' '));
    const std::string bigRemap = logical.getMemberValue("pwBigRemapCount");
    // The array at 555 is 256 bytes long and gives 128 values, although its offset is odd.
    EXPECT_EQ(128u, 1 + std::count(bigRemap.begin(), bigRemap.end(), ' '));
}

// A page structure laid over its place in a feature-page reply: pages
// (1, 1) with one body byte and (2, 1) with eight, back to back.
TEST(ControllerCatalogue, PageStructureOverItsPlaceInTheReply) {
    registerCatalogue();
    unsigned char reply[512] = {};
    // Bytes 0 to 3 are the starting header, with the total length 21 in bytes 2 and 3. The first
    // page takes bytes 4 to 8: a header with page 1, sub-page 1 and body length 1, then the body
    // byte 0x5A. The second page takes bytes 9 to 20: a header with 2, 1 and length 8, then eight
    // body bytes. Together that is 4 + 5 + 12 = 21, the whole array.
    const unsigned char head[] = {0, 0, 21,   0,    1,    1, 1,    0,    0x5A, 2,   1,
                                  8, 0, 0x81, 0x82, 0x83, 0, 0x04, 0x03, 0x02, 0x01};
    std::copy(head, head + sizeof(head), reply);
    EXPECT_EQ(
        "0x0015",
        StructureProxy("SENSE_FEATURE_STARTING_HEADER", reply).getMemberValue("wTotalLength"));
    // The structure is laid over the middle of the reply, and the third argument gives the 503
    // bytes that are left from there. The start is at an odd position, so members must be readable
    // without alignment.
    StructureProxy raid("SENSE_FEATURE_PAGE_2_RAID_SUB_PAGE_1", reply + 9, sizeof(reply) - 9);
    // The member is at offset 8 of its structure and so at byte 17 of the reply. Its bytes 0x04,
    // 0x03, 0x02, 0x01 are shown with the last one first.
    EXPECT_EQ("0x01020304", raid.getMemberValue("dwRAIDLevelSupportBitmap"));
    // Offset 6 within the page is byte 15 of the reply. Byte 16 after it falls on the one-byte gap
    // that CATALOGUE_HOLES lists at offset 7.
    EXPECT_EQ("0x83", raid.getMemberValue("bFlagsForSpares"));
    // The first page starts right after the four-byte starting header, and its body after four
    // more bytes, at byte 8.
    EXPECT_EQ("0x5A", StructureProxy("SENSE_FEATURE_PAGE_1_CACHE_SUB_PAGE_1", reply + 4)
                          .getMemberValue("bFlags"));
}

// The byte-order converters of the command layer describe some of the same
// structures: every member they convert lies, whole and at its element
// width, inside one registered number member (looked for inside nested
// structures), so the two descriptions agree wherever a layout is registered.
TEST(ControllerCatalogue, ByteOrderLayoutsAgreeWithTheRegistry) {
    registerCatalogue();
    int compared = 0;
    for (const ByteOrderLayout *layout : allByteOrderLayouts()) {
        const uint64_t index = indexOf(layout->name);
        // An unknown name gives the largest number from indexOf, so the test has to stop before
        // that is used as an index.
        ASSERT_LT(index, structureInstanceCount) << layout->name << " is not registered";
        EXPECT_EQ(structureInstances[index].size, layout->size) << layout->name;
        // Without member records there is nothing to compare beyond the size checked above.
        if (recordsOf(index).empty())
            continue;
        for (size_t m = 0; m < layout->memberCount; ++m) {
            const ByteOrderMember &converted = layout->members[m];
            // A converter member can stand for a row of equal elements, stride bytes apart, and
            // each element is looked up separately. A row with a stride larger than its width
            // picks one field out of successive records.
            for (uint64_t element = 0; element < converted.count; ++element) {
                uint64_t at = converted.offset + element * converted.stride;
                SCOPED_TRACE(std::string(layout->name) + " byte " + std::to_string(at));
                uint64_t structure = index;
                const MemberInstance *leaf = nullptr;
                // Goes one level deeper for each nested structure until it reaches a member whose
                // type is no structure. The limit allows the outer structure and three levels
                // inside it, and it keeps a type that led back to itself from looping without end.
                for (int depth = 0; depth < 4 && leaf == nullptr; ++depth) {
                    // The whole element has to lie inside one member, not just its first byte. The
                    // layout test shows that members do not overlap, so at most one of them can
                    // match and the order of the search does not matter.
                    const MemberInstance *covering = nullptr;
                    for (const MemberInstance *member : recordsOf(structure))
                        if (member->offset <= at &&
                            at + converted.width <= member->offset + member->size)
                            covering = member;
                    // The position falls into a gap or straddles two members; there is nothing to
                    // descend into, so the test stops.
                    ASSERT_NE(nullptr, covering) << "no member holds it";
                    // The array mark is removed first, so an array of structures leads to the same
                    // entry as a single one. A plain type such as DWORD is not found, and its
                    // member is then the leaf.
                    const uint64_t nested = indexOf(structureElementType(covering->type));
                    if (nested >= structureInstanceCount) {
                        leaf = covering;
                        break;
                    }
                    // The next line divides by this size to find the place inside one element.
                    ASSERT_GT(structureInstances[nested].size, 0u);
                    // Turns the position into one relative to a single element of the nested
                    // array. In the parallel error log, byte 40 lies in the entries that start at
                    // 8: 40 - 8 = 32, and 32 modulo the entry size 20 is 12, which is where
                    // dwReferenceTime starts in an entry.
                    at = (at - covering->offset) % structureInstances[nested].size;
                    structure = nested;
                }
                // Still null if four levels were passed without reaching a plain member.
                ASSERT_NE(nullptr, leaf);
                // A converter that swaps four bytes where the registry has two WORD elements fails
                // here, as does one laid over text or reserved bytes, for which numberWidth gives
                // 0.
                EXPECT_EQ(converted.width, numberWidth(leaf->type)) << leaf->name;
                // The element must begin at an element border of the member. For the WORD array at
                // 426, position 428 is fine, but 427 would join the halves of two neighbouring
                // elements.
                EXPECT_EQ(0u, (at - leaf->offset) % converted.width) << leaf->name;
                ++compared;
            }
        }
    }
    // Counts elements, not converter members, after they have been compared. The lower bound keeps
    // the test from passing when layouts are skipped or the list of converters comes out short.
    EXPECT_GE(compared, 405) << "the identify, drive, logical-drive, cache, bus and monitoring "
                                "converters at least";
}

// The members of the payload, surface and erase, deferred-update, parameter,
// encryption, power, NVRAM, performance, activation and backplane layouts
// that readers find by name, hard-code the offsets of, or that break the
// rule of their prefix.
TEST(ControllerCatalogue, ReportsTheMembersOfTheRequestAndRecordLayouts) {
    registerCatalogue();
    // The sizes tie the nested layouts together: the three parts of MIREL_DDFF_FIXED take 48 + 44
    // + 112 = 204 bytes, its whole size, and the 24360 bytes of volume profiles are 14 records of
    // 1740. Prefixes are no guide to the type here: wOffsetToLogicalDriveEraseState is a DWORD,
    // and bFailureReason is eight bytes in OFA_RESPONSE_DATA but one byte in OFA_ABORT_DATA.
    const StructureTest::MemberInfoRow rows[] = {
        {"NO_PAYLOAD", "EMPTY", "BYTE []", 0, 512, false},
        {"CHAR_PAYLOAD", "sDatax", "char []", 0, 512, false},
        {"CLP_PASS_THROUGH_BUFFER", "bResponse", "BYTE []", 256, 4096, false},
        {"READ_WRITE_BUFFER_4K", "ARRAY", "BYTE []", 0, 4096, false},
        {"MESSAGE", "pMessage", "BYTE []", 0, 256, false},
        {"ERASE_STATE", "wOffsetToLogicalDriveEraseState", "DWORD", 4, 4, false},
        {"ERASE_STATE", "dwTotalStructureLength", "DWORD", 12, 4, false},
        {"MIRROR_DRIVE_PAIR_INFO", "wOffsetToExtendedPairedDrive", "WORD", 512, 2, false},
        {"MIRROR_DRIVE_PAIR_INFO", "dwTotalStructureLength", "DWORD", 516, 4, false},
        {"SURFACE_STATUS", "wSurfaceDelay", "WORD", 100, 2, false},
        {"SURFACE_STATUS", "reserved2", "RESERVED", 1393, 1, false},
        {"SURFACE_STATUS", "dwTotalStructureLength", "DWORD", 1422, 4, false},
        {"SURFACE_STATUS", "dwFixedStructureLength", "DWORD", 1430, 4, false},
        {"SURFACE_STATUS", "bMaxParallelScanLimit", "BYTE", 1446, 1, false},
        {"SURFACE_STATUS", "bCurrentParallelScanLimit", "BYTE", 1447, 1, false},
        {"SURFACE_STATUS", "reserved1", "RESERVED []", 1448, 5720, false},
        {"SURFACE_DELAY", "bParallelScanCount", "BYTE", 2, 1, false},
        {"DDFF_STATUS", "reserved", "RESERVED", 39, 1, false},
        {"DDFF_CTRL_INST", "dwReserved004", "DWORD", 4, 4, false},
        {"DDFF_CTRL_INST", "bReserved020", "BYTE []", 20, 3, false},
        {"DDFF_SCSI_INST", "bCDB", "BYTE []", 24, 16, false},
        {"MIREL_DDFF_FIXED", "DDFFHeader", "DDFF_HEADER", 0, 48, true},
        {"MIREL_DDFF_FIXED", "DDFFStatus", "DDFF_STATUS", 48, 44, true},
        {"MIREL_DDFF_FIXED", "DDFFRequest", "DDFF_REQUEST", 92, 112, true},
        {"SENSE_DEFERRED_UPDATE_STATUS", "DDFFStatus", "DDFF_STATUS", 0, 44, true},
        {"SENSE_DEFERRED_UPDATE_STATUS", "DDFFREquest", "DDFF_REQUEST", 44, 112, true},
        {"INJECT_FAULT", "dwSenseDataInfo", "DWORD", 44, 4, false},
        {"MARK_BAD_SECTOR", "dwTargetBlock", "DWORD", 4, 4, false},
        {"REDUNDANT_CONTROLLER_PARAMETERS", "dwPreferedLunOwnership", "DWORD", 128, 4, false},
        {"REDUNDANT_CONTROLLER_PARAMETERS", "dwTotalStructureLength", "DWORD", 140, 4, false},
        {"REDUNDANT_CONTROLLER_PARAMETERS", "wMaximumLogicalDevicesSupported", "WORD", 144, 2,
         false},
        {"REDUNDANT_CONTROLLER_PARAMETERS", "dwFixedStructureLength", "DWORD", 146, 4, false},
        {"REDUNDANT_CONTROLLER_PARAMETERS", "reserved1", "RESERVED []", 150, 362, false},
        {"LABEL_LOGICAL_DRIVE", "pbLogicalDriveLabel", "BYTE []", 4, 64, false},
        {"ENCRYPTION_PASSWORD_RECOVERY", "bQuestion", "BYTE []", 0, 256, false},
        {"ENCRYPTION_UNLOCK_VOLUMES", "bBootPassword", "BYTE []", 1, 3968, false},
        {"ENCRYPTION_UNLOCK_VOLUMES", "reserved1", "BYTE []", 3969, 127, false},
        {"ENCRYPTION_RESCAN_KEYS", "reserved1", "BYTE []", 0, 512, false},
        {"ENCRYPTION_PASSWORD_STATUS", "dwNumberOfRoles", "DWORD", 0, 4, false},
        {"ENCRYPTION_KEY_MANAGER_STATUS", "bRetreivalStatus", "BYTE", 0, 1, false},
        {"ENCRYPTION_ROLE_ATTRIBUTES", "dwNumberOfROles", "DWORD", 0, 4, false},
        {"ENCRYPTION_ROLE_ATTRIBUTES", "bRoleType9", "BYTE []", 185, 15, false},
        {"ENCRYPTION_ROLE_ATTRIBUTES", "dwSupportedDetailField9", "DWORD", 200, 4, false},
        {"ENCRYPTION_ROLE_ATTRIBUTES", "reserved1", "BYTE []", 204, 308, false},
        {"ENCRYPTION_AVAILABLE_FEATURES", "dwFeatures", "DWORD", 4, 4, false},
        {"TOTAL_BOARD_POWER", "dwTotalBoardPower", "DWORD", 0, 4, false},
        {"GET_POWER_MODE", "bSelectedSurvivalMode", "BYTE", 16, 1, false},
        {"GET_DEFAULT_POWER_MODE", "bDefaultPowerMode", "BYTE", 0, 1, false},
        {"MAINTENANCE_OPERATION", "pbMaintenanceFlags", "BYTE []", 8, 256, false},
        {"MAINTENANCE_OPERATION", "wOffsetToExtendedMaintenanceFlags", "WORD", 264, 2, false},
        {"MAINTENANCE_OPERATION", "dwTotalStructureLength", "DWORD", 268, 4, false},
        {"FAIL_PHYSICAL_DRIVE_OPERATION", "wPhysicalDrive", "WORD", 0, 2, false},
        {"LOCAL_NVRAM_ERROR", "wTrapAddressLow", "WORD", 10, 2, false},
        {"FARNOSK_LOCAL_NVRAM", "bReserved2", "RESERVED", 0, 1, false},
        {"FARNOSK_LOCAL_NVRAM", "dwBoardID", "DWORD", 2, 4, false},
        {"FARNOSK_LOCAL_NVRAM", "ErrorLog", "LOCAL_NVRAM_ERROR []", 138, 192, true},
        {"FARNOSK_LOCAL_NVRAM", "dwConfigurationSignature2", "DWORD []", 460, 128, false},
        {"FARNOSK_LOCAL_NVRAM", "reserved1", "RESERVED []", 844, 178, false},
        {"FARNOSK_LOCAL_NVRAM", "wChecksum", "WORD", 1022, 2, false},
        {"GRELLOW_LOCAL_NVRAM", "dwConfigurationSignature1", "DWORD []", 10, 128, false},
        {"GRELLOW_LOCAL_NVRAM", "wChecksum1", "WORD", 1022, 2, false},
        {"GRELLOW_LOCAL_NVRAM", "reserved1", "RESERVED []", 1024, 7166, false},
        {"GRELLOW_LOCAL_NVRAM", "wChecksum2", "WORD", 8190, 2, false},
        {"JOSKAR_LOCAL_NVRAM", "bRawNVRAM", "BYTE []", 0, 4096, false},
        {"VOLUME_PROFILE_DATA", "qwPostedWriteByPass", "QWORD []", 1156, 192, false},
        {"VOLUME_PROFILE_DATA_TOTAL", "volumeProfileData", "VOLUME_PROFILE_DATA []", 0, 24360,
         true},
        {"VOLUME_PROFILE_DATA_TOTAL", "dwStartTime", "DWORD", 24364, 4, false},
        {"PMS_RECORD", "dwStructureVersion", "DWORD", 4, 4, false},
        {"PMS_RECORD", "dwTotalStructureLength", "DWORD", 72, 4, false},
        {"PMS_RECORD", "dwOffsetToPhysicalData", "DWORD", 84, 4, false},
        {"PMS_RECORD", "reserved1", "RESERVED []", 104, 5360, false},
        {"PMS_VOLUME_DATA", "dwWriteRequestCountsByLBAZone", "DWORD []", 256, 64, false},
        {"PMS_PHYSICAL_DATA", "dwPhysicalFlags", "DWORD", 24, 4, false},
        {"EXTENDED_DRIVE_DATA", "pPartNumber", "BYTE []", 13, 13, false},
        {"PERFORM_DEVICE_MANAGEMENT_BUFFER", "dwDeviceSpecifier", "DWORD", 4, 4, false},
        {"OFA_RESPONSE_DATA", "bFailureReason", "BYTE []", 1, 8, false},
        {"OFA_ABORT_DATA", "bFailureReason", "BYTE", 1, 1, false},
        {"OFA_INITIATE_STATUS_DATA", "wDelayTimeRemaining", "WORD", 4, 2, false},
        {"OFA_INITIATE_DATA", "bReserved", "BYTE []", 2, 14, false},
        {"CONNECTOR_STRUCTURE", "bReserved2", "BYTE", 5, 1, false},
        {"BP_DISCOVERY_PROTOCOL_DATA", "sConnectorStructure", "CONNECTOR_STRUCTURE []", 2, 96,
         true},
    };
    for (const StructureTest::MemberInfoRow &row : rows)
        StructureTest::expectMemberInfo(row);

    // Odd spellings are the only ones: the look-alikes find nothing.
    const struct {
        const char *structure;
        const char *member;
    } absent[] = {
        {"SENSE_DEFERRED_UPDATE_STATUS", "DDFFRequest"},
        {"MIREL_DDFF_FIXED", "DDFFREquest"},
        {"ENCRYPTION_ROLE_ATTRIBUTES", "dwNumberOfRoles"},
        {"ENCRYPTION_PASSWORD_STATUS", "dwNumberOfROles"},
        {"ENCRYPTION_KEY_MANAGER_STATUS", "bRetrievalStatus"},
        {"REDUNDANT_CONTROLLER_PARAMETERS", "dwPreferredLunOwnership"},
        {"FARNOSK_LOCAL_NVRAM", "dwConfigurationSignature1"},
        {"GRELLOW_LOCAL_NVRAM", "dwConfigurationSignature"},
        {"GRELLOW_LOCAL_NVRAM", "wChecksum"},
        {"CHAR_PAYLOAD", "sData"},
    };
    for (const auto &row : absent)
        StructureTest::expectNoMember(row.structure, row.member);

    // The password structures are told apart by their whole names: each is
    // found with its own members, and no shorter or longer name matches one.
    const struct {
        const char *structure;
        size_t members;
        const char *first;
    } family[] = {
        {"ENCRYPTION_PASSWORD", 5, "dwMyRole"},
        {"ENCRYPTION_PASSWORD_RECOVERY", 2, "bQuestion"},
        {"ENCRYPTION_PASSWORD_RECOVERY_PARAMS", 5, "bPassword"},
        {"ENCRYPTION_PASSWORD_RECOVERY_PARAMS_CHECK", 3, "bAnswer"},
        {"ENCRYPTION_PASSWORD_STATUS", 6, "dwNumberOfRoles"},
    };
    for (const auto &row : family) {
        SCOPED_TRACE(row.structure);
        // Listing member names needs no reply data, so a null pointer is enough. The names are
        // copied into a vector of strings, which gives the size and the first and last element to
        // check.
        const Common::list<const char *> registered =
            StructureProxy(row.structure, nullptr).members();
        std::vector<std::string> members;
        for (const char *member : registered)
            members.push_back(member);
        // Has to hold before the first and last elements are read, since an empty vector has
        // neither.
        ASSERT_EQ(row.members, members.size());
        // The vector holds strings, so this compares the text and not the address of the C string
        // in the row.
        EXPECT_EQ(row.first, members.front());
        EXPECT_EQ("reserved1", members.back());
    }
    // The names are too short, too long by one character, or differ in case, and none of them may
    // be taken for a registered structure.
    for (const char *name :
         {"ENCRYPTION_PASS", "ENCRYPTION_PASSWOR", "ENCRYPTION_PASSWORD_", "ENCRYPTION_PASSWORDS",
          "ENCRYPTION_PASSWORD_RECOVERY_PARAMS_CHECKS", "encryption_password"})
        EXPECT_FALSE(isRegisteredStructure(name)) << name;

    // Encryption and activation fillers are bytes: their values are shown,
    // where a reserved member shows none.
    std::vector<unsigned char> reply(512, 0);
    // The last byte of a 512-byte structure, and so the last byte of a filler that runs to the end
    // of it.
    reply[511] = 0xA5;
    // This structure is a single 512-byte filler starting at 0, so its text must begin with the
    // zero bytes of the buffer.
    EXPECT_EQ(0u, StructureProxy("ENCRYPTION_RESCAN_KEYS", reply.data())
                      .getMemberValue("reserved1")
                      .find("0x00 0x00 "));
    const std::string filler =
        StructureProxy("ENCRYPTION_SET_MODE", reply.data()).getMemberValue("reserved1");
    // 488 values are the 488 bytes from offset 24 to 511, one value for each byte.
    EXPECT_EQ(488u, 1 + std::count(filler.begin(), filler.end(), ' '));
    // One byte is shown in four characters, so the last four are the value of byte 511, the one
    // set above.
    EXPECT_EQ("0xA5", filler.substr(filler.size() - 4));
    // The buffer holds a byte that is not zero, yet the text is empty: a reserved member is found
    // but its bytes are not shown. A filler that changed between the two types would change what
    // readers see.
    EXPECT_EQ("", StructureProxy("SURFACE_DELAY", reply.data()).getMemberValue("reserved"));
}
