#ifndef VARDEX_STORAGEMOD_STORAGEPLACEHOLDERS_H
#define VARDEX_STORAGEMOD_STORAGEPLACEHOLDERS_H

#include "placeholderoperation.h"

// The operations that the storage registration names but whose work is not
// written yet: one row each, X(class, operation name, kind, pass flags)
// (placeholderoperation.h says what a row makes). The diagnostic and the
// firmware-flash module keep lists of their own (diagnosticplaceholders.h,
// flashplaceholders.h).
//
// When an operation is written, its row is deleted here and its own header
// declares the class under the same name; the registration names classes,
// never rows, so it only includes that header beside this one. Every row
// ends in a backslash and the list ends in the comment line below the last
// row, so any row can be deleted alone. The tests walk the list itself
// (tests/STORAGEMOD/operations/storageplaceholders_test.cpp), so deleting a
// row needs no test edit.
// clang-format off
#define VARDEX_STORAGE_PLACEHOLDERS(X) \
    /* end of the storage placeholder list */

// Placeholders whose class already holds some finished work besides the
// unavailable operation; each is declared in its own header as a
// PlaceholderOperation and listed here for the same checks.
#define VARDEX_STORAGE_PLACEHOLDERS_DECLARED_APART(X) \
    /* end of the list of storage placeholders declared apart */

// The routines of the controller information read (readarraycontrollerinfo.h)
// whose work is not written yet, one row each, X(routine, shape): the read
// calls them in their places through Operations::ControllerInfoLeastForms,
// where each is the least form of its shape (the shapes are defined beside
// the namespace): it publishes nothing, sends no command and leaves a result
// it is given as it is; the unsupported-logical-drive stop answers false, so
// the read never stops there. The attributes they would publish stay absent
// (a yes/no one reads as false). When a routine is written, its row is
// deleted here and the read calls the routine itself; the test walks the
// list (tests/STORAGEMOD/operations/controllerinfoleastforms_test.cpp).
//
// FEATURE_PAGES: (controller, identify, feature pages, pages available),
// called by the feature-page dispatcher; IDENTIFY and STOP: (controller,
// identify); CONTROLLER: (controller); CACHE: (controller, cache status,
// identify, subsystem parameters, feature pages, pages available);
// OFA_STATUS: (controller, result).
#define VARDEX_CONTROLLER_INFO_LEAST_FORMS(X) \
    X(publishNoBatteryWriteCacheSupport, FEATURE_PAGES) \
    X(publishConfigurationSummary, IDENTIFY) \
    X(stopsAtUnsupportedLogicalDrive, STOP) \
    /* end of the controller information read's least forms */
// clang-format on

namespace Operations {

VARDEX_STORAGE_PLACEHOLDERS(VARDEX_DECLARE_PLACEHOLDER)

} // namespace Operations

#endif
