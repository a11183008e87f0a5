#include "attributevalue.h"

namespace Core {

AttributeValue::AttributeValue(const char *text) : m_value() {
    if (text != nullptr)
        m_value = std::string(text);
}

AttributeValue::AttributeValue(const AttributeMap &record) : m_value(record) {}

AttributeValue::AttributeValue(AttributeMap &&record) : m_value(std::move(record)) {}

size_t AttributeValue::boundedLength(const char *text, size_t capacity) {
    size_t length = 0;
    while (length < capacity && text[length] != '\0')
        ++length;
    return length;
}

} // namespace Core
