#ifndef VARDEX_TESTS_STORAGEMOD_DRIVESTANDINS_H
#define VARDEX_TESTS_STORAGEMOD_DRIVESTANDINS_H

// Stand-in parents for the drive classes' tests: an owner (array controller,
// host bus adapter or failed array controller, told apart only by its type
// text) with an id of its own and a BMIC transport, and a device between owner
// and drive (array, drive cage) that forwards controller commands. Plus an
// operation that visits both drive classes and records what it saw.

#include "KORALMOD/standins.h"
#include "SYSMOD/commandtestsupport.h"

#include "cloneableinherit.h"
#include "deviceoperation.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "operationreturn.h"
#include "schemavisitors.h"
#include "transport.h"

#include <string>
#include <vector>

namespace DriveTest {

namespace Types = Interface::StorageMod;
namespace Result = Interface::KORALMod::OperationReturn;
using Interface::KORALMod::Device::ATTR_NAME_TYPE;
using Interface::KORALMod::Device::ATTR_NAME_UNIQUE_ID;

const char *const CISS_NODE = "/dev/tciss/c0d0";
const char *const CONTROLLER_LUN = "CISS:0000000000000000";

// A device address on the simulated controller node.
inline std::string addressOf(const char *lun) {
    CommandTest::Address address;
    address.node = CISS_NODE;
    address.protocol = 0;
    address.protocolAddress = lun;
    address.parentAddress = CONTROLLER_LUN;
    return address.text();
}

inline Core::OperationReturn unreachable() {
    return Core::OperationReturn(Result::ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE);
}

inline void setAttribute(Core::Device &device, const std::string &name, const std::string &value) {
    device.addAttribute(Core::AttributePair(name, Core::AttributeValue(value)));
}

class Owner : public Common::CloneableInherit<Standin::TestComposite, Core::DevicePtr, Owner>,
              public ConcreteBMICDevice {
public:
    Owner(const char *type, const std::string &id, uint16_t maxLogical = 32,
          uint16_t maxPhysical = 128)
        : ConcreteBMICDevice(addressOf(CONTROLLER_LUN), maxLogical, maxPhysical), m_id(id) {
        setAttribute(*this, ATTR_NAME_TYPE, type);
    }
    Owner(const Owner &other) = default;

    void setId(const std::string &id) { m_id = id; }
    std::string BuildUniqueId() override { return m_id; }
    bool IsSameDevice(const Core::Device *other) override {
        const Owner *owner = dynamic_cast<const Owner *>(other);
        return owner != nullptr && owner->m_id == m_id;
    }
    Core::OperationReturn Perform(Core::VisitorDevice *) override { return unreachable(); }

private:
    std::string m_id;
};

class Middle : public Common::CloneableInherit<Standin::TestComposite, Core::DevicePtr, Middle>,
               public BMICForwardDevice {
public:
    Middle(const char *type, const std::string &key) : m_key(key) {
        setAttribute(*this, ATTR_NAME_TYPE, type);
    }
    Middle(const Middle &other) = default;

    std::string BuildUniqueId() override { return nestedId(",M:", m_key); }
    bool IsSameDevice(const Core::Device *other) override {
        const Middle *middle = dynamic_cast<const Middle *>(other);
        return middle != nullptr && middle->m_key == m_key;
    }
    Core::OperationReturn Perform(Core::VisitorDevice *) override { return unreachable(); }

private:
    std::string m_key;
};

// A root with devices hung below it by AddDevice.
struct Tree {
    Core::DevicePtr root = (new Standin::Root)->GetSharedThis();

    template <class T> Common::shared_ptr<T> add(Core::DevicePtr parent, T *device) {
        Common::shared_ptr<T> held(device);
        parent->AddDevice(held);
        return held;
    }
};

// Visits both drive classes (and nothing else); each visit answers with a
// copy of its reply and records the class it was called for.
class DriveProbe : public Core::DeviceOperation,
                   public Schema::VisitorLogicalDrive,
                   public Schema::VisitorPhysicalDrive {
public:
    using Core::DeviceOperation::visit;

    DriveProbe() : Core::DeviceOperation(0) {}
    std::string name() override { return "OPERATION_DRIVE_PROBE"; }
    int type() override { return TYPE_READ; }

    Core::OperationReturn visit(Schema::LogicalDrive &) override {
        seen.push_back("logical");
        return logicalReply;
    }
    Core::OperationReturn visit(Schema::PhysicalDrive &) override {
        seen.push_back("physical");
        return physicalReply;
    }

    std::vector<std::string> seen;
    Core::OperationReturn logicalReply;
    Core::OperationReturn physicalReply;
};

// An operation that serves no drive class.
class OtherOperation : public Core::DeviceOperation, public Schema::VisitorArray {
public:
    using Core::DeviceOperation::visit;

    OtherOperation() : Core::DeviceOperation(0) {}
    std::string name() override { return "OPERATION_OTHER"; }
    int type() override { return TYPE_READ; }
    Core::OperationReturn visit(Schema::Array &) override { return Core::OperationReturn(); }
};

// The attributes of a device or result as "name=value" lines, in map order.
inline std::vector<std::string> attributesOf(const Core::AttributeSource &source) {
    std::vector<std::string> out;
    for (Core::AttributeSource::const_iterator it = source.attributesBegin();
         it != source.attributesEnd(); ++it)
        out.push_back(it->first + "=" + it->second.text());
    return out;
}

} // namespace DriveTest

#endif
