#ifndef VARDEX_TESTS_COMMANDMOD_STRUCTURETESTSUPPORT_H
#define VARDEX_TESTS_COMMANDMOD_STRUCTURETESTSUPPORT_H

// Structures registered by tests through the registry's own calls, and the
// check of what the registry reports about one member.
#include "structureproxy.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace StructureTest {

struct MemberRow {
    const char *name;
    uint64_t offset;
    uint64_t size;
    const char *type;
};

// registerStructure, one registerMember per row in order, then
// setStructureSize.
inline void registerTestStructure(const char *name, uint64_t size,
                                  std::initializer_list<MemberRow> members) {
    registerStructure(name);
    for (const MemberRow &member : members)
        registerMember(name, member.name, member.offset, member.size, member.type);
    setStructureSize(name, size);
}

// What getMemberInfo is to report for one member.
struct MemberInfoRow {
    const char *structure;
    const char *member;
    const char *type;
    uint64_t offset;
    uint64_t size;
    bool isStructure;
};

inline void expectMemberInfo(const MemberInfoRow &row) {
    SCOPED_TRACE(std::string(row.structure) + "." + row.member);
    std::string type = "untouched";
    uint64_t size = ~uint64_t(0), offset = ~uint64_t(0);
    bool isStructure = !row.isStructure;
    StructureProxy(row.structure, nullptr)
        .getMemberInfo(row.member, type, size, offset, isStructure);
    EXPECT_EQ(row.type, type);
    EXPECT_EQ(row.offset, offset);
    EXPECT_EQ(row.size, size);
    EXPECT_EQ(row.isStructure, isStructure);
}

// The structure has no member of that name: getMemberInfo leaves every
// output as it was.
inline void expectNoMember(const char *structure, const char *member) {
    SCOPED_TRACE(std::string(structure) + "." + member);
    std::string type = "untouched";
    uint64_t size = 7, offset = 9;
    bool isStructure = true;
    StructureProxy(structure, nullptr).getMemberInfo(member, type, size, offset, isStructure);
    EXPECT_EQ("untouched", type);
    EXPECT_EQ(7u, size);
    EXPECT_EQ(9u, offset);
    EXPECT_TRUE(isStructure);
}

} // namespace StructureTest

#endif
