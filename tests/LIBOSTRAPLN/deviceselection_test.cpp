#include "libostrapln.h"
#include "plnglobals.h"

#include "STORAGEMOD/operations/discoverytestsupport.h"
#include "simtest/simmachinetest.h"
#include "testutil/freshprocess.h"

#include "devicefactory.h"
#include "discoverarraycontroller.h"
#include "discoverhostbusadapter.h"
#include "interfacekoralmod.h"
#include "schemaarraycontroller.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

namespace SelAC = Interface::StorageMod::ArrayController;

std::vector<std::string> asStd(const Common::vector<std::string> &ids) {
    std::vector<std::string> out;
    for (unsigned long i = 0; i < ids.size(); ++i)
        out.push_back(ids[i]);
    return out;
}

std::vector<std::string> selected() {
    return asStd(OSTRAPLN_PRIVATE::PLNGlobals.m_selectedDevices);
}

struct HoldsCase {
    std::string selection;
    std::string id;
    bool held;
};

// Ids are compared whole: one that is part of another selected id, or an
// empty one, is not selected.
const std::vector<HoldsCase> HOLDS_CASES = {
    {"A10", "A10", true},      {"A10", "A1", false},
    {"A1", "A10", false},      {"A1,A10", "A1", true},
    {"A10,A1", "A1", true},    {"B,A10,C", "A10", true},
    {"B,A10,C", "A", false},   {"AC:1,AC:10", "C:1", false},
    {"", "A1", false},         {"", "", false},
    {"A1", "", false},         {"A1,,A2", "", false},
    {"A1,A2", "A1,A2", false},
};

struct LocationCase {
    const char *slot;  // null: no slot attribute
    const char *blade; // null: no blade-slot attribute
    std::string label;
    std::string slotKey;
};

const char *const UNKNOWN_SLOT = Interface::StorageMod::HostBusAdapter::ATTR_VALUE_SLOT_UNKNOWN;

const std::vector<LocationCase> LOCATION_CASES = {
    {"3", nullptr, "Ctl in Slot 3", "3"},
    {"0", nullptr, "Embedded Ctl (Slot 0)", "0"},
    {"3", "2", "Ctl in Blade Bay 2 : Slot 3", "2:3"},
    {"0", "2", "Ctl in Blade Bay 2 : Embedded (Slot 0)", "2:0"},
    {"3", "0", "Ctl in Slot 3", "3"},
    {UNKNOWN_SLOT, nullptr, "Ctl in Unknown Slot", ""},
    {UNKNOWN_SLOT, "2", "Ctl in Unknown Slot", ""},
    {nullptr, nullptr, "", ""},
    {nullptr, "2", "", ""},
    // The family whose slot is always "0b" is embedded as "0" is.
    {"0b", nullptr, "Embedded Ctl (Slot 0)", "0"},
    {"0b", "2", "Ctl in Blade Bay 2 : Embedded (Slot 0)", "2:0"},
    {"0b", "0", "Embedded Ctl (Slot 0)", "0"},
};

class SelectionOnSimulatedSystem : public Sim::SimMachineTest {};

} // namespace

TEST(DeviceSelection, SelectionHoldsComparesIdById) {
    for (const HoldsCase &c : HOLDS_CASES)
        EXPECT_EQ(c.held, OSTRAPLN_PRIVATE::selectionHolds(c.selection, c.id))
            << "[" << c.selection << "] [" << c.id << "]";
}

TEST(DeviceSelection, SelectionTextJoinsIdsInOrder) {
    Common::vector<std::string> ids;
    EXPECT_EQ("", OSTRAPLN_PRIVATE::selectionText(ids));
    ids.push_back("a");
    EXPECT_EQ("a", OSTRAPLN_PRIVATE::selectionText(ids));
    ids.push_back("b");
    ids.push_back("c");
    EXPECT_EQ("a,b,c", OSTRAPLN_PRIVATE::selectionText(ids));
    for (const char *id : {"a", "b", "c"})
        EXPECT_TRUE(OSTRAPLN_PRIVATE::selectionHolds(OSTRAPLN_PRIVATE::selectionText(ids), id));
}

