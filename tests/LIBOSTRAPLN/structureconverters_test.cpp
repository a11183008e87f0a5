// The structure-specific converters: the drive error log ring in logging
// order, the port information with its port indexes and the enclosure data
// folded into their structure, on hand-built composites sent through the
// dispatcher, and on a log the diagnostic read decodes. Names and values show
// as the display lookups give them.

#include "reportgenerator.h"

#include "diagnosticcompositebuilder.h"
#include "interfacediagnosticmod.h"
#include "readdevicediagnosticinfo.h"
#include "schemaexpander.h"
#include "structureproxy.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

using namespace DiagnosticBuild;
using OSTRAPLN_PRIVATE::CReportGenerator;
using OSTRAPLN_PRIVATE::PropertyComposite;
// Holds one rendered line per node in depth-first order, indented two spaces per level. Comparing
// whole lists therefore checks the content, order and nesting of the converted nodes at once.
typedef std::vector<std::string> StructureLines;

const char *const ERROR_LOG = "SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG";
const char *const ERROR_LOG_SHOWN = "Serial SCSI Physical Drive Error Log";
// This line stays the same however many entries are stored or listed: the hand-built logs hold
// from 0 to 16 entries and still show size=64.
const char *const LOG_ENTRIES_SHOWN =
    "MetaPropertyStructure {id=Physical Drive Error Log Entries, size=64, type=STRUCT}";

// A counter as the log shows it: its value (a hexadecimal text in lower
// case) with its count in decimal beside it.
std::string logCounterLine(const std::string &name, const std::string &value) {
    std::string shown = value;
    std::size_t at = 0;
    // Only a text longer than its prefix skips the "0x". For "0x" alone the loop below reads the
    // "0" and stops at the "x", giving 0; "5" is read from its first character and gives 5.
    if (value.size() > 2 && value.compare(0, 2, "0x") == 0) {
        for (char &c : shown)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        at = 2;
    }
    unsigned long long count = 0;
    // Stops at the first character that is not a hex digit, so stoull is only handed digits it can
    // parse. "0x0000000A" gives 10, while "0x000000G5" gives 0, although the ring order expected
    // for that text still counts its last digit.
    for (; at < value.size() && std::isxdigit(static_cast<unsigned char>(value[at])); ++at)
        count = count * 16 + std::stoull(value.substr(at, 1), nullptr, 16);
    return memberLine(name, shown, std::to_string(count));
}

// Entry i of a log holds the one member "bEntry" with the value "0x" i.
std::string logEntryValue(size_t i) { return "0x" + std::to_string(i); }

// Builds entries whose values differ, so that a listed line tells which stored position it came
// from. The position is written in decimal after "0x": entry 11 holds "0x11", which is a label and
// not the number 11 in hex.
CompositeNode logEntries(size_t count) {
    CompositeChildren entries;
    for (size_t i = 0; i < count; ++i)
        entries.push_back(
            instance(std::to_string(i * 16), "16", {member("bEntry", logEntryValue(i))}));
    return memberStructure("PhysicalDriveErrorLogEntries", entries);
}

// The counters are the texts put into the log, and entries is how many instances are really
// stored; the two may disagree on purpose. A null counter leaves the member out, while an empty
// text keeps the member with no value. order lists the stored positions in the sequence the
// converter must show them.
struct RingCase {
    const char *what;
    const char *errorsLogged; // null: no such member
    const char *entryCount;   // null: no such member
    size_t entries;
    std::vector<size_t> order;
};

// The log's lines: its counters as plain members, then the entries that the
// ring order gives, each an instance holding its member.
StructureLines expectedLog(const RingCase &c) {
    StructureLines lines = {std::string("MetaStructure {id=") + ERROR_LOG_SHOWN + "}"};
    if (c.errorsLogged != nullptr)
        lines.push_back("  " + logCounterLine("Errors Logged", c.errorsLogged));
    if (c.entryCount != nullptr)
        lines.push_back("  " + logCounterLine("Entry Count", c.entryCount));
    // The heading of the entries is expected even when order is empty: a log with nothing to
    // report still shows the structure, only without instances below it.
    lines.push_back(std::string("  ") + LOG_ENTRIES_SHOWN);
    for (size_t position : c.order) {
        lines.push_back("    MetaStructure {size=16}");
        lines.push_back("      " + memberLine("Entry", logEntryValue(position)));
    }
    return lines;
}

