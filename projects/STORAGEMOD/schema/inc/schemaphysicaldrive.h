#ifndef VARDEX_STORAGEMOD_SCHEMAPHYSICALDRIVE_H
#define VARDEX_STORAGEMOD_SCHEMAPHYSICALDRIVE_H

#include <cstdint>
#include <string>

#include "cloneableinherit.h"
#include "copyptr.h"
#include "devicecomposite.h"
#include "deviceoperationregistry.h"
#include "interfacestoragemod.h"
#include "operationreturn.h"
#include "schemaphy.h"
#include "sharedptr.h"
#include "transport.h"
#include "visitordevice.h"

// Identifiers of the physical drive (the type value is in interfacestoragemod.h).
namespace Interface {
namespace StorageMod {
namespace PhysicalDrive {

// Identity: the controller's index of the drive.
extern const char *ATTR_NAME_DEVICE_NUMBER;

// The drive's role, from the code discovery gives.
extern const char *ATTR_NAME_DRIVE_TYPE;
extern const char *ATTR_VALUE_DRIVE_TYPE_DATA;
extern const char *ATTR_VALUE_DRIVE_TYPE_SPARE;
extern const char *ATTR_VALUE_DRIVE_TYPE_UNASSIGNED;
extern const char *ATTR_VALUE_DRIVE_TYPE_HBA_MODE;
extern const char *ATTR_VALUE_DRIVE_TYPE_HBA_MODE_PENDING;
extern const char *ATTR_VALUE_DRIVE_TYPE_UNSUPPORTED_FOR_RAID;

// What the read operation publishes from the Identify Physical Drive reply.
extern const char *ATTR_NAME_INTERFACE;
extern const char *ATTR_NAME_PROTOCOL;
extern const char *ATTR_NAME_MEDIA_TYPE;
extern const char *ATTR_NAME_SHINGLED_MAGNETIC_RECORDING_SUPPORT;
extern const char *ATTR_NAME_LAST_FAILURE_REASON;

// Interface of the device at the other end of a link. The drive forms add
// "_SSD" or "_UNKNOWN" for the drive kind; a "_4K" ending is built, not
// declared.
extern const char *ATTR_VALUE_INTERFACE_SATA;
extern const char *ATTR_VALUE_INTERFACE_SAS;
extern const char *ATTR_VALUE_INTERFACE_EXPANDER;
extern const char *ATTR_VALUE_INTERFACE_SEP;
extern const char *ATTR_VALUE_INTERFACE_CONTROLLER;
extern const char *ATTR_VALUE_INTERFACE_SMP;
extern const char *ATTR_VALUE_INTERFACE_NVME_HDD;
extern const char *ATTR_VALUE_INTERFACE_PHY_NOT_CONNECTED;
extern const char *ATTR_VALUE_INTERFACE_UNKNOWN;
extern const char *ATTR_VALUE_INTERFACE_SATA_SSD;
extern const char *ATTR_VALUE_INTERFACE_SAS_SSD;
extern const char *ATTR_VALUE_INTERFACE_NVME_SSD;
extern const char *ATTR_VALUE_INTERFACE_SATA_UNKNOWN;
extern const char *ATTR_VALUE_INTERFACE_SAS_UNKNOWN;
extern const char *ATTR_VALUE_INTERFACE_NVME_UNKNOWN;

extern const char *ATTR_VALUE_PROTOCOL_SATA;
extern const char *ATTR_VALUE_PROTOCOL_SAS;
extern const char *ATTR_VALUE_PROTOCOL_NVME;
extern const char *ATTR_VALUE_PROTOCOL_OTHER;

extern const char *ATTR_VALUE_MEDIA_TYPE_SSD;
extern const char *ATTR_VALUE_MEDIA_TYPE_HDD;
extern const char *ATTR_VALUE_MEDIA_TYPE_OTHER;

extern const char *ATTR_VALUE_SHINGLED_MAGNETIC_RECORDING_SUPPORT_HA;
extern const char *ATTR_VALUE_SHINGLED_MAGNETIC_RECORDING_SUPPORT_HM;
extern const char *ATTR_VALUE_SHINGLED_MAGNETIC_RECORDING_SUPPORT_DM;
extern const char *ATTR_VALUE_SHINGLED_MAGNETIC_RECORDING_SUPPORT_NONE;

// Why the controller last failed the drive.
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_NO_FAILURE;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_INIT_REPLACEMENT_TOO_SMALL;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_ERROR_ERASING_RIS;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_ERROR_SAVING_RIS;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_FAIL_DRIVE_COMMAND;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_MARK_BAD_FAILED;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_MARK_BAD_FAILED_IN_FINISH_REMAP;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_TIMEOUT;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_AUTOSENSE_FAILED;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_MEDIUM_ERROR_1;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_MEDIUM_ERROR_2;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_NOT_READY_BAD_SENSE;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_NOT_READY;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_HARDWARE_ERROR;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_ABORTED_COMMAND;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_WRITE_PROTECTED;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_SPIN_UP_FAILURE_IN_RECOVER;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_REBUILD_WRITE_ERROR;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_HOT_PLUG_REPLACEMENT_TOO_SMALL;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_BUS_RESET_RECOVERY_ABORTED;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_HOT_REMOVED;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_INIT_REQUEST_SENSE_FAILED;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_INIT_START_UNIT_FAILED;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_INQUIRY_FAILED;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_NON_DISK_DEVICE;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_READ_CAPACITY_FAILED;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_INVALID_BLOCK_SIZE;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_HOT_PLUG_REQUEST_SENSE_FAILED;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_HOT_PLUG_START_UNIT_FAILED;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_WRITE_ERROR_AFTER_REMAP;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_INIT_RESET_RECOVERY_ABORTED;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_DEFERRED_WRITE_ERROR;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_MISSING_IN_SAVE_RIS;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_WRONG_REPLACE;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_GDP_VPD_INQUIRY_FAILED;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_GDP_MODE_SENSE_FAILED;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_DRIVE_NOT_IN_48BIT_MODE;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_HOT_PLUG_DRIVE_TYPE_MIX;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_INIT_DRIVE_TYPE_MIX;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_PROTOCOL_ADAPTER_FAILED;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_FAULTY_ID_BAY_EMPTY;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_FAULTY_ID_BAY_OCCUPIED;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_FAULTY_ID_INVALID_BAY;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_WRITE_RETRIES_FAILED;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_INVALID_TARGET_TSH;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_CHIM_HUNG_BUS;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_HOT_PLUG_DOMAIN_VALIDATION_FAILED;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_INIT_DOMAIN_VALIDATION_FAILED;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_INIT_HOT_PLUG_PROBE_FAILED;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_CHIM_SCAN_FAILED;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_QUEUE_FULL_ON_ZERO;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_SMART_ERROR_REPORTED;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_PHY_RESET_FAILED;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_ONLY_ONE_CTLR_CAN_SEE_DRIVE;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_KC_VOLUME_FAILED;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_UNEXPECTED_REPLACEMENT;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_OFFLINE_ERASE;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_OFFLINE_TOO_SMALL;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_OFFLINE_DRIVE_TYPE_MIX;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_OFFLINE_ERASE_COMPLETE;
extern const char *ATTR_VALUE_LAST_FAILURE_REASON_UNKNOWN;

} // namespace PhysicalDrive
} // namespace StorageMod
} // namespace Interface

