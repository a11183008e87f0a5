/*
 * Checks the five operations that carry a caller's own SCSI, controller or SMP command to a
 * device, given as a command object or as a raw request record. A test scripts the simulated
 * replies, sets the argument with setPointer() and runs the operation on a device of the bench's
 * tree. It then compares the returned attributes with what the device received and with the
 * caller's memory. Commands and records are passed by pointer, so they must live until the
 * operation has run. perform() drops the arguments afterwards, so a further run has to set them
 * again.
 */
#include "passthrough.h"

#include "controllerinfocmds.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "readbmiccommand.h"
#include "readscsicommand.h"
#include "requestrecords.h"
#include "schemaexpander.h"
#include "sendsmpcommand.h"
#include "storageoperationnames.h"
#include "writebmiccommand.h"
#include "writescsicommand.h"

#include "STORAGEMOD/operations/drivesanitizetestsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace PassThroughTests {

using namespace SanitizeTest;
namespace KM = Interface::KORALMod;
namespace SM = Interface::StorageMod;
using Interface::SysMod::Command::BMICRequest;
using Interface::SysMod::Command::SCSIRequest;
using Interface::SysMod::Command::SMPRequest;

std::string statusOf(const Core::OperationReturn &result) {
    return result.getAttributeAsString(KM::OperationReturn::ATTR_NAME_STATUS);
}
std::string argumentOf(const Core::OperationReturn &result) {
    return result.getAttributeAsString(KM::OperationReturn::ATTR_NAME_ARGUMENT_NAME);
}
// "absent" keeps a missing attribute apart from an empty or zero one: the SCSI status of a good
// read is "0", while a good write has none.
std::string textOf(const Core::OperationReturn &result, const char *name) {
    return result.hasAttribute(name) ? result.getAttributeAsString(name) : "absent";
}
// The verdict as one text: "available" or the reason.
std::string verdictOf(Core::DeviceOperation &operation, const Core::DevicePtr &device) {
    // The reason attribute is read only on a refusal; an available operation is not asked for one.
    Core::FilterReturn verdict = operation.pFilterImpl()->apply(device);
    return verdict.available ? std::string("available")
                             : verdict.getAttributeAsString(
                                   KM::UnavailableOperationReason::ATTR_NAME_UNAVAILABLE_REASON);
}
// Both the attribute name and the pointer type held by the value count. The tests also pass text,
// null and pointers of a wrong type through here.
void setPointer(Core::DeviceOperation &operation, const char *name,
                const Core::AttributeValue &value) {
    operation.setArgument(Core::DeviceOperation::Argument(Core::DeviceOperation::ABSOLUTE_VALUE,
                                                          Core::AttributePair(name, value)));
}

const uint8_t TEST_UNIT_READY[6] = {0, 0, 0, 0, 0, 0};

// A record asking the drive for TEST UNIT READY, with a sense buffer of the
// caller's of senseLength bytes (none for 0).
struct ScsiRecord {
    // The sense buffer starts zeroed. The record points at this object's own cdb and sense, so the
    // object must neither move nor die while an operation uses the record. 45 seconds is a mark
    // that the tests look for again in the command that reaches the controller.
    explicit ScsiRecord(uint32_t senseLength = 32)
        : sense(senseLength == 0 ? nullptr : new uint8_t[senseLength]()) {
        std::memcpy(cdb, TEST_UNIT_READY, sizeof(cdb));
        record.cdb = cdb;
        record.cdbLength = 6;
        record.timeout = 45;
        record.sense = sense.get();
        record.senseLength = senseLength;
    }
    uint8_t cdb[6];
    std::unique_ptr<uint8_t[]> sense;
    SCSIRequest record;
};

class PassThroughTest : public SanitizeBench {
protected:
    // Clearing after the visit lets one operation object serve several rows without an argument of
    // one row reaching the next.
    Core::OperationReturn perform(Core::DeviceOperation &operation, Core::Device &device) {
        Core::OperationReturn result = operation.visit(device);
        operation.clearArguments();
        return result;
    }
};

