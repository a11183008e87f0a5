#include "structureproxy.h"

#include "typeproxy.h"

#include <cstring>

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
// index, so no record before its first one can match a lookup in it. Keeping
// it spares every member lookup the scan of the other structures' records.
uint64_t s_firstMember[STRUCTURE_INSTANCE_CAPACITY];

bool sameName(const char *stored, const char *name) {
    return std::strncmp(stored, name, STRUCTURE_NAME_CAPACITY) == 0;
}

// Copies at most 63 characters and pads with NUL.
void storeName(char (&target)[STRUCTURE_NAME_CAPACITY], const char *name) {
    std::memset(target, 0, sizeof(target));
    std::strncpy(target, name, sizeof(target) - 1);
}

uint64_t structureIndex(const char *name) {
    if (name == nullptr)
        return NO_STRUCTURE;
    for (uint64_t i = 0; i < structureInstanceCount; ++i)
        if (sameName(structureInstances[i].name, name))
            return i;
    return NO_STRUCTURE;
}

} // namespace

void registerStructure(const char *structureName) {
    if (structureName == nullptr || structureInstanceCount >= STRUCTURE_INSTANCE_CAPACITY)
        return;
    StructureInstance &record = structureInstances[structureInstanceCount];
    storeName(record.name, structureName);
    record.size = 0;
    s_firstMember[structureInstanceCount] = NO_STRUCTURE;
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

Common::shared_ptr<TypeProxy> TypeProxyFactory::getTypeProxy(const std::string &typeName) {
    for (Common::list<Common::shared_ptr<TypeProxy>>::iterator it = m_typeProxyList.begin();
         it != m_typeProxyList.end(); ++it)
        if ((*it)->typeName() == typeName)
            return *it;
    return Common::shared_ptr<TypeProxy>();
}

void TypeProxyFactory::registerTypeProxy(Common::shared_ptr<TypeProxy> &proxy) {
    if (proxy.isNull() || !getTypeProxy(proxy->typeName()).isNull())
        return;
    m_typeProxyList.push_back(proxy);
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
    for (uint64_t i = s_firstMember[m_index]; i < memberInstanceCount; ++i)
        if (memberInstances[i].structureIndex == m_index)
            names.push_back(memberInstances[i].name);
    return names;
}

const MemberInstance *StructureProxy::findMemberRecord(const char *memberName) const {
    if (!isRegistered() || memberName == nullptr || s_firstMember[m_index] == NO_STRUCTURE)
        return nullptr;
    for (uint64_t i = s_firstMember[m_index]; i < memberInstanceCount; ++i)
        if (memberInstances[i].structureIndex == m_index &&
            sameName(memberInstances[i].name, memberName))
            return &memberInstances[i];
    return nullptr;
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
