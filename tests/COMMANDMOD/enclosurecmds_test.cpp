#include "enclosurecmds.h"
#include "transport.h"

#include "COMMANDMOD/enclosurepagetestsupport.h"
#include "COMMANDMOD/scsicmdtestsupport.h"
#include "sim/fakefs.h"
#include "sim/sim_sgio.h"
#include "sim/simkernel.h"
#include "simtest/simmachinetest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <scsi/sg.h>

using CommandModTest::Bytes;
using CommandModTest::Reply;
using CommandModTest::ScriptedScsiDevice;
using CommandModTest::Sent;
using namespace EnclosurePageTest;

namespace {

// The waits of the command objects are recorded by the simulated machine
// (sleeps) instead of slept.
class EnclosureCommands : public Sim::SimMachineTest {};
class EnclosureWrites : public Sim::SimMachineTest {};

bool isTestUnitReady(const Sent &sent) { return sent.cdb == Bytes(6, 0); }

Reply enclosureCheckCondition(uint8_t key) {
    Reply r;
    r.scsiStatus = 2;
    r.sense = Sim::fixedSense(key, 0x29, 0);
    return r;
}

// --- fixtures ---------------------------------------------------------------------

} // namespace

// --- commands as data -------------------------------------------------------------

TEST_F(EnclosureCommands, CommandBlocksAndTheirSends) {
    static uint8_t buffer[2048];
    static const uint8_t configuration[SWITCH_CONFIGURATION_SIZE] = {0};
    static const uint8_t serial[CHASSIS_SERIAL_NUMBER_SIZE] = {0};
    static uint8_t revision = 0;
    struct Row {
        const char *name;
        std::shared_ptr<ScsiCommand> command;
        Bytes cdb;
        uint32_t direction;
        uint32_t length;
        bool callerBuffer;
    };
    uint8_t *b = buffer;
    const Row rows[] = {
        {"configuration page",
         std::make_shared<ReadEnclosureConfigurationDiagnosticPage>(b),
         {0x1C, 0x01, 0x01, 0x04, 0x0C, 0x00},
         0,
         1032,
         true},
        {"element descriptor page",
         std::make_shared<ReadEnclosureSubcomponentVersions2>(b),
         {0x1C, 0x01, 0x07, 0x04, 0x08, 0x00},
         0,
         1032,
         true},
        {"sub-component versions",
         std::make_shared<ReadEnclosureSubcomponentVersions>(b),
         {0x3C, 0x01, 0xD0, 0, 0, 0, 0, 0, 0xA4, 0},
         0,
         164,
         true},
        {"expander asic revision",
         std::make_shared<ReadExpanderAsicRevision>(b),
         {0x3C, 0x01, 0xD0, 0, 0, 0, 0, 0, 0x18, 0},
         0,
         24,
         true},
        {"sub-component nvram",
         std::make_shared<ReadSEPSubComponentNVRAM>(0x05, b, 256),
         {0x3C, 0x01, 0x05, 0, 0, 0, 0, 0x01, 0x00, 0},
         0,
         256,
         true},
        {"read switch configuration",
         std::make_shared<ReadSwitchConfiguration>(b),
         {0x3C, 0x01, 0x01, 0, 0, 0, 0, 0x01, 0x60, 0},
         0,
         352,
         true},
        {"write switch configuration",
         std::make_shared<WriteSwitchConfiguration>(configuration),
         {0x3B, 0x01, 0x01, 0, 0, 0, 0, 0x01, 0x60, 0},
         2,
         352,
         false},
        {"read zoning",
         std::make_shared<ReadSEPZoning>(b),
         {0x26, 0, 0, 0, 0, 0, 0x11, 0x00, 0x02, 0},
         0,
         2,
         true},
        {"write zoning on",
         std::make_shared<WriteSEPZoning>(7),
         {0x27, 0, 0x02, 0, 0, 0, 0x10, 0, 0, 0},
         2,
         0,
         false},
        {"write zoning off",
         std::make_shared<WriteSEPZoning>(0),
         {0x27, 0, 0x00, 0, 0, 0, 0x10, 0, 0, 0},
         2,
         0,
         false},
        {"read configuration mode",
         std::make_shared<ReadSEPConfigurationMode>(b),
         {0x26, 0, 0, 0, 0, 0, 0x11, 0x00, 0x04, 0},
         0,
         4,
         true},
        {"write configuration mode",
         std::make_shared<WriteSEPConfigurationMode>(0x5A),
         {0x27, 0, 0x5A, 0, 0, 0, 0x10, 0, 0, 0},
         2,
         0,
         false},
        {"read chassis serial number",
         std::make_shared<ReadChassisSerialNumber>(b),
         {0x08, 0x00, 0x00, 0x93, 0x20, 0x00},
         0,
         32,
         true},
        {"write chassis serial number",
         std::make_shared<WriteChassisSerialNumber>(serial),
         {0x0A, 0xE0, 0x00, 0x93, 0x20, 0x00},
         2,
         32,
         false},
        {"auto revision number (first request)",
         std::make_shared<ReadAutoRevNumber>(&revision),
         {0x0A, 0xE0, 0x00, 0x90, 0x08, 0x00},
         2,
         512,
         false},
    };
    for (const Row &row : rows) {
        CommandBlock block;
        ASSERT_TRUE(row.command->commandBlock(block)) << row.name;
        EXPECT_EQ(row.cdb, Bytes(block.cdb, block.cdb + block.cdbLength)) << row.name;
        EXPECT_EQ(row.direction, block.direction) << row.name;
        EXPECT_EQ(row.length, block.dataLength) << row.name;
        EXPECT_EQ(row.callerBuffer ? buffer : nullptr, block.data) << row.name;

        // The first transfer of a send is exactly that block. The device
        // answers with an 's' everywhere, which the revision read needs.
        sleeps.clear();
        ScriptedScsiDevice device;
        device.responder = [](const Sent &) {
            Reply r;
            r.data = Bytes(8, 's');
            return r;
        };
        EXPECT_TRUE(row.command->execute(device)) << row.name;
        ASSERT_FALSE(device.sent.empty()) << row.name;
        EXPECT_EQ(row.cdb, device.sent[0].cdb) << row.name;
        EXPECT_EQ(row.direction, device.sent[0].direction) << row.name;
        EXPECT_EQ(row.length, device.sent[0].dataLength) << row.name;
        EXPECT_EQ(row.length != 0, device.sent[0].hasData) << row.name;
        EXPECT_EQ(nullptr, row.command->request()->cdb) << row.name;
    }
}

