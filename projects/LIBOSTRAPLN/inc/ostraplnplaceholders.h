#ifndef VARDEX_LIBOSTRAPLN_OSTRAPLNPLACEHOLDERS_H
#define VARDEX_LIBOSTRAPLN_OSTRAPLNPLACEHOLDERS_H

// The services the report library calls whose work is not written yet, one
// row each, X(service): the shared front-end services (ostracommonservices.h
// and the display-name builders of ostrapersonality.h, bodies in
// ostraplnplaceholders.cpp).
// Beside each row, what it answers today.
//
// A row that answers nothing answers it the one way: an action does
// nothing, a text is empty, a verdict is false, and no entry is added to
// what the caller passed in. No caller takes such an answer for a result:
// the report shows no status message. A row that keeps a least
// rule meanwhile (the predicates, the builders' type identifiers) says so.
//
// When a service is written, its row is deleted here and its placeholder
// body goes with it. Every row ends in a backslash and the list ends in the
// comment line below the last row, so any row can be deleted alone. The test
// of the rows' answers (tests/LIBOSTRAPLN/ostraplnplaceholders_test.cpp)
// walks the list: a deleted row's answer is deleted there too.
// clang-format off
#define VARDEX_OSTRAPLN_PLACEHOLDERS(X) \
    X(writeAllowedControllerDiscovery)          /* nothing: every controller is discovered */ \
    X(enableCommandCache)                       /* nothing: the command cache stays off */ \
    X(resetDeviceCaches)                        /* nothing: there is no cache to reset */ \
    X(TopLevelReenumeratePredicateWithCallback) /* over the module root, the root's children only; no association, no write; every device descended into to the callback */ \
    X(ReenumeratePredicateWithCallback)         /* every pass but the writes; every device descended into to the callback */ \
    X(TopLevelReenumeratePredicate)             /* the top-level rule without a callback */ \
    X(getControllerDisplayName)                 /* the device's type identifier; empty for no device */ \
    X(getArrayDisplayName)                      /* the device's type identifier; empty for no device */ \
    X(getLogicalDriveDisplayName)               /* the device's type identifier; empty for no device */ \
    X(getPhysicalDriveDisplayName)              /* the device's type identifier; empty for no device */ \
    X(getSEPDisplayName)                        /* the device's type identifier; empty for no device */ \
    X(getStorageEnclosureDisplayName)           /* the device's type identifier; empty for no device */ \
    /* end of the placeholder list */
// clang-format on

#endif
