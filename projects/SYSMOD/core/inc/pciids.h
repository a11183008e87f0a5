#ifndef VARDEX_SYSMOD_PCIIDS_H
#define VARDEX_SYSMOD_PCIIDS_H

#include <string>

// Adapter display names from the PCI id database that Linux distributions
// install (the pci.ids text format). The file is read afresh on every
// lookup, below the system interface's file-system root.
namespace Interface {
namespace SysMod {
namespace Discovery {

// The databases, tried in this order: the first that is a regular file, or
// a symbolic link that leads to one.
extern const char *const PCI_IDS_PATH;          // "/usr/share/hwdata/pci.ids"
extern const char *const PCI_IDS_FALLBACK_PATH; // "/usr/share/pci.ids"
extern const char *const PCI_IDS_DEBIAN_PATH;   // "/usr/share/misc/pci.ids"

// ids: vendor id and device id as sysfs writes them, four lower-case hex
// digits each, run together. The device name of the device line with that id
// in the vendor's own block (up to the next vendor line or the class
// section); "Adapter: " + vendor name when the block does not list it; empty
// when there is no database or the vendor is not listed. Only whole lines
// count: the piece that continues a long line is never a vendor or device
// line, whatever it begins with.
std::string LookupAdapterName(const std::string &ids);

} // namespace Discovery
} // namespace SysMod
} // namespace Interface

#endif
