#include "plreporthelper.h"
#include "reportpages.h"

// The report archive and the controller logs listed in
// ostraplnplaceholders.h: no archive is built and there are no spool logs.
namespace OSTRAPLN_PRIVATE {

void PLReportHelper::BuildReportArchive(const std::string &, bool, std::time_t) {}

void PLReportHelper::AddZipMember(const std::string &, const std::time_t *, const MemberData &,
                                  zipFile) {}

std::string PLReportHelper::AppendChecksumLine(const std::string &, const MemberData &) {
    return std::string();
}

Common::OutputStream &PLReportHelper::WriteZip(Common::OutputStream &stream) { return stream; }

void PLReportHelper::TakeNextId(bool &more, std::string &, std::string &id) {
    more = false;
    id.clear();
}

std::string formatHex32(uint32_t) { return std::string(); }

bool getSerialLogPaths(const std::string &, std::string &directory, std::string &, std::string &) {
    directory.clear();
    return false;
}

bool readSerialLogFile(const std::string &, const std::string &, MemberData &) { return false; }

} // namespace OSTRAPLN_PRIVATE
