#ifndef VARDEX_TESTS_ZSDIAGCLI_PLACEHOLDERNAMES_H
#define VARDEX_TESTS_ZSDIAGCLI_PLACEHOLDERNAMES_H

// The operation names of every module's placeholder list, for the tests of
// the tool's start-up, which registers all three modules.
#include "diagnosticplaceholders.h"
#include "flashplaceholders.h"
#include "readarraycontrollerinfo.h"
#include "storageplaceholders.h"

#include <set>
#include <string>

namespace StartUpTest {

inline std::set<std::string> placeholderNames() {
#define VARDEX_PLACEHOLDER_NAME(cls, operationName, kind, passFlags) #operationName,
    return {VARDEX_STORAGE_PLACEHOLDERS(VARDEX_PLACEHOLDER_NAME)
                VARDEX_STORAGE_PLACEHOLDERS_DECLARED_APART(VARDEX_PLACEHOLDER_NAME)
                    VARDEX_DIAGNOSTIC_PLACEHOLDERS(VARDEX_PLACEHOLDER_NAME)
                        VARDEX_FLASH_PLACEHOLDERS(VARDEX_PLACEHOLDER_NAME)};
#undef VARDEX_PLACEHOLDER_NAME
}

} // namespace StartUpTest

#endif
