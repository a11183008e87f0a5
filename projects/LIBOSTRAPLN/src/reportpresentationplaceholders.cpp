#include "reportpresentation.h"

// The status service listed in ostraplnplaceholders.h.
namespace OSTRAPLN_PRIVATE {

void analyzeDeviceStatus(Common::shared_ptr<Core::Device>,
                         Common::map<std::string, std::string> &) {}

} // namespace OSTRAPLN_PRIVATE
