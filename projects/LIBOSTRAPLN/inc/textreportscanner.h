#ifndef VARDEX_LIBOSTRAPLN_TEXTREPORTSCANNER_H
#define VARDEX_LIBOSTRAPLN_TEXTREPORTSCANNER_H

#include "sharedptr.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Reads the plain-text report back for the "ctrlinfo" and "eventlog"
// summaries: controller headings, the configuration data areas of each
// controller and the key/value entries in them. The scanner knows nothing
// of devices; it works on lines, the 40-column key field and a few literal
// markers.
namespace OSTRAPLN_PRIVATE {

// The reading interface. Calling order: nextEntry for the report header;
// then nextController, each followed by nextRISArea and a run of nextEntry
// per area, until nextController fails.
class ReportScanner {
public:
    ReportScanner();
    virtual ~ReportScanner();

    // The next controller heading; name is the text before its last
    // ": Identify Controller". False at the end of the text.
    virtual bool nextController(std::string &name) = 0;
    // The next configuration data area of the current controller; false at
    // the next controller's heading (which is kept) or the end.
    virtual bool nextRISArea() = 0;
    // The next key/value entry; false when the next line is no entry line
    // or starts the next section.
    virtual bool nextEntry(std::string &key, std::string &value) = 0;

    // Set on a failure of the scanner; the summary then fails too.
    bool m_failed;
    std::string m_message;

private:
    ReportScanner(const ReportScanner &) = delete;
    ReportScanner &operator=(const ReportScanner &) = delete;
};

// The scanner over a report text in memory, front to back, with room to
// push back one line. It reads only the length bytes of the buffer it
// shares: a null buffer counts as an empty text.
//
// Sections start at headings, and only at the lines the plain-text writer
// writes as headings: unindented, with an empty line before and after (or
// the end of the text after). A value or a table cell that holds a marker
// text starts nothing. A controller heading is the title of a controller's
// "Identify Controller" section, ending in ": Identify Controller" (or in
// that and the section's variation in parentheses); an area starts at a
// title that ends so in ": RIS Data Area" or ": ZentaArray Configuration
// Metadata". A heading also ends the entries of the section before it.
class TextReportScanner : public ReportScanner {
public:
    // The size of the value of a "RIS Hex Dump" entry: the decoded bytes,
    // then zeros.
    static const std::size_t HEX_DUMP_SIZE = 0x28000;

    TextReportScanner(Common::shared_ptr<char> text, unsigned long length);
    ~TextReportScanner() override;

    bool nextController(std::string &name) override;
    bool nextRISArea() override;
    // A line longer than 40 characters: the trimmed columns 0 to 39 are the
    // key, the trimmed rest the value. "Device Number" followed by a device
    // table gives the table's device names joined by ","; "RIS Hex Dump"
    // gives the bytes of the dump and its continuation lines.
    bool nextEntry(std::string &key, std::string &value) override;

private:
    // The next raw line without its LF (or CR LF); the text after the last
    // LF is a line only when it holds at least two bytes.
    bool readLine(std::string &line);
    // The pushed-back line, else the next non-empty line.
    bool nextLine(std::string &line);
    // Whether the line nextLine gave last is a heading as the writer writes
    // it.
    bool isHeading(const std::string &line) const;
    void readDeviceTable(std::string &value);
    void readHexDump(const std::string &firstLine, std::string &value);

    Common::shared_ptr<char> m_text;
    std::uint64_t m_length;
    std::uint64_t m_position;
    std::string m_pushedBack;
    // The raw line readLine read last was empty; the one before the line
    // it read last was.
    bool m_previousEmpty;
    bool m_lastAfterEmpty;
};

} // namespace OSTRAPLN_PRIVATE

#endif
