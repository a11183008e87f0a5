#ifndef VARDEX_STORAGEMOD_ADAPTERFIELDS_H
#define VARDEX_STORAGEMOD_ADAPTERFIELDS_H

#include "attributesource.h"
#include "device.h"

#include <cstdint>
#include <string>

// Readers of the adapter address fields that the adapter discoveries share.
namespace AdapterFields {

// The text before the first ":" and the rest after it; without a ":" both
// are the whole text.
void splitAtColon(const std::string &text, std::string &before, std::string &after);

// A hexadecimal field's value: 0 for an empty text or one longer than 8
// characters.
uint32_t hexValue(const std::string &text);

// Publishes a text attribute; an empty text is dropped.
void publish(Core::Device &device, const char *name, const std::string &value);

// The PCI location field (hexadecimal digits: domain 4, or up to 8 for a
// domain beyond 16 bits, then bus 2, device 2, function 2). When it has 10 to
// 14 characters, publishes the parts as decimal texts under the four names,
// leaving out a domain "FFFF" and a part "FF", and returns true; any other
// length publishes nothing.
bool publishPciLocation(Core::Device &device, const std::string &field, const char *domainName,
                        const char *busName, const char *deviceName, const char *functionName);

} // namespace AdapterFields

#endif
