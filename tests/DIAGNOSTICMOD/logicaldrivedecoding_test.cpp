/*
 * Checks how raw logical drive replies become an annotated attribute tree. A test fills a byte
 * buffer, dumps it under a structure name, lets the matching annotate function add meanings,
 * severities and device links, and compares the nodes as short strings. The dump has to come
 * first, because the annotations are placed on the member nodes it creates. The configuration step
 * also fills a map of member drives, which the status and mirror pair steps take as input; most
 * tests build that map by hand, so each step can be tried alone.
 */
#include "logicaldrivediagnostic.h"
#include "readdevicediagnosticinfo.h"

#include "boundedreader.h"
#include "interfacediagnosticmod.h"
#include "interfacestoragemod.h"
#include "schemaphysicaldrive.h"
#include "structureproxy.h"

#include "DIAGNOSTICMOD/diagnostictreetestsupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

namespace Tree = Interface::DiagnosticMod::AttributeComposite;
using DiagnosticTreeTest::childrenOf;
using DiagnosticTreeTest::entryText;
using LogicalDriveDiagnostic::MemberDriveMap;
using Operations::ReadDeviceDiagnosticInfo;

typedef std::vector<unsigned char> LdBytes;

// Stores the low byte first and drops whatever does not fit in the width: 0x0106 with width 2 at
// offset 12 gives 0x06 in byte 12 and 0x01 in byte 13. There is no bounds check, so the caller
// must size the buffer to hold offset + width bytes.
void putLdLe(LdBytes &bytes, size_t offset, uint64_t value, size_t width) {
    for (size_t i = 0; i < width; ++i)
        bytes[offset + i] = uint8_t(value >> (8 * i));
}

// Drive n is bit n % 8 of byte n / 8 counted from the offset, so drive 130 is bit 2 (0x04) of map
// byte 16. Bits are ORed in, which keeps those set by an earlier call. The buffer must already
// reach the byte of the highest drive.
void putLdBits(LdBytes &bytes, size_t offset, const std::set<unsigned> &drives) {
    for (unsigned drive : drives)
        bytes[offset + drive / 8] |= uint8_t(1u << (drive % 8));
}

// Builds the map that the configuration step would otherwise fill, with the same bit layout as
// putLdBits, so a status or mirror test can choose its member drives without a configuration
// reply. The index is not checked; callers here stay below drive 128.
MemberDriveMap membersOf(const std::set<unsigned> &drives) {
    MemberDriveMap members;
    for (unsigned drive : drives)
        members.bytes[drive / 8] |= uint8_t(1u << (drive % 8));
    return members;
}

// Looks up one key of a node and yields an empty value when the node holds no map or lacks the
// key, so callers can chain get or text without a null check. A found value is a reference into
// the node's own map and must not be used after the node is gone.
const Core::AttributeValue &ldEntry(const Core::AttributeCompositePtr &node, const char *key) {
    // Static, because the function returns a reference to it that must outlive the call.
    static const Core::AttributeValue none;
    const Core::AttributeMap *map = node->second.get<Core::AttributeMap>();
    if (map == nullptr || map->find(key) == map->end())
        return none;
    return map->find(key)->second;
}

// A value as text; an association map as "dev N".
std::string ldValueText(const Core::AttributeValue &value) {
    const Core::AttributeMap *map = value.get<Core::AttributeMap>();
    if (map == nullptr)
        return value.text();
    Core::AttributeMap::const_iterator number =
        map->find(Interface::StorageMod::PhysicalDrive::ATTR_NAME_DEVICE_NUMBER);
    // An association counts as good only if its map holds the device number and nothing else, and
    // holds it as a uint16_t. Anything else becomes a marker text that no expectation contains, so
    // an extra key or a wrong number type fails the comparison.
    if (map->size() != 1 || number == map->end() || number->second.get<uint16_t>() == nullptr)
        return "<bad association>";
    return "dev " + number->second.text();
}

// A child as "bit|index VALUE [META] [STATUS] [dev N]".
std::string ldDescribe(const Core::AttributeCompositePtr &node) {
    // A key that is neither a bit position nor an index is printed as it is, so an unexpected kind
    // of child shows up in the failure text.
    std::string out = node->first == Tree::ATTR_NAME_BIT_POSITION ? "bit"
                      : node->first == Tree::ATTR_NAME_INDEX      ? "index"
                                                                  : node->first;
    out += " " + ldEntry(node, Tree::ATTR_NAME_VALUE).text();
    // The meta value is a name and value pair. For mirror partners the value is itself an
    // association map, which is why it goes through ldValueText: "ATTR_NAME_ASSOCIATION=dev 1".
    const Core::AttributePair *meta =
        ldEntry(node, Tree::ATTR_NAME_META_VALUE).get<Core::AttributePair>();
    if (meta != nullptr)
        out += " " + meta->first + "=" + ldValueText(meta->second);
    const Core::AttributeValue &status = ldEntry(node, Tree::ATTR_NAME_STATUS);
    // A state without severity adds nothing here, so an expected string that ends after the meta
    // value also asserts that no status was set.
    if (!status.text().empty())
        out += " " + status.text();
    const Core::AttributeValue &association = ldEntry(node, Tree::ATTR_NAME_ASSOCIATION);
    // The node's own device link comes last. In "index 0 ATTR_NAME_ASSOCIATION=dev 1 dev 0" the
    // first device is therefore the partner and the second is the drive that the index stands for.
    if (!association.empty() && association.get<Core::AttributeMap>() != nullptr)
        out += " " + ldValueText(association);
    return out;
}

// Keeps the order of childrenOf, so comparing with a vector checks the order of the children as
// well as their content.
std::vector<std::string> ldChildren(const Core::AttributeCompositePtr &member) {
    std::vector<std::string> out;
    for (const Core::AttributeCompositePtr &child : childrenOf(member))
        out.push_back(ldDescribe(child));
    return out;
}

// A member node's own annotation: "META [STATUS] [dev N]".
std::string ldMemberKeys(const Core::AttributeCompositePtr &member) {
    std::string out;
    const Core::AttributePair *meta =
        ldEntry(member, Tree::ATTR_NAME_META_VALUE).get<Core::AttributePair>();
    // The dash marks a missing meta value. "- dev 9" is thus a member with a link but no meaning,
    // and "-" alone is one without meta value, status or link.
    out += meta != nullptr ? meta->first + "=" + ldValueText(meta->second) : "-";
    const Core::AttributeValue &status = ldEntry(member, Tree::ATTR_NAME_STATUS);
    if (!status.text().empty())
        out += " " + status.text();
    const Core::AttributeValue &association = ldEntry(member, Tree::ATTR_NAME_ASSOCIATION);
    if (association.get<Core::AttributeMap>() != nullptr)
        out += " " + ldValueText(association);
    return out;
}

