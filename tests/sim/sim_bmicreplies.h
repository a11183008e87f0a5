#ifndef VARDEX_SIM_SIM_BMICREPLIES_H
#define VARDEX_SIM_SIM_BMICREPLIES_H

// Replies of a simulated array controller's BMIC commands built from a few
// fields: little-endian byte helpers, the identify reply with the
// firmware's slot numbers, the logical drive configuration and status
// replies built from drive lists and the encryption sense replies of an
// encryption state; and a RAID controller's description on a node. The
// demo servers, the fuzz targets and the tests' benches build their
// controllers from them.
//
//   Sim::Bmic::LogicalDriveConfig config;
//   config.data = {0, 1};
//   ctrl.setBmicReply(0x50, config.bytes());

#include "sim_arraycontroller.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Sim {
namespace Bmic {

// value little-endian in width bytes at offset, as far as the bytes reach.
inline void putLe(Bytes &bytes, size_t offset, uint64_t value, size_t width) {
    for (size_t i = 0; i < width && offset + i < bytes.size(); ++i)
        bytes[offset + i] = uint8_t(value >> (8 * i));
}

inline Bytes withLe32(Bytes bytes, size_t offset, uint32_t value) {
    putLe(bytes, offset, value, 4);
    return bytes;
}

inline Bytes withLe16(Bytes bytes, size_t offset, uint16_t value) {
    putLe(bytes, offset, value, 2);
    return bytes;
}

// A 1024-byte identify reply with the firmware's slot numbers; the long form
// is valid when fixedLength is above 453.
inline Bytes identifyReply(uint8_t slot = 0, uint32_t fixedLength = 0, uint16_t extendedSlot = 0) {
    Bytes reply(1024, 0);
    reply[189] = slot;
    reply = withLe32(reply, 240, fixedLength);
    return withLe16(reply, 453, extendedSlot);
}

// Text into a character field of width bytes at offset, NUL-padded.
inline void putText(Bytes &bytes, size_t offset, const std::string &text, size_t width) {
    for (size_t i = 0; i < width && offset + i < bytes.size(); ++i)
        bytes[offset + i] = i < text.size() ? uint8_t(text[i]) : 0;
}

// One entry of a sense feature pages reply: its codes and its data bytes
// (wPageLength is their count).
struct FeaturePage {
    uint8_t page;
    uint8_t subPage;
    Bytes data;
};

// A sense feature pages reply (size bytes): the 4-byte header, whose u16 at
// byte 2 counts the bytes of the header and the entries, then the entries
// back to back, cut at the reply's end.
inline Bytes featurePagesReply(const std::vector<FeaturePage> &pages, size_t size = 512) {
    Bytes body = {0xFF, 0xFF, 0, 0};
    for (const FeaturePage &entry : pages) {
        body.push_back(entry.page);
        body.push_back(entry.subPage);
        body.push_back(uint8_t(entry.data.size()));
        body.push_back(uint8_t(entry.data.size() >> 8));
        body.insert(body.end(), entry.data.begin(), entry.data.end());
    }
    putLe(body, 2, body.size(), 2);
    body.resize(size, 0);
    return body;
}

// A RAID controller on node, on PCI bus bus, with the serial number and
// driver version the demo and the discovery tests give theirs.
inline ArrayControllerDesc raidController(const std::string &node, uint8_t bus) {
    ArrayControllerDesc desc;
    desc.node = node;
    desc.driverVersion = 0x00020709;
    desc.serialNumber = "PZNTA0ARH8Z" + std::to_string(bus);
    desc.pciBus = bus;
    return desc;
}

// The drives into a map at offset of the reply, length bytes long.
inline void putMap(Bytes &reply, size_t offset, const std::vector<unsigned> &drives,
                   size_t length) {
    for (unsigned n : drives)
        if (n / 8 < length && offset + n / 8 < reply.size())
            reply[offset + n / 8] |= uint8_t(1u << (n % 8));
}

// Where a record keeps one map: the fixed 16-byte map up to 128 drives, else
// the extended one at the offset written into its offset member.
struct MapPlace {
    size_t fixed;
    size_t offsetMember;
};

// Writes a map the way a controller of maxPhysical drives lays it out; an
// extended map goes to extendedAt (0: the offset member holds 0, no map).
inline void placeMap(Bytes &reply, MapPlace place, const std::vector<unsigned> &drives,
                     uint16_t maxPhysical, uint16_t extendedAt) {
    if (maxPhysical <= 128) {
        putMap(reply, place.fixed, drives, 16);
        return;
    }
    putLe(reply, place.offsetMember, extendedAt, 2);
    if (extendedAt != 0)
        putMap(reply, extendedAt, drives, (size_t(maxPhysical) + 7) / 8);
}

// A logical drive configuration reply (1024 bytes).
struct LogicalDriveConfig {
    std::vector<unsigned> data;
    std::vector<unsigned> spare;
    uint16_t assigned = 1;
    uint8_t unitFlags = 0;          // bit 0 roaming spares, bit 3 IO bypass
    uint8_t configurationFlags = 0; // bit 1 has an original configuration
    uint16_t maxPhysical = 128;
    uint16_t dataAt = 300; // extended maps (more than 128 drives)
    uint16_t spareAt = 400;

