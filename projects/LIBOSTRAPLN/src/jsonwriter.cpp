#include "jsonstringescape.h"
#include "propertytree.h"
#include "reportescaping.h"

#include <cstddef>

// The SSD wear-gauge data file: a JavaScript assignment of one JSON object
// holding the report's header properties and its devices, read by the
// wear-gauge page. Lines end in CR LF, each depth level indents 3 blanks,
// and every key and value is escaped as a JSON string.
namespace OSTRAPLN_PRIVATE {

void appendJsonEscapedText(const std::string &text, std::string &escaped) {
    static const char hexDigits[] = "0123456789ABCDEF";
    const char *const data = text.data();
    const std::size_t size = text.size();
    std::size_t at = 0;
    while (at < size) {
        // The bytes that stay as they are go in runs.
        std::size_t run = at;
        for (; run < size; ++run) {
            const unsigned char c = static_cast<unsigned char>(data[run]);
            if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\')
                break;
        }
        escaped.append(data + at, run - at);
        if (run == size)
            return;
        const unsigned char c = static_cast<unsigned char>(data[run]);
        if (c == '"' || c == '\\') {
            escaped += '\\';
            escaped += static_cast<char>(c);
            at = run + 1;
            continue;
        }
        const std::size_t length = c < 0x20 ? 0 : appendUtf8Sequence(text, run, escaped);
        if (length > 0) {
            at = run + length;
            continue;
        }
        // A control character, or a byte that is no UTF-8: the character of
        // its value.
        const char code[] = {'\\', 'u', '0', '0', hexDigits[c >> 4], hexDigits[c & 0xF]};
        escaped.append(code, sizeof(code));
        at = run + 1;
    }
}

std::string jsonEscapedText(const std::string &text) {
    std::string escaped;
    escaped.reserve(text.size());
    appendJsonEscapedText(text, escaped);
    return escaped;
}

namespace {

const char *const jsonWriterLineEnd = "\r\n";

void jsonWriterPut(Common::OutputStream &stream, const std::string &text) {
    const size_t length = text.size();
    stream.write(text.data(), length);
}

std::string jsonWriterIndent(unsigned int depth) { return std::string(3 * depth, ' '); }

// The node's attributes in name order, one a line at depth, separated by
// "," and a line end; nothing follows the last one.
void jsonWriterAttributes(Common::OutputStream &stream, Property &node, unsigned int depth) {
    std::string lines;
    for (PropertyAttributes::iterator at = node.m_attributes.begin(); at != node.m_attributes.end();
         ++at) {
        if (!lines.empty()) {
            lines += ',';
            lines += jsonWriterLineEnd;
        }
        lines.append(3 * static_cast<std::string::size_type>(depth), ' ');
        lines += '"';
        appendJsonEscapedText(at->first, lines);
        lines += "\" : \"";
        appendJsonEscapedText(at->second, lines);
        lines += '"';
    }
    if (!lines.empty())
        jsonWriterPut(stream, lines);
}

// The data file's key of a section that the page reads; empty for the
// sections left out of the file.
std::string jsonWriterSectionKey(const std::string &id) {
    if (id == "SSD Wear Gauge")
        return "SSDWearGauge";
    if (id == "Physical Drive Status")
        return "PhysicalDriveStatus";
    if (id == "Physical Drive Info")
        return "PhysicalDriveInfo";
    if (id == "Identify Controller")
        return "IdentifyController";
    return std::string();
}

} // namespace

void PropertyComposite::WriteJSONKey(Common::OutputStream &stream, std::string key) {
    jsonWriterPut(stream, "\"" + jsonEscapedText(key) + "\" : ");
}

void PropertyComposite::WriteJSONObject(Common::OutputStream &stream, unsigned int depth) {
    jsonWriterPut(stream, jsonWriterIndent(depth) + "{" + jsonWriterLineEnd);
    jsonWriterAttributes(stream, *this, depth + 1);
    jsonWriterPut(stream, jsonWriterLineEnd + jsonWriterIndent(depth) + "}");
}

// The array follows the preceding text on the same line; only the objects
// in it have line ends.
void PropertyComposite::WriteJSONMetaStructure(Common::OutputStream &stream, int,
                                               unsigned int depth, std::string key) {
    jsonWriterPut(stream, ",");
    WriteJSONKey(stream, key);
    jsonWriterPut(stream, "[");
    bool first = true;
    for (ChildPosition at = ChildrenBegin(); at != ChildrenEnd(); ++at) {
        Common::shared_ptr<Property> child = *at;
        if (child->GetName() != "MetaProperty")
            continue;
        if (!first)
            jsonWriterPut(stream, ", ");
        first = false;
        child->WriteJSONObject(stream, depth + 1);
    }
    jsonWriterPut(stream, "]");
}

// The device's listed sections come first, as arrays under their keys, and
// its attached devices after them in one "DeviceList". A section that
// follows a "Device" child among the children is written with the other
// sections too: inside the open list it would break the file's JSON.
void PropertyComposite::WriteJSONDevice(Common::OutputStream &stream, int layout,
                                        unsigned int depth) {
    jsonWriterPut(stream, jsonWriterIndent(depth) + "{" + jsonWriterLineEnd);
    jsonWriterAttributes(stream, *this, depth + 1);
    for (ChildPosition at = ChildrenBegin(); at != ChildrenEnd(); ++at) {
        Common::shared_ptr<Property> child = *at;
        if (child->GetName() != "MetaStructure")
            continue;
        const std::string key = jsonWriterSectionKey(child->GetAttribute("id"));
        if (!key.empty())
            child->WriteJSONMetaStructure(stream, layout, depth + 1, key);
    }
    bool listOpen = false;
    for (ChildPosition at = ChildrenBegin(); at != ChildrenEnd(); ++at) {
        Common::shared_ptr<Property> child = *at;
        if (child->GetName() != "Device")
            continue;
        if (!listOpen) {
            jsonWriterPut(stream,
                          std::string(",") + jsonWriterLineEnd + jsonWriterIndent(depth + 1));
            WriteJSONKey(stream, "DeviceList");
            jsonWriterPut(stream, jsonWriterLineEnd + jsonWriterIndent(depth + 1) + "[" +
                                      jsonWriterLineEnd);
            listOpen = true;
        } else {
            jsonWriterPut(stream, std::string(",") + jsonWriterLineEnd);
        }
        child->WriteJSONDevice(stream, layout, depth + 2);
    }
    if (listOpen)
        jsonWriterPut(stream, jsonWriterLineEnd + jsonWriterIndent(depth + 1) + "]");
    jsonWriterPut(stream, jsonWriterLineEnd + jsonWriterIndent(depth) + "}");
}

namespace {

// One list of the root's children under its key at depth: from at on, each
// child of the list's kind ("MetaProperty" objects for the header list,
// "Device" objects for the device list), separated by ", " and a line end,
// then closing and a line end; at is left at the first child not written.
void jsonWriterRootList(Common::OutputStream &stream, PropertyComposite &root,
                        const std::string &key, int layout, unsigned int depth,
                        Property::ChildPosition &at, Property::ChildPosition end,
                        const char *closing) {
    const bool devices = key == "DeviceList";
    const char *const kind = devices ? "Device" : "MetaProperty";
    jsonWriterPut(stream, jsonWriterIndent(depth));
    root.WriteJSONKey(stream, key);
    jsonWriterPut(stream, jsonWriterLineEnd + jsonWriterIndent(depth) + "[" + jsonWriterLineEnd);
    for (bool first = true; at != end && (*at)->GetName() == kind; ++at) {
        Common::shared_ptr<Property> child = *at;
        if (!first)
            jsonWriterPut(stream, std::string(", ") + jsonWriterLineEnd);
        first = false;
        if (devices)
            child->WriteJSONDevice(stream, layout, depth + 1);
        else
            child->WriteJSONObject(stream, depth + 1);
    }
    jsonWriterPut(stream,
                  jsonWriterLineEnd + jsonWriterIndent(depth) + closing + jsonWriterLineEnd);
}

} // namespace

// The header properties come first among the root's children and the
// devices after them; the walk stops at the first child that fits neither.
void PropertyComposite::GenerateSSDWearGaugeJSON(Common::OutputStream &stream, int layout,
                                                 unsigned int depth) {
    jsonWriterPut(stream,
                  jsonWriterIndent(depth) + "var SSDWearGaugeReportJSON = { " + jsonWriterLineEnd);
    jsonWriterPut(stream,
                  jsonWriterIndent(depth + 1) + "\"SSDWearGaugeReport\" : " + jsonWriterLineEnd);
    jsonWriterPut(stream, jsonWriterIndent(depth + 1) + "{" + jsonWriterLineEnd);
    ChildPosition at = ChildrenBegin();
    if (at != ChildrenEnd()) {
        jsonWriterRootList(stream, *this, "MetaPropertyList", layout, depth + 2, at, ChildrenEnd(),
                           "],");
        jsonWriterRootList(stream, *this, "DeviceList", layout, depth + 2, at, ChildrenEnd(), "]");
    }
    jsonWriterPut(stream, jsonWriterIndent(depth + 1) + "}" + jsonWriterLineEnd);
    jsonWriterPut(stream, jsonWriterIndent(depth) + "}");
}

} // namespace OSTRAPLN_PRIVATE
