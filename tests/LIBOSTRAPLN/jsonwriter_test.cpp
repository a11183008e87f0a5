#include "commandoutputtestsupport.h"
#include "demo/reporttrees.h"
#include "jsonstringescape.h"
#include "libostrapln.h"
#include "propertytree.h"
#include "testutil/tempdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace PropertyTreeTest;
using OSTRAPLN_PRIVATE::jsonEscapedText;

namespace {

// The lines joined by CR LF; the last one has no line end.
std::string jsonTestLines(const std::vector<std::string> &lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i)
        text += (i == 0 ? "" : "\r\n") + lines[i];
    return text;
}

std::string jsonTestRender(PropertyComposite &root) {
    Common::OutputStreamToBuffer out;
    root.GenerateSSDWearGaugeJSON(out, 0, 0);
    return out.getBuffer();
}

// The data file as Python's json module reads it once the JavaScript
// assignment in front is taken away, printed back in compact form (keys in
// file order, non-ASCII as \u escapes); "ERROR ..." when it does not parse.
std::string jsonTestParsedByPython(const std::string &file) {
    TestUtil::TempDir folder;
    const std::string path = folder.write("data.js", file);
    const std::string script = "import json,sys\n"
                               "text=open(sys.argv[1],'rb').read().decode('utf-8')\n"
                               "prefix='var SSDWearGaugeReportJSON = '\n"
                               "if not text.startswith(prefix):\n"
                               "    print('ERROR no assignment',end='');sys.exit(0)\n"
                               "try:\n"
                               "    data=json.loads(text[len(prefix):])\n"
                               "except ValueError as e:\n"
                               "    print('ERROR',e,end='');sys.exit(0)\n"
                               "print(json.dumps(data,separators=(',',':')),end='')\n";
    const std::string scriptPath = folder.write("parse.py", script);
    const std::string printed =
        CommandOutputTest::commandOutput("python3 " + scriptPath + " " + path);
    return printed.empty() ? "ERROR no output from python3" : printed;
}

// A wear-gauge report: two header properties, a controller with its
// identify section, an unlisted section, an error node, two drives and a
// section after the drives; the root ends in a child of another kind and a
// header property after it, neither of which is written.
Common::shared_ptr<PropertyComposite> makeWearGaugeTree() {
    Common::shared_ptr<PropertyComposite> root(new PropertyComposite("SSDWearGaugeReport"));
    addNode(root, "MetaProperty", {{"id", "MQR Version"}, {"value", "5.10"}});
    addNode(root, "MetaProperty", {{"value", "Monday"}, {"id", "Time Generated"}});
    // Set in reverse order: written by name, capitals and all.
    Common::shared_ptr<PropertyComposite> controller =
        addNode(root, "Device",
                {{"marketingName", "Zenta P4"}, {"id", "ZC1"}, {"deviceType", "ArrayController"}});
    Common::shared_ptr<PropertyComposite> identify =
        addNode(controller, "MetaStructure", {{"id", "Identify Controller"}});
    addNode(identify, "MetaProperty", {{"id", "Even More Controller Flags"}, {"value", "0x01"}});
    addNode(identify, "MetaPropertyStructure", {{"id", "Ports"}});
    addNode(identify, "MetaProperty", {{"id", "Status"}, {"value", "OK"}});
    Common::shared_ptr<PropertyComposite> other =
        addNode(controller, "MetaStructure", {{"id", "Other"}});
    addNode(other, "MetaProperty", {{"id", "Hidden"}, {"value", "x"}});
    addNode(controller, "Errors", {});
    Common::shared_ptr<PropertyComposite> drive =
        addNode(controller, "Device", {{"id", "PD1"}, {"port", "1I"}});
    Common::shared_ptr<PropertyComposite> wear =
        addNode(drive, "MetaStructure", {{"id", "SSD Wear Gauge"}});
    addNode(wear, "MetaProperty", {{"id", "Utilization"}, {"value", "7"}});
    addNode(controller, "Device", {{"id", "PD2"}});
    // A section after the drives.
    Common::shared_ptr<PropertyComposite> status =
        addNode(controller, "MetaStructure", {{"id", "Physical Drive Status"}});
    addNode(status, "MetaProperty", {{"id", "Interface"}, {"value", "SAS"}});
    addNode(root, "Errors", {});
    addNode(root, "MetaProperty", {{"id", "Late"}, {"value", "not written"}});
    return root;
}

} // namespace

