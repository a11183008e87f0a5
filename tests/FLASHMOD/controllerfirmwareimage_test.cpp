#include "writeflasharraycontrollerfirmware.h"

#include "FLASHMOD/flashtestsupport.h"
#include "testutil/logcapture.h"
#include "testutil/tempdir.h"

#include "flashregistration.h"
#include "readfirmwarefile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace FlashTest;

namespace {

const uint8_t IMAGE_PAUSE = 0x98, IMAGE_RESUME = 0x99, COLLECT = 0xD2, FREE = 0xD3, FLASH = 0xF7;
const uint32_t SEGMENT = 16384;

// An image whose bytes tell their position apart.
Bytes imageOf(size_t size) {
    Bytes image(size);
    for (size_t i = 0; i < size; ++i)
        image[i] = uint8_t(i * 31 + i / 251);
    return image;
}

// The image's address; an empty image still names a place (its size says
// nothing is there).
std::string addressText(const Bytes &image) {
    static const unsigned char nowhere = 0;
    const unsigned char *at = image.empty() ? &nowhere : image.data();
    return std::to_string(reinterpret_cast<unsigned long>(at));
}

std::string asText(const Bytes &bytes) { return std::string(bytes.begin(), bytes.end()); }

class ControllerFirmwareImageTest : public FlashBench {
protected:
    void SetUp() override {
        FlashBench::SetUp();
        registerDeviceFlashErrorStatus(); // the flash-error row, once per process
        acceptTransfer();
    }
    void acceptTransfer() {
        for (uint8_t opcode : {IMAGE_PAUSE, IMAGE_RESUME, COLLECT, FREE, FLASH})
            ctrl->acceptBmicWrite(opcode);
    }
    Core::OperationReturn flash(const Arguments &arguments) {
        return perform(new Operations::WriteFlashArrayControllerFirmware, arguments);
    }
    Arguments bufferArguments(const Bytes &image) {
        return {{Flash::ATTR_NAME_BUFFER_ADDRESS, addressText(image)},
                {Flash::ATTR_NAME_BUFFER_SIZE, std::to_string(image.size())}};
    }

    TestUtil::TempDir folder;
};

const std::vector<unsigned> NOTHING;

// The opcodes of a transfer of count segments.
std::vector<unsigned> transferOf(size_t count, bool fileRoad) {
    std::vector<unsigned> out = {IMAGE_PAUSE, FREE};
    out.insert(out.end(), count, COLLECT);
    out.push_back(FLASH);
    if (fileRoad)
        out.push_back(FREE);
    out.push_back(IMAGE_RESUME);
    return out;
}

} // namespace

