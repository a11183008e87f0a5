#include "STORAGEMOD/operations/controllerinfotestsupport.h"

#include "busscans.h"
#include "interfacestoragemod.h"
#include "scsicommandhandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ControllerInfoTest {

namespace {

std::string flagOf(const char *name, bool set) { return flagValue(name, set); }

Bytes subsystemReply() {
    Bytes reply(2048, 0);
    Sim::Bmic::putText(reply, 4, "  ZSRV-0001  ", 32);
    const uint8_t port[8] = {0x50, 0x01, 0x43, 0x80, 0x5A, 0xE1, 0x00, 0x0F};
    for (size_t i = 0; i < 8; ++i)
        reply[36 + i] = port[i];
    Sim::Bmic::putText(reply, 44, "ZCTL0042 ", 32);
    Sim::Bmic::putText(reply, 76, "ZCM0042", 32);
    reply[1220] = 48;
    reply[1221] = 39;
    reply[1222] = 0;
    Sim::Bmic::putText(reply, 1224, "3.10", 16);
    Sim::Bmic::putText(reply, 1240, "3.02", 16);
    return reply;
}

} // namespace

// Every field of the subsystem description (only the host serial number is
// trimmed); an all-zero port name, zero temperatures and empty texts publish
// nothing; a serial number filling its whole field ends there.
TEST(ControllerInfoSubsystem, FieldsAndTheirAbsentForms) {
    Common::shared_ptr<Schema::ArrayController> controller = offlineController();
    Info::publishSubsystemParameters(*controller, subsystemReply());
    const struct {
        const char *name;
        const char *value;
    } expected[] = {
        {"ATTR_NAME_WWN_PORT", "500143805AE1000F"},
        {"ATTR_NAME_HOST_SERIAL_NUMBER", "ZSRV-0001"},
        {"ATTR_NAME_CONTROLLER_SERIAL_NUMBER", "ZCTL0042 "},
        {"ATTR_NAME_CACHE_SERIAL_NUMBER", "ZCM0042"},
        {"ATTR_NAME_QUORIN_HBA_FIRMWARE_REV", "3.10"},
        {"ATTR_NAME_QUORIN_HBA_MODE_OPTION_ROM_REV", "3.02"},
        {"ATTR_NAME_CONTROLLER_TEMPERATURE", "48"},
        {"ATTR_NAME_CACHE_MODULE_TEMPERATURE", "39"},
        {"ATTR_NAME_SUPERCAP_TEMPERATURE", "(absent)"},
    };
    for (const auto &row : expected)
        EXPECT_EQ(row.value, valueOf(*controller, row.name)) << row.name;

    Common::shared_ptr<Schema::ArrayController> empty = offlineController();
    Bytes zeros(2048, 0);
    Sim::Bmic::putText(zeros, 44, std::string(32, 'S'), 32);
    Info::publishSubsystemParameters(*empty, zeros);
    EXPECT_EQ(std::string(32, 'S'), valueOf(*empty, "ATTR_NAME_CONTROLLER_SERIAL_NUMBER"));
    for (const auto &row : expected) {
        if (std::string(row.name) == "ATTR_NAME_CONTROLLER_SERIAL_NUMBER")
            continue;
        EXPECT_EQ("(absent)", valueOf(*empty, row.name)) << row.name;
    }

    // A reply too short for the port name or the temperatures reads them
    // as absent.
    Common::shared_ptr<Schema::ArrayController> cut = offlineController();
    Bytes shortReply = subsystemReply();
    shortReply.resize(40);
    Info::publishSubsystemParameters(*cut, shortReply);
    EXPECT_EQ("ZSRV-0001", valueOf(*cut, "ATTR_NAME_HOST_SERIAL_NUMBER"));
    EXPECT_EQ("(absent)", valueOf(*cut, "ATTR_NAME_WWN_PORT"));
    EXPECT_EQ("(absent)", valueOf(*cut, "ATTR_NAME_CONTROLLER_TEMPERATURE"));
}

