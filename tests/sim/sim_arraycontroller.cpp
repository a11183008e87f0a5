/*
 * Simulates a RAID controller that takes SCSI commands over the two CISS passthrough ioctls, SG_IO
 * and raw SRBs, and answers from tables filled beforehand. handle turns each transport's request
 * into a CDB, a LUN and an Arrival; answer picks report, inquiry, bmic or volumeIo by opcode; the
 * resulting Answer is then translated back into that transport's reply. On CISS and SG_IO, rules
 * matching a CDB prefix come first and bypass that dispatch. Commands are logged along with
 * whether they were known. Queued faults, scripted answers and follow-up device lists are used up
 * one at a time, so the order of commands affects the replies.
 */
#include "sim_arraycontroller.h"

#include "adapternode.h"
#include "cissstructures.h"
#include "linux_sis.h"
#include "scsicommandhandler.h"
#include "sim_aac.h"
#include "sim_ciss.h"
#include "sim_sgio.h"

#include <algorithm>
#include <cstring>

#include <scsi/sg.h>

namespace Sim {

namespace {

enum : uint8_t {
    REPORT_LOGICAL = 0xC2,
    REPORT_PHYSICAL = 0xC3,
    REPORT_SIS_LOGICAL = 0xC4,
    INQUIRY = 0x12,
    BMIC_READ = 0x26,
    BMIC_WRITE = 0x27,
    READ_16 = 0x88,
    WRITE_16 = 0x8A,
};

// A physical entry is 8 address bytes, 8 identifier bytes, type, flags and 6 zeros; a logical one
// is 8 address bytes and a 16-byte id. lunReport relies on both being this long.
const size_t ENTRY_SIZE = 24;

// Pads with zeros or cuts to the exact size. LUNs used as map keys go through this, so {1} and
// {1,0,0,0,0,0,0,0} name the same device.
Bytes controllerFitted(const Bytes &bytes, size_t size) {
    Bytes out = bytes;
    out.resize(size, 0);
    return out;
}

// Bytes 00 00 04 00 give 1024. A field that does not fit whole reads as 0.
uint32_t bigEndian32(const Bytes &bytes, size_t offset) {
    if (bytes.size() < offset + 4)
        return 0;
    return (uint32_t(bytes[offset]) << 24) | (uint32_t(bytes[offset + 1]) << 16) |
           (uint32_t(bytes[offset + 2]) << 8) | bytes[offset + 3];
}

Bytes cut(const Bytes &data, size_t limit) {
    return Bytes(data.begin(), data.begin() + long(std::min(data.size(), limit)));
}

// An empty prefix matches every command, so a rule with one catches all that earlier rules let
// through.
bool controllerStartsWith(const Bytes &bytes, const Bytes &prefix) {
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

} // namespace

// --- entries -------------------------------------------------------------------

SimPhysicalLun SimPhysicalLun::of(uint8_t deviceType, uint16_t number, uint8_t flags) {
    SimPhysicalLun device;
    // Number 5 becomes 261 = 0x0105, stored as lun[6] = 0x05 and lun[7] = 0x01. The mask keeps the
    // top two bits of lun[7] clear.
    uint16_t value = uint16_t(number + 256);
    device.lun[6] = uint8_t(value & 0xFF);
    device.lun[7] = uint8_t((value >> 8) & 0x3F);
    device.deviceType = deviceType;
    device.flags = flags;
    return device;
}

SimPhysicalLun SimPhysicalLun::drive(uint16_t number) { return of(1, number); }

SimPhysicalLun SimPhysicalLun::raw(const Bytes &lun, uint8_t deviceType, uint8_t flags) {
    SimPhysicalLun device;
    device.lun = controllerFitted(lun, 8);
    device.deviceType = deviceType;
    device.flags = flags;
    return device;
}

Bytes SimPhysicalLun::entry() const {
    Bytes out(ENTRY_SIZE, 0);
    Bytes address = controllerFitted(lun, 8);
    std::copy(address.begin(), address.end(), out.begin());
    // Without an identifier, bytes 8 to 15 stay zero.
    if (!identifier.empty()) {
        Bytes id = controllerFitted(identifier, 8);
        std::copy(id.begin(), id.end(), out.begin() + 8);
    }
    out[16] = deviceType;
    out[17] = flags;
    return out;
}

SimLogicalLun SimLogicalLun::local(uint16_t number, const Bytes &uniqueId) {
    SimLogicalLun device;
    // The number goes in low byte first: 0x0102 gives lun[0] = 2 and lun[1] = 1.
    device.lun[0] = uint8_t(number & 0xFF);
    device.lun[1] = uint8_t(number >> 8);
    device.uniqueId = controllerFitted(uniqueId, 16);
    return device;
}

SimLogicalLun SimLogicalLun::external(uint16_t number, const Bytes &uniqueId) {
    SimLogicalLun device = local(number, uniqueId);
    // This byte is the only difference from a local volume with the same number.
    device.lun[4] = 1;
    return device;
}

Bytes SimLogicalLun::entry() const {
    Bytes out = controllerFitted(lun, 8);
    Bytes id = controllerFitted(uniqueId, 16);
    out.insert(out.end(), id.begin(), id.end());
    return out;
}

Bytes lunReport(const std::vector<Bytes> &entries, uint8_t format, long long listLength) {
    // The length leaves out the 8-byte header: three entries give 72, sent as 00 00 00 48. A
    // listLength of 0 or more is reported as it is, even where it contradicts the entries, which
    // lets a test announce a wrong length.
    uint32_t length =
        listLength >= 0 ? uint32_t(listLength) : uint32_t(entries.size() * ENTRY_SIZE);
    Bytes out{uint8_t(length >> 24),
              uint8_t(length >> 16),
              uint8_t(length >> 8),
              uint8_t(length),
              format,
              0,
              0,
              0};
    for (const Bytes &entry : entries)
        out.insert(out.end(), entry.begin(), entry.end());
    return out;
}

// --- the controller -------------------------------------------------------------

SimArrayController::SimArrayController(const std::string &name) : SimDevice(name) {}

// The description is a base class and is copied in, so later changes to desc do not reach the
// controller.
SimArrayController::SimArrayController(const ArrayControllerDesc &desc)
    : SimDevice("array controller " + desc.node), ArrayControllerDesc(desc) {}

Bytes SimArrayController::unitSerialPageOf(const std::string &serialNumber) {
    // The fourth byte counts the serial number alone: 10 characters give 0x0A and a page of 14
    // bytes. One byte limits the serial number to 255 characters.
    Bytes page = {0x0C, 0x80, 0x00, uint8_t(serialNumber.size())};
    page.insert(page.end(), serialNumber.begin(), serialNumber.end());
    return page;
}

// The first matching rule wins, and an empty lun matches any device. A given lun is compared
// unpadded with the one in the request, so it must be spelled out in full.
void SimArrayController::addRule(const Bytes &cdbPrefix, const CissReply &reply, const Bytes &lun) {
    m_cissRules.push_back(CissRule{cdbPrefix, lun, reply});
}

// These rules serve SG_IO only and carry no lun, because that path always uses the all-zero one.
void SimArrayController::addScsiRule(const Bytes &cdbPrefix, const ScsiReply &reply) {
    m_scsiRules.push_back(ScsiRule{cdbPrefix, reply});
}

// Any request other than the version one is answered as PCI information, and call.arg is written
// unchecked, so handle must pass in just those two requests with a non-null argument.
int SimArrayController::driverRequest(SimCall &call) {
    using Interface::SysMod::Discovery::TCISS_GET_DRIVER_VERSION;
    using Interface::SysMod::Discovery::TCISSPciInfo;
    // Set before the error checks, because a configured error is a deliberate answer too.
    call.handled = true;
    if (call.request == TCISS_GET_DRIVER_VERSION) {
        if (driverVersionError != 0) {
            call.error = driverVersionError;
            return -1;
        }
        std::memcpy(call.arg, &driverVersion, sizeof(driverVersion));
        return 0;
    }
    if (pciInfoError != 0) {
        call.error = pciInfoError;
        return -1;
    }
    TCISSPciInfo info;
    std::memset(&info, 0, sizeof(info));
    info.bBus = pciBus;
    info.bDevFn = pciDevFn;
    info.wDomain = pciDomain;
    info.dwBoardId = boardId;
    std::memcpy(call.arg, &info, sizeof(info));
    return 0;
}

void SimArrayController::setInquiry(const Bytes &lun, const Bytes &data) {
    m_inquiry[controllerFitted(lun, 8)] = data;
}

void SimArrayController::setVpdPage(const Bytes &lun, uint8_t page, const Bytes &data) {
    m_vpd[std::make_pair(controllerFitted(lun, 8), page)] = data;
}

// Each fault serves one report of its own opcode, oldest first; reports of other opcodes leave it
// queued.
void SimArrayController::queueFault(uint8_t opcode, const SimReportFault &fault) {
    m_faults[opcode].push_back(fault);
}

std::vector<SimControllerCommand> SimArrayController::commandsFor(uint8_t opcode) const {
    std::vector<SimControllerCommand> out;
    for (const SimControllerCommand &command : m_commands)
        if (!command.cdb.empty() && command.cdb[0] == opcode)
            out.push_back(command);
    return out;
}

SimArrayController::Answer SimArrayController::report(uint8_t opcode, uint8_t format,
                                                      uint32_t allocation) {
    Answer out;
    out.known = true;
    std::vector<Bytes> entries;
    if (opcode == REPORT_PHYSICAL) {
        for (const SimPhysicalLun &device : physical)
            entries.push_back(device.entry());
        // The next list is installed after this report's entries were collected, so the program
        // sees the change in its following report. This happens ahead of the fault check, so a
        // report that fails also moves the list on.
        if (!physicalAfterReport.empty()) {
            physical = physicalAfterReport.front();
            physicalAfterReport.pop_front();
        }
    } else {
        // Both logical report opcodes share this list and its successors, while their faults are
        // queued separately.
        for (const SimLogicalLun &device : logical)
            entries.push_back(device.entry());
        if (!logicalAfterReport.empty()) {
            logical = logicalAfterReport.front();
            logicalAfterReport.pop_front();
        }
    }
    long long listLength = -1;
    std::deque<SimReportFault> &faults = m_faults[opcode];
    if (!faults.empty()) {
        SimReportFault fault = faults.front();
        faults.pop_front();
        // A fault with neither errno nor status does not fail the report; it only replaces the
        // list length.
        if (fault.error != 0 || fault.scsiStatus != 0) {
            out.error = fault.error;
            out.status = fault.scsiStatus;
            out.sense = fault.sense;
            return out;
        }
        listLength = fault.listLength;
    }
    // The cut shortens the data but not the length field: three entries with an allocation of 32
    // return the header and one entry, and the length still says 72. A program can thus tell that
    // it needs a larger buffer.
    out.data = cut(lunReport(entries, format, listLength), allocation);
    return out;
}

SimArrayController::Answer SimArrayController::unitSerial(size_t allocation) {
    Answer out;
    out.known = true;
    out.error = inquiryError;
    out.status = inquiryStatus;
    // Status 2 replaces the page with sense data. With any other status the page is still
    // supplied, and a non-empty unitSerialPage takes precedence over the one built from
    // serialNumber.
    if (inquiryStatus == 2)
        out.sense = fixedSense(5, 0x24, 0);
    else
        out.data = cut(unitSerialPage.empty() ? unitSerialPageOf(serialNumber) : unitSerialPage,
                       allocation);
    return out;
}

SimArrayController::Answer SimArrayController::inquiry(const Bytes &cdb, const Bytes &lun) {
    Answer out;
    // Bytes 3 and 4 hold the allocation, high byte first: 01 00 is 256. A CDB too short to have
    // them gets 0, hence no data.
    size_t allocation = cdb.size() >= 5 ? (size_t(cdb[3]) << 8) | cdb[4] : 0;
    bool vpd = cdb.size() >= 2 && (cdb[1] & 0x01) != 0;
    uint8_t page = cdb.size() >= 3 ? cdb[2] : 0;
    const Bytes *data = nullptr;
    if (vpd) {
        // A page stored with setVpdPage wins. The built-in serial page stands in only for page
        // 0x80 of the all-zero LUN.
        std::map<std::pair<Bytes, uint8_t>, Bytes>::const_iterator found =
            m_vpd.find(std::make_pair(lun, page));
        if (found != m_vpd.end())
            data = &found->second;
        else if (page == 0x80 && lun == Bytes(8, 0))
            return unitSerial(allocation);
    } else {
        std::map<Bytes, Bytes>::const_iterator found = m_inquiry.find(lun);
        if (found != m_inquiry.end())
            data = &found->second;
    }
    if (data == nullptr) {
        // The refusal counts as known, so handle marks the call as handled.
        out.known = true; // a page the device does not have: invalid field in CDB
        out.status = 2;
        out.sense = fixedSense(5, 0x24, 0);
        return out;
    }
    out.known = true;
    out.data = cut(*data, allocation);
    return out;
}

// --- logical volume images ---------------------------------------------------------

void SimArrayController::setVolumeImage(const Bytes &lun, const Bytes &image, uint32_t blockSize) {
    Volume volume;
    volume.image = image;
    // The fallback to 512 also keeps volumeIo from dividing by zero.
    volume.blockSize = blockSize != 0 ? blockSize : 512;
    m_volumes[controllerFitted(lun, 8)] = volume;
}

// Returns a copy that includes whatever volumeIo has written so far, or empty bytes for a LUN
// without a volume.
Bytes SimArrayController::volumeImage(const Bytes &lun) const {
    std::map<Bytes, Volume>::const_iterator found = m_volumes.find(controllerFitted(lun, 8));
    return found != m_volumes.end() ? found->second.image : Bytes();
}

void SimArrayController::queueVolumeFault(uint8_t opcode, const SimReportFault &fault) {
    m_volumeFaults[opcode].push_back(fault);
}

// Needs a CDB of at least 14 bytes and a LUN already fitted to 8; answer checks the first and
// handle sees to the second.
SimArrayController::Answer SimArrayController::volumeIo(const Bytes &cdb, const Bytes &lun,
                                                        const Arrival &arrival) {
    Answer out;
    std::map<Bytes, Volume>::iterator found = m_volumes.find(lun);
    if (found == m_volumes.end()) {
        out.status = 2;
        out.sense = fixedSense(5, 0x25, 0); // logical unit not supported
        return out;
    }
    out.known = true;
    std::deque<SimReportFault> &faults = m_volumeFaults[cdb[0]];
    // The queued entry takes the place of the whole transfer, so a faulted write leaves the image
    // unchanged.
    if (!faults.empty()) {
        SimReportFault fault = faults.front();
        faults.pop_front();
        out.error = fault.error;
        out.status = fault.scsiStatus;
        out.sense = fault.sense;
        return out;
    }
    Volume &volume = found->second;
    uint64_t block = 0;
    // The block address is the 8 bytes from offset 2, high byte first; the block count follows at
    // offset 10.
    for (size_t i = 2; i < 10; ++i)
        block = (block << 8) | cdb[i];
    const uint64_t count = bigEndian32(cdb, 10);
    // Rounded down, so a partial block at the end of the image cannot be addressed.
    const uint64_t blocks = volume.image.size() / volume.blockSize;
    // Compared by subtraction because block + count could wrap around in 64 bits. With 100 blocks,
    // block 98 and count 3 are refused, as 3 > 2, while block 100 with count 0 passes.
    if (block > blocks || count > blocks - block) {
        out.status = 2;
        out.sense = fixedSense(5, 0x21, 0); // logical block address out of range
        return out;
    }
    const size_t offset = size_t(block * volume.blockSize);
    const size_t length = size_t(count * volume.blockSize);
    if (cdb[0] == READ_16) {
        out.data = cut(Bytes(volume.image.begin() + long(offset),
                             volume.image.begin() + long(offset + length)),
                       arrival.bufferSize);
    } else {
        // If less data arrived than the CDB announces, only that much is written and the rest of
        // the range keeps its old content.
        const size_t written = std::min(length, arrival.dataOut.size());
        std::copy(arrival.dataOut.begin(), arrival.dataOut.begin() + long(written),
                  volume.image.begin() + long(offset));
    }
    return out;
}

// --- BMIC --------------------------------------------------------------------------

SimBmicAnswer SimBmicAnswer::reply(const Bytes &data) {
    SimBmicAnswer out;
    out.data = data;
    return out;
}

SimBmicAnswer SimBmicAnswer::checkCondition(uint8_t key, uint8_t asc, uint8_t ascq) {
    SimBmicAnswer out;
    out.scsiStatus = 2;
    // Set along with the SCSI status because bmic hands on both, and a command status of 0 or more
    // overrides the one handle would derive.
    out.commandStatus = 1; // target status
    out.sense = fixedSense(key, asc, ascq);
    return out;
}

SimBmicAnswer SimBmicAnswer::failure(int error) {
    SimBmicAnswer out;
    out.error = error;
    return out;
}

SimBmicAnswer SimBmicAnswer::status(uint16_t commandStatus, uint8_t scsiStatus) {
    SimBmicAnswer out;
    out.commandStatus = commandStatus;
    out.scsiStatus = scsiStatus;
    return out;
}

void SimArrayController::setBmicReply(uint8_t opcode, const Bytes &data) {
    m_bmicByOpcode[opcode] = data;
}

// Looks only at replies set for the whole opcode. The pointer leads into the map, so a later
// setBmicReply for the same opcode changes what it shows; null means none was set.
const Bytes *SimArrayController::bmicReplyFor(uint8_t opcode) const {
    std::map<uint8_t, Bytes>::const_iterator it = m_bmicByOpcode.find(opcode);
    return it == m_bmicByOpcode.end() ? nullptr : &it->second;
}

// A reply for this exact triple is preferred over the one for the opcode alone.
void SimArrayController::setBmicReply(uint8_t opcode, uint32_t parameter, uint16_t driveIndex,
                                      const Bytes &data) {
    m_bmicExact[std::make_tuple(opcode, parameter, driveIndex)] = data;
}

// Queued answers go ahead of stored replies, one per command; once they run out, the stored
// replies apply again.
void SimArrayController::queueBmicAnswer(uint8_t opcode, const SimBmicAnswer &answer) {
    m_bmicQueue[opcode].push_back(answer);
}

// Lets a write of this opcode succeed without a stored reply. Reads of the same opcode are not
// affected.
void SimArrayController::acceptBmicWrite(uint8_t opcode) { m_bmicWrites.push_back(opcode); }

std::vector<SimBmicCommand> SimArrayController::bmicCommandsFor(uint8_t opcode) const {
    std::vector<SimBmicCommand> out;
    for (const SimBmicCommand &command : m_bmicCommands)
        if (command.opcode == opcode)
            out.push_back(command);
    return out;
}

// Reads up to cdb[9], so answer calls it only with 10 bytes or more.
SimArrayController::Answer SimArrayController::bmic(const Bytes &cdb, const Arrival &arrival) {
    SimBmicCommand command;
    command.transport = arrival.transport;
    command.write = cdb[0] == BMIC_WRITE;
    command.opcode = cdb[6];
    command.parameter = bigEndian32(cdb, 2);
    // The index is split, low byte in cdb[1] and high byte in cdb[9]: 0x05 and 0x01 give 0x0105 =
    // 261.
    command.driveIndex = uint16_t(cdb[1] | (cdb[9] << 8));
    command.transferLength = uint16_t((cdb[7] << 8) | cdb[8]);
    command.bufferSize = arrival.bufferSize;
    command.dataOut = arrival.dataOut;
    command.timeoutSeconds = arrival.timeoutSeconds;
    command.cdb = cdb;
    // Logged before an answer is chosen, so refused commands show up in bmicCommandsFor as well.
    m_bmicCommands.push_back(command);

    Answer out;
    out.known = true;
    std::deque<SimBmicAnswer> &queue = m_bmicQueue[command.opcode];
    if (!queue.empty()) {
        SimBmicAnswer scripted = queue.front();
        queue.pop_front();
        out.error = scripted.error;
        out.status = scripted.scsiStatus;
        out.sense = scripted.sense;
        out.data = cut(scripted.data, arrival.bufferSize);
        out.commandStatus = scripted.commandStatus;
        return out;
    }
    const Bytes *data = nullptr;
    std::map<std::tuple<uint8_t, uint32_t, uint16_t>, Bytes>::const_iterator exact =
        m_bmicExact.find(std::make_tuple(command.opcode, command.parameter, command.driveIndex));
    if (exact != m_bmicExact.end()) {
        data = &exact->second;
    } else {
        std::map<uint8_t, Bytes>::const_iterator any = m_bmicByOpcode.find(command.opcode);
        if (any != m_bmicByOpcode.end())
            data = &any->second;
    }
    bool acceptedWrite = command.write && std::find(m_bmicWrites.begin(), m_bmicWrites.end(),
                                                    command.opcode) != m_bmicWrites.end();
    if (data == nullptr && !acceptedWrite) {
        out.known = false;
        out.status = 2;
        out.sense = fixedSense(5, 0x20, 0); // invalid command operation code
        out.commandStatus = 1;
        return out;
    }
    // The reply is limited by the program's buffer, not by the transfer length in the CDB. The
    // explicit 0 for a plain write stops handle from reporting its missing data as an underrun.
    if (data != nullptr)
        out.data = cut(*data, arrival.bufferSize);
    else if (command.write)
        out.commandStatus = 0; // nothing comes back from a plain write
    return out;
}

SimArrayController::Answer SimArrayController::answer(const Bytes &cdb, const Bytes &lun,
                                                      const Arrival &arrival) {
    // A known opcode whose CDB is too short for the fields its method reads leaves the switch and
    // is refused like an unknown one.
    if (!cdb.empty()) {
        switch (cdb[0]) {
        case BMIC_READ:
        case BMIC_WRITE:
            if (cdb.size() >= 10)
                return bmic(cdb, arrival);
            break;
        case REPORT_LOGICAL:
        case REPORT_PHYSICAL:
        case REPORT_SIS_LOGICAL:
            if (cdb.size() >= 10)
                return report(cdb[0], cdb[1], bigEndian32(cdb, 6));
            break;
        case INQUIRY:
            return inquiry(cdb, lun);
        case READ_16:
        case WRITE_16:
            if (cdb.size() >= 16)
                return volumeIo(cdb, lun, arrival);
            break;
        default:
            break;
        }
    }
    Answer out;
    out.status = 2;
    out.sense = fixedSense(5, 0x20, 0); // invalid command operation code
    return out;
}

int SimArrayController::handle(SimCall &call) {
    using Interface::SysMod::CISS_BIG_PASSTHRU_IOCTL;
    using Interface::SysMod::CISS_PASSTHRU_IOCTL;
    using Interface::SysMod::FSACTL_SEND_RAW_SRB;

    using Interface::SysMod::Discovery::TCISS_GET_DRIVER_VERSION;
    using Interface::SysMod::Discovery::TCISS_GET_PCI_INFO;

    // With a null argument neither request is answered here; both end up in SimDevice::handle.
    if ((call.request == TCISS_GET_DRIVER_VERSION || call.request == TCISS_GET_PCI_INFO) &&
        call.arg != nullptr)
        return driverRequest(call);
    // Only counts the request and reports success. The device lists stay as they are.
    if (call.request == Interface::SysMod::CISS_REGISTER_NEW_DISKS) {
        ++m_rescanRequests;
        call.handled = true;
        return 0;
    }
    // The responders below set this through their reference captures. That works because each
    // handler is built and called within one statement, so no capture outlives this method.
    bool known = false;
    int result;
    if (call.request == CISS_PASSTHRU_IOCTL || call.request == CISS_BIG_PASSTHRU_IOCTL) {
        result = answerCiss([&](const CissSent &sent) {
            SimControllerCommand command;
            command.transport = sent.big ? "ciss-big" : "ciss";
            command.cdb = cut(sent.cdb, sent.cdbLength);
            command.lun = sent.lun;
            command.bufferSize = sent.bufferSize;
            command.timeoutSeconds = sent.timeout;
            // A matching rule ends the command here: it is logged as known, and no queued fault or
            // scripted answer is used up.
            for (const CissRule &rule : m_cissRules)
                if (controllerStartsWith(command.cdb, rule.cdbPrefix) &&
                    (rule.lun.empty() || rule.lun == sent.lun)) {
                    command.known = known = true;
                    m_commands.push_back(command);
                    return rule.reply;
                }
            Arrival arrival;
            arrival.transport = command.transport;
            arrival.bufferSize = sent.bufferSize;
            arrival.dataOut = sent.dataOut;
            arrival.timeoutSeconds = sent.timeout;
            // The log entry is added after this call because known is not settled until the answer
            // is there.
            Answer a = answer(command.cdb, controllerFitted(sent.lun, 8), arrival);
            command.known = known = a.known;
            m_commands.push_back(command);
            CissReply reply;
            reply.error = a.error;
            reply.scsiStatus = a.status;
            reply.commandStatus = a.status != 0 ? 1 : 0; // target status
            reply.sense = a.sense;
            reply.data = a.data;
            // Bit 2 of the direction marks a command that returns data. If 100 bytes come back for
            // a buffer of 512, the residual is 412 and the command status 2, unless a SCSI status
            // is set, which keeps it at 1.
            bool reads = (sent.direction & 2) != 0;
            if (reads && a.data.size() < sent.bufferSize) {
                reply.commandStatus = a.status != 0 ? 1 : 2; // data underrun
                reply.residual = uint32_t(sent.bufferSize - a.data.size());
            }
            // A negative value means the Answer has no command status of its own, and the derived
            // one stands.
            if (a.commandStatus >= 0)
                reply.commandStatus = uint16_t(a.commandStatus);
            return reply;
        })(call);
    } else if (call.request == SG_IO) {
        result = answerSgIo([&](const ScsiSent &sent) {
            SimControllerCommand command;
            command.transport = "sgio";
            command.cdb = sent.cdb;
            // This request carries no LUN, so the command goes to the all-zero one, where
            // unitSerial can answer.
            command.lun = Bytes(8, 0);
            command.bufferSize = sent.dataInLength;
            // The division drops the remainder: 1500 ms is logged as 1 second.
            command.timeoutSeconds = sent.timeoutMs / 1000;
            for (const ScsiRule &rule : m_scsiRules)
                if (controllerStartsWith(command.cdb, rule.cdbPrefix)) {
                    command.known = known = true;
                    m_commands.push_back(command);
                    return rule.reply;
                }
            Arrival arrival;
            arrival.transport = command.transport;
            // A write has no data-in length, so the length of the data sent stands in as its
            // buffer size.
            arrival.bufferSize = sent.dataInLength != 0 ? sent.dataInLength : sent.dataOutLength;
            arrival.dataOut = sent.dataOut;
            arrival.timeoutSeconds = command.timeoutSeconds;
            Answer a = answer(command.cdb, command.lun, arrival);
            command.known = known = a.known;
            m_commands.push_back(command);
            ScsiReply reply;
            reply.error = a.error;
            reply.status = a.status;
            reply.sense = a.sense;
            reply.data = a.data;
            return reply;
        })(call);
    } else if (call.request == FSACTL_SEND_RAW_SRB) {
        // Neither rule list is consulted on this path. As with SG_IO, the reply has no field for
        // an Answer's command status, so that is dropped.
        result = answerRawSrb([&](const SrbSent &sent) {
            SimControllerCommand command;
            command.transport = "srb";
            command.cdb = cut(sent.cdb, sent.cdbSize);
            command.lun = Bytes(8, 0);
            command.bufferSize = sent.sgByteCount;
            command.timeoutSeconds = sent.timeout;
            Arrival arrival;
            arrival.transport = command.transport;
            arrival.bufferSize = sent.sgByteCount;
            arrival.dataOut = sent.dataOut;
            arrival.timeoutSeconds = sent.timeout;
            Answer a = answer(command.cdb, command.lun, arrival);
            command.known = known = a.known;
            m_commands.push_back(command);
            SrbReply reply;
            reply.error = a.error;
            reply.scsiStatus = a.status;
            // The SRB status follows the SCSI status: 4 with any non-zero one, otherwise 1 for
            // success.
            reply.srbStatus = a.status != 0 ? 4 : 1;
            reply.sense = a.sense;
            reply.data = a.data;
            return reply;
        })(call);
    } else {
        return SimDevice::handle(call);
    }
    // A command nobody knew still gets its check condition, but the call is marked as not handled.
    // The same holds if no responder ran, since known is then still false.
    call.handled = known;
    return result;
}

} // namespace Sim
