// The report writers on hostile texts: every text of a small diagnostic
// report (ids, names, values, messages, a variation), of the SSD data file
// and of the event log comes from the input (fuzztexts.h). Each document
// must read back with a strict reader of its kind (documentreaders.h), and
// every text must come back as the UTF-8 rule makes it: among the XML
// report's attribute values (its control characters but tab, line feed and
// carriage return as their pictures), among the JSON strings of the data
// file and of the event log, and as the arguments of the HTML fragment's
// handlers.
#include "documentreaders.h"
#include "fuzztexts.h"

#include "demo/reporttrees.h"
#include "demo/textreportroundtrip.h"

#include "libostrapln.h"
#include "reportsummary.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace PropertyTreeTest;
namespace Reader = DocumentReaders;

// How often each text was read; operator[] starts a text that was never read at 0, which is what
// lets expectAll ask for any text without looking it up first.
typedef std::map<std::string, unsigned> TextCount;

// Each expected text must be found among the read ones, as often as it is
// expected.
void expectAll(const char *document, const std::vector<std::string> &expected,
               const std::vector<std::string> &read) {
    // Counting, not a plain lookup, catches a text that was lost while an equal one survived: with
    // "a" expected twice and read once, the first takes the count from 1 to 0 and the second finds
    // 0 and fails. Texts read beyond the expected ones, such as fixed ids, are ignored.
    TextCount found;
    for (const std::string &text : read)
        ++found[text];
    for (const std::string &text : expected)
        if (found[text]-- == 0)
            FuzzTexts::fail(document, "a text does not come back: \"" + text + "\"");
}

// What an XML reader reads back of an attribute value.
std::string xmlValue(const std::string &text) {
    // Works on the characters the UTF-8 rule yields, not on raw bytes. A control character moves
    // to the picture at 0x2400 plus its code, so byte 0x01 is expected back as U+2401.
    std::string value;
    for (std::uint32_t character : Reader::ruleCharacters(text))
        Reader::appendUtf8(character < 0x20 && character != '\t' && character != '\n' &&
                                   character != '\r'
                               ? 0x2400 + character
                               : character,
                           value);
    return value;
}

