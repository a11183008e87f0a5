#include "demoserver.h"
#include "demoparts.h"

#include "sim/fakeblock.h"
#include "sim/sim_bmicreplies.h"
#include "sim/sim_console.h"
#include "sim/sim_csmihba.h"
#include "sim/sim_drives.h"

#include "devicenode.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <scsi/sg.h>

#include <string>
#include <vector>

namespace Demo {

namespace {

using namespace Sim::Drives;
using Sim::Bytes;

const char *const DEMO_SATA_ADAPTER = "/sys/devices/pci0000:00/0000:0a:00.0";
const char *const DEMO_NVME_ADAPTER = "/sys/devices/pci0000:00/0000:06:00.0";
// The first array controller's enclosure processor and tape drive.
const uint16_t DEMO_SEP_NUMBER = 0x40;
const uint16_t DEMO_TAPE_NUMBER = 0x50;

} // namespace

namespace {

// The serial number of drive n of the controller in the slot.
std::string demoDriveSerial(uint8_t slot, unsigned n) {
    return "ZA" + std::to_string(slot) + "0" + std::to_string(n) + "X9K";
}

// The kinds of drive behind the array controllers.
enum DemoDriveKind { DEMO_SAS_HDD, DEMO_SAS_SSD, DEMO_SATA_SSD };

// One drive of an array controller: its kind, whether it has failed, and an
// SSD's wear as the controller's gauge keeps it (power-on hours, hundredths
// of a percent of its endurance used).
struct DemoDrive {
    DemoDriveKind kind;
    bool failed;
    uint16_t hours;
    uint16_t used;
};

// One logical drive of an array controller: its RAID level (fault tolerance
// mode, drives consumed for it, data distribution mode), its data and spare
// drives, the blocks it takes of each drive and where they start, its name,
// and its status: the unit status, the failed drives, the active spares (each
// replacing the failed drive of its place), the drive being rebuilt (-1:
// none) and the blocks left to rebuild.
struct DemoVolume {
    uint16_t faultTolerance;
    uint16_t consumed;
    uint8_t distribution;
    std::vector<unsigned> data;
    std::vector<unsigned> spare;
    uint32_t blocksPerDrive;
    uint32_t dataOffset;
    const char *name;
    uint8_t unitStatus;
    std::vector<unsigned> failed;
    std::vector<unsigned> activeSpare;
    int rebuilding;
    uint32_t blocksLeft;
};

// One event of a controller's event log: its class, subclass and detail
// codes, its five parameters, and when it happened (a day of February 2024,
// hours and minutes).
struct DemoEvent {
    uint16_t eventClass, subclass, detail;
    uint32_t parameters[5];
    uint8_t day, hour, minute;
};

// Where a drive of the demo's controllers sits, for the events: box 1, bay
// n + 1.
uint32_t demoBoxBay(unsigned n) { return (1u << 8) | (n + 1); }
uint32_t demoBayBox(unsigned n) { return ((n + 1) << 8) | 1u; }

// The drives, logical drives, event log and pending console output of one
// array controller.
struct DemoControllerLayout {
    std::vector<DemoDrive> drives;
    std::vector<DemoVolume> volumes;
    std::vector<DemoEvent> events;
    std::vector<std::string> console;
};

const DemoDrive DEMO_HDD = {DEMO_SAS_HDD, false, 0, 0};

// The mirror of drives 0 and 1 (585871964 blocks of 512 bytes each, a
// 256 KiB stripe) that servers built in numbers carry.
const DemoVolume DEMO_MIRROR = {2, 1,  0,  {0, 1}, {}, 585871964u, 0, "ZENTA MIRROR 1",
                                0, {}, {}, -1,     0};

// The SAS SSD of the controller in slot 2: 21900 power-on hours, 7.00 % of
// its endurance used.
const DemoDrive DEMO_SAS_SSD_DRIVE = {DEMO_SAS_SSD, false, 21900, 700};

// The event logs of the controller in slot 0 and of the one in slot 2. In
// slot 0 drive 3 was pulled and pushed back in, and the cache was disabled
// for low backup power. In slot 2 a fan of the drive cage failed, then
// drive 1 failed for a hardware error, degrading the mirror, whose active
// spare drive 4 started to rebuild it.
const std::vector<DemoEvent> DEMO_EVENTS_SLOT_0 = {
    {1, 0, 0, {3, 1, 0, demoBoxBay(3), 0}, 12, 9, 0}, // drive removed
    {1, 0, 1, {3, 1, 0, demoBoxBay(3), 0}, 12, 9, 2}, // drive inserted
    {2, 4, 0, {1, 0x00000002, 0, 0, 0}, 26, 16, 40},  // cache disabled, low backup power
};
const std::vector<DemoEvent> DEMO_EVENTS_SLOT_2 = {
    {2, 2, 0, {0, 1, 1, 1, 0}, 20, 11, 5},              // fan failed
    {4, 0, 0, {1, 13, 1, 0, demoBayBox(1)}, 27, 7, 31}, // drive failed
    {5, 0, 0, {0, 0, 3, 0x11, 0}, 27, 7, 31},           // mirror degraded, spare activated
    {5, 0, 0, {0, 3, 5, 0x13, 0}, 27, 7, 32},           // rebuilding onto the spare
};

// The demo's two controllers. The one in slot 2: a mirror of drives 0 and 1
// whose drive 1 has failed, rebuilding onto its active spare, drive 4 (65 %
// done), and two unassigned SSDs (a SATA one far more worn than the SAS
// one); its console tells of the rebuild. The one in slot 0: one array over
// four disks holding a RAID 5 and a RAID 6 logical drive; its console tells
// of the cache it disabled. The rows in the order of the members of
// DemoDrive and DemoVolume.
const DemoControllerLayout DEMO_LAYOUTS[2] = {
    {{DEMO_HDD,
      {DEMO_SAS_HDD, true, 0, 0},
      {DEMO_SATA_SSD, false, 9500, 3125},
      DEMO_SAS_SSD_DRIVE,
      DEMO_HDD},
     {{2, 1, 0, {0, 1}, {4}, 585871964u, 0, "ZENTA MIRROR 1", 5, {1}, {4}, 4, 205055187u}},
     DEMO_EVENTS_SLOT_2,
     {"Cache module: backup power charged\r\n",
      "Logical drive 1: rebuild onto drive 1I:1:5 at 65%\r\n"}},
    {{DEMO_HDD, DEMO_HDD, DEMO_HDD, DEMO_HDD},
     {{3, 1, 2, {0, 1, 2, 3}, {}, 195312500u, 0, "ZENTA PARITY 5", 0, {}, {}, -1, 0},
      {5, 2, 2, {0, 1, 2, 3}, {}, 195312500u, 195312500u, "ZENTA PARITY 6", 0, {}, {}, -1, 0}},
     DEMO_EVENTS_SLOT_0,
     {"Cache module: backup power lost\r\n",
      "Cache module: temporarily disabled, low backup power\r\n"}},
};

// The signature of logical drive n of the controller in the slot, unique in
// the server.
uint32_t demoVolumeSignature(uint8_t slot, uint16_t n) {
    return 0x5A3C0000u | (uint32_t(slot) << 8) | uint32_t(n + 1);
}

// The volume identifier of logical drive n of the controller in the slot: a
// registered NAA identifier holding the volume's signature, so that no two
// volumes of the server share one.
Bytes demoVolumeIdentifier(uint8_t slot, uint16_t n) {
    Bytes identifier = {0x60, 0x0A, 0x0B, 0x4C, 0x51, 0x37, 0x00, 0x10,
                        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01};
    const uint32_t signature = demoVolumeSignature(slot, n);
    for (size_t i = 0; i < 4; ++i)
        identifier[8 + i] = uint8_t(signature >> (24 - 8 * i));
    identifier[15] = uint8_t(n + 1);
    return identifier;
}

// The legacy 32-drive form of a drive map, at offset of the reply: the
// drives below 32, as a controller fills it beside the 128-drive form.
void demoLegacyMap(Bytes &reply, size_t offset, const std::vector<unsigned> &drives) {
    uint32_t map = 0;
    for (unsigned n : drives)
        if (n < 32)
            map |= 1u << n;
    Sim::Bmic::putLe(reply, offset, map, 4);
}

// The disk parameter table of a logical drive at offset of a reply: 65535
// cylinders, 255 heads, 32 sectors per track.
void demoParameterTable(Bytes &reply, size_t offset) {
    Sim::Bmic::putLe(reply, offset, 65535, 2); // wMaxCylinders
    reply[offset + 2] = 255;                   // bMaxHeads
    reply[offset + 14] = 32;                   // bSectorsPerTrack
}

// The spare status of a logical drive with spares: assigned (bit 0); an
// active spare activated (bit 4) and rebuilding (bit 1) or rebuilt (bit 2).
uint8_t demoSpareStatus(const DemoVolume &volume) {
    if (volume.spare.empty())
        return 0;
    uint8_t status = 0x01;
    if (!volume.activeSpare.empty())
        status |= volume.rebuilding >= 0 ? 0x12 : 0x14;
    return status;
}

// The status reply of a logical drive: the maps of failed drives, active
// spares and the drives replacing others in both forms, the spare status,
// the drive being rebuilt in all three widths (0xFF and 0xFFFF: none) and
// the blocks left to rebuild in both.
Bytes demoLogicalDriveStatus(uint16_t maxPhysical, const DemoVolume &volume) {
    using Sim::Bmic::putLe;
    Sim::Bmic::LogicalDriveStatus status;
    status.maxPhysical = maxPhysical;
    status.unitStatus = volume.unitStatus;
    status.failed = volume.failed;
    status.activeSpare = volume.activeSpare;
    Bytes reply = status.bytes();
    demoLegacyMap(reply, 1, volume.failed);        // dwDriveFailureMap
    demoLegacyMap(reply, 490, volume.activeSpare); // dwReplacementDriveMap
    demoLegacyMap(reply, 494, volume.activeSpare); // dwActiveSpareMap
    reply[498] = demoSpareStatus(volume);          // bSpareStatus
    putLe(reply, 421, volume.blocksLeft, 4);       // dwBlocksLeftToRecover
    putLe(reply, 988, volume.blocksLeft, 8);       // qwBigBlocksLeftToRecover
    for (size_t i = 0; i < volume.activeSpare.size(); ++i) {
        const unsigned spare = volume.activeSpare[i];
        Sim::Bmic::putMap(reply, 811, {spare}, 16); // being replaced
        if (i >= volume.failed.size())
            continue;
        reply[843 + spare] = uint8_t(volume.failed[i]); // the drive it replaces
        if (spare < 32)
            reply[499 + spare] = uint8_t(volume.failed[i]);
    }
    const bool rebuilding = volume.rebuilding >= 0;
    reply[425] = rebuilding ? uint8_t(volume.rebuilding) : 0xFF; // bDriveRebuilding
    reply[987] = rebuilding ? uint8_t(volume.rebuilding) : 0xFF; // bBigDriveRebuilding
    putLe(reply, 1002, rebuilding ? uint16_t(volume.rebuilding) : 0xFFFF, 2);
    return reply;
}

// Logical drive n of the controller in the slot, answered for its own
// number: its configuration (the RAID level, data and spare drives in both
// map forms, 512-byte blocks, a 256 KiB stripe), its status
// (demoLogicalDriveStatus), its identify data (the same geometry and size,
// its name and volume identifier), and for a mirror its pairs (each data
// drive names the other, the active spare the drive it mirrors).
void demoLogicalDrive(Sim::SimArrayController &c, uint8_t slot, uint16_t maxPhysical, uint16_t n,
                      const DemoVolume &volume) {
    using Sim::Bmic::putLe;
    Sim::Bmic::LogicalDriveConfig layout;
    layout.data = volume.data;
    layout.spare = volume.spare;
    layout.assigned = uint16_t(volume.data.size());
    layout.maxPhysical = maxPhysical;
    Bytes config = layout.bytes();
    const uint32_t dataDrives = uint32_t(volume.data.size()) - volume.consumed;
    const uint32_t blocks = volume.blocksPerDrive * dataDrives;
    const uint32_t signature = demoVolumeSignature(slot, n);
    putLe(config, 0, signature, 4);                                // dwSignature
    config[6] = volume.distribution;                               // bDataDistributionMode
    putLe(config, 8, volume.data.size() + volume.spare.size(), 2); // wPhysicalDrives
    putLe(config, 12, volume.faultTolerance, 2);                   // wFaultToleranceMode
    putLe(config, 14, volume.consumed, 2); // wDrivesConsumedForFaultTolerance
    putLe(config, 16, blocks, 8);          // qwBigBlocksInLogicalDrive
    putLe(config, 24, 512, 2);             // wBlockSize
    demoParameterTable(config, 30);
    demoLegacyMap(config, 46, volume.data);       // dwDriveAssignmentMap
    putLe(config, 50, 512, 2);                    // wDistributionBlocks
    demoLegacyMap(config, 52, volume.spare);      // dwSpareAssignmentMap
    putLe(config, 66, volume.dataOffset, 4);      // dwDataOffset
    putLe(config, 74, blocks, 4);                 // dwBlocksOnVolume
    putLe(config, 78, volume.blocksPerDrive, 4);  // dwBlocksPerDrive
    putLe(config, 234, volume.dataOffset, 8);     // qwExtendedOffsetToData
    putLe(config, 242, volume.blocksPerDrive, 8); // qwExtendedBlocksPerDrive
    putLe(config, 264, 268, 4);                   // dwFixedStructureLength: no SSD caching fields
    c.setBmicReply(0x50, 0, n, config);
    c.setBmicReply(0x12, 0, n, demoLogicalDriveStatus(maxPhysical, volume));

    Bytes identify(512, 0);
    putLe(identify, 0, 512, 2);    // wBlockSize
    putLe(identify, 2, blocks, 4); // dwBlocksOnVolume
    demoParameterTable(identify, 6);
    identify[22] = uint8_t(volume.faultTolerance); // bFaultToleranceMode
    putLe(identify, 26, signature, 4);             // dwVolumeIdentifier
    Sim::Bmic::putText(identify, 30, volume.name, 64);
    putLe(identify, 94, blocks, 8); // qwBigBlocksInLogicalDrive
    const Bytes identifier = demoVolumeIdentifier(slot, n);
    std::copy(identifier.begin(), identifier.end(), identify.begin() + 102);
    c.setBmicReply(0x10, 0, n, identify);

    if (volume.faultTolerance == 2 && volume.data.size() == 2) {
        Bytes pairs(1536, 0);
        putLe(pairs, 2 * volume.data[0], volume.data[1], 2);
        putLe(pairs, 2 * volume.data[1], volume.data[0], 2);
        for (size_t i = 0; i < volume.activeSpare.size() && i < volume.failed.size(); ++i) {
            const unsigned mirrored =
                volume.failed[i] == volume.data[0] ? volume.data[1] : volume.data[0];
            putLe(pairs, 2 * volume.activeSpare[i], mirrored, 2);
        }
        c.setBmicReply(0x5D, 0, n, pairs);
    }
}

// The controller-wide replies about its logical drives: no erase under way,
// and a surface analysis pass of each with parity initialised. The
// controller in slot 0 waits 3 seconds of idle time before it scans, two
// logical drives at a time of at most four, and reports in the newer layout
// whose fixed part holds the parallel scan limits, with every per-drive
// array in the extended area sized by its own drive counts; the other scans
// aggressively, one drive at a time, in the legacy layout whose fixed part
// ends before the parallel scan limits and the extended arrays.
void demoVolumeActivity(Sim::SimArrayController &c, size_t volumes, uint8_t slot,
                        uint16_t maxPhysical) {
    using Sim::Bmic::putLe;
    Bytes erase(1024, 0);
    putLe(erase, 4, 64, 4);  // the per-logical-drive erase words
    putLe(erase, 10, 32, 2); // wMaximumLogicalDevicesSupported
    putLe(erase, 16, 16, 4); // dwFixedStructureLength
    c.setBmicReply(0xE5, erase);

    const bool parallel = slot == 0;
    const size_t maxLogical = 64;
    // The extended arrays in the order of their offset members (status,
    // pass time, pass count, resets, blocks reassigned, inconsistent block,
    // current block), then the parity repairs of volumes and drives and the
    // initialisation percentages.
    const size_t widths[] = {2, 4, 4, 2, 4, 8, 8, 4, 4, 1};
    const bool perPhysical[] = {false, false, false, false, false, false, true, false, true, false};
    const size_t offsetMembers[] = {1394, 1398, 1402, 1406, 1410, 1414, 1418, 1434, 1438, 1442};
    size_t extended[10] = {};
    size_t end = 1448;
    for (size_t k = 0; k < 10; ++k) {
        extended[k] = end;
        end += widths[k] * (perPhysical[k] ? maxPhysical : maxLogical);
    }
    Bytes surface(parallel ? std::max<size_t>(7168, end) : 7168, 0);
    putLe(surface, 100, slot == 0 ? 30 : 1, 2); // wSurfaceDelay
    for (size_t n = 0; n < volumes; ++n) {
        surface[1230 + n] = 0x09;           // parity initialised
        putLe(surface, 270 + 4 * n, 36, 4); // pass time
        putLe(surface, 398 + 4 * n, 3, 4);  // pass count
    }
    if (!parallel) {
        putLe(surface, 1430, 1394, 4); // the legacy arrays
        c.setBmicReply(0x70, surface);
        return;
    }
    putLe(surface, 1422, uint32_t(end), 4); // dwTotalStructureLength
    putLe(surface, 1426, maxLogical, 2);
    putLe(surface, 1428, maxPhysical, 2);
    putLe(surface, 1430, 1448, 4); // dwFixedStructureLength
    surface[1446] = 4;             // bMaxParallelScanLimit
    surface[1447] = 2;             // bCurrentParallelScanLimit
    for (size_t k = 0; k < 10; ++k)
        putLe(surface, offsetMembers[k], uint32_t(extended[k]), 4);
    for (size_t n = 0; n < volumes; ++n) {
        putLe(surface, extended[0] + 2 * n, 0x09, 2); // parity initialised
        putLe(surface, extended[1] + 4 * n, 36, 4);
        putLe(surface, extended[2] + 4 * n, 3, 4);
        surface[extended[9] + n] = 100;
    }
    c.setBmicReply(0x70, surface);
}

// Logical drive n's LUN in the controller's logical report (logical
// addressing in byte 3) and the volume's two VPD pages: its unit serial
// number and a device identification page naming it by the NAA
// identifier its identify data carries.
void demoVolumePages(Sim::SimArrayController &c, uint8_t slot, uint16_t n) {
    const Bytes identifier = demoVolumeIdentifier(slot, n);
    Sim::SimLogicalLun volume = Sim::SimLogicalLun::local(n, identifier);
    volume.lun[3] = 0x40;
    c.logical.push_back(volume);
    c.setVpdPage(volume.lun, 0x80,
                 unitSerialPage("ZVOL" + std::to_string(slot) + std::to_string(n) + "00A"));
    Bytes identification = {0x00, 0x83, 0x00, 20, 0x01, 0x03, 0x00, 16};
    identification.insert(identification.end(), identifier.begin(), identifier.end());
    c.setVpdPage(volume.lun, 0x83, identification);
}

} // namespace

void demoSasCabling(Sim::SimCsmiHba &hba) {
    hba.ownSasAddress = Sim::sasAddress(0x01, 0xAA);
    hba.phys = {Sim::SimHbaPhy::expander(0, Sim::sasAddress(0x10)),
                Sim::SimHbaPhy::endDevice(2, Sim::sasAddress(0x51))};
    Sim::SimExpander expander(Sim::sasAddress(0x10));
    expander.phys = {Sim::SimExpanderPhy::endDevice(Sim::sasAddress(0x21)),
                     Sim::SimExpanderPhy::endDevice(Sim::sasAddress(0x22)),
                     Sim::SimExpanderPhy::virtualSes(Sim::sasAddress(0x2F))};
    hba.expanders = {expander};
}

void demoSasDisk(Sim::SimCsmiHba &hba, const Bytes &sas, const std::string &serial,
                 bool solidState) {
    // The models of the array controllers' drives, of the same maker and
    // firmware: a 300 GB disk or a 480 GB solid-state drive.
    Sim::SimEndDevice disk =
        Sim::SimEndDevice::disk(sas, solidState ? "ZS480 SAS SSD" : "ZX600 SAS");
    disk.vendorId = "ZENTA";
    disk.revision = "ZD04";
    hba.endDevices.push_back(disk);
    hba.addSspRule(sas, Bytes{0x12, 0x01, 0x00},
                   Sim::csmiSspReply(0, solidState ? supportedPages({0x00, 0x80, 0x83, 0xB1})
                                                   : supportedPages({0x00, 0x80, 0x83})));
    hba.addSspRule(sas, Bytes{0x12, 0x01, 0x83},
                   Sim::csmiSspReply(0, identificationPage({designator(1, 3, sas)})));
    hba.addSspRule(sas, Bytes{0x12, 0x01, 0x80}, Sim::csmiSspReply(0, unitSerialPage(serial)));
    hba.addSspRule(sas, Bytes{0x5A}, Sim::csmiSspReply(2, Bytes(), Sim::fixedSense(5, 0x20, 0)));
    hba.addSspRule(sas, Bytes{0x25},
                   Sim::csmiSspReply(0, capacity10(solidState ? 937703087 : 585937499, 512)));
    if (!solidState)
        return;
    // Block device characteristics: a medium rotation rate of 1 (not rotating).
    Bytes characteristics(64, 0);
    characteristics[1] = 0xB1;
    characteristics[3] = 0x3C;
    characteristics[5] = 0x01;
    hba.addSspRule(sas, Bytes{0x12, 0x01, 0xB1}, Sim::csmiSspReply(0, characteristics));
    // Its wear in the log pages: the supported list, the solid state media
    // page (percentage used) and the background scan page (power-on minutes).
    hba.addSspRule(sas, Bytes{0x4D, 0x00, 0x00},
                   Sim::csmiSspReply(0, Bytes{0x00, 0x00, 0x00, 0x03, 0x00, 0x11, 0x15}));
    Bytes media(12, 0);
    media[0] = 0x11;
    media[11] = 12; // percent used
    hba.addSspRule(sas, Bytes{0x4D, 0x00, 0x51}, Sim::csmiSspReply(0, media));
    Bytes scan(20, 0);
    scan[0] = 0x15;
    const uint32_t minutes = 30660u * 60u;
    scan[8] = uint8_t(minutes >> 24);
    scan[9] = uint8_t(minutes >> 16);
    scan[10] = uint8_t(minutes >> 8);
    scan[11] = uint8_t(minutes);
    hba.addSspRule(sas, Bytes{0x4D, 0x00, 0x55}, Sim::csmiSspReply(0, scan));
}

namespace {

// The SAS adapter: an expander with two disks and its enclosure processor,
// and a disk on a phy of its own.
void demoSasAdapter(Sim::SimCsmiHba &hba) {
    demoSasCabling(hba);
    // The disk on its own phy is a solid-state drive.
    for (uint8_t low : {0x21, 0x22, 0x51})
        demoSasDisk(hba, Sim::sasAddress(low), "ZSN" + hex(Bytes{low}), low == 0x51);
    // An enclosure processor of a model whose expander revision is read.
    hba.endDevices.push_back(Sim::SimEndDevice::ses(Sim::sasAddress(0x2F), "Zenta XR-12G SES"));
    hba.addSspRule(Sim::sasAddress(0x2F), Bytes{0x12, 0x01, 0x80},
                   Sim::csmiSspReply(0, unitSerialPage("ENC-A1")));
}

// The SATA drive's workload logs: a directory listing log 04h (General and
// Solid State Device Statistics) and the workload log B6h.
void demoSataWorkloadLogs(ScsiDrive &drive) {
    Bytes directory(512, 0);
    directory[8] = 8;   // log 04h: 8 pages
    directory[364] = 1; // log B6h: 1 page
    drive.ataLogs[{0x00, 0}] = directory;
    Bytes workload(512, 0);
    workload[18] = 0x22; // 8760 hours
    workload[19] = 0x38;
    workload[22] = 200; // 200 TB a year
    workload[26] = 0x03;
    workload[27] = 0x20; // 8.00 percent
    workload[41] = 0x40; // 4194304 blocks read
    workload[49] = 0x10; // 1048576 blocks written
    drive.ataLogs[{0xB6, 0}] = workload;
    Bytes general(512, 0);
    general[16] = 0x38; // 8760 hours
    general[17] = 0x22;
    drive.ataLogs[{0x04, 0x01}] = general;
    Bytes solidState(512, 0);
    solidState[8] = 8; // percent used
    drive.ataLogs[{0x04, 0x07}] = solidState;
}

// A SATA solid-state drive, volume sdb, below the plain SATA adapter: 1 TB
// (its solid state statistics tell its wear), its volume of the same size.
void demoSataDrive(Sim::SimMachine &sim) {
    static ScsiDrive sata;
    AtaIdentity identity;
    identity.model = "Zenta SATA SSD";
    identity.rotationRate = 1; // not rotating
    sata.pages[0x00] = supportedPages({0x80, 0x83});
    sata.pages[0x80] = unitSerialPage(identity.serial);
    sata.pages[0x83] = identificationPage({designator(1, 3, Bytes(8, 0x5A))});
    sata.ataIdentify = identity.bytes();
    demoSataWorkloadLogs(sata);
    Sim::FakeBlockDevice device;
    device.name = "sdb";
    device.adapter = DEMO_SATA_ADAPTER;
    device.deviceDir = "host0/target0:0:1/0:0:1:0";
    device.size = std::to_string(identity.sectors);
    device.vendor = "ATA";
    device.model = identity.model;
    device.logicalBlockSize = "512";
    device.physicalBlockSize = "512";
    Sim::installBlockDevice(sim.fs, device);
    sim.kernel.addDevice("/dev/sdb").on(SG_IO, sata.handler());
}

// The NVMe drive's namespace: 1.6 TB in 512-byte blocks.
const uint64_t DEMO_NVME_BLOCKS = 3125627568ull;

// An NVMe drive nvme0n1 on its controller: a 1.6 TB drive of NVMe 1.3 with
// one namespace, its volume of the same size.
void demoNvmeDrive(Sim::SimMachine &sim) {
    static NvmeDrive answers;
    Sim::FakeBlockDevice device;
    device.name = "nvme0n1";
    device.adapter = DEMO_NVME_ADAPTER;
    device.deviceDir = "nvme/nvme0";
    device.size = std::to_string(DEMO_NVME_BLOCKS);
    device.model = "Zenta NV3";
    device.logicalBlockSize = "512";
    device.physicalBlockSize = "512";
    Sim::installBlockDevice(sim.fs, device);
    sim.fs.writeFile("/dev/nvme0", "");
    answers.controller = nvmeController("ZN0042A", "Zenta NV3", "1.2.0", 0x02);
    Sim::Bmic::putLe(answers.controller, 0, 0x1B4E, 2);                   // PCI vendor
    Sim::Bmic::putLe(answers.controller, 2, 0x1B4E, 2);                   // PCI subsystem vendor
    Sim::Bmic::putLe(answers.controller, 80, 0x00010300, 4);              // version 1.3
    Sim::Bmic::putLe(answers.controller, 280, DEMO_NVME_BLOCKS * 512, 8); // total capacity
    Sim::Bmic::putLe(answers.controller, 516, 1, 4);                      // namespaces
    answers.ns = nvmeNamespace(DEMO_NVME_BLOCKS, 0, 9);
    Sim::Bmic::putLe(answers.ns, 8, DEMO_NVME_BLOCKS, 8);  // capacity
    Sim::Bmic::putLe(answers.ns, 16, DEMO_NVME_BLOCKS, 8); // utilisation
    // 37 degrees Celsius, 3 percent used after a year of power-on hours.
    answers.healthLog = Bytes(512, 0);
    answers.healthLog[1] = uint8_t(310 & 0xFF);
    answers.healthLog[2] = uint8_t(310 >> 8);
    answers.healthLog[3] = 100;
    answers.healthLog[4] = 10;
    answers.healthLog[5] = 3;
    answers.healthLog[128] = uint8_t(8760 & 0xFF);
    answers.healthLog[129] = uint8_t(8760 >> 8);
    sim.kernel.addDevice("/dev/nvme0")
        .on(Interface::SysMod::NVME_ADMIN_IOCTL_REQUEST, answers.handler());
}

// The code of the controllers' last lockup, which their crash dumps keep.
const uint32_t DEMO_LOCKUP_CODE = 0x1F3;

// A number in hexadecimal, as the firmware writes its codes.
std::string demoHex(uint32_t value) {
    char text[12];
    std::snprintf(text, sizeof(text), "%X", unsigned(value));
    return text;
}

// The serial number of the server the controllers are in.
const char *const DEMO_HOST_SERIAL = "ZSRV-DEMO-0001";

// The signature of the configuration of the controller in the slot.
uint32_t demoConfigurationSignature(uint8_t slot) { return 0x5A1E0000u + slot; }

// The sentinel standing in the controller parameters' option-ROM utility
// password: no report member or log line may show it.
const char *const DEMO_PASSWORD_SENTINEL = "Q7#Z";

// The controller without battery backing has lost its cache backup: its
// firmware allows the cache module's recovery (support flags bit 5 of the
// cache status), so the recovery is offered and the error report says so.
void demoRecoverableCacheModule(Sim::Bytes &cache, bool backed) {
    if (!backed)
        cache[230] |= 0x20;
}

// The cache status and the out-of-band management of a controller: the one
// in slot 2 has a battery-backed cache of 4 MiB (one battery, a 25/75 split)
// and an unchanged MCTP interface; the other a cache without battery backing,
// temporarily disabled for low backup power (a cache problem that leaves the
// controller usable, so its arrays are still discovered), and a PBSI
// interface pending in place of MCTP, so it needs a reboot.
void demoCacheAndManagement(Sim::SimArrayController &c, uint8_t slot) {
    using Sim::Bmic::putLe;
    const bool backed = slot == 2;
    Sim::Bytes cache(512, 0);
    putLe(cache, 16, 512, 4);
    putLe(cache, 24, 228, 4);
    // Configured and enabled; the other not configured, temporarily disabled
    // with disable code 1 (low backup power).
    putLe(cache, 32, backed ? 0x1 : 0x2, 4);
    if (!backed)
        putLe(cache, 36, 1, 2);
    cache[210] = 1;
    if (backed) {
        putLe(cache, 4, 1024, 2);
        putLe(cache, 6, 3072, 2);
        putLe(cache, 38, 4096, 2);
        putLe(cache, 40, 1, 2);
        putLe(cache, 42, 0x1, 2);
        cache[224] = 25;
        cache[225] = 75;
        cache[226] = 10;
        cache[227] = 90;
    } else {
        putLe(cache, 4, 2048, 2); // all of it for reads, by default too
        putLe(cache, 38, 2048, 2);
        putLe(cache, 218, 2048, 2);
        cache[224] = 100;
        cache[226] = 100;
    }
    demoRecoverableCacheModule(cache, backed);
    c.setBmicReply(0xC1, cache);

    Sim::Bytes message(256, 0);
    const uint8_t halves[8] = {
        0x02, 0x06, 0x20, 0x00, uint8_t(backed ? 0x02 : 0x01), uint8_t(backed ? 0x06 : 0x0B),
        0x20, 0x00};
    for (size_t i = 0; i < sizeof(halves); ++i)
        message[i] = halves[i];
    c.setBmicReply(0x80, 0x60000, 0, message);
    Sim::Bytes i2c(256, 0);
    i2c[0] = 0x50;
    i2c[1] = 0x0A; // 100 kHz, clock stretching
    c.setBmicReply(0x80, 0x10000, 0, i2c);
    Sim::Bytes mctp(256, 0);
    mctp[0] = 0x08;
    mctp[1] = 0x05;
    c.setBmicReply(0x80, 0x20000, 0, mctp);
}

// Calls change with each entry of the controller's feature pages reply (its
// page, sub-page, data and data length) and keeps the reply so changed.
void demoChangeFeaturePages(
    Sim::SimArrayController &c,
    const std::function<void(uint8_t, uint8_t, unsigned char *, size_t)> &change) {
    const Sim::Bytes *reply = c.bmicReplyFor(0x61);
    if (reply == nullptr || reply->size() < 4)
        return;
    Sim::Bytes pages = *reply;
    const size_t total = std::min(pages.size(), size_t(pages[2] | (pages[3] << 8)));
    for (size_t at = 4; at + 4 <= total;) {
        const size_t length = size_t(pages[at + 2] | (pages[at + 3] << 8));
        if (at + 4 + length > total)
            break;
        change(pages[at], pages[at + 1], &pages[at + 4], length);
        at += 4 + length;
    }
    c.setBmicReply(0x61, pages);
}

// The controller features the diagnostic decoders read: the controller in
// slot 0 offers the power modes, online firmware activation (enabled), the
// out-of-band interface switch, the backplane discovery protocol
// configuration and OEM1 manufacturing data; the one in slot 2 offers none
// of them (its pages say so; its activation stays off).
void demoFeatureSupport(Sim::SimArrayController &c, uint8_t slot) {
    const bool offers = slot == 0;
    demoChangeFeaturePages(
        c, [offers](uint8_t page, uint8_t subPage, unsigned char *data, size_t length) {
            if (!offers && ((page == 0x9 && subPage == 1) || (page == 0xE && subPage == 7)))
                std::fill(data, data + length, 0);
            if (!offers && page == 0xE && subPage == 3 && length > 1)
                data[1] &= uint8_t(~0x10u); // no interface switch
            if (offers && page == 0xE && subPage == 6 && length > 1)
                data[1] = 0x03; // supported and enabled
            if (offers && page == 0xE && subPage == 8 && length > 0)
                data[0] = 0x01; // OEM id 1
        });
}

// What the controller feature decoders send, answered by both controllers:
// the power modes (0xEE 1 and 3), the activation status and validate
// answer (0xD4 3 and 1; no activation running), the backplane discovery
// protocols of two connectors (0x83 blocks 0, 1 and 3). The controller in
// slot 0 has a pending low power mode that needs a reboot, UBM and SGPIO
// backplanes, a change of protocol pending, and OEM1 manufacturing data
// (0x82); the other runs performant, would refuse an activation as not
// enabled and keeps no manufacturing record.
void demoControllerFeatureReplies(Sim::SimArrayController &c, uint8_t slot) {
    using Sim::Bmic::putLe;
    using Sim::Bmic::putText;
    demoFeatureSupport(c, slot);
    const bool offers = slot == 0;
    Sim::Bytes mode(17, 0);
    putLe(mode, 0, offers ? 0x1 : 0x4, 4);  // operational (pending)
    putLe(mode, 4, 0x4, 4);                 // configured (current): performant
    putLe(mode, 8, offers ? 0x10 : 0x0, 4); // reboot required for power savings
    putLe(mode, 12, offers ? 0x3 : 0x0, 4); // thresholds and warning threshold
    c.setBmicReply(0xEE, 1, 0, mode);
    c.setBmicReply(0xEE, 3, 0, Sim::Bytes{0x04});

    Sim::Bytes status(16, 0);
    status[0] = 0xFF; // not running
    c.setBmicReply(0xD4, 3, 0, status);
    Sim::Bytes validate(16, 0);
    validate[0] = offers ? 0x00 : 0x01;
    validate[1] = offers ? 0x00 : 0x01; // not enabled
    c.setBmicReply(0xD4, 1, 0, validate);

    // Discovery protocol, found protocol, link width, clock routing.
    const uint8_t current[2][4] = {{0, 6, 4, 1}, {2, 1, 4, 0}};
    for (uint32_t block : {0u, 1u, 3u}) {
        Sim::Bytes protocols(98, 0);
        protocols[0] = 2;
        protocols[1] = 6;
        for (size_t k = 0; k < 2; ++k) {
            protocols[2 + 6 * k] = block == 1 && k == 1 && offers ? 0 : current[k][0];
            if (block == 3)
                protocols[2 + 6 * k] = 0;
            if (block == 0)
                for (size_t i = 1; i < 4; ++i)
                    protocols[2 + 6 * k + i] = current[k][i];
        }
        c.setBmicReply(0x83, block, 0, protocols);
    }

    if (!offers)
        return;
    Sim::Bytes manufacturing(256, 0);
    putText(manufacturing, 1, "0000000050014380ZE1A0B2C3D4E5F60", 32);
    putText(manufacturing, 33, "Zenta Karbisto E1 Array Controller", 96);
    putText(manufacturing, 129, "ZENTA", 8);
    putText(manufacturing, 137, "PZNTA0ARH8Z8", 12);
    putText(manufacturing, 149, "ZP-0A10-001", 12);
    putText(manufacturing, 161, "ZNT-E", 12);
    putText(manufacturing, 173, "ZSKU-E1-8I", 12);
    putLe(manufacturing, 218, 8, 2);
    c.setBmicReply(0x82, manufacturing);
}

// Encryption: both controllers support it (feature page 7/1); the one in
// slot 0 has it enabled with a crypto officer password set, the other has
// it off. Their encryption senses (0x1E) tell a healthy state: not locked,
// boot complete, every password attempt left, the key manager and the IKEK
// without complaint. Every other byte of those replies, and the stored
// recovery password, question and answer, hold the password sentinel, so a
// report that showed any of them would show the sentinel.
void demoEncryptionReplies(Sim::SimArrayController &c, Sim::Bytes &identify, uint8_t slot) {
    using Sim::Bmic::putLe;
    const bool enabled = slot == 0;
    putLe(identify, 282, enabled ? 0x801u : 0u, 4); // dwEncryptionStatus
    Sim::Bmic::EncryptionReplies encryption;
    encryption.marker = DEMO_PASSWORD_SENTINEL;
    encryption.supportedBits = 0x7;
    encryption.minRetryAttempts = 1;
    encryption.maxRetryAttempts = 10;
    encryption.retryAttempts = 3;
    encryption.minRetryInterval = 10;
    encryption.maxRetryInterval = 600;
    encryption.retryInterval = 60;
    if (enabled) {
        encryption.roles = 2;
        encryption.cryptoAttempts = 5;
        encryption.userAttempts = 5;
        encryption.featureCount = 2;
        encryption.features = 0x3;
    }
    encryption.install(c);
}

// What the controller information read asks of a controller: the identify
// fields (firmware revisions 7.42, pending 7.52-1 past a fixed length of
// 1000, vendor, product and family ids, SAS support, the maximum stripes,
// ZentaArray mode with HBA and ZentaHBA mode supported, feature pages), the
// feature pages (cache operations and the bypass threshold, RAID 5, rapid
// parity initialisation and rapid rebuild, drive erase on RAID and sanitize
// on RAID, IO bypass, VOD and the family id, driver event notification; and
// for the diagnostic data every page from 7 to E: encryption, AIO on RAID 0
// to 6, all three power modes and survival mode, NVMe, re-query, the
// backplane protocols of two connectors, the default OEM id), the
// controller parameters with the password sentinel, the MNP status, the
// cache status and out-of-band management (demoCacheAndManagement), the
// expansion ability and the subsystem information (no ports). A controller
// with logical drives boots from its first one.
void demoControllerInformation(Sim::SimArrayController &c, Sim::Bytes &identify, uint8_t slot,
                               bool hasVolumes) {
    using Sim::Bmic::putLe;
    using Sim::Bmic::putText;
    putLe(identify, 1, demoConfigurationSignature(slot), 4); // as its NVRAM keeps it
    putText(identify, 5, "7.42", 4);
    putText(identify, 9, "7.42", 4);
    putLe(identify, 184, (1u << 20) | (1u << 25), 4);
    putLe(identify, 224, DEMO_LOCKUP_CODE, 4); // the lockup its crash dump tells
    putLe(identify, 196, 1024, 4);
    putText(identify, 200, "ZENTA", 8);
    putText(identify, 208, "Karbisto E1", 16);
    putLe(identify, 228, 1024, 2);
    putLe(identify, 230, 2048, 2);
    putLe(identify, 232, 2048, 2);
    putLe(identify, 240, 1000, 4);
    putLe(identify, 268, 1u << 31, 4);
    putLe(identify, 286, 1u << 5, 4);
    identify[145] |= 0x20; // SAS support
    // The cache as its status tells (demoCacheAndManagement): 4 MiB, 75 %
    // for writes, one battery; or 2 MiB for reads only, no battery.
    const bool backed = slot == 2;
    identify[139] = backed ? 75 : 0;         // bPercentWriteCache
    putLe(identify, 140, backed ? 4 : 2, 2); // wDaughterboardSizeInMB
    identify[142] = backed ? 1 : 0;          // bCacheBatteryCount
    identify[292] = 0;
    putText(identify, 389, "ZNT-E", 32);
    putLe(identify, 453, slot, 2);
    putText(identify, 455, "7.52-1", 32);

    // Clear configuration and logical drives over 2 TiB, more than 7 drives
    // per bus, the big drive maps and parity RAID, as the identify flags
    // say; RAID 0, 1, 5, 6, 50, 60 and 10.
    Sim::Bytes raid(8, 0);
    raid[0] = 0x22;
    raid[1] = 0x13;
    putLe(raid, 4, 0x39B, 4);
    Sim::Bytes luCache(20, 0);
    luCache[0] = 0x23;  // SSD caching of RAID 0 and 1/10
    luCache[19] = 0x02; // 128 KB cache lines
    Sim::Bytes protocols(18, 0);
    protocols[0] = 0x07; // autodetect, UBM and SGPIO on the first connector
    protocols[1] = 0x01; // autodetect on the second
    c.setBmicReply(0x61, Sim::Bmic::featurePagesReply({
                             {0x1, 0x1, {0x0C}},
                             {0x1, 0x2, luCache},
                             {0x2, 0x1, raid},
                             {0x3, 0x1, {0x01}},
                             // rapid parity initialisation, rapid rebuild, and
                             // the sanitize and drive erase of the erase page;
                             // BMIC sensors
                             {0x4, 0x1, {0xA6, 0x02}},
                             {0x4, 0x2, {0x01, 0x01, 0x00}},
                             // dual domain, zoning, long connector names, SAS
                             // features; PHY rate change; 6 and 12 Gb/s
                             {0x5, 0x1, {0x2B, 0x02, 0x0C, 0x0C}},
                             // queuing, wear gauge, big drives; extended data
                             {0x6, 0x1, {0x0B, 0x80, 0x00}},
                             {0x7, 0x1, {0x01}},
                             {0x8, 0x1, {0x02}},
                             {0x8, 0x2, {0x0F, 0x0F, 0x07, 0x07, 0, 1, 0, 1, 0, 1}},
                             {0x9, 0x1, {0x07, 0x01, 0x08}},
                             {0xA, 0x1, {0x00}},
                             {0xB, 0x1, {0x00}},
                             {0xC, 0x1, {0x00, 0x01, 0x00, 0x02}},
                             {0xD, 0x1, {0x01, 0x00, 0x00, 0x01}},
                             {0xE, 0x2, {0x9A, 0x01, 0x00, 0x00, 0x00}}, // re-query
                             {0xE, 0x3, {0x80, 0x1F, 0x03, 0x00, 0x00}},
                             {0xE, 0x4, {0x02, 0x00, 0x00, 0x00}},
                             {0xE, 0x5, {0x02}},
                             // activation supported and enabled, version 1
                             {0xE, 0x6, {0x00, 0x03, 0x01}},
                             {0xE, 0x7, protocols},
                             {0xE, 0x8, {0x00}},
                         }));

    Sim::Bytes parameters(512, 0);
    parameters[14] = 0x40; // rebuild priority
    parameters[15] = 0x40; // expand priority
    putText(parameters, 136, DEMO_PASSWORD_SENTINEL, 4);
    if (hasVolumes) { // sPrimaryBootLUN; no secondary boot volume
        const Bytes boot = demoVolumeIdentifier(slot, 0);
        std::copy(boot.begin(), boot.end(), parameters.begin() + 156);
    }
    const uint8_t policies[6] = {0x15, 0x15, 0x2A, 0x2A, 0x00, 0x00};
    for (size_t i = 0; i < sizeof(policies); ++i)
        parameters[280 + i] = policies[i];
    c.setBmicReply(0x64, parameters);

    // Where the activation stands: not running (the initiate status
    // sub-command; no other is ever answered).
    Sim::Bytes activation(16, 0);
    activation[0] = 0xFF;
    c.setBmicReply(0xD4, 3, 0, activation);

    // The temperature sensors: the inlet and the controller's own, which
    // also gives the controller temperature.
    Sim::Bytes sensors(1516, 0);
    putLe(sensors, 0, 2, 4);
    const uint8_t sensorLocations[2] = {0, 1};
    const uint32_t sensorCurrent[2] = {27, 48u + slot};
    for (size_t i = 0; i < 2; ++i) {
        const size_t at = 12 + 47 * i;
        putLe(sensors, at + 4, sensorCurrent[i], 4);
        sensors[at + 10] = sensorLocations[i];
        putLe(sensors, at + 13, i == 1 ? 1 : 0, 2);
        putLe(sensors, at + 15, sensorCurrent[i] + 6, 4);
    }
    c.setBmicReply(0x78, sensors);

    Sim::Bytes mnp(16, 0);
    putLe(mnp, 4, 30, 2);
    c.setBmicReply(0x72, mnp);
    demoCacheAndManagement(c, slot);
    demoControllerFeatureReplies(c, slot);
    Sim::Bytes expansion(512, 0);
    putLe(expansion, 4, 0x2000, 4);
    c.setBmicReply(0x59, expansion);
    // The subsystem: the controller's slot, the serial numbers of the host
    // (as its NVRAM keeps it) and of the controller, its temperature (that of
    // its own sensor), and two internal connectors, 1I and 2I.
    Sim::Bytes subsystem(2048, 0);
    subsystem[0] = slot;
    putText(subsystem, 4, DEMO_HOST_SERIAL, 32);
    putText(subsystem, 44, c.serialNumber, 32);
    subsystem[1220] = uint8_t(sensorCurrent[1]);
    putLe(subsystem, 704, 2048, 4);
    subsystem[492] = 2;
    putText(subsystem, 496 + 8, "1I", 2);
    putText(subsystem, 508 + 8, "2I", 2);
    // Their long names, which the controller supports.
    putText(subsystem, 1584, "1I", 8);
    putText(subsystem, 1592, "2I", 8);
    // Its world-wide port name, cache serial number, HBA firmware and option
    // ROM revisions and cache module temperature.
    const uint8_t portName[8] = {0x50, 0x01, 0x43, 0x80, 0x5A, 0xE1, 0x00, uint8_t(0x10 + slot)};
    for (size_t i = 0; i < sizeof(portName); ++i)
        subsystem[36 + i] = portName[i];
    putText(subsystem, 76, "ZCM" + std::to_string(slot) + "A0B1C2", 32);
    putText(subsystem, 1224, "3.10", 16);
    putText(subsystem, 1240, "3.02", 16);
    subsystem[1221] = uint8_t(38 + slot);
    c.setBmicReply(0x66, subsystem);

    // The board's power consumption.
    Sim::Bytes power(4, 0);
    putLe(power, 0, slot == 0 ? 11500 : 9800, 4);
    c.setBmicReply(0xED, power);
    // The LU cache memory and its two caching algorithms.
    Sim::Bytes ramInfo(512, 0);
    putLe(ramInfo, 0, 9 + 2 * 7, 2);
    ramInfo[2] = 1;
    putLe(ramInfo, 3, 0x100000, 4);
    putLe(ramInfo, 7, 0x3F00000, 4);
    const uint8_t algorithms[2][7] = {{1, 16, 0x00, 0x04, 1, 24, 24},
                                      {2, 24, 0x00, 0x08, 1, 32, 32}};
    for (size_t k = 0; k < 2; ++k)
        for (size_t i = 0; i < 7; ++i)
            ramInfo[11 + 7 * k + i] = algorithms[k][i];
    c.setBmicReply(0xC1, 3u << 16, 1, ramInfo);
    demoEncryptionReplies(c, identify, slot);
}

// The SCSI pages every drive answers through its LUN: the unit serial
// number (for drive 2 of the controller with faults one holding a NUL, a
// control and stray bytes, which every rendering must carry safely), the
// device identification with the drive's name, and MODE SENSE of all pages
// (an 8-byte block descriptor, then the read-write error recovery, caching
// and control pages).
void demoDrivePages(Sim::SimArrayController &c, uint8_t slot, unsigned drives, bool faults) {
    for (unsigned n = 0; n < drives && n < 256; ++n) {
        const Bytes lun = Sim::SimPhysicalLun::drive(uint16_t(n)).lun;
        std::string serial = demoDriveSerial(slot, n);
        if (faults && n == 2)
            serial = std::string("ZA202\0\x01\xFF\xC3(X9K", 13);
        c.setVpdPage(lun, 0x80, unitSerialPage(serial));
        Bytes name(8, 0);
        for (size_t i = 0; i < 8; ++i)
            name[i] = uint8_t(0x50 + (i == 7 ? slot * 16 + n : i));
        c.setVpdPage(lun, 0x83,
                     identificationPage({designator(1, 3, name), designator(0x61, 0x93, name, 1)}));
    }
    Bytes pages = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08,  // header, 8-byte descriptors
                   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00}; // 512-byte blocks
    const Bytes recovery = {0x81, 0x0A, 0xC0, 0x08, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0xFF, 0xFF};
    Bytes caching(20, 0);
    caching[0] = 0x88;
    caching[1] = 0x12;
    caching[2] = 0x04; // write cache enabled
    const Bytes control = {0x0A, 0x0A, 0x02, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x02, 0x4B};
    pages.insert(pages.end(), recovery.begin(), recovery.end());
    pages.insert(pages.end(), caching.begin(), caching.end());
    pages.insert(pages.end(), control.begin(), control.end());
    pages[1] = uint8_t(pages.size() - 2);
    Sim::CissReply modeSense;
    modeSense.data = pages;
    c.addRule(Bytes{0x5A, 0x00, 0x3F}, modeSense);
}

// The versions an enclosure processor below the controller reports, by
// either reader: the vendor version buffer (the processor and two power
// supplies) and the configuration and element descriptor pages (its
// product revision, two power supplies and the port-A link module).
void demoEnclosureVersions(Sim::SimArrayController &c) {
    Bytes buffer(164, 0);
    const uint8_t types[3] = {0, 6, 6};
    const char *const versions[3] = {"1.20", "1.10", "1.12"};
    for (size_t i = 0; i < 3; ++i) {
        buffer[4 + 8 * i] = 0x10;
        buffer[4 + 8 * i + 2] = types[i];
        for (size_t k = 0; k < 4; ++k)
            buffer[4 + 8 * i + 4 + k] = uint8_t(versions[i][k]);
    }
    Sim::CissReply versionBuffer;
    versionBuffer.data = buffer;
    c.addRule(Bytes{0x3C, 0x01, 0xD0, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA4}, versionBuffer);

    Bytes configuration(1032, 0);
    configuration[0] = 0x01;
    configuration[11] = 40; // the type descriptor headers from byte 52
    const char revision[] = "2.04";
    for (size_t k = 0; k < 4; ++k)
        configuration[44 + k] = uint8_t(revision[k]);
    configuration[52 + 4 * 3 + 1] = 2; // two power supplies
    configuration[52 + 4 * 6 + 1] = 1; // one port-A link module
    Sim::CissReply configurationPage;
    configurationPage.data = configuration;
    c.addRule(Bytes{0x1C, 0x01, 0x01}, configurationPage);

    Bytes elements(8, 0);
    elements[0] = 0x07;
    auto descriptor = [&elements](const std::string &text) {
        const Bytes header{0, 0, 0, uint8_t(text.size())};
        elements.insert(elements.end(), header.begin(), header.end());
        elements.insert(elements.end(), text.begin(), text.end());
    };
    for (unsigned type = 0; type < 22; ++type) {
        descriptor(type == 6 ? "3.10" : "");
        if (type == 3) {
            descriptor("1.10");
            descriptor("1.12");
        } else if (type == 6) {
            descriptor("LINK");
        }
    }
    elements.resize(1032, 0);
    Sim::CissReply elementPage;
    elementPage.data = elements;
    c.addRule(Bytes{0x1C, 0x01, 0x07}, elementPage);
}

// The controller's local NVRAM, in the 8192-byte layout of its family: the
// board id, the configuration signature, the host it last ran in, its slot
// and a checksum word at the end of each part.
void demoLocalNvram(Sim::SimArrayController &c, uint32_t boardId, uint8_t slot) {
    using Sim::Bmic::putLe;
    using Sim::Bmic::putText;
    Sim::Bytes nvram(8192, 0);
    nvram[1] = 0x01; // GPIO flag
    putLe(nvram, 2, boardId, 4);
    putLe(nvram, 6, demoConfigurationSignature(slot), 4);
    putText(nvram, 333, DEMO_HOST_SERIAL, 16);
    putLe(nvram, 349, 3, 2);
    nvram[416] = slot;
    putLe(nvram, 1022, 0x3C5A, 2);
    putLe(nvram, 8190, 0xA5C3, 2);
    c.setBmicReply(0x43, nvram);
}

// The identify flags that the diagnostic data explains beside those the
// controller information read asks for (demoControllerInformation, whose
// words it adds to): more than 7 drives, big drive maps, volumes over 2 TB,
// NCQ and the expansion ability sense supported, no expansion needed, an
// internal controller, and the extra flags clear configuration and long
// connector names. Past 128 drives, after the present map: an external and
// a non-disk map with no drive, a zoned-in map of every drive, and in the
// encryption status the creation of plaintext volumes allowed.
void demoIdentifyFlags(Sim::Bytes &identify, unsigned drives, uint16_t maxPhysical,
                       size_t presentMap) {
    identify[41] |= 0x88;  // more than 7 drives, big maps
    identify[43] |= 0x01;  // expansion not needed
    identify[107] |= 0x01; // internal controller
    identify[145] |= 0x80; // volumes over 2 TB
    identify[185] |= 0x02; // bit 9 of the yet-more flags: NCQ
    identify[186] |= 0x42; // bit 17: multi-domain (redundant paths); bit 22: the
                           // expansion ability sense
    identify[286] |= 0x08; // clear configuration
    identify[287] |= 0x80; // bit 15 of the extra flags: long connector names
    if (drives <= 128)
        return;
    identify[284] |= 0x08; // bit 19 of the encryption status
    const size_t length = (size_t(maxPhysical) + 7) / 8;
    const size_t external = presentMap + length;
    const size_t nonDisk = external + length;
    const size_t zonedIn = nonDisk + length;
    if (zonedIn + length > identify.size())
        return;
    Sim::Bmic::putLe(identify, 164, external, 2);
    Sim::Bmic::putLe(identify, 166, nonDisk, 2);
    Sim::Bmic::putLe(identify, 238, zonedIn, 2);
    for (unsigned n = 0; n < drives; ++n)
        identify[zonedIn + n / 8] |= uint8_t(1u << (n % 8));
}

Sim::SimArrayController &demoArrayControllerWith(Sim::SimMachine &sim, const std::string &node,
                                                 uint8_t bus, uint8_t slot, unsigned drives,
                                                 bool faults, const DemoControllerLayout &layout);

// The hours a disk of the demo's controllers has run: two years, as its
// workload page says (demoWorkloadLogPages).
const uint32_t DEMO_DISK_HOURS = 17520;

// The statistics every drive keeps, since the factory (period 0) and since
// the last reset 30 days ago (period 1), under the drive's own serial
// number and firmware, its service time the hours its workload page or its
// wear gauge tells and its blocks those of the workload page; and its serial
// error log with no entry yet. Each read is answered for the drive's own
// number.
void demoDriveStatistics(Sim::SimArrayController &c, uint8_t slot, unsigned drives,
                         const std::function<DemoDrive(unsigned)> &driveOf) {
    using Sim::Bmic::putLe;
    using Sim::Bmic::putText;
    for (unsigned n = 0; n < drives; ++n) {
        const uint32_t parameter = uint32_t(n & 0xFF) << 24;
        const uint16_t driveIndex = uint16_t((n >> 8) << 8);
        const DemoDrive drive = driveOf(n);
        const bool solidState = drive.kind != DEMO_SAS_HDD;
        const uint32_t hours = solidState ? drive.hours : DEMO_DISK_HOURS;
        for (uint32_t period = 0; period < 2; ++period) {
            Sim::Bytes statistics(512, 0);
            putText(statistics, 0, demoDriveSerial(slot, n), 20);
            putText(statistics, 20, "ZD04", 8);
            // A text field as drives fill it: control bytes, then NULs.
            putText(statistics, 28, std::string("R1\x01\x1b\x7f"), 40);
            putLe(statistics, 68, (period == 0 ? hours : 720u) * 60u, 4);      // service minutes
            putLe(statistics, 72, period == 0 ? 912345678 : 150000, 8);        // sectors read
            putLe(statistics, 96, period == 0 ? 456789012 : 60000, 8);         // sectors written
            putLe(statistics, 128, solidState ? 0 : period == 0 ? 212 : 3, 4); // spin cycles
            c.setBmicReply(0xA0, parameter | (period << 16) | (2u << 8), driveIndex, statistics);
        }
        Sim::Bytes log(1536, 0);
        log[0] = 40;                      // bytes per entry
        putLe(log, 1288, hours * 60u, 4); // reference time, minutes
        c.setBmicReply(0xA6, parameter, driveIndex, log);
    }
}

// The bus parameters of the first controller's one box, answered for each
// location the box is seen at (box number in bits 8-15 of the request, port
// in bits 0-7): its inquiry, a failed fan, twelve bays on port 1I (its long
// name too), all zoned in, the internal connector in use with PHY errors
// seen on the SAS link, bay numbering, a backplane whose microcontroller
// (PIC) runs application firmware 3 over boot loader 1, and in the module
// area two fans (one degraded) and two power supplies (the second missing).
void demoBoxBusParameters(Sim::SimArrayController &c) {
    using Sim::Bmic::putLe;
    using Sim::Bmic::putText;
    struct BoxLocation {
        uint8_t box;
        uint8_t port;
    };
    const BoxLocation locations[] = {{0, 0}};
    Sim::Bytes reply(1536, 0);
    putText(reply, 8, "ZENTA", 8);
    putText(reply, 16, "ZentaStorBox1234", 16);
    putText(reply, 32, "1.05", 4);
    reply[36] = 1;                // inquiry valid
    reply[105] = 1;               // physical box
    reply[107] = 0x01;            // fan failed
    reply[109] = 0x01;            // fan alarm bit valid
    putLe(reply, 128, 0x0402, 2); // internal connector; PHY errors detected
    putText(reply, 214, "1I", 2);
    putText(reply, 1210, "1I", 8); // its connector's long name
    reply[265] = 0x04;             // bay numbering
    reply[266] = 12;               // bays
    putText(reply, 268, "ZBX0001", 24);
    reply[324] = 1; // one enclosure processor:
    reply[325] = 5; // the backplane's controller
    reply[1190] = 3;
    reply[1191] = 1;
    putText(reply, 1194, "ZBP PIC 12", 16);
    putLe(reply, 412, 1536, 4);    // dwTotalStructureLength
    const size_t modules = 1360;   // in the reserved tail
    putLe(reply, 416, modules, 2); // wOffsetToElementTypeModules
    reply[450] = 0xFF;             // bays 0 to 11 zoned in
    reply[451] = 0x0F;
    // The module area: the fan and power supply counts, 14 bytes unread,
    // then one status byte per fan and per power supply.
    reply[modules] = 2;
    reply[modules + 1] = 2;
    reply[modules + 17] = 0x01; // fan 1 degraded
    reply[modules + 19] = 0x03; // power supply 1 missing
    for (const BoxLocation &at : locations)
        c.setBmicReply(0x65, uint32_t(at.box) << 8 | at.port, 0, reply);
}

// A tape drive on the first controller beside its drives, in no box's bay
// map: the controller's copy of its three inquiries (the standard one of a
// sequential-access device, its serial number and vendor pages), its
// identify record (port 1I, box 1, bay 6 next to the drives, its model,
// serial number, firmware and WWID, present) and the unit serial number and
// device identification pages it answers itself.
void demoTapeDrive(Sim::SimArrayController &c) {
    using Sim::Bmic::putText;
    const Sim::SimPhysicalLun lun = Sim::SimPhysicalLun::of(1, DEMO_TAPE_NUMBER, 1);
    c.physical.push_back(lun);
    Sim::Bytes inquiry(802, 0);
    Sim::Bmic::putLe(inquiry, 0, 3, 4); // inquiries made
    inquiry[14] = 0x01;
    putText(inquiry, 22, "ZENTA", 8);
    putText(inquiry, 30, "ZT LTO-9 SAS", 16);
    putText(inquiry, 46, "T120", 4);
    inquiry[280] = 0x01;
    putText(inquiry, 284, "ZTP0042A", 64);
    putText(inquiry, 554, "ZENTA", 8);
    putText(inquiry, 562, "ZT ULTRA 9", 16);
    putText(inquiry, 578, "T120", 4);
    const uint32_t parameter = uint32_t(DEMO_TAPE_NUMBER) << 24;
    c.setBmicReply(0x92, parameter, 0, inquiry);
    Sim::Bytes tape(3072, 0);
    putText(tape, 12, "ZENTA   ZT LTO-9 SAS", 40);
    putText(tape, 52, "ZTP0042A", 40);
    putText(tape, 92, "T120", 8);
    tape[103] = 0x01; // present
    putText(tape, 112, "1I", 2);
    tape[114] = 1;
    tape[115] = 6;
    const uint8_t wwid[8] = {0x50, 0x01, 0x43, 0x80, 0x00, 0x00, 0x0E, 0x50};
    for (size_t i = 0; i < sizeof(wwid); ++i)
        tape[142 + i] = wwid[i];
    c.setBmicReply(0x15, parameter, 0, tape);
    c.setVpdPage(lun.lun, 0x80, unitSerialPage("ZTP0042A"));
    c.setVpdPage(lun.lun, 0x83,
                 identificationPage({designator(1, 3, Bytes(wwid, wwid + sizeof(wwid)))}));
}

// The first controller's faults, for the status messages of the report (its
// failed drive and rebuilding logical drive are in its layout): it has one
// enclosure whose fan has failed, and its identify data tells of drives
// moved. It also keeps a debug token (its feature page C/1 says so).
void demoFaults(Sim::SimArrayController &c, Sim::Bytes identify) {
    using Sim::Bmic::putText;
    demoChangeFeaturePages(c,
                           [](uint8_t page, uint8_t subPage, unsigned char *data, size_t length) {
                               if (page == 0xC && subPage == 1 && length > 3)
                                   data[3] |= 0x80; // debug token supported
                           });
    const Sim::Bytes token = {0x5A, 0x54, 0x4B, 0x01, 0x00, 0x10, 0xC3, 0x7E};
    Sim::Bytes size(4, 0);
    Sim::Bmic::putLe(size, 0, uint32_t(token.size()), 4);
    c.setBmicReply(0x77, 0, 4, size);
    c.setBmicReply(0x77, 0, 0x104, token);
    identify[160] = 1;    // one enclosure
    identify[30] |= 0x02; // drives moved since the last start
    // The enclosure processor and the tape drive are the devices that are
    // not disks (both numbered above the 32 drives of the legacy map).
    Sim::Bmic::putMap(identify, 86, {DEMO_SEP_NUMBER, DEMO_TAPE_NUMBER}, 16);
    c.setBmicReply(0x11, identify);
    demoBoxBusParameters(c);

    // An enclosure processor in no box, of a product whose firmware is
    // flashed in mode 0xEF (beside the generic one of the SAS adapter).
    c.physical.push_back(Sim::SimPhysicalLun::of(6, DEMO_SEP_NUMBER));
    Sim::Bytes sep(3072, 0);
    putText(sep, 12, "ZENTA", 8);
    putText(sep, 20, "Zenta SIM-12G   ", 16);
    putText(sep, 92, "1.10", 8);
    putText(sep, 112, "1I", 2);
    sep[114] = 1;
    const uint8_t wwid[8] = {0x50, 0x01, 0x43, 0x80, 0x00, 0x00, 0x0E, 0x40};
    for (size_t i = 0; i < sizeof(wwid); ++i)
        sep[142 + i] = wwid[i];
    sep[1220] = 255; // in no box
    c.setBmicReply(0x15, uint32_t(DEMO_SEP_NUMBER) << 24, 0, sep);
    demoTapeDrive(c);
}

} // namespace

