#ifndef VARDEX_COMMANDMOD_NVMECMDS_H
#define VARDEX_COMMANDMOD_NVMECMDS_H

#include "commandstatus.h"
#include "copyptr.h"
#include "requestrecords.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

class NVMEDevice;

// The NVMe admin commands: identify, health log page, firmware image download
// and firmware commit. Each command carries one admin request in the form of
// the kernel's nvme_passthru_cmd (opcode, nsid, addr, data_len, cdw10 and
// cdw11 are set; everything else stays 0) and is sent through the device's
// NVMe transport.
//
// Commands are data: commandBlock yields the request of each send without a
// device (direction, time-out, the admin command, buffer and length), and the
// send itself sends exactly those blocks. A command that cannot be built
// sends nothing and answers false.
//
// Status: the low-level status and the NVMe status word the transport left in
// the request; no status text is ever offered. Execute does not clear the
// status words before the send.
class NVMECommand : public CommandStatus {
public:
    NVMECommand();
    ~NVMECommand() override;
    // The request points into the command's own buffers.
    NVMECommand(const NVMECommand &) = delete;
    NVMECommand &operator=(const NVMECommand &) = delete;

    uint32_t getLowLevelStatus() const override;
    uint16_t getCommandStatus() const override;
    uint16_t getDeviceStatus() const override;
    bool hasStatusText() const override;
    const char *getStatusText() const override;

    // Copies the time-out into the request, sends, and runs complete after a
    // successful send. The answer of send.
    bool execute(NVMEDevice &device);

    void setTimeout(uint32_t seconds) { m_timeout = seconds; }
    uint32_t timeout() const { return m_timeout; }

    Interface::SysMod::Command::NVMERequest *request() { return &m_request; }
    const Interface::SysMod::Command::NVMERequest *request() const { return &m_request; }

    // Number of sends a successful execution makes.
    virtual uint32_t sendCount() const;
    // The request of send number index (counted from 0): direction, time-out,
    // command, buffer and bufferSize of block are written, its status fields
    // are left alone. False when there is no such send or the command cannot
    // be built. The base yields its request as the constructor built it.
    virtual bool commandBlock(uint32_t index, Interface::SysMod::Command::NVMERequest &block) const;

protected:
    // Post-processing after a successful send; nothing in the base.
    virtual void complete();
    // The transport's answer for the request as it stands.
    virtual bool send(NVMEDevice &device);

    // Points the request at an owned or caller's buffer.
    void setData(uint32_t direction, uint8_t *buffer, uint32_t length);
    // Copies the in-fields of a built block into the request.
    void takeBlock(const Interface::SysMod::Command::NVMERequest &block);

    Interface::SysMod::Command::NVMERequest m_request;

private:
    uint32_t m_timeout;
};

// NVMe admin opcodes and identify selectors used here.
enum : uint8_t {
    NVME_ADMIN_GET_LOG_PAGE = 0x02,
    NVME_ADMIN_IDENTIFY = 0x06,
    NVME_ADMIN_FIRMWARE_COMMIT = 0x10,
    NVME_ADMIN_FIRMWARE_DOWNLOAD = 0x11
};
enum : uint32_t { NVME_CNS_NAMESPACE = 0, NVME_CNS_CONTROLLER = 1 };
enum : uint32_t { NVME_NSID_ALL = 0xFFFFFFFFu };
enum : uint32_t { NVME_IDENTIFY_SIZE = 4096 };
// Every byte of an owned reply buffer before the send.
enum : uint8_t { NVME_BUFFER_FILL = 0x55 };

// An identify command into an owned 4096-byte buffer.
class NVMEIdentify : public NVMECommand {
public:
    ~NVMEIdentify() override;

    // The owned reply buffer; read it after a successful execute.
    Common::copy_ptr<unsigned char> &buffer() { return m_buffer; }
    const Common::copy_ptr<unsigned char> &buffer() const { return m_buffer; }

protected:
    NVMEIdentify(uint32_t namespaceId, uint32_t cns);

private:
    Common::copy_ptr<unsigned char> m_buffer;
};

// IDENTIFY, CNS 1 (the controller data structure), namespace 0.
class NVMEIdentifyController : public NVMEIdentify {
public:
    NVMEIdentifyController();
};

// IDENTIFY, CNS 0 (the namespace data structure) of one namespace, the
// first unless another id is given.
class NVMEIdentifyNamespace : public NVMEIdentify {
public:
    explicit NVMEIdentifyNamespace(uint32_t namespaceId = 1);
};

// The SMART / health information log page (log identifier 2), 512 bytes.
// Multi-byte counters are little-endian; the 128-bit counters are kept as
// bytes.
struct _NVM_GET_LOG_PAGE_SMART_HEALTH_INFORMATION_LOG_ENTRY {
    uint8_t bCriticalWarning;
    uint8_t bCompositeTemperature[2]; // kelvin
    uint8_t bAvailableSpare;
    uint8_t bAvailableSpareThreshold;
    uint8_t bPercentageUsed;
    uint8_t bEnduranceGroupCriticalWarning;
    uint8_t bReserved1[25];
    uint8_t bDataUnitsRead[16];
    uint8_t bDataUnitsWritten[16];
    uint8_t bHostReadCommands[16];
    uint8_t bHostWriteCommands[16];
    uint8_t bControllerBusyTime[16];
    uint8_t bPowerCycles[16];
    uint8_t bPowerOnHours[16];
    uint8_t bUnsafeShutdowns[16];
    uint8_t bMediaErrors[16];
    uint8_t bErrorInformationLogEntries[16];
    uint8_t bWarningCompositeTemperatureTime[4];
    uint8_t bCriticalCompositeTemperatureTime[4];
    uint8_t bTemperatureSensor[8][2];
    uint8_t bThermalTransitionCount1[4];
    uint8_t bThermalTransitionCount2[4];
    uint8_t bThermalTransitionTime1[4];
    uint8_t bThermalTransitionTime2[4];
    uint8_t bReserved2[280];
};
static_assert(sizeof(_NVM_GET_LOG_PAGE_SMART_HEALTH_INFORMATION_LOG_ENTRY) == 512,
              "health information log page");
