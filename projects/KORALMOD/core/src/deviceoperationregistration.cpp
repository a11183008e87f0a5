#include "deviceoperationregistration.h"

#include <cstring>

#include "checked.h"

namespace {

// Zero at start (static storage), so both tables are usable before any
// constructor has run.
DeviceTypeTable s_deviceTypes;
OperationPairTable s_operationPairs;

OperationCreatorPool &creatorPool() {
    // Made on first use, released at exit: every creator, then the list head.
    static OperationCreatorPool pool;
    return pool;
}

// An empty name could never be told apart from an unused field, and one of
// 100 characters or more does not fit: neither is stored.
bool storable(const std::string &name) { return !name.empty() && name.size() < REGISTRY_NAME_SIZE; }

// The name of the operations a creator makes: one object is made and released.
bool operationNameOf(DeviceOperationCreatorBase &creator, std::string &name) {
    Common::shared_ptr<Core::DeviceOperation> probe = creator.create();
    if (probe.isNull())
        return false;
    name = probe->name();
    return true;
}

bool holdsPair(const std::string &typeName, const std::string &operationName) {
    for (unsigned int i = 0; i < s_operationPairs.count; ++i) {
        const OperationPairEntry &entry = s_operationPairs.entries[i];
        if (operationName == entry.operation && typeName == entry.type)
            return true;
    }
    return false;
}

bool listHolds(Core::OperationList &operations, const std::string &operationName) {
    for (Core::OperationList::iterator it = operations.begin(); it != operations.end(); ++it)
        if (!it->isNull() && (*it)->name() == operationName)
            return true;
    return false;
}

} // namespace

const DeviceTypeTable &deviceTypeTable() { return s_deviceTypes; }

const OperationPairTable &operationPairTable() { return s_operationPairs; }

const OperationCreatorPool &operationCreatorPool() { return creatorPool(); }

int FindDeviceType(const char *name) {
    if (name == nullptr)
        return -1;
    for (unsigned int i = 0; i < s_deviceTypes.count; ++i)
        if (std::strcmp(s_deviceTypes.entries[i].name, name) == 0)
            return static_cast<int>(i);
    return -1;
}

bool RegisterDeviceType(const std::string &typeName, Core::OperationList *operations) {
    if (!storable(typeName))
        return false;
    if (FindDeviceType(typeName.c_str()) != -1)
        return true;
    if (s_deviceTypes.count >= DEVICE_TYPE_CAPACITY)
        return false;
    DeviceTypeEntry &entry = s_deviceTypes.entries[s_deviceTypes.count];
    if (Common::checkedStrcpy(entry.name, sizeof(entry.name), typeName.c_str()) != 0)
        return false;
    entry.operations = operations;
    ++s_deviceTypes.count;
    return true;
}

bool RegisterOperation(const std::string &typeName,
                       const Common::shared_ptr<DeviceOperationCreatorBase> &creator, bool enable) {
    if (creator.isNull())
        return false;
    std::string operationName;
    if (!operationNameOf(*creator, operationName))
        return false;
    if (!storable(typeName) || !storable(operationName))
        return false;
    if (holdsPair(typeName, operationName))
        return true;
    if (s_operationPairs.count >= OPERATION_PAIR_CAPACITY)
        return false;

    OperationPairEntry &entry = s_operationPairs.entries[s_operationPairs.count];
    if (Common::checkedStrcpy(entry.operation, sizeof(entry.operation), operationName.c_str()) !=
            0 ||
        Common::checkedStrcpy(entry.type, sizeof(entry.type), typeName.c_str()) != 0) {
        entry.operation[0] = '\0';
        entry.type[0] = '\0';
        return false;
    }
    ++s_operationPairs.count;

    // The first creator of a name serves every later enabling of that name.
    OperationCreatorPool &pool = creatorPool();
    bool pooled = false;
    for (OperationCreatorPool::iterator it = pool.begin(); it != pool.end() && !pooled; ++it) {
        std::string pooledName;
        pooled = operationNameOf(**it, pooledName) && pooledName == operationName;
    }
    if (!pooled)
        pool.push_back(creator);

    if (enable) {
        int index = FindDeviceType(typeName.c_str());
        if (index == -1)
            return true;
        Core::OperationList *operations = s_deviceTypes.entries[index].operations;
        if (operations == nullptr)
            return true;
        Common::shared_ptr<Core::DeviceOperation> operation = creator->create();
        if (!operation.isNull())
            operations->push_back(operation);
    }
    return true;
}

bool EnableOperation(const std::string &typeName, const std::string &operationName) {
    if (!holdsPair(typeName, operationName))
        return false;
    int index = FindDeviceType(typeName.c_str());
    if (index == -1)
        return false;
    Core::OperationList *operations = s_deviceTypes.entries[index].operations;
    if (operations == nullptr)
        return false;
    if (listHolds(*operations, operationName))
        return true;

    OperationCreatorPool &pool = creatorPool();
    for (OperationCreatorPool::iterator it = pool.begin(); it != pool.end(); ++it) {
        Common::shared_ptr<Core::DeviceOperation> operation = (*it)->create();
        if (!operation.isNull() && operation->name() == operationName) {
            operations->push_back(operation);
            return true;
        }
    }
    return false;
}

unsigned int registerOperationRows(const OperationRegistrationRow *rows, unsigned int count) {
    unsigned int accepted = 0;
    for (unsigned int i = 0; i < count; ++i) {
        const OperationRegistrationRow &row = rows[i];
        RegisterDeviceType(row.typeName, row.operations);
        Common::shared_ptr<DeviceOperationCreatorBase> creator = row.newCreator();
        if (RegisterOperation(row.typeName, creator, row.enable))
            ++accepted;
    }
    return accepted;
}