TEST_F(PassThroughTest, MembersAndTheirFilters) {
    Operations::WriteSCSICommand writeScsi;
    Operations::ReadSCSICommand readScsi;
    Operations::WriteBMICCommand writeBmic;
    Operations::ReadBMICCommand readBmic;
    Operations::SendSMPCommand smp;
    // The two read members are expected as TYPE_WRITE too; what sets them apart from the write
    // members is the flags, 0 against 7.
    const struct {
        Core::DeviceOperation *operation;
        const char *name;
        int type;
        int flags;
    } members[] = {
        {&writeScsi, "OPERATION_WRITE_SCSI_COMMAND", Core::DeviceOperation::TYPE_WRITE, 7},
        {&readScsi, "OPERATION_READ_SCSI_COMMAND", Core::DeviceOperation::TYPE_WRITE, 0},
        {&writeBmic, "OPERATION_WRITE_BMIC_COMMAND", Core::DeviceOperation::TYPE_WRITE, 7},
        {&readBmic, "OPERATION_READ_BMIC_COMMAND", Core::DeviceOperation::TYPE_WRITE, 0},
        {&smp, "OPERATION_SEND_SMP_COMMAND", Core::DeviceOperation::TYPE_READ, 0},
    };
    for (const auto &member : members) {
        EXPECT_EQ(member.name, member.operation->name());
        EXPECT_EQ(member.type, member.operation->type()) << member.name;
        EXPECT_EQ(member.flags, member.operation->flags()) << member.name;
    }

    // The activation guard: the SCSI members block also while activation is
    // only pending, the controller-command members only while it runs; the
    // controller-command guard looks up from a drive, the SCSI one down.
    const char *const ofaActive = "ATTR_VALUE_UNAVAILABLE_REASON_OFA_ACTIVE";
    // FLUSHING on the controller blocks a controller command on the drive, because that guard
    // looks up and finds it, but not a SCSI command on the drive, whose guard looks down and does
    // not meet the controller. INITIATE_PENDING stops just the SCSI commands to the controller
    // itself.
    const struct {
        const char *ofa; // nullptr: no activation state
        std::string scsiOnController, bmicOnController, scsiOnDrive, bmicOnDrive;
    } rows[] = {
        {nullptr, "available", "available", "available", "available"},
        {SM::ArrayController::ATTR_VALUE_OFA_STATUS_INITIATE_PENDING, ofaActive, "available",
         "available", "available"},
        {SM::ArrayController::ATTR_VALUE_OFA_STATUS_FLUSHING, ofaActive, ofaActive, "available",
         ofaActive},
        {SM::ArrayController::ATTR_VALUE_OFA_STATUS_NOT_RUNNING, "available", "available",
         "available", "available"},
    };
    for (const auto &row : rows) {
        // New devices for each row, so that the first row really has no activation state and no
        // later row inherits one.
        makeDevices();
        if (row.ofa != nullptr)
            SchemaTest::setText(*controllerDevice, SM::ArrayController::ATTR_NAME_OFA_STATUS,
                                row.ofa);
        const std::string label = row.ofa != nullptr ? row.ofa : "none";
        // The filter takes a DevicePtr, so the drive's shared pointer is obtained from the device
        // itself.
        const Core::DevicePtr drive = driveDevice->GetSharedThis();
        EXPECT_EQ(row.scsiOnController, verdictOf(writeScsi, controllerDevice)) << label;
        EXPECT_EQ(row.scsiOnController, verdictOf(readScsi, controllerDevice)) << label;
        EXPECT_EQ(row.bmicOnController, verdictOf(writeBmic, controllerDevice)) << label;
        EXPECT_EQ(row.bmicOnController, verdictOf(readBmic, controllerDevice)) << label;
        EXPECT_EQ(row.scsiOnDrive, verdictOf(writeScsi, drive)) << label;
        EXPECT_EQ(row.bmicOnDrive, verdictOf(writeBmic, drive)) << label;
    }
    EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_NOT_A_SCSI_DEVICE", verdictOf(writeScsi, root));
    EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_NOT_A_SCSI_DEVICE", verdictOf(readScsi, root));
    EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_NOT_A_BMIC_DEVICE", verdictOf(writeBmic, root));
    EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_NOT_A_BMIC_DEVICE", verdictOf(readBmic, root));
    // A null device is refused with a reason like a device of the wrong kind, so the filter has to
    // test the pointer before using it.
    EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_NOT_A_SCSI_DEVICE",
              verdictOf(writeScsi, Core::DevicePtr()));
}

