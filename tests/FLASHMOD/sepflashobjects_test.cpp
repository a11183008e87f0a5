#include "sepflashthreadable.h"

#include "FLASHMOD/sepflashtestsupport.h"

#include "writeflashsepfirmware.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace SEPFlashTest;

namespace {

class SEPFlashObjectTest : public SEPFlashBench {
protected:
    std::unique_ptr<ModeEFSEPFlashThreadable>
    efObject(const std::string &label, const std::string &product, Sim::Bytes &img) {
        return std::unique_ptr<ModeEFSEPFlashThreadable>(new ModeEFSEPFlashThreadable(
            seps[label], product, img.data(), uint32_t(img.size()), true));
    }
};

const char *const OBJECT_FLASH_ERROR = "ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR";

} // namespace

// The identity of an attached SEP comes from the controller's identify
// reply: connector and box when valid, the alternate path on a multi-path
// controller, nothing from an identify that failed (no WWID of zeros).
TEST_F(SEPFlashObjectTest, IdentityFromTheIdentifyReply) {
    const struct {
        const char *name;
        bool identified;
        std::string port;
        uint8_t box;
        bool multiPath;
        std::string wwid;
        std::string location;
    } rows[] = {
        {"valid", true, "1E", 2, false, "5001438012345610", "1E:2"},
        {"connector ??", true, "??", 2, false, "5001438012345610", ":2"},
        {"box 0xFF", true, "2I", 0xFF, true, "5001438012345610", "2I:0"},
        {"multi-path", true, "1E", 2, true, "5001438012345610", "1E:2"},
        {"identify failed", false, "1E", 2, false, "", ":0"},
    };
    for (const auto &row : rows) {
        renew(row.name);
        if (row.multiPath)
            SchemaTest::setText(*controllerDevice, "ATTR_NAME_MULTI_PATH_SUPPORTED",
                                "ATTR_VALUE_MULTI_PATH_SUPPORTED_TRUE");
        addSEP("S", 4, EF_BINARY);
        SEPIdentity id;
        id.product = EF_BINARY;
        id.port = row.port;
        id.box = row.box;
        id.pathMap = 0x02;
        id.activePath = 1;
        id.paths[1] = {"3E", 7};
        if (row.identified)
            identifyAs(4, id);
        else
            allowUnansweredRequests("the identify fails on purpose");
        Sim::Bytes img = image(16);
        std::unique_ptr<ModeEFSEPFlashThreadable> object = efObject("S", EF_BINARY, img);
        EXPECT_EQ(row.wwid, object->wwid()) << row.name;
        EXPECT_EQ(row.location, object->location()) << row.name;
    }
}

// After the reset the SEP counts as back when a candidate has its WWID, is
// of a product-matched product, follows the shifted-address rule, or sits
// at its connector and box (on its alternate path when one was recorded).
// A candidate that cannot be identified is never the SEP, nor is a WWID of
// zeros, and the scan stops at it.
TEST_F(SEPFlashObjectTest, PingFindsTheSEPByItsIdentity) {
    struct Candidate {
        uint16_t number;
        bool identified;
        SEPIdentity identity;
    };
    auto with = [](const std::string &product, const Sim::Bytes &wwid, const std::string &port,
                   uint8_t box) {
        SEPIdentity id;
        id.product = product;
        id.wwid = wwid;
        id.port = port;
        id.box = box;
        return id;
    };
    const Sim::Bytes OLD = {0x50, 0x01, 0x43, 0x80, 0x12, 0x34, 0x56, 0x10};
    const Sim::Bytes PLUS8 = {0x50, 0x01, 0x43, 0x80, 0x12, 0x34, 0x56, 0x18};
    const Sim::Bytes OTHER = {0x50, 0x01, 0x43, 0x80, 0x99, 0x99, 0x99, 0x99};
    const Sim::Bytes ZERO(8, 0);
    const struct {
        const char *name;
        const char *product;
        SEPIdentity before;
        std::vector<Candidate> candidates;
        bool found;
    } rows[] = {
        {"same WWID, new number",
         EF_BINARY,
         with(EF_BINARY, OLD, "1E", 1),
         {{12, true, with(EF_BINARY, OLD, "5E", 3)}},
         true},
        {"other WWID and place",
         EF_BINARY,
         with(EF_BINARY, OLD, "1E", 1),
         {{12, true, with(EF_BINARY, OTHER, "5E", 3)}},
         false},
        {"same place",
         EF_BINARY,
         with(EF_BINARY, OLD, "1E", 1),
         {{12, true, with(EF_BINARY, OTHER, "1E", 1)}},
         true},
        {"same place, other product",
         EF_BINARY,
         with(EF_BINARY, OLD, "1E", 1),
         {{12, true, with(EF_TEXT, OTHER, "1E", 1)}},
         false},
        {"product-matched",
         EF_MATCHED,
         with(EF_MATCHED, OLD, "1E", 1),
         {{12, true, with(EF_MATCHED, OTHER, "5E", 3)}},
         true},
        {"shifted by 8 at revision 1.30",
         EF_SHIFTED,
         [&] {
             SEPIdentity id = with(EF_SHIFTED, OLD, "1E", 1);
             id.revision = "1.30";
             return id;
         }(),
         {{12, true, with(EF_SHIFTED, PLUS8, "5E", 3)}},
         true},
        {"shifted back at revision 1.50",
         EF_SHIFTED,
         [&] {
             SEPIdentity id = with(EF_SHIFTED, PLUS8, "1E", 1);
             id.revision = "1.50";
             return id;
         }(),
         {{12, true, with(EF_SHIFTED, OLD, "5E", 3)}},
         true},
        {"a candidate that cannot be identified ends the scan",
         EF_BINARY,
         with(EF_BINARY, OLD, "1E", 1),
         {{12, false, SEPIdentity()}, {13, true, with(EF_BINARY, OLD, "1E", 1)}},
         false},
        {"zero WWIDs are nobody",
         EF_BINARY,
         with(EF_BINARY, ZERO, "", 0),
         {{12, true, with(EF_BINARY, ZERO, "", 0)}},
         false},
        {"no SEP reported", EF_BINARY, with(EF_BINARY, OLD, "1E", 1), {}, false},
    };
    for (const auto &row : rows) {
        renew(row.name);
        addSEP("S", 4, row.product);
        identifyAs(4, row.before);
        Sim::Bytes img = image(16);
        std::unique_ptr<ModeEFSEPFlashThreadable> object = efObject("S", row.product, img);
        std::vector<uint16_t> numbers;
        for (const Candidate &c : row.candidates) {
            numbers.push_back(c.number);
            if (c.identified)
                identifyAs(c.number, c.identity);
        }
        reportSEPs(numbers);
        allowUnconsumedSteps("candidates after the end of a scan are not asked");
        allowUnansweredRequests("the candidate that cannot be identified");
        EXPECT_EQ(row.found, object->pingDevice()) << row.name;
    }
}

