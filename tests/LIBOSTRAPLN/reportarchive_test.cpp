#include "controllerlogs.h"
#include "libostrapln.h"
#include "plnglobals.h"
#include "plreporthelper.h"
#include "propertytree.h"
#include "reportarchive.h"
#include "reportpages.h"

#include "LIBOSTRAPLN/reportarchivetestsupport.h"
#include "STORAGEMOD/operations/discoverytestsupport.h"
#include "simtest/simmachinetest.h"
#include "testutil/faketime.h"
#include "testutil/freshprocess.h"
#include "testutil/tempdir.h"

#include "compressionzip.h"
#include "outputstream.h"
#include "schemaarraycontroller.h"
#include "schemamodroot.h"
#include "timeseam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace ArchiveTestAC = Interface::StorageMod::ArrayController;

const std::time_t ARCHIVE_STAMP = 1709647629; // 2024-03-05 14:07:09 UTC

struct HexCase {
    uint32_t value;
    std::string text;
};

const std::vector<HexCase> HEX_CASES = {
    {0, "00000000"},          {1, "00000001"},          {0x024D0127, "024D0127"},
    {0xFFFFFFFF, "FFFFFFFF"}, {0x12AB34CD, "12AB34CD"}, {0x80000000, "80000000"},
};

struct ViewerCase {
    const char *what;
    std::string page;
    std::string html;
    std::string member;
};

const std::string MARKER = "<!.DiagHtmlOutput>";
const std::string PHRASE = "by clicking on the \"Save Report\" button below";

const std::vector<ViewerCase> VIEWER_CASES = {
    {"inserted at the marker", "<html>\n<body>" + MARKER + "</body>\n</html>\n", "<p>r</p>",
     "<html>\n<body><p>r</p></body>\n</html>\n"},
    {"second marker kept", "a" + MARKER + "b" + MARKER + "c", "X", "aXb" + MARKER + "c"},
    {"no marker: nothing inserted", "<html></html>\n", "<p>r</p>", "<html></html>\n"},
    {"marker in the rendering stays", MARKER, "[" + MARKER + "]", "[" + MARKER + "]"},
    {"every phrase replaced", "Get it " + PHRASE + ".\n" + MARKER,
     "<i>Saved " + PHRASE + "; or " + PHRASE + "</i>",
     "Get it in KVRReport.xml.\n<i>Saved in KVRReport.xml; or in KVRReport.xml</i>"},
    {"phrase across the marker joins", "by clicking on the " + MARKER,
     "\"Save Report\" button below", "in KVRReport.xml"},
    {"cut phrase kept", "by clicking on the \"Save Report\" button", "",
     "by clicking on the \"Save Report\" button"},
};

OSTRAPLN_PRIVATE::MemberData archiveTestData(const std::string &text) {
    OSTRAPLN_PRIVATE::MemberData data = {text.data(), text.size()};
    return data;
}

std::string fileText(const std::string &path) {
    std::string text;
    FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return text;
    char piece[4096];
    size_t got;
    while ((got = std::fread(piece, 1, sizeof(piece), file)) != 0)
        text.append(piece, got);
    std::fclose(file);
    return text;
}

// Python's zipfile and unzip -t accept the archive, each when installed.
void externalReadersAccept(const std::string &path, const std::vector<std::string> &names) {
    std::string joined;
    for (const std::string &name : names)
        joined += (joined.empty() ? "" : ",") + name;
    if (std::system("python3 -c 'import zipfile' >/dev/null 2>&1") == 0) {
        const std::string script =
            "python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
            "assert z.testzip() is None; "
            "assert \",\".join(z.namelist()) == sys.argv[2], z.namelist()' '" +
            path + "' '" + joined + "'";
        EXPECT_EQ(0, std::system(script.c_str())) << path;
    }
    if (std::system("command -v unzip >/dev/null 2>&1") == 0) {
        EXPECT_EQ(0, std::system(("unzip -tq '" + path + "' >/dev/null").c_str())) << path;
    }
}

