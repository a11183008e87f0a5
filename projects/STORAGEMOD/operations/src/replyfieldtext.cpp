#include "replyfieldtext.h"

namespace Operations {

std::string replyFieldText(const Common::BoundedReader &reply, size_t offset, size_t width) {
    if (offset >= reply.size())
        return std::string();
    const size_t available = reply.size() - offset < width ? reply.size() - offset : width;
    const char *first = reinterpret_cast<const char *>(reply.data() + offset);
    size_t length = 0;
    while (length < available && first[length] != '\0')
        ++length;
    return std::string(first, length);
}

void publishUnlessEmpty(Core::AttributeSubscriber &target, const char *name,
                        const Core::AttributeValue &value) {
    Core::AttributePublisher::publishAttribute(target, Core::AttributePair(name, value), false);
}

} // namespace Operations
