#include "commandline.h"
#include "frontend.h"

#include "ZSDIAGCLI/outputtargetsupport.h"

#include "testutil/cleansignals.h"
#include "testutil/freshprocess.h"
#include "testutil/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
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
        OutputFile file(target);
        ASSERT_TRUE(file.isOpen());
        EXPECT_EQ(0u, file.temporaryPath().find(target));
        EXPECT_EQ(OutputFile::NOTHING_WRITTEN, file.commit(true));
    }
    {
        OutputFile file(target);
        file.stream().write("partial", 7);
        // Abandoned without a commit.
    }
    {
        std::ifstream in(target);
        EXPECT_EQ("old", std::string(std::istreambuf_iterator<char>(in), {}));
    }
    {
        OutputFile file(target);
        file.stream().write("new", 3);
        EXPECT_EQ(OutputFile::COMMITTED, file.commit(true));
    }
    std::ifstream in(target);
    EXPECT_EQ("new", std::string(std::istreambuf_iterator<char>(in), {}));
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(folder.path()),
                               std::filesystem::directory_iterator()));
    OutputFile nowhere(folder.file("missing/report.zip"));
    EXPECT_FALSE(nowhere.isOpen());
    EXPECT_EQ(OutputFile::WRITE_FAILED, nowhere.commit(false));
}

// A write the file system refuses (here: over the file size limit) fails
// the commit and leaves nothing.
TEST_F(CommandLine, StagedFileThatCannotBeWrittenLeavesNothing) {
    TestUtil::inFreshProcess([] {
        TestUtil::TempDir folder;
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {16, 16};
        ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limit));
        OutputFile file(folder.file("out"));
        ASSERT_TRUE(file.isOpen());
        const std::string bytes(64, 'x');
        file.stream().write(bytes.data(), bytes.size());
        EXPECT_EQ(OutputFile::WRITE_FAILED, file.commit(false));
        EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    });
}

// Each ending signal while a staged file exists (here: complete, not yet
// renamed) removes it and still ends the process as the signal does, with
// its core dump where it makes one; std::terminate (an exception nothing
// catches) removes it before the abort. Through a link the file it names
// keeps its old bytes and the link stays.
TEST_F(CommandLine, SignalRemovesTheStagedFile) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // "fast" forks this process, so the child writes in this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    TestUtil::TempDir folder, linkFolder;
    const std::string old = folder.write("old.zip", "old report");
    const std::string link = linkFolder.file("report.zip");
    ASSERT_EQ(0, symlink(old.c_str(), link.c_str()));
    // SIGABRT stands for std::terminate.
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGABRT}) {
        for (const std::string &target : {folder.file("report.zip"), link}) {
            EXPECT_EXIT(
                {
                    TestUtil::noCoreDump();
                    TestUtil::defaultSignals({signal});
                    OutputFile file(target);
                    file.stream().write("complete", 8);
                    if (signal == SIGABRT)
                        std::terminate();
                    std::raise(signal);
                },
                ::testing::KilledBySignal(signal), "")
                << signal << " " << target;
        }
        EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(folder.path()),
                                   std::filesystem::directory_iterator()))
            << signal;
        EXPECT_EQ("old report", FrontEndTest::wholeFileText(old)) << signal;
        EXPECT_EQ(mode_t(S_IFLNK), FrontEndTest::fileKind(link)) << signal;
    }
    GTEST_FLAG_SET(death_test_style, style);
}

namespace {

// A private character device node of the memory driver: minor 3 the null
// device, 7 the full one. False where nodes cannot be made.
bool partsMakeMemoryNode(const std::string &path, unsigned minor) {
    return mknod(path.c_str(), S_IFCHR | 0600, makedev(1, minor)) == 0;
}

} // namespace