TEST(DeviceSelection, ControllerLocationGivesLabelAndSlotKey) {
    for (const LocationCase &c : LOCATION_CASES) {
        Schema::ArrayController controller("address", 64, 128, "key");
        controller.addAttribute(Core::AttributePair(SelAC::ATTR_NAME_MARKETING_NAME,
                                                    Core::AttributeValue(std::string("Ctl"))));
        if (c.slot != nullptr)
            controller.addAttribute(Core::AttributePair(SelAC::ATTR_NAME_SLOT,
                                                        Core::AttributeValue(std::string(c.slot))));
        if (c.blade != nullptr)
            controller.addAttribute(Core::AttributePair(
                SelAC::ATTR_NAME_BLADE_SLOT, Core::AttributeValue(std::string(c.blade))));
        std::string slotKey = "stale";
        std::string label = "stale";
        OSTRAPLN_PRIVATE::getControllerLocation(controller, slotKey, label);
        const std::string which =
            std::string(c.slot ? c.slot : "-") + "/" + (c.blade ? c.blade : "-");
        EXPECT_EQ(c.label, label) << which;
        EXPECT_EQ(c.slotKey, slotKey) << which;
    }
    // Without a marketing name nothing is known either.
    Schema::ArrayController bare("address", 64, 128, "key");
    bare.addAttribute(
        Core::AttributePair(SelAC::ATTR_NAME_SLOT, Core::AttributeValue(std::string("3"))));
    std::string slotKey, label;
    OSTRAPLN_PRIVATE::getControllerLocation(bare, slotKey, label);
    EXPECT_EQ("", label);
    EXPECT_EQ("", slotKey);
}

// An unknown class lists nothing and selects nothing, before any device is
// touched (the library is not even initialised here).
TEST(DeviceSelection, UnknownClassListsAndSelectsNothing) {
    TestUtil::inFreshProcess([] {
        OSTRAPLN_PRIVATE::PLNGlobals.m_selectedDevices.push_back("earlier");
        EXPECT_EQ(0u, OSTRAPLN::ListDevices("PLNClassFoo").size());
        EXPECT_FALSE(OSTRAPLN::SelectAllDevices("PLNClassFoo"));
        EXPECT_TRUE(selected().empty());
        EXPECT_TRUE(OSTRAPLN_PRIVATE::PLNGlobals.m_deviceIndex.empty());
        EXPECT_FALSE(OSTRAPLN::SelectDevice("ZENTA:1"));
        EXPECT_TRUE(OSTRAPLN::GetSelectedDeviceProperties().empty());
    });
}

// Selecting a device named by the selection itself selects that device: the
// id is copied before the selection is cleared (an id too long for the
// string's own buffer, so that reading it after the clear would read freed
// memory).
TEST(DeviceSelection, SelectingAnIdOfTheSelectionItselfKeepsThatId) {
    TestUtil::inFreshProcess([] {
        OSTRAPLN_PRIVATE::_PLNGlobals &globals = OSTRAPLN_PRIVATE::PLNGlobals;
        const std::string longId = "ZENTA:controller-with-a-long-unique-identifier:0001";
        globals.m_deviceIndex[longId] = Common::shared_ptr<Core::Device>();
        globals.m_deviceIndex["ZENTA:2"] = Common::shared_ptr<Core::Device>();
        globals.m_selectedDevices.push_back("ZENTA:2");
        globals.m_selectedDevices.push_back(longId);
        EXPECT_TRUE(OSTRAPLN::SelectDevice(globals.m_selectedDevices[1]));
        EXPECT_EQ(std::vector<std::string>({longId}), selected());
        EXPECT_TRUE(OSTRAPLN::SelectDevice(globals.m_selectedDevices[0]));
        EXPECT_EQ(std::vector<std::string>({longId}), selected());
        globals.m_selectedDevices.clear();
        globals.m_deviceIndex.clear();
    });
}

