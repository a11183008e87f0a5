#include "drivesanitize.h"

#include "STORAGEMOD/operations/drivesanitizetestsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace SanitizeTest;

namespace {

// The four outputs, preset to markers so that what was not written shows.
struct Outputs {
    std::string status = "unset";
    std::string eraseStatus = "unset";
    std::string pattern = "unset";
    uint16_t percent = 999;

    std::string text() const {
        return status + " " + eraseStatus + " " + pattern + " " + std::to_string(percent);
    }
};

std::string outputs(const char *status, const char *eraseStatus, const char *pattern,
                    unsigned percent) {
    return std::string(status) + " " + eraseStatus + " " + pattern + " " + std::to_string(percent);
}

// The command blocks of the commands that change a drive's sanitize state.
bool changesSanitizeState(const Bytes &cdb) {
    if (!cdb.empty() && cdb[0] == 0x48)
        return true; // SANITIZE, exit failure mode among its actions
    return cdb.size() >= 15 && cdb[0] == 0x85 && cdb[14] == 0xB4 && (cdb[4] != 0 || cdb[6] != 0);
}

class EraseStatusTest : public SanitizeBench {
protected:
    void expectNothingChangedTheDrive(const std::string &label) {
        for (const Bytes &cdb : driveCdbs())
            EXPECT_FALSE(changesSanitizeState(cdb)) << label;
        EXPECT_TRUE(ctrl->bmicCommandsFor(ERASE_DRIVE).empty()) << label;
    }
};

} // namespace

TEST_F(EraseStatusTest, ControllerWordsDecode) {
    struct Row {
        const char *name;
        uint16_t word;
        std::string expected;
    };
    const Row rows[] = {
        {"erasing pattern 1 at 50%", 0x3212,
         outputs(PD::ATTR_VALUE_STATUS_ERASE_IN_PROGRESS, PD::ATTR_VALUE_ERASE_STATUS_ERASING,
                 PD::ATTR_VALUE_ERASE_PATTERN_1, 50)},
        {"crypto scramble", 0x0082,
         outputs(PD::ATTR_VALUE_STATUS_ERASE_IN_PROGRESS, PD::ATTR_VALUE_ERASE_STATUS_ERASING,
                 PD::ATTR_VALUE_ERASE_PATTERN_CRYPTO_SCRAMBLE, 0)},
        {"block erase", 0x00AA,
         outputs(PD::ATTR_VALUE_STATUS_ERASE_IN_PROGRESS, PD::ATTR_VALUE_ERASE_STATUS_ERASING,
                 PD::ATTR_VALUE_ERASE_PATTERN_BLOCK_ERASE, 0)},
        {"overwrite sanitize, pattern 5", 0x05B2,
         outputs(PD::ATTR_VALUE_STATUS_ERASE_IN_PROGRESS, PD::ATTR_VALUE_ERASE_STATUS_ERASING,
                 PD::ATTR_VALUE_ERASE_PATTERN_OVERWRITE, 5)},
        {"sanitize of unknown method", 0x009A,
         outputs(PD::ATTR_VALUE_STATUS_ERASE_IN_PROGRESS, PD::ATTR_VALUE_ERASE_STATUS_ERASING,
                 PD::ATTR_VALUE_ERASE_PATTERN_SANITIZE_UNKNOWN, 0)},
        {"unmap", 0x00C2,
         outputs(PD::ATTR_VALUE_STATUS_ERASE_IN_PROGRESS, PD::ATTR_VALUE_ERASE_STATUS_ERASING,
                 PD::ATTR_VALUE_ERASE_PATTERN_UNMAP, 0)},
        {"queued, pattern 7", 0x00E1,
         outputs(PD::ATTR_VALUE_STATUS_QUEUED_FOR_ERASE,
                 PD::ATTR_VALUE_ERASE_STATUS_QUEUED_FOR_ERASE, PD::ATTR_VALUE_ERASE_PATTERN_2, 0)},
        {"completed", 0x6403,
         outputs(PD::ATTR_VALUE_STATUS_ERASE_COMPLETED, PD::ATTR_VALUE_ERASE_STATUS_COMPLETED,
                 "unset", 100)},
        {"failed", 0x2A04,
         outputs(PD::ATTR_VALUE_STATUS_ERASE_FAILED, PD::ATTR_VALUE_ERASE_STATUS_FAILED, "unset",
                 42)},
        {"aborted", 0x0105,
         outputs(PD::ATTR_VALUE_STATUS_ERASE_ABORTED, PD::ATTR_VALUE_ERASE_STATUS_ABORTED, "unset",
                 1)},
        {"no state", 0x0006,
         outputs(PD::ATTR_VALUE_STATUS_ERASE_IN_PROGRESS, PD::ATTR_VALUE_ERASE_STATUS_ERASING,
                 "unset", 0)},
        {"bit 15 is not part of the percent", 0xE403,
         outputs(PD::ATTR_VALUE_STATUS_ERASE_COMPLETED, PD::ATTR_VALUE_ERASE_STATUS_COMPLETED,
                 "unset", 100)},
    };
    for (const Row &row : rows) {
        freshController(row.name);
        controllerSanitizes();
        ctrl->setBmicReply(ERASE_PROGRESS, progressReply(row.word));
        Sanitize sanitize(*driveDevice);
        Outputs out;
        sanitize.getEraseStatus(out.status, out.eraseStatus, out.pattern, out.percent);
        EXPECT_EQ(row.expected, out.text()) << row.name;
        EXPECT_EQ(1u, ctrl->bmicCommandsFor(ERASE_PROGRESS).size()) << row.name;
        expectNothingChangedTheDrive(row.name);
    }
}

