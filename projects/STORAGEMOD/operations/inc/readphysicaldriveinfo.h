#ifndef VARDEX_STORAGEMOD_READPHYSICALDRIVEINFO_H
#define VARDEX_STORAGEMOD_READPHYSICALDRIVEINFO_H

#include "boundedreader.h"
#include "copyptr.h"
#include "device.h"
#include "deviceoperation.h"
#include "operationreturn.h"
#include "schemaphysicaldrive.h"
#include "schemavisitors.h"
#include "sharedptr.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Sanitize;

namespace Interface {
namespace StorageMod {
namespace ArrayController {
extern const char *ATTR_NAME_EXTENDED_DRIVE_DATA_SUPPORTED;
extern const char *ATTR_VALUE_EXTENDED_DRIVE_DATA_SUPPORTED_TRUE;
extern const char *ATTR_VALUE_EXTENDED_DRIVE_DATA_SUPPORTED_FALSE;
extern const char *ATTR_NAME_BIT14_MISCFLAGS_ID_PHYS_DRIVE_SUPPORT;
extern const char *ATTR_VALUE_BIT14_MISCFLAGS_ID_PHYS_DRIVE_SUPPORT_TRUE;
extern const char *ATTR_VALUE_BIT14_MISCFLAGS_ID_PHYS_DRIVE_SUPPORT_FALSE;
} // namespace ArrayController
namespace PhysicalDrive {
extern const char *ATTR_NAME_ERASE_STATUS;
extern const char *ATTR_NAME_ERASE_PATTERN;
extern const char *ATTR_NAME_ERASE_PERCENT_COMPLETE;
extern const char *ATTR_NAME_SANITIZE_ESTIMATED_TIME;
extern const char *ATTR_NAME_SANITIZE_CRYPTO_SCRAMBLE_ESTIMATED_TIME;
extern const char *ATTR_NAME_CURRENT_TEMPERATURE;
extern const char *ATTR_NAME_TEMPERATURE_THRESHOLD;
extern const char *ATTR_NAME_MAXIMUM_TEMPERATURE;
extern const char *ATTR_NAME_BOOT_TARGET;
extern const char *ATTR_NAME_PHYSICAL_DRIVE_OEM_ID_1_SKU;
extern const char *ATTR_NAME_PHYSICAL_DRIVE_OEM_ID_1_PART_NUMBER;
extern const char *ATTR_NAME_MASKED_FROM_HBA_HAS_RIS;
extern const char *ATTR_VALUE_MASKED_FROM_HBA_HAS_RIS_TRUE;
extern const char *ATTR_VALUE_MASKED_FROM_HBA_HAS_RIS_FALSE;
extern const char *ATTR_NAME_DRIVE_EXPOSED_TO_OS;
extern const char *ATTR_VALUE_DRIVE_EXPOSED_TO_OS_TRUE;
extern const char *ATTR_VALUE_DRIVE_EXPOSED_TO_OS_FALSE;
extern const char *ATTR_NAME_MNP_SERVICE_HOURS;
extern const char *ATTR_NAME_MNP_PREDICTIVE_FAILURES;
extern const char *ATTR_NAME_MNP_SECTORS_READ;
extern const char *ATTR_NAME_MNP_SECTORS_WRITTEN;
extern const char *ATTR_NAME_MNP_HARD_READ_ERRORS;
extern const char *ATTR_NAME_MNP_RETRY_RECOVERED_READ_ERRORS;
extern const char *ATTR_NAME_MNP_ECC_RECOVERED_READ_ERRORS;
extern const char *ATTR_NAME_MNP_HARD_WRITE_ERRORS;
extern const char *ATTR_NAME_MNP_RETRY_RECOVERED_WRITE_ERRORS;
extern const char *ATTR_NAME_MNP_SEEK_COUNT;
extern const char *ATTR_NAME_MNP_SEEK_ERRORS;
extern const char *ATTR_NAME_MNP_HOT_PLUG_COUNT;
extern const char *ATTR_NAME_MNP_FAILED_READ_RECOVERS;
extern const char *ATTR_NAME_MNP_SCSI_BUS_FAULTS;
extern const char *ATTR_NAME_MNP_DRQ_TIME_OUTS;
extern const char *ATTR_NAME_MNP_OTHER_TIME_OUTS;
extern const char *ATTR_NAME_MNP_SPIN_UP_ERRORS;
extern const char *ATTR_NAME_MNP_FORMAT_ERRORS;
extern const char *ATTR_NAME_MNP_NOT_READY_ERRORS;
extern const char *ATTR_NAME_MNP_FAILED_WRITE_RECOVERS;
extern const char *ATTR_NAME_MNP_ABORTED_COMMANDS;
extern const char *ATTR_NAME_MNP_HARDWARE_ERRORS;
extern const char *ATTR_NAME_MNP_MEDIA_FAILURES;
extern const char *ATTR_NAME_MNP_BAD_TARGET_ERRORS;
} // namespace PhysicalDrive
} // namespace StorageMod
} // namespace Interface

