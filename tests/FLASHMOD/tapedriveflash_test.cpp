#include "writeflashtapedrive.h"

#include "FLASHMOD/downloadtestsupport.h"

#include "discoverarraycontroller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace DownloadTest;

namespace {

namespace Tape = Interface::FlashMod::TapeDrive;

const std::vector<std::string> TAPE_SUCCESS = {"ATTR_NAME_STATUS=ATTR_VALUE_STATUS_SUCCESS"};

// A WRITE BUFFER block with its buffer id, and the image part it carries.
struct TapePiece {
    unsigned mode;
    unsigned id;
    uint32_t offset;
    uint32_t length;
};

std::string tapeBlock(const TapePiece &p) {
    char text[64];
    std::snprintf(text, sizeof(text), "3B %02X %02X %02X %02X %02X %02X %02X %02X 00", p.mode, p.id,
                  (p.offset >> 16) & 0xFF, (p.offset >> 8) & 0xFF, p.offset & 0xFF,
                  (p.length >> 16) & 0xFF, (p.length >> 8) & 0xFF, p.length & 0xFF);
    return text;
}

class TapeDriveFlashTest : public DownloadBench {
protected:
    void SetUp() override {
        DownloadBench::SetUp();
        tape = new SinkDevice<Schema::TapeDrive>(sink, BmicTest::driveAddress(), 0x41);
        controllerDevice->AddDevice(Common::shared_ptr<Core::Device>(tape));
    }
    Core::OperationReturn flashTape(const Arguments &arguments) {
        return performOn(*tape, new Operations::WriteFlashTapeDrive, arguments);
    }
    void expectPieces(const std::vector<TapePiece> &pieces, const Bytes &img) {
        const std::vector<SentBlock> &blocks = sink.blocks();
        ASSERT_EQ(pieces.size(), blocks.size()) << ::testing::PrintToString(sink.cdbs());
        for (size_t i = 0; i < pieces.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(tapeBlock(pieces[i]), sink.cdbs()[i]);
            const Bytes part = pieces[i].length == 0
                                   ? Bytes()
                                   : Bytes(img.begin() + pieces[i].offset,
                                           img.begin() + pieces[i].offset + pieces[i].length);
            EXPECT_EQ(part, blocks[i].bytes);
            if (pieces[i].length != 0) {
                EXPECT_EQ(img.data() + pieces[i].offset, blocks[i].data);
            }
        }
    }

    SinkDevice<Schema::TapeDrive> *tape = nullptr;
};

} // namespace

// What each mode sends: the defaults (mode 7, buffer id 0, 32768-byte
// segments), the whole image for modes 4 and 5 whatever its length, the
// segments of 6, 7 and 14 at their offsets, and for 239 the deferred
// segments and the activation without data, all with the buffer id asked.
TEST_F(TapeDriveFlashTest, EachModeAndTheBufferId) {
    const Bytes img = firmwareImage(70000);
    const Bytes small = firmwareImage(10000);
    const struct {
        const char *name;
        const Bytes *image;
        Arguments arguments;
        std::vector<TapePiece> pieces;
    } rows[] = {
        {"the defaults", &img, {}, {{7, 0, 0, 32768}, {7, 0, 32768, 32768}, {7, 0, 65536, 4464}}},
        {"mode 4, one command",
         &img,
         {{Tape::ATTR_NAME_SCSI_WRITE_BUFFER_MODE, "4"}},
         {{4, 0, 0, 70000}}},
        {"mode 5 with buffer id 2",
         &small,
         {{Tape::ATTR_NAME_SCSI_WRITE_BUFFER_MODE, "5"},
          {Tape::ATTR_NAME_SCSI_WRITE_BUFFER_ID, "2"}},
         {{5, 2, 0, 10000}}},
        {"mode 6 in 4096-byte segments",
         &small,
         {{Tape::ATTR_NAME_SCSI_WRITE_BUFFER_MODE, "6"},
          {Tape::ATTR_NAME_SCSI_WRITE_TRANSFER_SIZE, "4096"}},
         {{6, 0, 0, 4096}, {6, 0, 4096, 4096}, {6, 0, 8192, 1808}}},
        {"mode 14", &small, {{Tape::ATTR_NAME_SCSI_WRITE_BUFFER_MODE, "14"}}, {{14, 0, 0, 10000}}},
        {"mode 239 with buffer id 3",
         &small,
         {{Tape::ATTR_NAME_SCSI_WRITE_BUFFER_MODE, "239"},
          {Tape::ATTR_NAME_SCSI_WRITE_BUFFER_ID, "3"},
          {Tape::ATTR_NAME_SCSI_WRITE_TRANSFER_SIZE, "8192"}},
         {{14, 3, 0, 8192}, {14, 3, 8192, 1808}, {15, 3, 0, 0}}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        sink = CommandSink();
        EXPECT_EQ(TAPE_SUCCESS,
                  attributesOf(flashTape(joined(imageArguments(*row.image), row.arguments))));
        expectPieces(row.pieces, *row.image);
    }
    const std::vector<std::string> lines = logLines();
    for (const char *line : {"Flash started SCSI WRITE BUFFER - mode:0x07 id:0x00",
                             "Flash started SCSI WRITE BUFFER - mode:0xEF id:0x03",
                             "Activating firmware SCSI WRITE BUFFER", "Flash succeeded"})
        EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), line)) << line;
}

