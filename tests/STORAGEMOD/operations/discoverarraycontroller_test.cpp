/*
 * Exercises the discovery of array controllers against a simulated kernel, along with the helpers
 * for sort order, keys, marketing names and identify replies. Most tests fill a ControllerAddress,
 * turn it into descriptor text with text(), discover it into a root and read the attributes of the
 * resulting child. The state in the descriptor picks the path: "OK" leads to an identify command
 * (0x11) and an ArrayController, while another state or a failed identify leads to a
 * FailedArrayController. Replies and queued failures must be set on the simulated controller
 * before the discovery runs; the commands it recorded are counted afterwards.
 */
#include "controlleridentification.h"
#include "deviceaddress.h"
#include "devicenode.h"
#include "discoverarraycontroller.h"
#include "discoverhostbusadapter.h"
#include "discoveryservices.h"
#include "interfacekoralmod.h"
#include "readarraycontrollerinfo.h"
#include "schemaarraycontroller.h"
#include "schemafailedarraycontroller.h"
#include "schemamodroot.h"

#include "STORAGEMOD/operations/discoverytestsupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace DiscoveryTest;
namespace AC = Interface::StorageMod::ArrayController;
namespace FAC = Interface::StorageMod::FailedArrayController;

namespace {

// Holds one operation, built on the test tables, for the length of a test. GoogleTest makes a new
// fixture object for each test, so no operation is carried over from one test to the next.
class DiscoverArrayControllerTest : public DiscoveryBench {
protected:
    // The controllers of these addresses, discovered into a new root.
    Core::DevicePtr discover(const std::vector<std::string> &addresses) {
        Core::DevicePtr root = newRoot();
        discoverInto(root, addresses);
        return root;
    }
    // Takes the root from the caller so that a test can run a second pass over the children that a
    // first pass left there.
    void discoverInto(Core::DevicePtr root, const std::vector<std::string> &addresses) {
        // The operation takes a Common::list, so the addresses are copied over one by one. Their
        // order is kept, because the order of equal controllers among the children depends on it.
        Common::list<std::string> list;
        for (const std::string &address : addresses)
            list.push_back(address);
        // The cast is not checked at run time, so the device handed in has to be a
        // Schema::ModRoot.
        operation.discoverControllers(static_cast<Schema::ModRoot &>(*root), list);
    }
    // The only child of a discovery of one address.
    Core::DevicePtr only(const std::string &address) {
        Core::DevicePtr root = discover({address});
        std::vector<Core::DevicePtr> found = childrenOf(root);
        // An ASSERT cannot be used in a function that returns a value, so a wrong count is
        // recorded here and the test goes on. With no child the result is a null pointer, which
        // callers have to check before they read attributes.
        EXPECT_EQ(1u, found.size());
        return found.empty() ? Core::DevicePtr() : found[0];
    }

    // The tables are passed in here, unlike in TheOperationFrame, which builds an operation
    // without arguments.
    Operations::DiscoverArrayController operation{testTables()};
};

} // namespace

TEST_F(DiscoverArrayControllerTest, OrdersByTheDescriptorAsText) {
    struct Row {
        const char *first;
        const char *second;
        bool before;
    };
    // "S:10" comes before "S:2" because '1' is less than '2' as a character. UNKNOWN ranks as
    // "S:0": it is before "S:1", and neither of UNKNOWN and "S:0" is before the other. The rows
    // with \x80 require bytes to be compared as unsigned, since a signed 0x80 would be negative
    // and sort ahead of '1'.
    const Row rows[] = {
        {"S:10", "S:2", true},     {"S:2", "S:10", false},    {"UNKNOWN", "S:1", true},
        {"UNKNOWN", "S:0", false}, {"S:0", "UNKNOWN", false}, {"C:9", "M:1", true},
        {"M:1", "S:0", true},      {"S:1", "S:1", false},     {"S:1", "S:1\x80", true},
        {"S:\x80", "S:1", false},
    };
    for (const Row &row : rows) {
        ControllerAddress a, b;
        a.slot = row.first;
        b.slot = row.second;
        // The predicate gets whole descriptor texts, not bare slots. The two differ in the slot
        // alone, so nothing else can decide the result.
        EXPECT_EQ(row.before, slotSortPredicate(a.text(), b.text()))
            << row.first << " / " << row.second;
    }
}

