#include "writeflashsesfirmware.h"

#include "FLASHMOD/sepflashtestsupport.h"

#include "discoverarraycontroller.h"
#include "schemafailedarraycontroller.h"
#include "storageidentifiers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace SEPFlashTest;

namespace {

namespace SesHBA = Interface::StorageMod::HostBusAdapter;

const std::vector<std::string> SES_SUCCESS = {"ATTR_NAME_STATUS=ATTR_VALUE_STATUS_SUCCESS"};
const unsigned SES_IDENTIFY = 0x15;
// The waits of a SEP found at the first look, and of one never found.
const std::vector<int> FOUND_AT_ONCE = {15000, 15000};
const std::vector<int> NEVER_FOUND(26, 15000);

class SESFlashTest : public SEPFlashBench {
protected:
    Core::OperationReturn download(const std::string &label, const Arguments &arguments) {
        return performOnSEP(label, new Operations::WriteFlashSESFirmware, arguments);
    }
    static Arguments plus(Arguments arguments, const Arguments &more) {
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    }
    // A SEP behind a CSMI adapter: no identity, no wait.
    void addAdapterSEP(const std::string &label) {
        if (m_adapter.isNull())
            m_adapter = csmiAdapter();
        addSEP(label, 7, EF_BINARY, "1.00", m_adapter.get());
    }
    std::vector<int> waitsOnly() {
        std::vector<int> out;
        for (int wait : sleeps.all())
            if (wait != 50)
                out.push_back(wait);
        return out;
    }

private:
    Common::shared_ptr<Core::Device> m_adapter;
};

} // namespace

// Each mode's WRITE BUFFERs: pieces of the transfer size (4096 by default,
// 50 ms after each full one) for modes 1, 7 and 14, the whole image for 5,
// the activation alone without data and with buffer id 0 for 15 (whatever
// the argument says), the deferred pieces with the buffer id asked and
// then the activation for 239. An empty image in a segmented mode sends
// nothing.
TEST_F(SESFlashTest, EveryModeSendsItsPieces) {
    const Sim::Bytes img = image(10000);
    const struct {
        const char *name;
        Arguments arguments;
        std::vector<std::string> pieces;
        std::vector<unsigned> ids;
        size_t pauses;
    } rows[] = {
        {"mode 7",
         plus(bufferArguments(img), {{Sep::ATTR_NAME_SCSI_WRITE_BUFFER_MODE, "7"}}),
         {"mode 7 at 0 len 4096", "mode 7 at 4096 len 4096", "mode 7 at 8192 len 1808"},
         {0, 0, 0},
         2},
        {"mode 1 with buffer id 9 in 8192-byte pieces",
         plus(bufferArguments(img), {{Sep::ATTR_NAME_SCSI_WRITE_BUFFER_MODE, "1"},
                                     {Sep::ATTR_NAME_SCSI_WRITE_BUFFER_ID, "9"},
                                     {Sep::ATTR_NAME_SCSI_WRITE_TRANSFER_SIZE, "8192"}}),
         {"mode 1 at 0 len 8192", "mode 1 at 8192 len 1808"},
         {9, 9},
         1},
        {"mode 5",
         plus(bufferArguments(img), {{Sep::ATTR_NAME_SCSI_WRITE_BUFFER_MODE, "5"}}),
         {"mode 5 at 0 len 10000"},
         {0},
         0},
        {"mode 14",
         plus(bufferArguments(img), {{Sep::ATTR_NAME_SCSI_WRITE_BUFFER_MODE, "14"},
                                     {Sep::ATTR_NAME_SCSI_WRITE_TRANSFER_SIZE, "5000"}}),
         {"mode E at 0 len 5000", "mode E at 5000 len 5000"},
         {0, 0},
         2},
        {"mode 15 alone",
         {{Sep::ATTR_NAME_SCSI_WRITE_BUFFER_MODE, "15"},
          {Sep::ATTR_NAME_SCSI_WRITE_BUFFER_ID, "5"}},
         {"mode F at 0 len 0"},
         {0},
         0},
        {"mode 239 with buffer id 4",
         plus(bufferArguments(img), {{Sep::ATTR_NAME_SCSI_WRITE_BUFFER_MODE, "239"},
                                     {Sep::ATTR_NAME_SCSI_WRITE_BUFFER_ID, "4"},
                                     {Sep::ATTR_NAME_SCSI_WRITE_TRANSFER_SIZE, "8192"}}),
         {"mode E at 0 len 8192", "mode E at 8192 len 1808", "mode F at 0 len 0"},
         {4, 4, 0},
         1},
        {"an empty image in mode 7",
         {{Sep::ATTR_NAME_BUFFER_ADDRESS, bufferArguments(img)[0].second},
          {Sep::ATTR_NAME_BUFFER_SIZE, "0"},
          {Sep::ATTR_NAME_SCSI_WRITE_BUFFER_MODE, "7"}},
         {},
         {},
         0},
    };
    int n = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const std::string label = "A" + std::to_string(++n);
        addAdapterSEP(label);
        const size_t before = sleeps.all().size();
        EXPECT_EQ(SES_SUCCESS, attributesOf(download(label, row.arguments)));
        EXPECT_EQ(row.pieces, sink.piecesOf(label));
        EXPECT_EQ(row.ids, sink.bufferIdsOf(label));
        const std::vector<int> waits = sleeps.all();
        EXPECT_EQ(std::vector<int>(row.pauses, 50),
                  std::vector<int>(waits.begin() + long(before), waits.end()));
    }
    EXPECT_TRUE(bmicOpcodes().empty());
    const std::vector<std::string> lines = logLines();
    for (const char *line :
         {"Flash started SCSI WRITE BUFFER - mode:0x07,ts:4096",
          "Flash started SCSI WRITE BUFFER - mode:0xEF,ts:8192", "Flash succeeded"})
        EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), line)) << line;
}

