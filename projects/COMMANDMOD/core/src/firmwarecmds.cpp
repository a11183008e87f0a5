#include "firmwarecmds.h"

#include "boundedreader.h"
#include "debuglog.h"
#include "lcngordr.h"
#include "stringutils.h"
#include "timeseam.h"
#include "transport.h"

#include <cstring>
#include <initializer_list>

using Common::BoundedReader;
using namespace Interface::SysMod::Command;

Common::Synchronization::ProcessMutex FlashSESFirmware::flashMutex;

namespace {

// How a downloader sends an image in a given mode.
enum Transfer { UNSUPPORTED, WHOLE, CHUNKED, SRECORD };

bool oneOf(int mode, std::initializer_list<int> modes) {
    for (int m : modes)
        if (m == mode)
            return true;
    return false;
}

// Calls piece(offset, length, full) for the pieces of a download of length
// bytes in chunks of chunk bytes (chunk > 0): the full chunks, then what is
// left; stops at the first piece that answers false.
template <typename F> bool forEachChunk(uint32_t length, uint32_t chunk, F piece) {
    uint32_t offset = 0, remaining = length;
    while (chunk <= remaining) {
        if (!piece(offset, chunk, true))
            return false;
        remaining -= chunk;
        offset += chunk;
    }
    if (remaining > 0)
        return piece(offset, remaining, false);
    return true;
}

// A chunked download can start: a chunk size, an image, and every piece
// fits the command's fields.
template <typename C>
bool chunksFit(const C &command, uint8_t *image, uint32_t length, uint32_t chunk) {
    if (chunk == 0 || image == nullptr || length == 0)
        return false;
    return forEachChunk(length, chunk, [&](uint32_t offset, uint32_t size, bool) {
        CommandBlock block;
        return command.pieceBlock(image + offset, size, offset, block);
    });
}

// A single-command download can start: no length without an image, and the
// whole image fits the command's fields.
template <typename C> bool wholeFits(const C &command, uint8_t *image, uint32_t length) {
    if (image == nullptr && length != 0)
        return false;
    CommandBlock block;
    return command.pieceBlock(image, length, 0, block);
}

// --- S-record images ------------------------------------------------------------

bool isLineEnd(uint8_t c) { return c == '\r' || c == '\n'; }

// What may follow the last record without being part of the image.
bool isFiller(uint8_t c) {
    return c == '\r' || c == '\n' || c == ' ' || c == '\t' || c == '\0' || c == 0x1A;
}

enum SRecordWalk { SRECORD_DONE, SRECORD_MALFORMED, SRECORD_STOPPED };

// Splits an S-record text into pieces of whole records, each with up to two
// line-end characters, closed as soon as a piece reaches pieceSize
// characters, and calls piece(offset, length) for each. A record whose
// declared length runs past the end of the image, or text that is not a
// record before the end of the image, makes the image malformed.
template <typename F>
SRecordWalk forEachSRecordPiece(const uint8_t *image, uint32_t length, uint32_t pieceSize,
                                F piece) {
    BoundedReader text(image, length);
    const size_t end = text.size();
    size_t p = 0;
    for (int i = 0; i < 2 && p < end && isLineEnd(image[p]); ++i)
        ++p;
    while (p < end) {
        const size_t start = p;
        size_t pieceLength = 0;
        do {
            if (image[p] != 'S') {
                for (size_t q = p; q < end; ++q)
                    if (!isFiller(image[q]))
                        return SRECORD_MALFORMED;
                p = end; // only line ends and padding are left
                break;
            }
            uint8_t high = 0, low = 0;
            if (!text.u8(p + 2, high) || !text.u8(p + 3, low))
                return SRECORD_MALFORMED;
            const int h = Common::hexDigitValue(char(high)), l = Common::hexDigitValue(char(low));
            if (h < 0 || l < 0)
                return SRECORD_MALFORMED;
            const size_t span = 2 * size_t(h * 16 + l) + 4;
            if (!text.contains(p, span))
                return SRECORD_MALFORMED;
            p += span;
            pieceLength += span;
            for (int i = 0; i < 2 && p < end && isLineEnd(image[p]); ++i) {
                ++p;
                ++pieceLength;
            }
        } while (p < end && pieceLength < pieceSize);
        if (pieceLength > 0 && !piece(uint32_t(start), uint32_t(pieceLength)))
            return SRECORD_STOPPED;
    }
    return SRECORD_DONE;
}

// An S-record download can start: at least one piece, none malformed, and
// every piece fits the command's fields.
bool srecordFits(const SCSIWriteBuffer &command, uint8_t *image, uint32_t length) {
    if (image == nullptr || length == 0)
        return false;
    int pieces = 0;
    SRecordWalk walk = forEachSRecordPiece(
        image, length, FlashSESFirmware::SRECORD_PIECE_SIZE, [&](uint32_t offset, uint32_t size) {
            CommandBlock block;
            ++pieces;
            return command.pieceBlock(image + offset, size, offset, block);
        });
    return walk == SRECORD_DONE && pieces > 0;
}

// The first S-record piece.
bool firstSRecordPiece(uint8_t *image, uint32_t length, uint32_t &offset, uint32_t &size) {
    bool found = false;
    forEachSRecordPiece(image, length, FlashSESFirmware::SRECORD_PIECE_SIZE,
                        [&](uint32_t pieceOffset, uint32_t pieceSize) {
                            offset = pieceOffset;
                            size = pieceSize;
                            found = true;
                            return false;
                        });
    return found;
}

Transfer physicalDriveTransfer(int mode) {
    if (oneOf(mode, {4, 5, 15}))
        return WHOLE;
    if (oneOf(mode, {1, 6, 7, 14}))
        return CHUNKED;
    return UNSUPPORTED;
}

Transfer enclosureTransfer(int mode) {
    if (oneOf(mode, {5, 15}))
        return WHOLE;
    if (oneOf(mode, {1, 7, 14}))
        return CHUNKED;
    if (oneOf(mode, {263, 270}))
        return SRECORD;
    return UNSUPPORTED;
}

Transfer ataTransfer(int mode) {
    if (oneOf(mode, {7, 15}))
        return WHOLE;
    if (oneOf(mode, {3, 14}))
        return CHUNKED;
    return UNSUPPORTED;
}

// The first block of a whole or chunked download; false when it cannot start.
template <typename C>
bool firstBlock(const C &command, Transfer transfer, uint8_t *image, uint32_t length,
                uint32_t chunk, CommandBlock &block) {
    block = CommandBlock();
    if (transfer == WHOLE)
        return wholeFits(command, image, length) && command.pieceBlock(image, length, 0, block);
    if (transfer == CHUNKED)
        return chunksFit(command, image, length, chunk) &&
               command.pieceBlock(image, chunk < length ? chunk : length, 0, block);
    return false;
}

// A whole or chunked download on the command: each piece set up, then sent
// by sendPiece; false when the download cannot start or at the first piece
// that fails.
template <typename C, typename Send>
bool download(C &command, Transfer transfer, uint8_t *image, uint32_t length, uint32_t chunk,
              Send sendPiece) {
    switch (transfer) {
    case WHOLE:
        return wholeFits(command, image, length) && command.setTransfer(image, length, 0) &&
               sendPiece();
    case CHUNKED:
        return chunksFit(command, image, length, chunk) &&
               forEachChunk(length, chunk, [&](uint32_t offset, uint32_t size, bool) {
                   return command.setTransfer(image + offset, size, offset) && sendPiece();
               });
    default:
        return false;
    }
}

} // namespace

