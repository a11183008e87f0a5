#ifndef VARDEX_SYSMOD_REQUESTRECORDS_H
#define VARDEX_SYSMOD_REQUESTRECORDS_H

#include <cstdint>
#include <cstring>

#include <linux/nvme_ioctl.h>

// One plain record per command kind, carried from a command object through
// the transports and the command cache to the senders. The caller fills the
// "in" fields and owns every buffer the record points to (they must stay
// valid for the send); the sender fills the "out" fields. Records are passed
// by pointer inside the process and never stored or sent as bytes.
// Every field starts at zero (null for pointers), except the direction of the
// records that may move no data, which starts at DIRECTION_NONE.
namespace Interface {
namespace SysMod {
namespace Command {

// Direction codes, the same in every record that moves data.
enum Direction {
    DIRECTION_READ = 0,  // data from the device
    DIRECTION_WRITE = 2, // data to the device
    DIRECTION_SCAN = 3,  // no data; bus rescan only, treated like DIRECTION_NONE
    DIRECTION_BOTH = 4,  // data in both directions
    DIRECTION_NONE = 5   // no data
};

// A SCSI command descriptor block with its data and sense buffers.
struct SCSIRequest {
    uint32_t direction = DIRECTION_NONE; // in: direction code
    uint32_t timeout = 0;                // in: seconds
    uint8_t *cdb = nullptr;              // in: command descriptor block
    uint8_t cdbLength = 0;               // in: 6, 10, 12 or 16
    uint8_t *data = nullptr;             // in: data buffer (null when dataLength is 0)
    uint32_t dataLength = 0;             // in: bytes to transfer; not updated
    uint32_t lowLevelStatus = 0;         // out: 0 delivered, else errno / open error / CSMI code
    uint16_t commandStatus = 0;          // out: controller command status (0 for SG_IO)
    uint8_t scsiStatus = 0;              // out: SCSI status byte
    uint8_t *sense = nullptr;            // in: sense buffer (may be null)
    uint32_t senseLength = 0;            // in: size of the sense buffer; not updated
};

// A controller (BMIC) command, carried in a 10-byte CDB.
struct BMICRequest {
    uint32_t direction = DIRECTION_READ; // in: 0 read (CDB 0x26), any other value write (0x27)
    uint32_t timeout = 0;                // in: seconds
    uint8_t opcode = 0;                  // in: BMIC command number
    uint32_t blockNumber = 0;            // in: 32-bit block number of the CDB
    uint32_t driveIndex = 0;             // in: drive index; the low 16 bits go into the CDB
    uint8_t *data = nullptr;             // in: data buffer
    uint32_t dataLength = 0;             // in: bytes to transfer
    uint32_t lowLevelStatus = 0;         // out: as in SCSIRequest
    uint16_t commandStatus = 0;          // out: CISS command status (0 unless protocol 0)
    uint8_t scsiStatus = 0;              // out: SCSI status byte
    uint8_t *sense = nullptr;            // in: sense buffer
    uint32_t senseLength = 0;            // in: size of the sense buffer
    uint32_t blockCount = 0;             // in: blocks; 0 = low 16 bits of dataLength
};

// An ATA command in registers.
struct ATARequest {
    uint32_t direction = DIRECTION_NONE; // in: 0 data in, 2 or 4 data out, 5 no data
    uint32_t timeout = 0;                // in: seconds
    // in: the "previous" (48-bit) register set
    uint8_t featuresHigh = 0;
    uint8_t countHigh = 0;
    uint8_t lbaLowHigh = 0;
    uint8_t lbaMidHigh = 0;
    uint8_t lbaHighHigh = 0;
    // in: the current register set
    uint8_t features = 0;
    uint8_t count = 0;
    uint8_t lbaLow = 0;
    uint8_t lbaMid = 0;
    uint8_t lbaHigh = 0;
    uint8_t device = 0;
    uint8_t command = 0;
    // out: registers returned by the device
    uint8_t outError = 0;
    uint8_t outCountHigh = 0;
    uint8_t outCount = 0;
    uint8_t outLbaLowHigh = 0;
    uint8_t outLbaLow = 0;
    uint8_t outLbaMidHigh = 0;
    uint8_t outLbaMid = 0;
    uint8_t outLbaHighHigh = 0;
    uint8_t outLbaHigh = 0;
    uint8_t outDevice = 0;
    uint8_t outStatus = 0;
    uint8_t senseResponseCode = 0; // out: byte 0 of the returned sense data
    uint8_t *data = nullptr;       // in: data buffer
    uint32_t dataLength = 0;       // in: bytes; also the sector count when count is 0
    uint32_t lowLevelStatus = 0;   // out: as in SCSIRequest
    uint8_t scsiStatus = 0;        // out: status of the carrying ATA PASS-THROUGH command
    uint8_t *sense = nullptr;      // in: optional copy of the returned sense data
    uint32_t senseLength = 0;      // in: size of that buffer
    // out: the device completed the command but returned no registers (it
    // refused the check-condition form and was sent the plain one); the
    // out registers are then zero.
    bool registersUnknown = false;
};

// A SAS Serial Management Protocol frame.
struct SMPRequest {
    enum { MAX_PAYLOAD = 1016 }; // request and response bytes after the 4-byte header

