#include "demo/demoserver.h"
#include "demo/demotreesupport.h"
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

class DemoServerTest : public Sim::SimMachineTest {};

} // namespace

// What the demo program shows: the tool finds both controllers with four
// drives each (the first with an enclosure), the SAS adapter with its
// enclosure, processor and three disks, the NVMe drive and the SATA drive,
// through the real discovery.
TEST_F(DemoServerTest, TheToolFindsTheWholeServer) {
    Demo::layOutDemoServer(*this);
    allowUnansweredRequests("the demo server answers what the tool reads, not every probe");
    allowUnconsumedSteps("the demo server answers what the tool reads, not every probe");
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
        EXPECT_EQ(4, below[0][pd]);
        EXPECT_EQ(1, below[0][SM::StorageEnclosure::ATTR_VALUE_TYPE_STORAGE_ENCLOSURE]);
        EXPECT_EQ(4, below[1][pd]);
        EXPECT_EQ(0, below[1][SM::StorageEnclosure::ATTR_VALUE_TYPE_STORAGE_ENCLOSURE]);
        EXPECT_EQ(1, below[2][SM::StorageEnclosure::ATTR_VALUE_TYPE_STORAGE_ENCLOSURE]);
        EXPECT_EQ(1, below[2][SM::SEP::ATTR_VALUE_TYPE_SEP]);
        EXPECT_EQ(3, below[2][other]);
        EXPECT_EQ(1, below[3][other]);
        EXPECT_EQ(1, below[4][other]);
    });
}

// The device error report of the first controller lists the status message
// of its enclosure's failed fan, as the whole report does.
TEST_F(DemoServerTest, TheErrorReportOfTheFirstControllerNamesTheFailedFan) {
    Demo::layOutDemoServer(*this);
    allowUnansweredRequests("the demo server answers what the tool reads, not every probe");
    allowUnconsumedSteps("the demo server answers what the tool reads, not every probe");
    TestUtil::inFreshProcess([] {
        Core::DevicePtr root = Demo::discoverWholeTree();
        ASSERT_TRUE(root->ChildrenBegin() != root->ChildrenEnd());
        Core::DevicePtr controller = *root->ChildrenBegin();
        ASSERT_EQ(Interface::StorageMod::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER,
                  Demo::demoTypeOf(controller));
        const std::string id =
            controller->getAttributeAsString(Interface::KORALMod::Device::ATTR_NAME_UNIQUE_ID);
        OSTRAPLN_PRIVATE::PLNGlobals.m_selectedDevices.push_back(id);
        OSTRAPLN_PRIVATE::PLNGlobals.m_deviceIndex[id] = controller;

        Common::vector<OSTRAPLN::ErrorReportDevice> report = OSTRAPLN::GetErrorReport();
        ASSERT_EQ(1u, report.size());
        EXPECT_EQ(0, report[0].m_severity) << "Critical";
        EXPECT_EQ("One or more fans have failed.", report[0].m_message);
        const Core::DevicePtr enclosure =
            OSTRAPLN_PRIVATE::PLNGlobals.m_deviceIndex[report[0].m_uniqueId];
        ASSERT_FALSE(enclosure.isNull());
        EXPECT_EQ(Interface::StorageMod::StorageEnclosure::ATTR_VALUE_TYPE_STORAGE_ENCLOSURE,
                  Demo::demoTypeOf(enclosure));
    });
}