TEST_F(DiscoverArrayControllerTest, ControllersBecomeChildrenInTheExchangeSortOrder) {
    struct Row {
        const char *name;
        std::vector<std::string> slots; // one controller each, listed in this order
        std::vector<std::string> order; // their driver versions as children
    };
    // The expected orders fit a sort that compares a place with the later ones in turn and swaps
    // unless the first is strictly before the second. Three equal entries then go v1 v2 v3, v2 v1
    // v3, v3 v1 v2, v3 v2 v1, which is a full reversal. A stable sort would break these rows, and
    // "mixed" shows the same effect for its two S:4 entries.
    const Row rows[] = {
        {"slot texts", {"S:2", "S:10", "UNKNOWN"}, {"v3", "v2", "v1"}},
        {"equal descriptors reversed", {"S:4", "S:4"}, {"v2", "v1"}},
        {"all unknown reversed", {"UNKNOWN", "UNKNOWN", "UNKNOWN"}, {"v3", "v2", "v1"}},
        {"mixed", {"S:4", "S:1", "S:4", "UNKNOWN"}, {"v4", "v2", "v3", "v1"}},
    };
    for (const Row &row : rows) {
        std::vector<std::string> addresses;
        for (size_t i = 0; i < row.slots.size(); ++i) {
            ControllerAddress a;
            a.slot = row.slots[i];
            a.state = "MISSING_NODE";
            // The adapter path is part of the identity from which the key is made. Each controller
            // gets a path of its own, so two with the same slot still become two children.
            a.adapter = "/sys/devices/pci0000:00/0000:0" + std::to_string(i) + ":00.0";
            // The driver version serves as a label: "v1" is the controller listed first, so the
            // versions of the children spell out the resulting order.
            a.driverVersion = "v" + std::to_string(i + 1);
            addresses.push_back(a.text());
        }
        std::vector<std::string> versions;
        for (const Core::DevicePtr &child : childrenOf(discover(addresses)))
            versions.push_back(child->getAttributeAsString(AC::ATTR_NAME_DRIVER_VERSION));
        EXPECT_EQ(row.order, versions) << row.name;
    }
    // MISSING_NODE is not an OK state, so building and sorting these children must not send a
    // command.
    EXPECT_TRUE(ctrl->bmicCommands().empty());
}

TEST_F(DiscoverArrayControllerTest, NodeStateGivesTheFailureStatus) {
    struct Row {
        const char *state;
        const char *status;
        const char *lockupCode; // nullptr: none published
    };
    // A state that begins with FAILED gives the locked up status, even "FAILEDX", while the
    // shorter "FAIL" is unknown. The code after the colon is read as hexadecimal and published in
    // decimal, so 1F becomes 31. FFFFFFFF, the largest code of 8 digits, must come out as
    // 4294967295 and not as a negative number.
    const Row rows[] = {
        {"OFFLINE", AC::ATTR_VALUE_STATUS_OFFLINE, nullptr},
        {"POWEROFF", AC::ATTR_VALUE_STATUS_POWEROFF, nullptr},
        {"BAD_DRIVER", AC::ATTR_VALUE_STATUS_SYS_PQI_DRIVER_CONFLICT, nullptr},
        {"MISSING_NODE", AC::ATTR_VALUE_STATUS_MISSING_NODE, nullptr},
        {"ACCESS_DENIED", AC::ATTR_VALUE_STATUS_ACCESS_DENIED, nullptr},
        {"FAILED:1F", AC::ATTR_VALUE_STATUS_LOCKED_UP, "31"},
        {"FAILED:FFFFFFFF", AC::ATTR_VALUE_STATUS_LOCKED_UP, "4294967295"},
        {"FAILED", AC::ATTR_VALUE_STATUS_LOCKED_UP, nullptr},
        {"FAILEDX", AC::ATTR_VALUE_STATUS_LOCKED_UP, nullptr},
        // A code of more than 8 digits cannot be read: no code rather than 0.
        {"FAILED:123456789", AC::ATTR_VALUE_STATUS_LOCKED_UP, nullptr},
        {"FAIL", AC::ATTR_VALUE_STATUS_UNKNOWN, nullptr},
        {"ok", AC::ATTR_VALUE_STATUS_UNKNOWN, nullptr},
        {"", AC::ATTR_VALUE_STATUS_UNKNOWN, nullptr},
    };
    for (const Row &row : rows) {
        ControllerAddress a;
        a.state = row.state;
        Core::DevicePtr child = only(a.text());
        ASSERT_FALSE(child.isNull()) << row.state;
        EXPECT_EQ(FAILED_CONTROLLER, child->getAttributeAsString(DeviceIds::ATTR_NAME_TYPE))
            << row.state;
        EXPECT_EQ(row.status, child->getAttributeAsString(AC::ATTR_NAME_STATUS)) << row.state;
        // Presence is checked apart from the value, so that a code that cannot be read shows up as
        // a missing attribute and not as an empty or zero one.
        EXPECT_EQ(row.lockupCode != nullptr,
                  child->hasAttribute(FAC::ATTR_NAME_FAILED_ARRAY_CONTROLLER_LOCKUP_CODE))
            << row.state;
        if (row.lockupCode != nullptr) {
            EXPECT_EQ(row.lockupCode, child->getAttributeAsString(
                                          FAC::ATTR_NAME_FAILED_ARRAY_CONTROLLER_LOCKUP_CODE))
                << row.state;
        }
        // The identity attributes come all the same.
        EXPECT_EQ("ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E1",
                  child->getAttributeAsString(AC::ATTR_NAME_CONTROLLER_NAME))
            << row.state;
        // The prefix tells a failed controller from a working one, "FAC:" against "AC:", while the
        // key after it comes from the same identity in both cases.
        EXPECT_EQ("FAC:" + keyOf(a), child->UniqueId()) << row.state;
    }
    EXPECT_TRUE(ctrl->bmicCommands().empty()) << "no command goes to a controller that is not OK";
}

