#include "mirel.h"

#include "boundedreader.h"
#include "checked.h"
#include "koralversion.h"
#include "lcngordr.h"
#include "timeseam.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <zlib.h>

using Common::BoundedReader;

namespace {

// Header fields (offsets from the buffer start).
enum : uint32_t {
    H_SIGNATURE = 0,
    H_HEADER_SIZE = 4,
    H_CRC = 8,
    H_STATUS_OFFSET = 12,
    H_STATUS_SIZE = 16,
    H_STATUS_CRC = 20,
    H_REQUEST_OFFSET = 24,
    H_REQUEST_SIZE = 28,
    H_REQUEST_CRC = 32,
    H_DATA_OFFSET = 36,
    H_DATA_SIZE = 40,
    H_DATA_CRC = 44,
    H_CRC_COVERED_FROM = 12
};

// Status fields (offsets from the status block).
enum : uint32_t {
    S_FIXED_SIZE = 0,
    S_STATUS = 8,
    S_REQUEST_DATE = 12,
    S_REQUEST_TIME = 16,
    S_OLD_ROM_VERSION = 28
};

// Request fields (offsets from the request block).
enum : uint32_t {
    R_FIXED_SIZE = 0,
    R_FLAGS = 4,
    R_COMPONENT_NAME = 8,
    R_COMPONENT_VERSION = 40,
    R_COMPONENT_ROM_VERSION = 44,
    R_MINIMUM_ENGINE_VERSION = 48,
    R_DEVICE_VENDOR_ID = 52,
    R_DEVICE_PRODUCT_ID = 60,
    R_DEVICE_FW_REVISION = 76,
    R_DEVICE_SERIAL_NUMBER = 80,
    R_INSTRUCTION_OFF = 100,
    R_INSTRUCTION_COUNT = 104,
    R_INSTRUCTION_SIZE = 108
};

// Request flags.
enum : uint32_t { FLAG_NEWER_REVISION = 0x02, FLAG_SAME_REVISION = 0x04, FLAG_OPTION = 0x10 };

// Instruction record fields.
enum : uint32_t {
    I_TAG = 0,
    I_TIMEOUT = 1,
    I_FLAGS = 2,
    I_PARAMETER_FLAGS = 4,
    I_DATA_OFFSET = 8,
    I_DATA_LENGTH = 12,
    I_REPEAT_COUNT = 16,
    I_REPEAT_DELAY = 18,
    I_KEY = 20,
    I_ASC = 21,
    I_ASCQ = 22,
    I_COMMAND_LENGTH = 23,
    I_COMMAND = 24,
    I_PARAMETERS = 25
};

const uint8_t TAG_CTRL = 'C';
const uint8_t TAG_SCSI = 'S';
const uint8_t SCSI_TIMEOUT = 60;
const uint16_t FLAG_SCSI_INSTRUCTION = 0x0001;
const uint32_t PARAMETER_FLAG_WRITE = 0x04;
const uint32_t PARAMETER_FLAGS_OPTION = 0x60;

const uint8_t CTRL_SLEEP = 1;
const uint8_t CTRL_BUS_DEVICE_RESET = 2;

const uint8_t MODE_DOWNLOAD_AND_SAVE = 5;
const uint8_t MODE_ECHO_BUFFER = 10;
const uint8_t MODE_DEFERRED_FIRST = 13;
const uint8_t MODE_DEFERRED_SECOND = 14;
const uint8_t MODE_ACTIVATE_DEFERRED = 15;

// Decimal text to a number as the firmware texts are compared: strtod
// narrowed to a float, 0 when the text does not start with a number.
float stringToFloat(const std::string &text) {
    return static_cast<float>(std::strtod(text.c_str(), nullptr));
}

// Greater byte by byte as unsigned characters; a prefix is the smaller.
bool textGreater(const std::string &a, const std::string &b) {
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    const int order = std::memcmp(a.data(), b.data(), common);
    if (order != 0)
        return order > 0;
    return a.size() > b.size();
}

std::string unsignedText(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof(text), "%llu", static_cast<unsigned long long>(value));
    return text;
}

