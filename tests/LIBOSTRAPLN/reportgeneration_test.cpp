#include "libostrapln.h"
#include "plnglobals.h"
#include "reportgenerator.h"

#include "LIBOSTRAPLN/reportframetestsupport.h"
#include "STORAGEMOD/operations/discoverytestsupport.h"
#include "simtest/simmachinetest.h"
#include "testutil/faketime.h"
#include "testutil/freshprocess.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace FrameTest;

namespace {

// R (module root)
//   A1 (controller): cage { P1, P2 }, L1
//   A10 (controller): P3
//   F1 (failed controller): P4
//   H1 (adapter): P5 (non-array drive), A7 (a controller below an adapter)
//   E1 (enclosure)
struct GenerationTree {
    CallLog log;
    Core::DevicePtr holder, root, a1, a10, f1, h1, cage;

    GenerationTree() {
        // A device holds the module root, so that the root's children find
        // it as their parent (a parent link is the holder's entry).
        holder = device("HOLDER", "X");
        root = add(holder, device(TYPE_ROOT, "R", &log));
        a1 = add(root, device(TYPE_AC, "A1", &log));
        cage = add(a1, device(TYPE_CAGE, "C1", &log));
        add(cage, device(TYPE_PD, "P1"));
        add(cage, device(TYPE_PD, "P2"));
        add(a1, device(TYPE_LD, "L1"));
        a10 = add(root, device(TYPE_AC, "A10", &log));
        add(a10, device(TYPE_PD, "P3"));
        f1 = add(root, device(TYPE_FAILED, "F1", &log));
        add(f1, device(TYPE_PD, "P4"));
        h1 = add(root, device(TYPE_HBA, "H1", &log));
        add(h1, device(TYPE_OTHER_PD, "P5"));
        add(h1, device(TYPE_AC, "A7"));
        add(root, device(TYPE_ENCLOSURE, "E1", &log));
    }
};

struct CountCase {
    const char *selection;
    uint32_t fromRoot;
};

// Whole tree: A1 4 (the cage counts 0, its drives do), A10 2, F1 2, H1 3,
// E1 1. A top-level controller outside the selection counts nothing below it
// either; the adapter (and the controller below it) always count. Ids are
// compared whole: A10 does not select A1.
const std::vector<CountCase> COUNT_CASES = {
    {"", 12},  {"A1", 8}, {"A10", 6}, {"A1,A10", 10},   {"A10,A1", 10},
    {"F1", 6}, {"X", 4},  {"A", 4},   {"A1,F1,H1", 10}, {"H1", 4},
};

const std::string MODULE_VERSION = "Diagnostic Module Version=5.10.44.0 2021-01-20";
// The local time of the fixed clock, as the header shows it.
const std::string GENERATION_TIME = "MetaProperty Time Generated=Tuesday March 05, 2024 2:07:09PM";

// Runs the report on the tree as the library's tree.
bool generate(OSTRAPLN_PRIVATE::CReportGenerator &generator, const Core::DevicePtr &root,
              OSTRAPLN_PRIVATE::KVRStateReporter *reporter, const std::string &selection,
              bool ssd = false) {
    OSTRAPLN_PRIVATE::PLNGlobals.m_root = root;
    return generator.GenerateReport(reporter, selection, false, ssd);
}

class GenerationOnSimulatedSystem : public Sim::SimMachineTest {};

} // namespace

TEST(ReportGeneration, CountDevicesFollowsTypesAndSelection) {
    GenerationTree tree;
    OSTRAPLN_PRIVATE::CReportGenerator generator;
    for (const CountCase &c : COUNT_CASES)
        EXPECT_EQ(c.fromRoot, generator.countDevices(tree.root, c.selection)) << c.selection;
    EXPECT_EQ(2u, generator.countDevices(tree.cage, "A10")) << "only top-level controllers test";
    EXPECT_EQ(0u, generator.countDevices(tree.a1, "A10"));
    EXPECT_EQ(0u, generator.countDevices(Core::DevicePtr(), ""));
}

