#include "reportpresentation.h"

#include "testutil/freshprocess.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

namespace PLN = OSTRAPLN_PRIVATE;
using PLN::CKVRPresenter;

// The entries of the value table whose key starts with the name.
unsigned long presenterRowsUnder(const std::string &name) {
    unsigned long count = 0;
    for (Common::map<std::string, std::string>::iterator it =
             CKVRPresenter::sm_displayValues.begin();
         it != CKVRPresenter::sm_displayValues.end(); ++it)
        if (it->first.compare(0, name.size(), name) == 0)
            ++count;
    return count;
}

} // namespace

// Both tables stay empty until the first lookup of either kind, which fills
// both; later lookups and a second fill add nothing.
TEST(DisplayTables, FilledOnTheFirstLookupOnly) {
    const std::vector<std::pair<std::string, std::function<void()>>> firstLookups = {
        {"getDisplayName", [] { CKVRPresenter::getDisplayName("ATTR_NAME_STATUS"); }},
        {"getDisplayValue", [] { CKVRPresenter::getDisplayValue("ATTR_NAME_TYPE", "x", ""); }},
    };
    for (const auto &lookup : firstLookups) {
        SCOPED_TRACE(lookup.first);
        TestUtil::inFreshProcess([&lookup] {
            EXPECT_EQ(0u, CKVRPresenter::sm_displayNames.size());
            EXPECT_EQ(0u, CKVRPresenter::sm_displayValues.size());
            lookup.second();
            EXPECT_EQ(19u, CKVRPresenter::sm_displayNames.size());
            EXPECT_EQ(241u, CKVRPresenter::sm_displayValues.size());
            CKVRPresenter::getDisplayName("ATTR_NAME_NOTHING");
            CKVRPresenter::getDisplayValue("ATTR_NAME_NOTHING", "ATTR_VALUE_NOTHING", "");
            CKVRPresenter::initDisplayTables();
            EXPECT_EQ(19u, CKVRPresenter::sm_displayNames.size());
            EXPECT_EQ(241u, CKVRPresenter::sm_displayValues.size());
        });
    }
}

// Every row of the value table is found by its lookup, and a row added to
// the table by hand after the fill is found too.
TEST(DisplayTables, EveryValueRowAndARowAddedByHandAreFound) {
    TestUtil::inFreshProcess([] {
        CKVRPresenter::initDisplayTables();
        for (Common::map<std::string, std::string>::iterator it =
                 CKVRPresenter::sm_displayValues.begin();
             it != CKVRPresenter::sm_displayValues.end(); ++it)
            EXPECT_EQ(it->second, CKVRPresenter::getDisplayValue(it->first, "", "")) << it->first;
        // A row of the fill changed by hand (the table keeps its size) gives
        // its new text.
        CKVRPresenter::sm_displayValues["ATTR_NAME_STATUSATTR_VALUE_STATUS_CRITICAL"] = "Grave";
        EXPECT_EQ("Grave", CKVRPresenter::getDisplayValue("ATTR_NAME_STATUS",
                                                          "ATTR_VALUE_STATUS_CRITICAL", ""));
        CKVRPresenter::sm_displayValues["ATTR_NAME_XATTR_VALUE_Y"] = "By hand";
        EXPECT_EQ("By hand", CKVRPresenter::getDisplayValue("ATTR_NAME_X", "ATTR_VALUE_Y", ""));
        // Longer than every row of the fill.
        const std::string longValue(600, 'v');
        CKVRPresenter::sm_displayValues["ATTR_NAME_X" + longValue] = "Long by hand";
        EXPECT_EQ("Long by hand", CKVRPresenter::getDisplayValue("ATTR_NAME_X", longValue, ""));
        // A row taken out by hand is no longer found.
        CKVRPresenter::sm_displayValues.erase("ATTR_NAME_STATUSATTR_VALUE_STATUS_WARNING");
        EXPECT_EQ(
            "ATTR_VALUE_STATUS_WARNING",
            CKVRPresenter::getDisplayValue("ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_WARNING", ""));
    });
}

