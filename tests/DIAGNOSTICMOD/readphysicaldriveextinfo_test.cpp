#include "readphysicaldriveextinfo.h"

#include "atacmds.h"
#include "driveidentification.h"
#include "driveworkloadidentifiers.h"
#include "interfacekoralmod.h"
#include "logpagecmds.h"
#include "schemaphysicaldrive.h"
#include "storageidentifiers.h"

#include "DIAGNOSTICMOD/diagnosticreadtestsupport.h"

#include <gtest/gtest.h>

#include <cctype>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

namespace Load = Interface::DiagnosticMod::PhysicalDrive;
namespace PD = Interface::StorageMod::PhysicalDrive;
namespace Result = Interface::KORALMod::OperationReturn;
using SanitizeTest::cdbOf;
using SanitizeTest::checkCondition;
using SanitizeTest::dataReply;
using Sim::Bytes;

const uint16_t DRIVE = 5;
uint8_t g_scratch[512];

Bytes putBe(Bytes page, size_t offset, uint64_t value, size_t width) {
    for (size_t i = 0; i < width; ++i)
        page[offset + width - 1 - i] = uint8_t(value >> (8 * i));
    return page;
}
Bytes workloadWithLe(Bytes page, size_t offset, uint64_t value, size_t width) {
    for (size_t i = 0; i < width; ++i)
        page[offset + i] = uint8_t(value >> (8 * i));
    return page;
}

// A workload log page of size bytes: hours 4660, rating, utilisation 4321,
// 2^40 + 5 blocks read, 77 written.
Bytes workloadPage(size_t size, uint16_t rating = 730) {
    Bytes page(size, 0);
    page = putBe(page, 18, 4660, 2);
    page = putBe(page, 21, rating, 2);
    page = putBe(page, 26, 4321, 2);
    page = putBe(page, 36, (1ull << 40) + 5, 8);
    page = putBe(page, 44, 77, 8);
    return page;
}

Bytes directory(uint16_t statisticsPages, uint16_t workloadPages) {
    return workloadWithLe(workloadWithLe(Bytes(512, 0), 8, statisticsPages, 2), 364, workloadPages,
                          2);
}

// General Statistics: hours 0x12345678 with a flag byte, counts with flags
// in their top bytes.
Bytes generalStatistics() {
    Bytes page(512, 0);
    page = workloadWithLe(page, 16, 0xC000000012345678ull, 8);
    page = workloadWithLe(page, 24, 0xC0000000000000FFull | (1ull << 47), 8);
    page = workloadWithLe(page, 40, 0xC000000000001000ull, 8);
    return page;
}

// An ATA read that succeeded with the data, or that the drive aborted.
Sim::CissReply ataData(const Bytes &data) {
    return SanitizeTest::ataReply(SanitizeTest::Registers(), data);
}
Sim::CissReply ataAborted() {
    SanitizeTest::Registers registers;
    registers.error = 0x04;
    registers.status = 0x51;
    return SanitizeTest::ataReply(registers);
}

Bytes ataLog(uint8_t log, uint8_t page) {
    return cdbOf(ATAReadLogExt(log, page, 1, g_scratch, 512));
}

class ReadPhysicalDriveExtInfoTest : public DiagnosticReadTest::Bench {
protected:
    void TearDown() override {
        Operations::ReadPhysicalDriveExtInfo::setMakerFirmwarePrefix(
            Operations::ReadPhysicalDriveExtInfo::builtInMakerFirmwarePrefix());
        DiagnosticReadTest::Bench::TearDown();
    }
    Schema::PhysicalDrive &drive(const char *protocol, const char *firmware = "0101",
                                 const char *model = "VX-400") {
        Schema::PhysicalDrive &added = addDrive(DRIVE);
        SchemaTest::setText(added, PD::ATTR_NAME_PROTOCOL, protocol);
        SchemaTest::setText(added, PD::ATTR_NAME_FIRMWARE_REVISION, firmware);
        SchemaTest::setText(added, PD::ATTR_NAME_DRIVE_MODEL, model);
        return added;
    }
    void answer(const Bytes &cdb, const Sim::CissReply &reply) { answerDrive(DRIVE, cdb, reply); }
    // The workload attributes of the drive, "name=value".
    std::map<std::string, std::string> published(const Core::Device &device) const {
        std::map<std::string, std::string> out;
        for (const char *name :
             {Load::ATTR_NAME_WLL_POWER_ON_HOURS, Load::ATTR_NAME_WLL_SSD_UTILIZATION,
              Load::ATTR_NAME_WLL_MAX_RATED_TB_PER_YEAR, Load::ATTR_NAME_WLL_TOTAL_LBA_READ,
              Load::ATTR_NAME_WLL_TOTAL_LBA_WRITTEN,
              Load::ATTR_NAME_INDUSTRY_STANDARD_POWER_ON_HOURS,
              Load::ATTR_NAME_INDUSTRY_STANDARD_SSD_UTILIZATION})
            if (device.hasAttribute(name))
                out[std::string(name).substr(10)] = device.getAttributeAsString(name);
        return out;
    }

