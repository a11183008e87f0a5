/*
 * Checks how wear figures are read from ATA, NVMe and SCSI drives and published as attributes, and
 * on which interfaces the operation is offered. Fake transports answer from pages held in memory
 * and record what they were asked, while small builders lay out those pages byte by byte. A wear
 * test fills the pages first, hands a fresh Schema::ModRoot and the transport to one of the static
 * readers, and then compares the attributes and, in several tests, the recorded commands. An ATA
 * or SCSI page that was not stored makes its command fail, so one table can cover success and
 * failure.
 */
#include "readextendedinfo.h"

#include "atacmds.h"
#include "attributesource.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "nvmecmds.h"
#include "schemamodroot.h"
#include "schemaphysicaldrive.h"
#include "scsicmds.h"
#include "transport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace PD = Interface::StorageMod::PhysicalDrive;
namespace NZ = Interface::StorageMod::NonZentaArrayPhysicalDrive;
namespace KM = Interface::KORALMod;

typedef std::vector<uint8_t> WearBytes;

// An ATA drive answering READ LOG EXT by (log, page); anything else fails.
class FakeAtaLogs : public ATADevice {
public:
    bool sendATA(ATACommand &command) override {
        Interface::SysMod::Command::ATARequest &request = *command.request();
        const std::pair<uint8_t, uint8_t> key(request.lbaLow, request.lbaMid);
        // Recorded before the request is judged, so asked also shows the reads that were refused.
        asked.push_back(key);
        if (request.command != ATA_READ_LOG_EXT || request.count != 1 || request.dataLength != 512)
            return false;
        auto found = logs.find(key);
        if (found == logs.end())
            return false;
        // Copies a fixed 512 bytes, so a stored page must be at least that long; wearPage gives
        // exactly that size.
        std::memcpy(request.data, found->second.data(), 512);
        return true;
    }
    std::map<std::pair<uint8_t, uint8_t>, WearBytes> logs;
    std::vector<std::pair<uint8_t, uint8_t>> asked;
};

WearBytes wearPage() { return WearBytes(512, 0); }

// The log directory holds a 16-bit little-endian page count for each log at byte 2 * log, and a
// count of zero means the log is absent. Log 0xB6 (182) sets byte 364 to 1, one page. The highest
// address, 255, lands on byte 510, so the index stays within the page.
WearBytes directoryListing(const std::vector<uint8_t> &logs) {
    WearBytes page = wearPage();
    for (uint8_t log : logs)
        page[2 * log] = 1;
    return page;
}

// Unlike the statistics pages, this one stores its 16-bit values high byte first: 1000 hours
// (0x03E8) becomes 0x03 at byte 18 and 0xE8 at byte 19. The used share is in hundredths of a
// percent, so 3125 is published as 31.250000.
WearBytes wllPage(uint16_t hours, uint16_t hundredths, uint16_t full) {
    WearBytes page = wearPage();
    page[18] = uint8_t(hours >> 8);
    page[19] = uint8_t(hours);
    page[26] = uint8_t(hundredths >> 8);
    page[27] = uint8_t(hundredths);
    page[28] = uint8_t(full >> 8);
    page[29] = uint8_t(full);
    return page;
}

