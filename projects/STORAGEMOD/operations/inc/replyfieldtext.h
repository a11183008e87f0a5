#ifndef VARDEX_STORAGEMOD_REPLYFIELDTEXT_H
#define VARDEX_STORAGEMOD_REPLYFIELDTEXT_H

#include "attributesource.h"
#include "boundedreader.h"

#include <cstddef>
#include <string>

namespace Operations {

// The characters of a text field of a controller reply: the width bytes at
// offset up to the first NUL, never beyond the field or the reply (a field
// that the reply does not reach gives what the reply holds of it).
std::string replyFieldText(const Common::BoundedReader &reply, size_t offset, size_t width);
// The same field's bytes as they are, NULs included, equally bounded.
std::string replyFieldBytes(const Common::BoundedReader &reply, size_t offset, size_t width);

// Publishes the pair onto the target unless its value's text is empty.
void publishUnlessEmpty(Core::AttributeSubscriber &target, const char *name,
                        const Core::AttributeValue &value);

} // namespace Operations

#endif
