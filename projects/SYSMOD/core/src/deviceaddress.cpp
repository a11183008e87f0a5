/*
 * Builds and reads device addresses: texts made of a fixed number of fields, in a fixed order,
 * with CR LF between them. join and the split functions are each other's counterpart, and the
 * getters look up a single field through fieldView without splitting the rest. The protocol and
 * parent address fields have a form of their own, a five-character prefix and then the target,
 * which the getters take apart further. Views point into the caller's text and are valid only as
 * long as it is.
 */
#include "deviceaddress.h"

#include "stringutils.h"

#include <algorithm>
#include <cstring>

namespace Interface {
namespace SysMod {

// findSeparator looks for these two characters by value, and the callers step over them by adding
// 2, so a different separator would need changes there as well.
const char *const DeviceAddress::SEPARATOR = "\r\n";

const char *const DeviceAddress::PREFIX_CISS = "CISS:";
const char *const DeviceAddress::PREFIX_CSMI = "CSMI:";
const char *const DeviceAddress::PREFIX_BMIC = "BMIC:";
const char *const DeviceAddress::PREFIX_SCSI = "SCSI:";

const char *const DeviceAddress::KIND_ARRAY_CONTROLLER = "ARRAY_CONTROLLER";
const char *const DeviceAddress::KIND_CSMI_HBA = "CSMI_HBA";
const char *const DeviceAddress::KIND_DUMB_HBA = "DUMB_HBA";
const char *const DeviceAddress::KIND_NVME_DEVICE = "NVME_DEVICE";
const char *const DeviceAddress::KIND_PHYSICAL_DRIVE = "PHYSICAL_DRIVE";
const char *const DeviceAddress::KIND_TAPE_DRIVE = "TAPE_DRIVE";
const char *const DeviceAddress::KIND_EXPANDER = "EXPANDER";
const char *const DeviceAddress::KIND_SEP = "SEP";
const char *const DeviceAddress::KIND_EXTERNAL_ARRAY_CONTROLLER = "EXTERNAL_ARRAY_CONTROLLER";
const char *const DeviceAddress::KIND_UNKNOWN = "UNKNOWN";
const char *const DeviceAddress::KIND_LOCAL_LOGICAL_DEVICE = "LOCAL_LOGICAL_DEVICE";
const char *const DeviceAddress::KIND_EXTERNAL_LOGICAL_DEVICE = "EXTERNAL_LOGICAL_DEVICE";
const char *const DeviceAddress::KIND_LOCAL_LOGICAL_DRIVE = "LOCAL_LOGICAL_DRIVE";

const char *const DeviceAddress::BUS_OTHER = "OTHER";

namespace {

// Used to cut the prefix off by position. In "CSMI:" the colon is at index 4, so the target starts
// at 5.
const std::string::size_type ADDRESS_PREFIX_LENGTH = 5; // every protocol prefix has 5 characters

bool addressStartsWith(std::string_view text, const char *prefix) {
    const std::string_view wanted(prefix);
    // substr shortens itself at the end of the text, so a text shorter than the prefix simply
    // compares unequal.
    return text.substr(0, wanted.size()) == wanted;
}

std::string field(const std::string &address, DeviceAddress::Field index) {
    return std::string(DeviceAddress::fieldView(address, index));
}

// Phy identifier of a "CSMI:<phy>:<sas>" text; 0 without the second ":".
uint8_t csmiPhyId(const std::string &text) {
    if (!addressStartsWith(text, DeviceAddress::PREFIX_CSMI))
        return 0;
    // The search starts behind the prefix, or it would find the prefix's own colon. In
    // "CSMI:12:5001438000000001" it finds index 7, and the two characters from index 5 give phy
    // 12.
    std::string::size_type colon = text.find(':', ADDRESS_PREFIX_LENGTH);
    if (colon == std::string::npos)
        return 0;
    return Common::toInteger<unsigned char>(
        text.substr(ADDRESS_PREFIX_LENGTH, colon - ADDRESS_PREFIX_LENGTH));
}

// SAS address digits of a "CSMI:<phy>:<sas>" text; empty without the second ":".
std::string csmiSasAddress(std::string_view text) {
    if (!addressStartsWith(text, DeviceAddress::PREFIX_CSMI))
        return std::string();
    std::string_view::size_type colon = text.find(':', ADDRESS_PREFIX_LENGTH);
    if (colon == std::string_view::npos)
        return std::string();
    return std::string(text.substr(colon + 1));
}

} // namespace

std::string DeviceAddress::join(const Fields &fields) {
    // Every field is written, empty ones too, because the fields have no names in the text and are
    // known by position alone.
    const size_t separatorLength = std::strlen(SEPARATOR);
    size_t length = 0;
    for (size_t i = 0; i < fields.size(); ++i)
        length += fields[i].size() + separatorLength;
    std::string text;
    text.reserve(length);
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i != 0)
            text += SEPARATOR;
        // Fields hold texts that devices and sysfs supply (serial numbers,
        // models, versions); a line end among them would move every later
        // field on the next split, so each CR and LF becomes a blank.
        const std::string::size_type start = text.size();
        // Only the part added from start onwards is searched for line ends; running over the whole
        // text would also destroy the separators already written.
        text += fields[i];
        std::replace_if(
            text.begin() + std::string::difference_type(start), text.end(),
            [](char c) { return c == '\r' || c == '\n'; }, ' ');
    }
    return text;
}

