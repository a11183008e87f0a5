#ifndef VARDEX_TESTS_STORAGEMOD_ENCLOSUREDEVICETESTSUPPORT_H
#define VARDEX_TESTS_STORAGEMOD_ENCLOSUREDEVICETESTSUPPORT_H

// The bench of the enclosure processor and expander discovery tests: the
// simulated controller on its CISS node with the devices of its physical LUN
// report, an array controller device "AC:7" on that node below a module
// root, enclosures below it, and Identify Physical Drive and Sense Bus
// Parameters replies with the fields these discoveries read.
//
//   class MyTest : public EnclosureDeviceTest::Bench {};
//   TEST_F(MyTest, Something) {
//       ctrl->physical = {Sim::SimPhysicalLun::of(6, 20)};   // a processor
//       EnclosureDeviceTest::Identify sep;
//       setIdentify(20, sep.bytes());
//       ...
//   }

#include "STORAGEMOD/operations/physicaldrivetestsupport.h"

#include "identifiedpathfields.h"
#include "schemastorageenclosure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace EnclosureDeviceTest {

using Sim::Bytes;

const uint8_t IDENTIFY_DRIVE = 0x15;
const uint8_t BUS_PARAMETERS = 0x65;
const uint8_t SEP_CODE = 6;
const uint8_t EXPANDER_CODE = 5;

inline void putText(Bytes &bytes, size_t offset, const std::string &text, size_t width) {
    for (size_t i = 0; i < width && i < text.size() && offset + i < bytes.size(); ++i)
        bytes[offset + i] = uint8_t(text[i]);
}

// An Identify Physical Drive reply of a processor or an expander.
struct Identify {
    std::string vendor = "ZENTA";
    std::string product = "Zenta SASExpCard"; // at 20 (processor) or 52 (expander)
    size_t productOffset = 20;
    std::string firmware = "2.10";
    std::string port = "1E";
    uint8_t boxOnPort = 3;
    Bytes wwid = {0x50, 0x01, 0x43, 0x80, 0x12, 0xAB, 0xCD, 0xEF};
    uint8_t boxIndex = 255;
    uint8_t pathsPresent = 0;
    uint8_t activePath = 0;
    std::vector<std::string> pathPorts = std::vector<std::string>(8);
    Bytes pathBoxes = Bytes(8, 0);
    std::vector<std::string> longPorts = std::vector<std::string>(8);

    Bytes bytes() const {
        namespace O = IdentifiedPathFields::Offsets;
        Bytes reply(3072, 0);
        putText(reply, 12, vendor, 8);
        putText(reply, productOffset, product, 16);
        putText(reply, 92, firmware, 8);
        putText(reply, 112, port, 2);
        reply[114] = boxOnPort;
        for (size_t i = 0; i < wwid.size() && i < 8; ++i)
            reply[142 + i] = wwid[i];
        reply[O::BOX_INDEX] = boxIndex;
        reply[O::PATHS_PRESENT] = pathsPresent;
        reply[O::ACTIVE_PATH] = activePath;
        for (size_t p = 0; p < 8; ++p) {
            putText(reply, O::PATH_PORTS + 2 * p, pathPorts[p], 2);
            reply[O::PATH_BOXES + p] = pathBoxes[p];
            putText(reply, O::LONG_PATH_PORTS + 8 * p, longPorts[p], 8);
        }
        return reply;
    }
};

// The reply with its 8 paths named "P<n>" (boxes 10 + n, long names
// "L<n>"), the active path number and present bits as given, and the short
// name and the active path's long name (path 2's when the number names no
// path) as given.
inline Identify withPaths(Identify identify, uint8_t activePath, uint8_t present,
                          const std::string &shortPort, const std::string &longPort) {
    identify.activePath = activePath;
    identify.pathsPresent = present;
    identify.port = shortPort;
    for (unsigned p = 0; p < 8; ++p) {
        identify.pathPorts[p] = "P" + std::to_string(p);
        identify.pathBoxes[p] = uint8_t(10 + p);
        identify.longPorts[p] = "L" + std::to_string(p);
    }
    identify.longPorts[activePath < 8 ? activePath : 2] = longPort;
    return identify;
}

