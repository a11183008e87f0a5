#ifndef VARDEX_TESTS_DIAGNOSTICMOD_STATUSDECODERTESTSUPPORT_H
#define VARDEX_TESTS_DIAGNOSTICMOD_STATUSDECODERTESTSUPPORT_H

// A controller bench for the cache configuration, bus parameter and drive
// status decoders, and readers that turn what a decoder added to its
// structure node into lines with the value types shown.

#include "attributecomposite.h"
#include "attributevalue.h"
#include "interfacediagnosticmod.h"
#include "readdevicediagnosticinfo.h"
#include "schemaarraycontroller.h"
#include "schemamodroot.h"
#include "structureproxy.h"

#include "COMMANDMOD/bmictestsupport.h"
#include "DIAGNOSTICMOD/diagnostictreetestsupport.h"
#include "STORAGEMOD/schema/schematestsupport.h"
#include "sim/sim_arraycontroller.h"
#include "sim/sim_bmicreplies.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace StatusDecoderTest {

namespace Keys = Interface::DiagnosticMod::AttributeComposite;
using DiagnosticTreeTest::childrenOf;
using DiagnosticTreeTest::entryText;
using Sim::Bytes;
using Sim::Bmic::putLe;

// A value's text with its type: "u8:3", "u16:3", "u32:3", "u64:3",
// "int:1", a text as it is, a map as {key=value,...}, a pair as
// first=second.
inline std::string typed(const Core::AttributeValue &value) {
    if (value.get<uint8_t>() != nullptr)
        return "u8:" + std::to_string(unsigned(*value.get<uint8_t>()));
    if (value.get<uint16_t>() != nullptr)
        return "u16:" + std::to_string(*value.get<uint16_t>());
    if (value.get<uint32_t>() != nullptr)
        return "u32:" + std::to_string(*value.get<uint32_t>());
    if (value.get<uint64_t>() != nullptr)
        return "u64:" + std::to_string(*value.get<uint64_t>());
    if (value.get<int>() != nullptr)
        return "int:" + std::to_string(*value.get<int>());
    if (const Core::AttributeMap *map = value.get<Core::AttributeMap>()) {
        std::string out = "{";
        for (Core::AttributeMap::const_iterator it = map->begin(); it != map->end(); ++it)
            out += (it == map->begin() ? "" : ",") + it->first + "=" + typed(it->second);
        return out + "}";
    }
    if (const Core::AttributePair *pair = value.get<Core::AttributePair>())
        return pair->first + "=" + typed(pair->second);
    return value.text();
}

inline const Core::AttributeValue *entryOf(const Core::AttributeCompositePtr &node,
                                           const char *key) {
    const Core::AttributeMap *map = node->second.get<Core::AttributeMap>();
    if (map == nullptr)
        return nullptr;
    Core::AttributeMap::const_iterator it = map->find(key);
    return it == map->end() ? nullptr : &it->second;
}

// One node a decoder added: "bit u8:3 META [bit=int:1] [assoc{...}] [!STATUS]"
// ("index" for an index node).
inline std::string describeEntry(const Core::AttributeCompositePtr &node) {
    std::string line = node->first == Keys::ATTR_NAME_BIT_POSITION ? "bit"
                       : node->first == Keys::ATTR_NAME_INDEX      ? "index"
                                                                   : node->first;
    if (const Core::AttributeValue *value = entryOf(node, Keys::ATTR_NAME_VALUE))
        line += " " + typed(*value);
    if (const Core::AttributeValue *bit = entryOf(node, Keys::ATTR_NAME_BIT_VALUE))
        line += " bit=" + typed(*bit);
    if (const Core::AttributeValue *meta = entryOf(node, Keys::ATTR_NAME_META_VALUE))
        line += " " + typed(*meta);
    if (const Core::AttributeValue *association = entryOf(node, Keys::ATTR_NAME_ASSOCIATION))
        line += " assoc" + typed(*association);
    if (const Core::AttributeValue *status = entryOf(node, Keys::ATTR_NAME_STATUS))
        line += " !" + status->text();
    return line;
}

// What the decoder added to one member: "= META [!STATUS]" for its own
// annotation, then one line per node under it.
inline std::vector<std::string> linesOf(const Core::AttributeCompositePtr &structure,
                                        const char *member) {
    Core::AttributeCompositePtr node =
        Operations::ReadDeviceDiagnosticInfo::findMember(structure, member);
    std::vector<std::string> lines;
    const Core::AttributeValue *meta = entryOf(node, Keys::ATTR_NAME_META_VALUE);
    const Core::AttributeValue *status = entryOf(node, Keys::ATTR_NAME_STATUS);
    if (meta != nullptr || status != nullptr)
        lines.push_back(std::string("=") + (meta != nullptr ? " " + typed(*meta) : "") +
                        (status != nullptr ? " !" + status->text() : ""));
    for (const Core::AttributeCompositePtr &child : childrenOf(node))
        lines.push_back(describeEntry(child));
    return lines;
}

// The names of the structure node's children, in order.
inline std::vector<std::string> memberNames(const Core::AttributeCompositePtr &structure) {
    std::vector<std::string> names;
    for (const Core::AttributeCompositePtr &child : childrenOf(structure))
        names.push_back(entryText(child, Keys::ATTR_NAME_NAME));
    return names;
}

// Structures under a diagnostic node: "NAME dump", "NAME error" (its error
// children as NAME), or "NAME" when empty.
inline std::vector<std::string> structuresUnder(const Core::AttributeCompositePtr &node) {
    std::vector<std::string> out;
    for (const Core::AttributeCompositePtr &child : childrenOf(node)) {
        std::string label = entryText(child, Keys::ATTR_NAME_NAME);
        std::vector<Core::AttributeCompositePtr> members = childrenOf(child);
        if (!members.empty() && members[0]->first == Keys::ATTR_NAME_ERROR) {
            label += " error";
            for (const Core::AttributeCompositePtr &error : members)
                label += " " + entryText(error, Keys::ATTR_NAME_NAME);
        } else if (!members.empty()) {
            label += " dump";
        }
        out.push_back(label);
    }
    return out;
}

// The simulated controller on its node and a controller device of the
// given maximum drive counts under a module root.
class StatusDecoderBench : public BmicTest::ControllerTest {
protected:
    void SetUp() override {
        BmicTest::ControllerTest::SetUp();
        registerControllerStructures(false);
        makeController(32, 128);
    }

    void makeController(uint16_t maxLogical, uint16_t maxPhysical) {
        root = (new Schema::ModRoot)->GetSharedThis();
        controllerDevice = SchemaTest::newArrayController("7", BmicTest::controllerAddress(),
                                                          maxLogical, maxPhysical);
        root->AddDevice(controllerDevice);
    }

    static Core::AttributeCompositePtr diagnosticNode() {
        return Core::AttributeCompositePtr(new Core::AttributeComposite(
            Keys::ATTR_NAME_DIAGNOSTIC_DATA, Core::AttributeValue(Core::AttributeMap())));
    }

    // The one structure node under node (a failure when there is not one).
    static Core::AttributeCompositePtr onlyStructure(const Core::AttributeCompositePtr &node) {
        std::vector<Core::AttributeCompositePtr> children = childrenOf(node);
        if (children.size() != 1) {
            ADD_FAILURE() << children.size() << " structures";
            return Core::AttributeCompositePtr(new Core::AttributeComposite());
        }
        return children[0];
    }

    Operations::ReadDeviceDiagnosticInfo operation;
    Core::DevicePtr root;
    Common::shared_ptr<Schema::ArrayController> controllerDevice;
};

} // namespace StatusDecoderTest

#endif
