#ifndef VARDEX_COMMANDMOD_MIREL_H
#define VARDEX_COMMANDMOD_MIREL_H

#include "device.h"
#include "sharedptr.h"
#include "vector.h"

#include <cstddef>
#include <cstdint>
#include <string>

// An instruction list: the self-describing request image handed to an array
// controller for a deferred drive firmware update. One little-endian buffer:
//
//   0    header (48 bytes, signature and the offsets, sizes and CRC-32s of
//        the parts; its own CRC over bytes 12..47 is computed last)
//   48   status (44 bytes, filled in later by the controller)
//   92   request (112 bytes: target drive, component, instruction table)
//   204  instruction records, 40 bytes each
//   ...  data area with the firmware image
//
// The controller sends the SCSI instructions to the drive and runs the
// controller instructions itself. A subclass supplies the drive texts and may
// append instructions after the base ones.
class Mirel {
public:
    enum : uint32_t {
        SIGNATURE = 0x436C4272u,
        HEADER_OFFSET = 0,
        HEADER_SIZE = 48,
        STATUS_OFFSET = 48,
        STATUS_SIZE = 44,
        REQUEST_OFFSET = 92,
        REQUEST_SIZE = 112,
        FIXED_SIZE = 204,
        INSTRUCTION_SIZE = 40,
        STATUS_REPLY_SIZE = 156 // status followed by the request, without header
    };

    // The largest offset or length a WRITE BUFFER command block can carry.
    enum : uint32_t { MAX_TRANSFER_FIELD = 0xFFFFFFu };

    // --- instructions ---------------------------------------------------------

    class InstructionInterface {
    public:
        explicit InstructionInterface(uint8_t tag);
        virtual ~InstructionInterface();

        // The 40-byte record, or null when the instruction carries no command.
        virtual const uint8_t *serialize() = 0;
        // 40, or 0 without a command.
        virtual uint32_t serializedSize() const = 0;
        // Every field but the tag back to 0.
        virtual void reset();

        uint8_t tag() const { return m_tag; }
        uint8_t timeout() const { return m_timeout; }
        uint16_t flags() const { return m_flags; }
        uint32_t dataOffset() const { return m_dataOffset; }
        uint32_t dataLength() const { return m_dataLength; }
        uint16_t repeatCount() const { return m_repeatCount; }
        uint16_t repeatDelay() const { return m_repeatDelay; }
        void setTimeout(uint8_t value) { m_timeout = value; }
        void setFlags(uint16_t value) { m_flags = value; }
        void setDataOffset(uint32_t value) { m_dataOffset = value; }
        void setDataLength(uint32_t value) { m_dataLength = value; }
        void setRepeatCount(uint16_t value) { m_repeatCount = value; }
        void setRepeatDelay(uint16_t value) { m_repeatDelay = value; }

    protected:
        // The base fields into a zeroed record.
        void serializeBase(uint8_t *record) const;

        uint8_t m_tag;
        uint8_t m_timeout;
        uint16_t m_flags;
        uint32_t m_dataOffset;
        uint32_t m_dataLength;
        uint16_t m_repeatCount;
        uint16_t m_repeatDelay;
    };

    // An instruction the controller runs itself: a command code and up to 15
    // parameter bytes. Tag 'C'.
    class CtrlInstruction : public InstructionInterface {
    public:
        enum : uint32_t { PARAMETER_SIZE = 15 };

        CtrlInstruction();
        // A copy takes every field but starts without a record.
        CtrlInstruction(const CtrlInstruction &other);
        ~CtrlInstruction() override;

        const uint8_t *serialize() override;
        uint32_t serializedSize() const override;
        void reset() override;
        // A new command drops the parameters of a different previous one.
        virtual void setCommand(uint8_t code);
        virtual void resetCommand();
        virtual void clearParameters();

        uint8_t command() const { return m_command; }
        uint8_t commandLength() const { return m_commandLength; }
        uint8_t parameterLength() const { return m_parameterLength; }
        const uint8_t *parameters() const { return m_parameters; }

    protected:
        // Appends parameter bytes; false (nothing appended) when they do not fit.
        bool appendParameters(const uint8_t *bytes, uint8_t count);

        uint8_t m_commandLength;
        uint8_t m_command;
        uint8_t m_parameters[PARAMETER_SIZE];
        uint8_t m_parameterLength;
        uint8_t *m_record;

    private:
        CtrlInstruction &operator=(const CtrlInstruction &) = delete;
    };

    // An instruction the controller sends to the drive as a CDB. Tag 'S'.
    class ScsiInstruction : public InstructionInterface {
    public:
        enum : uint32_t { CDB_SIZE = 16 };

        ScsiInstruction();
        // A copy takes every field but starts without a record.
        ScsiInstruction(const ScsiInstruction &other);
        ~ScsiInstruction() override;

        const uint8_t *serialize() override;
        uint32_t serializedSize() const override;
        void reset() override;
        virtual void resetCommand();
        // At most 16 bytes; a longer CDB is refused and nothing changes.
        bool setCdb(const uint8_t *bytes, uint8_t length);