    Bytes bytes() const {
        Bytes reply(1024, 0);
        putLe(reply, 10, assigned, 2);
        reply[26] = unitFlags;
        reply[57] = configurationFlags;
        putLe(reply, 256, reply.size(), 4);
        placeMap(reply, {98, 250}, data, maxPhysical, dataAt);
        placeMap(reply, {114, 252}, spare, maxPhysical, spareAt);
        return reply;
    }
};

// A logical drive status reply (3584 bytes).
struct LogicalDriveStatus {
    uint8_t unitStatus = 0;
    std::vector<unsigned> failed;
    std::vector<unsigned> activeSpare;
    uint16_t maxPhysical = 128;
    uint16_t failedAt = 1100;
    uint16_t activeSpareAt = 1200;

    Bytes bytes() const {
        Bytes reply(3584, 0);
        reply[0] = unitStatus;
        putLe(reply, 1020, reply.size(), 4);
        placeMap(reply, {539, 1004}, failed, maxPhysical, failedAt);
        placeMap(reply, {827, 1008}, activeSpare, maxPhysical, activeSpareAt);
        return reply;
    }
};

// A SenseBusParameters reply of one box (1536 bytes). Inquiry texts are
// blank-padded as INQUIRY data is, the others NUL-padded.
struct BusParameters {
    std::string vendor = "ZENTA";
    std::string product = "ZBOX 24";
    std::string revision = "1.05";
    std::string serial = "ENCL0001";
    uint8_t inquiryValid = 1, bays = 8, expanders = 1;
    uint8_t physicalBox = 2;
    uint8_t alarms = 0, temperatures = 0, validAlarms = 0x0B;
    uint16_t connectionFlags = 0;
    std::string port = "1I";
    uint8_t sepCount = 0;
    std::vector<uint8_t> sepTypes; // at most 16
    uint8_t sepType0 = 0;          // entry 0 when sepTypes is empty
    uint8_t present = 0, failure = 0, activePath = 0;
    std::string paths[8] = {"1I", "2I", "3I", "4I", "", "", "", ""};
    uint8_t pathBoxes[8] = {2, 3, 4, 5, 0, 0, 0, 0};
    uint32_t fixedLength = 1024;
    std::string longNames[8] = {"CN0 ABCD", "CN1", "", "", "", "", "", ""};
    uint8_t activeConnectors = 0, connectors = 0;
    // The backplane controller (type 5) and the UBM controller (types 6, 7).
    uint8_t picApplication = 0, picBootloader = 0, picInBootloader = 0;
    std::string picProduct;
    uint8_t ubmMajor = 0, ubmMinor = 0;
    uint16_t ubmVendor = 0;
    uint32_t ubmManagerCode = 0;
    std::string ubmPartNumber, ubmProduct;

