#include "controllerinfolisting.h"

#include "adapterdriverlists.h"
#include "list.h"
#include "reportpages.h"
#include "storagevolumes.h"
#include "stringutils.h"

#include <cstddef>
#include <string>

namespace OSTRAPLN_PRIVATE {

using Interface::SysMod::DeviceAddress;
namespace Discovery = Interface::SysMod::Discovery;

namespace {

// Labels of the 28 address fields and the kinds that print each: bit 0 the
// array controller, bit 1 the CSMI controller and the other adapters, bit 2
// the volume.
struct AdapterListingField {
    const char *label;
    unsigned int kinds;
};

const AdapterListingField adapterListingFields[DeviceAddress::FIELD_COUNT] = {
    {"PCI Vendor/Device ID   :", 3u}, {"PCI SS Vendor/Device ID:", 3u},
    {"PCI Device class       :", 3u}, {"Device Base ID         :", 7u},
    {"Device Node            :", 7u}, {"Slot Info              :", 3u},
    {"Serial Number          :", 7u}, {"Firmware Version       :", 2u},
    {"Option ROM Version     :", 2u}, {"Controller Status      :", 3u},
    {"Driver Type            :", 3u}, {"Driver ID              :", 3u},
    {"Driver Name            :", 3u}, {"Driver Version         :", 3u},
    {"Driver IO BypassSupport:", 3u}, {"PCI Address (DBDF)     :", 3u},
    {"Volume OS Name         :", 4u}, {"OS Description         :", 7u},
    {"Volume Unique ID       :", 4u}, {"Device Index           :", 4u},
    {"Protocol Type          :", 7u}, {"Protocol Address       :", 3u},
    {"Bus Type               :", 4u}, {"Device Type            :", 7u},
    {"Parent Protocol Address:", 3u}, {"Device Model           :", 4u},
    {"Volume In Use          :", 4u}, {"IDE Channel            :", 7u},
};

bool adapterListingSelects(int kind, size_t field) {
    switch (kind) {
    case ADAPTER_LISTING_ARRAY_CONTROLLER:
        return (adapterListingFields[field].kinds & 1u) != 0;
    case ADAPTER_LISTING_CSMI_CONTROLLER:
    case ADAPTER_LISTING_OTHER_ADAPTER:
        return (adapterListingFields[field].kinds & 2u) != 0;
    case ADAPTER_LISTING_VOLUME:
        return (adapterListingFields[field].kinds & 4u) != 0;
    default:
        return true;
    }
}

void adapterListingPut(Common::OutputStream &out, const std::string &text) {
    const size_t length = text.size();
    out.write(text.data(), length);
}

const char *const adapterListingRule =
    "***********************************************************\n";

} // namespace

SysTestPredicate::~SysTestPredicate() {}

bool SysTestPredicate::accept(const DeviceAddress::Fields &fields,
                              Discovery::EnStorageAdapterType &type) {
    unsigned int subsystem = 0;
    unsigned int device = 0;
    if (Discovery::WhiteListedAdapterType(fields, type, subsystem, device))
        return true;
    return Discovery::AcceptUnlistedAdapter(fields, type);
}

void writeAddressFields(const DeviceAddress::Fields &fields, Common::OutputStream &out, int kind,
                        unsigned int indent) {
    const std::string blanks(indent, ' ');
    for (size_t field = 0; field < fields.size(); ++field) {
        if (!adapterListingSelects(kind, field))
            continue;
        adapterListingPut(out, blanks);
        adapterListingPut(out, adapterListingFields[field].label);
        // A field can hold what a device reported (a model, a serial
        // number): shown up to its first unprintable byte.
        const std::string text = Common::printablePrefix(fields[field]);
        adapterListingPut(out, field == DeviceAddress::nodeName ? Common::toUpper(text) : text);
        adapterListingPut(out, "\n");
    }
}

// Array controllers, CSMI controllers, other adapters, NVMe devices, each
// followed by its operating-system volumes; every block opens with a rule.
void writeAdapterListing(const std::string &, Common::OutputStream &out) {
    SysTestPredicate predicate;
    Common::list<std::string> controllers, csmiAdapters, nvmeDevices, otherAdapters;
    Discovery::DiscoverStorageAdapters(controllers, csmiAdapters, nvmeDevices, otherAdapters,
                                       predicate);
    const struct {
        const Common::list<std::string> *adapters;
        int kind;
    } lists[] = {{&controllers, ADAPTER_LISTING_ARRAY_CONTROLLER},
                 {&csmiAdapters, ADAPTER_LISTING_CSMI_CONTROLLER},
                 {&otherAdapters, ADAPTER_LISTING_OTHER_ADAPTER},
                 {&nvmeDevices, ADAPTER_LISTING_OTHER_ADAPTER}};
    for (const auto &list : lists)
        for (Common::list<std::string>::const_iterator adapter = list.adapters->begin();
             adapter != list.adapters->end(); ++adapter) {
            adapterListingPut(out, adapterListingRule);
            writeAddressFields(DeviceAddress::split(*adapter), out, list.kind, 0);
            Common::list<std::string> volumes;
            Discovery::DiscoverStorageVolumes(*adapter, volumes);
            for (Common::list<std::string>::const_iterator volume = volumes.begin();
                 volume != volumes.end(); ++volume) {
                adapterListingPut(out, adapterListingRule);
                writeAddressFields(DeviceAddress::split(*volume), out, ADAPTER_LISTING_VOLUME, 5);
            }
        }
}

} // namespace OSTRAPLN_PRIVATE
