#ifndef VARDEX_COMMANDMOD_SCSICMDS_H
#define VARDEX_COMMANDMOD_SCSICMDS_H

#include "commandstatus.h"
#include "map.h"
#include "requestrecords.h"

#include <cstdint>
#include <string>

class SCSIDevice;
class LogicalIODevice;

// The command block of one send as a command builds it, without a device:
// CDB bytes (unused bytes zero), direction code, data pointer and the number
// of data bytes offered. Commands that use a buffer of their own during the
// send leave data null here.
struct CommandBlock {
    CommandBlock();

    uint8_t cdb[16];
    uint8_t cdbLength;
    uint32_t direction;
    uint8_t *data;
    uint32_t dataLength;
};

// The base of every command that reaches a device as a SCSI command block.
// A caller constructs it on the stack, may set a time-out and the cache
// flags, and calls execute with the device's SCSI transport. Execute lends
// the command a sense buffer, lets send build and send the block (and after
// a good reply, afterReply work on it), and fills the status part from what
// the transport wrote back. Command status 2 (data
// underrun) and 3 (data overrun) count as success.
class ScsiCommand : public SCSIStatus {
public:
    enum { SENSE_BUFFER_SIZE = 32 };

    ScsiCommand();
    ~ScsiCommand() override;

    bool execute(SCSIDevice &device);

    void setTimeout(uint32_t seconds) { m_timeout = seconds; }
    void setSkipCacheStore(bool skip) { m_skipCacheStore = skip; }
    void setSkipCacheLookup(bool skip) { m_skipCacheLookup = skip; }
    bool skipCacheStore() const { return m_skipCacheStore; }
    bool skipCacheLookup() const { return m_skipCacheLookup; }
    Interface::SysMod::Command::SCSIRequest *request() { return &m_request; }
    const Interface::SysMod::Command::SCSIRequest *request() const { return &m_request; }

    // The block the next send uses (its first block, for commands that send
    // more than one). False when the command cannot be built and would fail
    // without sending; the base builds nothing.
    virtual bool commandBlock(CommandBlock &block) const;

protected:
    // Builds the command's block (commandBlock) and sends it; true when the
    // transport answered true and the SCSI status is 0, then after afterReply.
    // False without sending when the block cannot be built. Commands that
    // send more than one block, or data of their own, override it.
    virtual bool send(SCSIDevice &device);
    // The step after a good reply of send: converts the reply in place or
    // reads it. The base does nothing.
    virtual void afterReply();

    // Sends the request as it stands; true when the transport answered true
    // and the SCSI status is 0.
    bool sendRequest(SCSIDevice &device);
    // Points the request at the block, sends it and detaches the CDB again.
    bool sendCommandBlock(SCSIDevice &device, CommandBlock &block);
    // The same with data, a buffer of the command's own that lives only for
    // this send: the request lets go of it afterwards.
    bool sendWithOwnData(SCSIDevice &device, CommandBlock &block, uint8_t *data);
    // Lets the sense data of this execution land in a buffer of the command's
    // caller instead of the one execute lends.
    void attachSenseBuffer(uint8_t *sense, uint32_t length);

private:
    void decodeSense(const uint8_t *sense, uint32_t length);

    Interface::SysMod::Command::SCSIRequest m_request;
    bool m_skipCacheStore;
    bool m_skipCacheLookup;
    uint32_t m_timeout;
    uint32_t m_senseCapacity; // bytes behind the request's sense pointer during an execution
};

// A block read or write on a logical drive.
class LogicalIOCommand {
public:
    LogicalIOCommand(bool write, uint8_t *buffer, uint32_t size, uint16_t blockSize,
                     uint64_t startBlock);
    virtual ~LogicalIOCommand();

    bool execute(LogicalIODevice &device);
    Interface::SysMod::Command::LogicalIORequest *request() { return &m_request; }
    const Interface::SysMod::Command::LogicalIORequest *request() const { return &m_request; }

protected:
    virtual bool send(LogicalIODevice &device);

private:
    Interface::SysMod::Command::LogicalIORequest m_request;
};

