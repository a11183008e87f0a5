#include "scsicmds.h"

#include "boundedreader.h"
#include "lcngordr.h"
#include "transport.h"

#include <cstring>
#include <new>

using Common::BoundedReader;
using namespace Interface::SysMod::Command;

namespace {

// The largest value of a CDB field of that many bytes.
const uint32_t MAX_8 = 0xFFu;
const uint32_t MAX_16 = 0xFFFFu;

uint32_t atMost(uint32_t value, uint32_t limit) { return value < limit ? value : limit; }

// Data length and direction of a command that moves length bytes one way.
void setData(CommandBlock &block, uint32_t direction, uint8_t *data, uint32_t length) {
    block.direction = direction;
    block.data = data;
    block.dataLength = length;
}

// A 6-byte INQUIRY; the allocation length takes bytes 3 and 4, big-endian.
// Written into byte 4 alone, a length above 255 went out as its low byte, and
// the reply was cut to that many bytes (to none for a length of 256).
void inquiryBlock(CommandBlock &block, bool evpd, uint8_t pageCode, uint32_t allocationLength,
                  uint8_t *data) {
    block.cdbLength = 6;
    block.cdb[0] = 0x12;
    block.cdb[1] = evpd ? 0x01 : 0x00;
    block.cdb[2] = pageCode;
    writeBigEndian16(&block.cdb[3], allocationLength);
    setData(block, DIRECTION_READ, data, allocationLength);
}

// A block count of byteCount / blockSize that fits a field of fieldMax.
bool transferBlocks(uint32_t byteCount, uint16_t blockSize, uint32_t fieldMax, uint32_t &blocks) {
    if (blockSize == 0)
        return false;
    blocks = byteCount / blockSize;
    return blocks <= fieldMax;
}

} // namespace

CommandBlock::CommandBlock()
    : cdbLength(0), direction(DIRECTION_NONE), data(nullptr), dataLength(0) {
    std::memset(cdb, 0, sizeof(cdb));
}

// --- ScsiCommand --------------------------------------------------------------

ScsiCommand::ScsiCommand()
    : m_request(), m_skipCacheStore(false), m_skipCacheLookup(false), m_timeout(0),
      m_senseCapacity(0) {
    // The whole request starts at zero, the direction included.
    m_request.direction = 0;
}

ScsiCommand::~ScsiCommand() {}

bool ScsiCommand::commandBlock(CommandBlock &) const { return false; }

bool ScsiCommand::send(SCSIDevice &device) {
    CommandBlock block;
    if (!commandBlock(block) || !sendCommandBlock(device, block))
        return false;
    afterReply();
    return true;
}

void ScsiCommand::afterReply() {}

bool ScsiCommand::sendRequest(SCSIDevice &device) {
    return device.sendSCSI(*this) && m_request.scsiStatus == 0;
}

bool ScsiCommand::sendCommandBlock(SCSIDevice &device, CommandBlock &block) {
    m_request.cdb = block.cdb;
    m_request.cdbLength = block.cdbLength;
    m_request.direction = block.direction;
    m_request.data = block.data;
    m_request.dataLength = block.dataLength;
    bool sent = sendRequest(device);
    m_request.cdb = nullptr; // the block lives on the caller's stack
    return sent;
}

bool ScsiCommand::sendWithOwnData(SCSIDevice &device, CommandBlock &block, uint8_t *data) {
    block.data = data;
    bool sent = sendCommandBlock(device, block);
    m_request.data = nullptr; // so does the data
    return sent;
}

void ScsiCommand::attachSenseBuffer(uint8_t *sense, uint32_t length) {
    m_request.sense = sense;
    m_request.senseLength = length;
    m_senseCapacity = length;
}

