/*
 * Checks how the code finds or creates an Adaptec controller's /dev/aacN node, sends raw SRBs
 * through it and probes the adapter for its SCSI address and driver version. The node tests run on
 * a fake file tree with a replaced mknod, whose recorded calls and chosen result are file-wide
 * variables that SetUp must reset. The SRB and probe tests run on a simulated kernel: a test
 * scripts the answers first, makes the call, then decodes the recorded requests and compares them
 * with what should have been sent. Tables of rows renew the kernel or clear its calls for each
 * row, so that nothing of one case reaches the next.
 */
#include "deviceaddress.h"
#include "devicenode.h"
#include "linux_sis.h"
#include "requestrecords.h"

#include "sim/fakefs.h"
#include "sim/sim_aac.h"
#include "sim/sim_sgio.h"
#include "sim/simkernel.h"
#include "simtest/simmachinetest.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace Interface::SysMod;
using Sim::Bytes;

namespace {

// The adapter's PCI function in sysfs. The host directory below it ties the adapter to a SCSI host
// number, and the probe tests hang their SCSI devices below it too.
const char *const ADAPTER = "/sys/devices/pci0000:00/0000:00:02.0/0000:05:00.0";
// The aac entry must carry the number in AAC_MAJOR, since the tests compare device numbers built
// from that constant with those the code reads from here.
const char *const PROC_DEVICES = "Character devices:\n  1 mem\n 10 misc\n250 aac\n254 gpiochip\n"
                                 "\nBlock devices:\n  8 sd\n";
const unsigned AAC_MAJOR = 250;

// The node-creation seam: records each call and then does what the test asks.
struct MknodCall {
    std::string path;
    mode_t mode;
    dev_t device;
};
// Filled by both replacement functions and shared by all tests of the fixture. A test that makes
// several attempts clears it in between to count each one alone.
std::vector<MknodCall> s_mknodCalls;
int s_mknodResult = 0; // 0: create for real; otherwise fail with this errno

int recordingMknod(const char *path, mode_t mode, dev_t device) {
    // Recorded before the result is chosen, so a refused attempt counts as well.
    s_mknodCalls.push_back(MknodCall{path, mode, device});
    if (s_mknodResult != 0) {
        errno = s_mknodResult;
        return -1;
    }
    // The real call may still fail, because creating a character device needs a privilege the test
    // may not have. Its result and errno pass through unchanged.
    return ::mknod(path, mode, device);
}

// Creation that claims success but leaves nothing behind.
int pretendingMknod(const char *path, mode_t mode, dev_t device) {
    s_mknodCalls.push_back(MknodCall{path, mode, device});
    return 0;
}

// Gives each test an empty /dev, a /proc/devices that lists aac, and the recording mknod. The
// function replaced is kept and put back in TearDown, since the setting is global and would
// otherwise reach later tests.
class SisNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        s_mknodCalls.clear();
        s_mknodResult = 0;
        m_previous = setMknodFunction(&recordingMknod);
        ASSERT_TRUE(fs.mkdir("/dev"));
        ASSERT_TRUE(fs.writeFile("/proc/devices", PROC_DEVICES));
    }
    void TearDown() override { setMknodFunction(m_previous); }

    // SCSI hosts: number and driver name (empty: proc_name is a directory).
    void addHost(unsigned number, const std::string &driver) {
        // With an empty driver name, proc_name becomes a directory, which makes a host entry that
        // must not be counted.
        std::string dir = "/sys/class/scsi_host/host" + std::to_string(number);
        if (driver.empty())
            ASSERT_TRUE(fs.mkdir(dir + "/proc_name"));
        else
            ASSERT_TRUE(fs.writeFile(dir + "/proc_name", driver + "\n"));
    }
    void adapterHost(unsigned number) {
        // Only the directory's name matters: its number says which SCSI host belongs to the
        // adapter.
        ASSERT_TRUE(fs.mkdir(std::string(ADAPTER) + "/host" + std::to_string(number)));
    }
    // Creates a character device in the tree; false when this system forbids it.
    bool makeCharDevice(const std::string &path, unsigned majorNumber, unsigned minorNumber) {
        // Goes to mknod directly and not through the seam, so preparing a node adds nothing to
        // s_mknodCalls.
        return ::mknod(fs.hostPath(path).c_str(), S_IFCHR | 0600,
                       makedev(majorNumber, minorNumber)) == 0;
    }
    struct stat statOf(const std::string &path) {
        struct stat st;
        // Zeroed first, so a missing path yields mode 0 and fails every file type check. lstat
        // looks at the entry itself and does not follow a link.
        std::memset(&st, 0, sizeof(st));
        ::lstat(fs.hostPath(path).c_str(), &st);
        return st;
    }

    Sim::FakeFs fs;
    MknodFunction m_previous = nullptr;
};

} // namespace

