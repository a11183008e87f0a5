#include "readportinfo.h"

#include "discoverports.h"
#include "portattributes.h"
#include "readarraycontrollerinfo.h"
#include "schemaport.h"

#include "STORAGEMOD/operations/devicediscoverytestsupport.h"
#include "sim/sim_bmicreplies.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace PortInfoTest {

using namespace DeviceDiscoveryTest;
namespace AC = Interface::StorageMod::ArrayController;
namespace P = Interface::StorageMod::Port;

const uint8_t IDENTIFY = 0x11, SUBSYSTEM = 0x66, PARAMETERS = 0x64, PROTOCOL = 0x83,
              FEATURE_PAGES = 0x61;

// A subsystem reply whose records tell apart the entry read: internal entry
// 2 limits its rate to 6 GB, external entry 1 to 12 GB, every other entry
// reads as disabled; the cable records are covered.
Bytes subsystemReply(uint8_t internalCount) {
    Bytes reply(2048, 0);
    reply[492] = internalCount;
    BmicTest::putLe(reply, 704, 2048, 4);
    reply[708 + 32 * 2 + 11] = 10;
    reply[964 + 32 * 1 + 11] = 11;
    return reply;
}

// One BP_DISCOVERY_PROTOCOL_DATA reply with connector entry c set.
Bytes protocolReply(uint8_t connector, uint8_t protocol, uint8_t found) {
    Bytes reply(98, 0);
    reply[0] = 16;
    reply[1] = 6;
    reply[2 + 6 * connector] = protocol;
    reply[3 + 6 * connector] = found;
    return reply;
}

class PortRead : public DeviceDiscoveryTest::Bench {
protected:
    void SetUp() override {
        DeviceDiscoveryTest::Bench::SetUp();
        ctrl->setBmicReply(IDENTIFY, Bytes(1024, 0));
        ctrl->setBmicReply(SUBSYSTEM, subsystemReply(8));
        ctrl->setBmicReply(PARAMETERS, Bytes(512, 0));
        ctrl->setBmicReply(FEATURE_PAGES, Sim::Bmic::featurePagesReply({}));
    }

    // A port of the controller; location null: none.
    Schema::Port &addPort(uint8_t id, const char *location) {
        Core::DevicePtr port(
            new Schema::Port(controllerDevice->ConcreteSCSIDevice::getAddress(), id));
        setText(*port, P::ATTR_NAME_PORT_ID, std::to_string(id));
        if (location != nullptr)
            setText(*port, P::ATTR_NAME_PORT_LOCATION, location);
        controllerDevice->AddDevice(port);
        return *dynamic_cast<Schema::Port *>(port.get());
    }

    static std::string valueOf(const Core::Device &device, const char *name) {
        return device.hasAttribute(name) ? device.getAttributeAsString(name) : "(absent)";
    }

    void answerProtocols(uint8_t connector, uint8_t current, uint8_t next, uint8_t fallback,
                         uint8_t found) {
        ctrl->setBmicReply(PROTOCOL, 0, 0, protocolReply(connector, current, found));
        ctrl->setBmicReply(PROTOCOL, 1, 0, protocolReply(connector, next, 0));
        ctrl->setBmicReply(PROTOCOL, 3, 0, protocolReply(connector, fallback, 0));
    }

    Operations::ReadPortInfo operation;
};

TEST_F(PortRead, NameKindFlagsAndAlwaysAvailable) {
    EXPECT_EQ("OPERATION_READ_PORT_INFO", operation.name());
    EXPECT_EQ(0, operation.type());
    EXPECT_EQ(7, operation.flags());
    EXPECT_TRUE(operation.pFilterImpl()->apply(Common::shared_ptr<Core::Device>()).available);
}