// From a buffer and from a file: pause, free, the segments of at most 16 KiB
// (segment i of N in the parameter as i low, N low, i high, N high; each
// carrying its bytes), flash, on the file road free again, resume. Every
// command is a write with parameter 0 but the segments; the buffer's flash
// waits 60 seconds, the file's the default. An empty image sends nothing:
// from a buffer that succeeds, an empty or unreadable file is a read error.
TEST_F(ControllerFirmwareImageTest, EachRoadSendsItsSequence) {
    const struct {
        const char *name;
        bool file;
        size_t size; // the file's or buffer's bytes
        std::vector<unsigned> opcodes;
    } rows[] = {
        {"empty buffer", false, 0, NOTHING},
        {"buffer, one segment", false, SEGMENT, transferOf(1, false)},
        {"buffer, one byte more", false, SEGMENT + 1, transferOf(2, false)},
        {"buffer, three segments", false, 2 * SEGMENT + 1, transferOf(3, false)},
        {"buffer, five full segments", false, 5 * SEGMENT, transferOf(5, false)},
        {"empty file", true, 0, NOTHING},
        {"file, one segment", true, SEGMENT, transferOf(1, true)},
        {"file, one byte more", true, SEGMENT + 1, transferOf(2, true)},
        {"file, five full segments", true, 5 * SEGMENT, transferOf(5, true)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const size_t before = ctrl->bmicCommands().size();
        const Bytes image = imageOf(row.size);
        Core::OperationReturn result =
            row.file ? flash({{Flash::ATTR_NAME_FIRMWARE_FILE_NAME,
                               folder.write(std::string(row.name) + ".bin", asText(image))}})
                     : flash(bufferArguments(image));
        const std::vector<Sim::SimBmicCommand> sent = receivedSince(before);
        EXPECT_EQ(row.opcodes, opcodesOf(sent));
        if (row.file && row.size == 0) {
            EXPECT_EQ(
                (std::vector<std::string>{"ATTR_NAME_OPERATION_FAILURE_REASON="
                                          "ATTR_VALUE_OPERATION_FAILURE_REASON_FILE_READ_ERROR",
                                          "ATTR_NAME_OPERATION_FAILURE_REASON_ERRNO=0",
                                          "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_FAILURE"}),
                attributesOf(result));
            continue;
        }
        EXPECT_EQ(std::vector<std::string>{"ATTR_NAME_STATUS=ATTR_VALUE_STATUS_SUCCESS"},
                  attributesOf(result));
        const uint32_t count = uint32_t((row.size + SEGMENT - 1) / SEGMENT);
        Bytes received;
        uint32_t index = 0;
        for (const Sim::SimBmicCommand &command : sent) {
            EXPECT_TRUE(command.write) << std::hex << unsigned(command.opcode);
            if (command.opcode != COLLECT) {
                EXPECT_EQ(0u, command.parameter) << std::hex << unsigned(command.opcode);
                EXPECT_TRUE(command.dataOut.empty()) << std::hex << unsigned(command.opcode);
                if (command.opcode == FLASH) {
                    EXPECT_EQ(row.file ? UNSET_TIMEOUT : 60u, command.timeoutSeconds);
                }
                continue;
            }
            ++index;
            const size_t length = std::min<size_t>(SEGMENT, row.size - received.size());
            EXPECT_EQ((index & 0xFF) | (count & 0xFF) << 8 | (index >> 8) << 16 |
                          (count >> 8) << 24,
                      command.parameter)
                << index;
            EXPECT_EQ(length, command.transferLength) << index;
            received.insert(received.end(), command.dataOut.begin(), command.dataOut.end());
        }
        EXPECT_EQ(image, received);
    }
    // Segment 2 of 3 as the command block carries it.
    const Bytes image = imageOf(2 * SEGMENT + 1);
    const size_t before = ctrl->bmicCommandsFor(COLLECT).size();
    flash(bufferArguments(image));
    ASSERT_EQ(before + 3, ctrl->bmicCommandsFor(COLLECT).size());
    const Bytes cdb = ctrl->bmicCommandsFor(COLLECT)[before + 1].cdb;
    EXPECT_EQ(BmicTest::hexBytes("27 00 00 00 03 02 D2 40 00 00"), cdb);
}

// The first segment the controller refuses ends the transfer: no flash, the
// file road's second free, then the resume; a refused flash keeps its status
// (the flash-error text for its row). Pause, free and resume change nothing,
// whatever they answer.
TEST_F(ControllerFirmwareImageTest, FailuresKeepTheirStatusAndStillResume) {
    const Sim::SimBmicAnswer ok;
    Sim::SimBmicAnswer flashError = Sim::SimBmicAnswer::checkCondition(5, 0x2C, 0x01);
    flashError.commandStatus = 255;
    const std::vector<std::string> refused = {
        "ATTR_NAME_SCSI_ASC=36",           "ATTR_NAME_SCSI_ASCQ=0",
        "ATTR_NAME_SCSI_COMMAND_STATUS=1", "ATTR_NAME_SCSI_SENSE_KEY=5",
        "ATTR_NAME_SCSI_STATUS=2",         "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_FAILURE"};
    const std::vector<std::string> flashErrorResult = {
        "ATTR_NAME_SCSI_ASC=44",
        "ATTR_NAME_SCSI_ASCQ=1",
        "ATTR_NAME_SCSI_COMMAND_STATUS=255",
        "ATTR_NAME_SCSI_SENSE_KEY=5",
        "ATTR_NAME_SCSI_STATUS=2",
        "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR"};
    const std::vector<std::string> success = {"ATTR_NAME_STATUS=ATTR_VALUE_STATUS_SUCCESS"};
    const struct {
        const char *name;
        bool file;
        uint8_t opcode;
        std::vector<Sim::SimBmicAnswer> answers;
        std::vector<unsigned> opcodes;
        std::vector<std::string> result;
    } rows[] = {
        {"buffer, third of five segments refused",
         false,
         COLLECT,
         {ok, ok, Sim::SimBmicAnswer::checkCondition(5, 0x24, 0)},
         {IMAGE_PAUSE, FREE, COLLECT, COLLECT, COLLECT, IMAGE_RESUME},
         refused},
        {"file, third of five segments refused",
         true,
         COLLECT,
         {ok, ok, Sim::SimBmicAnswer::checkCondition(5, 0x24, 0)},
         {IMAGE_PAUSE, FREE, COLLECT, COLLECT, COLLECT, FREE, IMAGE_RESUME},
         refused},
        {"buffer, first segment not delivered",
         false,
         COLLECT,
         {Sim::SimBmicAnswer::failure(EIO)},
         {IMAGE_PAUSE, FREE, COLLECT, IMAGE_RESUME},
         {"ATTR_NAME_LOW_LEVEL_STATUS=5",
          "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_COMMUNICATION_ERROR"}},
        {"buffer, flash error", false, FLASH, {flashError}, transferOf(5, false), flashErrorResult},
        {"file, flash error", true, FLASH, {flashError}, transferOf(5, true), flashErrorResult},
        {"pause refused",
         true,
         IMAGE_PAUSE,
         {Sim::SimBmicAnswer::failure(EIO)},
         transferOf(5, true),
         success},
        {"free refused twice",
         true,
         FREE,
         {Sim::SimBmicAnswer::checkCondition(5, 0x24, 0),
          Sim::SimBmicAnswer::checkCondition(5, 0x24, 0)},
         transferOf(5, true),
         success},
        {"resume refused",
         false,
         IMAGE_RESUME,
         {Sim::SimBmicAnswer::checkCondition(5, 0x24, 0)},
         transferOf(5, false),
         success},
    };
    const Bytes image = imageOf(5 * SEGMENT);
    const std::string file = folder.write("image.bin", asText(image));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        for (const Sim::SimBmicAnswer &answer : row.answers)
            ctrl->queueBmicAnswer(row.opcode, answer);
        const size_t before = ctrl->bmicCommands().size();
        Core::OperationReturn result = row.file
                                           ? flash({{Flash::ATTR_NAME_FIRMWARE_FILE_NAME, file}})
                                           : flash(bufferArguments(image));
        EXPECT_EQ(row.opcodes, opcodesSince(before));
        EXPECT_EQ(row.result, attributesOf(result));
    }
}

