#ifndef VARDEX_STORAGEMOD_CONTROLLERINFOREADS_H
#define VARDEX_STORAGEMOD_CONTROLLERINFOREADS_H

// The reads the routines of the controller information read share: replies
// copied into buffers of a fixed size, bits of identify words and of feature
// page members, texts of identify fields, and the publishing of yes/no,
// text and number attributes. Every read goes through a BoundedReader, so a
// field beyond a reply (or a page member beyond the page's own length) reads
// as absent: a clear bit, a zero number, an empty text.

#include "attributevalue.h"
#include "boundedreader.h"
#include "device.h"
#include "readarraycontrollerinfo.h"
#include "schemasensefeature.h"
#include "stringutils.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace ControllerInfoReads {

typedef Operations::ReadArrayControllerInfo::Reply Reply;

inline Common::BoundedReader readerOf(const Reply &reply) {
    return Common::BoundedReader(reply.data(), reply.size());
}

// The first size bytes of a command's reply, zero-padded.
template <class Command> Reply replyOf(const Command &command, size_t size) {
    Reply reply(size, 0);
    if (command.buffer() != nullptr)
        std::memcpy(reply.data(), command.buffer(), std::min<size_t>(command.bufferSize(), size));
    return reply;
}

inline bool bit8(const Common::BoundedReader &data, size_t offset, unsigned bit) {
    uint8_t value = 0;
    return data.u8(offset, value) && ((value >> bit) & 1u) != 0;
}

inline bool bit32(const Common::BoundedReader &data, size_t offset, unsigned bit) {
    uint32_t value = 0;
    return data.littleEndian32(offset, value) && ((value >> bit) & 1u) != 0;
}

inline bool bit32(const Reply &reply, size_t offset, unsigned bit) {
    return bit32(readerOf(reply), offset, bit);
}

// The page entry (header and its wPageLength data bytes) when the pages may
// be used and the page is there.
inline bool pageEntry(const Reply &pages, bool available, uint8_t page, uint8_t subPage,
                      Common::BoundedReader &entry) {
    entry = Common::BoundedReader();
    return available && findFeaturePageEntry(pages.data(), pages.size(), page, subPage, entry);
}

// A page with at least one data byte.
inline bool nonEmptyPage(const Reply &pages, bool available, uint8_t page, uint8_t subPage,
                         Common::BoundedReader &entry) {
    return pageEntry(pages, available, page, subPage, entry) && entry.size() > 4;
}

// The text of a character field up to its first NUL (never beyond the field
// or the reply).
inline std::string fieldText(const Reply &reply, size_t offset, size_t width) {
    std::string text;
    for (size_t i = 0; i < width && offset + i < reply.size(); ++i) {
        const char c = char(reply[offset + i]);
        if (c == '\0')
            break;
        text += c;
    }
    return text;
}

// The running version as the modular firmware family writes it: a text of
// four characters c0 c1 c2 c3 once trimmed becomes c0 c1 "." c2 c3, c0 left
// out when it is "0"; any other text stays as it is (untrimmed).
inline std::string modularVersionText(const std::string &active) {
    const std::string trimmed = Common::trim(active);
    if (trimmed.size() != 4)
        return active;
    return (trimmed[0] == '0' ? std::string() : trimmed.substr(0, 1)) + trimmed[1] + "." +
           trimmed.substr(2, 2);
}

inline void publishFlag(Core::Device &device, const char *name, bool set) {
    device.addAttribute(Core::AttributePair(name, Core::AttributeValue(flagValue(name, set))));
}

// A text attribute; an empty text is not published (the device keeps what
// it had).
inline void publishText(Core::Device &device, const char *name, const std::string &text) {
    if (!text.empty())
        device.addAttribute(Core::AttributePair(name, Core::AttributeValue(text)));
}

// A text attribute that follows the latest reply: an empty text removes what
// an earlier read published, so that the device shows no value the
// controller no longer reports.
inline void replaceText(Core::Device &device, const char *name, const std::string &text) {
    if (text.empty())
        device.removeAttribute(name);
    else
        publishText(device, name, text);
}

template <typename T> void publishNumber(Core::Device &device, const char *name, T value) {
    device.addAttribute(Core::AttributePair(name, Core::AttributeValue(value)));
}

// A yes/no attribute of one bit of a page member (offset within the page
// entry), by the identifier's address.
struct PageBit {
    const char *const *name;
    size_t offset;
    unsigned bit;
};

// Each bit's attribute from one page: FALSE without the pages, without the
// page, or for a member beyond the page's own length.
template <size_t N>
void publishPageBits(Core::Device &device, const Reply &pages, bool available, uint8_t page,
                     uint8_t subPage, const PageBit (&bits)[N]) {
    Common::BoundedReader entry;
    pageEntry(pages, available, page, subPage, entry);
    for (const PageBit &bit : bits)
        publishFlag(device, *bit.name, bit8(entry, bit.offset, bit.bit));
}

} // namespace ControllerInfoReads

#endif
