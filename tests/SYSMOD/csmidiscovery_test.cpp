/*
 * Checks the discovery of drives, enclosure devices and expanders behind a CSMI adapter by running
 * it against a simulated kernel. A test fills the adapter's tables of phys, expanders and end
 * devices, calls DiscoverCSMIPhysicalDevices with the adapter's joined address, and compares the
 * returned map of type codes to address lists. It then reads back the requests, pauses and log
 * lines recorded during the run. The tables must be filled before the call, and tests that run
 * several cases rebuild the adapter or kernel between them, so that counts belong to one run. A
 * few tests call the classification and the single discovery steps directly.
 */
#include "csmicommandhandler.h"
#include "csmidiscovery.h"
#include "csmistructures.h"
#include "deviceaddress.h"
#include "devicenode.h"
#include "discoverphysicaldevices.h"

#include "SYSMOD/addressfieldstestsupport.h"
#include "SYSMOD/commandtestsupport.h"
#include "SYSMOD/csmireturncodefault.h"
#include "sim/fakefs.h"
#include "sim/sim_csmi.h"
#include "sim/sim_csmihba.h"
#include "sim/simkernel.h"
#include "simtest/simmachinetest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

using namespace Interface::SysMod;
using namespace Interface::SysMod::Discovery;
using Sim::Bytes;
using Sim::sasAddress;
using Sim::SimEndDevice;
using Sim::SimExpander;
using Sim::SimExpanderPhy;
using Sim::SimHbaPhy;

namespace {

const char *const CSMI_DISCOVERY_CONTROL_NODE = "/dev/mpt2ctl";
// The part before the first colon is the path of the control node. DriveOnAnAdapterPhy expects
// controller number 2 in the requests sent for this name.
const char *const HBA_NODE = "/dev/mpt2ctl:CSMIDEVID:2";
const char *const CSMI_DISCOVERY_ADAPTER_ID = "/sys/devices/pci0000:00/0000:00:03.0/0000:07:00.0";
// The parent of a device attached straight to the adapter: phy 0 and an all-zero SAS address, in
// the same form that csmi() builds for real parents.
const char *const NO_PARENT = "CSMI:0:0000000000000000";

// The input of each discovery run. Only the node name varies, which lets NodeThatDoesNotOpen name
// a control node that was never created.
std::string hbaAddress(const char *node = HBA_NODE) {
    DeviceAddress::Fields fields;
    fields[DeviceAddress::pciDeviceId] = "10005097";
    fields[DeviceAddress::adapterId] = CSMI_DISCOVERY_ADAPTER_ID;
    fields[DeviceAddress::nodeName] = node;
    fields[DeviceAddress::driverId] = "mpt3sas";
    fields[DeviceAddress::protocolNumber] = "3";
    fields[DeviceAddress::deviceKind] = "CSMI_HBA";
    return DeviceAddress::join(fields);
}

std::string hex(const Bytes &bytes) {
    return DeviceAddress::bytesToHex(bytes.data(), bytes.size());
}

// Builds the protocol address of a device, for example "CSMI:3:5001438000000021" for phy 3 and
// sasAddress(0x21). The phy is the adapter's phy, even for devices that sit behind expanders.
std::string csmi(int phy, const Bytes &sas) {
    return "CSMI:" + std::to_string(phy) + ":" + hex(sas);
}

// The addresses of one code as (field 21, field 24) pairs, in list order.
std::vector<std::pair<std::string, std::string>> listed(const DeviceTypeMap &map,
                                                        unsigned short code) {
    std::vector<std::pair<std::string, std::string>> out;
    // A code without a list gives an empty result, so a comparison with the expected pairs fails
    // cleanly instead of reading past the end of the map.
    DeviceTypeMap::const_iterator found = map.find(code);
    if (found == map.end())
        return out;
    for (AddressList::const_iterator it = found->second.begin(); it != found->second.end(); ++it) {
        DeviceAddress::Fields fields = DeviceAddress::split(*it);
        out.push_back(std::make_pair(fields[DeviceAddress::protocolAddress],
                                     fields[DeviceAddress::parentAddress]));
    }
    return out;
}

typedef std::vector<std::pair<std::string, std::string>> Listed;

size_t linesStartingWith(CommandTest::LogCapture &log, const std::string &prefix) {
    size_t count = 0;
    // A line shorter than the prefix compares unequal, and position 0 is valid even for an empty
    // line, so no length check is needed.
    for (const std::string &line : log.lines())
        if (line.compare(0, prefix.size(), prefix) == 0)
            ++count;
    return count;
}

// Puts one simulated adapter behind the control node for each test. The adapter starts with empty
// tables, so a test sets just the phys, expanders and end devices it needs before it runs the
// discovery.
class CsmiDiscoveryTest : public Sim::SimMachineTest {
protected:
    void SetUp() override {
        // The node must exist before discovery can open it. A failed ASSERT in SetUp also keeps
        // the test body from running.
        ASSERT_TRUE(fs.deviceNode(CSMI_DISCOVERY_CONTROL_NODE));
        freshAdapter();
    }