TEST_F(EnclosureCommands, NvramLengthIsCutToItsField) {
    uint8_t buffer[4];
    ReadSEPSubComponentNVRAM nvram(0x22, buffer, 0x1234567);
    CommandBlock block;
    ASSERT_TRUE(nvram.commandBlock(block));
    EXPECT_EQ((Bytes{0x3C, 0x01, 0x22, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0}),
              Bytes(block.cdb, block.cdb + 10));
    EXPECT_EQ(0xFFFFFFu, block.dataLength);
}

TEST_F(EnclosureCommands, RepliesConvertedInPlace) {
    struct Row {
        const char *name;
        std::function<std::shared_ptr<ScsiCommand>(uint8_t *)> make;
        size_t size;
        std::vector<std::pair<size_t, size_t>> swapped; // (offset, width) reversed in place
    };
    const Row rows[] = {
        {"configuration page",
         [](uint8_t *b) { return std::make_shared<ReadEnclosureConfigurationDiagnosticPage>(b); },
         1032,
         {{2, 2}, {4, 4}}},
        {"element descriptor page",
         [](uint8_t *b) { return std::make_shared<ReadEnclosureSubcomponentVersions2>(b); },
         1032,
         {{2, 2}, {4, 4}}},
        {"versions",
         [](uint8_t *b) { return std::make_shared<ReadEnclosureSubcomponentVersions>(b); },
         164,
         {{2, 2}}},
        {"asic revision",
         [](uint8_t *b) { return std::make_shared<ReadExpanderAsicRevision>(b); },
         24,
         {{20, 4}}},
        {"switch configuration",
         [](uint8_t *b) { return std::make_shared<ReadSwitchConfiguration>(b); },
         352,
         {{2, 2}, {16, 2}}},
    };
    for (const Row &row : rows) {
        Bytes reply(row.size);
        for (size_t i = 0; i < reply.size(); ++i)
            reply[i] = uint8_t(i * 7 + 1);
        Bytes expected = reply;
        for (const auto &field : row.swapped)
            std::reverse(expected.begin() + field.first,
                         expected.begin() + field.first + field.second);

        Bytes buffer(row.size, 0);
        std::shared_ptr<ScsiCommand> command = row.make(buffer.data());
        ScriptedScsiDevice device;
        Reply r;
        r.data = reply;
        device.replies.push_back(r);
        EXPECT_TRUE(command->execute(device)) << row.name;
        EXPECT_EQ(expected, buffer) << row.name;

        // A failed reply is left as the transport delivered it.
        Bytes untouched(row.size, 0);
        std::shared_ptr<ScsiCommand> failing = row.make(untouched.data());
        Reply bad = enclosureCheckCondition(5);
        bad.data = reply;
        device.replies.push_back(bad);
        EXPECT_FALSE(failing->execute(device)) << row.name;
        EXPECT_EQ(reply, untouched) << row.name;
    }
}

