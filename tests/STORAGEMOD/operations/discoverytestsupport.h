#ifndef VARDEX_TESTS_STORAGEMOD_DISCOVERYTESTSUPPORT_H
#define VARDEX_TESTS_STORAGEMOD_DISCOVERYTESTSUPPORT_H

// The bench of the module-root discovery tests: the simulated controller of
// the controller-command bench on its CISS node, identification tables that
// name a few invented controller models, controller address texts made from
// a handful of fields, identify replies, and readers of a root's children.
//
//   class MyTest : public DiscoveryTest::DiscoveryBench {};
//   TEST_F(MyTest, Something) {
//       ctrl->setBmicReply(0x11, DiscoveryTest::identifyReply(5));
//       DiscoveryTest::ControllerAddress a;    // S:3 on the CISS node, state OK
//       Operations::DiscoverArrayController op(DiscoveryTest::testTables());
//       ...
//   }

#include "STORAGEMOD/schema/schematestsupport.h"

#include "adapterfields.h"
#include "commandcache.h"
#include "controlleridentification.h"
#include "deviceaddress.h"
#include "discoverarraycontroller.h"
#include "schemamodroot.h"
#include "sim/fakemachine.h"
#include "sim/sim_arraycontroller.h"
#include "sim/sim_bmicreplies.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace DiscoveryTest {

using BmicTest::withLe16;
using BmicTest::withLe32;
using Interface::SysMod::DeviceAddress;
using SchemaTest::ARRAY_CONTROLLER;
using SchemaTest::FAILED_CONTROLLER;
using SchemaTest::HBA;
namespace DeviceIds = Interface::KORALMod::Device;

// PCI subsystem ids (field 1) of the invented models the test tables name.
const char *const KARBISTO = "10F04B01"; // KARBISTO_E1, marketing row "Zenta Karbisto E110"
const char *const UNLISTED = "10F04B02"; // a name without a marketing row
const char *const BELTAK = "10F04B03";   // a BELTAK family model
const char *const JOSKAR = "10F04B04";   // the generic JOSKAR name: empty marketing row

inline const ControllerIdentity::ControllerIdentityTables &testTables() {
    static const ControllerIdentity::ControllerNameRow names[] = {
        {0x10F04B01, 0x10F00A10, "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E1"},
        {0x10F04B02, 0x10F00A10, "ATTR_VALUE_CONTROLLER_NAME_ORVAN_X9"},
        {0x10F04B03, 0x10F00A10, "ATTR_VALUE_CONTROLLER_NAME_BELTAK_B1"},
        {0x10F04B04, 0x10F00A10, "ATTR_VALUE_CONTROLLER_NAME_GENERIC_JOSKAR"},
    };
    static const ControllerIdentity::ControllerFamilyRow families[] = {
        {"ATTR_VALUE_CONTROLLER_NAME_BELTAK_B1", "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_BELTAK"},
        {"ATTR_VALUE_CONTROLLER_NAME_GENERIC_JOSKAR",
         "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_JOSKAR"},
    };
    static const ControllerIdentity::ControllerIdentityTables tables = {
        names, sizeof(names) / sizeof(names[0]), families, sizeof(families) / sizeof(families[0])};
    return tables;
}

// A RAID controller's device address as the adapter discovery writes it,
// on the bench's CISS node.
struct ControllerAddress {
    std::string device = "10F00A10";
    std::string subsystem = KARBISTO;
    std::string adapter = "/sys/devices/pci0000:00/0000:05:00.0";
    std::string node = BmicTest::CISS_NODE;
    std::string slot = "S:3";
    std::string state = "OK";
    std::string driverName = "tciss";
    std::string driverVersion = "2.7.9";
    std::string voskane = "NO";
    std::string pci = "0000050000";
    std::string databaseName;

    std::string text() const {
        DeviceAddress::Fields fields;
        fields[DeviceAddress::pciDeviceId] = device;
        fields[DeviceAddress::pciSubsystemId] = subsystem;
        fields[DeviceAddress::pciClassCode] = "010400";
        fields[DeviceAddress::adapterId] = adapter;
        fields[DeviceAddress::nodeName] = node;
        fields[DeviceAddress::slot] = slot;
        fields[DeviceAddress::nodeState] = state;
        fields[DeviceAddress::driverId] = "tciss";
        fields[DeviceAddress::driverName] = driverName;
        fields[DeviceAddress::driverVersion] = driverVersion;
        fields[DeviceAddress::fastPathState] = voskane;
        fields[DeviceAddress::pciLocation] = pci;
        fields[DeviceAddress::adapterName] = databaseName;
        fields[DeviceAddress::protocolNumber] = "0";
        fields[DeviceAddress::protocolAddress] = BmicTest::CONTROLLER_LUN;
        fields[DeviceAddress::deviceKind] = DeviceAddress::KIND_ARRAY_CONTROLLER;
        return DeviceAddress::join(fields);
    }
};

inline std::string keyOf(const ControllerAddress &address) {
    return Operations::DiscoverArrayController::controllerKey(address.slot, address.pci,
                                                              address.adapter);
}

// A 1024-byte identify reply with the firmware's slot numbers
// (sim/sim_bmicreplies.h).
using Sim::Bmic::identifyReply;

// An identify reply whose fixed-length flag is set, with that length and the
// sense-feature-pages bit as given.
inline Sim::Bytes featurePagesIdentify(uint32_t fixedLength, bool pagesBit) {
    Sim::Bytes reply = withLe32(identifyReply(), 184, 1u << 20);
    reply = withLe32(reply, 240, fixedLength);
    return withLe32(reply, 268, pagesBit ? 0x80000000u : 0);
}