bool ScsiCommand::execute(SCSIDevice &device) {
    clearStatus();
    m_delivered = true;

    uint8_t sense[SENSE_BUFFER_SIZE];
    std::memset(sense, 0, sizeof(sense));
    m_request.sense = sense;
    m_request.senseLength = SENSE_BUFFER_SIZE;
    m_senseCapacity = SENSE_BUFFER_SIZE;
    m_request.timeout = m_timeout;
    m_request.lowLevelStatus = 0;
    m_request.commandStatus = 0;
    m_request.scsiStatus = 0;

    bool sent = send(device);

    bool result;
    if (m_request.lowLevelStatus != 0) {
        m_lowLevelStatus = m_request.lowLevelStatus;
        m_delivered = false;
        result = false;
    } else if (m_request.commandStatus == 0 && m_request.scsiStatus == 0) {
        result = sent;
    } else {
        m_commandStatus = m_request.commandStatus;
        m_scsiStatus = m_request.scsiStatus;
        if (m_request.senseLength > 1 && m_request.sense != nullptr)
            decodeSense(m_request.sense, atMost(m_request.senseLength, m_senseCapacity));
        result = m_commandStatus == COMMAND_STATUS_DATA_UNDERRUN ||
                 m_commandStatus == COMMAND_STATUS_DATA_OVERRUN;
    }

    // The lent buffer ends with this call.
    if (m_request.sense == sense) {
        m_request.sense = nullptr;
        m_request.senseLength = 0;
    }
    m_senseCapacity = 0;
    return result;
}

void ScsiCommand::decodeSense(const uint8_t *sense, uint32_t length) {
    BoundedReader reader(sense, length);
    uint8_t responseCode = 0;
    if (!reader.u8(0, responseCode))
        return;
    responseCode &= 0x7F;
    uint8_t keyByte = 0;
    if (responseCode == 0x70 || responseCode == 0x71) {
        if (reader.u8(2, keyByte))
            m_senseKey = keyByte & 0x0F;
        reader.u8(12, m_asc);
        reader.u8(13, m_ascq);
        reader.copyOut(15, 3, m_senseKeySpecific, sizeof(m_senseKeySpecific));
    } else if (responseCode == 0x72 || responseCode == 0x73) {
        if (reader.u8(1, keyByte))
            m_senseKey = keyByte & 0x0F;
        reader.u8(2, m_asc);
        reader.u8(3, m_ascq);
        uint8_t additionalLength = 0, type = 0, descriptorLength = 0;
        if (reader.u8(7, additionalLength) && additionalLength != 0 && reader.u8(8, type) &&
            type == 0x02 && reader.u8(9, descriptorLength) && descriptorLength == 0x06)
            reader.copyOut(12, 3, m_senseKeySpecific, sizeof(m_senseKeySpecific));
    }
}

// --- LogicalIOCommand and SMPCommand --------------------------------------------

LogicalIOCommand::LogicalIOCommand(bool write, uint8_t *buffer, uint32_t size, uint16_t blockSize,
                                   uint64_t startBlock)
    : m_request() {
    m_request.direction = write ? DIRECTION_WRITE : DIRECTION_READ;
    m_request.startBlock = startBlock;
    m_request.buffer = buffer;
    m_request.size = size;
    m_request.blockSize = blockSize;
    m_request.status = 0;
}

LogicalIOCommand::~LogicalIOCommand() {}

bool LogicalIOCommand::execute(LogicalIODevice &device) {
    m_request.status = 0;
    bool sent = send(device);
    return m_request.status == 0 ? sent : false;
}

bool LogicalIOCommand::send(LogicalIODevice &device) {
    return device.sendLogicalIO(*this) && m_request.status == 0;
}

SMPCommand::SMPCommand() : m_request() {}

SMPCommand::~SMPCommand() {}

bool SMPCommand::execute(SCSIDevice &device) {
    m_request.status = 0;
    bool sent = send(device);
    return m_request.status == 0 ? sent : false;
}

bool SMPCommand::send(SCSIDevice &device) { return device.sendSMP(*this) && m_request.status == 0; }

// --- INQUIRY --------------------------------------------------------------------

SCSIIdentify::SCSIIdentify(uint8_t *buffer, uint32_t length) : m_buffer(buffer), m_length(length) {}

bool SCSIIdentify::commandBlock(CommandBlock &block) const {
    block = CommandBlock();
    inquiryBlock(block, false, 0, atMost(m_length, MAX_16), m_buffer);
    return true;
}

ReportStandardInquiry::ReportStandardInquiry(uint8_t *buffer) : m_buffer(buffer) {}

bool ReportStandardInquiry::commandBlock(CommandBlock &block) const {
    block = CommandBlock();
    inquiryBlock(block, false, 0, 0x5F, m_buffer);
    return true;
}

SCSIReadVPDPage::SCSIReadVPDPage(uint8_t *buffer, uint32_t length, uint8_t pageCode)
    : m_buffer(buffer), m_length(length), m_pageCode(pageCode) {}

