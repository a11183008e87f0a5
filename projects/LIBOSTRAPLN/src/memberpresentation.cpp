/*
 * Turns the hexadecimal text of a structure member into the text a reader sees next to it.
 * formatStructureMemberValue is the way in: it looks the member's name up in an index built once
 * from the two constant tables, and the first rule that fits the offset decides the result through
 * memberRuleText. A name no rule settles is still shown in decimal when it has one of the two
 * offset prefixes or is listed as a count. Anything else gives an empty string, meaning there is
 * no readable value. Numeric results all rest on parseHex64, which accepts any text and never
 * reports an error.
 */
#include "reportpresentation.h"

#include "stringutils.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The readable value shown beside a structure member's raw hexadecimal one:
// sizes, times and percentages with their units, decimal counts, SAS
// addresses and the names of enumerated states.
namespace OSTRAPLN_PRIVATE {

namespace {

enum MemberRuleKind {
    // The value in decimal followed by the rule's suffix.
    MEMBER_DECIMAL,
    // Tenths of a second, shown in whole seconds.
    MEMBER_TENTHS,
    // A count of the rule's units, shown as a byte size.
    MEMBER_BYTES,
    // The first eight bytes of a byte list as 16 hex digits.
    MEMBER_ADDRESS,
    // The text of the value's number in the rule's list.
    MEMBER_NAMED,
    // Sixteen KiB per unit, 1040 KiB when unset.
    MEMBER_BYPASS_LIMIT,
    // No readable value.
    MEMBER_NONE,
};

// One number and its text. The text is a borrowed pointer to a string literal, so nothing here is
// freed.
struct MemberNumberText {
    unsigned long long number;
    const char *text;
};

// A view of a row table whose length is no longer part of its type. It does not own the rows, so
// they must outlive it; the tables below have static storage. The last field is the text for a
// number that no row lists.
struct MemberNames {
    const MemberNumberText *rows;
    std::size_t count;
    const char *otherwise;
};

// N is deduced from the array, so the count follows when a row is added or removed.
template <std::size_t N>
constexpr MemberNames memberNames(const MemberNumberText (&rows)[N], const char *otherwise) {
    return MemberNames{rows, N, otherwise};
}

const MemberNumberText MEMBER_LU_CACHE_VERSIONS[] = {
    {1, "Write-thru only"},
    {2, "Write-thru and Write-back"},
};
const MemberNumberText MEMBER_CONNECTION_MODES[] = {{0, "RAID"}, {1, "HBA"}, {2, "Mixed"}};
const MemberNumberText MEMBER_BACKUP_POWER_STATES[] = {
    {0, "Uninitialized"}, {1, "Disconnected"}, {2, "Charging"},       {3, "Charged"},
    {4, "Not Charged"},   {5, "Hot Removed"},  {6, "Charge Timeout"}, {7, "Failure"},
};
// Rows hold the parsed number, not the digits of the report: a raw "0x0A" parses to 10 and so
// finds "6 Gbps".
const MemberNumberText MEMBER_RATE_LIMITS[] = {
    {0, "Unknown"}, {8, "1.5 Gbps"}, {9, "3 Gbps"},
    {10, "6 Gbps"}, {11, "12 Gbps"}, {12, "24 Gbps"},
};

const MemberNames MEMBER_LU_CACHE_NAMES = memberNames(MEMBER_LU_CACHE_VERSIONS, "Unknown");
const MemberNames MEMBER_CONNECTION_NAMES = memberNames(MEMBER_CONNECTION_MODES, "Unknown");
const MemberNames MEMBER_BACKUP_POWER_NAMES = memberNames(MEMBER_BACKUP_POWER_STATES, "Unknown");
const MemberNames MEMBER_RATE_LIMIT_NAMES = memberNames(MEMBER_RATE_LIMITS, "Invalid");

// Which of the later fields count depends on the kind. The suffix is used by the decimal, tenths
// and bypass-limit kinds, unitBytes only by MEMBER_BYTES, and names only by MEMBER_NAMED, where it
// must not be null because it is dereferenced unchecked.
struct MemberRule {
    const char *name;
    // The member's offset the rule is for; null for every offset.
    const char *offset;
    MemberRuleKind kind;
    const char *suffix;
    // Bytes per counted unit: with 512, a raw "0x800" is 2048 units, or 1048576 bytes.
    unsigned long long unitBytes;
    const MemberNames *names;
};

// The first row whose name (and offset) matches applies.
const MemberRule MEMBER_RULES[] = {
    {"wBlockSize", nullptr, MEMBER_DECIMAL, " Bytes Per Block", 0, nullptr},
    {"dwTotalBlocks", nullptr, MEMBER_NONE, "", 0, nullptr},
    {"dwRISSize", nullptr, MEMBER_BYTES, "", 512, nullptr},
    {"dwExpansionMemorySize", nullptr, MEMBER_BYTES, "", 1024, nullptr},
    {"wDaughterboardSizeInMB", nullptr, MEMBER_BYTES, "", 1048576, nullptr},
    {"dwMaximumSafeFullStripeSizeMB", nullptr, MEMBER_BYTES, "", 1048576, nullptr},
    {"bLUCacheVersion", nullptr, MEMBER_NAMED, "", 0, &MEMBER_LU_CACHE_NAMES},
    {"wSurfaceDelay", nullptr, MEMBER_TENTHS, " second(s)", 0, nullptr},
    {"dwDuration", nullptr, MEMBER_TENTHS, " second(s)", 0, nullptr},
    {"dwElapsed", nullptr, MEMBER_TENTHS, " second(s)", 0, nullptr},
    {"wTimerRemaining", "98", MEMBER_TENTHS, " second(s)", 0, nullptr},
    {"dwLastBackupTime", nullptr, MEMBER_DECIMAL, " millisecond(s)", 0, nullptr},
    {"dwLastRestoreTime", nullptr, MEMBER_DECIMAL, " millisecond(s)", 0, nullptr},
    {"wTimerRemaining", "2", MEMBER_DECIMAL, " minute(s)", 0, nullptr},
    {"wMNPDelay", nullptr, MEMBER_DECIMAL, " minute(s)", 0, nullptr},
    {"dwMaxCoalesceDelay", nullptr, MEMBER_DECIMAL, " microseconds", 0, nullptr},
    {"bPercentWriteCache", nullptr, MEMBER_DECIMAL, "%", 0, nullptr},
    {"bPercentReadCache", nullptr, MEMBER_DECIMAL, "%", 0, nullptr},
    {"bDefaultPercentReadCache", nullptr, MEMBER_DECIMAL, "%", 0, nullptr},
    {"bDefaultPercentWriteCache", nullptr, MEMBER_DECIMAL, "%", 0, nullptr},
    {"bInitializationPercentageComplete", nullptr, MEMBER_DECIMAL, "%", 0, nullptr},
    {"bSASAddress", nullptr, MEMBER_ADDRESS, "", 0, nullptr},
    {"bWWID", nullptr, MEMBER_ADDRESS, "", 0, nullptr},
    {"bWWIDNumber", nullptr, MEMBER_ADDRESS, "", 0, nullptr},
    {"bPortName", "36", MEMBER_ADDRESS, "", 0, nullptr},
    {"bConnectionMode", nullptr, MEMBER_NAMED, "", 0, &MEMBER_CONNECTION_NAMES},
    {"bConnectorMode", nullptr, MEMBER_NAMED, "", 0, &MEMBER_CONNECTION_NAMES},
    {"dwBigBlockCacheLineBypassLimit", nullptr, MEMBER_BYPASS_LIMIT, " KiB", 0, nullptr},
    {"bBackupPowerStatus", nullptr, MEMBER_NAMED, "", 0, &MEMBER_BACKUP_POWER_NAMES},
    {"bHighRateLimitDefault", nullptr, MEMBER_NAMED, "", 0, &MEMBER_RATE_LIMIT_NAMES},
};

// Counts shown in decimal.
const char *const MEMBER_COUNTS[] = {
    "bBackedOutWriteDrives",
    "bBayCount",
    "bBoxIndex",
    "bBussesForICL",
    "bCacheBatteryCount",
    "bConfiguredLogicalDrives",
    "bControllerSlotNumber",
    "bDrivesPerBus",
    "bEnclosureCount",
    "bEntrySize",
    "bExpanderCount",
    "bExternalPortCount",
    "bFibreChipCount",
    "bInternalPortCount",
    "bMaxCoalesceCommands",
    "bMaxErrorLogEntries",
    "bMemorySizeShiftFactor",
    "bMinimumRequestsForImplicitPathChange",
    "bPCISlot",
    "bPhysicalBay",
    "bPhysicalBox",
    "bSCSIBus",
    "bSCSIChipCount",
    "bSCSIID",
    "bSCSIInitiatorID",
    "bSCSILUN",
    "bSCSITargetID",
    "bSEPCount",
    "bSnapshotRISCounter",
    "dwErrorsLogged",
    "dwFixedStructureLength",
    "dwHotPlugCount",
    "dwIRQDeglitchCount",
    "dwInitiatorCount",
    "dwInterruptCount",
    "dwMaximumBlocks",
    "dwTotalStructureLength",
    "wAlarmCount",
    "wBadTargetCount",
    "wBatteryCount",
    "wBusFaults",
    "wDriveRebuildCount",
    "wEntryCount",
    "wExtendedLogicalUnitCount",
    "wFailedBatteries",
    "wMaxDriverRequests",
    "wMaximumLogicalDevicesSupported",
    "wMaximumPhysicalDevicesSupported",
    "wMaximumPhysicalDrivesPerLogicalUnit",
    "wPHYCount",
    "wParityReadErrors",
    "wParityWriteErrors",
    "wSeekCount",
    "wSpinRetries",
    "wTotalNumberOfBackups",
    "bGBProcessorVersionMajor",
    "bGBProcessorVersionMinor",
    "sBoardConfigurationHash",
    "wExtendedPCISlot",
};

// A text shorter than the prefix compares unequal, so it needs no length check of its own.
bool memberStartsWith(const std::string &text, const char *prefix) {
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// The rules by member name, each name's rows in table order, and the counts:
// every structure member of a report is looked up here.
struct MemberRuleIndex {
    // The pointers lead into MEMBER_RULES, which lives as long as the program. Keeping each name's
    // rows in table order matters because the lookup stops at the first fit: a row without an
    // offset placed before one with an offset would hide it.
    std::unordered_map<std::string, std::vector<const MemberRule *>> rules;
    std::unordered_set<std::string> counts;

    MemberRuleIndex() {
        for (const MemberRule &rule : MEMBER_RULES)
            rules[rule.name].push_back(&rule);
        for (const char *count : MEMBER_COUNTS)
            counts.insert(count);
    }
};

const MemberRuleIndex &memberRuleIndex() {
    // Built on the first call and then shared. The language makes this initialization happen once
    // even when several threads arrive together, and the index is const afterwards.
    static const MemberRuleIndex index;
    return index;
}

bool memberIsCount(const std::string &name) { return memberRuleIndex().counts.count(name) != 0; }

// The two digits of each of the first eight bytes, when the list holds them.
std::string memberAddress(const std::string &value) {
    // The last pair read sits at positions 37 and 38, so at least 39 characters are needed. A
    // shorter list gives an empty text, not a partial address.
    if (value.size() <= 38)
        return std::string();
    std::string digits;
    // Each element takes five characters, a two-character prefix, two digits and a separator. In
    // "0x50 0x01 ..." the digits are at 2 and 7, and so on up to 37, which makes eight steps. The
    // pairs are copied as they stand, without a check that they are hex digits.
    for (std::size_t at = 2; at <= 37; at += 5)
        digits += value.substr(at, 2);
    return digits;
}

std::string memberRuleText(const MemberRule &rule, const std::string &value) {
    // Parsed before the kind is known. For an address list this yields just the first element,
    // which that kind ignores.
    const unsigned long long number = parseHex64(value);
    switch (rule.kind) {
    case MEMBER_DECIMAL:
        return std::to_string(number) + rule.suffix;
    case MEMBER_TENTHS:
        // Integer division drops the remaining tenths: "0x19" is 25 and shows as "2 second(s)".
        return std::to_string(number / 10) + rule.suffix;
    case MEMBER_BYTES:
        return formatByteSize(static_cast<int64_t>(number * rule.unitBytes), true, false, false);
    case MEMBER_ADDRESS:
        return memberAddress(value);
    case MEMBER_NAMED:
        // The first row with the number wins. With the connection modes, "0x01" gives "HBA", while
        // "0x05" has no row and gives "Unknown".
        for (std::size_t i = 0; i < rule.names->count; ++i)
            if (rule.names->rows[i].number == number)
                return rule.names->rows[i].text;
        return rule.names->otherwise;
    case MEMBER_BYPASS_LIMIT:
        // "0x20" is 32 units and shows as "512 KiB". An empty value and an explicit zero both
        // count as unset.
        return std::to_string(value.empty() || number == 0 ? 1040 : number * 16) + rule.suffix;
    case MEMBER_NONE:
        // Leads to the empty string below. As the rule has already matched by then, the prefix and
        // count checks in formatStructureMemberValue are not tried for such a member.
        break;
    }
    return std::string();
}

} // namespace

// Reads an optional 0x or 0X and then digits up to the first character that is not one: "0x1F"
// gives 31 and "12 34" gives 18. Text without leading digits gives 0, so a caller cannot tell it
// from a real zero. Beyond 16 significant digits only the low 64 bits remain.
unsigned long long parseHex64(const std::string &value) {
    std::size_t at = value.compare(0, 2, "0x") == 0 || value.compare(0, 2, "0X") == 0 ? 2 : 0;
    unsigned long long number = 0;
    for (; at < value.size() && Common::hexDigitValue(value[at]) >= 0; ++at)
        number = number * 16 + static_cast<unsigned>(Common::hexDigitValue(value[at]));
    return number;
}

std::string hexToDecimalText(const std::string &value) { return std::to_string(parseHex64(value)); }

// The offset is compared as text, so it must be written as in the table: "98" picks the tenths
// rule of wTimerRemaining and "2" the minutes rule.
std::string formatStructureMemberValue(const std::string &name, const std::string &value,
                                       const std::string &offset) {
    const MemberRuleIndex &index = memberRuleIndex();
    const auto named = index.rules.find(name);
    if (named != index.rules.end())
        for (const MemberRule *rule : named->second)
            if (rule->offset == nullptr || offset == rule->offset)
                return memberRuleText(*rule, value);
    // Also reached by a name that has rules when none fits the offset. For wTimerRemaining at some
    // other offset neither the prefixes nor the counts apply, so the result is empty.
    if (memberStartsWith(name, "dwOffsetTo") || memberStartsWith(name, "wOffsetTo") ||
        memberIsCount(name))
        return hexToDecimalText(value);
    return std::string();
}

} // namespace OSTRAPLN_PRIVATE
