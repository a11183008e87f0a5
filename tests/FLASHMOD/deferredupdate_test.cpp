#include "sensePDdeferredupdatestatus.h"
#include "writephysicaldrivewritedeferredupdate.h"

#include "FLASHMOD/drivetestsupport.h"

#include "flashregistration.h"
#include "testutil/faketime.h"
#include "testutil/goldenfile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <zlib.h>

using namespace FlashTest;

namespace {

const uint8_t WRITE_DEFERRED = 0x36;
const uint8_t QUEUE_DEFERRED = 0x37;
const uint8_t SENSE_DEFERRED = 0x27;
const uint32_t DEFERRED_SEGMENT = 32768;

namespace Args = Interface::FlashMod::PhysicalDrive;

uint32_t le32(const Bytes &b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

// A deterministic firmware.
Bytes firmware(uint32_t size) {
    Bytes image(size);
    uint32_t state = 0x2468ACEu;
    for (uint32_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        image[i] = uint8_t(state >> 16);
    }
    return image;
}

std::string fixturePath(const std::string &name) {
    const std::string here = __FILE__;
    return here.substr(0, here.find_last_of('/')) + "/fixtures/" + name;
}

// Compares with the golden file; VARDEX_WRITE_GOLDENS=1 writes it instead.
void expectGolden(const std::string &name, const std::string &actual) {
    const std::string path = fixturePath(name);
    if (std::getenv("VARDEX_WRITE_GOLDENS") != nullptr) {
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    EXPECT_TRUE(TestUtil::matchesGoldenFile(path, actual, name + ".actual"));
}

// The instruction table of an image, one word per record: a SCSI record as
// its opcode (WRITE BUFFER with mode, offset and length), a controller one
// as "sleep N" or "reset".
std::vector<std::string> instructionsOf(const Bytes &image) {
    std::vector<std::string> out;
    const uint32_t count = le32(image, 92 + 104);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t at = 204 + 40 * size_t(i);
        char word[64];
        if (image[at] == 'C' && image[at + 24] == 1)
            std::snprintf(word, sizeof(word), "sleep %u", image[at + 25] | image[at + 26] << 8);
        else if (image[at] == 'C')
            std::snprintf(word, sizeof(word), image[at + 24] == 2 ? "reset" : "ctrl?");
        else if (image[at + 24] == 0x3B)
            std::snprintf(word, sizeof(word), "WB %u @%u +%u", image[at + 25],
                          image[at + 27] << 16 | image[at + 28] << 8 | image[at + 29],
                          image[at + 30] << 16 | image[at + 31] << 8 | image[at + 32]);
        else
            std::snprintf(word, sizeof(word), "%02X", image[at + 24]);
        out.push_back(word);
    }
    return out;
}

class DeferredUpdateTest : public DriveBench {
protected:
    void SetUp() override {
        DriveBench::SetUp();
        registerDeviceFlashErrorStatus();
    }

    // The controller takes segments and the queue command.
    void acceptUpload() {
        ctrl->acceptBmicWrite(WRITE_DEFERRED);
        ctrl->acceptBmicWrite(QUEUE_DEFERRED);
    }

    // The image as the controller received it: the segments in order.
    Bytes uploaded() const {
        Bytes out;
        for (const Sim::SimBmicCommand &command : ctrl->bmicCommandsFor(WRITE_DEFERRED))
            out.insert(out.end(), command.dataOut.begin(), command.dataOut.end());
        return out;
    }

    Core::OperationReturn update(const Bytes &image, Arguments more = {}) {
        more.push_back({Args::ATTR_NAME_BUFFER_ADDRESS, addressOf(image.data())});
        more.push_back({Args::ATTR_NAME_BUFFER_SIZE, std::to_string(image.size())});
        return performOnDrive(new Operations::PhysicalDriveWriteDeferredUpdate, more);
    }

    // The drive answers INQUIRY with this SCSI version and, unless a is
    // negative, VPD page 0x86 with ACTIVATE MICROCODE a.
    void driveAnswers(int version, int activate) {
        if (version >= 0) {
            Bytes inquiry(96, 0);
            inquiry[2] = uint8_t(version);
            ctrl->setInquiry(driveLun(), inquiry);
        }
        if (activate >= 0) {
            Bytes page(64, 0);
            page[1] = 0x86;
            page[4] = uint8_t(activate << 6);
            ctrl->setVpdPage(driveLun(), 0x86, page);
        }
    }

    TestUtil::FakeTime time; // the request stamp: 2024-03-05 14:07:09
};

// The image of each mode, protocol and drive answer, byte for byte as the
// controller receives it (a 100-byte firmware in pieces of 40): header,
// status with the fixed request time, request with the drive's texts,
// instruction table and firmware, every checksum included. Only modes 5
// and 7 ask the drive; a drive of SCSI version 6 gets the closing wait and
// reset its VPD page 0x86 asks for.
TEST_F(DeferredUpdateTest, GoldenImagesByModeAndDriveAnswer) {
    const std::vector<std::string> closing = {"sleep 2000", "1B", "00"};
    const std::vector<std::string> pieces = {"03", "WB 7 @0 +40", "WB 7 @40 +40", "WB 7 @80 +20"};
    const struct {
        const char *name;
        const char *mode;
        const char *protocol;
        bool withInterface;
        int version;  // -1: INQUIRY fails
        int activate; // -1: the page read fails
        std::vector<std::string> expected;
        std::vector<unsigned> scsiSent;
    } rows[] = {
        {"mode7_sas_v6_a0", "7", "SAS", true, 6, 0, {"sleep 10000", "reset"}, {0x12, 0x12}},
        {"mode7_sas_v6_a1", "7", "SAS", true, 6, 1, {}, {0x12, 0x12}},
        {"mode7_sas_v6_a2", "7", "SAS", true, 6, 2, {"reset"}, {0x12, 0x12}},
        {"mode7_sas_v6_a3", "7", "SAS", true, 6, 3, {"sleep 10000", "reset"}, {0x12, 0x12}},
        {"mode7_sas_v6_nopage", "7", "SAS", true, 6, -1, {"sleep 10000", "reset"}, {0x12, 0x12}},
        {"mode7_sas_v6_nointerface", "7", "SAS", false, 6, 2, {"sleep 10000", "reset"}, {0x12}},
        {"mode7_sas_noinquiry", "7", "SAS", true, -1, 2, {}, {0x12}},
        {"mode5_sas_v5", "5", "SAS", true, 5, 2, {}, {0x12}},
        {"mode5_sata_v6", "5", "SATA", true, 6, 0, {}, {0x12}},
        {"mode14_sas_v6", "14", "SAS", true, 6, 0, {}, {}},
    };
    const Bytes image = firmware(100);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        freshController(row.name, 128);
        makeDrive(258);
        acceptUpload();
        driveAnswers(row.version, row.activate);
        setOnDrive({{"ATTR_NAME_DRIVE_MODEL", "VENDOR01PRODUCT-XYZ"},
                    {"ATTR_NAME_FIRMWARE_REVISION", " AB12 "},
                    {"ATTR_NAME_SERIAL_NUMBER", "SN123"},
                    {"ATTR_NAME_PROTOCOL", std::string("ATTR_VALUE_PROTOCOL_") + row.protocol}});
        if (row.withInterface)
            setOnDrive({{"ATTR_NAME_INTERFACE", "ATTR_VALUE_INTERFACE_SAS"}});
        const Core::OperationReturn result =
            update(image, {{Args::ATTR_NAME_SCSI_WRITE_BUFFER_MODE, row.mode},
                           {Args::ATTR_NAME_SCSI_WRITE_TRANSFER_SIZE, "40"}});
        EXPECT_EQ(std::vector<std::string>{"ATTR_NAME_STATUS=ATTR_VALUE_STATUS_SUCCESS"},
                  attributesOf(result));
        EXPECT_EQ(row.scsiSent, driveScsiOpcodes());
        ASSERT_EQ((std::vector<unsigned>{WRITE_DEFERRED, QUEUE_DEFERRED}), opcodesSent());

        const Bytes sent = uploaded();
        ASSERT_EQ(size_t(DEFERRED_SEGMENT), sent.size());
        std::vector<std::string> expected = pieces;
        if (std::string(row.mode) == "5")
            expected = {"03", "WB 5 @0 +100"};
        if (std::string(row.mode) == "14") {
            expected = {"03", "WB 14 @0 +40", "WB 14 @40 +40", "WB 14 @80 +20", "WB 15 @0 +0"};
        }
        expected.insert(expected.end(), row.expected.begin(), row.expected.end());
        expected.insert(expected.end(), closing.begin(), closing.end());
        EXPECT_EQ(expected, instructionsOf(sent));

        const uint32_t size = 204 + 40 * uint32_t(expected.size()) + 100;
        EXPECT_EQ(size - 100, le32(sent, 36)) << "the firmware follows the table";
        EXPECT_EQ(0, std::memcmp(sent.data() + size - 100, image.data(), 100));
        EXPECT_EQ(uint32_t(::crc32(0L, sent.data() + 12, 36)), le32(sent, 8));
        EXPECT_EQ(uint32_t(::crc32(0L, sent.data() + size - 100, 100)), le32(sent, 44));
        EXPECT_EQ(Bytes(DEFERRED_SEGMENT - size, 0), Bytes(sent.begin() + size, sent.end()))
            << "zero past the image";
        expectGolden(std::string("deferred_") + row.name + ".hex",
                     TestUtil::hexLines(sent.data(), size));
    }
}

// Segments: the image padded to 512 and cut into 32768-byte transfers, each
// sent whole; parameter bytes from the most significant: the drive number's
// low byte, the segment count, the segment number from 1, 0; index byte the
// number's high byte. Then the queue command with the value 2.
TEST_F(DeferredUpdateTest, SegmentsAndQueue) {
    // Mode 5 on a drive that answers no INQUIRY: 5 instructions, 404 bytes
    // before the firmware.
    const struct {
        const char *name;
        uint32_t firmwareSize;
        uint32_t segments;
    } rows[] = {
        {"exactly one segment", DEFERRED_SEGMENT - 404, 1},
        {"one byte more", DEFERRED_SEGMENT - 403, 2},
        {"five segments", 150000, 5},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        freshController(row.name, 128);
        makeDrive(258);
        acceptUpload();
        const Bytes image = firmware(row.firmwareSize);
        const Core::OperationReturn result =
            update(image, {{Args::ATTR_NAME_SCSI_WRITE_BUFFER_MODE, "5"}});
        EXPECT_TRUE(result.isSuccess()) << attributesOf(result).back();

        const std::vector<Sim::SimBmicCommand> segments = ctrl->bmicCommandsFor(WRITE_DEFERRED);
        ASSERT_EQ(row.segments, segments.size());
        for (uint32_t i = 0; i < segments.size(); ++i) {
            EXPECT_TRUE(segments[i].write);
            EXPECT_EQ(0x02000000u | row.segments << 16 | (i + 1) << 8, segments[i].parameter);
            EXPECT_EQ(0x0100u, segments[i].driveIndex);
            EXPECT_EQ(DEFERRED_SEGMENT, segments[i].dataOut.size());
            EXPECT_EQ(uint16_t(DEFERRED_SEGMENT), segments[i].transferLength);
        }
        const Bytes sent = uploaded();
        const uint32_t total = 404 + row.firmwareSize;
        EXPECT_EQ(total, 92 + le32(sent, 28) + le32(sent, 40));
        EXPECT_EQ(0, std::memcmp(sent.data() + 404, image.data(), image.size()));
        EXPECT_EQ(Bytes(sent.size() - total, 0), Bytes(sent.begin() + total, sent.end()))
            << "padding and the rest of the last segment are zero";

        const std::vector<Sim::SimBmicCommand> queue = ctrl->bmicCommandsFor(QUEUE_DEFERRED);
        ASSERT_EQ(1u, queue.size());
        EXPECT_EQ((Bytes{0x02, 0x00, 0x00, 0x00}), queue[0].dataOut);
        EXPECT_EQ(0x02000000u, queue[0].parameter);
        EXPECT_EQ(0x0100u, queue[0].driveIndex);
        EXPECT_TRUE(queue[0].write);
    }
    // The third of five segments, as the controller reads its command block.
    const Sim::SimBmicCommand third = ctrl->bmicCommandsFor(WRITE_DEFERRED)[2];
    EXPECT_EQ((Bytes{0x27, 0x00, 0x02, 0x05, 0x03, 0x00, 0x36, 0x80, 0x00, 0x01}), third.cdb);
}

// Without a mode or transfer size: mode 7 in pieces of 32768. A failed
// segment ends the upload: nothing more, no queue command, its status in the
// result; a failed queue command fails too.
TEST_F(DeferredUpdateTest, DefaultsAndFailures) {
    acceptUpload();
    const Bytes image = firmware(70000);
    ASSERT_TRUE(update(image).isSuccess());
    EXPECT_EQ((std::vector<std::string>{"03", "WB 7 @0 +32768", "WB 7 @32768 +32768",
                                        "WB 7 @65536 +4464", "sleep 2000", "1B", "00"}),
              instructionsOf(uploaded()));

    freshController("first segment refused", 128);
    makeDrive(258);
    acceptUpload();
    ctrl->queueBmicAnswer(WRITE_DEFERRED, Sim::SimBmicAnswer::checkCondition(5, 0x24, 0));
    Core::OperationReturn result = update(image);
    EXPECT_EQ((std::vector<std::string>{"ATTR_NAME_SCSI_ASC=36", "ATTR_NAME_SCSI_ASCQ=0",
                                        "ATTR_NAME_SCSI_COMMAND_STATUS=1",
                                        "ATTR_NAME_SCSI_SENSE_KEY=5", "ATTR_NAME_SCSI_STATUS=2",
                                        "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_FAILURE"}),
              attributesOf(result));
    EXPECT_EQ(std::vector<unsigned>{WRITE_DEFERRED}, opcodesSent());

    freshController("queue refused", 128);
    makeDrive(258);
    ctrl->acceptBmicWrite(WRITE_DEFERRED);
    ctrl->queueBmicAnswer(QUEUE_DEFERRED, Sim::SimBmicAnswer::failure(EIO));
    result = update(image);
    EXPECT_EQ((std::vector<std::string>{"ATTR_NAME_LOW_LEVEL_STATUS=5",
                                        "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_COMMUNICATION_ERROR"}),
              attributesOf(result));
    EXPECT_EQ(
        (std::vector<unsigned>{WRITE_DEFERRED, WRITE_DEFERRED, WRITE_DEFERRED, QUEUE_DEFERRED}),
        opcodesSent());
}

// What is refused before anything is built or sent (no INQUIRY either):
// missing arguments, an address of 0 with a size, a size of 0, a transfer
// size of 0 or without digits, mode 239, a firmware beyond 255 segments, and
// a drive without a readable device number.
TEST_F(DeferredUpdateTest, RefusedBeforeAnythingIsSent) {
    const Bytes image = firmware(64);
    const std::string address = addressOf(image.data());
    const std::string missing = "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_ARGUMENT_MISSING";
    const std::string invalid = "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_ARGUMENT_INVALID";
    const std::string failure = "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_FAILURE";
    const struct {
        const char *name;
        Arguments arguments;
        std::vector<std::string> expected;
        const char *deviceNumber; // nullptr: removed
    } rows[] = {
        {"nothing", {}, {"ATTR_NAME_ARGUMENT_NAME=ATTR_NAME_BUFFER_SIZE", missing}, "258"},
        {"no size",
         {{"ATTR_NAME_BUFFER_ADDRESS", address}},
         {"ATTR_NAME_ARGUMENT_NAME=ATTR_NAME_BUFFER_SIZE", missing},
         "258"},
        {"no address",
         {{"ATTR_NAME_BUFFER_SIZE", "64"}},
         {"ATTR_NAME_ARGUMENT_NAME=ATTR_NAME_BUFFER_ADDRESS", missing},
         "258"},
        {"null address with a size",
         {{"ATTR_NAME_BUFFER_ADDRESS", "0"}, {"ATTR_NAME_BUFFER_SIZE", "64"}},
         {"ATTR_NAME_ARGUMENT_NAME=ATTR_NAME_BUFFER_ADDRESS", invalid},
         "258"},
        {"address without digits",
         {{"ATTR_NAME_BUFFER_ADDRESS", "buffer"}, {"ATTR_NAME_BUFFER_SIZE", "64"}},
         {"ATTR_NAME_ARGUMENT_NAME=ATTR_NAME_BUFFER_ADDRESS", invalid},
         "258"},
        {"size 0",
         {{"ATTR_NAME_BUFFER_ADDRESS", address}, {"ATTR_NAME_BUFFER_SIZE", "0"}},
         {"ATTR_NAME_ARGUMENT_NAME=ATTR_NAME_BUFFER_SIZE", invalid},
         "258"},
        {"transfer size 0",
         {{"ATTR_NAME_BUFFER_ADDRESS", address},
          {"ATTR_NAME_BUFFER_SIZE", "64"},
          {"ATTR_NAME_SCSI_WRITE_TRANSFER_SIZE", "0"}},
         {"ATTR_NAME_ARGUMENT_NAME=ATTR_NAME_SCSI_WRITE_TRANSFER_SIZE", invalid},
         "258"},
        {"transfer size without digits",
         {{"ATTR_NAME_BUFFER_ADDRESS", address},
          {"ATTR_NAME_BUFFER_SIZE", "64"},
          {"ATTR_NAME_SCSI_WRITE_TRANSFER_SIZE", "large"}},
         {"ATTR_NAME_ARGUMENT_NAME=ATTR_NAME_SCSI_WRITE_TRANSFER_SIZE", invalid},
         "258"},
        {"mode 239",
         {{"ATTR_NAME_BUFFER_ADDRESS", address},
          {"ATTR_NAME_BUFFER_SIZE", "64"},
          {"ATTR_NAME_SCSI_WRITE_BUFFER_MODE", "239"}},
         {"ATTR_NAME_ARGUMENT_NAME=ATTR_NAME_SCSI_WRITE_BUFFER_MODE", invalid},
         "258"},
        {"more than 255 segments of firmware",
         {{"ATTR_NAME_BUFFER_ADDRESS", address}, {"ATTR_NAME_BUFFER_SIZE", "8355841"}},
         {"ATTR_NAME_ARGUMENT_NAME=ATTR_NAME_BUFFER_SIZE", invalid},
         "258"},
        {"no device number",
         {{"ATTR_NAME_BUFFER_ADDRESS", address}, {"ATTR_NAME_BUFFER_SIZE", "64"}},
         {failure},
         nullptr},
        {"device number without digits",
         {{"ATTR_NAME_BUFFER_ADDRESS", address}, {"ATTR_NAME_BUFFER_SIZE", "64"}},
         {failure},
         "drive"},
        {"device number past 16 bits",
         {{"ATTR_NAME_BUFFER_ADDRESS", address}, {"ATTR_NAME_BUFFER_SIZE", "64"}},
         {failure},
         "65536"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        freshController(row.name, 128);
        makeDrive(258);
        acceptUpload();
        driveAnswers(6, 2);
        if (row.deviceNumber == nullptr)
            drive->removeAttribute("ATTR_NAME_DEVICE_NUMBER");
        else
            setOnDrive({{"ATTR_NAME_DEVICE_NUMBER", row.deviceNumber}});
        const Core::OperationReturn result =
            performOnDrive(new Operations::PhysicalDriveWriteDeferredUpdate, row.arguments);
        EXPECT_EQ(row.expected, attributesOf(result));
        EXPECT_TRUE(ctrl->bmicCommands().empty());
        EXPECT_TRUE(driveScsiOpcodes().empty());
    }
}

// The whole image, not only its firmware, must fit in 255 segments: a
// firmware just below the limit whose instructions push the image past it
// is refused before the upload.
TEST_F(DeferredUpdateTest, ImageBeyondTheSegmentNumbersIsRefused) {
    acceptUpload();
    const Bytes image = firmware(255 * DEFERRED_SEGMENT - 100);
    const Core::OperationReturn result =
        update(image, {{Args::ATTR_NAME_SCSI_WRITE_BUFFER_MODE, "14"}});
    EXPECT_EQ((std::vector<std::string>{"ATTR_NAME_ARGUMENT_NAME=ATTR_NAME_BUFFER_SIZE",
                                        "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_ARGUMENT_INVALID"}),
              attributesOf(result));
    EXPECT_TRUE(ctrl->bmicCommands().empty());
    EXPECT_EQ(255u,
              Operations::PhysicalDriveWriteDeferredUpdate::segmentCountOf(255 * DEFERRED_SEGMENT));
    EXPECT_EQ(256u, Operations::PhysicalDriveWriteDeferredUpdate::segmentCountOf(
                        255 * DEFERRED_SEGMENT + 1));
}

// Availability of the update and of its status read, first refusal
// winning: the controller's status and activation (a pending initiation
// blocks the update only), its deferred-update format against the drive's
// protocol, then for the update alone the drive's role and revision length.
TEST_F(DeferredUpdateTest, Availability) {
    typedef std::map<std::string, std::string> Texts;
    const Texts ok = {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_OK"},
                      {"ATTR_NAME_DDFF_VERSION", "ATTR_VALUE_DDFF_VERSION_SAS_AND_SATA"}};
    const Texts sasData = {{"ATTR_NAME_PROTOCOL", "ATTR_VALUE_PROTOCOL_SAS"},
                           {"ATTR_NAME_DRIVE_TYPE", "ATTR_VALUE_DRIVE_TYPE_DATA"}};
    const std::string ofa = "ATTR_VALUE_UNAVAILABLE_REASON_OFA_ACTIVE | The controller is "
                            "performing Online Firmware Activation or delay <= 1 minute, config "
                            "changes are disabled.";
    const std::string notDdff = "ATTR_VALUE_UNAVAILABLE_REASON_DRIVE_TYPE_NOT_SUPPORTED_BY_DDFF";
    const std::string hba = "ATTR_VALUE_UNAVAILABLE_REASON_DRIVE_TYPE_HBA";
    const std::string revision =
        "ATTR_VALUE_UNAVAILABLE_REASON_FW_REVISION_LENGTH_NOT_SUPPORTED_BY_DDFF";
    const struct {
        const char *name;
        Texts controller, drive, port;
        bool withPort;
        std::string update, sense;
    } rows[] = {
        {"SAS data drive", ok, sasData, {}, false, "available", "available"},
        {"controller not OK",
         {{"ATTR_NAME_DDFF_VERSION", "ATTR_VALUE_DDFF_VERSION_SAS_AND_SATA"}},
         sasData,
         {},
         false,
         "ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_STATUS_NOT_OK | Controller attr "
         "ATTR_NAME_STATUS is not OK",
         "ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_STATUS_NOT_OK | Controller attr "
         "ATTR_NAME_STATUS is not OK"},
        {"activation pending",
         {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_OK"},
          {"ATTR_NAME_DDFF_VERSION", "ATTR_VALUE_DDFF_VERSION_SAS_AND_SATA"},
          {"ATTR_NAME_OFA_STATUS", "ATTR_VALUE_OFA_STATUS_INITIATE_PENDING"}},
         sasData,
         {},
         false,
         ofa,
         "available"},
        {"no format version",
         {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_OK"}},
         sasData,
         {},
         false,
         "ATTR_VALUE_UNAVAILABLE_REASON_DDFF_VERSION_NOT_AVAILABLE",
         "ATTR_VALUE_UNAVAILABLE_REASON_DDFF_VERSION_NOT_AVAILABLE"},
        {"SAS only, SATA drive",
         {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_OK"},
          {"ATTR_NAME_DDFF_VERSION", "ATTR_VALUE_DDFF_VERSION_SAS_ONLY"}},
         {{"ATTR_NAME_PROTOCOL", "ATTR_VALUE_PROTOCOL_SATA"},
          {"ATTR_NAME_DRIVE_TYPE", "ATTR_VALUE_DRIVE_TYPE_DATA"}},
         {},
         false,
         notDdff,
         notDdff},
        {"SAS and SATA, SATA drive",
         ok,
         {{"ATTR_NAME_PROTOCOL", "ATTR_VALUE_PROTOCOL_SATA"},
          {"ATTR_NAME_DRIVE_TYPE", "ATTR_VALUE_DRIVE_TYPE_DATA"}},
         {},
         false,
         "available",
         "available"},
        {"SAS and SATA, NVMe drive",
         ok,
         {{"ATTR_NAME_PROTOCOL", "ATTR_VALUE_PROTOCOL_NVME"},
          {"ATTR_NAME_DRIVE_TYPE", "ATTR_VALUE_DRIVE_TYPE_DATA"}},
         {},
         false,
         notDdff,
         notDdff},
        {"no drive type",
         ok,
         {{"ATTR_NAME_PROTOCOL", "ATTR_VALUE_PROTOCOL_SAS"}},
         {},
         false,
         "ATTR_VALUE_UNAVAILABLE_REASON_DRIVE_TYPE_UNAVAILABLE",
         "available"},
        {"HBA-mode drive",
         ok,
         {{"ATTR_NAME_PROTOCOL", "ATTR_VALUE_PROTOCOL_SAS"},
          {"ATTR_NAME_DRIVE_TYPE", "ATTR_VALUE_DRIVE_TYPE_HBA_MODE"}},
         {},
         false,
         hba,
         "available"},
        {"controller pending HBA mode",
         {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_OK"},
          {"ATTR_NAME_DDFF_VERSION", "ATTR_VALUE_DDFF_VERSION_SAS_AND_SATA"},
          {"ATTR_NAME_PENDING_CONTROLLER_MODE", "ATTR_VALUE_PENDING_CONTROLLER_MODE_HBA"}},
         sasData,
         {},
         false,
         hba,
         "available"},
        {"unassigned drive, port pending mixed",
         ok,
         {{"ATTR_NAME_PROTOCOL", "ATTR_VALUE_PROTOCOL_SAS"},
          {"ATTR_NAME_DRIVE_TYPE", "ATTR_VALUE_DRIVE_TYPE_UNASSIGNED"}},
         {{"ATTR_NAME_PENDING_PORT_MODE", "ATTR_VALUE_PENDING_PORT_MODE_MIXED"}},
         true,
         hba,
         "available"},
        {"data drive, port pending mixed",
         ok,
         sasData,
         {{"ATTR_NAME_PENDING_PORT_MODE", "ATTR_VALUE_PENDING_PORT_MODE_MIXED"}},
         true,
         "available",
         "available"},
        {"port in HBA mode",
         ok,
         sasData,
         {{"ATTR_NAME_PORT_MODE", "ATTR_VALUE_PORT_MODE_HBA"}},
         true,
         hba,
         "available"},
        {"five-character revision on an HBA-mode drive",
         ok,
         {{"ATTR_NAME_PROTOCOL", "ATTR_VALUE_PROTOCOL_SAS"},
          {"ATTR_NAME_DRIVE_TYPE", "ATTR_VALUE_DRIVE_TYPE_HBA_MODE"},
          {"ATTR_NAME_FIRMWARE_REVISION", "AB123"}},
         {},
         false,
         revision,
         "available"},
        {"four-character revision",
         ok,
         {{"ATTR_NAME_PROTOCOL", "ATTR_VALUE_PROTOCOL_SAS"},
          {"ATTR_NAME_DRIVE_TYPE", "ATTR_VALUE_DRIVE_TYPE_DATA"},
          {"ATTR_NAME_FIRMWARE_REVISION", "AB12"}},
         {},
         false,
         "available",
         "available"},
    };
    Operations::PhysicalDriveWriteDeferredUpdate update;
    Operations::SenseDeferredUpdate sense;
    for (const auto &row : rows) {
        makeController(128);
        makeDrive(5);
        setOnController(row.controller);
        setOnDrive(row.drive);
        if (row.drive.count("ATTR_NAME_DRIVE_TYPE") == 0) // the number's code gave one
            drive->removeAttribute("ATTR_NAME_DRIVE_TYPE");
        if (row.withPort)
            portWith(row.port);
        EXPECT_EQ(row.update, verdictText(update.pFilterImpl()->apply(drive))) << row.name;
        EXPECT_EQ(row.sense, verdictText(sense.pFilterImpl()->apply(drive))) << row.name;
    }
    // A drive with no array controller above it.
    Common::shared_ptr<Schema::PhysicalDrive> alone(
        new Schema::PhysicalDrive(BmicTest::driveAddress(), 1, 0));
    const std::string notApplicable = "ATTR_VALUE_UNAVAILABLE_REASON_OPERATION_NOT_APPLICABLE";
    EXPECT_EQ(notApplicable, verdictText(update.pFilterImpl()->apply(alone)));
    EXPECT_EQ(notApplicable, verdictText(sense.pFilterImpl()->apply(alone)));
    EXPECT_TRUE(ctrl->bmicCommands().empty());
}

// The status read copies the controller's 156 bytes into the caller's
// buffer; any other size, an address of 0 and a drive without a number are
// refused without a command; a failed read leaves the buffer as it was.
TEST_F(DeferredUpdateTest, StatusRead) {
    makeDrive(0x0203);
    const Bytes reply = firmware(156);
    ctrl->setBmicReply(SENSE_DEFERRED, reply);
    Bytes buffer(160, 0xEE);
    Core::OperationReturn result = performOnDrive(
        new Operations::SenseDeferredUpdate,
        {{"ATTR_NAME_BUFFER_ADDRESS", addressOf(buffer.data())}, {"ATTR_NAME_BUFFER_SIZE", "156"}});
    EXPECT_EQ(std::vector<std::string>{"ATTR_NAME_STATUS=ATTR_VALUE_STATUS_SUCCESS"},
              attributesOf(result));
    EXPECT_EQ(reply, Bytes(buffer.begin(), buffer.begin() + 156));
    EXPECT_EQ(Bytes(4, 0xEE), Bytes(buffer.begin() + 156, buffer.end())) << "exactly 156 bytes";
    const std::vector<Sim::SimBmicCommand> sent = ctrl->bmicCommandsFor(SENSE_DEFERRED);
    ASSERT_EQ(1u, sent.size());
    EXPECT_FALSE(sent[0].write);
    EXPECT_EQ(0x03000000u, sent[0].parameter);
    EXPECT_EQ(0x0200u, sent[0].driveIndex);
    EXPECT_EQ(156u, sent[0].transferLength);

    const std::string invalid = "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_ARGUMENT_INVALID";
    const struct {
        const char *name;
        Arguments arguments;
        std::vector<std::string> expected;
    } refused[] = {
        {"nothing",
         {},
         {"ATTR_NAME_ARGUMENT_NAME=ATTR_NAME_BUFFER_SIZE",
          "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_ARGUMENT_MISSING"}},
        {"155",
         {{"ATTR_NAME_BUFFER_ADDRESS", addressOf(buffer.data())}, {"ATTR_NAME_BUFFER_SIZE", "155"}},
         {"ATTR_NAME_ARGUMENT_NAME=ATTR_NAME_BUFFER_SIZE", invalid}},
        {"157",
         {{"ATTR_NAME_BUFFER_ADDRESS", addressOf(buffer.data())}, {"ATTR_NAME_BUFFER_SIZE", "157"}},
         {"ATTR_NAME_ARGUMENT_NAME=ATTR_NAME_BUFFER_SIZE", invalid}},
        {"0",
         {{"ATTR_NAME_BUFFER_ADDRESS", addressOf(buffer.data())}, {"ATTR_NAME_BUFFER_SIZE", "0"}},
         {"ATTR_NAME_ARGUMENT_NAME=ATTR_NAME_BUFFER_SIZE", invalid}},
        {"null address",
         {{"ATTR_NAME_BUFFER_ADDRESS", "0"}, {"ATTR_NAME_BUFFER_SIZE", "156"}},
         {"ATTR_NAME_ARGUMENT_NAME=ATTR_NAME_BUFFER_ADDRESS", invalid}},
    };
    for (const auto &row : refused) {
        freshController(row.name, 128);
        makeDrive(0x0203);
        EXPECT_EQ(row.expected,
                  attributesOf(performOnDrive(new Operations::SenseDeferredUpdate, row.arguments)))
            << row.name;
        EXPECT_TRUE(ctrl->bmicCommands().empty()) << row.name;
    }

    freshController("no number", 128);
    makeDrive(0x0203);
    drive->removeAttribute("ATTR_NAME_DEVICE_NUMBER");
    const Arguments whole = {{"ATTR_NAME_BUFFER_ADDRESS", addressOf(buffer.data())},
                             {"ATTR_NAME_BUFFER_SIZE", "156"}};
    EXPECT_EQ(std::vector<std::string>{"ATTR_NAME_STATUS=ATTR_VALUE_STATUS_FAILURE"},
              attributesOf(performOnDrive(new Operations::SenseDeferredUpdate, whole)));
    EXPECT_TRUE(ctrl->bmicCommands().empty());

    freshController("read refused", 128);
    makeDrive(0x0203);
    std::fill(buffer.begin(), buffer.end(), 0xEE);
    ctrl->queueBmicAnswer(SENSE_DEFERRED, Sim::SimBmicAnswer::checkCondition(5, 0x24, 0));
    result = performOnDrive(new Operations::SenseDeferredUpdate, whole);
    EXPECT_FALSE(result.isSuccess());
    EXPECT_EQ(Bytes(160, 0xEE), buffer);
}

// Names, kinds and argument descriptions: the status read is the one flash
// read; the update offers modes 5, 7 and 14 (7 the default), a transfer
// size under the segmented ones and a size bound by the mode.
TEST_F(DeferredUpdateTest, IdentityAndDescriptions) {
    Operations::PhysicalDriveWriteDeferredUpdate update;
    Operations::SenseDeferredUpdate sense;
    EXPECT_EQ("OPERATION_PHYSICAL_DRIVE_WRITE_DEFERRED_UPDATE", update.name());
    EXPECT_EQ("OPERATION_SENSE_DEFERRED_UPDATE_STATUS", sense.name());
    EXPECT_EQ(Core::DeviceOperation::TYPE_WRITE, update.type());
    EXPECT_EQ(Core::DeviceOperation::TYPE_READ, sense.type());
    EXPECT_EQ(7, update.flags());
    EXPECT_EQ(7, sense.flags());
    EXPECT_EQ((std::vector<std::string>{
                  "ATTR_NAME_BUFFER_ADDRESS ATTR_VALUE_INSTANCE_TYPE_NUMERIC "
                  "ATTR_VALUE_INSTANCE_RANGE_OPEN",
                  "  = \"\"",
                  "ATTR_NAME_SCSI_WRITE_BUFFER_MODE ATTR_VALUE_INSTANCE_TYPE_STRING "
                  "ATTR_VALUE_INSTANCE_RANGE_CLOSED",
                  "  = \"5\"",
                  "    ATTR_NAME_BUFFER_SIZE ATTR_VALUE_INSTANCE_TYPE_NUMERIC "
                  "ATTR_VALUE_INSTANCE_RANGE_OPEN max 16777215",
                  "      = \"\"",
                  "  = \"7\" default current",
                  "    ATTR_NAME_SCSI_WRITE_TRANSFER_SIZE ATTR_VALUE_INSTANCE_TYPE_NUMERIC "
                  "ATTR_VALUE_INSTANCE_RANGE_OPEN max 131072",
                  "      = \"32768\" default current",
                  "    ATTR_NAME_BUFFER_SIZE ATTR_VALUE_INSTANCE_TYPE_NUMERIC "
                  "ATTR_VALUE_INSTANCE_RANGE_OPEN max 4294967295",
                  "      = \"\"",
                  "  = \"14\"",
                  "    ATTR_NAME_SCSI_WRITE_TRANSFER_SIZE ATTR_VALUE_INSTANCE_TYPE_NUMERIC "
                  "ATTR_VALUE_INSTANCE_RANGE_OPEN max 131072",
                  "      = \"32768\" default current",
                  "    ATTR_NAME_BUFFER_SIZE ATTR_VALUE_INSTANCE_TYPE_NUMERIC "
                  "ATTR_VALUE_INSTANCE_RANGE_OPEN max 4294967295",
                  "      = \"\"",
              }),
              describe(update.pCapabilityImpl(drive)));
    EXPECT_EQ((std::vector<std::string>{
                  "ATTR_NAME_BUFFER_ADDRESS ATTR_VALUE_INSTANCE_TYPE_NUMERIC "
                  "ATTR_VALUE_INSTANCE_RANGE_OPEN",
                  "  = \"\"",
                  "ATTR_NAME_BUFFER_SIZE ATTR_VALUE_INSTANCE_TYPE_NUMERIC "
                  "ATTR_VALUE_INSTANCE_RANGE_OPEN",
                  "  = \"\"",
              }),
              describe(sense.pCapabilityImpl(drive)));
}

} // namespace
