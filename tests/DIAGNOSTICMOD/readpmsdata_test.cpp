#include "readpmsdata.h"
#include "writesetpmsstate.h"

#include "DIAGNOSTICMOD/diagnostictreetestsupport.h"
#include "DIAGNOSTICMOD/diagnosticwritetestsupport.h"
#include "STORAGEMOD/operations/argumentdescriptiontestsupport.h"

#include "attributecomposite.h"
#include "interfacediagnosticmod.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "schemalogicaldrive.h"
#include "schemamodroot.h"
#include "schemaphysicaldrive.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

using namespace DiagnosticWriteTest;
using DiagnosticTreeTest::childrenOf;
using DiagnosticTreeTest::entryText;

namespace {

namespace Pms = Interface::DiagnosticMod::ArrayController;
namespace Result = Interface::KORALMod::OperationReturn;

const uint8_t SAMPLE = 0xA8;
const uint8_t START = 0xA7;
const uint8_t STOP = 0xA9;

void putWord(Bytes &bytes, size_t offset, uint32_t value) {
    for (size_t i = 0; i < 4 && offset + i < bytes.size(); ++i)
        bytes[offset + i] = uint8_t(value >> (8 * i));
}

// Where a sample lays out its records.
struct SampleLayout {
    uint32_t version;
    uint32_t volumeOffset;   // also stored at header offset 80
    uint32_t volumeStride;   // the distance the version gives
    uint32_t physicalOffset; // also stored at header offset 84
    uint32_t reportedLength; // header offset 72
    size_t size;
};

// Header word at offset o: 7000 + o; the u32 at offset o of the volume
// record of drive n: 100000 x (n + 1) + o; of the physical record of device
// n: 200000 x (n + 1) + o (for the 32 volume and 128 physical records that
// fit).
Bytes sampleOf(const SampleLayout &layout) {
    Bytes bytes(layout.size, 0);
    for (uint32_t n = 0; n < 32; ++n)
        for (uint32_t o = 0; o < layout.volumeStride; o += 4)
            putWord(bytes, layout.volumeOffset + n * layout.volumeStride + o, 100000 * (n + 1) + o);
    if (layout.physicalOffset != 0)
        for (uint32_t n = 0; n < 128; ++n)
            for (uint32_t o = 0; o < 52; o += 4)
                putWord(bytes, layout.physicalOffset + n * 52 + o, 200000 * (n + 1) + o);
    for (uint32_t o = 0; o < 104; o += 4)
        if (o < layout.volumeOffset)
            putWord(bytes, o, 7000 + o);
    putWord(bytes, 4, layout.version);
    putWord(bytes, 72, layout.reportedLength);
    putWord(bytes, 80, layout.volumeOffset);
    putWord(bytes, 84, layout.physicalOffset);
    return bytes;
}

// A layout with the record offsets in the header (structure version 105 on):
// the volume area after the 104-byte header, the physical area after the
// 32 volume records, the whole length reported.
SampleLayout offsetLayout(uint32_t version, uint32_t volumeStride) {
    const uint32_t physical = 104 + 32 * volumeStride;
    const uint32_t size = physical + 128 * 52;
    return {version, 104, volumeStride, physical, size, size};
}

const Arguments AVERAGES_NO_RESET = {
    {"ATTR_NAME_RESET_PMS_COUNTERS", "ATTR_VALUE_RESET_PMS_COUNTERS_FALSE"},
    {"ATTR_NAME_PMS_DATA_TYPE", "ATTR_VALUE_PMS_DATA_TYPE_AVERAGES"}};

// The counters of a node: its map less the type and the association.
size_t counterCount(const Core::AttributeCompositePtr &node) {
    const Core::AttributeMap *map = node->second.get<Core::AttributeMap>();
    return map == nullptr ? 0 : map->size() - 2;
}

class ReadPMSDataTest : public DiagnosticWriteBench {
protected:
    void SetUp() override {
        DiagnosticWriteBench::SetUp();
        layOutTree();
    }
    // Logical drives 5 and 0 and physical drives 3 and 1 below a controller
    // configured with two logical drives.
    void layOutTree() {
        setOnController({{"ATTR_NAME_LOGICAL_DRIVE_COUNT", "2"}});
        for (uint16_t n : {5, 0})
            SchemaTest::attach(*controllerDevice, new Schema::LogicalDrive(n, ""));
        for (uint16_t n : {3, 1})
            SchemaTest::attach(*controllerDevice,
                               new Schema::PhysicalDrive(BmicTest::driveAddress(), n, 0));
    }
    Core::AttributeCompositePtr sampleTree(const Core::OperationReturn &result) {
        const Core::AttributeValue value = result.getAttribute(Pms::ATTR_NAME_PMS_DATA);
        const Core::AttributeCompositePtr *root = value.get<Core::AttributeCompositePtr>();
        return root == nullptr ? Core::AttributeCompositePtr() : *root;
    }
};

} // namespace