// The whole-tree count answers again only while nothing was changed: after
// each change to the tree (a device added or removed, a type changed through
// the store or through a writable position) it equals a fresh walk, and a
// cached answer is never handed out for another root or selection.
TEST(ReportGeneration, CountTreeFollowsEveryChangeOfTheTree) {
    GenerationTree tree;
    OSTRAPLN_PRIVATE::CReportGenerator generator;
    Core::DevicePtr extra;
    const std::string typeName = Interface::KORALMod::Device::ATTR_NAME_TYPE;
    const struct {
        const char *step;
        std::function<void()> change;
        uint32_t whole;
    } steps[] = {
        {"as built", [] {}, 12},
        {"asked again", [] {}, 12},
        {"a drive added", [&] { extra = add(tree.a10, device(TYPE_PD, "P6")); }, 13},
        {"its type changed",
         [&] {
             extra->addAttribute(Core::AttributePair(typeName, Core::AttributeValue(TYPE_CAGE)));
         },
         12},
        {"its type changed back through a writable position",
         [&] {
             for (Core::AttributeSource::iterator it = extra->attributesBegin();
                  it != extra->attributesEnd(); ++it)
                 if (it->first == typeName)
                     it->second = Core::AttributeValue(std::string(TYPE_PD));
         },
         13},
        {"its type removed", [&] { extra->removeAttribute(typeName); }, 12},
        {"the cage removed", [&] { tree.a1->RemoveDevice(tree.cage); }, 10},
    };
    // Each step starts from an answer kept for the whole tree.
    generator.countTree(tree.root, "");
    for (const auto &step : steps) {
        step.change();
        EXPECT_EQ(step.whole, generator.countTree(tree.root, "")) << step.step;
        EXPECT_EQ(generator.countDevices(tree.root, ""), generator.countTree(tree.root, ""))
            << step.step;
        EXPECT_EQ(generator.countDevices(tree.root, "A1"), generator.countTree(tree.root, "A1"))
            << step.step;
        EXPECT_EQ(generator.countDevices(tree.a10, ""), generator.countTree(tree.a10, ""))
            << step.step;
        generator.countTree(tree.root, "");
    }
}

// The selected children of the root are re-enumerated with the report's
// predicate, in the order of the tree, not of the selection text; the header
// properties come in their order, the root named after the report.
TEST(ReportGeneration, HeadersAndSelectedControllersInTreeOrder) {
    TreeGuard guard;
    TestUtil::FakeTime clock;
    GenerationTree tree;
    OSTRAPLN_PRIVATE::CReportGenerator generator;
    generator.m_versionLabel = "KVR Version";
    generator.m_versionText = "1.2.3.4 test";
    RecordingReporter reporter;
    EXPECT_TRUE(generate(generator, tree.root, &reporter, "A10,F1,A1"));
    EXPECT_EQ((std::vector<std::string>{"A1:report", "A10:report", "F1:report"}),
              tree.log.entries());
    EXPECT_EQ("KVRReport", OSTRAPLN_PRIVATE::PropertyFactory::GetRoot(std::string())->GetName());
    // The headers come first; after them the section walk's node of the
    // failed controller (the controllers that answer add none here).
    EXPECT_EQ(
        (std::vector<std::string>{"MetaProperty KVR Version=1.2.3.4 test",
                                  "MetaProperty " + MODULE_VERSION, GENERATION_TIME, "Device F1="}),
        reportHeaders());
    // The first report is all zeros, then one after the header, one with the
    // total, the section walk's own reports, and one at the end (no report
    // after a selection's re-enumeration).
    ASSERT_LT(4u, reporter.calls.size()) << "the walk reports too";
    EXPECT_EQ(0u, reporter.calls[0].devicesTotal + reporter.calls[0].controllersSeen);
    EXPECT_EQ("", reporter.calls[0].controllerText);
    EXPECT_EQ(12u, reporter.calls[2].devicesTotal);
    EXPECT_EQ(0u, reporter.calls[2].devicesReported);
    EXPECT_EQ(12u, reporter.calls.back().devicesTotal);

    // A10 alone does not take A1 (ids compared whole).
    RecordingReporter second;
    EXPECT_TRUE(generate(generator, tree.root, &second, "A10"));
    EXPECT_EQ((std::vector<std::string>{"A1:report", "A10:report", "F1:report", "A10:report"}),
              tree.log.entries());
    EXPECT_EQ(6u, second.calls.back().devicesTotal);
}

