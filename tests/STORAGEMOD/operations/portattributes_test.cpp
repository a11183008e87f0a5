#include "portattributes.h"

#include "discoverarray.h"
#include "schemaport.h"

#include "STORAGEMOD/operations/devicediscoverytestsupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace DeviceDiscoveryTest;
namespace AC = Interface::StorageMod::ArrayController;
namespace P = Interface::StorageMod::Port;

namespace {

Bytes subsystemWithLength(uint32_t validLength) {
    Bytes reply(2048, 0);
    BmicTest::putLe(reply, 704, validLength, 4);
    return reply;
}

} // namespace

TEST(PortAttributes, RateLimitCodes) {
    const std::map<int, const char *> rows = {
        {0, P::ATTR_VALUE_PORT_PHY_RATE_MAX_LIMIT_DISABLE},
        {7, P::ATTR_VALUE_PORT_PHY_RATE_MAX_LIMIT_DISABLE},
        {8, P::ATTR_VALUE_PORT_PHY_RATE_MAX_LIMIT_1GB},
        {9, P::ATTR_VALUE_PORT_PHY_RATE_MAX_LIMIT_3GB},
        {10, P::ATTR_VALUE_PORT_PHY_RATE_MAX_LIMIT_6GB},
        {11, P::ATTR_VALUE_PORT_PHY_RATE_MAX_LIMIT_12GB},
        {12, P::ATTR_VALUE_PORT_PHY_RATE_MAX_LIMIT_24GB},
        {13, P::ATTR_VALUE_PORT_PHY_RATE_MAX_LIMIT_DISABLE},
        {255, P::ATTR_VALUE_PORT_PHY_RATE_MAX_LIMIT_DISABLE},
    };
    for (const auto &row : rows)
        EXPECT_STREQ(row.second, toPortPhyRateMaxLimitValue(uint8_t(row.first))) << row.first;
}

// The limit comes from the record of the connector's own location and index;
// an index past the 8 records publishes nothing.
TEST(PortAttributes, RateLimitReadsTheConnectorsRecord) {
    Bytes reply(2048, 0);
    reply[708 + 2 * 32 + 11] = 11; // internal 2
    reply[964 + 7 * 32 + 11] = 12; // external 7
    reply[964 + 8 * 32 + 11] = 9;  // where an external 8 would be
    const Common::BoundedReader subsystem(reply.data(), reply.size());
    struct Row {
        bool internal;
        unsigned index;
        std::string expected; // empty: absent
    };
    const std::vector<Row> rows = {{true, 2, P::ATTR_VALUE_PORT_PHY_RATE_MAX_LIMIT_12GB},
                                   {false, 2, P::ATTR_VALUE_PORT_PHY_RATE_MAX_LIMIT_DISABLE},
                                   {false, 7, P::ATTR_VALUE_PORT_PHY_RATE_MAX_LIMIT_24GB},
                                   {false, 8, ""},
                                   {true, 200, ""}};
    for (const Row &row : rows) {
        Schema::Port port("address", 0);
        publishPortPhyRateMaxLimit(port, subsystem, row.internal, row.index);
        EXPECT_EQ(row.expected, port.getAttributeAsString(P::ATTR_NAME_PORT_PHY_RATE_MAX_LIMIT))
            << row.internal << " " << row.index;
    }
}