// The argument forms of the SCSI members: the request wins, a value that holds
// no pointer of the named type is invalid, and nothing is sent then; a device
// without SCSI transport is never answered with a success.
TEST_F(PassThroughTest, ScsiArgumentForms) {
    Operations::WriteSCSICommand write;
    Operations::ReadSCSICommand read;
    TestUnitReady untouched;
    ScsiRecord good;
    BmicCommand notScsi;
    // The two members differ in one row: without an argument the write member reports it as
    // missing, the read member as invalid. The casts matter, because a value is judged by the
    // pointer type it was built with: a ScsiCommand pointer under the request's name is refused.
    const struct {
        const char *label;
        const char *requestName;
        Core::AttributeValue value;
        std::string writeStatus, readStatus, argument;
    } rows[] = {
        {"nothing", nullptr, Core::AttributeValue(), "ATTR_VALUE_STATUS_ARGUMENT_MISSING",
         "ATTR_VALUE_STATUS_ARGUMENT_INVALID", "ATTR_NAME_SCSI_COMMAND"},
        {"text command", SM::Device::ATTR_NAME_SCSI_COMMAND, Core::AttributeValue("command"),
         "ATTR_VALUE_STATUS_ARGUMENT_INVALID", "ATTR_VALUE_STATUS_ARGUMENT_INVALID",
         "ATTR_NAME_SCSI_COMMAND"},
        {"controller command", SM::Device::ATTR_NAME_SCSI_COMMAND, Core::AttributeValue(&notScsi),
         "ATTR_VALUE_STATUS_ARGUMENT_INVALID", "ATTR_VALUE_STATUS_ARGUMENT_INVALID",
         "ATTR_NAME_SCSI_COMMAND"},
        {"null request", SM::Device::ATTR_NAME_SCSI_REQUEST,
         Core::AttributeValue(static_cast<SCSIRequest *>(nullptr)),
         "ATTR_VALUE_STATUS_ARGUMENT_INVALID", "ATTR_VALUE_STATUS_ARGUMENT_INVALID",
         "ATTR_NAME_SCSI_REQUEST"},
        {"command as request", SM::Device::ATTR_NAME_SCSI_REQUEST,
         Core::AttributeValue(static_cast<ScsiCommand *>(&untouched)),
         "ATTR_VALUE_STATUS_ARGUMENT_INVALID", "ATTR_VALUE_STATUS_ARGUMENT_INVALID",
         "ATTR_NAME_SCSI_REQUEST"},
    };
    for (const auto &row : rows) {
        for (Core::DeviceOperation *operation :
             std::vector<Core::DeviceOperation *>{&write, &read}) {
            if (row.requestName != nullptr)
                setPointer(*operation, row.requestName, row.value);
            Core::OperationReturn result = perform(*operation, *driveDevice);
            EXPECT_EQ(operation == &write ? row.writeStatus : row.readStatus, statusOf(result))
                << row.label << " " << operation->name();
            EXPECT_EQ(row.argument, argumentOf(result)) << row.label << " " << operation->name();
        }
    }
    // Checked once after ten refused runs, five rows with two members each: none of them may have
    // sent a command.
    EXPECT_TRUE(driveCdbs().empty());

    // No SCSI transport (the module root): nothing sent, never a success.
    setPointer(write, SM::Device::ATTR_NAME_SCSI_REQUEST, Core::AttributeValue(&good.record));
    // One cause, two answers: the write member reports the device as not reachable, while the read
    // member returns a failure with a reason of its own.
    EXPECT_EQ("ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE", statusOf(perform(write, *root)));
    setPointer(read, SM::Device::ATTR_NAME_SCSI_REQUEST, Core::AttributeValue(&good.record));
    Core::OperationReturn refused = perform(read, *root);
    EXPECT_EQ("ATTR_VALUE_STATUS_FAILURE", statusOf(refused));
    EXPECT_EQ("ATTR_VALUE_OPERATION_FAILURE_REASON_INVALID_SCSI_DEVICE",
              textOf(refused, KM::OperationReturn::ATTR_NAME_OPERATION_FAILURE_REASON));
    EXPECT_TRUE(ctrl->commands().empty());
}

