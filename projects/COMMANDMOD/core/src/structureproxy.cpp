#include "structureproxy.h"

#include "typeproxy.h"

#include <atomic>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Interface {
namespace CommandMod {

bool m_enableProfiling = false;

bool isProfilingEnabled() { return m_enableProfiling; }

} // namespace CommandMod
} // namespace Interface

StructureInstance structureInstances[STRUCTURE_INSTANCE_CAPACITY];
uint64_t structureInstanceCount = 0;
MemberInstance memberInstances[MEMBER_INSTANCE_CAPACITY];
uint64_t memberInstanceCount = 0;

Common::list<Common::shared_ptr<TypeProxy>> TypeProxyFactory::m_typeProxyList;

namespace {

const uint64_t NO_STRUCTURE = ~uint64_t(0);
const char *const UNKNOWN_TYPE = "[unknown]";

// The first member record of each structure: a structure's members carry its
// index, so no record before its first one can match a lookup in it.
uint64_t s_firstMember[STRUCTURE_INSTANCE_CAPACITY];

// The registry by name, kept as records are registered: each structure name
// (as stored, at most 63 characters) to its first record, and per structure
// its member names in order and each member name to its first record. A
// lookup finds what the walk over the records in order finds first. The keys
// view the names stored in the records, which never move nor change, so a
// lookup makes no copy of the name it is given.
typedef std::unordered_map<std::string_view, uint64_t> RecordsByName;

RecordsByName &structuresByName() {
    static RecordsByName names;
    return names;
}

struct StructureMembers {
    Common::list<const char *> names;
    RecordsByName byName;
    std::vector<StructureProxy::Member> records; // entry for entry with names
};

StructureMembers &membersOf(uint64_t structure) {
    static std::vector<StructureMembers> members(STRUCTURE_INSTANCE_CAPACITY);
    return members[structure];
}

// The member list of a name the registry lacks. Its sentinel is made here, so
// walks of it from several threads only read it.
const Common::list<const char *> &noMembers() {
    static const Common::list<const char *> none = [] {
        Common::list<const char *> empty;
        empty.begin();
        return empty;
    }();
    return none;
}

// Copies at most 63 characters and pads with NUL.
void storeName(char (&target)[STRUCTURE_NAME_CAPACITY], const char *name) {
    std::memset(target, 0, sizeof(target));
    std::strncpy(target, name, sizeof(target) - 1);
}

// The first record of the name, or NO_STRUCTURE. Names compare over at most
// 64 characters, so one of 64 or more equals no stored one, which ends by the
// 64th.
uint64_t recordNamed(const RecordsByName &names, std::string_view name) {
    RecordsByName::const_iterator found = names.find(name);
    return found == names.end() ? NO_STRUCTURE : found->second;
}

uint64_t recordNamed(const RecordsByName &names, const char *name) {
    return name == nullptr ? NO_STRUCTURE : recordNamed(names, std::string_view(name));
}

uint64_t structureIndex(const char *name) { return recordNamed(structuresByName(), name); }

const char ARRAY_SUFFIX[] = " []";
const std::size_t ARRAY_SUFFIX_LENGTH = sizeof(ARRAY_SUFFIX) - 1;

// The type text less a trailing " []".
std::string_view elementTypeOf(std::string_view type) {
    if (type.size() >= ARRAY_SUFFIX_LENGTH &&
        type.compare(type.size() - ARRAY_SUFFIX_LENGTH, ARRAY_SUFFIX_LENGTH, ARRAY_SUFFIX) == 0)
        type.remove_suffix(ARRAY_SUFFIX_LENGTH);
    return type;
}

} // namespace

void registerStructure(const char *structureName) {
    if (structureName == nullptr || structureInstanceCount >= STRUCTURE_INSTANCE_CAPACITY)
        return;
    StructureInstance &record = structureInstances[structureInstanceCount];
    storeName(record.name, structureName);
    record.size = 0;
    s_firstMember[structureInstanceCount] = NO_STRUCTURE;
    structuresByName().emplace(std::string_view(record.name), structureInstanceCount);
    // The sentinel of the member list is made now, while one thread registers.
    membersOf(structureInstanceCount).names.begin();
    ++structureInstanceCount;
}