// Every member dated with the stamp in local time (the zip date counts
// seconds in twos).
void datedWithTheStamp(const std::vector<ArchiveTest::Member> &members) {
    struct tm local;
    ASSERT_TRUE(Common::localTime(ARCHIVE_STAMP, local));
    for (const ArchiveTest::Member &member : members) {
        EXPECT_EQ(static_cast<uInt>(local.tm_year + 1900), member.date.tm_year) << member.name;
        EXPECT_EQ(static_cast<uInt>(local.tm_mon), member.date.tm_mon) << member.name;
        EXPECT_EQ(static_cast<uInt>(local.tm_mday), member.date.tm_mday) << member.name;
        EXPECT_EQ(static_cast<uInt>(local.tm_hour), member.date.tm_hour) << member.name;
        EXPECT_EQ(static_cast<uInt>(local.tm_min), member.date.tm_min) << member.name;
        EXPECT_EQ(static_cast<uInt>(local.tm_sec & ~1), member.date.tm_sec) << member.name;
    }
}

// The members expected in the archive: the given ones that are not empty,
// in order, then the checksum file holding their lines.
std::vector<std::pair<std::string, std::string>>
expectedArchive(const std::vector<std::pair<std::string, std::string>> &members) {
    std::vector<std::pair<std::string, std::string>> expected;
    std::string checksum;
    for (const auto &member : members)
        if (!member.second.empty()) {
            expected.push_back(member);
            checksum += ArchiveTest::checksumLine(member.first, member.second);
        }
    expected.push_back({"report.checksum", checksum});
    return expected;
}

void archiveHolds(const std::string &path,
                  const std::vector<std::pair<std::string, std::string>> &expected) {
    const std::vector<ArchiveTest::Member> members = ArchiveTest::membersOf(path);
    std::vector<std::string> expectedNames;
    for (const auto &member : expected)
        expectedNames.push_back(member.first);
    ASSERT_EQ(expectedNames, ArchiveTest::namesOf(members));
    for (size_t i = 0; i < members.size(); ++i)
        EXPECT_EQ(expected[i].second, members[i].data) << members[i].name;
    datedWithTheStamp(members);
    externalReadersAccept(path, expectedNames);
    const OSTRAPLN::ValidationResult validation = OSTRAPLN::ValidateReport(path);
    EXPECT_EQ(0, validation.code) << validation.message;
}

// A small report tree, so that the renderings have something to show.
void handBuiltReportTree() {
    Common::shared_ptr<OSTRAPLN_PRIVATE::PropertyComposite> root =
        OSTRAPLN_PRIVATE::PropertyFactory::GetRoot("KVRReport");
    Common::shared_ptr<OSTRAPLN_PRIVATE::PropertyComposite> device(
        new OSTRAPLN_PRIVATE::PropertyComposite("Device"));
    device->m_attributes["marketingName"] = "Zenta Karbisto E120";
    root->AddChild(Common::shared_ptr<OSTRAPLN_PRIVATE::Property>(device));
}

class ArchiveOnSimulatedSystem : public Sim::SimMachineTest {};

} // namespace

TEST(ReportArchive, FormatHex32GivesEightUpperCaseDigits) {
    for (const HexCase &c : HEX_CASES)
        EXPECT_EQ(c.text, OSTRAPLN_PRIVATE::formatHex32(c.value)) << c.value;
}

TEST(ReportArchive, ChecksumLineHoldsNameSizeAndAdler32) {
    ArchiveTest::ClosingHelper helper;
    EXPECT_EQ("a.txt:00000003:024D0127;\r\n",
              helper.AppendChecksumLine("a.txt", archiveTestData("abc")));
    EXPECT_EQ("slot.1:00000000:00000001;\r\n",
              helper.AppendChecksumLine("slot.1", archiveTestData("")));
    const std::string bytes("\0\xff\r\n", 4);
    EXPECT_EQ("b:00000004:" +
                  OSTRAPLN_PRIVATE::formatHex32(
                      static_cast<uint32_t>(Common::Compression::adler32(bytes.data(), 4))) +
                  ";\r\n",
              helper.AppendChecksumLine("b", archiveTestData(bytes)));
}