// The delay, its tenth and the aggressive mode; the parallel scans only past
// a fixed length of 1447 with a maximum above 1, the counts removed else.
TEST(ControllerInfoSubsystem, SurfaceAnalysisLengthsAndLimits) {
    struct Row {
        const char *label;
        uint16_t delay;
        uint32_t fixedLength;
        uint8_t maximum, current;
        const char *delayTenth, *aggressive, *parallel, *maxCount, *currentCount;
    };
    const Row rows[] = {
        {"parallel", 30, 1448, 4, 2, "3", "FALSE", "TRUE", "4", "2"},
        {"length 1447", 30, 1447, 4, 2, "3", "FALSE", "FALSE", "(absent)", "(absent)"},
        {"maximum 1", 25, 2000, 1, 1, "2", "FALSE", "FALSE", "(absent)", "(absent)"},
        {"aggressive", 1, 1394, 0, 0, "0", "TRUE", "FALSE", "(absent)", "(absent)"},
        {"off", 0, 1448, 2, 0, "0", "FALSE", "TRUE", "2", "0"},
    };
    Common::shared_ptr<Schema::ArrayController> controller = offlineController();
    for (const Row &row : rows) {
        Bytes surface(7168, 0);
        Sim::Bmic::putLe(surface, 100, row.delay, 2);
        Sim::Bmic::putLe(surface, 1430, row.fixedLength, 4);
        surface[1446] = row.maximum;
        surface[1447] = row.current;
        Info::publishSurfaceAnalysis(*controller, surface);
        EXPECT_EQ(std::to_string(row.delay),
                  valueOf(*controller, "ATTR_NAME_SURFACE_ANALYSIS_DELAY_EXTENDED"))
            << row.label;
        EXPECT_EQ(row.delayTenth, valueOf(*controller, "ATTR_NAME_SURFACE_ANALYSIS_DELAY"))
            << row.label;
        EXPECT_EQ(std::string("ATTR_VALUE_SURFACE_ANALYSIS_MODE_AGGRESSIVE_") + row.aggressive,
                  valueOf(*controller, "ATTR_NAME_SURFACE_ANALYSIS_MODE_AGGRESSIVE"))
            << row.label;
        EXPECT_EQ(std::string("ATTR_VALUE_PARALLEL_SURFACE_SCAN_SUPPORTED_") + row.parallel,
                  valueOf(*controller, "ATTR_NAME_PARALLEL_SURFACE_SCAN_SUPPORTED"))
            << row.label;
        EXPECT_EQ(row.maxCount, valueOf(*controller, "ATTR_NAME_MAX_PARALLEL_SURFACE_SCAN_COUNT"))
            << row.label;
        EXPECT_EQ(row.currentCount,
                  valueOf(*controller, "ATTR_NAME_CURRENT_PARALLEL_SURFACE_SCAN_COUNT"))
            << row.label;
    }
    // A reply that ends before the delay publishes nothing.
    Common::shared_ptr<Schema::ArrayController> cut = offlineController();
    Info::publishSurfaceAnalysis(*cut, Bytes(100, 0));
    EXPECT_EQ("(absent)", valueOf(*cut, "ATTR_NAME_SURFACE_ANALYSIS_DELAY"));
}

// The board power, 0xFFFFFFFF read as 0; a short reply publishes nothing.
TEST(ControllerInfoSubsystem, BoardPower) {
    const struct {
        uint32_t raw;
        const char *shown;
    } rows[] = {{11500, "11500"}, {0xFFFFFFFFu, "0"}, {0xFFFFFFFEu, "4294967294"}, {0, "0"}};
    for (const auto &row : rows) {
        Common::shared_ptr<Schema::ArrayController> controller = offlineController();
        Bytes power(4, 0);
        Sim::Bmic::putLe(power, 0, row.raw, 4);
        Info::publishPowerConsumption(*controller, power);
        EXPECT_EQ(row.shown, valueOf(*controller, "ATTR_NAME_POWER_CONSUMPTION")) << row.raw;
    }
    Common::shared_ptr<Schema::ArrayController> cut = offlineController();
    Info::publishPowerConsumption(*cut, Bytes(3, 0));
    EXPECT_EQ("(absent)", valueOf(*cut, "ATTR_NAME_POWER_CONSUMPTION"));
}