    // A new adapter with empty tables in place of the last one.
    void freshAdapter() {
        // Tests compare the number of pauses with the DISCOVERs of one run, so the pauses of an
        // earlier case must go together with its adapter.
        sleeps.clear();
        hba = &kernel.emplaceDevice<Sim::SimCsmiHba>(CSMI_DISCOVERY_CONTROL_NODE);
        hba->ownSasAddress = sasAddress(0x01, 0xAA);
    }
    // Refers to the adapter that emplaceDevice returned, and the fixture does not delete it.
    // freshAdapter() sets it again, so table changes have to come after that call.
    Sim::SimCsmiHba *hba = nullptr;
};

// --- classification -------------------------------------------------------------------

TEST(CsmiClassification, ReportedTypes) {
    struct Row {
        uint8_t type;
        bool reported;
        unsigned short code;
        const char *kind;
    };
    // The whole byte decides, not its upper four bits: 0x10 is a drive, 0x1D an SEP and 0x11 is
    // not reported at all.
    const Row rows[] = {
        {0x10, true, 0, "PHYSICAL_DRIVE"}, {0x1D, true, 6, "SEP"},    {0x20, true, 5, "EXPANDER"},
        {0x30, true, 5, "EXPANDER"}, // fanout expander
        {0x00, false, 0, nullptr},         {0x01, false, 0, nullptr}, {0x40, false, 0, nullptr},
        {0x50, false, 0, nullptr},         {0x60, false, 0, nullptr}, {0x70, false, 0, nullptr},
        {0x11, false, 0, nullptr},
    };
    for (const Row &row : rows) {
        // 99 and the null pointer match no reported row, so a reported type passes only if the
        // classifier really writes both outputs. For unreported types the outputs are not checked.
        unsigned short code = 99;
        const char *kind = nullptr;
        EXPECT_EQ(row.reported, classifyCSMIDeviceType(row.type, code, kind))
            << "type 0x" << std::hex << int(row.type);
        if (row.reported) {
            EXPECT_EQ(row.code, code) << "type 0x" << std::hex << int(row.type);
            EXPECT_STREQ(row.kind, kind) << "type 0x" << std::hex << int(row.type);
        }
    }
}

TEST(CsmiClassification, KeyReadsTheFirstByteLeastSignificant) {
    Core::SysMod::CSMIPhysicalDeviceInfo info;
    const uint8_t sas[8] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    std::copy(sas, sas + 8, info.sasAddress);
    // The byte order matters because devices are listed by this key. The address 50 01 43 80 00 00
    // 00 21 gives 0x2100000080430150, so addresses that differ in their last byte sort by that
    // byte first.
    EXPECT_EQ(0x0807060504030201ull, info.key());
}

// --- devices on adapter phys ---------------------------------------------------------------

TEST_F(CsmiDiscoveryTest, DriveOnAnAdapterPhy) {
    hba->phys = {SimHbaPhy::endDevice(3, sasAddress(0x21))};
    hba->endDevices = {SimEndDevice::disk(sasAddress(0x21), "SIMDISK")};

    CommandTest::LogCapture log(8);
    DeviceTypeMap map;
    // An entry left from before the call must be gone afterwards. The size check of 1 below would
    // see 2 if the map were only added to.
    map[6].push_back("stale");
    EXPECT_EQ(1u, DiscoverCSMIPhysicalDevices(hbaAddress(), map));
    ASSERT_EQ(1u, map.size());
    ASSERT_EQ(1u, map.find(0)->second.size());
    // The drive's address takes the adapter id, node name and protocol number from the adapter's
    // address. The adapter's PCI device id and driver id are not among the expected fields.
    EXPECT_TRUE(AddressFieldsTest::holdsExactly(
        *map.find(0)->second.begin(), {{DeviceAddress::adapterId, CSMI_DISCOVERY_ADAPTER_ID},
                                       {DeviceAddress::nodeName, HBA_NODE},
                                       {DeviceAddress::protocolNumber, "3"},
                                       {DeviceAddress::protocolAddress, "CSMI:3:5001438000000021"},
                                       {DeviceAddress::deviceKind, "PHYSICAL_DRIVE"},
                                       {DeviceAddress::parentAddress, NO_PARENT}}));

    // The INQUIRY went to phy 3 and the drive's address, for 116 bytes.
    std::vector<Sim::SimCall> ssp = kernel.callsFor(CSMI_CC_SSP_PASSTHRU);
    ASSERT_EQ(1u, ssp.size());
    Sim::CsmiSent sent = Sim::decodeCsmi(ssp[0]);
    EXPECT_EQ(2u, sent.controllerNumber);
    // Phy information was requested before any device could be asked, yet entry 0 is the INQUIRY,
    // so this list does not hold the phy information request.
    const Sim::SimCsmiRequest &request = hba->requests()[0];
    EXPECT_EQ(sasAddress(0x21), request.sasAddress);
    EXPECT_EQ(3u, request.phyIdentifier);
    // Byte 4 of the INQUIRY command is the allocation length: 0x74 is 7 * 16 + 4 = 116.
    EXPECT_EQ((Bytes{0x12, 0, 0, 0, 0x74, 0}), Bytes(request.cdb.begin(), request.cdb.begin() + 6));
    EXPECT_EQ(2u, Sim::decodeCsmi(kernel.callsFor(CSMI_CC_GET_PHY_INFO)[0]).controllerNumber);

    // The log counts phys by their position in the answer, hence "Phy 0", while the device address
    // above uses the phy's own identifier, 3. The product ID is padded to 16 characters, so
    // SIMDISK is followed by nine spaces.
    EXPECT_EQ((std::vector<std::string>{"Entered DiscoverCSMIPhysicalDevices.",
                                        "CSMI GetPhysInfo returns 1 phys", "Phy 0: End device.",
                                        "Direct Access Device. Product ID: SIMDISK         ",
                                        "DiscoverCSMIPhysicalDevices discovered 1 devices"}),
              log.lines());
    // Pauses belong to the DISCOVER requests of an expander walk, so a run without expanders takes
    // none.
    EXPECT_TRUE(sleeps.all().empty());
    kernel.expectAllConsumed();
}

TEST_F(CsmiDiscoveryTest, WhatAdapterPhysLeadTo) {
    struct Row {
        const char *name;
        SimHbaPhy phy;
        bool hasDevice;
        SimEndDevice device;
        const char *line; // the phy's log line
        // Counted apart from the devices found, to tell a phy that was never asked from a device
        // that was asked and then dropped. A tape gives 1 and 0, an STP-only target 0 and 0.
        unsigned inquiries;
        unsigned found;
    };
    const Bytes sas = sasAddress(0x30);
    SimEndDevice failing = SimEndDevice::disk(sas);
    failing.inquiryFails = true;
    SimEndDevice cdrom = SimEndDevice::disk(sas);
    cdrom.peripheral = 0x05;
    // A phy is followed when it has an end device that speaks SSP or SATA, or an expander that
    // speaks SMP. After that the INQUIRY decides: a disk or SES device is entered, while another
    // peripheral type or a failed INQUIRY leaves the map empty.
    const Row rows[] = {
        {"SSP disk", SimHbaPhy::endDevice(0, sas), true, SimEndDevice::disk(sas),
         "Phy 0: End device.", 1, 1},
        {"SATA disk", SimHbaPhy::endDevice(0, sas, Sim::SATA_DEVICE), true, SimEndDevice::disk(sas),
         "Phy 0: End device.", 1, 1},
        {"tape: log line only", SimHbaPhy::endDevice(0, sas), true, SimEndDevice::tape(sas),
         "Phy 0: End device.", 1, 0},
        {"SES device", SimHbaPhy::endDevice(0, sas), true, SimEndDevice::ses(sas),
         "Phy 0: End device.", 1, 1},
        {"other peripheral type", SimHbaPhy::endDevice(0, sas), true, cdrom, "Phy 0: End device.",
         1, 0},
        {"INQUIRY fails", SimHbaPhy::endDevice(0, sas), true, failing, "Phy 0: End device.", 1, 0},
        {"INQUIRY to an absent address", SimHbaPhy::endDevice(0, sas), false, SimEndDevice(),
         "Phy 0: End device.", 1, 0},
        {"STP only", SimHbaPhy::endDevice(0, sas, Sim::STP_TARGET), false, SimEndDevice(),
         "Phy 0: Unknown or not connected.", 0, 0},
        {"expander without SMP", SimHbaPhy::expander(0, sas, 0x20, Sim::SSP_TARGET), false,
         SimEndDevice(), "Phy 0: Unknown or not connected.", 0, 0},
        {"nothing attached", SimHbaPhy::empty(0), false, SimEndDevice(),
         "Phy 0: Unknown or not connected.", 0, 0},
    };
    for (const Row &row : rows) {
        // Each row gets a new kernel, so the adapter has to be put in place again and the local
        // reference used. The fixture's hba does not stand for the adapter under test here.
        Sim::SimKernel &local = renewKernel(row.name);
        Sim::SimCsmiHba &adapter =
            local.emplaceDevice<Sim::SimCsmiHba>(CSMI_DISCOVERY_CONTROL_NODE);
        adapter.phys = {row.phy};
        if (row.hasDevice)
            adapter.endDevices = {row.device};
        CommandTest::LogCapture log(8);
        DeviceTypeMap map;
        EXPECT_EQ(row.found, DiscoverCSMIPhysicalDevices(hbaAddress(), map)) << row.name;
        // A row finds at most one device, so the number of type codes in the map equals the number
        // of devices. A dropped device must not leave an empty list behind either.
        EXPECT_EQ(row.found, map.empty() ? 0u : 1u) << row.name;
        EXPECT_TRUE(log.contains(row.line)) << row.name;
        EXPECT_EQ(row.inquiries, adapter.sspCount(sas)) << row.name;
    }
}

TEST_F(CsmiDiscoveryTest, TapeAndSesLogLines) {
    hba->phys = {SimHbaPhy::endDevice(0, sasAddress(0x31)),
                 SimHbaPhy::endDevice(1, sasAddress(0x32))};
    hba->endDevices = {SimEndDevice::tape(sasAddress(0x31), "SIMTAPE"),
                       SimEndDevice::ses(sasAddress(0x32), "SIMSES")};
    CommandTest::LogCapture log(8);
    DeviceTypeMap map;
    EXPECT_EQ(1u, DiscoverCSMIPhysicalDevices(hbaAddress(), map));
    EXPECT_TRUE(log.contains("Sequential Access Device. Product ID: SIMTAPE         "));
    EXPECT_TRUE(log.contains("SES Device. Product ID: SIMSES          "));
    // Both phys report a plain end device, and only the INQUIRY tells them apart. The tape is
    // logged and dropped, while the SES device moves to code 6, the code of an SEP.
    EXPECT_EQ((Listed{{csmi(1, sasAddress(0x32)), NO_PARENT}}), listed(map, 6));
}

// --- expanders -------------------------------------------------------------------------------

// Adapter phy 1 to expander A (edge). A's phys: its own address (as an SSP
// target), disk D1, the virtual SES target S, fanout expander B, a vacant
// phy, a SATA disk D3, an STP-only target, and a device X of attached type 4
// (walked, never reported). B's phys: back to A (a cable loop), disk D2, its
// own address. X's phy: disk D4.
class ExpanderWalkTest : public CsmiDiscoveryTest {
protected:
    void SetUp() override {
        CsmiDiscoveryTest::SetUp();
        buildTopology();
    }

