#ifndef VARDEX_TESTS_COMMANDMOD_BMICTESTSUPPORT_H
#define VARDEX_TESTS_COMMANDMOD_BMICTESTSUPPORT_H

// The bench of the controller-command tests: a simulated array controller on
// the CISS node of the test's simulated machine (its sleeps recorded instead
// of slept) with a concrete BMIC transport for it, stand-in devices that forward BMIC traffic to
// their controller, a recording and a scripted transport, and shorthands for
// command blocks, byte patterns and stored reply lengths.
//
//   class MyCommandTest : public BmicTest::ControllerTest {};
//
//   TEST_F(MyCommandTest, Something) {
//       ctrl->setBmicReply(0x11, BmicTest::pattern(1024, 5));
//       size_t before = ctrl->bmicCommands().size();
//       SenseControllerCommand<IdentifyControllerTrait> identify;
//       EXPECT_TRUE(identify.execute(controller));
//       EXPECT_EQ(BmicTest::expectedCdb(false, 0x11, 0, 0, 1024), receivedSince(before)[0].cdb);
//       EXPECT_TRUE(sleeps.all().empty());
//   }

#include "bmiccommand.h"
#include "byteorder.h"
#include "commandcache.h"
#include "interfacesysmodcommand.h"
#include "koralversion.h"
#include "transport.h"

#include "KORALMOD/standins.h"
#include "SYSMOD/commandtestsupport.h"
#include "sim/fakefs.h"
#include "sim/sim_arraycontroller.h"
#include "sim/sim_bmicreplies.h"
#include "sim/sim_sgio.h"
#include "sim/simkernel.h"
#include "simtest/simmachinetest.h"
#include "testutil/logcapture.h"
#include "testutil/recordedlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace BmicTest {

using CommandTest::pattern;
using Interface::SysMod::Command::BMICRequest;
using Sim::Bytes;
using Sim::SimBmicAnswer;
using Sim::SimBmicCommand;
using TestUtil::RecordedList;
using TestUtil::WAIT_LIMIT;

const char *const CISS_NODE = "/dev/tciss/c0d0";
const char *const CONTROLLER_LUN = "CISS:0000000000000000";
const char *const DRIVE_LUN = "CISS:0000004000000000";
// The debug-log line of every reply that calls for another send.
const char *const RETRY_LINE = "BMIC COMMAND RETRY";

// --- addresses ---------------------------------------------------------------------

// The address text of a device on node below the controller.
inline std::string addressOn(const std::string &node, int protocol,
                             const std::string &protocolAddress,
                             const std::string &kind = std::string()) {
    CommandTest::Address address;
    address.node = node;
    address.protocol = protocol;
    address.protocolAddress = protocolAddress;
    address.parentAddress = CONTROLLER_LUN;
    address.deviceKind = kind;
    return address.text();
}

inline std::string controllerAddress() { return addressOn(CISS_NODE, 0, CONTROLLER_LUN); }

inline std::string driveAddress() { return addressOn(CISS_NODE, 0, DRIVE_LUN, "PHYSICAL_DRIVE"); }

// --- bytes -------------------------------------------------------------------------

// Little-endian fields (sim/sim_bmicreplies.h).
using Sim::Bmic::putLe;
using Sim::Bmic::withLe16;
using Sim::Bmic::withLe32;

inline Bytes padded(Bytes bytes, size_t size) {
    bytes.resize(size, 0);
    return bytes;
}

// Bytes written as hexadecimal pairs apart by blanks: "26 00 0E 00".
inline Bytes hexBytes(const std::string &text) {
    Bytes out;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        size_t used = 0;
        unsigned long value = 0;
        std::string pair = text.substr(i, 2);
        bool valid = pair.size() == 2 && std::isxdigit((unsigned char)pair[0]) &&
                     std::isxdigit((unsigned char)pair[1]);
        if (valid)
            value = std::stoul(pair, &used, 16);
        if (!valid || used != 2) {
            ADD_FAILURE() << "not a hexadecimal byte at " << i << " of \"" << text << "\"";
            return out;
        }
        out.push_back(uint8_t(value));
        i += 2;
    }
    return out;
}

