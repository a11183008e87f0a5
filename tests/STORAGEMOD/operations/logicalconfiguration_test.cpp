// The logical configuration of one controller discovered end to end, each
// step on what the earlier ones left, in the order the passes run them:
// arrays, their logical drives, the physical drives, the mirror and parity
// groups, then the drive role associations.

#include "STORAGEMOD/operations/grouptestsupport.h"
#include "STORAGEMOD/operations/logicalconfigtestsupport.h"
#include "STORAGEMOD/operations/physicaldrivetestsupport.h"

#include "associationarraycontrollerphysicaldrive.h"
#include "associationarrayphysicaldrive.h"
#include "associationmirrorgroupphysicaldrive.h"
#include "associationparitygroupphysicaldrive.h"
#include "associationphysicaldrivephysicaldrive.h"
#include "deviceaddress.h"
#include "discoverarray.h"
#include "discoverlogicaldrive.h"
#include "discovermirrorgroup.h"
#include "discoverparitygroup.h"
#include "discoverphysicaldrive.h"
#include "interfacekoralmod.h"
#include "operationcontext.h"
#include "readarraycontrollerinfo.h"
#include "schemaarray.h"
#include "schemalogicaldrive.h"
#include "schemamirrorgroup.h"
#include "schemaparitygroup.h"
#include "schemaphysicaldrive.h"
#include "sim/sim_bmicreplies.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using GroupTest::Group;
using GroupTest::linked;
using Interface::SysMod::DeviceAddress;
using LogicalConfigTest::drivesOf;
// Runs the discovery and association operations against a simulated controller whose replies
// describe two arrays with known drives. The fixture scripts the replies and reads the controller
// information first, so every test begins with a controller that has its status and drive count
// but no arrays. The operations share that one device tree, and the end-to-end test checks what
// each stage leaves before the next one uses it. The other test makes the status reads fail and
// checks that the tree stays empty.
typedef std::vector<unsigned> Numbers;
namespace AC = Interface::StorageMod::ArrayController;
namespace KM = Interface::KORALMod;
namespace LD = Interface::StorageMod::LogicalDrive;
namespace PD = Interface::StorageMod::PhysicalDrive;

// Both group discoveries work from this command's reply, which is scripted per logical drive.
const uint8_t PAIR_INFO = 0x5D;
// Names under which links are looked up and compared as plain text. GroupTest has an enumerator
// DATA too, but just Group and linked are brought in from there, so the name is not ambiguous
// here.
const char *const DATA = "ASSOCIATION_DATA_DRIVE";
const char *const CONFIG_SPARE = "ASSOCIATION_SPARE_DRIVE";
const char *const TRANSIENT = "ASSOCIATION_TRANSIENT_DATA_DRIVE";
const char *const CONFIG_UNASSIGNED = "ASSOCIATION_UNASSIGNED_PHYSICAL_DRIVE";
const char *const CONFIG_ACTIVE_SPARE = "ASSOCIATION_ACTIVE_SPARE";

