/*
 * Turns the adapter addresses collected by StorageAdapterIterator into host bus adapter devices
 * under the root. The attributes come from the fields packed into each address and from a small
 * table of known adapters, with no command sent to the hardware here. The decimal subsystem id is
 * the link between the two: it is published on the adapter first, and the name lookups then read
 * it back as their key. An adapter whose PCI location could not be published is dropped after its
 * attributes were filled in.
 */
#include "discoverhostbusadapter.h"

#include "adapterfields.h"
#include "controlleridentification.h"
#include "deviceaddress.h"
#include "discoverarraycontroller.h"
#include "discoveryservices.h"
#include "interfaceidentifier.h"
#include "map.h"
#include "schemastorageenclosure.h"

#include <cstdio>

namespace Interface {
namespace StorageMod {
namespace ModRoot {} // namespace ModRoot

namespace HostBusAdapter {
INTERFACE_IDENTIFIER(ATTR_NAME_ADAPTER_TYPE);
INTERFACE_IDENTIFIER(ATTR_VALUE_ADAPTER_TYPE_CSMI_HBA);
INTERFACE_IDENTIFIER(ATTR_VALUE_ADAPTER_TYPE_NVME);
INTERFACE_IDENTIFIER(ATTR_VALUE_ADAPTER_TYPE_GENERIC_HBA);
INTERFACE_IDENTIFIER(ATTR_NAME_BUS_TYPE);
INTERFACE_IDENTIFIER(ATTR_VALUE_BUS_TYPE_PCI);
INTERFACE_IDENTIFIER(ATTR_NAME_SLOT);
INTERFACE_IDENTIFIER(ATTR_VALUE_SLOT_UNKNOWN);
INTERFACE_IDENTIFIER(ATTR_NAME_SUBSYSTEM_ID_HEX);
INTERFACE_IDENTIFIER(ATTR_NAME_DEVICE_ID_HEX);
INTERFACE_IDENTIFIER(ATTR_NAME_HBA_NAME);
INTERFACE_IDENTIFIER(ATTR_VALUE_HBA_NAME_TARVO_8I);
INTERFACE_IDENTIFIER(ATTR_VALUE_HBA_NAME_TARVO_8E);
INTERFACE_IDENTIFIER(ATTR_VALUE_HBA_NAME_TARVO_16I);
INTERFACE_IDENTIFIER(ATTR_VALUE_HBA_NAME_MELDA_4I);
INTERFACE_IDENTIFIER(ATTR_VALUE_HBA_NAME_MELDA_8I);
} // namespace HostBusAdapter
} // namespace StorageMod
} // namespace Interface

using AdapterFields::hexValue;
using AdapterFields::publish;
using Interface::SysMod::DeviceAddress;

namespace {

namespace HBA = Interface::StorageMod::HostBusAdapter;
namespace AC = Interface::StorageMod::ArrayController;

typedef Common::map<std::string, std::string, Common::less<std::string>> TextMap;

// Doubles as the mark for "no table row": publishAdapterAttributes compares the lookup result with
// it before turning to the name in the address.
const char *const GENERIC_MARKETING_NAME = "Host Bus Adapter";

// The maker's own adapters by subsystem id (subsystem vendor 0x10F0, as
// decimal texts of vendor << 16 | device).
struct AdapterRow {
    // Kept as decimal text because it is matched against the published attribute, which
    // std::to_string makes. For example 0x10F0 << 16 | 0x4A01 is 0x10F04A01, or 284183041.
    const char *subsystemId;
    const char *codeName;
    const char *marketingName;
};
const AdapterRow ADAPTER_ROWS[] = {
    {"284183041", "ATTR_VALUE_HBA_NAME_TARVO_8I", "Zenta Tarvo 8i SAS Host Bus Adapter"},   // 4A01
    {"284183042", "ATTR_VALUE_HBA_NAME_TARVO_8E", "Zenta Tarvo 8e SAS Host Bus Adapter"},   // 4A02
    {"284183043", "ATTR_VALUE_HBA_NAME_TARVO_16I", "Zenta Tarvo 16i SAS Host Bus Adapter"}, // 4A03
    {"284183044", "ATTR_VALUE_HBA_NAME_MELDA_4I",
     "Zenta Melda 4i Tri-Mode Host Bus Adapter"}, // 4A04
    {"284183045", "ATTR_VALUE_HBA_NAME_MELDA_8I",
     "Zenta Melda 8i Tri-Mode Host Bus Adapter"}, // 4A05
};

// Filled on first use by lookupHbaMarketingName.
TextMap s_hbaMarketingNames;

// Eight digits and the terminator fill the 9 bytes exactly, and a 32-bit value never needs more.
// Zero gives "00000000".
std::string hex8(uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof(text), "%08X", value);
    return text;
}

} // namespace

