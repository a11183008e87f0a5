#ifndef VARDEX_LIBOSTRAPLN_REPORTREENUMERATEPREDICATE_H
#define VARDEX_LIBOSTRAPLN_REPORTREENUMERATEPREDICATE_H

#include "device.h"
#include "sharedptr.h"

#include <string>

namespace OSTRAPLN_PRIVATE {

// Called with a device, the caller's user data and the predicate's id list.
typedef void (*ReportPredicateCallback)(Common::shared_ptr<Core::Device> device, void *userData,
                                        const std::string &idList);

// The report's re-enumeration policy: runs no phy, mirror-group or
// parity-group discovery and no write filters, and calls the report back
// while discovery runs so that its progress can follow the devices found.
// The id list is the comma-joined selection; empty means every device. A null
// callback is not called.
class ReportTopLevelControllerPredicate : public Core::Device::ReenumeratePredicate {
public:
    ReportTopLevelControllerPredicate(ReportPredicateCallback discoverCallback,
                                      ReportPredicateCallback topLevelControllerCallback,
                                      ReportPredicateCallback deviceCallback, void *userData,
                                      const std::string &idList);
    ~ReportTopLevelControllerPredicate() override;

    // Announces a selected array controller at its storage-enclosure
    // discovery and a selected host bus adapter at each of its discoveries;
    // false for the three skipped discoveries, on any device.
    bool RunDiscoverOperation(Common::shared_ptr<Core::Device> device,
                              const std::string &operationName) override;
    // Asked by a pass (fromPass set): calls the device callback, then for an
    // array controller directly below the module root the top-level
    // controller callback. Always descends.
    bool Recurse(Common::shared_ptr<Core::Device> device, bool fromPass) override;
    bool SkipWriteOperations() override;

private:
    ReportPredicateCallback m_discoverCallback;
    ReportPredicateCallback m_topLevelControllerCallback;
    ReportPredicateCallback m_deviceCallback;
    void *m_userData;
    const std::string m_idList;
};

} // namespace OSTRAPLN_PRIVATE

#endif
