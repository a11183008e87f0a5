#include "atacmds.h"

#include "boundedreader.h"
#include "transport.h"

#include <cstdio>
#include <cstring>

using Common::BoundedReader;
using namespace Interface::SysMod::Command;

namespace {

// Swaps the two bytes of every 16-bit word of an ATA text field so that it
// reads in byte order; with an odd count the last byte stays.
void swapWords(uint8_t *bytes, size_t count) {
    for (size_t i = 0; i + 1 < count; i += 2) {
        uint8_t first = bytes[i];
        bytes[i] = bytes[i + 1];
        bytes[i + 1] = first;
    }
}

// The count register value of an erasing sanitize: bit 4 allows leaving a
// failed sanitize without restriction.
uint8_t failureModeBit(uint8_t failureMode) { return failureMode != 0 ? 0x10 : 0x00; }

} // namespace

// --- ATACommand -----------------------------------------------------------------

ATACommand::ATACommand() : m_request(), m_timeout(0) {
    std::memset(m_returnedRegisters, 0, sizeof(m_returnedRegisters));
    // The whole request starts at zero, the direction included.
    m_request.direction = 0;
}

ATACommand::~ATACommand() {}

uint32_t ATACommand::getLowLevelStatus() const { return m_request.lowLevelStatus; }
uint16_t ATACommand::getCommandStatus() const { return 0; }
uint16_t ATACommand::getDeviceStatus() const { return 0; }
bool ATACommand::hasStatusText() const { return false; }
const char *ATACommand::getStatusText() const { return ""; }

bool ATACommand::execute(ATADevice &device) {
    std::memset(m_returnedRegisters, 0, sizeof(m_returnedRegisters));
    m_request.timeout = m_timeout;
    bool ok = send(device);
    if (ok)
        complete();
    // The transport may have filled the registers also for a failed send
    // (an aborted command, for one).
    const uint8_t returned[RETURNED_REGISTER_COUNT] = {
        m_request.outError,      m_request.outCountHigh,   m_request.outCount,
        m_request.outLbaLowHigh, m_request.outLbaLow,      m_request.outLbaMidHigh,
        m_request.outLbaMid,     m_request.outLbaHighHigh, m_request.outLbaHigh,
        m_request.outDevice,     m_request.outStatus};
    std::memcpy(m_returnedRegisters, returned, sizeof(m_returnedRegisters));
    return ok;
}

std::string ATACommand::returnedRegistersText() const {
    std::string text;
    for (size_t i = 0; i < RETURNED_REGISTER_COUNT; ++i) {
        char group[4];
        std::snprintf(group, sizeof(group), "%02X", m_returnedRegisters[i]);
        if (i != 0)
            text += ' ';
        text += group;
    }
    return text;
}

bool ATACommand::isStatusError() const { return (m_request.outStatus & 0x01) != 0; }

void ATACommand::complete() {}

bool ATACommand::send(ATADevice &device) { return device.sendATA(*this); }

// --- ATAIdentify ----------------------------------------------------------------

ATAIdentify::ATAIdentify() : m_buffer(nullptr, ATA_IDENTIFY_SIZE, Common::CopyByteBlock()) {
    m_request.direction = DIRECTION_READ;
    m_request.data = m_buffer.get();
    m_request.dataLength = ATA_IDENTIFY_SIZE;
    m_request.command = ATA_IDENTIFY_DEVICE;
}

ATAIdentify::~ATAIdentify() {}

void ATAIdentify::complete() {
    uint8_t *data = m_buffer.get();
    if (data == nullptr || m_buffer.size() < ATA_IDENTIFY_SIZE)
        return;
    swapWords(data + SERIAL_NUMBER_OFFSET, SERIAL_NUMBER_SIZE);
    swapWords(data + FIRMWARE_REVISION_OFFSET, FIRMWARE_REVISION_SIZE);
    swapWords(data + MODEL_NUMBER_OFFSET, MODEL_NUMBER_SIZE);
    swapWords(data + WORLD_WIDE_NAME_OFFSET, WORLD_WIDE_NAME_SIZE);

    // The 48-bit sector count comes little-endian; keep it in host order.
    uint64_t sectors = 0;
    BoundedReader reader(data, ATA_IDENTIFY_SIZE);
    if (reader.littleEndian64(SECTOR_COUNT_OFFSET, sectors))
        std::memcpy(data + SECTOR_COUNT_OFFSET, &sectors, sizeof(sectors));
}