// The bytes as the structure's converter leaves them (direction 0: to the
// host, 2: to the wire); unchanged without a layout.
inline Bytes converted(const ByteOrderLayout *layout, Bytes bytes, int direction = 0) {
    if (layout != nullptr)
        convertByteOrder(*layout, bytes.data(), bytes.size(), direction);
    return bytes;
}

// A list for a table row, written as a call so that the row stays compact.
template <class T, class... A> std::vector<T> listOf(const A &...each) {
    return std::vector<T>{T(each)...};
}

// The answers a controller gives one after another, for a table row.
template <class... A> std::vector<SimBmicAnswer> answers(const A &...each) {
    return listOf<SimBmicAnswer>(each...);
}

// --- command blocks ------------------------------------------------------------------

// The 10-byte command block the system interface builds from a request.
inline Bytes cdbOf(const BMICRequest &request) {
    uint8_t cdb[10] = {};
    Interface::SysMod::Command::buildBMICCommandBlock(request, cdb);
    return Bytes(cdb, cdb + 10);
}

// The command block a controller should receive: read 0x26 or write 0x27,
// the drive index low byte in byte 1 and high byte in byte 9, the parameter
// most significant first in bytes 2-5, the opcode in byte 6 and the transfer
// length most significant first in bytes 7-8.
inline Bytes expectedCdb(bool write, uint8_t opcode, uint32_t parameter, uint16_t driveIndex,
                         uint16_t transferLength) {
    return Bytes{uint8_t(write ? 0x27 : 0x26),
                 uint8_t(driveIndex & 0xFF),
                 uint8_t(parameter >> 24),
                 uint8_t(parameter >> 16),
                 uint8_t(parameter >> 8),
                 uint8_t(parameter),
                 opcode,
                 uint8_t(transferLength >> 8),
                 uint8_t(transferLength),
                 uint8_t(driveIndex >> 8)};
}

// The transfer lengths (command-block bytes 7-8) of the commands, in order.
inline std::vector<uint16_t> transferLengths(const std::vector<SimBmicCommand> &commands) {
    std::vector<uint16_t> out;
    for (const SimBmicCommand &command : commands)
        out.push_back(command.transferLength);
    return out;
}

// The reply length a transport stored for an opcode, -1 when none was ever entered.
inline long long storedLength(const ConcreteBMICDevice &controller, uint8_t opcode) {
    ConcreteBMICDevice::OpcodeValues::const_iterator it = controller.opcodeValues().find(opcode);
    return it == controller.opcodeValues().end() ? -1 : (long long)it->second;
}

// --- status ------------------------------------------------------------------------

// Every status field a command keeps after its run.
struct StatusFields {
    bool delivered = true;
    uint32_t lowLevel = 0;
    uint16_t commandStatus = 0;
    uint8_t scsiStatus = 0;
    uint8_t senseKey = 0;
    uint8_t asc = 0;
    uint8_t ascq = 0;

    bool operator==(const StatusFields &other) const {
        return delivered == other.delivered && lowLevel == other.lowLevel &&
               commandStatus == other.commandStatus && scsiStatus == other.scsiStatus &&
               senseKey == other.senseKey && asc == other.asc && ascq == other.ascq;
    }
};

inline std::ostream &operator<<(std::ostream &out, const StatusFields &status) {
    return out << "{delivered " << status.delivered << ", low-level " << status.lowLevel
               << ", command status " << status.commandStatus << ", SCSI status "
               << int(status.scsiStatus) << ", sense key " << int(status.senseKey) << ", ASC "
               << int(status.asc) << ", ASCQ " << int(status.ascq) << "}";
}

