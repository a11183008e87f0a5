#include "readlinkerrors.h"
#include "readssdcachestats.h"

#include "DIAGNOSTICMOD/diagnosticwritetestsupport.h"

#include "interfacekoralmod.h"
#include "schemalogicaldrive.h"
#include "schemaphysicaldrive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace DiagnosticWriteTest;

namespace {

namespace Result = Interface::KORALMod::OperationReturn;

const uint8_t SUBSYSTEM_PARAMETERS = 0x66;
const uint8_t LINK_ERRORS = 0x68;
const uint8_t CACHE_STATISTICS = 0xC1;

void putLittle(Bytes &bytes, size_t offset, uint64_t value, size_t width) {
    for (size_t i = 0; i < width; ++i)
        bytes[offset + i] = uint8_t(value >> (8 * i));
}

// Subsystem parameters with the PHY maps of the eight internal and the eight
// external port entries.
Bytes parametersWithMaps(const std::vector<uint64_t> &internal,
                         const std::vector<uint64_t> &external) {
    Bytes bytes(2048, 0);
    for (size_t i = 0; i < internal.size(); ++i)
        putLittle(bytes, 496 + 12 * i, internal[i], 8);
    for (size_t i = 0; i < external.size(); ++i)
        putLittle(bytes, 592 + 12 * i, external[i], 8);
    return bytes;
}

// The answer to one PHY's request: its return code and counters 10k + 1 to
// 10k + 4.
Sim::SimBmicAnswer linkAnswer(unsigned phy, uint32_t returnCode = 0) {
    Bytes bytes(48, 0);
    putLittle(bytes, 20, returnCode, 4);
    for (size_t i = 0; i < 4; ++i)
        putLittle(bytes, 32 + 4 * i, 10 * phy + i + 1, 4);
    return Sim::SimBmicAnswer::reply(bytes);
}

class LinkErrorsTest : public DiagnosticWriteBench {};

} // namespace