// The minor number is the count of aacraid hosts numbered below the adapter's own host. With
// aacraid on hosts 2 and 5 and the adapter on 5, only host 2 is lower, so the node is /dev/aac1;
// the mpt3sas host 3 does not count. With hosts 1 and 7 and the adapter on 9, both count and give
// /dev/aac2.
TEST_F(SisNodeTest, MinorNumberCountsEarlierAacraidHosts) {
    struct Row {
        const char *name;
        std::vector<std::pair<unsigned, std::string>> hosts;
        unsigned adapterHost;
        std::string node;
    };
    const std::vector<Row> rows = {
        {"first adapter", {{2, "aacraid"}, {3, "mpt3sas"}, {5, "aacraid"}}, 2, "/dev/aac0"},
        {"second adapter behind another driver",
         {{2, "aacraid"}, {3, "mpt3sas"}, {5, "aacraid"}},
         5,
         "/dev/aac1"},
        {"host 0", {{0, "aacraid"}}, 0, "/dev/aac0"},
        {"only regular files count", {{0, "aacraid"}, {1, ""}, {2, "aacraid"}}, 3, "/dev/aac2"},
        {"gaps in host numbers", {{1, "aacraid"}, {7, "aacraid"}}, 9, "/dev/aac2"},
    };
    for (const Row &row : rows) {
        // Hosts left from the row before would raise the count, and a node left in /dev could make
        // the creation needless, so both trees start afresh.
        fs.remove("/sys");
        fs.remove("/dev");
        ASSERT_TRUE(fs.mkdir("/dev"));
        for (const auto &host : row.hosts)
            addHost(host.first, host.second);
        adapterHost(row.adapterHost);
        s_mknodCalls.clear();
        s_mknodResult = 0;
        std::string node;
        // The result is kept instead of asserted: the name and the recorded call must be right
        // even where the system refuses to create the device.
        bool ok = GetAACNodeName(ADAPTER, node);
        EXPECT_EQ(row.node, node) << row.name;
        ASSERT_EQ(1u, s_mknodCalls.size()) << row.name;
        // Takes the last character as the minor number, so the rows can only name nodes with one
        // digit.
        unsigned expectedMinor = unsigned(row.node[row.node.size() - 1] - '0');
        EXPECT_EQ(makedev(AAC_MAJOR, expectedMinor), s_mknodCalls[0].device) << row.name;
        if (ok)
            EXPECT_TRUE(S_ISCHR(statOf(row.node).st_mode)) << row.name;
        else
            EXPECT_EQ(EPERM, errno) << row.name << ": creation refused by this system";
    }
}

TEST_F(SisNodeTest, MissingNodeIsCreatedWithoutPermissionBits) {
    addHost(4, "aacraid");
    adapterHost(4);
    std::string node;
    bool ok = GetAACNodeName(ADAPTER, node);
    EXPECT_EQ("/dev/aac0", node);
    ASSERT_EQ(1u, s_mknodCalls.size());
    EXPECT_EQ(fs.hostPath("/dev/aac0"), s_mknodCalls[0].path); // below the test root
    // The type bit alone, without permission bits. The node made from it therefore has 07777 all
    // clear, as checked further down.
    EXPECT_EQ(mode_t(S_IFCHR), s_mknodCalls[0].mode);
    EXPECT_EQ(makedev(AAC_MAJOR, 0), s_mknodCalls[0].device);
    // The checks above hold on any system. Those below need a real node, hence the skip only here.
    if (!ok)
        GTEST_SKIP() << "this system does not let the test create character devices";
    struct stat st = statOf("/dev/aac0");
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(mode_t(0), st.st_mode & 07777);
    EXPECT_EQ(makedev(AAC_MAJOR, 0), st.st_rdev);
}

