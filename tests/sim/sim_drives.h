#ifndef VARDEX_SIM_SIM_DRIVES_H
#define VARDEX_SIM_SIM_DRIVES_H

// Simulated drives reached without a RAID controller and the replies they
// send: a SCSI drive that answers the identification commands (and ATA
// IDENTIFY DEVICE through ATA PASS-THROUGH) over SG_IO from tables, an NVMe
// controller that answers IDENTIFY, and builders of their replies. The demo
// servers, the fuzz targets and the tests of such drives use them.
//
//   Sim::SimDevice &node = kernel.addDevice("/dev/sdb");
//   Sim::Drives::ScsiDrive drive;
//   drive.pages[0x83] = Sim::Drives::identificationPage({...});
//   node.on(SG_IO, drive.handler());
//   drive.sent()               // every command as sent, in order

#include "deviceaddress.h"
#include "sim_nvme.h"
#include "sim_sgio.h"

#include <scsi/sg.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Sim {
namespace Drives {

inline Bytes textBytes(const std::string &text, size_t width, char pad = ' ') {
    Bytes out(width, uint8_t(pad));
    for (size_t i = 0; i < text.size() && i < width; ++i)
        out[i] = uint8_t(text[i]);
    return out;
}

inline void put(Bytes &bytes, size_t offset, const Bytes &part) {
    for (size_t i = 0; i < part.size() && offset + i < bytes.size(); ++i)
        bytes[offset + i] = part[i];
}

inline void putBe(Bytes &bytes, size_t offset, uint64_t value, size_t width) {
    for (size_t i = 0; i < width; ++i)
        bytes[offset + i] = uint8_t(value >> (8 * (width - 1 - i)));
}

// --- SCSI replies ----------------------------------------------------------------------

inline Bytes standardInquiry(uint8_t peripheral, const std::string &vendor,
                             const std::string &product, const std::string &revision) {
    Bytes reply(96, 0);
    reply[0] = peripheral;
    put(reply, 8, textBytes(vendor, 8));
    put(reply, 16, textBytes(product, 16));
    put(reply, 32, textBytes(revision, 4));
    return reply;
}

// Page 0x00 listing the codes; count, when not negative, is the count claimed.
inline Bytes supportedPages(const Bytes &codes, long count = -1) {
    Bytes reply(4 + codes.size(), 0);
    putBe(reply, 2, count < 0 ? codes.size() : size_t(count), 2);
    put(reply, 4, codes);
    return reply;
}

// One designator of the identification page.
inline Bytes designator(uint8_t codeSet, uint8_t type, const Bytes &identifier,
                        uint8_t association = 0) {
    Bytes out{codeSet, uint8_t(association << 4 | type), 0, uint8_t(identifier.size())};
    out.insert(out.end(), identifier.begin(), identifier.end());
    return out;
}

inline Bytes identificationPage(const std::vector<Bytes> &designators) {
    Bytes reply{0x00, 0x83, 0, 0};
    for (const Bytes &d : designators)
        reply.insert(reply.end(), d.begin(), d.end());
    putBe(reply, 2, reply.size() - 4, 2);
    return reply;
}

// Page 0x80 with the text; lengthByte, when not negative, is the length claimed.
inline Bytes unitSerialPage(const std::string &serial, long lengthByte = -1) {
    Bytes reply{0x00, 0x80, 0, uint8_t(lengthByte < 0 ? serial.size() : size_t(lengthByte))};
    reply.insert(reply.end(), serial.begin(), serial.end());
    return reply;
}

inline Bytes characteristicsPage(uint16_t rotationRate) {
    Bytes reply(64, 0);
    reply[1] = 0xB1;
    putBe(reply, 4, rotationRate, 2);
    return reply;
}

// MODE SENSE(10) of the rigid disk page (page code byte as given).
inline Bytes rigidDiskPage(uint16_t rotationRate, uint8_t pageCode = 0x04) {
    Bytes reply(32, 0);
    reply[8] = pageCode;
    putBe(reply, 28, rotationRate, 2);
    return reply;
}

inline Bytes capacity10(uint32_t lastBlock, uint32_t blockSize) {
    Bytes reply(8, 0);
    putBe(reply, 0, lastBlock, 4);
    putBe(reply, 4, blockSize, 4);
    return reply;
}

inline Bytes capacity16(uint64_t lastBlock, uint32_t blockSize) {
    Bytes reply(32, 0);
    putBe(reply, 0, lastBlock, 8);
    putBe(reply, 8, blockSize, 4);
    return reply;
}

// --- ATA and NVMe replies --------------------------------------------------------------

// IDENTIFY DEVICE as the drive sends it: text fields with the two characters
// of each word swapped, the world wide name as words 108-111.
struct AtaIdentity {
    std::string serial = "ZS1234";
    std::string firmware = "FW01";
    std::string model = "Zenta SATA Disk";
    uint64_t worldWideName = 0x5000C500A1B2C3D4ull;
    uint64_t sectors = 1953525168;
    bool sectors4K = false;
    uint16_t rotationRate = 7200;

