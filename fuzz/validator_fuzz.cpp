// "-val" on arbitrary archive bytes: the bytes are written to a file of
// this process and checked by the report validator, as the front end
// checks an archive it is given.
#include "reportvalidator.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// In memory-backed /dev/shm where there is one: an input is a file write
// and a few reads.
std::string validatorFuzzPath() {
    static const std::string path =
        std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
        "/vardex-fuzz-validator-" + std::to_string(::getpid()) + ".zip";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string path = validatorFuzzPath();
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    if (size != 0)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
    {
        OSTRAPLN_PRIVATE::ReportValidator validator(path);
        int32_t code = 0;
        std::string message;
        validator.getResult(code, message);
    }
    std::remove(path.c_str());
    return 0;
}
