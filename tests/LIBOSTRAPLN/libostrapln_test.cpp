#include "libostrapln.h"
#include "plnglobals.h"

#include "devicefactory.h"

#include "STORAGEMOD/operations/registrationtestsupport.h"
#include "testutil/freshprocess.h"
#include "testutil/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::vector<const std::string *> SELECTORS = {
    &OSTRAPLN::PLNClassAllDevices, &OSTRAPLN::PLNClassKVRReport, &OSTRAPLN::PLNClassSSDReport,
    &OSTRAPLN::PLNClassHasConsole};

} // namespace

TEST(ReportLibrary, SelectorsHoldTheirOwnNames) {
    const std::vector<std::string> names = {"PLNClassAllDevices", "PLNClassKVRReport",
                                            "PLNClassSSDReport", "PLNClassHasConsole"};
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(names[i], *SELECTORS[i]);
}

// Initialize runs once: it enables the tool's operations and keeps the first
// version text; later calls change nothing and still answer true.
TEST(ReportLibrary, InitializeEnablesTheOperationsOnce) {
    TestUtil::inFreshProcess([] {
        EXPECT_EQ("5.10.44.0 2021-01-20", OSTRAPLN_PRIVATE::toolVersionText());
        EXPECT_TRUE(RegistrationTest::namesOf(RegistrationTest::listOf("ArrayController")).empty());
        EXPECT_TRUE(OSTRAPLN::Initialize(false, false, true, "1.2.3.4 test"));
        EXPECT_EQ("1.2.3.4 test", OSTRAPLN_PRIVATE::toolVersionText());
        const std::vector<std::string> controller =
            RegistrationTest::namesOf(RegistrationTest::listOf("ArrayController"));
        ASSERT_EQ(28u, controller.size());
        EXPECT_EQ("OPERATION_READ_ARRAY_CONTROLLER_INFO", controller.front());
        EXPECT_EQ("OPERATION_READ_ARRAY_CONTROLLER_MANUFACTURING_DATA", controller.back());
        EXPECT_EQ(std::vector<std::string>({"OPERATION_READ_DEVICE_DIAGNOSTIC_INFO"}),
                  RegistrationTest::namesOf(RegistrationTest::listOf("Expander")));

        RegistrationTest::Snapshot before = RegistrationTest::snapshot();
        EXPECT_TRUE(OSTRAPLN::Initialize(true, true, false, "9.9.9.9 later"));
        EXPECT_TRUE(OSTRAPLN::Initialize(false, false, true, nullptr));
        EXPECT_TRUE(before == RegistrationTest::snapshot());
        EXPECT_EQ("1.2.3.4 test", OSTRAPLN_PRIVATE::toolVersionText());
    });
}

// The first Initialize keeps its version text as given (an empty one too,
// null for the default) under the label "KVR Version", and works on a deep
// copy of the factory's tree, not on the factory's own root.
TEST(ReportLibrary, InitializeKeepsItsVersionTextAndCopiesTheTree) {
    const std::vector<std::pair<const char *, std::string>> cases = {
        {"", ""}, {nullptr, "5.10.44.0 2021-01-20"}, {"7.0 x", "7.0 x"}};
    for (const auto &c : cases)
        TestUtil::inFreshProcess([&] {
            OSTRAPLN_PRIVATE::_PLNGlobals &globals = OSTRAPLN_PRIVATE::PLNGlobals;
            EXPECT_TRUE(globals.m_root.isNull());
            EXPECT_TRUE(OSTRAPLN::Initialize(false, false, true, c.first));
            EXPECT_EQ(c.second, OSTRAPLN_PRIVATE::toolVersionText());
            EXPECT_EQ("KVR Version", globals.m_reportHelper.m_generator.m_versionLabel);
            EXPECT_TRUE(globals.m_initialized);
            EXPECT_FALSE(globals.m_ssdReport);
            ASSERT_FALSE(globals.m_root.isNull());
            Core::DeviceFactory factory;
            const Core::DevicePtr original = factory.pRoot();
            EXPECT_NE(original.get(), globals.m_root.get());
            EXPECT_EQ(original->UniqueId(), globals.m_root->UniqueId());
        });
}