// --- WRITE BUFFER -------------------------------------------------------------------

SCSIWriteBuffer::SCSIWriteBuffer(int mode, uint8_t *image, uint32_t length, uint8_t bufferId) {
    std::memset(m_cdb, 0, sizeof(m_cdb));
    m_cdb[0] = 0x3B;
    m_cdb[1] = static_cast<uint8_t>(mode & 0xFF);
    m_cdb[2] = bufferId;
    request()->cdb = m_cdb;
    request()->cdbLength = sizeof(m_cdb);
    setTransfer(image, length, 0);
}

void SCSIWriteBuffer::setBufferId(uint8_t bufferId) { m_cdb[2] = bufferId; }

bool SCSIWriteBuffer::pieceBlock(uint8_t *data, uint32_t length, uint32_t offset,
                                 CommandBlock &block) const {
    block = CommandBlock();
    if (length > MAX_FIELD || offset > MAX_FIELD)
        return false;
    std::memcpy(block.cdb, m_cdb, sizeof(m_cdb));
    block.cdbLength = sizeof(m_cdb);
    writeBigEndian24(&block.cdb[3], offset);
    writeBigEndian24(&block.cdb[6], length);
    block.direction = (data != nullptr || length != 0) ? DIRECTION_WRITE : DIRECTION_NONE;
    block.data = data;
    block.dataLength = length;
    return true;
}

