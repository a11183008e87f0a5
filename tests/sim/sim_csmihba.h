#ifndef VARDEX_SIM_SIM_CSMIHBA_H
#define VARDEX_SIM_SIM_CSMIHBA_H

// A simulated CSMI host bus adapter described as tables of what is cabled to
// it: its phys (the phy information answer), the end devices by SAS address
// (answering a standard INQUIRY through SSP pass-through) and the expanders
// by SAS address with one row per expander phy (answering SMP REPORT GENERAL
// and DISCOVER through SMP pass-through). Expanders may be cabled to each
// other, to themselves or back to the adapter; the tables say it.
//
//   Sim::SimCsmiTopology &hba = kernel.emplaceDevice<Sim::SimCsmiTopology>("/dev/mpt2ctl");
//   hba.phys = {Sim::SimHbaPhy::expander(0, Sim::sasAddress(0x10))};
//   Sim::SimExpander exp(Sim::sasAddress(0x10));
//   exp.phys = {Sim::SimExpanderPhy::endDevice(Sim::sasAddress(0x21), Sim::SSP_TARGET)};
//   hba.expanders.push_back(exp);
//   hba.endDevices.push_back(Sim::SimEndDevice::disk(Sim::sasAddress(0x21), "SIMDISK"));
//   ... run the walk ...
//   hba.smpCount(Sim::sasAddress(0x10), 0x10)   // DISCOVERs sent to the expander
//
// Answers follow the CSMI driver's habits: an SSP or SMP request to an
// address the tables do not know completes the ioctl with a failed CSMI
// return code (1) and no response bytes; a row marked as failing makes the
// ioctl itself fail (EIO). The DISCOVER answer is a 64-byte frame (60
// response bytes after the header), REPORT GENERAL a 28-byte frame.

#include "simkernel.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Sim {

// Target protocol bits (CSMI attached protocol and SMP DISCOVER byte 15 alike).
enum : uint8_t { SATA_DEVICE = 0x01, SMP_TARGET = 0x02, STP_TARGET = 0x04, SSP_TARGET = 0x08 };

// An 8-byte SAS address 50 01 43 80 00 00 00 <low>, or with a different last-but-one byte.
Bytes sasAddress(uint8_t low, uint8_t high = 0x00);

// One phy of the adapter and what is attached to it.
struct SimHbaPhy {
    uint8_t phyIdentifier = 0;
    uint8_t portIdentifier = 0;
    uint8_t attachedDeviceType = 0; // CSMI: 0 none, 0x10 end device, 0x20 edge, 0x30 fanout
    uint8_t attachedProtocols = 0;  // target port protocol bits
    Bytes attachedSasAddress = Bytes(8, 0);

    static SimHbaPhy endDevice(uint8_t phy, const Bytes &sas, uint8_t protocols = SSP_TARGET);
    static SimHbaPhy expander(uint8_t phy, const Bytes &sas, uint8_t type = 0x20,
                              uint8_t protocols = SMP_TARGET);
    static SimHbaPhy empty(uint8_t phy);
};

// One phy of an expander: its DISCOVER answer.
struct SimExpanderPhy {
    uint8_t attachedDeviceType = 0; // SAS: 0 none, 1 end device, 2 edge, 3 fanout, 4-7 other
    uint8_t targetProtocols = 0;    // frame byte 15
    bool virtualPhy = false;        // frame byte 43 bit 7
    Bytes attachedSasAddress = Bytes(8, 0);
    bool fails = false;      // the DISCOVER ioctl fails
    long responseBytes = -1; // not negative: the response byte count claimed (a short frame)

    static SimExpanderPhy endDevice(const Bytes &sas, uint8_t protocols = SSP_TARGET);
    static SimExpanderPhy expander(const Bytes &sas, uint8_t type = 2);
    static SimExpanderPhy virtualSes(const Bytes &sas);
    static SimExpanderPhy vacant();
};

struct SimExpander {
    SimExpander() {}
    explicit SimExpander(const Bytes &sas) : sasAddress(sas) {}

    Bytes sasAddress = Bytes(8, 0);
    std::vector<SimExpanderPhy> phys;
    long reportedPhys = -1; // not negative: REPORT GENERAL's NUMBER OF PHYS
    bool reportGeneralFails = false;
};

struct SimEndDevice {
    Bytes sasAddress = Bytes(8, 0);
    uint8_t peripheral = 0x00; // INQUIRY byte 0: 0x00 disk, 0x01 tape, 0x0D SES ...
    std::string productId;     // INQUIRY bytes 16-31
    bool inquiryFails = false; // the SSP ioctl fails

    static SimEndDevice disk(const Bytes &sas, const std::string &product = "SIMDISK");
    static SimEndDevice tape(const Bytes &sas, const std::string &product = "SIMTAPE");
    static SimEndDevice ses(const Bytes &sas, const std::string &product = "SIMSES");
};

// One SMP or SSP request the adapter answered.
struct SimCsmiRequest {
    uint32_t code = 0;         // control code
    Bytes sasAddress;          // destination
    uint8_t phyIdentifier = 0; // the request's bPhyIdentifier
    uint8_t function = 0;      // SMP function
    uint8_t discoverPhy = 0;   // SMP DISCOVER request byte 9
    Bytes cdb;                 // SSP CDB (16 bytes)
};

class SimCsmiTopology : public SimDevice {
public:
    explicit SimCsmiTopology(const std::string &name = "csmi topology");

    Bytes ownSasAddress = Bytes(8, 0); // the adapter phys' own SAS address
    std::vector<SimHbaPhy> phys;
    long reportedPhys = -1; // not negative: bNumberOfPhys as claimed
    int phyInfoError = 0;   // non-zero: the phy information ioctl fails with it
    std::vector<SimExpander> expanders;
    std::vector<SimEndDevice> endDevices;

    const std::vector<SimCsmiRequest> &requests() const { return m_requests; }
    // SMP requests of a function sent to a SAS address.
    unsigned smpCount(const Bytes &sas, uint8_t function) const;
    // SSP requests sent to a SAS address.
    unsigned sspCount(const Bytes &sas) const;

protected:
    int handle(SimCall &call) override;

private:
    int phyInfo(SimCall &call);
    int ssp(SimCall &call);
    int smp(SimCall &call);

    std::vector<SimCsmiRequest> m_requests;
};

} // namespace Sim

#endif
