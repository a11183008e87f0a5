#include "propertyrendering.h"
#include "propertytree.h"
#include "reportescaping.h"

#include <string>
#include <typeinfo>

// The diagnostic report as XML: one element per node, named by the node's
// kind, with one XML attribute per node attribute in the map's order. Lines
// end in CR LF; the declaration in front is the formatting step's.
namespace OSTRAPLN_PRIVATE {

namespace {

const char XML_LINE_END[] = "\r\n";

// The outermost GenerateXML running on this thread puts the whole document
// together in its buffer; the elements of its subtree, written through
// their Generate, append to that buffer while it is open on their stream.
struct XmlDocument {
    Common::OutputStream *stream;
    ReportTextBuffer *buffer;
};

thread_local XmlDocument xmlOpenDocument = {nullptr, nullptr};

// Opens the buffer as the thread's document for the time of the outermost
// element, and puts back the one before (of another stream) afterwards.
class XmlDocumentScope {
public:
    XmlDocumentScope(Common::OutputStream &stream, ReportTextBuffer &buffer)
        : m_previous(xmlOpenDocument) {
        xmlOpenDocument.stream = &stream;
        xmlOpenDocument.buffer = &buffer;
    }
    ~XmlDocumentScope() { xmlOpenDocument = m_previous; }

private:
    XmlDocumentScope(const XmlDocumentScope &) = delete;
    XmlDocumentScope &operator=(const XmlDocumentScope &) = delete;

    XmlDocument m_previous;
};

// Whether the child's Generate comes back to GenerateXML for the format,
// and so writes into the open buffer; anything else writes to the stream
// itself, after what the buffer holds.
bool xmlChildAppends(Property &child, int format, bool ssd) {
    return typeid(child) == typeid(PropertyComposite) &&
           propertyWriterFor(format, ssd) == PROPERTY_WRITER_XML;
}

void xmlAppendIndent(std::string &text, unsigned int depth) {
    text.append(3 * static_cast<std::string::size_type>(depth), ' ');
}

void xmlWriteAttribute(std::string &text, const std::string &name, const std::string &value) {
    text += ' ';
    text += name;
    text += "=\"";
    appendXmlAttributeEscape(value, text);
    text += '"';
}

} // namespace

void PropertyComposite::GenerateXML(Common::OutputStream &stream, int format, bool ssd,
                                    unsigned int depth) {
    if (xmlOpenDocument.stream != &stream) {
        ReportTextBuffer document(stream);
        {
            XmlDocumentScope scope(stream, document);
            GenerateXML(stream, format, ssd, depth);
        }
        document.flush();
        return;
    }
    ReportTextBuffer &out = *xmlOpenDocument.buffer;
    std::string &text = out.text();
    xmlAppendIndent(text, depth);
    text += '<';
    text += GetName();

    // A section's variation goes into its id, in parentheses.
    const bool section = textIs(GetName(), "MetaStructure");
    const std::string *variation = section ? &attributeText(*this, "variation") : nullptr;
    for (PropertyAttributes::iterator attribute = m_attributes.begin();
         attribute != m_attributes.end(); ++attribute) {
        if (section && textIs(attribute->first, "variation"))
            continue;
        if (section && textIs(attribute->first, "id") && !variation->empty())
            xmlWriteAttribute(text, attribute->first, attribute->second + " (" + *variation + ")");
        else
            xmlWriteAttribute(text, attribute->first, attribute->second);
    }

    // Asked of the list itself, so that a leaf's list stays unused.
    if (m_children.empty()) {
        text += "/>";
        text += XML_LINE_END;
        out.spill();
        return;
    }
    text += '>';
    text += XML_LINE_END;
    for (ChildPosition child = ChildrenBegin(); child != ChildrenEnd(); ++child) {
        if (!xmlChildAppends(**child, format, ssd))
            out.flush();
        (*child)->Generate(stream, format, ssd, depth + 1);
    }
    xmlAppendIndent(text, depth);
    text += "</";
    text += GetName();
    text += '>';
    text += XML_LINE_END;
    out.spill();
}

} // namespace OSTRAPLN_PRIVATE
