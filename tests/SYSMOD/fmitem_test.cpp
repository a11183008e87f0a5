#include "blockpool.h"
#include "fmitem.h"
#include "sysmodseams.h"

#include "sim/fakefs.h"
#include "testutil/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <dlfcn.h>
#include <fstream>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace {
// The allocations operator new makes on this thread while counting is on.
thread_local bool countingAllocations = false;
thread_local unsigned long allocations = 0;
} // namespace

// Counts, then hands on to the operator new it replaces (the sanitizer's or
// the standard library's), so that every check of the heap stays as it was.
void *operator new(std::size_t size) {
    static void *(*const next)(std::size_t) = reinterpret_cast<void *(*)(std::size_t)>(
        ::dlsym(RTLD_NEXT, sizeof(std::size_t) == 8 ? "_Znwm" : "_Znwj"));
    if (next == nullptr)
        std::abort();
    if (countingAllocations)
        ++allocations;
    return next(size);
}

namespace {

const char *const HOST_DIR = "/sys/devices/pci0000:00/0000:00:1c.0/0000:03:00.0/host0";

class FMItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs.writeFile(std::string(HOST_DIR) + "/proc_name", "zentapqi\n"));
        ASSERT_TRUE(fs.writeFile(std::string(HOST_DIR) + "/unique_id", "1\n"));
        ASSERT_TRUE(fs.mkdir(std::string(HOST_DIR) + "/scsi_host"));
        ASSERT_TRUE(fs.symlink("/sys/class/scsi_host/host0",
                               "../../devices/pci0000:00/0000:00:1c.0/0000:03:00.0/host0"));
        ASSERT_TRUE(fs.symlink("/sys/class/scsi_host/host0_name", "../../devices/pci0000:00/"
                                                                  "0000:00:1c.0/0000:03:00.0/"
                                                                  "host0/proc_name"));
        ASSERT_TRUE(fs.symlink("/sys/dangling", "/nowhere/at/all"));
        ASSERT_TRUE(fs.writeFile("/sys/attr/class", "0x0104\n"));
        ASSERT_TRUE(fs.writeFile("/sys/attr/long", std::string(100, 'L') + "\nsecond\n"));
        ASSERT_TRUE(fs.writeFile("/sys/attr/empty", ""));
        ASSERT_TRUE(fs.mkdir("/sys/block/sda"));
        ASSERT_TRUE(fs.mkdir("/sys/block/nvme0n1"));
    }

    static std::set<std::string> paths(Common::list<FMItem> &items) {
        std::set<std::string> out;
        for (Common::list<FMItem>::iterator it = items.begin(); it != items.end(); ++it)
            out.insert(it->path());
        return out;
    }

    Sim::FakeFs fs;
};

} // namespace

TEST_F(FMItemTest, ExistsIsLazyAndCachesOnlyPositiveAnswers) {
    FMItem item("/sys/attr/new");
    EXPECT_EQ(0, item.lastError());
    EXPECT_FALSE(item.exists());
    EXPECT_EQ(ENOENT, item.lastError());

    // A negative answer is retried on every call.
    ASSERT_TRUE(fs.writeFile("/sys/attr/new", "12345"));
    EXPECT_TRUE(item.exists());
    EXPECT_EQ(0, item.lastError());
    EXPECT_TRUE(item.isRegularFile());
    EXPECT_EQ(5, item.status().st_size);

    // A positive one holds until a refresh.
    ASSERT_TRUE(fs.remove("/sys/attr/new"));
    EXPECT_TRUE(item.exists());
    EXPECT_FALSE(item.refresh());
    EXPECT_EQ(ENOENT, item.lastError());
    EXPECT_FALSE(item.isRegularFile());

    // The root applies: the host's own /etc is not seen.
    EXPECT_FALSE(FMItem("/etc").exists());
    EXPECT_TRUE(FMItem("/sys").exists());
}