std::string signedText(int value) {
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    return text;
}

// The hex table of the count bytes at offset, cut to what the view holds.
std::string tableOf(const BoundedReader &view, size_t offset, size_t count) {
    if (offset >= view.size())
        return std::string();
    const size_t available = view.size() - offset;
    return Mirel::hexTable(view.data() + offset, uint32_t(count < available ? count : available));
}

} // namespace

// --- instructions -----------------------------------------------------------------

Mirel::InstructionInterface::InstructionInterface(uint8_t tag)
    : m_tag(tag), m_timeout(0), m_flags(0), m_dataOffset(0), m_dataLength(0), m_repeatCount(0),
      m_repeatDelay(0) {}

Mirel::InstructionInterface::~InstructionInterface() {}

void Mirel::InstructionInterface::reset() {
    m_timeout = 0;
    m_flags = 0;
    m_dataOffset = 0;
    m_dataLength = 0;
    m_repeatCount = 0;
    m_repeatDelay = 0;
}

void Mirel::InstructionInterface::serializeBase(uint8_t *record) const {
    record[I_TAG] = m_tag;
    record[I_TIMEOUT] = m_timeout;
    writeLittleEndian16(record + I_FLAGS, m_flags);
    writeLittleEndian32(record + I_DATA_OFFSET, m_dataOffset);
    writeLittleEndian32(record + I_DATA_LENGTH, m_dataLength);
    writeLittleEndian16(record + I_REPEAT_COUNT, m_repeatCount);
    writeLittleEndian16(record + I_REPEAT_DELAY, m_repeatDelay);
}

Mirel::CtrlInstruction::CtrlInstruction()
    : InstructionInterface(TAG_CTRL), m_commandLength(0), m_command(0), m_parameterLength(0),
      m_record(nullptr) {
    std::memset(m_parameters, 0, sizeof(m_parameters));
}

Mirel::CtrlInstruction::CtrlInstruction(const CtrlInstruction &other)
    : InstructionInterface(other), m_commandLength(other.m_commandLength),
      m_command(other.m_command), m_parameterLength(other.m_parameterLength), m_record(nullptr) {
    std::memcpy(m_parameters, other.m_parameters, sizeof(m_parameters));
}

Mirel::CtrlInstruction::~CtrlInstruction() { delete[] m_record; }

const uint8_t *Mirel::CtrlInstruction::serialize() {
    if (m_command == 0)
        return nullptr;
    if (m_record == nullptr)
        m_record = new uint8_t[INSTRUCTION_SIZE];
    std::memset(m_record, 0, INSTRUCTION_SIZE);
    serializeBase(m_record);
    m_record[I_COMMAND_LENGTH] = m_commandLength;
    m_record[I_COMMAND] = m_command;
    std::memcpy(m_record + I_PARAMETERS, m_parameters, PARAMETER_SIZE);
    return m_record;
}

uint32_t Mirel::CtrlInstruction::serializedSize() const {
    return m_command != 0 ? uint32_t(INSTRUCTION_SIZE) : 0;
}

void Mirel::CtrlInstruction::reset() {
    InstructionInterface::reset();
    resetCommand();
    if (m_record != nullptr)
        std::memset(m_record, 0, INSTRUCTION_SIZE);
}

void Mirel::CtrlInstruction::setCommand(uint8_t code) {
    if (m_command == 0) {
        ++m_commandLength;
        m_command = code;
    } else if (m_command != code) {
        clearParameters();
        m_command = code;
    }
}

void Mirel::CtrlInstruction::resetCommand() {
    m_command = 0;
    m_commandLength = 0;
    m_parameterLength = 0;
    std::memset(m_parameters, 0, sizeof(m_parameters));
}

void Mirel::CtrlInstruction::clearParameters() {
    if (m_parameterLength == 0)
        return;
    std::memset(m_parameters, 0, sizeof(m_parameters));
    m_commandLength = uint8_t(m_commandLength - m_parameterLength);
    m_parameterLength = 0;
}

