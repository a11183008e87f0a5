/*
 * Turns the status messages of the selected device and of everything below it into a flat list of
 * records. GetErrorReport first resets the device caches, then reenumerates, and only then walks
 * the tree, so that the walk reads the tree as the reenumeration left it. The walk takes a device
 * before its children.
 */
#include "deviceerrorreport.h"

#include "ostracommonservices.h"
#include "plnglobals.h"
#include "reportpresentation.h"

#include "interfacekoralmod.h"

namespace OSTRAPLN_PRIVATE {

int errorSeverityNumber(const std::string &severity) {
    if (severity == "Critical")
        return 0;
    if (severity == "Warning")
        return 1;
    // Any other text, an empty one included, ranks as 2.
    return 2;
}

void buildErrorReport(Common::shared_ptr<Core::Device> device,
                      Common::vector<OSTRAPLN::ErrorReportDevice> &records) {
    buildErrorReport(device, records, &analyzeDeviceStatus);
}

// Appends to records without clearing them; a null device adds nothing. A device with two messages
// adds two records with the same unique id, and the same rules go down to each child.
void buildErrorReport(Common::shared_ptr<Core::Device> device,
                      Common::vector<OSTRAPLN::ErrorReportDevice> &records,
                      DeviceStatusRules rules) {
    if (device.isNull())
        return;
    Common::map<std::string, std::string> messages;
    rules(device, messages);
    if (!messages.empty()) {
        const std::string uniqueId =
            device->getAttributeAsString(Interface::KORALMod::Device::ATTR_NAME_UNIQUE_ID);
        for (Common::map<std::string, std::string>::iterator it = messages.begin();
             it != messages.end(); ++it) {
            OSTRAPLN::ErrorReportDevice record;
            record.m_uniqueId = uniqueId;
            record.m_severity = errorSeverityNumber(it->second);
            record.m_message = it->first;
            records.push_back(record);
        }
    }
    for (Core::DeviceList::iterator child = device->ChildrenBegin(); child != device->ChildrenEnd();
         ++child)
        buildErrorReport(*child, records, rules);
}

} // namespace OSTRAPLN_PRIVATE

namespace OSTRAPLN {

Common::vector<ErrorReportDevice> GetErrorReport() {
    Common::vector<ErrorReportDevice> records;
    Common::shared_ptr<Core::Device> device = OSTRAPLN_PRIVATE::singleSelectedDevice();
    if (device.isNull())
        return records;
    OSTRACOMMON::resetDeviceCaches(device);
    OSTRACOMMON::ReenumeratePredicateWithCallback predicate(&OSTRAPLN_PRIVATE::indexDeviceCallback);
    device->Reenumerate(predicate);
    OSTRAPLN_PRIVATE::buildErrorReport(device, records);
    return records;
}

} // namespace OSTRAPLN
