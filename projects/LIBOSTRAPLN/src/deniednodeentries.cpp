#include "deniednodeentries.h"

#include "propertyattributes.h"
#include "propertyrendering.h"
#include "reportgenerator.h"
#include "reportpresentation.h"

#include "devicenode.h"
#include "interfacediagnosticmod.h"
#include "interfacekoralmod.h"
#include "stringutils.h"

#include <cstdio>

namespace OSTRAPLN_PRIVATE {

const char *const DENIED_NODES_HOLDER_NAME = "Operating System";
const char *const DENIED_NODE_MESSAGE_START = "The system refused access to ";

namespace {

// The holder's id: its table's in the HTML, the one its entries link to.
const char *const DENIED_HOLDER_ID = "OperatingSystem";

// The PCI function of a controller or adapter, in the form sysfs names it
// (a domain beyond 16 bits, as a volume management device's, in five hex
// digits or more); empty for a device without all four location attributes.
std::string devicePciFunction(const Core::Device &device) {
    const char *const names[] = {"ATTR_NAME_PCI_DOMAIN", "ATTR_NAME_PCI_BUS",
                                 "ATTR_NAME_PCI_DEVICE", "ATTR_NAME_PCI_FUNCTION"};
    unsigned int parts[4] = {};
    for (std::size_t i = 0; i < 4; ++i) {
        if (!device.hasAttribute(names[i]))
            return std::string();
        parts[i] = Common::toInteger<unsigned int>(device.getAttributeAsString(names[i]));
    }
    char text[32];
    std::snprintf(text, sizeof(text), "%04x:%02x:%02x.%x", parts[0], parts[1] & 0xFFu,
                  parts[2] & 0xFFu, parts[3] & 0xFu);
    return text;
}

// Whether the section holds an entry of the message.
bool sectionHolds(PropertyComposite &errors, const std::string &message) {
    for (Property::ChildPosition at = errors.ChildrenBegin(); at != errors.ChildrenEnd(); ++at)
        if (attributeText(**at, PROPERTY_MESSAGE) == message)
            return true;
    return false;
}

} // namespace

std::string deniedNodeMessage(const std::string &path, const std::string &errorText) {
    return DENIED_NODE_MESSAGE_START + path + " (" + errorText +
           "); the report may lack what lies behind it.";
}

void DeniedNodeEntries::reset() { m_refusals.clear(); }

void DeniedNodeEntries::update() {
    const std::vector<Interface::SysMod::DeniedNode> record =
        Interface::SysMod::deniedNodeRecords();
    // The record only grows, in order: what is new stands behind the known.
    for (std::size_t at = m_refusals.size(); at < record.size(); ++at)
        m_refusals.push_back(Refusal{record[at].pciFunction,
                                     deniedNodeMessage(record[at].path, record[at].errorText()),
                                     false});
}

std::vector<std::string> DeniedNodeEntries::takeFor(const Core::Device &device) {
    update();
    std::vector<std::string> messages;
    const std::string function = devicePciFunction(device);
    if (function.empty())
        return messages;
    for (Refusal &refusal : m_refusals)
        if (!refusal.placed && refusal.pciFunction == function) {
            refusal.placed = true;
            messages.push_back(refusal.message);
        }
    return messages;
}

std::vector<std::string> DeniedNodeEntries::takeRest() {
    update();
    std::vector<std::string> messages;
    for (Refusal &refusal : m_refusals)
        if (!refusal.placed) {
            refusal.placed = true;
            messages.push_back(refusal.message);
        }
    return messages;
}

void addDeniedNodeEntries(CReportGenerator &generator,
                          const Common::shared_ptr<Core::Device> &device,
                          const Common::shared_ptr<PropertyComposite> &errors,
                          const std::vector<std::string> &messages) {
    for (const std::string &message : messages)
        if (!sectionHolds(*errors, message))
            generator.AddErrorEntry(device, errors, message, SEVERITY_WARNING);
}

Common::shared_ptr<PropertyComposite> deniedNodesHolder(const std::vector<std::string> &messages) {
    if (messages.empty())
        return Common::shared_ptr<PropertyComposite>();
    Common::shared_ptr<PropertyComposite> holder(
        new PropertyComposite(CKVRPresenter::getDisplayName(
            Interface::DiagnosticMod::AttributeComposite::ATTR_NAME_DIAGNOSTIC_DATA)));
    holder->m_attributes["id"] = DENIED_HOLDER_ID;
    holder->m_attributes["marketingName"] = DENIED_NODES_HOLDER_NAME;
    // The note's entries, each the holder's.
    const Common::shared_ptr<PropertyComposite> errors = deniedNodesNote(messages);
    for (Property::ChildPosition at = errors->ChildrenBegin(); at != errors->ChildrenEnd(); ++at) {
        (*at)->m_attributes["id"] = DENIED_HOLDER_ID;
        (*at)->m_attributes["marketingName"] = DENIED_NODES_HOLDER_NAME;
    }
    holder->AddChild(errors);
    return holder;
}

std::size_t deniedNodesHolderPosition(PropertyComposite &root) {
    std::size_t position = 0;
    for (Property::ChildPosition at = root.ChildrenBegin(); at != root.ChildrenEnd();
         ++at, ++position)
        if (!attributeText(**at, PROPERTY_MARKETING_NAME).empty())
            break;
    return position;
}

Common::shared_ptr<PropertyComposite> deniedNodesNote(const std::vector<std::string> &messages) {
    if (messages.empty())
        return Common::shared_ptr<PropertyComposite>();
    Common::shared_ptr<PropertyComposite> note(new PropertyComposite("Errors"));
    for (const std::string &message : messages) {
        Common::shared_ptr<PropertyComposite> entry(new PropertyComposite("Message"));
        entry->m_attributes["severity"] = SEVERITY_WARNING;
        entry->m_attributes["message"] = message;
        note->AddChild(entry);
    }
    return note;
}

std::vector<std::string> deniedNodesNoted(PropertyComposite &root) {
    std::vector<std::string> messages;
    for (Property::ChildPosition child = root.ChildrenBegin(); child != root.ChildrenEnd(); ++child)
        if (textIs((*child)->GetName(), "Errors"))
            for (Property::ChildPosition at = (*child)->ChildrenBegin();
                 at != (*child)->ChildrenEnd(); ++at)
                messages.push_back(attributeText(**at, PROPERTY_MESSAGE));
    return messages;
}

} // namespace OSTRAPLN_PRIVATE
