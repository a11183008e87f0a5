/*
 * Checks the HTML fragment rendered from a property tree, the two text escapers it depends on, and
 * the text of the viewer page. A rendering test builds a tree with addNode under the factory's
 * root, renders it through htmlOf into one string, and compares that string, or pieces of it, with
 * markup assembled from the constants and helpers below. Those helpers insert their arguments
 * unchanged, so expected texts are written already escaped. The colour of property rows hangs on a
 * process-wide flag that survives a rendering, so tests that compare row colours hold a
 * ScopedAlternateRow. One test hands the fragment to a Python reader, which parses every click
 * handler, and another hands the page's script to node.
 */
#include "commandoutputtestsupport.h"
#include "demo/reporttrees.h"
#include "htmlreportwriter.h"
#include "libostrapln.h"
#include "propertyrendering.h"
#include "reportescaping.h"
#include "reportpages.h"

#include "testutil/tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace PropertyTreeTest;
using OSTRAPLN_PRIVATE::buildLinkPath;
using OSTRAPLN_PRIVATE::HTML_BREADCRUMB_SEPARATOR;
using OSTRAPLN_PRIVATE::htmlArgumentEscape;
using OSTRAPLN_PRIVATE::htmlEntityEscape;

namespace {

// Starts the alternating-row pattern afresh for the test and puts back what
// the process had afterwards.
class ScopedAlternateRow {
public:
    // The current value is read before the body overwrites it, so the destructor can restore it.
    // With the flag true, the first section row rendered gets the altRowColor class, whatever
    // earlier tests left behind.
    ScopedAlternateRow() : m_saved(OSTRAPLN_PRIVATE::htmlAlternateRow) {
        OSTRAPLN_PRIVATE::htmlAlternateRow = true;
    }
    // Runs also when a failed ASSERT leaves the test early, so a changed flag does not leak into
    // the next test.
    ~ScopedAlternateRow() { OSTRAPLN_PRIVATE::htmlAlternateRow = m_saved; }

private:
    bool m_saved;
};

// Collects the whole rendering in memory, which lets tests compare it as one string. Each call
// renders anew, but the alternating-row flag carries over from one call to the next.
std::string htmlOf(PropertyComposite &root) {
    Common::OutputStreamToBuffer out;
    root.Generate(out, OSTRAPLN::FORMAT_HTML, false, 0);
    return out.getBuffer();
}

// Deliberately left without its closing bracket: each use appends its own title or onclick
// attributes and then the ">".
const std::string LINK = "<a style=\"cursor:hand;cursor:pointer;\"";
// A right arrow between two no-break spaces. It is spelled out here instead of being taken from
// HTML_BREADCRUMB_SEPARATOR, so a change to the writer's separator shows up as a failing
// comparison.
const std::string SEP = "&#160;&#8594;&#160;";
// Built from LINK, so it must stay below it: namespace-scope strings in one source file are
// initialised in the order of their definitions.
const std::string TOP = LINK + " title=\"Scroll to the top of the report\" "
                               "onclick=\"ScrollToKVRReportTop();\">[ Top ]</a>";
const std::string SPACER = "<tr><td colspan=\"2\" height=\"15px;\"></td></tr>";
// Leaves the table open. The header rows, the controller rows and the consolidated errors all
// follow inside it, and the expected texts add the closing tag themselves.
const std::string SUMMARY_START =
    "<table id=\"KVRReportTop\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\" width=\"100%\" "
    "class=\"dataTable\"><caption>Diagnostic Report Information</caption>";
const std::string CONTROLLERS_HEADING =
    "<tr class=\"captionRow\"><th colspan=\"2\">Top-Level Controller(s)</th></tr>";
const std::string CONSOLIDATED_HEADING =
    "<tr class=\"captionRow\"><th colspan=\"2\">Consolidated Error Report</th></tr>";

// A breadcrumb link to an ancestor.
std::string crumb(const std::string &id, const std::string &name) {
    // The id must be given in its handler form and the name in its content form. An id of C'1, for
    // example, is passed as C\&#x27;1, with the backslash for JavaScript and the entity for the
    // attribute.
    return LINK + " title=\"Click to scroll to this device\" onclick=\"ScrollToKVRReportDevice('" +
           id + "');\">[ " + name + " ]</a>";
}

// The link of an error entry's device.
std::string messageLink(const std::string &id, const std::string &name) {
    // Differs from a breadcrumb only in the visible text, which has no brackets or spaces around
    // the name.
    return LINK + " title=\"Click to scroll to this device\" onclick=\"ScrollToKVRReportDevice('" +
           id + "');\">" + name + "</a>";
}

// The id here is a plain attribute value and takes only the entity form. The device H'2 is
// therefore H&#x27;2 in its table, but H\&#x27;2 in the handlers that scroll to it.
std::string tableStart(const std::string &id) {
    return "<table id=\"" + id +
           "\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\" width=\"100%\" "
           "class=\"dataTable\">\n";
}

// Expected row of one top-level controller in the summary table. The number counts these
// controllers from 0 in tree order, and the id is expected in its handler form.
std::string controllerRow(int n, const std::string &icon, const std::string &id,
                          const std::string &name) {
    // The same generated id appears twice, in the script call and on the empty span after it, so
    // the two must agree for the call to name that span.
    const std::string iconId = "controllerIcon" + std::to_string(n);
    return "<tr><td colspan=\"2\">&#160;<script language=\"javascript\">AddFilterToIcon(\"" +
           iconId + "\", \"" + icon + "\", 20, 20);</script><span id=\"" + iconId +
           "\"></span>&#160;&#160;" + LINK + " onclick=\"ScrollToKVRReportDevice('" + id +
           "');\">" + name + "</a></td></tr>";
}

// Ends inside the open cell. What follows is either the section links or, for a device without
// sections, LINK with the text "None".
const std::string SECTIONS_CELL = "<tr><td nowrap=\"1\" width=\"20%\" align=\"right\">Report "
                                  "Section(s):</td><td colspan=\"2\">";

// A section "S" of a controller added under the root.
Common::shared_ptr<PropertyComposite>
sectionOfOneController(const Common::shared_ptr<PropertyComposite> &root) {
    // The device has no deviceType and no errors, so the only rows that can take the alternating
    // colour are those a test adds to the returned section.
    Common::shared_ptr<PropertyComposite> device =
        addNode(root, "Device", {{"id", "C"}, {"marketingName", "Zenta C"}});
    return addNode(device, "MetaStructure", {{"id", "S"}});
}

// The report of the golden test: two header properties, an array
// controller with a section (a property, the hex dump, a nested table),
// errors about itself and its drive, and the drive with its own section;
// then a host bus adapter without sections whose id holds a single quote.
Common::shared_ptr<PropertyComposite> makeHtmlReport() {
    // Callers open a ScopedFactoryRoot first, because the root comes from the factory and is not
    // created here.
    Common::shared_ptr<PropertyComposite> root = PropertyFactory::GetRoot("KVRReport");
    addNode(root, "MetaProperty", {{"id", "KVR Version"}, {"value", "5.10"}});
    // The metaValue is there to be ignored: a header row shows only the value, here escaped to
    // a&lt;b, while a property row in a section shows both.
    addNode(root, "MetaProperty", {{"id", "Time Generated"}, {"value", "a<b"}, {"metaValue", "x"}});
    Common::shared_ptr<PropertyComposite> controller =
        addNode(root, "Device",
                {{"id", "C1"}, {"marketingName", "Zenta P400"}, {"deviceType", "ArrayController"}});
    // The variation belongs to the visible title only, "Controller Info (Slot 1)". The scroll call
    // and the id of the heading row use the bare id.
    Common::shared_ptr<PropertyComposite> section =
        addNode(controller, "MetaStructure", {{"id", "Controller Info"}, {"variation", "Slot 1"}});
    // With both values present the row reads metaValue first and the raw value in brackets, here
    // "OK (0x00)".
    addNode(section, "MetaProperty", {{"id", "Status"}, {"value", "0x00"}, {"metaValue", "OK"}});
    // The value of a property with this id never reaches the output. The golden expects a fixed
    // notice in its place, so "00 11" must not appear.
    addNode(section, "MetaProperty", {{"id", "RIS Hex Dump"}, {"value", "00 11"}});
    Common::shared_ptr<PropertyComposite> table =
        addNode(section, "MetaPropertyStructure", {{"id", "Ports"}});
    // The first row supplies the column headings from its property ids, Port and Speed. The second
    // row has only a Port, and the golden expects it to be one cell short, not padded.
    Common::shared_ptr<PropertyComposite> first = addNode(table, "MetaStructure", {});
    addNode(first, "MetaProperty", {{"id", "Port"}, {"value", "1I"}});
    addNode(first, "MetaProperty", {{"id", "Speed"}, {"value", "12G"}});
    Common::shared_ptr<PropertyComposite> second = addNode(table, "MetaStructure", {});
    addNode(second, "MetaProperty", {{"id", "Port"}, {"value", "2I"}});
    Common::shared_ptr<PropertyComposite> errors = addNode(controller, "Errors", {});
    // This entry carries the controller's own id, so the consolidated report shows a single link
    // for it. The next entry names the drive and is shown there as the controller, a colon and the
    // drive.
    addNode(errors, "Message",
            {{"id", "C1"},
             {"marketingName", "Zenta P400"},
             {"severity", "Critical"},
             {"message", "Cache failed"}});
    addNode(errors, "Message",
            {{"id", "D1"},
             {"marketingName", "Drive 1I:1"},
             {"severity", "Warning"},
             {"message", "Predictive"}});
    // A nested device shows up twice in the output: as a link under "Attached Device(s)" and as a
    // table of its own, written before the controller's table is closed.
    Common::shared_ptr<PropertyComposite> drive =
        addNode(controller, "Device", {{"id", "D1"}, {"marketingName", "Drive 1I:1"}});
    Common::shared_ptr<PropertyComposite> driveSection =
        addNode(drive, "MetaStructure", {{"id", "Drive Info"}});
    // Slash and bar are both escaped in content, so the expected text is S&#x2F;N&#x7C;1.
    addNode(driveSection, "MetaProperty", {{"id", "Serial"}, {"value", "S/N|1"}});
    // Exercises both forms of a quote in an id, and shows that isEmbedded does not alter the icon
    // of a device that is no ArrayController.
    Common::shared_ptr<PropertyComposite> adapter = addNode(root, "Device",
                                                            {{"id", "H'2"},
                                                             {"marketingName", "Zenta HBA"},
                                                             {"deviceType", "HBA"},
                                                             {"isEmbedded", "True"}});
    // An Errors node without entries must add neither rows to the consolidated report nor an error
    // table to the adapter.
    addNode(adapter, "Errors", {});
    return root;
}

// The complete expected fragment, in output order: the summary table, the controller's table with
// the drive's table inside it, then the adapter's table. Built from the constants above, it has to
// be defined after them. Only property rows take part in the colouring: Status is coloured, the
// hex dump plain, Ports coloured and Serial plain, while the inner rows of the Ports table leave
// the pattern alone.
const std::string HTML_REPORT_GOLDEN =
    // The summary table.
    SUMMARY_START + "<tr><td width=\"20%\">KVR Version</td><td width=\"80%\">5.10</td></tr>" +
    "<tr><td width=\"20%\">Time Generated</td><td width=\"80%\">a&lt;b</td></tr>" + SPACER +
    CONTROLLERS_HEADING + controllerRow(0, "images/ctrl20.png", "C1", "Zenta P400") +
    controllerRow(1, "images/vtxdevice20.png", "H\\&#x27;2", "Zenta HBA") + SPACER +
    CONSOLIDATED_HEADING + "<tr><td nowrap>" + messageLink("C1", "Zenta P400") +
    "</td><td><B>Critical: &nbsp</B>Cache failed</td></tr>" + "<tr><td nowrap>" +
    messageLink("C1", "Zenta P400") + " : " + messageLink("D1", "Drive 1I:1") +
    "</td><td><B>Warning: &nbsp</B>Predictive</td></tr>" + SPACER + "</table>" +
    // The controller's table.
    tableStart("C1") + "<caption>" + TOP + SEP + "Zenta P400</caption>" + SECTIONS_CELL + LINK +
    " onclick=\"ScrollToKVRReportDeviceSection('C1','Controller Info');\">Controller Info (Slot "
    "1)</a></td></tr>" +
    "<tr><td nowrap=\"1\" align=\"right\" valign=\"top\" rowspan=\"1\">Attached "
    "Device(s):</td><td colspan=\"2\">" +
    LINK + " onclick=\"ScrollToKVRReportDevice('D1');\">Drive 1I:1</a></td></tr>" +
    "<tr class=\"captionRow\" id=\"Controller Info\"><th colspan=\"3\">" + TOP + SEP +
    crumb("C1", "Zenta P400") + SEP + "Controller Info (Slot 1)</th></tr>\r\n" +
    "<tr class=\"altRowColor\"><td width=\"20%\">Status</td><td width=\"80%\" colspan=\"2\">OK "
    "(0x00)</td></tr>" +
    "<tr><td width=\"20%\">RIS Hex Dump</td><td width=\"80%\" colspan=\"2\">Not displayed.  "
    "Note: The configuration metadata has been captured but it is too large to display in this "
    "application. A complete report, including the metadata, is available by clicking on the "
    "\"Save Report\" button below.</td></tr>" +
    "<tr class=\"altRowColor\"><td>Ports</td><td colspan=\"2\"><table cellspacing=\"0\" "
    "cellpadding=\"3\" class=\"nestedTable\"><tr "
    "class=\"captionRow\"><th>Port</th><th>Speed</th></tr><tr><td>1I</td><td>12G</td></tr>"
    "<tr><td>2I</td></tr></table></td></tr>" +
    // The controller's error table.
    "<tr class=\"captionRow\"><th colspan=\"3\">" + TOP + SEP + crumb("C1", "Zenta P400") + SEP +
    "Device Error Report</th></tr><tr><th>Device</th><th align=\"left\">Status</th></tr>" +
    "<tr><td nowrap>" + messageLink("C1", "Zenta P400") +
    "</td><td><B>Critical: &nbsp</B>Cache failed</td></tr>" + "<tr><td nowrap>" +
    messageLink("D1", "Drive 1I:1") + "</td><td><B>Warning: &nbsp</B>Predictive</td></tr>" +
    // The drive's table inside the controller's.
    tableStart("D1") + "<caption>" + TOP + SEP + crumb("C1", "Zenta P400") + SEP +
    "Drive 1I:1</caption>" + SECTIONS_CELL + LINK +
    " onclick=\"ScrollToKVRReportDeviceSection('D1','Drive Info');\">Drive Info</a></td></tr>" +
    "<tr class=\"captionRow\" id=\"Drive Info\"><th colspan=\"3\">" + TOP + SEP +
    crumb("C1", "Zenta P400") + SEP + crumb("D1", "Drive 1I:1") + SEP + "Drive Info</th></tr>\r\n" +
    "<tr><td width=\"20%\">Serial</td><td width=\"80%\" "
    "colspan=\"2\">S&#x2F;N&#x7C;1</td></tr>" +
    "</table></table>" +
    // The adapter: no sections, and an error node without entries.
    tableStart("H&#x27;2") + "<caption>" + TOP + SEP + "Zenta HBA</caption>" + SECTIONS_CELL +
    LINK + ">None<br/></a></td></tr></table>";

} // namespace

