#include "readarraycontrollerbootablestatus.h"

#include "bootutils.h"
#include "discoverarraycontroller.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "systemvariables.h"

#include "STORAGEMOD/operations/devicediscoverytestsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#ifndef VARDEX_TESTAGENT_PATH
#error "VARDEX_TESTAGENT_PATH names the test-built agent library"
#endif

namespace BootableStatusTest {

using namespace DeviceDiscoveryTest;
using Core::SysMod::BootUtils;
namespace AC = Interface::StorageMod::ArrayController;
namespace Reason = Interface::KORALMod::UnavailableOperationReason;

const char *const BELTAK = "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_BELTAK";
const char *const JOSKAR = "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_JOSKAR";

class BootableStatusRead : public DeviceDiscoveryTest::Bench {
protected:
    void SetUp() override {
        DeviceDiscoveryTest::Bench::SetUp();
        resetRecords();
        setText(*controllerDevice, AC::ATTR_NAME_SLOT, "3");
        setText(*controllerDevice, AC::ATTR_NAME_SUBSYSTEM_ID, "305419896"); // 0x12345678
        setText(*controllerDevice, AC::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY, JOSKAR);
    }
    void TearDown() override {
        // The loader is process-wide: later tests must find no agent.
        Interface::SysMod::g_agentInterfaceLibrary.unload();
        resetRecords();
        DeviceDiscoveryTest::Bench::TearDown();
    }
    static void resetRecords() {
        std::memset(BootUtils::m_records, 0, sizeof(BootUtils::m_records));
        BootUtils::m_recordsLength = BootUtils::RECORDS_SIZE;
        BootUtils::m_bRecordsValid = false;
    }
    // The management agent's library at its fixed place in the tree.
    void installAgent() {
        ASSERT_TRUE(fs.mkdir("/usr/lib64"));
        std::filesystem::copy_file(VARDEX_TESTAGENT_PATH,
                                   fs.hostPath("/usr/lib64/libvantamonintrfc64.so.3.1"));
        ASSERT_TRUE(fs.symlink(Interface::SysMod::AgentInterfaceLibrary::LIBRARY_PATH,
                               "libvantamonintrfc64.so.3.1"));
    }
    // A boot controller record 0 as the firmware would have kept it.
    static void injectFirstRecord(uint8_t slot, uint32_t id) {
        uint8_t *record = BootUtils::m_records;
        record[0] = uint8_t(id >> 24);
        record[1] = uint8_t(id >> 16);
        record[2] = uint8_t(id >> 8);
        record[3] = uint8_t(id);
        record[4] = slot;
        record[7] = 1;
        BootUtils::m_recordsLength = 8;
        BootUtils::m_bRecordsValid = true;
    }
    std::string bootValue() const {
        return controllerDevice->hasAttribute(AC::ATTR_NAME_IS_BOOT_CONTROLLER)
                   ? controllerDevice->getAttributeAsString(AC::ATTR_NAME_IS_BOOT_CONTROLLER)
                   : "(absent)";
    }
    Core::FilterReturn verdict() { return operation.pFilterImpl()->apply(controllerDevice); }

