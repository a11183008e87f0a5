#include "writebackgroundactivity.h"

#include "FLASHMOD/flashtestsupport.h"

#include "deviceaddress.h"
#include "discoverhostbusadapter.h"
#include "schemahostbusadapter.h"
#include "schemanonzentaarrayphysicaldrive.h"
#include "schemasep.h"
#include "sim/sim_csmi.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

using namespace FlashTest;

namespace {

namespace Hotplug = Interface::FlashMod::SEP;
namespace HBA = Interface::StorageMod::HostBusAdapter;
using Interface::SysMod::DeviceAddress;

const uint8_t BG_PAUSE = 0x98, BG_RESUME = 0x99;
const uint32_t CSMI_PAUSE = 0xCC770031u, CSMI_RESUME = 0xCC770032u;
const char *const CONTROL_NODE = "/dev/mpt2ctl";
const char *const DISABLE = "ATTR_VALUE_BACKGROUND_ACTIVITY_STATE_DISABLE";
const char *const ENABLE = "ATTR_VALUE_BACKGROUND_ACTIVITY_STATE_ENABLE";

// A device behind the CSMI adapter, controller 0, at the SAS address
// 50 01 43 80 00 00 00 <low>.
std::string csmiDeviceAddress(uint8_t low, const char *kind) {
    DeviceAddress::Fields fields;
    fields[DeviceAddress::adapterId] = "/sys/devices/pci0000:00/0000:07:00.0";
    fields[DeviceAddress::nodeName] = std::string(CONTROL_NODE) + ":CSMIDEVID:0";
    fields[DeviceAddress::protocolNumber] = std::to_string(int(DeviceAddress::PROTOCOL_CSMI));
    char sas[17];
    std::snprintf(sas, sizeof(sas), "50014380000000%02X", low);
    fields[DeviceAddress::protocolAddress] = std::string("CSMI:3:") + sas;
    fields[DeviceAddress::deviceKind] = kind;
    return DeviceAddress::join(fields);
}

std::string adapterAddress() {
    DeviceAddress::Fields fields;
    fields[DeviceAddress::adapterId] = "/sys/devices/pci0000:00/0000:07:00.0";
    fields[DeviceAddress::nodeName] = std::string(CONTROL_NODE) + ":CSMIDEVID:0";
    fields[DeviceAddress::protocolNumber] = std::to_string(int(DeviceAddress::PROTOCOL_CSMI));
    fields[DeviceAddress::pciLocation] = "0000070000";
    return DeviceAddress::join(fields);
}

class WriteBackgroundActivityTest : public FlashBench {
protected:
    void SetUp() override {
        FlashBench::SetUp();
        ASSERT_TRUE(fs.deviceNode(CONTROL_NODE));
        csmi = &kernel.addDevice(CONTROL_NODE);
        adapter = Common::shared_ptr<Schema::HostBusAdapter>(
            new Schema::HostBusAdapter(adapterAddress()));
        root->AddDevice(adapter);
        SchemaTest::setText(*adapter, HBA::ATTR_NAME_ADAPTER_TYPE,
                            HBA::ATTR_VALUE_ADAPTER_TYPE_CSMI_HBA);
        sep = Common::shared_ptr<Schema::SEP>(
            new Schema::SEP(csmiDeviceAddress(0x21, DeviceAddress::KIND_SEP), 0, ""));
        adapter->AddDevice(sep);
        drive = Common::shared_ptr<Schema::NonZentaArrayPhysicalDrive>(
            new Schema::NonZentaArrayPhysicalDrive(
                csmiDeviceAddress(0x22, DeviceAddress::KIND_PHYSICAL_DRIVE), ""));
        adapter->AddDevice(drive);
        ctrl->acceptBmicWrite(BG_PAUSE);
        ctrl->acceptBmicWrite(BG_RESUME);
    }
    // Every pause and resume request to the adapter's node answers so.
    void answerCsmi(const Sim::CsmiReply &reply) {
        csmi->on(CSMI_PAUSE, Sim::answerCsmi(reply));
        csmi->on(CSMI_RESUME, Sim::answerCsmi(reply));
    }
    Core::OperationReturn performOn(Core::Device &device, const Arguments &arguments) {
        Core::DeviceOperationPtr operation(new Operations::WriteBackgroundActivity);
        for (const auto &argument : arguments)
            setArgument(*operation, argument.first, argument.second);
        return device.PerformOperation(operation);
    }
    // The CSMI requests sent, as "pause"/"resume" and the SAS address's last byte.
    std::vector<std::string> csmiRequests() {
        std::vector<std::string> out;
        for (const Sim::SimCall &call : kernel.calls()) {
            if (call.request != CSMI_PAUSE && call.request != CSMI_RESUME)
                continue;
            const Sim::CsmiSent sent = Sim::decodeCsmi(call);
            const Bytes sas(sent.buffer.begin() + 20, sent.buffer.begin() + 28);
            EXPECT_EQ(BmicTest::hexBytes("50 01 43 80 00 00 00"),
                      Bytes(sas.begin(), sas.end() - 1));
            char text[32];
            std::snprintf(text, sizeof(text), "%s %02X",
                          call.request == CSMI_PAUSE ? "pause" : "resume", sas.back());
            out.push_back(text);
        }
        return out;
    }

