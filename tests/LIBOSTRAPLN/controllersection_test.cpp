#include "devicereportnode.h"
#include "libostrapln.h"
#include "ostrapersonality.h"
#include "plnglobals.h"
#include "reportgenerator.h"

#include "LIBOSTRAPLN/reportwalktestsupport.h"
#include "STORAGEMOD/operations/discoverytestsupport.h"
#include "demo/reporttrees.h"
#include "simtest/simmachinetest.h"
#include "testutil/freshprocess.h"

#include "devicefinder.h"
#include "drivelocationhint.h"
#include "driveworkloadidentifiers.h"
#include "interfacediagnosticmod.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "schemaarraycontroller.h"
#include "schemaphysicaldrive.h"
#include "storageidentifiers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using OSTRAPLN_PRIVATE::PropertyComposite;
using WalkTest::ProgressCall;
using WalkTest::under;
using WalkTest::WalkAttributes;
using WalkTest::walkDevice;
using WalkTest::WalkDevicePtr;

namespace ST = Interface::StorageMod;
namespace SectionPD = Interface::StorageMod::PhysicalDrive;
namespace SectionLoad = Interface::DiagnosticMod::PhysicalDrive;
namespace SectionNames = OSTRAPERSONALITY;

const std::string SEC_DIAG =
    Interface::DiagnosticMod::ArrayController::OPERATION_READ_DEVICE_DIAGNOSTIC_INFO;
const std::string SEC_CONFIG =
    Interface::DiagnosticMod::ArrayController::OPERATION_READ_CONFIGURATION_DATA;
const std::string SEC_EXTRA = SectionLoad::OPERATION_READ_PHYSICAL_DRIVE_EXTRA_INFO;

const std::string SEC_AC = ST::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER;
const std::string SEC_FAC = ST::FailedArrayController::ATTR_VALUE_TYPE_FAILED_ARRAY_CONTROLLER;
const std::string SEC_HBA = ST::HostBusAdapter::ATTR_VALUE_TYPE_HBA;
const std::string SEC_ARRAY = ST::Array::ATTR_VALUE_TYPE_ARRAY;
const std::string SEC_LD = ST::LogicalDrive::ATTR_VALUE_TYPE_LOGICAL_DRIVE;
const std::string SEC_PD = ST::PhysicalDrive::ATTR_VALUE_TYPE_PHYSICAL_DRIVE;
const std::string SEC_NZPD =
    ST::NonZentaArrayPhysicalDrive::ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE;
const std::string SEC_ENCLOSURE = ST::StorageEnclosure::ATTR_VALUE_TYPE_STORAGE_ENCLOSURE;
const std::string SEC_EXPANDER = ST::Expander::ATTR_VALUE_TYPE_EXPANDER;
const std::string SEC_CAGE = ST::DriveCage::ATTR_VALUE_TYPE_DRIVE_CAGE;

const char *const SEC_FAILURE = Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_FAILURE;

// The properties of an adapter's information in the report, each with the
// attribute it shows (null: always shown).
struct SectionAdapterRow {
    const char *label;
    const char *attribute;
};
const SectionAdapterRow SECTION_ADAPTER_INFO[] = {
    {"Marketing Name", "ATTR_NAME_MARKETING_NAME"},
    {"Adapter Type", nullptr},
    {"Serial Number", "ATTR_NAME_SERIAL_NUMBER"},
    {"Firmware Version", "ATTR_NAME_FIRMWARE_VERSION"},
    {"Option ROM Version", "ATTR_NAME_OPTION_ROM_VERSION"},
    {"PCI Bus", "ATTR_NAME_PCI_BUS"},
    {"PCI Device", "ATTR_NAME_PCI_DEVICE"},
    {"PCI Function", "ATTR_NAME_PCI_FUNCTION"},
    {"PCI Subsystem ID", "ATTR_NAME_SUBSYSTEM_ID"},
    {"IDE Channel", "ATTR_NAME_DEVICE_IDE_CHANNEL"},
};

std::string sectionRan(const std::string &operation, const std::string &id) {
    return operation + "@" + id;
}

// The device of that unique id below the root.
Core::DevicePtr sectionDevice(const Core::DevicePtr &root, const std::string &id) {
    Core::DeviceFinder finder(root);
    finder.addCriterion(Interface::KORALMod::Device::ATTR_NAME_UNIQUE_ID, Core::AttributeValue(id));
    return finder.findFirst(Core::DeviceFinder::DIRECTION_DOWN);
}

// The operations a device may offer, one object per name shared by every
// device as in the registries; the extra-information read comes in a
// succeeding and a failing variant. None of them publishes a diagnostic
// tree, so no device gets a full node; what a device gets is seen from the
// nodes that need none and from the operations run on it.
struct SectionOperations {
    std::vector<std::string> log;
    WalkTest::WalkOperationPtr diagnostic = WalkTest::walkOperation(SEC_DIAG, &log);
    WalkTest::WalkOperationPtr configuration = WalkTest::walkOperation(SEC_CONFIG, &log);
    WalkTest::WalkOperationPtr extra = WalkTest::walkOperation(SEC_EXTRA, &log);
    WalkTest::WalkOperationPtr extraFails = WalkTest::walkOperation(SEC_EXTRA, &log);
    SectionOperations() { extraFails->m_result = Core::OperationReturn(SEC_FAILURE); }