// One command each: the record's block and time-out reach the drive, the
// record is never written, and with both arguments the command object is not
// touched. The read member adds the status byte, and after CHECK CONDITION
// the sense of its own REQUEST SENSE.
TEST_F(PassThroughTest, ScsiRequestsReachTheDrive) {
    const Bytes tur(TEST_UNIT_READY, TEST_UNIT_READY + 6);
    // Opcode 0x03 with an allocation length of 128 in byte 4, compared byte for byte with what the
    // drive received.
    const Bytes requestSense = {0x03, 0, 0, 0, 128, 0};
    // The two check rows show where the sense comes from: the write member reports key 2 and ASC 4
    // of the failed command, the read member key 6 and ASC 41 of the REQUEST SENSE that follows.
    // The attributes hold these codes as decimal text.
    const struct {
        const char *label;
        bool read;
        bool checkCondition;
        std::vector<Bytes> cdbs;
        std::string status, scsiStatus, senseKey, asc;
    } rows[] = {
        {"write good",
         false,
         false,
         {tur},
         "ATTR_VALUE_STATUS_SUCCESS",
         "absent",
         "absent",
         "absent"},
        {"read good", true, false, {tur}, "ATTR_VALUE_STATUS_SUCCESS", "0", "absent", "absent"},
        {"write check", false, true, {tur}, "ATTR_VALUE_STATUS_FAILURE", "2", "2", "4"},
        {"read check",
         true,
         true,
         {tur, requestSense},
         "ATTR_VALUE_STATUS_FAILURE",
         "2",
         "6",
         "41"},
    };
    for (const auto &row : rows) {
        freshController(row.label);
        if (row.checkCondition) {
            ctrl->addRule(tur, checkCondition(2, 0x04, 0x01));
            // Fixed-format sense data: response code 0x70, the key in byte 2, the ASC in byte 12
            // and its qualifier in byte 13. The values differ from those of the failed command, so
            // the result tells which sense was decoded.
            Bytes sense(18, 0);
            sense[0] = 0x70;
            sense[2] = 0x06;
            sense[12] = 41;
            sense[13] = 7;
            ctrl->addRule(Bytes{0x03}, dataReply(sense));
        } else {
            ctrl->addRule(tur, Sim::CissReply());
        }
        ScsiRecord request;
        // The copy covers the record's pointers and lengths, not the buffers behind them: the
        // sense buffer may be filled in while the record itself has to stay equal.
        const SCSIRequest before = request.record;
        TestUnitReady untouched;
        // 99 against the record's 45: if this object were sent in place of the record, the
        // time-out at the controller would show it.
        untouched.setTimeout(99);
        Operations::WriteSCSICommand write;
        Operations::ReadSCSICommand read;
        // Both branches are cast to the base class, as the conditional operator needs one common
        // type for the two references.
        Core::DeviceOperation &operation = row.read ? static_cast<Core::DeviceOperation &>(read)
                                                    : static_cast<Core::DeviceOperation &>(write);
        setPointer(operation, SM::Device::ATTR_NAME_SCSI_COMMAND,
                   Core::AttributeValue(static_cast<ScsiCommand *>(&untouched)));
        setPointer(operation, SM::Device::ATTR_NAME_SCSI_REQUEST,
                   Core::AttributeValue(&request.record));
        Core::OperationReturn result = perform(operation, *driveDevice);
        EXPECT_EQ(row.status, statusOf(result)) << row.label;
        EXPECT_EQ(row.scsiStatus, textOf(result, KM::OperationReturn::ATTR_NAME_SCSI_STATUS))
            << row.label;
        EXPECT_EQ(row.senseKey, textOf(result, KM::OperationReturn::ATTR_NAME_SCSI_SENSE_KEY))
            << row.label;
        EXPECT_EQ(row.asc, textOf(result, KM::OperationReturn::ATTR_NAME_SCSI_ASC)) << row.label;
        EXPECT_EQ(row.cdbs, driveCdbs()) << row.label;
        // front() needs at least one command. The first one is the TEST UNIT READY, which carries
        // the caller's time-out, whatever a REQUEST SENSE after it uses.
        ASSERT_FALSE(ctrl->commands().empty()) << row.label;
        EXPECT_EQ(45u, ctrl->commands().front().timeoutSeconds) << row.label;
        EXPECT_EQ(0, std::memcmp(&before, &request.record, sizeof(SCSIRequest))) << row.label;
        EXPECT_EQ(0, untouched.getScsiStatus()) << row.label;
        if (row.checkCondition) { // the drive's sense landed in the caller's buffer
            // Bit 7 of the first sense byte is a validity flag, so it is masked off before the
            // response code is compared.
            EXPECT_EQ(0x70, request.sense[0] & 0x7F) << row.label;
        }
    }
}