    Operations::ReadArrayControllerBootableStatus operation;
};

TEST_F(BootableStatusRead, NameKindAndFlags) {
    EXPECT_EQ("OPERATION_READ_ARRAY_CONTROLLER_BOOTABLE_STATUS", operation.name());
    EXPECT_EQ(Core::DeviceOperation::TYPE_READ, operation.type());
    EXPECT_EQ(7, operation.flags());
}

TEST_F(BootableStatusRead, WithoutUsableSystemVariablesNoControllerQualifies) {
    // No agent library: the variables cannot be used.
    Core::FilterReturn refused = verdict();
    EXPECT_FALSE(refused.available);
    EXPECT_EQ(Reason::ATTR_VALUE_UNAVAILABLE_REASON_EV_NOT_SUPPORTED,
              refused.getAttributeAsString(Reason::ATTR_NAME_UNAVAILABLE_REASON));

    // With the library, a machine started through EFI still refuses them.
    installAgent();
    EXPECT_TRUE(verdict().available) << "the agent alone makes them usable";
    for (const char *systab : {"/sys/firmware/efi/systab", "/proc/efi/systab"}) {
        ASSERT_TRUE(fs.writeFile(systab, "ACPI20=0x7f7fe014\n"));
        refused = verdict();
        EXPECT_FALSE(refused.available) << systab;
        EXPECT_EQ(Reason::ATTR_VALUE_UNAVAILABLE_REASON_EV_NOT_SUPPORTED,
                  refused.getAttributeAsString(Reason::ATTR_NAME_UNAVAILABLE_REASON))
            << systab;
        EXPECT_FALSE(refused.hasAttribute(Reason::ATTR_NAME_UNAVAILABLE_REASON_COMMENT));
        ASSERT_TRUE(fs.remove(systab));
    }
}

TEST_F(BootableStatusRead, OnlyAControllerInAKnownServerSlotQualifies) {
    installAgent();
    struct Row {
        const char *what;
        const char *removed; // attribute removed, or null
        const char *setName, *setText;
        bool available;
    };
    const Row rows[] = {
        {"slot and id", nullptr, nullptr, nullptr, true},
        {"no slot", AC::ATTR_NAME_SLOT, nullptr, nullptr, false},
        {"no subsystem id", AC::ATTR_NAME_SUBSYSTEM_ID, nullptr, nullptr, false},
        {"unknown slot", nullptr, AC::ATTR_NAME_SLOT, "ATTR_VALUE_SLOT_UNKNOWN", false},
        {"slot left unknown by discovery", nullptr, AC::ATTR_NAME_SLOT, "UNKNOWN", false},
        {"in a cabinet", nullptr, AC::ATTR_NAME_CABINET, "2", false},
        {"not an array controller", nullptr, Interface::KORALMod::Device::ATTR_NAME_TYPE,
         "ATTR_VALUE_TYPE_HOST_BUS_ADAPTER", false},
    };
    for (const Row &row : rows) {
        makeController(128);
        setText(*controllerDevice, AC::ATTR_NAME_SLOT, "3");
        setText(*controllerDevice, AC::ATTR_NAME_SUBSYSTEM_ID, "7");
        if (row.removed != nullptr)
            controllerDevice->removeAttribute(row.removed);
        if (row.setName != nullptr)
            setText(*controllerDevice, row.setName, row.setText);
        const Core::FilterReturn answer = verdict();
        EXPECT_EQ(row.available, answer.available) << row.what;
        if (!row.available) {
            EXPECT_EQ(Reason::ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE,
                      answer.getAttributeAsString(Reason::ATTR_NAME_UNAVAILABLE_REASON))
                << row.what;
        }
    }
}

TEST_F(BootableStatusRead, BeltakSlotDropsItsLastCharacter) {
    struct Row {
        const char *slot, *family;
        uint8_t compared;
    };
    const Row rows[] = {
        {"31", BELTAK, 3}, {"3", BELTAK, 3}, {"31", JOSKAR, 31},  {"0b", BELTAK, 0},
        {"", BELTAK, 0},   {"127", "", 127}, {"300", JOSKAR, 44},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.compared, Operations::ReadArrayControllerBootableStatus::bootRecordSlot(
                                    row.slot, row.family))
            << row.slot << " " << row.family;

    // The whole read: BELTAK slot 31 matches a record for slot 3.
    injectFirstRecord(3, 0x12345678u);
    setText(*controllerDevice, AC::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY, BELTAK);
    setText(*controllerDevice, AC::ATTR_NAME_SLOT, "31");
    EXPECT_TRUE(operation.visit(*controllerDevice).isSuccess());
    EXPECT_EQ(AC::ATTR_VALUE_IS_BOOT_CONTROLLER_TRUE, bootValue());
}

TEST_F(BootableStatusRead, FirstRecordDecidesAndNoRecordIsNoBootController) {
    // Nothing serves the boot controller order: slot 0, id 0 is no match
    // for 256 zero bytes.
    setText(*controllerDevice, AC::ATTR_NAME_SLOT, "0");
    setText(*controllerDevice, AC::ATTR_NAME_SUBSYSTEM_ID, "0");
    Core::OperationReturn result = operation.visit(*controllerDevice);
    EXPECT_TRUE(result.isSuccess());
    EXPECT_EQ(AC::ATTR_VALUE_IS_BOOT_CONTROLLER_FALSE, bootValue());
    EXPECT_EQ(0, BootUtils::m_recordsLength);

    struct Row {
        const char *slot, *id;
        const char *expected;
    };
    const Row rows[] = {
        {"3", "305419896", AC::ATTR_VALUE_IS_BOOT_CONTROLLER_TRUE},
        {"4", "305419896", AC::ATTR_VALUE_IS_BOOT_CONTROLLER_FALSE},
        {"3", "305419897", AC::ATTR_VALUE_IS_BOOT_CONTROLLER_FALSE},
        {"3", "id", AC::ATTR_VALUE_IS_BOOT_CONTROLLER_FALSE},
    };
    for (const Row &row : rows) {
        injectFirstRecord(3, 0x12345678u);
        setText(*controllerDevice, AC::ATTR_NAME_SLOT, row.slot);
        setText(*controllerDevice, AC::ATTR_NAME_SUBSYSTEM_ID, row.id);
        result = operation.visit(*controllerDevice);
        EXPECT_TRUE(result.isSuccess()) << row.slot << " " << row.id;
        EXPECT_EQ(row.expected, bootValue()) << row.slot << " " << row.id;
    }
}

} // namespace BootableStatusTest
