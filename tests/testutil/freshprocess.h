#ifndef VARDEX_TESTS_FRESHPROCESS_H
#define VARDEX_TESTS_FRESHPROCESS_H

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace TestUtil {

// Runs body with its expectations recorded instead of reported, writes each
// failed one to stderr and answers how many failed.
template <typename Body> int failuresReported(Body body) {
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
        body();
    }
    int failed = 0;
    for (int i = 0; i < results.size(); ++i) {
        const ::testing::TestPartResult &result = results.GetTestPartResult(i);
        if (!result.failed())
            continue;
        ++failed;
        std::fprintf(stderr, "%s:%d: Failure\n%s\n",
                     result.file_name() != nullptr ? result.file_name() : "unknown file",
                     result.line_number(), result.message());
    }
    return failed;
}

// Runs body in a new process started from this test executable for the
// current test alone. Body sees the process-wide state a process starts with
// (tables that only grow, instance counters, the factory's root), whichever
// tests ran before it in this executable, and what it changes there stays out
// of this process. The test fails when an expectation in body fails or the new
// process does not end normally (a sanitizer report included); the output
// shows the failed expectations or the report.
template <typename Body> void inFreshProcess(Body body) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // "threadsafe" starts the executable anew; "fast" would fork this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(failuresReported(body) == 0 ? 0 : 1), ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

} // namespace TestUtil

#endif