    // Can be called again within a test: it starts from a fresh adapter, so changes a case made to
    // the tables and the requests it recorded do not reach the next case.
    void buildTopology() {
        freshAdapter();
        hba->phys = {SimHbaPhy::empty(0), SimHbaPhy::expander(1, A)};
        SimExpander a(A);
        // The order of these phys is part of other tests. FailuresDropOnlyTheirPhy changes D1 as
        // phys[1] and B as phys[3], and FailingReturnCodeIsAFailedRequest skips one DISCOVER to
        // hit D1.
        a.phys = {SimExpanderPhy::endDevice(A),
                  SimExpanderPhy::endDevice(D1),
                  SimExpanderPhy::virtualSes(S),
                  SimExpanderPhy::expander(B, 3),
                  SimExpanderPhy::vacant(),
                  SimExpanderPhy::endDevice(D3, Sim::SATA_DEVICE),
                  SimExpanderPhy::endDevice(T, Sim::STP_TARGET),
                  SimExpanderPhy::expander(X, 4)};
        SimExpander b(B);
        b.phys = {SimExpanderPhy::expander(A), SimExpanderPhy::endDevice(D2),
                  SimExpanderPhy::expander(B)};
        SimExpander x(X);
        x.phys = {SimExpanderPhy::endDevice(D4)};
        // The tables hold copies, so later changes must go through hba->expanders. A has to stay
        // first, because the failure cases reach it as expanders[0].
        hba->expanders = {a, b, x};
        // T is a working disk here, so its absence from the results comes from its STP-only
        // protocol and not from a failed INQUIRY.
        hba->endDevices = {SimEndDevice::disk(D1), SimEndDevice::disk(D2), SimEndDevice::disk(D3),
                           SimEndDevice::disk(D4), SimEndDevice::ses(S),   SimEndDevice::disk(T)};
    }

