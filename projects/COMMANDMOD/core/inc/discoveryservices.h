#ifndef VARDEX_COMMANDMOD_DISCOVERYSERVICES_H
#define VARDEX_COMMANDMOD_DISCOVERYSERVICES_H

#include "adapterdriverlists.h"
#include "deviceaddress.h"
#include "discoverphysicaldevices.h"
#include "list.h"
#include "logicaldevicediscovery.h"
#include "map.h"
#include "storageadapterdiscovery.h"
#include "volumesizes.h"

#include <cstddef>
#include <cstdint>
#include <string>

class ConcreteSCSIDevice;

// What the discover operations know of the operating system's view of the
// storage: the storage adapters, the devices behind a controller, its
// logical devices, the block devices of an adapter and the mounted parts of
// a volume. Each service is a value made on the caller's stack, filled when
// it is constructed (through the cached discoveries, so one re-enumeration
// runs each discovery once) and dropped at the end of the operation. The
// services keep no global state and report no errors: a failed or empty
// discovery gives empty lists and maps.
namespace Interface {
namespace SysMod {

// What the adapter policy asks of the controller identification tables. The
// tables live with the storage model above this layer, which passes them in.
class ControllerIdentification {
public:
    virtual ~ControllerIdentification();
    // The controller-name identifier of a PCI identity (each argument the
    // decimal text of vendor id << 16 | device id); empty when unknown.
    virtual std::string lookupControllerName(const std::string &subsystemId,
                                             const std::string &deviceId) const = 0;
    // Whether the allowed-controller setting admits the named controller.
    virtual bool isControllerDiscoveryAllowed(const std::string &name) const = 0;
    // A controller of the alternate firmware family under the SIS driver.
    virtual bool usesAlternateFamilyTransport(const std::string &name,
                                              Discovery::EnStorageAdapterType type) const = 0;
    // A controller reached through a bsg node.
    virtual bool usesBsgTransport(const std::string &name, const std::string &node) const = 0;
};

// The block devices of an adapter (storage-volume address texts), cached per adapter.
Common::list<std::string> getStorageVolumes(const std::string &adapterAddress);

// The mounted parts of one storage volume; not cached.
Common::list<Discovery::PartitionInfo> getDiskExtents(const std::string &volumeAddress);

// The physical devices behind a controller by device-type code, and by
// device number on demand.
class PhysicalDeviceMap {
public:
    typedef Common::list<std::string> AddressList;
    typedef AddressList::iterator iterator;

    explicit PhysicalDeviceMap(ConcreteSCSIDevice &controller);

    // The addresses of one code; a code without devices first gets an empty entry.
    iterator begin(uint8_t code);
    iterator end(uint8_t code);
    // Number of addresses of a code; inserts nothing.
    size_t count(uint8_t code);

    // Every address, by ascending code and within a code in list order.
    iterator allBegin();
    // The end of that list; builds nothing.
    iterator allEnd();

    // The address whose field 19 is the number (the later one of two with
    // the same number); empty when none is.
    std::string findByDeviceNumber(uint16_t number);
    // Appends the by-number address of the device to the list of the code
    // (array controllers only) and returns findByDeviceNumber of the number.
    // The address lives in this map only.
    std::string findOrAdd(ConcreteSCSIDevice &controller, uint16_t number, uint8_t code);

    // The device address accessors of the same names.
    static std::string getTargetAddress(const std::string &address);
    static size_t getTargetAddressBytes(const std::string &address, unsigned char out[8]);
    static std::string getParentSASAddress(const std::string &address);
    static uint8_t getParentPhyId(const std::string &address);
    static uint8_t getPhyId(const std::string &address);
    static uint32_t getDeviceTypeCode(const std::string &address);

    Discovery::DeviceTypeMap typeMap;
    AddressList allDevices;
    Common::map<unsigned short, std::string, Common::less<unsigned short>> byDeviceNumber;

private:
    void buildAllDevices();
};

// The logical devices of a controller by logical-drive number.
class LogicalDeviceMap {
public:
    explicit LogicalDeviceMap(ConcreteSCSIDevice &controller);

    // The entry of a local logical drive; a number that the report left out
    // gets its "BMIC:" address, which lives in this map only.
    Discovery::LogicalDeviceNumberMap::iterator find(uint16_t number);

    Discovery::AddressList externalDevices;
    Discovery::LogicalDeviceNumberMap localDevices;
    std::string controllerAddress;
};

} // namespace SysMod
} // namespace Interface

// The storage adapters of the machine in the four lists of the adapter
// discovery: RAID controllers, CSMI host bus adapters, NVMe devices and other
// adapters. While the command cache is on, every iterator receives copies of
// the lists that the first one built.
class StorageAdapterIterator {
public:
    // The adapter policy: white-listed RAID drivers keep their type when the
    // identification tables name the controller and the allowed-controller
    // setting admits it; the other white-listed drivers keep theirs; every
    // other adapter becomes a plain adapter unless its driver is black-listed.
    class IteratorDiscoveryPredicate
        : public Interface::SysMod::Discovery::StorageAdapterDiscoveryPredicate {
    public:
        explicit IteratorDiscoveryPredicate(
            const Interface::SysMod::ControllerIdentification &identification);
        ~IteratorDiscoveryPredicate() override;
        bool accept(const Interface::SysMod::DeviceAddress::Fields &fields,
                    Interface::SysMod::Discovery::EnStorageAdapterType &type) override;

    private:
        const Interface::SysMod::ControllerIdentification &m_identification;
    };

    explicit StorageAdapterIterator(
        const Interface::SysMod::ControllerIdentification &identification);

    Common::list<std::string> controllers;
    Common::list<std::string> csmiAdapters;
    Common::list<std::string> nvmeDevices;
    Common::list<std::string> otherAdapters;
};

#endif
