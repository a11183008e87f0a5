#include "readsepinfo.h"

#include "interfacekoralmod.h"
#include "schemasep.h"

#include "DIAGNOSTICMOD/diagnosticreadtestsupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace SepIds = Interface::DiagnosticMod::SEP;
namespace Result = Interface::KORALMod::OperationReturn;
using DiagnosticReadTest::reasonOf;
using Operations::ReadSEPInfo;
using Sim::Bytes;

const char *const EXPANDER_MODEL = "VX-EXP-12G      ";
const char *const IO_MODEL = "VX-IOM-24       ";
const char *const BACKPLANE_MODEL = "VX-BP-8         ";

// An image of 256 bytes holding the items from offset 0.
Bytes image(const Bytes &items) {
    Bytes out(256, 0);
    for (size_t i = 0; i < items.size() && i < out.size(); ++i)
        out[i] = items[i];
    return out;
}

Bytes largeItem(uint8_t name, const Bytes &data) {
    Bytes out = {uint8_t(0x80 | name), uint8_t(data.size()), uint8_t(data.size() >> 8)};
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes text(const std::string &value) { return Bytes(value.begin(), value.end()); }

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes &part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The SEP attributes a device holds, with the IO_MODULE_ / BACKPLANE_1_
// prefix kept and ATTR_NAME_ dropped.
std::map<std::string, std::string> sepAttributes(const Core::Device &device) {
    std::map<std::string, std::string> out;
    for (const auto &entry : SchemaTest::attributesOf(device))
        if (entry.first.find("IO_MODULE_") != std::string::npos ||
            entry.first.find("BACKPLANE_1_") != std::string::npos ||
            entry.first == SepIds::ATTR_NAME_ASIC_REVISION)
            out[entry.first.substr(10)] = entry.second;
    return out;
}

class ReadSEPInfoTest : public DiagnosticReadTest::Bench {
protected:
    void SetUp() override {
        DiagnosticReadTest::Bench::SetUp();
        Operations::sepInfoModels().expanderRevisionModel = EXPANDER_MODEL;
        Operations::sepInfoModels().ioModuleModels = {"VX-IOM-12       ", IO_MODEL};
        Operations::sepInfoModels().backplaneOnlyModel = BACKPLANE_MODEL;
    }
    void TearDown() override {
        Operations::sepInfoModels() = Operations::builtInSepInfoModels();
        DiagnosticReadTest::Bench::TearDown();
    }
    Bytes sepLun() const { return Sim::SimPhysicalLun::of(6, 20).lun; }
    Common::shared_ptr<Schema::SEP> processor(const char *productId) {
        Common::shared_ptr<Schema::SEP> sep(
            new Schema::SEP(BmicTest::addressOn(BmicTest::CISS_NODE, 0,
                                                DiagnosticReadTest::lunText(sepLun()), "SEP"),
                            0, ""));
        if (productId != nullptr)
            SchemaTest::setText(*sep, Interface::StorageMod::SEP::ATTR_NAME_PRODUCT_ID, productId);
        controllerDevice->AddDevice(sep);
        return sep;
    }
    void answer(uint8_t bufferId, const Sim::CissReply &reply) {
        ctrl->addRule(Bytes{0x3C, 0x01, bufferId}, reply, sepLun());
    }
    std::vector<Bytes> sepCdbs() const {
        std::vector<Bytes> out;
        for (const Sim::SimControllerCommand &command : ctrl->commands())
            if (command.lun == sepLun())
                out.push_back(command.cdb);
        return out;
    }
    // The walk of one image on a fresh processor: what it published and the
    // offset it answered.
    std::map<std::string, std::string> walk(const Bytes &bytes, uint32_t &offset,
                                            uint32_t start = 0) {
        Schema::SEP sep("", 0, "");
        offset = ReadSEPInfo::parseSubComponentImage(bytes.data(), uint32_t(bytes.size()), start,
                                                     sep, ReadSEPInfo::IO_MODULE_NAMES);
        return sepAttributes(sep);
    }

    ReadSEPInfo operation;
};

// The shipped models: nine rows of 16 characters in their three roles,
// each read by its role.
TEST(ReadSEPInfoModels, NineBuiltInRows) {
    const Operations::SepInfoModels &models = Operations::builtInSepInfoModels();
    std::vector<std::string> all = models.ioModuleModels;
    all.push_back(models.expanderRevisionModel);
    all.push_back(models.backplaneOnlyModel);
    EXPECT_EQ(7u, models.ioModuleModels.size());
    EXPECT_EQ(9u, std::set<std::string>(all.begin(), all.end()).size());
    for (const std::string &id : all)
        EXPECT_EQ(16u, id.size()) << id;
    EXPECT_TRUE(Operations::sepInfoModels() == models);
    EXPECT_EQ(Operations::SEP_INFO_EXPANDER_REVISION,
              Operations::sepInfoRoleFor(models.expanderRevisionModel));
    for (const std::string &id : models.ioModuleModels)
        EXPECT_EQ(Operations::SEP_INFO_IO_MODULE, Operations::sepInfoRoleFor(id)) << id;
    EXPECT_EQ(Operations::SEP_INFO_BACKPLANE_ONLY,
              Operations::sepInfoRoleFor(models.backplaneOnlyModel));
}

} // namespace

