#ifndef VARDEX_TESTS_COMMANDMOD_SCSICMDTESTSUPPORT_H
#define VARDEX_TESTS_COMMANDMOD_SCSICMDTESTSUPPORT_H

// Helpers of the SCSI command tests: a scripted SCSI transport that records
// what each command offered and writes back what a device would, the device
// address of a plain sg node, and byte-vector shorthands.

#include "deviceaddress.h"
#include "scsicmds.h"
#include "transport.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace CommandModTest {

typedef std::vector<uint8_t> Bytes;

inline Bytes bytesOf(const uint8_t *data, size_t count) {
    return data ? Bytes(data, data + count) : Bytes();
}

// What one command offered to the transport.
struct Sent {
    Bytes cdb;
    uint32_t direction = 0;
    uint32_t dataLength = 0;
    bool hasData = false;
    Bytes dataOut; // the data bytes as offered, for writes
    uint32_t timeout = 0;
    uint32_t senseLength = 0;
    bool hasSense = false;
    bool skipCacheLookup = false;
    bool skipCacheStore = false;
};

// What the device writes back.
struct Reply {
    bool result = true;          // the transport's answer (before the SCSI status rule)
    uint32_t lowLevelStatus = 0; // non-zero: nothing else is written
    uint16_t commandStatus = 0;
    uint8_t scsiStatus = 0;
    Bytes data;  // copied into the data buffer, at most the data length
    Bytes sense; // copied into the sense buffer, at most the sense length
    bool overrideSenseLength = false;
    uint32_t senseLength = 0; // with overrideSenseLength: left in the request
};

// A SCSI transport scripted reply by reply; without a script it answers
// good status and no data. Every send is recorded.
class ScriptedScsiDevice : public SCSIDevice {
public:
    std::deque<Reply> replies;
    std::function<Reply(const Sent &)> responder; // used when no scripted reply is left
    std::vector<Sent> sent;
    int smpSends = 0;
    uint32_t smpStatus = 0;
    bool smpResult = true;

    bool sendSCSI(ScsiCommand &command) override {
        Interface::SysMod::Command::SCSIRequest &r = *command.request();
        Sent s;
        s.cdb = bytesOf(r.cdb, r.cdbLength);
        s.direction = r.direction;
        s.dataLength = r.dataLength;
        s.hasData = r.data != nullptr;
        if (r.data && (r.direction == 2 || r.direction == 4))
            s.dataOut = bytesOf(r.data, r.dataLength);
        s.timeout = r.timeout;
        s.senseLength = r.senseLength;
        s.hasSense = r.sense != nullptr;
        s.skipCacheLookup = command.skipCacheLookup();
        s.skipCacheStore = command.skipCacheStore();
        sent.push_back(s);

        Reply reply;
        if (!replies.empty()) {
            reply = replies.front();
            replies.pop_front();
        } else if (responder) {
            reply = responder(s);
        }
        if (reply.lowLevelStatus != 0) {
            r.lowLevelStatus = reply.lowLevelStatus;
            return false;
        }
        if (r.data && r.direction != 2 && !reply.data.empty())
            std::memcpy(r.data, reply.data.data(),
                        std::min<size_t>(reply.data.size(), r.dataLength));
        if (r.sense && !reply.sense.empty())
            std::memcpy(r.sense, reply.sense.data(),
                        std::min<size_t>(reply.sense.size(), r.senseLength));
        if (reply.overrideSenseLength)
            r.senseLength = reply.senseLength;
        r.commandStatus = reply.commandStatus;
        r.scsiStatus = reply.scsiStatus;
        return reply.result && reply.scsiStatus == 0;
    }
    bool reservedQuery() override { return false; }
    bool rescan() override { return false; }
    bool isSMPCapableExpander() override { return false; }
    bool sendSMP(SMPCommand &command) override {
        ++smpSends;
        command.request()->status = smpStatus;
        return smpResult;
    }
    bool adapterControl(int32_t) override { return false; }
};

// The address of a plain SCSI device behind an sg node.
inline std::string sgAddress(const std::string &node) {
    using Interface::SysMod::DeviceAddress;
    DeviceAddress::Fields fields;
    fields[DeviceAddress::adapterId] = "/sys/devices/pci0000:00/0000:00:01.0/0000:03:00.0";
    fields[DeviceAddress::nodeName] = node;
    fields[DeviceAddress::slot] = "S:3";
    fields[DeviceAddress::driverId] = "mpt2sas";
    fields[DeviceAddress::protocolNumber] = "5";
    fields[DeviceAddress::protocolAddress] = "SCSI:0:1:0";
    fields[DeviceAddress::busType] = "SCSI";
    fields[DeviceAddress::deviceKind] = "DISK";
    return DeviceAddress::join(fields);
}

} // namespace CommandModTest

#endif
