/*
 * Tests executeCommandAndPublishStatus, which sends a BMIC, SCSI or NVMe command and records a
 * failure as text attributes of an OperationReturn. A result that has already failed stops the
 * step before anything is sent. Otherwise success adds nothing, an undelivered command adds its
 * low-level status, and a delivered one that failed adds its command status and, except for NVMe,
 * the SCSI status and sense values. The tests compare the whole attribute map, so a surplus
 * attribute fails as surely as a missing one. Devices are either nodes of the simulated kernel or
 * scripted transports with a fixed outcome.
 */
#include "executecommand.h"

#include "controllercommand.h"
#include "interfacekoralmod.h"
#include "nvmecmds.h"
#include "scsicmds.h"

#include "COMMANDMOD/bmictestsupport.h"
#include "COMMANDMOD/scsicmdtestsupport.h"
#include "sim/sim_nvme.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>
#include <string>
#include <vector>

using BmicTest::addressOn;
using BmicTest::controllerAddress;
using BmicTest::DeviceTree;
using BmicTest::scriptedFailure;
using BmicTest::ScriptedTransport;
using Sim::Bytes;
using Sim::SimBmicAnswer;

namespace {

// Used both for the device's address and for the simulated node; the two must agree for a command
// to reach the node.
const char *const NVME_NODE = "/dev/nvme0";

// Written out as literals, so a change to the published texts makes the comparisons fail.
const char *const EXECUTE_SUCCESS = "ATTR_VALUE_STATUS_SUCCESS";
const char *const EXECUTE_FAILURE = "ATTR_VALUE_STATUS_FAILURE";
const char *const COMMUNICATION_ERROR = "ATTR_VALUE_STATUS_COMMUNICATION_ERROR";

// Sets the node alone; the other parts of the address keep their defaults.
std::string nvmeAddress() {
    CommandTest::Address address;
    address.node = NVME_NODE;
    return address.text();
}

// Every attribute of a result as name -> text.
typedef std::map<std::string, std::string> Texts;

// A map makes the comparison independent of the order in which the attributes were added.
Texts textsOf(const Core::OperationReturn &result) {
    Texts out;
    for (Core::AttributeSource::const_iterator it = result.attributesBegin();
         it != result.attributesEnd(); ++it)
        out[it->first] = it->second.text();
    return out;
}

// The same single attribute that a fresh result holds, so comparing with it shows that a command
// added nothing.
Texts succeeded() { return {{"ATTR_NAME_STATUS", EXECUTE_SUCCESS}}; }

// Holds no SCSI attributes, since a command that never arrived has none to report. The status is a
// parameter because it differs by family: a communication error for BMIC and SCSI, a plain failure
// for NVMe.
Texts executeNotDelivered(const char *lowLevel, const char *status) {
    return {{"ATTR_NAME_LOW_LEVEL_STATUS", lowLevel}, {"ATTR_NAME_STATUS", status}};
}

// The numbers are expected as decimal text, so an additional sense code of 0x24 is passed as "36".
Texts scsiFailure(const char *commandStatus, const char *scsiStatus, const char *senseKey,
                  const char *asc, const char *ascq, const char *status) {
    return {{"ATTR_NAME_SCSI_COMMAND_STATUS", commandStatus},
            {"ATTR_NAME_SCSI_STATUS", scsiStatus},
            {"ATTR_NAME_SCSI_SENSE_KEY", senseKey},
            {"ATTR_NAME_SCSI_ASC", asc},
            {"ATTR_NAME_SCSI_ASCQ", ascq},
            {"ATTR_NAME_STATUS", status}};
}

// The one status word is published under two names, the SCSI command status and the NVMe command
// status; 0x010B appears as "267" in both.
Texts nvmeFailure(const char *statusWord) {
    return {{"ATTR_NAME_SCSI_COMMAND_STATUS", statusWord},
            {"ATTR_NAME_NVME_COMMAND_STATUS", statusWord},
            {"ATTR_NAME_STATUS", EXECUTE_FAILURE}};
}

// Controller commands of the tests.
struct ReadOneTrait : ControllerTrait<0x11, 64> {};
// Each trait has its own opcode, so a test can script and count its commands separately.
struct ReadTwoTrait : ControllerTrait<0x12, 64> {};
struct ReadThreeTrait : ControllerTrait<0x13, 64> {};
struct NoDataTrait : ControllerTrait<0xA7, 512> {};

// An NVMe transport that writes one scripted outcome into every request.
class ScriptedNvmeDevice : public NVMEDevice {
public:
    // The value sendNVMe() returns. It is independent of the two status fields, which are written
    // into the request whether the send is to succeed or not.
    bool answer = true;
    uint32_t lowLevelStatus = 0;
    uint16_t statusWord = 0;
    // Staying at 0 proves that the step returned before it used the transport.
    int sends = 0;

