#include "plreporthelper.h"
#include "reportgenerator.h"
#include "reportpages.h"

// The report stages listed in ostraplnplaceholders.h: each does nothing, so a
// report holds its header only and builds no archive.
namespace OSTRAPLN_PRIVATE {

void CReportGenerator::ReportControllerSection(Common::shared_ptr<Core::Device>,
                                               Common::shared_ptr<PropertyComposite>, bool, bool) {}

void PLReportHelper::BuildReportArchive(const std::string &, bool, std::time_t) {}

// No built-in pages, no adapter listing and no spool logs.
const std::string &viewerPageText() {
    static const std::string none;
    return none;
}

const std::string &ssdWearGaugePageText() {
    static const std::string none;
    return none;
}

void writeAdapterListing(const std::string &, Common::OutputStream &) {}

bool getSerialLogPaths(const std::string &, std::string &directory, std::string &, std::string &) {
    directory.clear();
    return false;
}

bool readSerialLogFile(const std::string &, const std::string &, MemberData &) { return false; }

} // namespace OSTRAPLN_PRIVATE
