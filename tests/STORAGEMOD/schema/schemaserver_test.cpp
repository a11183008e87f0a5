// The server and slot devices: their ids, keys, equality, clones and how
// rediscovery merges or replaces them below the module root.

#include "schemamodroot.h"
#include "schemaserver.h"
#include "schemaslot.h"

#include "deviceoperationregistry.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "transport.h"

#include "STORAGEMOD/schema/schematestsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace SchemaTest;
namespace KM = Interface::KORALMod;
namespace SM = Interface::StorageMod;

Core::DevicePtr makeServer(const std::string &key) {
    Schema::Server *server = new Schema::Server;
    server->setKey(key);
    return Core::DevicePtr(server);
}

TEST(ServerAndSlot, IdsAndConstructorAttributes) {
    struct Row {
        const char *what;
        Core::DevicePtr device;
        std::string id;
        std::string type;
    };
    Schema::Server *unkeyed = new Schema::Server;
    const std::vector<Row> rows = {
        {"server never keyed", Core::DevicePtr(unkeyed),
         "SERVER:", SM::Server::ATTR_VALUE_TYPE_SERVER},
        {"server keyed", makeServer("Zenta Server S100"), "SERVER:Zenta Server S100",
         SM::Server::ATTR_VALUE_TYPE_SERVER},
        {"slot with empty key", Core::DevicePtr(new Schema::Slot("")),
         "Slot:", SM::Slot::ATTR_VALUE_TYPE_SLOT},
        {"slot", Core::DevicePtr(new Schema::Slot("PCI-E Slot 1")), "Slot:PCI-E Slot 1",
         SM::Slot::ATTR_VALUE_TYPE_SLOT},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.id, row.device->UniqueId());
        EXPECT_EQ(1u, attributesOf(*row.device).size()); // the type alone
        EXPECT_EQ(row.type, row.device->getAttributeAsString(KM::Device::ATTR_NAME_TYPE));
    }
    EXPECT_EQ("", unkeyed->getKey());
    unkeyed->setKey("a");
    unkeyed->setKey("b");
    EXPECT_EQ("b", unkeyed->getKey());
    EXPECT_EQ("SERVER:b", unkeyed->UniqueId());
}

TEST(ServerAndSlot, IdsStayTopLevelInATree) {
    Core::DevicePtr root = (new Schema::ModRoot)->GetSharedThis();
    Core::DevicePtr server = makeServer("S120");
    root->AddDevice(server);
    Core::DevicePtr slot(new Schema::Slot("Slot 3"));
    server->AddDevice(slot);
    EXPECT_EQ("SERVER:S120", server->UniqueId());
    EXPECT_EQ("Slot:Slot 3", slot->UniqueId());
    EXPECT_EQ("Slot:Slot 3", slot->getAttributeAsString(KM::Device::ATTR_NAME_UNIQUE_ID));
    EXPECT_EQ("SERVER:S120", server->getAttributeAsString(KM::Device::ATTR_NAME_UNIQUE_ID));
}

TEST(ServerAndSlot, EqualityByClassAndKey) {
    struct Row {
        const char *what;
        Core::DevicePtr a, b;
        bool same;
    };
    const std::vector<Row> rows = {
        {"servers, same key", makeServer("x"), makeServer("x"), true},
        {"servers, other key", makeServer("x"), makeServer("y"), false},
        {"servers, key is a prefix", makeServer("x"), makeServer("xx"), false},
        {"slots, same key", Core::DevicePtr(new Schema::Slot("s")),
         Core::DevicePtr(new Schema::Slot("s")), true},
        {"slots, other key", Core::DevicePtr(new Schema::Slot("s")),
         Core::DevicePtr(new Schema::Slot("S")), false},
        {"server and slot, same key", makeServer("k"), Core::DevicePtr(new Schema::Slot("k")),
         false},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(row.same, row.a->IsSameDevice(row.b.get())) << row.what;
        EXPECT_EQ(row.same, row.b->IsSameDevice(row.a.get())) << row.what;
        EXPECT_FALSE(row.a->IsSameDevice(nullptr)) << row.what;
    }
}

TEST(ServerAndSlot, TwoSlotRecordsWithOneDesignationGiveOneSlot) {
    Core::DevicePtr server = makeServer("S100");
    Core::DevicePtr first(new Schema::Slot("PCI-E Slot 1"));
    first->addAttribute(Core::AttributePair(SM::Slot::ATTR_NAME_SLOT_BUS, "3"));
    first->addAttribute(Core::AttributePair(SM::Slot::ATTR_NAME_SLOT_ID, "1"));
    server->AddDevice(first);
    Core::DevicePtr second(new Schema::Slot("PCI-E Slot 1"));
    second->addAttribute(Core::AttributePair(SM::Slot::ATTR_NAME_SLOT_BUS, "4"));
    server->AddDevice(second);

    ASSERT_EQ(std::vector<Core::Device *>{first.get()}, childrenOf(*server));
    EXPECT_EQ("4", first->getAttributeAsString(SM::Slot::ATTR_NAME_SLOT_BUS));
    EXPECT_EQ("1", first->getAttributeAsString(SM::Slot::ATTR_NAME_SLOT_ID));
}