// TOFU asks for flash parameter 2, and then the buffer's flash keeps the
// default time-out; any other TOFU text is parameter 0.
TEST_F(ControllerFirmwareImageTest, TofuParameterAndTimeOut) {
    const struct {
        bool file;
        const char *tofu; // null: not set
        uint32_t parameter;
        uint32_t timeout;
    } rows[] = {
        {false, nullptr, 0, 60},
        {false, "ATTR_VALUE_TOFU_DISABLE", 0, 60},
        {false, "ATTR_VALUE_TOFU_ENABLE", 2, UNSET_TIMEOUT},
        {false, "ENABLE", 0, 60},
        {true, nullptr, 0, UNSET_TIMEOUT},
        {true, "ATTR_VALUE_TOFU_ENABLE", 2, UNSET_TIMEOUT},
    };
    const Bytes image = imageOf(100);
    const std::string file = folder.write("small.bin", asText(image));
    for (const auto &row : rows) {
        const std::string name =
            std::string(row.file ? "file" : "buffer") + ", " + (row.tofu ? row.tofu : "no TOFU");
        Arguments arguments = row.file ? Arguments{{Flash::ATTR_NAME_FIRMWARE_FILE_NAME, file}}
                                       : bufferArguments(image);
        if (row.tofu != nullptr)
            arguments.push_back({Flash::ATTR_NAME_TOFU, row.tofu});
        const size_t before = ctrl->bmicCommandsFor(FLASH).size();
        EXPECT_TRUE(flash(arguments).isSuccess()) << name;
        ASSERT_EQ(before + 1, ctrl->bmicCommandsFor(FLASH).size()) << name;
        const Sim::SimBmicCommand sent = ctrl->bmicCommandsFor(FLASH)[before];
        EXPECT_EQ(row.parameter, sent.parameter) << name;
        EXPECT_EQ(row.timeout, sent.timeoutSeconds) << name;
    }
}