// Each WRITE BUFFER is repeated on unit attention at once and on task set
// full after 50 ms; the eleventh unit attention ends the download failed.
TEST_F(SESFlashTest, RepeatsOnUnitAttentionAndTaskSetFull) {
    const Sim::Bytes img = image(1000);
    const Arguments whole =
        plus(bufferArguments(img), {{Sep::ATTR_NAME_SCSI_WRITE_BUFFER_MODE, "5"}});
    addAdapterSEP("R");
    sink.script("R", {Answer::unitAttention(), Answer::taskSetFull(), Answer::unitAttention()});
    EXPECT_EQ(SES_SUCCESS, attributesOf(download("R", whole)));
    EXPECT_EQ(std::vector<std::string>(4, "mode 5 at 0 len 1000"), sink.piecesOf("R"));
    EXPECT_EQ(std::vector<int>{50}, sleeps.all());

    addAdapterSEP("U");
    sink.script("U", std::vector<Answer>(11, Answer::unitAttention()));
    const Core::OperationReturn result = download("U", whole);
    EXPECT_EQ("ATTR_VALUE_STATUS_FAILURE", result.getAttributeAsString(Result::ATTR_NAME_STATUS));
    EXPECT_EQ("6", result.getAttributeAsString(Result::ATTR_NAME_SCSI_SENSE_KEY));
    EXPECT_EQ(11u, sink.piecesOf("U").size());
}

