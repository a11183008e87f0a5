/*
 * Exercises the cache that sits in front of SCSI and BMIC passthrough requests: how a request
 * becomes a key, when a reply is stored, when it answers a later request and when it is dropped.
 * The key tests call the key functions directly. The fixture tests send requests to a simulated
 * kernel whose devices answer by rules, and tell a hit from a real send by counting ioctl calls.
 * Cache state outlives a single call and is shared by the devices of one adapter, so it is reset
 * around each test. Caching needs the master switch, then the default flag, then a state for the
 * adapter, in that order.
 */
#include "commandcache.h"

#include "cissstructures.h"
#include "deviceaddress.h"
#include "linux_sis.h"

#include "sim/fakefs.h"
#include "sim/sim_aac.h"
#include "sim/sim_arraycontroller.h"
#include "sim/sim_ciss.h"
#include "sim/sim_sgio.h"
#include "sim/simkernel.h"
#include "simtest/simmachinetest.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

using Interface::SysMod::CISS_PASSTHRU_IOCTL;
using Interface::SysMod::DeviceAddress;
using Interface::SysMod::FSACTL_SEND_RAW_SRB;
using Sim::Bytes;
namespace Command = Interface::SysMod::Command;

namespace {

const char *const ADAPTER = "/sys/devices/pci0000:00/0000:00:01.0/0000:03:00.0";
const char *const CACHE_OTHER_ADAPTER = "/sys/devices/pci0000:00/0000:00:02.0/0000:04:00.0";
const char *const CACHE_CISS_NODE = "/dev/tciss/c0d0";
const char *const AAC_NODE = "/dev/aac0";
const char *const CACHE_CONTROLLER_LUN = "CISS:0000000000000000";
const char *const CACHE_DRIVE_LUN = "CISS:0000004000000000";

// Builds a joined device address in which only the parts a test cares about vary. The adapter path
// matters most for the cache, since two addresses with the same adapter share one cache state,
// whatever their node or protocol address.
std::string addressText(const std::string &protocolAddress, int protocol = 0,
                        const std::string &deviceNumber = "", const std::string &adapter = ADAPTER,
                        const std::string &node = CACHE_CISS_NODE) {
    DeviceAddress::Fields fields;
    fields[DeviceAddress::adapterId] = adapter;
    fields[DeviceAddress::nodeName] = node;
    fields[DeviceAddress::deviceNumber] = deviceNumber;
    fields[DeviceAddress::protocolNumber] = std::to_string(protocol);
    fields[DeviceAddress::protocolAddress] = protocolAddress;
    fields[DeviceAddress::parentAddress] = CACHE_CONTROLLER_LUN;
    return DeviceAddress::join(fields);
}

// Byte i is seed + 7 * i modulo 256, so seed 1 gives 1, 8, 15 and so on. Because 7 is odd, the
// values repeat only after 256 bytes, which makes a shifted or truncated copy show up in a
// comparison.
Bytes cachePattern(size_t count, uint8_t seed) {
    Bytes out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = uint8_t(seed + i * 7);
    return out;
}

// One SCSI read with its own buffers.
struct Read {
    Bytes cdb;
    Bytes data;
    Bytes sense;
    // Holds raw pointers into the three vectors above, so a copied Read would still point at the
    // buffers of its source. The tests keep each Read as a local and pass its request by
    // reference.
    Command::SCSIRequest request;

    // Fills the buffers with 0xEE and both statuses with 0x77, so that a value the send or the
    // cache failed to write cannot pass for a real answer. An empty buffer is handed over as a
    // null pointer with length 0.
    explicit Read(const Bytes &commandBlock, size_t dataLength, size_t senseLength = 32,
                  uint32_t direction = Command::DIRECTION_READ)
        : cdb(commandBlock), data(dataLength, 0xEE), sense(senseLength, 0xEE) {
        request.direction = direction;
        request.timeout = 10;
        request.cdb = cdb.data();
        request.cdbLength = uint8_t(cdb.size());
        request.data = data.empty() ? nullptr : data.data();
        request.dataLength = uint32_t(data.size());
        request.sense = sense.empty() ? nullptr : sense.data();
        request.senseLength = uint32_t(sense.size());
        request.scsiStatus = 0x77;
        request.commandStatus = 0x77;
    }
};

// The first count bytes of pattern(size, seed).
Bytes patternPrefix(size_t size, uint8_t seed, size_t count) {
    // The count must not exceed size, since the end iterator is computed without a check.
    Bytes all = cachePattern(size, seed);
    return Bytes(all.begin(), all.begin() + count);
}

// A 6-byte INQUIRY with its allocation length in byte 4. That byte is cleared in the key, so
// inquiry(36) and inquiry(96) to one device share a cache entry.
Bytes inquiry(uint8_t allocation) { return Bytes{0x12, 0, 0, 0, allocation, 0}; }

// One BMIC read with its own buffers.
struct BmicRead {
    Bytes data;
    Bytes sense;
    Command::BMICRequest request;

