#include "htmlreportwriter.h"
#include "propertyrendering.h"
#include "reportescaping.h"

#include <string>
#include <vector>

// The diagnostic report as an HTML fragment for the viewer page: a summary
// table, then one table per controller with its devices' tables inside.
// Every tree text is entity-escaped, or argument-escaped inside a handler's
// quoted argument; the literals stand as they are.
namespace OSTRAPLN_PRIVATE {

const char HTML_BREADCRUMB_SEPARATOR[] = "&#160;&#8594;&#160;";

bool htmlAlternateRow = true;

namespace {

typedef Common::shared_ptr<Property> htmlNodePtr;

const char HTML_LINK[] = "<a style=\"cursor:hand;cursor:pointer;\"";
const char HTML_DEVICE_LINK[] =
    "<a style=\"cursor:hand;cursor:pointer;\" title=\"Click to scroll to this device\" ";
const char HTML_SPACER_ROW[] = "<tr><td colspan=\"2\" height=\"15px;\"></td></tr>";

std::string htmlAttribute(Property &node, const char *name) {
    return htmlEntityEscape(node.GetAttribute(name));
}

// The scroll handler's call for the node's "id".
std::string htmlScrollToDevice(Property &node) {
    return "onclick=\"ScrollToKVRReportDevice('" + htmlArgumentEscape(node.GetAttribute("id")) +
           "');\">";
}

// The linked device of an error entry, in the consolidated block and in a
// device's error table.
std::string htmlMessageDeviceLink(Property &node) {
    return std::string(HTML_DEVICE_LINK) + htmlScrollToDevice(node) +
           htmlAttribute(node, "marketingName") + "</a>";
}

std::string htmlSeverityLabel(Property &node) {
    const std::string severity = node.GetAttribute("severity");
    if (severity == "Critical")
        return "<B>Critical: &nbsp</B>";
    if (severity == "Warning")
        return "<B>Warning: &nbsp</B>";
    return "<B>Informational: &nbsp</B>";
}

std::string htmlSectionTitle(Property &node) {
    std::string title = htmlAttribute(node, "id");
    const std::string variation = node.GetAttribute("variation");
    if (!variation.empty())
        title += " (" + htmlEntityEscape(variation) + ")";
    return title;
}

std::string htmlBreadcrumb(const htmlNodePtr &node) {
    std::string path;
    buildLinkPath(node, path, HTML_BREADCRUMB_SEPARATOR);
    return path;
}

std::string htmlAlternatingRowStart() {
    const char *start = htmlAlternateRow ? "<tr class=\"altRowColor\">" : "<tr>";
    htmlAlternateRow = !htmlAlternateRow;
    return start;
}

std::string htmlControllerIcon(Property &controller) {
    if (controller.GetAttribute("deviceType") != "ArrayController")
        return "images/vtxdevice20.png";
    if (controller.GetAttribute("isEmbedded") == "True")
        return "images/embedctrl20.png";
    return "images/ctrl20.png";
}

// Appends the consolidated block's rows of one controller's error node,
// starting the block with its heading at the first error node of all.
void htmlAppendConsolidatedErrors(Property &controller, Property &errors, std::string &block) {
    if (block.empty())
        block = "<tr class=\"captionRow\"><th colspan=\"2\">Consolidated Error Report</th></tr>";
    const std::string controllerName = controller.GetAttribute("marketingName");
    for (Property::ChildPosition at = errors.ChildrenBegin(); at != errors.ChildrenEnd(); ++at) {
        htmlNodePtr entry = *at;
        block += "<tr><td nowrap>";
        if (entry->GetAttribute("marketingName") != controllerName)
            block += std::string(HTML_DEVICE_LINK) + htmlScrollToDevice(controller) +
                     htmlEntityEscape(controllerName) + "</a> : ";
        block += htmlMessageDeviceLink(*entry) + "</td><td>" + htmlSeverityLabel(*entry) +
                 htmlAttribute(*entry, "message") + "</td></tr>";
    }
}

void htmlWriteDevice(Common::OutputStream &stream, const htmlNodePtr &node, unsigned int level) {
    writeReportText(stream, "<table id=\"" + htmlAttribute(*node, "id") +
                                "\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\" "
                                "width=\"100%\" class=\"dataTable\">\n");
    writeReportText(stream, "<caption>" + htmlBreadcrumb(node) +
                                htmlAttribute(*node, "marketingName") + "</caption>");

    writeReportText(stream, "<tr><td nowrap=\"1\" width=\"20%\" align=\"right\">Report "
                            "Section(s):</td><td colspan=\"2\">");
    const std::string handlerId = htmlArgumentEscape(node->GetAttribute("id"));
    bool firstSection = true;
    unsigned long attached = 0;
    for (Property::ChildPosition at = node->ChildrenBegin(); at != node->ChildrenEnd(); ++at) {
        htmlNodePtr child = *at;
        if (child->GetName() == "Device")
            ++attached;
        if (child->GetName() != "MetaStructure")
            continue;
        writeReportText(stream, std::string(firstSection ? "" : "<br/>") + HTML_LINK +
                                    " onclick=\"ScrollToKVRReportDeviceSection('" + handlerId +
                                    "','" + htmlArgumentEscape(child->GetAttribute("id")) +
                                    "');\">" + htmlSectionTitle(*child) + "</a>");
        firstSection = false;
    }
    if (firstSection)
        writeReportText(stream, std::string(HTML_LINK) + ">None<br/></a>");
    stream.writeText("</td></tr>");

    bool firstAttached = true;
    for (Property::ChildPosition at = node->ChildrenBegin(); at != node->ChildrenEnd(); ++at) {
        htmlNodePtr child = *at;
        if (child->GetName() != "Device")
            continue;
        stream.writeText("<tr>");
        if (firstAttached)
            writeReportText(stream, "<td nowrap=\"1\" align=\"right\" valign=\"top\" rowspan=\"" +
                                        std::to_string(attached) + "\">Attached Device(s):</td>");
        firstAttached = false;
        stream.writeText("<td colspan=\"2\">");
        writeDeviceLinkTree(child, stream);
        stream.writeText("</td></tr>");
    }

    for (Property::ChildPosition at = node->ChildrenBegin(); at != node->ChildrenEnd(); ++at)
        writeHTMLNode(stream, *at, level);
    stream.writeText("</table>");
}

void htmlWriteErrors(Common::OutputStream &stream, const htmlNodePtr &node) {
    bool first = true;
    for (Property::ChildPosition at = node->ChildrenBegin(); at != node->ChildrenEnd(); ++at) {
        htmlNodePtr message = *at;
        if (message->GetName() != "Message")
            continue;
        if (first)
            writeReportText(stream, "<tr class=\"captionRow\"><th colspan=\"3\">" +
                                        htmlBreadcrumb(node) +
                                        "Device Error Report</th></tr><tr><th>Device</th><th "
                                        "align=\"left\">Status</th></tr>");
        first = false;
        writeReportText(stream, "<tr><td nowrap>" + htmlMessageDeviceLink(*message) + "</td><td>" +
                                    htmlSeverityLabel(*message) +
                                    htmlAttribute(*message, "message") + "</td></tr>");
    }
}

void htmlWriteSection(Common::OutputStream &stream, const htmlNodePtr &node, unsigned int level) {
    writeReportText(stream, "<tr class=\"captionRow\" id=\"" + htmlAttribute(*node, "id") +
                                "\"><th colspan=\"3\">" + htmlBreadcrumb(node) +
                                htmlSectionTitle(*node) + "</th></tr>\r\n");
    for (Property::ChildPosition at = node->ChildrenBegin(); at != node->ChildrenEnd(); ++at)
        writeHTMLNode(stream, *at, level);
}

void htmlWriteProperty(Common::OutputStream &stream, const htmlNodePtr &node) {
    std::string row = htmlAlternatingRowStart() + "<td width=\"20%\">" +
                      htmlAttribute(*node, "id") + "</td><td width=\"80%\" colspan=\"2\">";
    if (node->GetAttribute("id") == "RIS Hex Dump")
        row += "Not displayed.  Note: The configuration metadata has been captured but it is "
               "too large to display in this application. A complete report, including the "
               "metadata, is available by clicking on the \"Save Report\" button below.";
    else
        row += htmlEntityEscape(displayValue(node));
    writeReportText(stream, row + "</td></tr>");
}

// Each row writes its own cells; only the first row gives the header.
void htmlWriteNestedTable(Common::OutputStream &stream, const htmlNodePtr &node) {
    std::string row =
        htmlAlternatingRowStart() + "<td>" + htmlAttribute(*node, "id") + "</td><td colspan=\"2\">";
    const std::string value = displayValue(node);
    if (!value.empty() && value != "empty")
        row += htmlEntityEscape(value);
    row += "<table cellspacing=\"0\" cellpadding=\"3\" class=\"nestedTable\"><tr "
           "class=\"captionRow\">";
    if (node->ChildrenBegin() != node->ChildrenEnd()) {
        htmlNodePtr first = *node->ChildrenBegin();
        for (Property::ChildPosition cell = first->ChildrenBegin(); cell != first->ChildrenEnd();
             ++cell)
            row += "<th>" + htmlAttribute(**cell, "id") + "</th>";
    }
    row += "</tr>";
    for (Property::ChildPosition at = node->ChildrenBegin(); at != node->ChildrenEnd(); ++at) {
        htmlNodePtr tableRow = *at;
        row += "<tr>";
        for (Property::ChildPosition cell = tableRow->ChildrenBegin();
             cell != tableRow->ChildrenEnd(); ++cell)
            row += "<td>" + htmlEntityEscape(displayValue(*cell)) + "</td>";
        row += "</tr>";
    }
    writeReportText(stream, row + "</table></td></tr>");
}

} // namespace

void buildLinkPath(const Common::shared_ptr<Property> &node, std::string &path,
                   const char *separator) {
    htmlNodePtr at = node;
    while (at->HasParent()) {
        if (path.empty())
            path = separator;
        else
            path = separator + std::string(HTML_LINK) +
                   " title=\"Click to scroll to this device\" " + htmlScrollToDevice(*at) + "[ " +
                   htmlAttribute(*at, "marketingName") + " ]</a>" + path;
        at = at->GetParent();
    }
    path = std::string(HTML_LINK) +
           " title=\"Scroll to the top of the report\" "
           "onclick=\"ScrollToKVRReportTop();\">[ Top ]</a>" +
           path;
}

void writeDeviceLinkTree(Common::shared_ptr<Property> node, Common::OutputStream &stream) {
    writeReportText(stream, std::string(HTML_LINK) + " " + htmlScrollToDevice(*node) +
                                htmlAttribute(*node, "marketingName") + "</a>");
    bool opened = false;
    for (Property::ChildPosition at = node->ChildrenBegin(); at != node->ChildrenEnd(); ++at) {
        htmlNodePtr child = *at;
        if (child->GetName() != "Device")
            continue;
        if (!opened)
            stream.writeText("<table style=\"margin-left:60px;border-collapse:collapse;\">");
        opened = true;
        stream.writeText("<tr><td style=\"border:none;padding:0px;\">");
        writeDeviceLinkTree(child, stream);
        stream.writeText("</td></tr>");
    }
    if (opened)
        stream.writeText("</table>");
}

void writeHTMLNode(Common::OutputStream &stream, Common::shared_ptr<Property> node,
                   unsigned int level) {
    const std::string &kind = node->GetName();
    if (kind == "Device")
        htmlWriteDevice(stream, node, level);
    else if (kind == "Errors")
        htmlWriteErrors(stream, node);
    else if (kind == "MetaStructure")
        htmlWriteSection(stream, node, level);
    else if (kind == "MetaProperty")
        htmlWriteProperty(stream, node);
    else if (kind == "MetaPropertyStructure")
        htmlWriteNestedTable(stream, node);
}

void writeHTMLDocument(Common::OutputStream &stream, PropertyComposite &root) {
    if (root.ChildrenBegin() == root.ChildrenEnd())
        return;
    stream.writeText("<table id=\"KVRReportTop\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\" "
                     "width=\"100%\" class=\"dataTable\"><caption>Diagnostic Report "
                     "Information</caption>");

    // A child with a marketing name is a top-level controller; the others
    // are the header properties.
    std::vector<htmlNodePtr> controllers;
    for (Property::ChildPosition at = root.ChildrenBegin(); at != root.ChildrenEnd(); ++at) {
        htmlNodePtr child = *at;
        if (!child->GetAttribute("marketingName").empty()) {
            controllers.push_back(child);
            continue;
        }
        writeReportText(stream, "<tr><td width=\"20%\">" + htmlAttribute(*child, "id") +
                                    "</td><td width=\"80%\">" + htmlAttribute(*child, "value") +
                                    "</td></tr>");
    }

    writeReportText(stream, std::string(HTML_SPACER_ROW) +
                                "<tr class=\"captionRow\"><th colspan=\"2\">Top-Level "
                                "Controller(s)</th></tr>");
    if (controllers.empty()) {
        stream.writeText("<tr><td colspan=\"2\">No supported controllers were detected</td></tr>");
    } else {
        std::string errorBlock;
        int icon = 0;
        for (const htmlNodePtr &controller : controllers) {
            const std::string iconId = "controllerIcon" + std::to_string(icon++);
            writeReportText(
                stream, "<tr><td colspan=\"2\">&#160;<script "
                        "language=\"javascript\">AddFilterToIcon(\"" +
                            iconId + "\", \"" + htmlControllerIcon(*controller) +
                            "\", 20, 20);</script><span id=\"" + iconId + "\"></span>&#160;&#160;" +
                            HTML_LINK + " " + htmlScrollToDevice(*controller) +
                            htmlAttribute(*controller, "marketingName") + "</a></td></tr>");
            for (Property::ChildPosition at = controller->ChildrenBegin();
                 at != controller->ChildrenEnd(); ++at)
                if ((*at)->GetName() == "Errors")
                    htmlAppendConsolidatedErrors(*controller, **at, errorBlock);
        }
        stream.writeText(HTML_SPACER_ROW);
        if (!errorBlock.empty())
            writeReportText(stream, errorBlock + HTML_SPACER_ROW);
    }
    stream.writeText("</table>");

    for (const htmlNodePtr &controller : controllers)
        writeHTMLNode(stream, controller, 0);
}

} // namespace OSTRAPLN_PRIVATE
