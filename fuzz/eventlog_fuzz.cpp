// The event-log decoder on an arbitrary configuration data area: the bytes
// as the report summaries hand them over (the whole "RIS Hex Dump" value:
// the dump's bytes, then zeros), and as they stand, with their own count,
// so that a log cut short anywhere is decoded too. Every decoded event has
// a number below its log's count.
#include "eventlog.h"
#include "fuzztexts.h"
#include "textreportscanner.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

namespace PLN = OSTRAPLN_PRIVATE;

void eventLogFuzzDecode(const std::vector<unsigned char> &bytes) {
    const std::size_t count = bytes.size();
    Common::list<PLN::EventLogEntry> entries;
    std::string serialNumber;
    if (!PLN::decodeEventLog(bytes.empty() ? nullptr : bytes.data(), &count, entries, serialNumber))
        FuzzTexts::fail("event log", "decoding failed");
    const std::size_t events = count >= PLN::EVENT_LOG_COUNT_OFFSET + 2
                                   ? std::size_t(bytes[PLN::EVENT_LOG_COUNT_OFFSET]) << 8 |
                                         bytes[PLN::EVENT_LOG_COUNT_OFFSET + 1]
                                   : 0;
    if (serialNumber.size() > PLN::EVENT_LOG_SERIAL_SIZE || entries.size() > events)
        FuzzTexts::fail("event log", "a longer serial number or more events than the log holds");
    for (Common::list<PLN::EventLogEntry>::iterator at = entries.begin(); at != entries.end(); ++at)
        if (at->m_index >= events)
            FuzzTexts::fail("event log", "an event number past the count");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    PLN::initEventStrings();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // One area for every input (it is as large as a dump value): the
    // input's bytes, then zeros.
    const size_t dump = PLN::TextReportScanner::HEX_DUMP_SIZE;
    static std::vector<unsigned char> area(dump, 0);
    const size_t used = size < dump ? size : dump;
    if (used != 0)
        std::memcpy(area.data(), data, used);
    eventLogFuzzDecode(area);
    std::memset(area.data(), 0, used);
    eventLogFuzzDecode(std::vector<unsigned char>(data, data + size));
    return 0;
}
