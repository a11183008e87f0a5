/*
 * Turns the finished report's plain text back into data and writes that out as a plain listing or
 * as JSON. writeReportSummary drives it: it gives the text to a scanner, has ReportSummaryData
 * collect from it and then calls one of the two writers. The header must be read before the
 * controllers, because both read on from the same scanner. The writers take the order of
 * controllers from m_controllers and look up each name's areas in m_risAreas, so they depend on
 * collect having succeeded.
 */
#include "reportsummary.h"

#include "reportescaping.h"

#include "stringutils.h"

#include <cstdio>
#include <cstring>

namespace OSTRAPLN_PRIVATE {

// Keys of two maps, not texts to show: the five up to TIMESTAMP index m_properties, the three
// after it index the m_values of a single RIS area. KORALAPI_VERSION holds what the report calls
// "Diagnostic Module Version".
const std::string APPLICATION_NAME = "APPLICATION_NAME";
const std::string APPLICATION_VERSION = "APPLICATION_VERSION";
const std::string KORALAPI_VERSION = "KORALAPI_VERSION";
const std::string PALISKO_VERSION = "PALISKO_VERSION";
const std::string TIMESTAMP = "TIMESTAMP";
const std::string DEVICE_NAMES = "DEVICE_NAMES";
const std::string RIS_SIGNATURE = "RIS_SIGNATURE";
const std::string CTRL_SERIAL_NUMBER = "CTRL_SERIAL_NUMBER";

namespace {

typedef Common::list<RISArea> SummaryAreaList;

// Every byte of the text, NULs included.
void summaryPut(Common::OutputStream &stream, const std::string &text) {
    if (!text.empty())
        stream.write(text.data(), text.size());
}

// A text of the report or of a device in the plain-text summary: up to its
// first byte that is not printable ASCII, so that it cannot break a line or
// carry a control character.
void summaryPutText(Common::OutputStream &stream, const std::string &text) {
    summaryPut(stream, Common::printablePrefix(text));
}

} // namespace

std::string jsonStringText(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        switch (c) {
        case '"':
            out += "\\\"";
            continue;
        case '\\':
            out += "\\\\";
            continue;
        case '\b':
            out += "\\b";
            continue;
        case '\f':
            out += "\\f";
            continue;
        case '\n':
            out += "\\n";
            continue;
        case '\r':
            out += "\\r";
            continue;
        case '\t':
            out += "\\t";
            continue;
        default:
            break;
        }
        // Control characters must not reach the UTF-8 copy: they are valid one-byte sequences
        // there, but JSON forbids them raw inside a string. Length 0 sends them to the numeric
        // escape.
        const std::size_t length = c < 0x20 ? 0 : appendUtf8Sequence(text, at, out);
        if (length > 0) {
            // The loop's own step adds the last one: a three-byte sequence at 5 sets the position
            // to 7, and reading goes on at 8.
            at += length - 1;
            continue;
        }
        char escaped[8];
        std::snprintf(escaped, sizeof(escaped), "\\u%04x", static_cast<unsigned int>(c));
        out += escaped;
    }
    return out;
}

ReportSummaryData::ReportSummaryData(Common::shared_ptr<ReportScanner> scanner)
    : m_scanner(scanner), m_error(), m_properties(), m_controllers(), m_risAreas() {
    initEventStrings();
}

ReportSummaryData::~ReportSummaryData() {}

bool ReportSummaryData::collect() {
    if (!readHeader())
        return false;
    // The result is not passed on: when the scanner fails among the controllers, those read up to
    // there are still summarised. Only a bad header makes the collection fail.
    readControllers();
    return true;
}

bool ReportSummaryData::readHeader() {
    if (m_scanner->m_failed)
        return false;
    std::string key;
    std::string value;
    for (int recognised = 1; m_scanner->nextEntry(key, value); ++recognised) {
        // The two fixed version names are tested before the general " Version" search below, which
        // they would also match; "PALISKO Version" would otherwise be stored as an application
        // called "PALISKO".
        if (key == "PALISKO Version") {
            m_properties[PALISKO_VERSION] = value;
        } else if (key == "Diagnostic Module Version") {
            m_properties[KORALAPI_VERSION] = value;
        } else if (key == "Time Generated") {
            m_properties[TIMESTAMP] = value;
        } else {
            // The application's name is whatever stands before " Version": the key "ABC Version"
            // with the value "1.2" gives the name "ABC" and the version "1.2".
            const std::string::size_type at = key.rfind(" Version");
            if (at == std::string::npos) {
                m_error = "Invalid pair name received from scanner: " + key;
                return false;
            }
            m_properties[APPLICATION_NAME] = key.substr(0, at);
            m_properties[APPLICATION_VERSION] = value;
        }
        // Three pairs, in any order, complete the header, and no fourth is asked for, since
        // controller headings are read next. If the pairs run out earlier, the header fails
        // without an error text.
        if (recognised == 3)
            return true;
    }
    return false;
}

