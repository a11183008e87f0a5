#include "pciids.h"

#include "fmitem.h"
#include "stringutils.h"

#include <cctype>

namespace Interface {
namespace SysMod {
namespace Discovery {

const char *const PCI_IDS_PATH = "/usr/share/hwdata/pci.ids";
const char *const PCI_IDS_FALLBACK_PATH = "/usr/share/pci.ids";
const char *const PCI_IDS_DEBIAN_PATH = "/usr/share/misc/pci.ids";

namespace {

// The line from position start on, trimmed; empty when the line is shorter.
std::string nameFrom(const std::string &line, std::string::size_type start) {
    return line.size() > start ? Common::trim(line.substr(start)) : std::string();
}

// A vendor's block of device lines ends at the next vendor line (a hex digit
// first) or at the class section ("C " first).
bool endsVendorBlock(const char *lineStart) {
    return std::isxdigit(static_cast<unsigned char>(lineStart[0])) != 0 ||
           (lineStart[0] == 'C' && lineStart[1] == ' ');
}

// The first of the database paths that is a regular file, or that is a link
// (or a chain of links) naming one: distributions link one path to the
// other (Debian's /usr/share/hwdata/pci.ids names ../misc/pci.ids). The item
// carries the canonical path then; an empty item when there is none.
FMItem chooseDatabase() {
    const char *const paths[] = {PCI_IDS_PATH, PCI_IDS_FALLBACK_PATH, PCI_IDS_DEBIAN_PATH};
    for (const char *path : paths) {
        FMItem candidate(path);
        if (!candidate.exists())
            continue;
        if (candidate.isSymbolicLink())
            candidate.resolve();
        if (candidate.exists() && candidate.isRegularFile())
            return candidate;
    }
    return FMItem();
}

} // namespace

std::string LookupAdapterName(const std::string &ids) {
    FMItem database = chooseDatabase();
    if (!database.open())
        return std::string();

    std::string result;
    std::string vendorLine;
    // Vendor lines start with the id; device lines with a tab and the id.
    // Only whole lines count: the piece that continues a long name may begin
    // with any digits.
    if (database.findLine(ids.substr(0, 4), vendorLine, 0, nullptr, true)) {
        const std::string vendorName = nameFrom(vendorLine, 5);
        const std::string deviceId = ids.size() >= 4 ? ids.substr(ids.size() - 4) : ids;
        std::string deviceLine;
        if (database.findLine("\t" + deviceId, deviceLine, -1, endsVendorBlock, true))
            result = nameFrom(deviceLine, 6);
        else
            result = "Adapter: " + vendorName;
    }
    database.close();
    return result;
}

} // namespace Discovery
} // namespace SysMod
} // namespace Interface
