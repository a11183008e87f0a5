#ifndef VARDEX_TESTS_STORAGEMOD_STORAGEDEVICESUPPORT_H
#define VARDEX_TESTS_STORAGEMOD_STORAGEDEVICESUPPORT_H

// Helpers shared by the storage device class tests: owners with a chosen type
// and id, device addresses, an operation that visits every storage class
// tested here, and small readers of devices and results.

#include <map>
#include <string>
#include <vector>

#include "KORALMOD/standins.h"
#include "deviceaddress.h"
#include "deviceoperation.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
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
#include "schemavisitors.h"

namespace StorageTest {

namespace Storage = Interface::StorageMod;
namespace DeviceIds = Interface::KORALMod::Device;
namespace Result = Interface::KORALMod::OperationReturn;
using Interface::SysMod::DeviceAddress;

const char *const ARRAY_CONTROLLER = Storage::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER;
const char *const HBA = Storage::HostBusAdapter::ATTR_VALUE_TYPE_HBA;

// A parent of a chosen type whose unique id is a text the test sets (and may
// change).
class Owner : public Common::CloneableInherit<Standin::TestComposite, Core::DevicePtr, Owner> {
public:
    Owner(const std::string &type, const std::string &id) : id(id) {
        addAttribute(Core::AttributePair(DeviceIds::ATTR_NAME_TYPE, Core::AttributeValue(type)));
    }
    Owner(const Owner &other) = default;

    std::string BuildUniqueId() override { return id; }
    bool IsSameDevice(const Core::Device *other) override {
        const Owner *owner = dynamic_cast<const Owner *>(other);
        return owner != nullptr && owner->id == id;
    }
    Core::OperationReturn Perform(Core::VisitorDevice *) override {
        return Core::OperationReturn(Result::ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE);
    }

    std::string id;
};

// An owner attached below a stand-in root: the core hands a device its
// parent only when the parent itself hangs in a tree.
struct OwnerInTree {
    Core::DevicePtr root;
    Common::shared_ptr<Owner> owner;

    Owner *operator->() const { return owner.get(); }
    Owner *get() const { return owner.get(); }
    operator Core::DevicePtr() const { return owner; }
};

inline OwnerInTree makeOwner(const std::string &id, const std::string &type = ARRAY_CONTROLLER) {
    OwnerInTree tree;
    tree.root = (new Standin::Root)->GetSharedThis();
    tree.owner = Common::shared_ptr<Owner>(new Owner(type, id));
    tree.root->AddDevice(tree.owner);
    return tree;
}

// A device address with the fields the classes read: adapter identity (3),
// device number (19) and protocol address (21); model (25) for a field the
// classes do not compare.
inline std::string addressOf(const std::string &adapter, const std::string &deviceNumber,
                             const std::string &protocol, const std::string &model = "M") {
    DeviceAddress::Fields fields;
    fields[DeviceAddress::adapterId] = adapter;
    fields[DeviceAddress::deviceNumber] = deviceNumber;
    fields[DeviceAddress::protocolAddress] = protocol;
    fields[DeviceAddress::model] = model;
    return DeviceAddress::join(fields);
}

inline std::string withField(const std::string &address, int field, const std::string &value) {
    DeviceAddress::Fields fields = DeviceAddress::split(address);
    fields[field] = value;
    return DeviceAddress::join(fields);
}

// Name and text of every attribute, in name order.
inline std::map<std::string, std::string> attributesOf(const Core::AttributeSource &source) {
    std::map<std::string, std::string> all;
    for (Core::AttributeSource::const_iterator it = source.attributesBegin();
         it != source.attributesEnd(); ++it)
        all[it->first] = it->second.text();
    return all;
}

inline std::vector<Core::DevicePtr> childrenOf(const Core::DevicePtr &device) {
    std::vector<Core::DevicePtr> children;
    for (Core::DeviceList::iterator it = device->ChildrenBegin(); it != device->ChildrenEnd(); ++it)
        children.push_back(*it);
    return children;
}

// Visits every class tested here; each visit answers success and the name of
// the class it was given.
class EveryStorageVisitor : public Core::DeviceOperation,
                            public Schema::VisitorStorageEnclosure,
                            public Schema::VisitorSEP,
                            public Schema::VisitorExpander,
                            public Schema::VisitorDriveCage,
                            public Schema::VisitorParityGroup,
                            public Schema::VisitorMirrorGroup,
                            public Schema::VisitorStorageVolume,
                            public Schema::VisitorDiskExtent,
                            public Schema::VisitorExternalArrayController,
                            public Schema::VisitorRemoteVolume {
public:
    using Core::DeviceOperation::visit;

    EveryStorageVisitor() : Core::DeviceOperation(0) {}
    std::string name() override { return "OPERATION_EVERY_STORAGE_CLASS"; }
    int type() override { return TYPE_READ; }

    static const char *visitedName() { return "VISITED_CLASS"; }

    Core::OperationReturn visit(Schema::StorageEnclosure &) override {
        return answer("StorageEnclosure");
    }
    Core::OperationReturn visit(Schema::SEP &) override { return answer("SEP"); }
    Core::OperationReturn visit(Schema::Expander &) override { return answer("Expander"); }
    Core::OperationReturn visit(Schema::DriveCage &) override { return answer("DriveCage"); }
    Core::OperationReturn visit(Schema::ParityGroup &) override { return answer("ParityGroup"); }
    Core::OperationReturn visit(Schema::MirrorGroup &) override { return answer("MirrorGroup"); }
    Core::OperationReturn visit(Schema::StorageVolume &) override {
        return answer("StorageVolume");
    }
    Core::OperationReturn visit(Schema::DiskExtent &) override { return answer("DiskExtent"); }
    Core::OperationReturn visit(Schema::ExternalArrayController &) override {
        return answer("ExternalArrayController");
    }
    Core::OperationReturn visit(Schema::RemoteVolume &) override { return answer("RemoteVolume"); }

private:
    static Core::OperationReturn answer(const char *className) {
        Core::OperationReturn result;
        result.addAttribute(Core::AttributePair(visitedName(), Core::AttributeValue(className)));
        return result;
    }
};

// An operation that implements no storage visitor.
class NoStorageVisitor : public Core::DeviceOperation {
public:
    NoStorageVisitor() : Core::DeviceOperation(0) {}
    std::string name() override { return "OPERATION_NO_STORAGE_CLASS"; }
    int type() override { return TYPE_READ; }
};

} // namespace StorageTest

#endif