// The directory decides the road. Log 0xB6 is taken when listed, and its failure ends in
// SUPPORTED_FALSE even though log 0x04 is listed and would answer. Without 0xB6, a listed log 0x04
// gives SUPPORTED_TRUE even if both its pages fail, and hours and use then read 0.
TEST(ReadExtendedInfoAta, RoadsByDirectoryWithFailingCommands) {
    struct Row {
        const char *label;
        std::vector<uint8_t> listed;
        bool wllAnswers;
        bool statisticsAnswer;
        const char *list;
        const char *supported;
        const char *hours;       // "" when absent
        const char *utilization; // "" when absent
        // The use so far is projected forward: 1000 hours for 1% leaves 99 * 1000 = 99000 hours,
        // which is 4125 days of 24 hours. With both figures at 0 there is nothing to project from,
        // and no estimate is expected.
        const char *days;        // "" when absent
        const char *full;        // "" when absent
    };
    const Row rows[] = {
        {"empty directory",
         {},
         false,
         false,
         "",
         "ATTR_VALUE_EXINFO_SUPPORTED_FALSE",
         "",
         "",
         "",
         ""},
        {"wll log",
         {0x00, 0x04, 0xB6},
         true,
         true,
         "00 04 b6 ",
         "ATTR_VALUE_EXINFO_SUPPORTED_TRUE",
         "1000",
         "31.250000",
         "",
         "ATTR_VALUE_EXINFO_LOG_FULL_TRUE"},
        {"wll log fails, statistics not tried",
         {0x04, 0xB6},
         false,
         true,
         "04 b6 ",
         "ATTR_VALUE_EXINFO_SUPPORTED_FALSE",
         "",
         "",
         "",
         ""},
        {"statistics",
         {0x04},
         false,
         true,
         "04 ",
         "ATTR_VALUE_EXINFO_SUPPORTED_TRUE",
         "1000",
         "1",
         "4125",
         ""},
        {"statistics fail",
         {0x04},
         false,
         false,
         "04 ",
         "ATTR_VALUE_EXINFO_SUPPORTED_TRUE",
         "0",
         "0",
         "",
         ""},
    };
    for (const Row &row : rows) {
        FakeAtaLogs ata;
        ata.logs[{0x00, 0}] = directoryListing(row.listed);
        if (row.wllAnswers)
            ata.logs[{0xB6, 0}] = wllPage(1000, 3125, 0xFFFF);
        if (row.statisticsAnswer) {
            WearBytes general = wearPage();
            general[16] = 0xE8; // 1000 hours
            general[17] = 0x03;
            ata.logs[{0x04, 0x01}] = general;
            WearBytes solid = wearPage();
            solid[8] = 1;
            ata.logs[{0x04, 0x07}] = solid;
        }
        Schema::ModRoot drive;
        Operations::ReadExtendedInfo::readAtaWearInfo(drive, ata);
        // An empty directory still publishes its list, and the text comparison alone could not
        // tell an empty list from a missing one.
        EXPECT_TRUE(drive.hasAttribute(PD::ATTR_NAME_EXINFO_SUPPORTED_LOG_PAGE_LIST)) << row.label;
        EXPECT_EQ(row.list,
                  drive.getAttributeAsString(PD::ATTR_NAME_EXINFO_SUPPORTED_LOG_PAGE_LIST))
            << row.label;
        EXPECT_EQ(row.supported, drive.getAttributeAsString(PD::ATTR_NAME_EXINFO_SUPPORTED))
            << row.label;
        EXPECT_EQ(row.hours, drive.getAttributeAsString(PD::ATTR_NAME_EXINFO_POWER_ON_HOURS))
            << row.label;
        EXPECT_EQ(row.utilization, drive.getAttributeAsString(PD::ATTR_NAME_EXINFO_SSD_UTILIZATION))
            << row.label;
        if (*row.days != '\0') {
            EXPECT_EQ(row.days, drive.getAttributeAsString(
                                    PD::ATTR_NAME_EXINFO_SSD_REMAINING_DAYS_UNTIL_WEAROUT))
                << row.label;
        }
        EXPECT_EQ(row.full, drive.getAttributeAsString(PD::ATTR_NAME_EXINFO_LOG_FULL)) << row.label;
        if (*row.hours == '\0' || std::string(row.hours) == "0") {
            EXPECT_FALSE(drive.hasAttribute(PD::ATTR_NAME_EXINFO_SSD_REMAINING_DAYS_UNTIL_WEAROUT))
                << row.label;
        }
    }
}

// No page is stored, so the very first read fails. The reader must stop there, after a single
// request for log 0, page 0, and publish not even SUPPORTED_FALSE. A directory that was read but
// lists nothing does publish it.
TEST(ReadExtendedInfoAta, FailedDirectoryPublishesNothing) {
    FakeAtaLogs ata;
    Schema::ModRoot drive;
    Operations::ReadExtendedInfo::readAtaWearInfo(drive, ata);
    EXPECT_FALSE(drive.hasAttribute(PD::ATTR_NAME_EXINFO_SUPPORTED));
    EXPECT_FALSE(drive.hasAttribute(PD::ATTR_NAME_EXINFO_SUPPORTED_LOG_PAGE_LIST));
    ASSERT_EQ(1u, ata.asked.size());
    EXPECT_EQ(std::make_pair(uint8_t(0), uint8_t(0)), ata.asked[0]);
}

