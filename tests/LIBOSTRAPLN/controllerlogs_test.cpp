#include "controllerlogs.h"
#include "libostrapln.h"
#include "plnglobals.h"
#include "plreporthelper.h"
#include "reportarchive.h"
#include "reportpages.h"

#include "LIBOSTRAPLN/reportarchivetestsupport.h"
#include "STORAGEMOD/operations/discoverytestsupport.h"
#include "simtest/simmachinetest.h"
#include "testutil/freshprocess.h"
#include "testutil/tempdir.h"

#include "discoverhostbusadapter.h"
#include "interfacediagnosticmod.h"
#include "schemaarraycontroller.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

namespace LogsTestAC = Interface::StorageMod::ArrayController;

struct TakeCase {
    std::string list;
    std::vector<std::string> ids;
};

// The list is taken id by id; a trailing comma ends it, an empty field is
// an empty id.
const std::vector<TakeCase> TAKE_CASES = {
    {"a,b,c", {"a", "b", "c"}}, {"a,", {"a"}},
    {"a,,b", {"a", "", "b"}},   {"a", {"a"}},
    {",a", {"", "a"}},          {"AC:1,AC:10", {"AC:1", "AC:10"}},
};

struct SuffixCase {
    const char *slot;   // null: no slot attribute
    const char *serial; // null: no serial number attribute
    std::string suffix;
};

const char *const LOGS_UNKNOWN_SLOT =
    Interface::StorageMod::HostBusAdapter::ATTR_VALUE_SLOT_UNKNOWN;

// Slot before serial number, never both; an unknown slot falls to the
// serial number; the serial number as stored (blanks kept); device texts
// cannot lead out of the archive.
const std::vector<SuffixCase> SUFFIX_CASES = {
    {"3", "PXQ1", "slot_3"},
    {"3", nullptr, "slot_3"},
    {LOGS_UNKNOWN_SLOT, "PXQ1 ", "sn_PXQ1 "},
    {LOGS_UNKNOWN_SLOT, nullptr, ""},
    {nullptr, "PXQ1", "sn_PXQ1"},
    {nullptr, nullptr, ""},
    {"", "PXQ1", "slot_"},
    {"../../etc", nullptr, "slot_.._.._etc"},
    {nullptr, "a/b:c;d", "sn_a_b_c_d"},
};

struct SafeCase {
    std::string text;
    std::string part;
};

const std::vector<SafeCase> SAFE_CASES = {
    {"10", "10"},
    {"0b", "0b"},
    {"..", ".."},
    {"../x", ".._x"},
    {"/etc/passwd", "_etc_passwd"},
    {"2:3", "2_3"},
    {"a;b\r\n", "a_b__"},
    {std::string("a\0b", 3), "a_b"},
    {"Serial 7-x_y.z", "Serial 7-x_y.z"},
    {std::string(100, 's'), std::string(64, 's')},
};

std::string logsBannerOf(const std::string &path) {
    return "========== WARNING ==========\nController log file \"" + path +
           "\" is too large for an KVR report.\n"
           "Only the last 128K Bytes (approx) will be included in this report.\n"
           "If needed, the file can be copied from the file system manually.\n"
           "=============================\n\n\n";
}

// A sparse file of that size whose last bytes are the tail text.
std::string sparseFile(const TestUtil::TempDir &folder, const std::string &name, off_t size,
                       const std::string &tail) {
    const std::string path = folder.write(name, "");
    EXPECT_EQ(0, truncate(path.c_str(), size));
    const int fd = open(path.c_str(), O_WRONLY);
    EXPECT_LE(0, fd);
    EXPECT_EQ(static_cast<ssize_t>(tail.size()),
              pwrite(fd, tail.data(), tail.size(), size - static_cast<off_t>(tail.size())));
    close(fd);
    return path;
}

std::string logsMemberText(const OSTRAPLN_PRIVATE::MemberData &data) {
    return std::string(data.data, data.length);
}

// The names in a checksum text, in line order.
std::vector<std::string> checksumNames(const std::string &text) {
    std::vector<std::string> names;
    std::string::size_type start = 0;
    while (start < text.size()) {
        const std::string::size_type end = text.find(";\r\n", start);
        if (end == std::string::npos)
            break;
        const std::string line = text.substr(start, end - start);
        names.push_back(line.substr(0, line.find(':')));
        start = end + 3;
    }
    return names;
}

class ControllerLogsOnSimulatedSystem : public Sim::SimMachineTest {};

Core::DevicePtr logsDevice(const std::string &id) {
    return OSTRAPLN_PRIVATE::PLNGlobals.m_deviceIndex[id];
}

} // namespace

