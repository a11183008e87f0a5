/*
 * Writes three files to a temporary folder and runs the front end's -val on each, comparing exit
 * code and console text with a table. One archive comes from the report writer, one is a bare ZIP
 * and one is no archive at all. Each file is validated twice, first without and then with -v.
 */
#include "ZSDIAGCLI/frontendtestsupport.h"
#include "testutil/tempdir.h"

#include "plreporthelper.h"
#include "reportarchive.h"

#include "compressionzip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace FrontEndTest;

namespace {

struct ValidationRun {
    const char *file;
    int exitCode;
    std::string message;
};

} // namespace

// -val exits with the validator's code and, with -v, prints its message.
TEST(FrontEndValidation, ExitCodeIsTheValidatorsCode) {
    TestUtil::TempDir folder;
    {
        OSTRAPLN_PRIVATE::PLReportHelper helper;
        OSTRAPLN_PRIVATE::ReportArchiveWriter archive(helper, 1709647629);
        archive.add("KVRReport.txt", std::string("report\r\n"));
        ASSERT_TRUE(archive.finish());
        Common::OutputStreamToFile file(folder.file("good.zip").c_str(), false);
        helper.WriteZip(file);
        // Closing is checked before the validator reopens the file by path, so a failed write
        // stops the test here.
        ASSERT_TRUE(file.close());
    }
    {
        Common::Compression::_ZipInMemoryFile memory;
        zipFile writer = Common::Compression::openZipFile(memory);
        ASSERT_TRUE(Common::Compression::addFileToZip(
            writer, "KVRReport.txt", nullptr,
            Common::Compression::ByteView{const_cast<char *>("report"), 6}));
        // The ZIP's central directory is written on closing, so the bytes are copied out of memory
        // only afterwards.
        ASSERT_TRUE(Common::Compression::closeZipFile(writer));
        folder.write("unlisted.zip", std::string(memory.data(), memory.size()));
    }
    folder.write("text.zip", "not an archive");

    const std::vector<ValidationRun> runs = {
        {"good.zip", 0, "Report File is valid.\n"},
        {"unlisted.zip", 4, "Report File cannot be validated: Checksum file not found.\n"},
        {"text.zip", 2, "Report File cannot be validated: The report file is not a ZIP archive.\n"},
    };
    for (const ValidationRun &run : runs) {
        // Without -v the outcome shows in the exit code alone: even codes 2 and 4 leave just the
        // banner.
        const RunResult quiet = runWith({"-val", "-f", folder.file(run.file)});
        EXPECT_EQ(run.exitCode, quiet.exitCode) << run.file;
        EXPECT_EQ(BANNER, quiet.output) << run.file;
        const RunResult verbose = runWith({"-val", "-v", "-f", folder.file(run.file)});
        EXPECT_EQ(run.exitCode, verbose.exitCode) << run.file;
        EXPECT_EQ(BANNER + run.message, verbose.output) << run.file;
    }
}
