// Ports, task devices and sensors: the children of an array controller.
// Their ids nest in the owning array controller's; ports merge by number,
// task devices and sensors are replaced on every discovery pass.

#include "schemafailedarraycontroller.h"
#include "schemaport.h"
#include "schemasensor.h"
#include "schematasks.h"

#include "KORALMOD/scriptdiscover.h"
#include "STORAGEMOD/schema/schematestsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace SchemaTest;

} // namespace

// --- ports -----------------------------------------------------------------

TEST(Port, UnattachedIdIsFixed) {
    // The number has no influence on the id until the port has a parent, so two unattached ports
    // cannot be told apart by their ids.
    for (uint16_t number : {uint16_t(0), uint16_t(9)})
        EXPECT_EQ("xxx", Schema::Port("ac", number).UniqueId()) << number;
}

TEST(Port, IdNestsInTheOwningArrayController) {
    Rooted<Owner> tree = ownerInTree("AC:1");
    const std::string c = tree.owner->UniqueId();
    Core::DevicePtr root = tree.root;
    // A failed array controller owns its children just as a working one does, with its own id
    // "FAC:F" as the prefix.
    Core::DevicePtr failed = attach(*root, new Schema::FailedArrayController("F"));
    // This owner has the type CONTROLLER and is no array controller, so the search upwards from
    // its port finds none.
    Common::shared_ptr<Owner> plain = attach(root, new Owner("CONTROLLER", "C:P"));
    // A drive between controller and port. The search has to pass over it, and its own id must not
    // show up in the port's.
    Common::shared_ptr<Standin::Drive> between = attach(*tree.owner, new Standin::Drive("x"));

    const NestingCase cases[] = {
        {"port 0", tree.owner.get(), 0, c + ",Port:0"},
        {"port 65535", tree.owner.get(), 65535, c + ",Port:65535"},
        {"below a failed controller", failed.get(), 1, "FAC:F,Port:1"},
        {"controller further up", between.get(), 2, c + ",Port:2"},
        // Nothing above to own it: the parent stands in.
        {"no controller above", plain.get(), 3, plain->UniqueId() + ",Port:3"},
    };
    for (const NestingCase &k : cases) {
        // The parent has to be there before the id is read, since the id is built from the devices
        // above the port.
        Common::shared_ptr<Schema::Port> port = attach(*k.parent, new Schema::Port("ac", k.number));
        EXPECT_EQ(k.expected, port->UniqueId()) << k.name;
        // The published attribute must agree with UniqueId() once the port is attached; the fixed
        // id from before must not linger in it.
        EXPECT_EQ(k.expected, port->getAttributeAsString(DeviceIds::ATTR_NAME_UNIQUE_ID)) << k.name;
    }
}

TEST(Port, RediscoveredPortMergesByNumber) {
    Rooted<Owner> tree = ownerInTree("AC:1");
    Common::shared_ptr<Schema::Port> kept = attach(*tree.owner, new Schema::Port("a1", 1));
    kept->addAttribute(text("ATTR_NAME_PORT_LOCATION", "internal"));

    Common::shared_ptr<Schema::Port> again(new Schema::Port("another address", 1));
    // The new port has no parent yet, so its id is still "xxx" while the kept one has a nested id.
    // They count as the same device all the same, because ports compare by number. Tasks compare
    // by id, and an unattached clone of a task is therefore not equal to its original.
    EXPECT_TRUE(again->IsSameDevice(kept.get()));
    again->addAttribute(text("ATTR_NAME_PORT_NAME", "1I"));
    // The addition finds port 1 already there and merges into it: the kept object takes over the
    // new name and keeps its old location, and the new object stays outside the tree without a
    // parent. A caller must go on with the kept port after this.
    tree.owner->AddDevice(again);
    // The same address as the kept port but another number, which makes it a second child. The
    // address plays no part in the comparison.
    tree.owner->AddDevice(Common::shared_ptr<Schema::Port>(new Schema::Port("a1", 2)));

    const std::string c = tree.owner->UniqueId();
    EXPECT_EQ((std::vector<std::string>{c + ",Port:1", c + ",Port:2"}), childIds(*tree.owner));
    EXPECT_EQ("internal", kept->getAttributeAsString("ATTR_NAME_PORT_LOCATION"));
    EXPECT_EQ("1I", kept->getAttributeAsString("ATTR_NAME_PORT_NAME"));
    EXPECT_FALSE(again->HasParent());
}

