#include "propertyrendering.h"
#include "propertytree.h"
#include "reportescaping.h"

#include "libostrapln.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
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

// ' name="' for an attribute's name, made once per name on each thread. The
// name is an entry's interned copy, which stays for the life of the process,
// so its address stands for its text.
const std::string &xmlAttributeOpening(const std::string &name) {
    struct Opening {
        const std::string *name = nullptr;
        std::string text;
    };
    thread_local Opening openings[64];
    Opening &slot = openings[(reinterpret_cast<uintptr_t>(&name) * 0x9e3779b97f4a7c15ull) >> 58];
    if (slot.name != &name) {
        assert(&internedPropertyName(name) == &name);
        slot.name = &name;
        slot.text = ' ' + name + "=\"";
    }
    return slot.text;
}

void xmlWriteAttribute(std::string &text, const std::string &name, const std::string &value) {
    text += xmlAttributeOpening(name);
    appendXmlAttributeEscape(value, text);
    text += '"';
}

// The element's start tag, closed at once ("/>") for an empty element.
void xmlWriteOpening(std::string &text, Property &node, unsigned int depth, bool empty) {
    xmlAppendIndent(text, depth);
    text += '<';
    text += node.GetName();

    // A section's variation goes into its id, in parentheses.
    const bool section = textIs(node.GetName(), "MetaStructure");
    const std::string *variation = section ? &attributeText(node, PROPERTY_VARIATION) : nullptr;
    for (PropertyAttributes::iterator attribute = node.m_attributes.begin();
         attribute != node.m_attributes.end(); ++attribute) {
        if (section && &attribute->first == &PROPERTY_VARIATION.text())
            continue;
        if (section && &attribute->first == &PROPERTY_ID.text() && !variation->empty())
            xmlWriteAttribute(text, attribute->first, attribute->second + " (" + *variation + ")");
        else
            xmlWriteAttribute(text, attribute->first, attribute->second);
    }
    text += empty ? "/>" : ">";
    text += XML_LINE_END;
}

void xmlWriteClosing(std::string &text, Property &node, unsigned int depth) {
    xmlAppendIndent(text, depth);
    text += "</";
    text += node.GetName();
    text += '>';
    text += XML_LINE_END;
}

// The children at positions first to last - 1 into the open document.
void xmlWriteChildren(ReportTextBuffer &out, Common::OutputStream &stream, Property &node,
                      std::size_t first, std::size_t last, int format, bool ssd,
                      unsigned int depth) {
    forEachChildIn(node, first, last, [&](const Common::shared_ptr<Property> &child) {
        if (!xmlChildAppends(*child, format, ssd))
            out.flush();
        child->Generate(stream, format, ssd, depth + 1);
    });
}

} // namespace

const char XML_DECLARATION[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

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
    // Asked of the list itself, so that a leaf's list stays unused.
    xmlWriteOpening(out.text(), *this, depth, m_children.empty());
    if (!m_children.empty()) {
        xmlWriteChildren(out, stream, *this, 0, m_children.size(), format, ssd, depth);
        xmlWriteClosing(out.text(), *this, depth);
    }
    out.spill();
}

void writeXMLElementOpening(Common::OutputStream &stream, const Common::shared_ptr<Property> &node,
                            unsigned int depth, bool empty) {
    ReportTextBuffer out(stream);
    xmlWriteOpening(out.text(), *node, depth, empty);
    out.flush();
}

void writeXMLChildren(Common::OutputStream &stream, const Common::shared_ptr<Property> &node,
                      std::size_t first, std::size_t last, unsigned int depth) {
    ReportTextBuffer out(stream);
    {
        XmlDocumentScope scope(stream, out);
        xmlWriteChildren(out, stream, *node, first, last, OSTRAPLN::FORMAT_XML, false, depth);
    }
    out.flush();
}

void writeXMLElementClosing(Common::OutputStream &stream, const Common::shared_ptr<Property> &node,
                            unsigned int depth) {
    ReportTextBuffer out(stream);
    xmlWriteClosing(out.text(), *node, depth);
    out.flush();
}

} // namespace OSTRAPLN_PRIVATE
