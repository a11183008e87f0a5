// The logical drive information read: its main step with the commands it
// sends, and the erase, surface analysis, stripe size, spare and boot target
// steps. The configuration, geometry, cache, status and type steps are in
// files of their own.
#include "readlogicaldriveinfo.h"

#include "controllerinfocmds.h"
#include "drivecmds.h"
#include "drivemap.h"
#include "executecommand.h"
#include "globalcapabilitymask.h"
#include "interfaceidentifier.h"
#include "logicaldriveinforeads.h"
#include "operationcontext.h"
#include "owningdevice.h"
#include "schemaarraycontroller.h"
#include "schemalogicaldrive.h"
#include "storageoperationnames.h"
#include "stringutils.h"

#include <string>

namespace Interface {
namespace StorageMod {
namespace LogicalDrive {
// The identifiers come from a list macro that takes INTERFACE_IDENTIFIER as its argument, so a
// name added to that list needs no edit here.
VARDEX_LOGICAL_DRIVE_INFO_IDENTIFIERS(INTERFACE_IDENTIFIER);
} // namespace LogicalDrive
namespace ArrayController {
VARDEX_LOGICAL_DRIVE_INFO_CONTROLLER_IDENTIFIERS(INTERFACE_IDENTIFIER);
} // namespace ArrayController
namespace Array {
VARDEX_LOGICAL_DRIVE_INFO_ARRAY_IDENTIFIERS(INTERFACE_IDENTIFIER);
} // namespace Array
} // namespace StorageMod
} // namespace Interface

using namespace LogicalDriveInfoReads;

