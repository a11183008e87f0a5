/*
 * Checks the physical drive device: what it publishes when built, how its id and its identity are
 * formed, how rediscovery merges into it, how it is cloned and visited, and how its identify
 * command is sent. The drive number lives both in a field and in an attribute, and the tests
 * change one without the other to show which is used where. The command tests prepare an answer on
 * the simulated controller, run the call on a drive below a cage, and then inspect the sent
 * command, the returned buffer and the reply length recorded on the controller.
 */
#include "schemaphysicaldrive.h"

#include "byteorder.h"
#include "interfacestoragemod.h"
#include "schemalogicaldrive.h"

#include "STORAGEMOD/schema/schematestsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

using namespace SchemaTest;
using BmicTest::pattern;
namespace PD = Interface::StorageMod::PhysicalDrive;

namespace {

const char *const PHYSICAL_DRIVE_LUN = "CISS:0000004000000000";
// The identify opcode; it travels in byte 6 of the command block and is also the key for the reply
// length recorded on the controller.
const uint8_t PHYSICAL_IDENTIFY = 0x15;

// The reply as the command hands it over: in host byte order.
Bytes hostOrder(Bytes bytes) {
    // The argument is a copy, so the raw bytes given to the simulated controller stay as they were
    // and only the expected value is converted.
    convertByteOrder(ByteOrderLayouts::PHYSICAL_DRIVE_STATUS, bytes.data(), bytes.size(), 0);
    return bytes;
}

// Neither its 100 bytes of length nor its 0xEE contents fit an expected reply, so a buffer that a
// call leaves alone or fills only in part is noticed.
Common::copy_ptr<unsigned char> staleBuffer() { return heldBytes(Bytes(100, 0xEE)); }

// root -> array controller (on the simulated node) -> drive cage -> drive.
struct PhysicalDriveTree : ControllerTree {
    // The cage lies between controller and drive, so finding the owner means climbing more than
    // one level.
    PhysicalDriveTree() : ControllerTree(Storage::DriveCage::ATTR_VALUE_TYPE_DRIVE_CAGE, "DC1") {}

    // Drives made here share one address and drive type code 0. Only the number tells them apart,
    // so a second drive with the same number would be merged into the first instead of being
    // attached.
    Common::shared_ptr<Schema::PhysicalDrive> drive(uint16_t number) {
        return attach(part, new Schema::PhysicalDrive(lunAddress(PHYSICAL_DRIVE_LUN), number, 0));
    }
};

class PhysicalDriveIdentifyTest : public BmicTest::ControllerTest {};

} // namespace

