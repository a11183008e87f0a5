/*
 * Builds a simulated server whose size the caller picks, and counts the devices on it as it goes.
 * The PCI, host and SCSI rows are collected in one description first, and the machine is built
 * from it. The SAS adapter that the build returns is then filled with enclosures, and the array
 * controllers are set up last, on the nodes their rows named.
 */
#include "scaledserver.h"
#include "demoparts.h"

#include "sim/sim_csmihba.h"
#include "sim/sim_drives.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace Demo {

namespace {

const unsigned SCALED_DISKS_PER_ENCLOSURE = 4;

std::string scaledPciAddress(unsigned bus) {
    char text[16];
    // Masking to one byte keeps the bus at two hex digits, so the 12 characters (bus 0x10 gives
    // 0000:10:00.0) fit the buffer.
    std::snprintf(text, sizeof text, "0000:%02x:00.0", bus & 0xFFu);
    return text;
}

// The SAS adapter: one expander per enclosure on a phy of its own, with four
// disks and the enclosure processor. Returns the devices below it.
unsigned scaledSasAdapter(Sim::SimCsmiHba &hba, unsigned enclosures) {
    hba.ownSasAddress = Sim::sasAddress(0x01, 0xAA);
    unsigned devices = 0;
    for (unsigned e = 0; e < enclosures; ++e) {
        // Shared by all addresses of one enclosure and different for each, so disks with the same
        // d stay distinct across enclosures.
        const uint8_t high = uint8_t(0x10 + e);
        hba.phys.push_back(Sim::SimHbaPhy::expander(uint8_t(e), Sim::sasAddress(0x10, high)));
        Sim::SimExpander expander(Sim::sasAddress(0x10, high));
        for (unsigned d = 0; d < SCALED_DISKS_PER_ENCLOSURE; ++d) {
            const Sim::Bytes sas = Sim::sasAddress(uint8_t(0x21 + d), high);
            expander.phys.push_back(Sim::SimExpanderPhy::endDevice(sas));
            demoSasDisk(hba, sas, "ZSN" + Sim::Drives::hex(Sim::Bytes{high, uint8_t(0x21 + d)}));
        }
        const Sim::Bytes ses = Sim::sasAddress(0x2F, high);
        expander.phys.push_back(Sim::SimExpanderPhy::virtualSes(ses));
        hba.expanders.push_back(expander);
        hba.endDevices.push_back(Sim::SimEndDevice::ses(ses));
        // Answers the SCSI INQUIRY for the unit serial number page (0x80); the first enclosure
        // reports ENC-1.
        hba.addSspRule(
            ses, Sim::Bytes{0x12, 0x01, 0x80},
            Sim::csmiSspReply(0, Sim::Drives::unitSerialPage("ENC-" + std::to_string(e + 1))));
        // The 2 are the expander and the enclosure processor.
        devices += 2 + SCALED_DISKS_PER_ENCLOSURE;
    }
    return devices;
}

} // namespace

// Must match the sg names in the SCSI rows below: number 0 is sg1 in both.
std::string scaledControllerNode(unsigned number) { return "/dev/sg" + std::to_string(number + 1); }

ScaledServer layOutScaledServer(Sim::SimMachine &sim, unsigned controllers,
                                unsigned drivesPerController, unsigned enclosures) {
    controllers = std::min(controllers, 16u);
    enclosures = std::min(enclosures, 16u);
    Sim::MachineDesc desc;
    for (unsigned i = 0; i < controllers; ++i) {
        const std::string address = scaledPciAddress(0x10 + i);
        desc.pci.push_back({address, 0x10f0, 0x0a10, 0x10f0, 0x4b01, "nvza", "0x010400"});
        desc.hosts.push_back({10 + i, "nvza", address});
        desc.scsiDevices.push_back({10 + i, 0, 0, 0, 12, "sg" + std::to_string(i + 1)});
    }
    demoAdapterRows(desc);

    ScaledServer server;
    // The 3 are the adapter, the SATA drive and the NVMe drive. Two controllers with 4 drives each
    // and one enclosure give 3 + 6 + 2 * 5 = 19.
    server.devices = 3 + scaledSasAdapter(demoBuildMachine(sim, desc), enclosures);
    for (unsigned i = 0; i < controllers; ++i) {
        server.controllers.push_back(&demoArrayController(
            sim, scaledControllerNode(i), uint8_t(0x10 + i), uint8_t(i), drivesPerController));
        server.devices += 1 + drivesPerController;
    }
    return server;
}

} // namespace Demo
