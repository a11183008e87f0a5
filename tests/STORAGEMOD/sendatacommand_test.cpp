/*
 * Checks an operation that takes an ATA command object as its argument, sends it to a simulated
 * drive and reports a status and the result registers. A test prepares the drive's reply with
 * answer(), runs the operation through sendWith() and then reads both the returned attributes and
 * the command object. Bad arguments must leave the controller's command list empty. The last case
 * reaches the operation indirectly, through a sanitize erase on a drive that got it by
 * registration and enabling.
 */
#include "sendatacommand.h"

#include "deviceoperationregistration.h"
#include "interfacekoralmod.h"
#include "storagedevicetypes.h"
#include "storageoperationnames.h"
#include "storageregistration.h"
#include "testutil/freshprocess.h"

#include "STORAGEMOD/drivesanitizetestsupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace SanitizeTest;
namespace KM = Interface::KORALMod;

namespace {

// A re-enumeration that runs nothing and only gives the device its lists.
struct ListsOnly : Core::Device::ReenumeratePredicate {
    bool RunAssociationOperation(Core::DevicePtr, const std::string &) override { return false; }
    bool RunDiscoverOperation(Core::DevicePtr, const std::string &) override { return false; }
    bool RunReadOperation(Core::DevicePtr, const std::string &) override { return false; }
    bool Recurse(Core::DevicePtr, bool) override { return false; }
    // True is the idle answer here: it leaves work out, where the other methods refuse work by
    // answering false.
    bool SkipWriteOperations() override { return true; }
    bool MarkChildrenStale(Core::DevicePtr) override { return false; }
};

class SendATACommandTest : public SanitizeBench {
protected:
    Core::OperationReturn sendWith(const Core::AttributeValue &argument) {
        // The operation lives as long as the test and serves several sends, so the argument of the
        // previous one is dropped first.
        operation.clearArguments();
        operation.setArgument(Core::DeviceOperation::Argument(
            Core::DeviceOperation::ABSOLUTE_VALUE,
            Core::AttributePair(Operations::SendATACommand::ARGUMENT_NAME, argument)));
        return operation.visit(*driveDevice);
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
    // The command is handed over by pointer and stays the test's own, so the drive's reply can be
    // read back from it after the visit.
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
    // The first byte is the error register 0x04 and the last one the status 0x51, both set in the
    // reply above.
    EXPECT_EQ("04 00 00 00 00 00 00 00 00 40 51",
              result.getAttributeAsString(KM::OperationReturn::ATTR_NAME_ATA_RESULT_REGISTERS));
}

TEST_F(SendATACommandTest, ArgumentErrorsSendNothing) {
    // This visit has to come before the sendWith() calls, since each of those leaves its argument
    // set on the operation.
    Core::OperationReturn missing = operation.visit(*driveDevice);
    EXPECT_EQ(KM::OperationReturn::ATTR_VALUE_STATUS_ARGUMENT_MISSING, statusOf(missing));
    EXPECT_EQ("ATTR_NAME_ATA_COMMAND",
              missing.getAttributeAsString(KM::OperationReturn::ATTR_NAME_ARGUMENT_NAME));
    EXPECT_EQ(KM::OperationReturn::ATTR_VALUE_STATUS_ARGUMENT_INVALID,
              statusOf(sendWith(Core::AttributeValue("not a command"))));
    // A null pointer of the right type counts as invalid, not as missing.
    EXPECT_EQ(KM::OperationReturn::ATTR_VALUE_STATUS_ARGUMENT_INVALID,
              statusOf(sendWith(Core::AttributeValue(static_cast<ATACommand *>(nullptr)))));
    EXPECT_TRUE(ctrl->commands().empty());
}

// The erase start of a SATA drive goes through the drive's own pass-through
// operation, as the storage registration and enabling give it.
TEST_F(SendATACommandTest, SataEraseGoesThroughThePassThrough) {
    // Registering and enabling take no object of this fixture, so they run in a process of their
    // own, away from the other tests.
    TestUtil::inFreshProcess([&] {
        Interface::StorageMod::registerOperations();
        ASSERT_TRUE(EnableOperation(deviceTypeName<Schema::PhysicalDrive>(),
                                    Interface::StorageMod::Device::OPERATION_SEND_ATA_COMMAND));
        makeDevices();
        directDrive(PD::ATTR_VALUE_PROTOCOL_SATA, PD::ATTR_VALUE_INTERFACE_SATA);
        ListsOnly listsOnly;
        // Comes after enabling and before the erase: the check below needs the drive to have its
        // operation list by now.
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
        // Only the last CDB is compared, because the support read may have reached the drive
        // before the erase.
        EXPECT_EQ(cdbOf(expected), driveCdbs().back());

        // An earlier failure stands and sends nothing.
        const size_t before = driveCdbs().size();
        Core::OperationReturn failed(KM::OperationReturn::ATTR_VALUE_STATUS_FAILURE);
        sanitize.startErase(failed, 0x00B0);
        EXPECT_FALSE(failed.isSuccess());
        EXPECT_EQ(before, driveCdbs().size());
    });
}
