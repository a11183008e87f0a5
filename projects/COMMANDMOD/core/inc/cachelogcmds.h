#ifndef VARDEX_COMMANDMOD_CACHELOGCMDS_H
#define VARDEX_COMMANDMOD_CACHELOGCMDS_H

#include "boundedreader.h"
#include "controllercommand.h"
#include "lcngordr.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// Cache configuration and SSD-cache (LU cache) commands, performance
// samples, debug logs, manufacturing data and the local NVRAM image.

// Converts a "CACHE_CONFIG_STATUS" buffer in place: direction 0 from the
// controller's order to the host's, any other value the other way.
void convertCacheConfigStatus(unsigned char *buffer, size_t length, int direction);

// --- traits ----------------------------------------------------------------

// LU cache senses and writes: the sub-code in the upper 16 bits of the
// parameter, the logical unit number in the lower, drive index low byte 1.
struct SenseSSDCacheLUNTrait : ControllerTrait<0xC1, 512> {};
struct SetSSDCacheLUNTrait : ControllerTrait<0xC0, 512> {};
// The controller's cache configuration; the sense learns the full length from
// dwTotalStructureLength, the write never consults it.
struct SenseControllerCacheConfigStatusTrait
    : ControllerTrait<0xC1, 512, 16, &ByteOrderLayouts::CACHE_CONFIG_STATUS> {};
struct SetControllerCacheConfigStatusTrait
    : ControllerTrait<0xC0, 512, 16, &ByteOrderLayouts::CACHE_CONFIG_STATUS> {};
// A performance-monitoring sample; the full length is at byte 72.
struct SamplePMSDataTrait : ControllerTrait<0xA8, 5464, 72> {};
struct DebugLogParametersTrait : ControllerTrait<0x77, 512> {};
struct ManufacturingDataTrait : ControllerTrait<0x82, 256> {};
// The local NVRAM image, one size per controller generation.
struct FarnoskLocalNVRAMTrait : ControllerTrait<0x43, 1024> {};
struct GrellowLocalNVRAMTrait : ControllerTrait<0x43, 8192> {};
struct JoskarLocalNVRAMTrait : ControllerTrait<0x43, 4096> {};

// The controller models that keep the FARNOSK local NVRAM layout, known by
// their board id: dwBoardID of IDENTIFY_CONTROLLER with its two 16-bit
// halves swapped. The maker's ten boards are built in; every other
// controller takes its layout by its firmware family. Another list is set
// (test code) before any controller is read; it is only read afterwards.
uint32_t swapBoardIdHalves(uint32_t boardId);
// Whether boardId, as IDENTIFY_CONTROLLER holds it, is one of the list's.
bool isFarnoskLocalNvramBoard(uint32_t boardId);
// Replaces the list; each entry a swapped board id.
void setFarnoskLocalNvramBoardIds(const std::vector<uint32_t> &swappedBoardIds);
// The list in force, and the built-in one.
const std::vector<uint32_t> &farnoskLocalNvramBoardIds();
const std::vector<uint32_t> &builtInFarnoskLocalNvramBoardIds();

enum : uint32_t {
    LU_CACHE_SUBCODE_SETTINGS = 0,
    LU_CACHE_SUBCODE_STATISTICS = 1,
    LU_CACHE_SUBCODE_RAM_INFO = 3,
    // The two forms of removing an SSD-cache association.
    SSD_CACHE_DESTROY_SUBCODE_2 = 2,
    SSD_CACHE_DESTROY_SUBCODE_3 = 3,
};

// The parameter of an LU cache command.
inline uint32_t luCacheParameter(uint32_t subCode, uint16_t logicalUnit) {
    return ((subCode & 0xFFFFu) << 16) | logicalUnit;
}

// --- LU cache senses -------------------------------------------------------

// Sends its sub-code and logical unit number with drive index low byte 1; the
// reply (512 bytes, or what the opcode's stored length asks) is used as it
// comes.
class SenseControllerCacheConfigStatusBase : public SenseControllerCommand<SenseSSDCacheLUNTrait> {
public:
    SenseControllerCacheConfigStatusBase(uint16_t logicalUnit, uint32_t subCode);
    ~SenseControllerCacheConfigStatusBase() override;

    uint16_t logicalUnit() const { return m_logicalUnit; }
    uint32_t subCode() const { return m_subCode; }

protected:
    bool send(BMICDevice &device) override;
    void fillRequest(Interface::SysMod::Command::BMICRequest &block) const override;

private:
    uint16_t m_logicalUnit;
    uint32_t m_subCode;
};