    Sim::SimDevice *csmi = nullptr;
    Common::shared_ptr<Schema::HostBusAdapter> adapter;
    Common::shared_ptr<Schema::SEP> sep;
    Common::shared_ptr<Schema::NonZentaArrayPhysicalDrive> drive;
};

const std::vector<std::string> SUCCESS = {"ATTR_NAME_STATUS=ATTR_VALUE_STATUS_SUCCESS"};
const std::vector<std::string> STATE_MISSING = {
    "ATTR_NAME_ARGUMENT_NAME=ATTR_NAME_BACKGROUND_ACTIVITY_STATE",
    "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_ARGUMENT_MISSING"};
const std::vector<std::string> STATE_INVALID = {
    "ATTR_NAME_ARGUMENT_NAME=ATTR_NAME_BACKGROUND_ACTIVITY_STATE",
    "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_ARGUMENT_INVALID"};

} // namespace

// On an array controller: 0x98 pauses, 0x99 resumes, both without data, with
// parameter 1 while hot-plug events are held back (TRUE or no argument) and
// 0 for any other text. A state of neither value, or none, sends nothing; a
// refused command is a failure with its status.
TEST_F(WriteBackgroundActivityTest, ControllerCommands) {
    const struct {
        const char *name;
        Arguments arguments;
        std::vector<std::string> result;
        std::vector<unsigned> opcodes;
        uint32_t parameter;
    } rows[] = {
        {"pause", {{Flash::ATTR_NAME_BACKGROUND_ACTIVITY_STATE, DISABLE}}, SUCCESS, {BG_PAUSE}, 1},
        {"resume, hot-plug events FALSE",
         {{Flash::ATTR_NAME_BACKGROUND_ACTIVITY_STATE, ENABLE},
          {Hotplug::ATTR_NAME_DISABLE_HOTPLUG_EVENTS, "ATTR_VALUE_DISABLE_HOTPLUG_EVENTS_FALSE"}},
         SUCCESS,
         {BG_RESUME},
         0},
        {"pause, hot-plug events TRUE",
         {{Flash::ATTR_NAME_BACKGROUND_ACTIVITY_STATE, DISABLE},
          {Hotplug::ATTR_NAME_DISABLE_HOTPLUG_EVENTS, "ATTR_VALUE_DISABLE_HOTPLUG_EVENTS_TRUE"}},
         SUCCESS,
         {BG_PAUSE},
         1},
        {"pause, hot-plug events of another text",
         {{Flash::ATTR_NAME_BACKGROUND_ACTIVITY_STATE, DISABLE},
          {Hotplug::ATTR_NAME_DISABLE_HOTPLUG_EVENTS, "TRUE"}},
         SUCCESS,
         {BG_PAUSE},
         0},
        {"no state",
         {{Hotplug::ATTR_NAME_DISABLE_HOTPLUG_EVENTS, "ATTR_VALUE_DISABLE_HOTPLUG_EVENTS_TRUE"}},
         STATE_MISSING,
         {},
         0},
        {"a state of neither value",
         {{Flash::ATTR_NAME_BACKGROUND_ACTIVITY_STATE, "PAUSE"}},
         STATE_INVALID,
         {},
         0},
    };
    for (const auto &row : rows) {
        const size_t before = ctrl->bmicCommands().size();
        EXPECT_EQ(row.result, attributesOf(performOn(*controllerDevice, row.arguments)))
            << row.name;
        const std::vector<Sim::SimBmicCommand> sent = receivedSince(before);
        EXPECT_EQ(row.opcodes, opcodesOf(sent)) << row.name;
        for (const Sim::SimBmicCommand &command : sent) {
            EXPECT_EQ(BmicTest::expectedCdb(true, command.opcode, row.parameter, 0, 0), command.cdb)
                << row.name;
            EXPECT_TRUE(command.dataOut.empty()) << row.name;
        }
    }
    ctrl->queueBmicAnswer(BG_RESUME, Sim::SimBmicAnswer::failure(EIO));
    EXPECT_EQ((std::vector<std::string>{"ATTR_NAME_LOW_LEVEL_STATUS=5",
                                        "ATTR_NAME_STATUS=ATTR_VALUE_STATUS_COMMUNICATION_ERROR"}),
              attributesOf(performOn(*controllerDevice,
                                     {{Flash::ATTR_NAME_BACKGROUND_ACTIVITY_STATE, ENABLE}})));
    EXPECT_TRUE(csmiRequests().empty());
}