bool SCSIReadVPDPage::commandBlock(CommandBlock &block) const {
    block = CommandBlock();
    inquiryBlock(block, true, m_pageCode, atMost(m_length, MAX_16), m_buffer);
    return true;
}

FixedVPDPage::FixedVPDPage(uint8_t *buffer, uint8_t pageCode, uint8_t length)
    : m_buffer(buffer), m_pageCode(pageCode), m_length(length) {}

bool FixedVPDPage::commandBlock(CommandBlock &block) const {
    block = CommandBlock();
    inquiryBlock(block, true, m_pageCode, m_length, m_buffer);
    return true;
}

VPDPage80::VPDPage80(uint8_t *buffer) : FixedVPDPage(buffer, 0x80, 0xFF) {}

VPDPage86::VPDPage86(uint8_t *buffer) : FixedVPDPage(buffer, 0x86, 0x40) {}

VPDPageD0::VPDPageD0(uint8_t *buffer) : FixedVPDPage(buffer, 0xD0, 0x3C) {}

// --- READ CAPACITY ------------------------------------------------------------------

SCSIReadCapacity10::SCSIReadCapacity10(uint32_t logicalBlockAddress, uint8_t *buffer)
    : m_lba(logicalBlockAddress), m_buffer(buffer) {}

bool SCSIReadCapacity10::commandBlock(CommandBlock &block) const {
    block = CommandBlock();
    block.cdbLength = 10;
    block.cdb[0] = 0x25;
    writeBigEndian32(&block.cdb[2], m_lba);
    setData(block, DIRECTION_READ, m_buffer, 8);
    return true;
}

void SCSIReadCapacity10::afterReply() {
    BoundedReader reply(m_buffer, 8);
    uint32_t lastBlock = 0, blockLength = 0;
    reply.bigEndian32(0, lastBlock);
    reply.bigEndian32(4, blockLength);
    if (m_buffer) {
        std::memcpy(m_buffer, &lastBlock, 4);
        std::memcpy(m_buffer + 4, &blockLength, 4);
    }
}

SCSIReadCapacity16::SCSIReadCapacity16(uint64_t logicalBlockAddress, uint8_t *buffer)
    : m_lba(logicalBlockAddress), m_buffer(buffer) {}

bool SCSIReadCapacity16::commandBlock(CommandBlock &block) const {
    block = CommandBlock();
    block.cdbLength = 16;
    block.cdb[0] = 0x9E;
    block.cdb[1] = 0x10;
    writeBigEndian64(&block.cdb[2], m_lba);
    writeBigEndian32(&block.cdb[10], 32);
    setData(block, DIRECTION_READ, m_buffer, 32);
    return true;
}

void SCSIReadCapacity16::afterReply() {
    BoundedReader reply(m_buffer, 32);
    uint64_t lastBlock = 0;
    uint32_t blockLength = 0;
    reply.bigEndian64(0, lastBlock);
    reply.bigEndian32(8, blockLength);
    if (m_buffer) {
        std::memcpy(m_buffer, &lastBlock, 8);
        std::memcpy(m_buffer + 8, &blockLength, 4);
    }
}

// --- READ and WRITE -------------------------------------------------------------

SCSIRead10::SCSIRead10(uint32_t logicalBlockAddress, uint8_t *buffer, uint32_t byteCount,
                       uint16_t blockSize)
    : m_lba(logicalBlockAddress), m_buffer(buffer), m_byteCount(byteCount), m_blockSize(blockSize) {
}

bool SCSIRead10::commandBlock(CommandBlock &block) const {
    block = CommandBlock();
    uint32_t blocks = 0;
    if (!transferBlocks(m_byteCount, m_blockSize, MAX_16, blocks))
        return false;
    block.cdbLength = 10;
    block.cdb[0] = 0x28;
    writeBigEndian32(&block.cdb[2], m_lba);
    writeBigEndian16(&block.cdb[7], blocks);
    setData(block, DIRECTION_READ, m_buffer, blocks * m_blockSize);
    return true;
}

SCSIWrite10::SCSIWrite10(uint32_t logicalBlockAddress, uint8_t *buffer, uint32_t byteCount)
    : m_lba(logicalBlockAddress), m_buffer(buffer), m_byteCount(byteCount) {}