TEST(ControllerLogs, TakeNextIdTakesTheListApart) {
    for (const TakeCase &c : TAKE_CASES) {
        std::string list = c.list;
        bool more = true;
        std::vector<std::string> ids;
        while (more && ids.size() < 10) {
            std::string id = "stale";
            OSTRAPLN_PRIVATE::PLReportHelper::TakeNextId(more, list, id);
            ids.push_back(id);
        }
        EXPECT_EQ(c.ids, ids) << c.list;
    }
}

TEST(ControllerLogs, MemberSuffixNamesBySlotElseSerialNumber) {
    for (const SuffixCase &c : SUFFIX_CASES) {
        Schema::ArrayController controller("address", 64, 128, "key");
        if (c.slot != nullptr)
            controller.addAttribute(Core::AttributePair(LogsTestAC::ATTR_NAME_SLOT,
                                                        Core::AttributeValue(std::string(c.slot))));
        if (c.serial != nullptr)
            controller.addAttribute(
                Core::AttributePair(LogsTestAC::ATTR_NAME_CONTROLLER_SERIAL_NUMBER,
                                    Core::AttributeValue(std::string(c.serial))));
        EXPECT_EQ(c.suffix, OSTRAPLN_PRIVATE::memberSuffix(controller))
            << (c.slot ? c.slot : "-") << "/" << (c.serial ? c.serial : "-");
    }
}

TEST(ControllerLogs, DeviceTextsBecomeSafeNameParts) {
    for (const SafeCase &c : SAFE_CASES)
        EXPECT_EQ(c.part, OSTRAPLN_PRIVATE::safeNamePart(c.text)) << c.text;
}

// Up to 512 MiB a spool file is read whole; one byte more and only the
// banner, naming the path with its doubled slash, and the last 128 KiB.
TEST(ControllerLogs, LargeSpoolFilesAreCutToTheirTail) {
    TestUtil::TempDir folder;
    const std::string directory = folder.path() + "/";
    const std::string tail = "TAIL-END";

    sparseFile(folder, "slot.1", 536870912, tail);
    OSTRAPLN_PRIVATE::MemberData whole = {nullptr, 0};
    ASSERT_TRUE(OSTRAPLN_PRIVATE::readSerialLogFile(directory, "slot.1", whole));
    EXPECT_EQ(536870912u, whole.length);
    EXPECT_EQ(std::string(8, '\0'), std::string(whole.data, 8));
    EXPECT_EQ(tail, std::string(whole.data + whole.length - tail.size(), tail.size()));
    delete[] whole.data;
    ASSERT_EQ(0, unlink(folder.file("slot.1").c_str()));

    sparseFile(folder, "slot.2", 536870913, tail);
    OSTRAPLN_PRIVATE::MemberData cut = {nullptr, 0};
    ASSERT_TRUE(OSTRAPLN_PRIVATE::readSerialLogFile(directory, "slot.2", cut));
    const std::string banner = logsBannerOf(folder.path() + "//slot.2");
    ASSERT_EQ(banner.size() + 131072u, cut.length);
    EXPECT_EQ(banner, std::string(cut.data, banner.size()));
    EXPECT_EQ(std::string(131072 - tail.size(), '\0'),
              std::string(cut.data + banner.size(), 131072 - tail.size()));
    EXPECT_EQ(tail, std::string(cut.data + cut.length - tail.size(), tail.size()));
    delete[] cut.data;
}

TEST(ControllerLogs, SpoolFilesAreReadByteForByteOrNotAtAll) {
    TestUtil::TempDir folder;
    folder.write("slot.3", std::string("line\r\n\0end", 10));
    folder.write("slot.4", "");
    const char kept[] = "kept";
    OSTRAPLN_PRIVATE::MemberData data = {kept, 4};
    EXPECT_FALSE(OSTRAPLN_PRIVATE::readSerialLogFile(folder.path(), "slot.9", data));
    EXPECT_EQ(kept, data.data);
    EXPECT_EQ(4u, data.length);

    ASSERT_TRUE(OSTRAPLN_PRIVATE::readSerialLogFile(folder.path(), "slot.3", data));
    EXPECT_EQ(std::string("line\r\n\0end", 10), logsMemberText(data));
    delete[] data.data;
    ASSERT_TRUE(OSTRAPLN_PRIVATE::readSerialLogFile(folder.path(), "slot.4", data));
    EXPECT_EQ(0u, data.length);
    delete[] data.data;
}

TEST(ControllerLogs, SpoolFolderIsTheAgentsUnlessATestSetsOne) {
    EXPECT_EQ("/var/spool/tessaly/vantamon/registry/serial_output/",
              OSTRAPLN_PRIVATE::spoolFolder());
    OSTRAPLN_PRIVATE::setSpoolFolderForTest("/tmp/elsewhere/");
    EXPECT_EQ("/tmp/elsewhere/", OSTRAPLN_PRIVATE::spoolFolder());
    OSTRAPLN_PRIVATE::setSpoolFolderForTest("");
    EXPECT_EQ("/var/spool/tessaly/vantamon/registry/serial_output/",
              OSTRAPLN_PRIVATE::spoolFolder());
}