// --- sub-component versions from READ BUFFER 0xD0 -------------------------------------

TEST(EnclosureVersions, ReadBufferEntries) {
    typedef ReadEnclosureSubcomponentVersions V;
    struct Row {
        const char *name;
        std::vector<std::pair<uint8_t, std::string>> entries;
        std::vector<std::pair<unsigned, std::string>> expected; // the non-empty texts
    };
    std::vector<std::pair<uint8_t, std::string>> twenty;
    for (int i = 0; i < 20; ++i)
        twenty.push_back({2, "1.0" + std::to_string(i % 10)});
    std::string twentyText;
    for (int i = 0; i < 20; ++i)
        twentyText += (i ? ", (" : "(") + std::to_string(i + 1) + ") 1.0" + std::to_string(i % 10);
    const Row rows[] = {
        {"no entry", {}, {}},
        {"blanks and letters add nothing",
         {{0, "    "}, {0, "ABCD"}, {0, "x2.1"}},
         {{V::SEP, "(1) 2.1"}}},
        {"types above 6 are ignored",
         {{7, "1.00"}, {0xFF, "2.00"}, {4, "3.00"}},
         {{V::SEVEN_SEGMENT_LED_DISPLAY, "(1) 3.00"}}},
        {"every type",
         {{0, "0.1"}, {1, "1.1"}, {2, "2.1"}, {3, "3.1"}, {4, "4.1"}, {5, "5.1"}, {6, "6.1"}},
         {{0, "(1) 0.1"},
          {1, "(1) 1.1"},
          {2, "(1) 2.1"},
          {3, "(1) 3.1"},
          {4, "(1) 4.1"},
          {5, "(1) 5.1"},
          {6, "(1) 6.1"}}},
        {"twenty entries fill the buffer", twenty, {{V::FAN_CONTROL_MODULE, twentyText}}},
    };
    for (const Row &row : rows) {
        // Short versions are padded with a letter that the filter drops.
        std::vector<std::pair<uint8_t, std::string>> padded = row.entries;
        for (auto &entry : padded)
            entry.second.resize(4, 'x');
        Bytes buffer = versionBuffer(padded);
        V versions(buffer.data());
        EXPECT_TRUE(versions.decodeVersions()) << row.name;
        for (unsigned k = 0; k < V::COMPONENT_COUNT; ++k) {
            std::string expected;
            for (const auto &e : row.expected)
                if (e.first == k)
                    expected = e.second;
            EXPECT_EQ(expected, versions.getVersion(k)) << row.name << " text " << k;
        }
        EXPECT_EQ("", versions.getVersion(V::COMPONENT_COUNT)) << row.name;
    }
}

// --- through a concrete transport and the simulated kernel ---------------------------------

class EnclosureOverSgIo : public Sim::SimMachineTest {
protected:
    void SetUp() override { ASSERT_TRUE(fs.deviceNode(NODE)); }

    static constexpr const char *NODE = "/dev/sg5";
    ConcreteSCSIDevice device{CommandModTest::sgAddress(NODE)};
};

