/*
 * Runs the port discovery operation against a simulated controller and compares the port children
 * it leaves on the controller device with the connector data put into the replies. Subsystem
 * builds the bytes of one reply, answer() installs it beside two zeroed ones, and discover.visit()
 * reads them and attaches ports, which ports(), portNames() and portIds() read back in child
 * order. Replies and support flags have to be in place before the visit, because names, rate
 * limits and numbering are decided during it. Table tests take a fresh controller per row, so no
 * children or flags carry over.
 */
#include "discoverports.h"

#include "discoverarray.h"
#include "portattributes.h"
#include "schemaport.h"

#include "STORAGEMOD/operations/devicediscoverytestsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <string>
#include <vector>

using namespace DeviceDiscoveryTest;
namespace AC = Interface::StorageMod::ArrayController;
namespace P = Interface::StorageMod::Port;
namespace ReturnStatus = Interface::KORALMod::OperationReturn;

namespace {

const uint8_t PORTS_IDENTIFY = 0x11;
const uint8_t SUBSYSTEM = 0x66;
const uint8_t PARAMETERS = 0x64;

// A subsystem information reply with connector names: long and short name
// per connector, each location in reply order.
struct Subsystem {
    // The announced counts are independent of the name lists. A test can therefore announce
    // connectors without names, or more connectors than a location has slots.
    uint8_t internalCount = 0;
    uint8_t externalCount = 0;
    // The index in a list is the connector's place in the reply. A connector without an entry
    // keeps the zero bytes of its slot, which reads as no name.
    std::vector<std::string> internalLong, internalShort, externalLong, externalShort;

    // Long names take 8 bytes and short ones 12, with the internal slots directly before the
    // external ones. Eight internal long names run from 1584 to 1584 + 64 = 1648, where the
    // external ones begin; eight short ones run from 504 to 504 + 96 = 600. A ninth entry would
    // land in the area that follows its own.
    Bytes bytes() const {
        Bytes reply(2048, 0);
        reply[492] = internalCount;
        reply[493] = externalCount;
        // Four little-endian bytes holding the same value as the length of the reply buffer.
        BmicTest::putLe(reply, 704, 2048, 4);
        for (size_t i = 0; i < internalLong.size(); ++i)
            putText(reply, 1584 + 8 * i, internalLong[i]);
        for (size_t i = 0; i < internalShort.size(); ++i)
            putText(reply, 504 + 12 * i, internalShort[i]);
        for (size_t i = 0; i < externalLong.size(); ++i)
            putText(reply, 1648 + 8 * i, externalLong[i]);
        for (size_t i = 0; i < externalShort.size(); ++i)
            putText(reply, 600 + 12 * i, externalShort[i]);
        return reply;
    }
};

class DiscoverPortsTest : public DeviceDiscoveryTest::Bench {
protected:
    // These are standing replies, and a later setBmicReply for the same opcode replaces the
    // earlier one. Tests that patch bytes of the subsystem reply must therefore install their
    // version after calling this. The identify and parameters replies are zeroed because these
    // tests vary just the subsystem data.
    void answer(const Subsystem &subsystem) {
        ctrl->setBmicReply(PORTS_IDENTIFY, Bytes(1024, 0));
        ctrl->setBmicReply(SUBSYSTEM, subsystem.bytes());
        ctrl->setBmicReply(PARAMETERS, Bytes(512, 0));
    }
    // The pointers are borrowed from the controller device and come in child order, so comparing
    // two such lists compares both identity and order.
    std::vector<Core::Device *> ports() {
        return childrenOfType(*controllerDevice, P::ATTR_VALUE_TYPE_PORT);
    }
    std::vector<std::string> portNames() { return textsOf(ports(), P::ATTR_NAME_PORT_NAME); }
    std::vector<std::string> portIds() { return textsOf(ports(), P::ATTR_NAME_PORT_ID); }

    Operations::DiscoverPorts discover;
};

} // namespace