bool Mirel::CtrlInstruction::appendParameters(const uint8_t *bytes, uint8_t count) {
    if (count > PARAMETER_SIZE - m_parameterLength)
        return false;
    std::memcpy(m_parameters + m_parameterLength, bytes, count);
    m_parameterLength = uint8_t(m_parameterLength + count);
    m_commandLength = uint8_t(m_commandLength + count);
    return true;
}

Mirel::ScsiInstruction::ScsiInstruction()
    : InstructionInterface(TAG_SCSI), m_cdbLength(0), m_key(0), m_asc(0), m_parameterFlags(0),
      m_ascq(0), m_record(nullptr) {
    std::memset(m_cdb, 0, sizeof(m_cdb));
}

Mirel::ScsiInstruction::ScsiInstruction(const ScsiInstruction &other)
    : InstructionInterface(other), m_cdbLength(other.m_cdbLength), m_key(other.m_key),
      m_asc(other.m_asc), m_parameterFlags(other.m_parameterFlags), m_ascq(other.m_ascq),
      m_record(nullptr) {
    std::memcpy(m_cdb, other.m_cdb, sizeof(m_cdb));
}

Mirel::ScsiInstruction::~ScsiInstruction() { delete[] m_record; }

const uint8_t *Mirel::ScsiInstruction::serialize() {
    if (m_cdbLength == 0)
        return nullptr;
    if (m_record == nullptr)
        m_record = new uint8_t[INSTRUCTION_SIZE];
    std::memset(m_record, 0, INSTRUCTION_SIZE);
    serializeBase(m_record);
    writeLittleEndian32(m_record + I_PARAMETER_FLAGS, m_parameterFlags);
    m_record[I_KEY] = m_key;
    m_record[I_ASC] = m_asc;
    m_record[I_ASCQ] = m_ascq;
    m_record[I_COMMAND_LENGTH] = m_cdbLength;
    std::memcpy(m_record + I_COMMAND, m_cdb, m_cdbLength);
    return m_record;
}

uint32_t Mirel::ScsiInstruction::serializedSize() const {
    return m_cdbLength != 0 ? uint32_t(INSTRUCTION_SIZE) : 0;
}

void Mirel::ScsiInstruction::reset() {
    InstructionInterface::reset();
    resetCommand();
    if (m_record != nullptr)
        std::memset(m_record, 0, INSTRUCTION_SIZE);
}

void Mirel::ScsiInstruction::resetCommand() {
    std::memset(m_cdb, 0, sizeof(m_cdb));
    m_cdbLength = 0;
    m_key = 0;
    m_asc = 0;
    m_ascq = 0;
    m_parameterFlags = 0;
}

bool Mirel::ScsiInstruction::setCdb(const uint8_t *bytes, uint8_t length) {
    if (length > CDB_SIZE || (bytes == nullptr && length > 0))
        return false;
    m_cdbLength = length;
    std::memset(m_cdb, 0, sizeof(m_cdb));
    if (length > 0)
        std::memcpy(m_cdb, bytes, length);
    return true;
}

Mirel::CtrlSleepInstruction::CtrlSleepInstruction(uint16_t value) {
    setCommand(CTRL_SLEEP);
    uint8_t bytes[2];
    writeLittleEndian16(bytes, value);
    appendParameters(bytes, sizeof(bytes));
}

Mirel::CtrlBusDeviceResetInstruction::CtrlBusDeviceResetInstruction() {
    setCommand(CTRL_BUS_DEVICE_RESET);
}

Mirel::RequestSenseInstruction::RequestSenseInstruction(uint8_t allocationLength,
                                                        bool descriptorFormat) {
    const uint8_t cdb[6] = {0x03, uint8_t(descriptorFormat ? 0x01 : 0x00), 0, 0, allocationLength,
                            0};
    setCdb(cdb, sizeof(cdb));
    m_timeout = SCSI_TIMEOUT;
    m_flags = FLAG_SCSI_INSTRUCTION;
    m_dataOffset = 0;
    m_dataLength = allocationLength;
}

