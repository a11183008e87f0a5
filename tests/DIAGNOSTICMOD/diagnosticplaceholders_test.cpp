#include "diagnosticplaceholders.h"

#include "DIAGNOSTICMOD/diagnosticoperationfacts.h"
#include "STORAGEMOD/operations/placeholdertestsupport.h"

#include <gtest/gtest.h>

// Each row of the diagnostic list carries the class name, operation name,
// kind and pass flags the registration relies on, is unavailable on every
// device and never reports success when performed anyway.
TEST(DiagnosticPlaceholders, EveryRowKeepsItsFactsAndNeverRuns) {
    using namespace Operations::PlaceholderPassFlags;
    PlaceholderTest::expectPlaceholders(
        {VARDEX_DIAGNOSTIC_PLACEHOLDERS(VARDEX_PLACEHOLDER_TEST_ROW)},
        RegistrationTest::diagnosticOperationFacts());
}
