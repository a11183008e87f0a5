/*
 * Reads a drive's RIS area from the disk and serves the record found there. Construction does all
 * the I/O: the Identify Physical Drive reply gives the area's start, size and block size, then
 * readSectors copies the area into mRecord and takes mIndex from its first byte. The accessors
 * work on that copy alone and check only its bounds. Whether the bytes form a proper record is a
 * separate question, which isValid answers from signature, version, length and CRC.
 */
#include "risdriverecord.h"

#include "boundedreader.h"
#include "owningdevice.h"
#include "schemaphysicaldrive.h"
#include "scsicmds.h"

#include <zlib.h>

#include <cstring>

namespace {

// Members of the Identify Physical Drive reply that locate the area.
namespace Identify {
const size_t LOGICAL_BLOCK_SIZE = 2; // u16
const size_t RIS_STARTING_LBA = 130; // u64
const size_t RIS_SIZE = 138;         // u32, blocks
const size_t VTX_SUPPORT = 1221;     // u8; the area is read only when 0
} // namespace Identify

// The record's own layout (big-endian numbers).
namespace Record {
const size_t MINIMUM = 44;
const size_t CRC = 8;
const size_t SIGNATURE = 16;
const char *const SIGNATURE_TEXT = "NVZA_RIS";
const size_t SIGNATURE_SIZE = 8;
const size_t VERSION = 24;
const uint16_t FIRST_VERSION = 9;
const uint16_t VERSION_SPAN = 250; // versions 9 to 259
const size_t LENGTH = 40;
const size_t SERIAL_NUMBER_SIZE = 16;
const size_t ENTRY_TEXT_SIZE = 20;
const size_t ENTRY_BOX = 21;
const size_t ENTRY_BAY = 22;
} // namespace Record

const uint32_t BLOCKS_PER_COMMAND = 8;

} // namespace

RisDriveRecord::RisDriveRecord(Core::Device *drive)
    : mIndex(0xFF), mPhysicalDrive(dynamic_cast<Schema::PhysicalDrive *>(drive)),
      mIdentify(nullptr, 3072, Common::CopyByteBlock()), mHasRecord(false) {
    // A null drive also ends here, since dynamic_cast of a null pointer gives null. The object
    // then holds no record and isValid returns false.
    if (mPhysicalDrive == nullptr)
        return;
    mDevice = drive->GetSharedThis();
    mController = findOwningController(mDevice);
    readRecord();
}

RisDriveRecord::RisDriveRecord(const Common::shared_ptr<Core::Device> &drive)
    : mIndex(0xFF), mPhysicalDrive(dynamic_cast<Schema::PhysicalDrive *>(drive.get())),
      mIdentify(nullptr, 3072, Common::CopyByteBlock()), mHasRecord(false) {
    if (mPhysicalDrive == nullptr)
        return;
    mDevice = drive;
    mController = findOwningController(mDevice);
    readRecord();
}

RisDriveRecord::~RisDriveRecord() {}

void RisDriveRecord::readRecord() {
    Schema::PhysicalDrive::identifyPhysicalDrive(*mPhysicalDrive, mPhysicalDrive->getDeviceNumber(),
                                                 mIdentify);
    readSectors();
}