Mirel::TestUnitReadyInstruction::TestUnitReadyInstruction() {
    const uint8_t cdb[6] = {0, 0, 0, 0, 0, 0};
    setCdb(cdb, sizeof(cdb));
    m_timeout = SCSI_TIMEOUT;
    m_flags = FLAG_SCSI_INSTRUCTION;
    m_repeatCount = 120;
    m_repeatDelay = 500;
}

Mirel::StartStopUnitInstruction::StartStopUnitInstruction() {
    const uint8_t cdb[6] = {0x1B, 0, 0, 0, 0x01, 0};
    setCdb(cdb, sizeof(cdb));
    m_timeout = SCSI_TIMEOUT;
    m_flags = FLAG_SCSI_INSTRUCTION;
    m_repeatCount = 120;
    m_repeatDelay = 500;
}

Mirel::WriteBufferInstruction::WriteBufferInstruction(uint8_t mode, uint32_t &chunk,
                                                      uint32_t &offset, uint32_t &remaining) {
    if (chunk > remaining)
        chunk = remaining;
    uint8_t cdb[10] = {0x3B, mode, 0, 0, 0, 0, 0, 0, 0, 0};
    writeBigEndian24(cdb + 3, offset);
    writeBigEndian24(cdb + 6, chunk);
    setCdb(cdb, sizeof(cdb));
    m_timeout = SCSI_TIMEOUT;
    m_flags = 0;
    m_parameterFlags = PARAMETER_FLAG_WRITE;
    remaining -= chunk;
    offset += chunk;
}

// --- the list ---------------------------------------------------------------------

Mirel::Mirel()
    : m_device(), m_instructions(), m_buffer(nullptr), m_bufferSize(0), m_dataCursor(0),
      m_imageStart(0) {}

Mirel::~Mirel() { clear(); }

void Mirel::clear() {
    m_dataCursor = 0;
    m_imageStart = 0;
    delete[] m_buffer;
    m_buffer = nullptr;
    m_bufferSize = 0;
    const unsigned long count = m_instructions.size();
    for (unsigned long i = 0; i < count; ++i)
        delete m_instructions[i];
    m_instructions.clear();
}

void Mirel::reset() {
    clear();
    allocateBuffer(FIXED_SIZE);
}

void Mirel::allocateBuffer(uint32_t size) {
    delete[] m_buffer;
    m_buffer = new uint8_t[size > 0 ? size : 1]();
    m_bufferSize = size;
}

bool Mirel::build(Common::shared_ptr<Core::Device> device, const uint8_t *image, uint32_t imageSize,
                  uint8_t mode, bool option, uint32_t transferSize) {
    reset();
    m_device = device;
    // Without an image there is nothing to carry, whatever its size says.
    if (image == nullptr)
        imageSize = 0;
    initHeader();
    initStatus();
    initRequest(option);
    if (!addInstructions(image, imageSize, mode, option, transferSize) || !growBuffer()) {
        clear();
        return false;
    }
    writeInstructions();
    writeData(image, imageSize);
    computeChecksums();
    return true;
}

void Mirel::putField32(uint32_t offset, uint32_t value) {
    if (m_buffer != nullptr && offset <= m_bufferSize && m_bufferSize - offset >= 4)
        writeLittleEndian32(m_buffer + offset, value);
}

uint32_t Mirel::field32(uint32_t offset) const {
    uint32_t value = 0;
    BoundedReader(m_buffer, m_bufferSize).littleEndian32(offset, value);
    return value;
}

void Mirel::putText(uint32_t offset, const std::string &text, uint32_t width, uint8_t fill) {
    if (m_buffer != nullptr && offset <= m_bufferSize && m_bufferSize - offset >= width)
        padCopy(m_buffer + offset, text, width, fill, false);
}

