#include "structureproxy.h"

#include "typeproxy.h"

#include "COMMANDMOD/structuretestsupport.h"
#include "testutil/freshprocess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using StructureTest::registerTestStructure;

std::vector<std::string> namesOf(const StructureProxy &proxy) {
    std::vector<std::string> names;
    const Common::list<const char *> members = proxy.members();
    for (Common::list<const char *>::const_iterator it = members.begin(); it != members.end(); ++it)
        names.push_back(*it);
    return names;
}

} // namespace

// Registration stores what it is given: type texts less "SA_", names cut to
// 63 characters, each member under the first structure of its name; members
// of a structure never registered, and sizes of one, go nowhere.
TEST(StructureRegistry, RegistersStructuresAndMembersByName) {
    TestUtil::inFreshProcess([] {
        registerStructure("FIRST");
        registerStructure("SECOND");
        const struct {
            const char *structure;
            StructureTest::MemberRow member;
        } members[] = {
            {"FIRST", {"dwOne", 0, 4, "SA_DWORD"}},
            {"SECOND", {"pbMap", 0, 16, "SA_BYTE []"}},
            {"FIRST", {"reserved", 4, 4, "SA_RESERVED []"}},
            {"FIRST", {"sText", 8, 8, "char []"}},
            {"NEVER", {"bLost", 0, 1, "SA_BYTE"}},
        };
        for (const auto &row : members)
            registerMember(row.structure, row.member.name, row.member.offset, row.member.size,
                           row.member.type);
        uint64_t size = 16;
        setStructureSize("FIRST", size);
        setStructureSize("NEVER", size);
        const std::string longName(70, 'L');
        registerStructure(longName.c_str());

        ASSERT_EQ(3u, structureInstanceCount);
        ASSERT_EQ(4u, memberInstanceCount);
        EXPECT_STREQ("DWORD", memberInstances[0].type);
        EXPECT_STREQ("BYTE []", memberInstances[1].type);
        EXPECT_STREQ("RESERVED []", memberInstances[2].type);
        EXPECT_STREQ("char []", memberInstances[3].type);
        EXPECT_EQ(1u, memberInstances[1].structureIndex);
        EXPECT_EQ(16u, structureInstances[0].size);
        EXPECT_EQ(0u, structureInstances[1].size);
        EXPECT_EQ(std::string(63, 'L'), structureInstances[2].name);

        const std::vector<std::string> first = {"dwOne", "reserved", "sText"};
        EXPECT_EQ(first, namesOf(StructureProxy("FIRST", nullptr)));
        EXPECT_EQ(std::vector<std::string>{"pbMap"}, namesOf(StructureProxy("SECOND", nullptr)));
        EXPECT_TRUE(StructureProxy(std::string(63, 'L').c_str(), nullptr).isRegistered());
        EXPECT_FALSE(StructureProxy(longName.c_str(), nullptr).isRegistered())
            << "found by the cut name only";
    });
}

// The tables hold 256 structures and 2560 members: a record past either is
// refused and nothing beyond the tables is written.
TEST(StructureRegistry, RefusesRecordsPastItsTables) {
    TestUtil::inFreshProcess([] {
        for (std::size_t i = 0; i < STRUCTURE_INSTANCE_CAPACITY + 3; ++i)
            registerStructure(("S" + std::to_string(i)).c_str());
        EXPECT_EQ(STRUCTURE_INSTANCE_CAPACITY, structureInstanceCount);
        EXPECT_FALSE(StructureProxy("S256", nullptr).isRegistered());
        EXPECT_TRUE(StructureProxy("S255", nullptr).isRegistered());

        for (std::size_t i = 0; i < MEMBER_INSTANCE_CAPACITY + 3; ++i)
            registerMember("S0", ("m" + std::to_string(i)).c_str(), i, 1, "SA_BYTE");
        EXPECT_EQ(MEMBER_INSTANCE_CAPACITY, memberInstanceCount);
        EXPECT_EQ(MEMBER_INSTANCE_CAPACITY, namesOf(StructureProxy("S0", nullptr)).size());
        EXPECT_STREQ("m2559", memberInstances[MEMBER_INSTANCE_CAPACITY - 1].name);
    });
}