TEST(ReadExtendedInfoAta, PercentageUsedIsCappedAtOneHundred) {
    FakeAtaLogs ata;
    WearBytes solid = wearPage();
    solid[8] = 150;
    ata.logs[{0x04, 0x07}] = solid;
    EXPECT_EQ(100, Operations::readAtaPercentageUsed(ata));
    EXPECT_EQ(0u, Operations::readAtaPowerOnHours(ata));
}

// An NVMe drive answering the health log, or failing every command; a SCSI
// transport that fails every command.
class FakeHealthLog : public NVMEDevice {
public:
    bool sendNVMe(NVMECommand &command) override {
        Interface::SysMod::Command::NVMERequest &request = *command.request();
        requests.push_back(request.command);
        if (!answers || request.bufferSize != 512)
            return false;
        std::memcpy(request.buffer, log.data(), 512);
        return true;
    }
    bool answers = true;
    WearBytes log = WearBytes(512, 0);
    std::vector<struct nvme_passthru_cmd> requests;
};

// A SCSI transport whose every service but sendSCSI refuses.
class ScsiOnlyTransport : public SCSIDevice {
public:
    bool reservedQuery() override { return false; }
    bool rescan() override { return false; }
    bool isSMPCapableExpander() override { return false; }
    bool sendSMP(SMPCommand &) override { return false; }
    bool adapterControl(int32_t) override { return false; }
};

class FailingScsi : public ScsiOnlyTransport {
public:
    bool sendSCSI(ScsiCommand &) override {
        ++sent;
        return false;
    }
    int sent = 0;
};

// Multi-byte fields of the health log are little-endian: 300 K (0x012C) is stored as 0x2C, 0x01 at
// bytes 1 and 2. The hours field starts at byte 128 and is 16 bytes wide in the NVMe standard;
// only the lower eight are written and the rest stay zero.
WearBytes healthLog(uint8_t warning, uint16_t kelvin, uint8_t used, uint64_t hours) {
    WearBytes log(512, 0);
    log[0] = warning;
    log[1] = uint8_t(kelvin);
    log[2] = uint8_t(kelvin >> 8);
    log[5] = used;
    for (int i = 0; i < 8; ++i)
        log[128 + i] = uint8_t(hours >> (8 * i));
    return log;
}

// The health log sets the NVMe solid-state interface; the "_4K" of the block
// size that discovery published stays.
TEST(ReadExtendedInfoNvme, InterfaceKeepsTheBlockSize) {
    const std::string ssd = PD::ATTR_VALUE_INTERFACE_NVME_SSD;
    const std::string hdd = PD::ATTR_VALUE_INTERFACE_NVME_HDD;
    struct Row {
        std::string published; // "" none
        std::string expected;
    };
    const Row rows[] = {
        {"", ssd}, {ssd, ssd}, {ssd + "_4K", ssd + "_4K"}, {hdd, ssd}, {hdd + "_4K", ssd + "_4K"},
    };
    for (const Row &row : rows) {
        FakeHealthLog nvme;
        nvme.log = healthLog(0, 300, 1, 10);
        FailingScsi scsi;
        Schema::ModRoot drive;
        if (!row.published.empty())
            drive.addAttribute(Core::AttributePair(PD::ATTR_NAME_INTERFACE, row.published));
        Operations::ReadExtendedInfo::readNvmeWearInfo(drive, nvme, scsi,
                                                       Common::shared_ptr<Core::Device>());
        EXPECT_EQ(row.expected, drive.getAttributeAsString(PD::ATTR_NAME_INTERFACE))
            << row.published;
    }
}

