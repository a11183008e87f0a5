#include "statusrules.h"

// The status service listed in ostraplnplaceholders.h.
namespace OSTRAPLN_PRIVATE {

void addArrayControllerStatusMessages(Common::shared_ptr<Core::Device>, StatusMessageLists &) {}

} // namespace OSTRAPLN_PRIVATE
