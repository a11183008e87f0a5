#include "enclosurecmds.h"

#include "boundedreader.h"
#include "lcngordr.h"
#include "stringutils.h"
#include "timeseam.h"
#include "transport.h"

#include <cstring>

using Common::BoundedReader;
using namespace Interface::SysMod::Command;

namespace {

const uint32_t MAX_24 = 0xFFFFFFu;

void setEnclosureData(CommandBlock &block, uint32_t direction, uint8_t *data, uint32_t length) {
    block.direction = direction;
    block.data = data;
    block.dataLength = length;
}

// A 6-byte RECEIVE DIAGNOSTIC RESULTS of a page, PCV set.
void diagnosticPageBlock(CommandBlock &block, uint8_t page, uint16_t allocationLength,
                         uint8_t *data, uint32_t length) {
    block = CommandBlock();
    block.cdbLength = 6;
    block.cdb[0] = 0x1C;
    block.cdb[1] = 0x01;
    block.cdb[2] = page;
    writeBigEndian16(&block.cdb[3], allocationLength);
    setEnclosureData(block, DIRECTION_READ, data, length);
}

// A 10-byte vendor READ BUFFER (mode 1) of a buffer id at offset 0.
void readBufferBlock(CommandBlock &block, uint8_t bufferId, uint8_t *data, uint32_t length) {
    block = CommandBlock();
    block.cdbLength = 10;
    block.cdb[0] = 0x3C;
    block.cdb[1] = 0x01;
    block.cdb[2] = bufferId;
    writeBigEndian24(&block.cdb[6], length);
    setEnclosureData(block, DIRECTION_READ, data, length);
}

// The controller-style 10-byte block: byte 0 0x26 (read) or 0x27 (write),
// byte 2 a parameter, byte 6 the command, bytes 7-8 the transfer length.
void controllerStyleBlock(CommandBlock &block, bool write, uint8_t parameter, uint8_t command,
                          uint8_t *data, uint16_t length) {
    block = CommandBlock();
    block.cdbLength = 10;
    block.cdb[0] = write ? 0x27 : 0x26;
    block.cdb[2] = parameter;
    block.cdb[6] = command;
    writeBigEndian16(&block.cdb[7], length);
    setEnclosureData(block, write ? DIRECTION_WRITE : DIRECTION_READ, data, length);
}

// A 6-byte vendor transfer: 0x08 reads, 0x0A (with 0xE0) writes.
void vendorTransferBlock(CommandBlock &block, bool write, uint8_t selector, uint8_t count,
                         uint8_t *data, uint32_t length) {
    block = CommandBlock();
    block.cdbLength = 6;
    block.cdb[0] = write ? 0x0A : 0x08;
    block.cdb[1] = write ? 0xE0 : 0x00;
    block.cdb[3] = selector;
    block.cdb[4] = count;
    setEnclosureData(block, write ? DIRECTION_WRITE : DIRECTION_READ, data, length);
}

// The unconditional two-byte swap of a reply field; a field outside the
// buffer is left alone.
void swapBytes16(uint8_t *buffer, size_t size, size_t offset) {
    if (!BoundedReader(buffer, size).contains(offset, 2))
        return;
    uint8_t first = buffer[offset];
    buffer[offset] = buffer[offset + 1];
    buffer[offset + 1] = first;
}

// Appends "(n) version" to a version text when the 4 bytes carry digits or dots.
void addVersionItem(std::string &text, uint16_t &counter, const BoundedReader &bytes,
                    size_t offset) {
    BoundedReader item;
    if (!bytes.sub(offset, 4, item))
        return;
    std::string version = Common::digitsAndDotsToString(item.data(), 4);
    if (version.empty())
        return;
    ++counter;
    if (counter > 1)
        text += ", ";
    text += "(" + std::to_string(counter) + ") " + version;
}

// Runs TEST UNIT READY up to attempts times, pausing after each failure;
// true as soon as one succeeds.
bool waitUntilReady(SCSIDevice &device, int attempts, int pauseMs) {
    for (int i = 0; i < attempts; ++i) {
        TestUnitReady ready;
        if (ready.execute(device))
            return true;
        Common::sleepMilliseconds(pauseMs);
    }
    return false;
}

const std::string EMPTY_TEXT;

} // namespace

// --- configuration page --------------------------------------------------------

ReadEnclosureConfigurationDiagnosticPage::ReadEnclosureConfigurationDiagnosticPage(uint8_t *buffer)
    : m_buffer(buffer) {}

bool ReadEnclosureConfigurationDiagnosticPage::commandBlock(CommandBlock &block) const {
    // The allocation length asks for 1036 bytes while 1032 are offered.
    diagnosticPageBlock(block, 0x01, 0x040C, m_buffer, PAGE_SIZE);
    return true;
}