TEST_F(DiscoverArrayControllerTest, AControllerThatDoesNotAnswerIsAFailedOne) {
    // The queued failure answers the identify, so the controller fails although its descriptor
    // gives no bad state. One answer is enough, since the identify is not repeated, as the count
    // at the end confirms.
    ctrl->queueBmicAnswer(0x11, Sim::SimBmicAnswer::failure(EIO));
    ControllerAddress a;
    Core::DevicePtr child = only(a.text());
    ASSERT_FALSE(child.isNull());
    EXPECT_EQ(FAILED_CONTROLLER, child->getAttributeAsString(DeviceIds::ATTR_NAME_TYPE));
    EXPECT_EQ(AC::ATTR_VALUE_STATUS_COMMUNICATION_FAILED,
              child->getAttributeAsString(AC::ATTR_NAME_STATUS));
    EXPECT_EQ("FAC:" + keyOf(a), child->UniqueId());
    // No command status reaches the device, and the descriptor's slot stays.
    EXPECT_FALSE(child->hasAttribute("ATTR_NAME_SCSI_STATUS"));
    EXPECT_EQ("3", child->getAttributeAsString(AC::ATTR_NAME_SLOT));
    EXPECT_EQ(1u, ctrl->bmicCommandsFor(0x11).size());
}

// An identify the system refuses the caller (EPERM or EACCES, as to a caller
// without the capability the driver checks) is the system's answer, not the
// controller's: the failed controller says that its node was refused, which
// node and why, and is no controller that does not answer.
TEST_F(DiscoverArrayControllerTest, AControllerWhoseCommandsAreRefusedIsNoSilentOne) {
    // Both errors must lead to the same status, but the error text published with it has to be
    // that of the actual error.
    for (const int error : {EPERM, EACCES}) {
        // The record of refused nodes lies outside the fixture. It is cleared before each round,
        // so that the node and error found below come from this round, and once more after the
        // loop for the tests that follow.
        Interface::SysMod::clearDeniedDeviceNodes();
        ctrl->queueBmicAnswer(0x11, Sim::SimBmicAnswer::failure(error));
        ControllerAddress a;
        Core::DevicePtr child = only(a.text());
        ASSERT_FALSE(child.isNull()) << error;
        EXPECT_EQ(FAILED_CONTROLLER, child->getAttributeAsString(DeviceIds::ATTR_NAME_TYPE));
        EXPECT_EQ(AC::ATTR_VALUE_STATUS_ACCESS_DENIED,
                  child->getAttributeAsString(AC::ATTR_NAME_STATUS))
            << error;
        // The expected node is cut out of the same descriptor text that was discovered, so the
        // check holds whatever node name the default address carries.
        EXPECT_EQ(DeviceAddress::split(a.text())[DeviceAddress::nodeName],
                  child->getAttributeAsString(FAC::ATTR_NAME_FAILED_ARRAY_CONTROLLER_DENIED_NODE))
            << error;
        EXPECT_EQ(std::strerror(error),
                  child->getAttributeAsString(FAC::ATTR_NAME_FAILED_ARRAY_CONTROLLER_DENIED_ERROR))
            << error;
    }
    Interface::SysMod::clearDeniedDeviceNodes();
}

TEST_F(DiscoverArrayControllerTest, AnAnsweringControllerCarriesItsLimitsAndNoStatus) {
    struct Row {
        const char *name;
        Sim::Bytes identify;
        uint16_t maxLogical;
        uint16_t maxPhysical;
        size_t pageCommands;
    };
    // The limits are 16-bit values at offsets 152 and 156 of the identify reply, and 32 and 128
    // apply when the reply brings none. The feature page command (0x61) is sent once if the
    // reply's length is valid, reaches past offset 268 and the pages bit is set. Length 269 is the
    // smallest that qualifies, because with 268 the last byte is at offset 267.
    const Row rows[] = {
        {"defaults", identifyReply(), 32, 128, 0},
        {"reported limits", withLe16(withLe16(identifyReply(), 152, 64), 156, 256), 64, 256, 0},
        {"feature pages", featurePagesIdentify(269, true), 32, 128, 1},
        {"length at the flags' offset", featurePagesIdentify(268, true), 32, 128, 0},
        {"pages bit clear", featurePagesIdentify(1000, false), 32, 128, 0},
        {"length not valid", withLe32(featurePagesIdentify(1000, true), 184, 0), 32, 128, 0},
    };
    for (const Row &row : rows) {
        // Every row gets a new kernel and controller, so the commands counted below belong to this
        // row alone and no reply is left from the row before.
        renewKernel(row.name);
        Sim::SimArrayController &controller = newController();
        controller.setBmicReply(0x11, row.identify);
        controller.setBmicReply(0x61, Sim::Bytes(512, 0));
        Core::DevicePtr child = only(ControllerAddress().text());
        ASSERT_FALSE(child.isNull()) << row.name;
        // The limit getters belong to Schema::ArrayController, so the cast is needed to call them.
        // It also proves the type, as it gives null for a failed controller.
        Schema::ArrayController *found = dynamic_cast<Schema::ArrayController *>(child.get());
        ASSERT_NE(nullptr, found) << row.name;
        EXPECT_EQ(row.maxLogical, found->getMaxLogicalDrives()) << row.name;
        EXPECT_EQ(row.maxPhysical, found->getMaxPhysicalDrives()) << row.name;
        EXPECT_EQ(row.pageCommands, controller.bmicCommandsFor(0x61).size()) << row.name;
        EXPECT_EQ("AC:" + keyOf(ControllerAddress()), child->UniqueId()) << row.name;
        // The controller's status comes from the controller information read.
        EXPECT_FALSE(child->hasAttribute(AC::ATTR_NAME_STATUS)) << row.name;
    }
}