// A SAS management protocol request to an expander.
class SMPCommand {
public:
    SMPCommand();
    virtual ~SMPCommand();

    bool execute(SCSIDevice &device);
    Interface::SysMod::Command::SMPRequest *request() { return &m_request; }
    const Interface::SysMod::Command::SMPRequest *request() const { return &m_request; }

protected:
    virtual bool send(SCSIDevice &device);

private:
    Interface::SysMod::Command::SMPRequest m_request;
};

// --- standard commands --------------------------------------------------------
//
// Every command keeps the caller's buffer pointer (the buffer must outlive
// the execution) and builds its CDB at every send. The data offered never
// exceeds what the CDB's length field asks for.

// Standard INQUIRY of length bytes (at most 65535).
class SCSIIdentify : public ScsiCommand {
public:
    SCSIIdentify(uint8_t *buffer, uint32_t length);
    bool commandBlock(CommandBlock &block) const override;

private:
    uint8_t *m_buffer;
    uint32_t m_length;
};

// Standard INQUIRY of 95 bytes.
class ReportStandardInquiry : public ScsiCommand {
public:
    explicit ReportStandardInquiry(uint8_t *buffer);
    bool commandBlock(CommandBlock &block) const override;

private:
    uint8_t *m_buffer;
};

// INQUIRY of a vital product data page, length bytes (at most 65535).
class SCSIReadVPDPage : public ScsiCommand {
public:
    SCSIReadVPDPage(uint8_t *buffer, uint32_t length, uint8_t pageCode);
    bool commandBlock(CommandBlock &block) const override;

private:
    uint8_t *m_buffer;
    uint32_t m_length;
    uint8_t m_pageCode;
};

// A fixed-size VPD page read: page code and size are the class's.
class FixedVPDPage : public ScsiCommand {
public:
    bool commandBlock(CommandBlock &block) const override;

protected:
    FixedVPDPage(uint8_t *buffer, uint8_t pageCode, uint8_t length);

private:
    uint8_t *m_buffer;
    uint8_t m_pageCode;
    uint8_t m_length;
};

// Unit serial number page, 255 bytes.
class VPDPage80 : public FixedVPDPage {
public:
    explicit VPDPage80(uint8_t *buffer);
};

// Extended INQUIRY data page, 64 bytes.
class VPDPage86 : public FixedVPDPage {
public:
    explicit VPDPage86(uint8_t *buffer);
};

// Vendor page 0xD0, 60 bytes.
class VPDPageD0 : public FixedVPDPage {
public:
    explicit VPDPageD0(uint8_t *buffer);
};

// READ CAPACITY(10) into 8 bytes; after a good reply both words are host order.
class SCSIReadCapacity10 : public ScsiCommand {
public:
    SCSIReadCapacity10(uint32_t logicalBlockAddress, uint8_t *buffer);
    bool commandBlock(CommandBlock &block) const override;

protected:
    void afterReply() override;

private:
    uint32_t m_lba;
    uint8_t *m_buffer;
};

// READ CAPACITY(16) into 32 bytes; after a good reply the 64-bit word at
// byte 0 and the 32-bit word at byte 8 are host order.
class SCSIReadCapacity16 : public ScsiCommand {
public:
    SCSIReadCapacity16(uint64_t logicalBlockAddress, uint8_t *buffer);
    bool commandBlock(CommandBlock &block) const override;

protected:
    void afterReply() override;

private:
    uint64_t m_lba;
    uint8_t *m_buffer;
};

