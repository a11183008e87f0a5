/*
 * Checks the SSD wear page both as fixed text and as headless Chromium renders it. The browser
 * tests build a property tree, generate the data file's text from it, put that beside the page in
 * a temporary folder and search the dumped document for expected texts and marks. The largest of
 * them runs one table of drive states down two paths, through the report's status rules and
 * through the page's script, and compares the two verdicts. Tests that need the browser skip
 * themselves when it is not installed, while the text checks run without it.
 */
#include "LIBOSTRAPLN/reportwalktestsupport.h"
#include "commandoutputtestsupport.h"
#include "demo/reporttrees.h"
#include "propertytree.h"
#include "reportpages.h"
#include "reportpresentation.h"
#include "testutil/tempdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace PropertyTreeTest;
using OSTRAPLN_PRIVATE::ssdWearGaugePageText;

namespace {

// The shell's lookup exits with 0 only when it finds the command. Its output is discarded so that
// the probe leaves nothing in the test log.
bool wearPageHaveChromium() { return std::system("command -v chromium >/dev/null 2>&1") == 0; }

struct RenderedPage {
    std::string dom;      // the document after the page's script ran
    std::string messages; // what the browser logged on its error output
};

// The page and, when data is not empty, its data file in one folder,
// opened in headless Chromium. The timeout only catches a browser that hangs:
// a page renders in seconds.
RenderedPage wearPageRender(const TestUtil::TempDir &folder, const std::string &data) {
    // The page loads its data by a bare file name, so both files must lie in the same folder under
    // exactly these names.
    const std::string page = folder.write("ZentaSSDWearGaugeReport.htm", ssdWearGaugePageText());
    // With empty data no file is written at all, which is how a test gets a page whose data file
    // is missing.
    if (!data.empty())
        folder.write("ZentaSSDWearGaugeReport.js", data);
    const std::string log = folder.file("chromium.log");
    RenderedPage rendered;
    // The dumped document comes back on standard output while the browser's log goes to a file, so
    // log lines never mix with the markup being searched. The profile lies in the test's own
    // folder, which keeps the user's browser settings and other runs out of the result.
    rendered.dom = CommandOutputTest::commandOutput(
        "timeout 120 chromium --headless --no-sandbox --disable-gpu --no-first-run"
        " --user-data-dir=" +
        folder.file("profile") + " --enable-logging=stderr --v=0 --dump-dom file://" + page +
        " 2>" + log);
    // The log is read only after the command's output has been collected, since the browser writes
    // to it while it runs.
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    rendered.messages = text.str();
    return rendered;
}

// Console messages of the page: script errors among them.
std::vector<std::string> wearPageConsoleLines(const std::string &messages) {
    // Headless Chromium also logs messages of its own that have nothing to do with the page.
    // Keeping only the lines with these two markers lets a test demand an empty list without
    // tripping over that noise.
    std::vector<std::string> lines;
    std::istringstream in(messages);
    for (std::string line; std::getline(in, line);)
        if (line.find("CONSOLE") != std::string::npos || line.find("Uncaught") != std::string::npos)
            lines.push_back(line);
    return lines;
}

// Adds a section to the device as a MetaStructure node, with one MetaProperty child for each pair
// in the order given. The section is attached before its properties are, and it is returned so
// that a caller could add more to it.
Common::shared_ptr<PropertyComposite>
wearPageSection(const Common::shared_ptr<PropertyComposite> &device, const std::string &id,
                const std::vector<std::pair<std::string, std::string>> &properties) {
    Common::shared_ptr<PropertyComposite> section = addNode(device, "MetaStructure", {{"id", id}});
    for (const auto &property : properties)
        addNode(section, "MetaProperty", {{"id", property.first}, {"value", property.second}});
    return section;
}

// A report with a critical, a warned and a healthy SSD on an array
// controller (with a hard disk that has no wear data) and an SSD seen
// through a host bus adapter; names hold characters that markup and scripts
// treat specially.
std::string wearPageData() {
    PropertyComposite root("SSDWearGaugeReport");
    root.AddChild(makeNode("MetaProperty", {{"id", "MQR Version"}, {"value", "7.1.2"}}));
    // Both version properties are present on purpose: the browser test expects the banner to show
    // 7.1.2 and not to contain this value.
    root.AddChild(makeNode("MetaProperty", {{"id", "KVR Version"}, {"value", "not shown"}}));
    root.AddChild(
        makeNode("MetaProperty", {{"id", "Diagnostic Module Version"}, {"value", "3.4"}}));
    root.AddChild(makeNode("MetaProperty", {{"id", "Time Generated"}, {"value", "Monday 9:05AM"}}));
    // The quotes in the name must come through the data file as part of the string. If they ended
    // it early, the page's script would have no report to show.
    Common::shared_ptr<PropertyComposite> controller =
        makeNode("Device", {{"id", "ZC1"},
                            {"marketingName", "Zenta RX-40 in \"Slot 1\""},
                            {"deviceType", "ArrayController"}});
    root.AddChild(controller);
    wearPageSection(controller, "Identify Controller", {{"Even More Controller Flags", "0x0004"}});
    // This name must appear as text. If the page inserted it as markup, the tags would become
    // elements and wearPageTextNear would drop them, so the escaped form the test looks for would
    // be missing.
    Common::shared_ptr<PropertyComposite> worn = addNode(
        controller, "Device", {{"id", "PD1"}, {"marketingName", "SAS SSD </script><b>1</b>"}});
    // The highest utilization in this data, so the page picks this drive for its details. 97.5
    // used leaves 2.5, which the details show as 2.5% and the tree rounds to 3% left.
    wearPageSection(worn, "SSD Wear Gauge",
                    {{"Status", "Critical"},
                     {"Supported", "TRUE"},
                     {"Utilization", "97.5"},
                     {"Remaining Days Until Wearout", "3"}});
    // The value holds a single backslash followed by 0001. It has to be escaped in the data file,
    // or the script would read the backslash and the digit after it as an escape sequence and show
    // another serial number.
    wearPageSection(worn, "Physical Drive Info",
                    {{"Interface", "SAS"}, {"Drive Serial Number", "ZS\\0001"}});
    // This drive counts as a warning through its drive state alone, as its utilization of 40
    // leaves 60% and no other flag is set.
    Common::shared_ptr<PropertyComposite> warned =
        addNode(controller, "Device", {{"id", "PD2"}, {"marketingName", "SATA SSD 1I:1:2"}});
    wearPageSection(
        warned, "SSD Wear Gauge",
        {{"Status", "PREDICTIVE_FAILURE"}, {"Supported", "TRUE"}, {"Utilization", "40"}});
    // Without any Status property the drive counts as informational. It is one of the two in that
    // count, the other being the SSD on the host bus adapter.
    Common::shared_ptr<PropertyComposite> healthy =
        addNode(controller, "Device", {{"id", "PD3"}, {"marketingName", "SATA SSD 1I:1:3"}});
    wearPageSection(healthy, "SSD Wear Gauge", {{"Supported", "TRUE"}, {"Utilization", "10"}});
    // No wear section is added here, so the page must leave this drive out of the tree and the
    // controller's count must stay at 3 although it has four devices.
    addNode(controller, "Device", {{"id", "PD4"}, {"marketingName", "SATA HDD 1I:1:4"}});
    Common::shared_ptr<PropertyComposite> hba =
        makeNode("Device", {{"id", "H1"}, {"marketingName", "Zenta HB-8"}, {"deviceType", "HBA"}});
    root.AddChild(hba);
    // The port is expected in front of the name in the tree, as in Port 2, a dash and NVMe SSD.
    Common::shared_ptr<PropertyComposite> direct =
        addNode(hba, "Device",
                {{"id", "N1"},
                 {"marketingName", "NVMe SSD"},
                 {"deviceType", "NonZentaArrayPhysicalDrive"},
                 {"port", "2"}});
    wearPageSection(direct, "SSD Wear Gauge", {{"Supported", "TRUE"}, {"Utilization", "1"}});

    // The tree is written into memory, and the resulting text is used unchanged as the content of
    // the data file.
    Common::OutputStreamToBuffer out;
    root.Generate(out, 1, true, 0);
    return out.getBuffer();
}

// The text of an element given by its id in the dumped document: the
// markup after its opening tag up to the next element with an id, tags
// removed.
std::string wearPageTextNear(const std::string &dom, const std::string &id) {
    // The closing quote is part of the search, so an id that merely begins with the wanted one
    // does not match. A missing element gives an empty text, which the callers' comparisons then
    // report.
    const size_t found = dom.find("id=\"" + id + "\"");
    if (found == std::string::npos)
        return std::string();
    // The search starts at the id attribute, so the next closing bracket ends the element's own
    // opening tag and the text begins right after it.
    const size_t start = dom.find('>', found) + 1;
    // The cut falls at the next id in the document, nested or not. The function therefore suits
    // elements without inner ids, and it may pick up text that follows the element up to that next
    // id.
    const size_t end = dom.find(" id=\"", start);
    // When no further id follows, npos is passed on as the length and the rest of the document is
    // taken. Subtracting the start from it would only hide that intent.
    const std::string markup = dom.substr(start, end == std::string::npos ? end : end - start);
    // Texts of neighbouring elements are joined without a space, so a count of 1 next to its label
    // reads 1Critical. The cut usually lies inside the next opening tag, whose bracket has already
    // set inTag, so that fragment is dropped too. Character references are not decoded, so a
    // less-than sign in a name stays in its escaped form.
    std::string text;
    bool inTag = false;
    for (char c : markup) {
        if (c == '<')
            inTag = true;
        else if (c == '>')
            inTag = false;
        else if (!inTag)
            text += c;
    }
    return text;
}

// One SSD of the counting table: the attributes of the drive, and its wear
// section as the report writes it from them.
struct WearStateCase {
    // Serves both sides of the comparison: the page's tree entry is this name after "SSD ", and
    // the drive given to the status rules is named with "PD:" before it. It must be unique in the
    // table, because the marks are looked up by name.
    const char *name;
    // Input for the status rules only; the page never sees these.
    std::vector<std::pair<std::string, std::string>> attributes;
    // Input for the page only. Nothing derives it from the attributes, so a change to one of the
    // two lists needs the matching change in the other, or the verdicts compare different drives.
    std::vector<std::pair<std::string, std::string>> wear;
};

// Every drive state, wear and health flag the wear section writes, and a
// drive with all of them clear. The failed drive is the most worn, so its
// details are the ones shown.
const std::vector<WearStateCase> WEAR_STATE_CASES = {
    {"Failed",
     {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_FAILED"}},
     {{"Status", "FAILED"}, {"Utilization", "90"}}},
    {"PSA",
     {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_FAILED_DUE_TO_PSA"}},
     {{"Status", "FAILED_DUE_TO_PSA"}}},
    {"Unsupported",
     {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_NOT_SUPPORTED"}},
     {{"Status", "NOT_SUPPORTED"}}},
    {"Predictive",
     {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_PREDICTIVE_FAILURE"}},
     {{"Status", "PREDICTIVE_FAILURE"}}},
    {"Erasing",
     {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_ERASE_IN_PROGRESS"}},
     {{"Status", "ERASE_IN_PROGRESS"}}},
    {"Rebuilding",
     {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_REBUILDING"}},
     {{"Status", "REBUILDING"}}},
    {"Size",
     {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_SIZE_NOT_VALID"}},
     {{"Status", "SIZE_NOT_VALID"}}},
    {"Transient",
     {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_TRANSIENT_DATA_DRIVE"}},
     {{"Status", "TRANSIENT_DATA_DRIVE"}}},
    {"Trip",
     {{"ATTR_NAME_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT",
       "ATTR_VALUE_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT_TRUE"}},
     {{"Has Smart Trip SSD Wearout", "TRUE"}}},
    {"Five",
     {{"ATTR_NAME_EXINFO_HAS_UTILIZATION_WARNING",
       "ATTR_VALUE_EXINFO_HAS_UTILIZATION_WARNING_5PERCENT"}},
     {{"Has Utilization Warning", "5PERCENT"}}},
    {"Two",
     {{"ATTR_NAME_EXINFO_HAS_UTILIZATION_WARNING",
       "ATTR_VALUE_EXINFO_HAS_UTILIZATION_WARNING_2PERCENT"}},
     {{"Has Utilization Warning", "2PERCENT"}}},
    {"Days",
     {{"ATTR_NAME_EXINFO_HAS_56DAY_WARNING", "ATTR_VALUE_EXINFO_HAS_56DAY_WARNING_TRUE"}},
     {{"Has 56 Day Warning", "TRUE"}}},
    {"LogFull",
     {{"ATTR_NAME_EXINFO_LOG_FULL", "ATTR_VALUE_EXINFO_LOG_FULL_TRUE"}},
     {{"Log Full", "TRUE"}}},
    {"Spare",
     {{"ATTR_NAME_WARNING_AVAILABLE_SPARE_SPACE_BELOW_THRESHOLD",
       "ATTR_VALUE_WARNING_AVAILABLE_SPARE_SPACE_BELOW_THRESHOLD_TRUE"}},
     {{"Has Available Spare Space Below Threshold Warning", "TRUE"}}},
    {"Heat",
     {{"ATTR_NAME_WARNING_TEMPERATURE_EXCEEDED_CRITICAL_THRESHOLD",
       "ATTR_VALUE_WARNING_TEMPERATURE_EXCEEDED_CRITICAL_THRESHOLD_TRUE"}},
     {{"Has Temperature Exceeded Critical Threshold Warning", "TRUE"}}},
    {"Reliability",
     {{"ATTR_NAME_WARNING_DEVICE_RELIABILITY_DEGRADED",
       "ATTR_VALUE_WARNING_DEVICE_RELIABILITY_DEGRADED_TRUE"}},
     {{"Has Device Reliability Warning", "TRUE"}}},
    {"ReadOnly",
     {{"ATTR_NAME_WARNING_MEDIA_IN_READ_ONLY_MODE",
       "ATTR_VALUE_WARNING_MEDIA_IN_READ_ONLY_MODE_TRUE"}},
     {{"Has Media In Read Only Mode Warning", "TRUE"}}},
    {"Backup",
     {{"ATTR_NAME_WARNING_VOLATILE_MEMORY_BACKUP_DEVICE_FAILED",
       "ATTR_VALUE_WARNING_VOLATILE_MEMORY_BACKUP_DEVICE_FAILED_TRUE"}},
     {{"Has Volatile Memory Backup Device Failed Warning", "TRUE"}}},
    {"Healthy",
     {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_OK"},
      {"ATTR_NAME_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT",
       "ATTR_VALUE_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT_FALSE"},
      {"ATTR_NAME_EXINFO_HAS_56DAY_WARNING", "ATTR_VALUE_EXINFO_HAS_56DAY_WARNING_FALSE"},
      {"ATTR_NAME_EXINFO_HAS_UTILIZATION_WARNING",
       "ATTR_VALUE_EXINFO_HAS_UTILIZATION_WARNING_NONE"},
      {"ATTR_NAME_EXINFO_LOG_FULL", "ATTR_VALUE_EXINFO_LOG_FULL_FALSE"}},
     {{"Status", "OK"},
      {"Has Smart Trip SSD Wearout", "FALSE"},
      {"Has 56 Day Warning", "FALSE"},
      {"Has Utilization Warning", "NONE"},
      {"Log Full", "FALSE"}}},
    {"Unstated", {}, {}},
};

// The state the report's status rules give a drive of these attributes, as
// the page names it: the highest severity of its messages, "informational"
// when it has none.
std::string wearPageRuleState(const WearStateCase &c) {
    // A fresh drive for each call, so attributes of one case cannot affect the verdict on the
    // next.
    WalkTest::WalkDevicePtr drive =
        WalkTest::walkDevice("ATTR_VALUE_TYPE_PHYSICAL_DRIVE", std::string("PD:") + c.name);
    for (const auto &attribute : c.attributes)
        drive->set(attribute.first, attribute.second);
    Common::map<std::string, std::string> messages;
    // The rules fill the map with their messages, and the value of each entry is its severity.
    // Only the severities matter here.
    OSTRAPLN_PRIVATE::analyzeDeviceStatus(drive, messages);
    std::string state = "informational";
    // A critical message settles the result at once. A warning is only remembered, because a later
    // entry may still be critical. Other severities leave the state as it was.
    for (Common::map<std::string, std::string>::iterator it = messages.begin();
         it != messages.end(); ++it) {
        if (it->second == "Critical")
            return "critical";
        if (it->second == "Warning")
            state = "warning";
    }
    return state;
}

// The counting table's SSDs on one controller, each named after its case.
std::string wearStateData() {
    PropertyComposite root("SSDWearGaugeReport");
    Common::shared_ptr<PropertyComposite> controller = makeNode(
        "Device",
        {{"id", "ZC1"}, {"marketingName", "Zenta RX-40"}, {"deviceType", "ArrayController"}});
    root.AddChild(controller);
    // Incremented before use, so the ids run from PD1 in table order: the first case becomes PD1
    // with the name SSD Failed.
    unsigned number = 0;
    for (const WearStateCase &c : WEAR_STATE_CASES) {
        Common::shared_ptr<PropertyComposite> drive =
            addNode(controller, "Device",
                    {{"id", "PD" + std::to_string(++number)},
                     {"marketingName", std::string("SSD ") + c.name}});
        // Defaults for each drive. The low utilization is the same for all cases that do not set
        // their own, so differences in the page's verdict come from the case's properties.
        // Utilization must stay the second element, because the loop below replaces it by index.
        std::vector<std::pair<std::string, std::string>> wear = {{"Supported", "TRUE"},
                                                                 {"Utilization", "10"}};
        for (const auto &member : c.wear) {
            // A utilization from the case replaces the default instead of being added, which would
            // give the section two properties of the same id. For the Failed case, 10 becomes 90
            // and its Status is appended, while Unstated keeps just the two defaults.
            if (member.first == "Utilization")
                wear[1].second = member.second;
            else
                wear.push_back(member);
        }
        wearPageSection(drive, "SSD Wear Gauge", wear);
    }
    Common::OutputStreamToBuffer out;
    root.Generate(out, 1, true, 0);
    return out.getBuffer();
}

// Each tree entry's name and the status its mark shows.
std::map<std::string, std::string> wearPageMarks(const std::string &dom) {
    // Relies on the mark standing before the name in each entry: a mark is paired with the first
    // entry name that follows it.
    std::map<std::string, std::string> marks;
    const std::string mark = "class=\"entryMark mark-";
    const std::string name = "<span class=\"entryName\">";
    // Continuing one character further on is enough to get past the current match and makes the
    // loop end when no mark is left.
    for (size_t at = dom.find(mark); at != std::string::npos; at = dom.find(mark, at + 1)) {
        const size_t status = at + mark.size();
        const size_t named = dom.find(name, status);
        // A mark with no name after it has nothing to be stored under, and neither would a later
        // one.
        if (named == std::string::npos)
            break;
        const size_t begin = named + name.size();
        // The name runs to the next tag and the status to the closing quote of the class. A class
        // ending in mark-critical followed by the name SSD Failed is stored as critical under SSD
        // Failed. If two entries had the same name, the later would replace the earlier.
        marks[dom.substr(begin, dom.find('<', begin) - begin)] =
            dom.substr(status, dom.find('"', status) - status);
    }
    return marks;
}

} // namespace

// The page's frame and every name it reads from the data file.
TEST(SsdWearPage, PageHoldsItsFrameAndTheDataNames) {
    const std::string &page = ssdWearGaugePageText();
    const size_t title = page.find("<title>ZentaSSD Wear Gauge Report</title>");
    const size_t data =
        page.find("<script type=\"text/javascript\" src=\"ZentaSSDWearGaugeReport.js\"></script>");
    // This finds the inline script and not the one that loads the data, because that tag has a src
    // attribute before its closing bracket.
    const size_t script = page.find("<script type=\"text/javascript\">");
    ASSERT_NE(std::string::npos, title);
    ASSERT_NE(std::string::npos, data);
    ASSERT_NE(std::string::npos, script);
    EXPECT_LT(title, data);
    // Scripts like these run in document order, so the data file must be loaded before the inline
    // script that reads it.
    EXPECT_LT(data, script);
    EXPECT_LT(page.find("<style"), data);
    // The two elements must stand next to each other, as the refusal banner is inserted exactly
    // between them.
    EXPECT_NE(std::string::npos,
              page.find("<body>\n<div id=\"banner\"></div>\n<div id=\"SSDWearGaugeReport\">"));
    // Names are searched with their leading dot or their quotes, so that a mere mention in other
    // text does not count. This catches a renamed property even on a machine without the browser.
    for (const char *name : {"SSDWearGaugeReportJSON",
                             ".SSDWearGaugeReport",
                             ".MetaPropertyList",
                             ".DeviceList",
                             "\"MQR Version\"",
                             "\"KVR Version\"",
                             "\"Diagnostic Module Version\"",
                             "\"Time Generated\"",
                             ".marketingName",
                             ".deviceType",
                             ".port",
                             ".id",
                             ".SSDWearGauge",
                             ".PhysicalDriveInfo",
                             ".PhysicalDriveStatus",
                             ".IdentifyController",
                             "\"ArrayController\"",
                             "\"NonZentaArrayController\"",
                             "\"HBA\"",
                             "\"NonZentaArrayPhysicalDrive\"",
                             "\"Status\"",
                             "\"Critical\"",
                             "\"Supported\"",
                             "\"Utilization\"",
                             "\"Remaining Days Until Wearout\"",
                             "\"Log Full\"",
                             "\"SSD SMART Trip for Wearout\"",
                             "\"Has Smart Trip SSD Wearout\"",
                             "\"Has Utilization Warning\"",
                             "\"Has 56 Day Warning\"",
                             "\"TRUE\"",
                             "\"Interface\"",
                             "\"Device Type\"",
                             "\"Drive Authentication\"",
                             "\"Drive Firmware Revision\"",
                             "\"Drive Serial Number\"",
                             "\"Firmware Revision\"",
                             "\"Location Hint\"",
                             "\"Logical Block Size\"",
                             "\"Physical Bay\"",
                             "\"Physical Box\"",
                             "\"Physical Port\"",
                             "\"Serial Number\"",
                             "\"Zenta Carrier Authentication\"",
                             "\"Total Blocks\"",
                             "\"Even More Controller Flags\"",
                             "\"Usage Remaining\""})
        EXPECT_NE(std::string::npos, page.find(name)) << name;
    // Both calls must return a reference to one and the same string, not just equal texts, so a
    // reference taken earlier still refers to the page after another call.
    EXPECT_EQ(&page, &ssdWearGaugePageText());
}

// Without refusals the archive's page is the built-in one. With them, it is
// that page with a banner of the messages, each escaped as the HTML report
// escapes its texts, in a paragraph of its own in their order, in the body
// after the page's banner and before the report's element, and the
// banner's rules at the end of the style sheet: nothing else changes.
TEST(SsdWearPage, RefusedNodesStandInABannerAboveTheReport) {
    const std::string &page = ssdWearGaugePageText();
    EXPECT_EQ(page, OSTRAPLN_PRIVATE::ssdWearGaugePage({}));
    // The second message carries tags, an ampersand and quotes, so text inserted without escaping
    // would show up as a difference.
    const std::vector<std::string> messages = {
        "The system refused access to /dev/nvme0 (Permission denied).",
        "The system refused access to </p><script>alert(1)</script> & \"x\"."};
    const std::string shown = OSTRAPLN_PRIVATE::ssdWearGaugePage(messages);
    // The slash is escaped as well as the usual markup characters, so even the plain device path
    // in the first message looks different in the page.
    const std::string banner =
        "<div id=\"refusedNodes\">\n"
        "<p>The system refused access to &#x2F;dev&#x2F;nvme0 (Permission denied).</p>\n"
        "<p>The system refused access to &lt;&#x2F;p&gt;&lt;script&gt;alert(1)&lt;&#x2F;"
        "script&gt; &amp; &quot;x&quot;.</p>\n"
        "</div>\n";
    const std::string body = "<body>\n<div id=\"banner\"></div>\n";
    // Searching for the three pieces as one string checks the banner's content and its place
    // between its neighbours at the same time.
    const size_t at = shown.find(body + banner + "<div id=\"SSDWearGaugeReport\"></div>");
    ASSERT_NE(std::string::npos, at) << shown.substr(shown.find("<body>"));
    // Measured in the built-in page. Up to this point both pages should be equal, so the same
    // offset is where the added rules begin in the shown page. If the sheet ended at 500 in one
    // and at 620 in the other, the rules would be the 120 characters from 500 on.
    const size_t sheetEnd = page.find("</style>");
    const std::string rules = shown.substr(sheetEnd, shown.find("</style>") - sheetEnd);
    EXPECT_NE(std::string::npos, rules.find("#refusedNodes {")) << rules;
    EXPECT_NE(std::string::npos, rules.find("#SSDWearGaugeReport {")) << rules;
    std::string rest = shown;
    // The banner goes first because it stands behind the style sheet. Removing the rules first
    // would shift the body, and the offset found for the banner would no longer fit.
    rest.erase(at + body.size(), banner.size());
    rest.erase(sheetEnd, rules.size());
    EXPECT_EQ(page, rest);
}

// The page as a browser shows it with the writer's data file: the banner,
// the counts by status, every SSD in the tree under its controller, and the
// details of the most worn one, with no script error.
TEST(SsdWearPage, BrowserShowsTheWearData) {
    if (!wearPageHaveChromium())
        GTEST_SKIP() << "chromium is not installed";
    TestUtil::TempDir folder;
    const RenderedPage rendered = wearPageRender(folder, wearPageData());
    // Comparing with an empty list instead of checking for emptiness makes a failure print the
    // offending console lines.
    EXPECT_EQ(std::vector<std::string>(), wearPageConsoleLines(rendered.messages));
    const std::string &dom = rendered.dom;
    // Without the tree the script did not get far enough for the checks below to mean anything, so
    // the test stops here and prints the document.
    ASSERT_NE(std::string::npos, dom.find("id=\"ssdTree\"")) << dom;

    const std::string banner = wearPageTextNear(dom, "banner");
    EXPECT_NE(std::string::npos, banner.find("Version: 7.1.2")) << banner;
    EXPECT_EQ(std::string::npos, banner.find("not shown")) << banner;
    EXPECT_NE(std::string::npos, banner.find("Diagnostic Module: 3.4")) << banner;
    EXPECT_NE(std::string::npos, banner.find("Generated: Monday 9:05AM")) << banner;

    // The four SSDs split into PD1 as critical, PD2 as warning, and PD3 and N1 as informational.
    // The hard disk is not counted.
    EXPECT_EQ("1Critical", wearPageTextNear(dom, "statusCount-critical"));
    EXPECT_EQ("1Warning", wearPageTextNear(dom, "statusCount-warning"));
    EXPECT_EQ("2Informational", wearPageTextNear(dom, "statusCount-informational"));

    const std::string tree = wearPageTextNear(dom, "ssdTree");
    // Each drive's name is followed by the share left, which is 100 less the utilization: 40 used
    // gives 60% left. The number after a controller is its count of SSDs. The escaped bytes in the
    // port entry are the UTF-8 form of an en dash.
    const std::vector<std::string> inOrder = {"Zenta RX-40 in \"Slot 1\" (3)",
                                              "SAS SSD &lt;/script&gt;&lt;b&gt;1&lt;/b&gt;",
                                              "3% left",
                                              "SATA SSD 1I:1:2",
                                              "60% left",
                                              "SATA SSD 1I:1:3",
                                              "90% left",
                                              "Zenta HB-8 (1)",
                                              "Port 2 \xe2\x80\x93 NVMe SSD",
                                              "99% left"};
    // Each search begins behind the previous match, so the texts must come in this order and not
    // just somewhere in the tree. After a miss the position stays where it was, and the remaining
    // texts are still checked.
    size_t at = 0;
    for (const std::string &text : inOrder) {
        const size_t found = tree.find(text, at);
        EXPECT_NE(std::string::npos, found) << text << " in " << tree;
        if (found != std::string::npos)
            at = found + text.size();
    }
    EXPECT_EQ(std::string::npos, tree.find("HDD")) << tree;

    // Labels and values run together because the tags between them are removed. The controller
    // flags come from the controller's own section, so the details combine data of the drive and
    // of its parent.
    const std::string detail = wearPageTextNear(dom, "ssdDetail");
    for (const char *text : {"StatusCritical", "Utilization97.5%", "Usage Remaining2.5%",
                             "Remaining Days Until Wearout3", "InterfaceSAS",
                             "Serial NumberZS\\0001", "Controller Flags0x0004"})
        EXPECT_NE(std::string::npos, detail.find(text)) << text << " in " << detail;
}

// Without its data file the page says so instead of failing silently.
TEST(SsdWearPage, BrowserReportsAMissingDataFile) {
    if (!wearPageHaveChromium())
        GTEST_SKIP() << "chromium is not installed";
    TestUtil::TempDir folder;
    // The empty text keeps the data file from being written, so the page's script tag for it has
    // nothing to load.
    const RenderedPage rendered = wearPageRender(folder, std::string());
    EXPECT_NE(
        std::string::npos,
        rendered.dom.find("The report data (ZentaSSDWearGaugeReport.js) could not be loaded."))
        << rendered.dom;
}

// The page judges an SSD as the report's status rules judge the drive it
// was written from, for each drive state and flag the wear section writes:
// each entry's mark and the counts agree with the rules, and the failed
// drive's details say so.
TEST(SsdWearPage, BrowserJudgesEachWearStateAsTheStatusRules) {
    if (!wearPageHaveChromium())
        GTEST_SKIP() << "chromium is not installed";
    TestUtil::TempDir folder;
    // One rendering serves all cases, which avoids starting the browser for each of them.
    const RenderedPage rendered = wearPageRender(folder, wearStateData());
    EXPECT_EQ(std::vector<std::string>(), wearPageConsoleLines(rendered.messages));
    const std::map<std::string, std::string> marks = wearPageMarks(rendered.dom);
    std::map<std::string, unsigned> counts;
    for (const WearStateCase &c : WEAR_STATE_CASES) {
        const std::string name = std::string("SSD ") + c.name;
        // The expected state is computed by the report's own rules and not written in the table,
        // so a change to the rules that the page does not follow fails here.
        const std::string state = wearPageRuleState(c);
        const auto found = marks.find(name);
        // Stops the test when an entry is missing, since the next line reads through the iterator.
        ASSERT_NE(marks.end(), found) << name << " in " << rendered.dom;
        EXPECT_EQ(state, found->second) << name;
        ++counts[state];
    }
    // The table holds drives of every state.
    EXPECT_EQ(3u, counts.size());
    EXPECT_EQ(std::to_string(counts["critical"]) + "Critical",
              wearPageTextNear(rendered.dom, "statusCount-critical"));
    EXPECT_EQ(std::to_string(counts["warning"]) + "Warning",
              wearPageTextNear(rendered.dom, "statusCount-warning"));
    EXPECT_EQ(std::to_string(counts["informational"]) + "Informational",
              wearPageTextNear(rendered.dom, "statusCount-informational"));
    // The Failed case alone has a utilization above the default, 90 against 10, so it is the most
    // worn. Its details show the page's verdict and the drive's reported state as separate values,
    // and the utilization with one decimal.
    const std::string detail = wearPageTextNear(rendered.dom, "ssdDetail");
    for (const char *text :
         {"SSD Failed", "StatusCritical", "Drive StatusFAILED", "Utilization90.0%"})
        EXPECT_NE(std::string::npos, detail.find(text)) << text << " in " << detail;
}