// A failed progress read, and a reply without a word for the drive, claim
// no erase at all: every output keeps the caller's value.
TEST_F(EraseStatusTest, NoControllerWordClaimsNothing) {
    struct Row {
        const char *name;
        bool fails;
        Bytes reply;
    };
    const Row rows[] = {
        {"progress read fails", true, Bytes()},
        {"no drive array", false, progressReply(0x0202, 16, 0)},
        {"number beyond the array", false, progressReply(0x0202, DRIVE_NUMBER)},
        {"array beyond the reply", false, progressReply(0x0202, 16, 24, 1020)},
    };
    for (const Row &row : rows) {
        freshController(row.name);
        controllerSanitizes();
        if (row.fails)
            allowUnansweredRequests("the controller has no erase progress reply");
        else
            ctrl->setBmicReply(ERASE_PROGRESS, row.reply);
        Sanitize sanitize(*driveDevice);
        Outputs out;
        EXPECT_FALSE(
            sanitize.decodeEraseStatus(out.status, out.eraseStatus, out.pattern, out.percent))
            << row.name;
        EXPECT_EQ("unset unset unset 999", out.text()) << row.name;
    }
}

TEST_F(EraseStatusTest, SataDriveStatus) {
    struct Row {
        const char *name;
        Sim::CissReply reply;
        std::string expected;
    };
    auto registers = [](uint8_t error, uint16_t count, uint16_t lba, uint8_t status) {
        Registers r;
        r.error = error;
        r.count = count;
        r.lba = lba;
        r.status = status;
        return r;
    };
    Sim::CissReply unreachable;
    unreachable.error = EIO;
    const Row rows[] = {
        {"in progress at 50%", ataReply(registers(0, 0x4000, 0x8000, 0x50)),
         outputs(PD::ATTR_VALUE_STATUS_ERASE_IN_PROGRESS, PD::ATTR_VALUE_ERASE_STATUS_ERASING,
                 PD::ATTR_VALUE_ERASE_PATTERN_SANITIZE_UNKNOWN, 50)},
        {"in progress, progress 0xFFFF", ataReply(registers(0, 0x4000, 0xFFFF, 0x50)),
         outputs(PD::ATTR_VALUE_STATUS_ERASE_IN_PROGRESS, PD::ATTR_VALUE_ERASE_STATUS_ERASING,
                 PD::ATTR_VALUE_ERASE_PATTERN_SANITIZE_UNKNOWN, 100)},
        {"completed wins", ataReply(registers(0, 0xC000, 0x1234, 0x50)),
         outputs("ATTR_VALUE_STATUS_OK", PD::ATTR_VALUE_ERASE_STATUS_COMPLETED, "unset", 999)},
        {"neither", ataReply(registers(0, 0x0000, 0, 0x50)),
         outputs("unset", PD::ATTR_VALUE_ERASE_STATUS_UNKNOWN, "unset", 999)},
        {"aborted, failure clearable", ataReply(registers(0x04, 0, 0x0001, 0x51)),
         outputs(PD::ATTR_VALUE_STATUS_ERASE_FAILED, PD::ATTR_VALUE_ERASE_STATUS_SANITIZE_FAILED,
                 "unset", 999)},
        {"aborted", ataReply(registers(0x04, 0, 0x0011, 0x51)),
         outputs(PD::ATTR_VALUE_STATUS_ERASE_FAILED, PD::ATTR_VALUE_ERASE_STATUS_SANITIZE_FAILED,
                 "unset", 999)},
        {"fixed format in progress", ataFixedReply(registers(0, 0, 0x4000, 0x50), 0x40),
         outputs(PD::ATTR_VALUE_STATUS_ERASE_IN_PROGRESS, PD::ATTR_VALUE_ERASE_STATUS_ERASING,
                 PD::ATTR_VALUE_ERASE_PATTERN_SANITIZE_UNKNOWN, 25)},
        {"fixed format, progress 0xFFFF", ataFixedReply(registers(0, 0, 0xFFFF, 0x50), 0x40),
         "unset unset unset 999"},
        {"fixed format, upper count clear", ataFixedReply(registers(0, 0, 0x4000, 0x50), 0x00),
         "unset unset unset 999"},
        {"not delivered reads as zero registers", unreachable,
         outputs("unset", PD::ATTR_VALUE_ERASE_STATUS_UNKNOWN, "unset", 999)},
    };
    for (const Row &row : rows) {
        freshController(row.name);
        directDrive(PD::ATTR_VALUE_PROTOCOL_SATA,
                    std::string(PD::ATTR_VALUE_INTERFACE_SATA_SSD) + "_4K");
        // The support read before: no vendor log, no identify data.
        allowUnansweredRequests("the sanitize support read finds nothing");
        answer(ATAGetSanitizeStatus(), row.reply);
        Sanitize sanitize(*driveDevice);
        Outputs out;
        sanitize.getEraseStatus(out.status, out.eraseStatus, out.pattern, out.percent);
        EXPECT_EQ(row.expected, out.text()) << row.name;
        expectNothingChangedTheDrive(row.name);
        std::vector<Bytes> cdbs = driveCdbs();
        ASSERT_FALSE(cdbs.empty()) << row.name;
        EXPECT_EQ(cdbOf(ATAGetSanitizeStatus()), cdbs.back()) << row.name;
    }
}