    // A device of a reported type with the diagnostic operation.
    WalkDevicePtr reported(const std::string &type, const std::string &id) {
        WalkDevicePtr device = walkDevice(type, id);
        device->give(diagnostic);
        return device;
    }
    WalkDevicePtr controller(const std::string &id, const std::string &slot) {
        WalkDevicePtr device = reported(SEC_AC, id);
        device->give(configuration).set(ST::ArrayController::ATTR_NAME_SLOT, slot);
        return device;
    }
    // A drive at port, box, bay with a year of workload; interface empty:
    // none set.
    WalkDevicePtr drive(const std::string &type, const std::string &id, const std::string &port,
                        const std::string &bay, const std::string &interface, bool readable) {
        WalkDevicePtr device = reported(type, id);
        device->give(readable ? extra : extraFails)
            .set(SectionPD::ATTR_NAME_PORT, port)
            .set(SectionPD::ATTR_NAME_BOX, "1")
            .set(SectionPD::ATTR_NAME_BAY, bay)
            .set(SectionLoad::ATTR_NAME_WLL_POWER_ON_HOURS, "8760")
            .set(SectionLoad::ATTR_NAME_WLL_TOTAL_LBA_READ, "2000000000")
            .set(SectionLoad::ATTR_NAME_WLL_TOTAL_LBA_WRITTEN, "4000000000");
        if (!interface.empty())
            device->set(SectionPD::ATTR_NAME_INTERFACE, interface);
        return device;
    }
};

// A failed controller with two drives; a controller in slot 3 with an
// enclosure, an array and its logical drive, a drive and a drive cage
// holding a drive; an embedded controller ("0b") with a solid-state and a
// rotating drive; an adapter with a solid-state drive and an expander; an
// adapter with a rotating drive of its own kind and a solid-state drive of
// the array kind.
struct SectionLaidOutSystem : SectionOperations {
    Core::DevicePtr root = DiscoveryTest::newRoot();
    WalkDevicePtr failed = under(root, walkDevice(SEC_FAC, "FAC:1"));
    WalkDevicePtr acA = under(root, controller("AC:A", "3"));
    WalkDevicePtr acB = under(root, controller("AC:B", "0b"));
    WalkDevicePtr hba1 = under(root, reported(SEC_HBA, "HBA:1"));
    WalkDevicePtr hba2 = under(root, reported(SEC_HBA, "HBA:2"));

    SectionLaidOutSystem() {
        under(failed, drive(SEC_PD, "F-P2", "2I", "1", "", true));
        under(failed, drive(SEC_PD, "F-P1", "1I", "1",
                            std::string(SectionPD::ATTR_VALUE_INTERFACE_NVME_SSD) + "_4K", true));
        WalkDevicePtr enclosure = under(acA, reported(SEC_ENCLOSURE, "A-ENC"));
        enclosure->set(SectionPD::ATTR_NAME_PORT, "1E").set(SectionPD::ATTR_NAME_BOX, "2");
        WalkDevicePtr array = under(acA, reported(SEC_ARRAY, "A-ARR"));
        under(array, reported(SEC_LD, "A-LD"));
        under(acA, drive(SEC_PD, "A-P2", "2I", "1", "", false));
        WalkDevicePtr cage = under(acA, walkDevice(SEC_CAGE, "A-CAGE"));
        under(cage, drive(SEC_PD, "A-P1", "1I", "2", "", true));
        under(acB, drive(SEC_PD, "B-P2", "1I", "2", SectionPD::ATTR_VALUE_INTERFACE_SAS, true));
        under(acB, drive(SEC_PD, "B-P1", "1I", "1", SectionPD::ATTR_VALUE_INTERFACE_SAS_SSD, true));
        under(hba1,
              drive(SEC_NZPD, "H-P1", "1I", "1", SectionPD::ATTR_VALUE_INTERFACE_SATA_SSD, true));
        under(hba1, reported(SEC_EXPANDER, "H-EXP"));
        under(hba2,
              drive(SEC_NZPD, "H2-P1", "1I", "1", SectionPD::ATTR_VALUE_INTERFACE_SAS, false));
        under(hba2,
              drive(SEC_PD, "H2-P2", "1I", "2", SectionPD::ATTR_VALUE_INTERFACE_SAS_SSD, false));
    }
};

Common::shared_ptr<PropertyComposite> sectionReportNode() {
    return Common::shared_ptr<PropertyComposite>(new PropertyComposite("KVRReport"));
}

std::vector<std::string> sectionOutline(PropertyComposite &node) {
    return WalkTest::outlineOf(node, "MetaProperty");
}

const char *const SEC_WORKLOAD = "MetaStructure[Workload Information]";

std::string sectionIndented(const std::string &indent, const std::string &line) {
    return indent + line;
}

// The laid-out system as the library's root, a generator and a report node
// to walk into.
struct SectionWalkRun {
    SectionLaidOutSystem system;
    WalkTest::ScopedLibraryRoot libraryRoot{system.root};
    OSTRAPLN_PRIVATE::CReportGenerator generator;
    Common::shared_ptr<PropertyComposite> report = sectionReportNode();

    void walk(const Core::DevicePtr &device, bool console, bool ssd) {
        generator.ReportControllerSection(device, report, console, ssd);
    }
};

} // namespace