TEST_F(DiscoverPortsTest, Identity) {
    EXPECT_EQ("OPERATION_DISCOVER_PORTS", discover.name());
    EXPECT_EQ(Core::DeviceOperation::TYPE_DISCOVER, discover.type());
    EXPECT_EQ(7, discover.flags());
}

// Internal ports first, numbered from 0, the external ones after them, with
// ids in the controller's.
TEST_F(DiscoverPortsTest, InternalThenExternalPortsWithTheirAttributes) {
    Subsystem subsystem;
    subsystem.internalCount = 2;
    subsystem.externalCount = 1;
    answer(subsystem);
    // The rate limit attribute is published when the controller carries this flag;
    // NoRateLimitWithoutSupport covers the other case.
    setTrue(*controllerDevice, AC::ATTR_NAME_CONTROLLER_PORT_RATE_LIMIT_SUPPORTED);
    Bytes reply = subsystem.bytes();
    reply[964 + 11] = 10;               // external connector 0: 6 GB limit
    BmicTest::putLe(reply, 1260, 0, 4); // its cable is not connected
    ctrl->setBmicReply(SUBSYSTEM, reply);

    Core::OperationReturn result = discover.visit(*controllerDevice);
    EXPECT_TRUE(result.isSuccess());
    // Numbering runs on across the locations: external connector 0 gets 2 internal ports + 0 = 2.
    EXPECT_EQ((std::vector<std::string>{"AC:7,Port:0", "AC:7,Port:1", "AC:7,Port:2"}),
              idsOf(ports()));
    EXPECT_EQ((std::vector<std::string>{"1I", "2I", "1E"}), portNames());
    // The complete attribute map is compared, so an attribute that is added by mistake fails the
    // test just as a missing one does.
    const std::map<std::string, std::string> expected = {
        {Interface::KORALMod::Device::ATTR_NAME_TYPE, P::ATTR_VALUE_TYPE_PORT},
        {Interface::KORALMod::Device::ATTR_NAME_UNIQUE_ID, "AC:7,Port:2"},
        {P::ATTR_NAME_PORT_ID, "2"},
        {P::ATTR_NAME_PORT_NAME, "1E"},
        {P::ATTR_NAME_PORT_LOCATION, P::ATTR_VALUE_PORT_LOCATION_EXTERNAL},
        {P::ATTR_NAME_PORT_PHY_RATE_MAX_LIMIT, P::ATTR_VALUE_PORT_PHY_RATE_MAX_LIMIT_6GB},
        {P::ATTR_NAME_SAS_ADDRESS, "0000000000000000"},
        {P::ATTR_NAME_PORT_CONNECTION_NUMBER, "2"},
        {P::ATTR_NAME_MANAGED_CABLE_CONNECTED, P::ATTR_VALUE_MANAGED_CABLE_CONNECTED_FALSE},
    };
    EXPECT_EQ(expected, attributesOf(*ports()[2]));
    EXPECT_EQ(P::ATTR_VALUE_PORT_LOCATION_INTERNAL,
              ports()[0]->getAttributeAsString(P::ATTR_NAME_PORT_LOCATION));
    // The cable state belongs to external ports; an internal port has no such attribute at all,
    // not even a false one.
    EXPECT_FALSE(ports()[0]->hasAttribute(P::ATTR_NAME_MANAGED_CABLE_CONNECTED));
    // The two internal connectors have a zero limit byte and come out as disabled. The external
    // one has 10 and comes out as 6 GB.
    EXPECT_EQ((std::vector<std::string>{P::ATTR_VALUE_PORT_PHY_RATE_MAX_LIMIT_DISABLE,
                                        P::ATTR_VALUE_PORT_PHY_RATE_MAX_LIMIT_DISABLE,
                                        P::ATTR_VALUE_PORT_PHY_RATE_MAX_LIMIT_6GB}),
              textsOf(ports(), P::ATTR_NAME_PORT_PHY_RATE_MAX_LIMIT));
}