// Wear alone is no alarm: 120% used with warning 0 keeps the status OK and the trip FALSE, while
// the row with bit 0x04 turns both. Bit 0x10 by itself sets the backup warning and leaves the
// status OK.
TEST(ReadExtendedInfoNvme, HealthLogRequestAndFigures) {
    struct Row {
        const char *label;
        uint8_t warning;
        uint16_t kelvin;
        uint8_t used;
        uint64_t hours;
        const char *status;
        // Published in degrees Celsius, kelvin minus 273, and only above zero: 300 gives 27, while
        // 273 and 250 give no attribute.
        const char *temperature; // "" when absent
        const char *trip;
        // Same projection as for ATA, so 1000 hours at 1% give 4125 days. Use past 100 gives 0
        // days, not a negative number; a wear-out trip, or a drive with no use and no hours, gives
        // no estimate.
        const char *days; // "" when absent
    };
    const Row rows[] = {
        {"healthy", 0x00, 300, 1, 1000, "ATTR_VALUE_STATUS_OK", "27",
         "ATTR_VALUE_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT_FALSE", "4125"},
        {"worn past 100 without the bit", 0x00, 273, 120, 5000, "ATTR_VALUE_STATUS_OK", "",
         "ATTR_VALUE_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT_FALSE", "0"},
        {"worn with reliability degraded", 0x04, 300, 100, 5000,
         "ATTR_VALUE_STATUS_PREDICTIVE_FAILURE", "27",
         "ATTR_VALUE_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT_TRUE", ""},
        {"backup failed only, below freezing", 0x10, 250, 0, 0, "ATTR_VALUE_STATUS_OK", "",
         "ATTR_VALUE_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT_FALSE", ""},
    };
    for (const Row &row : rows) {
        FakeHealthLog nvme;
        nvme.log = healthLog(row.warning, row.kelvin, row.used, row.hours);
        FailingScsi scsi;
        Schema::ModRoot drive;
        Operations::ReadExtendedInfo::readNvmeWearInfo(drive, nvme, scsi,
                                                       Common::shared_ptr<Core::Device>());
        ASSERT_EQ(1u, nvme.requests.size()) << row.label;
        EXPECT_EQ(0x02, nvme.requests[0].opcode);
        EXPECT_EQ(0xFFFFFFFFu, nvme.requests[0].nsid);
        // The low byte is log 0x02; the upper half is the number of 4-byte words minus one, 0x7F =
        // 127, so 128 * 4 = 512 bytes, the same as data_len below.
        EXPECT_EQ(0x007F0002u, nvme.requests[0].cdw10);
        EXPECT_EQ(512u, nvme.requests[0].data_len);
        EXPECT_EQ(0, scsi.sent) << row.label;
        EXPECT_EQ("ATTR_VALUE_EXINFO_SUPPORTED_TRUE",
                  drive.getAttributeAsString(PD::ATTR_NAME_EXINFO_SUPPORTED));
        EXPECT_EQ(PD::ATTR_VALUE_INTERFACE_NVME_SSD,
                  drive.getAttributeAsString(PD::ATTR_NAME_INTERFACE));
        EXPECT_EQ(row.status,
                  drive.getAttributeAsString(
                      Interface::StorageMod::NonZentaArrayPhysicalDrive::ATTR_NAME_STATUS))
            << row.label;
        EXPECT_EQ(row.temperature, drive.getAttributeAsString(PD::ATTR_NAME_CURRENT_TEMPERATURE))
            << row.label;
        // Not capped here, unlike the ATA percentage: the row with 120 expects "120".
        EXPECT_EQ(std::to_string(row.used),
                  drive.getAttributeAsString(PD::ATTR_NAME_EXINFO_SSD_UTILIZATION));
        EXPECT_EQ(std::to_string(row.hours),
                  drive.getAttributeAsString(PD::ATTR_NAME_EXINFO_POWER_ON_HOURS));
        EXPECT_EQ(row.trip,
                  drive.getAttributeAsString(PD::ATTR_NAME_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT))
            << row.label;
        EXPECT_EQ(row.days,
                  drive.getAttributeAsString(PD::ATTR_NAME_EXINFO_SSD_REMAINING_DAYS_UNTIL_WEAROUT))
            << row.label;
        const bool warned = (row.warning & 0x10) != 0;
        EXPECT_EQ(
            warned ? NZ::ATTR_VALUE_WARNING_VOLATILE_MEMORY_BACKUP_DEVICE_FAILED_TRUE
                   : NZ::ATTR_VALUE_WARNING_VOLATILE_MEMORY_BACKUP_DEVICE_FAILED_FALSE,
            drive.getAttributeAsString(NZ::ATTR_NAME_WARNING_VOLATILE_MEMORY_BACKUP_DEVICE_FAILED))
            << row.label;
    }
}

