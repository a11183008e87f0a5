#include "libostrapln.h"

#include "plnglobals.h"
#include "reportvalidator.h"

// The entry points of the finished report's archive: writing it out and
// validating one written earlier.
namespace OSTRAPLN {

Common::OutputStreamToFile &WriteReportZip(Common::OutputStreamToFile &file) {
    OSTRAPLN_PRIVATE::PLNGlobals.m_reportHelper.WriteZip(file);
    return file;
}

ValidationResult ValidateReport(const std::string &fileName) {
    OSTRAPLN_PRIVATE::ReportValidator validator(fileName);
    int32_t code = -1;
    std::string message;
    validator.getResult(code, message);
    ValidationResult result = {code, message};
    return result;
}

} // namespace OSTRAPLN
