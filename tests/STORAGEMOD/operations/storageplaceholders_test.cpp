#include "storageplaceholders.h"

#include "STORAGEMOD/operations/placeholdertestsupport.h"

#include "readarraycontrollerinfo.h"

#include <gtest/gtest.h>

// Each row of the storage list, and each placeholder declared apart, carries
// the class name, operation name, kind and pass flags the registration relies
// on, is unavailable on every device and never reports success when
// performed anyway.
TEST(StoragePlaceholders, EveryRowKeepsItsFactsAndNeverRuns) {
    using namespace Operations::PlaceholderPassFlags;
    PlaceholderTest::expectPlaceholders(
        {VARDEX_STORAGE_PLACEHOLDERS(VARDEX_PLACEHOLDER_TEST_ROW)
             VARDEX_STORAGE_PLACEHOLDERS_DECLARED_APART(VARDEX_PLACEHOLDER_TEST_ROW)},
        RegistrationTest::storageOperationFacts());
}