TEST(PhysicalDriveTest, ConstructorPublishesTypeNumberAndDriveType) {
    struct Row {
        int32_t code;
        const char *driveType; // null: no drive type attribute
    };
    // Codes 5 and 6 give the same texts as 0 and 1, so the text can't be turned back into the
    // code. That is why the code is kept in a field and checked separately below.
    const Row rows[] = {
        {0, PD::ATTR_VALUE_DRIVE_TYPE_DATA},
        {1, PD::ATTR_VALUE_DRIVE_TYPE_SPARE},
        {2, PD::ATTR_VALUE_DRIVE_TYPE_UNASSIGNED},
        {3, PD::ATTR_VALUE_DRIVE_TYPE_HBA_MODE},
        {4, PD::ATTR_VALUE_DRIVE_TYPE_HBA_MODE_PENDING},
        {5, PD::ATTR_VALUE_DRIVE_TYPE_DATA},
        {6, PD::ATTR_VALUE_DRIVE_TYPE_SPARE},
        {7, PD::ATTR_VALUE_DRIVE_TYPE_UNSUPPORTED_FOR_RAID},
        {8, nullptr},
        {-1, nullptr},
        {0x7FFFFFFF, nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.code);
        Schema::PhysicalDrive drive(lunAddress(PHYSICAL_DRIVE_LUN), 42, row.code);
        // The comparison depends on order, so the optional drive type has to be pushed between the
        // number and the type.
        std::vector<std::string> expected = {line(PD::ATTR_NAME_DEVICE_NUMBER, "42")};
        if (row.driveType != nullptr)
            expected.push_back(line(PD::ATTR_NAME_DRIVE_TYPE, row.driveType));
        expected.push_back(line(DeviceIds::ATTR_NAME_TYPE,
                                Storage::PhysicalDrive::ATTR_VALUE_TYPE_PHYSICAL_DRIVE));
        // Comparing the complete list also proves that an unknown code leaves no drive type
        // attribute at all, rather than an empty one.
        EXPECT_EQ(expected, attributeList(drive));
        EXPECT_EQ(42u, drive.getDeviceNumber());
        EXPECT_EQ(row.code, drive.getDriveTypeCode());
    }
    EXPECT_STREQ("ATTR_VALUE_DRIVE_TYPE_UNSUPPORTED_FOR_RAID",
                 PD::ATTR_VALUE_DRIVE_TYPE_UNSUPPORTED_FOR_RAID);

    struct NumberRow {
        uint16_t number;
        const char *text;
    };
    // 0x0105 needs both bytes of the number, 256 + 5 = 261, and 65535 must come out as an unsigned
    // value and not as -1.
    const NumberRow numbers[] = {{0, "0"}, {5, "5"}, {0x0105, "261"}, {65535, "65535"}};
    for (const NumberRow &row : numbers) {
        SCOPED_TRACE(row.text);
        Schema::PhysicalDrive drive("", row.number, 0);
        EXPECT_EQ(row.text, drive.getAttributeAsString(PD::ATTR_NAME_DEVICE_NUMBER));
        EXPECT_EQ(row.number, drive.getDeviceNumber());
    }
}