// An existing node is kept only if it is a character device with the right major and minor number.
// Anything else is removed and made anew, except a directory with content, which stays and makes
// the call fail. Host 0 is the one aacraid host below the adapter's host 1, so every row works on
// /dev/aac1.
TEST_F(SisNodeTest, ExistingNodeDecision) {
    struct Row {
        const char *name;
        int kind; // 0 right device, 1 other major, 2 other minor, 3 regular file, 4 directory
        bool recreated;
        bool result;
    };
    const Row rows[] = {
        {"right device is used as it is", 0, false, true},
        {"another major is replaced", 1, true, true},
        {"another minor is replaced", 2, true, true},
        {"a regular file is replaced", 3, true, true},
        {"a directory cannot be replaced", 4, false, false},
    };
    addHost(0, "aacraid");
    addHost(1, "aacraid");
    adapterHost(1);
    for (const Row &row : rows) {
        fs.remove("/dev/aac1");
        bool made = true;
        switch (row.kind) {
        case 0:
            made = makeCharDevice("/dev/aac1", AAC_MAJOR, 1);
            break;
        case 1:
            made = makeCharDevice("/dev/aac1", AAC_MAJOR + 1, 1);
            break;
        case 2:
            made = makeCharDevice("/dev/aac1", AAC_MAJOR, 0);
            break;
        case 3:
            made = fs.writeFile("/dev/aac1", "not a node");
            break;
        case 4:
            // The entry below makes /dev/aac1 a directory that is not empty, so neither unlink nor
            // rmdir could remove it.
            made = fs.mkdir("/dev/aac1/inside");
            break;
        }
        if (!made)
            GTEST_SKIP() << "this system does not let the test create character devices";
        // The inode tells whether a right node was left alone. A new file can be given a freed
        // inode number, so row 0 also requires that mknod was not called.
        ino_t before = statOf("/dev/aac1").st_ino;
        s_mknodCalls.clear();
        std::string node;
        // The name is expected in every row, also in the one that fails, so a caller must go by
        // the return value and not by the name.
        EXPECT_EQ(row.result, GetAACNodeName(ADAPTER, node)) << row.name;
        EXPECT_EQ("/dev/aac1", node) << row.name;
        struct stat after = statOf("/dev/aac1");
        if (row.kind == 0) {
            EXPECT_TRUE(s_mknodCalls.empty()) << row.name;
            EXPECT_EQ(before, after.st_ino) << row.name; // not deleted and made again
        } else if (row.recreated) {
            EXPECT_EQ(1u, s_mknodCalls.size()) << row.name;
            EXPECT_TRUE(S_ISCHR(after.st_mode)) << row.name;
            EXPECT_EQ(makedev(AAC_MAJOR, 1), after.st_rdev) << row.name;
            EXPECT_EQ(mode_t(0), after.st_mode & 07777) << row.name;
        } else {
            EXPECT_TRUE(S_ISDIR(after.st_mode)) << row.name; // nothing below it was removed
        }
    }
}

// Two ways for creation to go wrong: mknod reports an error, or it reports success and no node
// appears. The second shows that the result on disk is looked at after the call. Each attempt
// calls mknod once, so there is no retry.
TEST_F(SisNodeTest, CreationThatDoesNotYieldADeviceFails) {
    addHost(0, "aacraid");
    adapterHost(0);
    std::string node;
    s_mknodResult = EPERM;
    EXPECT_FALSE(GetAACNodeName(ADAPTER, node));
    EXPECT_EQ(1u, s_mknodCalls.size());

    // The function returned here can be dropped: m_previous still holds the one that TearDown puts
    // back.
    setMknodFunction(&pretendingMknod);
    s_mknodCalls.clear();
    EXPECT_FALSE(GetAACNodeName(ADAPTER, node));
    EXPECT_EQ(1u, s_mknodCalls.size());
    EXPECT_EQ("/dev/aac0", node);
}

// Follows the order of the steps. Without a host directory the call stops before it touches the
// name; without a major number it stops after the name is set but before mknod.
TEST_F(SisNodeTest, MissingHostOrMajor) {
    std::string node = "unchanged";
    EXPECT_FALSE(GetAACNodeName(ADAPTER, node)); // no host entry
    EXPECT_EQ("unchanged", node);

    // No host is listed under /sys/class/scsi_host, so the count of earlier ones is 0 and the name
    // becomes /dev/aac0.
    adapterHost(0);
    ASSERT_TRUE(fs.writeFile("/proc/devices", "Character devices:\n  1 mem\n"));
    EXPECT_FALSE(GetAACNodeName(ADAPTER, node));
    EXPECT_EQ("/dev/aac0", node); // named before the major number is looked up
    fs.remove("/proc/devices");
    EXPECT_FALSE(GetAACNodeName(ADAPTER, node));
    EXPECT_TRUE(s_mknodCalls.empty());
}

