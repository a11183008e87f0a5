#include "standarddescriptors.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace ZSDIAGCLI_PRIVATE {

void holdStandardDescriptors() {
    // In order, so that each open takes the lowest closed number: the one
    // being held.
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int otherWay = descriptor == STDIN_FILENO ? O_WRONLY : O_RDONLY;
        // Without /dev/null (a bare chroot), a descriptor of the root folder
        // as a path, on which every read and write fails alike.
        if (open("/dev/null", otherWay) < 0)
            open("/", O_PATH | O_DIRECTORY);
    }
}

} // namespace ZSDIAGCLI_PRIVATE
