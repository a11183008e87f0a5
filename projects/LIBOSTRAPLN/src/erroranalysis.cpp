#include "reportgenerator.h"
#include "reportpresentation.h"

#include "interfacekoralmod.h"

// The error section of a device node: the status messages of the device and
// of everything below it, one "Message" node each.
namespace OSTRAPLN_PRIVATE {

// The device's own messages (in the order of their texts) come first, then
// those of its descendants depth first, whatever their types: devices
// without a node of their own show in their reported ancestors' sections.
void CReportGenerator::AnalyzeDeviceTree(Common::shared_ptr<Core::Device> device,
                                         Common::shared_ptr<PropertyComposite> errorSection) {
    Common::map<std::string, std::string> messages;
    analyzeDeviceStatus(device, messages);
    for (Common::map<std::string, std::string>::iterator it = messages.begin();
         it != messages.end(); ++it)
        AddErrorEntry(device, errorSection, it->first, it->second);
    for (Core::DeviceList::iterator child = device->ChildrenBegin(); child != device->ChildrenEnd();
         ++child)
        AnalyzeDeviceTree(*child, errorSection);
}

Common::shared_ptr<PropertyComposite>
CReportGenerator::AddErrorEntry(Common::shared_ptr<Core::Device> device,
                                Common::shared_ptr<PropertyComposite> errorSection,
                                const std::string &message, const std::string &severity) {
    Common::shared_ptr<PropertyComposite> entry(new PropertyComposite("Message"));
    const char *const uniqueId = Interface::KORALMod::Device::ATTR_NAME_UNIQUE_ID;
    if (device->hasAttribute(uniqueId))
        entry->m_attributes["id"] = device->getAttributeAsString(uniqueId);
    entry->m_attributes["marketingName"] = getDeviceDisplayName(device);
    entry->m_attributes["severity"] = severity;
    entry->m_attributes["message"] = message;
    errorSection->AddChild(entry);
    return entry;
}

} // namespace OSTRAPLN_PRIVATE
