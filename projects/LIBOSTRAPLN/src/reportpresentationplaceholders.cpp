#include "reportpresentation.h"

// The event-log and status services listed in ostraplnplaceholders.h.
namespace OSTRAPLN_PRIVATE {

void initEventStrings() {}

bool decodeEventLog(const unsigned char *, const std::size_t *, Common::list<EventLogEntry> &,
                    std::string &serialNumber) {
    serialNumber.clear();
    return false;
}

void analyzeDeviceStatus(Common::shared_ptr<Core::Device>,
                         Common::map<std::string, std::string> &) {}

} // namespace OSTRAPLN_PRIVATE
