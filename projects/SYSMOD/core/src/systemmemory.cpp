#include "systemmemory.h"

#include "checked.h"
#include "sysmodseams.h"

#include <cstdint>
#include <limits>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Interface {
namespace SysMod {

namespace {

const char *const MEMORY_DEVICE = "/dev/mem";

// A regular file standing in for the memory device (a test tree) must hold
// the whole range: touching a mapping past its end would raise SIGBUS, and a
// read would only come back short.
bool rangeFitsRegularFile(int fd, uint64_t end) {
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return false;
    if (!S_ISREG(info.st_mode))
        return true;
    return info.st_size >= 0 && end <= static_cast<uint64_t>(info.st_size);
}

bool readByMapping(int fd, uint64_t address, void *buffer, uint64_t length) {
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pageSize <= 0)
        return false;
    const uint64_t inPage = address % static_cast<uint64_t>(pageSize);
    const uint64_t start = address - inPage;
    if (length > std::numeric_limits<size_t>::max() - inPage ||
        start > static_cast<uint64_t>(std::numeric_limits<off_t>::max()) ||
        length > std::numeric_limits<uint64_t>::max() - address)
        return false;
    if (!rangeFitsRegularFile(fd, address + length))
        return false;
    const size_t mappedSize = static_cast<size_t>(inPage + length);
    void *mapped =
        ::mmap(nullptr, mappedSize, PROT_READ, MAP_SHARED, fd, static_cast<off_t>(start));
    if (mapped == MAP_FAILED)
        return false;
    const int copied = Common::checkedMemcpy(buffer, static_cast<size_t>(length),
                                             static_cast<const uint8_t *>(mapped) + inPage,
                                             static_cast<size_t>(length));
    ::munmap(mapped, mappedSize);
    return copied == 0;
}

bool readBySeek(int fd, uint64_t address, void *buffer, uint64_t length) {
    if (::lseek(fd, static_cast<off_t>(address), SEEK_SET) == static_cast<off_t>(-1))
        return false;
    const ssize_t got = ::read(fd, buffer, static_cast<size_t>(length));
    return got >= 0 && static_cast<uint64_t>(got) == length;
}

} // namespace

bool usesPhysicalMemoryReadPath(uint64_t address, uint64_t length, bool forceMapping) {
    if (forceMapping || length == 0 || address < PHYSICAL_ROM_SEGMENT_FIRST)
        return false;
    if (address > PHYSICAL_ROM_SEGMENT_LAST)
        return false;
    return length - 1 <= PHYSICAL_ROM_SEGMENT_LAST - address;
}

bool readPhysicalMemory(const uint64_t &address, void *buffer, const uint64_t &length,
                        bool forceMapping) {
    if (buffer == nullptr || length == 0)
        return false;
    const bool byRead = usesPhysicalMemoryReadPath(address, length, forceMapping);
    const int fd = ::open(rootedPath(MEMORY_DEVICE).c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool done = byRead ? readBySeek(fd, address, buffer, length)
                             : readByMapping(fd, address, buffer, length);
    ::close(fd);
    return done;
}

} // namespace SysMod
} // namespace Interface