void Mirel::padCopy(uint8_t *destination, const std::string &text, uint32_t width, uint8_t fill,
                    bool rightAlign) {
    if (width == 0 || destination == nullptr)
        return;
    std::memset(destination, fill, width);
    const size_t count = text.size() < width ? text.size() : width;
    std::memcpy(destination + (rightAlign ? width - count : 0), text.data(), count);
}

void Mirel::initHeader() {
    putField32(H_SIGNATURE, SIGNATURE);
    putField32(H_HEADER_SIZE, HEADER_SIZE);
    putField32(H_STATUS_OFFSET, STATUS_OFFSET);
    putField32(H_STATUS_SIZE, STATUS_SIZE);
    putField32(H_REQUEST_OFFSET, REQUEST_OFFSET);
    putField32(H_REQUEST_SIZE, REQUEST_SIZE);
}

void Mirel::initStatus() {
    putField32(STATUS_OFFSET + S_FIXED_SIZE, STATUS_SIZE);
    stampRequestTime();
    putField32(STATUS_OFFSET + S_STATUS, 1);
    // At most four characters, no fill: the rest of the field stays zero.
    const std::string revision = getDeviceFirmwareRevision();
    const size_t count = revision.size() < 4 ? revision.size() : 4;
    if (m_buffer != nullptr && m_bufferSize >= STATUS_OFFSET + S_OLD_ROM_VERSION + 4)
        std::memcpy(m_buffer + STATUS_OFFSET + S_OLD_ROM_VERSION, revision.data(), count);
}

void Mirel::stampRequestTime() {
    struct tm parts;
    std::memset(&parts, 0, sizeof(parts));
    const time_t now = Common::now();
    if (now == static_cast<time_t>(-1) || !Common::localTime(now, parts))
        std::memset(&parts, 0, sizeof(parts));
    const uint32_t date = uint32_t(parts.tm_year + 1900) << 16 | uint32_t(parts.tm_mon + 1) << 8 |
                          uint32_t(parts.tm_mday);
    const uint32_t time =
        uint32_t(parts.tm_hour) << 16 | uint32_t(parts.tm_min) << 8 | uint32_t(parts.tm_sec);
    putField32(STATUS_OFFSET + S_REQUEST_DATE, date);
    putField32(STATUS_OFFSET + S_REQUEST_TIME, time);
}

void Mirel::initRequest(bool option) {
    putField32(REQUEST_OFFSET + R_FIXED_SIZE, REQUEST_SIZE);
    setRequestFlags(option);
    const std::string componentVersion = getComponentVersion();
    putText(REQUEST_OFFSET + R_COMPONENT_NAME, getComponentName(), 32, ' ');
    putText(REQUEST_OFFSET + R_COMPONENT_VERSION, componentVersion, 4, ' ');
    putText(REQUEST_OFFSET + R_COMPONENT_ROM_VERSION, getComponentVersion(), 4, ' ');
    putText(REQUEST_OFFSET + R_MINIMUM_ENGINE_VERSION, getMinimumEngineVersion(), 4, ' ');
    const std::string deviceId = getDeviceId();
    putText(REQUEST_OFFSET + R_DEVICE_VENDOR_ID, deviceId, 8, ' ');
    if (deviceId.size() > 8)
        putText(REQUEST_OFFSET + R_DEVICE_PRODUCT_ID, deviceId.substr(8), 16, ' ');
    putText(REQUEST_OFFSET + R_DEVICE_FW_REVISION, getDeviceFirmwareRevision(), 4, ' ');
    putText(REQUEST_OFFSET + R_DEVICE_SERIAL_NUMBER, getDeviceSerialNumber(), 20, 0);
    putField32(REQUEST_OFFSET + R_INSTRUCTION_OFF, REQUEST_SIZE);
    putField32(REQUEST_OFFSET + R_INSTRUCTION_SIZE, INSTRUCTION_SIZE);
}

