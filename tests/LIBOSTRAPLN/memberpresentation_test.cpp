/*
 * Checks how raw structure values become report text. The first table pairs a member name, a raw
 * value and an offset with the text to show, where an empty text means there is none; the second
 * covers the hexadecimal reading that turns raw texts into numbers. A new presentation rule needs
 * a row in the first table, and a change to the number parsing can show up in both.
 */
#include "reportpresentation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace PLN = OSTRAPLN_PRIVATE;

} // namespace

// Every rule of the member table, its offsets and its edges.
TEST(MemberValues, EveryRule) {
    // Each byte takes four characters and a space, so the eight make 39 characters. The row that
    // keeps 38 loses the last digit, leaving the eighth byte incomplete, and no address is shown.
    // Bytes after the eighth are ignored.
    const std::string eightBytes = "0x50 0x01 0x43 0x80 0x12 0x34 0x56 0x78";
    // The offset matters for a few names only: 0x1E in wTimerRemaining reads as 3 seconds at
    // offset 98, as 30 minutes at offset 2 and as nothing at 4, and bPortName is an address only
    // at 36.
    struct Case {
        const char *name;
        std::string value;
        const char *offset;
        const char *text;
    };
    // Values are hexadecimal even without a prefix, so "10" shows as 16. Tenths of a second are
    // cut, not rounded: 0x64 is 100 and gives 10 seconds, 0x9 gives 0. dwRISSize counts units of
    // 512 bytes, so 0x800, or 2048, is 1 MiB. The bypass limit counts units of 16 KiB: 0x40 is 64
    // and gives 1024 KiB, while zero or an empty text gives 1040 KiB.
    const Case cases[] = {
        {"wBlockSize", "0x200", "0", "512 Bytes Per Block"},
        {"wBlockSize", "none", "0", "0 Bytes Per Block"},
        {"dwTotalBlocks", "0x200", "0", ""},
        {"dwRISSize", "0x800", "0", "1 MiB"},
        {"dwExpansionMemorySize", "0x3", "0", "3 KiB"},
        {"wDaughterboardSizeInMB", "0x800", "0", "2 GiB"},
        {"dwMaximumSafeFullStripeSizeMB", "0x3", "0", "3 MiB"},
        {"bLUCacheVersion", "0x1", "0", "Write-thru only"},
        {"bLUCacheVersion", "0x02", "0", "Write-thru and Write-back"},
        {"bLUCacheVersion", "0x3", "0", "Unknown"},
        {"wSurfaceDelay", "0x64", "0", "10 second(s)"},
        {"wSurfaceDelay", "0x9", "0", "0 second(s)"},
        {"dwDuration", "0x96", "0", "15 second(s)"},
        {"dwElapsed", "0x14", "0", "2 second(s)"},
        {"wTimerRemaining", "0x1E", "98", "3 second(s)"},
        {"wTimerRemaining", "0x1E", "2", "30 minute(s)"},
        {"wTimerRemaining", "0x1E", "4", ""},
        {"dwLastBackupTime", "0x3E8", "0", "1000 millisecond(s)"},
        {"dwLastRestoreTime", "0x0", "0", "0 millisecond(s)"},
        {"wMNPDelay", "0x3C", "0", "60 minute(s)"},
        {"dwMaxCoalesceDelay", "0xFA", "0", "250 microseconds"},
        {"bPercentWriteCache", "0x32", "0", "50%"},
        {"bPercentReadCache", "0x19", "0", "25%"},
        {"bDefaultPercentReadCache", "0x64", "0", "100%"},
        {"bDefaultPercentWriteCache", "0x0", "0", "0%"},
        {"bInitializationPercentageComplete", "0x4B", "0", "75%"},
        {"dwOffsetToDriveMap", "0x10", "0", "16"},
        {"wOffsetToName", "10", "0", "16"},
        {"bdwOffsetTo", "0x10", "0", ""},
        {"bBackedOutWriteDrives", "0x10", "0", "16"},
        {"bSCSIID", "0x7", "0", "7"},
        {"sBoardConfigurationHash", "0xFFFFFFFFFFFFFFFF", "0", "18446744073709551615"},
        {"wExtendedPCISlot", "0x3", "0", "3"},
        {"bBayCounts", "0x10", "0", ""},
        {"bSASAddress", eightBytes, "0", "5001438012345678"},
        {"bSASAddress", eightBytes.substr(0, 38), "0", ""},
        {"bSASAddress", eightBytes + " 0x9A 0xBC", "0", "5001438012345678"},
        {"bWWID", "0xab 0xcd 0xef 0x01 0x23 0x45 0x67 0x89", "0", "abcdef0123456789"},
        {"bWWIDNumber", eightBytes, "0", "5001438012345678"},
        {"bPortName", eightBytes, "36", "5001438012345678"},
        {"bPortName", eightBytes, "35", ""},
        {"bConnectionMode", "0x0", "0", "RAID"},
        {"bConnectionMode", "0x1", "0", "HBA"},
        {"bConnectorMode", "0x2", "0", "Mixed"},
        {"bConnectorMode", "0x3", "0", "Unknown"},
        {"dwBigBlockCacheLineBypassLimit", "0", "0", "1040 KiB"},
        {"dwBigBlockCacheLineBypassLimit", "", "0", "1040 KiB"},
        {"dwBigBlockCacheLineBypassLimit", "0x40", "0", "1024 KiB"},
        {"bBackupPowerStatus", "none", "0", "Uninitialized"},
        {"bBackupPowerStatus", "0x1", "0", "Disconnected"},
        {"bBackupPowerStatus", "0x2", "0", "Charging"},
        {"bBackupPowerStatus", "0x3", "0", "Charged"},
        {"bBackupPowerStatus", "0x4", "0", "Not Charged"},
        {"bBackupPowerStatus", "0x5", "0", "Hot Removed"},
        {"bBackupPowerStatus", "0x6", "0", "Charge Timeout"},
        {"bBackupPowerStatus", "0x7", "0", "Failure"},
        {"bBackupPowerStatus", "0x8", "0", "Unknown"},
        {"bHighRateLimitDefault", "0x0", "0", "Unknown"},
        {"bHighRateLimitDefault", "0x8", "0", "1.5 Gbps"},
        {"bHighRateLimitDefault", "0x9", "0", "3 Gbps"},
        {"bHighRateLimitDefault", "0xA", "0", "6 Gbps"},
        {"bHighRateLimitDefault", "0xb", "0", "12 Gbps"},
        {"bHighRateLimitDefault", "0xC", "0", "24 Gbps"},
        {"bHighRateLimitDefault", "0x7", "0", "Invalid"},
        {"uiTemperature", "0x29", "12", ""},
        {"", "0x1", "0", ""},
    };
    // The name, value and offset are printed on failure, because many rows share a name and differ
    // only in the other two.
    for (const Case &c : cases)
        EXPECT_EQ(c.text, PLN::formatStructureMemberValue(c.name, c.value, c.offset))
            << c.name << " " << c.value << " at " << c.offset;
}

// Hexadecimal texts with or without "0x", up to the first other character.
TEST(MemberValues, HexadecimalTexts) {
    // Reading stops at the first character that is no hexadecimal digit, so "0x1G" is 1 and a list
    // of bytes gives its first byte. A text without leading digits is 0, and so is "x1", since x
    // alone is no prefix.
    const std::vector<std::pair<std::string, unsigned long long>> cases = {
        {"0x200", 0x200},    {"200", 0x200}, {"0XfF", 0xff}, {"0x1G", 1},
        {"0x", 0},           {"", 0},        {"x1", 0},      {"0x0000000000000010", 16},
        {"0x50 0x01", 0x50},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.second, PLN::parseHex64(c.first)) << c.first;
        // The decimal text must agree with the parsed number for every input, including those that
        // read as 0.
        EXPECT_EQ(std::to_string(c.second), PLN::hexToDecimalText(c.first)) << c.first;
    }
}
