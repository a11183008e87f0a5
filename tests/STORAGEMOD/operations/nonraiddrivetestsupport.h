#ifndef VARDEX_TESTS_STORAGEMOD_NONRAIDDRIVETESTSUPPORT_H
#define VARDEX_TESTS_STORAGEMOD_NONRAIDDRIVETESTSUPPORT_H

// The bench of the tests of drives reached without a RAID controller: the
// simulated drives and the builders of their replies (sim/sim_drives.h)
// under this namespace's names, the commands a drive was sent, and
// addresses of volumes and adapters.
//
//   Sim::SimDevice &node = kernel.addDevice("/dev/sdb");
//   NonRaidDriveTest::ScsiDrive drive;
//   drive.pages[0x83] = NonRaidDriveTest::identificationPage({...});
//   node.on(SG_IO, drive.handler());
//   ... identify a drive on NonRaidDriveTest::volumeAddress("/dev/sdb") ...
//   commandsOf(drive.sent())   // every command as sent, in order

#include "STORAGEMOD/schema/schematestsupport.h"

#include "deviceaddress.h"
#include "devicenode.h"
#include "sim/sim_drives.h"
#include "sim/sim_nvme.h"
#include "sim/sim_sgio.h"

#include <scsi/sg.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace NonRaidDriveTest {

using Interface::SysMod::DeviceAddress;
using Sim::Bytes;

// The simulated drives and their replies (sim/sim_drives.h).
using Sim::Drives::AtaIdentity;
using Sim::Drives::capacity10;
using Sim::Drives::capacity16;
using Sim::Drives::characteristicsPage;
using Sim::Drives::designator;
using Sim::Drives::hex;
using Sim::Drives::identificationPage;
using Sim::Drives::nvmeController;
using Sim::Drives::NvmeDrive;
using Sim::Drives::nvmeNamespace;
using Sim::Drives::put;
using Sim::Drives::putBe;
using Sim::Drives::rigidDiskPage;
using Sim::Drives::ScsiDrive;
using Sim::Drives::standardInquiry;
using Sim::Drives::supportedPages;
using Sim::Drives::textBytes;
using Sim::Drives::unitSerialPage;

// The first bytes of each CDB sent: opcode and, for INQUIRY, the page.
inline std::vector<std::string> commandsOf(const std::vector<Sim::ScsiSent> &sent) {
    std::vector<std::string> out;
    for (const Sim::ScsiSent &s : sent) {
        char text[16];
        if (s.cdb.size() > 2 && s.cdb[0] == 0x12 && (s.cdb[1] & 1) != 0)
            std::snprintf(text, sizeof(text), "12/%02X", s.cdb[2]);
        else
            std::snprintf(text, sizeof(text), "%02X", s.cdb.empty() ? 0 : s.cdb[0]);
        out.push_back(text);
    }
    return out;
}

// --- addresses -------------------------------------------------------------------------

// An operating-system volume on node (SCSI commands through SG_IO).
inline std::string
volumeAddress(const std::string &node, const std::string &bus = "SCSIPT",
              const std::string &adapter = "/sys/devices/pci0000:00/0000:0a:00.0") {
    DeviceAddress::Fields fields;
    fields[DeviceAddress::adapterId] = adapter + "/host0/target0:0:0/0:0:0:0/block/sdb";
    fields[DeviceAddress::nodeName] = node;
    fields[DeviceAddress::accessName] = node;
    fields[DeviceAddress::protocolNumber] = "5";
    fields[DeviceAddress::busType] = bus;
    fields[DeviceAddress::inUse] = "UNKNOWN";
    return DeviceAddress::join(fields);
}

// A CSMI host bus adapter behind the shared control node, controller 0.
inline std::string csmiAdapterAddress() {
    DeviceAddress::Fields fields;
    fields[DeviceAddress::pciDeviceId] = "10F00A30";
    fields[DeviceAddress::pciSubsystemId] = "10F04A01";
    fields[DeviceAddress::adapterId] = "/sys/devices/pci0000:00/0000:07:00.0";
    fields[DeviceAddress::nodeName] = "/dev/mpt2ctl:CSMIDEVID:0";
    fields[DeviceAddress::driverId] = "mpt2sas";
    fields[DeviceAddress::protocolNumber] = "3";
    fields[DeviceAddress::pciLocation] = "0000070000";
    fields[DeviceAddress::deviceKind] = "CSMI_HBA";
    return DeviceAddress::join(fields);
}

// An NVMe adapter (its controller node).
inline std::string
nvmeAdapterAddress(const std::string &node,
                   const std::string &adapter = "/sys/devices/pci0000:00/0000:06:00.0") {
    DeviceAddress::Fields fields;
    fields[DeviceAddress::pciDeviceId] = "1B4E2001";
    fields[DeviceAddress::pciSubsystemId] = "1B4E0001";
    fields[DeviceAddress::adapterId] = adapter;
    fields[DeviceAddress::nodeName] = node;
    fields[DeviceAddress::driverId] = "nvme";
    fields[DeviceAddress::pciLocation] = "0000060000";
    fields[DeviceAddress::deviceKind] = DeviceAddress::KIND_NVME_DEVICE;
    return DeviceAddress::join(fields);
}

} // namespace NonRaidDriveTest

#endif
