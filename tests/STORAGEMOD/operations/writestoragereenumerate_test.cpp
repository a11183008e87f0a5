/*
 * Checks the write that re-enumerates an array controller in full, for its logical side only, or
 * for its physical side only. Most tests use a ProbeTree of fake devices that append each request
 * to one shared Journal, so both the choice of devices and the order of requests can be compared
 * as text. The logical predicate, the status helper, the description and the filter are also
 * tested on their own. The last part runs the registered operation on a simulated controller, to
 * show which children survive a logical re-enumeration and which go in a full one.
 */
#include "writestoragereenumerate.h"

#include "STORAGEMOD/operations/argumentdescriptiontestsupport.h"
#include "STORAGEMOD/operations/discoverytestsupport.h"
#include "STORAGEMOD/operations/logicalconfigtestsupport.h"
#include "STORAGEMOD/operations/physicaldrivetestsupport.h"
#include "STORAGEMOD/operations/registrationtestsupport.h"
#include "STORAGEMOD/schema/schematestsupport.h"

#include "testutil/freshprocess.h"

#include "associationphysicaldrivephysicaldrive.h"
#include "cloneableinherit.h"
#include "devicecomposite.h"
#include "deviceoperationregistration.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "schemaarray.h"
#include "schemalogicaldrive.h"
#include "storagedevicetypes.h"
#include "storageoperationnames.h"
#include "storageregistration.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

namespace KM = Interface::KORALMod;
namespace SM = Interface::StorageMod;
using ArgumentDescriptionTest::Lines;
using Core::DeviceOperation;

// These are spelled out as literals rather than taken from the interface constants, so the tests
// pin the texts themselves.
const char *const CONTROLLER = "ATTR_VALUE_TYPE_ARRAY_CONTROLLER";
const char *const ENCLOSURE = "ATTR_VALUE_TYPE_STORAGE_ENCLOSURE";
const char *const SUCCESS = "ATTR_VALUE_STATUS_SUCCESS";
const char *const FAILURE = "ATTR_VALUE_STATUS_FAILURE";

// What the operation asked of the devices of a fake tree, in order.
typedef std::vector<std::string> Journal;

// Names the kind of predicate for the journal. The typeid comparison matches the base class
// exactly, so any other derived predicate is reported as "other" and cannot pass for a full
// re-enumeration.
std::string scopeOf(Core::Device::ReenumeratePredicate &predicate) {
    if (dynamic_cast<Operations::LogicalReenumeratePredicate *>(&predicate) != nullptr)
        return "logical";
    if (typeid(predicate) == typeid(Core::Device::ReenumeratePredicate))
        return "full";
    return "other";
}

// Wraps one status in a list, the form in which Reenumerate and Refresh report.
Core::OperationReturnList answer(const std::string &status) {
    Core::OperationReturnList results;
    results.push_back(Core::OperationReturn(status));
    return results;
}