// Each structure version gives the header's twenty counters, then the
// volume nodes of drives 0 and 5 and the physical nodes of devices 1 and 3
// with the counters their valid bytes cover; the values come from each
// drive's own record.
TEST_F(ReadPMSDataTest, EachVersionGivesItsCounters) {
    const struct {
        const char *name;
        SampleLayout layout;
        size_t volumeCounters;
        size_t physicalCounters; // 0: no physical node
    } rows[] = {
        {"100", {100, 88, 64, 0, 0, 5464}, 8, 0},
        {"105", offsetLayout(105, 64), 14, 5},
        {"108", offsetLayout(108, 96), 21, 6},
        {"110", offsetLayout(110, 320), 78, 7},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        freshController(row.name, 128);
        layOutTree();
        ctrl->setBmicReply(SAMPLE, sampleOf(row.layout));
        const Core::OperationReturn result =
            perform(new Operations::ReadPMSData, AVERAGES_NO_RESET);
        ASSERT_TRUE(result.isSuccess()) << testing::PrintToString(attributeLines(result));
        const Core::AttributeCompositePtr root = sampleTree(result);
        ASSERT_FALSE(root.isNull());
        EXPECT_EQ("ATTR_NAME_PMS_DATA", root->first);
        EXPECT_EQ("ATTR_VALUE_TYPE_ARRAY_CONTROLLER", entryText(root, "ATTR_NAME_TYPE"));
        EXPECT_EQ(20u, counterCount(root));
        EXPECT_EQ(std::to_string(row.layout.version),
                  entryText(root, "ATTR_NAME_STRUCTURE_VERSION"));
        EXPECT_EQ("7000", entryText(root, "ATTR_NAME_SAMPLE_INTERVAL"));

        std::vector<std::string> nodes;
        for (const Core::AttributeCompositePtr &child : childrenOf(root)) {
            const bool volume = child->first == "ATTR_NAME_PMS_VOLUME_DATA";
            nodes.push_back(child->first + " " + std::to_string(counterCount(child)));
            EXPECT_EQ(volume ? row.volumeCounters : row.physicalCounters, counterCount(child));
        }
        std::vector<std::string> expected = {
            "ATTR_NAME_PMS_VOLUME_DATA " + std::to_string(row.volumeCounters),
            "ATTR_NAME_PMS_VOLUME_DATA " + std::to_string(row.volumeCounters)};
        if (row.physicalCounters != 0)
            for (int i = 0; i < 2; ++i)
                expected.push_back("ATTR_NAME_PMS_PHYSICAL_DATA " +
                                   std::to_string(row.physicalCounters));
        ASSERT_EQ(expected, nodes);
        const std::vector<Core::AttributeCompositePtr> children = childrenOf(root);
        // Drive 0, then drive 5; their counters read from their own records.
        EXPECT_EQ("100000", entryText(children[0], "ATTR_NAME_LOGICAL_WRITES"));
        EXPECT_EQ("600012", entryText(children[1], "ATTR_NAME_CACHE_HITS"));
        EXPECT_EQ("ATTR_VALUE_TYPE_LOGICAL_DRIVE", entryText(children[1], "ATTR_NAME_TYPE"));
        EXPECT_EQ(row.layout.version == 108   ? "<absent>"
                  : row.layout.version == 110 ? "600084"
                                              : "<absent>",
                  entryText(children[1], "ATTR_NAME_COALESCED_REQUESTS"));
        if (row.layout.version == 110) {
            EXPECT_EQ("600256",
                      entryText(children[1], "ATTR_NAME_WRITE_REQUEST_COUNT_BY_LBA_ZONE_0"));
        }
        if (row.physicalCounters != 0) {
            // Device 1, then device 3.
            EXPECT_EQ("400000", entryText(children[2], "ATTR_NAME_READ_REQUESTS"));
            EXPECT_EQ("800008", entryText(children[3], "ATTR_NAME_MAX_QUEUE_DEPTH"));
        }
    }
}

