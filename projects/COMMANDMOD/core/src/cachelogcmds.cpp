#include "cachelogcmds.h"

#include <algorithm>
#include <cstring>

void convertCacheConfigStatus(unsigned char *buffer, size_t length, int direction) {
    convertByteOrder(ByteOrderLayouts::CACHE_CONFIG_STATUS, buffer, length, direction);
}

namespace {

std::vector<uint32_t> &farnoskBoardIds() {
    static std::vector<uint32_t> ids = builtInFarnoskLocalNvramBoardIds();
    return ids;
}

} // namespace

uint32_t swapBoardIdHalves(uint32_t boardId) { return (boardId << 16) | (boardId >> 16); }

bool isFarnoskLocalNvramBoard(uint32_t boardId) {
    const std::vector<uint32_t> &ids = farnoskBoardIds();
    return std::find(ids.begin(), ids.end(), swapBoardIdHalves(boardId)) != ids.end();
}

void setFarnoskLocalNvramBoardIds(const std::vector<uint32_t> &swappedBoardIds) {
    farnoskBoardIds() = swappedBoardIds;
}

const std::vector<uint32_t> &farnoskLocalNvramBoardIds() { return farnoskBoardIds(); }

const std::vector<uint32_t> &builtInFarnoskLocalNvramBoardIds() {
    // The maker's ten boards of that generation: its PCI vendor id 10F0h as
    // subsystem vendor (upper half) and their subsystem device ids.
    static const std::vector<uint32_t> ids = {
        0x10F03A01u, 0x10F03A02u, 0x10F03A03u, 0x10F03A04u, 0x10F03A05u,
        0x10F03A11u, 0x10F03A12u, 0x10F03A13u, 0x10F03A21u, 0x10F03A22u,
    };
    return ids;
}

namespace {

enum : uint32_t {
    // Drive index low byte of the LU cache commands.
    LU_CACHE_DRIVE_INDEX = 1,
    // The fixed part of a performance sample: every member the layout is
    // read from lies below this.
    PMS_FIXED_PART_LENGTH = 104,
    PMS_DEFAULT_VOLUME_DATA_OFFSET = 88,
    PMS_DEFAULT_VOLUME_STRIDE = 64,
    PMS_PHYSICAL_STRIDE = 52,
    PMS_DEFAULT_VOLUME_VALID_BYTES = 32,
};

void setDriveIndexLow(Interface::SysMod::Command::BMICRequest &block, uint32_t low) {
    block.driveIndex = (block.driveIndex & 0xFFFFFF00u) | (low & 0xFFu);
}

// How many records of stride bytes, each extent bytes long, starting at
// offset lie wholly inside size bytes; at most possible.
uint32_t wholeRecords(size_t size, uint32_t offset, uint32_t stride, uint32_t extent,
                      uint32_t possible) {
    if (offset > size || extent > size - offset || possible == 0)
        return 0;
    if (stride == 0)
        return possible;
    const size_t fit = 1 + (size - offset - extent) / stride;
    return fit < possible ? uint32_t(fit) : possible;
}

} // namespace

// --- LU cache senses -------------------------------------------------------

SenseControllerCacheConfigStatusBase::SenseControllerCacheConfigStatusBase(uint16_t logicalUnit,
                                                                           uint32_t subCode)
    : SenseControllerCommand<SenseSSDCacheLUNTrait>(), m_logicalUnit(logicalUnit),
      m_subCode(subCode) {}

SenseControllerCacheConfigStatusBase::~SenseControllerCacheConfigStatusBase() {}

bool SenseControllerCacheConfigStatusBase::send(BMICDevice &device) {
    setDriveIndexLow(m_request, LU_CACHE_DRIVE_INDEX);
    m_parameter = luCacheParameter(m_subCode, m_logicalUnit);
    return SenseControllerCommand<SenseSSDCacheLUNTrait>::send(device);
}

void SenseControllerCacheConfigStatusBase::fillRequest(
    Interface::SysMod::Command::BMICRequest &block) const {
    SenseControllerCommand<SenseSSDCacheLUNTrait>::fillRequest(block);
    setDriveIndexLow(block, LU_CACHE_DRIVE_INDEX);
    block.blockNumber = luCacheParameter(m_subCode, m_logicalUnit);
}

SenseControllerCacheConfigSettings::~SenseControllerCacheConfigSettings() {}

SenseControllerCacheConfigStatistics::~SenseControllerCacheConfigStatistics() {}

SenseControllerCacheRamInfo::~SenseControllerCacheRamInfo() {}

// --- SSD-cache writes ------------------------------------------------------