// With more errors than the entry count, the listing starts at errors modulo count, runs to the
// last stored entry and then continues from 0 up to the start. Otherwise, or when the count is
// missing, zero or unreadable, it starts at 0 and lists as many entries as errors were logged, at
// most those stored.
TEST(StructureConverters, DriveErrorLogListsTheRingInLoggingOrder) {
    // Worked cases: 10 errors with a count of 4 start at 10 % 4 = 2, giving 2, 3, 0, 1; with 6
    // entries stored the first run goes on to 5 before 0 and 1. 14 errors with a count of 8 start
    // at 6, past the 4 stored entries, so only the second part remains: 0 to 3. "0x0000000300" is
    // read as 00000003, so three entries are listed, though the decimal shown beside the text is
    // 768.
    const std::vector<RingCase> cases = {
        {"a wrapped ring starts at errors modulo count", "0x0000000A", "0x0004", 4, {2, 3, 0, 1}},
        {"an unwrapped ring lists the errors logged", "0x00000002", "0x0008", 8, {0, 1}},
        {"as many errors as entries", "0x00000004", "0x0004", 4, {0, 1, 2, 3}},
        {"no errors logged", "0x00000000", "0x0004", 4, {}},
        {"a multiple of the count starts at 0", "0x00000008", "0x0004", 4, {0, 1, 2, 3}},
        {"more errors than entries stored", "0x00000006", "0x0008", 3, {0, 1, 2}},
        {"upper-case digits",
         "0x0000001B",
         "0x0010",
         16,
         {11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"the digits after a non-hex character count", "0x000000G5", "0x0004", 4, {1, 2, 3, 0}},
        {"a longer counter text is read to 8 digits", "0x0000000300", "0x0004", 4, {0, 1, 2}},
        {"a ring without counters reports nothing", nullptr, nullptr, 3, {}},
        {"without an errors counter nothing is reported", nullptr, "0x0004", 3, {}},
        // entry count 0 while errors were logged: the stored order, no division
        {"an entry count of 0", "0x00000005", "0x0000", 3, {0, 1, 2}},
        {"an entry count of 0 with fewer errors", "0x00000002", "0x0000", 4, {0, 1}},
        {"no entry count member", "0x00000003", nullptr, 4, {0, 1, 2}},
        // counters that promise more entries than are stored
        {"a start past the stored entries", "0x0000000E", "0x0008", 4, {0, 1, 2, 3}},
        {"a ring smaller than its entries", "0x0000000A", "0x0004", 6, {2, 3, 4, 5, 0, 1}},
        {"a wrapped ring with no entry stored", "0x00000009", "0x0008", 0, {}},
        // counter texts too short to hold digits after "0x"
        {"a one-character errors counter", "5", "0x0004", 4, {}},
        {"an errors counter of only its prefix", "0x", "0x0004", 4, {}},
        {"a one-character entry count", "0x00000003", "7", 4, {0, 1, 2}},
        {"an empty entry count", "0x00000003", "", 4, {0, 1, 2}},
    };
    // One generator serves all cases, so state left over from one log would show up as a wrong
    // result in a later one.
    CReportGenerator generator;
    for (const RingCase &c : cases) {
        CompositeChildren children;
        if (c.errorsLogged != nullptr)
            children.push_back(member("dwErrorsLogged", c.errorsLogged));
        if (c.entryCount != nullptr)
            children.push_back(member("wEntryCount", c.entryCount));
        // The entries go in last because the converter uses only counters it has met before them;
        // the next test covers the opposite order.
        children.push_back(logEntries(c.entries));
        EXPECT_EQ(expectedLog(c), dispatched(generator, structure(ERROR_LOG, children))) << c.what;
    }
}

TEST(StructureConverters, DriveErrorLogReadsCountersStoredBeforeTheEntriesOnly) {
    // Two errors, a count of 2 and two entries would list both entries if the counters came first.
    // Placed after the entries they are still shown as plain members, but the entries structure
    // stays empty. The bit position and index nodes directly under the log leave no line in the
    // expected result.
    const CompositeNode log =
        structure("PARALLEL_SCSI_PHYSICAL_DRIVE_ERROR_LOG",
                  {member("bFirst", "0x01"), bitPosition({{"ATTR_NAME_VALUE", "0"}}), logEntries(2),
                   member("dwErrorsLogged", "0x00000002"), member("wEntryCount", "0x0002"),
                   indexNode({{"ATTR_NAME_VALUE", "1"}})});
    CReportGenerator generator;
    Common::shared_ptr<PropertyComposite> parent = deviceNode("PhysicalDrive");
    generator.convertDriveErrorLog(log, parent);
    const StructureLines expected = {
        "MetaStructure {id=Parallel Scsi Physical Drive Error Log}",
        "  " + memberLine("First", "0x01"),
        std::string("  ") + LOG_ENTRIES_SHOWN,
        "  " + memberLine("Errors Logged", "0x00000002", "2"),
        "  " + memberLine("Entry Count", "0x0002", "2"),
    };
    EXPECT_EQ(expected, describeChildren(*parent));

    // A log without children is its structure alone.
    parent = deviceNode("PhysicalDrive");
    // The parent was replaced just before, so the description holds this log only and not the
    // lines of the one converted above.
    generator.convertDriveErrorLog(structure(ERROR_LOG), parent);
    EXPECT_EQ(StructureLines({std::string("MetaStructure {id=") + ERROR_LOG_SHOWN + "}"}),
              describeChildren(*parent));
}

// The index expected is offset divided by size, rounded down: 96 / 32 = 3 and 50 / 16 = 3. A size
// that is missing, zero or negative leaves the offset as the index, as in 50 with -16. A missing
// offset or one that is not a number counts as 0.
struct PortCase {
    const char *offset; // null: no such attribute
    const char *size;   // null: no such attribute
    const char *index;
};

TEST(StructureConverters, PortInfoInstancesGetTheirPortIndex) {
    const std::vector<PortCase> cases = {
        {"96", "32", "3"},   {"0", "32", "0"},     {"40", "0", "40"},     {"50", "16", "3"},
        {"50", "-16", "50"}, {nullptr, "32", "0"}, {"64", nullptr, "64"}, {"x", "y", "0"},
    };
    const std::vector<std::pair<std::string, std::string>> structures = {
        {"internalPortInfo", "Internal Port Info"},
        {"externalPortInfo", "External Port Info"},
        {"additionalInternalPortInfo", "Additional Internal Port Info"},
        {"additionalExternalPortInfo", "Additional External Port Info"},
    };
    for (const auto &structureName : structures) {
        const std::string &name = structureName.first;
        CompositeChildren instances;
        StructureLines expected = {"MetaPropertyStructure {id=" + structureName.second +
                                   ", size=0, type=char [], value=}"};
        for (const PortCase &c : cases) {
            CompositeAttributes attributes;
            if (c.offset != nullptr)
                attributes.push_back({"ATTR_NAME_OFFSET", c.offset});
            if (c.size != nullptr)
                attributes.push_back({"ATTR_NAME_SIZE", c.size});
            // The nested "lanes" structure checks that the index row is added only to the port
            // instances: its own instance is expected without one. The bit position node produces
            // no line.
            instances.push_back(
                node("ATTR_NAME_MEMBER_STRUCTURE_INSTANCE", attributes,
                     {member("bPortType", "0x01"), bitPosition({{"ATTR_NAME_VALUE", "0"}}),
                      memberStructure("lanes", {instance("0", "1", {})})}));
            // The size is shown exactly as stored, even "-16" or "y"; without the attribute the
            // braces stay empty.
            expected.push_back(std::string("  MetaStructure {") +
                               (c.size != nullptr ? std::string("size=") + c.size : "") + "}");
            // The index row comes before the members of the instance, so its position is part of
            // what is checked.
            expected.push_back("    " + row("Index", c.index));
            expected.push_back("    " + memberLine("Port Type", "0x01"));
            expected.push_back("    MetaPropertyStructure {id=Lanes, size=64, type=STRUCT}");
            expected.push_back("      MetaStructure {size=1}");
        }
        CReportGenerator generator;
        EXPECT_EQ(expected, dispatched(generator, memberStructure(name, instances))) << name;
    }
}

TEST(StructureConverters, EnclosureDataContributesItsFirstInstanceOnly) {
    // The members of each nested structure's first instance are expected at the level of bBefore
    // and bAfter, with no heading or instance line of their own. The second box instance (0x5b)
    // must not appear, the empty alarmData adds nothing, and the second structure of that name
    // still contributes its bAlarm. Unlike in the drive error log, the index node is carried over
    // here.
    const CompositeNode enclosure = structure(
        "ENCLOSURE_STATUS",
        {member("bBefore", "0x01"),
         memberStructure(
             "boxInquiryData",
             {instance("0", "8",
                       {member("bVendor", "0x5a"),
                        member("bFlags", "0x01", {bitPosition({{"ATTR_NAME_VALUE", "0"}})}),
                        indexNode({{"ATTR_NAME_VALUE", "2"}})}),
              instance("8", "8", {member("bVendor", "0x5b")})}),
         memberStructure("alarmData", {}),
         memberStructure("alarmData", {instance("0", "2", {member("bAlarm", "0x03")})}),
         member("bAfter", "0x02")});
    CReportGenerator generator;
    const StructureLines expected = {
        "MetaStructure {id=Enclosure Status}",
        "  " + memberLine("Before", "0x01"),
        "  " + memberLine("Vendor", "0x5a"),
        "  MetaPropertyStructure {id=Flags, size=4, type=char [], value=0x01}",
        "    MetaStructure {}",
        "      " + row("Status", "Informational", "13"),
        "  ATTR_NAME_INDEX {value=2}",
        "  " + memberLine("Alarm", "0x03"),
        "  " + memberLine("After", "0x02"),
    };
    EXPECT_EQ(expected, dispatched(generator, enclosure, "StorageEnclosure"));
}

} // namespace