// A device of a given type that notes each re-enumeration (with the kind of
// its predicate) and refresh asked of it and answers them with the status it
// is given; it offers one operation at most, the one it is given.
class ReenumerationProbe
    : public Common::CloneableInherit<Core::DeviceComposite, Core::DevicePtr, ReenumerationProbe> {
public:
    // The type is stored as an ordinary attribute, which is how one probe class can stand for a
    // controller, an enclosure or a drive. The journal is borrowed and must outlive the probe.
    ReenumerationProbe(const std::string &key, const char *type, Journal *journal)
        : m_key(key), m_journal(journal) {
        addAttribute(Core::AttributePair(KM::Device::ATTR_NAME_TYPE, Core::AttributeValue(type)));
    }
    // A copy shares the journal pointer and the offered operation with its source, so what is
    // asked of a clone lands in the same journal.
    ReenumerationProbe(const ReenumerationProbe &other) = default;

    std::string BuildUniqueId() override { return m_key; }
    // Identity is the key alone; a null pointer or a device of another class fails the cast and
    // counts as different.
    bool IsSameDevice(const Core::Device *other) override {
        const ReenumerationProbe *probe = dynamic_cast<const ReenumerationProbe *>(other);
        return probe != nullptr && probe->m_key == m_key;
    }
    // Answers with a status that is neither SUCCESS nor FAILURE, so a result that came through
    // here would match no expected row.
    Core::OperationReturn Perform(Core::VisitorDevice *) override {
        return Core::OperationReturn(KM::OperationReturn::ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE);
    }
    Core::OperationReturnList Reenumerate(ReenumeratePredicate &predicate) override {
        // Noted before the status is returned, so a re-enumeration that fails still appears in the
        // journal.
        m_journal->push_back(scopeOf(predicate) + " " + m_key);
        return answer(reenumerateStatus);
    }
    Core::OperationReturnList Refresh() override {
        m_journal->push_back("refresh " + m_key);
        return answer(refreshStatus);
    }
    // Without an offered operation every name is refused, which is how the NOT_OFFERED rows work.
    bool HasOperation(const std::string &name) override {
        return !offered.isNull() && offered->name() == name;
    }
    // Hands out the offered object itself and not a copy, so arguments left on it are still there
    // for the caller. An unknown name gives a null pointer.
    Core::DeviceOperationPtr GetOperation(const std::string &name) override {
        return HasOperation(name) ? offered : Core::DeviceOperationPtr();
    }

    // Both requests succeed unless a test changes the status before it runs the operation.
    std::string reenumerateStatus = SUCCESS;
    std::string refreshStatus = SUCCESS;
    Core::DeviceOperationPtr offered;

private:
    std::string m_key;
    Journal *m_journal;
};

// The enclosure discovery a probe offers: notes where it ran and whether it
// had arguments, and answers with its status.
class EnclosureDiscoveryProbe : public Core::DeviceOperation {
public:
    EnclosureDiscoveryProbe(Journal *journal, const std::string &status)
        : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION),
          m_journal(journal), m_status(status) {}
    Core::OperationReturn visit(Core::Device &device) override {
        // The suffix makes left-over arguments visible: with any present the entry reads "discover
        // enclosures C with arguments" and no longer equals the expected text.
        m_journal->push_back("discover enclosures " + device.UniqueId() +
                             (argumentsBegin() == argumentsEnd() ? "" : " with arguments"));
        // The status is fixed at construction, so the discovery fails or succeeds as the row
        // demands, and it adds no device to the tree either way.
        return Core::OperationReturn(m_status);
    }
    std::string name() override { return "OPERATION_DISCOVER_STORAGE_ENCLOSURES"; }
    int type() override { return TYPE_DISCOVER; }

private:
    Journal *m_journal;
    std::string m_status;
};

// A module root with controller C; below it enclosure E1 holding a drive cage
// K1 that holds enclosure E3, a physical drive P1 and enclosure E2 (or no
// enclosure at all): the enclosures in pre-order are E1, E3, E2.
struct ProbeTree {
    // The body runs once all members exist, so add can already use the journal and the probe list.
    // The probes keep the address of this tree's journal, so a copy of the tree would go on
    // writing to the original one.
    explicit ProbeTree(bool withEnclosures) : root(DiscoveryTest::newRoot()) {
        controller = add(root, "C", CONTROLLER);
        if (withEnclosures) {
            Common::shared_ptr<ReenumerationProbe> e1 = add(controller, "E1", ENCLOSURE);
            Common::shared_ptr<ReenumerationProbe> k1 = add(e1, "K1", "ATTR_VALUE_TYPE_DRIVE_CAGE");
            // E3 sits below a drive cage, so it is found only if the search goes down through
            // devices that are not enclosures.
            add(k1, "E3", ENCLOSURE);
        }
        // P1 stands between the enclosures and must not show up in any journal; it would if the
        // enclosures were not picked out by type.
        add(controller, "P1", "ATTR_VALUE_TYPE_PHYSICAL_DRIVE");
        if (withEnclosures)
            add(controller, "E2", ENCLOSURE);
    }
    // Builds a probe on the shared journal, hangs it below the parent and remembers it for lookup
    // by key. Children keep the order of these calls, which the expected journals rely on.
    Common::shared_ptr<ReenumerationProbe> add(const Core::DevicePtr &parent, const char *key,
                                               const char *type) {
        Common::shared_ptr<ReenumerationProbe> device(new ReenumerationProbe(key, type, &journal));
        parent->AddDevice(device);
        probes.push_back(device);
        return device;
    }
    ReenumerationProbe &probe(const std::string &key) {
        for (const Common::shared_ptr<ReenumerationProbe> &each : probes)
            if (each->UniqueId() == key)
                return *each;
        // An unknown key is a mistake in the test's own table. It is recorded as a failure, and
        // the controller is returned only because the function must yield a valid reference.
        ADD_FAILURE() << "no probe " << key;
        return *controller;
    }

