/*
 * Holds the choice of property writer to one table of format code, report kind and expected
 * writer. The first test asks propertyWriterFor for each row directly. The second takes the rows
 * that expect no writer and renders a small hand-built tree through Generate, which must leave the
 * output buffer empty. Both read the same table, so a row added there reaches the second test only
 * when it names no writer.
 */
#include "demo/reporttrees.h"
#include "libostrapln.h"
#include "propertyrendering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace PropertyTreeTest;
using OSTRAPLN_PRIVATE::PropertyWriter;
using OSTRAPLN_PRIVATE::propertyWriterFor;

namespace {

// One row pairs a format code and report kind with the writer expected. The format is a plain int
// so that rows can hold codes outside the named formats, such as -1 and 4. The codes 0x103 and
// 0x101 have low bytes 3 and 1, which lie within 0 to 3, so a choice made on the low byte alone
// would treat them as known formats.
struct WriterCase {
    int format;
    bool ssd;
    PropertyWriter writer;
};

// The diagnostic report has no JSON form; the SSD wear-gauge report has no
// HTML and no XML form; codes outside 0 to 3 have no form at all.
const std::vector<WriterCase> WRITER_CASES = {
    {OSTRAPLN::FORMAT_HTML, false, OSTRAPLN_PRIVATE::PROPERTY_WRITER_HTML_DOCUMENT},
    {OSTRAPLN::FORMAT_JSON, false, OSTRAPLN_PRIVATE::PROPERTY_WRITER_NONE},
    {OSTRAPLN::FORMAT_XML, false, OSTRAPLN_PRIVATE::PROPERTY_WRITER_XML},
    {OSTRAPLN::FORMAT_TEXT, false, OSTRAPLN_PRIVATE::PROPERTY_WRITER_TEXT_DOCUMENT},
    {OSTRAPLN::FORMAT_HTML, true, OSTRAPLN_PRIVATE::PROPERTY_WRITER_NONE},
    {OSTRAPLN::FORMAT_JSON, true, OSTRAPLN_PRIVATE::PROPERTY_WRITER_SSD_JSON},
    {OSTRAPLN::FORMAT_XML, true, OSTRAPLN_PRIVATE::PROPERTY_WRITER_NONE},
    {OSTRAPLN::FORMAT_TEXT, true, OSTRAPLN_PRIVATE::PROPERTY_WRITER_SSD_TEXT_DOCUMENT},
    {-1, false, OSTRAPLN_PRIVATE::PROPERTY_WRITER_NONE},
    {-1, true, OSTRAPLN_PRIVATE::PROPERTY_WRITER_NONE},
    {4, false, OSTRAPLN_PRIVATE::PROPERTY_WRITER_NONE},
    {4, true, OSTRAPLN_PRIVATE::PROPERTY_WRITER_NONE},
    {0x103, false, OSTRAPLN_PRIVATE::PROPERTY_WRITER_NONE},
    {0x101, true, OSTRAPLN_PRIVATE::PROPERTY_WRITER_NONE},
};

// A small diagnostic report: a header property and one controller with a
// section, a table and an error entry.
Common::shared_ptr<PropertyComposite> makeReportTree() {
    Common::shared_ptr<PropertyComposite> root(new PropertyComposite("KVRReport"));
    addNode(root, "MetaProperty", {{"id", "KVR Version"}, {"value", "5.10.44.0"}});
    Common::shared_ptr<PropertyComposite> controller = addNode(
        root, "Device",
        {{"id", "ZENTA:1"}, {"marketingName", "Zenta P400"}, {"deviceType", "ArrayController"}});
    Common::shared_ptr<PropertyComposite> section =
        addNode(controller, "MetaStructure", {{"id", "Identify Controller"}});
    addNode(section, "MetaProperty", {{"id", "Status"}, {"value", "0x00"}, {"metaValue", "OK"}});
    Common::shared_ptr<PropertyComposite> table =
        addNode(section, "MetaPropertyStructure", {{"id", "Ports"}});
    Common::shared_ptr<PropertyComposite> row = addNode(table, "MetaStructure", {});
    addNode(row, "MetaProperty", {{"id", "Port"}, {"value", "1I"}});
    Common::shared_ptr<PropertyComposite> errors = addNode(controller, "Errors", {});
    addNode(errors, "Message",
            {{"id", "ZENTA:1"}, {"severity", "Warning"}, {"message", "Cache disabled"}});
    return root;
}

} // namespace

TEST(PropertyRendering, WriterIsChosenByFormatAndReportKind) {
    for (const WriterCase &c : WRITER_CASES)
        EXPECT_EQ(c.writer, propertyWriterFor(c.format, c.ssd))
            << "format " << c.format << (c.ssd ? " ssd" : " diagnostic");
}

// A format the report kind has no writer for renders nothing at any depth.
TEST(PropertyRendering, FormatWithoutAWriterRendersNothing) {
    // The tree has content at several levels, so an empty buffer below comes from the format and
    // not from a lack of nodes to render.
    Common::shared_ptr<PropertyComposite> root = makeReportTree();
    for (const WriterCase &c : WRITER_CASES) {
        if (c.writer != OSTRAPLN_PRIVATE::PROPERTY_WRITER_NONE)
            continue;
        for (unsigned int depth : {0u, 2u}) {
            // A new buffer for each depth keeps the output of one call from being counted against
            // the next.
            Common::OutputStreamToBuffer out;
            root->Generate(out, c.format, c.ssd, depth);
            EXPECT_TRUE(out.isEmpty()) << "format " << c.format;
        }
    }
}
