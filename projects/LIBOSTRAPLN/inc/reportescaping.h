#ifndef VARDEX_LIBOSTRAPLN_REPORTESCAPING_H
#define VARDEX_LIBOSTRAPLN_REPORTESCAPING_H

#include "outputstream.h"

#include <cstddef>
#include <string>

// Escaping of the property tree's texts for the place where the HTML and XML
// writers put them, the one rule of every report document for bytes that
// are not UTF-8, and the writing of a text with all its bytes.
namespace OSTRAPLN_PRIVATE {

// The rule for a text's bytes above 0x7F in every document that says it is
// UTF-8 (the XML and HTML reports, the SSD data file, the event log): a
// valid UTF-8 sequence passes unchanged, but U+FFFE and U+FFFF, which no
// document may hold, become U+FFFD; a byte that is part of no valid sequence
// (0xFF, a lone continuation byte, a sequence cut short, an overlong form, a
// surrogate, a code point above U+10FFFF) stands for the character of the
// same value, U+0080 to U+00FF.
//
// Appends the valid sequence that starts at `at` (a plain ASCII byte is one)
// to out by that rule and returns its length; returns 0 and appends nothing
// when the byte there is part of no valid sequence, for the caller to write
// as the character of the byte's value in its own document's form.
std::size_t appendUtf8Sequence(const std::string &text, std::size_t at, std::string &out);

// The text in UTF-8 by that rule, each stray byte as its character.
std::string utf8ReportText(const std::string &text);

// For HTML element content and attribute values: "&", "<", ">", the double
// and single quote, "/", "%" and "|" become entities, the ampersand first so
// that no entity is escaped twice.
std::string htmlEntityEscape(const std::string &text);

// For a text inside a single-quoted argument of an onclick handler: a
// backslash before every backslash and single quote, and every control
// character (C0, DEL and C1, the line and paragraph separators too, which
// end a line in a script) as its \uXXXX escape, so that the handler stays
// one valid call whose argument decodes to the text; then htmlEntityEscape.
std::string htmlArgumentEscape(const std::string &text);

// For an XML attribute value: "&", "<", ">" and the double quote become
// entities, the ampersand first. Control characters are then made safe for
// XML 1.0, which admits no other C0 character even as a reference: tab, line
// feed and carriage return become the references "&#9;", "&#10;" and
// "&#13;" (so attribute-value normalisation keeps them), and every other
// byte 0x00 to 0x1F becomes its Unicode control picture, U+2400 + the byte,
// in UTF-8 (0x01 is written as U+2401). Bytes above 0x7F follow the UTF-8
// rule above.
std::string xmlAttributeEscape(const std::string &text);

// The same four escapings, appended to out in one pass over the text (a
// text with nothing to escape is appended as it is).
void appendUtf8ReportText(const std::string &text, std::string &out);
void appendHtmlEntityEscape(const std::string &text, std::string &out);
void appendHtmlArgumentEscape(const std::string &text, std::string &out);
void appendXmlAttributeEscape(const std::string &text, std::string &out);

// Writes every byte of the text, NUL bytes included.
void writeReportText(Common::OutputStream &stream, const std::string &text);

// A writer's text on its way to the stream: the writer appends its pieces
// to text(), and they go to the stream in large writes, in the order they
// were appended: at spill() once they fill a few kilobytes, and at flush().
// Nothing is written on destruction, so a writer flushes before it returns.
//
// A spill writes a whole number of 8-byte words and keeps the few bytes
// behind them: a memory stream's chunk offsets then stay word-aligned with
// the buffer, and the bounds-checked copy into them goes by words rather
// than by bytes.
//
// The storage is kept for the thread's next buffer: a report opens one per
// piece it writes, and the spill size makes each a sizeable allocation.
class ReportTextBuffer {
public:
    explicit ReportTextBuffer(Common::OutputStream &stream);
    ~ReportTextBuffer();

    std::string &text() { return m_text; }
    void spill() {
        if (m_text.size() >= SpillSize)
            spillWords();
    }
    void flush();

private:
    ReportTextBuffer(const ReportTextBuffer &) = delete;
    ReportTextBuffer &operator=(const ReportTextBuffer &) = delete;

    enum { SpillSize = 16384 };

    void spillWords();

    Common::OutputStream &m_stream;
    std::string m_text;
};

} // namespace OSTRAPLN_PRIVATE

#endif
