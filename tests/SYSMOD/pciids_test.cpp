#include "pciids.h"

#include "sim/fakefs.h"
#include "sim/fakemachine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Interface::SysMod::Discovery::LookupAdapterName;

namespace {

const char *const HWDATA = "/usr/share/hwdata/pci.ids";
const char *const SHARE = "/usr/share/pci.ids";

} // namespace

TEST(PciIds, LookupsInTheSampleDatabase) {
    Sim::FakeFs fs;
    ASSERT_TRUE(fs.writeFile(HWDATA, Sim::FakeMachine::SAMPLE_PCI_IDS));
    struct Row {
        const char *name;
        const char *ids;
        const char *expected;
    };
    const Row rows[] = {
        {"vendor and device listed", "10f00a10", "Zenta Array N410"},
        {"last device of a vendor", "10f00a30", "Zenta SAS2 Host Adapter"},
        {"device listed only below a later vendor", "10f00b50", "Adapter: Zenta Storage Systems"},
        {"vendor without the device", "1b4e0fff", "Adapter: Norvale Devices"},
        {"subsystem ids are not device lines", "10f04b01", "Adapter: Zenta Storage Systems"},
        {"vendor not listed", "ffff0a10", ""},
        {"upper-case ids do not match", "10F00A10", ""},
        {"empty ids", "", ""},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.expected, LookupAdapterName(row.ids)) << row.name;
}

TEST(PciIds, DatabaseLocations) {
    const std::string database = "1234  Only Vendor\n\t5678  Only Device\n";
    struct Row {
        const char *name;
        bool hwdata;
        bool share;
        bool hwdataIsDirectory;
        const char *expected;
    };
    const Row rows[] = {
        {"hwdata database", true, false, false, "Only Device"},
        {"only the share database", false, true, false, "Only Device"},
        {"hwdata path is a directory", false, true, true, "Only Device"},
        {"no database", false, false, false, ""},
        {"hwdata path a directory, no share database", false, false, true, ""},
    };
    for (const Row &row : rows) {
        Sim::FakeFs fs;
        if (row.hwdata) {
            ASSERT_TRUE(fs.writeFile(HWDATA, database)) << row.name;
        }
        if (row.share) {
            ASSERT_TRUE(fs.writeFile(SHARE, database)) << row.name;
        }
        if (row.hwdataIsDirectory) {
            ASSERT_TRUE(fs.mkdir(HWDATA)) << row.name;
        }
        EXPECT_EQ(row.expected, LookupAdapterName("12345678")) << row.name;
    }
}

// Databases named through symbolic links count when the link leads to a
// regular file; Debian's own path is tried after the two others.
TEST(PciIds, DatabasesBehindLinks) {
    const std::string database = "1234  Only Vendor\n\t5678  Only Device\n";
    const char *const MISC = "/usr/share/misc/pci.ids";
    struct Link {
        const char *path;
        const char *target;
    };
    struct Row {
        const char *name;
        std::vector<std::string> files;
        std::vector<Link> links;
        std::vector<std::string> directories;
        const char *expected;
    };
    const Row rows[] = {
        {"Debian: hwdata links to ../misc/pci.ids",
         {MISC},
         {{HWDATA, "../misc/pci.ids"}},
         {},
         "Only Device"},
        {"only Debian's own path", {MISC}, {}, {}, "Only Device"},
        {"a chain of links",
         {"/opt/ids/pci.ids"},
         {{HWDATA, "../pci.ids"}, {SHARE, "/opt/ids/pci.ids"}},
         {},
         "Only Device"},
        {"dangling hwdata link, share database",
         {SHARE},
         {{HWDATA, "../misc/pci.ids"}},
         {},
         "Only Device"},
        {"hwdata link to a directory, misc database",
         {MISC},
         {{HWDATA, "../misc"}},
         {},
         "Only Device"},
        {"only dangling links", {}, {{HWDATA, "../misc/pci.ids"}, {SHARE, "nowhere"}}, {}, ""},
        {"link to a directory only", {}, {{SHARE, "misc"}}, {"/usr/share/misc"}, ""},
    };
    for (const Row &row : rows) {
        Sim::FakeFs fs;
        for (const std::string &file : row.files) {
            ASSERT_TRUE(fs.writeFile(file, database)) << row.name;
        }
        for (const std::string &directory : row.directories) {
            ASSERT_TRUE(fs.mkdir(directory)) << row.name;
        }
        for (const Link &link : row.links) {
            ASSERT_TRUE(fs.symlink(link.path, link.target)) << row.name;
        }
        EXPECT_EQ(row.expected, LookupAdapterName("12345678")) << row.name;
    }
}