    // Declared first so that it is destroyed last, after the devices that hold a pointer to it.
    Journal journal;
    Core::DevicePtr root;
    Common::shared_ptr<ReenumerationProbe> controller;
    std::vector<Common::shared_ptr<ReenumerationProbe>> probes;
};

// How the controller probe treats enclosure discovery: it has no such operation, has one that
// succeeds, or has one that fails.
enum Discovery { NOT_OFFERED, DISCOVERS, FAILS };

} // namespace

TEST(WriteStorageReenumerate, Identity) {
    Operations::WriteStorageReenumerate operation;
    EXPECT_EQ("OPERATION_WRITE_REENUMERATE", operation.name());
    EXPECT_EQ(DeviceOperation::TYPE_WRITE, operation.type());
    EXPECT_EQ(7, operation.flags());
}

// Each scope on the fake tree: what was asked of which device, in order, and
// the one status published.
TEST(WriteStorageReenumerate, EachScopeOnAFakeTree) {
    const char *const NONE = nullptr;
    const struct {
        const char *name;
        // Only the exact LOGICAL and PHYSICAL texts select those scopes. A missing argument, an
        // unknown text or one in lower case falls back to the full re-enumeration and is not an
        // error.
        const char *scope; // NONE: no argument
        bool enclosures;
        Discovery discovery;
        // Keys of probes, so {"E1"} makes the first enclosure fail while E3 and E2 must still be
        // asked.
        std::set<std::string> failing; // re-enumerations that fail
        // A failed refresh does not stop the PHYSICAL scope: discovery and the enclosures still
        // follow, and only the final status turns to failure.
        bool refreshFails;
        // In the PHYSICAL rows the order is refresh, enclosure discovery, then a full
        // re-enumeration of each enclosure. A failed discovery ends the work before the
        // enclosures, while a discovery that is not offered is passed over without harm.
        Journal expected;
        const char *status;
    } rows[] = {
        {"no argument", NONE, true, DISCOVERS, {}, false, {"full C"}, SUCCESS},
        {"DEFAULT",
         "ATTR_VALUE_REENUMERATE_TYPE_DEFAULT",
         true,
         DISCOVERS,
         {},
         false,
         {"full C"},
         SUCCESS},
        {"another text",
         "ATTR_VALUE_REENUMERATE_TYPE_ENCLOSURES",
         true,
         DISCOVERS,
         {},
         false,
         {"full C"},
         SUCCESS},
        {"a scope in lower case",
         "attr_value_reenumerate_type_logical",
         true,
         DISCOVERS,
         {},
         false,
         {"full C"},
         SUCCESS},
        {"full, failed",
         "ATTR_VALUE_REENUMERATE_TYPE_DEFAULT",
         true,
         DISCOVERS,
         {"C"},
         false,
         {"full C"},
         FAILURE},
        {"LOGICAL",
         "ATTR_VALUE_REENUMERATE_TYPE_LOGICAL",
         true,
         DISCOVERS,
         {},
         false,
         {"logical C"},
         SUCCESS},
        {"LOGICAL, failed",
         "ATTR_VALUE_REENUMERATE_TYPE_LOGICAL",
         true,
         DISCOVERS,
         {"C"},
         false,
         {"logical C"},
         FAILURE},
        {"PHYSICAL",
         "ATTR_VALUE_REENUMERATE_TYPE_PHYSICAL",
         true,
         DISCOVERS,
         {},
         false,
         {"refresh C", "discover enclosures C", "full E1", "full E3", "full E2"},
         SUCCESS},
        {"PHYSICAL after a failed refresh",
         "ATTR_VALUE_REENUMERATE_TYPE_PHYSICAL",
         true,
         DISCOVERS,
         {},
         true,
         {"refresh C", "discover enclosures C", "full E1", "full E3", "full E2"},
         FAILURE},
        {"PHYSICAL, failed enclosure discovery",
         "ATTR_VALUE_REENUMERATE_TYPE_PHYSICAL",
         true,
         FAILS,
         {},
         false,
         {"refresh C", "discover enclosures C"},
         FAILURE},
        {"PHYSICAL, one enclosure failed",
         "ATTR_VALUE_REENUMERATE_TYPE_PHYSICAL",
         true,
         DISCOVERS,
         {"E1"},
         false,
         {"refresh C", "discover enclosures C", "full E1", "full E3", "full E2"},
         FAILURE},
        {"PHYSICAL, no enclosure discovery offered",
         "ATTR_VALUE_REENUMERATE_TYPE_PHYSICAL",
         true,
         NOT_OFFERED,
         {},
         false,
         {"refresh C", "full E1", "full E3", "full E2"},
         SUCCESS},
        {"PHYSICAL without enclosures",
         "ATTR_VALUE_REENUMERATE_TYPE_PHYSICAL",
         false,
         DISCOVERS,
         {},
         false,
         {"refresh C", "discover enclosures C"},
         SUCCESS},
    };
    // Each row gets its own tree and operation, so no status, journal entry or argument carries
    // over.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ProbeTree tree(row.enclosures);
        for (const std::string &key : row.failing)
            tree.probe(key).reenumerateStatus = FAILURE;
        if (row.refreshFails)
            tree.controller->refreshStatus = FAILURE;
        if (row.discovery != NOT_OFFERED) {
            // The probe operation writes to the same journal as the devices, which puts the
            // discovery in sequence with the refresh and the re-enumerations.
            tree.controller->offered = Core::DeviceOperationPtr(new EnclosureDiscoveryProbe(
                &tree.journal, row.discovery == FAILS ? FAILURE : SUCCESS));
            // Performed without arguments, whatever was left on it.
            tree.controller->offered->setArgument(DeviceOperation::Argument(
                DeviceOperation::ABSOLUTE_VALUE,
                Core::AttributePair("ATTR_NAME_LEFT_OVER", Core::AttributeValue("x"))));
        }
        Operations::WriteStorageReenumerate operation;
        if (row.scope != NONE)
            operation.setArgument(
                DeviceOperation::Argument(DeviceOperation::ABSOLUTE_VALUE,
                                          Core::AttributePair("ATTR_NAME_REENUMERATE_TYPE",
                                                              Core::AttributeValue(row.scope))));
        // Called directly on the controller, past the filter; that is why the tree needs no
        // controller status here.
        Core::OperationReturn result = operation.visit(*tree.controller);
        EXPECT_EQ(row.expected, tree.journal);
        // Compares the whole attribute list, so a result that carried anything besides the status
        // would fail, for instance details of the enclosure that failed.
        EXPECT_EQ(std::vector<std::string>{std::string("ATTR_NAME_STATUS=") + row.status},
                  SchemaTest::attributeList(result));
    }
}