// The diagnostic report: every reported device runs its diagnostic
// operation, in the walk's order (arrays first, then the other children by
// port, box and bay below controllers and adapters; tree order below the
// failed controller and the cage). Without diagnostic data only the failed
// controller gets a node of its kind, and each drive with a workload gets a
// node of its own holding its workload section: below the nearest ancestor
// with a node, never inside a controller's or the report's own node.
TEST(ControllerSection, DiagnosticReportVisitsEveryReportedDevice) {
    SectionWalkRun run;
    run.walk(run.system.root, false, false);
    SectionLaidOutSystem &system = run.system;
    PropertyComposite *report = run.report.get();

    EXPECT_EQ(
        (std::vector<std::string>{sectionRan(SEC_DIAG, "F-P2"),  sectionRan(SEC_EXTRA, "F-P2"),
                                  sectionRan(SEC_DIAG, "F-P1"),  sectionRan(SEC_EXTRA, "F-P1"),
                                  sectionRan(SEC_DIAG, "AC:A"),  sectionRan(SEC_DIAG, "A-ARR"),
                                  sectionRan(SEC_DIAG, "A-LD"),  sectionRan(SEC_DIAG, "A-P2"),
                                  sectionRan(SEC_EXTRA, "A-P2"), sectionRan(SEC_DIAG, "A-ENC"),
                                  sectionRan(SEC_DIAG, "A-P1"),  sectionRan(SEC_EXTRA, "A-P1"),
                                  sectionRan(SEC_DIAG, "AC:B"),  sectionRan(SEC_DIAG, "B-P1"),
                                  sectionRan(SEC_EXTRA, "B-P1"), sectionRan(SEC_DIAG, "B-P2"),
                                  sectionRan(SEC_EXTRA, "B-P2"), sectionRan(SEC_DIAG, "HBA:1"),
                                  sectionRan(SEC_DIAG, "H-P1"),  sectionRan(SEC_EXTRA, "H-P1"),
                                  sectionRan(SEC_DIAG, "H-EXP"), sectionRan(SEC_DIAG, "HBA:2"),
                                  sectionRan(SEC_DIAG, "H2-P1"), sectionRan(SEC_EXTRA, "H2-P1"),
                                  sectionRan(SEC_DIAG, "H2-P2"), sectionRan(SEC_EXTRA, "H2-P2")}),
        system.log);
    EXPECT_EQ((std::vector<std::string>{"Device[FAC:1]", "  Errors", "  Device[F-P2]",
                                        sectionIndented("    ", SEC_WORKLOAD), "  Device[F-P1]",
                                        sectionIndented("    ", SEC_WORKLOAD), "Device[A-P1]",
                                        sectionIndented("  ", SEC_WORKLOAD), "Device[B-P1]",
                                        sectionIndented("  ", SEC_WORKLOAD), "Device[B-P2]",
                                        sectionIndented("  ", SEC_WORKLOAD), "Device[H-P1]",
                                        sectionIndented("  ", SEC_WORKLOAD)}),
              sectionOutline(*report));
    EXPECT_TRUE(report->m_attributes.empty());

    const std::vector<OSTRAPLN_PRIVATE::Property *> nodes = PropertyTreeTest::childrenOf(*report);
    ASSERT_EQ(5u, nodes.size());
    // Device types read as the display table gives them; controllers and
    // drives of a controller are named by their builders, a drive behind an
    // adapter by its capacity, interface and serial number.
    EXPECT_EQ(
        (WalkAttributes{{"deviceType", "ArrayController"},
                        {"id", "FAC:1"},
                        {"marketingName", SectionNames::getControllerDisplayName(system.failed)}}),
        WalkTest::attributesOf(*nodes[0]));
    EXPECT_EQ((WalkAttributes{{"deviceType", "PhysicalDrive"},
                              {"id", "A-P1"},
                              {"marketingName", SectionNames::getPhysicalDriveDisplayName(
                                                    sectionDevice(system.root, "A-P1"))}}),
              WalkTest::attributesOf(*nodes[1]));
    EXPECT_EQ((WalkAttributes{{"deviceType", "NonZentaArrayPhysicalDrive"},
                              {"id", "H-P1"},
                              {"marketingName", " SATA SSD"}}),
              WalkTest::attributesOf(*nodes[4]));
    EXPECT_EQ((WalkAttributes{{"deviceType", "PhysicalDrive"},
                              {"id", "B-P1"},
                              {"marketingName", SectionNames::getPhysicalDriveDisplayName(
                                                    sectionDevice(system.root, "B-P1"))}}),
              WalkTest::attributesOf(*nodes[2]));
}

// The SSD wear-gauge report diagnoses controllers, adapters holding a
// solid-state drive of their own kind, and solid-state drives; it outlines
// enclosures and leaves out arrays, logical drives, expanders and rotating
// drives.
TEST(ControllerSection, SsdReportKeepsControllersSolidStateDrivesAndEnclosures) {
    SectionWalkRun run;
    run.walk(run.system.root, false, true);
    SectionLaidOutSystem &system = run.system;
    PropertyComposite *report = run.report.get();

    EXPECT_EQ(
        (std::vector<std::string>{sectionRan(SEC_DIAG, "F-P1"), sectionRan(SEC_EXTRA, "F-P1"),
                                  sectionRan(SEC_DIAG, "AC:A"), sectionRan(SEC_DIAG, "AC:B"),
                                  sectionRan(SEC_DIAG, "B-P1"), sectionRan(SEC_EXTRA, "B-P1"),
                                  sectionRan(SEC_DIAG, "HBA:1"), sectionRan(SEC_DIAG, "H-P1"),
                                  sectionRan(SEC_EXTRA, "H-P1"), sectionRan(SEC_DIAG, "H2-P2"),
                                  sectionRan(SEC_EXTRA, "H2-P2")}),
        system.log);
    EXPECT_EQ((std::vector<std::string>{"Device[FAC:1]", "  Errors", "  Device[F-P1]",
                                        sectionIndented("    ", SEC_WORKLOAD), "Device[A-ENC]",
                                        "Device[B-P1]", sectionIndented("  ", SEC_WORKLOAD),
                                        "Device[H-P1]", sectionIndented("  ", SEC_WORKLOAD)}),
              sectionOutline(*report));
    const std::vector<OSTRAPLN_PRIVATE::Property *> nodes = PropertyTreeTest::childrenOf(*report);
    ASSERT_EQ(4u, nodes.size());
    EXPECT_EQ((WalkAttributes{{"deviceType", "StorageEnclosure"},
                              {"id", "A-ENC"},
                              {"marketingName", SectionNames::getStorageEnclosureDisplayName(
                                                    sectionDevice(system.root, "A-ENC"))}}),
              WalkTest::attributesOf(*nodes[1]));
    EXPECT_TRUE(nodes[1]->ChildrenBegin() == nodes[1]->ChildrenEnd());
    // A solid-state drive's own node shows its port in this report only.
    EXPECT_EQ((WalkAttributes{{"deviceType", "PhysicalDrive"},
                              {"id", "B-P1"},
                              {"marketingName", SectionNames::getPhysicalDriveDisplayName(
                                                    sectionDevice(system.root, "B-P1"))},
                              {"port", "1I"}}),
              WalkTest::attributesOf(*nodes[2]));
}

