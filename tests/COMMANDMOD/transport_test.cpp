/*
 * Drives the concrete SCSI, ATA, NVMe, CSMI, logical I/O and BMIC transports against a simulated
 * kernel. A test scripts ioctl answers on a device node, sends a command through a transport, then
 * checks the verdict, the status fields and the ioctl the kernel recorded. Answers set with on()
 * serve repeated calls, while those queued with expect() or expectFailure() are used up in order
 * and expectAllConsumed() proves that none is left. The command cache and the profiling flag are
 * shared by the whole process, so the fixture resets them around each test. The later BMIC tests
 * add a device tree in which requests climb from a drive to its controller.
 */
#include "transport.h"

#include "atacmds.h"
#include "bmiccommand.h"
#include "cissstructures.h"
#include "commandcache.h"
#include "csmistructures.h"
#include "devicenode.h"
#include "linux_sis.h"
#include "nvmecmds.h"
#include "scsicmds.h"
#include "scsicommandhandler.h"
#include "structureproxy.h"

#include "COMMANDMOD/bmictestsupport.h"
#include "SYSMOD/commandtestsupport.h"
#include "sim/fakefs.h"
#include "sim/sim_arraycontroller.h"
#include "sim/sim_ciss.h"
#include "sim/sim_csmi.h"
#include "sim/sim_nvme.h"
#include "sim/sim_sgio.h"
#include "sim/simkernel.h"
#include "simtest/simmachinetest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <scsi/sg.h>

using namespace Interface::SysMod;
using BmicTest::addressOn;
using BmicTest::CISS_NODE;
using BmicTest::CONTROLLER_LUN;
using BmicTest::controllerAddress;
using BmicTest::DRIVE_LUN;
using BmicTest::pattern;
using CommandTest::Address;
using Sim::Bytes;

namespace {

const char *const SG_NODE = "/dev/sg1";
const char *const TRANSPORT_AAC_NODE = "/dev/aac0";
const char *const CSMI_NODE = "/dev/mpt2ctl";
const char *const TRANSPORT_NVME_NODE = "/dev/nvme0";

// The timing lines among the captured ones.
std::vector<std::string> timingLines(CommandTest::LogCapture &log) {
    // Timing lines are recognised by the word "took" with a space on both sides, so other messages
    // in the same log category do not disturb the line counts. The order of the log is kept, which
    // lets callers match lines by index.
    std::vector<std::string> out;
    for (const std::string &line : log.lines())
        if (line.find(" took ") != std::string::npos)
            out.push_back(line);
    return out;
}

class TransportTest : public Sim::SimMachineTest {
protected:
    // Cache and profiling flag outlive a test object, so a value left by an earlier test could
    // change the ioctl counts or the log here. A node that cannot be made ends the set-up with a
    // fatal failure, and the test body is then not run.
    void SetUp() override {
        resetCommandCache();
        Interface::CommandMod::m_enableProfiling = false;
        for (const char *node :
             {SG_NODE, CISS_NODE, TRANSPORT_AAC_NODE, CSMI_NODE, TRANSPORT_NVME_NODE})
            ASSERT_TRUE(fs.deviceNode(node)) << node;
    }
    void TearDown() override {
        // The process-wide state is put back before the base class takes the simulated machine
        // down.
        resetCommandCache();
        Interface::CommandMod::m_enableProfiling = false;
        Sim::SimMachineTest::TearDown();
    }

    Sim::SimDevice &dev(const std::string &path) {
        // Looking up before adding lets repeated calls for one path script the same device. Two
        // answers queued through dev(CISS_NODE), for instance, end up in one queue and are
        // consumed one after the other.
        Sim::SimDevice *found = kernel.device(path);
        return found != nullptr ? *found : kernel.addDevice(path);
    }
};

// root -> controller -> array -> drive: a controller with the concrete BMIC
// and SCSI transports, and below it an array and a drive that forward BMIC
// traffic upwards.
struct Tree {
    // Members are built in declaration order, root first, and the body then links them from the
    // top down. Those parent links are what the forwarders follow upwards. The limits 64 and 256
    // belong to the controller alone, so reading them from the drive shows that the question
    // climbed.
    Tree()
        : root((new Standin::Root)->GetSharedThis()),
          controller(new BmicTest::StandinController(controllerAddress(), 64, 256)),
          array(new BmicTest::StandinForwarder), drive(new BmicTest::StandinForwarder) {
        root->AddDevice(controller);
        controller->AddDevice(array);
        array->AddDevice(drive);
    }