// Without a selection the whole root is re-enumerated once, with one
// progress report after it; the SSD report's root has its own name, and a
// version of the root's own is listed before the time.
TEST(ReportGeneration, EmptySelectionReenumeratesTheRootOnce) {
    TreeGuard guard;
    TestUtil::FakeTime clock;
    GenerationTree tree;
    tree.root->addAttribute(
        Core::AttributePair("ATTR_NAME_PALISKO_VERSION", Core::AttributeValue(std::string("9.1"))));
    OSTRAPLN_PRIVATE::CReportGenerator generator;
    RecordingReporter reporter;
    EXPECT_TRUE(generate(generator, tree.root, &reporter, "", true));
    EXPECT_EQ((std::vector<std::string>{"R:report"}), tree.log.entries());
    EXPECT_EQ("SSDWearGaugeReport",
              OSTRAPLN_PRIVATE::PropertyFactory::GetRoot(std::string())->GetName());
    EXPECT_EQ((std::vector<std::string>{"MetaProperty =", "MetaProperty " + MODULE_VERSION,
                                        "MetaProperty PALISKO Version=9.1", GENERATION_TIME,
                                        "Device F1="}),
              reportHeaders());
    // The frame's reports (zeros first, the total after the re-enumeration)
    // with the section walk's between them.
    ASSERT_LT(5u, reporter.calls.size()) << "the walk reports too";
    EXPECT_EQ(0u, reporter.calls[0].devicesTotal + reporter.calls[0].controllersSeen);
    EXPECT_EQ(12u, reporter.calls.back().devicesTotal);
    EXPECT_TRUE(generator.m_ssdReport);

    // Without a reporter the report goes on; no tree leaves the headers only.
    EXPECT_TRUE(generate(generator, Core::DevicePtr(), nullptr, "A1"));
    EXPECT_EQ("KVRReport", OSTRAPLN_PRIVATE::PropertyFactory::GetRoot(std::string())->GetName());
    EXPECT_EQ(3u, reportHeaders().size());
}

// A stop answer ends nothing early: every selected controller is still
// re-enumerated and the headers built; the result is the last answer.
TEST(ReportGeneration, StopAnswerStillBuildsTheWholeReport) {
    TreeGuard guard;
    // Both reports' headers hold the time: on the real clock a second may
    // pass between them.
    TestUtil::FakeTime clock;
    GenerationTree tree;
    OSTRAPLN_PRIVATE::CReportGenerator generator;
    RecordingReporter going;
    EXPECT_TRUE(generate(generator, tree.root, &going, "A1,H1"));
    const std::vector<std::string> wholeReport = reportHeaders();
    EXPECT_EQ(3u, wholeReport.size()) << "the headers; A1 and H1 add no node here";
    RecordingReporter stopping({false});
    EXPECT_FALSE(generate(generator, tree.root, &stopping, "A1,H1"));
    EXPECT_EQ((std::vector<std::string>{"A1:report", "H1:report", "A1:report", "H1:report"}),
              tree.log.entries());
    EXPECT_EQ(wholeReport, reportHeaders());
    // The frame still makes its four reports, the last with the total (the
    // section walk itself stops reporting once told to stop).
    ASSERT_LT(4u, going.calls.size()) << "the walk reports too";
    ASSERT_LE(4u, stopping.calls.size());
    const uint32_t total = generator.countDevices(tree.root, "A1,H1");
    EXPECT_EQ(8u, total);
    EXPECT_EQ(total, going.calls.back().devicesTotal);
    EXPECT_EQ(total, stopping.calls.back().devicesTotal);
    EXPECT_EQ(total, stopping.calls[2].devicesTotal);

    RecordingReporter firstOnly({false, true});
    EXPECT_TRUE(generate(generator, tree.root, &firstOnly, "A1"));
    EXPECT_EQ(3u, reportHeaders().size());
}

// Each callback recounts the whole tree and reports with no device reported
// yet; the top-level one also counts the controller and names it. Without a
// reporter only the controller count moves.
TEST(ReportGeneration, CallbacksRecountAndReportProgress) {
    TreeGuard guard;
    GenerationTree tree;
    OSTRAPLN_PRIVATE::PLNGlobals.m_root = tree.root;
    OSTRAPLN_PRIVATE::CReportGenerator generator;
    RecordingReporter reporter;
    generator.m_reporter = &reporter;
    generator.m_devicesReported = 3;
    generator.m_deviceText = "drive";

    OSTRAPLN_PRIVATE::CReportGenerator::ReportTopLevelController(tree.a1, &generator, "A1");
    EXPECT_EQ(1u, generator.m_controllersSeen);
    EXPECT_EQ(8u, generator.m_devicesTotal);
    EXPECT_EQ("Zenta RAID Controller", generator.m_controllerText) << "the controller's kind label";
    OSTRAPLN_PRIVATE::CReportGenerator::DiscoverTopLevelController(tree.h1, &generator, "");
    OSTRAPLN_PRIVATE::CReportGenerator::ReportDevice(tree.cage, &generator, "A10");
    ASSERT_EQ(3u, reporter.calls.size());
    const std::vector<uint32_t> totals = {8, 12, 6};
    for (size_t i = 0; i < reporter.calls.size(); ++i) {
        EXPECT_EQ(1u, reporter.calls[i].controllersSeen) << i;
        EXPECT_EQ(totals[i], reporter.calls[i].devicesTotal) << i;
        EXPECT_EQ(0u, reporter.calls[i].devicesReported) << i;
        EXPECT_EQ("Zenta RAID Controller", reporter.calls[i].controllerText) << i;
        EXPECT_EQ("drive", reporter.calls[i].deviceText) << i;
    }

    generator.m_reporter = nullptr;
    generator.m_controllerText = "kept";
    OSTRAPLN_PRIVATE::CReportGenerator::ReportTopLevelController(tree.a10, &generator, "");
    OSTRAPLN_PRIVATE::CReportGenerator::ReportDevice(tree.a10, &generator, "");
    EXPECT_EQ(2u, generator.m_controllersSeen);
    EXPECT_EQ("kept", generator.m_controllerText);
    EXPECT_EQ(6u, generator.m_devicesTotal);
}

