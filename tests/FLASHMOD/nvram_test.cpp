/*
 * Runs the NVRAM write and read operations against the simulated controller and checks the
 * commands it received, the result attributes and the files left on disk. NVRAM contents travel
 * under opcode 0x46, while opcode 0x65 asks a box for its bays and so decides which ids are
 * offered. A typical test sets the firmware family, prepares the controller's answers, performs an
 * operation and then inspects the recorded commands. Answers have to be in place before the
 * operation runs. The last test registers the module for real and therefore runs in a fresh
 * process.
 */
#include "readNVRAM.h"
#include "writeflashbackplaneNVRAM.h"

#include "FLASHMOD/flashtestsupport.h"

#include "deviceoperationregistration.h"
#include "flashregistration.h"
#include "testutil/freshprocess.h"
#include "testutil/tempdir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace FlashTest;

namespace {

// Both are opcodes as they appear in byte 6 of the command block.
const uint8_t NVRAM = 0x46;
const uint8_t BUS = 0x65;
// The two families serve as opposites: JOSKAR offers ids 1 and 8 without any bays, KARBISTO offers
// neither and depends on the bays alone.
const char *const JOSKAR = "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_JOSKAR";
const char *const KARBISTO = "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KARBISTO";

namespace NvramArgs = Interface::FlashMod::NVRAM;

// Bytes rise by 7 modulo 256, so pattern(3, 1) is 1, 8, 15. Because 7 is odd, 256 bytes in a row
// are all different and the sequence then repeats: byte 256 equals byte 0. Two calls with the same
// seed agree over their common length.
Bytes pattern(size_t size, uint8_t seed) {
    Bytes out(size);
    for (size_t i = 0; i < size; ++i)
        out[i] = uint8_t(seed + i * 7);
    return out;
}

// A bus parameters reply of a box with that many bays.
Bytes busReply(uint8_t bays) {
    // Only the byte at offset 266 carries the bay count; the rest of the 1536 bytes stays zero.
    Bytes reply(1536, 0);
    reply[266] = bays;
    return reply;
}

// Binary mode keeps the bytes unchanged. A file that cannot be opened reads as an empty string, so
// a comparison with non-empty contents fails instead of stopping the test.
std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class NvramTest : public FlashBench {
protected:
    // The base class has to run first, because it makes the controller device that the family is
    // set on. JOSKAR is the default here since it accepts the ids most tests use.
    void SetUp() override {
        FlashBench::SetUp();
        registerDeviceFlashErrorStatus();
        setOnController({{"ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY", JOSKAR}});
    }

    // The controller writes id's NVRAM and answers its reads with reply.
    void nvramOf(uint8_t id, const Bytes &reply) {
        // The reply is filed under the parameter of the read, whose top byte is the id: id 4 gives
        // 0x04000000. The write goes to the same id but has its flag in the next byte, so it needs
        // the separate acceptance.
        ctrl->acceptBmicWrite(NVRAM);
        ctrl->setBmicReply(NVRAM, uint32_t(id) << 24, 0, reply);
    }

    // Passes only the address and size of the image, as texts, so the image must stay alive and
    // unmoved until perform returns. The id is a text too, in the form a caller would set it.
    Core::OperationReturn write(const Bytes &image, const std::string &id) {
        return perform(new Operations::WriteFlashNVRAM,
                       {{NvramArgs::ATTR_NAME_BUFFER_ADDRESS, addressOfBytes(image)},
                        {NvramArgs::ATTR_NAME_BUFFER_SIZE, std::to_string(image.size())},
                        {NvramArgs::ATTR_NAME_BMIC_I2C_ID, id}});
    }

    // The address goes out as a decimal number, the form in which the operation takes its buffer
    // argument.
    static std::string addressOfBytes(const Bytes &bytes) {
        return std::to_string(reinterpret_cast<unsigned long>(bytes.data()));
    }
};

// The complete attribute lists for a plain success and a plain failure: a result that also names
// an argument or carries SCSI details does not compare equal.
const std::vector<std::string> NVRAM_SUCCESS = {"ATTR_NAME_STATUS=ATTR_VALUE_STATUS_SUCCESS"};
const std::vector<std::string> NVRAM_FAILURE = {"ATTR_NAME_STATUS=ATTR_VALUE_STATUS_FAILURE"};

// The write sends the whole image with the write flag, then reads back as
// much into a 256-byte buffer; the first 256 bytes (all of a shorter image)
// must come back as written, or the write failed.
TEST_F(NvramTest, WriteThenVerify) {
    // Longer than the 256-byte read-back buffer, so that rows can place a difference on either
    // side of its end.
    const Bytes image = pattern(300, 1);
    const struct {
        const char *name;
        Bytes image;
        Bytes readBack;
        std::vector<std::string> expected;
    } rows[] = {
        {"300 bytes, first 256 back", image, Bytes(image.begin(), image.begin() + 256),
         NVRAM_SUCCESS},
        {"300 bytes, byte 255 differs", image,
         [&image] {
             // Byte 255 is the last one inside the window, so changing a single bit there must
             // still be noticed.
             Bytes back(image.begin(), image.begin() + 256);
             back[255] ^= 1;
             return back;
         }(),
         NVRAM_FAILURE},
        {"300 bytes, byte 256 differs (beyond the window)", image,
         [&image] {
             // Here the reply keeps all 300 bytes and the changed byte is the first one past the
             // window, so the write counts as good.
             Bytes back(image);
             back[256] ^= 1;
             return back;
         }(),
         NVRAM_SUCCESS},
        {"10 bytes, compared over their own length", pattern(10, 9),
         [] {
             // The reply is padded to 256 bytes with 0xAA. Only the first ten may be compared; a
             // comparison over the whole buffer would take the padding for a mismatch.
             Bytes back = pattern(10, 9);
             back.resize(256, 0xAA);
             return back;
         }(),
         NVRAM_SUCCESS},
        {"10 bytes, one differs", pattern(10, 9), pattern(10, 10), NVRAM_FAILURE},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // A new controller for each row keeps the count of two commands below from including
        // earlier rows. Its device has no family yet, hence the call that follows.
        freshController(row.name, 128);
        setOnController({{"ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY", JOSKAR}});
        nvramOf(4, row.readBack);
        EXPECT_EQ(row.expected, attributesOf(write(row.image, "4")));

        // The write comes first and the read-back second; both are recorded even where the
        // comparison fails afterwards.
        const std::vector<Sim::SimBmicCommand> sent = ctrl->bmicCommandsFor(NVRAM);
        ASSERT_EQ(2u, sent.size());
        // The length travels high byte first in bytes 7 and 8: 300 is 0x012C, so high is 0x01 and
        // low is 0x2C.
        const uint8_t high = uint8_t(row.image.size() >> 8), low = uint8_t(row.image.size());
        // Byte 2 is the id, and the 0x01 in byte 3 is the write flag, which the read-back lacks.
        // The first byte is 0x27 for the write and 0x26 for the read.
        EXPECT_EQ((Bytes{0x27, 0x00, 0x04, 0x01, 0x00, 0x00, 0x46, high, low, 0x00}), sent[0].cdb);
        EXPECT_EQ(row.image, sent[0].dataOut);
        EXPECT_EQ((Bytes{0x26, 0x00, 0x04, 0x00, 0x00, 0x00, 0x46, high, low, 0x00}), sent[1].cdb);
        // The buffer stays at 256 bytes whatever the image length in the command says, both for 10
        // and for 300 bytes.
        EXPECT_EQ(256u, sent[1].bufferSize);
    }
}

// A failed write is not read back; a failed read-back reports its status.
TEST_F(NvramTest, FailedCommands) {
    const Bytes image = pattern(64, 3);
    // Sense code 0x24 shows up as decimal 36 in the result. It is not the 0x2C of the flash-error
    // row, so the status remains the general failure even though that row is registered.
    ctrl->queueBmicAnswer(NVRAM, Sim::SimBmicAnswer::checkCondition(5, 0x24, 0));
    EXPECT_EQ((std::vector<std::string>{"ATTR_NAME_SCSI_ASC=36", "ATTR_NAME_SCSI_ASCQ=0",
                                        "ATTR_NAME_SCSI_COMMAND_STATUS=1",
                                        "ATTR_NAME_SCSI_SENSE_KEY=5", "ATTR_NAME_SCSI_STATUS=2",
                                        "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_FAILURE"}),
              attributesOf(write(image, "5")));
    // One command means that the refused write was not followed by a read-back.
    EXPECT_EQ(1u, ctrl->bmicCommandsFor(NVRAM).size());

    freshController("read-back fails", 128);
    setOnController({{"ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY", JOSKAR}});
    // Queued answers are used in the order given: the empty one lets the write succeed, the second
    // makes the read-back fail with EIO. That is 5 in the low-level status, and the result speaks
    // of communication instead of a mismatch.
    ctrl->acceptBmicWrite(NVRAM);
    ctrl->queueBmicAnswer(NVRAM, Sim::SimBmicAnswer());
    ctrl->queueBmicAnswer(NVRAM, Sim::SimBmicAnswer::failure(EIO));
    EXPECT_EQ((std::vector<std::string>{"ATTR_NAME_LOW_LEVEL_STATUS=5",
                                        "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_COMMUNICATION_ERROR"}),
              attributesOf(write(image, "5")));
    EXPECT_EQ(2u, ctrl->bmicCommandsFor(NVRAM).size());
}

// What the write refuses before any command: missing arguments (the last
// one named), id 1 on a family without it (also over a missing argument),
// ids above 255 (257 would address id 1), a size or address of 0, id 8 on a
// family without it, an image the 16-bit length cannot carry.
TEST_F(NvramTest, WriteRefusals) {
    // Only 16 bytes long, also for the row that claims 65536; that row depends on the refusal
    // coming before the buffer is used.
    const Bytes image = pattern(16, 1);
    const std::string address = addressOfBytes(image);
    const std::string invalid = "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_ARGUMENT_INVALID";
    const std::string idNamed = "ATTR_NAME_ARGUMENT_NAME=ATTR_NAME_BMIC_I2C_ID";
    // The expected lists differ in whether the argument is named: a bad id is named when it is
    // above 255 or is id 1 on KARBISTO, but id 8 on KARBISTO, a zero size and a zero address give
    // the bare status. In 16 bits 65536 would become 0, and 264 in 8 bits would become 8.
    const struct {
        const char *name;
        const char *family;
        Arguments arguments;
        std::vector<std::string> expected;
    } rows[] = {
        {"nothing", JOSKAR, {}, {idNamed, "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_ARGUMENT_MISSING"}},
        {"id 1 on KARBISTO, address missing",
         KARBISTO,
         {{"ATTR_NAME_BUFFER_SIZE", "16"}, {"ATTR_NAME_BMIC_I2C_ID", "1"}},
         {idNamed, invalid}},
        {"id 257",
         JOSKAR,
         {{"ATTR_NAME_BUFFER_ADDRESS", address},
          {"ATTR_NAME_BUFFER_SIZE", "16"},
          {"ATTR_NAME_BMIC_I2C_ID", "257"}},
         {idNamed, invalid}},
        {"id 264 on KARBISTO",
         KARBISTO,
         {{"ATTR_NAME_BUFFER_ADDRESS", address},
          {"ATTR_NAME_BUFFER_SIZE", "16"},
          {"ATTR_NAME_BMIC_I2C_ID", "264"}},
         {idNamed, invalid}},
        {"size 0",
         JOSKAR,
         {{"ATTR_NAME_BUFFER_ADDRESS", address},
          {"ATTR_NAME_BUFFER_SIZE", "0"},
          {"ATTR_NAME_BMIC_I2C_ID", "4"}},
         {invalid}},
        {"address 0",
         JOSKAR,
         {{"ATTR_NAME_BUFFER_ADDRESS", "0"},
          {"ATTR_NAME_BUFFER_SIZE", "16"},
          {"ATTR_NAME_BMIC_I2C_ID", "4"}},
         {invalid}},
        {"id 8 on KARBISTO",
         KARBISTO,
         {{"ATTR_NAME_BUFFER_ADDRESS", address},
          {"ATTR_NAME_BUFFER_SIZE", "16"},
          {"ATTR_NAME_BMIC_I2C_ID", "8"}},
         {invalid}},
        {"65536 bytes",
         JOSKAR,
         {{"ATTR_NAME_BUFFER_ADDRESS", address},
          {"ATTR_NAME_BUFFER_SIZE", "65536"},
          {"ATTR_NAME_BMIC_I2C_ID", "4"}},
         {"ATTR_NAME_ARGUMENT_NAME=ATTR_NAME_BUFFER_SIZE", invalid}},
    };
    // The family is set anew for every row because the device is new, and the arguments go in
    // directly rather than through write(), which could not leave one out.
    for (const auto &row : rows) {
        makeController(128);
        setOnController({{"ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY", row.family}});
        EXPECT_EQ(row.expected,
                  attributesOf(perform(new Operations::WriteFlashNVRAM, row.arguments)))
            << row.name;
    }
    // Refusals must happen before anything is sent, so neither a write nor a bus read may be on
    // record.
    EXPECT_TRUE(ctrl->bmicCommands().empty());
}

// The ids offered: 1 and 8 by family, 4 and 5 when box 0 or 1 reports bays
// (a failed read leaves the id out); without one the description names no
// argument and says why. The read never offers 8.
TEST_F(NvramTest, OfferedIds) {
    // Box 0 decides about id 4 and box 1 about id 5. In the TULVANE row box 0 has one bay and box
    // 1 fails, so 4 is offered, 5 is not, and 8 comes from the family.
    const struct {
        const char *name;
        const char *family;
        int box0, box1; // bays, or -1: the read fails
        std::vector<std::string> write, read;
    } rows[] = {
        {"JOSKAR, bays in both boxes",
         JOSKAR,
         2,
         4,
         {"= \"1\"", "= \"4\"", "= \"5\"", "= \"8\""},
         {"= \"1\"", "= \"4\"", "= \"5\""}},
        {"TULVANE, box 1 fails",
         "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_TULVANE",
         1,
         -1,
         {"= \"4\"", "= \"8\""},
         {"= \"4\""}},
        {"KARBISTO, no bays", KARBISTO, 0, 0, {}, {}},
        {"KARBISTO, both fail", KARBISTO, -1, -1, {}, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        freshController(row.name, 128);
        setOnController({{"ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY", row.family}});
        // One pass of answers for the writer and one for the reader, as each asks both boxes on
        // its own. The order within a pass matters, since a queued answer goes to the next bus
        // command whichever box it asks about.
        for (int pass = 0; pass < 2; ++pass) {
            for (uint32_t box = 0; box < 2; ++box) {
                const int bays = box == 0 ? row.box0 : row.box1;
                if (bays < 0)
                    ctrl->queueBmicAnswer(BUS, Sim::SimBmicAnswer::checkCondition(5, 0x24, 0));
                else
                    ctrl->queueBmicAnswer(BUS, Sim::SimBmicAnswer::reply(busReply(uint8_t(bays))));
            }
        }
        Operations::WriteFlashNVRAM writer;
        Operations::ReadNVRAM reader;
        // The writer's description is built first and uses up the first two answers, the reader's
        // takes the other two.
        const std::vector<std::string> written = describe(writer.pCapabilityImpl(controllerDevice));
        const std::vector<std::string> read = describe(reader.pCapabilityImpl(controllerDevice));
        const std::vector<Sim::SimBmicCommand> bus = ctrl->bmicCommandsFor(BUS);
        ASSERT_EQ(4u, bus.size());
        // Confirms that box 0 was asked before box 1 both times, which the queued answers above
        // rely on.
        EXPECT_EQ((std::vector<uint32_t>{0, 1, 0, 1}), PhysicalDriveTest::parametersOf(bus));
        // In these rows an empty write list goes with an empty read list, so one test covers both.
        if (row.write.empty()) {
            EXPECT_TRUE(written.empty());
            EXPECT_TRUE(read.empty());
            Operations::WriteFlashNVRAM again;
            // The four earlier answers are used up by now, so a third description needs two of its
            // own. Zero bays on a family without ids 1 and 8 leaves nothing to offer, which is
            // what the reason reports.
            ctrl->queueBmicAnswer(BUS, Sim::SimBmicAnswer::reply(busReply(0)));
            ctrl->queueBmicAnswer(BUS, Sim::SimBmicAnswer::reply(busReply(0)));
            EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_NVRAM_NOT_FOUND",
                      again.pCapabilityImpl(controllerDevice)
                          ->getAttributeAsString("ATTR_NAME_UNAVAILABLE_REASON"));
            continue;
        }
        // The lines follow the format of describe(): a class at the left edge and its values two
        // spaces deeper. Address and size have "0" as their value, without a default mark.
        std::vector<std::string> expectedWrite = {
            "ATTR_NAME_BUFFER_ADDRESS ATTR_VALUE_INSTANCE_TYPE_NUMERIC "
            "ATTR_VALUE_INSTANCE_RANGE_OPEN",
            "  = \"0\"",
            "ATTR_NAME_BUFFER_SIZE ATTR_VALUE_INSTANCE_TYPE_NUMERIC ATTR_VALUE_INSTANCE_RANGE_OPEN",
            "  = \"0\"",
            "ATTR_NAME_BMIC_I2C_ID ATTR_VALUE_INSTANCE_TYPE_STRING "
            "ATTR_VALUE_INSTANCE_RANGE_CLOSED"};
        // The ids are expected in rising order, without default or current marks.
        for (const std::string &id : row.write)
            expectedWrite.push_back("  " + id);
        EXPECT_EQ(expectedWrite, written);
        // Unlike the write, the read starts with an output file name whose empty value is marked
        // as the default.
        std::vector<std::string> expectedRead = {
            "ATTR_NAME_OUTPUT_FILE_NAME ATTR_VALUE_INSTANCE_TYPE_STRING "
            "ATTR_VALUE_INSTANCE_RANGE_OPEN",
            "  = \"\" default",
            "ATTR_NAME_BMIC_I2C_ID ATTR_VALUE_INSTANCE_TYPE_STRING "
            "ATTR_VALUE_INSTANCE_RANGE_CLOSED"};
        for (const std::string &id : row.read)
            expectedRead.push_back("  " + id);
        EXPECT_EQ(expectedRead, read);
    }
}

// Availability, first refusal winning: controller status, activation (a
// pending initiation blocks the write only), family (no bus read then), for
// the read a firmware version of at least 0.02, then an offered id.
TEST_F(NvramTest, Availability) {
    typedef std::map<std::string, std::string> Texts;
    // The full text is compared, so the comment that accompanies the reason must match to the
    // letter.
    const std::string ofa = "ATTR_VALUE_UNAVAILABLE_REASON_OFA_ACTIVE | The controller is "
                            "performing Online Firmware Activation or delay <= 1 minute, config "
                            "changes are disabled.";
    const std::string upgrade = "ATTR_VALUE_UNAVAILABLE_REASON_REQUIRE_CONTROLLER_FIRMWARE_UPGRADE";
    // The rows vary one condition at a time. A controller without a firmware version passes the
    // read's version check, whereas a version without a leading number, such as "v2", is refused
    // like 0.01.
    const struct {
        const char *name;
        Texts controller;
        uint8_t bays;
        size_t askingFilters; // of the two, those that ask for the ids
        std::string write, read;
    } rows[] = {
        {"JOSKAR",
         {{"ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY", JOSKAR}},
         0,
         2,
         "available",
         "available"},
        {"other family",
         {{"ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY", "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_BELTAK"}},
         0,
         0,
         "ATTR_VALUE_UNAVAILABLE_REASON_OPERATION_NOT_SUPPORTED",
         "ATTR_VALUE_UNAVAILABLE_REASON_OPERATION_NOT_SUPPORTED"},
        {"activation pending",
         {{"ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY", JOSKAR},
          {"ATTR_NAME_OFA_STATUS", "ATTR_VALUE_OFA_STATUS_INITIATE_PENDING"}},
         0,
         1,
         ofa,
         "available"},
        {"firmware 0.01",
         {{"ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY", JOSKAR}, {"ATTR_NAME_FIRMWARE_VERSION", "0.01"}},
         0,
         1,
         "available",
         upgrade},
        {"firmware 1.50",
         {{"ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY", JOSKAR}, {"ATTR_NAME_FIRMWARE_VERSION", "1.50"}},
         0,
         2,
         "available",
         "available"},
        {"firmware without a number",
         {{"ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY", JOSKAR}, {"ATTR_NAME_FIRMWARE_VERSION", "v2"}},
         0,
         1,
         "available",
         upgrade},
        {"KARBISTO without bays",
         {{"ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY", KARBISTO}},
         0,
         2,
         "ATTR_VALUE_UNAVAILABLE_REASON_NVRAM_NOT_FOUND",
         "ATTR_VALUE_UNAVAILABLE_REASON_NVRAM_NOT_FOUND"},
        {"KARBISTO with bays in box 1",
         {{"ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY", KARBISTO}},
         3,
         2,
         "available",
         "available"},
    };
    // The same two operations serve all rows, so a verdict has to come from the device handed in
    // and not from an earlier row.
    Operations::WriteFlashNVRAM writer;
    Operations::ReadNVRAM reader;
    for (const auto &row : rows) {
        freshController(row.name, 128);
        setOnController(row.controller);
        // The status is set to OK in every row, so that the first check passes and the later ones
        // can decide.
        setOnController({{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_OK"}});
        // Box 0 never has bays here and box 1 has those of the row. In the last row the 3 bays
        // make id 5 the only one offered, which is enough for both operations.
        ctrl->setBmicReply(BUS, 0, 0, busReply(0));
        ctrl->setBmicReply(BUS, 1, 0, busReply(row.bays));
        EXPECT_EQ(row.write, verdictText(writer.pFilterImpl()->apply(controllerDevice)))
            << row.name;
        EXPECT_EQ(row.read, verdictText(reader.pFilterImpl()->apply(controllerDevice))) << row.name;
        // A filter that gets as far as the ids asks both boxes, one that refuses earlier asks
        // none. With activation pending only the read gets there, which makes 2 * 1 = 2 commands.
        EXPECT_EQ(2 * row.askingFilters, ctrl->bmicCommandsFor(BUS).size()) << row.name;
    }
}

// The read writes exactly the 256 bytes it fetched into the file, whole or
// not at all: replacing an existing file, also when the controller keeps a
// longer reply length; an empty path is refused before the read; a file that
// cannot be made fails and leaves nothing behind.
TEST_F(NvramTest, ReadToFile) {
    TestUtil::TempDir folder;
    const Bytes nvram = pattern(256, 5);
    nvramOf(5, nvram);
    // The file already exists with shorter contents, so success also shows that it was replaced
    // and not appended to.
    const std::string path = folder.write("nvram.bin", "an older file");
    Core::OperationReturn result =
        perform(new Operations::ReadNVRAM, {{NvramArgs::ATTR_NAME_OUTPUT_FILE_NAME, path},
                                            {NvramArgs::ATTR_NAME_BMIC_I2C_ID, "5"}});
    EXPECT_EQ(NVRAM_SUCCESS, attributesOf(result));
    EXPECT_EQ(std::string(nvram.begin(), nvram.end()), readFile(path));
    std::vector<Sim::SimBmicCommand> sent = ctrl->bmicCommandsFor(NVRAM);
    ASSERT_EQ(1u, sent.size());
    // The id 5 is in byte 2 and the length 0x0100, which is 256, in bytes 7 and 8; byte 3 has no
    // write flag.
    EXPECT_EQ((Bytes{0x26, 0x00, 0x05, 0x00, 0x00, 0x00, 0x46, 0x01, 0x00, 0x00}), sent[0].cdb);
    EXPECT_EQ(256u, sent[0].bufferSize);

    // A reply length of 512 on record: the buffer grows, the file does not.
    freshController("longer reply on record", 128);
    setOnController({{"ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY", JOSKAR}});
    // The recorded length has to be set before the read, because the buffer is sized from it: 512
    // bytes instead of 256.
    controllerDevice->setOpcodeCounter(NVRAM, 512);
    nvramOf(8, pattern(512, 6));
    const std::string longer = folder.file("longer.bin");
    result = perform(new Operations::ReadNVRAM, {{NvramArgs::ATTR_NAME_OUTPUT_FILE_NAME, longer},
                                                 {NvramArgs::ATTR_NAME_BMIC_I2C_ID, "8"}});
    EXPECT_EQ(NVRAM_SUCCESS, attributesOf(result));
    // The second half of the 512-byte pattern repeats the first, so it is the length of the file
    // that shows whether only 256 bytes were written.
    const Bytes first = pattern(256, 6);
    EXPECT_EQ(std::string(first.begin(), first.end()), readFile(longer));
    sent = ctrl->bmicCommandsFor(NVRAM);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(512u, sent[0].bufferSize);
    // Id 8 is missing from the ids the read offers, yet performing the read with it works: 8 << 24
    // is 0x08000000.
    EXPECT_EQ(0x08000000u, sent[0].parameter) << "id 8 is sent as given";

    freshController("no path", 128);
    setOnController({{"ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY", JOSKAR}});
    result = perform(new Operations::ReadNVRAM, {{NvramArgs::ATTR_NAME_OUTPUT_FILE_NAME, ""},
                                                 {NvramArgs::ATTR_NAME_BMIC_I2C_ID, "5"}});
    EXPECT_EQ((std::vector<std::string>{"ATTR_NAME_ARGUMENT_NAME=ATTR_NAME_OUTPUT_FILE_NAME",
                                        "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_ARGUMENT_INVALID"}),
              attributesOf(result));
    // The path is checked first; with an empty one the controller is not asked at all.
    EXPECT_TRUE(ctrl->bmicCommands().empty());

    freshController("cannot be made", 128);
    setOnController({{"ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY", JOSKAR}});
    // A good reply is in place, so the failure below comes from the missing folder and not from
    // the command.
    nvramOf(5, nvram);
    result = perform(new Operations::ReadNVRAM,
                     {{NvramArgs::ATTR_NAME_OUTPUT_FILE_NAME, folder.file("missing/nvram.bin")},
                      {NvramArgs::ATTR_NAME_BMIC_I2C_ID, "5"}});
    EXPECT_EQ(NVRAM_FAILURE, attributesOf(result));
    // The exact listing shows that neither a partial file nor a staged one was left, and that no
    // folder was made for the path.
    EXPECT_EQ((std::vector<std::string>{"longer.bin", "nvram.bin"}),
              TestUtil::namesIn(folder.path()));

    // A folder in the way of the name: the staged file cannot replace it.
    std::filesystem::create_directory(folder.file("taken"));
    // The controller still has its reply for id 5, so the read itself gets through and the failure
    // arises when the file is put in place.
    result = perform(new Operations::ReadNVRAM,
                     {{NvramArgs::ATTR_NAME_OUTPUT_FILE_NAME, folder.file("taken")},
                      {NvramArgs::ATTR_NAME_BMIC_I2C_ID, "5"}});
    EXPECT_EQ(NVRAM_FAILURE, attributesOf(result));
    // The folder is still there under its name, and no staged file remains beside it.
    EXPECT_EQ((std::vector<std::string>{"longer.bin", "nvram.bin", "taken"}),
              TestUtil::namesIn(folder.path()));

    // Missing arguments and id 1 on a family without it send nothing.
    freshController("refused", 128);
    setOnController({{"ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY", KARBISTO}});
    // With nothing set, the id is the argument named, although the file name is missing as well.
    EXPECT_EQ((std::vector<std::string>{"ATTR_NAME_ARGUMENT_NAME=ATTR_NAME_BMIC_I2C_ID",
                                        "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_ARGUMENT_MISSING"}),
              attributesOf(perform(new Operations::ReadNVRAM)));
    // The path is usable here, so the refusal is due to id 1 alone, which KARBISTO does not have.
    EXPECT_EQ((std::vector<std::string>{"ATTR_NAME_ARGUMENT_NAME=ATTR_NAME_BMIC_I2C_ID",
                                        "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_ARGUMENT_INVALID"}),
              attributesOf(
                  perform(new Operations::ReadNVRAM, {{NvramArgs::ATTR_NAME_OUTPUT_FILE_NAME, path},
                                                      {NvramArgs::ATTR_NAME_BMIC_I2C_ID, "1"}})));
    EXPECT_TRUE(ctrl->bmicCommands().empty());
}

// A re-enumeration that runs nothing but lists the write operations, each
// after its filter.
struct WritesListed : Core::Device::ReenumeratePredicate {
    // Returning false from these keeps the re-enumeration from running association, discovery and
    // read operations, whose commands would blur the count of bus reads.
    bool RunAssociationOperation(Core::DevicePtr, const std::string &) override { return false; }
    bool RunDiscoverOperation(Core::DevicePtr, const std::string &) override { return false; }
    bool RunReadOperation(Core::DevicePtr, const std::string &) override { return false; }
    // The pass stays on the controller itself and does not go down to devices below it.
    bool Recurse(Core::DevicePtr, bool) override { return false; }
    // False means that write operations are not skipped, so their filters run and decide whether
    // they are listed.
    bool SkipWriteOperations() override { return false; }
    bool MarkChildrenStale(Core::DevicePtr) override { return false; }
};

// The bench before the flash module registers (it registers once a process).
class NvramListingTest : public FlashBench {};

// Registered, the NVRAM write costs a re-enumeration nothing; enabled, its
// filter asks the controller for the bus parameters of both boxes, so the
// listing pass sends two more 0x65, and the write is listed.
TEST_F(NvramListingTest, EnabledWriteAsksForItsIdsInAReenumeration) {
    // The registration and the enabling change process-wide state, which the other tests in this
    // program must not see.
    TestUtil::inFreshProcess([this] {
        Interface::FlashMod::registerOperations();
        setOnController({{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_OK"},
                         {"ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY", JOSKAR}});
        // Given without a parameter, so the one reply with two bays answers for both boxes.
        ctrl->setBmicReply(BUS, busReply(2));
        WritesListed listed;
        Core::DevicePtr controller = controllerDevice;
        // The first pass runs with the operation registered but not enabled. It gives the count to
        // compare with, and the operation must not be listed yet.
        controller->Reenumerate(listed);
        const size_t before = ctrl->bmicCommandsFor(BUS).size();
        EXPECT_FALSE(controller->HasOperation(NvramArgs::OPERATION_WRITE_FLASH_NVRAM));

        // Enabling must succeed for the second pass to mean anything, so the test stops here
        // otherwise.
        ASSERT_TRUE(EnableOperation("ATTR_VALUE_TYPE_ARRAY_CONTROLLER",
                                    NvramArgs::OPERATION_WRITE_FLASH_NVRAM));
        controller->Reenumerate(listed);
        // Exactly two more than before: one question per box from the write's filter, and no other
        // bus read in this pass.
        EXPECT_EQ(before + 2, ctrl->bmicCommandsFor(BUS).size());
        EXPECT_TRUE(controller->HasOperation(NvramArgs::OPERATION_WRITE_FLASH_NVRAM));
        // Listing runs the filter only; the NVRAM itself is neither written nor read.
        EXPECT_TRUE(ctrl->bmicCommandsFor(NVRAM).empty());
    });
}

} // namespace