namespace Operations {

// What one visit of the physical drive read knows: the drive, its identify
// record (zero-filled before the command), the controllers it is tested
// against and the texts the media group decided for the later groups.
struct PhysicalDriveReadFrame {
    PhysicalDriveReadFrame(Schema::PhysicalDrive &drive,
                           const Common::copy_ptr<unsigned char> &record);

    Schema::PhysicalDrive &drive;
    Common::copy_ptr<unsigned char> record;
    Common::BoundedReader reader;
    // The nearest array controller, else host bus adapter, else failed array
    // controller above the drive; may be empty.
    Common::shared_ptr<Core::Device> controller;
    // The nearest array controller, else failed array controller; may be empty.
    Common::shared_ptr<Core::Device> arrayController;
    // The first array controller at or below the owning controller.
    Common::shared_ptr<Core::Device> foundArrayController;
    bool identified;
    bool largeDrives;
    std::string interfaceText;
    std::string protocolText;
    std::string mediaTypeText;
    std::string recordingText;

    // Little-endian members of the record; 0 where the record does not reach.
    uint8_t u8(size_t offset) const;
    uint16_t u16(size_t offset) const;
    uint32_t u32(size_t offset) const;
    uint64_t u64(size_t offset) const;
    // A character field up to its first NUL, at most width bytes, never past
    // the record.
    std::string text(size_t offset, size_t width) const;
    // Tests on the owning array controller; false without one.
    bool controllerTrue(const char *name) const;
    bool controllerHas(const char *name, const char *value) const;
    // Publishes the text on the drive unless it is empty.
    void publish(const char *name, const std::string &text) const;
    void publish(const char *name, const Core::AttributeValue &value) const;
    // One of the two values of a yes/no attribute.
    void publishFlag(const char *name, bool set, const char *trueValue,
                     const char *falseValue) const;
    // Stored whatever its text.
    void store(const char *name, const Core::AttributeValue &value) const;
};

// A firmware revision range of one model whose minimum good revision the
// drive does not report itself.
struct FirmwareQuirk {
    std::string model;
    std::string revisions[3];
    std::string minimum;
};

// Reads a physical drive owned by an array controller (in any controller
// mode): the Identify Physical Drive record (15h, 3072 bytes) and the
// commands of its routines, decoded into attributes of the drive. The result
// is success on every path; what failed shows only in what the drive carries.
// A drive without an owning array controller reads every controller test as
// false and sends nothing to a controller. Runs in the top-down pass.
class ReadPhysicalDriveInfo : public Schema::VisitorPhysicalDrive, public Core::DeviceOperation {
public:
    enum : size_t { IDENTIFY_RECORD_SIZE = 3072 };