    Core::DevicePtr root;
    Common::shared_ptr<BmicTest::StandinController> controller;
    Common::shared_ptr<BmicTest::StandinForwarder> array;
    Common::shared_ptr<BmicTest::StandinForwarder> drive;
};

} // namespace

// --- SCSI ----------------------------------------------------------------------------

TEST_F(TransportTest, ScsiSendsThroughTheDispatchAndJudgesTheScsiStatus) {
    // The verdict and lowLevelStatus are separate answers. A check condition gives false with
    // status 0, because the ioctl itself worked, whereas a failed ioctl gives false with the
    // errno, here EIO.
    struct Row {
        const char *name;
        Sim::ScsiReply reply;
        bool result;
        uint32_t lowLevelStatus;
    };
    Sim::ScsiReply good;
    good.data = pattern(95, 4);
    Sim::ScsiReply check;
    check.status = 2;
    check.sense = Sim::fixedSense(5, 0x24, 0);
    Sim::ScsiReply broken;
    broken.error = EIO;
    const Row rows[] = {
        {"good", good, true, 0},
        {"check condition: delivered, yet false", check, false, 0},
        {"ioctl failure", broken, false, uint32_t(EIO)},
    };
    ConcreteSCSIDevice device(addressOn(SG_NODE, 5, ""));
    for (const Row &row : rows) {
        // The node is given a new answer for each row and the recorded calls are dropped, so index
        // 0 below is a call of this row and not of the one before.
        dev(SG_NODE).on(SG_IO, Sim::answerSgIo(row.reply));
        kernel.clearCalls();
        Bytes buffer(95, 0);
        Bytes cdb{0x12, 0, 0, 0, 95, 0};
        ScsiCommand command;
        Command::SCSIRequest &request = *command.request();
        // The request holds bare pointers to the local cdb and buffer, so both must live until
        // sendSCSI returns. The length 95 appears three times, in CDB byte 4, in dataLength and as
        // the buffer size, and these have to agree.
        request.direction = Command::DIRECTION_READ;
        request.cdb = cdb.data();
        request.cdbLength = 6;
        request.data = buffer.data();
        request.dataLength = 95;
        EXPECT_EQ(row.result, device.sendSCSI(command)) << row.name;
        EXPECT_EQ(row.lowLevelStatus, request.lowLevelStatus) << row.name;
        // At least one SG_IO is required rather than exactly one, and the first is the one
        // decoded. The fatal form of the check guards the index on the next line.
        ASSERT_LE(1u, kernel.callsFor(SG_IO).size()) << row.name;
        Sim::ScsiSent sent = Sim::decodeSgIo(kernel.callsFor(SG_IO)[0]);
        EXPECT_EQ(0x12, sent.cdb[0]) << row.name;
        // Data is compared for a successful row only; the other two replies carry no pattern to
        // compare with.
        if (row.result) {
            EXPECT_EQ(pattern(95, 4), buffer) << row.name;
        }
    }

    // A whole command executed against the transport.
    dev(SG_NODE).on(SG_IO, Sim::answerSgIo(good));
    // The last row left the node failing with EIO, so the good answer was set again just above.
    // This time the command object builds its own request, and the same 95 bytes must arrive.
    Bytes buffer(95, 0);
    ReportStandardInquiry inquiry(buffer.data());
    EXPECT_TRUE(inquiry.execute(device));
    EXPECT_EQ(pattern(95, 4), buffer);
    EXPECT_EQ(addressOn(SG_NODE, 5, ""), device.getAddress());
}