const char *demoPasswordSentinel() { return DEMO_PASSWORD_SENTINEL; }

void demoAdapterRows(Sim::MachineDesc &desc) {
    desc.pci.push_back({"0000:07:00.0", 0x10f0, 0x0a30, 0x10f0, 0x4a01, "mpt2sas", "0x010700"});
    desc.pci.push_back({"0000:06:00.0", 0x1b4e, 0x2001, 0x1b4e, 0x0001, "nvme", "0x010802"});
    desc.pci.push_back({"0000:0a:00.0", 0x1b4f, 0x3001, 0x1b4f, 0x0001, "zsata", "0x010601"});
    desc.hosts.push_back({3, "mpt2sas", "0000:07:00.0"});
    Sim::NvmeControllerDesc nvme;
    nvme.pciAddress = "0000:06:00.0";
    desc.nvmeControllers = {nvme};
}

Sim::SimCsmiHba &demoBuildMachine(Sim::SimMachine &sim, const Sim::MachineDesc &desc) {
    Sim::CsmiControllerDesc sas;
    sas.number = 0;
    sas.bus = 7;
    sas.slot = 3;
    sas.serialNumber = "SVZ0042";
    sas.firmware = {{16, 0, 1, 0}};
    sas.bios = {{9, 20, 0, 0}};
    sim.machine.build(desc);
    Sim::SimCsmiHba &hba = sim.machine.addCsmiController(sas);
    demoSataDrive(sim);
    demoNvmeDrive(sim);
    return hba;
}

