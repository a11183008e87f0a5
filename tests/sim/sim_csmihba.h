#ifndef VARDEX_SIM_SIM_CSMIHBA_H
#define VARDEX_SIM_SIM_CSMIHBA_H

// The simulated CSMI host bus adapter, described as a machine-description
// row (CsmiControllerDesc, which the adapter's fields extend): its identity
// (the controller configuration, driver information and controller status
// answers) and tables of what is cabled to it: its phys (the phy information
// answer), the end devices by SAS address (answering a standard INQUIRY
// through SSP pass-through) and the expanders by SAS address with one row per
// expander phy (answering SMP REPORT GENERAL and DISCOVER through SMP
// pass-through). Expanders may be cabled to each other, to themselves or back
// to the adapter; the tables say it.
//
// A row installs an adapter behind the shared control node
// (FakeMachine::addCsmiController, a SimCsmiControlNode that chooses the
// adapter by the request header's controller number), or a test registers
// one on a node, where it answers whatever controller number is asked:
//
//   Sim::SimCsmiHba &hba = kernel.emplaceDevice<Sim::SimCsmiHba>("/dev/mpt2ctl");
//   hba.phys = {Sim::SimHbaPhy::expander(0, Sim::sasAddress(0x10))};
//   Sim::SimExpander exp(Sim::sasAddress(0x10));
//   exp.phys = {Sim::SimExpanderPhy::endDevice(Sim::sasAddress(0x21), Sim::SSP_TARGET)};
//   hba.expanders.push_back(exp);
//   hba.endDevices.push_back(Sim::SimEndDevice::disk(Sim::sasAddress(0x21), "SIMDISK"));
//   ... run the walk ...
//   hba.smpCount(Sim::sasAddress(0x10), 0x10)   // DISCOVERs sent to the expander
//
// Scripted answers come first: a payload set for a control code answers
// every request of it, and SSP and SMP rules answer by target (and CDB
// prefix or SMP function) before the tables do.
//
//   hba.setPayload(CSMI_CC_GET_DRIVER_INFO, Sim::bytesOf(info));
//   hba.addSspRule(sas, Sim::Bytes{0x12}, Sim::csmiSspReply(0, inquiryData));
//
// Answers follow the CSMI driver's habits: an SSP or SMP request to an
// address the tables do not know completes the ioctl with a failed CSMI
// return code (1) and no response bytes; a row marked as failing makes the
// ioctl itself fail (EIO). An adapter without any cabling rows leaves such a
// request unanswered instead, so that the kernel names it. The DISCOVER
// answer is a 64-byte frame (60 response bytes after the header), REPORT
// GENERAL a 28-byte frame.

#include "sim_csmi.h"
#include "simkernel.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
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
    uint8_t peripheral = 0x00;         // INQUIRY byte 0: 0x00 disk, 0x01 tape, 0x0D SES ...
    std::string vendorId = "SIMVENDR"; // INQUIRY bytes 8-15
    std::string productId;             // INQUIRY bytes 16-31
    std::string revision = "0001";     // INQUIRY bytes 32-35
    bool inquiryFails = false;         // the SSP ioctl fails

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

// A CSMI adapter as a machine-description row: its controller number behind
// the control node, its identity and what is cabled to it.
struct CsmiControllerDesc {
    uint32_t number = 0; // controller number in the request header
    uint8_t bus = 0;
    uint8_t device = 0;
    uint8_t function = 0;
    uint64_t baseMemoryAddress = 0;
    uint16_t slot = 0xFFFF;
    std::string serialNumber;
    std::array<uint16_t, 4> firmware{{0, 0, 0, 0}}; // major, minor, build, release
    std::array<uint16_t, 4> bios{{0, 0, 0, 0}};
    std::array<uint16_t, 4> driver{{0, 0, 0, 0}};
    uint32_t status = 1; // 1 OK, 2 failed, 3 offline, 4 power off
    int configError = 0; // non-zero: that request fails with this errno
    int driverInfoError = 0;
    int statusError = 0;

    Bytes ownSasAddress = Bytes(8, 0); // the adapter phys' own SAS address
    std::vector<SimHbaPhy> phys;
    long reportedPhys = -1; // not negative: bNumberOfPhys as claimed
    int phyInfoError = 0;   // non-zero: the phy information ioctl fails with it
    std::vector<SimExpander> expanders;
    std::vector<SimEndDevice> endDevices;
};

class SimCsmiHba : public SimDevice, public CsmiControllerDesc {
public:
    explicit SimCsmiHba(const std::string &name = "csmi hba");
    // The adapter of a row (named after its controller number).
    explicit SimCsmiHba(const CsmiControllerDesc &desc);

    // The standing answer to an information request (any control code).
    void setPayload(uint32_t code, const Bytes &payload, uint32_t returnCode = 0);
    // SSP commands to sasAddress (8 bytes) whose CDB begins with cdbPrefix.
    void addSspRule(const Bytes &sasAddress, const Bytes &cdbPrefix, const CsmiReply &reply);
    // SMP requests to sasAddress with that SMP function.
    void addSmpRule(const Bytes &sasAddress, uint8_t function, const CsmiReply &reply);

    const std::vector<SimCsmiRequest> &requests() const { return m_requests; }
    // SMP requests of a function sent to a SAS address.
    unsigned smpCount(const Bytes &sas, uint8_t function) const;
    // SSP requests sent to a SAS address.
    unsigned sspCount(const Bytes &sas) const;

protected:
    int handle(SimCall &call) override;

private:
    struct Rule {
        uint32_t code;
        Bytes sasAddress;
        Bytes cdbPrefix; // SSP
        int function;    // SMP; -1 for SSP
        CsmiReply reply;
    };
    // The answer to a request; answered is cleared when nothing answers it.
    CsmiReply reply(const CsmiSent &sent, bool &answered);
    bool cabled() const;
    CsmiReply identity(uint32_t code) const;
    CsmiReply phyInfo() const;
    // A pass-through request: recorded, then answered by the first rule for
    // its code and destination that its CDB (SSP) or function (SMP) matches,
    // else by the cabled device it is for (ssp, smp: true when one answers).
    CsmiReply passThrough(const CsmiSent &sent, bool &answered);
    bool ssp(const SimCsmiRequest &request, const CsmiSent &sent, CsmiReply &reply) const;
    bool smp(const SimCsmiRequest &request, CsmiReply &reply) const;

    std::vector<Rule> m_rules;
    std::map<uint32_t, CsmiReply> m_payloads;
    std::vector<SimCsmiRequest> m_requests;
};

// The CSMI driver's shared control node: the adapters behind it, chosen by
// the request header's controller number. A number without an adapter fails
// with ENODEV, as the driver answers.
class SimCsmiControlNode : public SimDevice {
public:
    SimCsmiControlNode();

    // Adds the adapter of the row's number, or gives the one there the row's
    // fields, and returns it.
    SimCsmiHba &addAdapter(const CsmiControllerDesc &desc);
    // The adapter of a controller number, or null.
    SimCsmiHba *adapter(uint32_t number);

protected:
    int handle(SimCall &call) override;

private:
    std::map<uint32_t, std::shared_ptr<SimCsmiHba>> m_adapters;
};

} // namespace Sim

#endif