TEST_F(EnclosureOverSgIo, VersionsFromReadBuffer) {
    // Entries of types 6, 6 and 1; the fourth entry's mark 0 ends the list
    // although a valid-looking entry follows it.
    Bytes reply = versionBuffer({{6, "1.02"}, {6, "1.04"}, {1, "0.33"}, {0, "9.99"}, {0, "8.88"}});
    reply[4 + 8 * 3] = 0x00;
    Sim::ScsiReply answer;
    answer.data = reply;
    kernel.addDevice(NODE).expect(SG_IO, Sim::answerSgIo(answer));

    uint8_t buffer[ReadEnclosureSubcomponentVersions::BUFFER_SIZE];
    std::memset(buffer, 0, sizeof(buffer));
    ReadEnclosureSubcomponentVersions versions(buffer);
    ASSERT_TRUE(versions.execute(device));
    kernel.expectAllConsumed();
    EXPECT_EQ((Bytes{0x3C, 0x01, 0xD0, 0, 0, 0, 0, 0, 0xA4, 0}),
              Sim::decodeSgIo(kernel.calls()[0]).cdb);
    EXPECT_EQ(0x34, buffer[2]); // the two-byte swap
    EXPECT_EQ(0x12, buffer[3]);

    EXPECT_TRUE(versions.decodeVersions());
    const std::string expected[7] = {"", "(1) 0.33", "", "", "", "", "(1) 1.02, (2) 1.04"};
    for (unsigned k = 0; k < 7; ++k)
        EXPECT_EQ(expected[k], versions.getVersion(k)) << "text " << k;
}

TEST_F(EnclosureOverSgIo, VersionsFromElementDescriptors) {
    const std::vector<ElementType> types = enclosureTypes();
    Sim::ScsiReply configurationReply, elementReply;
    configurationReply.data = configurationPage(types, "v0.52");
    elementReply.data = elementDescriptorPage(types);
    Sim::SimDevice &sep = kernel.addDevice(NODE);
    sep.expect(SG_IO, Sim::answerSgIo(configurationReply));
    sep.expect(SG_IO, Sim::answerSgIo(elementReply));

    uint8_t configuration[ReadEnclosureConfigurationDiagnosticPage::PAGE_SIZE];
    uint8_t elements[ReadEnclosureSubcomponentVersions2::PAGE_SIZE];
    ReadEnclosureConfigurationDiagnosticPage page(configuration);
    ReadEnclosureSubcomponentVersions2 versions(elements);
    ASSERT_TRUE(page.execute(device));
    ASSERT_TRUE(versions.execute(device));
    kernel.expectAllConsumed();
    EXPECT_EQ(1032u, Sim::decodeSgIo(kernel.calls()[0]).dataInLength);
    EXPECT_EQ(1032u, Sim::decodeSgIo(kernel.calls()[1]).dataInLength);

    uint32_t generation = 0;
    std::memcpy(&generation, configuration + 4, 4);
    EXPECT_EQ(0x00010203u, generation);
    EXPECT_EQ("0.5", page.getProductRevision()); // "v0.5" of "v0.52": bytes 44-47

    EXPECT_TRUE(versions.decodeVersions(configuration));
    typedef ReadEnclosureSubcomponentVersions2 V;
    std::vector<std::string> expected(V::POSITION_COUNT);
    expected[V::POWER_SUPPLY] = "(1) 1.10, (2) 1.20";
    expected[V::FAN_MODULE_1] = "(1) 2.05";
    expected[V::PORT_A_ENCLOSURE_LINK_MODULE] = "(1) 3.1";
    expected[V::PORT_B_ENCLOSURE_LINK_MODULE] = "(1) 3.1"; // copied from port A
    expected[V::PORT_B_ALPHANUMERIC_DISPLAY] = "(1) 4.01";
    expected[V::MIDPLANE_LOGIC] = "(1) 1.00, (2) 2.00";
    for (unsigned k = 0; k < V::POSITION_COUNT; ++k)
        EXPECT_EQ(expected[k], versions.getVersion(k)) << "position " << k;
}