// On an enclosure processor or a drive behind the CSMI adapter: the CSMI
// pause or resume request to the device's own SAS address; a state of
// neither value sends nothing, and a request that does not go through is a
// failure. The hot-plug argument does not matter there.
TEST_F(WriteBackgroundActivityTest, CsmiRequests) {
    answerCsmi(Sim::CsmiReply());
    const struct {
        const char *name;
        bool onSep;
        Arguments arguments;
        std::vector<std::string> result;
        std::vector<std::string> requests;
    } rows[] = {
        {"SEP, pause",
         true,
         {{Flash::ATTR_NAME_BACKGROUND_ACTIVITY_STATE, DISABLE},
          {Hotplug::ATTR_NAME_DISABLE_HOTPLUG_EVENTS, "ATTR_VALUE_DISABLE_HOTPLUG_EVENTS_FALSE"}},
         SUCCESS,
         {"pause 21"}},
        {"drive, resume",
         false,
         {{Flash::ATTR_NAME_BACKGROUND_ACTIVITY_STATE, ENABLE}},
         SUCCESS,
         {"resume 22"}},
        {"SEP, a state of neither value",
         true,
         {{Flash::ATTR_NAME_BACKGROUND_ACTIVITY_STATE, ""}},
         STATE_INVALID,
         {}},
        {"drive, no state", false, {}, STATE_MISSING, {}},
    };
    for (const auto &row : rows) {
        kernel.clearCalls();
        Core::Device &device = row.onSep ? static_cast<Core::Device &>(*sep) : *drive;
        EXPECT_EQ(row.result, attributesOf(performOn(device, row.arguments))) << row.name;
        EXPECT_EQ(row.requests, csmiRequests()) << row.name;
    }
    Sim::CsmiReply failed;
    failed.error = EIO;
    answerCsmi(failed);
    kernel.clearCalls();
    EXPECT_EQ(
        std::vector<std::string>{"ATTR_NAME_STATUS=ATTR_VALUE_STATUS_FAILURE"},
        attributesOf(performOn(*sep, {{Flash::ATTR_NAME_BACKGROUND_ACTIVITY_STATE, DISABLE}})));
    EXPECT_EQ(std::vector<std::string>{"pause 21"}, csmiRequests());
    EXPECT_TRUE(ctrl->bmicCommands().empty());
}