TEST_F(DiscoverArrayControllerTest, AFailedFeaturePageCommandStillMakesTheController) {
    // Length 300 with the bit set makes the discovery ask for feature pages, and that command then
    // fails. Unlike a failed identify, this costs the controller nothing: it keeps its normal
    // type, and the command is not repeated.
    ctrl->setBmicReply(0x11, featurePagesIdentify(300, true));
    ctrl->queueBmicAnswer(0x61, Sim::SimBmicAnswer::failure(EIO));
    Core::DevicePtr child = only(ControllerAddress().text());
    ASSERT_FALSE(child.isNull());
    EXPECT_EQ(ARRAY_CONTROLLER, child->getAttributeAsString(DeviceIds::ATTR_NAME_TYPE));
    EXPECT_EQ(1u, ctrl->bmicCommandsFor(0x61).size());
}

TEST_F(DiscoverArrayControllerTest, SlotRules) {
    struct Row {
        const char *name;
        const char *descriptor;
        const char *state;                           // "OK": identified with the reply below
        Sim::Bytes identify;                         // empty: not sent
        const char *subsystem;                       // the controller's PCI subsystem id
        std::map<std::string, std::string> expected; // name -> value; "" absent
    };
    const std::string B = AC::ATTR_NAME_BLADE_SLOT;
    const std::string S = AC::ATTR_NAME_SLOT;
    // For an S descriptor the firmware's slot wins, so S:3 with firmware 5 gives 5. The one-byte
    // form uses 255 for no slot and the long form at offset 454 uses 65535, so a long 255 is a
    // real slot. The descriptor's number is then the fallback, and with UNKNOWN the 255 itself is
    // published. T, C and M descriptors bring their own slot, which beats the firmware's 9. An
    // unknown field reads as -1 in the C form, and the BELTAK family reports "0b" whatever the
    // other sources say.
    const Row rows[] = {
        {"S:3, firmware 5", "S:3", "OK", identifyReply(5), KARBISTO, {{S, "5"}, {B, ""}}},
        {"S:3, firmware 255", "S:3", "OK", identifyReply(255), KARBISTO, {{S, "3"}}},
        {"S:3, long form 65535", "S:3", "OK", identifyReply(5, 454, 65535), KARBISTO, {{S, "3"}}},
        {"S:3, long form 255", "S:3", "OK", identifyReply(5, 454, 255), KARBISTO, {{S, "255"}}},
        {"S:3, long form 12", "S:3", "OK", identifyReply(5, 454, 12), KARBISTO, {{S, "12"}}},
        {"unknown, firmware 255", "UNKNOWN", "OK", identifyReply(255), KARBISTO, {{S, "255"}}},
        {"T form", "T:4:7", "OK", identifyReply(9), KARBISTO, {{S, "7"}, {B, "4"}}},
        {"T without slot", "T:4", "OK", identifyReply(9), KARBISTO, {{S, "4"}, {B, "4"}}},
        {"C form",
         "C:1:UNKNOWN:3:4:5:6",
         "OK",
         identifyReply(9),
         KARBISTO,
         {{AC::ATTR_NAME_CABINET, "1"},
          {AC::ATTR_NAME_CELL, "-1"},
          {AC::ATTR_NAME_IO_CABINET, "3"},
          {AC::ATTR_NAME_IO_BAY, "4"},
          {AC::ATTR_NAME_IO_CHASSIS, "5"},
          {S, "6"},
          {B, ""}}},
        {"M form",
         "M:2:5:8:9:x1",
         "OK",
         identifyReply(9),
         KARBISTO,
         {{S, "5"},
          {AC::ATTR_NAME_CABINET, "8"},
          {AC::ATTR_NAME_BLADE, "9"},
          {AC::ATTR_NAME_ROOT_PORT, "2"},
          {AC::ATTR_NAME_MEZZ_INFO, "x1"}}},
        {"M form without slot",
         "M:2:UNKNOWN:8:9:x1",
         "OK",
         identifyReply(9),
         KARBISTO,
         {{S, "9"}, {AC::ATTR_NAME_ROOT_PORT, "2"}}},
        {"other kind",
         "Q:1",
         "OK",
         identifyReply(9),
         KARBISTO,
         {{S, "9"}, {AC::ATTR_NAME_CABINET, ""}}},
        {"BELTAK family", "S:3", "OK", identifyReply(5), BELTAK, {{S, "0b"}}},
        {"BELTAK family, failed",
         "T:4:7",
         "MISSING_NODE",
         Sim::Bytes(),
         BELTAK,
         {{S, "0b"}, {B, "4"}}},
        // A failed controller has no firmware slot: the descriptor's number.
        {"failed in S:3", "S:3", "OFFLINE", Sim::Bytes(), KARBISTO, {{S, "3"}}},
        {"failed, unknown", "UNKNOWN", "OFFLINE", Sim::Bytes(), KARBISTO, {{S, "UNKNOWN"}}},
        {"failed C form",
         "C:UNKNOWN:2:3:4:5:UNKNOWN",
         "OFFLINE",
         Sim::Bytes(),
         KARBISTO,
         {{S, "-1"}, {AC::ATTR_NAME_CABINET, "-1"}}},
    };
    for (const Row &row : rows) {
        renewKernel(row.name);
        Sim::SimArrayController &controller = newController();
        // Rows without a reply describe failed controllers, which must not be asked.
        if (!row.identify.empty())
            controller.setBmicReply(0x11, row.identify);
        ControllerAddress a;
        a.slot = row.descriptor;
        a.state = row.state;
        a.subsystem = row.subsystem;
        Core::DevicePtr child = only(a.text());
        ASSERT_FALSE(child.isNull()) << row.name;
        for (const auto &attribute : row.expected) {
            // An empty expected value stands for an attribute that must be absent, which is
            // stricter than one that reads as empty.
            if (attribute.second.empty()) {
                EXPECT_FALSE(child->hasAttribute(attribute.first))
                    << row.name << " " << attribute.first;
            } else {
                EXPECT_EQ(attribute.second, child->getAttributeAsString(attribute.first))
                    << row.name << " " << attribute.first;
            }
        }
        // An OK row costs exactly one identify whatever its descriptor form, and a failed row
        // none.
        EXPECT_EQ(row.identify.empty() ? 0u : 1u, controller.bmicCommandsFor(0x11).size())
            << row.name;
    }
}