    Operations::ReadPhysicalDriveExtInfo operation;
};

const std::map<std::string, std::string> WORKLOAD = {
    {"WLL_POWER_ON_HOURS", "4660"},       {"WLL_SSD_UTILIZATION", "43.210000"},
    {"WLL_MAX_RATED_TB_PER_YEAR", "730"}, {"WLL_TOTAL_LBA_READ", "1099511627781"},
    {"WLL_TOTAL_LBA_WRITTEN", "77"},
};

std::map<std::string, std::string> with(std::map<std::string, std::string> base,
                                        const std::map<std::string, std::string> &more) {
    for (const auto &entry : more)
        base[entry.first] = entry.second;
    return base;
}

} // namespace

// SATA: the workload log when listed, else the General Statistics page
// (48-bit counts, 32-bit hours, rating by model); the industry pair from log
// 04h, the percentage capped at 100.
TEST_F(ReadPhysicalDriveExtInfoTest, SataDrivesByTheirLogDirectory) {
    Bytes ssd(512, 0);
    ssd[8] = 150;
    const std::map<std::string, std::string> industry = {
        {"INDUSTRY_STANDARD_POWER_ON_HOURS", "305419896"},
        {"INDUSTRY_STANDARD_SSD_UTILIZATION", "100"}};
    struct Row {
        const char *what;
        Bytes directory;
        std::map<std::string, std::string> expected;
    };
    const Row rows[] = {
        {"neither log", directory(0, 0), {}},
        {"log 04h only", directory(1, 0),
         with({{"WLL_POWER_ON_HOURS", "305419896"},
               {"WLL_TOTAL_LBA_WRITTEN", std::to_string(0xFFull | (1ull << 47))},
               {"WLL_TOTAL_LBA_READ", "4096"},
               {"WLL_MAX_RATED_TB_PER_YEAR", "55"}},
              industry)},
        {"logs 04h and B6h", directory(1, 1), with(WORKLOAD, industry)},
    };
    for (const Row &row : rows) {
        freshController(row.what);
        Schema::PhysicalDrive &device = drive("ATTR_VALUE_PROTOCOL_SATA", "0101", "XST3000DM001X");
        answer(ataLog(0x00, 0), ataData(row.directory));
        answer(ataLog(0xB6, 0), ataData(workloadPage(512)));
        answer(ataLog(0x04, 1), ataData(generalStatistics()));
        answer(ataLog(0x04, 7), ataData(ssd));
        Core::OperationReturn result = device.Perform(&operation);
        EXPECT_TRUE(result.isSuccess()) << row.what;
        EXPECT_EQ(row.expected, published(device)) << row.what;
    }
}

