#include "plaintextwriter.h"

#include "propertyrendering.h"

#include "debuglog.h"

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
typedef void (*TextWriterNodeWriter)(Common::OutputStream &, TextWriterNode, unsigned int);

// Texts go out as stored, embedded NULs included.
void textWriterPut(Common::OutputStream &stream, const std::string &text) {
    if (!text.empty())
        stream.write(text.data(), text.size());
}

void textWriterBlanks(Common::OutputStream &stream, unsigned long count) {
    textWriterPut(stream, std::string(count, ' '));
}

void textWriterEndLine(Common::OutputStream &stream) { stream.writeText(textWriterLineEnd); }

std::vector<TextWriterNode> textWriterChildren(Property &node) {
    std::vector<TextWriterNode> children;
    for (Property::ChildPosition at = node.ChildrenBegin(); at != node.ChildrenEnd(); ++at)
        children.push_back(*at);
    return children;
}

// The node's title: its id (and variation) behind the marketing names of
// the named nodes above it, or the given tail behind the node's own and its
// ancestors' marketing names.
std::string textWriterTitle(const TextWriterNode &node, const std::string &tail) {
    std::string path = tail;
    buildTextPath(node, path, " : ");
    return path;
}

// A line end, the title, and an empty line.
void textWriterHeading(Common::OutputStream &stream, const std::string &title) {
    textWriterEndLine(stream);
    textWriterPut(stream, title);
    textWriterEndLine(stream);
    textWriterEndLine(stream);
}

// The indentation, the name and the gap to the value column (at least one
// blank); returns the column where the value starts.
unsigned long textWriterName(Common::OutputStream &stream, const std::string &name,
                             unsigned int level) {
    const unsigned long indent = static_cast<unsigned long>(level) * textWriterIndentStep;
    const unsigned long end = indent + name.size();
    const unsigned long gap = end < textWriterValueColumn ? textWriterValueColumn - end : 1;
    textWriterBlanks(stream, indent);
    textWriterPut(stream, name);
    textWriterBlanks(stream, gap);
    return end + gap;
}

// A cell: its text filled with blanks to width + 1.
void textWriterCell(Common::OutputStream &stream, const std::string &text, unsigned long width) {
    textWriterPut(stream, text);
    textWriterBlanks(stream, width + 1 - std::min<unsigned long>(text.size(), width + 1));
}

void textWriterRule(Common::OutputStream &stream, const std::vector<unsigned long> &widths) {
    for (unsigned long width : widths) {
        textWriterPut(stream, std::string(width, '-'));
        textWriterBlanks(stream, 1);
    }
    textWriterEndLine(stream);
}

void textWriterPropertyLine(Common::OutputStream &stream, const TextWriterNode &node,
                            unsigned int level) {
    const unsigned long column = textWriterName(stream, node->GetAttribute("id"), level);
    writeWrappedText(stream, displayValue(node), textWriterLineEnd, column, textWriterFoldWidth);
    textWriterEndLine(stream);
}

