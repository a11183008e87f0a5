// Storage volumes and their disk extents: the filters, the bus words, the
// geometry flags, a scan of the fake block tree, and a run against this
// machine's own system.

#include "STORAGEMOD/schema/schematestsupport.h"

#include "deviceaddress.h"
#include "discoverdiskextent.h"
#include "discoverstoragevolume.h"
#include "interfacekoralmod.h"
#include "schemaarraycontroller.h"
#include "schemadiskextent.h"
#include "schemahostbusadapter.h"
#include "schemamodroot.h"
#include "schemastoragevolume.h"
#include "sim/fakeblock.h"
#include "simtest/simmachinetest.h"
#include "storageidentifiers.h"
#include "sysmodseams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using Interface::SysMod::DeviceAddress;
using Interface::SysMod::Discovery::VolumeSizes;
using SchemaTest::setText;
namespace SV = Interface::StorageMod::StorageVolume;
namespace DE = Interface::StorageMod::DiskExtent;
namespace AC = Interface::StorageMod::ArrayController;
namespace KM = Interface::KORALMod;
namespace Unavailable = Interface::KORALMod::UnavailableOperationReason;

const char *const ADAPTER = "/sys/devices/pci0000:00/0000:00:1c.0/0000:03:00.0";
const char *const OTHER_ADAPTER = "/sys/devices/pci0000:00/0000:00:1c.0/0000:04:00.0";

std::string adapterAddress(const std::string &path, const std::string &kind) {
    DeviceAddress::Fields fields;
    fields[DeviceAddress::pciClassCode] = "010700";
    fields[DeviceAddress::adapterId] = path;
    fields[DeviceAddress::nodeName] = "/dev/sg9";
    fields[DeviceAddress::driverId] = "mpt2sas";
    fields[DeviceAddress::deviceKind] = kind;
    return DeviceAddress::join(fields);
}

Core::DevicePtr adapterUnderRoot(Core::DevicePtr &root, const std::string &path) {
    root = (new Schema::ModRoot)->GetSharedThis();
    root->AddDevice(Core::DevicePtr(
        new Schema::HostBusAdapter(adapterAddress(path, DeviceAddress::KIND_DUMB_HBA))));
    return *root->ChildrenBegin();
}

std::vector<Core::Device *> childrenWithType(Core::Device &parent, const char *type) {
    std::vector<Core::Device *> out;
    for (Core::Device *child : SchemaTest::childrenOf(parent))
        if (child->hasAttributeValue(KM::Device::ATTR_NAME_TYPE, type))
            out.push_back(child);
    return out;
}

TEST(StorageVolumeBusType, ExactWords) {
    const std::map<std::string, const char *> rows = {
        {"RAID", SV::ATTR_VALUE_VOLUME_BUS_TYPE_RAID},
        {"SCSI", SV::ATTR_VALUE_VOLUME_BUS_TYPE_SCSI},
        {"SCSIPT", SV::ATTR_VALUE_VOLUME_BUS_TYPE_SCSI},
        {"ATA", SV::ATTR_VALUE_VOLUME_BUS_TYPE_ATA},
        {"NVME", SV::ATTR_VALUE_VOLUME_BUS_TYPE_NVME},
        {"OTHER", SV::ATTR_VALUE_VOLUME_BUS_TYPE_OTHER},
        {"scsi", SV::ATTR_VALUE_VOLUME_BUS_TYPE_OTHER},
        {"RAID ", SV::ATTR_VALUE_VOLUME_BUS_TYPE_OTHER},
        {"", SV::ATTR_VALUE_VOLUME_BUS_TYPE_OTHER},
    };
    for (const auto &row : rows)
        EXPECT_STREQ(row.second, Operations::DiscoverStorageVolume::busTypeOf(row.first))
            << "\"" << row.first << "\"";
}

