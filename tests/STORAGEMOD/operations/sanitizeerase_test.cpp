#include "drivesanitize.h"

#include "interfacekoralmod.h"

#include "STORAGEMOD/operations/drivesanitizetestsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace SanitizeTest;
namespace KM = Interface::KORALMod;

namespace {

Bytes progressState(uint16_t count = 16, uint32_t fixedLength = 24) {
    Bytes reply(1024, 0);
    BmicTest::putLe(reply, 0, 64, 4);
    BmicTest::putLe(reply, 8, count, 2);
    BmicTest::putLe(reply, 12, 1024, 4);
    BmicTest::putLe(reply, 16, fixedLength, 4);
    reply[21] = 0x5A; // option flags: go out unchanged
    for (uint16_t n = 0; n < count; ++n)
        BmicTest::putLe(reply, 64 + 2 * size_t(n), 0x0FFF, 2);
    reply[1000] = 0x77; // reserved bytes beyond the array: unchanged too
    return reply;
}

std::string eraseStatusOf(const Core::OperationReturn &result) {
    return result.getAttributeAsString(KM::OperationReturn::ATTR_NAME_STATUS);
}

Core::OperationReturn failedResult() {
    return Core::OperationReturn(KM::OperationReturn::ATTR_VALUE_STATUS_FAILURE);
}

class SanitizeEraseTest : public SanitizeBench {
protected:
    // A direct drive whose sanitize support read finds no answers.
    void directDrive(const std::string &protocol, const std::string &interface) {
        SanitizeBench::directDrive(protocol, interface);
        allowUnansweredRequests("the sanitize support read finds nothing");
    }
    // The SANITIZE commands the drive received.
    std::vector<Bytes> sanitizeCdbs() const {
        std::vector<Bytes> out;
        for (const Bytes &cdb : driveCdbs())
            if (!cdb.empty() &&
                (cdb[0] == 0x48 || (cdb[0] == 0x85 && cdb.size() > 14 && cdb[14] == 0xB4)))
                out.push_back(cdb);
        return out;
    }
};

} // namespace

TEST_F(SanitizeEraseTest, DirectSanitizeKindOfEachCode) {
    struct Row {
        uint16_t code;
        int method;
        bool unrestricted;
    };
    const Row rows[] = {
        {0x0080, Sanitize::METHOD_CRYPTO_SCRAMBLE, false},
        {0x0088, Sanitize::METHOD_BLOCK_ERASE, false},
        {0x0090, Sanitize::METHOD_OVERWRITE, false},
        {0x00A0, Sanitize::METHOD_CRYPTO_SCRAMBLE, true},
        {0x00A8, Sanitize::METHOD_BLOCK_ERASE, true},
        {0x00B0, Sanitize::METHOD_OVERWRITE, true},
        // No sanitize kind: refused rather than run as an overwrite.
        {0x0098, Sanitize::METHOD_NONE, false},
        {0x00B8, Sanitize::METHOD_NONE, false},
        {0x0020, Sanitize::METHOD_NONE, false},
        {0x0000, Sanitize::METHOD_NONE, false},
        {0x00C0, Sanitize::METHOD_NONE, false},
        {0x00E0, Sanitize::METHOD_NONE, false},
    };
    for (const Row &row : rows) {
        bool unrestricted = !row.unrestricted;
        EXPECT_EQ(row.method, Sanitize::directMethodOf(row.code, unrestricted)) << row.code;
        EXPECT_EQ(row.unrestricted, unrestricted) << row.code;
    }
}

// The controller path writes the structure it read back with every drive's
// word cleared but this drive's, which holds the code unchanged.
TEST_F(SanitizeEraseTest, ControllerEraseWritesTheDrivesWord) {
    controllerSanitizes();
    ctrl->setBmicReply(ERASE_PROGRESS, progressState());
    ctrl->acceptBmicWrite(ERASE_DRIVE);
    Sanitize sanitize(*driveDevice);
    Core::OperationReturn result;
    sanitize.startErase(result, 0x8A32);
    EXPECT_TRUE(result.isSuccess()) << eraseStatusOf(result);
    const std::vector<Sim::SimBmicCommand> writes = ctrl->bmicCommandsFor(ERASE_DRIVE);
    ASSERT_EQ(1u, writes.size());
    EXPECT_TRUE(writes[0].write);
    Bytes expected = progressState();
    for (uint16_t n = 0; n < 16; ++n)
        BmicTest::putLe(expected, 64 + 2 * size_t(n), n == DRIVE_NUMBER ? 0x8A32 : 0, 2);
    EXPECT_EQ(expected, writes[0].dataOut);
}