    Bytes bytes() const {
        Bytes reply(512, 0);
        auto swapped = [](const std::string &text, size_t width) {
            Bytes raw = textBytes(text, width);
            for (size_t i = 0; i + 1 < raw.size(); i += 2)
                std::swap(raw[i], raw[i + 1]);
            return raw;
        };
        put(reply, 20, swapped(serial, 20));
        put(reply, 46, swapped(firmware, 8));
        put(reply, 54, swapped(model, 40));
        for (size_t i = 0; i < 8; ++i)
            reply[200 + i] = uint8_t(sectors >> (8 * i));
        if (sectors4K)
            reply[213] = 0x10 | 0x40; // word 106: bit 14 valid, bit 12 long sectors
        reply[434] = uint8_t(rotationRate);
        reply[435] = uint8_t(rotationRate >> 8);
        for (size_t word = 0; word < 4; ++word) {
            const uint16_t value = uint16_t(worldWideName >> (16 * (3 - word)));
            reply[216 + 2 * word] = uint8_t(value);
            reply[217 + 2 * word] = uint8_t(value >> 8);
        }
        return reply;
    }
};

// NVMe identify replies (4096 bytes).
inline Bytes nvmeController(const std::string &serial, const std::string &model,
                            const std::string &firmware, uint8_t firmwareUpdates) {
    Bytes reply(4096, 0);
    put(reply, 4, textBytes(serial, 20));
    put(reply, 24, textBytes(model, 40));
    put(reply, 64, textBytes(firmware, 8));
    reply[260] = firmwareUpdates;
    return reply;
}

inline Bytes nvmeNamespace(uint64_t blocks, uint8_t format, uint8_t dataSize,
                           const Bytes &eui64 = Bytes{0x00, 0x25, 0x38, 0x5A, 0x91, 0x00, 0x12,
                                                      0x34}) {
    Bytes reply(4096, 0);
    for (size_t i = 0; i < 8; ++i)
        reply[i] = uint8_t(blocks >> (8 * i));
    reply[26] = format;
    reply[130 + 4 * (format & 0x0F)] = dataSize;
    put(reply, 120, eui64);
    return reply;
}

// --- the simulated SCSI drive ----------------------------------------------------------

// Answers SG_IO by the CDB from its tables; an empty entry fails with CHECK
// CONDITION (illegal request), a missing standard INQUIRY fails the ioctl.
struct ScsiDrive {
    Bytes inquiry;
    std::map<uint8_t, Bytes> pages;
    Bytes modeSense;
    Bytes capacity10;
    Bytes capacity16;
    Bytes ataIdentify;
    // ATA READ LOG EXT (2Fh) pages by (log address, page number); a page
    // not listed gets the identify data as every other ATA command does.
    std::map<std::pair<uint8_t, uint8_t>, Bytes> ataLogs;
    bool dead = false; // every ioctl fails
    // How the SCSI-to-ATA translation answers an ATA PASS-THROUGH whose
    // check-condition bit (byte 2 bit 5) is set.
    enum AtaCheckCondition {
        ATA_GOOD, // GOOD status and the data, whatever the bit
        // The data, then CHECK CONDITION with fixed-format sense, ABORTED
        // COMMAND, no additional sense (as Debian 12's kernel answers); the
        // plain form gets GOOD status.
        ATA_FIXED_ABORTED,
        // The data, then CHECK CONDITION with descriptor-format sense,
        // RECOVERED ERROR, 00/1D, and the ATA status return descriptor.
        ATA_DESCRIPTOR_RECOVERED,
        // Both forms: CHECK CONDITION, fixed-format ABORTED COMMAND, no data.
        ATA_BOTH_ABORTED
    };
    AtaCheckCondition ataCheckCondition = ATA_GOOD;
    std::shared_ptr<std::vector<Sim::ScsiSent>> log =
        std::make_shared<std::vector<Sim::ScsiSent>>();