// The synthesized members after the dump: "name type size offset".
std::vector<std::string> synthesizedOf(const Core::AttributeCompositePtr &structure) {
    std::vector<std::string> out;
    for (const Core::AttributeCompositePtr &child : childrenOf(structure)) {
        // The dump's members hold their offsets as u64, the synthesized
        // ones as the u16 of their offset field.
        const std::string name = entryText(child, Tree::ATTR_NAME_NAME);
        // The type of the offset tells the two kinds apart, not its value, so a synthesized member
        // at offset 0 is still listed.
        if (ldEntry(child, Tree::ATTR_NAME_OFFSET).get<uint16_t>() == nullptr)
            continue;
        // The size has to be a u64; another type is reported as a marker instead of being skipped,
        // so the member still appears in the list and the comparison fails.
        if (ldEntry(child, Tree::ATTR_NAME_SIZE).get<uint64_t>() == nullptr)
            out.push_back(name + " <bad size>");
        else
            out.push_back(name + " " + entryText(child, Tree::ATTR_NAME_TYPE) + " " +
                          entryText(child, Tree::ATTR_NAME_SIZE) + " " +
                          entryText(child, Tree::ATTR_NAME_OFFSET));
    }
    return out;
}

// Shared steps for the tests: dumped builds the plain tree, and config, status and pairs each run
// it for their own structure before adding annotations. GoogleTest creates a new fixture object
// for each test, so the operation member is not carried from one test to the next.
class LogicalDriveDecodingTest : public ::testing::Test {
protected:
    // Runs before each test body, so the structure definitions are registered by the time dumped
    // asks for one by name.
    void SetUp() override { registerControllerStructures(false); }

    // The reply dumped as the structure, then decoded by the step.
    Core::AttributeCompositePtr dumped(const char *structureName, const LdBytes &reply) {
        // Each call starts from a new root node, so members of an earlier dump cannot be found in
        // a later one.
        Core::AttributeCompositePtr parent(new Core::AttributeComposite(
            Tree::ATTR_NAME_DIAGNOSTIC_DATA, Core::AttributeValue(Core::AttributeMap())));
        Core::AttributeCompositePtr node =
            ReadDeviceDiagnosticInfo::appendStructureNode(parent, structureName, nullptr);
        // The device pointer is empty: decoding runs here from the structure name and the reply
        // bytes, with no device behind it.
        operation.decodeStructure(structureName, reply.data(), reply.size(), node,
                                  Common::shared_ptr<Core::Device>());
        return node;
    }
    // The members argument is an output: the drives of the fixed data and spare maps are recorded
    // in it. The reader carries the reply's size, which decides whether an extended map fits.
    Core::AttributeCompositePtr config(const LdBytes &reply, uint16_t maxPhysical,
                                       MemberDriveMap &members) {
        Core::AttributeCompositePtr node = dumped("LOGICAL_DRIVE_CONFIG", reply);
        LogicalDriveDiagnostic::annotateLogicalDriveConfig(
            Common::BoundedReader(reply.data(), reply.size()), node, maxPhysical, members);
        return node;
    }
    // Without a members argument the map is empty, and then the remap count list gets no children,
    // whatever the counts in the reply.
    Core::AttributeCompositePtr status(const LdBytes &reply, uint16_t maxPhysical,
                                       const MemberDriveMap &members = MemberDriveMap()) {
        Core::AttributeCompositePtr node = dumped("LOGICAL_DRIVE_STATUS", reply);
        LogicalDriveDiagnostic::annotateLogicalDriveStatus(
            Common::BoundedReader(reply.data(), reply.size()), node, maxPhysical, members);
        return node;
    }
    // The raid argument is the RAID attribute text and decides how a word of pwPairedDrive is
    // read: as a partner drive for RAID 1 and 10, as a parity group for RAID 50 and 60.
    Core::AttributeCompositePtr pairs(const LdBytes &reply, uint16_t maxPhysical,
                                      const MemberDriveMap &members, const char *raid) {
        Core::AttributeCompositePtr node = dumped("MIRROR_DRIVE_PAIR_INFO", reply);
        LogicalDriveDiagnostic::annotateMirrorDrivePairs(
            Common::BoundedReader(reply.data(), reply.size()), node, maxPhysical, members, raid);
        return node;
    }
    static Core::AttributeCompositePtr member(const Core::AttributeCompositePtr &node,
                                              const char *name) {
        return ReadDeviceDiagnosticInfo::findMember(node, name);
    }

    ReadDeviceDiagnosticInfo operation;
};

const char *const WARNING = "ATTR_VALUE_STATUS_WARNING";
const char *const CRITICAL = "ATTR_VALUE_STATUS_CRITICAL";

} // namespace

// The identify data's boot support: a node in either state, informational
// only when boot is disabled; the other bits add nothing.
TEST_F(LogicalDriveDecodingTest, IdentifyBootSupportBit) {
    // The two flags complement each other: 0x01 sets just the tested bit, 0xFE sets the other
    // seven. Exactly one child in both rows shows that bit 0 gets a node in either state and that
    // bits 1 to 7 do not.
    const struct {
        uint8_t flag;
        std::vector<std::string> bits;
    } rows[] = {
        {0x01,
         {"bit 0 ATTR_NAME_BOOT_SUPPORT=ATTR_VALUE_BOOT_SUPPORT_DISABLED "
          "ATTR_VALUE_STATUS_INFORMATIONAL"}},
        {0xFE, {"bit 0 ATTR_NAME_BOOT_SUPPORT=ATTR_VALUE_BOOT_SUPPORT_ENABLED"}},
    };
    for (const auto &row : rows) {
        // The cast makes the trace print a number; a uint8_t would be printed as a character.
        SCOPED_TRACE(int(row.flag));
        LdBytes reply(512, 0);
        reply[24] = row.flag;
        Core::AttributeCompositePtr node = dumped("IDENTIFY_LOGICAL_DRIVE", reply);
        LogicalDriveDiagnostic::annotateIdentifyLogicalDrive(
            Common::BoundedReader(reply.data(), reply.size()), node);
        EXPECT_EQ(row.bits, ldChildren(member(node, "bBIOSDisableFlag")));
        // The string comparison cannot tell number types apart, so the bit position's type is
        // checked separately.
        EXPECT_NE(nullptr,
                  ldEntry(childrenOf(member(node, "bBIOSDisableFlag"))[0], Tree::ATTR_NAME_VALUE)
                      .get<uint8_t>());
    }
}

