#include <gtest/gtest.h>

#include <vector>

#include "deviceassociation.h"

namespace {

// The association only stores, compares and releases device handles, so the
// tests use handles to stand-in objects whose release is counted.
int gReleased = 0;
void countRelease(void *) { ++gReleased; }

Common::shared_ptr<Core::Device> makeHandle(int *tag) {
    Common::SharedCount *count = new Common::SharedCount;
    count->count = 0;
    count->object = tag;
    count->deleter = &countRelease;
    return Common::shared_ptr<Core::Device>(reinterpret_cast<Core::Device *>(tag), count);
}

std::vector<Core::Device *> members(Core::DeviceAssociation &a) {
    std::vector<Core::Device *> out;
    for (Core::DeviceList::iterator it = a.devicesBegin(); it != a.devicesEnd(); ++it)
        out.push_back(it->get());
    return out;
}

} // namespace

TEST(DeviceAssociation, StartsEmptyWithItsName) {
    Core::DeviceAssociation a("ASSOCIATION_DATA_DRIVE");
    EXPECT_EQ("ASSOCIATION_DATA_DRIVE", a.name());
    EXPECT_EQ(0u, a.deviceCount());
    EXPECT_TRUE(a.devicesBegin() == a.devicesEnd());
}

TEST(DeviceAssociation, AddKeepsOrderAndDuplicatesRemoveTakesFirst) {
    int x = 0, y = 0, z = 0;
    Common::shared_ptr<Core::Device> dx = makeHandle(&x), dy = makeHandle(&y), dz = makeHandle(&z);
    Core::DeviceAssociation a("ASSOCIATION_SPARE_DRIVE");
    EXPECT_TRUE(a.AddDevice(dx));
    EXPECT_TRUE(a.AddDevice(dy));
    EXPECT_TRUE(a.AddDevice(dx)); // no duplicate test
    EXPECT_EQ(3u, a.deviceCount());
    EXPECT_EQ((std::vector<Core::Device *>{dx.get(), dy.get(), dx.get()}), members(a));

    // Removing the listed device takes its first entry and returns what followed.
    Core::DeviceList::iterator next = a.RemoveDevice(dx);
    ASSERT_TRUE(next != a.devicesEnd());
    EXPECT_EQ(dy.get(), next->get());
    EXPECT_EQ((std::vector<Core::Device *>{dy.get(), dx.get()}), members(a));

    // A device that is not listed changes nothing and yields the end.
    EXPECT_TRUE(a.RemoveDevice(dz) == a.devicesEnd());
    EXPECT_EQ((std::vector<Core::Device *>{dy.get(), dx.get()}), members(a));

    // Removing the last entry yields the end position.
    EXPECT_TRUE(a.RemoveDevice(dx) == a.devicesEnd());
    EXPECT_EQ((std::vector<Core::Device *>{dy.get()}), members(a));
}

TEST(DeviceAssociation, HoldsDevicesAliveUntilReleased) {
    gReleased = 0;
    int x = 0, y = 0;
    {
        Core::DeviceAssociation a("ASSOCIATION_PORT_DEVICE");
        {
            Common::shared_ptr<Core::Device> dx = makeHandle(&x);
            a.AddDevice(dx);
            a.AddDevice(makeHandle(&y));
        }
        // The association's references keep both alive.
        EXPECT_EQ(0, gReleased);
        {
            Common::shared_ptr<Core::Device> first = *a.devicesBegin();
            a.RemoveDevice(first);
            EXPECT_EQ(0, gReleased); // this copy still holds it
        }
        EXPECT_EQ(1, gReleased);
    }
    EXPECT_EQ(2, gReleased);
}
