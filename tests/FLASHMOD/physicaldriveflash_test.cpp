/*
 * Runs firmware downloads against simulated drives and compares the commands that arrive with
 * expectations built by hand. A test prepares an image and an argument list, starts the operation
 * through flash, then reads what reached the shared sink, or in one test the simulated controller,
 * together with the returned attributes. SCSI and ATA blocks are rebuilt by small formatting
 * helpers and matched with slices of the image, while NVMe commands are reduced to lines of text.
 * The sink gathers commands across calls, so it is reset between cases unless one check is meant
 * to cover them all.
 */
#include "writeflashphysicaldrive.h"
#include "writeflashtapedrive.h"

#include "FLASHMOD/downloadtestsupport.h"

#include "discoverarraycontroller.h"
#include "driveidentification.h"
#include "schemahostbusadapter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace DownloadTest;

namespace {

namespace DriveProtocol = Interface::StorageMod::PhysicalDrive;
namespace NvmeDrive = Interface::StorageMod::NonZentaArrayPhysicalDrive;

// Compared with the whole list from attributesOf, so a success that carries one more attribute
// does not match. Downloads that also report a needed reset spell out their own list.
const std::vector<std::string> DRIVE_SUCCESS = {"ATTR_NAME_STATUS=ATTR_VALUE_STATUS_SUCCESS"};

// Gives upper-case pairs with one space between them and none at the end, the same form as the
// texts in sink.cdbs(): the bytes 0x3B and 0x07 become "3B 07".
std::string hexOf(const Bytes &bytes) {
    std::string text;
    for (uint8_t byte : bytes) {
        // Two digits, the space and the terminating zero fill these four bytes exactly.
        char hex[4];
        std::snprintf(hex, sizeof(hex), "%02X ", byte);
        text += hex;
    }
    // Each byte left a space behind it, so the last one is dropped. With no bytes there is nothing
    // to drop, and pop_back on an empty string would be undefined.
    if (!text.empty())
        text.pop_back();
    return text;
}

// A WRITE BUFFER block as the drive should see it.
std::string writeBuffer(unsigned mode, uint32_t offset, uint32_t length) {
    // Offset and length take three bytes each, highest byte first, so a value of 2^24 or more
    // would lose its upper bits here. Mode 7 at offset 2048 with length 952 gives 3B 07 00 00 08
    // 00 00 03 B8 00. The casts are needed because a braced list of bytes does not accept
    // narrowing.
    return hexOf({0x3B, uint8_t(mode), 0, uint8_t(offset >> 16), uint8_t(offset >> 8),
                  uint8_t(offset), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length),
                  0});
}

// An ATA PASS-THROUGH(16) block carrying DOWNLOAD MICROCODE.
std::string ataDownload(unsigned subcommand, uint32_t offset, uint32_t length) {
    // The block counts in units of 512 bytes. Both divisions round down, so the expectations must
    // use lengths and offsets that are multiples of 512; 0 and 0 describe the activation.
    const uint32_t count = length / 512, at = offset / 512;
    // Count and block number are each split in two: the low byte goes to byte 6 or 10, the high
    // byte to byte 8 or 12. Subcommand 14 at offset 2048 with 512 bytes has count 1 and block
    // number 4, hence 85 0A 06 00 0E 00 01 00 00 00 04 00 00 00 92 00.
    return hexOf({0x85, 0x0A, 0x06, 0, uint8_t(subcommand), 0, uint8_t(count), 0,
                  uint8_t(count >> 8), 0, uint8_t(at), 0, uint8_t(at >> 8), 0, 0x92, 0});
}

// One expected command: its block and the part of the image it carries
// (none for an activation).
struct DrivePiece {
    // Matched as text against hexOf of the received block, so it has to come from writeBuffer or
    // ataDownload, or use their exact spacing and case.
    std::string cdb;
    // Counted in bytes from the start of the image, also for ATA, where the block itself holds
    // 512-byte units. It is not looked at when length is 0.
    uint32_t offset;
    // A 0 makes expectPieces demand an empty payload and skip the checks of address, content and
    // direction.
    uint32_t length;
};

// GoogleTest builds a new fixture object for each test, so the sink, the controller and the drive
// counter start afresh there. Within one test they are shared by all rows of a table, which is why
// the loops reset the sink themselves.
class PhysicalDriveFlashTest : public DownloadBench {
protected:
    // Each call runs a new operation object, so nothing that an earlier download left in one can
    // affect the next. What does carry over between calls is held by the drive, the controller and
    // the sink.
    Core::OperationReturn flash(Core::Device &drive, const Arguments &arguments) {
        return performOn(drive, new Operations::WriteFlashPhysicalDrive, arguments);
    }
    // The commands the sink got, as blocks and image slices.
    void expectPieces(const std::vector<DrivePiece> &pieces, const Bytes &img) {
        const std::vector<SentBlock> &blocks = sink.blocks();
        // The loop below uses one index for both lists, so a different count has to stop here. In
        // a helper, ASSERT returns from the helper alone: the calling test goes on with its next
        // row. The received blocks are printed to show which one is missing or extra.
        ASSERT_EQ(pieces.size(), blocks.size()) << ::testing::PrintToString(sink.cdbs());
        for (size_t i = 0; i < pieces.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(pieces[i].cdb, hexOf(blocks[i].cdb));
            // An activation carries no data, so there is no slice of the image to compare it with.
            if (pieces[i].length == 0) {
                EXPECT_TRUE(blocks[i].bytes.empty());
                continue;
            }
            // Compares addresses, not content: the segment must point into the caller's image at
            // its offset. A download that first copied the segment elsewhere would pass the
            // content check below but not this one.
            EXPECT_EQ(img.data() + pieces[i].offset, blocks[i].data);
            // The content is compared as well, since this is what ties the length of the data to
            // the length written in the block. For the last piece of 12588 bytes in steps of 4096,
            // the slice runs from 12288 for 300 bytes.
            EXPECT_EQ(Bytes(img.begin() + pieces[i].offset,
                            img.begin() + pieces[i].offset + pieces[i].length),
                      blocks[i].bytes);
            EXPECT_EQ(uint32_t(Interface::SysMod::Command::DIRECTION_WRITE), blocks[i].direction);
        }
    }
    // The texts become attributes of the drive, such as its slot count or its support for
    // activation without reset; without them the drive reports neither. The reference stays usable
    // after the call, so a test can flash the same drive twice.
    SinkNvmeDrive &nvmeDrive(const std::map<std::string, std::string> &texts = {}) {
        // Each of its own address: the root keeps one drive per identity.
        SinkNvmeDrive &drive =
            looseDrive(new SinkNvmeDrive(sink, "nvme-drive-" + std::to_string(++m_drives)),
                       DriveProtocol::ATTR_VALUE_PROTOCOL_NVME);
        SchemaTest::setTexts(drive, texts);
        return drive;
    }
    // One line for each NVMe command in the order sent: the opcode in hex, the other numbers in
    // decimal. Data address and time-out are not part of the line, so tests that care about them
    // read sink.nvme() directly.
    std::vector<std::string> nvmeCommands() const {
        std::vector<std::string> out;
        for (const SentNvme &sent : sink.nvme()) {
            char text[96];
            // Even with three ten-digit numbers the line stays near 50 characters, well inside the
            // buffer, so it is not cut short.
            std::snprintf(text, sizeof(text), "%02X cdw10 %u cdw11 %u len %u", sent.opcode,
                          sent.cdw10, sent.cdw11, sent.dataLength);
            out.push_back(text);
        }
        return out;
    }

private:
    // Raised before use, so the first drive of a test is "nvme-drive-1". It must not be reset
    // within a test, or two drives would share an identity.
    int m_drives = 0;
};

} // namespace

