// The surface-scan task of an array controller from its Sense Surface Status.

#include "STORAGEMOD/operations/logicalconfigtestsupport.h"
#include "STORAGEMOD/schema/schematestsupport.h"

#include "discovertasks.h"
#include "interfacekoralmod.h"
#include "schematasks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Sim::Bytes;
namespace TK = Interface::StorageMod::Tasks;
namespace AC = Interface::StorageMod::ArrayController;
namespace KM = Interface::KORALMod;

// The BMIC command byte under which the tests register their scripted replies and failures.
const uint8_t SURFACE_STATUS = 0x70;

// Builds a zeroed 7168-byte reply with its own size in four bytes at offset 1422 and the delay in
// two bytes at offset 100. A delay of 0x0100 has a zero low byte, so a reader that looked at that
// byte alone would see no delay.
Bytes surfaceStatus(uint16_t delay) {
    Bytes reply(7168, 0);
    BmicTest::putLe(reply, 1422, reply.size(), 4);
    BmicTest::putLe(reply, 100, delay, 2);
    return reply;
}

class TasksTest : public LogicalConfigTest::Bench {
protected:
    void SetUp() override {
        LogicalConfigTest::Bench::SetUp();
        newController();
    }

    Schema::ArrayController &controller() {
        return static_cast<Schema::ArrayController &>(*controllerDevice);
    }

    // Picks the children whose type attribute is that of a task and keeps their order, so a test
    // can count them and take the first or the last.
    std::vector<Core::Device *> tasks() {
        std::vector<Core::Device *> out;
        for (Core::Device *child : SchemaTest::childrenOf(*controllerDevice))
            if (child->hasAttributeValue(KM::Device::ATTR_NAME_TYPE, TK::ATTR_VALUE_TYPE_TASK))
                out.push_back(child);
        return out;
    }
};

TEST(TaskStatus, EverySurfaceDelayBitCounts) {
    EXPECT_STREQ(TK::ATTR_VALUE_TASK_STATUS_STOPPED, Operations::DiscoverTasks::statusOf(0));
    EXPECT_STREQ(TK::ATTR_VALUE_TASK_STATUS_RUNNING, Operations::DiscoverTasks::statusOf(1));
    EXPECT_STREQ(TK::ATTR_VALUE_TASK_STATUS_RUNNING, Operations::DiscoverTasks::statusOf(0x0100));
}

TEST_F(TasksTest, SurfaceDelayValues) {
    struct Row {
        uint16_t delay;
        const char *status;
    } rows[] = {{0, TK::ATTR_VALUE_TASK_STATUS_STOPPED},
                {1, TK::ATTR_VALUE_TASK_STATUS_RUNNING},
                {0x0100, TK::ATTR_VALUE_TASK_STATUS_RUNNING}};
    // Each delay gets its own kernel and controller device, so the count of one task holds per
    // row. ctrl has to be set again before the reply is registered, as it still points to the
    // simulated controller of the row before.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.delay);
        renewKernel(std::to_string(row.delay));
        ctrl = &kernel.emplaceDevice<Sim::SimArrayController>(BmicTest::CISS_NODE);
        newController();
        ctrl->setBmicReply(SURFACE_STATUS, surfaceStatus(row.delay));
        Operations::DiscoverTasks op;
        EXPECT_TRUE(op.visit(controller()).isSuccess());
        // Ends the test unless there is exactly one task, since the checks below index the first
        // element.
        ASSERT_EQ(1u, tasks().size());
        EXPECT_EQ(row.status, tasks()[0]->getAttributeAsString(TK::ATTR_NAME_TASK_STATUS));
        EXPECT_EQ("SurfaceScan", tasks()[0]->getAttributeAsString(TK::ATTR_NAME_TASK_NAME));
        EXPECT_EQ(TK::ATTR_VALUE_TASK_TYPE_SURFACE_SCAN,
                  tasks()[0]->getAttributeAsString(TK::ATTR_NAME_TASK_TYPE));
        EXPECT_EQ(controllerDevice->UniqueId() + ",Task:SurfaceScan", tasks()[0]->UniqueId());
    }
}

TEST_F(TasksTest, AFailedStatusReadKeepsTheTaskWithoutStatusAndIsReported) {
    ctrl->setBmicReply(SURFACE_STATUS, surfaceStatus(5));
    Operations::DiscoverTasks op;
    EXPECT_TRUE(op.visit(controller()).isSuccess());
    ASSERT_EQ(1u, tasks().size());
    // A good read does set the status, so its absence after the second pass can be put down to the
    // failed command.
    EXPECT_TRUE(tasks()[0]->hasAttribute(TK::ATTR_NAME_TASK_STATUS));

    renewKernel("failing");
    ctrl = &kernel.emplaceDevice<Sim::SimArrayController>(BmicTest::CISS_NODE);
    for (int i = 0; i < 16; ++i)
        ctrl->queueBmicAnswer(SURFACE_STATUS, Sim::SimBmicAnswer::checkCondition(5, 0x24, 0));
    allowUnconsumedSteps("not every scripted failure is asked for");
    // newController is not called after this renewal, so the pass visits the same controller
    // device that the first pass gave a task.
    Core::OperationReturn result = op.visit(controller());
    EXPECT_FALSE(result.isSuccess());
    EXPECT_EQ("5", result.getAttributeAsString(KM::OperationReturn::ATTR_NAME_SCSI_SENSE_KEY));
    // The task of this run (the earlier one is dropped by the pass) has no
    // status; the model never merges an unattached task into an old one.
    std::vector<Core::Device *> found = tasks();
    // An empty list must end the test here, because back() on an empty vector is undefined.
    ASSERT_FALSE(found.empty());
    EXPECT_FALSE(found.back()->hasAttribute(TK::ATTR_NAME_TASK_STATUS));
    EXPECT_EQ("SurfaceScan", found.back()->getAttributeAsString(TK::ATTR_NAME_TASK_NAME));
}

TEST_F(TasksTest, OnlyArrayControllersAndNotDuringActivation) {
    Operations::DiscoverTasks op;
    SchemaTest::setText(*controllerDevice, AC::ATTR_NAME_OFA_STATUS,
                        AC::ATTR_VALUE_OFA_STATUS_INITIATE_PENDING);
    // A pending activation leaves the operation available; the flushing state set next withdraws
    // it and names the reason.
    EXPECT_TRUE(op.pFilterImpl()->apply(controllerDevice).available);
    SchemaTest::setText(*controllerDevice, AC::ATTR_NAME_OFA_STATUS,
                        AC::ATTR_VALUE_OFA_STATUS_FLUSHING);
    Core::FilterReturn verdict = op.pFilterImpl()->apply(controllerDevice);
    EXPECT_FALSE(verdict.available);
    EXPECT_EQ(
        "ATTR_VALUE_UNAVAILABLE_REASON_OFA_ACTIVE",
        verdict.getAttributeAsString(KM::UnavailableOperationReason::ATTR_NAME_UNAVAILABLE_REASON));

    // With another type on the device, visit still reports success but must add no child and send
    // no command. The empty command list covers the two filter calls above as well.
    SchemaTest::setText(*controllerDevice, KM::Device::ATTR_NAME_TYPE, "ATTR_VALUE_TYPE_OTHER");
    EXPECT_TRUE(op.visit(controller()).isSuccess());
    EXPECT_TRUE(SchemaTest::childrenOf(*controllerDevice).empty());
    EXPECT_TRUE(ctrl->bmicCommands().empty());
}

} // namespace