// The logical predicate's answers, from the device's type alone.
TEST(WriteStorageReenumerate, LogicalPredicateAnswers) {
    // On a controller the discovery answer also depends on the operation: arrays are discovered,
    // physical drives and enclosures are not. Arrays and logical drives allow each discovery tried
    // here.
    const struct {
        const char *type; // nullptr: no device
        const char *operation;
        bool discover;
        // One column serves three questions that share their answer: recursion with either value
        // of its flag, and running a write's filter.
        bool descend;
        // False for the controller although it is descended into, so its children are not marked
        // stale; below it, arrays and logical drives do mark theirs.
        bool stale;
    } rows[] = {
        {CONTROLLER, "OPERATION_DISCOVER_ARRAYS", true, true, false},
        {CONTROLLER, "OPERATION_DISCOVER_PHYSICAL_DRIVES", false, true, false},
        {CONTROLLER, "OPERATION_DISCOVER_STORAGE_ENCLOSURES", false, true, false},
        {"ATTR_VALUE_TYPE_ARRAY", "OPERATION_DISCOVER_LOGICAL_DRIVES", true, true, true},
        {"ATTR_VALUE_TYPE_ARRAY", "OPERATION_DISCOVER_ARRAYS", true, true, true},
        {"ATTR_VALUE_TYPE_LOGICAL_DRIVE", "OPERATION_DISCOVER_MIRROR_GROUPS", true, true, true},
        {"ATTR_VALUE_TYPE_LOGICAL_DRIVE", "OPERATION_DISCOVER_PARITY_GROUPS", true, true, true},
        {"ATTR_VALUE_TYPE_PHYSICAL_DRIVE", "OPERATION_DISCOVER_PHYS", false, false, false},
        {ENCLOSURE, "OPERATION_DISCOVER_DRIVE_CAGES", false, false, false},
        {"ATTR_VALUE_TYPE_PORT", "OPERATION_DISCOVER_ARRAYS", false, false, false},
        {"ATTR_VALUE_TYPE_MOD_ROOT", "OPERATION_DISCOVER_ARRAY_CONTROLLERS", false, false, false},
        {"ATTR_VALUE_TYPE_FAILED_ARRAY_CONTROLLER", "OPERATION_DISCOVER_ARRAYS", false, false,
         false},
        {nullptr, "OPERATION_DISCOVER_ARRAYS", false, false, false},
    };
    // Needed only because a probe must be given a journal; nothing is asked of the probes that
    // would write to it.
    Journal unused;
    for (const auto &row : rows) {
        const std::string label =
            std::string(row.type != nullptr ? row.type : "no device") + " " + row.operation;
        SCOPED_TRACE(label);
        // Stays null for the last row, where the predicate must refuse discovery, descent and
        // stale marking without a device to look at.
        Core::DevicePtr device;
        if (row.type != nullptr)
            device = Core::DevicePtr(new ReenumerationProbe("D", row.type, &unused));
        Operations::LogicalReenumeratePredicate predicate;
        EXPECT_EQ(row.discover, predicate.RunDiscoverOperation(device, row.operation));
        EXPECT_EQ(row.descend, predicate.Recurse(device, true));
        EXPECT_EQ(row.descend, predicate.Recurse(device, false));
        EXPECT_EQ(row.descend, predicate.RunWriteFilter(device, "OPERATION_WRITE_DEVICE_BLINK"));
        EXPECT_EQ(row.stale, predicate.MarkChildrenStale(device));
        // These three answers are the same in every row, the one without a device included.
        EXPECT_TRUE(predicate.RunReadOperation(device, "OPERATION_READ_ARRAY_INFO"));
        EXPECT_TRUE(predicate.RunAssociationOperation(device, "OPERATION_ASSOCIATION_PORT_DEVICE"));
        EXPECT_FALSE(predicate.SkipWriteOperations());
    }
}

