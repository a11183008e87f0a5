#include "interfacesysmodsystem.h"

#include "checked.h"
#include "lcngordr.h"
#include "sysmodseams.h"
#include "systemvariables.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Interface {
namespace SysMod {

// The process-wide loader of the management agent's library; constant
// initialised, unloaded by its destructor at process exit.
AgentInterfaceLibrary g_agentInterfaceLibrary;

const char *const EFI_VARIABLES_DIRECTORY = "/sys/firmware/efi/efivars";
const char *const RAID_CONFIG_VARIABLE_NAME = "RaidConfig";
const EFI_GUID RAID_CONFIG_VENDOR_GUID = {
    0xE85B6529u, 0x7F4Bu, 0x4691u, {0x98, 0x5B, 0x98, 0x0E, 0x87, 0xCD, 0x48, 0xD8}};

namespace {

const char *const RAID_CONFIG_RECORD = "TYHRRAC";
const size_t GUID_TEXT_SIZE = 255;

bool exists(const char *path) {
    struct stat info;
    return ::stat(rootedPath(path).c_str(), &info) == 0;
}

// The platform path of the variable's efivarfs file; empty without a name.
std::string variablePath(const EFIVariable &variable) {
    char name[EFIVariable::PATH_SIZE];
    if (variable.fileName(name, sizeof(name)) == EFIVariable::NO_NAME)
        return std::string();
    return std::string(EFI_VARIABLES_DIRECTORY) + "/" + name;
}

EFIVariable raidConfigVariable(uint8_t *record) {
    EFIVariable variable;
    variable.name = RAID_CONFIG_VARIABLE_NAME;
    variable.vendorGuid = RAID_CONFIG_VENDOR_GUID;
    variable.dataSize = RAID_CONFIG_SIZE;
    variable.data = record;
    variable.attributes = 0;
    return variable;
}

bool servedRecord(const std::string &name) { return name == RAID_CONFIG_RECORD && isEFISystem(); }

} // namespace

uint32_t EFIVariable::fileName(char *output, size_t outputSize) const {
    if (name == nullptr || output == nullptr)
        return NO_NAME;
    char guid[GUID_TEXT_SIZE];
    std::snprintf(guid, sizeof(guid), "-%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  vendorGuid.Data1, vendorGuid.Data2, vendorGuid.Data3, vendorGuid.Data4[0],
                  vendorGuid.Data4[1], vendorGuid.Data4[2], vendorGuid.Data4[3],
                  vendorGuid.Data4[4], vendorGuid.Data4[5], vendorGuid.Data4[6],
                  vendorGuid.Data4[7]);
    const std::string whole = std::string(name) + guid;
    if (Common::checkedStrcpy(output, outputSize, whole.c_str()) != 0)
        return NO_NAME;
    return static_cast<uint32_t>(whole.size());
}

EFI_STATUS EFIVariable::read(EFIVariable *variable) {
    if (variable == nullptr)
        return EFI_INVALID_PARAMETER;
    const std::string path = variablePath(*variable);
    if (path.empty())
        return EFI_INVALID_PARAMETER;
    const int fd = ::open(rootedPath(path).c_str(), O_RDONLY);
    if (fd < 0)
        return EFI_NOT_FOUND;

    struct stat info;
    uint8_t word[4];
    if (::fstat(fd, &info) != 0 || info.st_size < 4 || ::read(fd, word, sizeof(word)) != 4) {
        ::close(fd);
        return EFI_INVALID_PARAMETER;
    }
    Common::BoundedReader(word, sizeof(word)).littleEndian32(0, variable->attributes);

    const size_t remaining = static_cast<size_t>(info.st_size - 4);
    uint8_t *scratch = new (std::nothrow) uint8_t[remaining > 0 ? remaining : 1];
    if (scratch == nullptr) {
        ::close(fd);
        return EFI_ACCESS_DENIED;
    }
    const ssize_t got = remaining > 0 ? ::read(fd, scratch, remaining) : 0;
    ::close(fd);
    if (got < 0 || static_cast<size_t>(got) != remaining) {
        delete[] scratch;
        return EFI_INVALID_PARAMETER;
    }
    // The caller's buffer holds dataSize bytes: a longer variable is cut to it.
    size_t copied = remaining < variable->dataSize ? remaining : variable->dataSize;
    if (variable->data == nullptr)
        copied = 0;
    if (copied > 0)
        Common::checkedMemcpy(variable->data, variable->dataSize, scratch, copied);
    delete[] scratch;
    variable->dataSize = static_cast<uint32_t>(copied);
    return EFI_SUCCESS;
}

EFI_STATUS EFIVariable::write(EFIVariable *variable) {
    if (variable == nullptr)
        return EFI_INVALID_PARAMETER;
    errno = 0;
    if (variable->dataSize > 0xFFFFFFFFu - 4 || (variable->data == nullptr && variable->dataSize))
        return EFI_INVALID_PARAMETER;
    const std::string path = variablePath(*variable);
    if (path.empty())
        return EFI_INVALID_PARAMETER;

    const size_t total = size_t(variable->dataSize) + 4;
    uint8_t *block = new (std::nothrow) uint8_t[total];
    if (block == nullptr)
        return EFI_INVALID_PARAMETER;
    const uint32_t attributes = variable->attributes;
    writeLittleEndian32(block, attributes);
    if (variable->dataSize > 0)
        Common::checkedMemcpy(block + 4, total - 4, variable->data, variable->dataSize);

    // Only an existing variable is written; nothing is created.
    const int fd = ::open(rootedPath(path).c_str(), O_RDWR);
    if (fd <= 0) {
        if (fd == 0)
            ::close(fd);
        delete[] block;
        return EFI_INVALID_PARAMETER;
    }
    const ssize_t written = ::write(fd, block, total);
    ::close(fd);
    delete[] block;
    return written >= 0 && static_cast<size_t>(written) == total ? EFI_SUCCESS
                                                                 : EFI_INVALID_PARAMETER;
}

EFI_STATUS EFIVariable::remove(EFIVariable *variable) {
    if (variable == nullptr)
        return EFI_INVALID_PARAMETER;
    const std::string path = variablePath(*variable);
    if (path.empty() || ::unlink(rootedPath(path).c_str()) != 0)
        return EFI_ACCESS_DENIED;
    return EFI_SUCCESS;
}

bool isEFISystem() { return exists("/proc/efi/systab") || exists("/sys/firmware/efi/systab"); }

bool isEVSupported() {
    if (isEFISystem())
        return false;
    return g_agentInterfaceLibrary.load();
}

bool readSystemVariable(const std::string &name, void *buffer, int32_t size) {
    if (!servedRecord(name) || size < 0 || (buffer == nullptr && size > 0))
        return false;
    uint8_t record[RAID_CONFIG_SIZE];
    std::memset(record, 0, sizeof(record));
    EFIVariable variable = raidConfigVariable(record);
    if (EFIVariable::read(&variable) != EFI_SUCCESS)
        return false;
    const size_t count = size_t(size) < sizeof(record) ? size_t(size) : sizeof(record);
    if (count > 0)
        Common::checkedMemcpy(buffer, count, record, count);
    return true;
}

bool writeSystemVariable(const std::string &name, const void *data, int32_t size) {
    if (!servedRecord(name) || size < 0 || (data == nullptr && size > 0))
        return false;
    uint8_t record[RAID_CONFIG_SIZE];
    std::memset(record, 0, sizeof(record));
    const size_t count = size_t(size) < sizeof(record) ? size_t(size) : sizeof(record);
    if (count > 0)
        Common::checkedMemcpy(record, sizeof(record), data, count);
    EFIVariable variable = raidConfigVariable(record);
    variable.attributes = RAID_CONFIG_ATTRIBUTES;
    return EFIVariable::write(&variable) == EFI_SUCCESS;
}

} // namespace SysMod
} // namespace Interface
