#include "propertyrendering.h"

#include "libostrapln.h"

namespace OSTRAPLN_PRIVATE {

PropertyWriter propertyWriterFor(int format, bool ssd) {
    if (!ssd) {
        switch (format) {
        case OSTRAPLN::FORMAT_HTML:
            return PROPERTY_WRITER_HTML_DOCUMENT;
        case OSTRAPLN::FORMAT_XML:
            return PROPERTY_WRITER_XML;
        case OSTRAPLN::FORMAT_TEXT:
            return PROPERTY_WRITER_TEXT_DOCUMENT;
        default:
            return PROPERTY_WRITER_NONE;
        }
    }
    switch (format) {
    case OSTRAPLN::FORMAT_JSON:
        return PROPERTY_WRITER_SSD_JSON;
    case OSTRAPLN::FORMAT_TEXT:
        return PROPERTY_WRITER_SSD_TEXT_DOCUMENT;
    default:
        return PROPERTY_WRITER_NONE;
    }
}

namespace {

const std::string RENDERING_NO_TEXT;

template <typename Name> const std::string &renderedAttribute(Property &node, const Name &name) {
    PropertyAttributes::iterator found = node.m_attributes.find(name);
    return found == node.m_attributes.end() ? RENDERING_NO_TEXT : found->second;
}

} // namespace

const std::string &attributeText(Property &node, const std::string &name) {
    return renderedAttribute(node, name);
}

const std::string &attributeText(Property &node, const PropertyName &name) {
    return renderedAttribute(node, name);
}

void appendDisplayValue(Property &node, std::string &out, ReportTextAppender append) {
    const std::string &value = attributeText(node, PROPERTY_VALUE);
    if (value.empty()) {
        out += "empty";
        return;
    }
    const std::string &metaValue = attributeText(node, PROPERTY_META_VALUE);
    if (metaValue.empty()) {
        append(value, out);
        return;
    }
    append(metaValue, out);
    out += " (";
    append(value, out);
    out += ')';
}

void appendPlainText(const std::string &text, std::string &out) { out += text; }

// Only the XML writer comes back here, for each child at depth + 1; the
// others walk the subtree themselves. The JSON data file always starts at
// depth 0 and takes the depth given here as its layout code.
void PropertyComposite::Generate(Common::OutputStream &stream, int format, bool ssd,
                                 unsigned int depth) {
    switch (propertyWriterFor(format, ssd)) {
    case PROPERTY_WRITER_HTML_DOCUMENT:
        writeHTMLDocument(stream, *this);
        break;
    case PROPERTY_WRITER_XML:
        GenerateXML(stream, OSTRAPLN::FORMAT_XML, false, depth);
        break;
    case PROPERTY_WRITER_TEXT_DOCUMENT:
        writePlainTextDocument(stream, *this, false);
        break;
    case PROPERTY_WRITER_SSD_JSON:
        GenerateSSDWearGaugeJSON(stream, static_cast<int>(depth), 0);
        break;
    case PROPERTY_WRITER_SSD_TEXT_DOCUMENT:
        writePlainTextDocument(stream, *this, true);
        break;
    case PROPERTY_WRITER_NONE:
        break;
    }
}

} // namespace OSTRAPLN_PRIVATE