// What a SAS, SATA or NVMe drive behind the array controller receives for
// each mode: segments of exactly the transfer size at their offsets, a
// shorter last one for a remainder and none of length 0, the whole image in
// one command for modes 5 and ATA 7, the combined value's activation
// without data after its deferred pieces. Without a mode, 239 on a SAS
// drive and 7 on an NVMe drive; the ATA subcommand selects DOWNLOAD
// MICROCODE on any drive.
TEST_F(PhysicalDriveFlashTest, EachModeSendsItsSegmentsAtTheirOffsets) {
    namespace D = DriveFlash;
    // 12588 bytes: three full segments of 4096 and a remainder of 300.
    const Bytes img = firmwareImage(3 * 4096 + 300);
    // 8192 bytes, exactly two segments. It shows that no fourth kind of piece, one of length 0,
    // follows when nothing is left over.
    const Bytes even = firmwareImage(2 * 4096);
    // 2560 bytes, or five ATA blocks. The ATA rows need whole blocks, as other lengths are
    // refused.
    const Bytes blocks = firmwareImage(5 * 512);
    const std::string sas = DriveProtocol::ATTR_VALUE_PROTOCOL_SAS;
    const std::string nvme = DriveProtocol::ATTR_VALUE_PROTOCOL_NVME;
    // A small transfer size forces several segments out of small images. In the mode 5 row the
    // same argument is present to show that it does not split a download sent as a whole.
    const Arguments small = {{D::ATTR_NAME_SCSI_WRITE_TRANSFER_SIZE, "4096"}};
    // Each row names the arguments and the full list of commands they must cause. The combined
    // value 239 does not appear in a block itself: it shows up as mode or subcommand 14 for the
    // data, then 15 with offset and length 0. The ATA rows with 1024-byte pieces carry counts 2, 2
    // and 1 at block numbers 0, 2 and 4.
    const struct {
        const char *name;
        std::string protocol;
        const Bytes *image;
        Arguments arguments;
        std::vector<DrivePiece> pieces;
    } rows[] = {
        {"mode 7, three segments and a remainder",
         sas,
         &img,
         joined(small, {{D::ATTR_NAME_SCSI_WRITE_BUFFER_MODE, "7"}}),
         {{writeBuffer(7, 0, 4096), 0, 4096},
          {writeBuffer(7, 4096, 4096), 4096, 4096},
          {writeBuffer(7, 8192, 4096), 8192, 4096},
          {writeBuffer(7, 12288, 300), 12288, 300}}},
        {"mode 14, an exact multiple",
         sas,
         &even,
         joined(small, {{D::ATTR_NAME_SCSI_WRITE_BUFFER_MODE, "14"}}),
         {{writeBuffer(14, 0, 4096), 0, 4096}, {writeBuffer(14, 4096, 4096), 4096, 4096}}},
        {"mode 7, smaller than the default 32768",
         sas,
         &img,
         {{D::ATTR_NAME_SCSI_WRITE_BUFFER_MODE, "7"}},
         {{writeBuffer(7, 0, 12588), 0, 12588}}},
        {"mode 5, the whole image",
         sas,
         &img,
         joined(small, {{D::ATTR_NAME_SCSI_WRITE_BUFFER_MODE, "5"}}),
         {{writeBuffer(5, 0, 12588), 0, 12588}}},
        {"no mode on a SAS drive: 239",
         sas,
         &even,
         small,
         {{writeBuffer(14, 0, 4096), 0, 4096},
          {writeBuffer(14, 4096, 4096), 4096, 4096},
          {writeBuffer(15, 0, 0), 0, 0}}},
        {"no mode on an NVMe drive behind the controller: 7",
         nvme,
         &even,
         {},
         {{writeBuffer(7, 0, 8192), 0, 8192}}},
        {"ATA subcommand 3 in 1024-byte segments",
         sas,
         &blocks,
         {{D::ATTR_NAME_ATA_PASSTHRU_DOWNLOAD_MICROCODE_SUBCOMMAND, "3"},
          {D::ATTR_NAME_ATA_PASSTHRU_DOWNLOAD_MICROCODE_TRANSFER_SIZE, "1024"}},
         {{ataDownload(3, 0, 1024), 0, 1024},
          {ataDownload(3, 1024, 1024), 1024, 1024},
          {ataDownload(3, 2048, 512), 2048, 512}}},
        {"ATA 7, the whole image",
         sas,
         &blocks,
         {{D::ATTR_NAME_ATA_PASSTHRU_DOWNLOAD_MICROCODE_SUBCOMMAND, "7"}},
         {{ataDownload(7, 0, 2560), 0, 2560}}},
        {"ATA 239: deferred pieces, then the activation",
         sas,
         &blocks,
         {{D::ATTR_NAME_ATA_PASSTHRU_DOWNLOAD_MICROCODE_SUBCOMMAND, "239"},
          {D::ATTR_NAME_ATA_PASSTHRU_DOWNLOAD_MICROCODE_TRANSFER_SIZE, "2048"}},
         {{ataDownload(14, 0, 2048), 0, 2048},
          {ataDownload(14, 2048, 512), 2048, 512},
          {ataDownload(15, 0, 0), 0, 0}}},
    };
    // Each row gets a drive number of its own, so no row meets a drive that an earlier row has
    // already flashed.
    uint16_t number = 1;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The member is overwritten in place, so whatever already records into it goes on doing
        // so. Without the reset, the blocks of earlier rows would count towards this one.
        sink = CommandSink();
        Core::Device &drive = arrayDrive(number++, row.protocol);
        // The image travels as an address and a size in text form, so the vector must stay alive
        // and unmoved during the call. The same vector has to go to expectPieces, which compares
        // addresses within it.
        const Core::OperationReturn result =
            flash(drive, joined(imageArguments(*row.image), row.arguments));
        EXPECT_EQ(DRIVE_SUCCESS, attributesOf(result));
        expectPieces(row.pieces, *row.image);
    }
}

