// The sizes, identity strings, health details, creating-controller record,
// boot target, self-encrypting state and unsupported reasons of the physical
// drive read.
#include "physicaldriveattributes.h"
#include "readphysicaldriveinfo.h"

#include "attributesource.h"
#include "discoverarray.h"
#include "driveidentification.h"
#include "drivelocationhint.h"
#include "globalcapabilitymask.h"
#include "marketingblocks.h"
#include "readarraycontrollerinfo.h"
#include "risdriverecord.h"
#include "schemaphysicaldrive.h"
#include "storageidentifiers.h"
#include "stringutils.h"

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

namespace {

namespace AC = Interface::StorageMod::ArrayController;
namespace PD = Interface::StorageMod::PhysicalDrive;
using Operations::PhysicalDriveReadFrame;
using Operations::ReadPhysicalDriveInfo;

// The largest 64-bit value has 20 digits, so 24 characters leave room for the terminator.
std::string detailsDecimal(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof(text), "%" PRIu64, value);
    return text;
}

// Every byte of a character field, NULs and padding included.
std::string wholeField(const PhysicalDriveReadFrame &frame, size_t offset, size_t width) {
    // Built byte by byte because a copy that stops at a NUL would lose whatever follows it in the
    // field; callers trim the result themselves.
    std::string text;
    for (size_t i = 0; i < width; ++i)
        text.push_back(char(frame.u8(offset + i)));
    return text;
}

const size_t MODEL_WIDTH = 40;
const size_t SERIAL_WIDTH = 40;
const size_t FIRMWARE_WIDTH = 8;
const size_t LONG_PRODUCT_ID_WIDTH = 48;
const size_t WWID_BYTES = 8;
// Masks for single bits of the 16-bit extra flags, the NCQ byte and the 32-bit feature flags; each
// is valid only for its own field.
const uint16_t EXTRA_UNSUPPORTED_CONFIG = 0x40;
const uint16_t EXTRA_RPI_CAPABLE = 0x4000;
const uint8_t NCQ_CAPABLE = 0x40;
const uint8_t NCQ_ENABLED = 0x80;
const uint32_t FEATURE_SED = 0x01;
const uint32_t FEATURE_OWNED_UNLOCKED = 0x10;
const uint32_t FEATURE_OWNED_LOCKED = 0x20;

// Entry n is the text for bit n of the reason field, so the order is fixed by the record and a new
// entry also needs the loop bound and the leftover mask in publishUnsupportedReasons changed.
const char *const *const UNSUPPORTED_REASON_BITS[] = {
    &PD::ATTR_VALUE_DRIVE_UNSUPPORTED_REASON_FORMAT,
    &PD::ATTR_VALUE_DRIVE_UNSUPPORTED_REASON_SECURITY,
    &PD::ATTR_VALUE_DRIVE_UNSUPPORTED_REASON_BACKPLANE,
    &PD::ATTR_VALUE_DRIVE_UNSUPPORTED_REASON_CONTROLLER,
    &PD::ATTR_VALUE_DRIVE_UNSUPPORTED_REASON_SWRAID_NVME,
};

} // namespace

