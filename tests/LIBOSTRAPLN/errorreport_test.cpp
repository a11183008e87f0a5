#include "deviceerrorreport.h"
#include "libostrapln.h"
#include "ostracommonservices.h"
#include "plnglobals.h"

#include "cloneableinherit.h"
#include "devicecomposite.h"
#include "interfacekoralmod.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

namespace ErrIds = Interface::KORALMod::Device;

// A device with a unique id and the status messages the test's rules give
// it; it counts the re-enumerations asked of it and hands each child to the
// predicate's recursion test, as a re-enumeration does.
class ErrorReportTestDevice
    : public Common::CloneableInherit<Core::DeviceComposite, Core::DevicePtr,
                                      ErrorReportTestDevice> {
public:
    ErrorReportTestDevice(const std::string &id, const std::map<std::string, std::string> &messages)
        : m_id(id), messages(messages) {
        addAttribute(Core::AttributePair(ErrIds::ATTR_NAME_UNIQUE_ID, Core::AttributeValue(id)));
    }
    std::string BuildUniqueId() override { return m_id; }
    bool IsSameDevice(const Core::Device *other) override { return other == this; }
    Core::OperationReturn Perform(Core::VisitorDevice *) override {
        return Core::OperationReturn();
    }
    Core::OperationReturnList Reenumerate(Core::Device::ReenumeratePredicate &predicate) override {
        ++reenumerations;
        fullPredicate =
            dynamic_cast<OSTRACOMMON::ReenumeratePredicateWithCallback *>(&predicate) != nullptr;
        for (Core::DeviceList::iterator it = ChildrenBegin(); it != ChildrenEnd(); ++it)
            predicate.Recurse(*it, true);
        return Core::OperationReturnList();
    }

    std::string m_id;
    std::map<std::string, std::string> messages;
    int reenumerations = 0;
    bool fullPredicate = false;
};

Common::shared_ptr<ErrorReportTestDevice>
errorReportDevice(const std::string &id, const std::map<std::string, std::string> &messages = {}) {
    return Common::shared_ptr<ErrorReportTestDevice>(new ErrorReportTestDevice(id, messages));
}

// The test's status rules: the messages the device was made with.
void testStatusRules(Common::shared_ptr<Core::Device> device,
                     Common::map<std::string, std::string> &messages) {
    ErrorReportTestDevice *test = dynamic_cast<ErrorReportTestDevice *>(device.get());
    if (test == nullptr)
        return;
    for (const auto &entry : test->messages)
        messages[entry.first] = entry.second;
}

struct ErrorRow {
    std::string id;
    int severity;
    std::string message;
    bool operator==(const ErrorRow &other) const {
        return id == other.id && severity == other.severity && message == other.message;
    }
};

std::ostream &operator<<(std::ostream &out, const ErrorRow &row) {
    return out << "{" << row.id << ", " << row.severity << ", " << row.message << "}";
}

std::vector<ErrorRow> errorRows(const Common::vector<OSTRAPLN::ErrorReportDevice> &records) {
    std::vector<ErrorRow> rows;
    for (unsigned long i = 0; i < records.size(); ++i)
        rows.push_back({records[i].m_uniqueId, records[i].m_severity, records[i].m_message});
    return rows;
}

// The selection of the library's globals while the object lives.
struct ErrorReportSelection {
    explicit ErrorReportSelection(const std::vector<std::pair<std::string, Core::DevicePtr>> &ids) {
        for (const auto &entry : ids) {
            OSTRAPLN_PRIVATE::PLNGlobals.m_selectedDevices.push_back(entry.first);
            OSTRAPLN_PRIVATE::PLNGlobals.m_deviceIndex[entry.first] = entry.second;
        }
    }
    ~ErrorReportSelection() {
        OSTRAPLN_PRIVATE::PLNGlobals.m_selectedDevices.clear();
        OSTRAPLN_PRIVATE::PLNGlobals.m_deviceIndex =
            Common::map<std::string, Common::shared_ptr<Core::Device>>();
    }
};

} // namespace

TEST(DeviceErrorReport, SeverityTextsGiveTheirNumbers) {
    EXPECT_EQ(0, OSTRAPLN_PRIVATE::errorSeverityNumber("Critical"));
    EXPECT_EQ(1, OSTRAPLN_PRIVATE::errorSeverityNumber("Warning"));
    EXPECT_EQ(2, OSTRAPLN_PRIVATE::errorSeverityNumber("Info"));
}

