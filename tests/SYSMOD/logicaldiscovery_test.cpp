/*
 * Runs logical device discovery against a simulated array controller and checks both the addresses
 * it returns and the report commands it sends. The discovery tests build a joined controller
 * address, fill the simulated controller's list of logical units, call DiscoverLogicalDevices and
 * then inspect the external list and the map of local devices. A controller has to be attached to
 * a registered device node before discovery runs. Two further tests need no simulated machine:
 * they pass bytes or an address straight to logicalUniqueId and AddLogicalDriveAddress.
 */
#include "deviceaddress.h"
#include "logicaldevicediscovery.h"
#include "scsicommandhandler.h"

#include "SYSMOD/addressfieldstestsupport.h"
#include "sim/fakefs.h"
#include "sim/sim_arraycontroller.h"
#include "sim/sim_sgio.h"
#include "sim/simkernel.h"
#include "simtest/simmachinetest.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

using namespace Interface::SysMod;
using namespace Interface::SysMod::Discovery;
using Sim::Bytes;
using Sim::SimLogicalLun;

namespace {

const char *const LOGICAL_CISS_NODE = "/dev/tciss/c0d0";
const char *const LOGICAL_AAC_NODE = "/dev/aac0";
const char *const ADAPTER_ID = "/sys/devices/pci0000:00/0000:00:02.0/0000:05:00.0";
const char *const CONTROLLER_LUN = "CISS:0000000000000000";

// The defaults describe one controller on the tciss node, so a test passes just the fields it
// varies. The driver field stays "tciss" even when a row selects the aac node, which means the
// choice of opcode in OpcodeByProtocol cannot come from that field.
std::string controllerAddress(const std::string &protocol = "0",
                              const std::string &subsystem = "103C3245",
                              const char *node = LOGICAL_CISS_NODE,
                              const char *protocolAddress = CONTROLLER_LUN) {
    DeviceAddress::Fields fields;
    fields[DeviceAddress::pciDeviceId] = "103C323A";
    fields[DeviceAddress::pciSubsystemId] = subsystem;
    fields[DeviceAddress::adapterId] = ADAPTER_ID;
    fields[DeviceAddress::nodeName] = node;
    fields[DeviceAddress::driverId] = "tciss";
    fields[DeviceAddress::protocolNumber] = protocol;
    fields[DeviceAddress::protocolAddress] = protocolAddress;
    fields[DeviceAddress::deviceKind] = "ARRAY_CONTROLLER";
    return DeviceAddress::join(fields);
}

// Sixteen bytes counting up from the seed. Since neighbouring bytes differ, a swapped or shifted
// byte shows up in the unique id text: seed 0x70 reads 70717273 up to 7F.
Bytes identifier(uint8_t seed) {
    Bytes id(16);
    for (size_t i = 0; i < id.size(); ++i)
        id[i] = uint8_t(seed + i);
    return id;
}

// Twelve-byte command with the allocation length in bytes 6 to 9, highest byte first. An
// allocation of 32 therefore ends up as 00 00 00 20 in those four bytes.
Bytes logicalReportCdb(uint8_t opcode, uint32_t allocation) {
    return Bytes{opcode,
                 0x01,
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

// Keeps the map's own iteration order, so comparing the result with a vector checks the order of
// the numbers as well as their presence.
std::vector<unsigned short> numbersOf(const LogicalDeviceNumberMap &map) {
    std::vector<unsigned short> out;
    for (LogicalDeviceNumberMap::const_iterator it = map.begin(); it != map.end(); ++it)
        out.push_back(it->first);
    return out;
}

class LogicalDiscoveryTest : public Sim::SimMachineTest {
protected:
    void SetUp() override {
        // Both nodes are registered up front because the tests attach controllers to them by path.
        // A fatal failure here makes GoogleTest skip the test body.
        ASSERT_TRUE(fs.deviceNode(LOGICAL_CISS_NODE));
        ASSERT_TRUE(fs.deviceNode(LOGICAL_AAC_NODE));
    }
};

// Protocols 0 and 1 share opcode 0xC2 and protocol 2 uses 0xC4. An empty protocol number must
// behave like 0.
TEST_F(LogicalDiscoveryTest, OpcodeByProtocol) {
    struct Row {
        const char *protocol;
        const char *node;
        const char *address;
        uint8_t opcode;
        const char *transport;
    };
    const Row rows[] = {
        {"0", LOGICAL_CISS_NODE, CONTROLLER_LUN, 0xC2, "ciss"},
        {"1", LOGICAL_CISS_NODE, CONTROLLER_LUN, 0xC2, "ciss"},
        {"", LOGICAL_CISS_NODE, CONTROLLER_LUN, 0xC2, "ciss"},
        {"2", LOGICAL_AAC_NODE, "SCSI:0:1:0", 0xC4, "srb"},
    };
    for (const Row &row : rows) {
        // Each row has its own kernel and controller, so the two commands counted below belong to
        // that row alone.
        Sim::SimKernel &local = renewKernel(std::string("protocol ") + row.protocol);
        Sim::SimArrayController &ctrl = local.emplaceDevice<Sim::SimArrayController>(row.node);
        ctrl.logical = {SimLogicalLun::local(1, identifier(0x10))};
        AddressList externals;
        LogicalDeviceNumberMap locals;
        EXPECT_EQ(1u, DiscoverLogicalDevices(
                          controllerAddress(row.protocol, "103C3245", row.node, row.address),
                          externals, locals))
            << "protocol " << row.protocol;
        EXPECT_EQ((std::vector<unsigned short>{1}), numbersOf(locals)) << row.protocol;
        std::vector<Sim::SimControllerCommand> sent = ctrl.commands();
        // Fatal on a mismatch, because the next lines index the first two commands.
        ASSERT_EQ(2u, sent.size()) << row.protocol;
        // Discovery asks twice. The first request has room for just the 8-byte header, which tells
        // how long the list is; the second adds 24 bytes for each entry, so one device gives 8 +
        // 24 = 32.
        EXPECT_EQ(logicalReportCdb(row.opcode, 8), sent[0].cdb) << row.protocol;
        EXPECT_EQ(logicalReportCdb(row.opcode, 8 + 24), sent[1].cdb) << row.protocol;
        EXPECT_EQ(row.transport, sent[1].transport) << row.protocol;
        local.expectAllConsumed();
    }
}

TEST_F(LogicalDiscoveryTest, LocalsByNumberExternalsInReportOrder) {
    Sim::SimArrayController &ctrl =
        kernel.emplaceDevice<Sim::SimArrayController>(LOGICAL_CISS_NODE);
    ctrl.logical = {
        SimLogicalLun::external(3, identifier(0x30)),   SimLogicalLun::local(5, identifier(0x50)),
        SimLogicalLun::local(0x0102, identifier(0x60)), SimLogicalLun::external(1, Bytes(16, 0)),
        SimLogicalLun::local(5, identifier(0x70)), // same number: the later stays
        SimLogicalLun::local(0, identifier(0x80)),
    };
    // A LUN byte 4 other than 1 does not make a device external.
    SimLogicalLun notExternal = SimLogicalLun::local(9, identifier(0x90));
    notExternal.lun[4] = 2;
    ctrl.logical.push_back(notExternal);

    AddressList externals;
    // Old content in both outputs must be gone afterwards. If it were kept, 77 would appear among
    // the local numbers and the external list would hold three addresses.
    externals.push_back("stale");
    LogicalDeviceNumberMap locals;
    locals[77] = "stale";
    // The return value counts report entries, not stored addresses: seven entries give four locals
    // and two externals, as the two entries numbered 5 share one map slot.
    EXPECT_EQ(7u, DiscoverLogicalDevices(controllerAddress(), externals, locals));

    // Sorted by number, although the report order was 5, 258, 5, 0, 9. The value 0x0102 appears as
    // 258.
    EXPECT_EQ((std::vector<unsigned short>{0, 5, 9, 258}), numbersOf(locals));
    // The unique id starts with 70, not 50, which shows that the second entry numbered 5 replaced
    // the first one.
    EXPECT_TRUE(AddressFieldsTest::holdsExactly(
        locals.find(5)->second, {{DeviceAddress::adapterId, ADAPTER_ID},
                                 {DeviceAddress::nodeName, LOGICAL_CISS_NODE},
                                 {DeviceAddress::uniqueId, "707172737475767778797A7B7C7D7E7F"},
                                 {DeviceAddress::deviceNumber, "5"},
                                 {DeviceAddress::protocolNumber, "0"},
                                 {DeviceAddress::protocolAddress, "CISS:0500000000000000"},
                                 {DeviceAddress::deviceKind, "LOCAL_LOGICAL_DEVICE"},
                                 {DeviceAddress::parentAddress, CONTROLLER_LUN}}));
    DeviceAddress::Fields big = DeviceAddress::split(locals.find(258)->second);
    // The address holds the raw LUN bytes, low byte of the number first: 258 is 0x0102 and so
    // starts with 02 01.
    EXPECT_EQ("CISS:0201000000000000", big[DeviceAddress::protocolAddress]);
    EXPECT_EQ("258", big[DeviceAddress::deviceNumber]);
    EXPECT_EQ(5u, DeviceAddress::getDeviceNumber(locals.find(5)->second));

    // Fatal, because both elements are dereferenced next. Externals keep the report order, 3
    // before 1, and are not sorted by number.
    ASSERT_EQ(2u, externals.size());
    DeviceAddress::Fields first = DeviceAddress::split(*externals.begin());
    DeviceAddress::Fields second = DeviceAddress::split(*++externals.begin());
    EXPECT_EQ("EXTERNAL_LOGICAL_DEVICE", first[DeviceAddress::deviceKind]);
    EXPECT_EQ("3", first[DeviceAddress::deviceNumber]);
    // Byte 4 of the LUN is 01 here, the mark that sets an external device apart from a local one.
    EXPECT_EQ("CISS:0300000001000000", first[DeviceAddress::protocolAddress]);
    EXPECT_EQ("303132333435363738393A3B3C3D3E3F", first[DeviceAddress::uniqueId]);
    // An external entry with a zero identifier is still listed.
    EXPECT_EQ("1", second[DeviceAddress::deviceNumber]);
    // Sixteen zero bytes become 32 digits, not an empty field.
    EXPECT_EQ(std::string(32, '0'), second[DeviceAddress::uniqueId]);
    kernel.expectAllConsumed();
}

// Reordering needs both conditions at once, a listed subsystem id and an external device. It
// reverses the bytes within each group of four, so 00 01 02 03 becomes 03020100 while the groups
// stay in place.
TEST_F(LogicalDiscoveryTest, ReorderedExternalIdentifiers) {
    // The quirky id is taken from the table's first row, so the test follows the table when that
    // row changes. It stops here if the row has no name.
    ASSERT_NE(nullptr, EXTERNAL_IDENTIFIER_QUIRKS[0].name);
    const std::string quirky = EXTERNAL_IDENTIFIER_QUIRKS[0].pciSubsystemId;
    EXPECT_TRUE(reordersExternalIdentifiers(quirky));
    EXPECT_FALSE(reordersExternalIdentifiers("103C3245"));
    EXPECT_FALSE(reordersExternalIdentifiers(""));

    struct Row {
        const char *name;
        std::string subsystem;
        bool external;
        const char *uniqueId;
    };
    const Row rows[] = {
        {"quirky controller, external", quirky, true, "03020100070605040B0A09080F0E0D0C"},
        {"quirky controller, local", quirky, false, "000102030405060708090A0B0C0D0E0F"},
        {"other controller, external", "103C3245", true, "000102030405060708090A0B0C0D0E0F"},
    };
    for (const Row &row : rows) {
        Sim::SimKernel &local = renewKernel(row.name);
        Sim::SimArrayController &ctrl =
            local.emplaceDevice<Sim::SimArrayController>(LOGICAL_CISS_NODE);
        ctrl.logical = {row.external ? SimLogicalLun::external(2, identifier(0))
                                     : SimLogicalLun::local(2, identifier(0))};
        AddressList externals;
        LogicalDeviceNumberMap locals;
        EXPECT_EQ(1u,
                  DiscoverLogicalDevices(controllerAddress("0", row.subsystem), externals, locals))
            << row.name;
        // A local unit is looked up by its number, 2, whereas an external one is the list's single
        // element.
        const std::string &address = row.external ? *externals.begin() : locals.find(2)->second;
        EXPECT_EQ(row.uniqueId, DeviceAddress::split(address)[DeviceAddress::uniqueId]) << row.name;
    }
}

TEST(LogicalUniqueId, NeedsAWholeEntry) {
    // One byte short of a 24-byte entry. A partial entry gives an empty id, not a shortened one.
    Bytes entry(23, 0xAB);
    EXPECT_EQ("", logicalUniqueId(Common::BoundedReader(entry.data(), entry.size()), false));
    // The added byte completes the entry and marks its end. The id is the last sixteen bytes, so
    // CD comes last in plain order; with reordering, the final group AB AB AB CD turns into CD AB
    // AB AB.
    entry.push_back(0xCD);
    EXPECT_EQ("ABABABABABABABABABABABABABABABCD",
              logicalUniqueId(Common::BoundedReader(entry.data(), entry.size()), false));
    EXPECT_EQ("ABABABABABABABABABABABABCDABABAB",
              logicalUniqueId(Common::BoundedReader(entry.data(), entry.size()), true));
}

TEST_F(LogicalDiscoveryTest, ReportThatChangesOrFails) {
    struct Row {
        const char *name;
        // Number of units on the controller when the size is requested, and number once that first
        // report has been answered.
        size_t first, second;
        std::vector<Sim::SimReportFault> faults;
        // Expected return value, then the expected number of report commands. A count of 1 there
        // means discovery gave up or finished after the size request.
        unsigned count;
        size_t requests;
    };
    Sim::SimReportFault ioError;
    ioError.error = EIO;
    Sim::SimReportFault checkCondition;
    checkCondition.scsiStatus = 2;
    checkCondition.sense = Sim::fixedSense(5, 0x20, 0);
    Sim::SimReportFault noEntry;
    // One byte less than a 24-byte entry, so the list holds no whole entry and no second request
    // follows.
    noEntry.listLength = 23;
    // The buffer is sized by the first answer and filled by the second. When the list grows from 2
    // to 4, just 2 entries fit; when it shrinks from 3 to 1, only the one reported is listed. In
    // the last row a default fault comes first, so the error strikes the full request.
    const Row rows[] = {
        {"grows", 2, 4, {}, 2, 2},
        {"shrinks", 3, 1, {}, 1, 2},
        {"empty report", 0, 0, {}, 0, 1},
        {"list shorter than an entry", 2, 2, {noEntry}, 0, 1},
        {"size request fails", 2, 2, {ioError}, 0, 1},
        {"size request check condition", 2, 2, {checkCondition}, 0, 1},
        {"full request fails", 2, 2, {Sim::SimReportFault(), ioError}, 0, 2},
    };
    for (const Row &row : rows) {
        Sim::SimKernel &local = renewKernel(row.name);
        Sim::SimArrayController &ctrl =
            local.emplaceDevice<Sim::SimArrayController>(LOGICAL_CISS_NODE);
        std::vector<SimLogicalLun> before, after;
        // Units of the first answer are numbered from 0 and those of the second from 10. Any
        // number below 10 in the result would thus be an entry of the first answer or the old
        // entry 1.
        for (size_t i = 0; i < row.first; ++i)
            before.push_back(SimLogicalLun::local(uint16_t(i), identifier(0x10)));
        for (size_t i = 0; i < row.second; ++i)
            after.push_back(SimLogicalLun::local(uint16_t(10 + i), identifier(0x20)));
        ctrl.logical = before;
        ctrl.logicalAfterReport.push_back(after);
        for (const Sim::SimReportFault &fault : row.faults)
            ctrl.queueFault(0xC2, fault);

        AddressList externals;
        externals.push_back("stale");
        LogicalDeviceNumberMap locals;
        locals[1] = "stale";
        EXPECT_EQ(row.count, DiscoverLogicalDevices(controllerAddress(), externals, locals))
            << row.name;
        // Old entries have to go even when a request fails, so a caller never takes them for
        // results.
        EXPECT_TRUE(externals.empty()) << row.name;
        EXPECT_EQ(size_t(row.count), size_t(locals.size())) << row.name;
        // Whatever is listed comes from the second answer.
        for (LogicalDeviceNumberMap::const_iterator it = locals.begin(); it != locals.end(); ++it)
            EXPECT_LE(10u, it->first) << row.name;
        EXPECT_EQ(row.requests, ctrl.commandsFor(0xC2).size()) << row.name;
    }
}

// A number already in the map is refused and its address left untouched; a free number gets a new
// address. The second call with 7 returns false because the first one filled that slot.
TEST(AddLogicalDriveAddress, AddsTheNumberFormOnce) {
    LogicalDeviceNumberMap locals;
    locals[5] = "five";
    locals[9] = "nine";
    EXPECT_FALSE(AddLogicalDriveAddress(controllerAddress(), 5, locals));
    EXPECT_EQ("five", locals.find(5)->second);

    EXPECT_TRUE(AddLogicalDriveAddress(controllerAddress(), 7, locals));
    EXPECT_EQ((std::vector<unsigned short>{5, 7, 9}), numbersOf(locals));
    EXPECT_FALSE(AddLogicalDriveAddress(controllerAddress(), 7, locals));
    // This form names the drive by number, as "BMIC:7", and has its own device kind. It carries no
    // unique id, unlike an address made from a report entry.
    EXPECT_TRUE(AddressFieldsTest::holdsExactly(locals.find(7)->second,
                                                {{DeviceAddress::adapterId, ADAPTER_ID},
                                                 {DeviceAddress::nodeName, LOGICAL_CISS_NODE},
                                                 {DeviceAddress::deviceNumber, "7"},
                                                 {DeviceAddress::protocolNumber, "0"},
                                                 {DeviceAddress::protocolAddress, "BMIC:7"},
                                                 {DeviceAddress::deviceKind, "LOCAL_LOGICAL_DRIVE"},
                                                 {DeviceAddress::parentAddress, CONTROLLER_LUN}}));
    // This gives 0 although the device number field holds 7, so it cannot be used to recover the
    // map key.
    EXPECT_EQ(0u, DeviceAddress::getLogicalDriveNumber(locals.find(7)->second));

    LogicalDeviceNumberMap empty;
    // 65535 is the largest 16-bit number, and it must reach the address text without wrapping or
    // turning negative.
    EXPECT_TRUE(AddLogicalDriveAddress(controllerAddress(), 65535, empty));
    EXPECT_EQ("BMIC:65535",
              DeviceAddress::split(empty.find(65535)->second)[DeviceAddress::protocolAddress]);
}

} // namespace
