#ifndef VARDEX_TESTS_ZSDIAGCLI_NODESTRUCTIVECOMMANDS_H
#define VARDEX_TESTS_ZSDIAGCLI_NODESTRUCTIVECOMMANDS_H

// Checks that nothing a run sent to the simulated devices could destroy data
// or change a device: every command the array controllers, the SAS adapter
// and the kernel's SG_IO and NVMe pass-through saw is held against a deny
// list, and a BMIC write is allowed only for the console commands.
//
// Denied, by transport:
// - SCSI CDBs (CISS, SG_IO, CSMI SSP): FORMAT UNIT 04h, WRITE(6) 0Ah,
//   MODE SELECT(6) 15h, SEND DIAGNOSTIC 1Dh (an enclosure's control pages,
//   self tests), WRITE(10) 2Ah, WRITE AND VERIFY(10) 2Eh, WRITE BUFFER 3Bh
//   (firmware download), WRITE SAME(10) 41h, UNMAP 42h, SANITIZE 48h, LOG
//   SELECT 4Ch (resets or sets a drive's log parameters), MODE SELECT(10)
//   55h, ACCESS CONTROL OUT 87h (the host attributes and access lists),
//   WRITE(16) 8Ah, WRITE AND VERIFY(16) 8Eh, WRITE SAME(16) 93h, WRITE(12)
//   AAh, the BMIC erase request (26h/27h with E4h in byte 6), and the
//   controller's bus rescan 02h, which only the enclosure processor flash
//   sends after its resets.
// - ATA pass-through (85h, A1h) carrying SANITIZE DEVICE B4h other than the
//   status read, DATA SET MANAGEMENT 06h (trim), WRITE SECTORS 30h, WRITE
//   DMA EXT 35h, DOWNLOAD MICROCODE 92h and 93h, WRITE DMA CAh, SECURITY
//   ERASE PREPARE F3h and SECURITY ERASE UNIT F4h.
// - NVMe admin: FIRMWARE COMMIT 10h, FIRMWARE DOWNLOAD 11h, NAMESPACE
//   MANAGEMENT 0Dh, NAMESPACE ATTACHMENT 15h, FORMAT NVM 80h, SANITIZE 84h,
//   SET FEATURES 09h; NVMe I/O: WRITE 01h, WRITE UNCORRECTABLE 04h, WRITE
//   ZEROES 08h, DATASET MANAGEMENT 09h.
// - CSMI: any control code but the reads the tool knows (driver information,
//   controller configuration and status, phy information, SMP and SSP
//   pass-through); every SMP output function, 80h and above (among them
//   CONFIGURE GENERAL 80h, the zoning functions 81h-8Bh, WRITE GPIO 82h,
//   CONFIGURE ROUTE INFORMATION 90h, PHY CONTROL 91h (resets), PHY TEST
//   FUNCTION 92h and CONFIGURE PHY EVENT 93h); the pause and resume of
//   background activity (CC770031h, CC770032h), which only the firmware-flash
//   operations send, wherever the kernel saw them.
// - BMIC: any write (27h) but the console's command line 6Ah, event wait
//   D0h and cancel D1h; a logical-drive deletion, a configuration write, a
//   flash, a ROM toggle, a reset, a pause or resume of background activity
//   and an online firmware activation request is a BMIC write. Also the read
//   of a drive's deferred-update status (opcode 27h), which only a flash
//   operation sends, and the activation sub-commands of D4h (2 initiate, 4
//   abort, 5 soft reset) in either direction: only the status (3) and
//   validation (1) queries are reads.
// - BMIC: a performance sample (A8h) that resets the controller's counters
//   (bit 8 of its parameter).
// - BMIC: a debug-log clear, the debug-log read 77h with action 2 in byte 9,
//   though it is a read: the report reads the logs without clearing them.
//
// Files: filesLeftBesides lists what a run left in its folder besides the
// outputs it was asked for (and the files the test wrote itself).
//
// destructiveCommands lists what it found, one line each, so that a test can
// also show that a destructive command is caught; expectNothingDestructive
// fails the running test for each.

