#ifndef VARDEX_SIM_FAKESMBIOS_H
#define VARDEX_SIM_FAKESMBIOS_H

// The firmware's SMBIOS table of the simulated system, described as records
// and laid into a FakeFs as the machine shows it: the structure table and an
// entry point in the physical memory device "/dev/mem" (a regular file
// standing in for memory), found either through the EFI system table file
// or by the scan of the BIOS area at 0xF0000.
//
//   Sim::FakeSmbios smbios;
//   smbios.records.push_back(Sim::SmbiosRecord::of(1, {0x01, 0x02, 0x03}, {"Maker", "Box"}));
//   Sim::installSmbios(fs, smbios);

#include "fakefs.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Sim {

// One structure: type, the formatted area after the 4-byte header (the
// length byte is computed; the handle is the record's index) and its strings.
struct SmbiosRecord {
    uint8_t type = 0;
    std::vector<uint8_t> formatted; // bytes from offset 4 on
    std::vector<std::string> strings;

    static SmbiosRecord of(uint8_t type, const std::vector<uint8_t> &formatted,
                           const std::vector<std::string> &strings = {});
    // The structure's bytes, string set included (two NULs when it has none).
    std::vector<uint8_t> bytes(uint16_t handle) const;
};

struct FakeSmbios {
    // How the entry point is found.
    enum Route {
        EFI_SMBIOS,  // systab line "SMBIOS=<address>", 32-bit entry point
        EFI_SMBIOS3, // systab line "SMBIOS3=<address>", 64-bit entry point
        LEGACY_32,   // no systab; a 32-bit entry point in the BIOS area
        LEGACY_64    // no systab; a 64-bit entry point in the BIOS area
    };
    Route route = EFI_SMBIOS;
    uint8_t major = 3;
    uint8_t minor = 2;
    std::vector<SmbiosRecord> records;
    // Where things lie in physical memory.
    uint64_t entryAddress = 0x1000; // EFI routes
    size_t legacyOffset = 0x200;    // legacy routes: offset in the BIOS area
    uint64_t tableAddress = 0x20000;
    // Lines of the systab file before the entry point's line.
    std::vector<std::string> systabLines;

    // The structure table.
    std::vector<uint8_t> table() const;
};

// Writes "/dev/mem" (and "/sys/firmware/efi/systab" on the EFI routes).
bool installSmbios(FakeFs &fs, const FakeSmbios &smbios);

} // namespace Sim

#endif
