#ifndef VARDEX_TESTS_STORAGEMOD_DEVICEDISCOVERYTESTSUPPORT_H
#define VARDEX_TESTS_STORAGEMOD_DEVICEDISCOVERYTESTSUPPORT_H

// The bench of the port, sensor, drive cage and tape drive discovery tests:
// the physical drive bench (the simulated controller on its CISS node and
// the array controller device "AC:7" under a module root), readers of the
// children of one class, and text fields put into replies.
//
//   class MyTest : public DeviceDiscoveryTest::Bench {};
//   TEST_F(MyTest, Something) {
//       Bytes reply(2048, 0);
//       putText(reply, 1584, "CN1");
//       ctrl->setBmicReply(0x66, reply);
//       std::vector<Core::Device *> ports = childrenOfType(*controllerDevice,
//       "ATTR_VALUE_TYPE_PORT");
//   }

#include "STORAGEMOD/operations/physicaldrivetestsupport.h"
#include "STORAGEMOD/schema/schematestsupport.h"

#include "interfacekoralmod.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace DeviceDiscoveryTest {

using SchemaTest::attributesOf;
using SchemaTest::setText;
using Sim::Bytes;

// The text's characters at offset, no NUL added.
inline void putText(Bytes &bytes, size_t offset, const std::string &text) {
    for (size_t i = 0; i < text.size() && offset + i < bytes.size(); ++i)
        bytes[offset + i] = uint8_t(text[i]);
}

// The children whose ATTR_NAME_TYPE is type, in list order.
inline std::vector<Core::Device *> childrenOfType(Core::Device &parent, const std::string &type) {
    std::vector<Core::Device *> out;
    for (Core::Device *child : SchemaTest::childrenOf(parent))
        if (child->getAttributeAsString(Interface::KORALMod::Device::ATTR_NAME_TYPE) == type)
            out.push_back(child);
    return out;
}

inline std::vector<std::string> idsOf(const std::vector<Core::Device *> &devices) {
    std::vector<std::string> out;
    for (Core::Device *device : devices)
        out.push_back(device->UniqueId());
    return out;
}

inline std::vector<std::string> textsOf(const std::vector<Core::Device *> &devices,
                                        const char *name) {
    std::vector<std::string> out;
    for (Core::Device *device : devices)
        out.push_back(device->getAttributeAsString(name));
    return out;
}

// A texts-true controller feature: the value is the name with ATTR_VALUE_
// in front of its ATTR_NAME_ tail and _TRUE behind.
inline void setTrue(Core::AttributeSource &device, const std::string &name) {
    setText(device, name, "ATTR_VALUE_" + name.substr(10) + "_TRUE");
}

// The bench.
class Bench : public PhysicalDriveTest::PhysicalDriveBench {};

} // namespace DeviceDiscoveryTest

#endif