// Eight PHYs spread over an internal and an external port: PHYs 0 to 7 are
// asked in order; the second one's non-zero return code makes the status a
// failure and leaves out its counters only.
TEST_F(LinkErrorsTest, AsksEveryPhyAndKeepsTheOthersCountersWhenOneFails) {
    ctrl->setBmicReply(SUBSYSTEM_PARAMETERS, parametersWithMaps({0x0F}, {0, 0, 0, 0xF0}));
    for (unsigned phy = 0; phy < 8; ++phy)
        ctrl->queueBmicAnswer(LINK_ERRORS, linkAnswer(phy, phy == 1 ? 3 : 0));
    const Core::OperationReturn result = perform(new Operations::ReadLinkErrors);
    EXPECT_EQ("ATTR_VALUE_STATUS_FAILURE", result.getAttributeAsString(Result::ATTR_NAME_STATUS));
    EXPECT_EQ("8", result.getAttributeAsString("ATTR_NAME_PHY_COUNT"));
    EXPECT_EQ("1", result.getAttributeAsString("INVALID_DWORD_COUNT_PHY_0"));
    EXPECT_EQ("74", result.getAttributeAsString("PHY_RESET_PROBLEM_COUNT_PHY_7"));
    EXPECT_EQ("22", result.getAttributeAsString("RUNNING_DISPARITY_ERROR_COUNT_PHY_2"));
    EXPECT_EQ("33", result.getAttributeAsString("LOSS_OF_DWORD_SYNC_COUNT_PHY_3"));
    EXPECT_FALSE(result.hasAttribute("INVALID_DWORD_COUNT_PHY_1"));
    EXPECT_EQ(2u + 4u * 7u, attributeLines(result).size());

    const std::vector<Sim::SimBmicCommand> asked = ctrl->bmicCommandsFor(LINK_ERRORS);
    ASSERT_EQ(8u, asked.size());
    const Bytes cdb = {0x27, 0x00, 0x00, 0x00, 0x00, 0x16, 0x68, 0x00,
                       0x30, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(cdb, asked[0].cdb);
    Bytes request(48, 0);
    putLittle(request, 0, 28, 4);
    putLittle(request, 12, 60, 4);
    putLittle(request, 16, 22, 4);
    putLittle(request, 24, 20, 4);
    for (unsigned phy = 0; phy < 8; ++phy) {
        request[28] = uint8_t(phy);
        EXPECT_EQ(request, asked[phy].dataOut) << phy;
    }
}

// No PHY in use: a count of 0 and nothing asked. A failed parameters read:
// its status, no count, nothing asked.
TEST_F(LinkErrorsTest, NoPhyAndAFailedParametersRead) {
    ctrl->setBmicReply(SUBSYSTEM_PARAMETERS, parametersWithMaps({}, {}));
    EXPECT_EQ((std::vector<std::string>{"ATTR_NAME_PHY_COUNT=0",
                                        "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_SUCCESS"}),
              attributeLines(perform(new Operations::ReadLinkErrors)));
    ctrl->queueBmicAnswer(SUBSYSTEM_PARAMETERS, Sim::SimBmicAnswer::checkCondition(5, 0x24, 0));
    const Core::OperationReturn failed = perform(new Operations::ReadLinkErrors);
    EXPECT_FALSE(failed.isSuccess());
    EXPECT_FALSE(failed.hasAttribute("ATTR_NAME_PHY_COUNT"));
    EXPECT_TRUE(ctrl->bmicCommandsFor(LINK_ERRORS).empty());
}

// More PHYs than a byte counts: they are counted whole, so the 8-bit wrap
// never hides one; the published count stops at 255 and the one-byte PHY
// identifier of the request at PHY 255.
TEST_F(LinkErrorsTest, CountsPhysWithoutWrapping) {
    // 4 x 64 + 8 = 264 PHYs, which an 8-bit sum would take for 8.
    ctrl->setBmicReply(SUBSYSTEM_PARAMETERS,
                       parametersWithMaps({~0ull, ~0ull, ~0ull, ~0ull}, {0xFF}));
    ctrl->setBmicReply(LINK_ERRORS, linkAnswer(0).data);
    const Core::OperationReturn result = perform(new Operations::ReadLinkErrors);
    EXPECT_TRUE(result.isSuccess());
    EXPECT_EQ("255", result.getAttributeAsString("ATTR_NAME_PHY_COUNT"));
    const std::vector<Sim::SimBmicCommand> asked = ctrl->bmicCommandsFor(LINK_ERRORS);
    ASSERT_EQ(256u, asked.size());
    EXPECT_EQ(255u, asked.back().dataOut[28]);
    EXPECT_TRUE(result.hasAttribute("INVALID_DWORD_COUNT_PHY_255"));
}

TEST_F(LinkErrorsTest, OfferedOnArrayControllersOnly) {
    const Common::shared_ptr<Schema::PhysicalDrive> drive = SchemaTest::attach(
        *controllerDevice, new Schema::PhysicalDrive(BmicTest::driveAddress(), 1, 0));
    EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE | The operation can only be registered "
              "to array controllers.",
              verdictOf(Operations::ReadLinkErrors(), drive));
    EXPECT_EQ("available", verdictOf(Operations::ReadLinkErrors(), controllerDevice));
    setOnController({{"ATTR_NAME_OFA_STATUS", "ATTR_VALUE_OFA_STATUS_INITIATE_PENDING"}});
    EXPECT_EQ("available", verdictOf(Operations::ReadLinkErrors(), controllerDevice));
    setOnController({{"ATTR_NAME_OFA_STATUS", "ATTR_VALUE_OFA_STATUS_FLUSHING"}});
    EXPECT_NE("available", verdictOf(Operations::ReadLinkErrors(), controllerDevice));
}