// The record read for the port, and ports whose table index lies outside
// the eight entries (an external index may come out negative) skip it.
TEST_F(PortRead, TableEntryOfThePortAndIndexBounds) {
    struct Row {
        const char *name;
        uint8_t id;
        const char *location;
        bool rateLimit;
        const char *rate; // "(absent)": not refreshed
        bool cable;
    };
    const char *const internal = P::ATTR_VALUE_PORT_LOCATION_INTERNAL;
    const char *const external = P::ATTR_VALUE_PORT_LOCATION_EXTERNAL;
    const Row rows[] = {
        {"internal id 2: internal entry 2", 2, internal, true,
         P::ATTR_VALUE_PORT_PHY_RATE_MAX_LIMIT_6GB, false},
        {"external id 9: external entry 1", 9, external, true,
         P::ATTR_VALUE_PORT_PHY_RATE_MAX_LIMIT_12GB, true},
        {"no location: external", 9, nullptr, true, P::ATTR_VALUE_PORT_PHY_RATE_MAX_LIMIT_12GB,
         true},
        {"no rate limit support: mode only", 2, internal, false, "(absent)", false},
        {"internal id 8: past the table", 8, internal, true, "(absent)", false},
        {"external id 3: negative index", 3, external, true, "(absent)", false},
        {"external id 16: index 8", 16, external, true, "(absent)", false},
    };
    for (const Row &row : rows) {
        Schema::Port &port = addPort(row.id, row.location);
        setText(*controllerDevice, AC::ATTR_NAME_CONTROLLER_PORT_RATE_LIMIT_SUPPORTED,
                row.rateLimit ? "ATTR_VALUE_CONTROLLER_PORT_RATE_LIMIT_SUPPORTED_TRUE"
                              : "ATTR_VALUE_CONTROLLER_PORT_RATE_LIMIT_SUPPORTED_FALSE");
        EXPECT_TRUE(operation.visit(port).isSuccess()) << row.name;
        EXPECT_EQ(row.rate, valueOf(port, P::ATTR_NAME_PORT_PHY_RATE_MAX_LIMIT)) << row.name;
        const bool inTable = std::string(row.rate) != "(absent)" || !row.rateLimit;
        EXPECT_EQ(inTable, port.hasAttribute(P::ATTR_NAME_SAS_ADDRESS)) << row.name;
        EXPECT_EQ(inTable ? std::to_string(row.id) : "(absent)",
                  valueOf(port, P::ATTR_NAME_PORT_CONNECTION_NUMBER))
            << row.name;
        EXPECT_EQ(row.cable, port.hasAttribute(P::ATTR_NAME_MANAGED_CABLE_CONNECTED)) << row.name;
        controllerDevice->RemoveDevice(port.GetSharedThis());
    }
}

TEST_F(PortRead, IdentifyFailureStopsEverything) {
    ctrl->queueBmicAnswer(IDENTIFY, Sim::SimBmicAnswer::checkCondition(5, 0x24, 0));
    Schema::Port &port = addPort(2, P::ATTR_VALUE_PORT_LOCATION_INTERNAL);
    const Core::OperationReturn result = operation.visit(port);
    EXPECT_FALSE(result.isSuccess());
    EXPECT_TRUE(ctrl->bmicCommandsFor(SUBSYSTEM).empty());
    EXPECT_FALSE(port.hasAttribute(P::ATTR_NAME_SAS_ADDRESS));
}