    // Block number and drive index start at 0, and tests that need others overwrite them in the
    // request before sending. As in Read, the request points into this object's own vectors.
    BmicRead(uint8_t opcode, size_t dataLength, uint32_t blockCount = 0,
             uint32_t direction = Command::DIRECTION_READ)
        : data(dataLength, 0xEE), sense(32, 0xEE) {
        request.direction = direction;
        request.opcode = opcode;
        request.blockNumber = 0;
        request.driveIndex = 0;
        request.data = data.data();
        request.dataLength = uint32_t(dataLength);
        request.sense = sense.data();
        request.senseLength = 32;
        request.blockCount = blockCount;
    }
};

// Provides a machine with a simulated CISS controller behind one node. The second node exists from
// the start but gets its adapter only in the test that needs it.
class CommandCacheTest : public Sim::SimMachineTest {
protected:
    void SetUp() override {
        // Switches, states and stored replies may remain from whatever ran earlier in the process,
        // and the tests assume that all of them start out off or empty.
        resetCommandCache();
        ASSERT_TRUE(fs.deviceNode(CACHE_CISS_NODE));
        ASSERT_TRUE(fs.deviceNode(AAC_NODE));
        controller = &kernel.emplaceDevice<Sim::SimArrayController>(CACHE_CISS_NODE);
    }
    void TearDown() override {
        resetCommandCache();
        Sim::SimMachineTest::TearDown();
    }

    // The cache on, with one enabled state for ADAPTER.
    void enableForAdapter() {
        // The order matters: a change of the master switch drops the existing states and a new
        // state takes the default flag as it is when added. Adding the state first would lose it,
        // and setting the flag last would leave the state disabled.
        setCommandCacheEnabled(true);
        setDefaultCacheFlag(true);
        addDeviceCacheState(addressText(CACHE_CONTROLLER_LUN));
    }

    // Counts passthrough ioctls since the last kernel.clearCalls(), or since the start of the
    // test. An unchanged count after a read means that the cache answered it.
    size_t cissCalls() const { return kernel.callsFor(CISS_PASSTHRU_IOCTL).size(); }

    Sim::SimArrayController *controller = nullptr;
};

} // namespace

// --- keys --------------------------------------------------------------------

TEST(CommandCacheKey, AllocationLengthIsClearedPerCdbLength) {
    struct Row {
        const char *name;
        Bytes cdb;
        Bytes cleared; // CDB byte offsets that must read 0 in the key
    };
    // The position of the allocation length depends on the CDB size: byte 4 for 6 bytes, 7 to 8
    // for 10, 6 to 9 for 12 and 10 to 13 for 16. The 8-byte CDB has no such position, so nothing
    // of it is cleared.
    const Row rows[] = {
        {"6-byte", Bytes{0x12, 1, 0x83, 0, 0xFF, 0}, Bytes{4}},
        {"10-byte", Bytes{0x4D, 0, 0x2F, 0, 0, 0, 0, 0x12, 0x34, 0}, Bytes{7, 8}},
        {"12-byte", Bytes{0xA0, 0, 0, 0, 0, 0, 0x11, 0x22, 0x33, 0x44, 0, 0}, Bytes{6, 7, 8, 9}},
        {"16-byte", Bytes{0x9E, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0xAA, 0xBB, 0xCC, 0xDD, 0, 0},
         Bytes{10, 11, 12, 13}},
        {"8-byte (copied whole)", Bytes{1, 2, 3, 4, 5, 6, 7, 8}, Bytes{}},
    };
    std::string address = addressText("CISS:0102030405060708");
    for (const Row &row : rows) {
        Read read(row.cdb, 8);
        _SCSI_KEY key = makeSCSIKey(address, read.request);
        // A key starts with a constant byte, followed by 8 target bytes at offset 1 and 16 CDB
        // bytes at offset 9.
        EXPECT_EQ(0x53, key.bytes[0]) << row.name;
        EXPECT_EQ((Bytes{1, 2, 3, 4, 5, 6, 7, 8}), Bytes(key.bytes + 1, key.bytes + 9)) << row.name;
        // Shorter CDBs are padded with zeros to 16 bytes. The 6-byte row 12 01 83 00 FF 00
        // therefore becomes 12 01 83 00 00 00 and ten more zeros.
        Bytes expected(16, 0);
        std::copy(row.cdb.begin(), row.cdb.end(), expected.begin());
        for (uint8_t offset : row.cleared)
            expected[offset] = 0;
        EXPECT_EQ(expected, Bytes(key.bytes + 9, key.bytes + 25)) << row.name;

        // Keys are equal whatever the allocation length was.
        Bytes other = row.cdb;
        for (uint8_t offset : row.cleared)
            other[offset] = 0x5A;
        Read changed(other, 8);
        // Where nothing is cleared, other is still an exact copy of the row's CDB, so equal keys
        // are expected there as well.
        EXPECT_EQ(row.cleared.empty() ? other == row.cdb : true,
                  makeSCSIKey(address, changed.request) == key)
            << row.name;
    }
}

