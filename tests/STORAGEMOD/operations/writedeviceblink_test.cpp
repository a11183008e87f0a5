/*
 * Checks the write that makes drive LEDs blink by reading a maintenance structure from the
 * controller, changing the timer and the per-drive flags, and sending the whole structure back. A
 * simulated controller supplies the structure and records what is sent, so the tests compare bytes
 * as well as status. The fixtures build on each other: the first calls the blink step with a given
 * drive selection, the second asks the filter on devices in a tree, and the third performs the
 * operation on a device and reads the chosen drives out of the bytes sent. Replies must be set up
 * before the perform, and each case starts from fresh devices.
 */
#include "writedeviceblink.h"

#include "associationportdevice.h"
#include "discoverarray.h"
#include "discoverhostbusadapter.h"
#include "discoverphysicaldrive.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "schemaarray.h"
#include "schemadrivecage.h"
#include "schemalogicaldrive.h"
#include "schemaport.h"
#include "schemastorageenclosure.h"
#include "storageoperationnames.h"

#include "STORAGEMOD/operations/argumentdescriptiontestsupport.h"
#include "STORAGEMOD/operations/drivesanitizetestsupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace BlinkTests {

using namespace SanitizeTest;
namespace KM = Interface::KORALMod;
namespace SM = Interface::StorageMod;
using Operations::WriteDeviceBlink;

// The command codes under which the simulated controller is given its answers and asked for the
// commands it received.
const uint8_t SENSE_MAINTENANCE = 0x17;
const uint8_t SET_MAINTENANCE = 0x16;
const uint8_t FIXED_FILL = 0xA0; // the controller's bytes past its drive count

std::string statusOf(const Core::OperationReturn &result) {
    return result.getAttributeAsString(KM::OperationReturn::ATTR_NAME_STATUS);
}

