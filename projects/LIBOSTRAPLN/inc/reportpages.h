#ifndef VARDEX_LIBOSTRAPLN_REPORTPAGES_H
#define VARDEX_LIBOSTRAPLN_REPORTPAGES_H

#include "outputstream.h"

#include <cstddef>
#include <string>
#include <vector>

// The fixed texts and listings that the report archive carries besides the
// rendered report, and the reading of the management agent's spool logs.
namespace OSTRAPLN_PRIVATE {

// The built-in viewer page of the diagnostic report, holding the marker
// where the HTML rendering goes.
const std::string &viewerPageText();

// The built-in SSD wear-gauge page, stored unchanged.
const std::string &ssdWearGaugePageText();

// The page the SSD wear-gauge archive holds: the built-in page itself, or,
// where the system refused nodes, the page with a banner of the messages
// (deniedNodesNoted), one a line, above its summary.
std::string ssdWearGaugePage(const std::vector<std::string> &refusals);

// The low-level listing of the storage adapters and their volumes, found now
// (controllerinfolisting.h).
void writeAdapterListing(const std::string &first, Common::OutputStream &out);

// The spool folder and file names of a controller's serial logs, found by
// its unique id below the library's root; false when it has none.
bool getSerialLogPaths(const std::string &uniqueId, std::string &directory, std::string &name,
                       std::string &oldName);

// Reads one spool log into a new array (the caller frees it with delete[]);
// false, data untouched, when it cannot be read.
struct MemberData;
bool readSerialLogFile(const std::string &directory, const std::string &name, MemberData &data);

} // namespace OSTRAPLN_PRIVATE

#endif
