#include "ZSDIAGCLI/frontendtestsupport.h"
#include "ZSDIAGCLI/outputtargetsupport.h"
#include "testutil/cleansignals.h"
#include "testutil/freshprocess.h"
#include "testutil/namedthreads.h"
#include "testutil/stackoverflow.h"
#include "testutil/tempdir.h"
#include "testutil/zipmembers.h"

#include "deflatesegments.h"
#include "frontend.h"
#include "libostrapln.h"
#include "outputstream.h"
#include "threadnames.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

using namespace FrontEndTest;

namespace {

// The tool on the built-in simulated server, each test in a fresh process.
class OutputTargets : public DemoServerRuns {};

// The front end with the real console stream, standard output (and, around
// the run, standard error) sent to the files given, and the command cache a
// new process has; the exit code.
int runOnConsole(const std::vector<std::string> &arguments, const std::string &out,
                 const std::string &err) {
    std::fflush(stdout);
    std::fflush(stderr);
    const int savedOut = dup(1), savedErr = dup(2);
    const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(outFd, 1);
    dup2(errFd, 2);
    int code = -1;
    {
        Common::OutputStreamToConsole console;
        code = runFrontEndOn(console, arguments);
    }
    // What failed to reach the full device stays behind in the buffer.
    std::fflush(stdout);
    std::fflush(stderr);
    clearerr(stdout);
    dup2(savedOut, 1);
    dup2(savedErr, 2);
    close(outFd);
    close(errFd);
    close(savedOut);
    close(savedErr);
    return code;
}

// A small tmpfs mounted on a folder in a mount namespace of this process
// alone (inside a user namespace of its own where the process may not mount
// otherwise), unmounted when done.
class SmallFileSystem {
public:
    SmallFileSystem(const std::string &folder, const std::string &size) : m_folder(folder) {
        const std::string options = "size=" + size;
        m_mounted = privateMounts() &&
                    mount("vardex-test", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallFileSystem() {
        if (m_mounted)
            umount2(m_folder.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    // False where neither namespace may be had here.
    bool mounted() const { return m_mounted; }

private:
    static bool writeProcFile(const char *path, const std::string &text) {
        std::ofstream out(path);
        out << text;
        out.close();
        return !out.fail();
    }
    static bool privateMounts() {
        if (unshare(CLONE_NEWNS) != 0) {
            const std::string uid = std::to_string(getuid()), gid = std::to_string(getgid());
            if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 ||
                !writeProcFile("/proc/self/setgroups", "deny") ||
                !writeProcFile("/proc/self/uid_map", "0 " + uid + " 1") ||
                !writeProcFile("/proc/self/gid_map", "0 " + gid + " 1"))
                return false;
        }
        // Nothing mounted here reaches the other processes.
        return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }

    std::string m_folder;
    bool m_mounted;
};

// Writes a file until its file system has no room left.
void fillUp(const std::string &path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    const std::string chunk(65536, 'f');
    while (write(fd, chunk.data(), chunk.size()) > 0) {
    }
    close(fd);
}

} // namespace

// "-kvr -txt -f" onto each kind of target: an absent path and a regular file
// get the text; a link stays a link and the file it names gets the text; a
// private null device stays a character device; a FIFO's reader gets every
// byte; a private full device fails the run with the write message; a
// directory fails at once with the open message, before any command.
TEST_F(OutputTargets, TheTextReportGoesIntoEachKindOfTarget) {
    TestUtil::inFreshProcess([this] {
        sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
        TestUtil::TempDir folder;
        const std::string absent = folder.file("absent.txt");
        ASSERT_EQ(0, runWith({"-kvr", "-txt", "-f", absent}).exitCode);
        const std::string text = untimedReport(wholeFileText(absent));
        ASSERT_NE(std::string::npos, text.find("Report for")) << text.substr(0, 200);

        const std::string regular = folder.write("regular.txt", "old report");
        EXPECT_EQ(0, runWith({"-kvr", "-txt", "-f", regular}).exitCode);
        EXPECT_EQ(text, untimedReport(wholeFileText(regular)));

        const std::string named = folder.write("named.txt", std::string(text.size() * 2, 'o'));
        const std::string link = folder.file("link.txt");
        ASSERT_EQ(0, symlink(named.c_str(), link.c_str()));
        EXPECT_EQ(0, runWith({"-kvr", "-txt", "-f", link}).exitCode);
        EXPECT_EQ(mode_t(S_IFLNK), fileKind(link));
        EXPECT_EQ(text, untimedReport(wholeFileText(named)));

        const std::string null = folder.file("null"), full = folder.file("full");
        if (mknod(null.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0 ||
            mknod(full.c_str(), S_IFCHR | 0600, makedev(1, 7)) != 0)
            GTEST_SKIP() << "device nodes cannot be made here";
        const RunResult toNull = runWith({"-kvr", "-txt", "-f", null});
        EXPECT_EQ(0, toNull.exitCode);
        EXPECT_EQ(BANNER, toNull.output);
        EXPECT_EQ(mode_t(S_IFCHR), fileKind(null));
        const RunResult toFull = runWith({"-kvr", "-txt", "-f", full});
        EXPECT_EQ(1, toFull.exitCode);
        EXPECT_EQ(BANNER + "Error: Unable to write " + full + "\n", toFull.output);
        EXPECT_EQ(mode_t(S_IFCHR), fileKind(full));

        const std::string fifo = folder.file("fifo");
        ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
        {
            FifoReader reader(fifo);
            EXPECT_EQ(0, runWith({"-kvr", "-txt", "-f", fifo}).exitCode);
            EXPECT_EQ(text, untimedReport(reader.received()));
        }
        EXPECT_EQ(mode_t(S_IFIFO), fileKind(fifo));

        const std::string directory = folder.file("folder");
        ASSERT_EQ(0, mkdir(directory.c_str(), 0700));
        sleeps.clear();
        const RunResult toDirectory = runWith({"-kvr", "-txt", "-f", directory});
        EXPECT_EQ(1, toDirectory.exitCode);
        EXPECT_EQ(BANNER + "Error: Unable to open " + directory + "\n", toDirectory.output);
        EXPECT_TRUE(sleeps.all().empty()) << "no report polled";
        EXPECT_TRUE(std::filesystem::is_empty(directory));

        EXPECT_EQ(std::vector<std::string>({"absent.txt", "fifo", "folder", "full", "link.txt",
                                            "named.txt", "null", "regular.txt"}),
                  namesIn(folder.path()));
    });
}

// Every command that writes a file takes a link the same way: the archive
// of "-kvr -f", "-ssd -f" and "-logs -f" reaches the file the link names, a
// whole zip, and the link stays; onto a directory each gives its open
// message and exit code 1.
TEST_F(OutputTargets, EveryArchiveCommandWritesThroughALink) {
    TestUtil::inFreshProcess([this] {
        sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
        TestUtil::TempDir folder;
        const std::string directory = folder.file("folder.zip");
        ASSERT_EQ(0, mkdir(directory.c_str(), 0700));
        const struct {
            const char *command;
            const char *firstMember;
            std::string directoryMessage;
        } rows[] = {
            {"-kvr", "KVRReport.htm", "Error: Unable to open " + directory + "\n"},
            {"-ssd", "ZentaSSDWearGaugeReport.txt", "Error: Unable to open " + directory + "\n"},
            {"-logs", "serial_log_slot_0.txt",
             "Error: Unable to create output file at the location provided.\n"},
        };
        for (const auto &row : rows) {
            const std::string named = folder.write(std::string(row.command + 1) + ".bin", "old");
            const std::string link = folder.file(std::string(row.command + 1) + ".zip");
            ASSERT_EQ(0, symlink(named.c_str(), link.c_str()));
            EXPECT_EQ(0, runWith({row.command, "-f", link}).exitCode) << row.command;
            EXPECT_EQ(mode_t(S_IFLNK), fileKind(link)) << row.command;
            const TestUtil::ZipMembers members = TestUtil::readZipMembers(named);
            ASSERT_FALSE(members.empty()) << row.command;
            EXPECT_EQ(row.firstMember, members.front().first) << row.command;
            if (std::string(row.command) != "-logs") {
                EXPECT_EQ(0, OSTRAPLN::ValidateReport(link).code) << row.command;
            }

            const RunResult toDirectory = runWith({row.command, "-f", directory});
            EXPECT_EQ(1, toDirectory.exitCode) << row.command;
            EXPECT_EQ(BANNER + row.directoryMessage, toDirectory.output) << row.command;
        }
        EXPECT_TRUE(std::filesystem::is_empty(directory));
    });
}

// Standard output on the full device: the device listing, "-kvr -txt",
// "-eventlog" and "-ctrlinfo" lose what they print, so each exits with 1 and
// says so on standard error; onto a regular file the same runs exit with 0.
TEST_F(OutputTargets, ALostConsoleOutputFailsTheRun) {
    TestUtil::inFreshProcess([this] {
        sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
        TestUtil::TempDir folder;
        const std::string full = folder.file("full");
        if (mknod(full.c_str(), S_IFCHR | 0600, makedev(1, 7)) != 0)
            GTEST_SKIP() << "device nodes cannot be made here";
        const std::string err = folder.file("stderr.txt");
        const std::vector<std::vector<std::string>> lines = {
            {}, {"-kvr", "-txt"}, {"-eventlog"}, {"-ctrlinfo"}};
        for (const std::vector<std::string> &line : lines) {
            const std::string name = line.empty() ? "listing" : line[0];
            EXPECT_EQ(1, runOnConsole(line, full, err)) << name;
            EXPECT_EQ("Error: Unable to write to standard output.\n", wholeFileText(err)) << name;
            const std::string out = folder.file("stdout.txt");
            EXPECT_EQ(0, runOnConsole(line, out, err)) << name;
            EXPECT_EQ("", wholeFileText(err)) << name;
            const std::string printed = wholeFileText(out);
            EXPECT_EQ(0u, printed.find(BANNER)) << name;
            if (line.empty()) {
                EXPECT_NE(std::string::npos, printed.find("Diagnosable devices:\n   ")) << printed;
            }
        }
    });
}

// Standard output on the full device while a command writes its file:
// "-kvr -f", "-kvr -v -f", "-kvr -txt -f", "-ssd -f", "-logs -f" and
// "-val -v -f" lose what they print, so each exits with 1 and says so on
// standard error; the file each writes is complete, and stays.
TEST_F(OutputTargets, ALostConsoleFailsEveryCommandThatWritesAFile) {
    TestUtil::inFreshProcess([this] {
        sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
        TestUtil::TempDir folder;
        const std::string full = folder.file("full");
        if (mknod(full.c_str(), S_IFCHR | 0600, makedev(1, 7)) != 0)
            GTEST_SKIP() << "device nodes cannot be made here";
        const std::string err = folder.file("stderr.txt");
        const std::string archive = folder.file("report.zip"), text = folder.file("report.txt");
        const std::string ssd = folder.file("ssd.zip"), logs = folder.file("logs.zip");
        const auto validArchive = [](const std::string &path) {
            return OSTRAPLN::ValidateReport(path).code == 0;
        };
        const struct {
            std::vector<std::string> line;
            std::string file;
            std::function<bool(const std::string &)> complete;
        } rows[] = {
            {{"-kvr", "-f", archive}, archive, validArchive},
            {{"-kvr", "-v", "-f", archive}, archive, validArchive},
            {{"-kvr", "-txt", "-f", text},
             text,
             [](const std::string &path) {
                 const std::string report = wholeFileText(path);
                 return report.find("Report for") != std::string::npos;
             }},
            {{"-ssd", "-f", ssd}, ssd, validArchive},
            {{"-logs", "-f", logs},
             logs,
             [](const std::string &path) { return !TestUtil::readZipMembers(path).empty(); }},
            {{"-val", "-v", "-f", archive}, archive, validArchive},
        };
        for (const auto &row : rows) {
            std::string name;
            for (const std::string &word : row.line)
                name += word + " ";
            if (row.line[0] != "-val")
                unlink(row.file.c_str());
            EXPECT_EQ(1, runOnConsole(row.line, full, err)) << name;
            EXPECT_EQ("Error: Unable to write to standard output.\n", wholeFileText(err)) << name;
            EXPECT_TRUE(row.complete(row.file)) << name;
        }
        EXPECT_EQ(std::vector<std::string>(
                      {"full", "logs.zip", "report.txt", "report.zip", "ssd.zip", "stderr.txt"}),
                  namesIn(folder.path()));
    });
}

// A run through a symbolic link that fails part-way keeps the old report.
// The link's folder has room; the report it names lies on a small file
// system that is full. Each command that writes a file stages its file
// beside the report, so it fails with its message and exit code 1, the old
// report stays byte for byte (and valid), the link stays as it was and no
// temporary file is left anywhere. With room again, the same run replaces
// the report through the link.
TEST_F(OutputTargets, AFailedRunThroughALinkKeepsTheOldReport) {
    TestUtil::inFreshProcess([this] {
        sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
        TestUtil::TempDir folder;
        const std::string disk = folder.file("disk");
        ASSERT_EQ(0, mkdir(disk.c_str(), 0700));
        SmallFileSystem small(disk, "8m");
        if (!small.mounted())
            GTEST_SKIP() << "no file system can be mounted here";
        const std::string old = disk + "/old.zip";
        ASSERT_EQ(0, runWith({"-kvr", "-f", old}).exitCode);
        ASSERT_EQ(0, OSTRAPLN::ValidateReport(old).code);
        const std::string oldBytes = wholeFileText(old);
        const std::string link = folder.file("report.zip");
        ASSERT_EQ(0, symlink("disk/old.zip", link.c_str()));
        fillUp(disk + "/filler");

        const std::string cannotWrite = BANNER + "Error: Unable to write " + link + "\n";
        const struct {
            std::vector<std::string> line;
            std::string output;
        } rows[] = {
            {{"-kvr", "-f", link}, cannotWrite},
            {{"-ssd", "-f", link}, cannotWrite},
            {{"-kvr", "-txt", "-f", link}, cannotWrite},
            {{"-logs", "-f", link},
             BANNER + "Error: Unable to create output file at the location provided.\n"},
        };
        for (const auto &row : rows) {
            const RunResult run = runWith(row.line);
            EXPECT_EQ(1, run.exitCode) << row.line[0];
            EXPECT_EQ(row.output, run.output) << row.line[0];
            EXPECT_EQ(mode_t(S_IFLNK), fileKind(link)) << row.line[0];
            EXPECT_EQ("disk/old.zip", std::filesystem::read_symlink(link).string());
            EXPECT_TRUE(oldBytes == wholeFileText(old)) << row.line[0];
            EXPECT_EQ(std::vector<std::string>({"filler", "old.zip"}), namesIn(disk));
            EXPECT_EQ(std::vector<std::string>({"disk", "report.zip"}), namesIn(folder.path()));
        }
        EXPECT_EQ(0, OSTRAPLN::ValidateReport(link).code);

        struct stat before, after;
        ASSERT_EQ(0, stat(old.c_str(), &before));
        ASSERT_EQ(0, unlink((disk + "/filler").c_str()));
        EXPECT_EQ(0, runWith({"-kvr", "-f", link}).exitCode);
        EXPECT_EQ(mode_t(S_IFLNK), fileKind(link));
        ASSERT_EQ(0, stat(old.c_str(), &after));
        EXPECT_NE(before.st_ino, after.st_ino) << "the report was replaced, not rewritten";
        EXPECT_EQ(0, OSTRAPLN::ValidateReport(link).code);
        EXPECT_EQ(std::vector<std::string>({"old.zip"}), namesIn(disk));
        EXPECT_EQ(std::vector<std::string>({"disk", "report.zip"}), namesIn(folder.path()));
    });
}

// Each ending signal taken by a thread beside the walk, in the middle of
// the walk (the one that writes the report's documents, one that deflates a
// member): the process ends by the signal and nothing of the archive, staged
// or whole, stays behind. The threads are found by their names, whatever
// else runs in the process (a sanitizer's own thread).
TEST_F(OutputTargets, ASignalOnTheDocumentsWriterLeavesNothingBehind) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // "fast" forks this process, so the child writes in this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    TestUtil::TempDir folder;
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE})
        for (const char *target : {Common::ThreadNames::DOCUMENTS, Common::ThreadNames::DEFLATE}) {
            EXPECT_EXIT(
                {
                    TestUtil::noCoreDump();
                    TestUtil::defaultSignals({signal});
                    sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
                    unsigned besideWriter = 0;
                    kernel.setCallObserver([&besideWriter, signal, target](const Sim::SimCall &) {
                        // The walk's commands come from the report thread;
                        // beside it run the three members' deflating
                        // threads and the writer.
                        if (TestUtil::thisThreadName() != Common::ThreadNames::REPORT)
                            return;
                        const std::vector<pid_t> writer =
                            TestUtil::threadsNamed(Common::ThreadNames::DOCUMENTS);
                        const std::vector<pid_t> deflating =
                            TestUtil::threadsNamed(Common::ThreadNames::DEFLATE);
                        if (writer.size() != 1 || deflating.size() != 3 || ++besideWriter != 40)
                            return;
                        const pid_t taker = target == Common::ThreadNames::DOCUMENTS
                                                ? writer.front()
                                                : deflating.front();
                        syscall(SYS_tgkill, getpid(), taker, signal);
                    });
                    runWith({"-kvr", "-f", folder.file("report.zip")});
                    std::exit(0);
                },
                ::testing::KilledBySignal(signal), "")
                << signal << " " << target;
            EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << signal << " " << target;
        }
    GTEST_FLAG_SET(death_test_style, style);
}

namespace {

// Whether a thread beside the main one has failed its allocation.
std::atomic<bool> allocationFailed(false);

// A deflate call that fails as an allocation does, once, on the first thread
// but the process's main one to call it: it throws where nothing catches it.
// Only one thread throws: two ending by std::terminate at once would let the
// second abort with "terminate called recursively" before the first says what
// it threw.
int deflateWithoutMemoryBesideTheMain(::z_stream_s *stream, int flush) {
    if (static_cast<pid_t>(syscall(SYS_gettid)) != getpid() && !allocationFailed.exchange(true))
        throw std::bad_alloc();
    return ::deflate(stream, flush);
}

} // namespace

// An allocation that fails on a thread beside the walk ends the process by
// std::terminate; the staged file goes before the abort, and the old report
// stays as it was.
TEST_F(OutputTargets, AnAllocationThatFailsBesideTheWalkLeavesNothingBehind) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "fast");
    TestUtil::TempDir folder;
    const std::string old = folder.write("report.zip", "the old report");
    EXPECT_EXIT(
        {
            TestUtil::noCoreDump();
            sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
            allocationFailed = false;
            Common::Compression::setDeflateCall(&deflateWithoutMemoryBesideTheMain);
            runWith({"-kvr", "-f", old});
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGABRT), "bad_alloc");
    GTEST_FLAG_SET(death_test_style, style);
    EXPECT_EQ(std::vector<std::string>({"report.zip"}), namesIn(folder.path()));
    EXPECT_EQ("the old report", wholeFileText(old));
}

