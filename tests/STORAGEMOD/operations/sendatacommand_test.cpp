#include "sendatacommand.h"

#include "deviceoperationregistration.h"
#include "interfacekoralmod.h"
#include "requestrecords.h"
#include "storagedevicetypes.h"
#include "storageoperationnames.h"
#include "storageregistration.h"
#include "testutil/freshprocess.h"

#include "STORAGEMOD/operations/drivesanitizetestsupport.h"
#include "STORAGEMOD/operations/registrationtestsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace SanitizeTest;
namespace KM = Interface::KORALMod;
namespace SM = Interface::StorageMod;
using Interface::SysMod::Command::ATARequest;

namespace {

class SendATACommandTest : public SanitizeBench {
protected:
    void setArgument(const char *name, const Core::AttributeValue &argument) {
        operation.setArgument(Core::DeviceOperation::Argument(Core::DeviceOperation::ABSOLUTE_VALUE,
                                                              Core::AttributePair(name, argument)));
    }
    Core::OperationReturn sendWith(const Core::AttributeValue &argument,
                                   const char *name = SM::Device::ATTR_NAME_ATA_COMMAND) {
        operation.clearArguments();
        setArgument(name, argument);
        return operation.visit(*driveDevice);
    }
    std::string reasonOn(Core::Device *device) {
        Core::FilterReturn verdict = operation.pFilterImpl()->apply(device->GetSharedThis());
        return verdict.available
                   ? std::string("available")
                   : verdict.getAttributeAsString(
                         KM::UnavailableOperationReason::ATTR_NAME_UNAVAILABLE_REASON);
    }
    static std::string statusOf(const Core::OperationReturn &result) {
        return result.getAttributeAsString(KM::OperationReturn::ATTR_NAME_STATUS);
    }

    Operations::SendATACommand operation;
};

} // namespace

TEST_F(SendATACommandTest, Identity) {
    EXPECT_EQ("OPERATION_SEND_ATA_COMMAND", operation.name());
    EXPECT_EQ(Core::DeviceOperation::TYPE_READ, operation.type());
    EXPECT_EQ(0, operation.flags());
}

TEST_F(SendATACommandTest, SendsTheCommandItIsGiven) {
    ATAGetSanitizeStatus good;
    Registers registers;
    registers.count = 0x4000;
    registers.lba = 0x1234;
    answer(good, ataReply(registers));
    Core::OperationReturn result = sendWith(Core::AttributeValue(static_cast<ATACommand *>(&good)));
    EXPECT_EQ(KM::OperationReturn::ATTR_VALUE_STATUS_SUCCESS, statusOf(result));
    EXPECT_EQ(good.returnedRegistersText(),
              result.getAttributeAsString(KM::OperationReturn::ATTR_NAME_ATA_RESULT_REGISTERS));
    EXPECT_EQ(0x1234, good.getProgress());

    freshController("failing command");
    ATAClearFailedSanitize failing;
    Registers error;
    error.error = 0x04;
    error.status = 0x51;
    answer(failing, ataReply(error));
    result = sendWith(Core::AttributeValue(static_cast<ATACommand *>(&failing)));
    EXPECT_EQ(KM::OperationReturn::ATTR_VALUE_STATUS_FAILURE, statusOf(result));
    EXPECT_EQ("04 00 00 00 00 00 00 00 00 40 51",
              result.getAttributeAsString(KM::OperationReturn::ATTR_NAME_ATA_RESULT_REGISTERS));
}

TEST_F(SendATACommandTest, ArgumentErrorsSendNothing) {
    Core::OperationReturn missing = operation.visit(*driveDevice);
    EXPECT_EQ(KM::OperationReturn::ATTR_VALUE_STATUS_ARGUMENT_MISSING, statusOf(missing));
    EXPECT_EQ("ATTR_NAME_ATA_COMMAND",
              missing.getAttributeAsString(KM::OperationReturn::ATTR_NAME_ARGUMENT_NAME));
    EXPECT_EQ(KM::OperationReturn::ATTR_VALUE_STATUS_ARGUMENT_INVALID,
              statusOf(sendWith(Core::AttributeValue("not a command"))));
    EXPECT_EQ(KM::OperationReturn::ATTR_VALUE_STATUS_ARGUMENT_INVALID,
              statusOf(sendWith(Core::AttributeValue(static_cast<ATACommand *>(nullptr)))));

    // The request form: a value that holds no request record.
    ATAGetSanitizeStatus scsiless;
    const struct {
        Core::AttributeValue value;
    } invalidRequests[] = {
        {Core::AttributeValue(static_cast<ATACommand *>(&scsiless))},
        {Core::AttributeValue(static_cast<ATARequest *>(nullptr))},
        {Core::AttributeValue("record")},
    };
    for (const auto &row : invalidRequests) {
        Core::OperationReturn invalid = sendWith(row.value, SM::Device::ATTR_NAME_ATA_REQUEST);
        EXPECT_EQ(KM::OperationReturn::ATTR_VALUE_STATUS_ARGUMENT_INVALID, statusOf(invalid));
        EXPECT_EQ("ATTR_NAME_ATA_REQUEST",
                  invalid.getAttributeAsString(KM::OperationReturn::ATTR_NAME_ARGUMENT_NAME));
    }
    EXPECT_TRUE(ctrl->commands().empty());
}

