#ifndef VARDEX_SIM_SIM_ARRAYCONTROLLER_H
#define VARDEX_SIM_SIM_ARRAYCONTROLLER_H

// The simulated array controller, described as tables: the devices of its
// extended physical LUN report (0xC3), the logical devices of its extended
// logical LUN report (0xC2, and 0xC4 as SIS adapters are asked), and
// INQUIRY data and VPD pages per LUN. It answers over every transport that
// reaches a controller: the CISS pass-through requests (normal and big, the
// LUN taken from the request), SG_IO (sg or bsg header) and the aacraid raw
// SRB (both sent to the controller itself, LUN zero), and the CISS drivers'
// driver-version and PCI-information requests. A machine-description row
// (ArrayControllerDesc, which the controller's fields extend) installs one
// behind its node (FakeMachine::addArrayController), or a test registers one:
//
//   Sim::SimArrayController &ctrl =
//       kernel.emplaceDevice<Sim::SimArrayController>("/dev/tciss/c0d0");
//   ctrl.physical = {Sim::SimPhysicalLun::drive(5), Sim::SimPhysicalLun::of(0x40, 6)};
//   ctrl.logical = {Sim::SimLogicalLun::local(1, Sim::Bytes(16, 0xAB))};
//   ctrl.physicalAfterReport.push_back({...});   // the list changes after the first answer
//   ctrl.queueFault(0xC3, fault);                // the next 0xC3 answer lies or fails
//   ... run the discovery ...
//   ctrl.commandsFor(0xC3)                       // what was asked, in order
//
// BMIC controller commands (CDB 0x26 read, 0x27 write) are answered by
// opcode: a reply set for the exact parameter and drive index wins over one
// set for the opcode alone; answers queued for an opcode come first, one per
// command, and may fail the ioctl, report CHECK CONDITION with sense or a
// CISS command status. A read is cut at the buffer; a CISS read shorter than
// the buffer reports a data underrun (command status 2). A write whose opcode
// has a reply or was accepted succeeds (a write-and-read gets the reply in
// the same buffer); others get CHECK CONDITION like unknown commands.
//
//   ctrl.setBmicReply(0x11, identifyBytes);
//   ctrl.queueBmicAnswer(0x11, Sim::SimBmicAnswer::checkCondition(6, 0x29, 0));
//   ctrl.bmicCommandsFor(0x11)                   // opcode, parameter, lengths, data out
//
// Logical volumes can carry an in-memory image of their blocks: READ(16)
// and WRITE(16) sent to the volume's LUN read and change it, a range past
// the image gets CHECK CONDITION (LBA out of range), and a queued fault
// answers the next command of its opcode instead.
//
//   ctrl.setVolumeImage(lun, Sim::Bytes(64 * 512, 0), 512);
//   ctrl.queueVolumeFault(0x8A, fault);          // the next write fails
//   ctrl.volumeImage(lun)                        // the blocks as written
//
// The controller's own unit serial number page (INQUIRY of VPD page 0x80 to
// LUN zero) is unitSerialPage, or else the page built from serialNumber
// (unitSerialPageOf), unless setVpdPage gave LUN zero a page 0x80;
// inquiryError and inquiryStatus make that INQUIRY fail.
//
// Rules answer commands as scripted before the tables do: addRule for CISS
// pass-through (by CDB prefix and LUN), addScsiRule for SG_IO (by CDB
// prefix), the first matching rule in the order added.
//
//   Sim::CissReply reply;
//   reply.data = pattern(36, 1);
//   ctrl.addRule(Sim::Bytes{0x12}, reply);       // every CISS INQUIRY
//
// A report answer is the 8-byte header (list length = entries x 24 in bytes
// 0-3, the report format in byte 4) followed by the entries, cut at the
// CDB's allocation length and at the buffer. Commands that the tables do not
// answer get CHECK CONDITION (illegal request, invalid operation code) and
// stay unhandled, so SimKernel::allConsumed names them.

#include "sim_ciss.h"
#include "sim_sgio.h"
#include "simkernel.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace Sim {

// One device of the extended physical LUN report.
struct SimPhysicalLun {
    Bytes lun = Bytes(8, 0); // entry bytes 0-7: byte 3 mask bits, bytes 6-7 device number
    uint8_t deviceType = 0;  // entry byte 16
    uint8_t flags = 0;       // entry byte 17: bit 0 tape among types 1, 2, 9
    Bytes identifier;        // optional entry bytes 8-15

