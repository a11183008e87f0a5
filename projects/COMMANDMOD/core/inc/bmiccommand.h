#ifndef VARDEX_COMMANDMOD_BMICCOMMAND_H
#define VARDEX_COMMANDMOD_BMICCOMMAND_H

#include "commandstatus.h"
#include "requestrecords.h"
#include "transport.h"

#include <cstdint>

// The base of every controller (BMIC) command: the 64-byte request block the
// system interface turns into the 10-byte command block, the command-cache
// switches, the time-out and the retry limit. A command is a value on its
// caller's stack: configured, executed, read (reply and status) and dropped.
//
// The request's fields in this system's names: blockNumber carries the
// command parameter (command block bytes 2-5), data/dataLength the data
// buffer, sense/senseLength the sense buffer and blockCount the transfer
// length written into bytes 7-8 in place of the data length when it is not 0.
class BmicCommand : public SCSIStatus {
public:
    enum : uint8_t { DEFAULT_RETRY_LIMIT = 60 };
    enum : int { RETRY_PAUSE_MILLISECONDS = 2000 };
    enum : uint32_t { SENSE_LENGTH = 32 };

    BmicCommand();
    ~BmicCommand() override;

    void setSkipCacheStore(bool skip) { m_skipCacheStore = skip; }
    void setSkipCacheLookup(bool skip) { m_skipCacheLookup = skip; }
    void setTimeout(uint32_t seconds) { m_timeout = seconds; }
    void setRetryLimit(uint8_t limit) { m_retryLimit = limit; }

    bool skipCacheStore() const { return m_skipCacheStore; }
    bool skipCacheLookup() const { return m_skipCacheLookup; }
    uint32_t timeout() const { return m_timeout; }
    uint8_t retryLimit() const { return m_retryLimit; }

    Interface::SysMod::Command::BMICRequest *request() { return &m_request; }
    const Interface::SysMod::Command::BMICRequest *request() const { return &m_request; }

    // prepare, then send until the reply no longer asks for a retry (UNIT
    // ATTENTION, or ASC 0x04 with NOT READY or ILLEGAL REQUEST) or the retry
    // limit is used up (limit + 1 sends at most, 2000 ms apart), then
    // complete. A command that uses up the limit marks the controller's
    // transport; once it is marked, every command is sent once, without a
    // retry. The verdict: not delivered gives false; command and SCSI
    // status both 0 give the last send's answer; otherwise true exactly for
    // a data underrun or overrun (command status 2 or 3).
    bool execute(BMICDevice &device);

    // True when a reply with these status bytes calls for another send. The
    // sense bytes are read only within length; a shorter (or absent) sense
    // reads as zero.
    static bool replyCallsForRetry(uint8_t scsiStatus, const uint8_t *sense, uint32_t length);

protected:
    // Once per execute, before the first send.
    virtual void prepare();
    // One attempt. The base sends the request as it stands.
    virtual bool send(BMICDevice &device);
    // Once per execute, after the last send.
    virtual void complete();
    // For a send that puts a sense buffer of its own caller into the request
    // (in place of the one execute lends): its bytes are read only within
    // length, the buffer's size.
    void attachSenseBuffer(uint8_t *sense, uint32_t length);

    Interface::SysMod::Command::BMICRequest m_request;
    bool m_skipCacheStore;
    bool m_skipCacheLookup;
    uint32_t m_timeout;
    uint8_t m_retryLimit;

private:
    void takeVerdictStatus();
    // The bytes of the request's sense buffer that may be read: none without
    // a buffer, else the size of the buffer attached (whatever length the
    // transport leaves in the request).
    uint32_t senseInReach() const;
    // The sense byte at index when in reach, else 0.
    uint8_t senseByte(uint32_t index) const;

    uint32_t m_senseCapacity; // bytes behind the request's sense pointer during an execution
};

#endif
