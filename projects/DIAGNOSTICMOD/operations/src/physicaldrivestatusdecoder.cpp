/*
 * Reads a physical drive's identify data through the controller and builds a PHYSICAL_DRIVE_STATUS
 * node from it. The plain members are decoded first; the code then reads chosen fields again by
 * their byte position, finds the matching member by name and hangs meanings, and for some a
 * status, on it. Plain set bits are described by row tables, while flags whose clear state also
 * has a meaning, or that depend on other bits, have functions of their own. The per-PHY arrays get
 * one index node per entry. Positions, member names and tables must therefore agree with the
 * layout used by the structure decoding.
 */
#include "readdevicediagnosticinfo.h"

#include "boundedreader.h"
#include "copyptr.h"
#include "drivecmds.h"
#include "interfacediagnosticmod.h"
#include "physicaldriveattributes.h"
#include "schemaarraycontroller.h"
#include "schemaphysicaldrive.h"
#include "statusdecoderidentifiers.h"
#include "statusdecoding.h"

#include <string>

namespace {

namespace DriveTree = Interface::DiagnosticMod::AttributeComposite;
namespace DriveDm = Interface::DiagnosticMod::PhysicalDrive;
namespace DriveSm = Interface::StorageMod::PhysicalDrive;
using StatusDecoding::SetBitRow;

const char *const DRIVE_STRUCTURE = "PHYSICAL_DRIVE_STATUS";
// Used as the meta name both for the drive's own type and for each entry of the connected-device
// array.
const char *const DRIVE_INTERFACE = "ATTR_NAME_INTERFACE";
// The per-PHY arrays hold this many entries, whatever wPHYCount says.
const unsigned DRIVE_PHY_ENTRIES = 256;
// Compared with bDeviceType; the outcome is handed to the link rate converters, which take the
// code together with an NVMe flag.
const uint8_t DRIVE_TYPE_NVME = 9;

// These are addresses of the status constants, in the form the rows' third column takes. A null
// there means the bit carries no status.
const char *const *const DRIVE_INFO = &DriveTree::ATTR_VALUE_STATUS_INFORMATIONAL;
const char *const *const DRIVE_WARNING = &DriveTree::ATTR_VALUE_STATUS_WARNING;
const char *const *const DRIVE_CRITICAL = &DriveTree::ATTR_VALUE_STATUS_CRITICAL;

// Rows for bDeviceFlags. Bits 0 and 1, disk or other device present, also decide whether
// explainMoreDeviceFlags reports the connector.
const SetBitRow DRIVE_DEVICE_FLAG_BITS[] = {
    {0, &DriveDm::ATTR_VALUE_DEVICE_FLAG_DISK_DRIVE_PRESENT, nullptr},
    {1, &DriveDm::ATTR_VALUE_DEVICE_FLAG_NON_DISK_DEVICE_PRESENT, nullptr},
    {2, &DriveDm::ATTR_VALUE_DEVICE_FLAG_WIDE_SCSI_TRANSFERS_ENABLED, nullptr},
    {3, &DriveDm::ATTR_VALUE_DEVICE_FLAG_SYNCHRONOUS_TRANSFERS_ENABLED, nullptr},
    {4, &DriveDm::ATTR_VALUE_DEVICE_FLAG_NARROW_TRANSFERS_ENABLED, nullptr},
    {5, &DriveDm::ATTR_VALUE_DEVICE_FLAG_WIDE_SCSI_DOWN_SHIFTED_TO_NARROW_SCSI, DRIVE_WARNING},
    {6, &DriveDm::ATTR_VALUE_DEVICE_FLAG_ULTRA_SCSI_TRANSFERS_ENABLED, nullptr},
    {7, &DriveDm::ATTR_VALUE_DEVICE_FLAG_ULTRA2_SCSI_TRANSFERS_ENABLED, nullptr},
};
// Bits 1 and 3 of bMoreDeviceFlags sit in separate one-row tables so that the node for bit 2,
// which is written by hand, can go between them in bit order.
const SetBitRow DRIVE_SMART_RECORD_BITS[] = {
    {1, &DriveDm::ATTR_VALUE_DEVICE_FLAG_MNP_SINCE_FACTORY_RECORDS_SMART_PREDICTIVE_FAILURES,
     DRIVE_WARNING},
};
const SetBitRow DRIVE_SMART_POWER_BITS[] = {
    {3, &DriveDm::ATTR_VALUE_DEVICE_FLAG_MNP_SINCE_POWER_RECORDS_SMART_PREDICTIVE_FAILURES,
     DRIVE_WARNING},
};
// Unlike the SMART rows above, these bits are reported whether or not SMART is supported.
const SetBitRow DRIVE_MORE_HIGH_BITS[] = {
    {5, &DriveDm::ATTR_VALUE_DEVICE_FLAG_CONFIGURED_DATA_DRIVE, nullptr},
    {6, &DriveDm::ATTR_VALUE_DEVICE_FLAG_CONFIGURED_SPARE_DRIVE, nullptr},
    {7, &DriveDm::ATTR_VALUE_DEVICE_FLAG_WRITE_CACHE_ENABLED_IN_SAVED_MODE_PAGE, DRIVE_INFO},
};
// Bit 0 has no row because its clear state can have a meaning too; explainYetMoreDeviceFlags
// handles it.
const SetBitRow DRIVE_YET_MORE_BITS[] = {
    {1, &DriveDm::ATTR_VALUE_DEVICE_FLAG_SUPPORTS_ONLY_DT_CLOCKING, nullptr},
    {2, &DriveDm::ATTR_VALUE_DEVICE_FLAG_SUPPORTS_DT_AND_ST_CLOCKING, nullptr},
    {3, &DriveDm::ATTR_VALUE_DEVICE_FLAG_U320_TRANSFERS_ENABLED, nullptr},
    {4, &DriveDm::ATTR_VALUE_DEVICE_FLAG_SUPPORTS_PACKETIZED_SCSI, nullptr},
    {5, &DriveDm::ATTR_VALUE_DEVICE_FLAG_DOES_NOT_SUPPORT_REDUNDANT_CONTROLLERS, DRIVE_WARNING},
    {6, &DriveDm::ATTR_VALUE_DEVICE_FLAG_WRITE_CACHE_ENABLED_IN_CURRENT_MODE_PAGE, DRIVE_WARNING},
    {7, &DriveDm::ATTR_VALUE_DEVICE_FLAG_DRIVE_WRITE_CACHE_SETTING_IS_CHANGEABLE, nullptr},
};
// Bit 5 has no row, so it gets no meaning. The overheat report in bit 3 is the one row in these
// tables that is marked critical.
const SetBitRow DRIVE_EVEN_MORE_BITS[] = {
    {0, &DriveDm::ATTR_VALUE_DEVICE_FLAG_QAS_IS_SUPPORTED, nullptr},
    {1, &DriveDm::ATTR_VALUE_DEVICE_FLAG_QAS_IS_ENABLED, nullptr},
    {2, &DriveDm::ATTR_VALUE_DEVICE_FLAG_SUPPORTS_SCSI_ARBITRATION_FAIRNESS, nullptr},
    {3, &DriveDm::ATTR_VALUE_DEVICE_FLAG_SMART_REPORTS_OVERHEAT, DRIVE_CRITICAL},
    {4, &DriveDm::ATTR_VALUE_DEVICE_FLAG_PHY_TO_PHY_MAP_IS_SUPPORTED, nullptr},
    {6, &DriveDm::ATTR_VALUE_DEVICE_FLAG_NCQ_CAPABLE, nullptr},
    {7, &DriveDm::ATTR_VALUE_DEVICE_FLAG_NCQ_ENABLED, nullptr},
};
// Rows for a 16-bit word, so bit numbers go past 7: 0x0400 is bit 10, wear gauge supported.
const SetBitRow DRIVE_EXTRA_BITS[] = {
    {0, &DriveDm::ATTR_VALUE_DEVICE_FLAG_ZONED_DEVICE, nullptr},
    {1, &DriveDm::ATTR_VALUE_DEVICE_FLAG_OVERHEATED_AT_LEAST_ONCE, nullptr},
    {10, &DriveDm::ATTR_VALUE_DEVICE_FLAG_WEAR_GAUGE_SUPPORTED, nullptr},
    {14, &DriveDm::ATTR_VALUE_DEVICE_FLAG_RAPID_PARITY_INITIALIZATION_CAPABLE, nullptr},
};
// None of these rows has a status, so key problems such as bit 2 are described but not raised as
// warnings.
const SetBitRow DRIVE_ENCRYPTION_BITS[] = {
    {0, &DriveDm::ATTR_VALUE_ENCRYPTION_FLAGS_ENCRYPTION_ENABLED_AND_NEEDS_VEKTA_TO_RETREIVE_KEY,
     nullptr},
    {1, &DriveDm::ATTR_VALUE_ENCRYPTION_FLAGS_ENCRYPTION_ENABLED_AND_HAS_KEY_FROM_VEKTA, nullptr},
    {2, &DriveDm::ATTR_VALUE_ENCRYPTION_FLAGS_ENCRYPTION_KEY_IS_WRONG_VALUE, nullptr},
    {3, &DriveDm::ATTR_VALUE_ENCRYPTION_FLAGS_ENCRYPTION_KEY_FOUND_IN_NVRAM, nullptr},
    {4, &DriveDm::ATTR_VALUE_ENCRYPTION_FLAGS_ENCRYPTION_KEY_GENERATED_AND_WAITING_FOR_VEKTA,
     nullptr},
    {5, &DriveDm::ATTR_VALUE_ENCRYPTION_FLAGS_ENCRYPTION_KEY_FROM_VEKTA_COULD_NOT_BE_DECRYPTED,
     nullptr},
    {6, &DriveDm::ATTR_VALUE_ENCRYPTION_FLAGS_ENCRYPTION_KEY_NOT_FOUND_ON_KEY_MANAGER, nullptr},
    {7,
     &DriveDm::
         ATTR_VALUE_ENCRYPTION_FLAGS_ENCRYPTION_KEY_NOT_RETRIEVED_FROM_KEY_MANAGER_WITH_CONNECTION_ISSUES,
     nullptr},
};
// The field is 32 bits wide, but rows exist for bits 0 to 14 only; a higher bit gets no meaning
// here.
const SetBitRow DRIVE_MISC_BITS[] = {
    {0, &DriveDm::ATTR_VALUE_MISC_DRIVE_FLAGS_POWER_CYCLED_FOR_ERROR_RECOVERY, nullptr},
    {1, &DriveDm::ATTR_VALUE_MISC_DRIVE_FLAGS_ENCRYPTED, nullptr},
    {2, &DriveDm::ATTR_VALUE_MISC_DRIVE_FLAGS_SPARE_REBUILDS_DISABLED, nullptr},
    {3, &DriveDm::ATTR_VALUE_MISC_DRIVE_FLAGS_SUPPORTS_WRITE_BUFFER_MODE_D, nullptr},
    {4, &DriveDm::ATTR_VALUE_MISC_DRIVE_FLAGS_SUPPORTS_WRITE_BUFFER_MODE_E, nullptr},
    {5, &DriveDm::ATTR_VALUE_MISC_DRIVE_FLAGS_SUPPORTS_WRITE_BUFFER_MODE_7, nullptr},
    {6, &DriveDm::ATTR_VALUE_MISC_DRIVE_FLAGS_SUPPORTS_WRITE_BUFFER_MODE_5, nullptr},
    {7, &DriveDm::ATTR_VALUE_MISC_DRIVE_FLAGS_MASKED_FROM_HBA_HAS_RIS, nullptr},
    {8, &DriveDm::ATTR_VALUE_MISC_DRIVE_FLAGS_DRIVE_IN_HBA_MODE, nullptr},
    {9, &DriveDm::ATTR_VALUE_MISC_DRIVE_FLAGS_DRIVE_IS_PRIMARY_BOOTABLE_IN_HBA_MODE, nullptr},
    {10, &DriveDm::ATTR_VALUE_MISC_DRIVE_FLAGS_DRIVE_IS_SECONDARY_BOOTABLE_IN_HBA_MODE, nullptr},
    {11, &DriveDm::ATTR_VALUE_MISC_DRIVE_FLAGS_MASKED_SMR_HOST_AWARE, nullptr},
    {12, &DriveDm::ATTR_VALUE_MISC_DRIVE_FLAGS_MASKED_SMR_HOST_MANAGED, nullptr},
    {13, &DriveDm::ATTR_VALUE_MISC_DRIVE_FLAGS_MASKED_SMR_DEVICE_MANAGED, nullptr},
    {14, &DriveDm::ATTR_VALUE_MISC_DRIVE_FLAGS_DRIVE_EXPOSED_TO_OS, nullptr},
};
// Rows for bSanitizePolicy. Support, enabled state and failed attempt are separate bits, so
// several rows can apply at once.
const SetBitRow DRIVE_SANITIZE_BITS[] = {
    {0, &DriveDm::ATTR_VALUE_SANITIZE_LOCK_FREEZE_MODE_SUPPORTED, nullptr},
    {1, &DriveDm::ATTR_VALUE_SANITIZE_LOCK_ANTIFREEZE_MODE_SUPPORTED, nullptr},
    {2, &DriveDm::ATTR_VALUE_SANITIZE_LOCK_FREEZE_MODE_ENABLED, nullptr},
    {3, &DriveDm::ATTR_VALUE_SANITIZE_LOCK_ANTIFREEZE_MODE_ENABLED, nullptr},
    {4, &DriveDm::ATTR_VALUE_SANITIZE_LOCK_FREEZE_MODE_ATTEMPTED_BUT_ERROR_ENCOUNTERED, nullptr},
    {5, &DriveDm::ATTR_VALUE_SANITIZE_LOCK_ANTIFREEZE_MODE_ATTEMPTED_BUT_ERROR_ENCOUNTERED,
     nullptr},
    {6, &DriveDm::ATTR_VALUE_SANITIZE_LOCK_RESTRICTED_SANITIZE_OVERRIDE_ENABLED, nullptr},
};
const SetBitRow DRIVE_FEATURE_BITS[] = {
    {0, &DriveDm::ATTR_VALUE_DEVICE_FEATURE_FLAG_SED_DRIVE, nullptr},
    {1, &DriveDm::ATTR_VALUE_DEVICE_FEATURE_FLAG_T10_DIF_DRIVE, nullptr},
    {2, &DriveDm::ATTR_VALUE_DEVICE_FEATURE_FLAG_ATA_SECURITY_ENABLED, nullptr},
    {3, &DriveDm::ATTR_VALUE_DEVICE_FEATURE_FLAG_ATA_SECURITY_LOCKED, nullptr},
    {4, &DriveDm::ATTR_VALUE_DEVICE_FEATURE_FLAG_SED_SECURITY_ENABLED, nullptr},
    {5, &DriveDm::ATTR_VALUE_DEVICE_FEATURE_FLAG_SED_SECURITY_LOCKED, nullptr},
};
// Each bit is a reason of its own, so one drive can show several.
const SetBitRow DRIVE_UNSUPPORTED_BITS[] = {
    {0, &DriveDm::ATTR_VALUE_DRIVE_UNSUPPORTED_REASON_UNSUPPORTED_FORMAT, nullptr},
    {1, &DriveDm::ATTR_VALUE_DRIVE_UNSUPPORTED_REASON_UNSUPPORTED_SECURITY_STATE, nullptr},
    {2, &DriveDm::ATTR_VALUE_DRIVE_UNSUPPORTED_REASON_UNSUPPORTED_BY_BACKPLANE, nullptr},
    {3, &DriveDm::ATTR_VALUE_DRIVE_UNSUPPORTED_REASON_UNSUPPORTED_BY_CONTROLLER, nullptr},
    {4, &DriveDm::ATTR_VALUE_DRIVE_UNSUPPORTED_REASON_SWRAID_NVME, nullptr},
};

// For bits the tables cannot express, because the text or status depends on whether the bit is set
// or on another flag.
void appendDeviceFlag(const Core::AttributeCompositePtr &member, uint8_t bit, const char *meaning,
                      const char *status) {
    StatusDecoding::appendMeaningBit(member, Core::AttributeValue(bit),
                                     DriveDm::ATTR_NAME_DEVICE_FLAG, meaning, status);
}

// bMoreDeviceFlags: bits 1 to 3 only while bit 0 (SMART support) is set,
// bit 4 only for a drive or device that is present.
void explainMoreDeviceFlags(const Core::AttributeCompositePtr &member, uint8_t flags,
                            uint8_t deviceFlags) {
    // For example, flags 0x05 with deviceFlags 0x01 give three nodes: bit 0 SMART supported, bit 2
    // SMART enabled and bit 4 internal connector.
    const bool smart = (flags & 0x01u) != 0;
    // Bit 0 gets a node in either state, so missing SMART support is stated and not just left out.
    appendDeviceFlag(member, 0,
                     smart ? DriveDm::ATTR_VALUE_DEVICE_FLAG_SMART_PREDICTIVE_FAILURE_SUPPORTED
                           : DriveDm::ATTR_VALUE_DEVICE_FLAG_SMART_PREDICTIVE_FAILURE_NOT_SUPPORTED,
                     nullptr);
    if (smart) {
        StatusDecoding::appendSetBits(member, flags, DRIVE_SMART_RECORD_BITS,
                                      DriveDm::ATTR_NAME_DEVICE_FLAG);
        // Bit 2 is reported in both states as well, and the disabled one is marked informational.
        if (flags & 0x04u)
            appendDeviceFlag(member, 2,
                             DriveDm::ATTR_VALUE_DEVICE_FLAG_SMART_PREDICTIVE_FAILURE_ENABLED,
                             nullptr);
        else
            appendDeviceFlag(member, 2,
                             DriveDm::ATTR_VALUE_DEVICE_FLAG_SMART_PREDICTIVE_FAILURE_DISABLED,
                             DriveTree::ATTR_VALUE_STATUS_INFORMATIONAL);
        StatusDecoding::appendSetBits(member, flags, DRIVE_SMART_POWER_BITS,
                                      DriveDm::ATTR_NAME_DEVICE_FLAG);
    }
    // The mask tests the other flag byte. Without this check an empty bay, whose bit 4 is clear,
    // would be reported as attached to an internal connector.
    if (deviceFlags & 0x03u)
        appendDeviceFlag(
            member, 4,
            (flags & 0x10u) ? DriveDm::ATTR_VALUE_DEVICE_FLAG_DEVICE_ATTACHED_TO_EXTERNAL_CONNECTOR
                            : DriveDm::ATTR_VALUE_DEVICE_FLAG_DEVICE_ATTACHED_TO_INTERNAL_CONNECTOR,
            nullptr);
    StatusDecoding::appendSetBits(member, flags, DRIVE_MORE_HIGH_BITS,
                                  DriveDm::ATTR_NAME_DEVICE_FLAG);
}

// bYetMoreDeviceFlags: a clear bit 0 means ST clocking only where bit 2
// says both are supported.
void explainYetMoreDeviceFlags(const Core::AttributeCompositePtr &member, uint8_t flags) {
    // Three outcomes: bit 0 set is DT mode, bit 0 clear with bit 2 set is ST mode, and with both
    // clear there is no node for bit 0. Flags 0x04, for example, give ST clocking here and, from
    // the table, support for both modes.
    if (flags & 0x01u)
        appendDeviceFlag(member, 0, DriveDm::ATTR_VALUE_DEVICE_FLAG_DT_CLOCKING_MODE, nullptr);
    else if (flags & 0x04u)
        appendDeviceFlag(member, 0, DriveDm::ATTR_VALUE_DEVICE_FLAG_ST_CLOCKING_MODE, nullptr);
    StatusDecoding::appendSetBits(member, flags, DRIVE_YET_MORE_BITS,
                                  DriveDm::ATTR_NAME_DEVICE_FLAG);
}

// One signature for the per-PHY converters, so that explainPhyBytes can serve the device type and
// link rate arrays alike.
typedef std::string (*DrivePhyConverter)(uint8_t code, bool nvme);

// One index node per PHY entry of the byte array at offset, its meaning
// from the converter.
void explainPhyBytes(const Core::AttributeCompositePtr &member, const Common::BoundedReader &reply,
                     size_t offset, unsigned count, const char *metaName, DrivePhyConverter convert,
                     bool nvme) {
    // The count has to be limited by the caller; the loop itself does not compare it with the
    // array's length.
    for (unsigned i = 0; i < count; ++i) {
        // Set to 0 anew for each entry, so that a failed read cannot repeat the code of the entry
        // before it.
        uint8_t code = 0;
        reply.u8(offset + i, code);
        StatusDecoding::appendIndexNode(member, Core::AttributeValue(uint16_t(i)),
                                        DriveTree::ATTR_NAME_META_VALUE,
                                        StatusDecoding::meaningPair(metaName, convert(code, nvme)));
    }
}

// Fits the one-argument interface lookup to the DrivePhyConverter signature; the NVMe flag is
// ignored.
std::string driveInterfaceOfCode(uint8_t code, bool) {
    return Schema::PhysicalDrive::toInterfaceValue(code);
}

// The members explained after the device flags: speed, interface, the
// per-PHY arrays and the further flag words.
void explainDriveDetails(const Core::AttributeCompositePtr &structure, const unsigned char *data,
                         const Common::BoundedReader &reply) {
    using Operations::ReadDeviceDiagnosticInfo;
    // The zeros are what a field keeps when it cannot be read, and they lead to the quiet case
    // below: no PHY entries, no set bits and no warnings.
    uint32_t rpm = 0, misc = 0, features = 0;
    uint16_t phyCount = 0, extra = 0, unsupported = 0;
    uint8_t deviceType = 0, vtx = 0, encryption = 0, pathFailures = 0, sanitize = 0;
    // The numbers are byte positions from the start of the reply, and the wider fields are stored
    // low byte first.
    reply.littleEndian32(116, rpm);
    reply.u8(120, deviceType);
    reply.littleEndian16(194, phyCount);
    reply.u8(1221, vtx);
    reply.littleEndian16(1222, extra);
    reply.u8(1737, pathFailures);
    reply.u8(1867, encryption);
    reply.littleEndian32(1932, misc);
    reply.u8(2552, sanitize);
    reply.littleEndian32(2554, features);
    reply.littleEndian16(2558, unsupported);
    // A reported count of 300 is cut to 256. This keeps each loop inside its own array: the one at
    // 2031 ends at 2031 + 256 = 2287, which is where the physical link rates begin.
    const unsigned phys = phyCount < DRIVE_PHY_ENTRIES ? phyCount : DRIVE_PHY_ENTRIES;

    // The nearest multiple of 100, a remainder of 50 going up (modulo 2^32).
    const uint32_t speed = uint32_t(rpm + 50u) / 100u * 100u;
    // For example, 7149 becomes 7100 and 7150 becomes 7200, while anything below 50 shows as 0.
    // The raw value stays in the member; only the added attribute is rounded.
    StatusDecoding::annotateMember(ReadDeviceDiagnosticInfo::findMember(structure, "dwRPM"),
                                   DriveSm::ATTR_NAME_ROTATIONAL_SPEED, Core::AttributeValue(speed),
                                   nullptr);
    // The interface converter for the drive itself takes a copy of the whole reply, not just the
    // type byte, so the copy is made with the reply's full size.
    const Common::copy_ptr<unsigned char> copy(data, reply.size(), Common::CopyByteBlock());
    StatusDecoding::annotateMember(ReadDeviceDiagnosticInfo::findMember(structure, "bDeviceType"),
                                   DRIVE_INTERFACE,
                                   Schema::PhysicalDrive::toDriveInterfaceValue(copy), nullptr);
    // The false is a filler, since driveInterfaceOfCode does not look at the NVMe flag.
    explainPhyBytes(ReadDeviceDiagnosticInfo::findMember(structure, "bPHYConnectedDeviceType"),
                    reply, 196, phys, DRIVE_INTERFACE, driveInterfaceOfCode, false);
    Core::AttributeCompositePtr attached =
        ReadDeviceDiagnosticInfo::findMember(structure, "wPHYToAttachedDeviceIndex");
    // Not done by explainPhyBytes because these entries are 16 bits wide and become associations
    // to devices instead of texts. Entry 3, for example, is read at 708 + 2 * 3 = 714, and 256
    // entries end at 1220.
    for (unsigned i = 0; i < phys; ++i) {
        uint16_t number = 0;
        reply.littleEndian16(708 + 2 * i, number);
        StatusDecoding::appendIndexNode(
            attached, Core::AttributeValue(uint16_t(i)), DriveTree::ATTR_NAME_ASSOCIATION,
            Core::AttributeValue(ReadDeviceDiagnosticInfo::makeDeviceNumberAssociation(number)));
    }
    // A value of 0 adds nothing; any other value is translated and marked as a warning.
    if (vtx != 0)
        StatusDecoding::annotateMember(
            ReadDeviceDiagnosticInfo::findMember(structure, "bVTXSupport"),
            Interface::StorageMod::ArrayController::ATTR_NAME_VTX_SUPPORT,
            Schema::ArrayController::toVTXSupportValue(vtx), DriveTree::ATTR_VALUE_STATUS_WARNING);
    // From here on, appendSetBits gets the whole flag word together with its table, and the meta
    // name says which group of flags the nodes belong to.
    StatusDecoding::appendSetBits(
        ReadDeviceDiagnosticInfo::findMember(structure, "wExtraDeviceFlags"), extra,
        DRIVE_EXTRA_BITS, DriveDm::ATTR_NAME_DEVICE_FLAG);
    StatusDecoding::appendSetBits(
        ReadDeviceDiagnosticInfo::findMember(structure, "bEncryptionFlags"), encryption,
        DRIVE_ENCRYPTION_BITS, DriveDm::ATTR_NAME_ENCRYPTION_FLAGS);
    StatusDecoding::appendSetBits(
        ReadDeviceDiagnosticInfo::findMember(structure, "dwMiscDriveFlags"), misc, DRIVE_MISC_BITS,
        DriveDm::ATTR_NAME_MISC_DRIVE_FLAGS);
    // The type of the drive itself, not of the device on each PHY, decides how the codes of all
    // three link rate arrays are read.
    const bool nvme = deviceType == DRIVE_TYPE_NVME;
    // The three calls differ in position, meta name and converter. These have to be changed
    // together, as a wrong pairing would still compile and give plausible rates.
    explainPhyBytes(ReadDeviceDiagnosticInfo::findMember(structure, "bMaxLinkRate"), reply, 2031,
                    phys, "ATTR_NAME_MAX_LINK_RATE", Schema::PhysicalDrive::toMaximumLinkRateValue,
                    nvme);
    explainPhyBytes(ReadDeviceDiagnosticInfo::findMember(structure, "bNegotiatedLogicalLinkRate"),
                    reply, 1224, phys, "ATTR_NAME_NEGOTIATED_LINK_RATE",
                    Schema::PhysicalDrive::toNegotiatedLinkRateValue, nvme);
    explainPhyBytes(ReadDeviceDiagnosticInfo::findMember(structure, "bNegotiatedPhysicalLinkRate"),
                    reply, 2287, phys, "ATTR_NAME_NEGOTIATED_PHYSICAL_LINK_RATE",
                    Schema::PhysicalDrive::toNegotiatedPhysicalLinkRateValue, nvme);
    // The null name and empty value mean that only a status is passed: any set bit in the map
    // marks the member critical, without saying which path failed.
    if (pathFailures != 0)
        StatusDecoding::annotateMember(
            ReadDeviceDiagnosticInfo::findMember(structure, "bRedundantPathFailureMap"), nullptr,
            Core::AttributeValue(), DriveTree::ATTR_VALUE_STATUS_CRITICAL);
    StatusDecoding::appendSetBits(
        ReadDeviceDiagnosticInfo::findMember(structure, "bSanitizePolicy"), sanitize,
        DRIVE_SANITIZE_BITS, DriveDm::ATTR_NAME_SANITIZE_LOCK);
    StatusDecoding::appendSetBits(
        ReadDeviceDiagnosticInfo::findMember(structure, "dwDriveFeatureFlags"), features,
        DRIVE_FEATURE_BITS, DriveDm::ATTR_NAME_DEVICE_FEATURE_FLAG);
    StatusDecoding::appendSetBits(
        ReadDeviceDiagnosticInfo::findMember(structure, "wDriveUnsupportedReason"), unsupported,
        DRIVE_UNSUPPORTED_BITS, DriveDm::ATTR_NAME_DRIVE_UNSUPPORTED_REASON);
}

} // namespace

