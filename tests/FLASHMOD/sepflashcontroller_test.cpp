#include "writeflashsepfirmware.h"

#include "FLASHMOD/sepflashtestsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace SEPFlashTest;

namespace {

const unsigned WIDE_PAUSE = 0x98, WIDE_RESUME = 0x99, WIDE_IDENTIFY = 0x15;
const char *const WIDE_UNIQUE_ID = "ATTR_NAME_UNIQUE_ID";

class ControllerSEPFlashTest : public SEPFlashBench {
protected:
    void SetUp() override {
        SEPFlashBench::SetUp();
        rescanAnswered();
    }
    // A family whose controllers are rescanned after the resets.
    void rescanAnswered() {
        setOnController({{AC::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY,
                          "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_WENDIRAX"},
                         {"ATTR_NAME_FIRMWARE_VERSION", "2.00"}});
        ctrl->addRule(Sim::Bytes{0x02}, Sim::CissReply());
    }
    Core::OperationReturn flashAll(const Arguments &arguments) {
        return perform(new Operations::WriteFlashSEPFirmware, arguments);
    }
    // A SEP with its identify reply and box texts.
    void sepAt(const std::string &label, uint16_t number, const char *product, const char *box,
               const char *activePathBox = nullptr) {
        addSEP(label, number, product);
        if (box != nullptr)
            SchemaTest::setText(*seps[label], SepIds::ATTR_NAME_BOX, box);
        if (activePathBox != nullptr)
            SchemaTest::setText(*seps[label], SepIds::ATTR_NAME_ACTIVE_PATH_BOX, activePathBox);
        SEPIdentity id;
        id.product = product;
        id.wwid.back() = uint8_t(number);
        identifyAs(number, id);
    }
    std::vector<std::string> listedStatuses(const Core::OperationReturn &result) {
        std::vector<std::string> out;
        const Core::AttributeValue value =
            result.getAttribute(Result::ATTR_NAME_OPERATION_RETURN_LIST);
        const Core::OperationReturnList *list = value.get<Core::OperationReturnList>();
        if (list == nullptr)
            return {"(no list)"};
        for (Core::OperationReturnList::const_iterator it = list->begin(); it != list->end(); ++it)
            out.push_back(it->getAttributeAsString(Result::ATTR_NAME_UNIQUE_ID) + " " +
                          it->getAttributeAsString(Result::ATTR_NAME_STATUS));
        return out;
    }
    Arguments img4k() { return bufferArguments(m_image); }

    Sim::Bytes m_image = image(4096);
};

} // namespace

// The arguments are checked before anything is sent: both buffer
// arguments, a selection by product or unique ids but not both, and unique
// ids that name SEPs below the controller.
TEST_F(ControllerSEPFlashTest, ArgumentsAreCheckedFirst) {
    const char *PRODUCT = "ATTR_NAME_PRODUCT_ID";
    const struct {
        const char *name;
        Arguments arguments;
        std::vector<std::string> result;
    } rows[] = {
        {"no buffer",
         {{PRODUCT, EF_BINARY}},
         {"ATTR_NAME_ARGUMENT_NAME=ATTR_NAME_BUFFER_SIZE",
          "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_ARGUMENT_MISSING"}},
        {"no selection",
         img4k(),
         {"ATTR_NAME_ARGUMENT_NAME=ATTR_NAME_UNIQUE_ID",
          "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_ARGUMENT_MISSING"}},
        {"UNKNOWN alone",
         [&] {
             Arguments a = img4k();
             a.push_back({PRODUCT, "UNKNOWN"});
             return a;
         }(),
         {"ATTR_NAME_ARGUMENT_NAME=ATTR_NAME_UNIQUE_ID",
          "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_ARGUMENT_MISSING"}},
        {"product and unique id",
         [&] {
             Arguments a = img4k();
             a.push_back({PRODUCT, EF_BINARY});
             a.push_back({WIDE_UNIQUE_ID, "AC:7,S:3"});
             return a;
         }(),
         {"ATTR_NAME_OPERATION_FAILURE_REASON="
          "ATTR_VALUE_OPERATION_FAILURE_REASON_INVALID_ARGUMENT_COMBINATION",
          "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_FAILURE"}},
        {"a unique id of no SEP here",
         [&] {
             Arguments a = img4k();
             a.push_back({WIDE_UNIQUE_ID, "AC:7,S:99"});
             return a;
         }(),
         {"ATTR_NAME_ARGUMENT_NAME=ATTR_NAME_UNIQUE_ID",
          "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_ARGUMENT_INVALID"}},
        {"address 0",
         {{Sep::ATTR_NAME_BUFFER_ADDRESS, "0"},
          {Sep::ATTR_NAME_BUFFER_SIZE, "10"},
          {PRODUCT, EF_BINARY}},
         {"ATTR_NAME_ARGUMENT_NAME=ATTR_NAME_BUFFER_ADDRESS",
          "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_ARGUMENT_INVALID"}},
    };
    for (const auto &row : rows) {
        renew(row.name);
        rescanAnswered();
        sepAt("A", 3, EF_BINARY, "1");
        allowUnansweredRequests("nothing is flashed");
        const Core::OperationReturn result = flashAll(row.arguments);
        EXPECT_EQ(row.result, attributesOf(result)) << row.name;
        EXPECT_TRUE(sink.piecesOf("").empty()) << row.name;
        const std::vector<unsigned> bmic = bmicOpcodes();
        // Address 0 is found after the pause, which is then resumed.
        if (std::string(row.name) == "address 0")
            EXPECT_EQ((std::vector<unsigned>{WIDE_PAUSE, WIDE_RESUME}), bmic) << row.name;
        else
            EXPECT_TRUE(bmic.empty()) << row.name;
    }
}

