#ifndef VARDEX_KORALMOD_DEVICEOPERATIONREGISTRY_H
#define VARDEX_KORALMOD_DEVICEOPERATIONREGISTRY_H

#include "deviceoperation.h"
#include "operationregistry.h"
#include "sharedptr.h"

// Makes new objects of one operation class. Creators hold no state; the
// registration tables keep one creator per operation name and ask it for an
// object whenever an operation is enabled or its name must be learnt.
class DeviceOperationCreatorBase {
public:
    virtual ~DeviceOperationCreatorBase() {}
    // A new operation owned by the returned pointer alone.
    virtual Common::shared_ptr<Core::DeviceOperation> create() = 0;
};

// The creator of operation class Op, built with Op's default constructor
// (which hands Op's pass flags to Core::DeviceOperation).
template <typename Op> class DeviceOperationCreator : public DeviceOperationCreatorBase {
public:
    ~DeviceOperationCreator() override {}
    Common::shared_ptr<Core::DeviceOperation> create() override {
        return Common::shared_ptr<Core::DeviceOperation>(
            static_cast<Core::DeviceOperation *>(new Op()));
    }
};

// The operation list of device class X. X derives from this besides its device
// bases; sm_operations is shared by every device of class X in every tree and
// holds the very operation objects that the devices run, in enabling order.
// Filled at start-up by the registration tables (RegisterDeviceType binds a
// type name to &sm_operations), never emptied before exit.
template <typename X> class DeviceOperationRegistry : public Core::OperationRegistry {
public:
    ~DeviceOperationRegistry() override {}

    Core::OperationList::iterator begin() override { return sm_operations.begin(); }
    Core::OperationList::iterator end() override { return sm_operations.end(); }
    void add(const Core::DeviceOperationPtr &operation) override {
        sm_operations.push_back(operation);
    }

    static Core::OperationList sm_operations;
};

template <typename X> Core::OperationList DeviceOperationRegistry<X>::sm_operations;

#endif
