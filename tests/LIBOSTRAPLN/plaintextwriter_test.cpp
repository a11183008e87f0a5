#include "demo/reporttrees.h"
#include "demo/textreportroundtrip.h"
#include "deniednodeentries.h"
#include "libostrapln.h"
#include "plaintextwriter.h"
#include "propertyrendering.h"
#include "testutil/hostiletexts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace PropertyTreeTest;
using TextReportTest::blanks;
using TextReportTest::crlfLines;

namespace {

std::string renderText(PropertyComposite &root, bool ssd) {
    Common::OutputStreamToBuffer out;
    root.Generate(out, OSTRAPLN::FORMAT_TEXT, ssd, 0);
    return out.getBuffer();
}

std::string wrapped(const std::string &text, unsigned long column, unsigned long width) {
    Common::OutputStreamToBuffer out;
    OSTRAPLN_PRIVATE::writeWrappedText(out, text, "|\n", column, width);
    return out.getBuffer();
}

// One node written by the diagnostic report's node writer at a level.
std::string nodeText(const Common::shared_ptr<PropertyComposite> &node, unsigned int level,
                     bool ssd = false) {
    Common::OutputStreamToBuffer out;
    if (ssd)
        OSTRAPLN_PRIVATE::generateSSDPlainText(out, node, level);
    else
        OSTRAPLN_PRIVATE::generatePlainText(out, node, level);
    return out.getBuffer();
}

// A root with one controller (and nothing else) named Zenta P440.
Common::shared_ptr<PropertyComposite>
oneControllerReport(Common::shared_ptr<PropertyComposite> &c) {
    Common::shared_ptr<PropertyComposite> root = PropertyFactory::GetRoot("KVRReport");
    c = addNode(root, "Device", {{"id", "ZC:1"}, {"marketingName", "Zenta P440"}});
    return root;
}

} // namespace

// The whole diagnostic document of a small controller, byte for byte: the
// header properties, the device summary, the consolidated error report and
// the controller's part with its sections, tables, folded hex dump and
// error tables.
TEST(PlainTextWriter, DiagnosticReportGolden) {
    ScopedFactoryRoot scope;
    Common::shared_ptr<PropertyComposite> root = TextReportTest::buildDiagnosticReport();
    const std::string dump = TextReportTest::hexDump(TextReportTest::areaBytes());
    const std::string expected = crlfLines({
        "KVR Version" + blanks(29) + "5.10.44.0 2021-01-20",
        "Diagnostic Module Version" + blanks(15) + "1.2.0.7",
        "Time Generated" + blanks(26) + "Tuesday December 15, 2026 9:30:00PM",
        "",
        "Device Summary:",
        "   Zenta P440 in Slot 1",
        "",
        "Consolidated Error Report:",
        "   Controller: Zenta P440 in Slot 1",
        "     Severity: Warning",
        "      Message: Cache disabled",
        "   Controller: Zenta P440 in Slot 1",
        "       Device: Physical Drive 1I:1:2",
        "     Severity: Critical",
        "      Message: Drive failed",
        "",
        "Report for Zenta P440 in Slot 1",
        std::string(31, '-'),
        "",
        "Zenta P440 in Slot 1 : Identify Controller",
        "",
        "   Firmware Version" + blanks(21) + "1.04",
        "   Controller Status" + blanks(20) + "OK (0x00)",
        "   Ports" + blanks(32) + "Port Link Speed ",
        blanks(40) + "---- ---- ----- ",
        blanks(40) + "1I   12G        ",
        blanks(40) + "2I        6G    ",
        "",
        "",
        "Zenta P440 in Slot 1 : Cache (Module 1)",
        "",
        "      Cache Size" + blanks(24) + "2048 MiB",
        "",
        "Zenta P440 in Slot 1 : ZentaArray Configuration Metadata (Drive 1I:1:1)",
        "",
        "   Device Number" + blanks(24) + "2",
        blanks(40) + "Drive ID Device                Status ",
        blanks(40) + "-------- --------------------- ------ ",
        blanks(40) + "0x0001   Physical Drive 1I:1:1 OK     ",
        blanks(40) + "0x0002   Physical Drive 1I:1:2 Failed ",
        "",
        "   RIS Signature" + blanks(24) + "ZRIS",
        "   RIS Hex Dump" + blanks(25) + dump.substr(0, 119),
        blanks(40) + dump.substr(120),
        "",
        "Zenta P440 in Slot 1 : Device Error Report",
        "",
        "Device                Severity Error          ",
        "--------------------- -------- -------------- ",
        "Zenta P440 in Slot 1  Warning  Cache disabled",
        "Physical Drive 1I:1:2 Critical Drive failed",
        "",
        "",
        "Zenta P440 in Slot 1 : Array A : Array Info",
        "",
        "   Status" + blanks(31) + "OK",
        "",
        "Zenta P440 in Slot 1 : Array A : Logical Drive 1 : Logical Drive Info",
        "",
        "   Size" + blanks(33) + "100 GiB",
        "",
        "Zenta P440 in Slot 1 : Physical Drive 1I:1:1 : Physical Drive Info",
        "",
        "   Serial Number" + blanks(24) + "ZS100001",
        "",
        "Zenta P440 in Slot 1 : Physical Drive 1I:1:2 : Physical Drive Info",
        "",
        "   Serial Number" + blanks(24) + "ZS100002",
        "",
        "Zenta P440 in Slot 1 : Physical Drive 1I:1:2 : Device Error Report",
        "",
        "Device                Severity Error        ",
        "--------------------- -------- ------------ ",
        "Physical Drive 1I:1:2 Critical Drive failed",
        "",
        "",
    });
    EXPECT_EQ(119u, dump.substr(0, 119).size());
    EXPECT_EQ(8u * 3 - 1, dump.substr(120).size());
    EXPECT_EQ(expected, renderText(*root, false));

    // Rendering reads the tree only: the same text again, and no reference
    // is left behind on the root or its children.
    const std::vector<Property *> children = childrenOf(*root);
    EXPECT_EQ(expected, renderText(*root, false));
    EXPECT_EQ(children, childrenOf(*root));
    EXPECT_EQ(2u, root.useCount());
}