// A mode-239 download failing with the device's flash error: the status,
// the failing piece's information field as the additional status, no
// activation and no wait. The same error in mode 14 adds no additional
// status.
TEST_F(SESFlashTest, TheCombinedModesFlashErrorAddsItsInformation) {
    addSEP("S1", 3, EF_BINARY);
    identifyAs(3, SEPIdentity());
    reportSEPs({3});
    const Sim::Bytes img = image(10000);
    sink.script("S1", {Answer::good(), Answer::flashError(0x1234)});
    const Core::OperationReturn result = download(
        "S1", plus(bufferArguments(img), {{Sep::ATTR_NAME_SCSI_WRITE_BUFFER_MODE, "239"}}));
    EXPECT_EQ(
        (std::vector<std::string>{"ATTR_NAME_ADDITIONAL_STATUS=4660", "ATTR_NAME_SCSI_ASC=44",
                                  "ATTR_NAME_SCSI_ASCQ=0", "ATTR_NAME_SCSI_COMMAND_STATUS=255",
                                  "ATTR_NAME_SCSI_SENSE_KEY=5", "ATTR_NAME_SCSI_STATUS=2",
                                  "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR"}),
        attributesOf(result));
    EXPECT_EQ((std::vector<std::string>{"mode E at 0 len 4096", "mode E at 4096 len 4096"}),
              sink.piecesOf("S1"));
    EXPECT_TRUE(waitsOnly().empty());
    EXPECT_EQ(std::vector<unsigned>{SES_IDENTIFY}, bmicOpcodes());
    const std::vector<std::string> lines = logLines();
    for (const char *line : {"ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR", "Flash failed"})
        EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), line)) << line;

    sink.script("S1", {Answer::flashError(0x1234)});
    const Core::OperationReturn deferred =
        download("S1", plus(bufferArguments(img), {{Sep::ATTR_NAME_SCSI_WRITE_BUFFER_MODE, "14"}}));
    EXPECT_EQ("ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR",
              deferred.getAttributeAsString(Result::ATTR_NAME_STATUS));
    EXPECT_FALSE(
        deferred.hasAttribute(Interface::FlashMod::OperationReturn::ATTR_NAME_ADDITIONAL_STATUS));
}

// Below an array controller the identity is recorded with one identify
// (whatever the request holds), and a successful download, the activation
// alone and a deferred one alike, is followed by the wait: 15 s, then a look
// every 15 s until the SEP is found, at most 25 looks, after which only a
// warning is logged. A failed request waits for nothing.
TEST_F(SESFlashTest, TheWaitBelowAnArrayController) {
    addSEP("S1", 3, EF_BINARY);
    identifyAs(3, SEPIdentity());
    identifyAs(9, SEPIdentity()); // the same WWID, numbered anew
    reportSEPs({9});
    const Sim::Bytes img = image(100);
    EXPECT_EQ(SES_SUCCESS,
              attributesOf(download("S1", plus(bufferArguments(img),
                                               {{Sep::ATTR_NAME_SCSI_WRITE_BUFFER_MODE, "7"}}))));
    EXPECT_EQ(FOUND_AT_ONCE, waitsOnly());
    EXPECT_EQ((std::vector<unsigned>{SES_IDENTIFY, SES_IDENTIFY}), bmicOpcodes());
    EXPECT_EQ((std::vector<uint32_t>{sepParameter(3), sepParameter(9)}),
              PhysicalDriveTest::parametersOf(ctrl->bmicCommandsFor(SES_IDENTIFY)));
    const std::vector<std::string> lines = logLines();
    EXPECT_NE(lines.end(),
              std::find(lines.begin(), lines.end(), "Waiting for device (max 375 seconds)"));

    for (const char *mode : {"15", "14"}) {
        SCOPED_TRACE(mode);
        sleeps.clear();
        EXPECT_EQ(SES_SUCCESS, attributesOf(download(
                                   "S1", plus(bufferArguments(img),
                                              {{Sep::ATTR_NAME_SCSI_WRITE_BUFFER_MODE, mode}}))));
        EXPECT_EQ(FOUND_AT_ONCE, waitsOnly());
    }

    // Never found: the whole wait, a warning, and still a success.
    reportSEPs({});
    sleeps.clear();
    EXPECT_EQ(SES_SUCCESS,
              attributesOf(download("S1", plus(bufferArguments(img),
                                               {{Sep::ATTR_NAME_SCSI_WRITE_BUFFER_MODE, "5"}}))));
    EXPECT_EQ(NEVER_FOUND, waitsOnly());
    const std::vector<std::string> warned = logLines();
    EXPECT_NE(warned.end(), std::find(warned.begin(), warned.end(),
                                      "WARNING: Device did not answer ping after 375 seconds!"));

    // Nothing asked: refused, yet the identity was recorded; no wait.
    const size_t identifies = ctrl->bmicCommandsFor(SES_IDENTIFY).size();
    sleeps.clear();
    EXPECT_EQ((std::vector<std::string>{"ATTR_NAME_ARGUMENT_NAME=ATTR_NAME_BUFFER_SIZE",
                                        "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_ARGUMENT_MISSING"}),
              attributesOf(download("S1", {})));
    EXPECT_EQ(identifies + 1, ctrl->bmicCommandsFor(SES_IDENTIFY).size());
    EXPECT_TRUE(sleeps.all().empty());
}