// "LU_CACHE_SENSE" of a cache volume.
class SenseControllerCacheConfigSettings : public SenseControllerCacheConfigStatusBase {
public:
    explicit SenseControllerCacheConfigSettings(uint16_t logicalUnit)
        : SenseControllerCacheConfigStatusBase(logicalUnit, LU_CACHE_SUBCODE_SETTINGS) {}
    ~SenseControllerCacheConfigSettings() override;
};

// "LU_CACHE_STATS" of a cache volume.
class SenseControllerCacheConfigStatistics : public SenseControllerCacheConfigStatusBase {
public:
    explicit SenseControllerCacheConfigStatistics(uint16_t logicalUnit)
        : SenseControllerCacheConfigStatusBase(logicalUnit, LU_CACHE_SUBCODE_STATISTICS) {}
    ~SenseControllerCacheConfigStatistics() override;
};

// "LU_CACHE_RAM_INFO", controller-wide (unit 0).
class SenseControllerCacheRamInfo : public SenseControllerCacheConfigStatusBase {
public:
    SenseControllerCacheRamInfo()
        : SenseControllerCacheConfigStatusBase(0, LU_CACHE_SUBCODE_RAM_INFO) {}
    ~SenseControllerCacheRamInfo() override;
};

// --- SSD-cache writes ------------------------------------------------------

// Writes 512 zero bytes with its sub-code and logical unit number, drive
// index low byte 1.
class SetSSDCacheConfigBase : public SetControllerCommand<SetSSDCacheLUNTrait> {
public:
    SetSSDCacheConfigBase(uint32_t subCode, uint16_t logicalUnit);
    ~SetSSDCacheConfigBase() override;

    uint32_t subCode() const { return m_subCode; }
    uint16_t logicalUnit() const { return m_logicalUnit; }

protected:
    bool send(BMICDevice &device) override;
    void fillRequest(Interface::SysMod::Command::BMICRequest &block) const override;

private:
    uint32_t m_subCode;
    uint16_t m_logicalUnit;
};

// Removes the SSD-cache association of a cache volume (sub-code 2 or 3).
class SetSSDCacheDestroy : public SetSSDCacheConfigBase {
public:
    SetSSDCacheDestroy(uint32_t subCode, uint16_t logicalUnit)
        : SetSSDCacheConfigBase(subCode, logicalUnit) {}
    ~SetSSDCacheDestroy() override;
};

// --- performance samples ---------------------------------------------------

enum : uint32_t {
    PMS_FLAG_RESET_COUNTERS = 0x100,
    PMS_FLAG_RAW_SAMPLES = 0x200,
    // The reply's own record offsets are used (structure version 105 on).
    PMS_FLAG_RECORD_OFFSETS = 0x400,
    // Forwarded as the performance-data read sets it; its meaning is the
    // controller's.
    PMS_FLAG_BIT_11 = 0x800,
};

// One performance-monitoring sample ("PMS_RECORD"). send takes the
// controller's maximum drive counts; complete converts the reply to host
// order and sets the record layout from its structure version.
//
// The layout is kept inside the buffer whatever the controller reports: the
// record offsets are at most the buffer's size, and only records that lie
// wholly inside the buffer are counted, converted and handed out.
class SamplePMSData : public SenseControllerCommand<SamplePMSDataTrait> {
public:
    explicit SamplePMSData(uint32_t sampleFlags);
    ~SamplePMSData() override;

    uint32_t sampleFlags() const { return m_sampleFlags; }
    uint32_t maxLogicalDrives() const { return m_maxLogicalDrives; }
    uint32_t maxPhysicalDrives() const { return m_maxPhysicalDrives; }
    uint32_t volumeDataOffset() const { return m_volumeDataOffset; }
    uint32_t physicalDataOffset() const { return m_physicalDataOffset; }
    uint32_t volumeRecordStride() const { return m_volumeRecordStride; }
    uint32_t physicalRecordStride() const { return m_physicalRecordStride; }
    uint32_t volumeValidBytes() const { return m_volumeValidBytes; }
    uint32_t physicalValidBytes() const { return m_physicalValidBytes; }

    // The records of the sample that lie wholly inside the buffer (at most
    // one per possible drive).
    uint32_t volumeRecordCount() const { return m_volumeRecordCount; }
    uint32_t physicalRecordCount() const { return m_physicalRecordCount; }
    // The valid bytes of one record; false (and an empty view) past the count.
    bool volumeRecord(uint32_t index, Common::BoundedReader &record) const;
    bool physicalRecord(uint32_t index, Common::BoundedReader &record) const;

protected:
    bool send(BMICDevice &device) override;
    void complete() override;

private:
    bool record(uint32_t index, uint32_t count, uint32_t offset, uint32_t stride,
                uint32_t validBytes, Common::BoundedReader &out) const;