    // Offsets and bits of the identify record that the routines here read.
    enum : size_t {
        RECORD_LOGICAL_BLOCK_SIZE = 2,
        RECORD_TOTAL_BLOCKS = 4,
        RECORD_RESERVED_BLOCKS = 8,
        RECORD_DRIVE_MODEL = 12,
        RECORD_SERIAL_NUMBER = 52,
        RECORD_FIRMWARE_REVISION = 92,
        RECORD_DRIVE_STAMPED = 101,
        RECORD_LAST_FAILURE_REASON = 102,
        RECORD_DEVICE_FLAGS = 103,
        RECORD_MORE_DEVICE_FLAGS = 104,
        RECORD_EVEN_MORE_DEVICE_FLAGS = 107,
        RECORD_PHYSICAL_PORT = 112,
        RECORD_PHYSICAL_BOX = 114,
        RECORD_PHYSICAL_BAY = 115,
        RECORD_RPM = 116,
        RECORD_DEVICE_TYPE = 120,
        RECORD_BIG_TOTAL_BLOCKS = 122,
        RECORD_WWID = 142,
        RECORD_PHY_COUNT = 194,
        RECORD_VTX_SUPPORT = 1221,
        RECORD_EXTRA_DEVICE_FLAGS = 1222,
        RECORD_PATH_PRESENT_MAP = 1736,
        RECORD_PATH_FAILURE_MAP = 1737,
        RECORD_ACTIVE_PATH = 1738,
        RECORD_MULTI_PATH_PORT = 1739,
        RECORD_MULTI_PATH_BOX = 1755,
        RECORD_MIN_GOOD_FIRMWARE = 1764,
        RECORD_CURRENT_TEMPERATURE = 1792,
        RECORD_TEMPERATURE_THRESHOLD = 1793,
        RECORD_MAXIMUM_TEMPERATURE = 1794,
        RECORD_BLOCKS_PER_PHYSICAL_EXPONENT = 1795,
        RECORD_POWER_ON_HOURS = 1858,
        RECORD_PERCENT_ENDURANCE_USED = 1860,
        RECORD_DRIVE_AUTHENTICATION = 1862,
        RECORD_CARRIER_AUTHENTICATION = 1863,
        RECORD_CARRIER_APPLICATION_VERSION = 1864,
        RECORD_CARRIER_BOOTLOADER_VERSION = 1865,
        RECORD_ENCRYPTION_FLAGS = 1867,
        RECORD_ENCRYPTION_KEY_NAME = 1868,
        RECORD_MISC_DRIVE_FLAGS = 1932,
        RECORD_DRIVE_ENCRYPTION_FLAGS = 1938,
        RECORD_CONNECTOR_MODE = 1946,
        RECORD_CONNECTOR_INFO = 1947,
        RECORD_LONG_CONNECTOR_NAME = 1951,
        RECORD_DEVICE_UNIQUE_ID = 2015,
        RECORD_LONG_BOX_CONNECTOR_NAME = 2543,
        RECORD_DRIVE_FEATURE_FLAGS = 2554,
        RECORD_UNSUPPORTED_REASON = 2558,
        RECORD_LONG_PRODUCT_ID = 2560,
        RECORD_EXTENDED_DRIVE_DATA_OEM_ID = 2608,
    };
    enum : size_t { PATH_COUNT = 8, CONNECTOR_SLOTS = 4, LONG_NAME_WIDTH = 8 };
    enum : uint32_t {
        MISC_MASKED_FROM_HBA = 0x80,
        MISC_VISIBLE_TO_HBA = 0x100,
        MISC_EXPOSED_TO_HOST = 0x4000,
    };

    ReadPhysicalDriveInfo();
    ~ReadPhysicalDriveInfo() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::PhysicalDrive &drive) override;
    std::string name() override;
    int type() override;

