#include "plreporthelper.h"
#include "reportgenerator.h"

// The report stages listed in ostraplnplaceholders.h: each does nothing, so a
// report holds its header only and builds no archive.
namespace OSTRAPLN_PRIVATE {

void CReportGenerator::ReportControllerSection(Common::shared_ptr<Core::Device>,
                                               Common::shared_ptr<PropertyComposite>, bool, bool) {}

void PLReportHelper::BuildReportArchive(const std::string &, bool, std::time_t) {}

} // namespace OSTRAPLN_PRIVATE
