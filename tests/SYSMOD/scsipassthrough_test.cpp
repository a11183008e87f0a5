/*
 * Checks address parsing and then the path of one SCSI command through SG_IO, CISS, SIS, CSMI and
 * the BMIC 0x68 tunnel, which wraps the command in an SSP payload. A test queues an answer on a
 * simulated device, opens a DeviceNode and runs a Send; it then decodes the recorded ioctl and
 * compares the caller's buffers. The answer has to be queued before the run. Tests that read the
 * first call in a loop clear the calls or renew the kernel for each row. Result, low-level status
 * and SCSI status are separate outcomes, and the tests pin which of them a failure touches.
 */
#include "cissstructures.h"
#include "csmistructures.h"
#include "devicenode.h"
#include "linux_sis.h"
#include "scsicommandhandler.h"

#include "SYSMOD/commandtestsupport.h"
#include "sim/fakefs.h"
#include "sim/sim_aac.h"
#include "sim/sim_ciss.h"
#include "sim/sim_csmi.h"
#include "sim/sim_sgio.h"
#include "sim/simkernel.h"
#include "simtest/simmachinetest.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <linux/bsg.h>
#include <scsi/sg.h>

using namespace Interface::SysMod;
using CommandTest::pattern;
using Sim::Bytes;

namespace {

const char *const SG_NODE = "/dev/sg2";
const char *const BSG_NODE = "/dev/bsg/0:0:0:0";
const char *const PASSTHROUGH_CISS_NODE = "/dev/tciss/c0d0";
const char *const PASSTHROUGH_AAC_NODE = "/dev/aac0";
const char *const CSMI_NODE = "/dev/mpt2ctl";

// Byte 4 asks for 0x60 = 96 bytes, the size of the default data buffer in Send.
const uint8_t INQUIRY[6] = {0x12, 0x00, 0x00, 0x00, 0x60, 0x00};

// One call of SendSCSICommand with its in-place buffers.
struct Send {
    // Protocol 5 is the plain SG_IO path on both sg and bsg nodes; tests of the other transports
    // replace it.
    uint16_t protocol = 5;
    std::string protocolAddress;
    std::string parentAddress;
    std::string deviceKind;
    uint32_t direction = Command::DIRECTION_READ;
    Bytes cdb = Bytes(INQUIRY, INQUIRY + sizeof(INQUIRY));
    // The fill bytes, 0xEE here and 0xCC in the sense buffer, make it visible which bytes a reply
    // replaced and which it left alone.
    Bytes data = Bytes(96, 0xEE);
    uint32_t timeout = 10;
    Bytes sense = Bytes(32, 0xCC);
    bool withCommandStatus = false;

    uint32_t lowLevelStatus = 0;
    uint8_t scsiStatus = 0;
    // Starts at a value that no reply here uses, so a command status that was never written cannot
    // pass for a delivered one.
    uint16_t commandStatus = 0xABCD;
    uint32_t dataLengthAfter = 0;
    uint32_t senseLengthAfter = 0;

    // Passes both lengths by address from local copies and stores them afterwards, so a test can
    // see whether the call changed them. The buffers are handed over in place, which means a
    // second run on the same Send would start with the first reply's bytes.
    bool run(DeviceNode &node) {
        uint32_t dataLength = uint32_t(data.size());
        uint32_t senseLength = uint32_t(sense.size());
        // An empty vector need not return null from data(), so empty buffers are turned into
        // nullptr here. That is how a test expresses a caller without a data or sense buffer; the
        // length passed with it is 0.
        bool result = SendSCSICommand(
            lowLevelStatus, node, protocol, protocolAddress, parentAddress, deviceKind, direction,
            cdb.data(), uint32_t(cdb.size()), data.empty() ? nullptr : data.data(), &dataLength,
            timeout, sense.empty() ? nullptr : sense.data(), &senseLength, scsiStatus,
            withCommandStatus ? &commandStatus : nullptr);
        dataLengthAfter = dataLength;
        senseLengthAfter = senseLength;
        return result;
    }
};

class ScsiPassthroughTest : public Sim::SimMachineTest {
protected:
    void SetUp() override {
        for (const char *node :
             {SG_NODE, BSG_NODE, PASSTHROUGH_CISS_NODE, PASSTHROUGH_AAC_NODE, CSMI_NODE})
            ASSERT_TRUE(fs.deviceNode(node)) << node;
    }

    // The simulated device behind a node, made on first use.
    Sim::SimDevice &dev(const std::string &path) {
        Sim::SimDevice *found = kernel.device(path);
        return found != nullptr ? *found : kernel.addDevice(path);
    }
};

// Offsets inside the tunnelled SSP payload.
const size_t PAYLOAD_STATUS = offsetof(CSMITunnelSSPPayload, Status);
// The status block is nested in the payload, so the offset of each of its fields is added to that
// of the block. The reply builders use these to patch raw payload bytes.
const size_t PAYLOAD_DATA_PRESENT =
    PAYLOAD_STATUS + offsetof(CSMI_SAS_SSP_PASSTHRU_STATUS, bDataPresent);
const size_t PAYLOAD_RESPONSE_LENGTH =
    PAYLOAD_STATUS + offsetof(CSMI_SAS_SSP_PASSTHRU_STATUS, bResponseLength);
const size_t PAYLOAD_RESPONSE = PAYLOAD_STATUS + offsetof(CSMI_SAS_SSP_PASSTHRU_STATUS, bResponse);

// Copies the fixed part out of the raw bytes, which avoids reading the struct through a possibly
// misaligned pointer. A payload that is too short gives an all-zero struct, so the checks that
// follow fail on values instead of reading past the end.
CSMITunnelSSPPayload fixedPartOf(const Bytes &payload) {
    CSMITunnelSSPPayload fixed;
    std::memset(&fixed, 0, sizeof(fixed));
    if (payload.size() >= sizeof(fixed))
        std::memcpy(&fixed, payload.data(), sizeof(fixed));
    return fixed;
}

} // namespace

// --- address parsing -------------------------------------------------------------------

TEST(ParseSCSIAddress, NumbersAndMissingParts) {
    // The 0xAA start value shows which outputs were written. The bus is stored as soon as it is
    // there, but target and LUN are stored together: "SCSI:2:5" sets the bus to 2 and leaves the
    // target at 0xAA. An empty part between colons reads as 0, as in "SCSI::3:4".
    struct Row {
        const char *text;
        uint8_t bus, target, lun; // expected, starting from 0xAA each
    };
    const Row rows[] = {
        {"SCSI:2:5:0", 2, 5, 0},       {"SCSI:2", 2, 0xAA, 0xAA},   {"SCSI:2:5", 2, 0xAA, 0xAA},
        {"SCSI:10:255:7", 10, 255, 7}, {"SCSI:", 0xAA, 0xAA, 0xAA}, {"SCSI", 0xAA, 0xAA, 0xAA},
        {"SCSI::3:4", 0, 3, 4},
    };
    for (const Row &row : rows) {
        uint8_t bus = 0xAA, target = 0xAA, lun = 0xAA;
        parseSCSIAddress(row.text, bus, target, lun);
        EXPECT_EQ(row.bus, bus) << row.text;
        EXPECT_EQ(row.target, target) << row.text;
        EXPECT_EQ(row.lun, lun) << row.text;
    }
}

