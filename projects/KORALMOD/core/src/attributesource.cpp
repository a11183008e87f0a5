#include "attributesource.h"

#include <atomic>
#include <cstring>
#include <utility>

namespace Core {

namespace {

std::atomic<unsigned long long> g_deviceTreeChanges(0);

} // namespace

unsigned long long deviceTreeChanges() { return g_deviceTreeChanges.load(); }

unsigned long long noteDeviceTreeChange() { return g_deviceTreeChanges.fetch_add(1) + 1; }

void AttributePublisher::publishAttribute(AttributeSubscriber &target,
                                          const AttributePair &attribute, bool keepEmpty) {
    if (!keepEmpty) {
        // A held text is tested in place; any other value by its text.
        const std::string *text = attribute.second.get<std::string>();
        if (text != nullptr ? text->empty() : attribute.second.text().empty())
            return;
    }
    target.addAttribute(attribute);
}

AttributeSource::AttributeSource() : m_attributes(), m_countsTreeChanges(false) {}

AttributeSource::AttributeSource(const AttributeSource &other)
    : AttributeSubscriber(), m_attributes(other.m_attributes), m_countsTreeChanges(false) {}

AttributeSource &AttributeSource::operator=(const AttributeSource &other) {
    changed();
    if (this != &other)
        m_attributes = other.m_attributes;
    return *this;
}

AttributeSource::AttributeSource(AttributeSource &&other) noexcept
    : AttributeSubscriber(), m_attributes(std::move(other.m_attributes)),
      m_countsTreeChanges(false) {
    other.changed();
}

AttributeSource &AttributeSource::operator=(AttributeSource &&other) noexcept {
    changed();
    if (this != &other) {
        m_attributes = std::move(other.m_attributes);
        other.changed();
    }
    return *this;
}

AttributeSource::~AttributeSource() {}

void AttributeSource::addAttribute(const AttributePair &attribute) {
    changed();
    // The old entry is destroyed, not assigned, and the new one takes its
    // place; one lookup finds both (the pair may be that very entry).
    m_attributes.replace(attribute);
}

void AttributeSource::removeAttribute(const std::string &name) {
    changed();
    m_attributes.erase(name);
}

void AttributeSource::clearAttributes() {
    changed();
    m_attributes = AttributeMap();
}

// Writable positions: what is written through them counts as changed now.
AttributeSource::iterator AttributeSource::attributesBegin() {
    changed();
    return m_attributes.begin();
}
AttributeSource::iterator AttributeSource::attributesEnd() {
    changed();
    return m_attributes.end();
}
AttributeSource::const_iterator AttributeSource::attributesBegin() const {
    return m_attributes.begin();
}
AttributeSource::const_iterator AttributeSource::attributesEnd() const {
    return m_attributes.end();
}

AttributeValue AttributeSource::getAttribute(const std::string &name) const {
    // An absent name finds the end entry, whose value holds the empty text.
    return m_attributes.find(name)->second;
}

std::string AttributeSource::getAttributeAsString(const std::string &name) const {
    return m_attributes.find(name)->second.text();
}

const std::string &AttributeSource::getAttributeText(const AttributeKey &name,
                                                     std::string &scratch) const {
    return m_attributes.find(name)->second.text(scratch);
}

bool AttributeSource::hasAttribute(const AttributeKey &name) const {
    return m_attributes.find(name) != m_attributes.end();
}

// One lookup; a held std::string is read in place.
bool AttributeSource::hasText(const AttributeKey &name, const char *text,
                              std::size_t length) const {
    AttributeMap::iterator entry = m_attributes.find(name);
    if (entry == m_attributes.end())
        return false;
    std::string scratch;
    const std::string &held = entry->second.text(scratch);
    return held.size() == length && held.compare(0, length, text, length) == 0;
}

bool AttributeSource::hasAttributeValue(const AttributeKey &name, const std::string &text) const {
    return hasText(name, text.data(), text.size());
}

bool AttributeSource::hasAttributeValue(const AttributeKey &name, const char *text) const {
    return hasText(name, text, std::strlen(text));
}

bool AttributeSource::hasSuffixAfterName(const AttributeKey &name, const char *suffix) const {
    AttributeMap::iterator entry = m_attributes.find(name);
    if (entry == m_attributes.end())
        return false;
    std::string scratch;
    const std::string &text = entry->second.text(scratch);
    const size_t skip = name.size() + 1;
    if (text.size() < skip)
        return false;
    return text.compare(skip, std::string::npos, suffix) == 0;
}

bool AttributeSource::isAttributeTrue(const AttributeKey &name) const {
    return hasSuffixAfterName(name, "_TRUE");
}

bool AttributeSource::isAttributeFalse(const AttributeKey &name) const {
    return hasSuffixAfterName(name, "_FALSE");
}

bool AttributeSource::hasAttributeListValue(const std::string &name,
                                            const std::string &text) const {
    AttributeMap::iterator entry = m_attributes.find(name);
    if (entry == m_attributes.end())
        return false;
    const AttributeValueList *values = entry->second.get<AttributeValueList>();
    if (values == nullptr)
        return false;
    const AttributeValue wanted(text);
    for (AttributeValueList::const_iterator it = values->begin(); it != values->end(); ++it)
        if (*it == wanted)
            return true;
    return false;
}

void AttributeSource::publishAttributes(AttributeSubscriber &subscriber) const {
    // Publishing into itself would replace every entry by itself.
    if (&subscriber == static_cast<const AttributeSubscriber *>(this))
        return;
    for (const_iterator it = m_attributes.begin(); it != m_attributes.end(); ++it)
        subscriber.addAttribute(*it);
}

void AttributeSource::publishAttributes(AttributeSubscriber &subscriber,
                                        const AttributeSource &source) {
    source.publishAttributes(subscriber);
}

} // namespace Core