TEST(ReadExtendedInfoNvme, FailedLogFallsBackAndPublishesNoWear) {
    FakeHealthLog nvme;
    nvme.answers = false;
    FailingScsi scsi;
    Schema::ModRoot drive;
    Operations::ReadExtendedInfo::readNvmeWearInfo(drive, nvme, scsi,
                                                   Common::shared_ptr<Core::Device>());
    // A failed health log ends in an explicit FALSE, while readScsiWearInfo called by itself
    // leaves the attribute off when its page list cannot be read.
    EXPECT_EQ("ATTR_VALUE_EXINFO_SUPPORTED_FALSE",
              drive.getAttributeAsString(PD::ATTR_NAME_EXINFO_SUPPORTED));
    EXPECT_EQ(1, scsi.sent); // the supported-pages read, which fails
    EXPECT_FALSE(drive.hasAttribute(PD::ATTR_NAME_EXINFO_POWER_ON_HOURS));
    EXPECT_FALSE(drive.hasAttribute(PD::ATTR_NAME_EXINFO_SSD_UTILIZATION));
    EXPECT_FALSE(drive.hasAttribute(PD::ATTR_NAME_EXINFO_SUPPORTED_LOG_PAGE_LIST));
}

// A SAS drive answering LOG SENSE by page code; a page it does not hold,
// and every other command, fails. Every command block is kept.
class FakeScsiLogPages : public ScsiOnlyTransport {
public:
    bool sendSCSI(ScsiCommand &command) override {
        Interface::SysMod::Command::SCSIRequest &request = *command.request();
        sent.push_back(WearBytes(request.cdb, request.cdb + request.cdbLength));
        if (request.cdb[0] != 0x4D)
            return false;
        // Byte 2 carries the page control in its top two bits and the page code in the lower six,
        // so 0x51 looks up page 0x11.
        auto found = pages.find(uint8_t(request.cdb[2] & 0x3F));
        if (found == pages.end())
            return false;
        const size_t length = std::min<size_t>(request.dataLength, found->second.size());
        std::memcpy(request.data, found->second.data(), length);
        request.scsiStatus = 0;
        return true;
    }
    std::map<uint8_t, WearBytes> pages;
    std::vector<WearBytes> sent;
};

// Four header bytes, then one byte per page code. The length field is the two big-endian bytes 2
// and 3; only the low one is set, which is enough for up to 255 codes. The four codes used below
// give 8 bytes with page[3] = 4.
WearBytes supportedLogPages(const std::vector<uint8_t> &codes) {
    WearBytes page(4 + codes.size(), 0);
    page[3] = uint8_t(codes.size());
    std::copy(codes.begin(), codes.end(), page.begin() + 4);
    return page;
}