TEST(JsonWriter, RootWithoutChildrenGivesTheFrame) {
    PropertyComposite root("SSDWearGaugeReport");
    EXPECT_EQ(jsonTestLines({"var SSDWearGaugeReportJSON = { ",
                             "   \"SSDWearGaugeReport\" : ", "   {", "   }", "}"}),
              jsonTestRender(root));
    EXPECT_EQ("{\"SSDWearGaugeReport\":{}}", jsonTestParsedByPython(jsonTestRender(root)));
}

TEST(JsonWriter, WearGaugeReportByteForByte) {
    Common::shared_ptr<PropertyComposite> root = makeWearGaugeTree();
    const std::string expected = jsonTestLines({
        "var SSDWearGaugeReportJSON = { ",
        "   \"SSDWearGaugeReport\" : ",
        "   {",
        "      \"MetaPropertyList\" : ",
        "      [",
        "         {",
        "            \"id\" : \"MQR Version\",",
        "            \"value\" : \"5.10\"",
        "         }, ",
        "         {",
        "            \"id\" : \"Time Generated\",",
        "            \"value\" : \"Monday\"",
        "         }",
        "      ],",
        "      \"DeviceList\" : ",
        "      [",
        "         {",
        "            \"deviceType\" : \"ArrayController\",",
        "            \"id\" : \"ZC1\",",
        "            \"marketingName\" : \"Zenta P4\",\"IdentifyController\" : [               {",
        "                  \"id\" : \"Even More Controller Flags\",",
        "                  \"value\" : \"0x01\"",
        "               },                {",
        "                  \"id\" : \"Status\",",
        "                  \"value\" : \"OK\"",
        "               }],\"PhysicalDriveStatus\" : [               {",
        "                  \"id\" : \"Interface\",",
        "                  \"value\" : \"SAS\"",
        "               }],",
        "            \"DeviceList\" : ",
        "            [",
        "               {",
        "                  \"id\" : \"PD1\",",
        "                  \"port\" : \"1I\",\"SSDWearGauge\" : [                     {",
        "                        \"id\" : \"Utilization\",",
        "                        \"value\" : \"7\"",
        "                     }]",
        "               },",
        "               {",
        "                  \"id\" : \"PD2\"",
        "               }",
        "            ]",
        "         }",
        "      ]",
        "   }",
        "}",
    });
    EXPECT_EQ(expected, jsonTestRender(*root));
    EXPECT_EQ(1u, root.useCount());
}

// A section that follows an attached device is written with the device's
// other sections, before its device list: inside the open list it would
// make the file unreadable for the page.
TEST(JsonWriter, SectionAfterAnAttachedDeviceStaysOutOfTheDeviceList) {
    PropertyComposite root("SSDWearGaugeReport");
    Common::shared_ptr<PropertyComposite> hba = makeNode("Device", {{"id", "HBA1"}});
    root.AddChild(hba);
    addNode(hba, "Device", {{"id", "PD1"}});
    Common::shared_ptr<PropertyComposite> info =
        addNode(hba, "MetaStructure", {{"id", "Physical Drive Info"}});
    addNode(info, "MetaProperty", {{"id", "Interface"}, {"value", "SATA"}});
    addNode(hba, "Device", {{"id", "PD2"}});
    const std::string file = jsonTestRender(root);
    EXPECT_NE(std::string::npos,
              file.find("\"id\" : \"HBA1\",\"PhysicalDriveInfo\" : [               {\r\n"));
    EXPECT_EQ("{\"SSDWearGaugeReport\":{\"MetaPropertyList\":[],\"DeviceList\":[{\"id\":\"HBA1\","
              "\"PhysicalDriveInfo\":[{\"id\":\"Interface\",\"value\":\"SATA\"}],"
              "\"DeviceList\":[{\"id\":\"PD1\"},{\"id\":\"PD2\"}]}]}}",
              jsonTestParsedByPython(file));
}

