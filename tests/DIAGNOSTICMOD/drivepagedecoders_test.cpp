#include "readdevicediagnosticinfo.h"

#include "interfacediagnosticmod.h"
#include "schemaphysicaldrive.h"

#include "COMMANDMOD/scsicmdtestsupport.h"
#include "DIAGNOSTICMOD/diagnostictreetestsupport.h"
#include "STORAGEMOD/schema/schematestsupport.h"
#include "sim/sim_drives.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace DrivePageTest {

namespace PageTree = Interface::DiagnosticMod::AttributeComposite;
using CommandModTest::Reply;
using CommandModTest::ScriptedScsiDevice;
using DiagnosticTreeTest::childrenOf;
using DiagnosticTreeTest::entryText;
using Operations::ReadDeviceDiagnosticInfo;
using Sim::Bytes;

Core::AttributeCompositePtr diagnosticNode() {
    return Core::AttributeCompositePtr(new Core::AttributeComposite(
        PageTree::ATTR_NAME_DIAGNOSTIC_DATA, Core::AttributeValue(Core::AttributeMap())));
}

Reply dataReply(const Bytes &data) {
    Reply reply;
    reply.data = data;
    reply.commandStatus = 2; // fewer bytes than asked
    return reply;
}

Reply rejected() {
    Reply reply;
    reply.scsiStatus = 2;
    reply.sense = Sim::fixedSense(5, 0x24, 0);
    return reply;
}

// A member as "NAME=VALUE (SIZE TYPE)"; the offset must be absent.
std::string memberText(const Core::AttributeCompositePtr &member) {
    EXPECT_EQ(PageTree::ATTR_NAME_MEMBER, member->first);
    EXPECT_EQ("<absent>", entryText(member, PageTree::ATTR_NAME_OFFSET));
    return entryText(member, PageTree::ATTR_NAME_NAME) + "=" +
           entryText(member, PageTree::ATTR_NAME_VALUE) + " (" +
           entryText(member, PageTree::ATTR_NAME_SIZE) + " " +
           entryText(member, PageTree::ATTR_NAME_TYPE) + ")";
}

std::vector<std::string> membersOf(const Core::AttributeCompositePtr &node) {
    std::vector<std::string> out;
    for (const Core::AttributeCompositePtr &child : childrenOf(node))
        out.push_back(memberText(child));
    return out;
}

// The one structure a decoder appended, by name; "error" children when it
// is a command-error record.
Core::AttributeCompositePtr onlyStructure(const Core::AttributeCompositePtr &node,
                                          const std::string &name) {
    std::vector<Core::AttributeCompositePtr> children = childrenOf(node);
    EXPECT_EQ(1u, children.size());
    if (children.empty())
        return diagnosticNode();
    EXPECT_EQ(PageTree::ATTR_NAME_STRUCTURE, children[0]->first);
    EXPECT_EQ(name, entryText(children[0], PageTree::ATTR_NAME_NAME));
    EXPECT_EQ("<absent>", entryText(children[0], PageTree::ATTR_NAME_VARIATION));
    return children[0];
}

bool isErrorRecord(const Core::AttributeCompositePtr &structure) {
    std::vector<Core::AttributeCompositePtr> children = childrenOf(structure);
    if (children.empty())
        return false;
    for (const Core::AttributeCompositePtr &child : children)
        if (child->first != PageTree::ATTR_NAME_ERROR)
            return false;
    return true;
}

// The error values of a record, in order.
std::vector<std::string> errorValuesOf(const Core::AttributeCompositePtr &record) {
    std::vector<std::string> out;
    for (const Core::AttributeCompositePtr &child : childrenOf(record))
        out.push_back(entryText(child, PageTree::ATTR_NAME_NAME) + "=" +
                      entryText(child, PageTree::ATTR_NAME_VALUE));
    return out;
}

// --- unit serial number page ------------------------------------------------------------

