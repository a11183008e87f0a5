#include "structureproxy.h"

#include "typeproxy.h"

#include <cstring>
#include <string>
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
// its member records in order and each member name to its first record. A
// lookup finds what the walk over the records in order finds first.
typedef std::unordered_map<std::string, uint64_t> RecordsByName;

RecordsByName &structuresByName() {
    static RecordsByName names;
    return names;
}

struct StructureMembers {
    std::vector<uint64_t> records;
    RecordsByName byName;
};

StructureMembers &membersOf(uint64_t structure) {
    static std::vector<StructureMembers> members(STRUCTURE_INSTANCE_CAPACITY);
    return members[structure];
}

// Copies at most 63 characters and pads with NUL.
void storeName(char (&target)[STRUCTURE_NAME_CAPACITY], const char *name) {
    std::memset(target, 0, sizeof(target));
    std::strncpy(target, name, sizeof(target) - 1);
}

// The first record of the name, or NO_STRUCTURE. Names compare over at most
// 64 characters, so one of 64 or more equals no stored one, which ends by the
// 64th.
uint64_t recordNamed(const RecordsByName &names, const char *name) {
    if (name == nullptr)
        return NO_STRUCTURE;
    RecordsByName::const_iterator found = names.find(std::string(name));
    return found == names.end() ? NO_STRUCTURE : found->second;
}

uint64_t structureIndex(const char *name) { return recordNamed(structuresByName(), name); }

} // namespace

void registerStructure(const char *structureName) {
    if (structureName == nullptr || structureInstanceCount >= STRUCTURE_INSTANCE_CAPACITY)
        return;
    StructureInstance &record = structureInstances[structureInstanceCount];
    storeName(record.name, structureName);
    record.size = 0;
    s_firstMember[structureInstanceCount] = NO_STRUCTURE;
    structuresByName().emplace(std::string(record.name), structureInstanceCount);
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
    members.records.push_back(memberInstanceCount);
    members.byName.emplace(std::string(record.name), memberInstanceCount);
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
    const std::string suffix = " []";
    if (type.size() >= suffix.size() &&
        type.compare(type.size() - suffix.size(), suffix.size(), suffix) == 0)
        return type.substr(0, type.size() - suffix.size());
    return type;
}

// --- TypeProxyFactory -----------------------------------------------------------

namespace {

// The registered proxies by type name, beside their list (a name is
// registered once).
std::unordered_map<std::string, Common::shared_ptr<TypeProxy>> &proxiesByName() {
    static std::unordered_map<std::string, Common::shared_ptr<TypeProxy>> proxies;
    return proxies;
}

} // namespace

Common::shared_ptr<TypeProxy> TypeProxyFactory::getTypeProxy(const std::string &typeName) {
    std::unordered_map<std::string, Common::shared_ptr<TypeProxy>>::const_iterator found =
        proxiesByName().find(typeName);
    return found == proxiesByName().end() ? Common::shared_ptr<TypeProxy>() : found->second;
}

void TypeProxyFactory::registerTypeProxy(Common::shared_ptr<TypeProxy> &proxy) {
    if (proxy.isNull() || !getTypeProxy(proxy->typeName()).isNull())
        return;
    m_typeProxyList.push_back(proxy);
    proxiesByName().emplace(proxy->typeName(), proxy);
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

Common::list<const char *> StructureProxy::members() const {
    Common::list<const char *> names;
    if (!isRegistered() || s_firstMember[m_index] == NO_STRUCTURE)
        return names;
    for (uint64_t record : membersOf(m_index).records)
        names.push_back(memberInstances[record].name);
    return names;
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
    const std::string stored(member->type);
    const bool hasProxy = !TypeProxyFactory().getTypeProxy(stored).isNull();
    isStructure = isRegisteredStructure(structureElementType(stored).c_str());
    typeName = hasProxy || isStructure ? stored : UNKNOWN_TYPE;
    size = member->size;
    offset = member->offset;
}

Common::shared_ptr<TypeProxy> StructureProxy::proxyOf(const MemberInstance &member) {
    Common::shared_ptr<TypeProxy> proxy = TypeProxyFactory().getTypeProxy(member.type);
    if (proxy.isNull())
        proxy = Common::shared_ptr<TypeProxy>(new HexTypeProxy(UNKNOWN_TYPE));
    return proxy;
}

std::string StructureProxy::getMemberValue(const char *memberName) const {
    const MemberInstance *member = findMemberRecord(memberName);
    std::string text;
    if (member == nullptr || !holds(*member))
        return text;
    uint64_t length = member->size;
    proxyOf(*member)->toString(m_data + member->offset, length, text);
    return text;
}

void StructureProxy::setMemberValue(const char *memberName, const std::string &text) {
    const MemberInstance *member = findMemberRecord(memberName);
    if (member == nullptr || !holds(*member))
        return;
    uint64_t length = member->size;
    proxyOf(*member)->fromString(m_data + member->offset, length, text);
}
