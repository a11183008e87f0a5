#include "writeflashsepfirmware.h"

#include "FLASHMOD/sepflashtestsupport.h"

#include "testutil/tempdir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace SEPFlashTest;

namespace {

const unsigned SINGLE_PAUSE = 0x98, SINGLE_RESUME = 0x99, SINGLE_IDENTIFY = 0x15;
const std::vector<std::string> SINGLE_SUCCESS = {"ATTR_NAME_STATUS=ATTR_VALUE_STATUS_SUCCESS"};

class SingleSEPFlashTest : public SEPFlashBench {
protected:
    Core::OperationReturn flashSEP(const std::string &label, const Arguments &arguments) {
        return performOnSEP(label, new Operations::WriteFlashSEPFirmware, arguments);
    }
    static Arguments with(Arguments arguments, const Arguments &more) {
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    }
    SEPIdentity identity(const std::string &product) {
        SEPIdentity id;
        id.product = product;
        return id;
    }
};

} // namespace

// A mode-0xEF SEP behind an array controller from the caller's buffer: the
// controller pauses (hot-plug events held back), the image goes down in
// 4096-byte mode 0x0E pieces, the Mode F reset follows, the visit waits 15 s
// and pings every 15 s until the SEP is back (found by its WWID under
// another device number), then the controller resumes.
TEST_F(SingleSEPFlashTest, ModeEFFromABufferWithResetAndWait) {
    addSEP("S1", 3, EF_BINARY);
    identifyAs(3, identity(EF_BINARY));
    identifyAs(9, identity(EF_BINARY)); // the same WWID, numbered anew
    reportSEPs({9});
    const Sim::Bytes img = image(5000);
    const Core::OperationReturn result = flashSEP("S1", bufferArguments(img));
    EXPECT_EQ(SINGLE_SUCCESS, attributesOf(result));
    EXPECT_EQ((std::vector<std::string>{"mode E at 0 len 4096", "mode E at 4096 len 904",
                                        "mode F at 0 len 0"}),
              sink.piecesOf("S1"));
    EXPECT_EQ(
        (std::vector<unsigned>{SINGLE_PAUSE, SINGLE_IDENTIFY, SINGLE_IDENTIFY, SINGLE_RESUME}),
        bmicOpcodes());
    EXPECT_EQ(1u, ctrl->bmicCommandsFor(SINGLE_PAUSE).at(0).parameter);
    EXPECT_EQ((std::vector<int>{50, 15000, 15000}), sleeps.all());
    const std::vector<std::string> lines = logLines();
    for (const char *line :
         {"Issuing pause background activity", "Flash started",
          "Flash started (Mode E) : SEP at 1E:1 (3)", "Flash succeeded (Mode E) : SEP at 1E:1 (3)",
          "Resetting SEP (Mode F) : SEP at 1E:1 (3)", "Reset succeeded (Mode F) : SEP at 1E:1 (3)",
          "Waiting for the SEP to come back online after reset", "Discovering SEP after reset (3)",
          "Resume background activity completed"})
        EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), line)) << line;
    EXPECT_TRUE(sink.csmi().empty());
}