// The LU cache memory and the records wValidDataLength holds: none below
// one record, at most four, the earlier records' attributes removed; a
// reply too short for the head removes them all.
TEST(ControllerInfoSubsystem, LUCacheRecordsByValidLength) {
    Common::shared_ptr<Schema::ArrayController> controller = offlineController();
    const struct {
        uint16_t validLength;
        size_t records;
    } rows[] = {{0, 0}, {9, 0}, {15, 0}, {16, 1}, {9 + 2 * 7, 2}, {9 + 4 * 7, 4}, {0xFFFF, 4}};
    for (const auto &row : rows) {
        Bytes ram(512, 0);
        Sim::Bmic::putLe(ram, 0, row.validLength, 2);
        Sim::Bmic::putLe(ram, 3, 0x1000, 4);
        Sim::Bmic::putLe(ram, 7, 0x3F00000, 4);
        for (size_t n = 0; n < 4; ++n) {
            const size_t at = 11 + 7 * n;
            ram[at] = uint8_t(n + 1);
            ram[at + 1] = 16;
            Sim::Bmic::putLe(ram, at + 2, 0x400 + n, 2);
            ram[at + 3 + 1] = 4;
            ram[at + 5] = 1;
            ram[at + 6] = uint8_t(24 + n);
        }
        Info::publishLUCacheRamInfo(*controller, ram);
        const std::string label = "valid length " + std::to_string(row.validLength);
        EXPECT_EQ("66060288", valueOf(*controller, "ATTR_NAME_SSD_CACHING_MEMORY_AVAILABLE"))
            << label;
        EXPECT_EQ("4096", valueOf(*controller, "ATTR_NAME_SSD_CACHING_MEMORY_USED")) << label;
        for (size_t n = 0; n < 4; ++n) {
            const std::string prefix = "ATTR_NAME_SSD_CACHING_ALGO" + std::to_string(n) + "_";
            const bool present = n < row.records;
            EXPECT_EQ(present ? std::to_string(n + 1) : "(absent)",
                      valueOf(*controller, (prefix + "TYPE").c_str()))
                << label << " algorithm " << n;
            EXPECT_EQ(present ? std::to_string(0x400 + n) : "(absent)",
                      valueOf(*controller, (prefix + "FIXED_HEADER_SIZE").c_str()))
                << label << " algorithm " << n;
            EXPECT_EQ(present ? std::to_string(24 + n) : "(absent)",
                      valueOf(*controller, (prefix + "MAXDATAVOL_BITS").c_str()))
                << label << " algorithm " << n;
        }
    }
    // A reply too short for the head, as a failed sense's empty one, leaves
    // nothing of the last (four records).
    for (size_t length : {size_t(0), size_t(10)}) {
        Common::shared_ptr<Schema::ArrayController> shortened = offlineController();
        Bytes ram(512, 0);
        Sim::Bmic::putLe(ram, 0, 9 + 4 * 7, 2);
        Info::publishLUCacheRamInfo(*shortened, ram);
        Info::publishLUCacheRamInfo(*shortened, Bytes(ram.begin(), ram.begin() + long(length)));
        for (const char *name :
             {"ATTR_NAME_SSD_CACHING_MEMORY_USED", "ATTR_NAME_SSD_CACHING_MEMORY_AVAILABLE",
              "ATTR_NAME_SSD_CACHING_ALGO0_TYPE", "ATTR_NAME_SSD_CACHING_ALGO3_MAXDATAVOL_BITS"})
            EXPECT_EQ("(absent)", valueOf(*shortened, name)) << length << " bytes: " << name;
    }
}

