#include "discoverlogicaldrive.h"

#include "deviceaddress.h"
#include "discoverarray.h"
#include "interfacekoralmod.h"
#include "operationcontext.h"
#include "schemaarray.h"
#include "schemaarraycontroller.h"
#include "schemalogicaldrive.h"

#include "STORAGEMOD/operations/logicalconfigtestsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace LogicalConfigTest;
using Interface::SysMod::DeviceAddress;
namespace AC = Interface::StorageMod::ArrayController;
namespace KM = Interface::KORALMod;
namespace LD = Interface::StorageMod::LogicalDrive;

namespace {

typedef std::vector<std::pair<std::string, std::string>> NumbersAndAddresses;

class DiscoverLogicalDriveTest : public LogicalConfigTest::Bench {
protected:
    // An array under a new controller with the logical drive map and list given.
    Schema::Array &newArray(std::initializer_list<unsigned> mapped,
                            const std::vector<std::pair<uint16_t, std::string>> &listed) {
        newController();
        SchemaTest::ArrayFields fields;
        fields.logical = SchemaTest::logicalMap(mapped);
        fields.data = SchemaTest::physicalMap({1});
        for (const auto &entry : listed)
            fields.entries.push_back({entry.second, entry.first});
        controllerDevice->AddDevice(SchemaTest::makeArray(fields));
        arrayDevice = *controllerDevice->ChildrenBegin();
        return static_cast<Schema::Array &>(*arrayDevice);
    }

    // A re-enumeration context started on the device of that unique id.
    void startedOn(const std::string &id) {
        Core::OperationContextPtr context(
            new Core::OperationContext(Core::OperationContext::MODE_TOP_DOWN));
        context->setAttribute(Core::OperationContext::ATTR_NAME_REENUMERATE_SOURCE_DEVICE_ID, id);
        operation.setContext(context);
    }

    // Each logical drive child's number text and device address.
    NumbersAndAddresses drives() const {
        NumbersAndAddresses out;
        for (Core::DeviceList::iterator it = arrayDevice->ChildrenBegin();
             it != arrayDevice->ChildrenEnd(); ++it) {
            Schema::LogicalDrive *drive = dynamic_cast<Schema::LogicalDrive *>(it->get());
            EXPECT_NE(nullptr, drive);
            if (drive != nullptr)
                out.push_back({drive->getAttributeAsString(LD::ATTR_NAME_DRIVE_NUMBER),
                               drive->ConcreteSCSIDevice::getAddress()});
        }
        return out;
    }

    std::string uniqueIdOf(const Core::DevicePtr &device) const {
        return device->getAttributeAsString(KM::OperationReturn::ATTR_NAME_UNIQUE_ID);
    }

    Core::DevicePtr arrayDevice;
    Operations::DiscoverLogicalDrive operation;
};

} // namespace