// Each byte is widened before the shift, since a byte of 0x80 or more moved up by 24 would not fit
// a signed int. The bytes 2D 01 00 00 give 301. The caller makes sure that four bytes exist from
// the given position.
uint32_t le32(const Bytes &bytes, size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

// The maintenance structure a controller returns: duration 55, elapsed 77,
// the extended flag array at extended (0: none), the fixed array holding
// FIXED_FILL from drive number n on, and the preset flags in both arrays.
Bytes maintenance(unsigned n, uint16_t extended, uint32_t length,
                  const std::map<unsigned, uint8_t> &preset) {
    // The length must be at least 272: the timer takes bytes 0 to 7, the fixed array 8 to 263, the
    // offset of the extended array starts at 264 and the length field at 268.
    Bytes block(length, 0);
    Sim::Bmic::putLe(block, 0, 55, 4);
    Sim::Bmic::putLe(block, 4, 77, 4);
    for (unsigned i = n; i < 256; ++i)
        block[8 + i] = FIXED_FILL;
    Sim::Bmic::putLe(block, 264, extended, 2);
    Sim::Bmic::putLe(block, 268, length, 4);
    for (const auto &flag : preset) {
        // With more than 128 drives the preset flags go into the extended array alone, and the
        // fixed entries below n stay zero.
        if (n <= 128)
            block[8 + flag.first] = flag.second;
        // The offset is not checked against the length, so a caller that passes an extended array
        // past the end must pass no preset flags, or this would write outside the block.
        if (extended != 0)
            block[extended + flag.first] = flag.second;
    }
    return block;
}

class BlinkTest : public SanitizeBench {
protected:
    // A controller device reporting n drives, in place of the bench's.
    void controllerOf(uint16_t n) {
        // Replaces both the root and the controller, so it has to run after freshController and
        // before anything is added to the tree.
        root = (new Schema::ModRoot)->GetSharedThis();
        controllerDevice =
            SchemaTest::newArrayController("7", BmicTest::controllerAddress(), 32, n);
        root->AddDevice(controllerDevice);
    }
    // Calls the blink step directly with a ready selection, so neither the filter nor the choice
    // of drives by device takes part. A null interval leaves that argument out, and without
    // concatenate the operation works in replace mode.
    Core::OperationReturn blink(const PhysicalDriveMap &selection, const char *interval,
                                bool concatenate) {
        Operations::WriteDeviceBlink operation;
        if (interval != nullptr)
            argument(operation, SM::ArrayController::ATTR_NAME_BLINK_INTERVAL, interval);
        if (concatenate)
            argument(operation, SM::ArrayController::ATTR_NAME_CONCATENATE,
                     SM::ArrayController::ATTR_VALUE_CONCATENATE_TRUE);
        return WriteDeviceBlink::blinkDrives(operation, *controllerDevice, selection);
    }
    static void argument(Core::DeviceOperation &operation, const char *name, const char *value) {
        operation.setArgument(Core::DeviceOperation::Argument(
            Core::DeviceOperation::ABSOLUTE_VALUE,
            Core::AttributePair(name, Core::AttributeValue(std::string(value)))));
    }
    // The structure the set wrote; empty when none was sent.
    Bytes written() const {
        // Takes the last set received; a test that cares about repeated sets has to count them
        // itself.
        std::vector<Sim::SimBmicCommand> sets = ctrl->bmicCommandsFor(SET_MAINTENANCE);
        return sets.empty() ? Bytes() : sets.back().dataOut;
    }
};

// The length is not a limit on drive numbers: with the default of 32 the rows below select numbers
// up to 255.
PhysicalDriveMap selectionOf(const std::vector<unsigned> &drives, unsigned long long length = 32) {
    PhysicalDriveMap map(length);
    for (unsigned drive : drives)
        map.set(drive);
    return map;
}

// The structure the set sends, for each mode, interval, selection, preset
// flags, drive count and place of the extended array.
TEST_F(BlinkTest, SetMaintenanceBytes) {
    // In replace mode the preset flags vanish: with 3 and 7 preset and 2 and 5 selected, just 2
    // and 5 are set. Concatenating with an interval adds drives and keeps the others as they are,
    // so drive 7 stays 0x05. Concatenating with interval 0 stops the selected drives and leaves
    // the rest blinking. A selected number at or above the drive count, such as 130 of 128, is
    // dropped.
    const struct {
        const char *label;
        uint16_t n;
        uint16_t extended;
        uint32_t length;
        std::map<unsigned, uint8_t> preset;
        bool concatenate;
        const char *interval; // nullptr: absent
        std::vector<unsigned> selection;
        // The duration is ten times the interval plus one, so 30 gives 301 and 86400 gives 864001.
        // An absent interval or the text abc counts as 0 and gives 1. Elapsed restarts at 0,
        // except when single drives are stopped, where both timer fields keep the controller's 55
        // and 77.
        uint32_t duration, elapsed;
        std::map<unsigned, uint8_t> entries; // every other entry 0
    } rows[] = {
        {"replace 30",
         16,
         0,
         512,
         {{3, 0x01}, {7, 0x05}},
         false,
         "30",
         {2, 5},
         301,
         0,
         {{2, 0x01}, {5, 0x01}}},
        {"replace 0", 16, 0, 512, {}, false, "0", {2}, 1, 0, {{2, 0x01}}},
        {"replace nothing", 16, 0, 512, {{4, 0x01}}, false, "10", {}, 101, 0, {}},
        {"stop one", 16, 0, 512, {{3, 0x01}, {7, 0x01}}, true, "0", {3}, 55, 77, {{7, 0x01}}},
        {"add one", 16, 0, 512, {{7, 0x05}}, true, "10", {3}, 101, 0, {{3, 0x01}, {7, 0x05}}},
        {"64, both arrays",
         64,
         600,
         1024,
         {{1, 0x01}},
         false,
         "86400",
         {63},
         864001,
         0,
         {{63, 0x01}}},
        {"128, beyond the count", 128, 0, 512, {}, false, nullptr, {127, 130}, 1, 0, {{127, 0x01}}},
        {"200, extended only",
         200,
         600,
         1024,
         {{9, 0x01}},
         false,
         "abc",
         {150, 199},
         1,
         0,
         {{150, 0x01}, {199, 0x01}}},
        {"256, extended only",
         256,
         600,
         1024,
         {},
         true,
         "5",
         {0, 255},
         51,
         0,
         {{0, 0x01}, {255, 0x01}}},
    };
    for (const auto &row : rows) {
        freshController(row.label);
        controllerOf(row.n);
        // Kept for the comparison at the end of the row, where the untouched bytes must equal it.
        const Bytes reply = maintenance(row.n, row.extended, row.length, row.preset);
        ctrl->setBmicReply(SENSE_MAINTENANCE, reply);
        ctrl->acceptBmicWrite(SET_MAINTENANCE);
        Core::OperationReturn result =
            blink(selectionOf(row.selection), row.interval, row.concatenate);
        EXPECT_EQ("ATTR_VALUE_STATUS_SUCCESS", statusOf(result)) << row.label;
        const Bytes out = written();
        // Stops the test on a wrong size, because the checks below index the block up to this
        // length.
        ASSERT_EQ(row.length, out.size()) << row.label;
        EXPECT_EQ(row.duration, le32(out, 0)) << row.label;
        EXPECT_EQ(row.elapsed, le32(out, 4)) << row.label;
        for (unsigned i = 0; i < row.n; ++i) {
            const auto expected = row.entries.find(i);
            const uint8_t entry = expected == row.entries.end() ? 0 : expected->second;
            // Up to 128 drives the fixed array carries the flags, and the extended one too if it
            // exists. Above 128 just the extended array carries them, so the fixed entries are
            // checked separately.
            if (row.n <= 128) {
                EXPECT_EQ(entry, out[8 + i]) << row.label << " fixed entry " << i;
            }
            if (row.extended != 0) {
                EXPECT_EQ(entry, out[row.extended + i]) << row.label << " extended entry " << i;
            }
        }
        // For 16 drives this checks entries 16 to 255, which keep the fill. For 200 drives it
        // starts at 0 and expects zeros throughout: the reply had the fill from 200 on, so the
        // operation must clear the whole fixed array.
        for (unsigned i = row.n <= 128 ? row.n : 0; i < 256; ++i)
            EXPECT_EQ(row.n <= 128 ? FIXED_FILL : 0, out[8 + i]) << row.label << " fixed " << i;
        // Everything else goes back as the controller returned it.
        for (size_t i = 264; i < row.length; ++i)
            if (row.extended == 0 || i < row.extended || i >= size_t(row.extended) + row.n) {
                // With 64 drives and the extended array at 600, this covers bytes 264 to 599 and
                // 664 to 1023, including the offset and length fields themselves.
                EXPECT_EQ(reply[i], out[i]) << row.label << " byte " << i;
            }
        // The sense goes past the command cache both ways, the set is never
        // answered from it.
        const std::vector<Sim::SimBmicCommand> senses = ctrl->bmicCommandsFor(SENSE_MAINTENANCE);
        ASSERT_FALSE(senses.empty()) << row.label;
        // The sense must go out as a read; the simulated controller records the direction with
        // each command.
        EXPECT_FALSE(senses.front().write) << row.label;
        EXPECT_EQ(1u, ctrl->bmicCommandsFor(SET_MAINTENANCE).size()) << row.label;
    }
}

// What is refused sends no set: an interval outside 0-86400 (nothing at all
// then), a failed sense, and a structure without room for the flags.
TEST_F(BlinkTest, RefusalsSendNoSet) {
    // The array rows fail on size: 200 drives do not fit the fixed array, 400 plus 200 ends at
    // 600, and 480 plus 64 ends at 544, both beyond 512. The last row is refused although 64
    // drives would fit the fixed array. The huge interval exceeds 64 bits and must be refused, not
    // wrapped or cut down.
    const struct {
        const char *label;
        uint16_t n;
        uint16_t extended;
        uint32_t length;
        bool senseFails;
        const char *interval;
        std::string status;
        // How many sense commands may be sent. Zero means that the interval is checked before the
        // controller is contacted at all.
        size_t senses;
    } rows[] = {
        {"minus one", 16, 0, 512, false, "-1", "ATTR_VALUE_STATUS_ARGUMENT_INVALID", 0},
        {"above the day", 16, 0, 512, false, "86401", "ATTR_VALUE_STATUS_ARGUMENT_INVALID", 0},
        {"huge", 16, 0, 512, false, "99999999999999999999", "ATTR_VALUE_STATUS_ARGUMENT_INVALID",
         0},
        {"sense fails", 16, 0, 512, true, "10", "ATTR_VALUE_STATUS_FAILURE", 1},
        {"200 without an extended array", 200, 0, 512, false, "10", "ATTR_VALUE_STATUS_FAILURE", 1},
        {"extended array past the structure", 200, 400, 512, false, "10",
         "ATTR_VALUE_STATUS_FAILURE", 1},
        {"64, extended array past the structure", 64, 480, 512, false, "10",
         "ATTR_VALUE_STATUS_FAILURE", 1},
    };
    for (const auto &row : rows) {
        freshController(row.label);
        controllerOf(row.n);
        // Rows that must not reach the controller get no answer prepared; the others get either a
        // failing answer or the structure of the row.
        if (row.senseFails)
            ctrl->queueBmicAnswer(SENSE_MAINTENANCE,
                                  Sim::SimBmicAnswer::checkCondition(5, 0x20, 0));
        else if (row.senses != 0)
            ctrl->setBmicReply(SENSE_MAINTENANCE, maintenance(row.n, row.extended, row.length, {}));
        Core::OperationReturn result = blink(selectionOf({1}), row.interval, false);
        EXPECT_EQ(row.status, statusOf(result)) << row.label;
        if (row.senses == 0) {
            // A refused interval also names the argument at fault.
            EXPECT_EQ("ATTR_NAME_BLINK_INTERVAL",
                      result.getAttributeAsString(KM::OperationReturn::ATTR_NAME_ARGUMENT_NAME))
                << row.label;
        }
        if (row.senseFails) {
            // The code 0x20 of the failing answer is passed on to the caller in decimal, as 32.
            EXPECT_EQ("32", result.getAttributeAsString(KM::OperationReturn::ATTR_NAME_SCSI_ASC))
                << row.label;
        }
        EXPECT_EQ(row.senses, ctrl->bmicCommandsFor(SENSE_MAINTENANCE).size()) << row.label;
        EXPECT_TRUE(ctrl->bmicCommandsFor(SET_MAINTENANCE).empty()) << row.label;
    }
}

TEST_F(BlinkTest, ArgumentDescription) {
    Operations::WriteDeviceBlink operation;
    EXPECT_EQ("OPERATION_WRITE_DEVICE_BLINK", operation.name());
    EXPECT_EQ(Core::DeviceOperation::TYPE_WRITE, operation.type());
    EXPECT_EQ(7, operation.flags());
    Common::shared_ptr<Core::Capability> root = operation.pCapabilityImpl(controllerDevice);
    // The interval is open, so values other than the listed 0 are allowed; concatenate is closed
    // and takes just the two listed values.
    EXPECT_EQ((ArgumentDescriptionTest::Lines{
                  "ATTR_NAME_BLINK_INTERVAL TIME SINGLE ABSOLUTE OPEN", "  0 default",
                  "ATTR_NAME_CONCATENATE STRING SINGLE ABSOLUTE CLOSED",
                  "  ATTR_VALUE_CONCATENATE_FALSE default", "  ATTR_VALUE_CONCATENATE_TRUE"}),
              ArgumentDescriptionTest::describe(root));
    const Core::Capability &interval = **root->capabilitiesBegin();
    // The same limits that the refusal rows test from just outside, with -1 and 86401.
    EXPECT_EQ("0", interval.getAttributeAsString(KM::Capability::ATTR_NAME_MINIMUM_VALUE));
    EXPECT_EQ("86400", interval.getAttributeAsString(KM::Capability::ATTR_NAME_MAXIMUM_VALUE));
}

namespace AC = Interface::StorageMod::ArrayController;
const char *const ZENTA_ARRAY = "ATTR_VALUE_ADAPTER_TYPE_ZENTA_ARRAY";

// Adds child below parent and returns the device as the tree keeps it.
template <class T> T *addChild(Core::Device &parent, T *child) {
    // The shared pointer takes over the child, so the caller must pass a newly created object and
    // go on with the returned pointer.
    parent.AddDevice(Core::DevicePtr(child));
    T *kept = nullptr;
    // The last child of the type wins, which relies on the newest one coming last. This matters
    // when a second port or drive is added to the same controller. The result is null if the tree
    // kept no such child, and callers use it without a check.
    for (Core::Device *each : SchemaTest::childrenOf(parent))
        if (dynamic_cast<T *>(each) != nullptr)
            kept = dynamic_cast<T *>(each);
    return kept;
}

// The mode is set as an attribute after the port is in the tree, on the object that the tree
// holds.
Schema::Port *portIn(Core::Device &controller, uint16_t number, const char *mode) {
    Schema::Port *port = addChild(controller, new Schema::Port("port", number));
    SchemaTest::setText(*port, SM::Port::ATTR_NAME_PORT_MODE, mode);
    return port;
}

// Records the link on the device, with the port as its member; this is how a drive is tied to the
// port whose mode decides about blinking.
void associate(Core::Device &device, Core::Device &port) {
    Core::DeviceAssociationPtr association(
        new Core::DeviceAssociation(SM::Port::ASSOCIATION_PORT_DEVICE));
    association->AddDevice(port.GetSharedThis());
    device.AddAssociation(association);
}

class BlinkFilterTest : public BlinkTest {
protected:
    // Reason and comment, or "available".
    std::string verdictOn(Core::Device &device) {
        // Joins reason and comment into one text so that a single comparison covers both. The
        // device must already be owned by a shared pointer, because it is passed on through
        // GetSharedThis.
        Operations::WriteDeviceBlink operation;
        Core::FilterReturn verdict = operation.pFilterImpl()->apply(device.GetSharedThis());
        if (verdict.available)
            return "available";
        return verdict.getAttributeAsString(
                   KM::UnavailableOperationReason::ATTR_NAME_UNAVAILABLE_REASON) +
               " | " + verdict.getAttributeAsString("ATTR_NAME_UNAVAILABLE_REASON_COMMENT");
    }
    void controllerTexts(const std::map<std::string, std::string> &texts) {
        SchemaTest::setTexts(*controllerDevice, texts);
    }
};

// The filter's steps in order, each with its reason and comment.
TEST_F(BlinkFilterTest, StepsInOrder) {
    const std::string ofa =
        "ATTR_VALUE_UNAVAILABLE_REASON_OFA_ACTIVE | The controller is performing Online Firmware "
        "Activation or delay <= 1 minute, config changes are disabled.";
    // Every row gives the verdict for the controller and for its drive, which differ just where
    // the drive's own port matters. The second row combines a pending activation, HBA mode and a
    // drive on an HBA port, and support for blinking in HBA mode still makes both available. The
    // port rows need the mixed-mode attribute, since without it a RAID adapter with no port at all
    // is available.
    const struct {
        const char *label;
        std::map<std::string, std::string> controller;
        int ports; // -1: none; 0: the drive's on an HBA port; 1: on a RAID port;
                   // 2: a RAID port and the drive's on an HBA port
        std::string onController, onDrive;
    } rows[] = {
        {"activation running",
         {{AC::ATTR_NAME_OFA_STATUS, AC::ATTR_VALUE_OFA_STATUS_FLUSHING}},
         -1,
         ofa,
         ofa},
        {"HBA-mode blinking, even in HBA mode, pending activation",
         {{AC::ATTR_NAME_OFA_STATUS, AC::ATTR_VALUE_OFA_STATUS_INITIATE_PENDING},
          {AC::ATTR_NAME_HBA_MODE_LED_SUPPORT, AC::ATTR_VALUE_HBA_MODE_LED_SUPPORT_TRUE},
          {AC::ATTR_NAME_CONTROLLER_MODE, AC::ATTR_VALUE_CONTROLLER_MODE_HBA}},
         0,
         "available",
         "available"},
        {"no adapter type",
         {},
         -1,
         "ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE | Top level device must be a Zenta "
         "RAID/HBA controller or support HBA mode blinking.",
         "ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE | Top level device must be a Zenta "
         "RAID/HBA controller or support HBA mode blinking."},
        {"in HBA mode",
         {{SM::HostBusAdapter::ATTR_NAME_ADAPTER_TYPE, ZENTA_ARRAY},
          {AC::ATTR_NAME_CONTROLLER_MODE, AC::ATTR_VALUE_CONTROLLER_MODE_HBA}},
         -1,
         "ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_IN_HBA_MODE | Cannot blink LEDs in HBA mode",
         "ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_IN_HBA_MODE | Cannot blink LEDs in HBA mode"},
        {"HBA mode pending",
         {{SM::HostBusAdapter::ATTR_NAME_ADAPTER_TYPE, "ATTR_VALUE_ADAPTER_TYPE_ZENTA_HBA"},
          {AC::ATTR_NAME_PENDING_CONTROLLER_MODE, AC::ATTR_VALUE_PENDING_CONTROLLER_MODE_HBA}},
         -1,
         "ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_IN_PENDING_HBA_MODE | Cannot blink LEDs if the "
         "controller is scheduled to be in HBA mode after the next reboot",
         "ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_IN_PENDING_HBA_MODE | Cannot blink LEDs if the "
         "controller is scheduled to be in HBA mode after the next reboot"},
        {"RAID adapter without mixed mode",
         {{SM::HostBusAdapter::ATTR_NAME_ADAPTER_TYPE, ZENTA_ARRAY}},
         -1,
         "available",
         "available"},
        {"mixed mode, no port",
         {{SM::HostBusAdapter::ATTR_NAME_ADAPTER_TYPE, ZENTA_ARRAY},
          {AC::ATTR_NAME_HBA_MIXED_MODE_SUPPORTED, "ATTR_VALUE_HBA_MIXED_MODE_SUPPORTED_TRUE"}},
         -1,
         "ATTR_VALUE_UNAVAILABLE_REASON_ALL_PORTS_IN_HBA_MODE | Cannot blink LEDs if all ports are "
         "in HBA mode",
         "ATTR_VALUE_UNAVAILABLE_REASON_ALL_PORTS_IN_HBA_MODE | Cannot blink LEDs if all ports are "
         "in HBA mode"},
        {"mixed mode, every port HBA",
         {{SM::HostBusAdapter::ATTR_NAME_ADAPTER_TYPE, ZENTA_ARRAY},
          {AC::ATTR_NAME_HBA_MIXED_MODE_SUPPORTED, "ATTR_VALUE_HBA_MIXED_MODE_SUPPORTED_TRUE"}},
         0,
         "ATTR_VALUE_UNAVAILABLE_REASON_ALL_PORTS_IN_HBA_MODE | Cannot blink LEDs if all ports are "
         "in HBA mode",
         "ATTR_VALUE_UNAVAILABLE_REASON_ALL_PORTS_IN_HBA_MODE | Cannot blink LEDs if all ports are "
         "in HBA mode"},
        {"mixed mode, the drive on an HBA port",
         {{SM::HostBusAdapter::ATTR_NAME_ADAPTER_TYPE, ZENTA_ARRAY},
          {AC::ATTR_NAME_HBA_MIXED_MODE_SUPPORTED, "ATTR_VALUE_HBA_MIXED_MODE_SUPPORTED_TRUE"}},
         2,
         "available",
         "ATTR_VALUE_UNAVAILABLE_REASON_PORT_IN_HBA_MODE | Device is connected to HBA mode port"},
        {"mixed mode, a RAID port",
         {{SM::HostBusAdapter::ATTR_NAME_ADAPTER_TYPE, ZENTA_ARRAY},
          {AC::ATTR_NAME_HBA_MIXED_MODE_SUPPORTED, "ATTR_VALUE_HBA_MIXED_MODE_SUPPORTED_TRUE"}},
         1,
         "available",
         "available"},
    };
    for (const auto &row : rows) {
        // Builds new devices for each row, so attributes and ports do not pile up from one row to
        // the next.
        makeDevices();
        controllerTexts(row.controller);
        // The RAID port goes in first and the drive is then tied to the HBA port added after it.
        // One port outside HBA mode is enough for the controller, while the drive is refused
        // because of its own port.
        if (row.ports == 2)
            portIn(*controllerDevice, 2, SM::Port::ATTR_VALUE_PORT_MODE_ZENTAARRAY);
        if (row.ports >= 0) {
            Schema::Port *port = portIn(*controllerDevice, 1,
                                        row.ports == 1 ? SM::Port::ATTR_VALUE_PORT_MODE_ZENTAARRAY
                                                       : SM::Port::ATTR_VALUE_PORT_MODE_HBA);
            associate(*driveDevice, *port);
        }
        EXPECT_EQ(row.onController, verdictOn(*controllerDevice)) << row.label;
        EXPECT_EQ(row.onDrive, verdictOn(*driveDevice)) << row.label;
    }

    // Nothing above but the module root: no controller.
    EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE | Parent controller not found - "
              "probably an HBA.",
              verdictOn(*root));

    // A mixed-mode controller with a RAID port: a drive without a port is of
    // unknown mode, a logical drive is not asked.
    makeDevices();
    controllerTexts(
        {{SM::HostBusAdapter::ATTR_NAME_ADAPTER_TYPE, ZENTA_ARRAY},
         {AC::ATTR_NAME_HBA_MIXED_MODE_SUPPORTED, "ATTR_VALUE_HBA_MIXED_MODE_SUPPORTED_TRUE"}});
    // A port in mixed mode is enough to pass the check that all ports are in HBA mode; both
    // verdicts below get beyond it.
    portIn(*controllerDevice, 1, SM::Port::ATTR_VALUE_PORT_MODE_MIXED);
    EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_UNKNOWN_PORT_MODE | Cannot determine mode for "
              "associated port.",
              verdictOn(*driveDevice));
    Schema::LogicalDrive *logical =
        addChild(*controllerDevice, new Schema::LogicalDrive(1, "logical"));
    EXPECT_EQ("available", verdictOn(*logical));
}