TEST_F(FMItemTest, LinksAreNotTheirTargets) {
    FMItem dangling("/sys/dangling");
    EXPECT_TRUE(dangling.exists());
    EXPECT_TRUE(dangling.isSymbolicLink());
    // An absolute target comes back as a platform path.
    EXPECT_EQ("/nowhere/at/all", dangling.readLink());

    FMItem link("/sys/class/scsi_host/host0_name");
    EXPECT_FALSE(link.open());
    EXPECT_EQ(nullptr, link.file());
    EXPECT_EQ("", link.readFirstLine());
    EXPECT_EQ("../../devices/pci0000:00/0000:00:1c.0/0000:03:00.0/host0/proc_name",
              link.readLink());

    link.resolve();
    EXPECT_EQ(std::string(HOST_DIR) + "/proc_name", link.path());
    EXPECT_TRUE(link.isRegularFile());
    EXPECT_EQ("zentapqi\n", link.readFirstLine());
    EXPECT_TRUE(link.open());
    EXPECT_NE(nullptr, link.file());
    link.close();
    EXPECT_EQ(nullptr, link.file());
    link.close(); // harmless

    // Not a link, or missing: no target.
    EXPECT_EQ("", FMItem("/sys/attr/class").readLink());
    EXPECT_EQ("", FMItem("/sys/missing").readLink());

    // A missing item does not change on resolve.
    FMItem missing("/sys/missing/../x");
    EXPECT_EQ("/sys/missing/../x", missing.resolve().path());
}

TEST_F(FMItemTest, LongLinkTargetsAreReadWhole) {
    for (size_t length : {10u, 255u, 256u, 257u, 600u}) {
        std::string target = "../" + std::string(length - 3, 't');
        std::string path = "/sys/links/l" + std::to_string(length);
        ASSERT_TRUE(fs.symlink(path, target));
        EXPECT_EQ(target, FMItem(path).readLink()) << "target of " << length << " characters";
    }
}

TEST_F(FMItemTest, OpenFailsWhenTheStreamCannotBeOpened) {
    ASSERT_TRUE(fs.writeFile("/sys/attr/vanishing", "x\n"));
    FMItem item("/sys/attr/vanishing");
    ASSERT_TRUE(item.exists());
    // The cached answer still says "regular file", but the file is gone.
    ASSERT_TRUE(fs.remove("/sys/attr/vanishing"));
    EXPECT_FALSE(item.open());
    EXPECT_EQ(nullptr, item.file());
    std::string out = "kept";
    EXPECT_FALSE(item.findLine("x", out));
    EXPECT_EQ("kept", out);
    EXPECT_EQ("", item.readFirstLine());

    // Directories and missing items are not opened either.
    FMItem directory("/sys/block");
    EXPECT_FALSE(directory.open());
    EXPECT_FALSE(FMItem("/sys/none").open());
}

TEST_F(FMItemTest, ReadFirstLine) {
    struct Row {
        const char *path;
        std::string expected;
    };
    const std::vector<Row> rows = {
        {"/sys/attr/class", "0x0104\n"},
        {"/sys/attr/long", std::string(79, 'L')},
        {"/sys/attr/empty", ""},
        {"/sys/attr/missing", ""},
        {"/sys/attr", ""},
        {"/sys/class/scsi_host/host0_name", ""},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.expected, FMItem(row.path).readFirstLine()) << row.path;
}

