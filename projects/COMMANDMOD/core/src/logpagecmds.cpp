#include "logpagecmds.h"

#include "boundedreader.h"
#include "debuglog.h"
#include "lcngordr.h"
#include "transport.h"

#include <cstdint>
#include <cstring>
#include <new>

using Common::BoundedReader;
using namespace Interface::SysMod::Command;

namespace {

// A 10-byte LOG SENSE.
void logSenseBlock(CommandBlock &block, uint8_t pageByte, uint16_t parameterPointer,
                   uint16_t allocationLength, uint8_t *data, uint32_t length) {
    block = CommandBlock();
    block.cdbLength = 10;
    block.cdb[0] = 0x4D;
    block.cdb[2] = pageByte;
    writeBigEndian16(&block.cdb[5], parameterPointer);
    writeBigEndian16(&block.cdb[7], allocationLength);
    block.direction = DIRECTION_READ;
    block.data = data;
    block.dataLength = length;
}

// The first 8 bytes of a key text, padded with zero bytes.
void putKey(uint8_t *destination, const std::string &key) {
    std::memset(destination, 0, 8);
    std::memcpy(destination, key.data(), key.size() < 8 ? key.size() : 8);
}

// The entries of an access-control reply: count records of entrySize bytes
// from byte 8 on, each handed to take as a reader of its own bytes, at most
// limit of them and never more than the reply holds.
template <typename Take>
void forEachEntry(const BoundedReader &reply, uint32_t count, uint32_t entrySize, uint32_t limit,
                  Take take) {
    for (uint32_t i = 0; i < count && i < limit; ++i) {
        BoundedReader entry;
        if (!reply.sub(8 + size_t(i) * entrySize, entrySize, entry))
            break;
        take(entry);
    }
}

// The header of the host attribute and mode reports: the list length (from
// byte 4 on) and the generation. False when the reply is too short for it;
// otherwise count is the number of whole entries the length covers.
bool generationHeader(const BoundedReader &reply, uint32_t entrySize, uint32_t *generation,
                      uint32_t &count) {
    uint32_t length = 0, value = 0;
    if (!reply.bigEndian32(0, length) || !reply.bigEndian32(4, value))
        return false;
    if (generation)
        *generation = value;
    count = length >= 4 ? (length - 4) / entrySize : 0;
    return true;
}

const uint32_t ALL_ENTRIES = UINT32_MAX;

} // namespace

// --- supported pages ------------------------------------------------------------

ReadSupportedLogPages::ReadSupportedLogPages(uint8_t *bitmap)
    : m_bitmap(bitmap), m_pageByte(0x00), m_allocationLength(0x0100), m_replySize(REPLY_SIZE) {}

ReadSupportedLogPages::ReadSupportedLogPages(uint8_t *bitmap, uint8_t pageByte,
                                             uint16_t allocationLength, uint32_t replySize)
    : m_bitmap(bitmap), m_pageByte(pageByte), m_allocationLength(allocationLength),
      m_replySize(replySize) {}

bool ReadSupportedLogPages::commandBlock(CommandBlock &block) const {
    logSenseBlock(block, m_pageByte, 0, m_allocationLength, nullptr, m_replySize);
    return true;
}

bool ReadSupportedLogPages::send(SCSIDevice &device) {
    uint8_t reply[ReadNVMESupportedLogPages::NVME_REPLY_SIZE];
    std::memset(reply, 0, sizeof(reply));
    CommandBlock block;
    commandBlock(block);
    block.dataLength = m_replySize < sizeof(reply) ? m_replySize : uint32_t(sizeof(reply));
    if (!sendWithOwnData(device, block, reply))
        return false;
    updateBitmap(reply, block.dataLength, m_bitmap);
    return true;
}

void ReadSupportedLogPages::updateBitmap(const uint8_t *reply, size_t size, uint8_t *bitmap) {
    if (!bitmap)
        return;
    BoundedReader page(reply, size);
    uint8_t count = 0;
    if (!page.u8(3, count))
        return;
    for (size_t i = 0; i < count; ++i) {
        uint8_t code = 0;
        if (!page.u8(4 + i, code))
            break;
        bitmap[code >> 3] |= static_cast<uint8_t>(1u << (code & 7));
    }
}

