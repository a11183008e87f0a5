#ifndef VARDEX_DIAGNOSTICMOD_DIAGNOSTICPLACEHOLDERS_H
#define VARDEX_DIAGNOSTICMOD_DIAGNOSTICPLACEHOLDERS_H

#include "placeholderoperation.h"

// The operations that the diagnostic registration names but whose work is
// not written yet: one row each, X(class, operation name, kind, pass flags)
// (placeholderoperation.h says what a row makes).
//
// When an operation is written, its row is deleted here and its own header
// declares the class under the same name; the registration names classes,
// never rows, so it only includes that header beside this one. Every row
// ends in a backslash and the list ends in the comment line below the last
// row, so any row can be deleted alone. The tests walk the list itself
// (tests/DIAGNOSTICMOD/diagnosticplaceholders_test.cpp), so deleting a row
// needs no test edit.
// clang-format off
#define VARDEX_DIAGNOSTIC_PLACEHOLDERS(X) \
    /* end of the diagnostic placeholder list */
// clang-format on

// The visits of the device-diagnostic read (readdevicediagnosticinfo.h)
// whose reads are not written yet: one row each, X(device class, type
// identifier of the class), the class of Schema:: and its type identifier
// of Interface::StorageMod::<class>. Such a visit publishes the device's
// ATTR_NAME_DIAGNOSTIC_DATA node with its type and association and appends
// nothing. When a visit is written, its row is deleted here and the visit is
// defined in its own file; rows end as those above, and the tests walk the
// list (tests/DIAGNOSTICMOD/readdevicediagnosticinfo_test.cpp).
// clang-format off
#define VARDEX_DIAGNOSTIC_LEAST_FORM_VISITS(X) \
    /* end of the least-form visit list */
// clang-format on

// The decoders of the device-diagnostic read whose full forms are not
// written yet: one row each, X(decoder, what its least form does), the
// decoder a member of Operations::ReadDeviceDiagnosticInfo. DUMP: it sends
// its command and appends the plain member dump of the reply, or the
// command's error record, with no bit or value explained; NOTHING: it
// sends nothing and appends nothing. When a decoder is written in full its
// row is deleted here; rows end as those above, and the tests walk the list
// (tests/DIAGNOSTICMOD/diagnosticdecoders_test.cpp).
// clang-format off
#define VARDEX_DIAGNOSTIC_LEAST_FORM_DECODERS(X) \
    /* end of the least-form decoder list */
// clang-format on

namespace Operations {

VARDEX_DIAGNOSTIC_PLACEHOLDERS(VARDEX_DECLARE_PLACEHOLDER)

} // namespace Operations

#endif