// Support and mixing from page 7/1; the state bits of dwEncryptionStatus
// (the firmware lock at bit 14 among them) only on a supporting controller
// whose reply covers them, removed otherwise.
TEST(ControllerInfoSubsystem, EncryptionFromPageAndIdentify) {
    struct Row {
        const char *label;
        bool pagesAvailable;
        uint8_t pageFlags;
        uint32_t fixedLength;
        uint32_t status;
        const char *supported, *mixing, *enabled, *officer, *selfTest, *nvram, *sram, *locked;
    };
    const Row rows[] = {
        {"enabled", true, 0x01, 1000, 0x801, "TRUE", "FALSE", "TRUE", "TRUE", "PASSED", "PASSED",
         "PASSED", "FALSE"},
        {"failures", true, 0x05, 1000, 0x38, "TRUE", "TRUE", "FALSE", "FALSE", "FAILED", "FAILED",
         "FAILED", "FALSE"},
        {"firmware locked", true, 0x01, 1000, 0x4001, "TRUE", "FALSE", "TRUE", "FALSE", "PASSED",
         "PASSED", "PASSED", "TRUE"},
        {"not supported", true, 0x04, 1000, 0x4801, "FALSE", "TRUE", nullptr, nullptr, nullptr,
         nullptr, nullptr, nullptr},
        {"no pages", false, 0x01, 1000, 0x4801, "FALSE", "FALSE", nullptr, nullptr, nullptr,
         nullptr, nullptr, nullptr},
        {"reply ends at 286", true, 0x01, 286, 0x4801, "TRUE", "FALSE", nullptr, nullptr, nullptr,
         nullptr, nullptr, nullptr},
    };
    for (const Row &row : rows) {
        Common::shared_ptr<Schema::ArrayController> controller = offlineController();
        SchemaTest::setText(*controller, "ATTR_NAME_ENCRYPTION_ENABLED",
                            "ATTR_VALUE_ENCRYPTION_ENABLED_TRUE");
        SchemaTest::setText(*controller, "ATTR_NAME_ENCRYPTION_FW_LOCKED",
                            "ATTR_VALUE_ENCRYPTION_FW_LOCKED_TRUE");
        Bytes identify = identifyReply(row.fixedLength);
        Sim::Bmic::putLe(identify, 282, row.status, 4);
        const Bytes pages = pagesOf({{0x7, 0x1, {row.pageFlags}}});
        Info::publishEncryptionStatus(*controller, identify, pages, row.pagesAvailable);
        const auto expect = [&](const char *name, const char *suffix, bool flag) {
            std::string value = "(absent)";
            if (suffix != nullptr)
                value = flag ? flagOf(name, std::string(suffix) == "TRUE")
                             : std::string("ATTR_VALUE_") + (name + 10) + "_" + suffix;
            EXPECT_EQ(value, valueOf(*controller, name)) << row.label << ": " << name;
        };
        expect("ATTR_NAME_ENCRYPTION_SUPPORTED", row.supported, true);
        expect("ATTR_NAME_ENCRYPTION_VOSKANE_MIXING_SUPPORTED", row.mixing, true);
        expect("ATTR_NAME_ENCRYPTION_ENABLED", row.enabled, true);
        expect("ATTR_NAME_ENCRYPTION_CRYPTO_OFFICER_PASSWORD_SET", row.officer, true);
        expect("ATTR_NAME_ENCRYPTION_SELFTEST_STATUS", row.selfTest, false);
        expect("ATTR_NAME_ENCRYPTION_CSP_NVRAM_STATUS", row.nvram, false);
        expect("ATTR_NAME_ENCRYPTION_RTC_SRAM_STATUS", row.sram, false);
        expect("ATTR_NAME_ENCRYPTION_FW_LOCKED", row.locked, true);
    }
}

// --- in the read ---------------------------------------------------------------

namespace {

class ControllerInfoSubsystemRead : public ControllerInfoBench {
protected:
    void SetUp() override {
        ControllerInfoBench::SetUp();
        answerFullRead();
        Bytes identify = identifyReply(1000);
        Sim::Bmic::putLe(identify, 196, 1024, 4);
        setBit(identify, 268, 31);
        Sim::Bmic::putLe(identify, 282, 0x1, 4);
        ctrl->setBmicReply(0x11, identify);
        ctrl->setBmicReply(0x66, subsystemReply());
        Bytes surface(7168, 0);
        Sim::Bmic::putLe(surface, 100, 30, 2);
        ctrl->setBmicReply(0x70, surface);
        Bytes power(4, 0);
        Sim::Bmic::putLe(power, 0, 9800, 4);
        ctrl->setBmicReply(0xED, power);
    }
    void TearDown() override {
        setBusRescanType(BUS_RESCAN_ALL_ENABLED);
        ControllerInfoBench::TearDown();
    }
};

} // namespace

// The top-down read publishes the adapter type, the subsystem's serial
// numbers, the surface analysis, the power and the encryption state.
TEST_F(ControllerInfoSubsystemRead, TopDownPublishesTheNewAttributes) {
    EXPECT_TRUE(read().isSuccess());
    const struct {
        const char *name;
        const char *value;
    } expected[] = {
        {"ATTR_NAME_ADAPTER_TYPE", "ATTR_VALUE_ADAPTER_TYPE_ZENTA_ARRAY"},
        {"ATTR_NAME_CONTROLLER_SERIAL_NUMBER", "ZCTL0042 "},
        {"ATTR_NAME_WWN_PORT", "500143805AE1000F"},
        {"ATTR_NAME_SURFACE_ANALYSIS_DELAY", "3"},
        {"ATTR_NAME_POWER_CONSUMPTION", "9800"},
        {"ATTR_NAME_ENCRYPTION_SUPPORTED", "ATTR_VALUE_ENCRYPTION_SUPPORTED_TRUE"},
        {"ATTR_NAME_ENCRYPTION_ENABLED", "ATTR_VALUE_ENCRYPTION_ENABLED_TRUE"},
    };
    for (const auto &row : expected)
        EXPECT_EQ(row.value, valueOf(*device, row.name)) << row.name;
    // The encryption senses follow, each once; the bench's replies leave
    // the controller unlocked.
    EXPECT_EQ(8u, ctrl->bmicCommandsFor(0x1E).size());
    EXPECT_EQ("ATTR_VALUE_ENCRYPTION_CONTROLLER_LOCKED_FALSE",
              valueOf(*device, "ATTR_NAME_ENCRYPTION_CONTROLLER_LOCKED"));
}