bool ReportSummaryData::readControllers() {
    std::string name;
    while (m_scanner->nextController(name)) {
        m_controllers.push_back(name);
        // A second heading of the same name starts its list afresh.
        m_risAreas.insert(Common::pair<std::string, SummaryAreaList>(name, SummaryAreaList()));
        while (m_scanner->nextRISArea()) {
            RISArea area;
            readRISArea(area);
            // The area is kept even when readRISArea ran out of entries, with whatever values it
            // had found by then.
            m_risAreas[name].push_back(area);
        }
    }
    return !m_scanner->m_failed;
}

// Reading stops as soon as both the device number and the dump are there, in either order. A
// signature is therefore stored only if it comes before the later of the two; entries with other
// names are passed over.
bool ReportSummaryData::readRISArea(RISArea &area) {
    bool devices = false;
    bool dump = false;
    std::string key;
    std::string value;
    while (m_scanner->nextEntry(key, value)) {
        if (key == "Device Number") {
            area.m_values[DEVICE_NAMES] = value;
            devices = true;
        } else if (key == "RIS Signature") {
            area.m_values[RIS_SIGNATURE] = value;
        } else if (key == "RIS Hex Dump") {
            const std::size_t count = value.size();
            std::string serialNumber;
            // The length goes along with the bytes because a dump is binary and may hold NULs. The
            // decoder fills the area's event list and the serial number, which the report text
            // does not supply as an entry of its own here.
            decodeEventLog(reinterpret_cast<const unsigned char *>(value.data()), &count,
                           area.m_events, serialNumber);
            area.m_values[CTRL_SERIAL_NUMBER] = serialNumber;
            dump = true;
        }
        if (devices && dump)
            return true;
    }
    return false;
}

void ReportSummaryData::writeControllerSummary(Common::OutputStream &stream) {
    const char *const labels[] = {
        "Application Name : ", "Version : ", "Diagnostic Module Version : ", "Time Generated : "};
    // Entry n here belongs to label n above, and the loop's bound of 4 to both arrays, so a new
    // line of the summary needs all three changed.
    const std::string *const keys[] = {&APPLICATION_NAME, &APPLICATION_VERSION, &KORALAPI_VERSION,
                                       &TIMESTAMP};
    for (std::size_t at = 0; at < 4; ++at) {
        stream.writeText(labels[at]);
        summaryPutText(stream, m_properties[*keys[at]]);
        stream.writeText("\n");
    }
    stream.writeText("\n");
    stream.writeText("Controller List:\n");
    stream.writeText("\n");
    for (Common::list<std::string>::iterator name = m_controllers.begin();
         name != m_controllers.end(); ++name) {
        summaryPutText(stream, *name);
        stream.writeText("\n");
        SummaryAreaList &areas = m_risAreas[*name];
        for (SummaryAreaList::iterator area = areas.begin(); area != areas.end(); ++area) {
            stream.writeText("Device(s)               : ");
            summaryPutText(stream, area->m_values[DEVICE_NAMES]);
            stream.writeText("\n");
            stream.writeText("Controller Serial Number: ");
            summaryPutText(stream, area->m_values[CTRL_SERIAL_NUMBER]);
            stream.writeText("\n");
        }
        stream.writeText("\n");
    }
    stream.writeText("\n");
}

