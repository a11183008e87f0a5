/*
 * Runs one read visit over a physical drive: the drive is identified through its owning array
 * controller, and the returned record, plus a few further commands, becomes attributes on the
 * drive object. The visit method drives the sequence and gathers the record, the controllers and
 * some results in one PhysicalDriveReadFrame, which most publish steps share for bounded reads and
 * for writing attributes. Some steps use what an earlier one left in the frame, so their order
 * matters. A failed identify skips the detail steps, yet the visit still reports success. The MNP
 * statistics and the VPD serial number have their own entry points, which visit does not call
 * directly.
 */
#include "readphysicaldriveinfo.h"

#include "boundedreader.h"
#include "devicefinder.h"
#include "discoverarray.h"
#include "drivecmds.h"
#include "drivesanitize.h"
#include "executecommand.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "owningdevice.h"
#include "physicaldriveattributes.h"
#include "replyfieldtext.h"
#include "schemaarraycontroller.h"
#include "scsicmds.h"
#include "storageidentifiers.h"
#include "storageoperationnames.h"
#include "transport.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Interface {
namespace StorageMod {
namespace ArrayController {
INTERFACE_IDENTIFIER(ATTR_NAME_EXTENDED_DRIVE_DATA_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_VALUE_EXTENDED_DRIVE_DATA_SUPPORTED_TRUE);
INTERFACE_IDENTIFIER(ATTR_VALUE_EXTENDED_DRIVE_DATA_SUPPORTED_FALSE);
INTERFACE_IDENTIFIER(ATTR_NAME_BIT14_MISCFLAGS_ID_PHYS_DRIVE_SUPPORT);
INTERFACE_IDENTIFIER(ATTR_VALUE_BIT14_MISCFLAGS_ID_PHYS_DRIVE_SUPPORT_TRUE);
INTERFACE_IDENTIFIER(ATTR_VALUE_BIT14_MISCFLAGS_ID_PHYS_DRIVE_SUPPORT_FALSE);
} // namespace ArrayController
namespace PhysicalDrive {
INTERFACE_IDENTIFIER(ATTR_NAME_ERASE_STATUS);
INTERFACE_IDENTIFIER(ATTR_NAME_ERASE_PATTERN);
INTERFACE_IDENTIFIER(ATTR_NAME_ERASE_PERCENT_COMPLETE);
INTERFACE_IDENTIFIER(ATTR_NAME_SANITIZE_ESTIMATED_TIME);
INTERFACE_IDENTIFIER(ATTR_NAME_SANITIZE_CRYPTO_SCRAMBLE_ESTIMATED_TIME);
INTERFACE_IDENTIFIER(ATTR_NAME_CURRENT_TEMPERATURE);
INTERFACE_IDENTIFIER(ATTR_NAME_TEMPERATURE_THRESHOLD);
INTERFACE_IDENTIFIER(ATTR_NAME_MAXIMUM_TEMPERATURE);
INTERFACE_IDENTIFIER(ATTR_NAME_BOOT_TARGET);
INTERFACE_IDENTIFIER(ATTR_NAME_PHYSICAL_DRIVE_OEM_ID_1_SKU);
INTERFACE_IDENTIFIER(ATTR_NAME_PHYSICAL_DRIVE_OEM_ID_1_PART_NUMBER);
INTERFACE_IDENTIFIER(ATTR_NAME_MASKED_FROM_HBA_HAS_RIS);
INTERFACE_IDENTIFIER(ATTR_VALUE_MASKED_FROM_HBA_HAS_RIS_TRUE);
INTERFACE_IDENTIFIER(ATTR_VALUE_MASKED_FROM_HBA_HAS_RIS_FALSE);
INTERFACE_IDENTIFIER(ATTR_NAME_DRIVE_EXPOSED_TO_OS);
INTERFACE_IDENTIFIER(ATTR_VALUE_DRIVE_EXPOSED_TO_OS_TRUE);
INTERFACE_IDENTIFIER(ATTR_VALUE_DRIVE_EXPOSED_TO_OS_FALSE);
INTERFACE_IDENTIFIER(ATTR_NAME_MNP_SERVICE_HOURS);
INTERFACE_IDENTIFIER(ATTR_NAME_MNP_PREDICTIVE_FAILURES);
INTERFACE_IDENTIFIER(ATTR_NAME_MNP_SECTORS_READ);
INTERFACE_IDENTIFIER(ATTR_NAME_MNP_SECTORS_WRITTEN);
INTERFACE_IDENTIFIER(ATTR_NAME_MNP_HARD_READ_ERRORS);
INTERFACE_IDENTIFIER(ATTR_NAME_MNP_RETRY_RECOVERED_READ_ERRORS);
INTERFACE_IDENTIFIER(ATTR_NAME_MNP_ECC_RECOVERED_READ_ERRORS);
INTERFACE_IDENTIFIER(ATTR_NAME_MNP_HARD_WRITE_ERRORS);
INTERFACE_IDENTIFIER(ATTR_NAME_MNP_RETRY_RECOVERED_WRITE_ERRORS);
INTERFACE_IDENTIFIER(ATTR_NAME_MNP_SEEK_COUNT);
INTERFACE_IDENTIFIER(ATTR_NAME_MNP_SEEK_ERRORS);
INTERFACE_IDENTIFIER(ATTR_NAME_MNP_HOT_PLUG_COUNT);
INTERFACE_IDENTIFIER(ATTR_NAME_MNP_FAILED_READ_RECOVERS);
INTERFACE_IDENTIFIER(ATTR_NAME_MNP_SCSI_BUS_FAULTS);
INTERFACE_IDENTIFIER(ATTR_NAME_MNP_DRQ_TIME_OUTS);
INTERFACE_IDENTIFIER(ATTR_NAME_MNP_OTHER_TIME_OUTS);
INTERFACE_IDENTIFIER(ATTR_NAME_MNP_SPIN_UP_ERRORS);
INTERFACE_IDENTIFIER(ATTR_NAME_MNP_FORMAT_ERRORS);
INTERFACE_IDENTIFIER(ATTR_NAME_MNP_NOT_READY_ERRORS);
INTERFACE_IDENTIFIER(ATTR_NAME_MNP_FAILED_WRITE_RECOVERS);
INTERFACE_IDENTIFIER(ATTR_NAME_MNP_ABORTED_COMMANDS);
INTERFACE_IDENTIFIER(ATTR_NAME_MNP_HARDWARE_ERRORS);
INTERFACE_IDENTIFIER(ATTR_NAME_MNP_MEDIA_FAILURES);
INTERFACE_IDENTIFIER(ATTR_NAME_MNP_BAD_TARGET_ERRORS);
} // namespace PhysicalDrive
} // namespace StorageMod
} // namespace Interface

