#ifndef VARDEX_LIBOSTRAPLN_REPORTVALIDATOR_H
#define VARDEX_LIBOSTRAPLN_REPORTVALIDATOR_H

#include "compressionzip.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace OSTRAPLN_PRIVATE {

// Checks a report archive on disk against its "report.checksum" member:
// every listed member must be present with the listed size and Adler-32, and
// every other member must be listed. An archive holding two members of one
// name is invalid: readers differ on which of the two they give. Touches no
// device. The central directory is read once, so the time grows with the
// member count, not with its square. Reads are bounded: the checksum file is
// read only up to VALIDATOR_CHECKSUM_FILE_LIMIT bytes, and a member is summed
// in pieces of a fixed buffer, and only when the archive's own size for it is
// the one listed, so a hostile archive cannot make it hold more than that.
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

    // One member of the central directory.
    struct Member {
        unz64_file_pos position;
        uint64_t size;
        bool listed;
    };

    void evaluate();
    void setResult(int32_t code);
    // Reads the central directory into m_members and m_memberIndex; false
    // when it cannot be read whole or names one member twice.
    bool readDirectory();
    // The member of that name; null when the archive has none.
    Member *findMember(const std::string &name);
    // The listed size and checksum (8 upper-case hex digits each) match the
    // member's.
    bool checkMember(const std::string &name, const std::string &sizeHex,
                     const std::string &checksumHex);
    // Reads the member's size bytes in pieces, handing each to the sink;
    // false when they cannot all be read.
    template <typename Sink> bool readMember(const Member &member, Sink sink);

    std::string m_path;
    unzFile m_unzipHandle;
    bool m_evaluated;
    bool m_opened;
    int32_t m_code;
    std::string m_message;
    std::vector<Member> m_members;
    std::map<std::string, std::size_t> m_memberIndex;
    std::vector<char> m_piece;
};

} // namespace OSTRAPLN_PRIVATE

#endif