void Mirel::setRequestFlags(bool option) {
    const std::string revision = getDeviceFirmwareRevision();
    const std::string version = getComponentVersion();
    uint32_t flags = 0;
    if (revision == version) {
        flags |= FLAG_SAME_REVISION;
    } else {
        const float a = stringToFloat(revision);
        const float b = stringToFloat(version);
        if (a > 0 && b > 0) {
            if (a > b)
                flags |= FLAG_NEWER_REVISION;
        } else if (textGreater(revision, version)) {
            flags |= FLAG_NEWER_REVISION;
        }
    }
    if (option)
        flags |= FLAG_OPTION;
    putField32(REQUEST_OFFSET + R_FLAGS, flags);
}

bool Mirel::addInstructions(const uint8_t *, uint32_t imageSize, uint8_t mode, bool option,
                            uint32_t transferSize) {
    RequestSenseInstruction *sense = new RequestSenseInstruction(0, false);
    addInstruction(sense);
    m_dataCursor = sense->dataLength();
    m_imageStart = sense->dataLength();

    if (imageSize != 0) {
        const bool oneTransfer = mode == MODE_DOWNLOAD_AND_SAVE || mode == MODE_ECHO_BUFFER;
        // A chunk of 0 bytes would never consume the image.
        if (!oneTransfer && transferSize == 0)
            return false;
        uint32_t remaining = imageSize;
        uint32_t offset = 0;
        uint32_t chunk = transferSize;
        while (remaining != 0) {
            if (oneTransfer)
                chunk = imageSize;
            // Offsets and lengths beyond 24 bits cannot be put into the CDB.
            const uint32_t carried = chunk < remaining ? chunk : remaining;
            if (offset > MAX_TRANSFER_FIELD || carried > MAX_TRANSFER_FIELD)
                return false;
            WriteBufferInstruction *write =
                new WriteBufferInstruction(mode, chunk, offset, remaining);
            write->setDataLength(chunk);
            write->setDataOffset(m_dataCursor);
            addInstruction(write);
            m_dataCursor += chunk;
        }
    }

    if (mode == MODE_DEFERRED_FIRST || mode == MODE_DEFERRED_SECOND) {
        uint32_t chunk = 0, offset = 0, remaining = 0;
        WriteBufferInstruction *activate =
            new WriteBufferInstruction(MODE_ACTIVATE_DEFERRED, chunk, offset, remaining);
        if (option)
            activate->setParameterFlags(activate->parameterFlags() | PARAMETER_FLAGS_OPTION);
        addInstruction(activate);
    }

    putField32(H_DATA_SIZE, m_dataCursor);
    return true;
}

void Mirel::addInstruction(InstructionInterface *instruction) {
    if (instruction != nullptr)
        m_instructions.push_back(instruction);
}

std::string Mirel::getHeaderValue(const std::string &attributeName) const {
    Core::Device *device = m_device.get();
    if (device == nullptr || !device->hasAttribute(attributeName))
        return std::string();
    return device->getAttributeAsString(attributeName);
}

std::string Mirel::getDeviceId() { return std::string(); }
std::string Mirel::getDeviceFirmwareRevision() { return std::string(); }
std::string Mirel::getDeviceSerialNumber() { return std::string(); }
std::string Mirel::getMinimumEngineVersion() { return std::string(); }
std::string Mirel::getComponentVersion() { return getDeviceFirmwareRevision(); }

std::string Mirel::getComponentName() {
    char text[48];
    std::snprintf(text, sizeof(text), "KORALAPI %u.%u.%u.%u",
                  Interface::KORALMod::getVersionMajor() & 0xFFu,
                  Interface::KORALMod::getVersionMinor() & 0xFFu,
                  Interface::KORALMod::getVersionRevision() & 0xFFu,
                  Interface::KORALMod::getVersionBuild() & 0xFFu);
    return text;
}

bool Mirel::growBuffer() {
    const uint64_t size =
        uint64_t(field32(H_DATA_SIZE)) +
        uint64_t(m_instructions.size()) * field32(REQUEST_OFFSET + R_INSTRUCTION_SIZE) + FIXED_SIZE;
    if (size > 0xFFFFFFFFull)
        return false;
    uint8_t *grown = new uint8_t[size_t(size)]();
    std::memcpy(grown, m_buffer, m_bufferSize < size ? m_bufferSize : size_t(size));
    delete[] m_buffer;
    m_buffer = grown;
    m_bufferSize = uint32_t(size);
    return true;
}