// Each kind of target as the output file takes it: an absent path and a
// regular file are staged and renamed; a symbolic link (to a file, to none,
// through a chain of relative links) is followed to its end, where the file
// is staged beside the file it names and renamed over it, the links staying
// as they were; a character device and a FIFO, directly or through a link,
// are written in place and keep their kind, the FIFO's reader getting every
// byte; a directory, a socket, a block device and a loop of links are not
// opened. No temporary file stays behind.
TEST_F(CommandLine, OutputFileTakesEachKindOfTargetAsItIs) {
    TestUtil::TempDir folder;
    std::string content;
    for (int i = 0; i < 5000; ++i)
        content += "report line " + std::to_string(i) + "\n";
    const std::string stale(content.size() + 100, 'o');

    struct Row {
        const char *name;
        std::string target;
        mode_t kind; // of the target afterwards
        bool opens;
        bool staged;
        std::string shown; // where the bytes land, when it is a file to read
    };
    const std::string absent = folder.file("absent.txt");
    const std::string regular = folder.write("regular.txt", stale);
    const std::string named = folder.write("named.txt", stale);
    const std::string link = folder.file("link.txt");
    ASSERT_EQ(0, symlink(named.c_str(), link.c_str()));
    const std::string dangling = folder.file("dangling.txt");
    ASSERT_EQ(0, symlink(folder.file("made.txt").c_str(), dangling.c_str()));
    // chain.txt -> reports/current.txt -> kept.txt, each relative to the
    // folder of its link.
    ASSERT_EQ(0, mkdir(folder.file("reports").c_str(), 0700));
    const std::string kept = folder.write("reports/kept.txt", stale);
    const std::string chain = folder.file("chain.txt");
    ASSERT_EQ(0, symlink("kept.txt", folder.file("reports/current.txt").c_str()));
    ASSERT_EQ(0, symlink("reports/current.txt", chain.c_str()));
    const std::string null = folder.file("null");
    const std::string full = folder.file("full");
    if (!partsMakeMemoryNode(null, 3) || !partsMakeMemoryNode(full, 7))
        GTEST_SKIP() << "device nodes cannot be made here";
    const std::string nullLink = folder.file("null-link");
    ASSERT_EQ(0, symlink("null", nullLink.c_str()));
    const std::string fifo = folder.file("fifo");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    const std::string fifoLink = folder.file("fifo-link");
    ASSERT_EQ(0, symlink(fifo.c_str(), fifoLink.c_str()));
    const std::string directory = folder.file("folder");
    ASSERT_EQ(0, mkdir(directory.c_str(), 0700));
    const std::string directoryLink = folder.file("folder-link");
    ASSERT_EQ(0, symlink("folder", directoryLink.c_str()));
    const std::string block = folder.file("block");
    ASSERT_EQ(0, mknod(block.c_str(), S_IFBLK | 0600, makedev(240, 77)));
    const std::string blockLink = folder.file("block-link");
    ASSERT_EQ(0, symlink("block", blockLink.c_str()));
    const std::string loop = folder.file("loop");
    ASSERT_EQ(0, symlink("loop", loop.c_str()));
    const std::string socketPath = folder.file("socket");
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address));

    const std::vector<Row> rows = {
        {"absent", absent, S_IFREG, true, true, absent},
        {"regular file", regular, S_IFREG, true, true, regular},
        {"link to a file", link, S_IFLNK, true, true, named},
        {"link to nothing", dangling, S_IFLNK, true, true, folder.file("made.txt")},
        {"chain of relative links", chain, S_IFLNK, true, true, kept},
        {"null device", null, S_IFCHR, true, false, ""},
        {"link to the null device", nullLink, S_IFLNK, true, false, ""},
        {"fifo", fifo, S_IFIFO, true, false, ""},
        {"link to a fifo", fifoLink, S_IFLNK, true, false, ""},
        {"directory", directory, S_IFDIR, false, false, ""},
        {"link to a directory", directoryLink, S_IFLNK, false, false, ""},
        {"block device", block, S_IFBLK, false, false, ""},
        {"link to a block device", blockLink, S_IFLNK, false, false, ""},
        {"loop of links", loop, S_IFLNK, false, false, ""},
        {"socket", socketPath, S_IFSOCK, false, false, ""},
    };
    for (const Row &row : rows) {
        std::unique_ptr<FrontEndTest::FifoReader> reader;
        if (row.target == fifo || row.target == fifoLink)
            reader.reset(new FrontEndTest::FifoReader(fifo));
        OutputFile file(row.target);
        EXPECT_EQ(row.opens, file.isOpen()) << row.name;
        EXPECT_EQ(row.staged, file.staged()) << row.name;
        if (row.staged) {
            // Beside the file the bytes land in, so the rename stays there.
            EXPECT_EQ(0u, file.temporaryPath().find(row.shown + ".tmp"))
                << row.name << ": " << file.temporaryPath();
        }
        file.stream().write(content.data(), content.size());
        EXPECT_EQ(row.opens ? OutputFile::COMMITTED : OutputFile::WRITE_FAILED, file.commit(true))
            << row.name;
        EXPECT_EQ(row.kind, FrontEndTest::fileKind(row.target)) << row.name;
        if (!row.shown.empty()) {
            EXPECT_EQ(content, FrontEndTest::wholeFileText(row.shown)) << row.name;
        }
        if (reader) {
            EXPECT_EQ(content, reader->received()) << row.name;
        }
    }
    EXPECT_EQ(named, std::filesystem::read_symlink(link).string());
    EXPECT_EQ("reports/current.txt", std::filesystem::read_symlink(chain).string());
    EXPECT_EQ("kept.txt", std::filesystem::read_symlink(folder.file("reports/current.txt")));
    EXPECT_EQ(mode_t(S_IFCHR), FrontEndTest::fileKind(null));
    EXPECT_EQ(mode_t(S_IFIFO), FrontEndTest::fileKind(fifo));
    EXPECT_TRUE(std::filesystem::is_empty(directory));
    close(listener);

    // The full device takes the bytes in place and fails them.
    {
        OutputFile file(full);
        ASSERT_TRUE(file.isOpen());
        file.stream().write(content.data(), content.size());
        EXPECT_EQ(OutputFile::WRITE_FAILED, file.commit(false));
        EXPECT_EQ(mode_t(S_IFCHR), FrontEndTest::fileKind(full));
    }
    // A run through a link that writes nothing leaves the file it names as
    // it was.
    folder.write("named.txt", stale);
    {
        OutputFile file(link);
        ASSERT_TRUE(file.isOpen());
        EXPECT_EQ(OutputFile::NOTHING_WRITTEN, file.commit(true));
    }
    EXPECT_EQ(stale, FrontEndTest::wholeFileText(named));

    std::vector<std::string> left;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder.path()))
        left.push_back(entry.path().lexically_relative(folder.path()).string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(
        std::vector<std::string>(
            {"absent.txt", "block",       "block-link", "chain.txt",           "dangling.txt",
             "fifo",       "fifo-link",   "folder",     "folder-link",         "full",
             "link.txt",   "loop",        "made.txt",   "named.txt",           "null",
             "null-link",  "regular.txt", "reports",    "reports/current.txt", "reports/kept.txt",
             "socket"}),
        left);
}

