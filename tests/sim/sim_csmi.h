#ifndef VARDEX_SIM_SIM_CSMI_H
#define VARDEX_SIM_SIM_CSMI_H

// Decoder of CSMI requests (control codes 0xCC77xxxx) for the simulated
// kernel. Every CSMI buffer starts with the 20-byte IOCTL header whose Length
// says how many bytes the buffer has; the decoder keeps a copy of them as
// sent, then writes the reply: the header's ReturnCode and byte patches at
// given offsets of the buffer (each cut at Length, as a driver stays inside
// the buffer it was given).
//
//   Sim::CsmiReply reply = Sim::csmiSspReply(0, dataIn);   // GOOD, with data
//   dev.expect(Interface::SysMod::CSMI_CC_SSP_PASSTHRU, Sim::answerCsmi(reply));
//   ...
//   Sim::CsmiSent sent = Sim::decodeCsmi(kernel.calls()[0]);
//
// A host bus adapter that answers by request is a SimCsmiHba
// (sim_csmihba.h): its identity, its cabling tables, fixed payloads per
// control code, and SSP and SMP rules per target.

#include "simkernel.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace Sim {

// Bytes written at an offset counted from the start of the buffer (header included).
struct CsmiPatch {
    size_t offset = 0;
    Bytes bytes;
};

struct CsmiReply {
    int error = 0;           // non-zero: the ioctl fails with this errno and writes nothing
    uint32_t returnCode = 0; // the header's ReturnCode
    std::vector<CsmiPatch> patches;
};

// What the program sent.
struct CsmiSent {
    bool valid = false; // a CSMI buffer with a whole header was recorded
    uint32_t code = 0;  // control code
    uint32_t controllerNumber = 0;
    uint32_t length = 0;
    uint32_t returnCode = 0;
    uint32_t timeout = 0;
    uint16_t direction = 0;
    Bytes buffer; // Length bytes as sent
};

typedef std::function<CsmiReply(const CsmiSent &sent)> CsmiResponder;

SimHandler answerCsmi(const CsmiReply &reply);
SimHandler answerCsmi(const CsmiResponder &responder);
CsmiSent decodeCsmi(const SimCall &call);

// Reply builders.
template <typename T> Bytes bytesOf(const T &value) {
    Bytes bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}
CsmiPatch patchAt(size_t offset, const Bytes &bytes);
CsmiPatch patchLE32(size_t offset, uint32_t value);
// The payload after the header (information requests).
CsmiReply csmiPayloadReply(const Bytes &payload, uint32_t returnCode = 0);
// An SSP pass-through answer: SCSI status, data-in bytes behind the fixed part
// (uDataBytes = their count), and sense data (bDataPresent 2 and
// bResponseLength = its size) when given.
CsmiReply csmiSspReply(uint8_t scsiStatus, const Bytes &data, const Bytes &sense = Bytes(),
                       uint8_t sspStatus = 0, uint8_t connectionStatus = 0);
// An SMP pass-through answer: the response frame's first four bytes, the
// response bytes after them (uResponseBytes = their count) and the
// connection status.
CsmiReply csmiSmpReply(uint8_t frameType, uint8_t function, uint8_t functionResult,
                       uint8_t reserved, const Bytes &response, uint8_t connectionStatus = 0);

// Buffer offsets of the fields the builders write, for tests that patch more.
size_t csmiSspDataBytesOffset();      // uDataBytes
size_t csmiSspResponseLengthOffset(); // bResponseLength[2]
size_t csmiSspDataPresentOffset();    // bDataPresent
size_t csmiSmpResponseBytesOffset();  // uResponseBytes

} // namespace Sim

#endif