TEST_F(TransportTest, ScsiSendPassesTheCommandsCacheFlags) {
    Sim::SimArrayController &controller = kernel.emplaceDevice<Sim::SimArrayController>(CISS_NODE);
    Sim::CissReply reply;
    reply.data = pattern(36, 1);
    // The rule answers commands whose CDB starts with 0x12, however often they come, so the number
    // of ioctls depends on the cache and not on a queue running dry.
    controller.addRule(Bytes{0x12}, reply);
    setCommandCacheEnabled(true);
    setDefaultCacheFlag(true);
    // Caching takes three settings here: the global switch, the default flag and a state entry for
    // the device. The entry is made for the controller's address although the commands go to a
    // drive behind the same node, and the "cached" row shows that it covers the drive.
    addDeviceCacheState(controllerAddress());
    ConcreteSCSIDevice device(addressOn(CISS_NODE, 0, DRIVE_LUN));

    struct Row {
        const char *name;
        bool skipLookup;
        bool skipStore;
        size_t calls; // of three executions
    };
    const Row rows[] = {
        {"cached", false, false, 1},
        {"skip lookup", true, false, 3},
        {"skip store", false, true, 3},
    };
    for (const Row &row : rows) {
        // Needed between rows: "skip lookup" still stores its reply. Without the clearing, "skip
        // store" would find that reply and reach the kernel 0 times instead of 3.
        clearDeviceCache(controllerAddress());
        kernel.clearCalls();
        for (int i = 0; i < 3; ++i) {
            // Each execution starts with a zeroed buffer, so the comparison below also proves that
            // a cache hit copies the reply out. In the "cached" row the second and third
            // executions have no other source for the data.
            Bytes buffer(36, 0);
            SCSIIdentify identify(buffer.data(), 36);
            identify.setSkipCacheLookup(row.skipLookup);
            identify.setSkipCacheStore(row.skipStore);
            EXPECT_TRUE(identify.execute(device)) << row.name;
            EXPECT_EQ(pattern(36, 1), buffer) << row.name;
        }
        EXPECT_EQ(row.calls, kernel.callsFor(CISS_PASSTHRU_IOCTL).size()) << row.name;
    }
}

TEST_F(TransportTest, AdapterRequestsOfTheScsiTransport) {
    uint32_t resetValue = 0;
    // The handler copies the argument while the ioctl is running, because the pointer belongs to
    // the caller. The value 0x1234 given to adapterControl must come through unchanged.
    dev(TRANSPORT_AAC_NODE).expect(FSACTL_RESET_IOP, [&resetValue](Sim::SimCall &call) {
        std::memcpy(&resetValue, call.arg, sizeof(resetValue));
        return 0;
    });
    // This one queued success serves the rescan of the CISS controller below. expectAllConsumed()
    // at the end fails if rescan() answers true without asking the kernel.
    dev(CISS_NODE).expectResult(CISS_REGISTER_NEW_DISKS, 0);

    ConcreteSCSIDevice sis(addressOn(TRANSPORT_AAC_NODE, 2, "SCSI:0:1:0"));
    EXPECT_TRUE(sis.adapterControl(0x1234));
    EXPECT_EQ(0x1234u, resetValue);
    EXPECT_FALSE(sis.rescan()); // SIS adapters have no rescan request
    EXPECT_FALSE(sis.reservedQuery());

    ConcreteSCSIDevice ciss(controllerAddress());
    EXPECT_TRUE(ciss.rescan());
    // The answer follows from the address text: the controller's own address gives false, and one
    // on the same node with the type "EXPANDER" gives true. No ioctl is scripted for either
    // question.
    EXPECT_FALSE(ciss.isSMPCapableExpander());
    EXPECT_TRUE(ConcreteSCSIDevice(addressOn(CISS_NODE, 1, "CISS:0102030405060708", "EXPANDER"))
                    .isSMPCapableExpander());
    kernel.expectAllConsumed();
}

TEST_F(TransportTest, SmpSendGivesTheSystemInterfacesAnswer) {
    // With the ioctl failing, the errno has to show up in the request's status while execute()
    // gives false, so a caller can tell why the command did not go out.
    dev(CISS_NODE).expectFailure(CISS_PASSTHRU_IOCTL, EIO);
    ConcreteSCSIDevice expander(addressOn(CISS_NODE, 1, "CISS:0102030405060708", "EXPANDER"));
    SMPCommand command;
    Bytes response(16, 0);
    command.request()->function = 0x10;
    // The request borrows this buffer, which therefore has to outlive execute().
    command.request()->response = response.data();
    command.request()->responseLength = 16;
    EXPECT_FALSE(command.execute(expander));
    EXPECT_EQ(uint32_t(EIO), command.request()->status);
    kernel.expectAllConsumed();
}

// --- ATA, NVMe, CSMI, logical I/O ----------------------------------------------------

