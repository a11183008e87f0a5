// What the eight controller, controller-child and drive classes share: the
// type published by the constructor, the transports they offer, the accept
// step, the clone and the per-class operation list.

#include "schemafailedarraycontroller.h"
#include "schemahostbusadapter.h"
#include "schemanonzentaarrayphysicaldrive.h"
#include "schemaphy.h"
#include "schemaport.h"
#include "schemasensor.h"
#include "schematapedrive.h"
#include "schematasks.h"

#include "STORAGEMOD/schema/schematestsupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace SchemaTest;

enum Transport { BMIC = 1, SCSI = 2, ATA = 4, CSMI = 8, NVME = 16, LOGICAL_IO = 32 };

struct Row {
    const char *className;
    std::function<Core::DevicePtr()> make;
    std::vector<std::string> attributes; // as the constructor publishes them
    int transports;
    std::function<void()> clearOperations;
};

template <typename X> std::function<void()> clearer() {
    return [] { DeviceOperationRegistry<X>::sm_operations.clear(); };
}

std::string type(const char *value) { return std::string(DeviceIds::ATTR_NAME_TYPE) + "=" + value; }

std::vector<Row> rows() {
    return {
        {"FailedArrayController",
         [] { return Core::DevicePtr(new Schema::FailedArrayController("K1")); },
         {type(Storage::FailedArrayController::ATTR_VALUE_TYPE_FAILED_ARRAY_CONTROLLER)},
         0,
         clearer<Schema::FailedArrayController>()},
        {"HostBusAdapter",
         [] { return Core::DevicePtr(new Schema::HostBusAdapter("hba")); },
         {type(Storage::HostBusAdapter::ATTR_VALUE_TYPE_HBA)},
         SCSI,
         clearer<Schema::HostBusAdapter>()},
        {"Port",
         [] { return Core::DevicePtr(new Schema::Port("ac", 2)); },
         {type(Storage::Port::ATTR_VALUE_TYPE_PORT)},
         BMIC,
         clearer<Schema::Port>()},
        {"Tasks",
         [] { return Core::DevicePtr(new Schema::Tasks("ac", "SurfaceScan")); },
         {type(Storage::Tasks::ATTR_VALUE_TYPE_TASK)},
         BMIC,
         clearer<Schema::Tasks>()},
        {"NonZentaArrayPhysicalDrive",
         [] { return Core::DevicePtr(new Schema::NonZentaArrayPhysicalDrive("d", "n")); },
         {type(Storage::NonZentaArrayPhysicalDrive::ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE)},
         SCSI | ATA | CSMI | NVME,
         clearer<Schema::NonZentaArrayPhysicalDrive>()},
        {"TapeDrive",
         [] { return Core::DevicePtr(new Schema::TapeDrive("td", 3)); },
         {std::string(Storage::TapeDrive::ATTR_NAME_DEVICE_NUMBER) + "=3",
          type(Storage::TapeDrive::ATTR_VALUE_TYPE_TAPE_DRIVE)},
         BMIC | SCSI,
         clearer<Schema::TapeDrive>()},
        {"Phy",
         [] { return Core::DevicePtr(new Schema::Phy(7)); },
         {std::string(Storage::Phy::ATTR_NAME_PHY_NUMBER) + "=7",
          type(Storage::Phy::ATTR_VALUE_TYPE_PHY)},
         BMIC,
         clearer<Schema::Phy>()},
        {"Sensor",
         [] { return Core::DevicePtr(new Schema::Sensor("ac", 4)); },
         {type(Storage::Sensor::ATTR_VALUE_TYPE_SENSOR)},
         BMIC,
         clearer<Schema::Sensor>()},
    };
}

int transportsOf(Core::Device *device) {
    int found = 0;
    if (dynamic_cast<BMICDevice *>(device) != nullptr)
        found |= BMIC;
    if (dynamic_cast<SCSIDevice *>(device) != nullptr)
        found |= SCSI;
    if (dynamic_cast<ATADevice *>(device) != nullptr)
        found |= ATA;
    if (dynamic_cast<CSMIDevice *>(device) != nullptr)
        found |= CSMI;
    if (dynamic_cast<NVMEDevice *>(device) != nullptr)
        found |= NVME;
    if (dynamic_cast<LogicalIODevice *>(device) != nullptr)
        found |= LOGICAL_IO;
    return found;
}

const std::vector<std::string> NOT_REACHABLE = {std::string(Result::ATTR_NAME_STATUS) + "=" +
                                                Result::ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE};

} // namespace

TEST(SchemaFrame, ConstructorPublishesTypeAndIdentityOnly) {
    for (const Row &row : rows()) {
        Core::DevicePtr device = row.make();
        EXPECT_EQ(row.attributes, attributeList(*device)) << row.className;
        EXPECT_EQ(row.transports, transportsOf(device.get())) << row.className;
        EXPECT_FALSE(device->HasParent()) << row.className;
        EXPECT_EQ(0u, childrenOf(*device).size()) << row.className;
    }
}