// Through the controller's own road: the segments reach the drive's LUN as
// CISS pass-through requests and, as the downloads set no time-out, each
// carries the system layer's default, never a time-out of 0; so does the
// tape drive's.
TEST_F(PhysicalDriveFlashTest, TheSegmentsCarryTheDefaultTimeOut) {
    // The LUN expected for BmicTest::driveAddress(). Both devices below are made with that
    // address, so one rule answers the drive and the tape alike.
    const Bytes driveLun = {0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00};
    // The rule has to be in place before the first download, since these devices send through the
    // simulated controller and not into the sink.
    ctrl->addRule(Bytes{0x3B}, Sim::CissReply(), driveLun);
    Common::shared_ptr<Schema::PhysicalDrive> drive = SchemaTest::attach(
        *controllerDevice, new Schema::PhysicalDrive(BmicTest::driveAddress(), 6, 0));
    Common::shared_ptr<Schema::TapeDrive> tape =
        SchemaTest::attach(*controllerDevice, new Schema::TapeDrive(BmicTest::driveAddress(), 7));
    // In steps of 2048 this gives segments of 2048 and 952 bytes for the drive. The tape download
    // gets no size and sends all 3000 bytes in one block.
    const Bytes img = firmwareImage(3000);
    EXPECT_EQ(DRIVE_SUCCESS,
              attributesOf(flash(
                  *drive, joined(imageArguments(img),
                                 {{DriveFlash::ATTR_NAME_SCSI_WRITE_BUFFER_MODE, "7"},
                                  {DriveFlash::ATTR_NAME_SCSI_WRITE_TRANSFER_SIZE, "2048"}}))));
    EXPECT_EQ(DRIVE_SUCCESS, attributesOf(performOn(*tape, new Operations::WriteFlashTapeDrive,
                                                    imageArguments(img))));
    // The commands come back in the order sent: the two segments of the drive first, then the
    // block of the tape drive.
    const std::vector<Sim::SimControllerCommand> sent = ctrl->commandsFor(0x3B);
    // The table below has three entries and is indexed by the number of commands sent, so any
    // other count must end the test here.
    ASSERT_EQ(3u, sent.size());
    // Bytes 3 to 5 hold the offset and bytes 6 to 8 the length: 2048 is 00 08 00, 952 is 00 03 B8
    // and 3000 is 00 0B B8.
    const char *const blocks[] = {"3B 07 00 00 00 00 00 08 00 00", "3B 07 00 00 08 00 00 03 B8 00",
                                  "3B 07 00 00 00 00 00 0B B8 00"};
    for (size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(blocks[i], hexOf(sent[i].cdb));
        EXPECT_EQ(driveLun, sent[i].lun);
        EXPECT_EQ(UNSET_TIMEOUT, sent[i].timeoutSeconds);
        // Not implied by the line above: should UNSET_TIMEOUT itself ever become 0, that
        // comparison would still pass and this one would fail.
        EXPECT_NE(0u, sent[i].timeoutSeconds);
    }
}

// An empty image in a segmented mode sends nothing and succeeds; under the
// combined value it sends no download either, but the activation still goes
// out.
TEST_F(PhysicalDriveFlashTest, AnEmptyImageSendsNoDownload) {
    // Four real bytes stand behind the size of 0 because the address must not be 0: an address of
    // 0 is refused as invalid, and data() of an empty vector may be null.
    const Bytes empty(4, 0);
    Arguments arguments = {{DriveFlash::ATTR_NAME_BUFFER_ADDRESS,
                            std::to_string(reinterpret_cast<unsigned long>(empty.data()))},
                           {DriveFlash::ATTR_NAME_BUFFER_SIZE, "0"}};
    Core::Device &drive = arrayDrive(5, DriveProtocol::ATTR_VALUE_PROTOCOL_SAS);
    // These modes have no activation of their own, so an empty image leaves nothing to send at
    // all.
    for (const char *mode : {"7", "14"})
        EXPECT_EQ(
            DRIVE_SUCCESS,
            attributesOf(flash(
                drive, joined(arguments, {{DriveFlash::ATTR_NAME_SCSI_WRITE_BUFFER_MODE, mode}}))));
    EXPECT_EQ(DRIVE_SUCCESS,
              attributesOf(flash(
                  drive, joined(arguments,
                                {{DriveFlash::ATTR_NAME_ATA_PASSTHRU_DOWNLOAD_MICROCODE_SUBCOMMAND,
                                  "14"}}))));
    // The sink was not reset since the test began, so this one check covers all three downloads
    // above.
    EXPECT_TRUE(sink.blocks().empty());

    // The first row adds no argument and relies on 239 being the default for a SAS drive; the
    // second has to ask for the ATA form. Each row also names the log line that must announce its
    // activation.
    const struct {
        const char *name;
        Arguments extra;
        std::string activation;
        const char *line;
    } combined[] = {
        {"WRITE BUFFER 239 (the default)",
         {},
         writeBuffer(15, 0, 0),
         "Activating firmware SCSI WRITE BUFFER"},
        {"DOWNLOAD MICROCODE 239",
         {{DriveFlash::ATTR_NAME_ATA_PASSTHRU_DOWNLOAD_MICROCODE_SUBCOMMAND, "239"}},
         ataDownload(15, 0, 0),
         "Activating firmware ATA DOWNLOAD UCODE"},
    };
    for (const auto &row : combined) {
        SCOPED_TRACE(row.name);
        sink = CommandSink();
        EXPECT_EQ(DRIVE_SUCCESS, attributesOf(flash(drive, joined(arguments, row.extra))));
        // The whole list is compared, so a download of length 0 sent ahead of the activation would
        // be noticed.
        EXPECT_EQ(std::vector<std::string>{row.activation}, sink.cdbs());
        const std::vector<std::string> lines = logLines();
        // The two rows look for different texts, so a line logged for the first cannot satisfy the
        // second.
        EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), row.line));
    }
}

// A segment that fails ends the download there: no later segment and no
// activation; the result carries that segment's status and the drive's
// unique id. The device's flash error reads as such.
TEST_F(PhysicalDriveFlashTest, AFailedSegmentEndsTheDownload) {
    // Three segments of 1024 bytes, so that the failing one has a segment before it and another
    // after it.
    const Bytes img = firmwareImage(3 * 1024);
    // In each row the expected blocks stop at the segment that fails, offset 1024, and the status
    // list depends on how it failed. A check condition brings the sense data in decimal, so ASC
    // 0x44 reads 68. A command that was not delivered has no SCSI attributes, just the low-level
    // status. The first row gives no mode and so also shows 239 as the default for a SATA drive.
    const struct {
        const char *name;
        Arguments arguments;
        ScsiAnswer failure;
        std::vector<std::string> cdbs;
        std::vector<std::string> status;
    } rows[] = {
        {"WRITE BUFFER 239, segment 2 of 3",
         {{DriveFlash::ATTR_NAME_SCSI_WRITE_TRANSFER_SIZE, "1024"}},
         ScsiAnswer::checkCondition(4, 0x44, 0),
         {writeBuffer(14, 0, 1024), writeBuffer(14, 1024, 1024)},
         {"ATTR_NAME_SCSI_ASC=68", "ATTR_NAME_SCSI_ASCQ=0", "ATTR_NAME_SCSI_COMMAND_STATUS=0",
          "ATTR_NAME_SCSI_SENSE_KEY=4", "ATTR_NAME_SCSI_STATUS=2",
          "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_FAILURE"}},
        {"ATA 239, segment 2 of 3, the flash error",
         {{DriveFlash::ATTR_NAME_ATA_PASSTHRU_DOWNLOAD_MICROCODE_SUBCOMMAND, "239"},
          {DriveFlash::ATTR_NAME_ATA_PASSTHRU_DOWNLOAD_MICROCODE_TRANSFER_SIZE, "1024"}},
         ScsiAnswer::flashError(),
         {ataDownload(14, 0, 1024), ataDownload(14, 1024, 1024)},
         {"ATTR_NAME_SCSI_ASC=44", "ATTR_NAME_SCSI_ASCQ=0", "ATTR_NAME_SCSI_COMMAND_STATUS=255",
          "ATTR_NAME_SCSI_SENSE_KEY=5", "ATTR_NAME_SCSI_STATUS=2",
          "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR"}},
        {"mode 7, not delivered at segment 2",
         {{DriveFlash::ATTR_NAME_SCSI_WRITE_BUFFER_MODE, "7"},
          {DriveFlash::ATTR_NAME_SCSI_WRITE_TRANSFER_SIZE, "1024"}},
         ScsiAnswer::notDelivered(16),
         {writeBuffer(7, 0, 1024), writeBuffer(7, 1024, 1024)},
         {"ATTR_NAME_LOW_LEVEL_STATUS=16",
          "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_COMMUNICATION_ERROR"}},
    };
    uint16_t number = 1;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        sink = CommandSink();
        // Answers are used up in order: the first segment succeeds, the second gets the failure of
        // the row. The script must follow the reset, which would otherwise wipe it.
        sink.script({ScsiAnswer::good(), row.failure});
        Core::Device &drive = arrayDrive(number++, DriveProtocol::ATTR_VALUE_PROTOCOL_SATA);
        const Core::OperationReturn result =
            flash(drive, joined(imageArguments(img), row.arguments));
        EXPECT_EQ(row.status, attributesOf(result));
        // Checked on its own because the lists from attributesOf, which are compared in full
        // above, do not contain the unique id.
        EXPECT_EQ(drive.UniqueId(), result.getAttributeAsString(Result::ATTR_NAME_UNIQUE_ID));
        // Neither the block at offset 2048 nor an activation may appear. Activating after a failed
        // segment would put an incomplete image to use.
        EXPECT_EQ(row.cdbs, sink.cdbs());
        const std::vector<std::string> lines = logLines();
        EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "Flash failed"));
    }
}