TEST(ReportGeneration, FormatReportGivesTheXmlDeclarationAndNothingForOtherCodes) {
    TreeGuard guard;
    OSTRAPLN_PRIVATE::CReportGenerator generator;
    EXPECT_TRUE(generator.GenerateReport(nullptr, "none", false, false));
    const std::string xml = generator.formatReport(OSTRAPLN::FORMAT_XML);
    EXPECT_EQ(0u, xml.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")) << xml;
    for (int format : {7, 4, -1})
        EXPECT_EQ("", generator.formatReport(format)) << format;
}

// The mixed machine, as the report library sees it after Initialize: the
// report re-enumerates it with the report's predicate, its callbacks count
// the controllers, and the total is the tree's count for the selection.
TEST_F(GenerationOnSimulatedSystem, ReportOverTheWholeTreeAndOverTwoControllers) {
    DiscoveryTest::buildMixedMachine(*this, false);
    TestUtil::inFreshProcess([] {
        OSTRAPLN::Initialize(false, false, true, nullptr);
        OSTRAPLN_PRIVATE::_PLNGlobals &globals = OSTRAPLN_PRIVATE::PLNGlobals;
        OSTRAPLN_PRIVATE::CReportGenerator &generator = globals.m_reportHelper.m_generator;
        const Common::vector<std::string> controllers =
            OSTRAPLN::ListDevices(OSTRAPLN::PLNClassAllDevices);
        ASSERT_EQ(2u, controllers.size());

        RecordingReporter whole;
        EXPECT_TRUE(generator.GenerateReport(&whole, "", false, false));
        // The headers, then the section walk's node of each of the five
        // top-level devices: the failed controller, two controllers and two
        // adapters.
        const std::vector<std::string> nodes = reportHeaders();
        ASSERT_EQ(8u, nodes.size());
        EXPECT_EQ((std::vector<std::string>{"MetaProperty KVR Version=5.10.44.0 2021-01-20",
                                            "MetaProperty " + MODULE_VERSION, GENERATION_TIME}),
                  std::vector<std::string>(nodes.begin(), nodes.begin() + 3));
        for (std::size_t i = 3; i < nodes.size(); ++i)
            EXPECT_EQ(0u, nodes[i].find("Device ")) << nodes[i];
        ASSERT_LE(5u, whole.calls.size());
        EXPECT_EQ(0u, whole.calls.front().controllersSeen + whole.calls.front().devicesTotal);
        const uint32_t total = generator.countDevices(globals.m_root, "");
        EXPECT_LE(5u, total) << "three controllers and two adapters at least";
        EXPECT_EQ(total, whole.calls.back().devicesTotal);
        EXPECT_LE(2u, whole.calls.back().controllersSeen) << "both answering controllers";

        const std::string both = controllers[0] + "," + controllers[1];
        RecordingReporter two;
        EXPECT_TRUE(generator.GenerateReport(&two, both, false, false));
        EXPECT_EQ(generator.countDevices(globals.m_root, both), two.calls.back().devicesTotal);
        EXPECT_GT(total, two.calls.back().devicesTotal) << "the failed controller is left out";
        EXPECT_LE(2u, two.calls.back().controllersSeen);
        EXPECT_EQ("KVRReport",
                  OSTRAPLN_PRIVATE::PropertyFactory::GetRoot(std::string())->GetName());
    });
}
