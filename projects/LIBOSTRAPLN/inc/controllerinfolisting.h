#ifndef VARDEX_LIBOSTRAPLN_CONTROLLERINFOLISTING_H
#define VARDEX_LIBOSTRAPLN_CONTROLLERINFOLISTING_H

#include "deviceaddress.h"
#include "list.h"
#include "outputstream.h"
#include "storageadapterdiscovery.h"

#include <string>
#include <vector>

// The pieces of the adapter listing (writeAdapterListing, reportpages.h):
// its discovery filter, the adapters and volumes it found, and the printing
// of one device address record.
namespace OSTRAPLN_PRIVATE {

// Filters by the driver lists alone: a white-listed driver keeps its list
// type (when fields 0 and 1 read as hexadecimal ids), a black-listed one is
// dropped, every other adapter is kept as a plain adapter (type 9).
class SysTestPredicate : public Interface::SysMod::Discovery::StorageAdapterDiscoveryPredicate {
public:
    ~SysTestPredicate() override;
    bool accept(const Interface::SysMod::DeviceAddress::Fields &fields,
                Interface::SysMod::Discovery::EnStorageAdapterType &type) override;
};

// Which fields writeAddressFields prints; any other number prints all 28.
enum AdapterListingKind {
    ADAPTER_LISTING_ARRAY_CONTROLLER = 0,
    ADAPTER_LISTING_CSMI_CONTROLLER = 1,
    ADAPTER_LISTING_OTHER_ADAPTER = 2, // plain host bus adapters and NVMe devices
    ADAPTER_LISTING_VOLUME = 3
};

// The fields the kind selects, in field order, one a line: indent blanks,
// the field's 24-character label and its text (field 4, the device node, in
// capitals).
void writeAddressFields(const Interface::SysMod::DeviceAddress::Fields &fields,
                        Common::OutputStream &out, int kind, unsigned int indent);

// What the listing found: each adapter's address text and listing kind, with
// the address texts of its volumes. Found once (the volumes' nodes are opened
// then) and written later: a report bound for an archive finds it before its
// walk, so that the nodes it opens and the system refuses stand in the
// report's errors, and the archive's tree dump writes it.
struct ListedAdapters {
    struct Adapter {
        std::string address;
        int kind;
        Common::list<std::string> volumes;
    };
    std::vector<Adapter> adapters;
};

// Array controllers, CSMI controllers, other adapters, NVMe devices, each
// with its operating-system volumes.
ListedAdapters findListedAdapters();

// The listing found: every block opens with a rule; an adapter's fields, then
// each of its volumes' fields (indent 5). A node the system refused so far
// (Interface::SysMod::deniedNodeRecords) is said, "Refused Device Node    :"
// and what was refused, in the block of the volume it is the node of, else of
// the adapter it is the node of or whose PCI function its sysfs entry lay
// below when it was refused, else in a block of its own after the others.
void writeAdapterListing(const ListedAdapters &listing, Common::OutputStream &out);

} // namespace OSTRAPLN_PRIVATE

#endif
