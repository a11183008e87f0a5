#include "controllerinfolisting.h"

#include "adapterdriverlists.h"
#include "devicenode.h"
#include "list.h"
#include "reportpages.h"
#include "storagevolumes.h"
#include "stringutils.h"

#include <algorithm>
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

// A node refused so far, and whether a block said it.
struct ListedRefusal {
    Interface::SysMod::DeniedNode node;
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

// The PCI function an adapter may be: the last component of its sysfs path
// (empty without one).
std::string adapterListingFunction(const DeviceAddress::Fields &adapter) {
    const std::string &path = adapter[DeviceAddress::adapterId];
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(slash + 1);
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
    // Each refused node's, and those of the nodes below each PCI function,
    // in the order refused: each block finds its own at once.
    std::map<std::string, std::size_t> refusalOfNode;
    std::map<std::string, std::vector<std::size_t>> refusalsBelow;
    for (const Interface::SysMod::DeniedNode &node : Interface::SysMod::deniedNodeRecords()) {
        refusalOfNode[node.path] = refusals.size();
        if (!node.pciFunction.empty())
            refusalsBelow[node.pciFunction].push_back(refusals.size());
        refusals.push_back(ListedRefusal{node, false});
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
        std::vector<std::size_t> own;
        const std::map<std::string, std::size_t>::const_iterator ofNode =
            refusalOfNode.find(adapterListingNode(fields));
        if (ofNode != refusalOfNode.end())
            own.push_back(ofNode->second);
        const std::map<std::string, std::vector<std::size_t>>::const_iterator below =
            refusalsBelow.find(adapterListingFunction(fields));
        if (below != refusalsBelow.end())
            own.insert(own.end(), below->second.begin(), below->second.end());
        std::sort(own.begin(), own.end());
        own.erase(std::unique(own.begin(), own.end()), own.end());
        for (const std::size_t index : own)
            if (volumeNodes.count(refusals[index].node.path) == 0)
                adapterListingRefusal(out, refusals[index], 0);
        for (const DeviceAddress::Fields &volume : volumes) {
            adapterListingPut(out, adapterListingRule);
            writeAddressFields(volume, out, ADAPTER_LISTING_VOLUME, 5);
            const std::map<std::string, std::size_t>::const_iterator refused =
                refusalOfNode.find(volume[DeviceAddress::nodeName]);
            if (refused != refusalOfNode.end())
                adapterListingRefusal(out, refusals[refused->second], 5);
        }
    }
    if (std::all_of(refusals.begin(), refusals.end(),
                    [](const ListedRefusal &refusal) { return refusal.said; }))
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