namespace {

// The names a folder holds, with what each is (see entryFacts).
std::vector<std::string> folderFacts(const std::string &folder) {
    std::vector<std::string> facts;
    for (const std::string &name : FrontEndTest::namesIn(folder))
        facts.push_back(name + " " + FrontEndTest::entryFacts(folder + "/" + name));
    return facts;
}

} // namespace

// In a sticky folder that every user may write, a name another user set up
// there is refused, whatever the kernel's own protections are set to: a link
// (to a file, to nothing, to a FIFO, to a character device, and the second
// link of a chain) and a FIFO, a character device or a file, owned neither
// by the caller nor by the folder's owner. Nothing opens and nothing is
// made, what a link leads to stays as it was, and a FIFO's reader gets
// nothing. The same names owned by the folder's owner or by the caller are
// written as any other: through the links, in place, or staged.
TEST_F(CommandLine, NamesAnotherUserPlantedInASharedFolderAreRefused) {
    FrontEndTest::SharedFolders folders;
    if (!folders.ready())
        GTEST_SKIP() << "no other user's files can be made here (not root)";
    const std::string secretText = "the caller's own report";
    const std::string secret = folders.privateFile("secret.zip", secretText, 0600);
    const std::string fresh = folders.privateFolder("fresh.zip");
    const std::string fifo = folders.privateFolder("fifo");
    const std::string null = folders.privateFolder("null");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    if (!partsMakeMemoryNode(null, 3))
        GTEST_SKIP() << "device nodes cannot be made here";

    // Each owner's names, prefixed with who owns them.
    const struct {
        const char *prefix;
        uid_t owner;
        bool refused;
    } owners[] = {
        {"other-", FrontEndTest::OTHER_USER, true},
        {"owner-", FrontEndTest::FOLDER_OWNER, false},
        {"mine-", 0, false},
    };
    for (const auto &owner : owners) {
        const std::string p = folders.shared(owner.prefix);
        const auto plant = [&] {
            return symlink(secret.c_str(), (p + "to-file").c_str()) == 0 &&
                   symlink(fresh.c_str(), (p + "dangling").c_str()) == 0 &&
                   symlink(fifo.c_str(), (p + "to-fifo").c_str()) == 0 &&
                   symlink(null.c_str(), (p + "to-null").c_str()) == 0 &&
                   symlink(secret.c_str(), (p + "second").c_str()) == 0 &&
                   mkfifo((p + "fifo").c_str(), 0600) == 0 &&
                   (std::ofstream(p + "file") << "planted").good();
        };
        if (owner.owner == 0)
            ASSERT_TRUE(plant());
        else
            ASSERT_TRUE(FrontEndTest::asUser(owner.owner, plant)) << owner.prefix;
        // The caller's own link to the owner's: a chain through it.
        ASSERT_EQ(0,
                  symlink((std::string(owner.prefix) + "second").c_str(), (p + "first").c_str()));
        ASSERT_TRUE(partsMakeMemoryNode(p + "null", 3));
        ASSERT_EQ(0, lchown((p + "null").c_str(), owner.owner, owner.owner));
    }

    const std::string content = "the new report\n";
    const struct {
        const char *name;
        std::string landed; // the file that gets the content, if any
        std::string fifo;   // the FIFO whose reader gets it, if any
    } kinds[] = {
        {"to-file", secret, ""}, {"dangling", fresh, ""}, {"to-fifo", "", fifo},
        {"to-null", "", ""},     {"first", secret, ""},   {"fifo", "", "fifo"},
        {"null", "", ""},        {"file", "file", ""},
    };
    for (const auto &owner : owners) {
        for (const auto &kind : kinds) {
            const std::string name = std::string(owner.prefix) + kind.name;
            // A bare name stands for the owner's own entry of that name.
            const auto own = [&](const std::string &path) {
                return path.find('/') == std::string::npos && !path.empty()
                           ? folders.shared(owner.prefix + path)
                           : path;
            };
            const std::string landed = own(kind.landed), fifoRead = own(kind.fifo);
            const std::vector<std::string> sharedBefore = folderFacts(folders.shared());
            const std::vector<std::string> privateBefore = folderFacts(folders.privateFolder());
            std::unique_ptr<FrontEndTest::FifoReader> reader;
            if (!fifoRead.empty())
                reader.reset(new FrontEndTest::FifoReader(fifoRead));
            {
                OutputFile file(folders.shared(name));
                EXPECT_EQ(!owner.refused, file.isOpen()) << name;
                file.stream().write(content.data(), content.size());
                EXPECT_EQ(owner.refused ? OutputFile::WRITE_FAILED : OutputFile::COMMITTED,
                          file.commit(true))
                    << name;
            }
            if (owner.refused) {
                if (reader)
                    FrontEndTest::releaseFifoReader(fifoRead);
                EXPECT_EQ(sharedBefore, folderFacts(folders.shared())) << name;
                EXPECT_EQ(privateBefore, folderFacts(folders.privateFolder())) << name;
            } else if (!landed.empty()) {
                EXPECT_EQ(content, FrontEndTest::wholeFileText(landed)) << name;
            }
            if (reader) {
                EXPECT_EQ(owner.refused ? "" : content, reader->received()) << name;
            }
            // Back as it was for the next row.
            folders.privateFile("secret.zip", secretText, 0600);
            unlink(fresh.c_str());
        }
    }
    EXPECT_EQ(mode_t(S_IFCHR), FrontEndTest::fileKind(null));
    EXPECT_EQ(mode_t(S_IFIFO), FrontEndTest::fileKind(fifo));
}