TEST(EnclosureVersions, ElementDescriptorWalk) {
    typedef ReadEnclosureSubcomponentVersions2 V;
    struct Row {
        const char *name;
        std::vector<ElementType> types;
        size_t configurationSize;
        std::vector<std::pair<unsigned, std::string>> expected;
    };
    auto with = [](std::vector<std::pair<unsigned, ElementType>> set) {
        std::vector<ElementType> t(22, ElementType{0, "", {}});
        for (auto &p : set)
            t[p.first] = p.second;
        return t;
    };
    // The most elements of the longest texts: the walk leaves the element
    // page after four of them and stops there.
    const std::vector<ElementType> huge =
        with({{3, {255, "", std::vector<std::string>(255, std::string(255, '1'))}},
              {4, {1, "", {"4.4"}}}});
    const Row rows[] = {
        {"port B copied to port A",
         with({{12, {1, "", {"2.2"}}}}),
         1032,
         {{V::PORT_A_ENCLOSURE_LINK_MODULE, "(1) 2.2"},
          {V::PORT_B_ENCLOSURE_LINK_MODULE, "(1) 2.2"}}},
        {"both ports kept",
         with({{6, {1, "", {"1.1"}}}, {12, {1, "", {"2.2"}}}}),
         1032,
         {{V::PORT_A_ENCLOSURE_LINK_MODULE, "(1) 1.1"},
          {V::PORT_B_ENCLOSURE_LINK_MODULE, "(1) 2.2"}}},
        {"both ports empty", with({{3, {1, "", {"7.7"}}}}), 1032, {{V::POWER_SUPPLY, "(1) 7.7"}}},
        {"count 0 skips a type whose descriptor has text",
         with({{3, {0, "9.9", {}}}, {4, {1, "", {"4.4"}}}}),
         1032,
         {{V::FAN_MODULE_1, "(1) 4.4"}}},
        {"headers beyond a short configuration page end the walk",
         with({{3, {1, "", {"7.7"}}}, {4, {1, "", {"4.4"}}}}),
         12 + 36 + 4 * 4, // headers 0 to 3 only
         {{V::POWER_SUPPLY, "(1) 7.7"}}},
        {"no enclosure descriptor length", with({{3, {1, "", {"7.7"}}}}), 11, {}},
        {"elements beyond the page",
         huge,
         1032,
         {{V::POWER_SUPPLY, "(1) 1111, (2) 1111, (3) 1111, (4) 1111"}}},
    };
    for (const Row &row : rows) {
        Bytes configuration = configurationPage(row.types, "0000");
        Bytes elements = elementDescriptorPage(row.types);
        elements.resize(V::PAGE_SIZE); // the huge fixture is cut at the page size
        V versions(elements.data());
        // The configuration page is handed over at its true size only.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[row.configurationSize]);
        std::memcpy(exact.get(), configuration.data(), row.configurationSize);
        EXPECT_TRUE(versions.decodeVersions(exact.get(), row.configurationSize)) << row.name;
        for (unsigned k = 0; k < V::POSITION_COUNT; ++k) {
            std::string expected;
            for (const auto &e : row.expected)
                if (e.first == k)
                    expected = e.second;
            EXPECT_EQ(expected, versions.getVersion(k)) << row.name << " position " << k;
        }
    }
}

// --- the writes wait for the device -----------------------------------------------------------

