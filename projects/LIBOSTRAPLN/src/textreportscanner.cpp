#include "textreportscanner.h"

#include "stringutils.h"

#include <cstring>

namespace OSTRAPLN_PRIVATE {

namespace {

const std::string::size_type scannerKeyWidth = 40;
// Where a device table's name column starts.
const std::string::size_type scannerDeviceColumn = 49;
const char *const scannerControllerMarker = ": Identify Controller";
const char *const scannerAreaMarkers[] = {": RIS Data Area", ": ZentaArray Configuration Metadata"};

// A title that ends in the marker but for the section's variation in
// parentheses (how the writer titles a section of that id; the titles of
// the nodes below join with " : "): the trimmed text before the last marker
// is the named node it belongs to. A name that holds the marker itself
// stays whole, and the titles of that node's other sections and of the
// devices below it end in none.
bool scannerTitleOf(const std::string &line, const char *marker, std::string &owner) {
    const std::string::size_type at = line.rfind(marker);
    if (at == std::string::npos)
        return false;
    const std::string rest = Common::trim(line.substr(at + std::char_traits<char>::length(marker)));
    if (!rest.empty() &&
        (rest[0] != '(' || rest[rest.size() - 1] != ')' || rest.find(" : ") != std::string::npos))
        return false;
    owner = Common::trim(line.substr(0, at));
    return true;
}

bool scannerAllBlanks(const std::string &line) {
    return line.find_first_not_of(' ') == std::string::npos;
}

// The trimmed key field of a line, columns 0 to 39.
std::string scannerKeyField(const std::string &line) {
    return Common::trim(line.substr(0, scannerKeyWidth));
}

// A continuation line: longer than the key field, with the key field blank.
bool scannerContinues(const std::string &line) {
    return line.size() > scannerKeyWidth && scannerKeyField(line).empty();
}

// A hex digit of either case; any other character counts from 'a'.
int scannerDigit(char c) {
    const int value = Common::hexDigitValue(c);
    return value >= 0 ? value : static_cast<unsigned char>(c) - 87;
}

} // namespace

ReportScanner::ReportScanner() : m_failed(false), m_message() {}

ReportScanner::~ReportScanner() {}

TextReportScanner::TextReportScanner(Common::shared_ptr<char> text, unsigned long length)
    : ReportScanner(), m_text(text), m_length(text.isNull() ? 0 : length), m_position(0),
      m_pushedBack(), m_previousEmpty(false), m_lastAfterEmpty(false) {}

TextReportScanner::~TextReportScanner() {}

bool TextReportScanner::readLine(std::string &line) {
    line.clear();
    if (m_position >= m_length)
        return false;
    m_lastAfterEmpty = m_previousEmpty;
    m_previousEmpty = false;
    const char *const start = m_text.get() + m_position;
    const std::size_t rest = static_cast<std::size_t>(m_length - m_position);
    const char *const lineFeed = static_cast<const char *>(std::memchr(start, '\n', rest));
    if (lineFeed == nullptr) {
        m_position = m_length;
        if (rest < 2)
            return false;
        line.assign(start, rest);
        return true;
    }
    std::size_t count = static_cast<std::size_t>(lineFeed - start);
    if (count > 0 && start[count - 1] == '\r')
        --count;
    line.assign(start, count);
    m_previousEmpty = count == 0;
    m_position += static_cast<std::uint64_t>(lineFeed - start) + 1;
    return true;
}

bool TextReportScanner::nextLine(std::string &line) {
    line.clear();
    if (!m_pushedBack.empty()) {
        line.swap(m_pushedBack);
        return true;
    }
    while (readLine(line))
        if (!line.empty())
            return true;
    return false;
}

// The line that nextLine gave last is the one readLine read last (a line is
// only pushed back right after it was taken), so the flag and the text
// after it belong to it.
bool TextReportScanner::isHeading(const std::string &line) const {
    if (!m_lastAfterEmpty || line.empty() || line[0] == ' ')
        return false;
    const char *const rest = m_text.get() + m_position;
    const std::uint64_t left = m_length - m_position;
    return left < 2 || rest[0] == '\n' || (rest[0] == '\r' && rest[1] == '\n');
}

bool TextReportScanner::nextController(std::string &name) {
    std::string line;
    while (nextLine(line))
        if (isHeading(line) && scannerTitleOf(line, scannerControllerMarker, name))
            return true;
    return false;
}

bool TextReportScanner::nextRISArea() {
    std::string line;
    std::string name;
    while (nextLine(line)) {
        if (!isHeading(line))
            continue;
        // The next controller's heading first: its name may hold an area
        // marker.
        if (scannerTitleOf(line, scannerControllerMarker, name)) {
            m_pushedBack = line;
            return false;
        }
        for (const char *marker : scannerAreaMarkers)
            if (scannerTitleOf(line, marker, name))
                return true;
    }
    return false;
}

// A heading ends the entries of its section's predecessor and is kept for
// the caller that walks the sections.
bool TextReportScanner::nextEntry(std::string &key, std::string &value) {
    std::string line;
    if (!nextLine(line))
        return false;
    if (isHeading(line)) {
        m_pushedBack = line;
        return false;
    }
    if (line.size() <= scannerKeyWidth)
        return false;
    key = scannerKeyField(line);
    value = Common::trim(line.substr(scannerKeyWidth));
    if (key == "Device Number")
        readDeviceTable(value);
    else if (key == "RIS Hex Dump")
        readHexDump(line, value);
    return true;
}

// A table under "Device Number" (header, rule, rows with a blank key field)
// replaces the number by the device names of its rows, joined by ",". A
// table without rows is the line of blanks where its header would start.
void TextReportScanner::readDeviceTable(std::string &value) {
    std::string line;
    if (!nextLine(line) || scannerAllBlanks(line))
        return;
    if (line.size() <= 50 || line.compare(scannerDeviceColumn, 6, "Device") != 0 ||
        line.find("Status") == std::string::npos) {
        m_pushedBack = line;
        return;
    }
    const std::string::size_type statusColumn = line.find("Status");
    value.clear();
    nextLine(line);
    while (nextLine(line)) {
        if (!scannerKeyField(line).empty()) {
            m_pushedBack = line;
            break;
        }
        // A row that ends before the name column names no device.
        if (line.size() <= scannerDeviceColumn)
            continue;
        std::string name;
        if (statusColumn > scannerDeviceColumn)
            name =
                Common::trim(line.substr(scannerDeviceColumn, statusColumn - scannerDeviceColumn));
        if (!value.empty())
            value += ",";
        value += name;
    }
}

// The pairs of the entry line and of its continuation lines, from column 40
// on, one pair every three characters; bytes past the buffer's end are read
// and dropped.
void TextReportScanner::readHexDump(const std::string &firstLine, std::string &value) {
    value.assign(HEX_DUMP_SIZE, '\0');
    std::size_t stored = 0;
    std::string line = firstLine;
    for (;;) {
        const std::string pairs = line.substr(scannerKeyWidth);
        for (std::size_t at = 0; at + 1 < pairs.size() && stored < HEX_DUMP_SIZE; at += 3)
            value[stored++] = static_cast<char>(static_cast<unsigned char>(
                scannerDigit(pairs[at]) * 16 + scannerDigit(pairs[at + 1])));
        if (!nextLine(line))
            return;
        if (!scannerContinues(line)) {
            m_pushedBack = line;
            return;
        }
    }
}

} // namespace OSTRAPLN_PRIVATE