// A failed read publishes nothing in its place (no 0); the directory read
// failing on a maker drive still reads the General Statistics page.
TEST_F(ReadPhysicalDriveExtInfoTest, SataFailedReadsPublishNothing) {
    Schema::PhysicalDrive &device = drive("ATTR_VALUE_PROTOCOL_SATA");
    answer(ataLog(0x00, 0), ataData(directory(1, 0)));
    answer(ataLog(0x04, 7), ataAborted());
    answer(ataLog(0x04, 1), ataData(generalStatistics()));
    Core::OperationReturn result = device.Perform(&operation);
    EXPECT_TRUE(result.isSuccess());
    EXPECT_EQ(0u, published(device).count("INDUSTRY_STANDARD_SSD_UTILIZATION"));
    EXPECT_EQ("305419896", published(device)["INDUSTRY_STANDARD_POWER_ON_HOURS"]);

    freshController("maker drive, directory fails");
    Operations::ReadPhysicalDriveExtInfo::setMakerFirmwarePrefix("QV");
    Schema::PhysicalDrive &maker = drive("ATTR_VALUE_PROTOCOL_SATA", "QV12");
    answer(ataLog(0x00, 0), ataAborted());
    answer(ataLog(0x04, 1), ataData(generalStatistics()));
    result = maker.Perform(&operation);
    EXPECT_TRUE(result.isSuccess());
    EXPECT_EQ("305419896", published(maker)["WLL_POWER_ON_HOURS"]);
    EXPECT_EQ(0u, published(maker).count("INDUSTRY_STANDARD_POWER_ON_HOURS"));
}

// SAS: page 36h when listed or on a maker drive, each field decoded once
// (the command has already turned the rating and counts into host order);
// pages 11h and 15h only when both are listed.
TEST_F(ReadPhysicalDriveExtInfoTest, SasDrivesByTheirSupportedPages) {
    Bytes media(12, 0);
    media[11] = 150;
    Bytes scan = putBe(Bytes(20, 0), 8, 90, 4);
    struct Row {
        const char *what;
        Bytes listed;
        const char *firmware;
        std::map<std::string, std::string> expected;
    };
    const Row rows[] = {
        {"36h only", Bytes{0, 0, 0, 4, 0x00, 0x36}, "0101", WORKLOAD},
        {"36h, 11h and 15h", Bytes{0, 0, 0, 6, 0x11, 0x15, 0x36}, "0101",
         with(WORKLOAD, {{"INDUSTRY_STANDARD_SSD_UTILIZATION", "150"},
                         {"INDUSTRY_STANDARD_POWER_ON_HOURS", "1.500000"}})},
        {"11h alone", Bytes{0, 0, 0, 2, 0x00, 0x11}, "0101", {}},
        {"nothing listed, maker drive", Bytes{0, 0, 0, 1, 0x00}, "QV01", WORKLOAD},
    };
    for (const Row &row : rows) {
        freshController(row.what);
        Operations::ReadPhysicalDriveExtInfo::setMakerFirmwarePrefix("QV");
        Schema::PhysicalDrive &device = drive("ATTR_VALUE_PROTOCOL_SAS", row.firmware);
        answer(Bytes{0x4D, 0x00, 0x00}, dataReply(row.listed));
        answer(Bytes{0x4D, 0x00, 0x76}, dataReply(workloadPage(260)));
        answer(Bytes{0x4D, 0x00, 0x51}, dataReply(media));
        answer(Bytes{0x4D, 0x00, 0x55}, dataReply(scan));
        Core::OperationReturn result = device.Perform(&operation);
        EXPECT_TRUE(result.isSuccess()) << row.what;
        EXPECT_EQ(row.expected, published(device)) << row.what;
    }
}

// A rating of 0 takes the model's: 180 for the one model, also when it
// names both; 0 for others.
TEST_F(ReadPhysicalDriveExtInfoTest, RatingFallsBackToTheModel) {
    struct Row {
        const char *model;
        const char *rating;
    };
    const Row rows[] = {
        {"XX ST3000DM001", "55"}, {"ST3000NC002 ST3000DM001", "180"}, {"VX-400", "0"}};
    for (const Row &row : rows) {
        freshController(row.model);
        Schema::PhysicalDrive &device = drive("ATTR_VALUE_PROTOCOL_SAS", "0101", row.model);
        answer(Bytes{0x4D, 0x00, 0x00}, dataReply(Bytes{0, 0, 0, 1, 0x36}));
        Bytes page = workloadPage(260, 0);
        page = putBe(page, 36, 0, 8);
        answer(Bytes{0x4D, 0x00, 0x76}, dataReply(page));
        device.Perform(&operation);
        EXPECT_EQ(row.rating, published(device)["WLL_MAX_RATED_TB_PER_YEAR"]) << row.model;
        EXPECT_EQ("0", published(device)["WLL_TOTAL_LBA_READ"]) << row.model;
    }
}