namespace {

// _LOGICAL_DRIVE_CONFIG.
const size_t LDI_CONFIG_DRIVE_PROPERTY = 87; // bOstraScratchPadLogicalDriveProperty
// Mask for the byte at LDI_CONFIG_DRIVE_PROPERTY. When it is set, publishStripeSizeInfo leaves out
// the transform size check.
const unsigned LDI_CACHE_DRIVE_BIT = 0x04;
// _LOGICAL_DRIVE_STATUS.
const size_t LDI_SPARE_STATUS = 498; // bSpareStatus
// _SURFACE_STATUS.
const size_t LDI_SURFACE_CURRENT_VOLUME = 1390;   // wCurrentVolume
const size_t LDI_SURFACE_INIT_PERCENT = 1392;     // bInitializationPercentageComplete
// A four-byte field that decides which layout publishSurfaceAndParityStatus uses for the
// initialization percentage.
const size_t LDI_SURFACE_FIXED_LENGTH = 1430;     // dwFixedStructureLength
// Serves here only as a threshold for the fixed length; the percentages themselves are read
// through a structure map.
const size_t LDI_SURFACE_EXTENDED_PERCENT = 1442; // dwOffsetToExtendedInitializationPercentComplete

// The erase status of bits 0-2 of an erase word (0, 6 and 7 read as erasing).
const LdiCodeText LDI_ERASE_STATUS[] = {
    {1, &LdInfoIds::ATTR_VALUE_ERASE_STATUS_QUEUED_FOR_ERASE},
    {2, &LdInfoIds::ATTR_VALUE_ERASE_STATUS_ERASING},
    {3, &LdInfoIds::ATTR_VALUE_ERASE_STATUS_COMPLETED},
    {4, &LdInfoIds::ATTR_VALUE_ERASE_STATUS_FAILED},
    {5, &LdInfoIds::ATTR_VALUE_ERASE_STATUS_ABORTED},
};
// The erase pattern of bits 5-7.
const LdiCodeText LDI_ERASE_PATTERN[] = {
    {0, &LdInfoIds::ATTR_VALUE_ERASE_PATTERN_1},
    {1, &LdInfoIds::ATTR_VALUE_ERASE_PATTERN_2},
    {2, &LdInfoIds::ATTR_VALUE_ERASE_PATTERN_3},
    {3, &LdInfoIds::ATTR_VALUE_ERASE_PATTERN_4},
    {4, &LdInfoIds::ATTR_VALUE_ERASE_RESTRICTED_SANITIZE},
    {5, &LdInfoIds::ATTR_VALUE_ERASE_UNRESTRICTED_SANITIZE},
    {6, &LdInfoIds::ATTR_VALUE_ERASE_UNMAP},
    {7, &LdInfoIds::ATTR_VALUE_ERASE_PATTERN_2},
};

// The spare status bits published while the experimental switch is on.
const struct {
    unsigned bit;
    // Holds the address of the identifier's pointer, so filling the table does not read the
    // identifier; it is read when the flag is published.
    const char *const *name;
} LDI_SPARE_BITS[] = {
    {0x01, &LdInfoIds::ATTR_NAME_VOLUME_SPARE_STATUS_DESIGNATED},
    {0x02, &LdInfoIds::ATTR_NAME_VOLUME_SPARE_STATUS_REBUILDING},
    {0x04, &LdInfoIds::ATTR_NAME_VOLUME_SPARE_STATUS_SPARE_REBUILT},
    {0x08, &LdInfoIds::ATTR_NAME_VOLUME_SPARE_STATUS_ONLINE_SPARE_FAILED},
    {0x10, &LdInfoIds::ATTR_NAME_VOLUME_SPARE_STATUS_ACTIVATED},
    {0x20, &LdInfoIds::ATTR_NAME_VOLUME_SPARE_STATUS_AVAILABLE_FOR_ACTIVATION},
};

// Element n of a per-drive array read out of the reply; false when the reply
// does not hold the array or the array has no element n.
template <class Map>
bool ldiElementOf(Map &map, const LdiReply &reply, uint16_t n, uint64_t &value) {
    typedef typename Map::Structure Structure;
    // readFrom has to succeed before count and elementAt are used, and the short-circuit keeps
    // that order. An index equal to count is already out of range. On false, value is left as the
    // caller had it.
    if (!map.readFrom(reinterpret_cast<const Structure *>(reply.get()), size_t(reply.size())) ||
        n >= map.count())
        return false;
    value = map.elementAt(n);
    return true;
}

// Builds the map straight from the reply, for map types that need nothing else.
// InitializationPercentComplete is constructed from the device instead, so its caller uses
// ldiElementOf directly.
template <class Map> bool ldiOwnElement(const LdiReply &reply, uint16_t n, uint64_t &value) {
    typedef typename Map::Structure Structure;
    Map map(reinterpret_cast<const Structure *>(reply.get()), size_t(reply.size()));
    return ldiElementOf(map, reply, n, value);
}

} // namespace

namespace Operations {

ReadLogicalDriveInfo::ReadLogicalDriveInfo()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION | FLAG_BOTTOM_UP) {
}

ReadLogicalDriveInfo::~ReadLogicalDriveInfo() {}

std::string ReadLogicalDriveInfo::name() { return LdInfoIds::OPERATION_READ_LOGICAL_DRIVE_INFO; }

int ReadLogicalDriveInfo::type() { return TYPE_READ; }