// A row is found by the name and value texts joined, wherever the two are
// split; a text that ends like no row of its length is told apart without a
// lookup and still gets its derived text.
TEST(DisplayTables, ValueRowsAreFoundByTheJoinedTexts) {
    TestUtil::inFreshProcess([] {
        const struct {
            const char *name;
            const char *value;
            const char *shown;
        } cases[] = {
            {"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_CRITICAL", "Critical"},
            {"ATTR_NAME_STATUSATTR_VALUE", "_STATUS_CRITICAL", "Critical"},
            {"", "ATTR_NAME_STATUSATTR_VALUE_STATUS_CRITICAL", "Critical"},
            {"ATTR_NAME_STATUSATTR_VALUE_STATUS_CRITICAL", "", "Critical"},
            {"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_CRITICAx", "ATTR_VALUE_STATUS_CRITICAx"},
            {"ATTR_NAME_STATUS", "0x0A", "0x0a"},
            {"", "", ""},
        };
        for (const auto &row : cases)
            EXPECT_EQ(row.shown, CKVRPresenter::getDisplayValue(row.name, row.value, ""))
                << row.name << "|" << row.value;
    });
}

// The same name object asked again gives the answer for what it holds now,
// also after the table is changed by hand.
TEST(DisplayTables, PropertyKeysFollowTheNameAndTheTable) {
    TestUtil::inFreshProcess([] {
        std::string name = "ATTR_NAME_VALUE";
        EXPECT_EQ("value", CKVRPresenter::getDisplayName(name));
        EXPECT_EQ("value", CKVRPresenter::getDisplayName(name));
        name = "ATTR_NAME_SIZE";
        EXPECT_EQ("size", CKVRPresenter::getDisplayName(name));
        CKVRPresenter::sm_displayNames["ATTR_NAME_SIZE"] = "bytes";
        EXPECT_EQ("bytes", CKVRPresenter::getDisplayName(name));
        CKVRPresenter::initDisplayTables();
        EXPECT_EQ("size", CKVRPresenter::getDisplayName(name));
    });
}

// A key's interned property name is the same text as getDisplayName's, the
// one copy of it, and follows the table when it is changed by hand and filled
// again.
TEST(DisplayTables, InternedPropertyKeysFollowTheTable) {
    TestUtil::inFreshProcess([] {
        const Core::AttributeKey size("ATTR_NAME_SIZE");
        const Core::AttributeKey unknown("ATTR_NAME_UNSHOWN");
        for (int twice = 0; twice < 2; ++twice) {
            EXPECT_EQ("size", CKVRPresenter::getDisplayPropertyName(size).text());
            EXPECT_EQ(&PLN::internedPropertyName("size"),
                      &CKVRPresenter::getDisplayPropertyName(size).text());
            EXPECT_EQ(&PLN::internedPropertyName("ATTR_NAME_UNSHOWN"),
                      &CKVRPresenter::getDisplayPropertyName(unknown).text());
        }
        CKVRPresenter::sm_displayNames["ATTR_NAME_SIZE"] = "bytes";
        EXPECT_EQ("bytes", CKVRPresenter::getDisplayPropertyName(size).text());
        CKVRPresenter::initDisplayTables();
        EXPECT_EQ("size", CKVRPresenter::getDisplayPropertyName(size).text());
        CKVRPresenter::sm_displayNames["ATTR_NAME_UNSHOWN"] = "shown";
        CKVRPresenter::initDisplayTables();
        EXPECT_EQ("shown", CKVRPresenter::getDisplayPropertyName(unknown).text());
    });
}

// A property key added or changed by hand after the fill is what the lookup
// gives from then on.
TEST(DisplayTables, PropertyKeysChangedByHandAreFound) {
    TestUtil::inFreshProcess([] {
        EXPECT_EQ("value", CKVRPresenter::getDisplayName("ATTR_NAME_VALUE"));
        EXPECT_EQ("ATTR_NAME_X", CKVRPresenter::getDisplayName("ATTR_NAME_X"));
        CKVRPresenter::sm_displayNames["ATTR_NAME_X"] = "x";
        CKVRPresenter::sm_displayNames["ATTR_NAME_VALUE"] = "shownValue";
        EXPECT_EQ("x", CKVRPresenter::getDisplayName("ATTR_NAME_X"));
        EXPECT_EQ("shownValue", CKVRPresenter::getDisplayName("ATTR_NAME_VALUE"));
        CKVRPresenter::sm_displayNames.erase("ATTR_NAME_SIZE");
        EXPECT_EQ("ATTR_NAME_SIZE", CKVRPresenter::getDisplayName("ATTR_NAME_SIZE"));
    });
}