namespace Operations {

// Publishes reserved and total capacity both as blocks and in units of 1024 bytes, so 65536
// reserved blocks of 512 bytes come out as 32768.
void ReadPhysicalDriveInfo::publishSizes(const PhysicalDriveReadFrame &frame) {
    // Kept in 64 bits although the field has 16: the products below would otherwise be computed in
    // 32 bits and wrap for large block counts.
    const uint64_t blockSize = frame.u16(RECORD_LOGICAL_BLOCK_SIZE);
    const uint32_t reserved = frame.u32(RECORD_RESERVED_BLOCKS);
    frame.publish(PD::ATTR_NAME_RIS_BLOCKS, detailsDecimal(reserved));
    frame.publish(PD::ATTR_NAME_RIS_KB,
                  Core::AttributeValue(uint64_t(reserved * blockSize / 1024)));
    frame.publish(PD::ATTR_NAME_BLOCK_SIZE, Core::AttributeValue(blockSize));
    const uint64_t total = totalBlockCount(frame);
    frame.publish(PD::ATTR_NAME_TOTAL_BLOCKS, detailsDecimal(total));
    frame.publish(PD::ATTR_NAME_TOTAL_KB, Core::AttributeValue(uint64_t(total * blockSize / 1024)));
    frame.publish(PD::ATTR_NAME_MARKETING_BLOCKS, getMarketingBlocks(frame.drive));
    frame.publish(PD::ATTR_NAME_LOCATION_HINT, getDriveLocationHint(frame.controller, frame.drive));
    // The record holds a power of two: exponent 3 with 512-byte logical blocks gives 8 * 512 =
    // 4096. The remainder by 32 keeps the shift below the width of the type, as a larger shift is
    // undefined.
    const uint32_t exponent = frame.u8(RECORD_BLOCKS_PER_PHYSICAL_EXPONENT) % 32;
    frame.publish(PD::ATTR_NAME_NATIVE_BLOCK_SIZE,
                  detailsDecimal(uint32_t((uint32_t(1) << exponent) * uint32_t(blockSize))));
}

void ReadPhysicalDriveInfo::publishIdentityStrings(const PhysicalDriveReadFrame &frame) {
    frame.publish(PD::ATTR_NAME_SERIAL_NUMBER, frame.text(RECORD_SERIAL_NUMBER, SERIAL_WIDTH));
    // The long product id field is used only when the found array controller declares it; with a
    // null controller the 40-character model is taken.
    const bool longModel =
        !frame.foundArrayController.isNull() &&
        frame.foundArrayController->isAttributeTrue(AC::ATTR_NAME_DRIVE_LONG_PRODUCT_ID_SUPPORT);
    frame.publish(PD::ATTR_NAME_DRIVE_MODEL,
                  longModel ? frame.text(RECORD_LONG_PRODUCT_ID, LONG_PRODUCT_ID_WIDTH)
                            : frame.text(RECORD_DRIVE_MODEL, MODEL_WIDTH));
    // Has to run before the comparison, which takes both serial numbers back from the drive's
    // attributes and not from the record.
    readVpdSerialNumber(frame.drive.GetSharedThis());
    const bool same = frame.drive.getAttributeAsString(PD::ATTR_NAME_SERIAL_NUMBER) ==
                      frame.drive.getAttributeAsString(PD::ATTR_NAME_VPD80_SERIAL_NUMBER);
    frame.publishFlag(PD::ATTR_NAME_SERIAL_NUMBER_MISMATCH, !same,
                      PD::ATTR_VALUE_SERIAL_NUMBER_MISMATCH_TRUE,
                      PD::ATTR_VALUE_SERIAL_NUMBER_MISMATCH_FALSE);
}

const std::vector<FirmwareQuirk> &ReadPhysicalDriveInfo::firmwareQuirks() {
    // Configuration data: models whose firmware is known to need an update
    // without saying so (the model as the drive reports it, trimmed; at most
    // 8 characters a revision).
    static const std::vector<FirmwareQuirk> quirks = {
        {"ZENTA   ZX300 SAS", {"ZD01", "ZD02", "ZD03"}, "ZD04"},
    };
    // The table is built once, on the first call, and lives until the program ends, so the
    // returned reference stays valid.
    return quirks;
}

// Returns the lowest acceptable firmware revision, or an empty string when no requirement is
// known. The table is a parameter, so the rule does not depend on the built-in list.
std::string ReadPhysicalDriveInfo::minimumGoodRevision(const std::string &model,
                                                       const std::string &firmware,
                                                       const std::string &minimum,
                                                       const std::vector<FirmwareQuirk> &quirks) {
    // A minimum reported by the drive wins, and the table is then not consulted.
    if (!minimum.empty())
        return minimum;
    // Model and revision must match exactly, inner spaces included. With the built-in table, the
    // listed model at ZD02 yields ZD04, while the same model at ZD05 yields an empty string.
    for (const FirmwareQuirk &quirk : quirks)
        if (model == quirk.model)
            for (const std::string &revision : quirk.revisions)
                if (firmware == revision)
                    return quirk.minimum;
    return std::string();
}

// Decides whether the drive needs a firmware update by comparing its revision with the result of
// minimumGoodRevision.
void ReadPhysicalDriveInfo::publishFirmwareRequirement(const PhysicalDriveReadFrame &frame) {
    // Padding is trimmed from all three fields, because the quirk lookup tests for equality and a
    // blank minimum has to count as empty.
    const std::string model = Common::trim(wholeField(frame, RECORD_DRIVE_MODEL, MODEL_WIDTH));
    const std::string firmware =
        Common::trim(wholeField(frame, RECORD_FIRMWARE_REVISION, FIRMWARE_WIDTH));
    const std::string minimum = minimumGoodRevision(
        model, firmware, Common::trim(wholeField(frame, RECORD_MIN_GOOD_FIRMWARE, FIRMWARE_WIDTH)),
        firmwareQuirks());
    // Stays false when no minimum is known. With a minimum of ZD04, revision ZD02 sets it, while
    // ZD04 itself does not.
    bool requiresUpdate = false;
    if (!minimum.empty()) {
        frame.publish(PD::ATTR_NAME_MIN_GOOD_FIRMWARE_REVISION, minimum);
        // std::string compares as unsigned characters, the shorter first.
        requiresUpdate = firmware.compare(minimum) < 0;
    }
    frame.publishFlag(PD::ATTR_NAME_DRIVE_REQUIRES_FW_UPDATE, requiresUpdate,
                      PD::ATTR_VALUE_DRIVE_REQUIRES_FW_UPDATE_TRUE,
                      PD::ATTR_VALUE_DRIVE_REQUIRES_FW_UPDATE_FALSE);
}

void ReadPhysicalDriveInfo::publishFurtherIdentifiers(const PhysicalDriveReadFrame &frame) {
    unsigned char wwid[WWID_BYTES] = {0};
    for (size_t i = 0; i < WWID_BYTES; ++i)
        wwid[i] = frame.u8(RECORD_WWID + i);
    // Eight bytes give 16 hex digits; all zeros mean the field was not filled, and no WWID is
    // published.
    const std::string wwidText = bytesToHexString(wwid, WWID_BYTES, "");
    if (wwidText != std::string(2 * WWID_BYTES, '0'))
        frame.publish(PD::ATTR_NAME_WWID, wwidText);
    frame.publish(PD::ATTR_NAME_FIRMWARE_REVISION,
                  frame.text(RECORD_FIRMWARE_REVISION, FIRMWARE_WIDTH));
    frame.publishFlag(PD::ATTR_NAME_STAMPED, frame.u8(RECORD_DRIVE_STAMPED) != 0,
                      PD::ATTR_VALUE_STAMPED_YES, PD::ATTR_VALUE_STAMPED_NO);
    frame.publish(
        PD::ATTR_NAME_LAST_FAILURE_REASON,
        Schema::PhysicalDrive::toLastFailureReasonValue(frame.u8(RECORD_LAST_FAILURE_REASON)));
    frame.publish(PD::ATTR_NAME_PHY_COUNT, detailsDecimal(frame.u16(RECORD_PHY_COUNT)));
}

void ReadPhysicalDriveInfo::publishHealthDetails(const PhysicalDriveReadFrame &frame) {
    const uint32_t rpm = frame.u32(RECORD_RPM);
    const uint8_t type = frame.u8(RECORD_DEVICE_TYPE);
    // Speeds of 0 and 1 are not published, nor are those of other device types. The rest is
    // rounded to the nearest hundred: 7180 + 50 = 7230, divided by 100 is 72, published as 7200.
    if (rpm > 1 && (type == 0 || type == 1 || type == 2 || type == 10))
        frame.publish(PD::ATTR_NAME_ROTATIONAL_SPEED,
                      detailsDecimal(uint32_t((rpm + 50) / 100 * 100)));
    // The NCQ bits are read for device type 1 alone; other types get neither attribute from here.
    if (type == 1) {
        const uint8_t flags = frame.u8(RECORD_EVEN_MORE_DEVICE_FLAGS);
        const bool capable = (flags & NCQ_CAPABLE) != 0;
        frame.store(PD::ATTR_NAME_NCQ_CAPABLE,
                    Core::AttributeValue(std::string(capable ? PD::ATTR_VALUE_NCQ_CAPABLE_TRUE
                                                             : PD::ATTR_VALUE_NCQ_CAPABLE_FALSE)));
        // The enabled state is stored only for a capable drive, so an enabled bit without the
        // capable bit has no effect.
        if (capable)
            frame.store(PD::ATTR_NAME_NCQ_ENABLED,
                        Core::AttributeValue(std::string((flags & NCQ_ENABLED) != 0
                                                             ? PD::ATTR_VALUE_NCQ_ENABLED_TRUE
                                                             : PD::ATTR_VALUE_NCQ_ENABLED_FALSE)));
    }
    // With no path present there is no status to give. Otherwise one failed path is enough: a
    // failure map of 0x02 marks the whole drive, whichever path is active.
    if (frame.u8(RECORD_PATH_PRESENT_MAP) != 0)
        frame.store(
            PD::ATTR_NAME_MULTI_DOMAIN_STATUS,
            Core::AttributeValue(std::string(frame.u8(RECORD_PATH_FAILURE_MAP) != 0
                                                 ? PD::ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE
                                                 : PD::ATTR_VALUE_MULTI_DOMAIN_STATUS_OK)));
    frame.store(PD::ATTR_NAME_UNSUPPORTED_CONFIG_MEMBER,
                Core::AttributeValue(std::string(
                    (frame.u16(RECORD_EXTRA_DEVICE_FLAGS) & EXTRA_UNSUPPORTED_CONFIG) != 0
                        ? PD::ATTR_VALUE_UNSUPPORTED_CONFIG_MEMBER_TRUE
                        : PD::ATTR_VALUE_UNSUPPORTED_CONFIG_MEMBER_FALSE)));
}

// Each temperature has its own rule for values that are not readings, so the three tests are not
// interchangeable.
void ReadPhysicalDriveInfo::publishTemperatures(const PhysicalDriveReadFrame &frame) {
    const uint8_t current = frame.u8(RECORD_CURRENT_TEMPERATURE);
    // Both 0 and 0xFF are taken as no reading, while the threshold and the maximum below exclude
    // only 0.
    if (current != 0 && current != 0xFF)
        frame.store(PD::ATTR_NAME_CURRENT_TEMPERATURE, Core::AttributeValue(current));
    const uint8_t threshold = frame.u8(RECORD_TEMPERATURE_THRESHOLD);
    if (threshold != 0)
        frame.store(PD::ATTR_NAME_TEMPERATURE_THRESHOLD, Core::AttributeValue(threshold));
    // The maximum is also withheld for one controller vendor, whatever the byte holds.
    const uint8_t maximum = frame.u8(RECORD_MAXIMUM_TEMPERATURE);
    if (maximum != 0 && !frame.controllerHas(AC::ATTR_NAME_CONTROLLER_VENDOR_ID, "Tremba"))
        frame.store(PD::ATTR_NAME_MAXIMUM_TEMPERATURE, Core::AttributeValue(maximum));
    // The capability is reported only where the controller supports rapid parity initialization;
    // elsewhere the drive's bit is ignored.
    if (frame.controllerHas(AC::ATTR_NAME_RAPID_PARITY_INITIALIZATION_SUPPORTED,
                            AC::ATTR_VALUE_RAPID_PARITY_INITIALIZATION_SUPPORTED_TRUE))
        frame.publishFlag(PD::ATTR_NAME_RPI_CAPABLE,
                          (frame.u16(RECORD_EXTRA_DEVICE_FLAGS) & EXTRA_RPI_CAPABLE) != 0,
                          PD::ATTR_VALUE_RPI_CAPABLE_TRUE, PD::ATTR_VALUE_RPI_CAPABLE_FALSE);
}

void ReadPhysicalDriveInfo::publishCreatingController(const PhysicalDriveReadFrame &frame) {
    // The global switch is tested before the RIS record is constructed, so a disabled switch
    // avoids that work and leaves the attributes untouched.
    if (!Interface::StorageMod::GlobalCapabilityMaskClass::m_PDriveControllerInfo)
        return;
    RisDriveRecord ris(frame.drive.GetSharedThis());
    if (ris.isValid()) {
        frame.store(PD::ATTR_NAME_CREATING_CONTROLLER_SERIAL_NUMBER,
                    Core::AttributeValue(ris.getText()));
        // Box, bay and index are narrowed to one byte each, so only the low eight bits of the
        // record's values are kept.
        frame.store(PD::ATTR_NAME_CREATING_CONTROLLER_DRIVE_BOX,
                    Core::AttributeValue(uint8_t(ris.entryValue1())));
        frame.store(PD::ATTR_NAME_CREATING_CONTROLLER_DRIVE_BAY,
                    Core::AttributeValue(uint8_t(ris.entryValue2())));
        frame.store(PD::ATTR_NAME_CREATING_CONTROLLER_DRIVE_INDEX,
                    Core::AttributeValue(uint8_t(ris.index())));
        frame.store(PD::ATTR_NAME_RIS_VALID,
                    Core::AttributeValue(std::string(PD::ATTR_VALUE_RIS_VALID_TRUE)));
    } else {
        frame.store(PD::ATTR_NAME_RIS_VALID,
                    Core::AttributeValue(std::string(PD::ATTR_VALUE_RIS_VALID_FALSE)));
    }
}

// Marks a drive whose long unique id equals the controller's primary or secondary boot volume. It
// depends on publishUniqueIds having run first, as the id is taken from the drive's attribute.
void ReadPhysicalDriveInfo::publishBootTarget(const PhysicalDriveReadFrame &frame) {
    const Common::shared_ptr<Core::Device> &controller = frame.arrayController;
    // A primary boot volume is required: a controller that has only a secondary one marks no
    // drive. A drive whose id was all zeros has no long id attribute from this read.
    if (controller.isNull() || !controller->hasAttribute(AC::ATTR_NAME_BOOT_VOLUME_PRIMARY) ||
        !frame.drive.hasAttribute(PD::ATTR_NAME_DRIVE_UNIQUE_ID_LONG))
        return;
    const std::string primary = controller->getAttributeAsString(AC::ATTR_NAME_BOOT_VOLUME_PRIMARY);
    const std::string secondary =
        controller->hasAttribute(AC::ATTR_NAME_BOOT_VOLUME_SECONDARY)
            ? controller->getAttributeAsString(AC::ATTR_NAME_BOOT_VOLUME_SECONDARY)
            : std::string();
    const std::string id = frame.drive.getAttributeAsString(PD::ATTR_NAME_DRIVE_UNIQUE_ID_LONG);
    // Only the true value is ever published here; a drive that does not match gets no false value.
    if (id == primary || id == secondary)
        frame.publish(PD::ATTR_NAME_BOOT_TARGET, std::string(PD::ATTR_VALUE_BOOT_TARGET_TRUE));
}

// Nothing is published or removed when the controller does not offer this information.
void ReadPhysicalDriveInfo::publishSedState(const PhysicalDriveReadFrame &frame) {
    if (!frame.controllerTrue(AC::ATTR_NAME_SED_INFO_SUPPORTED))
        return;
    const uint32_t features = frame.u32(RECORD_DRIVE_FEATURE_FLAGS);
    if ((features & FEATURE_SED) == 0) {
        frame.publish(PD::ATTR_NAME_DRIVE_FEATURE_SED,
                      std::string(PD::ATTR_VALUE_DRIVE_FEATURE_SED_FALSE));
        // A drive without the feature must not keep a security status from an earlier read.
        frame.drive.removeAttribute(PD::ATTR_NAME_DRIVE_SED_SECURITY_STATUS);
        return;
    }
    frame.publish(PD::ATTR_NAME_DRIVE_FEATURE_SED,
                  std::string(PD::ATTR_VALUE_DRIVE_FEATURE_SED_TRUE));
    // The locked bit is tested first and wins when both are set: features 0x31 give owned and
    // locked, 0x11 owned and unlocked, and 0x01 security not enabled.
    frame.publish(PD::ATTR_NAME_DRIVE_SED_SECURITY_STATUS,
                  std::string((features & FEATURE_OWNED_LOCKED) != 0
                                  ? PD::ATTR_VALUE_DRIVE_SED_SECURITY_STATUS_OWNED_AND_LOCKED
                              : (features & FEATURE_OWNED_UNLOCKED) != 0
                                  ? PD::ATTR_VALUE_DRIVE_SED_SECURITY_STATUS_OWNED_AND_UNLOCKED
                                  : PD::ATTR_VALUE_DRIVE_SED_SECURITY_STATUS_SECURITY_NOT_ENABLED));
}

// Turns the reason bits into a list of texts, in bit order. A zero support byte or an empty reason
// field publishes nothing.
void ReadPhysicalDriveInfo::publishUnsupportedReasons(const PhysicalDriveReadFrame &frame) {
    const uint16_t reasons = frame.u16(RECORD_UNSUPPORTED_REASON);
    if (frame.u8(RECORD_VTX_SUPPORT) == 0 || reasons == 0)
        return;
    Core::AttributeValueList list;
    // The bound equals the length of UNSUPPORTED_REASON_BITS; a higher one would read past the
    // table.
    for (size_t bit = 0; bit < 5; ++bit)
        if ((reasons & (1u << bit)) != 0)
            list.push_back(Core::AttributeValue(*UNSUPPORTED_REASON_BITS[bit]));
    // Mask 0xFFE0 covers bits 5 to 15, which have no text of their own. However many are set, they
    // add one unknown entry: reasons 0x0061 give the format reason and a single unknown.
    if ((reasons & 0xFFE0u) != 0)
        list.push_back(Core::AttributeValue(PD::ATTR_VALUE_DRIVE_UNSUPPORTED_REASON_UNKNOWN));
    Core::AttributePublisher::publishAttribute(
        frame.drive,
        Core::AttributePair(PD::ATTR_NAME_DRIVE_UNSUPPORTED_REASON, Core::AttributeValue(list)),
        true);
}

} // namespace Operations
