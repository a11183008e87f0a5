/*
 * Checks how the reply to a bus-parameters command for one drive box is turned into diagnostic
 * nodes. Each test writes bytes at fixed offsets of a zeroed reply, lets decodeAll run the decoder
 * on a new controller and cage, and compares the resulting nodes as lines of text. The identify
 * command that goes out first matters as well, because its SAS bit changes the meaning of the
 * upper connection flags. Several tests place counts, offsets or maps at the edge of the reply to
 * pin down what is still decoded there.
 */
#include "readdevicediagnosticinfo.h"

#include "schemadrivecage.h"

#include "DIAGNOSTICMOD/statusdecodertestsupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

using namespace StatusDecoderTest;

const uint8_t BUS_IDENTIFY_OPCODE = 0x11;
const uint8_t BUS_SENSE_OPCODE = 0x65;
// The middle part shared by the expected flag lines. It starts with a blank and ends with an
// underscore, so that a bit number goes before it and a flag name directly after.
const std::string CONNECTION = " ATTR_NAME_CONNECTION_FLAG=ATTR_VALUE_CONNECTION_FLAG_";

// IDENTIFY_FAILS is a case of its own, to show that a failed identify is handled like a controller
// without SAS.
enum SasAnswer { WITH_SAS, WITHOUT_SAS, IDENTIFY_FAILS };

class BusParametersDecoderTest : public StatusDecoderBench {
protected:
    // A cage at port 1, box 3 below the controller, and the node the decoder
    // filled through it; the identify reply says SAS or not, or fails.
    Core::AttributeCompositePtr decodeAll(const Bytes &reply, SasAnswer sas = WITH_SAS) {
        // A new controller each time: it learns its reply lengths anew.
        makeController(32, maxPhysical);
        // The constructor takes port 1 first and box 3 second; the decoder call further down takes
        // box 3 first and port 1 second.
        cage = Common::shared_ptr<Schema::DriveCage>(
            new Schema::DriveCage(1, 3, "1I", SchemaTest::physicalMap({})));
        controllerDevice->AddDevice(cage);
        Bytes identify(1024, 0);
        // 0x20 is bit 5 alone and 0xDF is each bit but that one, so SAS support must hang on bit 5
        // of byte 145 and on no other bit there.
        identify[145] = sas == WITH_SAS ? 0x20 : 0xDF;
        ctrl->setBmicReply(BUS_IDENTIFY_OPCODE, identify);
        // Queued answers are used before the standing reply, so the decoder's identify fails
        // although a good reply is loaded.
        if (sas == IDENTIFY_FAILS)
            ctrl->queueBmicAnswer(BUS_IDENTIFY_OPCODE,
                                  Sim::SimBmicAnswer::checkCondition(5, 0x20, 0));
        // The reply is tied to parameter 3 x 256 + 1 = 0x0301, so a command for another box or
        // port does not get these bytes.
        ctrl->setBmicReply(BUS_SENSE_OPCODE, 0x0301, 0, reply);
        Core::AttributeCompositePtr node = diagnosticNode();
        operation.decodeSenseBusParameters(*cage, node, 3, 1);
        return node;
    }
    // Gives the last structure of the node, for tests that look at its members. When the decoder
    // left nothing it returns an empty composite, since back() on an empty vector is undefined.
    Core::AttributeCompositePtr decode(const Bytes &reply, SasAnswer sas = WITH_SAS) {
        Core::AttributeCompositePtr node = decodeAll(reply, sas);
        std::vector<Core::AttributeCompositePtr> children = childrenOf(node);
        if (children.empty())
            return Core::AttributeCompositePtr(new Core::AttributeComposite());
        return children.back();
    }

    Common::shared_ptr<Schema::DriveCage> cage;
    // The drive limit decodeAll passes to makeController. A test that wants the extended maps must
    // raise it above 128 before decoding.
    uint16_t maxPhysical = 128;
};

// A reply of zeroes whose length field at 412 matches its real size. Tests then write just the
// bytes they are about.
Bytes busReply(size_t size = 1536) {
    Bytes reply(size, 0);
    putLe(reply, 412, size, 4);
    return reply;
}

