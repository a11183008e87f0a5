#ifndef VARDEX_COMMANDMOD_TRANSPORT_H
#define VARDEX_COMMANDMOD_TRANSPORT_H

#include "map.h"
#include "requestrecords.h"
#include "synchronization.h"

#include <cstdint>
#include <string>

// Device transports: what a device can be sent. A command object never talks
// to the operating system; it is executed against one of the six interfaces
// below, which the device classes inherit through the mix-ins that implement
// them:
//
//   - the concrete transports hold the device's address text and pass each
//     request through the command cache (commandcache.h) to the system
//     interface, timing the send;
//   - BMICForwardDevice is the BMIC transport of every device below a
//     controller: it forwards each call to the BMIC transport of its parent in
//     the device tree, so BMIC traffic climbs to the controller's
//     ConcreteBMICDevice.
//
// Users find a device's transport by a dynamic cast from Core::Device to the
// interface (or to the concrete class when they need its address text).
//
// What the concrete transports read from the command objects (the only
// members of the command classes they use):
//   ScsiCommand, BmicCommand:  request() -> pointer to the embedded request
//                              record; skipCacheLookup(), skipCacheStore().
//   SMPCommand, LogicalIOCommand, ATACommand, NVMECommand:
//                              request() -> pointer to the embedded record.
// Each concrete transport also offers the same send for a bare request record
// (sendSCSIRequest, sendBMICRequest, ...): the command form reads the record
// and its flags and calls it.
//
// No transport operation raises or logs a failure: a failure is a false or 0
// result, with the details left in the request record for the command's
// execute to decode. No locks.

class ScsiCommand;
class SMPCommand;
class BmicCommand;
class ATACommand;
class NVMECommand;
class LogicalIOCommand;

// SCSI command blocks, SMP requests and a few adapter requests.
class SCSIDevice {
public:
    // True when the command was delivered and its SCSI status is 0.
    virtual bool sendSCSI(ScsiCommand &command) = 0;
    virtual bool reservedQuery() = 0;
    // Asks the adapter driver to register new devices.
    virtual bool rescan() = 0;
    virtual ~SCSIDevice() {}
    // True when the address describes an expander reachable over SMP.
    virtual bool isSMPCapableExpander() = 0;
    virtual bool sendSMP(SMPCommand &command) = 0;
    // The adapter reset request with a pointer to the value.
    virtual bool adapterControl(int32_t value) = 0;
};

// BMIC controller commands, and the controller's per-opcode reply lengths.
class BMICDevice {
public:
    virtual uint16_t getMaxLogicalDrives() = 0;
    virtual uint16_t getMaxPhysicalDrives() = 0;
    // True when the command was delivered and its SCSI status is 0.
    virtual bool sendBMIC(BmicCommand &command) = 0;
    // The reply length learned for the opcode; 0 when none was stored.
    virtual uint32_t getOpcodeCounter(uint8_t opcode) = 0;
    virtual void setOpcodeCounter(uint8_t opcode, uint32_t value) = 0;
    // A controller one of whose commands used every retry of the command
    // retry (it kept calling for another send) is taken as wedged: later
    // commands to it are sent once. The controller's transports keep the
    // mark for the run (the process); one that keeps none answers false and
    // ignores the note.
    virtual bool retriesExhausted() { return false; }
    virtual void noteRetriesExhausted() {}
    virtual ~BMICDevice() {}
};

class ATADevice {
public:
    virtual bool sendATA(ATACommand &command) = 0;
    virtual ~ATADevice() {}
};

class NVMEDevice {
public:
    virtual bool sendNVMe(NVMECommand &command) = 0;
    virtual ~NVMEDevice() {}
};

class CSMIDevice {
public:
    // The CSMI request buffer; byte 0 is the pause (non-zero) or resume (0) flag.
    virtual bool sendCSMI(uint8_t *request) = 0;
    virtual ~CSMIDevice() {}
};

class LogicalIODevice {
public:
    virtual bool sendLogicalIO(LogicalIOCommand &command) = 0;
    virtual ~LogicalIODevice() {}
};

// --- concrete transports ---------------------------------------------------

class ConcreteSCSIDevice : public SCSIDevice {
public:
    explicit ConcreteSCSIDevice(const std::string &address);
    ~ConcreteSCSIDevice() override;

    std::string getAddress() const;
    void setAddress(const std::string &address);

    bool sendSCSI(ScsiCommand &command) override;
    bool reservedQuery() override;
    bool rescan() override;
    bool isSMPCapableExpander() override;
    bool sendSMP(SMPCommand &command) override;
    bool adapterControl(int32_t value) override;

    // Timed send through the command cache; true when the cache's sender
    // answers true and the request's SCSI status is 0. Log line
    // "SCSI Command 0x%02X took %s seconds" with the operation code.
    bool sendSCSIRequest(Interface::SysMod::Command::SCSIRequest &request, bool skipCacheLookup,
                         bool skipCacheStore);
    // Timed, uncached; the system interface's answer unchanged. Log line
    // "SMP Command 0x%02X took %s seconds" with the SMP function.
    bool sendSMPRequest(Interface::SysMod::Command::SMPRequest &request);

private:
    std::string m_address;
};