// READ and WRITE. The transfer length is the byte count in whole blocks; a
// block size of 0, or a block count that the CDB cannot carry, fails
// without sending. Only the whole blocks are offered as data.
class SCSIRead10 : public ScsiCommand {
public:
    SCSIRead10(uint32_t logicalBlockAddress, uint8_t *buffer, uint32_t byteCount,
               uint16_t blockSize);
    bool commandBlock(CommandBlock &block) const override;

private:
    uint32_t m_lba;
    uint8_t *m_buffer;
    uint32_t m_byteCount;
    uint16_t m_blockSize;
};

// WRITE(10) in 512-byte blocks.
class SCSIWrite10 : public ScsiCommand {
public:
    SCSIWrite10(uint32_t logicalBlockAddress, uint8_t *buffer, uint32_t byteCount);
    bool commandBlock(CommandBlock &block) const override;

private:
    uint32_t m_lba;
    uint8_t *m_buffer;
    uint32_t m_byteCount;
};

class SCSIRead16 : public ScsiCommand {
public:
    SCSIRead16(uint64_t logicalBlockAddress, uint8_t *buffer, uint32_t byteCount,
               uint16_t blockSize);
    bool commandBlock(CommandBlock &block) const override;

private:
    uint64_t m_lba;
    uint8_t *m_buffer;
    uint32_t m_byteCount;
    uint16_t m_blockSize;
};

class SCSIWrite16 : public ScsiCommand {
public:
    SCSIWrite16(uint64_t logicalBlockAddress, uint8_t *buffer, uint32_t byteCount,
                uint16_t blockSize);
    bool commandBlock(CommandBlock &block) const override;

private:
    uint64_t m_lba;
    uint8_t *m_buffer;
    uint32_t m_byteCount;
    uint16_t m_blockSize;
};

// MODE SENSE(10) of one page (page control and page code in pageByte),
// block descriptors disabled, length bytes (at most 65535).
class SCSIModeSense : public ScsiCommand {
public:
    SCSIModeSense(uint8_t *buffer, uint32_t length, uint8_t pageByte, uint8_t subpage);
    bool commandBlock(CommandBlock &block) const override;

private:
    uint8_t *m_buffer;
    uint32_t m_length;
    uint8_t m_pageByte;
    uint8_t m_subpage;
};

// MODE SENSE(10) of all pages (current values) into a buffer of its own,
// split into the header (mode parameter header and block descriptors) and
// the pages by page code.
class ModeSense10 : public ScsiCommand {
public:
    enum : uint32_t { REPLY_SIZE = 0xFC00 };
    typedef Common::map<uint8_t, std::string, Common::less<uint8_t>> PageMap;

    ModeSense10();
    ~ModeSense10() override;
    bool commandBlock(CommandBlock &block) const override;

    // The header of the last good reply; empty before.
    std::string getHeader() const { return m_header; }
    // The pages in ascending page-code order; each text is the whole page
    // as received (page code byte, length byte, parameters).
    PageMap::iterator pagesBegin() { return m_pages.begin(); }
    PageMap::iterator pagesEnd() { return m_pages.end(); }

    // Splits a reply of size bytes into header and pages; false for an empty
    // or too short reply (header and pages then stay empty); a reply of its
    // header alone gives no page. A page that would extend beyond the mode
    // data or the reply ends the walk.
    bool parseReply(const uint8_t *reply, uint32_t size);

protected:
    bool send(SCSIDevice &device) override;

private:
    std::string m_header;
    PageMap m_pages;
};

// MODE SELECT(10) of length bytes (at most 65535) from the buffer.
class SCSIModeSelect : public ScsiCommand {
public:
    SCSIModeSelect(uint8_t *buffer, uint32_t length, uint8_t pageFormat, uint8_t savePages);
    bool commandBlock(CommandBlock &block) const override;

private:
    uint8_t *m_buffer;
    uint32_t m_length;
    uint8_t m_pageFormat;
    uint8_t m_savePages;
};

// MODE SELECT(6) of length bytes.
class ModeSelect6 : public ScsiCommand {
public:
    ModeSelect6(uint8_t *buffer, uint8_t length);
    bool commandBlock(CommandBlock &block) const override;

private:
    uint8_t *m_buffer;
    uint8_t m_length;
};

