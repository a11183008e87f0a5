/*
 * Lays out in memory the requests that CSMICommandHandler exchanges with a storage driver. A
 * request and its answer share one buffer: the sender fills the header and the payload, issues the
 * control code on the device node, and then reads the driver's results from the same bytes.
 * Information requests return a plain payload, while the SMP and SSP pass-through forms hold the
 * outgoing command and the incoming status side by side. The phy information nests identify
 * records inside phy entities, which is what device discovery walks. There is no code or state
 * here, only layouts and constants that must agree byte for byte with the driver.
 */
#ifndef VARDEX_SYSMOD_CSMISTRUCTURES_H
#define VARDEX_SYSMOD_CSMISTRUCTURES_H

#include <cstddef>
#include <cstdint>

// Request buffers of the Common Storage Management Interface (CSMI SAS) in
// its Linux form: a 20-byte IOCTL header followed by the request's payload.
// Every structure has the published layout with natural alignment; the
// static_asserts below pin each size and the offsets that the program and
// its tests read.
namespace Interface {
namespace SysMod {

// Control codes, sent as the ioctl request code.
enum : uint32_t {
    // All control codes share the upper half 0xCC77, so unlike the CISS codes they do not carry
    // the argument size. The driver learns the buffer size from the header's Length, which
    // therefore has to be right for each request.
    CSMI_CC_GET_DRIVER_INFO = 0xCC770001u,
    CSMI_CC_GET_CNTLR_CONFIG = 0xCC770002u,
    CSMI_CC_GET_CNTLR_STATUS = 0xCC770003u,
    CSMI_CC_GET_PHY_INFO = 0xCC770014u,
    CSMI_CC_SMP_PASSTHRU = 0xCC770017u,
    CSMI_CC_SSP_PASSTHRU = 0xCC770018u,
    CSMI_CC_PAUSE_ACTIVITY = 0xCC770031u,  // vendor code: pause a device's background activity
    CSMI_CC_RESUME_ACTIVITY = 0xCC770032u, // vendor code: resume it
};

// Header Direction values.
enum : uint16_t { CSMI_DATA_READ = 0, CSMI_DATA_WRITE = 1 };

// CSMI_SAS_SSP_PASSTHRU uFlags.
enum : uint32_t { CSMI_SSP_READ = 0x01, CSMI_SSP_WRITE = 0x02, CSMI_SSP_UNSPECIFIED = 0x04 };

// CSMI_SAS_SSP_PASSTHRU_STATUS bDataPresent.
enum : uint8_t {
    CSMI_SSP_NO_DATA_PRESENT = 0,
    CSMI_SSP_RESPONSE_DATA_PRESENT = 1,
    CSMI_SSP_SENSE_DATA_PRESENT = 2
};

// Time-out that every request carries, in seconds.
enum : uint32_t { CSMI_TIMEOUT_SECONDS = 60 };

// The members end at byte 18, and the 4-byte alignment pads the structure to 20. Payloads start at
// offset 20, not directly behind Direction.
struct IOCTL_HEADER {
    uint32_t IOControllerNumber; // controller behind a shared control node; 0xFFFFFFFF for none
    uint32_t Length;             // whole buffer, header included
    // Separate from the ioctl outcome: the ioctl can succeed while this code reports a failure.
    // sendSMP and sendSSP require both to be good, whereas the information requests and sendIoctl
    // leave this code for their caller to judge.
    uint32_t ReturnCode;         // CSMI return code written by the driver
    uint32_t Timeout;            // seconds
    uint16_t Direction;          // CSMI_DATA_READ or CSMI_DATA_WRITE
};

struct CSMI_SAS_DRIVER_INFO {
    uint8_t szName[81];
    uint8_t szDescription[81];
    uint16_t usMajorRevision;
    uint16_t usMinorRevision;
    uint16_t usBuildRevision;
    uint16_t usReleaseRevision;
    uint16_t usCSMIMajorRevision;
    uint16_t usCSMIMinorRevision;
};

// 20 + 174 gives 194 bytes, which the header's alignment rounds up to 196. The length sent
// includes those two trailing padding bytes.
struct CSMI_SAS_DRIVER_INFO_BUFFER {
    IOCTL_HEADER IoctlHeader;
    CSMI_SAS_DRIVER_INFO Information;
};

struct CSMI_SAS_PCI_BUS_ADDRESS {
    uint8_t bBusNumber;
    uint8_t bDeviceNumber;
    uint8_t bFunctionNumber;
    uint8_t bReserved;
};

// The 32 reserved bytes fix the size of the union, so the PCI view covers only its first 4 bytes
// and the members after BusAddress stay in place whichever view is used.
union CSMI_SAS_IO_BUS_ADDRESS {
    CSMI_SAS_PCI_BUS_ADDRESS PciAddress;
    uint8_t bReserved[32];
};

struct CSMI_SAS_CNTLR_CONFIG {
    uint32_t uBaseIoAddress;
    struct {
        uint32_t uLowPart;
        uint32_t uHighPart;
    } BaseMemoryAddress;
    uint32_t uBoardID;
    uint16_t usSlotNumber;
    uint8_t bControllerClass;
    uint8_t bIoBusType;
    CSMI_SAS_IO_BUS_ADDRESS BusAddress;
    // Starts at 52 and ends at 133, an odd offset, so one padding byte precedes usMajorRevision at
    // 134.
    uint8_t szSerialNumber[81];
    uint16_t usMajorRevision;
    uint16_t usMinorRevision;
    uint16_t usBuildRevision;
    uint16_t usReleaseRevision;
    uint16_t usBIOSMajorRevision;
    uint16_t usBIOSMinorRevision;
    uint16_t usBIOSBuildRevision;
    uint16_t usBIOSReleaseRevision;
    uint32_t uControllerFlags;
    uint16_t usRromMajorRevision;
    uint16_t usRromMinorRevision;
    uint16_t usRromBuildRevision;
    uint16_t usRromReleaseRevision;
    uint16_t usRromBIOSMajorRevision;
    uint16_t usRromBIOSMinorRevision;
    uint16_t usRromBIOSBuildRevision;
    uint16_t usRromBIOSReleaseRevision;
    // These 7 bytes end at 179, and one padding byte completes the 180-byte structure.
    uint8_t bReserved[7];
};

struct CSMI_SAS_CNTLR_CONFIG_BUFFER {
    IOCTL_HEADER IoctlHeader;
    CSMI_SAS_CNTLR_CONFIG Configuration;
};

struct CSMI_SAS_CNTLR_STATUS {
    uint32_t uStatus; // 1 OK, 2 failed, 3 offline, 4 power off
    uint32_t uOfflineReason;
    uint8_t bReserved[28];
};

struct CSMI_SAS_CNTLR_STATUS_BUFFER {
    IOCTL_HEADER IoctlHeader;
    CSMI_SAS_CNTLR_STATUS Status;
};

struct CSMI_SAS_IDENTIFY {
    uint8_t bDeviceType;
    uint8_t bRestricted;
    uint8_t bInitiatorPortProtocol;
    uint8_t bTargetPortProtocol;
    uint8_t bRestricted2[8];
    // Kept as a byte array, so the address has no host byte order and can be copied unchanged into
    // the bDestinationSASAddress of a pass-through request.
    uint8_t bSASAddress[8];
    uint8_t bPhyIdentifier;
    uint8_t bSignalClass;
    uint8_t bReserved[6];
};

// Describes both ends of one link: Identify is the adapter's own phy and Attached is what is
// connected to it. Discovery picks end devices and expanders by Attached.bDeviceType.
struct CSMI_SAS_PHY_ENTITY {
    CSMI_SAS_IDENTIFY Identify;
    uint8_t bPortIdentifier;
    uint8_t bNegotiatedLinkRate;
    uint8_t bMinimumLinkRate;
    uint8_t bMaximumLinkRate;
    uint8_t bPhyChangeCount;
    uint8_t bAutoDiscover;
    uint8_t bPhyFeatures;
    uint8_t bReserved;
    CSMI_SAS_IDENTIFY Attached;
};

struct CSMI_SAS_PHY_INFO {
    // An 8-bit count can exceed the 32 entries of Phy, so a loop over the phys has to be bounded
    // by the array size as well as by this value.
    uint8_t bNumberOfPhys;
    uint8_t bReserved[3];
    CSMI_SAS_PHY_ENTITY Phy[32];
};

// At 2072 bytes this is larger than the handler's 720-byte request area, so the request needs a
// caller's buffer, as sendIoctl takes.
struct CSMI_SAS_PHY_INFO_BUFFER {
    IOCTL_HEADER IoctlHeader;
    CSMI_SAS_PHY_INFO Information;
};

// Request and response bytes of one SMP frame after its 4-byte header.
enum { CSMI_SMP_FRAME_BYTES = 1016 };

struct CSMI_SAS_SMP_REQUEST {
    uint8_t bFrameType;
    uint8_t bFunction;
    uint8_t bReserved[2];
    uint8_t bAdditionalRequestBytes[CSMI_SMP_FRAME_BYTES];
};

struct CSMI_SAS_SMP_RESPONSE {
    uint8_t bFrameType;
    uint8_t bFunction;
    // Occupies a byte that is reserved in the request frame; the first two bytes have the same
    // meaning in both directions.
    uint8_t bFunctionResult;
    uint8_t bReserved;
    uint8_t bAdditionalResponseBytes[CSMI_SMP_FRAME_BYTES];
};

// Request and response each have a full-size frame of their own, so the reply does not overwrite
// the request. The response frame stays at offset 1044 however short the request is.
struct CSMI_SAS_SMP_PASSTHRU {
    uint8_t bPhyIdentifier;
    uint8_t bPortIdentifier;
    uint8_t bConnectionRate;
    uint8_t bReserved;
    uint8_t bDestinationSASAddress[8];
    uint32_t uRequestLength;
    CSMI_SAS_SMP_REQUEST Request;
    uint8_t bConnectionStatus;
    uint8_t bReserved2[3];
    uint32_t uResponseBytes;
    CSMI_SAS_SMP_RESPONSE Response;
};

struct CSMI_SAS_SMP_PASSTHRU_BUFFER {
    IOCTL_HEADER IoctlHeader;
    CSMI_SAS_SMP_PASSTHRU Parameters;
};

struct CSMI_SAS_SSP_PASSTHRU {
    uint8_t bPhyIdentifier;
    uint8_t bPortIdentifier;
    uint8_t bConnectionRate;
    uint8_t bReserved;
    uint8_t bDestinationSASAddress[8];
    uint8_t bLun[8];
    uint8_t bCDBLength;
    uint8_t bAdditionalCDBLength;
    uint8_t bReserved2[2];
    uint8_t bCDB[16];
    // Takes the CSMI_SSP_ flags for the data direction; this is separate from the header's
    // Direction field.
    uint32_t uFlags;
    uint8_t bAdditionalCDB[24];
    uint32_t uDataLength;
};

struct CSMI_SAS_SSP_PASSTHRU_STATUS {
    uint8_t bConnectionStatus;
    uint8_t bSSPStatus;
    uint8_t bReserved[2];
    // Tells how to read bResponse: only CSMI_SSP_SENSE_DATA_PRESENT means that it holds sense
    // data.
    uint8_t bDataPresent;
    uint8_t bStatus;
    // Two bytes rather than a uint16_t because the order is big-endian: { 0x00, 0x12 } means 18.
    // The field can express more than the 256 bytes of bResponse, so a copy must also be limited
    // to that size.
    uint8_t bResponseLength[2]; // most significant byte first
    uint32_t uDataBytes;
    uint8_t bResponse[256];
};

// The fixed part of an SSP pass-through buffer; the data follows at
// CSMI_SSP_DATA_OFFSET.
struct CSMI_SAS_SSP_PASSTHRU_BUFFER {
    IOCTL_HEADER IoctlHeader;
    CSMI_SAS_SSP_PASSTHRU Parameters;
    CSMI_SAS_SSP_PASSTHRU_STATUS Status;
};

// Sum of the fixed parts, 20 + 72 + 268. The whole buffer is this offset plus the data length, so
// the 116-byte INQUIRY of discovery needs 476 bytes.
enum { CSMI_SSP_DATA_OFFSET = 360 };

// The vendor pause and resume requests: the device's SAS address after the
// header, then zeros.
struct CSMI_ACTIVITY_BUFFER {
    IOCTL_HEADER IoctlHeader;
    // Receives bytes 1 to 8 of the handler's 9-byte device address; the phy identifier in byte 0
    // is not sent.
    uint8_t bSASAddress[8];
    uint8_t bReserved[64];
};

// Buffer lengths (the header's Length) of the fixed-size requests.
enum : uint32_t {
    CSMI_DRIVER_INFO_LENGTH = 196,
    CSMI_CNTLR_CONFIG_LENGTH = 200,
    CSMI_CNTLR_STATUS_LENGTH = 56,
    CSMI_PHY_INFO_LENGTH = 2072,
    CSMI_SMP_PASSTHRU_LENGTH = 2084,
    CSMI_ACTIVITY_LENGTH = 92,
    // The 20-byte header plus 168 bytes of payload. prepareRAIDInfo sets this request up but does
    // not send it.
    CSMI_RAID_INFO_LENGTH = 188,
};

// No structure here has a pointer or a 64-bit member, so the same sizes hold for 32-bit and 64-bit
// builds.
static_assert(sizeof(IOCTL_HEADER) == 20, "CSMI IOCTL header");
static_assert(offsetof(IOCTL_HEADER, Direction) == 16, "CSMI IOCTL header");
static_assert(sizeof(CSMI_SAS_DRIVER_INFO) == 174, "CSMI driver information");
static_assert(sizeof(CSMI_SAS_DRIVER_INFO_BUFFER) == CSMI_DRIVER_INFO_LENGTH, "driver info buffer");
static_assert(offsetof(CSMI_SAS_DRIVER_INFO, usMajorRevision) == 162, "driver revision");
static_assert(sizeof(CSMI_SAS_IO_BUS_ADDRESS) == 32, "CSMI bus address");
static_assert(sizeof(CSMI_SAS_CNTLR_CONFIG) == 180, "CSMI controller configuration");
static_assert(sizeof(CSMI_SAS_CNTLR_CONFIG_BUFFER) == CSMI_CNTLR_CONFIG_LENGTH, "config buffer");
static_assert(offsetof(CSMI_SAS_CNTLR_CONFIG, usSlotNumber) == 16, "slot number");
static_assert(offsetof(CSMI_SAS_CNTLR_CONFIG, szSerialNumber) == 52, "serial number");
static_assert(offsetof(CSMI_SAS_CNTLR_CONFIG, usMajorRevision) == 134, "firmware revision");
static_assert(offsetof(CSMI_SAS_CNTLR_CONFIG, usBIOSMajorRevision) == 142, "BIOS revision");
// The BIOS revisions end at 150, and the 32-bit flags move up to the next multiple of 4.
static_assert(offsetof(CSMI_SAS_CNTLR_CONFIG, uControllerFlags) == 152, "controller flags");
static_assert(sizeof(CSMI_SAS_CNTLR_STATUS) == 36, "CSMI controller status");
static_assert(sizeof(CSMI_SAS_CNTLR_STATUS_BUFFER) == CSMI_CNTLR_STATUS_LENGTH, "status buffer");
static_assert(sizeof(CSMI_SAS_IDENTIFY) == 28, "CSMI identify");
static_assert(offsetof(CSMI_SAS_IDENTIFY, bSASAddress) == 12, "identify SAS address");
static_assert(offsetof(CSMI_SAS_IDENTIFY, bPhyIdentifier) == 20, "identify phy");
static_assert(sizeof(CSMI_SAS_PHY_ENTITY) == 64, "CSMI phy entity");
static_assert(offsetof(CSMI_SAS_PHY_ENTITY, bPortIdentifier) == 28, "phy port");
static_assert(offsetof(CSMI_SAS_PHY_ENTITY, Attached) == 36, "attached identify");
static_assert(sizeof(CSMI_SAS_PHY_INFO) == 2052, "CSMI phy information");
static_assert(sizeof(CSMI_SAS_PHY_INFO_BUFFER) == CSMI_PHY_INFO_LENGTH, "phy info buffer");
// 20 header bytes plus the phy count and its 3 reserved bytes; entity n therefore starts at 24 +
// 64 * n.
static_assert(offsetof(CSMI_SAS_PHY_INFO_BUFFER, Information.Phy) == 24, "first phy entity");
static_assert(sizeof(CSMI_SAS_SMP_REQUEST) == 1020, "CSMI SMP request");
static_assert(sizeof(CSMI_SAS_SMP_RESPONSE) == 1020, "CSMI SMP response");
static_assert(sizeof(CSMI_SAS_SMP_PASSTHRU) == 2064, "CSMI SMP pass-through");
static_assert(offsetof(CSMI_SAS_SMP_PASSTHRU, Request) == 16, "SMP request frame");
static_assert(offsetof(CSMI_SAS_SMP_PASSTHRU, bConnectionStatus) == 1036, "SMP connection");
static_assert(offsetof(CSMI_SAS_SMP_PASSTHRU, uResponseBytes) == 1040, "SMP response bytes");
static_assert(offsetof(CSMI_SAS_SMP_PASSTHRU, Response) == 1044, "SMP response frame");
static_assert(sizeof(CSMI_SAS_SMP_PASSTHRU_BUFFER) == CSMI_SMP_PASSTHRU_LENGTH, "SMP buffer");
static_assert(sizeof(CSMI_SAS_SSP_PASSTHRU) == 72, "CSMI SSP pass-through parameters");
static_assert(offsetof(CSMI_SAS_SSP_PASSTHRU, bLun) == 12, "SSP LUN");
static_assert(offsetof(CSMI_SAS_SSP_PASSTHRU, bCDB) == 24, "SSP CDB");
static_assert(offsetof(CSMI_SAS_SSP_PASSTHRU, uFlags) == 40, "SSP flags");
static_assert(offsetof(CSMI_SAS_SSP_PASSTHRU, uDataLength) == 68, "SSP data length");
static_assert(sizeof(CSMI_SAS_SSP_PASSTHRU_STATUS) == 268, "CSMI SSP pass-through status");
static_assert(offsetof(CSMI_SAS_SSP_PASSTHRU_STATUS, bDataPresent) == 4, "SSP data present");
static_assert(offsetof(CSMI_SAS_SSP_PASSTHRU_STATUS, uDataBytes) == 8, "SSP data bytes");
static_assert(offsetof(CSMI_SAS_SSP_PASSTHRU_STATUS, bResponse) == 12, "SSP response");
static_assert(sizeof(CSMI_SAS_SSP_PASSTHRU_BUFFER) == CSMI_SSP_DATA_OFFSET, "SSP fixed part");
static_assert(sizeof(CSMI_ACTIVITY_BUFFER) == CSMI_ACTIVITY_LENGTH, "pause/resume buffer");
static_assert(offsetof(CSMI_ACTIVITY_BUFFER, bSASAddress) == 20, "pause/resume address");

} // namespace SysMod
} // namespace Interface

#endif