// Nothing is waited for where no controller can be asked: below a host
// bus adapter, or below a failed controller.
TEST_F(SESFlashTest, NoWaitWithoutAControllerToAsk) {
    const Sim::Bytes img = image(100);
    const Arguments whole =
        plus(bufferArguments(img), {{Sep::ATTR_NAME_SCSI_WRITE_BUFFER_MODE, "5"}});
    addAdapterSEP("H");
    Common::shared_ptr<Core::Device> failed(new Schema::FailedArrayController("9"));
    root->AddDevice(failed);
    addSEP("F", 3, EF_BINARY, "1.00", failed.get());
    for (const char *label : {"H", "F"}) {
        SCOPED_TRACE(label);
        EXPECT_EQ(SES_SUCCESS, attributesOf(download(label, whole)));
        EXPECT_EQ(std::vector<std::string>{"mode 5 at 0 len 100"}, sink.piecesOf(label));
    }
    EXPECT_TRUE(sleeps.all().empty());
    EXPECT_TRUE(bmicOpcodes().empty());
}

// Who counts as the SEP after the download: the same WWID, or the same
// connector and box, or on a multi-path controller the same active path;
// an unknown connector or box leaves only the WWID. A failed identify is
// never a match: neither a recording that failed nor a candidate whose
// identify failed is compared, and the look ends at that candidate.
TEST_F(SESFlashTest, WhoCountsAsTheSEP) {
    SEPIdentity recorded;
    SEPIdentity renamed; // another WWID, the same place
    renamed.wwid = Sim::Bytes{0x50, 0x01, 0x43, 0x80, 0x12, 0x34, 0x56, 0x99};
    SEPIdentity moved = renamed; // another WWID and box
    moved.box = 2;
    SEPIdentity unknownPort = recorded;
    unknownPort.port = "??";
    SEPIdentity renamedUnknownPort = renamed;
    renamedUnknownPort.port = "??";
    SEPIdentity unknownBox = recorded;
    unknownBox.box = 0xFF;
    SEPIdentity renamedUnknownBox = renamed;
    renamedUnknownBox.box = 0xFF;
    SEPIdentity zeros;
    zeros.port = "";
    zeros.box = 0;
    zeros.wwid = Sim::Bytes(8, 0);
    // Multi-path: path 1 active, on connector 2E box 5.
    SEPIdentity paths = recorded;
    paths.pathMap = 0x03;
    paths.activePath = 1;
    paths.paths = {{0, {"1E", 1}}, {1, {"2E", 5}}};
    SEPIdentity samePortOtherPath = renamed;
    samePortOtherPath.pathMap = 0x03;
    samePortOtherPath.activePath = 1;
    samePortOtherPath.paths = {{0, {"1E", 1}}, {1, {"3E", 6}}};
    SEPIdentity otherPortSamePath = renamed;
    otherPortSamePath.port = "9E";
    otherPortSamePath.box = 9;
    otherPortSamePath.pathMap = 0x02;
    otherPortSamePath.activePath = 1;
    otherPortSamePath.paths = {{1, {"2E", 5}}};

    struct Candidate {
        uint16_t number;
        const SEPIdentity *identity; // null: its identify fails
    };
    const struct {
        const char *name;
        const SEPIdentity *recorded; // null: the recording's identify fails
        bool multiPath;
        std::vector<Candidate> candidates;
        bool found;
    } rows[] = {
        {"the same WWID under another number", &recorded, false, {{9, &recorded}}, true},
        {"another WWID at the same place", &recorded, false, {{9, &renamed}}, true},
        {"another WWID in another box", &recorded, false, {{9, &moved}}, false},
        {"the place behind the active path", &paths, true, {{9, &otherPortSamePath}}, true},
        {"the connector but another active path", &paths, true, {{9, &samePortOtherPath}}, false},
        {"an unknown connector: only the WWID",
         &unknownPort,
         false,
         {{9, &renamedUnknownPort}},
         false},
        {"an unknown box: only the WWID", &unknownBox, false, {{9, &renamedUnknownBox}}, false},
        {"an unknown box, the same WWID", &unknownBox, false, {{9, &unknownBox}}, true},
        {"zeros recorded, zeros answered", &zeros, false, {{9, &zeros}}, true},
        {"zeros recorded, the candidate's identify fails", &zeros, false, {{9, nullptr}}, false},
        {"the recording failed, the candidate's identify too",
         nullptr,
         false,
         {{9, nullptr}},
         false},
        {"the recording failed, a candidate answers", nullptr, false, {{9, &recorded}}, false},
        {"a failed candidate ends the look",
         &recorded,
         false,
         {{8, nullptr}, {9, &recorded}},
         false},
    };
    const Sim::Bytes img = image(64);
    int n = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        renew(row.name);
        setOnController({{Interface::StorageMod::ArrayController::ATTR_NAME_MULTI_PATH_SUPPORTED,
                          row.multiPath ? "ATTR_VALUE_MULTI_PATH_SUPPORTED_TRUE"
                                        : "ATTR_VALUE_MULTI_PATH_SUPPORTED_FALSE"}});
        const std::string label = "W" + std::to_string(++n);
        addSEP(label, 3, EF_BINARY);
        if (row.recorded != nullptr)
            identifyAs(3, *row.recorded);
        bool failing = row.recorded == nullptr;
        std::vector<uint16_t> numbers;
        for (const Candidate &candidate : row.candidates) {
            numbers.push_back(candidate.number);
            if (candidate.identity != nullptr)
                identifyAs(candidate.number, *candidate.identity);
            failing = failing || candidate.identity == nullptr;
        }
        if (failing)
            allowUnansweredRequests("an identify without a reply fails");
        reportSEPs(numbers);
        sleeps.clear();
        EXPECT_EQ(SES_SUCCESS, attributesOf(download(
                                   label, plus(bufferArguments(img),
                                               {{Sep::ATTR_NAME_SCSI_WRITE_BUFFER_MODE, "5"}}))));
        EXPECT_EQ(row.found ? FOUND_AT_ONCE : NEVER_FOUND, waitsOnly());
    }
}