class ConcreteBMICDevice : public BMICDevice {
public:
    ConcreteBMICDevice(const std::string &address, uint16_t maxLogicalDrives,
                       uint16_t maxPhysicalDrives);
    ~ConcreteBMICDevice() override;

    std::string getAddress() const;
    void setAddress(const std::string &address);

    uint16_t getMaxLogicalDrives() override;
    uint16_t getMaxPhysicalDrives() override;
    bool sendBMIC(BmicCommand &command) override;
    // An opcode never stored gets an entry with 0, and 0 is returned.
    uint32_t getOpcodeCounter(uint8_t opcode) override;
    void setOpcodeCounter(uint8_t opcode, uint32_t value) override;
    // Kept with the controller's send lock: every transport of the address
    // sees the mark.
    bool retriesExhausted() override;
    void noteRetriesExhausted() override;

    // Timed send through the command cache; true when the cache's sender
    // answers true and the request's SCSI status is 0. Log line (category
    // 16) "BMIC Opcode 0x%02X took %s seconds".
    bool sendBMICRequest(Interface::SysMod::Command::BMICRequest &request, bool skipCacheLookup,
                         bool skipCacheStore);

    // The learned reply lengths, by opcode.
    typedef Common::map<unsigned char, unsigned int, Common::less<unsigned char>> OpcodeValues;
    const OpcodeValues &opcodeValues() const { return m_opcodeValues; }

private:
    std::string m_address;
    uint16_t m_maxLogicalDrives;
    uint16_t m_maxPhysicalDrives;
    OpcodeValues m_opcodeValues;
};

class ConcreteATADevice : public ATADevice {
public:
    explicit ConcreteATADevice(const std::string &address);
    ~ConcreteATADevice() override;

    std::string getAddress() const;
    void setAddress(const std::string &address);

    bool sendATA(ATACommand &command) override;
    // Timed, never cached; the system interface's answer unchanged.
    // Log line "ATA Command took %s seconds".
    bool sendATARequest(Interface::SysMod::Command::ATARequest &request);

private:
    std::string m_address;
};

class ConcreteNVMEDevice : public NVMEDevice {
public:
    explicit ConcreteNVMEDevice(const std::string &address);
    ~ConcreteNVMEDevice() override;

    std::string getAddress() const;
    void setAddress(const std::string &address);

    bool sendNVMe(NVMECommand &command) override;
    // Timed, uncached; the system interface's answer unchanged.
    // Log line "NVME Command took %s seconds".
    bool sendNVMeRequest(Interface::SysMod::Command::NVMERequest &request);

private:
    std::string m_address;
};

class ConcreteCSMIDevice : public CSMIDevice {
public:
    explicit ConcreteCSMIDevice(const std::string &address);
    ~ConcreteCSMIDevice() override;

    std::string getAddress() const;
    void setAddress(const std::string &address);

    // Timed, uncached; false for a null buffer. Log line
    // "CSMI Command took %s seconds".
    bool sendCSMI(uint8_t *request) override;

private:
    std::string m_address;
};

class ConcreteLogicalIODevice : public LogicalIODevice {
public:
    explicit ConcreteLogicalIODevice(const std::string &address);
    ~ConcreteLogicalIODevice() override;

    std::string getAddress() const;
    void setAddress(const std::string &address);

    bool sendLogicalIO(LogicalIOCommand &command) override;
    // Timed, uncached; true when the system interface answers true and the
    // request's status word is 0. Log line "Logical IO Command took %s seconds".
    bool sendLogicalIORequest(Interface::SysMod::Command::LogicalIORequest &request);

private:
    std::string m_address;
};

// Sends to one controller can come from two threads (the console monitor and
// the report): every ConcreteBMICDevice of one address sends, and reads and
// writes its learned reply lengths, under this one lock. Locks live until exit.
Common::Synchronization::ProcessMutex &controllerSendLock(const std::string &address);

// Takes back the wedged marks of every controller (retriesExhausted). For
// tests, which share the process-wide state.
void forgetExhaustedRetries();

// The BMIC transport of a device below a controller. Every call goes to the
// BMIC transport of the device's parent (climbing on through further
// forwarders) and ends at the first ancestor with a ConcreteBMICDevice. A
// device without such an ancestor, or an object that is not a Core::Device,
// answers 0 limits and counters, false sends, and ignores stores.
class BMICForwardDevice : public BMICDevice {
public:
    BMICForwardDevice();
    ~BMICForwardDevice() override;

    uint16_t getMaxLogicalDrives() override;
    uint16_t getMaxPhysicalDrives() override;
    bool sendBMIC(BmicCommand &command) override;
    uint32_t getOpcodeCounter(uint8_t opcode) override;
    void setOpcodeCounter(uint8_t opcode, uint32_t value) override;
    bool retriesExhausted() override;
    void noteRetriesExhausted() override;
};

#endif