TEST(CommandCacheKey, TargetBytesByProtocolAddress) {
    struct Row {
        const char *protocolAddress;
        Bytes target;
    };
    // Target bytes come from the hexadecimal part of a CISS address, or from the last field of a
    // CSMI one, where the port 3 is left out. Short hex is filled up with zeros at the end: 0A0B
    // gives 0A 0B and six zeros. BMIC and SCSI addresses yield no target bytes, so the key has to
    // tell such devices apart by other means.
    const Row rows[] = {
        {"CISS:0102030405060708", Bytes{1, 2, 3, 4, 5, 6, 7, 8}},
        {"CSMI:3:500605B000000001", Bytes{0x50, 0x06, 0x05, 0xB0, 0, 0, 0, 1}},
        {"CISS:0A0B", Bytes{0x0A, 0x0B, 0, 0, 0, 0, 0, 0}},
        {"BMIC:3", Bytes(8, 0)},
        {"SCSI:0:1:0", Bytes(8, 0)},
        {"", Bytes(8, 0)},
    };
    for (const Row &row : rows) {
        Read read(inquiry(36), 36);
        _SCSI_KEY key = makeSCSIKey(addressText(row.protocolAddress), read.request);
        EXPECT_EQ(row.target, Bytes(key.bytes + 1, key.bytes + 9)) << row.protocolAddress;
    }
}

TEST(CommandCacheKey, DifferentDevicesNeverShareAKey) {
    // Each pair gives the same 8 target bytes; the devices differ all the same.
    struct Row {
        const char *name;
        std::string first;
        std::string second;
    };
    // The pairs differ in protocol number, device number or protocol address, alone or combined. A
    // key built from target bytes and CDB alone would merge each pair and hand one device the
    // reply of the other.
    const Row rows[] = {
        {"controller and logical drive by number", addressText(CACHE_CONTROLLER_LUN, 0),
         addressText("BMIC:0", 0, "0")},
        {"controller and drive known only by number", addressText(CACHE_CONTROLLER_LUN, 0),
         addressText("CISS:", 9, "0")},
        {"two drives known only by number", addressText("CISS:", 9, "3"),
         addressText("CISS:", 9, "4")},
        {"two logical drives by number", addressText("BMIC:1", 0, "1"),
         addressText("BMIC:2", 0, "2")},
        {"two SIS targets", addressText("SCSI:0:1:0", 2), addressText("SCSI:0:2:0", 2)},
    };
    for (const Row &row : rows) {
        Read read(inquiry(36), 36);
        _SCSI_KEY first = makeSCSIKey(row.first, read.request);
        _SCSI_KEY second = makeSCSIKey(row.second, read.request);
        // Equal target bytes are the premise of the row. Without this check a pair could pass
        // merely because its targets differ.
        EXPECT_EQ(0, std::memcmp(first.bytes + 1, second.bytes + 1, 8)) << row.name;
        EXPECT_FALSE(first == second) << row.name;
        // An ordered container takes two keys for the same one when neither is less than the
        // other, so operator< has to separate them as well as operator==.
        EXPECT_TRUE(first < second || second < first) << row.name;
    }
    // One device keeps one key.
    Read read(inquiry(36), 36);
    EXPECT_TRUE(makeSCSIKey(addressText(CACHE_DRIVE_LUN), read.request) ==
                makeSCSIKey(addressText(CACHE_DRIVE_LUN), read.request));
}

TEST(CommandCacheKey, BmicKeyLayout) {
    // The opcode takes bits 0 to 7, the block number bits 8 to 39 and the drive index bits 40 to
    // 55. With AB, 12345678 and BEEF the fields lie side by side, which makes a wrong shift
    // visible in the digits.
    EXPECT_EQ(0x00BEEF12345678ABull, makeBMICKey(0xAB, 0x12345678, 0xBEEF));
    EXPECT_EQ(0x11ull, makeBMICKey(0x11, 0, 0));
    // The largest 16-bit drive index leaves the top byte of the key at zero and does not spill
    // into the block number.
    EXPECT_EQ(0x00FFFF0000000000ull, makeBMICKey(0, 0, 0xFFFF));
}

// --- switches and states -----------------------------------------------------------