// The reply length is learned from the first sample: two exchanges the
// first time, the second with the reported length, then one exchange of
// that length; every sample goes past the command cache.
TEST_F(ReadPMSDataTest, LearnsTheReplyLengthOnceAndNeverCachesASample) {
    SampleLayout layout = offsetLayout(110, 320);
    ctrl->setBmicReply(SAMPLE, sampleOf(layout));
    ASSERT_TRUE(perform(new Operations::ReadPMSData, AVERAGES_NO_RESET).isSuccess());
    ASSERT_TRUE(perform(new Operations::ReadPMSData, AVERAGES_NO_RESET).isSuccess());
    std::vector<uint32_t> buffers;
    for (const Sim::SimBmicCommand &command : ctrl->bmicCommandsFor(SAMPLE))
        buffers.push_back(command.bufferSize);
    EXPECT_EQ((std::vector<uint32_t>{5464, uint32_t(layout.size), uint32_t(layout.size)}), buffers);
}

// The four parameters, and the one command of a perform.
TEST_F(ReadPMSDataTest, SendsTheResetAndRawBitsInItsParameter) {
    ctrl->setBmicReply(SAMPLE, sampleOf({100, 88, 64, 0, 0, 5464}));
    const struct {
        const char *reset;
        const char *kind;
        uint32_t parameter;
    } rows[] = {
        {"ATTR_VALUE_RESET_PMS_COUNTERS_FALSE", "ATTR_VALUE_PMS_DATA_TYPE_AVERAGES", 0x0C00},
        {"ATTR_VALUE_RESET_PMS_COUNTERS_TRUE", "ATTR_VALUE_PMS_DATA_TYPE_AVERAGES", 0x0D00},
        {"ATTR_VALUE_RESET_PMS_COUNTERS_FALSE", "ATTR_VALUE_PMS_DATA_TYPE_RAW", 0x0E00},
        {"ATTR_VALUE_RESET_PMS_COUNTERS_TRUE", "ATTR_VALUE_PMS_DATA_TYPE_RAW", 0x0F00},
    };
    for (const auto &row : rows) {
        const size_t before = ctrl->bmicCommands().size();
        EXPECT_TRUE(
            perform(new Operations::ReadPMSData, {{"ATTR_NAME_RESET_PMS_COUNTERS", row.reset},
                                                  {"ATTR_NAME_PMS_DATA_TYPE", row.kind}})
                .isSuccess());
        const std::vector<Sim::SimBmicCommand> sent = receivedSince(before);
        ASSERT_EQ(1u, sent.size()) << row.parameter;
        EXPECT_EQ(SAMPLE, sent[0].opcode);
        EXPECT_FALSE(sent[0].write);
        EXPECT_EQ(row.parameter, sent[0].parameter);
    }
}

