#ifndef VARDEX_SYSMOD_DEVICEADDRESS_H
#define VARDEX_SYSMOD_DEVICEADDRESS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Interface {
namespace SysMod {

// The address of one reachable device: 28 text fields joined by "\r\n".
// Device objects carry only the joined text; every send and every accessor
// splits it again. All members are stateless functions over the text form.
class DeviceAddress {
public:
    enum { FIELD_COUNT = 28 };

    // Field numbers of the text form.
    enum Field {
        pciDeviceId = 0,      // PCI vendor and device id, 4 upper-case hex digits each
        pciSubsystemId = 1,   // PCI subsystem vendor and device id, same form
        pciClassCode = 2,     // PCI class code without "0x"
        adapterId = 3,        // canonical sysfs path of the adapter (command-cache key)
        nodeName = 4,         // device node to open (may carry ":CSMIDEVID:<n>")
        slot = 5,             // "S:<n>" or "UNKNOWN"
        serialNumber = 6,     //
        firmwareVersion = 7,  // CSMI host bus adapter firmware
        optionRomVersion = 8, // CSMI host bus adapter option ROM
        nodeState = 9,        // "OK", "MISSING_NODE", "BAD_DRIVER", CSMI controller state
        reserved = 10,        // never written or read
        driverId = 11,        // Linux driver bound to the adapter
        driverName = 12,      // the same driver name, as published
        driverVersion = 13,   //
        fastPathState = 14,   // "NO", "YES:ENABLED", "YES:DISABLED"
        pciLocation = 15,     // PCI domain, bus, device, function
        accessName = 16,      // block device path, SCSI host name or copy of field 3
        adapterName = 17,     // display name from the PCI id database
        uniqueId = 18,        // volume unique identifier
        deviceNumber = 19,    // decimal device number within its controller
        protocolNumber = 20,  // decimal protocol number (Protocol below)
        protocolAddress = 21, // "CISS:", "CSMI:", "BMIC:" or "SCSI:" address
        busType = 22,         // "RAID", "SCSI", "SCSIPT", "ATA", "NVME", "OTHER"
        deviceKind = 23,      // kind of the addressed thing (texts below)
        parentAddress = 24,   // protocol address of the device this one is reached through
        model = 25,           // volume vendor and model
        inUse = 26,           // "YES", "NO", "UNKNOWN"
        ideChannel = 27       // never written
    };

    // Protocol numbers of field 20.
    enum Protocol {
        PROTOCOL_CISS = 0,
        PROTOCOL_CISS_PQI = 1,
        PROTOCOL_SIS = 2,
        PROTOCOL_CSMI = 3,
        PROTOCOL_CSMI_PQI = 4,
        PROTOCOL_SCSI = 5,
        PROTOCOL_ESXNNVZA = 7,
        PROTOCOL_ESXNPQI = 8,
        PROTOCOL_NONE = 9 // a drive known only by its number
    };

    // The in-memory form: field i of the text is element i.
    typedef std::array<std::string, FIELD_COUNT> Fields;

    // Field separator of the text form.
    static const char *const SEPARATOR; // "\r\n"

    // Protocol-address prefixes of fields 21 and 24.
    static const char *const PREFIX_CISS; // "CISS:" + 16 hex digits (8-byte LUN)
    static const char *const PREFIX_CSMI; // "CSMI:" + phy + ":" + 16 hex digits (SAS address)
    static const char *const PREFIX_BMIC; // "BMIC:" + logical-drive number
    static const char *const PREFIX_SCSI; // "SCSI:" + bus ":" target ":" lun