TEST_F(DiscoverLogicalDriveTest, ANormalPassMakesTheListedDrives) {
    struct Row {
        const char *name;
        bool context;
        bool sourceIsController;
    };
    const Row rows[] = {
        {"no context", false, false},
        {"started at the controller", true, true},
        {"started at the root", true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The map differs from the list: the list is what counts.
        Schema::Array &array = newArray({0, 5}, {{0, "address-0"}, {2, "address-2"}});
        operation.setContext(Core::OperationContextPtr());
        if (row.context)
            startedOn(row.sourceIsController ? uniqueIdOf(controllerDevice) : uniqueIdOf(root));
        Core::OperationReturn result = operation.visit(array);
        EXPECT_TRUE(result.isSuccess());
        EXPECT_EQ((NumbersAndAddresses{{"0", "address-0"}, {"2", "address-2"}}), drives());
    }
    EXPECT_TRUE(ctrl->commands().empty()); // no command, no discovery
}

TEST_F(DiscoverLogicalDriveTest, AnArrayWithoutListedDrivesGetsNone) {
    Schema::Array &array = newArray({}, {});
    EXPECT_TRUE(operation.visit(array).isSuccess());
    EXPECT_TRUE(drives().empty());
}

TEST_F(DiscoverLogicalDriveTest, StartedOnTheArrayTheMapAndTheSystemAddressesCount) {
    ctrl->logical = {Sim::SimLogicalLun::local(1, Bytes(16, 0xA1))};
    Schema::Array &array = newArray({1, 3}, {{0, "stale-address"}});
    const std::string arrayId = uniqueIdOf(arrayDevice);
    ASSERT_FALSE(arrayId.empty());
    startedOn(arrayId);
    EXPECT_TRUE(operation.visit(array).isSuccess());
    NumbersAndAddresses found = drives();
    ASSERT_EQ(2u, found.size());
    EXPECT_EQ("1", found[0].first);
    EXPECT_EQ("1", DeviceAddress::split(found[0].second)[DeviceAddress::deviceNumber]);
    EXPECT_EQ("3", found[1].first);
    // A drive the system shows no device for still gets one, addressed by
    // its number through the controller.
    EXPECT_EQ("BMIC:3", DeviceAddress::split(found[1].second)[DeviceAddress::protocolAddress]);
}

TEST_F(DiscoverLogicalDriveTest, ASecondPassKeepsTheDriveObjects) {
    Schema::Array &array = newArray({0}, {{0, "address-0"}, {1, "address-1"}});
    ASSERT_TRUE(operation.visit(array).isSuccess());
    std::vector<Core::Device *> first;
    for (Core::DeviceList::iterator it = arrayDevice->ChildrenBegin();
         it != arrayDevice->ChildrenEnd(); ++it)
        first.push_back(it->get());
    ASSERT_TRUE(operation.visit(array).isSuccess());
    std::vector<Core::Device *> second;
    for (Core::DeviceList::iterator it = arrayDevice->ChildrenBegin();
         it != arrayDevice->ChildrenEnd(); ++it)
        second.push_back(it->get());
    EXPECT_EQ(first, second);
    ASSERT_EQ(2u, second.size());
    const std::string id = second[1]->UniqueId();
    ASSERT_GT(id.size(), 5u);
    EXPECT_EQ(",LD:1", id.substr(id.size() - 5));
}

TEST_F(DiscoverLogicalDriveTest, TheFilterFollowsOnlineFirmwareActivation) {
    struct Row {
        const char *status; // null: absent
        bool available;
    };
    const Row rows[] = {
        {nullptr, true},
        {"ATTR_VALUE_OFA_STATUS_NOT_RUNNING", true},
        {"ATTR_VALUE_OFA_STATUS_INITIATE_PENDING", true},
        {"ATTR_VALUE_OFA_STATUS_RUNNING", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.status != nullptr ? row.status : "(absent)");
        newArray({0}, {{0, "address-0"}});
        if (row.status != nullptr)
            SchemaTest::setText(*controllerDevice, AC::ATTR_NAME_OFA_STATUS, row.status);
        Core::FilterReturn verdict = operation.pFilterImpl()->apply(arrayDevice);
        EXPECT_EQ(row.available, verdict.available);
        if (!row.available) {
            EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_OFA_ACTIVE",
                      verdict.getAttributeAsString(
                          KM::UnavailableOperationReason::ATTR_NAME_UNAVAILABLE_REASON));
        }
    }
}

TEST_F(DiscoverLogicalDriveTest, TheDrivesOfEachArrayFollowArrayDiscovery) {
    ctrl->logical = {Sim::SimLogicalLun::local(0, Bytes(16, 0xA0)),
                     Sim::SimLogicalLun::local(1, Bytes(16, 0xA1)),
                     Sim::SimLogicalLun::local(2, Bytes(16, 0xA2))};
    Schema::ArrayController &controller = newController();
    ctrl->setBmicReply(IDENTIFY, identify(3));
    const std::vector<std::vector<unsigned>> data = {{1, 2}, {5}, {2, 3}};
    for (uint16_t n = 0; n < data.size(); ++n) {
        Config config;
        config.data = data[n];
        ctrl->setBmicReply(SENSE_CONFIG, 0, n, config.bytes());
        ctrl->setBmicReply(SENSE_STATUS, 0, n, LogicalConfigTest::Status().bytes());
    }
    Operations::DiscoverArray arrays;
    ASSERT_TRUE(arrays.visit(controller).isSuccess());
    std::vector<std::vector<std::string>> numbers;
    for (Schema::Array *array : arraysOf(controllerDevice)) {
        ASSERT_TRUE(operation.visit(*array).isSuccess());
        std::vector<std::string> drives;
        for (Core::DeviceList::iterator it = array->ChildrenBegin(); it != array->ChildrenEnd();
             ++it) {
            drives.push_back((*it)->getAttributeAsString(LD::ATTR_NAME_DRIVE_NUMBER));
            const std::string address =
                dynamic_cast<Schema::LogicalDrive &>(**it).ConcreteSCSIDevice::getAddress();
            EXPECT_EQ(drives.back(), DeviceAddress::split(address)[DeviceAddress::deviceNumber]);
        }
        numbers.push_back(drives);
    }
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"0", "2"}, {"1"}}), numbers);
}

TEST_F(DiscoverLogicalDriveTest, TheOperationFrame) {
    EXPECT_EQ("OPERATION_DISCOVER_LOGICAL_DRIVES", operation.name());
    EXPECT_EQ(2, operation.type());
    EXPECT_EQ(7, operation.flags());
}
