#ifndef VARDEX_TESTS_LIBOSTRAPLN_REPORTFRAMETESTSUPPORT_H
#define VARDEX_TESTS_LIBOSTRAPLN_REPORTFRAMETESTSUPPORT_H

// Small device trees for the report generator and the report thread: devices
// with a type and a unique id that log each re-enumeration asked of them
// (with the predicate's kind) instead of running one, and may hold it at a
// gate until the test lets it go; a reporter that records every progress report; and a guard
// that puts the library's tree and the report root back.

#include "ostracommonservices.h"
#include "plnglobals.h"
#include "propertytree.h"
#include "reportgenerator.h"
#include "reportreenumeratepredicate.h"

#include "testutil/heldthread.h"

#include "cloneableinherit.h"
#include "devicecomposite.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace FrameTest {

using TestUtil::Gate;

namespace FrameStorage = Interface::StorageMod;

const char *const TYPE_ROOT = Interface::KORALMod::ModRoot::ATTR_VALUE_TYPE_MOD_ROOT;
const char *const TYPE_AC = FrameStorage::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER;
const char *const TYPE_FAILED =
    FrameStorage::FailedArrayController::ATTR_VALUE_TYPE_FAILED_ARRAY_CONTROLLER;
const char *const TYPE_HBA = FrameStorage::HostBusAdapter::ATTR_VALUE_TYPE_HBA;
const char *const TYPE_PD = FrameStorage::PhysicalDrive::ATTR_VALUE_TYPE_PHYSICAL_DRIVE;
const char *const TYPE_OTHER_PD =
    FrameStorage::NonZentaArrayPhysicalDrive::ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE;
const char *const TYPE_LD = FrameStorage::LogicalDrive::ATTR_VALUE_TYPE_LOGICAL_DRIVE;
const char *const TYPE_CAGE = FrameStorage::DriveCage::ATTR_VALUE_TYPE_DRIVE_CAGE;
const char *const TYPE_ENCLOSURE =
    FrameStorage::StorageEnclosure::ATTR_VALUE_TYPE_STORAGE_ENCLOSURE;

// A log written from any thread.
class CallLog {
public:
    void add(const std::string &entry) {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_entries.push_back(entry);
    }
    std::vector<std::string> entries() const {
        std::lock_guard<std::mutex> hold(m_mutex);
        return m_entries;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

// A device whose re-enumeration logs "id:report" (the report's predicate) or
// "id:top" (the top-level predicate) and passes the gate, if any.
class FrameDevice
    : public Common::CloneableInherit<Core::DeviceComposite, Core::DevicePtr, FrameDevice> {
public:
    FrameDevice(const std::string &type, const std::string &id, CallLog *log, Gate *gate)
        : m_id(id), m_log(log), m_gate(gate) {
        if (!type.empty())
            addAttribute(Core::AttributePair(Interface::KORALMod::Device::ATTR_NAME_TYPE,
                                             Core::AttributeValue(type)));
        if (!id.empty())
            addAttribute(Core::AttributePair(Interface::KORALMod::Device::ATTR_NAME_UNIQUE_ID,
                                             Core::AttributeValue(id)));
    }
    std::string BuildUniqueId() override { return m_id; }
    bool IsSameDevice(const Core::Device *other) override {
        const FrameDevice *same = dynamic_cast<const FrameDevice *>(other);
        return same != nullptr && same->m_id == m_id;
    }
    Core::OperationReturn Perform(Core::VisitorDevice *) override {
        return Core::OperationReturn();
    }
    Core::OperationReturnList Reenumerate(ReenumeratePredicate &predicate) override {
        const char *kind =
            dynamic_cast<OSTRAPLN_PRIVATE::ReportTopLevelControllerPredicate *>(&predicate) !=
                    nullptr
                ? ":report"
            : dynamic_cast<OSTRACOMMON::TopLevelReenumeratePredicate *>(&predicate) != nullptr
                ? ":top"
                : ":other";
        if (m_log != nullptr)
            m_log->add(m_id + kind);
        if (m_gate != nullptr)
            m_gate->pass();
        return Core::OperationReturnList();
    }

private:
    std::string m_id;
    CallLog *m_log;
    Gate *m_gate;
};

inline Core::DevicePtr device(const std::string &type, const std::string &id,
                              CallLog *log = nullptr, Gate *gate = nullptr) {
    return Core::DevicePtr(new FrameDevice(type, id, log, gate));
}

inline Core::DevicePtr add(const Core::DevicePtr &parent, const Core::DevicePtr &child) {
    EXPECT_TRUE(parent->AddDevice(child));
    return child;
}

// One ReportState call.
struct Progress {
    uint32_t controllersSeen;
    uint32_t controllerDeviceIndex;
    uint32_t controllerDeviceCount;
    std::string controllerText;
    uint32_t devicesReported;
    uint32_t devicesTotal;
    std::string deviceText;
};

// Records every progress report; answers from the list, then the last
// answer again (true when the list is empty).
class RecordingReporter : public OSTRAPLN_PRIVATE::KVRStateReporter {
public:
    explicit RecordingReporter(std::vector<bool> answers = {}) : m_answers(answers) {}
    bool ReportState(uint32_t controllersSeen, uint32_t controllerDeviceIndex,
                     uint32_t controllerDeviceCount, const std::string &controllerText,
                     uint32_t devicesReported, uint32_t devicesTotal,
                     const std::string &deviceText) override {
        calls.push_back({controllersSeen, controllerDeviceIndex, controllerDeviceCount,
                         controllerText, devicesReported, devicesTotal, deviceText});
        if (m_answers.empty())
            return true;
        const size_t at =
            calls.size() - 1 < m_answers.size() ? calls.size() - 1 : m_answers.size() - 1;
        return m_answers[at];
    }
    std::vector<Progress> calls;

private:
    std::vector<bool> m_answers;
};

// Puts the library's tree and the report root back as they were.
class TreeGuard {
public:
    TreeGuard()
        : m_root(OSTRAPLN_PRIVATE::PLNGlobals.m_root),
          m_report(OSTRAPLN_PRIVATE::PropertyFactory::sm_pRoot) {}
    ~TreeGuard() {
        OSTRAPLN_PRIVATE::PLNGlobals.m_root = m_root;
        OSTRAPLN_PRIVATE::PropertyFactory::sm_pRoot = m_report;
    }

private:
    Common::shared_ptr<Core::Device> m_root;
    Common::shared_ptr<OSTRAPLN_PRIVATE::PropertyComposite> m_report;
};

// The children of the report root, each as "name id=value".
inline std::vector<std::string> reportHeaders() {
    std::vector<std::string> ids;
    Common::shared_ptr<OSTRAPLN_PRIVATE::PropertyComposite> root =
        OSTRAPLN_PRIVATE::PropertyFactory::GetRoot(std::string());
    for (OSTRAPLN_PRIVATE::Property::ChildPosition child = root->ChildrenBegin();
         child != root->ChildrenEnd(); ++child)
        ids.push_back((*child)->GetName() + " " + (*child)->GetAttribute("id") + "=" +
                      (*child)->GetAttribute("value"));
    return ids;
}

} // namespace FrameTest

#endif
