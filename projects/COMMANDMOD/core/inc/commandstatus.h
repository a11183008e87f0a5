#ifndef VARDEX_COMMANDMOD_COMMANDSTATUS_H
#define VARDEX_COMMANDMOD_COMMANDSTATUS_H

#include "list.h"

#include <cstdint>

// The five status questions every executed command answers.
class CommandStatus {
public:
    // Operating-system error number of a send that did not reach the device; 0 otherwise.
    virtual uint32_t getLowLevelStatus() const = 0;
    // Command status reported by the transport or device.
    virtual uint16_t getCommandStatus() const = 0;
    // The device's own status.
    virtual uint16_t getDeviceStatus() const = 0;
    virtual bool hasStatusText() const = 0;
    // Never null.
    virtual const char *getStatusText() const = 0;
    virtual ~CommandStatus() {}
};

// One row of the status table. 0xFFFF in commandStatus and 0xFF in any of
// the four byte fields match every value.
struct StatusMapping {
    uint16_t commandStatus;
    uint8_t scsiStatus;
    uint8_t senseKey;
    uint8_t asc;
    uint8_t ascq;
    const char *text;
};

// One row of the low-level status table; the status must equal the key.
struct LowLevelStatusMapping {
    uint32_t lowLevelStatus;
    const char *text;
};

// The decoded outcome of the last execution of anything that travels as a
// SCSI command block, and its status text from two process-wide tables.
// The fields are written only by an execution; a command never executed
// reads as not delivered with all numbers 0.
class SCSIStatus : public CommandStatus {
public:
    enum : uint16_t {
        COMMAND_STATUS_SUCCESS = 0,
        COMMAND_STATUS_TARGET_STATUS = 1,
        COMMAND_STATUS_DATA_UNDERRUN = 2,
        COMMAND_STATUS_DATA_OVERRUN = 3,
        COMMAND_STATUS_INVALID = 4,
        ANY_COMMAND_STATUS = 0xFFFF
    };
    enum : uint8_t { ANY = 0xFF };

    static const char *DEFAULT_SUCCESS;
    static const char *DEFAULT_FAILURE;
    static const char *DEFAULT_COMMUNICATION_ERROR;

    SCSIStatus();
    ~SCSIStatus() override;

    uint32_t getLowLevelStatus() const override;
    uint16_t getCommandStatus() const override;
    uint16_t getDeviceStatus() const override;
    bool hasStatusText() const override;
    const char *getStatusText() const override;

    uint8_t getScsiStatus() const { return m_scsiStatus; }
    uint8_t getSenseKey() const { return m_senseKey; }
    uint8_t getASC() const { return m_asc; }
    uint8_t getASCQ() const { return m_ascq; }
    // The 16-bit field of the sense-key-specific bytes (bytes 1 and 2).
    uint16_t getSenseKeySpecific() const {
        return static_cast<uint16_t>((m_senseKeySpecific[1] << 8) | m_senseKeySpecific[2]);
    }
    // True when the last send reached the device.
    bool isDelivered() const { return m_delivered; }

    // The tables, created with their initial rows on first use.
    static Common::list<StatusMapping> &statusMappings();
    static Common::list<LowLevelStatusMapping> &lowLevelStatusMappings();

    // Replaces the row with an equal key, appending the new one at the end.
    static void addStatusMapping(uint16_t commandStatus, uint8_t scsiStatus, uint8_t senseKey,
                                 uint8_t asc, uint8_t ascq, const char *text);
    // Removes the first row whose key equals the arguments (wildcards compared as values).
    static void removeStatusMapping(uint16_t commandStatus, uint8_t scsiStatus, uint8_t senseKey,
                                    uint8_t asc, uint8_t ascq);
    static void addLowLevelStatusMapping(uint32_t lowLevelStatus, const char *text);
    static void removeLowLevelStatusMapping(uint32_t lowLevelStatus);

protected:
    // Not delivered, every number 0.
    void clearStatus();
    // The first status row matching the fields, or null.
    const StatusMapping *findStatusMapping() const;

    bool m_delivered;
    uint32_t m_lowLevelStatus;
    uint16_t m_commandStatus;
    uint8_t m_scsiStatus;
    uint8_t m_senseKey;
    uint8_t m_asc;
    uint8_t m_ascq;
    uint8_t m_senseKeySpecific[3];
};

#endif
