#include "readconfigurationdata.h"

#include "interfacediagnosticmod.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "productidnormalizer.h"
#include "schemaarraycontroller.h"
#include "storageidentifiers.h"

#include "DIAGNOSTICMOD/diagnosticreadtestsupport.h"
#include "DIAGNOSTICMOD/diagnostictreetestsupport.h"
#include "STORAGEMOD/operations/physicaldrivetestsupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace Tree = Interface::DiagnosticMod::AttributeComposite;
namespace AC = Interface::StorageMod::ArrayController;
namespace Result = Interface::KORALMod::OperationReturn;
using DiagnosticTreeTest::childrenOf;
using DiagnosticTreeTest::entryText;
using Sim::Bytes;
using Sim::SimBmicAnswer;

const uint8_t IDENTIFY = 0x11;
const uint8_t IDENTIFY_DRIVE = 0x15;
const uint8_t LOGICAL_CONFIG = 0x50;
const uint8_t LOGICAL_STATUS = 0x12;

// Where and how large a drive's area is, as its identify reply says.
struct Area {
    uint64_t start = 0x1000;
    uint32_t blocks = 16;
    uint16_t blockSize = 512;
    uint8_t vtx = 0;
};

Bytes identifyDrive(const Area &area) {
    Bytes reply(3072, 0);
    BmicTest::putLe(reply, 2, area.blockSize, 2);
    BmicTest::putLe(reply, 130, area.start, 8);
    BmicTest::putLe(reply, 138, area.blocks, 4);
    reply[1221] = area.vtx;
    return reply;
}

// An area of size bytes: a pattern with the seed, the signature at its place.
Bytes content(size_t size, uint8_t seed, const std::string &signature = "NVZA_RIS") {
    Bytes out(size);
    for (size_t i = 0; i < size; ++i)
        out[i] = uint8_t(i * 7 + seed);
    const size_t at = signature == "NVZA_RIS" ? 8 : 1;
    for (size_t i = 0; i < signature.size() && at + i < size; ++i)
        out[at + i] = uint8_t(signature[i]);
    return out;
}

Bytes be(uint64_t value, size_t width) {
    Bytes out(width);
    for (size_t i = 0; i < width; ++i)
        out[width - 1 - i] = uint8_t(value >> (8 * i));
    return out;
}

// The command block of one area read.
Bytes readCdb(bool wide, uint64_t block, uint32_t count) {
    Bytes cdb;
    if (wide) {
        cdb = {0x88, 0};
        Bytes lba = be(block, 8), blocks = be(count, 4);
        cdb.insert(cdb.end(), lba.begin(), lba.end());
        cdb.insert(cdb.end(), blocks.begin(), blocks.end());
        cdb.push_back(0);
        cdb.push_back(0);
    } else {
        cdb = {0x28, 0};
        Bytes lba = be(block, 4), blocks = be(count, 2);
        cdb.insert(cdb.end(), lba.begin(), lba.end());
        cdb.push_back(0);
        cdb.insert(cdb.end(), blocks.begin(), blocks.end());
        cdb.push_back(0);
    }
    return cdb;
}

std::string hexBytes(const Bytes &bytes) {
    std::string out;
    static const char digits[] = "0123456789ABCDEF";
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i != 0)
            out += ' ';
        out += "0x";
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

Core::AttributeCompositePtr treeOf(Core::OperationReturn &result) {
    Core::AttributeValue value = result.getAttribute(Tree::ATTR_NAME_DIAGNOSTIC_DATA);
    const Core::AttributeCompositePtr *node = value.get<Core::AttributeCompositePtr>();
    return node != nullptr ? *node : Core::AttributeCompositePtr();
}

// A structure as "NAME: member=size ..." with the drive numbers of its
// index nodes.
std::string structureText(const Core::AttributeCompositePtr &structure) {
    std::string out = entryText(structure, Tree::ATTR_NAME_NAME) + ":";
    for (const Core::AttributeCompositePtr &member : childrenOf(structure)) {
        out += " " + entryText(member, Tree::ATTR_NAME_NAME) + "=" +
               entryText(member, Tree::ATTR_NAME_SIZE);
        for (const Core::AttributeCompositePtr &index : childrenOf(member))
            out += " #" + entryText(index, Tree::ATTR_NAME_VALUE);
    }
    return out;
}

std::vector<std::string> configStructuresOf(Core::OperationReturn &result) {
    std::vector<std::string> out;
    Core::AttributeCompositePtr root = treeOf(result);
    if (root.isNull())
        return out;
    for (const Core::AttributeCompositePtr &child : childrenOf(root))
        out.push_back(structureText(child));
    return out;
}