namespace {

// A deflate call that runs its thread's stack out on a thread that deflates
// a document.
int deflateOverflowingOnItsThread(::z_stream_s *stream, int flush) {
    if (TestUtil::thisThreadName() == Common::ThreadNames::DEFLATE)
        TestUtil::overflowTheStack();
    return ::deflate(stream, flush);
}

} // namespace

// A stack overflow on a thread of the report while its archive is staged
// (the report thread at its first command, a thread that deflates one of
// its documents) ends the process by SIGSEGV, and nothing of the archive
// stays behind: each thread the report starts has an alternate signal stack
// for the removal to run on. Each run is a child forked from a process
// started anew whose sanitizer gives no thread an alternate stack of its
// own and leaves faults to their dispositions (as in the release build).
TEST_F(OutputTargets, AStackOverflowOnAThreadOfTheReportLeavesNothingBehind) {
    const TestUtil::WithoutSanitizerSignalStacks plain;
    TestUtil::inFreshProcess([this] {
        sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
        for (const char *thread : {Common::ThreadNames::REPORT, Common::ThreadNames::DEFLATE}) {
            // A folder of its own: what one row left fails that row alone.
            TestUtil::TempDir folder;
            const TestUtil::ChildRun run = TestUtil::runInChild(
                [this, &folder, thread] {
                    TestUtil::noCoreDump();
                    TestUtil::defaultSignals({SIGSEGV});
                    if (thread == Common::ThreadNames::REPORT)
                        kernel.setCallObserver([](const Sim::SimCall &) {
                            if (TestUtil::thisThreadName() == Common::ThreadNames::REPORT)
                                TestUtil::overflowTheStack();
                        });
                    else
                        Common::Compression::setDeflateCall(&deflateOverflowingOnItsThread);
                    return runWith({"-kvr", "-f", folder.file("report.zip")}).exitCode;
                },
                0, TestUtil::CHILD_LIMIT);
            EXPECT_EQ(SIGSEGV, run.signal) << thread << ": exit " << run.exitCode;
            EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << thread;
        }
    });
}

