#include "adapterfields.h"

#include "stringutils.h"

namespace AdapterFields {

void splitAtColon(const std::string &text, std::string &before, std::string &after) {
    const std::string::size_type colon = text.find(':');
    if (colon == std::string::npos) {
        before = text;
        after = text;
        return;
    }
    before = text.substr(0, colon);
    after = text.substr(colon + 1);
}

uint32_t hexValue(const std::string &text) {
    unsigned int value = 0;
    Common::hexStringToUInt32(text, &value);
    return value;
}

void publish(Core::Device &device, const char *name, const std::string &value) {
    Core::AttributePublisher::publishAttribute(
        device, Core::AttributePair(name, Core::AttributeValue(value)), false);
}

bool publishPciLocation(Core::Device &device, const std::string &field, const char *domainName,
                        const char *busName, const char *deviceName, const char *functionName) {
    if (field.size() < 10 || field.size() > 14)
        return false;
    const std::size_t domain = field.size() - 6;
    const struct {
        std::string text;
        const char *absent;
        const char *name;
    } parts[] = {{field.substr(0, domain), "FFFF", domainName},
                 {field.substr(domain, 2), "FF", busName},
                 {field.substr(domain + 2, 2), "FF", deviceName},
                 {field.substr(domain + 4, 2), "FF", functionName}};
    for (const auto &part : parts)
        if (part.text != part.absent)
            publish(device, part.name, std::to_string(hexValue(part.text)));
    return true;
}

} // namespace AdapterFields