TEST_F(CommandCacheTest, SwitchesAndStates) {
    std::string address = addressText(CACHE_CONTROLLER_LUN);
    EXPECT_FALSE(getCommandCacheEnabled());
    EXPECT_FALSE(getDefaultCacheFlag());
    // Without a state these queries answer false. The check after the setter further down shows
    // that neither they nor the setter created one.
    EXPECT_FALSE(hasDeviceCacheState(address));
    EXPECT_FALSE(isDeviceCacheEnabled(address));
    EXPECT_FALSE(hasCachedCommands(address));

    // No state is created by the setters.
    setDeviceCacheEnabled(address, true);
    EXPECT_FALSE(hasDeviceCacheState(address));

    setCommandCacheEnabled(true);
    // The state copies the default flag at this moment. Raising the flag afterwards affects only
    // states that are added later, so this one has to be enabled by itself.
    addDeviceCacheState(address); // default flag false
    EXPECT_TRUE(hasDeviceCacheState(address));
    EXPECT_FALSE(isDeviceCacheEnabled(address));
    setDefaultCacheFlag(true);
    addDeviceCacheState(address); // an existing state is left alone
    EXPECT_FALSE(isDeviceCacheEnabled(address));
    setDeviceCacheEnabled(address, true);
    EXPECT_TRUE(isDeviceCacheEnabled(address));

    // Devices behind the adapter share its state; another adapter has none.
    EXPECT_TRUE(isDeviceCacheEnabled(addressText(CACHE_DRIVE_LUN)));
    EXPECT_FALSE(
        hasDeviceCacheState(addressText(CACHE_CONTROLLER_LUN, 0, "", CACHE_OTHER_ADAPTER)));

    // The same value again keeps the states; a new one drops them all, and
    // off also clears the default flag.
    setCommandCacheEnabled(true);
    EXPECT_TRUE(hasDeviceCacheState(address));
    setCommandCacheEnabled(false);
    EXPECT_FALSE(hasDeviceCacheState(address));
    EXPECT_FALSE(getDefaultCacheFlag());
    // Switching on again starts empty: the states dropped by switching off do not come back.
    setCommandCacheEnabled(true);
    EXPECT_FALSE(hasDeviceCacheState(address));
}

TEST_F(CommandCacheTest, ClearingEmptiesRepliesAndDiscoveriesButKeepsTheFlag) {
    enableForAdapter();
    std::string address = addressText(CACHE_CONTROLLER_LUN);
    Sim::CissReply reply;
    reply.data = cachePattern(36, 1);
    // A rule matches on the leading CDB bytes, so this one answers an INQUIRY of any page or
    // length.
    controller->addRule(Bytes{0x12}, reply);
    Read read(inquiry(36), 36);
    ASSERT_TRUE(sendSCSIWithCache(address, read.request, false, false));
    ASSERT_TRUE(hasCachedCommands(address));

    _CACHE_STATE *state = getDeviceCacheState(address);
    ASSERT_NE(nullptr, state);
    // No discovery runs in this test, so its results are planted by hand. Each list has a flag
    // that says whether it is valid, and a clear must reset both; a flag left set over an empty
    // list would read as a finished discovery that found nothing.
    state->physicalDevicesCached = true;
    state->physicalDevices[0].push_back("drive");
    state->logicalDeviceCache.cached = true;
    state->logicalDeviceCache.addresses.push_back("logical");
    state->logicalDeviceCache.numbers[1] = "logical";
    state->storageVolumesCached = true;
    state->storageVolumes.push_back("volume");

    // The state pointer is used again after this call, so the checks also rely on the state being
    // emptied in place and not replaced.
    clearDeviceCacheIfEnabled(address);
    EXPECT_FALSE(hasCachedCommands(address));
    EXPECT_TRUE(isDeviceCacheEnabled(address));
    EXPECT_FALSE(state->physicalDevicesCached);
    EXPECT_TRUE(state->physicalDevices.empty());
    EXPECT_FALSE(state->logicalDeviceCache.cached);
    EXPECT_TRUE(state->logicalDeviceCache.addresses.empty());
    EXPECT_TRUE(state->logicalDeviceCache.numbers.empty());
    EXPECT_FALSE(state->storageVolumesCached);
    EXPECT_TRUE(state->storageVolumes.empty());

    // Turning the device cache off clears it too.
    Read again(inquiry(36), 36);
    // The flag survived the clear, so this read is stored again without any further setup. That
    // gives the switch-off below something to drop.
    ASSERT_TRUE(sendSCSIWithCache(address, again.request, false, false));
    ASSERT_TRUE(hasCachedCommands(address));
    setDeviceCacheEnabled(address, false);
    EXPECT_FALSE(hasCachedCommands(address));
    EXPECT_FALSE(isDeviceCacheEnabled(address));
}

// --- SCSI reads ----------------------------------------------------------------------

