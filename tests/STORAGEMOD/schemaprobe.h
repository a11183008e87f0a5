#ifndef VARDEX_TESTS_STORAGEMOD_SCHEMAPROBE_H
#define VARDEX_TESTS_STORAGEMOD_SCHEMAPROBE_H

// Helpers for the device class tests: an operation that visits the device
// classes of the controllers, their children and the drives behind them,
// stand-in parents of a given device type, and small attribute and tree
// helpers.

#include <string>
#include <vector>
#include <zlib.h>

#include "KORALMOD/standins.h"
#include "attributesource.h"
#include "deviceoperation.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "operationreturn.h"
#include "schemavisitors.h"

namespace SchemaProbe {

namespace Result = Interface::KORALMod::OperationReturn;
namespace DeviceIds = Interface::KORALMod::Device;

// Visits all eight classes; each visit notes the class and answers reply.
class AllClassesOperation : public Core::DeviceOperation,
                            public Schema::VisitorFailedArrayController,
                            public Schema::VisitorHostBusAdapter,
                            public Schema::VisitorPort,
                            public Schema::VisitorTasks,
                            public Schema::VisitorNonZentaArrayPhysicalDrive,
                            public Schema::VisitorTapeDrive,
                            public Schema::VisitorPhy,
                            public Schema::VisitorSensor {
public:
    using Core::DeviceOperation::visit;

    AllClassesOperation() : Core::DeviceOperation(0) {}
    std::string name() override { return "OPERATION_SCHEMA_PROBE"; }
    int type() override { return TYPE_READ; }

    Core::OperationReturn visit(Schema::FailedArrayController &) override {
        return note("FailedArrayController");
    }
    Core::OperationReturn visit(Schema::HostBusAdapter &) override {
        return note("HostBusAdapter");
    }
    Core::OperationReturn visit(Schema::Port &) override { return note("Port"); }
    Core::OperationReturn visit(Schema::Tasks &) override { return note("Tasks"); }
    Core::OperationReturn visit(Schema::NonZentaArrayPhysicalDrive &) override {
        return note("NonZentaArrayPhysicalDrive");
    }
    Core::OperationReturn visit(Schema::TapeDrive &) override { return note("TapeDrive"); }
    Core::OperationReturn visit(Schema::Phy &) override { return note("Phy"); }
    Core::OperationReturn visit(Schema::Sensor &) override { return note("Sensor"); }

    std::vector<std::string> visited;
    Core::OperationReturn reply;

private:
    Core::OperationReturn note(const char *className) {
        visited.push_back(className);
        return reply;
    }
};

inline Core::AttributePair text(const std::string &name, const std::string &value) {
    return Core::AttributePair(name, Core::AttributeValue(value));
}

// "name=text" of every attribute, in name order.
inline std::vector<std::string> attributeList(const Core::AttributeSource &source) {
    std::vector<std::string> out;
    for (Core::AttributeSource::const_iterator it = source.attributesBegin();
         it != source.attributesEnd(); ++it)
        out.push_back(it->first + "=" + it->second.text());
    return out;
}

inline std::vector<std::string> childIds(Core::Device &device) {
    std::vector<std::string> ids;
    for (Core::DeviceList::iterator it = device.ChildrenBegin(); it != device.ChildrenEnd(); ++it)
        ids.push_back((*it)->UniqueId());
    return ids;
}

inline size_t childCount(Core::Device &device) {
    size_t count = 0;
    for (Core::DeviceList::iterator it = device.ChildrenBegin(); it != device.ChildrenEnd(); ++it)
        ++count;
    return count;
}

// A stand-in controller (id: parent's id + "C:" + key) published with the
// given device type.
inline Common::shared_ptr<Standin::Controller> controllerOfType(const std::string &key,
                                                                const char *type) {
    Common::shared_ptr<Standin::Controller> controller(new Standin::Controller(key));
    controller->addAttribute(text(DeviceIds::ATTR_NAME_TYPE, type));
    return controller;
}

inline Common::shared_ptr<Standin::Controller> arrayController(const std::string &key) {
    return controllerOfType(
        key, Interface::StorageMod::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
}

// A root of its own, owned by the returned pointer.
inline Core::DevicePtr makeRoot() { return (new Standin::Root)->GetSharedThis(); }

// zlib's CRC-32 from 0 over the bytes, in decimal.
inline std::string crcDecimal(const std::string &bytes) {
    return std::to_string(static_cast<unsigned int>(
        ::crc32(0L, reinterpret_cast<const Bytef *>(bytes.data()), uInt(bytes.size()))));
}

} // namespace SchemaProbe

#endif