// --- raw SRB -----------------------------------------------------------------

namespace {

const char *const AAC_NODE = "/dev/aac0";
// READ(10) of one block at address 16. Tests that pass a length of 6 send just its first six
// bytes.
const uint8_t READ10[10] = {0x28, 0, 0, 0, 0, 0x10, 0, 0, 1, 0};

class SisSrbTest : public Sim::SimMachineTest {
protected:
    void SetUp() override { ASSERT_TRUE(fs.deviceNode(AAC_NODE)); }
};

} // namespace

// Builds the whole 120-byte request by hand and compares every byte, so a moved field or an
// uncleared gap shows up.
TEST_F(SisSrbTest, RequestByteByByte) {
    Sim::SrbReply reply;
    reply.data = Bytes(512, 0x6B);
    kernel.addDevice(AAC_NODE).expect(FSACTL_SEND_RAW_SRB, Sim::answerRawSrb(reply));
    DeviceNode node(AAC_NODE);
    std::vector<uint8_t> data(512, 0);
    uint32_t transferred = 0, senseLength = 0;
    // Both statuses start at 0xEE, a value the reply does not give, to prove that they are
    // written.
    uint8_t sense[32], scsiStatus = 0xEE, srbStatus = 0xEE;
    ASSERT_TRUE(SendRawSRB(node, 1, 5, 0, sizeof(READ10), READ10, transferred, data.data(), 512,
                           Command::DIRECTION_READ, senseLength, sense, sizeof(sense), scsiStatus,
                           srbStatus));
    kernel.expectAllConsumed();
    Sim::SrbSent sent = Sim::decodeRawSrb(kernel.calls().at(0));
    ASSERT_EQ(120u, sent.request.size());
    // Starts as zeros, so whatever is not filled in below must also be zero as sent, such as bytes
    // 46 to 51 after the 10-byte CDB.
    Bytes expected(120, 0);
    // Nine 32-bit values at offsets 0 to 32. Among them are the address 1, 5, 0 from the call, the
    // read flag 0x40 and the CDB length 10. The 68 is where the s/g entry ends: 36 bytes of
    // fields, 16 for the CDB, 4 for the entry count and 12 for the entry.
    const uint32_t fields[] = {0, 1, 5, 0, 0, 0x40, 68, 0, 10};
    for (size_t i = 0; i < 9; ++i)
        std::memcpy(expected.data() + 4 * i, &fields[i], 4);
    std::memcpy(expected.data() + 36, READ10, sizeof(READ10));
    expected[52] = 1; // one s/g entry
    // The s/g entry carries the address of the caller's own buffer, so the data must arrive there
    // without a copy, and the buffer must stay valid during the call.
    uint64_t address = uint64_t(uintptr_t(data.data()));
    std::memcpy(expected.data() + 56, &address, 8);
    const uint32_t count = 512;
    std::memcpy(expected.data() + 64, &count, 4);
    EXPECT_EQ(expected, sent.request);
    EXPECT_EQ(512u, transferred);
    EXPECT_EQ(0x6B, data[511]);
    EXPECT_EQ(0, scsiStatus);
    EXPECT_EQ(1, srbStatus);
    EXPECT_EQ(0u, senseLength);
}