// The configuration's flags and codes, each in both states where it has
// two; the RAID level with the triple-mirror names of this dump.
TEST_F(LogicalDriveDecodingTest, ConfigurationFlagsAndCodes) {
    LdBytes reply(1024, 0);
    reply[6] = 2;                  // distribution mode
    // Sets all eight bits, including bit 6, which is missing from the expected list and so must be
    // passed over.
    reply[7] = 0xFF;               // surface analysis control
    putLdLe(reply, 12, 0x0106, 2); // fault tolerance code 6, high byte ignored
    putLdLe(reply, 14, 2, 2);      // drives consumed
    reply[57] = 0x01;
    reply[73] = 0x01;
    reply[131] = 200;
    // 0x05 is bits 0 and 2, and the 0x81 after it is bits 0 and 7. Each set bit of these two
    // members becomes its own child, in rising order.
    reply[268] = 0x05;
    reply[269] = 0x81;
    reply[273] = 3;
    reply[274] = 6;
    MemberDriveMap members;
    Core::AttributeCompositePtr node = config(reply, 128, members);

    EXPECT_EQ("ATTR_NAME_DATA_DISTRIBUTION_MODE="
              "ATTR_VALUE_DATA_DISTRIBUTION_MODE_MULTIPLE_BLOCK_INTERLEAVE_MAPPING",
              ldMemberKeys(member(node, "bDataDistributionMode")));
    // The sense of a set bit differs within this byte: bits 0 to 4 mean disabled and carry no
    // severity, while bits 5 and 7 mean that a protection is enabled and carry a warning.
    const std::vector<std::string> surfaceSet = {
        "bit 0 ATTR_NAME_SURFACE_ANALYSIS_CONSISTENCY=ATTR_VALUE_SURFACE_ANALYSIS_CONSISTENCY_"
        "DISABLED",
        "bit 1 ATTR_NAME_SURFACE_ANALYSIS_CONSISTENCY_REPAIR=ATTR_VALUE_SURFACE_ANALYSIS_"
        "CONSISTENCY_REPAIR_DISABLED",
        "bit 2 ATTR_NAME_SURFACE_ANALYSIS=ATTR_VALUE_SURFACE_ANALYSIS_DISABLED",
        "bit 3 ATTR_NAME_QUICK_REBUILD=ATTR_VALUE_QUICK_REBUILD_DISABLED",
        "bit 4 ATTR_NAME_SURFACE_ANALYSIS_SKIP_NEVER_ACCESSED_REGIONS=ATTR_VALUE_SURFACE_"
        "ANALYSIS_SKIP_NEVER_ACCESSED_REGIONS_DISABLED",
        "bit 5 ATTR_NAME_READ_PROTECT=ATTR_VALUE_READ_PROTECT_ENABLED ATTR_VALUE_STATUS_WARNING",
        "bit 7 ATTR_NAME_WRITE_PROTECT=ATTR_VALUE_WRITE_PROTECT_ENABLED ATTR_VALUE_STATUS_WARNING",
    };
    EXPECT_EQ(surfaceSet, ldChildren(member(node, "bSurfaceAnalysisControl")));
    // Code 6 with distribution mode 2 and 2 drives consumed gives the triple-mirror name. The high
    // byte 0x01 of the word must not take part, or the code would be read as 0x0106.
    EXPECT_EQ("ATTR_NAME_RAID=ATTR_VALUE_RAID_1TRIPLE",
              ldMemberKeys(member(node, "wFaultToleranceMode")));
    EXPECT_EQ(std::vector<std::string>{"bit 0 ATTR_NAME_STATE=ATTR_VALUE_STATE_POTENTIAL_STRIPE_"
                                       "SIZE_LOCK_UP ATTR_VALUE_STATUS_CRITICAL"},
              ldChildren(member(node, "bConfigurationFlags")));
    EXPECT_EQ(std::vector<std::string>{"bit 0 ATTR_NAME_BOOT_SUPPORT=ATTR_VALUE_BOOT_SUPPORT_"
                                       "DISABLED"},
              ldChildren(member(node, "bBIOSDisableFlag")));
    EXPECT_EQ("ATTR_NAME_DRIVE_TYPE_MIXING=ATTR_VALUE_DRIVE_TYPE_MIXING_NOT_ALLOWED",
              ldMemberKeys(member(node, "bDriveTypeMixFlag")));
    EXPECT_EQ((std::vector<std::string>{"bit 0 ATTR_NAME_LU_CACHE_FLAGS=ATTR_VALUE_LU_CACHE_FLAGS_"
                                        "CACHE_LU",
                                        "bit 2 ATTR_NAME_LU_CACHE_FLAGS=ATTR_VALUE_LU_CACHE_FLAGS_"
                                        "DIRTY_DATA"}),
              ldChildren(member(node, "bLUCacheBits")));
    EXPECT_EQ((std::vector<std::string>{"bit 0 ATTR_NAME_LU_CACHE_STATE=ATTR_VALUE_LU_CACHE_STATE_"
                                        "GOOD",
                                        "bit 7 ATTR_NAME_LU_CACHE_STATE=ATTR_VALUE_LU_CACHE_STATE_"
                                        "CONFIG_FAILED"}),
              ldChildren(member(node, "bLUCacheState")));
    EXPECT_EQ("ATTR_NAME_LU_CACHING_ALGORITHM=ATTR_VALUE_LU_CACHING_ALGORITHM_REGIONAL",
              ldMemberKeys(member(node, "bLUCacheCachingAlgorithm")));
    // Write policy code 6 has no text, so the member gets no meta value at all. This differs from
    // an unknown RAID level, which keeps its meta value with empty text.
    EXPECT_EQ("-", ldMemberKeys(member(node, "bLUCacheWritePolicy")));
    // With a limit of 128 drives the fixed maps cover every drive, so no extended map is added.
    EXPECT_TRUE(synthesizedOf(node).empty());

    // All clear: each two-state bit shows its clear value, nothing else.
    LdBytes clear(1024, 0);
    // Code 5 needs neither a distribution mode nor consumed drives to become RAID 60; both are
    // zero in this reply.
    putLdLe(clear, 12, 5, 2);
    clear[274] = 3;
    node = config(clear, 128, members);
    // The seven two-state bits keep their nodes when clear, and bit 7 loses its warning.
    // bConfigurationFlags behaves differently: its bit appears only when set, so its list is empty
    // below.
    EXPECT_EQ(7u, ldChildren(member(node, "bSurfaceAnalysisControl")).size());
    EXPECT_EQ("bit 7 ATTR_NAME_WRITE_PROTECT=ATTR_VALUE_WRITE_PROTECT_DISABLED",
              ldChildren(member(node, "bSurfaceAnalysisControl")).back());
    EXPECT_TRUE(childrenOf(member(node, "bConfigurationFlags")).empty());
    EXPECT_EQ("ATTR_NAME_RAID=ATTR_VALUE_RAID_60",
              ldMemberKeys(member(node, "wFaultToleranceMode")));
    // Caching algorithm code 0 has no text, so the member stays without a meta value, while write
    // policy code 3 does have one.
    EXPECT_EQ("-", ldMemberKeys(member(node, "bLUCacheCachingAlgorithm")));
    EXPECT_EQ("ATTR_NAME_LU_CACHE_WRITE_POLICY=ATTR_VALUE_LU_CACHE_WRITE_WRITE_BACK_SAFE",
              ldMemberKeys(member(node, "bLUCacheWritePolicy")));
}