TEST(SchemaFrame, PerformReachesOnlyTheVisitOfTheDevicesClass) {
    for (const Row &row : rows()) {
        Core::DevicePtr device = row.make();

        EXPECT_EQ(NOT_REACHABLE, attributeList(device->Perform(nullptr))) << row.className;
        Standin::DriveOnlyOperation foreign;
        EXPECT_EQ(NOT_REACHABLE, attributeList(device->Perform(&foreign))) << row.className;
        EXPECT_EQ(0, foreign.visits) << row.className;

        EveryClassProbe probe;
        probe.reply = Core::OperationReturn(Result::ATTR_VALUE_STATUS_FAILURE);
        probe.reply.addAttribute(text("ATTR_NAME_PROBE_DETAIL", "seen"));
        Core::OperationReturn result = device->Perform(&probe);
        EXPECT_EQ(attributeList(probe.reply), attributeList(result)) << row.className;
        EXPECT_EQ(std::vector<std::string>{row.className}, probe.visited) << row.className;

        // Through the operation's own visit of a device, the core's double
        // dispatch.
        probe.visited.clear();
        probe.reply = Core::OperationReturn();
        EXPECT_TRUE(static_cast<Core::VisitorDevice &>(probe).visit(*device).isSuccess())
            << row.className;
        EXPECT_EQ(std::vector<std::string>{row.className}, probe.visited) << row.className;
    }
}

TEST(SchemaFrame, CloneIsAnIndependentCopyOfTheSameClass) {
    for (const Row &row : rows()) {
        Core::DevicePtr device = row.make();
        device->addAttribute(text("ATTR_NAME_READ_LATER", "value"));
        Core::DevicePtr copy = device->Clone();

        ASSERT_FALSE(copy.isNull()) << row.className;
        EXPECT_NE(device.get(), copy.get()) << row.className;
        EXPECT_EQ(attributeList(*device), attributeList(*copy)) << row.className;
        EXPECT_FALSE(copy->HasParent()) << row.className;
        EXPECT_EQ(0u, childrenOf(*copy).size()) << row.className;
        EXPECT_EQ(row.transports, transportsOf(copy.get())) << row.className;
        EXPECT_TRUE(device->IsSameDevice(copy.get())) << row.className;
        EXPECT_TRUE(copy->IsSameDevice(device.get())) << row.className;
        EXPECT_EQ(device->UniqueId(), copy->UniqueId()) << row.className;

        EveryClassProbe probe;
        copy->Perform(&probe);
        EXPECT_EQ(std::vector<std::string>{row.className}, probe.visited) << row.className;

        // The copy's attributes are its own.
        copy->addAttribute(text("ATTR_NAME_READ_LATER", "changed"));
        EXPECT_EQ("value", device->getAttributeAsString("ATTR_NAME_READ_LATER")) << row.className;
    }
}

TEST(SchemaFrame, NeverTheSameDeviceAsOneOfAnotherClass) {
    std::vector<Row> all = rows();
    for (const Row &row : all) {
        Core::DevicePtr device = row.make();
        for (const Row &otherRow : all) {
            if (otherRow.className == row.className)
                continue;
            Core::DevicePtr other = otherRow.make();
            EXPECT_FALSE(device->IsSameDevice(other.get()))
                << row.className << " vs " << otherRow.className;
        }
        Standin::Drive drive("2");
        EXPECT_FALSE(device->IsSameDevice(&drive)) << row.className;
        EXPECT_FALSE(device->IsSameDevice(nullptr)) << row.className;
    }
}

TEST(SchemaFrame, EachClassHasItsOwnOperationListInRegistrationOrder) {
    for (const Row &row : rows()) {
        Core::DevicePtr device = row.make();
        Core::OperationRegistry *registry = dynamic_cast<Core::OperationRegistry *>(device.get());
        ASSERT_NE(nullptr, registry) << row.className;
        EXPECT_TRUE(registry->begin() == registry->end()) << row.className;

        Core::DeviceOperationPtr first(new EveryClassProbe);
        Core::DeviceOperationPtr second(new Standin::DriveOnlyOperation);
        registry->add(first);
        registry->add(second);

        EXPECT_EQ((std::vector<Core::DeviceOperation *>{first.get(), second.get()}),
                  operationsOf(*registry))
            << row.className;

        // Another device of the class sees the same list; the other classes'
        // lists stay empty.
        Core::DevicePtr sibling = row.make();
        Core::OperationRegistry *siblingRegistry =
            dynamic_cast<Core::OperationRegistry *>(sibling.get());
        EXPECT_TRUE(siblingRegistry->begin() != siblingRegistry->end()) << row.className;
        for (const Row &otherRow : rows()) {
            if (otherRow.className == row.className)
                continue;
            Core::DevicePtr other = otherRow.make();
            Core::OperationRegistry *otherRegistry =
                dynamic_cast<Core::OperationRegistry *>(other.get());
            EXPECT_TRUE(otherRegistry->begin() == otherRegistry->end())
                << row.className << " filled " << otherRow.className;
        }

        // Leave the process-wide list as it was.
        row.clearOperations();
        EXPECT_TRUE(registry->begin() == registry->end()) << row.className;
    }
}
