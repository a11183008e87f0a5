// The frame every storage device class shares, exercised on the module root,
// the server and the slot: the accept step, the per-class operation lists,
// clones and the equality rule.

#include "schemamodroot.h"
#include "schemaserver.h"
#include "schemaslot.h"

#include "deviceoperationregistry.h"
#include "interfacekoralmod.h"
#include "operationregistry.h"

#include "STORAGEMOD/schema/schematestsupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace SchemaTest;

// Visits all three classes; each visit fails and names the class.
typedef Probe<Schema::ModRoot, Schema::Server, Schema::Slot> AllThree;

struct Devices {
    Core::DevicePtr root = (new Schema::ModRoot)->GetSharedThis();
    Core::DevicePtr server = Core::DevicePtr(new Schema::Server);
    Core::DevicePtr slot = Core::DevicePtr(new Schema::Slot("PCI-E Slot 1"));
};

TEST(SchemaFrame, PerformDispatchesToTheVisitOfTheDeviceClass) {
    Devices devices;
    AllThree all;
    all.reply = Core::OperationReturn(Result::ATTR_VALUE_STATUS_FAILURE);
    all.classAttribute = "ATTR_NAME_VISITED";
    Probe<Schema::Slot> slotOnly;
    Probe<> unrelated;
    struct Row {
        const char *device;
        Core::DevicePtr target;
        std::string visited; // "" when the slot-only operation is not reachable
    };
    const std::vector<Row> rows = {
        {"ModRoot", devices.root, ""},
        {"Server", devices.server, ""},
        {"Slot", devices.slot, "Slot"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.device);
        EXPECT_EQ(notReachable(), attributesOf(row.target->Perform(nullptr)));
        EXPECT_EQ(notReachable(), attributesOf(row.target->Perform(&unrelated)));

        // Exactly the visit's attributes, its status included.
        const std::map<std::string, std::string> expected = {
            {Result::ATTR_NAME_STATUS, Result::ATTR_VALUE_STATUS_FAILURE},
            {"ATTR_NAME_VISITED", row.device}};
        all.clear();
        EXPECT_EQ(expected, attributesOf(row.target->Perform(&all)));
        EXPECT_EQ(std::vector<std::string>{row.device}, all.visited);

        const std::map<std::string, std::string> slotOnlyResult =
            attributesOf(row.target->Perform(&slotOnly));
        if (row.visited.empty())
            EXPECT_EQ(notReachable(), slotOnlyResult);
        else
            EXPECT_EQ((std::map<std::string, std::string>{
                          {Result::ATTR_NAME_STATUS, Result::ATTR_VALUE_STATUS_SUCCESS}}),
                      slotOnlyResult);
    }
    // Through the operation's own visit of a device (the double dispatch).
    all.clear();
    all.Core::DeviceOperation::visit(*devices.server);
    EXPECT_EQ(std::vector<std::string>{"Server"}, all.visited);
}

TEST(SchemaFrame, OperationListsPerClassInRegistrationOrder) {
    // Never filled: begin is end.
    Schema::Slot slot("a");
    Core::OperationRegistry &slotRegistry =
        dynamic_cast<Core::OperationRegistry &>(static_cast<Core::Device &>(slot));
    EXPECT_TRUE(slotRegistry.begin() == slotRegistry.end());

    Schema::Server server;
    Core::OperationRegistry &registry =
        dynamic_cast<Core::OperationRegistry &>(static_cast<Core::Device &>(server));
    EXPECT_TRUE(registry.begin() == registry.end());
    Core::DeviceOperationPtr first(new Probe<>);
    Core::DeviceOperationPtr second(new AllThree);
    registry.add(first);
    registry.add(second);
    EXPECT_EQ(2u, first.useCount()); // the list holds a shared copy

    // Shared by every server, in the order added; other classes unaffected.
    Schema::Server other;
    Core::OperationRegistry &otherRegistry =
        dynamic_cast<Core::OperationRegistry &>(static_cast<Core::Device &>(other));
    EXPECT_EQ((std::vector<Core::DeviceOperation *>{first.get(), second.get()}),
              operationsOf(otherRegistry));
    EXPECT_TRUE(slotRegistry.begin() == slotRegistry.end());

    DeviceOperationRegistry<Schema::Server>::sm_operations.clear();
    EXPECT_EQ(1u, first.useCount());
}

TEST(SchemaFrame, ClonesAreIndependentCopies) {
    Core::DevicePtr root = (new Schema::ModRoot)->GetSharedThis();
    Schema::Server *serverObject = new Schema::Server;
    serverObject->setKey("Zenta Server");
    Core::DevicePtr server(serverObject);
    server->addAttribute(Core::AttributePair("ATTR_NAME_PRODUCT_NAME", "Zenta Server"));
    root->AddDevice(server);
    Core::DevicePtr slot(new Schema::Slot("Slot 1"));
    slot->addAttribute(Core::AttributePair("ATTR_NAME_SLOT_BUS", "4"));
    server->AddDevice(slot);

    struct Row {
        const char *what;
        Core::DevicePtr original;
    };
    for (const Row &row : std::vector<Row>{{"server", server}, {"slot", slot}}) {
        SCOPED_TRACE(row.what);
        Core::DevicePtr copy = row.original->Clone();
        ASSERT_FALSE(copy.isNull());
        EXPECT_NE(row.original.get(), copy.get());
        EXPECT_EQ(1u, copy.useCount());
        EXPECT_EQ(attributesOf(*row.original), attributesOf(*copy));
        EXPECT_FALSE(copy->HasParent());
        EXPECT_TRUE(copy->ChildrenBegin() == copy->ChildrenEnd());
        EXPECT_EQ(row.original->UniqueId(), copy->UniqueId());
        EXPECT_TRUE(copy->IsSameDevice(row.original.get()));
        EXPECT_TRUE(row.original->IsSameDevice(copy.get()));
        // The copy's attributes are its own.
        copy->addAttribute(Core::AttributePair("ATTR_NAME_EXTRA", "1"));
        EXPECT_FALSE(row.original->hasAttribute("ATTR_NAME_EXTRA"));
    }
    EXPECT_EQ("Zenta Server", dynamic_cast<Schema::Server &>(*server->Clone()).getKey());
    EXPECT_EQ("Slot 1", dynamic_cast<Schema::Slot &>(*slot->Clone()).getKey());
}

TEST(SchemaFrame, EqualityNeverHoldsAcrossClasses) {
    Core::DevicePtr root = (new Schema::ModRoot)->GetSharedThis();
    // Keys chosen so that no text comparison alone could tell them apart.
    Schema::Server *serverObject = new Schema::Server;
    serverObject->setKey("");
    Core::DevicePtr server(serverObject);
    Core::DevicePtr slot(new Schema::Slot(""));
    Core::DevicePtr devices[] = {root, server, slot};
    const char *names[] = {"root", "server", "slot"};
    for (int a = 0; a < 3; ++a) {
        EXPECT_FALSE(devices[a]->IsSameDevice(nullptr)) << names[a];
        for (int b = 0; b < 3; ++b)
            EXPECT_EQ(a == b, devices[a]->IsSameDevice(devices[b].get()))
                << names[a] << " with " << names[b];
    }
}

} // namespace