TEST_F(EnclosureWrites, ReadyWaitsDecideTheResult) {
    struct Row {
        const char *name;
        bool chassis;    // WriteChassisSerialNumber, else WriteSwitchConfiguration
        bool writeFails; // the write itself fails
        int readyAfter;  // TEST UNIT READY succeeds at this attempt (1-based); 0 never
        bool result;
        size_t testUnitReadies; // TEST UNIT READY sent
        std::vector<int> sleeps;
    };
    const Row rows[] = {
        {"switch ready at once", false, false, 1, true, 1, {}},
        {"switch ready at the third", false, false, 3, true, 3, {2000, 2000}},
        {"switch never ready", false, false, 0, false, 120, std::vector<int>(120, 2000)},
        {"switch write fails", false, true, 1, false, 0, {}},
        {"chassis ready at once", true, false, 1, true, 1, {500, 500}},
        {"chassis ready at the second", true, false, 2, true, 2, {500, 500, 500}},
        {"chassis never ready", true, false, 0, false, 59, std::vector<int>(61, 500)},
        {"chassis write fails", true, true, 1, false, 0, {}},
    };
    for (const Row &row : rows) {
        sleeps.clear();
        uint8_t data[SWITCH_CONFIGURATION_SIZE];
        for (size_t i = 0; i < sizeof(data); ++i)
            data[i] = uint8_t(i);
        std::unique_ptr<ScsiCommand> command;
        if (row.chassis)
            command.reset(new WriteChassisSerialNumber(data));
        else
            command.reset(new WriteSwitchConfiguration(data));

        ScriptedScsiDevice device;
        int readies = 0;
        device.responder = [&](const Sent &sent) {
            if (!isTestUnitReady(sent))
                return row.writeFails ? enclosureCheckCondition(5) : Reply();
            ++readies;
            return readies == row.readyAfter ? Reply() : enclosureCheckCondition(2);
        };
        EXPECT_EQ(row.result, command->execute(device)) << row.name;
        ASSERT_EQ(1 + row.testUnitReadies, device.sent.size()) << row.name;
        EXPECT_FALSE(isTestUnitReady(device.sent[0])) << row.name;
        for (size_t i = 1; i < device.sent.size(); ++i)
            EXPECT_TRUE(isTestUnitReady(device.sent[i])) << row.name << " send " << i;
        EXPECT_EQ(row.sleeps, sleeps.all()) << row.name;
        // A device that never became ready reads as a failure without a
        // device status (the write itself was good).
        if (!row.writeFails && !row.result) {
            EXPECT_TRUE(command->isDelivered()) << row.name;
            EXPECT_EQ(0, command->getScsiStatus()) << row.name;
        }
        // The data sent is the command's own copy.
        const size_t size =
            row.chassis ? size_t(CHASSIS_SERIAL_NUMBER_SIZE) : size_t(SWITCH_CONFIGURATION_SIZE);
        EXPECT_EQ(size, device.sent[0].dataOut.size()) << row.name;
        if (row.chassis) {
            EXPECT_EQ(Bytes(data, data + size), device.sent[0].dataOut) << row.name;
        }
    }
}

TEST_F(EnclosureWrites, SwitchConfigurationSwapsItsCopyAtEverySend) {
    uint8_t data[SWITCH_CONFIGURATION_SIZE];
    for (size_t i = 0; i < sizeof(data); ++i)
        data[i] = uint8_t(i);
    WriteSwitchConfiguration write(data);
    std::memset(data, 0xEE, sizeof(data)); // the command keeps its own copy

    ScriptedScsiDevice device;
    ASSERT_TRUE(write.execute(device));
    ASSERT_TRUE(write.execute(device));
    ASSERT_EQ(4u, device.sent.size()); // write, ready, write, ready
    Bytes first = device.sent[0].dataOut, second = device.sent[2].dataOut;
    ASSERT_EQ(352u, first.size());
    EXPECT_EQ((Bytes{0, 1, 3, 2, 4}), Bytes(first.begin(), first.begin() + 5));
    EXPECT_EQ((Bytes{15, 17, 16, 18}), Bytes(first.begin() + 15, first.begin() + 19));
    EXPECT_EQ((Bytes{0, 1, 2, 3, 4}), Bytes(second.begin(), second.begin() + 5));
    EXPECT_EQ((Bytes{15, 16, 17, 18}), Bytes(second.begin() + 15, second.begin() + 19));
    EXPECT_EQ(Bytes(first.begin() + 19, first.end()), Bytes(second.begin() + 19, second.end()));
}

