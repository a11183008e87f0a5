/*
 * Checks how ReadDeviceDiagnosticInfo turns an enclosure's version data into SUBCOMPONENT_VERSIONS
 * nodes, with a scripted SCSI device in place of hardware. Builders lay out the raw reply bytes,
 * the device hands them over and records the CDBs sent, and versionsOf flattens the resulting tree
 * into strings that a table row can list. One decoder reads a single 164-byte vendor buffer. The
 * other reads a configuration page and then an element descriptor page, whose walk depends on the
 * counts in the first, so the replies must be queued in that order.
 */
#include "readdevicediagnosticinfo.h"

#include "interfacediagnosticmod.h"

#include "COMMANDMOD/scsicmdtestsupport.h"
#include "DIAGNOSTICMOD/diagnostictreetestsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace EnclosureVersionTest {

namespace VersionTree = Interface::DiagnosticMod::AttributeComposite;
using CommandModTest::Bytes;
using CommandModTest::Reply;
using CommandModTest::ScriptedScsiDevice;
using DiagnosticTreeTest::childrenOf;
using DiagnosticTreeTest::entryText;
using Operations::ReadDeviceDiagnosticInfo;

Core::AttributeCompositePtr enclosureNode() {
    return Core::AttributeCompositePtr(new Core::AttributeComposite(
        VersionTree::ATTR_NAME_DIAGNOSTIC_DATA, Core::AttributeValue(Core::AttributeMap())));
}

Reply goodReply(const Bytes &data) {
    Reply reply;
    reply.data = data;
    return reply;
}

// Status 2 is CHECK CONDITION. The sense data is in fixed format (0x70): byte 2 holds sense key 5,
// ILLEGAL REQUEST, and bytes 12 and 13 hold 24h/00h, invalid field in CDB.
Reply checkCondition() {
    Reply reply;
    reply.scsiStatus = 2;
    reply.sense = {0x70, 0, 0x05, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x24, 0x00};
    return reply;
}

// Each child of the enclosure's node: "SUBCOMPONENT_VERSIONS" with its
// members as "NAME=VALUE", or "SUBCOMPONENT_VERSIONS error".
std::vector<std::string> versionsOf(const Core::AttributeCompositePtr &node) {
    std::vector<std::string> out;
    for (const Core::AttributeCompositePtr &structure : childrenOf(node)) {
        EXPECT_EQ(VersionTree::ATTR_NAME_STRUCTURE, structure->first);
        EXPECT_EQ("<absent>", entryText(structure, VersionTree::ATTR_NAME_VARIATION));
        std::string text = entryText(structure, VersionTree::ATTR_NAME_NAME);
        std::vector<Core::AttributeCompositePtr> members = childrenOf(structure);
        // The emptiness test must come first, because a structure in which no version was found
        // has no members[0]. An error record is recognised by its first child and is not examined
        // for versions.
        if (!members.empty() && members[0]->first == VersionTree::ATTR_NAME_ERROR) {
            out.push_back(text + " error");
            continue;
        }
        out.push_back(text);
        for (const Core::AttributeCompositePtr &member : members) {
            EXPECT_EQ(VersionTree::ATTR_NAME_MEMBER, member->first);
            EXPECT_EQ("BYTE", entryText(member, VersionTree::ATTR_NAME_TYPE));
            EXPECT_EQ("1", entryText(member, VersionTree::ATTR_NAME_SIZE));
            EXPECT_EQ("<absent>", entryText(member, VersionTree::ATTR_NAME_OFFSET));
            out.push_back(entryText(member, VersionTree::ATTR_NAME_NAME) + "=" +
                          entryText(member, VersionTree::ATTR_NAME_VALUE));
        }
    }
    return out;
}

// --- group A: the vendor version buffer ---------------------------------------------------

struct BufferEntry {
    // 0x10 marks an entry in use; the rows below expect the walk to stop at 0x11 or 0x00.
    uint8_t marker;
    uint8_t type;
    std::string version; // four characters
};