// A reply shorter than the records it announces: a drive whose record lies
// past the end gets no node, and nothing is read outside the reply.
TEST_F(ReadPMSDataTest, ADriveWhoseRecordIsOutsideTheReplyGetsNoNode) {
    SchemaTest::attach(*controllerDevice, new Schema::LogicalDrive(20, ""));
    // 104 + 16 x 320 = 5224: records 0 to 15 fit in 5464 bytes, 16 on do not;
    // no length reported, so the default buffer stays.
    ctrl->setBmicReply(SAMPLE, sampleOf({110, 104, 320, 104 + 32 * 320, 0, 5464}));
    const Core::OperationReturn result = perform(new Operations::ReadPMSData, AVERAGES_NO_RESET);
    ASSERT_TRUE(result.isSuccess());
    std::vector<std::string> drives;
    for (const Core::AttributeCompositePtr &child : childrenOf(sampleTree(result)))
        drives.push_back(child->first + " " + entryText(child, "ATTR_NAME_ASSOCIATION"));
    ASSERT_EQ(2u, drives.size()) << testing::PrintToString(drives);
    EXPECT_EQ(1u, ctrl->bmicCommandsFor(SAMPLE).size());
}

// Missing and unknown arguments are reported before anything is sent; a
// failed sample leaves its command status and no tree.
TEST_F(ReadPMSDataTest, ArgumentErrorsSendNothingAndAFailedSampleGivesNoTree) {
    const struct {
        const char *name;
        Arguments arguments;
        const char *status;
        const char *argument;
    } rows[] = {
        {"none", {}, "ATTR_VALUE_STATUS_ARGUMENT_MISSING", "ATTR_NAME_RESET_PMS_COUNTERS"},
        {"no type",
         {{"ATTR_NAME_RESET_PMS_COUNTERS", "ATTR_VALUE_RESET_PMS_COUNTERS_TRUE"}},
         "ATTR_VALUE_STATUS_ARGUMENT_MISSING",
         "ATTR_NAME_PMS_DATA_TYPE"},
        {"bad reset",
         {{"ATTR_NAME_RESET_PMS_COUNTERS", "TRUE"},
          {"ATTR_NAME_PMS_DATA_TYPE", "ATTR_VALUE_PMS_DATA_TYPE_RAW"}},
         "ATTR_VALUE_STATUS_ARGUMENT_INVALID",
         "ATTR_NAME_RESET_PMS_COUNTERS"},
        {"bad type",
         {{"ATTR_NAME_RESET_PMS_COUNTERS", "ATTR_VALUE_RESET_PMS_COUNTERS_TRUE"},
          {"ATTR_NAME_PMS_DATA_TYPE", "raw"}},
         "ATTR_VALUE_STATUS_ARGUMENT_INVALID",
         "ATTR_NAME_PMS_DATA_TYPE"},
    };
    for (const auto &row : rows) {
        const Core::OperationReturn result = perform(new Operations::ReadPMSData, row.arguments);
        EXPECT_EQ((std::vector<std::string>{std::string("ATTR_NAME_ARGUMENT_NAME=") + row.argument,
                                            std::string("ATTR_NAME_STATUS=") + row.status}),
                  attributeLines(result))
            << row.name;
    }
    EXPECT_TRUE(ctrl->bmicCommands().empty());

    ctrl->queueBmicAnswer(SAMPLE, Sim::SimBmicAnswer::checkCondition(5, 0x24, 0));
    const Core::OperationReturn failed = perform(new Operations::ReadPMSData, AVERAGES_NO_RESET);
    EXPECT_EQ("ATTR_VALUE_STATUS_FAILURE", failed.getAttributeAsString(Result::ATTR_NAME_STATUS));
    EXPECT_EQ("5", failed.getAttributeAsString(Result::ATTR_NAME_SCSI_SENSE_KEY));
    EXPECT_FALSE(failed.hasAttribute(Pms::ATTR_NAME_PMS_DATA));
}