void Mirel::writeInstructions() {
    const uint32_t recordsAt = REQUEST_OFFSET + field32(REQUEST_OFFSET + R_INSTRUCTION_OFF);
    const uint32_t recordSize = field32(REQUEST_OFFSET + R_INSTRUCTION_SIZE);
    putField32(REQUEST_OFFSET + R_INSTRUCTION_COUNT, 0);
    const unsigned long count = m_instructions.size();
    for (unsigned long i = 0; i < count; ++i) {
        InstructionInterface *instruction = m_instructions[i];
        const uint64_t at = uint64_t(recordsAt) + uint64_t(i) * recordSize;
        const uint8_t *record = instruction->serialize();
        const uint32_t length = instruction->serializedSize();
        if (record != nullptr && at <= m_bufferSize && m_bufferSize - at >= length)
            std::memcpy(m_buffer + at, record, length);
        putField32(H_REQUEST_SIZE, field32(H_REQUEST_SIZE) + recordSize);
        putField32(REQUEST_OFFSET + R_INSTRUCTION_COUNT,
                   field32(REQUEST_OFFSET + R_INSTRUCTION_COUNT) + 1);
    }
}

void Mirel::writeData(const uint8_t *image, uint32_t imageSize) {
    if (image == nullptr || imageSize == 0)
        return;
    const uint64_t dataOffset = uint64_t(field32(H_REQUEST_SIZE)) + field32(H_REQUEST_OFFSET);
    if (dataOffset > 0xFFFFFFFFull)
        return;
    putField32(H_DATA_OFFSET, uint32_t(dataOffset));
    const uint64_t start = dataOffset + m_imageStart;
    if (start >= m_bufferSize)
        return;
    const uint64_t room = m_bufferSize - start;
    std::memcpy(m_buffer + start, image, size_t(imageSize < room ? imageSize : room));
}

uint32_t Mirel::crcOf(uint32_t offset, uint32_t length) const {
    if (m_buffer == nullptr || offset >= m_bufferSize || length == 0)
        return 0;
    const uint32_t room = m_bufferSize - offset;
    const uint32_t count = length < room ? length : room;
    return uint32_t(::crc32(0L, m_buffer + offset, count));
}

void Mirel::computeChecksums() {
    putField32(H_STATUS_CRC, crcOf(STATUS_OFFSET, STATUS_SIZE));
    putField32(H_REQUEST_CRC, crcOf(field32(H_REQUEST_OFFSET), field32(H_REQUEST_SIZE)));
    putField32(H_DATA_CRC, crcOf(field32(H_DATA_OFFSET), field32(H_DATA_SIZE)));
    putField32(H_CRC, crcOf(H_CRC_COVERED_FROM, HEADER_SIZE - H_CRC_COVERED_FROM));
}

std::string Mirel::toString() const { return describe(m_buffer, m_bufferSize); }