inline Core::DevicePtr newRoot() { return (new Schema::ModRoot)->GetSharedThis(); }

inline std::vector<Core::DevicePtr> childrenOf(const Core::DevicePtr &root) {
    std::vector<Core::DevicePtr> out;
    for (Core::DeviceList::iterator it = root->ChildrenBegin(); it != root->ChildrenEnd(); ++it)
        out.push_back(*it);
    return out;
}

// The controller bench with the allowed-controller setting at its start and
// a way to put a fresh controller on the node after renewKernel.
class DiscoveryBench : public BmicTest::ControllerTest {
protected:
    void SetUp() override {
        BmicTest::ControllerTest::SetUp();
        resetAllowedControllerDiscovery();
    }
    void TearDown() override {
        resetAllowedControllerDiscovery();
        BmicTest::ControllerTest::TearDown();
    }

    Sim::SimArrayController &newController() {
        ctrl = &kernel.emplaceDevice<Sim::SimArrayController>(BmicTest::CISS_NODE);
        return *ctrl;
    }
};

// The adapters of one discovery list by their PCI bus numbers (decimal), in
// the list's order.
inline std::vector<std::string> busesOf(const Common::list<std::string> &list) {
    std::vector<std::string> out;
    for (Common::list<std::string>::const_iterator it = list.begin(); it != list.end(); ++it)
        out.push_back(std::to_string(AdapterFields::hexValue(
            DeviceAddress::split(*it)[DeviceAddress::pciLocation].substr(4, 2))));
    return out;
}

// What a test compares of the module root's children, in their order.
struct Child {
    std::string type;
    std::string id;
    std::string bus;
    bool operator==(const Child &other) const {
        return type == other.type && id == other.id && bus == other.bus;
    }
};

inline std::vector<Child> childrenSeen(const Core::DevicePtr &root) {
    std::vector<Child> out;
    for (const Core::DevicePtr &child : childrenOf(root))
        out.push_back({child->getAttributeAsString(DeviceIds::ATTR_NAME_TYPE), child->UniqueId(),
                       child->getAttributeAsString(
                           Interface::StorageMod::ArrayController::ATTR_NAME_PCI_BUS)});
    return out;
}

// A machine of three RAID controllers on PCI buses 5, 8 and 9 (subsystem ids
// 10F04B01, 10F04B02 and 10F04B01; the last never answers the identify
// command, twice), a CSMI adapter on bus 7 in slot 3, an NVMe drive on bus 6
// and, with sata set, a plain SATA adapter on bus 10. The identified
// controllers report firmware slots 2 and 10.
struct MixedMachine {
    Sim::SimArrayController *answering[2];
    Sim::SimArrayController *silent;
};

using Sim::Bmic::raidController;

inline MixedMachine buildMixedMachine(Sim::SimMachine &sim, bool sata) {
    Sim::MachineDesc desc;
    desc.pci = {{"0000:05:00.0", 0x10f0, 0x0a10, 0x10f0, 0x4b01, "nvza", "0x010400"},
                {"0000:08:00.0", 0x10f0, 0x0a10, 0x10f0, 0x4b02, "nvza", "0x010400"},
                {"0000:09:00.0", 0x10f0, 0x0a10, 0x10f0, 0x4b01, "nvza", "0x010400"},
                {"0000:07:00.0", 0x10f0, 0x0a30, 0x10f0, 0x4a01, "mpt2sas", "0x010700"},
                {"0000:06:00.0", 0x1b4e, 0x2001, 0x1b4e, 0x0001, "nvme", "0x010802"}};
    if (sata)
        desc.pci.push_back({"0000:0a:00.0", 0x1b4f, 0x3001, 0x1b4f, 0x0001, "zsata", "0x010601"});
    desc.hosts = {{2, "nvza", "0000:05:00.0"},
                  {4, "nvza", "0000:08:00.0"},
                  {5, "nvza", "0000:09:00.0"},
                  {3, "mpt2sas", "0000:07:00.0"}};
    desc.scsiDevices = {{2, 0, 0, 0, 12, "sg1"}, {4, 0, 0, 0, 12, "sg2"}, {5, 0, 0, 0, 12, "sg3"}};
    Sim::NvmeControllerDesc nvme;
    nvme.pciAddress = "0000:06:00.0";
    desc.nvmeControllers = {nvme};
    Sim::CsmiControllerDesc sas;
    sas.number = 0;
    sas.bus = 7;
    sas.slot = 3;
    sas.serialNumber = "SVZ0042";
    desc.csmiControllers = {sas};
    sim.machine.build(desc);
    MixedMachine built;
    built.answering[0] = &sim.machine.addArrayController(raidController("/dev/sg1", 5));
    built.answering[1] = &sim.machine.addArrayController(raidController("/dev/sg2", 8));
    built.silent = &sim.machine.addArrayController(raidController("/dev/sg3", 9));
    EXPECT_TRUE(sim.machine.ok());
    built.answering[0]->setBmicReply(0x11, identifyReply(2));
    built.answering[1]->setBmicReply(0x11, identifyReply(10));
    built.silent->queueBmicAnswer(0x11, Sim::SimBmicAnswer::failure(EIO));
    built.silent->queueBmicAnswer(0x11, Sim::SimBmicAnswer::failure(EIO));
    return built;
}

} // namespace DiscoveryTest

#endif