// The console report covers the given controller alone; on the library's
// root it reports nothing at all, not even progress.
TEST(ControllerSection, ConsoleReportCoversTheControllerOnly) {
    SectionWalkRun run;
    WalkTest::RecordingReporter reporter;
    run.generator.m_reporter = &reporter;
    SectionLaidOutSystem &system = run.system;
    PropertyComposite *report = run.report.get();

    run.walk(system.root, true, false);
    EXPECT_TRUE(report->ChildrenBegin() == report->ChildrenEnd());
    EXPECT_TRUE(reporter.calls.empty());
    EXPECT_TRUE(system.log.empty());

    run.walk(system.failed, true, false);
    EXPECT_EQ((std::vector<std::string>{"Device[FAC:1]", "  Errors"}), sectionOutline(*report));
    run.walk(system.acB, true, false);
    EXPECT_EQ((std::vector<std::string>{sectionRan(SEC_DIAG, "AC:B")}), system.log);
    EXPECT_EQ(2u, WalkTest::outlineOf(*report).size());
    // Two controllers: a start call, a device call and a final call each.
    EXPECT_EQ(6u, reporter.calls.size());
}

namespace {

// Two top-level controllers: an array controller holding an array (with a
// logical drive that lacks the diagnostic operation) and a drive with a
// workload, and a failed controller.
struct SectionProgressSystem : SectionOperations {
    Core::DevicePtr root = DiscoveryTest::newRoot();
    WalkDevicePtr c1 = under(root, reported(SEC_AC, "C1"));
    WalkDevicePtr r1 = under(c1, reported(SEC_ARRAY, "R1"));
    WalkDevicePtr l1 = under(r1, walkDevice(SEC_LD, "L1"));
    WalkDevicePtr p1 = under(c1, drive(SEC_PD, "P1", "1I", "1", "", true));
    WalkDevicePtr c2 = under(root, walkDevice(SEC_FAC, "C2"));
};

struct SectionStopCase {
    const char *label;
    std::vector<size_t> stops;
    size_t stopFrom;
    size_t calls;
    uint32_t reported; // devices counted: every one visited, whatever the answers
    std::vector<std::string> log;
    std::vector<std::string> outline;
};

} // namespace

// Progress before each device and each node, the controller's index and
// count reset by each top-level controller, the report's count running on,
// and a final call per top-level controller.
TEST(ControllerSection, ProgressCountsDevicesPerControllerAndReport) {
    // A controller and a failed controller without a marketing name share
    // the kind label; the drive is named by its location.
    const std::string SEC_AC_NAME = "Zenta RAID Controller";
    const std::string SEC_P1_NAME = "Physical Drive (0 GB) 1I:1:1";
    SectionProgressSystem system;
    WalkTest::ScopedLibraryRoot libraryRoot(system.root);
    OSTRAPLN_PRIVATE::CReportGenerator generator;
    WalkTest::RecordingReporter reporter;
    generator.m_reporter = &reporter;
    generator.m_controllersSeen = 2;
    generator.m_devicesTotal = 9;
    generator.m_deviceText = "before";
    Common::shared_ptr<PropertyComposite> report = sectionReportNode();
    generator.ReportControllerSection(system.root, report, false, false);

    EXPECT_EQ((std::vector<ProgressCall>{
                  {2, 0, 4, SEC_AC_NAME, 0, 9, "before"},
                  {2, 0, 4, SEC_AC_NAME, 1, 9, SEC_AC_NAME},
                  {2, 1, 4, SEC_AC_NAME, 1, 9, SEC_AC_NAME},
                  {2, 1, 4, SEC_AC_NAME, 2, 9, "Unknown Array "},
                  {2, 2, 4, SEC_AC_NAME, 2, 9, "Unknown Array "},
                  {2, 2, 4, SEC_AC_NAME, 3, 9, "Unknown Array "},
                  {2, 2, 4, SEC_AC_NAME, 4, 9, SEC_P1_NAME},
                  {2, 3, 4, SEC_AC_NAME, 4, 9, SEC_P1_NAME},
                  {2, 0, 1, SEC_AC_NAME, 4, 9, SEC_P1_NAME},
                  {2, 0, 1, SEC_AC_NAME, 5, 9, SEC_AC_NAME},
                  {2, 1, 1, SEC_AC_NAME, 5, 9, SEC_AC_NAME},
              }),
              reporter.calls);
    EXPECT_EQ(2u, generator.m_controllersSeen);
    EXPECT_EQ(9u, generator.m_devicesTotal);
    EXPECT_EQ(5u, generator.m_devicesReported);
    EXPECT_TRUE(generator.m_currentDevice == system.c2);
    EXPECT_EQ((std::vector<std::string>{"Device[P1]", sectionIndented("  ", SEC_WORKLOAD),
                                        "Device[C2]", "  Errors"}),
              sectionOutline(*report));

    // Without a reporter no progress field moves but the index.
    OSTRAPLN_PRIVATE::CReportGenerator quiet;
    Common::shared_ptr<PropertyComposite> again = sectionReportNode();
    quiet.ReportControllerSection(system.root, again, false, false);
    EXPECT_EQ(0u, quiet.m_devicesReported);
    EXPECT_EQ(0u, quiet.m_controllerDeviceCount);
    EXPECT_EQ("", quiet.m_controllerText);
    EXPECT_EQ(4u, quiet.m_controllerDeviceIndex);
    EXPECT_EQ(SEC_AC_NAME, quiet.m_deviceText);
    EXPECT_EQ(sectionOutline(*report), sectionOutline(*again));
}