// Performs the whole operation on a device in the tree, so the drives are chosen by the operation
// from the kind of device, not handed in by the test.
class BlinkSelectionTest : public BlinkFilterTest {
protected:
    // The drive numbers whose identify flag the set raised, after a perform
    // of the blink (replace mode) on the device; the perform's status too.
    std::vector<unsigned> blinked(Core::Device &device, uint16_t n, std::string &status) {
        // The extended array is offered just when the fixed one is too small; at 600 it ends at
        // 856 at most, within the 1024 bytes. No flags are preset, so each raised flag comes from
        // the selection.
        ctrl->setBmicReply(SENSE_MAINTENANCE, maintenance(n, n > 128 ? 600 : 0, 1024, {}));
        ctrl->acceptBmicWrite(SET_MAINTENANCE);
        status = statusOf(
            device.PerformOperation(Core::DeviceOperationPtr(new Operations::WriteDeviceBlink)));
        std::vector<unsigned> out;
        const Bytes set = written();
        // No set and a set without flags both give an empty list, so a caller that must tell them
        // apart also looks at the status or at the commands received.
        for (unsigned i = 0; !set.empty() && i < n; ++i)
            if (set[(n > 128 ? 600 : 8) + i] & 0x01)
                out.push_back(i);
        return out;
    }
    // For cases that must succeed, including those where no drive is selected.
    std::vector<unsigned> blinked(Core::Device &device, uint16_t n = 128) {
        std::string status;
        std::vector<unsigned> out = blinked(device, n, status);
        EXPECT_EQ("ATTR_VALUE_STATUS_SUCCESS", status);
        return out;
    }
    // Fills the data and the spare map and leaves the other maps empty, so an expected drive
    // number can come from just these two.
    Schema::Array *arrayOf(const std::vector<unsigned> &data, const std::vector<unsigned> &spare) {
        return addChild(*controllerDevice,
                        new Schema::Array(0, LogicalDriveMap(4), selectionOf(data, 16),
                                          PhysicalDriveMap(16), selectionOf(spare, 16),
                                          PhysicalDriveMap(16), PhysicalDriveMap(16),
                                          Common::list<Schema::LogicalDriveEntry>(), 0, false));
    }
};

