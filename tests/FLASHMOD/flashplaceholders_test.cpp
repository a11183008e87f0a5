#include "flashplaceholders.h"

#include "FLASHMOD/flashoperationfacts.h"
#include "STORAGEMOD/operations/placeholdertestsupport.h"

#include <gtest/gtest.h>

// Each row of the firmware-flash list carries the class name, operation name,
// kind and pass flags the registration relies on, is unavailable on every
// device and never reports success when performed anyway.
TEST(FlashPlaceholders, EveryRowKeepsItsFactsAndNeverRuns) {
    using namespace Operations::PlaceholderPassFlags;
    PlaceholderTest::expectPlaceholders({VARDEX_FLASH_PLACEHOLDERS(VARDEX_PLACEHOLDER_TEST_ROW)},
                                        RegistrationTest::flashOperationFacts());
}
