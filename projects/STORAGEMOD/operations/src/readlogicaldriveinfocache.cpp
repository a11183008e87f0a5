// The cache step of the logical drive information read: whether the
// controller's array accelerator serves the drive, the drive's part in SSD
// caching with the cache state and write policies, and the accelerator in
// effect.
#include "readlogicaldriveinfo.h"

#include "cachelogcmds.h"
#include "drivemap.h"
#include "logicaldriveinforeads.h"
#include "owningdevice.h"
#include "readarraycontrollerinfo.h"
#include "schemaarraycontroller.h"
#include "schemalogicaldrive.h"

#include <string>

using namespace LogicalDriveInfoReads;

namespace {

// _LOGICAL_DRIVE_CONFIG.
const size_t LDK_MORE_UNIT_FLAGS = 26;        // bMoreUnitFlags
const size_t LDK_FIXED_LENGTH = 264;          // dwFixedStructureLength
// The length is taken from the record itself, so it tells how many bytes this controller's
// firmware filled in; publishCacheState compares it before it trusts the caching bits.
const size_t LDK_LU_CACHE_BITS = 268;         // bLUCacheBits
const size_t LDK_OTHER_UNIT = 271;            // wLUCacheOtherUnitNumber
const size_t LDK_CACHING_ALGORITHM = 273;     // bLUCacheCachingAlgorithm
const size_t LDK_WRITE_POLICY = 274;          // bLUCacheWritePolicy
const size_t LDK_CACHE_LINE_BLOCKS = 275;     // dwCacheLineSizeBlocks
// The caching bits are byte 268, so a record of length 268 ends one byte short of them. The
// comparison in publishCacheState therefore has to be strictly greater.
const uint32_t LDK_CACHE_FIELDS_LENGTH = 268; // the SSD caching fields lie past this
// _CACHE_CONFIG_STATUS.
const size_t LDK_DISABLE_FLAG = 8; // bDisableFlag
// LU_CACHE_STATS.
const size_t LDK_CACHE_STATE = 3;            // bCacheState
const size_t LDK_DIRTY_LINES = 4;            // dwDirtyCacheLines
const size_t LDK_STARTING_DIRTY_LINES = 108; // dwStartingDirtyCacheLines
// LU_CACHE_SENSE.
const size_t LDK_REQUESTED_WRITE_POLICY = 13; // bRequestedWritePolicy
const size_t LDK_WRITE_POLICY_REASON = 14;    // bWritePolicyReason
// Same code as the destroyed row of LDK_CACHE_STATES. ldkPublishCacheStatistics tests it to decide
// whether the association blocks still apply, so the two values must stay equal.
const unsigned LDK_STATE_DESTROYED = 16;

// The rows hold the address of each text pointer, not its value, so the tables do not depend on
// the order in which static objects are initialised. Codes with no row, such as 0, fall to the
// unknown text passed by the caller.
const LdiCodeText LDK_CACHE_STATES[] = {
    {1, &LdInfoIds::ATTR_VALUE_LU_CACHE_STATE_GOOD},
    {2, &LdInfoIds::ATTR_VALUE_LU_CACHE_STATE_LIMITED},
    {3, &LdInfoIds::ATTR_VALUE_LU_CACHE_STATE_DDR_UNSAFE},
    {4, &LdInfoIds::ATTR_VALUE_LU_CACHE_STATE_CACHE_LUN_OFFLINE},
    {8, &LdInfoIds::ATTR_VALUE_LU_CACHE_STATE_PRIMARY_LUN_OFFLINE},
    {16, &LdInfoIds::ATTR_VALUE_LU_CACHE_STATE_DESTROYED},
    {32, &LdInfoIds::ATTR_VALUE_LU_CACHE_STATE_FLUSHING},
    {64, &LdInfoIds::ATTR_VALUE_LU_CACHE_STATE_CONFIGURING},
    {128, &LdInfoIds::ATTR_VALUE_LU_CACHE_STATE_PAIR_FAIL_AT_POWERUP},
};
const LdiCodeText LDK_ALGORITHMS[] = {
    {1, &LdInfoIds::ATTR_VALUE_CACHE_ALGORITHM_HASHING},
    {2, &LdInfoIds::ATTR_VALUE_CACHE_ALGORITHM_HASHING2},
    {3, &LdInfoIds::ATTR_VALUE_CACHE_ALGORITHM_REGIONAL},
    {4, &LdInfoIds::ATTR_VALUE_CACHE_ALGORITHM_SIMPLE},
};
// The policy in the configuration record and the requested policy in LDK_REQUESTED_POLICIES use
// the same codes 1 to 3 but publish different texts, so the two tables cannot stand in for each
// other.
const LdiCodeText LDK_WRITE_POLICIES[] = {
    {1, &LdInfoIds::ATTR_VALUE_CACHE_WRITE_POLICY_READONLY},
    {2, &LdInfoIds::ATTR_VALUE_CACHE_WRITE_POLICY_WRITETHROUGH},
    {3, &LdInfoIds::ATTR_VALUE_CACHE_WRITE_POLICY_WRITEBACK},
};
// Code 5 is 1 and 4 together: unsafe memory and a degraded cache LUN. Codes 2 and 3 have no row
// and are published as unknown.
const LdiCodeText LDK_POLICY_REASONS[] = {
    {0, &LdInfoIds::ATTR_VALUE_CACHE_WRITE_POLICY_STATUS_OK},
    {1, &LdInfoIds::ATTR_VALUE_CACHE_WRITE_POLICY_STATUS_DDR_UNSAFE},
    {4, &LdInfoIds::ATTR_VALUE_CACHE_WRITE_POLICY_STATUS_CACHE_LUN_DEGRADED},
    {5, &LdInfoIds::ATTR_VALUE_CACHE_WRITE_POLICY_STATUS_DDR_UNSAFE_AND_LUN_DEGRADED},
};
const LdiCodeText LDK_REQUESTED_POLICIES[] = {
    {1, &LdInfoIds::ATTR_VALUE_CACHE_WRITE_POLICY_REQUESTED_READONLY},
    {2, &LdInfoIds::ATTR_VALUE_CACHE_WRITE_POLICY_REQUESTED_WRITETHROUGH},
    {3, &LdInfoIds::ATTR_VALUE_CACHE_WRITE_POLICY_REQUESTED_WRITEBACK},
};

// The array accelerator serves the drive: the cache configuration status
// reads, the cache is neither permanently nor wholly disabled, and the
// drive's bit of the disabled map is clear (a drive past the map is not in it).
bool ldkArrayAcceleratorEnabled(Schema::LogicalDrive &drive,
                                const Common::shared_ptr<Core::Device> &controller) {
    // The attribute test comes first because it settles the question without sending a command to
    // the controller.
    if (ldiTextOf(controller, LdInfoControllerIds::ATTR_NAME_CACHE_STATUS) ==
        LdInfoControllerIds::ATTR_VALUE_CACHE_STATUS_PERMANENTLY_DISABLED)
        return false;
    SenseControllerCommand<SenseControllerCacheConfigStatusTrait> status;
    BMICDevice &transport = drive;
    // A status that cannot be read counts as a disabled accelerator, so the drive is never shown
    // as accelerated on a guess.
    if (!status.execute(transport))
        return false;
    const LdiReply reply = ldiReplyOf(status);
    if (ldiMember(reply, LDK_DISABLE_FLAG, 1) != 0)
        return false;
    // The structure pointer points into the reply's buffer, so reply has to stay in scope for as
    // long as the map works on that data.
    typedef StructureMaps::CacheDisabled::Structure Structure;
    const Structure *structure = reinterpret_cast<const Structure *>(reply.get());
    StructureMaps::CacheDisabled map(structure, size_t(reply.size()));
    map.readFrom(structure, size_t(reply.size()));
    // The map lists the drives whose cache is off, hence the negation: a set bit for this drive
    // number means not accelerated.
    return !map.isSet(drive.getDriveNumber());
}

// Here n is the drive's own number and other is its partner from the configuration record. Both
// LUN numbers are published whichever side the drive is on: cache drive 3 with partner 1 gives
// primary 1 and cache 3, and primary drive 1 with partner 3 gives the same pair.
void ldkPublishAssociation(Schema::LogicalDrive &drive, bool cacheLun, uint16_t n, uint16_t other) {
    if (cacheLun) {
        publishText(drive, LdInfoIds::ATTR_NAME_CACHING_ASSOCIATION,
                    LdInfoIds::ATTR_VALUE_CACHING_ASSOCIATION_CACHE_LUN);
        publishNumber(drive, LdInfoIds::ATTR_NAME_PRIMARY_LUN, other);
        publishNumber(drive, LdInfoIds::ATTR_NAME_CACHE_LUN, n);
    } else {
        publishText(drive, LdInfoIds::ATTR_NAME_CACHING_ASSOCIATION,
                    LdInfoIds::ATTR_VALUE_CACHING_ASSOCIATION_PRIMARY_LUN);
        publishNumber(drive, LdInfoIds::ATTR_NAME_CACHE_LUN, other);
        publishNumber(drive, LdInfoIds::ATTR_NAME_PRIMARY_LUN, n);
    }
}

// Writes the association alone. The LUN numbers need no clearing here because publishCacheState
// has removed them before any helper runs.
void ldkPublishNone(Schema::LogicalDrive &drive) {
    publishText(drive, LdInfoIds::ATTR_NAME_CACHING_ASSOCIATION,
                LdInfoIds::ATTR_VALUE_CACHING_ASSOCIATION_NONE);
}

// Shared by the path for controllers that report SSD caching and the path for those that do not.
// The policy comes from the configuration record, not from the settings command, so it is
// available on both.
void ldkPublishWritePolicy(Schema::LogicalDrive &drive, const LdiReply &config) {
    publishText(drive, LdInfoIds::ATTR_NAME_CACHE_WRITE_POLICY,
                ldiTextOfCode(LDK_WRITE_POLICIES, unsigned(ldiMember(config, LDK_WRITE_POLICY, 1)),
                              LdInfoIds::ATTR_VALUE_CACHE_WRITE_POLICY_UNKNOWN));
}

// The statistics of the drive's SSD cache. False when the drive's caching
// ends there (a destroyed cache, or the code of one on a drive that is no
// cache LUN): the association blocks are then skipped.
bool ldkPublishCacheStatistics(Schema::LogicalDrive &drive, bool isCache, bool isPrimary) {
    SenseControllerCacheConfigStatistics statistics(drive.getDriveNumber());
    BMICDevice &transport = drive;
    // A failed read returns true, not false: the caller then still publishes the association and
    // policies, which come from the configuration record and the settings command.
    if (!statistics.execute(transport))
        return true;
    const LdiReply reply = ldiReplyOf(statistics);
    const unsigned code = unsigned(ldiMember(reply, LDK_CACHE_STATE, 1));
    // For a drive that is not a cache LUN this leaves before any statistics are published. A
    // primary drive is given the association none; a drive with neither role bit gets no
    // association at all.
    if (code == LDK_STATE_DESTROYED && !isCache) {
        if (isPrimary)
            ldkPublishNone(drive);
        return false;
    }
    publishText(
        drive, LdInfoIds::ATTR_NAME_LU_CACHE_STATE,
        ldiTextOfCode(LDK_CACHE_STATES, code, LdInfoIds::ATTR_VALUE_LU_CACHE_STATE_UNKNOWN));
    // The state text above goes out for a drive with neither role bit too, but the dirty line
    // count is held back unless the drive is a cache or a primary LUN.
    const uint32_t dirty = uint32_t(ldiMember(reply, LDK_DIRTY_LINES, 4));
    if (isCache || isPrimary)
        publishText(drive, LdInfoIds::ATTR_NAME_DIRTY_CACHE_LINES, std::to_string(dirty));
    // The count at the start of a flush is the divisor of the progress, so zero means there is
    // nothing to measure and both attributes stay absent. The comparison of dirty with starting
    // also keeps the unsigned subtraction from wrapping.
    const uint32_t starting = uint32_t(ldiMember(reply, LDK_STARTING_DIRTY_LINES, 4));
    if (starting != 0) {
        publishText(drive, LdInfoIds::ATTR_NAME_STARTING_DIRTY_CACHE_LINES,
                    std::to_string(starting));
        // More dirty lines than at the start of the flush: nothing flushed yet.
        const double done = dirty > starting ? 0.0 : double(starting - dirty) / double(starting);
        publishText(drive, LdInfoIds::ATTR_NAME_CACHE_FLUSH_PROGRESS_PERCENT, ldiPercentText(done));
    }
    // Only a cache LUN can get here with this code, since other drives left at the earlier test.
    // Its state and dirty lines stay published while the caller skips the association, policies
    // and algorithm.
    if (code == LDK_STATE_DESTROYED) {
        if (isPrimary)
            ldkPublishNone(drive);
        return false;
    }
    return true;
}

// The write policy status and request of the target drive's SSD cache.
void ldkPublishCacheSettings(Schema::LogicalDrive &drive,
                             const Common::shared_ptr<Core::Device> &controller, uint16_t target) {
    // The settings belong to the cache drive, so the command is addressed to target, which for a
    // primary LUN is its partner and not the drive that receives the attributes.
    SenseControllerCacheConfigSettings settings(target);
    BMICDevice &transport = drive;
    // Either a failed command or a caching version of -1 on the controller leaves both policy
    // attributes unwritten. The command is sent before the version is looked at.
    if (!settings.execute(transport) ||
        ldiTextOf(controller, LdInfoControllerIds::ATTR_NAME_SSD_CACHING_VERSION) == "-1")
        return;
    const LdiReply reply = ldiReplyOf(settings);
    publishText(drive, LdInfoIds::ATTR_NAME_CACHE_WRITE_POLICY_STATUS,
                ldiTextOfCode(LDK_POLICY_REASONS,
                              unsigned(ldiMember(reply, LDK_WRITE_POLICY_REASON, 1)),
                              LdInfoIds::ATTR_VALUE_CACHE_WRITE_POLICY_STATUS_UNKNOWN));
    publishText(drive, LdInfoIds::ATTR_NAME_CACHE_WRITE_POLICY_REQUESTED,
                ldiTextOfCode(LDK_REQUESTED_POLICIES,
                              unsigned(ldiMember(reply, LDK_REQUESTED_WRITE_POLICY, 1)),
                              LdInfoIds::ATTR_VALUE_CACHE_WRITE_POLICY_REQUESTED_UNKNOWN));
}

// The drive's SSD caching on a controller that reports SSD caching; true
// when the drive is a primary LUN served by an SSD cache.
bool ldkPublishSsdCaching(Schema::LogicalDrive &drive,
                          const Common::shared_ptr<Core::Device> &controller,
                          const LdiReply &config) {
    const unsigned bits = unsigned(ldiMember(config, LDK_LU_CACHE_BITS, 1));
    const uint16_t n = drive.getDriveNumber();
    const uint16_t other = uint16_t(ldiMember(config, LDK_OTHER_UNIT, 2));
    // No bits at all means no SSD caching, so the statistics and settings commands are not sent
    // for such a drive.
    if (bits == 0) {
        ldkPublishNone(drive);
        return false;
    }
    // Bit 0 marks a cache LUN and bit 1 a primary LUN: a value of 2 is a primary drive whose
    // partner, in the other-unit field, is its cache.
    const bool isCache = (bits & 0x01u) != 0;
    const bool isPrimary = (bits & 0x02u) != 0;
    // The order of the two tests matters: the statistics call runs first and publishes the state
    // even for a drive that has neither role bit, and only then is such a drive turned away.
    if (!ldkPublishCacheStatistics(drive, isCache, isPrimary) || !(isCache || isPrimary))
        return false;
    ldkPublishAssociation(drive, isCache, n, other);
    const char *algorithm =
        ldiTextOfCode(LDK_ALGORITHMS, unsigned(ldiMember(config, LDK_CACHING_ALGORITHM, 1)),
                      LdInfoIds::ATTR_VALUE_CACHE_ALGORITHM_UNKNOWN);
    ldkPublishWritePolicy(drive, config);
    // A primary LUN asks for the settings of its partner, the cache; a cache LUN asks for its own.
    ldkPublishCacheSettings(drive, controller, isPrimary ? other : n);
    publishText(drive, LdInfoIds::ATTR_NAME_CACHE_ALGORITHM, algorithm);
    // The shift halves a count of 512-byte blocks to give kilobytes: 128 blocks become 64 KB.
    publishNumber(drive, LdInfoIds::ATTR_NAME_SSD_CACHING_CACHE_LINE_SIZE_KB,
                  uint32_t(ldiMember(config, LDK_CACHE_LINE_BLOCKS, 4) >> 1));
    // At least one role bit is set by now, so a drive that is not a cache LUN is a primary one
    // served by a cache.
    return !isCache;
}

} // namespace