TEST_F(TransportTest, AtaSendsThroughTheDispatch) {
    Sim::CissReply reply;
    // SCSI status 2 made the plain SCSI send fail, yet here the command succeeds. The reply
    // carries the drive's registers in a sense descriptor, and the ATA status 0x50 in it decides.
    // The same 0x50 is read back from returnedRegisters()[10].
    reply.scsiStatus = 2;
    reply.sense = Sim::descriptorSense(1, 0, 0x1D,
                                       Sim::ataStatusDescriptor(0x00, 0x0001, 0, 0, 0, 0xE0, 0x50));
    reply.data = pattern(512, 0x40);
    dev(CISS_NODE).expect(CISS_PASSTHRU_IOCTL, Sim::answerCiss(reply));
    // Queued second, so the first identify gets the good reply and the next one gets ENODEV.
    dev(CISS_NODE).expectFailure(CISS_PASSTHRU_IOCTL, ENODEV);

    ConcreteATADevice drive(addressOn(CISS_NODE, 0, DRIVE_LUN, "PHYSICAL_DRIVE"));
    ATAIdentify identify;
    EXPECT_TRUE(identify.execute(drive));
    EXPECT_EQ(0x50, identify.returnedRegisters()[10]);
    ASSERT_EQ(1u, kernel.calls().size());
    Sim::CissSent sent = Sim::decodeCiss(kernel.calls()[0]);
    // The ATA command travels inside a SCSI pass-through CDB: 0x85 is the SCSI opcode, and the ATA
    // command code 0xEC sits in byte 14.
    EXPECT_EQ(0x85, sent.cdb[0]);
    EXPECT_EQ(0xEC, sent.cdb[14]);

    ATAIdentify failing;
    EXPECT_FALSE(failing.execute(drive));
    // A failed ioctl leaves its errno in the low-level status, which separates it from a command
    // that the drive itself turned down.
    EXPECT_EQ(uint32_t(ENODEV), failing.getLowLevelStatus());
    kernel.expectAllConsumed();
}

TEST_F(TransportTest, NvmeSendsThroughTheDispatch) {
    Sim::NvmeReply good;
    good.data = pattern(4096, 3);
    Sim::NvmeReply bad;
    // A non-zero NVMe status means that the device answered and refused. execute() must give false
    // and hand the full 16-bit value to getCommandStatus(), not just its low byte 0x0B.
    bad.status = 0x010B;
    dev(TRANSPORT_NVME_NODE).expect(NVME_ADMIN_IOCTL_REQUEST, Sim::answerNvmeAdmin(good));
    dev(TRANSPORT_NVME_NODE).expect(NVME_ADMIN_IOCTL_REQUEST, Sim::answerNvmeAdmin(bad));
    Address address;
    address.node = TRANSPORT_NVME_NODE;
    ConcreteNVMEDevice drive(address.text());

    NVMEIdentifyController identify;
    EXPECT_TRUE(identify.execute(drive));
    // The command owns its 4096-byte buffer, so the data is compared in place through buffer().
    EXPECT_EQ(0, std::memcmp(pattern(4096, 3).data(), identify.buffer().get(), 4096));
    EXPECT_EQ(0x06, Sim::sentNvmeCommand(kernel.calls()[0]).opcode);

    NVMEIdentifyController failing;
    EXPECT_FALSE(failing.execute(drive));
    EXPECT_EQ(0x010B, failing.getCommandStatus());
    kernel.expectAllConsumed();
}

TEST_F(TransportTest, CsmiSendsTheRequestBuffer) {
    dev(CSMI_NODE).on(CSMI_CC_PAUSE_ACTIVITY, Sim::answerCsmi(Sim::CsmiReply()));
    dev(CSMI_NODE).on(CSMI_CC_RESUME_ACTIVITY, Sim::answerCsmi(Sim::CsmiReply()));
    ConcreteCSMIDevice device(addressOn(CSMI_NODE, 3, "CSMI:7:500605B000000001"));
    // The two buffers differ in their first byte alone, and that byte picks the ioctl: 1 gives the
    // pause request and 0 the resume request.
    uint8_t pause[8] = {1};
    uint8_t resume[8] = {0};
    EXPECT_TRUE(device.sendCSMI(pause));
    EXPECT_TRUE(device.sendCSMI(resume));
    // A null buffer is refused before the kernel is reached, which is why two calls are counted
    // below and not three.
    EXPECT_FALSE(device.sendCSMI(nullptr));
    ASSERT_EQ(2u, kernel.calls().size());
    EXPECT_EQ(CSMI_CC_PAUSE_ACTIVITY, kernel.calls()[0].request);
    EXPECT_EQ(CSMI_CC_RESUME_ACTIVITY, kernel.calls()[1].request);
}

