#include "ZSDIAGCLI/frontendtestsupport.h"
#include "ZSDIAGCLI/outputtargetsupport.h"
#include "testutil/childprocess.h"
#include "testutil/cleansignals.h"
#include "testutil/freshprocess.h"
#include "testutil/inodeflags.h"
#include "testutil/tempdir.h"

#include "frontend.h"
#include "outputfile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <linux/fs.h>
#include <memory>
#include <regex>
#include <sched.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace FrontEndTest;
using ZSDIAGCLI_PRIVATE::OutputFile;
using ZSDIAGCLI_PRIVATE::OutputNameMoment;

namespace {

// The tool on the built-in simulated server.
class OutputNames : public DemoServerRuns {};

// What another process does, in the row under test, at the moments between
// the tool's looks at an output name and its open.
std::function<void(OutputNameMoment, const std::string &)> s_meanwhile;

void namesMeanwhile(OutputNameMoment moment, const std::string &path) {
    if (s_meanwhile)
        s_meanwhile(moment, path);
}

// A private character device node of the memory driver (minor 3: null).
bool namesMakeNullNode(const std::string &path) {
    return mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
}

// Gives the folder of a mount namespace of this process alone, its mounts
// private; false where that cannot be had.
bool namesPrivateMounts() {
    return unshare(CLONE_NEWNS) == 0 &&
           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// What a command prints on standard output (empty when it cannot run).
std::string namesCommandOutput(const std::string &command) {
    std::string text;
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return text;
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        text.append(chunk, got);
    pclose(pipe);
    return text;
}

// A file's access ACL as getfacl prints it, with numeric ids.
std::string aclOf(const std::string &path) {
    return namesCommandOutput("getfacl --omit-header --numeric --absolute-names '" + path +
                              "' 2>/dev/null");
}

// Whether the user (with the groups given) may open the file with flags, in
// a child as that user.
bool opensAs(uid_t uid, const std::vector<gid_t> &groups, const std::string &path, int flags) {
    return asUser(
        uid,
        [&path, flags] {
            const int fd = open(path.c_str(), flags | O_NOCTTY | O_NONBLOCK);
            if (fd >= 0)
                close(fd);
            return fd >= 0;
        },
        groups);
}

using TestUtil::setInodeFlags;

// The change of the temporary file's facts that the row under test refuses.
ZSDIAGCLI_PRIVATE::TakenFact s_refused = ZSDIAGCLI_PRIVATE::NO_FACT;

bool namesRefuse(ZSDIAGCLI_PRIVATE::TakenFact fact, const std::string &) {
    return fact == s_refused;
}

// Reads what the FIFO's read end brings, a page at a time with a pause after
// each, into the file given, until the writer has come and gone (or it has
// waited 60 seconds in all). True when something came and was kept.
bool namesReadSlowly(int reader, const std::string &into) {
    const int out = open(into.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::size_t received = 0;
    const struct timespec pause = {0, 1000000};
    for (int idle = 0; out >= 0 && idle < 60000;) {
        char page[4096];
        const ssize_t got = read(reader, page, sizeof page);
        if (got > 0) {
            if (write(out, page, std::size_t(got)) != got)
                break;
            received += std::size_t(got);
        } else if (got == 0 && received > 0) {
            break; // the writer has closed its end
        } else {
            ++idle; // no writer yet (0), or nothing written yet (EAGAIN)
        }
        nanosleep(&pause, nullptr);
    }
    return out >= 0 && close(out) == 0 && received > 0;
}

} // namespace

// Between the tool's looks at an output name and its open, another process
// changes what the name leads to: another user's link to its FIFO appears
// where there was nothing; another user's link vanishes between the looks
// and comes back; the caller's own FIFO is replaced by another user's, with a
// reader, or by a private null node; a descriptor link of /proc comes to
// lead to another pipe. Each run ends at once with the open message and exit
// code 1: no command sent, no byte at any reader, nothing created. Where
// nothing changes, the same FIFO gets the report.
TEST_F(OutputNames, ANameChangedBetweenTheLookAndTheOpenIsRefused) {
    TestUtil::inFreshProcess([this] {
        sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
        ZSDIAGCLI_PRIVATE::setOutputNameSeam(&namesMeanwhile);

        // Each row's folders: the caller's link "latest.txt" in its private
        // folder; in the shared one, "their.fifo" (another user's) and the
        // name "today.txt".
        struct Names {
            SharedFolders folders;
            std::string link = folders.privateFolder("latest.txt");
            std::string today = folders.shared("today.txt");
            std::string theirs = folders.shared("their.fifo");
            std::string mine = folders.privateFolder("mine.fifo");
            std::unique_ptr<FifoReader> reader;
            std::string readerPath;
            int pipes[2][2] = {{-1, -1}, {-1, -1}};

            void readFrom(const std::string &fifo) {
                readerPath = fifo;
                reader.reset(new FifoReader(fifo));
            }
            bool theirLinkToday() {
                return asUser(OTHER_USER,
                              [this] { return symlink(theirs.c_str(), today.c_str()) == 0; });
            }
        };
        struct Row {
            const char *name;
            // Sets the names up; the output name given to the tool.
            std::function<std::string(Names &)> setUp;
            // What happens at each moment.
            std::function<void(Names &, OutputNameMoment, const std::string &)> meanwhile;
            bool written;
            std::vector<std::string> shared, owned; // the names left in each folder
        };
        const auto myFifoLinked = [](Names &n) {
            return mkfifo(n.mine.c_str(), 0600) == 0 && symlink(n.mine.c_str(), n.link.c_str()) == 0
                       ? n.link
                       : std::string();
        };
        const std::vector<Row> rows = {
            {"a name appears",
             [](Names &n) {
                 n.readFrom(n.theirs);
                 return symlink(n.today.c_str(), n.link.c_str()) == 0 ? n.link : "";
             },
             [](Names &n, OutputNameMoment moment, const std::string &) {
                 if (moment == ZSDIAGCLI_PRIVATE::BEFORE_OPEN)
                     n.theirLinkToday();
             },
             false,
             {"their.fifo", "today.txt"},
             {"latest.txt"}},
            {"a link vanishes between the looks and comes back",
             [](Names &n) {
                 n.readFrom(n.theirs);
                 return n.theirLinkToday() && symlink(n.today.c_str(), n.link.c_str()) == 0 ? n.link
                                                                                            : "";
             },
             [](Names &n, OutputNameMoment moment, const std::string &path) {
                 if (moment == ZSDIAGCLI_PRIVATE::BETWEEN_LOOKS && path == n.link)
                     asUser(OTHER_USER, [&n] { return unlink(n.today.c_str()) == 0; });
                 else if (moment == ZSDIAGCLI_PRIVATE::BEFORE_OPEN)
                     n.theirLinkToday();
             },
             false,
             {"their.fifo", "today.txt"},
             {"latest.txt"}},
            {"the caller's FIFO becomes another user's, with a reader",
             myFifoLinked,
             [](Names &n, OutputNameMoment moment, const std::string &) {
                 if (moment == ZSDIAGCLI_PRIVATE::BEFORE_OPEN &&
                     rename(n.theirs.c_str(), n.mine.c_str()) == 0)
                     n.readFrom(n.mine);
             },
             false,
             {},
             {"latest.txt", "mine.fifo"}},
            {"the caller's FIFO becomes a private null node",
             myFifoLinked,
             [](Names &n, OutputNameMoment moment, const std::string &) {
                 const std::string null = n.folders.privateFolder("null");
                 if (moment == ZSDIAGCLI_PRIVATE::BEFORE_OPEN && namesMakeNullNode(null))
                     rename(null.c_str(), n.mine.c_str());
             },
             false,
             {"their.fifo"},
             {"latest.txt", "mine.fifo"}},
            {"a descriptor's link comes to lead to another pipe",
             [](Names &n) {
                 // Room for the whole report, so that a write there would not wait.
                 return pipe(n.pipes[0]) == 0 && pipe(n.pipes[1]) == 0 &&
                                fcntl(n.pipes[0][1], F_SETPIPE_SZ, 1 << 20) > 0 &&
                                fcntl(n.pipes[1][1], F_SETPIPE_SZ, 1 << 20) > 0
                            ? "/proc/self/fd/" + std::to_string(n.pipes[0][1])
                            : "";
             },
             [](Names &n, OutputNameMoment moment, const std::string &) {
                 if (moment == ZSDIAGCLI_PRIVATE::BEFORE_OPEN)
                     dup2(n.pipes[1][1], n.pipes[0][1]);
             },
             false,
             {"their.fifo"},
             {}},
            {"nothing changes",
             [myFifoLinked](Names &n) {
                 const std::string target = myFifoLinked(n);
                 n.readFrom(n.mine);
                 return target;
             },
             [](Names &, OutputNameMoment, const std::string &) {},
             true,
             {"their.fifo"},
             {"latest.txt", "mine.fifo"}},
        };
        for (const Row &row : rows) {
            Names n;
            if (!n.folders.ready())
                GTEST_SKIP() << "no other user's files can be made here (not root)";
            ASSERT_TRUE(asUser(OTHER_USER, [&n] { return mkfifo(n.theirs.c_str(), 0600) == 0; }));
            const std::string target = row.setUp(n);
            ASSERT_FALSE(target.empty()) << row.name;
            s_meanwhile = [&n, &row](OutputNameMoment moment, const std::string &path) {
                row.meanwhile(n, moment, path);
            };
            sleeps.clear();
            kernel.clearCalls();
            const RunResult run = runWith({"-kvr", "-txt", "-f", target});
            s_meanwhile = nullptr;
            if (row.written) {
                EXPECT_EQ(0, run.exitCode) << row.name;
                EXPECT_NE(std::string::npos, n.reader->received().find("Report for")) << row.name;
            } else {
                EXPECT_EQ(1, run.exitCode) << row.name;
                EXPECT_EQ(BANNER + "Error: Unable to open " + target + "\n", run.output)
                    << row.name;
                EXPECT_TRUE(kernel.calls().empty()) << row.name << ": no device touched";
                EXPECT_TRUE(sleeps.all().empty()) << row.name << ": no report polled";
                if (n.reader) {
                    releaseFifoReader(n.readerPath);
                    EXPECT_EQ(0u, n.reader->received().size()) << row.name;
                }
            }
            if (n.pipes[1][0] >= 0) {
                // Every byte either pipe got, once all their writing ends close.
                for (int p = 0; p < 2; ++p) {
                    close(n.pipes[p][1]);
                    char byte;
                    EXPECT_EQ(0, read(n.pipes[p][0], &byte, 1)) << row.name << ": pipe " << p;
                    close(n.pipes[p][0]);
                }
            }
            EXPECT_EQ(row.shared, namesIn(n.folders.shared())) << row.name;
            EXPECT_EQ(row.owned, namesIn(n.folders.privateFolder())) << row.name;
        }
        ZSDIAGCLI_PRIVATE::setOutputNameSeam(nullptr);
    });
}

// A report replaced through staging keeps the access ACL of the file it
// replaces: one that shuts the owning group out and lets a named group read
// keeps doing so, and one that grants a named user keeps that grant. A file
// with no ACL stays without one, though its folder's default ACL would give
// the new file a grant of its own.
TEST_F(OutputNames, AReplacedReportKeepsItsAccessAcl) {
    TestUtil::inFreshProcess([this] {
        sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
        SharedFolders folders;
        if (!folders.ready())
            GTEST_SKIP() << "no other user's files can be made here (not root)";
        if (aclOf(folders.base()).empty())
            GTEST_SKIP() << "getfacl is not installed";
        const std::string folder = folders.base() + "/acl";
        ASSERT_TRUE(TestUtil::makeFolder(folder, 0755));
        const uid_t owner = OTHER_USER;
        const gid_t owning = 1002, audit = 1003;
        const uid_t inOwningGroup = 1004, auditor = 1005, named = 1006;
        const struct {
            const char *name;
            const char *acl; // setfacl's --set, or nothing
            std::vector<std::pair<uid_t, gid_t>> readers, shutOut;
        } rows[] = {
            {"denies its owning group",
             "u::rw-,g::---,g:1003:r--,m::r--,o::---",
             {{auditor, audit}},
             {{inOwningGroup, owning}}},
            {"grants a named user",
             "u::rw-,u:1006:r--,g::---,m::r--,o::---",
             {{named, named}},
             {{inOwningGroup, owning}, {auditor, audit}}},
            {"has none", nullptr, {}, {{named, named}, {inOwningGroup, owning}}},
        };
        // The folder gives new files a grant of their own.
        const std::string grant = "setfacl -d -m u::rw-,g::---,o::---,u:1006:r-- '" + folder + "'";
        ASSERT_EQ(0, std::system(grant.c_str()));
        for (const auto &row : rows) {
            const std::string report = folder + "/" + std::to_string(&row - rows) + ".txt";
            {
                std::ofstream(report) << "old";
            }
            ASSERT_EQ(0, chown(report.c_str(), owner, owning)) << row.name;
            const std::string set =
                row.acl != nullptr ? "setfacl --set " + std::string(row.acl) + " '" + report + "'"
                                   : "setfacl -b '" + report + "' && chmod 0600 '" + report + "'";
            ASSERT_EQ(0, std::system(set.c_str())) << row.name;
            const std::string aclBefore = aclOf(report);
            struct stat before, after;
            ASSERT_EQ(0, stat(report.c_str(), &before));
            ASSERT_EQ(0, runWith({"-kvr", "-txt", "-f", report}).exitCode) << row.name;
            ASSERT_EQ(0, stat(report.c_str(), &after));
            EXPECT_NE(before.st_ino, after.st_ino) << row.name << ": staged, not in place";
            EXPECT_NE(std::string::npos, wholeFileText(report).find("Report for")) << row.name;
            EXPECT_EQ(aclBefore, aclOf(report)) << row.name;
            EXPECT_EQ(before.st_mode, after.st_mode) << row.name;
            for (const auto &reader : row.readers)
                EXPECT_TRUE(opensAs(reader.first, {reader.second}, report, O_RDONLY))
                    << row.name << ": " << reader.first;
            for (const auto &reader : row.shutOut)
                EXPECT_FALSE(opensAs(reader.first, {reader.second}, report, O_RDONLY))
                    << row.name << ": " << reader.first;
        }
        EXPECT_EQ(std::vector<std::string>({"0.txt", "1.txt", "2.txt"}), namesIn(folder));
    });
}

// While a file that replaces another is staged, every step of giving it the
// old file's owner, group, ACL and mode (each wakes another user's watcher)
// leaves it no more open than the old file or the file as made (0600, root's
// alone): at each step, a user who may open the temporary file for reading
// or for writing may open the old file so too. Rows: an ACL that shuts the
// owning group out; a folder whose default ACL names a user that the old
// file's ACL shuts out; a folder whose default ACL lets a user write, over a
// file without an ACL; another owner's file without an ACL, whose owner may
// only read it, in a folder without a default ACL.
TEST(OutputNameParts, NoStepOfTakingOverOpensTheFileToAnotherUser) {
    TestUtil::TempDir base;
    if (geteuid() != 0 || chmod(base.path().c_str(), 0755) != 0)
        GTEST_SKIP() << "no other user's files can be made here (not root)";
    if (aclOf(base.path()).empty())
        GTEST_SKIP() << "getfacl is not installed";
    struct User {
        uid_t uid;
        std::vector<gid_t> groups;
    };
    const struct {
        const char *name;
        const char *folderDefault; // setfacl -d -m, or nothing
        uid_t owner;
        gid_t group;
        const char *acl; // setfacl --set, or nothing
        mode_t mode;     // without an ACL
        std::vector<User> users;
    } rows[] = {
        {"an ACL that shuts the owning group out",
         nullptr,
         0,
         1000,
         "u::rw-,g::---,g:2000:r--,m::r--,o::---",
         0,
         {{1000, {1000}}, {2000, {2000}}, {2001, {1000}}}},
        {"a default ACL names a user the old ACL shuts out",
         "u::rw-,g::r--,o::---,u:1000:rw-",
         0,
         0,
         "u::rw-,u:1000:---,g::r--,m::r--,o::---",
         0,
         {{1000, {1000}}}},
        {"a default ACL lets a user write, over a file without one",
         "u::rw-,g::---,o::---,u:1000:rw-",
         0,
         0,
         nullptr,
         0660,
         {{1000, {1000}}}},
        {"another owner's file without an ACL, its owner a reader",
         nullptr,
         1000,
         1000,
         nullptr,
         0444,
         {{1000, {1000}}, {2001, {1000}}}},
    };
    std::vector<std::string> widened;
    int steps = 0;
    std::string old;
    const std::vector<User> *users = nullptr;
    const char *rowName = nullptr;
    s_meanwhile = [&](OutputNameMoment moment, const std::string &temporary) {
        if (moment != ZSDIAGCLI_PRIVATE::TAKING_OVER)
            return;
        ++steps;
        for (const User &user : *users)
            for (const int flags : {O_RDONLY, O_WRONLY})
                if (opensAs(user.uid, user.groups, temporary, flags) &&
                    !opensAs(user.uid, user.groups, old, flags))
                    widened.push_back(std::string(rowName) + ": user " + std::to_string(user.uid) +
                                      (flags == O_RDONLY ? " reads" : " writes") +
                                      " the temporary file after step " + std::to_string(steps));
    };
    ZSDIAGCLI_PRIVATE::setOutputNameSeam(&namesMeanwhile);
    for (const auto &row : rows) {
        const std::string folder = base.file(std::to_string(&row - rows));
        ASSERT_TRUE(TestUtil::makeFolder(folder, 0755)) << row.name;
        if (row.folderDefault != nullptr) {
            const std::string grant =
                "setfacl -d -m " + std::string(row.folderDefault) + " '" + folder + "'";
            ASSERT_EQ(0, std::system(grant.c_str())) << row.name;
        }
        old = folder + "/report.txt";
        {
            std::ofstream(old) << "old";
        }
        ASSERT_EQ(0, chown(old.c_str(), row.owner, row.group)) << row.name;
        const std::string set = row.acl != nullptr
                                    ? "setfacl --set " + std::string(row.acl) + " '" + old + "'"
                                    : "setfacl -b '" + old + "'";
        ASSERT_EQ(0, std::system(set.c_str())) << row.name;
        if (row.acl == nullptr) {
            ASSERT_EQ(0, chmod(old.c_str(), row.mode)) << row.name;
        }
        const std::string aclBefore = aclOf(old);
        users = &row.users;
        rowName = row.name;
        steps = 0;
        {
            OutputFile file(old);
            ASSERT_TRUE(file.staged()) << row.name;
            file.stream().write("new", 3);
            ASSERT_EQ(OutputFile::COMMITTED, file.commit(true)) << row.name;
        }
        EXPECT_LE(2, steps) << row.name << ": the file as made and a step after it";
        EXPECT_EQ("new", wholeFileText(old)) << row.name;
        EXPECT_EQ(aclBefore, aclOf(old)) << row.name;
    }
    ZSDIAGCLI_PRIVATE::setOutputNameSeam(nullptr);
    s_meanwhile = nullptr;
    EXPECT_EQ(std::vector<std::string>(), widened);
}

// An ending signal sent from outside at each moment of the take-over (the
// temporary file made, then after each change that gives it another owner's
// file's facts: the mode made narrow, the owner and group, the ACL taken
// away, the mode) ends the process by that signal, with the temporary file
// gone and the old file as it was: the signals that the process does not
// hold back, as a thread raises them itself (a trap, an abort, a bad system
// call, a fault), and a termination, held back until the file is armed.
TEST(OutputNameParts, ASignalAtEachMomentOfTheTakeOverLeavesNoTemporaryFile) {
    if (geteuid() != 0)
        GTEST_SKIP() << "no other user's files can be made here (not root)";
    TestUtil::TempDir folder;
    const std::string old = folder.write("report.txt", "the old report");
    ASSERT_EQ(0, chown(old.c_str(), OTHER_USER, OTHER_USER));
    const std::string before = entryFacts(old);
    int moments = 0;
    s_meanwhile = [&moments](OutputNameMoment moment, const std::string &) {
        moments += moment == ZSDIAGCLI_PRIVATE::TAKING_OVER ? 1 : 0;
    };
    ZSDIAGCLI_PRIVATE::setOutputNameSeam(&namesMeanwhile);
    EXPECT_TRUE(OutputFile(old).staged());
    EXPECT_EQ(5, moments) << "the moments of the rows below";
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // "fast" forks this process, so the child stages in this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    for (const int signal : {SIGTRAP, SIGABRT, SIGSYS, SIGSEGV, SIGTERM})
        for (int at = 1; at <= 5; ++at) {
            EXPECT_EXIT(
                {
                    TestUtil::noCoreDump();
                    TestUtil::defaultSignals({signal});
                    int reached = 0;
                    // In parentheses: the macro's argument holds the commas.
                    s_meanwhile =
                        ([&reached, at, signal](OutputNameMoment moment, const std::string &) {
                            if (moment == ZSDIAGCLI_PRIVATE::TAKING_OVER && ++reached == at)
                                kill(getpid(), signal);
                        });
                    OutputFile file(old);
                    std::exit(file.staged() ? 0 : 2);
                },
                ::testing::KilledBySignal(signal), "")
                << strsignal(signal) << " at moment " << at;
            EXPECT_EQ(std::vector<std::string>({"report.txt"}), namesIn(folder.path()))
                << strsignal(signal) << " at moment " << at;
            EXPECT_EQ(before, entryFacts(old)) << strsignal(signal) << " at moment " << at;
            // What a failed row left, so that it does not fail the next.
            for (const std::string &name : namesIn(folder.path()))
                if (name != "report.txt")
                    unlink(folder.file(name).c_str());
        }
    GTEST_FLAG_SET(death_test_style, style);
    ZSDIAGCLI_PRIVATE::setOutputNameSeam(nullptr);
    s_meanwhile = nullptr;
}

// An ending signal that arrives as the temporary file is made ends the
// process by that signal with no temporary file left (it is armed in the
// step that makes it); one that arrives as the file has been renamed over
// the target ends it with the report in place, and leaves a file that
// another made at the temporary name since alone (it is disarmed in the
// step that renames it). The signals a thread raises itself (a trap, an
// abort, a bad system call, a fault), which no mask holds back when they
// are its own, and a termination, each sent from outside.
TEST(OutputNameParts, ASignalAsTheTemporaryFileIsMadeOrRenamedRemovesOnlyIt) {
    TestUtil::TempDir folder;
    const std::string report = folder.file("report.txt");
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // "fast" forks this process, so the child stages in this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    ZSDIAGCLI_PRIVATE::setOutputNameSeam(&namesMeanwhile);
    for (const int signal : {SIGTRAP, SIGABRT, SIGSYS, SIGSEGV, SIGTERM})
        for (const OutputNameMoment at :
             {ZSDIAGCLI_PRIVATE::TEMPORARY_MADE, ZSDIAGCLI_PRIVATE::RENAMED}) {
            const bool renamed = at == ZSDIAGCLI_PRIVATE::RENAMED;
            const std::string what =
                std::string(strsignal(signal)) + (renamed ? " as it is renamed" : " as it is made");
            EXPECT_EXIT(
                {
                    TestUtil::noCoreDump();
                    TestUtil::defaultSignals({signal});
                    // In parentheses: the macro's argument holds the commas.
                    s_meanwhile =
                        ([at, renamed, signal](OutputNameMoment moment, const std::string &path) {
                            if (moment != at)
                                return;
                            if (renamed)
                                std::ofstream(path) << "another's";
                            kill(getpid(), signal);
                        });
                    OutputFile file(report);
                    file.stream().write("new", 3);
                    std::exit(file.commit(true) == OutputFile::COMMITTED ? 0 : 2);
                },
                ::testing::KilledBySignal(signal), "")
                << what;
            const std::vector<std::string> left = namesIn(folder.path());
            if (renamed) {
                EXPECT_EQ("new", wholeFileText(report)) << what;
                std::string planted;
                for (const std::string &name : left)
                    if (name != "report.txt")
                        planted += wholeFileText(folder.file(name));
                EXPECT_EQ("another's", planted) << what;
            } else {
                EXPECT_EQ(std::vector<std::string>(), left) << what;
            }
            for (const std::string &name : left)
                unlink(folder.file(name).c_str());
        }
    GTEST_FLAG_SET(death_test_style, style);
    ZSDIAGCLI_PRIVATE::setOutputNameSeam(nullptr);
    s_meanwhile = nullptr;
}

// Where the kernel refuses a change that gives the temporary file one of the
// old file's facts (a file system that keeps no owners or no ACLs, a
// security policy), the run ends at once, before any device is touched,
// with exit code 1 and a message that names the old file and what the new
// one could not be given; the temporary file is gone and the old file, its
// ACL included, is as it was. Each change refused in turn: the mode made
// narrow before another owner's file gives its owner, that owner and group,
// an ACL, the ACL taken away where the old file has none (its folder's
// default ACL gave the new file one), and the mode.
TEST_F(OutputNames, ARefusedTakeOverNamesWhatFailedAndKeepsTheOldFile) {
    TestUtil::inFreshProcess([this] {
        sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
        TestUtil::TempDir base;
        if (geteuid() != 0)
            GTEST_SKIP() << "no other user's files can be made here (not root)";
        if (aclOf(base.path()).empty())
            GTEST_SKIP() << "getfacl is not installed";
        using ZSDIAGCLI_PRIVATE::TakenFact;
        const struct {
            const char *name;
            TakenFact refused;
            uid_t owner;
            const char *acl;  // setfacl -m on the old file, or nothing
            const char *fact; // as the message names it
        } rows[] = {
            {"the mode made narrow", ZSDIAGCLI_PRIVATE::PERMISSIONS, OTHER_USER, nullptr,
             "permissions"},
            {"the owner and group", ZSDIAGCLI_PRIVATE::OWNER_AND_GROUP, OTHER_USER, nullptr,
             "owner and group"},
            {"an ACL", ZSDIAGCLI_PRIVATE::ACCESS_ACL, 0, "u:1000:r--", "access ACL"},
            {"the ACL taken away", ZSDIAGCLI_PRIVATE::ACCESS_ACL, 0, nullptr, "access ACL"},
            {"the mode", ZSDIAGCLI_PRIVATE::PERMISSIONS, 0, nullptr, "permissions"},
        };
        ZSDIAGCLI_PRIVATE::setTakeOverRefusal(&namesRefuse);
        for (const auto &row : rows) {
            const std::string folder = base.file(std::to_string(&row - rows));
            ASSERT_TRUE(TestUtil::makeFolder(folder, 0755)) << row.name;
            const std::string grant = "setfacl -d -m u:1001:r-- '" + folder + "'";
            ASSERT_EQ(0, std::system(grant.c_str())) << row.name;
            const std::string old = folder + "/report.zip";
            {
                std::ofstream(old) << "the old report";
            }
            ASSERT_EQ(0, chown(old.c_str(), row.owner, row.owner)) << row.name;
            const std::string acl = "setfacl " + std::string(row.acl != nullptr ? "-m " : "-b ") +
                                    (row.acl != nullptr ? row.acl : "") + " '" + old + "'";
            ASSERT_EQ(0, std::system(acl.c_str())) << row.name;
            ASSERT_EQ(0, chmod(old.c_str(), 0640)) << row.name;
            const std::string before = entryFacts(old), aclBefore = aclOf(old);
            s_refused = row.refused;
            sleeps.clear();
            kernel.clearCalls();
            const RunResult run = runWith({"-kvr", "-f", old});
            s_refused = ZSDIAGCLI_PRIVATE::NO_FACT;
            EXPECT_EQ(1, run.exitCode) << row.name;
            EXPECT_EQ(BANNER + "Error: Unable to give the new report the " + row.fact + " of " +
                          old + "; " + old + " is kept as it was.\n",
                      run.output)
                << row.name;
            EXPECT_TRUE(kernel.calls().empty()) << row.name << ": no device touched";
            EXPECT_TRUE(sleeps.all().empty()) << row.name << ": no report polled";
            EXPECT_EQ(before, entryFacts(old)) << row.name;
            EXPECT_EQ(aclBefore, aclOf(old)) << row.name;
            EXPECT_EQ(std::vector<std::string>({"report.zip"}), namesIn(folder)) << row.name;
        }
        ZSDIAGCLI_PRIVATE::setTakeOverRefusal(nullptr);
    });
}

// The temporary name has a random part: the output name, ".tmp", the process
// id, "-" and 16 hexadecimal digits, a new one for each file staged.
TEST(OutputNameParts, ATemporaryNameHasARandomPart) {
    TestUtil::TempDir folder;
    const std::string target = folder.file("report.zip");
    OutputFile first(target), second(target);
    ASSERT_TRUE(first.staged());
    ASSERT_TRUE(second.staged());
    const std::regex shape(std::regex_replace(target, std::regex("[.]"), "[.]") + "[.]tmp" +
                           std::to_string(getpid()) + "-[0-9a-f]{16}");
    EXPECT_TRUE(std::regex_match(first.temporaryPath(), shape)) << first.temporaryPath();
    EXPECT_TRUE(std::regex_match(second.temporaryPath(), shape)) << second.temporaryPath();
    EXPECT_NE(first.temporaryPath(), second.temporaryPath());
}

// Another user who watches the process list makes, in a sticky folder, every
// name the temporary file could have had before it took a random part (the
// output name's and the short form, with ".tmp", the process id and a
// counter from 0 to 99). The report into the caller's own file there is
// still written, and the other user's names stay.
TEST_F(OutputNames, NamesAnotherUserMadeFirstDoNotStopTheReport) {
    TestUtil::inFreshProcess([this] {
        sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
        SharedFolders folders;
        if (!folders.ready())
            GTEST_SKIP() << "no other user's files can be made here (not root)";
        const std::string report = folders.shared("report.zip");
        {
            std::ofstream(report) << "old";
        }
        const std::string pid = std::to_string(getpid());
        ASSERT_TRUE(asUser(OTHER_USER, [&] {
            for (int n = 0; n < 100; ++n)
                for (const std::string &stem : {std::string("report.zip"), std::string("vardex")})
                    if (!(std::ofstream(
                              folders.shared(stem + ".tmp" + pid + "-" + std::to_string(n)))
                          << "taken"))
                        return false;
            return true;
        }));
        ASSERT_EQ(0, runWith({"-kvr", "-f", report}).exitCode);
        EXPECT_EQ(0, OSTRAPLN::ValidateReport(report).code);
        EXPECT_EQ(201u, namesIn(folders.shared()).size());
    });
}

// A caller other than root that may write a file but cannot give a new file
// its owner or group writes it in place, as a shell's ">" does: another
// owner's file that the caller's group may write, and the caller's own file
// of a group it has left. Each keeps its inode, owner, group and mode and
// holds the new content alone (its longer old content cut). Root still
// replaces such a file with a new one of the same owner, group and mode.
TEST(OutputNameParts, AFileTheCallerCannotGiveAwayIsWrittenInPlace) {
    if (geteuid() != 0)
        GTEST_SKIP() << "no other user's files can be made here (not root)";
    TestUtil::TempDir base;
    ASSERT_EQ(0, chmod(base.path().c_str(), 0755));
    const std::string folder = base.file("work");
    ASSERT_TRUE(TestUtil::makeFolder(folder, 0755));
    ASSERT_EQ(0, chown(folder.c_str(), OTHER_USER, OTHER_USER));
    const gid_t shared = 1002, left = 1003;
    const struct {
        const char *name;
        uid_t owner;
        gid_t group;
        mode_t mode;
    } rows[] = {
        {"another owner's file of the caller's group", FOLDER_OWNER, shared, 0664},
        {"the caller's own file of a group it left", OTHER_USER, left, 0640},
    };
    for (const auto &row : rows) {
        const std::string path = base.write("work/report.txt", std::string(1000, 'o'));
        ASSERT_EQ(0, chown(path.c_str(), row.owner, row.group));
        ASSERT_EQ(0, chmod(path.c_str(), row.mode));
        struct stat before, after;
        ASSERT_EQ(0, stat(path.c_str(), &before));
        EXPECT_TRUE(asUser(OTHER_USER,
                           [&path] {
                               OutputFile file(path);
                               if (!file.isOpen() || file.staged())
                                   return false;
                               file.stream().write("new", 3);
                               return file.commit(true) == OutputFile::COMMITTED;
                           },
                           {shared}))
            << row.name;
        ASSERT_EQ(0, stat(path.c_str(), &after));
        EXPECT_EQ(before.st_ino, after.st_ino) << row.name;
        EXPECT_EQ(row.owner, after.st_uid) << row.name;
        EXPECT_EQ(row.group, after.st_gid) << row.name;
        EXPECT_EQ(S_IFREG | row.mode, after.st_mode) << row.name;
        EXPECT_EQ("new", wholeFileText(path)) << row.name;
        EXPECT_EQ(std::vector<std::string>({"report.txt"}), namesIn(folder)) << row.name;

        {
            OutputFile file(path);
            ASSERT_TRUE(file.staged()) << row.name << ": as root";
            file.stream().write("root's", 6);
            ASSERT_EQ(OutputFile::COMMITTED, file.commit(true)) << row.name;
        }
        ASSERT_EQ(0, stat(path.c_str(), &after));
        EXPECT_NE(before.st_ino, after.st_ino) << row.name;
        EXPECT_EQ(row.owner, after.st_uid) << row.name;
        EXPECT_EQ(row.group, after.st_gid) << row.name;
        EXPECT_EQ(S_IFREG | row.mode, after.st_mode) << row.name;
        EXPECT_EQ("root's", wholeFileText(path)) << row.name;
    }
}

// A file bind-mounted over the output name (in a mount namespace of this
// process alone) is written in place, as no rename may replace it: the run
// ends with 0 and the file mounted there holds the report. An immutable file
// and an append-only one, and a file or new name in an immutable or
// append-only folder, are refused at once with the open message and exit
// code 1, before any device is touched: all stays as it was.
TEST_F(OutputNames, TargetsNoRenameMayReplaceAreFoundAtTheOpen) {
    TestUtil::inFreshProcess([this] {
        sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
        TestUtil::TempDir folder;
        const std::string mounted = folder.write("mounted.txt", std::string(100000, 'o'));
        const std::string target = folder.write("report.txt", "the name's own file");
        if (!namesPrivateMounts() ||
            mount(mounted.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0)
            GTEST_SKIP() << "no private bind mount can be made here";
        const RunResult bound = runWith({"-kvr", "-txt", "-f", target});
        EXPECT_EQ(0, bound.exitCode);
        EXPECT_EQ(BANNER, bound.output);
        const std::string text = wholeFileText(mounted);
        EXPECT_NE(std::string::npos, text.find("Report for"));
        EXPECT_EQ(std::string::npos, text.find("ooo")) << "cut before it is written";
        EXPECT_EQ(0, umount2(target.c_str(), MNT_DETACH));

        // An immutable or append-only file, and a file to be staged in an
        // immutable or append-only folder (a new name or an old report), where
        // no temporary file could be renamed or removed again.
        enum Fixed { THE_FILE, ITS_FOLDER, ITS_FOLDER_WITH_NO_FILE };
        const struct {
            const char *name;
            int flag;
            Fixed fixed;
        } rows[] = {{"immutable", FS_IMMUTABLE_FL, THE_FILE},
                    {"append-only", FS_APPEND_FL, THE_FILE},
                    {"immutable folder", FS_IMMUTABLE_FL, ITS_FOLDER},
                    {"immutable folder, a new name", FS_IMMUTABLE_FL, ITS_FOLDER_WITH_NO_FILE},
                    {"append-only folder", FS_APPEND_FL, ITS_FOLDER},
                    {"append-only folder, a new name", FS_APPEND_FL, ITS_FOLDER_WITH_NO_FILE}};
        for (const auto &row : rows) {
            const std::string fixedFolder = folder.file("fixed");
            ASSERT_TRUE(TestUtil::makeFolder(fixedFolder, 0755)) << row.name;
            const std::string report = fixedFolder + "/report.zip";
            if (row.fixed != ITS_FOLDER_WITH_NO_FILE)
                std::ofstream(report) << "the old report";
            const std::string flagged = row.fixed == THE_FILE ? report : fixedFolder;
            const std::string before = entryFacts(report);
            if (!setInodeFlags(flagged, row.flag, true))
                GTEST_SKIP() << "this file system keeps no " << row.name << " flag";
            sleeps.clear();
            kernel.clearCalls();
            const RunResult run = runWith({"-kvr", "-f", report});
            EXPECT_EQ(1, run.exitCode) << row.name;
            EXPECT_EQ(BANNER + "Error: Unable to open " + report + "\n", run.output) << row.name;
            EXPECT_TRUE(kernel.calls().empty()) << row.name << ": no device touched";
            EXPECT_TRUE(sleeps.all().empty()) << row.name << ": no report polled";
            EXPECT_EQ(before, entryFacts(report)) << row.name;
            EXPECT_EQ(std::vector<std::string>(row.fixed == ITS_FOLDER_WITH_NO_FILE ? 0 : 1,
                                               "report.zip"),
                      namesIn(fixedFolder))
                << row.name << ": nothing created";
            EXPECT_TRUE(setInodeFlags(flagged, row.flag, false)) << row.name;
            std::filesystem::remove_all(fixedFolder);
        }
        EXPECT_EQ(std::vector<std::string>({"mounted.txt", "report.txt"}), namesIn(folder.path()));
    });
}

// Where /proc is not there (an empty file system over it, in a mount
// namespace of this process alone), the nodes written in place are opened by
// their names and checked after: a FIFO's reader gets every byte, a file
// with a second hard link its new content, and a FIFO replaced by a null
// node between the look and the open is refused. A regular file is still
// staged.
TEST(OutputNameParts, WithoutProcNodesAreOpenedByNameAndChecked) {
    TestUtil::inFreshProcess([] {
        TestUtil::TempDir folder;
        const std::string fifo = folder.file("fifo"), null = folder.file("null");
        ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
        const std::string first = folder.write("first.txt", "old old old");
        ASSERT_EQ(0, link(first.c_str(), folder.file("second.txt").c_str()));
        const std::string single = folder.write("single.txt", "old");
        if (!namesPrivateMounts() || mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
            GTEST_SKIP() << "no private mount can be made here";
        // The sanitizers' end of the process reads /proc again.
        const std::shared_ptr<void> procBack(nullptr, [](void *) { umount2("/proc", MNT_DETACH); });
        ASSERT_NE(0, access("/proc/self/fd", F_OK));
        const auto write = [](const std::string &path, const std::string &bytes) {
            OutputFile file(path);
            file.stream().write(bytes.data(), bytes.size());
            return file.commit(true) == OutputFile::COMMITTED;
        };
        {
            // A FIFO whose reader is there already (the tool waits for none
            // without /proc).
            const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
            ASSERT_GE(reader, 0);
            EXPECT_TRUE(write(fifo, "to the reader"));
            char bytes[64];
            const ssize_t got = read(reader, bytes, sizeof bytes);
            EXPECT_EQ("to the reader", std::string(bytes, got > 0 ? std::size_t(got) : 0));
            close(reader);
        }
        EXPECT_TRUE(write(folder.file("second.txt"), "new"));
        EXPECT_EQ("new", wholeFileText(first));
        {
            OutputFile file(single);
            EXPECT_TRUE(file.staged());
        }
        s_meanwhile = [&](OutputNameMoment moment, const std::string &) {
            if (moment == ZSDIAGCLI_PRIVATE::BEFORE_OPEN && namesMakeNullNode(null))
                rename(null.c_str(), fifo.c_str());
        };
        ZSDIAGCLI_PRIVATE::setOutputNameSeam(&namesMeanwhile);
        EXPECT_FALSE(OutputFile(fifo).isOpen());
        ZSDIAGCLI_PRIVATE::setOutputNameSeam(nullptr);
        s_meanwhile = nullptr;
        EXPECT_EQ(mode_t(S_IFCHR), fileKind(fifo));
    });
}

// Where /proc is not there, a FIFO opened by its name without waiting waits
// again once it is checked, as a write to a FIFO does: a text report larger
// than a pipe holds (64 KiB) reaches a reader that reads it slowly (a child
// that takes a page at a time), every byte, and the run ends with 0.
TEST_F(OutputNames, WithoutProcAReportLargerThanAPipeReachesASlowReader) {
    TestUtil::inFreshProcess([this] {
        sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
        TestUtil::TempDir folder;
        const std::string regular = folder.file("report.txt");
        ASSERT_EQ(0, runWith({"-kvr", "-txt", "-f", regular}).exitCode);
        const std::string text = untimedReport(wholeFileText(regular));
        ASSERT_LT(std::size_t(64 * 1024), text.size());
        const std::string fifo = folder.file("report.fifo"), received = folder.file("received");
        ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
        // Without /proc the reader must be there before the open.
        const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        if (!namesPrivateMounts() || mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
            GTEST_SKIP() << "no private mount can be made here";
        bool openedByName = false;
        const std::shared_ptr<void> procBack(nullptr, [&openedByName](void *) {
            if (!openedByName)
                umount2("/proc", MNT_DETACH);
        });
        ASSERT_NE(0, access("/proc/self/fd", F_OK));
        // /proc comes back once the FIFO is to be opened by its name, so that
        // the device nodes, which are opened through /proc too, give the
        // whole report.
        s_meanwhile = [&openedByName](OutputNameMoment moment, const std::string &) {
            if (moment == ZSDIAGCLI_PRIVATE::OPEN_BY_NAME && !openedByName)
                openedByName = umount2("/proc", MNT_DETACH) == 0;
        };
        ZSDIAGCLI_PRIVATE::setOutputNameSeam(&namesMeanwhile);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            _exit(namesReadSlowly(reader, received) ? 0 : 1);
        close(reader);
        const RunResult run = runWith({"-kvr", "-txt", "-f", fifo});
        ZSDIAGCLI_PRIVATE::setOutputNameSeam(nullptr);
        s_meanwhile = nullptr;
        EXPECT_TRUE(openedByName);
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        EXPECT_EQ(0, run.exitCode);
        EXPECT_EQ(BANNER, run.output);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        const std::string got = untimedReport(wholeFileText(received));
        EXPECT_EQ(text.size(), got.size());
        EXPECT_TRUE(text == got) << "the report as the reader got it";
    });
}

// Where /proc is not there, a FIFO without a reader that another process
// puts in the place of the approved one (which has its reader) after its
// check as a path, before its open by name, is not waited for: the run ends at once with the open
// message and exit code 1, before any device is touched, and the approved
// FIFO's reader gets nothing.
TEST_F(OutputNames, WithoutProcAFifoPutInPlaceIsNotWaitedFor) {
    TestUtil::inFreshProcess([this] {
        sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
        TestUtil::TempDir folder;
        const std::string fifo = folder.file("report.fifo"), other = folder.file("other.fifo");
        ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
        ASSERT_EQ(0, mkfifo(other.c_str(), 0600));
        const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        if (!namesPrivateMounts() || mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
            GTEST_SKIP() << "no private mount can be made here";
        const std::shared_ptr<void> procBack(nullptr, [](void *) { umount2("/proc", MNT_DETACH); });
        s_meanwhile = [&](OutputNameMoment moment, const std::string &) {
            if (moment == ZSDIAGCLI_PRIVATE::OPEN_BY_NAME)
                rename(other.c_str(), fifo.c_str());
        };
        ZSDIAGCLI_PRIVATE::setOutputNameSeam(&namesMeanwhile);
        // A run that waits for a reader blocks in the open for good: the alarm
        // then ends this process, and the test fails. Generous, as it only
        // catches that hang; a wait of the tool's own (a retry) goes through
        // the sleep seam, which the test checks below.
        alarm(120);
        kernel.clearCalls();
        const RunResult run = runWith({"-kvr", "-txt", "-f", fifo});
        alarm(0);
        ZSDIAGCLI_PRIVATE::setOutputNameSeam(nullptr);
        s_meanwhile = nullptr;
        EXPECT_EQ(1, run.exitCode);
        EXPECT_EQ(BANNER + "Error: Unable to open " + fifo + "\n", run.output);
        EXPECT_TRUE(kernel.calls().empty()) << "no device touched";
        EXPECT_TRUE(sleeps.all().empty()) << "no report polled";
        char byte;
        EXPECT_GE(0, read(reader, &byte, 1));
        close(reader);
        EXPECT_EQ(std::vector<std::string>({"report.fifo"}), namesIn(folder.path()));
    });
}