// A later read shows only what the controller still reports: a subsystem
// description with empty fields, a subsystem, surface, board power or LU
// cache memory sense that fails, SSD caching no longer supported, or a
// failed MNP sense removes what the earlier read published from it. Only
// the MNP sense's failure is the result's.
TEST_F(ControllerInfoSubsystemRead, ALaterReadDropsWhatTheControllerNoLongerReports) {
    const std::vector<const char *> SUBSYSTEM = {"ATTR_NAME_WWN_PORT",
                                                 "ATTR_NAME_HOST_SERIAL_NUMBER",
                                                 "ATTR_NAME_CONTROLLER_SERIAL_NUMBER",
                                                 "ATTR_NAME_CACHE_SERIAL_NUMBER",
                                                 "ATTR_NAME_QUORIN_HBA_FIRMWARE_REV",
                                                 "ATTR_NAME_QUORIN_HBA_MODE_OPTION_ROM_REV",
                                                 "ATTR_NAME_CONTROLLER_TEMPERATURE",
                                                 "ATTR_NAME_CACHE_MODULE_TEMPERATURE",
                                                 "ATTR_NAME_SUPERCAP_TEMPERATURE"};
    const std::vector<const char *> SURFACE = {
        "ATTR_NAME_SURFACE_ANALYSIS_DELAY", "ATTR_NAME_SURFACE_ANALYSIS_DELAY_EXTENDED",
        "ATTR_NAME_SURFACE_ANALYSIS_MODE_AGGRESSIVE", "ATTR_NAME_PARALLEL_SURFACE_SCAN_SUPPORTED"};
    const std::vector<const char *> POWER = {"ATTR_NAME_POWER_CONSUMPTION"};
    const std::vector<const char *> SSD_CACHING = {
        "ATTR_NAME_SSD_CACHING_MEMORY_USED", "ATTR_NAME_SSD_CACHING_MEMORY_AVAILABLE",
        "ATTR_NAME_SSD_CACHING_ALGO0_TYPE", "ATTR_NAME_SSD_CACHING_ALGO0_MAXDATAVOL_BITS",
        "ATTR_NAME_SSD_CACHING_ALGO1_TYPE"};
    const std::vector<const char *> MNP = {"ATTR_NAME_MNP_DELAY"};
    Bytes full = subsystemReply();
    full[1222] = 31;
    const Bytes empty(2048, 0);
    // Pages with SSD caching (1/2) and VOD (C/1), so that the LU cache
    // memory is sensed and the MNP delay published; and the same without
    // SSD caching.
    const Bytes caching = pagesOf(
        {{0x1, 0x1, {0x04}}, {0x1, 0x2, {0x20}}, {0x7, 0x1, {0x01}}, {0xC, 0x1, {0x00, 0x01}}});
    const Bytes noCaching =
        pagesOf({{0x1, 0x1, {0x04}}, {0x7, 0x1, {0x01}}, {0xC, 0x1, {0x00, 0x01}}});
    Bytes ram(512, 0);
    Sim::Bmic::putLe(ram, 0, 9 + 2 * 7, 2);
    Sim::Bmic::putLe(ram, 3, 0x1000, 4);
    Sim::Bmic::putLe(ram, 7, 0x3F00000, 4);
    ram[11] = 1;
    ram[17] = 24;
    ram[18] = 2;
    ctrl->setBmicReply(0xC1, 0x30000, 1, ram);

    enum Change { EMPTY_FIELDS, FAILS, NO_SSD_CACHING };
    const struct {
        const char *label;
        uint8_t opcode;
        Change change;
        std::vector<const char *> gone;
    } rows[] = {
        {"empty subsystem fields", 0x66, EMPTY_FIELDS, SUBSYSTEM},
        {"failed subsystem sense", 0x66, FAILS, SUBSYSTEM},
        {"failed surface sense", 0x70, FAILS, SURFACE},
        {"failed board power", 0xED, FAILS, POWER},
        // The LU cache memory is the read's first 0xC1, before the cache
        // status.
        {"failed LU cache memory sense", 0xC1, FAILS, SSD_CACHING},
        {"SSD caching no longer supported", 0x61, NO_SSD_CACHING, SSD_CACHING},
        {"failed MNP sense", 0x72, FAILS, MNP},
    };
    std::vector<const char *> all = SUBSYSTEM;
    for (const std::vector<const char *> *names : {&SURFACE, &POWER, &SSD_CACHING, &MNP})
        all.insert(all.end(), names->begin(), names->end());
    for (const auto &row : rows) {
        SCOPED_TRACE(row.label);
        ctrl->setBmicReply(0x66, full);
        ctrl->setBmicReply(0x61, caching);
        EXPECT_TRUE(read().isSuccess());
        for (const char *name : all)
            EXPECT_NE("(absent)", valueOf(*device, name)) << name;

        if (row.change == FAILS)
            ctrl->queueBmicAnswer(row.opcode, Sim::SimBmicAnswer::checkCondition(5, 0x20, 0));
        else if (row.change == NO_SSD_CACHING)
            ctrl->setBmicReply(0x61, noCaching);
        else
            ctrl->setBmicReply(0x66, empty);
        const size_t cacheSensesBefore = ctrl->bmicCommandsFor(0xC1).size();
        EXPECT_EQ(row.opcode != 0x72, read().isSuccess());
        EXPECT_EQ("ATTR_VALUE_STATUS_OK", valueOf(*device, "ATTR_NAME_STATUS"));
        for (const char *name : all) {
            const bool gone = std::find(row.gone.begin(), row.gone.end(), name) != row.gone.end();
            EXPECT_EQ(gone, valueOf(*device, name) == "(absent)") << name;
        }
        // A controller without SSD caching is not asked for its memory:
        // only the cache status goes out.
        if (row.change == NO_SSD_CACHING) {
            EXPECT_EQ(cacheSensesBefore + 1, ctrl->bmicCommandsFor(0xC1).size());
        }
    }
    // A failed subsystem sense still lets the cache step run on zeros: a
    // cache status follows every subsystem sense.
    size_t cacheStatus = 0;
    for (const Sim::SimBmicCommand &command : ctrl->bmicCommandsFor(0xC1))
        cacheStatus += command.parameter != 0x30000 ? 1 : 0;
    EXPECT_EQ(cacheStatus, ctrl->bmicCommandsFor(0x66).size());
}