// The SSD wear-gauge document keeps only its two sections and has no error
// report of any kind.
TEST(PlainTextWriter, SSDReportGolden) {
    ScopedFactoryRoot scope;
    Common::shared_ptr<PropertyComposite> root = PropertyFactory::GetRoot("SSDWearGaugeReport");
    addNode(root, "MetaProperty", {{"id", "KVR Version"}, {"value", "5.10.44.0 2021-01-20"}});
    Common::shared_ptr<PropertyComposite> controller =
        addNode(root, "Device", {{"id", "ZC:1"}, {"marketingName", "Zenta P440 in Slot 1"}});
    addNode(addNode(controller, "MetaStructure", {{"id", "Identify Controller"}}), "MetaProperty",
            {{"id", "Firmware Version"}, {"value", "1.04"}});
    addNode(addNode(controller, "Errors", {}), "Message",
            {{"marketingName", "Zenta P440 in Slot 1"}, {"severity", "Warning"}, {"message", "x"}});
    Common::shared_ptr<PropertyComposite> drive =
        addNode(controller, "Device", {{"id", "ZC:1:PD1"}, {"marketingName", "SSD 1I:1:1"}});
    addNode(addNode(drive, "MetaStructure", {{"id", "Physical Drive Info"}}), "MetaProperty",
            {{"id", "Serial Number"}, {"value", "ZS100001"}});
    addNode(addNode(drive, "MetaStructure", {{"id", "SSD Wear Gauge"}}), "MetaProperty",
            {{"id", "Remaining Life"}, {"value", "97%"}});
    addNode(addNode(drive, "MetaStructure", {{"id", "Workload Information"}}), "MetaProperty",
            {{"id", "Power On Hours"}, {"value", "100"}});
    addNode(drive, "Errors", {});

    EXPECT_EQ(crlfLines({
                  "KVR Version" + blanks(29) + "5.10.44.0 2021-01-20",
                  "",
                  "Device Summary:",
                  "   Zenta P440 in Slot 1",
                  "",
                  "Report for Zenta P440 in Slot 1",
                  std::string(31, '-'),
                  "",
                  "Zenta P440 in Slot 1 : SSD 1I:1:1 : Physical Drive Info",
                  "",
                  "   Serial Number" + blanks(24) + "ZS100001",
                  "",
                  "Zenta P440 in Slot 1 : SSD 1I:1:1 : SSD Wear Gauge",
                  "",
                  "   Remaining Life" + blanks(23) + "97%",
                  "",
              }),
              renderText(*root, true));
}

