#ifndef VARDEX_COMMANDMOD_STRUCTUREPROXY_H
#define VARDEX_COMMANDMOD_STRUCTUREPROXY_H

#include "list.h"
#include "sharedptr.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TypeProxy;

// The structure registry: every controller structure by name, with its byte
// size and its members (name, byte offset, byte size, type text). It is
// filled once at start-up by registerControllerStructures from the catalogue
// (controllercatalogue.cpp) and only read afterwards, through StructureProxy.
// Names are compared exactly, case included, over at most 64 characters;
// every lookup takes the first record of the name.
//
// Type texts are stored without a leading "SA_": "BYTE", "WORD", "DWORD",
// "QWORD", "RESERVED", "char", each optionally followed by " []" for an
// array, or the name of another registered structure (its members are then
// a nested structure), or a byte layout that is not registered (shown byte
// by byte).

namespace Interface {
namespace CommandMod {
// Whether the command transports time every command they send; set by the
// first registerControllerStructures call.
extern bool m_enableProfiling;
bool isProfilingEnabled();
} // namespace CommandMod
} // namespace Interface

// The registry's records: fixed tables, appended to and never reordered.
const std::size_t STRUCTURE_INSTANCE_CAPACITY = 256;
const std::size_t MEMBER_INSTANCE_CAPACITY = 2560;
const std::size_t STRUCTURE_NAME_CAPACITY = 64;

struct StructureInstance {
    char name[STRUCTURE_NAME_CAPACITY];
    uint64_t size;
};

struct MemberInstance {
    uint64_t structureIndex;
    char name[STRUCTURE_NAME_CAPACITY];
    uint64_t offset;
    uint64_t size;
    char type[STRUCTURE_NAME_CAPACITY];
};

extern StructureInstance structureInstances[STRUCTURE_INSTANCE_CAPACITY];
extern uint64_t structureInstanceCount;
extern MemberInstance memberInstances[MEMBER_INSTANCE_CAPACITY];
extern uint64_t memberInstanceCount;

// Appends a structure of size 0 (the name cut to 63 characters). A full
// table refuses the record and stores nothing.
void registerStructure(const char *structureName);
// Appends a member to the first structure of that name, its type text less
// a leading "SA_"; nothing for a structure never registered or a full table.
void registerMember(const char *structureName, const char *memberName, const uint64_t &offset,
                    const uint64_t &size, const char *typeName);
// The size of the first structure of that name; nothing when there is none.
void setStructureSize(const char *structureName, const uint64_t &size);
// Registers the whole catalogue, once per process (later calls change
// nothing), and stores the argument in Interface::CommandMod::m_enableProfiling.
void registerControllerStructures(const bool &enableProfiling);

// A registered structure laid over a caller's buffer. It neither owns nor
// copies the buffer. A name the registry lacks gives a proxy of size 0 with
// no members. The buffer holds at least the structure's size, or the bytes
// available are given: a member not wholly inside them has the empty value
// text and is never written.
class StructureProxy {
public:
    // One entry of members() as a walk reads it: the record its name finds
    // (the first of the name) and the lengths of that record's name and
    // type texts, so a walk neither looks names up nor measures them.
    struct Member {
        const MemberInstance *record;
        std::size_t nameLength;
        std::size_t typeLength;
    };

    StructureProxy(const char *structureName, const void *data);
    StructureProxy(const char *structureName, const void *data, uint64_t available);
    ~StructureProxy() {}

    // Whether the name is registered.
    bool isRegistered() const { return m_index < structureInstanceCount; }
    uint64_t size() const;
    // The member names in registration order, pointing into the registry;
    // the list is the registry's own, kept as members are registered.
    const Common::list<const char *> &members() const;
    // The same members, entry for entry, as their records.
    const std::vector<Member> &memberRecords() const;
    // The member's type text ("[unknown]" when neither a proxy nor a
    // registered structure goes by it), size, offset and whether its type,
    // less a trailing " []", names a registered structure. Nothing is
    // touched for a member the structure lacks.
    void getMemberInfo(const char *memberName, std::string &typeName, uint64_t &size,
                       uint64_t &offset, bool &isStructure) const;
    // The type text getMemberInfo gives for the member, viewed where it is
    // kept, and whether it names a structure.
    static std::string_view memberType(const Member &member, bool &isStructure);
    // The member's value text through its type proxy, or byte by byte when
    // its type has none; empty for a member the structure lacks.
    std::string getMemberValue(const char *memberName) const;
    // The same text written over text, so a caller's string is filled in place.
    void getMemberValue(const char *memberName, std::string &text) const;
    // The same for one of memberRecords().
    void getMemberValue(const Member &member, std::string &text) const;
    // Writes the member's bytes from the text through the same proxy.
    void setMemberValue(const char *memberName, const std::string &text);

private:
    const MemberInstance *findMemberRecord(const char *memberName) const;
    void valueOf(const MemberInstance &member, std::string &text) const;
    // The member's registered proxy, else one showing its bytes one by one.
    static TypeProxy &proxyOf(const MemberInstance &member);
    bool holds(const MemberInstance &member) const;

    uint64_t m_index;
    unsigned char *m_data;
    uint64_t m_available;
};

// Whether a registered structure has this name.
bool isRegisteredStructure(const char *structureName);
// A type text less a trailing " []": the element type of an array.
std::string structureElementType(const std::string &type);

#endif