// Each listed controller's current and previous spool log, in list order;
// unknown and empty ids and files that cannot be read give nothing, and an
// empty file gives no member (an empty member would fail validation).
TEST_F(ControllerLogsOnSimulatedSystem, SerialLogsFollowTheList) {
    DiscoveryTest::buildMixedMachine(*this, false);
    TestUtil::inFreshProcess([] {
        const std::vector<std::string> ids = ArchiveTest::twoControllers();
        ASSERT_EQ(2u, ids.size());
        ArchiveTest::SpoolFolder spool;
        spool.write("slot.10", "ten now");
        spool.write("slot.10.old", "");
        spool.write("slot.2.old", "two before");

        std::string directory = "stale", name = "kept", oldName = "kept";
        EXPECT_FALSE(OSTRAPLN_PRIVATE::getSerialLogPaths("ZENTA:1", directory, name, oldName));
        EXPECT_EQ("", directory);
        EXPECT_EQ("kept", name);
        EXPECT_EQ("kept", oldName);
        EXPECT_TRUE(OSTRAPLN_PRIVATE::getSerialLogPaths(ids[0], directory, name, oldName));
        EXPECT_EQ(spool.path() + "/", directory);
        EXPECT_EQ("slot.10", name);
        EXPECT_EQ("slot.10.old", oldName);

        const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
            {ids[0] + "," + ids[1], {"slot.10", "slot.2.old"}},
            {ids[1] + "," + ids[0], {"slot.2.old", "slot.10"}},
            {"ZENTA:1,," + ids[1] + ",", {"slot.2.old"}},
            {"", {}},
        };
        for (const auto &c : cases) {
            ArchiveTest::ClosingHelper helper;
            OSTRAPLN_PRIVATE::ReportArchiveWriter archive(helper, 1700000000);
            OSTRAPLN_PRIVATE::addSerialLogMembers(archive, c.first);
            EXPECT_EQ(c.second, checksumNames(archive.checksumText())) << c.first;
            EXPECT_TRUE(archive.finish());
        }
    });
}

// A controller's slot text that would lead out of the spool folder names a
// file inside it.
TEST_F(ControllerLogsOnSimulatedSystem, SlotTextsStayInsideTheSpoolFolder) {
    DiscoveryTest::buildMixedMachine(*this, false);
    TestUtil::inFreshProcess([] {
        const std::vector<std::string> ids = ArchiveTest::twoControllers();
        ASSERT_EQ(2u, ids.size());
        ArchiveTest::SpoolFolder spool("inner/");
        spool.write("secret", "outside");
        logsDevice(ids[0])->addAttribute(Core::AttributePair(
            LogsTestAC::ATTR_NAME_SLOT, Core::AttributeValue(std::string("x/../../secret"))));
        std::string directory, name, oldName;
        ASSERT_TRUE(OSTRAPLN_PRIVATE::getSerialLogPaths(ids[0], directory, name, oldName));
        EXPECT_EQ("slot.x_.._.._secret", name);
        EXPECT_EQ(std::string::npos, (name + oldName).find('/'));
        OSTRAPLN_PRIVATE::MemberData data = {nullptr, 0};
        EXPECT_FALSE(OSTRAPLN_PRIVATE::readSerialLogFile(directory, name, data));
    });
}

struct DumpCase {
    const char *what;
    ArchiveTest::DebugLogScript ten; // the controller in slot 10
    ArchiveTest::DebugLogScript two; // the controller in slot 2
    std::vector<std::string> members;
};

ArchiveTest::DebugLogScript dumpOf(const std::string &size, const std::string &text) {
    ArchiveTest::DebugLogScript script;
    script.sizeText = size;
    script.logText = text;
    return script;
}

ArchiveTest::DebugLogScript withToken(ArchiveTest::DebugLogScript script, const std::string &token,
                                      bool succeeds = true) {
    script.withToken = true;
    script.token = token;
    script.tokenSucceeds = succeeds;
    return script;
}

ArchiveTest::DebugLogScript failedDump(ArchiveTest::DebugLogScript script) {
    script.dumpSucceeds = false;
    return script;
}

ArchiveTest::DebugLogScript noSize(ArchiveTest::DebugLogScript script) {
    script.withSize = false;
    return script;
}