// A failed deferred download leaves the activation unsent; each command's
// status is logged after it, failed or not.
TEST_F(TapeDriveFlashTest, AFailedDownloadIsNotActivated) {
    const Bytes img = firmwareImage(10000);
    sink.script({ScsiAnswer::good(), ScsiAnswer::checkCondition(3, 0x0C, 0x02)});
    const Core::OperationReturn result = flashTape(
        joined(imageArguments(img), {{Tape::ATTR_NAME_SCSI_WRITE_BUFFER_MODE, "239"},
                                     {Tape::ATTR_NAME_SCSI_WRITE_TRANSFER_SIZE, "4096"}}));
    EXPECT_EQ((std::vector<std::string>{"ATTR_NAME_SCSI_ASC=12", "ATTR_NAME_SCSI_ASCQ=2",
                                        "ATTR_NAME_SCSI_COMMAND_STATUS=0",
                                        "ATTR_NAME_SCSI_SENSE_KEY=3", "ATTR_NAME_SCSI_STATUS=2",
                                        "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_FAILURE"}),
              attributesOf(result));
    expectPieces({{14, 0, 0, 4096}, {14, 0, 4096, 4096}}, img);
    EXPECT_EQ(tape->UniqueId(), result.getAttributeAsString(Result::ATTR_NAME_UNIQUE_ID));
    const std::vector<std::string> lines = logLines();
    const std::vector<std::string> status = {"",
                                             "LowLevelStatus...0",
                                             "CommandStatus....0x0",
                                             "ScsiStatus.......0x02",
                                             "SenseKey.........0x03",
                                             "ASC..............0x0C",
                                             "ASCQ.............0x02"};
    const auto at = std::search(lines.begin(), lines.end(), status.begin(), status.end());
    EXPECT_NE(lines.end(), at) << ::testing::PrintToString(lines);
    EXPECT_NE(lines.end(), std::find(at, lines.end(), "Flash failed"));
    EXPECT_EQ(lines.end(),
              std::find(lines.begin(), lines.end(), "Activating firmware SCSI WRITE BUFFER"));
}

