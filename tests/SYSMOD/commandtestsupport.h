/*
 * Builds the inputs that command tests share: a device address text and predictable byte buffers.
 * An Address is filled field by field, joined to text by DeviceAddress and, where fields are
 * wanted, split again from that text.
 */
#ifndef VARDEX_TESTS_SYSMOD_COMMANDTESTSUPPORT_H
#define VARDEX_TESTS_SYSMOD_COMMANDTESTSUPPORT_H

// Small helpers shared by the command-road tests: device address texts and
// a capture of debug-log lines.

#include "debuglog.h"
#include "deviceaddress.h"
#include "outputstream.h"
#include "sharedptr.h"
#include "testutil/logcapture.h"

#include "sim/simkernel.h"

#include <cstring>
#include <string>
#include <vector>

namespace CommandTest {

using Interface::SysMod::DeviceAddress;

// A device address text with the fields the command road reads.
struct Address {
    std::string node;
    int protocol = 5;
    std::string protocolAddress;
    std::string parentAddress;
    std::string deviceKind;
    std::string busType;

    // Fields without a member here get fixed sample values, so two addresses differ only in what
    // the test sets.
    std::string text() const {
        DeviceAddress::Fields fields;
        fields[DeviceAddress::adapterId] = "/sys/devices/pci0000:00/0000:00:01.0/0000:03:00.0";
        fields[DeviceAddress::nodeName] = node;
        fields[DeviceAddress::slot] = "S:3";
        fields[DeviceAddress::driverId] = "nvme";
        fields[DeviceAddress::driverVersion] = "1.0";
        fields[DeviceAddress::protocolNumber] = std::to_string(protocol);
        fields[DeviceAddress::protocolAddress] = protocolAddress;
        fields[DeviceAddress::parentAddress] = parentAddress;
        fields[DeviceAddress::deviceKind] = deviceKind;
        fields[DeviceAddress::busType] = busType;
        return DeviceAddress::join(fields);
    }
    // Goes through text() on purpose: the result holds what survives joining and splitting, as it
    // would for a parsed address.
    DeviceAddress::Fields fields() const { return DeviceAddress::split(text()); }
};

inline Sim::Bytes bytes(const uint8_t *data, size_t count) {
    return Sim::Bytes(data, data + count);
}

// Byte i is seed + 7 * i modulo 256, so seed 1 gives 1, 8, 15. Neighbouring bytes differ, which
// exposes shifted copies; the sequence repeats after 256 bytes.
inline Sim::Bytes pattern(size_t count, uint8_t seed) {
    Sim::Bytes out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = uint8_t(seed + i * 7);
    return out;
}

using TestUtil::LogCapture;

} // namespace CommandTest

#endif