namespace Schema {

// A disk drive that belongs to an array controller and is reached through it.
// The controller knows it by a 16-bit device number, which is its identity in
// the tree. Discovery creates it below the controller (or a drive cage below
// it) with its number and drive type code; reads add everything else.
//
// Controller commands addressed to the drive climb to the controller's
// transport (BMICForwardDevice); SCSI and ATA pass-through go to the drive's
// own address.
class PhysicalDrive
    : public Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>,
                                      PhysicalDrive>,
      public BMICForwardDevice,
      public ConcreteSCSIDevice,
      public ConcreteATADevice,
      public DeviceOperationRegistry<PhysicalDrive> {
public:
    // Publishes the type, the device number ("%u") and, for a known drive
    // type code, the drive type; sends nothing.
    PhysicalDrive(const std::string &deviceAddress, uint16_t deviceNumber, int32_t driveTypeCode);
    // The attributes, both address texts, the number and the code; no parent,
    // no children.
    PhysicalDrive(const PhysicalDrive &other);
    ~PhysicalDrive() override;

    // --- device frame ---------------------------------------------------------

    // The owning controller's id, ",PD:" and the device number attribute's
    // text (empty when the attribute is gone). Without a controller above,
    // the controller part is empty.
    std::string BuildUniqueId() override;
    // Another physical drive with the same device number.
    bool IsSameDevice(const Core::Device *other) override;
    // The device number, which IsSameDevice compares.
    std::string TwinKey() const override;
    // On rediscovery: drops every attribute (the core then copies the fresh
    // drive's over) and takes the fresh drive's type code. The number and the
    // addresses stay.
    void UpdateFrom(Common::shared_ptr<Core::Device> fresh) override;
    // Dispatches to Schema::VisitorPhysicalDrive.
    Core::OperationReturn Perform(Core::VisitorDevice *visitor) override;

    // --- accessors --------------------------------------------------------------

    uint16_t getDeviceNumber() const { return m_deviceNumber; }
    int32_t getDriveTypeCode() const { return m_driveTypeCode; }

    // --- controller commands ------------------------------------------------------

    // Sends Identify Physical Drive for the drive number through the transport
    // (which ends at the owning controller) and replaces reply with a copy of
    // the command's reply buffer, also after a failure (then all zeros when
    // nothing arrived). The reply is 3072 bytes, or the longer length the
    // controller has on record for the command. A failed command leaves its
    // status attributes and a failing status in the result.
    static Core::OperationReturn identifyPhysicalDrive(BMICDevice &transport, uint16_t driveNumber,
                                                       Common::copy_ptr<unsigned char> &reply);
    // The same, for callers that hold the owning controller as well; the
    // transport alone decides where the command goes.
    static Core::OperationReturn
    identifyPhysicalDrive(const Common::shared_ptr<Core::Device> &controller, BMICDevice &transport,
                          uint16_t driveNumber, Common::copy_ptr<unsigned char> &reply);

    // --- code tables ---------------------------------------------------------------
    //
    // Turn codes of controller data into attribute values. The reply forms
    // take the Identify Physical Drive reply (as identifyPhysicalDrive hands
    // it back) and only read it; a field that lies outside a short reply
    // reads as 0.

    // Interface of the device at the end of a link, from its interface code.
    static std::string toInterfaceValue(uint8_t code);
    // The drive's own interface: the interface refined by the drive kind
    // (solid state, or not reported), with "_4K" appended for 4096-byte
    // blocks.
    static std::string toDriveInterfaceValue(const Common::copy_ptr<unsigned char> &reply);
    static std::string toProtocolValue(const Common::copy_ptr<unsigned char> &reply);
    // SSD or HDD for SATA, SAS and NVMe drives whose kind is known; OTHER
    // otherwise.
    static std::string toMediaTypeValue(const Common::copy_ptr<unsigned char> &reply);
    static std::string toSMRSupportValue(const Common::copy_ptr<unsigned char> &reply);
    static std::string toLastFailureReasonValue(uint8_t code);
    // Link-rate codes, read as PCIe generations when nvme is set.
    static std::string toMaximumLinkRateValue(uint8_t code, bool nvme);
    static std::string toNegotiatedLinkRateValue(uint8_t code, bool nvme);
    static std::string toNegotiatedPhysicalLinkRateValue(uint8_t code, bool nvme);

private:
    uint16_t m_deviceNumber;
    int32_t m_driveTypeCode;
};

} // namespace Schema

#endif