TEST_F(CommandCacheTest, RequestsAreSentUncachedWithoutAnActiveState) {
    struct Row {
        const char *name;
        bool master;
        bool state;
        bool enabled;
    };
    // Each row stops at a different condition: the master switch, the existence of a state, and
    // the state's own flag. The enabled column is the default flag, which the state copies when it
    // is added.
    const Row rows[] = {
        {"master switch off", false, false, false},
        {"no adapter state", true, false, false},
        {"adapter state disabled", true, true, false},
    };
    Sim::CissReply reply;
    reply.data = cachePattern(36, 1);
    controller->addRule(Bytes{0x12}, reply);
    std::string address = addressText(CACHE_DRIVE_LUN);
    for (const Row &row : rows) {
        resetCommandCache();
        setCommandCacheEnabled(row.master);
        setDefaultCacheFlag(row.enabled);
        if (row.state)
            addDeviceCacheState(address);
        kernel.clearCalls();
        // The second read would be a hit if the first had been stored, so two calls for two reads
        // prove that nothing was kept, while the data still arrives each time.
        for (int i = 0; i < 2; ++i) {
            Read read(inquiry(36), 36);
            EXPECT_TRUE(sendSCSIWithCache(address, read.request, false, false)) << row.name;
            EXPECT_EQ(cachePattern(36, 1), read.data) << row.name;
        }
        EXPECT_EQ(2u, cissCalls()) << row.name;
        EXPECT_FALSE(hasCachedCommands(address)) << row.name;
    }
}

TEST_F(CommandCacheTest, RepeatedReadIsAnsweredFromMemory) {
    enableForAdapter();
    std::string address = addressText(CACHE_DRIVE_LUN);
    // A CHECK CONDITION with sense is stored and replayed as it came.
    Sim::CissReply reply;
    // A check condition is still a successful send: the device answered, so its status and sense
    // are part of the reply to be cached.
    reply.data = cachePattern(36, 3);
    reply.scsiStatus = 2;
    reply.sense = Sim::fixedSense(5, 0x24, 0);
    controller->addRule(Bytes{0x12}, reply);

    Read first(inquiry(36), 36);
    ASSERT_TRUE(sendSCSIWithCache(address, first.request, false, false));
    EXPECT_EQ(1u, cissCalls());
    EXPECT_TRUE(hasCachedCommands(address));

    Read second(inquiry(36), 36);
    EXPECT_TRUE(sendSCSIWithCache(address, second.request, false, false));
    EXPECT_EQ(1u, cissCalls());
    // The second read started with 0xEE in its buffers, so equality means that the cache wrote
    // data and sense in full. The comparison with the pattern below rules out that both reads were
    // merely left unfilled.
    EXPECT_EQ(first.data, second.data);
    EXPECT_EQ(first.sense, second.sense);
    EXPECT_EQ(cachePattern(36, 3), second.data);
    EXPECT_EQ(0x70, second.sense[0]);
    EXPECT_EQ(2, second.request.scsiStatus);
    EXPECT_EQ(first.request.commandStatus, second.request.commandStatus);
}

TEST_F(CommandCacheTest, MissesAndSkipFlags) {
    enableForAdapter();
    std::string address = addressText(CACHE_DRIVE_LUN);
    Sim::CissReply reply;
    // The device has more to give than the first read takes, so a longer read has a distinct
    // correct answer that the 36 stored bytes cannot supply.
    reply.data = cachePattern(64, 5);
    controller->addRule(Bytes{0x12}, reply);
    Read stored(inquiry(36), 36);
    ASSERT_TRUE(sendSCSIWithCache(address, stored.request, false, false));

    struct Row {
        const char *name;
        Bytes cdb;
        size_t dataLength;
        size_t senseLength;
        bool skipLookup;
        bool skipStore;
        bool sent;
    };
    // The rows share one cache and run in order. Rows meant to miss set the store skip, so they
    // leave no entry that could change a later row. The 48-byte read has the same key as the
    // stored one and misses only because 36 bytes are too few, and a different sense length misses
    // too. The last row shows that skipping the store does not stop the lookup.
    const Row rows[] = {
        {"same read", inquiry(36), 36, 32, false, false, false},
        {"other CDB", Bytes{0x12, 1, 0x80, 0, 36, 0}, 36, 32, false, true, true},
        {"other sense length", inquiry(36), 36, 18, false, true, true},
        {"more data than cached", inquiry(48), 48, 32, false, true, true},
        {"skip lookup", inquiry(36), 36, 32, true, false, true},
        {"skip store", inquiry(36), 36, 32, false, true, false},
    };
    for (const Row &row : rows) {
        kernel.clearCalls();
        Read read(row.cdb, row.dataLength, row.senseLength);
        EXPECT_TRUE(sendSCSIWithCache(address, read.request, row.skipLookup, row.skipStore))
            << row.name;
        EXPECT_EQ(row.sent ? 1u : 0u, cissCalls()) << row.name;
        // The bytes must be right whether they came from the device or from memory.
        EXPECT_EQ(patternPrefix(64, 5, row.dataLength), read.data) << row.name;
    }
    // Only the first entry is kept: the skipped sends stored nothing.
    kernel.clearCalls();
    Read longer(inquiry(48), 48);
    EXPECT_TRUE(sendSCSIWithCache(address, longer.request, false, false));
    EXPECT_EQ(1u, cissCalls());
}