TEST_F(EraseStatusTest, SasDriveStatus) {
    struct Row {
        const char *name;
        Sim::CissReply reply;
        std::string expected;
    };
    Bytes progress = Sim::fixedSense(2, 0x04, 0x1B);
    progress[15] = 0x80;
    progress[16] = 0x80;
    progress[17] = 0x00;
    Sim::CissReply failedRead;
    failedRead.error = EIO;
    const Row rows[] = {
        {"sanitize in progress", dataReply(progress),
         outputs(PD::ATTR_VALUE_STATUS_ERASE_IN_PROGRESS, PD::ATTR_VALUE_ERASE_STATUS_ERASING,
                 PD::ATTR_VALUE_ERASE_PATTERN_SANITIZE_UNKNOWN, 50)},
        {"sanitize failed", dataReply(Sim::fixedSense(3, 0x31, 0x03)),
         outputs(PD::ATTR_VALUE_STATUS_ERASE_FAILED, PD::ATTR_VALUE_ERASE_STATUS_SANITIZE_FAILED,
                 "unset", 999)},
        {"another not-ready sense", dataReply(Sim::fixedSense(2, 0x04, 0x02)),
         "unset unset unset 999"},
        {"no sense", dataReply(Bytes(32, 0)), "unset unset unset 999"},
        {"request sense fails", failedRead, "unset unset unset 999"},
    };
    for (const Row &row : rows) {
        freshController(row.name);
        directDrive(PD::ATTR_VALUE_PROTOCOL_SAS, PD::ATTR_VALUE_INTERFACE_SAS);
        allowUnansweredRequests("the sanitize support read finds nothing");
        uint8_t buffer[32];
        answer(SCSIRequestSense(buffer, 32), row.reply);
        Sanitize sanitize(*driveDevice);
        Outputs out;
        sanitize.getEraseStatus(out.status, out.eraseStatus, out.pattern, out.percent);
        EXPECT_EQ(row.expected, out.text()) << row.name;
        expectNothingChangedTheDrive(row.name);
    }
}

// Drives reached neither way are not asked: an NVMe drive, another
// interface, a controller outside the direct-access families.
TEST_F(EraseStatusTest, DrivesNotAskedDirectly) {
    struct Row {
        const char *name;
        const char *family;
        std::string protocol;
        std::string interface;
    };
    const Row rows[] = {
        {"NVMe", AC::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KARBISTO, PD::ATTR_VALUE_PROTOCOL_NVME,
         PD::ATTR_VALUE_INTERFACE_NVME_SSD},
        {"other family", "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_BELTAK",
         PD::ATTR_VALUE_PROTOCOL_SAS, PD::ATTR_VALUE_INTERFACE_SAS},
    };
    for (const Row &row : rows) {
        freshController(row.name);
        controllerFacts(false, row.family);
        driveFacts(row.protocol, row.interface);
        Sanitize sanitize(*driveDevice);
        Outputs out;
        sanitize.getEraseStatus(out.status, out.eraseStatus, out.pattern, out.percent);
        EXPECT_EQ("unset unset unset 999", out.text()) << row.name;
        EXPECT_TRUE(ctrl->commands().empty()) << row.name;
    }
}
