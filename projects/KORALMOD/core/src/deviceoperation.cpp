#include "deviceoperation.h"

#include "capability.h"
#include "capabilityfinder.h"
#include "interfacekoralmod.h"

namespace Core {

namespace Cap = Interface::KORALMod::Capability;

DeviceOperation::DeviceOperation(int flags)
    : m_flags(flags), m_nameText(nullptr), m_arguments(), m_context() {}

DeviceOperation::~DeviceOperation() {}

Common::shared_ptr<Capability> DeviceOperation::pCapabilityImpl(Common::shared_ptr<Device>) {
    return Common::shared_ptr<Capability>(new Capability());
}

Common::shared_ptr<Filter> DeviceOperation::pFilterImpl() const {
    return Common::shared_ptr<Filter>(new NullFilter());
}

void DeviceOperation::setContext(const Common::shared_ptr<OperationContext> &context) {
    // The shared pointer's assignment keeps a pointer of the same owner group
    // as it is and otherwise releases the old context.
    m_context = context;
}

Common::shared_ptr<OperationContext> DeviceOperation::getContext() const { return m_context; }

void DeviceOperation::setArgument(const Argument &argument) {
    removeArgument(argument);
    m_arguments.push_back(argument);
}

void DeviceOperation::removeArgument(const Argument &argument) {
    for (ArgumentList::iterator it = m_arguments.begin(); it != m_arguments.end(); ++it)
        if (it->first == argument.first && it->second.first == argument.second.first &&
            it->second.second == argument.second.second) {
            m_arguments.erase(it);
            return;
        }
}

void DeviceOperation::clearArguments() { m_arguments.clear(); }

const DeviceOperation::Argument *DeviceOperation::findArgument(const std::string &name) const {
    for (ArgumentList::const_iterator it = m_arguments.begin(); it != m_arguments.end(); ++it)
        if (it->second.first == name)
            return &*it;
    return nullptr;
}

bool DeviceOperation::hasArgument(const std::string &name) const {
    return findArgument(name) != nullptr;
}

AttributeValue DeviceOperation::getArgument(const std::string &name) const {
    const Argument *found = findArgument(name);
    if (found == nullptr)
        return AttributeValue(std::string());
    return found->second.second;
}

std::string DeviceOperation::getArgumentAsString(const std::string &name) const {
    const Argument *found = findArgument(name);
    if (found == nullptr)
        return std::string();
    return found->second.second.text();
}

bool DeviceOperation::hasArgumentValue(const std::string &name, const std::string &text) const {
    const Argument *found = findArgument(name);
    return found != nullptr && found->second.second.text() == text;
}

DeviceOperation::ArgumentList::iterator DeviceOperation::argumentsBegin() {
    return m_arguments.begin();
}

DeviceOperation::ArgumentList::iterator DeviceOperation::argumentsEnd() {
    return m_arguments.end();
}

bool DeviceOperation::isSameOperation(DeviceOperation &first, DeviceOperation &second) {
    return first.name() == second.name() && first.type() == second.type();
}

bool DeviceOperation::isNamed(const AttributeKey &name) {
    // Two threads may both ask name() first; they store the same text.
    const std::string *known = m_nameText.load(std::memory_order_acquire);
    if (known == nullptr) {
        known = &AttributeKey(this->name()).str();
        m_nameText.store(known, std::memory_order_release);
    }
    return known == &name.str();
}

int DeviceOperation::completeArguments(Common::shared_ptr<Device> device) {
    int code = ARGUMENTS_COMPLETE;
    completeBelow(pCapabilityImpl(device), code);
    return code;
}

namespace {

bool isMarkedDefault(const Capability &node) {
    return node.getAttributeAsString(Cap::ATTR_NAME_DEFAULT_VALUE) ==
           Cap::ATTR_VALUE_DEFAULT_VALUE_TRUE;
}

} // namespace

// Examines the class nodes below node (the root or a chosen instance).
void DeviceOperation::completeBelow(const Common::shared_ptr<Capability> &node, int &code) {
    if (node.isNull())
        return;
    for (CapabilityList::iterator it = node->capabilitiesBegin(); it != node->capabilitiesEnd();
         ++it) {
        const Common::shared_ptr<Capability> &argumentClass = *it;
        if (argumentClass.isNull())
            continue;
        const std::string name = argumentClass->getAttributeAsString(Cap::ATTR_NAME_ATTRIBUTE_NAME);
        const std::string action = argumentClass->getAttributeAsString(Cap::ATTR_NAME_ACTION);

        if (hasArgument(name)) {
            // The given values, taken first: walking below may add arguments.
            Common::list<AttributeValue> given;
            for (ArgumentList::iterator arg = m_arguments.begin(); arg != m_arguments.end(); ++arg)
                if (arg->second.first == name)
                    given.push_back(arg->second.second);
            for (Common::list<AttributeValue>::iterator value = given.begin(); value != given.end();
                 ++value) {
                CapabilityFinder finder(argumentClass);
                finder.addCriterion(AttributePair(name, *value));
                Common::shared_ptr<Capability> instance = finder.findFirst();
                if (instance.isNull())
                    code = ARGUMENT_INVALID;
                else
                    completeBelow(instance, code);
            }
        } else if (action == Cap::ATTR_VALUE_ACTION_ABSOLUTE ||
                   action == Cap::ATTR_VALUE_ACTION_BOTH) {
            CapabilityFinder finder(argumentClass);
            finder.addCriterion(AttributePair(Cap::ATTR_NAME_DEFAULT_VALUE,
                                              AttributeValue(Cap::ATTR_VALUE_DEFAULT_VALUE_TRUE)));
            CapabilityList defaults;
            finder.find(defaults);
            if (defaults.empty()) {
                if (code == ARGUMENTS_COMPLETE)
                    code = ARGUMENT_MISSING;
            }
            for (CapabilityList::iterator instance = defaults.begin(); instance != defaults.end();
                 ++instance) {
                setArgument(Argument(
                    ABSOLUTE_VALUE,
                    AttributePair(name, AttributeValue((*instance)->getAttributeAsString(name)))));
                completeBelow(*instance, code);
            }
        } else if (action == Cap::ATTR_VALUE_ACTION_RELATIVE) {
            for (CapabilityList::iterator instance = argumentClass->capabilitiesBegin();
                 instance != argumentClass->capabilitiesEnd(); ++instance) {
                if (instance->isNull())
                    continue;
                setArgument(Argument(
                    isMarkedDefault(**instance) ? RELATIVE_DEFAULT : RELATIVE_NON_DEFAULT,
                    AttributePair(name, AttributeValue((*instance)->getAttributeAsString(name)))));
                completeBelow(*instance, code);
            }
        } else {
            for (CapabilityList::iterator instance = argumentClass->capabilitiesBegin();
                 instance != argumentClass->capabilitiesEnd(); ++instance)
                if (!instance->isNull() && isMarkedDefault(**instance))
                    completeBelow(*instance, code);
        }
    }
}

} // namespace Core