// Every command sent failed: a failure with the first one's status; no
// command (another protocol): success with nothing.
TEST_F(ReadPhysicalDriveExtInfoTest, FailsOnlyWhenEveryCommandFailed) {
    Operations::ReadPhysicalDriveExtInfo::setMakerFirmwarePrefix("QV");
    Schema::PhysicalDrive &device = drive("ATTR_VALUE_PROTOCOL_SAS", "QV01");
    answer(Bytes{0x4D, 0x00, 0x00}, checkCondition(5, 0x24, 0));
    Core::OperationReturn result = device.Perform(&operation);
    EXPECT_FALSE(result.isSuccess());
    EXPECT_EQ("36", result.getAttributeAsString(Result::ATTR_NAME_SCSI_ASC));
    EXPECT_TRUE(published(device).empty());
    EXPECT_EQ(1u, driveCdbs(DRIVE).size());

    freshController("SATA, both fail");
    Schema::PhysicalDrive &sata = drive("ATTR_VALUE_PROTOCOL_SATA", "QV01");
    answer(ataLog(0x00, 0), ataAborted());
    answer(ataLog(0x04, 1), ataAborted());
    result = sata.Perform(&operation);
    EXPECT_FALSE(result.isSuccess());
    EXPECT_EQ(2u, driveCdbs(DRIVE).size());

    for (const char *protocol : {"ATTR_VALUE_PROTOCOL_NVME", "ATTR_VALUE_PROTOCOL_OTHER"}) {
        freshController(protocol);
        Schema::PhysicalDrive &other = drive(protocol);
        EXPECT_TRUE(other.Perform(&operation).isSuccess()) << protocol;
        EXPECT_TRUE(driveCdbs(DRIVE).empty()) << protocol;
    }
}

// The built-in prefix is in force from the start: a pair of upper-case
// letters that the maker's drive firmware begins with.
TEST_F(ReadPhysicalDriveExtInfoTest, BuiltInMakerPrefix) {
    const std::string builtIn = Operations::ReadPhysicalDriveExtInfo::builtInMakerFirmwarePrefix();
    EXPECT_EQ(builtIn, Operations::ReadPhysicalDriveExtInfo::makerFirmwarePrefix());
    ASSERT_EQ(2u, builtIn.size());
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(builtIn[0])) &&
                std::isupper(static_cast<unsigned char>(builtIn[1])));
    Schema::PhysicalDrive &device = addDrive(DRIVE);
    SchemaTest::setText(device, PD::ATTR_NAME_FIRMWARE_REVISION, builtIn + "04");
    EXPECT_TRUE(Operations::ReadPhysicalDriveExtInfo::isMakerFirmware(device));
    SchemaTest::setText(device, PD::ATTR_NAME_FIRMWARE_REVISION, "0101");
    EXPECT_FALSE(Operations::ReadPhysicalDriveExtInfo::isMakerFirmware(device));
}

TEST_F(ReadPhysicalDriveExtInfoTest, MakerPrefixIsTwoUpperCaseLetters) {
    for (const char *prefix : {"Q", "qv", "QVX", "Q1"}) {
        Operations::ReadPhysicalDriveExtInfo::setMakerFirmwarePrefix(prefix);
        EXPECT_EQ("", Operations::ReadPhysicalDriveExtInfo::makerFirmwarePrefix()) << prefix;
    }
    Operations::ReadPhysicalDriveExtInfo::setMakerFirmwarePrefix("QV");
    Schema::PhysicalDrive &device = addDrive(DRIVE);
    for (const char *firmware : {"Q", "qv12", "XQV1"}) {
        SchemaTest::setText(device, PD::ATTR_NAME_FIRMWARE_REVISION, firmware);
        EXPECT_FALSE(Operations::ReadPhysicalDriveExtInfo::isMakerFirmware(device)) << firmware;
    }
    SchemaTest::setText(device, PD::ATTR_NAME_FIRMWARE_REVISION, "QV");
    EXPECT_TRUE(Operations::ReadPhysicalDriveExtInfo::isMakerFirmware(device));
}