// A false answer leaves the device without a node and its children
// unvisited; the walk does not remember it, so later devices go on while the
// reporter says so, and each top-level controller still makes its final
// call.
TEST(ControllerSection, FalseAnswerStopsAtThatDevice) {
    const std::string p1Extra = sectionRan(SEC_EXTRA, "P1");
    const std::vector<SectionStopCase> cases = {
        {"stop from the first call", {}, 1, 4, 2, {}, {}},
        {"stop at the array's node, then go on",
         {4},
         0,
         10,
         4,
         {sectionRan(SEC_DIAG, "C1"), sectionRan(SEC_DIAG, "R1"), sectionRan(SEC_DIAG, "P1"),
          p1Extra},
         {"Device[P1]", sectionIndented("  ", SEC_WORKLOAD), "Device[C2]", "  Errors"}},
        {"stop at the drive's node, then go on",
         {7},
         0,
         11,
         5,
         {sectionRan(SEC_DIAG, "C1"), sectionRan(SEC_DIAG, "R1"), sectionRan(SEC_DIAG, "P1")},
         {"Device[C2]", "  Errors"}},
        {"stop from the drive's node on",
         {},
         7,
         10,
         5,
         {sectionRan(SEC_DIAG, "C1"), sectionRan(SEC_DIAG, "R1"), sectionRan(SEC_DIAG, "P1")},
         {}},
        {"stop at the failed controller's node",
         {10},
         0,
         11,
         5,
         {sectionRan(SEC_DIAG, "C1"), sectionRan(SEC_DIAG, "R1"), sectionRan(SEC_DIAG, "P1"),
          p1Extra},
         {"Device[P1]", sectionIndented("  ", SEC_WORKLOAD)}},
    };
    for (const SectionStopCase &c : cases) {
        SectionProgressSystem system;
        WalkTest::ScopedLibraryRoot libraryRoot(system.root);
        OSTRAPLN_PRIVATE::CReportGenerator generator;
        WalkTest::RecordingReporter reporter;
        reporter.stops = c.stops;
        reporter.stopFrom = c.stopFrom;
        generator.m_reporter = &reporter;
        Common::shared_ptr<PropertyComposite> report = sectionReportNode();
        generator.ReportControllerSection(system.root, report, false, false);
        EXPECT_EQ(c.calls, reporter.calls.size()) << c.label;
        EXPECT_EQ(c.log, system.log) << c.label;
        EXPECT_EQ(c.outline, sectionOutline(*report)) << c.label;
        EXPECT_EQ(c.reported, generator.m_devicesReported) << c.label;
    }
}

// A device without a type gets no node and is not counted; its children are
// visited in tree order and attach to the nearest reported ancestor.
TEST(ControllerSection, UntypedDeviceIsPassedThrough) {
    SectionOperations operations;
    Core::DevicePtr root = DiscoveryTest::newRoot();
    WalkDevicePtr controller = under(root, walkDevice(SEC_FAC, "F"));
    WalkDevicePtr untyped = under(controller, walkDevice("", "U"));
    under(untyped, operations.drive(SEC_PD, "D2", "2I", "1", "", true));
    under(untyped, operations.drive(SEC_PD, "D1", "1I", "1", "", true));
    WalkTest::ScopedLibraryRoot libraryRoot(root);
    OSTRAPLN_PRIVATE::CReportGenerator generator;
    WalkTest::RecordingReporter reporter;
    generator.m_reporter = &reporter;
    Common::shared_ptr<PropertyComposite> report = sectionReportNode();
    generator.ReportControllerSection(root, report, false, false);
    EXPECT_EQ((std::vector<std::string>{"Device[F]", "  Errors", "  Device[D2]",
                                        sectionIndented("    ", SEC_WORKLOAD), "  Device[D1]",
                                        sectionIndented("    ", SEC_WORKLOAD)}),
              sectionOutline(*report));
    EXPECT_EQ(3u, generator.m_devicesReported);
    EXPECT_EQ(3u, reporter.calls.front().controllerDeviceCount);
}

namespace {

struct SectionEmbeddedCase {
    const char *slot; // null: no slot attribute
    bool embedded;
    const char *name;
};

Core::AttributeCompositePtr sectionEmptyTree() {
    return Core::AttributeCompositePtr(
        new Core::AttributeComposite("ATTR_NAME_DIAGNOSTIC_DATA", Core::AttributeValue("x")));
}

Common::shared_ptr<PropertyComposite> sectionConvertedNode() {
    Common::shared_ptr<PropertyComposite> node(new PropertyComposite("Device"));
    node->m_attributes["id"] = "from the tree";
    node->m_attributes["deviceType"] = "from the tree";
    return node;
}

} // namespace

