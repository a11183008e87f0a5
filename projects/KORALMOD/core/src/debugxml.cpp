#include "debugxml.h"

#include "attributesource.h"
#include "deviceassociation.h"
#include "devicecomposite.h"
#include "deviceoperation.h"
#include "interfacekoralmod.h"

namespace {

const char *const REPLACEMENT = "&#xFFFD;";

// Length of the well-formed UTF-8 sequence at text[at], 0 when there is none
// (stray continuation byte, overlong form, surrogate, beyond U+10FFFF, cut
// short, or a code point XML does not allow).
size_t utf8SequenceLength(const std::string &text, size_t at) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    size_t length;
    unsigned int codePoint;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07u;
    } else {
        return 0;
    }
    if (text.size() - at < length)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0u) != 0x80u)
            return 0;
        codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    if ((length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000) ||
        codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF) ||
        codePoint == 0xFFFE || codePoint == 0xFFFF)
        return 0;
    return length;
}

} // namespace

VisitorDebugXML::VisitorDebugXML(const Common::shared_ptr<Common::OutputStream> &stream)
    : m_stream(stream) {}

VisitorDebugXML::~VisitorDebugXML() {}

// Every value goes through here before it is written: a device text written
// as it is (a model or serial number holding a quote, "<" or "&", a control
// byte or bytes that are not UTF-8) made the whole file malformed, so that no
// XML reader could open it.
std::string VisitorDebugXML::escape(const std::string &text) {
    std::string escaped;
    escaped.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c >= 0x80) {
            size_t length = utf8SequenceLength(text, at);
            if (length == 0) {
                escaped += REPLACEMENT;
                ++at;
            } else {
                escaped.append(text, at, length);
                at += length;
            }
            continue;
        }
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&apos;";
            break;
        case '\t':
            escaped += "&#9;";
            break;
        case '\n':
            escaped += "&#10;";
            break;
        case '\r':
            escaped += "&#13;";
            break;
        default:
            if (c < 0x20)
                escaped += REPLACEMENT;
            else
                escaped += static_cast<char>(c);
            break;
        }
        ++at;
    }
    return escaped;
}

void VisitorDebugXML::write(const std::string &text) {
    if (m_stream.isNull() || text.empty())
        return;
    m_stream->write(text.data(), text.size());
}

void VisitorDebugXML::writeAttributes(const Core::AttributeSource &attributes) {
    for (Core::AttributeSource::const_iterator it = attributes.attributesBegin();
         it != attributes.attributesEnd(); ++it)
        write(" " + it->first + "=\"" + escape(it->second.text()) + "\"");
}

Core::OperationReturn VisitorDebugXML::visit(Core::Device &device) {
    const std::string type =
        device.getAttributeAsString(Interface::KORALMod::Device::ATTR_NAME_TYPE);
    write("<" + type + ">\n");

    for (Core::AttributeSource::const_iterator it = device.attributesBegin();
         it != device.attributesEnd(); ++it)
        write("<Attribute " + it->first + "=\"" + escape(it->second.text()) + "\" />\n");

    Core::DevicePtr self = device.GetSharedThis();
    // Asking for the first position evaluates pending write operations first.
    for (Core::OperationList::iterator it = device.OperationsBegin(); it != device.OperationsEnd();
         ++it) {
        if (it->isNull())
            continue;
        Common::shared_ptr<Core::Capability> capability = (*it)->pCapabilityImpl(self);
        write("<Operation Name=\"" + escape((*it)->name()) + "\">");
        if (!capability.isNull() && capability->capabilityCount() > 0)
            writeCapability(capability);
        write("</Operation>\n");
    }

    for (Core::UnavailableOperationList::iterator it = device.UnavailableOperationsBegin();
         it != device.UnavailableOperationsEnd(); ++it) {
        write("<UnavailableOperation ");
        if (!it->isNull())
            writeAttributes(**it);
        write("/>\n");
    }

    for (Core::AssociationList::iterator it = device.AssociationsBegin();
         it != device.AssociationsEnd(); ++it) {
        if (it->isNull())
            continue;
        write("<Association name=\"" + escape((*it)->name()) + "\">");
        for (Core::DeviceList::iterator member = (*it)->devicesBegin();
             member != (*it)->devicesEnd(); ++member) {
            std::string id;
            if (!member->isNull())
                id = (*member)->getAttributeAsString(
                    Interface::KORALMod::Device::ATTR_NAME_UNIQUE_ID);
            write(std::string("<device ") + Interface::KORALMod::Device::ATTR_NAME_UNIQUE_ID +
                  "=\"" + escape(id) + "\" />\n");
        }
        write("</Association>\n");
    }

    Core::DeviceList::iterator end = device.ChildrenEnd();
    for (Core::DeviceList::iterator it = device.ChildrenBegin(); it != end; ++it)
        if (!it->isNull())
            visit(**it);

    write("</" + type + ">\n");
    return Core::OperationReturn();
}

void VisitorDebugXML::writeCapability(const Common::shared_ptr<Core::Capability> &capability) {
    if (capability.isNull())
        return;
    const std::string type = capability->getType();
    write("<" + type);
    writeAttributes(*capability);
    write(">\n");
    for (Core::CapabilityList::iterator it = capability->capabilitiesBegin();
         it != capability->capabilitiesEnd(); ++it)
        writeCapability(*it);
    write("</" + type + ">\n");
}
