/*
 * Renders the property tree by recursion. htmlWriteNode chooses a renderer from the node's name;
 * the device and section renderers hand their children back to it, while the other kinds write
 * their contents themselves. The public functions that render nodes wrap the stream in a
 * ReportTextBuffer and flush it at the end; one writes the whole document, others a part of it,
 * such as a device's opening or its children, through the same helpers. Calls share two things:
 * the flag for the row shading and the per-thread marks for archive members.
 */
#include "htmlreportwriter.h"
#include "propertyrendering.h"
#include "reportescaping.h"

#include <string>
#include <vector>

// The diagnostic report as an HTML fragment for the viewer page: a summary
// table, then one table per controller with its devices' tables inside.
// Every tree text is entity-escaped, or argument-escaped inside a handler's
// quoted argument; the literals stand as they are. Each piece is appended to
// the writer's buffer in the order of the document.
namespace OSTRAPLN_PRIVATE {

const char HTML_BREADCRUMB_SEPARATOR[] = "&#160;&#8594;&#160;";
const char HTML_METADATA_NOTE[] =
    "Not displayed.  Note: The configuration metadata has been captured but it is too large to "
    "display in this application. A complete report, including the metadata, is available by "
    "clicking on the \"Save Report\" button below.";

// Runs on from table to table and from one call to the next. Nothing here sets it back at the
// start of a document, so code that wants the first row shaded has to set it before rendering.
bool htmlAlternateRow = true;

namespace {

typedef Common::shared_ptr<Property> htmlNodePtr;

const char HTML_LINK[] = "<a style=\"cursor:hand;cursor:pointer;\"";
const char HTML_DEVICE_LINK[] =
    "<a style=\"cursor:hand;cursor:pointer;\" title=\"Click to scroll to this device\" ";
const char HTML_SPACER_ROW[] = "<tr><td colspan=\"2\" height=\"15px;\"></td></tr>";
const char HTML_TOP_LINK[] = "<a style=\"cursor:hand;cursor:pointer;\" title=\"Scroll to the top "
                             "of the report\" onclick=\"ScrollToKVRReportTop();\">[ Top ]</a>";

void htmlAttribute(std::string &out, Property &node, const PropertyName &name) {
    appendHtmlEntityEscape(attributeText(node, name), out);
}

// The scroll handler's call for the node's "id".
void htmlScrollToDevice(std::string &out, Property &node) {
    out += "onclick=\"ScrollToKVRReportDevice('";
    // The id stands in a script string inside an HTML attribute, so it takes the argument escape,
    // not the entity escape used for visible text.
    appendHtmlArgumentEscape(attributeText(node, PROPERTY_ID), out);
    // Closes the start tag as well, so all other attributes of the link must be written before
    // this helper is called.
    out += "');\">";
}

// The linked device of an error entry, in the consolidated block and in a
// device's error table.
void htmlMessageDeviceLink(std::string &out, Property &node) {
    out += HTML_DEVICE_LINK;
    htmlScrollToDevice(out, node);
    htmlAttribute(out, node, PROPERTY_MARKETING_NAME);
    out += "</a>";
}

// Any severity but the two named ones counts as informational, an empty one included. The result
// contains markup and has to be appended without escaping.
const char *htmlSeverityLabel(Property &node) {
    const std::string &severity = attributeText(node, PROPERTY_SEVERITY);
    if (textIs(severity, "Critical"))
        return "<B>Critical: &nbsp</B>";
    if (textIs(severity, "Warning"))
        return "<B>Warning: &nbsp</B>";
    return "<B>Informational: &nbsp</B>";
}

// Gives "id (variation)", or the id alone when the variation is empty. The links to a section and
// its caption both use it, so they read alike.
void htmlSectionTitle(std::string &out, Property &node) {
    htmlAttribute(out, node, PROPERTY_ID);
    const std::string &variation = attributeText(node, PROPERTY_VARIATION);
    if (!variation.empty()) {
        out += " (";
        appendHtmlEntityEscape(variation, out);
        out += ')';
    }
}

// A separator and a link for every ancestor of the node below the root,
// the outermost first, then a separator for the node itself, with its link
// too when linkNode is set.
void htmlAppendLinkChain(std::string &out, const htmlNodePtr &node, const char *separator,
                         bool linkNode) {
    // The root ends the recursion and adds neither separator nor link.
    if (!node->HasParent())
        return;
    // Going up before writing puts the outermost ancestor first. For root > A > B, called for B
    // without linkNode, the result is separator, link to A, separator; the caller then adds B's
    // own title.
    htmlAppendLinkChain(out, node->GetParent(), separator, true);
    out += separator;
    if (!linkNode)
        return;
    out += HTML_LINK;
    out += " title=\"Click to scroll to this device\" ";
    htmlScrollToDevice(out, *node);
    out += "[ ";
    htmlAttribute(out, *node, PROPERTY_MARKETING_NAME);
    out += " ]</a>";
}

void htmlBreadcrumb(std::string &out, const htmlNodePtr &node) {
    out += HTML_TOP_LINK;
    htmlAppendLinkChain(out, node, HTML_BREADCRUMB_SEPARATOR, false);
}

// Set while a rendering goes into a report archive's member.
thread_local HtmlMemberMarks *htmlMemberMarks = nullptr;

// The marks are told before the row's start tag is added and before the flag flips, so at that
// moment the text still ends where the row is going to begin.
void htmlAppendAlternatingRowStart(std::string &text) {
    if (htmlMemberMarks != nullptr)
        htmlMemberMarks->alternatingRow(text);
    text += htmlAlternateRow ? "<tr class=\"altRowColor\">" : "<tr>";
    htmlAlternateRow = !htmlAlternateRow;
}

// The device type is tested first, so the embedded icon is open to array controllers only; any
// other type gets the first icon whatever its embedded attribute says.
const char *htmlControllerIcon(Property &controller) {
    if (!textIs(attributeText(controller, PROPERTY_DEVICE_TYPE), "ArrayController"))
        return "images/vtxdevice20.png";
    if (textIs(attributeText(controller, PROPERTY_IS_EMBEDDED), "True"))
        return "images/embedctrl20.png";
    return "images/ctrl20.png";
}

// An error entry's row: the linked device, after the link of its
// controller when one is given, then the severity and the message.
void htmlErrorRow(std::string &out, Property &entry, Property *controller) {
    // A null controller leaves out the prefix. The error table of a device passes null for each
    // row; the consolidated block passes the controller for devices other than the controller
    // itself.
    out += "<tr><td nowrap>";
    if (controller != nullptr) {
        out += HTML_DEVICE_LINK;
        htmlScrollToDevice(out, *controller);
        htmlAttribute(out, *controller, PROPERTY_MARKETING_NAME);
        out += "</a> : ";
    }
    htmlMessageDeviceLink(out, entry);
    out += "</td><td>";
    out += htmlSeverityLabel(entry);
    htmlAttribute(out, entry, PROPERTY_MESSAGE);
    out += "</td></tr>";
}

// Appends the consolidated block's rows of one controller's error node,
// starting the block with its heading at the first error node of all.
void htmlAppendConsolidatedErrors(Property &controller, Property &errors, std::string &block) {
    if (block.empty())
        block = "<tr class=\"captionRow\"><th colspan=\"2\">Consolidated Error Report</th></tr>";
    const std::string &controllerName = attributeText(controller, PROPERTY_MARKETING_NAME);
    for (Property::ChildPosition at = errors.ChildrenBegin(); at != errors.ChildrenEnd(); ++at) {
        Property &entry = **at;
        // Devices are told apart by marketing name. Under controller "A", an entry of "A" shows
        // just "A", while an entry of "Disk" shows "A : Disk".
        const bool otherDevice = attributeText(entry, PROPERTY_MARKETING_NAME) != controllerName;
        htmlErrorRow(block, entry, otherDevice ? &controller : nullptr);
    }
}

// Declared ahead because the device and section renderers call it while it calls them.
void htmlWriteNode(ReportTextBuffer &out, const htmlNodePtr &node, unsigned int level);

void htmlWriteDeviceLinkTree(ReportTextBuffer &out, const htmlNodePtr &node) {
    // This reference stays in use across the nested calls, which spill the buffer themselves. A
    // spill may therefore empty the string but must not replace the string object.
    std::string &text = out.text();
    text += HTML_LINK;
    text += ' ';
    htmlScrollToDevice(text, *node);
    htmlAttribute(text, *node, PROPERTY_MARKETING_NAME);
    text += "</a>";
    bool opened = false;
    for (Property::ChildPosition at = node->ChildrenBegin(); at != node->ChildrenEnd(); ++at) {
        if (!textIs((*at)->GetName(), "Device"))
            continue;
        // The nested table is opened at the first attached device only, so a device without any
        // gets a bare link and no empty table.
        if (!opened)
            text += "<table style=\"margin-left:60px;border-collapse:collapse;\">";
        opened = true;
        text += "<tr><td style=\"border:none;padding:0px;\">";
        htmlWriteDeviceLinkTree(out, *at);
        text += "</td></tr>";
    }
    if (opened)
        text += "</table>";
    out.spill();
}

// The device's table up to its attached devices: the caption with the
// breadcrumb and the row of links to its sections.
void htmlWriteDeviceOpening(std::string &text, const htmlNodePtr &node) {
    // Leaves the table open. htmlWriteDevice closes it after the children; a caller that writes
    // the device in parts has to end with writeHTMLDeviceClosing.
    text += "<table id=\"";
    htmlAttribute(text, *node, PROPERTY_ID);
    text += "\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\" width=\"100%\" "
            "class=\"dataTable\">\n<caption>";
    htmlBreadcrumb(text, node);
    htmlAttribute(text, *node, PROPERTY_MARKETING_NAME);
    text += "</caption><tr><td nowrap=\"1\" width=\"20%\" align=\"right\">Report "
            "Section(s):</td><td colspan=\"2\">";
    // Escaped once before the loop, since each section's link passes the same device id as its
    // first argument and only the second one changes.
    const std::string handlerId = htmlArgumentEscape(attributeText(*node, PROPERTY_ID));
    bool firstSection = true;
    for (Property::ChildPosition at = node->ChildrenBegin(); at != node->ChildrenEnd(); ++at) {
        Property &child = **at;
        if (!textIs(child.GetName(), "MetaStructure"))
            continue;
        if (!firstSection)
            text += "<br/>";
        text += HTML_LINK;
        text += " onclick=\"ScrollToKVRReportDeviceSection('";
        text += handlerId;
        text += "','";
        appendHtmlArgumentEscape(attributeText(child, PROPERTY_ID), text);
        text += "');\">";
        htmlSectionTitle(text, child);
        text += "</a>";
        firstSection = false;
    }
    // Still set only when no child was a section; the row then says "None" in a link without a
    // handler.
    if (firstSection) {
        text += HTML_LINK;
        text += ">None<br/></a>";
    }
    text += "</td></tr>";
}

// The rows of links to the device's attached devices and theirs; none for
// a device without any.
void htmlWriteAttachedDevices(ReportTextBuffer &out, const htmlNodePtr &node) {
    std::string &text = out.text();
    // Counted in a pass of its own because the label cell in the first row must already state how
    // many rows it spans. With three attached devices the first row gets rowspan 3 and the label,
    // and the other two rows have just their link cell.
    unsigned long attached = 0;
    for (Property::ChildPosition at = node->ChildrenBegin(); at != node->ChildrenEnd(); ++at)
        if (textIs((*at)->GetName(), "Device"))
            ++attached;
    bool firstAttached = true;
    for (Property::ChildPosition at = node->ChildrenBegin(); at != node->ChildrenEnd(); ++at) {
        if (!textIs((*at)->GetName(), "Device"))
            continue;
        text += "<tr>";
        if (firstAttached) {
            text += "<td nowrap=\"1\" align=\"right\" valign=\"top\" rowspan=\"";
            text += std::to_string(attached);
            text += "\">Attached Device(s):</td>";
        }
        firstAttached = false;
        text += "<td colspan=\"2\">";
        htmlWriteDeviceLinkTree(out, *at);
        text += "</td></tr>";
    }
}

// Opening, attached devices, children, closing: the functions that write a device in parts must be
// called in this same order to give the same text. The level is only handed down and has no effect
// on the output here.
void htmlWriteDevice(ReportTextBuffer &out, const htmlNodePtr &node, unsigned int level) {
    htmlWriteDeviceOpening(out.text(), node);
    htmlWriteAttachedDevices(out, node);
    for (Property::ChildPosition at = node->ChildrenBegin(); at != node->ChildrenEnd(); ++at)
        htmlWriteNode(out, *at, level);
    out.text() += "</table>";
}

void htmlWriteErrors(ReportTextBuffer &out, const htmlNodePtr &node) {
    std::string &text = out.text();
    bool first = true;
    for (Property::ChildPosition at = node->ChildrenBegin(); at != node->ChildrenEnd(); ++at) {
        Property &message = **at;
        if (!textIs(message.GetName(), "Message"))
            continue;
        // The heading waits for the first "Message" child, so an error node without one writes
        // nothing. Its breadcrumb starts from the error node, which makes the device the last link
        // in it.
        if (first) {
            text += "<tr class=\"captionRow\"><th colspan=\"3\">";
            htmlBreadcrumb(text, node);
            text += "Device Error Report</th></tr><tr><th>Device</th><th "
                    "align=\"left\">Status</th></tr>";
        }
        first = false;
        htmlErrorRow(text, message, nullptr);
    }
}

// Writes rows only, no table of its own: they belong to the table that the enclosing device
// opened. Sections may hold further nodes of any kind, which go through htmlWriteNode again.
void htmlWriteSection(ReportTextBuffer &out, const htmlNodePtr &node, unsigned int level) {
    std::string &text = out.text();
    text += "<tr class=\"captionRow\" id=\"";
    htmlAttribute(text, *node, PROPERTY_ID);
    text += "\"><th colspan=\"3\">";
    htmlBreadcrumb(text, node);
    htmlSectionTitle(text, *node);
    text += "</th></tr>\r\n";
    for (Property::ChildPosition at = node->ChildrenBegin(); at != node->ChildrenEnd(); ++at)
        htmlWriteNode(out, *at, level);
}

void htmlWriteProperty(std::string &text, Property &node) {
    htmlAppendAlternatingRowStart(text);
    text += "<td width=\"20%\">";
    htmlAttribute(text, node, PROPERTY_ID);
    text += "</td><td width=\"80%\" colspan=\"2\">";
    // This one property is recognised by its id, and its value is not displayed. With marks set,
    // handling the note is left to them instead of appending it here, and they receive the text as
    // it stands inside the open cell.
    if (textIs(attributeText(node, PROPERTY_ID), "RIS Hex Dump")) {
        if (htmlMemberMarks != nullptr)
            htmlMemberMarks->metadataNote(text, HTML_METADATA_NOTE);
        else
            text += HTML_METADATA_NOTE;
    } else
        appendDisplayValue(node, text, appendHtmlEntityEscape);
    text += "</td></tr>";
}

// Each row writes its own cells; only the first row gives the header.
void htmlWriteNestedTable(std::string &text, const htmlNodePtr &node) {
    htmlAppendAlternatingRowStart(text);
    text += "<td>";
    htmlAttribute(text, *node, PROPERTY_ID);
    text += "</td><td colspan=\"2\">";
    const std::string value = displayValue(node);
    // The node's own value precedes the table, unless it is empty or the word "empty".
    if (!value.empty() && !textIs(value, "empty"))
        appendHtmlEntityEscape(value, text);
    text += "<table cellspacing=\"0\" cellpadding=\"3\" class=\"nestedTable\"><tr "
            "class=\"captionRow\">";
    // Guards the dereference below: a table without rows gets an empty header row and no body.
    if (node->ChildrenBegin() != node->ChildrenEnd()) {
        Property &first = **node->ChildrenBegin();
        for (Property::ChildPosition cell = first.ChildrenBegin(); cell != first.ChildrenEnd();
             ++cell) {
            text += "<th>";
            htmlAttribute(text, **cell, PROPERTY_ID);
            text += "</th>";
        }
    }
    text += "</tr>";
    // The inner rows take a plain start tag, so a nested table uses up one turn of the shading
    // however many rows it has.
    for (Property::ChildPosition at = node->ChildrenBegin(); at != node->ChildrenEnd(); ++at) {
        Property &tableRow = **at;
        text += "<tr>";
        for (Property::ChildPosition cell = tableRow.ChildrenBegin();
             cell != tableRow.ChildrenEnd(); ++cell) {
            text += "<td>";
            appendDisplayValue(**cell, text, appendHtmlEntityEscape);
            text += "</td>";
        }
        text += "</tr>";
    }
    text += "</table></td></tr>";
}

// A node whose name matches none of these writes nothing, and its children are not visited. The
// order of the tests is free, as the names exclude one another.
void htmlWriteNode(ReportTextBuffer &out, const htmlNodePtr &node, unsigned int level) {
    const std::string &kind = node->GetName();
    if (textIs(kind, "Device"))
        htmlWriteDevice(out, node, level);
    else if (textIs(kind, "Errors"))
        htmlWriteErrors(out, node);
    else if (textIs(kind, "MetaStructure"))
        htmlWriteSection(out, node, level);
    else if (textIs(kind, "MetaProperty"))
        htmlWriteProperty(out.text(), *node);
    else if (textIs(kind, "MetaPropertyStructure"))
        htmlWriteNestedTable(out.text(), node);
    // Spilling after each node lets the buffer pass its text on during the walk, so that it need
    // not hold a whole report.
    out.spill();
}

} // namespace

// Puts the top link and the links of the ancestors in front of path. A path that already has text
// also gets a link for the node itself: for root > A > B with node B, separator "/" and path "x",
// the result is top link, "/", A, "/", B, "x". With an empty path it ends after the second "/".
void buildLinkPath(const Common::shared_ptr<Property> &node, std::string &path,
                   const char *separator) {
    // An empty separator leaves an empty path empty all the way up.
    if (path.empty() && *separator == '\0') {
        path = HTML_TOP_LINK;
        return;
    }
    // Built in a separate string because path is still needed, both for the test and as the tail;
    // the swap then hands over the result without another copy.
    std::string built = HTML_TOP_LINK;
    htmlAppendLinkChain(built, node, separator, !path.empty());
    built += path;
    path.swap(built);
}

void writeDeviceLinkTree(Common::shared_ptr<Property> node, Common::OutputStream &stream) {
    ReportTextBuffer out(stream);
    htmlWriteDeviceLinkTree(out, node);
    out.flush();
}

void writeHTMLNode(Common::OutputStream &stream, Common::shared_ptr<Property> node,
                   unsigned int level) {
    ReportTextBuffer out(stream);
    htmlWriteNode(out, node, level);
    out.flush();
}

namespace {

// The table in front of the controllers: the header properties, a link to
// every top-level controller and the consolidated error report. A child of
// the root with a marketing name is a top-level controller; the others are
// the header properties. Answers the controllers.
std::vector<htmlNodePtr> htmlWriteTopTable(ReportTextBuffer &out, PropertyComposite &root) {
    std::string &text = out.text();
    text += "<table id=\"KVRReportTop\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\" "
            "width=\"100%\" class=\"dataTable\"><caption>Diagnostic Report "
            "Information</caption>";

    std::vector<htmlNodePtr> controllers;
    for (Property::ChildPosition at = root.ChildrenBegin(); at != root.ChildrenEnd(); ++at) {
        Property &child = **at;
        // Controllers are set aside instead of being written at once, because the header
        // properties come first in the table even when the tree mixes the two.
        if (!attributeText(child, PROPERTY_MARKETING_NAME).empty()) {
            controllers.push_back(*at);
            continue;
        }
        text += "<tr><td width=\"20%\">";
        htmlAttribute(text, child, PROPERTY_ID);
        text += "</td><td width=\"80%\">";
        htmlAttribute(text, child, PROPERTY_VALUE);
        text += "</td></tr>";
    }

    text += HTML_SPACER_ROW;
    text += "<tr class=\"captionRow\"><th colspan=\"2\">Top-Level Controller(s)</th></tr>";
    if (controllers.empty()) {
        text += "<tr><td colspan=\"2\">No supported controllers were detected</td></tr>";
    } else {
        std::string errorBlock;
        int icon = 0;
        for (const htmlNodePtr &controller : controllers) {
            // The script call and the span after it must carry the same id; the running number
            // keeps the ids of several controllers apart, from "controllerIcon0" on.
            const std::string iconId = "controllerIcon" + std::to_string(icon++);
            text +=
                "<tr><td colspan=\"2\">&#160;<script language=\"javascript\">AddFilterToIcon(\"";
            text += iconId;
            text += "\", \"";
            text += htmlControllerIcon(*controller);
            text += "\", 20, 20);</script><span id=\"";
            text += iconId;
            text += "\"></span>&#160;&#160;";
            text += HTML_LINK;
            text += ' ';
            htmlScrollToDevice(text, *controller);
            htmlAttribute(text, *controller, PROPERTY_MARKETING_NAME);
            text += "</a></td></tr>";
            // Looks only at the error nodes directly below the controller; those of devices
            // further down are not gathered here. The rows collect in errorBlock because they
            // follow after the links to all controllers.
            for (Property::ChildPosition at = controller->ChildrenBegin();
                 at != controller->ChildrenEnd(); ++at)
                if (textIs((*at)->GetName(), "Errors"))
                    htmlAppendConsolidatedErrors(*controller, **at, errorBlock);
        }
        text += HTML_SPACER_ROW;
        // Without any error node the block is left out together with its spacer row.
        if (!errorBlock.empty()) {
            text += errorBlock;
            text += HTML_SPACER_ROW;
        }
    }
    text += "</table>";
    return controllers;
}

} // namespace

// A root without children writes nothing at all, not even the top table. With children but no
// controller, the table says that none were detected and nothing follows it.
void writeHTMLDocument(Common::OutputStream &stream, PropertyComposite &root) {
    if (root.ChildrenBegin() == root.ChildrenEnd())
        return;
    ReportTextBuffer out(stream);
    // The call stands in the loop's range, so the top table is written completely before the first
    // controller, and the returned vector lives until the loop ends.
    for (const htmlNodePtr &controller : htmlWriteTopTable(out, root))
        htmlWriteNode(out, controller, 0);
    out.flush();
}

// Writes the same opening part as writeHTMLDocument, with the same test for an empty root, and
// drops the returned controllers; their tables are left to the caller.
void writeHTMLTopTable(Common::OutputStream &stream, PropertyComposite &root) {
    if (root.ChildrenBegin() == root.ChildrenEnd())
        return;
    ReportTextBuffer out(stream);
    htmlWriteTopTable(out, root);
    out.flush();
}

// The table stays open after the flush, so the attached devices, the children and the closing have
// to follow on the same output.
void writeHTMLDeviceOpening(Common::OutputStream &stream,
                            const Common::shared_ptr<Property> &node) {
    ReportTextBuffer out(stream);
    htmlWriteDeviceOpening(out.text(), node);
    out.flush();
}

void writeHTMLAttachedDevices(Common::OutputStream &stream,
                              const Common::shared_ptr<Property> &node) {
    ReportTextBuffer out(stream);
    htmlWriteAttachedDevices(out, node);
    out.flush();
}

// Renders the chosen children of a device or section without its own opening or closing. The marks
// are optional: with null the rows are written as in a plain document.
void writeHTMLChildren(Common::OutputStream &stream, const Common::shared_ptr<Property> &node,
                       std::size_t first, std::size_t last, HtmlMemberMarks *marks) {
    ReportTextBuffer out(stream);
    // The previous marks are kept and put back afterwards, so that later renderings on this thread
    // do not report to marks meant for this call alone, and a call made inside another one does
    // not end the outer one's marking.
    HtmlMemberMarks *const before = htmlMemberMarks;
    htmlMemberMarks = marks;
    forEachChildIn(*node, first, last,
                   [&out](const htmlNodePtr &child) { htmlWriteNode(out, child, 0); });
    htmlMemberMarks = before;
    out.flush();
}

// Ends the table begun by writeHTMLDeviceOpening; it writes straight to the stream, so earlier
// parts must have been flushed, as each of them does before returning.
void writeHTMLDeviceClosing(Common::OutputStream &stream) { stream.writeText("</table>"); }

} // namespace OSTRAPLN_PRIVATE