namespace Operations {

DiscoverHostBusAdapter::DiscoverHostBusAdapter()
    : DiscoverHostBusAdapter(ControllerIdentity::builtInTables()) {}

// Only the address of the tables is stored, so the tables must outlive this operation.
DiscoverHostBusAdapter::DiscoverHostBusAdapter(
    const ControllerIdentity::ControllerIdentityTables &tables)
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION),
      m_tables(&tables) {}

DiscoverHostBusAdapter::~DiscoverHostBusAdapter() {}

std::string DiscoverHostBusAdapter::name() {
    return Interface::StorageMod::ModRoot::OPERATION_DISCOVER_HOST_BUS_ADAPTERS;
}

int DiscoverHostBusAdapter::type() { return TYPE_DISCOVER; }

// Handles CSMI adapters first, then NVMe devices, then the rest, which is also the order in which
// they are added to the root. The result is the default one however many adapters are kept, even
// none.
Core::OperationReturn DiscoverHostBusAdapter::visit(Schema::ModRoot &root) {
    ControllerIdentificationTables identification(*m_tables);
    StorageAdapterIterator adapters(identification);
    // Points at the lists inside the iterator object rather than copying them; that object lives
    // until the end of the method.
    const Common::list<std::string> *lists[] = {&adapters.csmiAdapters, &adapters.nvmeDevices,
                                                &adapters.otherAdapters};
    for (const Common::list<std::string> *list : lists)
        for (Common::list<std::string>::const_iterator it = list->begin(); it != list->end();
             ++it) {
            Schema::HostBusAdapter *adapter = new Schema::HostBusAdapter(*it);
            // Takes ownership at once, so an adapter that is not added to the root is released at
            // the end of the round. The plain pointer remains only for the typed call below.
            Core::DevicePtr device(adapter);
            if (publishAdapterAttributes(*adapter, *it))
                root.AddDevice(device);
        }
    return Core::OperationReturn();
}

