#ifndef VARDEX_TESTS_COMMANDMOD_ENCLOSUREPAGETESTSUPPORT_H
#define VARDEX_TESTS_COMMANDMOD_ENCLOSUREPAGETESTSUPPORT_H

// Replies of enclosure processors for the sub-component version reads: the
// vendor version buffer and the SES configuration and element descriptor
// pages built from a list of element types.

#include "enclosurecmds.h"
#include "sim/simkernel.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace EnclosurePageTest {

using Sim::Bytes;

// A READ BUFFER 0xD0 reply: entries of (type, 4 version characters) after a
// 4-byte header, the first len entries marked valid.
inline Bytes versionBuffer(const std::vector<std::pair<uint8_t, std::string>> &entries) {
    Bytes b(ReadEnclosureSubcomponentVersions::BUFFER_SIZE, 0);
    b[2] = 0x12;
    b[3] = 0x34;
    for (size_t i = 0; i < entries.size() && i < 20; ++i) {
        uint8_t *entry = &b[4 + 8 * i];
        entry[0] = 0x10;
        entry[2] = entries[i].first;
        std::memcpy(entry + 4, entries[i].second.data(), 4);
    }
    return b;
}

// One element type: its count, the overall descriptor's text and the texts
// of its element descriptors (all of one length).
struct ElementType {
    uint8_t count;
    std::string overall;
    std::vector<std::string> elements;
};

// A configuration page with an enclosure descriptor of 36 bytes (product
// revision at bytes 44-47) and one type descriptor header per type.
inline Bytes configurationPage(const std::vector<ElementType> &types, const std::string &revision) {
    Bytes c(ReadEnclosureConfigurationDiagnosticPage::PAGE_SIZE, 0);
    c[0] = 0x01;
    c[2] = 0x03; // page length 0x03F0
    c[3] = 0xF0;
    c[4] = 0x00; // generation 0x00010203
    c[5] = 0x01;
    c[6] = 0x02;
    c[7] = 0x03;
    c[10] = uint8_t(types.size());
    c[11] = 36;
    std::memcpy(&c[44], revision.data(), 4);
    for (size_t k = 0; k < types.size(); ++k) {
        c[12 + 36 + 4 * k] = uint8_t(k + 1); // element type
        c[12 + 36 + 4 * k + 1] = types[k].count;
    }
    return c;
}

// The element descriptor page of the same types.
inline Bytes elementDescriptorPage(const std::vector<ElementType> &types) {
    Bytes e(8, 0);
    e[0] = 0x07;
    auto descriptor = [&e](const std::string &text) {
        e.push_back(0);
        e.push_back(0);
        e.push_back(0);
        e.push_back(uint8_t(text.size()));
        e.insert(e.end(), text.begin(), text.end());
    };
    for (const ElementType &type : types) {
        descriptor(type.overall);
        for (const std::string &element : type.elements)
            descriptor(element);
    }
    e.resize(ReadEnclosureSubcomponentVersions2::PAGE_SIZE, 0);
    e[2] = uint8_t((e.size() - 4) >> 8);
    e[3] = uint8_t(e.size() - 4);
    return e;
}

// 22 types, most of them empty, with the versions the walk must find.
inline std::vector<ElementType> enclosureTypes() {
    std::vector<ElementType> t(22, ElementType{0, "", {}});
    t[0] = {2, "", {"Bay 01", "Bay 02"}};             // no version for drive bays
    t[2] = {1, "", {"1.99"}};                         // nor for the enclosure
    t[3] = {2, "", {"1.10PSU1", "1.20PSU2"}};         // per element, 12 bytes apart
    t[4] = {2, "2.05 FAN", {"9.99fan1", "9.98fan2"}}; // the overall text only
    t[5] = {1, "", {"    "}};                         // blanks: no version
    t[6] = {1, "", {"v3.1"}};                         // port A link module ...
    t[10] = {1, "", {""}};                            // no text at all
    t[16] = {1, "4.01xyz", {"zz"}};                   // overall text of 7 bytes
    t[18] = {3, "", {"1.00", "abcd", "2.00"}};        // a letters-only version is no item
    t[20] = {1, "", {"5.00"}};                        // offset 0: nothing
    return t;
}

} // namespace EnclosurePageTest

#endif
