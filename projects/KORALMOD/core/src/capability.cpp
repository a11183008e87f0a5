#include "capability.h"

#include <cstdio>

#include "interfacekoralmod.h"

namespace Core {

namespace Names = Interface::KORALMod::Capability;

uint32_t Capability::sm_indentLevel = 0;

Capability::Capability() : m_type(Names::ATTR_NAME_CAPABILITY), m_capabilities() {}

Capability::Capability(const Capability &other)
    : AttributePublisher(), AttributeSource(other), CapabilitySubscriber(), m_type(other.m_type),
      m_capabilities(other.m_capabilities) {}

Capability &Capability::operator=(const Capability &other) {
    if (this == &other)
        return *this;
    AttributeSource::operator=(other);
    m_type = other.m_type;
    m_capabilities = other.m_capabilities;
    return *this;
}

Capability::~Capability() { m_capabilities.clear(); }

void Capability::addCapability(const Common::shared_ptr<Capability> &capability) {
    // Held locally: the argument may be a reference to one of our own entries,
    // which the duplicate walk below may unlink.
    const Common::shared_ptr<Capability> child(capability);
    if (child.isNull())
        return;

    if (m_type == Names::ATTR_NAME_CAPABILITY_CLASS &&
        child->m_type == Names::ATTR_NAME_CAPABILITY_INSTANCE) {
        const std::string name = getAttributeAsString(Names::ATTR_NAME_ATTRIBUTE_NAME);
        std::string text;
        if (!child->hasAttribute(Names::ATTR_NAME_CAPABILITY_INSTANCE) &&
            child->hasAttribute(name)) {
            // Merged into a class of this argument before: its value is
            // already in place and must not be overwritten by the empty text.
            text = child->getAttributeAsString(name);
        } else {
            text = child->getAttributeAsString(Names::ATTR_NAME_CAPABILITY_INSTANCE);
            child->addAttribute(AttributePair(name, AttributeValue(text)));
            child->removeAttribute(Names::ATTR_NAME_CAPABILITY_INSTANCE);
        }

        CapabilityList::iterator it = m_capabilities.begin();
        while (it != m_capabilities.end()) {
            if ((*it)->getAttributeAsString(name) == text)
                it = m_capabilities.erase(it);
            else
                ++it;
        }
    }
    m_capabilities.push_back(child);
}

void Capability::removeCapability(const Common::shared_ptr<Capability> &capability) {
    const Capability *target = capability.get();
    for (CapabilityList::iterator it = m_capabilities.begin(); it != m_capabilities.end(); ++it) {
        if (it->get() == target) {
            m_capabilities.erase(it);
            return;
        }
    }
}

CapabilityList::iterator Capability::capabilitiesBegin() { return m_capabilities.begin(); }
CapabilityList::iterator Capability::capabilitiesEnd() { return m_capabilities.end(); }
CapabilityList::const_iterator Capability::capabilitiesBegin() const {
    return m_capabilities.begin();
}
CapabilityList::const_iterator Capability::capabilitiesEnd() const { return m_capabilities.end(); }

int Capability::capabilityCount() const { return static_cast<int>(m_capabilities.size()); }

std::string Capability::getType() const { return m_type; }

Common::shared_ptr<Capability> Capability::deepCopy() const {
    Common::shared_ptr<Capability> copy(new Capability(*this));
    copy->m_capabilities.clear();
    // Appended directly: going through addCapability would merge the copied
    // instances a second time.
    for (CapabilityList::const_iterator it = m_capabilities.begin(); it != m_capabilities.end();
         ++it)
        copy->m_capabilities.push_back((*it)->deepCopy());
    return copy;
}

std::string Capability::getDefaultValue(const std::string &name) const {
    for (CapabilityList::const_iterator it = m_capabilities.begin(); it != m_capabilities.end();
         ++it) {
        const Capability &child = **it;
        if (child.hasAttribute(name) && child.isAttributeTrue(Names::ATTR_NAME_DEFAULT_VALUE))
            return child.getAttributeAsString(name);
    }
    return std::string();
}

Common::shared_ptr<Capability> Capability::getCapabilityWithValue(const std::string &text) const {
    const AttributeValue wanted(text);
    for (CapabilityList::const_iterator it = m_capabilities.begin(); it != m_capabilities.end();
         ++it) {
        const Capability &child = **it;
        for (AttributeSource::const_iterator a = child.attributesBegin();
             a != child.attributesEnd(); ++a)
            if (a->second == wanted)
                return *it;
    }
    return Common::shared_ptr<Capability>();
}

bool Capability::hasCapabilityWithValue(const std::string &text) const {
    return !getCapabilityWithValue(text).isNull();
}

Common::shared_ptr<Capability> Capability::findClass(const std::string &name, bool print) const {
    if (print)
        std::printf("Caps:\n%s\n\n", toString(0).c_str());
    Common::shared_ptr<Capability> found;
    for (CapabilityList::const_iterator it = m_capabilities.begin(); it != m_capabilities.end();
         ++it) {
        const Capability &child = **it;
        for (AttributeSource::const_iterator a = child.attributesBegin();
             a != child.attributesEnd(); ++a)
            if (a->first == Names::ATTR_NAME_ATTRIBUTE_NAME && a->second.text() == name)
                found = *it;
    }
    return found;
}

Common::shared_ptr<Capability>
Capability::findInstance(const std::string &name, const std::string &value, bool print) const {
    if (print)
        std::printf("Caps:\n%s\n\n", toString(0).c_str());
    Common::shared_ptr<Capability> capabilityClass = findClass(name, false);
    if (!capabilityClass.isNull() && capabilityClass->hasCapabilityWithValue(value))
        return capabilityClass->getCapabilityWithValue(value);
    return Common::shared_ptr<Capability>();
}

std::string Capability::toString(int indentation) const {
    return childrenToString(*this, indentation < 0 ? 0u : static_cast<uint32_t>(indentation));
}

std::string Capability::toText(const Common::shared_ptr<Capability> &capability, int indentation) {
    if (capability.isNull())
        return std::string();
    return capability->toString(indentation);
}

bool Capability::isCapabilityAttribute(const std::string &name) {
    static const char *const structural[] = {
        "ATTR_NAME_ACTION",
        "ATTR_NAME_CURRENT_VALUE",
        "ATTR_NAME_DEFAULT_VALUE",
        "ATTR_NAME_MAXIMUM_VALUE",
        "ATTR_NAME_MINIMUM_VALUE",
        "ATTR_NAME_CARDINALITY",
        "ATTR_NAME_CARDINALITY_MULTIPLE_INCREMENT",
        "ATTR_NAME_CARDINALITY_MULTIPLE_MAXIMUM",
        "ATTR_NAME_CARDINALITY_MULTIPLE_MINIMUM",
        "ATTR_NAME_INSTANCE_TYPE",
        "ATTR_NAME_INSTANCE_RANGE",
    };
    for (size_t i = 0; i < sizeof(structural) / sizeof(structural[0]); ++i)
        if (name == structural[i])
            return true;
    return false;
}

std::string Capability::childrenToString(const Capability &node, uint32_t indentation) {
    std::string text;
    sm_indentLevel += indentation;
    for (CapabilityList::const_iterator it = node.m_capabilities.begin();
         it != node.m_capabilities.end(); ++it) {
        text += nodeToString(**it);
        text += "\n";
        ++sm_indentLevel;
        text += childrenToString(**it, indentation);
        --sm_indentLevel;
    }
    sm_indentLevel -= indentation;
    return text;
}

std::string Capability::nodeToString(const Capability &node) {
    std::string line;
    std::string pad;
    std::string minimum;
    std::string maximum;
    bool isDefault = false;

    for (AttributeSource::const_iterator a = node.attributesBegin(); a != node.attributesEnd();
         ++a) {
        const std::string &name = a->first;
        std::string text = a->second.text();
        if (name == Names::ATTR_NAME_DEFAULT_VALUE && text == Names::ATTR_VALUE_DEFAULT_VALUE_TRUE)
            isDefault = true;
        if (isCapabilityAttribute(name)) {
            if (name == Names::ATTR_NAME_MINIMUM_VALUE)
                minimum = text;
            else if (name == Names::ATTR_NAME_MAXIMUM_VALUE)
                maximum = text;
            continue;
        }
        // The pad keeps growing: a second printed attribute of one node is
        // indented twice as far.
        for (uint32_t i = 0; i < sm_indentLevel; ++i)
            pad += "   ";
        const char *label = "Unknown";
        if (node.m_type == Names::ATTR_NAME_CAPABILITY_CLASS) {
            label = "Class";
            text += " ";
        } else if (node.m_type == Names::ATTR_NAME_CAPABILITY_INSTANCE) {
            label = "Instance";
        }
        line += pad;
        line += label;
        line += ": ";
        line += text;
    }

    if (isDefault) {
        const std::string::size_type blank = line.rfind(' ');
        if (blank == std::string::npos)
            line = "default, not text";
        else
            line = line.substr(0, blank) + "\t" + line.substr(blank) + " (default)";
    }
    if (!minimum.empty() || !maximum.empty())
        line += " [MIN: " + minimum + " MAX: " + maximum + "]";
    return line;
}

} // namespace Core

