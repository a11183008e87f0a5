#ifndef VARDEX_TESTS_INODEFLAGS_H
#define VARDEX_TESTS_INODEFLAGS_H

#include <fcntl.h>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

namespace TestUtil {

// Sets or clears the inode flags given (FS_IMMUTABLE_FL, FS_APPEND_FL) on a
// file or folder; true when done (false where the file system keeps no such
// flags).
inline bool setInodeFlags(const std::string &path, int flags, bool on) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    int now = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &now) == 0;
    now = on ? (now | flags) : (now & ~flags);
    done = done && ioctl(fd, FS_IOC_SETFLAGS, &now) == 0;
    close(fd);
    return done;
}

} // namespace TestUtil

#endif