// An s/g entry takes 12 bytes, so a request that moves no data shrinks from 120 to 108 bytes and
// its count from 68 to 56. The flags for both directions are those for read and write together,
// 0x40 | 0x80 = 0xC0. Scan is sent just like no data.
TEST_F(SisSrbTest, DirectionsAndSizes) {
    using namespace Command;
    struct Row {
        uint32_t direction;
        uint32_t flags;
        size_t size;
        uint32_t count;
        uint32_t sgCount;
    };
    const Row rows[] = {
        {DIRECTION_READ, 0x40, 120, 68, 1}, {DIRECTION_WRITE, 0x80, 120, 68, 1},
        {DIRECTION_BOTH, 0xC0, 120, 68, 1}, {DIRECTION_NONE, 0x00, 108, 56, 0},
        {DIRECTION_SCAN, 0x00, 108, 56, 0},
    };
    Sim::SimDevice &dev = kernel.addDevice(AAC_NODE);
    // A standing answer, not a step, as one device serves all five rows.
    dev.on(FSACTL_SEND_RAW_SRB, Sim::answerRawSrb(Sim::SrbReply()));
    for (const Row &row : rows) {
        // Without this, at(0) below would go on decoding the first row's request.
        kernel.clearCalls();
        DeviceNode node(AAC_NODE);
        std::vector<uint8_t> data(64, 0x19);
        bool moves = row.sgCount != 0;
        uint32_t transferred = 0, senseLength = 0;
        uint8_t scsiStatus = 0, srbStatus = 0;
        ASSERT_TRUE(SendRawSRB(node, 0, 0, 0, 6, READ10, transferred, moves ? data.data() : nullptr,
                               moves ? 64 : 0, row.direction, senseLength, nullptr, 0, scsiStatus,
                               srbStatus))
            << row.direction;
        Sim::SrbSent sent = Sim::decodeRawSrb(kernel.calls().at(0));
        EXPECT_EQ(row.size, sent.request.size()) << row.direction;
        EXPECT_EQ(row.flags, sent.flags) << row.direction;
        EXPECT_EQ(row.count, sent.count) << row.direction;
        EXPECT_EQ(row.sgCount, sent.sgCount) << row.direction;
        // Only the directions that write hand the buffer's bytes to the driver; for a plain read
        // its old content must not show up as output.
        EXPECT_EQ(row.direction == DIRECTION_WRITE || row.direction == DIRECTION_BOTH
                      ? Bytes(64, 0x19)
                      : Bytes(),
                  sent.dataOut)
            << row.direction;
    }
}

// The number of sense bytes copied is the smallest of three: what the reply claims, the 32 bytes
// its field holds, and the caller's buffer. A claim of 200 with a buffer of 96 gives 32; 24 bytes
// with a buffer of 16 give 16. The length reported is the number copied, not the number claimed.
TEST_F(SisSrbTest, SenseCopyStaysInsideTheReply) {
    struct Row {
        const char *name;
        size_t senseBytes; // bytes the reply's sense field holds
        bool claim;        // the reply claims claimed bytes instead
        uint32_t claimed;
        uint32_t bufferSize; // caller's sense buffer (0: none given)
        uint32_t copied;
    };
    const Row rows[] = {
        {"fixed sense", 18, false, 0, 32, 18},
        {"full field", 32, false, 0, 96, 32},
        {"claims more than the reply holds", 32, true, 200, 96, 32},
        {"claims the maximum", 32, true, 0xFFFFFFFFu, 256, 32},
        {"caller's buffer is smaller", 24, false, 0, 16, 16},
        {"no sense", 0, false, 0, 32, 0},
        {"no buffer", 18, false, 0, 0, 0},
    };
    for (const Row &row : rows) {
        Sim::SimKernel &local = renewKernel(row.name);
        Sim::SrbReply reply;
        reply.scsiStatus = 2;
        // Only the low byte fits the caller's variable: 0x1284 is reported as 0x84.
        reply.srbStatus = 0x1284; // low byte reported
        for (size_t i = 0; i < row.senseBytes; ++i)
            reply.sense.push_back(uint8_t(0xA0 + i));
        reply.overrideSenseSize = row.claim;
        reply.senseDataSize = row.claimed;
        local.addDevice(AAC_NODE).expect(FSACTL_SEND_RAW_SRB, Sim::answerRawSrb(reply));
        DeviceNode node(AAC_NODE);
        // The 16 extra bytes are a guard zone behind the size told to the call. They also keep the
        // vector from being empty in the row that passes no buffer.
        std::vector<uint8_t> sense(row.bufferSize + 16, 0xEE);
        uint32_t transferred = 0, senseLength = 0xEEEE;
        uint8_t scsiStatus = 0, srbStatus = 0;
        ASSERT_TRUE(SendRawSRB(
            node, 0, 1, 0, 6, READ10, transferred, nullptr, 0, Command::DIRECTION_NONE, senseLength,
            row.bufferSize ? sense.data() : nullptr, row.bufferSize, scsiStatus, srbStatus))
            << row.name;
        EXPECT_EQ(row.copied, senseLength) << row.name;
        EXPECT_EQ(2, scsiStatus) << row.name;
        EXPECT_EQ(0x84, srbStatus) << row.name;
        // Bytes up to the copied count follow the pattern from 0xA0; all later ones, the guard
        // zone included, must still be 0xEE.
        for (size_t i = 0; i < sense.size(); ++i)
            ASSERT_EQ(i < row.copied ? uint8_t(0xA0 + i) : 0xEE, sense[i])
                << row.name << " byte " << i;
    }
}

