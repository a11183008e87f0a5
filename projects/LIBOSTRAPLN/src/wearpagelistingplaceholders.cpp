#include "reportpages.h"

// The SSD wear-gauge page and the adapter listing listed in
// ostraplnplaceholders.h: there is no page and the listing writes nothing.
namespace OSTRAPLN_PRIVATE {

const std::string &ssdWearGaugePageText() {
    static const std::string none;
    return none;
}

void writeAdapterListing(const std::string &, Common::OutputStream &) {}

} // namespace OSTRAPLN_PRIVATE
