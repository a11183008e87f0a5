#ifndef VARDEX_SIM_SIM_AAC_H
#define VARDEX_SIM_SIM_AAC_H

// Decoders of the aacraid driver's requests for the simulated kernel:
// FSACTL_SENDFIB (firmware interface blocks), FSACTL_SEND_RAW_SRB (SCSI
// command blocks to a bus, target and lun) and FSACTL_MINIPORT_REV_CHECK.
//
//   Sim::SrbReply reply;
//   reply.scsiStatus = 2;
//   reply.sense = Sim::fixedSense(5, 0x20, 0);
//   dev.expect(Interface::SysMod::FSACTL_SEND_RAW_SRB, Sim::answerRawSrb(reply));
//   ...
//   Sim::SrbSent sent = Sim::decodeRawSrb(kernel.calls()[0]);
//
// A SimAacAdapter answers the adapter probe (adapter information,
// supplemental information, driver revision) from its fields and raw SRBs by
// rule.

#include "simkernel.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Sim {

// --- FIB -----------------------------------------------------------------

struct FibSent {
    bool valid = false;
    uint32_t xferState = 0;
    uint16_t command = 0;
    uint8_t structType = 0;
    uint16_t size = 0;
    uint16_t senderSize = 0;
    Bytes fib; // header and sender data as sent (32 + senderSize bytes, at most 2048)
};

struct FibReply {
    int error = 0; // non-zero: the ioctl fails with this errno and writes nothing
    Bytes data;    // written at the start of the FIB data (offset 32), cut at 2048 bytes in all
};

typedef std::function<FibReply(const FibSent &sent)> FibResponder;

SimHandler answerFib(const FibReply &reply);
SimHandler answerFib(const FibResponder &responder);
FibSent decodeFib(const SimCall &call);

// Adapter information (703) data with or without the supplemental flag.
FibReply adapterInfoReply(bool supplemental);
// Supplemental adapter information (706) data naming the adapter's SCSI address.
FibReply supplementReply(uint16_t bus, uint16_t target, uint16_t lun);

// --- raw SRB ---------------------------------------------------------------

struct SrbSent {
    bool valid = false;
    uint32_t function = 0;
    uint32_t channel = 0;
    uint32_t id = 0;
    uint32_t lun = 0;
    uint32_t timeout = 0;
    uint32_t flags = 0;
    uint32_t count = 0; // size of the request part (56 or 68)
    uint32_t retryLimit = 0;
    uint32_t cdbSize = 0;
    Bytes cdb; // the 16 bytes of the CDB field
    uint32_t sgCount = 0;
    uint64_t sgAddress = 0; // entry 0, when sgCount is not 0
    uint32_t sgByteCount = 0;
    Bytes request; // the request part and the (zeroed) reply room as sent
    Bytes dataOut; // the data sent (flags 0x80 or 0xC0)
};

struct SrbReply {
    int error = 0;          // non-zero: the ioctl fails with this errno
    uint32_t status = 0;    // reply status
    uint32_t srbStatus = 1; // SRB status (1 = success)
    uint32_t scsiStatus = 0;
    Bytes data; // data-in bytes, cut at the entry's byte count
    bool overrideTransferLength = false;
    uint32_t transferLength = 0; // with the override: reported whatever was written
    Bytes sense;                 // into the 32-byte sense field; longer sense is cut there
    bool overrideSenseSize = false;
    uint32_t senseDataSize = 0; // with the override: reported whatever the field holds
};

typedef std::function<SrbReply(const SrbSent &sent)> SrbResponder;

SimHandler answerRawSrb(const SrbReply &reply);
SimHandler answerRawSrb(const SrbResponder &responder);
SrbSent decodeRawSrb(const SimCall &call);

// --- driver revision ---------------------------------------------------------

// Fills the 12-byte revision record.
SimHandler answerRevision(const uint8_t version[4], uint32_t build, uint32_t compat = 0);

// --- a simulated adapter -------------------------------------------------------

class SimAacAdapter : public SimDevice {
public:
    explicit SimAacAdapter(const std::string &name = "aac adapter");

    // Probe answers: with supplemental information the adapter names its own
    // SCSI address; without it the probe looks for its enclosure processor.
    bool supplemental = true;
    uint16_t bus = 0, target = 0, lun = 0;
    uint8_t version[4] = {0, 0, 0, 0};
    uint32_t build = 0;

    // Raw SRBs to bus, target and lun whose CDB begins with cdbPrefix.
    void addSrbRule(uint8_t ruleBus, uint8_t ruleTarget, uint8_t ruleLun, const Bytes &cdbPrefix,
                    const SrbReply &reply);

protected:
    int handle(SimCall &call) override;

private:
    struct Rule {
        uint32_t bus, target, lun;
        Bytes cdbPrefix;
        SrbReply reply;
    };
    std::vector<Rule> m_rules;
};

} // namespace Sim

#endif