// Requests that are refused before any command: missing image arguments
// (the last one named), the activation alone, a mode the drive path does
// not take, and the mends: a mode, subcommand or size out of range is
// refused instead of wrapped, a transfer size of 0 or without digits, an
// address of 0, an image the fields cannot carry, ATA lengths that are no
// whole number of blocks.
TEST_F(PhysicalDriveFlashTest, RefusedBeforeAnyCommand) {
    namespace D = DriveFlash;
    // Far smaller than some sizes claimed below, such as 16777217. Those requests have to be
    // refused from the numbers alone, before a byte beyond these 4096 is read.
    const Bytes img = firmwareImage(4096);
    const std::string address = std::to_string(reinterpret_cast<unsigned long>(img.data()));
    const Arguments buffer = imageArguments(img);
    const char *const MISSING = "ATTR_VALUE_STATUS_ARGUMENT_MISSING";
    const char *const INVALID = "ATTR_VALUE_STATUS_ARGUMENT_INVALID";
    // The mode fills one byte of the block, so the out-of-range rows use values that would wrap to
    // a valid one: 271 - 256 = 15, 495 - 256 = 239 and -17 + 256 = 239. Such a value is refused
    // with this argument named, while a mode in range that the path does not take, such as 6,
    // names no argument.
    const char *const MODE = D::ATTR_NAME_SCSI_WRITE_BUFFER_MODE;
    // For the same reason 259 must not turn into 259 - 256 = 3. The ATA size limit is in blocks:
    // 33554944 bytes are 65537 blocks, so the last one has number 65536, one more than 16 bits can
    // hold.
    const char *const SUBCOMMAND = D::ATTR_NAME_ATA_PASSTHRU_DOWNLOAD_MICROCODE_SUBCOMMAND;
    // The last field is the argument the result must name, null for none. The size limits sit
    // right at the edge: 16777216 is 2^24, one more than a 24-bit length holds. With 16777217
    // bytes in steps of 8388608 the lengths would fit, but the third offset is 16777216 and does
    // not.
    const RefusedRequest rows[] = {
        {"nothing at all", {}, MISSING, D::ATTR_NAME_BUFFER_SIZE},
        {"an address alone",
         {{D::ATTR_NAME_BUFFER_ADDRESS, address}},
         MISSING,
         D::ATTR_NAME_BUFFER_SIZE},
        {"a size alone",
         {{D::ATTR_NAME_BUFFER_SIZE, "4096"}},
         MISSING,
         D::ATTR_NAME_BUFFER_ADDRESS},
        {"the activation alone, no image demanded", {{MODE, "15"}}, INVALID, nullptr},
        {"the activation alone with an image", joined(buffer, {{MODE, "15"}}), INVALID, nullptr},
        {"a mode the path does not take", joined(buffer, {{MODE, "6"}}), INVALID, nullptr},
        {"a subcommand the path does not take", joined(buffer, {{SUBCOMMAND, "5"}}), INVALID,
         nullptr},
        {"mode 271, never the activation 15", joined(buffer, {{MODE, "271"}}), INVALID, MODE},
        {"mode 495, never 239", joined(buffer, {{MODE, "495"}}), INVALID, MODE},
        {"mode -17, never 239", joined(buffer, {{MODE, "-17"}}), INVALID, MODE},
        {"subcommand 259, never 3", joined(buffer, {{SUBCOMMAND, "259"}}), INVALID, SUBCOMMAND},
        {"transfer size 0",
         joined(buffer, {{MODE, "7"}, {D::ATTR_NAME_SCSI_WRITE_TRANSFER_SIZE, "0"}}), INVALID,
         D::ATTR_NAME_SCSI_WRITE_TRANSFER_SIZE},
        {"transfer size without digits",
         joined(buffer, {{D::ATTR_NAME_SCSI_WRITE_TRANSFER_SIZE, "big"}}), INVALID,
         D::ATTR_NAME_SCSI_WRITE_TRANSFER_SIZE},
        {"ATA transfer size 0",
         joined(buffer, {{SUBCOMMAND, "14"},
                         {D::ATTR_NAME_ATA_PASSTHRU_DOWNLOAD_MICROCODE_TRANSFER_SIZE, "0"}}),
         INVALID, D::ATTR_NAME_ATA_PASSTHRU_DOWNLOAD_MICROCODE_TRANSFER_SIZE},
        {"address 0",
         {{D::ATTR_NAME_BUFFER_ADDRESS, "0"}, {D::ATTR_NAME_BUFFER_SIZE, "4096"}},
         INVALID,
         D::ATTR_NAME_BUFFER_ADDRESS},
        {"an address without digits",
         {{D::ATTR_NAME_BUFFER_ADDRESS, "here"}, {D::ATTR_NAME_BUFFER_SIZE, "4096"}},
         INVALID,
         D::ATTR_NAME_BUFFER_ADDRESS},
        {"size -1, never 4 GiB",
         {{D::ATTR_NAME_BUFFER_ADDRESS, address}, {D::ATTR_NAME_BUFFER_SIZE, "-1"}},
         INVALID,
         D::ATTR_NAME_BUFFER_SIZE},
        {"size beyond 32 bits",
         {{D::ATTR_NAME_BUFFER_ADDRESS, address}, {D::ATTR_NAME_BUFFER_SIZE, "4294967296"}},
         INVALID,
         D::ATTR_NAME_BUFFER_SIZE},
        {"mode 5 beyond the 24-bit length",
         {{D::ATTR_NAME_BUFFER_ADDRESS, address},
          {D::ATTR_NAME_BUFFER_SIZE, "16777216"},
          {MODE, "5"}},
         INVALID,
         D::ATTR_NAME_BUFFER_SIZE},
        {"mode 7 offsets beyond 24 bits",
         {{D::ATTR_NAME_BUFFER_ADDRESS, address},
          {D::ATTR_NAME_BUFFER_SIZE, "16777217"},
          {MODE, "7"},
          {D::ATTR_NAME_SCSI_WRITE_TRANSFER_SIZE, "8388608"}},
         INVALID,
         D::ATTR_NAME_BUFFER_SIZE},
        {"ATA pieces of 1000 bytes",
         joined(buffer, {{SUBCOMMAND, "3"},
                         {D::ATTR_NAME_ATA_PASSTHRU_DOWNLOAD_MICROCODE_TRANSFER_SIZE, "1000"}}),
         INVALID, D::ATTR_NAME_ATA_PASSTHRU_DOWNLOAD_MICROCODE_TRANSFER_SIZE},
        {"an ATA image of 1000 bytes",
         {{D::ATTR_NAME_BUFFER_ADDRESS, address},
          {D::ATTR_NAME_BUFFER_SIZE, "1000"},
          {SUBCOMMAND, "7"}},
         INVALID,
         D::ATTR_NAME_BUFFER_SIZE},
        {"ATA offsets beyond 16-bit block numbers",
         {{D::ATTR_NAME_BUFFER_ADDRESS, address},
          {D::ATTR_NAME_BUFFER_SIZE, "33554944"},
          {SUBCOMMAND, "3"}},
         INVALID,
         D::ATTR_NAME_BUFFER_SIZE},
    };
    // One drive serves all rows, which works because a refused request sends nothing to it.
    Core::Device &drive = arrayDrive(4, DriveProtocol::ATTR_VALUE_PROTOCOL_SATA);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const Core::OperationReturn result = flash(drive, row.arguments);
        EXPECT_EQ(row.result(), attributesOf(result));
    }
    // Checked once after the loop without any reset, so a block sent by any row is found here. The
    // printed blocks tell which kind it was.
    EXPECT_TRUE(sink.blocks().empty()) << ::testing::PrintToString(sink.cdbs());
}