// The dispatcher's depth becomes the layout code; the file still starts at
// column 0 and is the same as the writer's own at depth 0.
TEST(JsonWriter, DispatcherWritesTheDataFileAtColumnZero) {
    Common::shared_ptr<PropertyComposite> root = makeWearGaugeTree();
    for (unsigned int depth : {0u, 3u}) {
        Common::OutputStreamToBuffer out;
        root->Generate(out, OSTRAPLN::FORMAT_JSON, true, depth);
        EXPECT_EQ(jsonTestRender(*root), out.getBuffer()) << "depth " << depth;
    }
}

// What a browser's script reads: the same data, with the sections and
// devices in place and the texts unchanged.
TEST(JsonWriter, DataFileParsesAsJsonAfterTheAssignment) {
    Common::shared_ptr<PropertyComposite> root = makeWearGaugeTree();
    EXPECT_EQ("{\"SSDWearGaugeReport\":{\"MetaPropertyList\":["
              "{\"id\":\"MQR Version\",\"value\":\"5.10\"},"
              "{\"id\":\"Time Generated\",\"value\":\"Monday\"}],"
              "\"DeviceList\":[{\"deviceType\":\"ArrayController\",\"id\":\"ZC1\","
              "\"marketingName\":\"Zenta P4\",\"IdentifyController\":["
              "{\"id\":\"Even More Controller Flags\",\"value\":\"0x01\"},"
              "{\"id\":\"Status\",\"value\":\"OK\"}],"
              "\"PhysicalDriveStatus\":[{\"id\":\"Interface\",\"value\":\"SAS\"}],"
              "\"DeviceList\":[{\"id\":\"PD1\",\"port\":\"1I\",\"SSDWearGauge\":["
              "{\"id\":\"Utilization\",\"value\":\"7\"}]},{\"id\":\"PD2\"}]}]}}",
              jsonTestParsedByPython(jsonTestRender(*root)));
}

// A root that starts with a device has an empty header list; the devices
// are still written.
TEST(JsonWriter, RootStartingWithADeviceHasAnEmptyHeaderList) {
    PropertyComposite root("SSDWearGaugeReport");
    root.AddChild(makeNode("Device", {{"id", "HBA1"}}));
    root.AddChild(makeNode("Device", {{"id", "HBA2"}}));
    EXPECT_EQ(
        jsonTestLines({"var SSDWearGaugeReportJSON = { ", "   \"SSDWearGaugeReport\" : ", "   {",
                       "      \"MetaPropertyList\" : ", "      [", "", "      ],",
                       "      \"DeviceList\" : ", "      [", "         {",
                       "            \"id\" : \"HBA1\"", "         }, ", "         {",
                       "            \"id\" : \"HBA2\"", "         }", "      ]", "   }", "}"}),
        jsonTestRender(root));
}

TEST(JsonWriter, ObjectWithoutAttributes) {
    PropertyComposite node("MetaProperty");
    Common::OutputStreamToBuffer out;
    node.WriteJSONObject(out, 2);
    EXPECT_EQ("      {\r\n\r\n      }", out.getBuffer());
}