    bool sendNVMe(NVMECommand &command) override {
        ++sends;
        command.request()->lowLevelStatus = lowLevelStatus;
        command.request()->nvmeStatus = statusWord;
        return answer;
    }
};

// A raw BMIC command whose status text is empty.
class EmptyTextCommand : public BmicCommand {
public:
    // Claims to have a text while the text is empty, so the step cannot take an empty text for a
    // missing failure.
    bool hasStatusText() const override { return true; }
    const char *getStatusText() const override { return ""; }
};

// A status mapping registered for one test row.
class ScopedStatusMapping {
public:
    // The mappings are registered through static functions and so outlive a single command or
    // device. The five numbers form the key, and the destructor uses the same five to remove the
    // entry.
    ScopedStatusMapping(uint16_t commandStatus, uint8_t scsiStatus, uint8_t senseKey, uint8_t asc,
                        uint8_t ascq, const char *text)
        : m_commandStatus(commandStatus), m_scsiStatus(scsiStatus), m_senseKey(senseKey),
          m_asc(asc), m_ascq(ascq) {
        SCSIStatus::addStatusMapping(commandStatus, scsiStatus, senseKey, asc, ascq, text);
    }
    // Runs however the scope is left, so that later rows and tests do not see the mapping.
    ~ScopedStatusMapping() {
        SCSIStatus::removeStatusMapping(m_commandStatus, m_scsiStatus, m_senseKey, m_asc, m_ascq);
    }

private:
    uint16_t m_commandStatus;
    uint8_t m_scsiStatus, m_senseKey, m_asc, m_ascq;
};

// Adds an NVMe node and one device object each for SCSI and NVMe to the controller fixture, so
// that the three families can be run side by side.
class ExecuteCommandTest : public BmicTest::ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        ASSERT_TRUE(fs.deviceNode(NVME_NODE));
    }

    // Reuses a device that is already there, so repeated calls within a test queue their
    // expectations on the same one.
    Sim::SimDevice &nvmeNode() {
        Sim::SimDevice *found = kernel.device(NVME_NODE);
        return found != nullptr ? *found : kernel.addDevice(NVME_NODE);
    }

    // Both devices are constructed with the fixture object, before SetUp() creates the NVMe node,
    // so they are given just an address at that point.
    ConcreteSCSIDevice scsi{controllerAddress()};
    ConcreteNVMEDevice nvme{nvmeAddress()};
};

// One call of the step into a fresh result.
struct Case {
    const char *name;
    std::function<bool(Core::OperationReturn &)> run;
    Texts expected; // the whole result afterwards
    // The expected return value, and also what isSuccess() must say about the result afterwards.
    bool returns;
};

// Each row gets a fresh result, but the simulated devices are not reset in between. Answers queued
// for the same device or opcode are therefore used up in the order of the rows.
void runCases(const std::vector<Case> &cases) {
    for (const Case &row : cases) {
        Core::OperationReturn result;
        EXPECT_EQ(row.returns, row.run(result)) << row.name;
        EXPECT_EQ(row.expected, textsOf(result)) << row.name;
        // Only a failure whose status reads as success leaves the result successful.
        EXPECT_EQ(row.returns, result.isSuccess()) << row.name;
    }
}

// A fresh command C, built with args, run on the device through the step.
template <class C, class Device, class... A>
std::function<bool(Core::OperationReturn &)> executeOn(Device &device, A... args) {
    // The device is held by reference and must outlive the returned function. The arguments are
    // copied, but a pointer among them still needs its target alive. The command is built inside
    // the call, so no status is left over from an earlier one.
    return [&device, args...](Core::OperationReturn &r) {
        C command(args...);
        return executeCommandAndPublishStatus(command, device, r);
    };
}

} // namespace

