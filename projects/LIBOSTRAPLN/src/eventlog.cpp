/*
 * Decodes a binary event log image into entries of readable text. decodeEventLog finds the serial
 * number, the event count and the start slot, then walks the ring of slots and has
 * formatEventDetail turn each slot into a time, three names and a detail line. The names come from
 * three global maps, which initEventStrings fills from the tables here, so it has to run before
 * the first decoding; without it those names stay empty. The detail lines need no map: they are
 * built from the slot's parameters by a table of formatting functions.
 */
#include "eventlog.h"

#include "lcngordr.h"
#include "plreporthelper.h"
#include "stringutils.h"

#include <cstdint>
#include <cstring>

namespace OSTRAPLN_PRIVATE {

// Keyed by the plain class code, while the two maps below pack several codes into one number.
// Filling and looking up must both go through subclassKey and detailKey, or the keys would not
// meet.
Common::map<unsigned short, std::string> eventClassStrings;
Common::map<unsigned int, std::string> eventSubClassStrings;
Common::map<unsigned long long, std::string> eventDetailStrings;

namespace {

struct ClassRow {
    unsigned short eventClass;
    const char *text;
};

struct SubclassRow {
    unsigned short eventClass;
    unsigned short subclass;
    const char *text;
};

// A detail code means nothing without its class and subclass: detail 0 is "Removed." for (1, 0)
// but "Fan failed." for (2, 2).
struct DetailRow {
    unsigned short eventClass;
    unsigned short subclass;
    unsigned short detail;
    const char *text;
};

// The texts of the event codes, by class, subclass and detail code, byte for
// byte as the report shows them (trailing periods and blanks included).
// clang-format off
const ClassRow CLASS_ROWS[] = {
    {0, "Event Notifier"},
    {1, "Hot Plug"},
    {2, "Hardware"},
    {3, "Environment"},
    {4, "Physical Drive"},
    {5, "Logical Drive"},
    {6, "Redundant Ctrl"},
    {7, "Chim Adapter"},
    {8, "FC HBA/CISS"},
    {9, "LLPI"},
    {11, "Serial Output"},
    {12, "FW Errors"},
    {13, "Controller Firmware"},
};
// A class may lack rows here: class 9 has a name but no subclass text, so its events show an empty
// subclass name.
const SubclassRow SUBCLASS_ROWS[] = {
    {0, 0, "Status"},
    {0, 1, "Error"},
    {1, 0, "Physical Drive Change"},
    {1, 1, "Power Supply"},
    {1, 2, "Fan"},
    {1, 3, "UPS Status"},
    {1, 4, "Redundant Ctlr"},
    {1, 5, "Non Disk"},
    {1, 6, "Storage Box or Cabling"},
    {1, 7, "Path Change"},
    {1, 8, "Battery Removed"},
    {2, 0, "Cables"},
    {2, 1, "Memory"},
    {2, 2, "Fan"},
    {2, 3, "VRM"},
    {2, 4, "Cache Module"},
    {2, 5, "SCSI Bus"},
    {2, 6, "SAS Link"},
    {2, 7, "Redundant Cabling"},
    {2, 8, "Host Errors"},
    {2, 9, "SCSI Enclosure Processor (SEP) Events"},
    {3, 0, "Temperature"},
    {3, 1, "Power Supply"},
    {3, 2, "Chassis"},
    {3, 3, "AC Power"},
    {3, 4, "Controller Temperature"},
    {4, 0, "Drive State"},
    {4, 1, "Informational"},
    {4, 2, "Physical Drive Zenta Carrier Authentication"},
    {5, 0, "Status"},
    {5, 1, "Error"},
    {5, 2, "Surface Analysis"},
    {5, 3, "Snapshot Unit"},
    {5, 4, "Snapshot Resource Unit"},
    {6, 0, "Status"},
    {7, 0, "Init State"},
    {7, 1, "PAC State"},
    {7, 2, "PAC Target"},
    {8, 0, "Path Mode Change"},
    {8, 1, "Path Status Change"},
    {8, 2, "HW Error"},
    {8, 3, "Logical Drive"},
    {11, 0, "Data Available"},
    {11, 1, "No Data"},
    {12, 0, "FW Lockup"},
    {13, 0, "Firmware"},
};
// Detail codes may have gaps, as (1, 6) goes from 5 to 8 and (8, 0) from 1 to 80, so rows are
// found by key and not by position. Classes 11 and 12 have no row, nor have (2, 0) and (2, 1):
// their events get an empty summary but can still have a detail line.
const DetailRow DETAIL_ROWS[] = {
    {0, 0, 0, "No events."},
    {0, 0, 1, "Disabled."},
    {0, 0, 2, "Event timeout. No events to report."},
    {0, 1, 0, "Queue overflow"},
    {1, 0, 0, "Removed."},
    {1, 0, 1, "Inserted."},
    {1, 0, 2, "Table overflow."},
    {1, 1, 0, "Removed."},
    {1, 1, 1, "Inserted."},
    {1, 2, 0, "Removed."},
    {1, 2, 1, "Inserted."},
    {1, 3, 0, "Removed."},
    {1, 3, 1, "Connected."},
    {1, 4, 0, "Removed."},
    {1, 4, 1, "Inserted."},
    {1, 5, 0, "Removed."},
    {1, 5, 1, "Inserted."},
    {1, 6, 0, "Removed."},
    {1, 6, 1, "Inserted."},
    {1, 6, 2, "IO module removed."},
    {1, 6, 3, "IO module added."},
    {1, 6, 4, "Storage repaired."},
    {1, 6, 5, "IO module repaired."},
    {1, 6, 8, "Controller removed."},
    {1, 6, 9, "Controller inserted."},
    {1, 7, 0, "Path removed."},
    {1, 8, 0, "Removed."},
    {1, 8, 1, "Inserted."},
    {2, 2, 0, "Fan failed."},
    {2, 2, 1, "Fan degraded."},
    {2, 2, 2, "Fan OK."},
    {2, 3, 0, "VRM Removed."},
    {2, 3, 1, "VRM Inserted."},
    {2, 3, 2, "VRM Failed."},
    {2, 3, 3, "VRM OK."},
    {2, 4, 0, "Disabled."},
    {2, 4, 1, "Enabled."},
    {2, 4, 2, "Missing."},
    {2, 4, 3, "Failed."},
    {2, 4, 4, "Cache missing."},
    {2, 4, 5, "Cache Module memory missing."},
    {2, 5, 0, "SCSI bus speed downshift."},
    {2, 6, 0, "Errors exceeded."},
    {2, 6, 1, "Ctlr to external box."},
    {2, 6, 2, "Ctlr to internal device."},
    {2, 6, 3, "Ctlr to on board expander."},
    {2, 6, 4, "Expander to external box."},
    {2, 6, 5, "Expander to internal device."},
    {2, 6, 6, "Box to box."},
    {2, 6, 7, "Box to bay."},
    {2, 6, 8, "Ctlr to switch expander phy errors exceeded."},
    {2, 6, 9, "Switch expander to box."},
    {2, 6, 10, "Expander link down."},
    {2, 6, 11, "Expander link up."},
    {2, 7, 0, "Unsupported redundant cabling configuration."},
    {2, 8, 0, "Excess PCI-E Errors."},
    {2, 9, 0, "Enclosure IO management module operational."},
    {2, 9, 1, "Enclosure IO management module failed."},
    {2, 9, 2, "Enclosure IO management box failed."},
    {3, 0, 0, "Temp limit."},
    {3, 0, 1, "Temp warning."},
    {3, 0, 2, "Temp OK."},
    {3, 1, 0, "PS error."},
    {3, 1, 2, "PS OK."},
    {3, 2, 0, "Door open."},
    {3, 2, 2, "Door closed."},
    {3, 3, 0, "AC failure."},
    {3, 3, 1, "Battery low."},
    {3, 4, 0, "Temp limit."},
    {3, 4, 1, "Temp warning."},
    {3, 4, 2, "Temp OK."},
    {4, 0, 0, "Drive failed."},
    {4, 0, 1, "Predictive failure."},
    {4, 0, 2, "Drive offline."},
    {4, 0, 3, "Drive online."},
    {4, 0, 4, "Drive at 0 percent usage left."},
    {4, 1, 0, "Error log update occurred."},
    {4, 1, 1, "FW update recommended."},
    {4, 1, 2, "Drive not supported."},
    {4, 1, 3, "Usage threshold exceeded."},
    {4, 2, 0, "Authentication failed."},
    {5, 0, 0, "State change."},
    {5, 0, 1, "Media replaced."},
    {5, 0, 2, "Rebuild aborted due to read error."},
    {5, 0, 3, "Rebuild aborted due to write error."},
    {5, 0, 4, "Rebuild completed with errors."},
    {5, 1, 0, "IO fatal error."},
    {5, 1, 1, "Read error during rebuild."},
    {5, 2, 0, "Initialization complete."},
    {5, 2, 1, "Uncorrectable read error."},
    {5, 2, 2, "Uncorrectable error condition has ended."},
    {5, 2, 3, "Inconsistent data. Note: not valid for RAID 1, 1+0 volumes."},
    {5, 2, 4, "Inconsistent stripe in RAID6 volume has been repaired.Note: not valid for RAID 1, 1+0 volumes."},
    {5, 2, 5, "Inconsistent stripe in RAID4/5/6/40/50/60 volume has been repaired. Note: not valid for RAID 1, 1+0 volumes."},
    {5, 2, 6, "Parity initialization forced complete."},
    {5, 2, 7, "Surface Analysis pass information."},
    {5, 3, 0, "Unit created."},
    {5, 3, 1, "Unit failed."},
    {5, 3, 2, "Unit promoted."},
    {5, 3, 3, "Unit detached."},
    {5, 3, 4, "Unit deleted."},
    {5, 3, 5, "Possible corruption."},
    {5, 3, 6, "Snapshot disabled."},
    {5, 3, 7, "Performing restore."},
    {5, 3, 8, "Restore started."},
    {5, 3, 9, "Restore aborted."},
    {5, 4, 0, "Unit OK."},
    {5, 4, 1, "Unit failed."},
    {5, 4, 2, "Approaching limit."},
    {5, 4, 3, "Unit deleted."},
    {5, 4, 4, "Limit reached."},
    {6, 0, 0, "Status change."},
    {7, 0, 0, "CHIM init state: failed."},
    {7, 1, 0, "CHIM PAC state: failed."},
    {7, 2, 0, "PAC target removed."},
    {7, 2, 1, "PAC target inserted."},
    {8, 0, 0, "Path active."},
    {8, 0, 1, "Path standby."},
    {8, 0, 80, "Path preferred active."},
    {8, 0, 81, "Path preferred standby."},
    {8, 1, 0, "Path status OK."},
    {8, 1, 1, "Path status Failed."},
    {8, 1, 2, "Path status Degraded."},
    {8, 2, 0, "FC parity error."},
    {8, 3, 0, "New logical device."},
    {8, 3, 1, "Logical device gone."},
    {13, 0, 0, "Firmware Flashed"},
};
// clang-format on

const char *const LOGICAL_DRIVE_STATUS_TEXTS[] = {
    "Logical drive OK",
    "Logical drive failed",
    "Logical drive not configured",
    "Logical drive is degraded",
    "Logical drive is ready for recovery operation",
    "Logical drive is currently recovering",
    "Wrong physical drive was replaced",
    "A physical drive is not properly connected",
    "Hardware is overheating",
    "Hardware has overheated",
    "Logical drive is currently expanding",
    "Logical drive is not yet available",
    "Logical drive is queued for expansion",
    "Logical drive is disabled due to a SCSI ID conflict",
    "Logical drive has been ejected via the Eject/Accept Drives command",
    "Logical drive is undergoing a background erase process",
};

// The texts of spare status bits 0 to 5.
const char *const SPARE_STATUS_BIT_TEXTS[] = {
    "One or more spare drive(s) assigned.",
    "Online spare drive is rebuilding.",
    "At least one activated online spare drive is completely rebuilt.",
    "At least one activated online spare drive has failed.",
    "At least one designated physical drive is currently activated as an online spare for this "
    "logical drive.",
    "At least one of the physical drives designated as an online spare drive has not been "
    "activated and is currently available for activation.",
};

// The first value that is no longer a time of day: 86399 is still 23:59:59.
const unsigned int SECONDS_PER_DAY = 86400;

// The slot's fields: the codes, five parameters, the date and the time of day.
const std::size_t SLOT_CLASS = 0;
const std::size_t SLOT_SUBCLASS = 2;
const std::size_t SLOT_DETAIL = 4;
// Five parameters of four bytes each fill bytes 8 to 27, right up to the date at 28.
const std::size_t SLOT_PARAMETERS = 8;
const std::size_t SLOT_PARAMETER_COUNT = 5;
const std::size_t SLOT_DATE = 28;
const std::size_t SLOT_TIME = 32;

// The bytes are copied instead of read through a cast pointer, since an offset in the image need
// not suit the alignment of the integer. A byte swap is its own inverse, so the conversion to
// big-endian also serves to read a big-endian field: the bytes 01 06 give 0x0106.
uint16_t bigEndianField16(const unsigned char *bytes, std::size_t offset) {
    uint16_t raw = 0;
    std::memcpy(&raw, bytes + offset, sizeof(raw));
    return Common::toBigEndian16(raw);
}

uint32_t bigEndianField32(const unsigned char *bytes, std::size_t offset) {
    uint32_t raw = 0;
    std::memcpy(&raw, bytes + offset, sizeof(raw));
    return Common::toBigEndian32(raw);
}

unsigned int subclassKey(unsigned short eventClass, unsigned short subclass) {
    // The cast comes before the shift because an unsigned short would be promoted to int, where a
    // class of 0x8000 or more would reach the sign bit. Class 1, subclass 6 gives 0x00010006.
    return (static_cast<unsigned int>(eventClass) << 16) | subclass;
}

// The class stands from bit 24 up, the subclass in bits 16 to 23, the detail in bits 0 to 15: (1,
// 6, 9) gives 0x01060009. A subclass taken from a slot must be checked first, since (0, 0x106, 9)
// would give the same number. The key is wider than 32 bits because a 16-bit class shifted by 24
// needs 40.
unsigned long long detailKey(unsigned short eventClass, unsigned short subclass,
                             unsigned short detail) {
    return (static_cast<unsigned long long>(eventClass) << 24) |
           (static_cast<unsigned long long>(subclass) << 16) | detail;
}

// The detail key keeps 8 bits for the subclass: a larger subclass would
// take another class's rows, so it has no detail text and, but for the
// serial-output line that every class-11 event carries, no detail line.
const unsigned short LARGEST_DETAIL_SUBCLASS = 0xFF;

// What the detail lines are made of.
std::string hex2(uint32_t value) {
    // The cast drops everything above the low byte, so 0x1234 is shown as the byte 0x34.
    return Common::toHexString<unsigned char>(static_cast<unsigned char>(value));
}
// The second-lowest byte: 0x1234 is shown as the byte 0x12. Together with hex2 it splits a
// parameter that holds two byte values.
std::string hex2High(uint32_t value) { return hex2(value >> 8); }
std::string hex4(uint32_t value) {
    return Common::toHexString<unsigned short>(static_cast<unsigned short>(value));
}
std::string hex8(uint32_t value) { return formatHex32(value); }
// Only the lowest bit counts: 3 gives "1", 2 gives "0".
std::string flag(uint32_t value) { return (value & 1) != 0 ? "1" : "0"; }

std::string logicalDriveState(uint32_t value) {
    // Narrowed to a byte of its own because the text function reads one byte through a pointer;
    // pointing into the 32-bit value would make the byte read depend on the machine's byte order.
    const unsigned char status = static_cast<unsigned char>(value);
    return logicalDriveStatusText(&status);
}

std::string spareState(uint32_t value) {
    const unsigned char status = static_cast<unsigned char>(value);
    return spareStatusText(&status);
}

// "Port: ... ID: ... Box: ..." with one byte each, the start of three lines.
std::string portIdBox(const uint32_t *p) {
    return "Port: " + hex2(p[0]) + ". ID: " + hex2(p[1]) + ". Box: " + hex2(p[2]);
}

// The drive and its flags that drive lines start with.
std::string driveFlags(const std::string &drive, const uint32_t *p) {
    // Takes the flags from p[1] and p[2], so it suits only events that keep them there. The drive
    // state line of (4, 0) has them in p[2] and p[3] and therefore spells them out itself.
    return drive + ". Configured drive flag: " + flag(p[1]) + ". Spare drive flag: " + flag(p[2]);
}

// A plain function pointer, which lambdas without captures convert to. The return type has to
// match exactly, so a line that is a single literal must be wrapped in std::string explicitly.
typedef std::string (*DetailFormat)(const uint32_t *p);

// The detail code is not part of the row, so events that differ only in it share a format: the six
// detail codes of (2, 4) all use one.
struct DetailFormatRow {
    unsigned short eventClass;
    unsigned short subclass;
    DetailFormat format;
};

// The detail lines of the events whose parameters are known, by class and
// subclass; p holds the five parameters.
const DetailFormatRow DETAIL_FORMATS[] = {
    {1, 0,
     [](const uint32_t *p) {
         // p[0] is shown twice, as its low byte and whole. p[3] holds two byte values, here the
         // box in the higher and the bay in the lower: 0x0205 is box 2, bay 5. The lines of (1, 5)
         // and (1, 7) label the two bytes the other way round, so these formats cannot simply be
         // merged.
         return driveFlags("Physical drive number: 0x" + hex2(p[0]), p) + ". Big drive: 0x" +
                hex8(p[0]) + ". Enclosure Box: " + hex2High(p[3]) + ". Bay: " + hex2(p[3]);
     }},
    {1, 1,
     [](const uint32_t *p) {
         return "External port: " + hex4(p[0]) + ". Power supply ID: " + hex4(p[1]) +
                ". Box: " + hex2(p[2]) + ".";
     }},
    {1, 2,
     [](const uint32_t *p) {
         // Only the low four bits of p[3] are shown as the module: 0x12 shows module 2.
         return "Port: " + hex4(p[0]) + ". ID: " + hex4(p[1]) + ". Box: " + hex2(p[2]) +
                ". Module: " + hex8(p[3] & 0x0F) + ".";
     }},
    {1, 3,
     [](const uint32_t *p) {
         return "External port: " + hex4(p[0]) + ". ID: " + hex4(p[1]) + ". Box: " + hex2(p[2]) +
                ".";
     }},
    {1, 4,
     [](const uint32_t *p) {
         // One parameter gives both numbers: the slot in hexadecimal and, nine higher, the
         // controller in decimal, so p[0] = 1 shows controller 10.
         return "Controller slot: " + hex4(p[0]) + ". Controller: " + std::to_string(p[0] + 9u) +
                ".";
     }},
    {1, 5,
     [](const uint32_t *p) {
         return driveFlags("Physical drive number: 0x" + hex2(p[0]), p) + ". Big drive: 0x" +
                hex8(p[0]) + ". Bay: " + hex2High(p[3]) + ". Box: " + hex2(p[3]) + ".";
     }},
    {1, 6,
     [](const uint32_t *p) {
         return "Expander number: " + hex2(p[1]) + ". IO Module Number: " + hex2(p[2]) +
                ". Expander Device Index: " + hex4(p[0]) + ".";
     }},
    {1, 7,
     [](const uint32_t *p) {
         return driveFlags("Drive : 0x" + hex4(p[0]), p) + ". Big drive: 0x" + hex2(p[0]) +
                ". Bay: " + hex2High(p[3]) + ". Box: " + hex2(p[3]) + ".";
     }},
    {2, 0,
     [](const uint32_t *p) {
         // The low byte is masked first and 1 is added afterwards in 32 bits, so port 0 shows as
         // 1, and 0xFF becomes 0x100 instead of wrapping to 0; that is why hex8 and not hex2
         // prints it.
         return "More than one cable attached to SCSI port: " + hex8((p[0] & 0xFF) + 1) +
                ". ID: " + hex2(p[1]) + ". Box: " + hex2(p[2]) + ".";
     }},
    {2, 1, [](const uint32_t *) { return std::string("Memory module exceeded ECC error limit."); }},
    {2, 2, [](const uint32_t *p) { return portIdBox(p) + ". Module: " + hex2(p[3]) + "."; }},
    {2, 4,
     [](const uint32_t *p) {
         return "Disable Code: " + hex2(p[0]) + ". Status: " + hex8(p[1]) + ".";
     }},
    {2, 5, [](const uint32_t *p) { return portIdBox(p) + "."; }},
    {2, 6,
     [](const uint32_t *p) {
         // The two counts are shown from the whole parameter, the expander number from its low
         // byte only; p[0] and p[1] do not appear in the line.
         return "Invalid DWORD Count: " + hex8(p[3]) + ". Disparity Error Count: " + hex8(p[4]) +
                ". Expander Number: " + hex2(p[2]) + ".";
     }},
    {3, 3, [](const uint32_t *p) { return portIdBox(p) + "."; }},
    {4, 0,
     [](const uint32_t *p) {
         // p[1] is the failure reason here, which puts the two flags and the word with bay and box
         // one parameter further on than in the drive lines of class 1.
         return "Physical drive number: 0x" + hex2(p[0]) + ". Failure Reason: 0x" + hex2(p[1]) +
                ". Configured drive flag: " + flag(p[2]) + ". Spare drive flag: " + flag(p[3]) +
                ". Big drive: 0x" + hex8(p[0]) + ". Enclosure bay: " + hex2High(p[4]) +
                ". Box: " + hex2(p[4]);
     }},
    {5, 2,
     [](const uint32_t *p) {
         // The starting address spans two parameters, printed as p[1], a colon and p[2].
         return "Block count: " + hex8(p[3]) + ". Drive No: " + hex2(p[4]) +
                ". Starting Address: " + hex8(p[1]) + ":" + hex8(p[2]) + ".";
     }},
    // Class 12 has a text for subclass 0 only; the lockup line is keyed so.
    {12, 2, [](const uint32_t *p) { return "Lockup Code: " + hex8(p[0]) + "."; }},
};

// A logical drive's change of state (class 5, subclass 0, detail 0).
std::string stateChangeDetail(const uint32_t *p) {
    // Example: p = {2, 0, 3, 1} tells of drive 2 going from "Logical drive OK" to "Logical drive
    // is degraded" with "One or more spare drive(s) assigned." Each code stands beside its text,
    // so a state shown as "Unknown" can still be told by its number.
    return "State change, logical drive 0x" + hex4(p[0]) + ". Previous logical drive state (0x" +
           hex2(p[1]) + "): " + logicalDriveState(p[1]) + ". New logical drive state (0x" +
           hex2(p[2]) + "): " + logicalDriveState(p[2]) + ". Spare status (0x" + hex2(p[3]) +
           "): " + spareState(p[3]);
}

// Every event of class 11 (serial output) carries one data word.
const unsigned short SERIAL_OUTPUT_CLASS = 11;

// The order of the tests matters. Class 11 comes first because it answers whatever the subclass
// is, even one above the limit that is tested next. (5, 0) is handled apart because its line
// depends on the detail code too, which the table does not hold. An empty string means that the
// event has no detail line.
std::string detailLine(unsigned short eventClass, unsigned short subclass, unsigned short detail,
                       const uint32_t *p) {
    if (eventClass == SERIAL_OUTPUT_CLASS)
        return "Data 1: " + hex8(p[0]) + ".";
    if (subclass > LARGEST_DETAIL_SUBCLASS)
        return std::string();
    // Returns in both cases, so the other details of (5, 0), such as 1, "Media replaced.", have a
    // summary but no detail line.
    if (eventClass == 5 && subclass == 0)
        return detail == 0 ? stateChangeDetail(p) : std::string();
    for (const DetailFormatRow &row : DETAIL_FORMATS)
        if (row.eventClass == eventClass && row.subclass == subclass)
            return row.format(p);
    return std::string();
}

// A number below 10 with a leading zero.
std::string twoDigits(unsigned int value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
}

// "year-mm-dd hh:mm:ss"; empty for a time of day of a whole day or more.
std::string timestampText(uint32_t date, uint32_t seconds) {
    if (seconds >= SECONDS_PER_DAY)
        return std::string();
    // The date packs the year into the high 16 bits, the month into the next byte and the day into
    // the lowest: 0x00010203 with 3661 seconds gives "1-02-03 01:01:01". Only the time of day is
    // range-checked; the date is printed as it comes.
    return std::to_string(date >> 16) + "-" + twoDigits((date >> 8) & 0xFF) + "-" +
           twoDigits(date & 0xFF) + " " + twoDigits(seconds / 3600) + ":" +
           twoDigits(seconds % 3600 / 60) + ":" + twoDigits(seconds % 60);
}

// Copies the text of the key into text when the map has one.
template <typename K>
void lookUp(const Common::map<K, std::string> &texts, const K &key, std::string &text) {
    typename Common::map<K, std::string>::const_iterator found = texts.find(key);
    // Without a match text keeps what it held, so the caller has to clear it beforehand.
    if (found != texts.end())
        text = found->second;
}

// Whether count bytes from offset lie wholly inside an image of length bytes.
bool inside(std::size_t offset, std::size_t count, std::size_t length) {
    // The count is compared with the room left instead of being added to the offset, since the sum
    // could overflow. With a length of 12, offset 10 leaves room for 2 bytes, so a count of 4
    // fails. The first test keeps the subtraction from going below zero.
    return offset <= length && count <= length - offset;
}

} // namespace

void initEventStrings() {
    for (const ClassRow &row : CLASS_ROWS)
        eventClassStrings.insert(
            Common::pair<unsigned short, std::string>(row.eventClass, row.text));
    for (const SubclassRow &row : SUBCLASS_ROWS)
        eventSubClassStrings.insert(Common::pair<unsigned int, std::string>(
            subclassKey(row.eventClass, row.subclass), row.text));
    for (const DetailRow &row : DETAIL_ROWS)
        eventDetailStrings.insert(Common::pair<unsigned long long, std::string>(
            detailKey(row.eventClass, row.subclass, row.detail), row.text));
}

// Reads one byte through the pointer, which must not be null. Codes 0 to 15 index the table, 3
// giving "Logical drive is degraded"; 16 and above give "Unknown".
std::string logicalDriveStatusText(const unsigned char *status) {
    const std::size_t known =
        sizeof(LOGICAL_DRIVE_STATUS_TEXTS) / sizeof(*LOGICAL_DRIVE_STATUS_TEXTS);
    return *status < known ? LOGICAL_DRIVE_STATUS_TEXTS[*status] : "Unknown";
}

// The status is a set of bits, so several texts can apply at once; they are appended in bit order,
// 0x05 giving those of bits 0 and 2. Bits 6 and 7 have no text, so 0x40 gives an empty string,
// whereas 0 has a text of its own.
std::string spareStatusText(const unsigned char *status) {
    if (*status == 0)
        return "No spare configured";
    std::string text;
    const std::size_t bits = sizeof(SPARE_STATUS_BIT_TEXTS) / sizeof(*SPARE_STATUS_BIT_TEXTS);
    for (std::size_t bit = 0; bit < bits; ++bit)
        if ((*status >> bit) & 1)
            text += SPARE_STATUS_BIT_TEXTS[bit];
    return text;
}

// No length is checked here: the slot must have 36 readable bytes, as the time field takes up
// bytes 32 to 35. decodeEventLog tests the slot's bounds before it calls.
void formatEventDetail(const unsigned char *slot, std::string &timestamp, std::string &className,
                       std::string &subclassName, std::string &summary, std::string &detail) {
    // Cleared first because a code without a text leaves its string alone; a string used again
    // would otherwise show the previous event's name.
    timestamp.clear();
    className.clear();
    subclassName.clear();
    summary.clear();
    detail.clear();
    const unsigned short eventClass = bigEndianField16(slot, SLOT_CLASS);
    const unsigned short subclass = bigEndianField16(slot, SLOT_SUBCLASS);
    const unsigned short detailCode = bigEndianField16(slot, SLOT_DETAIL);
    uint32_t parameters[SLOT_PARAMETER_COUNT];
    for (std::size_t at = 0; at < SLOT_PARAMETER_COUNT; ++at)
        parameters[at] = bigEndianField32(slot, SLOT_PARAMETERS + 4 * at);

    timestamp = timestampText(bigEndianField32(slot, SLOT_DATE), bigEndianField32(slot, SLOT_TIME));
    lookUp(eventClassStrings, eventClass, className);
    lookUp(eventSubClassStrings, subclassKey(eventClass, subclass), subclassName);
    // Skipped for a subclass above 0xFF, whose key could match another class's row; the summary
    // then stays empty.
    if (subclass <= LARGEST_DETAIL_SUBCLASS)
        lookUp(eventDetailStrings, detailKey(eventClass, subclass, detailCode), summary);
    detail = detailLine(eventClass, subclass, detailCode, parameters);
}

// Only what lies wholly inside the image is read: a serial number or a
// count outside it reads as none, a slot outside it gives no event (its
// number is skipped). A start slot outside the ring starts at slot 0.
bool decodeEventLog(const unsigned char *bytes, const std::size_t *count,
                    Common::list<EventLogEntry> &entries, std::string &serialNumber) {
    // A null image or a null count is treated as length 0. The tests below then fail, nothing is
    // read, and the function still returns true with an empty serial number and no new entries.
    const std::size_t length = bytes != nullptr && count != nullptr ? *count : 0;
    serialNumber.clear();
    if (inside(EVENT_LOG_SERIAL_OFFSET, EVENT_LOG_SERIAL_SIZE, length))
        serialNumber = Common::trim(
            std::string(reinterpret_cast<const char *>(bytes + EVENT_LOG_SERIAL_OFFSET),
                        EVENT_LOG_SERIAL_SIZE));
    // One test of four bytes stands for both 16-bit reads, which holds only while the start field
    // lies within the four bytes that begin at the count field.
    if (!inside(EVENT_LOG_COUNT_OFFSET, 4, length))
        return true;
    const uint16_t events = bigEndianField16(bytes, EVENT_LOG_COUNT_OFFSET);
    const uint16_t start = bigEndianField16(bytes, EVENT_LOG_START_OFFSET);
    // The start must lie below the event count as well as below the ring size: with 5 events, a
    // start of 7 falls back to slot 0.
    std::size_t slot = start < events && start < EVENT_LOG_SLOTS ? start : 0;
    for (uint32_t number = 0; number < events; ++number) {
        const std::size_t offset = EVENT_LOG_RING_OFFSET + slot * EVENT_SLOT_SIZE;
        if (inside(offset, EVENT_SLOT_SIZE, length)) {
            EventLogEntry entry = {number, "", "", "", "", ""};
            formatEventDetail(bytes + offset, entry.m_timestamp, entry.m_class, entry.m_subclass,
                              entry.m_summary, entry.m_detail);
            // Entries are appended and the list is not cleared, so decoding twice into one list
            // keeps both results.
            entries.push_back(entry);
        }
        // Wraps from the last slot of the ring to slot 0: a log that starts in the last slot has
        // event 0 there and event 1 in slot 0. The step is taken for skipped slots too, so the
        // event numbers stay tied to their slots and may show gaps.
        slot = slot + 1 == EVENT_LOG_SLOTS ? 0 : slot + 1;
    }
    return true;
}

} // namespace OSTRAPLN_PRIVATE