// A file replaced through a link keeps its owner, group and permissions
// (not its set-id bits): a report of another user's, 0600, stays theirs and
// 0600, with the new content under a new inode. A file with a second hard
// link is written in place, so both names see the new content, and it is cut
// first (nothing of a longer old content is left behind).
TEST_F(CommandLine, AReplacedFileKeepsItsOwnerAndModeAndHardLinksStayTogether) {
    FrontEndTest::SharedFolders folders;
    if (!folders.ready())
        GTEST_SKIP() << "no other user's files can be made here (not root)";
    const std::string theirs = folders.privateFile("theirs.zip", "their old report", 0600);
    ASSERT_EQ(0, chown(theirs.c_str(), FrontEndTest::OTHER_USER, FrontEndTest::FOLDER_OWNER));
    ASSERT_EQ(0, chmod(theirs.c_str(), 06640));
    const std::string link = folders.shared("report.zip");
    ASSERT_EQ(0, symlink(theirs.c_str(), link.c_str()));
    struct stat before, after;
    ASSERT_EQ(0, stat(theirs.c_str(), &before));
    {
        OutputFile file(link);
        ASSERT_TRUE(file.staged());
        file.stream().write("new", 3);
        ASSERT_EQ(OutputFile::COMMITTED, file.commit(true));
    }
    ASSERT_EQ(0, lstat(theirs.c_str(), &after));
    EXPECT_EQ(FrontEndTest::OTHER_USER, after.st_uid);
    EXPECT_EQ(FrontEndTest::FOLDER_OWNER, after.st_gid);
    EXPECT_EQ(mode_t(S_IFREG | 0640), after.st_mode);
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_EQ("new", FrontEndTest::wholeFileText(theirs));
    EXPECT_EQ(mode_t(S_IFLNK), FrontEndTest::fileKind(link));

    const std::string first = folders.privateFile("first.zip", std::string(1000, 'o'), 0640);
    const std::string second = folders.privateFolder("second.zip");
    ASSERT_EQ(0, ::link(first.c_str(), second.c_str()));
    ASSERT_EQ(0, stat(first.c_str(), &before));
    {
        OutputFile file(second);
        ASSERT_TRUE(file.isOpen());
        EXPECT_FALSE(file.staged());
        EXPECT_EQ(std::string(1000, 'o'), FrontEndTest::wholeFileText(first))
            << "not cut before writing begins";
        file.stream().write("new", 3);
        ASSERT_EQ(OutputFile::COMMITTED, file.commit(true));
    }
    EXPECT_EQ("new", FrontEndTest::wholeFileText(first));
    EXPECT_EQ("new", FrontEndTest::wholeFileText(second));
    ASSERT_EQ(0, stat(second.c_str(), &after));
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(2u, after.st_nlink);
    EXPECT_EQ(std::vector<std::string>({"first.zip", "second.zip", "theirs.zip"}),
              FrontEndTest::namesIn(folders.privateFolder()));
}