// A table: the rows are the node's children, the cells their children; a
// cell's column is its id, its text its display value. Columns come in the
// order they are first met and are as wide as their longest text.
void textWriterPropertyTable(Common::OutputStream &stream, const TextWriterNode &node,
                             unsigned int level) {
    const unsigned long column = textWriterName(stream, node->GetAttribute("id"), level);
    const std::string value = displayValue(node);
    if (value != "empty") {
        writeWrappedText(stream, value, textWriterLineEnd, column, textWriterFoldWidth);
        textWriterEndLine(stream);
        textWriterBlanks(stream, column);
    }
    const std::vector<TextWriterNode> rows = textWriterChildren(*node);
    if (!rows.empty()) {
        std::vector<std::string> names;
        std::map<std::string, unsigned long> position;
        std::vector<unsigned long> widths;
        std::vector<std::vector<std::pair<unsigned long, std::string>>> cells(rows.size());
        for (size_t row = 0; row < rows.size(); ++row)
            for (const TextWriterNode &cell : textWriterChildren(*rows[row])) {
                const std::string name = cell->GetAttribute("id");
                std::map<std::string, unsigned long>::iterator found = position.find(name);
                if (found == position.end()) {
                    found = position.insert(std::make_pair(name, names.size())).first;
                    names.push_back(name);
                    widths.push_back(name.size());
                }
                const std::string text = displayValue(cell);
                widths[found->second] = std::max<unsigned long>(widths[found->second], text.size());
                cells[row].push_back(std::make_pair(found->second, text));
            }
        for (size_t at = 0; at < names.size(); ++at)
            textWriterCell(stream, names[at], widths[at]);
        textWriterEndLine(stream);
        textWriterBlanks(stream, column);
        textWriterRule(stream, widths);
        for (size_t row = 0; row < rows.size(); ++row) {
            // A later cell of the same column replaces an earlier one.
            std::vector<std::string> texts(names.size());
            for (const std::pair<unsigned long, std::string> &cell : cells[row])
                texts[cell.first] = cell.second;
            textWriterBlanks(stream, column);
            for (size_t at = 0; at < names.size(); ++at)
                textWriterCell(stream, texts[at], widths[at]);
            textWriterEndLine(stream);
        }
    }
    textWriterEndLine(stream);
}

// A device's error section as a table of device, severity and message.
void textWriterErrorTable(Common::OutputStream &stream, const TextWriterNode &node) {
    const std::vector<TextWriterNode> entries = textWriterChildren(*node);
    if (entries.empty())
        return;
    textWriterHeading(stream, textWriterTitle(node, "Device Error Report"));
    const char *const names[] = {"Device", "Severity", "Error"};
    const char *const attributes[] = {"marketingName", "severity", "message"};
    std::vector<std::vector<std::string>> rows;
    std::vector<unsigned long> widths = {6, 8, 5};
    for (const TextWriterNode &entry : entries) {
        std::vector<std::string> row;
        for (size_t at = 0; at < widths.size(); ++at) {
            row.push_back(entry->GetAttribute(attributes[at]));
            widths[at] = std::max<unsigned long>(widths[at], row.back().size());
        }
        rows.push_back(row);
    }
    for (size_t at = 0; at < widths.size(); ++at)
        textWriterCell(stream, names[at], widths[at]);
    textWriterEndLine(stream);
    textWriterRule(stream, widths);
    for (const std::vector<std::string> &row : rows) {
        textWriterCell(stream, row[0], widths[0]);
        textWriterCell(stream, row[1], widths[1]);
        // The last column is not filled.
        textWriterPut(stream, row[2]);
        textWriterEndLine(stream);
    }
    textWriterEndLine(stream);
}

// A node of no kind the writer knows is left out with its subtree.
void textWriterSkip(const TextWriterNode &node) {
    Common::DebugLog::print("Plain text generator property name undefined: %s",
                            node->GetName().c_str());
}

void textWriterNode(Common::OutputStream &stream, const TextWriterNode &node, unsigned int level,
                    bool ssd) {
    const TextWriterNodeWriter self = ssd ? &generateSSDPlainText : &generatePlainText;
    const std::string &kind = node->GetName();
    if (kind == "MetaStructure") {
        const std::string id = node->GetAttribute("id");
        if (ssd && id != "SSD Wear Gauge" && id != "Physical Drive Info") {
            textWriterSkip(node);
            return;
        }
        textWriterHeading(stream, textWriterTitle(node, std::string()));
        for (const TextWriterNode &child : textWriterChildren(*node))
            self(stream, child, level + 1);
    } else if (kind == "Errors") {
        if (ssd)
            textWriterSkip(node);
        else
            textWriterErrorTable(stream, node);
    } else if (kind == "MetaProperty") {
        textWriterPropertyLine(stream, node, level);
    } else if (kind == "MetaPropertyStructure") {
        textWriterPropertyTable(stream, node, level);
    } else if (kind == "Device") {
        for (const TextWriterNode &child : textWriterChildren(*node))
            self(stream, child, level);
    } else {
        textWriterSkip(node);
    }
}

} // namespace