// Refused before any command: missing buffer arguments (the last one named),
// the activation alone (as invalid, not missing), the mends: mode and buffer
// id out of range, transfer size 0, address 0, a signed size, an empty image
// under 239. An empty image in a segmented mode sends nothing and succeeds.
TEST_F(TapeDriveFlashTest, RefusedBeforeAnyCommand) {
    const Bytes img = firmwareImage(4096);
    const Arguments buffer = imageArguments(img);
    const std::string address = buffer[0].second;
    const char *const INVALID = "ATTR_VALUE_STATUS_ARGUMENT_INVALID";
    const RefusedRequest rows[] = {
        {"nothing", {}, "ATTR_VALUE_STATUS_ARGUMENT_MISSING", Tape::ATTR_NAME_BUFFER_SIZE},
        {"a size alone",
         {{Tape::ATTR_NAME_BUFFER_SIZE, "10"}},
         "ATTR_VALUE_STATUS_ARGUMENT_MISSING",
         Tape::ATTR_NAME_BUFFER_ADDRESS},
        {"mode 15 alone", {{Tape::ATTR_NAME_SCSI_WRITE_BUFFER_MODE, "15"}}, INVALID, nullptr},
        {"mode 1", joined(buffer, {{Tape::ATTR_NAME_SCSI_WRITE_BUFFER_MODE, "1"}}), INVALID,
         nullptr},
        {"mode 271", joined(buffer, {{Tape::ATTR_NAME_SCSI_WRITE_BUFFER_MODE, "271"}}), INVALID,
         Tape::ATTR_NAME_SCSI_WRITE_BUFFER_MODE},
        {"buffer id 256", joined(buffer, {{Tape::ATTR_NAME_SCSI_WRITE_BUFFER_ID, "256"}}), INVALID,
         Tape::ATTR_NAME_SCSI_WRITE_BUFFER_ID},
        {"transfer size 0", joined(buffer, {{Tape::ATTR_NAME_SCSI_WRITE_TRANSFER_SIZE, "0"}}),
         INVALID, Tape::ATTR_NAME_SCSI_WRITE_TRANSFER_SIZE},
        {"address 0",
         {{Tape::ATTR_NAME_BUFFER_ADDRESS, "0"}, {Tape::ATTR_NAME_BUFFER_SIZE, "10"}},
         INVALID,
         Tape::ATTR_NAME_BUFFER_ADDRESS},
        {"size -1",
         {{Tape::ATTR_NAME_BUFFER_ADDRESS, address}, {Tape::ATTR_NAME_BUFFER_SIZE, "-1"}},
         INVALID,
         Tape::ATTR_NAME_BUFFER_SIZE},
        {"239 with an empty image",
         {{Tape::ATTR_NAME_BUFFER_ADDRESS, address},
          {Tape::ATTR_NAME_BUFFER_SIZE, "0"},
          {Tape::ATTR_NAME_SCSI_WRITE_BUFFER_MODE, "239"}},
         INVALID,
         Tape::ATTR_NAME_BUFFER_SIZE},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.result(), attributesOf(flashTape(row.arguments)));
    }
    EXPECT_EQ(TAPE_SUCCESS, attributesOf(flashTape({{Tape::ATTR_NAME_BUFFER_ADDRESS, address},
                                                    {Tape::ATTR_NAME_BUFFER_SIZE, "0"}})));
    EXPECT_TRUE(sink.blocks().empty()) << ::testing::PrintToString(sink.cdbs());
}

// Available while the controller is OK and runs no activation; the status
// is asked first.
TEST_F(TapeDriveFlashTest, Availability) {
    const Common::shared_ptr<Core::Filter> filter = Operations::WriteFlashTapeDrive().pFilterImpl();
    const Common::shared_ptr<Core::Device> device = tape->GetSharedThis();
    EXPECT_EQ("available", verdictText(filter->apply(device)));
    setOnController({{AC::ATTR_NAME_OFA_STATUS, AC::ATTR_VALUE_OFA_STATUS_INITIATE_PENDING}});
    EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_OFA_ACTIVE | The controller is performing Online "
              "Firmware Activation or delay <= 1 minute, config changes are disabled.",
              verdictText(filter->apply(device)));
    setOnController({{AC::ATTR_NAME_STATUS, "ATTR_VALUE_STATUS_FAILED"}});
    EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_STATUS_NOT_OK | Controller attr "
              "ATTR_NAME_STATUS is not OK",
              verdictText(filter->apply(device)));
}

// The description: the buffer id, then the modes with their image
// arguments, the segmented ones with a transfer size of 4096 by default;
// the limits follow the controller's driver.
TEST_F(TapeDriveFlashTest, ArgumentDescription) {
    setOnController(
        {{Interface::StorageMod::ArrayController::ATTR_NAME_DRIVER_NAME, "archba.sys"}});
    const std::vector<std::string> lines =
        describe(Operations::WriteFlashTapeDrive().pCapabilityImpl(tape->GetSharedThis()));
    const DescribedMode::Kind whole = DescribedMode::WHOLE, pieces = DescribedMode::PIECES;
    EXPECT_EQ(writeBufferDescription({{"4", whole},
                                      {"5", whole},
                                      {"6", pieces},
                                      {"7", pieces},
                                      {"14", pieces},
                                      {"239", pieces}},
                                     "258048"),
              lines);
}