// Member information reports the stored type when a proxy or a structure
// goes by it, with the is-structure flag from the element type; anything
// else is "[unknown]". A member the structure lacks leaves every output.
TEST(StructureProxy, ReportsMemberTypesAndStructureFlags) {
    TestUtil::inFreshProcess([] {
        registerCatalogueTypeProxies();
        registerTestStructure("ELEMENT", 1, {{"bCode", 0, 1, "SA_BYTE"}});
        registerTestStructure("OUTER", 18,
                              {{"Header", 0, 1, "ELEMENT"},
                               {"Entries", 1, 4, "ELEMENT []"},
                               {"dwWords", 5, 8, "SA_DWORD []"},
                               {"reserved", 13, 2, "SA_RESERVED []"},
                               {"names", 15, 2, "portName []"},
                               {"bByte", 17, 1, "SA_BYTE"}});
        registerTestStructure("LATE_ELEMENT_USER", 2, {{"Late", 0, 2, "LATE []"}});
        registerStructure("LATE");

        const StructureTest::MemberInfoRow rows[] = {
            {"OUTER", "Header", "ELEMENT", 0, 1, true},
            {"OUTER", "Entries", "ELEMENT []", 1, 4, true},
            {"OUTER", "dwWords", "DWORD []", 5, 8, false},
            {"OUTER", "reserved", "RESERVED []", 13, 2, false},
            {"OUTER", "names", "[unknown]", 15, 2, false},
            {"OUTER", "bByte", "BYTE", 17, 1, false},
            {"LATE_ELEMENT_USER", "Late", "LATE []", 0, 2, true},
        };
        for (const StructureTest::MemberInfoRow &row : rows)
            StructureTest::expectMemberInfo(row);

        std::string type = "untouched";
        uint64_t size = 7, offset = 8;
        bool isStructure = true;
        StructureProxy("OUTER", nullptr).getMemberInfo("BBYTE", type, size, offset, isStructure);
        EXPECT_EQ("untouched", type);
        EXPECT_EQ(7u, size);
        EXPECT_EQ(8u, offset);
        EXPECT_TRUE(isStructure);
    });
}

// A member type that gets a structure or a proxy only after the member was
// looked up counts as one from then on; one that had it keeps it.
TEST(StructureProxy, TypesRegisteredAfterALookupAreSeen) {
    TestUtil::inFreshProcess([] {
        registerCatalogueTypeProxies();
        registerTestStructure("EARLY", 6,
                              {{"Later", 0, 2, "LATER []"},
                               {"wLater", 2, 2, "LATER_WORD"},
                               {"wWord", 4, 2, "SA_WORD"}});
        unsigned char bytes[6] = {1, 2, 0x34, 0x12, 0x78, 0x56};
        StructureProxy proxy("EARLY", bytes);
        // What the late-typed members show; each is looked up twice, so the
        // second lookup reads what the first one remembered.
        const auto expectTwice = [&proxy](const StructureTest::MemberInfoRow &later,
                                          const StructureTest::MemberInfoRow &wLater,
                                          const char *wLaterValue) {
            for (int round = 0; round < 2; ++round) {
                SCOPED_TRACE(round);
                StructureTest::expectMemberInfo(later);
                StructureTest::expectMemberInfo(wLater);
                StructureTest::expectMemberInfo({"EARLY", "wWord", "WORD", 4, 2, false});
                EXPECT_EQ(wLaterValue, proxy.getMemberValue("wLater"));
                EXPECT_EQ("0x5678", proxy.getMemberValue("wWord"));
            }
        };
        expectTwice({"EARLY", "Later", "[unknown]", 0, 2, false},
                    {"EARLY", "wLater", "[unknown]", 2, 2, false}, "0x34 0x12");

        registerStructure("LATER");
        Common::shared_ptr<TypeProxy> word(new NumberTypeProxy<uint16_t, true>("LATER_WORD"));
        TypeProxyFactory().registerTypeProxy(word);
        expectTwice({"EARLY", "Later", "LATER []", 0, 2, true},
                    {"EARLY", "wLater", "LATER_WORD", 2, 2, false}, "0x1234");
    });
}

// Values come from the member's proxy, byte by byte for a structure-typed or
// unknown member, empty for a reserved one, a missing one or one that lies
// outside the bytes available; a name the registry lacks gives an empty
// proxy, never another structure.
TEST(StructureProxy, ShowsAndWritesMemberValues) {
    TestUtil::inFreshProcess([] {
        registerCatalogueTypeProxies();
        registerTestStructure("ELEMENT", 0, {{"bCode", 0, 1, "SA_BYTE"}});
        registerTestStructure("VALUES", 12,
                              {{"Header", 0, 2, "ELEMENT"},
                               {"wWord", 2, 2, "SA_WORD"},
                               {"reserved", 4, 2, "SA_RESERVED"},
                               {"unknown", 6, 2, "SCSI_DEVICE_INFO"},
                               {"sText", 8, 4, "char []"}});

        unsigned char bytes[12] = {0xA1, 0xB2, 0x34, 0x12, 9, 9, 0xC3, 0xD4, 'a', 'b', 0, 'z'};
        StructureProxy proxy("VALUES", bytes);
        EXPECT_EQ(12u, proxy.size());
        EXPECT_EQ("0xA1 0xB2", proxy.getMemberValue("Header"));
        EXPECT_EQ("0x1234", proxy.getMemberValue("wWord"));
        EXPECT_EQ("", proxy.getMemberValue("reserved"));
        EXPECT_EQ("0xC3 0xD4", proxy.getMemberValue("unknown"));
        EXPECT_EQ(std::string("ab\0z", 4), proxy.getMemberValue("sText"));
        EXPECT_EQ("", proxy.getMemberValue("wword"));

        StructureProxy shorter("VALUES", bytes, 7);
        EXPECT_EQ("0x1234", shorter.getMemberValue("wWord"));
        EXPECT_EQ("", shorter.getMemberValue("unknown")) << "one byte past the bytes available";
        shorter.setMemberValue("unknown", "0x11 0x22");
        EXPECT_EQ(0xC3, bytes[6]);

        proxy.setMemberValue("wWord", "0xBEEF");
        EXPECT_EQ(0xEF, bytes[2]);
        EXPECT_EQ(0xBE, bytes[3]);
        proxy.setMemberValue("unknown", "0x11 0x22");
        EXPECT_EQ(0x11, bytes[6]);
        EXPECT_EQ(0x22, bytes[7]);

        StructureProxy missing("NO_SUCH_STRUCTURE", bytes);
        EXPECT_FALSE(missing.isRegistered());
        EXPECT_EQ(0u, missing.size());
        EXPECT_TRUE(namesOf(missing).empty());
        EXPECT_EQ("", missing.getMemberValue("wWord"));
    });
}

