#include "operationcontext.h"

namespace Core {

const std::string OperationContext::ATTR_NAME_REENUMERATE_SOURCE_DEVICE_ID =
    "ATTR_NAME_REENUMERATE_SOURCE_DEVICE_ID";

OperationContext::OperationContext(int mode) : m_mode(mode) {}

OperationContext::~OperationContext() {}

void OperationContext::setAttribute(const std::string &name, const std::string &value) {
    m_attributes.insert(Common::map<std::string, std::string>::value_type(name, value));
}

bool OperationContext::hasAttribute(const std::string &name) {
    return m_attributes.find(name) != m_attributes.end();
}

std::string OperationContext::getAttribute(const std::string &name) {
    Common::map<std::string, std::string>::iterator found = m_attributes.find(name);
    if (found == m_attributes.end())
        return std::string();
    return found->second;
}

const Common::shared_ptr<OperationContext> &OperationContext::defaultContext() {
    static const Common::shared_ptr<OperationContext> context(new OperationContext(MODE_ON_DEMAND));
    return context;
}

} // namespace Core