class ReadConfigurationDataTest : public DiagnosticReadTest::Bench {
protected:
    // The identify reply with the present drives (and the logical drives).
    void present(const std::set<unsigned> &drives, uint8_t logical = 0, uint16_t maxPhysical = 128,
                 long mapOffset = -1) {
        PhysicalDriveTest::Identify identify;
        identify.maxPhysical = maxPhysical;
        identify.present = drives;
        identify.configured = logical;
        identify.presentOffset = mapOffset;
        ctrl->setBmicReply(IDENTIFY, identify.bytes());
    }
    // A drive device with its identify reply and its area's bytes, answered
    // command by command.
    void drive(uint16_t number, const Area &area, const Bytes &bytes) {
        addDrive(number);
        ctrl->setBmicReply(IDENTIFY_DRIVE, PhysicalDriveTest::driveParameter(number), 0,
                           identifyDrive(area));
        const uint32_t perCommand = area.blocks % 8 == 0 ? 8 : 1;
        const bool wide = area.start + area.blocks - 1 > 0xFFFFFFFFull;
        for (uint32_t i = 0; i * perCommand < area.blocks; ++i) {
            const size_t from = size_t(i) * perCommand * area.blockSize;
            if (from >= bytes.size())
                break;
            const size_t to = std::min(bytes.size(), from + size_t(perCommand) * area.blockSize);
            answerDrive(number, readCdb(wide, area.start + i * perCommand, perCommand),
                        SanitizeTest::dataReply(Bytes(bytes.begin() + from, bytes.begin() + to)));
        }
    }
    Core::OperationReturn perform() { return controllerDevice->Perform(&operation); }
    std::vector<std::string> structuresOfPerform() {
        Core::OperationReturn result = perform();
        return configStructuresOf(result);
    }

    Operations::ReadConfigurationData operation;
};

} // namespace

// Areas that differ only in byte 0 and the last two bytes are one group;
// groups go by content, the empty one first; a drive without a device or
// whose identify fails is listed with the empty content; an unknown start
// is nowhere.
TEST_F(ReadConfigurationDataTest, GroupsDrivesByTheirAreaContent) {
    present({0, 1, 2, 3, 4, 6, 8, 9});
    Area area;
    Bytes shared = content(8192, 1);
    for (uint16_t number : {3, 1, 2}) {
        Bytes own = shared;
        own[0] = uint8_t(number);
        own[8190] = uint8_t(number);
        own[8191] = uint8_t(0xF0 + number);
        drive(number, area, own);
    }
    drive(4, area, content(8192, 2, "KALDERO"));
    // The first identify sent, drive 0's, fails.
    addDrive(0);
    ctrl->queueBmicAnswer(IDENTIFY_DRIVE, SimBmicAnswer::checkCondition(5, 0x24, 0));
    drive(8, area, content(8192, 3, "XXXXXXXX"));
    Area unsupported;
    unsupported.vtx = 1;
    addDrive(9);
    ctrl->setBmicReply(IDENTIFY_DRIVE, PhysicalDriveTest::driveParameter(9), 0,
                       identifyDrive(unsupported));

    Core::OperationReturn result = perform();
    EXPECT_TRUE(result.isSuccess());
    Bytes grouped = shared;
    grouped[0] = grouped[8190] = grouped[8191] = 0;
    Bytes kaldero = content(8192, 2, "KALDERO");
    kaldero[0] = kaldero[8190] = kaldero[8191] = 0;
    const bool kalderoFirst = kaldero < grouped;
    std::vector<std::string> expected = {
        "CREATED_BY_DATA: DeviceNumber 1 controller creation ID=16 DeviceNumber 2 controller "
        "creation ID=16 DeviceNumber 3 controller creation ID=16 DeviceNumber 4 controller "
        "creation ID=16",
        "CONFIGURATION_DATA: wDeviceNumber=6 #0 #6 #9 bBuffer=0",
    };
    const std::string nvza = "CONFIGURATION_DATA: wDeviceNumber=6 #1 #2 #3 sRISSignature=8 "
                             "bBuffer=8192";
    const std::string kalderoText =
        "CONFIGURATION_DATA: wDeviceNumber=2 #4 sRISSignature=7 bBuffer=8192";
    expected.push_back(kalderoFirst ? kalderoText : nvza);
    expected.push_back(kalderoFirst ? nvza : kalderoText);
    EXPECT_EQ(expected, configStructuresOf(result));

    // The values: numbers in hex words, bytes as dumped, ids as raw bytes.
    std::vector<Core::AttributeCompositePtr> structures = childrenOf(treeOf(result));
    ASSERT_EQ(4u, structures.size());
    const Core::AttributeCompositePtr group = structures[kalderoFirst ? 3 : 2];
    std::vector<Core::AttributeCompositePtr> members = childrenOf(group);
    ASSERT_EQ(3u, members.size());
    EXPECT_EQ("WORD []", entryText(members[0], Tree::ATTR_NAME_TYPE));
    EXPECT_EQ("0x0001 0x0002 0x0003", entryText(members[0], Tree::ATTR_NAME_VALUE));
    EXPECT_EQ("NVZA_RIS", entryText(members[1], Tree::ATTR_NAME_VALUE));
    EXPECT_EQ(hexBytes(grouped), entryText(members[2], Tree::ATTR_NAME_VALUE));
    EXPECT_EQ("", entryText(childrenOf(structures[1])[1], Tree::ATTR_NAME_VALUE));
    std::vector<Core::AttributeCompositePtr> ids = childrenOf(structures[0]);
    EXPECT_EQ(std::string(grouped.begin() + 4192, grouped.begin() + 4208),
              entryText(ids[0], Tree::ATTR_NAME_VALUE));
    EXPECT_TRUE(driveCdbs(6).empty());
    EXPECT_EQ(1u, driveCdbs(8).size());
}