TEST_F(TransportTest, LogicalIOSendsThroughTheDispatch) {
    // One answer is queued for two reads. The second read must not use it or ask for another, so
    // its refusal has to come from the transport.
    dev(CISS_NODE).expect(CISS_PASSTHRU_IOCTL, Sim::answerCiss(Sim::CissReply()));
    Bytes buffer(4096, 0);
    ConcreteLogicalIODevice volume(addressOn(CISS_NODE, 0, DRIVE_LUN));
    LogicalIOCommand read(false, buffer.data(), 4096, 512, 0x20);
    EXPECT_TRUE(read.execute(volume));
    ASSERT_EQ(1u, kernel.calls().size());
    EXPECT_EQ(0x88, Sim::decodeCiss(kernel.calls()[0]).cdb[0]);

    // A protocol without logical I/O is refused before any send.
    ConcreteLogicalIODevice refused(addressOn(CISS_NODE, 1, DRIVE_LUN));
    LogicalIOCommand again(false, buffer.data(), 4096, 512, 0x20);
    EXPECT_FALSE(again.execute(refused));
    EXPECT_EQ(1u, kernel.calls().size());
    kernel.expectAllConsumed();
}

// --- timing lines --------------------------------------------------------------------

TEST_F(TransportTest, TimingLinesOnlyWhileProfiling) {
    dev(SG_NODE).on(SG_IO, Sim::answerSgIo(Sim::ScsiReply()));
    dev(CISS_NODE).on(CISS_PASSTHRU_IOCTL, Sim::answerCiss(Sim::CissReply()));
    ConcreteSCSIDevice device(addressOn(SG_NODE, 5, ""));
    ConcreteBMICDevice controller(controllerAddress(), 32, 128);
    // SetUp creates no node at this path, so opening it fails and no ioctl is recorded. The send
    // is still timed.
    ConcreteSCSIDevice missing(addressOn("/dev/sg9", 5, ""));

    const std::regex scsiLine("SCSI Command 0x00 took [0-9]+\\.[0-9]{6} seconds");
    const std::regex bmicLine("BMIC Opcode 0x11 took [0-9]+\\.[0-9]{6} seconds");
    // The same sends run with profiling off and then on, so the flag is the one thing that can
    // account for the lines appearing.
    for (bool profiling : {false, true}) {
        Interface::CommandMod::m_enableProfiling = profiling;
        // The number chooses the log category to capture: 1 takes the general lines and 16,
        // further down, the BMIC lines.
        CommandTest::LogCapture general(1);
        TestUnitReady ready;
        EXPECT_TRUE(ready.execute(device));
        TestUnitReady failing; // the node does not open
        EXPECT_FALSE(failing.execute(missing));
        Bytes data(16, 0);
        Command::BMICRequest bmic;
        bmic.opcode = 0x11;
        bmic.data = data.data();
        bmic.dataLength = 16;
        EXPECT_TRUE(controller.sendBMICRequest(bmic, false, false));

        std::vector<std::string> lines = timingLines(general);
        if (!profiling) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        // One line per send, the failed one included; BMIC is not general.
        ASSERT_EQ(2u, lines.size());
        // regex_match has to cover the whole line, so extra text before or after it fails. The
        // opcode is shown as two hex digits, 0x00 for TestUnitReady, and the seconds have exactly
        // six decimals.
        EXPECT_TRUE(std::regex_match(lines[0], scsiLine)) << lines[0];
        EXPECT_TRUE(std::regex_match(lines[1], scsiLine)) << lines[1];
        // The first capture is still in scope at this point. Its sink is dropped before the BMIC
        // capture is installed, and the request is then sent once more to produce a line for the
        // new one.
        Common::DebugLog::removeAllSinks();
        CommandTest::LogCapture bmicLog(16);
        EXPECT_TRUE(controller.sendBMICRequest(bmic, false, false));
        lines = timingLines(bmicLog);
        ASSERT_EQ(1u, lines.size());
        EXPECT_TRUE(std::regex_match(lines[0], bmicLine)) << lines[0];
    }
}

// --- BMIC ----------------------------------------------------------------------------