// Rows with error 0 are refused by the argument checks and must not reach the driver: 17 CDB bytes
// for a 16-byte field, or a data direction without a length or a buffer. The others make exactly
// one call and fail with it. Either way the transfer count and the SCSI status keep their old
// values.
TEST_F(SisSrbTest, RefusalsAndFailures) {
    struct Row {
        const char *name;
        uint32_t cdbLength;
        uint32_t direction;
        uint32_t dataLength;
        bool nullData;
        int error; // ioctl errno; 0 with no call expected
    };
    const Row rows[] = {
        {"CDB longer than its field", 17, Command::DIRECTION_NONE, 0, true, 0},
        {"read without length", 6, Command::DIRECTION_READ, 0, false, 0},
        {"write without buffer", 6, Command::DIRECTION_WRITE, 64, true, 0},
        {"driver without raw SRB", 6, Command::DIRECTION_NONE, 0, true, ENOTTY},
        {"driver error", 6, Command::DIRECTION_READ, 64, false, EIO},
    };
    for (const Row &row : rows) {
        Sim::SimKernel &local = renewKernel(row.name);
        Sim::SimDevice &dev = local.addDevice(AAC_NODE);
        if (row.error != 0)
            dev.expectFailure(FSACTL_SEND_RAW_SRB, row.error);
        DeviceNode node(AAC_NODE);
        // As long as the longest row claims, so the pointer and the length agree even for the CDB
        // that must be refused.
        uint8_t cdb[17] = {};
        std::vector<uint8_t> data(64);
        uint32_t transferred = 0xEEEE, senseLength = 0xEEEE;
        uint8_t scsiStatus = 0xEE, srbStatus = 0xEE;
        EXPECT_FALSE(SendRawSRB(node, 0, 0, 0, row.cdbLength, cdb, transferred,
                                row.nullData ? nullptr : data.data(), row.dataLength, row.direction,
                                senseLength, nullptr, 0, scsiStatus, srbStatus))
            << row.name;
        EXPECT_EQ(row.error != 0 ? 1u : 0u, local.calls().size()) << row.name;
        EXPECT_EQ(0xEEEEu, transferred) << row.name;
        EXPECT_EQ(0xEE, scsiStatus) << row.name;
        local.expectAllConsumed();
    }
}

// The count reported comes from the reply, not from the request: 100 of 512 bytes, and the rest of
// the buffer stays as it was.
TEST_F(SisSrbTest, ShortTransferIsReported) {
    Sim::SrbReply reply;
    reply.data = Bytes(100, 0x01);
    kernel.addDevice(AAC_NODE).expect(FSACTL_SEND_RAW_SRB, Sim::answerRawSrb(reply));
    DeviceNode node(AAC_NODE);
    std::vector<uint8_t> data(512, 0);
    uint32_t transferred = 0, senseLength = 0;
    uint8_t scsiStatus = 0, srbStatus = 0;
    ASSERT_TRUE(SendRawSRB(node, 0, 0, 0, 10, READ10, transferred, data.data(), 512,
                           Command::DIRECTION_READ, senseLength, nullptr, 0, scsiStatus,
                           srbStatus));
    EXPECT_EQ(100u, transferred);
    EXPECT_EQ(0x01, data[99]);
    EXPECT_EQ(0x00, data[100]);
}

// --- adapter probe -----------------------------------------------------------------

namespace {

// Provides the node and the fields a probe starts from. The driver version begins as "old", so a
// test can tell whether the probe replaced it.
class SisProbeTest : public Sim::SimMachineTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs.deviceNode(AAC_NODE));
        fields[DeviceAddress::adapterId] = ADAPTER;
        fields[DeviceAddress::nodeName] = AAC_NODE;
        fields[DeviceAddress::driverVersion] = "old";
    }

    // A SCSI device below host 2 of some PCI function, seen in /sys/class/scsi_device.
    void addScsiDevice(const std::string &pci, const std::string &name, const std::string &type,
                       const std::string &model) {
        // The target directory takes the name without its last part: 2:1:5:0 lies in target2:1:5.
        std::string device = pci + "/host2/target" + name.substr(0, name.rfind(':')) + "/" + name;
        ASSERT_TRUE(fs.writeFile(device + "/type", type + "\n"));
        ASSERT_TRUE(fs.writeFile(device + "/model", model + "\n"));
        std::string classEntry = device + "/scsi_device/" + name;
        ASSERT_TRUE(fs.mkdir(classEntry));
        // Relative to the class entry's own directory: three steps up lead past scsi_device and
        // the device to the target directory, and the name leads down to the device again.
        ASSERT_TRUE(fs.symlink(classEntry + "/device", "../../../" + name));
        // The class link resolves to a path below the PCI function, which is what allows a device
        // to be matched to its adapter.
        ASSERT_TRUE(fs.symlink("/sys/class/scsi_device/" + name, classEntry));
    }

    DeviceAddress::Fields fields;
};

} // namespace