bool SCSIWrite10::commandBlock(CommandBlock &block) const {
    block = CommandBlock();
    uint32_t blocks = m_byteCount >> 9;
    if (blocks > MAX_16)
        return false;
    block.cdbLength = 10;
    block.cdb[0] = 0x2A;
    writeBigEndian32(&block.cdb[2], m_lba);
    writeBigEndian16(&block.cdb[7], blocks);
    setData(block, DIRECTION_WRITE, m_buffer, blocks << 9);
    return true;
}

SCSIRead16::SCSIRead16(uint64_t logicalBlockAddress, uint8_t *buffer, uint32_t byteCount,
                       uint16_t blockSize)
    : m_lba(logicalBlockAddress), m_buffer(buffer), m_byteCount(byteCount), m_blockSize(blockSize) {
}

bool SCSIRead16::commandBlock(CommandBlock &block) const {
    block = CommandBlock();
    uint32_t blocks = 0;
    if (!transferBlocks(m_byteCount, m_blockSize, 0xFFFFFFFFu, blocks))
        return false;
    block.cdbLength = 16;
    block.cdb[0] = 0x88;
    writeBigEndian64(&block.cdb[2], m_lba);
    writeBigEndian32(&block.cdb[10], blocks);
    setData(block, DIRECTION_READ, m_buffer, blocks * m_blockSize);
    return true;
}

SCSIWrite16::SCSIWrite16(uint64_t logicalBlockAddress, uint8_t *buffer, uint32_t byteCount,
                         uint16_t blockSize)
    : m_lba(logicalBlockAddress), m_buffer(buffer), m_byteCount(byteCount), m_blockSize(blockSize) {
}

bool SCSIWrite16::commandBlock(CommandBlock &block) const {
    block = CommandBlock();
    uint32_t blocks = 0;
    if (!transferBlocks(m_byteCount, m_blockSize, 0xFFFFFFFFu, blocks))
        return false;
    block.cdbLength = 16;
    block.cdb[0] = 0x8A;
    writeBigEndian64(&block.cdb[2], m_lba);
    writeBigEndian32(&block.cdb[10], blocks);
    setData(block, DIRECTION_WRITE, m_buffer, blocks * m_blockSize);
    return true;
}

// --- MODE SENSE and MODE SELECT ---------------------------------------------------

SCSIModeSense::SCSIModeSense(uint8_t *buffer, uint32_t length, uint8_t pageByte, uint8_t subpage)
    : m_buffer(buffer), m_length(length), m_pageByte(pageByte), m_subpage(subpage) {}

bool SCSIModeSense::commandBlock(CommandBlock &block) const {
    block = CommandBlock();
    uint32_t length = atMost(m_length, MAX_16);
    block.cdbLength = 10;
    block.cdb[0] = 0x5A;
    block.cdb[1] = 0x08;
    block.cdb[2] = m_pageByte;
    block.cdb[3] = m_subpage;
    writeBigEndian16(&block.cdb[7], length);
    setData(block, DIRECTION_READ, m_buffer, length);
    return true;
}

ModeSense10::ModeSense10() : m_header(), m_pages() {}

ModeSense10::~ModeSense10() {}

bool ModeSense10::commandBlock(CommandBlock &block) const {
    block = CommandBlock();
    block.cdbLength = 10;
    block.cdb[0] = 0x5A;
    block.cdb[1] = 0x00;
    block.cdb[2] = 0x3F;
    writeBigEndian16(&block.cdb[7], REPLY_SIZE);
    setData(block, DIRECTION_READ, nullptr, REPLY_SIZE);
    return true;
}

bool ModeSense10::send(SCSIDevice &device) {
    m_header.clear();
    m_pages.clear();

    uint8_t *reply = new (std::nothrow) uint8_t[REPLY_SIZE]();
    if (!reply)
        return false;
    CommandBlock block;
    commandBlock(block);
    bool parsed = sendWithOwnData(device, block, reply) && parseReply(reply, REPLY_SIZE);
    delete[] reply;
    return parsed;
}

