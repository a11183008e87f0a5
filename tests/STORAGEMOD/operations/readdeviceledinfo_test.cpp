#include "readdeviceledinfo.h"

#include "interfacekoralmod.h"
#include "interfacestoragemod.h"

#include "STORAGEMOD/operations/devicediscoverytestsupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace DeviceLedInfoTest {

using namespace DeviceDiscoveryTest;
namespace AC = Interface::StorageMod::ArrayController;
namespace KM = Interface::KORALMod;

const uint8_t LED_SENSE_MAINTENANCE = 0x17;
const uint8_t LED_SET_MAINTENANCE = 0x16;

// A maintenance record of length bytes: duration and elapsed, the extended
// flag bytes at extended (0: none) and the flags given, in the fixed bytes
// (fixed) or at the extended place.
Bytes ledRecord(uint32_t duration, uint32_t elapsed, uint16_t extended, uint32_t length,
                const std::map<unsigned, uint8_t> &fixed,
                const std::map<unsigned, uint8_t> &extendedFlags) {
    Bytes block(length, 0);
    Sim::Bmic::putLe(block, 0, duration, 4);
    Sim::Bmic::putLe(block, 4, elapsed, 4);
    Sim::Bmic::putLe(block, 264, extended, 2);
    Sim::Bmic::putLe(block, 268, length, 4);
    Sim::Bmic::putLe(block, 272, 512, 4);
    for (const auto &flag : fixed)
        block[8 + flag.first] = flag.second;
    for (const auto &flag : extendedFlags)
        if (size_t(extended) + flag.first < block.size())
            block[extended + flag.first] = flag.second;
    return block;
}

class DeviceLedInfoRead : public DeviceDiscoveryTest::Bench {
protected:
    static std::string valueOf(const Core::OperationReturn &result, const char *name) {
        return result.hasAttribute(name) ? result.getAttributeAsString(name) : "(absent)";
    }
    Operations::ReadDeviceLEDInfo operation;
};

TEST_F(DeviceLedInfoRead, NameKindAndFlags) {
    EXPECT_EQ("OPERATION_READ_DEVICE_LED_INFO", operation.name());
    EXPECT_EQ(Core::DeviceOperation::TYPE_WRITE, operation.type());
    EXPECT_EQ(7, operation.flags());
}

// Withheld while an activation phase runs; pending, delaying, not enabled,
// not running and no status at all leave it available.
TEST_F(DeviceLedInfoRead, ActivationPhaseWithholdsIt) {
    struct Row {
        const char *status; // null: absent
        bool available;
    };
    const Row rows[] = {
        {nullptr, true},
        {AC::ATTR_VALUE_OFA_STATUS_NOT_RUNNING, true},
        {AC::ATTR_VALUE_OFA_STATUS_NOT_ENABLED, true},
        {AC::ATTR_VALUE_OFA_STATUS_INITIATE_PENDING, true},
        {AC::ATTR_VALUE_OFA_STATUS_INITIATE_DELAYING, true},
        {AC::ATTR_VALUE_OFA_STATUS_FLUSHING, false},
        {AC::ATTR_VALUE_OFA_STATUS_RESETTING, false},
        {AC::ATTR_VALUE_OFA_STATUS_UNKNOWN, false},
    };
    for (const Row &row : rows) {
        controllerDevice->removeAttribute(AC::ATTR_NAME_OFA_STATUS);
        if (row.status != nullptr)
            setText(*controllerDevice, AC::ATTR_NAME_OFA_STATUS, row.status);
        const std::string label = row.status != nullptr ? row.status : "(absent)";
        const Core::FilterReturn verdict = operation.pFilterImpl()->apply(controllerDevice);
        EXPECT_EQ(row.available, verdict.available) << label;
        if (!row.available) {
            EXPECT_EQ(Interface::StorageMod::UnavailableOperationReason::
                          ATTR_VALUE_UNAVAILABLE_REASON_OFA_ACTIVE,
                      verdict.getAttributeAsString(
                          KM::UnavailableOperationReason::ATTR_NAME_UNAVAILABLE_REASON))
                << label;
        }
    }
}

