/*
 * Builds an SMBIOS table and an entry point that refers to it, places both in an image of physical
 * memory and writes that as /dev/mem in the fake tree. On the EFI routes a systab file gives the
 * entry point's address; on the others the entry point lies in the BIOS area, to be found by
 * scanning. The route also picks the 32-bit or 64-bit entry point format.
 */
#include "fakesmbios.h"

#include <cstdio>

namespace Sim {

namespace {

const uint64_t BIOS_AREA = 0xF0000;
const size_t BIOS_AREA_SIZE = 0x10000;

// Lowest byte first, so 0x1234 in two bytes is stored as 34 12. Bytes past the end of the vector
// are dropped.
void putLe(std::vector<uint8_t> &bytes, size_t offset, uint64_t value, size_t width) {
    for (size_t i = 0; i < width && offset + i < bytes.size(); ++i)
        bytes[offset + i] = uint8_t(value >> (8 * i));
}

// Grows the image with zeros when needed. Where two placements overlap, the later one wins.
void place(std::vector<uint8_t> &memory, uint64_t address, const std::vector<uint8_t> &bytes) {
    if (memory.size() < address + bytes.size())
        memory.resize(size_t(address + bytes.size()), 0);
    for (size_t i = 0; i < bytes.size(); ++i)
        memory[size_t(address) + i] = bytes[i];
}

std::vector<uint8_t> entryPoint(bool wide, uint8_t major, uint8_t minor, uint64_t table,
                                size_t size) {
    std::vector<uint8_t> entry(0x20, 0);
    if (wide) {
        const char anchor[] = "_SM3_";
        for (size_t i = 0; i < 5; ++i)
            entry[i] = uint8_t(anchor[i]);
        entry[7] = major;
        entry[8] = minor;
        putLe(entry, 0x0C, size, 4);
        putLe(entry, 0x10, table, 8);
    } else {
        const char anchor[] = "_SM_";
        const char legacy[] = "_DMI_";
        for (size_t i = 0; i < 4; ++i)
            entry[i] = uint8_t(anchor[i]);
        for (size_t i = 0; i < 5; ++i)
            entry[0x10 + i] = uint8_t(legacy[i]);
        entry[6] = major;
        entry[7] = minor;
        // This format has 16 bits for the table's size and 32 for its address; larger values need
        // the wide one.
        putLe(entry, 0x16, size, 2);
        putLe(entry, 0x18, table, 4);
    }
    return entry;
}

} // namespace

SmbiosRecord SmbiosRecord::of(uint8_t type, const std::vector<uint8_t> &formatted,
                              const std::vector<std::string> &strings) {
    SmbiosRecord record;
    record.type = type;
    record.formatted = formatted;
    record.strings = strings;
    return record;
}

std::vector<uint8_t> SmbiosRecord::bytes(uint16_t handle) const {
    // The length byte covers the four header bytes and the formatted part but not the strings, so
    // formatted may hold at most 251 bytes.
    std::vector<uint8_t> out = {type, uint8_t(4 + formatted.size()), uint8_t(handle),
                                uint8_t(handle >> 8)};
    out.insert(out.end(), formatted.begin(), formatted.end());
    for (const std::string &text : strings) {
        out.insert(out.end(), text.begin(), text.end());
        out.push_back(0);
    }
    // A structure ends in two zero bytes. The last string's terminator supplies the first, so one
    // is added here only when there are no strings.
    if (strings.empty())
        out.push_back(0);
    out.push_back(0);
    return out;
}

std::vector<uint8_t> FakeSmbios::table() const {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < records.size(); ++i) {
        // The handle is the record's position, so reordering records changes the handles that
        // others refer to.
        std::vector<uint8_t> record = records[i].bytes(uint16_t(i));
        out.insert(out.end(), record.begin(), record.end());
    }
    return out;
}

bool installSmbios(FakeFs &fs, const FakeSmbios &smbios) {
    const std::vector<uint8_t> structures = smbios.table();
    const bool wide =
        smbios.route == FakeSmbios::EFI_SMBIOS3 || smbios.route == FakeSmbios::LEGACY_64;
    const std::vector<uint8_t> entry =
        entryPoint(wide, smbios.major, smbios.minor, smbios.tableAddress, structures.size());
    // The memory file always covers the BIOS area, so the legacy scan reads it.
    std::vector<uint8_t> memory(BIOS_AREA + BIOS_AREA_SIZE, 0);
    place(memory, smbios.tableAddress, structures);
    bool efi = smbios.route == FakeSmbios::EFI_SMBIOS || smbios.route == FakeSmbios::EFI_SMBIOS3;
    if (efi) {
        place(memory, smbios.entryAddress, entry);
        std::string systab;
        for (const std::string &line : smbios.systabLines)
            systab += line + "\n";
        char address[32];
        std::snprintf(address, sizeof(address), "0x%llx",
                      static_cast<unsigned long long>(smbios.entryAddress));
        systab += std::string(wide ? "SMBIOS3=" : "SMBIOS=") + address + "\n";
        if (!fs.writeFile("/sys/firmware/efi/systab", systab))
            return false;
    } else {
        // The offset counts from 0xF0000, so 0x100 puts the entry point at 0xF0100.
        place(memory, BIOS_AREA + smbios.legacyOffset, entry);
    }
    // Built from iterators, as the image is full of zero bytes that would end a C string.
    return fs.writeFile("/dev/mem", std::string(memory.begin(), memory.end()));
}

} // namespace Sim