TEST(PhysicalDriveTest, UniqueIdIsTheOwningControllersIdAndTheNumber) {
    struct Row {
        const char *name;
        const char *ownerType; // null: no owner
        const char *ownerId;
        bool inCage;
        uint16_t number;
        std::string expected;
    };
    // The cage leaves no trace in the id: rows with and without it expect the same form. Without a
    // controller the part before the comma is empty but the comma stays.
    const Row rows[] = {
        {"array controller", ARRAY_CONTROLLER, "AC:50", false, 5, "AC:50,PD:5"},
        {"below a drive cage", ARRAY_CONTROLLER, "AC:50", true, 5, "AC:50,PD:5"},
        {"host bus adapter", HBA, "HBA:9", false, 0, "HBA:9,PD:0"},
        {"failed controller", FAILED_CONTROLLER, "FAC:2", true, 65535, "FAC:2,PD:65535"},
        {"no controller", nullptr, "", true, 7, ",PD:7"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Core::DevicePtr root = makeRoot();
        // Moves down one level with each optional device attached, so the drive always ends up
        // below the last one.
        Core::DevicePtr parent = root;
        if (row.ownerType != nullptr)
            parent = attach(parent, new BmicOwner(row.ownerType, row.ownerId));
        if (row.inCage)
            parent = attach(parent, new Part(Storage::DriveCage::ATTR_VALUE_TYPE_DRIVE_CAGE, "DC"));
        Common::shared_ptr<Schema::PhysicalDrive> drive =
            attach(parent, new Schema::PhysicalDrive("", row.number, 0));
        EXPECT_EQ(row.expected, drive->UniqueId());
        EXPECT_EQ(row.expected, drive->getAttributeAsString(DeviceIds::ATTR_NAME_UNIQUE_ID));
    }

    // The attribute, not the field, gives the key.
    PhysicalDriveTree tree;
    Common::shared_ptr<Schema::PhysicalDrive> drive = tree.drive(3);
    // With the attribute gone the id ends after "PD:", while the field still holds 3.
    drive->removeAttribute(PD::ATTR_NAME_DEVICE_NUMBER);
    EXPECT_EQ("AC:1,PD:", drive->UniqueId());
    EXPECT_EQ(3u, drive->getDeviceNumber());
    // The id isn't fixed when the drive is attached. A new controller id shows up in the next
    // call.
    tree.controller->setId("AC:other");
    setText(*drive, PD::ATTR_NAME_DEVICE_NUMBER, "3");
    EXPECT_EQ("AC:other,PD:3", drive->UniqueId());
}

// Two drives are the same if both are of this class and their number fields agree. Controller,
// address and drive type play no part, so the comparison alone can't tell drives of two
// controllers apart.
TEST(PhysicalDriveTest, SameDeviceByDeviceNumberOnly) {
    Core::DevicePtr root = makeRoot();
    Core::DevicePtr first = attach(root, new BmicOwner(ARRAY_CONTROLLER, "AC:1"));
    Core::DevicePtr second = attach(root, new BmicOwner(ARRAY_CONTROLLER, "AC:2"));
    Common::shared_ptr<Schema::PhysicalDrive> drive =
        attach(first, new Schema::PhysicalDrive(lunAddress(PHYSICAL_DRIVE_LUN), 9, 0));
    Common::shared_ptr<Schema::PhysicalDrive> otherController =
        attach(second, new Schema::PhysicalDrive("", 9, 1));

    Schema::PhysicalDrive otherAddressAndType("elsewhere", 9, 7);
    Schema::PhysicalDrive otherNumber(lunAddress(PHYSICAL_DRIVE_LUN), 10, 0);
    Schema::PhysicalDrive renamed("", 9, 0);
    // Here the attribute says 10 and the field 9. The unique id would follow the attribute, but
    // the comparison follows the field.
    setText(renamed, PD::ATTR_NAME_DEVICE_NUMBER, "10"); // the field decides
    // Has the right type text and the right number text, but isn't an object of the physical drive
    // class, so matching attributes alone must not be enough.
    Part lookalike(Storage::PhysicalDrive::ATTR_VALUE_TYPE_PHYSICAL_DRIVE, "x");
    setText(lookalike, PD::ATTR_NAME_DEVICE_NUMBER, "9");
    // Carries the same number 9, to show that numbers of logical and physical drives are not mixed
    // up.
    Schema::LogicalDrive logical(9, "");

    struct Row {
        const char *name;
        const Core::Device *other;
        bool expected;
    };
    const Row rows[] = {
        {"same number below another controller", otherController.get(), true},
        {"other address and drive type", &otherAddressAndType, true},
        {"number attribute changed", &renamed, true},
        {"other number", &otherNumber, false},
        {"another class with the same texts", &lookalike, false},
        {"a logical drive", &logical, false},
        {"null", nullptr, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.expected, drive->IsSameDevice(row.other));
    }
}

// Adding a drive that equals an existing child updates that child instead of adding a second one.
// The old attributes are dropped and the fresh ones taken over, together with the drive type code,
// while the object and its address remain.
TEST(PhysicalDriveTest, RediscoveryKeepsOnlyTheFreshAttributes) {
    struct Row {
        const char *name;
        int32_t freshCode;
        const char *driveType; // null: none after rediscovery
    };
    const Row rows[] = {
        {"becomes a spare", 1, PD::ATTR_VALUE_DRIVE_TYPE_SPARE},
        {"same role", 0, PD::ATTR_VALUE_DRIVE_TYPE_DATA},
        {"unknown code", 8, nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        PhysicalDriveTree tree;
        Common::shared_ptr<Schema::PhysicalDrive> kept = tree.drive(4);
        // One value added by a read and one edited drive type: neither is in the fresh drive in
        // this form, so neither may survive the merge.
        setText(*kept, "ATTR_NAME_FROM_READ", "stale");
        setText(*kept, PD::ATTR_NAME_DRIVE_TYPE, "ATTR_VALUE_DRIVE_TYPE_EDITED");

        // Number 4 makes it equal to the child already in the tree. The address differs on
        // purpose, so that the checks below can tell which of the two was kept.
        Common::shared_ptr<Schema::PhysicalDrive> fresh(
            new Schema::PhysicalDrive("new address", 4, row.freshCode));
        setText(*fresh, "ATTR_NAME_FROM_DISCOVERY", "fresh");
        EXPECT_FALSE(tree.part->AddDevice(fresh)); // merged, not attached

        int children = 0;
        // The only child must be the original object, so pointers held by others still lead to the
        // drive in the tree.
        for (Core::DeviceList::iterator it = tree.part->ChildrenBegin();
             it != tree.part->ChildrenEnd(); ++it, ++children)
            EXPECT_EQ(kept.get(), it->get());
        EXPECT_EQ(1, children);
        std::vector<std::string> expected = {line(PD::ATTR_NAME_DEVICE_NUMBER, "4")};
        if (row.driveType != nullptr)
            expected.push_back(line(PD::ATTR_NAME_DRIVE_TYPE, row.driveType));
        expected.push_back("ATTR_NAME_FROM_DISCOVERY=fresh");
        expected.push_back(line(DeviceIds::ATTR_NAME_TYPE,
                                Storage::PhysicalDrive::ATTR_VALUE_TYPE_PHYSICAL_DRIVE));
        // The fresh drive was never attached, so this id has to come from the kept drive's place
        // below the controller.
        expected.push_back(line(DeviceIds::ATTR_NAME_UNIQUE_ID, "AC:1,PD:4"));
        EXPECT_EQ(expected, attributeList(*kept));
        EXPECT_EQ(row.freshCode, kept->getDriveTypeCode());
        EXPECT_EQ(4u, kept->getDeviceNumber());
        // Both base classes hold an address, so the calls name the base they mean. Each must still
        // give the old address, not "new address".
        EXPECT_EQ(lunAddress(PHYSICAL_DRIVE_LUN), kept->ConcreteSCSIDevice::getAddress());
        EXPECT_EQ(lunAddress(PHYSICAL_DRIVE_LUN), kept->ConcreteATADevice::getAddress());
    }

    // From a device of another class only the attributes go.
    Schema::PhysicalDrive drive("", 1, 3);
    // The source's attributes aren't copied either, so the drive ends up with none, and its drive
    // type code stays 3.
    drive.UpdateFrom(Core::DevicePtr(new Schema::LogicalDrive(1, "")));
    EXPECT_TRUE(drive.attributesBegin() == drive.attributesEnd());
    EXPECT_EQ(3, drive.getDriveTypeCode());
}

TEST(PhysicalDriveTest, CloneAndPerform) {
    PhysicalDriveTree tree;
    // Code 6 shares its text with code 1, so the clone can only report 6 if the field itself was
    // copied.
    Common::shared_ptr<Schema::PhysicalDrive> drive =
        attach(tree.part, new Schema::PhysicalDrive(lunAddress(PHYSICAL_DRIVE_LUN), 0x0105, 6));
    setText(*drive, "ATTR_NAME_FROM_READ", "r");
    // Gives the original a child, so that the check for an empty child list on the clone means
    // something.
    drive->AddDevice(Core::DevicePtr(new Part(Storage::Phy::ATTR_VALUE_TYPE_PHY, "0")));

    Core::DevicePtr copy = drive->Clone();
    Schema::PhysicalDrive *clone = dynamic_cast<Schema::PhysicalDrive *>(copy.get());
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ(attributeList(*drive), attributeList(*clone));
    EXPECT_EQ(0x0105u, clone->getDeviceNumber());
    EXPECT_EQ(6, clone->getDriveTypeCode());
    EXPECT_EQ(lunAddress(PHYSICAL_DRIVE_LUN), clone->ConcreteSCSIDevice::getAddress());
    EXPECT_EQ(lunAddress(PHYSICAL_DRIVE_LUN), clone->ConcreteATADevice::getAddress());
    // The clone stands alone: it takes over attributes, fields and addresses but neither the
    // parent nor the children.
    EXPECT_FALSE(clone->HasParent());
    EXPECT_TRUE(clone->ChildrenBegin() == clone->ChildrenEnd());
    EXPECT_TRUE(drive->IsSameDevice(clone));
    EXPECT_TRUE(clone->IsSameDevice(drive.get()));
    // Unattached, its id has no controller part.
    EXPECT_EQ(",PD:261", clone->UniqueId());

    // A null visitor is allowed and gives a result whose single attribute says that the operation
    // can't reach the device. A visitor for another class, tried next, must give exactly the same.
    Core::OperationReturn unreachableOnly = drive->Perform(nullptr);
    EXPECT_EQ((std::vector<std::string>{
                  line(Result::ATTR_NAME_STATUS, Result::ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE)}),
              attributeList(unreachableOnly));
    Probe<Schema::Array> other;
    EXPECT_EQ(attributeList(unreachableOnly), attributeList(drive->Perform(&other)));
    Probe<Schema::LogicalDrive, Schema::PhysicalDrive> probe;
    // A failure with an extra attribute is used as the reply, so the comparison below shows that
    // the visitor's result is handed back unchanged.
    probe.replies["PhysicalDrive"] = Core::OperationReturn(Result::ATTR_VALUE_STATUS_FAILURE);
    probe.replies["PhysicalDrive"].addAttribute(
        Core::AttributePair("ATTR_NAME_DETAIL", Core::AttributeValue("p")));
    EXPECT_EQ(attributeList(probe.replies["PhysicalDrive"]), attributeList(clone->Perform(&probe)));
    // The probe can visit logical drives too, so this also shows that just the physical drive
    // entry was called, and called once.
    EXPECT_EQ((std::vector<std::string>{"PhysicalDrive"}), probe.visited);
}

TEST_F(PhysicalDriveIdentifyTest, SendsTheDriveNumberInTheCommandBlock) {
    struct Row {
        uint16_t number;
        Bytes cdb;
    };
    // The number is split: its low byte goes to byte 2 and its high byte to byte 9. For 0x0105
    // these are 0x05 and 0x01. Bytes 7 and 8 hold the reply length, 0x0C00 = 3072.
    const Row rows[] = {
        {0, {0x26, 0x00, 0x00, 0, 0, 0, 0x15, 0x0C, 0x00, 0x00}},
        {5, {0x26, 0x00, 0x05, 0, 0, 0, 0x15, 0x0C, 0x00, 0x00}},
        {0x0105, {0x26, 0x00, 0x05, 0, 0, 0, 0x15, 0x0C, 0x00, 0x01}},
        {0xFFFF, {0x26, 0x00, 0xFF, 0, 0, 0, 0x15, 0x0C, 0x00, 0xFF}},
    };
    PhysicalDriveTree tree;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.number);
        const Bytes reply = pattern(3072, uint8_t(row.number));
        // The reply is tied to the address fields of the command, so a wrongly split number
        // wouldn't fetch it. For 0x0105 the first is 0x05000000, because the shift pushes the high
        // byte out of 32 bits, and the second is 0x0100.
        ctrl->setBmicReply(PHYSICAL_IDENTIFY, uint32_t(row.number) << 24,
                           uint16_t(row.number & 0xFF00), reply);
        Common::shared_ptr<Schema::PhysicalDrive> drive = tree.drive(row.number);
        // The controller's log grows from row to row, so the count before the call is needed to
        // prove that exactly one command was added.
        size_t before = ctrl->bmicCommandsFor(PHYSICAL_IDENTIFY).size();

        Common::copy_ptr<unsigned char> buffer = staleBuffer();
        Core::OperationReturn result =
            Schema::PhysicalDrive::identifyPhysicalDrive(*drive, row.number, buffer);

        EXPECT_EQ((std::vector<std::string>{
                      line(Result::ATTR_NAME_STATUS, Result::ATTR_VALUE_STATUS_SUCCESS)}),
                  attributeList(result));
        std::vector<Sim::SimBmicCommand> sent = ctrl->bmicCommandsFor(PHYSICAL_IDENTIFY);
        // Stops the test if the command is missing, as back() on an empty vector is undefined.
        ASSERT_EQ(before + 1, sent.size());
        EXPECT_EQ(row.cdb, sent.back().cdb);
        EXPECT_FALSE(sent.back().write);
        EXPECT_EQ(3072u, sent.back().bufferSize);
        EXPECT_EQ(hostOrder(reply), bytesOf(buffer));
        EXPECT_TRUE(buffer.isArray());
    }
    EXPECT_EQ(3072u, tree.controller->getOpcodeCounter(PHYSICAL_IDENTIFY));

    // The form that names the controller sends the same command.
    Common::copy_ptr<unsigned char> buffer;
    // Uses the reply set up for number 5 in the loop, and starts with an empty buffer instead of a
    // stale one.
    Core::OperationReturn result =
        Schema::PhysicalDrive::identifyPhysicalDrive(tree.controller, *tree.controller, 5, buffer);
    EXPECT_TRUE(result.isSuccess());
    EXPECT_EQ(rows[1].cdb, ctrl->bmicCommandsFor(PHYSICAL_IDENTIFY).back().cdb);
    EXPECT_EQ(hostOrder(pattern(3072, 5)), bytesOf(buffer));
}