namespace {

namespace KM = Interface::KORALMod;
namespace SM = Interface::StorageMod;
namespace AC = Interface::StorageMod::ArrayController;
namespace PD = Interface::StorageMod::PhysicalDrive;

void publishPhysicalDriveText(Core::AttributeSubscriber &drive, const char *name,
                              const std::string &text) {
    Core::AttributePublisher::publishAttribute(drive, Core::AttributePair(name, text), false);
}

// A null controller answers false, so callers may pass the result of the owner lookup unchecked;
// the optional feature is then treated as absent.
bool physicalDriveControllerTrue(const Common::shared_ptr<Core::Device> &controller,
                                 const char *name) {
    return !controller.isNull() && controller->isAttributeTrue(name);
}

bool physicalDriveControllerHas(const Common::shared_ptr<Core::Device> &controller,
                                const char *name, const char *value) {
    return !controller.isNull() && controller->hasAttributeValue(name, value);
}

Common::BoundedReader physicalDriveRecordReader(const Common::copy_ptr<unsigned char> &record) {
    return Common::BoundedReader(record.get(), size_t(record.size()));
}

// A little-endian member of a record; 0 where the record does not reach.
template <typename T>
T physicalDriveRecordValue(const Common::BoundedReader &reader, size_t offset) {
    // Callers cannot tell a short record from a field that really holds 0: flags past the end read
    // as clear and counts as 0. The explicit return keeps the result at 0 whatever a failed read
    // left in value.
    T value = 0;
    if (!reader.read(offset, false, value))
        return 0;
    return value;
}

// The SENSE_MNP_STATISTICS members, each with its attribute, in the order of
// publication; the first two rows are published whatever they hold.
struct MnpCounterRow {
    // Address of the identifier, not its text, so the name is looked up when a row is used and not
    // when the table is built.
    const char *const *name;
    size_t offset;
    // Size of the member in bytes. mnpCounterValue handles 2 and 4 by name and reads 8 bytes for
    // other widths, so a new width needs its own case there.
    unsigned width;
};

// Offsets count bytes from the start of the reply and follow publication order, not layout order.
// Some 4-byte members sit at offsets that are not multiples of 4, such as 182 and 166, so a
// plainly aligned struct could not be laid over the reply.
const MnpCounterRow MNP_COUNTER_ROWS[] = {
    {&PD::ATTR_NAME_MNP_SECTORS_READ, 72, 8},
    {&PD::ATTR_NAME_MNP_SECTORS_WRITTEN, 96, 8},
    {&PD::ATTR_NAME_MNP_HARD_READ_ERRORS, 80, 4},
    {&PD::ATTR_NAME_MNP_RETRY_RECOVERED_READ_ERRORS, 84, 4},
    {&PD::ATTR_NAME_MNP_ECC_RECOVERED_READ_ERRORS, 88, 8},
    {&PD::ATTR_NAME_MNP_HARD_WRITE_ERRORS, 104, 4},
    {&PD::ATTR_NAME_MNP_RETRY_RECOVERED_WRITE_ERRORS, 108, 4},
    {&PD::ATTR_NAME_MNP_SEEK_COUNT, 112, 8},
    {&PD::ATTR_NAME_MNP_SEEK_ERRORS, 120, 8},
    {&PD::ATTR_NAME_MNP_HOT_PLUG_COUNT, 182, 4},
    {&PD::ATTR_NAME_MNP_FAILED_READ_RECOVERS, 158, 2},
    {&PD::ATTR_NAME_MNP_SCSI_BUS_FAULTS, 178, 4},
    {&PD::ATTR_NAME_MNP_DRQ_TIME_OUTS, 150, 2},
    {&PD::ATTR_NAME_MNP_OTHER_TIME_OUTS, 152, 2},
    {&PD::ATTR_NAME_MNP_SPIN_UP_ERRORS, 156, 2},
    {&PD::ATTR_NAME_MNP_FORMAT_ERRORS, 162, 2},
    {&PD::ATTR_NAME_MNP_NOT_READY_ERRORS, 166, 4},
    {&PD::ATTR_NAME_MNP_FAILED_WRITE_RECOVERS, 160, 2},
    {&PD::ATTR_NAME_MNP_ABORTED_COMMANDS, 202, 2},
    {&PD::ATTR_NAME_MNP_HARDWARE_ERRORS, 200, 2},
    {&PD::ATTR_NAME_MNP_MEDIA_FAILURES, 198, 2},
    {&PD::ATTR_NAME_MNP_BAD_TARGET_ERRORS, 206, 2},
};

// Both members are read as 32 bits, outside the row table, because the first needs a division by
// 60 and neither goes through the all-ones test.
const size_t MNP_REFERENCE_TIME = 68;
const size_t MNP_PREDICTIVE_FAILURES = 208;

// Reads one counter and reports through allOnes whether its bits are all set at the row's own
// width. The width matters: 65535 in a 2-byte row sets the flag, while the same 65535 in a 4-byte
// row is an ordinary count. A member beyond the end of the reply gives 0 with the flag clear.
uint64_t mnpCounterValue(const Common::BoundedReader &reply, const MnpCounterRow &row,
                         bool &allOnes) {
    uint64_t value = 0;
    switch (row.width) {
    case 2:
        value = physicalDriveRecordValue<uint16_t>(reply, row.offset);
        allOnes = value == 0xFFFFu;
        break;
    case 4:
        value = physicalDriveRecordValue<uint32_t>(reply, row.offset);
        allOnes = value == 0xFFFFFFFFu;
        break;
    default:
        value = physicalDriveRecordValue<uint64_t>(reply, row.offset);
        allOnes = value == UINT64_MAX;
        break;
    }
    return value;
}

std::string physicalDriveDecimal(uint64_t value) {
    // The largest 64-bit value has 20 digits, so 24 bytes hold it with its terminating NUL.
    char text[24];
    std::snprintf(text, sizeof(text), "%" PRIu64, value);
    return text;
}

// The text of a fixed-width field: up to its first NUL, at most width bytes.
std::string extendedDriveDataText(const unsigned char *bytes, size_t width) {
    // The width test comes before the byte test, so a field without a NUL is never read past its
    // end. With a width of 13, the bytes "AB" and a NUL give "AB", and 13 non-zero bytes give all
    // 13.
    size_t length = 0;
    while (length < width && bytes[length] != 0)
        ++length;
    return std::string(reinterpret_cast<const char *>(bytes), length);
}

// Two adjacent fields of 13 bytes, the SKU in bytes 0 to 12 and the part number in bytes 13 to 25.
// This is where the minimum reply size of 26 in publishExtendedDriveData comes from; change them
// together.
const size_t EXTENDED_DRIVE_DATA_SKU = 0;
const size_t EXTENDED_DRIVE_DATA_PART_NUMBER = 13;
const size_t EXTENDED_DRIVE_DATA_FIELD = 13;

// The page is a 4-byte header, whose last byte at index 3 gives the length of the serial number,
// followed by the serial number itself.
const size_t VPD80_LENGTH = 255;
const size_t VPD80_PAGE_LENGTH = 3;
const size_t VPD80_SERIAL = 4;

// The attributes the visit publishes only under conditions; removed first so
// that no value of an earlier visit survives.
const char *const *const CONDITIONAL_DRIVE_ATTRIBUTES[] = {
    &PD::ATTR_NAME_ERASE_STATUS,
    &PD::ATTR_NAME_ERASE_PATTERN,
    &PD::ATTR_NAME_ERASE_PERCENT_COMPLETE,
    &PD::ATTR_NAME_SANITIZE_ESTIMATED_TIME,
    &PD::ATTR_NAME_SANITIZE_CRYPTO_SCRAMBLE_ESTIMATED_TIME,
    &AC::ATTR_NAME_VTX_SUPPORT,
    &PD::ATTR_NAME_CURRENT_TEMPERATURE,
    &PD::ATTR_NAME_TEMPERATURE_THRESHOLD,
    &PD::ATTR_NAME_MAXIMUM_TEMPERATURE,
    &PD::ATTR_NAME_BOOT_TARGET,
};

} // namespace