// The default power mode (0xEE, parameter 3) is the read's last power
// command: after the board power, and after the current power mode where
// the pages offer power modes. Its failure is not the read's, and the
// commands after it still go out.
TEST_F(ControllerInfoSubsystemRead, SendsTheDefaultPowerModeLast) {
    // The power commands of one read, and how many cache status and
    // encryption senses followed.
    struct Sent {
        std::vector<std::string> power;
        size_t cacheStatus = 0, encryption = 0;
    };
    const auto readOnce = [this]() {
        const size_t before = ctrl->bmicCommands().size();
        EXPECT_TRUE(read().isSuccess());
        Sent sent;
        const std::vector<Sim::SimBmicCommand> commands = ctrl->bmicCommands();
        for (size_t i = before; i < commands.size(); ++i) {
            const Sim::SimBmicCommand &command = commands[i];
            if (command.opcode == 0xED)
                sent.power.push_back("board");
            else if (command.opcode == 0xEE)
                sent.power.push_back("mode " + std::to_string(command.parameter));
            sent.cacheStatus += command.opcode == 0xC1 ? 1 : 0;
            sent.encryption += command.opcode == 0x1E ? 1 : 0;
        }
        return sent;
    };
    ctrl->setBmicReply(0xEE, 1, 0, Bytes(17, 0));
    ctrl->setBmicReply(0xEE, 3, 0, Bytes{0x04});
    EXPECT_EQ((std::vector<std::string>{"board", "mode 3"}), readOnce().power);

    ctrl->setBmicReply(0x61, pagesOf({{0x1, 0x1, {0x04}}, {0x7, 0x1, {0x01}}, {0x9, 0x1, {0x07}}}));
    EXPECT_EQ((std::vector<std::string>{"mode 1", "board", "mode 3"}), readOnce().power);

    ctrl->queueBmicAnswer(0xEE, Sim::SimBmicAnswer::reply(Bytes(17, 0)));
    ctrl->queueBmicAnswer(0xEE, Sim::SimBmicAnswer::checkCondition(5, 0x20, 0));
    const Sent failed = readOnce();
    EXPECT_EQ((std::vector<std::string>{"mode 1", "board", "mode 3"}), failed.power);
    EXPECT_EQ("ATTR_VALUE_STATUS_OK", valueOf(*device, "ATTR_NAME_STATUS"));
    EXPECT_EQ(1u, failed.cacheStatus);
    EXPECT_EQ(8u, failed.encryption);
}

