#include <gtest/gtest.h>

#include "schemadiskextent.h"
#include "schemastoragevolume.h"

#include "STORAGEMOD/schema/schematestsupport.h"

using namespace SchemaTest;
using Schema::DiskExtent;
using Schema::StorageVolume;
namespace VolumeIds = Interface::StorageMod::StorageVolume;
namespace ExtentIds = Interface::StorageMod::DiskExtent;

namespace {

std::string crcKey(const std::string &bytes) { return "CHK_" + crcDecimal(bytes); }

std::string idBelowController(Core::DevicePtr device, const std::string &controllerId = "AC:1") {
    Rooted<Owner> controller = ownerInTree(controllerId);
    controller->AddDevice(device);
    return device->UniqueId();
}

const std::string ADDRESS = storageAddress("/sys/a", "0", "SCSI:0:1:0", "VENDOR MODEL");

TEST(StorageVolume, KeyAndAttributes) {
    struct Row {
        const char *name;
        std::string uid, serial, key;
    } rows[] = {
        {"identifier", "600508B1001C", "SN1", "600508B1001C"},
        {"identifier with blanks", " ID 7 ", "SN1", " ID 7 "},
        {"trimmed serial", "", " \tS1 \t", "VSN_S1"},
        {"serial with NUL around", "", std::string("\0S2\0", 4), "VSN_S2"},
        {"no identifier or serial", "", "", crcKey(ADDRESS)},
        // A serial of blanks tells volumes apart no better than none.
        {"blank serial", "", "   ", crcKey(ADDRESS)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Core::DevicePtr volume(new StorageVolume(ADDRESS, row.uid, "MODEL X", row.serial));
        const std::map<std::string, std::string> expected = {
            {DeviceIds::ATTR_NAME_TYPE, VolumeIds::ATTR_VALUE_TYPE_STORAGE_VOLUME},
            {VolumeIds::ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER, row.uid},
            {VolumeIds::ATTR_NAME_VOLUME_MODEL, "MODEL X"},
            {VolumeIds::ATTR_NAME_VOLUME_SERIAL_NUMBER, row.serial}};
        EXPECT_EQ(attributesOf(*volume), expected);
        EXPECT_EQ(idBelowController(volume), "AC:1,SV:" + row.key);
        EXPECT_EQ(dynamic_cast<StorageVolume &>(*volume).getAddress(), ADDRESS);
    }
}

TEST(StorageVolume, EveryAddressFieldEntersTheChecksum) {
    const std::string base = crcKey(ADDRESS);
    for (int field = 0; field < DeviceAddress::FIELD_COUNT; ++field) {
        const std::string changed = withField(ADDRESS, field, "changed");
        Core::DevicePtr volume(new StorageVolume(changed, "", "", ""));
        EXPECT_EQ(idBelowController(volume), "AC:1,SV:" + crcKey(changed)) << "field " << field;
        EXPECT_NE(crcKey(changed), base) << "field " << field;
    }
}

TEST(StorageVolume, EqualityIsKeyEquality) {
    struct Row {
        const char *name;
        std::string addressA, uidA, serialA, addressB, uidB, serialB;
        bool same;
    } rows[] = {
        {"same identifier, other model and address", ADDRESS, "ID", "", "other", "ID", "S", true},
        {"identifier against serial key", ADDRESS, "VSN_S1", "", ADDRESS, "", "S1", true},
        {"same serial", ADDRESS, "", "S1", "other", "", " S1", true},
        {"same address, nothing else", ADDRESS, "", "", ADDRESS, "", "", true},
        {"other address, nothing else", ADDRESS, "", "", withField(ADDRESS, 21, "SCSI:0:2:0"), "",
         "", false},
        {"blank serials, other addresses", ADDRESS, "", " ", withField(ADDRESS, 21, "SCSI:0:2:0"),
         "", "  ", false},
        {"identifier blanks matter", ADDRESS, "ID", "", ADDRESS, "ID ", "", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        StorageVolume a(row.addressA, row.uidA, "M1", row.serialA);
        StorageVolume b(row.addressB, row.uidB, "M2", row.serialB);
        EXPECT_EQ(a.IsSameDevice(&b), row.same);
        EXPECT_EQ(b.IsSameDevice(&a), row.same);
    }
}

TEST(StorageVolume, VolumesWithBlankSerialsOnOtherAddressesStayTwo) {
    Rooted<Owner> controller = ownerInTree("AC:1");
    const std::string other = withField(ADDRESS, 21, "SCSI:0:2:0");
    Common::shared_ptr<StorageVolume> a(new StorageVolume(ADDRESS, "", "M", "    "));
    Common::shared_ptr<StorageVolume> b(new StorageVolume(other, "", "M", "    "));
    controller->AddDevice(a);
    controller->AddDevice(b);
    EXPECT_EQ(childrenOf(controller).size(), 2u);
    EXPECT_EQ(a->UniqueId(), "AC:1,SV:" + crcKey(ADDRESS));
    EXPECT_EQ(b->UniqueId(), "AC:1,SV:" + crcKey(other));
}

TEST(StorageVolume, RediscoveryKeepsTheFirstAddress) {
    Rooted<Owner> controller = ownerInTree("HBA:2", HBA);
    Common::shared_ptr<StorageVolume> kept =
        attach(*controller, new StorageVolume(ADDRESS, "ID", "M1", "S"));
    const std::string moved = withField(ADDRESS, 16, "/dev/sdz");
    Common::shared_ptr<StorageVolume> fresh(new StorageVolume(moved, "ID", "M2", "S"));
    fresh->addAttribute(Core::AttributePair(VolumeIds::ATTR_NAME_DRIVE_ACCESS_NAME, "/dev/sdz"));
    controller->AddDevice(fresh);
    ASSERT_EQ(childrenOf(controller).size(), 1u);
    EXPECT_EQ(kept->getAddress(), ADDRESS);
    EXPECT_EQ(kept->getAttributeAsString(VolumeIds::ATTR_NAME_VOLUME_MODEL), "M2");
    EXPECT_EQ(kept->getAttributeAsString(VolumeIds::ATTR_NAME_DRIVE_ACCESS_NAME), "/dev/sdz");
    EXPECT_EQ(kept->UniqueId(), "HBA:2,SV:ID");
}

TEST(DiskExtent, ConstructorPublishesEverythingAsText) {
    struct Row {
        const char *name;
        uint32_t number;
        uint64_t offset, size;
        bool dynamic;
        const char *numberText, *offsetText, *sizeText, *dynamicText;
    } rows[] = {
        {"zeros", 0, 0, 0, false, "0", "0", "0",
         ExtentIds::ATTR_VALUE_DISK_EXTENT_WINDOWS_DYNAMIC_DISK_FALSE},
        {"largest", 4294967295u, 18446744073709551615ull, 18446744073709551615ull, true,
         "4294967295", "18446744073709551615", "18446744073709551615",
         ExtentIds::ATTR_VALUE_DISK_EXTENT_WINDOWS_DYNAMIC_DISK_TRUE},
        {"ordinary", 2, 2048, 1048576, false, "2", "2048", "1048576",
         ExtentIds::ATTR_VALUE_DISK_EXTENT_WINDOWS_DYNAMIC_DISK_FALSE},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Rooted<Owner> controller = ownerInTree("AC:1");
        Common::shared_ptr<StorageVolume> volume =
            attach(*controller, new StorageVolume(ADDRESS, "ID", "M", "S"));
        Core::DevicePtr extent(
            new DiskExtent(row.number, row.offset, row.size, "/mnt/x", "sda1", row.dynamic));
        const std::map<std::string, std::string> expected = {
            {DeviceIds::ATTR_NAME_TYPE, ExtentIds::ATTR_VALUE_TYPE_DISK_EXTENT},
            {ExtentIds::ATTR_NAME_DISK_EXTENT_NUMBER, row.numberText},
            {ExtentIds::ATTR_NAME_DISK_EXTENT_OFFSET, row.offsetText},
            {ExtentIds::ATTR_NAME_DISK_EXTENT_SIZE, row.sizeText},
            {ExtentIds::ATTR_NAME_DISK_EXTENT_NAME, "sda1"},
            {ExtentIds::ATTR_NAME_DISK_EXTENT_MOUNT_POINT, "/mnt/x"},
            {ExtentIds::ATTR_NAME_DISK_EXTENT_WINDOWS_DYNAMIC_DISK, row.dynamicText}};
        EXPECT_EQ(attributesOf(*extent), expected);
        volume->AddDevice(extent);
        EXPECT_EQ(extent->UniqueId(), std::string("AC:1,SV:ID,DE:") + row.numberText);
    }
}

TEST(DiskExtent, IdUsesTheNearestStorageVolumeAbove) {
    Rooted<Owner> controller = ownerInTree("AC:1");
    Common::shared_ptr<StorageVolume> volume =
        attach(*controller, new StorageVolume(ADDRESS, "ID", "M", "S"));
    Common::shared_ptr<Owner> between =
        attach(*volume, new Owner("ATTR_VALUE_TYPE_SOMETHING", "between"));
    Core::DevicePtr extent(new DiskExtent(5, 0, 0, "", "", false));
    between->AddDevice(extent);
    EXPECT_EQ(extent->UniqueId(), "AC:1,SV:ID,DE:5");

    // No volume above: the tag and number alone.
    Rooted<Owner> lonely = ownerInTree("AC:2");
    Core::DevicePtr orphan(new DiskExtent(6, 0, 0, "", "", false));
    lonely->AddDevice(orphan);
    EXPECT_EQ(orphan->UniqueId(), ",DE:6");
}

TEST(DiskExtent, EqualityIsTheNumberAttribute) {
    DiskExtent extent(2, 0, 100, "/a", "a", false);
    DiskExtent moved(2, 4096, 200, "/b", "b", true);
    DiskExtent other(3, 0, 100, "/a", "a", false);
    EXPECT_TRUE(extent.IsSameDevice(&moved));
    EXPECT_FALSE(extent.IsSameDevice(&other));
    // The type goes by the attribute.
    Rooted<Owner> lookalike = ownerInTree("x", ExtentIds::ATTR_VALUE_TYPE_DISK_EXTENT);
    lookalike->addAttribute(Core::AttributePair(ExtentIds::ATTR_NAME_DISK_EXTENT_NUMBER, "2"));
    EXPECT_TRUE(extent.IsSameDevice(lookalike.get()));
    lookalike->addAttribute(Core::AttributePair(DeviceIds::ATTR_NAME_TYPE, "ATTR_VALUE_TYPE_X"));
    EXPECT_FALSE(extent.IsSameDevice(lookalike.get()));
    // Without a number attribute on either side: not equal.
    DiskExtent numberless(2, 0, 100, "/a", "a", false);
    numberless.removeAttribute(ExtentIds::ATTR_NAME_DISK_EXTENT_NUMBER);
    EXPECT_FALSE(numberless.IsSameDevice(&extent));
    EXPECT_FALSE(extent.IsSameDevice(&numberless));
}

TEST(DiskExtent, RediscoveryShowsChangedValuesOnTheSameDevice) {
    Rooted<Owner> controller = ownerInTree("AC:1");
    Common::shared_ptr<StorageVolume> volume =
        attach(*controller, new StorageVolume(ADDRESS, "ID", "M", "S"));
    Core::DevicePtr kept(new DiskExtent(1, 0, 100, "/a", "a", false));
    volume->AddDevice(kept);
    Core::DevicePtr fresh(new DiskExtent(1, 512, 200, "/b", "a", false));
    fresh->addAttribute(Core::AttributePair(ExtentIds::ATTR_NAME_DISK_EXTENT_GUID, "G"));
    volume->AddDevice(fresh);
    ASSERT_EQ(childrenOf(volume).size(), 1u);
    EXPECT_EQ(kept->getAttributeAsString(ExtentIds::ATTR_NAME_DISK_EXTENT_OFFSET), "512");
    EXPECT_EQ(kept->getAttributeAsString(ExtentIds::ATTR_NAME_DISK_EXTENT_MOUNT_POINT), "/b");
    EXPECT_EQ(kept->getAttributeAsString(ExtentIds::ATTR_NAME_DISK_EXTENT_GUID), "G");
    EXPECT_EQ(kept->UniqueId(), "AC:1,SV:ID,DE:1");
}

} // namespace
