#include "luncmds.h"

#include "boundedreader.h"
#include "lcngordr.h"
#include "stringutils.h"
#include "transport.h"

#include <cstring>
#include <new>

using Common::BoundedReader;
using namespace Interface::SysMod::Command;

namespace {

const uint32_t LIST_HEADER_SIZE = 8;
const uint32_t EXTENDED_ENTRY_SIZE = 24;
const uint32_t PLAIN_ENTRY_SIZE = 8;

// A 12-byte LUN report request (data of the command's own; data stays null).
CommandBlock lunReportBlock(uint8_t opcode, uint8_t format, uint32_t allocationLength) {
    CommandBlock block;
    block.cdbLength = 12;
    block.cdb[0] = opcode;
    block.cdb[1] = format;
    writeBigEndian32(&block.cdb[6], allocationLength);
    block.direction = DIRECTION_READ;
    block.dataLength = allocationLength;
    return block;
}

// Entry of a two-pass LUN report: calls add with each entry's address and
// answers the result of the first pass. The first reply must echo the format;
// the second reply's list length is read again (the list may have changed)
// and only entries inside the second buffer are taken.
template <typename MakeBlock, typename AddEntry>
bool readLunList(ScsiCommand &command, SCSIDevice &device, uint8_t format, uint32_t entrySize,
                 MakeBlock makeBlock, AddEntry add,
                 bool (ScsiCommand::*sendBlock)(SCSIDevice &, CommandBlock &, uint8_t *)) {
    uint8_t header[LIST_HEADER_SIZE];
    std::memset(header, 0, sizeof(header));
    CommandBlock first = makeBlock(LIST_HEADER_SIZE, format);
    if (!(command.*sendBlock)(device, first, header))
        return false;

    BoundedReader head(header, sizeof(header));
    uint8_t echoed = 0;
    uint32_t listLength = 0;
    if (!head.u8(4, echoed) || echoed != format || !head.bigEndian32(0, listLength))
        return false;
    if (listLength > ReportLogicalLuns::MAX_LIST_LENGTH)
        return false;

    const uint32_t size = listLength + LIST_HEADER_SIZE;
    uint8_t *list = new (std::nothrow) uint8_t[size]();
    if (!list)
        return false;
    CommandBlock second = makeBlock(size, echoed);
    if ((command.*sendBlock)(device, second, list)) {
        BoundedReader reply(list, size);
        uint32_t newLength = 0;
        reply.bigEndian32(0, newLength);
        uint32_t count = newLength / entrySize;
        const uint32_t fits = (size - LIST_HEADER_SIZE) / entrySize;
        if (count > fits)
            count = fits;
        for (uint32_t i = 0; i < count; ++i) {
            BoundedReader entry;
            if (!reply.sub(LIST_HEADER_SIZE + size_t(i) * entrySize, entrySize, entry))
                break;
            add(entry.data());
        }
    }
    delete[] list;
    return true;
}

// The page length of a page 0x83 reply: the 16-bit field of bytes 2-3, most
// significant byte first (pages with many designators are longer than 255).
bool identificationPageLength(const BoundedReader &reply, uint16_t &pageLength) {
    return reply.bigEndian16(2, pageLength);
}

// Calls take(offset, designator reader) for each whole identification
// descriptor of a page 0x83 reply, up to the page length and the reply's end.
template <typename Take> void walkDesignators(const BoundedReader &reply, Take take) {
    uint16_t pageLength = 0;
    if (!identificationPageLength(reply, pageLength))
        return;
    size_t end = size_t(4) + pageLength;
    if (end > reply.size())
        end = reply.size();
    size_t p = 4;
    while (p < end) {
        uint8_t length = 0;
        BoundedReader descriptor;
        if (p + 4 > end || !reply.u8(p + 3, length) || size_t(4) + length > end - p ||
            !reply.sub(p, size_t(4) + length, descriptor))
            break;
        take(descriptor);
        p += size_t(4) + length;
    }
}

bool isIdentificationPage(const BoundedReader &reply, uint16_t minimumPageLength) {
    uint8_t pageCode = 0;
    uint16_t pageLength = 0;
    return reply.u8(1, pageCode) && pageCode == 0x83 &&
           identificationPageLength(reply, pageLength) && pageLength >= minimumPageLength;
}

CommandBlock identificationPageBlock() {
    CommandBlock block;
    block.cdbLength = 6;
    block.cdb[0] = 0x12;
    block.cdb[1] = 0x01;
    block.cdb[2] = 0x83;
    writeBigEndian16(&block.cdb[3], VPD_PAGE_83_SIZE);
    block.direction = DIRECTION_READ;
    block.dataLength = VPD_PAGE_83_SIZE;
    return block;
}

} // namespace

// --- REPORT LOGICAL LUNS ---------------------------------------------------------

ReportLogicalLuns::ReportLogicalLuns() : m_format(0), m_luns() {}

ReportLogicalLuns::ReportLogicalLuns(uint8_t format) : m_format(format), m_luns() {}

ReportLogicalLuns::~ReportLogicalLuns() {}

CommandBlock ReportLogicalLuns::listBlock(uint32_t allocationLength, uint8_t format) const {
    return lunReportBlock(0xC2, format, allocationLength);
}

bool ReportLogicalLuns::commandBlock(CommandBlock &block) const {
    block = listBlock(LIST_HEADER_SIZE, m_format);
    return true;
}

void ReportLogicalLuns::addLun(const uint8_t *entry) {
    LunAddress lun;
    std::memcpy(lun.bytes, entry, sizeof(lun.bytes));
    m_luns.push_back(lun);
}