bool ModeSense10::parseReply(const uint8_t *reply, uint32_t size) {
    m_header.clear();
    m_pages.clear();

    BoundedReader data(reply, size);
    uint16_t modeDataLength = 0, descriptorLength = 0;
    if (!data.bigEndian16(0, modeDataLength) || !data.bigEndian16(6, descriptorLength))
        return false;
    const size_t total = size_t(modeDataLength) + 2;
    const size_t headerSize = size_t(descriptorLength) + 8;
    // A reply that holds its header and no page is valid: no page to keep.
    if ((modeDataLength == 0 && descriptorLength == 0) || total < headerSize)
        return false;
    // The pages end at the mode data length or at the end of the reply.
    const size_t end = total < data.size() ? total : data.size();
    if (headerSize > end)
        return false;
    m_header.assign(reinterpret_cast<const char *>(data.data()), headerSize);

    size_t p = headerSize;
    while (p < end) {
        uint8_t codeByte = 0, lengthByte = 0;
        if (!data.u8(p, codeByte) || !data.u8(p + 1, lengthByte) || p + 2 > end)
            break;
        const size_t pageSize = size_t(lengthByte) + 2;
        BoundedReader page;
        if (pageSize > end - p || !data.sub(p, pageSize, page))
            break; // cut off: the walk ends here
        std::string text(reinterpret_cast<const char *>(page.data()), page.size());
        m_pages.insert(PageMap::value_type(static_cast<uint8_t>(codeByte & 0x3F), text));
        p += pageSize;
    }
    return true;
}

SCSIModeSelect::SCSIModeSelect(uint8_t *buffer, uint32_t length, uint8_t pageFormat,
                               uint8_t savePages)
    : m_buffer(buffer), m_length(length), m_pageFormat(pageFormat), m_savePages(savePages) {}

bool SCSIModeSelect::commandBlock(CommandBlock &block) const {
    block = CommandBlock();
    uint32_t length = atMost(m_length, MAX_16);
    block.cdbLength = 10;
    block.cdb[0] = 0x55;
    block.cdb[1] = static_cast<uint8_t>(((m_pageFormat & 1) << 4) | (m_savePages & 1));
    writeBigEndian16(&block.cdb[7], length);
    setData(block, DIRECTION_WRITE, m_buffer, length);
    return true;
}

ModeSelect6::ModeSelect6(uint8_t *buffer, uint8_t length) : m_buffer(buffer), m_length(length) {}

bool ModeSelect6::commandBlock(CommandBlock &block) const {
    block = CommandBlock();
    block.cdbLength = 6;
    block.cdb[0] = 0x15;
    block.cdb[4] = m_length;
    setData(block, DIRECTION_WRITE, m_buffer, m_length);
    return true;
}

// --- LOG SELECT ------------------------------------------------------------------

SCSILogSelect::SCSILogSelect(uint8_t *buffer, uint32_t length, uint8_t pageCode, uint8_t subpage,
                             uint8_t parameterCodeReset, uint8_t saveParameters,
                             uint8_t pageControl)
    : m_buffer(buffer), m_length(length), m_pageCode(pageCode), m_subpage(subpage),
      m_parameterCodeReset(parameterCodeReset), m_saveParameters(saveParameters),
      m_pageControl(pageControl) {}

bool SCSILogSelect::commandBlock(CommandBlock &block) const {
    block = CommandBlock();
    block.cdbLength = 10;
    block.cdb[0] = 0x4C;
    block.cdb[1] = static_cast<uint8_t>(((m_parameterCodeReset & 1) << 1) | (m_saveParameters & 1));
    block.cdb[2] = static_cast<uint8_t>(((m_pageControl & 3) << 6) | (m_pageCode & 0x3F));
    block.cdb[3] = m_subpage;
    if (m_pageCode == 0 && m_subpage == 0) {
        uint32_t length = atMost(m_length, MAX_16);
        writeBigEndian16(&block.cdb[7], length);
        setData(block, DIRECTION_WRITE, m_buffer, length);
    }
    return true;
}

// --- REQUEST SENSE, TEST UNIT READY ---------------------------------------------

SCSIRequestSense::SCSIRequestSense(uint8_t *buffer, uint32_t length)
    : m_buffer(buffer), m_length(length) {}

bool SCSIRequestSense::commandBlock(CommandBlock &block) const {
    block = CommandBlock();
    uint32_t length = atMost(m_length, MAX_8);
    block.cdbLength = 6;
    block.cdb[0] = 0x03;
    block.cdb[4] = static_cast<uint8_t>(length);
    setData(block, DIRECTION_READ, m_buffer, length);
    return true;
}