// A command object runs unchanged, with no status byte or REQUEST SENSE of
// the read member's own.
TEST_F(PassThroughTest, ScsiCommandObjectsRunUnchanged) {
    const Bytes tur(TEST_UNIT_READY, TEST_UNIT_READY + 6);
    // One rule serves both runs; none is set for REQUEST SENSE, as neither member may send one
    // here.
    ctrl->addRule(tur, checkCondition(2, 0x04, 0x01));
    Operations::WriteSCSICommand write;
    Operations::ReadSCSICommand read;
    for (Core::DeviceOperation *operation : std::vector<Core::DeviceOperation *>{&write, &read}) {
        TestUnitReady command;
        command.setTimeout(50);
        // The command dies at the end of each pass; perform() has dropped the pointer to it by
        // then.
        setPointer(*operation, SM::Device::ATTR_NAME_SCSI_COMMAND,
                   Core::AttributeValue(static_cast<ScsiCommand *>(&command)));
        Core::OperationReturn result = perform(*operation, *driveDevice);
        EXPECT_EQ("ATTR_VALUE_STATUS_FAILURE", statusOf(result)) << operation->name();
        EXPECT_EQ("4", textOf(result, KM::OperationReturn::ATTR_NAME_SCSI_ASC))
            << operation->name();
        // The outcome is also left in the caller's object, where 2 is CHECK CONDITION.
        EXPECT_EQ(2, command.getScsiStatus()) << operation->name();
        EXPECT_EQ(50u, ctrl->commands().back().timeoutSeconds) << operation->name();
    }
    // Two equal blocks for two runs: a REQUEST SENSE of the read member would show up as a third.
    EXPECT_EQ((std::vector<Bytes>{tur, tur}), driveCdbs());
}

// While the command cache is on for the controller, the write member's read
// may be answered from it; the read member's always reaches the drive.
TEST_F(PassThroughTest, OnlyTheReadMemberBypassesTheCommandCache) {
    // The cache is turned on in general and then for this controller's address; without it the
    // write member would send both times as well.
    setCommandCacheEnabled(true);
    addDeviceCacheState(BmicTest::controllerAddress());
    setDeviceCacheEnabled(BmicTest::controllerAddress(), true);
    const Bytes inquiry = {0x12, 0, 0, 0, 36, 0};
    ctrl->addRule(inquiry, dataReply(BmicTest::pattern(36, 7)));
    uint8_t cdb[6] = {0x12, 0, 0, 0, 36, 0};
    uint8_t data[36] = {};
    SCSIRequest record;
    record.direction = Interface::SysMod::Command::DIRECTION_READ;
    record.cdb = cdb;
    record.cdbLength = 6;
    record.data = data;
    record.dataLength = sizeof(data);
    Operations::WriteSCSICommand write;
    Operations::ReadSCSICommand read;
    // The counts run on from row to row, as the controller is not renewed. The write member's two
    // performs send 1 INQUIRY, the second being answered from the cache, and the read member's two
    // add 2, which makes 3. The order of the rows is therefore part of the expectation.
    const struct {
        Core::DeviceOperation *operation;
        size_t sent; // INQUIRY commands the drive has seen after two performs
    } rows[] = {{&write, 1}, {&read, 3}};
    for (const auto &row : rows) {
        for (int i = 0; i < 2; ++i) {
            // Set inside the loop, since perform() clears the arguments after each run.
            setPointer(*row.operation, SM::Device::ATTR_NAME_SCSI_REQUEST,
                       Core::AttributeValue(&record));
            EXPECT_EQ("ATTR_VALUE_STATUS_SUCCESS", statusOf(perform(*row.operation, *driveDevice)))
                << row.operation->name();
        }
        EXPECT_EQ(row.sent, driveCdbs().size()) << row.operation->name();
        EXPECT_EQ(BmicTest::pattern(36, 7), Bytes(data, data + 36)) << row.operation->name();
    }
}

// A caller's record whose sense buffer is missing or shorter than what the
// status decoding reads: nothing is read outside it (the sanitizer would
// tell), the bytes beyond it count as zero.
TEST_F(PassThroughTest, ScsiSenseIsReadOnlyInsideTheCallersBuffer) {
    const Bytes tur(TEST_UNIT_READY, TEST_UNIT_READY + 6);
    // The sense data holds the key in byte 2 and the ASC in byte 12. A buffer of 4 bytes has room
    // for key 5 but not for the ASC, which then counts as 0; 32 bytes hold both, with 0x24 shown
    // as 36.
    const struct {
        uint32_t senseLength;
        std::string senseKey, asc;
    } rows[] = {{0, "0", "0"}, {4, "5", "0"}, {32, "5", "36"}};
    for (const auto &row : rows) {
        const std::string label = std::to_string(row.senseLength) + " sense bytes";
        freshController(label);
        ctrl->addRule(tur, checkCondition(5, 0x24, 0));
        ScsiRecord request(row.senseLength);
        Operations::WriteSCSICommand write;
        setPointer(write, SM::Device::ATTR_NAME_SCSI_REQUEST,
                   Core::AttributeValue(&request.record));
        Core::OperationReturn result = perform(write, *driveDevice);
        // The SCSI status does not depend on the sense buffer: it is 2 in each row, even without a
        // buffer.
        EXPECT_EQ("2", textOf(result, KM::OperationReturn::ATTR_NAME_SCSI_STATUS)) << label;
        EXPECT_EQ(row.senseKey, textOf(result, KM::OperationReturn::ATTR_NAME_SCSI_SENSE_KEY))
            << label;
        EXPECT_EQ(row.asc, textOf(result, KM::OperationReturn::ATTR_NAME_SCSI_ASC)) << label;
    }
}