void generatePlainText(Common::OutputStream &stream, Common::shared_ptr<Property> node,
                       unsigned int level) {
    textWriterNode(stream, node, level, false);
}

void generateSSDPlainText(Common::OutputStream &stream, Common::shared_ptr<Property> node,
                          unsigned int level) {
    textWriterNode(stream, node, level, true);
}

void writeWrappedText(Common::OutputStream &stream, const std::string &text,
                      const std::string &lineEnd, unsigned long startColumn, unsigned long width) {
    if (startColumn + text.size() <= width) {
        textWriterPut(stream, text);
        return;
    }
    std::string::size_type at = 0;
    for (bool first = true;; first = false) {
        if (!first)
            textWriterBlanks(stream, startColumn);
        const std::string::size_type rest = text.size() - at;
        if (startColumn >= width || rest <= width - startColumn) {
            textWriterPut(stream, text.substr(at));
            return;
        }
        const std::string::size_type blank = text.rfind(' ', at + (width - startColumn) - 1);
        if (blank == std::string::npos || blank < at + 2) {
            textWriterPut(stream, text.substr(at));
            return;
        }
        textWriterPut(stream, text.substr(at, blank - at));
        textWriterPut(stream, lineEnd);
        at = blank + 1;
    }
}

// The header properties, the device summary with (in the diagnostic report)
// the consolidated error report of the controllers' error sections, then one
// part per controller. A controller is a child of the root with a marketing
// name; the root's other children are the header properties.
void writePlainTextDocument(Common::OutputStream &stream, PropertyComposite &root, bool ssd) {
    const TextWriterNodeWriter writer = ssd ? &generateSSDPlainText : &generatePlainText;
    const std::vector<TextWriterNode> children = textWriterChildren(root);
    std::vector<TextWriterNode> controllers;
    for (const TextWriterNode &child : children) {
        if (child->GetAttribute("marketingName").empty())
            writer(stream, child, 0);
        else
            controllers.push_back(child);
    }
    if (children.empty())
        return;

    textWriterEndLine(stream);
    textWriterPut(stream, "Device Summary:");
    textWriterEndLine(stream);
    std::string block;
    for (const TextWriterNode &controller : controllers) {
        const std::string name = controller->GetAttribute("marketingName");
        textWriterBlanks(stream, 3);
        textWriterPut(stream, name);
        textWriterEndLine(stream);
        if (ssd)
            continue;
        for (const TextWriterNode &section : textWriterChildren(*controller)) {
            if (section->GetName() != "Errors")
                continue;
            if (block.empty())
                block = std::string("Consolidated Error Report:") + textWriterLineEnd;
            for (const TextWriterNode &entry : textWriterChildren(*section)) {
                block += "   Controller: " + name + textWriterLineEnd;
                const std::string device = entry->GetAttribute("marketingName");
                if (device != name)
                    block += "       Device: " + device + textWriterLineEnd;
                block += "     Severity: " + entry->GetAttribute("severity") + textWriterLineEnd;
                block += "      Message: " + entry->GetAttribute("message") + textWriterLineEnd;
            }
        }
    }
    if (controllers.empty()) {
        textWriterEndLine(stream);
        textWriterPut(stream, "No supported controllers were detected.");
        textWriterEndLine(stream);
    } else if (!block.empty()) {
        textWriterEndLine(stream);
        textWriterPut(stream, block);
    }
    textWriterEndLine(stream);

    for (const TextWriterNode &controller : controllers) {
        const std::string heading = "Report for " + controller->GetAttribute("marketingName");
        textWriterPut(stream, heading);
        textWriterEndLine(stream);
        textWriterPut(stream, std::string(heading.size(), '-'));
        textWriterEndLine(stream);
        writer(stream, controller, 0);
        textWriterEndLine(stream);
    }
}

} // namespace OSTRAPLN_PRIVATE