TEST(WriteStorageReenumerate, AllSucceeded) {
    const struct {
        const char *name;
        // Any status other than SUCCESS spoils the list wherever it stands, so DEVICE_DELETED in
        // first place gives false despite the success after it. An empty list counts as success.
        std::vector<const char *> statuses;
        bool expected;
    } rows[] = {
        {"empty", {}, true},
        {"one success", {SUCCESS}, true},
        {"two successes", {SUCCESS, SUCCESS}, true},
        {"a failure last", {SUCCESS, FAILURE}, false},
        {"another status first", {"ATTR_VALUE_STATUS_DEVICE_DELETED", SUCCESS}, false},
    };
    for (const auto &row : rows) {
        Core::OperationReturnList results;
        for (const char *status : row.statuses)
            results.push_back(Core::OperationReturn(status));
        EXPECT_EQ(row.expected, Operations::WriteStorageReenumerate::allSucceeded(results))
            << row.name;
    }
}

// DEFAULT, the default, on every device; LOGICAL and PHYSICAL on an array
// controller only; nothing current.
TEST(WriteStorageReenumerate, DescribesTheScopesOfTheDevice) {
    // The description is compared line by line, so the order DEFAULT, LOGICAL, PHYSICAL is fixed,
    // and a "current" mark on any value would fail the test.
    const Lines controllerScopes = {"ATTR_NAME_REENUMERATE_TYPE STRING SINGLE ABSOLUTE CLOSED",
                                    "  ATTR_VALUE_REENUMERATE_TYPE_DEFAULT default",
                                    "  ATTR_VALUE_REENUMERATE_TYPE_LOGICAL",
                                    "  ATTR_VALUE_REENUMERATE_TYPE_PHYSICAL"};
    const Lines defaultOnly = {"ATTR_NAME_REENUMERATE_TYPE STRING SINGLE ABSOLUTE CLOSED",
                               "  ATTR_VALUE_REENUMERATE_TYPE_DEFAULT default"};
    Journal unused;
    Operations::WriteStorageReenumerate operation;
    EXPECT_EQ(controllerScopes,
              ArgumentDescriptionTest::describe(operation.pCapabilityImpl(
                  Core::DevicePtr(new ReenumerationProbe("C", CONTROLLER, &unused)))));
    EXPECT_EQ(defaultOnly, ArgumentDescriptionTest::describe(operation.pCapabilityImpl(
                               Core::DevicePtr(new ReenumerationProbe("E", ENCLOSURE, &unused)))));
    // Without a device the type cannot be known, and the description falls back to the short form.
    EXPECT_EQ(defaultOnly,
              ArgumentDescriptionTest::describe(operation.pCapabilityImpl(Core::DevicePtr())));
}