TEST(PciIds, HwdataIsPreferredOverShareAndMisc) {
    Sim::FakeFs fs;
    ASSERT_TRUE(fs.writeFile("/usr/share/misc/pci.ids", "1234  Third\n\t5678  From misc\n"));
    ASSERT_TRUE(fs.writeFile(SHARE, "1234  Second\n\t5678  From share\n"));
    EXPECT_EQ("From share", LookupAdapterName("12345678"));
    ASSERT_TRUE(fs.symlink(HWDATA, "../misc/pci.ids"));
    EXPECT_EQ("From misc", LookupAdapterName("12345678"));
}

TEST(PciIds, HwdataIsPreferredOverShare) {
    Sim::FakeFs fs;
    ASSERT_TRUE(fs.writeFile(HWDATA, "1234  First\n\t5678  From hwdata\n"));
    ASSERT_TRUE(fs.writeFile(SHARE, "1234  Second\n\t5678  From share\n"));
    EXPECT_EQ("From hwdata", LookupAdapterName("12345678"));
}

TEST(PciIds, LineFormsAndPieces) {
    const std::string longText(79, 'x');
    struct Row {
        const char *name;
        std::string database;
        const char *ids;
        std::string expected;
    };
    const Row rows[] = {
        {"blanks and line end trimmed", "1234  Vendor \n\t5678    Spaced Name  \r\n", "12345678",
         "Spaced Name"},
        {"last line without line end", "1234  Vendor\n\t5678  End Of File", "12345678",
         "End Of File"},
        {"device line without a name", "1234  Vendor\n\t5678\n", "12345678", ""},
        {"vendor line without a name", "1234\n", "12345678", "Adapter: "},
        // Only a piece that begins a line is a vendor or device line.
        {"second piece of a long comment begins with the vendor id",
         "#" + longText.substr(1) + "1234  Piece Vendor\n", "12345678", ""},
        {"second piece of another vendor's long device line begins with the vendor id",
         "1000  First Vendor\n\t0001  " + longText.substr(7) +
             "5700 XT]\n5700  Pellora Networks\n\t0002  Pellora Card\n",
         "57000009", "Adapter: Pellora Networks"},
        {"vendor found past a long device line that continues with its id",
         "1000  First Vendor\n\t0001  " + longText.substr(7) +
             "5700 XT]\n5700  Pellora Networks\n\t0002  Pellora Card\n",
         "57000002", "Pellora Card"},
        {"second piece of a long device line begins with a tab and the id",
         "1234  Vendor\n\t1111  " + longText.substr(7) + "\t5678  Piece\n\t5678  Whole Line\n",
         "12345678", "Whole Line"},
        {"id inside a piece does not match", "# see 1234  Not A Vendor\n", "12345678", ""},
        {"long device name cut at the piece", "1234  Vendor\n\t5678  " + longText + "\n",
         "12345678", std::string(72, 'x') /* 79 - tab, id, blanks */},
        {"device before its vendor is not found", "\t5678  Early\n1234  Vendor\n", "12345678",
         "Adapter: Vendor"},
    };
    for (const Row &row : rows) {
        Sim::FakeFs fs;
        ASSERT_TRUE(fs.writeFile(HWDATA, row.database)) << row.name;
        EXPECT_EQ(row.expected, LookupAdapterName(row.ids)) << row.name;
    }
}

TEST(PciIds, DeviceSearchEndsWithTheVendorsBlock) {
    // Piece 2 of the long device line begins with a hex digit but not a line.
    const std::string longName = std::string(72, 'x') + "abcd continued";
    const std::string database = "# Sample with comments and subsystem lines\n"
                                 "1234  First Vendor\n"
                                 "\t1111  First Device\n"
                                 "\t\t1234 5678  Subsystem Of First\n"
                                 "#\t5678  Commented Device\n"
                                 "\t\t5678 0001  Subsystem With The Id\n"
                                 "2345  Second Vendor\n"
                                 "\t0001  " +
                                 longName +
                                 "\n"
                                 "\t5678  Second Device\n"
                                 "3456  Last Vendor\n"
                                 "\t0001  Last Device\n"
                                 "\n"
                                 "# Classes\n"
                                 "C 01  Mass storage controller\n"
                                 "\t5678  Not A Device\n";
    struct Row {
        const char *name;
        const char *ids;
        const char *expected;
    };
    const Row rows[] = {
        {"id only below a later vendor", "12345678", "Adapter: First Vendor"},
        {"own block past a long line", "23455678", "Second Device"},
        {"id only in the class section", "34565678", "Adapter: Last Vendor"},
        {"first device of the first vendor", "12341111", "First Device"},
    };
    Sim::FakeFs fs;
    ASSERT_TRUE(fs.writeFile(HWDATA, database));
    for (const Row &row : rows)
        EXPECT_EQ(row.expected, LookupAdapterName(row.ids)) << row.name;
}
