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
    EXPECT_EQ((std::vector<unsigned>{SINGLE_PAUSE, SINGLE_IDENTIFY, SINGLE_IDENTIFY, SINGLE_RESUME}),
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