// Lays out 4 header bytes and 20 entries of 8 bytes, 4 + 20 * 8 = 164. Within an entry the marker
// is at offset 0, the type at 2 and the version text at 4 to 7, so entry 1 has them at bytes 12,
// 14 and 16. Entries past the twentieth and characters past the fourth are dropped; unused entries
// stay zero and so have no marker.
Bytes versionBuffer(const std::vector<BufferEntry> &entries) {
    Bytes out(164, 0);
    for (size_t i = 0; i < entries.size() && i < 20; ++i) {
        out[4 + 8 * i] = entries[i].marker;
        out[4 + 8 * i + 2] = entries[i].type;
        for (size_t k = 0; k < 4 && k < entries[i].version.size(); ++k)
            out[4 + 8 * i + 4 + k] = uint8_t(entries[i].version[k]);
    }
    return out;
}

TEST(SubcomponentVersions2Decoder, VersionBufferByComponentType) {
    struct Row {
        const char *what;
        std::vector<BufferEntry> entries;
        std::vector<std::string> expected;
    };
    // Types cycle 0 to 6 while the version rises with the index: type 0 gets entries 0, 7 and 14,
    // hence 1.10, 1.17 and 1.24, and type 6 gets just 6 and 13, hence 1.16 and 1.23.
    std::vector<BufferEntry> full;
    for (int i = 0; i < 20; ++i)
        full.push_back({0x10, uint8_t(i % 7), "1." + std::to_string(10 + i)});
    // Members come out in type order, not buffer order: the processor, second in the buffer, is
    // listed before both power supplies. The number in parentheses counts accepted versions per
    // type, so with "ab-x" skipped, "0.91" becomes (1). A trailing letter drops out, as "2.5a"
    // gives 2.5.
    const Row rows[] = {
        {"first entry without its marker",
         {{0x11, 0, "1.00"}, {0x10, 6, "1.10"}},
         {"SUBCOMPONENT_VERSIONS"}},
        {"processor and two power supplies",
         {{0x10, 6, "1.10"}, {0x10, 0, "2.5a"}, {0x10, 6, "1.12"}},
         {"SUBCOMPONENT_VERSIONS", "SEP=(1) 2.5", "PowerSupply=(1) 1.10, (2) 1.12"}},
        {"a version of no digits is not counted",
         {{0x10, 2, "ab-x"}, {0x10, 2, "0.91"}},
         {"SUBCOMPONENT_VERSIONS", "FanControlModule(FCM)=(1) 0.91"}},
        {"type 7 and above are ignored",
         {{0x10, 7, "9.99"}, {0x10, 0xFF, "9.98"}, {0x10, 5, "3.00"}},
         {"SUBCOMPONENT_VERSIONS", "ISMIC(BladeEnclosureSwitchModule)=(1) 3.00"}},
        {"the walk ends at the first entry without marker",
         {{0x10, 1, "4.01"}, {0x00, 1, "4.02"}, {0x10, 1, "4.03"}},
         {"SUBCOMPONENT_VERSIONS", "BackplaneModule(BPM)=(1) 4.01"}},
        {"twenty entries",
         full,
         {"SUBCOMPONENT_VERSIONS", "SEP=(1) 1.10, (2) 1.17, (3) 1.24",
          "BackplaneModule(BPM)=(1) 1.11, (2) 1.18, (3) 1.25",
          "FanControlModule(FCM)=(1) 1.12, (2) 1.19, (3) 1.26",
          "HealthMonitorModule(HMM)=(1) 1.13, (2) 1.20, (3) 1.27",
          "SevenSegmentLEDDisplay=(1) 1.14, (2) 1.21, (3) 1.28",
          "ISMIC(BladeEnclosureSwitchModule)=(1) 1.15, (2) 1.22, (3) 1.29",
          "PowerSupply=(1) 1.16, (2) 1.23"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ScriptedScsiDevice device;
        device.replies.push_back(goodReply(versionBuffer(row.entries)));
        Core::AttributeCompositePtr node = enclosureNode();
        ReadDeviceDiagnosticInfo operation;
        operation.decodeSubcomponentVersions2(&device, node);
        ASSERT_EQ(1u, device.sent.size());
        // READ BUFFER (3Ch) with mode 1 and buffer ID D0h. Bytes 6 to 8 are the big-endian
        // allocation length, 0000A4h = 164, equal to the transfer length checked next.
        EXPECT_EQ((Bytes{0x3C, 0x01, 0xD0, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA4, 0x00}),
                  device.sent[0].cdb);
        EXPECT_EQ(164u, device.sent[0].dataLength);
        EXPECT_EQ(row.expected, versionsOf(node));
    }
}

// A failed read leaves its record alone; no transport reads nothing.
TEST(SubcomponentVersions2Decoder, FailedReadIsItsRecord) {
    ScriptedScsiDevice device;
    device.replies.push_back(checkCondition());
    Core::AttributeCompositePtr node = enclosureNode();
    ReadDeviceDiagnosticInfo operation;
    operation.decodeSubcomponentVersions2(&device, node);
    EXPECT_EQ((std::vector<std::string>{"SUBCOMPONENT_VERSIONS error"}), versionsOf(node));

    // With a null device both decoders must return without adding a node, not even an error
    // record.
    Core::AttributeCompositePtr untouched = enclosureNode();
    operation.decodeSubcomponentVersions2(nullptr, untouched);
    operation.decodeSubcomponentVersions(nullptr, untouched);
    EXPECT_TRUE(childrenOf(untouched).empty());
}

// --- group B: the configuration and element descriptor pages ----------------------------------

const size_t PAGE_BYTES = 1032;

// The configuration page: the enclosure descriptor's product revision and
// the element count of each of the 22 types.
Bytes configurationPage(const std::string &revision, const std::vector<uint8_t> &counts) {
    // The enclosure descriptor starts at byte 8, so its 4 header bytes and 40 further bytes end at
    // 52. The revision lies 36 bytes into it, at 44 to 47. Type headers take 4 bytes each with the
    // element count second, so type 3 has its count at 52 + 12 + 1 = 65.
    Bytes out(PAGE_BYTES, 0);
    out[0] = 0x01;
    out[11] = 40; // enclosure descriptor length: the headers start at byte 52
    for (size_t k = 0; k < 4 && k < revision.size(); ++k)
        out[44 + k] = uint8_t(revision[k]);
    for (size_t e = 0; e < counts.size(); ++e)
        out[52 + 4 * e + 1] = counts[e];
    return out;
}

// One type's descriptors on the element descriptor page: the overall
// descriptor's text, then one text per element (all of one length).
struct TypeDescriptors {
    std::string overall;
    std::vector<std::string> elements;
};

Bytes elementPage(const std::vector<TypeDescriptors> &types) {
    Bytes out(8, 0);
    out[0] = 0x07;
    // A descriptor is a 4-byte header, whose last byte is the text length, followed by the text.
    // With one length byte filled in, a text must stay below 256 characters.
    auto descriptor = [&out](const std::string &text) {
        const Bytes header{0, 0, 0, uint8_t(text.size())};
        out.insert(out.end(), header.begin(), header.end());
        out.insert(out.end(), text.begin(), text.end());
    };
    // A type contributes its overall descriptor even when it has no elements; a walk that skipped
    // it would read all later texts at the wrong offset.
    for (const TypeDescriptors &type : types) {
        descriptor(type.overall);
        for (const std::string &element : type.elements)
            descriptor(element);
    }
    out.resize(PAGE_BYTES, 0);
    return out;
}

// 22 types with nothing but the given ones.
std::vector<TypeDescriptors> typesWith(const std::vector<std::pair<size_t, TypeDescriptors>> &set) {
    std::vector<TypeDescriptors> types(22);
    for (const auto &entry : set)
        types[entry.first] = entry.second;
    return types;
}

// Derives the configuration page's counts from the same table that fills the element page, so the
// two replies agree on how many descriptors to walk.
std::vector<uint8_t> countsOf(const std::vector<TypeDescriptors> &types) {
    std::vector<uint8_t> counts;
    for (const TypeDescriptors &type : types)
        counts.push_back(uint8_t(type.elements.size()));
    return counts;
}

TEST(SubcomponentVersionsDecoder, ProductRevisionAndElementVersions) {
    struct Row {
        const char *what;
        std::string revision;
        std::vector<TypeDescriptors> types;
        std::vector<std::string> expected;
    };
    // The position in the type list selects the component: 3 is the power supplies, 4 is
    // FanModule1, 19 is LEDControlPSOC. A version in the overall text, 0.99, replaces the
    // elements' 1.01 and 1.02; with an empty overall text the elements are numbered. The revision
    // becomes the SEP member, which stays even without digits, as "(1) " and nothing after it.
    const Row rows[] = {
        {"two power supplies",
         "2.04",
         typesWith({{3, {"", {"1.10", "1.12"}}}}),
         {"SUBCOMPONENT_VERSIONS", "SEP=(1) 2.04", "PowerSupply=(1) 1.10, (2) 1.12"}},
        {"only the port-A link module",
         "2.04",
         typesWith({{6, {"3.10", {"xxxx"}}}}),
         {"SUBCOMPONENT_VERSIONS", "SEP=(1) 2.04", "PortAEnclosureLinkModule=(1) 3.10",
          "PortBEnclosureLinkModule=(1) 3.10"}},
        {"the overall text stands for the elements",
         "2.04",
         typesWith({{4, {"0.99", {"1.01", "1.02"}}}, {19, {"", {"7.70"}}}}),
         {"SUBCOMPONENT_VERSIONS", "SEP=(1) 2.04", "FanModule1=(1) 0.99",
          "LEDControlPSOC=(1) 7.70"}},
        {"types without a version read",
         "2.04",
         typesWith({{0, {"5.00", {"5.01"}}}, {9, {"", {"5.02"}}}}),
         {"SUBCOMPONENT_VERSIONS", "SEP=(1) 2.04"}},
        {"a revision of no digits", "abcd", typesWith({}), {"SUBCOMPONENT_VERSIONS", "SEP=(1) "}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ScriptedScsiDevice device;
        device.replies.push_back(goodReply(configurationPage(row.revision, countsOf(row.types))));
        device.replies.push_back(goodReply(elementPage(row.types)));
        Core::AttributeCompositePtr node = enclosureNode();
        ReadDeviceDiagnosticInfo operation;
        operation.decodeSubcomponentVersions(&device, node);
        ASSERT_EQ(2u, device.sent.size());
        EXPECT_EQ((Bytes{0x1C, 0x01, 0x01, 0x04, 0x0C, 0x00}), device.sent[0].cdb);
        EXPECT_EQ(1032u, device.sent[0].dataLength);
        EXPECT_EQ((Bytes{0x1C, 0x01, 0x07, 0x04, 0x08, 0x00}), device.sent[1].cdb);
        EXPECT_EQ(row.expected, versionsOf(node));
    }
}

// Counts and lengths that lead past the page end the walk (nothing read
// outside either page, under ASan); failed reads leave their records, the
// element page's beside the structure with its "SEP" member.
TEST(SubcomponentVersionsDecoder, FailuresAndPagesThatLeadPastTheirEnd) {
    // Together these drive the walk to its extremes: 22 types of 255 elements each, against a page
    // of FFh in which a two-byte length reads FFFFh, far beyond 1032.
    std::vector<uint8_t> huge(22, 255);
    Bytes page(PAGE_BYTES, 0xFF);
    struct Row {
        const char *what;
        std::vector<Reply> replies;
        size_t sent;
        std::vector<std::string> expected;
    };
    // A failed configuration page ends the operation after one command, as no counts are known.
    // Once that page is read, its SEP member stands whatever becomes of the element page.
    const Row rows[] = {
        {"configuration page fails", {checkCondition()}, 1, {"SUBCOMPONENT_VERSIONS error"}},
        {"element page fails",
         {goodReply(configurationPage("1.50", std::vector<uint8_t>(22, 0))), checkCondition()},
         2,
         {"SUBCOMPONENT_VERSIONS", "SEP=(1) 1.50", "SUBCOMPONENT_VERSIONS error"}},
        {"every length at its largest",
         {goodReply(configurationPage("1.50", huge)), goodReply(page)},
         2,
         {"SUBCOMPONENT_VERSIONS", "SEP=(1) 1.50"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ScriptedScsiDevice device;
        for (const Reply &reply : row.replies)
            device.replies.push_back(reply);
        Core::AttributeCompositePtr node = enclosureNode();
        ReadDeviceDiagnosticInfo operation;
        operation.decodeSubcomponentVersions(&device, node);
        EXPECT_EQ(row.sent, device.sent.size());
        EXPECT_EQ(row.expected, versionsOf(node));
    }
}

} // namespace EnclosureVersionTest
