#include "demo/demoserver.h"
#include "demo/scaledserver.h"
#include "simtest/simmachinetest.h"

#include "cachelogcmds.h"
#include "readphysicaldriveextinfo.h"
#include "readsepinfo.h"
#include "readstorageenclosureinfo.h"
#include "sepflashproducts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

// Every product table that code may replace, each set to a value of its own
// before the demo is laid out: a set-up that writes any of them, even with
// the shipped values, leaves a different value behind. The shipped tables
// are put back afterwards.
class DemoTablesTest : public Sim::SimMachineTest {
protected:
    void SetUp() override {
        Sim::SimMachineTest::SetUp();
        SEPFlashProducts::setData(&sepProducts);
        sepModels.expanderRevisionModel = "MARKER EXPANDER ";
        Operations::sepInfoModels() = sepModels;
        Operations::ReadPhysicalDriveExtInfo::setMakerFirmwarePrefix("QQ");
        setFarnoskLocalNvramBoardIds({0x12345678u});
        Operations::setEnclosureMarketingNameRows(names, 1);
    }
    void TearDown() override {
        SEPFlashProducts::setData(nullptr);
        Operations::sepInfoModels() = Operations::builtInSepInfoModels();
        Operations::ReadPhysicalDriveExtInfo::setMakerFirmwarePrefix(
            Operations::ReadPhysicalDriveExtInfo::builtInMakerFirmwarePrefix());
        setFarnoskLocalNvramBoardIds(builtInFarnoskLocalNvramBoardIds());
        Operations::setEnclosureMarketingNameRows(nullptr, 0);
        Sim::SimMachineTest::TearDown();
    }

    // What is wrong with the tables after the set-up ran; empty when each
    // still holds the value put there.
    std::vector<std::string> tablesSet() {
        std::vector<std::string> set;
        if (&SEPFlashProducts::data() != &sepProducts)
            set.push_back("the SEP flash product table");
        if (!(Operations::sepInfoModels() == sepModels))
            set.push_back("the SEP information models");
        if (Operations::ReadPhysicalDriveExtInfo::makerFirmwarePrefix() != "QQ")
            set.push_back("the maker's firmware prefix");
        if (farnoskLocalNvramBoardIds() != std::vector<uint32_t>{0x12345678u})
            set.push_back("the FARNOSK boards");
        size_t count = 0;
        if (Operations::enclosureMarketingNameRows(count) != names || count != 1)
            set.push_back("the enclosure marketing names");
        return set;
    }

    SEPFlashProducts::Data sepProducts;
    Operations::SepInfoModels sepModels;
    const Operations::EnclosureMarketingNameRow names[1] = {
        {"MARKER ENCLOSURE", "Marker Enclosure Name"}};
};

} // namespace

// The demo shows what the tool does: laying out the demo server, or a
// scaled server, sets none of the product tables.
TEST_F(DemoTablesTest, LayingOutTheDemoSetsNoProductTable) {
    Demo::layOutDemoServer(*this);
    EXPECT_EQ(std::vector<std::string>{}, tablesSet());
    allowUnansweredRequests("the layout alone sends nothing");
    allowUnconsumedSteps("the layout alone sends nothing");
}

TEST_F(DemoTablesTest, LayingOutAScaledServerSetsNoProductTable) {
    Demo::layOutScaledServer(*this, 2, 4, 2);
    EXPECT_EQ(std::vector<std::string>{}, tablesSet());
    allowUnansweredRequests("the layout alone sends nothing");
    allowUnconsumedSteps("the layout alone sends nothing");
}