TEST_F(TransportTest, BmicLimitsAndReplyLengthCounters) {
    ConcreteBMICDevice controller(controllerAddress(), 32, 128);
    EXPECT_EQ(32, controller.getMaxLogicalDrives());
    EXPECT_EQ(128, controller.getMaxPhysicalDrives());
    EXPECT_TRUE(controller.opcodeValues().empty());

    // Reading an unknown opcode enters it in the map with 0, so a getter changes the size that
    // opcodeValues() reports.
    EXPECT_EQ(0u, controller.getOpcodeCounter(0x11));
    EXPECT_EQ(1u, controller.opcodeValues().size()); // entered with 0
    controller.setOpcodeCounter(0x11, 1024);
    controller.setOpcodeCounter(0x61, 4096);
    // A later value replaces the earlier one and is not added to it: 1024 and then 2048 reads as
    // 2048, and the map holds two opcodes, 0x11 and 0x61.
    controller.setOpcodeCounter(0x11, 2048);
    EXPECT_EQ(2048u, controller.getOpcodeCounter(0x11));
    EXPECT_EQ(4096u, controller.getOpcodeCounter(0x61));
    EXPECT_EQ(2u, controller.opcodeValues().size());

    // Counters belong to one controller object.
    ConcreteBMICDevice other(controllerAddress(), 32, 128);
    EXPECT_EQ(0u, other.getOpcodeCounter(0x11));
}

TEST_F(TransportTest, BmicSendJudgesTheScsiStatus) {
    struct Row {
        const char *name;
        uint8_t scsiStatus;
        int error;
        bool result;
    };
    // Success takes both a working ioctl and SCSI status 0; either one going wrong gives false.
    const Row rows[] = {
        {"good", 0, 0, true},
        {"check condition", 2, 0, false},
        {"ioctl failure", 0, ENODEV, false},
    };
    ConcreteBMICDevice controller(controllerAddress(), 32, 128);
    for (const Row &row : rows) {
        Sim::CissReply reply;
        reply.scsiStatus = row.scsiStatus;
        reply.error = row.error;
        reply.data = pattern(64, 7);
        // One answer is queued per row and used by that row's send, so a repeated send within a
        // row would break the count of 1 below.
        dev(CISS_NODE).expect(CISS_PASSTHRU_IOCTL, Sim::answerCiss(reply));
        kernel.clearCalls();
        Bytes data(64, 0);
        Command::BMICRequest request;
        request.opcode = 0x11;
        request.data = data.data();
        request.dataLength = 64;
        EXPECT_EQ(row.result, controller.sendBMICRequest(request, false, false)) << row.name;
        ASSERT_EQ(1u, kernel.calls().size()) << row.name;
        Sim::CissSent sent = Sim::decodeCiss(kernel.calls()[0]);
        // The BMIC opcode is not the first CDB byte. That byte holds 0x26, and the opcode 0x11
        // goes into byte 6.
        EXPECT_EQ(0x26, sent.cdb[0]) << row.name;
        EXPECT_EQ(0x11, sent.cdb[6]) << row.name;
    }
    kernel.expectAllConsumed();
}

// Sends to one controller from two threads never overlap: every transport of
// the controller's address (a copy in another tree, say) waits for the lock.
TEST_F(TransportTest, BmicSendsToOneControllerWaitForEachOther) {
    ConcreteBMICDevice controller(controllerAddress(), 32, 128);
    // The copy has the same address but is a separate object. It therefore shares the send lock,
    // which is looked up by address, and keeps its own counters.
    ConcreteBMICDevice copy(controller);
    Sim::CissReply reply;
    reply.data = pattern(64, 3);
    dev(CISS_NODE).expect(CISS_PASSTHRU_IOCTL, Sim::answerCiss(reply));

    Common::Synchronization::ProcessMutex &lock = controllerSendLock(controllerAddress());
    // Asking twice for one address must give the same mutex object, or holding it would not stop a
    // sender that looks it up again. Another address gives another mutex, so different controllers
    // do not hold each other up.
    EXPECT_EQ(&lock, &controllerSendLock(controllerAddress()));
    EXPECT_NE(&lock, &controllerSendLock(addressOn(SG_NODE, 0, CONTROLLER_LUN)));

    std::atomic<bool> done(false);
    // Taken before the thread starts, so the send in it cannot get ahead of the test.
    lock.lock();
    std::thread other([&]() {
        Bytes data(64, 0);
        Command::BMICRequest request;
        request.opcode = 0x11;
        request.data = data.data();
        request.dataLength = 64;
        copy.sendBMICRequest(request, false, false);
        copy.setOpcodeCounter(0x11, 64);
        done = true;
    });
    // After 50 ms the thread must be neither finished nor recorded by the kernel, as the transport
    // waits for the lock before it issues the ioctl. Checks between here and join() must not
    // return early: destroying a thread that can still be joined ends the process.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done);
    EXPECT_TRUE(kernel.calls().empty());
    lock.unlock();
    // Joining makes the results of the other thread complete before they are read.
    other.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(1u, kernel.calls().size());
    EXPECT_EQ(64u, copy.getOpcodeCounter(0x11));
    // The copy's 64 does not show here: sends are serialised per address, but reply lengths are
    // kept per object.
    EXPECT_EQ(0u, controller.getOpcodeCounter(0x11));
}