// The rescan request goes to the driver in the top-down pass while both
// flags allow it; never in the bottom-up pass, nor with discovery rescans
// off.
TEST_F(ControllerInfoSubsystemRead, RescanFollowsTheFlagsAndThePass) {
    const auto rescans = [this]() {
        size_t count = 0;
        for (const Sim::SimCall &call : kernel.calls())
            if (call.request == Interface::SysMod::CISS_REGISTER_NEW_DISKS)
                ++count;
        return count;
    };
    EXPECT_TRUE(read().isSuccess());
    EXPECT_EQ(1u, rescans());
    EXPECT_EQ(1u, ctrl->rescanRequests());
    EXPECT_TRUE(read(Core::OperationContext::MODE_BOTTOM_UP).isSuccess());
    EXPECT_EQ(1u, rescans());
    setBusRescanType(BUS_RESCAN_DISCOVERY_DISABLED);
    EXPECT_TRUE(read().isSuccess());
    EXPECT_EQ(1u, rescans());
    setBusRescanType(BUS_RESCAN_ALL_ENABLED);
    EXPECT_TRUE(read().isSuccess());
    EXPECT_EQ(2u, rescans());
}

} // namespace ControllerInfoTest

namespace ControllerInfoTest {

// The elevator sort by logical drives and state byte; the expander scan
// durations only with the expander spin-up support of page E/5.
TEST_F(ControllerInfoSubsystemRead, ElevatorSortAndExpanderScanDurations) {
    struct Row {
        uint8_t logicalDrives, elevator;
        bool spinup;
        const char *sort, *duration, *timeout;
    };
    const Row rows[] = {
        {0, 1, false, "ENABLED", "(absent)", "(absent)"},
        {1, 0, true, "ENABLED", "300", "65535"},
        {2, 1, true, "DISABLED", "300", "65535"},
        {2, 255, false, "DISABLED", "(absent)", "(absent)"},
    };
    for (const Row &row : rows) {
        Bytes identify = identifyReply(1000);
        identify[0] = row.logicalDrives;
        setBit(identify, 268, 31);
        ctrl->setBmicReply(0x11, identify);
        ctrl->setBmicReply(
            0x61, pagesOf({{0x1, 0x1, {0x04}}, {0xE, 0x5, {uint8_t(row.spinup ? 0x08 : 0x00)}}}));
        Bytes parameters(512, 0);
        parameters[10] = row.elevator;
        Sim::Bmic::putLe(parameters, 286, 300, 2);
        Sim::Bmic::putLe(parameters, 288, 65535, 2);
        ctrl->setBmicReply(0x64, parameters);
        EXPECT_TRUE(read().isSuccess());
        const std::string label =
            std::to_string(row.logicalDrives) + " drives, state " + std::to_string(row.elevator);
        EXPECT_EQ(std::string("ATTR_VALUE_ELEVATOR_SORT_") + row.sort,
                  valueOf(*device, "ATTR_NAME_ELEVATOR_SORT"))
            << label;
        EXPECT_EQ(row.duration,
                  valueOf(*device, "ATTR_NAME_EXPANDER_MINIMUM_SCAN_DURATION_SECONDS"))
            << label;
        EXPECT_EQ(row.timeout, valueOf(*device, "ATTR_NAME_EXPANDER_SCAN_TIMEOUT_SECONDS"))
            << label;
    }
}

} // namespace ControllerInfoTest

