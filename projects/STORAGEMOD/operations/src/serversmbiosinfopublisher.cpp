#include "serversmbiosinfopublisher.h"

#include "adapterfields.h"
#include "boundedreader.h"
#include "interfaceidentifier.h"
#include "sysmodseams.h"
#include "systemmemory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Interface {
namespace StorageMod {
namespace Server {
INTERFACE_IDENTIFIER(ATTR_NAME_SMBIOS_VERSION);
INTERFACE_IDENTIFIER(ATTR_NAME_BIOS_VENDOR);
INTERFACE_IDENTIFIER(ATTR_NAME_BIOS_VERSION);
INTERFACE_IDENTIFIER(ATTR_NAME_BIOS_RELEASE_DATE);
INTERFACE_IDENTIFIER(ATTR_NAME_PRODUCT_MANUFACTURER);
INTERFACE_IDENTIFIER(ATTR_NAME_PRODUCT_VERSION);
INTERFACE_IDENTIFIER(ATTR_NAME_PRODUCT_SERIAL_NUMBER);
INTERFACE_IDENTIFIER(ATTR_NAME_PRODUCT_SKU);
INTERFACE_IDENTIFIER(ATTR_NAME_PRODUCT_FAMILY);
INTERFACE_IDENTIFIER(ATTR_NAME_PROCESSOR_SOCKETS);
} // namespace Server
} // namespace StorageMod
} // namespace Interface

namespace {

namespace SRV = Interface::StorageMod::Server;

const char *const EFI_SYSTAB = "/sys/firmware/efi/systab";
const char *const OLD_EFI_SYSTAB = "/proc/efi/systab";
const size_t SYSTAB_LINE = 62;
const size_t ENTRY_POINT_READ = 32;
const size_t INITIAL_BUFFER = 65536;

const uint64_t BIOS_AREA = 0xF0000;
const size_t BIOS_AREA_SIZE = 0x10000;
const size_t LAST_ENTRY_POINT = 0xFFE0;
const size_t LAST_ANCHOR = 0xFFF0;
const size_t PARAGRAPH = 16;

const char ANCHOR_64[] = "_SM3_";
const char ANCHOR_32[] = "_SM_";
const char ANCHOR_LEGACY[] = "_DMI_";

// Record types and the offsets of their string numbers.
const uint8_t BIOS_INFORMATION = 0;
const uint8_t SYSTEM_INFORMATION = 1;
const uint8_t PROCESSOR_INFORMATION = 4;

bool anchorAt(const uint8_t *bytes, size_t available, const char *anchor) {
    const size_t length = std::strlen(anchor);
    return available >= length && std::memcmp(bytes, anchor, length) == 0;
}

void publishServerText(Core::Device &device, const char *name, const std::string &text) {
    AdapterFields::publish(device, name, text);
}

} // namespace

ServerSMBIOSInfoPublisher::ServerSMBIOSInfoPublisher() {
    FILE *systab = std::fopen(Interface::SysMod::rootedPath(EFI_SYSTAB).c_str(), "r");
    if (systab == nullptr)
        systab = std::fopen(Interface::SysMod::rootedPath(OLD_EFI_SYSTAB).c_str(), "r");
    if (systab != nullptr) {
        locateThroughEfi(systab);
        std::fclose(systab);
    } else {
        locateByScan();
    }
}

ServerSMBIOSInfoPublisher::~ServerSMBIOSInfoPublisher() {}

bool ServerSMBIOSInfoPublisher::readTable(uint64_t address, uint64_t size, uint8_t major,
                                          uint8_t minor) {
    if (size == 0)
        return false;
    std::vector<uint8_t> table(size_t(size) > INITIAL_BUFFER ? size_t(size) : INITIAL_BUFFER, 0);
    if (!Interface::SysMod::readPhysicalMemory(address, table.data(), size, false))
        return false;
    table.resize(size_t(size));
    m_table.swap(table);
    m_major = major;
    m_minor = minor;
    return true;
}