SetSSDCacheConfigBase::SetSSDCacheConfigBase(uint32_t subCode, uint16_t logicalUnit)
    : SetControllerCommand<SetSSDCacheLUNTrait>(nullptr, SetSSDCacheLUNTrait::DEFAULT_LENGTH),
      m_subCode(subCode), m_logicalUnit(logicalUnit) {}

SetSSDCacheConfigBase::~SetSSDCacheConfigBase() {}

bool SetSSDCacheConfigBase::send(BMICDevice &device) {
    setDriveIndexLow(m_request, LU_CACHE_DRIVE_INDEX);
    m_parameter = luCacheParameter(m_subCode, m_logicalUnit);
    return SetControllerCommand<SetSSDCacheLUNTrait>::send(device);
}

void SetSSDCacheConfigBase::fillRequest(Interface::SysMod::Command::BMICRequest &block) const {
    SetControllerCommand<SetSSDCacheLUNTrait>::fillRequest(block);
    setDriveIndexLow(block, LU_CACHE_DRIVE_INDEX);
    block.blockNumber = luCacheParameter(m_subCode, m_logicalUnit);
}

SetSSDCacheDestroy::~SetSSDCacheDestroy() {}

// --- performance samples ---------------------------------------------------

SamplePMSData::SamplePMSData(uint32_t sampleFlags)
    : SenseControllerCommand<SamplePMSDataTrait>(sampleFlags), m_sampleFlags(sampleFlags),
      m_maxLogicalDrives(0), m_maxPhysicalDrives(0),
      m_volumeDataOffset(PMS_DEFAULT_VOLUME_DATA_OFFSET), m_physicalDataOffset(0),
      m_volumeRecordStride(PMS_DEFAULT_VOLUME_STRIDE), m_physicalRecordStride(PMS_PHYSICAL_STRIDE),
      m_volumeValidBytes(PMS_DEFAULT_VOLUME_VALID_BYTES), m_physicalValidBytes(0),
      m_volumeRecordCount(0), m_physicalRecordCount(0) {}

SamplePMSData::~SamplePMSData() {}

bool SamplePMSData::send(BMICDevice &device) {
    m_maxLogicalDrives = device.getMaxLogicalDrives();
    m_maxPhysicalDrives = device.getMaxPhysicalDrives();
    return SenseControllerCommand<SamplePMSDataTrait>::send(device);
}

void SamplePMSData::complete() {
    unsigned char *bytes = m_buffer.get();
    const size_t size = bytes != nullptr ? size_t(m_buffer.size()) : 0;
    const bool recordOffsets = (m_sampleFlags & PMS_FLAG_RECORD_OFFSETS) != 0;
    const uint16_t logical = uint16_t(m_maxLogicalDrives);
    const uint16_t physical = uint16_t(m_maxPhysicalDrives);

    // The layout comes from the fixed part alone; it is worked out on a copy
    // first, so that the conversion of the reply itself can be given only
    // the records that lie wholly inside the buffer.
    unsigned char fixedPart[PMS_FIXED_PART_LENGTH] = {};
    const size_t fixedLength = std::min(size, sizeof(fixedPart));
    if (fixedLength != 0)
        std::memcpy(fixedPart, bytes, fixedLength);
    uint32_t volumeStride = 0, physicalStride = 0, volumeValid = 0, physicalValid = 0;
    uint32_t volumeOffset = 0, physicalOffset = 0;
    convertPmsRecord(fixedPart, fixedLength, recordOffsets, logical, physical, volumeStride,
                     physicalStride, volumeValid, physicalValid, volumeOffset, physicalOffset);

    const uint32_t volumes = wholeRecords(size, volumeOffset, volumeStride,
                                          std::max(volumeStride, volumeValid), logical);
    const uint32_t physicals = wholeRecords(size, physicalOffset, physicalStride,
                                            std::max(physicalStride, physicalValid), physical);

    // Fewer volume records than possible means the volume data runs past the
    // end; the physical data that follows it then lies wholly outside and no
    // physical record is counted, so the shorter volume count cannot move a
    // physical record the conversion would touch.
    if (bytes != nullptr) {
        uint32_t unused[6];
        convertPmsRecord(bytes, size, recordOffsets, uint16_t(volumes), uint16_t(physicals),
                         unused[0], unused[1], unused[2], unused[3], unused[4], unused[5]);
    }

    m_volumeRecordStride = volumeStride;
    m_physicalRecordStride = physicalStride;
    m_volumeValidBytes = volumeValid;
    m_physicalValidBytes = physicalValid;
    m_volumeDataOffset = volumeOffset < size ? volumeOffset : uint32_t(size);
    m_physicalDataOffset = physicalOffset < size ? physicalOffset : uint32_t(size);
    m_volumeRecordCount = volumes;
    m_physicalRecordCount = physicals;
}