// The serial text keeps exactly the characters its page length names,
// blanks, NULs, control and stray bytes included, and never more than the
// 255-byte reply holds.
TEST(VpdPage80Decoder, SerialTextByItsLength) {
    struct Row {
        const char *what;
        Bytes page;
        std::string value;
        std::string size;
    };
    const std::string blanks = "ZSN0012345678901    ";
    const std::string odd("A\0B\x01\xFF\xC3(", 7);
    Bytes full(255, 'S');
    full[0] = 0;
    full[1] = 0x80;
    full[2] = 0;
    full[3] = 255;
    const Row rows[] = {
        {"length 20, four blanks", Sim::Drives::unitSerialPage(blanks), blanks, "20"},
        {"length 0", Sim::Drives::unitSerialPage("IGNORED", 0), "", "0"},
        {"length 255, cut at the reply", full, std::string(251, 'S'), "251"},
        {"NUL, control and stray bytes", Sim::Drives::unitSerialPage(odd), odd, "7"},
        {"another page code is not tested", Bytes{0, 0x83, 0, 3, 'X', 'Y', 'Z'}, "XYZ", "3"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ScriptedScsiDevice device;
        device.replies.push_back(dataReply(row.page));
        Core::AttributeCompositePtr node = diagnosticNode();
        ReadDeviceDiagnosticInfo::decodeVpdPage80(device, node);
        ASSERT_EQ(1u, device.sent.size());
        EXPECT_EQ((Bytes{0x12, 0x01, 0x80, 0x00, 0xFF, 0x00}), device.sent[0].cdb);
        EXPECT_EQ(255u, device.sent[0].dataLength);
        EXPECT_FALSE(device.sent[0].skipCacheLookup);
        EXPECT_FALSE(device.sent[0].skipCacheStore);
        Core::AttributeCompositePtr structure = onlyStructure(node, "VPD_PAGE_80");
        EXPECT_EQ((std::vector<std::string>{"bProductSerialNumber=" + row.value + " (" + row.size +
                                            " char [])"}),
                  membersOf(structure));
    }
}

// A rejected or undelivered INQUIRY leaves the error record alone.
TEST(VpdPageDecoders, FailedInquiriesLeaveTheirRecords) {
    struct Row {
        const char *what;
        bool page80;
        Reply reply;
        std::vector<std::string> errors;
    };
    Reply lost;
    lost.lowLevelStatus = 5;
    const Row rows[] = {
        {"80 rejected",
         true,
         rejected(),
         {"wCommandStatus=0x0000", "bScsiStatus=0x02", "bSenseKey=0x05", "bASC=0x24",
          "bASCQ=0x00"}},
        {"80 not delivered", true, lost, {"i32LowLevelStatus=0x00000005"}},
        {"83 rejected",
         false,
         rejected(),
         {"wCommandStatus=0x0000", "bScsiStatus=0x02", "bSenseKey=0x05", "bASC=0x24",
          "bASCQ=0x00"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ScriptedScsiDevice device;
        device.replies.push_back(row.reply);
        Core::AttributeCompositePtr node = diagnosticNode();
        if (row.page80)
            ReadDeviceDiagnosticInfo::decodeVpdPage80(device, node);
        else
            ReadDeviceDiagnosticInfo::decodeVpdPage83(device, node);
        Core::AttributeCompositePtr record =
            onlyStructure(node, row.page80 ? "VPD_PAGE_80" : "VPD_PAGE_83");
        EXPECT_TRUE(isErrorRecord(record));
        EXPECT_EQ(row.errors, errorValuesOf(record));
    }
}

// --- device identification page -----------------------------------------------------------

Bytes descriptorOf(uint8_t byte0, uint8_t byte1, const Bytes &identifier) {
    Bytes out{byte0, byte1, 0, uint8_t(identifier.size())};
    out.insert(out.end(), identifier.begin(), identifier.end());
    return out;
}

Bytes pageOf(const std::vector<Bytes> &descriptors) {
    return Sim::Drives::identificationPage(descriptors);
}

// The instances of the "Device Identification Entries" node, each as its
// eight members.
std::vector<std::vector<std::string>> entriesOf(const Core::AttributeCompositePtr &structure) {
    std::vector<std::vector<std::string>> out;
    std::vector<Core::AttributeCompositePtr> children = childrenOf(structure);
    EXPECT_EQ(1u, children.size());
    if (children.empty())
        return out;
    const Core::AttributeCompositePtr &entries = children[0];
    EXPECT_EQ(PageTree::ATTR_NAME_MEMBER_STRUCTURE, entries->first);
    EXPECT_EQ("DEVICE_IDENTIFICATION []", entryText(entries, PageTree::ATTR_NAME_TYPE));
    EXPECT_EQ("Device Identification Entries", entryText(entries, PageTree::ATTR_NAME_NAME));
    EXPECT_EQ("<absent>", entryText(entries, PageTree::ATTR_NAME_SIZE));
    EXPECT_EQ("<absent>", entryText(entries, PageTree::ATTR_NAME_OFFSET));
    for (const Core::AttributeCompositePtr &instance : childrenOf(entries)) {
        EXPECT_EQ(PageTree::ATTR_NAME_MEMBER_STRUCTURE_INSTANCE, instance->first);
        EXPECT_EQ("0", entryText(instance, PageTree::ATTR_NAME_OFFSET));
        out.push_back(membersOf(instance));
    }
    return out;
}

// The eight members of one descriptor with its texts.
std::vector<std::string> entry(const std::string &codeSet, const std::string &protocol,
                               const std::string &type, const std::string &association,
                               const std::string &length, const std::string &hex,
                               const std::string &spaced, const std::string &text) {
    return {"bCodeSet=" + codeSet + " (1 BYTE)",
            "bProtocolIdentifier=" + protocol + " (1 char [])",
            "bIdentifierType=" + type + " (1 char [])",
            "bAssociation=" + association + " (1 char [])",
            "bIdentifierLength=" + length + " (1 BYTE)",
            "bIdentifier=" + hex + " (1 char [])",
            "bIdentifier (Hex)=" + spaced + " (124 BYTE [])",
            "bIdentifier (as String)=" + text + " (1 char [])"};
}

TEST(VpdPage83Decoder, DescriptorsInPageOrder) {
    typedef std::vector<std::vector<std::string>> Entries;
    const Bytes naa{0x50, 0x00, 0xC5, 0x00, 0x12, 0x34, 0xAB, 0xCD};
    const std::string naaText(naa.begin(), naa.end());
    const std::string naaHex = "5000C5001234ABCD";
    const std::string naaSpaced = "0x50 0x00 0xC5 0x00 0x12 0x34 0xAB 0xCD";
    struct Row {
        const char *what;
        Bytes page;
        Entries expected;
    };
    // Page length 6 (below 8): no descriptor is read, though the bytes hold one.
    Bytes shortPage{0x00, 0x83, 0x00, 0x06, 0x01, 0x03, 0x00, 0x02, 0xAA, 0xBB};
    Bytes otherPage = pageOf({descriptorOf(0x01, 0x03, naa)});
    otherPage[1] = 0x80;
    // The second descriptor claims more bytes than the page holds.
    Bytes cut = pageOf({descriptorOf(0x02, 0x01, Bytes{'A', 'B', 'C'})});
    cut.insert(cut.end(), {0x01, 0x03, 0x00, 0x40, 0x11});
    cut[3] = uint8_t(cut.size() - 4);
    const Row rows[] = {
        {"page length 6", shortPage, {}},
        {"not page 0x83", otherPage, {}},
        {"NAA, binary, logical unit",
         pageOf({descriptorOf(0x61, 0x03, naa)}),
         {entry("Binary", "N/A", "Name Identifier", "Physical/Logical Device", "0x08", naaHex,
                naaSpaced, naaText)}},
        {"PIV 1, port, SAS",
         pageOf({descriptorOf(0x61, 0x93, naa)}),
         {entry("Binary", "SAS", "Name Identifier", "Port", "0x08", naaHex, naaSpaced, naaText)}},
        {"PIV 0, port",
         pageOf({descriptorOf(0x61, 0x13, naa)}),
         {entry("Binary", "N/A", "Name Identifier", "Port", "0x08", naaHex, naaSpaced, naaText)}},
        {"PIV 1, target, SSA",
         pageOf({descriptorOf(0x21, 0xA4, Bytes{0, 0, 0, 1})}),
         {entry("Binary", "SSA", "Port Relative", "SCSI Target", "0x04", "00000001",
                "0x00 0x00 0x00 0x01", std::string("\0\0\0\1", 4))}},
        {"PIV 1, logical unit",
         pageOf({descriptorOf(0x61, 0x83, naa)}),
         {entry("Binary", "N/A", "Name Identifier", "Physical/Logical Device", "0x08", naaHex,
                naaSpaced, naaText)}},
        {"last rows and clamps",
         pageOf({descriptorOf(0x93, 0x95, Bytes{'A', 'B', 'C'}),
                 descriptorOf(0x74, 0xA6, Bytes{'X'}), descriptorOf(0x00, 0x37, Bytes()),
                 descriptorOf(0x0F, 0x0C, Bytes{0xFF})}),
         {entry("Reserved", "Reserved", "Port Relative", "Port", "0x03", "414243", "0x41 0x42 0x43",
                "ABC"),
          entry("Reserved", "Reserved", "MD5", "SCSI Target", "0x01", "58", "0x58", "X"),
          entry("Reserved", "N/A", "Reserved", "Reserved", "0x00", "", "", ""),
          entry("Reserved", "N/A", "Reserved", "Physical/Logical Device", "0x01", "FF", "0xFF",
                "\xFF")}},
        {"vendor specific, vendor id, EUI",
         pageOf({descriptorOf(0x02, 0x00, Bytes{'V'}), descriptorOf(0x02, 0x01, Bytes{'W'}),
                 descriptorOf(0x01, 0x02, Bytes{0x01})}),
         {entry("ASCII", "N/A", "Vendor Specific", "Physical/Logical Device", "0x01", "56", "0x56",
                "V"),
          entry("ASCII", "N/A", "Vendor ID", "Physical/Logical Device", "0x01", "57", "0x57", "W"),
          entry("Binary", "N/A", "IEEE EUID", "Physical/Logical Device", "0x01", "01", "0x01",
                std::string("\1", 1))}},
        {"a descriptor past the page ends the walk",
         cut,
         {entry("ASCII", "N/A", "Vendor ID", "Physical/Logical Device", "0x03", "414243",
                "0x41 0x42 0x43", "ABC")}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ScriptedScsiDevice device;
        device.replies.push_back(dataReply(row.page));
        Core::AttributeCompositePtr node = diagnosticNode();
        ReadDeviceDiagnosticInfo::decodeVpdPage83(device, node);
        ASSERT_EQ(1u, device.sent.size());
        EXPECT_EQ((Bytes{0x12, 0x01, 0x83, 0x00, 0x9D, 0x00}), device.sent[0].cdb);
        EXPECT_FALSE(device.sent[0].skipCacheLookup);
        EXPECT_FALSE(device.sent[0].skipCacheStore);
        EXPECT_EQ(row.expected, entriesOf(onlyStructure(node, "VPD_PAGE_83")));
    }
}

// A reply that fills all 157 bytes with descriptors whose last one runs past
// the end: only whole descriptors are read (under ASan, nothing outside).
TEST(VpdPage83Decoder, ReadsNothingPastTheReply) {
    Bytes page{0x00, 0x83, 0x00, 0xFF};
    while (page.size() < 157) {
        const Bytes d = descriptorOf(0x01, 0x03, Bytes(40, 0x5A));
        page.insert(page.end(), d.begin(), d.end());
    }
    page.resize(157);
    ScriptedScsiDevice device;
    device.replies.push_back(dataReply(page));
    Core::AttributeCompositePtr node = diagnosticNode();
    ReadDeviceDiagnosticInfo::decodeVpdPage83(device, node);
    EXPECT_EQ(3u, entriesOf(onlyStructure(node, "VPD_PAGE_83")).size());
}

// --- mode pages -------------------------------------------------------------------------------

// A MODE SENSE(10) reply: the 8-byte header with its lengths, the block
// descriptors, then the pages.
Bytes modeReply(size_t descriptors, const std::vector<Bytes> &pages) {
    Bytes out(8 + descriptors, 0);
    for (size_t i = 8; i < out.size(); ++i)
        out[i] = uint8_t(0xD0 + i);
    for (const Bytes &page : pages)
        out.insert(out.end(), page.begin(), page.end());
    const size_t dataLength = out.size() - 2;
    out[0] = uint8_t(dataLength >> 8);
    out[1] = uint8_t(dataLength);
    out[6] = uint8_t(descriptors >> 8);
    out[7] = uint8_t(descriptors);
    return out;
}

Bytes modePage(uint8_t codeByte, uint8_t length) {
    Bytes out(size_t(length) + 2, 0);
    out[0] = codeByte;
    out[1] = length;
    for (size_t i = 2; i < out.size(); ++i)
        out[i] = uint8_t(codeByte + i);
    return out;
}

std::string byteList(const Bytes &bytes) {
    std::string out;
    static const char digits[] = "0123456789ABCDEF";
    for (uint8_t b : bytes) {
        if (!out.empty())
            out += " ";
        out += std::string("0x") + digits[b >> 4] + digits[b & 0x0F];
    }
    return out;
}

// The structure's header member and its pages as "code: bytes".
struct ModeDump {
    std::string header;
    std::vector<std::string> pages;
};

ModeDump modeDumpOf(const Core::AttributeCompositePtr &structure) {
    ModeDump out;
    std::vector<Core::AttributeCompositePtr> children = childrenOf(structure);
    EXPECT_EQ(2u, children.size());
    if (children.size() != 2)
        return out;
    out.header = memberText(children[0]);
    EXPECT_EQ(PageTree::ATTR_NAME_MEMBER_STRUCTURE, children[1]->first);
    EXPECT_EQ("MODE_SENSE_PAGE []", entryText(children[1], PageTree::ATTR_NAME_TYPE));
    EXPECT_EQ("ModePage", entryText(children[1], PageTree::ATTR_NAME_NAME));
    EXPECT_EQ("<absent>", entryText(children[1], PageTree::ATTR_NAME_SIZE));
    EXPECT_EQ("<absent>", entryText(children[1], PageTree::ATTR_NAME_OFFSET));
    for (const Core::AttributeCompositePtr &instance : childrenOf(children[1])) {
        EXPECT_EQ(PageTree::ATTR_NAME_MEMBER_STRUCTURE_INSTANCE, instance->first);
        EXPECT_EQ("0", entryText(instance, PageTree::ATTR_NAME_OFFSET));
        std::vector<std::string> members = membersOf(instance);
        std::string text;
        for (const std::string &member : members)
            text += (text.empty() ? "" : " | ") + member;
        out.pages.push_back(text);
    }
    return out;
}

std::string pageText(uint8_t code, const Bytes &bytes) {
    static const char digits[] = "0123456789ABCDEF";
    return std::string("bPageNumber=0x") + digits[code >> 4] + digits[code & 0x0F] +
           " (1 BYTE) | bPageData=" + byteList(bytes) + " (0 BYTE [])";
}

TEST(ModeSenseDecoder, HeaderAndPagesByPageCode) {
    struct Row {
        const char *what;
        Bytes reply;
        size_t headerSize;
        std::vector<std::string> pages;
    };
    const Bytes page8 = modePage(0x08, 0x12);
    const Bytes page1 = modePage(0x01, 0x0A), page8b = modePage(0x08, 0x04),
                pageA = modePage(0x0A, 0x0A), page0 = modePage(0x00, 0x02);
    const Bytes ps8 = modePage(0x88, 0x12), first8 = modePage(0x08, 0x02);
    const Row rows[] = {
        {"one page after a block descriptor", modeReply(8, {page8}), 16, {pageText(8, page8)}},
        {"out of order",
         modeReply(0, {page1, page8b, pageA, page0}),
         8,
         {pageText(0, page0), pageText(1, page1), pageText(8, page8b), pageText(0x0A, pageA)}},
        {"repeated: the later stays",
         modeReply(0, {first8, page1, page8}),
         8,
         {pageText(1, page1), pageText(8, page8)}},
        {"PS bit set", modeReply(0, {ps8}), 8, {pageText(8, ps8)}},
        {"header only", modeReply(0, {}), 8, {}},
        {"a page past the mode data ends the walk",
         [&] {
             Bytes r = modeReply(0, {page1, Bytes{0x02, 0x30, 0x01}});
             return r;
         }(),
         8,
         {pageText(1, page1)}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ScriptedScsiDevice device;
        device.replies.push_back(dataReply(row.reply));
        Core::AttributeCompositePtr node = diagnosticNode();
        ReadDeviceDiagnosticInfo::decodeModeSense10(device, node);
        ASSERT_EQ(1u, device.sent.size());
        EXPECT_EQ((Bytes{0x5A, 0x00, 0x3F, 0x00, 0x00, 0x00, 0x00, 0xFC, 0x00, 0x00}),
                  device.sent[0].cdb);
        EXPECT_EQ(64512u, device.sent[0].dataLength);
        EXPECT_FALSE(device.sent[0].skipCacheLookup);
        EXPECT_FALSE(device.sent[0].skipCacheStore);
        ModeDump dump = modeDumpOf(onlyStructure(node, "MODE_SENSE_10"));
        EXPECT_EQ(
            "bHeader=" + byteList(Bytes(row.reply.begin(), row.reply.begin() + row.headerSize)) +
                " (0 BYTE [])",
            dump.header);
        EXPECT_EQ(row.pages, dump.pages);
    }
}

// A reply without its header, or a rejected command: the error record, with
// zero status values for the reply that came back good.
TEST(ModeSenseDecoder, RepliesWithoutHeaderAreErrors) {
    struct Row {
        const char *what;
        Reply reply;
        std::vector<std::string> errors;
    };
    const std::vector<std::string> zeros = {"wCommandStatus=0x0000", "bScsiStatus=0x00",
                                            "bSenseKey=0x00", "bASC=0x00", "bASCQ=0x00"};
    Reply allZero;
    allZero.data = Bytes(64, 0);
    Reply shortLength = dataReply(Bytes{0x00, 0x04, 0, 0, 0, 0, 0x00, 0x00, 0, 0});
    shortLength.commandStatus = 0;
    Reply shortZero = dataReply(Bytes(64, 0));
    std::vector<std::string> underrun = zeros;
    underrun[0] = "wCommandStatus=0x0002";
    const Row rows[] = {
        {"all zero", allZero, zeros},
        {"all zero, short transfer", shortZero, underrun},
        {"mode data shorter than the header", shortLength, zeros},
        {"rejected",
         rejected(),
         {"wCommandStatus=0x0000", "bScsiStatus=0x02", "bSenseKey=0x05", "bASC=0x24",
          "bASCQ=0x00"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ScriptedScsiDevice device;
        device.replies.push_back(row.reply);
        Core::AttributeCompositePtr node = diagnosticNode();
        ReadDeviceDiagnosticInfo::decodeModeSense10(device, node);
        Core::AttributeCompositePtr record = onlyStructure(node, "MODE_SENSE_10");
        EXPECT_TRUE(isErrorRecord(record));
        EXPECT_EQ(row.errors, errorValuesOf(record));
    }
}

// --- SSD wear gauge ---------------------------------------------------------------------------

// Which members the gauge shows, in its order, and each value less its
// identifier stem; nothing is sent.
TEST(SsdWearGaugeDecoder, PresenceRulesAndStemCuts) {
    typedef std::map<std::string, std::string> Attributes;
    const Attributes wear = {
        {"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_OK"},
        {"ATTR_NAME_EXINFO_SUPPORTED", "ATTR_VALUE_EXINFO_SUPPORTED_TRUE"},
        {"ATTR_NAME_EXINFO_LOG_FULL", "ATTR_VALUE_EXINFO_LOG_FULL_FALSE"},
        {"ATTR_NAME_EXINFO_SSD_UTILIZATION", "7.000000"},
        {"ATTR_NAME_EXINFO_POWER_ON_HOURS", "21900"},
        {"ATTR_NAME_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT",
         "ATTR_VALUE_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT_FALSE"},
        {"ATTR_NAME_EXINFO_SSD_REMAINING_DAYS_UNTIL_WEAROUT", "12101"},
        {"ATTR_NAME_EXINFO_HAS_56DAY_WARNING", "ATTR_VALUE_EXINFO_HAS_56DAY_WARNING_FALSE"},
        {"ATTR_NAME_EXINFO_HAS_UTILIZATION_WARNING",
         "ATTR_VALUE_EXINFO_HAS_UTILIZATION_WARNING_NONE"},
    };
    const std::vector<std::string> wearMembers = {"Status=OK (2 char [])",
                                                  "Supported=TRUE (4 char [])",
                                                  "LogFull=FALSE (5 char [])",
                                                  "Utilization=7.000000 (8 char [])",
                                                  "PowerOnHours=21900 (5 char [])",
                                                  "HasSmartTripSSDWearout=FALSE (5 char [])",
                                                  "RemainingDaysUntilWearout=12101 (5 char [])",
                                                  "Has56DayWarning=FALSE (5 char [])",
                                                  "HasUtilizationWarning=NONE (4 char [])"};
    const Attributes warnings = {
        {"ATTR_NAME_WARNING_AVAILABLE_SPARE_SPACE_BELOW_THRESHOLD",
         "ATTR_VALUE_WARNING_AVAILABLE_SPARE_SPACE_BELOW_THRESHOLD_TRUE"},
        {"ATTR_NAME_WARNING_TEMPERATURE_EXCEEDED_CRITICAL_THRESHOLD",
         "ATTR_VALUE_WARNING_TEMPERATURE_EXCEEDED_CRITICAL_THRESHOLD_FALSE"},
        {"ATTR_NAME_WARNING_DEVICE_RELIABILITY_DEGRADED",
         "ATTR_VALUE_WARNING_DEVICE_RELIABILITY_DEGRADED_FALSE"},
        {"ATTR_NAME_WARNING_MEDIA_IN_READ_ONLY_MODE",
         "ATTR_VALUE_WARNING_MEDIA_IN_READ_ONLY_MODE_TRUE"},
        {"ATTR_NAME_WARNING_VOLATILE_MEMORY_BACKUP_DEVICE_FAILED",
         "ATTR_VALUE_WARNING_VOLATILE_MEMORY_BACKUP_DEVICE_FAILED_FALSE"},
    };
    const std::vector<std::string> warningMembers = {
        "HasAvailableSpareSpaceBelowThresholdWarning=TRUE (4 char [])",
        "HasTemperatureExceededCriticalThresholdWarning=FALSE (5 char [])",
        "HasDeviceReliabilityWarning=FALSE (5 char [])",
        "HasMediaInReadOnlyModeWarning=TRUE (4 char [])",
        "HasVolatileMemoryBackupDeviceFailedWarning=FALSE (5 char [])"};
    auto with = [](Attributes base, const Attributes &more) {
        for (const auto &entry : more)
            base[entry.first] = entry.second;
        return base;
    };
    auto members = [](std::vector<std::string> base, size_t keep,
                      const std::vector<std::string> &more) {
        base.resize(keep);
        base.insert(base.end(), more.begin(), more.end());
        return base;
    };
    const Attributes tripped = with(wear, {{"ATTR_NAME_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT",
                                            "ATTR_VALUE_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT_TRUE"}});
    struct Row {
        const char *what;
        Attributes attributes;
        std::vector<std::string> expected;
    };
    const Row rows[] = {
        {"wear data without power cycles or warnings", wear, wearMembers},
        {"power cycles after the hours", with(wear, {{"ATTR_NAME_EXINFO_POWER_CYCLES", "412"}}),
         members(wearMembers, 5,
                 {"PowerCycles=412 (3 char [])", "HasSmartTripSSDWearout=FALSE (5 char [])",
                  "RemainingDaysUntilWearout=12101 (5 char [])",
                  "Has56DayWarning=FALSE (5 char [])", "HasUtilizationWarning=NONE (4 char [])"})},
        {"trip fired: no estimate", tripped,
         members(wearMembers, 5, {"HasSmartTripSSDWearout=TRUE (4 char [])"})},
        {"trip fired: the warnings stay", with(tripped, warnings),
         members(members(wearMembers, 5, {"HasSmartTripSSDWearout=TRUE (4 char [])"}), 6,
                 warningMembers)},
        {"warnings after the estimate", with(wear, warnings),
         members(wearMembers, 9, warningMembers)},
        {"5 percent",
         with(wear, {{"ATTR_NAME_EXINFO_HAS_UTILIZATION_WARNING",
                      "ATTR_VALUE_EXINFO_HAS_UTILIZATION_WARNING_5PERCENT"}}),
         members(wearMembers, 8, {"HasUtilizationWarning=5PERCENT (8 char [])"})},
        {"not supported, stale wear kept out",
         with(with(wear, warnings),
              {{"ATTR_NAME_EXINFO_SUPPORTED", "ATTR_VALUE_EXINFO_SUPPORTED_FALSE"}}),
         {"Status=OK (2 char [])", "Supported=FALSE (5 char [])"}},
        {"no status, no wear data", {}, {"Supported=FALSE (5 char [])"}},
        {"status only",
         {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_PREDICTIVE_FAILURE"}},
         {"Status=PREDICTIVE_FAILURE (18 char [])", "Supported=FALSE (5 char [])"}},
        {"supported is compared whole",
         {{"ATTR_NAME_EXINFO_SUPPORTED", "ATTR_VALUE_EXINFO_SUPPORTED_true"},
          {"ATTR_NAME_EXINFO_LOG_FULL", "ATTR_VALUE_EXINFO_LOG_FULL_TRUE"}},
         {"Supported=true (4 char [])"}},
        {"a text without its stem stays whole",
         {{"ATTR_NAME_STATUS", "OK"},
          {"ATTR_NAME_EXINFO_SUPPORTED", "ATTR_VALUE_EXINFO_SUPPORTED_TRUE"},
          {"ATTR_NAME_EXINFO_LOG_FULL", "ATTR_VALUE_EXINFO_"}},
         {"Status=OK (2 char [])", "Supported=TRUE (4 char [])",
          "LogFull=ATTR_VALUE_EXINFO_ (18 char [])"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Schema::PhysicalDrive drive("d", 1, 0);
        for (const auto &entry : row.attributes)
            SchemaTest::setText(drive, entry.first, entry.second);
        Core::AttributeCompositePtr node = diagnosticNode();
        ReadDeviceDiagnosticInfo::decodeSsdWearGauge(drive, node);
        EXPECT_EQ(row.expected, membersOf(onlyStructure(node, "ZENTA_SSD_WEAR_GAUGE")));
    }
}

} // namespace DrivePageTest