TEST(ReportArchive, ViewerPageTakesTheRenderingAndPointsToTheXml) {
    for (const ViewerCase &c : VIEWER_CASES)
        EXPECT_EQ(c.member, OSTRAPLN_PRIVATE::insertViewerReport(c.page, c.html)) << c.what;
}

// Written in pieces of every size, the viewer member is the one built whole:
// a phrase split between pieces, or between the page and the rendering, is
// still replaced.
TEST(ReportArchive, ViewerPageWrittenInPiecesIsTheOneBuiltWhole) {
    for (size_t piece : {size_t(1), size_t(3), size_t(17), size_t(1000)})
        for (const ViewerCase &c : VIEWER_CASES) {
            Common::OutputStreamToBuffer out;
            OSTRAPLN_PRIVATE::writeViewerReport(
                out, c.page, [&c, piece](Common::OutputStream &stream) {
                    for (size_t at = 0; at < c.html.size(); at += piece)
                        stream.write(c.html.data() + at, std::min(piece, c.html.size() - at));
                });
            EXPECT_EQ(c.member, out.getBuffer()) << c.what << ", pieces of " << piece;
        }
}

// A rendered member is the member added whole: the same archive and checksum
// lines; one that renders no bytes is left out, and a name taken is skipped
// without rendering.
TEST(ReportArchive, RenderedMembersAreTheMembersAddedWhole) {
    TestUtil::TempDir folder;
    std::string big;
    for (int i = 0; i < 20000; ++i)
        big += "<tr><td>Drive " + std::to_string(i) + "</td></tr>\n";
    std::string checksums[2];
    for (int rendered = 0; rendered < 2; ++rendered) {
        ArchiveTest::ClosingHelper helper;
        OSTRAPLN_PRIVATE::ReportArchiveWriter archive(helper, ARCHIVE_STAMP);
        bool renderedAgain = false;
        if (rendered) {
            archive.addRendered("a.htm", [&big](Common::OutputStream &stream) {
                for (size_t at = 0; at < big.size(); at += 100)
                    stream.write(big.data() + at, std::min<size_t>(100, big.size() - at));
            });
            archive.addRendered("none.txt", [](Common::OutputStream &) {});
            archive.addRendered("a.htm", [&renderedAgain](Common::OutputStream &stream) {
                renderedAgain = true;
                stream.writeText("again");
            });
        } else {
            archive.add("a.htm", big);
            archive.add("none.txt", std::string());
            archive.add("a.htm", std::string("again"));
        }
        archive.add("b.txt", std::string("abc"));
        EXPECT_FALSE(renderedAgain);
        EXPECT_TRUE(archive.finish());
        checksums[rendered] = archive.checksumText();
        ArchiveTest::writeArchive(helper, folder.file(std::to_string(rendered) + ".zip"));
    }
    EXPECT_EQ(ArchiveTest::checksumLine("a.htm", big) + ArchiveTest::checksumLine("b.txt", "abc"),
              checksums[1]);
    EXPECT_EQ(checksums[0], checksums[1]);
    EXPECT_EQ(fileText(folder.file("0.zip")), fileText(folder.file("1.zip")));

    // Without an open archive a rendered member fails the archive.
    ArchiveTest::ClosingHelper closed;
    OSTRAPLN_PRIVATE::ReportArchiveWriter archive(closed, ARCHIVE_STAMP);
    Common::Compression::closeZipFile(closed.m_zipHandle);
    closed.m_zipHandle = nullptr;
    archive.addRendered("a.htm", [](Common::OutputStream &stream) { stream.writeText("x"); });
    EXPECT_TRUE(archive.failed());
}