ReadNVMESupportedLogPages::ReadNVMESupportedLogPages(uint8_t *bitmap)
    : ReadSupportedLogPages(bitmap, 0x40, 0x0200, NVME_REPLY_SIZE) {}

// --- fixed pages ----------------------------------------------------------------

FixedLogPage::FixedLogPage(uint8_t *buffer, uint8_t pageByte, uint16_t parameterPointer,
                           uint16_t allocationLength, uint32_t length)
    : m_buffer(buffer), m_pageByte(pageByte), m_parameterPointer(parameterPointer),
      m_allocationLength(allocationLength), m_length(length) {}

bool FixedLogPage::commandBlock(CommandBlock &block) const {
    logSenseBlock(block, m_pageByte, m_parameterPointer, m_allocationLength, m_buffer, m_length);
    return true;
}

void FixedLogPage::afterReply() { convertReply(m_buffer, m_length); }

void FixedLogPage::convertReply(uint8_t *, uint32_t) const {}

ReadWLLPage::ReadWLLPage(uint8_t *buffer) : FixedLogPage(buffer, 0x76, 0, 0x1000, BUFFER_SIZE) {}

void ReadWLLPage::convertReply(uint8_t *buffer, uint32_t length) const {
    bigEndianToHost16(buffer, length, 21);
    bigEndianToHost64(buffer, length, 36);
    bigEndianToHost64(buffer, length, 44);
}

ReadWLLSmartPageParam0::ReadWLLSmartPageParam0(uint8_t *buffer)
    : FixedLogPage(buffer, 0x6F, 0x0000, 0x0010, BUFFER_SIZE) {}

ReadWLLSmartPageParam4::ReadWLLSmartPageParam4(uint8_t *buffer)
    : FixedLogPage(buffer, 0x6F, 0x0004, 0x0100, BUFFER_SIZE) {}

ReadPDLogPage::ReadPDLogPage(uint8_t *buffer)
    : FixedLogPage(buffer, 0x55, 0, 0x0014, BUFFER_SIZE) {}

void ReadPDLogPage::convertReply(uint8_t *buffer, uint32_t length) const {
    bigEndianToHost32(buffer, length, 8);
    bigEndianToHost16(buffer, length, 14);
    bigEndianToHost16(buffer, length, 16);
    bigEndianToHost16(buffer, length, 18);
}

ReadSSMLogPage::ReadSSMLogPage(uint8_t *buffer)
    : FixedLogPage(buffer, 0x51, 0, 0x0100, BUFFER_SIZE) {}

// --- ReadSOB ----------------------------------------------------------------------

ReadSOB::ReadSOB() : m_block(nullptr), m_blockSize(0) {}

ReadSOB::~ReadSOB() { release(); }

void ReadSOB::release() {
    delete[] m_block;
    m_block = nullptr;
    m_blockSize = 0;
}

bool ReadSOB::commandBlock(CommandBlock &block) const {
    block = blockRead(FIRST_READ_SIZE);
    return true;
}

CommandBlock ReadSOB::blockRead(uint32_t size) {
    CommandBlock block;
    block.cdbLength = 10;
    block.cdb[0] = 0x3C;
    block.cdb[1] = 0x05;
    writeBigEndian24(&block.cdb[6], size);
    block.direction = DIRECTION_READ;
    block.dataLength = size & 0xFFFFFFu;
    return block;
}

void ReadSOB::convertBlock(uint8_t *block, uint32_t size) {
    static const uint8_t MARK[4] = {0xA5, 0xA5, 0x5A, 0x5A};
    BoundedReader bytes(block, size);
    uint8_t mark[4] = {0, 0, 0, 0};
    uint32_t version = 0;
    if (!bytes.copyOut(4, 4, mark, sizeof(mark)) || std::memcmp(mark, MARK, 4) != 0 ||
        !bytes.bigEndian32(0, version))
        return;
    size_t words = size / 4;
    if (version > 1 && words > 256)
        words = 256;
    for (size_t i = 0; i < words; ++i)
        bigEndianToHost32(block, size, 4 * i);
}