TEST_F(DiscoverArrayControllerTest, PciLocationAndIdentifiers) {
    struct Row {
        const char *location;
        std::vector<std::string> parts; // domain, bus, device, function; empty: none
    };
    // The last six digits are bus, device and function, two each, and what stands before them is
    // the domain. So 00AB1C0D07 gives 0x00AB = 171, 0x1C = 28, 0x0D = 13 and 7, and a five-digit
    // domain such as 10000 gives 65536. A part made up of F digits is left out on its own, as in
    // FFFF1CFF07. Nine digits are too few and publish nothing, and neither does the 16-digit text,
    // although its last six digits are zeros.
    const Row rows[] = {
        {"00AB1C0D07", {"171", "28", "13", "7"}},
        {"0000050000", {"0", "5", "0", "0"}},
        {"FFFF1CFF07", {"", "28", "", "7"}},
        {"00AB1C0D0", {"", "", "", ""}},
        {"100001C0D07", {"65536", "28", "13", "7"}},
        {"FFFFFFFF01000000", {"", "", "", ""}},
        {"", {"", "", "", ""}},
    };
    const char *names[] = {AC::ATTR_NAME_PCI_DOMAIN, AC::ATTR_NAME_PCI_BUS,
                           AC::ATTR_NAME_PCI_DEVICE, AC::ATTR_NAME_PCI_FUNCTION};
    for (const Row &row : rows) {
        ControllerAddress a;
        a.state = "OFFLINE";
        a.pci = row.location;
        Core::DevicePtr child = only(a.text());
        ASSERT_FALSE(child.isNull()) << row.location;
        for (size_t i = 0; i < 4; ++i) {
            if (row.parts[i].empty()) {
                EXPECT_FALSE(child->hasAttribute(names[i])) << row.location << " " << names[i];
            } else {
                EXPECT_EQ(row.parts[i], child->getAttributeAsString(names[i]))
                    << row.location << " " << names[i];
            }
        }
        // Ids are published twice, in decimal and as hexadecimal text, and the two must agree:
        // 0x10F04B01 is 284183297 and 0x10F00A10 is 284166672. They do not depend on the location,
        // so they are expected even in rows without a usable one.
        EXPECT_EQ("284183297", child->getAttributeAsString(AC::ATTR_NAME_SUBSYSTEM_ID));
        EXPECT_EQ("10F04B01", child->getAttributeAsString(AC::ATTR_NAME_SUBSYSTEM_ID_HEX));
        EXPECT_EQ("284166672", child->getAttributeAsString(AC::ATTR_NAME_DEVICE_ID));
        EXPECT_EQ("10F00A10", child->getAttributeAsString(AC::ATTR_NAME_DEVICE_ID_HEX));
        EXPECT_EQ(AC::ATTR_VALUE_BUS_TYPE_PCI, child->getAttributeAsString(AC::ATTR_NAME_BUS_TYPE));
    }
}