// On a bottom-up pass this only publishes the type and boot target and sends no command. Otherwise
// it clears old values, then sends the configuration and status commands, either of which can end
// the visit with its failure, and then the optional erase and surface commands. Later steps read
// attributes back from the drive, so the order of the steps matters.
Core::OperationReturn ReadLogicalDriveInfo::visit(Schema::LogicalDrive &drive) {
    Core::OperationReturn result;
    const Common::shared_ptr<Core::OperationContext> context = getContext();
    // A missing context counts as top-down, so the full read runs.
    if (!context.isNull() && context->isBottomUp()) {
        publishLogicalDriveType(drive);
        publishBootTarget(drive);
        return result;
    }

    // Cleared before any command is sent, so an early return leaves none of these values from a
    // previous read. The boot target depends on this, because publishBootTarget only ever sets its
    // flag to true.
    ldiRemoveAttributes(
        drive, {LdInfoIds::ATTR_NAME_STATE, LdInfoIds::ATTR_NAME_ERASE_STATUS,
                LdInfoIds::ATTR_NAME_ERASE_PATTERN, LdInfoIds::ATTR_NAME_ERASE_PERCENT_COMPLETE,
                LdInfoIds::ATTR_NAME_BACKUP_TIMESTAMP, LdInfoIds::ATTR_NAME_BOOT_TARGET});

    const uint16_t number = drive.getDriveNumber();
    SenseLogicalDriveCommand<SenseLogicalDriveConfigurationTrait> config(number);
    // Both tests are needed before the reply is used: the call must report success and so must the
    // result it fills in. The separate test of result below decides whether the visit goes on.
    if (executeCommandAndPublishStatus(config, drive, result) && result.isSuccess()) {
        const LdiReply reply = ldiReplyOf(config);
        publishConfiguration(drive, reply);
        publishGeometry(drive, reply);
        publishCacheState(drive, reply);
        // Works from the stripe size attributes on the drive as well as from the reply, so those
        // attributes must be up to date by this point.
        publishStripeSizeInfo(drive, reply);
    }
    if (!result.isSuccess())
        return result;

    SenseLogicalDriveCommand<SenseLogicalDriveStatusTrait> status(number);
    if (executeCommandAndPublishStatus(status, drive, result) && result.isSuccess()) {
        const LdiReply reply = ldiReplyOf(status);
        publishStatusDetails(drive, reply);
        publishSpareStatus(drive, reply);
    }
    if (!result.isSuccess())
        return result;

    BMICDevice &transport = drive;
    // The erase command is sent only while the STATUS attribute says an erase is running, so that
    // attribute must be current before this test.
    if (drive.hasAttributeValue(LdInfoIds::ATTR_NAME_STATUS,
                                LdInfoIds::ATTR_VALUE_STATUS_ERASE_IN_PROGRESS)) {
        SenseControllerCommand<SenseDriveEraseProgressTrait> erase;
        // The outcome of this command and of the surface command is not written to result, so a
        // failure of either skips its attributes without failing the visit.
        if (erase.execute(transport))
            publishEraseProgress(drive, ldiReplyOf(erase));
    }

    SenseControllerCommand<SenseSurfaceStatusTrait> surface;
    if (surface.execute(transport))
        publishSurfaceAndParityStatus(drive, ldiReplyOf(surface));

    publishBootTarget(drive);
    return result;
}

// Splits this drive's erase word into status (bits 0-2), pattern (bits 5-7) and percentage (bits
// 8-14). For example, 0x2A42 gives status 2, erasing; pattern 2, which maps to
// ATTR_VALUE_ERASE_PATTERN_3; and 0x2A, or 42 percent.
void ReadLogicalDriveInfo::publishEraseProgress(Schema::LogicalDrive &drive,
                                                const LdiReply &erase) {
    uint64_t word = 0;
    if (!ldiOwnElement<StructureMaps::LogicalDriveEraseState>(erase, drive.getDriveNumber(), word))
        return;
    const unsigned code = unsigned(word & 0x7u);
    publishText(drive, LdInfoIds::ATTR_NAME_ERASE_STATUS,
                ldiTextOfCode(LDI_ERASE_STATUS, code, LdInfoIds::ATTR_VALUE_ERASE_STATUS_ERASING));
    // Pattern and percentage are published only for the queued and erasing codes. Codes 0, 6 and 7
    // also read as erasing but stop here with the status alone.
    if (code != 1 && code != 2)
        return;
    publishText(drive, LdInfoIds::ATTR_NAME_ERASE_PATTERN,
                ldiTextOfCode(LDI_ERASE_PATTERN, unsigned((word >> 5) & 0x7u), ""));
    // The mask drops bit 15, so the value lies between 0 and 127.
    publishNumber(drive, LdInfoIds::ATTR_NAME_ERASE_PERCENT_COMPLETE, uint8_t((word >> 8) & 0x7Fu));
}

