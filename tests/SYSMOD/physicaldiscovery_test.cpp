/*
 * Checks how devices behind an array controller are decoded from its LUN report, filtered by mask
 * and filed by type code. The first tests feed hand-built entries to the decoder; the fixture
 * tests run discovery against a simulated controller, which must have its devices and faults
 * before the call. Discovery asks twice with opcode 0xC3, first for the 8-byte header that gives
 * the list length, then for header and list. The tests compare both the filled map and the
 * recorded commands. The last ones cover the choice of walk by adapter kind and addresses built
 * from a bare drive number.
 */
#include "cissstructures.h"
#include "deviceaddress.h"
#include "discoverphysicaldevices.h"
#include "scsicommandhandler.h"

#include "SYSMOD/addressfieldstestsupport.h"
#include "SYSMOD/commandtestsupport.h"
#include "sim/fakefs.h"
#include "sim/sim_arraycontroller.h"
#include "sim/sim_sgio.h"
#include "sim/simkernel.h"
#include "simtest/simmachinetest.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include <scsi/sg.h>

using namespace Interface::SysMod;
using namespace Interface::SysMod::Discovery;
using Sim::Bytes;
using Sim::SimPhysicalLun;

namespace {

const char *const PHYSICAL_CISS_NODE = "/dev/tciss/c0d0";
const char *const PHYSICAL_BSG_NODE = "/dev/bsg/c1";
const char *const PHYSICAL_ADAPTER_ID = "/sys/devices/pci0000:00/0000:00:02.0/0000:05:00.0";
// Eight zero LUN bytes address the controller itself, so the same text is also the parent address
// expected on each discovered device.
const char *const PHYSICAL_CONTROLLER_LUN = "CISS:0000000000000000";

// Builds the joined address that discovery starts from. The defaults describe a controller reached
// by protocol 0 on the CISS node; tests override the arguments to get a missing node, the bsg path
// or the CSMI branch. The PCI ids, slot and driver are filled in as well, because
// FilesUnmaskedDevicesByCode expects device addresses that do not inherit them.
std::string physicalControllerAddress(const char *node = PHYSICAL_CISS_NODE,
                                      const char *protocol = "0",
                                      const char *kind = "ARRAY_CONTROLLER") {
    DeviceAddress::Fields fields;
    fields[DeviceAddress::pciDeviceId] = "103C323A";
    fields[DeviceAddress::pciSubsystemId] = "103C3245";
    fields[DeviceAddress::adapterId] = PHYSICAL_ADAPTER_ID;
    fields[DeviceAddress::nodeName] = node;
    fields[DeviceAddress::slot] = "S:2";
    fields[DeviceAddress::driverId] = "tciss";
    fields[DeviceAddress::protocolNumber] = protocol;
    fields[DeviceAddress::protocolAddress] = PHYSICAL_CONTROLLER_LUN;
    fields[DeviceAddress::deviceKind] = kind;
    return DeviceAddress::join(fields);
}

// The addresses of one code, each split.
std::vector<DeviceAddress::Fields> addressesOf(const DeviceTypeMap &map, unsigned short code) {
    std::vector<DeviceAddress::Fields> out;
    // A code that has no devices gives an empty vector rather than a failure, so the size has to
    // be looked at before the result is indexed.
    DeviceTypeMap::const_iterator found = map.find(code);
    if (found == map.end())
        return out;
    for (AddressList::const_iterator it = found->second.begin(); it != found->second.end(); ++it)
        out.push_back(DeviceAddress::split(*it));
    return out;
}

// The expected 12-byte request, with the allocation length big-endian in bytes 6 to 9. A length of
// 200 puts 0, 0, 0, 200 there.
Bytes reportCdb(uint8_t opcode, uint8_t format, uint32_t allocation) {
    return Bytes{opcode,
                 format,
                 0,
                 0,
                 0,
                 0,
                 uint8_t(allocation >> 24),
                 uint8_t(allocation >> 16),
                 uint8_t(allocation >> 8),
                 uint8_t(allocation),
                 0,
                 0};
}

class PhysicalDiscoveryTest : public Sim::SimMachineTest {
protected:
    // Both nodes exist for each fixture test, but a controller is attached only by the tests that
    // need one. "/dev/tciss/c9d0" is not created here, and MissingNodeGivesNothing depends on
    // that.
    void SetUp() override {
        ASSERT_TRUE(fs.deviceNode(PHYSICAL_CISS_NODE));
        ASSERT_TRUE(fs.deviceNode(PHYSICAL_BSG_NODE));
    }
};

// --- entry decoding -------------------------------------------------------------------

TEST(PhysicalLunEntry, DecodesMaskNumberAndKind) {
    // The expected number is ((byte 7 & 0x3F) - 1) * 256 + byte 6, kept to 16 bits. 0x2C with 0x02
    // gives 256 + 44 = 300, 0xFF with 0x3F gives 62 * 256 + 255 = 16127, and 0x05 with a zero byte
    // 7 gives 5 - 256, which wraps to 65285.
    struct Row {
        const char *name;
        uint8_t byte0, byte3, byte6, byte7, type, flags;
        bool masked;
        uint16_t number;
        unsigned short code;
        const char *kind;
    };
    // A device is masked when one of the low six bits of byte 3 is set. Type 1 becomes a tape
    // drive through bit 0 of the flags, while 0xFE on type 2 leaves a disk and the flag changes
    // nothing on an expander. Type 7 differs twice: its number is byte 0, and byte 3 does not mask
    // it even at 0x3F.
    const Row rows[] = {
        {"disk", 0, 0x00, 0x05, 0x01, 1, 0x00, false, 5, 0, "PHYSICAL_DRIVE"},
        {"bits 6-7 of byte 7 ignored", 0, 0x00, 0x05, 0x41, 1, 0x00, false, 5, 0, "PHYSICAL_DRIVE"},
        {"byte 7 zero wraps", 0, 0x00, 0x05, 0x00, 1, 0x00, false, 65285, 0, "PHYSICAL_DRIVE"},
        {"largest number", 0, 0x00, 0xFF, 0x3F, 1, 0x00, false, 16127, 0, "PHYSICAL_DRIVE"},
        {"number above 255", 0, 0x00, 0x2C, 0x02, 2, 0x00, false, 300, 0, "PHYSICAL_DRIVE"},
        {"mask bit 0", 0, 0x01, 0x05, 0x01, 1, 0x00, true, 5, 0, "PHYSICAL_DRIVE"},
        {"mask bit 5", 0, 0x20, 0x05, 0x01, 1, 0x00, true, 5, 0, "PHYSICAL_DRIVE"},
        {"byte 3 bits 6-7 are no mask", 0, 0xC0, 0x05, 0x01, 1, 0x00, false, 5, 0,
         "PHYSICAL_DRIVE"},
        {"tape of type 9", 0, 0x00, 0x07, 0x01, 9, 0x01, false, 7, 1, "TAPE_DRIVE"},
        {"tape of type 1", 0, 0x00, 0x07, 0x01, 1, 0x01, false, 7, 1, "TAPE_DRIVE"},
        {"type 2 without tape flag", 0, 0x00, 0x07, 0x01, 2, 0xFE, false, 7, 0, "PHYSICAL_DRIVE"},
        {"tape flag on an expander", 0, 0x00, 0x02, 0x01, 5, 0x01, false, 2, 5, "EXPANDER"},
        {"enclosure processor", 0, 0x00, 0x03, 0x01, 6, 0x00, false, 3, 6, "SEP"},
        {"external controller by byte 0", 0x09, 0x40, 0x05, 0x01, 7, 0x00, false, 9, 7,
         "EXTERNAL_ARRAY_CONTROLLER"},
        {"external controller is never masked", 0x02, 0x3F, 0x05, 0x01, 7, 0x00, false, 2, 7,
         "EXTERNAL_ARRAY_CONTROLLER"},
        {"type 4 unknown under 4", 0, 0x00, 0x05, 0x01, 4, 0x00, false, 5, 4, "UNKNOWN"},
        {"type 0 unknown under 0", 0, 0x00, 0x05, 0x01, 0, 0x00, false, 5, 0, "UNKNOWN"},
        {"type 3", 0, 0x00, 0x05, 0x01, 3, 0x00, false, 5, 3, "UNKNOWN"},
        {"type 8", 0, 0x00, 0x05, 0x01, 8, 0x00, false, 5, 8, "UNKNOWN"},
        {"type 10", 0, 0x00, 0x05, 0x01, 10, 0x00, false, 5, 10, "UNKNOWN"},
        {"type 255", 0, 0x00, 0x05, 0x01, 255, 0x01, false, 5, 255, "UNKNOWN"},
        {"masked unknown", 0, 0x02, 0x05, 0x01, 4, 0x00, true, 5, 4, "UNKNOWN"},
    };
    for (const Row &row : rows) {
        // Starting from zeros keeps the bytes that no row sets from influencing the outcome.
        Bytes entry(LUN_REPORT_ENTRY_SIZE, 0);
        entry[0] = row.byte0;
        entry[3] = row.byte3;
        entry[6] = row.byte6;
        entry[7] = row.byte7;
        entry[16] = row.type;
        entry[17] = row.flags;
        PhysicalLunEntry decoded;
        ASSERT_TRUE(
            decodePhysicalLunEntry(Common::BoundedReader(entry.data(), entry.size()), decoded))
            << row.name;
        EXPECT_EQ(row.masked, decoded.masked) << row.name;
        EXPECT_EQ(row.number, decoded.deviceNumber) << row.name;
        EXPECT_EQ(row.code, decoded.typeCode) << row.name;
        EXPECT_STREQ(row.kind, decoded.kind) << row.name;
        // The LUN has to be copied raw, including bits the number ignores: a byte 7 of 0x41 stays
        // 0x41. These bytes later form the device's address, so a cleaned-up copy would name
        // something else.
        EXPECT_EQ(Bytes(entry.begin(), entry.begin() + 8), Bytes(decoded.lun, decoded.lun + 8))
            << row.name;
    }
}

TEST(PhysicalLunEntry, RefusesAShortEntry) {
    // With 23 bytes the type and flags in bytes 16 and 17 are still present, yet the entry must be
    // refused because it is not whole.
    Bytes entry(LUN_REPORT_ENTRY_SIZE - 1, 0);
    PhysicalLunEntry decoded;
    EXPECT_FALSE(
        decodePhysicalLunEntry(Common::BoundedReader(entry.data(), entry.size()), decoded));
    // A null buffer is refused even though the stated 24 bytes would be enough for an entry.
    EXPECT_FALSE(decodePhysicalLunEntry(Common::BoundedReader(nullptr, 24), decoded));
}

TEST(PhysicalLunEntry, CommandBlock) {
    uint8_t cdb[12];
    // Four different length bytes make a wrong byte order visible: 0x01 has to land in byte 6 and
    // 0x04 in byte 9.
    buildLunReportCommandBlock(0xC3, 0x02, 0x01020304, cdb);
    EXPECT_EQ(reportCdb(0xC3, 0x02, 0x01020304), Bytes(cdb, cdb + 12));
}

// --- discovery through the controller ---------------------------------------------------

TEST_F(PhysicalDiscoveryTest, FilesUnmaskedDevicesByCode) {
    Sim::SimArrayController &ctrl =
        kernel.emplaceDevice<Sim::SimArrayController>(PHYSICAL_CISS_NODE);
    // Bit 0 of byte 3 masks this drive, which makes it the one entry of the eight that must not be
    // filed.
    SimPhysicalLun maskedDrive = SimPhysicalLun::drive(2);
    maskedDrive.lun[3] = 0x01;
    // For type 7 the number comes from byte 0, here 4, and the 0x40 in byte 3 lies outside the
    // mask bits.
    SimPhysicalLun external = SimPhysicalLun::of(7, 0);
    external.lun[0] = 0x04;
    external.lun[3] = 0x40;
    ctrl.physical = {
        SimPhysicalLun::raw({0x00, 0x00, 0x00, 0x40, 0x05, 0x01, 0x00, 0x00}, 1),
        maskedDrive,
        SimPhysicalLun::of(9, 8, 0x01),
        SimPhysicalLun::of(6, 9),
        SimPhysicalLun::of(5, 10),
        external,
        SimPhysicalLun::of(4, 11),
        SimPhysicalLun::drive(1),
    };

    DeviceTypeMap map;
    // No reported device has code 3. If discovery did not empty the map first, 3 would turn up
    // among the codes below.
    map[3].push_back("left over");
    // The result counts filed devices, so eight entries less the masked one give 7.
    EXPECT_EQ(7u, DiscoverCISSPhysicalDevices(physicalControllerAddress(), map));

    // Codes ascending, each list in report order; the masked drive is left out.
    std::vector<unsigned short> codes;
    for (DeviceTypeMap::const_iterator it = map.begin(); it != map.end(); ++it)
        codes.push_back(it->first);
    EXPECT_EQ((std::vector<unsigned short>{0, 1, 4, 5, 6, 7}), codes);

    std::vector<DeviceAddress::Fields> drives = addressesOf(map, 0);
    ASSERT_EQ(2u, drives.size());
    // The first entry: bytes 6-7 are 0x00 0x00, so its number wraps to 65280.
    EXPECT_EQ("CISS:0000004005010000", drives[0][DeviceAddress::protocolAddress]);
    EXPECT_EQ("65280", drives[0][DeviceAddress::deviceNumber]);
    EXPECT_EQ("1", drives[1][DeviceAddress::deviceNumber]);

    struct Expected {
        unsigned short code;
        const char *kind;
        const char *number;
    };
    const Expected expected[] = {{1, "TAPE_DRIVE", "8"},
                                 {4, "UNKNOWN", "11"},
                                 {5, "EXPANDER", "10"},
                                 {6, "SEP", "9"},
                                 {7, "EXTERNAL_ARRAY_CONTROLLER", "4"}};
    for (const Expected &row : expected) {
        std::vector<DeviceAddress::Fields> found = addressesOf(map, row.code);
        ASSERT_EQ(1u, found.size()) << row.kind;
        EXPECT_EQ(row.kind, found[0][DeviceAddress::deviceKind]) << row.kind;
        EXPECT_EQ(row.number, found[0][DeviceAddress::deviceNumber]) << row.kind;
    }

    // Every address: fields 3, 4, 19, 20, 21, 23, 24 and nothing else.
    for (DeviceTypeMap::const_iterator it = map.begin(); it != map.end(); ++it) {
        for (AddressList::const_iterator a = it->second.begin(); a != it->second.end(); ++a) {
            // The first set lists fields with the values they must have; the second names fields
            // that have to be present but differ from device to device.
            EXPECT_TRUE(AddressFieldsTest::holdsExactly(
                *a,
                {{DeviceAddress::adapterId, PHYSICAL_ADAPTER_ID},
                 {DeviceAddress::nodeName, PHYSICAL_CISS_NODE},
                 {DeviceAddress::protocolNumber, "0"},
                 {DeviceAddress::parentAddress, PHYSICAL_CONTROLLER_LUN}},
                {DeviceAddress::deviceNumber, DeviceAddress::deviceKind,
                 DeviceAddress::protocolAddress}));
            const std::string lun = DeviceAddress::split(*a)[DeviceAddress::protocolAddress];
            // The prefix takes 5 characters and the eight LUN bytes take 16 hex digits, 21
            // together.
            EXPECT_EQ(21u, lun.size()) << lun;
            EXPECT_EQ(0u, lun.find("CISS:")) << lun;
        }
    }

    // An "UNKNOWN" device is filed under its type byte; its address's own
    // type code is the one for any other kind.
    EXPECT_EQ(8u, DeviceAddress::getDeviceTypeCode(*map.find(4)->second.begin()));

    // Two requests to the controller itself: the header, then header and list.
    std::vector<Sim::SimControllerCommand> sent = ctrl.commandsFor(0xC3);
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(reportCdb(0xC3, 0x02, 8), sent[0].cdb);
    // The list length includes the masked drive, because masking is decided only after the entries
    // arrive: 8 + 8 * 24 = 200 bytes.
    EXPECT_EQ(reportCdb(0xC3, 0x02, 8 + 8 * 24), sent[1].cdb);
    EXPECT_EQ(8u, sent[0].bufferSize);
    EXPECT_EQ(8u + 8 * 24, sent[1].bufferSize);
    for (const Sim::SimControllerCommand &command : sent) {
        EXPECT_EQ("ciss", command.transport);
        EXPECT_EQ(Bytes(8, 0), command.lun);
        // 1000 seconds asked; the CISS request holds at most its own maximum.
        EXPECT_EQ(unsigned(CISS_TIMEOUT_MAX), command.timeoutSeconds);
    }
    kernel.expectAllConsumed();
}

TEST_F(PhysicalDiscoveryTest, ListLengthsOfTheFirstAnswer) {
    // What is found follows the claimed length and not the three attached drives: 47 / 24 gives
    // one entry, 48 / 24 gives two. A claim too small for one entry or above
    // LUN_REPORT_MAX_LIST_LENGTH ends discovery after the first request, so a false length never
    // becomes a buffer size.
    struct Row {
        const char *name;
        long long listLength; // claimed by the first answer
        size_t requests;
        unsigned found;
    };
    const Row rows[] = {
        {"47 bytes hold one entry", 47, 2, 1},
        {"48 bytes hold two", 48, 2, 2},
        {"0 bytes", 0, 1, 0},
        {"23 bytes hold no entry", 23, 1, 0},
        {"beyond any controller", 0xFFFFFFF0ll, 1, 0},
        {"just beyond the limit", LUN_REPORT_MAX_LIST_LENGTH + 24ll, 1, 0},
    };
    for (const Row &row : rows) {
        // A new kernel and controller for each row keep requests of earlier rows out of the count.
        Sim::SimKernel &local = renewKernel(row.name);
        Sim::SimArrayController &ctrl =
            local.emplaceDevice<Sim::SimArrayController>(PHYSICAL_CISS_NODE);
        ctrl.physical = {SimPhysicalLun::drive(0), SimPhysicalLun::drive(1),
                         SimPhysicalLun::drive(2)};
        Sim::SimReportFault lie;
        lie.listLength = row.listLength;
        ctrl.queueFault(0xC3, lie);
        DeviceTypeMap map;
        EXPECT_EQ(row.found, DiscoverCISSPhysicalDevices(physicalControllerAddress(), map))
            << row.name;
        EXPECT_EQ(row.found == 0, map.empty()) << row.name;
        std::vector<Sim::SimControllerCommand> sent = ctrl.commandsFor(0xC3);
        ASSERT_EQ(row.requests, sent.size()) << row.name;
        if (row.requests == 2) {
            // The second request takes the claimed length plus the header without rounding to
            // whole entries, so 47 leads to an allocation of 55.
            EXPECT_EQ(reportCdb(0xC3, 0x02, uint32_t(row.listLength + 8)), sent[1].cdb) << row.name;
        }
    }
}

TEST_F(PhysicalDiscoveryTest, ListThatChangesBetweenTheRequests) {
    // The result is the smaller of the two counts. Growing from 2 to 3 gives 2, since the buffer
    // was sized for two entries; shrinking from 3 to 1 gives 1, since the length in the second
    // answer counts as well.
    struct Row {
        const char *name;
        size_t first, second;
        unsigned found;
    };
    const Row rows[] = {
        {"grows: only the entries first counted", 2, 3, 2},
        {"shrinks: only the entries still reported", 3, 1, 1},
        {"empties", 3, 0, 0},
        {"stays", 2, 2, 2},
    };
    for (const Row &row : rows) {
        Sim::SimKernel &local = renewKernel(row.name);
        Sim::SimArrayController &ctrl =
            local.emplaceDevice<Sim::SimArrayController>(PHYSICAL_CISS_NODE);
        std::vector<SimPhysicalLun> before, after;
        // Numbers from 10 in the first list and from 20 in the second show which answer a filed
        // device came from.
        for (size_t i = 0; i < row.first; ++i)
            before.push_back(SimPhysicalLun::drive(uint16_t(10 + i)));
        for (size_t i = 0; i < row.second; ++i)
            after.push_back(SimPhysicalLun::drive(uint16_t(20 + i)));
        ctrl.physical = before;
        ctrl.physicalAfterReport.push_back(after);

        DeviceTypeMap map;
        EXPECT_EQ(row.found, DiscoverCISSPhysicalDevices(physicalControllerAddress(), map))
            << row.name;
        std::vector<DeviceAddress::Fields> drives = addressesOf(map, 0);
        ASSERT_EQ(row.found, drives.size()) << row.name;
        for (size_t i = 0; i < drives.size(); ++i) {
            // Everything listed comes from the second answer; never the zeros
            // after a shorter list (which would name the controller itself).
            EXPECT_EQ(std::to_string(20 + i), drives[i][DeviceAddress::deviceNumber]) << row.name;
            EXPECT_NE(PHYSICAL_CONTROLLER_LUN, drives[i][DeviceAddress::protocolAddress])
                << row.name;
        }
        std::vector<Sim::SimControllerCommand> sent = ctrl.commandsFor(0xC3);
        ASSERT_EQ(2u, sent.size()) << row.name;
        EXPECT_EQ(reportCdb(0xC3, 0x02, uint32_t(8 + 24 * row.first)), sent[1].cdb) << row.name;
    }
}

TEST_F(PhysicalDiscoveryTest, FailedRequestsGiveNothing) {
    struct Row {
        const char *name;
        bool failFirst;
        Sim::SimReportFault fault;
        size_t requests;
    };
    Sim::SimReportFault ioError;
    ioError.error = EIO;
    // A check condition is a completed command, unlike the ioctl error above, but discovery has to
    // treat both as a failed request.
    Sim::SimReportFault checkCondition;
    checkCondition.scsiStatus = 2;
    checkCondition.sense = Sim::fixedSense(5, 0x20, 0);
    const Row rows[] = {
        {"size request fails", true, ioError, 1},
        {"size request check condition", true, checkCondition, 1},
        {"full request fails", false, ioError, 2},
        {"full request check condition", false, checkCondition, 2},
    };
    for (const Row &row : rows) {
        Sim::SimKernel &local = renewKernel(row.name);
        Sim::SimArrayController &ctrl =
            local.emplaceDevice<Sim::SimArrayController>(PHYSICAL_CISS_NODE);
        ctrl.physical = {SimPhysicalLun::drive(0), SimPhysicalLun::drive(1)};
        // An empty fault is used up by the size request, which then succeeds, so the real fault
        // hits the full request.
        if (!row.failFirst)
            ctrl.queueFault(0xC3, Sim::SimReportFault());
        ctrl.queueFault(0xC3, row.fault);
        DeviceTypeMap map;
        // Old entries must vanish on failure too; otherwise a caller could take them for the
        // controller's present devices.
        map[0].push_back("stale");
        EXPECT_EQ(0u, DiscoverCISSPhysicalDevices(physicalControllerAddress(), map)) << row.name;
        EXPECT_TRUE(map.empty()) << row.name;
        EXPECT_EQ(row.requests, ctrl.commandsFor(0xC3).size()) << row.name;
    }
}

TEST_F(PhysicalDiscoveryTest, MissingNodeGivesNothing) {
    DeviceTypeMap map;
    // A node that cannot be opened ends discovery before any request, so the kernel records no
    // call.
    EXPECT_EQ(0u, DiscoverCISSPhysicalDevices(physicalControllerAddress("/dev/tciss/c9d0"), map));
    EXPECT_TRUE(map.empty());
    EXPECT_TRUE(kernel.calls().empty());
}

TEST_F(PhysicalDiscoveryTest, LargeReportUsesTheBigRequest) {
    Sim::SimArrayController &ctrl =
        kernel.emplaceDevice<Sim::SimArrayController>(PHYSICAL_CISS_NODE);
    const uint16_t count = 3000; // 72008 bytes: beyond the normal request's 16-bit size
    for (uint16_t i = 0; i < count; ++i)
        ctrl.physical.push_back(SimPhysicalLun::drive(i));
    DeviceTypeMap map;
    EXPECT_EQ(unsigned(count), DiscoverCISSPhysicalDevices(physicalControllerAddress(), map));
    std::vector<DeviceAddress::Fields> drives = addressesOf(map, 0);
    ASSERT_EQ(size_t(count), drives.size());
    EXPECT_EQ("2999", drives.back()[DeviceAddress::deviceNumber]);
    std::vector<Sim::SimControllerCommand> sent = ctrl.commandsFor(0xC3);
    ASSERT_EQ(2u, sent.size());
    // The form is chosen for each request by its own size. The 8-byte header fits the normal
    // request, while 72008 bytes exceed the 65535 that 16 bits can hold.
    EXPECT_EQ("ciss", sent[0].transport);
    EXPECT_EQ("ciss-big", sent[1].transport);
    EXPECT_EQ(8u + 24u * count, sent[1].bufferSize);
}

TEST_F(PhysicalDiscoveryTest, ControllerOnBsgNodeAnswersBySgIo) {
    Sim::SimArrayController &ctrl =
        kernel.emplaceDevice<Sim::SimArrayController>(PHYSICAL_BSG_NODE);
    ctrl.physical = {SimPhysicalLun::drive(3), SimPhysicalLun::of(6, 4)};
    DeviceTypeMap map;
    EXPECT_EQ(2u,
              DiscoverCISSPhysicalDevices(physicalControllerAddress(PHYSICAL_BSG_NODE, "1"), map));
    EXPECT_EQ(1u, addressesOf(map, 0).size());
    EXPECT_EQ(1u, addressesOf(map, 6).size());
    EXPECT_EQ("1", addressesOf(map, 6)[0][DeviceAddress::protocolNumber]);
    std::vector<Sim::SimCall> calls = kernel.callsFor(SG_IO);
    ASSERT_EQ(2u, calls.size());
    // The second call is the full request, with 8 + 2 * 24 = 56 bytes for the header and two
    // entries.
    Sim::ScsiSent sent = Sim::decodeSgIo(calls[1]);
    EXPECT_EQ(4, sent.version);
    EXPECT_EQ(reportCdb(0xC3, 0x02, 56), sent.cdb);
    EXPECT_EQ(56u, sent.dataInLength);
    // The 1000 seconds survive here as 1000 * 1000 + 1 milliseconds, whereas the CISS request is
    // held to CISS_TIMEOUT_MAX.
    EXPECT_EQ(1000001u, sent.timeoutMs);
    kernel.expectAllConsumed();
}

// --- entry point and drive-number addresses ----------------------------------------------

TEST_F(PhysicalDiscoveryTest, EntryPointChoosesByKind) {
    Sim::SimArrayController &ctrl =
        kernel.emplaceDevice<Sim::SimArrayController>(PHYSICAL_CISS_NODE);
    ctrl.physical = {SimPhysicalLun::drive(0), SimPhysicalLun::drive(1)};
    {
        // Each capture sits in its own block, so its lines belong to one call of the entry point.
        CommandTest::LogCapture log(8);
        DeviceTypeMap map;
        map[9].push_back("stale");
        EXPECT_EQ(2u, DiscoverUnmaskedPhysicalDevices(physicalControllerAddress(), map));
        // The one remaining key is the drives' code 0; the stale 9 is gone.
        EXPECT_EQ(1u, map.size());
        EXPECT_EQ(
            (std::vector<std::string>{"Entered DiscoverUnmaskedPhysicalDevices",
                                      "DiscoverUnmaskedPhysicalDevices discovered 2 devices"}),
            log.lines());
    }
    {
        // Any other adapter goes to the CSMI walk; this one's node does not open.
        CommandTest::LogCapture log(8);
        DeviceTypeMap map;
        EXPECT_EQ(0u,
                  DiscoverUnmaskedPhysicalDevices(
                      physicalControllerAddress("/dev/mpt2ctl:CSMIDEVID:0", "3", "CSMI_HBA"), map));
        EXPECT_TRUE(map.empty());
        EXPECT_TRUE(log.contains("Entered DiscoverCSMIPhysicalDevices."));
        EXPECT_TRUE(log.contains("DiscoverUnmaskedPhysicalDevices discovered 0 devices"));
    }
    // These are still the two requests of the first block, which shows that the CSMI branch sent
    // nothing to the array controller.
    EXPECT_EQ(2u, ctrl.commandsFor(0xC3).size());
}

TEST(AppendDriveNumberAddress, OnlyForArrayControllers) {
    AddressList list;
    EXPECT_FALSE(AppendDriveNumberAddress(
        physicalControllerAddress("/dev/mpt2ctl:CSMIDEVID:0", "3", "CSMI_HBA"), 3, list));
    EXPECT_TRUE(list.empty());

    EXPECT_TRUE(AppendDriveNumberAddress(physicalControllerAddress(), 3, list));
    EXPECT_TRUE(AppendDriveNumberAddress(physicalControllerAddress(), 3, list)); // appends again
    ASSERT_EQ(2u, list.size());
    // A drive number alone gives protocol 9 and a "CISS:" address without digits, with no parent
    // and no kind. SendSCSICommand refuses protocol 9, so such an address can name a drive but
    // cannot carry commands to it.
    EXPECT_TRUE(AddressFieldsTest::holdsExactly(*list.begin(),
                                                {{DeviceAddress::adapterId, PHYSICAL_ADAPTER_ID},
                                                 {DeviceAddress::nodeName, PHYSICAL_CISS_NODE},
                                                 {DeviceAddress::deviceNumber, "3"},
                                                 {DeviceAddress::protocolNumber, "9"},
                                                 {DeviceAddress::protocolAddress, "CISS:"}}));
    EXPECT_EQ(3u, DeviceAddress::getDeviceNumber(*list.begin()));
}

} // namespace