    // A device of type deviceType whose LUN bytes 6-7 give number
    // ((byte 7 & 0x3F) x 256 + byte 6 - 256): byte 7 = 0x01 + number / 256.
    static SimPhysicalLun of(uint8_t deviceType, uint16_t number, uint8_t flags = 0);
    // A disk drive (type 1) numbered so.
    static SimPhysicalLun drive(uint16_t number);
    // A device whose LUN bytes are given as they stand.
    static SimPhysicalLun raw(const Bytes &lun, uint8_t deviceType, uint8_t flags = 0);

    // The 24-byte entry.
    Bytes entry() const;
};

// One logical device of the extended logical LUN report.
struct SimLogicalLun {
    Bytes lun = Bytes(8, 0);       // bytes 0-1 logical-drive number, byte 4 = 1 external
    Bytes uniqueId = Bytes(16, 0); // entry bytes 8-23

    static SimLogicalLun local(uint16_t number, const Bytes &uniqueId);
    static SimLogicalLun external(uint16_t number, const Bytes &uniqueId);

    Bytes entry() const;
};

// A report answer: header with the list length (entries x 24, or listLength
// when it is not negative) and format byte, then the entries.
Bytes lunReport(const std::vector<Bytes> &entries, uint8_t format, long long listLength = -1);

// How the controller answers one report beyond its table.
struct SimReportFault {
    int error = 0;          // non-zero: the ioctl fails with this errno
    uint8_t scsiStatus = 0; // e.g. 2 CHECK CONDITION (no data then)
    Bytes sense;
    long long listLength = -1; // not negative: the list length claimed in the header
};

// How the controller answers one BMIC command.
struct SimBmicAnswer {
    int error = 0;          // non-zero: the ioctl fails with this errno
    uint8_t scsiStatus = 0; // e.g. 2 CHECK CONDITION
    int commandStatus = -1; // CISS command status; -1: 0, or 2 for a short read
    Bytes sense;
    Bytes data; // read (or write-and-read) reply

    static SimBmicAnswer reply(const Bytes &data);
    static SimBmicAnswer checkCondition(uint8_t key, uint8_t asc, uint8_t ascq);
    static SimBmicAnswer failure(int error);
    static SimBmicAnswer status(uint16_t commandStatus, uint8_t scsiStatus = 0);
};

// One BMIC command the controller received, decoded from its CDB.
struct SimBmicCommand {
    std::string transport;
    bool write = false;          // CDB 0x27
    uint8_t opcode = 0;          // byte 6
    uint32_t parameter = 0;      // bytes 2-5
    uint16_t driveIndex = 0;     // byte 1 low, byte 9 high
    uint16_t transferLength = 0; // bytes 7-8
    uint32_t bufferSize = 0;     // bytes the program could receive or sent
    Bytes dataOut;               // the bytes written
    uint32_t timeoutSeconds = 0;
    Bytes cdb;
};

// One command the controller answered.
struct SimControllerCommand {
    std::string transport;       // "ciss", "ciss-big", "sgio" or "srb"
    Bytes cdb;                   // as long as the program said
    Bytes lun;                   // CISS only; zeros otherwise
    uint32_t bufferSize = 0;     // bytes the program could receive
    uint32_t timeoutSeconds = 0; // CISS header seconds, SG_IO milliseconds / 1000, SRB seconds
    bool known = false;          // answered from the tables
};

// An array controller as a machine-description row: its node, the CISS
// drivers' information answers, its unit serial number page and the tables
// its LUN reports are answered from.
struct ArrayControllerDesc {
    std::string node;           // "/dev/sg1", "/dev/tciss/c0d0", "/dev/bsg/2:0:0:0"
    uint32_t driverVersion = 0; // TCISS driver-version value
    std::string serialNumber{}; // text of the unit serial number page
    uint16_t pciDomain = 0;
    uint8_t pciBus = 0;
    uint8_t pciDevFn = 0; // device in bits 7-3, function in bits 2-0
    uint32_t boardId = 0;
    int driverVersionError = 0; // non-zero: the request fails with this errno
    int pciInfoError = 0;
    int inquiryError = 0;      // non-zero: the unit serial INQUIRY ioctl fails with this errno
    uint8_t inquiryStatus = 0; // its SCSI status (2: check condition, sense 5/24/0, no data)
    Bytes unitSerialPage{};    // non-empty: the whole page sent instead of the one built
    std::vector<SimPhysicalLun> physical{}; // the extended physical LUN report
    std::vector<SimLogicalLun> logical{};   // the extended logical LUN report
};

class SimArrayController : public SimDevice, public ArrayControllerDesc {
public:
    explicit SimArrayController(const std::string &name = "array controller");
    // The controller of a row (named after its node).
    explicit SimArrayController(const ArrayControllerDesc &desc);

    // The unit serial number page (0x80) of a serial number text.
    static Bytes unitSerialPageOf(const std::string &serialNumber);