// Arguments that cannot be flashed are refused before any command: no file
// and no whole buffer pair, a buffer address of 0 (or without digits), an
// image of more than 65535 segments, a command text that names no request.
// Both sources given: the buffer is flashed and the file never opened. A
// size with letters after its digits counts its digits; one without digits
// is 0 and sends nothing.
TEST_F(ControllerFirmwareImageTest, ArgumentsRefusedBeforeAnyCommand) {
    const Bytes image = imageOf(40);
    const std::string address = addressText(image);
    const std::string missingFile = folder.file("absent.bin");
    const std::vector<std::string> fileMissing = {
        "ATTR_NAME_ARGUMENT_NAME=ATTR_NAME_FIRMWARE_FILE_NAME",
        "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_ARGUMENT_MISSING"};
    auto invalid = [](const char *name) {
        return std::vector<std::string>{std::string("ATTR_NAME_ARGUMENT_NAME=") + name,
                                        "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_ARGUMENT_INVALID"};
    };
    const std::vector<std::string> success = {"ATTR_NAME_STATUS=ATTR_VALUE_STATUS_SUCCESS"};
    const struct {
        const char *name;
        Arguments arguments;
        std::vector<std::string> result;
        size_t segments; // sent, with the bytes of the image from its start
    } rows[] = {
        {"nothing", {}, fileMissing, 0},
        {"address alone", {{Flash::ATTR_NAME_BUFFER_ADDRESS, address}}, fileMissing, 0},
        {"size alone", {{Flash::ATTR_NAME_BUFFER_SIZE, "40"}}, fileMissing, 0},
        {"simple flash named, nothing else",
         {{Flash::ATTR_NAME_CMD, "ATTR_VALUE_CMD_SIMPLE_FLASH"}},
         fileMissing,
         0},
        {"address 0",
         {{Flash::ATTR_NAME_BUFFER_ADDRESS, "0"}, {Flash::ATTR_NAME_BUFFER_SIZE, "40"}},
         invalid("ATTR_NAME_BUFFER_ADDRESS"),
         0},
        {"address without digits",
         {{Flash::ATTR_NAME_BUFFER_ADDRESS, "buffer"}, {Flash::ATTR_NAME_BUFFER_SIZE, "40"}},
         invalid("ATTR_NAME_BUFFER_ADDRESS"),
         0},
        {"65536 segments",
         {{Flash::ATTR_NAME_BUFFER_ADDRESS, address},
          {Flash::ATTR_NAME_BUFFER_SIZE, std::to_string(65535ul * SEGMENT + 1)}},
         invalid("ATTR_NAME_BUFFER_SIZE"),
         0},
        {"largest size",
         {{Flash::ATTR_NAME_BUFFER_ADDRESS, address}, {Flash::ATTR_NAME_BUFFER_SIZE, "4294967295"}},
         invalid("ATTR_NAME_BUFFER_SIZE"),
         0},
        {"a command of no request",
         {{Flash::ATTR_NAME_CMD, "ATTR_VALUE_CMD_OFA_REBOOT"},
          {Flash::ATTR_NAME_FIRMWARE_FILE_NAME, missingFile}},
         invalid("ATTR_NAME_CMD"),
         0},
        {"buffer and a file that does not exist",
         {{Flash::ATTR_NAME_BUFFER_ADDRESS, address},
          {Flash::ATTR_NAME_BUFFER_SIZE, "40"},
          {Flash::ATTR_NAME_FIRMWARE_FILE_NAME, missingFile}},
         success,
         40},
        {"size with letters after its digits",
         {{Flash::ATTR_NAME_BUFFER_ADDRESS, address}, {Flash::ATTR_NAME_BUFFER_SIZE, "12 bytes"}},
         success,
         12},
        {"size without digits",
         {{Flash::ATTR_NAME_BUFFER_ADDRESS, address}, {Flash::ATTR_NAME_BUFFER_SIZE, "all"}},
         success,
         0},
    };
    for (const auto &row : rows) {
        const size_t before = ctrl->bmicCommandsFor(COLLECT).size();
        const size_t allBefore = ctrl->bmicCommands().size();
        EXPECT_EQ(row.result, attributesOf(flash(row.arguments))) << row.name;
        const std::vector<Sim::SimBmicCommand> collected = receivedSince(COLLECT, before);
        if (row.segments == 0) {
            EXPECT_EQ(NOTHING, opcodesSince(allBefore)) << row.name;
            continue;
        }
        ASSERT_EQ(1u, collected.size()) << row.name;
        EXPECT_EQ(Bytes(image.begin(), image.begin() + long(row.segments)), collected[0].dataOut)
            << row.name;
    }
}