TEST_F(CommandCacheTest, FailedSendIsNotStored) {
    enableForAdapter();
    std::string address = addressText(CACHE_DRIVE_LUN);
    Sim::CissReply failure;
    // The ioctl itself fails here, unlike a check condition, so there is no reply to keep and the
    // send returns false.
    failure.error = EIO;
    controller->addRule(Bytes{0x12}, failure);
    for (int i = 0; i < 2; ++i) {
        Read read(inquiry(36), 36);
        EXPECT_FALSE(sendSCSIWithCache(address, read.request, false, false));
    }
    EXPECT_FALSE(hasCachedCommands(address));
    // This is a lower bound, so a request that issues the ioctl more than once still passes. What
    // counts is that the second request was not answered from memory.
    EXPECT_LE(2u, cissCalls());
}

TEST_F(CommandCacheTest, LongerCachedReplyAnswersAShorterReadAsOverrun) {
    enableForAdapter();
    std::string address = addressText(CACHE_DRIVE_LUN);
    Sim::CissReply reply;
    reply.data = cachePattern(96, 9);
    // The stored reply carries a check condition with sense on purpose, to show that neither is
    // replayed to the shorter read.
    reply.scsiStatus = 2;
    reply.sense = Sim::fixedSense(6, 0x29, 0);
    controller->addRule(Bytes{0x12}, reply);

    // Stored with allocation length 96; the read with 36 shares its key.
    Read big(inquiry(96), 96);
    ASSERT_TRUE(sendSCSIWithCache(address, big.request, false, false));
    Read small(inquiry(36), 36);
    EXPECT_TRUE(sendSCSIWithCache(address, small.request, false, false));
    EXPECT_EQ(1u, cissCalls());
    // The shorter read gets the first 36 of 96 bytes, zeroed sense, SCSI status 0 and command
    // status 3 for an overrun. The stored statuses describe the 96-byte transfer and are replaced.
    // Since the sense buffer began as 0xEE, its zeros were written by the cache.
    EXPECT_EQ(patternPrefix(96, 9, 36), small.data);
    EXPECT_EQ(Bytes(32, 0), small.sense);
    EXPECT_EQ(0, small.request.scsiStatus);
    EXPECT_EQ(3, small.request.commandStatus);
}

TEST_F(CommandCacheTest, EveryRequestThatIsNotAReadClearsTheAdapter) {
    Sim::CissReply reply;
    reply.data = cachePattern(36, 1);
    controller->addRule(Bytes{0x12}, reply);
    controller->addRule(Bytes{0x00}, Sim::CissReply());
    // BMIC reads and writes travel in CDBs that begin with 0x26 and 0x27, so these rules answer
    // them.
    controller->addRule(Bytes{0x26}, Sim::CissReply());
    controller->addRule(Bytes{0x27}, Sim::CissReply());
    const uint32_t directions[] = {Command::DIRECTION_WRITE, Command::DIRECTION_BOTH,
                                   Command::DIRECTION_NONE};
    std::string controllerAddress = addressText(CACHE_CONTROLLER_LUN);
    std::string driveAddress = addressText(CACHE_DRIVE_LUN);
    for (uint32_t direction : directions) {
        resetCommandCache();
        enableForAdapter();
        Read read(inquiry(36), 36);
        // One entry goes in through the drive as a SCSI read and one through the controller as a
        // BMIC read, so the clear has to cover both kinds and work across the devices of the
        // adapter.
        ASSERT_TRUE(sendSCSIWithCache(driveAddress, read.request, false, false));
        BmicRead bmic(0x11, 64);
        ASSERT_TRUE(sendBMICWithCache(controllerAddress, bmic.request, false, false));
        ASSERT_TRUE(hasCachedCommands(controllerAddress));

        // A non-read to another device of the adapter drops both caches; it
        // is sent, and stores nothing, even with the skip flags clear.
        kernel.clearCalls();
        // A request without data gets length 0 and therefore a null buffer; the other two
        // directions carry 8 bytes.
        Read other(Bytes{0, 0, 0, 0, 0, 0}, direction == Command::DIRECTION_NONE ? 0 : 8, 32,
                   direction);
        sendSCSIWithCache(controllerAddress, other.request, false, false);
        EXPECT_EQ(1u, cissCalls()) << direction;
        EXPECT_FALSE(hasCachedCommands(controllerAddress)) << direction;
    }

    // A BMIC write clears the same way.
    resetCommandCache();
    enableForAdapter();
    Read read(inquiry(36), 36);
    ASSERT_TRUE(sendSCSIWithCache(driveAddress, read.request, false, false));
    BmicRead write(0x27, 64, 0, Command::DIRECTION_WRITE);
    EXPECT_TRUE(sendBMICWithCache(controllerAddress, write.request, false, false));
    EXPECT_FALSE(hasCachedCommands(controllerAddress));
}