// A device's own messages in byte order of their text, then its children's
// subtrees in child order, depth first; a device without messages adds no
// record but its children are still visited.
TEST(DeviceErrorReport, RecordsComeDepthFirstWithEachDevicesMessagesSorted) {
    Common::shared_ptr<ErrorReportTestDevice> controller = errorReportDevice("C");
    Common::shared_ptr<ErrorReportTestDevice> first =
        errorReportDevice("C:1", {{"Drive is hot", "Warning"}});
    Common::shared_ptr<ErrorReportTestDevice> second =
        errorReportDevice("C:2", {{"B drive failed", "Critical"}, {"A note", "Info"}});
    Common::shared_ptr<ErrorReportTestDevice> below =
        errorReportDevice("C:1:1", {{"Link errors", "Warning"}});
    controller->AddDevice(first);
    controller->AddDevice(second);
    first->AddDevice(below);

    Common::vector<OSTRAPLN::ErrorReportDevice> records;
    OSTRAPLN_PRIVATE::buildErrorReport(controller, records, &testStatusRules);
    EXPECT_EQ((std::vector<ErrorRow>{{"C:1", 1, "Drive is hot"},
                                     {"C:1:1", 1, "Link errors"},
                                     {"C:2", 2, "A note"},
                                     {"C:2", 0, "B drive failed"}}),
              errorRows(records));

    // Records are appended to what the vector holds.
    OSTRAPLN_PRIVATE::buildErrorReport(second, records, &testStatusRules);
    EXPECT_EQ(6u, records.size());

    // The status rules of this build report nothing for any device.
    Common::vector<OSTRAPLN::ErrorReportDevice> ruled;
    OSTRAPLN_PRIVATE::buildErrorReport(controller, ruled);
    EXPECT_EQ(0u, ruled.size());
}

TEST(DeviceErrorReport, OnlyTheOneSelectedDeviceIsReenumeratedAndReported) {
    Common::shared_ptr<ErrorReportTestDevice> controller = errorReportDevice("C");
    Common::shared_ptr<ErrorReportTestDevice> drive =
        errorReportDevice("C:1", {{"Drive is hot", "Warning"}});
    controller->AddDevice(drive);
    {
        ErrorReportSelection none({});
        EXPECT_EQ(0u, OSTRAPLN::GetErrorReport().size());
    }
    {
        ErrorReportSelection two({{"C", controller}, {"D", controller}});
        EXPECT_EQ(0u, OSTRAPLN::GetErrorReport().size());
        EXPECT_EQ(0, controller->reenumerations);
    }
    {
        ErrorReportSelection missing({{"C", Core::DevicePtr()}});
        EXPECT_EQ(0u, OSTRAPLN::GetErrorReport().size());
    }
    {
        ErrorReportSelection one({{"C", controller}});
        // Nothing to report from this build's status rules; the devices the
        // re-enumeration reached are in the index.
        EXPECT_EQ(0u, OSTRAPLN::GetErrorReport().size());
        EXPECT_EQ(1, controller->reenumerations);
        EXPECT_TRUE(controller->fullPredicate);
        EXPECT_EQ(drive.get(), OSTRAPLN_PRIVATE::PLNGlobals.m_deviceIndex["C:1"].get());
        EXPECT_EQ(1u, OSTRAPLN_PRIVATE::PLNGlobals.m_selectedDevices.size());
    }
}

// Every pass runs, write operations are skipped, and every device the
// re-enumeration is about to descend into goes to the callback first.
TEST(DeviceErrorReport, FullPredicateRunsEveryPassAndCallsBack) {
    static std::vector<std::string> seen;
    seen.clear();
    OSTRACOMMON::ReenumeratePredicateWithCallback predicate(
        [](Common::shared_ptr<Core::Device> device) { seen.push_back(device->UniqueId()); });
    Common::shared_ptr<ErrorReportTestDevice> device = errorReportDevice("C");
    EXPECT_TRUE(predicate.RunDiscoverOperation(device, "OPERATION_DISCOVER_PHYSICAL_DRIVES"));
    EXPECT_TRUE(predicate.RunAssociationOperation(device, "OPERATION_ASSOCIATE"));
    EXPECT_TRUE(predicate.RunReadOperation(device, "OPERATION_READ_ARRAY_CONTROLLER_INFO"));
    EXPECT_TRUE(predicate.SkipWriteOperations());
    EXPECT_TRUE(predicate.Recurse(device, false));
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(predicate.Recurse(device, true));
    EXPECT_EQ(std::vector<std::string>({"C"}), seen);
    OSTRACOMMON::ReenumeratePredicateWithCallback silent(nullptr);
    EXPECT_TRUE(silent.Recurse(device, true));
}