void ReadLogicalDriveInfo::publishSurfaceAndParityStatus(Schema::LogicalDrive &drive,
                                                         const LdiReply &surface) {
    ldiRemoveAttributes(drive, {LdInfoIds::ATTR_NAME_PARITY_INITIALIZATION_STATUS,
                                LdInfoIds::ATTR_NAME_SURFACE_ANALYSIS_PASS_TIME,
                                LdInfoIds::ATTR_NAME_SURFACE_ANALYSIS_PASS_COUNT,
                                LdInfoIds::ATTR_NAME_SURFACE_ANALYSIS_BLOCKS_REASSIGNED,
                                LdInfoIds::ATTR_NAME_SURFACE_ANALYSIS_UNCORRECTED_ERROR,
                                LdInfoIds::ATTR_NAME_PARITY_INITIALIZATION_PERCENTAGE});

    const uint16_t n = drive.getDriveNumber();
    // Tested after the removal, so a RAID 0 or failed drive ends up with none of these attributes.
    if (drive.hasAttributeValue(LdInfoIds::ATTR_NAME_RAID, LdInfoIds::ATTR_VALUE_RAID_0) ||
        drive.hasAttributeValue(LdInfoIds::ATTR_NAME_STATUS, LdInfoIds::ATTR_VALUE_STATUS_FAILED))
        return;

    uint64_t s = 0;
    if (ldiOwnElement<StructureMaps::SurfaceAnalysisStatus>(surface, n, s)) {
        const char *error = LdInfoIds::ATTR_VALUE_SURFACE_ANALYSIS_UNCORRECTED_ERROR_NONE;
        // The combined test must come first, since a word with both bits set would also pass
        // either of the single-bit tests below.
        if ((s & 0x30u) == 0x30u)
            error = LdInfoIds::ATTR_VALUE_SURFACE_ANALYSIS_UNCORRECTED_ERROR_BOTH_PASSES;
        else if ((s & 0x20u) != 0)
            error = LdInfoIds::ATTR_VALUE_SURFACE_ANALYSIS_UNCORRECTED_ERROR_CURRENT_PASS;
        else if ((s & 0x10u) != 0)
            error = LdInfoIds::ATTR_VALUE_SURFACE_ANALYSIS_UNCORRECTED_ERROR_PREVIOUS_PASS;
        publishText(drive, LdInfoIds::ATTR_NAME_SURFACE_ANALYSIS_UNCORRECTED_ERROR, error);

        // Without bit 0x08 no parity status is published at all. With it, failed takes precedence
        // over completed, and completed over in progress. For example, 0x20A reads as failed
        // although 0x200 is also set, and 0x08 alone reads as not started.
        if ((s & 0x08u) != 0) {
            const char *parity = LdInfoIds::ATTR_VALUE_PARITY_INITIALIZATION_STATUS_NOT_STARTED;
            if ((s & 0x02u) != 0) {
                parity = LdInfoIds::ATTR_VALUE_PARITY_INITIALIZATION_STATUS_FAILED;
            } else if ((s & 0x01u) != 0) {
                parity = LdInfoIds::ATTR_VALUE_PARITY_INITIALIZATION_STATUS_COMPLETED;
            } else if ((s & 0x280u) != 0) {
                parity = LdInfoIds::ATTR_VALUE_PARITY_INITIALIZATION_STATUS_IN_PROGRESS;
                // A percentage is looked up only when 0x200 is set and 0x80 is clear: 0x208 can
                // carry one, while 0x288 is in progress without one.
                if ((s & 0x200u) != 0 && (s & 0x80u) == 0) {
                    uint64_t percent = 0;
                    bool known = false;
                    // A fixed length above 1442 means the structure reaches the extended
                    // percentage field, so each drive has its own element. At 1442 or less, only
                    // the single percentage byte at 1392 is available.
                    if (ldiMember(surface, LDI_SURFACE_FIXED_LENGTH, 4) >
                        LDI_SURFACE_EXTENDED_PERCENT) {
                        BMICDevice &transport = drive;
                        StructureMaps::InitializationPercentComplete map(transport);
                        // If the map has no element for this drive, known stays false and the
                        // percentage is left out rather than published as 0.
                        known = ldiElementOf(map, surface, n, percent);
                    } else if (ldiReaderOf(surface).contains(LDI_SURFACE_INIT_PERCENT, 1) &&
                               ldiMember(surface, LDI_SURFACE_CURRENT_VOLUME, 2) == n) {
                        // This byte describes one volume at a time, so it is used only when the
                        // reply is long enough to hold it and names this drive as the current
                        // volume.
                        percent = ldiMember(surface, LDI_SURFACE_INIT_PERCENT, 1);
                        known = true;
                    }
                    if (known)
                        publishNumber(drive, LdInfoIds::ATTR_NAME_PARITY_INITIALIZATION_PERCENTAGE,
                                      uint8_t(percent));
                }
            }
            publishText(drive, LdInfoIds::ATTR_NAME_PARITY_INITIALIZATION_STATUS, parity);
        }
    }

    // Reused by the three reads below. A failed read leaves the previous value in place, so it may
    // be published only when its own read succeeds. These counters do not depend on the status
    // word above.
    uint64_t value = 0;
    if (ldiOwnElement<StructureMaps::SurfaceAnalysisPassTime>(surface, n, value))
        publishNumber(drive, LdInfoIds::ATTR_NAME_SURFACE_ANALYSIS_PASS_TIME, uint32_t(value));
    if (ldiOwnElement<StructureMaps::SurfaceAnalysisPassCount>(surface, n, value))
        publishNumber(drive, LdInfoIds::ATTR_NAME_SURFACE_ANALYSIS_PASS_COUNT, uint32_t(value));
    if (ldiOwnElement<StructureMaps::BlocksReassigned>(surface, n, value))
        publishNumber(drive, LdInfoIds::ATTR_NAME_SURFACE_ANALYSIS_BLOCKS_REASSIGNED,
                      uint32_t(value));
}