// A name another user planted in a shared sticky folder ends every command
// that writes a file at once, before any device is touched, with its open
// message and exit code 1: a link to the caller's own report (which stays as
// it was) and a FIFO. Nothing is made in either folder.
TEST_F(OutputTargets, ANameAnotherUserPlantedEndsTheRunAtOnce) {
    TestUtil::inFreshProcess([this] {
        FrontEndTest::SharedFolders folders;
        if (!folders.ready())
            GTEST_SKIP() << "no other user's files can be made here (not root)";
        const std::string secret = folders.privateFile("secret.zip", "the caller's report", 0600);
        const std::string link = folders.shared("report.zip"), fifo = folders.shared("fifo.zip");
        ASSERT_TRUE(FrontEndTest::asUser(FrontEndTest::OTHER_USER, [&] {
            return symlink(secret.c_str(), link.c_str()) == 0 && mkfifo(fifo.c_str(), 0666) == 0;
        }));
        const std::string before = entryFacts(secret);
        const std::string logsMessage =
            "Error: Unable to create output file at the location provided.\n";
        for (const std::string &target : {link, fifo}) {
            const struct {
                std::vector<std::string> line;
                std::string message;
            } rows[] = {
                {{"-kvr", "-f", target}, "Error: Unable to open " + target + "\n"},
                {{"-ssd", "-f", target}, "Error: Unable to open " + target + "\n"},
                {{"-kvr", "-txt", "-f", target}, "Error: Unable to open " + target + "\n"},
                {{"-logs", "-f", target}, logsMessage},
            };
            for (const auto &row : rows) {
                sleeps.clear();
                kernel.clearCalls();
                const RunResult run = runWith(row.line);
                EXPECT_EQ(1, run.exitCode) << row.line[0] << " " << target;
                EXPECT_EQ(BANNER + row.message, run.output) << row.line[0] << " " << target;
                EXPECT_TRUE(sleeps.all().empty()) << "no report polled";
                EXPECT_TRUE(kernel.calls().empty()) << "no device touched";
                EXPECT_EQ(before, entryFacts(secret));
                EXPECT_EQ(std::vector<std::string>({"fifo.zip", "report.zip"}),
                          namesIn(folders.shared()));
                EXPECT_EQ(std::vector<std::string>({"secret.zip"}),
                          namesIn(folders.privateFolder()));
            }
        }
    });
}