CapabilityClass::CapabilityClass(const Core::AttributeValue &attributeName,
                                 const Core::AttributeValue &instanceType,
                                 const Core::AttributeValue &cardinality,
                                 const Core::AttributeValue &action,
                                 const Core::AttributeValue &instanceRange) {
    m_type = Core::Names::ATTR_NAME_CAPABILITY_CLASS;
    addAttribute(Core::AttributePair(Core::Names::ATTR_NAME_ATTRIBUTE_NAME, attributeName));
    addAttribute(Core::AttributePair(Core::Names::ATTR_NAME_INSTANCE_TYPE, instanceType));
    addAttribute(Core::AttributePair(Core::Names::ATTR_NAME_CARDINALITY, cardinality));
    addAttribute(Core::AttributePair(Core::Names::ATTR_NAME_ACTION, action));
    addAttribute(Core::AttributePair(Core::Names::ATTR_NAME_INSTANCE_RANGE, instanceRange));
}

CapabilityClass::~CapabilityClass() {}

CapabilityInstance::CapabilityInstance(const Core::AttributeValue &value, const bool &isDefault,
                                       const bool &isCurrent) {
    m_type = Core::Names::ATTR_NAME_CAPABILITY_INSTANCE;
    addAttribute(Core::AttributePair(Core::Names::ATTR_NAME_CAPABILITY_INSTANCE, value));
    if (isCurrent)
        addAttribute(
            Core::AttributePair(Core::Names::ATTR_NAME_CURRENT_VALUE,
                                Core::AttributeValue(Core::Names::ATTR_VALUE_CURRENT_VALUE_TRUE)));
    if (isDefault)
        addAttribute(
            Core::AttributePair(Core::Names::ATTR_NAME_DEFAULT_VALUE,
                                Core::AttributeValue(Core::Names::ATTR_VALUE_DEFAULT_VALUE_TRUE)));
}

CapabilityInstance::~CapabilityInstance() {}