void DeviceAddress::split(const std::string &text, Fields &fields) {
    // Each field is assigned in place: a reused array keeps its buffers.
    FieldViews views;
    // The views point into text, so text must not be one of the strings in fields: assigning to it
    // would change what the later views read.
    splitViews(text, views);
    for (size_t i = 0; i < fields.size(); ++i)
        fields[i].assign(views[i].data(), views[i].size());
}

void DeviceAddress::splitViews(std::string_view text, FieldViews &views) {
    std::string_view::size_type start = 0;
    size_t i = 0;
    // Stops one short of the last field, which always takes the remainder. The text "a", CR LF, CR
    // LF, "b" gives "a", an empty field and "b".
    for (; i + 1 < views.size(); ++i) {
        const std::string_view::size_type separator = findSeparator(text, start);
        if (separator == std::string_view::npos)
            break;
        views[i] = text.substr(start, separator - start);
        start = separator + 2;
    }
    // The last field produced keeps the rest; only a malformed text has more
    // separators in it.
    views[i] = text.substr(start);
    // A text with fewer fields leaves the rest empty, so nothing remains from an earlier use of
    // the array.
    for (++i; i < views.size(); ++i)
        views[i] = std::string_view();
}

// Gives the same field as splitViews would, but walks only as far as needed. A field that the text
// does not reach comes back empty, which looks the same as one that is present but empty.
std::string_view DeviceAddress::fieldView(const std::string &text, Field index) {
    const std::string_view all(text);
    std::string_view::size_type start = 0;
    for (size_t i = 0; i < size_t(index); ++i) {
        const std::string_view::size_type separator = findSeparator(all, start);
        if (separator == std::string_view::npos)
            return std::string_view();
        start = separator + 2;
    }
    std::string_view::size_type end =
        index + 1 < FIELD_COUNT ? findSeparator(all, start) : std::string_view::npos;
    if (end == std::string_view::npos)
        end = all.size();
    return all.substr(start, end - start);
}

std::string_view::size_type DeviceAddress::findSeparator(std::string_view text,
                                                         std::string_view::size_type from) {
    while (from < text.size()) {
        const void *found = std::memchr(text.data() + from, '\r', text.size() - from);
        if (found == nullptr)
            return std::string_view::npos;
        const std::string_view::size_type at =
            std::string_view::size_type(static_cast<const char *>(found) - text.data());
        // A CR counts only with an LF right behind it; the length test covers a CR at the very
        // end. In "a", CR, "b", CR LF the CR at index 1 is passed over and index 3 is returned.
        if (at + 1 < text.size() && text[at + 1] == '\n')
            return at;
        from = at + 1;
    }
    return std::string_view::npos;
}

DeviceAddress::Fields DeviceAddress::split(const std::string &text) {
    Fields fields;
    split(text, fields);
    return fields;
}

std::string DeviceAddress::getAdapterId(const std::string &address) {
    return field(address, adapterId);
}

uint16_t DeviceAddress::getDeviceNumber(const std::string &address) {
    return Common::toInteger<unsigned short>(field(address, deviceNumber));
}

bool DeviceAddress::isSameDevice(const std::string &first, const std::string &second) {
    // Compares the adapter and the target and nothing else, so addresses that differ in kind or
    // parent still name the same device. The comparison is by text, with upper and lower case
    // distinct.
    return fieldView(first, adapterId) == fieldView(second, adapterId) &&
           fieldView(first, protocolAddress) == fieldView(second, protocolAddress);
}

