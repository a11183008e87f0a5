#include "commandline.h"
#include "frontend.h"

#include "testutil/freshprocess.h"
#include "testutil/tempdir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <vector>

using namespace ZSDIAGCLI_PRIVATE;

namespace {

std::vector<std::string> toVector(const Common::list<std::string> &list) {
    std::vector<std::string> out;
    for (Common::list<std::string>::const_iterator it = list.begin(); it != list.end(); ++it)
        out.push_back(*it);
    return out;
}

std::vector<std::string> toVector(const Common::set<std::string> &set) {
    std::vector<std::string> out;
    for (Common::set<std::string>::const_iterator it = set.begin(); it != set.end(); ++it)
        out.push_back(*it);
    return out;
}

struct ParseCase {
    std::vector<std::string> arguments;
    bool parsed;
    std::vector<std::string> commands;
    std::vector<std::string> options; // in key order
};

bool parse(const std::vector<std::string> &arguments) {
    Common::list<std::string> list;
    for (const std::string &argument : arguments)
        list.push_back(argument);
    return parseCommandLine(list, commandTable, COMMAND_COUNT, booleanOptionTable,
                            BOOLEAN_OPTION_COUNT, valueOptionTable, VALUE_OPTION_COUNT);
}

// Puts the option targets back to their start values after each test.
class CommandLine : public ::testing::Test {
protected:
    void TearDown() override {
        bVerbose = false;
        bDumpTextReport = false;
        reportFileName.clear();
        slotNumber.clear();
        commandsGiven.clear();
        commandRowByName.clear();
        optionsGiven.clear();
        ptMaxLen = 0;
    }
};

} // namespace

// What a successful parse records, and the command lines that fail.
TEST_F(CommandLine, ParseRecordsCommandsAndOptionsGiven) {
    const std::vector<ParseCase> cases = {
        {{}, true, {}, {}},
        {{"-f", "x"}, true, {""}, {"f"}},
        {{"-kvr", "-v", "-txt", "-slot", "2", "-f", "x"}, true, {"kvr"}, {"f", "slot", "txt", "v"}},
        {{"-kvr", "-f", "x", "-"}, true, {"kvr", ""}, {"f"}},
        {{"-kvr", "-"}, false, {}, {}},
        {{"-logs", "-f", "l", "-v"}, true, {"logs"}, {"f", "v"}},
        {{"-v", "-v", "-f", "x"}, true, {""}, {"f", "v"}},
        {{"-eventlog", "-slot", "-x"}, true, {"eventlog"}, {"slot"}},
        {{"-v"}, false, {}, {}},
        {{"-val", "-f"}, false, {}, {}},
        {{"-ssd", "-kvr"}, false, {}, {}},
    };
    for (const ParseCase &c : cases) {
        EXPECT_EQ(c.parsed, parse(c.arguments)) << c.arguments.size();
        if (!c.parsed)
            continue;
        Common::list<std::string> commands;
        Common::set<std::string> options;
        collectCommands(commands, options);
        EXPECT_EQ(c.commands, toVector(commands));
        EXPECT_EQ(c.options, toVector(options));
    }
    parse({"-f", "first", "-f", "second", "-slot", "-7"});
    EXPECT_EQ("second", reportFileName);
    EXPECT_EQ("-7", slotNumber);
    // A failed value check leaves what the walk stored.
    EXPECT_FALSE(parse({"-f", "-txt"}));
    EXPECT_EQ("-txt", reportFileName);
}

TEST_F(CommandLine, TablesHoldTheCommandRows) {
    const std::vector<std::vector<std::string>> rows = {{"kvr", "", "v|f|txt|slot", ""},
                                                        {"ssd", "", "v|f|txt|slot", ""},
                                                        {"val", "f", "v", ""},
                                                        {"eventlog", "", "v|slot", ""},
                                                        {"ctrlinfo", "", "v|slot", ""},
                                                        {"logs", "f", "v|slot", ""},
                                                        {"", "f", "v", ""}};
    ASSERT_EQ(rows.size(), static_cast<size_t>(COMMAND_COUNT));
    for (size_t i = 0; i < rows.size(); ++i) {
        const CommandEntry &e = commandTable[i];
        EXPECT_EQ(rows[i], std::vector<std::string>({e.name, e.requiredOptions, e.allowedOptions,
                                                     e.combinableCommands}));
    }
    EXPECT_EQ(&bVerbose, booleanOptionTable[0].flag);
    EXPECT_EQ(&bDumpTextReport, booleanOptionTable[1].flag);
    EXPECT_EQ(&reportFileName, valueOptionTable[0].target);
    EXPECT_EQ(&slotNumber, valueOptionTable[1].target);

    size_t index = 9;
    EXPECT_TRUE(findEntry("", commandTable, COMMAND_COUNT, index));
    EXPECT_EQ(6u, index);
    EXPECT_TRUE(findEntry("txt", booleanOptionTable, BOOLEAN_OPTION_COUNT, index));
    EXPECT_EQ(1u, index);
    EXPECT_FALSE(findEntry("Slot", valueOptionTable, VALUE_OPTION_COUNT, index));
    EXPECT_EQ(0u, index);
}