// The walk: fillers skipped, an end item stops, the second-area item's 16-
// or 32-bit value is answered, large items publish their fields.
TEST_F(ReadSEPInfoTest, WalksTheTaggedItems) {
    struct Row {
        const char *what;
        Bytes bytes;
        uint32_t offset;
        std::map<std::string, std::string> published;
    };
    const Bytes log = largeItem(
        0x04, join({Bytes{0x0A, 0xB1, 0x78, 0x56, 0x34, 0x12, 0x01, 0x02, 0x03, 0x04, 0x0E, 0xFF},
                    text("FAN FAULT"), Bytes{0, 'x'}}));
    const Row rows[] = {
        {"all zeros", image({}), 256, {}},
        {"end first", image(join({Bytes{0x78}, largeItem(0x0E, text("SN1"))})), 256, {}},
        {"second area, n = 2", image({0x22, 0x80, 0x00}), 128, {}},
        {"second area, n = 4", image({0x24, 0x80, 0x00, 0x01, 0x00}), 0x10080, {}},
        {"log record",
         image(log),
         256,
         {{"IO_MODULE_LOG_SERVICE_INFORMATION", "0A"},
          {"IO_MODULE_LOG_POST_INFORMATION", "B1"},
          {"IO_MODULE_LOG_RUNTIME_INFORMATION", "12345678"},
          {"IO_MODULE_LOG_DIAGNOSTIC_FAILURE_CODE", "010203040EFF"},
          {"IO_MODULE_LOG_DIAGNOSTIC_FAILURE_DESCRIPTION", "FAN FAULT"}}},
        {"texts trimmed or not",
         image(join({Bytes{0x13, 1, 2, 3}, largeItem(0x0F, text("  PN-7  ")),
                     largeItem(0x0E, text("  PN-7  ")), largeItem(0x10, text("SKU\0zz")),
                     largeItem(0x11, Bytes{0, 'A'})})),
         256,
         {{"IO_MODULE_PART_NUMBER", "PN-7"},
          {"IO_MODULE_SERIAL_NUMBER", "  PN-7  "},
          {"IO_MODULE_SYSTEM_SKU", "SKU"}}},
        {"board record",
         image(largeItem(0x0D,
                         join({Bytes{0x3C, 2, 0}, text("no"), Bytes{0x7D, 4, 0}, text("BSN9")}))),
         256,
         {{"IO_MODULE_BOARD_SERIAL_NUMBER", "BSN9"}}},
    };
    for (const Row &row : rows) {
        uint32_t offset = 0;
        EXPECT_EQ(row.published, walk(row.bytes, offset)) << row.what;
        EXPECT_EQ(row.offset, offset) << row.what;
    }
}