// Refused before any WRITE BUFFER: a missing mode (named, or a missing
// buffer argument checked after it), a mode the operation does not take
// (a hexadecimal text reads 0), and the mends: a mode or buffer id out of
// range instead of wrapped, a transfer size of 0, address 0, a signed size,
// an empty image under 239.
TEST_F(SESFlashTest, RefusedBeforeAnyCommand) {
    const Sim::Bytes img = image(4096);
    const Arguments buffer = bufferArguments(img);
    const char *const MODE = Sep::ATTR_NAME_SCSI_WRITE_BUFFER_MODE;
    const char *const INVALID = "ATTR_VALUE_STATUS_ARGUMENT_INVALID";
    const RefusedRequest rows[] = {
        {"no mode", buffer, "ATTR_VALUE_STATUS_ARGUMENT_MISSING", MODE},
        {"a mode without the size",
         {{MODE, "7"}, buffer[0]},
         "ATTR_VALUE_STATUS_ARGUMENT_MISSING",
         Sep::ATTR_NAME_BUFFER_SIZE},
        {"0xEF reads 0", plus(buffer, {{MODE, "0xEF"}}), INVALID, nullptr},
        {"mode 6", plus(buffer, {{MODE, "6"}}), INVALID, nullptr},
        {"mode 495, never 239", plus(buffer, {{MODE, "495"}}), INVALID, MODE},
        {"mode 271, never 15", {{MODE, "271"}}, INVALID, MODE},
        {"buffer id 300", plus(buffer, {{MODE, "7"}, {Sep::ATTR_NAME_SCSI_WRITE_BUFFER_ID, "300"}}),
         INVALID, Sep::ATTR_NAME_SCSI_WRITE_BUFFER_ID},
        {"transfer size 0",
         plus(buffer, {{MODE, "7"}, {Sep::ATTR_NAME_SCSI_WRITE_TRANSFER_SIZE, "0"}}), INVALID,
         Sep::ATTR_NAME_SCSI_WRITE_TRANSFER_SIZE},
        {"address 0",
         {{MODE, "7"}, {Sep::ATTR_NAME_BUFFER_ADDRESS, "0"}, {Sep::ATTR_NAME_BUFFER_SIZE, "16"}},
         INVALID,
         Sep::ATTR_NAME_BUFFER_ADDRESS},
        {"size -1",
         {{MODE, "5"}, buffer[0], {Sep::ATTR_NAME_BUFFER_SIZE, "-1"}},
         INVALID,
         Sep::ATTR_NAME_BUFFER_SIZE},
        {"239 with an empty image",
         {{MODE, "239"}, buffer[0], {Sep::ATTR_NAME_BUFFER_SIZE, "0"}},
         INVALID,
         Sep::ATTR_NAME_BUFFER_SIZE},
    };
    addAdapterSEP("X");
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.result(), attributesOf(download("X", row.arguments)));
    }
    EXPECT_TRUE(sink.piecesOf("X").empty());
}