    // Key order (last byte most significant) differs from the walk's order.
    const Bytes A = sasAddress(0x15);
    const Bytes B = sasAddress(0x11);
    const Bytes X = sasAddress(0x16);
    const Bytes D1 = sasAddress(0x29);
    const Bytes D2 = sasAddress(0x22);
    const Bytes D3 = sasAddress(0x23);
    const Bytes D4 = sasAddress(0x21);
    const Bytes S = sasAddress(0x30);
    const Bytes T = sasAddress(0x31);
};

TEST_F(ExpanderWalkTest, WalksEachExpanderOnce) {
    CommandTest::LogCapture log(8);
    DeviceTypeMap map;
    // The seven are drives D1 to D4, expanders A and B, and the SES device S. T is never asked and
    // X is walked without being reported.
    EXPECT_EQ(7u, DiscoverCSMIPhysicalDevices(hbaAddress(), map));

    // Walked D1, D2, D3, D4; listed by key, whose most significant byte is
    // the address's last: D4 (21), D2 (22), D3 (23), D1 (29).
    EXPECT_EQ((Listed{{csmi(1, D4), csmi(1, X)},
                      {csmi(1, D2), csmi(1, B)},
                      {csmi(1, D3), csmi(1, A)},
                      {csmi(1, D1), csmi(1, A)}}),
              listed(map, 0));
    // Expanders: B (fanout, found on A) before A (edge, on adapter phy 1); X
    // (attached type 4) is walked but not reported.
    EXPECT_EQ((Listed{{csmi(1, B), csmi(1, A)}, {csmi(1, A), NO_PARENT}}), listed(map, 5));
    // The 1 is the adapter phy that leads to A, although S sits on A's phy 2. Devices behind an
    // expander keep the adapter's phy in their address, and the parent field names the expander.
    EXPECT_EQ((Listed{{csmi(1, S), csmi(1, A)}}), listed(map, 6));
    EXPECT_EQ(3u, map.size());

    // One REPORT GENERAL per expander, one DISCOVER per reported phy.
    EXPECT_EQ(1u, hba->smpCount(A, SMP_REPORT_GENERAL));
    // B's first phy leads back to A and its last names B itself, yet each is asked once. An
    // expander already met is not walked again, which is what ends the loop.
    EXPECT_EQ(1u, hba->smpCount(B, SMP_REPORT_GENERAL));
    EXPECT_EQ(1u, hba->smpCount(X, SMP_REPORT_GENERAL));
    EXPECT_EQ(8u, hba->smpCount(A, SMP_DISCOVER));
    EXPECT_EQ(3u, hba->smpCount(B, SMP_DISCOVER));
    EXPECT_EQ(1u, hba->smpCount(X, SMP_DISCOVER));
    // One pause of 50 for each DISCOVER: 8 for A, 3 for B and 1 for X make 12. REPORT GENERAL and
    // INQUIRY add none.
    EXPECT_EQ(std::vector<int>(12, 50), sleeps.all());

    // The DISCOVERs to A ask for phys 0 to 7 in order, through adapter phy 1.
    std::vector<uint8_t> asked;
    for (const Sim::SimCsmiRequest &request : hba->requests())
        if (request.code == CSMI_CC_SMP_PASSTHRU && request.sasAddress == A &&
            request.function == SMP_DISCOVER) {
            asked.push_back(request.discoverPhy);
            EXPECT_EQ(1u, request.phyIdentifier);
        }
    EXPECT_EQ((std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7}), asked);