TEST_F(TransportTest, BmicTrafficClimbsFromADriveToItsController) {
    // The forwarders hold no limits or counters of their own; whatever they answer comes from the
    // controller above them.
    Tree tree;
    EXPECT_EQ(64, tree.drive->getMaxLogicalDrives());
    EXPECT_EQ(256, tree.drive->getMaxPhysicalDrives());
    EXPECT_EQ(64, tree.array->getMaxLogicalDrives());

    // A reply length stored from the drive lands on the controller, two steps up.
    tree.drive->setOpcodeCounter(0x11, 1536);
    EXPECT_EQ(1536u, tree.controller->getOpcodeCounter(0x11));
    EXPECT_EQ(1536u, tree.array->getOpcodeCounter(0x11));
    // This read climbs as well and enters 0x12 with 0 on the controller. Together with 0x11 that
    // makes the two entries counted next.
    EXPECT_EQ(0u, tree.drive->getOpcodeCounter(0x12));
    EXPECT_EQ(2u, tree.controller->opcodeValues().size());

    // A command sent on the drive is sent by the controller to its own address.
    Sim::CissReply reply;
    reply.data = pattern(64, 9);
    dev(CISS_NODE).expect(CISS_PASSTHRU_IOCTL, Sim::answerCiss(reply));
    BmicCommand command;
    Bytes data(64, 0);
    command.request()->opcode = 0x11;
    command.request()->data = data.data();
    command.request()->dataLength = 64;
    EXPECT_TRUE(tree.drive->sendBMIC(command));
    EXPECT_EQ(1, tree.controller->bmicSends);
    EXPECT_EQ(pattern(64, 9), data);
    ASSERT_EQ(1u, kernel.calls().size());
    // Eight zero bytes are the controller's own LUN. A drive's LUN here would mean that the
    // command had been addressed to the device it started from.
    EXPECT_EQ(Bytes(8, 0), Sim::decodeCiss(kernel.calls()[0]).lun);
    kernel.expectAllConsumed();
}

TEST_F(TransportTest, ForwardersWithoutABmicAncestorAnswerNothing) {
    // A drive without a parent, one directly below the root (no BMIC
    // transport), and a forwarder that is not a device at all.
    Common::shared_ptr<BmicTest::StandinForwarder> orphan(
        new BmicTest::StandinForwarder(controllerAddress()));
    Core::DevicePtr root = (new Standin::Root)->GetSharedThis();
    Common::shared_ptr<BmicTest::StandinForwarder> underRoot(
        new BmicTest::StandinForwarder(controllerAddress()));
    root->AddDevice(underRoot);
    BMICForwardDevice loose;

    // These are borrowed pointers; the shared pointers and the local object above keep the
    // forwarders alive through the loop.
    BMICDevice *forwarders[] = {orphan.get(), underRoot.get(), &loose};
    for (BMICDevice *forwarder : forwarders) {
        EXPECT_EQ(0, forwarder->getMaxLogicalDrives());
        EXPECT_EQ(0, forwarder->getMaxPhysicalDrives());
        // With no controller to store it, the value is dropped without an error, and the read that
        // follows gives 0 instead of 99.
        forwarder->setOpcodeCounter(0x11, 99);
        EXPECT_EQ(0u, forwarder->getOpcodeCounter(0x11));
        BmicCommand command;
        EXPECT_FALSE(forwarder->sendBMIC(command));
    }
    EXPECT_TRUE(kernel.calls().empty());
}
