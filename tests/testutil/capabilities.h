#ifndef VARDEX_TESTS_CAPABILITIES_H
#define VARDEX_TESTS_CAPABILITIES_H

#include <initializer_list>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace TestUtil {

// The capabilities that let root open a file its mode refuses: without them
// a node of mode 0 refuses this process with EACCES, as it refuses a user.
const std::initializer_list<unsigned> FILE_ACCESS_OVERRIDE = {CAP_DAC_OVERRIDE,
                                                              CAP_DAC_READ_SEARCH};

// Takes the capabilities out of this process's effective set (a test body in
// a process of its own); true when done.
inline bool dropCapabilities(std::initializer_list<unsigned> capabilities) {
    struct __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    struct __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    for (unsigned capability : capabilities)
        data[capability / 32].effective &= ~(1u << (capability % 32));
    return syscall(SYS_capset, &header, data) == 0;
}

} // namespace TestUtil

#endif