TEST_F(DeviceLedInfoRead, FlagsDurationsAndTheirPlace) {
    const char *const none = "(absent)";
    struct Row {
        const char *label;
        uint16_t drives;
        Bytes reply;
        const char *original, *elapsed, *count, *numbers;
        size_t senses;
    };
    const Row rows[] = {
        {"no identification", 128, ledRecord(0, 9, 0, 512, {}, {}), "0", none, "0", none, 1},
        {"drives 3 and 17 of 128, any non-zero byte", 128,
         ledRecord(600, 42, 0, 512, {{3, 0x01}, {17, 0x80}}, {}), "600", "42", "2", "3,17", 1},
        {"the fixed bytes past the drive count are not drives", 16,
         ledRecord(5, 1, 0, 512, {{2, 1}, {16, 1}, {200, 1}}, {}), "5", "1", "1", "2", 1},
        {"drive 200 of 256 in the extended bytes of a grown reply", 256,
         ledRecord(7, 3, 600, 1024, {{5, 1}}, {{200, 1}}), "7", "3", "1", "200", 2},
    };
    for (const Row &row : rows) {
        freshController(row.label, row.drives);
        ctrl->setBmicReply(LED_SENSE_MAINTENANCE, row.reply);
        const Core::OperationReturn result = operation.visit(*controllerDevice);
        EXPECT_TRUE(result.isSuccess()) << row.label;
        EXPECT_EQ(row.original, valueOf(result, AC::ATTR_NAME_IDENTIFY_ORIGINAL_DURATION))
            << row.label;
        EXPECT_EQ(row.elapsed, valueOf(result, AC::ATTR_NAME_IDENTIFY_ELAPSED_DURATION))
            << row.label;
        EXPECT_EQ(row.count, valueOf(result, AC::ATTR_NAME_NUM_DEVICES_IDENTIFYING)) << row.label;
        EXPECT_EQ(row.numbers, valueOf(result, AC::ATTR_NAME_IDENTIFYING_DEVICE_NUMBERS))
            << row.label;
        // A sense only, past the command cache, and nothing onto the controller.
        EXPECT_EQ(row.senses, ctrl->bmicCommandsFor(LED_SENSE_MAINTENANCE).size()) << row.label;
        EXPECT_TRUE(ctrl->bmicCommandsFor(LED_SET_MAINTENANCE).empty()) << row.label;
        EXPECT_FALSE(controllerDevice->hasAttribute(AC::ATTR_NAME_NUM_DEVICES_IDENTIFYING))
            << row.label;
    }
    // Asked again, the controller is asked again: nothing comes from the cache.
    const size_t before = ctrl->bmicCommandsFor(LED_SENSE_MAINTENANCE).size();
    ASSERT_TRUE(operation.visit(*controllerDevice).isSuccess());
    EXPECT_LT(before, ctrl->bmicCommandsFor(LED_SENSE_MAINTENANCE).size());
}

// A failed sense, and flag bytes that the reply does not hold where it
// places them: a failure without any identify attribute.
TEST_F(DeviceLedInfoRead, FailuresCarryNoFindings) {
    struct Row {
        const char *label;
        uint16_t drives;
        bool senseFails;
        Bytes reply;
    };
    const Row rows[] = {
        {"sense fails", 128, true, {}},
        {"256 drives without extended bytes", 256, false, ledRecord(5, 1, 0, 512, {{1, 1}}, {})},
        {"extended bytes past the reply", 256, false, ledRecord(5, 1, 400, 512, {}, {{10, 1}})},
    };
    for (const Row &row : rows) {
        freshController(row.label, row.drives);
        if (row.senseFails)
            ctrl->queueBmicAnswer(LED_SENSE_MAINTENANCE,
                                  Sim::SimBmicAnswer::checkCondition(5, 0x20, 0));
        else
            ctrl->setBmicReply(LED_SENSE_MAINTENANCE, row.reply);
        const Core::OperationReturn result = operation.visit(*controllerDevice);
        EXPECT_FALSE(result.isSuccess()) << row.label;
        for (const char *name :
             {AC::ATTR_NAME_IDENTIFY_ORIGINAL_DURATION, AC::ATTR_NAME_IDENTIFY_ELAPSED_DURATION,
              AC::ATTR_NAME_NUM_DEVICES_IDENTIFYING, AC::ATTR_NAME_IDENTIFYING_DEVICE_NUMBERS})
            EXPECT_FALSE(result.hasAttribute(name)) << row.label << " " << name;
        if (row.senseFails) {
            EXPECT_EQ("32", result.getAttributeAsString(KM::OperationReturn::ATTR_NAME_SCSI_ASC));
        }
    }
}

} // namespace DeviceLedInfoTest
