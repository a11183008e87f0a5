#ifndef VARDEX_SYSMOD_BOOTUTILS_H
#define VARDEX_SYSMOD_BOOTUTILS_H

#include "list.h"
#include "map.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The server firmware's two boot-order tables: the boot controller order
// (system variable "TYHORD", 8-byte records) and the boot device order
// (system variable "TYHIPL", 16 bytes that index the system ROM's "$IPL"
// table of bootable device classes). Both are read and written as system
// variables; the ROM table is read from physical memory.
//
// The writes change the machine's boot configuration. Only
// BootUtils::isFirstBootRecord is meant for report paths; the setters,
// addRecord, clearLastRecord and saveRecords are never called from them.
//
// The tables are process-wide statics used from one thread; they are public
// so that a caller (or a test) can inspect them and mark them for reloading.
namespace Core {
namespace SysMod {

class BootUtils {
public:
    enum : uint32_t { RECORD_SIZE = 8, RECORD_COUNT = 32, RECORDS_SIZE = 256 };
    enum : uint32_t { NOT_FOUND = 0xFFFFFFFFu };
    enum : uint16_t { SET_FULL = 0xFFFF };
    // A record whose id is this marker is kept in the second place when a
    // record is moved to the front (the maker's former PCI vendor id as the
    // subsystem vendor, device 0xFFFF).
    static const uint32_t MARKER_ID;

    static uint8_t m_records[RECORDS_SIZE];
    static int32_t m_recordsLength; // bytes in use, a multiple of 8, at most 256
    static bool m_bRecordsValid;

    // Reads "TYHORD" once; a refused read leaves the bytes as they are and
    // no record in use.
    static void loadRecords();
    // True when a record is in use and record 0 is (slot, controller id).
    static bool isFirstBootRecord(uint8_t slot, uint32_t controllerId);
    static uint32_t findRecord(uint8_t slot, uint32_t controllerId);
    static bool setFirstBootRecord(uint8_t slot, uint32_t controllerId);
    // Record 0's controller id; also written into text as "%d".
    static uint32_t firstRecordId(std::string &text);
    static uint16_t addRecord(uint32_t controllerId, uint8_t slot, uint8_t first, uint8_t second);
    static void clearLastRecord();
    static void saveRecords();
    static void moveRecordToFront(uint32_t index);

private:
    static uint32_t recordsInUse();
    static bool recordMatches(uint32_t index, uint8_t slot, uint32_t controllerId);
};

class IPLTable {
public:
    struct _IPL_TABLE_ENTRY {
        _IPL_TABLE_ENTRY() : deviceType(0), bus(0), device(0), function(0) {}
        uint16_t deviceType;
        uint8_t bus;
        uint8_t device;
        uint8_t function;
        std::string typeName;
        std::string description;
    };
    typedef Common::map<uint64_t, _IPL_TABLE_ENTRY> Table;

    // The key under which an empty table gets its stand-in entry.
    static constexpr uint64_t EMPTY_TABLE_KEY = ~uint64_t(0);

    // The entry at position index (in key order); past the end the last one;
    // an empty table first gets an empty entry under EMPTY_TABLE_KEY.
    static _IPL_TABLE_ENTRY &entryAt(Table &table, uint64_t index);
    // The name of a device-type code; unknown codes get the unknown-device name.
    static std::string typeName(uint8_t code);
};

class BootOrder {
public:
    enum : uint32_t { ORDER_SIZE = 16, NO_DEVICE = 0xFF, MAX_IPL_ENTRIES = 16 };
    enum : uint64_t { ROM_ADDRESS = 0xF0000u, ROM_SIZE = 0x10000u };

    static uint8_t m_THYIPLTable[ORDER_SIZE];
    static int32_t m_THYIPLTableLength;
    static bool m_bootDevicesTableValid;
    // Whether the order table holds what the firmware gave: until "TYHIPL"
    // has been read, its bytes are only the initial placeholder.
    static bool m_bOrderTableRead;
    static IPLTable::Table m_systemIPLTable;

    // Reads "TYHIPL" and the ROM IPL table once.
    static void load();
    // Reads the system ROM segment from physical memory and decodes its IPL table.
    static void readSystemIPLTable(IPLTable::Table &table);
    // Decodes the "$IPL" table of a ROM image (the first match only); every
    // entry and text is taken from inside the image. Existing keys are overwritten.
    static void parseSystemIPLTable(const uint8_t *image, size_t size, IPLTable::Table &table);
    // The device-type names in boot order: each order byte gives the name of
    // the IPL entry it indexes (0xFF and indexes the table lacks give none).
    // While the firmware's order is unknown, the IPL table's own order.
    static Common::list<std::string> getBootOrder();
    // Moves the first device of that type name to the front and writes the
    // order; false when the order is unknown, the name absent or the write fails.
    static bool setFirstBootDevice(const std::string &name);
    static void moveToFront(uint32_t index);

private:
    static bool orderEntry(uint8_t index, IPLTable::_IPL_TABLE_ENTRY *&entry);
};

} // namespace SysMod
} // namespace Core

#endif