// The full node after its conversion: "id" from the device's unique id,
// "isEmbedded" for slot "0" or "0b" only, "marketingName", and "Errors" as
// the first child. (The conversion itself is another unit's; these tests
// hand the node in.)
TEST(DeviceReportNode, FullNodeIdentityAndEmbeddedFlag) {
    const std::vector<SectionEmbeddedCase> cases = {
        {"0", true, "Zenta RAID Controller in Embedded Slot"},
        {"0b", true, "Zenta RAID Controller in slot 0b"},
        {"3", false, "Zenta RAID Controller in slot 3"},
        {"00", false, "Zenta RAID Controller in slot 00"},
        {"0B", false, "Zenta RAID Controller in slot 0B"},
        {"", false, "Zenta RAID Controller in slot "},
        {nullptr, false, "Zenta RAID Controller"}};
    for (const SectionEmbeddedCase &c : cases) {
        OSTRAPLN_PRIVATE::CReportGenerator generator;
        WalkDevicePtr controller = walkDevice(SEC_AC, "AC:7");
        if (c.slot != nullptr)
            controller->set(ST::ArrayController::ATTR_NAME_SLOT, c.slot);
        Common::shared_ptr<PropertyComposite> node = sectionConvertedNode();
        bool continueWalk = true;
        OSTRAPLN_PRIVATE::completeFullDeviceNode(generator, controller, node, sectionEmptyTree(),
                                                 continueWalk, false);
        WalkAttributes expected = {{"deviceType", "from the tree"}, {"id", "AC:7"}};
        if (c.embedded)
            expected.push_back({"isEmbedded", "True"});
        expected.push_back({"marketingName", c.name});
        const std::string label = c.slot ? c.slot : "(none)";
        EXPECT_EQ(expected, WalkTest::attributesOf(*node)) << label;
        EXPECT_EQ((std::vector<std::string>{"Errors"}), WalkTest::outlineOf(*node)) << label;
        EXPECT_TRUE(continueWalk);
    }

    // Without a unique id the converted "id" stays.
    OSTRAPLN_PRIVATE::CReportGenerator generator;
    Common::shared_ptr<PropertyComposite> node = sectionConvertedNode();
    bool continueWalk = true;
    OSTRAPLN_PRIVATE::completeFullDeviceNode(generator, walkDevice(SEC_AC, ""), node,
                                             sectionEmptyTree(), continueWalk, false);
    EXPECT_EQ("from the tree", node->GetAttribute("id"));
}

// A solid-state drive of the SSD report shows its port; the same drive in
// another report, or one without a port, does not.
TEST(DeviceReportNode, PortOnlyForSolidStateDrivesOfTheSsdReport) {
    OSTRAPLN_PRIVATE::CReportGenerator generator;
    WalkDevicePtr drive = walkDevice(SEC_PD, "PD:1");
    drive->set(SectionPD::ATTR_NAME_PORT, "2I");
    for (bool ssdDrive : {true, false}) {
        Common::shared_ptr<PropertyComposite> node = sectionConvertedNode();
        bool continueWalk = true;
        OSTRAPLN_PRIVATE::completeFullDeviceNode(generator, drive, node, sectionEmptyTree(),
                                                 continueWalk, ssdDrive);
        EXPECT_EQ(ssdDrive ? "2I" : "", node->GetAttribute("port")) << ssdDrive;
        EXPECT_EQ(ssdDrive, node->m_attributes.find("port") != node->m_attributes.end());
    }
    Common::shared_ptr<PropertyComposite> node = sectionConvertedNode();
    bool continueWalk = true;
    OSTRAPLN_PRIVATE::completeFullDeviceNode(generator, walkDevice(SEC_PD, "PD:2"), node,
                                             sectionEmptyTree(), continueWalk, true);
    EXPECT_TRUE(node->m_attributes.find("port") == node->m_attributes.end());
}

// A controller's configuration data are read after a progress call with
// its own text, whatever the reporter answers; the answer becomes the walk's.
TEST(DeviceReportNode, ConfigurationDataAreReadAfterTheirProgressCall) {
    SectionOperations operations;
    WalkDevicePtr controller = operations.controller("AC:1", "3");
    for (bool answer : {true, false}) {
        operations.log.clear();
        OSTRAPLN_PRIVATE::CReportGenerator generator;
        WalkTest::RecordingReporter reporter;
        if (!answer)
            reporter.stopFrom = 1;
        generator.m_reporter = &reporter;
        generator.m_controllerDeviceIndex = 3;
        Common::shared_ptr<PropertyComposite> node = sectionConvertedNode();
        bool continueWalk = true;
        OSTRAPLN_PRIVATE::completeFullDeviceNode(generator, controller, node, sectionEmptyTree(),
                                                 continueWalk, false);
        const std::string text = "Zenta RAID Controller in slot 3 (Getting Configuration Metadata)";
        EXPECT_EQ((std::vector<ProgressCall>{{0, 3, 0, "", 0, 0, text}}), reporter.calls);
        EXPECT_EQ(text, generator.m_deviceText);
        EXPECT_EQ(answer, continueWalk);
        EXPECT_EQ((std::vector<std::string>{sectionRan(SEC_CONFIG, "AC:1")}), operations.log);
    }

    // A device without the operation: no call, no read, the text unchanged.
    OSTRAPLN_PRIVATE::CReportGenerator generator;
    WalkTest::RecordingReporter reporter;
    generator.m_reporter = &reporter;
    generator.m_deviceText = "kept";
    operations.log.clear();
    Common::shared_ptr<PropertyComposite> node = sectionConvertedNode();
    bool continueWalk = true;
    OSTRAPLN_PRIVATE::completeFullDeviceNode(generator, operations.reported(SEC_PD, "PD:1"), node,
                                             sectionEmptyTree(), continueWalk, false);
    EXPECT_TRUE(reporter.calls.empty());
    EXPECT_TRUE(operations.log.empty());
    EXPECT_EQ("kept", generator.m_deviceText);
}