// The name is picked in three steps: the trimmed long name if the controller supports long names,
// then the short name, then a generated one. A step is passed over when its text is empty or
// blank.
TEST_F(DiscoverPortsTest, NameRule) {
    struct Row {
        const char *name;
        bool longNames;
        std::string longName, shortName;
        std::string internal, external;
    };
    // CONNECT8 fills its 8-byte slot completely, so the end of the name has to come from the slot
    // size and not from a terminator. In the row without long name support, CN1 is present in the
    // reply and must still lose to B2.
    const std::vector<Row> rows = {
        {"long name trimmed", true, "  CN1 ", "A1", "CN1", "CN1"},
        {"long name of 8 characters", true, "CONNECT8", "A1", "CONNECT8", "CONNECT8"},
        {"blank long name: the short one", true, "   ", "A1", "A1", "A1"},
        {"long names not supported", false, "CN1", "B2", "B2", "B2"},
        {"nothing: generated", true, "", " ", "1I", "1E"},
        {"nothing without long names", false, "CN1", "", "1I", "1E"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The support flag is set for some rows and not cleared for the others, so a controller
        // kept from the row before would give the wrong name source.
        freshController(row.name, 128);
        if (row.longNames)
            setTrue(*controllerDevice, AC::ATTR_NAME_LONG_CONNECTOR_NAMES_SUPPORTED);
        Subsystem subsystem;
        subsystem.internalCount = 1;
        subsystem.externalCount = 1;
        // Both locations get the same text, so one row checks the rule on the internal and the
        // external slots.
        subsystem.internalLong = subsystem.externalLong = {row.longName};
        subsystem.internalShort = subsystem.externalShort = {row.shortName};
        answer(subsystem);
        EXPECT_TRUE(discover.visit(*controllerDevice).isSuccess());
        EXPECT_EQ((std::vector<std::string>{row.internal, row.external}), portNames());
    }
}

// Within a location the ports join in text order of their names; each keeps
// the number of its place in the reply.
TEST_F(DiscoverPortsTest, PortsJoinInNameOrder) {
    struct Row {
        std::vector<std::string> internalNames;
        std::vector<std::string> externalNames;
        std::vector<std::string> names;
        std::vector<std::string> ids;
    };
    // Text order puts 10 before 9 and B before b. In the third row the external names Y and X have
    // numbers 1 and 2 after the one internal port, so sorting them gives X, Y with ids 2, 1, and Z
    // stays in front because the locations are not mixed. Equal names keep their reply order.
    const std::vector<Row> rows = {
        {{"B", "A"}, {}, {"A", "B"}, {"1", "0"}},
        {{"9", "10"}, {}, {"10", "9"}, {"1", "0"}},
        {{"Z"}, {"Y", "X"}, {"Z", "X", "Y"}, {"0", "2", "1"}},
        {{"b", "B"}, {}, {"B", "b"}, {"1", "0"}},
        {{"CN", "CN"}, {}, {"CN", "CN"}, {"0", "1"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.names[0]);
        freshController(row.names[0], 128);
        setTrue(*controllerDevice, AC::ATTR_NAME_LONG_CONNECTOR_NAMES_SUPPORTED);
        Subsystem subsystem;
        subsystem.internalCount = uint8_t(row.internalNames.size());
        subsystem.externalCount = uint8_t(row.externalNames.size());
        subsystem.internalLong = row.internalNames;
        subsystem.externalLong = row.externalNames;
        answer(subsystem);
        EXPECT_TRUE(discover.visit(*controllerDevice).isSuccess());
        EXPECT_EQ(row.names, portNames());
        EXPECT_EQ(row.ids, portIds());
    }
}

// The predicate is a strict less-than on the port names. Equal names must give false, as standard
// sorting requires of its comparison. A prefix comes before the longer name, and bytes compare as
// unsigned: 0xC0 is 192 and sorts after z, which is 122.
TEST_F(DiscoverPortsTest, PortSortPredicate) {
    struct Row {
        std::string a, b;
        bool before;
    };
    const std::vector<Row> rows = {{"A", "B", true},    {"B", "A", false}, {"10", "9", true},
                                   {"1I", "1I", false}, {"1", "1I", true}, {"", "A", true},
                                   {"\xC0", "z", false}};
    for (const Row &row : rows) {
        Core::DevicePtr a(new Schema::Port("address", 0)), b(new Schema::Port("address", 1));
        // An empty first name means that the attribute is left unset, so that row checks that a
        // port without a name sorts before a named one.
        if (!row.a.empty())
            setText(*a, P::ATTR_NAME_PORT_NAME, row.a);
        setText(*b, P::ATTR_NAME_PORT_NAME, row.b);
        EXPECT_EQ(row.before, portSortPredicate(a, b)) << row.a << " " << row.b;
    }
}

TEST_F(DiscoverPortsTest, NoRateLimitWithoutSupport) {
    Subsystem subsystem;
    subsystem.internalCount = 2;
    Bytes reply = subsystem.bytes();
    reply[708 + 11] = 12;
    answer(subsystem);
    // Must follow answer(), which installs a reply of its own for this opcode. The patched byte
    // gives the operation a limit it could publish if it ignored the missing support flag.
    ctrl->setBmicReply(SUBSYSTEM, reply);
    EXPECT_TRUE(discover.visit(*controllerDevice).isSuccess());
    // Without this check an empty port list would let the loop below pass without testing
    // anything.
    ASSERT_EQ(2u, ports().size());
    for (Core::Device *port : ports())
        EXPECT_FALSE(port->hasAttribute(P::ATTR_NAME_PORT_PHY_RATE_MAX_LIMIT));
}

// Which commands fail decides the result and whether ports come.
TEST_F(DiscoverPortsTest, FailedCommands) {
    struct Row {
        const char *name;
        uint8_t failing; // 0: none
        bool success;
        size_t ports;
        std::vector<uint8_t> asked;
    };
    // A failed identify fails the operation and stops it before the next command. A failure of
    // either later command still ends in success, but without ports, even when the subsystem reply
    // with its three connectors has already arrived.
    const std::vector<Row> rows = {
        {"all answer", 0, true, 3, {PORTS_IDENTIFY, SUBSYSTEM, PARAMETERS}},
        {"identify fails", PORTS_IDENTIFY, false, 0, {PORTS_IDENTIFY}},
        {"subsystem fails", SUBSYSTEM, true, 0, {PORTS_IDENTIFY, SUBSYSTEM}},
        {"parameters fail", PARAMETERS, true, 0, {PORTS_IDENTIFY, SUBSYSTEM, PARAMETERS}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        freshController(row.name, 128);
        Subsystem subsystem;
        subsystem.internalCount = 2;
        subsystem.externalCount = 1;
        answer(subsystem);
        // The queued failure is served ahead of the standing reply that answer() installed for the
        // same opcode.
        if (row.failing != 0)
            ctrl->queueBmicAnswer(row.failing, Sim::SimBmicAnswer::failure(EIO));
        Core::OperationReturn result = discover.visit(*controllerDevice);
        EXPECT_EQ(row.success, result.isSuccess());
        if (row.failing == PORTS_IDENTIFY) {
            EXPECT_TRUE(result.hasAttribute(ReturnStatus::ATTR_NAME_LOW_LEVEL_STATUS));
        }
        EXPECT_EQ(row.ports, ports().size());
        std::vector<uint8_t> asked;
        // Repeats of an opcode in a row are collapsed, so the check covers the order of the
        // commands and not how many requests one of them takes.
        for (const Sim::SimBmicCommand &command : ctrl->bmicCommands())
            if (asked.empty() || asked.back() != command.opcode)
                asked.push_back(command.opcode);
        EXPECT_EQ(row.asked, asked);
    }
}

// Zero counts do not cut the sequence short: both later commands are still sent, once each, and
// the result is a success.
TEST_F(DiscoverPortsTest, NoConnectors) {
    answer(Subsystem());
    EXPECT_TRUE(discover.visit(*controllerDevice).isSuccess());
    EXPECT_TRUE(ports().empty());
    EXPECT_EQ(1u, ctrl->bmicCommandsFor(SUBSYSTEM).size());
    EXPECT_EQ(1u, ctrl->bmicCommandsFor(PARAMETERS).size());
}

// A second run merges each port into the child of its number.
TEST_F(DiscoverPortsTest, RediscoveryKeepsOnePortPerNumber) {
    Subsystem subsystem;
    subsystem.internalCount = 2;
    subsystem.externalCount = 2;
    answer(subsystem);
    EXPECT_TRUE(discover.visit(*controllerDevice).isSuccess());
    const std::vector<Core::Device *> first = ports();
    // Turning on long names between the runs changes the names but not the numbers, so it shows
    // which of the two identifies a port.
    setTrue(*controllerDevice, AC::ATTR_NAME_LONG_CONNECTOR_NAMES_SUPPORTED);
    subsystem.internalLong = {"CN0", "CN1"};
    answer(subsystem);
    EXPECT_TRUE(discover.visit(*controllerDevice).isSuccess());
    // Equal pointers prove that the existing children were updated in place. The order holds as
    // well, since CN0 and CN1 sort the same way as 1I and 2I did.
    EXPECT_EQ(first, ports());
    EXPECT_EQ((std::vector<std::string>{"CN0", "CN1", "1E", "2E"}), portNames());
}

// Counts beyond the 8 connectors of each location make 8 ports each, the
// external ones numbered after 8 internal ones: nothing is read from outside
// the arrays and no two ports share a number.
TEST_F(DiscoverPortsTest, HostileCountsStayInsideTheArrays) {
    struct Row {
        uint8_t internal, external;
        std::vector<std::string> ids;
    };
    // The limit is applied before numbering. With 200 and 9 there are 8 + 8 = 16 ports, with 255
    // and 2 there are 8 + 2 = 10, and with 1 and 255 there are 1 + 8 = 9, whose external ports
    // start at 1.
    const std::vector<Row> rows = {
        {200,
         9,
         {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15"}},
        {255, 2, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {1, 255, {"0", "1", "2", "3", "4", "5", "6", "7", "8"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(int(row.internal));
        freshController(std::to_string(row.internal), 128);
        Subsystem subsystem;
        subsystem.internalCount = row.internal;
        subsystem.externalCount = row.external;
        // Text right behind the last long name of the external location.
        subsystem.internalLong = {"I0", "I1", "I2", "I3", "I4", "I5", "I6", "I7"};
        // Index 8 puts the last text at 1648 + 8 * 8 = 1712, the first byte after the eight
        // external slots.
        subsystem.externalLong = {"E0", "E1", "E2", "E3", "E4", "E5", "E6", "E7", "OUTSIDE"};
        setTrue(*controllerDevice, AC::ATTR_NAME_LONG_CONNECTOR_NAMES_SUPPORTED);
        answer(subsystem);
        EXPECT_TRUE(discover.visit(*controllerDevice).isSuccess());
        std::vector<std::string> ids = portIds();
        // Sorted as numbers, because text order would put 10 before 9. This also keeps the check
        // independent of the order in which the ports join.
        std::sort(ids.begin(), ids.end(), [](const std::string &a, const std::string &b) {
            return std::stoi(a) < std::stoi(b);
        });
        EXPECT_EQ(row.ids, ids);
        for (const std::string &name : portNames())
            EXPECT_NE("OUTSIDE", name);
    }
}

// The status is changed step by step on one controller. Without a status and with a pending
// activation the operation stays available; once flushing has begun it does not.
TEST_F(DiscoverPortsTest, FilterFollowsOnlineFirmwareActivation) {
    EXPECT_TRUE(discover.pFilterImpl()->apply(controllerDevice).available);
    setText(*controllerDevice, AC::ATTR_NAME_OFA_STATUS,
            AC::ATTR_VALUE_OFA_STATUS_INITIATE_PENDING);
    EXPECT_TRUE(discover.pFilterImpl()->apply(controllerDevice).available);
    setText(*controllerDevice, AC::ATTR_NAME_OFA_STATUS, AC::ATTR_VALUE_OFA_STATUS_FLUSHING);
    EXPECT_FALSE(discover.pFilterImpl()->apply(controllerDevice).available);
}