// Where the folder of the file cannot take the temporary file (another
// user's folder that the caller may not write, though the file in it is
// writable by all), nothing opens and the folder is named as the reason.
TEST_F(CommandLine, AFolderThatTakesNoFileIsNamed) {
    FrontEndTest::SharedFolders folders;
    if (!folders.ready())
        GTEST_SKIP() << "no other user's files can be made here (not root)";
    const std::string folder = folders.privateFolder("reports");
    ASSERT_TRUE(TestUtil::makeFolder(folder, 0755));
    ASSERT_EQ(0, chmod(folders.privateFolder().c_str(), 0755));
    const std::string open = folders.privateFile("reports/report.zip", "old", 0666);
    const std::string link = folders.shared("report.zip");
    ASSERT_TRUE(FrontEndTest::asUser(FrontEndTest::OTHER_USER, [&] {
        if (symlink(open.c_str(), link.c_str()) != 0)
            return false;
        OutputFile direct(open), through(link);
        return !direct.isOpen() && direct.unwritableFolder() == folder && !through.isOpen() &&
               through.unwritableFolder() == folder;
    }));
    EXPECT_EQ("old", FrontEndTest::wholeFileText(open));
    EXPECT_EQ(std::vector<std::string>({"report.zip"}), FrontEndTest::namesIn(folder));
}

// A link of a process's open descriptors in /proc whose text names no file
// (a pipe: "pipe:[...]") leads where the kernel takes it: the pipe is written
// in place, as /dev/stdout on a pipe is.
TEST_F(CommandLine, AnOpenDescriptorsLinkLeadsToItsPipe) {
    int ends[2];
    ASSERT_EQ(0, pipe(ends));
    {
        OutputFile file("/proc/self/fd/" + std::to_string(ends[1]));
        ASSERT_TRUE(file.isOpen());
        EXPECT_FALSE(file.staged());
        file.stream().write("through the pipe", 16);
        EXPECT_EQ(OutputFile::COMMITTED, file.commit(true));
    }
    close(ends[1]);
    char bytes[64];
    const ssize_t got = read(ends[0], bytes, sizeof bytes);
    close(ends[0]);
    EXPECT_EQ("through the pipe", std::string(bytes, got > 0 ? size_t(got) : 0));
}

// A name too long for the temporary name beside it is staged under a short
// one in its folder ("vardex" and the same tail), then renamed over it.
TEST_F(CommandLine, ALongNameIsStagedUnderAShortOne) {
    TestUtil::TempDir folder;
    const std::string target = folder.file(std::string(250, 'r') + ".zip");
    OutputFile file(target);
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(0u, file.temporaryPath().find(folder.file("vardex.tmp"))) << file.temporaryPath();
    file.stream().write("new", 3);
    EXPECT_EQ(OutputFile::COMMITTED, file.commit(true));
    EXPECT_EQ("new", FrontEndTest::wholeFileText(target));
    EXPECT_EQ(1u, FrontEndTest::namesIn(folder.path()).size());
}