// The controller's configuration: logical drive 0 (RAID 1) on drives 0 and
// 1 with roaming spare 4 standing in for the failed drive 1; logical drive 1
// (RAID 50, two parity groups of three) on drives 2, 3, 5, 6, 8 and 9 with IO
// bypass in use, drive 10 in its original configuration only; drive 7
// unassigned. Drives 0 to 10 are present and listed by the controller.
class LogicalConfigurationTest : public PhysicalDriveTest::PhysicalDriveBench {
protected:
    // The base class is set up first because everything below works on its simulated controller
    // and controller device. A fatal assertion in here keeps the test body from running on a
    // half-prepared controller.
    void SetUp() override {
        PhysicalDriveTest::PhysicalDriveBench::SetUp();
        for (uint16_t n = 0; n <= 10; ++n)
            ctrl->physical.push_back(Sim::SimPhysicalLun::drive(n));
        // The two logical units carry different 16-byte values, so they cannot be taken for one
        // another.
        ctrl->logical = {Sim::SimLogicalLun::local(0, Sim::Bytes(16, 0xA0)),
                         Sim::SimLogicalLun::local(1, Sim::Bytes(16, 0xA1))};
        PhysicalDriveTest::Identify identify;
        identify.configured = 2;
        identify.present = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        Sim::Bytes identifyBytes = identify.bytes();
        // The flags are patched into the finished reply in little-endian order: bit 20 is
        // 0x00100000, so it lands in byte 186 as 0x10. In the same way bit 17 at offset 268 lands
        // in byte 270 as 0x02.
        BmicTest::putLe(identifyBytes, 184, 1u << 20, 4); // fixed length valid
        BmicTest::putLe(identifyBytes, 240, 1000, 4);
        BmicTest::putLe(identifyBytes, 268, 1u << 17, 4); // IO bypass
        ctrl->setBmicReply(LogicalConfigTest::IDENTIFY, identifyBytes);

        // The controller information read leaves the status, IO bypass and
        // the logical drive count on the controller, as the top-down pass
        // runs it before the discoveries.
        ctrl->setBmicReply(0x64, Sim::Bytes(512, 0));
        ctrl->setBmicReply(0xC1, Sim::Bytes(512, 0));
        ctrl->setBmicReply(0x72, Sim::Bytes(16, 0));
        ctrl->setBmicReply(0x59, Sim::Bytes(512, 0));
        ctrl->setBmicReply(0x66, Sim::Bytes(2048, 0));
        ctrl->setBmicReply(0x70, Sim::Bytes(7168, 0));
        ctrl->setBmicReply(0xED, Sim::Bytes(4, 0));
        // The arguments are opcode, parameter, drive index and reply, so this one-byte answer
        // belongs to parameter 3.
        ctrl->setBmicReply(0xEE, 3, 0, Sim::Bytes{0x04});
        Sim::Bmic::EncryptionReplies().install(*ctrl);
        // The model's I2C information (out-of-band sub-command 0x10000).
        ctrl->setBmicReply(0x80, 0x10000, 0, Sim::Bytes(256, 0));
        SchemaTest::setText(*controllerDevice, AC::ATTR_NAME_CONTROLLER_NAME,
                            "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E1");
        Operations::ReadArrayControllerInfo read;
        read.setContext(Common::shared_ptr<Core::OperationContext>(
            new Core::OperationContext(Core::OperationContext::MODE_TOP_DOWN)));
        // The scripted replies are checked through the attributes they produce. If the read left a
        // wrong status, no IO bypass support or another count than the 2 in the identify reply,
        // the set-up stops here instead of failing later in a discovery.
        ASSERT_TRUE(read.visit(*controllerDevice).isSuccess());
        ASSERT_EQ(AC::ATTR_VALUE_STATUS_OK,
                  controllerDevice->getAttributeAsString(AC::ATTR_NAME_STATUS));
        ASSERT_TRUE(controllerDevice->isAttributeTrue(AC::ATTR_NAME_IO_BYPASS_SUPPORTED));
        ASSERT_EQ("2", controllerDevice->getAttributeAsString(AC::ATTR_NAME_LOGICAL_DRIVE_COUNT));

        LogicalConfigTest::Config mirror;
        mirror.data = {0, 1};
        mirror.spare = {4};
        mirror.unitFlags = 0x01; // roaming spares
        LogicalConfigTest::Status degraded;
        degraded.failed = {1};
        // The failed drive stays in the configured data drives, so drive 1 is expected in both the
        // data and the failed map of the first array.
        degraded.activeSpare = {4};
        Sim::Bytes degradedReply = degraded.bytes();
        // The bytes from 843 on are indexed by the spare's drive number and hold the number of the
        // drive it replaces. Byte 847 therefore says that 4 replaces 1, which later becomes the
        // active spare link between the two.
        degradedReply[843 + 4] = 1; // spare 4 replaces drive 1
        ctrl->setBmicReply(LogicalConfigTest::SENSE_CONFIG, 0, 0, mirror.bytes());
        ctrl->setBmicReply(LogicalConfigTest::SENSE_STATUS, 0, 0, degradedReply);

        LogicalConfigTest::Config parity;
        parity.data = {2, 3, 5, 6, 8, 9};
        // The roaming bit 0x01 is left out here, so this array is expected to report dedicated
        // spares.
        parity.unitFlags = 0x08;          // IO bypass in use
        parity.configurationFlags = 0x02; // has an original configuration
        LogicalConfigTest::Config original;
        // The original configuration is the current one plus drive 10. The drive found in this
        // list but not in the current data drives is the one expected as transient.
        original.data = {2, 3, 5, 6, 8, 9, 10};
        ctrl->setBmicReply(LogicalConfigTest::SENSE_CONFIG, 0, 1, parity.bytes());
        ctrl->setBmicReply(LogicalConfigTest::SENSE_STATUS, 0, 1,
                           LogicalConfigTest::Status().bytes());
        ctrl->setBmicReply(LogicalConfigTest::SENSE_ORIGINAL_CONFIG, 0, 1, original.bytes());

        // Drive 0 pairs with 1; the RAID 50 drives carry their parity group
        // numbers in the low byte of their words.
        std::vector<uint16_t> words(11, 0);
        // Words are indexed by drive number. Drives 2, 3 and 5 keep 0 and so form parity group 0,
        // while 6, 8 and 9 hold 0x0101, whose low byte 1 puts them in group 1. The word of drive 0
        // must have no effect, since that drive is not in this array.
        words[0] = 1;
        words[6] = words[8] = words[9] = 0x0101;
        ctrl->setBmicReply(PAIR_INFO, 0, 0, GroupTest::pairInfoReply({1, 0}));
        ctrl->setBmicReply(PAIR_INFO, 0, 1, GroupTest::pairInfoReply(words));
    }

