#ifndef VARDEX_COMMANDMOD_ATACMDS_H
#define VARDEX_COMMANDMOD_ATACMDS_H

#include "commandstatus.h"
#include "copyptr.h"
#include "requestrecords.h"

#include <cstdint>
#include <string>

class ATADevice;

// ATA commands: identify, log reads, request sense and the sanitize family.
// Each command holds one ATA request with the task-file registers to send
// (the system interface carries it to the drive as an ATA pass-through) and
// keeps the eleven register bytes the drive returned.
//
// Commands are data: the constructor builds the whole task file, direction
// and data buffer, readable through request() without a device; the send
// sends that request unchanged.
//
// Status: the low-level status of the send; command and device status are 0
// and no status text is offered. Users judge the returned registers.
class ATACommand : public CommandStatus {
public:
    enum { RETURNED_REGISTER_COUNT = 11 };

    ATACommand();
    ~ATACommand() override;
    // The request may point into the command's own buffer.
    ATACommand(const ATACommand &) = delete;
    ATACommand &operator=(const ATACommand &) = delete;

    uint32_t getLowLevelStatus() const override;
    uint16_t getCommandStatus() const override;
    uint16_t getDeviceStatus() const override;
    bool hasStatusText() const override;
    const char *getStatusText() const override;

    // Clears the returned registers, copies the time-out into the request,
    // sends, runs complete after a successful send, and copies the request's
    // returned registers (also after a failed send). The answer of send.
    bool execute(ATADevice &device);

    void setTimeout(uint32_t seconds) { m_timeout = seconds; }

    Interface::SysMod::Command::ATARequest *request() { return &m_request; }
    const Interface::SysMod::Command::ATARequest *request() const { return &m_request; }

    // The registers returned by the last execution, in the order error,
    // count 15:8, count 7:0, LBA 31:24, LBA 7:0, LBA 39:32, LBA 15:8,
    // LBA 47:40, LBA 23:16, device, status; zero before.
    const uint8_t *returnedRegisters() const { return m_returnedRegisters; }
    // Those eleven bytes as "%02X" groups separated by single blanks.
    std::string returnedRegistersText() const;

    // ERR (bit 0) of the returned status register.
    bool isStatusError() const;
    // The last execution completed without returning registers (the drive's
    // translation answered only the plain form); they read zero then.
    bool registersUnknown() const { return m_request.registersUnknown; }

protected:
    // Post-processing after a successful send; nothing in the base.
    virtual void complete();
    // The transport's answer.
    virtual bool send(ATADevice &device);

    uint8_t m_returnedRegisters[RETURNED_REGISTER_COUNT];
    Interface::SysMod::Command::ATARequest m_request;

private:
    uint32_t m_timeout;
};

// ATA command codes used here.
enum : uint8_t {
    ATA_REQUEST_SENSE_DATA_EXT = 0x0B,
    ATA_READ_LOG_EXT = 0x2F,
    ATA_SANITIZE_DEVICE = 0xB4,
    ATA_IDENTIFY_DEVICE = 0xEC
};
enum : uint32_t { ATA_IDENTIFY_SIZE = 512 };

// IDENTIFY DEVICE into an owned 512-byte buffer. After a successful send the
// text fields (serial number, firmware revision, model number) and the world
// wide name read in byte order, and the 48-bit sector count at bytes 200-207
// is in host order.
class ATAIdentify : public ATACommand {
public:
    enum {
        SERIAL_NUMBER_OFFSET = 20,
        SERIAL_NUMBER_SIZE = 20,
        FIRMWARE_REVISION_OFFSET = 46,
        FIRMWARE_REVISION_SIZE = 8,
        MODEL_NUMBER_OFFSET = 54,
        MODEL_NUMBER_SIZE = 40,
        SECTOR_COUNT_OFFSET = 200,
        WORLD_WIDE_NAME_OFFSET = 216,
        WORLD_WIDE_NAME_SIZE = 8
    };

    ATAIdentify();
    ~ATAIdentify() override;

    // The owned reply buffer; read it after a successful execute.
    Common::copy_ptr<unsigned char> &buffer() { return m_buffer; }
    const Common::copy_ptr<unsigned char> &buffer() const { return m_buffer; }

protected:
    void complete() override;

private:
    Common::copy_ptr<unsigned char> m_buffer;
};

// READ LOG EXT of pageCount pages from page pageNumber of a log into the
// caller's buffer of length bytes (it must outlive the execution).
class ATAReadLogExt : public ATACommand {
public:
    ATAReadLogExt(uint8_t logAddress, uint8_t pageNumber, uint8_t pageCount, uint8_t *buffer,
                  uint16_t length);
    ~ATAReadLogExt() override;
};

// REQUEST SENSE DATA EXT, no data.
class ATARequestSense : public ATACommand {
public:
    ATARequestSense();
    ~ATARequestSense() override;
};

// A SANITIZE DEVICE command (no data) with its feature and count registers.
class ATASanitizeCommand : public ATACommand {
public:
    enum : uint8_t {
        STATUS_EXT = 0x00,
        CRYPTO_SCRAMBLE_EXT = 0x11,
        BLOCK_ERASE_EXT = 0x12,
        OVERWRITE_EXT = 0x14
    };

    ~ATASanitizeCommand() override;

    // ABRT (bit 2) of the returned error register.
    bool isAborted() const;

protected:
    ATASanitizeCommand(uint8_t feature, uint8_t count);
};

// SANITIZE STATUS EXT: reads the sanitize state and progress.
class ATAGetSanitizeStatus : public ATASanitizeCommand {
public:
    ATAGetSanitizeStatus();
    ~ATAGetSanitizeStatus() override;

    // The registers came from fixed-format sense data (response code 0x70 or
    // 0x71), which carries only part of them.
    bool isFixedFormat() const;
    // Bit 6 of the byte returned in the LBA 47:40 position: in fixed format
    // that byte is the translation's flags byte, whose bit 6 says that count
    // 15:8 is not zero.
    bool isCountUpperNonZero() const;
    // count 15:8 and 7:0: the sanitize status bits.
    uint16_t getCount() const;
    // LBA 15:8 and 7:0: the progress indication, 0 to 0xFFFF.
    uint16_t getProgress() const;
};

// SANITIZE STATUS EXT with CLEAR SANITIZE OPERATION FAILED.
class ATAClearFailedSanitize : public ATASanitizeCommand {
public:
    ATAClearFailedSanitize();
    ~ATAClearFailedSanitize() override;
};

// The erasing sanitize operations. With failureMode non-zero a failed
// sanitize may be left without restriction (bit 4 of the count register).
// The LBA registers carry the signature each operation requires.

// OVERWRITE EXT: one pass of the zero pattern; signature 0x4F57 in LBA 47:32.
class ATASanitizeOverwrite : public ATASanitizeCommand {
public:
    explicit ATASanitizeOverwrite(uint8_t failureMode);
    ~ATASanitizeOverwrite() override;
};

// CRYPTO SCRAMBLE EXT: signature 0x43727970 in LBA 31:0.
class ATASanitizeCryptoScramble : public ATASanitizeCommand {
public:
    explicit ATASanitizeCryptoScramble(uint8_t failureMode);
    ~ATASanitizeCryptoScramble() override;
};

// BLOCK ERASE EXT: signature 0x426B4572 in LBA 31:0.
class ATASanitizeBlockErase : public ATASanitizeCommand {
public:
    explicit ATASanitizeBlockErase(uint8_t failureMode);
    ~ATASanitizeBlockErase() override;
};

#endif
