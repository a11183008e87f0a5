/*
 * Represents a host bus adapter and works out an identity from whichever naming attribute it has.
 * identity tries the sources in a fixed order: device node, port WWN, SAS address, PCI location,
 * device, subsystem or marketing name, and last the device address. It yields two results: a short
 * key, which BuildUniqueId puts into the id, and an exact record, which IsSameDevice compares.
 */
#include "schemahostbusadapter.h"

#include <zlib.h>

#include "deviceaddress.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "schemavisitors.h"

namespace Interface {
namespace StorageMod {
namespace HostBusAdapter {
INTERFACE_IDENTIFIER(ATTR_NAME_DEVICE_NODE_NAME);
INTERFACE_IDENTIFIER(ATTR_NAME_DEVICE_IDE_CHANNEL);
INTERFACE_IDENTIFIER(ATTR_NAME_WWN_PORT);
INTERFACE_IDENTIFIER(ATTR_NAME_SAS_ADDRESS);
INTERFACE_IDENTIFIER(ATTR_NAME_PCI_DOMAIN);
INTERFACE_IDENTIFIER(ATTR_NAME_PCI_BUS);
INTERFACE_IDENTIFIER(ATTR_NAME_PCI_DEVICE);
INTERFACE_IDENTIFIER(ATTR_NAME_PCI_FUNCTION);
INTERFACE_IDENTIFIER(ATTR_NAME_DEVICE_ID);
INTERFACE_IDENTIFIER(ATTR_NAME_SUBSYSTEM_ID);
INTERFACE_IDENTIFIER(ATTR_NAME_MARKETING_NAME);
} // namespace HostBusAdapter
} // namespace StorageMod
} // namespace Interface

