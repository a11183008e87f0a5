#ifndef VARDEX_FLASHMOD_FLASHPLACEHOLDERS_H
#define VARDEX_FLASHMOD_FLASHPLACEHOLDERS_H

#include "placeholderoperation.h"

// The operations that the firmware-flash registration names but whose work
// is not written yet: one row each, X(class, operation name, kind, pass
// flags) (placeholderoperation.h says what a row makes).
//
// When an operation is written, its row is deleted here and its own header
// declares the class under the same name; the registration names classes,
// never rows, so it only includes that header beside this one. Every row
// ends in a backslash and the list ends in the comment line below the last
// row, so any row can be deleted alone. The tests walk the list itself
// (tests/FLASHMOD/flashplaceholders_test.cpp), so deleting a row needs no
// test edit.
// clang-format off
#define VARDEX_FLASH_PLACEHOLDERS(X) \
    /* end of the firmware-flash placeholder list */
// clang-format on

namespace Operations {

VARDEX_FLASH_PLACEHOLDERS(VARDEX_DECLARE_PLACEHOLDER)

} // namespace Operations

#endif