void registerMember(const char *structureName, const char *memberName, const uint64_t &offset,
                    const uint64_t &size, const char *typeName) {
    const uint64_t index = structureIndex(structureName);
    if (index == NO_STRUCTURE || memberName == nullptr || typeName == nullptr ||
        memberInstanceCount >= MEMBER_INSTANCE_CAPACITY)
        return;
    MemberInstance &record = memberInstances[memberInstanceCount];
    record.structureIndex = index;
    storeName(record.name, memberName);
    record.offset = offset;
    record.size = size;
    storeName(record.type, std::strncmp(typeName, "SA_", 3) == 0 ? typeName + 3 : typeName);
    if (s_firstMember[index] == NO_STRUCTURE)
        s_firstMember[index] = memberInstanceCount;
    StructureMembers &members = membersOf(index);
    members.names.push_back(record.name);
    // A name registered before keeps finding its first record.
    const MemberInstance &found =
        memberInstances[members.byName.emplace(std::string_view(record.name), memberInstanceCount)
                            .first->second];
    members.records.push_back(
        StructureProxy::Member{&found, std::strlen(found.name), std::strlen(found.type)});
    ++memberInstanceCount;
}

void setStructureSize(const char *structureName, const uint64_t &size) {
    const uint64_t index = structureIndex(structureName);
    if (index != NO_STRUCTURE)
        structureInstances[index].size = size;
}

bool isRegisteredStructure(const char *structureName) {
    return structureIndex(structureName) != NO_STRUCTURE;
}

std::string structureElementType(const std::string &type) {
    return std::string(elementTypeOf(type));
}

// --- TypeProxyFactory -----------------------------------------------------------

namespace {

// The registered proxies by type name, beside their list (a name is
// registered once). A key views the type name of the proxy its entry holds,
// which lives and keeps its name as long as the entry.
typedef std::unordered_map<std::string_view, Common::shared_ptr<TypeProxy>> ProxiesByName;

ProxiesByName &proxiesByName() {
    static ProxiesByName proxies;
    return proxies;
}

// The registered proxy of the type text, or null; no handle is made.
TypeProxy *registeredProxy(std::string_view typeName) {
    ProxiesByName::const_iterator found = proxiesByName().find(typeName);
    return found == proxiesByName().end() ? nullptr : found->second.get();
}

// What the lookups by type found for each member record. Proxies and
// structures are only ever added and a record's type never changes, so a
// found proxy, or a structure, stays the answer; a type without a proxy is
// looked up again, and one that named no structure is while the count of
// structures is still the one it was looked up at. Every record asked about
// is in memberInstances: findMemberRecord and memberRecords() give no other.
std::atomic<TypeProxy *> s_memberProxies[MEMBER_INSTANCE_CAPACITY];
const uint64_t NAMES_A_STRUCTURE = ~uint64_t(0);
std::atomic<uint64_t> s_memberStructures[MEMBER_INSTANCE_CAPACITY]; // 0: not looked up

bool namesStructure(const MemberInstance &member) {
    std::atomic<uint64_t> &known = s_memberStructures[&member - memberInstances];
    const uint64_t seen = known.load(std::memory_order_relaxed);
    const uint64_t structures = structureInstanceCount;
    if (seen == NAMES_A_STRUCTURE || seen == structures + 1)
        return seen == NAMES_A_STRUCTURE;
    const bool found = recordNamed(structuresByName(), elementTypeOf(member.type)) != NO_STRUCTURE;
    known.store(found ? NAMES_A_STRUCTURE : structures + 1, std::memory_order_relaxed);
    return found;
}

TypeProxy *memberProxy(const MemberInstance &member) {
    std::atomic<TypeProxy *> &found = s_memberProxies[&member - memberInstances];
    TypeProxy *proxy = found.load(std::memory_order_acquire);
    if (proxy == nullptr) {
        proxy = registeredProxy(member.type);
        if (proxy != nullptr)
            found.store(proxy, std::memory_order_release);
    }
    return proxy;
}

// The type text shown for the member (its own, or UNKNOWN_TYPE when neither
// a proxy nor a structure goes by it; typeLength is the length of its own),
// and whether it names a structure.
std::string_view typeTextOf(const MemberInstance &member, std::size_t typeLength,
                            bool &isStructure) {
    const bool hasProxy = memberProxy(member) != nullptr;
    isStructure = namesStructure(member);
    if (hasProxy || isStructure)
        return std::string_view(member.type, typeLength);
    return std::string_view(UNKNOWN_TYPE);
}

} // namespace