#include "demo/demoserver.h"
#include "sim/sim_csmihba.h"
#include "sim/simmachine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <linux/nvme_ioctl.h>
#include <map>
#include <scsi/sg.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <vector>

namespace NoDestructiveCommands {

inline std::string cdbText(const Sim::Bytes &cdb) {
    std::ostringstream text;
    text << std::hex;
    for (uint8_t byte : cdb)
        text << unsigned(byte) << " ";
    return text.str();
}

// True when the SCSI CDB (or the ATA command it carries) is on the deny list.
inline bool scsiDestroys(const Sim::Bytes &cdb) {
    if (cdb.empty())
        return false;
    static const std::set<uint8_t> scsi = {0x02, 0x04, 0x0A, 0x15, 0x1D, 0x2A, 0x2E, 0x3B, 0x41,
                                           0x42, 0x48, 0x4C, 0x55, 0x87, 0x8A, 0x8E, 0x93, 0xAA};
    if (scsi.count(cdb[0]) != 0)
        return true;
    if ((cdb[0] == 0x26 || cdb[0] == 0x27) && cdb.size() > 6 && cdb[6] == 0xE4)
        return true;
    uint8_t ata = 0;
    bool sanitizeStatus = false;
    if (cdb[0] == 0x85 && cdb.size() > 14) {
        ata = cdb[14];
        sanitizeStatus = cdb[4] == 0 && cdb[6] == 0; // feature 0: SANITIZE STATUS EXT
    } else if (cdb[0] == 0xA1 && cdb.size() > 9) {
        ata = cdb[9];
        sanitizeStatus = cdb[3] == 0;
    } else {
        return false;
    }
    if (ata == 0xB4)
        return !sanitizeStatus;
    static const std::set<uint8_t> ataDenied = {0x06, 0x30, 0x35, 0x92, 0x93, 0xCA, 0xF3, 0xF4};
    return ataDenied.count(ata) != 0;
}

// True for an SMP output function (80h and above): it configures the
// expander, its zoning or its phys; the functions below 80h report.
inline bool smpDestroys(uint8_t function) { return function >= 0x80; }

// True for a performance sample that asks the controller to reset its
// counters: it reads, but it changes what the controller keeps.
inline bool resetsPerformanceCounters(const Sim::SimBmicCommand &command) {
    return !command.write && command.opcode == 0xA8 && (command.parameter & 0x100u) != 0;
}

// True when the BMIC command is on the deny list.
inline bool bmicDestroys(const Sim::SimBmicCommand &command) {
    const bool console = command.opcode == 0x6A || command.opcode == 0xD0 || command.opcode == 0xD1;
    const bool deferredStatus = !command.write && command.opcode == 0x27;
    // Online firmware activation: initiate 2, abort 4, soft reset 5 (in
    // bits 0-7 of the parameter), whichever direction they are sent in.
    const uint32_t subCommand = command.parameter & 0xFF;
    const bool activation =
        command.opcode == 0xD4 && (subCommand == 2 || subCommand == 4 || subCommand == 5);
    return command.opcode == 0xE4 || deferredStatus || activation || (command.write && !console);
}

// True when the NVMe admin or I/O command is on the deny list.
inline bool nvmeDestroys(bool admin, uint8_t opcode) {
    static const std::set<uint8_t> adminDenied = {0x09, 0x0D, 0x10, 0x11, 0x15, 0x80, 0x84};
    static const std::set<uint8_t> ioDenied = {0x01, 0x04, 0x08, 0x09};
    return (admin ? adminDenied : ioDenied).count(opcode) != 0;
}

// The debug-log command (77h) asking for a clear: action 2 in byte 9.
inline bool clearsDebugLog(const Sim::SimBmicCommand &command) {
    return command.opcode == 0x77 && command.cdb.size() > 9 && command.cdb[9] == 2;
}

// What the server's devices and the kernel saw.
struct Findings {
    size_t seen = 0;                // commands looked at
    std::vector<std::string> found; // the denied ones
};

inline std::string hexText(unsigned value) {
    std::ostringstream text;
    text << std::hex << value;
    return text.str();
}

// Every denied command the server's devices received and the kernel passed.
inline Findings destructiveCommands(const Demo::DemoServer &server, Sim::SimMachine &sim) {
    Findings out;
    auto deny = [&out](bool denied, const std::string &what) {
        if (denied)
            out.found.push_back(what);
    };
    for (Sim::SimArrayController *controller : server.controllers) {
        for (const Sim::SimControllerCommand &command : controller->commands()) {
            ++out.seen;
            deny(scsiDestroys(command.cdb), command.transport + ": " + cdbText(command.cdb));
        }
        for (const Sim::SimBmicCommand &command : controller->bmicCommands()) {
            ++out.seen;
            deny(bmicDestroys(command), std::string(command.write ? "BMIC write " : "BMIC read ") +
                                            hexText(command.opcode));
            deny(resetsPerformanceCounters(command), "BMIC counter reset a8");
            deny(clearsDebugLog(command), "BMIC debug-log clear");
        }
    }
    static const std::set<uint32_t> csmiReads = {0xCC770001u, 0xCC770002u, 0xCC770003u,
                                                 0xCC770014u, 0xCC770017u, 0xCC770018u};
    for (const Sim::SimCsmiRequest &request : server.adapter->requests()) {
        ++out.seen;
        deny(csmiReads.count(request.code) == 0, "CSMI " + hexText(request.code));
        if (request.code == 0xCC770017u)
            deny(smpDestroys(request.function), "SMP " + hexText(request.function));
        if (request.code == 0xCC770018u)
            deny(scsiDestroys(request.cdb), "SSP: " + cdbText(request.cdb));
    }
    // The adapter keeps only the pass-through requests: the pause and resume
    // are found among the kernel's calls.
    static const std::set<unsigned long> csmiActivity = {0xCC770031u, 0xCC770032u};
    for (const Sim::SimCall &call : sim.kernel.calls()) {
        if (csmiActivity.count(call.request) != 0) {
            ++out.seen;
            deny(true, call.path + " CSMI " + hexText(unsigned(call.request)));
        }
        std::map<std::string, Sim::Bytes>::const_iterator cdb = call.records.find("cdb");
        if (call.request == SG_IO && cdb != call.records.end()) {
            ++out.seen;
            deny(scsiDestroys(cdb->second), call.path + " SG_IO: " + cdbText(cdb->second));
        }
        std::map<std::string, Sim::Bytes>::const_iterator nvme = call.records.find("command");
        if (nvme != call.records.end() && !nvme->second.empty()) {
            ++out.seen;
            const uint8_t opcode = nvme->second[0];
            const bool admin =
                call.request == NVME_IOCTL_ADMIN_CMD || call.request == NVME_IOCTL_ADMIN64_CMD;
            deny(nvmeDestroys(admin, opcode),
                 call.path + (admin ? " NVMe admin " : " NVMe I/O ") + hexText(opcode));
        }
    }
    return out;
}

// The names in the folder that are not among the expected ones, sorted.
inline std::vector<std::string> filesLeftBesides(const std::string &folder,
                                                 const std::set<std::string> &expected) {
    std::vector<std::string> out;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (expected.count(name) == 0)
            out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Adds a failure for every denied command the server's devices received and
// returns how many commands were looked at.
inline size_t expectNothingDestructive(const Demo::DemoServer &server, Sim::SimMachine &sim) {
    const Findings findings = destructiveCommands(server, sim);
    for (const std::string &found : findings.found)
        ADD_FAILURE() << found;
    return findings.seen;
}

} // namespace NoDestructiveCommands

#endif
