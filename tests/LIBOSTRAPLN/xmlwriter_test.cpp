#include "demo/reporttrees.h"
#include "libostrapln.h"
#include "reportescaping.h"
#include "reportgenerator.h"

#include "testutil/tempdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace PropertyTreeTest;
using OSTRAPLN_PRIVATE::xmlAttributeEscape;

namespace {

std::string xmlOf(PropertyComposite &node, unsigned int depth = 0) {
    Common::OutputStreamToBuffer out;
    node.Generate(out, OSTRAPLN::FORMAT_XML, false, depth);
    return out.getBuffer();
}

// The whole XML member as the formatting step makes it from the factory's
// root.
std::string xmlDocumentOfRoot() {
    OSTRAPLN_PRIVATE::CReportGenerator generator;
    return generator.formatReport(OSTRAPLN::FORMAT_XML);
}

bool haveCommand(const std::string &name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The standard output of a command, and whether it exited with 0.
bool runCommand(const std::string &command, std::string &output) {
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return false;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    return pclose(pipe) == 0;
}

// A report whose texts hold every character with a meaning in XML.
Common::shared_ptr<PropertyComposite> makeXmlReport() {
    Common::shared_ptr<PropertyComposite> root = PropertyFactory::GetRoot("KVRReport");
    addNode(root, "MetaProperty", {{"value", "5.10"}, {"id", "KVR Version"}});
    Common::shared_ptr<PropertyComposite> controller = addNode(root, "Device",
                                                               {{"marketingName", "Zenta P400"},
                                                                {"id", "C1"},
                                                                {"variation", "kept"},
                                                                {"deviceType", "ArrayController"},
                                                                {"Zone", "Z"}});
    Common::shared_ptr<PropertyComposite> section = addNode(
        controller, "MetaStructure", {{"variation", "Slot <1>"}, {"id", "Info"}, {"value", "v"}});
    addNode(section, "MetaProperty", {{"id", "A&B"}, {"value", "&amp;"}, {"metaValue", "<x>"}});
    Common::shared_ptr<PropertyComposite> table =
        addNode(section, "MetaPropertyStructure", {{"id", "T"}});
    Common::shared_ptr<PropertyComposite> row = addNode(table, "MetaStructure", {});
    addNode(row, "MetaProperty", {{"id", "c"}, {"value", "say \"hi\" 'there'"}});
    addNode(controller, "MetaStructure", {{"id", "Plain"}, {"variation", ""}});
    addNode(controller, "MetaStructure", {{"variation", "no id"}});
    addNode(controller, "Errors", {});
    return root;
}

const std::string XML_REPORT_GOLDEN =
    "<KVRReport>\r\n"
    "   <MetaProperty id=\"KVR Version\" value=\"5.10\"/>\r\n"
    "   <Device Zone=\"Z\" deviceType=\"ArrayController\" id=\"C1\" marketingName=\"Zenta P400\" "
    "variation=\"kept\">\r\n"
    "      <MetaStructure id=\"Info (Slot &lt;1&gt;)\" value=\"v\">\r\n"
    "         <MetaProperty id=\"A&amp;B\" metaValue=\"&lt;x&gt;\" value=\"&amp;amp;\"/>\r\n"
    "         <MetaPropertyStructure id=\"T\">\r\n"
    "            <MetaStructure>\r\n"
    "               <MetaProperty id=\"c\" value=\"say &quot;hi&quot; 'there'\"/>\r\n"
    "            </MetaStructure>\r\n"
    "         </MetaPropertyStructure>\r\n"
    "      </MetaStructure>\r\n"
    "      <MetaStructure id=\"Plain\"/>\r\n"
    "      <MetaStructure/>\r\n"
    "      <Errors/>\r\n"
    "   </Device>\r\n"
    "</KVRReport>\r\n";

// Hostile values and what an XML parser reads back from each (as Python's
// json.dumps writes it): tab, line feed and carriage return survive as
// references, other control characters arrive as their control pictures.
struct HostileCase {
    std::string value, escaped, parsed;
};

const std::vector<HostileCase> HOSTILE_CASES = {
    {"plain", "plain", "\"plain\""},
    {"a & b &amp; c", "a &amp; b &amp;amp; c", "\"a & b &amp; c\""},
    {"<script>x</script>", "&lt;script&gt;x&lt;/script&gt;", "\"<script>x</script>\""},
    {"\"' =", "&quot;' =", "\"\\\"' =\""},
    {"]]> --> <!-- <?pi?>", "]]&gt; --&gt; &lt;!-- &lt;?pi?&gt;", "\"]]> --> <!-- <?pi?>\""},
    {"tab\tline\nreturn\r", "tab&#9;line&#10;return&#13;", "\"tab\\tline\\nreturn\\r\""},
    {std::string("nul\0bell\x07", 9),
     "nul\xE2\x90\x80"
     "bell\xE2\x90\x87",
     "\"nul\\u2400bell\\u2407\""},
    {"\x01\x08\x0B\x0C\x0E\x1B\x1F",
     "\xE2\x90\x81\xE2\x90\x88\xE2\x90\x8B\xE2\x90\x8C\xE2\x90\x8E\xE2\x90\x9B\xE2\x90\x9F",
     "\"\\u2401\\u2408\\u240b\\u240c\\u240e\\u241b\\u241f\""},
    {"del\x7F", "del\x7F", "\"del\\u007f\""},
    {"Gr\xC3\xB6\xC3\x9F"
     "e 5 \xC2\xB5s \xE2\x80\x93",
     "Gr\xC3\xB6\xC3\x9F"
     "e 5 \xC2\xB5s \xE2\x80\x93",
     "\"Gr\\u00f6\\u00dfe 5 \\u00b5s \\u2013\""},
    // Bytes that are no UTF-8 arrive as the characters of their values, the
    // two non-characters as U+FFFD.
    {"bad \xFF\x80 cut \xE2\x82", "bad \xC3\xBF\xC2\x80 cut \xC3\xA2\xC2\x82",
     "\"bad \\u00ff\\u0080 cut \\u00e2\\u0082\""},
    {"non \xEF\xBF\xBE\xEF\xBF\xBF", "non \xEF\xBF\xBD\xEF\xBF\xBD", "\"non \\ufffd\\ufffd\""},
    {"", "", "\"\""},
};

// The hostile values as properties of a section and as texts of a device,
// a section title and an error entry.
Common::shared_ptr<PropertyComposite> makeHostileReport() {
    Common::shared_ptr<PropertyComposite> root = PropertyFactory::GetRoot("KVRReport");
    std::string all;
    for (const HostileCase &c : HOSTILE_CASES)
        all += c.value;
    Common::shared_ptr<PropertyComposite> controller =
        addNode(root, "Device", {{"id", all}, {"marketingName", all}});
    Common::shared_ptr<PropertyComposite> section =
        addNode(controller, "MetaStructure", {{"id", all}, {"variation", all}});
    for (size_t i = 0; i < HOSTILE_CASES.size(); ++i)
        addNode(section, "MetaProperty",
                {{"id", "case " + std::to_string(i)}, {"value", HOSTILE_CASES[i].value}});
    Common::shared_ptr<PropertyComposite> errors = addNode(controller, "Errors", {});
    addNode(errors, "Message", {{"message", all}, {"severity", all}});
    return root;
}

const char HOSTILE_READER[] = "import json, sys, xml.dom.minidom\n"
                              "document = xml.dom.minidom.parse(sys.argv[1])\n"
                              "for node in document.getElementsByTagName('MetaProperty'):\n"
                              "    print(json.dumps(node.getAttribute('value')))\n";

} // namespace

TEST(XmlWriter, SmallReportMatchesItsGoldenAndLeavesTheTree) {
    ScopedFactoryRoot scope;
    Common::shared_ptr<PropertyComposite> root = makeXmlReport();
    const std::vector<Property *> children = childrenOf(*root);
    EXPECT_EQ(XML_REPORT_GOLDEN, xmlOf(*root));
    EXPECT_EQ(children, childrenOf(*root));
    EXPECT_EQ(2u, root.useCount());
}

// The declaration ends in a single line feed, every line of the writer in
// CR LF; a root without children is one empty element.
TEST(XmlWriter, DocumentHasItsDeclarationThenCrLfLines) {
    ScopedFactoryRoot scope;
    PropertyFactory::GetRoot("KVRReport");
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    EXPECT_EQ(declaration + "<KVRReport/>\r\n", xmlDocumentOfRoot());
    makeXmlReport();
    EXPECT_EQ(declaration + XML_REPORT_GOLDEN, xmlDocumentOfRoot());
}

// Each level's Generate passes its depth + 1 on, from whatever depth the
// first call gives.
TEST(XmlWriter, IndentsThreeBlanksPerLevelFromTheGivenDepth) {
    Common::shared_ptr<PropertyComposite> top = makeNode("Device", {{"id", "d"}});
    Common::shared_ptr<PropertyComposite> middle = addNode(top, "Errors", {});
    addNode(middle, "Message", {});
    EXPECT_EQ("      <Device id=\"d\">\r\n"
              "         <Errors>\r\n"
              "            <Message/>\r\n"
              "         </Errors>\r\n"
              "      </Device>\r\n",
              xmlOf(*top, 2));
    Common::OutputStreamToBuffer nothing;
    top->Generate(nothing, OSTRAPLN::FORMAT_XML, true, 0);
    EXPECT_TRUE(nothing.isEmpty());
}

TEST(XmlWriter, EscapingTable) {
    for (const HostileCase &c : HOSTILE_CASES)
        EXPECT_EQ(c.escaped, xmlAttributeEscape(c.value)) << c.value;
    // Only the four XML entities: the HTML writer's other characters stay.
    EXPECT_EQ("/%|'&amp;#x27;", xmlAttributeEscape("/%|'&#x27;"));
}

// A report of hostile texts is well-formed XML: xmllint when installed,
// else Python's own parser.
TEST(XmlWriter, HostileTextsGiveWellFormedXml) {
    ScopedFactoryRoot scope;
    makeHostileReport();
    TestUtil::TempDir folder;
    const std::string path = folder.write("KVRReport.xml", xmlDocumentOfRoot());
    std::string output;
    if (haveCommand("xmllint"))
        EXPECT_TRUE(runCommand("xmllint --noout '" + path + "' 2>&1", output)) << output;
    else if (haveCommand("python3"))
        EXPECT_TRUE(runCommand("python3 -c 'import sys, xml.dom.minidom; "
                               "xml.dom.minidom.parse(sys.argv[1])' '" +
                                   path + "' 2>&1",
                               output))
            << output;
    else
        GTEST_SKIP() << "neither xmllint nor python3 is installed";
}

// What a parser reads back: every value as it was, but for the control
// characters XML 1.0 cannot hold.
TEST(XmlWriter, HostileValuesReadBackAsWritten) {
    if (!haveCommand("python3"))
        GTEST_SKIP() << "python3 is not installed";
    ScopedFactoryRoot scope;
    makeHostileReport();
    TestUtil::TempDir folder;
    const std::string path = folder.write("KVRReport.xml", xmlDocumentOfRoot());
    const std::string reader = folder.write("reader.py", HOSTILE_READER);
    std::string output;
    ASSERT_TRUE(runCommand("python3 '" + reader + "' '" + path + "' 2>&1", output)) << output;
    std::string expected;
    for (const HostileCase &c : HOSTILE_CASES)
        expected += c.parsed + "\n";
    EXPECT_EQ(expected, output);
}

// Far more attribute names than the writer keeps made openings for: every
// element, written again after others took their places, names each of its
// attributes rightly.
TEST(XmlWriter, ManyAttributeNamesEachWrittenRightly) {
    Attributes wide;
    Attributes narrow;
    std::string wideXml = "<Device";
    std::string narrowXml = "<Device";
    for (int at = 0; at < 200; ++at) {
        char name[8];
        std::snprintf(name, sizeof name, "n%03d", at);
        wide.push_back({name, std::to_string(at)});
        wideXml += std::string(" ") + name + "=\"" + std::to_string(at) + "\"";
        if (at % 7 == 3) {
            narrow.push_back({name, "x" + std::to_string(at)});
            narrowXml += std::string(" ") + name + "=\"x" + std::to_string(at) + "\"";
        }
    }
    wideXml += "/>\r\n";
    narrowXml += "/>\r\n";
    Common::shared_ptr<PropertyComposite> wideNode = makeNode("Device", wide);
    Common::shared_ptr<PropertyComposite> narrowNode = makeNode("Device", narrow);
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(wideXml, xmlOf(*wideNode)) << round;
        EXPECT_EQ(narrowXml, xmlOf(*narrowNode)) << round;
    }
}