    // Each end device inquired once; the STP-only target and the expander's
    // own address never; the vacant phy leads nowhere.
    for (const Bytes &device : {D1, D2, D3, D4, S})
        EXPECT_EQ(1u, hba->sspCount(device)) << hex(device);
    EXPECT_EQ(0u, hba->sspCount(T));
    EXPECT_EQ(0u, hba->sspCount(A));
    EXPECT_EQ(0u, hba->sspCount(B));

    EXPECT_TRUE(log.contains("Phy 1: Expander."));
    EXPECT_TRUE(log.contains("Expander reports 8 phys"));
    EXPECT_TRUE(log.contains("Expander reports 3 phys"));
    EXPECT_TRUE(log.contains("SES Device. Product ID: SIMSES          "));
    // The loop between A and B must end because the expanders are known, not because the walk ran
    // into its bound.
    EXPECT_EQ(0u, linesStartingWith(log, "Expander walk stopped"));
    kernel.expectAllConsumed();
}

TEST_F(ExpanderWalkTest, FailuresDropOnlyTheirPhy) {
    struct Row {
        const char *name;
        // A plain function pointer, so the lambdas capture nothing and get the adapter as an
        // argument. That suits a table built once, since each row has a new adapter.
        void (*change)(Sim::SimCsmiHba &hba);
        // Out of 7 for the undamaged topology. Losing D1's phy leaves 6. Losing B's phy takes D2
        // with it and leaves 5. When A itself cannot be walked only A remains, because the
        // adapter's phy information already names it.
        unsigned found;
        unsigned discoversToA;
    };
    const Row rows[] = {
        {"REPORT GENERAL fails: A listed, nothing behind it",
         [](Sim::SimCsmiHba &h) { h.expanders[0].reportGeneralFails = true; }, 1, 0},
        {"A does not answer SMP: return code, no response bytes",
         [](Sim::SimCsmiHba &h) { h.expanders[0].sasAddress = sasAddress(0xEE); }, 1, 0},
        {"A reports no phys", [](Sim::SimCsmiHba &h) { h.expanders[0].reportedPhys = 0; }, 1, 0},
        {"DISCOVER of D1's phy fails",
         [](Sim::SimCsmiHba &h) { h.expanders[0].phys[1].fails = true; }, 6, 8},
        {"B's phy short of the attached address",
         [](Sim::SimCsmiHba &h) { h.expanders[0].phys[3].responseBytes = 20; }, 5, 8},
        {"A claims more phys than it has",
         [](Sim::SimCsmiHba &h) { h.expanders[0].reportedPhys = 12; }, 7, 12},
    };
    for (const Row &row : rows) {
        // Must come before the change, because it replaces the adapter and would discard the
        // damage.
        buildTopology();
        row.change(*hba);
        DeviceTypeMap map;
        EXPECT_EQ(row.found, DiscoverCSMIPhysicalDevices(hbaAddress(), map)) << row.name;
        EXPECT_EQ(row.discoversToA, hba->smpCount(A, SMP_DISCOVER)) << row.name;
        // Failed DISCOVERs are followed by a pause too. In the last row A is asked for 12 phys,
        // four of which it does not have, so 12 + 3 + 1 = 16 pauses are expected.
        EXPECT_EQ(size_t(hba->smpCount(A, SMP_DISCOVER) + hba->smpCount(B, SMP_DISCOVER) +
                         hba->smpCount(X, SMP_DISCOVER)),
                  sleeps.count())
            << row.name;
    }
}

namespace {

// SAS address number n of a long topology: 50 01 43 80 00 00 <base + n / 256> <n>.
Bytes numbered(unsigned n, uint8_t base) { return sasAddress(uint8_t(n), uint8_t(base + n / 256)); }

} // namespace

