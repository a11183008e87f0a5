#ifndef VARDEX_LIBOSTRAPLN_DEVICEERRORREPORT_H
#define VARDEX_LIBOSTRAPLN_DEVICEERRORREPORT_H

#include "libostrapln.h"

#include "device.h"
#include "map.h"
#include "sharedptr.h"
#include "vector.h"

#include <string>

namespace OSTRAPLN_PRIVATE {

// The status rules' answer for one device: message text to severity text.
typedef void (*DeviceStatusRules)(Common::shared_ptr<Core::Device> device,
                                  Common::map<std::string, std::string> &messages);

// Appends one record per status message of the device and of every device
// below it, depth first: a device's own messages in byte order of their text,
// then each child's subtree in child order. The first form asks the status
// rules (analyzeDeviceStatus); the second the rules given.
void buildErrorReport(Common::shared_ptr<Core::Device> device,
                      Common::vector<OSTRAPLN::ErrorReportDevice> &records);
void buildErrorReport(Common::shared_ptr<Core::Device> device,
                      Common::vector<OSTRAPLN::ErrorReportDevice> &records,
                      DeviceStatusRules rules);

// 0 for "Critical", 1 for "Warning", 2 for "Info" (the rules give no other).
int errorSeverityNumber(const std::string &severity);

} // namespace OSTRAPLN_PRIVATE

#endif