// Available while the owning array controller's status is OK.
TEST(WriteStorageReenumerate, AvailableWhileTheControllerStatusIsOK) {
    const struct {
        // A controller without any status is treated like one that failed, not like one that is
        // OK.
        const char *status; // nullptr: none
        bool available;
    } rows[] = {
        {"ATTR_VALUE_STATUS_OK", true},
        {"ATTR_VALUE_STATUS_FAILED", false},
        {nullptr, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.status != nullptr ? row.status : "no status");
        ProbeTree tree(true);
        if (row.status != nullptr)
            tree.controller->addAttribute(Core::AttributePair(SM::ArrayController::ATTR_NAME_STATUS,
                                                              Core::AttributeValue(row.status)));
        Operations::WriteStorageReenumerate operation;
        // C carries the status itself. E3 has none and lies two levels further down, so its
        // verdict has to come from the controller above it.
        for (const char *key : {"C", "E3"}) {
            Core::FilterReturn verdict =
                operation.pFilterImpl()->apply(tree.probe(key).GetSharedThis());
            EXPECT_EQ(row.available, verdict.available) << key;
            // An available verdict has no reason, which reads as an empty string here; an
            // unavailable one carries both the reason and a comment.
            EXPECT_EQ(row.available ? "" : "ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_STATUS_NOT_OK",
                      verdict.getAttributeAsString(
                          KM::UnavailableOperationReason::ATTR_NAME_UNAVAILABLE_REASON))
                << key;
            EXPECT_EQ(row.available ? "" : "Controller attr ATTR_NAME_STATUS is not OK",
                      verdict.getAttributeAsString(
                          KM::UnavailableOperationReason::ATTR_NAME_UNAVAILABLE_REASON_COMMENT))
                << key;
        }
    }
}