namespace Operations {

ReadPhysicalDriveInfo::ReadPhysicalDriveInfo()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION) {}

ReadPhysicalDriveInfo::~ReadPhysicalDriveInfo() {}

std::string ReadPhysicalDriveInfo::name() { return PD::OPERATION_READ_PHYSICAL_DRIVE_INFO; }

int ReadPhysicalDriveInfo::type() { return TYPE_READ; }

// The reader is built over the member record and not over the bytes argument, so it looks at the
// storage the frame holds. Members are initialised in declaration order, so record has to stay
// declared ahead of reader in the class.
PhysicalDriveReadFrame::PhysicalDriveReadFrame(Schema::PhysicalDrive &target,
                                               const Common::copy_ptr<unsigned char> &bytes)
    : drive(target), record(bytes), reader(record.get(), size_t(record.size())), identified(false),
      largeDrives(false) {}

uint8_t PhysicalDriveReadFrame::u8(size_t offset) const {
    return physicalDriveRecordValue<uint8_t>(reader, offset);
}
uint16_t PhysicalDriveReadFrame::u16(size_t offset) const {
    return physicalDriveRecordValue<uint16_t>(reader, offset);
}
uint32_t PhysicalDriveReadFrame::u32(size_t offset) const {
    return physicalDriveRecordValue<uint32_t>(reader, offset);
}
uint64_t PhysicalDriveReadFrame::u64(size_t offset) const {
    return physicalDriveRecordValue<uint64_t>(reader, offset);
}