// The diagnostic operation always runs; a stop answer, or a result without a
// diagnostic tree (a failure, or one whose data are no tree), gives no node.
TEST(DeviceReportNode, FullNodeNeedsTheWalkToGoOnAndATree) {
    SectionOperations operations;
    WalkDevicePtr drive = operations.reported(SEC_PD, "PD:1");
    OSTRAPLN_PRIVATE::CReportGenerator generator;

    operations.diagnostic->m_result.addAttribute(
        Core::AttributePair("ATTR_NAME_DIAGNOSTIC_DATA", Core::AttributeValue(sectionEmptyTree())));
    bool stop = false;
    EXPECT_TRUE(OSTRAPLN_PRIVATE::buildFullDeviceNode(generator, drive, stop, false).isNull());

    bool go = true;
    operations.diagnostic->m_result = Core::OperationReturn(SEC_FAILURE);
    EXPECT_TRUE(OSTRAPLN_PRIVATE::buildFullDeviceNode(generator, drive, go, false).isNull());
    operations.diagnostic->m_result = Core::OperationReturn();
    operations.diagnostic->m_result.addAttribute(Core::AttributePair(
        "ATTR_NAME_DIAGNOSTIC_DATA", Core::AttributeValue(std::string("no tree"))));
    EXPECT_TRUE(OSTRAPLN_PRIVATE::buildFullDeviceNode(generator, drive, go, false).isNull());
    EXPECT_TRUE(go);
    EXPECT_EQ(3u, operations.log.size());
}

namespace {

// The configuration-data read, noting how many hold the diagnostic tree
// when it runs.
class SectionTreeCountingRead : public WalkTest::WalkOperation {
public:
    SectionTreeCountingRead(const Core::AttributeCompositePtr &tree, std::vector<std::string> *log)
        : WalkTest::WalkOperation(SEC_CONFIG, log), m_tree(tree) {}
    Core::OperationReturn visit(Core::Device &device) override {
        holdersSeen = m_tree.useCount();
        return WalkTest::WalkOperation::visit(device);
    }
    unsigned long long holdersSeen = 0;

private:
    Core::AttributeCompositePtr m_tree;
};

} // namespace

// The decoded diagnostic data are let go of as soon as they are converted:
// when the configuration data are read, only those that held the tree before
// the node was built (the test, the operation's answer and the counting read)
// still hold it.
TEST(DeviceReportNode, DiagnosticTreeIsReleasedOnceConverted) {
    SectionOperations operations;
    const Core::AttributeCompositePtr tree = sectionEmptyTree();
    operations.diagnostic->m_result.addAttribute(
        Core::AttributePair("ATTR_NAME_DIAGNOSTIC_DATA", Core::AttributeValue(tree)));
    Common::shared_ptr<SectionTreeCountingRead> read(
        new SectionTreeCountingRead(tree, &operations.log));
    WalkDevicePtr controller = walkDevice(SEC_AC, "AC:1");
    controller->give(operations.diagnostic).give(read);
    const unsigned long long before = tree.useCount();

    OSTRAPLN_PRIVATE::CReportGenerator generator;
    bool go = true;
    EXPECT_FALSE(OSTRAPLN_PRIVATE::buildFullDeviceNode(generator, controller, go, false).isNull());
    EXPECT_EQ(
        (std::vector<std::string>{sectionRan(SEC_DIAG, "AC:1"), sectionRan(SEC_CONFIG, "AC:1")}),
        operations.log);
    EXPECT_EQ(before, read->holdersSeen);
    EXPECT_EQ(before, tree.useCount());
}

// The failed-controller node shows an array controller's type; the outline
// node the device's own type, when it has one; neither runs an operation.
TEST(DeviceReportNode, FailedControllerAndOutlineNodes) {
    SectionOperations operations;
    OSTRAPLN_PRIVATE::CReportGenerator generator;
    WalkDevicePtr failed = walkDevice(SEC_FAC, "FAC:9");
    failed->give(operations.diagnostic);
    Common::shared_ptr<PropertyComposite> node =
        OSTRAPLN_PRIVATE::buildFailedControllerNode(generator, failed);
    EXPECT_EQ("Device", node->GetName());
    EXPECT_EQ((WalkAttributes{{"deviceType", "ArrayController"},
                              {"id", "FAC:9"},
                              {"marketingName", SectionNames::getControllerDisplayName(failed)}}),
              WalkTest::attributesOf(*node));
    EXPECT_EQ((std::vector<std::string>{"Errors"}), WalkTest::outlineOf(*node));

    const WalkDevicePtr enclosure = operations.reported(SEC_ENCLOSURE, "E:1");
    Common::shared_ptr<PropertyComposite> outline = OSTRAPLN_PRIVATE::buildOutlineNode(enclosure);
    EXPECT_EQ("Device", outline->GetName());
    EXPECT_EQ((WalkAttributes{
                  {"deviceType", "StorageEnclosure"},
                  {"id", "E:1"},
                  {"marketingName", SectionNames::getStorageEnclosureDisplayName(enclosure)}}),
              WalkTest::attributesOf(*outline));
    EXPECT_TRUE(outline->ChildrenBegin() == outline->ChildrenEnd());
    Common::shared_ptr<PropertyComposite> bare =
        OSTRAPLN_PRIVATE::buildOutlineNode(walkDevice("", ""));
    EXPECT_EQ((WalkAttributes{{"marketingName", ""}}), WalkTest::attributesOf(*bare));
    EXPECT_TRUE(operations.log.empty());
}

