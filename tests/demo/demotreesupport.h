#ifndef VARDEX_TESTS_ZSDIAGCLI_DEMOTREESUPPORT_H
#define VARDEX_TESTS_ZSDIAGCLI_DEMOTREESUPPORT_H

// The whole tree of a simulated server as the tool discovers it: the report
// library's start-up and a re-enumeration of everything below its root. The
// library initialises once per process: run it in a fresh process.
#include "libostrapln.h"
#include "plnglobals.h"

#include "interfacekoralmod.h"
#include "schemaarraycontroller.h"

#include <map>
#include <string>
#include <vector>

namespace Demo {

inline Core::DevicePtr discoverWholeTree() {
    OSTRAPLN::Initialize(false, false, true, nullptr);
    Core::DevicePtr root = OSTRAPLN_PRIVATE::PLNGlobals.m_root;
    Core::Device::ReenumeratePredicate everything;
    root->Reenumerate(everything);
    return root;
}

// The array controllers below the root, in child order.
inline std::vector<Core::DevicePtr> arrayControllersOf(const Core::DevicePtr &root) {
    std::vector<Core::DevicePtr> out;
    for (Core::DeviceList::iterator it = root->ChildrenBegin(); it != root->ChildrenEnd(); ++it)
        if (dynamic_cast<Schema::ArrayController *>(it->get()) != nullptr)
            out.push_back(*it);
    return out;
}

inline std::string demoTypeOf(const Core::DevicePtr &device) {
    return device->getAttributeAsString(Interface::KORALMod::Device::ATTR_NAME_TYPE);
}

// Device types below a device, counted over the whole subtree.
inline void demoCountTypes(const Core::DevicePtr &device, std::map<std::string, int> &counts) {
    for (Core::DeviceList::iterator it = device->ChildrenBegin(); it != device->ChildrenEnd();
         ++it) {
        ++counts[demoTypeOf(*it)];
        demoCountTypes(*it, counts);
    }
}

// The types of the root's children, in order, and the counts of the types
// below each of them.
struct DemoTreeSummary {
    std::vector<std::string> types;
    std::vector<std::map<std::string, int>> below;
};

inline DemoTreeSummary summarizeTree(const Core::DevicePtr &root) {
    DemoTreeSummary summary;
    for (Core::DeviceList::iterator it = root->ChildrenBegin(); it != root->ChildrenEnd(); ++it) {
        summary.types.push_back(demoTypeOf(*it));
        summary.below.emplace_back();
        demoCountTypes(*it, summary.below.back());
    }
    return summary;
}

} // namespace Demo

#endif
