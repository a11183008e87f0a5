/*
 * Works out in which order the entries of a drive error log ring are to be listed, oldest first.
 * The read method is fed name and value pairs and keeps the two counters it recognises; order then
 * turns them into entry indices, so it is meaningful only after both counters have been seen.
 */
#include "driveerrorlogring.h"

#include "stringutils.h"

namespace Operations {

namespace {

// The characters after the value's two-character "0x" prefix, at most
// count of them; empty for a text too short to have any.
std::string ringCounterDigits(const std::string &value, std::size_t count) {
    return value.size() > 2 ? value.substr(2, count) : std::string();
}

} // namespace

const char *const DriveErrorLogRing::ENTRIES_MEMBER = "PhysicalDriveErrorLogEntries";

// Other names are ignored. The error total counts only when the pair is a member, while
// wEntryCount is taken either way.
void DriveErrorLogRing::read(bool isMember, const std::string &name, const std::string &value) {
    unsigned int number = 0;
    if (isMember && name == "dwErrorsLogged") {
        // Seeded with the stored counter, so a conversion that leaves number untouched keeps the
        // earlier value.
        number = m_errorsLogged;
        Common::hexStringToUInt32(ringCounterDigits(value, 8), &number);
        m_errorsLogged = number;
    } else if (name == "wEntryCount") {
        number = m_ringSize;
        // Pads the four digits of a word to eight: 0x0014 is converted as 00000014, which is 20.
        Common::hexStringToUInt32("0000" + ringCounterDigits(value, 4), &number);
        m_ringSize = number;
    }
}

// Returns indices below entryCount only, however large the counters are; with no errors logged the
// list is empty.
std::vector<std::size_t> DriveErrorLogRing::order(std::size_t entryCount) const {
    std::vector<std::size_t> order;
    if (m_errorsLogged > m_ringSize && m_ringSize > 0) {
        // Once the ring has wrapped, the slot to be overwritten next holds the oldest entry. With
        // 25 errors in a ring of 20, start is 5, and the order is 5 to 19 followed by 0 to 4.
        const std::size_t start = m_errorsLogged % m_ringSize;
        for (std::size_t i = start; i < entryCount; ++i)
            order.push_back(i);
        for (std::size_t i = 0; i < start && i < entryCount; ++i)
            order.push_back(i);
    } else {
        // Not wrapped yet, so the entries already lie in order from index 0; a ring that is
        // exactly full also takes this path.
        for (std::size_t i = 0; i < m_errorsLogged && i < entryCount; ++i)
            order.push_back(i);
    }
    return order;
}

} // namespace Operations
