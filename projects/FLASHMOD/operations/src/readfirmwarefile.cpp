#include "readfirmwarefile.h"

#include "flashoperationframe.h"
#include "interfaceflashmod.h"
#include "interfacekoralmod.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <new>

namespace {

void failFileRead(Core::OperationReturn &result, int error) {
    namespace Result = Interface::KORALMod::OperationReturn;
    FlashFrame::publishStatus(result, Result::ATTR_VALUE_STATUS_FAILURE);
    FlashFrame::publishText(result, Result::ATTR_NAME_OPERATION_FAILURE_REASON,
                            Interface::FlashMod::UnavailableOperationReason::
                                ATTR_VALUE_OPERATION_FAILURE_REASON_FILE_READ_ERROR);
    result.addAttribute(Core::AttributePair(Result::ATTR_NAME_OPERATION_FAILURE_REASON_ERRNO,
                                            Core::AttributeValue(error)));
}

} // namespace

void readFirmwareFile(const std::string &path, unsigned int &size, unsigned char *&buffer,
                      Core::OperationReturn &result) {
    errno = 0;
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        failFileRead(result, errno);
        return;
    }
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        length = std::ftell(file);
    int error = errno;
    if (length <= 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        error = errno;
        std::fclose(file);
        failFileRead(result, error);
        return;
    }
    // The size is 32 bits wide: a longer file would be cut to its low bits.
    if ((unsigned long)length > UINT_MAX) {
        std::fclose(file);
        failFileRead(result, EFBIG);
        return;
    }
    unsigned char *data = new (std::nothrow) unsigned char[length];
    if (data == nullptr) {
        std::fclose(file);
        failFileRead(result, ENOMEM);
        return;
    }
    const size_t read = std::fread(data, 1, size_t(length), file);
    error = std::ferror(file) != 0 ? errno : 0;
    std::fclose(file);
    // A short read would hand on part of an image as if it were all of it.
    if (read != size_t(length)) {
        delete[] data;
        failFileRead(result, error != 0 ? error : EIO);
        return;
    }
    size = (unsigned int)read;
    buffer = data;
}