// Drives behind a non-RAID adapter: NVMe ones take the NVMe path, others
// (and one without a protocol) the SCSI path.
TEST_F(PhysicalDriveFlashTest, DrivesBehindAnAdapterChooseTheirPath) {
    const Bytes img = firmwareImage(8192);
    Core::Device &sata =
        looseDrive(new SinkDevice<Schema::NonZentaArrayPhysicalDrive>(sink, "sata", "sata"),
                   DriveProtocol::ATTR_VALUE_PROTOCOL_SATA);
    // The empty protocol text stands for a drive whose protocol is not known; it must be handled
    // like the SATA one.
    Core::Device &unknown =
        looseDrive(new SinkDevice<Schema::NonZentaArrayPhysicalDrive>(sink, "other", "other"), "");
    // With no mode given both drives get the combined value 239. The 8192 bytes lie below the
    // default transfer size of 32768, so a single mode 14 block is followed by the activation.
    for (Core::Device *drive : {&sata, &unknown}) {
        sink = CommandSink();
        EXPECT_EQ(DRIVE_SUCCESS, attributesOf(flash(*drive, imageArguments(img))));
        EXPECT_EQ((std::vector<std::string>{writeBuffer(14, 0, 8192), writeBuffer(15, 0, 0)}),
                  sink.cdbs());
        EXPECT_TRUE(sink.nvme().empty());
    }
    // An NVMe drive gets the same image in two pieces of 4096 bytes, the second at dword 4096 / 4
    // = 1024, then the commit. The default SCSI transfer size plays no part here.
    sink = CommandSink();
    EXPECT_EQ(DRIVE_SUCCESS, attributesOf(flash(nvmeDrive(), imageArguments(img))));
    EXPECT_TRUE(sink.blocks().empty());
    EXPECT_EQ(
        (std::vector<std::string>{"11 cdw10 1023 cdw11 0 len 4096",
                                  "11 cdw10 1023 cdw11 1024 len 4096", "10 cdw10 0 cdw11 0 len 0"}),
        nvmeCommands());
}

// The NVMe path: pieces of 1024 dwords (dword 10 the dwords less one,
// dword 11 the offset in dwords) read in place from the image, then the
// commit with the action and slot in dword 10 and its time-out of 60.
TEST_F(PhysicalDriveFlashTest, NvmePiecesAndTheCommit) {
    namespace D = DriveFlash;
    // 10000 bytes are two pieces of 4096 and one of 1808. The last is 452 dwords, so dword 10 is
    // 451, and it starts at dword 8192 / 4 = 2048.
    const Bytes img = firmwareImage(10000);
    SinkNvmeDrive &drive = nvmeDrive();
    // Without an action the image is stored and not activated, so the result is the bare success
    // with no word of a reset, and action and slot in the commit are both 0.
    EXPECT_EQ(DRIVE_SUCCESS, attributesOf(flash(drive, imageArguments(img))));
    EXPECT_EQ((std::vector<std::string>{
                  "11 cdw10 1023 cdw11 0 len 4096", "11 cdw10 1023 cdw11 1024 len 4096",
                  "11 cdw10 451 cdw11 2048 len 1808", "10 cdw10 0 cdw11 0 len 0"}),
              nvmeCommands());
    // The lines below index up to entry 3, so fewer commands must end the test here.
    ASSERT_EQ(4u, sink.nvme().size());
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(img.data() + 4096 * i, sink.nvme()[i].data);
    // Entry 3 is the commit. The time-out is not part of the text from nvmeCommands and has to be
    // read from the command itself.
    EXPECT_EQ(60u, sink.nvme()[3].timeout);

    // The smallest image the path takes: one dword, which dword 10 expresses as 0.
    const Bytes four = firmwareImage(4);
    // The same drive is used again, so the four commands of the first download have to be cleared.
    sink = CommandSink();
    const Core::OperationReturn result =
        flash(drive, joined(imageArguments(four),
                            {{D::ATTR_NAME_NVME_FIRMWARE_COMMIT_ACTION,
                              D::ATTR_VALUE_NVME_FIRMWARE_COMMIT_ACTION_REPLACE_ACTIVATE_ON_RESET},
                             {D::ATTR_NAME_NVME_FIRMWARE_SLOT, "3"}}));
    EXPECT_EQ((std::vector<std::string>{"ATTR_NAME_NVME_RESET_REQUIRED_TO_ACTIVATE_FW="
                                        "ATTR_VALUE_NVME_RESET_REQUIRED_TO_ACTIVATE_FW_RESET",
                                        "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_SUCCESS"}),
              attributesOf(result));
    // Action 1 in bits 4-3, slot 3 in bits 2-0.
    EXPECT_EQ((std::vector<std::string>{"11 cdw10 0 cdw11 0 len 4", "10 cdw10 11 cdw11 0 len 0"}),
              nvmeCommands());
}