bool SCSIRequestSense::send(SCSIDevice &device) {
    setSkipCacheLookup(true);
    setSkipCacheStore(true);
    return ScsiCommand::send(device);
}

TestUnitReady::TestUnitReady() {}

bool TestUnitReady::commandBlock(CommandBlock &block) const {
    block = CommandBlock();
    block.cdbLength = 6;
    return true;
}

// --- SANITIZE ---------------------------------------------------------------------

SCSISanitize::SCSISanitize(uint8_t *buffer, uint32_t length, uint8_t serviceAction,
                           uint8_t allowUnrestrictedExit)
    : m_buffer(buffer), m_length(length), m_serviceAction(serviceAction),
      m_allowUnrestrictedExit(allowUnrestrictedExit) {}

bool SCSISanitize::sendsOverwriteList() const {
    return m_serviceAction != BLOCK_ERASE && m_serviceAction != CRYPTOGRAPHIC_ERASE &&
           m_serviceAction != EXIT_FAILURE_MODE;
}

bool SCSISanitize::commandBlock(CommandBlock &block) const {
    block = CommandBlock();
    block.cdbLength = 10;
    block.cdb[0] = 0x48;
    block.cdb[1] = static_cast<uint8_t>(0x80 + ((m_allowUnrestrictedExit & 1) << 5) +
                                        (m_serviceAction & 0x1F));
    if (sendsOverwriteList()) {
        writeBigEndian16(&block.cdb[7], OVERWRITE_LIST_SIZE);
        setData(block, DIRECTION_WRITE, nullptr, OVERWRITE_LIST_SIZE);
    }
    return true;
}

bool SCSISanitize::send(SCSIDevice &device) {
    // One overwrite pass, no invert, no test, a 4-byte pattern of zeros.
    uint8_t overwrite[OVERWRITE_LIST_SIZE] = {0x01, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00};
    CommandBlock block;
    commandBlock(block);
    return sendWithOwnData(device, block, block.dataLength != 0 ? overwrite : nullptr);
}

// --- REPORT SUPPORTED OPERATION CODES ----------------------------------------------

SCSIReportSupportedOpCodes::SCSIReportSupportedOpCodes(uint8_t *buffer, uint32_t length,
                                                       uint8_t operationCode, uint8_t serviceAction,
                                                       uint8_t reportingOptions)
    : m_buffer(buffer), m_length(length), m_operationCode(operationCode),
      m_serviceAction(serviceAction), m_reportingOptions(reportingOptions) {}

bool SCSIReportSupportedOpCodes::commandBlock(CommandBlock &block) const {
    block = CommandBlock();
    block.cdbLength = 12;
    block.cdb[0] = 0xA3;
    block.cdb[1] = 0x0C;
    block.cdb[2] = static_cast<uint8_t>(m_reportingOptions & 0x07);
    block.cdb[3] = m_operationCode;
    block.cdb[5] = m_serviceAction;
    writeBigEndian32(&block.cdb[6], m_length);
    setData(block, DIRECTION_READ, m_buffer, m_length);
    return true;
}

bool SCSIReportSupportedOpCodes::send(SCSIDevice &device) {
    setSkipCacheLookup(true);
    setSkipCacheStore(true);
    return ScsiCommand::send(device);
}

// --- ATA PASS-THROUGH(16) -----------------------------------------------------------

SCSIATAPassThrough::SCSIATAPassThrough(uint8_t *buffer, uint16_t length, uint8_t *sense,
                                       uint16_t senseLength)
    : m_buffer(buffer), m_length(length), m_sense(sense), m_senseLength(senseLength) {}

bool SCSIATAPassThrough::commandBlock(CommandBlock &block) const {
    block = CommandBlock();
    block.cdbLength = 16;
    block.cdb[0] = 0x85;
    SCSIRequest taskFileRequest;
    buildTaskFile(block.cdb, taskFileRequest);
    block.cdb[0] = 0x85;
    setData(block, taskFileRequest.direction, m_buffer, m_length);
    return true;
}

bool SCSIATAPassThrough::send(SCSIDevice &device) {
    if (m_sense != nullptr && m_senseLength != 0)
        attachSenseBuffer(m_sense, m_senseLength);
    return ScsiCommand::send(device);
}