TEST_F(PhysicalDriveIdentifyTest, ReplyLengthSettlesPerController) {
    struct Row {
        const char *name;
        uint32_t stored; // 0: nothing on record
        uint32_t expectedLength;
        uint32_t expectedRecord;
    };
    // The length used is the larger of 3072 and the recorded one, limited to 0xFFFF because the
    // command block has 16 bits for it. A record is written only if there was none: 1000 stays on
    // record though 3072 is sent, and 0x00100000 stays though the command is cut to 65535.
    const Row rows[] = {
        {"nothing on record: the default is recorded", 0, 3072, 3072},
        {"a longer length on record", 4000, 4000, 4000},
        {"a shorter length on record", 1000, 3072, 1000},
        {"a length beyond the command block", 0x00100000, 0xFFFF, 0x00100000},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        PhysicalDriveTree tree;
        // A zero is not stored, so that row meets a controller which really has no record.
        if (row.stored != 0)
            tree.controller->setOpcodeCounter(PHYSICAL_IDENTIFY, row.stored);
        const Bytes reply = pattern(row.expectedLength, 3);
        ctrl->setBmicReply(PHYSICAL_IDENTIFY, reply);
        Common::shared_ptr<Schema::PhysicalDrive> drive = tree.drive(1);

        Common::copy_ptr<unsigned char> buffer;
        Core::OperationReturn result =
            Schema::PhysicalDrive::identifyPhysicalDrive(*drive, 1, buffer);
        EXPECT_TRUE(result.isSuccess());
        ASSERT_FALSE(ctrl->bmicCommandsFor(PHYSICAL_IDENTIFY).empty());
        const Sim::SimBmicCommand sent = ctrl->bmicCommandsFor(PHYSICAL_IDENTIFY).back();
        EXPECT_EQ(row.expectedLength, sent.bufferSize);
        // The cast loses nothing, since the expected lengths don't exceed 0xFFFF.
        EXPECT_EQ(uint16_t(row.expectedLength), sent.transferLength);
        EXPECT_EQ(row.expectedLength, buffer.size());
        EXPECT_EQ(hostOrder(reply), bytesOf(buffer));
        EXPECT_EQ(row.expectedRecord, tree.controller->getOpcodeCounter(PHYSICAL_IDENTIFY));
    }
}