// Publishes the full stripe as data drives times stripe size, then whether it exceeds the
// controller's transformation cache. With 4 data drives and a 256 KB stripe size, the full stripe
// is 1024 KB.
void ReadLogicalDriveInfo::publishStripeSizeInfo(Schema::LogicalDrive &drive,
                                                 const LdiReply &config) {
    ldiRemoveAttributes(drive, {LdInfoControllerIds::ATTR_NAME_STRIPE_SIZE_FULL_VOLUME,
                                LdInfoControllerIds::ATTR_NAME_STRIPE_SIZE_FULL_VOLUME_KB,
                                LdInfoIds::ATTR_NAME_STRIPE_SIZE_TOO_LARGE_FOR_TRANSFORM});

    const Common::shared_ptr<Core::Device> controller =
        findOwningArrayController(drive.GetSharedThis());
    // An impossible geometry (RAID 5 of no drives gives -1) has no data drives.
    const int counted = drive.dataDriveCount(0, std::string(), 0xFFFF);
    // Clamped before the conversion, because -1 as an unsigned 64-bit number would become an
    // enormous drive count. With 0 the published sizes are 0.
    const uint64_t dataDrives = counted > 0 ? uint64_t(counted) : 0;
    const uint64_t stripeKB = Common::toInteger<unsigned long>(
        drive.getAttributeAsString(LdInfoIds::ATTR_NAME_STRIPE_SIZE_KB));
    const uint64_t stripe = Common::toInteger<unsigned long>(
        drive.getAttributeAsString(LdInfoIds::ATTR_NAME_STRIPE_SIZE));
    publishNumber(drive, LdInfoControllerIds::ATTR_NAME_STRIPE_SIZE_FULL_VOLUME,
                  uint64_t(dataDrives * stripe));
    publishNumber(drive, LdInfoControllerIds::ATTR_NAME_STRIPE_SIZE_FULL_VOLUME_KB,
                  uint64_t(dataDrives * stripeKB));

    // From here on an early return leaves the too-large attribute absent, which differs from
    // publishing it as false. The full stripe sizes are already set.
    if ((ldiMember(config, LDI_CONFIG_DRIVE_PROPERTY, 1) & LDI_CACHE_DRIVE_BIT) != 0)
        return;
    const uint64_t transformKB = Common::toInteger<unsigned long>(
        ldiTextOf(controller, LdInfoControllerIds::ATTR_NAME_TRANSFORMATION_CACHE_SIZE_KB));
    // A size that converts to 0 gives nothing to compare against; going on would flag every
    // nonzero stripe as too large.
    if (transformKB == 0)
        return;
    const uint64_t needed =
        uint64_t(drive.checkedDataDriveCount(0, std::string(), 0xFFFF)) * stripeKB;
    // A stripe that exactly fills the cache still fits: 1024 KB needed against 1024 KB is false,
    // while 1280 KB needed is true.
    publishFlag(drive, LdInfoIds::ATTR_NAME_STRIPE_SIZE_TOO_LARGE_FOR_TRANSFORM,
                transformKB < needed);
}