TEST(Port, CloneBelowTheSameControllerHasTheSameId) {
    Rooted<Owner> tree = ownerInTree("AC:1");
    Common::shared_ptr<Schema::Port> port = attach(*tree.owner, new Schema::Port("a", 5));
    Core::DevicePtr copy = port->Clone();
    EXPECT_EQ(5, static_cast<Schema::Port *>(copy.get())->getPortNumber());
    // Below the first controller the copy would be merged into port 5 and never get a parent, so
    // it goes into a second tree with the same controller id.
    Rooted<Owner> twin = ownerInTree("AC:1"); // below another root of its own
    twin.owner->AddDevice(copy);
    EXPECT_EQ(twin.owner->UniqueId() + ",Port:5", copy->UniqueId());
}

TEST(Port, ModeCodesAboveTwoReadAsUnknown) {
    namespace P = Storage::Port;
    // A code selects a text by position, with 0 to 2 known and everything above read as position
    // 3. The return value says whether the two modes differ after that step, not whether the raw
    // codes do: 255 and 1 differ, 4 and 255 do not.
    const struct Case {
        unsigned int mode, pending;
        const char *expectedMode, *expectedPending;
        bool changing;
    } cases[] = {
        {0, 0, P::ATTR_VALUE_PORT_MODE_ZENTAARRAY, P::ATTR_VALUE_PENDING_PORT_MODE_ZENTAARRAY,
         false},
        {1, 2, P::ATTR_VALUE_PORT_MODE_HBA, P::ATTR_VALUE_PENDING_PORT_MODE_MIXED, true},
        {2, 0, P::ATTR_VALUE_PORT_MODE_MIXED, P::ATTR_VALUE_PENDING_PORT_MODE_ZENTAARRAY, true},
        {3, 3, P::ATTR_VALUE_PORT_MODE_UNKNOWN, P::ATTR_VALUE_PENDING_PORT_MODE_UNKNOWN, false},
        // Different codes, both unknown: no change.
        {4, 255, P::ATTR_VALUE_PORT_MODE_UNKNOWN, P::ATTR_VALUE_PENDING_PORT_MODE_UNKNOWN, false},
        {255, 1, P::ATTR_VALUE_PORT_MODE_UNKNOWN, P::ATTR_VALUE_PENDING_PORT_MODE_HBA, true},
    };
    for (const Case &k : cases) {
        // A fresh port for each row, so that a text left by the row before cannot pass for a
        // published one.
        Schema::Port port("a", 0);
        EXPECT_EQ(k.changing, Schema::Port::publishPortMode(port, k.mode, k.pending))
            << k.mode << "/" << k.pending;
        EXPECT_EQ(k.expectedMode, port.getAttributeAsString(P::ATTR_NAME_PORT_MODE))
            << k.mode << "/" << k.pending;
        EXPECT_EQ(k.expectedPending, port.getAttributeAsString(P::ATTR_NAME_PENDING_PORT_MODE))
            << k.mode << "/" << k.pending;
    }
    // The tables are indexed by mode code, with the unknown text last at index 3. Inserting a mode
    // in the middle would change what the existing codes mean.
    EXPECT_STREQ("ATTR_VALUE_PORT_MODE_ZENTAARRAY", Schema::Port::sMode[0]);
    EXPECT_STREQ("ATTR_VALUE_PENDING_PORT_MODE_UNKNOWN", Schema::Port::sPendingMode[3]);
}

// --- task devices and sensors ------------------------------------------------

namespace {

namespace Sensors = Storage::Sensor;
namespace TaskIds = Storage::Tasks;

// Every device made by discovery carries the number of its pass here, which is how the tests tell
// a replaced child from one that was kept.
const char *const PASS = "ATTR_NAME_TEST_PASS";
const char *const TASK_STATUS = "ATTR_NAME_TEST_TASK_STATUS";

// Task and sensor discovery as it runs on an array controller: on every pass
// a fresh task device "SurfaceScan" and one fresh sensor per index, each
// marked with the pass number.
class DiscoverControllerParts : public Core::DeviceOperation, public Script::VisitorController {
public:
    using Core::DeviceOperation::visit;

    DiscoverControllerParts() : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2) {}
    std::string name() override { return "OPERATION_DISCOVER_TEST_CONTROLLER_PARTS"; }
    int type() override { return TYPE_DISCOVER; }

    // The counter goes up first, so the first pass is marked 1. The task is added before the
    // sensors and these by rising index; the expected child lists below depend on that order.
    // Count and status are read afresh on each visit, which lets a test change them between
    // passes.
    Core::OperationReturn visit(Script::Controller &controller) override {
        ++pass;
        const std::string mark = std::to_string(pass);
        Core::DevicePtr task(new Schema::Tasks("address", "SurfaceScan"));
        task->addAttribute(text(TASK_STATUS, taskStatus));
        task->addAttribute(text(PASS, mark));
        controller.AddDevice(task);
        for (uint16_t index = 0; index < sensorCount; ++index) {
            Core::DevicePtr sensor(new Schema::Sensor("address", index));
            sensor->addAttribute(text(Sensors::ATTR_NAME_SENSOR_ID, std::to_string(index)));
            // Text is joined here, not added up: pass 2 gives the reading "20", so the reading
            // also differs from pass to pass.
            sensor->addAttribute(text(Sensors::ATTR_NAME_SENSOR_CURRENT_VALUE, mark + "0"));
            sensor->addAttribute(text(PASS, mark));
            controller.AddDevice(sensor);
        }
        return Core::OperationReturn();
    }