// By product, serially: the SEPs are flashed in descending box order (equal
// keys exchanged, as the bubble passes do), each reset 2 s after its
// download for a reset-capable product, then the product's wait, the bus
// rescan and the ping; the controller is paused around it all.
TEST_F(ControllerSEPFlashTest, SerialByProductInBoxOrder) {
    sepAt("A", 3, EF_BINARY, "1");
    sepAt("B", 4, EF_BINARY, "3");
    sepAt("C", 5, EF_BINARY, "2");
    sepAt("D", 6, EF_BINARY, "2");
    reportSEPs({3, 4, 5, 6});
    Arguments arguments = img4k();
    arguments.push_back({"ATTR_NAME_PRODUCT_ID", EF_BINARY});
    const Core::OperationReturn result = flashAll(arguments);
    EXPECT_EQ((std::vector<std::string>{"ATTR_NAME_STATUS=ATTR_VALUE_STATUS_SUCCESS"}),
              attributesOf(result));
    EXPECT_EQ((std::vector<std::string>{"B", "D", "C", "A"}), sink.firstPieceOrder());
    EXPECT_EQ((std::vector<unsigned>{0x3B, 0x3B, 0x3B, 0x3B, 0x3B, 0x3B, 0x3B, 0x3B}),
              sink.opcodes());
    std::vector<int> perSEP = {50, 2000, 135000};
    std::vector<int> expected;
    for (int i = 0; i < 4; ++i)
        expected.insert(expected.end(), perSEP.begin(), perSEP.end());
    EXPECT_EQ(expected, sleeps.all());
    const std::vector<unsigned> bmic = bmicOpcodes();
    ASSERT_FALSE(bmic.empty());
    EXPECT_EQ(WIDE_PAUSE, bmic.front());
    EXPECT_EQ(WIDE_RESUME, bmic.back());
    EXPECT_EQ(4u + 4u, size_t(std::count(bmic.begin(), bmic.end(), WIDE_IDENTIFY)));
    EXPECT_EQ(4u, ctrl->commandsFor(0x02).size());
    EXPECT_TRUE(log->contains("Serial flash started"));
    EXPECT_TRUE(log->contains("Scanning for the devices"));
}

// Products that order by device number do so ascending; without a box on
// every SEP the discovery order stays; a rescan delay replaces the wait.
TEST_F(ControllerSEPFlashTest, OrderByDeviceNumberOrKeepDiscoveryOrder) {
    sepAt("A", 9, EF_ORDERED, "1");
    sepAt("B", 4, EF_ORDERED, "3");
    sepAt("C", 6, EF_ORDERED, nullptr);
    reportSEPs({9, 4, 6});
    Arguments arguments = img4k();
    arguments.push_back({"ATTR_NAME_PRODUCT_ID", EF_ORDERED});
    arguments.push_back({Sep::ATTR_NAME_RESCAN_DELAY, "10"});
    EXPECT_TRUE(flashAll(arguments).isSuccess());
    EXPECT_EQ((std::vector<std::string>{"B", "C", "A"}), sink.firstPieceOrder());
    EXPECT_EQ((std::vector<int>{50, 10000, 50, 10000, 50, 10000}), sleeps.all());

    renew("box order");
    rescanAnswered();
    sepAt("A", 3, EF_MATCHED, "1");
    sepAt("B", 4, EF_MATCHED, nullptr);
    sepAt("C", 5, EF_MATCHED, "2");
    arguments = img4k();
    arguments.push_back({"ATTR_NAME_PRODUCT_ID", EF_MATCHED});
    arguments.push_back({Sep::ATTR_NAME_RESET_SEP, "ATTR_VALUE_RESET_SEP_FALSE"});
    EXPECT_TRUE(flashAll(arguments).isSuccess());
    EXPECT_EQ((std::vector<std::string>{"A", "B", "C"}), sink.firstPieceOrder());
    EXPECT_EQ((std::vector<int>{50, 50, 50}), sleeps.all());
}

