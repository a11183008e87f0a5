/*
 * Runs the NVMe identification against scripted replies and checks which attributes land on the
 * drive object and which extraction method lands on its adapter. A test fills an NvmeDrive with a
 * controller and a namespace reply, and identify() puts it behind the adapter's node of a renewed
 * simulated machine. identifyOn() then builds a fresh drive and calls the code under test. The
 * adapter object is kept for the whole test while the drive is replaced at each call, so a drive's
 * attributes have to be checked before the next identification.
 */
#include "driveidentification.h"

#include "devicenode.h"
#include "marketingblocks.h"
#include "schemahostbusadapter.h"
#include "schemanonzentaarrayphysicaldrive.h"
#include "schemaphysicaldrive.h"

#include "STORAGEMOD/operations/nonraiddrivetestsupport.h"
#include "STORAGEMOD/schema/schematestsupport.h"
#include "simtest/simmachinetest.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace NonRaidDriveTest;
namespace PD = Interface::StorageMod::PhysicalDrive;
namespace NZ = Interface::StorageMod::NonZentaArrayPhysicalDrive;
namespace HBAIds = Interface::StorageMod::HostBusAdapter;
using Interface::SysMod::NVME_ADMIN_IOCTL_REQUEST;
using SchemaTest::attributesOf;

namespace {

const char *const CONTROLLER_NODE = "/dev/nvme0";
const char *const VOLUME_NODE = "/dev/nvme0n1";

class NvmeIdentification : public Sim::SimMachineTest {
protected:
    // A drive on the volume, its NVMe commands to the adapter's node.
    bool identify(const NvmeDrive &answers) {
        renewKernel("drive");
        EXPECT_TRUE(fs.writeFile(CONTROLLER_NODE, ""));
        kernel.addDevice(CONTROLLER_NODE).on(NVME_ADMIN_IOCTL_REQUEST, answers.handler());
        return identifyOn(volumeAddress(VOLUME_NODE, "NVME"));
    }

    // Separate from identify() so that a second volume can be read on the same kernel and adapter.
    // The result follows the controller reply: false when that identify fails, still true when
    // just the namespace identify does.
    bool identifyOn(const std::string &volume) {
        const std::string adapterAddress = nvmeAdapterAddress(CONTROLLER_NODE);
        if (adapter.get() == nullptr)
            adapter = Common::shared_ptr<Core::Device>(new Schema::HostBusAdapter(adapterAddress));
        // A new object at each call, so a missing attribute means that this run did not set it.
        drive = Common::shared_ptr<Core::Device>(
            new Schema::NonZentaArrayPhysicalDrive(volume, adapterAddress));
        return Operations::identifyNvmeDrive(adapter, drive, volume);
    }

    // Needs an earlier identify() or identifyOn(), as the adapter is null until then.
    std::string method() const {
        return adapter->getAttributeAsString(HBAIds::ATTR_NAME_NVME_DATA_EXTRACTION_METHOD);
    }

    static NvmeDrive zentaDrive() {
        NvmeDrive answers;
        // The padding blanks must be gone from the attributes. 0x17 is 0001 0111 in binary: bit 0
        // makes slot 1 read-only, bits 1 to 3 give 3 slots, and the non-zero upper half means
        // activation without reset.
        answers.controller = nvmeController("  ZN0042A  ", "Zenta NV3 1.6TB   ", "1.2.0   ", 0x17);
        // Data size 12 means blocks of 2^12 = 4096 bytes, hence 3125627568 x 4 = 12502510272 KB.
        // The identifier is left to the builder's default, which is the WWID expected by
        // ControllerAndNamespace.
        answers.ns = nvmeNamespace(3125627568ull, 0x01, 12);
        return answers;
    }

    Common::shared_ptr<Core::Device> adapter;
    Common::shared_ptr<Core::Device> drive;
};

} // namespace

