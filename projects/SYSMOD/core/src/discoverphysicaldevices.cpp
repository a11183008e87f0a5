// Physical devices behind an array controller from its extended physical LUN
// report, and the LUN report reading shared with logical device discovery.
#include "discoverphysicaldevices.h"

#include "csmidiscovery.h"
#include "debuglog.h"
#include "deviceaddress.h"
#include "interfacesysmodcommand.h"
#include "lcngordr.h"
#include "requestrecords.h"

#include <algorithm>
#include <cstring>

namespace {

// Mask under which DiscoverUnmaskedPhysicalDevices prints its entry and result lines.
enum { PHYSICAL_DISCOVERY_LOG = 8 };

} // namespace

namespace Interface {
namespace SysMod {
namespace Discovery {

namespace {

// The 32-bit list length at the start of a report answer.
bool readListLength(const Common::BoundedReader &answer, uint32_t &length) {
    // Two 16-bit reads make up the length; an answer shorter than four bytes fails here and leaves
    // length untouched.
    uint16_t high = 0, low = 0;
    if (!answer.bigEndian16(0, high) || !answer.bigEndian16(2, low))
        return false;
    // Widened before the shift, since a uint16_t would be promoted to signed int. For example,
    // high 0x0001 and low 0x0020 give 0x00010020, or 65568 bytes.
    length = (uint32_t(high) << 16) | low;
    return true;
}

// Sends one report command and fills the buffer with its answer. The caller chooses how much to
// ask for by sizing the buffer: its size goes out both as the allocation length in the command and
// as the transfer length.
bool sendReportRequest(const std::string &address, uint8_t opcode, uint8_t format,
                       std::vector<uint8_t> &buffer) {
    uint8_t cdb[12];
    buildLunReportCommandBlock(opcode, format, uint32_t(buffer.size()), cdb);
    // Bytes the device does not write then read as zero, so a missing length counts as an empty
    // list.
    std::fill(buffer.begin(), buffer.end(), 0);
    Command::SCSIRequest request;
    request.direction = Command::DIRECTION_READ;
    request.timeout = LUN_REPORT_TIMEOUT_SECONDS;
    request.cdb = cdb;
    request.cdbLength = sizeof(cdb);
    request.data = buffer.data();
    request.dataLength = uint32_t(buffer.size());
    return Command::SendSCSIRequest(address, request);
}

} // namespace

// The block is cleared first, so the bytes not set here go out as zero. The allocation length
// takes bytes 6 to 9, high byte first: 0x0408 becomes 00 00 04 08.
void buildLunReportCommandBlock(uint8_t opcode, uint8_t format, uint32_t allocationLength,
                                uint8_t cdb[12]) {
    std::memset(cdb, 0, 12);
    cdb[0] = opcode;
    cdb[1] = format;
    writeBigEndian32(&cdb[6], allocationLength);
}

// Gives a view into bytes, not a copy, so it must not be used after bytes is resized or the report
// is gone. An index out of range gives an empty reader, on which decodePhysicalLunEntry fails.
Common::BoundedReader LunReport::entry(size_t index) const {
    Common::BoundedReader whole(bytes.data(), bytes.size());
    // The division keeps the offset computed below from overflowing size_t.
    if (index >= entryCount || index > (SIZE_MAX - LUN_REPORT_HEADER_SIZE) / LUN_REPORT_ENTRY_SIZE)
        return Common::BoundedReader(nullptr, 0);
    size_t offset = LUN_REPORT_HEADER_SIZE + index * LUN_REPORT_ENTRY_SIZE;
    if (!whole.contains(offset, LUN_REPORT_ENTRY_SIZE))
        return Common::BoundedReader(nullptr, 0);
    return Common::BoundedReader(bytes.data() + offset, LUN_REPORT_ENTRY_SIZE);
}

// Asks twice: a header-sized request learns the list length, then a second one of the full size
// fetches the entries. False means a failed request or a list over the limit; true with an
// entryCount of 0 means an empty list.
bool ReadExtendedLunReport(const std::string &address, uint8_t opcode, uint8_t format,
                           LunReport &report) {
    report.bytes.clear();
    report.entryCount = 0;

    std::vector<uint8_t> header(LUN_REPORT_HEADER_SIZE, 0);
    if (!sendReportRequest(address, opcode, format, header))
        return false;
    uint32_t listLength = 0;
    if (!readListLength(Common::BoundedReader(header.data(), header.size()), listLength))
        return false;
    // A list too short for one entry is an empty one, not an error.
    if (listLength / LUN_REPORT_ENTRY_SIZE == 0)
        return true;
    // The length comes from the device, so it is bounded before it sizes an allocation.
    if (listLength > LUN_REPORT_MAX_LIST_LENGTH)
        return false;

    report.bytes.assign(size_t(listLength) + LUN_REPORT_HEADER_SIZE, 0);
    if (!sendReportRequest(address, opcode, format, report.bytes)) {
        report.bytes.clear();
        return false;
    }
    // The list may have changed since the first answer: read no entry that
    // the second answer does not claim, and none beyond the first count.
    uint32_t secondLength = 0;
    if (!readListLength(Common::BoundedReader(report.bytes.data(), report.bytes.size()),
                        secondLength))
        secondLength = 0;
    // If the first answer claimed 5 entries and the second 3, 3 are read; if the second claims 7,
    // still 5, as the buffer was sized for those.
    report.entryCount = std::min(listLength, secondLength) / LUN_REPORT_ENTRY_SIZE;
    return true;
}

// On false, decoded may be partly filled and must not be used.
bool decodePhysicalLunEntry(const Common::BoundedReader &entry, PhysicalLunEntry &decoded) {
    decoded = PhysicalLunEntry();
    uint8_t maskByte = 0, low = 0, high = 0;
    if (!entry.contains(0, LUN_REPORT_ENTRY_SIZE) ||
        !entry.copyOut(0, sizeof(decoded.lun), decoded.lun, sizeof(decoded.lun)) ||
        !entry.u8(3, maskByte) || !entry.u8(6, low) || !entry.u8(7, high) ||
        !entry.u8(16, decoded.deviceType) || !entry.u8(17, decoded.flags))
        return false;

    // This type returns before the mask and the two number bytes are looked at: its number is the
    // first LUN byte, and masked keeps its default.
    if (decoded.deviceType == 7) {
        decoded.kind = DeviceAddress::KIND_EXTERNAL_ARRAY_CONTROLLER;
        decoded.typeCode = DEVICE_TYPE_EXTERNAL_ARRAY_CONTROLLER;
        decoded.deviceNumber = decoded.lun[0];
        return true;
    }
    decoded.masked = (maskByte & 0x3F) != 0;
    // The low six bits of the high byte count from 1, hence the 256 taken off: high 0x41 and low 5
    // give 1 * 256 + 5 - 256 = 5.
    decoded.deviceNumber = uint16_t((high & 0x3F) * 256 + low - 256);
    switch (decoded.deviceType) {
    case 1:
    case 2:
    case 9:
        // Bit 0 of the flags, not the device type, tells a tape drive from a disk among these
        // three types.
        if ((decoded.flags & 0x01) != 0) {
            decoded.kind = DeviceAddress::KIND_TAPE_DRIVE;
            decoded.typeCode = DEVICE_TYPE_TAPE_DRIVE;
        } else {
            decoded.kind = DeviceAddress::KIND_PHYSICAL_DRIVE;
            decoded.typeCode = DEVICE_TYPE_PHYSICAL_DRIVE;
        }
        break;
    case 5:
        decoded.kind = DeviceAddress::KIND_EXPANDER;
        decoded.typeCode = DEVICE_TYPE_EXPANDER;
        break;
    case 6:
        decoded.kind = DeviceAddress::KIND_SEP;
        decoded.typeCode = DEVICE_TYPE_SEP;
        break;
    // A type not listed still decodes, and its raw number becomes the key it is filed under in the
    // map.
    default:
        decoded.kind = DeviceAddress::KIND_UNKNOWN;
        decoded.typeCode = decoded.deviceType;
        break;
    }
    return true;
}

// Returns the number of addresses added. A failed report and an empty one both give 0 with an
// empty map.
unsigned int DiscoverCISSPhysicalDevices(const std::string &address, DeviceTypeMap &map) {
    map.clear();
    DeviceAddress::Fields controller;
    DeviceAddress::split(address, controller);

    LunReport report;
    if (!ReadExtendedLunReport(address, OPCODE_REPORT_PHYSICAL_LUNS, LUN_REPORT_FORMAT_PHYSICAL,
                               report))
        return 0;

    unsigned int count = 0;
    for (size_t i = 0; i < report.entryCount; ++i) {
        PhysicalLunEntry entry;
        // One masked or undecodable entry is passed over without ending the scan, and is not
        // counted.
        if (!decodePhysicalLunEntry(report.entry(i), entry) || entry.masked)
            continue;
        DeviceAddress::Fields fields;
        // The device is reached through its controller, so it takes over the controller's adapter,
        // node and protocol number; only the protocol address, made from its LUN bytes, is its
        // own.
        fields[DeviceAddress::adapterId] = controller[DeviceAddress::adapterId];
        fields[DeviceAddress::nodeName] = controller[DeviceAddress::nodeName];
        fields[DeviceAddress::protocolNumber] = controller[DeviceAddress::protocolNumber];
        fields[DeviceAddress::protocolAddress] =
            std::string(DeviceAddress::PREFIX_CISS) +
            DeviceAddress::bytesToHex(entry.lun, sizeof(entry.lun));
        fields[DeviceAddress::parentAddress] = controller[DeviceAddress::protocolAddress];
        fields[DeviceAddress::deviceKind] = entry.kind;
        fields[DeviceAddress::deviceNumber] = std::to_string(entry.deviceNumber);
        map[entry.typeCode].push_back(DeviceAddress::join(fields));
        ++count;
    }
    return count;
}

// Builds an address from a drive number alone, without asking the controller. For any address that
// is not an array controller's it returns false and leaves the list as it was.
bool AppendDriveNumberAddress(const std::string &address, uint16_t driveNumber, AddressList &list) {
    DeviceAddress::Fields controller;
    DeviceAddress::split(address, controller);
    if (controller[DeviceAddress::deviceKind] != DeviceAddress::KIND_ARRAY_CONTROLLER)
        return false;
    DeviceAddress::Fields fields;
    fields[DeviceAddress::adapterId] = controller[DeviceAddress::adapterId];
    fields[DeviceAddress::nodeName] = controller[DeviceAddress::nodeName];
    fields[DeviceAddress::deviceNumber] = std::to_string(driveNumber);
    fields[DeviceAddress::protocolNumber] = std::to_string(int(DeviceAddress::PROTOCOL_NONE));
    // The prefix stands without LUN bytes, so the device number is what tells these addresses
    // apart.
    fields[DeviceAddress::protocolAddress] = DeviceAddress::PREFIX_CISS;
    list.push_back(DeviceAddress::join(fields));
    return true;
}

} // namespace Discovery
} // namespace SysMod
} // namespace Interface

// Picks the discovery by the kind in the address: array controllers go through the physical LUN
// report, all others through CSMI. The count returned is that of the discovery chosen.
unsigned int DiscoverUnmaskedPhysicalDevices(const std::string &address,
                                             Interface::SysMod::Discovery::DeviceTypeMap &map) {
    using Interface::SysMod::DeviceAddress;
    map.clear();
    DeviceAddress::Fields fields;
    DeviceAddress::split(address, fields);
    Common::DebugLog::printMasked(PHYSICAL_DISCOVERY_LOG,
                                  "Entered DiscoverUnmaskedPhysicalDevices");
    unsigned int count;
    if (fields[DeviceAddress::deviceKind] == DeviceAddress::KIND_ARRAY_CONTROLLER)
        count = Interface::SysMod::Discovery::DiscoverCISSPhysicalDevices(address, map);
    else
        count = DiscoverCSMIPhysicalDevices(address, map);
    Common::DebugLog::printMasked(PHYSICAL_DISCOVERY_LOG,
                                  "DiscoverUnmaskedPhysicalDevices discovered %d devices",
                                  int(count));
    return count;
}