Common::shared_ptr<TypeProxy> TypeProxyFactory::getTypeProxy(const std::string &typeName) {
    ProxiesByName::const_iterator found = proxiesByName().find(typeName);
    return found == proxiesByName().end() ? Common::shared_ptr<TypeProxy>() : found->second;
}

void TypeProxyFactory::registerTypeProxy(Common::shared_ptr<TypeProxy> &proxy) {
    if (proxy.isNull() || registeredProxy(proxy->typeName()) != nullptr)
        return;
    m_typeProxyList.push_back(proxy);
    proxiesByName().emplace(std::string_view(proxy->typeName()), proxy);
}

// --- StructureProxy -------------------------------------------------------------

StructureProxy::StructureProxy(const char *structureName, const void *data)
    : m_index(structureIndex(structureName)),
      m_data(static_cast<unsigned char *>(const_cast<void *>(data))), m_available(0) {
    m_available = size();
}

StructureProxy::StructureProxy(const char *structureName, const void *data, uint64_t available)
    : m_index(structureIndex(structureName)),
      m_data(static_cast<unsigned char *>(const_cast<void *>(data))), m_available(available) {}

uint64_t StructureProxy::size() const {
    return isRegistered() ? structureInstances[m_index].size : 0;
}

const Common::list<const char *> &StructureProxy::members() const {
    return isRegistered() ? membersOf(m_index).names : noMembers();
}

const std::vector<StructureProxy::Member> &StructureProxy::memberRecords() const {
    static const std::vector<Member> none;
    return isRegistered() ? membersOf(m_index).records : none;
}

const MemberInstance *StructureProxy::findMemberRecord(const char *memberName) const {
    if (!isRegistered() || memberName == nullptr || s_firstMember[m_index] == NO_STRUCTURE)
        return nullptr;
    const uint64_t record = recordNamed(membersOf(m_index).byName, memberName);
    return record == NO_STRUCTURE ? nullptr : &memberInstances[record];
}

bool StructureProxy::holds(const MemberInstance &member) const {
    return m_data != nullptr && member.offset <= m_available &&
           member.size <= m_available - member.offset;
}

void StructureProxy::getMemberInfo(const char *memberName, std::string &typeName, uint64_t &size,
                                   uint64_t &offset, bool &isStructure) const {
    const MemberInstance *member = findMemberRecord(memberName);
    if (member == nullptr)
        return;
    const std::string_view type = typeTextOf(*member, std::strlen(member->type), isStructure);
    typeName.assign(type.data(), type.size());
    size = member->size;
    offset = member->offset;
}

std::string_view StructureProxy::memberType(const Member &member, bool &isStructure) {
    return typeTextOf(*member.record, member.typeLength, isStructure);
}

TypeProxy &StructureProxy::proxyOf(const MemberInstance &member) {
    // The byte-by-byte proxy keeps no state: one serves every such member.
    static HexTypeProxy bytes(UNKNOWN_TYPE);
    TypeProxy *proxy = memberProxy(member);
    return proxy != nullptr ? *proxy : bytes;
}

std::string StructureProxy::getMemberValue(const char *memberName) const {
    std::string text;
    getMemberValue(memberName, text);
    return text;
}

void StructureProxy::getMemberValue(const char *memberName, std::string &text) const {
    const MemberInstance *member = findMemberRecord(memberName);
    if (member == nullptr) {
        text.clear();
        return;
    }
    valueOf(*member, text);
}

void StructureProxy::getMemberValue(const Member &member, std::string &text) const {
    valueOf(*member.record, text);
}

void StructureProxy::valueOf(const MemberInstance &member, std::string &text) const {
    if (!holds(member)) {
        text.clear();
        return;
    }
    uint64_t length = member.size;
    proxyOf(member).toString(m_data + member.offset, length, text);
}

void StructureProxy::setMemberValue(const char *memberName, const std::string &text) {
    const MemberInstance *member = findMemberRecord(memberName);
    if (member == nullptr || !holds(*member))
        return;
    uint64_t length = member->size;
    proxyOf(*member).fromString(m_data + member->offset, length, text);
}