    // The SKU and part number (84h), when the controller keeps extended drive
    // data and the record names OEM id 1; stored only after a success.
    static void publishExtendedDriveData(Schema::PhysicalDrive &drive,
                                         Common::copy_ptr<unsigned char> record,
                                         const Common::shared_ptr<Core::Device> &arrayController);
    // Whether the drive is masked from the host and whether the host sees it.
    static void publishHbaMaskState(Common::copy_ptr<unsigned char> record,
                                    const Common::shared_ptr<Core::Device> &arrayController,
                                    Schema::PhysicalDrive &drive);
    // The drive's error and usage counters (A0h) of a stamped drive; a counter
    // whose bits are all ones is not kept by the drive and not published.
    static void publishMnpStatistics(const Common::shared_ptr<Core::Device> &controller,
                                     Schema::PhysicalDrive &drive,
                                     Common::copy_ptr<unsigned char> record);
    // The unit serial number page (INQUIRY 80h) as the drive reports it.
    static void readVpdSerialNumber(const Common::shared_ptr<Core::Device> &drive);

    // --- media, authentication, wear, encryption, write buffer modes --------
    static void publishMediaAndRecording(PhysicalDriveReadFrame &frame);
    static void publishAuthentication(const PhysicalDriveReadFrame &frame);
    static void publishWearGauge(const PhysicalDriveReadFrame &frame);
    static void publishEncryption(const PhysicalDriveReadFrame &frame);
    static void publishWriteBufferModes(const PhysicalDriveReadFrame &frame);

    // --- identifiers, connectors, ports and paths -------------------------------
    static void publishUniqueIds(const PhysicalDriveReadFrame &frame);
    static void publishConnectorBlock(const PhysicalDriveReadFrame &frame);
    static void publishPortBoxBay(const PhysicalDriveReadFrame &frame);
    static void publishMultiPaths(const PhysicalDriveReadFrame &frame);
    // The port name of the active path when the controller keeps long
    // connector names; empty when the path number lies past the eight names.
    static std::string longConnectorName(const PhysicalDriveReadFrame &frame, uint8_t path);

    // --- sanitize capabilities and drive status ----------------------------------
    static void publishSanitizeCapabilities(const PhysicalDriveReadFrame &frame,
                                            Sanitize &sanitize);
    // True when the drive reports a sanitize erase under way (then published).
    static bool publishEraseRunning(const PhysicalDriveReadFrame &frame, Sanitize &sanitize);
    static void publishDriveStatus(const PhysicalDriveReadFrame &frame, bool eraseRunning);
    static void publishVtxDriveType(const PhysicalDriveReadFrame &frame);
    static void publishDriveTypeRestrictions(const PhysicalDriveReadFrame &frame);
    static void publishFailedIdentifyStatus(const PhysicalDriveReadFrame &frame);
    static uint64_t totalBlockCount(const PhysicalDriveReadFrame &frame);

    // --- sizes, identity strings, health, boot and security -----------------------
    static void publishSizes(const PhysicalDriveReadFrame &frame);
    static void publishIdentityStrings(const PhysicalDriveReadFrame &frame);
    static void publishFirmwareRequirement(const PhysicalDriveReadFrame &frame);
    static void publishFurtherIdentifiers(const PhysicalDriveReadFrame &frame);
    static void publishHealthDetails(const PhysicalDriveReadFrame &frame);
    static void publishTemperatures(const PhysicalDriveReadFrame &frame);
    static void publishCreatingController(const PhysicalDriveReadFrame &frame);
    static void publishBootTarget(const PhysicalDriveReadFrame &frame);
    static void publishSedState(const PhysicalDriveReadFrame &frame);
    static void publishUnsupportedReasons(const PhysicalDriveReadFrame &frame);
    // The minimum good revision the drive's model and firmware call for:
    // minimum itself when the drive reports one, else that of the first
    // matching quirk row, else empty.
    static std::string minimumGoodRevision(const std::string &model, const std::string &firmware,
                                           const std::string &minimum,
                                           const std::vector<FirmwareQuirk> &quirks);
    // The quirk rows in force: the one built-in row.
    static const std::vector<FirmwareQuirk> &firmwareQuirks();

    // Whether a drive is exposed to the host, by its port mode (0 RAID, 1 HBA,
    // 2 mixed) and its mask flags.
    static bool exposedToHost(uint8_t mode, bool bit14Supported, bool masked, bool visible,
                              bool exposedBit, bool listedType);
};

} // namespace Operations

#endif