// Expanders that keep leading to new ones: the walk takes at most
// CSMI_MAX_EXPANDERS of them and then ends, with no further request.
TEST_F(CsmiDiscoveryTest, ExpanderWalkEndsAtItsBound) {
    enum Shape { LOOP, FRESH_LOOP, CHAIN };
    struct Row {
        const char *name;
        Shape shape;
        unsigned length;    // expanders in the tables
        unsigned walked;    // REPORT GENERALs, expanders reported
        unsigned discovers; // DISCOVERs (and pauses)
        unsigned disks;     // drives behind the expanders found
        bool stopped;
    };
    // The tables reach eight expanders past the bound, so a walk that ends there was stopped by
    // the bound and did not simply run out of expanders.
    const unsigned bound = CSMI_MAX_EXPANDERS;
    // The chains show that the walk goes down before it goes on. Phy 0 is followed to the next
    // expander before phy 1 is asked, so at the bound each expander has had one DISCOVER and no
    // drive was seen. A chain that just fits gets back to every phy 1: 2 * 1024 DISCOVERs and 1024
    // drives.
    const Row rows[] = {
        // Each expander reports the other under its one address.
        {"two expanders reporting each other", LOOP, 2, 2, 2, 0, false},
        // Each reports the one it was found through, then its peer under a new address.
        {"two expanders reporting each other under fresh addresses", FRESH_LOOP, bound + 8, bound,
         2 * bound, 0, true},
        // Phy 0 leads on to the next expander, phy 1 to a drive.
        {"chain longer than the bound", CHAIN, bound + 8, bound, bound, 0, true},
        {"chain as long as the bound", CHAIN, bound, bound, 2 * bound, bound, false},
    };
    // Sits on the adapter phy after the expander's. Finding it in each case shows that a stopped
    // walk ends the expanders only, not the remaining adapter phys.
    const Bytes adapterDisk = sasAddress(0x21);
    for (const Row &row : rows) {
        freshAdapter();
        hba->phys = {SimHbaPhy::expander(0, numbered(0, 0x80)),
                     SimHbaPhy::endDevice(1, adapterDisk)};
        hba->endDevices = {SimEndDevice::disk(adapterDisk)};
        for (unsigned n = 0; n < row.length; ++n) {
            // Expanders count from base 0x80 and drives from 0x40. The high byte grows by at most
            // 4 for these lengths, so the two ranges cannot meet and no address is taken for a
            // duplicate.
            SimExpander expander(numbered(n, 0x80));
            const SimExpanderPhy next = n + 1 < row.length
                                            ? SimExpanderPhy::expander(numbered(n + 1, 0x80))
                                            : SimExpanderPhy::vacant();
            switch (row.shape) {
            case LOOP:
                // 1 - n names the other expander of the pair, which holds only for a length of 2.
                // A larger n would wrap around, as it is unsigned.
                expander.phys = {SimExpanderPhy::expander(numbered(1 - n, 0x80))};
                break;
            case FRESH_LOOP:
                // Phy 0 leads back to the expander before, which is already known and costs a
                // DISCOVER but no new walk. The first expander has none before it, so its phy is
                // vacant.
                expander.phys = {n == 0 ? SimExpanderPhy::vacant()
                                        : SimExpanderPhy::expander(numbered(n - 1, 0x80)),
                                 next};
                break;
            case CHAIN:
                expander.phys = {next, SimExpanderPhy::endDevice(numbered(n, 0x40))};
                hba->endDevices.push_back(SimEndDevice::disk(numbered(n, 0x40)));
                break;
            }
            hba->expanders.push_back(expander);
        }

        CommandTest::LogCapture log(8);
        DeviceTypeMap map;
        // The 1 is adapterDisk. For the chain that just fits this gives 1024 + 1024 + 1 = 2049
        // devices.
        EXPECT_EQ(row.walked + row.disks + 1, DiscoverCSMIPhysicalDevices(hbaAddress(), map))
            << row.name;
        EXPECT_EQ(row.walked, listed(map, 5).size()) << row.name;
        EXPECT_EQ(row.disks + 1, listed(map, 0).size()) << row.name;
        EXPECT_EQ(1u, hba->sspCount(adapterDisk)) << row.name;
        unsigned reportGenerals = 0, discovers = 0;
        for (const Sim::SimCsmiRequest &request : hba->requests()) {
            if (request.code != CSMI_CC_SMP_PASSTHRU)
                continue;
            reportGenerals += request.function == SMP_REPORT_GENERAL ? 1 : 0;
            discovers += request.function == SMP_DISCOVER ? 1 : 0;
        }
        EXPECT_EQ(row.walked, reportGenerals) << row.name;
        EXPECT_EQ(row.discovers, discovers) << row.name;
        EXPECT_EQ(size_t(row.discovers), sleeps.count()) << row.name;
        EXPECT_EQ(row.stopped ? 1u : 0u, linesStartingWith(log, "Expander walk stopped"))
            << row.name;
        if (row.stopped) {
            // The number is written out here, while the rows use the constant, so changing
            // CSMI_MAX_EXPANDERS also means changing this text.
            EXPECT_TRUE(log.contains("Expander walk stopped after 1024 expanders")) << row.name;
        }
    }
}