// Compares the whole fragment byte for byte, then checks that rendering had no side effects on the
// tree or its reference count.
TEST(HtmlWriter, SmallReportMatchesItsGoldenAndLeavesTheTree) {
    ScopedFactoryRoot scope;
    ScopedAlternateRow rows;
    Common::shared_ptr<PropertyComposite> root = makeHtmlReport();
    // Holds the child pointers themselves, so the later comparison also catches children that were
    // replaced or reordered, not just a changed number.
    const std::vector<Property *> children = childrenOf(*root);
    EXPECT_EQ(HTML_REPORT_GOLDEN, htmlOf(*root));
    EXPECT_EQ(children, childrenOf(*root));
    // The local variable accounts for one of the two references. A third would mean that rendering
    // had kept a hold on the root.
    EXPECT_EQ(2u, root.useCount());
    // Four rows flipped the flag: the next rendering starts the same way.
    EXPECT_TRUE(OSTRAPLN_PRIVATE::htmlAlternateRow);
}

// The pattern is never reset: after an odd number of rows the next
// rendering begins with a plain row.
TEST(HtmlWriter, AlternatingRowsRunOnAcrossRenderings) {
    ScopedFactoryRoot scope;
    ScopedAlternateRow rows;
    Common::shared_ptr<PropertyComposite> root = PropertyFactory::GetRoot("KVRReport");
    // A single property row makes each rendering flip the flag exactly once: true to false in the
    // first, false back to true in the second.
    addNode(sectionOfOneController(root), "MetaProperty", {{"id", "A"}, {"value", "1"}});
    const std::string first = htmlOf(*root);
    const std::string second = htmlOf(*root);
    EXPECT_NE(std::string::npos, first.find("<tr class=\"altRowColor\"><td width=\"20%\">A</td>"));
    // The line break in the pattern is the one that ends the section's heading row, so this
    // matches only a property row that directly follows it and has no class.
    EXPECT_NE(std::string::npos, second.find("\r\n<tr><td width=\"20%\">A</td>"));
    EXPECT_TRUE(OSTRAPLN_PRIVATE::htmlAlternateRow);
}