// A failure other than the flash error stops the reset and the ping; the
// flash error keeps its status and its information through the reset.
TEST_F(SEPFlashObjectTest, FlashErrorIsKeptThroughTheReset) {
    addSEP("S", 4, EF_BINARY);
    SEPIdentity id;
    id.product = EF_BINARY;
    identifyAs(4, id);
    Sim::Bytes img = image(100);
    std::unique_ptr<ModeEFSEPFlashThreadable> object = efObject("S", EF_BINARY, img);
    sink.script("S", {Answer::flashError(77), Answer::flashError(1)});
    object->flash();
    object->resetDevice();
    EXPECT_EQ(OBJECT_FLASH_ERROR, object->m_result.getAttributeAsString(Result::ATTR_NAME_STATUS));
    EXPECT_EQ("77", object->m_result.getAttributeAsString(
                        Interface::FlashMod::OperationReturn::ATTR_NAME_ADDITIONAL_STATUS));
    EXPECT_EQ("AC:7,S:4", object->m_result.getAttributeAsString(Result::ATTR_NAME_UNIQUE_ID));
    EXPECT_EQ((std::vector<std::string>{"mode E at 0 len 100", "mode F at 0 len 0"}),
              sink.piecesOf("S"));
    EXPECT_TRUE(log->contains("Flash failed (Mode E) : SEP at 1E:1 (4)"));
    EXPECT_TRUE(log->contains("Reset failed (Mode F) : SEP at 1E:1 (4)"));

    // Another failure: neither reset nor ping sends anything.
    std::unique_ptr<ModeEFSEPFlashThreadable> other = efObject("S", EF_BINARY, img);
    sink.clear();
    sink.script("S", std::vector<Answer>(11, Answer::unitAttention()));
    other->flash();
    other->resetDevice();
    EXPECT_FALSE(other->pingDevice());
    EXPECT_EQ(11u, sink.piecesOf("S").size());
}

// Products outside the binary set take S-record text, sent as mode 0x0E in
// whole records; a mode 7 object sends 4096-byte pieces, and behind a host
// bus adapter each download sits between a CSMI pause and resume, also when
// it fails.
TEST_F(SEPFlashObjectTest, ImagesModesAndTheCSMIBracket) {
    addSEP("S", 4, EF_TEXT);
    allowUnansweredRequests("no identify reply: the identity stays unknown");
    std::string text = "S00600004844521B\r\nS1130000285F245F2212226A000424290008237C2A\r\n"
                       "S9030000FC\r\n";
    Sim::Bytes records(text.begin(), text.end());
    std::unique_ptr<ModeEFSEPFlashThreadable> object = efObject("S", EF_TEXT, records);
    object->flash();
    EXPECT_TRUE(object->m_result.isSuccess()) << attributesOf(object->m_result).front();
    ASSERT_FALSE(sink.piecesOf("S").empty());
    EXPECT_EQ(0u, sink.piecesOf("S").front().find("mode E at 0 len ")) << sink.piecesOf("S")[0];

    const Common::shared_ptr<Core::Device> adapter = csmiAdapter();
    addSEP("H", 0, MODE_7, "1.00", adapter.get());
    Sim::Bytes img = image(9000);
    Mode7SEPFlashThreadable seven(seps["H"], MODE_7, img.data(), uint32_t(img.size()), false);
    sink.script("H",
                {Answer::good(), Answer::taskSetFull(), Answer::good(), Answer::flashError(5)});
    seven.flash();
    EXPECT_EQ(OBJECT_FLASH_ERROR, seven.m_result.getAttributeAsString(Result::ATTR_NAME_STATUS));
    EXPECT_EQ((std::vector<std::string>{"mode 7 at 0 len 4096", "mode 7 at 4096 len 4096",
                                        "mode 7 at 4096 len 4096", "mode 7 at 8192 len 808"}),
              sink.piecesOf("H"));
    EXPECT_EQ((std::vector<std::string>{"H pause", "H resume"}), sink.csmi());
    EXPECT_TRUE(log->contains("Flash failed"));
    seven.resetDevice();
    EXPECT_TRUE(seven.pingDevice());
    EXPECT_EQ(4u, sink.piecesOf("H").size());
}