TEST(ParseSCSITarget, PrefixesAndFlags) {
    // hasLun says that eight LUN bytes are known, and lunIsDevice that they name a device behind
    // the controller. A zero LUN or a logical drive number sets the first without the second, and
    // the tunnel choice rests on that difference.
    struct Row {
        const char *address, *parent, *kind;
        Bytes lun;
        bool hasLun, lunIsDevice, hasCsmi, hasScsi;
    };
    const Bytes zero(8, 0);
    // A BMIC number goes low byte first with 0x40 in byte 3: 258 is 0x0102 and becomes 2, 1, 0,
    // 0x40. "CISS:" without digits still counts as a LUN, all zero. A CSMI target needs both the
    // phy and the SAS address, so leaving out either one gives none.
    const Row rows[] = {
        {"CISS:0102030405060708",
         "CISS:0000000000000000",
         "PHYSICAL_DRIVE",
         {1, 2, 3, 4, 5, 6, 7, 8},
         true,
         true,
         false,
         false},
        // An expander is reached through its parent: the parent's LUN.
        {"CISS:0102030405060708", "CISS:0000000000000000", "EXPANDER", zero, true, false, false,
         false},
        {"CISS:0102030405060708",
         "CISS:1100000000000000",
         "EXPANDER",
         {0x11, 0, 0, 0, 0, 0, 0, 0},
         true,
         true,
         false,
         false},
        {"CISS:0000000000000000", "", "ARRAY_CONTROLLER", zero, true, false, false, false},
        {"CISS:", "", "PHYSICAL_DRIVE", zero, true, false, false, false},
        {"BMIC:5",
         "",
         "LOCAL_LOGICAL_DRIVE",
         {5, 0, 0, 0x40, 0, 0, 0, 0},
         true,
         false,
         false,
         false},
        {"BMIC:258",
         "",
         "LOCAL_LOGICAL_DRIVE",
         {2, 1, 0, 0x40, 0, 0, 0, 0},
         true,
         false,
         false,
         false},
        {"CSMI:7:500605B000000001", "", "PHYSICAL_DRIVE", zero, false, false, true, false},
        {"CSMI::500605B000000001", "", "PHYSICAL_DRIVE", zero, false, false, false, false},
        {"CSMI:7", "", "PHYSICAL_DRIVE", zero, false, false, false, false},
        {"SCSI:1:2:3", "SCSI:0:5:0", "SEP", zero, false, false, false, true},
        {"", "", "", zero, false, false, false, false},
    };
    for (const Row &row : rows) {
        SCSITarget t;
        parseSCSITarget(row.address, row.parent, row.kind, t);
        std::string name = std::string(row.address) + " / " + row.parent + " / " + row.kind;
        EXPECT_EQ(row.lun, Bytes(t.lun, t.lun + 8)) << name;
        EXPECT_EQ(row.hasLun, t.hasLun) << name;
        EXPECT_EQ(row.lunIsDevice, t.lunIsDevice) << name;
        EXPECT_EQ(row.hasCsmi, t.hasCsmiTarget) << name;
        EXPECT_EQ(row.hasScsi, t.hasScsiTarget) << name;
    }

    SCSITarget csmi;
    parseSCSITarget("CSMI:7:500605B000000001", "", "", csmi);
    // The phy comes first, followed by the eight bytes of the SAS address, nine in total.
    EXPECT_EQ((Bytes{7, 0x50, 0x06, 0x05, 0xB0, 0, 0, 0, 1}),
              Bytes(csmi.csmiTarget, csmi.csmiTarget + 9));

    SCSITarget sis;
    parseSCSITarget("SCSI:1:2:3", "SCSI:0:5:9", "", sis);
    EXPECT_EQ(1, sis.bus);
    EXPECT_EQ(2, sis.target);
    EXPECT_EQ(3, sis.lunNumber);
    EXPECT_EQ(0, sis.parentBus);
    EXPECT_EQ(5, sis.parentTarget);
    EXPECT_EQ(9, sis.parentLunNumber);

    SCSITarget none;
    // With no "SCSI:" prefix on either address the numbers stay at 0xFF, which is what
    // SisTargetsAndTunnelRule later finds in the SRB when a parent is absent.
    parseSCSITarget("CISS:0102030405060708", "CISS:00", "", none);
    EXPECT_EQ(0xFF, none.bus);
    EXPECT_EQ(0xFF, none.parentBus);
    EXPECT_EQ(0xFF, none.parentTarget);
    EXPECT_EQ(0xFF, none.parentLunNumber);
}

// --- SG_IO -------------------------------------------------------------------------

TEST_F(ScsiPassthroughTest, SgIoHeadersByDirectionAndTimeout) {
    // Directions 0, 2 and 4 mean in, out and both; 5 and also 3 send no data. The time-out is
    // seconds * 1000 + 1 milliseconds, with 0 taken as 30 seconds. 4294968 seconds would be
    // 4294968000 ms, more than 32 bits hold, so the value stops at 0xFFFFFFFF instead of wrapping
    // to a short wait.
    struct Row {
        bool bsg;
        uint32_t direction;
        uint32_t timeout;
        int dxferDirection; // version 3
        bool in, out;
        uint32_t timeoutMs;
    };
    const Row rows[] = {
        {false, 0, 10, SG_DXFER_FROM_DEV, true, false, 10001},
        {false, 2, 0, SG_DXFER_TO_DEV, false, true, 30001},
        {false, 4, 60, SG_DXFER_TO_FROM_DEV, true, true, 60001},
        {false, 5, 1, SG_DXFER_NONE, false, false, 1001},
        {false, 3, 1, SG_DXFER_NONE, false, false, 1001},
        {false, 0, 4294968, SG_DXFER_FROM_DEV, true, false, 0xFFFFFFFFu},
        {true, 0, 10, 0, true, false, 10001},
        {true, 2, 0, 0, false, true, 30001},
        {true, 4, 45, 0, true, true, 45001},
        {true, 5, 0, 0, false, false, 30001},
    };
    for (const Row &row : rows) {
        std::string name = std::string(row.bsg ? "bsg" : "sg") + " direction " +
                           std::to_string(row.direction) + " timeout " +
                           std::to_string(row.timeout);
        const char *path = row.bsg ? BSG_NODE : SG_NODE;
        dev(path).expect(SG_IO, Sim::answerSgIo(Sim::ScsiReply()));
        // Dropping the calls of earlier rows makes calls()[0] the request of this row.
        kernel.clearCalls();
        DeviceNode node(path);
        Send send;
        send.direction = row.direction;
        send.timeout = row.timeout;
        send.data = pattern(64, 3);
        EXPECT_TRUE(send.run(node)) << name;

        ASSERT_EQ(1u, kernel.calls().size()) << name;
        Sim::ScsiSent sent = Sim::decodeSgIo(kernel.calls()[0]);
        EXPECT_EQ(row.bsg ? 4 : 3, sent.version) << name;
        // The dxferDirection field belongs to the version 3 header; for bsg the direction is
        // judged by the two lengths below.
        if (!row.bsg) {
            EXPECT_EQ(row.dxferDirection, sent.dxferDirection) << name;
        }
        EXPECT_EQ(row.in ? 64u : 0u, sent.dataInLength) << name;
        EXPECT_EQ(row.out ? 64u : 0u, sent.dataOutLength) << name;
        // A transfer in both directions uses the caller's one buffer for sending and receiving, so
        // the reply overwrites what was sent.
        EXPECT_EQ(row.in && row.out, sent.sameBuffer) << name;
        EXPECT_EQ(row.timeoutMs, sent.timeoutMs) << name;
        EXPECT_EQ(Bytes(INQUIRY, INQUIRY + 6), sent.cdb) << name;
        EXPECT_EQ(32u, sent.senseCapacity) << name;
        if (row.out) {
            EXPECT_EQ(pattern(64, 3), sent.dataOut) << name;
        }
        // The caller did pass 64 bytes, but a request without a data direction must not point the
        // version 3 header at them.
        if (!row.in && !row.out && !row.bsg) {
            EXPECT_FALSE(sent.hasDataBuffer) << name;
        }
    }
    kernel.expectAllConsumed();
}

