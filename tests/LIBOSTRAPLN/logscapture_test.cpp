#include "libostrapln.h"

#include "testutil/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>

// With nothing selected no archive is made and the file stays empty.
TEST(LogsCapture, EmptySelectionWritesNothing) {
    TestUtil::TempDir folder;
    Common::OutputStreamToFile file(folder.file("logs.zip").c_str(), false);
    EXPECT_FALSE(OSTRAPLN::CaptureLogs(file));
    EXPECT_TRUE(file.close());
    EXPECT_EQ(0u, std::filesystem::file_size(folder.file("logs.zip")));
}
