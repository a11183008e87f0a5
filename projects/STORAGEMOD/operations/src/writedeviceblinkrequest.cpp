// The request of the identify-LED blink: a read-modify-write of the
// controller's maintenance structure.

#include "writedeviceblink.h"

#include "controllercommand.h"
#include "controllerinfocmds.h"
#include "executecommand.h"
#include "interfacekoralmod.h"
#include "owningdevice.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

namespace KM = Interface::KORALMod;
namespace AC = Interface::StorageMod::ArrayController;

// Places in the maintenance structure (the duration and elapsed time in host
// order between the sense and the set, which convert them).
const size_t DURATION_OFFSET = 0;
const size_t ELAPSED_OFFSET = 4;
const size_t FLAGS_OFFSET = 8;
const size_t FLAGS_SIZE = 256;
const size_t EXTENDED_OFFSET_MEMBER = 264;
// Up to this many drives the flags are in the fixed array.
const unsigned FIXED_ARRAY_DRIVES = 128;

// The interval text as an unsigned decimal number (leading blanks, an
// optional sign, the digits up to the first other character; no digits give
// 0). False for a negative number or one above the largest interval.
bool parseInterval(const std::string &text, uint32_t &interval) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    unsigned long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + unsigned(text[i] - '0');
        if (value > Operations::WriteDeviceBlink::MAX_INTERVAL)
            return false;
    }
    if (negative && value != 0)
        return false;
    interval = uint32_t(value);
    return true;
}

void writeU32(std::vector<unsigned char> &block, size_t offset, uint32_t value) {
    std::memcpy(&block[offset], &value, sizeof(value));
}

} // namespace

namespace Operations {

Core::OperationReturn WriteDeviceBlink::blinkDrives(const Core::DeviceOperation &operation,
                                                    BMICDevice &transport,
                                                    const PhysicalDriveMap &selection) {
    Core::OperationReturn result(KM::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
    uint32_t interval = 0;
    if (!parseInterval(operation.getArgumentAsString(AC::ATTR_NAME_BLINK_INTERVAL), interval)) {
        publishArgumentError(KM::OperationReturn::ATTR_VALUE_STATUS_ARGUMENT_INVALID,
                             AC::ATTR_NAME_BLINK_INTERVAL, result);
        return result;
    }
    const uint32_t duration = interval * 10 + 1;
    const bool concatenate =
        operation.hasArgumentValue(AC::ATTR_NAME_CONCATENATE, AC::ATTR_VALUE_CONCATENATE_TRUE);

    SenseControllerCommand<SenseMaintenanceTrait> sense;
    sense.setSkipCacheStore(true);
    sense.setSkipCacheLookup(true);
    if (!executeCommandAndPublishStatus(sense, transport, result) || !result.isSuccess())
        return result;

    std::vector<unsigned char> block(sense.buffer(), sense.buffer() + sense.bufferSize());
    // Where the flags are: n entries in the fixed array up to 128 drives,
    // else in the extended array; both only inside the structure returned.
    const unsigned n = transport.getMaxPhysicalDrives();
    size_t extended = 0;
    if (block.size() >= EXTENDED_OFFSET_MEMBER + 2)
        extended = size_t(block[EXTENDED_OFFSET_MEMBER]) |
                   (size_t(block[EXTENDED_OFFSET_MEMBER + 1]) << 8);
    const bool fixed = n <= FIXED_ARRAY_DRIVES;
    const bool fixedFits = block.size() >= FLAGS_OFFSET + FLAGS_SIZE;
    const bool extendedFits = extended != 0 && extended + n <= block.size();
    if (!fixedFits || (fixed ? extended != 0 && !extendedFits : !extendedFits)) {
        result = Core::OperationReturn(KM::OperationReturn::ATTR_VALUE_STATUS_FAILURE);
        return result;
    }
    const unsigned char *current = block.data() + (fixed ? FLAGS_OFFSET : extended);
    std::vector<unsigned char> entries(current, current + n);

    if (!concatenate)
        std::fill(entries.begin(), entries.end(), 0);
    if (!concatenate || duration != 1) {
        writeU32(block, DURATION_OFFSET, duration);
        writeU32(block, ELAPSED_OFFSET, 0);
    }
    const bool stop = concatenate && duration == 1;
    for (unsigned long long i = 0; i < selection.count() && i < n; ++i) {
        if (!selection.isSet(i))
            continue;
        if (stop)
            entries[i] &= uint8_t(~IDENTIFY_FLAG);
        else
            entries[i] |= IDENTIFY_FLAG;
    }

    if (!fixed)
        std::memset(&block[FLAGS_OFFSET], 0, FLAGS_SIZE);
    if (extended != 0)
        std::memcpy(block.data() + extended, entries.data(), n);
    if (fixed)
        std::memcpy(block.data() + FLAGS_OFFSET, entries.data(), n);

    SetControllerCommand<SetMaintenanceTrait> set(block.data(), uint32_t(block.size()));
    set.setSkipCacheLookup(true);
    executeCommandAndPublishStatus(set, transport, result);
    return result;
}

} // namespace Operations