// The controller-command members: the command form first, the record sent
// unchanged at every retry, whose test reads the sense only inside the
// caller's buffer; argument errors send nothing.
TEST_F(PassThroughTest, ControllerCommandForms) {
    Operations::WriteBMICCommand write;
    Operations::ReadBMICCommand read;
    ScsiRecord scsi;
    TestUnitReady notBmic;
    BMICRequest unused;
    // Here the write member calls an absent argument invalid and the read member calls it missing,
    // the reverse of the SCSI pair. The read member accepts a command object alone, so a record by
    // itself still counts as no argument.
    const struct {
        const char *label;
        Core::DeviceOperation *operation;
        const char *name; // nullptr: no argument
        Core::AttributeValue value;
        std::string status, argument;
    } refusals[] = {
        {"write, nothing", &write, nullptr, Core::AttributeValue(),
         "ATTR_VALUE_STATUS_ARGUMENT_INVALID", "ATTR_NAME_BMIC_COMMAND"},
        {"read, nothing", &read, nullptr, Core::AttributeValue(),
         "ATTR_VALUE_STATUS_ARGUMENT_MISSING", "ATTR_NAME_BMIC_COMMAND"},
        {"read, request only", &read, SM::Device::ATTR_NAME_BMIC_REQUEST,
         Core::AttributeValue(&unused), "ATTR_VALUE_STATUS_ARGUMENT_MISSING",
         "ATTR_NAME_BMIC_COMMAND"},
        {"write, SCSI command", &write, SM::Device::ATTR_NAME_BMIC_COMMAND,
         Core::AttributeValue(static_cast<ScsiCommand *>(&notBmic)),
         "ATTR_VALUE_STATUS_ARGUMENT_INVALID", "ATTR_NAME_BMIC_COMMAND"},
        {"write, SCSI record", &write, SM::Device::ATTR_NAME_BMIC_REQUEST,
         Core::AttributeValue(&scsi.record), "ATTR_VALUE_STATUS_ARGUMENT_INVALID",
         "ATTR_NAME_BMIC_REQUEST"},
        {"read, text", &read, SM::Device::ATTR_NAME_BMIC_COMMAND, Core::AttributeValue("x"),
         "ATTR_VALUE_STATUS_ARGUMENT_INVALID", "ATTR_NAME_BMIC_COMMAND"},
    };
    for (const auto &row : refusals) {
        if (row.name != nullptr)
            setPointer(*row.operation, row.name, row.value);
        // An invalid command argument stands even beside a valid record.
        if (row.operation == &write && row.name == SM::Device::ATTR_NAME_BMIC_COMMAND)
            setPointer(write, SM::Device::ATTR_NAME_BMIC_REQUEST, Core::AttributeValue(&unused));
        Core::OperationReturn result = perform(*row.operation, *controllerDevice);
        EXPECT_EQ(row.status, statusOf(result)) << row.label;
        EXPECT_EQ(row.argument, argumentOf(result)) << row.label;
    }
    EXPECT_TRUE(ctrl->bmicCommands().empty());

    SenseControllerCommand<SenseFeaturePagesTrait> pages;
    setPointer(read, SM::Device::ATTR_NAME_BMIC_COMMAND,
               Core::AttributeValue(static_cast<BmicCommand *>(&pages)));
    // The module root has no controller to climb to, and both members report this in the same way,
    // unlike the SCSI pair.
    EXPECT_EQ("ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE", statusOf(perform(read, *root)));
    setPointer(write, SM::Device::ATTR_NAME_BMIC_COMMAND,
               Core::AttributeValue(static_cast<BmicCommand *>(&pages)));
    EXPECT_EQ("ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE", statusOf(perform(write, *root)));
    // Still nothing sent, so the single command counted further down belongs to the run on the
    // drive.
    EXPECT_TRUE(ctrl->bmicCommands().empty());

    // The command form, on a drive: it climbs to the controller.
    ctrl->setBmicReply(0x61, BmicTest::pattern(512, 3));
    setPointer(read, SM::Device::ATTR_NAME_BMIC_COMMAND,
               Core::AttributeValue(static_cast<BmicCommand *>(&pages)));
    EXPECT_EQ("ATTR_VALUE_STATUS_SUCCESS", statusOf(perform(read, *driveDevice)));
    ASSERT_EQ(1u, ctrl->bmicCommands().size());
    // The reply arrives in the command object's own buffer, and the caller reads it from there.
    EXPECT_EQ(BmicTest::pattern(512, 3), Bytes(pages.buffer(), pages.buffer() + 512));
}

