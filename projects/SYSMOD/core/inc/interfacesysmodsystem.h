#ifndef VARDEX_SYSMOD_INTERFACESYSMODSYSTEM_H
#define VARDEX_SYSMOD_INTERFACESYSMODSYSTEM_H

#include <cstddef>
#include <cstdint>
#include <string>

// Firmware variables: whether the server booted through UEFI, whether the
// management agent's variable path is usable, and the named system variables.
// The only system variable served is the RAID configuration record "TYHRRAC",
// kept in the UEFI variable "RaidConfig" in efivarfs; every other name is
// refused. Writing a variable changes the machine's firmware settings; no
// report or listing path calls the writes.
namespace Interface {
namespace SysMod {

// UEFI EFI_STATUS values.
typedef uint64_t EFI_STATUS;
enum : uint64_t {
    EFI_SUCCESS = 0,
    EFI_INVALID_PARAMETER = 0x8000000000000002ull,
    EFI_NOT_FOUND = 0x800000000000000Eull,
    EFI_ACCESS_DENIED = 0x800000000000000Full
};

struct EFI_GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};

// The efivarfs directory (under the file-system root).
extern const char *const EFI_VARIABLES_DIRECTORY;

// One UEFI variable and the caller's data buffer. The file of a variable in
// efivarfs is its 4-byte attributes word (little-endian) followed by the data.
struct EFIVariable {
    const char *name;
    EFI_GUID vendorGuid;
    uint32_t dataSize; // in: bytes the data buffer holds; after a read: bytes read
    void *data;
    uint32_t attributes; // written on a write, found on a read

    enum : uint32_t { NO_NAME = 0xFFFFFFFFu, PATH_SIZE = 4096 };

    // The variable's file name (name, then the GUID as
    // "-%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x") into output;
    // answers its length, or NO_NAME without a name or when it does not fit.
    uint32_t fileName(char *output, size_t outputSize) const;

    // A read copies at most dataSize bytes of the variable into data (a longer
    // variable is cut to the buffer) and sets dataSize to the bytes copied.
    static EFI_STATUS read(EFIVariable *variable);
    // Writes the attributes and dataSize bytes of data into the existing file.
    static EFI_STATUS write(EFIVariable *variable);
    static EFI_STATUS remove(EFIVariable *variable);
};

// The RAID configuration variable: name, vendor GUID, attributes and size.
extern const char *const RAID_CONFIG_VARIABLE_NAME;
extern const EFI_GUID RAID_CONFIG_VENDOR_GUID;
enum : uint32_t { RAID_CONFIG_ATTRIBUTES = 7, RAID_CONFIG_SIZE = 40 };

// True when "/proc/efi/systab" or "/sys/firmware/efi/systab" exists.
bool isEFISystem();
// False on a UEFI system; otherwise whether the agent library loads.
bool isEVSupported();

// Only "TYHRRAC" on a UEFI system is served. The read copies size bytes (at
// most 40) into buffer; the write stores size bytes (at most 40) as the
// 40-byte record. A negative size is refused.
bool readSystemVariable(const std::string &name, void *buffer, int32_t size);
bool writeSystemVariable(const std::string &name, const void *data, int32_t size);

} // namespace SysMod
} // namespace Interface

#endif