// The commit actions: the activations alone send no image (image arguments
// are not read), the activation without reset only where the drive does not
// deny it, the two actions never offered are refused, and a slot beyond the
// commit's three bits is refused instead of retargeted.
TEST_F(PhysicalDriveFlashTest, NvmeCommitActionsAndSlots) {
    namespace D = DriveFlash;
    // A complete attribute line, unlike the bare value of the same name in
    // RefusedBeforeAnyCommand, because the rows here list whole results.
    const char *const INVALID = "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_ARGUMENT_INVALID";
    const std::string reset = "ATTR_NAME_NVME_RESET_REQUIRED_TO_ACTIVATE_FW=";
    // An empty sent list means that the request was refused before any command. Where a commit
    // goes out, dword 10 is the action times 8 plus the slot: 2 * 8 + 0 = 16 for the activation on
    // reset, 3 * 8 + 7 = 31 for the one without reset into slot 7. Slot 8 would need a fourth bit
    // and leave 0 in the field; 257 would become 1 in a byte. Unlike the SCSI path, this one
    // refuses an image of 0 bytes and, when both image arguments are missing, names the address.
    // The address 4096 points to no image, so those rows depend on the size being refused first.
    const struct {
        const char *name;
        std::map<std::string, std::string> drive;
        Arguments arguments;
        std::vector<std::string> result;
        std::vector<std::string> sent;
    } rows[] = {
        {"activate on reset",
         {},
         {{D::ATTR_NAME_NVME_FIRMWARE_COMMIT_ACTION,
           D::ATTR_VALUE_NVME_FIRMWARE_COMMIT_ACTION_ACTIVATE_ON_RESET}},
         {reset + "ATTR_VALUE_NVME_RESET_REQUIRED_TO_ACTIVATE_FW_RESET",
          "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_SUCCESS"},
         {"10 cdw10 16 cdw11 0 len 0"}},
        {"activate without reset, the support not reported",
         {},
         {{D::ATTR_NAME_NVME_FIRMWARE_COMMIT_ACTION,
           D::ATTR_VALUE_NVME_FIRMWARE_COMMIT_ACTION_ACTIVATE_WITHOUT_RESET},
          {D::ATTR_NAME_NVME_FIRMWARE_SLOT, "7"}},
         {reset + "ATTR_VALUE_NVME_RESET_REQUIRED_TO_ACTIVATE_FW_NONE",
          "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_SUCCESS"},
         {"10 cdw10 31 cdw11 0 len 0"}},
        {"activate without reset on a drive that cannot",
         {{NvmeDrive::ATTR_NAME_NVME_FW_ACTIVATION_WITHOUT_RESET_SUPPORT,
           NvmeDrive::ATTR_VALUE_NVME_FW_ACTIVATION_WITHOUT_RESET_SUPPORT_FALSE}},
         {{D::ATTR_NAME_NVME_FIRMWARE_COMMIT_ACTION,
           D::ATTR_VALUE_NVME_FIRMWARE_COMMIT_ACTION_ACTIVATE_WITHOUT_RESET}},
         {INVALID},
         {}},
        {"activate, never offered",
         {},
         {{D::ATTR_NAME_NVME_FIRMWARE_COMMIT_ACTION,
           D::ATTR_VALUE_NVME_FIRMWARE_COMMIT_ACTION_ACTIVATE}},
         {INVALID},
         {}},
        {"replace and activate, never offered",
         {},
         {{D::ATTR_NAME_NVME_FIRMWARE_COMMIT_ACTION,
           D::ATTR_VALUE_NVME_FIRMWARE_COMMIT_ACTION_REPLACE_ACTIVATE}},
         {INVALID},
         {}},
        {"an action of no table",
         {},
         {{D::ATTR_NAME_NVME_FIRMWARE_COMMIT_ACTION, "REPLACE"}},
         {INVALID},
         {}},
        {"slot 8, never 0",
         {},
         {{D::ATTR_NAME_NVME_FIRMWARE_COMMIT_ACTION,
           D::ATTR_VALUE_NVME_FIRMWARE_COMMIT_ACTION_ACTIVATE_ON_RESET},
          {D::ATTR_NAME_NVME_FIRMWARE_SLOT, "8"}},
         {"ATTR_NAME_ARGUMENT_NAME=ATTR_NAME_NVME_FIRMWARE_SLOT", INVALID},
         {}},
        {"slot 257, never 1",
         {},
         {{D::ATTR_NAME_NVME_FIRMWARE_COMMIT_ACTION,
           D::ATTR_VALUE_NVME_FIRMWARE_COMMIT_ACTION_ACTIVATE_ON_RESET},
          {D::ATTR_NAME_NVME_FIRMWARE_SLOT, "257"}},
         {"ATTR_NAME_ARGUMENT_NAME=ATTR_NAME_NVME_FIRMWARE_SLOT", INVALID},
         {}},
        {"replace without an image: the address named first",
         {},
         {},
         {"ATTR_NAME_ARGUMENT_NAME=ATTR_NAME_BUFFER_ADDRESS",
          "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_ARGUMENT_MISSING"},
         {}},
        {"replace from address 0",
         {},
         {{D::ATTR_NAME_BUFFER_ADDRESS, "0"}, {D::ATTR_NAME_BUFFER_SIZE, "8"}},
         {"ATTR_NAME_ARGUMENT_NAME=ATTR_NAME_BUFFER_ADDRESS", INVALID},
         {}},
        {"replace with 6 bytes",
         {},
         {{D::ATTR_NAME_BUFFER_ADDRESS, "4096"}, {D::ATTR_NAME_BUFFER_SIZE, "6"}},
         {"ATTR_NAME_ARGUMENT_NAME=ATTR_NAME_BUFFER_SIZE", INVALID},
         {}},
        {"replace with 0 bytes",
         {},
         {{D::ATTR_NAME_BUFFER_ADDRESS, "4096"}, {D::ATTR_NAME_BUFFER_SIZE, "0"}},
         {"ATTR_NAME_ARGUMENT_NAME=ATTR_NAME_BUFFER_SIZE", INVALID},
         {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        sink = CommandSink();
        // A drive of its own for each row, so attributes set for one, such as the denied
        // activation without reset, do not reach the next.
        SinkNvmeDrive &drive = nvmeDrive(row.drive);
        EXPECT_EQ(row.result, attributesOf(flash(drive, row.arguments)));
        EXPECT_EQ(row.sent, nvmeCommands());
    }
}

// A commit that fails: the status stays the failure, and the status codes
// of type 1 that ask for a reset name it; any other code, or one with a
// flag bit beside the type, names none. A failed piece sends no commit.
TEST_F(PhysicalDriveFlashTest, NvmeFailuresAndTheResetTheyAskFor) {
    // Two pieces of 4096 bytes, which makes the commit the third command and the third entry of
    // each script below.
    const Bytes img = firmwareImage(8192);
    // The low byte is the status code and the bits above it the type. 0x0210 has the code of the
    // first row under type 2, and 0x4110 has its code and type plus a higher flag bit, so neither
    // may be taken for 0x0110.
    const struct {
        uint16_t status;
        const char *reset; // null: none
    } rows[] = {
        {0x0110, "ATTR_VALUE_NVME_RESET_REQUIRED_TO_ACTIVATE_FW_NVM_SUBSYSTEM"},
        {0x010B, "ATTR_VALUE_NVME_RESET_REQUIRED_TO_ACTIVATE_FW_CONVENTIONAL"},
        {0x0111, "ATTR_VALUE_NVME_RESET_REQUIRED_TO_ACTIVATE_FW_RESET"},
        {0x0106, nullptr},
        {0x4110, nullptr},
        {0x0210, nullptr},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.status);
        sink = CommandSink();
        // Both pieces succeed and the commit gets the status of the row.
        sink.scriptNvme({0, 0, row.status});
        const Core::OperationReturn result = flash(nvmeDrive(), imageArguments(img));
        // The status is reported unmasked and in decimal: 0x0110 gives 272, and 0x4110 gives 16656
        // with its flag bit kept. The same number appears again below as the SCSI command status.
        std::vector<std::string> expected = {"ATTR_NAME_NVME_COMMAND_STATUS=" +
                                             std::to_string(row.status)};
        // The attributes are listed in order of their names, so the reset has to be added between
        // the two command statuses.
        if (row.reset != nullptr)
            expected.push_back(std::string("ATTR_NAME_NVME_RESET_REQUIRED_TO_ACTIVATE_FW=") +
                               row.reset);
        expected.push_back("ATTR_NAME_SCSI_COMMAND_STATUS=" + std::to_string(row.status));
        expected.push_back("ATTR_NAME_STATUS=ATTR_VALUE_STATUS_FAILURE");
        EXPECT_EQ(expected, attributesOf(result));
        // Two pieces and one commit: a failed commit is not sent again.
        EXPECT_EQ(3u, sink.nvme().size());
    }
    sink = CommandSink();
    // Here the very first piece fails, so the single command expected below rules out both the
    // second piece and the commit.
    sink.scriptNvme({0x0114});
    const Core::OperationReturn result = flash(nvmeDrive(), imageArguments(img));
    EXPECT_FALSE(result.isSuccess());
    EXPECT_FALSE(result.hasAttribute(DriveFlash::ATTR_NAME_NVME_RESET_REQUIRED_TO_ACTIVATE_FW));
    EXPECT_EQ(std::vector<std::string>{"11 cdw10 1023 cdw11 0 len 4096"}, nvmeCommands());
}

// Which drives may take the operation: behind an array controller while it
// is OK, not locked and runs no activation (pending initiation included);
// behind an adapter always; nothing else.
TEST_F(PhysicalDriveFlashTest, Availability) {
    Core::Device &drive = arrayDrive(3, DriveProtocol::ATTR_VALUE_PROTOCOL_SAS);
    Core::Device &loose = nvmeDrive();
    // The temporary operation is gone after this statement, while the filter is used through the
    // rest of the test; the shared pointer keeps it alive.
    const Common::shared_ptr<Core::Filter> filter =
        Operations::WriteFlashPhysicalDrive().pFilterImpl();
    EXPECT_EQ("available", verdictText(filter->apply(drive.GetSharedThis())));
    EXPECT_EQ("available", verdictText(filter->apply(loose.GetSharedThis())));
    // The controller is refused as a device of the wrong kind, so this verdict has a reason but no
    // message after a bar.
    EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_OPERATION_NOT_APPLICABLE",
              verdictText(filter->apply(controllerDevice)));
    // The filter reads the controller's attributes when it is applied, so the same filter and
    // drive give a new verdict after each change below.
    setOnController({{AC::ATTR_NAME_OFA_STATUS, AC::ATTR_VALUE_OFA_STATUS_INITIATE_PENDING}});
    EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_OFA_ACTIVE | The controller is performing Online "
              "Firmware Activation or delay <= 1 minute, config changes are disabled.",
              verdictText(filter->apply(drive.GetSharedThis())));
    setOnController({{AC::ATTR_NAME_ENCRYPTION_CONTROLLER_LOCKED,
                      AC::ATTR_VALUE_ENCRYPTION_CONTROLLER_LOCKED_TRUE}});
    EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_ENCRYPTION_CONTROLLER_LOCKED | The controller is "
              "locked due to a missing Encryption boot password - (pBootPasswordStatus->wStatus & "
              "BIT1)",
              verdictText(filter->apply(drive.GetSharedThis())));
    setOnController({{AC::ATTR_NAME_STATUS, "ATTR_VALUE_STATUS_FAILED"}});
    EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_STATUS_NOT_OK | Controller attr "
              "ATTR_NAME_STATUS is not OK",
              verdictText(filter->apply(drive.GetSharedThis())));
    // The controller is still in its failed state here, which shows that it has no bearing on a
    // drive that is not behind it.
    EXPECT_EQ("available", verdictText(filter->apply(loose.GetSharedThis())));
}