// --- on a simulated controller ---------------------------------------------------------------

namespace {

// Logical drives on the simulated controller and the storage operations as
// the registration enables them, with the re-enumeration write enabled on
// array controllers.
class ReenumerateScopeTest : public PhysicalDriveTest::PhysicalDriveBench {
protected:
    // The logical drives the controller lists and the drives present.
    void configure(const std::vector<uint8_t> &logical, const std::vector<uint16_t> &drives) {
        // Replaces the whole configuration rather than adding to it, so a drive or logical drive
        // missing from the arguments is gone from the controller. The replies set by
        // setLogicalDrive are left alone and must be changed separately.
        ctrl->physical.clear();
        for (uint16_t n : drives)
            ctrl->physical.push_back(Sim::SimPhysicalLun::drive(n));
        ctrl->logical.clear();
        // The sixteen-byte value differs per logical drive: drive 2 gets the fill 0xA2.
        for (uint8_t j : logical)
            ctrl->logical.push_back(Sim::SimLogicalLun::local(j, Sim::Bytes(16, 0xA0 + j)));
        PhysicalDriveTest::Identify identify;
        // The identify reply has to agree with the lists above: configured is the number of
        // logical drives and present the set of drive numbers.
        identify.configured = static_cast<uint8_t>(logical.size());
        identify.present = std::set<unsigned>(drives.begin(), drives.end());
        ctrl->setBmicReply(LogicalConfigTest::IDENTIFY, identify.bytes());
        // The device holds the count as text in an attribute of its own, so it is set here to
        // match the new list.
        SchemaTest::setText(*controllerDevice, SM::ArrayController::ATTR_NAME_LOGICAL_DRIVE_COUNT,
                            std::to_string(logical.size()));
    }
    // Logical drive j on the data drives given; none: not configured.
    void setLogicalDrive(uint16_t j, std::vector<unsigned> data) {
        LogicalConfigTest::Config config;
        config.data = data;
        // An empty list of data drives gives 0, the mark of a logical drive that is not
        // configured; any other list gives 1.
        config.assigned = data.empty() ? 0 : 1;
        // Replies are stored per logical drive number, so a later call for the same j replaces
        // that drive's answer only.
        ctrl->setBmicReply(LogicalConfigTest::SENSE_CONFIG, 0, j, config.bytes());
        ctrl->setBmicReply(LogicalConfigTest::SENSE_STATUS, 0, j,
                           LogicalConfigTest::Status().bytes());
    }
    Core::OperationReturn reenumerate(const char *scope) {
        // Goes through the registered operation as offered on the controller, so the operation
        // must be registered and enabled first and the controller status must be OK.
        return RegistrationTest::performOffered(controllerDevice,
                                                SM::Device::OPERATION_WRITE_REENUMERATE,
                                                "ATTR_NAME_REENUMERATE_TYPE", scope);
    }
    // "array n: its logical drives", per array in child order.
    std::vector<std::string> logicalConfiguration() {
        std::vector<std::string> out;
        for (Schema::Array *array : LogicalConfigTest::arraysOf(controllerDevice)) {
            std::string line = "array " + std::to_string(array->getArrayNumber()) + ":";
            // Children of an array that are not logical drives are passed over. An array left
            // without any still gives a line, such as "array 0:".
            for (Core::Device *child : SchemaTest::childrenOf(*array))
                if (Schema::LogicalDrive *drive = dynamic_cast<Schema::LogicalDrive *>(child))
                    line += " " + std::to_string(drive->getDriveNumber());
            out.push_back(line);
        }
        return out;
    }
    std::vector<unsigned> physicalDrives() {
        // Reads the drives that hang on the device tree, not those the simulator has, which is
        // what lets a pulled drive still appear.
        return PhysicalDriveTest::numbersOf(PhysicalDriveTest::drivesOf(*controllerDevice));
    }
};

typedef std::vector<std::string> Arrays;
typedef std::vector<unsigned> Drives;

} // namespace