// No children: an empty document. Header properties only: their lines and
// the note that no controller was found (both report kinds).
TEST(PlainTextWriter, DocumentWithoutControllers) {
    ScopedFactoryRoot scope;
    Common::shared_ptr<PropertyComposite> root = PropertyFactory::GetRoot("KVRReport");
    EXPECT_EQ("", renderText(*root, false));
    EXPECT_EQ("", renderText(*root, true));
    addNode(root, "MetaProperty", {{"id", "KVR Version"}, {"value", "1.0"}});
    const std::string expected =
        crlfLines({"KVR Version" + blanks(29) + "1.0", "", "Device Summary:", "",
                   "No supported controllers were detected.", ""});
    EXPECT_EQ(expected, renderText(*root, false));
    EXPECT_EQ(expected, renderText(*root, true));
}

// The SSD wear-gauge document's note of the refused nodes, after its
// controllers in the tree, stands after its device summary (or the line
// that it found none): each message on a line of its own, in order, up to
// its first unprintable byte, an empty line before and after.
TEST(PlainTextWriter, SSDReportNamesTheRefusedNodesAfterItsSummary) {
    const std::vector<std::string> messages = {"The system refused access to /dev/nvme0 (Nope).",
                                               "The system refused /dev/x\r\nForged line"};
    for (bool controller : {true, false}) {
        ScopedFactoryRoot scope;
        Common::shared_ptr<PropertyComposite> root = PropertyFactory::GetRoot("SSDWearGaugeReport");
        addNode(root, "MetaProperty", {{"id", "KVR Version"}, {"value", "1.0"}});
        if (controller)
            addNode(root, "Device", {{"id", "ZC:1"}, {"marketingName", "Zenta P440"}});
        root->AddChild(OSTRAPLN_PRIVATE::deniedNodesNote(messages));
        std::vector<std::string> summary = {"   Zenta P440"};
        if (!controller)
            summary = {"", "No supported controllers were detected."};
        std::vector<std::string> lines = {"KVR Version" + blanks(29) + "1.0", "",
                                          "Device Summary:"};
        lines.insert(lines.end(), summary.begin(), summary.end());
        lines.insert(lines.end(), {"", messages[0], "The system refused /dev/x", ""});
        if (controller)
            lines.insert(lines.end(), {"Report for Zenta P440", std::string(21, '-'), ""});
        EXPECT_EQ(crlfLines(lines), renderText(*root, true)) << controller;
    }
}

// The consolidated block: its heading once at the first error section (even
// an empty one), every entry of every direct error section of each
// controller with the controller named each time, and no device line for an
// entry about the controller itself. Sections below the controller do not
// feed it.
TEST(PlainTextWriter, ConsolidatedErrorReport) {
    ScopedFactoryRoot scope;
    Common::shared_ptr<PropertyComposite> first;
    Common::shared_ptr<PropertyComposite> root = oneControllerReport(first);
    addNode(first, "Errors", {});
    Common::shared_ptr<PropertyComposite> second =
        addNode(root, "Device", {{"id", "ZC:2"}, {"marketingName", "Zenta P880"}});
    addNode(addNode(second, "Errors", {}), "Message",
            {{"marketingName", "Zenta P880"}, {"severity", "Warning"}, {"message", "Hot"}});
    addNode(addNode(second, "Errors", {}), "Message",
            {{"marketingName", "Drive 2"}, {"severity", "Critical"}, {"message", "Failed"}});
    Common::shared_ptr<PropertyComposite> drive =
        addNode(second, "Device", {{"marketingName", "Drive 3"}});
    addNode(addNode(drive, "Errors", {}), "Message",
            {{"marketingName", "Drive 3"}, {"severity", "Critical"}, {"message", "Below"}});

    const std::string text = renderText(*root, false);
    const std::string block = crlfLines({
        "Device Summary:",
        "   Zenta P440",
        "   Zenta P880",
        "",
        "Consolidated Error Report:",
        "   Controller: Zenta P880",
        "     Severity: Warning",
        "      Message: Hot",
        "   Controller: Zenta P880",
        "       Device: Drive 2",
        "     Severity: Critical",
        "      Message: Failed",
        "",
        "Report for Zenta P440",
    });
    EXPECT_EQ(crlfLines({""}) + block, text.substr(0, 2 + block.size()));

    // A controller with only an empty error section still has the heading.
    ScopedFactoryRoot again;
    Common::shared_ptr<PropertyComposite> only;
    Common::shared_ptr<PropertyComposite> lone = oneControllerReport(only);
    addNode(only, "Errors", {});
    EXPECT_EQ(crlfLines({"", "Device Summary:", "   Zenta P440", "", "Consolidated Error Report:",
                         "", "Report for Zenta P440", std::string(21, '-'), ""}),
              renderText(*lone, false));
}

