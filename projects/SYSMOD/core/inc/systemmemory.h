#ifndef VARDEX_SYSMOD_SYSTEMMEMORY_H
#define VARDEX_SYSMOD_SYSTEMMEMORY_H

#include <cstdint>

// Copies of firmware tables (SMBIOS, the ROM's IPL table) out of physical
// memory through the memory device "/dev/mem" (under the file-system root).
namespace Interface {
namespace SysMod {

// The lowest and highest address of the system ROM segment that the memory
// device also serves through plain reads.
enum : uint64_t { PHYSICAL_ROM_SEGMENT_FIRST = 0xE0000u, PHYSICAL_ROM_SEGMENT_LAST = 0xFFFFFu };

// True when a read of length bytes at address goes through lseek and read:
// the whole range lies in the ROM segment and mapping is not forced.
// Otherwise the range is mapped.
bool usesPhysicalMemoryReadPath(uint64_t address, uint64_t length, bool forceMapping);

// Copies length bytes of physical memory at address into buffer, which must
// hold length bytes. True only when all of them were copied; on any failure
// (no device, no permission, refused mapping, short read, empty range) the
// buffer may be partly written and the answer is false. Nothing is logged.
bool readPhysicalMemory(const uint64_t &address, void *buffer, const uint64_t &length,
                        bool forceMapping);

} // namespace SysMod
} // namespace Interface

#endif