TEST_F(PassThroughTest, ControllerCommandRecordRetriesOnlyOnSenseInsideItsBuffer) {
    // A retry needs both the key 2 and the ASC 4. A buffer of 8 bytes reaches the key in byte 2
    // but not the ASC in byte 12, so the case is not recognised and the record goes out once.
    const struct {
        uint32_t senseLength;
        size_t sends;
        std::string status, senseKey, asc;
    } rows[] = {
        // Not ready, cause not reported (04h): sent again after 2 s, then good.
        {32, 2, "ATTR_VALUE_STATUS_SUCCESS", "absent", "absent"},
        // The ASC lies beyond the caller's buffer: no retry, the key alone.
        {8, 1, "ATTR_VALUE_STATUS_FAILURE", "2", "0"},
        // No buffer at all: nothing to read, nothing retried.
        {0, 1, "ATTR_VALUE_STATUS_FAILURE", "0", "0"},
    };
    for (const auto &row : rows) {
        const std::string label = std::to_string(row.senseLength) + " sense bytes";
        freshController(label);
        // Emptied for each row, as the list of sleeps is compared as a whole below.
        sleeps.clear();
        // The queued answer serves the first send and the standing reply the next one, so a retry
        // succeeds. In the rows with one send the CHECK CONDITION is the final result.
        ctrl->queueBmicAnswer(0x61, Sim::SimBmicAnswer::checkCondition(2, 0x04, 0));
        ctrl->setBmicReply(0x61, BmicTest::pattern(512, 1));
        std::vector<uint8_t> data(512, 0);
        std::unique_ptr<uint8_t[]> sense(row.senseLength == 0 ? nullptr
                                                              : new uint8_t[row.senseLength]());
        BMICRequest record;
        record.opcode = 0x61;
        record.direction = 0;
        record.data = data.data();
        record.dataLength = 512;
        record.timeout = 45;
        record.sense = sense.get();
        record.senseLength = row.senseLength;
        const BMICRequest before = record;
        Operations::WriteBMICCommand write;
        setPointer(write, SM::Device::ATTR_NAME_BMIC_REQUEST, Core::AttributeValue(&record));
        Core::OperationReturn result = perform(write, *controllerDevice);
        EXPECT_EQ(row.status, statusOf(result)) << label;
        EXPECT_EQ(row.senseKey, textOf(result, KM::OperationReturn::ATTR_NAME_SCSI_SENSE_KEY))
            << label;
        EXPECT_EQ(row.asc, textOf(result, KM::OperationReturn::ATTR_NAME_SCSI_ASC)) << label;
        const std::vector<Sim::SimBmicCommand> sent = ctrl->bmicCommandsFor(0x61);
        ASSERT_EQ(row.sends, sent.size()) << label;
        for (const Sim::SimBmicCommand &command : sent) {
            // Each send is compared, so a retry has to repeat the same command block and time-out.
            EXPECT_EQ(BmicTest::expectedCdb(false, 0x61, 0, 0, 512), command.cdb) << label;
            EXPECT_EQ(45u, command.timeoutSeconds) << label;
        }
        // One pause of 2000 ms lies between two sends; a row with a single send must not sleep.
        EXPECT_EQ(row.sends == 2 ? std::vector<int>{2000} : std::vector<int>{}, sleeps.all())
            << label;
        EXPECT_EQ(0, std::memcmp(&before, &record, sizeof(BMICRequest))) << label;
    }
}

