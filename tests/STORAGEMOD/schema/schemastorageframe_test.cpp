// What every storage device class tested here shares: the accept step, the
// clone, equality with other classes, the operation list.

#include <functional>
#include <gtest/gtest.h>

#include "schemadiskextent.h"
#include "schemadrivecage.h"
#include "schemaexpander.h"
#include "schemaexternalarraycontroller.h"
#include "schemamirrorgroup.h"
#include "schemaparitygroup.h"
#include "schemaremotevolume.h"
#include "schemasep.h"
#include "schemastorageenclosure.h"
#include "schemastoragevolume.h"

#include "STORAGEMOD/schema/schematestsupport.h"

using namespace SchemaTest;

namespace {

struct ClassRow {
    const char *className;
    std::function<Core::DevicePtr()> make;
};

Core::DevicePtr asDevice(Core::Device *device) { return Core::DevicePtr(device); }

std::vector<ClassRow> everyClass() {
    const std::string address = storageAddress("/sys/a", "4", "CISS:0000000000000004");
    return {
        {"StorageEnclosure",
         [] {
             Schema::StorageEnclosure *enclosure = new Schema::StorageEnclosure(2, "SN", "ENC01");
             enclosure->addLocationPair(Schema::StorageEnclosure::LocationPair(1, 0));
             enclosure->m_deviceAddresses.push_back("drive");
             return asDevice(enclosure);
         }},
        {"SEP", [address] { return asDevice(new Schema::SEP(address, 1, "500000E0")); }},
        {"Expander", [address] { return asDevice(new Schema::Expander(address)); }},
        {"DriveCage",
         [] {
             PhysicalDriveMap map(16);
             map.set(3);
             return asDevice(new Schema::DriveCage(2, 0, "1I", map));
         }},
        {"ParityGroup",
         [] {
             Schema::ParityGroup::DriveList drives;
             drives.push_back(5);
             return asDevice(new Schema::ParityGroup(1, drives));
         }},
        {"MirrorGroup",
         [] {
             Schema::MirrorGroup::DriveList drives;
             drives.push_back(7);
             return asDevice(new Schema::MirrorGroup(1, drives));
         }},
        {"StorageVolume",
         [address] { return asDevice(new Schema::StorageVolume(address, "UID", "MODEL", "SN")); }},
        {"DiskExtent",
         [] { return asDevice(new Schema::DiskExtent(1, 2048, 4096, "/mnt", "sda1", false)); }},
        {"ExternalArrayController",
         [address] { return asDevice(new Schema::ExternalArrayController(address)); }},
        {"RemoteVolume",
         [] {
             Core::DevicePtr volume(new Schema::RemoteVolume);
             volume->addAttribute(
                 Core::AttributePair(Storage::RemoteVolume::ATTR_NAME_VOLUME_NUMBER, "1"));
             return volume;
         }},
    };
}

TEST(StorageFrame, PerformDispatchesToTheOwnClassOnly) {
    EveryClassProbe every;
    every.classAttribute = "VISITED_CLASS";
    Probe<> none;
    for (const ClassRow &row : everyClass()) {
        SCOPED_TRACE(row.className);
        Core::DevicePtr device = row.make();
        EXPECT_EQ(attributesOf(device->Perform(nullptr)), notReachable());
        EXPECT_EQ(attributesOf(device->Perform(&none)), notReachable());
        // The core's own entry point takes the same road.
        EXPECT_EQ(attributesOf(none.visit(*device)), notReachable());
        const std::map<std::string, std::string> visited = {
            {Result::ATTR_NAME_STATUS, Result::ATTR_VALUE_STATUS_SUCCESS},
            {"VISITED_CLASS", row.className}};
        EXPECT_EQ(attributesOf(device->Perform(&every)), visited);
        EXPECT_EQ(attributesOf(every.visit(*device)), visited);
    }
}

TEST(StorageFrame, CloneIsAnIndependentEqualCopy) {
    for (const ClassRow &row : everyClass()) {
        SCOPED_TRACE(row.className);
        Rooted<Owner> owner = ownerInTree("AC:1");
        Core::DevicePtr device = row.make();
        owner->AddDevice(device);
        device->AddDevice(ownerInTree("child"));
        ASSERT_EQ(childrenOf(device).size(), 1u);

        Core::DevicePtr copy = device->Clone();
        EXPECT_EQ(copy.useCount(), 1u);
        EXPECT_FALSE(copy->HasParent());
        EXPECT_TRUE(childrenOf(copy).empty());
        EXPECT_EQ(attributesOf(*copy), attributesOf(*device));
        EXPECT_TRUE(copy->IsSameDevice(device.get()));
        EXPECT_TRUE(device->IsSameDevice(copy.get()));

        // At the same place in another tree the copy has the same id.
        Rooted<Owner> twinOwner = ownerInTree("AC:1");
        twinOwner->AddDevice(copy);
        EXPECT_EQ(copy->UniqueId(), device->UniqueId());
        EXPECT_EQ(copy->getAttributeAsString(DeviceIds::ATTR_NAME_UNIQUE_ID), device->UniqueId());
    }
}

TEST(StorageFrame, NeverEqualToAnotherClassOrNothing) {
    std::vector<ClassRow> rows = everyClass();
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].className);
        Core::DevicePtr device = rows[i].make();
        EXPECT_FALSE(device->IsSameDevice(nullptr));
        Rooted<Owner> stranger = ownerInTree("AC:1");
        EXPECT_FALSE(device->IsSameDevice(stranger.get()));
        for (size_t j = 0; j < rows.size(); ++j) {
            if (j == i)
                continue;
            Core::DevicePtr other = rows[j].make();
            EXPECT_FALSE(device->IsSameDevice(other.get())) << "against " << rows[j].className;
        }
    }
}

