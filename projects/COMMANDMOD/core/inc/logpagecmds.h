#ifndef VARDEX_COMMANDMOD_LOGPAGECMDS_H
#define VARDEX_COMMANDMOD_LOGPAGECMDS_H

#include "list.h"
#include "map.h"
#include "scsicmds.h"

#include <cstddef>
#include <cstdint>
#include <string>

// LOG SENSE readers of the drive wear and workload pages, the self-sizing
// vendor block read ReadSOB, and the host-attribute commands over ACCESS
// CONTROL IN (0x86) and OUT (0x87).

enum : uint32_t { LOG_PAGE_BITMAP_SIZE = 32 };

// The supported log pages (page 0): every listed page code sets its bit in
// the caller's 32-byte bitmap (bit c & 7 of byte c >> 3). Bits are only set;
// the caller zeroes the bitmap.
class ReadSupportedLogPages : public ScsiCommand {
public:
    enum : uint32_t { REPLY_SIZE = 260 };

    explicit ReadSupportedLogPages(uint8_t *bitmap);
    bool commandBlock(CommandBlock &block) const override;

    // Sets the bits of the page codes listed in a page 0 reply: reply byte 3
    // entries from byte 4, as far as the reply holds them.
    static void updateBitmap(const uint8_t *reply, size_t size, uint8_t *bitmap);

protected:
    ReadSupportedLogPages(uint8_t *bitmap, uint8_t pageByte, uint16_t allocationLength,
                          uint32_t replySize);
    bool send(SCSIDevice &device) override;

private:
    uint8_t *m_bitmap;
    uint8_t m_pageByte;
    uint16_t m_allocationLength;
    uint32_t m_replySize;
};

// The same list of an NVMe drive behind a controller (cumulative values), 512 bytes.
class ReadNVMESupportedLogPages : public ReadSupportedLogPages {
public:
    enum : uint32_t { NVME_REPLY_SIZE = 512 };

    explicit ReadNVMESupportedLogPages(uint8_t *bitmap);
};

// A LOG SENSE of a fixed page into the caller's buffer.
class FixedLogPage : public ScsiCommand {
public:
    bool commandBlock(CommandBlock &block) const override;

protected:
    FixedLogPage(uint8_t *buffer, uint8_t pageByte, uint16_t parameterPointer,
                 uint16_t allocationLength, uint32_t length);
    void afterReply() override;
    // Converts the reply after a good send; the base converts nothing.
    virtual void convertReply(uint8_t *buffer, uint32_t length) const;

private:
    uint8_t *m_buffer;
    uint8_t m_pageByte;
    uint16_t m_parameterPointer;
    uint16_t m_allocationLength;
    uint32_t m_length;
};

// The vendor workload page 0x36, 260 bytes; after a good reply the 16-bit
// field at bytes 21-22 and the 64-bit fields at bytes 36-43 and 44-51 are
// host order.
class ReadWLLPage : public FixedLogPage {
public:
    enum : uint32_t { BUFFER_SIZE = 260 };
    explicit ReadWLLPage(uint8_t *buffer);

protected:
    void convertReply(uint8_t *buffer, uint32_t length) const override;
};

// Parameter 0 of the informational exceptions page, 16 bytes.
class ReadWLLSmartPageParam0 : public FixedLogPage {
public:
    enum : uint32_t { BUFFER_SIZE = 16 };
    explicit ReadWLLSmartPageParam0(uint8_t *buffer);
};

// Parameter 4 of the informational exceptions page, 12 bytes.
class ReadWLLSmartPageParam4 : public FixedLogPage {
public:
    enum : uint32_t { BUFFER_SIZE = 12 };
    explicit ReadWLLSmartPageParam4(uint8_t *buffer);
};

// The background scan results page, 20 bytes; after a good reply the 32-bit
// field at bytes 8-11 and the 16-bit fields at bytes 14-15, 16-17 and 18-19
// are host order.
class ReadPDLogPage : public FixedLogPage {
public:
    enum : uint32_t { BUFFER_SIZE = 20 };
    explicit ReadPDLogPage(uint8_t *buffer);

protected:
    void convertReply(uint8_t *buffer, uint32_t length) const override;
};

// The solid state media page, 12 bytes.
class ReadSSMLogPage : public FixedLogPage {
public:
    enum : uint32_t { BUFFER_SIZE = 12 };
    explicit ReadSSMLogPage(uint8_t *buffer);
};

// A vendor block read by READ BUFFER mode 5 until its reported size (bytes
// 8-11, big-endian) is stable: first 1024 bytes, then as many as the block
// reports, at most MAX_REREADS times. A block marked A5 A5 5A 5A at bytes 4-7
// is converted to host order word by word (all of it for format versions 0
// and 1, else its first 1024 bytes). A reported size below the 12-byte
// header or beyond the CDB's 24-bit length fails. The command owns the block
// it keeps and releases it with the next send or its destructor.
class ReadSOB : public ScsiCommand {
public:
    enum : uint32_t {
        FIRST_READ_SIZE = 1024,
        HEADER_SIZE = 12,
        MAX_BLOCK_SIZE = 0xFFFFFF,
        MAX_REREADS = 8
    };

