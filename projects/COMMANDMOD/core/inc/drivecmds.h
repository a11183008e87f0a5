#ifndef VARDEX_COMMANDMOD_DRIVECMDS_H
#define VARDEX_COMMANDMOD_DRIVECMDS_H

#include "bmiccommand.h"
#include "byteorder.h"
#include "controllercommand.h"
#include "copyptr.h"
#include "requestrecords.h"

#include <cstdint>

// Controller commands about one drive of an array controller.
//
// Logical drives: LogicalDriveCommand<Trait> and its sense, set and
// no-transfer kinds carry the drive's 16-bit number in the request's drive
// index (command block bytes 1 and 9) with parameter 0. Their data-in sends
// share the controller's per-opcode reply length with the controller
// commands; for the replies that grow with the controller's capacity (the
// traits with a length field) the first send of an opcode on a controller
// with more than 32 logical or more than 128 physical drives reads the reply
// once to learn its real length, stores it and sends again.
//
// Physical drives: SensePhysicalDriveCommand<Trait, bool> and
// SetPhysicalDriveCommand<Trait, bool> are controller commands whose
// parameter carries the drive index's low byte in bits 24-31 (command block
// byte 2) and whose drive index high byte carries its high byte (byte 9).
// GetExtendedDriveData and SenseMNPStatistics add selector bytes to the
// parameter.

// The raw block buffers of the logical-drive read and write commands.
struct _READ_WRITE_BUFFER_512 {
    unsigned char bytes[512];
};
struct _READ_WRITE_BUFFER_4K {
    unsigned char bytes[4096];
};
static_assert(sizeof(_READ_WRITE_BUFFER_512) == 512, "one 512-byte block");
static_assert(sizeof(_READ_WRITE_BUFFER_4K) == 4096, "one 4096-byte block");

enum : uint16_t {
    // Controllers up to these counts are answered with the default reply
    // lengths; larger ones are asked for the real length once.
    SMALL_CONTROLLER_MAX_LOGICAL_DRIVES = 32,
    SMALL_CONTROLLER_MAX_PHYSICAL_DRIVES = 128,
};

// True when the controller supports more drives than the default reply
// lengths of the logical-drive structures describe.
bool isLargeController(BMICDevice &device);

// The reply length of a logical-drive data-in send, settled per controller
// and opcode: the stored length; when none is stored, the default, stored at
// once and, for a trait with a length field on a large controller, replaced
// by what one probe send of the command (its request attached to buffer)
// reports in that field. The result is cut to what the command block can
// carry.
uint32_t settleLogicalDriveReplyLength(BMICDevice &device, BmicCommand &command, uint8_t opcode,
                                       uint32_t defaultLength, uint32_t lengthField,
                                       unsigned char *buffer, uint32_t bufferSize);

// --- logical drives ----------------------------------------------------------

template <class Trait> class LogicalDriveCommand : public BmicCommand {
public:
    typedef Trait TraitType;

    ~LogicalDriveCommand() override = 0;

    uint16_t logicalDrive() const { return m_logicalDrive; }
    uint32_t cdbTransferLength() const { return m_cdbTransferLength; }
    unsigned char *buffer() const { return m_buffer.get(); }
    uint32_t bufferSize() const { return uint32_t(m_buffer.size()); }
    uint32_t direction() const { return m_direction; }

    // The request as one send fills it with the buffer as it stands, before
    // any reply length is settled; no device is needed.
    Interface::SysMod::Command::BMICRequest requestBlock() const {
        Interface::SysMod::Command::BMICRequest block = m_request;
        fillRequest(block);
        if (m_direction != BMIC_DIRECTION_NONE)
            attachBuffer(block);
        block.blockCount = m_cdbTransferLength;
        return block;
    }

protected:
    // The buffer is a private copy of size bytes of block (zeros when block
    // is null).
    LogicalDriveCommand(uint16_t logicalDrive, uint32_t cdbTransferLength, const void *block,
                        uint32_t size, uint32_t direction)
        : m_logicalDrive(logicalDrive), m_cdbTransferLength(cdbTransferLength),
          m_buffer(block, size, Common::CopyByteBlock()), m_direction(direction) {}

    // One attempt: fill the request, settle a data-in length, send.
    bool send(BMICDevice &device) override {
        fillRequest(m_request);
        if (m_direction != BMIC_DIRECTION_NONE) {
            if (m_direction == BMIC_DIRECTION_IN) {
                uint32_t length = settleLogicalDriveReplyLength(
                    device, *this, Trait::OPCODE, Trait::DEFAULT_LENGTH, Trait::LENGTH_FIELD,
                    m_buffer.get(), uint32_t(m_buffer.size()));
                // The probe's reply, if any, is dropped with the old buffer.
                if (m_buffer.size() < length)
                    m_buffer.replaceWithBytes(length);
            }
            attachBuffer(m_request);
        }
        m_request.blockCount = m_cdbTransferLength;
        return device.sendBMIC(*this);
    }

    void fillRequest(Interface::SysMod::Command::BMICRequest &block) const {
        block.opcode = Trait::OPCODE;
        block.blockNumber = 0;
        block.data = nullptr;
        block.dataLength = 0;
        block.driveIndex = m_logicalDrive;
        block.direction = m_direction;
    }

    void attachBuffer(Interface::SysMod::Command::BMICRequest &block) const {
        block.data = m_buffer.get();
        block.dataLength = uint32_t(m_buffer.size());
    }

    void convertBuffer(int direction) {
        const ByteOrderLayout *layout = Trait::layout();
        if (layout != nullptr && m_buffer.get() != nullptr)
            convertByteOrder(*layout, m_buffer.get(), size_t(m_buffer.size()), direction);
    }

    uint16_t m_logicalDrive;
    uint32_t m_cdbTransferLength;
    Common::copy_ptr<unsigned char> m_buffer;
    uint32_t m_direction;
};