uint8_t *ReadSOB::readBlock(SCSIDevice &device, uint32_t size) {
    uint8_t *block = new (std::nothrow) uint8_t[size]();
    if (!block)
        return nullptr;
    CommandBlock transfer = blockRead(size);
    if (!sendWithOwnData(device, transfer, block)) {
        delete[] block;
        return nullptr;
    }
    return block;
}

bool ReadSOB::send(SCSIDevice &device) {
    release();

    uint32_t size = FIRST_READ_SIZE;
    uint8_t *block = readBlock(device, size);
    if (!block)
        return false;
    // The size field is read before the block's own conversion.
    uint32_t reported = 0;
    BoundedReader(block, size).bigEndian32(8, reported);
    convertBlock(block, size);

    for (uint32_t reread = 0; reread < MAX_REREADS; ++reread) {
        delete[] block;
        block = nullptr;
        // A block too small for its own header, or larger than one read can
        // carry, is not read.
        if (reported < HEADER_SIZE || reported > MAX_BLOCK_SIZE)
            return false;
        size = reported;
        block = readBlock(device, size);
        if (!block)
            return false;
        reported = 0;
        BoundedReader(block, size).bigEndian32(8, reported);
        convertBlock(block, size);
        if (reported == size) {
            m_block = block;
            m_blockSize = size;
            return true;
        }
    }
    delete[] block;
    return false; // the size never settled
}

// --- host attributes ----------------------------------------------------------------

AccessControlIn::AccessControlIn(uint8_t serviceAction, uint32_t replySize)
    : m_managementKey(), m_serviceAction(serviceAction), m_replySize(replySize) {}

bool AccessControlIn::commandBlock(CommandBlock &block) const {
    block = CommandBlock();
    block.cdbLength = 16;
    block.cdb[0] = 0x86;
    block.cdb[1] = m_serviceAction;
    putKey(&block.cdb[2], m_managementKey);
    writeBigEndian32(&block.cdb[10], m_replySize);
    block.direction = DIRECTION_READ;
    block.dataLength = m_replySize;
    return true;
}

bool AccessControlIn::send(SCSIDevice &device) {
    uint8_t *reply = new (std::nothrow) uint8_t[m_replySize]();
    if (!reply)
        return false;
    CommandBlock block;
    commandBlock(block);
    bool sent = sendWithOwnData(device, block, reply);
    if (sent)
        parseReply(reply, m_replySize);
    delete[] reply;
    return sent;
}

ReportHostAttributes::ReportHostAttributes(HostAttributeList &entries, uint32_t *generation)
    : AccessControlIn(0x19, REPLY_SIZE), m_entries(entries), m_generation(generation) {}

bool ReportHostAttributes::send(SCSIDevice &device) {
    m_entries.clear();
    return AccessControlIn::send(device);
}

void ReportHostAttributes::parseReply(const uint8_t *reply, uint32_t size) {
    parse(reply, size, m_entries, m_generation);
}

void ReportHostAttributes::parse(const uint8_t *reply, size_t size, HostAttributeList &entries,
                                 uint32_t *generation) {
    BoundedReader data(reply, size);
    uint32_t count = 0;
    if (!generationHeader(data, ENTRY_SIZE, generation, count))
        return;
    forEachEntry(data, count, ENTRY_SIZE, MAX_ENTRIES, [&entries](const BoundedReader &wire) {
        HostAttributeEntry entry = HostAttributeEntry();
        wire.u8(0, entry.type);
        wire.u8(1, entry.flags);
        wire.copyOut(8, 8, entry.identifier, sizeof(entry.identifier));
        wire.copyOut(16, 16, entry.name, sizeof(entry.name));
        wire.copyOut(32, 4, &entry.value, sizeof(entry.value));
        entry.writeFlag = 0;
        entries.push_back(entry);
    });
}

ReportHostModes::ReportHostModes(HostModeMap &modes, uint32_t *generation)
    : AccessControlIn(0x18, REPLY_SIZE), m_modes(modes), m_generation(generation) {}

bool ReportHostModes::send(SCSIDevice &device) {
    m_modes.clear();
    return AccessControlIn::send(device);
}

void ReportHostModes::parseReply(const uint8_t *reply, uint32_t size) {
    parse(reply, size, m_modes, m_generation);
}

