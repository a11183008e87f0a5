#ifndef VARDEX_DIAGNOSTICMOD_DRIVEERRORLOGRING_H
#define VARDEX_DIAGNOSTICMOD_DRIVEERRORLOGRING_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Operations {

// A drive error log's ring of entries as its dump tells it: the count of
// errors logged and the ring's size come from the value texts of its
// "dwErrorsLogged" and "wEntryCount" members, which the dump writes before
// the entries ("PhysicalDriveErrorLogEntries"). The report shows the entries
// in logging order, and only those; the decoder leaves the others empty when
// its reader says so.
class DriveErrorLogRing {
public:
    // The member structure that holds the entries.
    static const char *const ENTRIES_MEMBER;

    DriveErrorLogRing() : m_errorsLogged(0), m_ringSize(0) {}

    // One child of the log's structure node, before the entries: its value
    // text ("0x" and hex digits) sets the count of a member named
    // "dwErrorsLogged", or the ring size of any node named "wEntryCount", as
    // Common::hexStringToUInt32 reads the first 8 characters after "0x" (for
    // the ring size the first 4, behind four zeros).
    void read(bool isMember, const std::string &name, const std::string &value);

    // The positions of entryCount stored entries in logging order. A ring
    // that has wrapped starts at its oldest entry (errors logged modulo the
    // ring size) and lists every entry once; otherwise only the first
    // errors-logged entries hold anything. A ring size of 0 cannot place the
    // oldest entry: the entries are then taken in stored order, as an
    // unwrapped ring's are.
    std::vector<std::size_t> order(std::size_t entryCount) const;

private:
    uint32_t m_errorsLogged;
    uint32_t m_ringSize;
};

} // namespace Operations

#endif