namespace {

// An opening piece, the value as a JSON string's inside, a closing piece.
void summaryJsonValue(Common::OutputStream &stream, const char *opening, const std::string &value,
                      const char *closing) {
    stream.writeText(opening);
    summaryPut(stream, jsonStringText(value));
    stream.writeText(closing);
}

// "," after every element but the last, then the line end.
template <typename Iterator>
void summaryJsonSeparator(Common::OutputStream &stream, Iterator at, Iterator end) {
    // The iterator is this function's own copy, so looking one ahead does not move the caller's
    // loop. Of two elements, the first gets the comma and the second only the line end.
    if (++at != end)
        stream.writeText(",");
    stream.writeText("\n");
}

void summaryJsonEvent(Common::OutputStream &stream, const EventLogEntry &event) {
    stream.writeText("                   {\n");
    // Events are counted from 1 for the reader, so index 0 is shown as "Event 1". The index is
    // widened before the addition, which keeps a narrower type from wrapping.
    summaryJsonValue(stream, "                     \"ID\" : \"Event ",
                     std::to_string(static_cast<unsigned long long>(event.m_index) + 1), "\",\n");
    summaryJsonValue(stream, "                     \"Timestamp\" : \"", event.m_timestamp, "\",\n");
    summaryJsonValue(stream, "                     \"Class\" : \"", event.m_class, "\",\n");
    summaryJsonValue(stream, "                     \"Subclass\" : \"", event.m_subclass, "\",\n");
    summaryJsonValue(stream, "                     \"Summary\" : \"", event.m_summary, "\",\n");
    summaryJsonValue(stream, "                     \"Detail\" : \"", event.m_detail, "\"\n");
    stream.writeText("                   }");
}

void summaryJsonArea(Common::OutputStream &stream, RISArea &area) {
    stream.writeText("             {\n");
    summaryJsonValue(stream, "               \"NumEvents\" : \"",
                     std::to_string(area.m_events.size()), "\",\n");
    summaryJsonValue(stream, "               \"Devices\" : \"", area.m_values[DEVICE_NAMES],
                     "\",\n");
    stream.writeText("               \"Events\" : \n");
    stream.writeText("                 [\n");
    for (Common::list<EventLogEntry>::iterator event = area.m_events.begin();
         event != area.m_events.end(); ++event) {
        summaryJsonEvent(stream, *event);
        summaryJsonSeparator(stream, event, area.m_events.end());
    }
    stream.writeText("                 ]\n");
    stream.writeText("             }");
}

} // namespace

void ReportSummaryData::writeEventLogSummary(Common::OutputStream &stream) {
    stream.writeText("{\n");
    stream.writeText("  \"RISData\":\n");
    stream.writeText("  {\n");
    stream.writeText("    \"MetaPropertyList\":\n");
    stream.writeText("    [\n");
    summaryJsonValue(stream, "      { \"ID\" : \"Application Name\" , \"Value\" : \"",
                     m_properties[APPLICATION_NAME], "\" },\n");
    summaryJsonValue(stream, "      { \"ID\" : \"Version\" , \"Value\" : \"",
                     m_properties[APPLICATION_VERSION], "\" },\n");
    summaryJsonValue(stream, "      { \"ID\" : \"Diagnostic Module Version\" , \"Value\" : \"",
                     m_properties[KORALAPI_VERSION], "\" },\n");
    summaryJsonValue(stream, "      { \"ID\" : \"PALISKO Version\" , \"Value\" : \"",
                     m_properties[PALISKO_VERSION], "\" },\n");
    summaryJsonValue(stream, "      { \"ID\" : \"Time Generated\" , \"Value\" : \"",
                     m_properties[TIMESTAMP], "\" }\n");
    stream.writeText("    ],\n");
    stream.writeText("    \"ControllerList\":\n");
    stream.writeText("    [\n");
    for (Common::list<std::string>::iterator name = m_controllers.begin();
         name != m_controllers.end(); ++name) {
        stream.writeText("      {\n");
        summaryJsonValue(stream, "        \"Name\" : \"", *name, "\"");
        SummaryAreaList &areas = m_risAreas[*name];
        // A controller without areas has its name as the object's last member, so no comma may
        // follow it and "EventLogs" is left out altogether.
        if (areas.begin() == areas.end()) {
            stream.writeText("\n");
        } else {
            stream.writeText(",\n");
            stream.writeText("        \"EventLogs\" :\n");
            stream.writeText("           [\n");
            for (SummaryAreaList::iterator area = areas.begin(); area != areas.end(); ++area) {
                summaryJsonArea(stream, *area);
                summaryJsonSeparator(stream, area, areas.end());
            }
            stream.writeText("           ]\n");
        }
        stream.writeText("      }");
        summaryJsonSeparator(stream, name, m_controllers.end());
    }
    stream.writeText("    ]\n");
    stream.writeText("  }\n");
    stream.writeText("}\n");
}

void writeReportSummary(const std::string &reportText, Common::OutputStream &stream,
                        bool eventLog) {
    if (reportText.empty())
        return;
    // The scanner shares a copy of exactly the text's bytes.
    Common::shared_ptr<char> buffer(new char[reportText.size()], Common::ArrayForm());
    // No NUL is added behind the copy; the size given to the scanner is its only bound.
    std::memcpy(buffer.get(), reportText.data(), reportText.size());
    Common::shared_ptr<ReportScanner> scanner(new TextReportScanner(buffer, reportText.size()));
    ReportSummaryData summary(scanner);
    // Collecting ends before the first byte is written, so a report whose header is not accepted
    // leaves the stream untouched.
    if (!summary.collect())
        return;
    if (eventLog)
        summary.writeEventLogSummary(stream);
    else
        summary.writeControllerSummary(stream);
}

} // namespace OSTRAPLN_PRIVATE