// One command per 8 blocks when the count is a multiple of 8, else one per
// block; READ(16) whenever a block lies beyond 32 bits, the area that
// crosses that line included.
TEST_F(ReadConfigurationDataTest, ReadsInCommandsOfEightBlocksOrOne) {
    struct Row {
        const char *what;
        uint64_t start;
        uint32_t blocks;
        std::vector<Bytes> cdbs;
    };
    const Row rows[] = {
        {"16 blocks", 0x200, 16, {readCdb(false, 0x200, 8), readCdb(false, 0x208, 8)}},
        {"3 blocks",
         0x200,
         3,
         {readCdb(false, 0x200, 1), readCdb(false, 0x201, 1), readCdb(false, 0x202, 1)}},
        {"above 32 bits", 0x100000000ull, 8, {readCdb(true, 0x100000000ull, 8)}},
        {"crossing 32 bits",
         0xFFFFFFF8ull,
         16,
         {readCdb(true, 0xFFFFFFF8ull, 8), readCdb(true, 0x100000000ull, 8)}},
    };
    for (const Row &row : rows) {
        freshController(row.what);
        present({5});
        Area area;
        area.start = row.start;
        area.blocks = row.blocks;
        drive(5, area, content(size_t(row.blocks) * 512, 4, "TRUBEN"));
        Core::OperationReturn result = perform();
        EXPECT_TRUE(result.isSuccess()) << row.what;
        EXPECT_EQ(row.cdbs, driveCdbs(5)) << row.what;
        const std::vector<std::string> structures = configStructuresOf(result);
        ASSERT_EQ(2u, structures.size()) << row.what;
        EXPECT_EQ("CONFIGURATION_DATA: wDeviceNumber=2 #5 sRISSignature=6 bBuffer=" +
                      std::to_string(row.blocks * 512),
                  structures[1])
            << row.what;
    }
}

// Sizes and offsets from the controller never lead outside the buffers: an
// empty or oversized area is listed empty without a read, a short area is
// grouped without a creation id, an extended map outside the reply counts no
// drive, a failed later read drops the drive.
TEST_F(ReadConfigurationDataTest, HostileSizesStayInBounds) {
    struct Row {
        const char *what;
        Area area;
        std::string expected;
        size_t reads;
    };
    Area huge;
    huge.blocks = 0xFFFFFFFFu;
    Area noBlocks;
    noBlocks.blocks = 0;
    Area noBlockSize;
    noBlockSize.blockSize = 0;
    Area tiny;
    tiny.blocks = 1;
    tiny.blockSize = 6;
    const Row rows[] = {
        {"huge", huge, "CONFIGURATION_DATA: wDeviceNumber=2 #5 bBuffer=0", 0},
        {"no blocks", noBlocks, "CONFIGURATION_DATA: wDeviceNumber=2 #5 bBuffer=0", 0},
        {"block size 0", noBlockSize, "CONFIGURATION_DATA: wDeviceNumber=2 #5 bBuffer=0", 0},
        {"6 bytes", tiny, "CONFIGURATION_DATA: wDeviceNumber=2 #5 bBuffer=6", 1},
    };
    for (const Row &row : rows) {
        freshController(row.what);
        present({5});
        drive(5, row.area, content(6, 5, "TRUBEN"));
        Core::OperationReturn result = perform();
        EXPECT_EQ((std::vector<std::string>{"CREATED_BY_DATA:", row.expected}),
                  configStructuresOf(result))
            << row.what;
        EXPECT_EQ(row.reads, driveCdbs(5).size()) << row.what;
    }

    freshController("extended map outside the reply", 256);
    present({5}, 0, 256, 1000);
    addDrive(5);
    EXPECT_EQ((std::vector<std::string>{"CREATED_BY_DATA:"}), structuresOfPerform());

    freshController("extended map inside the reply", 256);
    present({200}, 0, 256);
    drive(200, Area(), content(8192, 6));
    EXPECT_EQ(2u, structuresOfPerform().size());

    freshController("second read fails");
    present({5});
    addDrive(5);
    ctrl->setBmicReply(IDENTIFY_DRIVE, PhysicalDriveTest::driveParameter(5), 0,
                       identifyDrive(Area()));
    answerDrive(5, readCdb(false, 0x1000, 8), SanitizeTest::dataReply(content(4096, 7)));
    answerDrive(5, readCdb(false, 0x1008, 8), SanitizeTest::checkCondition(3, 0x11, 0));
    Core::OperationReturn result = perform();
    EXPECT_TRUE(result.isSuccess());
    EXPECT_EQ((std::vector<std::string>{"CREATED_BY_DATA:"}), configStructuresOf(result));
}