// Available on a controller that is OK, not locked and runs no activation
// (pending initiation included); on an enclosure processor or a drive only
// below a CSMI host bus adapter; refused elsewhere as not applicable.
TEST_F(WriteBackgroundActivityTest, Availability) {
    Operations::WriteBackgroundActivity operation;
    auto verdictOf = [&operation](const Core::DevicePtr &device) {
        return verdictText(operation.pFilterImpl()->apply(device));
    };
    const std::string notApplicable = "ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE";
    EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_STATUS_NOT_OK | Controller attr "
              "ATTR_NAME_STATUS is not OK",
              verdictOf(controllerDevice));
    setOnController({{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_OK"}});
    EXPECT_EQ("available", verdictOf(controllerDevice));
    setOnController({{AC::ATTR_NAME_OFA_STATUS, "ATTR_VALUE_OFA_STATUS_INITIATE_PENDING"}});
    EXPECT_EQ(0u, verdictOf(controllerDevice).find("ATTR_VALUE_UNAVAILABLE_REASON_OFA_ACTIVE |"));

    EXPECT_EQ("available", verdictOf(sep));
    EXPECT_EQ("available", verdictOf(drive));
    EXPECT_EQ(notApplicable, verdictOf(adapter));
    // The same devices below an adapter of another kind, and a SEP below the
    // array controller.
    SchemaTest::setText(*adapter, HBA::ATTR_NAME_ADAPTER_TYPE,
                        HBA::ATTR_VALUE_ADAPTER_TYPE_GENERIC_HBA);
    EXPECT_EQ(notApplicable, verdictOf(sep));
    EXPECT_EQ(notApplicable, verdictOf(drive));
    Common::shared_ptr<Schema::SEP> controllerSep(new Schema::SEP(
        BmicTest::addressOn(BmicTest::CISS_NODE, 0, "CISS:0000004100000000", "SEP"), 0, ""));
    controllerDevice->AddDevice(controllerSep);
    EXPECT_EQ(notApplicable, verdictOf(controllerSep));
}

// The state argument everywhere, the hot-plug one (TRUE by default) only on
// an array controller.
TEST_F(WriteBackgroundActivityTest, Description) {
    Operations::WriteBackgroundActivity operation;
    const std::vector<std::string> state = {
        "ATTR_NAME_BACKGROUND_ACTIVITY_STATE ATTR_VALUE_INSTANCE_TYPE_STRING "
        "ATTR_VALUE_INSTANCE_RANGE_CLOSED",
        "  = \"ATTR_VALUE_BACKGROUND_ACTIVITY_STATE_ENABLE\"",
        "  = \"ATTR_VALUE_BACKGROUND_ACTIVITY_STATE_DISABLE\""};
    std::vector<std::string> controller = state;
    controller.insert(controller.end(),
                      {"ATTR_NAME_DISABLE_HOTPLUG_EVENTS ATTR_VALUE_INSTANCE_TYPE_STRING "
                       "ATTR_VALUE_INSTANCE_RANGE_CLOSED",
                       "  = \"ATTR_VALUE_DISABLE_HOTPLUG_EVENTS_TRUE\" default",
                       "  = \"ATTR_VALUE_DISABLE_HOTPLUG_EVENTS_FALSE\""});
    EXPECT_EQ(controller, describe(operation.pCapabilityImpl(controllerDevice)));
    EXPECT_EQ(state, describe(operation.pCapabilityImpl(sep)));
    EXPECT_EQ(state, describe(operation.pCapabilityImpl(drive)));
    EXPECT_EQ("OPERATION_WRITE_SET_BACKGROUND_ACTIVITY_STATE", operation.name());
    EXPECT_EQ(Core::DeviceOperation::TYPE_WRITE, operation.type());
    EXPECT_EQ(7, operation.flags());
}