// Members in the order added, each with its line in the checksum file (none
// for the checksum file itself), every one dated with the report's stamp;
// an empty member and a second one of the same name are left out, so the
// archive validates.
TEST(ReportArchive, MembersAndChecksumLinesFollowTheOrderAdded) {
    TestUtil::TempDir folder;
    ArchiveTest::ClosingHelper helper;
    {
        OSTRAPLN_PRIVATE::ReportArchiveWriter archive(helper, ARCHIVE_STAMP);
        archive.add("a.txt", std::string("abc"));
        archive.add("slot.1", std::string());
        archive.add("DebugToken_.txt", std::string("0A1B"));
        archive.add("b.bin", std::string("\0\x01\x02", 3));
        archive.add("DebugToken_.txt", std::string("FFFF"));
        EXPECT_TRUE(archive.finish());
    }
    ArchiveTest::writeArchive(helper, folder.file("r.zip"));
    archiveHolds(folder.file("r.zip"), expectedArchive({{"a.txt", "abc"},
                                                        {"slot.1", ""},
                                                        {"DebugToken_.txt", "0A1B"},
                                                        {"b.bin", std::string("\0\x01\x02", 3)}}));
    EXPECT_EQ("a.txt:00000003:024D0127;\r\n", ArchiveTest::checksumLine("a.txt", "abc"));

    // The image stays: writing again gives the same archive.
    ArchiveTest::writeArchive(helper, folder.file("again.zip"));
    EXPECT_EQ(fileText(folder.file("r.zip")), fileText(folder.file("again.zip")));
}

// A zip writer error fails the whole archive: nothing is added after it and
// nothing is written, not even the archive built before by the same helper.
TEST(ReportArchive, ZipWriterErrorLeavesNoArchive) {
    TestUtil::TempDir folder;
    ArchiveTest::ClosingHelper helper;
    {
        OSTRAPLN_PRIVATE::ReportArchiveWriter archive(helper, ARCHIVE_STAMP);
        archive.add("a.txt", std::string("abc"));
        EXPECT_TRUE(archive.finish());
    }
    {
        OSTRAPLN_PRIVATE::ReportArchiveWriter archive(helper, ARCHIVE_STAMP);
        archive.add("a.txt", std::string("abc"));
        EXPECT_FALSE(archive.failed());
        // A name longer than a zip entry can hold: the writer refuses it.
        archive.add(std::string(70000, 'n'), std::string("x"));
        EXPECT_TRUE(archive.failed());
        archive.add("b.txt", std::string("later"));
        EXPECT_EQ("a.txt:00000003:024D0127;\r\n", archive.checksumText());
        EXPECT_FALSE(archive.finish());
    }
    EXPECT_FALSE(helper.m_zipFile.isOpen());
    ArchiveTest::writeArchive(helper, folder.file("broken.zip"));
    EXPECT_EQ(0u, std::filesystem::file_size(folder.file("broken.zip")));
    EXPECT_FALSE(helper.AddZipMember("c.txt", &ARCHIVE_STAMP, archiveTestData("c"), nullptr));
}

// Without an archive nothing is written; WriteReportZip writes the library's
// archive into the file and hands the stream back.
TEST(ReportArchive, WriteReportZipWritesTheLibrarysArchive) {
    TestUtil::inFreshProcess([] {
        TestUtil::TempDir folder;
        {
            Common::OutputStreamToFile file(folder.file("none.zip").c_str(), false);
            EXPECT_EQ(&file, &OSTRAPLN::WriteReportZip(file));
            EXPECT_TRUE(file.close());
        }
        EXPECT_EQ(0u, std::filesystem::file_size(folder.file("none.zip")));

        {
            OSTRAPLN_PRIVATE::ReportArchiveWriter archive(
                OSTRAPLN_PRIVATE::PLNGlobals.m_reportHelper, ARCHIVE_STAMP);
            archive.add("a.txt", std::string("abc"));
            EXPECT_TRUE(archive.finish());
        }
        {
            Common::OutputStreamToFile file(folder.file("r.zip").c_str(), false);
            EXPECT_EQ(&file, &OSTRAPLN::WriteReportZip(file));
            EXPECT_TRUE(file.close());
        }
        archiveHolds(folder.file("r.zip"), expectedArchive({{"a.txt", "abc"}}));
    });
}

