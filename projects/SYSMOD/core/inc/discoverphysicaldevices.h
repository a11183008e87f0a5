#ifndef VARDEX_SYSMOD_DISCOVERPHYSICALDEVICES_H
#define VARDEX_SYSMOD_DISCOVERPHYSICALDEVICES_H

#include "boundedreader.h"
#include "list.h"
#include "map.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The physical devices behind one adapter, each described by a device
// address text: behind an array controller from the controller's extended
// physical LUN report (masked devices left out), behind any other adapter by
// the CSMI walk over phys and expanders (csmidiscovery.h). Also the
// extended LUN report reading that the logical device discovery shares.
namespace Interface {
namespace SysMod {
namespace Discovery {

// Device address texts in the order they were found.
typedef Common::list<std::string> AddressList;
// Device-type code to the addresses of that code.
typedef Common::map<unsigned short, AddressList, Common::less<unsigned short>> DeviceTypeMap;

// Device-type codes (map keys). A device of kind "UNKNOWN" is filed under
// the device type byte of its report entry itself; its address, whose kind
// is "UNKNOWN", answers DeviceAddress::getDeviceTypeCode with 8.
enum DeviceTypeCode : unsigned short {
    DEVICE_TYPE_PHYSICAL_DRIVE = 0,
    DEVICE_TYPE_TAPE_DRIVE = 1,
    DEVICE_TYPE_EXPANDER = 5,
    DEVICE_TYPE_SEP = 6,
    DEVICE_TYPE_EXTERNAL_ARRAY_CONTROLLER = 7
};

// --- extended LUN reports ------------------------------------------------------

enum : uint32_t {
    LUN_REPORT_HEADER_SIZE = 8,
    LUN_REPORT_ENTRY_SIZE = 24,
    LUN_REPORT_TIMEOUT_SECONDS = 1000,
    // The longest list a report may claim: more entries than any device or
    // logical-drive number can tell apart is not a report but a fault, and is
    // refused before a buffer of that size is allocated.
    LUN_REPORT_MAX_ENTRIES = 65536,
    LUN_REPORT_MAX_LIST_LENGTH = LUN_REPORT_MAX_ENTRIES * LUN_REPORT_ENTRY_SIZE
};

enum : uint8_t {
    OPCODE_REPORT_LOGICAL_LUNS = 0xC2,
    OPCODE_REPORT_PHYSICAL_LUNS = 0xC3,
    OPCODE_REPORT_SIS_LOGICAL_LUNS = 0xC4,
    LUN_REPORT_FORMAT_LOGICAL = 0x01,  // extended logical entries
    LUN_REPORT_FORMAT_PHYSICAL = 0x02, // extended physical entries with device type
};

// The 12-byte report CDB: opcode, format, allocation length in bytes 6-9
// (most significant byte first), zeros elsewhere.
void buildLunReportCommandBlock(uint8_t opcode, uint8_t format, uint32_t allocationLength,
                                uint8_t cdb[12]);

// An extended LUN report as read in two requests: first the 8-byte header
// for the list length, then header and list. entryCount is the number of
// whole entries that both answers' list lengths cover (a list that shrank
// between the requests is read only as far as its second answer reaches; one
// that grew only as far as the first answer counted).
struct LunReport {
    std::vector<uint8_t> bytes; // the second answer (list length of the first + 8 bytes)
    size_t entryCount = 0;

    // The entry bytes of entry index (a bounded view; empty outside the report).
    Common::BoundedReader entry(size_t index) const;
};

// Sends both requests on the controller's address (direction read, time-out
// 1000 seconds, no sense buffer). False when a request failed or the first
// answer's list length exceeds LUN_REPORT_MAX_LIST_LENGTH; true with an
// entryCount of 0 when the list holds no whole entry (no second request).
bool ReadExtendedLunReport(const std::string &address, uint8_t opcode, uint8_t format,
                           LunReport &report);

// --- physical LUN entries --------------------------------------------------------

// What one 24-byte entry of the extended physical LUN report says.
struct PhysicalLunEntry {
    uint8_t lun[8] = {};    // entry bytes 0-7
    uint8_t deviceType = 0; // entry byte 16
    uint8_t flags = 0;      // entry byte 17
    bool masked = false;    // entry byte 3 bits 0-5 (never for an external controller)
    uint16_t deviceNumber = 0;
    unsigned short typeCode = 0; // map key
    const char *kind = nullptr;  // field 23 text
};

// Decodes an entry: type 7 is an external array controller numbered by byte
// 0; every other type is masked by byte 3 & 0x3F, numbered
// ((byte 7 & 0x3F) x 256 + byte 6 - 256) mod 65536 and classified as drive
// (1, 2, 9; tape with flag bit 0), expander (5), SEP (6) or "UNKNOWN" filed
// under its type byte. False when the view holds no whole entry.
bool decodePhysicalLunEntry(const Common::BoundedReader &entry, PhysicalLunEntry &decoded);

// Fills the map from the controller's extended physical LUN report, leaving
// out masked devices. Returns the number of addresses put into the map.
unsigned int DiscoverCISSPhysicalDevices(const std::string &address, DeviceTypeMap &map);

// Appends the address of a drive that the array controller knows only by its
// number (protocol 9, "CISS:" without digits, no kind). False, and nothing
// appended, for an address that is not an array controller's.
bool AppendDriveNumberAddress(const std::string &address, uint16_t driveNumber, AddressList &list);

} // namespace Discovery
} // namespace SysMod
} // namespace Interface

// The physical devices behind an adapter: the CISS report for an array
// controller (field 23 "ARRAY_CONTROLLER"), the CSMI walk for any other.
// The map is cleared first; returns the number of addresses put into it.
unsigned int DiscoverUnmaskedPhysicalDevices(const std::string &address,
                                             Interface::SysMod::Discovery::DeviceTypeMap &map);

#endif