TEST_F(CsmiDiscoveryTest, FanoutExpanderOnAnAdapterPhyIsReported) {
    const Bytes fanout = sasAddress(0x40);
    const Bytes disk = sasAddress(0x41);
    // The adapter's phy table takes the type as 0x30, where the expander phys in ExpanderWalkTest
    // take a plain 3. Both kinds of fanout expander are listed under code 5.
    hba->phys = {SimHbaPhy::expander(0, fanout, 0x30)};
    SimExpander expander(fanout);
    expander.phys = {SimExpanderPhy::endDevice(disk)};
    hba->expanders = {expander};
    hba->endDevices = {SimEndDevice::disk(disk)};
    CommandTest::LogCapture log(8);
    DeviceTypeMap map;
    EXPECT_EQ(2u, DiscoverCSMIPhysicalDevices(hbaAddress(), map));
    EXPECT_TRUE(log.contains("Phy 0: Expander."));
    EXPECT_EQ((Listed{{csmi(0, fanout), NO_PARENT}}), listed(map, 5));
    EXPECT_EQ((Listed{{csmi(0, disk), csmi(0, fanout)}}), listed(map, 0));
}

TEST_F(CsmiDiscoveryTest, AddressSeenTwiceIsEnteredOnce) {
    // The same disk on two adapter phys (a wide or dual path): one record, the first.
    const Bytes disk = sasAddress(0x50);
    hba->phys = {SimHbaPhy::endDevice(0, disk), SimHbaPhy::endDevice(4, disk)};
    hba->endDevices = {SimEndDevice::disk(disk)};
    DeviceTypeMap map;
    // Devices are held by SAS address, so the second phy adds nothing. The address below keeps phy
    // 0, not 4, which shows that a later sighting does not overwrite the first.
    EXPECT_EQ(1u, DiscoverCSMIPhysicalDevices(hbaAddress(), map));
    EXPECT_EQ((Listed{{csmi(0, disk), NO_PARENT}}), listed(map, 0));
}

// --- the adapter's own failures ---------------------------------------------------------------

TEST_F(CsmiDiscoveryTest, NodeThatDoesNotOpen) {
    CommandTest::LogCapture log(8);
    DeviceTypeMap map;
    map[0].push_back("stale");
    // No device node was created for this path, so the open fails with ENOENT, the 2 in the log
    // line. The stale entry must be gone even though the run ends this early.
    EXPECT_EQ(0u, DiscoverCSMIPhysicalDevices(hbaAddress("/dev/mpt9ctl:CSMIDEVID:0"), map));
    EXPECT_TRUE(map.empty());
    EXPECT_TRUE(log.contains("Node open failed in DiscoverCSMIPhysicalDevices. Code: 0x00000002"));
    EXPECT_TRUE(log.contains("DiscoverCSMIPhysicalDevices discovered 0 devices"));
    EXPECT_TRUE(kernel.calls().empty());
}

TEST_F(CsmiDiscoveryTest, PhyInformationFailsOrIsEmpty) {
    {
        hba->phys = {SimHbaPhy::endDevice(0, sasAddress(0x21))};
        // EIO is 5, the llError value in the log. The return code stays 0 because the ioctl itself
        // failed.
        hba->phyInfoError = EIO;
        CommandTest::LogCapture log(8);
        DeviceTypeMap map;
        EXPECT_EQ(0u, DiscoverCSMIPhysicalDevices(hbaAddress(), map));
        EXPECT_TRUE(map.empty());
        EXPECT_TRUE(log.contains("CSMI GetPhyInfo failed in DiscoverCSMIPhysicalDevices. "
                                 "ReturnCode: 0x00000000, llError: 0x00000005"));
        EXPECT_TRUE(log.contains("DiscoverCSMIPhysicalDevices discovered 0 devices"));
    }
    {
        // The second case uses the same adapter, so the error has to be cleared first, or it would
        // hide the case of a successful answer with no phys.
        hba->phyInfoError = 0;
        hba->phys.clear();
        CommandTest::LogCapture log(8);
        DeviceTypeMap map;
        EXPECT_EQ(0u, DiscoverCSMIPhysicalDevices(hbaAddress(), map));
        EXPECT_TRUE(log.contains("CSMI GetPhysInfo returns 0 phys"));
        EXPECT_EQ(0u, linesStartingWith(log, "Phy "));
    }
    // Covers both cases above: neither may lead to an INQUIRY.
    EXPECT_TRUE(kernel.callsFor(CSMI_CC_SSP_PASSTHRU).empty());
}

TEST_F(CsmiDiscoveryTest, PhyCountBeyondTheBufferStopsAtItsEnd) {
    // The answer has room for 32 phy entities whatever count it claims.
    for (uint8_t i = 0; i < 32; ++i)
        hba->phys.push_back(SimHbaPhy::empty(i));
    // The only drive sits in the last entity that fits, so stopping one too early finds nothing.
    // Reading past the buffer would show as more than 32 "Phy" lines below.
    hba->phys[31] = SimHbaPhy::endDevice(31, sasAddress(0x61));
    hba->endDevices = {SimEndDevice::disk(sasAddress(0x61))};
    hba->reportedPhys = 200;
    CommandTest::LogCapture log(8);
    DeviceTypeMap map;
    EXPECT_EQ(1u, DiscoverCSMIPhysicalDevices(hbaAddress(), map));
    EXPECT_TRUE(log.contains("CSMI GetPhysInfo returns 200 phys"));
    EXPECT_EQ(32u, linesStartingWith(log, "Phy "));
    EXPECT_TRUE(log.contains("Phy 31: End device."));
}