// What one SEP's flash sends on each path. Once the controller was paused
// it is resumed whatever failed (an unreadable file, a failed download): a
// controller left paused would hold its rebuilds. Only a success or a flash
// error (whether or not the product accepts flash errors) goes on to the
// reset and the wait; the reset argument FALSE skips it.
TEST_F(SingleSEPFlashTest, WhatIsSentOnEachPath) {
    TestUtil::TempDir folder;
    const Sim::Bytes img = image(4096);
    folder.write("image.bin", std::string(5000, 'x'));
    const std::string FLASH_ERROR = "ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR";
    const std::vector<unsigned> pausedAndResumed = {SINGLE_PAUSE, SINGLE_RESUME};
    const std::vector<unsigned> identifiedOnce = {SINGLE_PAUSE, SINGLE_IDENTIFY, SINGLE_RESUME};
    std::vector<Answer> elevenAttentions(11, Answer::unitAttention());
    std::vector<std::string> smallPieces;
    for (unsigned offset = 0; offset < 4096; offset += 256)
        smallPieces.push_back("mode E at " + std::to_string(offset) + " len 256");
    const struct {
        const char *name;
        const char *product;
        std::vector<Answer> script;
        Arguments arguments;
        std::string status;
        std::vector<std::string> pieces;
        std::vector<unsigned> bmic;
        std::vector<int> sleeps;
    } rows[] = {
        {"mode 7 from a file",
         MODE_7,
         {},
         {{Sep::ATTR_NAME_FIRMWARE_FILE_NAME, folder.file("image.bin")}},
         "ATTR_VALUE_STATUS_SUCCESS",
         {"mode 7 at 0 len 4096", "mode 7 at 4096 len 904"},
         pausedAndResumed,
         {50}},
        {"mode 0x0E of transfer size 256",
         MODE_E,
         {},
         with(bufferArguments(img), {}),
         "ATTR_VALUE_STATUS_SUCCESS",
         smallPieces,
         pausedAndResumed,
         std::vector<int>(16, 50)},
        {"an address without a size and no file",
         EF_BINARY,
         {},
         {{Sep::ATTR_NAME_BUFFER_ADDRESS, "1234"}},
         "ATTR_VALUE_STATUS_ARGUMENT_MISSING",
         {},
         {},
         {}},
        {"a file that cannot be read",
         EF_BINARY,
         {},
         {{Sep::ATTR_NAME_FIRMWARE_FILE_NAME, folder.file("missing.bin")}},
         "ATTR_VALUE_STATUS_FAILURE",
         {},
         pausedAndResumed,
         {}},
        {"the reset argument FALSE",
         EF_BINARY,
         {},
         with(bufferArguments(img), {{Sep::ATTR_NAME_RESET_SEP, "ATTR_VALUE_RESET_SEP_FALSE"}}),
         "ATTR_VALUE_STATUS_SUCCESS",
         {"mode E at 0 len 4096"},
         identifiedOnce,
         {50}},
        {"a download that fails",
         EF_BINARY,
         elevenAttentions,
         bufferArguments(img),
         "ATTR_VALUE_STATUS_FAILURE",
         std::vector<std::string>(11, "mode E at 0 len 4096"),
         identifiedOnce,
         {50}},
        {"a flash error the product does not accept",
         EF_BINARY,
         {Answer::flashError(0x1234)},
         bufferArguments(img),
         FLASH_ERROR,
         {"mode E at 0 len 4096", "mode F at 0 len 0"},
         {SINGLE_PAUSE, SINGLE_IDENTIFY, SINGLE_IDENTIFY, SINGLE_RESUME},
         {50, 15000, 15000}},
        {"a flash error the product accepts",
         EF_ACCEPT,
         {Answer::flashError(0x1234)},
         bufferArguments(img),
         FLASH_ERROR,
         {"mode E at 0 len 4096", "mode F at 0 len 0"},
         {SINGLE_PAUSE, SINGLE_IDENTIFY, SINGLE_IDENTIFY, SINGLE_RESUME},
         {50, 15000, 15000}},
    };
    for (const auto &row : rows) {
        renew(row.name);
        addSEP(row.name, 3, row.product, "1.00");
        identifyAs(3, identity(row.product));
        reportSEPs({3});
        sink.script(row.name, row.script);
        const Core::OperationReturn result = flashSEP(row.name, row.arguments);
        EXPECT_EQ(row.status, result.getAttributeAsString(Result::ATTR_NAME_STATUS)) << row.name;
        EXPECT_EQ(row.pieces, sink.piecesOf(row.name)) << row.name;
        EXPECT_EQ(row.bmic, bmicOpcodes()) << row.name;
        EXPECT_EQ(row.sleeps, sleeps.all()) << row.name;
    }
}

// The controller's device map changes between the scans after the reset:
// the SEP is missing from the first two and back in the third, so the visit
// pings three times; a SEP that never comes back is pinged 25 times and a
// warning logged, and the result still holds the flash's own outcome.
TEST_F(SingleSEPFlashTest, PingsUntilTheSEPIsBackOrGivesUp) {
    addSEP("S1", 3, EF_BINARY);
    identifyAs(3, identity(EF_BINARY));
    reportSEPs({});
    // Each scan reads the report once: empty twice, then with the SEP.
    ctrl->physicalAfterReport.push_back({});
    ctrl->physicalAfterReport.push_back({Sim::SimPhysicalLun::of(6, 3)});
    const Sim::Bytes img = image(4096);
    EXPECT_TRUE(flashSEP("S1", bufferArguments(img)).isSuccess());
    EXPECT_EQ((std::vector<int>{50, 15000, 15000, 15000, 15000}), sleeps.all());
    EXPECT_FALSE(log->contains("WARNING: Device did not answer ping after 375 seconds!"));

    renew("never back");
    addSEP("S2", 3, EF_BINARY);
    identifyAs(3, identity(EF_BINARY));
    reportSEPs({});
    EXPECT_TRUE(flashSEP("S2", bufferArguments(img)).isSuccess());
    std::vector<int> waits = {50};
    waits.insert(waits.end(), 26, 15000);
    EXPECT_EQ(waits, sleeps.all());
    EXPECT_TRUE(log->contains("WARNING: Device did not answer ping after 375 seconds!"));
    EXPECT_EQ(SINGLE_RESUME, bmicOpcodes().back());
}

// Behind a CSMI adapter: no controller commands; the flash object's CSMI
// pause and resume bracket the download and the reset, and a successful
// reset is not waited for.
TEST_F(SingleSEPFlashTest, BehindAnAdapterNoWait) {
    const Common::shared_ptr<Core::Device> adapter = csmiAdapter();
    addSEP("H", 2, EF_BINARY, "1.00", adapter.get());
    const Sim::Bytes img = image(4096);
    EXPECT_TRUE(flashSEP("H", bufferArguments(img)).isSuccess());
    EXPECT_EQ((std::vector<std::string>{"mode E at 0 len 4096", "mode F at 0 len 0"}),
              sink.piecesOf("H"));
    EXPECT_EQ((std::vector<std::string>{"H pause", "H resume"}), sink.csmi());
    EXPECT_TRUE(bmicOpcodes().empty());
    EXPECT_EQ((std::vector<int>{50}), sleeps.all());
}
