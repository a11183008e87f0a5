#include "reportvalidator.h"

#include "plreporthelper.h"

#include <zlib.h>

#include <vector>

namespace OSTRAPLN_PRIVATE {

namespace {

const char *const VALIDATOR_CHECKSUM_NAME = "report.checksum";
const std::size_t VALIDATOR_PIECE = 65536;
// A zip member name holds at most 65,535 bytes.
const std::size_t VALIDATOR_NAME_LIMIT = 65536;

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

bool ReportValidator::readDirectory() {
    unz_global_info64 global;
    if (unzGetGlobalInfo64(m_unzipHandle, &global) != UNZ_OK)
        return false;
    if (global.number_entry == 0)
        return true;
    std::vector<char> name(VALIDATOR_NAME_LIMIT);
    // An end record that counts 65,535 members may stand for more (the zip
    // writer's count does not go higher): the directory then ends where the
    // next entry is not one, as the zip reader takes it.
    const bool countOverflows = global.number_entry == 0xFFFF;
    int status = unzGoToFirstFile(m_unzipHandle);
    while (status == UNZ_OK) {
        unz_file_info64 info;
        Member member;
        if (unzGetCurrentFileInfo64(m_unzipHandle, &info, name.data(),
                                    static_cast<uLong>(name.size()), nullptr, 0, nullptr,
                                    0) != UNZ_OK ||
            unzGetFilePos64(m_unzipHandle, &member.position) != UNZ_OK)
            return false;
        member.size = info.uncompressed_size;
        member.listed = false;
        const std::string key(name.data(), info.size_filename < name.size()
                                               ? static_cast<std::size_t>(info.size_filename)
                                               : name.size());
        if (!m_memberIndex.insert(std::make_pair(key, m_members.size())).second)
            return false;
        m_members.push_back(member);
        status = unzGoToNextFile(m_unzipHandle);
    }
    return status == UNZ_END_OF_LIST_OF_FILE ||
           (countOverflows && status == UNZ_BADZIPFILE && m_members.size() >= 0xFFFF);
}

ReportValidator::Member *ReportValidator::findMember(const std::string &name) {
    const std::map<std::string, std::size_t>::const_iterator found = m_memberIndex.find(name);
    return found == m_memberIndex.end() ? nullptr : &m_members[found->second];
}

template <typename Sink> bool ReportValidator::readMember(const Member &member, Sink sink) {
    unz64_file_pos position = member.position;
    if (unzGoToFilePos64(m_unzipHandle, &position) != UNZ_OK ||
        unzOpenCurrentFile(m_unzipHandle) != UNZ_OK)
        return false;
    // One buffer for every member: it is the fixed cost of each read.
    if (m_piece.empty())
        m_piece.resize(VALIDATOR_PIECE);
    uint64_t left = member.size;
    bool whole = true;
    while (left != 0) {
        const unsigned wanted =
            static_cast<unsigned>(left < VALIDATOR_PIECE ? left : VALIDATOR_PIECE);
        const int got = unzReadCurrentFile(m_unzipHandle, m_piece.data(), wanted);
        if (got <= 0) {
            whole = false;
            break;
        }
        sink(m_piece.data(), static_cast<std::size_t>(got));
        left -= static_cast<uint64_t>(got);
    }
    // The reader's own CRC verdict is not asked for: the checksum file decides.
    unzCloseCurrentFile(m_unzipHandle);
    return whole;
}

bool ReportValidator::checkMember(const std::string &name, const std::string &sizeHex,
                                  const std::string &checksumHex) {
    Member *member = findMember(name);
    if (member == nullptr || member->size == 0)
        return false;
    member->listed = true;
    // The archive's size must be the listed one before a byte is read.
    if (member->size > UINT32_MAX || formatHex32(static_cast<uint32_t>(member->size)) != sizeHex)
        return false;
    uLong sum = ::adler32(0L, Z_NULL, 0);
    const bool read = readMember(*member, [&sum](const char *bytes, std::size_t length) {
        sum = ::adler32(sum, reinterpret_cast<const Bytef *>(bytes), static_cast<uInt>(length));
    });
    return read && formatHex32(static_cast<uint32_t>(sum)) == checksumHex;
}

void ReportValidator::evaluate() {
    if (m_evaluated)
        return;
    m_evaluated = true;

    // A directory that cannot be read whole, or that names a member twice,
    // makes the archive invalid whatever its checksum file says.
    if (!readDirectory()) {
        setResult(3);
        return;
    }
    Member *checksum = findMember(VALIDATOR_CHECKSUM_NAME);
    if (checksum == nullptr || checksum->size == 0) {
        setResult(4);
        return;
    }
    // The checksum file lists every member but itself.
    checksum->listed = true;
    std::string text;
    if (checksum->size > VALIDATOR_CHECKSUM_FILE_LIMIT ||
        !readMember(*checksum, [&text](const char *bytes, std::size_t length) {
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
        if (!more)
            break;
    }
    // A member the checksum file does not list was not written with it.
    for (std::size_t i = 0; i < m_members.size(); ++i)
        if (!m_members[i].listed) {
            setResult(3);
            return;
        }
    setResult(0);
}

} // namespace OSTRAPLN_PRIVATE