TEST(JsonWriter, EscapingTable) {
    const struct {
        std::string text, escaped;
    } cases[] = {
        {"", ""},
        {"plain 0x1F / ok", "plain 0x1F / ok"},
        {"say \"hi\"", "say \\\"hi\\\""},
        {"C:\\dir\\", "C:\\\\dir\\\\"},
        {"\\\"", "\\\\\\\""},
        {"a\nb\r\tc", "a\\u000Ab\\u000D\\u0009c"},
        {std::string("nul\0end", 7), "nul\\u0000end"},
        {"\x01\x1f\x20\x7f", "\\u0001\\u001F \x7f"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.escaped, jsonEscapedText(c.text)) << c.text;
}

// Every key and value of the file is escaped, so texts with quotes,
// backslashes and control characters come back unchanged from the parser.
TEST(JsonWriter, EscapedTextsParseBackUnchanged) {
    PropertyComposite root("SSDWearGaugeReport");
    root.AddChild(makeNode("MetaProperty", {{"id", "Quote \"Q\""}, {"value", "C:\\x\n\t\x01"}}));
    Common::shared_ptr<PropertyComposite> device =
        makeNode("Device", {{"id", "a\"b"}, {"marketingName", "back\\slash\r\n"}});
    root.AddChild(device);
    Common::shared_ptr<PropertyComposite> info =
        addNode(device, "MetaStructure", {{"id", "Physical Drive Info"}});
    addNode(info, "MetaProperty", {{"id", "Serial \"Number\""}, {"value", "\x1f\\"}});
    addNode(info, "MetaProperty", {{"key\x02", "caf\xc3\xa9"}});

    const std::string file = jsonTestRender(root);
    EXPECT_NE(std::string::npos, file.find("\"id\" : \"a\\\"b\""));
    EXPECT_EQ("{\"SSDWearGaugeReport\":{\"MetaPropertyList\":["
              "{\"id\":\"Quote \\\"Q\\\"\",\"value\":\"C:\\\\x\\n\\t\\u0001\"}],"
              "\"DeviceList\":[{\"id\":\"a\\\"b\",\"marketingName\":\"back\\\\slash\\r\\n\","
              "\"PhysicalDriveInfo\":[{\"id\":\"Serial \\\"Number\\\"\",\"value\":\"\\u001f\\\\\"},"
              "{\"key\\u0002\":\"caf\\u00e9\"}]}]}}",
              jsonTestParsedByPython(file));
}

// Bytes that are no UTF-8 and the two non-characters in keys and values:
// the file is still UTF-8 that Python's strict reader takes, each stray
// byte the character of its value, U+FFFE and U+FFFF as U+FFFD.
TEST(JsonWriter, TextsThatAreNoUtf8StillParse) {
    PropertyComposite root("SSDWearGaugeReport");
    root.AddChild(makeNode("MetaProperty", {{"id", "KVR Version"}, {"value", "5.10 \xFF\x80"}}));
    Common::shared_ptr<PropertyComposite> device =
        makeNode("Device", {{"id", "PD\xE2\x82"}, {"serial\xC0", "Z\xEF\xBF\xBE\xEF\xBF\xBF"}});
    root.AddChild(device);
    addNode(addNode(device, "MetaStructure", {{"id", "SSD Wear Gauge"}}), "MetaProperty",
            {{"id", "Utilization"}, {"value", "\xED\xA0\x80 \xC3\xA9"}});
    EXPECT_EQ("{\"SSDWearGaugeReport\":{\"MetaPropertyList\":["
              "{\"id\":\"KVR Version\",\"value\":\"5.10 \\u00ff\\u0080\"}],"
              "\"DeviceList\":[{\"id\":\"PD\\u00e2\\u0082\",\"serial\\u00c0\":\"Z\\ufffd\\ufffd\","
              "\"SSDWearGauge\":[{\"id\":\"Utilization\",\"value\":\"\\u00ed\\u00a0\\u0080 "
              "\\u00e9\"}]}]}}",
              jsonTestParsedByPython(jsonTestRender(root)));
}