    ReadSOB();
    ~ReadSOB() override;
    // The first read.
    bool commandBlock(CommandBlock &block) const override;
    // A read of size bytes (data of the command's own; data stays null).
    static CommandBlock blockRead(uint32_t size);
    // The conversion of a block as read.
    static void convertBlock(uint8_t *block, uint32_t size);

    // The stable block of the last good send; null before or after a failure.
    const uint8_t *getBuffer() const { return m_block; }
    uint32_t getBufferSize() const { return m_blockSize; }

protected:
    bool send(SCSIDevice &device) override;

private:
    ReadSOB(const ReadSOB &) = delete;
    ReadSOB &operator=(const ReadSOB &) = delete;

    void release();
    // Reads a block of size bytes into a new allocation; null on failure.
    uint8_t *readBlock(SCSIDevice &device, uint32_t size);

    uint8_t *m_block;
    uint32_t m_blockSize;
};

// --- host attributes -----------------------------------------------------------

// One record of a host-attribute list, as carried on the wire.
struct HostAttributeEntry {
    uint8_t type;
    uint8_t flags;
    uint8_t identifier[8];
    uint8_t name[16]; // as received, not terminated
    uint32_t value;   // in wire byte order
    uint8_t writeFlag;
};

// One access-control entry.
struct AclEntry {
    uint8_t firstIdentifier[8];
    uint8_t secondIdentifier[8];
    uint8_t flag;
};

typedef Common::list<HostAttributeEntry> HostAttributeList;
typedef Common::list<AclEntry> AclList;
typedef Common::map<uint8_t, std::string, Common::less<uint8_t>> HostModeMap;

// Base of the ACCESS CONTROL IN reports: a 16-byte CDB with the service
// action, the management key at bytes 2-9 and the allocation length.
class AccessControlIn : public ScsiCommand {
public:
    bool commandBlock(CommandBlock &block) const override;
    void setManagementKey(const std::string &key) { m_managementKey = key; }

protected:
    AccessControlIn(uint8_t serviceAction, uint32_t replySize);
    // Sends the report into a zeroed buffer of replySize bytes and, after a
    // good reply, hands the buffer to parseReply.
    bool send(SCSIDevice &device) override;
    virtual void parseReply(const uint8_t *reply, uint32_t size) = 0;

private:
    std::string m_managementKey;
    uint8_t m_serviceAction;
    uint32_t m_replySize;
};

// REPORT HOST ATTRIBUTES: clears the caller's list, then appends one record
// per reported entry (at most 127) and writes the generation.
class ReportHostAttributes : public AccessControlIn {
public:
    enum : uint32_t { REPLY_SIZE = 5088, ENTRY_SIZE = 40, MAX_ENTRIES = 127 };

    ReportHostAttributes(HostAttributeList &entries, uint32_t *generation);
    static void parse(const uint8_t *reply, size_t size, HostAttributeList &entries,
                      uint32_t *generation);

protected:
    bool send(SCSIDevice &device) override;
    void parseReply(const uint8_t *reply, uint32_t size) override;

private:
    HostAttributeList &m_entries;
    uint32_t *m_generation;
};

// REPORT HOST MODES: clears the caller's map, then maps each reported mode
// code to its name (a later entry of the same code replaces the name).
class ReportHostModes : public AccessControlIn {
public:
    enum : uint32_t { REPLY_SIZE = 2588, ENTRY_SIZE = 20 };

    ReportHostModes(HostModeMap &modes, uint32_t *generation);
    static void parse(const uint8_t *reply, size_t size, HostModeMap &modes, uint32_t *generation);

protected:
    bool send(SCSIDevice &device) override;
    void parseReply(const uint8_t *reply, uint32_t size) override;

private:
    HostModeMap &m_modes;
    uint32_t *m_generation;
};

// REPORT ACL: clears the caller's list, then appends the reported entries
// (at most 64) and writes the reported flag.
class SSP1ReportACL : public AccessControlIn {
public:
    enum : uint32_t { REPLY_SIZE = 2568, ENTRY_SIZE = 40 };

    SSP1ReportACL(uint8_t *flag, AclList &entries);
    static void parse(const uint8_t *reply, size_t size, uint8_t *flag, AclList &entries);

protected:
    bool send(SCSIDevice &device) override;
    void parseReply(const uint8_t *reply, uint32_t size) override;

private:
    uint8_t *m_flag;
    AclList &m_entries;
};

// MAINTAIN HOST ATTRIBUTES (ACCESS CONTROL OUT): sends the records of the
// list (copied at construction) with the management key, the new key and the generation. A list of
// more records than the parameter list can carry (127) is refused without
// sending.
class MaintainHostAttributes : public ScsiCommand {
public:
    enum : uint32_t { HEADER_SIZE = 28, ENTRY_SIZE = 40, MAX_ENTRIES = 127 };

    MaintainHostAttributes(const HostAttributeList &entries, const std::string &newKey,
                           uint32_t generation);
    // False for a list of more than MAX_ENTRIES records.
    bool commandBlock(CommandBlock &block) const override;
    void setManagementKey(const std::string &key) { m_managementKey = key; }

    // The parameter list as sent; false for too many records.
    bool parameterList(std::string &list) const;

protected:
    bool send(SCSIDevice &device) override;

private:
    HostAttributeList m_entries;
    std::string m_newKey;
    uint32_t m_generation;
    std::string m_managementKey;
};

#endif
