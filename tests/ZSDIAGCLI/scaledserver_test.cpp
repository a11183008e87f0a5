#include "demo/demotreesupport.h"
#include "demo/scaledserver.h"
#include "simtest/simmachinetest.h"

#include "libostrapln.h"
#include "plnglobals.h"
#include "testutil/freshprocess.h"

#include "interfacekoralmod.h"
#include "interfacestoragemod.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

class ScaledServerTest : public Sim::SimMachineTest {};

} // namespace

// The benchmark's server as the tool finds it: every drive of controllers
// past 128 drives (the extended drive maps), and each enclosure with its
// processor and four disks behind the SAS adapter.
TEST_F(ScaledServerTest, TheToolFindsEveryControllerDriveAndEnclosure) {
    const Demo::ScaledServer server = Demo::layOutScaledServer(*this, 2, 130, 3);
    EXPECT_EQ(2u, server.controllers.size());
    EXPECT_EQ(2u * 131 + 3 + 3 * 6, server.devices);
    allowUnansweredRequests("the scaled server answers what the tool reads, not every probe");
    allowUnconsumedSteps("the scaled server answers what the tool reads, not every probe");
    TestUtil::inFreshProcess([] {
        const Demo::DemoTreeSummary tree = Demo::summarizeTree(Demo::discoverWholeTree());
        const std::vector<std::string> &types = tree.types;
        std::vector<std::map<std::string, int>> below = tree.below;

        namespace SM = Interface::StorageMod;
        const std::string ac = SM::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER;
        const std::string hba = SM::HostBusAdapter::ATTR_VALUE_TYPE_HBA;
        ASSERT_EQ(std::vector<std::string>({ac, ac, hba, hba, hba}), types);
        const std::string pd = SM::PhysicalDrive::ATTR_VALUE_TYPE_PHYSICAL_DRIVE;
        const std::string other =
            SM::NonZentaArrayPhysicalDrive::ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE;
        EXPECT_EQ(130, below[0][pd]);
        EXPECT_EQ(130, below[1][pd]);
        EXPECT_EQ(3, below[2][SM::StorageEnclosure::ATTR_VALUE_TYPE_STORAGE_ENCLOSURE]);
        EXPECT_EQ(3, below[2][SM::SEP::ATTR_VALUE_TYPE_SEP]);
        EXPECT_EQ(12, below[2][other]);
    });
}
