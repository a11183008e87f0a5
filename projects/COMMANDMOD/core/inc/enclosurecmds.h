#ifndef VARDEX_COMMANDMOD_ENCLOSURECMDS_H
#define VARDEX_COMMANDMOD_ENCLOSURECMDS_H

#include "scsicmds.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Commands of SCSI enclosure processors and SAS expanders, sent through the
// device's SCSI transport: the SES configuration and element descriptor
// pages with the decoding of sub-component firmware versions, the vendor
// READ BUFFER reads, the switch configuration, the controller-style zoning
// and configuration-mode commands and the 6-byte vendor transfers of the
// chassis serial number and the automatic revision number.
//
// The write commands change the device; none of them is used on a report path.

// SES configuration page (RECEIVE DIAGNOSTIC RESULTS, page 1) into 1032
// bytes. After a good reply the page length (bytes 2-3) and the generation
// code (bytes 4-7) are host order.
class ReadEnclosureConfigurationDiagnosticPage : public ScsiCommand {
public:
    enum : uint32_t { PAGE_SIZE = 1032 };

    explicit ReadEnclosureConfigurationDiagnosticPage(uint8_t *buffer);
    bool commandBlock(CommandBlock &block) const override;

    // The product revision level of the primary enclosure descriptor
    // (bytes 44-47) with everything but digits and dots dropped.
    std::string getProductRevision() const;
    static std::string productRevision(const uint8_t *page, size_t size);

protected:
    void afterReply() override;

private:
    uint8_t *m_buffer;
};

// Sub-component versions from the vendor READ BUFFER id 0xD0, 164 bytes:
// up to 20 entries of type and version characters.
class ReadEnclosureSubcomponentVersions : public ScsiCommand {
public:
    enum : uint32_t { BUFFER_SIZE = 164 };
    // Version texts by component type.
    enum Component {
        SEP = 0,
        BACKPLANE_MODULE = 1,
        FAN_CONTROL_MODULE = 2,
        HEALTH_MONITOR_MODULE = 3,
        SEVEN_SEGMENT_LED_DISPLAY = 4,
        BLADE_SWITCH_MODULE = 5,
        POWER_SUPPLY = 6,
        COMPONENT_COUNT = 7
    };

    explicit ReadEnclosureSubcomponentVersions(uint8_t *buffer);
    ~ReadEnclosureSubcomponentVersions() override;
    bool commandBlock(CommandBlock &block) const override;

    // Fills the version texts from the command's buffer (after a good send);
    // earlier texts are replaced. Returns true.
    bool decodeVersions();
    // Text k: "(1) v1, (2) v2 ..." of the components of type k; empty when
    // none was found or k is out of range.
    const std::string &getVersion(unsigned k) const;

protected:
    void afterReply() override;

private:
    uint8_t *m_buffer;
    std::string m_versions[COMPONENT_COUNT];
};

// Sub-component versions from the SES element descriptor page (page 7) into
// 1032 bytes, located with the configuration page of the same device.
class ReadEnclosureSubcomponentVersions2 : public ScsiCommand {
public:
    enum : uint32_t { PAGE_SIZE = 1032 };
    // Version texts by position of the type descriptor header.
    enum Position {
        DRIVE_BAY = 0,
        DRIVE_BAY_CONNECTOR = 1,
        ENCLOSURE = 2,
        POWER_SUPPLY = 3,
        FAN_MODULE_1 = 4,
        FAN_MODULE_2 = 5,
        PORT_A_ENCLOSURE_LINK_MODULE = 6,
        PORT_A1_SAS_EXTERNAL_CONNECTOR = 7,
        PORT_A2_SAS_EXTERNAL_CONNECTOR = 8,
        PORT_A_SAS_EXPANDER = 9,
        PORT_A_ALPHANUMERIC_DISPLAY = 10,
        PORT_A_TEMPERATURE_SENSOR = 11,
        PORT_B_ENCLOSURE_LINK_MODULE = 12,
        PORT_B1_SAS_EXTERNAL_CONNECTOR = 13,
        PORT_B2_SAS_EXTERNAL_CONNECTOR = 14,
        PORT_B_SAS_EXPANDER = 15,
        PORT_B_ALPHANUMERIC_DISPLAY = 16,
        PORT_B_TEMPERATURE_SENSOR = 17,
        MIDPLANE_LOGIC = 18,
        LED_CONTROL_PSOC = 19,
        MIDPLANE_TEMPERATURE_SENSOR = 20,
        POWER_CONVERTER_BOX = 21,
        POSITION_COUNT = 22
    };

    explicit ReadEnclosureSubcomponentVersions2(uint8_t *buffer);
    ~ReadEnclosureSubcomponentVersions2() override;
    bool commandBlock(CommandBlock &block) const override;

    // Fills the version texts from the command's element descriptor page
    // (after a good send) and the configuration page of the same device
    // (configurationSize bytes; PAGE_SIZE when read by
    // ReadEnclosureConfigurationDiagnosticPage). Earlier texts are replaced.
    // Descriptors that would lie outside either page end the walk. Returns true.
    bool
    decodeVersions(const uint8_t *configurationPage,
                   size_t configurationSize = ReadEnclosureConfigurationDiagnosticPage::PAGE_SIZE);
    const std::string &getVersion(unsigned k) const;

protected:
    void afterReply() override;

private:
    uint8_t *m_buffer;
    std::string m_versions[POSITION_COUNT];
};