// --- log, sense -----------------------------------------------------------------

ATAReadLogExt::ATAReadLogExt(uint8_t logAddress, uint8_t pageNumber, uint8_t pageCount,
                             uint8_t *buffer, uint16_t length) {
    m_request.direction = DIRECTION_READ;
    m_request.data = buffer;
    m_request.dataLength = length;
    m_request.count = pageCount;
    m_request.lbaLow = logAddress;
    m_request.lbaMid = pageNumber;
    m_request.command = ATA_READ_LOG_EXT;
}

ATAReadLogExt::~ATAReadLogExt() {}

ATARequestSense::ATARequestSense() {
    m_request.direction = DIRECTION_NONE;
    m_request.command = ATA_REQUEST_SENSE_DATA_EXT;
}

ATARequestSense::~ATARequestSense() {}

// --- sanitize -------------------------------------------------------------------

ATASanitizeCommand::ATASanitizeCommand(uint8_t feature, uint8_t count) {
    m_request.direction = DIRECTION_NONE;
    m_request.features = feature;
    m_request.count = count;
    m_request.command = ATA_SANITIZE_DEVICE;
}

ATASanitizeCommand::~ATASanitizeCommand() {}

bool ATASanitizeCommand::isAborted() const { return (m_request.outError & 0x04) != 0; }

ATAGetSanitizeStatus::ATAGetSanitizeStatus() : ATASanitizeCommand(STATUS_EXT, 0x00) {}
ATAGetSanitizeStatus::~ATAGetSanitizeStatus() {}

bool ATAGetSanitizeStatus::isFixedFormat() const {
    return m_request.senseResponseCode == 0x70 || m_request.senseResponseCode == 0x71;
}

bool ATAGetSanitizeStatus::isCountUpperNonZero() const {
    return (m_request.outLbaHighHigh & 0x40) != 0;
}

uint16_t ATAGetSanitizeStatus::getCount() const {
    return static_cast<uint16_t>((m_request.outCountHigh << 8) | m_request.outCount);
}

uint16_t ATAGetSanitizeStatus::getProgress() const {
    return static_cast<uint16_t>((m_request.outLbaMid << 8) | m_request.outLbaLow);
}

ATAClearFailedSanitize::ATAClearFailedSanitize() : ATASanitizeCommand(STATUS_EXT, 0x01) {}
ATAClearFailedSanitize::~ATAClearFailedSanitize() {}

ATASanitizeOverwrite::ATASanitizeOverwrite(uint8_t failureMode)
    : ATASanitizeCommand(OVERWRITE_EXT, static_cast<uint8_t>(0x01 | failureModeBit(failureMode))) {
    // LBA 31:0 is the overwrite pattern (zero); LBA 47:32 the signature.
    m_request.lbaMidHigh = 0x57;
    m_request.lbaHighHigh = 0x4F;
}

ATASanitizeOverwrite::~ATASanitizeOverwrite() {}

ATASanitizeCryptoScramble::ATASanitizeCryptoScramble(uint8_t failureMode)
    : ATASanitizeCommand(CRYPTO_SCRAMBLE_EXT, failureModeBit(failureMode)) {
    m_request.lbaLow = 0x70;
    m_request.lbaMid = 0x79;
    m_request.lbaHigh = 0x72;
    m_request.lbaLowHigh = 0x43;
}

ATASanitizeCryptoScramble::~ATASanitizeCryptoScramble() {}

ATASanitizeBlockErase::ATASanitizeBlockErase(uint8_t failureMode)
    : ATASanitizeCommand(BLOCK_ERASE_EXT, failureModeBit(failureMode)) {
    m_request.lbaLow = 0x72;
    m_request.lbaMid = 0x45;
    m_request.lbaHigh = 0x6B;
    m_request.lbaLowHigh = 0x42;
}

ATASanitizeBlockErase::~ATASanitizeBlockErase() {}
