#ifndef VARDEX_TESTS_LIBOSTRAPLN_REPORTWALKTESTSUPPORT_H
#define VARDEX_TESTS_LIBOSTRAPLN_REPORTWALKTESTSUPPORT_H

// Hand-laid device trees for the report walk: devices of any type with the
// attributes and operations a test gives them, operations that answer as
// told and record where they ran, a reporter that records every progress
// call, and a scope that makes a test root the library's root device.

#include "plnglobals.h"
#include "propertytree.h"
#include "reportgenerator.h"

#include "cloneableinherit.h"
#include "devicecomposite.h"
#include "deviceoperation.h"
#include "interfacekoralmod.h"

#include <string>
#include <utility>
#include <vector>

namespace WalkTest {

namespace WalkIds = Interface::KORALMod::Device;

// A device with a type (none when empty), a unique id (none when empty) and
// the operations handed to it.
class WalkDevice
    : public Common::CloneableInherit<Core::DeviceComposite, Core::DevicePtr, WalkDevice> {
public:
    WalkDevice(const std::string &type, const std::string &id) : m_id(id) {
        if (!type.empty())
            set(WalkIds::ATTR_NAME_TYPE, type);
        if (!id.empty())
            set(WalkIds::ATTR_NAME_UNIQUE_ID, id);
    }
    std::string BuildUniqueId() override { return m_id; }
    bool IsSameDevice(const Core::Device *other) override {
        const WalkDevice *same = dynamic_cast<const WalkDevice *>(other);
        return same != nullptr && same->m_id == m_id;
    }
    Core::OperationReturn Perform(Core::VisitorDevice *) override {
        return Core::OperationReturn();
    }
    WalkDevice &set(const std::string &name, const std::string &value) {
        addAttribute(Core::AttributePair(name, Core::AttributeValue(value)));
        return *this;
    }
    WalkDevice &give(const Core::DeviceOperationPtr &operation) {
        m_operations.push_back(operation);
        return *this;
    }

private:
    std::string m_id;
};

typedef Common::shared_ptr<WalkDevice> WalkDevicePtr;

inline WalkDevicePtr walkDevice(const std::string &type, const std::string &id) {
    return WalkDevicePtr(new WalkDevice(type, id));
}

// Adds the child under the parent and gives the child back.
inline WalkDevicePtr under(const Core::DevicePtr &parent, const WalkDevicePtr &child) {
    parent->AddDevice(child);
    return child;
}

// An operation of that name that answers with the result it holds (a
// success without attributes unless set) and records the unique id of every
// device it ran on, in order, in the shared log.
class WalkOperation : public Core::DeviceOperation {
public:
    using Core::DeviceOperation::visit;

    WalkOperation(const std::string &name, std::vector<std::string> *log)
        : Core::DeviceOperation(0), m_name(name), m_log(log) {}
    std::string name() override { return m_name; }
    int type() override { return TYPE_READ; }
    Core::OperationReturn visit(Core::Device &device) override {
        if (m_log != nullptr)
            m_log->push_back(m_name + "@" + device.UniqueId());
        return m_result;
    }

    Core::OperationReturn m_result;

private:
    std::string m_name;
    std::vector<std::string> *m_log;
};

typedef Common::shared_ptr<WalkOperation> WalkOperationPtr;

inline WalkOperationPtr walkOperation(const std::string &name, std::vector<std::string> *log) {
    return WalkOperationPtr(new WalkOperation(name, log));
}

// One progress call's arguments.
struct ProgressCall {
    uint32_t controllersSeen;
    uint32_t controllerDeviceIndex;
    uint32_t controllerDeviceCount;
    std::string controllerText;
    uint32_t devicesReported;
    uint32_t devicesTotal;
    std::string deviceText;
    bool operator==(const ProgressCall &o) const {
        return controllersSeen == o.controllersSeen &&
               controllerDeviceIndex == o.controllerDeviceIndex &&
               controllerDeviceCount == o.controllerDeviceCount &&
               controllerText == o.controllerText && devicesReported == o.devicesReported &&
               devicesTotal == o.devicesTotal && deviceText == o.deviceText;
    }
};

inline std::ostream &operator<<(std::ostream &out, const ProgressCall &c) {
    return out << "(" << c.controllersSeen << "," << c.controllerDeviceIndex << ","
               << c.controllerDeviceCount << "," << c.controllerText << "," << c.devicesReported
               << "," << c.devicesTotal << "," << c.deviceText << ")";
}

// Records the calls; answers false at the calls (counted from 1) listed in
// stops, and at every call from stopFrom on (0: never).
class RecordingReporter : public OSTRAPLN_PRIVATE::KVRStateReporter {
public:
    bool ReportState(uint32_t controllersSeen, uint32_t controllerDeviceIndex,
                     uint32_t controllerDeviceCount, const std::string &controllerText,
                     uint32_t devicesReported, uint32_t devicesTotal,
                     const std::string &deviceText) override {
        calls.push_back({controllersSeen, controllerDeviceIndex, controllerDeviceCount,
                         controllerText, devicesReported, devicesTotal, deviceText});
        const size_t number = calls.size();
        for (size_t stop : stops)
            if (stop == number)
                return false;
        return stopFrom == 0 || number < stopFrom;
    }

    std::vector<ProgressCall> calls;
    std::vector<size_t> stops;
    size_t stopFrom = 0;
};

// Makes the device (a module root, whose children find it as their
// parent) the library's root device for the scope's life and puts
// the earlier root back afterwards.
class ScopedLibraryRoot {
public:
    explicit ScopedLibraryRoot(const Core::DevicePtr &root) : m_saved(root) {
        m_saved.swap(OSTRAPLN_PRIVATE::PLNGlobals.m_root);
    }
    ~ScopedLibraryRoot() { m_saved.swap(OSTRAPLN_PRIVATE::PLNGlobals.m_root); }

private:
    ScopedLibraryRoot(const ScopedLibraryRoot &) = delete;
    ScopedLibraryRoot &operator=(const ScopedLibraryRoot &) = delete;

    Core::DevicePtr m_saved;
};

// The subtree below the node, one line per node in walk order: two blanks
// per level, the node's name and, when it has them, its "id" in brackets.
// Nodes named skip are left out with their subtrees.
inline void outlineLines(OSTRAPLN_PRIVATE::Property &node, const std::string &indent,
                         const std::string &skip, std::vector<std::string> &lines) {
    for (OSTRAPLN_PRIVATE::Property::ChildPosition at = node.ChildrenBegin();
         at != node.ChildrenEnd(); ++at) {
        if ((*at)->GetName() == skip)
            continue;
        std::string line = indent + (*at)->GetName();
        const std::string id = (*at)->GetAttribute("id");
        if (!id.empty())
            line += "[" + id + "]";
        lines.push_back(line);
        outlineLines(**at, indent + "  ", skip, lines);
    }
}

inline std::vector<std::string> outlineOf(OSTRAPLN_PRIVATE::Property &node,
                                          const std::string &skip = std::string()) {
    std::vector<std::string> lines;
    outlineLines(node, std::string(), skip, lines);
    return lines;
}

typedef std::vector<std::pair<std::string, std::string>> WalkAttributes;

inline WalkAttributes attributesOf(const OSTRAPLN_PRIVATE::Property &node) {
    WalkAttributes out;
    for (OSTRAPLN_PRIVATE::PropertyAttributes::const_iterator it = node.m_attributes.begin();
         it != node.m_attributes.end(); ++it)
        out.push_back(std::make_pair(it->first, it->second));
    return out;
}

} // namespace WalkTest

#endif
