#include "nvmecmds.h"

#include "transport.h"

#include <cerrno>
#include <cstring>

using namespace Interface::SysMod::Command;

namespace {

// The largest chunk whose byte count fits the 32-bit data length.
const uint32_t MAX_CHUNK_DWORDS = 0x3FFFFFFFu;

uint64_t addressOf(const void *pointer) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pointer));
}

} // namespace

// --- NVMECommand ----------------------------------------------------------------

NVMECommand::NVMECommand() : m_request(), m_timeout(0) {
    // The whole request starts at zero, the direction included.
    m_request.direction = 0;
}

NVMECommand::~NVMECommand() {}

uint32_t NVMECommand::getLowLevelStatus() const { return m_request.lowLevelStatus; }
uint16_t NVMECommand::getCommandStatus() const { return m_request.nvmeStatus; }
uint16_t NVMECommand::getDeviceStatus() const { return m_request.nvmeStatus; }
bool NVMECommand::hasStatusText() const { return false; }
const char *NVMECommand::getStatusText() const { return ""; }

bool NVMECommand::execute(NVMEDevice &device) {
    m_request.timeout = m_timeout;
    bool ok = send(device);
    if (ok)
        complete();
    return ok;
}

uint32_t NVMECommand::sendCount() const { return 1; }

bool NVMECommand::commandBlock(uint32_t index, NVMERequest &block) const {
    if (index != 0)
        return false;
    block.direction = m_request.direction;
    block.timeout = m_timeout;
    block.command = m_request.command;
    block.buffer = m_request.buffer;
    block.bufferSize = m_request.bufferSize;
    return true;
}

void NVMECommand::complete() {}

bool NVMECommand::send(NVMEDevice &device) { return device.sendNVMe(*this); }

void NVMECommand::setData(uint32_t direction, uint8_t *buffer, uint32_t length) {
    m_request.direction = direction;
    m_request.command.addr = addressOf(buffer);
    m_request.command.data_len = length;
    m_request.buffer = buffer;
    m_request.bufferSize = length;
}

void NVMECommand::takeBlock(const NVMERequest &block) {
    m_request.direction = block.direction;
    m_request.timeout = block.timeout;
    m_request.command = block.command;
    m_request.buffer = block.buffer;
    m_request.bufferSize = block.bufferSize;
}

// --- identify -------------------------------------------------------------------

NVMEIdentify::NVMEIdentify(uint32_t namespaceId, uint32_t cns)
    : m_buffer(nullptr, NVME_IDENTIFY_SIZE, Common::CopyByteBlock()) {
    std::memset(m_buffer.get(), NVME_BUFFER_FILL, NVME_IDENTIFY_SIZE);
    m_request.command.opcode = NVME_ADMIN_IDENTIFY;
    m_request.command.nsid = namespaceId;
    m_request.command.cdw10 = cns;
    setData(DIRECTION_READ, m_buffer.get(), NVME_IDENTIFY_SIZE);
}

NVMEIdentify::~NVMEIdentify() {}

NVMEIdentifyController::NVMEIdentifyController() : NVMEIdentify(0, NVME_CNS_CONTROLLER) {}

NVMEIdentifyNamespace::NVMEIdentifyNamespace(uint32_t namespaceId)
    : NVMEIdentify(namespaceId, NVME_CNS_NAMESPACE) {}

// --- firmware download ------------------------------------------------------------

NVMEFirmwareDownload::NVMEFirmwareDownload(const uint8_t *image, uint32_t imageDwords,
                                           uint32_t chunkDwords)
    : m_image(image), m_imageDwords(imageDwords), m_chunkDwords(chunkDwords) {
    m_request.direction = DIRECTION_WRITE;
    m_request.command.opcode = NVME_ADMIN_FIRMWARE_DOWNLOAD;
}

NVMEFirmwareDownload::~NVMEFirmwareDownload() {}

bool NVMEFirmwareDownload::isSendable() const {
    // A chunk of 0 dwords would never advance through the image.
    if (m_chunkDwords == 0)
        return false;
    uint32_t largest = m_imageDwords < m_chunkDwords ? m_imageDwords : m_chunkDwords;
    if (largest > MAX_CHUNK_DWORDS)
        return false;
    return m_imageDwords == 0 || m_image != nullptr;
}

uint32_t NVMEFirmwareDownload::sendCount() const {
    if (!isSendable())
        return 0;
    return static_cast<uint32_t>((uint64_t(m_imageDwords) + m_chunkDwords - 1) / m_chunkDwords);
}

bool NVMEFirmwareDownload::commandBlock(uint32_t index, NVMERequest &block) const {
    if (index >= sendCount())
        return false;
    uint64_t offsetDwords = uint64_t(index) * m_chunkDwords;
    uint64_t left = uint64_t(m_imageDwords) - offsetDwords;
    uint32_t dwords = static_cast<uint32_t>(left < m_chunkDwords ? left : m_chunkDwords);
    const uint8_t *position = m_image + offsetDwords * 4;

    block.direction = DIRECTION_WRITE;
    block.timeout = timeout();
    std::memset(&block.command, 0, sizeof(block.command));
    block.command.opcode = NVME_ADMIN_FIRMWARE_DOWNLOAD;
    block.command.addr = addressOf(position);
    block.command.data_len = dwords * 4;
    block.command.cdw10 = dwords - 1;
    // The dword offset, taken from the low 32 bits of the byte offset.
    block.command.cdw11 = static_cast<uint32_t>(offsetDwords * 4) / 4;
    // Only read: the data goes to the device.
    block.buffer = const_cast<uint8_t *>(position);
    block.bufferSize = dwords * 4;
    return true;
}

bool NVMEFirmwareDownload::send(NVMEDevice &device) {
    if (!isSendable()) {
        m_request.lowLevelStatus = EINVAL;
        return false;
    }
    uint32_t count = sendCount();
    for (uint32_t index = 0; index < count; ++index) {
        NVMERequest block;
        commandBlock(index, block);
        takeBlock(block);
        if (!device.sendNVMe(*this))
            return false;
    }
    return true;
}

// --- firmware commit --------------------------------------------------------------

NVMEFirmwareCommit::NVMEFirmwareCommit(uint32_t action, uint8_t slot, uint32_t timeout)
    : m_action(action), m_slot(slot), m_commitTimeout(timeout) {
    m_request.direction = DIRECTION_NONE;
    m_request.command.opcode = NVME_ADMIN_FIRMWARE_COMMIT;
}

NVMEFirmwareCommit::~NVMEFirmwareCommit() {}

bool NVMEFirmwareCommit::commandBlock(uint32_t index, NVMERequest &block) const {
    if (index != 0)
        return false;
    block.direction = DIRECTION_NONE;
    block.timeout = m_commitTimeout;
    block.command = m_request.command;
    block.command.opcode = NVME_ADMIN_FIRMWARE_COMMIT;
    uint32_t previous = m_request.command.cdw10;
    uint32_t low = (previous & 0xE0u) | (m_slot & 0x07u) | ((m_action & 0x03u) << 3);
    block.command.cdw10 = (previous & ~0xFFu) | low;
    block.buffer = nullptr;
    block.bufferSize = 0;
    return true;
}

bool NVMEFirmwareCommit::send(NVMEDevice &device) {
    NVMERequest block;
    commandBlock(0, block);
    takeBlock(block);
    return device.sendNVMe(*this);
}
