#ifndef VARDEX_LIBOSTRAPLN_REPORTVALIDATOR_H
#define VARDEX_LIBOSTRAPLN_REPORTVALIDATOR_H

#include "compressionzip.h"

#include <cstdint>
#include <string>

namespace OSTRAPLN_PRIVATE {

// Checks a report archive on disk against its "report.checksum" member:
// every listed member must be present with the listed size and Adler-32.
// Touches no device. Reads are bounded: the checksum file is read only up to
// VALIDATOR_CHECKSUM_FILE_LIMIT bytes, and a member is summed in pieces of a
// fixed buffer, and only when the archive's own size for it is the one
// listed, so a hostile archive cannot make it hold more than that.
class ReportValidator {
public:
    // Larger checksum files are taken as corrupt.
    static const uint64_t VALIDATOR_CHECKSUM_FILE_LIMIT = 4194304;

    explicit ReportValidator(const std::string &path);
    ~ReportValidator();

    // The result code (0 valid, 1 checksum file corrupt, 2 not a zip
    // archive, 3 invalid, 4 checksum file not found) and its message; the
    // archive is evaluated on the first call only.
    void getResult(int32_t &code, std::string &message);

private:
    ReportValidator(const ReportValidator &) = delete;
    ReportValidator &operator=(const ReportValidator &) = delete;

    void evaluate();
    void setResult(int32_t code);
    // The listed size and checksum (8 upper-case hex digits each) match the
    // member's.
    bool checkMember(const std::string &name, const std::string &sizeHex,
                     const std::string &checksumHex);
    // Reads the member's size bytes in pieces, handing each to the sink;
    // false when they cannot all be read.
    template <typename Sink> bool readMember(const std::string &name, uint64_t size, Sink sink);

    std::string m_path;
    unzFile m_unzipHandle;
    bool m_evaluated;
    bool m_opened;
    int32_t m_code;
    std::string m_message;
};

} // namespace OSTRAPLN_PRIVATE

#endif