namespace {

// The processor information of the demo's enclosure processors, of models
// the built-in table knows: the SAS adapter's processor tells its expander
// revision (B), the first controller's its IO module and backplane images.
void demoEnclosureProcessorData(Sim::SimCsmiHba &hba) {
    Bytes revision(24, 0);
    revision[12] = 0x11;
    revision[23] = 0x01;
    hba.addSspRule(Sim::sasAddress(0x2F), Bytes{0x3C, 0x01, 0xD0}, Sim::csmiSspReply(0, revision));
}

// The management agent's spool of the controllers' serial consoles: what it
// recorded of each controller's console before, the older part of slot 2's
// in its rotated file.
void demoSpoolSerialLogs(Sim::SimMachine &sim) {
    const std::string spool = "/var/spool/tessaly/vantamon/registry/serial_output/";
    sim.fs.writeFile(spool + "slot.2.old", "Controller started, firmware 7.42\r\n"
                                           "Cache module: backup power charging\r\n");
    sim.fs.writeFile(spool + "slot.2", "Cache module: backup power charged\r\n"
                                       "Drive cage 1I box 1: fan 1 failed\r\n"
                                       "Physical drive 1I:1:2 failed: hardware error\r\n"
                                       "Logical drive 1: degraded, spare 1I:1:5 activated\r\n");
    sim.fs.writeFile(spool + "slot.0", "Controller started, firmware 7.42\r\n"
                                       "Physical drive 1I:1:4 removed\r\n"
                                       "Physical drive 1I:1:4 inserted\r\n");
}

// Builds the machine of desc with the demo's adapters beside what desc
// holds: the SAS adapter with its expander, enclosure processor and disks,
// the SATA SSD on its plain adapter and the NVMe drive.
Sim::SimCsmiHba &demoMachineWithAdapters(Sim::SimMachine &sim, Sim::MachineDesc &desc) {
    demoAdapterRows(desc);
    Sim::SimCsmiHba &adapter = demoBuildMachine(sim, desc);
    demoSasAdapter(adapter);
    demoEnclosureProcessorData(adapter);
    return adapter;
}

} // namespace