// The slot-10 controller supports debug tokens, the slot-2 one does not.
TEST_F(ControllerLogsOnSimulatedSystem, CrashDumpsAndDebugTokensAreTakenWhenDelivered) {
    DiscoveryTest::buildMixedMachine(*this, false);
    TestUtil::inFreshProcess([] {
        const std::vector<std::string> ids = ArchiveTest::twoControllers();
        ASSERT_EQ(2u, ids.size());
        const std::string both = ids[0] + "," + ids[1];

        // With the real operation: these controllers answer no debug-log
        // command, so no controller delivers anything.
        {
            ArchiveTest::ClosingHelper helper;
            OSTRAPLN_PRIVATE::ReportArchiveWriter archive(helper, 1700000000);
            OSTRAPLN_PRIVATE::addControllerDumpMembers(archive, both);
            EXPECT_EQ("", archive.checksumText());
        }

        ArchiveTest::registerScriptedDebugLog();
        ArchiveTest::debugLogRecord().tokenSlots = {"10"};
        const std::vector<DumpCase> cases = {
            {"both",
             withToken(dumpOf("3", "abcdef"), "0A1B"),
             withToken(dumpOf("4", "wxyz"), "FF"),
             {"LockupDetails_slot_10.bin", "DebugToken_slot_10.txt", "LockupDetails_slot_2.bin"}},
            {"token without dump",
             withToken(failedDump(dumpOf("3", "abc")), "0A1B"),
             dumpOf("0", "ignored"),
             {"DebugToken_slot_10.txt"}},
            {"no size, failed token",
             withToken(noSize(dumpOf("", "abc")), "0A1B", false),
             dumpOf("x", "no digits"),
             {}},
            {"empty dump and token left out", withToken(dumpOf("5", ""), ""), dumpOf("2", ""), {}},
        };
        for (const DumpCase &c : cases) {
            ArchiveTest::debugLogRecord().bySlot["10"] = c.ten;
            ArchiveTest::debugLogRecord().bySlot["2"] = c.two;
            ArchiveTest::ClosingHelper helper;
            OSTRAPLN_PRIVATE::ReportArchiveWriter archive(helper, 1700000000);
            OSTRAPLN_PRIVATE::addControllerDumpMembers(archive, both);
            EXPECT_EQ(c.members, checksumNames(archive.checksumText())) << c.what;
            ASSERT_TRUE(archive.finish());
        }

        // The first size bytes, never more than the text holds; the request
        // asks for the crash dump without clearing it, then for the token.
        ArchiveTest::debugLogRecord().bySlot["10"] = withToken(dumpOf("3", "abcdef"), "0A1B");
        ArchiveTest::debugLogRecord().bySlot["2"] = dumpOf("99", "wxyz");
        ArchiveTest::debugLogRecord().requests.clear();
        ArchiveTest::ClosingHelper helper;
        {
            OSTRAPLN_PRIVATE::ReportArchiveWriter archive(helper, 1700000000);
            OSTRAPLN_PRIVATE::addControllerDumpMembers(archive, both);
            ASSERT_TRUE(archive.finish());
        }
        EXPECT_EQ((std::vector<std::string>{
                      "10 ATTR_VALUE_LOG_TYPE_LAST_CRASH_DUMP ATTR_VALUE_CLEAR_LOG_FALSE",
                      "10 ATTR_VALUE_LOG_TYPE_DEBUG_TOKEN ",
                      "2 ATTR_VALUE_LOG_TYPE_LAST_CRASH_DUMP ATTR_VALUE_CLEAR_LOG_FALSE"}),
                  ArchiveTest::debugLogRecord().requests);
        TestUtil::TempDir folder;
        ArchiveTest::writeArchive(helper, folder.file("dumps.zip"));
        const std::vector<ArchiveTest::Member> members =
            ArchiveTest::membersOf(folder.file("dumps.zip"));
        ASSERT_EQ(4u, members.size());
        EXPECT_EQ("abc", members[0].data);
        EXPECT_EQ("0A1B", members[1].data);
        EXPECT_EQ("wxyz", members[2].data);
        EXPECT_EQ("report.checksum", members[3].name);

        // Ids are compared whole: a list holding a longer id takes neither.
        ArchiveTest::debugLogRecord().requests.clear();
        for (const std::string &list : {ids[0] + "0," + ids[1] + "0", std::string(","), ids[1]}) {
            ArchiveTest::ClosingHelper other;
            OSTRAPLN_PRIVATE::ReportArchiveWriter archive(other, 1700000000);
            OSTRAPLN_PRIVATE::addControllerDumpMembers(archive, list);
            archive.finish();
        }
        EXPECT_EQ((std::vector<std::string>{
                      "2 ATTR_VALUE_LOG_TYPE_LAST_CRASH_DUMP ATTR_VALUE_CLEAR_LOG_FALSE"}),
                  ArchiveTest::debugLogRecord().requests);
    });
}
