#ifndef VARDEX_LIBOSTRAPLN_CONTROLLERINFOLISTING_H
#define VARDEX_LIBOSTRAPLN_CONTROLLERINFOLISTING_H

#include "deviceaddress.h"
#include "outputstream.h"
#include "storageadapterdiscovery.h"

// The pieces of the adapter listing (writeAdapterListing, reportpages.h):
// its discovery filter and the printing of one device address record.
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

} // namespace OSTRAPLN_PRIVATE

#endif