namespace Operations {

// Sends the identify command for deviceNumber and, on success, decodes the reply under node in two
// steps: plain members, then meanings. A failed command leaves an error record under node instead.
void ReadDeviceDiagnosticInfo::decodePhysicalDriveStatus(
    BMICDevice &transport, Core::AttributeCompositePtr node, uint16_t deviceNumber,
    const Common::shared_ptr<Core::Device> &device) {
    // Comes before the check of node, so the blacklist is reset even by a call that then returns
    // without output.
    resetMemberBlacklist();
    if (node.isNull())
        return;
    SensePhysicalDriveCommand<IdentifyPhysicalDriveTrait, true> command(deviceNumber);
    if (!command.execute(transport)) {
        publishCommandError(command, DRIVE_STRUCTURE, node, nullptr);
        return;
    }
    // Points into the command's own buffer, so the command has to stay alive as long as data and
    // the reader are in use.
    const unsigned char *data = command.buffer();
    const Common::BoundedReader reply(data, command.bufferSize());
    Core::AttributeCompositePtr structure = appendStructureNode(node, DRIVE_STRUCTURE, nullptr);
    // Has to come before the annotations below, which look up by name the members created here.
    decodeStructure(DRIVE_STRUCTURE, data, command.bufferSize(), structure, device);

    // The reply is at least its default 3072 bytes: a field outside reads 0.
    uint8_t stamped = 0, failure = 0, deviceFlags = 0, more = 0, yetMore = 0, evenMore = 0;
    // Single-byte fields, so byte order plays no part. Byte 105 is not among them and gets no
    // added meaning.
    reply.u8(101, stamped);
    reply.u8(102, failure);
    reply.u8(103, deviceFlags);
    reply.u8(104, more);
    reply.u8(106, yetMore);
    reply.u8(107, evenMore);
    // Any nonzero byte counts as stamped. Only the unstamped case carries a status, a warning.
    StatusDecoding::annotateMember(
        findMember(structure, "bDriveStamped"), DriveSm::ATTR_NAME_STAMPED,
        stamped != 0 ? DriveSm::ATTR_VALUE_STAMPED_YES : DriveSm::ATTR_VALUE_STAMPED_NO,
        stamped != 0 ? nullptr : DriveTree::ATTR_VALUE_STATUS_WARNING);
    // The code is translated whatever its value, 0 included, and the reason is shown without a
    // status.
    StatusDecoding::annotateMember(
        findMember(structure, "bLastFailureReason"), DriveSm::ATTR_NAME_LAST_FAILURE_REASON,
        Schema::PhysicalDrive::toLastFailureReasonValue(failure), nullptr);
    StatusDecoding::appendSetBits(findMember(structure, "bDeviceFlags"), deviceFlags,
                                  DRIVE_DEVICE_FLAG_BITS, DriveDm::ATTR_NAME_DEVICE_FLAG);
    // Takes bDeviceFlags as well, because the meaning of bit 4 depends on whether a device is
    // present.
    explainMoreDeviceFlags(findMember(structure, "bMoreDeviceFlags"), more, deviceFlags);
    explainYetMoreDeviceFlags(findMember(structure, "bYetMoreDeviceFlags"), yetMore);
    StatusDecoding::appendSetBits(findMember(structure, "bEvenMoreDeviceFlags"), evenMore,
                                  DRIVE_EVEN_MORE_BITS, DriveDm::ATTR_NAME_DEVICE_FLAG);
    // Passes the raw pointer beside the reader because the interface converter needs a copy of the
    // reply's bytes.
    explainDriveDetails(structure, data, reply);
}

} // namespace Operations
