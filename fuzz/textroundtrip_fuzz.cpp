// The plain-text report's round trip: a report of up to three controllers,
// each with its serial, an error message, drives and configuration data
// areas (device tables, signatures, dumps), all taken from the input
// (fuzztexts.h), written by the plain-text writer and read back by the text
// report scanner as the summaries read it (tests/demo/textreportroundtrip.h). The
// first byte says whether the texts are clean (letters, digits and inner
// blanks, short enough for one line): then everything comes back as
// written; or hostile (any bytes but the line feed): the writer shows each
// text up to its first byte that is not printable ASCII, so the report holds
// no byte but printable ASCII and its own CR LF line ends, and no controller
// is read that was not written (as far as its name shows), neither by the
// scanner nor by the summary collection.
#include "fuzztexts.h"

#include "demo/reporttrees.h"
#include "demo/textreportroundtrip.h"

#include "libostrapln.h"
#include "reportsummary.h"
#include "stringutils.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using TextReportTest::RoundTripArea;
using TextReportTest::RoundTripController;
using TextReportTest::RoundTripReport;

class RoundTripTexts {
public:
    RoundTripTexts(FuzzTexts::Texts &texts, bool hostile) : m_texts(texts), m_hostile(hostile) {}

    std::string text() {
        std::string text = m_texts.next();
        if (m_hostile) {
            for (char &c : text)
                if (c == '\n')
                    c = ' ';
            return text;
        }
        static const char alphabet[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 ";
        for (char &c : text)
            c = alphabet[static_cast<unsigned char>(c) % (sizeof(alphabet) - 1)];
        text = Common::trim(text.substr(0, 24));
        return text.empty() ? "X" : text;
    }

    // The tool's own texts: a count, a drive's place.
    std::string number() { return std::to_string(m_texts.number()); }
    unsigned count(unsigned most) { return m_texts.number() % (most + 1); }

    std::vector<unsigned char> bytes() {
        const std::string raw = m_texts.next();
        return std::vector<unsigned char>(raw.begin(), raw.end());
    }

private:
    FuzzTexts::Texts &m_texts;
    bool m_hostile;
};

RoundTripReport roundTripReport(RoundTripTexts &texts) {
    RoundTripReport report;
    for (unsigned c = 1 + texts.count(2); c > 0; --c) {
        RoundTripController controller;
        controller.name = texts.text();
        controller.serial = texts.text();
        controller.errorMessage = texts.text();
        for (unsigned d = texts.count(2); d > 0; --d)
            controller.driveSerials.push_back(texts.text());
        for (unsigned a = texts.count(2); a > 0; --a) {
            RoundTripArea area;
            area.variation = "Drive 1I:1:" + texts.number();
            area.deviceCount = texts.number();
            for (unsigned d = texts.count(2); d > 0; --d)
                area.devices.push_back(texts.text());
            area.signature = texts.text();
            area.dump = texts.bytes();
            controller.areas.push_back(area);
        }
        report.controllers.push_back(controller);
    }
    return report;
}

// The names read, each one of the names written, in their order.
void expectWrittenNames(const char *reader, const std::vector<std::string> &read,
                        const RoundTripReport &report) {
    std::size_t next = 0;
    for (const std::string &name : read) {
        while (next < report.controllers.size() &&
               Common::trim(Common::printablePrefix(report.controllers[next].name)) != name)
            ++next;
        if (next == report.controllers.size())
            FuzzTexts::fail(reader, "a controller that was not written: \"" + name + "\"");
        ++next;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzTexts::Texts texts(data, size);
    const bool hostile = (texts.number() & 1) != 0;
    RoundTripTexts reportTexts(texts, hostile);
    const RoundTripReport report = roundTripReport(reportTexts);

    PropertyTreeTest::ScopedFactoryRoot scope;
    Common::shared_ptr<PropertyTreeTest::PropertyComposite> root =
        TextReportTest::buildRoundTripReport(report);
    Common::OutputStreamToBuffer out;
    root->Generate(out, OSTRAPLN::FORMAT_TEXT, false, 0);
    const std::string text = out.getBuffer();

    const std::vector<std::string> lines = TextReportTest::readBackRoundTrip(text);
    OSTRAPLN_PRIVATE::ReportSummaryData summary(TextReportTest::scannerOver(text));
    if (!summary.collect())
        FuzzTexts::fail("summary", "the header does not read");
    std::vector<std::string> collected;
    for (Common::list<std::string>::iterator at = summary.m_controllers.begin();
         at != summary.m_controllers.end(); ++at)
        collected.push_back(*at);

    if (!hostile) {
        if (lines != TextReportTest::describeRoundTrip(report))
            FuzzTexts::fail("scanner", "clean texts do not come back as written:\n" + text);
        std::vector<std::string> names;
        for (const RoundTripController &controller : report.controllers)
            names.push_back(controller.name);
        if (collected != names)
            FuzzTexts::fail("summary", "clean controllers do not come back as written");
        return 0;
    }
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (!Common::isUnprintableByte(text[at]))
            continue;
        if (text.compare(at, 2, "\r\n") != 0)
            FuzzTexts::fail("plain text", "a device text's byte " +
                                              std::to_string(static_cast<unsigned char>(text[at])) +
                                              " reached the report");
        ++at;
    }
    std::vector<std::string> read;
    const std::string heading = "controller ";
    for (const std::string &line : lines)
        if (line.compare(0, heading.size(), heading) == 0)
            read.push_back(line.substr(heading.size()));
    expectWrittenNames("scanner", read, report);
    expectWrittenNames("summary", collected, report);
    return 0;
}