// Logical drives 0 and 1 share drives 0 and 1, logical drive 2 is on drives 2
// and 3, drive 4 is unassigned. After logical drive 1 was deleted and drive 4
// pulled, LOGICAL drops
// the logical drive and keeps every child of the controller, the pulled drive
// included; the full re-enumeration afterwards drops the drive too.
TEST_F(ReenumerateScopeTest, LogicalScopeKeepsTheControllersChildren) {
    // Registration and enabling are kept out of the process that runs the other tests.
    TestUtil::inFreshProcess([&] {
        Interface::StorageMod::registerOperations();
        ASSERT_TRUE(EnableOperation(deviceTypeName<Schema::ArrayController>(),
                                    SM::Device::OPERATION_WRITE_REENUMERATE));
        allowUnansweredRequests("the controller's other discoveries find nothing here");
        // The write's filter makes it unavailable unless the controller status is OK.
        SchemaTest::setText(*controllerDevice, SM::ArrayController::ATTR_NAME_STATUS,
                            SM::ArrayController::ATTR_VALUE_STATUS_OK);
        // Five drives and three logical drives are listed first; the data drives of each logical
        // drive then decide the arrays, {0, 1} for the first two and {2, 3} for the third.
        configure({0, 1, 2}, {0, 1, 2, 3, 4});
        setLogicalDrive(0, {0, 1});
        setLogicalDrive(1, {0, 1});
        setLogicalDrive(2, {2, 3});
        // A full re-enumeration builds the starting tree. The checks on it are ASSERTs because the
        // comparisons further down mean nothing without this state.
        ASSERT_TRUE(reenumerate("ATTR_VALUE_REENUMERATE_TYPE_DEFAULT").isSuccess());
        // The extra parentheses are needed: the preprocessor would otherwise split the macro
        // argument at the comma inside the braces.
        ASSERT_EQ((Arrays{"array 0: 0 1", "array 1: 2"}), logicalConfiguration());
        ASSERT_EQ((Drives{0, 1, 2, 3, 4}), physicalDrives());

        // Both changes reach the simulator together, so the next two re-enumerations see the same
        // hardware and differ in scope only.
        configure({0, 2}, {0, 1, 2, 3});
        setLogicalDrive(1, {});
        EXPECT_TRUE(reenumerate("ATTR_VALUE_REENUMERATE_TYPE_LOGICAL").isSuccess());
        // Logical drive 1 goes because array 0 marks its children stale and it is not found again;
        // drive 0 is rediscovered, and both arrays remain.
        EXPECT_EQ((Arrays{"array 0: 0", "array 1: 2"}), logicalConfiguration());
        // Drive 4 is still listed although the simulator no longer has it: this scope neither
        // marks the controller's children stale nor runs the physical drive discovery.
        EXPECT_EQ((Drives{0, 1, 2, 3, 4}), physicalDrives());

        EXPECT_TRUE(reenumerate("ATTR_VALUE_REENUMERATE_TYPE_DEFAULT").isSuccess());
        EXPECT_EQ((Arrays{"array 0: 0", "array 1: 2"}), logicalConfiguration());
        // With the hardware unchanged since the logical run, the loss of drive 4 now shows that it
        // was the scope that kept it before.
        EXPECT_EQ((Drives{0, 1, 2, 3}), physicalDrives());
    });
}