std::string PhysicalDriveReadFrame::text(size_t offset, size_t width) const {
    return replyFieldText(reader, offset, width);
}

bool PhysicalDriveReadFrame::controllerTrue(const char *name) const {
    return physicalDriveControllerTrue(arrayController, name);
}

bool PhysicalDriveReadFrame::controllerHas(const char *name, const char *value) const {
    return physicalDriveControllerHas(arrayController, name, value);
}

// Can be const although it changes the drive, because the frame holds the drive by reference; the
// frame itself stays untouched.
void PhysicalDriveReadFrame::publish(const char *name, const std::string &value) const {
    publishPhysicalDriveText(drive, name, value);
}

void PhysicalDriveReadFrame::publish(const char *name, const Core::AttributeValue &value) const {
    Core::AttributePublisher::publishAttribute(drive, Core::AttributePair(name, value), false);
}

void PhysicalDriveReadFrame::publishFlag(const char *name, bool set, const char *trueValue,
                                         const char *falseValue) const {
    publishPhysicalDriveText(drive, name, set ? trueValue : falseValue);
}

// Adds the attribute straight to the drive, without going through AttributePublisher as the
// publish overloads do.
void PhysicalDriveReadFrame::store(const char *name, const Core::AttributeValue &value) const {
    drive.addAttribute(Core::AttributePair(name, value));
}

