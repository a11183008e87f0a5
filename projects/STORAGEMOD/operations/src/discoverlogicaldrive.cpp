/*
 * Adds the logical drives of a visited array as its child devices. Ordinarily the numbers and
 * addresses come ready-made from the array's own entries. When a re-enumeration was started on
 * this very array, the numbers come from its drive bitmap instead, and the addresses are looked up
 * through the array controller above it.
 */
#include "discoverlogicaldrive.h"

#include "discoveryservices.h"
#include "interfacekoralmod.h"
#include "operationcontext.h"
#include "owningdevice.h"
#include "schemalogicaldrive.h"
#include "sharedfilters.h"
#include "transport.h"

namespace {

void addLogicalDrive(Schema::Array &array, uint16_t number, const std::string &address) {
    array.AddDevice(Core::DevicePtr(new Schema::LogicalDrive(number, address)));
}

// Whether the running re-enumeration was started on the array.
bool isReenumerationSource(const Core::OperationContextPtr &context, const Schema::Array &array) {
    const std::string &key = Core::OperationContext::ATTR_NAME_REENUMERATE_SOURCE_DEVICE_ID;
    // No context, or one without a source id, means an ordinary discovery.
    if (context.isNull() || !context->hasAttribute(key))
        return false;
    return context->getAttribute(key) ==
           array.getAttributeAsString(Interface::KORALMod::OperationReturn::ATTR_NAME_UNIQUE_ID);
}

} // namespace

namespace Operations {

DiscoverLogicalDrive::DiscoverLogicalDrive()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION) {}

DiscoverLogicalDrive::~DiscoverLogicalDrive() {}

std::string DiscoverLogicalDrive::name() {
    return Interface::StorageMod::Array::OPERATION_DISCOVER_LOGICAL_DRIVES;
}

int DiscoverLogicalDrive::type() { return TYPE_DISCOVER; }

Common::shared_ptr<Core::Filter> DiscoverLogicalDrive::pFilterImpl() const {
    class DiscoverLogicalDriveFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            return FilterOFAStatus(0).apply(device);
        }
    };
    return Common::shared_ptr<Core::Filter>(new DiscoverLogicalDriveFilter);
}

Core::OperationReturn DiscoverLogicalDrive::visit(Schema::Array &array) {
    Core::OperationReturn result;
    if (!isReenumerationSource(getContext(), array)) {
        // Held by value, so adding devices to the array inside the loop cannot disturb the list
        // being walked.
        const Common::list<Schema::LogicalDriveEntry> entries = array.getLogicalDriveEntries();
        for (Common::list<Schema::LogicalDriveEntry>::const_iterator it = entries.begin();
             it != entries.end(); ++it)
            addLogicalDrive(array, it->number, it->deviceAddress);
        return result;
    }

    // Without a controller transport above, no address can be looked up.
    const Core::DevicePtr owner = findOwningArrayController(array.GetParent());
    // The cast gives null both for a missing owner and for one that is not a SCSI device; in
    // either case the address map is never built.
    ConcreteSCSIDevice *transport = dynamic_cast<ConcreteSCSIDevice *>(owner.get());
    Common::shared_ptr<Interface::SysMod::LogicalDeviceMap> devices;
    if (transport != nullptr)
        devices = Common::shared_ptr<Interface::SysMod::LogicalDeviceMap>(
            new Interface::SysMod::LogicalDeviceMap(*transport));
    const LogicalDriveMap map = array.getLogicalDriveMap();
    // Drive numbers are 16 bits wide, so the walk stops at 0xFFFF; bit 65536 would otherwise be
    // cast to drive 0.
    for (unsigned long long n = 0; n < map.count() && n <= 0xFFFF; ++n) {
        if (!map.isSet(n))
            continue;
        const uint16_t number = static_cast<uint16_t>(n);
        std::string address;
        // The address stays empty without a map or when the number is not in it. The drive is
        // added all the same.
        if (!devices.isNull()) {
            Interface::SysMod::Discovery::LogicalDeviceNumberMap::iterator found =
                devices->find(number);
            if (found != devices->localDevices.end())
                address = found->second;
        }
        addLogicalDrive(array, number, address);
    }
    return result;
}

} // namespace Operations