DemoServer layOutDemoServer(Sim::SimMachine &sim) {
    Sim::MachineDesc desc;
    desc.pci = {{"0000:05:00.0", 0x10f0, 0x0a10, 0x10f0, 0x4b01, "nvza", "0x010400"},
                {"0000:08:00.0", 0x10f0, 0x0a10, 0x10f0, 0x4b02, "nvza", "0x010400"}};
    desc.hosts = {{2, "nvza", "0000:05:00.0"}, {4, "nvza", "0000:08:00.0"}};
    desc.scsiDevices = {{2, 0, 0, 0, 12, "sg1"}, {4, 0, 0, 0, 12, "sg2"}};
    DemoServer server;
    server.adapter = &demoMachineWithAdapters(sim, desc);

    const char *nodes[2] = {"/dev/sg1", "/dev/sg2"};
    const uint8_t buses[2] = {5, 8};
    const uint8_t slots[2] = {2, 0};
    for (int i = 0; i < 2; ++i)
        server.controllers[i] = &demoArrayControllerWith(sim, nodes[i], buses[i], slots[i],
                                                         unsigned(DEMO_LAYOUTS[i].drives.size()),
                                                         i == 0, DEMO_LAYOUTS[i]);
    demoSpoolSerialLogs(sim);
    return server;
}