// The media page decides SUPPORTED: when it fails the result is FALSE, although the hours from the
// scan page are still published. A failing scan page costs only the hours and the estimate. The
// estimate needs the use, the hours and no wear-out trip.
TEST(ReadExtendedInfoScsi, MediaAndBackgroundScanPagesWithFailingCommands) {
    struct Row {
        const char *label;
        bool listAnswers, mediaAnswers, scanAnswers;
        bool trip;
        const char *supported;   // "" when absent
        const char *utilization; // "" when absent
        const char *hours;       // "" when absent
        bool estimate;
    };
    const Row rows[] = {
        {"both pages, hours past 16 bits", true, true, true, false,
         PD::ATTR_VALUE_EXINFO_SUPPORTED_TRUE, "10.000000", "65536", true},
        {"wear-out trip: no estimate", true, true, true, true, PD::ATTR_VALUE_EXINFO_SUPPORTED_TRUE,
         "10.000000", "65536", false},
        {"media page fails", true, false, true, false, PD::ATTR_VALUE_EXINFO_SUPPORTED_FALSE, "",
         "65536", false},
        {"scan page fails", true, true, false, false, PD::ATTR_VALUE_EXINFO_SUPPORTED_TRUE,
         "10.000000", "", false},
        {"no page list", false, true, true, false, "", "", "", false},
    };
    for (const Row &row : rows) {
        FakeScsiLogPages scsi;
        if (row.listAnswers)
            scsi.pages[0x00] = supportedLogPages({0x00, 0x11, 0x15, 0x2F});
        if (row.mediaAnswers) {
            scsi.pages[0x11] = WearBytes(12, 0);
            scsi.pages[0x11][11] = 10;
        }
        if (row.scanAnswers) {
            WearBytes scan(20, 0);
            // 65536 hours is one more than 16 bits can hold, so a result cut to 16 bits would read
            // 0. In minutes it is 3932160, or 0x003C0000, stored as 00 3C 00 00 at bytes 8 to 11.
            const uint32_t minutes = 65536u * 60u; // big-endian on the wire
            for (int i = 0; i < 4; ++i)
                scan[8 + i] = uint8_t(minutes >> (24 - 8 * i));
            scsi.pages[0x15] = scan;
        }
        WearBytes exceptions(16, 0);
        if (row.trip) {
            exceptions[8] = 0x5D;
            exceptions[9] = 0x73;
        }
        scsi.pages[0x2F] = exceptions;
        Schema::ModRoot drive;
        Operations::ReadExtendedInfo::readScsiWearInfo(drive, scsi);
        EXPECT_EQ(row.supported, drive.getAttributeAsString(PD::ATTR_NAME_EXINFO_SUPPORTED))
            << row.label;
        EXPECT_EQ(row.utilization, drive.getAttributeAsString(PD::ATTR_NAME_EXINFO_SSD_UTILIZATION))
            << row.label;
        EXPECT_EQ(row.hours, drive.getAttributeAsString(PD::ATTR_NAME_EXINFO_POWER_ON_HOURS))
            << row.label;
        EXPECT_EQ(row.estimate,
                  drive.hasAttribute(PD::ATTR_NAME_EXINFO_SSD_REMAINING_DAYS_UNTIL_WEAROUT))
            << row.label;
        // The other pages would have answered in this row, so a single command shows that the
        // reader gives up without a page list. The checks further down need that list and are
        // skipped.
        if (!row.listAnswers) {
            EXPECT_EQ(1u, scsi.sent.size()) << row.label;
            continue;
        }
        EXPECT_EQ(row.trip ? PD::ATTR_VALUE_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT_TRUE
                           : PD::ATTR_VALUE_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT_FALSE,
                  drive.getAttributeAsString(PD::ATTR_NAME_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT))
            << row.label;
        // Page control 01 (cumulative values) makes 0x11 into 0x51 and 0x15 into 0x55. Bytes 7 and
        // 8 are the allocation length, high byte first: 0x0100 = 256 here and 0x0014 = 20 for the
        // scan page.
        const WearBytes media = {0x4D, 0x00, 0x51, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00};
        const WearBytes scan = {0x4D, 0x00, 0x55, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14, 0x00};
        // Exactly one match each, also in the rows where the page fails: a failed page is asked
        // for but not retried.
        EXPECT_EQ(1, std::count(scsi.sent.begin(), scsi.sent.end(), media)) << row.label;
        EXPECT_EQ(1, std::count(scsi.sent.begin(), scsi.sent.end(), scan)) << row.label;
    }
}

// The "_4K" ending must not hide a match, and an NVMe drive is accepted even while its interface
// says HDD; reading the health log is what turns that value into SSD. Plain SAS and SATA, and a
// drive with no interface, are turned down.
TEST(ReadExtendedInfoFilter, AvailableOnSolidStateAndNvmeInterfacesOnly) {
    struct Row {
        std::string interface;
        bool available;
    };
    const Row rows[] = {
        {PD::ATTR_VALUE_INTERFACE_SAS_SSD, true},
        {std::string(PD::ATTR_VALUE_INTERFACE_SATA_SSD) + "_4K", true},
        {std::string(PD::ATTR_VALUE_INTERFACE_NVME_HDD) + "_4K", true},
        {PD::ATTR_VALUE_INTERFACE_NVME_SSD, true},
        {PD::ATTR_VALUE_INTERFACE_SAS, false},
        {PD::ATTR_VALUE_INTERFACE_SATA, false},
        {"", false},
    };
    Operations::ReadExtendedInfo operation;
    EXPECT_EQ("OPERATION_READ_EXTENDED_INFO", operation.name());
    EXPECT_EQ(7, operation.flags());
    for (const Row &row : rows) {
        Core::DevicePtr drive = (new Schema::ModRoot)->GetSharedThis();
        if (!row.interface.empty())
            drive->addAttribute(Core::AttributePair(PD::ATTR_NAME_INTERFACE, row.interface));
        Core::FilterReturn verdict = operation.pFilterImpl()->apply(drive);
        EXPECT_EQ(row.available, verdict.available) << row.interface;
        if (!row.available) {
            EXPECT_EQ(KM::UnavailableOperationReason::ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE,
                      verdict.getAttributeAsString(
                          KM::UnavailableOperationReason::ATTR_NAME_UNAVAILABLE_REASON))
                << row.interface;
        }
    }
}

} // namespace