// The caller's old buffer is replaced whatever happens: afterwards it holds 3072 bytes, with the
// part of the reply that arrived at the front and zeros behind it.
TEST_F(PhysicalDriveIdentifyTest, FailuresStillHandBackTheReplyBuffer) {
    struct Row {
        const char *name;
        Sim::SimBmicAnswer answer;
        bool success;
        // Expected result attributes besides the status.
        std::vector<std::string> details;
        size_t replied; // leading reply bytes that arrived
    };
    const Bytes data = pattern(3072, 9);
    // The sense code 0x24 is expected as the decimal text 36. A reply of 100 bytes counts as a
    // success, so callers can't conclude from success alone that the whole buffer was filled.
    const std::vector<Row> rows = {
        {"ioctl fails",
         Sim::SimBmicAnswer::failure(EIO),
         false,
         {line(Result::ATTR_NAME_LOW_LEVEL_STATUS, std::to_string(EIO))},
         0},
        {"check condition",
         Sim::SimBmicAnswer::checkCondition(5, 0x24, 0),
         false,
         {line(Result::ATTR_NAME_SCSI_ASC, "36"), line(Result::ATTR_NAME_SCSI_ASCQ, "0"),
          line(Result::ATTR_NAME_SCSI_SENSE_KEY, "5"), line(Result::ATTR_NAME_SCSI_STATUS, "2")},
         0},
        {"invalid command status", Sim::SimBmicAnswer::status(4), false, {}, 0},
        {"short reply: an underrun is a success",
         Sim::SimBmicAnswer::reply(Bytes(data.begin(), data.begin() + 100)),
         true,
         {},
         100},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        PhysicalDriveTree tree;
        ctrl->queueBmicAnswer(PHYSICAL_IDENTIFY, row.answer);
        Common::shared_ptr<Schema::PhysicalDrive> drive = tree.drive(2);

        Common::copy_ptr<unsigned char> buffer = staleBuffer();
        Core::OperationReturn result =
            Schema::PhysicalDrive::identifyPhysicalDrive(*drive, 2, buffer);

        EXPECT_EQ(row.success, result.isSuccess());
        EXPECT_FALSE(result.getAttributeAsString(Result::ATTR_NAME_STATUS).empty());
        std::vector<std::string> seen = attributeList(result);
        // The details are looked up one by one, so the result may carry further attributes without
        // failing.
        for (const std::string &detail : row.details)
            EXPECT_NE(seen.end(), std::find(seen.begin(), seen.end(), detail)) << detail;
        if (!row.success) {
            // A failed call must say at which level it failed: either the system call's error or
            // the command status has to be there.
            EXPECT_TRUE(result.hasAttribute(Result::ATTR_NAME_LOW_LEVEL_STATUS) ||
                        result.hasAttribute(Result::ATTR_NAME_SCSI_COMMAND_STATUS));
        }
        // The expected buffer is put together in raw order first and converted as a whole, just
        // like a full reply. Converting the arrived bytes alone could cut through a field at the
        // end.
        Bytes expected(3072, 0);
        std::copy(data.begin(), data.begin() + row.replied, expected.begin());
        EXPECT_EQ(hostOrder(expected), bytesOf(buffer));
        EXPECT_TRUE(sleeps.all().empty()); // none of these calls for a retry
    }

    // No controller above: nothing is sent, the buffer is still replaced.
    size_t sentBefore = ctrl->bmicCommands().size();
    // Never attached to a tree, so the search for an owning controller finds nothing.
    Schema::PhysicalDrive alone(lunAddress(PHYSICAL_DRIVE_LUN), 2, 0);
    Common::copy_ptr<unsigned char> buffer = staleBuffer();
    Core::OperationReturn result = Schema::PhysicalDrive::identifyPhysicalDrive(alone, 2, buffer);
    EXPECT_EQ(Result::ATTR_VALUE_STATUS_FAILURE,
              result.getAttributeAsString(Result::ATTR_NAME_STATUS));
    // No conversion is needed for the comparison, since reordering zero bytes changes nothing.
    EXPECT_EQ(Bytes(3072, 0), bytesOf(buffer));
    EXPECT_EQ(sentBefore, ctrl->bmicCommands().size());
}