bool SCSIWriteBuffer::setTransfer(uint8_t *data, uint32_t length, uint32_t offset) {
    CommandBlock block;
    if (!pieceBlock(data, length, offset, block))
        return false;
    std::memcpy(m_cdb, block.cdb, sizeof(m_cdb));
    SCSIRequest &r = *request();
    r.cdb = m_cdb;
    r.cdbLength = sizeof(m_cdb);
    r.direction = block.direction;
    r.data = data;
    r.dataLength = length;
    return true;
}

bool SCSIWriteBuffer::commandBlock(CommandBlock &block) const {
    block = CommandBlock();
    std::memcpy(block.cdb, m_cdb, sizeof(m_cdb));
    block.cdbLength = sizeof(m_cdb);
    block.direction = request()->direction;
    block.data = request()->data;
    block.dataLength = request()->dataLength;
    return true;
}

bool SCSIWriteBuffer::send(SCSIDevice &device) {
    request()->cdb = m_cdb;
    request()->cdbLength = sizeof(m_cdb);
    return sendRequest(device);
}

// --- drive download ---------------------------------------------------------------------

FlashPhysicalDriveFirmware::FlashPhysicalDriveFirmware(int mode, uint8_t *image, uint32_t length,
                                                       uint32_t chunkSize, uint8_t bufferId)
    : SCSIWriteBuffer(mode, image, length, bufferId), m_mode(mode), m_image(image),
      m_length(length), m_chunkSize(chunkSize) {}

bool FlashPhysicalDriveFirmware::commandBlock(CommandBlock &block) const {
    return firstBlock(*this, physicalDriveTransfer(m_mode), m_image, m_length, m_chunkSize, block);
}

bool FlashPhysicalDriveFirmware::send(SCSIDevice &device) {
    return download(*this, physicalDriveTransfer(m_mode), m_image, m_length, m_chunkSize,
                    [&] { return SCSIWriteBuffer::send(device); });
}

// --- enclosure download ---------------------------------------------------------------------

FlashSESFirmware::FlashSESFirmware(int mode, uint8_t *image, uint32_t length, uint32_t chunkSize,
                                   uint8_t bufferId)
    : SCSIWriteBuffer(mode, image, length, 0), m_mode(mode), m_image(image), m_length(length),
      m_chunkSize(chunkSize), m_senseInformation(0) {
    setBufferId(bufferId);
}

bool FlashSESFirmware::commandBlock(CommandBlock &block) const {
    const Transfer transfer = enclosureTransfer(m_mode);
    if (transfer != SRECORD)
        return firstBlock(*this, transfer, m_image, m_length, m_chunkSize, block);
    block = CommandBlock();
    uint32_t offset = 0, size = 0;
    return srecordFits(*this, m_image, m_length) &&
           firstSRecordPiece(m_image, m_length, offset, size) &&
           pieceBlock(m_image + offset, size, offset, block);
}

bool FlashSESFirmware::sendWithRetry(SCSIDevice &device) {
    return sendWithRetry(device, request()->sense, request()->senseLength);
}

