#include "bootutils.h"

#include "boundedreader.h"
#include "checked.h"
#include "interfacesysmodsystem.h"
#include "lcngordr.h"
#include "systemmemory.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace Core {
namespace SysMod {

using Common::BoundedReader;

namespace {

const char *const BOOT_CONTROLLER_ORDER = "TYHORD";
const char *const BOOT_DEVICE_ORDER = "TYHIPL";
const uint16_t FORMER_MAKER_VENDOR_ID = 0x1F0E;

const char *const IPL_SIGNATURE = "$IPL";
const size_t IPL_SIGNATURE_SIZE = 4;
const size_t IPL_ENTRY_SIZE = 16;

// The zero-terminated text at offset; it ends at its zero byte or at the end
// of the image.
std::string textAt(const BoundedReader &bytes, size_t offset) {
    std::string text;
    uint8_t c = 0;
    while (bytes.u8(offset, c) && c != 0) {
        text.push_back(static_cast<char>(c));
        ++offset;
    }
    return text;
}

const Common::map<uint8_t, std::string> &deviceTypeNames() {
    static Common::map<uint8_t, std::string> s_names;
    if (s_names.empty()) {
        s_names[0x00] = "ATTR_VALUE_BOOT_DEVICE_ORDER_RESERVED";
        s_names[0x01] = "ATTR_VALUE_BOOT_DEVICE_ORDER_FLOPPY";
        s_names[0x02] = "ATTR_VALUE_BOOT_DEVICE_ORDER_HD";
        s_names[0x03] = "ATTR_VALUE_BOOT_DEVICE_ORDER_CDROM";
        s_names[0x04] = "ATTR_VALUE_BOOT_DEVICE_ORDER_PCMCIA";
        s_names[0x05] = "ATTR_VALUE_BOOT_DEVICE_ORDER_USB";
        s_names[0x06] = "ATTR_VALUE_BOOT_DEVICE_ORDER_PXE";
        s_names[0x10] = "ATTR_VALUE_BOOT_DEVICE_ORDER_TSYCONTROLLER";
        s_names[0x80] = "ATTR_VALUE_BOOT_DEVICE_ORDER_PXE";
        s_names[0xFF] = "ATTR_VALUE_BOOT_DEVICE_ORDER_UNKNOWN_DEVICE";
    }
    return s_names;
}

} // namespace

// --- boot controller order -----------------------------------------------------

const uint32_t BootUtils::MARKER_ID = uint32_t(FORMER_MAKER_VENDOR_ID) << 16 | 0xFFFFu;

uint8_t BootUtils::m_records[BootUtils::RECORDS_SIZE] = {0};
int32_t BootUtils::m_recordsLength = BootUtils::RECORDS_SIZE;
bool BootUtils::m_bRecordsValid = false;

uint32_t BootUtils::recordsInUse() {
    if (m_recordsLength <= 0)
        return 0;
    const uint32_t length =
        uint32_t(m_recordsLength) < RECORDS_SIZE ? uint32_t(m_recordsLength) : RECORDS_SIZE;
    return length / RECORD_SIZE;
}

bool BootUtils::recordMatches(uint32_t index, uint8_t slot, uint32_t controllerId) {
    const uint8_t *record = m_records + index * RECORD_SIZE;
    return record[4] == slot && readBigEndian32(record) == controllerId;
}

void BootUtils::loadRecords() {
    if (m_bRecordsValid)
        return;
    m_recordsLength = RECORDS_SIZE;
    // Records never read are no records: without this, 256 zero bytes would
    // make the controller in slot 0 with id 0 the boot controller.
    if (!Interface::SysMod::readSystemVariable(BOOT_CONTROLLER_ORDER, m_records, m_recordsLength))
        m_recordsLength = 0;
    if (m_recordsLength > int32_t(RECORDS_SIZE))
        m_recordsLength = RECORDS_SIZE;
    if (m_recordsLength < 0)
        m_recordsLength = 0;
    m_bRecordsValid = true;
}

bool BootUtils::isFirstBootRecord(uint8_t slot, uint32_t controllerId) {
    loadRecords();
    return recordsInUse() > 0 && recordMatches(0, slot, controllerId);
}

uint32_t BootUtils::findRecord(uint8_t slot, uint32_t controllerId) {
    loadRecords();
    const uint32_t count = recordsInUse();
    for (uint32_t i = 0; i < count; ++i)
        if (recordMatches(i, slot, controllerId))
            return i;
    return NOT_FOUND;
}

bool BootUtils::setFirstBootRecord(uint8_t slot, uint32_t controllerId) {
    loadRecords();
    const uint32_t index = findRecord(slot, controllerId);
    if (index == NOT_FOUND) {
        loadRecords();
        return false;
    }
    if (index == 0) {
        loadRecords();
        return isFirstBootRecord(slot, controllerId);
    }
    moveRecordToFront(index);
    const bool written =
        Interface::SysMod::writeSystemVariable(BOOT_CONTROLLER_ORDER, m_records, m_recordsLength);
    m_bRecordsValid = false;
    loadRecords();
    if (!written)
        return false;
    loadRecords();
    return isFirstBootRecord(slot, controllerId);
}

uint32_t BootUtils::firstRecordId(std::string &text) {
    loadRecords();
    const uint32_t id = readBigEndian32(m_records);
    char number[16];
    std::snprintf(number, sizeof(number), "%d", static_cast<int>(id));
    text = number;
    return id;
}

uint16_t BootUtils::addRecord(uint32_t controllerId, uint8_t slot, uint8_t first, uint8_t second) {
    const uint32_t inUse = recordsInUse();
    uint32_t index = 0;
    if (m_recordsLength < int32_t(RECORDS_SIZE)) {
        index = inUse;
        m_recordsLength = int32_t((inUse + 1) * RECORD_SIZE);
    } else {
        bool empty = true;
        for (uint32_t i = 0; i < RECORDS_SIZE && empty; ++i)
            empty = m_records[i] == 0;
        if (m_recordsLength != int32_t(RECORDS_SIZE) || !empty)
            return SET_FULL;
        index = 0;
        m_recordsLength = RECORD_SIZE;
    }
    uint8_t *record = m_records + index * RECORD_SIZE;
    writeBigEndian32(record, controllerId);
    record[4] = slot;
    record[5] = first;
    record[6] = second;
    record[7] = 1;
    saveRecords();
    return static_cast<uint16_t>(index);
}

void BootUtils::clearLastRecord() {
    const uint32_t inUse = recordsInUse();
    if (inUse == 0)
        return;
    std::memset(m_records + (inUse - 1) * RECORD_SIZE, 0, RECORD_SIZE);
    saveRecords();
}

void BootUtils::saveRecords() {
    m_bRecordsValid = false;
    Interface::SysMod::writeSystemVariable(BOOT_CONTROLLER_ORDER, m_records, m_recordsLength);
    loadRecords();
}

void BootUtils::moveRecordToFront(uint32_t index) {
    if (index >= RECORD_COUNT)
        return;
    const uint32_t secondId = readBigEndian32(m_records + RECORD_SIZE);
    uint8_t reordered[RECORDS_SIZE];
    uint32_t at = 0;
    std::memcpy(reordered, m_records + index * RECORD_SIZE, RECORD_SIZE);
    ++at;
    for (uint32_t i = 0; i < RECORD_COUNT; ++i) {
        if (i == index)
            continue;
        std::memcpy(reordered + at * RECORD_SIZE, m_records + i * RECORD_SIZE, RECORD_SIZE);
        ++at;
    }
    if (secondId == MARKER_ID) {
        uint8_t swap[RECORD_SIZE];
        std::memcpy(swap, reordered + RECORD_SIZE, RECORD_SIZE);
        std::memcpy(reordered + RECORD_SIZE, reordered + 2 * RECORD_SIZE, RECORD_SIZE);
        std::memcpy(reordered + 2 * RECORD_SIZE, swap, RECORD_SIZE);
    }
    std::memcpy(m_records, reordered, RECORDS_SIZE);
}

// --- IPL table ------------------------------------------------------------------

IPLTable::_IPL_TABLE_ENTRY &IPLTable::entryAt(Table &table, uint64_t index) {
    const uint64_t count = table.size();
    if (count == 0)
        return table[EMPTY_TABLE_KEY];
    const uint64_t position = index < count ? index : count - 1;
    Table::iterator it = table.begin();
    for (uint64_t i = 0; i < position; ++i)
        ++it;
    return it->second;
}

std::string IPLTable::typeName(uint8_t code) {
    const Common::map<uint8_t, std::string> &names = deviceTypeNames();
    Common::map<uint8_t, std::string>::const_iterator found = names.find(code);
    if (found == names.end())
        found = names.find(0xFF);
    return found->second;
}

// --- boot device order ----------------------------------------------------------

uint8_t BootOrder::m_THYIPLTable[BootOrder::ORDER_SIZE] = {0xFF};
int32_t BootOrder::m_THYIPLTableLength = BootOrder::ORDER_SIZE;
bool BootOrder::m_bootDevicesTableValid = false;
bool BootOrder::m_bOrderTableRead = false;
IPLTable::Table BootOrder::m_systemIPLTable;

void BootOrder::load() {
    if (m_bootDevicesTableValid)
        return;
    m_THYIPLTableLength = ORDER_SIZE;
    m_bOrderTableRead = Interface::SysMod::readSystemVariable(BOOT_DEVICE_ORDER, m_THYIPLTable,
                                                              m_THYIPLTableLength);
    if (m_THYIPLTableLength > int32_t(ORDER_SIZE))
        m_THYIPLTableLength = ORDER_SIZE;
    readSystemIPLTable(m_systemIPLTable);
    m_bootDevicesTableValid = true;
}

void BootOrder::readSystemIPLTable(IPLTable::Table &table) {
    std::vector<uint8_t> rom(ROM_SIZE);
    const uint64_t address = ROM_ADDRESS;
    const uint64_t length = ROM_SIZE;
    if (!Interface::SysMod::readPhysicalMemory(address, rom.data(), length, false))
        return;
    parseSystemIPLTable(rom.data(), rom.size(), table);
}

void BootOrder::parseSystemIPLTable(const uint8_t *image, size_t size, IPLTable::Table &table) {
    const BoundedReader rom(image, size);
    size_t signature = 0;
    bool found = false;
    for (size_t at = 0; rom.contains(at, IPL_SIGNATURE_SIZE) && !found; ++at) {
        found = std::memcmp(image + at, IPL_SIGNATURE, IPL_SIGNATURE_SIZE) == 0;
        if (found)
            signature = at;
    }
    if (!found)
        return;

    const size_t first = signature + IPL_SIGNATURE_SIZE;
    for (uint32_t k = 0; k < MAX_IPL_ENTRIES; ++k) {
        const size_t at = first + k * IPL_ENTRY_SIZE;
        uint16_t deviceType = 0, textOffset = 0;
        uint8_t location = 0, bus = 0;
        if (!rom.contains(at, IPL_ENTRY_SIZE) || !rom.littleEndian16(at, deviceType) ||
            deviceType == 0)
            return;
        rom.littleEndian16(at + 8, textOffset);
        rom.u8(at + 10, location);
        rom.u8(at + 11, bus);

        IPLTable::_IPL_TABLE_ENTRY &entry = table[k];
        entry.deviceType = deviceType;
        entry.bus = bus;
        entry.device = static_cast<uint8_t>(location >> 3);
        entry.function = static_cast<uint8_t>(location & 0x07);
        entry.typeName = IPLTable::typeName(static_cast<uint8_t>(deviceType & 0xFF));
        entry.description = textAt(rom, textOffset);
    }
}

bool BootOrder::orderEntry(uint8_t index, IPLTable::_IPL_TABLE_ENTRY *&entry) {
    if (index == NO_DEVICE)
        return false;
    IPLTable::Table::iterator found = m_systemIPLTable.find(index);
    if (found == m_systemIPLTable.end())
        return false;
    entry = &found->second;
    return true;
}

Common::list<std::string> BootOrder::getBootOrder() {
    load();
    Common::list<std::string> names;
    if (!m_bOrderTableRead) {
        for (IPLTable::Table::iterator it = m_systemIPLTable.begin(); it != m_systemIPLTable.end();
             ++it)
            if (it->first != IPLTable::EMPTY_TABLE_KEY)
                names.push_back(it->second.typeName);
        return names;
    }
    const int32_t length = m_THYIPLTableLength;
    for (int32_t i = 0; i < length; ++i) {
        IPLTable::_IPL_TABLE_ENTRY *entry = nullptr;
        if (orderEntry(m_THYIPLTable[i], entry))
            names.push_back(entry->typeName);
    }
    return names;
}

bool BootOrder::setFirstBootDevice(const std::string &name) {
    load();
    // A placeholder order must never be written over the firmware's.
    if (m_THYIPLTableLength <= 0 || !m_bOrderTableRead)
        return false;
    const int32_t length = m_THYIPLTableLength;
    for (int32_t i = 0; i < length; ++i) {
        IPLTable::_IPL_TABLE_ENTRY *entry = nullptr;
        if (!orderEntry(m_THYIPLTable[i], entry) || entry->typeName != name)
            continue;
        moveToFront(uint32_t(i));
        const bool written = Interface::SysMod::writeSystemVariable(
            BOOT_DEVICE_ORDER, m_THYIPLTable, m_THYIPLTableLength);
        m_bootDevicesTableValid = false;
        return written;
    }
    return false;
}

void BootOrder::moveToFront(uint32_t index) {
    if (index >= ORDER_SIZE)
        return;
    uint8_t reordered[ORDER_SIZE];
    uint32_t at = 0;
    reordered[at++] = m_THYIPLTable[index];
    for (uint32_t i = 0; i < ORDER_SIZE; ++i)
        if (i != index)
            reordered[at++] = m_THYIPLTable[i];
    int32_t length = m_THYIPLTableLength;
    if (length > int32_t(ORDER_SIZE))
        length = ORDER_SIZE;
    if (length > 0)
        std::memcpy(m_THYIPLTable, reordered, size_t(length));
}

} // namespace SysMod
} // namespace Core