// A time-out of 0 seconds is the 30-second default in every request form;
// a time-out that is set stays as it is (CISS requests limit it to 30..600 s).
TEST_F(ScsiPassthroughTest, TimeoutsInEveryRequestForm) {
    struct Row {
        uint32_t seconds;
        uint32_t sgMs, bsgMs; // SG_IO version 3 and version 4 headers
        uint16_t ciss;        // CISS pass-through request, seconds
        uint32_t cissBsgMs;   // the controller's own CISS request on a bsg node
    };
    // One second shows the limits best: SG_IO keeps 1001 ms, the CISS request is raised to 30 s,
    // and the CISS request on a bsg node is raised to exactly 30000 ms. At 900 seconds the CISS
    // request drops to 600, while on bsg it stays at 900001 ms, so the upper limit belongs to the
    // pass-through request alone.
    const Row rows[] = {
        {0, 30001, 30001, 30, 30001},
        {1, 1001, 1001, 30, 30000},
        {45, 45001, 45001, 45, 45001},
        {900, 900001, 900001, 600, 900001},
    };
    struct Form {
        const char *name;
        const char *path;
        uint16_t protocol;
        int version; // SG_IO header version; 0 for the CISS pass-through request
    };
    const Form forms[] = {{"sg", SG_NODE, 5, 3},
                          {"bsg", BSG_NODE, 5, 4},
                          {"ciss", PASSTHROUGH_CISS_NODE, 0, 0},
                          {"ciss on bsg", BSG_NODE, 0, 4}};
    for (const Row &row : rows) {
        for (const Form &form : forms) {
            const std::string name =
                std::string(form.name) + ", " + std::to_string(row.seconds) + " s";
            if (form.version == 0)
                dev(form.path).expect(CISS_PASSTHRU_IOCTL, Sim::answerCiss(Sim::CissReply()));
            else
                dev(form.path).expect(SG_IO, Sim::answerSgIo(Sim::ScsiReply()));
            kernel.clearCalls();
            DeviceNode node(form.path);
            Send send;
            send.protocol = form.protocol;
            // The zero LUN is the controller itself, which keeps the CISS form on a bsg node out
            // of the tunnel and leaves a plain request to measure.
            send.protocolAddress = form.protocol == 0 ? "CISS:0000000000000000" : "";
            send.timeout = row.seconds;
            EXPECT_TRUE(send.run(node)) << name;
            ASSERT_EQ(1u, kernel.calls().size()) << name;
            if (form.version == 0) {
                EXPECT_EQ(row.ciss, Sim::decodeCiss(kernel.calls()[0]).timeout) << name;
                continue;
            }
            const Sim::ScsiSent sent = Sim::decodeSgIo(kernel.calls()[0]);
            EXPECT_EQ(form.version, sent.version) << name;
            // Protocol 0 has to be tested first: it shares header version 4 with the plain bsg
            // form but follows its own lower limit.
            const uint32_t expected = form.protocol == 0  ? row.cissBsgMs
                                      : form.version == 3 ? row.sgMs
                                                          : row.bsgMs;
            EXPECT_EQ(expected, sent.timeoutMs) << name;
        }
    }
    kernel.expectAllConsumed();
}

TEST_F(ScsiPassthroughTest, SgIoDeliversDataSenseAndStatusInPlace) {
    // delivered and senseBytes give how many bytes at the front of each buffer are expected to
    // change; the rest must keep its fill.
    struct Row {
        const char *name;
        bool bsg;
        Sim::ScsiReply reply;
        size_t delivered; // data bytes replaced
        size_t senseBytes;
    };
    Sim::ScsiReply good;
    good.data = pattern(96, 1);
    Sim::ScsiReply checkFixed;
    checkFixed.status = 2;
    checkFixed.sense = Sim::fixedSense(5, 0x24, 0x00);
    Sim::ScsiReply checkDescriptor;
    checkDescriptor.status = 2;
    checkDescriptor.sense = Sim::descriptorSense(3, 0x11, 0x00, Bytes(12, 0x5A));
    Sim::ScsiReply shortTransfer;
    shortTransfer.data = pattern(40, 9);
    // The device hands over 40 of 96 bytes. The caller is not told through the length, which stays
    // at 96, so bytes 40 to 95 simply keep their old content.
    Sim::ScsiReply lyingResidual = shortTransfer;
    lyingResidual.overrideResidual = true;
    lyingResidual.residual = -100000; // claims far more than the buffer holds
    Sim::ScsiReply longSense;
    longSense.status = 2;
    longSense.sense = Bytes(200, 0x71); // more than the 32-byte buffer
    // Fixed sense has 18 bytes and the descriptor form 8 + 12 = 20, both within the 32-byte
    // buffer. The 200-byte sense is cut to 32. The false residual must change nothing compared
    // with the honest short transfer.
    const Row rows[] = {
        {"sg good", false, good, 96, 0},
        {"bsg good", true, good, 96, 0},
        {"sg check fixed", false, checkFixed, 0, 18},
        {"bsg check descriptor", true, checkDescriptor, 0, 20},
        {"sg short", false, shortTransfer, 40, 0},
        {"bsg short", true, shortTransfer, 40, 0},
        {"sg lying residual", false, lyingResidual, 40, 0},
        {"bsg lying residual", true, lyingResidual, 40, 0},
        {"sg long sense", false, longSense, 0, 32},
        {"bsg long sense", true, longSense, 0, 32},
    };
    for (const Row &row : rows) {
        const char *path = row.bsg ? BSG_NODE : SG_NODE;
        dev(path).expect(SG_IO, Sim::answerSgIo(row.reply));
        DeviceNode node(path);
        Send send;
        EXPECT_TRUE(send.run(node)) << row.name; // a check condition is still delivered
        EXPECT_EQ(row.reply.status, send.scsiStatus) << row.name;
        EXPECT_EQ(0u, send.lowLevelStatus) << row.name;
        // Both lengths come back as the caller set them, for short transfers and check conditions
        // alike.
        EXPECT_EQ(96u, send.dataLengthAfter) << row.name;
        EXPECT_EQ(32u, send.senseLengthAfter) << row.name;
        // The expected buffer is the old fill with the reply laid over its front, so a write past
        // the delivered bytes would fail the comparison as well.
        Bytes expectedData(96, 0xEE);
        std::copy(row.reply.data.begin(), row.reply.data.begin() + row.delivered,
                  expectedData.begin());
        EXPECT_EQ(expectedData, send.data) << row.name;
        Bytes expectedSense(32, 0xCC);
        std::copy(row.reply.sense.begin(), row.reply.sense.begin() + row.senseBytes,
                  expectedSense.begin());
        EXPECT_EQ(expectedSense, send.sense) << row.name;
    }
    kernel.expectAllConsumed();
}