// An expander whose SMP transport is scripted: it answers with the response
// bytes given and fails when told to.
class ScriptedExpander : public Schema::Expander {
public:
    explicit ScriptedExpander(const std::string &address) : Schema::Expander(address) {}
    bool isSMPCapableExpander() override { return smpCapable; }
    // The request is copied into seen before the response is written over it, so a test can tell
    // what was sent. A failure leaves status 5 here, a value that must not turn up in the caller's
    // record.
    bool sendSMP(SMPCommand &command) override {
        ++sends;
        SMPRequest &request = *command.request();
        seen = request;
        request.frameType = 0x41;
        request.function = request.function;
        request.functionResult = fail ? 0x02 : 0x00;
        request.responseByte3 = 6;
        request.status = fail ? 5 : 0;
        return !fail;
    }
    // Both switches are set by the tests: smpCapable is what the filter learns through
    // isSMPCapableExpander(), and fail decides the result of sendSMP().
    bool smpCapable = true;
    bool fail = false;
    int sends = 0;
    SMPRequest seen;
};

TEST_F(PassThroughTest, SmpRecordGetsTheResponseHeaderBack) {
    for (bool fail : {false, true}) {
        ScriptedExpander expander("expander");
        expander.fail = fail;
        SMPRequest record;
        record.frameType = 0x40;
        record.function = 0x10;
        record.phyId = 3;
        // 77 is a mark: it must go out as 0 and yet still be 77 in the caller's record afterwards.
        record.status = 77;
        // Starts as a copy of the record and is then changed in three response fields. Everything
        // else, the status included, has to come back as it was.
        SMPRequest expected = record;
        expected.frameType = 0x41;
        expected.functionResult = fail ? 0x02 : 0x00;
        expected.responseByte3 = 6;
        SMPCommand untouched;
        Operations::SendSMPCommand smp;
        // Both arguments are set, and the phy 3 that the expander sees shows that the record is
        // the one sent.
        setPointer(smp, SM::Device::ATTR_NAME_SMP_COMMAND,
                   Core::AttributeValue(static_cast<SMPCommand *>(&untouched)));
        setPointer(smp, SM::Device::ATTR_NAME_SMP_REQUEST, Core::AttributeValue(&record));
        Core::OperationReturn result = smp.visit(expander);
        EXPECT_EQ(fail ? "ATTR_VALUE_STATUS_FAILURE" : "ATTR_VALUE_STATUS_SUCCESS",
                  statusOf(result));
        EXPECT_EQ(1, expander.sends);
        EXPECT_EQ(3, expander.seen.phyId);
        EXPECT_EQ(0u, expander.seen.status); // cleared before the send
        EXPECT_EQ(0, std::memcmp(&expected, &record, sizeof(SMPRequest))) << fail;
    }

    ScriptedExpander expander("expander");
    Operations::SendSMPCommand smp;
    EXPECT_EQ("ATTR_VALUE_STATUS_ARGUMENT_MISSING", statusOf(smp.visit(expander)));
    // An ATA command under the SMP command's name is a pointer of the wrong type, not a missing
    // argument.
    ATAGetSanitizeStatus ata;
    setPointer(smp, SM::Device::ATTR_NAME_SMP_COMMAND,
               Core::AttributeValue(static_cast<ATACommand *>(&ata)));
    Core::OperationReturn invalid = smp.visit(expander);
    // visit() is called without perform() here, so the arguments are cleared by hand.
    smp.clearArguments();
    EXPECT_EQ("ATTR_VALUE_STATUS_ARGUMENT_INVALID", statusOf(invalid));
    EXPECT_EQ("ATTR_NAME_SMP_COMMAND", argumentOf(invalid));
    SMPCommand command;
    setPointer(smp, SM::Device::ATTR_NAME_SMP_COMMAND,
               Core::AttributeValue(static_cast<SMPCommand *>(&command)));
    EXPECT_EQ("ATTR_VALUE_STATUS_SUCCESS", statusOf(smp.visit(expander)));
    // One send after three visits: the missing and the invalid argument did not reach the
    // expander.
    EXPECT_EQ(1, expander.sends);

    // Only an expander is visited; the filter wants an SMP address.
    EXPECT_EQ("ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE",
              statusOf(driveDevice->PerformOperation(
                  Core::DeviceOperationPtr(new Operations::SendSMPCommand))));
    Core::DevicePtr capable(new ScriptedExpander("a"));
    // The raw pointer is kept to switch the capability off. Ownership then passes to the
    // DevicePtr, so it must not be deleted here.
    ScriptedExpander *incapableExpander = new ScriptedExpander("b");
    incapableExpander->smpCapable = false;
    Core::DevicePtr incapable(incapableExpander);
    EXPECT_EQ("available", verdictOf(smp, capable));
    EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE", verdictOf(smp, incapable));
    // The module root is no expander at all, and the filter gives it the same reason as an
    // expander that lacks the capability.
    EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE", verdictOf(smp, root));
}

} // namespace PassThroughTests