// Publishes everything it can and returns whether the PCI location was published. The caller uses
// that result alone to keep or drop the adapter.
bool DiscoverHostBusAdapter::publishAdapterAttributes(Schema::HostBusAdapter &adapter,
                                                      const std::string &address) {
    const DeviceAddress::Fields fields = DeviceAddress::split(address);

    // A kind that is neither CSMI nor NVMe, an empty one included, is reported as a generic
    // adapter.
    const std::string &kind = fields[DeviceAddress::deviceKind];
    publish(adapter, HBA::ATTR_NAME_ADAPTER_TYPE,
            kind == DeviceAddress::KIND_CSMI_HBA      ? HBA::ATTR_VALUE_ADAPTER_TYPE_CSMI_HBA
            : kind == DeviceAddress::KIND_NVME_DEVICE ? HBA::ATTR_VALUE_ADAPTER_TYPE_NVME
                                                      : HBA::ATTR_VALUE_ADAPTER_TYPE_GENERIC_HBA);
    const uint32_t subsystemId = hexValue(fields[DeviceAddress::pciSubsystemId]);
    const uint32_t deviceId = hexValue(fields[DeviceAddress::pciDeviceId]);
    publish(adapter, HBA::ATTR_NAME_BUS_TYPE, HBA::ATTR_VALUE_BUS_TYPE_PCI);

    // The outcome is held until the end, so a missing location does not stop the remaining
    // attributes.
    const bool located = AdapterFields::publishPciLocation(
        adapter, fields[DeviceAddress::pciLocation], HBA::ATTR_NAME_PCI_DOMAIN,
        HBA::ATTR_NAME_PCI_BUS, HBA::ATTR_NAME_PCI_DEVICE, HBA::ATTR_NAME_PCI_FUNCTION);

    // Stays "UNKNOWN" unless the descriptor has the kind letter S: "S:3" gives slot "3", while
    // another letter before the colon leaves the slot unknown.
    std::string slot = "UNKNOWN";
    const std::string &descriptor = fields[DeviceAddress::slot];
    if (descriptor != "UNKNOWN") {
        std::string kindLetter, rest;
        AdapterFields::splitAtColon(descriptor, kindLetter, rest);
        if (kindLetter == "S")
            slot = rest;
    }
    // The working text is translated to the interface's own value here. This also covers a
    // descriptor whose part after the colon is itself "UNKNOWN".
    publish(adapter, HBA::ATTR_NAME_SLOT, slot == "UNKNOWN" ? HBA::ATTR_VALUE_SLOT_UNKNOWN : slot);

    // Must come before the two name lookups below, which find their row by this attribute; without
    // it neither would match a row.
    publish(adapter, HBA::ATTR_NAME_SUBSYSTEM_ID, std::to_string(subsystemId));
    publish(adapter, HBA::ATTR_NAME_SUBSYSTEM_ID_HEX, hex8(subsystemId));
    publish(adapter, HBA::ATTR_NAME_DEVICE_ID, std::to_string(deviceId));
    publish(adapter, HBA::ATTR_NAME_DEVICE_ID_HEX, hex8(deviceId));

    publishHbaCodeName(adapter);
    std::string marketing = lookupHbaMarketingName(adapter);
    // A table name wins over the name in the address, which replaces only the generic name and
    // only when it is not empty.
    if (marketing == GENERIC_MARKETING_NAME && !fields[DeviceAddress::adapterName].empty())
        marketing = fields[DeviceAddress::adapterName];
    publish(adapter, AC::ATTR_NAME_MARKETING_NAME, marketing);
    // A fixed value: no state of the adapter is examined for it.
    publish(adapter, AC::ATTR_NAME_STATUS, AC::ATTR_VALUE_STATUS_OK);

    publish(adapter, AC::ATTR_NAME_FIRMWARE_VERSION, fields[DeviceAddress::firmwareVersion]);
    publish(adapter, AC::ATTR_NAME_OPTION_ROM_VERSION, fields[DeviceAddress::optionRomVersion]);
    publish(adapter, Interface::StorageMod::StorageEnclosure::ATTR_NAME_SERIAL_NUMBER,
            fields[DeviceAddress::serialNumber]);
    publish(adapter, HBA::ATTR_NAME_DEVICE_NODE_NAME, fields[DeviceAddress::nodeName]);
    publish(adapter, HBA::ATTR_NAME_DEVICE_IDE_CHANNEL, fields[DeviceAddress::ideChannel]);
    return located;
}

// Leaves the name attribute out when the subsystem id is missing or has no row, unlike the
// marketing name, which falls back to a generic text.
void DiscoverHostBusAdapter::publishHbaCodeName(Schema::HostBusAdapter &adapter) {
    // Shared by all instances and filled on the first call that gets past the attribute test;
    // later calls find it filled.
    static TextMap codeNames;
    if (!adapter.hasAttribute(HBA::ATTR_NAME_SUBSYSTEM_ID))
        return;
    if (codeNames.empty())
        for (const AdapterRow &row : ADAPTER_ROWS)
            codeNames[row.subsystemId] = row.codeName;
    // Subsystem id 0x10F04A04, for instance, is stored as "284183044" and finds the Melda 4i row.
    auto row = codeNames.find(adapter.getAttributeAsString(HBA::ATTR_NAME_SUBSYSTEM_ID));
    if (row != codeNames.end())
        publish(adapter, HBA::ATTR_NAME_HBA_NAME, row->second);
}

// Returns a usable text in every case: the row's name, or the generic name when the id is missing
// or not listed.
std::string DiscoverHostBusAdapter::lookupHbaMarketingName(Schema::HostBusAdapter &adapter) {
    if (s_hbaMarketingNames.empty())
        for (const AdapterRow &row : ADAPTER_ROWS)
            s_hbaMarketingNames[row.subsystemId] = row.marketingName;
    if (!adapter.hasAttribute(HBA::ATTR_NAME_SUBSYSTEM_ID))
        return GENERIC_MARKETING_NAME;
    auto row = s_hbaMarketingNames.find(adapter.getAttributeAsString(HBA::ATTR_NAME_SUBSYSTEM_ID));
    return row != s_hbaMarketingNames.end() ? row->second : std::string(GENERIC_MARKETING_NAME);
}

} // namespace Operations