// The read needs a configured controller and stops for a running online
// firmware activation, not for a pending one; the monitoring switch also
// needs a family that monitors and stops for a pending activation too.
TEST_F(ReadPMSDataTest, FiltersOfTheReadAndOfTheSwitch) {
    const struct {
        const char *family;
        const char *count; // null: absent
        const char *ofa;   // null: absent
        const char *read;
        const char *write;
    } rows[] = {
        {"ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_JOSKAR", "2", nullptr, "available", "available"},
        {"ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_OMBRETH", "2abc", nullptr, "available",
         "available"},
        {"ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_SAS", "0", nullptr,
         "ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_NOT_CONFIGURED",
         "ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_NOT_CONFIGURED"},
        {"ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_GRELLOW", nullptr, nullptr,
         "ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_NOT_CONFIGURED",
         "ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_NOT_CONFIGURED"},
        {"ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_QUORIN", "2", nullptr, "available",
         "ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE"},
        {nullptr, "2", nullptr, "available", "ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE"},
        {"ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_TULVANE", "2",
         "ATTR_VALUE_OFA_STATUS_INITIATE_PENDING", "available",
         "ATTR_VALUE_UNAVAILABLE_REASON_OFA_ACTIVE | The controller is performing Online Firmware "
         "Activation or delay <= 1 minute, config changes are disabled."},
        {"ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_TULVANE", "2", "ATTR_VALUE_OFA_STATUS_FLUSHING",
         "ATTR_VALUE_UNAVAILABLE_REASON_OFA_ACTIVE | The controller is performing Online Firmware "
         "Activation or delay <= 1 minute, config changes are disabled.",
         "ATTR_VALUE_UNAVAILABLE_REASON_OFA_ACTIVE | The controller is performing Online Firmware "
         "Activation or delay <= 1 minute, config changes are disabled."},
    };
    for (const auto &row : rows) {
        makeController(128);
        if (row.family != nullptr)
            setOnController({{"ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY", row.family}});
        if (row.count != nullptr)
            setOnController({{"ATTR_NAME_LOGICAL_DRIVE_COUNT", row.count}});
        if (row.ofa != nullptr)
            setOnController({{"ATTR_NAME_OFA_STATUS", row.ofa}});
        const std::string label = std::string(row.family ? row.family : "(no family)") + " " +
                                  (row.count ? row.count : "(no count)") + " " +
                                  (row.ofa ? row.ofa : "");
        EXPECT_EQ(row.read, verdictOf(Operations::ReadPMSData(), controllerDevice)) << label;
        EXPECT_EQ(row.write, verdictOf(Operations::WriteSetPMSState(), controllerDevice)) << label;
    }
    // Above no controller at all.
    const Core::DevicePtr lone = (new Schema::ModRoot)->GetSharedThis();
    EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE",
              verdictOf(Operations::ReadPMSData(), lone));
}

TEST_F(ReadPMSDataTest, ArgumentDescriptions) {
    Operations::ReadPMSData read;
    EXPECT_EQ((ArgumentDescriptionTest::Lines{
                  "ATTR_NAME_RESET_PMS_COUNTERS STRING SINGLE ABSOLUTE CLOSED",
                  "  ATTR_VALUE_RESET_PMS_COUNTERS_TRUE",
                  "  ATTR_VALUE_RESET_PMS_COUNTERS_FALSE default",
                  "ATTR_NAME_PMS_DATA_TYPE STRING SINGLE ABSOLUTE CLOSED",
                  "  ATTR_VALUE_PMS_DATA_TYPE_AVERAGES default",
                  "  ATTR_VALUE_PMS_DATA_TYPE_RAW",
              }),
              ArgumentDescriptionTest::describe(read.pCapabilityImpl(controllerDevice)));
    Operations::WriteSetPMSState state;
    EXPECT_EQ((ArgumentDescriptionTest::Lines{
                  "ATTR_NAME_PMS_STATE STRING SINGLE ABSOLUTE CLOSED",
                  "  ATTR_VALUE_PMS_STATE_ENABLED",
                  "  ATTR_VALUE_PMS_STATE_DISABLED",
              }),
              ArgumentDescriptionTest::describe(state.pCapabilityImpl(controllerDevice)));
}