    uint32_t m_sampleFlags;
    uint32_t m_maxLogicalDrives;
    uint32_t m_maxPhysicalDrives;
    uint32_t m_volumeDataOffset;
    uint32_t m_physicalDataOffset;
    uint32_t m_volumeRecordStride;
    uint32_t m_physicalRecordStride;
    uint32_t m_volumeValidBytes;
    uint32_t m_physicalValidBytes;
    uint32_t m_volumeRecordCount;
    uint32_t m_physicalRecordCount;
};

// --- debug logs ------------------------------------------------------------

enum : uint32_t {
    DEBUG_LOG_TYPE_LAST_CRASH_DUMP = 1,
    DEBUG_LOG_TYPE_PAL_SHIM_LOG = 2,
    DEBUG_LOG_TYPE_VIRTUALIZATION_STATS = 3,
    DEBUG_LOG_TYPE_DEBUG_TOKEN = 4,
    DEBUG_LOG_REPORT_SIZE = 0,
    DEBUG_LOG_READ_BYTES = 1,
    DEBUG_LOG_SIZE_QUERY_LENGTH = 4,
    DEBUG_LOG_PIECE_LENGTH = 16384,
    // The log is read in pieces, so it may be far longer than one reply; a
    // reported size beyond this bound (no controller log comes near it) is
    // cut to it rather than allocated.
    MAX_DEBUG_LOG_LENGTH = 64u * 1024u * 1024u,
};

// Reads into the caller's buffer: the log's size (sub-function 0, 4 bytes)
// or log bytes from an offset (sub-function 1). The caller's buffer must hold
// the length given; the command's own buffer is not used.
class SenseDebugLogInfo : public SenseControllerCommand<DebugLogParametersTrait> {
public:
    SenseDebugLogInfo(uint32_t logType, uint32_t subFunction, uint32_t byteOffset,
                      unsigned char *callerBuffer, uint32_t callerLength);
    ~SenseDebugLogInfo() override;

    uint32_t logType() const { return m_logType; }
    uint32_t subFunction() const { return m_subFunction; }
    uint32_t byteOffset() const { return m_byteOffset; }

    // The request as the send fills it; no device is needed.
    Interface::SysMod::Command::BMICRequest requestBlock() const;

protected:
    bool send(BMICDevice &device) override;

private:
    void fill(Interface::SysMod::Command::BMICRequest &block) const;

    uint32_t m_logType;
    uint32_t m_subFunction;
    uint32_t m_byteOffset;
    unsigned char *m_callerBuffer;
    uint32_t m_callerLength;
};

// One piece of a debug-log read.
struct DebugLogPiece {
    uint32_t offset;
    uint32_t length;
};

// The pieces a log of size bytes is read in: at most 16384 bytes each, at
// offsets 0, 16384, 32768 and so on.
std::vector<DebugLogPiece> debugLogPieces(uint32_t size);

// What a debug-log read brought back.
struct DebugLogRead {
    bool sizeKnown = false;         // the size query succeeded
    uint32_t reportedSize = 0;      // the size the controller reported
    std::vector<unsigned char> log; // the log, sized min(reported size, MAX_DEBUG_LOG_LENGTH)
    uint32_t bytesRead = 0;         // bytes of the pieces read before the first failure

    bool complete() const { return sizeKnown && bytesRead == log.size(); }
    bool truncated() const { return log.size() < reportedSize; }
};

// Runs one command and gives its verdict; by default BmicCommand::execute on
// the device (a caller may publish the command's status on the way).
typedef std::function<bool(BmicCommand &)> BmicCommandRunner;

// The size query, then, when the size is not 0, the reads in pieces,
// stopping at the first piece that fails.
DebugLogRead readDebugLog(BMICDevice &device, uint32_t logType,
                          const BmicCommandRunner &run = BmicCommandRunner());

// --- manufacturing data ----------------------------------------------------

enum : uint8_t {
    MANUFACTURING_DATA_FORMAT_DEFAULT = 0,
    MANUFACTURING_DATA_FORMAT_OEM1 = 1,
    MANUFACTURING_DATA_FORMAT_UNKNOWN = 0xFF,
};

// "MANUFACTURING_DATA" in the layout the format code names (drive index
// high byte), parameter 1.
class GetManufacturingData : public SenseControllerCommand<ManufacturingDataTrait> {
public:
    explicit GetManufacturingData(uint8_t formatCode);
    ~GetManufacturingData() override;

protected:
    bool send(BMICDevice &device) override;
};

#endif