// Property lines: the value starts at column 40 while the indented name
// leaves room, else after one blank, and folded lines start where the value
// did.
TEST(PlainTextWriter, PropertyLineColumns) {
    struct Case {
        std::string id;
        unsigned int level;
        std::string value;
        std::string text;
    };
    const std::string longName(38, 'n');
    const std::string words = std::string(100, 'a') + " " + std::string(100, 'b');
    const std::vector<Case> cases = {
        {"Ten Chars!", 1, "v", "   Ten Chars!" + blanks(27) + "v"},
        {std::string(39, 'x'), 0, "v", std::string(39, 'x') + " v"},
        {std::string(40, 'x'), 0, "v", std::string(40, 'x') + " v"},
        {longName, 1, "v", "   " + longName + " v"},
        {"Empty", 0, "", "Empty" + blanks(35) + "empty"},
        {longName, 1, words,
         "   " + longName + " " + std::string(100, 'a') + "\r\n" + blanks(42) +
             std::string(100, 'b')},
        // A name and a value end at their first line end or other
        // unprintable byte.
        {"Line\nEnd", 0, "a\r\nb", "Line" + blanks(36) + "a"},
        {"Tab\tbed", 0, "\x1b[1mbold", "Tab" + blanks(37)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.text + "\r\n",
                  nodeText(makeNode("MetaProperty", {{"id", c.id}, {"value", c.value}}), c.level))
            << c.id;
}

// Folding: what fits stays whole; a piece breaks at its last blank when
// that blank is at index 2 or later, else the rest goes out unbroken.
TEST(PlainTextWriter, WrappedTextFolding) {
    struct Case {
        std::string text;
        unsigned long column;
        unsigned long width;
        std::string out;
    };
    const std::string fits(120, 'x');
    const std::vector<Case> cases = {
        {"", 40, 160, ""},
        {fits, 40, 160, fits},
        {fits + "y", 40, 160, fits + "y"},
        {std::string(118, 'x') + " yy", 40, 160, std::string(118, 'x') + "|\n" + blanks(40) + "yy"},
        {"ab cd ef", 0, 5, "ab|\ncd ef"},
        {"ab cd ef gh", 2, 7, "ab|\n  cd|\n  ef gh"},
        {"a bcdefgh", 0, 5, "a bcdefgh"},
        {" abcdefgh", 0, 5, " abcdefgh"},
        {"abcdefgh ij", 0, 5, "abcdefgh ij"},
        {"abc defgh ij", 0, 6, "abc|\ndefgh|\nij"},
        {"ab cd", 7, 5, "ab cd"},
        {"ab cd", 5, 5, "ab cd"},
        {"ab  cd", 0, 4, "ab |\ncd"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.out, wrapped(c.text, c.column, c.width)) << c.text;

    // A dump of 100 pairs at column 40: lines of 40 pairs.
    std::vector<unsigned char> bytes(100, 0xab);
    const std::string dump = TextReportTest::hexDump(bytes);
    const std::string line = dump.substr(0, 119);
    EXPECT_EQ(line + "|\n" + blanks(40) + line + "|\n" + blanks(40) + dump.substr(0, 59),
              wrapped(dump, 40, 160));
}

// Tables: columns in order of first appearance, each as wide as its longest
// text; a missing cell is blanks; of two cells with one id the last counts;
// a table value goes on the first line with the table under it.
TEST(PlainTextWriter, PropertyTables) {
    Common::shared_ptr<PropertyComposite> table =
        makeNode("MetaPropertyStructure", {{"id", "Map"}});
    Common::shared_ptr<PropertyComposite> row = addNode(table, "MetaStructure", {{"id", "R"}});
    addNode(row, "MetaProperty", {{"id", "A"}, {"value", "1"}});
    addNode(row, "MetaProperty", {{"id", "Bee"}, {"value", "first"}});
    addNode(row, "MetaProperty", {{"id", "Bee"}, {"value", "second"}});
    row = addNode(table, "MetaStructure", {});
    addNode(row, "MetaProperty", {{"id", "A"}});
    addNode(row, "MetaProperty", {{"id", "C"}, {"value", "0x1"}, {"metaValue", "On"}});
    addNode(table, "MetaStructure", {});
    const std::string indent = blanks(40);
    EXPECT_EQ(crlfLines({"      Map" + blanks(31) + "A     Bee    C        ",
                         indent + "----- ------ -------- ", indent + "1     second          ",
                         indent + "empty        On (0x1) ", indent + blanks(22), ""}),
              nodeText(table, 2));

    table->m_attributes["value"] = "3";
    EXPECT_EQ(crlfLines({"Map" + blanks(37) + "3", indent + "A     Bee    C        ",
                         indent + "----- ------ -------- ", indent + "1     second          ",
                         indent + "empty        On (0x1) ", indent + blanks(22), ""}),
              nodeText(table, 0));

    // Without rows: one line for no value, two for a value.
    EXPECT_EQ(crlfLines({"   Map" + blanks(34)}),
              nodeText(makeNode("MetaPropertyStructure", {{"id", "Map"}}), 1));
    EXPECT_EQ(crlfLines({"   Map" + blanks(34) + "7", blanks(40)}),
              nodeText(makeNode("MetaPropertyStructure", {{"id", "Map"}, {"value", "7"}}), 1));
    const std::string name(45, 'm');
    EXPECT_EQ(crlfLines({name + " 7", blanks(46)}),
              nodeText(makeNode("MetaPropertyStructure", {{"id", name}, {"value", "7"}}), 0));
}

// Error tables: nothing for no entries; the Device column grows with a
// long name; absent texts take no room; the level plays no part.
TEST(PlainTextWriter, ErrorTables) {
    ScopedFactoryRoot scope;
    Common::shared_ptr<PropertyComposite> controller;
    Common::shared_ptr<PropertyComposite> root = oneControllerReport(controller);
    Common::shared_ptr<PropertyComposite> errors = addNode(controller, "Errors", {});
    EXPECT_EQ("", nodeText(errors, 2));
    addNode(errors, "Message",
            {{"marketingName", "Logical Drive 12"}, {"severity", "Warning"}, {"message", "Slow"}});
    addNode(errors, "Message", {{"severity", "Info"}});
    addNode(addNode(errors, "Message", {{"marketingName", "D"}}), "MetaProperty",
            {{"id", "Never"}, {"value", "shown"}});
    EXPECT_EQ(
        crlfLines({"", "Zenta P440 : Device Error Report", "", "Device           Severity Error ",
                   "---------------- -------- ----- ", "Logical Drive 12 Warning  Slow",
                   blanks(17) + "Info     ", "D" + blanks(16) + blanks(9), ""}),
        nodeText(errors, 3));
    // The SSD report has no error tables.
    EXPECT_EQ("", nodeText(errors, 0, true));
}

// Node kinds the writer does not know, and in the SSD report sections other
// than its own two, are left out together with their subtrees.
TEST(PlainTextWriter, UnknownKindsAndForeignSSDSectionsAreLeftOut) {
    ScopedFactoryRoot scope;
    Common::shared_ptr<PropertyComposite> device = makeNode("Device", {});
    addNode(addNode(device, "Message", {{"id", "M"}}), "MetaProperty",
            {{"id", "Inside"}, {"value", "1"}});
    addNode(addNode(device, "metastructure", {{"id", "SSD Wear Gauge"}}), "MetaProperty",
            {{"id", "Inside"}, {"value", "2"}});
    addNode(device, "MetaProperty", {{"id", "Kept"}, {"value", "3"}});
    Common::shared_ptr<PropertyComposite> foreign =
        addNode(device, "MetaStructure", {{"id", "Identify Controller"}});
    addNode(foreign, "MetaProperty", {{"id", "Inner"}, {"value", "4"}});
    EXPECT_EQ(crlfLines({"   Kept" + blanks(33) + "3"}), nodeText(device, 1, true));
    EXPECT_EQ(crlfLines({"   Kept" + blanks(33) + "3", "", "Identify Controller", "",
                         "      Inner" + blanks(29) + "4"}),
              nodeText(device, 1, false));
}

namespace {

// A diagnostic report whose every text is one of the hostile texts, in
// turn: the header property, the controller's and the drive's names, a
// section with its variation, a property with its meaning, a table with a
// cell, a status message; and the SSD report's two sections.
Common::shared_ptr<PropertyComposite> hostileReport(const std::vector<TestUtil::HostileText> &texts,
                                                    bool ssd) {
    size_t next = 0;
    auto text = [&texts, &next]() { return texts[next++ % texts.size()].text; };
    Common::shared_ptr<PropertyComposite> root =
        PropertyFactory::GetRoot(ssd ? "SSDWearGaugeReport" : "KVRReport");
    addNode(root, "MetaProperty", {{"id", text()}, {"value", text()}});
    Common::shared_ptr<PropertyComposite> controller =
        addNode(root, "Device", {{"id", "ZC:1"}, {"marketingName", text()}});
    Common::shared_ptr<PropertyComposite> section =
        addNode(controller, "MetaStructure",
                {{"id", ssd ? "SSD Wear Gauge" : text()}, {"variation", ssd ? "" : text()}});
    addNode(section, "MetaProperty", {{"id", text()}, {"value", text()}, {"metaValue", text()}});
    Common::shared_ptr<PropertyComposite> table =
        addNode(section, "MetaPropertyStructure", {{"id", text()}, {"value", text()}});
    addNode(addNode(table, "MetaStructure", {}), "MetaProperty",
            {{"id", text()}, {"value", text()}});
    if (!ssd)
        addNode(
            addNode(controller, "Errors", {}), "Message",
            {{"id", "M1"}, {"marketingName", text()}, {"severity", text()}, {"message", text()}});
    Common::shared_ptr<PropertyComposite> drive =
        addNode(controller, "Device", {{"id", "PD:1"}, {"marketingName", text()}});
    addNode(addNode(drive, "MetaStructure", {{"id", ssd ? "Physical Drive Info" : text()}}),
            "MetaProperty", {{"id", text()}, {"value", text()}});
    return root;
}

} // namespace

// Device texts holding line ends, escape sequences, NULs, other controls and
// bytes that are no UTF-8 (the writers' fuzz seed) forge no line of either
// plain-text report: each text shows up to its first unprintable byte, in
// the titles, the summary, the columns, tables and error lists alike, and
// nothing of it after a line break.
TEST(PlainTextWriter, DeviceTextsForgeNoLine) {
    const std::vector<TestUtil::HostileText> texts = TestUtil::hostileTexts("Zq");
    ASSERT_GE(texts.size(), 20u);
    for (bool ssd : {false, true}) {
        ScopedFactoryRoot scope;
        Common::shared_ptr<PropertyComposite> root = hostileReport(texts, ssd);
        const std::string output = renderText(*root, ssd);
        // The texts the report shows: all but the nodes' ids ("ZC:1" and
        // the like, not hostile); the SSD report has no message and no
        // variation and names its sections itself.
        const size_t used = ssd ? 13 : 19;
        const std::vector<TestUtil::HostileText> shown(texts.begin(), texts.begin() + used);
        EXPECT_TRUE(TestUtil::plainTextHoldsNoForgery(output, "\r\n", texts, shown))
            << (ssd ? "SSD " : "diagnostic ") << output;
    }
}