// The request form: the record's own time-out is sent, and the whole request
// block comes back into the record only after a successful send. With both arguments set
// the record is used and the command is not touched. (The simulated drive
// returns the device register 40.)
TEST_F(SendATACommandTest, RequestRecordIsCopiedBackAfterSuccessOnly) {
    const struct {
        const char *label;
        uint8_t status;
        const char *registers;
        bool success;
    } rows[] = {
        {"good", 0x50, "00 00 00 00 00 00 00 00 00 40 50", true},
        {"error", 0x51, "04 00 00 00 00 00 00 00 00 40 51", false},
    };
    for (const auto &row : rows) {
        freshController(row.label);
        ATAGetSanitizeStatus model;
        Registers registers;
        registers.status = row.status;
        registers.error = row.success ? 0 : 0x04;
        answer(model, ataReply(registers));
        ATARequest record = *model.request();
        record.timeout = 30;
        record.outStatus = 0x7F;
        const ATARequest before = record;
        ATAClearFailedSanitize untouched;
        operation.clearArguments();
        setArgument(SM::Device::ATTR_NAME_ATA_COMMAND,
                    Core::AttributeValue(static_cast<ATACommand *>(&untouched)));
        setArgument(SM::Device::ATTR_NAME_ATA_REQUEST, Core::AttributeValue(&record));
        Core::OperationReturn result = operation.visit(*driveDevice);
        EXPECT_EQ(row.success ? KM::OperationReturn::ATTR_VALUE_STATUS_SUCCESS
                              : KM::OperationReturn::ATTR_VALUE_STATUS_FAILURE,
                  statusOf(result))
            << row.label;
        EXPECT_EQ(row.registers,
                  result.getAttributeAsString(KM::OperationReturn::ATTR_NAME_ATA_RESULT_REGISTERS))
            << row.label;
        ASSERT_EQ(1u, driveCdbs().size()) << row.label;
        EXPECT_EQ(cdbOf(model), driveCdbs().front()) << row.label;
        EXPECT_EQ(30u, ctrl->commands().back().timeoutSeconds) << row.label;
        EXPECT_EQ("00 00 00 00 00 00 00 00 00 00 00", untouched.returnedRegistersText())
            << row.label;
        if (row.success) {
            EXPECT_EQ(30u, record.timeout) << row.label;
            EXPECT_EQ(row.status, record.outStatus) << row.label;
        } else {
            EXPECT_EQ(0, std::memcmp(&before, &record, sizeof(record))) << row.label;
        }
    }
}

// A device without an ATA transport gets NOT_SUPPORTED, whatever the
// arguments, and nothing is sent.
TEST_F(SendATACommandTest, DeviceWithoutAtaTransportIsNotSupported) {
    ATAGetSanitizeStatus command;
    setArgument(SM::Device::ATTR_NAME_ATA_COMMAND,
                Core::AttributeValue(static_cast<ATACommand *>(&command)));
    Core::OperationReturn result = operation.visit(*controllerDevice);
    EXPECT_EQ(KM::OperationReturn::ATTR_VALUE_STATUS_NOT_SUPPORTED, statusOf(result));
    EXPECT_FALSE(result.hasAttribute(KM::OperationReturn::ATTR_NAME_ATA_RESULT_REGISTERS));
    EXPECT_TRUE(ctrl->commands().empty());
}

TEST_F(SendATACommandTest, AvailableOnSataDrivesOnly) {
    const char *const notApplicable =
        KM::UnavailableOperationReason::ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE;
    const struct {
        const char *protocol; // nullptr: no protocol attribute
        std::string expected;
    } rows[] = {
        {PD::ATTR_VALUE_PROTOCOL_SATA, "available"},
        {PD::ATTR_VALUE_PROTOCOL_SAS, notApplicable},
        {nullptr, notApplicable},
    };
    for (const auto &row : rows) {
        makeDevices();
        if (row.protocol != nullptr)
            SchemaTest::setText(*driveDevice, PD::ATTR_NAME_PROTOCOL, row.protocol);
        EXPECT_EQ(row.expected, reasonOn(driveDevice))
            << (row.protocol != nullptr ? row.protocol : "none");
    }
    EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_NOT_AN_ATA_DEVICE", reasonOn(controllerDevice.get()));
}

// The erase start of a SATA drive goes through the drive's own pass-through
// operation, as the storage registration and enabling give it.
TEST_F(SendATACommandTest, SataEraseGoesThroughThePassThrough) {
    TestUtil::inFreshProcess([&] {
        Interface::StorageMod::registerOperations();
        ASSERT_TRUE(EnableOperation(deviceTypeName<Schema::PhysicalDrive>(),
                                    Interface::StorageMod::Device::OPERATION_SEND_ATA_COMMAND));
        makeDevices();
        directDrive(PD::ATTR_VALUE_PROTOCOL_SATA, PD::ATTR_VALUE_INTERFACE_SATA);
        RegistrationTest::ListsOnly listsOnly;
        driveDevice->Reenumerate(listsOnly);
        ASSERT_TRUE(
            driveDevice->HasOperation(Interface::StorageMod::Device::OPERATION_SEND_ATA_COMMAND));
        allowUnansweredRequests("the sanitize support read finds nothing");
        ATASanitizeOverwrite expected(1);
        answer(expected, ataReply(Registers()));
        Sanitize sanitize(*driveDevice);
        Core::OperationReturn result;
        sanitize.startErase(result, 0x00B0);
        EXPECT_TRUE(result.isSuccess()) << statusOf(result);
        ASSERT_FALSE(driveCdbs().empty());
        EXPECT_EQ(cdbOf(expected), driveCdbs().back());

        // An earlier failure stands and sends nothing.
        const size_t before = driveCdbs().size();
        Core::OperationReturn failed(KM::OperationReturn::ATTR_VALUE_STATUS_FAILURE);
        sanitize.startErase(failed, 0x00B0);
        EXPECT_FALSE(failed.isSuccess());
        EXPECT_EQ(before, driveCdbs().size());
    });
}