        const uint8_t *cdb() const { return m_cdb; }
        uint8_t cdbLength() const { return m_cdbLength; }
        uint32_t parameterFlags() const { return m_parameterFlags; }
        void setParameterFlags(uint32_t value) { m_parameterFlags = value; }
        uint8_t key() const { return m_key; }
        uint8_t asc() const { return m_asc; }
        uint8_t ascq() const { return m_ascq; }

    protected:
        uint8_t m_cdb[CDB_SIZE];
        uint8_t m_cdbLength;
        uint8_t m_key;
        uint8_t m_asc;
        uint32_t m_parameterFlags;
        uint8_t m_ascq;
        uint8_t *m_record;

    private:
        ScsiInstruction &operator=(const ScsiInstruction &) = delete;
    };

    // Controller sleep; the value goes little-endian into the parameters.
    class CtrlSleepInstruction : public CtrlInstruction {
    public:
        explicit CtrlSleepInstruction(uint16_t value);
    };

    class CtrlBusDeviceResetInstruction : public CtrlInstruction {
    public:
        CtrlBusDeviceResetInstruction();
    };

    class RequestSenseInstruction : public ScsiInstruction {
    public:
        RequestSenseInstruction(uint8_t allocationLength, bool descriptorFormat);
    };

    class TestUnitReadyInstruction : public ScsiInstruction {
    public:
        TestUnitReadyInstruction();
    };

    class StartStopUnitInstruction : public ScsiInstruction {
    public:
        StartStopUnitInstruction();
    };

    // WRITE BUFFER (10). The chunk is cut to what remains; then the caller's
    // remaining count shrinks by the chunk and its offset grows by it.
    class WriteBufferInstruction : public ScsiInstruction {
    public:
        WriteBufferInstruction(uint8_t mode, uint32_t &chunk, uint32_t &offset,
                               uint32_t &remaining);
    };

    // --- the list -------------------------------------------------------------

    Mirel();
    virtual ~Mirel();

    // Rebuilds the whole buffer for the device and image. False, with the
    // list left empty, when the image cannot be carried: a transfer size of 0
    // for a mode that sends the image in chunks (no chunk would ever advance),
    // or an offset or length beyond the 24 bits of a WRITE BUFFER block.
    virtual bool build(Common::shared_ptr<Core::Device> device, const uint8_t *image,
                       uint32_t imageSize, uint8_t mode, bool option, uint32_t transferSize);

    const uint8_t *getBuffer() const { return m_buffer; }
    uint32_t getBufferSize() const { return m_bufferSize; }
    uint32_t getInstructionCount() const { return uint32_t(m_instructions.size()); }
    // The description of this list's own buffer.
    std::string toString() const;

    // Text description of a request buffer (it starts with the signature) or
    // of a 156-byte status reply. Never reads outside size bytes.
    static std::string describe(const uint8_t *data, uint32_t size);
    // The bytes as rows of 16, highest offset first in the hex columns, then
    // the row offset and the characters in memory order.
    static std::string hexTable(const uint8_t *data, uint32_t size);

protected:
    virtual void initHeader();
    virtual void initStatus();
    virtual void initRequest(bool option);
    // The base appends REQUEST SENSE, the WRITE BUFFER chunks and, for the
    // deferred modes, the activation; a subclass calls it first and may then
    // append more. False when the image cannot be carried (see build).
    virtual bool addInstructions(const uint8_t *image, uint32_t imageSize, uint8_t mode,
                                 bool option, uint32_t transferSize);
    // Drive texts; empty here.
    virtual std::string getDeviceId();
    virtual std::string getDeviceFirmwareRevision();
    virtual std::string getDeviceSerialNumber();
    virtual std::string getMinimumEngineVersion();
    // The device firmware revision here.
    virtual std::string getComponentVersion();
    // "KORALAPI " and the library version.
    virtual std::string getComponentName();

    // Appends and takes ownership.
    void addInstruction(InstructionInterface *instruction);
    // The text of the target device's attribute, "" without it.
    std::string getHeaderValue(const std::string &attributeName) const;
    // The target device of the build under way (null before the first).
    const Common::shared_ptr<Core::Device> &targetDevice() const { return m_device; }

    // Little-endian fields of the buffer; writes outside it are dropped,
    // reads outside it give 0.
    void putField32(uint32_t offset, uint32_t value);
    uint32_t field32(uint32_t offset) const;
    // width bytes of fill, then min(width, length) characters of text.
    static void padCopy(uint8_t *destination, const std::string &text, uint32_t width, uint8_t fill,
                        bool rightAlign);

private:
    Mirel(const Mirel &) = delete;
    Mirel &operator=(const Mirel &) = delete;

    void clear();
    void reset();
    void allocateBuffer(uint32_t size);
    bool growBuffer();
    void writeInstructions();
    void writeData(const uint8_t *image, uint32_t imageSize);
    void computeChecksums();
    void stampRequestTime();
    void setRequestFlags(bool option);
    uint32_t crcOf(uint32_t offset, uint32_t length) const;
    void putText(uint32_t offset, const std::string &text, uint32_t width, uint8_t fill);

    Common::shared_ptr<Core::Device> m_device;
    Common::vector<InstructionInterface *> m_instructions;
    uint8_t *m_buffer;
    uint32_t m_bufferSize;
    uint32_t m_dataCursor;
    uint32_t m_imageStart;
};

#endif