TEST_F(EnclosureOverSgIo, ChassisSerialNumberWaitsThroughUnitAttention) {
    Sim::SimDevice &sep = kernel.addDevice(NODE);
    Sim::ScsiReply good, attention;
    attention.status = 2;
    attention.sense = Sim::fixedSense(6, 0x29, 0);
    sep.expect(SG_IO, Sim::answerSgIo(good), "write");
    sep.expect(SG_IO, Sim::answerSgIo(attention), "ready 1");
    sep.expect(SG_IO, Sim::answerSgIo(attention), "ready 2");
    sep.expect(SG_IO, Sim::answerSgIo(good), "ready 3");

    uint8_t serial[CHASSIS_SERIAL_NUMBER_SIZE];
    std::memcpy(serial, "CZJ12345678                     ", sizeof(serial));
    WriteChassisSerialNumber write(serial);
    EXPECT_TRUE(write.execute(device));
    kernel.expectAllConsumed();
    Sim::ScsiSent sent = Sim::decodeSgIo(kernel.calls()[0]);
    EXPECT_EQ((Bytes{0x0A, 0xE0, 0x00, 0x93, 0x20, 0x00}), sent.cdb);
    EXPECT_EQ(SG_DXFER_TO_DEV, sent.dxferDirection);
    EXPECT_EQ(Bytes(serial, serial + 32), sent.dataOut);
    EXPECT_EQ(Bytes(6, 0), Sim::decodeSgIo(kernel.calls()[3]).cdb);
    EXPECT_EQ((std::vector<int>{500, 500, 500, 500}), sleeps.all());
}

// --- automatic revision number
// --------------------------------------------------------------------

TEST(EnclosureAutoRevision, ImageReadFourBytesARound) {
    struct Row {
        const char *name;
        int sAt;       // index of the first 's' in the device's image; -1 none
        int failRound; // the round whose reply fails; -1 none
        bool result;
        uint8_t revision;
        size_t sends;
    };
    const Row rows[] = {
        {"s at 10", 10, -1, true, 13, 128},    {"s at 0", 0, -1, true, 3, 128},
        {"s at 252", 252, -1, true, 255, 128}, {"s only at 253", 253, -1, false, 0xEE, 128},
        {"no s", -1, -1, false, 0xEE, 128},    {"reply of round 5 fails", 10, 5, false, 0xEE, 12},
    };
    for (const Row &row : rows) {
        Bytes image(256);
        for (size_t i = 0; i < image.size(); ++i)
            image[i] = uint8_t(i == 's' ? 0x20 : i); // byte value 0x73 is an 's'
        if (row.sAt >= 0)
            image[row.sAt] = 's';

        ScriptedScsiDevice device;
        uint8_t pendingOffset = 0;
        device.responder = [&](const Sent &sent) {
            Reply r;
            if (sent.cdb[0] == 0x0A) { // the request names the offset
                pendingOffset = sent.dataOut.size() > 3 ? sent.dataOut[3] : 0;
                return r;
            }
            if (row.failRound >= 0 && pendingOffset == 4 * row.failRound)
                return enclosureCheckCondition(4);
            r.data = {0x90,
                      0x02,
                      0xAC,
                      image[pendingOffset],
                      image[pendingOffset + 1],
                      image[pendingOffset + 2],
                      image[pendingOffset + 3],
                      0};
            return r;
        };
        uint8_t revision = 0xEE;
        ReadAutoRevNumber read(&revision);
        EXPECT_EQ(row.result, read.execute(device)) << row.name;
        EXPECT_EQ(row.revision, revision) << row.name;
        ASSERT_EQ(row.sends, device.sent.size()) << row.name;

        // Round r: the request with header 90 02 AC offset in 512 bytes, then
        // the 8-byte reply read.
        for (size_t i = 0; i + 1 < device.sent.size(); i += 2) {
            const uint8_t offset = uint8_t(2 * i);
            const Sent &request = device.sent[i], &reply = device.sent[i + 1];
            EXPECT_EQ((Bytes{0x0A, 0xE0, 0x00, 0x90, 0x08, 0x00}), request.cdb) << row.name;
            ASSERT_EQ(512u, request.dataOut.size()) << row.name;
            EXPECT_EQ((Bytes{0x90, 0x02, 0xAC, offset}),
                      Bytes(request.dataOut.begin(), request.dataOut.begin() + 4))
                << row.name << " round " << i / 2;
            EXPECT_EQ(Bytes(508, 0), Bytes(request.dataOut.begin() + 4, request.dataOut.end()))
                << row.name;
            EXPECT_EQ((Bytes{0x08, 0x00, 0x00, 0x90, 0x08, 0x00}), reply.cdb) << row.name;
            EXPECT_EQ(0u, reply.direction) << row.name;
            EXPECT_EQ(8u, reply.dataLength) << row.name;
        }
    }
}