std::string Mirel::describe(const uint8_t *data, uint32_t size) {
    const BoundedReader view(data, size);
    uint32_t signature = 0;
    const bool withHeader = view.littleEndian32(H_SIGNATURE, signature) && signature == SIGNATURE;
    const size_t statusAt = withHeader ? size_t(STATUS_OFFSET) : size_t(0);
    const size_t requestAt = withHeader ? REQUEST_OFFSET : STATUS_SIZE;
    int64_t remaining = int64_t(view.size()) - (withHeader ? FIXED_SIZE : STATUS_REPLY_SIZE);

    // Fields outside the data read as 0.
    uint32_t requestOffset = 0, fixedSize = 0, instructionOff = 0, count = 0, recordSize = 0;
    if (withHeader)
        view.littleEndian32(H_REQUEST_OFFSET, requestOffset);
    view.littleEndian32(requestAt + R_FIXED_SIZE, fixedSize);
    view.littleEndian32(requestAt + R_INSTRUCTION_OFF, instructionOff);
    view.littleEndian32(requestAt + R_INSTRUCTION_COUNT, count);
    view.littleEndian32(requestAt + R_INSTRUCTION_SIZE, recordSize);

    std::string text = "Mirel Header Request Offset: ";
    text += withHeader ? unsignedText(requestOffset) + "\n" : std::string("N/A\n");
    text += "Mirel Request Instruction Offset: " + unsignedText(instructionOff) + "\n";
    text += "Mirel Request Instruction Count: " + unsignedText(count) + "\n";
    text += "Mirel Request Instruction Size: " + unsignedText(recordSize) + "\n";
    text += "Mirel Total Size: " + unsignedText(uint64_t(requestOffset) + instructionOff +
                                                2 * uint64_t(count) * recordSize);
    text += "\nMirel Header:\n";
    text += withHeader ? tableOf(view, 0, HEADER_SIZE) : std::string("N/A\n");
    text += "\nMirel Status:\n" + tableOf(view, statusAt, STATUS_SIZE);
    text += "\nMirel Request:\n" + tableOf(view, requestAt, REQUEST_SIZE);

    if (remaining > 0) {
        text += "\nMirel Instructions:\n";
        const uint64_t recordsAt = uint64_t(requestAt) + fixedSize;
        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t at = recordsAt + uint64_t(i) * recordSize;
            // Records smaller than their 40 bytes would overlap; records
            // outside the data cannot be shown.
            if (remaining < int64_t(recordSize) || recordSize < INSTRUCTION_SIZE ||
                at > view.size() || !view.contains(size_t(at), INSTRUCTION_SIZE)) {
                text += "<TRUNCATED>";
                break;
            }
            uint8_t tag = 0;
            view.u8(size_t(at), tag);
            const char *kind = tag == TAG_CTRL   ? "CTRL Instruction ("
                               : tag == TAG_SCSI ? "SCSI Instruction ("
                                                 : nullptr;
            if (kind == nullptr)
                continue;
            text += kind + signedText(int(i + 1)) + "/" + signedText(int(count)) + "):\n";
            text += tableOf(view, size_t(at), INSTRUCTION_SIZE);
            remaining -= INSTRUCTION_SIZE;
        }
    }
    return text;
}

std::string Mirel::hexTable(const uint8_t *data, uint32_t size) {
    if (data == nullptr || size == 0)
        return std::string();
    static const char HEX[] = "0123456789ABCDEF";
    const uint64_t rows = (uint64_t(size) + 15) / 16;
    const uint64_t last = (rows - 1) * 16;
    unsigned width = 1;
    for (uint64_t limit = 16; limit <= last; limit *= 16)
        ++width;

    std::string text = "0F 0E 0D 0C OB 0A 09 08 07 06 05 04 03 02 01 00 | ";
    text += std::string(width, ' ') + " | 0123456789ABCDEF\n";
    text += "-- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- | ";
    text += std::string(width, '-') + " | ----------------\n";
    for (uint64_t offset = 0; offset < size; offset += 16) {
        const unsigned count = unsigned(size - offset < 16 ? size - offset : 16);
        for (unsigned i = count; i < 16; ++i)
            text += "   ";
        for (unsigned i = count; i > 0; --i) {
            const uint8_t byte = data[offset + i - 1];
            text += HEX[byte >> 4];
            text += HEX[byte & 0x0F];
            text += ' ';
        }
        text += "| ";
        for (unsigned digit = width; digit > 0; --digit)
            text += HEX[(offset >> (4 * (digit - 1))) & 0x0F];
        text += " | ";
        for (unsigned i = 0; i < count; ++i) {
            const unsigned char c = data[offset + i];
            text += std::isprint(c) ? char(c) : '.';
        }
        text += std::string(16 - count, ' ');
        text += '\n';
    }
    return text;
}