// The switch sends one command without data, 0xA7 to start and 0xA9 to
// stop; a refused start names its reason, a refused stop does not.
TEST_F(ReadPMSDataTest, TheSwitchStartsAndStopsAndNamesWhyAStartFailed) {
    ctrl->acceptBmicWrite(START);
    ctrl->acceptBmicWrite(STOP);
    const Arguments enable = {{"ATTR_NAME_PMS_STATE", "ATTR_VALUE_PMS_STATE_ENABLED"}};
    const Arguments disable = {{"ATTR_NAME_PMS_STATE", "ATTR_VALUE_PMS_STATE_DISABLED"}};
    EXPECT_EQ(std::vector<std::string>{"ATTR_NAME_STATUS=ATTR_VALUE_STATUS_SUCCESS"},
              attributeLines(perform(new Operations::WriteSetPMSState, enable)));
    EXPECT_EQ(std::vector<std::string>{"ATTR_NAME_STATUS=ATTR_VALUE_STATUS_SUCCESS"},
              attributeLines(perform(new Operations::WriteSetPMSState, disable)));
    ASSERT_EQ((std::vector<unsigned>{START, STOP}), opcodesSent());
    for (const Sim::SimBmicCommand &command : ctrl->bmicCommands()) {
        EXPECT_TRUE(command.write);
        EXPECT_EQ(0u, command.parameter);
        EXPECT_EQ(0u, command.bufferSize);
    }

    const struct {
        const char *name;
        Sim::SimBmicAnswer answer;
        const char *reason;
    } refusals[] = {
        {"already running", Sim::SimBmicAnswer::checkCondition(5, 0x20, 0),
         "ATTR_VALUE_OPERATION_FAILURE_REASON_PMS_ALREADY_ENABLED"},
        {"other sense code", Sim::SimBmicAnswer::checkCondition(5, 0x24, 0),
         "ATTR_VALUE_STATUS_NOT_SUPPORTED"},
        {"other sense key", Sim::SimBmicAnswer::checkCondition(4, 0x20, 0),
         "ATTR_VALUE_STATUS_NOT_SUPPORTED"},
        {"not delivered", Sim::SimBmicAnswer::failure(EIO), "ATTR_VALUE_STATUS_NOT_SUPPORTED"},
    };
    for (const auto &row : refusals) {
        ctrl->queueBmicAnswer(START, row.answer);
        const Core::OperationReturn result = perform(new Operations::WriteSetPMSState, enable);
        EXPECT_FALSE(result.isSuccess()) << row.name;
        EXPECT_EQ(row.reason,
                  result.getAttributeAsString(Result::ATTR_NAME_OPERATION_FAILURE_REASON))
            << row.name;
        ctrl->queueBmicAnswer(STOP, row.answer);
        const Core::OperationReturn stopped = perform(new Operations::WriteSetPMSState, disable);
        EXPECT_FALSE(stopped.isSuccess()) << row.name;
        EXPECT_FALSE(stopped.hasAttribute(Result::ATTR_NAME_OPERATION_FAILURE_REASON)) << row.name;
    }
}

TEST_F(ReadPMSDataTest, TheSwitchRefusesAMissingOrUnknownStateAndSendsNothing) {
    const struct {
        Arguments arguments;
        const char *status;
    } rows[] = {
        {{}, "ATTR_VALUE_STATUS_ARGUMENT_MISSING"},
        {{{"ATTR_NAME_PMS_STATE", "enabled"}}, "ATTR_VALUE_STATUS_ARGUMENT_INVALID"},
    };
    for (const auto &row : rows)
        EXPECT_EQ((std::vector<std::string>{"ATTR_NAME_ARGUMENT_NAME=ATTR_NAME_PMS_STATE",
                                            std::string("ATTR_NAME_STATUS=") + row.status}),
                  attributeLines(perform(new Operations::WriteSetPMSState, row.arguments)));
    EXPECT_TRUE(ctrl->bmicCommands().empty());
}