TEST_F(DiscoverArrayControllerTest, DriverFields) {
    struct Row {
        const char *voskane;
        const char *supports;
        const char *enables;
    };
    // The field has the form support:enabled. Without a full YES neither attribute is true, so
    // "YE" counts as no. A YES without a second part means supported but not enabled. Both
    // attributes are published in every case, even for an empty field.
    const Row rows[] = {
        {"YES:ENABLED", AC::ATTR_VALUE_DRIVER_SUPPORTS_VOSKANE_TRUE,
         AC::ATTR_VALUE_DRIVER_ENABLES_VOSKANE_TRUE},
        {"YES:DISABLED", AC::ATTR_VALUE_DRIVER_SUPPORTS_VOSKANE_TRUE,
         AC::ATTR_VALUE_DRIVER_ENABLES_VOSKANE_FALSE},
        {"YES", AC::ATTR_VALUE_DRIVER_SUPPORTS_VOSKANE_TRUE,
         AC::ATTR_VALUE_DRIVER_ENABLES_VOSKANE_FALSE},
        {"NO", AC::ATTR_VALUE_DRIVER_SUPPORTS_VOSKANE_FALSE,
         AC::ATTR_VALUE_DRIVER_ENABLES_VOSKANE_FALSE},
        {"YE", AC::ATTR_VALUE_DRIVER_SUPPORTS_VOSKANE_FALSE,
         AC::ATTR_VALUE_DRIVER_ENABLES_VOSKANE_FALSE},
        {"", AC::ATTR_VALUE_DRIVER_SUPPORTS_VOSKANE_FALSE,
         AC::ATTR_VALUE_DRIVER_ENABLES_VOSKANE_FALSE},
    };
    for (const Row &row : rows) {
        ControllerAddress a;
        a.state = "OFFLINE";
        a.voskane = row.voskane;
        Core::DevicePtr child = only(a.text());
        ASSERT_FALSE(child.isNull()) << row.voskane;
        EXPECT_EQ(row.supports, child->getAttributeAsString(AC::ATTR_NAME_DRIVER_SUPPORTS_VOSKANE))
            << row.voskane;
        EXPECT_EQ(row.enables, child->getAttributeAsString(AC::ATTR_NAME_DRIVER_ENABLES_VOSKANE))
            << row.voskane;
        EXPECT_EQ("tciss", child->getAttributeAsString(AC::ATTR_NAME_DRIVER_NAME));
        EXPECT_EQ("2.7.9", child->getAttributeAsString(AC::ATTR_NAME_DRIVER_VERSION));
    }
    // An empty driver name or version must leave the attribute out, not publish it with an empty
    // value.
    ControllerAddress bare;
    bare.state = "OFFLINE";
    bare.driverName = "";
    bare.driverVersion = "";
    Core::DevicePtr child = only(bare.text());
    ASSERT_FALSE(child.isNull());
    EXPECT_FALSE(child->hasAttribute(AC::ATTR_NAME_DRIVER_NAME));
    EXPECT_FALSE(child->hasAttribute(AC::ATTR_NAME_DRIVER_VERSION));
}

TEST_F(DiscoverArrayControllerTest, MarketingNameFallsBackToThePciDatabaseName) {
    struct Row {
        const char *subsystem;
        const char *databaseName;
        const char *marketing; // "": none published
    };
    // The product table comes first: KARBISTO keeps its table name even if the descriptor brings a
    // database name. UNLISTED takes the database name and, without one, the default "Zenta Array".
    // JOSKAR also takes the database name, but without one it gets no marketing name at all, not
    // even the default.
    const Row rows[] = {
        {KARBISTO, "Zenta DB Name", "Zenta Karbisto E110"}, {KARBISTO, "", "Zenta Karbisto E110"},
        {UNLISTED, "Zenta DB Name", "Zenta DB Name"},       {UNLISTED, "", "Zenta Array"},
        {JOSKAR, "Zenta DB Name", "Zenta DB Name"},         {JOSKAR, "", ""},
    };
    for (const Row &row : rows) {
        ControllerAddress a;
        a.state = "OFFLINE";
        a.subsystem = row.subsystem;
        a.databaseName = row.databaseName;
        Core::DevicePtr child = only(a.text());
        ASSERT_FALSE(child.isNull()) << row.subsystem;
        EXPECT_EQ(row.marketing, child->getAttributeAsString(AC::ATTR_NAME_MARKETING_NAME))
            << row.subsystem << " / " << row.databaseName;
        // A missing attribute also reads as an empty string, so the comparison above cannot tell
        // absent from empty. This check does.
        EXPECT_EQ(*row.marketing != '\0', child->hasAttribute(AC::ATTR_NAME_MARKETING_NAME));
    }
}

TEST_F(DiscoverArrayControllerTest, UnnamedAndRefusedControllersAreLeftOut) {
    // A subsystem id that yields no controller name gives no child at all, not even a failed one,
    // although its MISSING_NODE state would otherwise lead to one.
    ControllerAddress unnamed;
    unnamed.subsystem = "10F04BFF";
    unnamed.state = "MISSING_NODE";
    EXPECT_TRUE(childrenOf(discover({unnamed.text()})).empty());

    ControllerAddress named;
    named.state = "OFFLINE";
    Common::StringList names(false);
    names.add("ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E1");
    // The same list works both ways: with the DISABLED mask its names are left out, with the
    // ENABLED mask nothing but its names is let in. A new call replaces the setting before it, so
    // the controller hidden here is found again after the next call.
    setAllowedControllerDiscovery(Interface::StorageMod::ModRoot::ATTR_VALUE_MASK_TYPE_DISABLED,
                                  names);
    EXPECT_TRUE(childrenOf(discover({named.text()})).empty()) << "disabled by name";
    setAllowedControllerDiscovery(Interface::StorageMod::ModRoot::ATTR_VALUE_MASK_TYPE_ENABLED,
                                  names);
    EXPECT_EQ(1u, childrenOf(discover({named.text()})).size()) << "enabled by name";
    Common::StringList others(false);
    others.add("ATTR_VALUE_CONTROLLER_NAME_ORVAN_O10");
    setAllowedControllerDiscovery(Interface::StorageMod::ModRoot::ATTR_VALUE_MASK_TYPE_ENABLED,
                                  others);
    EXPECT_TRUE(childrenOf(discover({named.text()})).empty()) << "only others enabled";
    // Neither the controllers left out nor the one let in is asked anything, as none of them is in
    // an OK state.
    EXPECT_TRUE(ctrl->bmicCommands().empty());
}