    // The visit when the operation's filter lets it run on the device.
    template <class Operation, class Target>
    Core::OperationReturn run(Operation &operation, Target &device) {
        Core::FilterReturn verdict = operation.pFilterImpl()->apply(device.GetSharedThis());
        // A refusal by the filter is recorded with the operation's name and the visit still runs.
        // The check is non-fatal because a fatal one cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(verdict.available) << operation.name();
        return operation.visit(device);
    }
};

// Keeps the child order, which the callers rely on when they index the result, and skips children
// of other types. The pointers do not own the devices, so they hold only while the tree does.
template <class Device> std::vector<Device *> childDevicesOfType(Core::Device &parent) {
    std::vector<Device *> out;
    for (Core::Device *child : SchemaTest::childrenOf(parent))
        if (Device *device = dynamic_cast<Device *>(child))
            out.push_back(device);
    return out;
}

// The number is returned as text, so callers compare it with "0" or with std::to_string.
std::string deviceNumberOf(const std::string &address) {
    return DeviceAddress::split(address)[DeviceAddress::deviceNumber];
}

TEST_F(LogicalConfigurationTest, OneControllerEndToEnd) {
    Schema::ArrayController &controller = *controllerDevice;

    // Arrays.
    Operations::DiscoverArray discoverArray;
    ASSERT_TRUE(run(discoverArray, controller).isSuccess());
    std::vector<Schema::Array *> arrays = LogicalConfigTest::arraysOf(controllerDevice);
    // Fatal, because the two references below index the vector and every later stage uses them.
    ASSERT_EQ(2u, arrays.size());
    Schema::Array &a = *arrays[0];
    Schema::Array &b = *arrays[1];
    EXPECT_EQ(0u, a.getArrayNumber());
    EXPECT_EQ(1u, b.getArrayNumber());
    // Numbers{0} is a list with the single drive 0, whereas Numbers{} is empty. Lists of several
    // drives stand in parentheses so that the macro does not split them at the commas.
    EXPECT_EQ(Numbers{0}, drivesOf(a.getLogicalDriveMap()));
    EXPECT_EQ((Numbers{0, 1}), drivesOf(a.getDataDriveMap()));
    EXPECT_EQ(Numbers{4}, drivesOf(a.getSpareDriveMap()));
    // Drive 4 is in the spare and the active spare map at once: taking over for drive 1 does not
    // move it into the data drives.
    EXPECT_EQ(Numbers{4}, drivesOf(a.getActiveSpareDriveMap()));
    EXPECT_EQ(Numbers{1}, drivesOf(a.getFailedDriveMap()));
    EXPECT_EQ(Numbers{}, drivesOf(a.getTransientDataDriveMap()));
    EXPECT_EQ(Schema::Array::SPARE_REBUILD_MODE_ROAMING, a.getSpareRebuildModeCode());
    EXPECT_FALSE(a.isIOBypassEnabled());
    EXPECT_EQ(Numbers{1}, drivesOf(b.getLogicalDriveMap()));
    EXPECT_EQ((Numbers{2, 3, 5, 6, 8, 9}), drivesOf(b.getDataDriveMap()));
    EXPECT_EQ(Numbers{}, drivesOf(b.getSpareDriveMap()));
    EXPECT_EQ(Numbers{}, drivesOf(b.getActiveSpareDriveMap()));
    EXPECT_EQ(Numbers{}, drivesOf(b.getFailedDriveMap()));
    // Original drives 2, 3, 5, 6, 8, 9 and 10 less the current 2, 3, 5, 6, 8 and 9 leave 10.
    EXPECT_EQ(Numbers{10}, drivesOf(b.getTransientDataDriveMap()));
    EXPECT_EQ(Schema::Array::SPARE_REBUILD_MODE_DEDICATED, b.getSpareRebuildModeCode());
    EXPECT_TRUE(b.isIOBypassEnabled());

    // Logical drives, each with the address the controller lists for it.
    Operations::DiscoverLogicalDrive discoverLogicalDrive;
    // One operation object serves both arrays, so it must not carry results from the first visit
    // into the second.
    for (Schema::Array *array : arrays)
        ASSERT_TRUE(run(discoverLogicalDrive, *array).isSuccess());
    std::vector<Schema::LogicalDrive *> inA = childDevicesOfType<Schema::LogicalDrive>(a);
    std::vector<Schema::LogicalDrive *> inB = childDevicesOfType<Schema::LogicalDrive>(b);
    ASSERT_EQ(1u, inA.size());
    ASSERT_EQ(1u, inB.size());
    Schema::LogicalDrive &mirrored = *inA[0];
    Schema::LogicalDrive &striped = *inB[0];
    EXPECT_EQ(0u, mirrored.getDriveNumber());
    EXPECT_EQ(1u, striped.getDriveNumber());
    // The qualified call picks the getAddress of ConcreteSCSIDevice.
    EXPECT_EQ("0", deviceNumberOf(mirrored.ConcreteSCSIDevice::getAddress()));
    EXPECT_EQ("1", deviceNumberOf(striped.ConcreteSCSIDevice::getAddress()));

    // Physical drives with their roles.
    Operations::DiscoverPhysicalDrive discoverPhysicalDrive;
    ASSERT_TRUE(run(discoverPhysicalDrive, controller).isSuccess());
    std::map<unsigned, PhysicalDriveTest::DriveFacts> drives =
        PhysicalDriveTest::drivesOf(controller);
    // Fatal and exact: the lookups by number below depend on these keys. codes.at would throw for
    // an unexpected drive, and drives[4] would insert an empty entry for a missing one.
    ASSERT_EQ((Numbers{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), PhysicalDriveTest::numbersOf(drives));
    typedef Operations::DiscoverPhysicalDrive Op;
    // Drive 10 counts as a data drive although only the original configuration names it; the
    // transient attribute checked below tells it apart. Likewise drive 4 keeps the spare code
    // while it is active.
    const std::map<unsigned, int32_t> codes = {
        {0, Op::CODE_DATA},  {1, Op::CODE_DATA}, {2, Op::CODE_DATA}, {3, Op::CODE_DATA},
        {4, Op::CODE_SPARE}, {5, Op::CODE_DATA}, {6, Op::CODE_DATA}, {7, Op::CODE_UNASSIGNED},
        {8, Op::CODE_DATA},  {9, Op::CODE_DATA}, {10, Op::CODE_DATA}};
    for (const auto &entry : drives) {
        SCOPED_TRACE(entry.first);
        EXPECT_EQ(codes.at(entry.first), entry.second.code);
        EXPECT_EQ(std::to_string(entry.first), deviceNumberOf(entry.second.address));
        // Drives without the role are expected to give an empty text, so a role set on too many
        // drives fails as well.
        EXPECT_EQ(entry.first == 10 ? PD::ATTR_VALUE_TRANSIENT_DATA_DRIVE_TRUE : "",
                  entry.second.transient);
        EXPECT_EQ(entry.first == 4 ? PD::ATTR_VALUE_IS_ACTIVE_SPARE_TRUE : "",
                  entry.second.activeSpare);
    }
    EXPECT_EQ(PD::ATTR_VALUE_DRIVE_TYPE_SPARE, drives[4].driveType);
    EXPECT_EQ(PD::ATTR_VALUE_DRIVE_TYPE_UNASSIGNED, drives[7].driveType);

    // Groups: the RAID level is what the logical drive attribute read
    // leaves on each drive.
    SchemaTest::setText(mirrored, LD::ATTR_NAME_RAID, LD::ATTR_VALUE_RAID_1);
    SchemaTest::setText(striped, LD::ATTR_NAME_RAID, LD::ATTR_VALUE_RAID_50);
    Operations::DiscoverMirrorGroup discoverMirrorGroup;
    Operations::DiscoverParityGroup discoverParityGroup;
    // Both discoveries visit both drives, so each also meets a level that belongs to the other. It
    // must then succeed and add no group, which the exact group lists below confirm.
    for (Schema::LogicalDrive *drive : {&mirrored, &striped}) {
        ASSERT_TRUE(run(discoverMirrorGroup, *drive).isSuccess());
        ASSERT_TRUE(run(discoverParityGroup, *drive).isSuccess());
    }
    // The words {1, 0} pair drive 0 with drive 1, and each side of the pair goes into a mirror
    // group of its own.
    EXPECT_EQ((std::vector<Group>{{"MG", 0, {0}}, {"MG", 1, {1}}}), GroupTest::groupsOf(mirrored));
    EXPECT_EQ((std::vector<Group>{{"PG", 0, {2, 3, 5}}, {"PG", 1, {6, 8, 9}}}),
              GroupTest::groupsOf(striped));
    // One pair information command per logical drive of a grouped level.
    std::vector<uint16_t> asked;
    for (const Sim::SimBmicCommand &command : ctrl->bmicCommandsFor(PAIR_INFO))
        asked.push_back(command.driveIndex);
    // Four visits ran, yet two commands are expected, for logical drive 0 and then 1.
    EXPECT_EQ((std::vector<uint16_t>{0, 1}), asked);

    // Associations.
    Operations::AssociationArrayPhysicalDrive arrayDrives;
    for (Schema::Array *array : arrays)
        ASSERT_TRUE(run(arrayDrives, *array).isSuccess());
    Operations::AssociationArrayControllerPhysicalDrive controllerDrives;
    ASSERT_TRUE(run(controllerDrives, controller).isSuccess());
    Operations::AssociationMirrorGroupPhysicalDrive mirrorMembers;
    for (Schema::MirrorGroup *group : childDevicesOfType<Schema::MirrorGroup>(mirrored))
        ASSERT_TRUE(run(mirrorMembers, *group).isSuccess());
    Operations::AssociationParityGroupPhysicalDrive parityMembers;
    for (Schema::ParityGroup *group : childDevicesOfType<Schema::ParityGroup>(striped))
        ASSERT_TRUE(run(parityMembers, *group).isSuccess());
    // Runs on the spare drives only.
    Operations::AssociationPhysicalDrivePhysicalDrive activeSpares;
    for (const auto &entry : drives) {
        Core::DevicePtr drive = entry.second.object->GetSharedThis();
        // Here the filter selects the drives instead of being expected to accept them. The run
        // helper would report a failure for every drive that is not a spare.
        if (activeSpares.pFilterImpl()->apply(drive).available) {
            ASSERT_TRUE(activeSpares.visit(*drive).isSuccess());
        }
    }

    // linked returns an empty list when the association is missing, so the empty expectations hold
    // both for no association and for one without devices.
    EXPECT_EQ((Numbers{0, 1}), linked(a, DATA));
    EXPECT_EQ(Numbers{4}, linked(a, CONFIG_SPARE));
    EXPECT_EQ(Numbers{}, linked(a, TRANSIENT));
    EXPECT_EQ((Numbers{2, 3, 5, 6, 8, 9}), linked(b, DATA));
    EXPECT_EQ(Numbers{}, linked(b, CONFIG_SPARE));
    EXPECT_EQ(Numbers{10}, linked(b, TRANSIENT));
    EXPECT_EQ(Numbers{7}, linked(controller, CONFIG_UNASSIGNED));
    std::vector<Schema::MirrorGroup *> mirrors = childDevicesOfType<Schema::MirrorGroup>(mirrored);
    std::vector<Schema::ParityGroup *> parities = childDevicesOfType<Schema::ParityGroup>(striped);
    // Fatal, since the groups are indexed next.
    ASSERT_EQ(2u, mirrors.size());
    ASSERT_EQ(2u, parities.size());
    EXPECT_EQ(Numbers{0}, linked(*mirrors[0], DATA));
    EXPECT_EQ(Numbers{1}, linked(*mirrors[1], DATA));
    EXPECT_EQ((Numbers{2, 3, 5}), linked(*parities[0], DATA));
    EXPECT_EQ((Numbers{6, 8, 9}), linked(*parities[1], DATA));
    // The link runs both ways, from the spare to the drive it replaces and back, though the
    // operation was visited on the drives its filter accepts and not on each end by hand.
    EXPECT_EQ(Numbers{1}, linked(*drives[4].object, CONFIG_ACTIVE_SPARE));
    EXPECT_EQ(Numbers{4}, linked(*drives[1].object, CONFIG_ACTIVE_SPARE));

    // Each drive links back to its array under its role, and only so.
    const std::map<unsigned, std::vector<std::string>> driveLinks = {
        {0, {DATA}},
        {1, {DATA, CONFIG_ACTIVE_SPARE}},
        {2, {DATA}},
        {3, {DATA}},
        {4, {CONFIG_SPARE, CONFIG_ACTIVE_SPARE}},
        {5, {DATA}},
        {6, {DATA}},
        {7, {}},
        {8, {DATA}},
        {9, {DATA}},
        {10, {TRANSIENT}}};
    for (const auto &entry : drives) {
        SCOPED_TRACE(entry.first);
        // The comparison is sensitive to order: the array links were made before the active spare
        // links, so the array role comes first on drives 1 and 4. Drive 0 is a member of its array
        // and of a mirror group, yet it holds the data name once.
        EXPECT_EQ(driveLinks.at(entry.first), GroupTest::associationNames(*entry.second.object));
    }
}

// A logical drive status read that fails: each discovery that reads it
// publishes the command's status and creates nothing.
TEST_F(LogicalConfigurationTest, AFailedStatusReadCreatesNothing) {
    Schema::ArrayController &controller = *controllerDevice;
    // One failing answer for each of the two discoveries below. One apiece is enough, because a
    // discovery stops at its first failed status read.
    for (int i = 0; i < 2; ++i)
        ctrl->queueBmicAnswer(LogicalConfigTest::SENSE_STATUS,
                              Sim::SimBmicAnswer::checkCondition(5, 0x24, 0));

    Operations::DiscoverArray discoverArray;
    Core::OperationReturn result = run(discoverArray, controller);
    EXPECT_FALSE(result.isSuccess());
    EXPECT_EQ("5", result.getAttributeAsString(KM::OperationReturn::ATTR_NAME_SCSI_SENSE_KEY));
    // The sense values are published as decimal text, so the code 0x24 queued above reads "36".
    EXPECT_EQ("36", result.getAttributeAsString(KM::OperationReturn::ATTR_NAME_SCSI_ASC));
    EXPECT_TRUE(LogicalConfigTest::arraysOf(controllerDevice).empty());

    Operations::DiscoverPhysicalDrive discoverPhysicalDrive;
    // No array exists at this point, and the filter must still let the physical drive discovery
    // run on the controller.
    result = run(discoverPhysicalDrive, controller);
    EXPECT_FALSE(result.isSuccess());
    EXPECT_EQ("5", result.getAttributeAsString(KM::OperationReturn::ATTR_NAME_SCSI_SENSE_KEY));
    EXPECT_EQ("36", result.getAttributeAsString(KM::OperationReturn::ATTR_NAME_SCSI_ASC));
    // Looks at children of every type, so it also shows that the failed array discovery left
    // nothing behind.
    EXPECT_TRUE(SchemaTest::childrenOf(controller).empty());

    // Nothing is sent after the failed read.
    const std::vector<Sim::SimBmicCommand> &all = ctrl->bmicCommands();
    // The list also holds the commands sent during set-up, so only its last entry is examined. It
    // must not be empty, as back() needs an element.
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(LogicalConfigTest::SENSE_STATUS, all.back().opcode);
    // The failure came on logical drive 0, and the status of logical drive 1 was not asked for
    // afterwards.
    EXPECT_EQ(0u, all.back().driveIndex);
}

} // namespace