TEST_F(CsmiDiscoveryTest, EndDeviceStepChecksItsEntity) {
    DeviceNode node(DeviceAddress::split(hbaAddress()));
    ASSERT_TRUE(node.isOpen());
    CSMICommandHandler handler;
    CSMIDeviceMap devices;
    // The step must accept a null entity and leave without touching the map or sending a request,
    // as the checks after these three calls confirm.
    DiscoverCSMIEndDevice(handler, node, nullptr, false, nullptr, devices, 0);
    CSMI_SAS_PHY_ENTITY entity = CSMI_SAS_PHY_ENTITY();
    entity.Attached.bDeviceType = CSMI_EDGE_EXPANDER;
    // An expander's entity given to the end device step is ignored: the step checks the attached
    // type itself and does not rely on its caller.
    DiscoverCSMIEndDevice(handler, node, &entity, false, nullptr, devices, 0);
    DiscoverCSMIExpander(handler, node, nullptr, false, nullptr, devices, 0);
    EXPECT_TRUE(devices.empty());
    EXPECT_TRUE(kernel.calls().empty());

    // With a parent: the record carries it and the phy index it was found on.
    hba->endDevices = {SimEndDevice::disk(sasAddress(0x70))};
    entity.Attached.bDeviceType = CSMI_END_DEVICE;
    entity.Identify.bPhyIdentifier = 6;
    Bytes sas = sasAddress(0x70);
    std::copy(sas.begin(), sas.end(), entity.Attached.bSASAddress);
    // The parent is passed as nine bytes: first the phy, here 6, then the eight bytes of the SAS
    // address, which equal sasAddress(0x10).
    const uint8_t parent[CSMI_PARENT_SIZE] = {6, 0x50, 0x01, 0x43, 0x80, 0, 0, 0, 0x10};
    // The phy index 9 differs from the phy identifier 6, so the checks below would notice if the
    // record mixed them up.
    DiscoverCSMIEndDevice(handler, node, &entity, true, parent, devices, 9);
    ASSERT_EQ(1u, devices.size());
    const Core::SysMod::CSMIPhysicalDeviceInfo &info = devices.begin()->second;
    EXPECT_EQ(CSMI_END_DEVICE, info.deviceType);
    EXPECT_EQ(6u, info.phyIdentifier);
    EXPECT_EQ(6u, info.parentPhyIdentifier);
    EXPECT_EQ(sasAddress(0x10), Bytes(info.parentSASAddress, info.parentSASAddress + 8));
    EXPECT_EQ(9u, info.phyIndex);
}

} // namespace

// A request the driver answers with a failing return code brings no reply:
// the walk finds what it finds when that request's ioctl fails.
TEST_F(ExpanderWalkTest, FailingReturnCodeIsAFailedRequest) {
    struct Row {
        const char *name;
        uint32_t code;
        // -1 goes with the phy information row, which is not an SMP request and so has no function
        // to match.
        int smpFunction;
        // Matching requests to let through before the failure. With 1, the DISCOVER of A's phy 0
        // passes and the one for phy 1, where D1 sits, fails.
        unsigned skip;
    };
    const Row rows[] = {
        {"phy information", CSMI_CC_GET_PHY_INFO, -1, 0},
        {"REPORT GENERAL", CSMI_CC_SMP_PASSTHRU, SMP_REPORT_GENERAL, 0},
        {"DISCOVER of D1's phy", CSMI_CC_SMP_PASSTHRU, SMP_DISCOVER, 1},
    };
    buildTopology();
    DeviceTypeMap clean;
    // The undamaged result, against which each failure must show a loss.
    const unsigned all = DiscoverCSMIPhysicalDevices(hbaAddress(), clean);
    for (const Row &row : rows) {
        DeviceTypeMap found[2];
        unsigned count[2];
        // Index 0 holds the run whose ioctl fails and index 1 the run with the failing return
        // code. Both start from a rebuilt topology, so only the kind of failure differs.
        for (int refused = 0; refused < 2; ++refused) {
            buildTopology();
            CsmiFaultTest::failRequest(
                kernel, refused ? CsmiFaultTest::RETURN_CODE_FAILS : CsmiFaultTest::IOCTL_FAILS,
                row.code, row.smpFunction, row.skip);
            count[refused] = DiscoverCSMIPhysicalDevices(hbaAddress(), found[refused]);
            // The injected failure has to be removed before the next run, as the kernel is shared
            // by all runs of this test.
            kernel.setSendObserver(nullptr);
        }
        // Makes sure the failure was really hit. If it matched no request, both runs would be
        // complete and the comparisons below would agree without proving anything.
        EXPECT_LT(count[0], all) << row.name;
        EXPECT_EQ(count[0], count[1]) << row.name;
        // With equal sizes, checking each code of the first map is enough: a code missing from the
        // second map gives an empty list and fails the comparison.
        ASSERT_EQ(found[0].size(), found[1].size()) << row.name;
        for (const auto &entry : found[0])
            EXPECT_EQ(listed(found[0], entry.first), listed(found[1], entry.first))
                << row.name << " " << entry.first;
    }
}
