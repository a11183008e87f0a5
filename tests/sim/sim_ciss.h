#ifndef VARDEX_SIM_SIM_CISS_H
#define VARDEX_SIM_SIM_CISS_H

// Decoder of the CISS drivers' pass-through requests for the simulated
// kernel: the normal request (0xC058420B, 16-bit buffer size) and the big one
// (0xC0604212, 32-bit buffer size and allocation unit).
//
// One scripted answer:
//
//   Sim::CissReply reply;
//   reply.data = {0x00, 0x01, 0x02};   // data-in bytes; fewer than the buffer = short transfer
//   reply.scsiStatus = 2;              // CHECK CONDITION ...
//   reply.sense = Sim::fixedSense(5, 0x24, 0);
//   dev.expect(Interface::SysMod::CISS_PASSTHRU_IOCTL, Sim::answerCiss(reply));
//
// Read back what the program sent with Sim::decodeCiss(call). A controller
// that answers by command is a SimArrayController (sim_arraycontroller.h):
// its tables, or one rule per command (the first rule whose CDB prefix and
// LUN match answers).

#include "simkernel.h"

#include <cstdint>
#include <functional>

namespace Sim {

// What the program sent in one CISS pass-through request.
struct CissSent {
    bool valid = false; // a CISS pass-through request was recorded
    bool big = false;   // the big request
    Bytes lun;          // the 8 LUN address bytes
    uint8_t cdbLength = 0;
    uint8_t type = 0;      // the whole type byte
    uint8_t direction = 0; // its bits 6-7: 0 none, 1 write, 2 read, 3 both
    uint16_t timeout = 0;  // seconds
    Bytes cdb;             // the 16 bytes of the CDB field
    uint32_t bufferSize = 0;
    uint32_t allocationUnit = 0; // big request only
    bool hasBuffer = false;      // a non-null buffer address
    Bytes dataOut;               // the buffer as sent (write and both directions)
    Bytes request;               // the whole request structure as sent
};

// The controller's answer to one request.
struct CissReply {
    int error = 0; // non-zero: the ioctl fails with this errno and writes nothing
    uint8_t scsiStatus = 0;
    uint16_t commandStatus = 0; // 0 success, 1 target status, 2 underrun, 3 overrun, 4 invalid
    Bytes sense;                // into the 32-byte sense field; longer sense is cut there
    Bytes data;                 // data-in bytes, cut at the buffer size (read and both directions)
    uint32_t residual = 0;      // written to the residual count
};

typedef std::function<CissReply(const CissSent &sent)> CissResponder;

SimHandler answerCiss(const CissReply &reply);
SimHandler answerCiss(const CissResponder &responder);

// The request as recorded by a CISS answer of this file.
CissSent decodeCiss(const SimCall &call);

} // namespace Sim

#endif