// The RAID text of the configuration: the low byte of the fault tolerance
// word with the distribution mode and the drives consumed; the ADM levels
// shown as their triple-mirror names.
TEST_F(LogicalDriveDecodingTest, ConfigurationRaidLevels) {
    // The same code can name different levels. Code 6 with distribution mode 2 is RAID_1TRIPLE at
    // 2 drives consumed and RAID_10TRIPLE at 3, and has no name with mode 1. Code 2 is RAID 1 at 1
    // drive consumed and RAID 10 at 2. The word 0x0102 counts as code 2.
    const struct {
        uint16_t faultTolerance;
        uint8_t distribution;
        uint16_t consumed;
        const char *raid;
    } rows[] = {
        {6, 2, 2, "ATTR_VALUE_RAID_1TRIPLE"},
        {6, 2, 3, "ATTR_VALUE_RAID_10TRIPLE"},
        {6, 1, 2, ""},
        {0x0102, 0, 1, "ATTR_VALUE_RAID_1"},
        {2, 0, 2, "ATTR_VALUE_RAID_10"},
        {3, 2, 1, "ATTR_VALUE_RAID_5"},
        {7, 2, 1, ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::to_string(row.faultTolerance) + "/" + std::to_string(row.distribution) +
                     "/" + std::to_string(row.consumed));
        LdBytes reply(1024, 0);
        putLdLe(reply, 12, row.faultTolerance, 2);
        reply[6] = row.distribution;
        putLdLe(reply, 14, row.consumed, 2);
        MemberDriveMap members;
        Core::AttributeCompositePtr node = config(reply, 128, members);
        // A combination without a name still gets the annotation, with empty text after the equals
        // sign. The expected string is then "ATTR_NAME_RAID=" and not the dash of an unannotated
        // member.
        EXPECT_EQ(std::string("ATTR_NAME_RAID=") + row.raid,
                  ldMemberKeys(member(node, "wFaultToleranceMode")));
    }
}