namespace {

// A statistics reply: the format word and the counters at their offsets.
Bytes statisticsOf(uint16_t format, const std::vector<std::pair<size_t, uint64_t>> &counters) {
    Bytes bytes(512, 0);
    putLittle(bytes, 0, format, 2);
    for (const auto &counter : counters)
        putLittle(bytes, counter.first, counter.second, 8);
    return bytes;
}

class SsdCacheStatsTest : public DiagnosticWriteBench {
protected:
    void SetUp() override {
        DiagnosticWriteBench::SetUp();
        setOnController(
            {{"ATTR_NAME_SSD_CACHING_SUPPORTED", "ATTR_VALUE_SSD_CACHING_SUPPORTED_TRUE"}});
    }
    Common::shared_ptr<Schema::LogicalDrive> driveOf(uint16_t number, const char *association,
                                                     const char *cacheLun = nullptr) {
        const Common::shared_ptr<Schema::LogicalDrive> drive =
            SchemaTest::attach(*controllerDevice, new Schema::LogicalDrive(number, ""));
        if (association != nullptr)
            SchemaTest::setText(*drive, "ATTR_NAME_CACHING_ASSOCIATION", association);
        if (cacheLun != nullptr)
            SchemaTest::setText(*drive, "ATTR_NAME_CACHE_LUN", cacheLun);
        return drive;
    }
};

const char CACHE_LUN[] = "ATTR_VALUE_CACHING_ASSOCIATION_CACHE_LUN";
const char PRIMARY_LUN[] = "ATTR_VALUE_CACHING_ASSOCIATION_PRIMARY_LUN";

} // namespace

// A cache LUN asks about itself, a primary LUN about the LUN that caches
// it: sub-field 1 in the upper half of the block field, the LUN in the lower.
TEST_F(SsdCacheStatsTest, AsksAboutTheCacheLun) {
    ctrl->setBmicReply(CACHE_STATISTICS, statisticsOf(98, {}));
    EXPECT_TRUE(performOn(*driveOf(3, CACHE_LUN), new Operations::ReadSSDCacheStats).isSuccess());
    EXPECT_TRUE(
        performOn(*driveOf(2, PRIMARY_LUN, "5"), new Operations::ReadSSDCacheStats).isSuccess());
    const std::vector<Sim::SimBmicCommand> sent = ctrl->bmicCommandsFor(CACHE_STATISTICS);
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(0x00010003u, sent[0].parameter);
    EXPECT_EQ(0x00010005u, sent[1].parameter);
    for (const Sim::SimBmicCommand &command : sent) {
        EXPECT_FALSE(command.write);
        EXPECT_EQ(1u, command.driveIndex);
        EXPECT_EQ(512u, command.bufferSize);
    }
}