TEST_F(FMItemTest, FindLineSearchesOnFromTheLastMatch) {
    ASSERT_TRUE(fs.writeFile("/usr/share/hwdata/pci.ids", "# comment\n"
                                                          "1000  Vendor One\n"
                                                          "\t0001  First device\n"
                                                          "9005  Vendor Two\n"
                                                          "\t0001  Second device\n" +
                                                              std::string(85, 'x') + "Ytail\n"));
    FMItem ids("/usr/share/hwdata/pci.ids");
    std::string out;
    EXPECT_FALSE(ids.findLine("9005", out)) << "no stream yet";
    ASSERT_TRUE(ids.open());

    EXPECT_TRUE(ids.findLine("9005", out, 0));
    EXPECT_EQ("9005  Vendor Two\n", out);
    // Without an offset the search goes on below the vendor line.
    EXPECT_TRUE(ids.findLine("\t0001", out));
    EXPECT_EQ("\t0001  Second device\n", out);
    // A long line comes in pieces of 79 characters, each tested like a line.
    EXPECT_TRUE(ids.findLine("xxxxxxYtail", out));
    EXPECT_EQ("xxxxxxYtail\n", out);
    EXPECT_FALSE(ids.findLine("1000", out)) << "end of file";
    // Unless only pieces that begin a line may match.
    EXPECT_FALSE(ids.findLine("xxxxxxYtail", out, 0, nullptr, true));
    EXPECT_TRUE(ids.findLine(std::string(40, 'x'), out, 0, nullptr, true));
    EXPECT_EQ(std::string(79, 'x'), out);

    // An offset starts over.
    EXPECT_TRUE(ids.findLine("\t0001", out, 0));
    EXPECT_EQ("\t0001  First device\n", out);
    EXPECT_TRUE(ids.findLine("Vendor", out, 10 + 6));
    EXPECT_EQ("Vendor One\n", out);

    // An empty prefix never matches.
    out = "unchanged";
    EXPECT_FALSE(ids.findLine("", out, 0));
    EXPECT_EQ("unchanged", out);
    ids.close();
    EXPECT_FALSE(ids.findLine("1000", out, 0));
}

TEST_F(FMItemTest, ListingOfALinkNeedsResolve) {
    FMItem host("/sys/class/scsi_host/host0");
    Common::list<FMItem> entries;
    entries.push_back(FMItem("/stale"));
    EXPECT_EQ(0u, host.list(entries));
    EXPECT_EQ(0u, entries.size());

    host.resolve();
    EXPECT_EQ(HOST_DIR, host.path());
    EXPECT_EQ(3u, host.list(entries));
    EXPECT_EQ(std::set<std::string>({std::string(HOST_DIR) + "/proc_name",
                                     std::string(HOST_DIR) + "/unique_id",
                                     std::string(HOST_DIR) + "/scsi_host"}),
              paths(entries));
    // Listed items are not queried yet.
    for (Common::list<FMItem>::iterator it = entries.begin(); it != entries.end(); ++it) {
        EXPECT_EQ(0, it->status().st_mode) << it->path();
        EXPECT_TRUE(it->exists()) << it->path();
    }

    // A second listing replaces the first.
    FMItem block("/sys/block");
    EXPECT_EQ(2u, block.list(entries));
    EXPECT_EQ(std::set<std::string>({"/sys/block/sda", "/sys/block/nvme0n1"}), paths(entries));

    // A missing item and a file list nothing.
    FMItem missing("/sys/none");
    EXPECT_EQ(0u, missing.list(entries));
    EXPECT_EQ(0u, entries.size());
    EXPECT_EQ(ENOENT, missing.lastError());
    EXPECT_EQ(0u, FMItem("/sys/attr/class").list(entries));

    // A listing through a linked parent comes back under the real directory.
    FMItem viaLink("/sys/class/scsi_host/host0/");
    EXPECT_EQ(3u, viaLink.list(entries));
    EXPECT_EQ(1u, paths(entries).count(std::string(HOST_DIR) + "/unique_id"));
}

