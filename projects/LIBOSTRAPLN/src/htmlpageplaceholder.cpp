#include "reportpages.h"

// The viewer page listed in ostraplnplaceholders.h: there is none.
namespace OSTRAPLN_PRIVATE {

const std::string &viewerPageText() {
    static const std::string none;
    return none;
}

} // namespace OSTRAPLN_PRIVATE