bool FlashSESFirmware::sendWithRetry(SCSIDevice &device, uint8_t *sense, uint32_t senseCapacity) {
    uint8_t unitAttentions = 0;
    uint32_t queueFull = 0;
    SCSIRequest &r = *request();
    for (;;) {
        // Every attempt starts from clear statuses and the whole sense buffer.
        r.lowLevelStatus = 0;
        r.commandStatus = 0;
        r.scsiStatus = 0;
        r.sense = sense;
        r.senseLength = senseCapacity;
        if (sense != nullptr && senseCapacity != 0)
            std::memset(sense, 0, senseCapacity);

        if (SCSIWriteBuffer::send(device))
            return true;

        BoundedReader senseData(sense,
                                r.senseLength < senseCapacity ? r.senseLength : senseCapacity);
        uint8_t responseCode = 0, keyByte = 0;
        senseData.u8(0, responseCode);
        responseCode &= 0x7F;
        const bool fixed = responseCode == 0x70 || responseCode == 0x71;
        const bool descriptor = responseCode == 0x72 || responseCode == 0x73;
        if (fixed)
            senseData.u8(2, keyByte);
        else if (descriptor)
            senseData.u8(1, keyByte);

        if (r.lowLevelStatus == 0 && (fixed || descriptor) && (keyByte & 0x0F) == 0x06) {
            ++unitAttentions;
            Common::DebugLog::print("Unit Attention %d Retrying Command\n", int(unitAttentions));
        } else if (r.lowLevelStatus == 0 && r.scsiStatus == 0x28) {
            ++queueFull;
            Common::DebugLog::print("Queue Full %d Retrying Command\n", int(queueFull));
            Common::sleepMilliseconds(QUEUE_FULL_PAUSE_MS);
        } else {
            break;
        }
        if (unitAttentions > MAX_UNIT_ATTENTION_RETRIES || queueFull > MAX_QUEUE_FULL_RETRIES)
            break;
    }

    uint32_t information = 0;
    uint8_t responseCode = 0;
    BoundedReader senseData(sense, r.senseLength < senseCapacity ? r.senseLength : senseCapacity);
    if (senseData.u8(0, responseCode) &&
        ((responseCode & 0x7F) == 0x70 || (responseCode & 0x7F) == 0x71))
        senseData.bigEndian32(3, information);
    m_senseInformation = information;
    return false;
}

bool FlashSESFirmware::send(SCSIDevice &device) {
    // The sense buffer that execute lent; every attempt gets all of it.
    uint8_t *sense = request()->sense;
    const uint32_t senseCapacity = request()->senseLength;

    switch (enclosureTransfer(m_mode)) {
    case WHOLE:
        if (!wholeFits(*this, m_image, m_length) || !setTransfer(m_image, m_length, 0))
            return false;
        return sendWithRetry(device, sense, senseCapacity);
    case CHUNKED:
        if (!chunksFit(*this, m_image, m_length, m_chunkSize))
            return false;
        return forEachChunk(m_length, m_chunkSize, [&](uint32_t offset, uint32_t size, bool full) {
            if (!setTransfer(m_image + offset, size, offset))
                return false;
            bool sent;
            {
                Common::Synchronization::ScopedMutexLock<Common::Synchronization::ProcessMutex>
                    lock(flashMutex);
                sent = sendWithRetry(device, sense, senseCapacity);
            }
            if (full)
                Common::sleepMilliseconds(CHUNK_PAUSE_MS);
            return sent;
        });
    case SRECORD:
        if (!srecordFits(*this, m_image, m_length))
            return false;
        return forEachSRecordPiece(m_image, m_length, SRECORD_PIECE_SIZE,
                                   [&](uint32_t offset, uint32_t size) {
                                       return setTransfer(m_image + offset, size, offset) &&
                                              sendWithRetry(device, sense, senseCapacity);
                                   }) == SRECORD_DONE;
    default:
        return false;
    }
}

// --- ATA DOWNLOAD MICROCODE -------------------------------------------------------------------

