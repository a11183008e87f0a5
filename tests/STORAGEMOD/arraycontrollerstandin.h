/*
 * Gives array tests a controller whose identity comes from a key given at construction. The
 * constructor passes the address and both drive limits to the BMIC base and publishes the type as
 * an attribute, while the key alone decides the unique id and the sameness check. Operations
 * performed on it get a not-reachable status.
 */
#ifndef VARDEX_TESTS_STORAGEMOD_ARRAYCONTROLLERSTANDIN_H
#define VARDEX_TESTS_STORAGEMOD_ARRAYCONTROLLERSTANDIN_H

// An array controller for the array's tests: a device of the array
// controller's type, identified by "AC:" and its key, that sends BMIC commands
// to its address. It stands where the real controller class will.

#include "KORALMOD/standins.h"

#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "transport.h"

#include <string>

namespace ArrayTest {

class StandinArrayController
    : public Common::CloneableInherit<Standin::TestComposite, Core::DevicePtr,
                                      StandinArrayController>,
      public ConcreteBMICDevice {
public:
    explicit StandinArrayController(const std::string &key, const std::string &address = "",
                                    uint16_t maxLogicalDrives = 32,
                                    uint16_t maxPhysicalDrives = 128)
        : ConcreteBMICDevice(address, maxLogicalDrives, maxPhysicalDrives), m_key(key) {
        publish(Interface::KORALMod::Device::ATTR_NAME_TYPE,
                Interface::StorageMod::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
    }
    // A base left out of this list would not be copied from other, so both are named along with
    // the key.
    StandinArrayController(const StandinArrayController &other)
        : Common::CloneableInherit<Standin::TestComposite, Core::DevicePtr, StandinArrayController>(
              other),
          ConcreteBMICDevice(other), m_key(other.m_key) {}

    std::string BuildUniqueId() override { return "AC:" + m_key; }
    // The cast yields null for a null pointer or another class, which then counts as different.
    // Address and limits play no part: two controllers with key "1" at different addresses are the
    // same device.
    bool IsSameDevice(const Core::Device *other) override {
        const StandinArrayController *controller =
            dynamic_cast<const StandinArrayController *>(other);
        return controller != nullptr && controller->m_key == m_key;
    }
    Core::OperationReturn Perform(Core::VisitorDevice *) override {
        return Core::OperationReturn(
            Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE);
    }

    void publish(const std::string &name, const std::string &value) {
        addAttribute(Core::AttributePair(name, Core::AttributeValue(value)));
    }

private:
    std::string m_key;
};

} // namespace ArrayTest

#endif
