/*
 * Builds handlers that answer the two ioctl requests by copying a captured value to the caller's
 * argument, or return -1 with an errno in call.error.
 */
#include "sim_block.h"

#include <cerrno>
#include <cstring>

#include <linux/fs.h>

namespace Sim {

hd_geometry geometry(unsigned char heads, unsigned char sectors, unsigned short cylinders,
                     unsigned long start) {
    hd_geometry value;
    // Clears padding too, since the handler later copies the struct out whole.
    std::memset(&value, 0, sizeof(value));
    value.heads = heads;
    value.sectors = sectors;
    value.cylinders = cylinders;
    value.start = start;
    return value;
}

SimHandler answerGeometry(const hd_geometry &value, int error) {
    // Captured by value, so the handler can outlive the arguments.
    return [value, error](SimCall &call) {
        if (error != 0 || call.arg == nullptr) {
            // A given errno wins: EFAULT is reported only when error is 0 and arg is null.
            call.error = error != 0 ? error : EFAULT;
            return -1;
        }
        std::memcpy(call.arg, &value, sizeof(value));
        return 0;
    };
}

SimHandler answerSectorSize(int bytes, int error) {
    return [bytes, error](SimCall &call) {
        if (error != 0 || call.arg == nullptr) {
            call.error = error != 0 ? error : EFAULT;
            return -1;
        }
        std::memcpy(call.arg, &bytes, sizeof(bytes));
        return 0;
    };
}

void answerBlockDevice(SimDevice &device, const hd_geometry &value, int sectorSize) {
    // With error left at 0, both requests fail only on a null argument.
    device.on(HDIO_GETGEO, answerGeometry(value));
    device.on(BLKSSZGET, answerSectorSize(sectorSize));
}

} // namespace Sim