// A logical drive in rapid parity initialisation: nothing is read; a failed
// logical-drive sense: its status, and the drives are still read.
TEST_F(ReadConfigurationDataTest, LogicalDrivesDecideWhetherDrivesAreRead) {
    present({5}, 1);
    Bytes rpi(3584, 0);
    rpi[0] = 18;
    ctrl->setBmicReply(LOGICAL_CONFIG, 0, 0, Bytes(1024, 0));
    ctrl->setBmicReply(LOGICAL_STATUS, 0, 0, rpi);
    addDrive(5);
    Core::OperationReturn result = perform();
    EXPECT_TRUE(result.isSuccess());
    EXPECT_EQ((std::vector<std::string>{"CREATED_BY_DATA:"}), configStructuresOf(result));
    EXPECT_EQ(1u, ctrl->bmicCommandsFor(LOGICAL_STATUS).size());
    EXPECT_TRUE(ctrl->bmicCommandsFor(IDENTIFY_DRIVE).empty());

    freshController("status fails");
    present({5}, 1);
    ctrl->setBmicReply(LOGICAL_CONFIG, 0, 0, Bytes(1024, 0));
    ctrl->queueBmicAnswer(LOGICAL_STATUS, SimBmicAnswer::checkCondition(5, 0x25, 0));
    drive(5, Area(), content(8192, 8));
    result = perform();
    EXPECT_FALSE(result.isSuccess());
    EXPECT_EQ("37", result.getAttributeAsString(Result::ATTR_NAME_SCSI_ASC));
    EXPECT_EQ(2u, configStructuresOf(result).size());
    EXPECT_EQ(1u, ctrl->bmicCommandsFor(LOGICAL_CONFIG).size());

    freshController("no logical drive");
    present({}, 0);
    result = perform();
    EXPECT_TRUE(result.isSuccess());
    EXPECT_TRUE(ctrl->bmicCommandsFor(LOGICAL_CONFIG).empty());

    freshController("identify fails");
    ctrl->queueBmicAnswer(IDENTIFY, SimBmicAnswer::failure(5));
    result = perform();
    EXPECT_FALSE(result.isSuccess());
    EXPECT_FALSE(result.hasAttribute(Tree::ATTR_NAME_DIAGNOSTIC_DATA));
    EXPECT_EQ(1u, ctrl->bmicCommands().size());
}

TEST_F(ReadConfigurationDataTest, FilterReasons) {
    struct Row {
        const char *family;
        const char *count;
        const char *ofa;
        const char *reason;
    };
    const Row rows[] = {
        {"ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KARBISTO", "4", nullptr, "available"},
        {nullptr, "1", nullptr, "available"},
        {"ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_VTX_BRISKEL", "4", nullptr,
         "ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE"},
        {"ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KARBISTO", "0", nullptr,
         "ATTR_VALUE_UNAVAILABLE_REASON_PHYSICAL_DRIVE_COUNT_ZERO"},
        {"ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KARBISTO", nullptr, nullptr,
         "ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE"},
        {"ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_VTX_BRISKEL", "0",
         "ATTR_VALUE_OFA_STATUS_ACTIVATING", "ATTR_VALUE_UNAVAILABLE_REASON_OFA_ACTIVE"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.reason, DiagnosticReadTest::verdictOnController(
                                  *operation.pFilterImpl(),
                                  {{AC::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY, row.family},
                                   {AC::ATTR_NAME_PHYSICAL_DRIVE_COUNT, row.count},
                                   {AC::ATTR_NAME_OFA_STATUS, row.ofa}}))
            << (row.family ? row.family : "-") << " " << (row.count ? row.count : "-");
}