namespace ControllerInfoTest {

// The boot volumes as 32 upper-case hexadecimal digits, each absent while
// its field is all zero (a cleared field removes an earlier one); the two
// connector-mode flags bit by bit.
TEST_F(ControllerInfoSubsystemRead, BootVolumesAndPortModeFlagsFromTheParameters) {
    struct Row {
        uint8_t primaryFirst, secondaryLast, connectorFlags;
        const char *primary, *secondary, *changed, *conflict;
    };
    const Row rows[] = {
        {0x60, 0x00, 0x00, "6000C2A1B2C3D4E5F60718293A4B5C6D", "(absent)", "FALSE", "FALSE"},
        {0x60, 0x7E, 0x01, "6000C2A1B2C3D4E5F60718293A4B5C6D", "0000000000000000000000000000007E",
         "TRUE", "FALSE"},
        {0x00, 0x00, 0x02, "(absent)", "(absent)", "FALSE", "TRUE"},
        {0x00, 0x01, 0xFF, "(absent)", "00000000000000000000000000000001", "TRUE", "TRUE"},
    };
    const uint8_t primaryTail[15] = {0x00, 0xC2, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6,
                                     0x07, 0x18, 0x29, 0x3A, 0x4B, 0x5C, 0x6D};
    for (const Row &row : rows) {
        SCOPED_TRACE(std::to_string(row.primaryFirst) + "/" + std::to_string(row.secondaryLast) +
                     "/" + std::to_string(row.connectorFlags));
        Bytes parameters(512, 0);
        if (row.primaryFirst != 0) {
            parameters[156] = row.primaryFirst;
            for (size_t i = 0; i < sizeof(primaryTail); ++i)
                parameters[157 + i] = primaryTail[i];
        }
        parameters[187] = row.secondaryLast;
        parameters[278] = row.connectorFlags;
        ctrl->setBmicReply(0x64, parameters);
        EXPECT_TRUE(read().isSuccess());
        EXPECT_EQ(row.primary, valueOf(*device, "ATTR_NAME_BOOT_VOLUME_PRIMARY"));
        EXPECT_EQ(row.secondary, valueOf(*device, "ATTR_NAME_BOOT_VOLUME_SECONDARY"));
        EXPECT_EQ(std::string("ATTR_VALUE_PORT_MODE_CHANGED_WITHOUT_USER_INPUT_") + row.changed,
                  valueOf(*device, "ATTR_NAME_PORT_MODE_CHANGED_WITHOUT_USER_INPUT"));
        EXPECT_EQ(std::string("ATTR_VALUE_PORT_MODE_CONFLICT_USER_INPUT_REQUIRED_") + row.conflict,
                  valueOf(*device, "ATTR_NAME_PORT_MODE_CONFLICT_USER_INPUT_REQUIRED"));
    }
}

// A failed parameters sense is the read's failure, as before, and publishes
// neither the boot volumes nor the connector-mode flags.
TEST_F(ControllerInfoSubsystemRead, FailedParametersPublishNoBootVolumeNorPortModeFlag) {
    Bytes parameters(512, 0);
    parameters[156] = 0x60;
    parameters[278] = 0x03;
    ctrl->setBmicReply(0x64, parameters);
    ctrl->queueBmicAnswer(0x64, Sim::SimBmicAnswer::checkCondition(5, 0x20, 0));
    EXPECT_FALSE(read().isSuccess());
    for (const char *name : {"ATTR_NAME_BOOT_VOLUME_PRIMARY", "ATTR_NAME_BOOT_VOLUME_SECONDARY",
                             "ATTR_NAME_PORT_MODE_CHANGED_WITHOUT_USER_INPUT",
                             "ATTR_NAME_PORT_MODE_CONFLICT_USER_INPUT_REQUIRED"})
        EXPECT_EQ("(absent)", valueOf(*device, name)) << name;
}

// Multi-path support is the identify data's multi-domain flag (bit 17 of
// dwYetMoreControllerFlags), TRUE or FALSE.
TEST_F(ControllerInfoSubsystemRead, MultiPathFromTheMultiDomainFlag) {
    for (bool multiDomain : {true, false}) {
        Bytes identify = identifyReply(1000);
        setBit(identify, 268, 31);
        for (unsigned bit : multiDomain ? std::vector<unsigned>{17} : std::vector<unsigned>{16, 18})
            setBit(identify, 184, bit);
        ctrl->setBmicReply(0x11, identify);
        EXPECT_TRUE(read().isSuccess());
        EXPECT_EQ(flagOf("ATTR_NAME_MULTI_PATH_SUPPORTED", multiDomain),
                  valueOf(*device, "ATTR_NAME_MULTI_PATH_SUPPORTED"));
    }
}

} // namespace ControllerInfoTest