TEST_F(DiscoverArrayControllerTest, KeysCoverTheWholeIdentity) {
    // Up to 255 bytes the key is the CRC-32 of the 256-byte zero-padded text.
    const std::string identity = "S:3:0000050000:/sys/devices/pci0000:00/0000:05:00.0";
    // The identity is slot, location and adapter path joined by colons. The zeros behind it count
    // towards the checksum, so a CRC over the text alone would give another key. The key is the
    // checksum in decimal.
    unsigned char buffer[256] = {0};
    std::copy(identity.begin(), identity.end(), buffer);
    // The blank before and the tab after "S:3" must not change the key, so the slot is trimmed
    // before it is joined.
    EXPECT_EQ(std::to_string(::crc32(0L, buffer, 256)),
              Operations::DiscoverArrayController::controllerKey(
                  " S:3\t", "0000050000", "/sys/devices/pci0000:00/0000:05:00.0"));

    // Identities that differ only after byte 255 still get keys of their own.
    const std::string longPath = "/sys/devices/" + std::string(260, 'p');
    ControllerAddress first, second;
    first.state = second.state = "OFFLINE";
    first.adapter = longPath + "/0000:05:00.0";
    second.adapter = longPath + "/0000:06:00.0";
    EXPECT_NE(keyOf(first), keyOf(second));
    // With equal keys the second controller would be taken for the first, so two children with
    // different ids show that the long keys work in a discovery too.
    Core::DevicePtr root = discover({first.text(), second.text()});
    std::vector<Core::DevicePtr> found = childrenOf(root);
    ASSERT_EQ(2u, found.size());
    EXPECT_NE(found[0]->UniqueId(), found[1]->UniqueId());
    // This is the tightest case: the two paths agree in 255 characters and differ in the one after
    // that.
    const std::string text255(255, 'k');
    EXPECT_NE(Operations::DiscoverArrayController::controllerKey("", "", text255 + "a"),
              Operations::DiscoverArrayController::controllerKey("", "", text255 + "b"));
}

TEST_F(DiscoverArrayControllerTest, ASecondPassKeepsTheChildrenAndAControllerThatStopsAnswering) {
    // This reply stays set for both of the first two passes, whereas the failure queued further
    // down is used once and goes ahead of it.
    ctrl->setBmicReply(0x11, identifyReply(5));
    Core::DevicePtr root = discover({ControllerAddress().text()});
    std::vector<Core::DevicePtr> first = childrenOf(root);
    ASSERT_EQ(1u, first.size());
    const std::string id = first[0]->UniqueId();
    discoverInto(root, {ControllerAddress().text()});
    std::vector<Core::DevicePtr> again = childrenOf(root);
    ASSERT_EQ(1u, again.size());
    // The pointers are compared, not just the ids: the second pass must keep the device object
    // itself and not put an equal one in its place.
    EXPECT_EQ(first[0].get(), again[0].get());
    EXPECT_EQ(id, again[0]->UniqueId());

    ctrl->queueBmicAnswer(0x11, Sim::SimBmicAnswer::failure(EIO));
    discoverInto(root, {ControllerAddress().text()});
    std::vector<Core::DevicePtr> after = childrenOf(root);
    // The failed controller is added beside the earlier child and does not replace it. Their ids
    // share the key but differ in the prefix, "AC:" against "FAC:", so they count as two devices.
    ASSERT_EQ(2u, after.size());
    EXPECT_EQ(id, after[0]->UniqueId());
    EXPECT_EQ("FAC:" + keyOf(ControllerAddress()), after[1]->UniqueId());
}

TEST_F(DiscoverArrayControllerTest, TheOperationFrame) {
    Operations::DiscoverArrayController builtIn;
    EXPECT_EQ("OPERATION_DISCOVER_ARRAY_CONTROLLERS", builtIn.name());
    EXPECT_EQ(2, builtIn.type());
    EXPECT_EQ(7, builtIn.flags());
    // The filter is given a null device and must still answer that the operation is available, so
    // it cannot depend on a device being there.
    Core::FilterReturn verdict = builtIn.pFilterImpl()->apply(Core::DevicePtr());
    EXPECT_TRUE(verdict.available);

    Operations::ReadArrayControllerInfo read;
    EXPECT_EQ("OPERATION_READ_ARRAY_CONTROLLER_INFO", read.name());
    EXPECT_EQ(0, read.type());
    EXPECT_EQ(15, read.flags());
    // Offered on every device, whatever its state: a new filter each time.
    Core::FilterReturn readVerdict = read.pFilterImpl()->apply(Core::DevicePtr());
    EXPECT_TRUE(readVerdict.available);
    EXPECT_FALSE(readVerdict.hasAttribute(
        Interface::KORALMod::UnavailableOperationReason::ATTR_NAME_UNAVAILABLE_REASON));
    // Both temporaries live until the end of the whole expression, so a second filter cannot land
    // at the address of the first. Different addresses therefore mean different objects.
    EXPECT_NE(read.pFilterImpl().get(), read.pFilterImpl().get());
    EXPECT_EQ(60, Operations::ReadArrayControllerInfo::MNP_DEFAULT);
}