// Serially, when the first SEP fails with a product that does not accept
// the flash error, the others are still flashed but not reset; the failed
// one comes back in the list.
TEST_F(ControllerSEPFlashTest, SerialFailureStopsLaterResets) {
    sepAt("A", 3, EF_BINARY, "3");
    sepAt("B", 4, EF_BINARY, "2");
    sepAt("C", 5, EF_BINARY, "1");
    reportSEPs({3, 4, 5});
    sink.script("A", {Answer::flashError(9)});
    Arguments arguments = img4k();
    arguments.push_back({"ATTR_NAME_PRODUCT_ID", EF_BINARY});
    const Core::OperationReturn result = flashAll(arguments);
    EXPECT_EQ("ATTR_VALUE_STATUS_OPERATION_RETURN_LIST",
              result.getAttributeAsString(Result::ATTR_NAME_STATUS));
    EXPECT_EQ((std::vector<std::string>{"AC:7,S:3 ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR"}),
              listedStatuses(result));
    EXPECT_EQ((std::vector<std::string>{"A mode E at 0 len 4096", "B mode E at 0 len 4096",
                                        "C mode E at 0 len 4096"}),
              sink.piecesOf(""));
    EXPECT_EQ(WIDE_RESUME, bmicOpcodes().back());
}

// Unique ids select SEPs in argument order; the product and its flash mode
// come from the first one, and a SEP of another product is not flashed with
// that image but listed as refused. A product id of UNKNOWN beside them is
// no selection by product.
TEST_F(ControllerSEPFlashTest, UniqueIdsOfOneProductOnly) {
    sepAt("A", 3, EF_BINARY, "1");
    sepAt("B", 4, MODE_7, "2");
    sepAt("C", 5, EF_BINARY, "3");
    reportSEPs({3, 4, 5});
    Arguments arguments = img4k();
    arguments.push_back({"ATTR_NAME_PRODUCT_ID", "UNKNOWN"});
    arguments.push_back({WIDE_UNIQUE_ID, "AC:7,S:3"});
    arguments.push_back({WIDE_UNIQUE_ID, "AC:7,S:4"});
    arguments.push_back({WIDE_UNIQUE_ID, "AC:7,S:5"});
    const Core::OperationReturn result = flashAll(arguments);
    EXPECT_EQ("ATTR_VALUE_STATUS_OPERATION_RETURN_LIST",
              result.getAttributeAsString(Result::ATTR_NAME_STATUS));
    EXPECT_EQ((std::vector<std::string>{"AC:7,S:4 ATTR_VALUE_STATUS_FAILURE"}),
              listedStatuses(result));
    // Box order, descending; B never sees the image.
    EXPECT_EQ((std::vector<std::string>{"C", "A"}), sink.firstPieceOrder());
}

// Behind a host bus adapter: no controller pause or resume, no rescan and no
// ping; the resets still run, with each object's CSMI pause and resume.
TEST_F(ControllerSEPFlashTest, HostBusAdapterSEPs) {
    const Common::shared_ptr<Core::Device> adapter = csmiAdapter();
    addSEP("H1", 1, EF_ACCEPT, "1.00", adapter.get());
    addSEP("H2", 2, EF_ACCEPT, "1.00", adapter.get());
    Arguments arguments = img4k();
    arguments.push_back({"ATTR_NAME_PRODUCT_ID", EF_ACCEPT});
    const Core::OperationReturn result =
        performOn(*adapter, new Operations::WriteFlashSEPFirmware, arguments);
    EXPECT_TRUE(result.isSuccess());
    EXPECT_TRUE(bmicOpcodes().empty());
    EXPECT_TRUE(ctrl->commandsFor(0x02).empty());
    EXPECT_EQ((std::vector<std::string>{"H1 mode E at 0 len 4096", "H1 mode F at 0 len 0",
                                        "H2 mode E at 0 len 4096", "H2 mode F at 0 len 0"}),
              sink.piecesOf(""));
    EXPECT_EQ((std::vector<std::string>{"H1 pause", "H1 resume", "H2 pause", "H2 resume"}),
              sink.csmi());
    EXPECT_EQ((std::vector<int>{50, 255000, 50, 255000}), sleeps.all());
}