    Sim::ScsiReply reply(const Sim::ScsiSent &sent) const {
        Sim::ScsiReply out;
        const Bytes *data = nullptr;
        const Bytes &cdb = sent.cdb;
        const uint8_t opcode = cdb.empty() ? 0 : cdb[0];
        if (dead) {
            out.error = EIO;
            return out;
        }
        if (opcode == 0x12 && (cdb[1] & 1) == 0) {
            if (inquiry.empty()) {
                out.error = EIO;
                return out;
            }
            data = &inquiry;
        } else if (opcode == 0x12) {
            auto page = pages.find(cdb[2]);
            data = page != pages.end() ? &page->second : nullptr;
        } else if (opcode == 0x5A) {
            data = &modeSense;
        } else if (opcode == 0x25) {
            data = &capacity10;
        } else if (opcode == 0x9E) {
            data = &capacity16;
        } else if (opcode == 0x85 && cdb.size() > 14 && cdb[14] == 0x2F &&
                   ataLogs.count({cdb[8], cdb[10]}) != 0) {
            data = &ataLogs.find({cdb[8], cdb[10]})->second;
        } else if (opcode == 0x85) {
            data = &ataIdentify;
        }
        if (data == nullptr || data->empty()) {
            out.status = 2;
            out.sense = Sim::fixedSense(5, 0x24, 0);
            return out;
        }
        const bool checkCondition = opcode == 0x85 && cdb.size() > 2 && (cdb[2] & 0x20) != 0;
        if (opcode == 0x85 && ataCheckCondition == ATA_BOTH_ABORTED) {
            out.status = 2;
            out.sense = Sim::fixedSense(0x0B, 0x00, 0x00);
            return out;
        }
        out.data =
            Bytes(data->begin(), data->begin() + std::min<size_t>(data->size(), sent.dataInLength));
        if (checkCondition && ataCheckCondition == ATA_FIXED_ABORTED) {
            out.status = 2;
            out.sense = Sim::fixedSense(0x0B, 0x00, 0x00);
        } else if (checkCondition && ataCheckCondition == ATA_DESCRIPTOR_RECOVERED) {
            out.status = 2;
            out.sense = Sim::descriptorSense(
                0x01, 0x00, 0x1D, Sim::ataStatusDescriptor(0x00, 1, 0, 0, 0, 0xA0, 0x50));
        }
        return out;
    }

    Sim::SimHandler handler() const {
        ScsiDrive self = *this;
        return Sim::answerSgIo([self](const Sim::ScsiSent &sent) {
            self.log->push_back(sent);
            return self.reply(sent);
        });
    }

    std::vector<Sim::ScsiSent> &sent() const { return *log; }
};

// --- the simulated NVMe controller ----------------------------------------------------

// Answers IDENTIFY of the controller and of its namespaces, and GET LOG PAGE
// of the health information log (02h), from its replies; an empty reply
// completes with an error status. A namespace id that is not listed gets the
// zeroed structure of an inactive namespace, or with unlistedFails the
// error "invalid namespace" (0Bh). Every command is logged.
struct NvmeDrive {
    Bytes controller;
    Bytes ns;                           // namespace 1
    std::map<uint32_t, Bytes> others{}; // the other namespaces by id
    bool unlistedFails = false;
    Bytes healthLog;
    std::shared_ptr<std::vector<nvme_passthru_cmd>> log =
        std::make_shared<std::vector<nvme_passthru_cmd>>();

    Sim::SimHandler handler() const {
        NvmeDrive self = *this;
        return Sim::answerNvmeAdmin([self](const nvme_passthru_cmd &command) {
            self.log->push_back(command);
            Sim::NvmeReply reply;
            const Bytes *data = nullptr;
            static const Bytes inactive(4096, 0);
            if (command.opcode == 0x06 && command.cdw10 == 1 && command.nsid == 0) {
                data = &self.controller;
            } else if (command.opcode == 0x06 && command.cdw10 == 0 && command.nsid == 1) {
                data = &self.ns;
            } else if (command.opcode == 0x06 && command.cdw10 == 0) {
                auto found = self.others.find(command.nsid);
                if (found != self.others.end()) {
                    data = &found->second;
                } else if (self.unlistedFails) {
                    reply.status = 0x000B; // invalid namespace or format
                    return reply;
                } else {
                    data = &inactive;
                }
            } else if (command.opcode == 0x02 && (command.cdw10 & 0xFF) == 0x02) {
                data = &self.healthLog;
            }
            if (data == nullptr || data->empty())
                reply.status = 0x0002; // invalid field
            else
                reply.data = *data;
            return reply;
        });
    }
};

// Bytes as upper-case hex digits, as the device addresses write SAS addresses.
inline std::string hex(const Bytes &bytes) {
    return Interface::SysMod::DeviceAddress::bytesToHex(bytes.data(), bytes.size());
}

} // namespace Drives
} // namespace Sim

#endif
