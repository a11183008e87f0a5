#ifndef VARDEX_SIM_SIM_SGIO_H
#define VARDEX_SIM_SIM_SGIO_H

// Decoder of SG_IO for the simulated kernel: both the sg (version 3,
// interface_id 'S') and the bsg (version 4, guard 'Q') header.
//
// A test scripts what the device answers to one command as a ScsiReply:
//
//   Sim::SimDevice &dev = kernel.addDevice("/dev/sg1");
//   Sim::ScsiReply reply;
//   reply.data = {0x00, 0x80, 0x05};           // data-in bytes (fewer = short transfer)
//   reply.status = 2;                          // CHECK CONDITION ...
//   reply.sense = Sim::fixedSense(5, 0x24, 0); // ... with fixed-format sense
//   dev.expect(SG_IO, Sim::answerSgIo(reply));
//
// and reads back what the program sent with Sim::decodeSgIo(call): the
// header version, the CDB, direction, time-out, the lengths and the data
// sent. The decoder writes exactly what a driver writes: data-in bytes up to
// the transfer length, sense bytes up to the sense capacity, the status
// fields and the residual count.

#include "simkernel.h"

#include <cstdint>
#include <functional>

namespace Sim {

// The device's answer to one SG_IO command.
struct ScsiReply {
    Bytes data;         // data-in bytes delivered; fewer than asked for is a short transfer
    uint8_t status = 0; // SCSI status byte (2 = CHECK CONDITION)
    Bytes sense;        // sense bytes offered; at most the sense capacity is written
    int error = 0;      // non-zero: the ioctl fails with this errno and writes nothing
    bool overrideResidual = false;
    int32_t residual = 0;      // with overrideResidual: the residual reported, whatever happened
    uint16_t hostStatus = 0;   // version 3 host_status, version 4 transport_status
    uint16_t driverStatus = 0; // driver_status of either version
};

// What the program sent in one SG_IO call.
struct ScsiSent {
    int version = 0;             // 3 (sg_io_hdr) or 4 (sg_io_v4); 0 when not an SG_IO header
    Bytes cdb;                   // the command block
    int dxferDirection = 0;      // version 3: SG_DXFER_*; version 4: 0
    uint32_t timeoutMs = 0;      // the header's time-out
    uint32_t dataInLength = 0;   // bytes the program can receive
    uint32_t dataOutLength = 0;  // bytes the program sends
    bool sameBuffer = false;     // version 4: data-in and data-out point to the same buffer
    Bytes dataOut;               // the bytes sent to the device
    uint32_t senseCapacity = 0;  // mx_sb_len or max_response_len
    bool hasDataBuffer = false;  // a non-null data pointer
    bool hasSenseBuffer = false; // a non-null sense pointer
};

// Sense data builders (SPC): fixed format 0x70 with 18 bytes, and descriptor
// format 0x72 with an 8-byte header followed by the given descriptors.
Bytes fixedSense(uint8_t key, uint8_t asc, uint8_t ascq);
Bytes descriptorSense(uint8_t key, uint8_t asc, uint8_t ascq, const Bytes &descriptors = Bytes());
// The ATA status return descriptor (code 9, length 12) of an ATA PASS-THROUGH
// reply: extend flag, then error, count (high, low), lba low, mid and high
// (each high, low), device and status.
Bytes ataStatusDescriptor(uint8_t error, uint16_t count, uint16_t lbaLow, uint16_t lbaMid,
                          uint16_t lbaHigh, uint8_t device, uint8_t status, bool extend = true);

// Answers every call with the same reply.
SimHandler answerSgIo(const ScsiReply &reply);
// Answers each call with the responder's reply to what was sent.
SimHandler answerSgIo(const std::function<ScsiReply(const ScsiSent &sent)> &responder);

// The request as recorded by an SG_IO answer of this file.
ScsiSent decodeSgIo(const SimCall &call);

} // namespace Sim

#endif