// Entries of a listing list their own entries under the same canonical
// paths that a listing of their resolved path gives: below a directory
// reached through a link, below "/" (whose entries start with "//"), and
// from a copy. A listed link is still no directory.
TEST_F(FMItemTest, ListedEntriesListUnderCanonicalPaths) {
    ASSERT_TRUE(fs.writeFile("/c/real/sub/leaf", ""));
    ASSERT_TRUE(fs.symlink("/c/link", "real"));
    ASSERT_TRUE(fs.symlink("/c/real/up", ".."));

    struct Row {
        const char *start;
        const char *entry; // the entry of the start's listing listed next
        std::set<std::string> expected;
    };
    const std::vector<Row> rows = {
        {"/c", "/c/real", {"/c/real/sub", "/c/real/up"}},
        {"/c/link/", "/c/real/sub", {"/c/real/sub/leaf"}},
        {"/", "//c", {"/c/real", "/c/link"}},
        {"/c", "/c/link", {}},
        {"/c/real", "/c/real/up", {}},
    };
    for (const Row &row : rows) {
        Common::list<FMItem> entries;
        FMItem(row.start).list(entries);
        Common::list<FMItem>::iterator found = entries.begin();
        while (found != entries.end() && found->path() != row.entry)
            ++found;
        ASSERT_NE(entries.end(), found) << row.start << " lists no " << row.entry;
        Common::list<FMItem> below;
        FMItem copy(*found);
        EXPECT_EQ(row.expected.size(), copy.list(below)) << row.entry;
        EXPECT_EQ(row.expected, paths(below)) << row.entry;
        if (row.expected.empty())
            continue;
        Common::list<FMItem> resolved;
        FMItem(row.entry).resolve().list(resolved);
        EXPECT_EQ(paths(resolved), paths(below)) << row.entry;
        // One level further down the paths stay the canonical ones.
        for (Common::list<FMItem>::iterator it = below.begin(); it != below.end(); ++it) {
            if (!it->exists() || !it->isDirectory())
                continue;
            Common::list<FMItem> deeper;
            Common::list<FMItem> deeperResolved;
            it->list(deeper);
            FMItem(it->path()).resolve().list(deeperResolved);
            EXPECT_EQ(paths(deeperResolved), paths(deeper)) << it->path();
        }
    }
}