// Lengths and offsets that point past the image are cut at its end: nothing
// outside the 256 bytes is read (ASan would tell).
TEST_F(ReadSEPInfoTest, ReadsStayInsideTheImage) {
    struct Row {
        const char *what;
        Bytes bytes;
        uint32_t start;
        std::map<std::string, std::string> published;
    };
    Bytes serialAtEnd(256, 0);
    serialAtEnd[250] = 0x8E;
    serialAtEnd[251] = 0xFF;
    serialAtEnd[252] = 0xFF;
    serialAtEnd[253] = 'S';
    serialAtEnd[254] = 'N';
    serialAtEnd[255] = 'Z';
    Bytes logAtEnd(256, 0);
    logAtEnd[249] = 0x84;
    logAtEnd[250] = 40;
    logAtEnd[252] = 0x0C;
    logAtEnd[253] = 0x0D;
    logAtEnd[254] = 0x01;
    logAtEnd[255] = 0x02;
    Bytes areaAtEnd(256, 0);
    areaAtEnd[255] = 0x20;
    Bytes largeAtEnd(256, 0);
    largeAtEnd[254] = 0x8E;
    const Row rows[] = {
        {"serial past the end", serialAtEnd, 0, {{"IO_MODULE_SERIAL_NUMBER", "SNZ"}}},
        {"log past the end",
         logAtEnd,
         0,
         {{"IO_MODULE_LOG_SERVICE_INFORMATION", "0C"},
          {"IO_MODULE_LOG_POST_INFORMATION", "0D"},
          {"IO_MODULE_LOG_RUNTIME_INFORMATION", "00000201"}}},
        {"second-area item, n = 0, last byte", areaAtEnd, 0, {}},
        {"large item without its length", largeAtEnd, 0, {}},
        {"start past the end", image(largeItem(0x0E, text("SN"))), 300, {}},
    };
    for (const Row &row : rows) {
        uint32_t offset = 0;
        EXPECT_EQ(row.published, walk(row.bytes, offset, row.start)) << row.what;
    }
}

// An IO-module model reads the IO module, then backplane 1, each image
// walked again from its second area; a failed read leaves its status and the
// other is still read. The backplane-only model reads backplane 1 alone.
TEST_F(ReadSEPInfoTest, ReadsTheSubComponentsOfItsModel) {
    Bytes io = image(join({Bytes{0x22, 0x40, 0x00}, largeItem(0x0E, text("IOSN"))}));
    const Bytes second = largeItem(0x0F, text("IOPN"));
    std::copy(second.begin(), second.end(), io.begin() + 0x40);
    Common::shared_ptr<Schema::SEP> sep = processor(IO_MODEL);
    answer(0x20, SanitizeTest::dataReply(io));
    answer(0x01, SanitizeTest::dataReply(image(largeItem(0x0E, text("BPSN")))));
    Core::OperationReturn result = sep->Perform(&operation);
    EXPECT_TRUE(result.isSuccess());
    EXPECT_EQ((std::map<std::string, std::string>{{"IO_MODULE_SERIAL_NUMBER", "IOSN"},
                                                  {"IO_MODULE_PART_NUMBER", "IOPN"},
                                                  {"BACKPLANE_1_SERIAL_NUMBER", "BPSN"}}),
              sepAttributes(*sep));
    EXPECT_EQ((std::vector<Bytes>{{0x3C, 0x01, 0x20, 0, 0, 0, 0, 0x01, 0x00, 0},
                                  {0x3C, 0x01, 0x01, 0, 0, 0, 0, 0x01, 0x00, 0}}),
              sepCdbs());

    freshController("the IO module fails");
    sep = processor(IO_MODEL);
    answer(0x20, SanitizeTest::checkCondition(5, 0x24, 0));
    answer(0x01, SanitizeTest::dataReply(image(largeItem(0x0E, text("BPSN")))));
    result = sep->Perform(&operation);
    EXPECT_FALSE(result.isSuccess());
    EXPECT_EQ("36", result.getAttributeAsString(Result::ATTR_NAME_SCSI_ASC));
    EXPECT_EQ((std::map<std::string, std::string>{{"BACKPLANE_1_SERIAL_NUMBER", "BPSN"}}),
              sepAttributes(*sep));

    freshController("backplane only");
    sep = processor(BACKPLANE_MODEL);
    answer(0x01, SanitizeTest::dataReply(image(largeItem(0x0E, text("BPSN")))));
    EXPECT_TRUE(sep->Perform(&operation).isSuccess());
    EXPECT_EQ(1u, sepCdbs().size());
}