TEST(StorageFrame, OperationListKeepsRegistrationOrder) {
    Core::DevicePtr volume(new Schema::RemoteVolume);
    Core::OperationRegistry *registry = dynamic_cast<Core::OperationRegistry *>(volume.get());
    ASSERT_NE(registry, nullptr);
    EXPECT_TRUE(registry->begin() == registry->end());

    Core::DeviceOperationPtr first(new Probe<>);
    Core::DeviceOperationPtr second(new EveryClassProbe);
    registry->add(first);
    registry->add(second);
    // Shared by every device of the class.
    Core::DevicePtr other(new Schema::RemoteVolume);
    Core::OperationRegistry *shared = dynamic_cast<Core::OperationRegistry *>(other.get());
    EXPECT_EQ(operationsOf(*shared),
              (std::vector<Core::DeviceOperation *>{first.get(), second.get()}));
    EXPECT_EQ(first.useCount(), 2u);
    // Other classes keep lists of their own.
    Core::DevicePtr extent(new Schema::DiskExtent(1, 0, 0, "", "", false));
    Core::OperationRegistry *extentList = dynamic_cast<Core::OperationRegistry *>(extent.get());
    EXPECT_TRUE(extentList->begin() == extentList->end());
    // The list is process-wide: emptied for the tests that follow.
    Schema::RemoteVolume::sm_operations.clear();
}

} // namespace

namespace {

// An address with more fields than the 28 of the form: the classes read
// fields 3, 19 and 21 and never beyond the last field.
TEST(StorageFrame, OverlongAddressesAreReadWithinTheirFields) {
    std::string address = storageAddress("/sys/a", "19", "CISS:21");
    for (int i = 0; i < 40; ++i)
        address += "\r\nextra";
    const std::string other = withField(address, 27, "different tail");
    Schema::SEP sep(address, 0, "");
    Schema::Expander expander(address);
    Schema::ExternalArrayController external(address);
    EXPECT_EQ(sep.getDeviceNumber(), 19u);
    EXPECT_EQ(expander.getDeviceNumber(), 19u);
    EXPECT_EQ(external.getDeviceNumber(), 19u);
    Schema::SEP otherSep(other, 0, "");
    Schema::Expander otherExpander(other);
    Schema::ExternalArrayController otherExternal(other);
    EXPECT_TRUE(sep.IsSameDevice(&otherSep));
    EXPECT_TRUE(expander.IsSameDevice(&otherExpander));
    EXPECT_TRUE(external.IsSameDevice(&otherExternal));
    // A short address leaves the missing fields empty.
    Schema::Expander shortAddress("only one field");
    EXPECT_EQ(shortAddress.getDeviceNumber(), 0u);
}

} // namespace