template <class Trait> LogicalDriveCommand<Trait>::~LogicalDriveCommand() {}

// Reads a structure about the logical drive; the reply is converted to host
// order after the last send.
template <class Trait> class SenseLogicalDriveCommand : public LogicalDriveCommand<Trait> {
public:
    // A zero-filled buffer of the trait's default length.
    explicit SenseLogicalDriveCommand(uint16_t logicalDrive, uint32_t cdbTransferLength = 0)
        : LogicalDriveCommand<Trait>(logicalDrive, cdbTransferLength, nullptr,
                                     Trait::DEFAULT_LENGTH, BMIC_DIRECTION_IN) {}
    ~SenseLogicalDriveCommand() override {}

protected:
    void complete() override { this->convertBuffer(0); }
};

// Writes a structure about the logical drive: a private copy of the caller's
// size bytes, converted to the wire order before the first send and sent
// whole; no reply length is settled.
template <class Trait> class SetLogicalDriveCommand : public LogicalDriveCommand<Trait> {
public:
    SetLogicalDriveCommand(uint16_t logicalDrive, const void *block, uint32_t size,
                           uint32_t cdbTransferLength = 0)
        : LogicalDriveCommand<Trait>(logicalDrive, cdbTransferLength, block, size,
                                     BMIC_DIRECTION_OUT) {}
    ~SetLogicalDriveCommand() override {}

protected:
    void prepare() override { this->convertBuffer(2); }
};

// No data phase; the zero-filled buffer of the trait's default length is
// never sent.
template <class Trait> class NoTransferLogicalDriveCommand : public LogicalDriveCommand<Trait> {
public:
    explicit NoTransferLogicalDriveCommand(uint16_t logicalDrive)
        : LogicalDriveCommand<Trait>(logicalDrive, 0, nullptr, Trait::DEFAULT_LENGTH,
                                     BMIC_DIRECTION_NONE) {}
    ~NoTransferLogicalDriveCommand() override {}

protected:
    void prepare() override {}
};

// Logical-drive traits (their length fields are only consulted by senses).
struct SenseLogicalDriveStatusTrait
    : ControllerTrait<0x12, 3584, 1020, &ByteOrderLayouts::LOGICAL_DRIVE_STATUS> {};
struct SenseLogicalDriveConfigurationTrait
    : ControllerTrait<0x50, 1024, 256, &ByteOrderLayouts::LOGICAL_DRIVE_CONFIG> {};
struct SenseOriginalLogicalDriveConfigurationTrait
    : ControllerTrait<0x55, 1024, 256, &ByteOrderLayouts::LOGICAL_DRIVE_CONFIG> {};
struct SetLogicalDriveConfigurationTrait
    : ControllerTrait<0x51, 1024, 256, &ByteOrderLayouts::LOGICAL_DRIVE_CONFIG> {};
struct ChangeLogicalDriveConfigurationTrait
    : ControllerTrait<0x54, 1024, 256, &ByteOrderLayouts::LOGICAL_DRIVE_CONFIG> {};
struct BypassVolumeStateTrait : ControllerTrait<0x52, 512> {};
struct IdentifyLogicalDriveTrait
    : ControllerTrait<0x10, 512, NO_LENGTH_FIELD, &ByteOrderLayouts::IDENTIFY_LOGICAL_DRIVE> {};