void ReadEnclosureConfigurationDiagnosticPage::afterReply() {
    bigEndianToHost16(m_buffer, PAGE_SIZE, 2);
    bigEndianToHost32(m_buffer, PAGE_SIZE, 4);
}

std::string ReadEnclosureConfigurationDiagnosticPage::getProductRevision() const {
    return productRevision(m_buffer, PAGE_SIZE);
}

std::string ReadEnclosureConfigurationDiagnosticPage::productRevision(const uint8_t *page,
                                                                      size_t size) {
    BoundedReader revision;
    if (!BoundedReader(page, size).sub(44, 4, revision))
        return std::string();
    return Common::digitsAndDotsToString(revision.data(), 4);
}

// --- versions from READ BUFFER 0xD0 --------------------------------------------------

ReadEnclosureSubcomponentVersions::ReadEnclosureSubcomponentVersions(uint8_t *buffer)
    : m_buffer(buffer) {}

ReadEnclosureSubcomponentVersions::~ReadEnclosureSubcomponentVersions() {}

bool ReadEnclosureSubcomponentVersions::commandBlock(CommandBlock &block) const {
    readBufferBlock(block, 0xD0, m_buffer, BUFFER_SIZE);
    return true;
}

void ReadEnclosureSubcomponentVersions::afterReply() { swapBytes16(m_buffer, BUFFER_SIZE, 2); }

bool ReadEnclosureSubcomponentVersions::decodeVersions() {
    uint16_t counters[COMPONENT_COUNT] = {0};
    for (std::string &text : m_versions)
        text.clear();

    // Up to 20 entries of 8 bytes from byte 4: byte 0 the mark 0x10, byte 2
    // the component type, bytes 4-7 the version characters.
    BoundedReader reply(m_buffer, BUFFER_SIZE);
    for (size_t i = 0; i < 20; ++i) {
        BoundedReader entry;
        uint8_t mark = 0, type = 0;
        if (!reply.sub(4 + 8 * i, 8, entry) || !entry.u8(0, mark) || mark != 0x10)
            break;
        entry.u8(2, type);
        if (type < COMPONENT_COUNT)
            addVersionItem(m_versions[type], counters[type], entry, 4);
    }
    return true;
}

const std::string &ReadEnclosureSubcomponentVersions::getVersion(unsigned k) const {
    return k < COMPONENT_COUNT ? m_versions[k] : EMPTY_TEXT;
}

// --- versions from the element descriptor page --------------------------------------

ReadEnclosureSubcomponentVersions2::ReadEnclosureSubcomponentVersions2(uint8_t *buffer)
    : m_buffer(buffer) {}

ReadEnclosureSubcomponentVersions2::~ReadEnclosureSubcomponentVersions2() {}

bool ReadEnclosureSubcomponentVersions2::commandBlock(CommandBlock &block) const {
    diagnosticPageBlock(block, 0x07, 0x0408, m_buffer, PAGE_SIZE);
    return true;
}

void ReadEnclosureSubcomponentVersions2::afterReply() {
    bigEndianToHost16(m_buffer, PAGE_SIZE, 2);
    bigEndianToHost32(m_buffer, PAGE_SIZE, 4);
}

bool ReadEnclosureSubcomponentVersions2::decodeVersions(const uint8_t *configurationPage,
                                                        size_t configurationSize) {
    // Where the 4 version bytes sit in a descriptor of each position,
    // counted from the start of its header; 0: no version for it.
    static const uint8_t VERSION_OFFSET[POSITION_COUNT] = {0, 0, 0, 4, 4, 4, 4, 0, 0, 0, 4,
                                                           0, 4, 0, 0, 0, 4, 0, 4, 4, 0, 0};
    uint16_t counters[POSITION_COUNT] = {0};
    for (std::string &text : m_versions)
        text.clear();

    const BoundedReader configuration(configurationPage, configurationSize);
    // The descriptors of the element descriptor page after its 8-byte header.
    BoundedReader descriptors;
    BoundedReader(m_buffer, PAGE_SIZE).sub(8, PAGE_SIZE - 8, descriptors);

    uint8_t enclosureDescriptorLength = 0;
    if (configuration.u8(11, enclosureDescriptorLength)) {
        size_t overall = 0; // the overall descriptor of the current type
        for (size_t k = 0; k < POSITION_COUNT; ++k) {
            const size_t header = 12 + size_t(enclosureDescriptorLength) + 4 * k;
            uint8_t count = 0, overallLength = 0, elementLength = 0;
            if (!configuration.contains(header, 4) || !configuration.u8(header + 1, count))
                break;
            if (!descriptors.contains(overall, 4) || !descriptors.u8(overall + 3, overallLength))
                break;
            const size_t first = overall + overallLength + 4;
            if (count > 0 &&
                (!descriptors.contains(first, 4) || !descriptors.u8(first + 3, elementLength)))
                break;

            const size_t g = VERSION_OFFSET[k];
            if (g > 0 && count > 0) {
                if (overallLength > 0) {
                    addVersionItem(m_versions[k], counters[k], descriptors, overall + g);
                } else if (elementLength > 0) {
                    for (size_t j = 0; j < count; ++j) {
                        const size_t at = first + j * (size_t(elementLength) + 4) + g;
                        if (!descriptors.contains(at, 4))
                            break;
                        addVersionItem(m_versions[k], counters[k], descriptors, at);
                    }
                }
            }
            overall = first + (size_t(elementLength) + 4) * count;
        }
    }

    // One enclosure link module reports for both ports.
    std::string &portA = m_versions[PORT_A_ENCLOSURE_LINK_MODULE];
    std::string &portB = m_versions[PORT_B_ENCLOSURE_LINK_MODULE];
    if (portA.empty())
        portA = portB;
    else if (portB.empty())
        portB = portA;
    return true;
}