    int pass = 0;
    uint16_t sensorCount = 2;
    std::string taskStatus = TaskIds::ATTR_VALUE_TASK_STATUS_RUNNING;
};

class ReplacedChildren : public ::testing::Test {
protected:
    // The registries are shared by the whole process and are emptied before anything is
    // registered, or operations left by another test would run in these passes too. The operation
    // must be enabled before the first discovery pass, since it is what creates the children.
    void SetUp() override {
        Script::clearRegistries();
        root = Script::Root::make();
        controller = Common::shared_ptr<Script::Controller>(new Script::Controller("1"));
        // Marks the device as an array controller, the kind of owner that task and sensor ids nest
        // in.
        controller->addAttribute(text(DeviceIds::ATTR_NAME_TYPE,
                                      Storage::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER));
        root->AddDevice(controller);
        // The fixture keeps its own pointer to the registered operation, so a change made through
        // it takes effect on the next pass.
        discover = Common::shared_ptr<DiscoverControllerParts>(new DiscoverControllerParts);
        Script::enable<Script::Controller>(discover);
    }
    // Takes the operation out again, so that it does not act on the controllers of later tests.
    void TearDown() override { Script::clearRegistries(); }

    // One call is one pass: the operation visits the controller once and its counter goes up by
    // one.
    void discoveryPass() {
        Core::Device::ReenumeratePredicate defaults;
        controller->Reenumerate(defaults);
    }
    // "uniqueId pass" of every child.
    std::vector<std::string> children() {
        // The children are listed in the order the controller holds them and are not sorted, so
        // the comparisons check their order as well as their ids. A child left over from an older
        // pass shows up as an extra entry with a lower number.
        std::vector<std::string> out;
        for (Core::DeviceList::iterator it = controller->ChildrenBegin();
             it != controller->ChildrenEnd(); ++it)
            out.push_back((*it)->UniqueId() + " " + (*it)->getAttributeAsString(PASS));
        return out;
    }

    Core::DevicePtr root;
    Common::shared_ptr<Script::Controller> controller;
    Common::shared_ptr<DiscoverControllerParts> discover;
};

} // namespace

TEST(Tasks, UnattachedTasksHaveTheFixedIdAndCompareEqual) {
    Schema::Tasks scan("a", "SurfaceScan"), other("b", "Other");
    EXPECT_EQ("xxx", scan.UniqueId());
    EXPECT_EQ("xxx", other.UniqueId());
    // Tasks compare by id and class. Both ids are the fixed one, so two tasks with different names
    // count as equal until they are attached.
    EXPECT_TRUE(scan.IsSameDevice(&other));
    // Same id text, another class.
    Schema::Sensor sensor("a", 0);
    EXPECT_EQ(scan.UniqueId(), sensor.UniqueId());
    // The class is checked in both directions, because each side brings its own comparison.
    EXPECT_FALSE(scan.IsSameDevice(&sensor));
    EXPECT_FALSE(sensor.IsSameDevice(&scan));
}

TEST(Tasks, IdNestsTheNameInTheOwningArrayController) {
    Rooted<Owner> tree = ownerInTree("AC:1");
    const std::string c = tree.owner->UniqueId();
    Common::shared_ptr<Schema::Tasks> scan =
        attach(*tree.owner, new Schema::Tasks("a", "SurfaceScan"));
    Common::shared_ptr<Schema::Tasks> other =
        attach(*tree.owner, new Schema::Tasks("a", "Rebuild"));
    EXPECT_EQ(c + ",Task:SurfaceScan", scan->UniqueId());
    EXPECT_EQ(c + ",Task:Rebuild", other->UniqueId());
    // Below the same controller the name alone keeps two tasks apart; their addresses are equal
    // here.
    EXPECT_FALSE(scan->IsSameDevice(other.get()));
    EXPECT_EQ("SurfaceScan", scan->getTaskName());

    // The failed controller hangs directly below the root, so its id stands alone at the front of
    // the task's id.
    Core::DevicePtr failed = attach(*tree.root, new Schema::FailedArrayController("F"));
    EXPECT_EQ("FAC:F,Task:SurfaceScan",
              attach(*failed, new Schema::Tasks("a", "SurfaceScan"))->UniqueId());

    // A clone keeps the name and, below the same controller, the id; the two
    // then compare equal.
    Core::DevicePtr copy = scan->Clone();
    // The clone comes without a parent. Its id is the fixed one and differs from that of the
    // attached original, so the two are not equal yet.
    EXPECT_EQ("xxx", copy->UniqueId());
    EXPECT_FALSE(copy->IsSameDevice(scan.get()));
    // The copy itself gets a parent here, where an equal port would have been merged and left out.
    // Otherwise its id would still be "xxx" below.
    tree.owner->AddDevice(copy);
    EXPECT_EQ(c + ",Task:SurfaceScan", copy->UniqueId());
    EXPECT_TRUE(copy->IsSameDevice(scan.get()));
}

