#ifndef VARDEX_TESTS_ZSDIAGCLI_ORDINARYUSERSUPPORT_H
#define VARDEX_TESTS_ZSDIAGCLI_ORDINARYUSERSUPPORT_H

// Runs of the tool by an ordinary user of a server whose device nodes are as
// Debian's udev makes them: owned by root and the group disk, mode 0660, the
// user in that group. Every node opens for that user; what the kernel may
// still refuse it is a command sent through one (a test makes the simulated
// kernel do so), or a node whose mode a test takes away.
//
//   ASSERT_TRUE(layOutNodesAsUdev(fs));
//   ASSERT_TRUE(giveToOrdinaryUser(folder.path()));
//   EXPECT_TRUE(asDiskUser([&] { const RunResult run = runWith(line); ... }));

#include "ZSDIAGCLI/outputtargetsupport.h"
#include "sim/fakefs.h"
#include "testutil/freshprocess.h"

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace FrontEndTest {

// Debian's group of the disks' nodes.
const gid_t DISK_GROUP = 6;

// Lays the simulated tree out as a server's is for OTHER_USER: its folders
// 0755 and its other files 0644, the files below /dev (the device nodes)
// 0660, owned by root and DISK_GROUP. True when done.
inline bool layOutNodesAsUdev(const Sim::FakeFs &fs) {
    const std::string devices = fs.hostPath("/dev") + "/";
    if (chmod(fs.root().c_str(), 0755) != 0)
        return false;
    std::error_code failed;
    for (std::filesystem::recursive_directory_iterator it(fs.root(), failed), end;
         !failed && it != end; it.increment(failed)) {
        const std::string path = it->path().string();
        struct stat facts;
        if (lstat(path.c_str(), &facts) != 0)
            return false;
        const bool node = path.compare(0, devices.size(), devices) == 0;
        if (S_ISDIR(facts.st_mode)) {
            if (chmod(path.c_str(), 0755) != 0)
                return false;
        } else if (S_ISREG(facts.st_mode)) {
            if (chmod(path.c_str(), node ? 0660 : 0644) != 0 ||
                (node && chown(path.c_str(), 0, DISK_GROUP) != 0))
                return false;
        }
    }
    return !failed;
}

// Gives OTHER_USER the path (the folder a run writes its output file in, or
// an old output file there). True when done.
inline bool giveToOrdinaryUser(const std::string &path) {
    return chown(path.c_str(), OTHER_USER, OTHER_USER) == 0;
}

// Runs body in a child process as OTHER_USER in DISK_GROUP (asUser), its
// failed expectations written to standard error; true when all held.
template <typename Body> bool asDiskUser(Body body) {
    return asUser(OTHER_USER, [&body] { return TestUtil::failuresReported(body) == 0; },
                  {DISK_GROUP});
}

} // namespace FrontEndTest

#endif