// Needs no simulated kernel, as the lookup works on the attributes of a device alone.
TEST(ReadArrayControllerInfoMarketingName, TableThenOwnIdsThenTheDefault) {
    struct Row {
        const char *name;
        std::map<std::string, std::string> attributes;
        const char *expected;
    };
    const std::string N = AC::ATTR_NAME_CONTROLLER_NAME;
    const std::string V = AC::ATTR_NAME_CONTROLLER_VENDOR_ID;
    const std::string F = AC::ATTR_NAME_FAMILY_ID;
    const std::string P = AC::ATTR_NAME_CONTROLLER_PRODUCT_ID;
    // A name found in the table decides, even if its entry is empty. The match is exact, so other
    // case or a trailing blank misses. The device's own ids come next, but just for a name that is
    // present and not empty, and a vendor attribute must exist. Vendor, family and product are
    // trimmed and joined by single blanks, with empty parts skipped, so " ZENTA  " and " Prod "
    // give "ZENTA Prod". A blank vendor still counts as present: alone it gives an empty name, not
    // the default.
    const Row rows[] = {
        {"no name", {}, "Zenta Array"},
        {"no name, own ids", {{V, "ZENTA"}, {P, "X1"}}, "Zenta Array"},
        {"row", {{N, "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E1"}}, "Zenta Karbisto E110"},
        {"generic row", {{N, "ATTR_VALUE_CONTROLLER_NAME_GENERIC"}}, "Zenta RAID/HBA Controller"},
        {"empty row wins over own ids",
         {{N, "ATTR_VALUE_CONTROLLER_NAME_GENERIC_JOSKAR"}, {V, "ZENTA"}, {P, "X1"}},
         ""},
        {"case differs", {{N, "attr_value_controller_name_karbisto_e1"}}, "Zenta Array"},
        {"trailing blank", {{N, "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E1 "}}, "Zenta Array"},
        {"empty name", {{N, ""}}, "Zenta Array"},
        {"no vendor", {{N, "X"}, {F, "Fam"}, {P, "Prod"}}, "Zenta Array"},
        {"all three", {{N, "X"}, {V, "ZENTA"}, {F, "Fam"}, {P, "Prod"}}, "ZENTA Fam Prod"},
        {"trimmed parts", {{N, "X"}, {V, " ZENTA  "}, {P, " Prod "}}, "ZENTA Prod"},
        {"blank vendor", {{N, "X"}, {V, "  "}, {P, "Prod"}}, "Prod"},
        {"blank vendor alone", {{N, "X"}, {V, "  "}}, ""},
    };
    for (const Row &row : rows) {
        // A failed controller serves as a plain holder of attributes here, which also shows that
        // the lookup does not need a working one.
        Schema::FailedArrayController device("1");
        for (const auto &attribute : row.attributes)
            device.addAttribute(
                Core::AttributePair(attribute.first, Core::AttributeValue(attribute.second)));
        EXPECT_EQ(row.expected, Operations::ReadArrayControllerInfo::lookupMarketingName(&device))
            << row.name;
    }
}

TEST(IdentifyReplyGuards, FixedLengthFlagAndLength) {
    struct Row {
        bool lengthValid;
        uint32_t fixedLength;
        bool pagesBit;
        bool covers268;
        bool pages;
    };
    // Offset 268 is covered from a length of 269 on, and the feature pages need the bit as well.
    // The largest 32-bit length is there to catch arithmetic that wraps around: adding 1 to it
    // would give 0 and make the reply look too short.
    const Row rows[] = {
        {false, 1000, true, false, false},     {true, 268, true, false, false},
        {true, 269, true, true, true},         {true, 269, false, true, false},
        {true, 0xFFFFFFFFu, true, true, true},
    };
    for (const Row &row : rows) {
        Sim::Bytes reply = featurePagesIdentify(row.fixedLength, row.pagesBit);
        // A zero at offset 184 takes away the mark that the length is valid, so a length of 1000
        // no longer counts.
        if (!row.lengthValid)
            reply = withLe32(reply, 184, 0);
        EXPECT_EQ(row.covers268, identifyControllerCoversOffset268(reply.data(), reply.size()))
            << row.fixedLength;
        EXPECT_EQ(row.pages, supportsSenseFeaturePages(reply.data(), reply.size()))
            << row.fixedLength;
    }
    // A reply too short for the flags answers false.
    Sim::Bytes full = featurePagesIdentify(300, true);
    // The reply itself claims 300 bytes, so what fails here is the size of the buffer handed in.
    // Both the claimed length and the real size have to reach far enough.
    EXPECT_FALSE(supportsSenseFeaturePages(full.data(), 270));
    EXPECT_FALSE(identifyControllerCoversOffset268(full.data(), 200));
    // With no data the size must be checked before the pointer is used, or this call would read
    // through null.
    EXPECT_FALSE(supportsSenseFeaturePages(nullptr, 0));
}