// Turns one status byte into separate flags. With the experimental switch on, 0x05 publishes
// designated and rebuilt as true and the other four table entries as false.
void ReadLogicalDriveInfo::publishSpareStatus(Schema::LogicalDrive &drive, const LdiReply &status) {
    const Common::shared_ptr<Core::Device> controller = findOwningController(drive.GetParent());
    const unsigned bits = unsigned(ldiMember(status, LDI_SPARE_STATUS, 1));
    if (Interface::StorageMod::GlobalCapabilityMaskClass::m_EnableExperimental)
        for (const auto &row : LDI_SPARE_BITS)
            publishFlag(drive, *row.name, (bits & row.bit) != 0);
    // The two predictive rebuild flags depend on this controller setting alone, not on the
    // experimental switch. With any other setting they are not published.
    if (ldiTextOf(controller, LdInfoControllerIds::ATTR_NAME_PREDICTIVE_SPARE_REBUILD) ==
        LdInfoControllerIds::ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_ENABLED) {
        publishFlag(drive, LdInfoIds::ATTR_NAME_VOLUME_SPARE_STATUS_PREDICTIVE_REBUILD_ACTIVE,
                    (bits & 0x40u) != 0);
        publishFlag(drive, LdInfoIds::ATTR_NAME_VOLUME_SPARE_STATUS_PREDICTIVE_REBUILD_COMPLETE,
                    (bits & 0x80u) != 0);
    }
}

// Marks the drive when its unique identifier equals the controller's primary or secondary boot
// volume. It sends no command, so both passes of visit can call it. A drive that does not match
// gets no attribute, not a false one.
void ReadLogicalDriveInfo::publishBootTarget(Schema::LogicalDrive &drive) {
    const Common::shared_ptr<Core::Device> controller =
        findOwningArrayController(drive.GetSharedThis());
    // The null test must stay first, as the next condition dereferences the controller.
    if (controller.isNull() ||
        !controller->hasAttribute(LdInfoControllerIds::ATTR_NAME_BOOT_VOLUME_PRIMARY) ||
        !drive.hasAttribute(LdInfoIds::ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER))
        return;
    const std::string volume =
        drive.getAttributeAsString(LdInfoIds::ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER);
    const std::string primary =
        controller->getAttributeAsString(LdInfoControllerIds::ATTR_NAME_BOOT_VOLUME_PRIMARY);
    const std::string secondary =
        controller->getAttributeAsString(LdInfoControllerIds::ATTR_NAME_BOOT_VOLUME_SECONDARY);
    // An empty identifier names no volume, so it matches no boot entry.
    if (!volume.empty() && (volume == primary || volume == secondary))
        publishFlag(drive, LdInfoIds::ATTR_NAME_BOOT_TARGET, true);
}

// Converts the amount left into a percentage done: base 200 with 50 left gives 75. It returns
// false and leaves percent untouched when no percentage can be formed.
bool ReadLogicalDriveInfo::progressPercent(uint64_t base, uint64_t left, double &percent) {
    // A zero base would divide by zero, and a remainder larger than base would wrap the unsigned
    // subtraction below.
    if (base == 0 || base < left)
        return false;
    percent = double(base - left) * 100.0 / double(base);
    return true;
}

} // namespace Operations
