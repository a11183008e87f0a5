#include "plaintextwriter.h"

#include "deniednodeentries.h"
#include "propertyrendering.h"
#include "reportescaping.h"

#include "debuglog.h"
#include "stringutils.h"

#include <algorithm>
#include <map>
#include <vector>

namespace OSTRAPLN_PRIVATE {

namespace {

const char *const textWriterLineEnd = "\r\n";
const unsigned int textWriterIndentStep = 3;
const unsigned long textWriterValueColumn = 40;
const unsigned long textWriterFoldWidth = 160;

typedef Common::shared_ptr<Property> TextWriterNode;

// Every text of the tree goes into the plain text up to its first byte that
// is not printable ASCII (Common::printablePrefix): a device's text can
// neither break a line of the report nor carry a control character.
std::string textWriterText(Property &node, const PropertyName &name) {
    return Common::printablePrefix(attributeText(node, name));
}

void textWriterAppendValue(Property &node, std::string &out) {
    appendDisplayValue(node, out, Common::appendPrintablePrefix);
}

// Pieces go into the writer's buffer as they are; the tree's texts as
// textWriterText and textWriterAppendValue make them.
void textWriterBlanks(std::string &out, unsigned long count) { out.append(count, ' '); }

void textWriterEndLine(std::string &out) { out += textWriterLineEnd; }

// The node's title: its id (and variation) behind the marketing names of
// the named nodes above it, or the given tail behind the node's own and its
// ancestors' marketing names.
std::string textWriterTitle(const TextWriterNode &node, const std::string &tail) {
    std::string path = tail;
    buildTextPath(node, path, " : ");
    return path;
}

// A line end, the title, and an empty line.
void textWriterHeading(std::string &out, const std::string &title) {
    textWriterEndLine(out);
    out += title;
    textWriterEndLine(out);
    textWriterEndLine(out);
}

// The indentation, the node's id as textWriterText makes it and the gap to
// the value column (at least one blank); returns the column where the value
// starts.
unsigned long textWriterName(std::string &out, Property &node, unsigned int level) {
    const unsigned long indent = static_cast<unsigned long>(level) * textWriterIndentStep;
    textWriterBlanks(out, indent);
    const std::string::size_type start = out.size();
    Common::appendPrintablePrefix(attributeText(node, PROPERTY_ID), out);
    const unsigned long end = indent + (out.size() - start);
    const unsigned long gap = end < textWriterValueColumn ? textWriterValueColumn - end : 1;
    textWriterBlanks(out, gap);
    return end + gap;
}

// A cell: its text filled with blanks to width + 1.
void textWriterCell(std::string &out, const char *text, std::string::size_type length,
                    unsigned long width) {
    out.append(text, length);
    textWriterBlanks(out, width + 1 - std::min<unsigned long>(length, width + 1));
}

void textWriterCell(std::string &out, const std::string &text, unsigned long width) {
    textWriterCell(out, text.data(), text.size(), width);
}

void textWriterRule(std::string &out, const std::vector<unsigned long> &widths) {
    for (unsigned long width : widths) {
        out.append(width, '-');
        textWriterBlanks(out, 1);
    }
    textWriterEndLine(out);
}

void textWriterWrapped(std::string &out, const std::string &text, const std::string &lineEnd,
                       unsigned long startColumn, unsigned long width) {
    if (startColumn + text.size() <= width) {
        out += text;
        return;
    }
    std::string::size_type at = 0;
    for (bool first = true;; first = false) {
        if (!first)
            textWriterBlanks(out, startColumn);
        const std::string::size_type rest = text.size() - at;
        if (startColumn >= width || rest <= width - startColumn) {
            out.append(text, at, std::string::npos);
            return;
        }
        const std::string::size_type blank = text.rfind(' ', at + (width - startColumn) - 1);
        if (blank == std::string::npos || blank < at + 2) {
            out.append(text, at, std::string::npos);
            return;
        }
        out.append(text, at, blank - at);
        out += lineEnd;
        at = blank + 1;
    }
}

// The node's display value from the column on, folded when it does not fit:
// it is appended as it is and only taken back out to be folded.
void textWriterDisplayValue(std::string &out, Property &node, unsigned long column) {
    const std::string::size_type start = out.size();
    textWriterAppendValue(node, out);
    if (column + (out.size() - start) <= textWriterFoldWidth)
        return;
    const std::string value = out.substr(start);
    out.resize(start);
    textWriterWrapped(out, value, textWriterLineEnd, column, textWriterFoldWidth);
}

void textWriterPropertyLine(std::string &out, Property &node, unsigned int level) {
    const unsigned long column = textWriterName(out, node, level);
    textWriterDisplayValue(out, node, column);
    textWriterEndLine(out);
}

// A table: the rows are the node's children, the cells their children; a
// cell's column is its id, its text its display value. Columns come in the
// order they are first met and are as wide as their longest text.
void textWriterPropertyTable(std::string &out, const TextWriterNode &node, unsigned int level) {
    const unsigned long column = textWriterName(out, *node, level);
    std::string value;
    textWriterAppendValue(*node, value);
    if (!textIs(value, "empty")) {
        textWriterWrapped(out, value, textWriterLineEnd, column, textWriterFoldWidth);
        textWriterEndLine(out);
        textWriterBlanks(out, column);
    }
    if (node->ChildrenBegin() != node->ChildrenEnd()) {
        // The cells' texts one after the other in one text, each cell with
        // its column and place there, and where each row's cells end.
        struct Cell {
            unsigned long column;
            std::string::size_type begin;
            std::string::size_type length;
        };
        std::vector<std::string> names;
        std::map<std::string, unsigned long> position;
        std::vector<unsigned long> widths;
        std::string texts;
        std::vector<Cell> cells;
        std::vector<std::size_t> rowEnds;
        for (Property::ChildPosition row = node->ChildrenBegin(); row != node->ChildrenEnd();
             ++row) {
            for (Property::ChildPosition cell = (*row)->ChildrenBegin();
                 cell != (*row)->ChildrenEnd(); ++cell) {
                const std::string &name = attributeText(**cell, PROPERTY_ID);
                std::map<std::string, unsigned long>::iterator found = position.find(name);
                if (found == position.end()) {
                    found = position.insert(std::make_pair(name, names.size())).first;
                    names.push_back(Common::printablePrefix(name));
                    widths.push_back(names.back().size());
                }
                const Cell text = {found->second, texts.size(), 0};
                cells.push_back(text);
                textWriterAppendValue(**cell, texts);
                cells.back().length = texts.size() - text.begin;
                widths[text.column] =
                    std::max<unsigned long>(widths[text.column], cells.back().length);
            }
            rowEnds.push_back(cells.size());
        }
        for (size_t at = 0; at < names.size(); ++at)
            textWriterCell(out, names[at], widths[at]);
        textWriterEndLine(out);
        textWriterBlanks(out, column);
        textWriterRule(out, widths);
        std::vector<const Cell *> shown(names.size());
        std::size_t first = 0;
        for (std::size_t end : rowEnds) {
            // A later cell of the same column replaces an earlier one.
            std::fill(shown.begin(), shown.end(), nullptr);
            for (std::size_t cell = first; cell < end; ++cell)
                shown[cells[cell].column] = &cells[cell];
            first = end;
            textWriterBlanks(out, column);
            for (size_t at = 0; at < names.size(); ++at) {
                if (shown[at] == nullptr)
                    textWriterBlanks(out, widths[at] + 1);
                else
                    textWriterCell(out, texts.data() + shown[at]->begin, shown[at]->length,
                                   widths[at]);
            }
            textWriterEndLine(out);
        }
    }
    textWriterEndLine(out);
}

// A device's error section as a table of device, severity and message.
void textWriterErrorTable(std::string &out, const TextWriterNode &node) {
    if (node->ChildrenBegin() == node->ChildrenEnd())
        return;
    textWriterHeading(out, textWriterTitle(node, "Device Error Report"));
    const char *const names[] = {"Device", "Severity", "Error"};
    const PropertyName *const attributes[] = {&PROPERTY_MARKETING_NAME, &PROPERTY_SEVERITY,
                                              &PROPERTY_MESSAGE};
    const size_t columns = sizeof(names) / sizeof(names[0]);
    std::vector<std::string> rows;
    std::vector<unsigned long> widths = {6, 8, 5};
    for (Property::ChildPosition entry = node->ChildrenBegin(); entry != node->ChildrenEnd();
         ++entry)
        for (size_t at = 0; at < columns; ++at) {
            rows.push_back(textWriterText(**entry, *attributes[at]));
            widths[at] = std::max<unsigned long>(widths[at], rows.back().size());
        }
    for (size_t at = 0; at < columns; ++at)
        textWriterCell(out, names[at], widths[at]);
    textWriterEndLine(out);
    textWriterRule(out, widths);
    for (size_t row = 0; row < rows.size(); row += columns) {
        textWriterCell(out, rows[row], widths[0]);
        textWriterCell(out, rows[row + 1], widths[1]);
        // The last column is not filled.
        out += rows[row + 2];
        textWriterEndLine(out);
    }
    textWriterEndLine(out);
}

// A node of no kind the writer knows is left out with its subtree.
void textWriterSkip(const TextWriterNode &node) {
    Common::DebugLog::print("Plain text generator property name undefined: %s",
                            node->GetName().c_str());
}

void textWriterNode(ReportTextBuffer &buffer, const TextWriterNode &node, unsigned int level,
                    bool ssd) {
    std::string &out = buffer.text();
    const std::string &kind = node->GetName();
    if (textIs(kind, "MetaStructure")) {
        const std::string &id = attributeText(*node, PROPERTY_ID);
        if (ssd && !textIs(id, "SSD Wear Gauge") && !textIs(id, "Physical Drive Info")) {
            textWriterSkip(node);
            return;
        }
        textWriterHeading(out, textWriterTitle(node, std::string()));
        for (Property::ChildPosition at = node->ChildrenBegin(); at != node->ChildrenEnd(); ++at)
            textWriterNode(buffer, *at, level + 1, ssd);
    } else if (textIs(kind, "Errors")) {
        if (ssd)
            textWriterSkip(node);
        else
            textWriterErrorTable(out, node);
    } else if (textIs(kind, "MetaProperty")) {
        textWriterPropertyLine(out, *node, level);
    } else if (textIs(kind, "MetaPropertyStructure")) {
        textWriterPropertyTable(out, node, level);
    } else if (textIs(kind, "Device")) {
        for (Property::ChildPosition at = node->ChildrenBegin(); at != node->ChildrenEnd(); ++at)
            textWriterNode(buffer, *at, level, ssd);
    } else {
        textWriterSkip(node);
    }
    buffer.spill();
}

void textWriterOneNode(Common::OutputStream &stream, const TextWriterNode &node, unsigned int level,
                       bool ssd) {
    ReportTextBuffer buffer(stream);
    textWriterNode(buffer, node, level, ssd);
    buffer.flush();
}

} // namespace

void generatePlainText(Common::OutputStream &stream, Common::shared_ptr<Property> node,
                       unsigned int level) {
    textWriterOneNode(stream, node, level, false);
}

void generateSSDPlainText(Common::OutputStream &stream, Common::shared_ptr<Property> node,
                          unsigned int level) {
    textWriterOneNode(stream, node, level, true);
}

void writeWrappedText(Common::OutputStream &stream, const std::string &text,
                      const std::string &lineEnd, unsigned long startColumn, unsigned long width) {
    ReportTextBuffer buffer(stream);
    textWriterWrapped(buffer.text(), text, lineEnd, startColumn, width);
    buffer.flush();
}

namespace {

// The header properties, then the device summary with (in the diagnostic
// report) the consolidated error report of the controllers' error
// sections, or (in the SSD wear-gauge report) the messages of its note of
// the refused nodes, one a line. A controller is a child of the root with a
// marketing name; the root's other children are the header properties and
// the note. Answers the controllers.
std::vector<TextWriterNode> textWriterHead(ReportTextBuffer &buffer, PropertyComposite &root,
                                           bool ssd) {
    std::string &out = buffer.text();
    std::vector<TextWriterNode> controllers;
    for (Property::ChildPosition child = root.ChildrenBegin(); child != root.ChildrenEnd();
         ++child) {
        if (ssd && textIs((*child)->GetName(), "Errors"))
            continue;
        if (attributeText(**child, PROPERTY_MARKETING_NAME).empty())
            textWriterNode(buffer, *child, 0, ssd);
        else
            controllers.push_back(*child);
    }

    textWriterEndLine(out);
    out += "Device Summary:";
    textWriterEndLine(out);
    std::string block;
    for (const TextWriterNode &controller : controllers) {
        const std::string name = textWriterText(*controller, PROPERTY_MARKETING_NAME);
        textWriterBlanks(out, 3);
        out += name;
        textWriterEndLine(out);
        if (ssd)
            continue;
        for (Property::ChildPosition section = controller->ChildrenBegin();
             section != controller->ChildrenEnd(); ++section) {
            if (!textIs((*section)->GetName(), "Errors"))
                continue;
            if (block.empty())
                block = std::string("Consolidated Error Report:") + textWriterLineEnd;
            for (Property::ChildPosition at = (*section)->ChildrenBegin();
                 at != (*section)->ChildrenEnd(); ++at) {
                Property &entry = **at;
                block += "   Controller: ";
                block += name;
                block += textWriterLineEnd;
                if (attributeText(entry, PROPERTY_MARKETING_NAME) !=
                    attributeText(*controller, PROPERTY_MARKETING_NAME)) {
                    block += "       Device: ";
                    block += textWriterText(entry, PROPERTY_MARKETING_NAME);
                    block += textWriterLineEnd;
                }
                block += "     Severity: ";
                block += textWriterText(entry, PROPERTY_SEVERITY);
                block += textWriterLineEnd;
                block += "      Message: ";
                block += textWriterText(entry, PROPERTY_MESSAGE);
                block += textWriterLineEnd;
            }
        }
    }
    if (controllers.empty()) {
        textWriterEndLine(out);
        out += "No supported controllers were detected.";
        textWriterEndLine(out);
    } else if (!block.empty()) {
        textWriterEndLine(out);
        out += block;
    }
    const std::vector<std::string> refused =
        ssd ? deniedNodesNoted(root) : std::vector<std::string>();
    if (!refused.empty())
        textWriterEndLine(out);
    for (const std::string &message : refused) {
        Common::appendPrintablePrefix(message, out);
        textWriterEndLine(out);
    }
    textWriterEndLine(out);
    return controllers;
}

// "Report for" and the controller's name, underlined.
void textWriterControllerHeading(std::string &out, Property &controller) {
    const std::string name = textWriterText(controller, PROPERTY_MARKETING_NAME);
    const std::string::size_type headingLength = std::string("Report for ").size() + name.size();
    out += "Report for ";
    out += name;
    textWriterEndLine(out);
    out.append(headingLength, '-');
    textWriterEndLine(out);
}

} // namespace

// The head, then one part per controller.
void writePlainTextDocument(Common::OutputStream &stream, PropertyComposite &root, bool ssd) {
    if (root.ChildrenBegin() == root.ChildrenEnd())
        return;
    ReportTextBuffer buffer(stream);
    for (const TextWriterNode &controller : textWriterHead(buffer, root, ssd)) {
        textWriterControllerHeading(buffer.text(), *controller);
        textWriterNode(buffer, controller, 0, ssd);
        textWriterEndLine(buffer.text());
    }
    buffer.flush();
}

void writePlainTextHead(Common::OutputStream &stream, PropertyComposite &root) {
    if (root.ChildrenBegin() == root.ChildrenEnd())
        return;
    ReportTextBuffer buffer(stream);
    textWriterHead(buffer, root, false);
    buffer.flush();
}

void writePlainTextControllerHeading(Common::OutputStream &stream, Property &controller) {
    ReportTextBuffer buffer(stream);
    textWriterControllerHeading(buffer.text(), controller);
    buffer.flush();
}

void writePlainTextChildren(Common::OutputStream &stream, const Common::shared_ptr<Property> &node,
                            std::size_t first, std::size_t last) {
    ReportTextBuffer buffer(stream);
    forEachChildIn(*node, first, last, [&buffer](const TextWriterNode &child) {
        textWriterNode(buffer, child, 0, false);
    });
    buffer.flush();
}

void writePlainTextControllerClosing(Common::OutputStream &stream) {
    stream.writeText(textWriterLineEnd);
}

} // namespace OSTRAPLN_PRIVATE
