#include "controllerinfolisting.h"

#include "adapterdriverlists.h"
#include "devicenode.h"
#include "list.h"
#include "reportpages.h"
#include "storagevolumes.h"
#include "stringutils.h"

#include <cstddef>
#include <map>
#include <set>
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

const char *const adapterListingRefusedLabel = "Refused Device Node    :";

// A node refused so far, the PCI function its sysfs entry lies below, and
// whether a block said it.
struct ListedRefusal {
    Interface::SysMod::DeniedNode node;
    std::string pciFunction;
    bool said;
};

void adapterListingRefusal(Common::OutputStream &out, ListedRefusal &refusal, unsigned int indent) {
    adapterListingPut(out, std::string(indent, ' '));
    adapterListingPut(out, adapterListingRefusedLabel);
    adapterListingPut(out, refusal.node.refusalText());
    adapterListingPut(out, "\n");
    refusal.said = true;
}

// An adapter's node as the record names it: a CSMI adapter's without its
// controller number.
std::string adapterListingNode(const DeviceAddress::Fields &adapter) {
    const std::string &node = adapter[DeviceAddress::nodeName];
    return node.substr(0, node.find(Interface::SysMod::DeviceNode::CSMI_SUFFIX));
}

// Whether the adapter is the PCI function: its sysfs path ends with it.
bool adapterListingIsFunction(const DeviceAddress::Fields &adapter, const std::string &function) {
    const std::string &path = adapter[DeviceAddress::adapterId];
    return !function.empty() && path.size() > function.size() &&
           path.compare(path.size() - function.size(), function.size(), function) == 0 &&
           path[path.size() - function.size() - 1] == '/';
}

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

ListedAdapters findListedAdapters() {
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
    ListedAdapters listing;
    for (const auto &list : lists)
        for (Common::list<std::string>::const_iterator adapter = list.adapters->begin();
             adapter != list.adapters->end(); ++adapter) {
            listing.adapters.push_back(ListedAdapters::Adapter{*adapter, list.kind, {}});
            Discovery::DiscoverStorageVolumes(*adapter, listing.adapters.back().volumes);
        }
    return listing;
}

void writeAdapterListing(const ListedAdapters &listing, Common::OutputStream &out) {
    std::vector<ListedRefusal> refusals;
    std::map<std::string, std::size_t> refusalOfNode;
    for (const Interface::SysMod::DeniedNode &node : Interface::SysMod::deniedNodeRecords()) {
        refusalOfNode[node.path] = refusals.size();
        refusals.push_back(
            ListedRefusal{node, Interface::SysMod::pciFunctionOfNode(node.path), false});
    }
    for (const ListedAdapters::Adapter &adapter : listing.adapters) {
        adapterListingPut(out, adapterListingRule);
        const DeviceAddress::Fields fields = DeviceAddress::split(adapter.address);
        writeAddressFields(fields, out, adapter.kind, 0);
        std::vector<DeviceAddress::Fields> volumes;
        std::set<std::string> volumeNodes;
        for (Common::list<std::string>::const_iterator volume = adapter.volumes.begin();
             volume != adapter.volumes.end(); ++volume) {
            volumes.push_back(DeviceAddress::split(*volume));
            volumeNodes.insert(volumes.back()[DeviceAddress::nodeName]);
        }
        // The adapter's block says the refused nodes of the adapter and below
        // its function that none of its volumes' blocks says.
        if (!refusals.empty()) {
            const std::string node = adapterListingNode(fields);
            for (ListedRefusal &refusal : refusals)
                if (volumeNodes.count(refusal.node.path) == 0 &&
                    (refusal.node.path == node ||
                     adapterListingIsFunction(fields, refusal.pciFunction)))
                    adapterListingRefusal(out, refusal, 0);
        }
        for (const DeviceAddress::Fields &volume : volumes) {
            adapterListingPut(out, adapterListingRule);
            writeAddressFields(volume, out, ADAPTER_LISTING_VOLUME, 5);
            const std::map<std::string, std::size_t>::const_iterator refused =
                refusalOfNode.find(volume[DeviceAddress::nodeName]);
            if (refused != refusalOfNode.end())
                adapterListingRefusal(out, refusals[refused->second], 5);
        }
    }
    bool unsaid = false;
    for (const ListedRefusal &refusal : refusals)
        unsaid = unsaid || !refusal.said;
    if (!unsaid)
        return;
    adapterListingPut(out, adapterListingRule);
    for (ListedRefusal &refusal : refusals)
        if (!refusal.said)
            adapterListingRefusal(out, refusal, 0);
}

void writeAdapterListing(const std::string &, Common::OutputStream &out) {
    writeAdapterListing(findListedAdapters(), out);
}

} // namespace OSTRAPLN_PRIVATE
