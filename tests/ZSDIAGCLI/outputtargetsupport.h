#ifndef VARDEX_TESTS_ZSDIAGCLI_OUTPUTTARGETSUPPORT_H
#define VARDEX_TESTS_ZSDIAGCLI_OUTPUTTARGETSUPPORT_H

// What the demo-server tests share: the demo
// server as a fixture, a FIFO's reader and looks at what a path names or a
// folder holds.
#include "demo/demoserver.h"
#include "simtest/simmachinetest.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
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

// The names in a folder, sorted.
inline std::vector<std::string> namesIn(const std::string &folder) {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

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

} // namespace FrontEndTest

#endif