TEST_F(PortRead, BackplaneDiscoveryProtocolOfTheConnector) {
    setTrue(*controllerDevice,
            AC::ATTR_NAME_CONTROLLER_SUPPORTS_BP_DISCOVERY_PROTOCOL_CMD_GET_CURRENT);
    Bytes allowed(18, 0);
    allowed[2] = 0x05; // connector 2: autodetect and SGPIO
    ctrl->setBmicReply(FEATURE_PAGES, Sim::Bmic::featurePagesReply({{0x0E, 0x07, allowed}}));
    answerProtocols(2, 2, 0, 1, 9);
    Schema::Port &port = addPort(2, P::ATTR_VALUE_PORT_LOCATION_INTERNAL);

    EXPECT_TRUE(operation.visit(port).isSuccess());
    std::vector<uint32_t> subCommands;
    for (const Sim::SimBmicCommand &c : ctrl->bmicCommandsFor(PROTOCOL))
        subCommands.push_back(c.parameter);
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 3}), subCommands);
    EXPECT_EQ(AC::ATTR_VALUE_BP_CURRENT_DISCOVERY_PROTOCOL_SGPIO,
              valueOf(port, AC::ATTR_NAME_BP_CURRENT_DISCOVERY_PROTOCOL));
    EXPECT_EQ(AC::ATTR_VALUE_BP_NEXT_REBOOT_DISCOVERY_PROTOCOL_AUTODETECT,
              valueOf(port, AC::ATTR_NAME_BP_NEXT_REBOOT_DISCOVERY_PROTOCOL));
    EXPECT_EQ(AC::ATTR_VALUE_BP_DEFAULT_DISCOVERY_PROTOCOL_UBM_SAS_SATA,
              valueOf(port, AC::ATTR_NAME_BP_DEFAULT_DISCOVERY_PROTOCOL));
    EXPECT_EQ(AC::ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_MIXED,
              valueOf(port, AC::ATTR_NAME_BP_FOUND_CONNECTOR_PROTOCOL));
    EXPECT_EQ("ATTR_VALUE_BP_DISCOVERY_PROTOCOL_AUTODETECT_SUPPORTED_TRUE",
              valueOf(port, P::ATTR_NAME_BP_DISCOVERY_PROTOCOL_AUTODETECT_SUPPORTED));
    EXPECT_EQ("ATTR_VALUE_BP_DISCOVERY_PROTOCOL_UBM_SAS_SATA_SUPPORTED_FALSE",
              valueOf(port, P::ATTR_NAME_BP_DISCOVERY_PROTOCOL_UBM_SAS_SATA_SUPPORTED));
    EXPECT_EQ("ATTR_VALUE_BP_DISCOVERY_PROTOCOL_SGPIO_SUPPORTED_TRUE",
              valueOf(port, P::ATTR_NAME_BP_DISCOVERY_PROTOCOL_SGPIO_SUPPORTED));
    const char *const reboot = AC::ATTR_NAME_REBOOT_REQUIRED_FOR_BACKPLANE_DISCOVERY_PROTOCOL;
    EXPECT_EQ("ATTR_VALUE_REBOOT_REQUIRED_FOR_BACKPLANE_DISCOVERY_PROTOCOL_TRUE",
              valueOf(*controllerDevice, reboot));

    // Equal codes later leave the reboot flag as it was.
    answerProtocols(2, 1, 1, 1, 10);
    EXPECT_TRUE(operation.visit(port).isSuccess());
    EXPECT_EQ(AC::ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_UNKNOWN,
              valueOf(port, AC::ATTR_NAME_BP_FOUND_CONNECTOR_PROTOCOL));
    EXPECT_EQ("ATTR_VALUE_REBOOT_REQUIRED_FOR_BACKPLANE_DISCOVERY_PROTOCOL_TRUE",
              valueOf(*controllerDevice, reboot));
}

// The found-protocol codes.
TEST_F(PortRead, FoundProtocolCodes) {
    setTrue(*controllerDevice,
            AC::ATTR_NAME_CONTROLLER_SUPPORTS_BP_DISCOVERY_PROTOCOL_CMD_GET_CURRENT);
    const char *const values[] = {
        AC::ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_NO_MANAGEMENT,
        AC::ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_DIRECT_SGPIO,
        AC::ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_SGPIO_OVER_SMP,
        AC::ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_SES_OVER_STP_ATAPI,
        AC::ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_I2C_VARNIS_ZENTA_CARRIER,
        AC::ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_I2C_VARNIS_PRUNDEL_BACKPLANE,
        AC::ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_I2C_VARNIS_UBM_BACKPLANE,
        AC::ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_I2C_VARNIS_UBM_TYPE1_BACKPLANE,
        AC::ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_NOT_CONNECTED,
        AC::ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_MIXED,
        AC::ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_UNKNOWN,
        AC::ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_UNKNOWN,
    };
    Schema::Port &port = addPort(2, P::ATTR_VALUE_PORT_LOCATION_INTERNAL);
    for (uint8_t code = 0; code < 12; ++code) {
        answerProtocols(2, 0, 0, 0, code == 11 ? 255 : code);
        EXPECT_TRUE(operation.visit(port).isSuccess());
        EXPECT_EQ(values[code], valueOf(port, AC::ATTR_NAME_BP_FOUND_CONNECTOR_PROTOCOL))
            << unsigned(code);
    }
}