// Builds one tree and writes it twice, as XML and as HTML, so both documents are checked against
// the same texts.
void writersFuzzDiagnosticReport(FuzzTexts::Texts &texts) {
    ScopedFactoryRoot scope;
    // The order of these draws is the input's format: a draw added or moved gives every later text
    // other bytes. Declarators are initialized left to right, so the lines with several draws are
    // fixed too. The input 02 41 42 01 43 gives version "AB" and controllerId "C"; all later texts
    // are empty, and controllerName then becomes "C" by the fallback below.
    const std::string version = texts.next();
    const std::string controllerId = texts.next();
    std::string controllerName = texts.next();
    if (controllerName.empty())
        controllerName = "C"; // a controller has a marketing name
    const std::string sectionId = texts.next(), variation = texts.next();
    const std::string propertyId = texts.next(), value = texts.next(), meaning = texts.next();
    const std::string tableId = texts.next(), tableValue = texts.next();
    const std::string cellId = texts.next(), cellValue = texts.next();
    const std::string messageId = texts.next(), messageName = texts.next();
    const std::string severity = texts.next(), message = texts.next();
    const std::string driveId = texts.next(), driveName = texts.next();
    const std::string driveSectionId = texts.next(), driveValue = texts.next();

    Common::shared_ptr<PropertyComposite> root = PropertyFactory::GetRoot("KVRReport");
    addNode(root, "MetaProperty", {{"id", "KVR Version"}, {"value", version}});
    Common::shared_ptr<PropertyComposite> controller = addNode(root, "Device",
                                                               {{"id", controllerId},
                                                                {"marketingName", controllerName},
                                                                {"deviceType", "ArrayController"}});
    Common::shared_ptr<PropertyComposite> section =
        addNode(controller, "MetaStructure", {{"id", sectionId}, {"variation", variation}});
    addNode(section, "MetaProperty",
            {{"id", propertyId}, {"value", value}, {"metaValue", meaning}});
    Common::shared_ptr<PropertyComposite> table =
        addNode(section, "MetaPropertyStructure", {{"id", tableId}, {"value", tableValue}});
    // addNode returns the node it added, so the inner call makes the row and the outer one puts
    // the cell into it.
    addNode(addNode(table, "MetaStructure", {}), "MetaProperty",
            {{"id", cellId}, {"value", cellValue}});
    addNode(addNode(controller, "Errors", {}), "Message",
            {{"id", messageId},
             {"marketingName", messageName},
             {"severity", severity},
             {"message", message}});
    Common::shared_ptr<PropertyComposite> drive =
        addNode(controller, "Device", {{"id", driveId}, {"marketingName", driveName}});
    // The property's id is fixed here, so only its value is among the expected texts.
    addNode(addNode(drive, "MetaStructure", {{"id", driveSectionId}}), "MetaProperty",
            {{"id", "Serial Number"}, {"value", driveValue}});

    // The XML report: a section's variation goes into its id.
    Common::OutputStreamToBuffer xml;
    // The declaration goes into the buffer ahead of the tree, so the strict reader gets one whole
    // document.
    xml.writeText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    root->Generate(xml, OSTRAPLN::FORMAT_XML, false, 0);
    std::vector<std::string> values;
    Reader::XmlReader xmlReader(xml.getBuffer());
    if (!xmlReader.read(values))
        FuzzTexts::fail("XML report", xmlReader.error());
    // The expected id is put together as the report shows it: "S" with variation "V" becomes "S
    // (V)", and an empty variation leaves "S" without parentheses. The variation is therefore not
    // expected as a value of its own.
    const std::string sectionTitle =
        variation.empty() ? sectionId : sectionId + " (" + variation + ")";
    // The element type is spelled out because controllerName is not const: its address has another
    // pointer type than the rest, and a bare braced list could not deduce one type.
    std::vector<std::string> expected;
    for (const std::string *text : std::initializer_list<const std::string *>{
             &version, &controllerId, &controllerName, &sectionTitle, &propertyId, &value, &meaning,
             &tableId, &tableValue, &cellId, &cellValue, &messageId, &messageName, &severity,
             &message, &driveId, &driveName, &driveSectionId, &driveValue})
        expected.push_back(xmlValue(*text));
    expectAll("XML report", expected, values);

    // The HTML fragment: UTF-8 throughout, every handler a call of the ids.
    Common::OutputStreamToBuffer html;
    root->Generate(html, OSTRAPLN::FORMAT_HTML, false, 0);
    std::string error;
    if (!Reader::documentUtf8(html.getBuffer(), error))
        FuzzTexts::fail("HTML fragment", error);
    std::vector<Reader::HandlerCall> calls;
    if (!Reader::readHandlers(html.getBuffer(), calls, error))
        FuzzTexts::fail("HTML fragment", error);
    // Only these five ids may appear in handlers. The section's id stands here without its
    // variation, unlike in the XML report, and the property, table and cell ids are left out on
    // purpose of the check: one of them as an argument fails unless it equals an id of this list.
    const std::vector<std::string> ids = {
        Reader::ruleText(controllerId), Reader::ruleText(sectionId), Reader::ruleText(messageId),
        Reader::ruleText(driveId), Reader::ruleText(driveSectionId)};
    std::vector<std::string> arguments;
    for (const Reader::HandlerCall &call : calls)
        for (const std::string &argument : call.arguments) {
            // First direction of the check: no argument may be anything but a known id. An altered
            // or cut id shows up here.
            bool known = false;
            for (const std::string &id : ids)
                known = known || argument == id;
            if (!known)
                FuzzTexts::fail("HTML fragment",
                                "a handler argument is no id: \"" + argument + "\"");
            arguments.push_back(argument);
        }
    // Second direction: every id must turn up as an argument, and two equal ids need two such
    // arguments.
    expectAll("HTML fragment", ids, arguments);
}

