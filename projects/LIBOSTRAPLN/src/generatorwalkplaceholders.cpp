#include "reportgenerator.h"

// The section walk and the error analysis listed in ostraplnplaceholders.h:
// no device gets a node and no error is listed.
namespace OSTRAPLN_PRIVATE {

void CReportGenerator::ReportControllerSection(Common::shared_ptr<Core::Device>,
                                               Common::shared_ptr<PropertyComposite>, bool, bool) {}

void CReportGenerator::AnalyzeDeviceTree(Common::shared_ptr<Core::Device>,
                                         Common::shared_ptr<PropertyComposite>) {}

Common::shared_ptr<PropertyComposite>
CReportGenerator::AddErrorEntry(Common::shared_ptr<Core::Device>,
                                Common::shared_ptr<PropertyComposite>, const std::string &,
                                const std::string &) {
    return Common::shared_ptr<PropertyComposite>();
}

} // namespace OSTRAPLN_PRIVATE