// A drive error log decoded for the report (only its logged entries given
// members) converts to what the log decoded whole converts to, wrapped or
// not; the entries it shows hold their members.
TEST(StructureConverters, DriveErrorLogDecodedForTheReportShowsAsDecodedWhole) {
    registerControllerStructures(false);
    Schema::Expander device("expander");
    CReportGenerator generator;
    // Covers an empty ring, partly filled ones, one filled exactly and one that has wrapped: 70
    // errors in 64 entries start at 70 % 64 = 6.
    for (unsigned char errorsLogged : {0, 1, 3, 64, 70}) {
        // The cast makes the trace print a number; an unsigned char would be printed as a
        // character.
        SCOPED_TRACE(int(errorsLogged));
        std::vector<unsigned char> bytes(StructureProxy(ERROR_LOG, nullptr).size(), 0);
        bytes[0] = 20;
        bytes[1] = 64;
        bytes[4] = errorsLogged;
        // Entries begin at byte 8 and are 20 bytes apart, so the last starts at 8 + 63 * 20 =
        // 1268. The first byte of each is its position plus one, which makes the entries distinct
        // and none of them all zero.
        for (size_t i = 0; i < 64; ++i)
            bytes[8 + i * 20] = static_cast<unsigned char>(i + 1);
        std::vector<StructureLines> shown;
        // The full decode runs first, so shown[0] is the whole log and shown[1] the one limited to
        // logged entries. Each pass makes its own operation, so the context attribute set in the
        // second cannot affect the first.
        for (bool loggedOnly : {false, true}) {
            Operations::ReadDeviceDiagnosticInfo operation;
            if (loggedOnly) {
                Core::OperationContextPtr context(
                    new Core::OperationContext(Core::OperationContext::MODE_ON_DEMAND));
                context->setAttribute(
                    Interface::DiagnosticMod::ArrayController::ATTR_NAME_LOGGED_ENTRIES_ONLY,
                    "true");
                operation.setContext(context);
            }
            Core::OperationReturn result;
            operation.publishDiagnosticNode(device, "ATTR_VALUE_TYPE_EXPANDER", result);
            CompositeNode log = structure(ERROR_LOG);
            operation.decodeStructure(ERROR_LOG, bytes.data(), bytes.size(), log,
                                      Common::shared_ptr<Core::Device>());
            shown.push_back(dispatched(generator, log, "PhysicalDrive"));
        }
        // Equality alone would also hold if both passes lost the same entries, hence the counts
        // that follow.
        EXPECT_EQ(shown[0], shown[1]);
        // Each entry shown: its instance line, then its members.
        size_t instances = 0;
        size_t members = 0;
        for (const std::string &line : shown[1]) {
            // The indentation tells the levels apart: counters have two spaces, entry instances
            // four and their members six. The lengths 27 and 18 are those of the prefixes
            // compared, and a shorter line simply does not match.
            instances += line.compare(0, 27, "    MetaStructure {size=20}") == 0 ? 1 : 0;
            members += line.compare(0, 18, "      MetaProperty") == 0 ? 1 : 0;
        }
        EXPECT_EQ(errorsLogged > 64 ? 64u : size_t(errorsLogged), instances);
        // With no errors logged there must be no member lines either; otherwise at least one is
        // required, which catches entries listed as bare instances.
        EXPECT_EQ(instances == 0, members == 0);
    }
}