TEST(ServerAndSlot, ClonesKeepKeyAndId) {
    Core::DevicePtr server = makeServer("S300");
    Core::DevicePtr slot(new Schema::Slot("Slot 7"));
    server->AddDevice(slot);
    for (Core::DevicePtr original : {server, slot}) {
        Core::DevicePtr copy = original->Clone();
        EXPECT_EQ(original->UniqueId(), copy->UniqueId());
        EXPECT_TRUE(copy->IsSameDevice(original.get()));
        EXPECT_TRUE(original->IsSameDevice(copy.get()));
        EXPECT_FALSE(copy->HasParent());
    }
    // The copy's forwarding transport has no controller above it.
    Core::DevicePtr copy = slot->Clone();
    BMICDevice *transport = dynamic_cast<BMICDevice *>(copy.get());
    ASSERT_NE(nullptr, transport);
    EXPECT_EQ(0u, transport->getMaxLogicalDrives());
}

// The server discovery as it behaves on the machine: one server keyed by the
// product name the system tables give now, one slot per slot record.
class ServerDiscovery : public Core::DeviceOperation,
                        public Schema::VisitorModRoot,
                        public Schema::VisitorServer {
public:
    using Core::DeviceOperation::visit;

    static inline std::string product;
    static inline std::vector<std::string> designations;

    ServerDiscovery() : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2) {}
    std::string name() override { return "OPERATION_DISCOVER_SERVER_TEST"; }
    int type() override { return TYPE_DISCOVER; }

    Core::OperationReturn visit(Schema::ModRoot &root) override {
        Core::DevicePtr server = makeServer(product);
        server->addAttribute(
            Core::AttributePair(SM::Server::ATTR_NAME_PRODUCT_NAME, Core::AttributeValue(product)));
        root.AddDevice(server);
        return Core::OperationReturn();
    }
    Core::OperationReturn visit(Schema::Server &server) override {
        for (const std::string &designation : designations)
            server.AddDevice(Core::DevicePtr(new Schema::Slot(designation)));
        return Core::OperationReturn();
    }
};

TEST(ServerAndSlot, RediscoveryKeepsOrReplacesByKey) {
    Core::DeviceOperationPtr discovery(new ServerDiscovery);
    DeviceOperationRegistry<Schema::ModRoot>::sm_operations.push_back(discovery);
    DeviceOperationRegistry<Schema::Server>::sm_operations.push_back(discovery);

    Core::DevicePtr root = (new Schema::ModRoot)->GetSharedThis();
    Core::Device::ReenumeratePredicate everything;
    ServerDiscovery::product = "S100";
    ServerDiscovery::designations = {"Slot 1", "Slot 2", "Slot 1"};
    root->Reenumerate(everything);
    ASSERT_EQ(1u, childrenOf(*root).size());
    Core::Device *server = childrenOf(*root)[0];
    ASSERT_EQ(2u, childrenOf(*server).size());
    Core::Device *slot1 = childrenOf(*server)[0];
    EXPECT_EQ("Slot:Slot 1", slot1->UniqueId());
    EXPECT_EQ("Slot:Slot 2", childrenOf(*server)[1]->UniqueId());

    // Same product and designation: the same objects stay; a designation
    // gone is removed.
    ServerDiscovery::designations = {"Slot 1"};
    root->Reenumerate(everything);
    ASSERT_EQ(std::vector<Core::Device *>{server}, childrenOf(*root));
    EXPECT_EQ(std::vector<Core::Device *>{slot1}, childrenOf(*server));

    // Another product name: another server.
    ServerDiscovery::product = "S100 G2";
    root->Reenumerate(everything);
    ASSERT_EQ(1u, childrenOf(*root).size());
    EXPECT_EQ("SERVER:S100 G2", childrenOf(*root)[0]->UniqueId());
    EXPECT_EQ("S100 G2",
              childrenOf(*root)[0]->getAttributeAsString(SM::Server::ATTR_NAME_PRODUCT_NAME));

    DeviceOperationRegistry<Schema::ModRoot>::sm_operations.clear();
    DeviceOperationRegistry<Schema::Server>::sm_operations.clear();
}

} // namespace
