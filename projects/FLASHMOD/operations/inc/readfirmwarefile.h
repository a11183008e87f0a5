#ifndef VARDEX_FLASHMOD_READFIRMWAREFILE_H
#define VARDEX_FLASHMOD_READFIRMWAREFILE_H

#include "operationreturn.h"

#include <string>

// Reads the whole file at path into a new array (the caller's to free with
// delete[]) and sets size to its length. A file that cannot be opened, is
// empty, whose length cannot be taken or does not fit size, that cannot be
// held in memory or that reads shorter than its length leaves size and
// buffer as they were and sets in result ATTR_NAME_STATUS =
// ATTR_VALUE_STATUS_FAILURE, ATTR_NAME_OPERATION_FAILURE_REASON =
// ATTR_VALUE_OPERATION_FAILURE_REASON_FILE_READ_ERROR and
// ATTR_NAME_OPERATION_FAILURE_REASON_ERRNO = errno (an integer value; EFBIG
// for a length beyond size, ENOMEM when memory fails, EIO for a short read
// without an error of its own). Other attributes of result are kept.
void readFirmwareFile(const std::string &path, unsigned int &size, unsigned char *&buffer,
                      Core::OperationReturn &result);

#endif