const std::string &ReadEnclosureSubcomponentVersions2::getVersion(unsigned k) const {
    return k < POSITION_COUNT ? m_versions[k] : EMPTY_TEXT;
}

// --- expander ASIC revision and sub-component NVRAM -------------------------------------

ReadExpanderAsicRevision::ReadExpanderAsicRevision(uint8_t *buffer) : m_buffer(buffer) {}

bool ReadExpanderAsicRevision::commandBlock(CommandBlock &block) const {
    readBufferBlock(block, 0xD0, m_buffer, BUFFER_SIZE);
    return true;
}

void ReadExpanderAsicRevision::afterReply() { bigEndianToHost32(m_buffer, BUFFER_SIZE, 20); }

ReadSEPSubComponentNVRAM::ReadSEPSubComponentNVRAM(uint8_t bufferId, uint8_t *buffer,
                                                   uint32_t length)
    : m_bufferId(bufferId), m_buffer(buffer), m_length(length) {}

bool ReadSEPSubComponentNVRAM::commandBlock(CommandBlock &block) const {
    readBufferBlock(block, m_bufferId, m_buffer, m_length < MAX_24 ? m_length : MAX_24);
    return true;
}

// --- switch configuration -----------------------------------------------------------------

ReadSwitchConfiguration::ReadSwitchConfiguration(uint8_t *buffer) : m_buffer(buffer) {}

bool ReadSwitchConfiguration::commandBlock(CommandBlock &block) const {
    readBufferBlock(block, 0x01, m_buffer, SWITCH_CONFIGURATION_SIZE);
    return true;
}

void ReadSwitchConfiguration::afterReply() {
    swapBytes16(m_buffer, SWITCH_CONFIGURATION_SIZE, 2);
    swapBytes16(m_buffer, SWITCH_CONFIGURATION_SIZE, 16);
}

WriteSwitchConfiguration::WriteSwitchConfiguration(const uint8_t *configuration) {
    std::memset(m_configuration, 0, sizeof(m_configuration));
    if (configuration)
        std::memcpy(m_configuration, configuration, sizeof(m_configuration));
}

bool WriteSwitchConfiguration::commandBlock(CommandBlock &block) const {
    readBufferBlock(block, 0x01, nullptr, SWITCH_CONFIGURATION_SIZE);
    block.cdb[0] = 0x3B; // WRITE BUFFER
    block.direction = DIRECTION_WRITE;
    return true;
}

bool WriteSwitchConfiguration::send(SCSIDevice &device) {
    swapBytes16(m_configuration, sizeof(m_configuration), 2);
    swapBytes16(m_configuration, sizeof(m_configuration), 16);
    CommandBlock block;
    commandBlock(block);
    if (!sendWithOwnData(device, block, m_configuration))
        return false;
    // The device restarts its switch; a device that never answers again
    // leaves the write unconfirmed.
    return waitUntilReady(device, READY_ATTEMPTS, READY_PAUSE_MS);
}

// --- zoning and configuration mode ---------------------------------------------------------

ReadSEPZoning::ReadSEPZoning(uint8_t *buffer) : m_buffer(buffer) {}

bool ReadSEPZoning::commandBlock(CommandBlock &block) const {
    controllerStyleBlock(block, false, 0x00, 0x11, m_buffer, 2);
    return true;
}

WriteSEPZoning::WriteSEPZoning(uint8_t enable) : m_enable(enable) {}