// The full sequence: adapter information, supplemental information, then the driver revision. The
// address comes from the second reply and is stored as both protocol and parent address.
TEST_F(SisProbeTest, SupplementalInformationNamesTheAdapter) {
    Sim::SimDevice &dev = kernel.addDevice(AAC_NODE);
    dev.expect(FSACTL_SENDFIB, Sim::answerFib(Sim::adapterInfoReply(true)));
    dev.expect(FSACTL_SENDFIB, Sim::answerFib(Sim::supplementReply(1, 5, 0)));
    // The text starts from the last byte: 7, 0, 3, 1 with build 41000 reads 1.3.7.41000. The byte
    // at index 1 is left out.
    const uint8_t version[4] = {7, 0, 3, 1};
    dev.expect(FSACTL_MINIPORT_REV_CHECK, Sim::answerRevision(version, 41000));
    ASSERT_TRUE(Discovery::DiscoverSISAdapter(fields));
    kernel.expectAllConsumed();
    EXPECT_EQ("SCSI:1:5:0", fields[DeviceAddress::protocolAddress]);
    EXPECT_EQ("SCSI:1:5:0", fields[DeviceAddress::parentAddress]);
    EXPECT_EQ("1.3.7.41000", fields[DeviceAddress::driverVersion]);

    // Calls 0 and 1 are the two FIBs, in this order; the revision check is a different ioctl and
    // is not decoded here.
    const uint16_t commands[2] = {703, 706};
    for (int i = 0; i < 2; ++i) {
        Sim::FibSent sent = Sim::decodeFib(kernel.calls().at(size_t(i)));
        ASSERT_TRUE(sent.valid);
        EXPECT_EQ(1u, sent.xferState);
        EXPECT_EQ(commands[i], sent.command);
        EXPECT_EQ(4, sent.structType);
        EXPECT_EQ(4, sent.size);
        EXPECT_EQ(512, sent.senderSize);
        // Everything but the header fields is zero as sent.
        Bytes rest(sent.fib.begin() + 12, sent.fib.end());
        EXPECT_EQ(Bytes(rest.size(), 0), rest) << commands[i];
    }
}

// An address of all zeros counts as no address. The probe then stops before the revision check, so
// the driver version stays "old".
TEST_F(SisProbeTest, ZeroAddressIsNotFound) {
    Sim::SimDevice &dev = kernel.addDevice(AAC_NODE);
    dev.expect(FSACTL_SENDFIB, Sim::answerFib(Sim::adapterInfoReply(true)));
    dev.expect(FSACTL_SENDFIB, Sim::answerFib(Sim::supplementReply(0, 0, 0)));
    EXPECT_FALSE(Discovery::DiscoverSISAdapter(fields));
    kernel.expectAllConsumed(); // no revision request
    EXPECT_EQ("old", fields[DeviceAddress::driverVersion]);
}