SCSIATADownloadMicrocode::SCSIATADownloadMicrocode(uint8_t subcommand, uint8_t *image,
                                                   uint32_t length) {
    std::memset(m_cdb, 0, sizeof(m_cdb));
    m_cdb[0] = 0x85; // ATA PASS-THROUGH(16)
    m_cdb[1] = 0x0A; // PIO data-out
    m_cdb[2] = 0x06; // to the device, in blocks, length in the count field
    m_cdb[4] = subcommand;
    m_cdb[14] = 0x92; // DOWNLOAD MICROCODE
    request()->cdb = m_cdb;
    request()->cdbLength = sizeof(m_cdb);
    request()->direction = DIRECTION_WRITE;
    setTransfer(image, length, 0);
}

bool SCSIATADownloadMicrocode::pieceBlock(uint8_t *data, uint32_t length, uint32_t offset,
                                          CommandBlock &block) const {
    block = CommandBlock();
    if (length % BLOCK_SIZE != 0 || offset % BLOCK_SIZE != 0 || length / BLOCK_SIZE > MAX_BLOCKS ||
        offset / BLOCK_SIZE > MAX_BLOCKS)
        return false;
    const uint32_t count = length / BLOCK_SIZE, at = offset / BLOCK_SIZE;
    std::memcpy(block.cdb, m_cdb, sizeof(m_cdb));
    block.cdbLength = sizeof(m_cdb);
    block.cdb[6] = static_cast<uint8_t>(count);
    block.cdb[8] = static_cast<uint8_t>(count >> 8);
    block.cdb[10] = static_cast<uint8_t>(at);
    block.cdb[12] = static_cast<uint8_t>(at >> 8);
    block.direction = DIRECTION_WRITE;
    block.data = data;
    block.dataLength = length;
    return true;
}

bool SCSIATADownloadMicrocode::setTransfer(uint8_t *data, uint32_t length, uint32_t offset) {
    CommandBlock block;
    if (!pieceBlock(data, length, offset, block))
        return false;
    std::memcpy(m_cdb, block.cdb, sizeof(m_cdb));
    SCSIRequest &r = *request();
    r.cdb = m_cdb;
    r.cdbLength = sizeof(m_cdb);
    r.direction = DIRECTION_WRITE;
    r.data = data;
    r.dataLength = length;
    return true;
}

bool SCSIATADownloadMicrocode::commandBlock(CommandBlock &block) const {
    block = CommandBlock();
    std::memcpy(block.cdb, m_cdb, sizeof(m_cdb));
    block.cdbLength = sizeof(m_cdb);
    block.direction = DIRECTION_WRITE;
    block.data = request()->data;
    block.dataLength = request()->dataLength;
    return true;
}

bool SCSIATADownloadMicrocode::send(SCSIDevice &device) {
    request()->cdb = m_cdb;
    request()->cdbLength = sizeof(m_cdb);
    return sendRequest(device);
}

FlashATAPhysicalDriveFirmware::FlashATAPhysicalDriveFirmware(int mode, uint8_t *image,
                                                             uint32_t length, uint32_t chunkSize)
    : SCSIATADownloadMicrocode(static_cast<uint8_t>(mode), image, length), m_mode(mode),
      m_image(image), m_length(length), m_chunkSize(chunkSize) {}

FlashATAPhysicalDriveFirmware::FlashATAPhysicalDriveFirmware(uint8_t *image, uint32_t length,
                                                             uint32_t chunkSize)
    : FlashATAPhysicalDriveFirmware(3, image, length, chunkSize) {}

bool FlashATAPhysicalDriveFirmware::commandBlock(CommandBlock &block) const {
    return firstBlock(*this, ataTransfer(m_mode), m_image, m_length, m_chunkSize, block);
}

bool FlashATAPhysicalDriveFirmware::send(SCSIDevice &device) {
    return download(*this, ataTransfer(m_mode), m_image, m_length, m_chunkSize,
                    [&] { return SCSIATADownloadMicrocode::send(device); });
}