// The diagnostic report's archive: the three renderings, the spool logs of
// the listed controllers, their crash dumps and tokens, the device tree
// dump and the checksum file, built from a hand-made report tree; then the
// SSD wear-gauge report's archive of the same tree.
TEST_F(ArchiveOnSimulatedSystem, ArchivesHoldEveryMemberInOrder) {
    DiscoveryTest::buildMixedMachine(*this, false);
    TestUtil::inFreshProcess([] {
        const std::vector<std::string> ids = ArchiveTest::twoControllers();
        ASSERT_EQ(2u, ids.size());
        ArchiveTest::SpoolFolder spool;
        spool.write("slot.10", "ten now\r\n");
        spool.write("slot.10.old", "");
        spool.write("slot.2.old", "two before");
        ArchiveTest::registerScriptedDebugLog();
        ArchiveTest::debugLogRecord().tokenSlots = {"10"};
        ArchiveTest::DebugLogScript ten;
        ten.sizeText = "4";
        ten.logText = "DUMP";
        ten.withToken = true;
        ten.token = "00FF";
        ArchiveTest::debugLogRecord().bySlot["10"] = ten;

        handBuiltReportTree();
        OSTRAPLN_PRIVATE::PLReportHelper &helper = OSTRAPLN_PRIVATE::PLNGlobals.m_reportHelper;
        helper.BuildReportArchive(ids[0] + "," + ids[1], false, ARCHIVE_STAMP);
        TestUtil::TempDir folder;
        ArchiveTest::writeArchive(helper, folder.file("r.zip"));

        const std::vector<ArchiveTest::Member> members =
            ArchiveTest::membersOf(folder.file("r.zip"));
        // The tree dump holds the time it was taken: its text is checked for
        // the heading and the listing that follow the dump.
        std::string archivedDump;
        for (const ArchiveTest::Member &member : members)
            if (member.name == "koralapiDump.txt")
                archivedDump = member.data;
        const std::string heading =
            "\n\n***********************************************************\n\t\t\tProp Table\n";
        ASSERT_EQ(76u, heading.size());
        const std::string::size_type at = archivedDump.find(heading);
        ASSERT_NE(std::string::npos, at);
        EXPECT_LT(0u, at) << "the tree dump comes first";
        Common::OutputStreamToBuffer listing;
        OSTRAPLN_PRIVATE::writeAdapterListing("", listing);
        EXPECT_EQ(listing.getBuffer(), archivedDump.substr(at + heading.size()));

        OSTRAPLN_PRIVATE::CReportGenerator &generator = helper.m_generator;
        archiveHolds(
            folder.file("r.zip"),
            expectedArchive({{"KVRReport.htm", OSTRAPLN_PRIVATE::insertViewerReport(
                                                   OSTRAPLN_PRIVATE::viewerPageText(),
                                                   generator.formatReport(OSTRAPLN::FORMAT_HTML))},
                             {"KVRReport.txt", generator.formatReport(OSTRAPLN::FORMAT_TEXT)},
                             {"KVRReport.xml", generator.formatReport(OSTRAPLN::FORMAT_XML)},
                             {"slot.10", "ten now\r\n"},
                             {"slot.2.old", "two before"},
                             {"LockupDetails_slot_10.bin", "DUMP"},
                             {"DebugToken_slot_10.txt", "00FF"},
                             {"koralapiDump.txt", archivedDump}}));

        // The SSD wear-gauge report's archive: its text, page and data file,
        // the device tree dump and the checksum file; no controller logs.
        helper.BuildReportArchive(ids[0] + "," + ids[1], true, ARCHIVE_STAMP);
        ArchiveTest::writeArchive(helper, folder.file("wear.zip"));
        const std::vector<ArchiveTest::Member> wear =
            ArchiveTest::membersOf(folder.file("wear.zip"));
        ASSERT_LE(2u, wear.size());
        const std::string wearDump = wear[wear.size() - 2].data;
        EXPECT_EQ(0u, wearDump.find(archivedDump.substr(0, archivedDump.find('\n'))))
            << "the tree dump again";
        archiveHolds(
            folder.file("wear.zip"),
            expectedArchive(
                {{"ZentaSSDWearGaugeReport.txt", generator.formatReport(OSTRAPLN::FORMAT_TEXT)},
                 {"ZentaSSDWearGaugeReport.htm", OSTRAPLN_PRIVATE::ssdWearGaugePageText()},
                 {"ZentaSSDWearGaugeReport.js", generator.formatReport(OSTRAPLN::FORMAT_JSON)},
                 {"koralapiDump.txt", wearDump}}));
    });
}