// Every property key, and the identifier itself for a name without a row.
TEST(DisplayTables, PropertyKeys) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ATTR_NAME_ACCESS_ID", "accessID"},
        {"ATTR_NAME_BOX", "boxNumber"},
        {"ATTR_NAME_CONTROLLER_SERIAL_NUMBER", "serialNumber"},
        {"ATTR_NAME_DEVICE_NUMBER", "deviceNumber"},
        {"ATTR_NAME_DIAGNOSTIC_DATA", "Device"},
        {"ATTR_NAME_ERROR", "MetaProperty"},
        {"ATTR_NAME_MEMBER", "MetaProperty"},
        {"ATTR_NAME_MEMBER_STRUCTURE", "MetaPropertyStructure"},
        {"ATTR_NAME_MEMBER_STRUCTURE_INSTANCE", "MetaStructure"},
        {"ATTR_NAME_NAME", "id"},
        {"ATTR_NAME_PORT", "port"},
        {"ATTR_NAME_SIZE", "size"},
        {"ATTR_NAME_STATUS", "statusLevel"},
        {"ATTR_NAME_STRUCTURE", "MetaStructure"},
        {"ATTR_NAME_SUBSYSTEM_ID", "subSystemID"},
        {"ATTR_NAME_TYPE", "type"},
        {"ATTR_NAME_VALUE", "value"},
        {"ATTR_NAME_VARIATION", "variation"},
        {"ATTR_NAME_WWN_PORT", "wwnPort"},
        {"ATTR_NAME_SERIAL_NUMBER", "ATTR_NAME_SERIAL_NUMBER"},
        {"ATTR_NAME_OFFSET", "ATTR_NAME_OFFSET"},
        {"attr_name_status", "attr_name_status"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.second, CKVRPresenter::getDisplayName(c.first)) << c.first;
}