bool WriteSEPZoning::commandBlock(CommandBlock &block) const {
    controllerStyleBlock(block, true, m_enable != 0 ? 0x02 : 0x00, 0x10, nullptr, 0);
    return true;
}

ReadSEPConfigurationMode::ReadSEPConfigurationMode(uint8_t *buffer) : m_buffer(buffer) {}

bool ReadSEPConfigurationMode::commandBlock(CommandBlock &block) const {
    controllerStyleBlock(block, false, 0x00, 0x11, m_buffer, 4);
    return true;
}

WriteSEPConfigurationMode::WriteSEPConfigurationMode(uint8_t mode) : m_mode(mode) {}

bool WriteSEPConfigurationMode::commandBlock(CommandBlock &block) const {
    controllerStyleBlock(block, true, m_mode, 0x10, nullptr, 0);
    return true;
}

// --- chassis serial number --------------------------------------------------------------------

ReadChassisSerialNumber::ReadChassisSerialNumber(uint8_t *buffer) : m_buffer(buffer) {}

bool ReadChassisSerialNumber::commandBlock(CommandBlock &block) const {
    vendorTransferBlock(block, false, 0x93, 0x20, m_buffer, CHASSIS_SERIAL_NUMBER_SIZE);
    return true;
}

WriteChassisSerialNumber::WriteChassisSerialNumber(const uint8_t *serialNumber) {
    std::memset(m_serialNumber, 0, sizeof(m_serialNumber));
    if (serialNumber)
        std::memcpy(m_serialNumber, serialNumber, sizeof(m_serialNumber));
}

bool WriteChassisSerialNumber::commandBlock(CommandBlock &block) const {
    vendorTransferBlock(block, true, 0x93, 0x20, nullptr, CHASSIS_SERIAL_NUMBER_SIZE);
    return true;
}

bool WriteChassisSerialNumber::send(SCSIDevice &device) {
    CommandBlock block;
    commandBlock(block);
    if (!sendWithOwnData(device, block, m_serialNumber))
        return false;
    Common::sleepMilliseconds(READY_PAUSE_MS);
    bool ready = waitUntilReady(device, READY_ATTEMPTS, READY_PAUSE_MS);
    Common::sleepMilliseconds(READY_PAUSE_MS);
    return ready;
}

// --- automatic revision number ------------------------------------------------------------------

ReadAutoRevNumber::ReadAutoRevNumber(uint8_t *output) : m_output(output) {}

bool ReadAutoRevNumber::commandBlock(CommandBlock &block) const {
    block = requestBlock(0);
    return true;
}

CommandBlock ReadAutoRevNumber::requestBlock(uint8_t) const {
    CommandBlock block;
    vendorTransferBlock(block, true, 0x90, 0x08, nullptr, REQUEST_SIZE);
    return block;
}

CommandBlock ReadAutoRevNumber::replyBlock(uint8_t) const {
    CommandBlock block;
    vendorTransferBlock(block, false, 0x90, 0x08, nullptr, REPLY_SIZE);
    return block;
}

bool ReadAutoRevNumber::revisionFromImage(const uint8_t *image, size_t size, uint8_t &revision) {
    BoundedReader bytes(image, size);
    for (size_t i = 0; i <= IMAGE_SIZE - 4; ++i) {
        uint8_t c = 0;
        if (!bytes.u8(i, c))
            return false;
        if (c == 's')
            return bytes.u8(i + 3, revision);
    }
    return false;
}

bool ReadAutoRevNumber::send(SCSIDevice &device) {
    uint8_t image[IMAGE_SIZE];
    std::memset(image, 0, sizeof(image));

    for (uint32_t offset = 0; offset < IMAGE_SIZE; offset += 4) {
        const uint8_t at = static_cast<uint8_t>(offset);
        uint8_t requestData[REQUEST_SIZE];
        std::memset(requestData, 0, sizeof(requestData));
        requestData[0] = 0x90;
        requestData[1] = 0x02;
        requestData[2] = 0xAC;
        requestData[3] = at;
        CommandBlock requestTransfer = requestBlock(at);
        if (!sendWithOwnData(device, requestTransfer, requestData))
            return false;

        uint8_t reply[REPLY_SIZE] = {0x90, 0x02, 0xAC, at, 0, 0, 0, 0};
        CommandBlock replyTransfer = replyBlock(at);
        if (!sendWithOwnData(device, replyTransfer, reply))
            return false;
        std::memcpy(image + offset, reply + 3, 4);
    }

    uint8_t revision = 0;
    if (!revisionFromImage(image, sizeof(image), revision))
        return false;
    if (m_output)
        *m_output = revision;
    return true;
}