TEST_F(CommandLine, SplitKeepsEmptyPieces) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"", {""}},
        {"v", {"v"}},
        {"v|f|txt", {"v", "f", "txt"}},
        {"|v||", {"", "v", "", ""}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.second, toVector(splitString(c.first, "|"))) << c.first;
    EXPECT_EQ(std::vector<std::string>({"a", "b"}), toVector(splitString("a::b", "::")));
}

TEST_F(CommandLine, ZipSuffixUnlessTheNameEndsInIt) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"diag", "diag.zip"}, {"diag.zip", "diag.zip"}, {"diag.ZIP", "diag.ZIP.zip"},
        {".zip", ".zip.zip"}, {"a.zi", "a.zi.zip"},     {"x.zip.txt", "x.zip.txt.zip"},
        {"a.zip", "a.zip"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.second, withZipSuffix(c.first)) << c.first;
}

// The poll lines by report state; the dots are the poll's count from 1 to 5.
TEST_F(CommandLine, ProgressLinesFollowTheReportState) {
    struct Row {
        int state;
        unsigned int dots;
        std::string line;
        bool ended;
    };
    const std::vector<Row> rows = {
        {0, 1, "Processing Device 3 of 12 .", false},
        {0, 5, "Processing Device 3 of 12 .....", false},
        {1, 2, "Formatting ..", false},
        {2, 3, "Done", true},
        {3, 1, "Done", true},
    };
    for (const Row &row : rows) {
        OSTRAPLN::ReportStatus status = {row.state, "device", "detail", 1, 2, 3, 12};
        bool ended = !row.ended;
        EXPECT_EQ(row.line, progressLine(status, row.dots, ended)) << row.state;
        EXPECT_EQ(row.ended, ended) << row.state;
    }
    OSTRAPLN::ReportStatus large = {0, "", "", 0, 0, 18446744073709551615ull, 1};
    bool ended = true;
    EXPECT_EQ("Processing Device 18446744073709551615 of 1 .", progressLine(large, 1, ended));
}

// A shorter line is padded to cover the longest one before it.
TEST_F(CommandLine, ProgressPrinterCoversTheLongerLineBefore) {
    Common::OutputStreamToBuffer out;
    printProgress(out, "Processing Device 1 of 2 .....");
    printProgress(out, "");
    printProgress(out, "Formatting .");
    printProgress(out, "Done");
    EXPECT_EQ("\rProcessing Device 1 of 2 ....."
              "\rFormatting .                  "
              "\rDone                          ",
              out.getBuffer());
    EXPECT_EQ(30u, ptMaxLen);
}

// A complete file replaces the target; a failed or empty one leaves the
// target as it was and no temporary file behind.
TEST_F(CommandLine, StagedFileAppearsOnlyWhenComplete) {
    TestUtil::TempDir folder;
    const std::string target = folder.file("report.zip");
    folder.write("report.zip", "old");
    {
        StagedOutputFile file(target);
        ASSERT_TRUE(file.isOpen());
        EXPECT_EQ(0u, file.temporaryPath().find(target));
        EXPECT_EQ(StagedOutputFile::NOTHING_WRITTEN, file.commit(true));
    }
    {
        StagedOutputFile file(target);
        file.stream().write("partial", 7);
        // Abandoned without a commit.
    }
    {
        std::ifstream in(target);
        EXPECT_EQ("old", std::string(std::istreambuf_iterator<char>(in), {}));
    }
    {
        StagedOutputFile file(target);
        file.stream().write("new", 3);
        EXPECT_EQ(StagedOutputFile::COMMITTED, file.commit(true));
    }
    std::ifstream in(target);
    EXPECT_EQ("new", std::string(std::istreambuf_iterator<char>(in), {}));
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(folder.path()),
                               std::filesystem::directory_iterator()));
    StagedOutputFile nowhere(folder.file("missing/report.zip"));
    EXPECT_FALSE(nowhere.isOpen());
    EXPECT_EQ(StagedOutputFile::WRITE_FAILED, nowhere.commit(false));
}

// A write the file system refuses (here: over the file size limit) fails
// the commit and leaves nothing.
TEST_F(CommandLine, StagedFileThatCannotBeWrittenLeavesNothing) {
    TestUtil::inFreshProcess([] {
        TestUtil::TempDir folder;
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {16, 16};
        ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limit));
        StagedOutputFile file(folder.file("out"));
        ASSERT_TRUE(file.isOpen());
        const std::string bytes(64, 'x');
        file.stream().write(bytes.data(), bytes.size());
        EXPECT_EQ(StagedOutputFile::WRITE_FAILED, file.commit(false));
        EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    });
}

// SIGINT and SIGTERM while a staged file exists (here: complete, not yet
// renamed) remove it, and still end the process as the signal does.
TEST_F(CommandLine, SignalRemovesTheStagedFile) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // "fast" forks this process, so the child writes in this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    TestUtil::TempDir folder;
    for (int signal : {SIGINT, SIGTERM}) {
        EXPECT_EXIT(
            {
                StagedOutputFile file(folder.file("report.zip"));
                file.stream().write("complete", 8);
                std::raise(signal);
            },
            ::testing::KilledBySignal(signal), "")
            << signal;
        EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << signal;
    }
    GTEST_FLAG_SET(death_test_style, style);
}
