#include "writestoragereenumerate.h"

#include "choiceargument.h"
#include "devicefinder.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "sharedfilters.h"
#include "storageoperationnames.h"

namespace Interface {
namespace StorageMod {
namespace Device {
INTERFACE_IDENTIFIER(ATTR_NAME_REENUMERATE_TYPE);
INTERFACE_IDENTIFIER(ATTR_VALUE_REENUMERATE_TYPE_DEFAULT);
INTERFACE_IDENTIFIER(ATTR_VALUE_REENUMERATE_TYPE_LOGICAL);
INTERFACE_IDENTIFIER(ATTR_VALUE_REENUMERATE_TYPE_PHYSICAL);
} // namespace Device
} // namespace StorageMod
} // namespace Interface

namespace {

namespace KM = Interface::KORALMod;
namespace SM = Interface::StorageMod;

bool isOfType(const Core::DevicePtr &device, const char *type) {
    return !device.isNull() && device->hasAttributeValue(KM::Device::ATTR_NAME_TYPE, type);
}

bool isArrayController(const Core::DevicePtr &device) {
    return isOfType(device, SM::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
}

bool isArrayOrLogicalDrive(const Core::DevicePtr &device) {
    return isOfType(device, SM::Array::ATTR_VALUE_TYPE_ARRAY) ||
           isOfType(device, SM::LogicalDrive::ATTR_VALUE_TYPE_LOGICAL_DRIVE);
}

// Everything: every operation, every child, stale children dropped.
bool reenumeratedFully(Core::Device &device) {
    Core::Device::ReenumeratePredicate everything;
    return Operations::WriteStorageReenumerate::allSucceeded(device.Reenumerate(everything));
}

} // namespace

namespace Operations {

// --- LogicalReenumeratePredicate ------------------------------------------------------------

LogicalReenumeratePredicate::~LogicalReenumeratePredicate() {}

bool LogicalReenumeratePredicate::RunDiscoverOperation(Core::DevicePtr device,
                                                       const std::string &operationName) {
    if (isArrayController(device))
        return operationName == SM::ArrayController::OPERATION_DISCOVER_ARRAYS;
    return isArrayOrLogicalDrive(device);
}

bool LogicalReenumeratePredicate::Recurse(Core::DevicePtr device, bool) {
    return isArrayController(device) || isArrayOrLogicalDrive(device);
}

bool LogicalReenumeratePredicate::RunWriteFilter(Core::DevicePtr device, const std::string &) {
    return Recurse(device, true);
}

bool LogicalReenumeratePredicate::MarkChildrenStale(Core::DevicePtr device) {
    return isArrayOrLogicalDrive(device);
}

// --- WriteStorageReenumerate -----------------------------------------------------------------

WriteStorageReenumerate::WriteStorageReenumerate()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION) {}

WriteStorageReenumerate::~WriteStorageReenumerate() {}

std::string WriteStorageReenumerate::name() { return SM::Device::OPERATION_WRITE_REENUMERATE; }

int WriteStorageReenumerate::type() { return TYPE_WRITE; }

Common::shared_ptr<Core::Filter> WriteStorageReenumerate::pFilterImpl() const {
    class WriteStorageReenumerateFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            return FilterControllerStatusNoEncryptionLockoutCheck().apply(device);
        }
    };
    return Common::shared_ptr<Core::Filter>(new WriteStorageReenumerateFilter);
}

Common::shared_ptr<Core::Capability>
WriteStorageReenumerate::pCapabilityImpl(Common::shared_ptr<Core::Device> device) {
    Common::shared_ptr<Core::Capability> argument =
        newChoiceArgument(SM::Device::ATTR_NAME_REENUMERATE_TYPE);
    addChoice(*argument, SM::Device::ATTR_VALUE_REENUMERATE_TYPE_DEFAULT, true, false);
    if (isArrayController(device)) {
        addChoice(*argument, SM::Device::ATTR_VALUE_REENUMERATE_TYPE_LOGICAL, false, false);
        addChoice(*argument, SM::Device::ATTR_VALUE_REENUMERATE_TYPE_PHYSICAL, false, false);
    }
    Common::shared_ptr<Core::Capability> root(new Core::Capability);
    root->addCapability(argument);
    return root;
}

bool WriteStorageReenumerate::allSucceeded(const Core::OperationReturnList &results) {
    for (Core::OperationReturnList::const_iterator it = results.begin(); it != results.end(); ++it)
        if (!it->isSuccess())
            return false;
    return true;
}

bool WriteStorageReenumerate::rediscoverDevices(const Core::DevicePtr &device,
                                                const std::string &type,
                                                const std::string &operationName) {
    if (device.isNull())
        return true;
    if (device->HasOperation(operationName)) {
        Core::DeviceOperationPtr discovery = device->GetOperation(operationName);
        if (!discovery.isNull()) {
            discovery->clearArguments();
            if (!device->PerformOperation(discovery).isSuccess())
                return false;
        }
    }
    Core::DeviceList found;
    Core::DeviceFinder finder(device);
    finder.addCriterion(KM::Device::ATTR_NAME_TYPE, Core::AttributeValue(type));
    finder.find(found, Core::DeviceFinder::DIRECTION_DOWN);
    bool succeeded = true;
    for (Core::DeviceList::iterator it = found.begin(); it != found.end(); ++it)
        if (!reenumeratedFully(**it))
            succeeded = false;
    return succeeded;
}

Core::OperationReturn WriteStorageReenumerate::visit(Core::Device &device) {
    Core::OperationReturn result(KM::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
    const Core::DevicePtr self = device.GetSharedThis();
    std::string scope = SM::Device::ATTR_VALUE_REENUMERATE_TYPE_DEFAULT;
    if (hasArgument(SM::Device::ATTR_NAME_REENUMERATE_TYPE))
        scope = getArgumentAsString(SM::Device::ATTR_NAME_REENUMERATE_TYPE);

    bool succeeded;
    if (scope == SM::Device::ATTR_VALUE_REENUMERATE_TYPE_LOGICAL) {
        LogicalReenumeratePredicate logical;
        succeeded = allSucceeded(device.Reenumerate(logical));
    } else if (scope == SM::Device::ATTR_VALUE_REENUMERATE_TYPE_PHYSICAL) {
        // The enclosures are discovered again even when the refresh failed.
        const bool refreshed = allSucceeded(device.Refresh());
        const bool enclosures =
            rediscoverDevices(self, SM::StorageEnclosure::ATTR_VALUE_TYPE_STORAGE_ENCLOSURE,
                              SM::ArrayController::OPERATION_DISCOVER_STORAGE_ENCLOSURES);
        succeeded = refreshed && enclosures;
    } else {
        succeeded = reenumeratedFully(device);
    }
    if (!succeeded)
        result = Core::OperationReturn(KM::OperationReturn::ATTR_VALUE_STATUS_FAILURE);
    return result;
}

} // namespace Operations