// Available behind a CSMI adapter without any further test, behind an
// array controller that runs no activation, is OK and passes the flash
// gate; the product is not asked.
TEST_F(SESFlashTest, Availability) {
    Operations::WriteFlashSESFirmware operation;
    Interface::StorageMod::GlobalCapabilityMaskClass::m_EnableAnySEPFlash = false;
    addSEP("S", 3, "NO ROW PRODUCT  ", "0.00");
    const auto verdict = [&](const std::string &label) {
        return verdictText(operation.pFilterImpl()->apply(seps[label]));
    };
    EXPECT_EQ("available", verdict("S"));
    setOnController({{AC::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY,
                      "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_WENDIRAX"},
                     {"ATTR_NAME_FIRMWARE_VERSION", "1.93"}});
    EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_REQUIRE_CONTROLLER_FIRMWARE_UPGRADE", verdict("S"));
    setOnController({{AC::ATTR_NAME_STATUS, "ATTR_VALUE_STATUS_FAILED"}});
    EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_STATUS_NOT_OK | Controller attr "
              "ATTR_NAME_STATUS is not OK",
              verdict("S"));
    setOnController({{AC::ATTR_NAME_OFA_STATUS, AC::ATTR_VALUE_OFA_STATUS_INITIATE_PENDING}});
    EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_OFA_ACTIVE | The controller is performing Online "
              "Firmware Activation or delay <= 1 minute, config changes are disabled.",
              verdict("S"));

    const Common::shared_ptr<Core::Device> adapter = csmiAdapter();
    addSEP("H", 4, "NO ROW PRODUCT  ", "0.00", adapter.get());
    EXPECT_EQ("available", verdict("H"));
    SchemaTest::setText(*adapter, SesHBA::ATTR_NAME_ADAPTER_TYPE,
                        SesHBA::ATTR_VALUE_ADAPTER_TYPE_GENERIC_HBA);
    EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE", verdict("H"));
}

// The description: the buffer id, then the modes in the order 1, 5, 7, 14,
// 239, 15 with their image arguments (none under 15), the segmented ones
// with a transfer size of 4096 by default; no mode is marked.
TEST_F(SESFlashTest, ArgumentDescription) {
    setOnController({{Interface::StorageMod::ArrayController::ATTR_NAME_DRIVER_NAME, "aacraid"}});
    addSEP("S", 3, EF_BINARY);
    const std::vector<std::string> lines =
        describe(Operations::WriteFlashSESFirmware().pCapabilityImpl(seps["S"]));
    const DescribedMode::Kind whole = DescribedMode::WHOLE, pieces = DescribedMode::PIECES;
    EXPECT_EQ(writeBufferDescription({{"1", pieces},
                                      {"5", whole},
                                      {"7", pieces},
                                      {"14", pieces},
                                      {"239", pieces},
                                      {"15", DescribedMode::ALONE}},
                                     "258048"),
              lines);
}