    Bytes bytes() const {
        Bytes reply(1536, 0);
        const auto blankPadded = [&reply](size_t offset, const std::string &text, size_t width) {
            for (size_t i = 0; i < width; ++i)
                reply[offset + i] = i < text.size() ? uint8_t(text[i]) : uint8_t(' ');
        };
        blankPadded(8, vendor, 8);
        blankPadded(16, product, 16);
        blankPadded(32, revision, 4);
        reply[36] = inquiryValid;
        reply[105] = physicalBox;
        reply[107] = alarms;
        reply[108] = temperatures;
        reply[109] = validAlarms;
        putLe(reply, 128, connectionFlags, 2);
        putText(reply, 214, port, 2);
        reply[266] = bays;
        reply[267] = expanders;
        putText(reply, 268, serial, 40);
        reply[324] = sepCount;
        reply[325] = sepType0;
        for (size_t i = 0; i < sepTypes.size() && i < 16; ++i)
            reply[325 + i] = sepTypes[i];
        reply[423] = present;
        reply[424] = failure;
        reply[425] = activePath;
        for (unsigned i = 0; i < 8; ++i) {
            putText(reply, 426 + 2 * i, paths[i], 2);
            reply[442 + i] = pathBoxes[i];
            putText(reply, 1210 + 8 * i, longNames[i], 8);
        }
        putLe(reply, 482, fixedLength, 4);
        reply[1190] = picApplication;
        reply[1191] = picBootloader;
        reply[1193] = picInBootloader;
        putText(reply, 1194, picProduct, 16);
        reply[1274] = activeConnectors;
        reply[1275] = connectors;
        reply[1276] = ubmMajor;
        reply[1277] = ubmMinor;
        putLe(reply, 1278, ubmVendor, 2);
        putLe(reply, 1280, ubmManagerCode, 4);
        putText(reply, 1284, ubmPartNumber, 32);
        putText(reply, 1316, ubmProduct, 32);
        return reply;
    }
};

// The encryption sense replies (opcode 0x1E, 512 bytes each, keyed by
// sub-command) of a controller's encryption state. Past its fields every
// reply carries the marker at the start of each 16-byte row, and the stored
// recovery parameters (sub-command 3: password at 0, role at 16, question at
// 20, answer at 276) a password, question and answer made of it: a report
// or a log that shows any byte of these replies shows the marker.
struct EncryptionReplies {
    std::string marker = "Q7#Z";
    // 1: local KEK cache attributes.
    uint32_t supportedBits = 0;
    uint16_t minRetryAttempts = 0, maxRetryAttempts = 0, retryAttempts = 0;
    uint16_t minRetryInterval = 0, maxRetryInterval = 0, retryInterval = 0;
    uint32_t kekCacheFlags = 0;
    // 6: boot password status (bit 1: locked for want of the boot password).
    uint16_t bootPasswordStatus = 0;
    // 7: IKEK status.
    uint8_t ikek = 0, ikekReset = 0, controllerKey = 0;
    // 8: boot status (1: complete, the boot status valid).
    uint32_t bootCompleteStatus = 1, bootStatus = 0;
    // 9: password status (roles 0: the counters not valid).
    uint32_t roles = 0, cryptoAttempts = 0, cryptoLockoutSeconds = 0;
    uint32_t userAttempts = 0, userLockoutSeconds = 0;
    // 10: key manager status.
    uint8_t retrievalStatus = 0, connectionStatus = 0;
    // 13: available features.
    uint8_t featureCount = 0;
    uint32_t features = 0;

    std::map<uint32_t, Bytes> bytes() const {
        std::map<uint32_t, Bytes> replies;
        const auto reply = [this](size_t fieldsEnd) {
            Bytes out(512, 0);
            for (size_t at = (fieldsEnd + 15) / 16 * 16; at + marker.size() <= out.size(); at += 16)
                putText(out, at, marker, marker.size());
            return out;
        };
        const auto repeated = [this](size_t width) {
            std::string text;
            while (text.size() < width)
                text += marker;
            return text.substr(0, width);
        };
        Bytes &kek = replies[1] = reply(20);
        putLe(kek, 0, supportedBits, 4);
        putLe(kek, 4, minRetryAttempts, 2);
        putLe(kek, 6, maxRetryAttempts, 2);
        putLe(kek, 8, retryAttempts, 2);
        putLe(kek, 10, minRetryInterval, 2);
        putLe(kek, 12, maxRetryInterval, 2);
        putLe(kek, 14, retryInterval, 2);
        putLe(kek, 16, kekCacheFlags, 4);
        Bytes &recovery = replies[3] = reply(340);
        putText(recovery, 0, repeated(16), 16);
        putLe(recovery, 16, 1, 4);
        putText(recovery, 20, marker + " recovery question?", 256);
        putText(recovery, 276, repeated(64), 64);
        putLe(replies[6] = reply(2), 0, bootPasswordStatus, 2);
        Bytes &ikekStatus = replies[7] = reply(3);
        ikekStatus[0] = ikek;
        ikekStatus[1] = ikekReset;
        ikekStatus[2] = controllerKey;
        Bytes &boot = replies[8] = reply(8);
        putLe(boot, 0, bootCompleteStatus, 4);
        putLe(boot, 4, bootStatus, 4);
        Bytes &passwords = replies[9] = reply(20);
        putLe(passwords, 0, roles, 4);
        putLe(passwords, 4, cryptoAttempts, 4);
        putLe(passwords, 8, cryptoLockoutSeconds, 4);
        putLe(passwords, 12, userAttempts, 4);
        putLe(passwords, 16, userLockoutSeconds, 4);
        Bytes &keyManager = replies[10] = reply(2);
        keyManager[0] = retrievalStatus;
        keyManager[1] = connectionStatus;
        Bytes &available = replies[13] = reply(8);
        available[0] = featureCount;
        putLe(available, 4, features, 4);
        return replies;
    }

    // Each reply set for its sub-command on the controller.
    void install(SimArrayController &controller) const {
        for (const auto &entry : bytes())
            controller.setBmicReply(0x1E, entry.first, 0, entry.second);
    }
};

} // namespace Bmic
} // namespace Sim

#endif