// The file reader refuses what it cannot hand on whole: a length beyond 32
// bits (EFBIG; it would be cut to its low bits) and a read shorter than the
// length (EIO; part of an image). Nothing is sent for either.
TEST_F(ControllerFirmwareImageTest, FilesThatCannotBeHandedOnWhole) {
    const std::string huge = folder.file("huge.bin");
    const int fd = ::open(huge.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_LE(0, fd);
    ASSERT_EQ(0, ::ftruncate(fd, off_t(4294967296LL + 16))); // sparse: no blocks written
    ::close(fd);
    // A system file that reports a page of length and reads a few bytes.
    const std::string shortRead = "/sys/devices/system/cpu/online";
    std::FILE *probe = std::fopen(shortRead.c_str(), "rb");
    ASSERT_NE(nullptr, probe) << shortRead;
    std::fclose(probe);

    const struct {
        const char *name;
        std::string path;
        int error;
    } rows[] = {
        {"longer than 4 GiB", huge, EFBIG},
        {"shorter read than its length", shortRead, EIO},
        {"absent", folder.file("absent.bin"), ENOENT},
    };
    for (const auto &row : rows) {
        unsigned int size = 7;
        unsigned char *buffer = nullptr;
        Core::OperationReturn read;
        readFirmwareFile(row.path, size, buffer, read);
        EXPECT_EQ(7u, size) << row.name;
        EXPECT_EQ(nullptr, buffer) << row.name;
        EXPECT_EQ((std::vector<std::string>{"ATTR_NAME_OPERATION_FAILURE_REASON="
                                            "ATTR_VALUE_OPERATION_FAILURE_REASON_FILE_READ_ERROR",
                                            "ATTR_NAME_OPERATION_FAILURE_REASON_ERRNO=" +
                                                std::to_string(row.error),
                                            "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_FAILURE"}),
                  attributesOf(read))
            << row.name;
        const size_t before = ctrl->bmicCommands().size();
        EXPECT_FALSE(flash({{Flash::ATTR_NAME_FIRMWARE_FILE_NAME, row.path}}).isSuccess())
            << row.name;
        EXPECT_EQ(NOTHING, opcodesSince(before)) << row.name;
    }
    // A file that reads whole.
    unsigned int size = 0;
    unsigned char *buffer = nullptr;
    Core::OperationReturn read;
    readFirmwareFile(folder.write("three.bin", "abc"), size, buffer, read);
    ASSERT_NE(nullptr, buffer);
    EXPECT_EQ("abc", std::string(reinterpret_cast<char *>(buffer), size));
    EXPECT_TRUE(read.isSuccess());
    delete[] buffer;
}

// The buffer road logs each segment (debug-log category 2) as transferred,
// and the one that fails as failed to transfer.
TEST_F(ControllerFirmwareImageTest, BufferRoadLogsEachSegment) {
    const Bytes image = imageOf(SEGMENT + 5);
    ctrl->queueBmicAnswer(COLLECT, Sim::SimBmicAnswer());
    ctrl->queueBmicAnswer(COLLECT, Sim::SimBmicAnswer::checkCondition(5, 0x24, 0));
    TestUtil::LogCapture log(0x2);
    EXPECT_FALSE(flash(bufferArguments(image)).isSuccess());
    std::vector<std::string> segments;
    for (const std::string &line : log.lines())
        if (line.find("Firmware segment") == 0)
            segments.push_back(line);
    EXPECT_EQ((std::vector<std::string>{"Firmware segment (16384 B) 1/2 transferred",
                                        "Firmware segment (5 B) 2/2 failed to transfer"}),
              segments);
}