// The basic layout sums its misses, the extended one (format above 98) takes
// its totals and locked counts from the reply; the rate is hits over hits
// plus misses, in percent, and left out when both are 0.
TEST_F(SsdCacheStatsTest, CountersTotalsAndRates) {
    const Common::shared_ptr<Schema::LogicalDrive> drive = driveOf(3, CACHE_LUN);
    // Read hits 3, misses 1 + 0 + 0; write side all 0; the extended fields
    // carry other numbers.
    const std::vector<std::pair<size_t, uint64_t>> counters = {{8, 3},  {16, 1}, {76, 9},
                                                               {84, 2}, {92, 7}, {100, 4}};
    const struct {
        uint16_t format;
        std::vector<std::string> lines;
    } rows[] = {
        {98,
         {"ATTR_NAME_READ_CACHE_HITS=3", "ATTR_NAME_READ_CACHE_HIT_RATE=75.000000",
          "ATTR_NAME_READ_CACHE_MISSES_DO_LOAD=1", "ATTR_NAME_READ_CACHE_MISSES_LOADING=0",
          "ATTR_NAME_READ_CACHE_MISSES_SKIP=0", "ATTR_NAME_READ_CACHE_MISSES_TOTAL=1",
          "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_SUCCESS", "ATTR_NAME_WRITE_CACHE_HITS=0",
          "ATTR_NAME_WRITE_CACHE_MISSES_DO_LOAD=0", "ATTR_NAME_WRITE_CACHE_MISSES_LOADING=0",
          "ATTR_NAME_WRITE_CACHE_MISSES_SKIP=0", "ATTR_NAME_WRITE_CACHE_MISSES_TOTAL=0"}},
        {99,
         {"ATTR_NAME_READ_CACHE_HITS=3", "ATTR_NAME_READ_CACHE_HIT_RATE=25.000000",
          "ATTR_NAME_READ_CACHE_MISSES_DO_LOAD=1", "ATTR_NAME_READ_CACHE_MISSES_LOADING=0",
          "ATTR_NAME_READ_CACHE_MISSES_LOCKED=7", "ATTR_NAME_READ_CACHE_MISSES_SKIP=0",
          "ATTR_NAME_READ_CACHE_MISSES_TOTAL=9", "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_SUCCESS",
          "ATTR_NAME_WRITE_CACHE_HITS=0", "ATTR_NAME_WRITE_CACHE_HIT_RATE=0.000000",
          "ATTR_NAME_WRITE_CACHE_MISSES_DO_LOAD=0", "ATTR_NAME_WRITE_CACHE_MISSES_LOADING=0",
          "ATTR_NAME_WRITE_CACHE_MISSES_LOCKED=4", "ATTR_NAME_WRITE_CACHE_MISSES_SKIP=0",
          "ATTR_NAME_WRITE_CACHE_MISSES_TOTAL=2"}},
    };
    for (const auto &row : rows) {
        ctrl->queueBmicAnswer(CACHE_STATISTICS,
                              Sim::SimBmicAnswer::reply(statisticsOf(row.format, counters)));
        EXPECT_EQ(row.lines, attributeLines(performOn(*drive, new Operations::ReadSSDCacheStats)))
            << row.format;
    }
}

// A failed statistics read is a failure with its command status and no
// counter, never a success without counters.
TEST_F(SsdCacheStatsTest, AFailedReadIsAFailure) {
    ctrl->queueBmicAnswer(CACHE_STATISTICS, Sim::SimBmicAnswer::checkCondition(5, 0x24, 0));
    const Core::OperationReturn result =
        performOn(*driveOf(3, CACHE_LUN), new Operations::ReadSSDCacheStats);
    EXPECT_EQ("ATTR_VALUE_STATUS_FAILURE", result.getAttributeAsString(Result::ATTR_NAME_STATUS));
    EXPECT_EQ("36", result.getAttributeAsString(Result::ATTR_NAME_SCSI_ASC));
    EXPECT_FALSE(result.hasAttribute("ATTR_NAME_READ_CACHE_HITS"));
}

TEST_F(SsdCacheStatsTest, OfferedOnCachingLunsOfACachingController) {
    const Core::DevicePtr cache = driveOf(1, CACHE_LUN);
    const Core::DevicePtr primary = driveOf(2, PRIMARY_LUN, "1");
    const Core::DevicePtr plain = driveOf(4, nullptr);
    const Core::DevicePtr other = driveOf(5, "ATTR_VALUE_CACHING_ASSOCIATION_NONE");
    EXPECT_EQ("available", verdictOf(Operations::ReadSSDCacheStats(), cache));
    EXPECT_EQ("available", verdictOf(Operations::ReadSSDCacheStats(), primary));
    EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE",
              verdictOf(Operations::ReadSSDCacheStats(), plain));
    EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE",
              verdictOf(Operations::ReadSSDCacheStats(), other));
    setOnController(
        {{"ATTR_NAME_SSD_CACHING_SUPPORTED", "ATTR_VALUE_SSD_CACHING_SUPPORTED_FALSE"}});
    EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_FEATURE_NOT_SUPPORTED",
              verdictOf(Operations::ReadSSDCacheStats(), cache));
    setOnController({{"ATTR_NAME_SSD_CACHING_ENABLED", "ATTR_VALUE_SSD_CACHING_ENABLED_TRUE"}});
    EXPECT_EQ("available", verdictOf(Operations::ReadSSDCacheStats(), cache));
}
