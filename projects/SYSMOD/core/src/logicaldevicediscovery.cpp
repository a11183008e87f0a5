// Logical devices of a controller from its extended logical LUN report.
#include "logicaldevicediscovery.h"

#include "deviceaddress.h"
#include "stringutils.h"

namespace Interface {
namespace SysMod {
namespace Discovery {

namespace {

enum { UNIQUE_ID_OFFSET = 8, UNIQUE_ID_SIZE = 16, EXTERNAL_FLAG = 4 };

} // namespace

// The subsystem identity is this build's setting for the one controller model
// known to send its external identifiers reordered.
const ExternalIdentifierQuirk EXTERNAL_IDENTIFIER_QUIRKS[] = {
    {"external identifiers in reversed 4-byte groups", "10F00A47"},
    {nullptr, nullptr},
};

bool reordersExternalIdentifiers(const std::string &pciSubsystemId) {
    for (const ExternalIdentifierQuirk *row = EXTERNAL_IDENTIFIER_QUIRKS; row->name != nullptr;
         ++row)
        if (pciSubsystemId == row->pciSubsystemId)
            return true;
    return false;
}

std::string logicalUniqueId(const Common::BoundedReader &entry, bool reordered) {
    uint8_t id[UNIQUE_ID_SIZE];
    if (!entry.contains(0, LUN_REPORT_ENTRY_SIZE) ||
        !entry.copyOut(UNIQUE_ID_OFFSET, sizeof(id), id, sizeof(id)))
        return std::string();
    if (reordered) {
        uint8_t turned[UNIQUE_ID_SIZE];
        for (size_t i = 0; i < UNIQUE_ID_SIZE; ++i)
            turned[i] = id[(i / 4) * 4 + (3 - i % 4)];
        return DeviceAddress::bytesToHex(turned, sizeof(turned));
    }
    return DeviceAddress::bytesToHex(id, sizeof(id));
}

unsigned int DiscoverLogicalDevices(const std::string &address, AddressList &externalDevices,
                                    LogicalDeviceNumberMap &localDevices) {
    externalDevices.clear();
    localDevices.clear();
    DeviceAddress::Fields controller;
    DeviceAddress::split(address, controller);

    uint16_t protocol =
        Common::toInteger<unsigned short>(controller[DeviceAddress::protocolNumber]);
    uint8_t opcode = protocol == DeviceAddress::PROTOCOL_SIS ? OPCODE_REPORT_SIS_LOGICAL_LUNS
                                                             : OPCODE_REPORT_LOGICAL_LUNS;
    LunReport report;
    if (!ReadExtendedLunReport(address, opcode, LUN_REPORT_FORMAT_LOGICAL, report))
        return 0;

    const bool reordered = reordersExternalIdentifiers(controller[DeviceAddress::pciSubsystemId]);
    unsigned int count = 0;
    for (size_t i = 0; i < report.entryCount; ++i) {
        Common::BoundedReader entry = report.entry(i);
        uint8_t lun[8];
        uint8_t numberLow = 0, numberHigh = 0, external = 0;
        if (!entry.copyOut(0, sizeof(lun), lun, sizeof(lun)) || !entry.u8(0, numberLow) ||
            !entry.u8(1, numberHigh) || !entry.u8(EXTERNAL_FLAG, external))
            continue;
        ++count;
        const uint16_t number = uint16_t(numberHigh * 256 + numberLow);
        const bool isExternal = external == 1;

        DeviceAddress::Fields fields;
        fields[DeviceAddress::adapterId] = controller[DeviceAddress::adapterId];
        fields[DeviceAddress::nodeName] = controller[DeviceAddress::nodeName];
        fields[DeviceAddress::uniqueId] = logicalUniqueId(entry, isExternal && reordered);
        fields[DeviceAddress::deviceNumber] = std::to_string(number);
        fields[DeviceAddress::protocolNumber] = controller[DeviceAddress::protocolNumber];
        fields[DeviceAddress::protocolAddress] =
            std::string(DeviceAddress::PREFIX_CISS) + DeviceAddress::bytesToHex(lun, sizeof(lun));
        fields[DeviceAddress::parentAddress] = controller[DeviceAddress::protocolAddress];
        if (isExternal) {
            fields[DeviceAddress::deviceKind] = DeviceAddress::KIND_EXTERNAL_LOGICAL_DEVICE;
            externalDevices.push_back(DeviceAddress::join(fields));
        } else {
            fields[DeviceAddress::deviceKind] = DeviceAddress::KIND_LOCAL_LOGICAL_DEVICE;
            localDevices[number] = DeviceAddress::join(fields);
        }
    }
    return count;
}

bool AddLogicalDriveAddress(const std::string &address, uint16_t number,
                            LogicalDeviceNumberMap &localDevices) {
    if (localDevices.find(number) != localDevices.end())
        return false;
    DeviceAddress::Fields controller;
    DeviceAddress::split(address, controller);
    DeviceAddress::Fields fields;
    fields[DeviceAddress::adapterId] = controller[DeviceAddress::adapterId];
    fields[DeviceAddress::nodeName] = controller[DeviceAddress::nodeName];
    fields[DeviceAddress::protocolNumber] = controller[DeviceAddress::protocolNumber];
    fields[DeviceAddress::deviceNumber] = std::to_string(number);
    fields[DeviceAddress::protocolAddress] =
        std::string(DeviceAddress::PREFIX_BMIC) + std::to_string(number);
    fields[DeviceAddress::deviceKind] = DeviceAddress::KIND_LOCAL_LOGICAL_DRIVE;
    fields[DeviceAddress::parentAddress] = controller[DeviceAddress::protocolAddress];
    localDevices.insert(LogicalDeviceNumberMap::value_type(number, DeviceAddress::join(fields)));
    return true;
}

} // namespace Discovery
} // namespace SysMod
} // namespace Interface