// Covers the two smallest reports: no children at all, and header properties without a device.
TEST(HtmlWriter, EmptyRootGivesNothingAndHeadersAloneGiveTheNoControllerRow) {
    ScopedFactoryRoot scope;
    Common::shared_ptr<PropertyComposite> root = PropertyFactory::GetRoot("KVRReport");
    EXPECT_EQ("", htmlOf(*root));
    addNode(root, "MetaProperty", {{"id", "KVR Version"}, {"value", "1 & 2"}});
    // An exact comparison, so it also shows that without errors there is no consolidated heading,
    // and that the "No supported controllers" row is followed directly by the end of the table.
    EXPECT_EQ(SUMMARY_START +
                  "<tr><td width=\"20%\">KVR Version</td><td width=\"80%\">1 &amp; 2</td></tr>" +
                  SPACER + CONTROLLERS_HEADING +
                  "<tr><td colspan=\"2\">No supported controllers were detected</td></tr></table>",
              htmlOf(*root));
}

// The icon depends on two attributes together. Only an ArrayController whose isEmbedded is exactly
// "True" gets the embedded icon; lower-case "true" counts as not embedded, and any other type, or
// none, gets the generic device icon.
TEST(HtmlWriter, ControllerIconFollowsTypeAndEmbedding) {
    struct IconCase {
        Attributes attributes;
        std::string icon;
    };
    const std::vector<IconCase> cases = {
        {{{"deviceType", "ArrayController"}}, "images/ctrl20.png"},
        {{{"deviceType", "ArrayController"}, {"isEmbedded", "True"}}, "images/embedctrl20.png"},
        {{{"deviceType", "ArrayController"}, {"isEmbedded", "true"}}, "images/ctrl20.png"},
        {{{"deviceType", "HBA"}, {"isEmbedded", "True"}}, "images/vtxdevice20.png"},
        {{}, "images/vtxdevice20.png"},
    };
    for (const IconCase &c : cases) {
        // A new scope for each case gives it a tree of its own, so the device under test is always
        // the first controller and its icon id ends in 0.
        ScopedFactoryRoot scope;
        Common::shared_ptr<PropertyComposite> root = PropertyFactory::GetRoot("KVRReport");
        Attributes attributes = c.attributes;
        attributes.push_back({"id", "X"});
        attributes.push_back({"marketingName", "Zenta X"});
        addNode(root, "Device", attributes);
        // The closing quote after the file name is part of the pattern, so only the complete name
        // matches.
        EXPECT_NE(std::string::npos,
                  htmlOf(*root).find("AddFilterToIcon(\"controllerIcon0\", \"" + c.icon + "\""))
            << c.icon;
    }
}

