#include <gtest/gtest.h>

#include "schemadrivecage.h"
#include "schemaexpander.h"
#include "schemastorageenclosure.h"

#include "STORAGEMOD/schema/schematestsupport.h"

using namespace SchemaTest;
using Schema::DriveCage;
using Schema::Expander;

namespace {

TEST(Expander, DeviceNumberAttributeAndId) {
    struct Row {
        const char *number;
        const char *text;
    } rows[] = {{"0", "0"}, {"65535", "65535"}, {" 42x", "42"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.number);
        Rooted<Owner> controller = ownerInTree("AC:1");
        Common::shared_ptr<Schema::StorageEnclosure> enclosure =
            attach(*controller, new Schema::StorageEnclosure(1, "", "E"));
        Common::shared_ptr<Expander> expander(
            new Expander(storageAddress("/sys/a", row.number, "CSMI:0:5000")));
        const std::map<std::string, std::string> expected = {
            {DeviceIds::ATTR_NAME_TYPE, Storage::Expander::ATTR_VALUE_TYPE_EXPANDER},
            {Storage::Expander::ATTR_NAME_DEVICE_NUMBER, row.text}};
        EXPECT_EQ(attributesOf(*expander), expected);
        // Below an enclosure, built on the controller's id.
        enclosure->AddDevice(expander);
        EXPECT_EQ(expander->UniqueId(), std::string("AC:1,E:") + row.text);
    }
}

TEST(Expander, EqualityAndRediscovery) {
    const std::string base = storageAddress("/sys/a", "3", "CSMI:0:5000");
    for (const AddressCase &row : addressCases(base, "CSMI:0:5001")) {
        SCOPED_TRACE(row.name);
        Rooted<Owner> controller = ownerInTree("AC:1");
        Common::shared_ptr<Expander> kept = attach(*controller, new Expander(base));
        Common::shared_ptr<Expander> fresh(new Expander(row.other));
        EXPECT_EQ(fresh->IsSameDevice(kept.get()), row.same);
        controller->AddDevice(fresh);
        EXPECT_EQ(childrenOf(controller).size(), row.same ? 1u : 2u);
        // The kept expander goes on with its first address.
        EXPECT_EQ(kept->getAddress(), base);
        EXPECT_EQ(kept->UniqueId(), "AC:1,E:3");
    }
}

TEST(DriveCage, ConstructorAndIds) {
    struct Row {
        unsigned char byte0, byte1;
        const char *port;
        const char *id;
    } rows[] = {{0, 0, "", "AC:1,DC:0:0:"},
                {2, 0, "1I", "AC:1,DC:2:0:1I"},
                {255, 255, "2E ", "AC:1,DC:255:255:2E "}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.id);
        Rooted<Owner> controller = ownerInTree("AC:1");
        Common::shared_ptr<Schema::StorageEnclosure> enclosure =
            attach(*controller, new Schema::StorageEnclosure(1, "", "E"));
        Common::shared_ptr<DriveCage> cage(
            new DriveCage(row.byte0, row.byte1, row.port, physicalMap({1, 9})));
        const std::map<std::string, std::string> expected = {
            {DeviceIds::ATTR_NAME_TYPE, Storage::DriveCage::ATTR_VALUE_TYPE_DRIVE_CAGE},
            {Storage::DriveCage::ATTR_NAME_PORT, row.port}};
        EXPECT_EQ(attributesOf(*cage), expected);
        EXPECT_EQ(cage->getLocationByte0(), row.byte0);
        EXPECT_EQ(cage->getLocationByte1(), row.byte1);
        EXPECT_TRUE(cage->getDriveMap() == physicalMap({1, 9}));
        enclosure->AddDevice(cage);
        EXPECT_EQ(cage->UniqueId(), row.id);
    }
}

TEST(DriveCage, TheConstructorCopiesTheMap) {
    PhysicalDriveMap map = physicalMap({4});
    DriveCage cage(1, 0, "1I", map);
    map.set(5);
    EXPECT_FALSE(cage.getDriveMap().isSet(5));
    EXPECT_NE(cage.getDriveMap().bytes(), map.bytes());
}