// The attributes of these names that the device carries.
inline std::map<std::string, std::string>
attributesNamed(const Core::Device &device, std::initializer_list<const char *> names) {
    std::map<std::string, std::string> out;
    for (const char *name : names)
        if (device.hasAttribute(name))
            out[name] = device.getAttributeAsString(name);
    return out;
}

// A Sense Bus Parameters reply listing processors and expanders.
inline Bytes busReply(uint8_t sepCount, const std::vector<uint16_t> &seps, uint8_t expanderCount,
                      const std::vector<uint16_t> &expanders) {
    Bytes reply(1536, 0);
    reply[324] = sepCount;
    reply[267] = expanderCount;
    for (size_t i = 0; i < seps.size(); ++i)
        BmicTest::putLe(reply, 341 + 2 * i, seps[i], 2);
    for (size_t i = 0; i < expanders.size(); ++i)
        BmicTest::putLe(reply, 373 + 2 * i, expanders[i], 2);
    return reply;
}

// The 8 LUN bytes of a device of the physical LUN report.
inline Bytes lunOf(uint8_t deviceType, uint16_t number) {
    return Sim::SimPhysicalLun::of(deviceType, number).lun;
}

// The children of a device that are of class T, by device number.
template <class T> std::map<unsigned, T *> childrenOfClass(Core::Device &parent) {
    std::map<unsigned, T *> out;
    for (Core::Device *child : SchemaTest::childrenOf(parent)) {
        T *device = dynamic_cast<T *>(child);
        if (device != nullptr)
            out[device->getDeviceNumber()] = device;
    }
    return out;
}

template <class T> std::vector<unsigned> numbersOf(const std::map<unsigned, T *> &devices) {
    std::vector<unsigned> out;
    for (const auto &entry : devices)
        out.push_back(entry.first);
    return out;
}

class Bench : public PhysicalDriveTest::PhysicalDriveBench {
protected:
    // The controller's flag: ATTR_NAME_X takes ATTR_VALUE_X_TRUE or
    // ATTR_VALUE_X_FALSE.
    void setFlag(const char *name, bool on) {
        SchemaTest::setText(*controllerDevice, name,
                            "ATTR_VALUE_" + std::string(name).substr(10) +
                                (on ? "_TRUE" : "_FALSE"));
    }

    // The reply to Identify Physical Drive for the device number (its high
    // byte travels in the second index byte).
    void setIdentify(uint16_t number, const Bytes &reply) {
        ctrl->setBmicReply(IDENTIFY_DRIVE, PhysicalDriveTest::driveParameter(number),
                           uint16_t(number & 0xFF00), reply);
    }

    // An enclosure below the controller with the box index (empty: none).
    Common::shared_ptr<Schema::StorageEnclosure> addEnclosure(const std::string &boxIndex,
                                                              const std::string &key = "E1") {
        Common::shared_ptr<Schema::StorageEnclosure> enclosure(
            new Schema::StorageEnclosure(1, "SN1", key));
        if (!boxIndex.empty())
            SchemaTest::setText(
                *enclosure, Interface::StorageMod::StorageEnclosure::ATTR_NAME_BOX_INDEX, boxIndex);
        controllerDevice->AddDevice(enclosure);
        return enclosure;
    }

    // The device numbers asked by Identify Physical Drive, in order.
    std::vector<unsigned> identified() const {
        std::vector<unsigned> out;
        for (const Sim::SimBmicCommand &command : ctrl->bmicCommandsFor(IDENTIFY_DRIVE))
            out.push_back((command.parameter >> 24) | (command.driveIndex & 0xFF00u));
        return out;
    }
};

} // namespace EnclosureDeviceTest

#endif