inline StatusFields statusOf(const SCSIStatus &command) {
    StatusFields out;
    out.delivered = command.isDelivered();
    out.lowLevel = command.getLowLevelStatus();
    out.commandStatus = command.getCommandStatus();
    out.scsiStatus = command.getScsiStatus();
    out.senseKey = command.getSenseKey();
    out.asc = command.getASC();
    out.ascq = command.getASCQ();
    return out;
}

// The fields of a delivered command with these statuses.
inline StatusFields deliveredWith(uint16_t commandStatus, uint8_t scsiStatus = 0,
                                  uint8_t senseKey = 0, uint8_t asc = 0, uint8_t ascq = 0) {
    StatusFields out;
    out.commandStatus = commandStatus;
    out.scsiStatus = scsiStatus;
    out.senseKey = senseKey;
    out.asc = asc;
    out.ascq = ascq;
    return out;
}

// The fields of a command that did not reach the device.
inline StatusFields notDelivered(uint32_t lowLevel) {
    StatusFields out;
    out.delivered = false;
    out.lowLevel = lowLevel;
    return out;
}

// --- recordings --------------------------------------------------------------------

// How many captured lines read exactly text.
inline size_t countLines(TestUtil::LogCapture &log, const std::string &text) {
    size_t count = 0;
    for (const std::string &line : log.lines())
        if (line == text)
            ++count;
    return count;
}

// --- the simulated machine -----------------------------------------------------------

// The simulated array controller answering on the CISS node of a machine.
struct ControllerOnNode {
    explicit ControllerOnNode(Sim::SimMachine &machine) {
        nodeMade = machine.fs.deviceNode(CISS_NODE);
        EXPECT_TRUE(nodeMade) << CISS_NODE;
        ctrl = &machine.kernel.emplaceDevice<Sim::SimArrayController>(CISS_NODE);
    }

    // The BMIC commands the controller received from index first on.
    std::vector<SimBmicCommand> receivedSince(size_t first) const {
        const std::vector<SimBmicCommand> &all = ctrl->bmicCommands();
        return std::vector<SimBmicCommand>(all.begin() + long(std::min(first, all.size())),
                                           all.end());
    }
    // The same for one opcode, first counted among that opcode's commands.
    std::vector<SimBmicCommand> receivedSince(uint8_t opcode, size_t first) const {
        std::vector<SimBmicCommand> all = ctrl->bmicCommandsFor(opcode);
        return std::vector<SimBmicCommand>(all.begin() + long(std::min(first, all.size())),
                                           all.end());
    }

    Sim::SimArrayController *ctrl = nullptr;
    bool nodeMade = false;
};

// A second simulated machine with the controller on its node, for a fresh
// bench inside a test (it shares the test's record of sleeps).
struct SimulatedMachine : Sim::SimMachine, ControllerOnNode {
    SimulatedMachine() : ControllerOnNode(static_cast<Sim::SimMachine &>(*this)) {}
};

// The fixture: the simulated machine with the controller on its node (its
// sleeps recorded in milliseconds) and a concrete BMIC transport of the
// controller (no reply length learnt yet). The command cache, the
// converters' host order and profiling start and end reset.
class ControllerTest : public Sim::SimMachineTest, public ControllerOnNode {
protected:
    explicit ControllerTest(uint16_t maxLogical = 32, uint16_t maxPhysical = 128)
        : ControllerOnNode(static_cast<Sim::SimMachine &>(*this)),
          controller(controllerAddress(), maxLogical, maxPhysical), m_maxLogical(maxLogical),
          m_maxPhysical(maxPhysical) {}

    void SetUp() override {
        resetCommandCache();
        forgetExhaustedRetries();
        setConverterHostOrder(CONVERTER_HOST_DETECTED);
        Interface::KORALMod::m_enableProfiling = false;
        ASSERT_TRUE(nodeMade);
    }
    void TearDown() override {
        Interface::KORALMod::m_enableProfiling = false;
        setConverterHostOrder(CONVERTER_HOST_DETECTED);
        resetCommandCache();
        forgetExhaustedRetries();
        Sim::SimMachineTest::TearDown();
    }

