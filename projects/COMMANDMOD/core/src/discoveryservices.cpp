#include "discoveryservices.h"

#include "cacheddiscoveries.h"
#include "stringutils.h"
#include "transport.h"

#include <string>

using Interface::SysMod::DeviceAddress;
namespace Discovery = Interface::SysMod::Discovery;

namespace Interface {
namespace SysMod {

ControllerIdentification::~ControllerIdentification() {}

Common::list<std::string> getStorageVolumes(const std::string &adapterAddress) {
    Common::list<std::string> volumes;
    cachedDiscoverStorageVolumes(adapterAddress, volumes);
    return volumes;
}

Common::list<Discovery::PartitionInfo> getDiskExtents(const std::string &volumeAddress) {
    Common::list<Discovery::PartitionInfo> extents;
    Discovery::DiscoverVolumePartitions(volumeAddress, extents);
    return extents;
}

// --- physical devices -----------------------------------------------------------

PhysicalDeviceMap::PhysicalDeviceMap(ConcreteSCSIDevice &controller)
    : typeMap(), allDevices(), byDeviceNumber() {
    cachedDiscoverUnmaskedPhysicalDevices(controller.getAddress(), typeMap);
}

PhysicalDeviceMap::iterator PhysicalDeviceMap::begin(uint8_t code) { return typeMap[code].begin(); }

PhysicalDeviceMap::iterator PhysicalDeviceMap::end(uint8_t code) { return typeMap[code].end(); }

size_t PhysicalDeviceMap::count(uint8_t code) {
    Discovery::DeviceTypeMap::iterator found = typeMap.find(code);
    return found == typeMap.end() ? 0 : found->second.size();
}

void PhysicalDeviceMap::buildAllDevices() {
    if (!allDevices.empty())
        return;
    for (Discovery::DeviceTypeMap::iterator code = typeMap.begin(); code != typeMap.end(); ++code)
        for (iterator it = code->second.begin(); it != code->second.end(); ++it)
            allDevices.push_back(*it);
}

PhysicalDeviceMap::iterator PhysicalDeviceMap::allBegin() {
    buildAllDevices();
    return allDevices.begin();
}

PhysicalDeviceMap::iterator PhysicalDeviceMap::allEnd() { return allDevices.end(); }

std::string PhysicalDeviceMap::findByDeviceNumber(uint16_t number) {
    if (byDeviceNumber.empty()) {
        buildAllDevices();
        for (iterator it = allDevices.begin(); it != allDevices.end(); ++it)
            byDeviceNumber[DeviceAddress::getDeviceNumber(*it)] = *it;
    }
    Common::map<unsigned short, std::string, Common::less<unsigned short>>::iterator found =
        byDeviceNumber.find(number);
    return found == byDeviceNumber.end() ? std::string() : found->second;
}

std::string PhysicalDeviceMap::findOrAdd(ConcreteSCSIDevice &controller, uint16_t number,
                                         uint8_t code) {
    AddressList &addresses = typeMap[code];
    forwardAppendDriveNumberAddress(controller.getAddress(), number, addresses);
    allDevices.clear();
    byDeviceNumber.clear();
    return findByDeviceNumber(number);
}

std::string PhysicalDeviceMap::getTargetAddress(const std::string &address) {
    return DeviceAddress::getTargetAddress(address);
}

size_t PhysicalDeviceMap::getTargetAddressBytes(const std::string &address, unsigned char out[8]) {
    return DeviceAddress::getTargetAddressBytes(address, out);
}

std::string PhysicalDeviceMap::getParentSASAddress(const std::string &address) {
    return DeviceAddress::getParentSASAddress(address);
}

uint8_t PhysicalDeviceMap::getParentPhyId(const std::string &address) {
    return DeviceAddress::getParentPhyId(address);
}

uint8_t PhysicalDeviceMap::getPhyId(const std::string &address) {
    return DeviceAddress::getPhyId(address);
}

uint32_t PhysicalDeviceMap::getDeviceTypeCode(const std::string &address) {
    return DeviceAddress::getDeviceTypeCode(address);
}

// --- logical devices ---------------------------------------------------------------

LogicalDeviceMap::LogicalDeviceMap(ConcreteSCSIDevice &controller)
    : externalDevices(), localDevices(), controllerAddress(controller.getAddress()) {
    cachedDiscoverLogicalDevices(controllerAddress, externalDevices, localDevices);
}

Discovery::LogicalDeviceNumberMap::iterator LogicalDeviceMap::find(uint16_t number) {
    Discovery::LogicalDeviceNumberMap::iterator found = localDevices.find(number);
    if (found != localDevices.end())
        return found;
    forwardAddLogicalDriveAddress(controllerAddress, number, localDevices);
    return localDevices.find(number);
}

} // namespace SysMod
} // namespace Interface

// --- adapters ----------------------------------------------------------------------

StorageAdapterIterator::IteratorDiscoveryPredicate::IteratorDiscoveryPredicate(
    const Interface::SysMod::ControllerIdentification &identification)
    : m_identification(identification) {}

StorageAdapterIterator::IteratorDiscoveryPredicate::~IteratorDiscoveryPredicate() {}

bool StorageAdapterIterator::IteratorDiscoveryPredicate::accept(
    const DeviceAddress::Fields &fields, Discovery::EnStorageAdapterType &type) {
    unsigned int subsystem = 0;
    unsigned int device = 0;
    if (Discovery::WhiteListedAdapterType(fields, type, subsystem, device)) {
        if (type != Discovery::STORAGE_ADAPTER_CISS && type != Discovery::STORAGE_ADAPTER_SIS &&
            type != Discovery::STORAGE_ADAPTER_PQI)
            return true;
        std::string name = m_identification.lookupControllerName(std::to_string(subsystem),
                                                                 std::to_string(device));
        if (!name.empty()) {
            bool allowed = m_identification.isControllerDiscoveryAllowed(name);
            if (m_identification.usesAlternateFamilyTransport(name, type))
                type = Discovery::STORAGE_ADAPTER_PQI_ON_SIS;
            else if (m_identification.usesBsgTransport(name, fields[DeviceAddress::nodeName]))
                type = Discovery::STORAGE_ADAPTER_CISS_BSG;
            if (allowed)
                return true;
        }
    }
    return Discovery::AcceptUnlistedAdapter(fields, type);
}

StorageAdapterIterator::StorageAdapterIterator(
    const Interface::SysMod::ControllerIdentification &identification)
    : controllers(), csmiAdapters(), nvmeDevices(), otherAdapters() {
    IteratorDiscoveryPredicate predicate(identification);
    cachedDiscoverStorageAdapters(controllers, csmiAdapters, nvmeDevices, otherAdapters, predicate);
}