    // Answers CISS pass-through commands whose CDB begins with cdbPrefix,
    // sent to lun (any LUN when empty), with the reply as given.
    void addRule(const Bytes &cdbPrefix, const CissReply &reply, const Bytes &lun = Bytes());
    // Answers SG_IO commands whose CDB begins with cdbPrefix.
    void addScsiRule(const Bytes &cdbPrefix, const ScsiReply &reply);

    // Tables taking over after each answered report of their kind, in order
    // (the list that changes between the size request and the full one).
    std::deque<std::vector<SimPhysicalLun>> physicalAfterReport;
    std::deque<std::vector<SimLogicalLun>> logicalAfterReport;

    // Standard INQUIRY data and VPD pages by LUN (8 bytes; zeros = the controller).
    void setInquiry(const Bytes &lun, const Bytes &data);
    void setVpdPage(const Bytes &lun, uint8_t page, const Bytes &data);

    // The next answer to a report of this opcode uses the fault (in order).
    void queueFault(uint8_t opcode, const SimReportFault &fault);

    // BMIC replies and scripted answers.
    void setBmicReply(uint8_t opcode, const Bytes &data);
    void setBmicReply(uint8_t opcode, uint32_t parameter, uint16_t driveIndex, const Bytes &data);
    // The reply set for the opcode alone; null without one.
    const Bytes *bmicReplyFor(uint8_t opcode) const;
    void queueBmicAnswer(uint8_t opcode, const SimBmicAnswer &answer);
    // Writes of this opcode succeed without a reply.
    void acceptBmicWrite(uint8_t opcode);
    const std::vector<SimBmicCommand> &bmicCommands() const { return m_bmicCommands; }
    std::vector<SimBmicCommand> bmicCommandsFor(uint8_t opcode) const;

    // Logical volume images by LUN (8 bytes) and block size.
    void setVolumeImage(const Bytes &lun, const Bytes &image, uint32_t blockSize = 512);
    // The image as the writes left it; empty for a LUN without one.
    Bytes volumeImage(const Bytes &lun) const;
    // The next READ(16) (0x88) or WRITE(16) (0x8A) to any volume uses the fault.
    void queueVolumeFault(uint8_t opcode, const SimReportFault &fault);

    const std::vector<SimControllerCommand> &commands() const { return m_commands; }
    // The driver's requests to register new devices (the bus rescan): not a
    // command to the controller, so they are counted here and answered.
    unsigned rescanRequests() const { return m_rescanRequests; }
    std::vector<SimControllerCommand> commandsFor(uint8_t opcode) const;

protected:
    int handle(SimCall &call) override;

private:
    struct Answer {
        int error = 0;
        uint8_t status = 0;
        Bytes sense;
        Bytes data;
        bool known = false;
        int commandStatus = -1;
    };
    // What arrived besides the CDB: the transport, the buffer and the data written.
    struct Arrival {
        std::string transport;
        uint32_t bufferSize = 0;
        Bytes dataOut;
        uint32_t timeoutSeconds = 0;
    };
    struct CissRule {
        Bytes cdbPrefix;
        Bytes lun;
        CissReply reply;
    };
    struct ScsiRule {
        Bytes cdbPrefix;
        ScsiReply reply;
    };
    int driverRequest(SimCall &call);
    Answer answer(const Bytes &cdb, const Bytes &lun, const Arrival &arrival);
    Answer unitSerial(size_t allocation);
    Answer bmic(const Bytes &cdb, const Arrival &arrival);
    Answer report(uint8_t opcode, uint8_t format, uint32_t allocation);
    Answer inquiry(const Bytes &cdb, const Bytes &lun);
    Answer volumeIo(const Bytes &cdb, const Bytes &lun, const Arrival &arrival);

    struct Volume {
        Bytes image;
        uint32_t blockSize = 512;
    };
    std::map<Bytes, Volume> m_volumes;
    std::map<uint8_t, std::deque<SimReportFault>> m_volumeFaults;

    std::vector<CissRule> m_cissRules;
    std::vector<ScsiRule> m_scsiRules;
    std::map<Bytes, Bytes> m_inquiry;
    std::map<std::pair<Bytes, uint8_t>, Bytes> m_vpd;
    std::map<uint8_t, std::deque<SimReportFault>> m_faults;
    std::vector<SimControllerCommand> m_commands;
    unsigned m_rescanRequests = 0;
    std::map<uint8_t, Bytes> m_bmicByOpcode;
    std::map<std::tuple<uint8_t, uint32_t, uint16_t>, Bytes> m_bmicExact;
    std::map<uint8_t, std::deque<SimBmicAnswer>> m_bmicQueue;
    std::vector<uint8_t> m_bmicWrites;
    std::vector<SimBmicCommand> m_bmicCommands;
};

} // namespace Sim

#endif