// The expander model: "Rev " and the letter of the revision's low byte for
// descriptor 0x11; another descriptor fails with its reason; a failed
// command fails with its status.
TEST_F(ReadSEPInfoTest, ReadsTheExpanderRevision) {
    struct Row {
        const char *what;
        uint8_t descriptor;
        Bytes revision;
        const char *published;
    };
    const Row rows[] = {
        {"letter C", 0x11, {0, 0, 0, 2}, "Rev C"},
        {"letter A", 0x11, {2, 0, 0, 0}, "Rev A"},
        {"other descriptor", 0x12, {0, 0, 0, 2}, nullptr},
    };
    for (const Row &row : rows) {
        freshController(row.what);
        Common::shared_ptr<Schema::SEP> sep = processor(EXPANDER_MODEL);
        Bytes reply(24, 0);
        reply[12] = row.descriptor;
        std::copy(row.revision.begin(), row.revision.end(), reply.begin() + 20);
        answer(0xD0, SanitizeTest::dataReply(reply));
        Core::OperationReturn result = sep->Perform(&operation);
        EXPECT_EQ(row.published != nullptr, result.isSuccess()) << row.what;
        EXPECT_EQ(row.published != nullptr ? row.published : "",
                  sep->getAttributeAsString(SepIds::ATTR_NAME_ASIC_REVISION))
            << row.what;
        if (row.published == nullptr) {
            EXPECT_EQ("ATTR_VALUE_OPERATION_FAILURE_REASON_INVALID_DESCRIPTOR_ID",
                      result.getAttributeAsString(Result::ATTR_NAME_OPERATION_FAILURE_REASON));
        }
    }
    freshController("command fails");
    Common::shared_ptr<Schema::SEP> sep = processor(EXPANDER_MODEL);
    answer(0xD0, SanitizeTest::checkCondition(5, 0x24, 0));
    Core::OperationReturn result = sep->Perform(&operation);
    EXPECT_FALSE(result.isSuccess());
    EXPECT_EQ("5", result.getAttributeAsString(Result::ATTR_NAME_SCSI_SENSE_KEY));
}

TEST_F(ReadSEPInfoTest, FilterTakesTheTableModelsOnly) {
    struct Row {
        const char *productId;
        const char *reason;
    };
    const Row rows[] = {
        {nullptr, "ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE"},
        {"VX-OTHER        ", "ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE"},
        {"VX-IOM-24", "ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE"},
        {EXPANDER_MODEL, "available"},
        {IO_MODEL, "available"},
        {"VX-IOM-12       ", "available"},
        {BACKPLANE_MODEL, "available"},
    };
    for (const Row &row : rows) {
        Common::shared_ptr<Schema::SEP> sep = processor(row.productId);
        EXPECT_EQ(row.reason, reasonOf(operation.pFilterImpl()->apply(sep)))
            << (row.productId != nullptr ? row.productId : "(absent)");
    }
    Operations::sepInfoModels() = Operations::SepInfoModels();
    EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE",
              reasonOf(operation.pFilterImpl()->apply(processor(IO_MODEL))));
}