// One heading for the whole block, given at the first error node even when
// that node has no entries; an entry of any kind counts, and a missing
// severity is informational.
TEST(HtmlWriter, ConsolidatedErrorsHaveOneHeading) {
    ScopedFactoryRoot scope;
    Common::shared_ptr<PropertyComposite> root = PropertyFactory::GetRoot("KVRReport");
    Common::shared_ptr<PropertyComposite> first =
        addNode(root, "Device", {{"id", "A"}, {"marketingName", "Zenta A"}});
    // This empty node is the first error node met, before the device that has an entry.
    addNode(first, "Errors", {});
    Common::shared_ptr<PropertyComposite> second =
        addNode(root, "Device", {{"id", "B"}, {"marketingName", "Zenta B"}});
    Common::shared_ptr<PropertyComposite> errors = addNode(second, "Errors", {});
    addNode(errors, "Other", {{"id", "B"}, {"marketingName", "Zenta B"}, {"message", "m<1>"}});
    const std::string html = htmlOf(*root);
    // Starts at the last controller row, so the match also proves that the heading comes right
    // after the spacer and that nothing of the empty first node stands between heading and entry.
    const std::string expected =
        controllerRow(1, "images/vtxdevice20.png", "B", "Zenta B") + SPACER + CONSOLIDATED_HEADING +
        "<tr><td nowrap>" + messageLink("B", "Zenta B") +
        "</td><td><B>Informational: &nbsp</B>m&lt;1&gt;</td></tr>" + SPACER + "</table>";
    EXPECT_NE(std::string::npos, html.find(expected)) << html;
    // First and last position are equal only if the heading occurs once; the search above has
    // already shown that it does occur.
    EXPECT_EQ(html.find(CONSOLIDATED_HEADING), html.rfind(CONSOLIDATED_HEADING));
    // Not a "Message": the device's own error table leaves it out.
    EXPECT_EQ(std::string::npos, html.find("Device Error Report"));

    // A second tree for the opposite case: a device without any Errors node must not bring up the
    // heading at all.
    ScopedFactoryRoot alone;
    Common::shared_ptr<PropertyComposite> quiet = PropertyFactory::GetRoot("KVRReport");
    addNode(quiet, "Device", {{"id", "A"}, {"marketingName", "Zenta A"}});
    EXPECT_EQ(std::string::npos, htmlOf(*quiet).find(CONSOLIDATED_HEADING));
}

