#ifndef VARDEX_TESTS_ZSDIAGCLI_OUTPUTTARGETSUPPORT_H
#define VARDEX_TESTS_ZSDIAGCLI_OUTPUTTARGETSUPPORT_H

// What the output-target tests share: the demo server as a fixture, a
// FIFO's reader, looks at what a path names or a folder holds, and folders
// that other users share.
#include "demo/demoserver.h"
#include "simtest/simmachinetest.h"
#include "testutil/childprocess.h"
#include "testutil/tempdir.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace FrontEndTest {

// The built-in simulated server on the test's machine.
class DemoServerRuns : public Sim::SimMachineTest {
protected:
    Demo::DemoServer server;
    void SetUp() override {
        Sim::SimMachineTest::SetUp();
        server = Demo::layOutDemoServer(*this);
        allowUnansweredRequests("the demo server answers what a report reads, not every probe");
        allowUnconsumedSteps("the demo server answers what a report reads, not every probe");
    }
};

// The whole content of a file (empty when it cannot be read).
inline std::string wholeFileText(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The report text without its time line (the test clock moves with each
// run's waits).
inline std::string untimedReport(const std::string &text) {
    const std::string label = "Time Generated";
    const std::string::size_type at = text.find(label);
    if (at == std::string::npos)
        return text;
    const std::string::size_type end = text.find('\n', at);
    return text.substr(0, at) + (end == std::string::npos ? "" : text.substr(end + 1));
}

using TestUtil::namesIn;

// The file type bits of what the path names itself (a link as a link); 0
// when nothing is there.
inline mode_t fileKind(const std::string &path) {
    struct stat facts;
    return lstat(path.c_str(), &facts) == 0 ? (facts.st_mode & S_IFMT) : 0;
}

// Reads a FIFO to its end on a thread of its own, started at once.
class FifoReader {
public:
    explicit FifoReader(const std::string &path)
        : m_thread([this, path] {
              const int fd = open(path.c_str(), O_RDONLY);
              if (fd < 0)
                  return;
              char chunk[4096];
              ssize_t got;
              while ((got = read(fd, chunk, sizeof chunk)) > 0)
                  m_bytes.append(chunk, size_t(got));
              close(fd);
          }) {}
    ~FifoReader() { received(); }
    FifoReader(const FifoReader &) = delete;
    FifoReader &operator=(const FifoReader &) = delete;

    // Every byte, once the writer has closed its end.
    std::string received() {
        if (m_thread.joinable())
            m_thread.join();
        return m_bytes;
    }

private:
    std::string m_bytes;
    std::thread m_thread;
};

// Other users of the server, by their ids alone.
const uid_t OTHER_USER = 1000;
const uid_t FOLDER_OWNER = 1001;

// Runs body (answering whether it did all it should) in a child forked from
// this process, as the user uid (real, effective and saved ids, its group of
// the same number, and of the groups given besides, none). True when body
// answered true.
template <typename Body>
bool asUser(uid_t uid, Body body, const std::vector<gid_t> &groups = std::vector<gid_t>()) {
    const TestUtil::ChildRun run = TestUtil::runInChild(
        [&body, &groups, uid] {
            if (setgroups(groups.size(), groups.data()) != 0 || setresgid(uid, uid, uid) != 0 ||
                setresuid(uid, uid, uid) != 0)
                return 2;
            return body() ? 0 : 1;
        },
        // Only catches a body that hangs: generous.
        0, 120000);
    return run.exited && run.exitCode == 0;
}

// Opens a FIFO for writing and closes it again, so that a reader waiting to
// open it goes on (and reads nothing).
inline void releaseFifoReader(const std::string &fifo) {
    const int descriptor = open(fifo.c_str(), O_WRONLY);
    if (descriptor >= 0)
        close(descriptor);
}

// Folders where other users take part, in a temporary folder that every
// user may enter: "shared", sticky and writable by all (as the system's
// temporary folder is), owned by FOLDER_OWNER; "private", the caller's own
// (0700). Made only where this process may act as another user (as root).
class SharedFolders {
public:
    SharedFolders()
        : m_ready(geteuid() == 0 && chmod(m_base.path().c_str(), 0755) == 0 &&
                  ::mkdir(shared().c_str(), 0700) == 0 && chmod(shared().c_str(), 01777) == 0 &&
                  chown(shared().c_str(), FOLDER_OWNER, FOLDER_OWNER) == 0 &&
                  ::mkdir(privateFolder().c_str(), 0700) == 0) {}

    // False where the folders could not be made as they should.
    bool ready() const { return m_ready; }
    std::string base() const { return m_base.path(); }
    std::string shared(const std::string &name = "") const {
        return m_base.file(name.empty() ? "shared" : "shared/" + name);
    }
    std::string privateFolder(const std::string &name = "") const {
        return m_base.file(name.empty() ? "private" : "private/" + name);
    }
    // Writes a file of the caller's with the mode given; its path.
    std::string privateFile(const std::string &name, const std::string &bytes, mode_t mode) const {
        const std::string path = m_base.write("private/" + name, bytes);
        chmod(path.c_str(), mode);
        return path;
    }

private:
    TestUtil::TempDir m_base;
    bool m_ready;
};

// What a path names itself (a link as a link): its kind, owner and
// permissions and its content where it is a file; empty when nothing is
// there. Two looks that differ tell that something touched it.
inline std::string entryFacts(const std::string &path) {
    struct stat facts;
    if (lstat(path.c_str(), &facts) != 0)
        return std::string();
    std::string text = std::to_string(facts.st_mode) + " " + std::to_string(facts.st_uid) + ":" +
                       std::to_string(facts.st_gid) + " " + std::to_string(facts.st_ino);
    if (S_ISREG(facts.st_mode))
        text += " " + wholeFileText(path);
    return text;
}

} // namespace FrontEndTest

#endif
