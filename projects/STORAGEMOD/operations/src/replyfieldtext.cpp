#include "replyfieldtext.h"

namespace Operations {

std::string replyFieldBytes(const Common::BoundedReader &reply, size_t offset, size_t width) {
    if (offset >= reply.size())
        return std::string();
    const size_t available = reply.size() - offset < width ? reply.size() - offset : width;
    return std::string(reinterpret_cast<const char *>(reply.data() + offset), available);
}

std::string replyFieldText(const Common::BoundedReader &reply, size_t offset, size_t width) {
    const std::string bytes = replyFieldBytes(reply, offset, width);
    return bytes.substr(0, bytes.find('\0'));
}

void publishUnlessEmpty(Core::AttributeSubscriber &target, const char *name,
                        const Core::AttributeValue &value) {
    Core::AttributePublisher::publishAttribute(target, Core::AttributePair(name, value), false);
}

} // namespace Operations