// The attached devices: a row span of their count on the first row only,
// and each one's link tree indented below it.
TEST(HtmlWriter, AttachedDevicesShareOneRowSpanAndNestTheirLinks) {
    ScopedFactoryRoot scope;
    Common::shared_ptr<PropertyComposite> root = PropertyFactory::GetRoot("KVRReport");
    Common::shared_ptr<PropertyComposite> controller =
        addNode(root, "Device", {{"id", "C"}, {"marketingName", "Zenta C"}});
    Common::shared_ptr<PropertyComposite> enclosure =
        addNode(controller, "Device", {{"id", "E"}, {"marketingName", "Box"}});
    // The two bays hang below the enclosure, so they belong to its nested link list and do not
    // count towards the controller's row span.
    addNode(enclosure, "Device", {{"id", "E1"}, {"marketingName", "Bay 1"}});
    addNode(enclosure, "Device", {{"id", "E2"}, {"marketingName", "Bay 2"}});
    addNode(controller, "Device", {{"id", "D2"}, {"marketingName", "Drive 2"}});
    addNode(controller, "Device", {{"id", "D3"}, {"marketingName", "Drive 3"}});
    const std::string html = htmlOf(*root);
    const std::string nested = "<table style=\"margin-left:60px;border-collapse:collapse;\">";
    const std::string cell = "<tr><td style=\"border:none;padding:0px;\">";
    // The span is 3 for Box, Drive 2 and Drive 3, although the controller has five devices below
    // it. The bays sit in a table inside Box's own cell. Ending with the start of Box's table
    // shows that the link list is complete before the first attached device is written.
    const std::string rows =
        tableStart("C") + "<caption>" + TOP + SEP + "Zenta C</caption>" + SECTIONS_CELL + LINK +
        ">None<br/></a></td></tr>" +
        "<tr><td nowrap=\"1\" align=\"right\" valign=\"top\" rowspan=\"3\">Attached "
        "Device(s):</td><td colspan=\"2\">" +
        LINK + " onclick=\"ScrollToKVRReportDevice('E');\">Box</a>" + nested + cell + LINK +
        " onclick=\"ScrollToKVRReportDevice('E1');\">Bay 1</a></td></tr>" + cell + LINK +
        " onclick=\"ScrollToKVRReportDevice('E2');\">Bay 2</a></td></tr></table></td></tr>" +
        "<tr><td colspan=\"2\">" + LINK +
        " onclick=\"ScrollToKVRReportDevice('D2');\">Drive 2</a></td></tr>" +
        "<tr><td colspan=\"2\">" + LINK +
        " onclick=\"ScrollToKVRReportDevice('D3');\">Drive 3</a></td></tr>" + tableStart("E");
    EXPECT_NE(std::string::npos, html.find(rows)) << html;
    // The first span in the fragment must also be the last one with the value 3. Box has two
    // attached devices of its own, so its table may bring a later span with another count.
    EXPECT_EQ(html.find("rowspan="), html.rfind("rowspan=\"3\""));
}

// A table without rows closes its heading row at once; the value shows only
// when there is one; rows after the first write their own cells.
TEST(HtmlWriter, NestedTableRows) {
    ScopedFactoryRoot scope;
    ScopedAlternateRow alternate;
    Common::shared_ptr<PropertyComposite> root = PropertyFactory::GetRoot("KVRReport");
    Common::shared_ptr<PropertyComposite> section = sectionOfOneController(root);
    // Has a metaValue but no value, and the expected cell shows neither: the metaValue alone is
    // not enough to print anything.
    addNode(section, "MetaPropertyStructure", {{"id", "Empty"}, {"metaValue", "m"}});
    Common::shared_ptr<PropertyComposite> table = addNode(
        section, "MetaPropertyStructure", {{"id", "T"}, {"value", "2"}, {"metaValue", "two"}});
    Common::shared_ptr<PropertyComposite> first = addNode(table, "MetaStructure", {});
    // A property without a value fills its cell with the word "empty", so the column keeps its
    // place.
    addNode(first, "MetaProperty", {{"id", "A"}});
    Common::shared_ptr<PropertyComposite> second = addNode(table, "MetaStructure", {});
    // The second row brings ids B and C, yet the heading row stays at A alone, because headings
    // come from the first row only. Its cells are written in their own order and are not matched
    // to columns.
    addNode(second, "MetaProperty", {{"id", "B"}, {"value", "b"}});
    addNode(second, "MetaProperty", {{"id", "C"}, {"value", "c"}, {"metaValue", "'c'"}});
    const std::string html = htmlOf(*root);
    const std::string open = "<table cellspacing=\"0\" cellpadding=\"3\" class=\"nestedTable\">";
    // Both tables are matched in one piece, which also fixes the colours: the row of Empty is
    // coloured and the row of T is plain, with the rows inside them not counted.
    EXPECT_NE(std::string::npos,
              html.find("<tr class=\"altRowColor\"><td>Empty</td><td colspan=\"2\">" + open +
                        "<tr class=\"captionRow\"></tr></table></td></tr>"
                        "<tr><td>T</td><td colspan=\"2\">two (2)" +
                        open +
                        "<tr class=\"captionRow\"><th>A</th></tr><tr><td>empty</td></tr>"
                        "<tr><td>b</td><td>&#x27;c&#x27; (c)</td></tr></table></td></tr>"))
        << html;
}

TEST(HtmlWriter, BreadcrumbLinksEveryAncestorBelowTheRoot) {
    ScopedFactoryRoot scope;
    Common::shared_ptr<PropertyComposite> root = PropertyFactory::GetRoot("KVRReport");
    Common::shared_ptr<PropertyComposite> controller =
        addNode(root, "Device", {{"id", "C'1"}, {"marketingName", "Zenta <P>"}});
    // Without a marketingName the ancestor still gets its link, with an empty name between the
    // brackets.
    Common::shared_ptr<PropertyComposite> unnamed = addNode(controller, "Device", {{"id", "U"}});
    Common::shared_ptr<PropertyComposite> section = addNode(unnamed, "MetaStructure", {});

    std::string path;
    // The path covers ancestors only. For a device directly below the root that is the Top link
    // and a separator, without the device's own name.
    buildLinkPath(controller, path, " > ");
    EXPECT_EQ(TOP + " > ", path);
    // Needed because buildLinkPath keeps the text it finds in the string, as the last case below
    // shows.
    path.clear();
    buildLinkPath(section, path, " > ");
    EXPECT_EQ(TOP + " > " + crumb("C\\&#x27;1", "Zenta &lt;P&gt;") + " > " + crumb("U", "") + " > ",
              path);
    // The path is put in front of existing text, so "tail" ends up last. For the root itself only
    // the Top link is added, without a separator.
    path = "tail";
    buildLinkPath(root, path, HTML_BREADCRUMB_SEPARATOR);
    EXPECT_EQ(TOP + "tail", path);
}