// A walk over memberRecords() sees each entry of members() as the lookup by
// its name does: a name registered twice finds its first record both times,
// a cut name its cut record; types, flags and values agree, the bytes
// available included. A name the registry lacks has no records.
TEST(StructureProxy, MemberRecordsAgreeWithLookupsByName) {
    TestUtil::inFreshProcess([] {
        registerCatalogueTypeProxies();
        registerTestStructure("PART", 1, {{"bCode", 0, 1, "SA_BYTE"}});
        const std::string longName(70, 'n');
        registerTestStructure("WALKED", 12,
                              {{"bTwice", 0, 1, "SA_BYTE"},
                               {"wWord", 1, 2, "SA_WORD"},
                               {"bTwice", 3, 4, "SA_DWORD"},
                               {"odd", 7, 2, "ODD_LAYOUT"},
                               {"Parts", 9, 2, "PART []"},
                               {longName.c_str(), 11, 1, "SA_BYTE"}});
        const unsigned char bytes[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

        for (uint64_t available : {uint64_t(12), uint64_t(8)}) {
            SCOPED_TRACE(available);
            const StructureProxy proxy("WALKED", bytes, available);
            const std::vector<std::string> names = namesOf(proxy);
            const std::vector<StructureProxy::Member> &records = proxy.memberRecords();
            ASSERT_EQ(names.size(), records.size());
            for (std::size_t i = 0; i < records.size(); ++i) {
                SCOPED_TRACE(names[i]);
                const StructureProxy::Member &member = records[i];
                std::string type;
                uint64_t size = 0, offset = 0;
                bool isStructure = false;
                proxy.getMemberInfo(names[i].c_str(), type, size, offset, isStructure);
                bool recordIsStructure = !isStructure;
                EXPECT_EQ(type, std::string(StructureProxy::memberType(member, recordIsStructure)));
                EXPECT_EQ(isStructure, recordIsStructure);
                EXPECT_EQ(size, member.record->size);
                EXPECT_EQ(offset, member.record->offset);
                EXPECT_EQ(names[i], std::string(member.record->name, member.nameLength));
                EXPECT_EQ(std::strlen(member.record->type), member.typeLength);
                std::string value = "stale";
                proxy.getMemberValue(member, value);
                EXPECT_EQ(proxy.getMemberValue(names[i].c_str()), value);
            }
            EXPECT_EQ(records[0].record, records[2].record) << "the first record of the name";
            EXPECT_EQ(63u, records[5].nameLength);
        }
        EXPECT_TRUE(StructureProxy("NO_SUCH_STRUCTURE", bytes).memberRecords().empty());
    });
}

// The first call registers the catalogue and sets the profiling switch; a
// second call, with either argument, changes neither.
TEST(StructureRegistry, SecondRegistrationChangesNothing) {
    TestUtil::inFreshProcess([] {
        EXPECT_FALSE(Interface::CommandMod::isProfilingEnabled());
        registerControllerStructures(true);
        EXPECT_TRUE(Interface::CommandMod::isProfilingEnabled());
        const uint64_t structures = structureInstanceCount, members = memberInstanceCount;
        const std::vector<unsigned char> before(
            reinterpret_cast<const unsigned char *>(memberInstances),
            reinterpret_cast<const unsigned char *>(memberInstances + members));
        for (bool profiling : {false, true})
            registerControllerStructures(profiling);
        EXPECT_TRUE(Interface::CommandMod::isProfilingEnabled());
        EXPECT_EQ(structures, structureInstanceCount);
        EXPECT_EQ(members, memberInstanceCount);
        EXPECT_EQ(0, std::memcmp(before.data(), memberInstances, before.size()));
    });
}