uint16_t DeviceAddress::getLogicalDriveNumber(const std::string &address) {
    const std::string_view target = fieldView(address, protocolAddress);
    if (!addressStartsWith(target, PREFIX_CISS))
        return 0;
    // Starts as zeros because hexToBytes writes only as many bytes as the text has digits for; a
    // short address then reads as 0.
    unsigned char lun[8] = {0};
    hexToBytes(std::string(target.substr(ADDRESS_PREFIX_LENGTH)), lun, sizeof(lun));
    const std::string_view kind = fieldView(address, deviceKind);
    // The kind decides where the number sits: logical devices have it in byte 2, other kinds in
    // the low six bits of byte 3. For "CISS:0000004100000000" byte 3 is 0x41, which gives drive 1.
    // A result of 0 may also mean that this is no CISS address.
    if (kind == KIND_EXTERNAL_LOGICAL_DEVICE || kind == KIND_LOCAL_LOGICAL_DEVICE)
        return lun[2];
    return lun[3] & 0x3F;
}

std::string DeviceAddress::getTargetAddress(const std::string &address) {
    const std::string_view target = fieldView(address, protocolAddress);
    if (addressStartsWith(target, PREFIX_CSMI))
        return csmiSasAddress(target);
    if (addressStartsWith(target, PREFIX_CISS))
        return std::string(target.substr(ADDRESS_PREFIX_LENGTH));
    // Targets with any other prefix have no address in this form and give an empty text.
    return std::string();
}

size_t DeviceAddress::getTargetAddressBytes(const std::string &address, unsigned char out[8]) {
    // The result tells how many bytes were written, 0 for a target without an address. Bytes of
    // out beyond that keep what they held.
    return hexToBytes(getTargetAddress(address), out, 8);
}

std::string DeviceAddress::getParentSASAddress(const std::string &address) {
    return csmiSasAddress(fieldView(address, parentAddress));
}

uint8_t DeviceAddress::getParentPhyId(const std::string &address) {
    return csmiPhyId(field(address, parentAddress));
}

uint8_t DeviceAddress::getPhyId(const std::string &address) {
    return csmiPhyId(field(address, protocolAddress));
}

uint32_t DeviceAddress::getDeviceTypeCode(const std::string &address) {
    // The comparisons with the KIND texts compare characters, not pointers, because one side is a
    // string_view.
    const std::string_view kind = fieldView(address, deviceKind);
    if (kind == KIND_SEP)
        return 6;
    if (kind == KIND_EXPANDER)
        return 5;
    if (kind == KIND_PHYSICAL_DRIVE)
        return 0;
    if (kind == KIND_TAPE_DRIVE)
        return 1;
    // Stands for all kinds not named above. It cannot be 0, since that is the code of a physical
    // drive.
    return 8;
}

const char *DeviceAddress::getProtocolName(unsigned int protocol) {
    switch (protocol) {
    case PROTOCOL_CISS:
        return "CISS";
    case PROTOCOL_CISS_PQI:
        return "CISS_PQI";
    case PROTOCOL_SIS:
        return "SIS";
    case PROTOCOL_CSMI:
        return "CSMI";
    case PROTOCOL_CSMI_PQI:
        return "CSMI_PQI";
    case PROTOCOL_SCSI:
        return "SCSI";
    case PROTOCOL_ESXNNVZA:
        return "ESXnNVZA";
    case PROTOCOL_ESXNPQI:
        return "ESXnPQI";
    default:
        return "Unknown";
    }
}

size_t DeviceAddress::hexToBytes(const std::string &hex, unsigned char *out, size_t maxBytes) {
    // Two digits make a byte, and an odd last digit is dropped: "50014" gives 2 bytes. Longer
    // texts are cut at maxBytes.
    size_t count = hex.size() / 2;
    if (count > maxBytes)
        count = maxBytes;
    for (size_t i = 0; i < count; ++i)
        out[i] = Common::hexStringToUInt8(hex.substr(2 * i, 2));
    return count;
}

std::string DeviceAddress::bytesToHex(const unsigned char *bytes, size_t count) {
    std::string text;
    // A null pointer gives an empty text whatever the count, so callers may pass on an address
    // they do not have.
    if (bytes == nullptr)
        return text;
    text.reserve(2 * count);
    for (size_t i = 0; i < count; ++i)
        text += Common::toHexString<unsigned char>(bytes[i]);
    return text;
}

} // namespace SysMod
} // namespace Interface