bool RisDriveRecord::readSectors() {
    const Common::BoundedReader identify(mIdentify.get(), size_t(mIdentify.size()));
    uint8_t vtx = 0;
    uint16_t blockSize = 0;
    uint32_t blocks = 0;
    uint64_t block = 0;
    identify.u8(Identify::VTX_SUPPORT, vtx);
    identify.littleEndian16(Identify::LOGICAL_BLOCK_SIZE, blockSize);
    identify.littleEndian32(Identify::RIS_SIZE, blocks);
    if (blocks != 0)
        identify.littleEndian64(Identify::RIS_STARTING_LBA, block);
    // A zero block count or block size would make the area empty, and mRecord[0] below needs at
    // least one byte.
    if (vtx != 0 || blocks == 0 || blockSize == 0)
        return false;
    // Both factors come from the drive: the product is taken in 64 bits and
    // an area beyond the bound is not read at all.
    const uint64_t total = uint64_t(blocks) * blockSize;
    if (total > MAX_RECORD_SIZE)
        return false;

    std::vector<uint8_t> area(size_t(total), 0);
    // An area of 64 blocks is read with 8 commands of 8 blocks, one of 65 blocks with 65 commands
    // of one block, so the division in the loop never leaves a remainder unread.
    const uint32_t perCommand = blocks % BLOCKS_PER_COMMAND == 0 ? BLOCKS_PER_COMMAND : 1;
    const uint32_t bytesPerCommand = perCommand * blockSize;
    SCSIDevice &transport = *mPhysicalDrive;
    bool complete = true;
    for (uint32_t i = 0; i < blocks / perCommand; ++i) {
        uint8_t *into = area.data() + size_t(i) * bytesPerCommand;
        bool read = false;
        // READ(10) has a 32-bit block address, so higher blocks need READ(16). The test is made
        // for each command because block advances and may cross the limit midway.
        if (block > 0xFFFFFFFFull) {
            SCSIRead16 command(block, into, bytesPerCommand, blockSize);
            command.setSkipCacheLookup(true);
            command.setSkipCacheStore(true);
            read = command.execute(transport);
        } else {
            SCSIRead10 command(uint32_t(block), into, bytesPerCommand, blockSize);
            command.setSkipCacheLookup(true);
            command.setSkipCacheStore(true);
            read = command.execute(transport);
        }
        if (!read) {
            complete = false;
            break;
        }
        block += perCommand;
    }
    // Reached after a failed command too: the record then holds the blocks read so far and zeros
    // for the rest, and only the return value tells.
    mRecord.swap(area);
    mHasRecord = true;
    mIndex = mRecord[0];
    return complete;
}

bool RisDriveRecord::isValid() const {
    // 44 bytes cover the length field at 40 to 43, the last header field read below.
    if (!mHasRecord || mRecord.size() < Record::MINIMUM)
        return false;
    const Common::BoundedReader record(mRecord.data(), mRecord.size());
    if (std::memcmp(mRecord.data() + Record::SIGNATURE, Record::SIGNATURE_TEXT,
                    Record::SIGNATURE_SIZE) != 0)
        return false;
    uint16_t version = 0;
    uint32_t length = 0, crc = 0;
    record.bigEndian16(Record::VERSION, version);
    record.bigEndian32(Record::LENGTH, length);
    record.bigEndian32(Record::CRC, crc);
    // Cutting the difference to 16 bits tests both ends at once: version 8 wraps to 65535 and
    // fails, version 259 gives 250 and passes.
    if (uint16_t(version - Record::FIRST_VERSION) > Record::VERSION_SPAN)
        return false;
    // The lower bound keeps the subtraction below from wrapping; the upper one keeps crc32 inside
    // the buffer.
    if (length < Record::SIGNATURE || length > mRecord.size())
        return false;
    // The sum runs from the signature to the end given by length. The stored CRC at byte 8 lies
    // before that range, so it is not part of its own sum.
    const uLong computed =
        crc32(0L, mRecord.data() + Record::SIGNATURE, uInt(length - Record::SIGNATURE));
    return computed == crc;
}

std::string RisDriveRecord::getText() const {
    std::string text;
    for (size_t i = 0; i < Record::SERIAL_NUMBER_SIZE && SERIAL_NUMBER + i < mRecord.size(); ++i) {
        const char c = char(mRecord[SERIAL_NUMBER + i]);
        if (c == '\0')
            break;
        text += c;
    }
    return text;
}

// Leaves value untouched when the byte lies outside the record, which is why the callers preset it
// to 0.
bool RisDriveRecord::entryByte(size_t offset, uint8_t &value) const {
    const size_t at = DRIVE_TABLE + size_t(mIndex) * ENTRY_SIZE + offset;
    if (at >= mRecord.size())
        return false;
    value = mRecord[at];
    return true;
}

uint8_t RisDriveRecord::entryValue1() const {
    uint8_t value = 0;
    entryByte(Record::ENTRY_BOX, value);
    return value;
}

uint8_t RisDriveRecord::entryValue2() const {
    uint8_t value = 0;
    entryByte(Record::ENTRY_BAY, value);
    return value;
}

// Returns all 20 bytes, padding and NULs included, or an empty string when the entry does not fit
// wholly in the record.
std::string RisDriveRecord::entryText() const {
    const size_t at = DRIVE_TABLE + size_t(mIndex) * ENTRY_SIZE;
    if (at + Record::ENTRY_TEXT_SIZE > mRecord.size())
        return std::string();
    return std::string(reinterpret_cast<const char *>(mRecord.data() + at),
                       Record::ENTRY_TEXT_SIZE);
}
