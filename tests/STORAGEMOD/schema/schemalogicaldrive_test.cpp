#include "schemalogicaldrive.h"

#include "deviceassociation.h"
#include "interfacestoragemod.h"
#include "schemaphysicaldrive.h"

#include "STORAGEMOD/schema/schematestsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace SchemaTest;
namespace LD = Interface::StorageMod::LogicalDrive;

namespace {

const char *const DRIVE_ADDRESS_LUN = "CISS:0000000000004000";

// Returns a bare new object. The callers pass it straight to attach and keep the shared pointer
// that comes back.
Schema::LogicalDrive *newDrive(unsigned short number) {
    return new Schema::LogicalDrive(number, lunAddress(DRIVE_ADDRESS_LUN));
}

// A storage volume stand-in: only its type and in-use texts matter.
Core::DevicePtr volume(const char *inUse) {
    // A null text leaves the in-use attribute out altogether, a case of its own beside the true
    // and false texts.
    Core::DevicePtr device(new Part(Storage::StorageVolume::ATTR_VALUE_TYPE_STORAGE_VOLUME, "v"));
    if (inUse != nullptr)
        setText(*device, "ATTR_NAME_VOLUME_IN_USE", inUse);
    return device;
}

} // namespace

TEST(LogicalDriveTest, ConstructorPublishesTypeAndNumberOnly) {
    struct Row {
        unsigned short number;
        const char *text;
    };
    // 0 and 65535 are the ends of the unsigned short range.
    const Row rows[] = {{0, "0"}, {7, "7"}, {12, "12"}, {65535, "65535"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        Schema::LogicalDrive drive(row.number, lunAddress(DRIVE_ADDRESS_LUN));
        // In name order.
        EXPECT_EQ(
            (std::vector<std::string>{std::string(LD::ATTR_NAME_DRIVE_NUMBER) + "=" + row.text,
                                      std::string(DeviceIds::ATTR_NAME_TYPE) + "=" +
                                          Storage::LogicalDrive::ATTR_VALUE_TYPE_LOGICAL_DRIVE}),
            attributeList(drive));
        EXPECT_EQ(row.number, drive.getDriveNumber());
        // Being created does not place the drive in a tree; that takes an AddDevice on the parent.
        EXPECT_FALSE(drive.HasParent());
    }
    // 534765600 is 65535 × 255 × 32 and 1052819775 is 65535 × 255 × 63: MAX_CYLINDERS times 255
    // times the number in the constant's name.
    EXPECT_EQ(534765600ull, Schema::LogicalDrive::MAX_BOOT_BOUNDARY_32);
    EXPECT_EQ(1052819775ull, Schema::LogicalDrive::MAX_BOOT_BOUNDARY_63);
    EXPECT_EQ(65535u, Schema::LogicalDrive::MAX_CYLINDERS);
    // This is 2^32 - 1, the largest value 32 bits hold.
    EXPECT_EQ(4294967295ull, Schema::LogicalDrive::MAX_LOGICAL_DRIVE_BOUNDARY);
}

TEST(LogicalDriveTest, UniqueIdIsTheOwningControllersIdAndTheNumber) {
    struct Row {
        const char *name;
        // The owners from the top down, each below the previous one; the
        // drive hangs below an array below the last.
        std::vector<std::pair<const char *, std::string>> owners;
        unsigned short number;
        std::string expected;
    };
    // Rank beats distance when several owners lie above the drive: an array controller wins over
    // an adapter, and an adapter over a failed controller, even when the other is nearer. With
    // none of the three above, the id starts at the comma.
    const std::vector<Row> rows = {
        {"array controller", {{ARRAY_CONTROLLER, "AC:5001"}}, 12, "AC:5001,LD:12"},
        {"host bus adapter", {{HBA, "HBA:77"}}, 0, "HBA:77,LD:0"},
        {"failed controller", {{FAILED_CONTROLLER, "FAC:3"}}, 65535, "FAC:3,LD:65535"},
        {"an array controller above a nearer adapter wins",
         {{ARRAY_CONTROLLER, "AC:far"}, {HBA, "HBA:near"}},
         2,
         "AC:far,LD:2"},
        {"an adapter above a nearer failed controller wins",
         {{HBA, "HBA:far"}, {FAILED_CONTROLLER, "FAC:near"}},
         2,
         "HBA:far,LD:2"},
        {"no controller above",
         {{Storage::Server::ATTR_VALUE_TYPE_SERVER, "SERVER:x"}},
         3,
         ",LD:3"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Core::DevicePtr root = makeRoot();
        Core::DevicePtr parent = root;
        // Each new owner becomes the parent of the next. The row with two controllers gives root,
        // "AC:far", "HBA:near", then the array and the drive.
        for (const auto &owner : row.owners)
            parent = attach(parent, new BmicOwner(owner.first, owner.second));
        Core::DevicePtr array =
            attach(parent, new Part(Storage::Array::ATTR_VALUE_TYPE_ARRAY, "A1"));
        Common::shared_ptr<Schema::LogicalDrive> drive = attach(array, newDrive(row.number));
        EXPECT_EQ(row.expected, drive->UniqueId());
        // The id published as an attribute has to agree with the one UniqueId composes.
        EXPECT_EQ(row.expected, drive->getAttributeAsString(DeviceIds::ATTR_NAME_UNIQUE_ID));
    }
}

TEST(LogicalDriveTest, UniqueIdIsComposedAnewOnEveryCall) {
    ControllerTree tree(Storage::Array::ATTR_VALUE_TYPE_ARRAY, "A1");
    Common::shared_ptr<BmicOwner> controller = tree.controller;
    Core::DevicePtr first = tree.part;
    Core::DevicePtr second =
        attach(controller, new Part(Storage::Array::ATTR_VALUE_TYPE_ARRAY, "A2"));
    // The array has the id "A1", which must not show up in the drive's id.
    Common::shared_ptr<Schema::LogicalDrive> drive = attach(first, newDrive(4));
    EXPECT_EQ("AC:1,LD:4", drive->UniqueId());

    // The array takes no part: the same number in another array of the
    // controller has the same id.
    Common::shared_ptr<Schema::LogicalDrive> moved = attach(second, newDrive(4));
    EXPECT_EQ(drive->UniqueId(), moved->UniqueId());

    // The drive itself is not touched here, so the new prefix can come only from asking the
    // controller again.
    controller->setId("AC:2");
    EXPECT_EQ("AC:2,LD:4", drive->UniqueId());

    // The number text as stored, whatever it holds.
    setText(*drive, LD::ATTR_NAME_DRIVE_NUMBER, "04");
    EXPECT_EQ("AC:2,LD:04", drive->UniqueId());
    drive->removeAttribute(LD::ATTR_NAME_DRIVE_NUMBER);
    // A missing number reads as empty text, while the ",LD:" tag stays.
    EXPECT_EQ("AC:2,LD:", drive->UniqueId());

    // Unattached: no controller part.
    Schema::LogicalDrive alone(9, "");
    EXPECT_EQ(",LD:9", alone.UniqueId());
}

TEST(LogicalDriveTest, SameDeviceByTypeAndNumberTexts) {
    Schema::LogicalDrive three(3, lunAddress(DRIVE_ADDRESS_LUN));

    Schema::LogicalDrive otherAddress(3, "elsewhere");
    Schema::LogicalDrive four(4, lunAddress(DRIVE_ADDRESS_LUN));
    // Built with number 3 and then given the text "03", so a comparison by value would match and
    // one by text does not.
    Schema::LogicalDrive zeroPadded(3, "");
    setText(zeroPadded, LD::ATTR_NAME_DRIVE_NUMBER, "03");
    Schema::LogicalDrive noNumber(3, "");
    noNumber.removeAttribute(LD::ATTR_NAME_DRIVE_NUMBER);
    // Any device with the type and number texts stands for the drive.
    Part lookalike(Storage::LogicalDrive::ATTR_VALUE_TYPE_LOGICAL_DRIVE, "x");
    setText(lookalike, LD::ATTR_NAME_DRIVE_NUMBER, "3");
    Part otherType(Storage::Array::ATTR_VALUE_TYPE_ARRAY, "x");
    setText(otherType, LD::ATTR_NAME_DRIVE_NUMBER, "3");
    // The physical drive gets the same number text, which leaves the type as the only difference.
    Schema::PhysicalDrive physical("", 3, 0);
    setText(physical, LD::ATTR_NAME_DRIVE_NUMBER, "3");

    struct Row {
        const char *name;
        const Core::Device *other;
        bool expected;
    };
    // The address plays no part in the match, and a null device is answered with false instead of
    // being dereferenced.
    const Row rows[] = {
        {"same number, other address", &otherAddress, true},
        {"itself", &three, true},
        {"other number", &four, false},
        {"\"03\" against \"3\"", &zeroPadded, false},
        {"no number attribute", &noNumber, false},
        {"another class with the logical drive texts", &lookalike, true},
        {"another type with the same number", &otherType, false},
        {"a physical drive", &physical, false},
        {"null", nullptr, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.expected, three.IsSameDevice(row.other));
    }
}

TEST(LogicalDriveTest, NumberAndBlockSizeAccessors) {
    struct Row {
        const char *name;
        const char *number;    // null: attribute removed
        const char *blockSize; // null: attribute absent
        unsigned short expectedNumber;
        unsigned short expectedBlockSize;
    };
    // Both readers skip leading blanks and stop at the first character that is not a digit.
    // Without digits the number falls back to 0 and the block size to 512. Values are cut to 16
    // bits: 65537 - 65536 gives 1, and -1 gives 65535. A written "0" counts as a number, so the
    // block size is then 0 and not the default 512.
    const Row rows[] = {
        {"absent", nullptr, nullptr, 0, 512},
        {"plain", "12", "4096", 12, 4096},
        {"leading blanks and trailing text", "  7x", " 512 bytes", 7, 512},
        {"no digits", "abc", "abc", 0, 512},
        {"empty", "", "", 0, 512},
        {"sign only", "-", "+", 0, 512},
        {"minus wraps", "-1", "-1", 65535, 65535},
        {"beyond 16 bits wraps", "65537", "65537", 1, 1},
        {"zero is a number", "0", "0", 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // No row expects 99, so a reader that returned the constructor's number instead of the
        // attribute would be noticed.
        Schema::LogicalDrive drive(99, "");
        if (row.number == nullptr)
            drive.removeAttribute(LD::ATTR_NAME_DRIVE_NUMBER);
        else
            setText(drive, LD::ATTR_NAME_DRIVE_NUMBER, row.number);
        if (row.blockSize != nullptr)
            setText(drive, LD::ATTR_NAME_BLOCK_SIZE, row.blockSize);
        EXPECT_EQ(row.expectedNumber, drive.getDriveNumber());
        EXPECT_EQ(row.expectedBlockSize, drive.getBlockSize());
    }
}

TEST(LogicalDriveTest, HostAccessByStatus) {
    struct Row {
        const char *status; // null: no status
        bool accessible;
    };
    // Only the eight listed texts deny access. An unknown, empty or absent status leaves the drive
    // accessible. "ATTR_VALUE_STATUS_EJECTED_" differs from a denying status by its last
    // character, which shows that the whole text is compared and not a prefix.
    const Row rows[] = {
        {LD::ATTR_VALUE_STATUS_FAILED, false},
        {LD::ATTR_VALUE_STATUS_NOT_CONFIGURED, false},
        {LD::ATTR_VALUE_STATUS_WRONG_DRIVE_REPLACED, false},
        {LD::ATTR_VALUE_STATUS_NOT_YET_AVAILABLE, false},
        {LD::ATTR_VALUE_STATUS_DRIVE_IMPROPERLY_CONNECTED, false},
        {LD::ATTR_VALUE_STATUS_EJECTED, false},
        {LD::ATTR_VALUE_STATUS_ERASE_IN_PROGRESS, false},
        {LD::ATTR_VALUE_STATUS_RPI_IN_PROGRESS, false},
        {"ATTR_VALUE_STATUS_OK", true},
        {"ATTR_VALUE_STATUS_RECOVERING", true},
        {"ATTR_VALUE_STATUS_EJECTED_", true},
        {"", true},
        {nullptr, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.status != nullptr ? row.status : "(none)");
        Schema::LogicalDrive drive(1, "");
        if (row.status != nullptr)
            setText(drive, LD::ATTR_NAME_STATUS, row.status);
        EXPECT_EQ(row.accessible, drive.isHostAccessible());
    }
    // Ties the near miss above to the real text: if the constant changed, that row would no longer
    // be one character away and would prove nothing.
    EXPECT_STREQ("ATTR_VALUE_STATUS_EJECTED", LD::ATTR_VALUE_STATUS_EJECTED);
}

TEST(LogicalDriveTest, VolumeInUseFollowsTheFirstAssociatedVolume) {
    const char *const association = "ASSOCIATION_STORAGE_VOLUME_DEVICE";
    struct Row {
        const char *name;
        const char *associationName; // null: no association
        std::vector<const char *> volumes;
        bool expected;
    };
    // The two rows with a pair of volumes hold the same texts in opposite order, so only the
    // position decides the answer. An associated volume without an in-use text counts as not in
    // use.
    const std::vector<Row> rows = {
        {"no association", nullptr, {}, false},
        {"in use", association, {"ATTR_VALUE_VOLUME_IN_USE_TRUE"}, true},
        {"not in use", association, {"ATTR_VALUE_VOLUME_IN_USE_FALSE"}, false},
        {"not told", association, {nullptr}, false},
        {"the first volume decides (not in use)",
         association,
         {"ATTR_VALUE_VOLUME_IN_USE_FALSE", "ATTR_VALUE_VOLUME_IN_USE_TRUE"},
         false},
        {"the first volume decides (in use)",
         association,
         {"ATTR_VALUE_VOLUME_IN_USE_TRUE", "ATTR_VALUE_VOLUME_IN_USE_FALSE"},
         true},
        {"another association", "ASSOCIATION_OTHER", {"ATTR_VALUE_VOLUME_IN_USE_TRUE"}, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Schema::LogicalDrive drive(1, "");
        if (row.associationName != nullptr) {
            Core::DeviceAssociationPtr link(new Core::DeviceAssociation(row.associationName));
            // The insertion order matters, since the answer follows the first volume.
            for (const char *inUse : row.volumes)
                link->AddDevice(volume(inUse));
            ASSERT_TRUE(drive.AddAssociation(link));
        }
        EXPECT_EQ(row.expected, drive.isVolumeInUse());
    }

    // An association that lost its last volume.
    Schema::LogicalDrive drive(1, "");
    Core::DeviceAssociationPtr link(new Core::DeviceAssociation(association));
    Core::DevicePtr only = volume("ATTR_VALUE_VOLUME_IN_USE_TRUE");
    link->AddDevice(only);
    ASSERT_TRUE(drive.AddAssociation(link));
    EXPECT_TRUE(drive.isVolumeInUse());
    // The association is emptied after the drive took it. The drive must see the change through
    // the shared link and answer false, although there is no first volume left to look at.
    link->RemoveDevice(only);
    EXPECT_FALSE(drive.isVolumeInUse());
}

TEST(LogicalDriveTest, TransportsAndClone) {
    ControllerTree tree(Storage::Array::ATTR_VALUE_TYPE_ARRAY, "A1", "AC:1", 64, 256);
    Common::shared_ptr<Schema::LogicalDrive> drive = attach(tree.part, newDrive(5));
    setText(*drive, LD::ATTR_NAME_BLOCK_SIZE, "4096");
    // Gives the original a child, so that the check for a clone without children means something.
    drive->AddDevice(
        Core::DevicePtr(new Part(Storage::ParityGroup::ATTR_VALUE_TYPE_PARITY_GROUP, "1")));

    // Controller commands reach the controller; the two concrete transports
    // keep the drive's address.
    BMICDevice &bmic = *drive;
    EXPECT_EQ(64u, bmic.getMaxLogicalDrives());
    EXPECT_EQ(256u, bmic.getMaxPhysicalDrives());
    // Both transport bases have a getAddress, so the calls are qualified to say which one is
    // meant. The two must agree.
    EXPECT_EQ(lunAddress(DRIVE_ADDRESS_LUN), drive->ConcreteSCSIDevice::getAddress());
    EXPECT_EQ(lunAddress(DRIVE_ADDRESS_LUN), drive->ConcreteLogicalIODevice::getAddress());

    Core::DevicePtr copy = drive->Clone();
    Schema::LogicalDrive *clone = dynamic_cast<Schema::LogicalDrive *>(copy.get());
    ASSERT_NE(nullptr, clone);
    EXPECT_NE(drive.get(), clone);
    EXPECT_EQ(attributeList(*drive), attributeList(*clone));
    // A clone stands outside the tree: it takes over the attributes and the address, but neither
    // the parent nor the children.
    EXPECT_FALSE(clone->HasParent());
    EXPECT_TRUE(clone->ChildrenBegin() == clone->ChildrenEnd());
    EXPECT_EQ(lunAddress(DRIVE_ADDRESS_LUN), clone->ConcreteSCSIDevice::getAddress());
    EXPECT_EQ(lunAddress(DRIVE_ADDRESS_LUN), clone->ConcreteLogicalIODevice::getAddress());
    // The two match because type and number were copied; their places in the tree do not enter
    // into it.
    EXPECT_TRUE(drive->IsSameDevice(clone));
    EXPECT_TRUE(clone->IsSameDevice(drive.get()));
    // Unattached, the copy forwards to no controller.
    EXPECT_EQ(0u, static_cast<BMICDevice &>(*clone).getMaxLogicalDrives());
    // The copy is independent of the original.
    setText(*clone, LD::ATTR_NAME_BLOCK_SIZE, "512");
    // The original still reads its own text after the clone's was changed, so the attributes were
    // copied and not shared.
    EXPECT_EQ(4096u, drive->getBlockSize());
}

TEST(LogicalDriveTest, RediscoveryKeepsTheDriveAndItsAttributes) {
    ControllerTree tree(Storage::Array::ATTR_VALUE_TYPE_ARRAY, "A1");
    Core::DevicePtr array = tree.part;
    Common::shared_ptr<Schema::LogicalDrive> kept = attach(array, newDrive(2));
    setText(*kept, LD::ATTR_NAME_STATUS, "ATTR_VALUE_STATUS_OK");
    setText(*kept, "ATTR_NAME_FROM_DISCOVERY", "old");

    // Same number but another address, so the match succeeds and any transfer of the address would
    // show at the end.
    Common::shared_ptr<Schema::LogicalDrive> fresh(new Schema::LogicalDrive(2, "new address"));
    setText(*fresh, "ATTR_NAME_FROM_DISCOVERY", "new");
    // False means that no child was added. A caller that goes on with the fresh object would be
    // working on a drive outside the tree.
    EXPECT_FALSE(array->AddDevice(fresh)); // merged, not attached

    std::vector<Core::Device *> children;
    for (Core::DeviceList::iterator it = array->ChildrenBegin(); it != array->ChildrenEnd(); ++it)
        children.push_back(it->get());
    ASSERT_EQ(1u, children.size());
    // The child is still the same object, so pointers held to the kept drive stay good after a
    // rediscovery.
    EXPECT_EQ(kept.get(), children[0]);
    EXPECT_FALSE(fresh->HasParent());
    // The fresh drive has no status, and the merge does not remove what it lacks. An attribute
    // both drives have, as in the next check, takes the fresh value.
    EXPECT_EQ("ATTR_VALUE_STATUS_OK", kept->getAttributeAsString(LD::ATTR_NAME_STATUS));
    EXPECT_EQ("new", kept->getAttributeAsString("ATTR_NAME_FROM_DISCOVERY"));
    EXPECT_EQ("AC:1,LD:2", kept->getAttributeAsString(DeviceIds::ATTR_NAME_UNIQUE_ID));
    // The kept drive's transports are its own.
    EXPECT_EQ(lunAddress(DRIVE_ADDRESS_LUN), kept->ConcreteSCSIDevice::getAddress());

    // Another number is another drive.
    Common::shared_ptr<Schema::LogicalDrive> other =
        attach(*array, new Schema::LogicalDrive(3, ""));
    EXPECT_TRUE(other->HasParent());
    EXPECT_EQ("AC:1,LD:3", other->getAttributeAsString(DeviceIds::ATTR_NAME_UNIQUE_ID));
}

TEST(LogicalDriveTest, PerformDispatchesToTheLogicalDriveVisit) {
    Schema::LogicalDrive drive(1, "");
    Schema::PhysicalDrive physical("", 1, 0);

    // A null operation is answered with a status and not dereferenced.
    Core::OperationReturn unreachableOnly = drive.Perform(nullptr);
    EXPECT_EQ((std::vector<std::string>{std::string(Result::ATTR_NAME_STATUS) + "=" +
                                        Result::ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE}),
              attributeList(unreachableOnly));
    // This probe handles arrays only, so a logical drive cannot reach it and the answer is the
    // same as for null.
    Probe<Schema::Array> other;
    EXPECT_EQ(attributeList(unreachableOnly), attributeList(drive.Perform(&other)));

    // One probe that accepts two device classes shows that each device picks the visit for its own
    // class.
    Probe<Schema::LogicalDrive, Schema::PhysicalDrive> probe;
    // The replies are keyed by class name and have to be filled in before Perform, which hands
    // them back. The added detail attribute makes this reply distinguishable from a bare status.
    probe.replies["LogicalDrive"] = Core::OperationReturn(Result::ATTR_VALUE_STATUS_FAILURE);
    probe.replies["LogicalDrive"].addAttribute(
        Core::AttributePair("ATTR_NAME_DETAIL", Core::AttributeValue("d")));
    probe.replies["PhysicalDrive"].addAttribute(
        Core::AttributePair("ATTR_NAME_OTHER", Core::AttributeValue("p")));

    EXPECT_EQ(attributeList(probe.replies["LogicalDrive"]), attributeList(drive.Perform(&probe)));
    EXPECT_EQ(attributeList(probe.replies["PhysicalDrive"]),
              attributeList(physical.Perform(&probe)));
    // One visit for each Perform, in the order of the calls; nothing is visited twice.
    EXPECT_EQ((std::vector<std::string>{"LogicalDrive", "PhysicalDrive"}), probe.visited);
}

TEST(LogicalDriveTest, OperationListIsSharedByTheClass) {
    typedef DeviceOperationRegistry<Schema::LogicalDrive> Registry;
    Schema::LogicalDrive first(1, "");
    Schema::LogicalDrive second(2, "");
    // The list is reached through the OperationRegistry base of each drive, to show that two
    // objects lead to the same one.
    Core::OperationRegistry &viaFirst = first;
    Core::OperationRegistry &viaSecond = second;
    // The list outlives single drives, so operations left behind by another test would stop this
    // one here.
    ASSERT_TRUE(viaFirst.begin() == viaFirst.end());

    Core::DeviceOperationPtr a(new Probe<Schema::LogicalDrive, Schema::PhysicalDrive>);
    Core::DeviceOperationPtr b(new Probe<Schema::Array>);
    viaFirst.add(a);
    viaSecond.add(b);
    // Added through different drives, both operations show up in the order they were added.
    EXPECT_EQ((std::vector<Core::DeviceOperation *>{a.get(), b.get()}), operationsOf(viaSecond));
    // The physical drive's list is another one.
    Schema::PhysicalDrive physical("", 1, 0);
    Core::OperationRegistry &viaPhysical = physical;
    EXPECT_TRUE(viaPhysical.begin() == viaPhysical.end());

    // Empties the static list by hand. Without it the two operations would stay registered for
    // tests that run later in the same process.
    Registry::sm_operations = Core::OperationList();
    EXPECT_TRUE(viaFirst.begin() == viaFirst.end());
}