TEST(DriveCage, EqualityIsBothBytesAndPort) {
    struct Row {
        const char *name;
        unsigned char a0, a1;
        const char *aPort;
        unsigned char b0, b1;
        const char *bPort;
        bool same;
    } rows[] = {{"same", 1, 0, "1I", 1, 0, "1I", true},
                {"bytes swapped", 1, 0, "1I", 0, 1, "1I", false},
                {"trailing blank", 1, 0, "1I", 1, 0, "1I ", false},
                {"other byte 1", 1, 0, "1I", 1, 2, "1I", false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        DriveCage a(row.a0, row.a1, row.aPort, physicalMap({1}));
        DriveCage b(row.b0, row.b1, row.bPort, physicalMap({2}));
        EXPECT_EQ(a.IsSameDevice(&b), row.same);
        EXPECT_EQ(b.IsSameDevice(&a), row.same);
    }
}

// Numbers joined without separators used to give equal ids to different cages.
TEST(DriveCage, CagesThatDifferGetDifferentIds) {
    struct Row {
        unsigned char a0, a1;
        const char *aPort;
        unsigned char b0, b1;
        const char *bPort;
    } rows[] = {{1, 10, "X", 11, 0, "X"}, {1, 1, "1I", 1, 11, "I"}, {12, 3, "", 1, 23, ""}};
    for (const Row &row : rows) {
        Rooted<Owner> controller = ownerInTree("AC:1");
        Common::shared_ptr<DriveCage> a(new DriveCage(row.a0, row.a1, row.aPort, physicalMap({1})));
        Common::shared_ptr<DriveCage> b(new DriveCage(row.b0, row.b1, row.bPort, physicalMap({2})));
        controller->AddDevice(a);
        controller->AddDevice(b);
        EXPECT_EQ(childrenOf(controller).size(), 2u) << a->UniqueId();
        EXPECT_NE(a->UniqueId(), b->UniqueId());
    }
}

TEST(DriveCage, RediscoveryRefreshesTheMap) {
    Rooted<Owner> controller = ownerInTree("AC:1");
    Common::shared_ptr<DriveCage> kept =
        attach(*controller, new DriveCage(2, 0, "1I", physicalMap({1, 2})));
    PhysicalDriveMap wide(32);
    wide.set(3);
    wide.set(200);
    Common::shared_ptr<DriveCage> fresh = attach(*controller, new DriveCage(2, 0, "1I", wide));
    ASSERT_EQ(childrenOf(controller).size(), 1u);
    EXPECT_TRUE(kept->getDriveMap() == wide);
    EXPECT_EQ(kept->getDriveMap().length(), 32u);
    EXPECT_NE(kept->getDriveMap().bytes(), fresh->getDriveMap().bytes());
    // The twin's map changing afterwards leaves the kept map alone.
    fresh->getDriveMap().set(7);
    EXPECT_FALSE(kept->getDriveMap().isSet(7));
    EXPECT_EQ(kept->UniqueId(), "AC:1,DC:2:0:1I");

    // From itself or another class: nothing.
    kept->UpdateFrom(kept);
    kept->UpdateFrom(controller.owner);
    EXPECT_TRUE(kept->getDriveMap() == wide);
}

TEST(DriveCage, CloneCopiesBytesPortAndMap) {
    DriveCage cage(3, 4, "2E", physicalMap({6}));
    Core::DevicePtr copy = cage.Clone();
    DriveCage *clone = dynamic_cast<DriveCage *>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getLocationByte0(), 3);
    EXPECT_EQ(clone->getLocationByte1(), 4);
    EXPECT_TRUE(clone->getDriveMap() == cage.getDriveMap());
    clone->getDriveMap().set(9);
    EXPECT_FALSE(cage.getDriveMap().isSet(9));
    EXPECT_TRUE(clone->IsSameDevice(&cage));
}

} // namespace