// The mixed machine: two answering controllers (slots 2 and 10), a silent
// one (a failed controller), a CSMI adapter and an NVMe drive.
TEST_F(SelectionOnSimulatedSystem, ListingAndSelectionFollowTheClasses) {
    DiscoveryTest::buildMixedMachine(*this, false);
    TestUtil::inFreshProcess([] {
        OSTRAPLN::Initialize(false, false, true, nullptr);
        OSTRAPLN_PRIVATE::_PLNGlobals &globals = OSTRAPLN_PRIVATE::PLNGlobals;
        ASSERT_FALSE(globals.m_root.isNull());
        Core::DeviceFactory factory;
        EXPECT_NE(factory.pRoot().get(), globals.m_root.get()) << "a private copy";

        const std::vector<std::string> controllers =
            asStd(OSTRAPLN::ListDevices(OSTRAPLN::PLNClassAllDevices));
        ASSERT_EQ(2u, controllers.size());
        // Nothing below the controllers was discovered.
        for (Core::DeviceList::iterator it = globals.m_root->ChildrenBegin();
             it != globals.m_root->ChildrenEnd(); ++it)
            EXPECT_TRUE((*it)->ChildrenBegin() == (*it)->ChildrenEnd()) << (*it)->UniqueId();
        for (const std::string *deviceClass :
             {&OSTRAPLN::PLNClassKVRReport, &OSTRAPLN::PLNClassSSDReport,
              &OSTRAPLN::PLNClassHasConsole})
            EXPECT_EQ(controllers, asStd(OSTRAPLN::ListDevices(std::string(*deviceClass))));
        EXPECT_TRUE(selected().empty()) << "listing selects nothing";

        // Root children in order: the failed controller, the two controllers,
        // the two adapters.
        std::vector<std::string> children, types;
        for (Core::DeviceList::iterator it = globals.m_root->ChildrenBegin();
             it != globals.m_root->ChildrenEnd(); ++it) {
            children.push_back((*it)->UniqueId());
            types.push_back(
                (*it)->getAttributeAsString(Interface::KORALMod::Device::ATTR_NAME_TYPE));
        }
        ASSERT_EQ(5u, children.size());
        EXPECT_EQ(std::vector<std::string>(
                      {DiscoveryTest::FAILED_CONTROLLER, DiscoveryTest::ARRAY_CONTROLLER,
                       DiscoveryTest::ARRAY_CONTROLLER, DiscoveryTest::HBA, DiscoveryTest::HBA}),
                  types);
        EXPECT_EQ(std::vector<std::string>({children[1], children[2]}), controllers);

        EXPECT_TRUE(OSTRAPLN::SelectAllDevices(OSTRAPLN::PLNClassKVRReport));
        EXPECT_EQ(children, selected());
        EXPECT_TRUE(OSTRAPLN::GetSelectedDeviceProperties().empty()) << "several selected";
        EXPECT_TRUE(OSTRAPLN::SelectAllDevices(OSTRAPLN::PLNClassHasConsole));
        EXPECT_EQ(std::vector<std::string>(children.begin(), children.begin() + 3), selected());
        EXPECT_FALSE(OSTRAPLN::SelectAllDevices("PLNClassFoo"));
        EXPECT_TRUE(selected().empty());

        // One device: an unknown id keeps the selection; an adapter or a
        // failed controller has no properties; a controller has its slot.
        EXPECT_TRUE(OSTRAPLN::SelectDevice(children[3]));
        EXPECT_FALSE(OSTRAPLN::SelectDevice("ZENTA:1"));
        EXPECT_FALSE(OSTRAPLN::SelectDevice(""));
        EXPECT_EQ(std::vector<std::string>({children[3]}), selected());
        EXPECT_TRUE(OSTRAPLN::GetSelectedDeviceProperties().empty());
        EXPECT_TRUE(OSTRAPLN::SelectDevice(children[0]));
        EXPECT_TRUE(OSTRAPLN::GetSelectedDeviceProperties().empty());

        std::map<std::string, std::map<std::string, std::string>> properties;
        for (const std::string &id : controllers) {
            EXPECT_TRUE(OSTRAPLN::SelectDevice(id));
            properties[id] = OSTRAPLN::GetSelectedDeviceProperties();
        }
        EXPECT_EQ((std::map<std::string, std::string>{{"LABEL", "Zenta Karbisto E120 in Slot 10"},
                                                      {"SLOT", "10"}}),
                  properties[controllers[0]]);
        EXPECT_EQ((std::map<std::string, std::string>{{"LABEL", "Zenta Karbisto E110 in Slot 2"},
                                                      {"SLOT", "2"}}),
                  properties[controllers[1]]);

        OSTRAPLN::DeselectAllDevices();
        EXPECT_TRUE(selected().empty());
        EXPECT_TRUE(OSTRAPLN::GetSelectedDeviceProperties().empty());

        // A second listing finds the same devices; the index keeps one
        // entry per id, each the device now in the tree.
        EXPECT_EQ(controllers, asStd(OSTRAPLN::ListDevices(OSTRAPLN::PLNClassAllDevices)));
        for (Core::DeviceList::iterator it = globals.m_root->ChildrenBegin();
             it != globals.m_root->ChildrenEnd(); ++it)
            EXPECT_EQ(it->get(), globals.m_deviceIndex[(*it)->UniqueId()].get());
    });
}

// The console text callback writes exactly the bytes it is given, NUL bytes
// included, and nothing without a stream.
TEST(DeviceSelection, ConsoleTextGoesToTheStreamByteForByte) {
    Common::OutputStreamToBuffer out;
    const char text[] = {'o', 'k', '\0', '>', 'x'};
    OSTRAPLN_PRIVATE::appendConsoleText(&out, text, 4);
    OSTRAPLN_PRIVATE::appendConsoleText(&out, "", 0);
    OSTRAPLN_PRIVATE::appendConsoleText(nullptr, text, 4);
    EXPECT_EQ(std::string("ok\0>", 4), out.getBuffer());
}