TEST(PortAttributes, ManagedCable) {
    const size_t cable = 1260 + 3 * 40; // external connector 3
    struct Row {
        const char *name;
        uint32_t validLength;
        uint32_t state;
        std::string part, revision, serial;
        uint16_t length;
        unsigned index;
        std::map<std::string, std::string> expected;
    };
    const std::string serial16 = "SERIAL0123456789";
    const std::vector<Row> rows = {
        {"reply ends before the cables", 1260, 0x2000F, "PART", "A1", "S1", 5, 3, {}},
        {"not connected",
         2048,
         0x3000C,
         "PART",
         "A1",
         "S1",
         5,
         3,
         {{P::ATTR_NAME_MANAGED_CABLE_CONNECTED, P::ATTR_VALUE_MANAGED_CABLE_CONNECTED_FALSE}}},
        {"connected, no flags",
         1261,
         0x1,
         " PART-7 ",
         "B2",
         serial16,
         300,
         3,
         {{P::ATTR_NAME_MANAGED_CABLE_CONNECTED, P::ATTR_VALUE_MANAGED_CABLE_CONNECTED_TRUE},
          {P::ATTR_NAME_MANAGED_CABLE_LENGTH, "300"},
          {P::ATTR_NAME_MANAGED_CABLE_PARTNO, "PART-7"},
          {P::ATTR_NAME_MANAGED_CABLE_REVISION, "B2"},
          {P::ATTR_NAME_MANAGED_CABLE_SERIALNO, serial16}}},
        {"every flag, blank part number",
         2048,
         0x3000D,
         "    ",
         "",
         "S9",
         0,
         3,
         {{P::ATTR_NAME_MANAGED_CABLE_CONNECTED, P::ATTR_VALUE_MANAGED_CABLE_CONNECTED_TRUE},
          {P::ATTR_NAME_MANAGED_CABLE_NON_NORVIK_CABLE_CONNECTED,
           P::ATTR_VALUE_MANAGED_CABLE_NON_NORVIK_CABLE_CONNECTED_TRUE},
          {P::ATTR_NAME_MANAGED_CABLE_HAS_LINK_FAULTS,
           P::ATTR_VALUE_MANAGED_CABLE_HAS_LINK_FAULTS_TRUE},
          {P::ATTR_NAME_MANAGED_CABLE_FW_COMMUNICATION_ERROR,
           P::ATTR_VALUE_MANAGED_CABLE_FW_COMMUNICATION_ERROR_TRUE},
          {P::ATTR_NAME_MANAGED_CABLE_FW_DISABLED, P::ATTR_VALUE_MANAGED_CABLE_FW_DISABLED_TRUE},
          {P::ATTR_NAME_MANAGED_CABLE_LENGTH, "0"},
          {P::ATTR_NAME_MANAGED_CABLE_SERIALNO, "S9"}}},
        {"an index past the 8 cables", 2048, 0x1, "PART", "A1", "S1", 5, 8, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Bytes reply = subsystemWithLength(row.validLength);
        for (size_t at : {cable, size_t(1260 + 8 * 40)}) {
            BmicTest::putLe(reply, at, row.state, 4);
            putText(reply, at + 4, row.part);
            putText(reply, at + 20, row.revision);
            putText(reply, at + 22, row.serial);
            BmicTest::putLe(reply, at + 38, row.length, 2);
        }
        // A port that carried every cable attribute of an earlier cable.
        Schema::Port port("address", 0);
        port.removeAttribute(Interface::KORALMod::Device::ATTR_NAME_TYPE);
        for (const char *name :
             {P::ATTR_NAME_MANAGED_CABLE_CONNECTED,
              P::ATTR_NAME_MANAGED_CABLE_NON_NORVIK_CABLE_CONNECTED,
              P::ATTR_NAME_MANAGED_CABLE_HAS_LINK_FAULTS,
              P::ATTR_NAME_MANAGED_CABLE_FW_COMMUNICATION_ERROR,
              P::ATTR_NAME_MANAGED_CABLE_FW_DISABLED, P::ATTR_NAME_MANAGED_CABLE_LENGTH,
              P::ATTR_NAME_MANAGED_CABLE_SERIALNO, P::ATTR_NAME_MANAGED_CABLE_PARTNO,
              P::ATTR_NAME_MANAGED_CABLE_REVISION})
            setText(port, name, "earlier");
        publishManagedCableInfo(port, Common::BoundedReader(reply.data(), reply.size()), row.index);
        EXPECT_EQ(row.expected, attributesOf(port));
    }
}

TEST(PortAttributes, ModeInfo) {
    struct Row {
        const char *name;
        bool mixed;
        bool runtimeChange;
        uint8_t connection, mode, support, flags;
        uint8_t pendingAtConnection;
        std::map<std::string, std::string> expected;
    };
    const std::string sas = "0123456789ABCDEF";
    const std::vector<Row> rows = {
        {"mixed mode not supported",
         false,
         false,
         9,
         1,
         0x03,
         1,
         2,
         {{P::ATTR_NAME_SAS_ADDRESS, sas}, {P::ATTR_NAME_PORT_CONNECTION_NUMBER, "4"}}},
        {"one mode, nothing pending",
         true,
         false,
         2,
         1,
         0x02,
         0,
         1,
         {{P::ATTR_NAME_SAS_ADDRESS, sas},
          {P::ATTR_NAME_PORT_CONNECTION_NUMBER, "2"},
          {P::ATTR_NAME_PORT_MODE, P::ATTR_VALUE_PORT_MODE_HBA},
          {P::ATTR_NAME_PENDING_PORT_MODE, P::ATTR_VALUE_PENDING_PORT_MODE_HBA},
          {P::ATTR_NAME_PORT_MODE_SUPPORT_BITMAP, "2"},
          {P::ATTR_NAME_PORT_HAS_ONE_MODE, P::ATTR_VALUE_PORT_HAS_ONE_MODE_TRUE},
          {P::ATTR_NAME_PORT_MODE_CHANGED, P::ATTR_VALUE_PORT_MODE_CHANGED_FALSE},
          {P::ATTR_NAME_PORT_IS_BOOT_CONNECTOR, P::ATTR_VALUE_PORT_IS_BOOT_CONNECTOR_FALSE}}},
        {"codes above 2 are unknown",
         true,
         false,
         15,
         5,
         0x03,
         0x01,
         9,
         {{P::ATTR_NAME_SAS_ADDRESS, sas},
          {P::ATTR_NAME_PORT_CONNECTION_NUMBER, "15"},
          {P::ATTR_NAME_PORT_MODE, P::ATTR_VALUE_PORT_MODE_UNKNOWN},
          {P::ATTR_NAME_PENDING_PORT_MODE, P::ATTR_VALUE_PENDING_PORT_MODE_UNKNOWN},
          {P::ATTR_NAME_PORT_MODE_SUPPORT_BITMAP, "3"},
          {P::ATTR_NAME_PORT_HAS_ONE_MODE, P::ATTR_VALUE_PORT_HAS_ONE_MODE_FALSE},
          {P::ATTR_NAME_PORT_MODE_CHANGED, P::ATTR_VALUE_PORT_MODE_CHANGED_FALSE},
          {P::ATTR_NAME_PORT_IS_BOOT_CONNECTOR, P::ATTR_VALUE_PORT_IS_BOOT_CONNECTOR_TRUE}}},
        {"run-time change: no pending mode, still compared",
         true,
         true,
         0,
         0,
         0x80,
         0,
         1,
         {{P::ATTR_NAME_SAS_ADDRESS, sas},
          {P::ATTR_NAME_PORT_CONNECTION_NUMBER, "0"},
          {P::ATTR_NAME_PORT_MODE, P::ATTR_VALUE_PORT_MODE_ZENTAARRAY},
          {P::ATTR_NAME_PORT_MODE_SUPPORT_BITMAP, "128"},
          {P::ATTR_NAME_PORT_HAS_ONE_MODE, P::ATTR_VALUE_PORT_HAS_ONE_MODE_TRUE},
          {P::ATTR_NAME_PORT_MODE_CHANGED, P::ATTR_VALUE_PORT_MODE_CHANGED_TRUE},
          {P::ATTR_NAME_PORT_IS_BOOT_CONNECTOR, P::ATTR_VALUE_PORT_IS_BOOT_CONNECTOR_FALSE}}},
        // A connection number beyond the 16 pending modes names none: unknown,
        // whatever lies in the bytes after the table.
        {"connection number past the table",
         true,
         false,
         16,
         2,
         0x00,
         0,
         2,
         {{P::ATTR_NAME_SAS_ADDRESS, sas},
          {P::ATTR_NAME_PORT_CONNECTION_NUMBER, "16"},
          {P::ATTR_NAME_PORT_MODE, P::ATTR_VALUE_PORT_MODE_MIXED},
          {P::ATTR_NAME_PENDING_PORT_MODE, P::ATTR_VALUE_PENDING_PORT_MODE_UNKNOWN},
          {P::ATTR_NAME_PORT_MODE_SUPPORT_BITMAP, "0"},
          {P::ATTR_NAME_PORT_HAS_ONE_MODE, P::ATTR_VALUE_PORT_HAS_ONE_MODE_TRUE},
          {P::ATTR_NAME_PORT_MODE_CHANGED, P::ATTR_VALUE_PORT_MODE_CHANGED_TRUE},
          {P::ATTR_NAME_PORT_IS_BOOT_CONNECTOR, P::ATTR_VALUE_PORT_IS_BOOT_CONNECTOR_FALSE}}},
        {"connection number 255",
         true,
         false,
         255,
         1,
         0x04,
         0,
         1,
         {{P::ATTR_NAME_SAS_ADDRESS, sas},
          {P::ATTR_NAME_PORT_CONNECTION_NUMBER, "255"},
          {P::ATTR_NAME_PORT_MODE, P::ATTR_VALUE_PORT_MODE_HBA},
          {P::ATTR_NAME_PENDING_PORT_MODE, P::ATTR_VALUE_PENDING_PORT_MODE_UNKNOWN},
          {P::ATTR_NAME_PORT_MODE_SUPPORT_BITMAP, "4"},
          {P::ATTR_NAME_PORT_HAS_ONE_MODE, P::ATTR_VALUE_PORT_HAS_ONE_MODE_TRUE},
          {P::ATTR_NAME_PORT_MODE_CHANGED, P::ATTR_VALUE_PORT_MODE_CHANGED_TRUE},
          {P::ATTR_NAME_PORT_IS_BOOT_CONNECTOR, P::ATTR_VALUE_PORT_IS_BOOT_CONNECTOR_FALSE}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Common::shared_ptr<Schema::ArrayController> controller = SchemaTest::newArrayController();
        if (row.mixed)
            setTrue(*controller, AC::ATTR_NAME_HBA_MIXED_MODE_SUPPORTED);
        if (row.runtimeChange)
            setTrue(*controller, AC::ATTR_NAME_CONNECTOR_MODE_RUNTIME_CHANGE_SUPPORTED);
        Bytes record = BmicTest::hexBytes("0123456789ABCDEF");
        record.resize(32, 0);
        record[8] = row.connection;
        record[9] = row.mode;
        record[10] = row.support;
        record[12] = row.flags;
        Bytes parameters(512, 0x02); // every other entry and byte reads "mixed"
        if (row.connection < 16)
            parameters[207 + row.connection] = row.pendingAtConnection;
        Schema::Port port("address", 4);
        port.removeAttribute(Interface::KORALMod::Device::ATTR_NAME_TYPE);
        publishPortModeInfo(*controller, port, Common::BoundedReader(record.data(), record.size()),
                            Common::BoundedReader(parameters.data(), parameters.size()), 4);
        EXPECT_EQ(row.expected, attributesOf(port));
    }
}

// Mode support bytes and the one-mode flag: bit 7 is not a mode.
TEST(PortAttributes, OneModeCountsBitsZeroToSix) {
    const std::map<int, bool> rows = {{0x00, true}, {0x80, true}, {0x03, false},
                                      {0x04, true}, {0x81, true}, {0x7F, false}};
    Common::shared_ptr<Schema::ArrayController> controller = SchemaTest::newArrayController();
    setTrue(*controller, AC::ATTR_NAME_HBA_MIXED_MODE_SUPPORTED);
    for (const auto &row : rows) {
        Bytes record(32, 0);
        record[10] = uint8_t(row.first);
        Bytes parameters(512, 0);
        Schema::Port port("address", 0);
        publishPortModeInfo(*controller, port, Common::BoundedReader(record.data(), record.size()),
                            Common::BoundedReader(parameters.data(), parameters.size()), 0);
        EXPECT_EQ(row.second ? P::ATTR_VALUE_PORT_HAS_ONE_MODE_TRUE
                             : P::ATTR_VALUE_PORT_HAS_ONE_MODE_FALSE,
                  port.getAttributeAsString(P::ATTR_NAME_PORT_HAS_ONE_MODE))
            << row.first;
    }
}