TEST(StorageVolumeGeometry, EachValueByItsFlag) {
    struct Row {
        const char *name;
        uint16_t flags;
        std::map<std::string, std::string> expected;
    };
    const Row rows[] = {
        {"nothing read", 0, {}},
        {"every value",
         0x3F,
         {{SV::ATTR_NAME_USEABLE_BLOCKS, "2048"},
          {SV::ATTR_NAME_BLOCK_SIZE, "4096"},
          {SV::ATTR_NAME_USEABLE_BYTES, "1048576"}, // 512-byte units, whatever the block size
          {SV::ATTR_NAME_NATIVE_BLOCK_SIZE, "8192"},
          {SV::ATTR_NAME_CYLINDERS, "1023"},
          {SV::ATTR_NAME_HEADS, "255"},
          {SV::ATTR_NAME_SECTORS, "63"}}},
        {"block count without block size: no bytes",
         0x01,
         {{SV::ATTR_NAME_USEABLE_BLOCKS, "2048"}}},
        {"block size and native size",
         0x06,
         {{SV::ATTR_NAME_BLOCK_SIZE, "4096"}, {SV::ATTR_NAME_NATIVE_BLOCK_SIZE, "8192"}}},
        {"heads alone", 0x10, {{SV::ATTR_NAME_HEADS, "255"}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        VolumeSizes sizes;
        std::memset(&sizes, 0, sizeof(sizes));
        sizes.flags = row.flags;
        sizes.blocks = 2048;
        sizes.blockSize = 4096;
        sizes.physicalBlockSize = 8192;
        sizes.cylinders = 1023;
        sizes.heads = 255;
        sizes.sectors = 63;
        SchemaTest::Owner volume("", "V");
        Operations::DiscoverStorageVolume::publishGeometry(volume, sizes);
        EXPECT_EQ(row.expected, SchemaTest::attributesOf(volume));
    }
}

TEST(StorageVolumeFilter, ControllersWithoutDrivesAndAdaptersWithoutDrives) {
    struct Row {
        const char *name;
        const char *type;
        std::map<std::string, std::string> attributes;
        bool withDrive; // a drive behind a non-RAID adapter below the device
        bool available;
        std::string reason;
        std::string comment;
    };
    const std::string noLogical =
        "No physical drives means no possible logical drives or storage volumes";
    const Row rows[] = {
        {"controller without a drive count",
         SchemaTest::ARRAY_CONTROLLER,
         {},
         false,
         false,
         Unavailable::ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE,
         noLogical},
        {"controller with 0 drives",
         SchemaTest::ARRAY_CONTROLLER,
         {{AC::ATTR_NAME_PHYSICAL_DRIVE_COUNT, "0"}},
         false,
         false,
         Unavailable::ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE,
         noLogical},
        {"controller with drives",
         SchemaTest::ARRAY_CONTROLLER,
         {{AC::ATTR_NAME_PHYSICAL_DRIVE_COUNT, "3"}},
         false,
         true,
         "",
         ""},
        {"controller in online firmware activation",
         SchemaTest::ARRAY_CONTROLLER,
         {{AC::ATTR_NAME_PHYSICAL_DRIVE_COUNT, "3"},
          {AC::ATTR_NAME_OFA_STATUS, AC::ATTR_VALUE_OFA_STATUS_FLUSHING}},
         false,
         false,
         "ATTR_VALUE_UNAVAILABLE_REASON_OFA_ACTIVE",
         "The controller is performing Online Firmware Activation or delay <= 1 minute, config "
         "changes are disabled."},
        {"controller with activation pending",
         SchemaTest::ARRAY_CONTROLLER,
         {{AC::ATTR_NAME_PHYSICAL_DRIVE_COUNT, "3"},
          {AC::ATTR_NAME_OFA_STATUS, AC::ATTR_VALUE_OFA_STATUS_INITIATE_PENDING}},
         false,
         true,
         "",
         ""},
        {"adapter without drives",
         SchemaTest::HBA,
         {},
         false,
         false,
         Unavailable::ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE,
         "No physical drives means no possible storage volumes"},
        {"adapter with a drive", SchemaTest::HBA, {}, true, true, "", ""},
        {"any other device", "ATTR_VALUE_TYPE_SOMETHING", {}, false, true, "", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SchemaTest::Rooted<SchemaTest::Owner> device = SchemaTest::ownerInTree("X:1", row.type);
        SchemaTest::setTexts(*device, row.attributes);
        if (row.withDrive)
            SchemaTest::attach(
                *device, new SchemaTest::Part(Interface::StorageMod::NonZentaArrayPhysicalDrive::
                                                  ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE,
                                              "D"));
        Operations::DiscoverStorageVolume op;
        Core::FilterReturn verdict = op.pFilterImpl()->apply(device);
        EXPECT_EQ(row.available, verdict.available);
        EXPECT_EQ(row.reason,
                  verdict.getAttributeAsString(Unavailable::ATTR_NAME_UNAVAILABLE_REASON));
        EXPECT_EQ(row.comment,
                  verdict.getAttributeAsString(Unavailable::ATTR_NAME_UNAVAILABLE_REASON_COMMENT));
    }
}

class StorageVolumeTreeTest : public Sim::SimMachineTest {
protected:
    void SetUp() override {
        Sim::FakeBlockDevice sda;
        sda.name = "sda";
        sda.adapter = ADAPTER;
        sda.deviceDir = "host0/target0:0:0/0:0:0:0";
        sda.vendor = "ACME";
        sda.model = "Disk 9";
        sda.uniqueId = "600508B1001C4D2A";
        sda.hasNode = false;
        sda.partitions = {{"sda1", "2048", "1024"}, {"sda2", "4096", "8192"}};
        ASSERT_TRUE(Sim::installBlockDevice(fs, sda));
        Sim::FakeBlockDevice sdb = sda;
        sdb.name = "sdb";
        sdb.deviceDir = "host0/target0:0:1/0:0:1:0";
        sdb.uniqueId = "";
        sdb.partitions = {};
        ASSERT_TRUE(Sim::installBlockDevice(fs, sdb));
        Sim::FakeBlockDevice elsewhere = sda;
        elsewhere.name = "sdc";
        elsewhere.adapter = OTHER_ADAPTER;
        elsewhere.uniqueId = "600508B1FFFFFFFF";
        elsewhere.partitions = {};
        ASSERT_TRUE(Sim::installBlockDevice(fs, elsewhere));
        ASSERT_TRUE(Sim::writeMountTable(fs, "/etc/mtab", {{"/dev/sda1", "/boot"}}));
    }
};

TEST_F(StorageVolumeTreeTest, TheAdaptersVolumesAndTheirMountedExtents) {
    Core::DevicePtr root;
    Core::DevicePtr adapter = adapterUnderRoot(root, ADAPTER);
    Operations::DiscoverStorageVolume op;
    EXPECT_TRUE(op.visit(static_cast<Schema::HostBusAdapter &>(*adapter)).isSuccess());

    std::vector<Core::Device *> volumes =
        childrenWithType(*adapter, SV::ATTR_VALUE_TYPE_STORAGE_VOLUME);
    ASSERT_EQ(2u, volumes.size());
    Core::Device &first = *volumes[0];
    EXPECT_EQ("600508B1001C4D2A",
              first.getAttributeAsString(SV::ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER));
    EXPECT_EQ("ACME    Disk 9", first.getAttributeAsString(SV::ATTR_NAME_VOLUME_MODEL));
    EXPECT_TRUE(first.hasAttribute(SV::ATTR_NAME_VOLUME_BUS_TYPE));
    // "UNKNOWN" in use publishes nothing; without a node in /dev no access
    // name and no geometry.
    EXPECT_FALSE(first.hasAttribute(SV::ATTR_NAME_DRIVE_ACCESS_NAME));
    EXPECT_FALSE(first.hasAttribute(SV::ATTR_NAME_VOLUME_IN_USE));
    EXPECT_FALSE(first.hasAttribute(SV::ATTR_NAME_USEABLE_BLOCKS));
    // The model's key: the unique identifier; without one (and without a
    // serial number) the CRC of the address.
    EXPECT_EQ(adapter->UniqueId() + ",SV:600508B1001C4D2A", first.UniqueId());
    EXPECT_NE(std::string::npos, volumes[1]->UniqueId().find(",SV:CHK_"));

    // Rediscovery keeps the same volumes.
    EXPECT_TRUE(op.visit(static_cast<Schema::HostBusAdapter &>(*adapter)).isSuccess());
    std::vector<Core::Device *> again =
        childrenWithType(*adapter, SV::ATTR_VALUE_TYPE_STORAGE_VOLUME);
    EXPECT_EQ(volumes, again);

    Operations::DiscoverDiskExtent extents;
    EXPECT_TRUE(extents.pFilterImpl()->apply(first.GetSharedThis()).available);
    EXPECT_TRUE(extents.visit(static_cast<Schema::StorageVolume &>(first)).isSuccess());
    std::vector<Core::Device *> found = childrenWithType(first, DE::ATTR_VALUE_TYPE_DISK_EXTENT);
    ASSERT_EQ(1u, found.size());
    const std::map<std::string, std::string> expected = {
        {KM::Device::ATTR_NAME_TYPE, DE::ATTR_VALUE_TYPE_DISK_EXTENT},
        {DE::ATTR_NAME_DISK_EXTENT_NUMBER, "1"},
        {DE::ATTR_NAME_DISK_EXTENT_OFFSET, std::to_string(2048 * 512)},
        {DE::ATTR_NAME_DISK_EXTENT_SIZE, std::to_string(1024 * 512)},
        {DE::ATTR_NAME_DISK_EXTENT_MOUNT_POINT, "/boot"},
        {DE::ATTR_NAME_DISK_EXTENT_WINDOWS_DYNAMIC_DISK,
         DE::ATTR_VALUE_DISK_EXTENT_WINDOWS_DYNAMIC_DISK_FALSE},
        {DE::ATTR_NAME_DISK_EXTENT_GUID, ""},
        {DE::ATTR_NAME_DISK_EXTENT_TYPE_GUID, ""},
    };
    std::map<std::string, std::string> attributes = SchemaTest::attributesOf(*found[0]);
    attributes.erase(DE::ATTR_NAME_DISK_EXTENT_NAME);
    attributes.erase(KM::Device::ATTR_NAME_UNIQUE_ID);
    EXPECT_EQ(expected, attributes);
    EXPECT_TRUE(found[0]->hasAttribute(DE::ATTR_NAME_DISK_EXTENT_GUID));

    // A volume without mounted parts gets no extent.
    EXPECT_TRUE(extents.visit(static_cast<Schema::StorageVolume &>(*volumes[1])).isSuccess());
    EXPECT_TRUE(childrenWithType(*volumes[1], DE::ATTR_VALUE_TYPE_DISK_EXTENT).empty());
}

TEST(DiskExtentFilter, TheControllersActivationDecides) {
    struct Row {
        const char *ownerType;
        const char *ofa; // "" : none
        bool available;
    };
    const Row rows[] = {
        {SchemaTest::ARRAY_CONTROLLER, AC::ATTR_VALUE_OFA_STATUS_FLUSHING, false},
        {SchemaTest::ARRAY_CONTROLLER, AC::ATTR_VALUE_OFA_STATUS_INITIATE_PENDING, true},
        {SchemaTest::ARRAY_CONTROLLER, "", true},
        {SchemaTest::HBA, AC::ATTR_VALUE_OFA_STATUS_FLUSHING, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.ownerType) + " " + row.ofa);
        SchemaTest::Rooted<SchemaTest::Owner> owner = SchemaTest::ownerInTree("X:1", row.ownerType);
        if (*row.ofa != '\0')
            setText(*owner, AC::ATTR_NAME_OFA_STATUS, row.ofa);
        Common::shared_ptr<Core::Device> volume = SchemaTest::attach(
            *owner, new Schema::StorageVolume(adapterAddress(ADAPTER, ""), "ID", "M", "S"));
        Operations::DiscoverDiskExtent op;
        EXPECT_EQ(row.available, op.pFilterImpl()->apply(volume).available);
    }
}

// This machine's own system: its disks hang below no storage adapter the
// tool knows, so an adapter of an address that names no device of this
// machine gets no volume, and the scan does not fail.
TEST(StorageVolumeRealSystem, NoVolumeBehindAnAdapterOfThisMachine) {
    ASSERT_TRUE(Interface::SysMod::getFileSystemRoot().empty());
    Core::DevicePtr root;
    Core::DevicePtr adapter = adapterUnderRoot(root, "/sys/devices/pci0000:00/0000:7f:1f.7");
    Operations::DiscoverStorageVolume op;
    EXPECT_FALSE(op.pFilterImpl()->apply(adapter).available);
    EXPECT_TRUE(op.visit(static_cast<Schema::HostBusAdapter &>(*adapter)).isSuccess());
    EXPECT_TRUE(SchemaTest::childrenOf(*adapter).empty());
}

} // namespace