namespace {

class ControllerSectionOnSimulatedSystem : public Sim::SimMachineTest {};

// The outline with each array controller's sections cut to the first one
// (its diagnostic data, whose sections the controller's own tests check).
std::vector<std::string> withFirstControllerSection(const std::vector<std::string> &outline) {
    std::vector<std::string> out;
    bool inController = false, sectionSeen = false;
    for (const std::string &line : outline) {
        if (line.compare(0, 10, "Device[AC:") == 0) {
            inController = true;
            sectionSeen = false;
        } else if (line.compare(0, 7, "Device[") == 0) {
            inController = false;
        } else if (inController && line != "  Errors") {
            if (sectionSeen || line.compare(0, 16, "  MetaStructure[") != 0)
                continue;
            sectionSeen = true;
        }
        out.push_back(line);
    }
    return out;
}

} // namespace

// On the simulated machine every top-level device offers the diagnostic
// read: the failed controller (with its status message), both array
// controllers and both adapters get their node in the diagnostic report, the adapters none in the
// SSD report (they hold no SSD), and the console report gets none.
TEST_F(ControllerSectionOnSimulatedSystem, EveryDiagnosableTopLevelDeviceGetsANode) {
    DiscoveryTest::buildMixedMachine(*this, false);
    TestUtil::inFreshProcess([] {
        ASSERT_TRUE(OSTRAPLN::Initialize(false, false, true, nullptr));
        ASSERT_EQ(2u, OSTRAPLN::ListDevices(OSTRAPLN::PLNClassAllDevices).size());
        Core::DevicePtr root = OSTRAPLN_PRIVATE::PLNGlobals.m_root;
        ASSERT_FALSE(root.isNull());
        Core::DevicePtr failed;
        std::vector<std::string> whole, ssdOnly;
        for (Core::DeviceList::iterator it = root->ChildrenBegin(); it != root->ChildrenEnd();
             ++it) {
            const std::string type =
                (*it)->getAttributeAsString(Interface::KORALMod::Device::ATTR_NAME_TYPE);
            const std::string node =
                "Device[" +
                (*it)->getAttributeAsString(Interface::KORALMod::Device::ATTR_NAME_UNIQUE_ID) + "]";
            if (type == SEC_FAC)
                failed = *it;
            for (std::vector<std::string> *outline : {&whole, &ssdOnly})
                if (outline == &whole || type != SEC_HBA) {
                    outline->push_back(node);
                    outline->push_back("  Errors");
                    // The failed controller's one status message.
                    if (type == SEC_FAC)
                        outline->push_back("    Message[" + node.substr(7, node.size() - 8) + "]");
                    // An array controller's diagnostic data, its identify
                    // first (the SSD report keeps that section too).
                    if (type == SEC_AC)
                        outline->push_back("  MetaStructure[Identify Controller]");
                    // An adapter's information, one property per attribute
                    // it publishes (its kind always).
                    if (outline == &whole && type == SEC_HBA) {
                        outline->push_back("  MetaStructure[Host Bus Adapter Info]");
                        for (const SectionAdapterRow &row : SECTION_ADAPTER_INFO)
                            if (row.attribute == nullptr || (*it)->hasAttribute(row.attribute))
                                outline->push_back(std::string("    MetaProperty[") + row.label +
                                                   "]");
                    }
                }
        }
        ASSERT_FALSE(failed.isNull());
        const std::string id =
            failed->getAttributeAsString(Interface::KORALMod::Device::ATTR_NAME_UNIQUE_ID);
        ASSERT_FALSE(id.empty());
        ASSERT_LT(13u, whole.size()) << "five top-level devices, the adapters' information";
        ASSERT_EQ(9u, ssdOnly.size()) << "three controllers";
        EXPECT_EQ("Device[" + id + "]", whole.front()) << "the failed controller comes first";

        for (bool ssd : {false, true}) {
            OSTRAPLN_PRIVATE::CReportGenerator generator;
            WalkTest::RecordingReporter reporter;
            generator.m_reporter = &reporter;
            Common::shared_ptr<PropertyComposite> report = sectionReportNode();
            generator.ReportControllerSection(root, report, false, ssd);
            EXPECT_EQ(ssd ? ssdOnly : whole,
                      withFirstControllerSection(WalkTest::outlineOf(*report)))
                << ssd;
            ASSERT_TRUE(report->ChildrenBegin() != report->ChildrenEnd());
            EXPECT_EQ(
                (WalkAttributes{{"deviceType", "ArrayController"},
                                {"id", id},
                                {"marketingName", SectionNames::getControllerDisplayName(failed)}}),
                WalkTest::attributesOf(**report->ChildrenBegin()));
            // Five top-level devices, each with a start, a node and a final
            // call.
            EXPECT_EQ(15u, reporter.calls.size()) << ssd;
            EXPECT_EQ(5u, generator.m_devicesReported) << ssd;
        }
        OSTRAPLN_PRIVATE::CReportGenerator console;
        Common::shared_ptr<PropertyComposite> report = sectionReportNode();
        console.ReportControllerSection(root, report, true, false);
        EXPECT_TRUE(report->ChildrenBegin() == report->ChildrenEnd());
    });
}
