#ifndef VARDEX_KORALMOD_DEVICEOPERATIONREGISTRATION_H
#define VARDEX_KORALMOD_DEVICEOPERATIONREGISTRATION_H

#include <string>

#include "deviceoperation.h"
#include "deviceoperationregistry.h"
#include "list.h"
#include "sharedptr.h"

// Which operations exist for which device type, and in which order the passes
// run them. Modules register at start-up, once, on the main thread; nothing
// here locks and nothing is ever unregistered.
//
// A device type's operation list only grows at its end: first the operations
// registered with enable set, in registration order, then those enabled by
// name, in the order of the EnableOperation calls. That order is the order in
// which the passes run them on every device of the type.
//
// Duplicates (a type or pair registered again, a pair enabled again) change
// nothing and are not errors. Requests the tables cannot hold are refused and
// answered false: an empty type or operation name or one of 100 characters
// or more, a full table (30 device types, 1000 pairs), a missing creator. A
// refused request stores nothing.

enum {
    REGISTRY_NAME_SIZE = 100,      // a name field, NUL included: at most 99 characters
    DEVICE_TYPE_CAPACITY = 30,     // device types
    OPERATION_PAIR_CAPACITY = 1000 // (device type, operation) pairs
};

struct DeviceTypeEntry {
    char name[REGISTRY_NAME_SIZE];
    Core::OperationList *operations; // the type's sm_operations; not owned
};

struct DeviceTypeTable {
    DeviceTypeEntry entries[DEVICE_TYPE_CAPACITY];
    unsigned int count;
};

struct OperationPairEntry {
    char type[REGISTRY_NAME_SIZE];
    char operation[REGISTRY_NAME_SIZE];
};

struct OperationPairTable {
    OperationPairEntry entries[OPERATION_PAIR_CAPACITY];
    unsigned int count;
};

// At most one creator per operation name, in the order the names were first
// registered.
typedef Common::list<Common::shared_ptr<DeviceOperationCreatorBase>> OperationCreatorPool;

// Read-only views of the process-wide tables.
const DeviceTypeTable &deviceTypeTable();
const OperationPairTable &operationPairTable();
const OperationCreatorPool &operationCreatorPool();

// Index of the first device-type entry of that name; -1 when none (also for a
// null name).
int FindDeviceType(const char *name);

// Binds the type name to its operation list. A name already bound keeps its
// first list; the answer is then true. False: the name is empty or too long,
// or the table is full.
bool RegisterDeviceType(const std::string &typeName, Core::OperationList *operations);

// Records the (type, operation) pair, pools the creator when it is the first
// one of its operation name and, with enable set and the type bound, appends
// an object made by this creator to the type's list. A pair already recorded
// changes nothing, whatever enable says (answer true). False: no creator, the
// creator made nothing, a name is empty or too long, or the pair table is
// full.
bool RegisterOperation(const std::string &typeName,
                       const Common::shared_ptr<DeviceOperationCreatorBase> &creator, bool enable);

// Appends to the type's list an object made by the first pooled creator of
// that operation name, unless the list already holds one. True when the list
// holds the operation afterwards; false when the pair was never registered,
// the type is not bound (or bound to no list) or no creator makes the name.
bool EnableOperation(const std::string &typeName, const std::string &operationName);

// One row of a module's registration table: a device type name, the
// operation list of the device class it names, the creator of one operation
// class and whether the operation starts enabled.
struct OperationRegistrationRow {
    const char *typeName;
    Core::OperationList *operations;
    Common::shared_ptr<DeviceOperationCreatorBase> (*newCreator)();
    bool enable;
};

// A new creator of operation class Op, owned by the returned pointer alone.
template <typename Op> Common::shared_ptr<DeviceOperationCreatorBase> newOperationCreator() {
    return Common::shared_ptr<DeviceOperationCreatorBase>(new DeviceOperationCreator<Op>());
}

// The row of operation class Op for device class X (whose list is
// DeviceOperationRegistry<X>::sm_operations).
template <typename X, typename Op>
OperationRegistrationRow operationRow(const char *typeName, bool enable) {
    OperationRegistrationRow row = {typeName, &DeviceOperationRegistry<X>::sm_operations,
                                    &newOperationCreator<Op>, enable};
    return row;
}

// Performs the rows in order: binds each row's type name to its list, makes
// the row's creator, registers it with the row's enable flag and releases it
// (the pool keeps it when it is the first of its operation name). A row the
// tables refuse stores nothing; the later rows still run. Answers the number
// of rows RegisterOperation accepted.
unsigned int registerOperationRows(const OperationRegistrationRow *rows, unsigned int count);

#endif