bool SamplePMSData::record(uint32_t index, uint32_t count, uint32_t offset, uint32_t stride,
                           uint32_t validBytes, Common::BoundedReader &out) const {
    Common::BoundedReader whole(m_buffer.get(), size_t(m_buffer.size()));
    if (index >= count) {
        out = Common::BoundedReader();
        return false;
    }
    return whole.sub(size_t(offset) + size_t(index) * stride, validBytes, out);
}

bool SamplePMSData::volumeRecord(uint32_t index, Common::BoundedReader &recordView) const {
    return record(index, m_volumeRecordCount, m_volumeDataOffset, m_volumeRecordStride,
                  m_volumeValidBytes, recordView);
}

bool SamplePMSData::physicalRecord(uint32_t index, Common::BoundedReader &recordView) const {
    return record(index, m_physicalRecordCount, m_physicalDataOffset, m_physicalRecordStride,
                  m_physicalValidBytes, recordView);
}

// --- debug logs ------------------------------------------------------------

SenseDebugLogInfo::SenseDebugLogInfo(uint32_t logType, uint32_t subFunction, uint32_t byteOffset,
                                     unsigned char *callerBuffer, uint32_t callerLength)
    : SenseControllerCommand<DebugLogParametersTrait>(), m_logType(logType),
      m_subFunction(subFunction), m_byteOffset(byteOffset), m_callerBuffer(callerBuffer),
      m_callerLength(callerBuffer != nullptr ? callerLength : 0) {}

SenseDebugLogInfo::~SenseDebugLogInfo() {}

void SenseDebugLogInfo::fill(Interface::SysMod::Command::BMICRequest &block) const {
    block.opcode = DebugLogParametersTrait::OPCODE;
    block.driveIndex =
        (block.driveIndex & 0xFFFF0000u) | (m_logType & 0xFFu) | ((m_subFunction & 0xFFu) << 8);
    block.blockNumber = Common::fromLittleEndian32(m_byteOffset);
    block.direction = BMIC_DIRECTION_IN;
    block.data = m_callerBuffer;
    block.dataLength = m_callerLength;
}

Interface::SysMod::Command::BMICRequest SenseDebugLogInfo::requestBlock() const {
    Interface::SysMod::Command::BMICRequest block = m_request;
    fill(block);
    return block;
}

// No reply length is settled or stored: the caller's buffer is the reply.
bool SenseDebugLogInfo::send(BMICDevice &device) {
    fill(m_request);
    return device.sendBMIC(*this);
}

std::vector<DebugLogPiece> debugLogPieces(uint32_t size) {
    std::vector<DebugLogPiece> pieces;
    for (uint32_t offset = 0; offset < size;) {
        const uint32_t length = std::min<uint32_t>(size - offset, DEBUG_LOG_PIECE_LENGTH);
        pieces.push_back(DebugLogPiece{offset, length});
        offset += length;
    }
    return pieces;
}

DebugLogRead readDebugLog(BMICDevice &device, uint32_t logType, const BmicCommandRunner &run) {
    const BmicCommandRunner runner = run ? run : BmicCommandRunner([&device](BmicCommand &command) {
        return command.execute(device);
    });
    DebugLogRead out;

    unsigned char sizeBytes[DEBUG_LOG_SIZE_QUERY_LENGTH] = {};
    SenseDebugLogInfo query(logType, DEBUG_LOG_REPORT_SIZE, 0, sizeBytes, sizeof(sizeBytes));
    if (!runner(query))
        return out;
    out.sizeKnown = true;
    Common::BoundedReader(sizeBytes, sizeof(sizeBytes)).littleEndian32(0, out.reportedSize);

    const uint32_t length = std::min<uint32_t>(out.reportedSize, MAX_DEBUG_LOG_LENGTH);
    out.log.assign(length, 0);
    for (const DebugLogPiece &piece : debugLogPieces(length)) {
        SenseDebugLogInfo read(logType, DEBUG_LOG_READ_BYTES, piece.offset,
                               out.log.data() + piece.offset, piece.length);
        if (!runner(read))
            break;
        out.bytesRead += piece.length;
    }
    return out;
}

// --- manufacturing data ----------------------------------------------------

GetManufacturingData::GetManufacturingData(uint8_t formatCode)
    : SenseControllerCommand<ManufacturingDataTrait>(
          nullptr, ManufacturingDataTrait::DEFAULT_LENGTH, BMIC_DIRECTION_IN, 1, 0, formatCode) {}

GetManufacturingData::~GetManufacturingData() {}

bool GetManufacturingData::send(BMICDevice &device) {
    return SenseControllerCommand<ManufacturingDataTrait>::send(device);
}