// The rows of each name, counted, and rows of every group as written,
// misspelt identifiers included.
TEST(DisplayTables, ValueRowsByGroup) {
    CKVRPresenter::getDisplayName(std::string());
    const std::vector<std::pair<std::string, unsigned long>> counts = {
        {"ATTR_NAME_CACHE_DISABLE_CODE", 32},
        {"ATTR_NAME_CONTROLLER_FLAG", 22},
        {"ATTR_NAME_DEVICE_FLAG", 24},
        {"ATTR_NAME_SWAPPED_CABLE_FLAG", 14},
        {"ATTR_NAME_EXPAND_DISABLE_CODE", 2},
        {"ATTR_NAME_LAST_FAILURE_REASON", 5},
        {"ATTR_NAME_NVRAM_LOAD_STATUS", 1},
        {"ATTR_NAME_STAMPED", 2},
        {"ATTR_NAME_STATUS", 4},
        {"ATTR_NAME_VARIATION", 6},
        {"ATTR_NAME_ADAPTER_TYPE", 3},
        {"ATTR_NAME_TYPE", 19},
        {"ATTR_NAME_INTERFACE", 9},
        {"ATTR_NAME_META_VALUE", 12},
        {"Pending Power Mode", 4},
        {"Current Power Mode", 4},
        {"Default Power Mode", 4},
        {"Power Mode Warning Map", 9},
        {"Survival Mode Thresholds", 3},
        {"ATTR_NAME_NAME", 62},
    };
    unsigned long total = 0;
    for (const auto &c : counts) {
        EXPECT_EQ(c.second, presenterRowsUnder(c.first)) << c.first;
        total += c.second;
    }
    EXPECT_EQ(CKVRPresenter::sm_displayValues.size(), total) << "a row outside the groups";

    struct Row {
        const char *name;
        const char *value;
        const char *text;
    };
    const Row rows[] = {
        {"ATTR_NAME_CACHE_DISABLE_CODE", "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_BY_COMMAND_0XC2",
         "Temporary disable condition. Posted write operations were disabled by the "
         "Flush/Disable Posted-Write Cache command."},
        {"ATTR_NAME_CACHE_DISABLE_CODE", "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_NOT_ENOUGH_BATTERIES",
         "Permanent disable condition. Cache has been disabled because there are not enough "
         "backup power source attached to the controller to ensure write-cache will be held "
         "without power."},
        {"ATTR_NAME_CACHE_DISABLE_CODE",
         "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_CABLE_TO_BACKUP_SOURCE_ERROR",
         "Temporary disable condition: The cache has been disabled because the controller "
         "detected a cable error to the centralized backup power source."},
        {"ATTR_NAME_CONTROLLER_FLAG", "ATTR_VALUE_CONTROLLER_FLAG_CONTROLLER_LOCKUP_OCCURED",
         "A controller lockup has occurred"},
        {"ATTR_NAME_CONTROLLER_FLAG", "ATTR_VALUE_CONTROLLER_FLAG_SPLIT_MIRRORS_SUPPORTED",
         "Firmware supports basic splitting and resyncing of mirrored volumes"},
        {"ATTR_NAME_DEVICE_FLAG", "ATTR_VALUE_DEVICE_FLAG_DISK_DRIVE_PRESENT",
         "Drive Present And Operational"},
        {"ATTR_NAME_DEVICE_FLAG", "ATTR_VALUE_MISC_DRIVE_FLAGS_MASKED_SMR_DEVICE_MANAGED",
         "Device-Managed Shingled Magnetic Recording"},
        {"ATTR_NAME_SWAPPED_CABLE_FLAG",
         "ATTR_VALUE_SWAPPED_CABLE_FLAG_UNSUPPORTED_DRIVE_MOVEMENT_WHILE_EXPANDING",
         "Drive rearrangement is attempted while expand is running (an unsupported operation)"},
        {"ATTR_NAME_LAST_FAILURE_REASON", "ATTR_VALUE_LAST_FAILURE_REASON_CHIM_HUNG_BUS",
         "CHIM Bus Is Hung"},
        {"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_INFORMATIONAL", "Informational"},
        {"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_UNKNOWN_BIT_SET", "Unknown bit set"},
        {"ATTR_NAME_VARIATION", "ATTR_VALUE_VARIATION_SERIAL_SCSI_DRIVE_LOG_CACHED",
         "Cached Values"},
        {"ATTR_NAME_ADAPTER_TYPE", "ATTR_VALUE_ADAPTER_TYPE_CSMI_HBA", "Norvik SAS HBA"},
        {"ATTR_NAME_ADAPTER_TYPE", "ATTR_VALUE_ADAPTER_TYPE_GENERIC_HBA",
         "Generic or chipset Host Bus Adapter"},
        {"ATTR_NAME_TYPE", "ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ArrayController"},
        {"ATTR_NAME_TYPE", "ATTR_VALUE_TYPE_HBA", "HBA"},
        {"ATTR_NAME_TYPE", "ATTR_VALUE_TYPE_EVENT_LOG_ENTRY", "LogEntry"},
        {"ATTR_NAME_TYPE", "ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE",
         "NonZentaArrayPhysicalDrive"},
        {"ATTR_NAME_INTERFACE", "ATTR_VALUE_INTERFACE_SAS_SSD", "SAS SSD"},
        {"ATTR_NAME_META_VALUE", "ATTR_VALUE_INTERFACE_SAS_SSD", "SAS Solid State"},
        {"ATTR_NAME_META_VALUE", "ATTR_VALUE_INTERFACE_NVME_SSD_4K", "NVMe 4K Solid State"},
        {"Pending Power Mode", "ATTR_VALUE_POWER_MODE_LOW", "Min Power"},
        {"Current Power Mode", "ATTR_VALUE_POWER_MODE_LOW_AUTOMATED", "Balanced"},
        {"Default Power Mode", "ATTR_VALUE_POWER_MODE_PERFORMANT", "Max Performance"},
        {"Power Mode Warning Map", "ATTR_VALUE_POWER_MODE_WARNING_TEMPERATURE_TRUE",
         "The controller has crossed a critical temperature threshold and performance has been "
         "reduced to prevent damaging components"},
        {"Survival Mode Thresholds", "sCriticalThresholdEnabled",
         "At least one sensor has a critical survival mode threshold"},
        {"ATTR_NAME_NAME", "CONFIGURATION_DATA", "ZentaArray Configuration Metadata"},
        {"ATTR_NAME_NAME", "TUVEN_LOCAL_NVRAM", "Controller NVRAM"},
        {"ATTR_NAME_NAME", "FARNOSK_LOCAL_NVRAM", "Controller NVRAM"},
        {"ATTR_NAME_NAME", "QUIRTON_LOCAL_NVRAM", "Controller NVRAM"},
        {"ATTR_NAME_NAME", "GRELLOW_LOCAL_NVRAM", "Controller NVRAM"},
        {"ATTR_NAME_NAME", "JOSKAR_LOCAL_NVRAM", "Controller NVRAM"},
        {"ATTR_NAME_NAME", "OOB_MESSAGE_INTERFACE", "OOB Message Interface"},
        {"ATTR_NAME_NAME", "bCPURev", "CPU Revision"},
        {"ATTR_NAME_NAME", "wDaughterboardSizeInMB", "Cache Size In MiB"},
        {"ATTR_NAME_NAME", "dwPowerModeOperational", "Pending Power Mode"},
        {"ATTR_NAME_NAME", "ubmBackplaneInfo", "UBM Backplane Info"},
    };
    for (const Row &row : rows) {
        Common::map<std::string, std::string>::iterator found =
            CKVRPresenter::sm_displayValues.find(std::string(row.name) + row.value);
        ASSERT_NE(CKVRPresenter::sm_displayValues.end(), found) << row.name << " " << row.value;
        EXPECT_EQ(row.text, found->second) << row.name << " " << row.value;
    }

    // Keys are exact: no separator, the name part in its own case.
    const char *const missing[] = {"ATTR_NAME_STATUS ATTR_VALUE_STATUS_WARNING",
                                   "attr_name_statusATTR_VALUE_STATUS_WARNING",
                                   "ATTR_NAME_STATUSATTR_VALUE_STATUS_OK"};
    for (const char *key : missing)
        EXPECT_EQ(CKVRPresenter::sm_displayValues.end(), CKVRPresenter::sm_displayValues.find(key))
            << key;
}