TEST_F(ScsiPassthroughTest, SgIoSenseCapacityAndNullBuffers) {
    Sim::SimDevice &sg = dev(SG_NODE);
    sg.expect(SG_IO, Sim::answerSgIo(Sim::ScsiReply()));
    sg.expect(SG_IO, Sim::answerSgIo(Sim::ScsiReply()));
    {
        // The version-3 header has one byte of sense capacity.
        DeviceNode node(SG_NODE);
        Send send;
        // The capacity must stop at 255. Simply cutting 300 down to one byte would leave 300 - 256
        // = 44 and lose most of the sense space.
        send.sense = Bytes(300, 0);
        EXPECT_TRUE(send.run(node));
    }
    {
        // Direction 5 with no data and no sense buffer.
        DeviceNode node(SG_NODE);
        Send send;
        send.direction = Command::DIRECTION_NONE;
        // Clearing the vectors makes run() pass null pointers with zero lengths, and the header
        // must then carry neither buffer.
        send.data.clear();
        send.sense.clear();
        EXPECT_TRUE(send.run(node));
    }
    ASSERT_EQ(2u, kernel.calls().size());
    EXPECT_EQ(255u, Sim::decodeSgIo(kernel.calls()[0]).senseCapacity);
    Sim::ScsiSent none = Sim::decodeSgIo(kernel.calls()[1]);
    EXPECT_EQ(SG_DXFER_NONE, none.dxferDirection);
    EXPECT_EQ(0u, none.dataInLength);
    EXPECT_FALSE(none.hasDataBuffer);
    EXPECT_FALSE(none.hasSenseBuffer);
    EXPECT_EQ(0u, none.senseCapacity);
    kernel.expectAllConsumed();
}

TEST_F(ScsiPassthroughTest, SgIoFailuresAndRetries) {
    // Only EBUSY is repeated here; EIO and EINVAL come back at once without a pause.
    struct Row {
        bool bsg;
        int error;
        unsigned busyFirst;
        bool result;
        uint32_t lowLevel;
        std::vector<unsigned> sleeps;
    };
    // The pauses double from 1 second and stop growing at 10. Ten busy answers use up ten attempts
    // with nine pauses between them, and the last errno, EBUSY, becomes the low-level status.
    const Row rows[] = {
        {false, EIO, 0, false, EIO, {}},
        {true, EINVAL, 0, false, EINVAL, {}},
        {false, 0, 2, true, 0, {1, 2}},
        {true, 0, 3, true, 0, {1, 2, 4}},
        {false, 0, 10, false, EBUSY, {1, 2, 4, 8, 10, 10, 10, 10, 10}},
    };
    for (const Row &row : rows) {
        // With a new kernel for each row, neither queued answers nor pauses from the row before
        // are mixed into this one.
        Sim::SimKernel &local = renewKernel("errno " + std::to_string(row.error) + " busy " +
                                            std::to_string(row.busyFirst));
        const char *path = row.bsg ? BSG_NODE : SG_NODE;
        Sim::SimDevice &dev = local.addDevice(path);
        dev.expectFailure(SG_IO, EBUSY, row.busyFirst);
        // Rows that stay busy for ten attempts get no further answer queued, since an eleventh
        // request is not expected.
        if (row.busyFirst < 10) {
            Sim::ScsiReply reply;
            reply.error = row.error;
            reply.status = 0;
            dev.expect(SG_IO, Sim::answerSgIo(reply));
        }
        DeviceNode node(path);
        Send send;
        std::string name = std::string(path) + " errno " + std::to_string(row.error) + " busy " +
                           std::to_string(row.busyFirst);
        EXPECT_EQ(row.result, send.run(node)) << name;
        EXPECT_EQ(row.lowLevel, send.lowLevelStatus) << name;
        EXPECT_EQ(row.sleeps, sleeps.seconds()) << name;
        EXPECT_EQ(0, send.scsiStatus) << name;
        local.expectAllConsumed();
    }
}

TEST_F(ScsiPassthroughTest, SgIoFailureLogLines) {
    CommandTest::LogCapture log(32);
    dev(SG_NODE).expectFailure(SG_IO, EIO);
    dev(BSG_NODE).expectFailure(SG_IO, ENODEV);
    {
        DeviceNode node(SG_NODE);
        Send send;
        EXPECT_FALSE(send.run(node));
    }
    {
        DeviceNode node(BSG_NODE);
        Send send;
        EXPECT_FALSE(send.run(node));
    }
    // The two header versions log differently. The version 3 failure gives the errno, 5 for EIO,
    // and two four-digit status fields; the bsg failure gives two eight-digit fields and no errno
    // line.
    const std::vector<std::string> expected = {
        "IOCTL error: 5",
        "SGIO host_status: 0x0000",
        "SGIO driver_status: 0x0000",
        "SGIO transport_status: 0x00000000",
        "SGIO driver_status: 0x00000000",
    };
    EXPECT_EQ(expected, log.lines());
}

// --- refusals --------------------------------------------------------------------------

TEST_F(ScsiPassthroughTest, RefusedWithoutSending) {
    struct Row {
        uint16_t protocol;
        const char *node;
        const char *address;
        const char *logLine; // category 32, or null
    };
    // Protocols 6 to 8 are refused without a word, and 9 with its own message. Protocols 0 and 1
    // need an address that yields a LUN. Protocol 3 insists on a complete CSMI address, so a valid
    // CISS address does not help it, whereas protocol 4 accepts one in CsmiTargets.
    const Row rows[] = {
        {6, SG_NODE, "CISS:0102030405060708", nullptr},
        {7, PASSTHROUGH_CISS_NODE, "CISS:0102030405060708", nullptr},
        {8, PASSTHROUGH_CISS_NODE, "CISS:0102030405060708", nullptr},
        {9, PASSTHROUGH_CISS_NODE,
         "CISS:", "Invalid device protocol (SPT_NONE) found. Possibly a failed drive."},
        {0, PASSTHROUGH_CISS_NODE, "SCSI:1:2:3", nullptr},
        {1, BSG_NODE, "", nullptr},
        {3, CSMI_NODE, "CSMI:", "Invalid or empty CSMI address."},
        {3, CSMI_NODE, "CSMI::500605B000000001", "Invalid or empty CSMI address."},
        {3, CSMI_NODE, "CISS:0102030405060708", "Invalid or empty CSMI address."},
    };
    for (const Row &row : rows) {
        CommandTest::LogCapture log(32);
        DeviceNode node(row.node);
        Send send;
        send.protocol = row.protocol;
        send.protocolAddress = row.address;
        std::string name = std::to_string(row.protocol) + " " + row.address;
        EXPECT_FALSE(send.run(node)) << name;
        // Nothing was sent, so there is no errno to report; false together with a zero low-level
        // status is how a caller recognises a refusal of this kind.
        EXPECT_EQ(0u, send.lowLevelStatus) << name;
        std::vector<std::string> lines = log.lines();
        if (row.logLine != nullptr)
            EXPECT_EQ(std::vector<std::string>{row.logLine}, lines) << name;
        else
            EXPECT_TRUE(lines.empty()) << name;
    }
    EXPECT_TRUE(kernel.calls().empty());
}

TEST_F(ScsiPassthroughTest, ClosedNodeReportsItsOpenError) {
    // The open state is checked before the protocol and address. Protocols 3 and 9 would be
    // refused with status 0 on an open node, as in RefusedWithoutSending, but here they report
    // ENOENT.
    for (uint16_t protocol : {0, 1, 2, 3, 4, 5, 9}) {
        DeviceNode node("/dev/missing");
        ASSERT_FALSE(node.isOpen());
        Send send;
        send.protocol = protocol;
        send.protocolAddress = "CISS:0102030405060708";
        EXPECT_FALSE(send.run(node)) << protocol;
        EXPECT_EQ(uint32_t(ENOENT), send.lowLevelStatus) << protocol;
    }
    EXPECT_TRUE(kernel.calls().empty());
}