bool ServerSMBIOSInfoPublisher::readFromEntryPoint(const uint8_t *entry, size_t available) {
    const Common::BoundedReader point(entry, available);
    uint8_t major = 0, minor = 0;
    if (anchorAt(entry, available, ANCHOR_64)) {
        uint32_t size = 0;
        uint64_t address = 0;
        return point.u8(7, major) && point.u8(8, minor) && point.littleEndian32(0x0C, size) &&
               point.littleEndian64(0x10, address) && readTable(address, size, major, minor);
    }
    if (anchorAt(entry, available, ANCHOR_32)) {
        uint16_t size = 0;
        uint32_t address = 0;
        return point.u8(6, major) && point.u8(7, minor) && point.littleEndian16(0x16, size) &&
               point.littleEndian32(0x18, address) && readTable(address, size, major, minor);
    }
    return false;
}

void ServerSMBIOSInfoPublisher::locateThroughEfi(FILE *systab) {
    // The first SMBIOS or SMBIOS3 line in file order names the entry point.
    char line[SYSTAB_LINE + 1];
    bool found = false;
    uint64_t entryAddress = 0;
    while (!found && std::fgets(line, sizeof(line), systab) != nullptr) {
        char *equals = std::strchr(line, '=');
        if (equals == nullptr)
            continue;
        *equals = '\0';
        if (std::strcmp(line, "SMBIOS3") != 0 && std::strcmp(line, "SMBIOS") != 0)
            continue;
        entryAddress = std::strtoull(equals + 1, nullptr, 0);
        found = true;
    }
    if (!found)
        return;
    uint8_t entry[ENTRY_POINT_READ];
    if (Interface::SysMod::readPhysicalMemory(entryAddress, entry, ENTRY_POINT_READ, true))
        readFromEntryPoint(entry, sizeof(entry));
}

void ServerSMBIOSInfoPublisher::locateByScan() {
    std::vector<uint8_t> area(BIOS_AREA_SIZE, 0);
    if (!Interface::SysMod::readPhysicalMemory(BIOS_AREA, area.data(), area.size(), false))
        return;
    // A 64-bit entry point anywhere in the area is preferred to any 32-bit one.
    for (size_t at = 0; at <= LAST_ENTRY_POINT; at += PARAGRAPH)
        if (anchorAt(&area[at], area.size() - at, ANCHOR_64) &&
            readFromEntryPoint(&area[at], area.size() - at))
            return;
    for (size_t at = 0; at <= LAST_ANCHOR; at += PARAGRAPH) {
        if (at <= LAST_ENTRY_POINT && anchorAt(&area[at], area.size() - at, ANCHOR_32) &&
            readFromEntryPoint(&area[at], area.size() - at))
            return;
        if (anchorAt(&area[at], area.size() - at, ANCHOR_LEGACY))
            return;
    }
}

const uint8_t *ServerSMBIOSInfoPublisher::findStructure(uint8_t type,
                                                        const uint8_t *&cursor) const {
    const uint8_t *position = m_table.data();
    const uint8_t *last = end();
    while (position != nullptr && position < last) {
        if (*position == type && (cursor == nullptr || position > cursor)) {
            cursor = position;
            return position;
        }
        if (last - position < 2)
            break;
        const size_t formatted = position[1];
        if (size_t(last - position) <= formatted)
            break;
        const uint8_t *strings = position + formatted;
        if (last - strings >= 2 && strings[0] == 0 && strings[1] == 0) {
            position = strings + 2;
        } else if (last - strings >= 2 && strings[0] == 0) {
            position = strings + 1;
        } else {
            position = nullptr;
            for (const uint8_t *p = strings; last - p >= 2; ++p)
                if (p[0] == 0 && p[1] == 0) {
                    position = p + 2;
                    break;
                }
        }
    }
    cursor = nullptr;
    return nullptr;
}

