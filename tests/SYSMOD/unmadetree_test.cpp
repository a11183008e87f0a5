// A simulated tree that cannot be made in the temporary folder: the failure
// names the folder tried, and nothing of the machine's own files is seen or
// touched in the tree's place.

#include "devicenode.h"
#include "fmitem.h"
#include "sysmodseams.h"

#include "sim/fakefs.h"
#include "sim/simfailures.h"
#include "sim/simmachine.h"
#include "testutil/childprocess.h"
#include "testutil/freshprocess.h"
#include "testutil/tempdir.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// TMPDIR set to a folder for the object's lifetime, then as it was.
class TemporaryFolderSetting {
public:
    explicit TemporaryFolderSetting(const std::string &folder) {
        const char *old = std::getenv("TMPDIR");
        m_had = old != nullptr;
        if (m_had)
            m_old = old;
        setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TemporaryFolderSetting() {
        if (m_had)
            setenv("TMPDIR", m_old.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

private:
    bool m_had = false;
    std::string m_old;
};

std::vector<std::string> s_reports;
void collectReport(const std::string &message) { s_reports.push_back(message); }

bool pathExists(const std::string &path) {
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0;
}

// A tree attempted in folder, which must fail: one report naming the folder,
// and below its root none of the machine's own paths, which all exist here.
void expectUnmadeTree(const std::string &folder, const std::string &label) {
    s_reports.clear();
    const std::string previousRoot = Interface::SysMod::getFileSystemRoot();
    const Sim::FailureReporter previous = Sim::setFailureReporter(&collectReport);
    {
        TemporaryFolderSetting setting(folder);
        Sim::FakeFs fs;
        EXPECT_FALSE(fs.made()) << label;
        EXPECT_EQ(1u, s_reports.size()) << label;
        const std::string report = s_reports.empty() ? std::string() : s_reports[0];
        EXPECT_NE(std::string::npos, report.find("files in " + folder + ": "))
            << label << ": " << report;
        for (const char *own : {"/sys", "/dev/null", "/proc/self", "/etc/passwd"}) {
            EXPECT_TRUE(pathExists(own)) << own;
            EXPECT_FALSE(pathExists(Interface::SysMod::rootedPath(own))) << label << " " << own;
            EXPECT_FALSE(pathExists(fs.hostPath(own))) << label << " " << own;
        }
        Common::list<FMItem> found;
        EXPECT_EQ(0u, FMItem("/sys").findAll("*", found)) << label;
        EXPECT_FALSE(Interface::SysMod::DeviceNode("/dev/null", true).isOpen()) << label;
        EXPECT_FALSE(fs.writeFile("/etc/vardex-unmade", "x")) << label;
        EXPECT_FALSE(fs.mkdir("/sys/vardex-unmade")) << label;
        EXPECT_FALSE(fs.deviceNode("/dev/vardex-unmade")) << label;
        EXPECT_FALSE(pathExists("/etc/vardex-unmade")) << label;
    }
    Sim::setFailureReporter(previous);
    EXPECT_EQ(previousRoot, Interface::SysMod::getFileSystemRoot()) << label;
}

} // namespace

// No such folder, and a file where the folder should be.
TEST(UnmadeTree, AMissingFolderOrAFileInItsPlace) {
    TestUtil::TempDir scratch;
    expectUnmadeTree(scratch.file("missing"), "missing folder");
    expectUnmadeTree(scratch.write("file", "not a folder"), "a file");
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(scratch.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(std::vector<std::string>{"file"}, names) << "nothing made beside the file";
}

// A folder the user may not write: as uid 1000, in a child process.
TEST(UnmadeTree, AFolderTheUserMayNotWrite) {
    TestUtil::TempDir scratch;
    ASSERT_EQ(0, chmod(scratch.path().c_str(), 0755));
    const TestUtil::ChildRun run = TestUtil::runInChild(
        [&scratch] {
            if (setgroups(0, nullptr) != 0 || setresgid(1000, 1000, 1000) != 0 ||
                setresuid(1000, 1000, 1000) != 0)
                return 100;
            return TestUtil::failuresReported(
                [&scratch] { expectUnmadeTree(scratch.path(), "unwritable folder"); });
        },
        0, TestUtil::CHILD_LIMIT);
    ASSERT_TRUE(run.exited) << "signal " << run.signal;
    EXPECT_EQ(0, run.exitCode) << "failed expectations (100: no uid 1000)";
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
}

// A simulated machine on such a tree fails the running test with the
// report, and its discovery finds none of the machine's own devices.
TEST(UnmadeTree, AMachineOnItFailsTheTestAndSeesNothing) {
    Common::list<FMItem> found;
    ASSERT_GT(FMItem("/sys/bus/pci/devices").findAll("*", found), 0u)
        << "this machine's own functions";
    TestUtil::TempDir scratch;
    TemporaryFolderSetting setting(scratch.file("missing"));
    EXPECT_NONFATAL_FAILURE(
        {
            Sim::SimMachine machine;
            EXPECT_FALSE(machine.fs.made());
            Common::list<FMItem> seen;
            EXPECT_EQ(0u, FMItem("/sys/bus/pci/devices").findAll("*", seen));
        },
        "Cannot make the simulated system's files in " + scratch.file("missing") + ": ");
}
