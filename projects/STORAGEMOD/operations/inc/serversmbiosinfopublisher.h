#ifndef VARDEX_STORAGEMOD_SERVERSMBIOSINFOPUBLISHER_H
#define VARDEX_STORAGEMOD_SERVERSMBIOSINFOPUBLISHER_H

#include "attributesource.h"
#include "device.h"
#include "deviceoperation.h"
#include "schemaserver.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Interface {
namespace StorageMod {
namespace Server {
extern const char *ATTR_NAME_SMBIOS_VERSION;
extern const char *ATTR_NAME_BIOS_VENDOR;
extern const char *ATTR_NAME_BIOS_VERSION;
extern const char *ATTR_NAME_BIOS_RELEASE_DATE;
extern const char *ATTR_NAME_PRODUCT_MANUFACTURER;
extern const char *ATTR_NAME_PRODUCT_VERSION;
extern const char *ATTR_NAME_PRODUCT_SERIAL_NUMBER;
extern const char *ATTR_NAME_PRODUCT_SKU;
extern const char *ATTR_NAME_PRODUCT_FAMILY;
// The number of processor records, an integer.
extern const char *ATTR_NAME_PROCESSOR_SOCKETS;
} // namespace Server
} // namespace StorageMod
} // namespace Interface

// The machine's SMBIOS structure table, copied once when the reader is made:
// found through the SMBIOS (or SMBIOS3) line of the EFI system table file,
// else by scanning the BIOS area at 0xF0000 for a 64-bit entry point, then
// for a 32-bit one. Physical memory is read through the system interface,
// so a test tree stands in for the machine. A reader that found no table is
// valid and finds nothing. No lock; made, used and dropped within one visit.
class ServerSMBIOSInfoPublisher : public Core::AttributePublisher, public Core::DevicePublisher {
public:
    ServerSMBIOSInfoPublisher();
    ~ServerSMBIOSInfoPublisher() override;

    bool hasTable() const { return !m_table.empty(); }
    uint8_t majorVersion() const { return m_major; }
    uint8_t minorVersion() const { return m_minor; }

    // The first structure of the type that starts after cursor (from the
    // table's start when cursor is null); cursor is set to it, or to null
    // with a null result when there is none. Never reads past the table.
    const uint8_t *findStructure(uint8_t type, const uint8_t *&cursor) const;
    // String number (from 1) of the string set at strings, a copy; "" for 0,
    // a missing string or a position outside the table.
    std::string getString(int number, const uint8_t *strings) const;
    // The string whose number stands at offset of a structure: "" when the
    // offset lies beyond the structure's formatted area (older versions end
    // it early).
    std::string structureString(const uint8_t *structure, uint8_t offset) const;
    // The byte at offset of a structure, 0 beyond its formatted area.
    uint8_t structureByte(const uint8_t *structure, uint8_t offset) const;
    // The same for a 16-bit little-endian field.
    uint16_t structureWord(const uint8_t *structure, uint8_t offset) const;

    // Publishes the version, the BIOS, product and processor attributes
    // into the server, keys it by its product name and hands it to the
    // parent; the server is the parent's from then on. Without a table
    // nothing is published, the server is deleted and the result is false;
    // otherwise true when a BIOS or a system record was found.
    bool publishServerAttributes(Schema::Server *server, Core::Device &parent);

private:
    ServerSMBIOSInfoPublisher(const ServerSMBIOSInfoPublisher &) = delete;
    ServerSMBIOSInfoPublisher &operator=(const ServerSMBIOSInfoPublisher &) = delete;

    bool readTable(uint64_t address, uint64_t size, uint8_t major, uint8_t minor);
    bool readFromEntryPoint(const uint8_t *entry, size_t available);
    void locateThroughEfi(FILE *systab);
    void locateByScan();
    const uint8_t *end() const { return m_table.data() + m_table.size(); }

    std::vector<uint8_t> m_table; // the structure table; empty without one
    uint8_t m_major = 0;
    uint8_t m_minor = 0;
};

#endif