// A simulated tree lists each folder in the order its entries were made,
// whatever file system holds it (the listing goes through the listing-order
// seam): an entry made again last, one made through a link under its
// canonical folder, then those made by other means by name. Reversed, every
// listing and the first match found turn around.
TEST_F(FMItemTest, ASimulatedTreeListsInTheOrderItsEntriesWereMade) {
    for (const char *name : {"m", "zeta", "alpha", "k"})
        ASSERT_TRUE(fs.writeFile(std::string("/o/") + name, ""));
    ASSERT_TRUE(fs.mkdir("/o/dir"));
    ASSERT_TRUE(fs.symlink("/o/via", "dir"));
    ASSERT_TRUE(fs.writeFile("/o/via/second", ""));
    ASSERT_TRUE(fs.writeFile("/o/dir/first", ""));
    ASSERT_TRUE(fs.writeFile("/o/zeta", "rewritten, not made again"));
    ASSERT_TRUE(fs.remove("/o/alpha"));
    ASSERT_TRUE(fs.writeFile("/o/alpha", ""));
    std::ofstream(fs.hostPath("/o/other-b")) << "";
    std::ofstream(fs.hostPath("/o/other-a")) << "";
    ASSERT_TRUE(fs.mkdir("/top-level"));

    const auto listed = [](const std::string &folder) {
        std::vector<std::string> names;
        Common::list<FMItem> entries;
        FMItem(folder).resolve().list(entries);
        for (Common::list<FMItem>::iterator it = entries.begin(); it != entries.end(); ++it)
            names.push_back(FMItem::baseName(it->path()));
        return names;
    };
    struct Row {
        const char *folder;
        std::vector<std::string> made;
    };
    const std::vector<Row> rows = {
        {"/o", {"m", "zeta", "k", "dir", "via", "alpha", "other-a", "other-b"}},
        {"/o/via", {"second", "first"}},
        {"/", {"sys", "o", "top-level"}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.made, listed(row.folder)) << row.folder;
    EXPECT_EQ("/o/m", FMItem("/o").findFirst("[a-z]"));
    {
        Sim::ListedInReverse reversed;
        for (const Row &row : rows)
            EXPECT_EQ(std::vector<std::string>(row.made.rbegin(), row.made.rend()),
                      listed(row.folder))
                << row.folder << " reversed";
        EXPECT_EQ("/o/k", FMItem("/o").findFirst("[a-z]"));
    }
    EXPECT_EQ(rows[0].made, listed("/o")) << "as made again";
}

namespace {

// The names of a real folder as readdir gives them ("." and ".." left out).
std::vector<std::string> kernelListing(const std::string &folder) {
    std::vector<std::string> names;
    DIR *directory = ::opendir(folder.c_str());
    if (directory == nullptr)
        return names;
    while (struct dirent *entry = ::readdir(directory))
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
            names.push_back(entry->d_name);
    ::closedir(directory);
    return names;
}

std::vector<std::string> listedNames(const std::string &folder) {
    std::vector<std::string> names;
    Common::list<FMItem> entries;
    FMItem(folder).list(entries);
    for (Common::list<FMItem>::iterator it = entries.begin(); it != entries.end(); ++it)
        names.push_back(FMItem::baseName(it->path()));
    return names;
}

// What the order below was handed last.
std::string orderedFolder;
std::vector<std::string> orderedNames;

void recordAndReverse(const std::string &folder, std::vector<std::string> &names) {
    orderedFolder = folder;
    orderedNames = names;
    std::reverse(names.begin(), names.end());
}

void keepAsListed(const std::string &, std::vector<std::string> &) {}

// A real folder of the temporary folder, with names made in an order that
// neither a sort by name nor its reverse gives (so that a folder listed in
// the order made, newest first or by a hash of the names lists it in an
// order of neither), each of length bytes or more.
class RealFolder {
public:
    explicit RealFolder(size_t length = 0) {
        for (int i = 0; i < COUNT; ++i) {
            std::string name = "entry-" + std::to_string((i * 7) % COUNT);
            name += std::string(length > name.size() ? length - name.size() : 0, 'x');
            m_dir.write(name, "");
        }
    }
    const std::string &path() const { return m_dir.path(); }
    static const int COUNT = 24;

private:
    TestUtil::TempDir m_dir;
};

} // namespace

// With no order installed, a real folder lists as the kernel lists it, on
// whatever file system holds it: what readdir gives, nothing put in another
// order. An order installed is handed those names as the kernel listed them
// and the folder's canonical path, and what it makes of them is the listing.
TEST(FMItemRealFolder, ListsAsTheKernelListsUnlessAnOrderIsInstalled) {
    ASSERT_EQ("", Interface::SysMod::getFileSystemRoot());
    ASSERT_FALSE(Interface::SysMod::listingOrderInstalled());
    RealFolder folder;
    ASSERT_EQ(size_t(RealFolder::COUNT), kernelListing(folder.path()).size());
    EXPECT_EQ(kernelListing(folder.path()), listedNames(folder.path()));

    const Interface::SysMod::ListingOrderFunction previous =
        Interface::SysMod::setListingOrder(&recordAndReverse);
    const std::vector<std::string> reversed = listedNames(folder.path());
    Interface::SysMod::setListingOrder(previous);
    EXPECT_EQ(FMItem::realPath(folder.path()), orderedFolder);
    EXPECT_EQ(kernelListing(folder.path()), orderedNames);
    EXPECT_EQ(std::vector<std::string>(orderedNames.rbegin(), orderedNames.rend()), reversed);
}

// With no order installed, a listing gathers no names: a folder of long
// names (a block of the heap for each copy) lists with at least one
// allocation fewer per entry than with an order installed that keeps the
// kernel's.
TEST(FMItemRealFolder, WithNoOrderInstalledNoNameIsGathered) {
    ASSERT_FALSE(Interface::SysMod::listingOrderInstalled());
    RealFolder folder(100);
    const auto allocationsOfListing = [&folder] {
        FMItem item(folder.path());
        item.resolve();
        Common::list<FMItem> entries;
        // Blocks kept by the thread's pool would serve without the heap.
        Common::poolReleaseKept();
        allocations = 0;
        countingAllocations = true;
        const unsigned int listed = item.list(entries);
        countingAllocations = false;
        EXPECT_EQ(unsigned(RealFolder::COUNT), listed);
        return allocations;
    };
    const unsigned long unordered = allocationsOfListing();
    const Interface::SysMod::ListingOrderFunction previous =
        Interface::SysMod::setListingOrder(&keepAsListed);
    const unsigned long ordered = allocationsOfListing();
    Interface::SysMod::setListingOrder(previous);
    EXPECT_GE(ordered, unordered + RealFolder::COUNT) << unordered << " without an order";
}

TEST_F(FMItemTest, FindFirst) {
    ASSERT_TRUE(fs.mkdir("/t/a/b"));
    ASSERT_TRUE(fs.writeFile("/t/a/host7", ""));
    ASSERT_TRUE(fs.writeFile("/t/a/b/deep_target", ""));
    ASSERT_TRUE(fs.writeFile("/t/host5", ""));
    ASSERT_TRUE(fs.writeFile("/t/.hidden", ""));
    ASSERT_TRUE(fs.symlink("/t/linked", "../sys/block"));

    struct Row {
        const char *dir;
        const char *pattern;
        bool recursive;
        std::string expected;
    };
    const std::vector<Row> rows = {
        {"/sys/block/", "sd*", false, "/sys/block//sda"},
        {"/sys/block", "nvme*", false, "/sys/block/nvme0n1"},
        {"/sys/block", "hd*", true, ""},
        {"/t", "host*", true, "/t/host5"}, // this level before any subdirectory
        {"/t", "host*", false, "/t/host5"},
        {"/t", "deep_*", false, ""},
        {"/t", "deep_*", true, "/t/a/b/deep_target"},
        {"/t", "*den", false, "/t/.hidden"}, // wildcards match a leading dot
        {"/t", "a/b", true, ""},             // patterns never match across "/"
        {"/t", "sda", true, ""},             // links are not followed
        {"/t/host5", "*", true, ""},         // not a directory
        {"/missing", "*", true, ""},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.expected, FMItem(row.dir).findFirst(row.pattern, row.recursive))
            << row.dir << " " << row.pattern << (row.recursive ? " recursive" : "");
}

TEST_F(FMItemTest, FindAll) {
    // host0 matches and is not descended into; x and y each hold two matches.
    ASSERT_TRUE(fs.writeFile("/f/host0/host9", ""));
    ASSERT_TRUE(fs.writeFile("/f/x/host1", ""));
    ASSERT_TRUE(fs.writeFile("/f/x/host2", ""));
    ASSERT_TRUE(fs.writeFile("/f/y/z/host3", ""));
    ASSERT_TRUE(fs.writeFile("/f/y/z/host4", ""));
    ASSERT_TRUE(fs.writeFile("/f/other", ""));
    ASSERT_TRUE(fs.writeFile("/g/x/host1", ""));
    ASSERT_TRUE(fs.writeFile("/g/x/host2", ""));
    ASSERT_TRUE(fs.writeFile("/g/y/host3", ""));
    ASSERT_TRUE(fs.writeFile("/g/y/host4", ""));

    Common::list<FMItem> out;
    out.push_back(FMItem("/already/there"));
    EXPECT_EQ(5u, FMItem("/f").findAll("host*", out, true, false));
    EXPECT_EQ(6u, out.size()) << "appends to the list";
    EXPECT_EQ(std::set<std::string>({"/already/there", "/f/host0", "/f/x/host1", "/f/x/host2",
                                     "/f/y/z/host3", "/f/y/z/host4"}),
              paths(out));

    out.clear();
    EXPECT_EQ(1u, FMItem("/f").findAll("host*", out, false, false));
    EXPECT_EQ(std::set<std::string>({"/f/host0"}), paths(out));

    // With firstOnly each directory contributes at most one match of its own,
    // and a match below never stops the scan above.
    out.clear();
    EXPECT_EQ(2u, FMItem("/g").findAll("host*", out, true, true));
    std::set<std::string> found = paths(out);
    EXPECT_EQ(1u, found.count("/g/x/host1") + found.count("/g/x/host2"));
    EXPECT_EQ(1u, found.count("/g/y/host3") + found.count("/g/y/host4"));

    out.clear();
    EXPECT_EQ(0u, FMItem("/g").findAll("host*", out, false, true));
    EXPECT_EQ(0u, FMItem("/missing").findAll("*", out, true, false));
    EXPECT_EQ(0u, out.size());
}

// An item that remembers its listings gives the searches the same answers
// as one that does not, reads each directory once (a directory changed
// after its first listing keeps its first entries), and hands the record on
// to what it finds and to copies, which keep it alive after the item is gone.
TEST_F(FMItemTest, RememberedListingsAnswerAsFreshOnesAndAreReadOnce) {
    for (const char *file :
         {"/r/a/scsi_generic/sg3", "/r/a/type", "/r/b/c/bsg/2:0:0:0", "/r/b/c/bsg/2:0:0:1"})
        ASSERT_TRUE(fs.writeFile(file, "")) << file;
    ASSERT_TRUE(fs.writeFile("/r/b/fast_path", "enabled\n"));
    ASSERT_TRUE(fs.symlink("/r/link", "b"));

    struct Search {
        const char *pattern;
        bool recursive;
        bool firstOnly;
    };
    const Search searches[] = {{"scsi_generic", true, true}, {"bsg", true, false},
                               {"bsg", true, true},          {"fast_*", true, false},
                               {"*", false, false},          {"sg*", true, false},
                               {"none", true, false}};
    FMItem remembering("/r");
    remembering.rememberListings();
    for (int round = 0; round < 2; ++round) {
        for (const Search &search : searches) {
            Common::list<FMItem> fresh;
            Common::list<FMItem> remembered;
            const unsigned int count =
                FMItem("/r").findAll(search.pattern, fresh, search.recursive, search.firstOnly);
            EXPECT_EQ(count, remembering.findAll(search.pattern, remembered, search.recursive,
                                                 search.firstOnly))
                << search.pattern << ", round " << round;
            EXPECT_EQ(paths(fresh), paths(remembered)) << search.pattern << ", round " << round;
            EXPECT_EQ(FMItem("/r").findFirst(search.pattern, search.recursive),
                      remembering.findFirst(search.pattern, search.recursive))
                << search.pattern << ", round " << round;
        }
    }

    // Later changes below it are not seen; a fresh item sees them.
    ASSERT_TRUE(fs.writeFile("/r/b/c/bsg/2:0:0:2", ""));
    ASSERT_TRUE(fs.writeFile("/r/new", ""));
    Common::list<FMItem> out;
    EXPECT_EQ(2u, remembering.findAll("2:0:0:*", out, true, false));
    EXPECT_EQ(3u, FMItem("/r").findAll("2:0:0:*", out, true, false));
    Common::list<FMItem> listed;
    EXPECT_EQ(3u, remembering.list(listed));
    EXPECT_EQ(4u, FMItem("/r").list(listed));

    // What it finds and its copies carry the record, beyond its own life.
    Common::list<FMItem> found;
    {
        FMItem owner("/r");
        owner.rememberListings();
        ASSERT_EQ(1u, owner.findAll("c", found, true, false));
        FMItem copy(owner);
        ASSERT_TRUE(fs.writeFile("/r/b/late", ""));
        EXPECT_EQ("", copy.findFirst("late", true));
        EXPECT_EQ("/r/b/late", FMItem("/r").findFirst("late", true));
    }
    ASSERT_TRUE(fs.writeFile("/r/b/c/later", ""));
    Common::list<FMItem> below;
    EXPECT_EQ(1u, found.begin()->list(below));
    EXPECT_EQ(std::set<std::string>({"/r/b/c/bsg"}), paths(below));
    FMItem plain(found.begin()->path());
    EXPECT_EQ(2u, plain.list(below));
}

TEST(FMItemText, DirNameAndBaseName) {
    struct Row {
        std::string path, dir, base;
    };
    const std::vector<Row> rows = {
        {"/a/b/", "/a", "b"}, {"/a/b", "/a", "b"},
        {"a", ".", "a"},      {"/", "/", "/"},
        {"", ".", "."},       {"/sys/block//sda", "/sys/block", "sda"},
        {"/x", "/", "x"},     {"rel/dir/", "rel", "dir"},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(row.dir, FMItem::dirName(row.path)) << "\"" << row.path << "\"";
        EXPECT_EQ(row.base, FMItem::baseName(row.path)) << "\"" << row.path << "\"";
        EXPECT_EQ(row.dir, FMItem(row.path).dirName()) << "\"" << row.path << "\"";
        EXPECT_EQ(row.base, FMItem(row.path).baseName()) << "\"" << row.path << "\"";
    }
}

TEST_F(FMItemTest, RealPathDepthAndAncestor) {
    EXPECT_EQ(HOST_DIR, FMItem::realPath("/sys/class/scsi_host/host0"));
    EXPECT_EQ(HOST_DIR, FMItem::realPath("/sys/class/scsi_host/../scsi_host/host0/"));
    EXPECT_EQ("", FMItem::realPath("/sys/missing"));
    EXPECT_EQ("", FMItem::realPath("/sys/dangling"));
    EXPECT_EQ("/", FMItem::realPath("/"));
    EXPECT_EQ("host0", FMItem::realBaseName("/sys/class/scsi_host/host0"));

    EXPECT_EQ(0u, FMItem::depth("/"));
    EXPECT_EQ(2u, FMItem::depth("/sys/block"));
    EXPECT_EQ(6u, FMItem::depth("/sys/class/scsi_host/host0"));
    EXPECT_EQ(1u, FMItem::depth("/sys/missing"));

    EXPECT_EQ("sda", FMItem::ancestor("/sys/block/sda", 0));
    EXPECT_EQ("/sys/block", FMItem::ancestor("/sys/block/sda", 1));
    EXPECT_EQ("/sys", FMItem::ancestor("/sys/block/sda", 2));
    EXPECT_EQ("/", FMItem::ancestor("/sys/block/sda", 3));
    EXPECT_EQ("/", FMItem::ancestor("/sys/block/sda", 9));
    EXPECT_EQ("/sys/devices/pci0000:00/0000:00:1c.0",
              FMItem::ancestor("/sys/class/scsi_host/host0", 2));
}

TEST_F(FMItemTest, CopiesCarryStatusOnlyWhenTheItemExists) {
    FMItem file("/sys/attr/class");
    ASSERT_TRUE(file.open());
    FMItem copy(file);
    EXPECT_EQ("/sys/attr/class", copy.path());
    EXPECT_TRUE(copy.isRegularFile());
    EXPECT_EQ(7, copy.status().st_size);
    EXPECT_EQ(nullptr, copy.file()) << "a copy has no stream";
    file.close();

    FMItem missing("/sys/none");
    missing.exists();
    FMItem assigned("/sys/attr/class");
    ASSERT_TRUE(assigned.exists());
    assigned = missing;
    EXPECT_EQ("/sys/none", assigned.path());
    EXPECT_EQ(ENOENT, assigned.lastError());
    EXPECT_EQ(0, assigned.status().st_mode);
    EXPECT_EQ(0, assigned.status().st_size);
}
