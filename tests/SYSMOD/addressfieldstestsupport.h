#ifndef VARDEX_TESTS_SYSMOD_ADDRESSFIELDSTESTSUPPORT_H
#define VARDEX_TESTS_SYSMOD_ADDRESSFIELDSTESTSUPPORT_H

// The check that a device address text holds exactly the given fields:
//
//   EXPECT_TRUE(AddressFieldsTest::holdsExactly(address, {
//       {DeviceAddress::nodeName, "/dev/sg1"}, {DeviceAddress::deviceNumber, "5"}}));

#include "deviceaddress.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace AddressFieldsTest {

typedef std::map<int, std::string> FieldTexts;

// Each field of fields holds its text, each of someText holds a text of any
// kind (checked apart), and every other field is empty; the message names
// each field that differs.
inline testing::AssertionResult holdsExactly(const std::string &address, const FieldTexts &fields,
                                             const std::set<int> &someText = std::set<int>()) {
    typedef Interface::SysMod::DeviceAddress DeviceAddress;
    const DeviceAddress::Fields split = DeviceAddress::split(address);
    std::string wrong;
    for (int i = 0; i < DeviceAddress::FIELD_COUNT; ++i) {
        const std::string &text = split[size_t(i)];
        FieldTexts::const_iterator expected = fields.find(i);
        const std::string field = "\n  field " + std::to_string(i) + ": ";
        if (expected != fields.end()) {
            if (text != expected->second)
                wrong += field + "\"" + text + "\", not \"" + expected->second + "\"";
        } else if (someText.count(i) != 0) {
            if (text.empty())
                wrong += field + "empty";
        } else if (!text.empty()) {
            wrong += field + "\"" + text + "\", not empty";
        }
    }
    if (wrong.empty())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << address << wrong;
}

} // namespace AddressFieldsTest

#endif