    // Device kinds of field 23.
    static const char *const KIND_ARRAY_CONTROLLER;
    static const char *const KIND_CSMI_HBA;
    static const char *const KIND_DUMB_HBA;
    static const char *const KIND_NVME_DEVICE;
    static const char *const KIND_PHYSICAL_DRIVE;
    static const char *const KIND_TAPE_DRIVE;
    static const char *const KIND_EXPANDER;
    static const char *const KIND_SEP;
    static const char *const KIND_EXTERNAL_ARRAY_CONTROLLER;
    static const char *const KIND_UNKNOWN;
    static const char *const KIND_LOCAL_LOGICAL_DEVICE;
    static const char *const KIND_EXTERNAL_LOGICAL_DEVICE;
    static const char *const KIND_LOCAL_LOGICAL_DRIVE;

    // Bus type of field 22 that marks a SCSI host's own adapter entry, which
    // names no PCI function (field 16 then holds the host name).
    static const char *const BUS_OTHER;

    // The 28 fields in order with "\r\n" between consecutive fields; every
    // CR and LF inside a field is replaced by a blank, so the text always
    // splits into the same 28 fields (line ends aside).
    static std::string join(const Fields &fields);
    // Clears all fields, then cuts the text at each "\r\n" into fields 0, 1, ...
    // Fields past the last one produced stay empty. A text with more than 27
    // separators keeps its rest, separators included, in field 27.
    static void split(const std::string &text, Fields &fields);
    static Fields split(const std::string &text);
    // The fields as split gives them, each a view into the text.
    typedef std::array<std::string_view, FIELD_COUNT> FieldViews;
    static void splitViews(std::string_view text, FieldViews &views);
    // Field index of the text as split gives it, without splitting the rest;
    // the view points into text.
    static std::string_view fieldView(const std::string &text, Field index);
    // The position of the first "\r\n" at or after from; npos without one.
    static std::string_view::size_type findSeparator(std::string_view text,
                                                     std::string_view::size_type from);

    // Field 3.
    static std::string getAdapterId(const std::string &address);
    // Field 19 as a decimal number.
    static uint16_t getDeviceNumber(const std::string &address);
    // Equal field 3 and equal field 21.
    static bool isSameDevice(const std::string &first, const std::string &second);
    // From a "CISS:" field 21: byte 2 of the LUN for logical devices, else
    // byte 3 AND 0x3F; 0 for any other address.
    static uint16_t getLogicalDriveNumber(const std::string &address);
    // Field 21 after its prefix: the SAS address digits of a "CSMI:" address,
    // the LUN digits of a "CISS:" address; empty otherwise.
    static std::string getTargetAddress(const std::string &address);
    // getTargetAddress turned into at most 8 bytes by the hex rule; returns
    // the number of bytes written (the rest of out is left as it was).
    static size_t getTargetAddressBytes(const std::string &address, unsigned char out[8]);
    // SAS address digits of a "CSMI:" field 24; empty otherwise.
    static std::string getParentSASAddress(const std::string &address);
    // Phy identifier of a "CSMI:" field 24 (0 without one).
    static uint8_t getParentPhyId(const std::string &address);
    // Phy identifier of a "CSMI:" field 21 (0 without one).
    static uint8_t getPhyId(const std::string &address);
    // Field 23: "SEP" 6, "EXPANDER" 5, "PHYSICAL_DRIVE" 0, "TAPE_DRIVE" 1, else 8.
    static uint32_t getDeviceTypeCode(const std::string &address);

    // The name that command logging prints for a protocol number:
    // "CISS", "CISS_PQI", "SIS", "CSMI", "CSMI_PQI", "SCSI", "ESXnNVZA",
    // "ESXnPQI", and "Unknown" for 9 and every other value.
    static const char *getProtocolName(unsigned int protocol);

    // Hex rule, text to bytes: min(maxBytes, length / 2) bytes, byte i from
    // the digits at 2i and 2i+1; returns that count. Bytes beyond it are not
    // touched.
    static size_t hexToBytes(const std::string &hex, unsigned char *out, size_t maxBytes);
    // Hex rule, bytes to text: "%02X" per byte, no separator; no bytes give "".
    static std::string bytesToHex(const unsigned char *bytes, size_t count);

private:
    DeviceAddress();
};

} // namespace SysMod
} // namespace Interface

#endif
