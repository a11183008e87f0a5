#ifndef VARDEX_SYSMOD_LOGICALDEVICEDISCOVERY_H
#define VARDEX_SYSMOD_LOGICALDEVICEDISCOVERY_H

#include "discoverphysicaldevices.h"
#include "list.h"
#include "map.h"

#include <cstdint>
#include <string>

// The logical devices a controller exposes, from its extended logical LUN
// report: its own (local) logical drives filed by logical-drive number, and
// the logical devices of external controllers reached through it, listed in
// report order. A local logical drive the report left out can be added by
// number, named by the "BMIC:" form.
namespace Interface {
namespace SysMod {
namespace Discovery {

// Logical-drive number to device address text, ascending by number.
typedef Common::map<unsigned short, std::string, Common::less<unsigned short>>
    LogicalDeviceNumberMap;

// A controller model whose external logical-device identifiers come with each
// 4-byte group reversed; recognised by its PCI subsystem identity (address
// field 1: the maker's PCI vendor id and the model's subsystem device id, 8
// upper-case hex digits).
struct ExternalIdentifierQuirk {
    const char *name;
    const char *pciSubsystemId;
};

// The known rows (terminated by a row with a null name).
extern const ExternalIdentifierQuirk EXTERNAL_IDENTIFIER_QUIRKS[];

// True when field 1 of a controller names a model of the quirk table.
bool reordersExternalIdentifiers(const std::string &pciSubsystemId);

// The unique identifier of a logical LUN entry (bytes 8-23) as 32 hex digits,
// with each 4-byte group reversed when reordered is true. Empty when the view
// holds no whole entry.
std::string logicalUniqueId(const Common::BoundedReader &entry, bool reordered);

// Reads the report (opcode 0xC4 for a controller whose field 20 is 2, else
// 0xC2) into the external list and the local map (both cleared first; a later
// local entry replaces an earlier one of the same number). Returns the number
// of report entries read, 0 when a request failed or the report was empty.
unsigned int DiscoverLogicalDevices(const std::string &address, AddressList &externalDevices,
                                    LogicalDeviceNumberMap &localDevices);

// Adds the "BMIC:" address of local logical drive number to the map. False,
// with the map unchanged, when the number is already there.
bool AddLogicalDriveAddress(const std::string &address, uint16_t number,
                            LogicalDeviceNumberMap &localDevices);

} // namespace Discovery
} // namespace SysMod
} // namespace Interface

#endif