TEST(Tasks, TwoUnrelatedParentsGiveTwoIds) {
    Core::DevicePtr root = makeRoot();
    // Neither owner is an array controller, so each task takes its parent's id as the prefix.
    // Without that, two tasks of the same name would share one id.
    Common::shared_ptr<Owner> a = attach(root, new Owner("CONTROLLER", "C:A"));
    Common::shared_ptr<Owner> b = attach(root, new Owner("CONTROLLER", "C:B"));
    std::string first = attach(*a, new Schema::Tasks("x", "SurfaceScan"))->UniqueId();
    std::string second = attach(*b, new Schema::Tasks("x", "SurfaceScan"))->UniqueId();
    EXPECT_EQ(a->UniqueId() + ",Task:SurfaceScan", first);
    EXPECT_NE(first, second);
}

TEST(Sensor, UnattachedSensorsHaveTheFixedIdAndCompareEqual) {
    Schema::Sensor first("a", 0), last("b", 65535);
    EXPECT_EQ("xxx", first.UniqueId());
    EXPECT_EQ("xxx", last.UniqueId());
    // Indexes 0 and 65535 compare equal because the index enters the comparison only through the
    // id, which is fixed without a parent.
    EXPECT_TRUE(first.IsSameDevice(&last));
    EXPECT_EQ(65535, last.getSensorIndex());
}

TEST(Sensor, IdNestsTheIndexInTheOwningArrayController) {
    Rooted<Owner> tree = ownerInTree("AC:1");
    const std::string c = tree.owner->UniqueId();
    // The indexes include both ends of the 16-bit range; 65535 must appear as written and not as a
    // negative number.
    const struct {
        uint16_t index;
        std::string expected;
    } cases[] = {{0, c + ",Sensor:0"}, {7, c + ",Sensor:7"}, {65535, c + ",Sensor:65535"}};
    for (const auto &k : cases) {
        Common::shared_ptr<Schema::Sensor> sensor =
            attach(*tree.owner, new Schema::Sensor("a", k.index));
        EXPECT_EQ(k.expected, sensor->UniqueId()) << k.index;
        Core::DevicePtr copy = sensor->Clone();
        tree.owner->AddDevice(copy);
        EXPECT_EQ(k.expected, copy->UniqueId()) << k.index;
        // The clone carries the index along, so below the same controller it ends up with the same
        // id and equals the original.
        EXPECT_TRUE(copy->IsSameDevice(sensor.get())) << k.index;
    }
}

TEST_F(ReplacedChildren, EveryPassReplacesTheTaskAndTheSensors) {
    const std::string c = controller->UniqueId();
    discoveryPass();
    EXPECT_EQ(
        (std::vector<std::string>{c + ",Task:SurfaceScan 1", c + ",Sensor:0 1", c + ",Sensor:1 1"}),
        children());

    // Changed between the passes, so a task kept from the first one would still report RUNNING.
    discover->taskStatus = TaskIds::ATTR_VALUE_TASK_STATUS_STOPPED;
    discoveryPass();
    // One of each, all from the second pass, with its readings only.
    EXPECT_EQ(
        (std::vector<std::string>{c + ",Task:SurfaceScan 2", c + ",Sensor:0 2", c + ",Sensor:1 2"}),
        children());
    // The first child is the task, because the operation adds it ahead of the sensors.
    Core::DeviceList::iterator task = controller->ChildrenBegin();
    EXPECT_EQ(TaskIds::ATTR_VALUE_TASK_STATUS_STOPPED, (*task)->getAttributeAsString(TASK_STATUS));
    EXPECT_EQ(c + ",Task:SurfaceScan",
              (*task)->getAttributeAsString(DeviceIds::ATTR_NAME_UNIQUE_ID));

    // A sensor the controller no longer reports is gone after the next pass.
    discover->sensorCount = 1;
    discoveryPass();
    EXPECT_EQ((std::vector<std::string>{c + ",Task:SurfaceScan 3", c + ",Sensor:0 3"}), children());
}