// Another user's report, 0600, replaced through the caller's own link, stays
// that user's and 0600, and holds the new archive; a report with a second
// hard link is rewritten in place, so both names hold the new archive.
TEST_F(OutputTargets, AReportReplacedStaysItsOwnersAndHardLinksStayTogether) {
    TestUtil::inFreshProcess([this] {
        sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
        FrontEndTest::SharedFolders folders;
        if (!folders.ready())
            GTEST_SKIP() << "no other user's files can be made here (not root)";
        const std::string theirs = folders.privateFile("theirs.zip", "their old report", 0600);
        ASSERT_EQ(0, chown(theirs.c_str(), FrontEndTest::OTHER_USER, FrontEndTest::OTHER_USER));
        const std::string link = folders.shared("report.zip");
        ASSERT_EQ(0, symlink(theirs.c_str(), link.c_str()));
        ASSERT_EQ(0, runWith({"-kvr", "-f", link}).exitCode);
        struct stat facts;
        ASSERT_EQ(0, lstat(theirs.c_str(), &facts));
        EXPECT_EQ(FrontEndTest::OTHER_USER, facts.st_uid);
        EXPECT_EQ(FrontEndTest::OTHER_USER, facts.st_gid);
        EXPECT_EQ(mode_t(S_IFREG | 0600), facts.st_mode);
        EXPECT_EQ(0, OSTRAPLN::ValidateReport(link).code);

        const std::string first = folders.privateFile("first.zip", std::string(1 << 20, 'o'), 0644);
        const std::string second = folders.privateFolder("second.zip");
        ASSERT_EQ(0, ::link(first.c_str(), second.c_str()));
        ASSERT_EQ(0, runWith({"-kvr", "-f", second}).exitCode);
        EXPECT_EQ(0, OSTRAPLN::ValidateReport(first).code);
        EXPECT_EQ(0, OSTRAPLN::ValidateReport(second).code);
        EXPECT_EQ(wholeFileText(first), wholeFileText(second));
        EXPECT_EQ(std::vector<std::string>({"first.zip", "second.zip", "theirs.zip"}),
                  namesIn(folders.privateFolder()));
    });
}

// Where the folder of the output file takes no file for the caller (here a
// user who may write the old report but not its folder), the run ends at
// once with a message that names the folder.
TEST_F(OutputTargets, AFolderThatTakesNoFileIsNamedInTheMessage) {
    TestUtil::inFreshProcess([this] {
        FrontEndTest::SharedFolders folders;
        if (!folders.ready())
            GTEST_SKIP() << "no other user's files can be made here (not root)";
        ASSERT_EQ(0, chmod(folders.privateFolder().c_str(), 0755));
        const std::string open = folders.privateFile("report.zip", "old", 0666);
        EXPECT_TRUE(FrontEndTest::asUser(FrontEndTest::OTHER_USER, [&] {
            const RunResult run = runWith({"-kvr", "-f", open});
            return run.exitCode == 1 && run.output == BANNER +
                                                          "Error: Unable to create a file in " +
                                                          folders.privateFolder() + "\n";
        }));
        EXPECT_EQ("old", wholeFileText(open));
        EXPECT_EQ(std::vector<std::string>({"report.zip"}), namesIn(folders.privateFolder()));
    });
}