TEST_F(CommandCacheTest, OneCdbToTwoDevicesOfOneAdapter) {
    // Two SIS targets and the same INQUIRY: their protocol addresses give the
    // same (empty) target bytes, yet each must be answered with its own data.
    Sim::SimAacAdapter &adapter = kernel.emplaceDevice<Sim::SimAacAdapter>(AAC_NODE);
    Sim::SrbReply first;
    first.data = cachePattern(36, 0x10);
    Sim::SrbReply second;
    second.data = cachePattern(36, 0x80);
    adapter.addSrbRule(0, 1, 0, Bytes{0x12}, first);
    adapter.addSrbRule(0, 2, 0, Bytes{0x12}, second);

    std::string firstAddress = addressText("SCSI:0:1:0", 2, "", ADAPTER, AAC_NODE);
    std::string secondAddress = addressText("SCSI:0:2:0", 2, "", ADAPTER, AAC_NODE);
    setCommandCacheEnabled(true);
    setDefaultCacheFlag(true);
    addDeviceCacheState(firstAddress);

    // If the two keys collided, the second device would receive the 0x10 pattern already in round
    // 0. Round 1 shows that both entries exist side by side and that neither replaced the other.
    for (int round = 0; round < 2; ++round) {
        Read a(inquiry(36), 36);
        ASSERT_TRUE(sendSCSIWithCache(firstAddress, a.request, false, false)) << round;
        EXPECT_EQ(cachePattern(36, 0x10), a.data) << round;
        Read b(inquiry(36), 36);
        ASSERT_TRUE(sendSCSIWithCache(secondAddress, b.request, false, false)) << round;
        EXPECT_EQ(cachePattern(36, 0x80), b.data) << round;
    }
    // Each device was asked once; the second round came from memory.
    EXPECT_EQ(2u, kernel.callsFor(FSACTL_SEND_RAW_SRB).size());
}

// --- BMIC reads ----------------------------------------------------------------------

TEST_F(CommandCacheTest, BmicReadsByKeyAndTransferLength) {
    enableForAdapter();
    std::string address = addressText(CACHE_CONTROLLER_LUN);
    Sim::CissReply reply;
    reply.data = cachePattern(64, 2);
    // A non-zero command status makes it visible whether a hit replays the stored status or sets
    // one of its own.
    reply.commandStatus = 2;
    controller->addRule(Bytes{0x26}, reply);

    BmicRead stored(0x11, 64, 0);
    ASSERT_TRUE(sendBMICWithCache(address, stored.request, false, false));
    EXPECT_EQ(2, stored.request.commandStatus);

    struct Row {
        const char *name;
        uint8_t opcode;
        uint32_t blockNumber;
        uint32_t driveIndex;
        uint32_t blockCount;
        size_t dataLength;
        bool sent;
    };
    // The drive index 0x10000 keeps only its low 16 bits in the key, which are 0, so it hits the
    // entry of drive 0. The block count is no argument of makeBMICKey, yet 8 instead of 0 must
    // miss, so it has to be compared besides the key.
    const Row rows[] = {
        {"same read", 0x11, 0, 0, 0, 64, false},
        {"shorter read", 0x11, 0, 0, 0, 16, false},
        {"drive index above 16 bits is not part of the key", 0x11, 0, 0x10000, 0, 64, false},
        {"other opcode", 0x12, 0, 0, 0, 64, true},
        {"other block", 0x11, 1, 0, 0, 64, true},
        {"other drive", 0x11, 0, 1, 0, 64, true},
        {"other transfer length", 0x11, 0, 0, 8, 64, true},
    };
    for (const Row &row : rows) {
        kernel.clearCalls();
        BmicRead read(row.opcode, row.dataLength, row.blockCount);
        read.request.blockNumber = row.blockNumber;
        read.request.driveIndex = row.driveIndex;
        // The store is skipped, so the entry made before the loop remains the only one and each
        // row is measured against it alone.
        EXPECT_TRUE(sendBMICWithCache(address, read.request, false, true)) << row.name;
        EXPECT_EQ(row.sent ? 1u : 0u, cissCalls()) << row.name;
        EXPECT_EQ(patternPrefix(64, 2, row.dataLength), read.data) << row.name;
        if (!row.sent) {
            // A read of the full 64 bytes replays the stored status 2, while the 16-byte read is
            // reported as an overrun, 3.
            EXPECT_EQ(row.dataLength == 64 ? 2 : 3, read.request.commandStatus) << row.name;
        }
    }
}