Core::OperationReturn ReadPhysicalDriveInfo::visit(Schema::PhysicalDrive &drive) {
    // Runs before a command is sent, so a failed identify or an early return further down leaves
    // these attributes absent. A new attribute that is published under a condition, and not
    // removed by its own step, belongs in that list.
    for (const char *const *name : CONDITIONAL_DRIVE_ATTRIBUTES)
        drive.removeAttribute(*name);

    // The record starts out as zeros because the steps below read it even when identify fails;
    // bytes that were not filled in then read as clear flags and zero codes.
    std::vector<unsigned char> zeros(IDENTIFY_RECORD_SIZE, 0);
    Common::copy_ptr<unsigned char> record(zeros.data(), zeros.size(), Common::CopyByteBlock());
    const Common::shared_ptr<Core::Device> parent = drive.GetParent();
    const Common::shared_ptr<Core::Device> arrayController = findOwningArrayController(parent);
    const bool identified = Schema::PhysicalDrive::identifyPhysicalDrive(
                                arrayController, drive, drive.getDeviceNumber(), record)
                                .isSuccess();

    PhysicalDriveReadFrame frame(drive, record);
    frame.controller = findOwningController(parent);
    frame.arrayController = arrayController;
    frame.identified = identified;
    // Worked out once here, after arrayController is set, since controllerHas looks at that member
    // and would answer false while it is null.
    frame.largeDrives =
        frame.controllerHas(AC::ATTR_NAME_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED,
                            AC::ATTR_VALUE_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED_TRUE);

    publishExtendedDriveData(drive, record, arrayController);
    // Has to come before publishWearGauge, which picks its path by the interfaceText this step
    // stores in the frame.
    publishMediaAndRecording(frame);
    publishAuthentication(frame);
    publishWearGauge(frame);
    publishEncryption(frame);
    publishWriteBufferModes(frame);
    publishHbaMaskState(record, arrayController, drive);

    publishUniqueIds(frame);
    publishConnectorBlock(frame);
    // One Sanitize object serves both the capability step here and the erase check further down,
    // so it has to live until the identified branch is done.
    Sanitize sanitize(drive);
    publishSanitizeCapabilities(frame, sanitize);
    publishPortBoxBay(frame);
    // This search goes down from the owning controller and takes the first array controller it
    // meets, so its result is held apart from arrayController, which was looked up from the
    // parent. It must precede publishMultiPaths, the next step to receive the frame. Without an
    // owning controller the member keeps its initial value.
    if (!frame.controller.isNull()) {
        Core::DeviceFinder finder(frame.controller);
        finder.addCriterion(KM::Device::ATTR_NAME_TYPE,
                            Core::AttributeValue(AC::ATTR_VALUE_TYPE_ARRAY_CONTROLLER));
        frame.foundArrayController = finder.findFirst(Core::DeviceFinder::DIRECTION_DOWN);
    }
    publishMultiPaths(frame);

    if (identified) {
        // The argument is evaluated first, so the erase check runs before the status is published
        // and its result feeds into that status.
        publishDriveStatus(frame, publishEraseRunning(frame, sanitize));
        publishVtxDriveType(frame);
        publishSizes(frame);
        publishIdentityStrings(frame);
        publishFirmwareRequirement(frame);
        publishFurtherIdentifiers(frame);
        publishHealthDetails(frame);
        publishTemperatures(frame);
        publishCreatingController(frame);
        publishDriveTypeRestrictions(frame);
    } else {
        publishFailedIdentifyStatus(frame);
    }
    // These last steps run after a failed identify too, so they have to cope with a record that
    // may still be zeros.
    publishBootTarget(frame);
    publishSedState(frame);
    publishUnsupportedReasons(frame);
    // Returned even when identify failed; the failure shows in the drive's attributes through
    // publishFailedIdentifyStatus, not in the result of the operation.
    return Core::OperationReturn(KM::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
}

// Fetches the SKU and part number with a further command. It goes ahead when the controller
// reports support and the record's OEM id byte is exactly 1; otherwise nothing is sent and no
// attribute is added.
void ReadPhysicalDriveInfo::publishExtendedDriveData(
    Schema::PhysicalDrive &drive, Common::copy_ptr<unsigned char> record,
    const Common::shared_ptr<Core::Device> &arrayController) {
    if (!physicalDriveControllerTrue(arrayController, AC::ATTR_NAME_EXTENDED_DRIVE_DATA_SUPPORTED))
        return;
    if (physicalDriveRecordValue<uint8_t>(physicalDriveRecordReader(record),
                                          RECORD_EXTENDED_DRIVE_DATA_OEM_ID) != 1)
        return;
    // A failed controller has no transport: nothing is sent.
    Schema::ArrayController *owner = dynamic_cast<Schema::ArrayController *>(arrayController.get());
    if (owner == nullptr)
        return;
    // The command names the drive by its number but is sent through the array controller, which is
    // why the owner had to be cast first.
    GetExtendedDriveData command(drive.getDeviceNumber());
    Core::OperationReturn result;
    executeCommandAndPublishStatus(command, static_cast<BMICDevice &>(*owner), result);
    // The size test guards the fixed offsets used below: the part number field ends at byte 25, so
    // a reply of 25 bytes is rejected and one of 26 is enough.
    if (!result.isSuccess() || command.bufferSize() < 26)
        return;
    const unsigned char *reply = command.buffer();
    drive.addAttribute(Core::AttributePair(
        PD::ATTR_NAME_PHYSICAL_DRIVE_OEM_ID_1_SKU,
        extendedDriveDataText(reply + EXTENDED_DRIVE_DATA_SKU, EXTENDED_DRIVE_DATA_FIELD)));
    drive.addAttribute(Core::AttributePair(
        PD::ATTR_NAME_PHYSICAL_DRIVE_OEM_ID_1_PART_NUMBER,
        extendedDriveDataText(reply + EXTENDED_DRIVE_DATA_PART_NUMBER, EXTENDED_DRIVE_DATA_FIELD)));
}

// Decides from the connector mode whether the host sees the drive. Mode 1 asks just whether it is
// unmasked. Mode 0 wants it visible and unmasked, but a supported exposed bit overrides both, so a
// masked drive with that bit set still gives true. Mode 2 trusts the exposed bit alone where bit
// 14 is supported: a visible, unmasked drive with the bit clear gives false. Without that support
// it falls back to unmasked and either visible or of a listed type. Other modes give false.
bool ReadPhysicalDriveInfo::exposedToHost(uint8_t mode, bool bit14Supported, bool masked,
                                          bool visible, bool exposedBit, bool listedType) {
    const bool exposed = bit14Supported && exposedBit;
    switch (mode) {
    case 1:
        return !masked;
    case 0:
        return (visible && !masked) || exposed;
    case 2:
        return bit14Supported ? exposed : (!masked && (visible || listedType));
    default:
        return false;
    }
}

void ReadPhysicalDriveInfo::publishHbaMaskState(
    Common::copy_ptr<unsigned char> record, const Common::shared_ptr<Core::Device> &arrayController,
    Schema::PhysicalDrive &drive) {
    const Common::BoundedReader reader = physicalDriveRecordReader(record);
    uint8_t mode = physicalDriveRecordValue<uint8_t>(reader, RECORD_CONNECTOR_MODE);
    // The mode byte in the record counts only on a controller with mixed mode support. Elsewhere
    // the controller's own mode replaces it, 1 for HBA and 0 for the rest, so mode 2 cannot come
    // up there. A null controller ends up with mode 0.
    if (!physicalDriveControllerTrue(arrayController, AC::ATTR_NAME_HBA_MIXED_MODE_SUPPORTED))
        mode = physicalDriveControllerHas(arrayController, AC::ATTR_NAME_CONTROLLER_MODE,
                                          AC::ATTR_VALUE_CONTROLLER_MODE_HBA)
                   ? 1
                   : 0;
    const uint32_t flags = physicalDriveRecordValue<uint32_t>(reader, RECORD_MISC_DRIVE_FLAGS);
    const bool masked = (flags & MISC_MASKED_FROM_HBA) != 0;
    const int32_t typeCode = drive.getDriveTypeCode();
    // Matters solely in mode 2 on a controller without bit 14 support; exposedToHost ignores it
    // otherwise.
    const bool listedType = typeCode == 2 || typeCode == 5 || typeCode == 6 || typeCode == 7;
    const bool exposed =
        exposedToHost(mode,
                      physicalDriveControllerTrue(
                          arrayController, AC::ATTR_NAME_BIT14_MISCFLAGS_ID_PHYS_DRIVE_SUPPORT),
                      masked, (flags & MISC_VISIBLE_TO_HBA) != 0,
                      (flags & MISC_EXPOSED_TO_HOST) != 0, listedType);
    drive.addAttribute(
        Core::AttributePair(PD::ATTR_NAME_MASKED_FROM_HBA_HAS_RIS,
                            std::string(masked ? PD::ATTR_VALUE_MASKED_FROM_HBA_HAS_RIS_TRUE
                                               : PD::ATTR_VALUE_MASKED_FROM_HBA_HAS_RIS_FALSE)));
    publishPhysicalDriveText(drive, PD::ATTR_NAME_DRIVE_EXPOSED_TO_OS,
                             exposed ? PD::ATTR_VALUE_DRIVE_EXPOSED_TO_OS_TRUE
                                     : PD::ATTR_VALUE_DRIVE_EXPOSED_TO_OS_FALSE);
}

// Reads the drive's statistics and publishes them as decimal text. A drive whose stamped byte is
// 0, or a command that fails, leaves the attributes as they were. The controller argument is
// unnamed because the command goes to the drive itself.
void ReadPhysicalDriveInfo::publishMnpStatistics(const Common::shared_ptr<Core::Device> &,
                                                 Schema::PhysicalDrive &drive,
                                                 Common::copy_ptr<unsigned char> record) {
    if (physicalDriveRecordValue<uint8_t>(physicalDriveRecordReader(record),
                                          RECORD_DRIVE_STAMPED) == 0)
        return;
    SenseMNPStatistics command(drive.getDeviceNumber(), MNP_STATISTICS_SINCE_FACTORY,
                               MNP_STATISTICS_SECOND_SELECTOR);
    if (!command.execute(static_cast<BMICDevice &>(drive)))
        return;
    const Common::BoundedReader reply(command.buffer(), command.bufferSize());
    // The division drops the remainder: a stored 125 is published as 2.
    publishPhysicalDriveText(
        drive, PD::ATTR_NAME_MNP_SERVICE_HOURS,
        physicalDriveDecimal(physicalDriveRecordValue<uint32_t>(reply, MNP_REFERENCE_TIME) / 60));
    publishPhysicalDriveText(
        drive, PD::ATTR_NAME_MNP_PREDICTIVE_FAILURES,
        physicalDriveDecimal(physicalDriveRecordValue<uint32_t>(reply, MNP_PREDICTIVE_FAILURES)));
    for (const MnpCounterRow &row : MNP_COUNTER_ROWS) {
        bool allOnes = false;
        const uint64_t value = mnpCounterValue(reply, row, allOnes);
        // A value with all bits set is left out, whereas 0 is published as a count.
        if (!allOnes)
            publishPhysicalDriveText(drive, *row.name, physicalDriveDecimal(value));
    }
}

// Reads VPD page 0x80 from the device and publishes the serial number. It does nothing for a null
// device, for one that is not a SCSIDevice, or when the inquiry fails.
void ReadPhysicalDriveInfo::readVpdSerialNumber(const Common::shared_ptr<Core::Device> &drive) {
    if (drive.isNull())
        return;
    SCSIDevice *transport = dynamic_cast<SCSIDevice *>(drive.get());
    if (transport == nullptr)
        return;
    unsigned char page[VPD80_LENGTH];
    std::memset(page, 0, sizeof(page));
    VPDPage80 inquiry(page);
    if (!inquiry.execute(*transport))
        return;
    const size_t length = page[VPD80_PAGE_LENGTH];
    std::string serial;
    // Three limits end the copy: the length byte, a NUL, and the end of the buffer. A length of 8
    // takes bytes 4 to 11. A length of 255 would run past the page, so the buffer limit stops it
    // at 251 characters. Spaces are kept, and a length of 0 publishes an empty string.
    for (size_t i = VPD80_SERIAL; i < VPD80_LENGTH && serial.size() < length && page[i] != 0; ++i)
        serial.push_back(char(page[i]));
    publishPhysicalDriveText(*drive, PD::ATTR_NAME_VPD80_SERIAL_NUMBER, serial);
}

} // namespace Operations
