#include "operationenablement.h"

#include "STORAGEMOD/operations/discoverytestsupport.h"
#include "simtest/simmachinetest.h"
#include "testutil/freshprocess.h"

#include "controlleridentification.h"
#include "discoverhostbusadapter.h"
#include "discoveryservices.h"
#include "interfacekoralmod.h"
#include "schemahostbusadapter.h"
#include "schemamodroot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <string>
#include <vector>

using namespace DiscoveryTest;
namespace AC = Interface::StorageMod::ArrayController;
namespace HBAIds = Interface::StorageMod::HostBusAdapter;
namespace KM = Interface::KORALMod;

namespace {

class StartUpDiscovery : public Sim::SimMachineTest {
protected:
    void SetUp() override { resetCommandCache(); }
    void TearDown() override {
        resetCommandCache();
        Sim::SimMachineTest::TearDown();
    }
};

} // namespace

// The tool's start-up, then a re-enumeration of the module root on the mixed
// machine (three RAID controllers, one silent; a CSMI adapter; an NVMe drive): the registered
// discover operations fill the tree with the identified controllers, the failed one and the
// adapters, in that order; no device lists an operation as not implemented; a second pass
// keeps the children and their ids.
TEST_F(StartUpDiscovery, ReenumeratingTheModuleRootFillsTheTree) {
    const MixedMachine built = buildMixedMachine(*this, false);
    Sim::SimArrayController &a = *built.answering[0];
    Sim::SimArrayController &c = *built.silent;

    TestUtil::inFreshProcess([&] {
        enableStorageOperations();
        enableDiagnosticOperations();
        Core::DevicePtr root = newRoot();
        Core::Device::ReenumeratePredicate everything;
        root->Reenumerate(everything);
        const std::vector<Child> first = childrenSeen(root);

        // The controllers' descriptors are all "UNKNOWN", so they come in the
        // reverse of the adapter list's order; then the CSMI adapter and the
        // NVMe drive.
        ControllerIdentificationTables identification;
        StorageAdapterIterator lists(identification);
        std::vector<std::string> expectedBuses = busesOf(lists.controllers);
        std::reverse(expectedBuses.begin(), expectedBuses.end());
        expectedBuses.push_back("7");
        expectedBuses.push_back("6");
        std::vector<std::string> buses;
        std::set<std::string> ids;
        for (const Child &child : first) {
            buses.push_back(child.bus);
            ids.insert(child.id);
        }
        ASSERT_EQ(3u, lists.controllers.size());
        EXPECT_EQ(expectedBuses, buses);
        ASSERT_EQ(5u, first.size());
        EXPECT_EQ(first.size(), ids.size()) << "unique ids";

        std::map<std::string, Core::DevicePtr> byBus;
        for (const Core::DevicePtr &child : childrenOf(root))
            byBus[child->getAttributeAsString(AC::ATTR_NAME_PCI_BUS)] = child;
        EXPECT_EQ(ARRAY_CONTROLLER, byBus["5"]->getAttributeAsString(DeviceIds::ATTR_NAME_TYPE));
        EXPECT_EQ("2", byBus["5"]->getAttributeAsString(AC::ATTR_NAME_SLOT));
        EXPECT_EQ("ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E1",
                  byBus["5"]->getAttributeAsString(AC::ATTR_NAME_CONTROLLER_NAME));
        EXPECT_EQ("Zenta Karbisto E110",
                  byBus["5"]->getAttributeAsString(AC::ATTR_NAME_MARKETING_NAME));
        EXPECT_EQ("AC:", byBus["5"]->UniqueId().substr(0, 3));
        EXPECT_EQ(ARRAY_CONTROLLER, byBus["8"]->getAttributeAsString(DeviceIds::ATTR_NAME_TYPE));
        EXPECT_EQ("10", byBus["8"]->getAttributeAsString(AC::ATTR_NAME_SLOT));
        EXPECT_EQ("Zenta Karbisto E120",
                  byBus["8"]->getAttributeAsString(AC::ATTR_NAME_MARKETING_NAME));
        EXPECT_EQ(FAILED_CONTROLLER, byBus["9"]->getAttributeAsString(DeviceIds::ATTR_NAME_TYPE));
        EXPECT_EQ(AC::ATTR_VALUE_STATUS_COMMUNICATION_FAILED,
                  byBus["9"]->getAttributeAsString(AC::ATTR_NAME_STATUS));
        EXPECT_EQ("FAC:", byBus["9"]->UniqueId().substr(0, 4));
        EXPECT_EQ(HBAIds::ATTR_VALUE_ADAPTER_TYPE_CSMI_HBA,
                  byBus["7"]->getAttributeAsString(HBAIds::ATTR_NAME_ADAPTER_TYPE));
        EXPECT_EQ(HBAIds::ATTR_VALUE_ADAPTER_TYPE_NVME,
                  byBus["6"]->getAttributeAsString(HBAIds::ATTR_NAME_ADAPTER_TYPE));
        for (const char *bus : {"7", "6"})
            EXPECT_EQ("HBA:", byBus[bus]->UniqueId().substr(0, 4)) << bus;

        // Every registered operation is written: no device of the tree, the
        // root included, gives "not implemented" as the reason an operation
        // is unavailable.
        std::vector<Core::DevicePtr> pending = {root};
        while (!pending.empty()) {
            const Core::DevicePtr device = pending.back();
            pending.pop_back();
            for (Core::UnavailableOperationList::iterator it = device->UnavailableOperationsBegin();
                 it != device->UnavailableOperationsEnd(); ++it) {
                ASSERT_FALSE(it->isNull());
                EXPECT_NE(
                    KM::UnavailableOperationReason::ATTR_VALUE_UNAVAILABLE_REASON_NOT_IMPLEMENTED,
                    (*it)->getAttributeAsString(
                        KM::UnavailableOperationReason::ATTR_NAME_UNAVAILABLE_REASON))
                    << device->UniqueId() << " "
                    << (*it)->getAttributeAsString(KM::OperationReturn::ATTR_NAME_OPERATION_NAME);
            }
            for (Core::DeviceList::iterator it = device->ChildrenBegin();
                 it != device->ChildrenEnd(); ++it)
                pending.push_back(*it);
        }
        // One identify each from controller discovery, the controller
        // information read (its optional subsystem, surface, board power and
        // default power mode senses, then the cache status, which the
        // controller does not answer, so the read sends nothing after it but
        // the out-of-band I2C information its model is probed for, once among
        // the feature pages and once at the end), port, physical drive and
        // tape drive discovery, port discovery's subsystem information,
        // which the controller does not answer either (no ports then), array
        // and enclosure discovery (the read left the status OK) and the
        // bottom-up pass's read; no enclosures, no logical drives, no sensor
        // support, no tapes: nothing else.
        std::vector<int> opcodes;
        for (const Sim::SimBmicCommand &command : a.bmicCommands())
            opcodes.push_back(command.opcode);
        EXPECT_EQ((std::vector<int>{0x11, 0x11, 0x80, 0x66, 0x70, 0xED, 0xEE, 0xC1, 0x80, 0x11,
                                    0x66, 0x11, 0x11, 0x11, 0x11, 0x11}),
                  opcodes);

        // A second pass over the unchanged machine: the same children, ids and order.
        root->Reenumerate(everything);
        EXPECT_EQ(first, childrenSeen(root));
        EXPECT_EQ(2u, c.bmicCommandsFor(0x11).size());
    });
}