// A large buffer that the reply fills only at its start is kept as far as
// its last non-zero byte and replayed zero-filled: the same bytes as the
// device gave, to a read of the whole length, a shorter one (overrun) and
// one that ends inside the zeros; a reply that ends in non-zero bytes and
// one of zeros only come back whole too.
TEST_F(CommandCacheTest, RepliesAreKeptWithoutTheirTrailingZerosAndReplayedWhole) {
    enableForAdapter();
    struct Row {
        const char *name;
        Bytes reply;
        // The expected stored size is the index of the last non-zero byte plus one, or 0 if there
        // is none.
        size_t kept;
    };
    // The pattern ends at index 99 with 1 + 7 * 99 = 694, which is 182 modulo 256 and not zero.
    // Exactly 100 bytes must therefore be kept of the 65536.
    Bytes mostlyZero = cachePattern(100, 1);
    mostlyZero.resize(65536, 0);
    mostlyZero[40] = 0; // a zero before the last non-zero byte stays
    Bytes full = cachePattern(512, 4);
    // Fixes the last byte as non-zero, so that nothing can be trimmed from this reply.
    full.back() = 0x5A;
    // The end is looked for in blocks from the back: last non-zero bytes at
    // either side of a block boundary, and buffers that end inside a block.
    Bytes blockEnd(1024, 0);
    // Index 767 gives a kept size of 768 and index 768 gives 769, so an error of one at the
    // boundary fails one of the two rows.
    blockEnd[767] = 0x11;
    Bytes blockStart(1024, 0);
    blockStart[768] = 0x22;
    Bytes unevenTail(700, 0);
    unevenTail[255] = 0x33;
    Bytes shortTail(300, 0);
    shortTail[299] = 0x44;
    const Row rows[] = {
        {"mostly zeros", mostlyZero, 100},
        {"no trailing zero", full, 512},
        {"zeros only", Bytes(4096, 0), 0},
        {"last byte ends a block", blockEnd, 768},
        {"last byte starts a block", blockStart, 769},
        {"buffer ends inside a block", unevenTail, 256},
        {"last byte of an uneven buffer", shortTail, 300},
        {"fewer bytes than a block", Bytes(250, 0), 0},
    };
    const std::string address = addressText(CACHE_DRIVE_LUN);
    uint8_t page = 0x01;
    for (const Row &row : rows) {
        // Each row a page of its own, so that no entry answers another.
        const Bytes cdb = {0x5A, 0, page++, 0, 0, 0, 0, 0xFF, 0xFF, 0};
        Sim::CissReply reply;
        reply.data = row.reply;
        controller->addRule(Bytes(cdb.begin(), cdb.begin() + 3), reply);
        Read first(cdb, row.reply.size());
        ASSERT_TRUE(sendSCSIWithCache(address, first.request, false, false)) << row.name;
        ASSERT_EQ(row.reply, first.data) << row.name;

        // The stored size cannot be seen from outside, because replays are filled up again, so the
        // test looks into the state itself. A reply of zeros only must still have an entry, with
        // no data bytes in it.
        const _CACHE_STATE *state = getDeviceCacheState(address);
        ASSERT_NE(nullptr, state);
        const _SCSI_KEY key = makeSCSIKey(address, first.request);
        ASSERT_EQ(1u, state->scsiReadCache.count(key)) << row.name;
        EXPECT_EQ(row.kept, state->scsiReadCache.at(key).data.size()) << row.name;

        kernel.clearCalls();
        // Every reply here has at least 250 bytes, so 200 is always a shorter read. In the first
        // row it asks for the 100 kept bytes and 100 zeros that are no longer stored.
        for (size_t length : {row.reply.size(), row.reply.size() / 2, size_t(200)}) {
            Read again(cdb, length);
            EXPECT_TRUE(sendSCSIWithCache(address, again.request, false, false)) << row.name;
            EXPECT_EQ(Bytes(row.reply.begin(), row.reply.begin() + length), again.data)
                << row.name << ", " << length << " bytes";
            // Full length or overrun is judged by the length of the original reply, not by the
            // kept size. With 100 bytes kept of 65536, a 200-byte read is still an overrun and
            // must not count as a request for more than is cached.
            EXPECT_EQ(length == row.reply.size() ? 0 : 3, again.request.commandStatus)
                << row.name << ", " << length << " bytes";
        }
        EXPECT_EQ(0u, cissCalls()) << row.name;
    }
}