// The two fixed maps link their drives and fill the member-drive map; the
// extended maps come above 128 drives only, as raw members of their drive
// bits, and only where the reply holds them: a map that would pass the
// reply's end is left out, while an offset of 0 reads from the reply's start.
TEST_F(LogicalDriveDecodingTest, ConfigurationDriveMaps) {
    LdBytes reply(1024, 0);
    // Each fixed map takes 16 bytes, one bit for each of 128 drives, so the data map at 98 ends
    // where the spare map at 114 begins. Drive 3 is value 0x08 in byte 98, and drive 5 is 0x20 in
    // byte 114.
    putLdBits(reply, 98, {3});
    putLdBits(reply, 114, {5});
    MemberDriveMap members;
    Core::AttributeCompositePtr node = config(reply, 128, members);
    EXPECT_EQ(std::vector<std::string>{"bit 3 dev 3"},
              ldChildren(member(node, "pbBigDriveAssignmentMap")));
    EXPECT_EQ(std::vector<std::string>{"bit 5 dev 5"},
              ldChildren(member(node, "pbBigSpareAssignmentMap")));
    // Spares count as members just as data drives do, so the map is the union of both. Drive 4 was
    // never set, and 128 is the first number beyond the fixed maps.
    EXPECT_TRUE(members.has(3) && members.has(5));
    EXPECT_FALSE(members.has(4) || members.has(128));

    struct Row {
        const char *what;
        uint16_t maxPhysical;
        uint16_t dataAt;
        uint16_t spareAt;
        size_t replySize;
        std::vector<std::string> synthesized;
    };
    // The size of these maps is given in bits, rounded up to whole bytes: 129 drives need 17
    // bytes, shown as 136, and 65535 need 8192 bytes, shown as 65536. A 32-byte map at 992 ends
    // exactly at 1024 and is kept; at 993 it would end at 1025 and is left out, while the data map
    // beside it stays.
    const Row rows[] = {
        {"129 drives",
         129,
         300,
         400,
         1024,
         {"bExtendedDriveAssignmentMap BYTE [] 136 300",
          "bExtendedSpareAssignmentMap BYTE [] 136 400"}},
        {"256 drives",
         256,
         300,
         400,
         1024,
         {"bExtendedDriveAssignmentMap BYTE [] 256 300",
          "bExtendedSpareAssignmentMap BYTE [] 256 400"}},
        {"offset 0",
         256,
         0,
         400,
         1024,
         {"bExtendedDriveAssignmentMap BYTE [] 256 0",
          "bExtendedSpareAssignmentMap BYTE [] 256 400"}},
        {"past the reply", 256, 300, 993, 1024, {"bExtendedDriveAssignmentMap BYTE [] 256 300"}},
        {"up to the end",
         256,
         300,
         992,
         1024,
         {"bExtendedDriveAssignmentMap BYTE [] 256 300",
          "bExtendedSpareAssignmentMap BYTE [] 256 992"}},
        {"most drives",
         65535,
         1024,
         9216,
         17408,
         {"bExtendedDriveAssignmentMap BYTE [] 65536 1024",
          "bExtendedSpareAssignmentMap BYTE [] 65536 9216"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        LdBytes big(row.replySize, 0);
        // The words at 250 and 252 hold the offsets of the extended data map and the extended
        // spare map.
        putLdLe(big, 250, row.dataAt, 2);
        putLdLe(big, 252, row.spareAt, 2);
        const size_t length = (size_t(row.maxPhysical) + 7) / 8;
        // putLdBits does not check its range, so bits are written only where the whole map fits.
        // They are the first drive, one in between and the last; the remainder keeps the middle
        // one below the limit, as 130 becomes drive 1 when there are 129 drives.
        if (size_t(row.dataAt) + length <= big.size())
            putLdBits(big, row.dataAt, {0, 130u % row.maxPhysical, row.maxPhysical - 1u});
        MemberDriveMap none;
        Core::AttributeCompositePtr extended = config(big, row.maxPhysical, none);
        EXPECT_EQ(row.synthesized, synthesizedOf(extended));
        // Drive 0 is set in the extended map and still is no member, because only the fixed maps,
        // empty here, fill the member map.
        EXPECT_FALSE(none.has(0));
        Core::AttributeCompositePtr data =
            ReadDeviceDiagnosticInfo::findMember(extended, "bExtendedDriveAssignmentMap");
        if (row.dataAt == 0)
            continue;
        std::vector<std::string> drives = ldChildren(data);
        // Stops the test here on an empty list, since front and back of an empty vector are
        // undefined.
        ASSERT_FALSE(drives.empty());
        EXPECT_EQ("bit 0 dev 0", drives.front());
        // With 129 drives this is bit 128, the lowest bit of the 17th byte, so a decoder that
        // rounds the length down to 16 bytes would miss it.
        EXPECT_EQ("bit " + std::to_string(row.maxPhysical - 1) + " dev " +
                      std::to_string(row.maxPhysical - 1),
                  drives.back());
    }
}

// The unit status: its code as a number and the severity of its class.
TEST_F(LogicalDriveDecodingTest, UnitStatusSeverities) {
    // A null severity means that the code is shown as a number with no status, which holds for 0
    // and 2 and also for the high values 16 and 255.
    const struct {
        uint8_t code;
        const char *severity;
    } rows[] = {
        {0, nullptr},
        {2, nullptr},
        {16, nullptr},
        {255, nullptr},
        {1, CRITICAL},
        {8, CRITICAL},
        {9, CRITICAL},
        {13, CRITICAL},
        {3, WARNING},
        {4, WARNING},
        {5, WARNING},
        {7, WARNING},
        {10, "ATTR_VALUE_STATUS_INFORMATIONAL"},
        {12, "ATTR_VALUE_STATUS_INFORMATIONAL"},
        {14, "ATTR_VALUE_STATUS_INFORMATIONAL"},
        {15, "ATTR_VALUE_STATUS_INFORMATIONAL"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(int(row.code));
        LdBytes reply(3584, 0);
        reply[0] = row.code;
        Core::AttributeCompositePtr unit = member(status(reply, 128), "bUnitStatus");
        EXPECT_EQ(std::string("ATTR_NAME_STATUS=") + std::to_string(row.code) +
                      (row.severity != nullptr ? std::string(" ") + row.severity : ""),
                  ldMemberKeys(unit));
        // The text "5" could come from a string or from a number; this makes sure that the code is
        // kept as a uint8_t. The pointer is asserted first because the next check reads through
        // it.
        const Core::AttributePair *meta =
            ldEntry(unit, Tree::ATTR_NAME_META_VALUE).get<Core::AttributePair>();
        ASSERT_NE(nullptr, meta);
        EXPECT_NE(nullptr, meta->second.get<uint8_t>());
    }
}

// The drive being rebuilt is linked only under status 5: the 8-bit members
// from their own bytes, the extended word from itself, by its range.
TEST_F(LogicalDriveDecodingTest, RebuildingDriveAssociations) {
    // The byte at 987 is used only while the extended word is below 256: at 255 it still links
    // drive 21, at 256 it no longer does. The word itself links drive 256 although the limit
    // passed is 128, and 0xFFFF links nothing. In the last row the same bytes are filled, but
    // status 4 suppresses the links.
    const struct {
        uint8_t unitStatus;
        uint16_t extended;
        const char *drive;
        const char *big;
        const char *word;
    } rows[] = {
        {5, 0, "- dev 9", "- dev 21", "- dev 0"},
        {5, 255, "- dev 9", "- dev 21", "- dev 255"},
        {5, 256, "- dev 9", "-", "- dev 256"},
        {5, 0xFFFF, "- dev 9", "-", "-"},
        {4, 3, "-", "-", "-"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::to_string(row.unitStatus) + " " + std::to_string(row.extended));
        LdBytes reply(3584, 0);
        reply[0] = row.unitStatus;
        reply[425] = 9;
        reply[987] = 21;
        putLdLe(reply, 1002, row.extended, 2);
        Core::AttributeCompositePtr node = status(reply, 128);
        EXPECT_EQ(row.drive, ldMemberKeys(member(node, "bDriveRebuilding")));
        EXPECT_EQ(row.big, ldMemberKeys(member(node, "bBigDriveRebuilding")));
        EXPECT_EQ(row.word, ldMemberKeys(member(node, "wExtendedDriveRebuilding")));
        // The link sits on the member node itself, not on a child.
        EXPECT_TRUE(childrenOf(member(node, "bDriveRebuilding")).empty());
    }
}

// The status flags and drive lists of 128 drives: spares replaced by
// entry, failed, replacement, active and replaced drives by map, remap
// counts of the member drives only.
TEST_F(LogicalDriveDecodingTest, StatusFlagsAndDriveLists) {
    LdBytes reply(3584, 0);
    // Bit n of this 32-bit mask selects entry n of the byte list at 499. Bit 31 selects byte 530,
    // giving "index 31 dev 17"; entry 0 holds 44 but its bit is clear, so it must not appear.
    putLdLe(reply, 494, 0x80000000u, 4); // active spare 31 only
    reply[499] = 44;                     // entry 0, not active
    reply[530] = 17;                     // entry 31
    reply[498] = 0xCA;                   // spare status bits 1, 3 (6, 7 untested)
    // Only bit 0 is read, and it is clear here. The seven set bits above it must leave the result
    // the same as for a zero byte.
    reply[535] = 0xFE;
    reply[536] = 0x01;
    // Reason code 200 gets the general failure text with critical severity, while code 0 is
    // success without severity.
    reply[537] = 200;
    // 0xE5 sets bits 0, 2, 5, 6 and 7, of which only 0 and 2 have a meaning and become children.
    reply[538] = 0xE5;
    // Drives 0 and 127 are the first and last bits of the 16-byte map. Drive 127 falls in byte
    // 554, right before the remap counts that start at 555 with two bytes for each drive.
    putLdBits(reply, 539, {0, 127});
    putLdLe(reply, 555 + 2 * 3, 4, 2); // drive 3 remapped
    putLdLe(reply, 555 + 2 * 9, 7, 2); // drive 9 is no member
    putLdBits(reply, 811, {6});
    putLdBits(reply, 827, {5});
    // This list has one byte for each drive and is selected by the active spare map at 827, not by
    // the 32-bit mask at 494. Spare 5 is set there, so entry 5 links device 12.
    reply[843 + 5] = 12;
    putLdBits(reply, 971, {126});
    reply[1026] = 0x3F;
    // All eight bits are set, but only bits 0 to 2 have a meaning and get a child.
    reply[1027] = 0xFF;
    putLdBits(reply, 1028, {0, 127});
    Core::AttributeCompositePtr node = status(reply, 128, membersOf({3, 5}));

    EXPECT_EQ(std::vector<std::string>{"index 31 dev 17"},
              ldChildren(member(node, "bSpareToReplaceMap")));
    EXPECT_EQ((std::vector<std::string>{
                  "bit 1 ATTR_NAME_SPARE_STATUS=ATTR_VALUE_SPARE_STATUS_ACTIVATED_SPARE_REBUILDING "
                  "ATTR_VALUE_STATUS_WARNING",
                  "bit 3 ATTR_NAME_SPARE_STATUS=ATTR_VALUE_SPARE_STATUS_ACTIVATED_SPARE_FAILED "
                  "ATTR_VALUE_STATUS_CRITICAL"}),
              ldChildren(member(node, "bSpareStatus")));
    EXPECT_EQ(std::vector<std::string>{"bit 0 ATTR_NAME_MEDIA_EXCHANGE_READY=ATTR_VALUE_MEDIA_"
                                       "EXCHANGE_READY_FALSE"},
              ldChildren(member(node, "bMediaExchanged")));
    EXPECT_EQ(std::vector<std::string>{"bit 0 ATTR_NAME_FAILED_FROM_CACHE_DATA_LOSS=ATTR_VALUE_"
                                       "FAILED_FROM_CACHE_DATA_LOSS_TRUE ATTR_VALUE_STATUS_"
                                       "CRITICAL"},
              ldChildren(member(node, "bCacheFailure")));
    EXPECT_EQ("ATTR_NAME_EXPAND_FAILURE_REASON=ATTR_VALUE_EXPAND_FAILURE_REASON_ANY "
              "ATTR_VALUE_STATUS_CRITICAL",
              ldMemberKeys(member(node, "bExpandFailure")));
    EXPECT_EQ(
        (std::vector<std::string>{
            "bit 0 ATTR_NAME_UNIT_FLAGS=ATTR_VALUE_UNIT_FLAGS_REBUILD_ABORTED_FROM_READ_ERROR "
            "ATTR_VALUE_STATUS_CRITICAL",
            "bit 2 ATTR_NAME_UNIT_FLAGS=ATTR_VALUE_UNIT_FLAGS_FAILED_DURING_PREVIOUS_POWER_"
            "CYCLE ATTR_VALUE_STATUS_WARNING"}),
        ldChildren(member(node, "bUnitFlags")));
    EXPECT_EQ((std::vector<std::string>{"bit 0 dev 0", "bit 127 dev 127"}),
              ldChildren(member(node, "pbBigDriveFailureMap")));
    // A member drive is listed even when its count is zero: drive 5 gets its link without
    // severity, and the count of 4 gives drive 3 a warning. Drive 9 has a count of 7 but is
    // missing from the member map, so it is skipped.
    EXPECT_EQ(
        (std::vector<std::string>{"index 3 ATTR_VALUE_STATUS_WARNING dev 3", "index 5 dev 5"}),
        ldChildren(member(node, "pwBigRemapCount")));
    EXPECT_EQ(std::vector<std::string>{"bit 6 dev 6"},
              ldChildren(member(node, "pbBigReplacementDriveMap")));
    EXPECT_EQ(std::vector<std::string>{"bit 5 dev 5"},
              ldChildren(member(node, "pbBigActiveSpareMap")));
    EXPECT_EQ(std::vector<std::string>{"index 5 dev 12"},
              ldChildren(member(node, "pbBigSpareToReplaceMap")));
    EXPECT_EQ(std::vector<std::string>{"bit 126 dev 126"},
              ldChildren(member(node, "pbBigReplacedMarkedOKMap")));
    EXPECT_EQ(6u, ldChildren(member(node, "bEncryptionFlags")).size());
    EXPECT_EQ(
        (std::vector<std::string>{
            "bit 0 ATTR_NAME_REDUNDANT_CABLING_FLAGS=ATTR_VALUE_REDUNDANT_CABLING_FLAGS_FULLY_"
            "PATH_REDUNDANT",
            "bit 1 ATTR_NAME_REDUNDANT_CABLING_FLAGS=ATTR_VALUE_REDUNDANT_CABLING_FLAGS_"
            "DEGRADED_PATH_REDUNDANCY ATTR_VALUE_STATUS_WARNING",
            "bit 2 ATTR_NAME_REDUNDANT_CABLING_FLAGS=ATTR_VALUE_REDUNDANT_CABLING_FLAGS_PATH_"
            "REDUNDANCY_CHECK_DISABLED ATTR_VALUE_STATUS_WARNING"}),
        ldChildren(member(node, "bRedundantCablingFlags")));
    EXPECT_EQ((std::vector<std::string>{"bit 0 dev 0", "bit 127 dev 127"}),
              ldChildren(member(node, "pbBigRedundantPathFailureMap")));
    EXPECT_TRUE(synthesizedOf(node).empty());

    // A clear reply: the one-bit members show their clear state, the
    // expand failure its success without severity, the lists nothing.
    node = status(LdBytes(3584, 0), 128);
    EXPECT_EQ(std::vector<std::string>{"bit 0 ATTR_NAME_MEDIA_EXCHANGE_READY=ATTR_VALUE_MEDIA_"
                                       "EXCHANGE_READY_FALSE"},
              ldChildren(member(node, "bMediaExchanged")));
    EXPECT_EQ("ATTR_NAME_EXPAND_FAILURE_REASON=ATTR_VALUE_EXPAND_FAILURE_REASON_SUCCESS",
              ldMemberKeys(member(node, "bExpandFailure")));
    EXPECT_TRUE(childrenOf(member(node, "pwBigRemapCount")).empty());
    EXPECT_TRUE(childrenOf(member(node, "bSpareToReplaceMap")).empty());
}

// Above 128 drives the seven extended maps and arrays: the active spare
// bit 130 replaces device 7, remap counts go to member drives 0 to 127
// only; a block past the reply leaves its row out (and without the active
// spare map, no spare is replaced), while an offset of 0 reads from the
// reply's start.
TEST_F(LogicalDriveDecodingTest, ExtendedStatusMaps) {
    // The two arrays run in parallel: the word at fields[i] holds offsets[i]. For 256 drives a map
    // takes 32 bytes and an array of words 512, and the offsets are spaced so that no block
    // overlaps another, for example 1300 + 512 = 1812, below 1900.
    const uint16_t offsets[] = {1140, 1180, 1100, 1220, 1300, 1900, 2500};
    const size_t fields[] = {1004, 1006, 1008, 1010, 1012, 1014, 1024};
    LdBytes reply(3584, 0);
    for (size_t i = 0; i < 7; ++i)
        putLdLe(reply, fields[i], offsets[i], 2);
    reply[1116] = 0x04;                   // active spare 130 (bit 2 of map byte 16)
    // Spare 130 is the index into the word array, so its entry lies at 1300 + 260 = 1560.
    putLdLe(reply, 1300 + 2 * 130, 7, 2); // replaces device 7
    putLdLe(reply, 1900 + 2 * 3, 2, 2);   // drive 3 remapped
    putLdLe(reply, 1900 + 2 * 200, 9, 2); // drive 200: never examined
    putLdBits(reply, 1140, {255});
    Core::AttributeCompositePtr node = status(reply, 256, membersOf({3, 4}));
    // The sizes here count elements, 32 bytes or 256 words, unlike the extended configuration
    // maps, whose size is in bits. The order follows the offset fields in the reply, not the
    // offsets themselves: the map at 1100 comes third.
    EXPECT_EQ((std::vector<std::string>{"bExtendedDriveFailureMap BYTE [] 32 1140",
                                        "bExtendedReplacementDriveMap BYTE [] 32 1180",
                                        "bExtendedActiveSpareMap BYTE [] 32 1100",
                                        "bExtendedReplacedMarkedOKMap BYTE [] 32 1220",
                                        "wExtendedSpareToReplaceMap WORD [] 256 1300",
                                        "wExtendedRemapCount WORD [] 256 1900",
                                        "bExtendedRedundantPathFailureMap BYTE [] 32 2500"}),
              synthesizedOf(node));
    EXPECT_EQ(std::vector<std::string>{"bit 255 dev 255"},
              ldChildren(member(node, "bExtendedDriveFailureMap")));
    EXPECT_EQ(std::vector<std::string>{"bit 130 dev 130"},
              ldChildren(member(node, "bExtendedActiveSpareMap")));
    EXPECT_EQ(std::vector<std::string>{"index 130 dev 7"},
              ldChildren(member(node, "wExtendedSpareToReplaceMap")));
    // Drive 4 has a zero count and is listed without severity. Drive 200 has a count of 9 and is
    // absent, being neither a member nor below 128.
    EXPECT_EQ(
        (std::vector<std::string>{"index 3 ATTR_VALUE_STATUS_WARNING dev 3", "index 4 dev 4"}),
        ldChildren(member(node, "wExtendedRemapCount")));
    const std::string words = entryText(member(node, "wExtendedRemapCount"), Tree::ATTR_NAME_VALUE);
    // A word prints as six characters with a space between words, so 256 words take 256 * 7 - 1
    // characters. The first four take 27, and the fourth is the count of drive 3.
    EXPECT_EQ(256u * 7 - 1, words.size());
    EXPECT_EQ("0x0000 0x0000 0x0000 0x0002", words.substr(0, 27));

    // The active spare map at 0 is read from the reply's start, whose first
    // 32 bytes are clear: no spare is replaced. The remap counts past the
    // reply's end (3584 - 512 + 1) are left out.
    putLdLe(reply, 1008, 0, 2);
    putLdLe(reply, 1014, 3073, 2);
    node = status(reply, 256, membersOf({3}));
    // Only the remap row is gone; a block that does not fit has no effect on the rows before or
    // after it.
    EXPECT_EQ((std::vector<std::string>{"bExtendedDriveFailureMap BYTE [] 32 1140",
                                        "bExtendedReplacementDriveMap BYTE [] 32 1180",
                                        "bExtendedActiveSpareMap BYTE [] 32 0",
                                        "bExtendedReplacedMarkedOKMap BYTE [] 32 1220",
                                        "wExtendedSpareToReplaceMap WORD [] 256 1300",
                                        "bExtendedRedundantPathFailureMap BYTE [] 32 2500"}),
              synthesizedOf(node));
    EXPECT_TRUE(childrenOf(member(node, "bExtendedActiveSpareMap")).empty());
    EXPECT_TRUE(childrenOf(member(node, "wExtendedSpareToReplaceMap")).empty());
    // Read from the start, the map's set bits are the reply's first bytes.
    reply[0] = 0x02;
    node = status(reply, 256, membersOf({3}));
    EXPECT_EQ(std::vector<std::string>{"bit 1 dev 1"},
              ldChildren(member(node, "bExtendedActiveSpareMap")));
    // Bit 1 now marks an active spare, and its entry, the word at 1302, is zero. Zero is a valid
    // device number, so the link is to device 0 and is not dropped.
    EXPECT_EQ(std::vector<std::string>{"index 1 dev 0"},
              ldChildren(member(node, "wExtendedSpareToReplaceMap")));
    reply[0] = 0;

    // At 128 drives: none of them.
    EXPECT_TRUE(synthesizedOf(status(reply, 128)).empty());
    // At 129: maps of 17 bytes, arrays of 129 words.
    node = status(reply, 129);
    // 129 drives round up to 17 bytes. A byte prints as four characters plus a separating space,
    // hence 17 * 5 - 1 characters of text.
    EXPECT_EQ("bExtendedDriveFailureMap BYTE [] 17 1140", synthesizedOf(node).front());
    EXPECT_EQ(17u * 5 - 1,
              entryText(member(node, "bExtendedDriveFailureMap"), Tree::ATTR_NAME_VALUE).size());
    EXPECT_EQ("wExtendedSpareToReplaceMap WORD [] 129 1300", synthesizedOf(node)[4]);
}

// Mirror pairs: partners for RAID 1 and 10, parity groups for the other
// paired levels, member drives 0 to 127 only; the extended table names
// partners whatever the level, up to 128 drives from pwPairedDrive, and shows
// the offset field's own value.
TEST_F(LogicalDriveDecodingTest, MirrorPairsByLevel) {
    LdBytes reply(1536, 0);
    // The word for drive n lies at byte 2 * n: drive 0 holds 1, drive 1 holds 0 and drive 4, at
    // byte 8, holds 1.
    putLdLe(reply, 0, 1, 2);
    putLdLe(reply, 2, 0, 2);
    putLdLe(reply, 8, 1, 2); // drive 4 in group 1
    putLdLe(reply, 512, 700, 2);
    const MemberDriveMap members = membersOf({0, 1, 4});
    Core::AttributeCompositePtr node = pairs(reply, 128, members, "ATTR_VALUE_RAID_1");
    const std::vector<std::string> partners = {"index 0 ATTR_NAME_ASSOCIATION=dev 1 dev 0",
                                               "index 1 ATTR_NAME_ASSOCIATION=dev 0 dev 1",
                                               "index 4 ATTR_NAME_ASSOCIATION=dev 1 dev 4"};
    EXPECT_EQ(partners, ldChildren(member(node, "pwPairedDrive")));
    EXPECT_TRUE(synthesizedOf(node).empty());

    // These are the same three words as above, now read as group numbers. The link to the drive
    // itself stays; only the meta value changes with the level.
    const std::vector<std::string> groups = {"index 0 ATTR_NAME_PARITY_GROUP=1 dev 0",
                                             "index 1 ATTR_NAME_PARITY_GROUP=0 dev 1",
                                             "index 4 ATTR_NAME_PARITY_GROUP=1 dev 4"};
    node = pairs(reply, 128, members, "ATTR_VALUE_RAID_50");
    EXPECT_EQ(groups, ldChildren(member(node, "pwPairedDrive")));

    // The word at 514 decides whether the extended table is shown at this drive limit: 512 adds
    // nothing, 513 adds it.
    putLdLe(reply, 514, 512, 2);
    EXPECT_TRUE(synthesizedOf(pairs(reply, 128, members, "ATTR_VALUE_RAID_60")).empty());
    putLdLe(reply, 514, 513, 2);
    node = pairs(reply, 128, members, "ATTR_VALUE_RAID_60");
    EXPECT_EQ(groups, ldChildren(member(node, "pwPairedDrive")));
    // The row shows 700, the value of the offset field, although the words are read from the
    // reply's start at this drive limit.
    EXPECT_EQ(std::vector<std::string>{"wExtendedPairedDrive WORD [] 256 700"},
              synthesizedOf(node));
    // For the same reply and level, pwPairedDrive gives parity groups while the extended table
    // gives partners.
    EXPECT_EQ(partners, ldChildren(member(node, "wExtendedPairedDrive")));
    // The bytes at 700 are zero, so a first word of 0x0001 proves that the table was read from
    // pwPairedDrive. Two words and the space between them make 13 characters.
    EXPECT_EQ("0x0001 0x0000",
              entryText(member(node, "wExtendedPairedDrive"), Tree::ATTR_NAME_VALUE).substr(0, 13));
    node = pairs(reply, 128, members, "ATTR_VALUE_RAID_10");
    EXPECT_EQ(partners, ldChildren(member(node, "wExtendedPairedDrive")));

    // Without member drives (a failed configuration): no index node.
    node = pairs(reply, 128, MemberDriveMap(), "ATTR_VALUE_RAID_1");
    EXPECT_TRUE(childrenOf(member(node, "pwPairedDrive")).empty());
    EXPECT_TRUE(childrenOf(member(node, "wExtendedPairedDrive")).empty());
}

// Above 128 drives the extended table lies at its offset: 1024 entries at
// 1536 of a 3584-byte reply; an offset of 0 reads from the reply's start,
// one that passes the reply leaves it out.
TEST_F(LogicalDriveDecodingTest, ExtendedPairedDrives) {
    // A table of 1024 words takes 2048 bytes, so at 1536 it ends exactly at 3584 and is kept,
    // while at 1538 it would end at 3586 and is left out. At offset 0 the entry of drive 2 is the
    // word at byte 4, which is zero, so the partner becomes device 0.
    const struct {
        const char *what;
        uint16_t offset;
        std::vector<std::string> synthesized;
        const char *partner;
    } rows[] = {
        {"at 1536", 1536, {"wExtendedPairedDrive WORD [] 1024 1536"}, "dev 900"},
        {"offset 0", 0, {"wExtendedPairedDrive WORD [] 1024 0"}, "dev 0"},
        {"past the reply", 1538, {}, ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        LdBytes reply(3584, 0);
        putLdLe(reply, 512, row.offset, 2);
        putLdLe(reply, 514, 1024, 2);
        putLdLe(reply, 516, 3584, 4);
        putLdLe(reply, 1536 + 2 * 2, 900, 2); // drive 2 pairs with 900
        // Only drive 2 is a member, so each list has one child. Its partner may be above 127, as
        // 900 shows; the limit of 128 applies to the indexed drive.
        Core::AttributeCompositePtr node = pairs(reply, 1024, membersOf({2}), "ATTR_VALUE_RAID_10");
        EXPECT_EQ(row.synthesized, synthesizedOf(node));
        if (row.synthesized.empty())
            continue;
        EXPECT_EQ(std::vector<std::string>{std::string("index 2 ATTR_NAME_ASSOCIATION=") +
                                           row.partner + " dev 2"},
                  ldChildren(member(node, "wExtendedPairedDrive")));
        // pwPairedDrive is read from the reply's start whatever the extended offset is, so its
        // entry for drive 2 is zero in both remaining rows.
        EXPECT_EQ(std::vector<std::string>{"index 2 ATTR_NAME_ASSOCIATION=dev 0 dev 2"},
                  ldChildren(member(node, "pwPairedDrive")));
    }
}