static_assert(offsetof(_NVM_GET_LOG_PAGE_SMART_HEALTH_INFORMATION_LOG_ENTRY, bPowerOnHours) == 128,
              "power-on hours of the health log");
static_assert(offsetof(_NVM_GET_LOG_PAGE_SMART_HEALTH_INFORMATION_LOG_ENTRY, bTemperatureSensor) ==
                  200,
              "temperature sensors of the health log");

// GET LOG PAGE of one log into an owned buffer of one Entry, for all
// namespaces: cdw10 bits 7-0 the log identifier, bits 27-16 the number of
// dwords less one.
template <typename Entry, unsigned LogId> class NVMEGetLogPage : public NVMECommand {
    static_assert(std::is_trivially_copyable<Entry>::value, "log entries are plain bytes");
    static_assert(sizeof(Entry) % 4 == 0 && sizeof(Entry) >= 4 && sizeof(Entry) <= 4096 * 4,
                  "a log read counts whole dwords in a 12-bit field");
    static_assert(LogId <= 0xFF, "log identifiers are 8 bits");

public:
    NVMEGetLogPage() : m_entry(new Entry()) {
        std::memset(m_entry.get(), NVME_BUFFER_FILL, sizeof(Entry));
        m_request.command.opcode = NVME_ADMIN_GET_LOG_PAGE;
        m_request.command.nsid = NVME_NSID_ALL;
        m_request.command.cdw10 =
            (LogId & 0xFFu) | ((static_cast<uint32_t>(sizeof(Entry) / 4 - 1) & 0xFFFu) << 16);
        setData(Interface::SysMod::Command::DIRECTION_READ,
                reinterpret_cast<uint8_t *>(m_entry.get()), static_cast<uint32_t>(sizeof(Entry)));
    }
    ~NVMEGetLogPage() override {}

    // The owned entry; read it after a successful execute.
    virtual Common::copy_ptr<Entry> &entry() { return m_entry; }

private:
    Common::copy_ptr<Entry> m_entry;
};

// The health log read of the SSD wear report.
typedef NVMEGetLogPage<_NVM_GET_LOG_PAGE_SMART_HEALTH_INFORMATION_LOG_ENTRY, 2u>
    NVMEHealthInformationLogPage;

// FIRMWARE IMAGE DOWNLOAD of a caller's image in chunks: one send per chunk,
// each with cdw10 = its dwords less one and cdw11 = its dword offset. Stops at
// the first failed chunk. An empty image sends nothing and succeeds.
//
// A chunk size of 0 dwords, a chunk whose byte count does not fit 32 bits, or
// a null image with dwords to send cannot be sent: execute answers false
// without sending anything, with EINVAL as low-level status.
class NVMEFirmwareDownload : public NVMECommand {
public:
    // The image stays the caller's; it must outlive the execution and is only read.
    NVMEFirmwareDownload(const uint8_t *image, uint32_t imageDwords, uint32_t chunkDwords);
    ~NVMEFirmwareDownload() override;

    // False when the sizes cannot be sent (see above).
    bool isSendable() const;
    // The number of chunks; 0 for an empty image or one that is not sendable.
    uint32_t sendCount() const override;
    bool commandBlock(uint32_t index,
                      Interface::SysMod::Command::NVMERequest &block) const override;

protected:
    bool send(NVMEDevice &device) override;

private:
    const uint8_t *m_image;
    uint32_t m_imageDwords;
    uint32_t m_chunkDwords;
};

// FIRMWARE COMMIT: the slot in cdw10 bits 2-0 and the two-bit commit action in
// bits 4-3; bits 7-5 and the upper bytes keep their value. Sent with its own
// time-out, which overrides the one execute copies.
class NVMEFirmwareCommit : public NVMECommand {
public:
    enum : uint32_t {
        REPLACE = 0,                  // replace the image in the slot, do not activate
        REPLACE_AND_ACTIVATE = 1,     // replace, activate at the next reset
        ACTIVATE = 2,                 // activate the slot at the next reset
        REPLACE_AND_ACTIVATE_NOW = 3, // replace and activate at once
    };

    NVMEFirmwareCommit(uint32_t action, uint8_t slot, uint32_t timeout);
    ~NVMEFirmwareCommit() override;

    bool commandBlock(uint32_t index,
                      Interface::SysMod::Command::NVMERequest &block) const override;

protected:
    bool send(NVMEDevice &device) override;

private:
    uint32_t m_action;
    uint8_t m_slot;
    uint32_t m_commitTimeout;
};

#endif