// Runs each text through both escapers: one for element content and attribute values, one for a
// quoted JavaScript string inside an onclick attribute.
TEST(HtmlWriter, EscapingTables) {
    struct EscapeCase {
        std::string text, entity, argument;
    };
    // An argument is decoded twice, first by the HTML parser and then by JavaScript. The quote in
    // "it's" therefore becomes \&#x27;, which the browser turns into \' before the script runs.
    // Ampersands are escaped without looking for existing entities, so &amp; becomes &amp;amp;.
    // Two spellings matter in the table itself: texts with a zero byte need an explicit length,
    // and "Gr..." is split before its "e" because a hex escape would otherwise swallow that letter
    // as another digit.
    const std::vector<EscapeCase> cases = {
        {"plain text 1", "plain text 1", "plain text 1"},
        {"a&b", "a&amp;b", "a&amp;b"},
        {"&amp;", "&amp;amp;", "&amp;amp;"},
        {"<b>", "&lt;b&gt;", "&lt;b&gt;"},
        {"\"q\"", "&quot;q&quot;", "&quot;q&quot;"},
        {"it's", "it&#x27;s", "it\\&#x27;s"},
        {"a/b%c|d", "a&#x2F;b&#x25;c&#x7C;d", "a&#x2F;b&#x25;c&#x7C;d"},
        {"C:\\x", "C:\\x", "C:\\\\x"},
        {"\\'", "\\&#x27;", "\\\\\\&#x27;"},
        {"&#x27;", "&amp;#x27;", "&amp;#x27;"},
        {"Gr\xC3\xB6\xC3\x9F"
         "e \xE2\x80\x93",
         "Gr\xC3\xB6\xC3\x9F"
         "e \xE2\x80\x93",
         "Gr\xC3\xB6\xC3\x9F"
         "e \xE2\x80\x93"},
        // Control characters stay in content; in a handler's argument each
        // is its \u escape (C0, DEL, C1, the line and paragraph separators).
        {"tab\tline\n", "tab\tline\n", "tab\\u0009line\\u000A"},
        {std::string("\r\n\0\x1f\x7f", 5), std::string("\r\n\0\x1f\x7f", 5),
         "\\u000D\\u000A\\u0000\\u001F\\u007F"},
        {"\xC2\x85 \xE2\x80\xA8\xE2\x80\xA9 \xC2\xA0", "\xC2\x85 \xE2\x80\xA8\xE2\x80\xA9 \xC2\xA0",
         "\\u0085 \\u2028\\u2029 \xC2\xA0"},
        // Bytes that are no UTF-8 are the characters of their values (0x85 a
        // C1 control then), U+FFFE becomes U+FFFD.
        {"\xFF\x85\xEF\xBF\xBE", "\xC3\xBF\xC2\x85\xEF\xBF\xBD", "\xC3\xBF\\u0085\xEF\xBF\xBD"},
        {"", "", ""},
    };
    for (const EscapeCase &c : cases) {
        EXPECT_EQ(c.entity, htmlEntityEscape(c.text)) << c.text;
        EXPECT_EQ(c.argument, htmlArgumentEscape(c.text)) << c.text;
    }
}

// Hostile texts in every place of the fragment arrive escaped: no markup of
// their own, no handler argument broken out of its quotes.
TEST(HtmlWriter, HostileTextsAreEscapedEverywhere) {
    ScopedFactoryRoot scope;
    // Holds a character to break each context: quotes for the handler argument and its attribute,
    // tags for the content, and the bar, percent sign and slash that the escapers also replace.
    const std::string hostile = "x'\");</a><script>alert(1)</script>|%/";
    Common::shared_ptr<PropertyComposite> root = PropertyFactory::GetRoot("KVRReport");
    addNode(root, "MetaProperty", {{"id", hostile}, {"value", hostile}});
    Common::shared_ptr<PropertyComposite> controller =
        addNode(root, "Device", {{"id", hostile}, {"marketingName", hostile}});
    Common::shared_ptr<PropertyComposite> section =
        addNode(controller, "MetaStructure", {{"id", hostile}, {"variation", hostile}});
    // The same text goes into every attribute, so a place that skips escaping shows up in the
    // searches below wherever it is.
    addNode(section, "MetaProperty", {{"id", hostile}, {"value", hostile}, {"metaValue", hostile}});
    Common::shared_ptr<PropertyComposite> errors = addNode(controller, "Errors", {});
    addNode(
        errors, "Message",
        {{"id", hostile}, {"marketingName", hostile}, {"severity", hostile}, {"message", hostile}});
    addNode(controller, "Device", {{"id", hostile}, {"marketingName", hostile}});
    const std::string html = htmlOf(*root);
    // The fragment's own script tags carry a language attribute, so a bare tag could only come
    // from the inserted text.
    EXPECT_EQ(std::string::npos, html.find("<script>"));
    EXPECT_EQ(std::string::npos, html.find("x'"));
    // A quote escaped for JavaScript but not for HTML would show up as this sequence. The search
    // before it covers a quote that was not escaped at all.
    EXPECT_EQ(std::string::npos, html.find("x\\'"));
    EXPECT_EQ(std::string::npos, html.find("|"));
    EXPECT_EQ(std::string::npos, html.find("alert(1)</"));
    // The positive counterpart: in a handler the quote has both its backslash and its entity, and
    // the double quote is an entity, so neither the string nor the attribute ends early.
    EXPECT_NE(std::string::npos, html.find("ScrollToKVRReportDevice('x\\&#x27;&quot;);"));
}