// A failed sense fails the result; the senses after it are not sent and
// their values stay unknown, never autodetect from an unread buffer.
TEST_F(PortRead, FailedProtocolSenseLeavesUnknownValues) {
    setTrue(*controllerDevice,
            AC::ATTR_NAME_CONTROLLER_SUPPORTS_BP_DISCOVERY_PROTOCOL_CMD_GET_CURRENT);
    answerProtocols(2, 2, 2, 2, 1);
    ctrl->queueBmicAnswer(PROTOCOL, Sim::SimBmicAnswer::checkCondition(5, 0x24, 0));
    Schema::Port &port = addPort(2, P::ATTR_VALUE_PORT_LOCATION_INTERNAL);

    const Core::OperationReturn result = operation.visit(port);
    EXPECT_FALSE(result.isSuccess());
    EXPECT_EQ(1u, ctrl->bmicCommandsFor(PROTOCOL).size());
    EXPECT_EQ(AC::ATTR_VALUE_BP_CURRENT_DISCOVERY_PROTOCOL_UNKNOWN,
              valueOf(port, AC::ATTR_NAME_BP_CURRENT_DISCOVERY_PROTOCOL));
    EXPECT_EQ(AC::ATTR_VALUE_BP_NEXT_REBOOT_DISCOVERY_PROTOCOL_UNKNOWN,
              valueOf(port, AC::ATTR_NAME_BP_NEXT_REBOOT_DISCOVERY_PROTOCOL));
    EXPECT_EQ(AC::ATTR_VALUE_BP_DEFAULT_DISCOVERY_PROTOCOL_UNKNOWN,
              valueOf(port, AC::ATTR_NAME_BP_DEFAULT_DISCOVERY_PROTOCOL));
    EXPECT_EQ(AC::ATTR_VALUE_BP_FOUND_CONNECTOR_PROTOCOL_UNKNOWN,
              valueOf(port, AC::ATTR_NAME_BP_FOUND_CONNECTOR_PROTOCOL));
    EXPECT_FALSE(controllerDevice->hasAttribute(
        AC::ATTR_NAME_REBOOT_REQUIRED_FOR_BACKPLANE_DISCOVERY_PROTOCOL));
    // No allowed-protocol page: those attributes stay unpublished.
    EXPECT_FALSE(port.hasAttribute(P::ATTR_NAME_BP_DISCOVERY_PROTOCOL_SGPIO_SUPPORTED));
}

// Without the controller's support, or for a connector past the sixteen
// entries, no protocol sense is sent.
TEST_F(PortRead, ProtocolSkippedWithoutSupportOrPastTheConnectors) {
    struct Row {
        const char *name;
        bool support;
        uint8_t id;
    };
    const Row rows[] = {
        {"no support", false, 2},
        {"connector 16", true, 16},
        {"connector 200", true, 200},
    };
    for (const Row &row : rows) {
        renewKernel(row.name);
        ctrl = &kernel.emplaceDevice<Sim::SimArrayController>(BmicTest::CISS_NODE);
        // The records are not read, so the port keeps the row's connection number.
        ctrl->setBmicReply(IDENTIFY, Bytes(1024, 0));
        ctrl->queueBmicAnswer(SUBSYSTEM, Sim::SimBmicAnswer::checkCondition(5, 0x24, 0));
        setText(*controllerDevice,
                AC::ATTR_NAME_CONTROLLER_SUPPORTS_BP_DISCOVERY_PROTOCOL_CMD_GET_CURRENT,
                row.support
                    ? "ATTR_VALUE_CONTROLLER_SUPPORTS_BP_DISCOVERY_PROTOCOL_CMD_GET_CURRENT_TRUE"
                    : "ATTR_VALUE_CONTROLLER_SUPPORTS_BP_DISCOVERY_PROTOCOL_CMD_GET_CURRENT_FALSE");
        Schema::Port &port = addPort(2, P::ATTR_VALUE_PORT_LOCATION_INTERNAL);
        setText(port, P::ATTR_NAME_PORT_CONNECTION_NUMBER, std::to_string(row.id));
        EXPECT_TRUE(operation.visit(port).isSuccess()) << row.name;
        EXPECT_TRUE(ctrl->bmicCommandsFor(PROTOCOL).empty()) << row.name;
        EXPECT_FALSE(port.hasAttribute(AC::ATTR_NAME_BP_CURRENT_DISCOVERY_PROTOCOL)) << row.name;
        controllerDevice->RemoveDevice(port.GetSharedThis());
    }
}

} // namespace PortInfoTest
