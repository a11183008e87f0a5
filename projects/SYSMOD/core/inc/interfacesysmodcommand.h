#ifndef VARDEX_SYSMOD_INTERFACESYSMODCOMMAND_H
#define VARDEX_SYSMOD_INTERFACESYSMODCOMMAND_H

#include "deviceaddress.h"
#include "devicenode.h"
#include "requestrecords.h"

#include <cstdint>
#include <string>

// The door through which every command reaches a device: each entry point
// takes a device address text and one request record, splits the address,
// opens its node read-write, hands the request to the handler of the
// address's protocol (field 20), leaves the outcome in the request's status
// fields and closes the node; while a DeviceNodeSession lives (devicenode.h)
// the node stays open for the next command to it, unless the driver refused
// the request's ioctl.
// The on-node forms do the same on a node the caller opened for the split
// address. No locks here.
namespace Interface {
namespace SysMod {
namespace Command {

bool SendSCSIRequest(const std::string &address, SCSIRequest &request);
bool SendSCSIRequestOnNode(DeviceNode &node, const DeviceAddress::Fields &address,
                           SCSIRequest &request);

// A controller command in a 10-byte CDB, sent to field 21 as a controller.
bool SendBMICRequest(const std::string &address, BMICRequest &request);
bool SendBMICRequestOnNode(DeviceNode &node, const DeviceAddress::Fields &address,
                           BMICRequest &request);

// An ATA command as ATA PASS-THROUGH(16); the returned registers are read
// from the sense data. On a plain SCSI node a read whose check-condition form
// ends in CHECK CONDITION without the registers is sent once more without
// the check-condition bit; GOOD status completes it, with registersUnknown.
bool SendATARequest(const std::string &address, ATARequest &request);
bool SendATARequestOnNode(DeviceNode &node, const DeviceAddress::Fields &address,
                          ATARequest &request);

bool SendSMPRequest(const std::string &address, SMPRequest &request);
bool SendSMPRequestOnNode(DeviceNode &node, const DeviceAddress::Fields &address,
                          SMPRequest &request);

bool SendNVMERequest(const std::string &address, NVMERequest &request);
bool SendNVMERequestOnNode(DeviceNode &node, const DeviceAddress::Fields &address,
                           NVMERequest &request);

bool SendLogicalIORequest(const std::string &address, LogicalIORequest &request);
bool SendLogicalIORequestOnNode(DeviceNode &node, const DeviceAddress::Fields &address,
                                LogicalIORequest &request);

// Pauses (non-zero action) or resumes (0) the background activity of the
// device at a "CSMI:" address.
bool SendCSMIRequest(const std::string &address, CSMIRequest &request);
bool SendCSMIRequestOnNode(DeviceNode &node, const DeviceAddress::Fields &address,
                           CSMIRequest &request);

// The CISS driver's register-new-disks request on the address's node.
bool RescanAdapter(const std::string &address);
// The aacraid adapter reset request with a pointer to value.
bool AdapterControl(const std::string &address, uint32_t value);
// True for an expander (field 23) whose protocol (field 20) is 1, 2, 4 or 8.
bool IsSMPCapableExpander(const std::string &address);

// --- command blocks ----------------------------------------------------------

// The 10-byte BMIC CDB: 0x26 read / 0x27 write, drive index bits 7..0, the
// block number (MSB first), the opcode, the transfer length (blockCount, or
// the low 16 bits of dataLength when it is 0; MSB first), drive index bits
// 15..8.
void buildBMICCommandBlock(const BMICRequest &request, uint8_t cdb[10]);

// The ATA PASS-THROUGH(16) CDB of an ATA request; a count register left 0
// is taken from dataLength as 512-byte sectors.
void buildATACommandBlock(const ATARequest &request, uint8_t cdb[16]);

// Clears the request's out registers and reads them from the sense data of
// an ATA PASS-THROUGH reply (fixed format 0x70/0x71, or descriptor format
// 0x72/0x73 with the ATA status return descriptor first). True when the
// sense data holds registers whose status shows no error; false for sense
// without registers, including none at all (response code 0).
bool decodeATARegisters(const uint8_t *sense, size_t senseSize, ATARequest &request);

} // namespace Command
} // namespace SysMod
} // namespace Interface

#endif
