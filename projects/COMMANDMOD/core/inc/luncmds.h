#ifndef VARDEX_COMMANDMOD_LUNCMDS_H
#define VARDEX_COMMANDMOD_LUNCMDS_H

#include "list.h"
#include "scsicmds.h"

#include <cstdint>
#include <string>

// One 8-byte LUN address of a plain LUN list, as received.
struct LunAddress {
    uint8_t bytes[8];
};

// One 24-byte entry of an extended LUN list, as received.
struct LunEntry {
    uint8_t bytes[24];
};

// The controller's REPORT LOGICAL LUNS (0xC2), in two passes: the 8-byte
// header for the list length, then the whole list. Format 0 lists 8-byte
// entries, any other format 24-byte ones. Entries accumulate over sends.
class ReportLogicalLuns : public ScsiCommand {
public:
    typedef Common::list<LunAddress> LunList;
    // The largest list length accepted from a first reply.
    enum : uint32_t { MAX_LIST_LENGTH = 0x1000000 };

    ReportLogicalLuns();
    explicit ReportLogicalLuns(uint8_t format);
    ~ReportLogicalLuns() override;

    // The first pass.
    bool commandBlock(CommandBlock &block) const override;
    // Either pass: the list request with that allocation length.
    CommandBlock listBlock(uint32_t allocationLength, uint8_t format) const;

    // Appends the entry at its address (8 bytes here, 24 in ReportLogicalLunsEx).
    virtual void addLun(const uint8_t *entry);

    LunList::iterator lunsBegin() { return m_luns.begin(); }
    LunList::iterator lunsEnd() { return m_luns.end(); }

protected:
    bool send(SCSIDevice &device) override;

private:
    uint8_t m_format;
    LunList m_luns;
};

// REPORT LOGICAL LUNS in the extended format 1, 24-byte entries.
class ReportLogicalLunsEx : public ReportLogicalLuns {
public:
    typedef Common::list<LunEntry> EntryList;

    ReportLogicalLunsEx();
    ~ReportLogicalLunsEx() override;

    void addLun(const uint8_t *entry) override;

    EntryList::iterator entriesBegin() { return m_entries.begin(); }
    EntryList::iterator entriesEnd() { return m_entries.end(); }

private:
    EntryList m_entries;
};

// REPORT PHYSICAL LUNS (0xC3) in the extended format 2, 24-byte entries, in
// the same two passes.
class ReportPhysicalLunsType2 : public ScsiCommand {
public:
    typedef Common::list<LunEntry> EntryList;
    enum : uint8_t { FORMAT = 2 };

    ReportPhysicalLunsType2();
    ~ReportPhysicalLunsType2() override;

    bool commandBlock(CommandBlock &block) const override;
    CommandBlock listBlock(uint32_t allocationLength) const;

    EntryList::iterator entriesBegin() { return m_entries.begin(); }
    EntryList::iterator entriesEnd() { return m_entries.end(); }

protected:
    bool send(SCSIDevice &device) override;

private:
    EntryList m_entries;
};

// The controller's bus rescan request.
class CISSScan : public ScsiCommand {
public:
    CISSScan();
    bool commandBlock(CommandBlock &block) const override;
};

// The device identification page (VPD 0x83), read into 157 bytes.
enum : uint32_t { VPD_PAGE_83_SIZE = 157 };

// Every designator of the device identification page, in page order.
class VPDPage83 : public ScsiCommand {
public:
    struct Designator {
        uint8_t codeSet;                 // byte 0 bits 3-0
        uint8_t protocolIdentifier;      // byte 0 bits 7-4
        uint8_t designatorType;          // byte 1 bits 3-0
        uint8_t association;             // byte 1 bits 5-4
        uint8_t protocolIdentifierValid; // byte 1 bit 7
        uint8_t designatorLength;        // byte 3
        std::string identifier;          // the designator's bytes
        std::string identifierText;      // the same as upper-case hex pairs
    };
    typedef Common::list<Designator> DesignatorList;

    VPDPage83();
    ~VPDPage83() override;

    bool commandBlock(CommandBlock &block) const override;

    // Replaces the designators by those of a reply of size bytes; false for
    // a reply that is not page 0x83 or whose page length (bytes 2-3) is 7 or less.
    bool parseReply(const uint8_t *reply, uint32_t size);

    DesignatorList::iterator designatorsBegin() { return m_designators.begin(); }
    DesignatorList::iterator designatorsEnd() { return m_designators.end(); }

protected:
    bool send(SCSIDevice &device) override;

private:
    DesignatorList m_designators;
};

// A volume's unique identifier from the device identification page: the
// 16-byte NAA IEEE Registered Extended designator into output bytes 0-15
// and a 4-byte vendor-specific designator into bytes 16-19 (bytes 20-23 are
// never written). Execute answers true exactly when output bytes 0-15 are
// not all zero, so the caller zeroes the output first.
class VolumeIdentification : public ScsiCommand {
public:
    enum { OUTPUT_SIZE = 24 };

    explicit VolumeIdentification(uint8_t *output);
    ~VolumeIdentification() override;

    bool commandBlock(CommandBlock &block) const override;

    // Takes the identifiers of a reply of size bytes into the output.
    void parseReply(const uint8_t *reply, uint32_t size);

protected:
    bool send(SCSIDevice &device) override;

private:
    uint8_t *m_output;
};

#endif