void ReportHostModes::parse(const uint8_t *reply, size_t size, HostModeMap &modes,
                            uint32_t *generation) {
    BoundedReader data(reply, size);
    uint32_t count = 0;
    if (!generationHeader(data, ENTRY_SIZE, generation, count))
        return;
    forEachEntry(data, count, ENTRY_SIZE, ALL_ENTRIES, [&modes](const BoundedReader &wire) {
        uint8_t code = 0;
        wire.u8(0, code);
        const char *name = reinterpret_cast<const char *>(wire.data() + 4);
        size_t nameLength = 0;
        while (nameLength < 16 && name[nameLength] != '\0')
            ++nameLength;
        modes[code] = std::string(name, nameLength);
    });
}

SSP1ReportACL::SSP1ReportACL(uint8_t *flag, AclList &entries)
    : AccessControlIn(0x00, REPLY_SIZE), m_flag(flag), m_entries(entries) {}

bool SSP1ReportACL::send(SCSIDevice &device) {
    m_entries.clear();
    return AccessControlIn::send(device);
}

void SSP1ReportACL::parseReply(const uint8_t *reply, uint32_t size) {
    Common::DebugLog::print("Data Buffer: ");
    parse(reply, size, m_flag, m_entries);
}

void SSP1ReportACL::parse(const uint8_t *reply, size_t size, uint8_t *flag, AclList &entries) {
    BoundedReader data(reply, size);
    uint8_t flags = 0;
    uint16_t count = 0;
    if (!data.u8(1, flags) || !data.bigEndian16(2, count))
        return;
    if (flag)
        *flag = flags & 0x01;
    forEachEntry(data, count, ENTRY_SIZE, ALL_ENTRIES, [&entries](const BoundedReader &wire) {
        AclEntry entry = AclEntry();
        wire.copyOut(32, 8, entry.firstIdentifier, sizeof(entry.firstIdentifier));
        wire.copyOut(24, 8, entry.secondIdentifier, sizeof(entry.secondIdentifier));
        entry.flag = 0;
        entries.push_back(entry);
    });
}

MaintainHostAttributes::MaintainHostAttributes(const HostAttributeList &entries,
                                               const std::string &newKey, uint32_t generation)
    : m_entries(entries), m_newKey(newKey), m_generation(generation), m_managementKey() {}

bool MaintainHostAttributes::commandBlock(CommandBlock &block) const {
    block = CommandBlock();
    const unsigned long count = m_entries.size();
    if (count > MAX_ENTRIES)
        return false;
    const uint32_t length = HEADER_SIZE + ENTRY_SIZE * uint32_t(count);
    block.cdbLength = 16;
    block.cdb[0] = 0x87;
    block.cdb[1] = 0x19;
    writeBigEndian32(&block.cdb[10], length);
    block.direction = DIRECTION_WRITE;
    block.dataLength = length;
    return true;
}

bool MaintainHostAttributes::parameterList(std::string &list) const {
    const unsigned long count = m_entries.size();
    if (count > MAX_ENTRIES)
        return false;
    list.assign(HEADER_SIZE + ENTRY_SIZE * count, '\0');
    uint8_t *bytes = reinterpret_cast<uint8_t *>(&list[0]);
    putKey(bytes + 4, m_managementKey);
    putKey(bytes + 12, m_newKey);
    writeBigEndian32(bytes + 24, m_generation);
    uint8_t *entry = bytes + HEADER_SIZE;
    for (HostAttributeList::const_iterator it = m_entries.begin(); it != m_entries.end(); ++it) {
        entry[0] = it->type;
        entry[1] = it->writeFlag != 0 ? 0x80 : 0x00;
        std::memcpy(entry + 8, it->identifier, 8);
        std::memcpy(entry + 16, it->name, 16);
        entry += ENTRY_SIZE;
    }
    return true;
}

bool MaintainHostAttributes::send(SCSIDevice &device) {
    CommandBlock block;
    std::string list;
    if (!commandBlock(block) || !parameterList(list))
        return false;
    return sendWithOwnData(device, block, reinterpret_cast<uint8_t *>(&list[0]));
}