void writersFuzzDataFile(FuzzTexts::Texts &texts) {
    // These draws go on where the diagnostic report stopped, so an input used up there leaves
    // every text here empty.
    const std::string version = texts.next(), deviceId = texts.next(), deviceName = texts.next();
    const std::string key = texts.next(), keyValue = texts.next();
    const std::string gaugeId = texts.next(), gaugeValue = texts.next(), driveId = texts.next();

    PropertyComposite root("SSDWearGaugeReport");
    root.AddChild(makeNode("MetaProperty", {{"id", "KVR Version"}, {"value", version}}));
    // The input's own key first: "id" and "marketingName" replace it when it
    // is one of them.
    Common::shared_ptr<PropertyComposite> device =
        makeNode("Device", {{key, keyValue}, {"id", deviceId}, {"marketingName", deviceName}});
    root.AddChild(device);
    addNode(addNode(device, "MetaStructure", {{"id", "SSD Wear Gauge"}}), "MetaProperty",
            {{"id", gaugeId}, {"value", gaugeValue}});
    addNode(device, "Device", {{"id", driveId}});
    Common::OutputStreamToBuffer out;
    root.GenerateSSDWearGaugeJSON(out, 0, 0);
    const std::string prefix = "var SSDWearGaugeReportJSON = ";
    const std::string file = out.getBuffer();
    // A file shorter than the prefix also compares unequal and fails here, so the substr below
    // never starts past the end.
    if (file.compare(0, prefix.size(), prefix) != 0)
        FuzzTexts::fail("SSD data file", "no assignment");
    std::string error;
    if (!Reader::documentUtf8(file, error))
        FuzzTexts::fail("SSD data file", error);
    std::vector<std::string> strings;
    // Only what follows the assignment is handed to the JSON reader; the UTF-8 check above covers
    // the whole file.
    const std::string json = file.substr(prefix.size());
    Reader::JsonReader reader(json);
    if (!reader.read(strings))
        FuzzTexts::fail("SSD data file", reader.error());
    std::vector<std::string> expected;
    for (const std::string *text :
         {&version, &deviceId, &deviceName, &gaugeId, &gaugeValue, &driveId})
        expected.push_back(Reader::ruleText(*text));
    // With the key "id", deviceId has replaced keyValue in the node, so keyValue is not written
    // and expecting it would fail a correct file. Any other key must come back together with its
    // value.
    if (key != "id" && key != "marketingName") {
        expected.push_back(Reader::ruleText(key));
        expected.push_back(Reader::ruleText(keyValue));
    }
    expectAll("SSD data file", expected, strings);
}

// No property tree here: the summary data is filled by hand and only its event log writer runs.
void writersFuzzEventLog(FuzzTexts::Texts &texts) {
    namespace PLN = OSTRAPLN_PRIVATE;
    // The scanner gets an empty text and collect() is not called, so the entries come from the
    // assignments below.
    PLN::ReportSummaryData data(TextReportTest::scannerOver(""));
    std::vector<std::string> expected;
    for (const std::string *key :
         {&PLN::APPLICATION_NAME, &PLN::APPLICATION_VERSION, &PLN::KORALAPI_VERSION,
          &PLN::PALISKO_VERSION, &PLN::TIMESTAMP}) {
        data.m_properties[*key] = texts.next();
        expected.push_back(Reader::ruleText(data.m_properties[*key]));
    }
    // The same name goes into the controller list and serves as the key of the areas, which ties
    // the event to its controller.
    const std::string name = texts.next();
    data.m_controllers.push_back(name);
    PLN::RISArea area;
    area.m_values[PLN::DEVICE_NAMES] = texts.next();
    // Braces evaluate their initializers left to right, so the five draws have a fixed order; as
    // arguments in parentheses their order would be unspecified, and one input could mean
    // different reports. The leading 0 is no text of the input and is not expected back.
    PLN::EventLogEntry event{0,           texts.next(), texts.next(), texts.next(), texts.next(),
                             texts.next()};
    area.m_events.push_back(event);
    data.m_risAreas[name].push_back(area);
    for (const std::string *text : std::initializer_list<const std::string *>{
             &name, &area.m_values[PLN::DEVICE_NAMES], &event.m_timestamp, &event.m_class,
             &event.m_subclass, &event.m_summary, &event.m_detail})
        expected.push_back(Reader::ruleText(*text));

    Common::OutputStreamToBuffer out;
    data.writeEventLogSummary(out);
    std::string error;
    if (!Reader::documentUtf8(out.getBuffer(), error))
        FuzzTexts::fail("event log", error);
    std::vector<std::string> strings;
    // Unlike the SSD data file, this document has no assignment in front: the whole buffer must
    // read as JSON.
    const std::string json = out.getBuffer();
    Reader::JsonReader reader(json);
    if (!reader.read(strings))
        FuzzTexts::fail("event log", reader.error());
    expectAll("event log", expected, strings);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // One splitter serves all three checks, each starting at the byte where the one before
    // stopped. Changing their order, or the number of draws in one, changes what saved inputs mean
    // to those after it. A failed check aborts, so the later ones do not run.
    FuzzTexts::Texts texts(data, size);
    writersFuzzDiagnosticReport(texts);
    writersFuzzDataFile(texts);
    writersFuzzEventLog(texts);
    return 0;
}