// The argument descriptions: WRITE BUFFER modes with 7 marked (239 alone on
// an NVMe drive behind the controller), the ATA subcommands on SATA drives
// only, the transfer limit of the controller's driver; on an NVMe drive
// behind an adapter the commit actions and the slots its attributes allow.
TEST_F(PhysicalDriveFlashTest, ArgumentDescriptions) {
    Operations::WriteFlashPhysicalDrive operation;
    // The driver name decides the transfer limit, so it must be set before the descriptions are
    // taken.
    setOnController({{Interface::StorageMod::ArrayController::ATTR_NAME_DRIVER_NAME, "aacraid"}});
    Core::Device &sata = arrayDrive(1, DriveProtocol::ATTR_VALUE_PROTOCOL_SATA);
    const std::vector<std::string> sataLines =
        describe(operation.pCapabilityImpl(sata.GetSharedThis()));
    // 258048 is 252 * 1024, the limit that goes with the driver named above. This line, like the
    // others kept as constants, recurs under several modes.
    const std::string transfer =
        "    ATTR_NAME_SCSI_WRITE_TRANSFER_SIZE ATTR_VALUE_INSTANCE_TYPE_NUMERIC "
        "ATTR_VALUE_INSTANCE_RANGE_OPEN max 258048";
    // A segmented download is not bound by the transfer limit, so its image size may go up to 2^32
    // - 1.
    const std::string anySize = "    ATTR_NAME_BUFFER_SIZE ATTR_VALUE_INSTANCE_TYPE_NUMERIC "
                                "ATTR_VALUE_INSTANCE_RANGE_OPEN max 4294967295";
    const std::string ataTransfer =
        "    ATTR_NAME_ATA_PASSTHRU_DOWNLOAD_MICROCODE_TRANSFER_SIZE "
        "ATTR_VALUE_INSTANCE_TYPE_NUMERIC ATTR_VALUE_INSTANCE_RANGE_OPEN max 258048";
    // 130560 is 255 * 512, that is 255 blocks, and it is the same for each of the four
    // subcommands.
    const std::string ataSize = "    ATTR_NAME_BUFFER_SIZE ATTR_VALUE_INSTANCE_TYPE_NUMERIC "
                                "ATTR_VALUE_INSTANCE_RANGE_OPEN max 130560";
    // Two spaces mark a value of an argument, four an argument that applies under that value
    // alone. Mode 5 and ATA 7 offer no transfer size because they send the image in one command;
    // for mode 5 the image size is therefore held to the transfer limit.
    const std::vector<std::string> expected = {
        "ATTR_NAME_BUFFER_ADDRESS ATTR_VALUE_INSTANCE_TYPE_NUMERIC ATTR_VALUE_INSTANCE_RANGE_OPEN",
        "  = \"\"",
        "ATTR_NAME_SCSI_WRITE_BUFFER_MODE ATTR_VALUE_INSTANCE_TYPE_STRING "
        "ATTR_VALUE_INSTANCE_RANGE_CLOSED",
        "  = \"5\"",
        "    ATTR_NAME_BUFFER_SIZE ATTR_VALUE_INSTANCE_TYPE_NUMERIC ATTR_VALUE_INSTANCE_RANGE_OPEN "
        "max 258048",
        "      = \"\"",
        "  = \"7\" default current",
        transfer,
        "      = \"32768\" default current",
        anySize,
        "      = \"\"",
        "  = \"14\"",
        transfer,
        "      = \"32768\" default current",
        anySize,
        "      = \"\"",
        "  = \"239\"",
        transfer,
        "      = \"32768\" default current",
        anySize,
        "      = \"\"",
        "ATTR_NAME_ATA_PASSTHRU_DOWNLOAD_MICROCODE_SUBCOMMAND ATTR_VALUE_INSTANCE_TYPE_NUMERIC "
        "ATTR_VALUE_INSTANCE_RANGE_CLOSED",
        "  = \"3\"",
        ataTransfer,
        "      = \"32768\" default current",
        ataSize,
        "      = \"\"",
        "  = \"7\"",
        ataSize,
        "      = \"\"",
        "  = \"14\"",
        ataTransfer,
        "      = \"32768\" default current",
        ataSize,
        "      = \"\"",
        "  = \"239\"",
        ataTransfer,
        "      = \"32768\" default current",
        ataSize,
        "      = \"\"",
    };
    EXPECT_EQ(expected, sataLines);

    // An NVMe drive behind the controller: 239 alone, marked; no ATA.
    Core::Device &nvme = arrayDrive(2, DriveProtocol::ATTR_VALUE_PROTOCOL_NVME);
    const std::vector<std::string> nvmeLines =
        describe(operation.pCapabilityImpl(nvme.GetSharedThis()));
    // The image address and the heading of the mode argument do not depend on the protocol, so
    // these three lines are taken from the SATA list.
    EXPECT_EQ((std::vector<std::string>(expected.begin(), expected.begin() + 3)),
              std::vector<std::string>(nvmeLines.begin(), nvmeLines.begin() + 3));
    // Compared up to the end of the list, so any further mode or an ATA argument would be noticed.
    // The transfer limit is the same as above because the driver has not changed.
    EXPECT_EQ(
        (std::vector<std::string>{"  = \"239\" default current", transfer,
                                  "      = \"32768\" default current", anySize, "      = \"\""}),
        std::vector<std::string>(nvmeLines.begin() + 3, nvmeLines.end()));

    // Behind an adapter the limit is the WRITE BUFFER field's.
    Core::Device &loose =
        looseDrive(new SinkDevice<Schema::NonZentaArrayPhysicalDrive>(sink, "sas", "sas"),
                   DriveProtocol::ATTR_VALUE_PROTOCOL_SAS);
    // 16777215 is 2^24 - 1, the largest length that fits the three bytes of the block.
    EXPECT_EQ(16777215u,
              Operations::WriteFlashPhysicalDrive::maxTransferSize(loose.GetSharedThis()));
    EXPECT_EQ(258048u, Operations::WriteFlashPhysicalDrive::maxTransferSize(sata.GetSharedThis()));
    // The same drive gets another limit once the driver name changes, so the limit must be worked
    // out at each call and not be remembered from an earlier one.
    setOnController({{Interface::StorageMod::ArrayController::ATTR_NAME_DRIVER_NAME, "nvza"}});
    EXPECT_EQ(16777215u,
              Operations::WriteFlashPhysicalDrive::maxTransferSize(sata.GetSharedThis()));

    EXPECT_TRUE(describe(operation.pCapabilityImpl(controllerDevice)).empty());
}