// When the adapter has no supplemental information, the address is taken from a SCSI device of
// type 13 below the same PCI function with the model Zenta Adapter. Its channel is lowered by one,
// but not below zero: channel 3 becomes 2, while 1 and 0 both become 0.
TEST_F(SisProbeTest, VirtualEnclosureProcessor) {
    struct Row {
        const char *name; // host:channel:target:lun
        const char *address;
    };
    const Row rows[] = {
        {"2:1:5:0", "SCSI:0:5:0"}, {"2:0:5:0", "SCSI:0:5:0"}, {"2:3:7:0", "SCSI:2:7:0"}};
    for (const Row &row : rows) {
        fs.remove("/sys");
        // Devices that do not qualify come first in the tree.
        addScsiDevice("/sys/devices/pci0000:00/0000:00:03.0", "2:0:9:0", "13", "Zenta Adapter");
        // Right adapter and model, wrong type; the next one has the right type and the wrong
        // model. Taking either would give target 1 or 2 and not the row's target.
        addScsiDevice(ADAPTER, "2:0:1:0", "0", "Zenta Adapter");
        addScsiDevice(ADAPTER, "2:0:2:0", "13", "Other Enclosure");
        // The trailing blanks must not prevent the match.
        addScsiDevice(ADAPTER, row.name, "13", "Zenta Adapter   ");
        Sim::SimKernel &local = renewKernel(row.name);
        // This device answers from its own settings and needs no scripted steps. Turning
        // supplemental off is what sends the probe to sysfs.
        Sim::SimAacAdapter &adapter = local.emplaceDevice<Sim::SimAacAdapter>(AAC_NODE);
        adapter.supplemental = false;
        adapter.version[3] = 9;
        adapter.build = 12;
        // The fields outlive a row, and two rows expect the same address, so a stale value could
        // pass for a new one.
        fields[DeviceAddress::protocolAddress].clear();
        ASSERT_TRUE(Discovery::DiscoverSISAdapter(fields)) << row.name;
        EXPECT_EQ(row.address, fields[DeviceAddress::protocolAddress]) << row.name;
        EXPECT_EQ(row.address, fields[DeviceAddress::parentAddress]) << row.name;
        EXPECT_EQ("9.0.0.12", fields[DeviceAddress::driverVersion]) << row.name;
        EXPECT_TRUE(Sim::consumed(local)) << row.name;
    }
}

// Each row breaks one step further along. Failures up to the supplemental information mean not
// found; a failed revision check does not, because the address is known by then, and the old
// driver version is kept.
TEST_F(SisProbeTest, Failures) {
    struct Row {
        const char *name;
        bool node;
        int fibError; // first FIB
        int supplementError;
        int revisionError;
        bool found;
    };
    const Row rows[] = {
        {"missing node", false, 0, 0, 0, false},
        {"adapter information fails", true, EIO, 0, 0, false},
        {"supplemental information fails", true, 0, EIO, 0, false},
        {"revision fails, address still found", true, 0, 0, EINVAL, true},
    };
    for (const Row &row : rows) {
        Sim::SimKernel &local = renewKernel(row.name);
        Sim::SimDevice &dev = local.addDevice(AAC_NODE);
        if (row.node) {
            // Steps are scripted only as far as the failing one. That all are consumed at the end
            // proves the probe got that far.
            if (row.fibError != 0) {
                dev.expectFailure(FSACTL_SENDFIB, row.fibError);
            } else {
                dev.expect(FSACTL_SENDFIB, Sim::answerFib(Sim::adapterInfoReply(true)));
                if (row.supplementError != 0) {
                    dev.expectFailure(FSACTL_SENDFIB, row.supplementError);
                } else {
                    dev.expect(FSACTL_SENDFIB, Sim::answerFib(Sim::supplementReply(0, 3, 0)));
                    dev.expectFailure(FSACTL_MINIPORT_REV_CHECK, row.revisionError);
                }
            }
        }
        // The device is registered under AAC_NODE in every row; the first row points the probe at
        // a path that has no node, so nothing is sent.
        fields[DeviceAddress::nodeName] = row.node ? AAC_NODE : "/dev/aac9";
        fields[DeviceAddress::driverVersion] = "old";
        EXPECT_EQ(row.found, Discovery::DiscoverSISAdapter(fields)) << row.name;
        EXPECT_EQ("old", fields[DeviceAddress::driverVersion]) << row.name;
        EXPECT_TRUE(Sim::consumed(local)) << row.name;
    }
}

// The one device present has type 0, so the search in sysfs finds nothing. The probe ends after
// its first request and leaves the address empty.
TEST_F(SisProbeTest, NoEnclosureProcessorMeansNotFound) {
    addScsiDevice(ADAPTER, "2:0:1:0", "0", "Zenta Adapter");
    Sim::SimAacAdapter &adapter = kernel.emplaceDevice<Sim::SimAacAdapter>(AAC_NODE);
    adapter.supplemental = false;
    EXPECT_FALSE(Discovery::DiscoverSISAdapter(fields));
    EXPECT_EQ(1u, kernel.calls().size()); // the adapter information only
    EXPECT_TRUE(fields[DeviceAddress::protocolAddress].empty());
}