// --- CISS and the BMIC 0x68 tunnel ----------------------------------------------------------

TEST_F(ScsiPassthroughTest, CissLunAddressing) {
    struct Row {
        uint16_t protocol;
        const char *address, *parent, *kind;
        Bytes lun;
    };
    // On the CISS node a physical drive is addressed directly by its LUN, with no tunnel. The
    // expander row expects the parent's 0x11 bytes in place of its own address.
    const Row rows[] = {
        {0,
         "CISS:0102030405060708",
         "CISS:0000000000000000",
         "PHYSICAL_DRIVE",
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {1, "CISS:0102030405060708", "CISS:1111111111111111", "EXPANDER", Bytes(8, 0x11)},
        {0, "BMIC:5", "", "LOCAL_LOGICAL_DRIVE", {5, 0, 0, 0x40, 0, 0, 0, 0}},
        {1, "CISS:0000000000000000", "CISS:0000000000000000", "ARRAY_CONTROLLER", Bytes(8, 0)},
    };
    for (const Row &row : rows) {
        Sim::CissReply reply;
        // A non-zero command status does not make the call fail. It is handed to the caller, who
        // has to judge it, and the data still arrives.
        reply.commandStatus = 2;
        reply.scsiStatus = 0;
        reply.data = pattern(96, 4);
        dev(PASSTHROUGH_CISS_NODE).expect(CISS_PASSTHRU_IOCTL, Sim::answerCiss(reply));
        kernel.clearCalls();
        DeviceNode node(PASSTHROUGH_CISS_NODE);
        Send send;
        send.protocol = row.protocol;
        send.protocolAddress = row.address;
        send.parentAddress = row.parent;
        send.deviceKind = row.kind;
        send.withCommandStatus = true;
        std::string name = row.address + std::string(" ") + row.kind;
        EXPECT_TRUE(send.run(node)) << name;
        ASSERT_EQ(1u, kernel.calls().size()) << name;
        Sim::CissSent sent = Sim::decodeCiss(kernel.calls()[0]);
        EXPECT_EQ(row.lun, sent.lun) << name;
        // The first 6 bytes are compared, because the CISS request holds the command in a larger
        // field.
        EXPECT_EQ(Bytes(INQUIRY, INQUIRY + 6), Bytes(sent.cdb.begin(), sent.cdb.begin() + 6))
            << name;
        EXPECT_EQ(2, send.commandStatus) << name;
        EXPECT_EQ(pattern(96, 4), send.data) << name;
    }
    kernel.expectAllConsumed();
}

TEST_F(ScsiPassthroughTest, CissFailureReportsHandlerError) {
    dev(PASSTHROUGH_CISS_NODE).expectFailure(CISS_PASSTHRU_IOCTL, ENXIO);
    DeviceNode node(PASSTHROUGH_CISS_NODE);
    Send send;
    send.protocol = 0;
    send.protocolAddress = "CISS:0000000000000000";
    send.withCommandStatus = true;
    EXPECT_FALSE(send.run(node));
    // The errno of the failed ioctl is passed on as the low-level status;
    // SisLeavesLowLevelStatusAlone shows a transport that does not do this.
    EXPECT_EQ(uint32_t(ENXIO), send.lowLevelStatus);
    kernel.expectAllConsumed();
}

TEST_F(ScsiPassthroughTest, TunnelTriggerOnBsgNodes) {
    struct Row {
        uint16_t protocol;
        const char *node;
        const char *address, *parent, *kind;
        bool tunnel;
    };
    // On a bsg node protocols 0 and 1 use the tunnel when the resolved LUN names a device. The SEP
    // row has just its last two LUN bytes set, and that is enough.
    const Row rows[] = {
        {0, BSG_NODE, "CISS:0102030405060708", "CISS:0000000000000000", "PHYSICAL_DRIVE", true},
        {1, BSG_NODE, "CISS:0000000000004001", "CISS:0000000000000000", "SEP", true},
        // The controller itself, a logical drive by number and an expander
        // (reached through the controller) go directly.
        {0, BSG_NODE, "CISS:0000000000000000", "", "ARRAY_CONTROLLER", false},
        {1, BSG_NODE, "BMIC:5", "", "LOCAL_LOGICAL_DRIVE", false},
        {1, BSG_NODE, "CISS:0102030405060708", "CISS:0000000000000000", "EXPANDER", false},
    };
    for (const Row &row : rows) {
        dev(row.node).expect(SG_IO, Sim::answerSgIo(Sim::ScsiReply()));
        kernel.clearCalls();
        DeviceNode node(row.node);
        Send send;
        send.protocol = row.protocol;
        send.protocolAddress = row.address;
        send.parentAddress = row.parent;
        send.deviceKind = row.kind;
        std::string name = row.address + std::string(" ") + row.kind;
        EXPECT_TRUE(send.run(node)) << name;
        ASSERT_EQ(1u, kernel.calls().size()) << name;
        Sim::ScsiSent sent = Sim::decodeSgIo(kernel.calls()[0]);
        EXPECT_EQ(4, sent.version) << name;
        if (row.tunnel) {
            // Byte 5 is 0x18 = 24, the same number as the ControlCode in the payload header, byte
            // 6 is the BMIC command 0x68, and bytes 7 and 8 hold the payload size high byte first.
            const Bytes cdb = {0x27, 0, 0, 0, 0, 0x18, 0x68, 0x01, 0xD4, 0, 0, 0, 0, 0, 0, 0};
            EXPECT_EQ(cdb, sent.cdb) << name; // 96 + 372 = 0x1D4 bytes of payload
            EXPECT_EQ(96u + 372u, sent.dataOutLength) << name;
            // The payload travels out and back in one buffer, which is why tunnelReply can answer
            // by altering the bytes that were sent.
            EXPECT_TRUE(sent.sameBuffer) << name;
        } else {
            EXPECT_EQ(Bytes(INQUIRY, INQUIRY + 6), sent.cdb) << name;
            EXPECT_EQ(96u, sent.dataInLength) << name;
        }
    }
    kernel.expectAllConsumed();
}

TEST_F(ScsiPassthroughTest, TunnelPayloadFieldsByDirection) {
    // The SSP flags are 1 for reading and 2 for writing, so both directions give 3; a command
    // without data gets 4. The caller's bytes enter the payload just for directions 2 and 4.
    struct Row {
        uint32_t direction;
        uint32_t flags;
        bool dataCopied;
    };
    const Row rows[] = {{0, 1, false}, {2, 2, true}, {4, 3, true}, {5, 4, false}, {3, 4, false}};
    const Bytes lun = {1, 2, 3, 4, 5, 6, 7, 8};
    for (const Row &row : rows) {
        dev(BSG_NODE).expect(SG_IO, Sim::answerSgIo(Sim::ScsiReply()));
        kernel.clearCalls();
        DeviceNode node(BSG_NODE);
        Send send;
        send.protocol = 0;
        send.protocolAddress = "CISS:0102030405060708";
        send.direction = row.direction;
        send.data = pattern(40, 0x30);
        send.timeout = 7;
        std::string name = "direction " + std::to_string(row.direction);
        EXPECT_TRUE(send.run(node)) << name;
        ASSERT_EQ(1u, kernel.calls().size()) << name;
        Sim::ScsiSent sent = Sim::decodeSgIo(kernel.calls()[0]);
        ASSERT_EQ(40u + 372u, sent.dataOut.size()) << name;
        CSMITunnelSSPPayload fixed = fixedPartOf(sent.dataOut);
        EXPECT_EQ(28u, fixed.header.HeaderLength) << name;
        EXPECT_EQ(Bytes(8, 0), Bytes(fixed.header.Signature, fixed.header.Signature + 8)) << name;
        // The time-out inside the payload is 60 regardless of the 7 seconds the caller asked for;
        // the caller's value affects the outer request alone.
        EXPECT_EQ(60u, fixed.header.Timeout) << name;
        EXPECT_EQ(24u, fixed.header.ControlCode) << name;
        EXPECT_EQ(0u, fixed.header.ReturnCode) << name;
        // The length in the header leaves out the header itself: 40 + 372 - 28 = 384.
        EXPECT_EQ(40u + 372u - 28u, fixed.header.Length) << name;
        // The device is named by its LUN and the SAS address remains zero, the reverse of a plain
        // CSMI request with protocol 3.
        EXPECT_EQ(lun, Bytes(fixed.Parameters.bLun, fixed.Parameters.bLun + 8)) << name;
        EXPECT_EQ(Bytes(8, 0), Bytes(fixed.Parameters.bDestinationSASAddress,
                                     fixed.Parameters.bDestinationSASAddress + 8))
            << name;
        EXPECT_EQ(6, fixed.Parameters.bCDBLength) << name;
        Bytes cdb(INQUIRY, INQUIRY + 6);
        // The 6-byte command is padded with zeros to the 16 bytes of the field, while bCDBLength
        // keeps the true 6.
        cdb.resize(16, 0);
        EXPECT_EQ(cdb, Bytes(fixed.Parameters.bCDB, fixed.Parameters.bCDB + 16)) << name;
        EXPECT_EQ(row.flags, fixed.Parameters.uFlags) << name;
        EXPECT_EQ(40u, fixed.Parameters.uDataLength) << name;
        // Data starts at 368, the sum of the 28-byte header, 72 bytes of parameters and 268 bytes
        // of status. With 40 data bytes it ends at 408, and the last 4 of the 412 bytes remain
        // zero.
        Bytes data(sent.dataOut.begin() + 368, sent.dataOut.begin() + 408);
        // For a read the area must hold zeros, so old content of the caller's buffer is not sent
        // to the device.
        EXPECT_EQ(row.dataCopied ? pattern(40, 0x30) : Bytes(40, 0), data) << name;
        EXPECT_EQ(Bytes(4, 0), Bytes(sent.dataOut.begin() + 408, sent.dataOut.end())) << name;
        EXPECT_EQ(30000u, sent.timeoutMs) << name; // the CISS path waits at least 30 s on bsg
    }
    kernel.expectAllConsumed();
}

// The controller answers in the payload: data behind the fixed part and,
// with data-present 2, sense data in the status's response area.
Bytes tunnelReply(const Bytes &sentPayload, const Bytes &data, const Bytes &sense,
                  uint8_t dataPresent, uint16_t responseLength) {
    // Starting from the request keeps the header and parameters as they were sent; a reply then
    // differs only in the fields a controller would fill.
    Bytes payload = sentPayload;
    // Marker bytes where a 372-byte offset would wrongly start the data.
    for (size_t i = 364; i < 368; ++i)
        payload[i] = 0xF0;
    std::copy(data.begin(), data.end(), payload.begin() + 368);
    payload[PAYLOAD_DATA_PRESENT] = dataPresent;
    // The response length is stored high byte first: 300 is 0x012C and becomes 0x01, 0x2C.
    payload[PAYLOAD_RESPONSE_LENGTH] = uint8_t(responseLength >> 8);
    payload[PAYLOAD_RESPONSE_LENGTH + 1] = uint8_t(responseLength);
    std::copy(sense.begin(), sense.end(), payload.begin() + PAYLOAD_RESPONSE);
    return payload;
}

TEST_F(ScsiPassthroughTest, TunnelReplyCopiesDataFromThePayloadLayoutAndBoundsSense) {
    struct Row {
        const char *name;
        uint32_t direction;
        uint8_t dataPresent;
        uint16_t responseLength;
        size_t senseBuffer;
        bool result;
        size_t senseCopied;
        bool dataCopied;
    };
    // Sense is copied only for data-present 2, and then as the smaller of its length and the
    // caller's buffer: 96 into 32 gives 32, 18 into 8 gives 8. A length of 300 does not fit the
    // response area and fails the call. The 512-byte buffer shows that a large enough caller does
    // not lift that limit.
    const Row rows[] = {
        {"read with sense", 0, 2, 18, 32, true, 18, true},
        {"sense longer than buffer", 0, 2, 96, 32, true, 32, true},
        {"both directions", 4, 2, 18, 8, true, 8, true},
        {"write", 2, 0, 0, 32, true, 0, false},
        {"response data only", 0, 1, 18, 32, true, 0, true},
        {"no sense buffer", 0, 2, 18, 0, true, 0, true},
        {"sense length beyond the response area", 0, 2, 300, 32, false, 0, true},
        {"sense length 0xFFFF", 0, 2, 0xFFFF, 512, false, 0, true},
    };
    const Bytes deviceData = pattern(40, 0x80);
    // Holds 256 bytes, enough for the longest sense a row copies out.
    const Bytes deviceSense = pattern(256, 0x10);
    for (const Row &row : rows) {
        Sim::ScsiReply base;
        base.status = 2;
        // The reply has to be built when the request arrives, since it is an altered copy of that
        // payload. The captured references stay valid because run() is called within the same pass
        // of the loop.
        dev(BSG_NODE).expect(SG_IO, Sim::answerSgIo([&](const Sim::ScsiSent &sent) {
                                 Sim::ScsiReply reply = base;
                                 reply.data = tunnelReply(sent.dataOut, deviceData, deviceSense,
                                                          row.dataPresent, row.responseLength);
                                 return reply;
                             }));
        DeviceNode node(BSG_NODE);
        Send send;
        send.protocol = 1;
        send.protocolAddress = "CISS:0102030405060708";
        send.direction = row.direction;
        send.data = Bytes(40, 0xEE);
        send.sense = Bytes(row.senseBuffer, 0xCC);
        EXPECT_EQ(row.result, send.run(node)) << row.name;
        // The device's status is delivered even when the call returns false over the sense length.
        EXPECT_EQ(2, send.scsiStatus) << row.name;
        // LOW_LEVEL_REPLY_OVERRUN takes the place of an errno here, because the ioctl itself
        // succeeded and the reply was what did not fit.
        EXPECT_EQ(row.result ? 0u : uint32_t(LOW_LEVEL_REPLY_OVERRUN), send.lowLevelStatus)
            << row.name;
        // Data is copied back even in the rows that fail, so an overrun does not mean an untouched
        // data buffer. After a write the caller's bytes must remain as they were.
        EXPECT_EQ(row.dataCopied ? deviceData : Bytes(40, 0xEE), send.data) << row.name;
        Bytes expectedSense(row.senseBuffer, 0xCC);
        std::copy(deviceSense.begin(), deviceSense.begin() + row.senseCopied,
                  expectedSense.begin());
        EXPECT_EQ(expectedSense, send.sense) << row.name;
    }
    kernel.expectAllConsumed();
}

TEST_F(ScsiPassthroughTest, TunnelLogLineAndOversizedPayload) {
    CommandTest::LogCapture log(64);
    dev(BSG_NODE).expect(SG_IO, Sim::answerSgIo(Sim::ScsiReply()));
    {
        DeviceNode node(BSG_NODE);
        Send send;
        send.protocol = 0;
        send.protocolAddress = "CISS:0102030405060708";
        send.data = Bytes(16, 0);
        EXPECT_TRUE(send.run(node));
    }
    std::vector<std::string> lines = log.lines();
    ASSERT_FALSE(lines.empty());
    // The total is the 16 data bytes plus 372, that is 388.
    EXPECT_EQ("CSMI Payload. Total Length: 388, Data Offset: 0x174, length: 16", lines[0]);

    // A payload whose size does not fit the tunnel CDB's 16 bits is not sent.
    DeviceNode node(BSG_NODE);
    Send big;
    big.protocol = 0;
    big.protocolAddress = "CISS:0102030405060708";
    // With the 372 extra bytes the payload is exactly 65536, the first size that 16 bits cannot
    // hold. Cut to 16 bits it would be sent as 0.
    big.data = Bytes(65536 - 372, 0);
    EXPECT_FALSE(big.run(node));
    // The one recorded call is that of the small payload above, so the large one was refused
    // before the ioctl.
    EXPECT_EQ(1u, kernel.calls().size());
    kernel.expectAllConsumed();
}

// --- SIS --------------------------------------------------------------------------------

TEST_F(ScsiPassthroughTest, SisTargetsAndTunnelRule) {
    // channel, id and lun are what the SRB must carry. A "SCSI:" address supplies them itself; for
    // a CISS address they come from the parent, which is the adapter through which the device is
    // reached.
    struct Row {
        const char *address, *parent;
        bool tunnel;
        uint32_t channel, id, lun;
    };
    // The tunnel is skipped when the LUN names the adapter itself: byte 3 without mask bits, byte
    // 6 equal to the parent target and byte 7 equal to the parent bus. In the second CISS row,
    // 0xC0 and 0x40 have just their two high bits set, so they count as 0. Without a parent
    // nothing can match 0xFF, and the tunnel is used.
    const Row rows[] = {
        {"SCSI:1:2:3", "SCSI:0:5:0", false, 1, 2, 3},
        // LUN byte 6 is the target and byte 7 the bus of the adapter itself.
        {"CISS:0000000000000500", "SCSI:0:5:0", false, 0, 5, 0},
        {"CISS:000000C000000540", "SCSI:0:5:0", false, 0, 5, 0}, // high bits ignored
        {"CISS:0000000100000500", "SCSI:0:5:0", true, 0, 5, 0},  // byte 3 names a device
        {"CISS:0000000000000501", "SCSI:0:5:0", true, 0, 5, 0},  // another bus
        {"CISS:0000000000000600", "SCSI:0:5:0", true, 0, 5, 0},  // another target
        {"CISS:0000000000000500", "", true, 0xFF, 0xFF, 0xFF},
        {"", "", false, 0xFF, 0xFF, 0xFF},
    };
    for (const Row &row : rows) {
        Sim::SrbReply reply;
        reply.data = pattern(96, 2);
        dev(PASSTHROUGH_AAC_NODE).expect(FSACTL_SEND_RAW_SRB, Sim::answerRawSrb(reply));
        kernel.clearCalls();
        DeviceNode node(PASSTHROUGH_AAC_NODE);
        Send send;
        send.protocol = 2;
        send.protocolAddress = row.address;
        send.parentAddress = row.parent;
        std::string name = row.address + std::string(" / ") + row.parent;
        EXPECT_TRUE(send.run(node)) << name;
        ASSERT_EQ(1u, kernel.calls().size()) << name;
        Sim::SrbSent sent = Sim::decodeRawSrb(kernel.calls()[0]);
        EXPECT_EQ(row.channel, sent.channel) << name;
        EXPECT_EQ(row.id, sent.id) << name;
        EXPECT_EQ(row.lun, sent.lun) << name;
        if (row.tunnel) {
            EXPECT_EQ((Bytes{0x27, 0, 0, 0, 0, 0x18, 0x68, 0x01, 0xD4}),
                      Bytes(sent.cdb.begin(), sent.cdb.begin() + 9))
                << name;
            EXPECT_EQ(16u, sent.cdbSize) << name;
            // 0xC0 joins 0x40, seen below for a plain read, with 0x80 for the other direction,
            // because the payload goes out and comes back.
            EXPECT_EQ(0xC0u, sent.flags) << name;
            EXPECT_EQ(96u + 372u, sent.sgByteCount) << name;
            CSMITunnelSSPPayload fixed = fixedPartOf(sent.dataOut);
            EXPECT_EQ(24u, fixed.header.ControlCode) << name;
        } else {
            EXPECT_EQ(Bytes(INQUIRY, INQUIRY + 6), Bytes(sent.cdb.begin(), sent.cdb.begin() + 6))
                << name;
            EXPECT_EQ(0x40u, sent.flags) << name;
            EXPECT_EQ(pattern(96, 2), send.data) << name;
        }
    }
    kernel.expectAllConsumed();
}

TEST_F(ScsiPassthroughTest, SisLeavesLowLevelStatusAlone) {
    dev(PASSTHROUGH_AAC_NODE).expectFailure(FSACTL_SEND_RAW_SRB, EIO);
    DeviceNode node(PASSTHROUGH_AAC_NODE);
    Send send;
    send.protocol = 2;
    // A "SCSI:" address is sent directly, so the failure comes from the raw SRB and not from
    // tunnel handling.
    send.protocolAddress = "SCSI:0:1:0";
    EXPECT_FALSE(send.run(node));
    // Unlike CISS and CSMI, this path returns false without passing on the errno. A caller
    // therefore cannot tell EIO here from a command that was refused before sending.
    EXPECT_EQ(0u, send.lowLevelStatus);
    kernel.expectAllConsumed();
}

// --- CSMI -------------------------------------------------------------------------------

TEST_F(ScsiPassthroughTest, CsmiTargets) {
    // Protocol 3 takes phy and SAS address from the CSMI text. Protocol 4 has just a CISS address:
    // its eight bytes serve as the SAS address with phy 0, and they are repeated in bLun.
    struct Row {
        uint16_t protocol;
        const char *address;
        Bytes phyAndSas;
        bool lunIsSas; // the node's protocol number asks for bLun
    };
    const Row rows[] = {
        {3, "CSMI:7:500605B000000001", {7, 0x50, 0x06, 0x05, 0xB0, 0, 0, 0, 1}, false},
        {4, "CISS:0102030405060708", {0, 1, 2, 3, 4, 5, 6, 7, 8}, true},
    };
    for (const Row &row : rows) {
        // The driver reports more bytes than asked for; the caller's length stays.
        Sim::CsmiReply reply = Sim::csmiSspReply(0, pattern(96, 6));
        // Claims 5000 data bytes for a 96-byte buffer. A caller who trusted such a number would
        // read past the end, so the length must come back as 96.
        reply.patches.push_back(Sim::patchLE32(Sim::csmiSspDataBytesOffset(), 5000));
        dev(CSMI_NODE).expect(CSMI_CC_SSP_PASSTHRU, Sim::answerCsmi(reply));
        kernel.clearCalls();
        CommandTest::Address address;
        address.node = CSMI_NODE;
        address.protocol = row.protocol;
        // Built from address fields and not from a bare path, because the choice to fill bLun
        // depends on the protocol number stored in the node.
        DeviceNode node(address.fields());
        Send send;
        send.protocol = row.protocol;
        send.protocolAddress = row.address;
        std::string name = row.address;
        EXPECT_TRUE(send.run(node)) << name;
        EXPECT_EQ(96u, send.dataLengthAfter) << name;
        EXPECT_EQ(pattern(96, 6), send.data) << name;
        ASSERT_EQ(1u, kernel.calls().size()) << name;
        Sim::CsmiSent sent = Sim::decodeCsmi(kernel.calls()[0]);
        ASSERT_GE(sent.buffer.size(), sizeof(CSMI_SAS_SSP_PASSTHRU_BUFFER)) << name;
        CSMI_SAS_SSP_PASSTHRU_BUFFER buffer;
        std::memcpy(&buffer, sent.buffer.data(), sizeof(buffer));
        // Puts phy and SAS address together in the nine-byte order that parseSCSITarget produces.
        Bytes phyAndSas{buffer.Parameters.bPhyIdentifier};
        phyAndSas.insert(phyAndSas.end(), buffer.Parameters.bDestinationSASAddress,
                         buffer.Parameters.bDestinationSASAddress + 8);
        EXPECT_EQ(row.phyAndSas, phyAndSas) << name;
        Bytes lun(buffer.Parameters.bLun, buffer.Parameters.bLun + 8);
        EXPECT_EQ(
            row.lunIsSas ? Bytes(row.phyAndSas.begin() + 1, row.phyAndSas.end()) : Bytes(8, 0), lun)
            << name;
    }
    kernel.expectAllConsumed();
}

TEST_F(ScsiPassthroughTest, CsmiFailureReportsHandlerError) {
    dev(CSMI_NODE).expectFailure(CSMI_CC_SSP_PASSTHRU, EFAULT);
    DeviceNode node(CSMI_NODE);
    Send send;
    send.protocol = 3;
    send.protocolAddress = "CSMI:1:500605B000000001";
    EXPECT_FALSE(send.run(node));
    // The errno reaches the caller as the low-level status, as it does for CISS.
    EXPECT_EQ(uint32_t(EFAULT), send.lowLevelStatus);
    kernel.expectAllConsumed();
}

TEST_F(ScsiPassthroughTest, SisTunnelPayloadDumpSurvivesALyingController) {
    CommandTest::LogCapture log(0x2000);
    // Returns the request's payload with three false claims: a signature without a terminator, a
    // data length near 4 GB and a sense length of 65535. The payload dump reads these fields, so
    // each must be bounded by the field or buffer it describes and not by its own claim.
    Sim::SrbResponder answer = [](const Sim::SrbSent &sent) {
        Bytes payload = sent.dataOut;
        const char signature[8] = {'C', 'S', 'M', 'I', 'A', 'B', 'C', 'D'}; // no terminator
        std::memcpy(payload.data() + offsetof(CSMITunnelHeader, Signature), signature, 8);
        // The dump prints this value as signed too, where it appears as -16; a limit checked with
        // signed numbers alone would let it through.
        uint32_t lie = 0xFFFFFFF0u;
        std::memcpy(payload.data() + offsetof(CSMITunnelSSPPayload, Parameters) +
                        offsetof(CSMI_SAS_SSP_PASSTHRU, uDataLength),
                    &lie, sizeof(lie));
        payload[PAYLOAD_DATA_PRESENT] = 2;
        payload[PAYLOAD_RESPONSE_LENGTH] = 0xFF;
        payload[PAYLOAD_RESPONSE_LENGTH + 1] = 0xFF;
        Sim::SrbReply reply;
        reply.data = payload;
        return reply;
    };
    dev(PASSTHROUGH_AAC_NODE).expect(FSACTL_SEND_RAW_SRB, Sim::answerRawSrb(answer));
    DeviceNode node(PASSTHROUGH_AAC_NODE);
    Send send;
    send.protocol = 2;
    // The 1 in byte 3 names a device behind the adapter, which sends this command through the
    // tunnel.
    send.protocolAddress = "CISS:0000000100000500";
    send.parentAddress = "SCSI:0:5:0";
    send.direction = Command::DIRECTION_WRITE;
    send.data = Bytes{0xDE, 0xAD, 0xBE, 0xEF};
    EXPECT_FALSE(send.run(node)); // the sense length does not fit the response area
    EXPECT_EQ(uint32_t(LOW_LEVEL_REPLY_OVERRUN), send.lowLevelStatus);
    // The oversized sense must not be copied even in part, so the fill bytes survive.
    EXPECT_EQ(Bytes(32, 0xCC), send.sense);

    std::vector<std::string> lines = log.lines();
    // Finds a line at or after a given index and returns lines.size() when it is missing. Searches
    // that continue from that value also fail, so after one missing line the following ones are
    // reported as missing too.
    auto position = [&lines](const std::string &line, size_t from = 0) {
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i] == line)
                return i;
        return lines.size();
    };
    // The dump before the ioctl shows what was sent: 4 + 372 = 376 bytes in total, and 376 - 28 =
    // 348 = 0x15C in the header's length field.
    const std::vector<std::string> before = {
        "BMIC 0x68 Payload (before ioctl). Total Length: 376",
        "CSMI Header. Length: 28",
        "   HeaderLength: 0x0000001C (28)",
        "   Signature   : ",
        "   Timeout     : 0x0000003C (60)",
        "   ReturnCode  : 0x00000000 (0)",
        "   Length      : 0x0000015C (348)",
        "CSMI SSP Passthrough Parameters. Length: 72",
        "   LUN Address : 00 00 00 01 00 00 05 00",
        "   CDB Length  : 0x06 (6)",
        "   CDB         : 12 00 00 00 60 00",
        "   Data Length : 0x00000004 (4)",
        "   Data Buffer:",
    };
    // Carried from one search to the next, so the lines must appear in the listed order while
    // other lines may stand between them.
    size_t at = 0;
    for (const std::string &line : before) {
        at = position(line, at);
        EXPECT_LT(at, lines.size()) << "missing in order: " << line;
    }
    // These status lines are still zero because they belong to the dump made before sending. The
    // SrbStatus line then separates the two dumps.
    const std::vector<std::string> status = {
        "CSMI SSP Passthrough Status. Length: 268",
        "   ConnectionStatus: 0x00 (0)",
        "   SSP Status  : 0x00 (0)",
        "   Data Present: 0x00 (0)",
        "   Sense Length: 0x00 0x00 (0)",
        "SrbStatus: 0x01",
        "BMIC 0x68 Payload (after ioctl). Total Length: 376",
    };
    for (const std::string &line : status) {
        at = position(line, at);
        EXPECT_LT(at, lines.size()) << "missing in order: " << line;
    }
    // Both dumps use the same headings, so the searches below start at the heading of the second
    // one and cannot match the first.
    size_t after = at;
    // Exactly eight characters are expected; printing up to a terminator would run on into the
    // next field.
    EXPECT_LT(position("   Signature   : CSMIABCD", after), lines.size());
    size_t dataLength = position("   Data Length : 0xFFFFFFF0 (-16)", after);
    // Must stop the test when the line is missing, because the two lines after it are read by
    // index next.
    ASSERT_LT(dataLength + 2, lines.size());
    // The claimed data is not dumped: the status block follows at once.
    EXPECT_EQ("   Data Buffer:", lines[dataLength + 1]);
    EXPECT_EQ("CSMI SSP Passthrough Status. Length: 268", lines[dataLength + 2]);
    EXPECT_LT(position("   Sense Length: 0xFF 0xFF (65535)", after), lines.size());
    // The claimed 65535 bytes of sense do not fit the response area, so no line may begin a sense
    // dump.
    for (const std::string &line : lines)
        EXPECT_NE(0u, line.find("   Sense Data")) << line;
    kernel.expectAllConsumed();
}