    uint8_t phyId = 0;           // in: phy identifier for the CSMI SMP request
    uint8_t portId = 0;          // in: port identifier
    uint8_t sasAddress[8] = {};  // in: destination SAS address
    uint8_t frameType = 0;       // in/out: replaced by the response's frame type
    uint8_t function = 0;        // in/out: replaced by the response's function
    uint8_t requestByte2 = 0;    // in: third byte of the request frame
    uint8_t requestByte3 = 0;    // in: fourth byte of the request frame
    uint8_t *request = nullptr;  // in: request bytes after the frame header
    uint32_t requestLength = 0;  // in: their count (at most MAX_PAYLOAD)
    uint8_t functionResult = 0;  // out: the response's function result
    uint8_t responseByte3 = 0;   // out: fourth byte of the response frame
    uint8_t *response = nullptr; // in: buffer for the response bytes after the header
    uint32_t responseLength = 0; // in: its size; at most MAX_PAYLOAD bytes are copied
    uint32_t status = 0;         // out: 0 success, else the low-level status
};

// An NVMe admin command.
struct NVMERequest {
    NVMERequest()
        : direction(DIRECTION_NONE), timeout(0), buffer(nullptr), bufferSize(0), lowLevelStatus(0),
          nvmeStatus(0) {
        std::memset(&command, 0, sizeof(command));
    }

    uint32_t direction;               // in: direction code of the data phase
    uint32_t timeout;                 // in: seconds (not passed to the kernel)
    struct nvme_passthru_cmd command; // in: the admin command (addr names buffer)
    uint8_t *buffer;                  // in: the data buffer
    uint32_t bufferSize;              // in: its size
    uint32_t lowLevelStatus;          // out: 0, errno, or the masked NVMe status
    uint16_t nvmeStatus;              // out: completion status of types 1, 2 and 7
};

// A block read or write on a logical drive.
struct LogicalIORequest {
    uint32_t direction = DIRECTION_READ; // in: 0 read, 2 write
    uint64_t startBlock = 0;             // in: first logical block
    uint8_t *buffer = nullptr;           // in: data buffer
    uint32_t size = 0;                   // in: bytes to transfer
    uint16_t blockSize = 0;              // in: bytes per block; 0 counts as 512
    uint32_t status = 0;                 // out: 0 success, else the low-level error
};

// A CSMI pause-or-resume request: the action byte; the target comes from the address.
struct CSMIRequest {
    uint8_t action = 0;
};

} // namespace Command
} // namespace SysMod
} // namespace Interface

#endif