namespace Operations {

// Sends the accelerator query first, then clears the old caching attributes, publishes the new
// ones along one of two paths, and last names the accelerator in effect from the results of both.
// The status step later reads the caching association left here, so this step has to run before it
// for a current answer.
void ReadLogicalDriveInfo::publishCacheState(Schema::LogicalDrive &drive, const LdiReply &config) {
    const Common::shared_ptr<Core::Device> controller =
        findOwningArrayController(drive.GetSharedThis());
    const bool accelerator = ldkArrayAcceleratorEnabled(drive, controller);
    publishText(drive, LdInfoIds::ATTR_NAME_ARRAY_ACCELERATOR,
                accelerator ? LdInfoIds::ATTR_VALUE_ARRAY_ACCELERATOR_ENABLED
                            : LdInfoIds::ATTR_VALUE_ARRAY_ACCELERATOR_DISABLED);
    // A missing controller counts as one without SSD caching, and the drive then takes the path
    // that relies on the configuration record alone.
    const bool ssdCaching =
        !controller.isNull() &&
        controller->hasAttributeValue(
            LdInfoControllerIds::ATTR_NAME_SSD_CACHING_SUPPORTED,
            flagValue(LdInfoControllerIds::ATTR_NAME_SSD_CACHING_SUPPORTED, true));

    // Cleared before publishing because the helpers leave attributes out when they do not apply.
    // Without this, a drive whose cache was removed would keep the state and LUN numbers of an
    // earlier read.
    ldiRemoveAttributes(
        drive,
        {LdInfoIds::ATTR_NAME_CACHING_ASSOCIATION, LdInfoIds::ATTR_NAME_PRIMARY_LUN,
         LdInfoIds::ATTR_NAME_CACHE_LUN, LdInfoIds::ATTR_NAME_LU_CACHE_STATE,
         LdInfoIds::ATTR_NAME_CACHE_ALGORITHM, LdInfoIds::ATTR_NAME_CACHE_WRITE_POLICY,
         LdInfoIds::ATTR_NAME_SSD_CACHING_CACHE_LINE_SIZE_KB,
         LdInfoIds::ATTR_NAME_DIRTY_CACHE_LINES, LdInfoIds::ATTR_NAME_STARTING_DIRTY_CACHE_LINES,
         LdInfoIds::ATTR_NAME_CACHE_FLUSH_PROGRESS_PERCENT});

    bool ssdCache = false;
    if (ssdCaching) {
        ssdCache = ldkPublishSsdCaching(drive, controller, config);
    } else {
        // The controller does not report SSD caching, yet the drive's record may still carry a
        // cache role. The association published from it is what publishStatusDetails uses to mark
        // the drive as unsupported on this controller.
        const unsigned bits = unsigned(ldiMember(config, LDK_LU_CACHE_BITS, 1));
        if (ldiMember(config, LDK_FIXED_LENGTH, 4) > LDK_CACHE_FIELDS_LENGTH && bits != 0) {
            const uint16_t other = uint16_t(ldiMember(config, LDK_OTHER_UNIT, 2));
            // Bits that are set without either role bit publish nothing, not even the association
            // none.
            if ((bits & 0x03u) != 0) {
                // With at least one role bit known to be set, a clear bit 0 means a primary LUN.
                // The same flag, negated, tells ldkPublishAssociation which side the drive is on.
                ssdCache = (bits & 0x01u) == 0;
                ldkPublishAssociation(drive, !ssdCache, drive.getDriveNumber(), other);
                ldkPublishWritePolicy(drive, config);
            }
        } else {
            ldkPublishNone(drive);
        }
    }

    // The first match wins: SSD cache, then controller cache, then I/O bypass. A primary drive
    // with an enabled array accelerator is shown as using the SSD cache, and the bypass bit counts
    // only when neither cache serves the drive.
    const char *inEffect = LdInfoIds::ATTR_VALUE_LOGICAL_DRIVE_ACCELERATOR_ALL_DISABLED;
    if (ssdCache)
        inEffect = LdInfoIds::ATTR_VALUE_LOGICAL_DRIVE_ACCELERATOR_SSD_CACHE;
    else if (accelerator)
        inEffect = LdInfoIds::ATTR_VALUE_LOGICAL_DRIVE_ACCELERATOR_CONTROLLER_CACHE;
    else if ((ldiMember(config, LDK_MORE_UNIT_FLAGS, 1) & 0x08u) != 0)
        inEffect = LdInfoIds::ATTR_VALUE_LOGICAL_DRIVE_ACCELERATOR_IO_BYPASS;
    publishText(drive, LdInfoIds::ATTR_NAME_LOGICAL_DRIVE_ACCELERATOR, inEffect);
}

} // namespace Operations
