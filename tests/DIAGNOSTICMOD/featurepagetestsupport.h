#ifndef VARDEX_TESTS_DIAGNOSTICMOD_FEATUREPAGETESTSUPPORT_H
#define VARDEX_TESTS_DIAGNOSTICMOD_FEATUREPAGETESTSUPPORT_H

// Replies of sense feature pages and the explained lines of a page's node,
// shared by the feature page decoder tests.
#include "interfacediagnosticmod.h"
#include "readdevicediagnosticinfo.h"
#include "structureproxy.h"

#include "COMMANDMOD/structuretestsupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace FeaturePageTestSupport {

namespace PageTreeKeys = Interface::DiagnosticMod::AttributeComposite;
using Operations::ReadDeviceDiagnosticInfo;

typedef std::vector<unsigned char> PageBytes;
typedef void (ReadDeviceDiagnosticInfo::*PageDecoder)(const unsigned char *, size_t,
                                                      Core::AttributeCompositePtr);

// A sense feature pages reply of exactly 512 bytes (on the heap, so that a
// read past its end is a sanitizer fault): the 4-byte header, whose u16 at
// byte 2 counts the header and the entries unless set apart, then the
// entries back to back.
class FeatureReply {
public:
    FeatureReply() : m_bytes(4, 0), m_totalLength(-1) {}
    // An entry whose wPageLength is the data's length.
    FeatureReply &page(uint8_t code, uint8_t subPage, const PageBytes &data) {
        return entry(code, subPage, uint16_t(data.size()), data);
    }
    // An entry with any wPageLength and any bytes after its header.
    FeatureReply &entry(uint8_t code, uint8_t subPage, uint16_t length, const PageBytes &bytes) {
        m_bytes.push_back(code);
        m_bytes.push_back(subPage);
        m_bytes.push_back(uint8_t(length));
        m_bytes.push_back(uint8_t(length >> 8));
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    FeatureReply &totalLength(uint16_t length) {
        m_totalLength = length;
        return *this;
    }
    PageBytes bytes() const {
        PageBytes reply = m_bytes;
        reply.resize(512, 0);
        const size_t total = m_totalLength >= 0 ? size_t(m_totalLength) : m_bytes.size();
        reply[2] = uint8_t(total);
        reply[3] = uint8_t(total >> 8);
        return reply;
    }

private:
    PageBytes m_bytes;
    long m_totalLength;
};

inline std::vector<Core::AttributeCompositePtr>
nodesUnder(const Core::AttributeCompositePtr &node) {
    std::vector<Core::AttributeCompositePtr> children;
    for (Core::AttributeCompositeList::iterator it = node->childrenBegin();
         it != node->childrenEnd(); ++it)
        children.push_back(*it);
    return children;
}

inline const Core::AttributeValue *valueOf(const Core::AttributeCompositePtr &node,
                                           const char *key) {
    const Core::AttributeMap *map = node->second.get<Core::AttributeMap>();
    if (map == nullptr)
        return nullptr;
    Core::AttributeMap::const_iterator it = map->find(key);
    return it == map->end() ? nullptr : &it->second;
}

inline std::string textOf(const Core::AttributeCompositePtr &node, const char *key) {
    const Core::AttributeValue *value = valueOf(node, key);
    return value == nullptr ? "<absent>" : value->text();
}

inline std::string metaText(const Core::AttributeValue *meta) {
    if (meta == nullptr)
        return "<no meta>";
    const Core::AttributePair *pair = meta->get<Core::AttributePair>();
    return pair == nullptr ? "<not a pair>" : pair->first + "=" + pair->second.text();
}

// What the decoders added to a structure node, one line per entry, member
// by member: "member meta NAME=VALUE" for an enumerated member, "member bit
// BIT_VALUE NAME=VALUE[ STATUS]" per bit entry.
inline std::vector<std::string> explainedLines(const Core::AttributeCompositePtr &structure) {
    std::vector<std::string> lines;
    for (const Core::AttributeCompositePtr &member : nodesUnder(structure)) {
        const std::string name = textOf(member, PageTreeKeys::ATTR_NAME_NAME);
        if (valueOf(member, PageTreeKeys::ATTR_NAME_META_VALUE) != nullptr)
            lines.push_back(name + " meta " +
                            metaText(valueOf(member, PageTreeKeys::ATTR_NAME_META_VALUE)));
        if (member->first != PageTreeKeys::ATTR_NAME_MEMBER)
            continue;
        for (const Core::AttributeCompositePtr &bit : nodesUnder(member)) {
            std::string line = name + " " + textOf(bit, PageTreeKeys::ATTR_NAME_VALUE) + " " +
                               textOf(bit, PageTreeKeys::ATTR_NAME_BIT_VALUE) + " " +
                               metaText(valueOf(bit, PageTreeKeys::ATTR_NAME_META_VALUE));
            if (valueOf(bit, PageTreeKeys::ATTR_NAME_STATUS) != nullptr)
                line += " " + textOf(bit, PageTreeKeys::ATTR_NAME_STATUS);
            if (bit->first != PageTreeKeys::ATTR_NAME_BIT_POSITION)
                line += " <" + bit->first + ">";
            lines.push_back(line);
        }
    }
    return lines;
}

// The expected lines of one member: "b 1 VALUE" a known bit with its
// state and value text, "b U" an unknown bit.
inline std::vector<std::string> memberLines(const std::string &member, const char *metaName,
                                            const std::vector<std::string> &entries) {
    std::vector<std::string> lines;
    for (const std::string &entry : entries) {
        const size_t blank = entry.find(' ');
        const std::string bit = entry.substr(0, blank);
        const std::string rest = entry.substr(blank + 1);
        if (rest == "U")
            lines.push_back(member + " " + bit +
                            " 1 ATTR_NAME_FLAG=ATTR_VALUE_FLAG_UNKNOWN "
                            "ATTR_VALUE_STATUS_UNKNOWN_BIT_SET");
        else
            lines.push_back(member + " " + bit + " " + rest.substr(0, 1) + " " +
                            std::string(metaName != nullptr ? metaName : "<none>") + "=" +
                            rest.substr(2));
    }
    return lines;
}

struct MemberExpectation {
    const char *member;
    const char *metaName;
    std::vector<std::string> entries;
};

// One case of a decoder's table: the entry's wPageLength, its data bytes
// (cut or padded with zeros to that length), then the entries expected,
// member by member.
struct PageCase {
    const char *what;
    uint16_t pageLength;
    PageBytes data;
    std::vector<MemberExpectation> expected;
};

// The page's structure node after the decoder ran on a reply that holds the
// case's entry and, right behind it, a neighbour whose bytes are all set:
// reading past the page would show as entries.
inline Core::AttributeCompositePtr decodeCase(PageDecoder decoder, uint8_t page, uint8_t subPage,
                                              const PageCase &row, const char *nodeName) {
    PageBytes data = row.data;
    data.resize(row.pageLength, 0);
    const PageBytes reply = FeatureReply()
                                .entry(page, subPage, row.pageLength, data)
                                .entry(0xFF, 0xFF, 4, {0xFF, 0xFF, 0xFF, 0xFF})
                                .bytes();
    ReadDeviceDiagnosticInfo operation;
    Core::AttributeCompositePtr parent(new Core::AttributeComposite());
    (operation.*decoder)(reply.data(), reply.size(), parent);
    const std::vector<Core::AttributeCompositePtr> nodes = nodesUnder(parent);
    if (nodes.size() != 1) {
        ADD_FAILURE() << nodes.size() << " nodes";
        return Core::AttributeCompositePtr(new Core::AttributeComposite());
    }
    EXPECT_EQ(PageTreeKeys::ATTR_NAME_STRUCTURE, nodes[0]->first);
    EXPECT_EQ(nodeName, textOf(nodes[0], PageTreeKeys::ATTR_NAME_NAME));
    return nodes[0];
}

inline void expectPageCases(PageDecoder decoder, uint8_t page, uint8_t subPage,
                            const char *nodeName, const char *structure,
                            const std::vector<PageCase> &rows) {
    registerControllerStructures(false);
    for (const PageCase &row : rows) {
        SCOPED_TRACE(std::string(nodeName) + ": " + row.what);
        Core::AttributeCompositePtr node = decodeCase(decoder, page, subPage, row, nodeName);
        std::vector<std::string> expected;
        for (const MemberExpectation &member : row.expected) {
            const std::vector<std::string> lines =
                memberLines(member.member, member.metaName, member.entries);
            expected.insert(expected.end(), lines.begin(), lines.end());
        }
        EXPECT_EQ(expected, explainedLines(node));
        EXPECT_EQ(std::to_string(StructureProxy(structure, nullptr).size()),
                  textOf(node, PageTreeKeys::ATTR_NAME_SIZE));
        EXPECT_FALSE(nodesUnder(node).empty()) << "the dump is there whatever the length";
    }
}

// Every known bit of a table clear: "b 0 VALUE" from the clear texts.
inline std::vector<std::string> clearBits(const std::vector<std::pair<int, const char *>> &bits) {
    std::vector<std::string> entries;
    for (const std::pair<int, const char *> &bit : bits)
        entries.push_back(std::to_string(bit.first) + " 0 " + bit.second);
    return entries;
}

inline std::vector<std::string> joined(std::vector<std::string> first,
                                       const std::vector<std::string> &second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

} // namespace FeaturePageTestSupport

#endif
