#ifndef VARDEX_FUZZ_FUZZFILES_H
#define VARDEX_FUZZ_FUZZFILES_H

// The text files of a fuzz target's simulated tree that the inputs give
// (sysfs attributes, /proc files), written only where a text changed (a file
// keeps what the last input wrote there), and then over the old text in
// place, cut to the new length. Emptying a file and writing it again costs
// far more where the tree lies on ext4: closing the file flushes it to the
// disk, and emptying it discards its block where the disk is mounted with
// discard (a quarter of a millisecond a file on this machine's disk, against
// a hundredth in place). Only for files that nothing but the target writes.
// And the SCSI hosts whose proc_name texts the inputs give.
#include "fuzzreplies.h"

#include "sim/fakemachine.h"
#include "sim/simmachine.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <map>
#include <string>

namespace FuzzFiles {

class TextFiles {
public:
    explicit TextFiles(Sim::FakeFs &fs) : m_fs(fs) {}

    void write(const std::string &path, const std::string &text) {
        std::map<std::string, std::string>::iterator found = m_written.find(path);
        if (found != m_written.end() && found->second == text)
            return;
        const bool written =
            found != m_written.end() ? overwrite(path, text) : m_fs.writeFile(path, text);
        if (written)
            m_written[path] = text;
        else if (found != m_written.end())
            m_written.erase(found);
    }

private:
    // A file written before, written again in place and then cut to the new
    // text's length: not emptied first, unless the text is empty.
    bool overwrite(const std::string &path, const std::string &text) {
        const int fd = ::open(m_fs.hostPath(path).c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool ok = ::pwrite(fd, text.data(), text.size(), 0) == ssize_t(text.size()) &&
                        ::ftruncate(fd, off_t(text.size())) == 0;
        return ::close(fd) == 0 && ok;
    }

    Sim::FakeFs &m_fs;
    std::map<std::string, std::string> m_written;
};

// A text of the input: the piece as ReplySplitter gives it, on the base text.
inline std::string text(FuzzReplies::ReplySplitter &split, const std::string &base) {
    const FuzzReplies::Bytes bytes = split.next(FuzzReplies::Bytes(base.begin(), base.end()));
    return std::string(bytes.begin(), bytes.end());
}

// A SCSI host of a target's tree: its number, the driver whose name is the
// base of its proc_name text, the PCI function it lies below (empty: none).
struct ScsiHost {
    unsigned number;
    const char *driver;
    const char *pciAddress;
};

template <std::size_t N> void addHosts(Sim::MachineDesc &desc, const ScsiHost (&hosts)[N]) {
    for (const ScsiHost &host : hosts)
        desc.hosts.push_back({host.number, host.driver, host.pciAddress});
}

// Each host's proc_name text as the input gives it, one piece a host.
template <std::size_t N>
void writeProcNames(Sim::SimMachine &sim, TextFiles &files, FuzzReplies::ReplySplitter &split,
                    const ScsiHost (&hosts)[N]) {
    for (const ScsiHost &host : hosts) {
        const std::string name = "host" + std::to_string(host.number);
        files.write(sim.machine.hostPath(host.number) + "/scsi_host/" + name + "/proc_name",
                    text(split, std::string(host.driver) + "\n"));
    }
}

} // namespace FuzzFiles

#endif
