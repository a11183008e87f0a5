#ifndef VARDEX_FLASHMOD_DEFERREDUPDATEFILTER_H
#define VARDEX_FLASHMOD_DEFERREDUPDATEFILTER_H

#include "device.h"
#include "filter.h"
#include "sharedptr.h"

namespace FlashFrame {

// Whether a deferred drive update (or its stored status) may be offered on a
// physical drive, first refusal winning:
// - the drive's array controller (driveArrayController) exists, else
//   ATTR_VALUE_UNAVAILABLE_REASON_OPERATION_NOT_APPLICABLE;
// - that controller passes FilterControllerStatus, then FilterOFAStatus with
//   the pending switch given;
// - the controller's deferred-update format covers the drive's protocol
//   (absent: ..._DDFF_VERSION_NOT_AVAILABLE; SAS only, or SAS and SATA:
//   ..._DRIVE_TYPE_NOT_SUPPORTED_BY_DDFF for another protocol);
// - with checkRole: the drive has a type (..._DRIVE_TYPE_UNAVAILABLE), is
//   no HBA-mode drive on no HBA-mode controller or port, nor an unassigned
//   drive on a mixed-mode port (..._DRIVE_TYPE_HBA); then, whatever that
//   found, a firmware revision longer than 4 characters replaces the reason
//   with ..._FW_REVISION_LENGTH_NOT_SUPPORTED_BY_DDFF.
// No refusal of its own carries a comment.
Core::FilterReturn deferredUpdateAvailability(const Common::shared_ptr<Core::Device> &drive,
                                              int pendingSwitch, bool checkRole);

} // namespace FlashFrame

#endif