// LOG SELECT. The parameter list is sent only for page code 0 and subpage 0;
// for any other page the CDB asks for no data and none is offered.
class SCSILogSelect : public ScsiCommand {
public:
    SCSILogSelect(uint8_t *buffer, uint32_t length, uint8_t pageCode, uint8_t subpage,
                  uint8_t parameterCodeReset, uint8_t saveParameters, uint8_t pageControl);
    bool commandBlock(CommandBlock &block) const override;

private:
    uint8_t *m_buffer;
    uint32_t m_length;
    uint8_t m_pageCode;
    uint8_t m_subpage;
    uint8_t m_parameterCodeReset;
    uint8_t m_saveParameters;
    uint8_t m_pageControl;
};

// REQUEST SENSE of length bytes (at most 255); never answered from or kept
// in the command cache.
class SCSIRequestSense : public ScsiCommand {
public:
    SCSIRequestSense(uint8_t *buffer, uint32_t length);
    bool commandBlock(CommandBlock &block) const override;

protected:
    bool send(SCSIDevice &device) override;

private:
    uint8_t *m_buffer;
    uint32_t m_length;
};

class TestUnitReady : public ScsiCommand {
public:
    TestUnitReady();
    bool commandBlock(CommandBlock &block) const override;
};

// SANITIZE with the immediate bit. Block erase, cryptographic erase and exit
// failure mode send no data; every other service action sends the command's
// own overwrite parameter list (one pass of a 4-byte zero pattern). The
// buffer and length given are not sent.
class SCSISanitize : public ScsiCommand {
public:
    enum : uint8_t {
        OVERWRITE = 0x01,
        BLOCK_ERASE = 0x02,
        CRYPTOGRAPHIC_ERASE = 0x03,
        EXIT_FAILURE_MODE = 0x1F
    };
    enum { OVERWRITE_LIST_SIZE = 8 };

    SCSISanitize(uint8_t *buffer, uint32_t length, uint8_t serviceAction,
                 uint8_t allowUnrestrictedExit);
    bool commandBlock(CommandBlock &block) const override;

protected:
    bool send(SCSIDevice &device) override;

private:
    bool sendsOverwriteList() const;

    uint8_t *m_buffer;
    uint32_t m_length;
    uint8_t m_serviceAction;
    uint8_t m_allowUnrestrictedExit;
};

// REPORT SUPPORTED OPERATION CODES; never answered from or kept in the cache.
class SCSIReportSupportedOpCodes : public ScsiCommand {
public:
    SCSIReportSupportedOpCodes(uint8_t *buffer, uint32_t length, uint8_t operationCode,
                               uint8_t serviceAction, uint8_t reportingOptions);
    bool commandBlock(CommandBlock &block) const override;

protected:
    bool send(SCSIDevice &device) override;

private:
    uint8_t *m_buffer;
    uint32_t m_length;
    uint8_t m_operationCode;
    uint8_t m_serviceAction;
    uint8_t m_reportingOptions;
};

// ATA PASS-THROUGH(16): a subclass fills CDB bytes 1-15 and the direction.
// A sense buffer given here receives the sense data of the execution.
class SCSIATAPassThrough : public ScsiCommand {
public:
    SCSIATAPassThrough(uint8_t *buffer, uint16_t length, uint8_t *sense, uint16_t senseLength);
    bool commandBlock(CommandBlock &block) const override;

    // Given the 16-byte CDB (byte 0 already 0x85, the rest zero), fills bytes
    // 1-15 and sets the request's direction.
    virtual void buildTaskFile(uint8_t *cdb,
                               Interface::SysMod::Command::SCSIRequest &request) const = 0;

protected:
    bool send(SCSIDevice &device) override;

private:
    uint8_t *m_buffer;
    uint16_t m_length;
    uint8_t *m_sense;
    uint16_t m_senseLength;
};

#endif
