#ifndef VARDEX_TESTS_DEMO_TEXTREPORTROUNDTRIP_H
#define VARDEX_TESTS_DEMO_TEXTREPORTROUNDTRIP_H

#include "reporttrees.h"
#include "textreportscanner.h"

#include <cstdio>
#include <cstring>

#include <string>
#include <vector>

// A small diagnostic report tree for the plain-text writer, the text report
// scanner and the summaries that read the writer's text back, and the
// pieces of report texts made by hand.
namespace TextReportTest {

using PropertyTreeTest::addNode;
using PropertyTreeTest::PropertyComposite;
using PropertyTreeTest::PropertyFactory;

inline std::string blanks(size_t count) { return std::string(count, ' '); }

// Every line ended by CR LF.
inline std::string crlfLines(const std::vector<std::string> &lines) {
    std::string text;
    for (const std::string &line : lines)
        text += line + "\r\n";
    return text;
}

// A property line: the key in the 40-column key field, then the value.
inline std::string entryLine(const std::string &key, const std::string &value) {
    return key + blanks(key.size() < 40 ? 40 - key.size() : 0) + value;
}

// A scanner over a private copy of the text in a buffer of exactly its
// length, so that reading past it is an address error.
inline Common::shared_ptr<OSTRAPLN_PRIVATE::TextReportScanner>
scannerOver(const std::string &text) {
    Common::shared_ptr<char> buffer(new char[text.size()], Common::ArrayForm());
    if (!text.empty())
        std::memcpy(buffer.get(), text.data(), text.size());
    return Common::shared_ptr<OSTRAPLN_PRIVATE::TextReportScanner>(
        new OSTRAPLN_PRIVATE::TextReportScanner(buffer, text.size()));
}

// The bytes of the configuration data area in the report: 48 of them, so
// the dump folds into 40 pairs and 8 pairs.
inline std::vector<unsigned char> areaBytes() {
    std::vector<unsigned char> bytes;
    for (unsigned int at = 0; at < 48; ++at)
        bytes.push_back(static_cast<unsigned char>(at * 37 + 5));
    return bytes;
}

// Lower-case hex pairs separated by single blanks, as the report shows dumps.
inline std::string hexDump(const std::vector<unsigned char> &bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : bytes) {
        if (!text.empty())
            text += ' ';
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// Under the factory's root (the caller keeps a ScopedFactoryRoot): the
// header properties and one array controller with its identify section (a
// property with a meaning, a table, a nested section), a configuration data
// area (device table, signature, hex dump), its error section, an array with
// a logical drive, and two physical drives, the second with an error.
inline Common::shared_ptr<PropertyComposite> buildDiagnosticReport() {
    Common::shared_ptr<PropertyComposite> root = PropertyFactory::GetRoot("KVRReport");
    addNode(root, "MetaProperty", {{"id", "KVR Version"}, {"value", "5.10.44.0 2021-01-20"}});
    addNode(root, "MetaProperty", {{"id", "Diagnostic Module Version"}, {"value", "1.2.0.7"}});
    addNode(root, "MetaProperty",
            {{"id", "Time Generated"}, {"value", "Tuesday December 15, 2026 9:30:00PM"}});
    Common::shared_ptr<PropertyComposite> controller =
        addNode(root, "Device",
                {{"id", "ZC:1"},
                 {"marketingName", "Zenta P440 in Slot 1"},
                 {"deviceType", "ArrayController"}});

    Common::shared_ptr<PropertyComposite> identify =
        addNode(controller, "MetaStructure", {{"id", "Identify Controller"}});
    addNode(identify, "MetaProperty", {{"id", "Firmware Version"}, {"value", "1.04"}});
    addNode(identify, "MetaProperty",
            {{"id", "Controller Status"}, {"value", "0x00"}, {"metaValue", "OK"}});
    Common::shared_ptr<PropertyComposite> ports =
        addNode(identify, "MetaPropertyStructure", {{"id", "Ports"}});
    Common::shared_ptr<PropertyComposite> port = addNode(ports, "MetaStructure", {});
    addNode(port, "MetaProperty", {{"id", "Port"}, {"value", "1I"}});
    addNode(port, "MetaProperty", {{"id", "Link"}, {"value", "12G"}});
    port = addNode(ports, "MetaStructure", {});
    addNode(port, "MetaProperty", {{"id", "Port"}, {"value", "2I"}});
    addNode(port, "MetaProperty", {{"id", "Speed"}, {"value", "6G"}});
    Common::shared_ptr<PropertyComposite> cache =
        addNode(identify, "MetaStructure", {{"id", "Cache"}, {"variation", "Module 1"}});
    addNode(cache, "MetaProperty", {{"id", "Cache Size"}, {"value", "2048 MiB"}});

    Common::shared_ptr<PropertyComposite> area =
        addNode(controller, "MetaStructure",
                {{"id", "ZentaArray Configuration Metadata"}, {"variation", "Drive 1I:1:1"}});
    Common::shared_ptr<PropertyComposite> devices =
        addNode(area, "MetaPropertyStructure", {{"id", "Device Number"}, {"value", "2"}});
    Common::shared_ptr<PropertyComposite> device = addNode(devices, "MetaStructure", {});
    addNode(device, "MetaProperty", {{"id", "Drive ID"}, {"value", "0x0001"}});
    addNode(device, "MetaProperty", {{"id", "Device"}, {"value", "Physical Drive 1I:1:1"}});
    addNode(device, "MetaProperty", {{"id", "Status"}, {"value", "OK"}});
    device = addNode(devices, "MetaStructure", {});
    addNode(device, "MetaProperty", {{"id", "Drive ID"}, {"value", "0x0002"}});
    addNode(device, "MetaProperty", {{"id", "Device"}, {"value", "Physical Drive 1I:1:2"}});
    addNode(device, "MetaProperty", {{"id", "Status"}, {"value", "Failed"}});
    addNode(area, "MetaProperty", {{"id", "RIS Signature"}, {"value", "ZRIS"}});
    addNode(area, "MetaProperty", {{"id", "RIS Hex Dump"}, {"value", hexDump(areaBytes())}});

    Common::shared_ptr<PropertyComposite> errors = addNode(controller, "Errors", {});
    addNode(errors, "Message",
            {{"id", "ZC:1"},
             {"marketingName", "Zenta P440 in Slot 1"},
             {"severity", "Warning"},
             {"message", "Cache disabled"}});
    addNode(errors, "Message",
            {{"id", "ZC:1:PD2"},
             {"marketingName", "Physical Drive 1I:1:2"},
             {"severity", "Critical"},
             {"message", "Drive failed"}});

    Common::shared_ptr<PropertyComposite> array =
        addNode(controller, "Device", {{"id", "ZC:1:A"}, {"marketingName", "Array A"}});
    addNode(addNode(array, "MetaStructure", {{"id", "Array Info"}}), "MetaProperty",
            {{"id", "Status"}, {"value", "OK"}});
    addNode(array, "Errors", {});
    Common::shared_ptr<PropertyComposite> logical =
        addNode(array, "Device", {{"id", "ZC:1:LD1"}, {"marketingName", "Logical Drive 1"}});
    addNode(addNode(logical, "MetaStructure", {{"id", "Logical Drive Info"}}), "MetaProperty",
            {{"id", "Size"}, {"value", "100 GiB"}});
    addNode(logical, "Errors", {});

    for (const char *serial : {"ZS100001", "ZS100002"}) {
        const std::string bay = serial[7] == '1' ? "1" : "2";
        Common::shared_ptr<PropertyComposite> drive =
            addNode(controller, "Device",
                    {{"id", "ZC:1:PD" + bay}, {"marketingName", "Physical Drive 1I:1:" + bay}});
        addNode(addNode(drive, "MetaStructure", {{"id", "Physical Drive Info"}}), "MetaProperty",
                {{"id", "Serial Number"}, {"value", serial}});
        Common::shared_ptr<PropertyComposite> driveErrors = addNode(drive, "Errors", {});
        if (bay == "2")
            addNode(driveErrors, "Message",
                    {{"id", "ZC:1:PD2"},
                     {"marketingName", "Physical Drive 1I:1:2"},
                     {"severity", "Critical"},
                     {"message", "Drive failed"}});
    }
    return root;
}

// ---- the round trip: a report described as data, written by the plain-text
// writer, read back by the scanner in the summaries' calling order ----

struct RoundTripArea {
    std::string variation;
    std::string deviceCount;          // the "Device Number" table's own value
    std::vector<std::string> devices; // its rows' device names; none: no rows
    std::string signature;
    std::vector<unsigned char> dump; // "RIS Hex Dump"; empty: no such entry
};

struct RoundTripController {
    std::string name;
    std::string serial;                    // in its identify section
    std::string errorMessage;              // one error entry of a drive when not empty
    std::vector<std::string> driveSerials; // one attached drive each
    std::vector<RoundTripArea> areas;
};

struct RoundTripReport {
    std::string version = "5.10.44.0 2021-01-20";
    std::string moduleVersion = "1.2.0.7";
    std::string timeGenerated = "Tuesday December 15, 2026 9:30:00PM";
    std::vector<RoundTripController> controllers;
};

// The report's tree under the factory's root (the caller keeps a
// ScopedFactoryRoot): the header properties, then per controller its error
// section, its "Identify Controller" section, its configuration data areas
// and its drives, each with a "Physical Drive Info" section.
inline Common::shared_ptr<PropertyComposite> buildRoundTripReport(const RoundTripReport &report) {
    Common::shared_ptr<PropertyComposite> root = PropertyFactory::GetRoot("KVRReport");
    addNode(root, "MetaProperty", {{"id", "KVR Version"}, {"value", report.version}});
    addNode(root, "MetaProperty",
            {{"id", "Diagnostic Module Version"}, {"value", report.moduleVersion}});
    addNode(root, "MetaProperty", {{"id", "Time Generated"}, {"value", report.timeGenerated}});
    unsigned int number = 0;
    for (const RoundTripController &c : report.controllers) {
        const std::string id = "ZC:" + std::to_string(++number);
        Common::shared_ptr<PropertyComposite> controller =
            addNode(root, "Device",
                    {{"id", id}, {"marketingName", c.name}, {"deviceType", "ArrayController"}});
        Common::shared_ptr<PropertyComposite> errors = addNode(controller, "Errors", {});
        if (!c.errorMessage.empty())
            addNode(errors, "Message",
                    {{"id", id + ":PD1"},
                     {"marketingName", "Physical Drive 1"},
                     {"severity", "Critical"},
                     {"message", c.errorMessage}});
        Common::shared_ptr<PropertyComposite> identify =
            addNode(controller, "MetaStructure", {{"id", "Identify Controller"}});
        addNode(identify, "MetaProperty", {{"id", "Serial Number"}, {"value", c.serial}});
        for (const RoundTripArea &a : c.areas) {
            Common::shared_ptr<PropertyComposite> area =
                addNode(controller, "MetaStructure",
                        {{"id", "ZentaArray Configuration Metadata"}, {"variation", a.variation}});
            Common::shared_ptr<PropertyComposite> table = addNode(
                area, "MetaPropertyStructure", {{"id", "Device Number"}, {"value", a.deviceCount}});
            unsigned int drive = 0;
            for (const std::string &device : a.devices) {
                Common::shared_ptr<PropertyComposite> row = addNode(table, "MetaStructure", {});
                char driveId[8];
                std::snprintf(driveId, sizeof(driveId), "0x%04X", ++drive & 0xFFFFu);
                addNode(row, "MetaProperty", {{"id", "Drive ID"}, {"value", driveId}});
                addNode(row, "MetaProperty", {{"id", "Device"}, {"value", device}});
                addNode(row, "MetaProperty", {{"id", "Status"}, {"value", "OK"}});
            }
            addNode(area, "MetaProperty", {{"id", "RIS Signature"}, {"value", a.signature}});
            if (!a.dump.empty())
                addNode(area, "MetaProperty", {{"id", "RIS Hex Dump"}, {"value", hexDump(a.dump)}});
        }
        unsigned int bay = 0;
        for (const std::string &serial : c.driveSerials) {
            const std::string name = "Physical Drive 1I:1:" + std::to_string(++bay);
            Common::shared_ptr<PropertyComposite> drive =
                addNode(controller, "Device",
                        {{"id", id + ":PD" + std::to_string(bay)}, {"marketingName", name}});
            addNode(addNode(drive, "MetaStructure", {{"id", "Physical Drive Info"}}),
                    "MetaProperty", {{"id", "Serial Number"}, {"value", serial}});
            addNode(drive, "Errors", {});
        }
    }
    return root;
}

// The lines that describe a report as the round trip compares it: the
// header, then per controller its name and per area its device names (the
// table's names joined by ",", or its own value when it has no rows), its
// signature and its dump as hex pairs without the zeros after the last
// byte that is not zero ("none" without one).
inline std::string roundTripDumpText(const std::string &bytes) {
    const std::string::size_type end = bytes.find_last_not_of('\0');
    const std::string used = end == std::string::npos ? std::string() : bytes.substr(0, end + 1);
    return hexDump(std::vector<unsigned char>(used.begin(), used.end()));
}

inline std::vector<std::string> describeRoundTrip(const RoundTripReport &report) {
    std::vector<std::string> lines = {"KVR Version=" + report.version,
                                      "Diagnostic Module Version=" + report.moduleVersion,
                                      "Time Generated=" + report.timeGenerated};
    for (const RoundTripController &c : report.controllers) {
        lines.push_back("controller " + c.name);
        for (const RoundTripArea &a : c.areas) {
            std::string devices;
            for (const std::string &device : a.devices)
                devices += (devices.empty() ? "" : ",") + device;
            lines.push_back("  area devices=" + (a.devices.empty() ? a.deviceCount : devices) +
                            " signature=" + a.signature + " dump=" +
                            (a.dump.empty()
                                 ? "none"
                                 : roundTripDumpText(std::string(a.dump.begin(), a.dump.end()))));
        }
    }
    return lines;
}

// The same lines as the scanner reads them from the text: the header's
// first three entries, then each controller and the entries of each of its
// areas, in the order the summaries ask for them.
inline std::vector<std::string> readBackRoundTrip(const std::string &text) {
    Common::shared_ptr<OSTRAPLN_PRIVATE::TextReportScanner> scanner = scannerOver(text);
    std::vector<std::string> lines;
    std::string key;
    std::string value;
    while (lines.size() < 3 && scanner->nextEntry(key, value))
        lines.push_back(key + "=" + value);
    std::string name;
    while (scanner->nextController(name)) {
        lines.push_back("controller " + name);
        while (scanner->nextRISArea()) {
            std::string devices, signature, dump = "none";
            while (scanner->nextEntry(key, value)) {
                if (key == "Device Number")
                    devices = value;
                else if (key == "RIS Signature")
                    signature = value;
                else if (key == "RIS Hex Dump")
                    dump = roundTripDumpText(value);
            }
            lines.push_back("  area devices=" + devices + " signature=" + signature +
                            " dump=" + dump);
        }
    }
    return lines;
}

} // namespace TextReportTest

#endif