TEST_F(BlinkSelectionTest, EachDeviceSelectsItsDrives) {
    // A drive numbered 200 exists only for a controller of more than 128 drives.
    for (uint16_t n : {uint16_t(128), uint16_t(256)}) {
        freshController("drive 200 of " + std::to_string(n));
        controllerOf(n);
        Schema::PhysicalDrive *drive = addChild(
            *controllerDevice, new Schema::PhysicalDrive(BmicTest::driveAddress(), 200, 0));
        // With 128 drives the number 200 is out of range: nothing blinks, yet the perform still
        // reports success.
        EXPECT_EQ(n > 128 ? std::vector<unsigned>{200} : std::vector<unsigned>{},
                  blinked(*drive, n));
    }

    // Arrays and logical drives: data drives, and spares unless RAID 0.
    const struct {
        const char *raid; // nullptr: no RAID attribute
        std::vector<unsigned> expected;
    } logicalRows[] = {
        {"ATTR_VALUE_RAID_0", {1, 2}},
        {"ATTR_VALUE_RAID_5", {1, 2, 9}},
        {nullptr, {1, 2}},
    };
    for (const auto &row : logicalRows) {
        const std::string label = row.raid != nullptr ? row.raid : "no RAID";
        freshController(label);
        Schema::Array *array = arrayOf({1, 2}, {9});
        // Placed below the array, because the logical drive takes its drive numbers from the array
        // it belongs to.
        Schema::LogicalDrive *logical = addChild(*array, new Schema::LogicalDrive(1, "logical"));
        if (row.raid != nullptr)
            SchemaTest::setText(*logical, SM::LogicalDrive::ATTR_NAME_RAID, row.raid);
        EXPECT_EQ(row.expected, blinked(*logical)) << label;
    }
    freshController("array");
    // The array itself has no RAID level to look at, so its spares blink along with its data
    // drives.
    EXPECT_EQ((std::vector<unsigned>{1, 2, 9}), blinked(*arrayOf({1, 2}, {9})));

    // A logical drive that is in no array fails and sends nothing.
    freshController("logical drive without array");
    Schema::LogicalDrive *alone =
        addChild(*controllerDevice, new Schema::LogicalDrive(1, "logical"));
    std::string status;
    EXPECT_TRUE(blinked(*alone, 128, status).empty());
    EXPECT_EQ("ATTR_VALUE_STATUS_FAILURE", status);
    // So does a drive that belongs to no array controller.
    Schema::PhysicalDrive *loose =
        addChild(*root, new Schema::PhysicalDrive(BmicTest::driveAddress(), 3, 0));
    EXPECT_TRUE(blinked(*loose, 128, status).empty());
    EXPECT_EQ("ATTR_VALUE_STATUS_FAILURE", status);
    // Covers both failures above, as the controller was not renewed between them: not even a sense
    // was sent.
    EXPECT_TRUE(ctrl->bmicCommands().empty());

    // The controller: its drives, and drive 0 for the families that want it.
    for (const char *family : {"ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_SAS",
                               "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_OMBRETH",
                               "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_WENDIRAX",
                               "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_BELTAK"}) {
        freshController(family);
        SchemaTest::setText(*controllerDevice, AC::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY, family);
        // Three of the four families expect drive 0 in addition to the bench's drive 5, although
        // no device with number 0 exists; BELTAK expects drive 5 alone.
        const bool zero = std::string(family).find("BELTAK") == std::string::npos;
        EXPECT_EQ((zero ? std::vector<unsigned>{0, 5} : std::vector<unsigned>{5}),
                  blinked(*controllerDevice))
            << family;
    }
}

