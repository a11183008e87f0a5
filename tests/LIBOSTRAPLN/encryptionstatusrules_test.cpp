/*
 * Sets up a simulated controller, reads it through the bench and checks which encryption messages
 * the status rules raise. A row's two status values go into the identify reply and the encryption
 * replies. The read stores what it finds on the device, and analyzeDeviceStatus turns that into
 * messages with severities. The replies must be installed before the read, and the read must
 * finish before the analysis.
 */
#include "STORAGEMOD/operations/controllerinfotestsupport.h"

#include "reportpresentation.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace ControllerInfoTest {

namespace {

// A controller that supports encryption, read end to end, then judged by
// the status rules.
class EncryptionStatusRules : public ControllerInfoBench {
protected:
    void SetUp() override {
        ControllerInfoBench::SetUp();
        answerFullRead();
    }

    // The encryption messages (message to severity) after a read of a
    // controller with this identify dwEncryptionStatus and boot password
    // status.
    std::map<std::string, std::string> messagesFor(uint32_t encryptionStatus,
                                                   uint16_t bootPasswordStatus) {
        // The reply is built afresh on each call, so bits from an earlier row do not carry over.
        // The status is stored as four little-endian bytes from offset 282: 0x801 becomes 01 08 00
        // 00.
        Bytes identify = identifyReply(1000);
        setBit(identify, 268, 31);
        Sim::Bmic::putLe(identify, 282, encryptionStatus, 4);
        ctrl->setBmicReply(0x11, identify);
        Sim::Bmic::EncryptionReplies replies;
        replies.bootPasswordStatus = bootPasswordStatus;
        replies.install(*ctrl);
        EXPECT_TRUE(read().isSuccess());
        Common::map<std::string, std::string> all;
        OSTRAPLN_PRIVATE::analyzeDeviceStatus(device, all);
        std::map<std::string, std::string> out;
        for (Common::map<std::string, std::string>::iterator it = all.begin(); it != all.end();
             ++it)
            if (ENCRYPTION_MESSAGES.count(it->first) != 0)
                out[it->first] = it->second;
        return out;
    }

    // Only the keys are used, to drop messages of unrelated rules. The severity handed back is the
    // one the rules gave, so a wrong one fails against the row. A rule whose wording changes is
    // filtered out and leaves its row with an empty map.
    const std::map<std::string, std::string> ENCRYPTION_MESSAGES = {
        {"Encryption is disabled for the array controller.", "Warning"},
        {"The array controller failed ASIC encryption self tests.", "Critical"},
        {"The array controller failed to detect CSP NVRAM", "Critical"},
        {"The array controller failed to detect RTC SRAM.", "Critical"},
        {"The controller is locked because a valid password has not been entered.", "Warning"},
    };
};

} // namespace

// Each state the read takes from the identify reply and the boot password
// status gives its rule's message, and a healthy controller none.
TEST_F(EncryptionStatusRules, TheReadFeedsTheRules) {
    // 0x800 without 0x1 raises the disabled warning, while 0x0 raises nothing. 0x9, 0x11 and 0x21
    // are 0x1 plus one failure bit each: 0x8, 0x10 or 0x20. For the boot password status only 0x2
    // locks, so 0x5 (0x4 and 0x1) stays silent. That row follows the locked one on the same
    // fixture, so the lock must also be gone after a new read.
    const struct {
        const char *label;
        uint32_t encryptionStatus;
        uint16_t bootPasswordStatus;
        std::map<std::string, std::string> expected;
    } rows[] = {
        {"enabled, unlocked", 0x801, 0x0, {}},
        {"off, no officer password", 0x0, 0x0, {}},
        {"off with an officer password",
         0x800,
         0x0,
         {{"Encryption is disabled for the array controller.", "Warning"}}},
        {"self test failed",
         0x9,
         0x0,
         {{"The array controller failed ASIC encryption self tests.", "Critical"}}},
        {"CSP NVRAM failed",
         0x11,
         0x0,
         {{"The array controller failed to detect CSP NVRAM", "Critical"}}},
        {"RTC SRAM failed",
         0x21,
         0x0,
         {{"The array controller failed to detect RTC SRAM.", "Critical"}}},
        {"locked",
         0x801,
         0x2,
         {{"The controller is locked because a valid password has not been entered.", "Warning"}}},
        {"other boot password bits", 0x801, 0x5, {}},
    };
    for (const auto &row : rows)
        EXPECT_EQ(row.expected, messagesFor(row.encryptionStatus, row.bootPasswordStatus))
            << row.label;
}

} // namespace ControllerInfoTest