// Expander ASIC revision from READ BUFFER id 0xD0, 24 bytes; after a good
// reply bytes 20-23 hold the revision in host order.
class ReadExpanderAsicRevision : public ScsiCommand {
public:
    enum : uint32_t { BUFFER_SIZE = 24 };

    explicit ReadExpanderAsicRevision(uint8_t *buffer);
    bool commandBlock(CommandBlock &block) const override;

protected:
    void afterReply() override;

private:
    uint8_t *m_buffer;
};

// Vendor READ BUFFER of a sub-component's NVRAM: length bytes (at most
// 0xFFFFFF, the CDB's field) of the given buffer id.
class ReadSEPSubComponentNVRAM : public ScsiCommand {
public:
    ReadSEPSubComponentNVRAM(uint8_t bufferId, uint8_t *buffer, uint32_t length);
    bool commandBlock(CommandBlock &block) const override;

private:
    uint8_t m_bufferId;
    uint8_t *m_buffer;
    uint32_t m_length;
};

enum : uint32_t { SWITCH_CONFIGURATION_SIZE = 352 };

// The blade switch configuration, READ BUFFER id 1, 352 bytes; after a good
// reply the 16-bit fields at bytes 2-3 and 16-17 are swapped.
class ReadSwitchConfiguration : public ScsiCommand {
public:
    explicit ReadSwitchConfiguration(uint8_t *buffer);
    bool commandBlock(CommandBlock &block) const override;

protected:
    void afterReply() override;

private:
    uint8_t *m_buffer;
};

// WRITE BUFFER of the switch configuration from the command's own copy.
// Each send swaps the 16-bit fields at bytes 2-3 and 16-17 of the copy first
// (a second send swaps them back), then waits for the device: TEST UNIT
// READY up to 120 times, 2 s after each failure. True only when the write
// succeeded and the device became ready again.
class WriteSwitchConfiguration : public ScsiCommand {
public:
    enum { READY_ATTEMPTS = 120, READY_PAUSE_MS = 2000 };

    explicit WriteSwitchConfiguration(const uint8_t *configuration);
    bool commandBlock(CommandBlock &block) const override;

protected:
    bool send(SCSIDevice &device) override;

private:
    uint8_t m_configuration[SWITCH_CONFIGURATION_SIZE];
};

// Controller-style zoning read (byte 0 0x26, command 0x11), 2 bytes.
class ReadSEPZoning : public ScsiCommand {
public:
    explicit ReadSEPZoning(uint8_t *buffer);
    bool commandBlock(CommandBlock &block) const override;

private:
    uint8_t *m_buffer;
};

// Controller-style zoning write (byte 0 0x27, command 0x10), no data.
class WriteSEPZoning : public ScsiCommand {
public:
    explicit WriteSEPZoning(uint8_t enable);
    bool commandBlock(CommandBlock &block) const override;

private:
    uint8_t m_enable;
};

// Controller-style configuration-mode read, 4 bytes.
class ReadSEPConfigurationMode : public ScsiCommand {
public:
    explicit ReadSEPConfigurationMode(uint8_t *buffer);
    bool commandBlock(CommandBlock &block) const override;

private:
    uint8_t *m_buffer;
};

// Controller-style configuration-mode write, no data.
class WriteSEPConfigurationMode : public ScsiCommand {
public:
    explicit WriteSEPConfigurationMode(uint8_t mode);
    bool commandBlock(CommandBlock &block) const override;

private:
    uint8_t m_mode;
};

enum : uint32_t { CHASSIS_SERIAL_NUMBER_SIZE = 32 };

// The chassis serial number by a 6-byte vendor read, 32 bytes.
class ReadChassisSerialNumber : public ScsiCommand {
public:
    explicit ReadChassisSerialNumber(uint8_t *buffer);
    bool commandBlock(CommandBlock &block) const override;

private:
    uint8_t *m_buffer;
};

// Writes the chassis serial number from the command's own 32-byte copy, then
// waits for the device: 500 ms, TEST UNIT READY up to 59 times with 500 ms
// after each failure, 500 ms more. True only when the write succeeded and
// the device became ready again.
class WriteChassisSerialNumber : public ScsiCommand {
public:
    enum { READY_ATTEMPTS = 59, READY_PAUSE_MS = 500 };

    explicit WriteChassisSerialNumber(const uint8_t *serialNumber);
    bool commandBlock(CommandBlock &block) const override;

protected:
    bool send(SCSIDevice &device) override;

private:
    uint8_t m_serialNumber[CHASSIS_SERIAL_NUMBER_SIZE];
};

// The automatic revision number: a 256-byte image read 4 bytes a round in 64
// request and reply transfers; the revision is the byte 3 places after the
// first 's' of the image. Any failed transfer, or an image without an 's',
// fails and leaves the output alone.
class ReadAutoRevNumber : public ScsiCommand {
public:
    enum : uint32_t { IMAGE_SIZE = 256, REQUEST_SIZE = 512, REPLY_SIZE = 8 };

    explicit ReadAutoRevNumber(uint8_t *output);
    // The first request (offset 0).
    bool commandBlock(CommandBlock &block) const override;
    // The request and the reply of the round at that image offset. Both
    // carry data of the command's own; data stays null here.
    CommandBlock requestBlock(uint8_t offset) const;
    CommandBlock replyBlock(uint8_t offset) const;

    // Where the revision is in a 256-byte image: false without an 's' at
    // index 0 to 252.
    static bool revisionFromImage(const uint8_t *image, size_t size, uint8_t &revision);

protected:
    bool send(SCSIDevice &device) override;

private:
    uint8_t *m_output;
};

#endif