Sim::SimCsmiHba &layOutAdapterServer(Sim::SimMachine &sim) {
    Sim::MachineDesc desc;
    return demoMachineWithAdapters(sim, desc);
}

Sim::SimArrayController &demoArrayController(Sim::SimMachine &sim, const std::string &node,
                                             uint8_t bus, uint8_t slot, unsigned drives) {
    // Disks, the last of the controller in slot 2 a SAS SSD, and the mirror.
    DemoControllerLayout layout;
    layout.drives.assign(drives, DEMO_HDD);
    if (slot == 2 && drives > 0)
        layout.drives.back() = DEMO_SAS_SSD_DRIVE;
    layout.volumes = {DEMO_MIRROR};
    // Drive 1 pulled and pushed back in.
    layout.events = {{1, 0, 0, {1, 1, 0, demoBoxBay(1), 0}, 12, 9, 0},
                     {1, 0, 1, {1, 1, 0, demoBoxBay(1), 0}, 12, 9, 2}};
    return demoArrayControllerWith(sim, node, bus, slot, drives, false, layout);
}

namespace {

// Where every drive keeps its controller's configuration area: 24 blocks of
// 512 bytes from block 0x800.
const uint32_t DEMO_AREA_START = 0x800;
const uint32_t DEMO_AREA_BLOCKS = 24;

void demoConfigurationAreaPlace(Sim::Bytes &record) {
    Sim::Bmic::putLe(record, 130, DEMO_AREA_START, 8);
    Sim::Bmic::putLe(record, 138, DEMO_AREA_BLOCKS, 4);
}

void demoPutBigEndian(Sim::Bytes &bytes, size_t offset, uint32_t value, size_t width) {
    for (size_t i = 0; i < width; ++i)
        bytes[offset + width - 1 - i] = uint8_t(value >> (8 * i));
}

// The configuration area of the controller: its signature, the serial
// number of the controller that made the configuration (this one) and its
// event log.
Sim::Bytes demoConfigurationArea(const std::string &serial, const std::vector<DemoEvent> &events) {
    Sim::Bytes area(DEMO_AREA_BLOCKS * 512, 0);
    Sim::Bmic::putText(area, 8, "NVZA_RIS", 8);
    Sim::Bmic::putText(area, 4192, serial, 16);
    demoPutBigEndian(area, 8224, uint32_t(events.size()), 2);
    for (size_t n = 0; n < events.size(); ++n) {
        const DemoEvent &event = events[n];
        const size_t at = 8228 + n * 44;
        demoPutBigEndian(area, at, event.eventClass, 2);
        demoPutBigEndian(area, at + 2, event.subclass, 2);
        demoPutBigEndian(area, at + 4, event.detail, 2);
        for (size_t k = 0; k < 5; ++k)
            demoPutBigEndian(area, at + 8 + 4 * k, event.parameters[k], 4);
        demoPutBigEndian(area, at + 28, (2024u << 16) | (2u << 8) | event.day, 4);
        demoPutBigEndian(area, at + 32, 3600u * event.hour + 60u * event.minute, 4);
    }
    return area;
}

// The log pages of the controller's drive 0: the supported list with the
// workload page, and the workload page (power-on hours, rating, utilisation
// and the blocks read and written).
void demoWorkloadLogPages(Sim::SimArrayController &c) {
    const Bytes lun = Sim::SimPhysicalLun::drive(0).lun;
    Sim::CissReply supported;
    supported.data = Bytes{0x00, 0x00, 0x00, 0x02, 0x00, 0x36};
    c.addRule(Bytes{0x4D, 0x00, 0x00}, supported, lun);
    Sim::CissReply workload;
    workload.data = Bytes(260, 0);
    workload.data[0] = 0x36;
    demoPutBigEndian(workload.data, 18, 17520, 2);
    demoPutBigEndian(workload.data, 21, 550, 2);
    demoPutBigEndian(workload.data, 26, 1250, 2);
    demoPutBigEndian(workload.data, 40, 912345678, 4);
    demoPutBigEndian(workload.data, 48, 456789012, 4);
    c.addRule(Bytes{0x4D, 0x00, 0x76}, workload, lun);
}

// One large item of a sub-component image.
void demoImageItem(Sim::Bytes &image, size_t &at, uint8_t name, const std::string &data) {
    image[at] = uint8_t(0x80 | name);
    image[at + 1] = uint8_t(data.size());
    image[at + 2] = uint8_t(data.size() >> 8);
    std::copy(data.begin(), data.end(), image.begin() + at + 3);
    at += 3 + data.size();
}

// A sub-component image: board serial number, serial number, part number,
// system SKU, spare part number and a last log with no failure.
Sim::Bytes demoSubComponentImage(const std::string &prefix) {
    Sim::Bytes image(256, 0);
    size_t at = 0;
    const std::string board = prefix + "-BRD-77";
    demoImageItem(image, at, 0x0D, std::string(1, '\x7D') + char(board.size()) + '\0' + board);
    demoImageItem(image, at, 0x0E, prefix + "0042A");
    demoImageItem(image, at, 0x0F, " 7R2-" + prefix + " ");
    demoImageItem(image, at, 0x10, "ZSKU-12");
    demoImageItem(image, at, 0x11, "7R3-" + prefix);
    demoImageItem(image, at, 0x04,
                  std::string("\x00\x00\x34\x12\x00\x00", 6) + std::string(26, '\0'));
    image[at] = 0x78; // the end
    return image;
}

// The first controller's enclosure processor keeps the images of its IO
// module (buffer 0x20) and its backplane (0x01).
void demoSubComponentImages(Sim::SimArrayController &c) {
    const Bytes lun = Sim::SimPhysicalLun::of(6, DEMO_SEP_NUMBER).lun;
    const std::pair<uint8_t, const char *> images[] = {{0x20, "IOM"}, {0x01, "BPL"}};
    for (const auto &image : images) {
        Sim::CissReply reply;
        reply.data = demoSubComponentImage(image.second);
        c.addRule(Bytes{0x3C, 0x01, image.first}, reply, lun);
    }
}

// What the diagnostic reads ask of the controller in the slot: its last
// crash dump (holding NULs) and basecode log through the debug-log command,
// its drives' configuration areas, and drive 0's workload pages. No debug
// token: the controller does not say it keeps one.
void demoDiagnosticReads(Sim::SimArrayController &c, uint8_t slot,
                         const std::vector<DemoEvent> &events) {
    using Sim::Bmic::putLe;
    const std::string slotText = std::to_string(slot);
    std::string crash = "LOCKUP slot " + slotText + " code 0x" + demoHex(DEMO_LOCKUP_CODE);
    crash += std::string(4, '\0') + "trace 00A1 00B2 00C3" + std::string(2, '\0');
    std::string basecode;
    for (int line = 0; line < 40; ++line)
        basecode += "basecode slot " + slotText + " line " + std::to_string(line) + "\n";
    const std::pair<uint16_t, const std::string *> logs[] = {{1, &crash}, {2, &basecode}};
    for (const auto &log : logs) {
        Sim::Bytes size(4, 0);
        putLe(size, 0, uint32_t(log.second->size()), 4);
        c.setBmicReply(0x77, 0, log.first, size);
        c.setBmicReply(0x77, 0, uint16_t(0x100 | log.first),
                       Sim::Bytes(log.second->begin(), log.second->end()));
    }

    const Sim::Bytes area = demoConfigurationArea(c.serialNumber, events);
    for (uint32_t piece = 0; piece * 8 < DEMO_AREA_BLOCKS; ++piece) {
        Sim::CissReply reply;
        reply.data = Sim::Bytes(area.begin() + piece * 4096, area.begin() + (piece + 1) * 4096);
        Sim::Bytes cdb = {0x28, 0x00};
        cdb.resize(6, 0);
        demoPutBigEndian(cdb, 2, DEMO_AREA_START + piece * 8, 4);
        c.addRule(cdb, reply);
    }
    demoWorkloadLogPages(c);
    demoSubComponentImages(c);
}

// The identify record of drive n of the controller in the slot, in box 1,
// bay n + 1: a 300 GB SAS disk, a 480 GB SAS or a 960 GB SATA solid-state
// drive; configured when a logical drive holds it; a failed drive no longer
// present, failed for a hardware error.
Sim::Bytes demoDriveRecord(uint8_t slot, uint8_t n, const DemoDrive &drive, bool configured) {
    const bool solidState = drive.kind != DEMO_SAS_HDD;
    const bool sata = drive.kind == DEMO_SATA_SSD;
    using Sim::Bmic::putLe;
    using Sim::Bmic::putText;
    Sim::Bytes record(3072, 0);
    const uint32_t blocks = sata ? 1875385008u : solidState ? 937703088u : 585937500u;
    putLe(record, 2, 512, 2);
    putLe(record, 4, blocks, 4);
    putLe(record, 8, 32768, 4);
    putText(record, 12,
            sata         ? "ATA     ZENTA ZM960 SATA"
            : solidState ? "ZENTA   ZS480 SAS SSD"
                         : "ZENTA   ZX600 SAS",
            40);
    putText(record, 52, demoDriveSerial(slot, n), 40);
    putText(record, 92, "ZD04", 8);
    record[101] = 1;                          // stamped
    record[102] = drive.failed ? 13 : 0;      // hardware error
    record[103] = drive.failed ? 0x00 : 0x01; // present
    putText(record, 112, "1I", 2);
    record[114] = 1;
    record[115] = uint8_t(n + 1);
    putLe(record, 116, solidState ? 1 : 10000, 4);
    record[120] = sata ? 1 : 2;    // SATA or SAS
    putLe(record, 122, blocks, 8); // qwBIGTotalBlockCount
    demoConfigurationAreaPlace(record);
    for (size_t i = 0; i < 8; ++i)
        record[142 + i] = uint8_t(0x50 + (i == 7 ? slot * 16 + n : i));
    // Phy 0 links to device 0x40, at 12 Gb/s (a SATA drive at 6 Gb/s, on its
    // one phy); a SAS drive's phy 1 is not connected.
    const uint8_t rate = sata ? 10 : 11;
    putLe(record, 194, sata ? 1 : 2, 2); // wPHYCount
    record[196] = sata ? 1 : 2;
    if (!sata)
        record[197] = 0xFF;
    putLe(record, 708, DEMO_SEP_NUMBER, 2);
    record[1224] = rate;
    record[2031] = rate;
    record[2287] = rate;
    // SMART predictive failure supported and enabled.
    record[104] = uint8_t(0x05 | (configured ? 0x20 : 0x00));
    record[106] = 0x80; // write cache setting changeable
    // The solid-state drive's wear as the controller's gauge keeps it.
    putLe(record, 1222, solidState ? 0x420 : 0x00, 2);
    putLe(record, 1858, drive.hours, 2);
    putLe(record, 1860, drive.used, 2);
    putLe(record, 1736, 0x01, 1);
    putLe(record, 1932, 0x01, 4); // power cycled once for error recovery
    record[2552] = 0x01;          // sanitize freeze mode supported
    putText(record, 1739, "1I", 2);
    putText(record, 1951, "1I", 8); // the long name of the connector of path 0
    record[1755] = 1;
    record[1792] = uint8_t(30 + n);
    record[1793] = 60;
    record[1794] = uint8_t(40 + n);
    for (size_t i = 0; i < 16; ++i)
        record[2015 + i] = uint8_t(0x60 + (i == 15 ? slot * 16 + n : i));
    return record;
}

// The SAS solid-state drive's endurance used and accumulated power-on
// minutes, asked by LOG SENSE when the controller keeps no wear gauge (the
// same figures as the gauge of demoDriveRecord).
void demoSolidStateLogPages(Sim::SimArrayController &c) {
    Sim::CissReply media;
    media.data = Bytes(12, 0);
    media.data[0] = 0x11;
    media.data[11] = 7; // percent used
    c.addRule(Bytes{0x4D, 0x00, 0x51}, media);
    Sim::CissReply scan;
    scan.data = Bytes(20, 0);
    scan.data[0] = 0x15;
    const uint32_t minutes = 21900u * 60u;
    scan.data[8] = uint8_t(minutes >> 24);
    scan.data[9] = uint8_t(minutes >> 16);
    scan.data[10] = uint8_t(minutes >> 8);
    scan.data[11] = uint8_t(minutes);
    c.addRule(Bytes{0x4D, 0x00, 0x55}, scan);
}

// The sensor information the diagnostic read dumps whole (the plain read,
// drive index 0; the temperature table asked by the sensor discovery stays
// unanswered): two sensor records.
void demoSensorInformation(Sim::SimArrayController &c) {
    Sim::Bytes info(1516, 0);
    Sim::Bmic::putLe(info, 0, 2, 4);    // dwNumberOfSensors
    Sim::Bmic::putLe(info, 4, 1, 4);    // dwVersion
    Sim::Bmic::putLe(info, 8, 1516, 4); // dwSizeOfSensorInfoStructure
    info[12] = 0x01;                    // the controller's own sensor
    info[13] = 41;
    info[44] = 0x02; // the inlet
    info[45] = 27;
    c.setBmicReply(0x78, 0, 0, info);
}

Sim::SimArrayController &demoArrayControllerWith(Sim::SimMachine &sim, const std::string &node,
                                                 uint8_t bus, uint8_t slot, unsigned drives,
                                                 bool faults, const DemoControllerLayout &layout) {
    Sim::SimArrayController &c =
        sim.machine.addArrayController(Sim::Bmic::raidController(node, bus));
    // More than 128 drives: the controller says how many it takes, and the
    // drive maps move to the extended places the records point to.
    const uint16_t maxPhysical = drives > 128 ? uint16_t(drives) : 128;
    Sim::Bytes identify = Sim::Bmic::identifyReply(slot);
    identify[0] = uint8_t(layout.volumes.size()); // logical drives
    size_t presentMap = 54;
    if (drives > 128) {
        presentMap = 600;
        identify[156] = uint8_t(maxPhysical);
        identify[157] = uint8_t(maxPhysical >> 8);
        identify[162] = uint8_t(presentMap);
        identify[163] = uint8_t(presentMap >> 8);
    }
    std::vector<unsigned> present;
    for (unsigned n = 0; n < drives; ++n) {
        identify[presentMap + n / 8] |= uint8_t(1u << (n % 8));
        present.push_back(n);
        c.physical.push_back(Sim::SimPhysicalLun::drive(uint16_t(n)));
    }
    demoLegacyMap(identify, 18, present); // dwDrivePresentMap
    demoControllerInformation(c, identify, slot, !layout.volumes.empty());
    demoIdentifyFlags(identify, drives, maxPhysical, presentMap);
    // The board: subsystem vendor 0x1D9A (low half), device 0x0A10 + slot.
    const uint32_t boardId = (uint32_t(0x0A10 + slot) << 16) | 0x1D9A;
    Sim::Bmic::putLe(identify, 26, boardId, 4);
    c.setBmicReply(0x11, identify);
    demoLocalNvram(c, boardId, slot);
    for (size_t n = 0; n < layout.volumes.size(); ++n) {
        demoLogicalDrive(c, slot, maxPhysical, uint16_t(n), layout.volumes[n]);
        demoVolumePages(c, slot, uint16_t(n));
    }
    demoVolumeActivity(c, layout.volumes.size(), slot, maxPhysical);
    // The drives past the layout's are healthy disks; the first 256 have
    // records of their own (bays, identifiers).
    std::vector<bool> configured(drives, false);
    for (const DemoVolume &volume : layout.volumes)
        for (const std::vector<unsigned> *map : {&volume.data, &volume.spare})
            for (unsigned n : *map)
                if (n < drives)
                    configured[n] = true;
    const auto driveOf = [&layout](unsigned n) {
        return n < layout.drives.size() ? layout.drives[n] : DEMO_HDD;
    };
    c.setBmicReply(0x15, demoDriveRecord(slot, 0, driveOf(0), configured[0]));
    for (unsigned n = 0; n < drives && n < 256; ++n)
        c.setBmicReply(0x15, uint32_t(n) << 24, 0,
                       demoDriveRecord(slot, uint8_t(n), driveOf(n), configured[n]));
    Sim::Bytes counters(512, 0);
    Sim::Bmic::putLe(counters, 68, 61234u * 60u, 4); // service minutes
    Sim::Bmic::putLe(counters, 72, 91827364, 8);     // sectors read
    Sim::Bmic::putLe(counters, 96, 19283746, 8);     // sectors written
    c.setBmicReply(0xA0, counters);
    demoSolidStateLogPages(c);
    demoDrivePages(c, slot, drives, faults);
    demoEnclosureVersions(c);
    demoDriveStatistics(c, slot, drives, driveOf);
    demoDiagnosticReads(c, slot, layout.events);
    // The maintenance structure (nothing identifying) and its write, for a
    // caller that blinks drives.
    Sim::Bytes maintenance(512, 0);
    maintenance[268] = 0x00;
    maintenance[269] = 0x02; // 512 bytes in all
    c.setBmicReply(0x17, maintenance);
    c.acceptBmicWrite(0x16);
    demoSensorInformation(c);
    if (!layout.console.empty())
        Sim::setUpConsole(c, layout.console);
    if (faults)
        demoFaults(c, identify);
    return c;
}

} // namespace

} // namespace Demo