bool ReportLogicalLuns::send(SCSIDevice &device) {
    const uint32_t entrySize = m_format != 0 ? EXTENDED_ENTRY_SIZE : PLAIN_ENTRY_SIZE;
    return readLunList(
        *this, device, m_format, entrySize,
        [this](uint32_t length, uint8_t format) { return listBlock(length, format); },
        [this](const uint8_t *entry) { addLun(entry); }, &ReportLogicalLuns::sendWithOwnData);
}

ReportLogicalLunsEx::ReportLogicalLunsEx() : ReportLogicalLuns(1), m_entries() {}

ReportLogicalLunsEx::~ReportLogicalLunsEx() {}

void ReportLogicalLunsEx::addLun(const uint8_t *entry) {
    LunEntry copy;
    std::memcpy(copy.bytes, entry, sizeof(copy.bytes));
    m_entries.push_back(copy);
}

// --- REPORT PHYSICAL LUNS --------------------------------------------------------

ReportPhysicalLunsType2::ReportPhysicalLunsType2() : m_entries() {}

ReportPhysicalLunsType2::~ReportPhysicalLunsType2() {}

CommandBlock ReportPhysicalLunsType2::listBlock(uint32_t allocationLength) const {
    return lunReportBlock(0xC3, FORMAT, allocationLength);
}

bool ReportPhysicalLunsType2::commandBlock(CommandBlock &block) const {
    block = listBlock(LIST_HEADER_SIZE);
    return true;
}

bool ReportPhysicalLunsType2::send(SCSIDevice &device) {
    return readLunList(
        *this, device, FORMAT, EXTENDED_ENTRY_SIZE,
        [this](uint32_t length, uint8_t) { return listBlock(length); },
        [this](const uint8_t *entry) {
            LunEntry copy;
            std::memcpy(copy.bytes, entry, sizeof(copy.bytes));
            m_entries.push_back(copy);
        },
        &ReportPhysicalLunsType2::sendWithOwnData);
}

// --- bus rescan --------------------------------------------------------------------

CISSScan::CISSScan() {}

bool CISSScan::commandBlock(CommandBlock &block) const {
    block = CommandBlock();
    block.cdbLength = 16;
    block.cdb[0] = 0x02;
    block.direction = DIRECTION_SCAN;
    return true;
}

// --- device identification page -----------------------------------------------------

VPDPage83::VPDPage83() : m_designators() {}

VPDPage83::~VPDPage83() {}

bool VPDPage83::commandBlock(CommandBlock &block) const {
    block = identificationPageBlock();
    return true;
}

bool VPDPage83::parseReply(const uint8_t *reply, uint32_t size) {
    m_designators.clear();
    BoundedReader page(reply, size);
    if (!isIdentificationPage(page, 8))
        return false;
    walkDesignators(page, [this](const BoundedReader &descriptor) {
        uint8_t byte0 = 0, byte1 = 0, length = 0;
        descriptor.u8(0, byte0);
        descriptor.u8(1, byte1);
        descriptor.u8(3, length);
        Designator d;
        d.codeSet = byte0 & 0x0F;
        d.protocolIdentifier = byte0 >> 4;
        d.designatorType = byte1 & 0x0F;
        d.association = (byte1 >> 4) & 0x03;
        d.protocolIdentifierValid = byte1 >> 7;
        d.designatorLength = length;
        d.identifier.assign(reinterpret_cast<const char *>(descriptor.data()) + 4, length);
        d.identifierText = bytesToHexString(descriptor.data() + 4, length, "");
        m_designators.push_back(d);
    });
    return true;
}

bool VPDPage83::send(SCSIDevice &device) {
    m_designators.clear();
    uint8_t reply[VPD_PAGE_83_SIZE];
    std::memset(reply, 0, sizeof(reply));
    CommandBlock block = identificationPageBlock();
    if (!sendWithOwnData(device, block, reply))
        return false;
    parseReply(reply, sizeof(reply));
    return true;
}

VolumeIdentification::VolumeIdentification(uint8_t *output) : m_output(output) {}

VolumeIdentification::~VolumeIdentification() {}

bool VolumeIdentification::commandBlock(CommandBlock &block) const {
    block = identificationPageBlock();
    return true;
}

void VolumeIdentification::parseReply(const uint8_t *reply, uint32_t size) {
    BoundedReader page(reply, size);
    if (!m_output || !isIdentificationPage(page, 28))
        return;
    walkDesignators(page, [this](const BoundedReader &descriptor) {
        uint8_t byte1 = 0, length = 0, first = 0;
        descriptor.u8(1, byte1);
        descriptor.u8(3, length);
        const uint8_t type = byte1 & 0x0F;
        if (type == 3 && length == 16 && descriptor.u8(4, first) && (first >> 4) == 6)
            descriptor.copyOut(4, 16, m_output, 16);
        else if (type == 0 && length == 4)
            descriptor.copyOut(4, 4, m_output + 16, 4);
    });
}

bool VolumeIdentification::send(SCSIDevice &device) {
    uint8_t reply[VPD_PAGE_83_SIZE];
    std::memset(reply, 0, sizeof(reply));
    CommandBlock block = identificationPageBlock();
    if (sendWithOwnData(device, block, reply))
        parseReply(reply, sizeof(reply));
    if (!m_output)
        return false;
    for (int i = 0; i < 16; ++i)
        if (m_output[i] != 0)
            return true;
    return false;
}