    // A fresh transport of the controller in place of the one used so far.
    void renewController() { renewController(m_maxLogical, m_maxPhysical); }
    void renewController(uint16_t maxLogical, uint16_t maxPhysical) {
        controller = ConcreteBMICDevice(controllerAddress(), maxLogical, maxPhysical);
    }

    ConcreteBMICDevice controller;

private:
    uint16_t m_maxLogical;
    uint16_t m_maxPhysical;
};

// --- stand-in devices ----------------------------------------------------------------

inline Core::OperationReturn unreachable() {
    return Core::OperationReturn(
        Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE);
}

// A controller device carrying the concrete BMIC and SCSI transports of its
// address; it counts the BMIC commands it sends.
class StandinController
    : public Common::CloneableInherit<Standin::TestComposite, Core::DevicePtr, StandinController>,
      public ConcreteBMICDevice,
      public ConcreteSCSIDevice {
public:
    explicit StandinController(const std::string &address = controllerAddress(),
                               uint16_t maxLogical = 32, uint16_t maxPhysical = 128)
        : ConcreteBMICDevice(address, maxLogical, maxPhysical), ConcreteSCSIDevice(address) {}
    StandinController(const StandinController &other) = default;

    std::string BuildUniqueId() override {
        return nestedId("C:", ConcreteSCSIDevice::getAddress());
    }
    bool IsSameDevice(const Core::Device *other) override { return other == this; }
    Core::OperationReturn Perform(Core::VisitorDevice *) override { return unreachable(); }

    bool sendBMIC(BmicCommand &command) override {
        ++bmicSends;
        return ConcreteBMICDevice::sendBMIC(command);
    }
    int bmicSends = 0;
};

// A device below a controller (an array, a drive) that forwards BMIC traffic
// upwards and has a SCSI transport of its own address.
class StandinForwarder
    : public Common::CloneableInherit<Standin::TestComposite, Core::DevicePtr, StandinForwarder>,
      public BMICForwardDevice,
      public ConcreteSCSIDevice {
public:
    explicit StandinForwarder(const std::string &address = driveAddress())
        : ConcreteSCSIDevice(address) {}
    StandinForwarder(const StandinForwarder &other) = default;

    std::string BuildUniqueId() override { return nestedId(",D:", getAddress()); }
    bool IsSameDevice(const Core::Device *other) override { return other == this; }
    Core::OperationReturn Perform(Core::VisitorDevice *) override { return unreachable(); }
};

// root -> controller -> drive
struct DeviceTree {
    explicit DeviceTree(uint16_t maxLogical = 32, uint16_t maxPhysical = 128)
        : root((new Standin::Root)->GetSharedThis()),
          controller(new StandinController(controllerAddress(), maxLogical, maxPhysical)),
          drive(new StandinForwarder) {
        root->AddDevice(controller);
        controller->AddDevice(drive);
    }

    Core::DevicePtr root;
    Common::shared_ptr<StandinController> controller;
    Common::shared_ptr<StandinForwarder> drive;
};

// --- transports ----------------------------------------------------------------------

// The controller's concrete transport, with the reply-length lookups and
// stores and the requests as they were handed over recorded.
class RecordingTransport : public BMICDevice {
public:
    RecordingTransport() : controller(controllerAddress(), 32, 128) {}

    uint16_t getMaxLogicalDrives() override { return controller.getMaxLogicalDrives(); }
    uint16_t getMaxPhysicalDrives() override { return controller.getMaxPhysicalDrives(); }
    bool sendBMIC(BmicCommand &command) override {
        requests.push_back(*command.request());
        return controller.sendBMIC(command);
    }
    uint32_t getOpcodeCounter(uint8_t opcode) override {
        ++lookups;
        return controller.getOpcodeCounter(opcode);
    }
    void setOpcodeCounter(uint8_t opcode, uint32_t value) override {
        stores.push_back(std::make_pair(opcode, value));
        controller.setOpcodeCounter(opcode, value);
    }