std::string ServerSMBIOSInfoPublisher::getString(int number, const uint8_t *strings) const {
    const uint8_t *last = end();
    if (number <= 0 || strings == nullptr || strings < m_table.data() || strings >= last ||
        *strings == 0)
        return std::string();
    const uint8_t *p = strings;
    for (int skipped = 1; skipped < number; ++skipped) {
        while (p < last && *p != 0)
            ++p;
        ++p;
        if (p >= last || *p == 0)
            return std::string();
    }
    const uint8_t *stop = p;
    while (stop < last && *stop != 0)
        ++stop;
    return std::string(reinterpret_cast<const char *>(p), size_t(stop - p));
}

uint8_t ServerSMBIOSInfoPublisher::structureByte(const uint8_t *structure, uint8_t offset) const {
    if (structure == nullptr || end() - structure < 2 || offset >= structure[1] ||
        end() - structure <= offset)
        return 0;
    return structure[offset];
}

uint16_t ServerSMBIOSInfoPublisher::structureWord(const uint8_t *structure, uint8_t offset) const {
    if (offset == 0xFF)
        return 0;
    return uint16_t(structureByte(structure, offset) |
                    (structureByte(structure, uint8_t(offset + 1)) << 8));
}

std::string ServerSMBIOSInfoPublisher::structureString(const uint8_t *structure,
                                                       uint8_t offset) const {
    const uint8_t number = structureByte(structure, offset);
    if (number == 0)
        return std::string();
    return getString(number, structure + structure[1]);
}

bool ServerSMBIOSInfoPublisher::publishServerAttributes(Schema::Server *server,
                                                        Core::Device &parent) {
    if (!hasTable()) {
        delete server;
        return false;
    }
    publishServerText(*server, SRV::ATTR_NAME_SMBIOS_VERSION,
                      std::to_string(m_major) + "." + std::to_string(m_minor));
    const uint8_t *cursor = nullptr;
    const uint8_t *bios = findStructure(BIOS_INFORMATION, cursor);
    if (bios != nullptr) {
        publishServerText(*server, SRV::ATTR_NAME_BIOS_VENDOR, structureString(bios, 0x04));
        publishServerText(*server, SRV::ATTR_NAME_BIOS_VERSION, structureString(bios, 0x05));
        publishServerText(*server, SRV::ATTR_NAME_BIOS_RELEASE_DATE, structureString(bios, 0x08));
    }
    cursor = nullptr;
    const uint8_t *system = findStructure(SYSTEM_INFORMATION, cursor);
    if (system != nullptr) {
        const std::string product = structureString(system, 0x05);
        publishServerText(*server, SRV::ATTR_NAME_PRODUCT_MANUFACTURER,
                          structureString(system, 0x04));
        publishServerText(*server, SRV::ATTR_NAME_PRODUCT_NAME, product);
        publishServerText(*server, SRV::ATTR_NAME_PRODUCT_VERSION, structureString(system, 0x06));
        publishServerText(*server, SRV::ATTR_NAME_PRODUCT_SERIAL_NUMBER,
                          structureString(system, 0x07));
        publishServerText(*server, SRV::ATTR_NAME_PRODUCT_SKU, structureString(system, 0x19));
        publishServerText(*server, SRV::ATTR_NAME_PRODUCT_FAMILY, structureString(system, 0x1A));
        server->setKey(product);
    }
    int processors = 0;
    cursor = nullptr;
    while (findStructure(PROCESSOR_INFORMATION, cursor) != nullptr)
        ++processors;
    if (processors > 0)
        server->addAttribute(Core::AttributePair(SRV::ATTR_NAME_PROCESSOR_SOCKETS,
                                                 Core::AttributeValue(processors)));
    parent.AddDevice(Core::DevicePtr(server));
    return bios != nullptr || system != nullptr;
}