namespace {

// Every onclick handler of the fragment, read as the browser reads it (the
// attribute's entities decoded) and parsed as a call of one of the viewer's
// scroll functions with single-quoted JavaScript strings: each argument
// decodes to the text as the UTF-8 rule makes it. Python prints each
// distinct call as its function and its arguments' UTF-8 bytes in hex, or
// the reason a handler does not parse.
const char HANDLER_READER[] = R"PY(import html.parser, re, sys
CALL = re.compile(r"^(ScrollToKVRReportTop|ScrollToKVRReportDevice|ScrollToKVRReportDeviceSection)\((.*)\);$", re.S)
SIMPLE = {"\\": "\\", "'": "'", '"': '"', "n": "\n", "r": "\r", "t": "\t", "b": "\b", "f": "\f", "v": "\v", "0": "\0"}
def literal(text, at):
    if text[at:at + 1] != "'":
        raise ValueError("no string at %d" % at)
    out, at = [], at + 1
    while True:
        if at >= len(text):
            raise ValueError("unterminated string")
        c = text[at]
        if c == "'":
            return "".join(out), at + 1
        if c in "\n\r\u2028\u2029":
            raise ValueError("line end %r in a string" % c)
        if c != "\\":
            out.append(c)
            at += 1
            continue
        e = text[at + 1:at + 2]
        if e in SIMPLE:
            out.append(SIMPLE[e])
            at += 2
        elif e in ("x", "u"):
            width = 2 if e == "x" else 4
            digits = text[at + 2:at + 2 + width]
            if len(digits) != width or not all(d in "0123456789abcdefABCDEF" for d in digits):
                raise ValueError("bad escape at %d" % at)
            out.append(chr(int(digits, 16)))
            at += 2 + width
        else:
            raise ValueError("bad escape at %d" % at)
def arguments(text):
    values, at = [], 0
    while at < len(text):
        value, at = literal(text, at)
        values.append(value)
        if at < len(text):
            if text[at] != ",":
                raise ValueError("no comma at %d" % at)
            at += 1
    return values
calls = set()
class Reader(html.parser.HTMLParser):
    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            if name != "onclick":
                continue
            match = CALL.match(value)
            if match is None:
                print("ERROR no call: %r" % value)
                continue
            try:
                values = arguments(match.group(2))
            except ValueError as error:
                print("ERROR %s: %r" % (error, value))
                continue
            calls.add(match.group(1) + "(" + ",".join(v.encode("utf-8").hex() for v in values) + ")")
Reader().feed(open(sys.argv[1], "rb").read().decode("utf-8"))
for call in sorted(calls):
    print(call)
)PY";

