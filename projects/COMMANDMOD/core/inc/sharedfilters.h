#ifndef VARDEX_COMMANDMOD_SHAREDFILTERS_H
#define VARDEX_COMMANDMOD_SHAREDFILTERS_H

// Availability filters shared by many operations. Each reads attributes of the
// device's owning array controller (findOwningArrayController: an array
// controller, else a failed array controller) and changes nothing in the tree.
// An operation's own filter applies the ones it needs one after the other,
// copies each verdict's attributes into its own and stops at the first
// unavailable one. They take no lock: they run under the locks that the
// re-enumeration holds.

#include "device.h"
#include "filter.h"
#include "sharedptr.h"

// True while the controller performs online firmware activation: its
// ATTR_NAME_OFA_STATUS is present and is none of the inactive states
// (NOT_RUNNING, NOT_RUNNING_LAST_ATTEMPT_FAILED,
// NOT_RUNNING_LAST_ATTEMPT_ABORTED, NOT_ENABLED, INITIATE_DELAYING). An
// unknown state text counts as active. False for a null controller.
bool isOFAActive(const Common::shared_ptr<Core::Device> &controller);

// Makes the verdict unavailable and stores reason under
// ATTR_NAME_UNAVAILABLE_REASON, replacing an earlier reason. A null reason
// still stores the attribute, with a value that holds nothing (empty text).
// The caller adds the comment, if any, afterwards.
void publishUnavailableReason(Core::FilterReturn &verdict, const char *reason);
// The same, then the comment under ATTR_NAME_UNAVAILABLE_REASON_COMMENT.
void refuseWithComment(Core::FilterReturn &verdict, const char *reason, const char *comment);

// Unavailable while the owning array controller performs online firmware
// activation. INITIATE_PENDING blocks only when blockWhenInitiatePending is 1.
// A device without an owning array controller stays available.
class FilterOFAStatus : public Core::Filter {
public:
    explicit FilterOFAStatus(int blockWhenInitiatePending)
        : m_blockWhenInitiatePending(blockWhenInitiatePending) {}
    ~FilterOFAStatus() override {}
    Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override;

private:
    int m_blockWhenInitiatePending;
};

// Unavailable unless the owning array controller's ATTR_NAME_STATUS is
// ATTR_VALUE_STATUS_OK. An absent status, and a device without an owning array
// controller, count as not OK.
class FilterControllerStatusNoEncryptionLockoutCheck : public Core::Filter {
public:
    ~FilterControllerStatusNoEncryptionLockoutCheck() override {}
    Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override;
};

// The status test above; when it passes, unavailable while the owning array
// controller is locked by a missing encryption boot password. A controller
// whose status is not OK reports only the status reason.
class FilterControllerStatus : public Core::Filter {
public:
    ~FilterControllerStatus() override {}
    Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override;
};

#endif