// The severity texts exist before any lookup; two are the status rows' texts
// and no status row reads "Info".
TEST(DisplayTables, SeverityTexts) {
    TestUtil::inFreshProcess([] {
        EXPECT_EQ("Critical", PLN::SEVERITY_CRITICAL);
        EXPECT_EQ("Warning", PLN::SEVERITY_WARNING);
        EXPECT_EQ("Info", PLN::SEVERITY_INFO);
        EXPECT_EQ(0u, CKVRPresenter::sm_displayValues.size());
    });
    EXPECT_EQ(PLN::SEVERITY_CRITICAL,
              CKVRPresenter::getDisplayValue("ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_CRITICAL", ""));
    EXPECT_EQ(PLN::SEVERITY_WARNING,
              CKVRPresenter::getDisplayValue("ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_WARNING", ""));
    for (Common::map<std::string, std::string>::iterator it =
             CKVRPresenter::sm_displayValues.begin();
         it != CKVRPresenter::sm_displayValues.end(); ++it)
        if (it->first.compare(0, 16, "ATTR_NAME_STATUS") == 0) {
            EXPECT_NE(PLN::SEVERITY_INFO, it->second) << it->first;
        }
}

// Each step of the value lookup: the table's row, the structure and member
// names, the byte and word lists, and the cut before a non-ASCII byte.
TEST(DisplayValues, EveryStep) {
    const std::string nineZeroBytes = "0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00";
    const std::string eightBytes = "0xAB 0x00 0x00 0x00 0x00 0x00 0x00 0x00";
    struct Case {
        const char *label;
        std::string name;
        std::string value;
        std::string context;
        std::string expected;
    };
    const Case cases[] = {
        {"a table row", "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_WARNING", "", "Warning"},
        {"the row wins in any context", "ATTR_NAME_TYPE", "ATTR_VALUE_TYPE_HBA",
         "ATTR_NAME_STRUCTURE", "HBA"},
        {"no row", "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_OK", "", "ATTR_VALUE_STATUS_OK"},
        {"a member name", "ATTR_NAME_NAME", "dwTotalBlocks", "ATTR_NAME_MEMBER", "Total Blocks"},
        {"a member name with a row", "ATTR_NAME_NAME", "bCPURev", "ATTR_NAME_MEMBER",
         "CPU Revision"},
        {"an acronym split off", "ATTR_NAME_NAME", "bSASAddress", "", "SAS Address"},
        {"a structure name", "ATTR_NAME_NAME", "IDENTIFY_CONTROLLER", "ATTR_NAME_STRUCTURE",
         "Identify Controller"},
        {"a structure name elsewhere", "ATTR_NAME_NAME", "IDENTIFY_CONTROLLER", "ATTR_NAME_MEMBER",
         "IDENTIFY_CONTROLLER"},
        {"a one-character structure name", "ATTR_NAME_NAME", "x", "ATTR_NAME_STRUCTURE", "X"},
        {"no upper-case letter", "ATTR_NAME_NAME", "reserved", "", "Reserved"},
        {"digits only", "ATTR_NAME_NAME", "12", "", "12"},
        {"a name is never cut", "ATTR_NAME_NAME", "ab\x01_cd", "", "Ab\x01 Cd"},
        {"nine zero bytes", "ATTR_NAME_VALUE", nineZeroBytes, "", "All Zeroes (9 x [0x00])"},
        {"eight bytes (39 characters)", "ATTR_NAME_VALUE", eightBytes, "",
         "0xab 0x00 0x00 0x00 0x00 0x00 0x00 0x00"},
        {"two bytes", "ATTR_NAME_VALUE", "0xAB 0xCD", "", "0xab 0xcd"},
        {"zero words", "ATTR_NAME_VALUE", "0x0000 0x0000 0x0000 0x0000 0x0000 0x0000 0x0000", "",
         "All Zeroes (7 x [0x0000])"},
        {"equal bytes that are not zero", "ATTR_NAME_VALUE",
         "0x0A 0x0A 0x0A 0x0A 0x0A 0x0A 0x0A 0x0A 0x0A", "",
         "0x0a 0x0a 0x0a 0x0a 0x0a 0x0a 0x0a 0x0a 0x0a"},
        {"a differing last byte", "ATTR_NAME_VALUE", "0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0xF0",
         "", "0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0xf0"},
        {"a last byte cut short", "ATTR_NAME_VALUE", "0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x0",
         "", "0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x0"},
        {"no second element", "ATTR_NAME_VALUE", "0x00000000000000000000000000000000000000000000",
         "", "0x00000000000000000000000000000000000000000000"},
        {"a second 0x at the first one's digits", "ATTR_NAME_VALUE",
         "0x0xAB 0xAB 0xAB 0xAB 0xAB 0xAB 0xAB 0xAB 0xAB", "",
         "0x0xab 0xab 0xab 0xab 0xab 0xab 0xab 0xab 0xab"},
        {"elements without digits", "ATTR_NAME_VALUE",
         "0x 0x 0x 0x 0x 0x 0x 0x 0x 0x 0x 0x 0x 0x 0x", "",
         "0x 0x 0x 0x 0x 0x 0x 0x 0x 0x 0x 0x 0x 0x 0x"},
        {"a bare 0x", "ATTR_NAME_VALUE", "0x", "", "0x"},
        {"only A to Z are lowered", "ATTR_NAME_VALUE",
         "0xAB 0x\xC9\xC9 0x[Z 0x@A 0xAB 0xAB 0xAB 0xAB 0xAB", "",
         "0xab 0x\xC9\xC9 0x[z 0x@a 0xab 0xab 0xab 0xab 0xab"},
        {"a control character", "ATTR_NAME_MODEL", "DRIVE\x01MODEL", "", "DRIVE"},
        {"a control character first", "ATTR_NAME_MODEL",
         "\x7F"
         "DRIVE",
         "", ""},
        {"a byte from 128 up", "ATTR_NAME_MODEL", "caf\xC3\xA9", "", "caf"},
        {"printable text", "ATTR_NAME_MODEL", " Model ~1 ", "", " Model ~1 "},
        {"empty", "ATTR_NAME_MODEL", "", "", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.expected, CKVRPresenter::getDisplayValue(c.name, c.value, c.context))
            << c.label;
}

// The text converters of the value lookup.
TEST(DisplayValues, TextConverters) {
    const std::vector<std::pair<std::string, std::string>> camel = {
        {"TotalBlocks", "Total Blocks"},
        {"SASAddress", "SAS Address"},
        {"LUCacheVersion", "LU Cache Version"},
        {"Drive2Cage", "Drive 2 Cage"},
        {"SCSIID", "SCSIID"},
        {"aB", "a B"},
        {"A", "A"},
        {"", ""},
        {"RAID5Mode", "RAID5 Mode"},
        {"ab1cd", "ab 1 cd"},
        {"Ab_Cd", "Ab _ Cd"},
    };
    for (const auto &c : camel)
        EXPECT_EQ(c.second, PLN::splitCamelCase(c.first)) << c.first;
    // Long names, on both sides of twice their length being 256.
    std::string pairs;
    std::string spaced;
    for (int i = 0; i < 64; ++i) {
        pairs += "Ab";
        spaced += i == 0 ? "Ab" : " Ab";
    }
    EXPECT_EQ(spaced, PLN::splitCamelCase(pairs));
    EXPECT_EQ(spaced + " C", PLN::splitCamelCase(pairs + "C"));
    EXPECT_EQ(spaced + " C",
              CKVRPresenter::getDisplayValue("ATTR_NAME_NAME", "dw" + pairs + "C", ""));

    const std::vector<std::pair<std::string, std::string>> title = {
        {"ID_CONTROLLER", "Id Controller"},
        {"_OK", "Ok"},
        {"STATUS__OK", "Status Ok"},
        {"Hello World", "Hello world"},
        {"__", ""},
        {"a_b_", "A B"},
        {"", ""},
        {"\xC9T\xC9_\xE9X_[A@", "\xC9t\xC9 \xE9x [a@"},
    };
    for (const auto &c : title)
        EXPECT_EQ(c.second, PLN::identifierToTitle(c.first, " ")) << c.first;
    EXPECT_EQ("Status-Ok", PLN::identifierToTitle("STATUS_OK", "-"));

    EXPECT_EQ("ROTATIONAL_SPEED", PLN::stripAttributeNamePrefix("ATTR_NAME_ROTATIONAL_SPEED"));
    EXPECT_EQ("ATTR_NAME", PLN::stripAttributeNamePrefix("ATTR_NAME"));
    EXPECT_EQ("ATTR_VALUE_X", PLN::stripAttributeNamePrefix("ATTR_VALUE_X"));

    struct Strip {
        const char *name;
        const char *value;
        const char *expected;
    };
    const Strip strips[] = {
        {"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_OK", "_OK"},
        // The characters taken off are not compared with the name.
        {"ATTR_NAME_STATUS", "ATTR_VALUE_OTHERS_OK", "_OK"},
        {"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS", "ATTR_VALUE_STATUS"},
        {"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_", "_"},
        {"Pending Power Mode", "ATTR_VALUE_POWER_MODE_LOW", "ATTR_VALUE_POWER_MODE_LOW"},
        {"ATTR_NAME_STATUS", "OK", "OK"},
    };
    for (const Strip &s : strips)
        EXPECT_EQ(s.expected, PLN::stripValuePrefix(s.name, s.value)) << s.name << " " << s.value;

    const std::vector<std::pair<std::string, std::string>> words = {
        {"0xAA 0xBB 0xCC 0xDD", "0xCCDD 0xAABB"},
        {"0x11 0x22 0x33 0x44 0x55 0x66", "0x5566 0x3344 0x1122"},
        {"0xAB 0xCD", "0xABCD"},
        {"0xAB", "0xAB"},
        {"", ""},
    };
    for (const auto &c : words)
        EXPECT_EQ(c.second, PLN::reverseWordOrder(c.first)) << c.first;

    const std::vector<std::pair<int, bool>> bytes = {{0, true},    {31, true},   {32, false},
                                                     {126, false}, {127, true},  {128, true},
                                                     {255, true},  {'A', false}, {'\n', true}};
    for (const auto &b : bytes)
        EXPECT_EQ(b.second, PLN::isNonASCIIChar(static_cast<char>(b.first))) << b.first;
}
