#include "reportgenerator.h"

#include "LIBOSTRAPLN/reportwalktestsupport.h"

#include "interfacestoragemod.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using OSTRAPLN_PRIVATE::PropertyComposite;
using WalkTest::WalkAttributes;

namespace ErrorTypes = Interface::StorageMod;

} // namespace

// An entry names the device by its unique id (left out when it has none) and
// its display name, as the presentation service gives it; entries are
// appended in call order and handed back.
TEST(ConsolidatedErrors, EntriesCarryTheDeviceAndTheMessage) {
    OSTRAPLN_PRIVATE::CReportGenerator generator;
    Common::shared_ptr<PropertyComposite> section(new PropertyComposite("Errors"));
    WalkTest::WalkDevicePtr drive = WalkTest::walkDevice(
        ErrorTypes::PhysicalDrive::ATTR_VALUE_TYPE_PHYSICAL_DRIVE, "AC:1,PD:4");
    WalkTest::WalkDevicePtr nameless =
        WalkTest::walkDevice(ErrorTypes::DriveCage::ATTR_VALUE_TYPE_DRIVE_CAGE, "");

    Common::shared_ptr<PropertyComposite> first =
        generator.AddErrorEntry(drive, section, "Drive failed", "Critical");
    Common::shared_ptr<PropertyComposite> second =
        generator.AddErrorEntry(nameless, section, "Cage <hot> & \"loud\"", "Warning");

    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ("Message", first->GetName());
    EXPECT_EQ((WalkAttributes{{"id", "AC:1,PD:4"},
                              {"marketingName", "Physical Drive (0 GB) "},
                              {"message", "Drive failed"},
                              {"severity", "Critical"}}),
              WalkTest::attributesOf(*first));
    EXPECT_EQ((WalkAttributes{{"marketingName", "Drive Cage"},
                              {"message", "Cage <hot> & \"loud\""},
                              {"severity", "Warning"}}),
              WalkTest::attributesOf(*second));
    EXPECT_EQ((std::vector<std::string>{"Message[AC:1,PD:4]", "Message"}),
              WalkTest::outlineOf(*section));
    EXPECT_TRUE(first->HasParent());
    ASSERT_TRUE(section->ChildrenBegin() != section->ChildrenEnd());
    EXPECT_EQ(first.get(), section->ChildrenBegin()->get());
    EXPECT_TRUE(first->ChildrenBegin() == first->ChildrenEnd());
}

// The walk covers the device and every descendant; devices that carry no
// attribute the status rules test raise no message, so the section stays as
// it was, earlier entries kept.
TEST(ConsolidatedErrors, AnalysisOfATreeWithoutMessagesAddsNothing) {
    OSTRAPLN_PRIVATE::CReportGenerator generator;
    WalkTest::WalkDevicePtr controller =
        WalkTest::walkDevice(ErrorTypes::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER, "AC:1");
    WalkTest::WalkDevicePtr cage = WalkTest::under(
        controller, WalkTest::walkDevice(ErrorTypes::DriveCage::ATTR_VALUE_TYPE_DRIVE_CAGE, "C"));
    WalkTest::under(
        cage, WalkTest::walkDevice(ErrorTypes::PhysicalDrive::ATTR_VALUE_TYPE_PHYSICAL_DRIVE, "P"));

    Common::shared_ptr<PropertyComposite> section(new PropertyComposite("Errors"));
    generator.AnalyzeDeviceTree(controller, section);
    EXPECT_TRUE(section->ChildrenBegin() == section->ChildrenEnd());

    generator.AddErrorEntry(cage, section, "earlier", "Info");
    generator.AnalyzeDeviceTree(controller, section);
    EXPECT_EQ((std::vector<std::string>{"Message[C]"}), WalkTest::outlineOf(*section));
    EXPECT_TRUE(section->m_attributes.empty());
}