// Without a module root there is no tree dump; the checksum file is still
// written.
TEST(ReportArchive, NoModuleRootMeansNoTreeDump) {
    std::string text = "kept";
    EXPECT_FALSE(OSTRAPLN_PRIVATE::deviceTreeDumpText(Common::shared_ptr<Core::Device>(), text));
    Common::shared_ptr<Core::Device> controller(
        new Schema::ArrayController("address", 64, 128, "key"));
    EXPECT_FALSE(OSTRAPLN_PRIVATE::deviceTreeDumpText(controller, text));
    EXPECT_EQ("kept", text);
}

// The dump member written into the archive is the dump text built whole; a
// member whose writing fails (here: no archive to write into) fails the
// archive, and a failing stream makes the dump writer say false.
TEST_F(ArchiveOnSimulatedSystem, TreeDumpMemberIsTheTextAndFailsWithItsMember) {
    DiscoveryTest::buildMixedMachine(*this, false);
    TestUtil::inFreshProcess([] {
        TestUtil::FakeTime time;
        ASSERT_EQ(2u, ArchiveTest::twoControllers().size());
        const Common::shared_ptr<Core::Device> root = OSTRAPLN_PRIVATE::PLNGlobals.m_root;
        std::string whole;
        ASSERT_TRUE(OSTRAPLN_PRIVATE::deviceTreeDumpText(root, whole));
        EXPECT_EQ(0u, whole.find("Date captured: Tue Mar  5 14:07:09 2024\n"));

        TestUtil::TempDir folder;
        ArchiveTest::ClosingHelper helper;
        {
            OSTRAPLN_PRIVATE::ReportArchiveWriter archive(helper, ARCHIVE_STAMP);
            bool written = false;
            archive.addRendered("koralapiDump.txt", [&](Common::OutputStream &stream) {
                written = OSTRAPLN_PRIVATE::writeDeviceTreeDump(root, stream);
            });
            EXPECT_TRUE(written);
            EXPECT_TRUE(archive.finish());
            EXPECT_EQ(ArchiveTest::checksumLine("koralapiDump.txt", whole), archive.checksumText());
        }
        ArchiveTest::writeArchive(helper, folder.file("dump.zip"));
        archiveHolds(folder.file("dump.zip"), expectedArchive({{"koralapiDump.txt", whole}}));

        ArchiveTest::ClosingHelper closed;
        OSTRAPLN_PRIVATE::ReportArchiveWriter archive(closed, ARCHIVE_STAMP);
        Common::Compression::closeZipFile(closed.m_zipHandle);
        closed.m_zipHandle = nullptr;
        archive.addRendered("koralapiDump.txt", [&root](Common::OutputStream &stream) {
            OSTRAPLN_PRIVATE::writeDeviceTreeDump(root, stream);
        });
        EXPECT_TRUE(archive.failed());
        EXPECT_FALSE(archive.finish());

        struct FailedStream : Common::OutputStream {
            void write(const char *, const size_t &) override {}
            bool good() const override { return false; }
        } failed;
        EXPECT_FALSE(OSTRAPLN_PRIVATE::writeDeviceTreeDump(root, failed));
    });
}
