#ifndef VARDEX_TESTS_STORAGEMOD_PLACEHOLDERTESTSUPPORT_H
#define VARDEX_TESTS_STORAGEMOD_PLACEHOLDERTESTSUPPORT_H

// The check of a module's placeholder list (<module>placeholders.h) against
// the facts of its registration. A test expands the list itself, so a row
// deleted from the list leaves the test as it is:
//
//   TEST(MyPlaceholders, EveryRowKeepsItsFactsAndNeverRuns) {
//       using namespace Operations::PlaceholderPassFlags;
//       PlaceholderTest::expectPlaceholders(
//           {VARDEX_MY_PLACEHOLDERS(VARDEX_PLACEHOLDER_TEST_ROW)}, myOperationFacts());
//   }

#include "STORAGEMOD/operations/registrationtestsupport.h"

#include "filter.h"
#include "interfacekoralmod.h"
#include "placeholderoperation.h"
#include "schemaremotevolume.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace PlaceholderTest {

// One row of a list as data.
struct Row {
    const char *className;
    const char *operationName;
    int kind;
    int flags;
    Common::shared_ptr<Core::DeviceOperation> (*create)();
};

template <typename Op> Common::shared_ptr<Core::DeviceOperation> create() {
    return Common::shared_ptr<Core::DeviceOperation>(
        static_cast<Core::DeviceOperation *>(new Op()));
}

// A row of a placeholder list as a Row, with a comma after it.
#define VARDEX_PLACEHOLDER_TEST_ROW(cls, operationName, kind, passFlags)                           \
    ::PlaceholderTest::Row{#cls, #operationName, ::Core::DeviceOperation::TYPE_##kind, passFlags,  \
                           &::PlaceholderTest::create<::Operations::cls>},

// Each row names a class of the facts with the same operation name, kind and
// pass flags, and its object shows them too; no operation name is listed
// twice; each is unavailable on every device and, performed anyway, never
// reports success.
inline void expectPlaceholders(const std::vector<Row> &rows,
                               const std::vector<RegistrationTest::OperationFact> &facts) {
    namespace KM = Interface::KORALMod;
    std::set<std::string> operationNames;
    Common::shared_ptr<Core::Device> device(new Schema::RemoteVolume());
    for (const Row &row : rows) {
        SCOPED_TRACE(row.className);
        const RegistrationTest::OperationFact *fact =
            RegistrationTest::factOfClass(facts, row.className);
        ASSERT_NE(nullptr, fact);
        EXPECT_STREQ(fact->operationName, row.operationName);
        EXPECT_EQ(fact->kind, row.kind);
        EXPECT_EQ(fact->flags, row.flags);
        EXPECT_TRUE(operationNames.insert(row.operationName).second);

        Common::shared_ptr<Core::DeviceOperation> operation = row.create();
        EXPECT_EQ(fact->operationName, operation->name());
        EXPECT_EQ(fact->kind, operation->type());
        EXPECT_EQ(fact->flags, operation->flags());
        EXPECT_NE(nullptr, dynamic_cast<Operations::PlaceholderOperation *>(operation.get()));

        Core::FilterReturn verdict = operation->pFilterImpl()->apply(device);
        EXPECT_FALSE(verdict.available);
        EXPECT_EQ(KM::UnavailableOperationReason::ATTR_VALUE_UNAVAILABLE_REASON_NOT_IMPLEMENTED,
                  verdict.getAttributeAsString(
                      KM::UnavailableOperationReason::ATTR_NAME_UNAVAILABLE_REASON));
        Core::OperationReturn result = operation->visit(*device);
        EXPECT_FALSE(result.isSuccess());
        EXPECT_EQ(KM::OperationReturn::ATTR_VALUE_STATUS_NOT_SUPPORTED,
                  result.getAttributeAsString(KM::OperationReturn::ATTR_NAME_STATUS));
    }
}

} // namespace PlaceholderTest

#endif