// Builds one expected line. connection(9, "PSOC_ERROR", "CRITICAL") starts with "bit u8:9" and
// ends with "!ATTR_VALUE_STATUS_CRITICAL"; without a status that last part is missing altogether.
std::string connection(int bit, const std::string &value, const char *status = nullptr) {
    return "bit u8:" + std::to_string(bit) + CONNECTION + value +
           (status != nullptr ? std::string(" !ATTR_VALUE_STATUS_") + status : "");
}

// With SAS each of the bits 8 to 15 has a meaning. Without it just 12 and 15 do, and both then
// mean something else.
std::vector<std::string> sasHighBits() {
    return {connection(8, "PSOC_OUT_OF_REVISION", "CRITICAL"),
            connection(9, "PSOC_ERROR", "CRITICAL"),
            connection(10, "PHY_ERRORS_DETECTED", "WARNING"),
            connection(11, "SGPIO_ERROR", "CRITICAL"),
            connection(12, "SINGLE_PORTED_DEVICE_WHERE_ONLY_IO_MODULE_2_PRESENT", "CRITICAL"),
            connection(13, "REDUNDANT_IO_MODULES_NOT_CABLED_FOR_GOOD_FAULT_TOLERANCE", "WARNING"),
            connection(14, "IO_MODULES_HAVE_MULTIPLE_PATHS_TO_CONTROLLER", "WARNING"),
            connection(15, "BOX_FAILURE_DUE_TO_PRIMARY_IO_MODULE", "CRITICAL")};
}

} // namespace

// Identify first, then 0x65 with box x 256 + port through the box's
// transport; an all-zero reply still explains bit 2 of the more flags and
// all 128 bays.
TEST_F(BusParametersDecoderTest, SendsIdentifyThenTheBoxesParameters) {
    Core::AttributeCompositePtr node = decodeAll(busReply());
    // One structure for two commands: the identify is sent for its SAS bit and leaves no node.
    EXPECT_EQ((std::vector<std::string>{"SENSE_BUS_PARAMETERS dump"}), structuresUnder(node));
    const std::vector<Sim::SimBmicCommand> &sent = ctrl->bmicCommands();
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(BUS_IDENTIFY_OPCODE, sent[0].opcode);
    EXPECT_EQ(BUS_SENSE_OPCODE, sent[1].opcode);
    EXPECT_EQ(0x0301u, sent[1].parameter);
    EXPECT_EQ(1536u, sent[1].transferLength);
    EXPECT_FALSE(sent[1].write);

    Core::AttributeCompositePtr structure = childrenOf(node)[0];
    // A clear bit in this word adds no line, in contrast to bit 2 of the more flags, which names a
    // numbering scheme in either state.
    EXPECT_TRUE(linesOf(structure, "wConnectionFlags").empty());
    EXPECT_EQ((std::vector<std::string>{connection(2, "USING_ID_NUMBERING")}),
              linesOf(structure, "bMoreConnectionFlags"));
    const std::vector<std::string> bays = linesOf(structure, "pbZonedInEnclosureBayMap");
    // The bay map is the other exception: clear bits are listed too, as FALSE, so the count is 128
    // even for a map of zeroes.
    ASSERT_EQ(128u, bays.size());
    EXPECT_EQ(
        "bit u16:127 ATTR_NAME_ZONED_IN_ENCLOSURE_BAY=ATTR_VALUE_ZONED_IN_ENCLOSURE_BAY_FALSE",
        bays.back());
    EXPECT_EQ("SENSE_BUS_PARAMETERS", entryText(structure, Keys::ATTR_NAME_NAME));
}