// Writes lower-case digits, two per byte and without separators, to match what Python's
// bytes.hex() prints in the reader.
std::string hexOfBytes(const std::string &bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // The unsigned type matters: a plain char may be negative for bytes from 0x80 up, and the
    // shift would then give a negative index. Byte 0xC3 gives the digits 12 and 3, so "c3".
    for (unsigned char byte : bytes) {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

} // namespace

// Hostile ids in every handler of the fragment (the controller's links, its
// sections, the consolidated and the device error entries, an attached
// device, the breadcrumbs): every handler is one valid call whose arguments
// are the ids.
TEST(HtmlWriter, EveryHandlerIsAValidCallOfItsTexts) {
    ScopedFactoryRoot scope;
    const char rawControllerId[] = "VSN_ZS1\r\n2'\\\"\x01\t\x7f</a>\0end";
    // The explicit length keeps the zero byte and what follows it. The array holds 24 characters
    // and its terminator, and a conversion from the bare pointer would stop after the first 20.
    const std::string controllerId(rawControllerId, sizeof(rawControllerId) - 1);
    // Tries to close the string and start a second call. It also holds a carriage return and the
    // line and paragraph separators, which the reader rejects when they stand raw inside a string.
    const std::string sectionId = "Info\r'); alert(1); ('\xE2\x80\xA8\xE2\x80\xA9";
    // Bytes that are not valid UTF-8, followed by U+FFFE. This id comes back changed, so the
    // expected set lists its converted bytes and not this string.
    const std::string messageId = "\xFF\x85 msg \xEF\xBF\xBE";
    // The entity in this id is literal text. It has to come back as the same five characters and
    // not as a lone ampersand.
    const std::string driveId = "PD\n&amp;%|/";
    Common::shared_ptr<PropertyComposite> root = PropertyFactory::GetRoot("KVRReport");
    addNode(root, "MetaProperty", {{"id", "KVR Version"}, {"value", "5.10"}});
    Common::shared_ptr<PropertyComposite> controller =
        addNode(root, "Device", {{"id", controllerId}, {"marketingName", "Zenta C"}});
    addNode(addNode(controller, "MetaStructure", {{"id", sectionId}}), "MetaProperty",
            {{"id", "Status"}, {"value", "OK"}});
    // The entry's id matches no device of the tree, so its call can only come from the links in
    // the two error lists.
    addNode(addNode(controller, "Errors", {}), "Message",
            {{"id", messageId}, {"marketingName", "Drive 1"}, {"message", "Failed"}});
    addNode(controller, "Device", {{"id", driveId}, {"marketingName", "Drive 1"}});

    TestUtil::TempDir folder;
    const std::string path = folder.write("fragment.htm", htmlOf(*root));
    const std::string reader = folder.write("reader.py", HANDLER_READER);
    // Five distinct calls. The reader collects calls in a set, so the same link repeated in
    // breadcrumbs or lists counts once.
    const std::set<std::string> expected = {
        "ScrollToKVRReportTop()", "ScrollToKVRReportDevice(" + hexOfBytes(controllerId) + ")",
        "ScrollToKVRReportDevice(" + hexOfBytes(driveId) + ")",
        "ScrollToKVRReportDevice(" + hexOfBytes("\xC3\xBF\xC2\x85 msg \xEF\xBF\xBD") + ")",
        "ScrollToKVRReportDeviceSection(" + hexOfBytes(controllerId) + "," + hexOfBytes(sectionId) +
            ")"};
    // Error output is merged into the result, so a Python failure yields lines that are not in the
    // expected set, and the test fails showing the reason.
    std::istringstream printed(
        CommandOutputTest::commandOutput("python3 '" + reader + "' '" + path + "' 2>&1"));
    std::set<std::string> calls;
    for (std::string line; std::getline(printed, line);)
        calls.insert(line);
    EXPECT_EQ(expected, calls);
}

// Pins down the frame of the page: how it begins and ends, its title and body handlers, and a
// single marker alone on its line inside the container.
TEST(ViewerPage, HoldsOneMarkerInItsContainerAndEndsTheDocument) {
    const std::string &page = OSTRAPLN_PRIVATE::viewerPageText();
    const std::string marker = "<!.DiagHtmlOutput>";
    // Fixes the marker's length as well as its text, so an edit to this literal that changes its
    // size is noticed here.
    ASSERT_EQ(18u, marker.size());
    const std::string::size_type at = page.find(marker);
    ASSERT_NE(std::string::npos, at);
    EXPECT_EQ(at, page.rfind(marker));
    const std::string container = "<div id=\"KVR_CONTAINER_AREA\" "
                                  "style=\"position:absolute;overflow:auto;background:#fff;\">\n" +
                                  marker + "\n</div>";
    EXPECT_NE(std::string::npos, page.find(container));
    const std::string end = "</html>\n";
    // Must be an ASSERT: with a shorter page the subtraction in the next line would wrap around
    // and substr would throw.
    ASSERT_GT(page.size(), end.size());
    EXPECT_EQ(end, page.substr(page.size() - end.size()));
    // Position 0 means that nothing, not even a byte order mark, stands before the document type.
    EXPECT_EQ(0u, page.find("<!DOCTYPE html>\n<html>\n"));
    EXPECT_NE(std::string::npos, page.find("<title>KVR Report Viewer</title>"));
    EXPECT_NE(std::string::npos,
              page.find("<body onload=\"onLoadHandler();\" onresize=\"onResizeHandler();\""));
    // No save button phrase of its own for the archive to replace.
    EXPECT_EQ(std::string::npos, page.find("Save Report"));
}

// Everything the fragment relies on: its style classes and script functions,
// and the XML objects the loader uses.
TEST(ViewerPage, DefinesWhatTheFragmentUses) {
    const std::string &page = OSTRAPLN_PRIVATE::viewerPageText();
    // Matched literally, including spacing and parameter names. AddFilterToIcon and
    // ResetKVRReportSections are expected with empty bodies. The first still has to exist, because
    // each controller row of the fragment calls it from an inline script.
    const std::vector<std::string> needed = {
        ".dataTable",
        ".captionRow",
        ".altRowColor",
        ".nestedTable",
        "caption",
        "font-family: Arial",
        "font-size: 70%",
        "function onLoadHandler()",
        "function onResizeHandler()",
        "function ScrollToKVRReportTop()",
        "function ScrollToKVRReportDevice(sID)",
        "function ScrollToKVRReportDeviceSection(sID, sectionID)",
        "function AddFilterToIcon(parentID, iconFileName, iconHeight, iconWidth, iconClass, "
        "iconID) {\n}",
        "function ResetKVRReportSections() {\n}",
        "function AsyncLoadXML(documentXMLPath, documentXSLPath, documentDOMID)",
        "\"MSXML2.FreeThreadedDOMDocument\"",
        "\"MSXML2.DOMDocument\"",
        "\"MSXML2.XSLTemplate\"",
        "new XSLTProcessor()",
    };
    for (const std::string &text : needed)
        EXPECT_NE(std::string::npos, page.find(text)) << text;
    // Allows no second style or script block. The script check below reads only the first block,
    // so a second one would go unchecked there.
    EXPECT_EQ(page.find("<style"), page.rfind("<style"));
    EXPECT_EQ(page.find("<script"), page.rfind("<script"));
}

// The page's script is valid JavaScript (checked with node when it is
// installed; the browser itself is a later test's business).
TEST(ViewerPage, ScriptParses) {
    if (std::system("command -v node >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "node is not installed";
    const std::string &page = OSTRAPLN_PRIVATE::viewerPageText();
    // The line break belongs to the opening text, so the extracted script begins with its first
    // full line.
    const std::string open = "<script type=\"text/javascript\">\n", close = "</script>";
    const std::string::size_type start = page.find(open);
    ASSERT_NE(std::string::npos, start);
    // Takes the first closing tag after the opening one, as an HTML parser does, so the script
    // must not contain that text itself.
    const std::string::size_type end = page.find(close, start);
    ASSERT_NE(std::string::npos, end);
    TestUtil::TempDir folder;
    // Cuts out just the text between the tags. The opening text has 32 characters, so with start
    // at 100 and end at 500 the script begins at 132 and is 368 characters long.
    const std::string script =
        folder.write("viewer.js", page.substr(start + open.size(), end - start - open.size()));
    // The --check option only parses the file and does not run it, so the browser objects the
    // script uses need not exist here.
    EXPECT_EQ(0, std::system(("node --check '" + script + "'").c_str()));
}

// Every section of a device gets a link under "Report Section(s):", with a
// break between two; other children get none.
TEST(HtmlWriter, SectionLinksAreSeparatedByBreaks) {
    ScopedFactoryRoot scope;
    Common::shared_ptr<PropertyComposite> root = PropertyFactory::GetRoot("KVRReport");
    Common::shared_ptr<PropertyComposite> device =
        addNode(root, "Device", {{"id", "C"}, {"marketingName", "Zenta C"}});
    addNode(device, "MetaStructure", {{"id", "S"}});
    // Placed between the two sections on purpose: it must add neither a link nor a second break.
    addNode(device, "Errors", {});
    addNode(device, "MetaStructure", {{"id", "T'"}, {"variation", "2"}});
    const std::string html = htmlOf(*root);
    // The cell closes right after the second link, so there is no break after the last one. The
    // quote in the second id takes its handler form in the call and its content form in the
    // visible text, where the variation is added too.
    EXPECT_NE(std::string::npos,
              html.find(SECTIONS_CELL + LINK +
                        " onclick=\"ScrollToKVRReportDeviceSection('C','S');\">S</a><br/>" + LINK +
                        " onclick=\"ScrollToKVRReportDeviceSection('C','T\\&#x27;');\">T&#x27; "
                        "(2)</a></td></tr>"))
        << html;
}