TEST_F(NvmeIdentification, ControllerAndNamespace) {
    NvmeDrive answers = zentaDrive();
    ASSERT_TRUE(identify(answers));
    // The whole map is compared, so an additional attribute fails the test just as a missing one
    // does. The marketing blocks follow from 12.8 x 1024^4 / 4096 = 3435973836.8, cut to tens and
    // raised by ten: 3435973840.
    const std::map<std::string, std::string> expected = {
        {"ATTR_NAME_TYPE", "ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE"},
        {HBAIds::ATTR_NAME_DEVICE_NODE_NAME, VOLUME_NODE},
        {PD::ATTR_NAME_INTERFACE, "ATTR_VALUE_INTERFACE_NVME_SSD_4K"},
        {PD::ATTR_NAME_PROTOCOL, PD::ATTR_VALUE_PROTOCOL_NVME},
        {PD::ATTR_NAME_MEDIA_TYPE, PD::ATTR_VALUE_MEDIA_TYPE_SSD},
        {PD::ATTR_NAME_SERIAL_NUMBER, "ZN0042A"},
        {PD::ATTR_NAME_DRIVE_MODEL, "Zenta NV3 1.6TB"},
        {PD::ATTR_NAME_FIRMWARE_REVISION, "1.2.0"},
        {NZ::ATTR_NAME_NVME_FW_ACTIVATION_WITHOUT_RESET_SUPPORT,
         NZ::ATTR_VALUE_NVME_FW_ACTIVATION_WITHOUT_RESET_SUPPORT_TRUE},
        {NZ::ATTR_NAME_NVME_FW_SLOT_COUNT, "3"},
        {NZ::ATTR_NAME_NVME_FW_SLOT_1_READ_ONLY, NZ::ATTR_VALUE_NVME_FW_SLOT_1_READ_ONLY_TRUE},
        {PD::ATTR_NAME_TOTAL_BLOCKS, "3125627568"},
        {PD::ATTR_NAME_TOTAL_KB, "12502510272"},
        {PD::ATTR_NAME_BLOCK_SIZE, "4096"},
        {PD::ATTR_NAME_MARKETING_BLOCKS, "3435973840"},
        {PD::ATTR_NAME_WWID, "0025385A91001234"},
    };
    EXPECT_EQ(expected, attributesOf(*drive));
    EXPECT_EQ(HBAIds::ATTR_VALUE_NVME_DATA_EXTRACTION_METHOD_NATIVE, method());
    // Two identify commands, each into 4096 bytes.
    ASSERT_EQ(2u, answers.log->size());
    for (const nvme_passthru_cmd &command : *answers.log) {
        EXPECT_EQ(0x06, command.opcode);
        EXPECT_EQ(4096u, command.data_len);
    }
}

TEST_F(NvmeIdentification, FieldTable) {
    struct Row {
        const char *name;
        uint8_t firmwareUpdates;
        uint8_t format;   // formatted LBA size byte
        uint8_t dataSize; // LBA data size of that format
        Bytes eui;
        std::map<std::string, std::string> expected;
    };
    // A row lists just the attributes it is about. Sizes come from 2000 blocks: 2000 x 512 / 1024
    // = 1000 KB, or 8000 KB with 4096-byte blocks. 0xF3 & 0x0F selects format 3, and 0xE9 & 0x1F =
    // 9 gives 2^9 = 512.
    const Row rows[] = {
        {"0x02: one slot, neither flag",
         0x02,
         0x00,
         9,
         Bytes(8, 0),
         {{NZ::ATTR_NAME_NVME_FW_ACTIVATION_WITHOUT_RESET_SUPPORT,
           NZ::ATTR_VALUE_NVME_FW_ACTIVATION_WITHOUT_RESET_SUPPORT_FALSE},
          {NZ::ATTR_NAME_NVME_FW_SLOT_COUNT, "1"},
          {NZ::ATTR_NAME_NVME_FW_SLOT_1_READ_ONLY, NZ::ATTR_VALUE_NVME_FW_SLOT_1_READ_ONLY_FALSE},
          {PD::ATTR_NAME_BLOCK_SIZE, "512"},
          {PD::ATTR_NAME_INTERFACE, PD::ATTR_VALUE_INTERFACE_NVME_SSD},
          {PD::ATTR_NAME_TOTAL_KB, "1000"},
          {PD::ATTR_NAME_WWID, "0000000000000000"}}},
        {"0x80: the upper bits alone mean activation without reset",
         0x80,
         0x00,
         9,
         Bytes(8, 0x11),
         {{NZ::ATTR_NAME_NVME_FW_ACTIVATION_WITHOUT_RESET_SUPPORT,
           NZ::ATTR_VALUE_NVME_FW_ACTIVATION_WITHOUT_RESET_SUPPORT_TRUE},
          {NZ::ATTR_NAME_NVME_FW_SLOT_COUNT, "0"},
          {PD::ATTR_NAME_WWID, "1111111111111111"}}},
        {"0x0E: seven slots",
         0x0E,
         0x00,
         9,
         Bytes(8, 0),
         {{NZ::ATTR_NAME_NVME_FW_SLOT_COUNT, "7"}}},
        {"format 3 of the low four bits: 4096",
         0x02,
         0xF3,
         12,
         Bytes(8, 0),
         {{PD::ATTR_NAME_BLOCK_SIZE, "4096"},
          {PD::ATTR_NAME_INTERFACE, "ATTR_VALUE_INTERFACE_NVME_SSD_4K"},
          {PD::ATTR_NAME_TOTAL_KB, "8000"}}},
        {"a data size of 2^16 is 0 in 16 bits",
         0x02,
         0x00,
         16,
         Bytes(8, 0),
         {{PD::ATTR_NAME_BLOCK_SIZE, "0"},
          {PD::ATTR_NAME_TOTAL_KB, "0"},
          {PD::ATTR_NAME_INTERFACE, PD::ATTR_VALUE_INTERFACE_NVME_SSD}}},
        {"only the low five bits of the data size",
         0x02,
         0x00,
         0xE9,
         Bytes(8, 0),
         {{PD::ATTR_NAME_BLOCK_SIZE, "512"}}},
    };
    for (const Row &row : rows) {
        NvmeDrive answers;
        answers.controller = nvmeController("S", "M", "F", row.firmwareUpdates);
        answers.ns = nvmeNamespace(2000, row.format, row.dataSize, row.eui);
        ASSERT_TRUE(identify(answers)) << row.name;
        for (const auto &each : row.expected)
            EXPECT_EQ(each.second, drive->getAttributeAsString(each.first))
                << row.name << " " << each.first;
    }
}