TEST(StatusNumberText, SignedAndUnsignedDecimal) {
    struct Row {
        uint32_t value;
        bool asSigned;
        const char *text;
    };
    // The last two values have their top bit set and change sign when read as signed. Low-level
    // statuses are published in that form, so 0xFFFFFFFF becomes "-1" in the tests below, while a
    // command status of 65535 stays positive.
    const Row rows[] = {
        {0, false, "0"},
        {32, false, "32"},
        {65535, false, "65535"},
        {0xFFFFFFFFu, false, "4294967295"},
        {0, true, "0"},
        {16, true, "16"},
        {0x7FFFFFFFu, true, "2147483647"},
        {0x80000000u, true, "-2147483648"},
        {0xFFFFFFFFu, true, "-1"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.text, CommandExecution::statusNumberText(row.value, row.asSigned))
            << row.value << (row.asSigned ? " signed" : " unsigned");
}

// Once a result is no longer successful, the step returns true without sending. True therefore
// means that this call added no failure, not that the result is good.
TEST_F(ExecuteCommandTest, AFailedResultSendsNothingAndStaysAsItIs) {
    struct Row {
        const char *name;
        std::function<void(Core::OperationReturn &)> prepare;
    };
    // Four ways for a result not to be successful: anything but the success text counts, including
    // an empty text and a missing attribute.
    const Row rows[] = {
        {"failure status",
         [](Core::OperationReturn &r) { r = Core::OperationReturn(EXECUTE_FAILURE); }},
        {"another status",
         [](Core::OperationReturn &r) {
             r = Core::OperationReturn("ATTR_VALUE_STATUS_NOT_SUPPORTED");
         }},
        {"empty status", [](Core::OperationReturn &r) { r = Core::OperationReturn(""); }},
        {"no status",
         [](Core::OperationReturn &r) {
             r.removeAttribute(Interface::KORALMod::OperationReturn::ATTR_NAME_STATUS);
         }},
    };
    // With a good reply waiting, a command sent by mistake would succeed and show up in the
    // controller's list.
    ctrl->setBmicReply(0x11, Bytes(64, 0x5A));
    CommandModTest::ScriptedScsiDevice scriptedScsi;
    ScriptedNvmeDevice scriptedNvme;
    for (const Row &row : rows) {
        Core::OperationReturn result;
        row.prepare(result);
        // Stands for a detail left by an earlier command; a step that cleared or rewrote the
        // details would be caught by it.
        result.addAttribute(Core::AttributePair("ATTR_NAME_SCSI_ASC", Core::AttributeValue("7")));
        const Texts before = textsOf(result);

        // All three command families go through the same failed result, since each has its own
        // kind of transport.
        SenseControllerCommand<ReadOneTrait> bmic;
        EXPECT_TRUE(executeCommandAndPublishStatus(bmic, controller, result)) << row.name;
        TestUnitReady ready;
        EXPECT_TRUE(executeCommandAndPublishStatus(ready, scriptedScsi, result)) << row.name;
        NVMEIdentifyController identify;
        EXPECT_TRUE(executeCommandAndPublishStatus(identify, scriptedNvme, result)) << row.name;

        EXPECT_EQ(before, textsOf(result)) << row.name;
        EXPECT_TRUE(ctrl->bmicCommands().empty()) << row.name;
        EXPECT_TRUE(scriptedScsi.sent.empty()) << row.name;
        EXPECT_EQ(0, scriptedNvme.sends) << row.name;
    }
    // No simulated kernel call was made in any row, so the result is checked before a device node
    // is touched.
    EXPECT_TRUE(kernel.calls().empty());
}

// Covers ways to succeed that are less than perfect, such as a short reply or a retry, beside the
// plain ones. In each case the result must keep nothing but its success status.
TEST_F(ExecuteCommandTest, SuccessfulCommandsPublishNothing) {
    ctrl->setBmicReply(0x11, BmicTest::pattern(64, 3));
    ctrl->setBmicReply(0x12, BmicTest::pattern(16, 4)); // shorter than the buffer
    // The queued answer is given first and the standing reply after it, which makes the first
    // attempt fail and the second succeed.
    ctrl->queueBmicAnswer(0x13, SimBmicAnswer::checkCondition(6, 0x29, 0));
    ctrl->setBmicReply(0x13, BmicTest::pattern(64, 5));
    ctrl->acceptBmicWrite(0xA7);
    Bytes inquiry = BmicTest::pattern(96, 6);
    inquiry[0] = 0x0C; // a storage array controller
    ctrl->setInquiry(Bytes(8, 0), inquiry);
    Sim::NvmeReply identifyReply;
    identifyReply.data = BmicTest::pattern(4096, 7);
    // Expects a single identify; the check after the table confirms that it was really sent.
    nvmeNode().expect(Interface::SysMod::NVME_ADMIN_IOCTL_REQUEST,
                      Sim::answerNvmeAdmin(identifyReply));

    std::vector<Case> cases = {
        {"BMIC read with its reply",
         [&](Core::OperationReturn &r) {
             SenseControllerCommand<ReadOneTrait> read;
             bool ok = executeCommandAndPublishStatus(read, controller, r);
             EXPECT_EQ(BmicTest::pattern(64, 3), Bytes(read.buffer(), read.buffer() + 64));
             return ok;
         },
         succeeded(), true},
        {"BMIC short reply: a data underrun counts as success",
         [&](Core::OperationReturn &r) {
             SenseControllerCommand<ReadTwoTrait> read;
             bool ok = executeCommandAndPublishStatus(read, controller, r);
             // Success cannot be judged by a command status of 0 alone: 16 bytes received into a
             // 64-byte buffer leave the status at 2.
             EXPECT_EQ(2, read.getCommandStatus());
             return ok;
         },
         succeeded(), true},
        {"BMIC unit attention, then a good reply",
         [&](Core::OperationReturn &r) {
             SenseControllerCommand<ReadThreeTrait> read;
             bool ok = executeCommandAndPublishStatus(read, controller, r);
             EXPECT_EQ(2u, ctrl->bmicCommandsFor(0x13).size());
             // The list covers the test from its start, so this also shows that none of the rows
             // above had to wait.
             EXPECT_EQ(std::vector<int>{2000}, sleeps.all());
             return ok;
         },
         succeeded(), true},
        {"BMIC write without data", executeOn<NoTransferControllerCommand<NoDataTrait>>(controller),
         succeeded(), true},
        {"raw BMIC command on the BMIC interface",
         [&](Core::OperationReturn &r) {
             // A raw command is given a pointer to memory owned by the caller, so the reply can be
             // checked in this vector directly.
             Bytes data(64, 0);
             BmicCommand raw;
             raw.request()->opcode = 0x11;
             raw.request()->data = data.data();
             raw.request()->dataLength = 64;
             // Passes the controller by its BMIC interface instead of its concrete class, so the
             // step must also accept a transport known only by that type.
             BMICDevice &transport = controller;
             bool ok = executeCommandAndPublishStatus(raw, transport, r);
             EXPECT_EQ(BmicTest::pattern(64, 3), data);
             return ok;
         },
         succeeded(), true},
        {"SCSI inquiry through the controller's SCSI transport",
         [&](Core::OperationReturn &r) {
             // One byte shorter than the 96 bytes set as the inquiry reply; the first byte is
             // enough to show that the data arrived.
             uint8_t data[95] = {};
             ReportStandardInquiry read(data);
             bool ok = executeCommandAndPublishStatus(read, scsi, r);
             EXPECT_EQ(inquiry[0], data[0]);
             return ok;
         },
         succeeded(), true},
        {"NVMe identify",
         [&](Core::OperationReturn &r) {
             NVMEIdentifyController identify;
             bool ok = executeCommandAndPublishStatus(identify, nvme, r);
             EXPECT_EQ(BmicTest::pattern(4096, 7),
                       Bytes(identify.buffer().get(), identify.buffer().get() + 4096));
             return ok;
         },
         succeeded(), true},
    };
    runCases(cases);
    kernel.expectAllConsumed();
}

// Divides failures into commands that were not delivered, which publish only the low-level status,
// and delivered ones, which publish all five SCSI values even where they are zero.
TEST_F(ExecuteCommandTest, FailedCommandsPublishTheirStatus) {
    // Every attempt the device node is allowed must find it busy; with fewer answers, a later
    // attempt would get through to an opcode that has no reply. The nine waits checked at the end
    // come from this row: they double from 1000 and then stay at 10000.
    for (int i = 0; i < int(Interface::SysMod::SEND_IOCTL_MAX_ATTEMPTS); ++i)
        ctrl->queueBmicAnswer(0x11, SimBmicAnswer::failure(EBUSY));
    // From here on each answer has its own opcode, so a row does not depend on what the rows
    // before it have used up.
    ctrl->queueBmicAnswer(0x12, SimBmicAnswer::failure(EIO));
    ctrl->queueBmicAnswer(0x14, SimBmicAnswer::status(4));
    ctrl->queueBmicAnswer(0x15, SimBmicAnswer::status(65535));
    ctrl->queueBmicAnswer(0x16, SimBmicAnswer::checkCondition(1, 0x17, 0x01));
    ctrl->queueBmicAnswer(0x17, SimBmicAnswer::checkCondition(3, 0x11, 0x00));

    // Run a read of the opcode against the simulated controller.
    auto readOn = [&](uint8_t opcode) {
        // The opcode is captured by value because the function is called long after readOn has
        // returned.
        return [this, opcode](Core::OperationReturn &r) {
            BmicCommand raw;
            Bytes data(64, 0);
            raw.request()->opcode = opcode;
            raw.request()->data = data.data();
            raw.request()->dataLength = 64;
            return executeCommandAndPublishStatus(raw, controller, r);
        };
    };
    // Run a read against a scripted BMIC transport.
    auto scriptedBmic = [](uint32_t lowLevel, uint16_t commandStatus, uint8_t scsiStatus,
                           Bytes sense) {
        return [=](Core::OperationReturn &r) {
            // Built anew for each call, so the count below covers this one command.
            ScriptedTransport device(scriptedFailure(lowLevel, commandStatus, scsiStatus, sense));
            SenseControllerCommand<ReadOneTrait> read;
            bool ok = executeCommandAndPublishStatus(read, device, r);
            // A single request shows that these failures are reported at once and not retried.
            EXPECT_EQ(1u, device.seen.size());
            return ok;
        };
    };
    // Run TEST UNIT READY against a scripted SCSI transport.
    auto scriptedScsi = [](const CommandModTest::Reply &reply) {
        // Copies the reply into the function, since the object passed in is a temporary that is
        // gone when the row runs.
        return [=](Core::OperationReturn &r) {
            CommandModTest::ScriptedScsiDevice device;
            device.replies.push_back(reply);
            TestUnitReady ready;
            bool ok = executeCommandAndPublishStatus(ready, device, r);
            EXPECT_EQ(1u, device.sent.size());
            return ok;
        };
    };
    // By default the send itself returns true, so in most SCSI rows the failure has to be
    // recognised from the status fields. The last row turns this round: every status is 0 and only
    // the false return tells of the failure.
    auto reply = [](uint32_t lowLevel, uint16_t commandStatus, uint8_t scsiStatus, Bytes sense,
                    bool result = true) {
        CommandModTest::Reply out;
        out.lowLevelStatus = lowLevel;
        out.commandStatus = commandStatus;
        out.scsiStatus = scsiStatus;
        out.sense = sense;
        out.result = result;
        return out;
    };
    // Sense key 5 with code 0x20, which the rows expect as "5" and "32".
    const Bytes illegal = Sim::fixedSense(5, 0x20, 0);

    // For the rows that fail in the device node the low-level status is the errno value: 16 for
    // EBUSY, 5 for EIO and 2 for a node that does not exist.
    std::vector<Case> cases = {
        // BMIC, not delivered.
        {"BMIC busy ioctl: low-level 16", readOn(0x11),
         executeNotDelivered("16", COMMUNICATION_ERROR), false},
        {"BMIC I/O error: low-level 5", readOn(0x12), executeNotDelivered("5", COMMUNICATION_ERROR),
         false},
        {"BMIC low-level 0xFFFFFFFF", scriptedBmic(0xFFFFFFFFu, 0, 0, Bytes()),
         executeNotDelivered("-1", COMMUNICATION_ERROR), false},
        {"BMIC low-level 0x80000000", scriptedBmic(0x80000000u, 0, 0, Bytes()),
         executeNotDelivered("-2147483648", COMMUNICATION_ERROR), false},
        // BMIC, delivered.
        {"BMIC unknown opcode: check condition without a mapping", readOn(0x18),
         scsiFailure("1", "2", "5", "32", "0", EXECUTE_FAILURE), false},
        {"BMIC command status 4", readOn(0x14),
         scsiFailure("4", "0", "0", "0", "0", EXECUTE_FAILURE), false},
        {"BMIC command status 65535", readOn(0x15),
         scsiFailure("65535", "0", "0", "0", "0", EXECUTE_FAILURE), false},
        {"BMIC scripted check condition", scriptedBmic(0, 1, 2, Sim::fixedSense(5, 0x24, 0)),
         scsiFailure("1", "2", "5", "36", "0", EXECUTE_FAILURE), false},
        {"BMIC failure a registered mapping calls a success",
         [&](Core::OperationReturn &r) {
             // Must be in place before the command runs and lasts for this row only. The mapped
             // text becomes the status, so the call returns true and the result counts as
             // successful, yet the five SCSI values are still published.
             ScopedStatusMapping mapping(1, 2, 1, 0x17, 0x01, EXECUTE_SUCCESS);
             return readOn(0x16)(r);
         },
         scsiFailure("1", "2", "1", "23", "1", EXECUTE_SUCCESS), true},
        // Failures that report nothing are failures all the same.
        {"BMIC send false with every status 0", scriptedBmic(0, 0, 0, Bytes()),
         scsiFailure("0", "0", "0", "0", "0", EXECUTE_FAILURE), false},
        {"BMIC forwarder without a parent transport",
         [](Core::OperationReturn &r) {
             // With no parent to forward to, the send fails without filling in a status, which
             // leaves five zeros to publish.
             BMICForwardDevice loose;
             SenseControllerCommand<ReadOneTrait> read;
             return executeCommandAndPublishStatus(read, loose, r);
         },
         scsiFailure("0", "0", "0", "0", "0", EXECUTE_FAILURE), false},
        // An empty status text still marks the result failed.
        {"BMIC registered mapping with an empty text",
         [&](Core::OperationReturn &r) {
             // Here the mapped text is empty. Published as it is, it would name no failure, so the
             // result is expected to carry the general failure status instead.
             ScopedStatusMapping mapping(1, 2, 3, 0x11, 0x00, "");
             return readOn(0x17)(r);
         },
         scsiFailure("1", "2", "3", "17", "0", EXECUTE_FAILURE), false},
        {"BMIC command with an empty status text",
         [](Core::OperationReturn &r) {
             // The same check condition as in the scripted row above, but the empty text now comes
             // from the command itself and not from a registered mapping.
             ScriptedTransport device(scriptedFailure(0, 1, 2, Sim::fixedSense(5, 0x24, 0)));
             EmptyTextCommand command;
             return executeCommandAndPublishStatus(command, device, r);
         },
         scsiFailure("1", "2", "5", "36", "0", EXECUTE_FAILURE), false},

        // SCSI.
        {"SCSI check condition from the simulated controller", executeOn<TestUnitReady>(scsi),
         scsiFailure("0", "2", "5", "32", "0", EXECUTE_FAILURE), false},
        {"SCSI node that does not open",
         [](Core::OperationReturn &r) {
             // No such node is created in this test, so the failure comes before any command could
             // be sent.
             ConcreteSCSIDevice missing(addressOn("/dev/sg9", 5, ""));
             TestUnitReady ready;
             return executeCommandAndPublishStatus(ready, missing, r);
         },
         executeNotDelivered("2", COMMUNICATION_ERROR), false},
        {"SCSI low-level 16", scriptedScsi(reply(16, 0, 0, Bytes())),
         executeNotDelivered("16", COMMUNICATION_ERROR), false},
        {"SCSI low-level 0xFFFFFFFF", scriptedScsi(reply(0xFFFFFFFFu, 0, 0, Bytes())),
         executeNotDelivered("-1", COMMUNICATION_ERROR), false},
        {"SCSI target status", scriptedScsi(reply(0, 1, 2, illegal)),
         scsiFailure("1", "2", "5", "32", "0", EXECUTE_FAILURE), false},
        {"SCSI command status 4", scriptedScsi(reply(0, 4, 0, Bytes())),
         scsiFailure("4", "0", "0", "0", "0", EXECUTE_FAILURE), false},
        {"SCSI command status 65535", scriptedScsi(reply(0, 65535, 0, Bytes())),
         scsiFailure("65535", "0", "0", "0", "0", EXECUTE_FAILURE), false},
        {"SCSI send false with every status 0", scriptedScsi(reply(0, 0, 0, Bytes(), false)),
         scsiFailure("0", "0", "0", "0", "0", EXECUTE_FAILURE), false},
    };
    runCases(cases);
    // None of these replies calls for a retry: the only waits are the device
    // node's back-off between the busy ioctls.
    EXPECT_EQ((std::vector<int>{1000, 2000, 4000, 8000, 10000, 10000, 10000, 10000, 10000}),
              sleeps.all());
    allowUnansweredRequests(
        "the unknown BMIC opcode and TEST UNIT READY have no answer on purpose");
}

// NVMe reports one status word in place of the SCSI values. Only when the low-level status is set
// does the step publish that instead, and then with the general failure text.
TEST_F(ExecuteCommandTest, FailedNvmeCommandsPublishTheStatusWord) {
    auto answer = [&](uint16_t status, int error) {
        Sim::NvmeReply reply;
        reply.status = status;
        reply.error = error;
        // Expectations are met in the order they are queued, so the three calls below must match
        // the first three rows of the table.
        nvmeNode().expect(Interface::SysMod::NVME_ADMIN_IOCTL_REQUEST, Sim::answerNvmeAdmin(reply));
    };
    // Published in decimal: 0x010B is 256 + 11 = 267, and 0x0281 is 512 + 129 = 641.
    answer(0x010B, 0);
    answer(0x0281, 0);
    answer(0, EIO);

    auto identifyOn = [](NVMEDevice &device) {
        return [&device](Core::OperationReturn &r) {
            NVMEIdentifyController identify;
            NVMECommand &command = identify; // as the firmware commands are handed in
            return executeCommandAndPublishStatus(command, device, r);
        };
    };
    ConcreteNVMEDevice &device = nvme;
    std::vector<Case> cases = {
        {"status word 0x010B", identifyOn(device), nvmeFailure("267"), false},
        {"media error 0x0281", identifyOn(device), nvmeFailure("641"), false},
        // No status text: never the communication-error text.
        {"I/O error: not delivered", identifyOn(device), executeNotDelivered("5", EXECUTE_FAILURE),
         false},
        {"low-level 0xFFFFFFFF",
         [](Core::OperationReturn &r) {
             ScriptedNvmeDevice scripted;
             // The send returns false and the status word stays 0, so the low-level status alone
             // decides what is published.
             scripted.answer = false;
             scripted.lowLevelStatus = 0xFFFFFFFFu;
             NVMEIdentifyNamespace identify;
             return executeCommandAndPublishStatus(identify, scripted, r);
         },
         executeNotDelivered("-1", EXECUTE_FAILURE), false},
    };
    runCases(cases);
    kernel.expectAllConsumed();
}

// Three commands share one result, as in a caller that runs a sequence and looks at the outcome
// once at the end.
TEST_F(ExecuteCommandTest, CommandsIntoOneResultStopAtTheFirstFailure) {
    ctrl->setBmicReply(0x11, BmicTest::pattern(64, 1));
    ctrl->setBmicReply(0x13, BmicTest::pattern(64, 3));
    // 0x12 has no reply: CHECK CONDITION, invalid command operation code.

    Core::OperationReturn result;
    SenseControllerCommand<ReadOneTrait> first;
    SenseControllerCommand<ReadTwoTrait> second;
    SenseControllerCommand<ReadThreeTrait> third;
    EXPECT_TRUE(executeCommandAndPublishStatus(first, controller, result));
    EXPECT_FALSE(executeCommandAndPublishStatus(second, controller, result));
    // Returns true although nothing was sent, because the failure belongs to the second command. A
    // caller that needs the third command's data must ask the result, not this return value.
    EXPECT_TRUE(executeCommandAndPublishStatus(third, controller, result));

    // The details are those of the second command, unchanged by the call that followed it.
    EXPECT_EQ(scsiFailure("1", "2", "5", "32", "0", EXECUTE_FAILURE), textsOf(result));
    EXPECT_EQ(1u, ctrl->bmicCommandsFor(0x11).size());
    EXPECT_EQ(1u, ctrl->bmicCommandsFor(0x12).size());
    EXPECT_TRUE(ctrl->bmicCommandsFor(0x13).empty());
    // The buffer still holds its initial zeros, which is what a caller relying on the return value
    // alone would read.
    EXPECT_EQ(Bytes(64, 0), Bytes(third.buffer(), third.buffer() + 64));
    allowUnansweredRequests("0x12 has no reply on purpose");
}

TEST_F(ExecuteCommandTest, DetailsOfAnEarlierCallStayUnlessReplaced) {
    // A failure that a mapping calls a success leaves its details; a later
    // failure that was not delivered adds its own and replaces the status.
    ScopedStatusMapping mapping(1, 2, 1, 0x17, 0x01, EXECUTE_SUCCESS);
    // Matches the mapping registered above: sense key 1 with codes 0x17 and 0x01.
    ctrl->queueBmicAnswer(0x11, SimBmicAnswer::checkCondition(1, 0x17, 0x01));
    ctrl->queueBmicAnswer(0x12, SimBmicAnswer::failure(EIO));

    Core::OperationReturn result;
    SenseControllerCommand<ReadOneTrait> first;
    SenseControllerCommand<ReadTwoTrait> second;
    EXPECT_TRUE(executeCommandAndPublishStatus(first, controller, result));
    // This is what lets the next call send: the step looks at the status text and not at the
    // details already present.
    EXPECT_TRUE(result.isSuccess());
    EXPECT_FALSE(executeCommandAndPublishStatus(second, controller, result));

    // The final result mixes two commands: the five SCSI values come from the first, the low-level
    // status and the final status from the second.
    Texts expected = scsiFailure("1", "2", "1", "23", "1", COMMUNICATION_ERROR);
    expected["ATTR_NAME_LOW_LEVEL_STATUS"] = "5";
    EXPECT_EQ(expected, textsOf(result));
}

// A controller and a drive each accept both BMIC and SCSI commands. The test checks that the type
// of the command selects the transport, and that the command leaves by the right address.
TEST_F(ExecuteCommandTest, DevicesWithSeveralTransportsHandEachFamilyItsOwn) {
    allowUnansweredRequests("TEST UNIT READY through the drive has no answer on purpose");
    // Owns the two devices that the rows refer to, so it has to live until the loop is done.
    DeviceTree tree(64, 256);
    BmicTest::StandinController &array = *tree.controller;
    BmicTest::StandinForwarder &drive = *tree.drive;

    ctrl->setBmicReply(0x11, BmicTest::pattern(64, 1));
    ctrl->setBmicReply(0x12, BmicTest::pattern(64, 2));
    ctrl->setInquiry(Bytes(8, 0), BmicTest::pattern(96, 3));

    struct Row {
        const char *name;
        std::function<bool(Core::OperationReturn &)> run;
        Texts expected;
        uint8_t bmicOpcode; // the BMIC command the controller saw, 0 for none
        uint8_t scsiOpcode; // the SCSI command the controller saw, 0xFF for none
        bool driveLun;      // the SCSI command went to the drive's address
    };
    // The row keeps a pointer to this array, so it is declared outside the table and outlives it.
    uint8_t inquiry[95] = {};
    const Row rows[] = {
        {"BMIC through the controller", executeOn<SenseControllerCommand<ReadOneTrait>>(array),
         succeeded(), 0x11, 0xFF, false},
        {"SCSI through the controller", executeOn<ReportStandardInquiry>(array, &inquiry[0]),
         succeeded(), 0, 0x12, false},
        {"BMIC through the drive climbs to the controller",
         executeOn<SenseControllerCommand<ReadTwoTrait>>(drive), succeeded(), 0x12, 0xFF, false},
        {"SCSI through the drive's own transport", executeOn<TestUnitReady>(drive),
         scsiFailure("0", "2", "5", "32", "0", EXECUTE_FAILURE), 0, 0x00, true},
    };
    for (const Row &row : rows) {
        // Both command lists go on growing from row to row, so their lengths are noted to find
        // what this row adds.
        const size_t bmicBefore = ctrl->bmicCommands().size();
        const size_t before = ctrl->commands().size();
        Core::OperationReturn result;
        // The expected return value follows from the expected attributes: a row that publishes
        // anything beyond success must return false.
        EXPECT_EQ(row.expected == succeeded(), row.run(result)) << row.name;
        EXPECT_EQ(row.expected, textsOf(result)) << row.name;

        const std::vector<Sim::SimBmicCommand> &bmic = ctrl->bmicCommands();
        if (row.bmicOpcode != 0) {
            ASSERT_EQ(bmicBefore + 1, bmic.size()) << row.name;
            EXPECT_EQ(row.bmicOpcode, bmic.back().opcode) << row.name;
        } else {
            // A SCSI command must leave no trace among the BMIC commands.
            EXPECT_EQ(bmicBefore, bmic.size()) << row.name;
        }
        // The marker for no command is 0xFF here and not 0, because 0x00 is the operation code of
        // TEST UNIT READY, which the last row sends.
        if (row.scsiOpcode != 0xFF) {
            const std::vector<Sim::SimControllerCommand> &all = ctrl->commands();
            ASSERT_EQ(before + 1, all.size()) << row.name;
            EXPECT_EQ(row.scsiOpcode, all.back().cdb[0]) << row.name;
            // The controller itself is addressed by a LUN of eight zero bytes, so any other value
            // means that the command went to the drive.
            EXPECT_EQ(row.driveLun, all.back().lun != Bytes(8, 0)) << row.name;
        }
    }
}