struct MirrorDrivePairInfoTrait : ControllerTrait<0x5D, 1536, 516> {};
// Block 0 of the logical drive, one buffer's worth; sent with the
// transfer-count override 1.
template <class Buffer> struct ReadLogicalDriveTrait : ControllerTrait<0x20, sizeof(Buffer)> {
    typedef Buffer BufferType;
};
template <class Buffer> struct WriteLogicalDriveTrait : ControllerTrait<0x30, sizeof(Buffer)> {
    typedef Buffer BufferType;
};

// --- physical drives ---------------------------------------------------------

// The parameter and drive index high byte that address a physical drive.
inline uint32_t physicalDriveParameter(uint16_t driveIndex) { return uint32_t(driveIndex) << 24; }
inline uint8_t physicalDriveIndexHigh(uint16_t driveIndex) { return uint8_t(driveIndex >> 8); }

// Reads a structure about one physical drive with the controller-command
// send. The flag tells the identify command from the others; nothing depends
// on it.
template <class Trait, bool Identify>
class SensePhysicalDriveCommand : public SenseControllerCommand<Trait> {
public:
    // A zero-filled buffer of the trait's default length.
    explicit SensePhysicalDriveCommand(uint16_t driveIndex)
        : SenseControllerCommand<Trait>(nullptr, Trait::DEFAULT_LENGTH, BMIC_DIRECTION_IN,
                                        physicalDriveParameter(driveIndex), 0,
                                        physicalDriveIndexHigh(driveIndex)) {}
    ~SensePhysicalDriveCommand() override {}
};

// Writes a structure about one physical drive: a private copy of the
// caller's size bytes.
template <class Trait, bool Identify>
class SetPhysicalDriveCommand : public SetControllerCommand<Trait> {
public:
    SetPhysicalDriveCommand(uint16_t driveIndex, const void *block, uint32_t size)
        : SetControllerCommand<Trait>(block, size, BMIC_DIRECTION_OUT,
                                      physicalDriveParameter(driveIndex), 0,
                                      physicalDriveIndexHigh(driveIndex)) {}
    ~SetPhysicalDriveCommand() override {}
};

// Physical-drive traits.
struct IdentifyPhysicalDriveTrait
    : ControllerTrait<0x15, 3072, NO_LENGTH_FIELD, &ByteOrderLayouts::PHYSICAL_DRIVE_STATUS> {};
// Its structure has no multi-byte members to convert.
struct ExtendedDriveDataTrait : ControllerTrait<0x84, 26> {};
struct PassThroughSpecialInquiryTrait
    : ControllerTrait<0x92, 802, NO_LENGTH_FIELD, &ByteOrderLayouts::PASS_THROUGH_SPECIAL_INQUIRY> {
};
struct SenseMNPStatisticsTrait
    : ControllerTrait<0xA0, 512, NO_LENGTH_FIELD, &ByteOrderLayouts::SENSE_MNP_STATISTICS> {};
struct GetSerialSCSIPhysicalDriveErrorLogTrait
    : ControllerTrait<0xA6, 1536, NO_LENGTH_FIELD,
                      &ByteOrderLayouts::SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG> {};

enum : uint8_t {
    EXTENDED_DRIVE_DATA_SELECTOR = 1,
    MNP_STATISTICS_SINCE_FACTORY = 0,
    MNP_STATISTICS_SINCE_RESET = 1,
    MNP_STATISTICS_SECOND_SELECTOR = 2,
};

// The extended data of one physical drive; the data selector (1) goes into
// bits 0-7 of the parameter (command block byte 5).
class GetExtendedDriveData : public SensePhysicalDriveCommand<ExtendedDriveDataTrait, false> {
public:
    explicit GetExtendedDriveData(uint16_t driveIndex);
    ~GetExtendedDriveData() override;

    uint8_t dataSelector() const { return m_dataSelector; }

protected:
    bool send(BMICDevice &device) override;

private:
    void mergeSelector();

    uint8_t m_dataSelector;
};

// The statistics of one physical drive: the statistics selector (0 since
// the factory, 1 since the last reset) in bits 16-23 of the parameter
// (command block byte 3), the second selector in bits 8-15 (byte 4).
class SenseMNPStatistics : public SensePhysicalDriveCommand<SenseMNPStatisticsTrait, false> {
public:
    SenseMNPStatistics(uint16_t driveIndex, uint8_t statisticsSelector, uint8_t secondSelector);
    ~SenseMNPStatistics() override;

    uint8_t statisticsSelector() const { return m_statisticsSelector; }
    uint8_t secondSelector() const { return m_secondSelector; }

protected:
    bool send(BMICDevice &device) override;

private:
    void mergeSelectors();

    uint8_t m_statisticsSelector;
    uint8_t m_secondSelector;
};

#endif