// Describes what an NVMe drive behind an adapter offers, first with no attributes reported and
// then for several sets of them. The two actions that NvmeCommitActionsAndSlots expects to be
// refused are absent from the list.
TEST_F(PhysicalDriveFlashTest, NvmeArgumentDescription) {
    Operations::WriteFlashPhysicalDrive operation;
    const std::string action =
        "ATTR_NAME_NVME_FIRMWARE_COMMIT_ACTION ATTR_VALUE_INSTANCE_TYPE_STRING "
        "ATTR_VALUE_INSTANCE_RANGE_CLOSED";
    // Nested under the two actions that replace the image, and absent under those that just
    // activate one already stored. Pieces are counted in dwords, so the size starts at 4 and ends
    // at 4294967292, the largest multiple of 4 in 32 bits.
    const std::vector<std::string> image = {
        "    ATTR_NAME_BUFFER_ADDRESS ATTR_VALUE_INSTANCE_TYPE_NUMERIC "
        "ATTR_VALUE_INSTANCE_RANGE_OPEN",
        "      = \"\"",
        "    ATTR_NAME_BUFFER_SIZE ATTR_VALUE_INSTANCE_TYPE_NUMERIC ATTR_VALUE_INSTANCE_RANGE_OPEN "
        "min 4 max 4294967292",
        "      = \"\""};
    std::vector<std::string> expected = {action,
                                         "  = \"ATTR_VALUE_NVME_FIRMWARE_COMMIT_ACTION_REPLACE_NO_"
                                         "ACTIVATE\" default current"};
    expected.insert(expected.end(), image.begin(), image.end());
    expected.push_back("  = \"ATTR_VALUE_NVME_FIRMWARE_COMMIT_ACTION_REPLACE_ACTIVATE_ON_RESET\"");
    expected.insert(expected.end(), image.begin(), image.end());
    expected.push_back("  = \"ATTR_VALUE_NVME_FIRMWARE_COMMIT_ACTION_ACTIVATE_ON_RESET\"");
    expected.push_back("  = \"ATTR_VALUE_NVME_FIRMWARE_COMMIT_ACTION_ACTIVATE_WITHOUT_RESET\"");
    expected.push_back("ATTR_NAME_NVME_FIRMWARE_SLOT ATTR_VALUE_INSTANCE_TYPE_STRING "
                       "ATTR_VALUE_INSTANCE_RANGE_CLOSED");
    // A drive that reports no slot count is offered slot 1 and no other. It is the default but not
    // marked as current.
    expected.push_back("  = \"1\" default");
    EXPECT_EQ(expected, describe(operation.pCapabilityImpl(nvmeDrive().GetSharedThis())));

    // The slots offered, and whether the activation without reset is.
    const std::string readOnly = "ATTR_VALUE_NVME_FW_SLOT_1_READ_ONLY_TRUE";
    // A read-only slot 1 is left out when there are others: with four slots the choice is 2 to 4
    // and the default moves to 2. If it is the single slot it stays on offer. A count of 0 leaves
    // the argument without values. Activation without reset disappears when the drive denies it,
    // not when it says nothing.
    const struct {
        std::map<std::string, std::string> attributes;
        std::vector<std::string> slots;
        bool withoutReset;
    } rows[] = {
        {{{NvmeDrive::ATTR_NAME_NVME_FW_SLOT_COUNT, "4"},
          {NvmeDrive::ATTR_NAME_NVME_FW_SLOT_1_READ_ONLY, readOnly}},
         {"  = \"2\" default", "  = \"3\"", "  = \"4\""},
         true},
        {{{NvmeDrive::ATTR_NAME_NVME_FW_SLOT_COUNT, "1"},
          {NvmeDrive::ATTR_NAME_NVME_FW_SLOT_1_READ_ONLY, readOnly}},
         {"  = \"1\" default"},
         true},
        {{{NvmeDrive::ATTR_NAME_NVME_FW_SLOT_COUNT, "3"},
          {NvmeDrive::ATTR_NAME_NVME_FW_ACTIVATION_WITHOUT_RESET_SUPPORT,
           NvmeDrive::ATTR_VALUE_NVME_FW_ACTIVATION_WITHOUT_RESET_SUPPORT_FALSE}},
         {"  = \"1\" default", "  = \"2\"", "  = \"3\""},
         false},
        {{{NvmeDrive::ATTR_NAME_NVME_FW_SLOT_COUNT, "0"}}, {}, true},
    };
    for (const auto &row : rows) {
        const std::vector<std::string> lines =
            describe(operation.pCapabilityImpl(nvmeDrive(row.attributes).GetSharedThis()));
        const auto slots = std::find(lines.begin(), lines.end(),
                                     "ATTR_NAME_NVME_FIRMWARE_SLOT ATTR_VALUE_INSTANCE_TYPE_STRING "
                                     "ATTR_VALUE_INSTANCE_RANGE_CLOSED");
        // The next line steps past this position, which would be undefined if the heading had not
        // been found.
        ASSERT_NE(lines.end(), slots);
        // The slot argument comes last in the description, so the lines from its heading to the
        // end are exactly the slots.
        EXPECT_EQ(row.slots, std::vector<std::string>(slots + 1, lines.end()));
        // Looks for the complete line of the action, so the presence or absence of this one value
        // is tested apart from the rest of the list.
        EXPECT_EQ(
            row.withoutReset,
            std::find(lines.begin(), lines.end(),
                      "  = \"ATTR_VALUE_NVME_FIRMWARE_COMMIT_ACTION_ACTIVATE_WITHOUT_RESET\"") !=
                lines.end());
    }
}