TEST_F(NvmeIdentification, FailedIdentifies) {
    // Namespace identify failing: the controller's facts, no sizes.
    NvmeDrive noNamespace = zentaDrive();
    noNamespace.ns.clear();
    ASSERT_TRUE(identify(noNamespace));
    // The 4K form of the interface depends on the block size, so without a namespace reply the
    // plain form stands.
    EXPECT_EQ(PD::ATTR_VALUE_INTERFACE_NVME_SSD,
              drive->getAttributeAsString(PD::ATTR_NAME_INTERFACE));
    // Absent, not "0": a zero is what a namespace that was read can give, as in the 2^16 row of
    // FieldTable.
    for (const char *name :
         {PD::ATTR_NAME_TOTAL_BLOCKS, PD::ATTR_NAME_BLOCK_SIZE, PD::ATTR_NAME_TOTAL_KB,
          PD::ATTR_NAME_MARKETING_BLOCKS, PD::ATTR_NAME_WWID})
        EXPECT_FALSE(drive->hasAttribute(name)) << name;
    EXPECT_EQ("ZN0042A", drive->getAttributeAsString(PD::ATTR_NAME_SERIAL_NUMBER));

    // Controller identify failing: the node name alone, method NONE, false.
    NvmeDrive silent = zentaDrive();
    silent.controller.clear();
    EXPECT_FALSE(identify(silent));
    const std::map<std::string, std::string> nodeOnly = {
        {"ATTR_NAME_TYPE", "ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE"},
        {HBAIds::ATTR_NAME_DEVICE_NODE_NAME, VOLUME_NODE}};
    EXPECT_EQ(nodeOnly, attributesOf(*drive));
    EXPECT_EQ(HBAIds::ATTR_VALUE_NVME_DATA_EXTRACTION_METHOD_NONE, method());
    // One command in the log: after a failed controller identify the namespace is not asked for.
    EXPECT_EQ(1u, silent.log->size());

    // Two volumes on one adapter, the first readable, the second not: NONE.
    NvmeDrive first = zentaDrive();
    ASSERT_TRUE(identify(first));
    // The adapter said NONE after the step before, so a good read replaces an earlier failure.
    EXPECT_EQ(HBAIds::ATTR_VALUE_NVME_DATA_EXTRACTION_METHOD_NATIVE, method());
    // The handler is exchanged on the running kernel and identifyOn() called directly, because
    // identify() would renew the machine first. The volume read last decides the adapter's method.
    kernel.device(CONTROLLER_NODE)->on(NVME_ADMIN_IOCTL_REQUEST, silent.handler());
    EXPECT_FALSE(identifyOn(volumeAddress("/dev/nvme0n2", "NVME")));
    EXPECT_EQ(HBAIds::ATTR_VALUE_NVME_DATA_EXTRACTION_METHOD_NONE, method());

    // A drive of another class is not read.
    Common::shared_ptr<Core::Device> other(new SchemaTest::Owner("", "x"));
    EXPECT_FALSE(Operations::identifyNvmeDrive(adapter, other, volumeAddress(VOLUME_NODE)));
}