// Failures of the controller path are the result's, and nothing is written
// after them.
TEST_F(SanitizeEraseTest, ControllerEraseFailures) {
    struct Row {
        const char *name;
        bool progressAnswered;
        Bytes progress;
        bool writeAccepted;
        bool earlierFailure;
        size_t progressReads;
    };
    const Row rows[] = {
        {"progress read fails", false, Bytes(), true, false, 1},
        {"no drive array", true, progressState(16, 0), true, false, 1},
        {"drive number beyond the array", true, progressState(DRIVE_NUMBER), true, false, 1},
        {"erase request refused", true, progressState(), false, false, 1},
        {"earlier failure", true, progressState(), true, true, 0},
    };
    for (const Row &row : rows) {
        freshController(row.name);
        controllerSanitizes();
        if (row.progressAnswered)
            ctrl->setBmicReply(ERASE_PROGRESS, row.progress);
        if (row.writeAccepted)
            ctrl->acceptBmicWrite(ERASE_DRIVE);
        if (!row.progressAnswered || !row.writeAccepted)
            allowUnansweredRequests("the refused command is the case");
        Sanitize sanitize(*driveDevice);
        Core::OperationReturn result =
            row.earlierFailure ? failedResult() : Core::OperationReturn();
        sanitize.startErase(result, 0x0082);
        EXPECT_FALSE(result.isSuccess()) << row.name;
        EXPECT_EQ(row.progressReads != 0, !ctrl->bmicCommandsFor(ERASE_PROGRESS).empty())
            << row.name;
        // Only the refused request itself was sent; nothing after a failure.
        EXPECT_EQ(!row.writeAccepted, !ctrl->bmicCommandsFor(ERASE_DRIVE).empty()) << row.name;
    }
}

TEST_F(SanitizeEraseTest, SasDriveSanitize) {
    struct Row {
        const char *name;
        std::string interface;
        uint16_t code;
        uint8_t serviceAction; // 0: nothing sent
        uint8_t unrestricted;
        bool earlierFailure;
        bool fails;
        std::string status;
    };
    const std::string SAS = PD::ATTR_VALUE_INTERFACE_SAS;
    const std::string SSD = PD::ATTR_VALUE_INTERFACE_SAS_SSD;
    const std::string success = KM::OperationReturn::ATTR_VALUE_STATUS_SUCCESS;
    const std::string refused = KM::OperationReturn::ATTR_VALUE_STATUS_NOT_SUPPORTED;
    const std::string failure = KM::OperationReturn::ATTR_VALUE_STATUS_FAILURE;
    const Row rows[] = {
        {"crypto, unrestricted exit", SAS, 0x00A0, 3, 1, false, false, success},
        {"block erase", SSD + "_4K", 0x0088, 2, 0, false, false, success},
        {"overwrite", SAS + "_4K", 0x0090, 1, 0, false, false, success},
        {"pattern 1 is no sanitize kind", SAS, 0x0020, 0, 0, false, false, refused},
        {"unknown method", SAS, 0x0098, 0, 0, false, false, refused},
        {"earlier failure stands", SAS, 0x00A0, 0, 0, true, false, failure},
        {"sanitize fails", SAS, 0x0080, 3, 0, false, true, "ATTR_VALUE_STATUS_FAILURE"},
        {"NVMe interface", PD::ATTR_VALUE_INTERFACE_NVME_SSD, 0x0080, 0, 0, false, false, refused},
    };
    for (const Row &row : rows) {
        freshController(row.name);
        directDrive(PD::ATTR_VALUE_PROTOCOL_SAS, row.interface);
        SCSISanitize expected(nullptr, 0, row.serviceAction, row.unrestricted);
        if (row.serviceAction != 0)
            answer(expected, row.fails ? checkCondition(5, 0x24, 0) : dataReply(Bytes()));
        Sanitize sanitize(*driveDevice);
        Core::OperationReturn result =
            row.earlierFailure ? failedResult() : Core::OperationReturn();
        sanitize.startErase(result, row.code);
        const std::vector<Bytes> sent = sanitizeCdbs();
        if (row.serviceAction == 0) {
            EXPECT_TRUE(sent.empty()) << row.name;
        } else {
            ASSERT_EQ(1u, sent.size()) << row.name;
            EXPECT_EQ(cdbOf(expected), sent[0]) << row.name;
        }
        if (row.fails)
            EXPECT_FALSE(result.isSuccess()) << row.name;
        else
            EXPECT_EQ(row.status, eraseStatusOf(result)) << row.name;
    }
}

// A SATA drive goes through its ATA pass-through operation; a drive that
// offers none is refused and nothing is sent. A drive of a controller that
// allows no direct access is refused too.
TEST_F(SanitizeEraseTest, DrivesRefusedWithoutAPath) {
    directDrive(PD::ATTR_VALUE_PROTOCOL_SATA, PD::ATTR_VALUE_INTERFACE_SATA_SSD);
    Sanitize sata(*driveDevice);
    Core::OperationReturn result;
    sata.startErase(result, 0x0088);
    EXPECT_EQ(KM::OperationReturn::ATTR_VALUE_STATUS_NOT_SUPPORTED, eraseStatusOf(result));
    EXPECT_TRUE(sanitizeCdbs().empty());

    freshController("no direct access");
    controllerFacts(false, "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_BELTAK");
    driveFacts(PD::ATTR_VALUE_PROTOCOL_SAS, PD::ATTR_VALUE_INTERFACE_SAS);
    Sanitize closed(*driveDevice);
    Core::OperationReturn refused;
    closed.startErase(refused, 0x0080);
    EXPECT_EQ(KM::OperationReturn::ATTR_VALUE_STATUS_NOT_SUPPORTED, eraseStatusOf(refused));
    EXPECT_TRUE(ctrl->commands().empty());
}