namespace Schema {

namespace HostBusAdapterIds = Interface::StorageMod::HostBusAdapter;
using Interface::SysMod::DeviceAddress;

namespace {

// Gives the zlib CRC-32 as decimal text; "123456789" becomes "3421780262". It shortens long text
// for the id, but different texts can share a value.
std::string crcText(const std::string &text) {
    uLong crc =
        ::crc32(0L, reinterpret_cast<const Bytef *>(text.data()), static_cast<uInt>(text.size()));
    return std::to_string(static_cast<unsigned int>(crc));
}

// One piece of an identity record: its length, ":", the text.
void appendPiece(std::string &record, const std::string &text) {
    // The length keeps neighbouring pieces apart: "ab" and "c" give "2:ab1:c", while "a" and "bc"
    // give "1:a2:bc".
    record += std::to_string(text.size());
    record += ':';
    record += text;
}

// The host number of a SCSI host's own adapter entry, which names no PCI
// function (bus type "OTHER", the host name "host<N>" in the access name);
// empty for every other adapter.
std::string scsiHostNumber(const std::string &address) {
    if (DeviceAddress::fieldView(address, DeviceAddress::busType) != DeviceAddress::BUS_OTHER)
        return std::string();
    std::string_view name = DeviceAddress::fieldView(address, DeviceAddress::accessName);
    const std::string_view prefix = "host";
    // "host3" becomes "3"; a name without the prefix is returned whole.
    if (name.substr(0, prefix.size()) == prefix)
        name.remove_prefix(prefix.size());
    return std::string(name);
}

} // namespace

HostBusAdapter::HostBusAdapter(const std::string &deviceAddress)
    : ConcreteSCSIDevice(deviceAddress) {
    addAttribute(Core::AttributePair(Interface::KORALMod::Device::ATTR_NAME_TYPE,
                                     Core::AttributeValue(HostBusAdapterIds::ATTR_VALUE_TYPE_HBA)));
}

HostBusAdapter::HostBusAdapter(const HostBusAdapter &other)
    : Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>,
                               HostBusAdapter>(other),
      ConcreteSCSIDevice(other), DeviceOperationRegistry<HostBusAdapter>() {}

HostBusAdapter::~HostBusAdapter() {}

// Returns the key and overwrites record. The record starts with a digit for the source used, 1 to
// 8, followed by the full text, so equal text from two different sources does not compare equal.
// Changing the order of the sources changes the ids of adapters that have more than one.
std::string HostBusAdapter::identity(std::string &record) const {
    // An identity attribute whose text is empty names nothing: two adapters
    // that both carried it would otherwise share one id.
    std::string text = getAttributeAsString(HostBusAdapterIds::ATTR_NAME_DEVICE_NODE_NAME);
    if (hasAttribute(HostBusAdapterIds::ATTR_NAME_DEVICE_NODE_NAME) && !text.empty()) {
        record = "1";
        appendPiece(record, text);
        std::string key = crcText(text);
        // The channel separates adapters that share a node name. Node "/dev/a" with channel "0"
        // gives the record "16:/dev/a1:0".
        if (hasAttribute(HostBusAdapterIds::ATTR_NAME_DEVICE_IDE_CHANNEL)) {
            std::string channel =
                getAttributeAsString(HostBusAdapterIds::ATTR_NAME_DEVICE_IDE_CHANNEL);
            appendPiece(record, channel);
            key += ":" + channel;
        }
        return key;
    }

    text = getAttributeAsString(HostBusAdapterIds::ATTR_NAME_WWN_PORT);
    if (!text.empty()) {
        record = "2";
        appendPiece(record, text);
        return text;
    }

    text.clear();
    // The SAS address is expected as a list, of which only the first entry counts, so its order
    // matters. A value of another kind or an empty list moves on to the PCI location.
    if (hasAttribute(HostBusAdapterIds::ATTR_NAME_SAS_ADDRESS)) {
        Core::AttributeValue value = getAttribute(HostBusAdapterIds::ATTR_NAME_SAS_ADDRESS);
        const Core::AttributeValueList *addresses = value.get<Core::AttributeValueList>();
        if (addresses != nullptr && !addresses->empty())
            text = addresses->begin()->text();
    }
    if (!text.empty()) {
        record = "3";
        appendPiece(record, text);
        return text;
    }

    const char *const pci[] = {
        HostBusAdapterIds::ATTR_NAME_PCI_DOMAIN, HostBusAdapterIds::ATTR_NAME_PCI_BUS,
        HostBusAdapterIds::ATTR_NAME_PCI_DEVICE, HostBusAdapterIds::ATTR_NAME_PCI_FUNCTION};
    const size_t pciCount = sizeof(pci) / sizeof(pci[0]);
    bool anyPciText = false;
    std::string location;
    record = "4";
    for (size_t i = 0; i < pciCount; ++i) {
        // A missing part is marked "-" in the record, while an empty one becomes "0:", so the two
        // differ. In the key a missing part also drops its separator.
        if (!hasAttribute(pci[i])) {
            record += '-';
            continue;
        }
        std::string part = getAttributeAsString(pci[i]);
        anyPciText = anyPciText || !part.empty();
        appendPiece(record, part);
        // Parts 0, 3, 0 and 1 give the key "0_3_0_1" and the record "41:01:31:01:1".
        location += part;
        if (i + 1 < pciCount)
            location += '_';
    }
    // If no part had text, the record built so far is discarded, since each later source assigns
    // it anew.
    if (anyPciText) {
        // Every SCSI host's own entry carries the same zeros as its PCI
        // location: its host number keeps it apart from the other hosts.
        const std::string host = scsiHostNumber(getAddress());
        if (!host.empty()) {
            // Host 2 at an all-zero location gets the key "0_0_0_0:2", and the "H" marks the host
            // piece in the record.
            record += 'H';
            appendPiece(record, host);
            location += ':' + host;
        }
        return location;
    }

    const char *const single[] = {HostBusAdapterIds::ATTR_NAME_DEVICE_ID,
                                  HostBusAdapterIds::ATTR_NAME_SUBSYSTEM_ID,
                                  HostBusAdapterIds::ATTR_NAME_MARKETING_NAME};
    for (size_t i = 0; i < sizeof(single) / sizeof(single[0]); ++i) {
        text = getAttributeAsString(single[i]);
        if (!text.empty()) {
            // Gives the source digits 5, 6 and 7 for device id, subsystem id and marketing name.
            record = std::to_string(5 + i);
            appendPiece(record, text);
            return text;
        }
    }

    // Nothing names the adapter: its own device address tells it from any
    // other adapter without identity.
    std::string address = getAddress();
    record = "8";
    appendPiece(record, address);
    // The id holds only the checksum of the address, while the record above keeps the address in
    // full.
    return ":Fallthru:" + crcText(address);
}

// Only the key is used; the record is filled and dropped. The parent does not enter the id.
std::string HostBusAdapter::BuildUniqueId() {
    std::string record;
    return "HBA:" + identity(record);
}

bool HostBusAdapter::IsSameDevice(const Core::Device *other) {
    const HostBusAdapter *adapter = dynamic_cast<const HostBusAdapter *>(other);
    if (adapter == nullptr)
        return false;
    // Compares the records, not the keys, because two node names or addresses with the same
    // checksum would have equal keys.
    std::string mine;
    std::string theirs;
    identity(mine);
    adapter->identity(theirs);
    return mine == theirs;
}

Core::OperationReturn HostBusAdapter::Perform(Core::VisitorDevice *visitor) {
    return performVisit<VisitorHostBusAdapter>(visitor, *this);
}

} // namespace Schema
