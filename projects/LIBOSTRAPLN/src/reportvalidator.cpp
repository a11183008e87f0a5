#include "reportvalidator.h"

#include "plreporthelper.h"

#include <zlib.h>

#include <vector>

namespace OSTRAPLN_PRIVATE {

namespace {

const char *const VALIDATOR_CHECKSUM_NAME = "report.checksum";
const std::size_t VALIDATOR_PIECE = 65536;

const char *validatorMessage(int32_t code) {
    switch (code) {
    case 0:
        return "Report File is valid.";
    case 1:
        return "Report File cannot be validated: Checksum file is corrupt.";
    case 2:
        return "Report File cannot be validated: The report file is not a ZIP archive.";
    case 3:
        return "Report File is Invalid: The file is either incomplete, or one of the individual "
               "files failed the validation tests.";
    case 4:
        return "Report File cannot be validated: Checksum file not found.";
    default:
        return "Unknown Status";
    }
}

bool validatorSeparator(char c) { return c == ';' || c == '\r' || c == '\n'; }

} // namespace

ReportValidator::ReportValidator(const std::string &path)
    : m_path(path), m_unzipHandle(nullptr), m_evaluated(false), m_opened(false), m_code(-1),
      m_message() {
    m_unzipHandle = Common::Compression::openUnzipFile(m_path.c_str());
    m_opened = m_unzipHandle != nullptr;
}

ReportValidator::~ReportValidator() {
    if (m_unzipHandle != nullptr)
        Common::Compression::closeUnzipFile(m_unzipHandle);
}

void ReportValidator::getResult(int32_t &code, std::string &message) {
    code = -1;
    message = validatorMessage(-1);
    if (!m_opened) {
        code = 2;
        message = validatorMessage(2);
        return;
    }
    evaluate();
    code = m_code;
    message = m_message;
}

void ReportValidator::setResult(int32_t code) {
    m_code = code;
    m_message = validatorMessage(code);
}

template <typename Sink>
bool ReportValidator::readMember(const std::string &name, uint64_t size, Sink sink) {
    if (unzLocateFile(m_unzipHandle, name.c_str(), 1) != UNZ_OK ||
        unzOpenCurrentFile(m_unzipHandle) != UNZ_OK)
        return false;
    std::vector<char> piece(VALIDATOR_PIECE);
    uint64_t left = size;
    bool whole = true;
    while (left != 0) {
        const unsigned wanted =
            static_cast<unsigned>(left < VALIDATOR_PIECE ? left : VALIDATOR_PIECE);
        const int got = unzReadCurrentFile(m_unzipHandle, piece.data(), wanted);
        if (got <= 0) {
            whole = false;
            break;
        }
        sink(piece.data(), static_cast<std::size_t>(got));
        left -= static_cast<uint64_t>(got);
    }
    // The reader's own CRC verdict is not asked for: the checksum file decides.
    unzCloseCurrentFile(m_unzipHandle);
    return whole;
}

bool ReportValidator::checkMember(const std::string &name, const std::string &sizeHex,
                                  const std::string &checksumHex) {
    uint64_t size = 0;
    if (!Common::Compression::getZipFileSize(m_unzipHandle, name, &size) || size == 0)
        return false;
    // The archive's size must be the listed one before a byte is read.
    if (size > UINT32_MAX || formatHex32(static_cast<uint32_t>(size)) != sizeHex)
        return false;
    uLong sum = ::adler32(0L, Z_NULL, 0);
    const bool read = readMember(name, size, [&sum](const char *bytes, std::size_t length) {
        sum = ::adler32(sum, reinterpret_cast<const Bytef *>(bytes), static_cast<uInt>(length));
    });
    return read && formatHex32(static_cast<uint32_t>(sum)) == checksumHex;
}

void ReportValidator::evaluate() {
    if (m_evaluated)
        return;
    m_evaluated = true;

    uint64_t size = 0;
    if (!Common::Compression::getZipFileSize(m_unzipHandle, VALIDATOR_CHECKSUM_NAME, &size) ||
        size == 0) {
        setResult(4);
        return;
    }
    std::string text;
    if (size > VALIDATOR_CHECKSUM_FILE_LIMIT ||
        !readMember(VALIDATOR_CHECKSUM_NAME, size, [&text](const char *bytes, std::size_t length) {
            text.append(bytes, length);
        })) {
        setResult(1);
        return;
    }

    // One "name:size:checksum" line per member, each ended by ";" and any
    // run of ";", CR and LF.
    std::string::size_type start = 0;
    for (;;) {
        setResult(1);
        const std::string::size_type semicolon = text.find(';', start);
        if (semicolon == std::string::npos)
            return;
        const std::string line = text.substr(start, semicolon - start);
        std::string::size_type next = semicolon;
        while (next < text.size() && validatorSeparator(text[next]))
            ++next;
        // A single character after the last line is dropped.
        const bool more = text.size() - next >= 2;
        start = next;

        const std::string::size_type colon = line.find(':');
        if (colon == std::string::npos || colon == 0 || line.size() != colon + 18 ||
            line[colon + 9] != ':')
            return;
        if (!checkMember(line.substr(0, colon), line.substr(colon + 1, 8),
                         line.substr(colon + 10, 8))) {
            setResult(3);
            return;
        }
        if (!more) {
            setResult(0);
            return;
        }
    }
}

} // namespace OSTRAPLN_PRIVATE