// On a mixed-mode controller without HBA-mode blinking, drives on HBA ports
// are left out of a controller's, an enclosure's and a drive's selection; a
// number without a drive stays in.
TEST_F(BlinkSelectionTest, DrivesOnHBAPortsAreLeftOut) {
    // Drive 5 on an HBA port, drive 6 on a RAID port; cages of {5, 7} and {6}.
    enum Target { DRIVE, ENCLOSURE, CONTROLLER };
    // Without LED support drive 5 drops out of each target. The enclosure takes its numbers from
    // the cages, so 7 stays in although no drive has it, giving 6 and 7. The controller takes them
    // from its drive devices, so 7 never appears there. With LED support nothing is removed.
    const struct {
        bool ledSupport;
        Target target;
        std::vector<unsigned> expected;
    } rows[] = {
        {false, DRIVE, {}}, {false, ENCLOSURE, {6, 7}},   {false, CONTROLLER, {6}},
        {true, DRIVE, {5}}, {true, ENCLOSURE, {5, 6, 7}}, {true, CONTROLLER, {5, 6}},
    };
    for (const auto &row : rows) {
        const std::string label = std::string(row.ledSupport ? "HBA-mode blinking " : "mixed ") +
                                  std::to_string(int(row.target));
        freshController(label);
        controllerTexts(
            {{AC::ATTR_NAME_HBA_MIXED_MODE_SUPPORTED, "ATTR_VALUE_HBA_MIXED_MODE_SUPPORTED_TRUE"},
             {AC::ATTR_NAME_HBA_MODE_LED_SUPPORT,
              row.ledSupport ? AC::ATTR_VALUE_HBA_MODE_LED_SUPPORT_TRUE
                             : AC::ATTR_VALUE_HBA_MODE_LED_SUPPORT_FALSE}});
        // The bench's drive 5 sits on the HBA port, the one that has to be left out.
        associate(*driveDevice, *portIn(*controllerDevice, 1, SM::Port::ATTR_VALUE_PORT_MODE_HBA));
        Schema::PhysicalDrive *raidDrive =
            addChild(*controllerDevice, new Schema::PhysicalDrive(BmicTest::driveAddress(), 6, 0));
        associate(*raidDrive,
                  *portIn(*controllerDevice, 2, SM::Port::ATTR_VALUE_PORT_MODE_ZENTAARRAY));
        Schema::StorageEnclosure *enclosure =
            addChild(*controllerDevice, new Schema::StorageEnclosure(1, "serial", "box"));
        // A cage lists drive numbers and not devices, which is how number 7 gets into the
        // selection.
        addChild(*enclosure, new Schema::DriveCage(0, 0, "1I", selectionOf({5, 7}, 16)));
        addChild(*enclosure, new Schema::DriveCage(0, 1, "2I", selectionOf({6}, 16)));
        // The casts give the branches of the conditional one common type, since drive, enclosure
        // and controller are different classes.
        Core::Device &target = row.target == DRIVE       ? static_cast<Core::Device &>(*driveDevice)
                               : row.target == ENCLOSURE ? static_cast<Core::Device &>(*enclosure)
                                                         : *controllerDevice;
        // Also requires success, so a drive whose selection ends up empty is not reported as a
        // failure.
        EXPECT_EQ(row.expected, blinked(target)) << label;
    }
}

} // namespace BlinkTests
