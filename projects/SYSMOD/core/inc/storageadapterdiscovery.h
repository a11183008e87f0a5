#ifndef VARDEX_SYSMOD_STORAGEADAPTERDISCOVERY_H
#define VARDEX_SYSMOD_STORAGEADAPTERDISCOVERY_H

#include "adapterdriverlists.h"
#include "deviceaddress.h"
#include "list.h"

#include <string>

// Storage adapter discovery: every RAID controller, CSMI SAS host bus
// adapter, NVMe device and other SCSI host adapter of the machine, found in
// sysfs (below the system interface's file-system root), typed by the
// caller's predicate, given its device node, probed when it is a RAID
// controller, and handed back as one device address text per adapter.
namespace Interface {
namespace SysMod {
namespace Discovery {

// The caller's policy: which adapters of the PCI pass (and which SCSI hosts
// of the "nvvr" driver) to keep, and as which type. accept receives the
// adapter's fields (0 to 4, 11 and 12 filled; field 4 is the node found, if
// any) and answers true to keep it, storing its type in type. The base class
// keeps every adapter as STORAGE_ADAPTER_DUMB.
class StorageAdapterDiscoveryPredicate {
public:
    StorageAdapterDiscoveryPredicate() {}
    virtual ~StorageAdapterDiscoveryPredicate();
    virtual bool accept(const DeviceAddress::Fields &fields, EnStorageAdapterType &type);
};

// The steps that the predicates of the driver lists share.
// WhiteListedAdapterType: true, with the driver's white-list type in type and
// the ids in subsystem and device, when fields 1 and 0 read as hexadecimal
// ids (Common::hexStringToUInt32) and the driver of field 11 is white-listed;
// false otherwise, type untouched.
bool WhiteListedAdapterType(const DeviceAddress::Fields &fields, EnStorageAdapterType &type,
                            unsigned int &subsystem, unsigned int &device);
// For an adapter that the white list did not take: false, type untouched,
// when its driver is black-listed; else true with STORAGE_ADAPTER_DUMB.
bool AcceptUnlistedAdapter(const DeviceAddress::Fields &fields, EnStorageAdapterType &type);

// The maker's PCI vendor id (four upper-case hex digits) that fields 0 and 1
// of an accepted "nvvr" SCSI host begin with, followed by "F000".
extern const char *const MAKER_PCI_VENDOR_ID; // "10F0"

// The CSMI control node shared by the controllers of the CSMI driver; the
// controller number follows DeviceNode::CSMI_SUFFIX.
extern const char *const CSMI_CONTROL_NODE; // "/dev/mpt2ctl"
enum { CSMI_MAX_CONTROLLER_NUMBER = 255 };

// Fills the driver white list when it is empty, then appends (never clears)
// one joined address per adapter:
// - controllers: RAID controllers that passed their probe, controllers
//   reported as "MISSING_NODE" or "BAD_DRIVER", probed "nvvr" hosts;
// - csmiAdapters: CSMI host bus adapters matched to a CSMI controller number;
// - nvmeDevices: NVMe devices;
// - otherAdapters: plain adapters, controllers whose probe failed, CSMI
//   candidates left unmatched, SCSI hosts of drivers outside the white list
//   (but "usb-storage" and "ahci"), "nvvr" hosts without a successful probe.
// An adapter the predicate refuses is in no list.
void DiscoverStorageAdapters(Common::list<std::string> &controllers,
                             Common::list<std::string> &csmiAdapters,
                             Common::list<std::string> &nvmeDevices,
                             Common::list<std::string> &otherAdapters,
                             StorageAdapterDiscoveryPredicate &predicate);

// The PCI location of a PCI address base name of the form DDDD:BB:SS.F, all
// hexadecimal digits (upper-cased domain, bus and slot, "0", function): ten
// characters, or with a domain of five to eight digits (a volume management
// device's 10000) as many more; false, with location unchanged, for any
// other form.
bool PciLocationFromAddress(const std::string &baseName, std::string &location);

} // namespace Discovery
} // namespace SysMod
} // namespace Interface

#endif