    ConcreteBMICDevice controller;
    std::vector<BMICRequest> requests;
    int lookups = 0;
    std::vector<std::pair<uint8_t, uint32_t>> stores;
};

// A transport that answers every send by writing the request's outcome
// fields as scripted (one outcome per send, the last one repeating; none:
// false with every field 0), and notes what each send found in the request.
// It reports 32 logical and 128 physical drives and stores no reply length.
class ScriptedTransport : public BMICDevice {
public:
    struct Outcome {
        bool result = false;
        uint32_t lowLevelStatus = 0;
        uint16_t commandStatus = 0;
        uint8_t scsiStatus = 0;
        Bytes sense;          // copied into the sense buffer, at most its length
        int senseLength = -1; // not negative: left in the request's senseLength
    };
    struct Seen {
        uint32_t senseLength = 0;
        bool senseBuffer = false;
        uint8_t senseByte2 = 0;
        uint32_t timeout = 0;
    };

    ScriptedTransport() {}
    explicit ScriptedTransport(const Outcome &only) : outcomes{only} {}

    std::vector<Outcome> outcomes;
    std::vector<Seen> seen; // one per send

    uint16_t getMaxLogicalDrives() override { return 32; }
    uint16_t getMaxPhysicalDrives() override { return 128; }
    uint32_t getOpcodeCounter(uint8_t) override { return 0; }
    void setOpcodeCounter(uint8_t, uint32_t) override {}
    bool sendBMIC(BmicCommand &command) override {
        BMICRequest &request = *command.request();
        Seen now;
        now.senseLength = request.senseLength;
        now.senseBuffer = request.sense != nullptr;
        now.senseByte2 = request.sense != nullptr ? request.sense[2] : 0;
        now.timeout = request.timeout;
        seen.push_back(now);
        Outcome out;
        if (!outcomes.empty())
            out = outcomes[std::min(seen.size(), outcomes.size()) - 1];
        request.lowLevelStatus = out.lowLevelStatus;
        request.commandStatus = out.commandStatus;
        request.scsiStatus = out.scsiStatus;
        if (request.sense != nullptr && !out.sense.empty())
            std::memcpy(request.sense, out.sense.data(),
                        std::min<size_t>(out.sense.size(), request.senseLength));
        if (out.senseLength >= 0)
            request.senseLength = uint32_t(out.senseLength);
        return out.result;
    }
};

// A transport that only reports its drive limits: it stores no reply length
// and every send fails without reaching a controller.
class LimitTransport : public BMICDevice {
public:
    explicit LimitTransport(uint16_t maxPhysical, uint16_t maxLogical = 32)
        : m_maxLogical(maxLogical), m_maxPhysical(maxPhysical) {}

    uint16_t getMaxLogicalDrives() override { return m_maxLogical; }
    uint16_t getMaxPhysicalDrives() override { return m_maxPhysical; }
    bool sendBMIC(BmicCommand &) override { return false; }
    uint32_t getOpcodeCounter(uint8_t) override { return 0; }
    void setOpcodeCounter(uint8_t, uint32_t) override {}

private:
    uint16_t m_maxLogical;
    uint16_t m_maxPhysical;
};

// The scripted outcome of a send that failed with these statuses.
inline ScriptedTransport::Outcome scriptedFailure(uint32_t lowLevelStatus, uint16_t commandStatus,
                                                  uint8_t scsiStatus,
                                                  const Bytes &sense = Bytes()) {
    ScriptedTransport::Outcome out;
    out.lowLevelStatus = lowLevelStatus;
    out.commandStatus = commandStatus;
    out.scsiStatus = scsiStatus;
    out.sense = sense;
    return out;
}

} // namespace BmicTest

#endif