// The meanings of bits 8-15 depend on SAS support; a failed identify counts
// as a controller without SAS and leaves no record of its own.
TEST_F(BusParametersDecoderTest, ConnectionFlagsByTheControllersSasSupport) {
    struct Row {
        const char *what;
        uint16_t flags;
        SasAnswer sas;
        std::vector<std::string> expected;
    };
    // The two connector bits are expected as critical when they are set together, while the
    // external one alone has no status. For 0xFF00 without SAS the bits 8 to 11, 13 and 14 are set
    // but must add no line.
    const Row rows[] = {
        {"both connectors",
         0x0003,
         WITH_SAS,
         {connection(0, "EXTERNAL_CONNECTOR_IS_USED", "CRITICAL"),
          connection(1, "INTERNAL_CONNECTOR_IS_USED", "CRITICAL")}},
        {"external only", 0x0001, WITHOUT_SAS, {connection(0, "EXTERNAL_CONNECTOR_IS_USED")}},
        {"low bits",
         0x00FC,
         WITHOUT_SAS,
         {connection(2, "DOWNGRADED_FROM_WIDE_TO_NARROW", "WARNING"),
          connection(3, "CARROW_STORAGE_DETECTED"),
          connection(4, "UNSUPPORTED_BACKPLANE_ATTACHED_TO_BUS", "WARNING"),
          connection(5, "ENCLOSURE_INTERRUPT_TEST_FAILED", "WARNING"),
          connection(6, "PROTOCOL_CHIP_NOT_PRESENT", "WARNING"),
          connection(7, "BACKPLANE_SELECTION_ERROR", "WARNING")}},
        {"high bits with SAS", 0xFF00, WITH_SAS, sasHighBits()},
        {"high bits without SAS",
         0xFF00,
         WITHOUT_SAS,
         {connection(12, "TERMINATION_POWER_ERROR", "CRITICAL"),
          connection(15, "CONNECTION_ERROR", "CRITICAL")}},
        {"high bits after a failed identify",
         0xFF01,
         IDENTIFY_FAILS,
         {connection(0, "EXTERNAL_CONNECTOR_IS_USED"),
          connection(12, "TERMINATION_POWER_ERROR", "CRITICAL"),
          connection(15, "CONNECTION_ERROR", "CRITICAL")}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Bytes reply = busReply();
        // Stored low byte first, so 0xFF00 leaves byte 128 at zero and fills byte 129.
        putLe(reply, 128, row.flags, 2);
        Core::AttributeCompositePtr node = decodeAll(reply, row.sas);
        EXPECT_EQ((std::vector<std::string>{"SENSE_BUS_PARAMETERS dump"}), structuresUnder(node));
        EXPECT_EQ(row.expected, linesOf(childrenOf(node).back(), "wConnectionFlags"));
    }
}

TEST_F(BusParametersDecoderTest, AFailedCommandLeavesOnlyItsRecord) {
    // Queued before decodeAll, which builds a new schema controller but keeps the simulated
    // device, so the answer is still waiting when the sense command arrives.
    ctrl->queueBmicAnswer(BUS_SENSE_OPCODE, Sim::SimBmicAnswer::failure(EIO));
    EXPECT_EQ((std::vector<std::string>{"SENSE_BUS_PARAMETERS error i32LowLevelStatus"}),
              structuresUnder(decodeAll(busReply())));
    // A check condition brings the command status and the sense data, hence five fields. The EIO
    // above never got that far and has the low-level status alone.
    ctrl->queueBmicAnswer(BUS_SENSE_OPCODE, Sim::SimBmicAnswer::checkCondition(4, 0x44, 0));
    EXPECT_EQ((std::vector<std::string>{"SENSE_BUS_PARAMETERS error wCommandStatus bScsiStatus "
                                        "bSenseKey bASC bASCQ"}),
              structuresUnder(decodeAll(busReply())));
}

TEST_F(BusParametersDecoderTest, MoreConnectionFlagsAndFailureMaps) {
    Bytes reply = busReply();
    // Sets the eight more flags at once. Bit 2 now reads as bay numbering, where a clear bit gave
    // id numbering, and bits 3 to 6 are the ones that carry a status.
    reply[265] = 0xFF;
    // Makes the IO module map non-zero, which gives it a critical status. The redundant path map
    // stays zero and adds no line.
    reply[422] = 0x02;
    Core::AttributeCompositePtr structure = decode(reply);
    EXPECT_EQ((std::vector<std::string>{connection(0, "RUNNING_IN_LVD_MODE"),
                                        connection(1, "DAUGHTERCARD_ATTACHED"),
                                        connection(2, "USING_BAY_NUMBERING"),
                                        connection(3, "UNSUPPORTED_FLASH_ROM", "CRITICAL"),
                                        connection(4, "U160_DISABLED", "CRITICAL"),
                                        connection(5, "BLINK_NOT_SUPPORTED", "INFORMATIONAL"),
                                        connection(6, "INCORRECT_CABLING", "CRITICAL"),
                                        connection(7, "BOX_SUPPORTS_IO_MODULE_REDUNDANCY")}),
              linesOf(structure, "bMoreConnectionFlags"));
    EXPECT_EQ((std::vector<std::string>{"= !ATTR_VALUE_STATUS_CRITICAL"}),
              linesOf(structure, "bIOModuleFailureMap"));
    EXPECT_TRUE(linesOf(structure, "bRedundantPathFailureMap").empty());
}

// The SEP and expander counts are not bounded by their 16-entry arrays: a
// seventeenth SEP reads its number from the first expander entry and its
// type from the low byte of the first SEP number; the largest counts read
// on inside the reply.
TEST_F(BusParametersDecoderTest, SepAndExpanderCountsReadPastTheirArrays) {
    Bytes reply = busReply();
    // Byte 324 is the SEP count, and the one-byte types start at 325. The seventeenth type is
    // therefore at 325 + 16 = 341, where the SEP numbers begin.
    reply[324] = 17;
    reply[325] = 3;
    reply[326] = 9;
    putLe(reply, 341, 0x0102, 2);
    // The seventeenth SEP number is at 341 + 2 x 16 = 373, which is also the first expander
    // number. 0x0777 is 1911, so that value is expected in both lists.
    putLe(reply, 373, 0x0777, 2);
    reply[267] = 1;
    Core::AttributeCompositePtr structure = decode(reply);
    const std::vector<std::string> numbers = linesOf(structure, "wSEPDeviceNumbers");
    ASSERT_EQ(17u, numbers.size());
    EXPECT_EQ("index u16:0 assoc{ATTR_NAME_DEVICE_NUMBER=u16:258}", numbers[0]);
    EXPECT_EQ("index u16:15 assoc{ATTR_NAME_DEVICE_NUMBER=u16:0}", numbers[15]);
    EXPECT_EQ("index u16:16 assoc{ATTR_NAME_DEVICE_NUMBER=u16:1911}", numbers[16]);
    const std::vector<std::string> types = linesOf(structure, "bSEPDeviceTypes");
    ASSERT_EQ(17u, types.size());
    EXPECT_EQ("index u16:0 ATTR_NAME_SEP_TYPE=ATTR_VALUE_SEP_TYPE_SSP", types[0]);
    EXPECT_EQ("index u16:1 ATTR_NAME_SEP_TYPE=ATTR_VALUE_SEP_TYPE_SIMPLE", types[1]);
    // Byte 341 is 0x02, the low half of 0x0102, and is read here as a type; the same two bytes are
    // SEP number 0 above, 258.
    EXPECT_EQ("index u16:16 ATTR_NAME_SEP_TYPE=ATTR_VALUE_SEP_TYPE_SGPIO_OVER_SMP", types[16]);
    EXPECT_EQ((std::vector<std::string>{"index u16:0 assoc{ATTR_NAME_DEVICE_NUMBER=u16:1911}"}),
              linesOf(structure, "wExpanderDeviceNumbers"));

    // 255 is the most a one-byte count can say. The last SEP number is then at 341 + 508 = 849 and
    // the last expander number at 373 + 508 = 881, both well inside the 1536 bytes.
    reply[324] = 255;
    reply[267] = 255;
    putLe(reply, 341 + 2 * 254, 0x0ABC, 2);
    putLe(reply, 373 + 2 * 254, 0x0DEF, 2);
    structure = decode(reply);
    const std::vector<std::string> allSeps = linesOf(structure, "wSEPDeviceNumbers");
    ASSERT_EQ(255u, allSeps.size());
    EXPECT_EQ("index u16:254 assoc{ATTR_NAME_DEVICE_NUMBER=u16:2748}", allSeps[254]);
    EXPECT_EQ(255u, linesOf(structure, "bSEPDeviceTypes").size());
    const std::vector<std::string> allExpanders = linesOf(structure, "wExpanderDeviceNumbers");
    ASSERT_EQ(255u, allExpanders.size());
    EXPECT_EQ("index u16:254 assoc{ATTR_NAME_DEVICE_NUMBER=u16:3567}", allExpanders[254]);
}

TEST_F(BusParametersDecoderTest, ZonedBaysZeroTo127Only) {
    Bytes reply = busReply();
    // Bay 0 is the lowest bit of byte 450. Byte 465 is fifteen further on, so its top bit is bay
    // 15 x 8 + 7 = 127. The full byte 466 would be bays 128 to 135, and none of them may show.
    reply[450] = 0x01;
    reply[465] = 0x80;
    reply[466] = 0xFF;
    const std::vector<std::string> bays = linesOf(decode(reply), "pbZonedInEnclosureBayMap");
    ASSERT_EQ(128u, bays.size());
    const std::string meta = " ATTR_NAME_ZONED_IN_ENCLOSURE_BAY=ATTR_VALUE_ZONED_IN_ENCLOSURE_BAY_";
    EXPECT_EQ("bit u16:0" + meta + "TRUE", bays[0]);
    EXPECT_EQ("bit u16:1" + meta + "FALSE", bays[1]);
    EXPECT_EQ("bit u16:127" + meta + "TRUE", bays[127]);
}

// The module area: only from a non-zero offset below the structure length,
// and only when the reply holds all of it.
TEST_F(BusParametersDecoderTest, FanAndPowerSupplyModules) {
    // area is the module offset stored at 416 and total the structure length stored at 412. bytes
    // go into the reply from area on, and an empty added means that no module member may appear.
    struct Row {
        const char *what;
        uint16_t area;
        uint32_t total;
        std::vector<uint8_t> bytes; // F, P, 14 bytes, statuses
        std::vector<std::string> added;
    };
    // Statuses follow a block of 16 bytes: fans at 1000 + 16 = 1016, supplies after two fans at
    // 1018. With no fans the fan member is still there with size 0, and the supplies move up to
    // 1016. In the last row 1520 + 16 + 200 = 1736 goes beyond the 1600 bytes, so nothing is
    // added, not even the counts.
    const Row rows[] = {
        {"two fans, one supply",
         1000,
         1536,
         {2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x06, 0x01, 0x03},
         {"pbModuleCount u8:16 u16:1000 0x02 0x01 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 "
          "0x00 0x00 0x00 0x00 0x00",
          "index u8:0 ATTR_NAME_FAN_MODULE_COUNT=u8:2",
          "index u8:1 ATTR_NAME_POWER_SUPPLY_MODULE_COUNT=u8:1",
          "pbFanModuleStatus u8:2 u32:1016 0x06 0x01",
          "index u16:0 ATTR_NAME_FAN_MODULE_STATUS=ATTR_VALUE_FAN_MODULE_STATUS_FAILED",
          "index u16:1 ATTR_NAME_FAN_MODULE_STATUS=ATTR_VALUE_FAN_MODULE_STATUS_DEGRADED",
          "pbPowerSupplyModuleStatus u8:1 u32:1018 0x03",
          "index u16:0 ATTR_NAME_POWER_SUPPLY_MODULE_STATUS="
          "ATTR_VALUE_POWER_SUPPLY_MODULE_STATUS_MISSING"}},
        {"no fans",
         1000,
         1536,
         {0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x02},
         {"pbModuleCount u8:16 u16:1000 0x00 0x02 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 "
          "0x00 0x00 0x00 0x00 0x00",
          "index u8:0 ATTR_NAME_FAN_MODULE_COUNT=u8:0",
          "index u8:1 ATTR_NAME_POWER_SUPPLY_MODULE_COUNT=u8:2", "pbFanModuleStatus u8:0 u32:1016 ",
          "pbPowerSupplyModuleStatus u8:2 u32:1016 0x00 0x02",
          "index u16:0 "
          "ATTR_NAME_POWER_SUPPLY_MODULE_STATUS=ATTR_VALUE_POWER_SUPPLY_MODULE_STATUS_OK",
          "index u16:1 ATTR_NAME_POWER_SUPPLY_MODULE_STATUS="
          "ATTR_VALUE_POWER_SUPPLY_MODULE_STATUS_FAILED"}},
        {"offset 0", 0, 1536, {1, 1}, {}},
        {"offset at the structure length", 1536, 1536, {1, 1}, {}},
        {"area past the reply", 1520, 1600, {200, 0}, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Bytes reply = busReply(row.total > 1536 ? row.total : 1536);
        putLe(reply, 412, row.total, 4);
        putLe(reply, 416, row.area, 2);
        // The second condition keeps the writes inside the reply. With the area at 1536 in a reply
        // of 1536 bytes nothing is written at all.
        for (size_t i = 0; i < row.bytes.size() && row.area + i < reply.size(); ++i)
            reply[row.area + i] = row.bytes[i];
        Core::AttributeCompositePtr structure = decode(reply);
        std::vector<std::string> added;
        for (const Core::AttributeCompositePtr &member : childrenOf(structure)) {
            const std::string name = entryText(member, Keys::ATTR_NAME_NAME);
            if (name != "pbModuleCount" && name != "pbFanModuleStatus" &&
                name != "pbPowerSupplyModuleStatus")
                continue;
            // Puts name, size, offset and value on one line. The types are part of the text, so
            // the module block's offset is expected as u16 and the status offsets as u32.
            added.push_back(name + " " + typed(*entryOf(member, Keys::ATTR_NAME_SIZE)) + " " +
                            typed(*entryOf(member, Keys::ATTR_NAME_OFFSET)) + " " +
                            entryText(member, Keys::ATTR_NAME_VALUE));
            for (const Core::AttributeCompositePtr &child : childrenOf(member))
                added.push_back(describeEntry(child));
        }
        // When the module area is decoded its members are the end of the structure, with the power
        // supplies last.
        if (!row.added.empty()) {
            EXPECT_EQ("pbPowerSupplyModuleStatus", memberNames(structure).back());
        }
        EXPECT_EQ(row.added, added);
    }
}

// Controllers of more than 128 drives: the extended installed and bus maps,
// (M + 7) / 8 bytes at their offsets, with a node per set bit; none where
// the reply does not hold the map.
TEST_F(BusParametersDecoderTest, ExtendedMapsOnControllersOfMoreThan128Drives) {
    const std::string device = "bit u16:";
    struct Row {
        const char *what;
        uint16_t maxPhysical;
        // Byte offsets of the two maps within the reply, as stored at 405 and 407.
        uint16_t installed, bus;
        std::vector<std::string> added;
    };
    // For 256 drives a map takes (256 + 7) / 8 = 32 bytes, while its size entry gives 256, the
    // number of bits. From 1520 it would end at 1552, beyond the 1536 bytes, so the bus map is
    // dropped and the installed map stays. With 128 drives neither is decoded, although the
    // offsets and bits are set.
    const Row rows[] = {
        {"256 drives",
         256,
         1100,
         1200,
         {"bExtendedInstalledDriveMap u64:256 u16:1100",
          "bit u16:0 assoc{ATTR_NAME_DEVICE_NUMBER=u16:0}",
          "bit u16:255 assoc{ATTR_NAME_DEVICE_NUMBER=u16:255}", "bExtendedBusMap u64:256 u16:1200",
          "bit u16:9 assoc{ATTR_NAME_DEVICE_NUMBER=u16:9}"}},
        {"bus map past the reply",
         256,
         1100,
         1520,
         {"bExtendedInstalledDriveMap u64:256 u16:1100",
          "bit u16:0 assoc{ATTR_NAME_DEVICE_NUMBER=u16:0}",
          "bit u16:255 assoc{ATTR_NAME_DEVICE_NUMBER=u16:255}"}},
        {"128 drives", 128, 1100, 1200, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Must come before decode, which builds the controller with this limit.
        maxPhysical = row.maxPhysical;
        Bytes reply = busReply();
        putLe(reply, 405, row.installed, 2);
        putLe(reply, 407, row.bus, 2);
        // Bit 0 of the map's first byte is device 0. Byte 1131 is the last of the 32, so its top
        // bit is 31 x 8 + 7 = 255. Byte 1201 is the second of the bus map, and its bit 1 is device
        // 8 + 1 = 9.
        reply[1100] = 0x01;
        reply[1131] = 0x80;
        reply[1201] = 0x02;
        Core::AttributeCompositePtr structure = decode(reply);
        std::vector<std::string> added;
        for (const Core::AttributeCompositePtr &member : childrenOf(structure)) {
            const std::string name = entryText(member, Keys::ATTR_NAME_NAME);
            // 9 is the length of "bExtended", so this keeps the two extended maps and passes over
            // the other members.
            if (name.compare(0, 9, "bExtended") != 0)
                continue;
            added.push_back(name + " " + typed(*entryOf(member, Keys::ATTR_NAME_SIZE)) + " " +
                            typed(*entryOf(member, Keys::ATTR_NAME_OFFSET)));
            // The set bits follow their map's own line, so the comparison also fixes which map a
            // device belongs to.
            for (const Core::AttributeCompositePtr &child : childrenOf(member))
                added.push_back(describeEntry(child));
        }
        EXPECT_EQ(row.added, added);
    }
}
